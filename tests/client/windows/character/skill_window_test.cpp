// The skill window (menu 4): rows by category with their flags, the first opening on the second
// tab window, the learn request 3027 and when it is not sent, and the skill-table messages of
// their exact lengths only, which land where the assistant reads learned levels too.

#include "client/windows/character/skill_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/windows/character/status_messages.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "tests/support/hud_pool.h"

namespace {

// Plays the skill window inside a small object pool: the fixture fills the magic table and the
// player's levels, opens the window through the menu registry and clicks its cells through the
// driver callback, as a mouse would. What the window does is read from three places: the recorded
// requests, the drag state and the rows it collects. The last test goes around the window and
// hands raw messages to the handlers. Pool, menus, game state, drag and tab index outlive a test,
// so SetUp and TearDown both reset them.
struct SkillSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
std::vector<SkillSent> g_skillSent;
// The bytes are copied because the sender's buffer need not live longer than the call.
void RecordSkillSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_skillSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}
std::vector<std::string> g_skillLog;
void RecordSkillLog(const char* line) { g_skillLog.emplace_back(line); }

constexpr std::int32_t kSkillOwnId = 1001;

// The step learnExpAdd is 10 for every skill here; it takes the price of skill 10 from its
// learnExp of 30 to 40 at learned level 2.
void PutSkillMagic(std::int32_t code, std::uint32_t type, std::int32_t attribute, std::int32_t maxLevel,
                   std::int32_t learnExp, std::uint16_t showNoLearn = 0) {
  MagicRecord m;
  m.code = code;
  m.type = type;
  m.attribute = attribute;
  m.maxLevel = maxLevel;
  m.learnExp = learnExp;
  m.learnExpAdd = 10;
  m.showNoLearn = showNoLearn;
  Tbl_PutMagicRecord(m);
}

// The current and the learned level are kept in two arrays, both indexed by the skill code without
// a range check, so the code must be valid.
void SkillSetLevels(std::int32_t code, std::uint8_t current, std::uint8_t learned) {
  GameState* gs = State_GetGameState();
  gs->skillLevels[code] = current;
  gs->learnedSkillLevels[code] = learned;
}

class SkillWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Tbl_ClearMagicTable();
    Hud_ResetDrag();
    g_skillSent.clear();
    g_skillLog.clear();
    Win_Base_SetSendHook(&RecordSkillSend);
    Net_SetWrongLengthSink(&RecordSkillLog);
    Net_ResetWrongLengthLog();
    // The own id has to be written after State_FreeAllForTest, which would throw it away. It is
    // the id the learn request carries.
    State_GetGameState()->own.head.id = kSkillOwnId;
    World_SetPlayerMerit(100);
    // Class 3 may learn skill 123 without a learn row.
    reinterpret_cast<std::uint8_t*>(State_GetGameState())[824] = 3;
    PutSkillMagic(10, 1, 5, 5, 30);        // general, category 7: learned 2, merit enough
    PutSkillMagic(11, 1, 6, 5, 300);       // general, category 8: learned 1, merit short
    PutSkillMagic(12, 1, 5, 3, 30);        // at its top level
    PutSkillMagic(123, 1, 5, 5, 30, 1);    // not learned, shown as learnable for class 3
    PutSkillMagic(20, 2, 0x1000000, 5, 30);  // attack, category 2
    SkillSetLevels(10, 2, 2);
    SkillSetLevels(11, 1, 1);
    SkillSetLevels(12, 3, 3);
    SkillSetLevels(20, 1, 1);
    // Index 1 is the second tab window. The value outlives the window, so TearDown puts it back
    // for the tests that follow.
    Win_Skill_SetTabIndex(1);
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    Net_Disconnect();
    Win_Base_SetSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Menu_Init();
    Hud_ResetDrag();
    Tbl_ClearMagicTable();
    qvtest::StopHudPool();
    State_FreeAllForTest();
    Win_Skill_SetTabIndex(1);
  }
  // The cell of list `listId` showing `row`, clicked as the player would.
  static bool ClickCell(std::int32_t listId, std::int32_t row, std::int32_t event = ElementEvent_Click) {
    // The window is looked up anew on each click, because the frame run after an earlier click may
    // have changed it.
    SceneObject* w = Menu_Get(kMenuSkillLearn);
    if (w == nullptr) return false;
    // The walk is limited to the size of the pool, so a chain that does not end in null cannot
    // keep the loop running.
    std::int32_t left = Obj_GetMaximum();
    for (SceneObject* c = w->next; c != nullptr && left-- > 0; c = c->next) {
      const ListOptionRecord* r = Menu_GetCellList(c);
      if (r == nullptr || r->listId != listId || Menu_GetCellRow(c) != row) continue;
      Obj_SetActive(w, 0);
      Menu_DriverCellCallback(c, event, Menu_GetCellValue(c));
      // One frame runs after the callback, so the click's effects are in place when the caller
      // checks them.
      qvtest::HudFrames(1);
      return true;
    }
    return false;
  }
};

// Packs code and flag into one number: skill 123 with flag 3 becomes 1233, and skill 10 with flag
// 0 becomes 100. This works as long as flags stay below 10.
std::vector<std::int32_t> SkillCodes(const std::vector<SkillRow>& rows) {
  std::vector<std::int32_t> out;
  for (const SkillRow& r : rows) out.push_back(r.code * 10 + r.flag);
  return out;
}

TEST_F(SkillWindowTest, RowsOfACategoryCarryTheirFlagsLearnedFirst) {
  struct Case {
    std::int32_t category;
    std::vector<std::int32_t> codesAndFlags;
  };
  // Flag 0 marks a skill that can be raised now (10 and 20). Flag 1 marks one that cannot, for
  // lack of merit (11) or because it is at its top level (12), and flag 3 marks 123, which is not
  // learned.
  const Case cases[] = {
      {6, {100, 111, 121, 1233}},  // every general skill; 123 not learned last
      {7, {100, 121, 1233}},       // attribute 5
      {8, {111}},                  // attribute 6
      {2, {200}},                  // the attack skill of attribute 0x1000000
      {12, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SkillCodes(Win_Skill_CollectCategory(c.category)), c.codesAndFlags) << "category " << c.category;
  }
  // The array starts without values, so Win_Skill_CountCategories has to write the entries read
  // below.
  std::int32_t counts[kSkillCategories];
  Win_Skill_CountCategories(counts);
  EXPECT_EQ(counts[6], 4);
  EXPECT_EQ(counts[7], 3);
  // Category 0 counts the whole attack group, as 6 does for the general one; skill 20 is its only
  // member here.
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[2], 1);
}

TEST_F(SkillWindowTest, TheFirstOpeningShowsTheSecondTabWindow) {
  ASSERT_NE(Menu_Open(kMenuSkillLearn, nullptr), nullptr);
  qvtest::HudFrames(2);
  SceneObject* w = Menu_Get(kMenuSkillLearn);
  ASSERT_NE(w, nullptr);
  WindowRef ref(w, Menu_GetWindowBody(w));
  // Both groups' buttons are checked, because finding the expected one alone would not show that
  // the other group was left out.
  EXPECT_NE(ref.Find(21), nullptr);  // the general group's category buttons
  EXPECT_EQ(ref.Find(12), nullptr);  // not the attack group's
  EXPECT_NE(ref.Find(31), nullptr);  // a way to the first tab
  EXPECT_EQ(ref.Find(32), nullptr);  // none to itself
}

TEST_F(SkillWindowTest, LearnSendsTheOwnIdAndCodeOnlyWhenTheMeritAndTopLevelAllow) {
  ASSERT_NE(Menu_Open(kMenuSkillLearn, nullptr), nullptr);
  qvtest::HudFrames(2);
  ASSERT_TRUE(ClickCell(2, 0));  // skill 10: learned 2, learn merit 40, merit 100
  ASSERT_EQ(g_skillSent.size(), 1u);
  EXPECT_EQ(g_skillSent[0].code, kMsgSkillLearn);
  // The payload is six bytes: the own id 1001 as four bytes, low byte first, then the skill code
  // as two.
  const std::vector<std::uint8_t> want = {0xE9, 0x03, 0, 0, 10, 0};
  EXPECT_EQ(g_skillSent[0].bytes, want);
  // The list is emptied so that the checks below count only what later clicks send.
  g_skillSent.clear();
  // The rows stand in the order 10, 11, 12, 123, so row 2 is skill 12 and row 3 is skill 123.
  ASSERT_TRUE(ClickCell(2, 2));  // skill 12 stands at its top level
  ASSERT_TRUE(ClickCell(2, 3));  // skill 123 is not learned: the row does nothing
  EXPECT_TRUE(g_skillSent.empty());
  // Lowering at level 1 sends nothing; lowering skill 10 from 2 sends 3028.
  ASSERT_TRUE(ClickCell(3, 1));
  EXPECT_TRUE(g_skillSent.empty());
  ASSERT_TRUE(ClickCell(3, 0));
  ASSERT_EQ(g_skillSent.size(), 1u);
  EXPECT_EQ(g_skillSent[0].code, kMsgSkillAction);
}

TEST_F(SkillWindowTest, ARightClickSelectsWithoutADragAndAPlainClickThenDrags) {
  ASSERT_NE(Menu_Open(kMenuSkillLearn, nullptr), nullptr);
  qvtest::HudFrames(2);
  ASSERT_TRUE(ClickCell(5, 0, ElementEvent_RightClick));
  EXPECT_EQ(Hud_GetDragKind(), 0);
  ASSERT_TRUE(ClickCell(5, 0));
  EXPECT_EQ(Hud_GetDragKind(), 2);
  EXPECT_EQ(Hud_GetDragSource(), 5);
  EXPECT_EQ(Hud_GetDragId(), 10);
  // The extra value is the level of skill 10, whose current and learned level are both 2 here.
  EXPECT_EQ(Hud_GetDragExtra(), 2);
}

TEST_F(SkillWindowTest, SkillTablesOfTheirExactLengthsOnlyReachTheOneCopyTheAssistantReads) {
  struct Case {
    int (*handler)(const std::uint8_t*, int, int, const MessageHeader*);
    int code, length;
    bool taken;
  };
  // Message 4025 has two bytes more than the others, 5557 against 5555, because the merit follows
  // the tables. The false rows give a handler the other message's length, or far too few bytes.
  const Case cases[] = {
      {&Win_Skill_OnSkillLearned, 4025, 5557, true}, {&Win_Skill_OnSkillLearned, 4025, 5555, false},
      {&Win_Skill_OnSkillTables, 4026, 5555, true},  {&Win_Skill_OnSkillTables, 4027, 5557, false},
      {&Win_Skill_OnSkillTables, 4081, 5555, true},  {&Win_Skill_OnSkillTables, 4081, 100, false},
  };
  for (const Case& c : cases) {
    // Levels and merit go back to their start in each round, otherwise the values of an accepted
    // message would still stand when a refused one is checked.
    SkillSetLevels(10, 2, 2);
    World_SetPlayerMerit(100);
    std::vector<std::uint8_t> p(static_cast<std::size_t>(c.length), 0);
    // The 100-byte case has no byte 2013, so the level bytes are written only when the buffer
    // reaches that far.
    if (c.length > 2013) {
      // The current levels start at byte 0 and the learned ones at byte 2003, each indexed by the
      // code. Skill 10 is offered 4 and 5, both different from the 2 it has.
      p[10] = 4;
      p[2003 + 10] = 5;
    }
    // The merit is 0x012C, low byte first. The 4027 case is of this length too and offers 300, but
    // it is refused and the merit stays at 100.
    if (c.length == 5557) p[5555] = 0x2C, p[5556] = 0x01;  // 300
    g_skillLog.clear();
    Net_ResetWrongLengthLog();
    {
      // The handler gets no header, and one handler serves several messages, so the scope tells
      // which message is being handled.
      NetHandlingScope scope(c.code);
      c.handler(p.data(), c.length, 0, nullptr);
    }
    EXPECT_EQ(World_GetLearnedSkillLevel(10), c.taken ? 5 : 2) << c.code << " of " << c.length;
    EXPECT_EQ(World_GetSkillLevel(10), c.taken ? 4 : 2) << c.code << " of " << c.length;
    EXPECT_EQ(World_GetPlayerMerit(), c.taken && c.code == 4025 ? 300 : 100) << c.code << " of " << c.length;
    EXPECT_EQ(g_skillLog.size(), c.taken ? 0u : 1u) << c.code << " of " << c.length;
  }
}

}  // namespace
