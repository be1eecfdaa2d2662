// The missions window: the active pane opens on its remembered row (scrolled so the row shows),
// its button asks first and sends 3119 with the row only on yes, a refresh (4100) clamps the
// remembered rows, the known pane lists the quests in state 1 and 2, and closing takes both panes.

#include "client/windows/character/missions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/game_state.h"
#include "client/windows/character/status_messages.h"
#include "client/world/game_state_access.h"
#include "client/world/state_blocks.h"
#include "engine/objects/controls.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/os/dialog.h"
#include "tests/support/hud_pool.h"
#include "tests/client/windows/character/window_steps.h"

namespace {

// One captured send with its own copy of the payload, which is compared after the window's send
// call has returned.
struct MissionSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
// Emptied in SetUp and not between the steps of a test, so a count of one also covers the presses
// that must not send.
std::vector<MissionSent> g_missionSent;
void RecordMissionSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_missionSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}

// A 1060-byte quest block: `active` held slots of quests 100, 101, ..., each at step 2, and the
// known quests with their states.
std::vector<std::uint8_t> MissionBlock(std::int32_t active, std::vector<std::pair<std::int32_t, std::uint8_t>> known) {
  // The first 800 bytes hold one state per quest number, and slots of 13 bytes follow. The
  // remaining 260 bytes have room for 20 slots, so `active` must not pass 20, and a quest number
  // of 800 or more would write into the slots.
  std::vector<std::uint8_t> block(1060, 0);
  for (auto [quest, state] : known) block[static_cast<std::size_t>(quest)] = state;
  for (std::int32_t slot = 0; slot < active; ++slot) {
    std::uint8_t* s = block.data() + 800 + 13 * slot;
    StoreLe16(s, static_cast<std::uint16_t>(100 + slot));
    s[2] = 2;
  }
  return block;
}

// The two panes are objects of their own beside the missions window. Buttons of a pane are
// therefore pressed on Win_Mission_Pane, while the tab is pressed on the window that Open returns.
class MissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(windowsteps::StartWindowWorld());
    // The remembered rows outlive a closed window, so they would also carry over from an earlier
    // test. Both panes start at row 0 here.
    Menu_SetMissionSelection(kMissionActivePane, 0);
    Menu_SetMissionSelection(kMissionKnownPane, 0);
    g_missionSent.clear();
    Win_Base_SetSendHook(&RecordMissionSend);
    os::headless::ClearBoxes();
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    Net_Disconnect();
    Win_Base_SetSendHook(nullptr);
    Menu_Init();
    qvtest::StopHudPool();
    State_FreeAllForTest();
  }
  // Delivers the block straight to the handler. No frame runs here, so what a test checks right
  // after it is the handler's own work.
  static void Block(const std::vector<std::uint8_t>& b) {
    Msg_OnBlock1060(b.data(), static_cast<int>(b.size()), 0, nullptr);
  }
  static SceneObject* Open() {
    Menu_Open(MenuId_Missions, nullptr);
    qvtest::HudFrames(3);
    return Menu_Get(MenuId_Missions);
  }
  // Takes the window itself instead of a menu id, because the panes are pressed in the same way.
  // Two frames let the window read the pressed field.
  static void Press(SceneObject* w, std::int32_t id) {
    ASSERT_NE(w, nullptr);
    Obj_SetActive(w, 0);
    ElementView(w).pressed() = id;
    qvtest::HudFrames(2);
  }
  static void Answer(std::int32_t button) {
    SceneObject* box = Menu_Get(MenuId_MessageBox);
    ASSERT_NE(box, nullptr);
    Obj_SetActive(box, 0);
    ElementView(box).pressed() = button;
    qvtest::HudFrames(3);
  }
};

TEST_F(MissionsTest, TwelveActiveMissionsWithRowElevenOpenScrolledToRowThree) {
  Block(MissionBlock(12, {}));
  // The row is set after the block has arrived and before the window opens, because the block's
  // handler adjusts remembered rows to the slots that are held. A first visible row of 3 leaves
  // rows 3 to 11 on view, so the selected one is the last. Its quest is 100 + 11 = 111.
  Menu_SetMissionSelection(kMissionActivePane, 11);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Win_Mission_PaneRows(kMissionActivePane), 12);
  EXPECT_EQ(Win_Mission_PaneSelectedRow(kMissionActivePane), 11);
  EXPECT_EQ(Win_Mission_PaneQuest(kMissionActivePane, 11), 111);
  EXPECT_EQ(Win_Mission_PaneScroll(kMissionActivePane), 3);
  EXPECT_EQ(Win_Mission_PaneStepRows(kMissionActivePane), 2) << "the slot's step byte";
}

TEST_F(MissionsTest, TheButtonAsksAndSendsTheRowOnlyOnYes) {
  Block(MissionBlock(6, {}));
  ASSERT_NE(Open(), nullptr);
  Win_Mission_SelectRow(kMissionActivePane, 4);
  qvtest::HudFrames(1);
  EXPECT_EQ(Menu_GetMissionSelection(kMissionActivePane), 4) << "the row is remembered";
  // The question is cancelled first and accepted the second time. The recorder is not emptied in
  // between, so the single message at the end can only come from the yes. Row 4 goes out as a
  // 32-bit number.
  Press(Win_Mission_Pane(kMissionActivePane), kMissionSelectButton);
  ASSERT_NE(Menu_Get(MenuId_MessageBox), nullptr);
  Answer(kMsgBoxCancel);
  EXPECT_TRUE(g_missionSent.empty());
  Press(Win_Mission_Pane(kMissionActivePane), kMissionSelectButton);
  Answer(kMsgBoxOk);
  ASSERT_EQ(g_missionSent.size(), 1u);
  EXPECT_EQ(g_missionSent[0].code, kMsgMissionSelect);
  EXPECT_EQ(g_missionSent[0].bytes, (std::vector<std::uint8_t>{4, 0, 0, 0}));
}

TEST_F(MissionsTest, TheButtonWithoutAHeldRowDoesNothing) {
  // SetUp left the remembered row at 0. With no held slot the handler sets it to -1, and the
  // button then has no row to ask about.
  Block(MissionBlock(0, {}));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Menu_GetMissionSelection(kMissionActivePane), -1) << "the refresh found no held slot";
  Press(Win_Mission_Pane(kMissionActivePane), kMissionSelectButton);
  EXPECT_EQ(Menu_Get(MenuId_MessageBox), nullptr);
  EXPECT_TRUE(g_missionSent.empty());
}

TEST_F(MissionsTest, ARefreshThatTakesTheLastMissionMovesTheRememberedRowToTheNewLast) {
  Block(MissionBlock(5, {}));
  ASSERT_NE(Open(), nullptr);
  Win_Mission_SelectRow(kMissionActivePane, 4);
  qvtest::HudFrames(1);
  // The block arrives while the window is open. No frame runs before the checks, so the handler
  // itself must move row 4 to 3 and refill the pane. When no slot is left, the row becomes -1 and
  // not 0.
  Block(MissionBlock(4, {}));
  EXPECT_EQ(Menu_GetMissionSelection(kMissionActivePane), 3);
  EXPECT_EQ(Win_Mission_PaneRows(kMissionActivePane), 4);
  EXPECT_EQ(Win_Mission_PaneSelectedRow(kMissionActivePane), 3);
  Block(MissionBlock(0, {}));
  EXPECT_EQ(Menu_GetMissionSelection(kMissionActivePane), -1) << "none held";
}

TEST_F(MissionsTest, TheKnownPaneListsStatesOneAndTwoInOrderBehindItsTab) {
  // The quests are given out of order to show that the pane goes by quest number: 7, 40, 799.
  // Quest 12 is in state 3 and is left out, and 799 is the last number that the state bytes can
  // hold.
  Block(MissionBlock(1, {{40, 2}, {7, 1}, {12, 3}, {799, 1}}));
  SceneObject* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Win_Mission_PaneRows(kMissionKnownPane), 3);
  EXPECT_EQ(Win_Mission_PaneQuest(kMissionKnownPane, 0), 7);
  EXPECT_EQ(Win_Mission_PaneQuest(kMissionKnownPane, 1), 40);
  EXPECT_EQ(Win_Mission_PaneQuest(kMissionKnownPane, 2), 799);
  EXPECT_GE(ElementView(Win_Mission_Pane(kMissionKnownPane)).x(), 2000) << "hidden until its tab";
  Press(w, kMissionTabKnown);
  // The panes are not closed when the tab changes. The chosen one is moved to the window's x and
  // the other to 2000 or beyond, so both keep their rows.
  EXPECT_EQ(ElementView(Win_Mission_Pane(kMissionKnownPane)).x(), ElementView(w).x());
  EXPECT_GE(ElementView(Win_Mission_Pane(kMissionActivePane)).x(), 2000);
}

TEST_F(MissionsTest, ClosingTakesBothPanesAndKeepsTheRows) {
  Block(MissionBlock(3, {}));
  ASSERT_NE(Open(), nullptr);
  Win_Mission_SelectRow(kMissionActivePane, 2);
  qvtest::HudFrames(1);
  // The live objects are counted because the panes are separate objects that could survive the
  // window. More than 20 fewer must remain after it closes.
  const std::int32_t before = qvtest::HudLiveCount();
  Menu_Close(MenuId_Missions);
  qvtest::HudFrames(4);
  EXPECT_EQ(Menu_Get(MenuId_Missions), nullptr);
  EXPECT_LT(qvtest::HudLiveCount(), before - 20) << "the panes and their cells are gone";
  EXPECT_EQ(Menu_GetMissionSelection(kMissionActivePane), 2);
  // Closing keeps the remembered rows; this call is what forgets them, and -1 stands for no row.
  Menu_ResetMissionSelection();
  EXPECT_EQ(Menu_GetMissionSelection(kMissionActivePane), -1);
}

}  // namespace
