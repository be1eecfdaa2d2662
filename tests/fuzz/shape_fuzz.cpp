// Shape files and shape-name tables from arbitrary bytes: decoded straight from memory, loaded
// through the bank from a file (packed bodies included), copied into a clipped rectangle, and
// read as a name table with lookups. The first byte picks the path; modes 1 and 3 put a valid
// magic in front so the fuzzer spends its time past it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/errors.h"
#include "engine/platform/packed_block.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

int32_t Quiet(int32_t, const char*, const char*) { return 1; }

std::string g_dir;

bool WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

// A bank over a directory whose table lists one shape, A.SHP.
bool StartBank() {
  if (!g_dir.empty()) return true;
  g_dir = "/tmp/qv-shape-fuzz-" + std::to_string(getpid());
  if (::mkdir(g_dir.c_str(), 0700) != 0 && ::access(g_dir.c_str(), 0) != 0) return false;
  const char block[] = {4, 0, 0, 0, 'A', '.', 'S', 'H', 'P', 0};
  std::vector<uint8_t> table(36, 0);
  std::memcpy(table.data(), "SNDS", 4);
  uint32_t one = 1, size = sizeof block;
  std::memcpy(table.data() + 4, &one, 4);
  std::memcpy(table.data() + 8, &one, 4);
  std::memcpy(table.data() + 12, &size, 4);
  std::vector<uint8_t> packed(256);
  uint32_t n = Data_Pack(packed.data(), block, size, uint32_t(packed.size()));
  std::memcpy(table.data() + 32, &n, 4);
  table.insert(table.end(), packed.begin(), packed.begin() + n);
  if (!WriteFile(g_dir + "/NAMES.TBL", table.data(), table.size())) return false;
  Plat_SetErrorCallback(Quiet);
  return Shape_InitBank(g_dir.c_str(), (g_dir + "\\NAMES.TBL").c_str(), 4 << 20, 0) == 1;
}

std::vector<uint8_t> g_out(1 << 20);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Plat_SetErrorCallback(Quiet);
  const uint8_t mode = data[0] % 5;
  std::vector<uint8_t> in(data + 1, data + size);
  if (mode == 1 || mode == 3) {
    static const char kMagic[] = "TLHS";
    in.insert(in.begin(), kMagic, kMagic + 4);
  }
  uint32_t used = 0;
  switch (mode) {
    case 0:
    case 1:
      Shape_DecodeImage(in.data(), uint32_t(in.size()), g_out.data(), uint32_t(g_out.size()), &used);
      Shape_DecodeImage(in.data(), uint32_t(in.size()), g_out.data(), 300, &used);
      break;
    case 2: {
      if (Shape_LoadNameTableImage(in.data(), uint32_t(in.size()))) {
        int32_t n = Shape_GetNameCount();
        for (int32_t i = 0; i < n && i < 64; ++i) {
          const char* name = Shape_GetName(i);
          if (name) Shape_LookupName(name);
        }
        int32_t first = 0, count = 0;
        Shape_FindByPrefix("A*.SHP", &first, &count);
      }
      Shape_FreeNameTable();
      break;
    }
    case 3: {
      if (!StartBank()) return 0;
      if (!WriteFile(g_dir + "/A.SHP", in.data(), in.size())) return 0;
      Shape_ResetBank();
      Plat_SetRecoveryPoint([] { Shape_Get(0); });
      break;
    }
    case 4: {
      std::vector<uint16_t> rect(64 * 48);
      int32_t x = in.size() > 1 ? int8_t(in[0]) : 0, y = in.size() > 1 ? int8_t(in[1]) : 0;
      Shape_CopyRunsToBufferClipped(in.data(), uint32_t(in.size()), rect.data(), x, y, 64, 48, 1);
      // The whole-picture copy needs a rectangle of the picture's own size.
      if (in.size() >= 36) {
        int32_t w, h;
        std::memcpy(&w, in.data() + 20, 4);
        std::memcpy(&h, in.data() + 24, 4);
        if (w > 0 && h > 0 && int64_t(w) * h <= (1 << 20)) {
          std::vector<uint16_t> whole(size_t(w) * size_t(h));
          Shape_CopyRunsToBuffer(in.data(), uint32_t(in.size()), whole.data(), w, 0);
        }
      }
      break;
    }
  }
  return 0;
}
