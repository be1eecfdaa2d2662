/*
 * Checks how character blocks of a definition file become records, and what is computed from them:
 * names, level costs, card soldier hit points and leadership. Most tests write a small file, load
 * it through the fixture and read the record by code. The tables and the server mode are shared by
 * the process, so the fixture resets them before and after each test. The card soldier test joins
 * three sources: the server's item record gives a code, the item table leads from it to a
 * character, and that character's record supplies the base values.
 */
#include "client/tables/character_records.h"

#include <gtest/gtest.h>

#include <string>

#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "client/tables/table_read.h"
#include "tests/support/test_env.h"

namespace {

class CharacterTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearCharacterTable();
    Tbl_ClearItemTable();
    State_SetServerMode(0);
  }
  void TearDown() override {
    Tbl_ClearCharacterTable();
    Tbl_ClearItemTable();
    State_SetServerMode(0);
    Text_ResetTables();
  }
  // PLAYERS.TXT of one block of code 5 holding `keys`; the record of code 5.
  const CharacterRecord& One(const std::string& keys) {
    Load("PLAYERS.TXT", "[character]\ncode=5\n" + keys);
    const CharacterRecord* r = Tbl_GetCharacterRecord(5);
    EXPECT_NE(r, nullptr);
    // EXPECT_NE does not stop the function, and ASSERT cannot be used where a value is returned,
    // so an empty static record stands in for a null result.
    static const CharacterRecord kEmpty{};
    return r != nullptr ? *r : kEmpty;
  }
  // The file name matters as well as the text: Players_Classic.txt fills a separate copy of the
  // table.
  void Load(const char* name, const std::string& text) {
    const std::string path = dir_.Write(name, text).string();
    Tbl_LoadCharacterTable(path.c_str());
  }
  qvtest::TempDir dir_;
};

struct DefaultCase {
  const char* name;
  const char* keys;
  std::int32_t level, size, cell, country, bp;
};

TEST_F(CharacterTable, ClampsAndDefaults) {
  // Level, size and cnpc_cell never read below 1, and size stops at 3. A country bit becomes its
  // position minus 15, so bit 16 gives 1. With appear_time 3, bp is halved and truncated, 9 to 4,
  // but 1 is kept instead of dropping to 0.
  const DefaultCase cases[] = {
      {"defaults", "", 1, 1, 1, 6, 0},
      {"level 0 reads as 1", "level=0\n", 1, 1, 1, 6, 0},
      {"size 9 clamps to 3", "size=9\n", 1, 3, 1, 6, 0},
      {"size 0 reads as 1", "size=0\n", 1, 1, 1, 6, 0},
      {"cnpc_cell -2 reads as 1", "cnpc_cell=-2\n", 1, 1, 1, 6, 0},
      {"cnpc_cell 3", "cnpc_cell=3\n", 1, 1, 3, 6, 0},
      {"country bit 16", "country=0x10000\n", 1, 1, 1, 1, 0},
      {"country without a bit", "country=5\n", 1, 1, 1, 4, 0},
      {"bp 1 stays 1 when appearing 3", "appear_time=3\nbp=1\n", 1, 1, 1, 6, 1},
      {"bp 9 halves when appearing 3", "appear_time=3\nbp=9\n", 1, 1, 1, 6, 4},
      {"bp kept otherwise", "appear_time=2\nbp=9\n", 1, 1, 1, 6, 9},
  };
  for (const DefaultCase& c : cases) {
    const CharacterRecord& r = One(c.keys);
    EXPECT_EQ(r.level, c.level) << c.name;
    EXPECT_EQ(r.size, c.size) << c.name;
    EXPECT_EQ(r.cnpcCell, c.cell) << c.name;
    EXPECT_EQ(r.country, c.country) << c.name;
    EXPECT_EQ(r.bp, c.bp) << c.name;
  }
  const CharacterRecord& r = One("");
  EXPECT_EQ(r.attrStr, 1);
  EXPECT_EQ(r.attrLeader, 1);
  EXPECT_EQ(r.attackSpeed, 10);
  EXPECT_EQ(r.attackDelay, 500);
  EXPECT_EQ(r.castAttackDelay, 500);
  EXPECT_EQ(r.walkSpeed, 75);
  EXPECT_EQ(r.runSpeed, 100);
  EXPECT_EQ(r.ratioHit, 90);
  EXPECT_EQ(r.attackRange, 1);
  EXPECT_EQ(r.aiGuardRange, 4);
  EXPECT_EQ(r.appearRatio, 30);
  EXPECT_EQ(r.aiRebornDelay[0], 1);
  EXPECT_EQ(r.aiRebornDelay[1], 1);
  // Link entries 0 and 9 start at -1 but entry 10 at 0, so an unset link cannot be recognised by
  // one value throughout the array.
  EXPECT_EQ(r.links[0], -1);
  EXPECT_EQ(r.links[9], -1);
  EXPECT_EQ(r.links[10], 0);
}

struct ColourCase {
  const char* value;
  std::uint16_t colour;
};

TEST_F(CharacterTable, SetColourNeedsExactlyThreeValues) {
  // Colours are packed as 5-6-5 bits. In 8,4,8 each part is the smallest that still sets a bit:
  // 0x0800 + 0x0020 + 0x0001 = 0x0821. A list of two or four values leaves the colour at 0.
  const ColourCase cases[] = {
      {"255,255,255", 0xFFFF}, {"255,0,0", 0xF800}, {"0,255,0", 0x07E0}, {"8,4,8", 0x0821},
      {"255,255", 0},          {"1,2,3,4", 0},
  };
  for (const ColourCase& c : cases) EXPECT_EQ(One(std::string("set_color=") + c.value + "\n").setColor, c.colour) << c.value;
}

TEST_F(CharacterTable, FlagWordsAndBits) {
  const CharacterRecord& r = One("real_job=0x8\nspc_flag=0x1,0xFFF0\nno_back_off=1\ncnpc_flag=0x10000,0x20000,0x1\n"
                                 "no_noattack=1\nheight=-40\ndamage=30,10\nhp_low_ratio_attack=150\n"
                                 "attack_spec_ratio=90\narmor_bless=250\n");
  // A job bit becomes a number counted from 1: 0x8 is bit 3, so job 4.
  EXPECT_EQ(r.realJob, 4);
  // The listed values are combined with OR, but 0x1000 and above are cut off: the result is 0xFF1.
  EXPECT_EQ(r.spcFlag, 0x7F1 | 0x800);
  // 0x80000 is in none of the cnpc_flag values, so another key adds it, while the listed 0x1 does
  // not arrive.
  EXPECT_EQ(r.cnpcFlag, 0x30000u | 0x80000u);
  EXPECT_EQ(r.height, 40);
  // The pair is stored lowest first, whatever order the text gives.
  EXPECT_EQ(r.damage[0], 10);
  EXPECT_EQ(r.damage[1], 30);
  EXPECT_EQ(r.hpLowRatioAttack, 100);
  EXPECT_EQ(r.attackSpecRatio, 60);
  EXPECT_EQ(r.armorBless, 200);
}

TEST_F(CharacterTable, AttributeLinesAndSpecialAttacks) {
  const CharacterRecord& r = One("magic_defense_type=1,20\nmagic_defense_type=8,5\nmagic_defense_type=9,7\n"
                                 "magic_defense_type=3\nmagic_attack_type=0,12\n"
                                 "special_attack=100,2\nspecial_attack=101,3\nspecial_attack=1\nspecial_attack=102,4\n");
  EXPECT_EQ(r.magicDefenseType[1], 20);
  EXPECT_EQ(r.magicDefenseType[8], 5);
  EXPECT_EQ(r.magicDefenseType[3], 0) << "a line without a comma is skipped";
  EXPECT_EQ(r.magicAttackType[0], 12);
  EXPECT_EQ(r.specialAttack[0][0], 100);
  EXPECT_EQ(r.specialAttack[1][1], 3);
  // Malformed lines are treated differently by key: a bad magic_defense_type line is skipped and
  // reading goes on, but a bad special_attack line ends its list, so 102,4 after it is never
  // stored.
  EXPECT_EQ(r.specialAttack[2][0], 0) << "the first line of another shape ends the list";
}

struct CallCase {
  const char* name;
  const char* keys;
  std::uint16_t count0, count1, sum;
  std::uint8_t flags;
};

TEST_F(CharacterTable, CalledSoldierCounts) {
  // Two values set flag 0x80 and count only for soldiers that are named. In the first case a
  // listed 0 is raised to 1, so the sum is 1 + 3 = 4; in the second the 3 is dropped because
  // call_dov2 is absent. A single value is taken as it stands, without the flag.
  const CallCase cases[] = {
      {"two named", "call_dov1=40\ncall_dov2=41\ncall_dov_total=0,3\n", 1, 3, 4, 0x80},
      {"one named", "call_dov1=40\ncall_dov_total=0,3\n", 1, 0, 1, 0x80},
      {"one value", "call_dov1=40\ncall_dov_total=5\n", 5, 0, 5, 0},
      {"no list", "call_dov1=40\n", 0, 0, 0, 0},
  };
  for (const CallCase& c : cases) {
    const CharacterRecord& r = One(c.keys);
    EXPECT_EQ(r.callDovCount[0], c.count0) << c.name;
    EXPECT_EQ(r.callDovCount[1], c.count1) << c.name;
    EXPECT_EQ(r.callDovSum, c.sum) << c.name;
    EXPECT_EQ(r.callFlags, c.flags) << c.name;
  }
}

TEST_F(CharacterTable, EquipmentReadingsAndOverwrites) {
  Load("PLAYERS.TXT",
       "[character]\ncode=5\nlevel=7\nequip_weapon=1001\nequip_Pants=1009\nDead_create_npc=300\n"
       "[character]\ncode=5\nlevel=9\nequip_shield=1002\n"
       "[character]\ncode=15001\nlevel=3\n[character]\nlevel=4\n");
  const CharacterRecord* r = Tbl_GetCharacterRecord(5);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->level, 9) << "a later block of the code overwrites the key fields";
  EXPECT_EQ(r->equip[kEquipWeapon], 1001) << "equipment keys are kept when the later block has none";
  EXPECT_EQ(r->equip[kEquipShield], 1002);
  EXPECT_EQ(r->equip[kEquipPants], 1009);
  EXPECT_EQ(r->deadCreateNpc, 300);
  // The later block names no weapon, so display[0] falls back to 0 while equip keeps 1001: the two
  // arrays follow different rules when a code is repeated.
  EXPECT_EQ(r->display[0], 0) << "the second reading is always stored";
  EXPECT_EQ(r->display[2], 1002);
  EXPECT_EQ(Tbl_GetCharacterCount(), 2);
  EXPECT_EQ(Tbl_GetCharacterRecord(15001), nullptr) << "codes above 15000 have no record";
  EXPECT_EQ(Tbl_GetCharacterRecord(-1), nullptr);
  ASSERT_NE(Tbl_GetCharacterRecord(6), nullptr) << "every code of a loaded table has a record";
  EXPECT_EQ(Tbl_GetCharacterRecord(6)->code, 0);
}

TEST_F(CharacterTable, MissingFileLeavesAnEmptyTable) {
  EXPECT_EQ(Tbl_GetCharacterRecord(5), nullptr) << "nothing before a load";
  Tbl_LoadCharacterTable((dir_.path() / "NOPE.TXT").string().c_str());
  // Loading creates the table even when the file cannot be found. Null therefore means that
  // nothing was loaded, and a record of code 0 means that the table has no such character.
  ASSERT_NE(Tbl_GetCharacterRecord(5), nullptr);
  EXPECT_EQ(Tbl_GetCharacterRecord(5)->code, 0);
  // The empty record has level 0, and level 0 costs 99999999.
  EXPECT_EQ(Tbl_GetCharacterLevelCost(5), 99999999);
  EXPECT_EQ(Tbl_GetCharacterSpcFlag(5), 0);
  Tbl_ClearCharacterTable();
  // -1 stands for a missing table, as opposed to 0 for a character without flags.
  EXPECT_EQ(Tbl_GetCharacterSpcFlag(5), -1);
  EXPECT_EQ(Tbl_GetCharacterCnpcFlag(5), -1);
}

TEST_F(CharacterTable, ClassicCopyServesModeFourOnceLoaded) {
  Load("PLAYERS.TXT", "[character]\ncode=5\nlevel=7\n");
  // Mode 4 alone does not switch tables; the normal one serves until a classic copy has been
  // loaded.
  State_SetServerMode(4);
  EXPECT_EQ(Tbl_GetCharacterRecord(5)->level, 7) << "no classic copy yet";
  Load("Players_Classic.txt", "[character]\ncode=5\nlevel=70\n");
  EXPECT_EQ(Tbl_GetCharacterRecord(5)->level, 70);
  State_SetServerMode(0);
  EXPECT_EQ(Tbl_GetCharacterRecord(5)->level, 7);
}

TEST_F(CharacterTable, NamesAndLevelCosts) {
  const std::string texts = dir_.Write("TEXT.TXT", "[name]\nitem=1,none\nitem=3001,Wolf_grey\n").string();
  // Names are numbers into the text tables, which have to be loaded before a name can be read.
  Text_ResetTables();
  Text_LoadResourceTables(texts.c_str());
  Text_LoadNameTable(texts.c_str());
  Load("PLAYERS.TXT", "[character]\ncode=5\nname=3001\nlevel=4\nclass=6\n");
  char name[16];
  Tbl_GetCharacterName(5, name, sizeof name);
  // The text is Wolf_grey: the name ends at the underscore.
  EXPECT_STREQ(name, "Wolf");
  Tbl_GetCharacterName(6, name, sizeof name);
  EXPECT_STREQ(name, "");
  Tbl_GetCharacterName(5, name, 3);
  // A buffer of 3 holds two characters and the terminator.
  EXPECT_STREQ(name, "Wo");
  EXPECT_EQ(Tbl_GetCharacterLevelCost(5), 80);
  EXPECT_EQ(Tbl_GetCharacterLevelCost(20000), 99999999);
  EXPECT_EQ(Tbl_LevelCost(0), 99999999);
  EXPECT_EQ(Tbl_GetCharacterKind(5), 6);
  EXPECT_EQ(Tbl_GetCountryIndex(0x400000), 7);
}

TEST_F(CharacterTable, CardSoldierHpAndLeadership) {
  Load("PLAYERS.TXT", "[character]\ncode=40\nhp=200\nreal_job=0x1\nuse_leader=6\n"
                      "[character]\ncode=41\nhp=100\n");
  ItemRecord card;
  card.code = 5054;
  // The item's useMagicId is the code of the character the card calls, here 40.
  card.useMagicId = 40;
  ASSERT_TRUE(Tbl_PutItemRecord(card));
  // The same variable is changed and put again; 5054 still leads to character 40 below, so the
  // table keeps its own copy.
  card.code = 5055;
  card.useMagicId = 41;
  ASSERT_TRUE(Tbl_PutItemRecord(card));
  EXPECT_EQ(Tbl_GetItemLeaderUse(5054), 6);
  EXPECT_EQ(Tbl_GetItemLeaderUse(5055), 0);
  EXPECT_EQ(Tbl_GetItemLeaderUse(9999), 0);
  // The server's card form: item code at 25, level at 33, attributes from 61.
  std::uint8_t net[kNetItemBytes] = {};
  // Writes the low byte first, the order of the record, whatever the host's byte order.
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    net[at] = static_cast<std::uint8_t>(v);
    net[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  put16(25, 5054);
  put16(33, 10);
  // Attributes are 16 bits each, so byte 6 is number 3, the same index as attributes[3] in
  // SoldierStats.
  put16(61 + 6, 20);  // constitution
  EXPECT_EQ(Tbl_GetNetItemSoldierHp(net, sizeof net), 200 + 5 * 20 + 7 * 10) << "job 1: 5c + 7g";
  put16(25, 5055);
  // Level and constitution stay in the buffer; only the code changed. Without a job the card path
  // adds 150, while Tbl_SoldierHpBonus gives 100 for job 0 with the same numbers, so the two must
  // not be assumed equal.
  EXPECT_EQ(Tbl_GetNetItemSoldierHp(net, sizeof net), 100 + 5 * 20 + 5 * 10) << "job 0 adds 5 x level";
  put16(25, 9999);
  EXPECT_EQ(Tbl_GetNetItemSoldierHp(net, sizeof net), 0);
}

struct HpCase {
  std::int32_t job, level, constitution, bonus;
};

TEST(SoldierHpBonus, ByJob) {
  // Level and constitution are the same in every row, so differences come from the job alone. Job
  // 1 gives 5 x 20 + 7 x 10 = 170, and job 7 gives the same as job 0.
  const HpCase cases[] = {{1, 10, 20, 170}, {2, 10, 20, 150}, {5, 10, 20, 150}, {3, 10, 20, 130},
                          {6, 10, 20, 130}, {4, 10, 20, 120}, {0, 10, 20, 100}, {7, 10, 20, 100}};
  for (const HpCase& c : cases) {
    SoldierStats s;
    s.job = c.job;
    s.level = c.level;
    s.attributes[3] = c.constitution;
    EXPECT_EQ(Tbl_SoldierHpBonus(s), c.bonus) << c.job;
  }
}

}  // namespace
