// The hermetic soldiers form's rules: which soldier cards the left list holds, how two of them
// are chosen (one code, at most two, a click unchooses), which change the pair allows, what stops
// the change, and 3242's bytes.

#include "client/forms/hermetic_soldiers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/soldier_tables.h"
#include "client/world/game_state_access.h"

namespace {

// The first three become soldier cards in SetUp. The elite card is what the test's rule produces
// and the stone is the extra item it costs; the stray card matches no rule, and the plain item is
// no soldier at all.
constexpr std::int32_t kHsTestCard = 2202, kHsTestElite = 2204, kHsTestStray = 2205, kHsTestStone = 48725,
                       kHsTestPlain = 1001;

// The defaults pass each check of a change under the test's rule: level 6 against the required 5,
// in use and without a lock. A case then names just the value it wants to go wrong.
struct HsCardValues {
  std::int32_t level = 6, inUse = 1, lock = 0;
};

// Builds a bag item directly in its raw record. memcpy is used because fields start at odd offsets
// such as 29, 31 and 83, where a typed pointer would be misaligned.
CarriedItem* HsPutCard(std::int32_t slot, std::int32_t code, HsCardValues v = {}, std::uint32_t uid = 0) {
  CarriedItem* item = World_GetBagSlot(slot);
  // Clears what a former case left in the slot, so the fields not set below are zero.
  std::memset(item->raw, 0, sizeof item->raw);
  const auto c = static_cast<std::uint16_t>(code), one = std::uint16_t{1}, flags = std::uint16_t{1};
  const auto level = static_cast<std::uint16_t>(v.level);
  std::memcpy(item->raw + carried::kCode, &c, 2);
  std::memcpy(item->raw + carried::kFlags, &flags, 2);
  std::memcpy(item->raw + carried::kIdLow, &uid, 4);
  std::memcpy(item->raw + carried::kCount, &one, 2);
  std::memcpy(item->raw + 29, &level, 2);
  std::memcpy(item->raw + 31, &v.inUse, 4);
  std::memcpy(item->raw + 83, &v.lock, 4);
  return item;
}

class HermeticSoldier : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);  // the game state the bag lives in
    Tbl_ClearItemTable();
    for (const std::int32_t code : {kHsTestCard, kHsTestElite, kHsTestStray, kHsTestStone, kHsTestPlain}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(code);
      // The 0x2000 bit marks a soldier card. The stone and the plain item get 0 and so stay out of
      // the list, though they share the magic id 7.
      r.type = code == kHsTestCard || code == kHsTestElite || code == kHsTestStray ? 0x2000u : 0u;
      // This id is what a rule's dov_code is matched with: 7 has the rule below, while the stray
      // card's 9 has none.
      r.useMagicId = code == kHsTestStray ? 9 : 7;
      Tbl_PutItemRecord(r);
    }
    // The first lookup loads the game's rule file (none here); the test's rule replaces it.
    (void)Hermetic_GetChangeRecord(kHsTestCard);
    // The one rule: two soldiers of code 7, at level 5 or higher, change into item 2204 at the
    // cost of item 48725.
    DefTextScope rules(
        "[CNPC_ChangeItem]\r\ncode = 1\r\ndov_code = 7\r\ndov_level = 5\r\nitem_code = 2204\r\nnew_job_item = 48725\r\n",
        "CNPC_ChangeItem.txt");
    Tbl_ApplyChangeItemText(rules, "CNPC_ChangeItem.txt");
  }
  void TearDown() override {
    Tbl_ClearSoldierTables();
    Tbl_ClearItemTable();
    State_FreeAllForTest();
  }
  // Gives the chosen rows in list order, not in the order they were clicked.
  static std::vector<std::int32_t> Chosen(const HermeticModel& m) {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < m.soldiers.size(); ++i)
      if (m.soldiers[i].chosen) out.push_back(static_cast<std::int32_t>(i));
    return out;
  }
};

// The slots are filled as 4, 1, 0, 7, so a list kept in filling order would fail. Of the four
// items two are left out: the plain one for its type and 999 for having no record.
TEST_F(HermeticSoldier, TheListHoldsTheBagsSoldierCardsInSlotOrder) {
  HsPutCard(4, kHsTestCard);
  HsPutCard(1, kHsTestPlain);
  HsPutCard(0, kHsTestElite);
  HsPutCard(7, 999);  // no item record
  HermeticModel m;
  Hermetic_Refill(m);
  ASSERT_EQ(m.soldiers.size(), 2u);
  EXPECT_EQ(m.soldiers[0].slot, 0);
  EXPECT_EQ(m.soldiers[0].code, kHsTestElite);
  EXPECT_EQ(m.soldiers[1].slot, 4);
  // The row points at the bag's own record and does not hold a copy.
  EXPECT_EQ(m.soldiers[1].item, World_GetBagSlot(4));
}

TEST_F(HermeticSoldier, ChoosingFollowsTheClicks) {
  // Rows: 0 and 2 and 3 are 2202, 1 is 2204, 4 is a 2202-like card of a soldier without rule.
  struct Case {
    const char* what;
    std::vector<std::int32_t> clicks;
    std::vector<std::int32_t> chosen;
    std::size_t changes;
  };
  // Clicks 0, 2, 2, 3 run like this: 0 and 2 form a pair, the second click on 2 frees its place,
  // and 3 then completes a new pair. Rows 4 and 5 can be chosen together, yet offer no change
  // because their soldier has no rule.
  const Case cases[] = {
      {"one card", {0}, {0}, 0},
      {"a pair of one code", {0, 2}, {0, 2}, 1},
      {"another code is unchosen again", {0, 1}, {0}, 0},
      {"a third card is not chosen", {0, 2, 3}, {0, 2}, 1},
      {"a chosen card is unchosen", {0, 2, 0}, {2}, 0},
      {"after unchoosing another pair forms", {0, 2, 2, 3}, {0, 3}, 1},
      {"a pair without rule allows no change", {4, 5}, {4, 5}, 0},
      {"a click outside the list changes nothing", {0, 9}, {0}, 0},
  };
  for (const Case& c : cases) {
    HsPutCard(0, kHsTestCard);
    HsPutCard(1, kHsTestElite);
    HsPutCard(2, kHsTestCard);
    HsPutCard(3, kHsTestCard);
    HsPutCard(4, kHsTestStray);
    HsPutCard(5, kHsTestStray);
    HermeticModel m;
    Hermetic_Refill(m);
    ASSERT_EQ(m.soldiers.size(), 6u);
    // Clicks name rows of the list, not bag slots. The two agree here because slots 0 to 5 hold
    // nothing but soldier cards.
    for (std::int32_t click : c.clicks) Hermetic_ClickSoldier(m, click);
    EXPECT_EQ(Chosen(m), c.chosen) << c.what;
    EXPECT_EQ(m.changes.size(), c.changes) << c.what;
  }
}

TEST_F(HermeticSoldier, TheChangeRowCarriesTheRuleAndBothSoldiers) {
  HsPutCard(0, kHsTestCard, {.level = 6});
  // Level 4 is below the rule's 5, yet the row still appears: the pair decides what is offered,
  // and levels are left to Hermetic_CheckChange.
  HsPutCard(3, kHsTestCard, {.level = 4});
  HermeticModel m;
  Hermetic_Refill(m);
  Hermetic_ClickSoldier(m, 0);
  // Row 1 is the card in slot 3, as empty slots take no row.
  Hermetic_ClickSoldier(m, 1);
  ASSERT_EQ(m.changes.size(), 1u);
  const HermeticChangeRow& r = m.changes[0];
  EXPECT_EQ(r.itemCode, kHsTestElite);
  EXPECT_EQ(r.newJobItem, kHsTestStone);
  EXPECT_EQ(r.level, 5);
  EXPECT_EQ(r.firstLevel, 6);
  EXPECT_EQ(r.secondLevel, 4);
  EXPECT_EQ(r.first, World_GetBagSlot(0));
  EXPECT_EQ(r.second, World_GetBagSlot(3));
  Hermetic_SelectChange(m, 0);
  EXPECT_TRUE(m.changes[0].selected);
  // The server's notice reads the bag again: nothing stays chosen.
  Hermetic_Refill(m);
  EXPECT_TRUE(Chosen(m).empty());
  EXPECT_TRUE(m.changes.empty());
}

TEST_F(HermeticSoldier, TheChangeIsCheckedInOrder) {
  // A fixed time keeps the lock cases repeatable. It fits into 32 bits with the 60 seconds added,
  // which the card's lock field needs.
  constexpr std::int64_t kNow = 1'800'000'000;
  struct Case {
    const char* what;
    HsCardValues first, second;
    std::int32_t stones;
    std::int32_t refusal;
  };
  // The checks run in the order in use, level, lock, stone, and the first that fails gives the
  // number returned; 0 means the change may go ahead. The cards differ on locks: the first passes
  // once its time has run out, the second is refused for a lock of either kind.
  const Case cases[] = {
      {"everything fits", {}, {}, 1, 0},
      {"the first card is not in use", {.inUse = 0}, {}, 1, 20492},
      {"the second card is not in use", {}, {.inUse = 0}, 1, 20492},
      {"not in use goes before the level", {.level = 1, .inUse = 0}, {}, 1, 20492},
      {"the first card's level is short", {.level = 4}, {}, 1, 20493},
      {"the second card's level is short", {}, {.level = 4}, 1, 20493},
      {"the rule's level is enough", {.level = 5}, {.level = 5}, 1, 0},
      {"the first card is locked for ever", {.lock = -1}, {}, 1, 21328},
      {"the first card's lock has not run out", {.lock = static_cast<std::int32_t>(kNow + 60)}, {}, 1, 21328},
      {"the first card's lock has run out", {.lock = static_cast<std::int32_t>(kNow - 60)}, {}, 1, 0},
      {"the second card has any lock", {}, {.lock = static_cast<std::int32_t>(kNow - 60)}, 1, 21328},
      {"the lock goes before the stone", {.lock = -1}, {}, 0, 21328},
      {"no stone in the bag", {}, {}, 0, 20494},
  };
  for (const Case& c : cases) {
    const CarriedItem* a = HsPutCard(0, kHsTestCard, c.first);
    const CarriedItem* b = HsPutCard(1, kHsTestCard, c.second);
    // The stone's slot is written in both branches, because the case before may have left a stone
    // there.
    if (c.stones > 0)
      HsPutCard(2, kHsTestStone);
    else
      std::memset(World_GetBagSlot(2)->raw, 0, sizeof(CarriedItem));
    HermeticChangeRow change;
    change.level = 5;
    change.itemCode = kHsTestElite;
    change.newJobItem = kHsTestStone;
    EXPECT_EQ(Hermetic_CheckChange(a, b, change, kNow), c.refusal) << c.what;
  }
  // Here the extra item keeps its default. The last case above left two fitting cards and no stone
  // in the bag, so a result of 0 shows that no stone was looked for.
  HermeticChangeRow free;
  free.level = 1;
  EXPECT_EQ(Hermetic_CheckChange(World_GetBagSlot(0), World_GetBagSlot(1), free, kNow), 0)
      << "a rule without extra item needs no stone";
}

TEST_F(HermeticSoldier, TheRequestNamesBothCardsAndTheName) {
  struct Case {
    const char* what;
    std::string name;
    std::string sent;
  };
  const Case cases[] = {
      {"a short name", "Tiger", "Tiger"},
      {"fourteen bytes are kept", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},
      {"a longer name is cut", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMN"},
      {"a double-byte character is never split", "ABCDEFGHIJKLM\xA4\xA4", "ABCDEFGHIJKLM"},
  };
  CarriedItem a{}, b{};
  // Four different values, so that swapped words or swapped cards would be noticed.
  const std::uint32_t a1 = 0x101, a2 = 2, b1 = 0x103, b2 = 3;
  std::memcpy(a.raw + carried::kIdLow, &a1, 4);
  std::memcpy(a.raw + carried::kIdHigh, &a2, 4);
  std::memcpy(b.raw + carried::kIdLow, &b1, 4);
  std::memcpy(b.raw + carried::kIdHigh, &b2, 4);
  for (const Case& c : cases) {
    const auto p = Hermetic_BuildRename(7, &a, 12, &b, c.name.c_str());
    // Six words of four bytes make 24, followed by 15 bytes for the name: fourteen characters and
    // the closing NUL.
    ASSERT_EQ(p.size(), 39u);
    std::uint32_t words[6];
    std::memcpy(words, p.data(), sizeof words);
    // The first number passed, 7, leads the first card's three words, and 12 leads the second
    // card's.
    EXPECT_EQ(words[0], 7u);
    EXPECT_EQ(words[1], a2) << "the second word first";
    EXPECT_EQ(words[2], a1);
    EXPECT_EQ(words[3], 12u);
    EXPECT_EQ(words[4], b2);
    EXPECT_EQ(words[5], b1);
    const std::string name(reinterpret_cast<const char*>(p.data() + 24));
    // Thirteen letters and a double-byte character make 15 bytes. Cutting at fourteen would leave
    // half a character, so it is dropped whole and thirteen bytes are sent.
    EXPECT_EQ(name, c.sent) << c.what;
    // The rest of the name field must be zero up to the last byte, so no leftover memory is sent.
    // The unary plus turns the byte into an int, which gtest prints as a number.
    for (std::size_t i = 24 + c.sent.size(); i < 39; ++i) EXPECT_EQ(+p[i], 0) << c.what << " byte " << i;
  }
}

}  // namespace
