#pragma once
// A shape bank of small pattern pictures under given bank names, for tests that only need the
// pictures to exist (which one a draw entry shows, where it is placed), and the draw entries of
// one plane in list order.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/shape_bank.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace qvtest {

// Writes a 4x4 pattern picture under `dir` for each bank name ("Shape\\Item\\0005.shp": the
// backslashes are folders) and the name table DATA\SHAPENAME.TBL, and opens the shape bank on
// them. False when a file cannot be written or the bank does not open; Shape_FreeBank undoes it.
inline bool OpenPatternShapeBank(const TempDir& dir, const std::vector<std::string>& names) {
  std::filesystem::create_directories(dir.path() / "DATA");
  for (const std::string& name : names) {
    std::string relative = name;
    for (char& c : relative)
      if (c == '\\') c = '/';
    const std::filesystem::path file = dir.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    if (!shapewriter::WriteFile(file.string(),
                                shapewriter::EncodeShape(shapewriter::PatternPicture(4, 4, 1, false), {})))
      return false;
  }
  if (!shapewriter::WriteFile((dir.path() / "DATA" / "SHAPENAME.TBL").string(), shapewriter::EncodeNameTable(names)))
    return false;
  return Shape_InitBank(dir.str().c_str(), (dir.str() + "\\DATA\\SHAPENAME.TBL").c_str(), 1 << 20, 0) == 1;
}

// The entries queued on `plane`, in the draw list's order.
inline std::vector<const DrawListEntry*> PlaneEntries(std::int32_t plane) {
  std::vector<const DrawListEntry*> out;
  for (const DrawListEntry* e = Gfx_GetPlaneHead(plane); e != nullptr; e = e->next) out.push_back(e);
  return out;
}

}  // namespace qvtest
