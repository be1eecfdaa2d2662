// pak: makes, lists and unpacks the game's pack archives.
//   pak create [-s] [-0] [-9] ARCHIVE FOLDER   plain archive (-s scrambled, -0 stored, -9 best)
//   pak list ARCHIVE
//   pak extract ARCHIVE FOLDER
//   pak cat ARCHIVE NAME                        writes one entry to standard output
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"

namespace {

// Returns the status it is given, so a caller can print and leave in one statement; the defaults
// suit misuse, while help passes stdout and 0.
int Usage(std::FILE* to = stderr, int status = 2) {
  std::fprintf(to,
               "usage: pak create [-s] [-0] [-9] ARCHIVE FOLDER\n"
               "       pak list ARCHIVE\n"
               "       pak extract ARCHIVE FOLDER\n"
               "       pak cat ARCHIVE NAME\n");
  return status;
}

// Status 1 means the work failed, as opposed to 2 for a bad command line.
int Fail(const std::string& err) {
  std::fprintf(stderr, "pak: %s\n", err.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) return Usage(stdout, 0);
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "create") {
    paktool::Options options;
    int i = 2;
    // Options end at the first argument without a dash, leaving i on the archive name. For "create
    // -s -9 a.pak data", argc is 6 and i stops at 4, so exactly two arguments remain.
    for (; i < argc && argv[i][0] == '-'; ++i) {
      if (std::strcmp(argv[i], "-s") == 0) options.scrambled = true;
      else if (std::strcmp(argv[i], "-0") == 0) options.storeAll = true;
      else if (std::strcmp(argv[i], "-9") == 0) options.best = true;
      else return Usage();
    }
    if (argc - i != 2) return Usage();
    std::vector<paktool::Entry> entries;
    // The folder is read before the archive is created, so a bad folder leaves an existing archive
    // untouched.
    std::string err = paktool::CollectFolder(argv[i + 1], &entries);
    if (err.empty()) err = paktool::BuildArchive(argv[i], entries, options);
    if (!err.empty()) return Fail(err);
    std::printf("%zu entries\n", entries.size());
    return 0;
  }
  if (command == "list" && argc == 3) {
    std::vector<paktool::Listed> listed;
    const std::string err = paktool::ListArchive(argv[2], &listed);
    if (!err.empty()) return Fail(err);
    for (const auto& l : listed) std::printf("%10d %10d  %s\n", l.size, l.packedSize, l.name.c_str());
    return 0;
  }
  if (command == "extract" && argc == 4) {
    const std::string err = paktool::ExtractArchive(argv[2], argv[3]);
    return err.empty() ? 0 : Fail(err);
  }
  if (command == "cat" && argc == 4) {
    std::string bytes;
    const std::string err = paktool::ReadEntry(argv[2], argv[3], &bytes);
    if (!err.empty()) return Fail(err);
    // The length comes from the string's size, so zero bytes inside an entry do not cut the output
    // short.
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return 0;
  }
  // Unknown commands and known ones with the wrong argument count both end here.
  return Usage();
}
