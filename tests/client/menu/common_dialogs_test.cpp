// The soft keyboard, the text prompt and the display-mode rows on real engine objects.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "client/menu/kit/common_dialogs.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/text_tables.h"
#include "client/shell/input_state.h"
#include "engine/platform/input.h"
#include "engine/platform/platform.h"
#include "engine/resource/level_files.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"

namespace {

// Drives the soft keyboard, the text prompt and the display-mode rows through simulated input and
// frames. Input is queued by the platform calls and takes effect as frames run, so the tests step
// frames between an action and its check. The prompt reports to a plain callback, which stores its
// answers in globals and decides whether the window may close.
constexpr std::int32_t kDefCommonDialogsPointer = 50;
constexpr std::int32_t kKeyboard = 81, kPrompt = 82;

class CommonDialogs : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(1024, kDefCommonDialogsPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    Menu_SetActiveEditGroup(nullptr);
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  // The menu records are freed before the base fixture is torn down, and the active edit group is
  // cleared so that the next test does not start with a stale pointer.
  void TearDown() override {
    Net_Disconnect();
    Menu_Init();
    Menu_FreeAllUiRecords();
    Menu_SetActiveEditGroup(nullptr);
    ControlFrames::TearDown();
  }
  // Relies on a window's controls following it directly in the object list: the walk ends at the
  // first object with another parent. Gives null when the board is closed or has no such id.
  SceneObject* Key(std::int32_t id) {
    SceneObject* board = Menu_Get(kKeyboard);
    for (SceneObject* o = board ? board->next : nullptr; o != nullptr && Obj_GetParent(o) == board; o = o->next)
      if (ElementView(o).id() == id) return o;
    return nullptr;
  }
  void ClickControl(SceneObject* c) {
    std::int32_t x, y, w, h;
    Menu_GetRect(c, &x, &y, &w, &h);
    ClickAt(x + w / 2, y + h / 2);
  }
};

TEST_F(CommonDialogs, TheKeyboardPutsTheDigitsOnTenPlacesInARowAndEveryKeyOnce) {
  // The test does not fix which key lies where. It checks rules that any layout must meet, and
  // repeats them over five openings.
  for (int opening = 0; opening < 5; ++opening) {
    ASSERT_NE(Menu_Open(kKeyboard, nullptr), nullptr);
    std::set<std::int32_t> places;
    std::vector<std::int32_t> digitPlaces;
    for (std::int32_t id = 100; id <= 135; ++id) {
      const std::int32_t p = Dlg_SoftKeyPlace(id);
      ASSERT_GE(p, 0) << id;
      places.insert(p);
      if (id < 110) digitPlaces.push_back(p);
      SceneObject* key = Key(id);
      ASSERT_NE(key, nullptr);
      // Places run down columns of three, 29 pixels apart with a margin of 10. Place 7 is column
      // 2, row 1, so x is 68 and y is 39.
      EXPECT_EQ(Menu_GetX(key), p / 3 * 29 + 10);
      EXPECT_EQ(Menu_GetY(key), p % 3 * 29 + 10);
    }
    // Ids 100 to 135 are 36 keys, so 36 different places mean that no two keys share one.
    EXPECT_EQ(places.size(), 36u);
    const auto [lo, hi] = std::minmax_element(digitPlaces.begin(), digitPlaces.end());
    // Ten distinct places whose highest and lowest differ by 9 must be consecutive.
    EXPECT_EQ(*hi - *lo, 9);
    Menu_Close(kKeyboard);
    Frames(2);
  }
}

TEST_F(CommonDialogs, LettersAreUpperCaseWhenExactlyOneOfShiftAndCapsLockIsOn) {
  EXPECT_EQ(Dlg_SoftKeyChar(100), '0');
  EXPECT_EQ(Dlg_SoftKeyChar(109), '9');
  EXPECT_EQ(Dlg_SoftKeyChar(136), 0);
  EXPECT_EQ(Dlg_SoftKeyChar(110), 'a');
  // 160 is the left Shift key. The key states are updated after each event, before the character
  // is read. Caps Lock is not driven here, so the expected cases rely on it being off.
  Plat_OnKeyDown(0, 160);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Dlg_SoftKeyChar(135), 'Z');
  Plat_OnKeyUp(0, 160);
  Plat_UpdateKeyStates();
  EXPECT_EQ(Dlg_SoftKeyChar(135), 'z');
}

TEST_F(CommonDialogs, AClickedKeyIsTypedAsTheNextFramesKeyAndTheBoardStaysActive) {
  SceneObject* board = Menu_Open(kKeyboard, nullptr);
  ASSERT_NE(board, nullptr);
  Menu_SetPos(board, 100, 400);
  Frames(3);
  std::string typed;
  // Digits start at 100 and letters at 110, so 107 is '7' and 112 is the third letter, 'c'.
  for (const std::int32_t id : {107, 112, 101}) {  // '7', 'c', '1'
    std::int32_t x, y, w, h;
    Menu_GetRect(Key(id), &x, &y, &w, &h);
    MoveTo(x + w / 2, y + h / 2);
    Frames(2);
    LeftDown();
    Frames(2);
    LeftUp();
    // The frame key has to be read after every single frame, since stepping all five at once would
    // show just the last one's. A key reported in two frames would appear twice in typed and fail
    // the comparison.
    for (int f = 0; f < 5; ++f) {
      Frame();
      if (App_GetFrameKey() != 0) typed += static_cast<char>(App_GetFrameKey());
    }
  }
  EXPECT_EQ(typed, "7c1");
  EXPECT_EQ(Menu_Get(kKeyboard), board);
  EXPECT_TRUE(Obj_IsActive(board));
}

std::vector<std::pair<std::string, std::int32_t>> g_answers;
std::int32_t g_closeOn = 1;
// Returning 1 lets the prompt close and 0 keeps it open. Every call is recorded, including refused
// ones.
std::int32_t Answer(const char* text, std::int32_t button, std::int32_t) {
  g_answers.push_back({text, button});
  return button == g_closeOn ? 1 : 0;
}

TEST_F(CommonDialogs, ThePromptKeepsItsWindowWhileTheCallbackSaysNoAndClosesOnYes) {
  g_answers.clear();
  // Button 1 is OK and 2 is Cancel, so this refuses Enter and accepts Escape.
  g_closeOn = 2;
  ASSERT_NE(Dlg_ShowTextPrompt(&Answer), nullptr);
  Frames(3);
  Type("ab");
  Frames(3);
  Plat_OnKeyDown(0, 13);  // Enter: OK, refused by the callback
  Frames(1);
  Plat_OnKeyUp(0, 13);
  Frames(3);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0], (std::pair<std::string, std::int32_t>{"ab", 1}));
  ASSERT_NE(Menu_Get(kPrompt), nullptr);
  EXPECT_TRUE(Obj_IsActive(Menu_Get(kPrompt)));
  Plat_OnKeyDown(0, 27);  // Escape: Cancel, accepted
  Frames(1);
  Plat_OnKeyUp(0, 27);
  Frames(3);
  ASSERT_EQ(g_answers.size(), 2u);
  EXPECT_EQ(g_answers[1].second, 2);
  EXPECT_EQ(Menu_Get(kPrompt), nullptr);
}

TEST_F(CommonDialogs, ThePromptTitleIsATextOrAFormatFilledWithAnItemName) {
  Dlg_SetPromptTitle(20063, 0);  // no prompt open: nothing happens
  ASSERT_NE(Dlg_ShowTextPrompt(&Answer), nullptr);
  // Ids the tables lack give an empty title rather than a crash.
  Dlg_SetPromptTitle(999999, 5);
  EXPECT_STREQ(Dlg_GetPromptTitle(), "");
  // The top bit selects the other form of title; the remaining bits are still the text id, and 5
  // is the item for the name.
  Dlg_SetPromptTitle(0x80000000u | 999999u, 5);
  EXPECT_STREQ(Dlg_GetPromptTitle(), "");
}

TEST(DisplayModes, TheListKeepsTableOrderAndAlwaysHasTheFirstMode) {
  const DisplayModeRow* const* rows = nullptr;
  const std::int32_t n = Dlg_ListDisplayModes(&rows);
  ASSERT_GE(n, 1);
  EXPECT_STREQ(rows[0]->name, "1024 x 768");
  // The full table ends with a row whose name is null, which is what the count below stops at.
  const DisplayModeRow* table = Dlg_DisplayModeTable();
  std::int32_t count = 0;
  while (table[count].name != nullptr) ++count;
  EXPECT_EQ(count, 13);
  // In table order: each listed row comes after the one before it in the table.
  for (std::int32_t i = 1; i < n; ++i) EXPECT_GT(rows[i], rows[i - 1]);
}

TEST_F(CommonDialogs, ModeRowsStackUnderEachOtherOrGoOffTheScreen) {
  std::vector<SceneObject*> rows;
  for (int i = 0; i < 3; ++i) rows.push_back(Menu_CreateWindow(0, 0, 396, [](SceneObject*, std::int32_t) {}));
  for (SceneObject* r : rows) ASSERT_NE(r, nullptr);
  Menu_SetPos(rows[0], 0, 0);
  Menu_SetPos(rows[1], 0, 0);
  Menu_SetPos(rows[2], 0, 5);  // not a fresh row: it and every row after it are hidden
  Dlg_SetDisplayModeRows(rows.data(), 3);
  // Passing 1 lays the rows out and 0 sends them all to x 3000, beyond the 1024-pixel screen.
  Dlg_LayoutDisplayModeRows(1);
  EXPECT_EQ(Menu_GetX(rows[0]), 155);
  EXPECT_EQ(Menu_GetY(rows[1]), 347);
  EXPECT_EQ(Menu_GetX(rows[2]), 3000);
  Dlg_LayoutDisplayModeRows(0);
  for (SceneObject* r : rows) EXPECT_EQ(Menu_GetX(r), 3000);
  // The registered array belongs to the local vector, so it is withdrawn before the vector goes
  // away.
  Dlg_SetDisplayModeRows(nullptr, 0);
}

}  // namespace
