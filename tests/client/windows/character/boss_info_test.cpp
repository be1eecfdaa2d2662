// The boss book: the registry's refusal and the window's own way in, the empty index's notice,
// the name search (Latin letters in either case, whole Big5 characters, the 2000 cap), the
// reset button back to all bosses, and the stats lines of spawns, skills and element values.

#include "client/windows/character/boss_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/world/chat_frame.h"
#include "engine/objects/controls.h"
#include "engine/platform/os/text.h"
#include "tests/support/hud_pool.h"
#include "tests/client/windows/character/window_steps.h"
#include "tests/support/test_env.h"

namespace {

// Builds small text, character, army and stage tables, then opens the boss window or runs a search
// and checks the result list, the chat ring and the window registry. PutBoss adds a character
// record and an army record for it. A search result is the one-based number of an army record in
// the order the records were put, so the expected results depend on the order of calls in a test.
// Window changes are checked after some HUD frames have run. The tables, results and connection
// are global state, which the fixture sets up and clears around each test.
constexpr std::int32_t kBossFirstCode = 3001;

class BossInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(windowsteps::StartWindowWorld());
    Tbl_ClearArmyTables();
    Tbl_ClearStageTable();
    // Items 957801 to 957804 are boss names and 957805 and 957806 are map names. The tests look
    // for 5093016 and 5093020 in the chat, and 24034 begins the element line of the stats.
    // Changing one of these texts changes what the tests expect.
    const std::string texts =
        dir_.Write("TEXT.TXT", "[name]\nitem=957801,xAbY\nitem=957802,A b\nitem=957803,aB\nitem=957804," +
                                   os::Big5("巨龍") + "\nitem=24034,Fire\nitem=24035,Water\nitem=5093016,too many\nitem=957805,North Bay\nitem=957806,Hill\nitem=5093020,no map\n")
            .string();
    Text_ResetTables();
    // The one file feeds both loaders. The reset before them drops texts left by an earlier test.
    Text_LoadResourceTables(texts.c_str());
    Text_LoadNameTable(texts.c_str());
    Win_Chat_Reset();
    Win_BossInfo_ClearResults();
    // The polled socket is made the game's socket before status 0 is reported for it, so the
    // report counts for the game connection.
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    // These globals outlive the fixture. An army record left behind would shift the result numbers
    // of the next test, which counts from 1.
    Net_Disconnect();
    Menu_Init();
    Win_BossInfo_ClearResults();
    Tbl_ClearArmyTables();
    Tbl_ClearStageTable();
    Text_ResetTables();
    qvtest::StopHudPool();
    State_FreeAllForTest();
  }
  // A boss of character `code` named by text `name`, with `spawns` spawn places.
  static void PutBoss(std::int32_t code, std::int32_t name, std::int32_t spawns = 1) {
    CharacterRecord c;
    c.code = static_cast<std::uint16_t>(code);
    c.name = name;
    c.level = 60;
    Tbl_PutCharacterRecord(c);
    ArmyRecord a;
    a.boss = static_cast<std::uint32_t>(code);
    a.spawnCount = spawns;
    // Each call adds another army record, so after SetUp the first boss is result 1, the second
    // result 2, and so on.
    Tbl_PutArmyRecord(a);
  }
  static std::string LastLine() {
    // A negative newest index means that the ring has no line yet. The empty string then makes a
    // comparison fail instead of reading outside the ring.
    const ChatLineRing& r = Win_Chat_GetRing();
    return r.newest >= 0 ? std::string(r.lines[static_cast<std::size_t>(r.newest)].text) : std::string();
  }
  static std::string Line(std::int32_t row) {
    char t[600];
    Win_BossInfo_StatsLine(row, t, sizeof t);
    return t;
  }
  qvtest::TempDir dir_;
};

TEST_F(BossInfoTest, TheRegistryRefusesTheIdAndAnEmptyIndexOpensNothing) {
  EXPECT_EQ(Menu_Open(MenuId_BossInfo, nullptr), nullptr);
  EXPECT_EQ(Menu_OpenBossInfo(nullptr), nullptr);
  EXPECT_EQ(LastLine(), os::Big5("沒有BOSS數據"));
  PutBoss(kBossFirstCode, 957801);
  EXPECT_EQ(Menu_Open(MenuId_BossInfo, nullptr), nullptr) << "still refused to everyone else";
  // The toggle is the window's own way in, so it works where Menu_Open has just been refused. The
  // second toggle below closes the window, which leaves the registry after some frames.
  Win_BossInfo_Toggle();
  qvtest::HudFrames(2);
  EXPECT_NE(Menu_Get(MenuId_BossInfo), nullptr);
  EXPECT_EQ(Win_BossInfo_ListLength(), 1);
  Win_BossInfo_Toggle();
  qvtest::HudFrames(3);
  EXPECT_EQ(Menu_Get(MenuId_BossInfo), nullptr);
}

TEST_F(BossInfoTest, ANameSearchMatchesLettersInEitherCaseButNotAcrossASpace) {
  PutBoss(kBossFirstCode, 957801);      // xAbY
  PutBoss(kBossFirstCode + 1, 957802);  // A b
  PutBoss(kBossFirstCode + 2, 957803);  // aB
  PutBoss(kBossFirstCode + 3, 957804);  // a double-byte name
  char typed[] = "Ab";
  EXPECT_EQ(Win_BossInfo_OnNamePrompt(typed, 1), 1) << "without the window the box just closes";
  // Case is ignored, so "Ab" is found in "xAbY" and "aB", records 1 and 3. "A b" has a space
  // between the letters and does not match.
  Win_BossInfo_SearchByName("Ab");
  ASSERT_EQ(Win_BossInfo_ResultCount(), 2);
  EXPECT_EQ(Win_BossInfo_Result(0), 1u);
  EXPECT_EQ(Win_BossInfo_Result(1), 3u);
  EXPECT_NE(Menu_Get(MenuId_BossInfo), nullptr) << "the results open the window";
  EXPECT_EQ(Win_BossInfo_ListLength(), 2);
  // The second character alone finds the two-character name, so a match may start at a later whole
  // character. Each search replaces the results of the one before.
  Win_BossInfo_SearchByName(os::Big5("龍").c_str());
  ASSERT_EQ(Win_BossInfo_ResultCount(), 1);
  EXPECT_EQ(Win_BossInfo_Result(0), 4u);
  Win_BossInfo_SearchByName("zz");
  EXPECT_EQ(Win_BossInfo_ResultCount(), 0);
}

TEST_F(BossInfoTest, ASearchStopsAtTwoThousandResultsWithItsNotice) {
  PutBoss(kBossFirstCode, 957803);
  // With the boss put above this makes 2005 army records, all of a boss whose name matches "ab",
  // so the search has five more than it may keep.
  for (std::int32_t i = 1; i < 2005; ++i) {
    ArmyRecord a;
    a.boss = kBossFirstCode;
    Tbl_PutArmyRecord(a);
  }
  Win_BossInfo_SearchByName("ab");
  EXPECT_EQ(Win_BossInfo_ResultCount(), kBossResultsMax);
  bool noticed = false;
  const ChatLineRing& r = Win_Chat_GetRing();
  // The whole ring is searched, because the notice need not be the newest line.
  for (const auto& line : r.lines) noticed |= std::string(line.text) == "too many";
  EXPECT_TRUE(noticed);
}

TEST_F(BossInfoTest, TheResetButtonReopensOnEveryBoss) {
  PutBoss(kBossFirstCode, 957801);
  PutBoss(kBossFirstCode + 1, 957802);
  // "xa" is found in "xAbY" but not in "A b", so the list starts with one boss and the reset has
  // something to widen.
  Win_BossInfo_SearchByName("xa");
  ASSERT_EQ(Win_BossInfo_ListLength(), 1);
  qvtest::HudFrames(2);
  SceneObject* w = Menu_Get(MenuId_BossInfo);
  ASSERT_NE(w, nullptr);
  Obj_SetActive(w, 0);
  // Writing the button's id into the window's pressed field stands for a click. The frames that
  // follow let the window act on it and open again.
  ElementView(w).pressed() = kBossButtonReset;
  qvtest::HudFrames(3);
  EXPECT_EQ(Win_BossInfo_ResultCount(), 0);
  EXPECT_EQ(Win_BossInfo_ListLength(), 2);
  EXPECT_NE(Menu_Get(MenuId_BossInfo), nullptr);
  // The window opens twice here, once for the search and once for the reset. The line about all
  // maps comes once, so the opening by search does not write it.
  std::int32_t loaded = 0, missingDrops = 0;
  for (const auto& line : Win_Chat_GetRing().lines) {
    loaded += std::string(line.text) == os::Big5("載入全地圖BOSS信息") ? 1 : 0;
    missingDrops += std::string(line.text) == os::Big5("無法獲取BOSS掉落數據！") ? 1 : 0;
  }
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(missingDrops, 2) << "once for the boss of each opening, not once a cell and frame";
}

TEST_F(BossInfoTest, StatsLinesShowSpawnsRoundedTowardZeroThenSkillsAndElements) {
  CharacterRecord c;
  c.code = kBossFirstCode;
  c.name = 957801;
  c.level = 70;
  c.hp = 123456;
  c.specialAttack[0][0] = 0;
  c.specialAttack[0][1] = 3;  // no magic id: not counted
  c.magicAttackType[1] = 30;
  c.magicDefenseType[2] = static_cast<std::uint8_t>(-5);  // below 0: not counted
  Tbl_PutCharacterRecord(c);
  ArmyRecord a;
  a.boss = kBossFirstCode;
  // The count is above the 15 spawns that the lines have room for. Each spawn takes two rows, so
  // rows 11 to 40 are used and the next part starts at 11 + 2 * 15 = 41.
  a.spawnCount = 20;
  // The place is printed as (-1,2): the scaled x of -65 loses its fraction toward zero, and y of
  // 130 gives 2.
  a.spawns[0] = ArmySpawn{.stage = 1, .x = -65, .y = 130, .respawnDelay = 60, .respawnRange = 3};
  Tbl_PutArmyRecord(a);
  Win_BossInfo_Toggle();
  qvtest::HudFrames(2);
  ASSERT_NE(Menu_Get(MenuId_BossInfo), nullptr);
  EXPECT_EQ(Line(1), os::Big5("等級:") + "70");
  EXPECT_EQ(Line(2), os::Big5("血量:") + "123456");
  EXPECT_NE(Line(11).find("(-1,2)"), std::string::npos) << Line(11);
  EXPECT_EQ(Line(12), os::Big5("重生範圍") + "1: 3  " + os::Big5("重生延遲") + "1: 60");
  EXPECT_EQ(Line(41), "Fire" + os::Big5("傷:") + "30") << "15 spawns take rows 11 to 40";
  // The attack value of 30 took row 41. The special attack without an id and the defence of -5
  // take no row, so row 42 is empty.
  EXPECT_EQ(Line(42), "");
}

TEST_F(BossInfoTest, AMapSearchListsEachBossOnceByAnyOfItsSpawnPlaces) {
  for (const auto& [code, name] : {std::pair{7, 957805}, std::pair{8, 957806}}) {
    StageRecord stage;
    stage.code = code;
    stage.name = name;
    Tbl_PutStageRecord(stage);
  }
  // These two records take numbers 1 and 2. Their spawn places are left at the defaults and match
  // no map searched for here, so the records below decide the result.
  PutBoss(kBossFirstCode, 957801, 3);
  PutBoss(kBossFirstCode + 1, 957802, 1);
  ArmyRecord twice;  // spawns on two bay maps: listed once
  twice.boss = kBossFirstCode;
  twice.spawnCount = 2;
  // Both spawn places are on stage 7, so a search that listed spawns rather than records would
  // give two results.
  twice.spawns[0].stage = 7;
  twice.spawns[1].stage = 7;
  Tbl_PutArmyRecord(twice);
  ArmyRecord hill;
  hill.boss = kBossFirstCode + 1;
  hill.spawnCount = 1;
  hill.spawns[0].stage = 8;
  Tbl_PutArmyRecord(hill);
  // "bAY" is found in "North Bay" in spite of the case. The record with the two spawns was put
  // third, hence result 3.
  Win_BossInfo_SearchBySpawnMap("bAY");
  ASSERT_EQ(Win_BossInfo_ResultCount(), 1);
  EXPECT_EQ(Win_BossInfo_Result(0), 3u);
  EXPECT_NE(LastLine().find("bAY"), std::string::npos) << "the text as typed: " << LastLine();
  Win_BossInfo_SearchBySpawnMap("sea");
  EXPECT_EQ(Win_BossInfo_ResultCount(), 0);
  EXPECT_EQ(LastLine(), "no map");
}

TEST_F(BossInfoTest, LowerCasingStepsOverDoubleByteCharactersAndBlankIsOnlyWhiteSpace) {
  // 0xA4 0x41 is a Big5 character whose trail byte reads as 'A': it stays.
  char text[] = "Ab\xA4\x41Z\xA4";
  // The text ends in a lone lead byte. The step over a pair must not carry the loop past the
  // terminator, and the byte itself stays as it is.
  Win_BossInfo_LowerAscii(text);
  EXPECT_EQ(std::string(text), "ab\xA4\x41z\xA4");
  EXPECT_EQ(Win_BossInfo_IsBlank(nullptr), 1);
  EXPECT_EQ(Win_BossInfo_IsBlank(" \t "), 1);
  // 0xA1 0x40 is the full-width space of Big5, yet it counts as text here. Null and plain spaces
  // or tabs count as blank.
  EXPECT_EQ(Win_BossInfo_IsBlank("\xA1\x40"), 0);
}

}  // namespace
