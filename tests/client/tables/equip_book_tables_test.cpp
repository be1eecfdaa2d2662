/*
 * Loads equipment book, blessing, chance, achievement and title tables from temporary files and
 * checks their lookups and the bonus pairs they build. The pair checks turn a record's 15 slots
 * into a list of kind and value, so both content and order are compared. Loaded tables stay in the
 * process, so the fixture clears them and its problem sink around each case. The last test
 * compares two pair lists directly and loads no file.
 */
#include "client/tables/equip_book_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

class EquipBookTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearEquipBookTables();
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearEquipBookTables();
  }
  std::string Write(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }
  std::vector<std::int32_t> problems_;
  qvtest::TempDir dir_;
};

std::vector<std::pair<int, int>> PairsOf(const BonusPair16 (&pairs)[15]) {
  std::vector<std::pair<int, int>> out;
  // Slots of kind 0 are empty and are left out, so the expected lists name only the bonuses in
  // use.
  for (const BonusPair16& p : pairs)
    if (p.kind != 0) out.emplace_back(p.kind, p.value);
  return out;
}

// Builds one key per attribute, all with the same value, the condition under which bonuses may
// merge into one pair.
std::string Keys(const char* prefix, int value) {
  std::string s;
  for (const char* a : {"Slash", "Sting", "Break", "Arrow", "Fire", "Water", "God", "Evil"})
    s += std::string(prefix) + a + "=" + std::to_string(value) + "\n";
  return s;
}

TEST_F(EquipBookTables, BookSearchesRunOverEveryCode) {
  Tbl_LoadEquipBookTable(Write("EQUIPBOOK.txt",
                               "[EquipBook]\nid=5\ngroup=510\nrank=1\ntype=2\n[EquipBook]\nid=9\ngroup=520\nrank=1\n"
                               "type=2\n[EquipBook]\nid=4000\ngroup=7\nrank=3\ntype=5\nactiveID=12\n"
                               "[EquipBook]\nid=4001\ngroup=7\nrank=3\ntype=5\n")
                             .c_str());
  // Type 2 has the groups 510 and 520, and the answer is 20, so it is not the stored number;
  // Tbl_FindEquipBook below still takes the full 520. A type with no book gives 0.
  EXPECT_EQ(Tbl_GetEquipBookGroupOfType(2), 20);
  EXPECT_EQ(Tbl_GetEquipBookGroupOfType(5), 7);
  EXPECT_EQ(Tbl_GetEquipBookGroupOfType(6), 0);
  // Two blocks have type 5, but code 4001 lies past the last valid code, 4000, and is not stored.
  EXPECT_EQ(Tbl_CountEquipBookOfType(5), 1);
  const EquipBookRecord* found = Tbl_FindEquipBook(7, 3, 5);
  ASSERT_NE(found, nullptr);
  // The match sits at code 4000, so a search that stopped one short would miss it.
  EXPECT_EQ(found->activeID, 12);
  // Type 0 matches a book of any type, while a wrong type such as 4 finds nothing.
  EXPECT_EQ(Tbl_FindEquipBook(7, 3, 0), found);
  EXPECT_EQ(Tbl_FindEquipBook(7, 3, 4), nullptr);
  EXPECT_EQ(Tbl_FindEquipBook(520, 1, 0)->id, 9);
}

TEST_F(EquipBookTables, SkillAttacksNeverMergeButResistancesDo) {
  Tbl_LoadEquipBookTable(
      Write("EQUIPBOOK.txt", "[EquipBook]\nid=1\n" + Keys("SkillAttack_", 3) + "[EquipBook]\nid=2\n" +
                                 Keys("MagicResist_", 3) + "[EquipBook]\nid=3\nhp=0\nmp=4\nleech_st=1,2\n")
          .c_str());
  // Eight equal skill attacks keep their own kinds, 48 to 55, whereas eight equal resistances
  // shrink to the single kind 25.
  EXPECT_EQ(PairsOf(Tbl_GetEquipBookRecord(1)->pairs),
            (std::vector<std::pair<int, int>>{{48, 3}, {49, 3}, {50, 3}, {51, 3}, {52, 3}, {53, 3}, {54, 3}, {55, 3}}));
  EXPECT_EQ(PairsOf(Tbl_GetEquipBookRecord(2)->pairs), (std::vector<std::pair<int, int>>{{25, 3}}));
  // hp=0 makes no pair. The two numbers of leech_st share one 16-bit value with the first in the
  // high byte, so 1,2 gives 0x0102.
  EXPECT_EQ(PairsOf(Tbl_GetEquipBookRecord(3)->pairs), (std::vector<std::pair<int, int>>{{34, 4}, {61, 0x0102}}));
}

TEST_F(EquipBookTables, BlessingsReadTheirOwnKeys) {
  Tbl_LoadBlessTable(Write("ACCESSORYBLESSDATA.txt",
                           "[enchance]\ncode=4000\ngroup=3\nattack=5\neq_magic_attack_type=1,2,3\n"
                           "eq_magic_resist=2,4\n[enchance]\ncode=4001\nhp=1\n")
                         .c_str());
  const BlessRecord* r = Tbl_GetBlessRecord(4000);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->group, 3);
  // The attribute picks the kind and the last number is the value: 1,2,3 gives kind 8 with 3, and
  // resistance 2,4 gives kind 18 with 4.
  EXPECT_EQ(PairsOf(r->pairs), (std::vector<std::pair<int, int>>{{56, 5}, {8, 3}, {18, 4}}));
  EXPECT_EQ(Tbl_GetBlessRecord(4001), nullptr);
}

TEST_F(EquipBookTables, ChancesKeepOnlyPairs) {
  Tbl_LoadBlessProbTable(
      Write("ACCESSORYBLESSPROB.txt", "[probability]\ncode=3\nprob1=10,20\nprob3=1,2,3\nprob10=7,8\n").c_str());
  const BlessProbRecord* r = Tbl_GetBlessProbRecord(3);
  ASSERT_NE(r, nullptr);
  // Key probN fills row N - 1, so prob1 lands in row 0 and prob10 in row 9. The prob3 line has
  // three numbers instead of two, and its row stays 0.
  EXPECT_EQ(r->prob[0][1], 20);
  EXPECT_EQ(r->prob[2][0], 0);
  EXPECT_EQ(r->prob[9][0], 7);
}

TEST_F(EquipBookTables, AchievementListsByType) {
  Tbl_LoadEquipBookAchieveTable(Write("EquipBookAchieve.txt",
                                      "[EquipBook]\nid=9\ncount=4\ntype=1\n[EquipBook]\nid=3\ncount=2\ntype=1\n"
                                      "[EquipBook]\nid=4\ntype=2\n")
                                    .c_str());
  std::int32_t* list = nullptr;
  ASSERT_EQ(Tbl_ListEquipBookAchieveOfType(1, &list), 2);
  ASSERT_NE(list, nullptr);
  // The list comes in order of code, not of the file, where 9 stands before 3.
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[1], 9);
  // The caller owns the list and has to release it with Plat_Free.
  Plat_Free(list);
  // The pointer starts out as something other than null, so the null checked below must have been
  // written by the call itself.
  list = reinterpret_cast<std::int32_t*>(&list);
  EXPECT_EQ(Tbl_ListEquipBookAchieveOfType(7, &list), 0);
  EXPECT_EQ(list, nullptr);
}

TEST_F(EquipBookTables, TitlesNameTheirSkillKeysApart) {
  Tbl_LoadEquipBookActiveTable(
      Write("EQUIPBOOKACTIVE.txt", "[EquipBook]\nid=12\nname=5\ntitleColor=9\nskillid=40\nskillLevel=2\nadd_skill=1\n")
          .c_str());
  const EquipBookActiveRecord* r = Tbl_GetEquipBookActiveRecord(12);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->titleColor, 9);
  // The list is compared whole, so add_skill must not add a pair of its own beside the skill id,
  // kind 64, and its level, kind 65.
  EXPECT_EQ(PairsOf(r->pairs), (std::vector<std::pair<int, int>>{{64, 40}, {65, 2}}));
}

TEST_F(EquipBookTables, DiffBonusPairsWritesThePairsTheOtherLacks) {
  BonusPair16 pairs[15] = {{33, 5}, {34, 6}, {27, 1}};
  // The other list is flat, each kind followed by its value. It has (34, 6) in common with
  // `pairs`, but (27, 2) does not match (27, 1): both numbers must agree.
  std::uint16_t other[30] = {34, 6, 27, 2};
  // Room for 30 words covers the worst case, in which all 15 pairs are missing from the other
  // list.
  std::uint16_t out[30] = {};
  std::int32_t count = -1;
  Tbl_DiffBonusPairs(pairs, other, out, &count);
  // (33, 5) and (27, 1) are missing; the empty pairs are missing too unless the other has one.
  ASSERT_GE(count, 4);
  // The count is in words, not pairs, so two missing pairs give 4, and they keep the order they
  // have in `pairs`.
  EXPECT_EQ(out[0], 33);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(out[2], 27);
  EXPECT_EQ(out[3], 1);
  // The other list holds empty pairs, so the empty ones are not written.
  EXPECT_EQ(count, 4);
}

}  // namespace
