/*
 * Feeds item, engineer and recipe data to the table code and checks the records and the rules
 * computed from them. A test writes an item file, loads it and reads records by code, while
 * reported problems collect in the fixture. Loading starts a table and adding extends one that
 * already exists. The item table is global, so the fixture clears it around a test, and the last
 * tests compare plain records without relying on a file for both sides.
 */
#include "client/tables/item_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "client/shell/history.h"
#include "client/tables/table_read.h"
#include "tests/support/test_env.h"

namespace {

class ItemTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearItemTable();
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    // The sink captures this fixture and is removed first, so that nothing can report into an
    // object about to be destroyed.
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearItemTable();
  }
  // One file with an [ini] block and one item block of code 1001 holding `keys`.
  void LoadOne(const std::string& keys) {
    // Lets one test call this several times without values of the previous item showing through.
    Tbl_ClearItemTable();
    Load("ITEM.TXT", "[ini]\nmax=65000\n[item]\ncode=1001\n" + keys);
  }
  void Load(const char* name, const std::string& text) {
    const std::string path = dir_.Write(name, text).string();
    Tbl_LoadItemTable(path.c_str());
  }
  // Extends the loaded table instead of starting one; without a loaded table it has no effect.
  void Add(const char* name, const std::string& text) {
    const std::string path = dir_.Write(name, text).string();
    Tbl_AddItemTable(path.c_str());
  }
  qvtest::TempDir dir_;
  std::vector<std::int32_t> problems_;
};

// One row of the key dependency test: the keys put into the block of item 1001 and the fields they
// must produce. Keys left out are expected to leave 0 in the fields compared.
struct ItemCase {
  const char* name;
  const char* keys;
  std::int32_t cost, kill, attackx2;
  std::uint32_t type, type2;
};

// Keys whose reading depends on other keys.
const ItemCase kCases[] = {
    {"cost from sell", "sell=7\n", 10, 0, 0, 0, 0},
    {"cost kept", "sell=7\ncost=3\n", 3, 0, 0, 0, 0},
    {"kill without 0x4001000", "kill=5\n", 0, 0, 0, 0, 0},
    {"kill with 0x1000", "kill=5\ntype=0x1000\n", 0, 5, 0, 0x1000, 0},
    {"attackx2 needs type 1", "add_attackx2_ratio=30\n", 0, 0, 0, 0, 0},
    {"attackx2 with type 1", "add_attackx2_ratio=30\ntype=1\n", 0, 0, 30, 1, 0},
    {"wawa type split", "wawa_only=1\ntype=0x80000001\n", 0, 0, 0, 0x80000000u, 0x1u | 0x2000000u},
    {"wawa drops 0x20", "wawa_only=1\ntype=0x21\ntype2=0x100\n", 0, 0, 0, 0, 0x101u | 0x2000000u},
    {"derived bits", "type2=0x10000\n", 0, 0, 0, 0x10400000u, 0x10000},
    {"derived bits 2", "type2=0x80000\n", 0, 0, 0, 0x800000u, 0x80000},
    {"due date", "duedate_only=1\nduedateO_only=1\n", 0, 0, 0, 0, 0x5000000u},
};

TEST_F(ItemTable, KeysThatDependOnOtherKeys) {
  for (const ItemCase& c : kCases) {
    LoadOne(c.keys);
    const ItemRecord* r = Tbl_GetItemRecord(1001);
    ASSERT_NE(r, nullptr) << c.name;
    // Without a cost key the cost is one and a half times the sell price with the fraction
    // dropped, so 7 gives 10. An explicit cost wins.
    EXPECT_EQ(r->cost, c.cost) << c.name;
    // The kill value survives only if type has a bit of 0x4001000; otherwise it reads as 0.
    EXPECT_EQ(r->kill, c.kill) << c.name;
    EXPECT_EQ(r->addAttackx2Ratio, c.attackx2) << c.name;
    // For a wawa_only item the low type bits move to type2 and the top bit 0x80000000 stays. For
    // other items some type2 bits add type bits: 0x10000 brings in 0x10400000.
    EXPECT_EQ(r->type, c.type) << c.name;
    // A wawa item also gets 0x2000000 here. In the case with type 0x21 and type2 0x100, bit 0x20
    // is dropped and 1 joins 0x100, which gives 0x2000101.
    EXPECT_EQ(r->type2, c.type2) << c.name;
  }
}

TEST_F(ItemTable, RepeatedKeysListsAndDefaults) {
  LoadOne(
      "eq_magic_resist=3,20\neq_magic_resist=12,9\neq_skill_attack_type=8,4\n"
      "anti_status_ratio=32,7\nanti_status_ratio=8,9\nanti_status_ratio=64,1\n"
      "leech_hp=3,4\nleech_mp=5\nleech_st=1,2,3\ntp_pos=100,200\nletto_item=501,2,502,3\n"
      "rand_effect=300\nitemx=1,2,3\n");
  const ItemRecord* r = Tbl_GetItemRecord(1001);
  ASSERT_NE(r, nullptr);
  // The first number of the key is a place counted from 1, so 3,20 lands at index 2. The same
  // holds for eq_skill_attack_type, where 8 becomes index 7.
  EXPECT_EQ(r->eqMagicResist[2], 20);
  EXPECT_EQ(r->eqSkillAttackType[7], 4);
  EXPECT_EQ(r->antiStatusRatio[2], 7);  // bit 32 is the third place
  EXPECT_EQ(r->antiStatusRatio[5], 9);  // bit 8 the sixth
  EXPECT_EQ(r->leechHp[0], 3);
  EXPECT_EQ(r->leechHp[1], 4);
  EXPECT_EQ(r->leechMp[0], 0);  // not exactly two values
  EXPECT_EQ(r->leechSt[0], 0);
  EXPECT_EQ(r->tpPos[1], 200);
  // The list alternates item and count: 501,2,502,3 gives items 501 and 502 with counts 2 and 3.
  EXPECT_EQ(r->lettoItem[1], 502);
  EXPECT_EQ(r->lettoCount[1], 3);
  // The file says 300; the value is capped at 100.
  EXPECT_EQ(r->randEffect, 100);
  EXPECT_EQ(r->itemx[2], 3);
  // This key and the next two are absent from the block, so their defaults apply. The icon falls
  // back to the item's own code.
  EXPECT_EQ(r->limitJob, 63);
  EXPECT_EQ(r->soulTimes, 5);
  EXPECT_EQ(r->icon, 1001);
  // The two masks share no bit, so the expected value is 0; the block has no sp_effect key.
  EXPECT_EQ(Tbl_GetItemEffectBits(1001), 0x50000000 & 0x6000000);
}

TEST_F(ItemTable, NeedsIniAndExtensionAppliesToTheTable) {
  // An item file without an [ini] block is not accepted as a table, even though its item block is
  // well formed.
  Load("ITEM.TXT", "[item]\ncode=5\nsell=1\n");
  EXPECT_FALSE(Tbl_IsItemTableLoaded());
  Add("ITEM2.TXT", "[item]\ncode=6\n");
  EXPECT_EQ(Tbl_GetItemRecord(6), nullptr);  // nothing to extend
  // Code 5 loads although max is 1, so that number does not limit the codes. The limits are 1 and
  // 65000, and the blocks for 65001 and 0 are dropped.
  Load("ITEM.TXT", "[ini]\nmax=1\n[item]\ncode=5\nsell=2\n[item]\ncode=65001\n[item]\ncode=0\n");
  Add("ITEM2.TXT", "[item]\ncode=6\nsell=4\n");
  EXPECT_EQ(Tbl_GetItemCost(5), 3);
  EXPECT_EQ(Tbl_GetItemCost(6), 6);
  EXPECT_EQ(Tbl_GetItemRecord(65001), nullptr);
  EXPECT_EQ(Tbl_GetItemRecord(0), nullptr);
  // The fallback cost is 1, not 0, so a caller cannot tell an unknown item from a cheap one by its
  // cost.
  EXPECT_EQ(Tbl_GetItemCost(7), 1);  // unknown: 1
  EXPECT_EQ(Tbl_GetItemType(-3), 0u);
}

// Once a table is loaded, a non-null record does not prove that the item exists: codes from 1 to
// 65000 without a block give a zeroed record. Tbl_IsItemKnown is what tells the two apart.
TEST_F(ItemTable, EveryCodeOfALoadedTableIsARecord) {
  EXPECT_EQ(Tbl_GetItemRecord(7), nullptr) << "no table yet";
  Load("ITEM.TXT", "[ini]\nmax=65000\n[item]\ncode=5\nsell=2\n");
  for (const std::int32_t code : {1, 7, 64999, 65000}) {
    const ItemRecord* r = Tbl_GetItemRecord(code);
    ASSERT_NE(r, nullptr) << code;
    EXPECT_EQ(r->code, 0) << code;
    EXPECT_EQ(r->limitJob, 0) << code << ": no block, no defaults";
    EXPECT_FALSE(Tbl_IsItemKnown(code)) << code;
  }
  EXPECT_TRUE(Tbl_IsItemKnown(5));
  EXPECT_EQ(Tbl_GetItemRecord(0), nullptr);
  EXPECT_EQ(Tbl_GetItemRecord(65001), nullptr);
  // A loader writing into a record no block filled (the set code) keeps it for that code alone.
  ItemRecord* unfilled = Tbl_GetMutableItemRecord(9);
  ASSERT_NE(unfilled, nullptr);
  unfilled->setCode = 3;
  EXPECT_EQ(Tbl_GetItemRecord(9)->setCode, 3);
  // Guards against unfilled codes sharing one writable record, in which case the set code written
  // for 9 would show up here as well.
  EXPECT_EQ(Tbl_GetItemRecord(10)->setCode, 0);
  EXPECT_EQ(Tbl_GetMutableItemRecord(0), nullptr);
}

TEST_F(ItemTable, CompanionItemsDoNotReadType3) {
  LoadOne("type3=0x4,0x10\n");
  // The listed values are combined as bits: 0x4 and 0x10 give 0x14.
  EXPECT_EQ(Tbl_GetItemType3(1001), 0x14u);
  EXPECT_TRUE(problems_.empty());
  LoadOne("type3=NO_SUCH_TYPE\n");
  EXPECT_EQ(std::count(problems_.begin(), problems_.end(), 206), 1) << "a bad value of an ordinary item";
  // Drops the problem reported just above, so the empty check at the end speaks for the companion
  // item alone.
  problems_.clear();
  LoadOne("wawa_only=1\ntype3=NO_SUCH_TYPE\n");
  EXPECT_EQ(Tbl_GetItemType3(1001), 0u);
  EXPECT_TRUE(problems_.empty()) << "a companion item's type3 is never read";
}

// The same function line is loaded three times with a different type. Type 0x2 loses the effect
// 0x40, while type 0x1 and an item without a type keep it.
TEST_F(ItemTable, EquipmentKeepsOnlyValueEffects) {
  LoadOne("type=0x2\nfunction=0x40,5\n");
  EXPECT_EQ(Tbl_GetItemEffectKinds(1001), 0u);
  LoadOne("type=0x1\nfunction=0x40,5\n");
  EXPECT_EQ(Tbl_GetItemEffectKinds(1001), 0x40u);
  LoadOne("function=0x40,5\n");
  EXPECT_EQ(Tbl_GetItemEffectKinds(1001), 0x40u);
}

TEST_F(ItemTable, RulesOnRecords) {
  // These mask and hand lookups run before any item is loaded, so they depend on their argument
  // alone.
  EXPECT_EQ(Tbl_GetEquipSlotMask(13), 0u);
  EXPECT_EQ(Tbl_GetEquipSlotMask(31), 0x10u);
  EXPECT_EQ(Tbl_GetEquipSlotMask(0), 0x10C0u);
  EXPECT_EQ(Tbl_GetEquipType2Mask(17), 0x400u);
  EXPECT_EQ(Tbl_MapHandIndex(2), 0);
  EXPECT_EQ(Tbl_MapHandIndex(4), -1);
  Load("ITEM.TXT",
       "[ini]\nmax=10\n[item]\ncode=1\ntype=0x2\n[item]\ncode=2\ntype=0x2\ntype2=0\n"
       "[item]\ncode=3\n[item]\ncode=4\ntype=0x1000\n[item]\ncode=5\nwawa_only=1\ntype=0x4\nuse_duedate=3\n"
       "[item]\ncode=6\ntype=0x2000\n[item]\ncode=7\nadditionalType=2\n");
  EXPECT_FALSE(Tbl_IsStackable(1));  // equipment
  EXPECT_TRUE(Tbl_IsStackable(3));
  EXPECT_TRUE(Tbl_IsStackable(4));  // equipment bit 0x1000 stacks
  EXPECT_FALSE(Tbl_IsStackable(6));
  // Code 0 has no record and counts as not stackable.
  EXPECT_FALSE(Tbl_IsStackable(0));
  EXPECT_EQ(Tbl_GetWawaKind(5), 3);
  // Item 3 has no wawa_only key, and kind 0 stands for that.
  EXPECT_EQ(Tbl_GetWawaKind(3), 0);
  EXPECT_TRUE(Tbl_WawaFitsSlot(5, 4));
  // The hand comes from additionalType=2 of item 7, but only for some kinds: 9 reports it, while
  // 17 gives 0 for the same item.
  EXPECT_EQ(Tbl_GetHandOfKind(9, 7), 2);
  EXPECT_EQ(Tbl_GetHandOfKind(17, 7), 0);
  EXPECT_TRUE(Tbl_ItemHasClass(6, 2));
}

TEST_F(ItemTable, EngineerTables) {
  const std::string etype = dir_.Write("Engineer_Type.txt",
                                       "[etype]\ncode=3\netype=2\nadd_int=1\nanti_status_ratio=4,6\n").string();
  const std::string eskill =
      dir_.Write("Engineer_Skill.txt", "[eskill]\ncode=4\nskill=1,2,3,4\nskill=5,6,7\n[eskill]\ncode=501\n").string();
  Tbl_LoadEngineerTypeTable(etype.c_str());
  Tbl_LoadEngineerSkillTable(eskill.c_str());
  LoadOne("engineer_type=3\nengineer_skill=4\n");
  ASSERT_NE(Tbl_GetEngineerSkillRecord(4), nullptr);
  // The count is in pairs: the four numbers of the first line make two.
  EXPECT_EQ(Tbl_GetEngineerSkillRecord(4)->count, 2);  // the odd line is skipped
  // Code 501 is past the end of the skill table, so its block is dropped.
  EXPECT_EQ(Tbl_GetEngineerSkillRecord(501), nullptr);
  EXPECT_EQ(Tbl_GetEngineerTypeRecord(3)->antiStatusRatio[3], 6);
  EXPECT_FALSE(Tbl_HasEngineerBonus(1001, 79));
  // The bonus starts at 80; 79 is the last value without it.
  EXPECT_TRUE(Tbl_HasEngineerBonus(1001, 80));
  EngineerTypeRecord out;
  EXPECT_EQ(Tbl_GetEngineerBonus(1001, 125, &out), 1);  // 125 / 6 = 20
  // The integer quotient 20 is added to the add_int=1 of the type record, which gives 21.
  // Attributes the type leaves at 0, such as addMind, get the plain 20.
  EXPECT_EQ(out.addInt, 21);
  EXPECT_EQ(out.addMind, 20);
  EXPECT_EQ(Tbl_GetEngineerBonus(1001, 10, &out), 0);
  // A refused call also clears the output: the same variable held 21 just before.
  EXPECT_EQ(out.addInt, 0);
}

// Hostile input: codes and kinds out of range, long lists and texts are bounded and reported.
TEST_F(ItemTable, HostileFileLoadsWithProblems) {
  std::string text = "[ini]\nmax=99999999\n[item]\ncode=-4\n[item]\ncode=70000\n[item]\ncode=9\n";
  text += "eq_magic_resist=0,5\neq_magic_resist=10,5\neq_magic_resist=-3,1\nanti_status_ratio=2\n";
  text += "itemx=" + std::string(400, '1') + "\nplrGeneral=";
  // Far more values than the record needs to take, with a trailing comma, to make the reader stop
  // at the end of its array.
  for (int i = 0; i < 300; ++i) text += "7,";
  text += "\ntype=bogus\nfunction=0x200000,99,1\nfunction2=0x8,1\nletto_item=";
  for (int i = 0; i < 50; ++i) text += "3,";
  text += "\n";
  Load("ITEM.TXT", text);
  ASSERT_NE(Tbl_GetItemRecord(9), nullptr);
  // The huge max in the [ini] block must not widen the table, so code 70000 still has no record.
  EXPECT_EQ(Tbl_GetItemRecord(70000), nullptr);
  EXPECT_EQ(Tbl_GetItemRecord(9)->plrGeneral[99], 7);
  EXPECT_FALSE(problems_.empty());
  // The same number that CompanionItemsDoNotReadType3 sees for a bad type name; here type=bogus is
  // such a value.
  EXPECT_NE(std::count(problems_.begin(), problems_.end(), 206), 0);
  EXPECT_NE(std::count(problems_.begin(), problems_.end(), 209), 0);
}

TEST_F(ItemTable, ResolvesEquipmentShapesAndKeepsEffectBits) {
  LoadOne("type=0x1\nwid=3\nsp_effect=0x7000000\n");
  // Of 0x7000000 the bit 0x1000000 is masked off and 0x6000000 remains.
  EXPECT_EQ(Tbl_GetItemEffectBits(1001), 0x6000000);
  EXPECT_EQ(App_GetItemEffectBits(1001), 0x6000000);  // the side table the shell reads
}

}  // namespace

#include "client/tables/composite_table.h"

namespace {

// A recipe fits if its type2 has bit 0x400 and its hand is either 1001, which matches any item, or
// 1 or 2 and equal to the item's hand. Equality alone is not enough: 3 against 3 fails. The
// wildcard works on the recipe's side only.
TEST(CompositeFitsHand, HandBoundRecipesMatchTheItemsHand) {
  struct Case {
    const char* name;
    std::uint32_t recipeType2;
    std::int32_t recipeHand, itemHand;
    bool fits;
  };
  const Case cases[] = {
      {"not hand-bound", 0x0, 1001, 1, false},
      {"any hand", 0x400, 1001, 0, true},
      {"right hand", 0x400, 1, 1, true},
      {"left hand", 0x400, 2, 2, true},
      {"wrong hand", 0x400, 1, 2, false},
      {"the item's 1001 is no hand", 0x400, 2, 1001, false},
      {"other recipe word", 0x400, 3, 3, false},
  };
  for (const Case& c : cases) {
    CompositeRecord recipe;
    // The additional bit 0x10 shows that 0x400 is tested as a mask and that other bits do not
    // matter.
    recipe.type2 = c.recipeType2 | 0x10u;
    recipe.additionalType = c.recipeHand;
    ItemRecord item;
    item.additionalType = c.itemHand;
    EXPECT_EQ(Tbl_CompositeFitsHand(&recipe, &item), c.fits) << c.name;
  }
  CompositeRecord any;
  any.type2 = 0x400;
  any.additionalType = 1001;
  // A recipe for any hand never needs the item, so a null item is accepted here, whereas a null
  // recipe never fits.
  EXPECT_TRUE(Tbl_CompositeFitsHand(&any, nullptr));
  EXPECT_FALSE(Tbl_CompositeFitsHand(nullptr, nullptr));
  EXPECT_EQ(Tbl_GetCompositeRecord(1), nullptr) << "no recipe table is loaded";
}

// Resolves a hand-made record and compares it with the one the loader produced, so the two paths
// cannot drift apart.
TEST_F(ItemTable, TheReaderResolvesTheSpritesOfEveryItem) {
  LoadOne("type=2\nwid=7\n");
  const ItemRecord* loaded = Tbl_GetItemRecord(1001);
  ASSERT_NE(loaded, nullptr);
  // Carries over the code, both type words and wid from the loaded item, so the resolver works
  // from the same values as the loader did.
  ItemRecord same;
  same.code = 1001;
  same.type = loaded->type;
  same.type2 = loaded->type2;
  same.wid = 7;
  // Starts with nonzero results so that the zeros below prove the call wrote them.
  same.equip.result[0] = same.equip.result[1] = 9;
  Tbl_ResolveItemSprites(&same);
  EXPECT_EQ(static_cast<int>(same.equip.result[0]), 0);
  EXPECT_EQ(static_cast<int>(same.equip.result[1]), 0);
  EXPECT_EQ(static_cast<std::uint32_t>(same.equip.numberedShape), static_cast<std::uint32_t>(loaded->equip.numberedShape));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<std::uint32_t>(same.equip.group1[i]), static_cast<std::uint32_t>(loaded->equip.group1[i])) << i;
    EXPECT_EQ(static_cast<std::uint32_t>(same.equip.group2[i]), static_cast<std::uint32_t>(loaded->equip.group2[i])) << i;
  }
  EXPECT_EQ(static_cast<int>(same.equip.result[0]), static_cast<int>(loaded->equip.result[0]));
  EXPECT_EQ(static_cast<int>(same.equip.result[1]), static_cast<int>(loaded->equip.result[1]));
}

}  // namespace
