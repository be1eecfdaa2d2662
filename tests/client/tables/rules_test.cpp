/*
 * Checks small rule helpers at the edges of their ranges: ids, bits, colours, costs, tiles, pk
 * zones, and lookups of items, magic and text. Most tests loop over rows that hold the input
 * beside the expected answer. Helpers that need no table are called directly on local arrays and
 * records. Those that read the item, magic or text tables run in the RuleTables fixture, which
 * empties the shared tables around each test and lets the test fill them through Item and Magic.
 */
#include "client/tables/rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "tests/support/test_env.h"

namespace {

struct IdCase {
  std::int32_t id;
  std::int32_t player, soldier, npc, soldierIndex;
};

TEST(RuleHelpers, IdRanges) {
  // The ranges meet without a gap: 7200000 is the last player id, 7200001 to 100000000 are
  // soldiers, and anything above is an npc. A soldier's index is its id less 7200000, so 100000000
  // gives 92800000; the other two ranges give 0.
  const IdCase cases[] = {
      {0, 1, 0, 0, 0},
      {7200000, 1, 0, 0, 0},
      {7200001, 0, 1, 0, 1},
      {100000000, 0, 1, 0, 92800000},
      {100000001, 0, 0, 1, 0},
      {-1, 0, 0, 1, 0},  // ids are unsigned: 0xFFFFFFFF lies above every range
  };
  for (const IdCase& c : cases) {
    EXPECT_EQ(Tbl_IsPlayerId(c.id), c.player) << c.id;
    EXPECT_EQ(Tbl_IsSoldierId(c.id), c.soldier) << c.id;
    EXPECT_EQ(Tbl_IsNpcId(c.id), c.npc) << c.id;
    EXPECT_EQ(Tbl_SoldierIndexOfId(c.id), c.soldierIndex) << c.id;
  }
  // Ten soldiers belong to each owner and both numbers start at 1, which fits (index + 9) / 10 in
  // whole numbers: 10 gives 1, 11 gives 2. Index 0, meaning no soldier, gives owner 0.
  const std::int32_t owners[][2] = {{0, 0}, {1, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}};
  for (const auto& o : owners) EXPECT_EQ(Tbl_SoldierOwnerIndex(o[0]), o[1]) << o[0];
}

TEST(RuleHelpers, BitsAndNumbers) {
  // 80 bytes hold 640 flags, numbered from 1 with the lowest bit first. Flag n sits in byte (n -
  // 1) / 8 at bit (n - 1) % 8, so flag 640 is byte 79, bit 7.
  std::uint8_t bits[80] = {};
  bits[0] = 0x01;   // flag 1
  bits[79] = 0x80;  // flag 640
  EXPECT_EQ(Tbl_TestBit640(1, bits), 1);
  EXPECT_EQ(Tbl_TestBit640(2, bits), 0);
  EXPECT_EQ(Tbl_TestBit640(640, bits), 1);
  // 0 and 641 lie just outside the 80 bytes and must answer 0 without a read there.
  EXPECT_EQ(Tbl_TestBit640(0, bits), 0);
  EXPECT_EQ(Tbl_TestBit640(641, bits), 0);
  EXPECT_EQ(Tbl_TestBit640(1, nullptr), 0);

  // Counts bits from 1, which leaves 0 free to mean that no bit is set. 0x30 has bits 4 and 5 set,
  // and the lower one gives 5.
  EXPECT_EQ(Tbl_LowestBitNumber(0), 0);
  EXPECT_EQ(Tbl_LowestBitNumber(1), 1);
  EXPECT_EQ(Tbl_LowestBitNumber(0x30), 5);
  EXPECT_EQ(Tbl_LowestBitNumber(0x80000000u), 32);

  // Numbers 1 and 10 fit bit 15 + n, but 0 and 11 do not: they give bit 2 and bit 22.
  EXPECT_EQ(Tbl_GetBlockBit(0), 4u);
  EXPECT_EQ(Tbl_GetBlockBit(1), 1u << 16);
  EXPECT_EQ(Tbl_GetBlockBit(10), 1u << 25);
  EXPECT_EQ(Tbl_GetBlockBit(11), 1u << 22);
  EXPECT_EQ(Tbl_Square(-7), 49);
}

TEST(RuleHelpers, ColoursCostsAndGrades) {
  // Packs three channels into 16 bits as 5, 6 and 5. For 130 that is 0x8000 + 0x0400 + 0x10 =
  // 0x8410, and with the added bit 0x108410. The added bit lies above the 16 colour bits, so even
  // a black row gives a nonzero result.
  EXPECT_EQ(Tbl_GetCountryColor(0), 0x100000u + ((130u & 0xF8) << 8) + ((130u & 0xFC) << 3) + (130u >> 3));
  EXPECT_EQ(Tbl_GetCountryColor(19), 0x100000u + ((250u & 0xF8) << 8) + ((250u & 0xFC) << 3) + (250u >> 3));
  EXPECT_EQ(Tbl_GetCountryColor(7), 0x100000u);  // a black row
  EXPECT_EQ(Tbl_GetCountryColor(31), 0x100000u + 0x94B2u);
  EXPECT_EQ(Tbl_GetCountryColor(-1), 0x100000u + 0x94B2u) << "negative indexes lie outside the table";

  const std::int32_t grades[][2] = {{1, 0xEF60}, {2, 0xFB56}, {3, 0xF81F}, {4, 0x05DF}, {5, 0x06E0}, {0, 0xFFFF}, {6, 0xFFFF}};
  for (const auto& g : grades) EXPECT_EQ(Tbl_GetGradeColor(g[0]), g[1]) << g[0];

  EXPECT_EQ(Tbl_GetStatueUpgradeCost(1), 100000);
  EXPECT_EQ(Tbl_GetStatueUpgradeCost(9), 900000);
  EXPECT_EQ(Tbl_GetStatueUpgradeCost(10), 0);
  EXPECT_EQ(Tbl_GetGateUpgradeCost(3), 150000);
  EXPECT_EQ(Tbl_GetGateUpgradeCost(0), 0);

  // Level 0 shares the value of level 1, while levels past 9 and below 0 give 0.
  EXPECT_EQ(Tbl_GetArmyLevelExp(0), Tbl_GetArmyLevelExp(1));
  EXPECT_EQ(Tbl_GetArmyLevelExp(1), 100000);
  EXPECT_EQ(Tbl_GetArmyLevelExp(9), 15800000);
  EXPECT_EQ(Tbl_GetArmyLevelExp(10), 0);
  EXPECT_EQ(Tbl_GetArmyLevelExp(-3), 0) << "negative levels lie outside the table";
  EXPECT_EQ(Tbl_GetPercentBase(3), 100);
  EXPECT_EQ(Tbl_GetActionPauseMs(), 500);
}

TEST(RuleHelpers, ForceCapitalsFromThePlayerForceTable) {
  // Twelve rows of 39 bytes for forces 11 to 22, so the row is the force less 11. The capital is
  // two bytes at offset 27, low byte first: 0x2C and 0x01 make 0x012C = 300.
  std::uint8_t forces[12 * 39] = {};
  forces[(15 - 11) * 39 + 27] = 0x2C;  // force 15's capital: stage 300
  forces[(15 - 11) * 39 + 28] = 0x01;
  // Forces 1 to 3 have fixed capitals and do not depend on the table, which is all zero in their
  // case.
  EXPECT_EQ(Tbl_GetForceCapital(1, forces), 1);
  EXPECT_EQ(Tbl_GetForceCapital(2, forces), 11);
  EXPECT_EQ(Tbl_GetForceCapital(3, forces), 21);
  EXPECT_EQ(Tbl_GetForceCapital(15, forces), 300);
  EXPECT_EQ(Tbl_GetForceCapital(15, nullptr), 0);
  EXPECT_EQ(Tbl_GetForceCapital(4, forces), 0);
  // Force 23 would be row 12, one past the last row, so it must be turned away before the table is
  // read.
  EXPECT_EQ(Tbl_GetForceCapital(23, forces), 0);
  // A player force's name need not end inside its field; it is cut to the field.
  std::memset(forces + (12 - 11) * 39 + 4, 'A', 30);
  // The 30 letters start at offset 4 and run on over the capital at 27, with no zero byte to stop
  // at. The name must still end after 22 letters.
  EXPECT_EQ(std::string(Tbl_GetForceName(12, forces)), std::string(22, 'A'));
  // 265 would turn into 9 if it were cut to one byte. The answer for an unknown force is an empty
  // string, not a null pointer.
  EXPECT_STREQ(Tbl_GetForceName(0x100 + 9, forces), "");
}

struct TileCase {
  std::int32_t a, snap, centre;
};

TEST(RuleHelpers, TileGrid) {
  // Rounds down, not towards zero: plain division would put -1 into tile 0, but it belongs to the
  // tile that starts at -64. The centre is the snapped value plus 32, so 130 gives 128 and 160.
  const TileCase cases[] = {
      {-1, -64, -32}, {-64, -64, -32}, {-65, -128, -96}, {0, 0, 32}, {63, 0, 32}, {130, 128, 160},
  };
  for (const TileCase& c : cases) {
    EXPECT_EQ(Tbl_SnapToTile(c.a, 64), c.snap) << c.a;
    EXPECT_EQ(Tbl_TileCentre(c.a, 64), c.centre) << c.a;
  }
}

struct ZoneCase {
  const char* name;
  std::int32_t left, right, x, in;
};

TEST(RuleHelpers, PkZone) {
  // The rows with pk_right 0 are judged by columns 64 wide instead of by a range. For pk_left 300
  // the columns 50 to 250 count, which is x 3200 to 16063.
  const ZoneCase cases[] = {
      {"inside a range", 100, 500, 300, 1},
      {"range ends count", 100, 500, 500, 1},
      {"outside a range", 100, 500, 501, 0},
      {"pk_left 10: no column at all", 10, 0, 50 * 64, 0},
      {"column 50 of pk_left 300", 300, 0, 50 * 64, 1},
      {"column 250 of pk_left 300", 300, 0, 250 * 64 + 63, 1},
      {"column 251 of pk_left 300", 300, 0, 251 * 64, 0},
      {"column 49 of pk_left 300", 300, 0, 49 * 64 + 63, 0},
      {"a right end below the left", 500, 100, 300, 0},
  };
  for (const ZoneCase& c : cases) {
    StageRecord stage;
    stage.pkLeft = c.left;
    stage.pkRight = c.right;
    EXPECT_EQ(Tbl_InPkZone(c.x, &stage), c.in) << c.name;
  }
  EXPECT_EQ(Tbl_InPkZone(0, nullptr), 0);
}

TEST(RuleHelpers, FightsAndExemptCharacters) {
  // Each row is kind, second argument, expected answer. Kinds 0 and 5 stay 0 even with the
  // argument at 1, kind 6 needs it, and kinds 1 and 11 do without.
  const std::int32_t combat[][3] = {{0, 0, 0}, {0, 1, 0}, {5, 1, 0}, {6, 0, 0}, {6, 1, 1}, {1, 0, 1}, {11, 0, 1}};
  for (const auto& c : combat) EXPECT_EQ(Tbl_IsCombatKind(c[0], c[1]), c[2]) << c[0] << "," << c[1];
  // Both ends of the two blocks 977 to 981 and 3533 to 3537; the next loop takes the codes just
  // outside them.
  for (std::int32_t code : {977, 981, 3533, 3537}) EXPECT_EQ(Tbl_IsExemptCharacterCode(code), 1) << code;
  for (std::int32_t code : {976, 982, 3532, 3538}) EXPECT_EQ(Tbl_IsExemptCharacterCode(code), 0) << code;
  WorldCharacter c{};
  c.bodyCode = 979;
  EXPECT_EQ(Tbl_IsExemptCharacter(&c), 1);
  EXPECT_EQ(Tbl_IsExemptCharacter(nullptr), 0);
}

// The tables are shared by the whole test program, so they are emptied before a test, whatever ran
// earlier, and again after it.
class RuleTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearItemTable();
    Tbl_ClearMagicTable();
  }
  void TearDown() override {
    Tbl_ClearItemTable();
    Tbl_ClearMagicTable();
    Text_ResetTables();
  }
  // The loader takes a path, so the blocks go through a file in the temporary directory. The [ini]
  // head is added here, and tests pass only their [magic] blocks.
  void Magic(const std::string& blocks) {
    const std::string path = dir_.Write("MAGIC.TXT", "[ini]\nmax=1500\n" + blocks).string();
    Tbl_LoadMagicTable(path.c_str());
  }
  // A failed ASSERT_TRUE returns from this helper only; the calling test runs on, already marked
  // as failed.
  void Item(ItemRecord r) { ASSERT_TRUE(Tbl_PutItemRecord(r)); }
  qvtest::TempDir dir_;
};

TEST_F(RuleTables, GlobalCooldownAndValueSkills) {
  // Holds one level byte per magic, at offset 2003 plus the magic's code. All zero means nothing
  // is learned.
  std::uint8_t skills[5555] = {};
  EXPECT_EQ(Tbl_GetMagic259Rate(skills), 1000) << "no magic 259";
  EXPECT_EQ(Tbl_GetMagic289Value(skills), 0);
  EXPECT_EQ(Tbl_GetMagic259Rate(nullptr), 1000);
  // Special values 10, 20, 30 ... by level; magic 289: 1000, 71000 ...
  Magic("[magic]\ncode=259\nspc_start=10\nspc_up=10\n[magic]\ncode=289\nspc_start=1000\nspc_up=70000\n");
  EXPECT_EQ(Tbl_GetMagic259Rate(skills), 1000) << "not learned";
  // The rate is 1000 less ten times the special value: level 4 has 40 and gives 600. It stops at
  // 500, so level 6 with 60 does not go down to 400.
  struct Case {
    std::int32_t level, rate;
  } cases[] = {{1, 900}, {4, 600}, {5, 500}, {6, 500}, {10, 500}};
  for (const Case& c : cases) {
    skills[2003 + 259] = static_cast<std::uint8_t>(c.level);
    EXPECT_EQ(Tbl_GetMagic259Rate(skills), c.rate) << c.level;
  }
  skills[2003 + 289] = 1;
  EXPECT_EQ(Tbl_GetMagic289Value(skills), 1000);
  // Level 2 would give 1000 + 70000 = 71000, above the cap of 60000.
  skills[2003 + 289] = 2;
  EXPECT_EQ(Tbl_GetMagic289Value(skills), 60000) << "capped";
}

TEST_F(RuleTables, ItemFields) {
  ItemRecord potion;
  potion.code = 10;
  potion.weight = 3;
  potion.useMagicId = 12;
  potion.useMagicLevel = 4;
  // This field and the three below get different values, so a getter that reads its neighbour's
  // field fails.
  potion.resurrect = 1;
  potion.addLoyalty = 2;
  potion.resurrectSoldier = 3;
  potion.recommandSoldier = 4;
  potion.type = 0x4;
  Item(potion);
  Magic("[magic]\ncode=12\nattribute=0x6\n");
  EXPECT_EQ(Tbl_GetItemWeight(10, 5), 15);
  EXPECT_EQ(Tbl_GetItemWeight(10, 0), 0);
  EXPECT_EQ(Tbl_GetItemWeight(11, 5), 0);
  std::int32_t id = 0, level = 0;
  // Compares pointers: the result is the record in the magic table itself, so magic 12 has to be
  // loaded first. Both output pointers may be null, as the later call shows.
  EXPECT_EQ(Tbl_GetItemUseMagic(10, &id, &level), Tbl_GetMagicRecord(12));
  EXPECT_EQ(id, 12);
  EXPECT_EQ(level, 4);
  EXPECT_NE(Tbl_GetItemUseMagic(10, nullptr, nullptr), nullptr);
  EXPECT_EQ(Tbl_GetItemResurrect(10), 1);
  EXPECT_EQ(Tbl_GetItemLoyalty(10), 2);
  EXPECT_EQ(Tbl_GetItemResurrectSoldier(10), 3);
  EXPECT_EQ(Tbl_GetItemRecommendSoldier(10), 4);
  EXPECT_EQ(Tbl_ItemFitsMagic(10, Tbl_GetMagicRecord(12)), 1);
  EXPECT_EQ(Tbl_ItemFitsMagic(10, nullptr), 0);
  EXPECT_EQ(Tbl_ItemFitsMagic(99, Tbl_GetMagicRecord(12)), 0);
}

struct SpecialCase {
  const char* name;
  std::uint16_t useMagicId, useMagicLevel;
  std::int32_t useMagicTime;
  std::uint32_t type2;
  std::int32_t level, time, is65498, specialUse;
};

TEST_F(RuleTables, SpecialUseCodes) {
  // The level code row has a level of 7 and reports it. The time code row also has level 7 but
  // reports only its time, 90. A listed code returns itself, even when the type2 bit is set; the
  // bit alone returns 1.
  const SpecialCase cases[] = {
      {"level code", 65502, 7, 0, 0, 7, 0, 0, 0},
      {"time code", 65513, 7, 90, 0, 0, 90, 0, 0},
      {"65498", 65498, 0, 0, 0, 0, 0, 1, 0},
      {"listed code", 65409, 0, 0, 0, 0, 0, 0, 65409},
      {"listed code wins over type2", 64000, 0, 0, 0x800000, 0, 0, 0, 64000},
      {"type2 bit alone", 100, 0, 0, 0x800000, 0, 0, 0, 1},
      {"plain", 100, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const SpecialCase& c : cases) {
    // Each row stores its item under code 20 again, so the record of the row before is removed
    // first.
    Tbl_ClearItemTable();
    ItemRecord r;
    r.code = 20;
    r.useMagicId = c.useMagicId;
    r.useMagicLevel = c.useMagicLevel;
    r.useMagicTime = c.useMagicTime;
    r.type2 = c.type2;
    Item(r);
    EXPECT_EQ(Tbl_GetItemSpecialLevel(20), c.level) << c.name;
    EXPECT_EQ(Tbl_GetItemSpecialTime(20), c.time) << c.name;
    EXPECT_EQ(Tbl_IsItemSpecial65498(20), c.is65498) << c.name;
    EXPECT_EQ(Tbl_GetItemSpecialUse(20), c.specialUse) << c.name;
  }
}

TEST_F(RuleTables, TextReferenceIsCutAtItsFirstUnderscore) {
  const std::string texts = dir_.Write("TEXT.TXT", "[name]\nitem=1,none\nitem=3001,abc_def\n").string();
  Text_ResetTables();
  Text_LoadResourceTables(texts.c_str());
  Text_LoadNameTable(texts.c_str());
  char buffer[16] = {};
  Tbl_SetTextRef(buffer, 3001);
  // The first byte 1 tells a reference from a plain name, which starts with a printable character
  // and is copied whole, underscore included.
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(buffer[5], 0);
  EXPECT_EQ(buffer[6], 0);
  char out[32];
  Tbl_GetTextRef(buffer, out, sizeof out);
  EXPECT_STREQ(out, "abc");
  Tbl_GetTextRef("plain_name", out, sizeof out);
  EXPECT_STREQ(out, "plain_name") << "a plain name is copied as it stands";
  // The size counts the closing zero, so 4 leaves room for three letters.
  Tbl_GetTextRef("plain_name", out, 4);
  EXPECT_STREQ(out, "pla");
}

TEST(RuleHelpers, Job4BonusCountsTroopsAboveTheLeadership) {
  OwnCharacter own{};
  own.head.unknown12 = 4;  // the job row of the world-character part (game state 824)
  own.job = 3;             // the job byte beside the level does not count
  own.troopCount = 30;
  // The leadership is base plus bonus, 10 + 5 = 15. With 30 troops the expected bonus is 30; 15
  // troops only equal the leadership and give 0.
  own.attributeBase[5] = 10;
  own.attributeBonus[5] = 5;
  EXPECT_EQ(State_GetJob4Bonus(&own), 30);
  own.troopCount = 15;
  EXPECT_EQ(State_GetJob4Bonus(&own), 0);
  own.troopCount = 30;
  // The two job fields swap values here. The answer drops to 0, which shows that the one in head
  // decides.
  own.head.unknown12 = 3;
  own.job = 4;
  EXPECT_EQ(State_GetJob4Bonus(&own), 0);
  EXPECT_EQ(State_GetJob4Bonus(nullptr), 0);
}

}  // namespace
