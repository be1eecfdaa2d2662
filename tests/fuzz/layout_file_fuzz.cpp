// Reads arbitrary bytes as the resource layout file (every record's texts must stay terminated
// and the bound functions within their tables) and writes the result back, which must read back
// to the same text.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>

#include "client/forms/layout_file.h"
#include "engine/platform/errors.h"

namespace {
std::string SavedLayouts(const char* path) {
  if (ResEdit_SaveFile(path) != 1) __builtin_trap();
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  Plat_SuppressMessageBoxes(1);
  const std::string text(reinterpret_cast<const char*>(data), size);
  ResEdit_ParseLayouts(text.c_str());
  for (const LayoutRecord* w = ResEdit_FirstWindow(); w != nullptr; w = ResEdit_NextWindow(w)) {
    for (const LayoutRecord* r = w; r != nullptr; r = r->next) {
      if (r->title[kLayoutTextMax] != 0 || r->shape[kLayoutTextMax] != 0 || r->param2[kLayoutTextMax] != 0 ||
          r->titleText[kLayoutTextMax] != 0)
        __builtin_trap();
      if (ResEdit_RecordId(*r) == 0) __builtin_trap();
      if (r->onMain < 0 || r->onMain > 3 || r->onCreate < 0 || r->onCreate > 5 || r->onClick < 0 || r->onClick > 5)
        __builtin_trap();
    }
  }
  char path[64];
  std::snprintf(path, sizeof path, "/tmp/qv_layout_fuzz_%d.ini", static_cast<int>(::getpid()));
  const std::string first = SavedLayouts(path);
  ResEdit_ParseLayouts(first.c_str());
  if (SavedLayouts(path) != first) __builtin_trap();
  std::remove(path);
  ResEdit_ParseLayouts("");
  return 0;
}
