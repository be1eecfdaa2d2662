// The army window: a player without an army sees only the list (the other tabs print 20363); a
// member opens on the army's page and switches pages by tab; the list asks for the page around
// the visible rows; the name header sorts descending, then ascending; posting sends the buffer
// (Enter too) and nothing when it is empty; the leader without a vice leader cannot leave.

#include "client/windows/character/army_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/windows/character/army_data.h"
#include "client/windows/character/army_messages.h"
#include "client/windows/character/status_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "tests/support/hud_pool.h"
#include "tests/client/windows/character/window_steps.h"
#include "tests/support/test_env.h"

namespace {

// One recorded send. The bytes are a copy, so a test can read a message long after the sender's
// buffer is gone.
struct ArmyWindowSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
std::vector<ArmyWindowSent> g_armyWindowSent;
// Installed as the send hook, so messages land in the list in the order they were sent. The second
// argument is dropped; a length of 0 records an empty message.
void RecordArmyWindowSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_armyWindowSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}

// The player's own id. SetUp stores it in the game state, MakeArmy makes it both member 0 and
// leader, and the tests expect it as the first four bytes of a request.
constexpr std::int32_t kArmyWindowMe = 1005;

// Builds a fresh world, text table, chat and army data per test, with sends going to the recorder.
// Tests call MakeArmy first if they need an army, then Open, then Press, and judge by SentOf,
// LastLine or Win_Army_Data.
class ArmyWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(windowsteps::StartWindowWorld());
    State_GetGameState()->own.head.id = kArmyWindowMe;
    // The two texts the tests compare with LastLine: 20363 for a player without an army, 20719 for
    // a leader who has named no vice leader.
    const std::string texts = dir_.Write("TEXT.TXT", "[name]\nitem=20363,no army\nitem=20719,name a vice first\n");
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Text_LoadNameTable(texts.c_str());
    Win_Chat_Reset();
    Win_Army_ResetData();
    // The list is a global and outlives the fixture object, so messages of an earlier test would
    // otherwise be counted.
    g_armyWindowSent.clear();
    Win_Base_SetSendHook(&RecordArmyWindowSend);
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    Net_Disconnect();
    Win_Base_SetSendHook(nullptr);
    Menu_Init();
    Win_Army_ResetData();
    Text_ResetTables();
    qvtest::StopHudPool();
    State_FreeAllForTest();
  }
  // Writes an army of four straight into the army block. Ids are 1005, 3001, 3002, 3003 and levels
  // 20, 25, 30, 35; the names are deliberately out of alphabetical order. It must run before Open,
  // which chooses the first tab by whether there is an army.
  static void MakeArmy(std::int32_t level, bool vice) {
    std::uint8_t* b = World_GetArmyBlock();
    StoreLe32(b, 7001);
    const char* names[4] = {"Cid", "Abe", "Dan", "Bea"};
    for (std::int32_t i = 0; i < 4; ++i) {
      ArmyMemberEntry* m = Win_Army_Member(i);
      // Copies three letters and no terminator, so the byte behind them must already be zero for
      // the name to end there.
      std::memcpy(m->name, names[i], 3);
      m->characterId = i == 0 ? kArmyWindowMe : 3000 + i;
      m->level = static_cast<std::uint16_t>(20 + 5 * i);
    }
    StoreLe16(b + army_block::kCountAt, 4);
    StoreLe16(b + 1626, static_cast<std::uint16_t>(level));
    StoreLe32(b + army_block::kLeaderIdAt, kArmyWindowMe);
    // 3001 is member 1, Abe. With `vice` false the field is left as it was, not cleared.
    if (vice) StoreLe32(b + army_block::kViceIdAt, 3001);
  }
  // The three frames let the window and its page come up before a test looks at them. The result
  // may be null, so tests that depend on it assert it.
  static SceneObject* Open() {
    Menu_Open(kMenuArmy, nullptr);
    qvtest::HudFrames(3);
    return Menu_Get(kMenuArmy);
  }
  // A press of `id` on the window that holds it (a tab on the main window, else the page).
  static void Press(std::int32_t id) {
    // The range test works because the tab ids lie in one run from kArmyTabInfo to
    // kArmyTabChannels. Sort headers, post and leave fall outside it and go to the page.
    SceneObject* w = id >= kArmyTabInfo && id <= kArmyTabChannels ? Menu_Get(kMenuArmy) : Win_Army_Page();
    // A fatal assertion in a helper returns from the helper alone; the calling test goes on.
    ASSERT_NE(w, nullptr) << id;
    Obj_SetActive(w, 0);
    // Writes the pressed id into the window directly, without the mouse, and the frames after it
    // let the window's own code react as it would to a click.
    ElementView(w).pressed() = id;
    qvtest::HudFrames(2);
  }
  // A negative `newest` means the ring holds no line, which comes back as an empty string.
  static std::string LastLine() {
    const ChatLineRing& r = Win_Chat_GetRing();
    return r.newest >= 0 ? std::string(r.lines[static_cast<std::size_t>(r.newest)].text) : std::string();
  }
  // Returns copies in send order, so a result does not grow with later sends; tests call it again
  // to see new ones.
  static std::vector<ArmyWindowSent> SentOf(std::uint16_t code) {
    std::vector<ArmyWindowSent> out;
    for (const ArmyWindowSent& s : g_armyWindowSent)
      if (s.code == code) out.push_back(s);
    return out;
  }
  qvtest::TempDir dir_;
};

TEST_F(ArmyWindowTest, WithoutAnArmyOnlyTheListShowsAndOtherTabsSaySo) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Win_Army_OpenTab(), kArmyTabList);
  const auto asked = SentOf(3126);
  ASSERT_EQ(asked.size(), 1u) << "the first open asks for the list";
  EXPECT_EQ(LoadLe32(asked[0].bytes.data()), static_cast<std::uint32_t>(kArmyWindowMe));
  // The request is the own id at 0, the first row at 4 and the number of rows at 8.
  EXPECT_EQ(LoadLe32(asked[0].bytes.data() + 8), 100u);
  for (const std::int32_t tab : {kArmyTabInfo, kArmyTabMembers, kArmyTabBoard, kArmyTabChannels}) {
    // Without this reset the line printed for the previous tab would satisfy the check for the
    // next one.
    Win_Chat_Reset();
    Press(tab);
    EXPECT_EQ(LastLine(), "no army") << tab;
    EXPECT_EQ(Win_Army_OpenTab(), kArmyTabList) << tab;
  }
  Win_Chat_Reset();
  Press(kArmyTabList);
  EXPECT_EQ(Win_Chat_GetRing().count, 0) << "the list tab does nothing";
}

TEST_F(ArmyWindowTest, AMemberOpensOnTheArmyAndSwitchesPagesByTab) {
  MakeArmy(3, true);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Win_Army_OpenTab(), kArmyTabInfo);
  // Handles, not pointers: a handle can still be looked up after its object is gone and then gives
  // null. Five are taken, one before each press, starting with the info page of the opening.
  std::vector<ObjectHandle> left;
  for (const std::int32_t tab : {kArmyTabMembers, kArmyTabList, kArmyTabBoard, kArmyTabChannels, kArmyTabInfo}) {
    left.push_back(Obj_GetHandle(Win_Army_Page()));
    Press(tab);
    EXPECT_EQ(Win_Army_OpenTab(), tab);
  }
  // Gives the last page left behind time to be freed before the handles are looked up.
  qvtest::HudFrames(3);
  for (const ObjectHandle h : left) EXPECT_EQ(Obj_FromHandle(h), nullptr) << "a page left behind is gone";
  const ObjectHandle last = Obj_GetHandle(Win_Army_Page());
  Menu_Close(kMenuArmy);
  qvtest::HudFrames(4);
  EXPECT_EQ(Menu_Get(kMenuArmy), nullptr);
  EXPECT_EQ(Obj_FromHandle(last), nullptr) << "the page goes with the window";
}

TEST_F(ArmyWindowTest, TheListAsksForThePageAroundTheVisibleRows) {
  Open();
  ArmyWindowData& d = Win_Army_Data();
  // Sets the state by hand as if rows 0 to 99 of 120 had arrived. `pending` must be false, because
  // a pending request holds back the next one.
  d.firstIndex = 0;
  d.total = 120;
  d.pending = false;
  Win_Army_RefreshListPage();
  // Drops the request made by opening, so the counts below cover paging alone.
  g_armyWindowSent.clear();
  Win_Army_SetListPosition(0);
  Win_Army_PageList();
  EXPECT_TRUE(SentOf(3126).empty()) << "position 0 with rows 0..99: nothing asked";
  // From row 95 the view runs past row 99. The request starts at 50 and asks for 100 rows, so it
  // covers 50 to 149, with the visible rows well inside.
  Win_Army_SetListPosition(95);
  Win_Army_PageList();
  Win_Army_PageList();
  auto asked = SentOf(3126);
  ASSERT_EQ(asked.size(), 1u) << "asked once while pending";
  EXPECT_EQ(LoadLe32(asked[0].bytes.data() + 4), 50u);
  EXPECT_EQ(LoadLe32(asked[0].bytes.data() + 8), 100u);
  // Now rows from 50 on are loaded and the view moves back to row 10, in front of them. The new
  // request starts at 0.
  d.firstIndex = 50;
  d.pending = false;
  Win_Army_SetListPosition(10);
  Win_Army_PageList();
  asked = SentOf(3126);
  // The recorder was not cleared, so the earlier request is still entry 0 and the new one is entry
  // 1.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(LoadLe32(asked[1].bytes.data() + 4), 0u);
}

TEST_F(ArmyWindowTest, TheNameHeaderSortsDescendingThenAscending) {
  MakeArmy(3, true);
  Open();
  Press(kArmyTabMembers);
  // A reference to the live data, so the checks below see what each press changed.
  ArmyWindowData& d = Win_Army_Data();
  // Column 0 is the name and direction 1 is ascending. The page already starts sorted by name,
  // which is why the first press on that header flips to descending.
  EXPECT_EQ(d.sortColumn, 0);
  EXPECT_EQ(d.sortDirection, 1);
  Press(kArmySortName);
  EXPECT_EQ(d.sortDirection, 0);
  Press(kArmySortName);
  EXPECT_EQ(d.sortDirection, 1);
  Press(kArmySortLevel);
  EXPECT_EQ(d.sortColumn, 2);
  EXPECT_EQ(d.sortDirection, 1) << "another column starts ascending";
}

TEST_F(ArmyWindowTest, PostingSendsTheBufferAndNothingWhenEmpty) {
  MakeArmy(2, true);
  Open();
  Press(kArmyTabBoard);
  g_armyWindowSent.clear();
  Press(kArmyPost);
  EXPECT_TRUE(SentOf(3127).empty());
  // Fills the buffer directly instead of typing into the post line; posting reads the text from
  // here.
  std::strcpy(Win_Army_Data().postBuffer, "Gate at dusk");
  Press(kArmyPost);
  const auto sent = SentOf(3127);
  ASSERT_EQ(sent.size(), 1u);
  // The length is fixed: 4 bytes of id and 103 of text, although the text typed here has 12
  // letters.
  ASSERT_EQ(sent[0].bytes.size(), 107u);
  EXPECT_EQ(LoadLe32(sent[0].bytes.data()), static_cast<std::uint32_t>(kArmyWindowMe));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].bytes.data()) + 4), "Gate at dusk");
  EXPECT_EQ(std::string(Win_Army_Data().postBuffer), "Gate at dusk") << "the buffer stays as typed";
}

TEST_F(ArmyWindowTest, ThePostLineTakesTheKeyboardFromTheChatInputAndGivesItBack) {
  MakeArmy(2, true);
  // The chat input holds the keyboard when the board opens.
  EditGroup* chat = Menu_CreateEditGroup(1, nullptr);
  // Makes the chat input the active group before the window opens, so that the board has a
  // keyboard to take over.
  Menu_SetActiveEditGroup(chat);
  Open();
  Press(kArmyTabBoard);
  SceneObject* page = Win_Army_Page();
  ASSERT_NE(page, nullptr);
  SceneObject* post = WindowRef(page, Menu_GetWindowBody(page)).Find(kArmyPostArea);
  ASSERT_NE(post, nullptr);
  // The post line belongs to an edit group of its own. Comparing groups shows who owns the
  // keyboard, while Obj_IsActive shows whether the line itself takes keys.
  EditGroup* board = Menu_GetEditGroupOf(post);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(Menu_GetActiveEditGroup(), board) << "the post line took the keyboard";
  EXPECT_NE(Obj_IsActive(post), 0);
  EXPECT_NE(Obj_EditHasFocus(post), 0);

  // The player clicks into the chat input: the post line stops taking keys.
  Menu_SetActiveEditGroup(chat);
  // The page notices the change of group while frames run, not inside Menu_SetActiveEditGroup.
  qvtest::HudFrames(2);
  EXPECT_EQ(Menu_GetActiveEditGroup(), chat);
  EXPECT_EQ(Obj_IsActive(post), 0) << "a waiting post line takes no keys";

  // A press on the post line takes the keyboard back.
  const std::int32_t x = page->x + page->collideX1 + 100, y = page->y + page->collideY1 + 480;
  // The point lies 100 right and 480 down from the corner of the page's collision box, which is on
  // the post line.
  g_InputState.mouseX = x;
  g_InputState.mouseY = y;
  g_InputState.mouse = 1u | (1u << 16);  // the left button went down this frame
  qvtest::HudFrame();
  // The press may last one frame only; left set, it would count as a new press in the following
  // frames too.
  g_InputState.mouse = 0;
  qvtest::HudFrames(2);
  EXPECT_EQ(Menu_GetActiveEditGroup(), board);
  EXPECT_NE(Obj_IsActive(post), 0);
  // The input state is global, so the mouse position is put back for later tests.
  g_InputState.mouseX = g_InputState.mouseY = 0;
  // The active group is cleared before chat is freed, so it cannot go on pointing at a freed
  // group.
  Menu_SetActiveEditGroup(nullptr);
  Menu_FreeEditGroup(chat);
}

TEST_F(ArmyWindowTest, TheLeaderWithoutAViceCannotLeave) {
  // The leader is the player himself, and the vice leader's id is not set.
  MakeArmy(3, false);
  Open();
  // The window opened on the info page, which holds the leave button. The refusal is a chat line,
  // and the question window, menu 75, must not open.
  Press(kArmyLeave);
  EXPECT_EQ(LastLine(), "name a vice first");
  EXPECT_EQ(Menu_Get(75), nullptr) << "no question asked";
}

TEST_F(ArmyWindowTest, TheFirstOpenFillsTheBoardFromTheRecordsNewestOnTop) {
  MakeArmy(3, true);
  const char* texts[4] = {"A", "B", "C", "D"};
  // The text of a record starts at byte 11; one letter is copied, without a terminator.
  for (int i = 0; i < 4; ++i) std::memcpy(World_GetArmyExtraRecord(i) + 11, texts[i], 1);
  Open();
  const ArmyWindowData& d = Win_Army_Data();
  EXPECT_EQ(std::string(d.board[1]), "A");
  EXPECT_EQ(std::string(d.board[5]), "B");
  EXPECT_EQ(std::string(d.board[9]), "C");
  EXPECT_EQ(std::string(d.board[13]), "D");
}

}  // namespace
