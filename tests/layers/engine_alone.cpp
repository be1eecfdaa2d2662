// A program of the engine alone: it links every object of the engine libraries (whole) with no
// client or tools library, so the link itself fails when an engine object still calls up
// by name. The cases check that the hooks' defaults answer as a game with no data would.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/objects/character_sprites.h"
#include "engine/objects/control_input.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/scene_object.h"
#include "engine/objects/shape_scripts.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/window.h"

namespace {

namespace fs = std::filesystem;

class EngineAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    os::SelectBackend(os::Backend::Headless);
    dir_ = fs::temp_directory_path() / ("qv-engine-alone-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Shape_FreeShapeTables();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static std::vector<std::uint32_t> Words(int n) {
    const std::int32_t* row = Shape_GetScriptRow(n);
    if (row == nullptr) return {};
    std::vector<std::uint32_t> w(Shape_GetScriptRowBytes(n) / 4);
    std::memcpy(w.data(), row, w.size() * 4);
    return w;
  }
  fs::path dir_;
};

// The table reads numbers and hexadecimal values itself, a numbered sound without wave names
// plays nothing, and rows whose index is outside the count are left out without a report.
TEST_F(EngineAlone, ShapeTablesLoadWithTheEngineDefaults) {
  const std::string path = Write("SHAPETABLE.TXT",
                                 "[shape_table]\nshp_max = 3\n"
                                 "shp = 1, #3, $7, {0x10, 42\n"
                                 "shp = 0, #1\n"
                                 "shp = 4, #1\n"
                                 "shp = 2, 5\n");
  ASSERT_EQ(Shape_LoadShapeTable(path.c_str()), 1);
  EXPECT_EQ(Words(1), (std::vector<std::uint32_t>{0x230003, 0x24FFFF, 0x7B0010, 42, 0}));
  EXPECT_EQ(Words(2), (std::vector<std::uint32_t>{5, 0}));
  EXPECT_EQ(Shape_GetScriptRow(3), nullptr);
  // A file that is not there (the default size is -1) leaves the table as it was.
  EXPECT_EQ(Shape_LoadShapeTable((dir_ / "missing.txt").string().c_str()), 0);
  EXPECT_EQ(Words(2), (std::vector<std::uint32_t>{5, 0}));
}

// Without the world's night light every level shows at full strength.
TEST_F(EngineAlone, SpritesSeeFullLight) {
  for (std::int32_t level : {0, 7, 16}) EXPECT_EQ(Shape_ScaleByLight(level), level);
}

// A paste reads the desktop's clipboard when no client clipboard service is installed.
TEST_F(EngineAlone, PasteReadsTheDesktopClipboard) {
  ControlHooks hooks;
  hooks.frameKey = [] { return std::int32_t{0x16}; };  // Ctrl+V
  Ctl_SetHooks(hooks);
  os::headless::SetClipboard(std::string("abc"));
  SceneObject box{};
  char buffer[16] = "xy";
  Obj_InitEditBox(&box, 0, 10, 8, buffer, 1);
  Obj_SetEditCaret(&box, 0);
  Obj_ProcessEditBox(&box, 0, 8, static_cast<std::int32_t>(0x80000001u));
  EXPECT_STREQ(buffer, "abcxy");
  os::headless::SetClipboard(std::nullopt);
  Ctl_SetHooks(ControlHooks{});
}

}  // namespace
