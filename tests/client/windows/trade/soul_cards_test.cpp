// The soul cards' merge rules and the soul upgrade's rules on the game state: materials taken
// once and at most 32, validation when a card leaves the bag, the merge refusals and the 3288
// layout; the material check of stacking and enhanced items, the bonus text's value forms, the
// rank and filter rules, the 3323 and 3324 layouts and the upgrade's answer; the item-level file.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/tables/client_utils.h"
#include "client/tables/equip_book_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/table_read.h"
#include "client/windows/trade/soul_cards.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/platform/os/text.h"
#include "tests/client/world/chat_support.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"
#include "tests/client/windows/trade/request_recorder.h"

namespace {

using SoulBytes = std::vector<std::uint8_t>;
// Checks the soul card merge and the soul upgrade by filling bag slots with raw item records,
// calling the rule functions and reading back their state, their return values and the payloads
// sent. SoulRules gives each test an empty merge and upgrade state, four known item codes and one
// item level record, from which the expected experience and price follow. Both features refer to
// cards and materials by bag slot, so the tests change a slot after choosing it to see whether the
// rules look at the bag again. The last test stands apart and reads an item level file from a
// temporary folder.
constexpr std::int32_t kSoulCard = 2750, kSoulStack = 2760, kSoulCharm = 2761, kSoulSword = 1001;

// An alias of the shared recorder, so StartTradeTest empties it too. It binds to a static inside
// Sent() that is built on the first call, which makes the order of initialisation irrelevant.
std::vector<std::pair<int, SoulBytes>>& g_soulSent = tradetest::Sent();

// The pieces from which the bonus text is put together: "Fire" and "Dmg" become "FireDmg", while
// "Resist %s" is a format that takes "Fire".
const std::vector<std::pair<int, std::string>> kSoulTexts = {
    {24025, "HP"}, {24027, "Atk"}, {24034, "Fire"}, {24042, "Dmg"}, {24046, "Crit"}, {24230, "Rate"},
    {24511, "Resist %s"}, {5005299, "down"}, {24006, "Str"}};

// A bag item: code, count, unique id low word, enhancement level (extra kind 26, 0 none).
void SoulPut(std::int32_t slot, std::int32_t code, std::int32_t count = 1, std::uint32_t uid = 0, std::int32_t level = 0) {
  // The record is zeroed first, so an enhancement left at offset 40 by an earlier item cannot
  // survive. Code 0 is how the tests empty a slot: the default count of 1 still gets written, but
  // a slot without a code counts as empty.
  std::uint8_t* r = World_GetBagSlot(slot)->raw;
  std::memset(r, 0, sizeof(CarriedItem));
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(r, &c, 2);
  std::memcpy(r + 4, &uid, 4);
  std::memcpy(r + 12, &n, 2);
  // Level 0 writes no pair at all, the same as an item that was never enhanced.
  if (level != 0) {
    const std::uint16_t kind = 26, value = static_cast<std::uint16_t>(level);
    std::memcpy(r + 40, &kind, 2);
    std::memcpy(r + 42, &value, 2);
  }
}

class SoulRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // One hundred usable slots; the material test relies on slot 150 lying beyond them.
    ASSERT_TRUE(tradetest::StartTradeTest(100));
    ASSERT_TRUE(texts_.ok());
    World_GetOwnCharacter()->money = 1000;
    ItemRecord card;
    card.code = kSoulCard;
    // This bit in type2 is what makes the item a soul card; the sword lacks it and is refused as a
    // material.
    card.type2 = kSoulCardBit;
    Tbl_PutItemRecord(card);
    ItemRecord stack;
    stack.code = kSoulStack;
    // Type 0x20 sets this item apart as a stacking one, which the material check judges by the
    // count of a single stack. The charm has no such type and is counted slot by slot.
    stack.type = 0x20;
    Tbl_PutItemRecord(stack);
    ItemRecord charm;
    charm.code = kSoulCharm;
    Tbl_PutItemRecord(charm);
    ItemRecord sword;
    sword.code = kSoulSword;
    Tbl_PutItemRecord(sword);
    // Each card used as material is worth 100 experience and costs 20 gold, the numbers behind the
    // sums expected below.
    App_AddItemLevel(kSoulCard, {.bigIcon = 5, .level = 1, .nextCode = 0, .nextExperience = 500, .gold = 20, .experience = 100});
    Tbl_ClearEquipBookTables();
    // Both states are global and would otherwise carry a chosen card or a reached rank into the
    // next test.
    Win_SoulCard_State() = SoulMergeState{};
    Win_SoulUpgrade_State() = SoulUpgradeState{};
    Win_Chat_Reset();
  }
  void TearDown() override {
    Tbl_ClearEquipBookTables();
    tradetest::StopTradeTest();
  }
  static std::uint32_t Word(const SoulBytes& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the texts are there for
  // the whole test.
  chattest::TextTable texts_{kSoulTexts};
};

TEST_F(SoulRules, MaterialsAreTakenOnceNeverTheMainCardAndAtMostThirtyTwo) {
  // Each card gets its own id, 0x100 plus its slot, so no two cards are twins.
  for (std::int32_t s = 0; s < 40; ++s) SoulPut(s, kSoulCard, 1, 0x100 + static_cast<std::uint32_t>(s));
  SoulPut(40, kSoulSword);
  ASSERT_TRUE(Win_SoulCard_SetMain(0));
  struct Case {
    const char* name;
    std::int32_t slot, added;
  };
  // The order of the rows matters: "the same card again" is refused only because the first row has
  // already added slot 1.
  const Case cases[] = {
      {"a card", 1, 1}, {"the same card again", 1, 0}, {"the main card", 0, 0}, {"no soul card", 40, 0},
      {"an empty slot", 41, 0}, {"no slot", -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Win_SoulCard_AddMaterial(c.slot), c.added) << c.name;
  // Slot 1 is already in, so slots 2 to 32 fill the remaining 31 places and slot 33 is turned
  // away. The last place therefore holds slot 32.
  for (std::int32_t s = 2; s <= 33; ++s) Win_SoulCard_AddMaterial(s);
  EXPECT_EQ(Win_SoulCard_MaterialCount(), 32);
  EXPECT_EQ(Win_SoulCard_State().materials[31], 32);
  EXPECT_EQ(Win_SoulCard_AddMaterial(34), 0) << "a 33rd material";
  EXPECT_FALSE(Win_SoulCard_SetMain(5)) << "a material cannot become the main card";
  // 32 materials at 100 experience and 20 gold each give 3200 and 640.
  EXPECT_EQ(Win_SoulCard_MaterialExp(), 3200);
  EXPECT_EQ(Win_SoulCard_MaterialGold(), 640);
}

TEST_F(SoulRules, RemovingAndValidatingMoveTheLaterMaterialsForward) {
  for (std::int32_t s = 0; s < 6; ++s) SoulPut(s, kSoulCard, 1, 0x100 + static_cast<std::uint32_t>(s));
  Win_SoulCard_SetMain(0);
  for (std::int32_t s = 1; s < 6; ++s) Win_SoulCard_AddMaterial(s);
  // The argument is a place in the grid, not a bag slot. Places 1, 2, 3, 4, 5 become 1, 3, 4, 5
  // and the freed last place is set to -1.
  Win_SoulCard_RemoveMaterial(1);  // slot 2
  // Points into the state itself, so the checks after Win_SoulCard_Validate read the new contents
  // through the same pointer.
  const std::int32_t* m = Win_SoulCard_State().materials;
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[1], 3);
  EXPECT_EQ(m[3], 5);
  EXPECT_EQ(m[4], -1);
  // A material moved out of the bag and one that stopped being a soul card disappear; so does
  // the main card when it goes.
  SoulPut(3, 0);
  SoulPut(4, kSoulSword);
  SoulPut(0, 0);
  // Of the places 1, 3, 4, 5 slot 3 is now empty and slot 4 holds a sword, so 1 and 5 remain and
  // close up.
  Win_SoulCard_Validate();
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[1], 5);
  EXPECT_EQ(m[2], -1);
  EXPECT_EQ(Win_SoulCard_State().main, -1);
}

// The result is the number of the text to show, or 0 when the merge may go ahead. The missing main
// card is reported before the missing experience, and the money is looked at last.
TEST_F(SoulRules, MergeRefusalsInOrder) {
  SoulPut(0, kSoulCard, 1, 0x100);
  SoulPut(1, kSoulCard, 1, 0x101);
  EXPECT_EQ(Win_SoulCard_MergeRefusal(), 5005035) << "no main card";
  Win_SoulCard_SetMain(0);
  EXPECT_EQ(Win_SoulCard_MergeRefusal(), 5005036) << "no experience";
  Win_SoulCard_AddMaterial(1);
  EXPECT_EQ(Win_SoulCard_MergeRefusal(), 0);
  // One material costs 20 gold, so 19 is one short and 20 is just enough.
  World_GetOwnCharacter()->money = 19;
  EXPECT_EQ(Win_SoulCard_MergeRefusal(), 20508) << "the price is above the money";
  World_GetOwnCharacter()->money = 20;
  EXPECT_EQ(Win_SoulCard_MergeRefusal(), 0) << "the money just covers it";
}

TEST_F(SoulRules, TheMergeSendsTheIdsAndEmptiesTheGridKeepingTheMainCard) {
  SoulPut(3, kSoulCard, 1, 0x300);
  SoulPut(7, kSoulCard, 1, 0x700);
  SoulPut(9, kSoulCard, 1, 0x900);
  std::memcpy(World_GetBagSlot(7)->raw + 8, "\x11\x22\x33\x44", 4);  // the id's high word
  Win_SoulCard_SetMain(3);
  // Slot 9 is chosen before slot 7, so once it is gone the id of slot 7 has to move up to the
  // first material's place.
  Win_SoulCard_AddMaterial(9);
  Win_SoulCard_AddMaterial(7);
  SoulPut(9, 0);  // gone before the answer: only the remaining one is sent
  Win_SoulCard_SendMerge();
  ASSERT_EQ(g_soulSent.size(), 1u);
  EXPECT_EQ(g_soulSent[0].first, kMsgSoulCardMerge);
  const SoulBytes& b = g_soulSent[0].second;
  // 33 ids of eight bytes: the main card and up to 32 materials.
  ASSERT_EQ(b.size(), 264u);
  EXPECT_EQ(Word(b, 0), 0x300u);
  EXPECT_EQ(Word(b, 8), 0x700u);
  // The bytes 11 22 33 44 read as a little-endian word, which shows that the high half of the id
  // is sent as well.
  EXPECT_EQ(Word(b, 12), 0x44332211u);
  // Places without a material must go out as zeros.
  for (std::size_t at = 16; at < 264; at += 4) ASSERT_EQ(Word(b, at), 0u) << at;
  EXPECT_EQ(Win_SoulCard_MaterialCount(), 0);
  EXPECT_EQ(Win_SoulCard_State().main, 3);
}

TEST_F(SoulRules, TheMergePageFlagIsWhatTheBagAsks) {
  EXPECT_EQ(Win_SoulCard_IsMergeShown(), 0);
  Win_SoulCard_State().mergeShown = true;
  EXPECT_EQ(Win_SoulCard_IsMergeShown(), 1);
  Win_SoulCard_ResetMerge();
  EXPECT_EQ(Win_SoulCard_IsMergeShown(), 0);
}

struct SoulMaterialCase {
  const char* name;
  std::vector<std::array<std::int32_t, 3>> bag;  // code, count, enhancement
  // `bless` is the enhancement an item must have exactly; 0 accepts any.
  std::int32_t item, bless, count;
  bool satisfied;
};

// A stacking item needs one stack that covers the whole count, so 6 and 6 do not serve a need of
// 10. Other items are counted one per slot, and only those whose enhancement matches.
TEST_F(SoulRules, MaterialCheckCountsStacksWholeAndSingleItemsByEnhancement) {
  const SoulMaterialCase cases[] = {
      {"two stacks of 6 for 10", {{kSoulStack, 6, 0}, {kSoulStack, 6, 0}}, kSoulStack, 0, 10, false},
      {"one stack of 10", {{kSoulStack, 6, 0}, {kSoulStack, 10, 0}}, kSoulStack, 0, 10, true},
      {"three +5 for three +5", {{kSoulCharm, 1, 5}, {kSoulCharm, 1, 5}, {kSoulCharm, 1, 5}}, kSoulCharm, 5, 3, true},
      {"+6 items are not +5", {{kSoulCharm, 1, 6}, {kSoulCharm, 1, 6}, {kSoulCharm, 1, 5}}, kSoulCharm, 5, 3, false},
      {"enhancement 0 takes any", {{kSoulCharm, 1, 6}, {kSoulCharm, 1, 0}, {kSoulCharm, 1, 9}}, kSoulCharm, 0, 3, true},
      {"too few", {{kSoulCharm, 1, 0}, {kSoulCharm, 1, 0}}, kSoulCharm, 0, 3, false},
      {"another code", {{kSoulSword, 1, 0}}, kSoulCharm, 0, 1, false},
  };
  for (const SoulMaterialCase& c : cases) {
    // Empties the slots of the case before, whose items would otherwise be counted too.
    for (std::int32_t s = 0; s < 10; ++s) SoulPut(s, 0);
    std::int32_t slot = 0;
    for (const auto& [code, count, level] : c.bag) SoulPut(slot++, code, count, 0, level);
    EXPECT_EQ(Win_SoulUpgrade_MaterialSatisfied(c.item, c.bless, c.count), c.satisfied) << c.name;
  }
  // Slots past the usable ones do not count.
  for (std::int32_t s = 0; s < 10; ++s) SoulPut(s, 0);
  SoulPut(150, kSoulCharm);
  EXPECT_FALSE(Win_SoulUpgrade_MaterialSatisfied(kSoulCharm, 0, 1));
}

struct SoulBonusCase {
  const char* name;
  std::vector<std::pair<std::uint16_t, std::int16_t>> pairs;
  std::string expected;
};

// A pair is a kind and a value. Reading stops at the first value of 0, so {1, 3} behind {1, 0} is
// not shown, while a kind without a text is passed over and leaves no comma.
TEST_F(SoulRules, BonusTextOfEveryValueForm) {
  const SoulBonusCase cases[] = {
      {"plain", {{33, 20}}, "HP +20"},
      {"joined, stops at value 0", {{33, 20}, {56, 5}, {1, 0}, {1, 3}}, "HP +20,Atk +5"},
      {"percentage", {{8, 12}}, "FireDmg +12%"},
      {"no sign for 31", {{31, 4}}, "CritRate 4%"},
      {"negative", {{33, -7}}, "HP @2(down7)"},
      {"negative percentage", {{8, -3}}, "FireDmg @2(down3%)"},
      {"format kinds 48..55", {{48, 6}}, "Resist Fire6%"},
      {"kinds without text", {{30, 9}, {33, 1}}, "HP +1"},
  };
  for (const SoulBonusCase& c : cases) {
    BonusPair16 pairs[15] = {};
    // The pairs that are not filled stay 0 and so end the text. Negative values are stored as
    // unsigned 16-bit numbers, -7 as 65529, and must be read back as signed.
    for (std::size_t i = 0; i < c.pairs.size(); ++i)
      pairs[i] = {c.pairs[i].first, static_cast<std::uint16_t>(c.pairs[i].second)};
    EXPECT_EQ(Win_SoulUpgrade_BonusText(pairs, 15), c.expected) << c.name;
  }
}

TEST_F(SoulRules, RanksGroupsAndRequestLayouts) {
  struct Case {
    std::int32_t reached, target;
  };
  // The target is the rank after the reached one, held at 3, so even a reached rank of 9 gives 3.
  for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 3}, Case{3, 3}, Case{9, 3}})
    EXPECT_EQ(Win_SoulUpgrade_TargetRank(c.reached), c.target) << c.reached;
  // The group is the entry plus 1, and 500 more for type 2: entry 4 gives 505.
  EXPECT_EQ(Win_SoulUpgrade_Group(1, 0), 1);
  EXPECT_EQ(Win_SoulUpgrade_Group(2, 4), 505);
  // Little-endian fields: 503 is F7 01, rank 1 is 01 00, and the character id 4321 is E1 10 00 00.
  // The swap below has the same form without the rank.
  EXPECT_EQ(Win_SoulUpgrade_EncodeUpgrade(503, 1, 4321), (std::array<std::uint8_t, 8>{0xF7, 0x01, 1, 0, 0xE1, 0x10, 0, 0}));
  EXPECT_EQ(Win_SoulUpgrade_EncodeSwap(502, 4321), (std::array<std::uint8_t, 6>{0xF6, 0x01, 0xE1, 0x10, 0, 0}));
  // The book's state: entry bytes and active groups of both types, bounded.
  Win_SoulUpgrade_SetReachedRank(2, 499, 3);
  Win_SoulUpgrade_SetActiveGroup(2, 502);
  // 499 is the last entry of a type. The same entry of type 1 is unaffected, and entry 500 or type
  // 3 reads as 0.
  EXPECT_EQ(Win_SoulUpgrade_ReachedRank(2, 499), 3);
  EXPECT_EQ(Win_SoulUpgrade_ReachedRank(1, 499), 0);
  EXPECT_EQ(Win_SoulUpgrade_ActiveGroup(2), 502);
  EXPECT_EQ(Win_SoulUpgrade_ReachedRank(2, 500), 0);
  EXPECT_EQ(Win_SoulUpgrade_ReachedRank(3, 0), 0);
}

EquipBookRecord SoulBook(std::int32_t id, std::int32_t group, std::int32_t rank, std::int32_t type, std::int32_t item,
                         std::int32_t count) {
  // Starts from zeros, so the record asks for one material and its other places stay empty.
  EquipBookRecord r{};
  r.id = id;
  r.name = 1;
  r.group = group;
  r.rank = rank;
  r.type = type;
  r.item[0] = item;
  r.itemNum[0] = count;
  return r;
}

TEST_F(SoulRules, FiltersOverTheReachedRanks) {
  for (std::int32_t e = 0; e < 4; ++e) Tbl_PutEquipBookRecord(SoulBook(e + 1, e + 1, 1, 1, kSoulCharm, 1));
  ASSERT_EQ(Win_SoulUpgrade_EntryCount(1), 4);
  std::int32_t out[kSoulBookEntries];
  // Filter 1 lists every entry, 2 those with a reached rank and 3 those without.
  EXPECT_EQ(Win_SoulUpgrade_Filtered(1, 2, out, kSoulBookEntries), 0) << "filter 2 with nothing reached";
  Win_SoulUpgrade_SetReachedRank(1, 2, 1);
  EXPECT_EQ(Win_SoulUpgrade_Filtered(1, 1, out, kSoulBookEntries), 4);
  ASSERT_EQ(Win_SoulUpgrade_Filtered(1, 2, out, kSoulBookEntries), 1);
  EXPECT_EQ(out[0], 2);
  // Entry 2 is left out, so the list is 0, 1, 3 and its third element is 3.
  ASSERT_EQ(Win_SoulUpgrade_Filtered(1, 3, out, kSoulBookEntries), 3);
  EXPECT_EQ(out[2], 3);
}

TEST_F(SoulRules, TheUpgradeAnswerChecksTheNextRanksMaterials) {
  // Three ranks of one group make a single entry, here entry 0. Rank 1 asks for a stack of 10 that
  // the bag lacks, while rank 2 asks for the charm it has.
  Tbl_PutEquipBookRecord(SoulBook(1, 1, 1, 1, kSoulStack, 10));
  Tbl_PutEquipBookRecord(SoulBook(2, 1, 2, 1, kSoulCharm, 1));
  Tbl_PutEquipBookRecord(SoulBook(3, 1, 3, 1, kSoulCharm, 1));
  SoulPut(0, kSoulStack, 6);
  SoulPut(1, kSoulStack, 6);
  SoulPut(2, kSoulCharm);
  Win_SoulUpgrade_State().selected = 0;
  // Answer 1 is yes and 2 is no; the materials are checked when the answer arrives.
  Win_SoulUpgrade_Answer(1);
  EXPECT_TRUE(g_soulSent.empty()) << "two stacks of 6 for a need of 10";
  ASSERT_FALSE(chattest::Messages().empty());
  EXPECT_EQ(chattest::Messages().back().text, os::Big5("材料不足"));
  Win_SoulUpgrade_SetReachedRank(1, 0, 1);  // the next rank asks the charm
  Win_SoulUpgrade_Answer(2);
  EXPECT_TRUE(g_soulSent.empty()) << "no";
  Win_SoulUpgrade_Answer(1);
  ASSERT_EQ(g_soulSent.size(), 1u);
  EXPECT_EQ(g_soulSent[0].first, kMsgSoulUpgrade);
  // Group 1, rank 2 and character 4321: the rank sent is the one aimed at, not the one reached.
  EXPECT_EQ(g_soulSent[0].second, (SoulBytes{1, 0, 2, 0, 0xE1, 0x10, 0, 0}));
  // At rank 3 there is no further rank, so the request ends in a message.
  Win_SoulUpgrade_SetReachedRank(1, 0, 3);
  Win_SoulUpgrade_RequestUpgrade();
  EXPECT_EQ(chattest::Messages().back().text, os::Big5("已經達到最大等級"));
}

TEST(SoulItemLevels, TheFileFillsTheRecordsAndSkipsBlocksWithoutACode) {
  qvtest::TempDir dir;
  const std::string path = (dir.path() / "ItemLevel.txt").string();
  {
    // Binary mode keeps the \r\n line ends exactly as written on every platform.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const char text[] =
        "[item]\r\ncode = 2790\r\nbig_icon = 7\r\nlevel = 3\r\nexp = 800\r\nnext_code = 2791\r\nnext_exp = 900\r\ngold = 60\r\n"
        "[item]\r\nlevel = 2\r\n"
        "[item]\r\ncode = 70000\r\nlevel = 2\r\n";
    // One byte less than the array, so the terminator does not end up in the file.
    std::fwrite(text, 1, sizeof text - 1, f);
    std::fclose(f);
  }
  // Only the first block counts: the second has no code, and 70000 does not fit a 16-bit item
  // code. A file that cannot be opened gives 0.
  EXPECT_EQ(App_LoadItemLevels(path.c_str()), 1);
  const ItemLevelRecord* r = App_FindItemLevel(2790);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->bigIcon, 7);
  EXPECT_EQ(r->level, 3);
  EXPECT_EQ(r->experience, 800);
  EXPECT_EQ(r->nextCode, 2791);
  EXPECT_EQ(r->nextExperience, 900);
  EXPECT_EQ(r->gold, 60);
  EXPECT_EQ(App_LoadItemLevels((dir.path() / "none.txt").string().c_str()), 0);
}

}  // namespace
