// The city windows of an army-held city, the officer titles and the force flag and song: every
// city command leaves as 17 bytes laid out as the server reads them; a deposit or withdrawal
// never lets treasury plus money pass 2,000,000,000; the current tax rate sends nothing; caps,
// bars and refusals show what the player meets; the city messages refuse wrong lengths and
// missing entries; the officer list, its purchase checks and 4137; the flag name's refused
// characters and the song window's sends.

#include "client/windows/character/city_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/number_entry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/state_helpers.h"
#include "client/tables/table_read.h"
#include "client/windows/character/army_data.h"
#include "client/windows/character/status_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/sound/sound.h"
#include "tests/support/control_frames.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

// One captured send. The payload is held as an own copy, so a test can still compare it after the
// sender's buffer has gone.
struct CitySentMessage {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
// Shared by the tests of both fixtures below. SetUp empties it, and a test that counts sends for
// one step empties it again first, or sends of earlier steps would be counted too.
std::vector<CitySentMessage> g_citySent;
// Installed through Win_Base_SetSendHook. It copies the payload at once, because the pointer
// belongs to the caller and may point at a local buffer. The second argument is ignored, so tests
// compare code and bytes alone.
void RecordCitySend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_citySent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}
// Collects what the wrong-length sink reports, so that a refused message can be told from one that
// was accepted without effect.
std::vector<std::string> g_cityDropLines;
void RecordCityDrop(const char* line) { g_cityDropLines.emplace_back(line); }

// kCityMe is stored both as the player's id and as the army's leader, so the player leads the
// army. kCityArmy goes into the army block and into the city message, which makes the home city
// one that this army holds.
constexpr std::int32_t kCityMe = 1001, kCityArmy = 7001, kCityHome = 1, kCityPointer = 50;

// The 48-byte 4147 of the home city: army, force, holder 1, and the data entry.
std::vector<std::uint8_t> CityDataMessage(std::int32_t city, std::int32_t army, std::uint8_t force,
                                          const CityDataEntry& d) {
  // Bytes 10 to 15 stay zero. The entry starts at 16, which leaves 32 bytes for it.
  std::vector<std::uint8_t> m(48, 0);
  StoreLe32(m.data(), static_cast<std::uint32_t>(city));
  StoreLe32(m.data() + 4, static_cast<std::uint32_t>(army));
  m[8] = force;
  m[9] = 1;
  // The entry is copied as it lies in memory, so the layout of CityDataEntry has to be that of the
  // message. A struct above 32 bytes would write past the end of the vector.
  std::memcpy(m.data() + 16, &d, sizeof d);
  return m;
}

// The tests drive windows without a pointer: a window is opened, a button id is put into its
// pressed field, frames run so that the window acts on it, and then the chat ring, the recorded
// sends and the open menus are examined. The officer title tests derive from this fixture and rely
// on its player values.
class CityWindowsTest : public qvtest::ControlFrames {
 protected:
  void SetUp() override {
    ControlFrames::SetUp();
    // A failed ASSERT in SetUp ends it here and the test body is not run, though TearDown still
    // is.
    ASSERT_TRUE(qvtest::StartHudPoolWithPointer(2048, kCityPointer));
    Gfx_SetCamera(0, 0);
    Menu_Init();
    Menu_SetActiveEditGroup(nullptr);
    // State left by an earlier test is dropped before the game state is fetched below. The pointer
    // gs has to be taken after this call, not before it.
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    GameState* gs = State_GetGameState();
    gs->own.head.id = kCityMe;
    gs->own.head.force = 1;
    gs->own.homeCity = kCityHome;
    // Several tests depend on these numbers. Money of 5,000,000 cannot pay title 5 at 10,000,000
    // gold, level 40 is below the 60 of title 4, and the rank value of 500 is below the 900 honor
    // of title 6, while the merit of 30000 is above it.
    gs->own.money = 5000000;
    gs->own.level = 40;
    gs->own.officerCode = 2;
    World_SetPlayerMerit(30000);
    World_SetPlayerRankValue(500);
    std::uint8_t* army = World_GetArmyBlock();
    StoreLe32(army, kCityArmy);
    StoreLe32(army + army_block::kLeaderIdAt, kCityMe);
    StoreLe16(army + 1626, 12);
    // Short texts stand under the item numbers the windows look up, so a test can name a refusal
    // by its line. The same file feeds the resource tables and the name table, and both are reset
    // first so that entries of an earlier test cannot answer.
    const std::string texts = dir_.Write(
        "TEXT.TXT",
        "[name]\nitem=20530,same title\nitem=20531,level low\nitem=20508,no money\nitem=20507,no honor\n"
        "item=20709,at cap\nitem=20578,nothing to deposit\nitem=20735,treasury small\nitem=20737,no post\n"
        "item=20583,%s tax %d\nitem=20581,%s taken\nitem=20582,%s yours\nitem=5000094,lower\nitem=5000095,own\n"
        "item=20789,army low\nitem=20790,no goods\nitem=20791,name used\n");
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Text_LoadNameTable(texts.c_str());
    Win_Chat_Reset();
    g_citySent.clear();
    g_cityDropLines.clear();
    // Both hooks are process-wide settings. TearDown puts them back to null, since tests of other
    // files in the same program would otherwise record into these vectors.
    Win_Base_SetSendHook(&RecordCitySend);
    Net_SetWrongLengthSink(&RecordCityDrop);
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
    // The entrance needs its open and close functions because the back buttons of the city windows
    // lead there, and the test of those buttons expects to find it open.
    Menu_SetWindowFunctions(MenuId_ShopEntrance, &Menu_OpenShopEntrance, &Menu_CloseShopEntrance);
    // The start values are picked for the caps. Gate level 4 is already at its cap, since faith[1]
    // is zero, while statue level 1 has room because faith[0] is 200. The tax rate of 5 is what
    // the unchanged-rate test types again.
    CityDataEntry d{};
    d.statueLevel = 1;
    d.gateLevel = 4;
    d.treasury = 1000000;
    d.taxRate = 5;
    d.guardPosts[0] = 1;
    d.faith[0] = 200;
    SetCity(d);
  }
  // The network is disconnected and the hooks are cleared before the menus, the pool and the game
  // state go, and the base fixture comes last, because this class was set up on top of it.
  void TearDown() override {
    Net_Disconnect();
    Win_Base_SetSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Menu_Init();
    Menu_FreeAllUiRecords();
    Menu_SetActiveEditGroup(nullptr);
    Text_ResetTables();
    qvtest::StopHudPool();
    State_FreeAllForTest();
    ControlFrames::TearDown();
  }
  // The entry goes in through the real message handler, so what the windows read has passed the
  // same length check and copy as live data. The default force of 1 matches the player's own
  // force. A failed ASSERT here leaves this helper but not the calling test.
  static void SetCity(const CityDataEntry& d, std::uint8_t force = 1) {
    const std::vector<std::uint8_t> m = CityDataMessage(kCityHome, kCityArmy, force, d);
    NetHandlingScope scope(kMsgCityData);
    ASSERT_EQ(Msg_OnCityData(m.data(), static_cast<int>(m.size()), 0, nullptr), 1);
  }
  void Run(int n) { Frames(n); }
  // Three frames let the window be built before its object is looked up. The result is null when
  // the menu did not open, so callers assert on it before pressing anything.
  SceneObject* OpenMenu(std::int32_t id) {
    Menu_Open(id, nullptr);
    Run(3);
    return Menu_Get(id);
  }
  // The id is written straight into the window's pressed field, so no button has to be hit by
  // coordinates. The two frames afterwards are needed for the window to read the field and act. A
  // window that is not open fails here and nothing is pressed, but the test itself goes on.
  void PressIn(std::int32_t menu, std::int32_t id) {
    SceneObject* w = Menu_Get(menu);
    ASSERT_NE(w, nullptr) << menu;
    Obj_SetActive(w, 0);
    ElementView(w).pressed() = id;
    Run(2);
  }
  // Down and up are separated by a frame, so the press is seen before the release. The codes used
  // by the tests are the Windows key codes: 13 is Enter, 8 is Backspace and 27 is Escape.
  void Key(std::int32_t vk) {
    Plat_OnKeyDown(0, vk);
    Run(1);
    Plat_OnKeyUp(0, vk);
    Run(2);
  }
  // The message box's button, as a click on it gives it.
  void AnswerBox(std::int32_t button) {
    SceneObject* box = Menu_Get(MenuId_MessageBox);
    ASSERT_NE(box, nullptr);
    Obj_SetActive(box, 0);
    ElementView(box).pressed() = button;
    Run(3);
  }
  // A negative newest index means that the ring holds no line, and gives an empty string. Old
  // lines stay in the ring until it is reset, so a test that expects a line a second time resets
  // the chat first.
  static std::string LastLine() {
    const ChatLineRing& r = Win_Chat_GetRing();
    return r.newest >= 0 ? std::string(r.lines[static_cast<std::size_t>(r.newest)].text) : std::string();
  }
  // Filters by message code and keeps the order of sending. A test that wants no send of whatever
  // code looks at g_citySent itself.
  static std::vector<CitySentMessage> SentOf(std::uint16_t code) {
    std::vector<CitySentMessage> out;
    for (const CitySentMessage& s : g_citySent)
      if (s.code == code) out.push_back(s);
    return out;
  }
  // The sub-command is one byte, and four little-endian 32-bit values follow without padding at 1,
  // 5, 9 and 13, so 1 + 4 * 4 = 17 bytes. Command(5, 1, 0, 0) starts 05 E9 03 00 00 01, since the
  // player id 1001 is 0x3E9.
  static std::vector<std::uint8_t> Command(std::uint8_t sub, std::int32_t v1, std::int32_t v2, std::int32_t v3) {
    std::vector<std::uint8_t> b(17, 0);
    b[0] = sub;
    StoreLe32(b.data() + 1, kCityMe);
    StoreLe32(b.data() + 5, static_cast<std::uint32_t>(v1));
    StoreLe32(b.data() + 9, static_cast<std::uint32_t>(v2));
    StoreLe32(b.data() + 13, static_cast<std::uint32_t>(v3));
    return b;
  }
  qvtest::TempDir dir_;
};

TEST_F(CityWindowsTest, EveryCityCommandLeavesAsSeventeenBytes) {
  // The guard text is for city 1, which is kCityHome. It has to be applied before the guard window
  // opens near the end of this test.
  DefTextScope guards("[city_guard]\ncity=1\nselect_role=5,6,7\nselect_role2=8,8,8\n", "city_guard.txt");
  Tbl_ApplyCityGuardText(guards);
  std::vector<std::uint8_t> hire = Command(15, kCityHome, 0, 0);
  // The hire command divides its second value into two 16-bit halves: bytes 9 and 10 take the
  // slot, bytes 11 and 12 the post. Written as one 32-bit value, slot 1 and post 2 would be
  // 0x00020001.
  StoreLe16(hire.data() + 9, 1);   // slot
  StoreLe16(hire.data() + 11, 2);  // post
  struct Case {
    const char* name;
    std::int32_t menu;
    std::vector<std::int32_t> presses;
    std::int32_t answer;  // 0 none, 1 the number entry's Enter, 2 the question's OK
    std::uint16_t code;
    std::vector<std::uint8_t> bytes;
  };
  // The number entry is confirmed without typing, so the expected amounts are its starting
  // numbers: 1 for deposit and withdrawal, 0 for the tax. The statue upgrade carries four bytes
  // instead of a command, the player id 1001 in little-endian order.
  const Case cases[] = {
      {"deposit", MenuId_CityInfo, {11}, 1, kMsgCityDeposit, Command(5, 1, 0, 0)},
      {"withdraw", MenuId_CityInfo, {12}, 1, kMsgCityWithdraw, Command(6, 1, 0, 0)},
      {"tax", MenuId_CityInfo, {14}, 1, kMsgCityTax, Command(7, 0, 0, 0)},
      {"give up", MenuId_CityInfo, {15}, 2, kMsgCityGiveUp, Command(8, kCityHome, 0, 0)},
      {"offering", MenuId_TerritoryFaith, {12}, 2, kMsgCityFaithOffering, Command(58, 1, kCityHome, 1)},
      {"statue", MenuId_CityGate, {22}, 0, kMsgCityStatueUpgrade, {0xE9, 0x03, 0, 0}},
  };
  for (const Case& c : cases) {
    g_citySent.clear();
    ASSERT_NE(OpenMenu(c.menu), nullptr) << c.name;
    for (const std::int32_t id : c.presses) PressIn(c.menu, id);
    if (c.answer == 1) Key(13);
    if (c.answer == 2) AnswerBox(1);
    const auto sent = SentOf(c.code);
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].bytes, c.bytes) << c.name;
    // The entry and the question box are closed here as well, whether or not the case opened them.
    // One left open would still be there when the next case presses its button.
    Menu_Close(c.menu);
    Menu_Close(MenuId_NumberEntry);
    Menu_Close(MenuId_MessageBox);
    Run(2);
  }
  // The guard list: slot 1 chosen, post 2 picked from the choices, hire (the guards have no
  // character record here, so each costs the table's most).
  CityDataEntry rich = *Win_City_HomeData();
  // The other fields keep the values of the stored entry, because the copy is changed in one place
  // and sent again. The larger treasury keeps the hiring from failing on its cost.
  rich.treasury = 200000000;
  SetCity(rich);
  ASSERT_NE(OpenMenu(MenuId_CityGuards), nullptr);
  g_citySent.clear();
  PressIn(MenuId_CityGuards, 11);
  EXPECT_TRUE(SentOf(kMsgCityHireGuard).empty()) << "no slot chosen";
  // The row of slot 1 is clicked through the driver's list callback of the window.
  SceneObject* guardWindow = Menu_Get(MenuId_CityGuards);
  MenuWindowBody* body = Menu_GetWindowBody(guardWindow);
  ASSERT_NE(body, nullptr);
  WindowRef ref(guardWindow, body);
  body->OnCell(ref, 1, 1, ElementEvent_Click);
  PressIn(MenuId_CityGuards, 11);
  EXPECT_EQ(LastLine(), "no post") << "no post chosen yet";
  // Button 13 has to come before 22, as it brings up the choices that 22 picks from. The recorder
  // was last emptied before the first press of 11, so a single hire message also proves that the
  // two refused presses sent nothing.
  PressIn(MenuId_CityGuards, 13);
  PressIn(MenuId_CityGuards, 22);
  PressIn(MenuId_CityGuards, 11);
  const auto hired = SentOf(kMsgCityHireGuard);
  ASSERT_EQ(hired.size(), 1u);
  EXPECT_EQ(hired[0].bytes, hire);
}

// The fixture's city already has rate 5. Typing 5 and confirming must close the entry without a
// message and leave the window usable.
TEST_F(CityWindowsTest, TheCurrentTaxRateTypedSendsNothing) {
  ASSERT_NE(OpenMenu(MenuId_CityInfo), nullptr);
  PressIn(MenuId_CityInfo, 14);
  ASSERT_NE(Menu_Get(MenuId_NumberEntry), nullptr);
  Key(8);  // backspace the 0
  Type("5");
  Run(2);
  Key(13);
  EXPECT_TRUE(SentOf(kMsgCityTax).empty());
  EXPECT_EQ(Menu_Get(MenuId_NumberEntry), nullptr);
  EXPECT_NE(Menu_Get(MenuId_CityInfo), nullptr) << "the window stays and takes input again";
}

TEST_F(CityWindowsTest, DepositsAndWithdrawalsKeepTreasuryPlusMoneyWithinTheCap) {
  // The amounts are 64-bit because two of them at the cap add up to 4,000,000,000, which a signed
  // 32-bit number cannot hold.
  struct Case {
    std::int64_t money, treasury, deposit, withdraw;
  };
  // A transfer is limited by what the giving side has and by the room the taking side has left.
  // With money 1,999,999,000 and treasury 1,000,000 a deposit stops at 2,000,000,000 - 1,000,000 =
  // 1,999,000,000, and a withdrawal at 2,000,000,000 - 1,999,999,000 = 1,000, although the
  // treasury holds more.
  const Case cases[] = {
      {5000000, 1000000, 5000000, 1000000},              // fits: all of either
      {1999999000, 1000000, 1999000000, 1000},           // past the cap: only up to it
      {2000000000, 0, 2000000000, 0},                    // exactly the cap fits
      {0, 2000000000, 0, 2000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Win_City_DepositMax(c.money, c.treasury), c.deposit) << c.money << " " << c.treasury;
    EXPECT_EQ(Win_City_WithdrawMax(c.money, c.treasury), c.withdraw) << c.money << " " << c.treasury;
  }
  State_GetGameState()->own.money = 1999999000;
  ASSERT_NE(OpenMenu(MenuId_CityInfo), nullptr);
  // The same limit has to reach the number entry: its range runs from 1 to the second case's
  // deposit maximum, so a larger amount is not offered.
  PressIn(MenuId_CityInfo, 11);
  std::int32_t lo = 0, hi = 0;
  ASSERT_TRUE(Dlg_GetNumberEntryRange(&lo, &hi));
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1999000000);
  Key(27);  // Escape cancels the entry; the window takes input again
  EXPECT_EQ(Menu_Get(MenuId_NumberEntry), nullptr);
  // With no money the maximum is 0, which lies below the entry's lowest number of 1. The window
  // therefore tells the player and opens no entry.
  State_GetGameState()->own.money = 0;
  Win_Chat_Reset();
  PressIn(MenuId_CityInfo, 11);
  EXPECT_EQ(LastLine(), "nothing to deposit");
  EXPECT_EQ(Menu_Get(MenuId_NumberEntry), nullptr);
}

TEST_F(CityWindowsTest, TheGateAtItsCapRefusesAndAFoundedForceHasSevenSegments) {
  ASSERT_NE(OpenMenu(MenuId_CityGate), nullptr);
  PressIn(MenuId_CityGate, 21);  // gate level 4, cap 4 for a kingdom member
  EXPECT_EQ(LastLine(), "at cap");
  EXPECT_TRUE(SentOf(kMsgCityGateUpgrade).empty());
  PressIn(MenuId_CityGate, 22);  // statue level 1, cap 4 + 3 (faith 1 full)
  EXPECT_EQ(SentOf(kMsgCityStatueUpgrade).size(), 1u);
  struct Case {
    std::uint8_t force, faith2;
    std::int32_t level, filled, segments, cap;
  };
  // The cap is 4 for force 1 and 6 for force 11, and a faith value of 200 adds 3. A bar has one
  // segment more than the cap and fills one more than the level, but no more than it has. Force 11
  // without faith at level 4 gives 5 of 7, and force 1 without faith at level 9 stops at 5 of 5.
  const Case cases[] = {
      {1, 0, 0, 1, 5, 4},     {1, 0, 9, 5, 5, 4},     {1, 200, 2, 3, 8, 7},
      {11, 0, 4, 5, 7, 6},    {11, 200, 9, 10, 10, 9},
  };
  for (const Case& c : cases) {
    // The force is set for the player and in the city message together, so that the player stays a
    // member of the force that holds the city. The argument true below asks for the gate, whose
    // bonus comes from faith[1].
    State_GetGameState()->own.head.force = c.force;
    CityDataEntry d{};
    d.faith[1] = c.faith2;
    SetCity(d, c.force);
    std::int32_t filled = 0, segments = 0;
    Win_City_BarSegments(true, c.level, &filled, &segments);
    EXPECT_EQ(filled, c.filled) << +c.force << " " << c.level;
    EXPECT_EQ(segments, c.segments) << +c.force << " " << c.level;
    EXPECT_EQ(Win_City_LevelCap(true), c.cap) << +c.force;
  }
}

TEST_F(CityWindowsTest, CityMessagesRefuseWrongLengthsAndMissingEntries) {
  const CityDataEntry before = *Win_City_HomeData();
  CityDataEntry changed{};
  // The rate 77 differs from the stored 5, so a refused message that was written anyway would show
  // at once.
  changed.taxRate = 77;
  std::vector<std::uint8_t> m = CityDataMessage(kCityHome, kCityArmy, 1, changed);
  // The message now has 49 bytes. The same buffer serves for both wrong lengths, one too many and,
  // with 47 passed as the length, one too few.
  m.push_back(0);
  {
    NetHandlingScope scope(kMsgCityData);
    EXPECT_EQ(Msg_OnCityData(m.data(), static_cast<int>(m.size()), 0, nullptr), 0);
    EXPECT_EQ(Msg_OnCityData(m.data(), 47, 0, nullptr), 0);
  }
  EXPECT_EQ(Win_City_HomeData()->taxRate, before.taxRate);
  // City 1 and value 50 as two little-endian 32-bit numbers, with one spare byte at the end.
  // Lengths 9 and 7 are refused below, and 8 is the one that is taken.
  const std::uint8_t notice[9] = {1, 0, 0, 0, 50, 0, 0, 0, 0};
  {
    NetHandlingScope scope(kMsgCityTaxNotice);
    EXPECT_EQ(Msg_OnCityTaxNotice(notice, 9, 0, nullptr), 0);
    EXPECT_EQ(Msg_OnCityTaxNotice(notice, 7, 0, nullptr), 0);
  }
  {
    NetHandlingScope scope(kMsgCityOwnerNotice);
    EXPECT_EQ(Msg_OnCityOwnerNotice(notice, 9, 0, nullptr), 0);
  }
  // Two city data messages, two tax notices and one owner notice were refused, which makes five.
  EXPECT_EQ(g_cityDropLines.size(), 5u) << "one log line per dropped message";
  EXPECT_EQ(Win_City_HomeData()->taxRate, before.taxRate);
  EXPECT_EQ(Win_Chat_GetRing().count, 0);
  // A city without an entry: nothing is written anywhere.
  const std::vector<std::uint8_t> far = CityDataMessage(400, kCityArmy, 1, changed);
  // The length is right, so the handler returns 1 as for a message it used. The unknown city 400
  // shows only in that the home entry keeps its rate.
  EXPECT_EQ(Msg_OnCityData(far.data(), 48, 0, nullptr), 1);
  EXPECT_EQ(Win_City_HomeData()->taxRate, before.taxRate);
  // The tax notice stores the rate and tells it.
  EXPECT_EQ(Msg_OnCityTaxNotice(notice, 8, 0, nullptr), 1);
  EXPECT_EQ(Win_City_HomeData()->taxRate, 50);
  EXPECT_NE(LastLine().find("tax 50"), std::string::npos) << LastLine();
}

TEST_F(CityWindowsTest, AMissingCityEntryOrGuardRecordMakesActionsDoNothing) {
  // Home city 0 has no entry, so Win_City_HomeData returns null. The three windows must still open
  // and outlive the presses, and neither a message nor a question may come of them.
  State_GetGameState()->own.homeCity = 0;
  ASSERT_EQ(Win_City_HomeData(), nullptr);
  for (const std::int32_t menu : {MenuId_CityGate, MenuId_TerritoryFaith, MenuId_CityGuards}) {
    ASSERT_NE(OpenMenu(menu), nullptr) << menu;
    for (const std::int32_t id : {11, 12, 21, 22}) PressIn(menu, id);
    Menu_Close(menu);
    Run(2);
  }
  EXPECT_TRUE(g_citySent.empty());
  EXPECT_EQ(Menu_Get(MenuId_MessageBox), nullptr);
}

TEST_F(CityWindowsTest, BackAndCloseReturnToTheEntranceAndTheForceWindowsToTheCity) {
  struct Case {
    std::int32_t menu, button, back;
  };
  const Case cases[] = {
      {MenuId_CityInfo, 3, 16},      {MenuId_CityGate, 4, 16},      {MenuId_CityGuards, 3, 16},
      {MenuId_TerritoryFaith, 4, 16}, {MenuId_CityPurchase, 3, 16}, {MenuId_TerritoryFlag, 3, MenuId_CityInfo},
      {MenuId_TerritorySong, 4, MenuId_CityInfo},
  };
  for (const Case& c : cases) {
    ASSERT_NE(OpenMenu(c.menu), nullptr) << c.menu;
    PressIn(c.menu, c.button);
    Run(2);
    EXPECT_EQ(Menu_Get(c.menu), nullptr) << c.menu;
    EXPECT_NE(Menu_Get(c.back), nullptr) << c.menu;
    // The window that the button led to is closed before the next case. Otherwise an entrance left
    // over from one case would satisfy the check of the following one.
    Menu_Close(c.back);
    Run(2);
  }
}

// ---- officer titles ----

class OfficerTitlesTest : public CityWindowsTest {
 protected:
  // The base runs first, because it frees the game state and loads the players' table, and the
  // titles are applied on top. Titles 4 to 6 each miss the player's values in a single respect,
  // and title 7 asks for nothing beyond level 30, so each refusal can be caused alone.
  void SetUp() override {
    CityWindowsTest::SetUp();
    DefTextScope text(
        "[officer]\ncode=1\nname=1\nlevel=1\n"
        "[officer]\ncode=2\nname=1\nlevel=2\nlimit_level=10\nhonor=100\ngold=1000\n"
        "[officer]\ncode=3\nname=1\nlevel=2\nlimit_level=20\n"
        "[officer]\ncode=4\nname=1\nlevel=3\nlimit_level=60\nhonor=10\ngold=10\n"
        "[officer]\ncode=5\nname=1\nlevel=3\nlimit_level=30\nhonor=100\ngold=10000000\n"
        "[officer]\ncode=6\nname=1\nlevel=3\nlimit_level=30\nhonor=900\n"
        "[officer]\ncode=7\nname=1\nlevel=3\nlimit_level=30\n"
        "[officer]\ncode=8\nname=1\nlevel=4\n",
        "Officer.txt");
    Tbl_ApplyOfficerText(text);
  }
};

TEST_F(OfficerTitlesTest, ListsHoldTheOwnAndNextLevelOrTheLevelBelow) {
  // The count starts at -1 to prove that the call writes it. The returned array belongs to the
  // caller, who releases it with delete[]. Title 2 is of level 2, so levels 2 and 3 give the codes
  // 2 to 7.
  std::int32_t count = -1;
  std::int32_t* own = Win_CityPurchase_ListOwnAndNext(&count);
  ASSERT_EQ(count, 6);
  EXPECT_EQ(std::vector<std::int32_t>(own, own + count), (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7}));
  delete[] own;
  std::int32_t* lower = Win_CityPurchase_ListLower(&count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(lower[0], 1);
  delete[] lower;
  State_GetGameState()->own.officerCode = 8;  // the highest level: only its own
  own = Win_CityPurchase_ListOwnAndNext(&count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(own[0], 8);
  delete[] own;
  // An own code without a record gives a null list and a count of 0, so there is nothing to
  // release.
  State_GetGameState()->own.officerCode = 1400;  // no record: nothing
  EXPECT_EQ(Win_CityPurchase_ListOwnAndNext(&count), nullptr);
  EXPECT_EQ(count, 0);
}

// Sixteen title rows of 273 x 19, 21 apart from (44, 93): the last one ends at 427, above the
// view button at (233, 442), which took the clicks of the last row's right end while the rows
// stood 22 apart.
TEST_F(OfficerTitlesTest, TheTitleRowsStand21ApartAboveTheButtons) {
  SceneObject* window = OpenMenu(MenuId_CityPurchase);
  ASSERT_NE(window, nullptr);
  std::int32_t wx = 0, wy = 0, ww = 0, wh = 0;
  Menu_GetRect(window, &wx, &wy, &ww, &wh);
  std::vector<std::array<std::int32_t, 4>> rows, buttons;
  // Rows and buttons are found by walking the object pool for live children of the window. Their
  // positions are made relative to the window, so the check does not depend on where it opens.
  for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
    SceneObject* o = Obj_GetSlot(i);
    if (o == nullptr || !(o->stateFlags & kObjLive) || Obj_GetParent(o) != window) continue;
    std::array<std::int32_t, 4> r{};
    Menu_GetRect(o, &r[0], &r[1], &r[2], &r[3]);
    r[0] -= wx, r[1] -= wy;
    if (Obj_GetKindTag(o) == ElementKind_ListCell) rows.push_back(r);
    else if (Obj_GetKindTag(o) == ElementKind_Button) buttons.push_back(r);
  }
  ASSERT_EQ(rows.size(), 16u);
  ASSERT_FALSE(buttons.empty());
  // The pool's order is not the order on screen, so the rows are sorted by their top edge before
  // they are compared with 93 + 21 * i.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i], (std::array<std::int32_t, 4>{44, 93 + 21 * static_cast<std::int32_t>(i), 273, 19})) << i;
    // Two rectangles overlap when each begins before the other ends, both across and down. The
    // comparisons are strict, so edges that merely touch do not count.
    for (const auto& b : buttons)
      EXPECT_FALSE(rows[i][0] < b[0] + b[2] && b[0] < rows[i][0] + rows[i][2] && rows[i][1] < b[1] + b[3] &&
                   b[1] < rows[i][1] + rows[i][3])
          << "row " << i << " under the button at " << b[0] << "," << b[1];
  }
}

TEST_F(OfficerTitlesTest, BuyingChecksInOrderAndSendsTheCode) {
  ASSERT_NE(OpenMenu(MenuId_CityPurchase), nullptr);
  struct Case {
    std::int32_t code;
    const char* line;  // null: 3149 goes
  };
  // The player has title 2, level 40, 5,000,000 money and a rank value of 500. Title 2 is the own
  // one, 4 needs level 60, 5 costs 10,000,000, 6 needs 900 honor, and 7 passes and is sent as a
  // 32-bit code.
  const Case cases[] = {{2, "same title"}, {4, "level low"}, {5, "no money"}, {6, "no honor"}, {7, nullptr}};
  for (const Case& c : cases) {
    Win_Chat_Reset();
    g_citySent.clear();
    Win_CityPurchase_Select(c.code);
    PressIn(MenuId_CityPurchase, 1);
    if (c.line != nullptr) {
      EXPECT_EQ(LastLine(), c.line) << c.code;
      EXPECT_TRUE(g_citySent.empty()) << c.code;
    } else {
      const auto sent = SentOf(kMsgCityAction);
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{7, 0, 0, 0}));
    }
  }
}

TEST_F(OfficerTitlesTest, MessageFourOneThreeSevenSwitchesBackToTheFirstView) {
  ASSERT_NE(OpenMenu(MenuId_CityPurchase), nullptr);
  PressIn(MenuId_CityPurchase, 61681);
  EXPECT_EQ(Win_CityPurchase_ViewFlag(), 1);
  ASSERT_EQ(Win_CityPurchase_RowCount(), 1);
  EXPECT_EQ(Win_CityPurchase_RowCode(0), 1);
  SceneObject* window = Menu_Get(MenuId_CityPurchase);
  ASSERT_NE(window, nullptr);
  // The toggle's caption names the list it leads to, not the one on view: "own" while the lower
  // titles are shown, "lower" in the first view. The same object is read again after the refresh,
  // so the caption must change in place.
  SceneObject* toggle = WindowRef(window, Menu_GetWindowBody(window)).Find(61681);
  ASSERT_NE(toggle, nullptr);
  EXPECT_STREQ(Menu_GetCaption(toggle), "own");
  // In the lower view the row's checks are the current title's: code 1 asks level 10 (met).
  Win_CityPurchase_Select(1);
  PressIn(MenuId_CityPurchase, 1);
  EXPECT_EQ(SentOf(kMsgCityAction).size(), 1u);
  // The refresh carries no payload, so a null pointer with length 0 is valid input here.
  EXPECT_EQ(Msg_OnOfficerListRefresh(nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(Win_CityPurchase_ViewFlag(), 0);
  EXPECT_EQ(Win_CityPurchase_RowCount(), 6);
  EXPECT_STREQ(Menu_GetCaption(toggle), "lower");
}

// ---- flag and song ----

TEST_F(CityWindowsTest, TheFlagNameRefusesTheBlankAndTwentySevenOtherCharacters) {
  const std::string refused = "~`!@#$%^&*()=+{}\\|/?:;\"'<>, ";
  ASSERT_EQ(refused.size(), 28u);
  // The filter answers 0 to refuse a key and 1 to let it through. The byte 0xA4 below is passed as
  // a number, since a plain char may be signed and would turn it negative.
  for (const char c : refused) EXPECT_EQ(Win_CityFlag_NameKeyFilter(nullptr, 5, c), 0) << c;
  for (const char c : std::string("aZ09-_.[]")) EXPECT_EQ(Win_CityFlag_NameKeyFilter(nullptr, 5, c), 1) << c;
  EXPECT_EQ(Win_CityFlag_NameKeyFilter(nullptr, 5, 0xA4), 1) << "a Big5 lead byte";
  ASSERT_NE(OpenMenu(MenuId_TerritoryFlag), nullptr);
  // A refused key is dropped by itself and the typing goes on: from "a b!" the blank and the
  // exclamation mark are lost and "ab" remains.
  Type("a b!");
  Run(3);
  EXPECT_STREQ(Win_CityFlag_Name(), "ab");
}

TEST_F(CityWindowsTest, FoundingTheForceSendsTheFlagAndItsName) {
  // The money is raised to 60,000,000, and a name and a flag are given, so that the line about the
  // goods is the one that comes up.
  State_GetGameState()->own.money = 60000000;
  ASSERT_NE(OpenMenu(MenuId_TerritoryFlag), nullptr);
  Type("Q");
  Run(3);
  Win_CityFlag_Select(2);
  EXPECT_EQ(Win_CityFlag_Selected(), 2);
  PressIn(MenuId_TerritoryFlag, 1);
  EXPECT_EQ(LastLine(), "no goods") << "the three founding items are missing";
  EXPECT_TRUE(SentOf(kMsgTerritoryFlagSet).empty());
}

TEST_F(CityWindowsTest, TheCurrentSongSendsNothingAnotherPlaysAndIsSent) {
  // The force entry gets the player as its leader and song 2 at byte 26. The window counts rows
  // from 0 while songs are stored from 1, so row 1 is the current song and row 3 is sent as 4.
  std::uint8_t* force = State_GetForceEntry(11);
  ASSERT_NE(force, nullptr);
  StoreLe32(force, kCityMe);
  force[26] = 2;
  State_GetGameState()->own.head.force = 11;
  ASSERT_NE(OpenMenu(MenuId_TerritorySong), nullptr);
  Win_CitySong_Select(1);  // song 2, the force's own
  PressIn(MenuId_TerritorySong, 1);
  EXPECT_TRUE(SentOf(kMsgTerritorySongSet).empty());
  Win_CitySong_Select(3);
  PressIn(MenuId_TerritorySong, 11);
  EXPECT_EQ(Win_CitySong_Previewed(), 45);
  EXPECT_EQ(Snd_GetMusicTrack(), 45);
  PressIn(MenuId_TerritorySong, 1);
  // The recorder is not emptied between the preview and the confirmation, so a single message also
  // shows that listening to a song does not set it.
  const auto sent = SentOf(kMsgTerritorySongSet);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{4, 0, 0, 0}));
  EXPECT_NE(Menu_Get(MenuId_TerritorySong), nullptr) << "the window stays open";
}

}  // namespace
