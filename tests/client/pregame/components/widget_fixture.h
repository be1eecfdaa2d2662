#pragma once
// A shape bank of the widgets' pictures with the style registry built anew on it, a draw list to read back what the
// components queued, and a root panel to build widgets in. Frames are driven as in
// component_fixture.h.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/pregame/components/ui_factory.h"
#include "client/pregame/components/ui_panel.h"
#include "engine/draw/draw.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "tests/client/pregame/components/component_fixture.h"
#include "tests/support/test_env.h"
#include "tools/shapewriter/shape_writer.h"

namespace kmwndtest {

struct Picture {
  const char* name;  // under Shape\Menu
  std::int32_t w, h, hotX, hotY;
};

// Every picture the widget tests use, with its size.
inline const std::vector<Picture>& WidgetPictures() {
  static const std::vector<Picture> pictures = [] {
    std::vector<Picture> p = {
        {"Pic200.SHP", 200, 20, 0, 0},       {"PicHot.SHP", 10, 10, 3, 4},       {"Big.SHP", 40, 30, 0, 0},
        {"Btn01_1.SHP", 100, 30, 0, 0},      {"Btn01_2.SHP", 100, 30, 0, 0},     {"ScrollUp01.SHP", 16, 14, 0, 0},
        {"ScrollDn01.SHP", 16, 14, 0, 0},    {"ScrollBlk01_1.SHP", 16, 32, 0, 0}, {"ScrollBlk01_2.SHP", 16, 64, 0, 0},
        {"check.SHP", 16, 16, 0, 0},         {"w_dot.SHP", 3, 7, 0, 0},          {"Spin01_01.SHP", 24, 24, 0, 0},
        {"Spin01_02.SHP", 24, 24, 0, 0},     {"Spin01_03.SHP", 24, 24, 0, 0},
        {"keyboardBG.SHP", 360, 98, 0, 0},   {"Btn12_1.SHP", 24, 24, 0, 0},      {"Btn12_2.SHP", 24, 24, 0, 0},
    };
    static const char* const kDigits[10] = {"w0.SHP", "w1.SHP", "w2.SHP", "w3.SHP", "w4.SHP",
                                            "w5.SHP", "w6.SHP", "w7.SHP", "w8.SHP", "w9.SHP"};
    for (const char* d : kDigits) p.push_back({d, 4, 7, 0, 0});
    return p;
  }();
  return pictures;
}

inline std::string MenuName(const std::string& file) { return "Shape\\Menu\\" + file; }

class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeLog();
    g_InputState = InputState{};
    ClientStateFlags = 0;
    const std::filesystem::path menu = dir_.path() / "SHAPE" / "MENU";
    std::filesystem::create_directories(menu);
    std::vector<std::string> names;
    std::uint32_t seed = 1;
    for (const Picture& p : WidgetPictures()) {
      shapewriter::Picture pic = shapewriter::PatternPicture(p.w, p.h, seed++, false);
      pic.hotX = p.hotX;
      pic.hotY = p.hotY;
      ASSERT_TRUE(shapewriter::WriteFile((menu / p.name).string(), shapewriter::EncodeShape(pic, {})));
      names.push_back(MenuName(p.name));
    }
    ASSERT_TRUE(shapewriter::WriteFile((dir_.path() / "NAMES.TBL").string(), shapewriter::EncodeNameTable(names)));
    ASSERT_EQ(Shape_InitBank(dir_.str().c_str(), (dir_.str() + "\\NAMES.TBL").c_str(), 4 << 20, 0), 1);
    UI_ResetStyles();  // its picture ids come from this bank
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 22), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    UIParams p = Box(0, 0, 1024, 768);
    p.SetLong(param_key::kPlane, kPlane);
    root = std::make_unique<CUIPanel>(nullptr, p);
    root->Create(p);
  }
  void TearDown() override {
    if (root) {
      root->DestroyChildren();
      DisposeObject(std::move(root));
    }
    Gfx_FreeDrawList();
    Shape_FreeBank();
    UI_ResetStyles();
    g_InputState = InputState{};
  }

  static std::int32_t Id(const char* file) { return Shape_FindByName(MenuName(file).c_str()); }

  // What one draw walk of the root queues on the plane.
  std::vector<DrawListEntry> Drawn() {
    Gfx_ResetDrawList();
    root->Draw(kPlane, 0, 0);
    std::vector<DrawListEntry> out;
    for (const DrawListEntry* e = Gfx_GetPlaneHead(kPlane); e != nullptr; e = e->next) out.push_back(*e);
    return out;
  }
  // The shape id of an entry's picture (-1 / -2 for the built-in black / white, -9 unknown).
  static std::int32_t ShapeOf(const DrawListEntry& e) {
    if (e.shape == Shape_GetScreenBlack()) return -1;
    if (e.shape == Shape_GetScreenWhite()) return -2;
    for (const Picture& p : WidgetPictures())
      if (Shape_GetData(Id(p.name)) == e.shape) return Id(p.name);
    return -9;
  }

  static constexpr std::int32_t kPlane = 396;
  qvtest::TempDir dir_;
  std::unique_ptr<CUIPanel> root;
};

// A frame with the pointer over `under` (see Frame), walking the root.
inline void FrameOver(CUIObject& root, CUIComponentBase* under, std::int32_t x, std::int32_t y, bool held,
                      bool wentDown = false, std::int32_t elapsedMs = 20) {
  Frame(root, under, x, y, held, wentDown, elapsedMs);
}

// A whole left click on `c` at (x, y): press, hold, release, and the frame the release is acted on.
inline void ClickOn(CUIObject& root, CUIComponentBase* c, std::int32_t x, std::int32_t y) {
  Frame(root, c, x, y, true, true);
  Frame(root, c, x, y, true);
  Frame(root, c, x, y, false);
  Frame(root, c, x, y, false);
}

}  // namespace kmwndtest
