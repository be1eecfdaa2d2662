/*
 * Drives the law window through the pooled HUD and checks when it writes the caller's answer word.
 * The word starts at -1, stays there while frames run, then becomes 1 for element 1, or 0 for
 * element 2 or Escape. A press is imitated by setting the window's pressed element and clearing
 * its active flag before one more frame.
 */
#include "client/pregame/law_window.h"

#include <gtest/gtest.h>

#include <string>

#include "client/menu/kit/window_elements.h"
#include "client/shell/input_state.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "tests/support/hud_pool.h"

namespace {

class LawWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::StartHudPool());
    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    // Input state is global, so a key left by an earlier test could otherwise reach this window.
    g_InputState = InputState{};
  }
  void TearDown() override { qvtest::StopHudPool(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
};

TEST_F(LawWindow, NoWindowWithoutAnAnswerWordOrText) {
  std::int32_t answer = -1;
  EXPECT_EQ(Login_ShowLawWindow(nullptr, "text"), nullptr);
  EXPECT_EQ(Login_ShowLawWindow(&answer, nullptr), nullptr);
}

TEST_F(LawWindow, TheAnswerWaitsForTheButtonsOrEscape) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line#";
  struct Case {
    const char* name;
    std::int32_t pressed;  // 0: Escape
    std::int32_t want;
  };
  for (const Case& c : {Case{"agree", 1, 1}, Case{"decline", 2, 0},
                        Case{"escape", 0, 0}}) {
    std::int32_t answer = -1;
    SceneObject* w = Login_ShowLawWindow(&answer, text.c_str());
    ASSERT_NE(w, nullptr) << c.name;
    EXPECT_GE(Login_GetLawLineCount(), 30) << c.name;
    Frames(10);
    EXPECT_EQ(answer, -1) << c.name << ": the window never answers by itself";
    if (c.pressed != 0) {
      ElementView(w).pressed() = c.pressed;
      Obj_SetActive(w, 0);
    } else {
      App_SetFrameKey(27);  // Escape as the window reads it: the frame's key
    }
    Frames(1);
    // Cleared so the next case's idle frames do not read Escape again.
    App_SetFrameKey(0);
    EXPECT_EQ(answer, c.want) << c.name;
    Login_DestroyLawWindow(w);
    Frames(1);
  }
}

}  // namespace
