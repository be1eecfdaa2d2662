// Arbitrary bytes as a shape-table file: every row compiles (whatever its items) and runs on
// an object for a number of steps without reading outside its row; the definition-table
// loader and its patterns take the same bytes.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/objects/shape_scripts.h"
#include "engine/platform/errors.h"
#include "engine/resource/shape_names.h"
#include "client/shell/problem_reports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static const std::string path = "/tmp/qv_shape_table_fuzz_" + std::to_string(getpid()) + ".txt";
  static bool once = [] {
    Text_MuteReports(1);
    Plat_SuppressMessageBoxes(1);
    Plat_SetErrorCallback([](int32_t, const char*, const char*) { return int32_t(1); });
    return true;
  }();
  (void)once;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // The same bytes as both tables: "shape_def" and "shape_table" blocks may both be present.
  Shape_LoadShapeTable(path.c_str());
  Shape_LoadShapeDefs(path.c_str());
  const int32_t count = Shape_GetScriptCount();
  for (int32_t n = 1, seen = 0; n <= count && seen < 64; ++n) {
    if (!Shape_GetScriptRow(n)) continue;
    ++seen;
    SceneObject o;
    Shape_StartScript(&o, n, 1 + n % 8);
    for (int step = 0; step < 40; ++step) Shape_StepAnimation(&o);
  }
  Shape_FindNumbered(4009, 7);
  std::remove(path.c_str());
  Shape_FreeShapeTables();
  return 0;
}
