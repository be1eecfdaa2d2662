// Synthesis and the NPC service framework on the game state: the keyword kinds, the picker's
// filters over the learned recipes, the maximum count and the candidate rules of the synthesis
// window, the 3142 layout with and without the option panel, and the length rules of the
// learned-recipe and service-result handlers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/tables/carried_items.h"
#include "client/tables/composite_table.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "client/tables/table_read.h"
#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/synthesis.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/platform/errors.h"
#include "tests/support/hud_pool.h"

namespace {

// The recipe text in SetUp repeats 1040, 1041 and 1042 as plain digits, so changing the herb, ore
// or tonic code here means changing it there too. The charm code must stay the one that option 4
// of list 0 selects.
constexpr std::int32_t kSynHerb = 1040, kSynOre = 1041, kSynTonic = 1042, kSynCharm = 9941, kSynSword = 1001,
                       kSynCard = 1030, kSynPlayer = 4321;

std::vector<std::pair<int, std::vector<std::uint8_t>>> g_synSent;
// Copies the bytes during the call, so a test can read the message after the sender's buffer is
// gone. The payload must hold at least length bytes.
std::int32_t RecordSynSend(int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_synSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
  return 1;
}
std::vector<std::string> g_synLog;
void RecordSynLog(const char* line) { g_synLog.emplace_back(line); }

// Writes straight into the bag slot: code at byte 0, uid at 4 and count at 12, with code and count
// cut to 16 bits. Zeroing first also drops old flags and the level byte. An open window is not
// told, so a test must apply a recipe or refresh before it looks.
CarriedItem* SynPut(std::int32_t slot, std::int32_t code, std::int32_t count, std::uint32_t uid = 0) {
  CarriedItem* item = World_GetBagSlot(slot);
  std::memset(item->raw, 0, sizeof item->raw);
  const auto c = static_cast<std::uint16_t>(code), n = static_cast<std::uint16_t>(count);
  std::memcpy(item->raw, &c, 2);
  std::memcpy(item->raw + 4, &uid, 4);
  std::memcpy(item->raw + 12, &n, 2);
  return item;
}

// Replaces the whole learned set rather than adding to it. Recipe n is bit (n - 1) % 8 of byte (n
// - 1) / 8: recipe 1 is bit 0 of byte 0, recipe 640 is bit 7 of byte 79. Codes must lie in 1 to
// 640, as 0 would give a negative shift.
void SynLearn(std::initializer_list<std::int32_t> codes) {
  std::uint8_t* bits = World_GetOwnCharacter()->recipes;
  std::memset(bits, 0, 80);
  for (std::int32_t n : codes) bits[(n - 1) / 8] |= static_cast<std::uint8_t>(1u << ((n - 1) % 8));
}

// Menus, tables, player and hooks are process-wide, so SetUp builds them from nothing and TearDown
// undoes them; otherwise one test's bag or recipes would show up in the next.
class SynthesisFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    World_SetPlayerForTest(0, kSynPlayer);
    Plat_SuppressMessageBoxes(1);
    Tbl_ClearItemTable();
    struct Row {
      std::int32_t code;
      std::uint32_t type, type2;
      std::uint16_t limitLevel;
    };
    // Only the sword has type bit 0x1 and a level, 10; the candidate cases lean on both. The
    // card's 0x2000 is what puts it in the service pick list.
    for (const Row& row : {Row{kSynHerb, 0, 0, 0}, Row{kSynOre, 0, 0, 0}, Row{kSynTonic, 0, 0, 0},
                           Row{kSynCharm, 0, 0, 0}, Row{kSynSword, 0x1, 0, 10}, Row{kSynCard, 0x2000, 0, 0}}) {
      ItemRecord r;
      r.code = static_cast<std::uint16_t>(row.code);
      r.type = row.type;
      r.type2 = row.type2;
      r.limitLevel = row.limitLevel;
      Tbl_PutItemRecord(r);
    }
    Tbl_ClearCompositeTables();
    // Recipes 1, 3 and 640 carry type bit 0x20 and are listed as make recipes, while 2 and 4 work
    // on an item. Codes 5 to 639 stay unfilled on purpose: the tests use 77 as a code that is in
    // range but has no recipe.
    const std::string table =
        "[ini]\nmax=640\n"
        "[composite]\ncode=1\nname=1\nitem=1040,2,1041,1\nresult=1042\namount=1\ntype=0x20\nfail_ratio=30\n"
        "[composite]\ncode=2\nname=2\nitem=1041,1\ntype=0x1\nbless=1\nfail_ratio=40\n"
        "[composite]\ncode=3\nname=3\nitem=1040,3\nresult=1042\namount=1\ntype=0x21\n"
        "[composite]\ncode=4\nname=4\nitem=1040,1\ntype=0x4\n"
        "[composite]\ncode=640\nname=5\nitem=1040,1\ntype=0x20\ntype2=0x400\n";
    DefTextScope text(table, "Composite_Table.txt");
    Tbl_ApplyCompositeText(text, "Composite_Table.txt");
    Win_NpcShop_ResetState();
    Win_Synthesis_ResetState();
    g_synSent.clear();
    g_synLog.clear();
    // The hooks go in last, so nothing sent or logged by the setup above reaches the recorders.
    Msg_SetRequestSendHook(&RecordSynSend);
    Net_SetWrongLengthSink(&RecordSynLog);
  }
  void TearDown() override {
    // Unhooked first, so that the resets below cannot write into the recorders.
    Msg_SetRequestSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    qvtest::StopHudPool();
    Menu_Init();
    Win_NpcShop_ResetState();
    Win_Synthesis_ResetState();
    Tbl_ClearCompositeTables();
    Tbl_ClearItemTable();
    State_FreeAllForTest();
    Plat_SuppressMessageBoxes(0);
  }
  // The scope marks the message code as being handled for the length of the call. The vector's
  // size is passed as the length, so a test picks a right or wrong length just by the bytes it
  // gives.
  template <class Handler>
  static void Deliver(Handler h, int code, const std::vector<std::uint8_t>& payload) {
    NetHandlingScope scope(code);
    h(payload.data(), static_cast<int>(payload.size()), 0, nullptr);
  }
  // Makes room for every recipe the table can hold, then cuts the vector to the count the picker
  // returned.
  static std::vector<std::int32_t> Listed(std::int32_t filter) {
    std::vector<std::int32_t> codes(kSynthesisRecipes);
    codes.resize(static_cast<std::size_t>(Win_SynthesisPicker_FillList(filter, codes.data(), kSynthesisRecipes)));
    return codes;
  }
};

TEST_F(SynthesisFixture, KeywordKindsNeedTheExactLowerCasePrefixAndIgnoreCaseAfterIt) {
  // The part after "robot_" must match as a whole, so "robot_lvupx" is no keyword. Null and empty
  // text give kind 0, like any unknown word.
  struct Case {
    const char* text;
    std::int32_t kind;
  } cases[] = {{"robot_lvup", 1},  {"robot_LVUP", 1},  {"ROBOT_lvup", 0}, {"Robot_lvup", 0},
               {"robot_rename", 2}, {"robot_Life", 3}, {"robot_free", 4}, {"robot_conv", 5},
               {"robot_lvupx", 0}, {"robot", 0},       {"", 0},           {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(Win_NpcService_KeywordKind(c.text), c.kind) << (c.text ? c.text : "null");
  EXPECT_EQ(Win_NpcService_KeywordTitle(1), 5000048);
  EXPECT_EQ(Win_NpcService_KeywordTitle(5), 5000353);
  EXPECT_EQ(Win_NpcService_KeywordTitle(0), 0);
}

TEST_F(SynthesisFixture, PickerListsOnlyLearnedRecipesOfTheFilterInCodeOrder) {
  SynLearn({1, 2, 3, 4, 640});
  // In this table filters 0 to 3 draw on the recipes with type bit 0x20 and filters 4 to 6 on
  // those without it. Filter 3 returns what 1 and 2 leave over: 1, 3 and 640 less 3 and 640 is 1.
  EXPECT_EQ(Listed(0), (std::vector<std::int32_t>{1, 3, 640}));
  EXPECT_EQ(Listed(1), (std::vector<std::int32_t>{3}));         // type bit 1 is a weapon bit
  EXPECT_EQ(Listed(2), (std::vector<std::int32_t>{640}));       // type2 0x400
  EXPECT_EQ(Listed(3), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(Listed(4), (std::vector<std::int32_t>{2, 4}));
  EXPECT_EQ(Listed(5), (std::vector<std::int32_t>{2}));
  EXPECT_EQ(Listed(6), (std::vector<std::int32_t>{4}));
  EXPECT_TRUE(Listed(7).empty());
  SynLearn({});
  for (std::int32_t f = 0; f <= 6; ++f) EXPECT_TRUE(Listed(f).empty()) << f;
}

TEST_F(SynthesisFixture, MaxTimesIsTheSmallestQuotientOfTheFilledIngredients) {
  // The herbs are split over two slots to show that stacks are summed: slot 0 alone would give 3 /
  // 2 = 1, not 2.
  SynPut(0, kSynHerb, 3);
  SynPut(5, kSynHerb, 2);
  SynPut(1, kSynOre, 2);
  EXPECT_EQ(Win_Synthesis_MaxTimes(1), 2);  // 5 herbs / 2, 2 ores / 1
  SynPut(1, kSynOre, 0);
  // A count of 0 still leaves the ore code in the slot; clearing the raw bytes makes the slot
  // truly empty.
  std::memset(World_GetBagSlot(1)->raw, 0, sizeof(CarriedItem));
  EXPECT_EQ(Win_Synthesis_MaxTimes(1), 0);
  // Recipe 3 needs herbs only, so the missing ore does not matter: 5 / 3 = 1.
  EXPECT_EQ(Win_Synthesis_MaxTimes(3), 1);
  // -1 means there is no such recipe, unlike 0, which means the recipe exists but the bag cannot
  // supply it.
  EXPECT_EQ(Win_Synthesis_MaxTimes(641), -1);
  EXPECT_EQ(Win_Synthesis_MaxTimes(77), -1);  // no block filled it
}

TEST_F(SynthesisFixture, CandidateRulesOfAnItemRecipe) {
  const CompositeRecord base = *Tbl_GetCompositeRecord(2);
  CarriedItem sword{};
  const std::uint16_t code = kSynSword;
  std::memcpy(sword.raw, &code, 2);
  // Each case changes one thing on a recipe of type 0x1 and a level 10 sword. In the level byte
  // case 0xFF reads as -1, so the sword counts as 10 - 1 = 9 and passes a limit of 9; read
  // unsigned it would be far above. Type 0x3 fits through bit 0x1, while 0x2 alone leaves no bit
  // to match.
  struct Case {
    const char* name;
    void (*recipe)(CompositeRecord&);
    void (*item)(CarriedItem&);
    bool candidate;
  } cases[] = {
      {"a sword of the recipe's type", [](CompositeRecord&) {}, [](CarriedItem&) {}, true},
      {"another type", [](CompositeRecord& r) { r.type = 0x4; }, [](CarriedItem&) {}, false},
      {"a broken item needs a repair recipe", [](CompositeRecord&) {},
       [](CarriedItem& i) { i.raw[2] |= carried::kFlagBroken; }, false},
      {"a repair recipe takes only broken items", [](CompositeRecord& r) { r.fixBroken = 1; }, [](CarriedItem&) {}, false},
      {"level above the recipe's", [](CompositeRecord& r) { r.equipItemLevel = 9; }, [](CarriedItem&) {}, false},
      {"level below the recipe's", [](CompositeRecord& r) { r.equipItemMinLevel = 11; }, [](CarriedItem&) {}, false},
      {"the signed level byte counts", [](CompositeRecord& r) { r.equipItemLevel = 9; },
       [](CarriedItem& i) { i.raw[71] = 0xFF; }, true},
      {"type bit 1 asks the other bits", [](CompositeRecord& r) { r.type = 0x3; }, [](CarriedItem&) {}, true},
      {"type bit 1 alone fits nothing", [](CompositeRecord& r) { r.type = 0x2; }, [](CarriedItem&) {}, false},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, so no edit leaks into the next one or into the table.
    CompositeRecord r = base;
    CarriedItem i = sword;
    c.recipe(r);
    c.item(i);
    EXPECT_EQ(Win_Synthesis_IsCandidate(r, 2, i), c.candidate) << c.name;
  }
}

TEST_F(SynthesisFixture, AnOpenWindowIgnoresRecipesOutsideTheTableAndShowsAMakeRecipesMaximum) {
  SynPut(0, kSynHerb, 4);
  SynPut(1, kSynOre, 2);
  ASSERT_NE(Menu_Open(MenuId_Synthesis, nullptr), nullptr);
  // 0, 641 and -1 lie outside the table and 77 is an unfilled entry; all must leave the window
  // empty.
  for (std::int32_t code : {0, 641, -1, 77}) {
    Win_Synthesis_ApplyRecipe(code);
    EXPECT_EQ(Win_Synthesis_ShownRecipe(), 0) << code;
  }
  Win_Synthesis_ApplyRecipe(1);
  EXPECT_EQ(Win_Synthesis_ShownRecipe(), 1);
  EXPECT_STREQ(Win_Synthesis_AmountText(), "1");
  EXPECT_EQ(Win_Synthesis_Maximum(), 2);
  // An item recipe lists the sword, in bag order, with amount 1 of 1.
  SynPut(7, kSynSword, 1, 0x7007);
  // The sword entered the bag after the window opened, so it is listed because applying a recipe
  // scans the bag again.
  Win_Synthesis_ApplyRecipe(2);
  EXPECT_EQ(Win_Synthesis_CandidateCount(), 1);
  EXPECT_EQ(Win_Synthesis_Maximum(), 1);
  Win_Synthesis_ChooseRow(0);
  // The selection is kept as the bag slot, 7, not as the list row, 0.
  EXPECT_EQ(Win_Synthesis_SelectedSlot(), 7);
}

TEST_F(SynthesisFixture, ConfirmSendsTwentyEightBytesAndTheCharmsOnlyWithTheOptionPanel) {
  World_SetPlayerMoney(1000);
  SynPut(0, kSynOre, 2);
  SynPut(3, kSynCharm, 1);
  SynPut(7, kSynSword, 1, 0x7007);
  Win_NpcShop_SetTalkNpc(5, -1);
  ASSERT_NE(Menu_Open(MenuId_Synthesis, nullptr), nullptr);
  // Chosen once before the loop, so both rounds hold the same charm and only panelFlags decides
  // whether its slot is sent.
  Win_Synthesis_ChooseOption(0, 4);  // charm A 9941, chosen while the panel is hidden
  ASSERT_EQ(Win_Synthesis_Options().value[0], kSynCharm);
  for (std::uint32_t panel : {0u, 1u}) {
    Win_Synthesis_Options().panelFlags = panel;
    // Confirm empties the window, so each round has to apply the recipe and choose the row again.
    Win_Synthesis_ApplyRecipe(2);
    Win_Synthesis_ChooseRow(0);
    g_synSent.clear();
    ASSERT_TRUE(Win_Synthesis_Confirm()) << panel;
    ASSERT_EQ(g_synSent.size(), 1u);
    ASSERT_EQ(g_synSent[0].first, kMsgSynthesis);
    const std::vector<std::uint8_t>& m = g_synSent[0].second;
    // This must stop the test on a mismatch, because the copy below reads a whole record out of
    // the vector.
    ASSERT_EQ(m.size(), 28u);
    MsgSynthesisRecord r;
    std::memcpy(&r, m.data(), sizeof r);
    // The unary plus hands gtest a promoted copy, so its reference parameters bind to a temporary
    // and not to a field inside the message record.
    EXPECT_EQ(+r.talkObject, 5u);
    EXPECT_EQ(+r.recipe, 2u);
    EXPECT_EQ(+r.amount, 1);
    std::uint32_t uid = 0;
    std::memcpy(&uid, r.itemUid, 4);
    EXPECT_EQ(uid, 0x7007u);
    // Slots are sent one-based, which leaves 0 free to mean no charm.
    EXPECT_EQ(+r.charmASlot, panel != 0 ? 4 : 0) << panel;  // bag slot 3 + 1
    EXPECT_EQ(+r.charmBSlot, 0);
    EXPECT_EQ(Win_Synthesis_ShownRecipe(), 0);  // the window empties until the outcome
    EXPECT_EQ(Win_Synthesis_Options().pendingRecipe, 2);
  }
  // Too little money sends nothing.
  World_SetPlayerMoney(499);
  // Same recipe, row and panel as in the last round that was sent, so only the money can be the
  // reason for the refusal.
  Win_Synthesis_ApplyRecipe(2);
  Win_Synthesis_ChooseRow(0);
  g_synSent.clear();
  EXPECT_FALSE(Win_Synthesis_Confirm());
  EXPECT_TRUE(g_synSent.empty());
}

TEST_F(SynthesisFixture, ARefreshAfterTheOutcomeShowsThePendingRecipeAgain) {
  World_SetPlayerMoney(1000);
  SynPut(0, kSynHerb, 4);
  SynPut(1, kSynOre, 2);
  ASSERT_NE(Menu_Open(MenuId_Synthesis, nullptr), nullptr);
  Win_Synthesis_ApplyRecipe(1);
  ASSERT_TRUE(Win_Synthesis_Confirm());
  EXPECT_EQ(Win_Synthesis_ShownRecipe(), 0);
  // Leaves the bag as one synthesis would leave its herbs: the maximum falls from 2 to min(2 / 2,
  // 2 / 1) = 1.
  SynPut(0, kSynHerb, 2);
  Win_Synthesis_Refresh();
  EXPECT_EQ(Win_Synthesis_ShownRecipe(), 1);
  EXPECT_EQ(Win_Synthesis_Maximum(), 1);
  // Refresh uses the pending recipe up, so it is brought back once only.
  EXPECT_EQ(Win_Synthesis_Options().pendingRecipe, 0);
}

TEST_F(SynthesisFixture, LearnedRecipesTakeExactlyEightyBytesAndTheNoticeFour) {
  std::vector<std::uint8_t> bits(80, 0);
  // 0x05 sets bits 0 and 2, which are recipes 1 and 3.
  bits[0] = 0x05;
  // With 79 bytes the message is dropped whole: the stored bits stay zero and one line is logged.
  Deliver(&Msg_OnCraftSlots, kMsgLearnedRecipes, std::vector<std::uint8_t>(bits.begin(), bits.end() - 1));
  EXPECT_EQ(World_GetOwnCharacter()->recipes[0], 0);
  EXPECT_EQ(g_synLog.size(), 1u);
  Deliver(&Msg_OnCraftSlots, kMsgLearnedRecipes, bits);
  EXPECT_EQ(World_GetOwnCharacter()->recipes[0], 0x05);
  g_synLog.clear();
  Deliver(&Msg_OnCraftNotice, kMsgCraftNotice, {3, 0, 0, 0, 0});
  EXPECT_EQ(g_synLog.size(), 1u);
}

TEST_F(SynthesisFixture, ServiceResultsCheckTheirLengthAndRefillThePickList) {
  SynPut(2, kSynCard, 1);
  // All three handlers are delivered under the same message code, since the test is about their
  // payload rules. List and log are cleared per handler, so an earlier result cannot satisfy a
  // later check.
  for (auto handler : {&Msg_OnNpcServiceResultA, &Msg_OnNpcServiceResultB, &Msg_OnNpcServiceResultC}) {
    Win_NpcShop_ClearPickList();
    g_synLog.clear();
    Deliver(handler, kMsgNpcServiceResultB, {1, 0, 0, 0});
    EXPECT_EQ(Win_NpcShop_PickList().count, 0);
    EXPECT_EQ(g_synLog.size(), 1u);
    // Two 32-bit values, low byte first; the second is the kind, here 3.
    Deliver(handler, kMsgNpcServiceResultB, {0, 0, 0, 0, 3, 0, 0, 0});
    EXPECT_EQ(Win_NpcShop_PickList().count, 1);  // class 2: the card
    // Kind 5 with the pick window closed only refills the list (class 1 or 4: not the card).
    Deliver(handler, kMsgNpcServiceResultB, {0, 0, 0, 0, 5, 0, 0, 0});
    // The list held the card a moment ago, so 0 shows that a refill starts from empty and does not
    // append.
    EXPECT_EQ(Win_NpcShop_PickList().count, 0);
    EXPECT_EQ(Menu_Get(39), nullptr);
  }
}

TEST_F(SynthesisFixture, ServiceOpenersNameTheNpcAndKeepTheTalkNpcId) {
  // The talk object starts at -1 and the id at 7; opening the hub for 42 must replace only the
  // first.
  Win_NpcShop_SetTalkNpc(-1, 7);
  Win_NpcServiceHub_OpenFor(42);
  EXPECT_EQ(Win_NpcShop_GetTalkObject(), 42);
  EXPECT_EQ(Win_NpcShop_GetTalkNpcId(), 7);
  EXPECT_NE(Menu_Get(MenuId_NpcServiceHub), nullptr);
}

}  // namespace
