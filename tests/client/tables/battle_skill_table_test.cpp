/*
 * Checks how battle skill definition text is read and how battle skill books raise magic records.
 * The fixture fills the shared magic table with two magics, book text says which magic and
 * parameters a book scales, and Tbl_BuildBattleSkillMagics turns raw skill entries into a chain of
 * private magic copies. The tables and the problem sink belong to the process, so the tests clear
 * them when they finish and keep a DefTextScope open only while its text is applied. The tests
 * without the fixture cover the parameter numbers and the code limits, lists and level tables.
 */
#include "client/tables/battle_skill_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/tables/magic_table.h"
#include "client/tables/table_read.h"

namespace {

class BattleSkillMagic : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearBattleSkillTables();
    Tbl_ClearMagicTable();
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
    for (std::int32_t code : {120, 121}) {
      MagicRecord m;
      m.code = code;
      m.damage[0] = 100;
      m.hit = 90;
      Tbl_PutMagicRecord(m);
    }
  }
  void TearDown() override {
    Tbl_FreeMagicChain(&chain_);
    // The sink's lambda captured this fixture, so it is removed before problems_ is destroyed; a
    // problem reported later would otherwise write through a dangling pointer.
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearBattleSkillTables();
    Tbl_ClearMagicTable();
  }
  void Books(const std::string& text) {
    DefTextScope scope(text, "BattleSkillBook.txt");
    Tbl_ApplyBattleSkillBookText(scope);
  }
  // Battle skill entry e in use, book slot s holding (book, level).
  void SetBook(std::int32_t e, std::int32_t s, std::uint32_t book, std::uint32_t level) {
    const std::uint32_t inUse[2] = {1, 1};
    std::memcpy(skills_[e], inUse, sizeof inUse);
    // Slots are 12 bytes apart from byte 20, so slot 2 has its book at 44 and its level at 48.
    // Slots 0 to 5 fit an entry of 96 bytes; the level of slot 6 would land in the next entry.
    std::memcpy(skills_[e] + 20 + 12 * s, &book, 4);
    std::memcpy(skills_[e] + 24 + 12 * s, &level, 4);
  }
  MagicRecord* chain_ = nullptr;
  std::uint8_t skills_[4][96] = {};
  std::vector<std::int32_t> problems_;
};

TEST_F(BattleSkillMagic, BookLevelScalesTheParameterTruncated) {
  // Parameter 8 raises damage[0] from 100 and parameter 6 raises hit from 90. The negative value
  // tells truncation from rounding down: -4.5 gives 86 here, where rounding down would give 85.
  Books("[battleskill]\ncode=1\nlevel_max=10\nmagicCode=120\nparamID=8\nparamValue=7\nparamID2=6\nparamValue2=-9\n");
  SetBook(0, 0, 1, 5);
  Tbl_BuildBattleSkillMagics(&chain_, skills_);
  const MagicRecord* m = Tbl_GetMagicRecord(120, chain_);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m, Tbl_GetMagicRecord(120)) << "the chain holds a private copy";
  EXPECT_EQ(m->damage[0], 103) << "5 / 10 x 7 = 3.5 truncated";
  EXPECT_EQ(m->hit, 86) << "5 / 10 x -9 = -4.5 truncated toward zero";
  EXPECT_EQ(Tbl_GetMagicRecord(120)->damage[0], 100) << "the table record never changes";
}

TEST_F(BattleSkillMagic, BooksOfOneMagicAddUpOnOneCopy) {
  Books("[battleskill]\ncode=1\nlevel_max=10\nmagicCode=120\nparamID=8\nparamValue=10\n"
        "[battleskill]\ncode=2\nlevel_max=4\nmagicCode=120\nparamID=8\nparamValue=8\n"
        "[battleskill]\ncode=3\nlevel_max=0\nmagicCode=121\nparamID=8\nparamValue=8\n"
        "[battleskill]\ncode=4\nlevel_max=1\nmagicCode=999\nparamID=8\nparamValue=8\n");
  SetBook(0, 0, 1, 10);
  SetBook(2, 2, 2, 2);
  SetBook(1, 1, 3, 3);    // level_max 0 adds nothing but still copies the magic
  SetBook(3, 0, 4, 1);    // no such magic: skipped
  SetBook(3, 1, 77, 1);   // no such book: skipped
  Tbl_BuildBattleSkillMagics(&chain_, skills_);
  std::int32_t copies120 = 0, length = 0;
  for (const MagicRecord* r = chain_; r != nullptr; r = r->next, ++length) copies120 += r->code == 120;
  EXPECT_EQ(copies120, 1);
  // One node each for 120 and 121; magic 999 and book 77 add none.
  EXPECT_EQ(length, 2);
  // Book 1 at level 10 of 10 gives its full 10 and book 2 at level 2 of 4 gives half of 8, so 100
  // + 10 + 4 = 114.
  EXPECT_EQ(Tbl_GetMagicRecord(120, chain_)->damage[0], 114);
  EXPECT_EQ(Tbl_GetMagicRecord(121, chain_)->damage[0], 100);
  // An entry whose second word is 0 is not in use; a rebuild starts from an empty chain.
  std::memset(skills_[0] + 4, 0, 4);
  Tbl_BuildBattleSkillMagics(&chain_, skills_);
  // Only book 2 still counts, hence 100 + 4. Adding onto the old copy would have given 118.
  EXPECT_EQ(Tbl_GetMagicRecord(120, chain_)->damage[0], 104);
  Tbl_BuildBattleSkillMagics(nullptr, skills_);
  // A null source must leave the old chain alone, so the arguments have to be checked before the
  // chain is emptied.
  Tbl_BuildBattleSkillMagics(&chain_, nullptr);
  EXPECT_NE(chain_, nullptr) << "nothing happens without both";
}

TEST(BattleSkillParams, EachParameterRaisesItsField) {
  // Pointers to members pair each parameter number with the one field it must raise; the 32-bit
  // and 16-bit fields need separate tables because their pointer types differ.
  const struct {
    std::int32_t param;
    std::int32_t MagicRecord::*field;
  } words[] = {{1, &MagicRecord::attackRange}, {2, &MagicRecord::effectRange}, {3, &MagicRecord::centerRange},
               {4, &MagicRecord::expend}, {5, &MagicRecord::castDelay}, {10, &MagicRecord::powerUp},
               {11, &MagicRecord::spcStart}, {12, &MagicRecord::spcUp}, {13, &MagicRecord::addSt},
               {14, &MagicRecord::damageTimes}, {15, &MagicRecord::damageTimesAddLevel},
               {16, &MagicRecord::expendLevelAdd}, {17, &MagicRecord::damageLevelAdd}};
  for (const auto& w : words) {
    MagicRecord m;
    Tbl_AddMagicParam(&m, w.param, 5);
    EXPECT_EQ(m.*w.field, 5) << w.param;
  }
  const struct {
    std::int32_t param;
    std::uint16_t MagicRecord::*field;
  } halves[] = {{6, &MagicRecord::hit}, {7, &MagicRecord::damagex2}, {18, &MagicRecord::leechHp},
                {19, &MagicRecord::leechMp}, {20, &MagicRecord::leechSt}, {24, &MagicRecord::bookBonus}};
  for (const auto& h : halves) {
    MagicRecord m;
    // 0x10003 is 65539; only its low 16 bits, 3, fit the field.
    Tbl_AddMagicParam(&m, h.param, 0x10003);
    EXPECT_EQ(m.*h.field, 3) << h.param << " wraps in 16 bits";
  }
  MagicRecord m;
  Tbl_AddMagicParam(&m, 8, 1);
  Tbl_AddMagicParam(&m, 9, 2);
  Tbl_AddMagicParam(&m, 23, 4);
  // Parameter 32 reaches extraAttr[7] and 25 reaches extraAttr[0]: at both ends the index is the
  // number minus 25.
  Tbl_AddMagicParam(&m, 32, 6);
  Tbl_AddMagicParam(&m, 25, 7);
  EXPECT_EQ(m.damage[0], 1);
  EXPECT_EQ(m.damage[1], 2);
  EXPECT_EQ(m.attackDelay[2], 4);
  EXPECT_EQ(m.extraAttr[7], 6);
  EXPECT_EQ(m.extraAttr[0], 7);
  const MagicRecord before = m;
  for (std::int32_t other : {0, 33, -1, 1000}) Tbl_AddMagicParam(&m, other, 9);
  // Comparing the bytes up to next catches a stray write to any field laid out before it, not just
  // to the ones tested above.
  EXPECT_EQ(std::memcmp(&before, &m, offsetof(MagicRecord, next)), 0);
  Tbl_AddMagicParam(nullptr, 1, 1);
}

TEST(BattleSkillTables, ListsCodesDismantlingAndLevels) {
  std::vector<std::int32_t> problems;
  Tbl_SetProblemSink([&](const TableProblem& p) { problems.push_back(p.number); });
  std::string list61;
  // One number more than the 60 a list holds: the 61st is dropped and reported, and must not run
  // on into bookItem[1].
  for (int i = 1; i <= 61; ++i) list61 += (i > 1 ? "," : "") + std::to_string(i);
  {  // one definition text at a time: the database is the process's
    DefTextScope skills("[battleskill]\ncode=100\nbookItem_0=" + list61 + "\n[battleskill]\ncode=101\n", "BattleSkill.txt");
    Tbl_ApplyBattleSkillText(skills);
  }
  ASSERT_NE(Tbl_GetBattleSkillRecord(100), nullptr);
  EXPECT_EQ(Tbl_GetBattleSkillRecord(100)->bookItem[0][59], 60);
  EXPECT_EQ(Tbl_GetBattleSkillRecord(100)->bookItem[1][0], 0);
  // The list is the only problem reported; the block of code 101 is left out silently.
  EXPECT_EQ(problems, std::vector<std::int32_t>{tbl_problem::kBadList});
  EXPECT_EQ(Tbl_GetBattleSkillRecord(101), nullptr);
  {
    DefTextScope books("[battleskill]\ncode=1000\n[battleskill]\ncode=1001\n", "BattleSkillBook.txt");
    Tbl_ApplyBattleSkillBookText(books);
  }
  EXPECT_EQ(Tbl_GetBattleSkillBookRecord(100), nullptr);
  // Books accept codes up to 1000, where skills stop at 100.
  EXPECT_NE(Tbl_GetBattleSkillBookRecord(1000), nullptr);
  EXPECT_EQ(Tbl_GetBattleSkillBookRecord(1001), nullptr);

  {
    DefTextScope dismantle("[battleskill]\nitem=0\nget_item=1\n[battleskill]\nitem=55\nget_item=56\n"
                           "[battleskill]\nitem=55\nget_item=57\n",
                           "BattleSkillDismantling.txt");
    Tbl_ApplyBattleSkillDismantleText(dismantle);
  }
  // The block of item 0 is not stored, but both blocks of item 55 are; a search returns the first,
  // so 55 yields 56 and not 57.
  EXPECT_EQ(Tbl_GetBattleSkillDismantleCount(), 2);
  EXPECT_EQ(Tbl_FindBattleSkillDismantle(55), 0);
  EXPECT_EQ(Tbl_GetBattleSkillDismantleRecord(0)->getItem, 56);
  EXPECT_EQ(Tbl_FindBattleSkillDismantle(0), -1);
  EXPECT_EQ(Tbl_FindBattleSkillDismantle(9), -1);
  EXPECT_EQ(Tbl_GetBattleSkillDismantleRecord(2), nullptr);

  {
    DefTextScope levels("[rank]\nitem_max=2\nlevel=1,10\nlevel=2,20\n[book_level]\nitem_max=1\nlevel=1,7\n",
                        "Table_BattleSkillLevelUp.txt");
    Tbl_ApplyBattleSkillLevelText(levels);
  }
  EXPECT_EQ(Tbl_GetBattleSkillRankCount(), 2);
  EXPECT_EQ(Tbl_GetBattleSkillRankExp(2), 20);
  EXPECT_EQ(Tbl_GetBattleSkillBookLevel(1), 7);
  EXPECT_EQ(Tbl_GetBattleSkillLevelCount(), 0);
  EXPECT_EQ(Tbl_GetBattleSkillLevelExp(1), 999999999) << "a missing list";
  // The sink refers to the local vector, so it has to go before this function returns.
  Tbl_SetProblemSink(nullptr);
  Tbl_ClearBattleSkillTables();
}

}  // namespace
