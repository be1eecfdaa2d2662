#pragma once
// Writes ZIP archives for tests (minizip's writer): entries with any name, deflated, and
// optionally marked as made on Unix with a file mode (so a test can make a symbolic link entry).

#include <minizip/zip.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace qvtest {

struct ZipEntry {
  std::string name;
  std::string data;
  unsigned unixMode = 0;  // e.g. 0120777 for a link; 0: an entry made on no particular system
};

inline bool WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    info.external_fa = static_cast<uLong>(e.unixMode) << 16;
    const uLong madeBy = e.unixMode != 0 ? (3u << 8) | 20u : 20u;
    ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0,
                                       madeBy, 0, 0) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())) == ZIP_OK;
    ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace qvtest
