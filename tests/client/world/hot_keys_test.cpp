// The world's keyboard on the small world of world_fixture.h, with every menu a plain window.

#include "client/world/hot_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/world/status_bar.h"
#include "client/world/system_menu.h"

#include "client/menu/kit/menu_registry.h"
#include "client/world/cursor_skill.h"
#include "client/world/game_state_access.h"
#include "engine/platform/input.h"
#include "engine/platform/os/time.h"
#include "world_fixture.h"

void World_ResetOrders();

namespace {

using worldtest::SentLog;

void* PlainWindow(void*) { return Obj_Create(0, 0, 0, 0); }

class HotKeys : public worldtest::WorldFixture {
 public:
  void SetUp() override {
    WorldFixture::SetUp();
    for (std::int32_t id = 0; id < kMenuIdCount; ++id) Menu_SetWindowFunctions(id, &PlainWindow, nullptr);
    Menu_Init();
    World_SetStageForTest(1);
    World_ResetOrders();
    Plat_ResetKeys();
  }
  void TearDown() override {
    Menu_Init();
    Plat_ResetKeys();
    // The windows' own open functions come back for the tests that follow.
    Menu_SetWindowFunctions(MenuId_StatusBar, &Win_StatusBar_OpenForMenu, nullptr);
    Win_System_Register();
    WorldFixture::TearDown();
  }
  // One frame with the keys held down (pressed this frame), then released.
  static void Frame(std::initializer_list<std::uint32_t> keys) {
    for (std::uint32_t k : keys) Plat_OnKeyDown(0, k);
    Plat_UpdateKeyStates();
    Key_HandleHotKeys(0, nullptr, 0, 0);
    if (!Key_GetHotKeyState().endFrame) Key_FinishFrame();
    for (std::uint32_t k : keys) Plat_OnKeyUp(0, k);
    Plat_UpdateKeyStates();
  }
  static int Count(int code) {
    int n = 0;
    for (const worldtest::SentMessage& s : SentLog()) n += s.code == code ? 1 : 0;
    return n;
  }
};

constexpr std::uint32_t kEsc = 27, kInsert = 45, kTab = 9;

TEST_F(HotKeys, EscClosesTheMapFirstThenTogglesTheSystemMenu) {
  Menu_Open(MenuId_Map, nullptr);
  Frame({kEsc});
  EXPECT_EQ(Menu_Get(MenuId_Map), nullptr);
  EXPECT_EQ(Menu_Get(MenuId_SystemMenu), nullptr) << "the first Esc closes only the map";
  Frame({kEsc});
  EXPECT_NE(Menu_Get(MenuId_SystemMenu), nullptr);
  Frame({kEsc});
  EXPECT_EQ(Menu_Get(MenuId_SystemMenu), nullptr);
}

// The help browser (menu 85, group 1) is no Esc window: Esc closes the group-0 window beside it
// and then does nothing, neither closing the browser nor toggling the system menu over it.
TEST_F(HotKeys, EscLeavesTheHelpBrowserOpen) {
  Menu_Open(85, nullptr);
  Menu_Open(MenuId_Inventory, nullptr);
  Frame({kEsc});
  EXPECT_EQ(Menu_Get(MenuId_Inventory), nullptr);
  EXPECT_NE(Menu_Get(85), nullptr);
  Frame({kEsc});
  EXPECT_NE(Menu_Get(85), nullptr);
  EXPECT_EQ(Menu_Get(MenuId_SystemMenu), nullptr);
  Menu_Close(85);
  Frame({kEsc});
  EXPECT_NE(Menu_Get(MenuId_SystemMenu), nullptr) << "without the browser Esc toggles the system menu again";
}

TEST_F(HotKeys, InsertSitsDownAndTheActionLockQuietsTheNextKeys) {
  Frame({kInsert});
  EXPECT_EQ(Count(3076), 1);
  EXPECT_TRUE(Key_IsHotKeyLockRunning()) << "an action sets the 200 ms lock";
  Frame({kInsert});
  EXPECT_EQ(Count(3076), 1) << "inside the lock";
  os::headless::Advance(kHotKeyActionLockMs);
  Frame({kInsert});
  EXPECT_EQ(Count(3076), 2);
}

// Alt with digit d (1..8) plays the emote of the d-th Alt slot (slot d - 1).
TEST_F(HotKeys, AltWithADigitSendsTheEmoteOfThatSlot) {
  constexpr std::uint32_t kAlt = 18;
  for (std::int32_t slot = 0; slot < 8; ++slot) World_SetAltSlotEmote(slot, 10 + slot);
  struct Case {
    char digit;
    std::int32_t emote;
  } cases[] = {{'1', 10}, {'2', 11}, {'8', 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.digit);
    SentLog().clear();
    Frame({kAlt, static_cast<std::uint32_t>(c.digit)});
    std::vector<std::int32_t> emotes;
    for (const worldtest::SentMessage& m : SentLog()) {
      if (m.code != 3114 || m.bytes.size() < 4) continue;
      std::int32_t v = 0;
      std::memcpy(&v, m.bytes.data(), 4);
      emotes.push_back(v);
    }
    EXPECT_EQ(emotes, std::vector<std::int32_t>{c.emote});
    os::headless::Advance(kHotKeyActionLockMs);
  }
}

TEST_F(HotKeys, TabWithATargetSkillAndNoTargetEndsTheFrame) {
  MagicRecord m;
  m.code = 31;
  m.targetSelectType = 1;
  Tbl_PutMagicRecord(m);
  Key_NoteCast(31, 1, 0, 0, 0);
  Plat_OnKeyDown(0, kTab);
  Plat_UpdateKeyStates();
  Key_HandleHotKeys(0, nullptr, 0, 0);
  EXPECT_TRUE(Key_GetHotKeyState().endFrame);
  Plat_OnKeyUp(0, kTab);
  // Without a skill and without a target nothing happens and the frame goes on.
  Key_ResetHotKeys(false);
  Plat_OnKeyDown(0, kTab);
  Plat_UpdateKeyStates();
  Key_HandleHotKeys(0, nullptr, 0, 0);
  EXPECT_FALSE(Key_GetHotKeyState().endFrame);
  EXPECT_FALSE(Key_GetHotKeyState().actAsRightClick);
}

TEST_F(HotKeys, OutsideAWorldSceneNothingIsDone) {
  World_SetStageForTest(0);
  Frame({kEsc});
  EXPECT_EQ(Menu_Get(MenuId_SystemMenu), nullptr);
  World_SetStageForTest(955);
  Frame({kEsc});
  EXPECT_EQ(Menu_Get(MenuId_SystemMenu), nullptr);
}

TEST_F(HotKeys, ClosingTheBagClosesWhatHangsOffIt) {
  Menu_Open(MenuId_Inventory, nullptr);
  Menu_Open(90, nullptr);
  Key_ToggleMenu(MenuId_Inventory);
  EXPECT_EQ(Menu_Get(MenuId_Inventory), nullptr);
  EXPECT_EQ(Menu_Get(90), nullptr);
  Key_ToggleMenu(MenuId_Inventory);
  EXPECT_NE(Menu_Get(MenuId_Inventory), nullptr);
}

}  // namespace
