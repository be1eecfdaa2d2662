/*
 * Loads card collection, card group and draw definitions from temporary files and checks the
 * lookups on them. A card is known by its id in the text, by its npc_id and by its sequence, the
 * position of its block in the file; the owned bytes follow the sequence, while groups name cards
 * by id. The fixture clears the shared tables around each test, so a test starts with nothing
 * loaded.
 */
#include "client/tables/card_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

class CardTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearCardTables();
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearCardTables();
  }
  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }
  // The middle block has no id, so id 7 has sequence 1 and id 8 has sequence 3.
  void Cards() {
    Tbl_LoadCardCollectionTable(Write("CardCollection.txt",
                                      "[CardCollection]\nid=7\nnpc_id=1200\nicon=3\nrank=2\nname=9001\nHP=30\n"
                                      "[CardCollection]\nnpc_id=5\n"
                                      "[CardCollection]\nid=8\nnpc_id=1300\nadd_skill=300,33\nadd_skill=0,4\n")
                                    .c_str());
  }
  std::vector<std::int32_t> problems_;
  qvtest::TempDir dir_;
};

TEST_F(CardTables, ABlockWithoutIdUsesUpItsSequence) {
  Cards();
  EXPECT_EQ(Tbl_CountCards(), 2);
  const CardCollectionRecord* third = Tbl_FindCardByCode(3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->id, 8);
  EXPECT_EQ(third->bonuses[0].kind, 101);
  // Skill and level share one value, with the level in the low five bits: 300 x 32 + 1 = 9601.
  // Level 33 is stored as 1, which is what its low five bits hold.
  EXPECT_EQ(third->bonuses[0].value, (300 << 5) | 1);
  EXPECT_EQ(third->bonuses[1].kind, 0);  // skill 0 gives nothing
  // The argument is matched with the card's id, 8, not with its npc_id of 1300; the result is the
  // sequence, and 0 means not found.
  EXPECT_EQ(Tbl_GetCardIndexOfNpc(8), 3);
  EXPECT_EQ(Tbl_GetCardIndexOfNpc(99), 0);
  EXPECT_EQ(Tbl_FindCardByNpc(1200)->id, 7);
}

TEST_F(CardTables, MissingSequencesFallBackToTheEmptyLastSlot) {
  // Before a load the lookup gives null; after one, an absent sequence gives the shared empty
  // record, so callers must handle both.
  EXPECT_EQ(Tbl_FindCardByCode(1), nullptr);
  EXPECT_EQ(Tbl_CountCards(), 0);
  Cards();
  const CardCollectionRecord* none = Tbl_FindCardByCode(2);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none, Tbl_FindCardByCode(1499));
  EXPECT_EQ(none->name, 0);
  EXPECT_EQ(none->sequence, 0);
  std::int32_t icon = -1, rank = -1, name = -1;
  Tbl_GetCardInfoOfNpc(7, &icon, &rank, &name);
  EXPECT_EQ(icon, 3);
  EXPECT_EQ(rank, 2);
  EXPECT_EQ(name, 9001);
  Tbl_GetCardInfoOfNpc(70, &icon, &rank, &name);
  // The three outputs still held 3, 2 and 9001, so an unknown id has to overwrite them with zeros.
  EXPECT_EQ(icon + rank + name, 0);
}

TEST_F(CardTables, GroupsAreCompleteWhenEveryNamedCardIsOwned) {
  Cards();
  Tbl_LoadCardGroupTable(Write("CARDGROUP.txt",
                               "[CardGroup]\nid=1\ncard0=7\ncard1=8\nHP=5\n[CardGroup]\nid=2\n"
                               "[CardGroup]\nid=3\ncard0=99\n")
                             .c_str());
  std::vector<std::uint8_t> owned(1500, 0);
  EXPECT_EQ(Tbl_CountCardGroups(), 3);
  EXPECT_FALSE(Tbl_IsCardGroupComplete(1, owned.data()));
  // Owned bytes are indexed by sequence minus 1: byte 0 is id 7 and byte 2 is id 8.
  owned[0] = 1;
  owned[2] = 1;
  EXPECT_TRUE(Tbl_IsCardGroupComplete(1, owned.data()));
  EXPECT_TRUE(Tbl_IsCardGroupComplete(2, owned.data()));    // names no card
  EXPECT_TRUE(Tbl_IsCardGroupComplete(700, owned.data()));  // the empty last slot
  EXPECT_FALSE(Tbl_IsCardGroupComplete(3, owned.data()));   // a card no card has
  // Groups 1 and 2 count. The empty last slot passes as complete when asked for directly but is
  // not counted.
  EXPECT_EQ(Tbl_CountCompleteCardGroups(owned.data()), 2);
  EXPECT_EQ(State_CountOwnedCards(owned.data()), 2);
  EXPECT_EQ(Tbl_FindCardGroup(1)->bonuses[0].kind, 33);
}

TEST_F(CardTables, BonusOrderMergesAndDrops) {
  Tbl_LoadCardCollectionTable(
      Write("CardCollection.txt",
            "[CardCollection]\nid=1\nStr=2\nInt=2\nMind=2\nCon=2\nDex=2\nLeader=2\nMagicAttack_Slash=4\n"
            "MagicResist_Slash=1\nMagicResist_Sting=1\nMagicResist_Break=1\nMagicResist_Arrow=1\nMagicResist_Fire=1\n"
            "MagicResist_Water=1\nMagicResist_God=1\nMagicResist_Evil=1\nskill_attack_type=3,5\n"
            "skill_attack_type=3,7\nanti_function=3,9\nHP=0\nleech_mp=2,8\n")
          .c_str());
  const CardCollectionRecord* r = Tbl_FindCardByCode(1);
  ASSERT_NE(r, nullptr);
  // The list has its own order: leech_mp is last in the text but first here, packed as 2 x 256 +
  // 8. Six equal attributes merge into kind 7 and eight equal resistances into kind 25. The second
  // skill_attack_type of 3 replaces the first, anti_function 3 yields kinds 40 and 41, and HP=0
  // yields nothing.
  const std::vector<std::pair<int, int>> want = {{60, 0x0208}, {7, 2}, {8, 4}, {25, 1}, {50, 7}, {40, 9}, {41, 9}};
  std::vector<std::pair<int, int>> got;
  for (const CardBonus& b : r->bonuses)
    if (b.kind != 0) got.emplace_back(b.kind, b.value);
  EXPECT_EQ(got, want);
}

TEST_F(CardTables, SlotSearchesAndCodes) {
  CardBonus pairs[50] = {};
  pairs[3] = {33, 10};
  pairs[4] = {101, Tbl_PackCardCode(300, 33)};
  // Unused slots have kind 0, so a search for 0 must be refused or it would match the first of
  // them.
  EXPECT_EQ(Tbl_FindCardInSlots(0, pairs), -1);
  EXPECT_EQ(Tbl_FindCardInSlots(33, pairs), 3);
  EXPECT_EQ(Tbl_FindCardInSlots(34, pairs), -1);
  EXPECT_EQ(Tbl_FindCardCount(33, 10, pairs), 10);
  EXPECT_EQ(Tbl_FindCardCount(33, 11, pairs), 0);
  EXPECT_EQ(Tbl_FindCardCount(0, 0, pairs), 0);
  std::int32_t skill = 0, level = 0;
  Tbl_UnpackCardCode(pairs[4].value, &skill, &level);
  EXPECT_EQ(skill, 300);
  EXPECT_EQ(level, 1);
}

TEST_F(CardTables, DrawsInFileOrderUpToFiveHundred) {
  std::string text = "[DrawCard]\nid=4\ntotal_weight=10\ndrop_id_6=66\nshow_card_ID_3=8\n";
  for (int i = 0; i < 600; ++i) text += "[DrawCard]\nid=5\n";
  Tbl_LoadDrawCardTable(Write("CARDCOLLECTIONDRAW.txt", text).c_str());
  const DrawCardRecord* r = Tbl_GetDrawCardRecord(1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->waterGroup, 1);
  // Drop keys are stored at their number minus 2, show_card keys at their number minus 1.
  EXPECT_EQ(r->dropId[4], 66);
  EXPECT_EQ(r->showCardId[2], 8);
  EXPECT_NE(Tbl_GetDrawCardRecord(500), nullptr);
  EXPECT_EQ(Tbl_GetDrawCardRecord(501), nullptr);
  // Of 601 blocks 500 are kept; repeated ids are not merged, and record numbers start at 1.
  EXPECT_EQ(Tbl_CountDrawCards(), 500);
}

}  // namespace
