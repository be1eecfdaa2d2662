// The assistant's supply and soldier upkeep on a game state of its own: the buy amounts at shop 51
// (arrows by the bundle, the 9999 cap, the refusals), the sale of listed loot one item a second,
// the sell-all batches, the drop walk, the attribute point plan, the supply check, the soldier
// filter's level rule, the restore order and the stored-soldier wait. Requests are recorded
// through the world's request hook.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/engine_steps.h"
#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/assistant/trade_lists.h"
#include "client/assistant/upkeep.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/shop_tables.h"
#include "client/tables/state.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/npc_shop.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/time.h"
#include "tests/support/test_env.h"

namespace {

// Runs the assistant's upkeep steps against a prepared game state and checks the requests they
// send, by code and by payload offset. The fixture builds shop 51, the item records, a purse, a
// 40-slot bag and both trade lists, then installs a hook that appends each request to one global
// list. A test fills bag slots and settings, calls a step and reads that list back, clearing it
// between calls. The hook delivers nothing, so a test empties a sold slot by hand before it asks
// for the next step. Time is a headless tick that the tests set themselves.
struct SupplySent {
  int code;
  std::string payload;
};
std::vector<SupplySent> g_supplySent;
// The payload is copied with its explicit length, because it is binary and a zero byte would end a
// C string. It answers 1 for every request, so a step under test never meets a failed send.
std::int32_t SupplyRecord(int code, const void* payload, int length, int) {
  g_supplySent.push_back({code, std::string(static_cast<const char*>(payload), static_cast<std::size_t>(length))});
  return 1;
}
// Goes through memcpy because fields need not be aligned: request 3313 has the item's id at offset
// 2. The caller must keep at + 4 within the payload, which is why most tests check the size first.
std::int32_t SupplyI32(const std::string& p, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, p.data() + at, 4);
  return v;
}
std::int32_t SupplyU16(const std::string& p, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, p.data() + at, 2);
  return v;
}

// Shop 51's wares: potions, an elixir, the five arrows and the two recruits.
constexpr std::int32_t kSupplyWares[] = {1001, 1002, 1701, 1702, 1703, 1704, 1705, 6501, 6514};

// The game state, trade lists, settings, tables and hook are shared by the whole process, so both
// SetUp and TearDown reset them. Without that, a list or a hook left by one test would reach the
// next.
class AssistSupplies : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);  // allocates the zeroed game state
    Assist_ResetRuntimeForTest();
    Assist_Settings() = AssistSettings{};
    Tbl_ClearItemTable();
    Tbl_ClearShopTables();
    std::string items;
    // The order of the wares in this line gives each its place in the amounts of request 3191, so
    // it must stay the order that WarePosition searches.
    for (const std::int32_t w : kSupplyWares) items += (items.empty() ? "" : ",") + std::to_string(w);
    Tbl_LoadShopTable(dir_.Write("SHOPDATA.TXT", "[ini]\nshop_max=60\n[shop]\ncode=51\nitem=" + items + "\n").string().c_str());
    // Item 1003 gets a record here but is not among the shop's wares, so a refusal to buy it comes
    // from the shop's list and not from an unknown item.
    for (const std::int32_t code : {1001, 1002, 1003, 1701, 1705, 2001, 2002, 2003, 6501, 6514}) PutItem(code, 10);
    g_supplySent.clear();
    Msg_SetRequestSendHook(&SupplyRecord);
    os::headless::SetTick(tick_);
    // Fetched only after the players table load above has allocated the state. The pointer is good
    // until State_FreeAllForTest runs in TearDown.
    game_ = State_GetGameState();
    ASSERT_NE(game_, nullptr);
    game_->own.money = 1000000;
    game_->own.bagSlots = 40;
    World_SetPlayerHp(100);
    // Each buy line gives place, item, keep count and shop NPC. The lines cover a plain potion,
    // arrows sold by the bundle, an amount above 9999 and an item the shop lacks.
    Assist_BuildTradeListFromText(0, "[auto_buy]\nitem=1,1001,20,7\nitem=2,1701,25,7\nitem=3,1002,20000,0\n"
                                     "item=4,1003,5,0\n");
    Assist_BuildTradeListFromText(1, "[auto_sell]\nitem=1,2001,1\nitem=2,2002,2\n");
  }
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    State_FreeAllForTest();
    Assist_ResetRuntimeForTest();
    Assist_Settings() = AssistSettings{};
    Assist_BuildTradeListFromText(0, "");
    Assist_BuildTradeListFromText(1, "");
    Tbl_ClearItemTable();
    Tbl_ClearShopTables();
  }
  // A second call for the same code replaces the first record, which lets a test give a fixture
  // item another type. ASSERT_TRUE leaves only this helper on failure, not the calling test.
  static void PutItem(std::int32_t code, std::int32_t cost, std::uint32_t type = 0) {
    ItemRecord r;
    r.code = static_cast<std::uint16_t>(code);
    r.cost = cost;
    r.type = type;
    ASSERT_TRUE(Tbl_PutItemRecord(r));
  }
  // Zeroes the slot first, so nothing of an earlier item stays in its other fields. The id is made
  // from the slot, 0x1000 + slot: slot 5 gets 0x1005, and a payload then shows which slot was
  // chosen.
  CarriedItem& Put(std::int32_t slot, std::int32_t code, std::int32_t count, std::uint16_t flags = 0) {
    CarriedItem& c = game_->bag[slot];
    std::memset(&c, 0, sizeof c);
    const std::uint16_t code16 = static_cast<std::uint16_t>(code), count16 = static_cast<std::uint16_t>(count);
    std::memcpy(c.raw + carried::kCode, &code16, 2);
    std::memcpy(c.raw + carried::kFlags, &flags, 2);
    const std::uint32_t uid = 0x1000u + static_cast<std::uint32_t>(slot);
    std::memcpy(c.raw + carried::kIdLow, &uid, 4);
    std::memcpy(c.raw + carried::kCount, &count16, 2);
    return c;
  }
  void FillBag(std::int32_t code) {
    for (std::int32_t i = 0; i < State_GetBagSlots(&game_->own); ++i) Put(i, code, 1);
  }
  static std::vector<int> SentCodes() {
    std::vector<int> codes;
    for (const SupplySent& s : g_supplySent) codes.push_back(s.code);
    return codes;
  }
  // Gives the index into the forty amounts of request 3191. Item 1701 is at position 2, so its
  // amount is at byte 4 + 4 * 2 = 12. An item that is not sold gives -1, which matches no amount.
  static std::int32_t WarePosition(std::int32_t item) {
    for (std::size_t i = 0; i < std::size(kSupplyWares); ++i)
      if (kSupplyWares[i] == item) return static_cast<std::int32_t>(i);
    return -1;
  }
  GameState* game_ = nullptr;
  std::uint32_t tick_ = 100000;
  qvtest::TempDir dir_;
};

TEST_F(AssistSupplies, BuyingAtShop51AsksForWhatTheKeepCountLacks) {
  struct BuyCase {
    const char* name;
    std::int32_t entry;
    std::int32_t held;    // of the entry's item, in bag slot 0
    bool bagFull;
    std::int32_t result;
    std::int32_t amount;  // at the item's place in 3191; 0: nothing sent
  };
  // In the first row 25 - 3 = 22 arrows are lacking, which takes three bundles of ten, so the
  // amount counts bundles and is rounded up. The answers differ by outcome: 1 for a full order, 2
  // for one cut to 9999, -2 for an item not sold, 0 for a place past the list, and -4 for the
  // other refusals.
  const BuyCase cases[] = {
      {"arrows come in bundles of ten: 25 with 3 held asks for 3", 2, 3, false, 1, 3},
      {"20000 wanted sends 9999 and answers 2", 3, 0, false, 2, 9999},
      {"the keep count reached", 1, 20, false, -4, 0},
      {"more than the keep count", 1, 21, false, -4, 0},
      {"a potion short", 1, 19, false, 1, 1},
      {"the shop does not sell it", 4, 0, false, -2, 0},
      {"no free bag slot", 1, 0, true, -4, 0},
      {"a place beyond the list", 5, 0, false, 0, 0},
      {"place 0", 0, 0, false, -4, 0},
  };
  for (const BuyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(game_->bag, 0, sizeof game_->bag);
    g_supplySent.clear();
    const AssistTradeEntry* e = Assist_BuyList().Entry(c.entry);
    // Item 2003 is on neither trade list, so it takes up all the slots without counting towards
    // any keep count.
    if (c.bagFull) FillBag(2003);
    // Places 0 and 5 have no entry, so the pointer has to be checked before its item is read.
    if (e != nullptr && c.held > 0) Put(0, e->itemNumber, c.held);
    EXPECT_EQ(Assist_BuyAtShop51(c.entry), c.result);
    if (c.amount == 0) {
      EXPECT_TRUE(g_supplySent.empty());
      continue;
    }
    ASSERT_EQ(SentCodes(), std::vector<int>{3191});
    const std::string& p = g_supplySent[0].payload;
    // The payload is the shop code followed by forty 32-bit amounts: 4 + 40 * 4 = 164 bytes.
    ASSERT_EQ(p.size(), 164u);
    EXPECT_EQ(SupplyI32(p, 0), 51);
    const std::int32_t at = WarePosition(e->itemNumber);
    // Checks all forty amounts, so an amount at the wrong place or a second item ordered along
    // with it fails too.
    for (std::int32_t i = 0; i < 40; ++i) EXPECT_EQ(SupplyI32(p, 4 + 4 * static_cast<std::size_t>(i)), i == at ? c.amount : 0) << i;
    // Bought at the supply shop, the entry no longer names its shop NPC.
    EXPECT_EQ(+e->value2, 0);
  }
}

// The lists and the purse are still those of the fixture, so the missing shop alone gives -1, an
// answer apart from the -2 for an item the shop does not sell.
TEST_F(AssistSupplies, WithoutShop51NothingIsBought) {
  Tbl_ClearShopTables();
  EXPECT_EQ(Assist_BuyAtShop51(1), -1);
  EXPECT_TRUE(g_supplySent.empty());
}

// Item 1001 is short by 17 but held, so the step passes over it and begins at 1002, of which the
// bag has none. The last entry, 1701, is held with 40 and adds no request.
TEST_F(AssistSupplies, TheBuyingStepStartsAtTheFirstItemTheBagLacks) {
  Assist_BuildTradeListFromText(0, "[auto_buy]\nitem=1,1001,20,7\nitem=2,1002,5,0\nitem=3,1701,20,0\n");
  Put(0, 1001, 3);   // held, short: not the first to buy, so not bought
  Put(1, 1701, 40);  // the last entry is bought only when missing
  Assist_BuyListed();
  ASSERT_EQ(SentCodes(), std::vector<int>{3191});
  EXPECT_EQ(SupplyI32(g_supplySent[0].payload, 4 + 4 * WarePosition(1002)), 5);
  // Too dear for the purse: skipped.
  g_supplySent.clear();
  // The bag still lacks 1002, as nothing was delivered, so the purse is the only change. Five at
  // the record's cost of 10 come to 50.
  game_->own.money = 50;
  Assist_BuyListed();
  EXPECT_TRUE(g_supplySent.empty());
}

// Six slots with three items leave three free, above the reserve of 2, and nothing is sold. The
// fourth item brings the free count to 2 and starts a pass. From then on sellPending keeps the
// pass going although each sale frees a slot; otherwise it would stop after the first item.
TEST_F(AssistSupplies, ListedLootGoesOneItemASecondOnceTheBagReachesItsReserve) {
  Assist_Settings().bagReserve = 2;
  game_->own.bagSlots = 6;
  Put(0, 1001, 5);
  Put(1, 2001, 7);
  Put(2, 2002, 3);
  // Three slots free: above the reserve, and no pass under way.
  Assist_SellListed();
  EXPECT_TRUE(g_supplySent.empty());
  Put(3, 2003, 1);
  Assist_SellListed();
  ASSERT_EQ(SentCodes(), std::vector<int>{3313});
  const std::string& p = g_supplySent[0].payload;
  ASSERT_EQ(p.size(), 22u);
  // Slot 0 holds 1001, which is not on the sell list, so the first sale comes from slot 1. The
  // whole stack of 7 goes in one request, with the count at offset 18.
  EXPECT_EQ(SupplyU16(p, 0), 2001);
  EXPECT_EQ(SupplyI32(p, 2), 0x1001);
  EXPECT_EQ(SupplyI32(p, 10), 1);
  EXPECT_EQ(SupplyI32(p, 14), 1);
  EXPECT_EQ(SupplyI32(p, 18), 7);
  EXPECT_EQ(Assist_Runtime().sellPending, 1);
  // The server took it; the pass goes on while slots are above the reserve.
  std::memset(&game_->bag[1], 0, sizeof(CarriedItem));
  g_supplySent.clear();
  Assist_SellListed();
  ASSERT_EQ(SentCodes(), std::vector<int>{3313});
  EXPECT_EQ(SupplyU16(g_supplySent[0].payload, 0), 2002);
  EXPECT_EQ(Assist_Runtime().sellPending, 1);
  // Nothing listed is left: the walk reaches the last slot and the pass ends.
  std::memset(&game_->bag[2], 0, sizeof(CarriedItem));
  g_supplySent.clear();
  Assist_SellListed();
  EXPECT_TRUE(g_supplySent.empty());
  EXPECT_EQ(Assist_Runtime().sellPending, 0);
}

TEST_F(AssistSupplies, ProtectedEnhancedAndHighGradeItemsAreNotSold) {
  // A reserve of 60 is more than the 40 slots, so the bag is at its reserve however few items it
  // holds. That nothing is sent is then due to the items themselves.
  Assist_Settings().bagReserve = 60;
  PutItem(2001, 10, 0x40000000u);
  Put(0, 2001, 1);
  CarriedItem& enhanced = Put(1, 2002, 1);
  const std::uint16_t kind26 = 26;
  std::memcpy(enhanced.raw + carried::kExtraPairs + 4, &kind26, 2);
  Assist_SellList().Entry(2)->value2 = 1;  // a grade limit of 1
  // Both slots with 2002 use this record. Slot 1 has 0 in raw[69], which by the formula below
  // gives 0 + 10 - 16 = -6, under the limit, so its pair of kind 26 is what holds it back.
  Tbl_GetMutableItemRecord(2002)->costLevel = 10;
  Put(2, 2002, 1).raw[69] = 200;  // quality grade 200 / 16 + 10 - 16 = 6: above the limit
  Assist_SellListed();
  EXPECT_TRUE(g_supplySent.empty());
}

// Exactly 200 items is the edge of a batch: one message has to go out, with no empty one behind
// it. Its size is an 8-byte head plus 200 entries of 12 bytes, 2408 in all.
TEST_F(AssistSupplies, SellAllSendsTwoHundredEntriesAMessage) {
  game_->own.bagSlots = 200;
  Win_NpcShop_SetTalkNpc(33, 7);
  for (std::int32_t i = 0; i < 130; ++i) Put(i, 2001, 1 + i % 3);
  for (std::int32_t i = 130; i < 200; ++i) Put(i, 2002, 2);
  Assist_SellAll();
  ASSERT_EQ(SentCodes(), std::vector<int>{3192});
  const std::string& p = g_supplySent[0].payload;
  ASSERT_EQ(p.size(), 2408u);
  EXPECT_EQ(SupplyI32(p, 0), 33);
  EXPECT_EQ(SupplyI32(p, 4), 200);
  EXPECT_EQ(SupplyI32(p, 8), 1);             // the first entry's count
  // An entry starts with the count and has the item's id at offset 4. Checking entry 199 shows
  // that the last slot is in the message, in bag order.
  EXPECT_EQ(SupplyI32(p, 8 + 12 * 199 + 4), 0x1000 + 199);
  // One fewer slot: a message of 199, and never an empty second one.
  std::memset(&game_->bag[199], 0, sizeof(CarriedItem));
  g_supplySent.clear();
  Assist_SellAll();
  ASSERT_EQ(SentCodes(), std::vector<int>{3192});
  EXPECT_EQ(SupplyI32(g_supplySent[0].payload, 4), 199);
  // TearDown does not reset the talk NPC, so the test puts it back itself.
  Win_NpcShop_SetTalkNpc(-1, -1);
}

// The second value of a sell line is its mode. The walk passes slot 0, whose item has mode 1, and
// drops the full stack of 6 from slot 1.
TEST_F(AssistSupplies, TheDropWalkDropsTheFirstModeTwoItemWholly) {
  Put(0, 2001, 4);  // mode 1: sold, not dropped
  Put(1, 2002, 6);
  Assist_DropListed();
  ASSERT_EQ(SentCodes(), std::vector<int>{3082});
  EXPECT_EQ(SupplyU16(g_supplySent[0].payload, 0), 2002);
  EXPECT_EQ(SupplyI32(g_supplySent[0].payload, 18), 6);
  EXPECT_EQ(+Assist_Settings().value1081, 1);
  // A part of a slot: the count is cut to the slot's.
  g_supplySent.clear();
  // Slot 1 still holds its 6, because the recorded drop took nothing out of the bag. The 50 asked
  // for is therefore cut to 6.
  Assist_DropItem(2002, 50);
  ASSERT_EQ(SentCodes(), std::vector<int>{3082});
  EXPECT_EQ(SupplyI32(g_supplySent[0].payload, 18), 6);
}

// The alternative is used as soon as the plan's attribute is at its limit, without a look at the
// alternative's own limit. Only its range is checked, so 9 sends nothing.
TEST_F(AssistSupplies, AnUnspentPointGoesToThePlanOrItsAlternative) {
  struct PlanCase {
    const char* name;
    std::int32_t plan, alt;
    bool planFull;
    std::int32_t sent;  // attribute index sent; -1 none
  };
  const PlanCase cases[] = {
      {"the plan's attribute", 0, 3, false, 0},
      {"a full plan spends on the alternative", 1, 3, true, 3},
      {"the alternative even when it is full too", 2, 2, true, 2},
      {"an alternative outside 0..5 sends nothing", 4, 9, true, -1},
  };
  auto* own = reinterpret_cast<std::uint8_t*>(&game_->own);
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_supplySent.clear();
    game_->own.freePoints = 1;
    Assist_Settings().statPlan = c.plan;
    Assist_Settings().statPlanAlt = c.alt;
    for (int row = 0; row < 6; ++row) {
      // A row is full when its base equals the limit, here 50 of 50; the others stand at 10 of 50.
      // The offsets in kAttributeRows count bytes from the start of the player's own record.
      const std::uint16_t base = c.planFull && row == c.plan ? 50 : 10, limit = 50;
      std::memcpy(own + kAttributeRows[row].base, &base, 2);
      std::memcpy(own + kAttributeRows[row].limit, &limit, 2);
    }
    Assist_SpendStatPoints();
    if (c.sent < 0) {
      EXPECT_TRUE(g_supplySent.empty());
      continue;
    }
    ASSERT_EQ(SentCodes(), std::vector<int>{3047});
    ASSERT_EQ(g_supplySent[0].payload.size(), 2u);
    EXPECT_EQ(SupplyU16(g_supplySent[0].payload, 0), c.sent);
  }
  // No unspent point: nothing.
  g_supplySent.clear();
  game_->own.freePoints = 0;
  Assist_SpendStatPoints();
  EXPECT_TRUE(g_supplySent.empty());
}

// Each check runs only when its bit in optionWord3 is set, so the first call, with default
// settings, answers 0. Bit 0x100 reports 1 when the free slots are not more than the reserve: 40
// against 40 is short, 40 against 39 is not. Bit 0x4000 reports 3 for too few soldiers.
TEST_F(AssistSupplies, TheSupplyCheckNamesTheFirstShortage) {
  AssistSettings& s = Assist_Settings();
  EXPECT_EQ(Assist_CheckSupplies(), 0);
  s.optionWord3 = 0x100;
  s.bagReserve = 40;
  EXPECT_EQ(Assist_CheckSupplies(), 1);  // 40 free slots, 40 kept free
  s.bagReserve = 39;
  EXPECT_EQ(Assist_CheckSupplies(), 0);
  s.optionWord3 = 0x4000;
  s.minSoldiers = 1;
  EXPECT_EQ(Assist_CheckSupplies(), 3);
  Assist_Runtime().soldierPurchases[4].cardItem = 6501;  // a stored soldier counts
  EXPECT_EQ(Assist_CheckSupplies(), 0);
}

// Learning a level (3027) and raising the level in use (3029) are separate requests. The second
// comes only once the learned level is at maxLevel and the level in use is behind it, and it goes
// out with no merit at all.
TEST_F(AssistSupplies, SkillLearningAsksForOneSkillASecond) {
  struct LearnCase {
    const char* name;
    std::int32_t learned, level, merit;
    int code;  // the request sent; 0 none
  };
  const LearnCase cases[] = {
      {"enough merit learns the next level", 2, 2, 40, 3027},
      {"too little merit waits", 2, 2, 10, 0},
      {"a skill at its top raises the level in use", 5, 3, 0, 3029},
      {"the level in use at the top: nothing", 5, 5, 0, 0},
      {"not learned: nothing", 0, 0, 100, 0},
  };
  MagicRecord m;
  m.code = 40;
  m.maxLevel = 5;
  m.learnExp = 20;
  m.learnExpAdd = 10;  // level 2 -> 3 costs 30
  ASSERT_TRUE(Tbl_PutMagicRecord(m));
  for (const LearnCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_supplySent.clear();
    game_->learnedSkillLevels[40] = static_cast<std::uint8_t>(c.learned);
    game_->skillLevels[40] = static_cast<std::uint8_t>(c.level);
    game_->own.merit = static_cast<std::uint16_t>(c.merit);
    Assist_LearnSkills();
    if (c.code == 0) {
      EXPECT_TRUE(g_supplySent.empty());
      continue;
    }
    ASSERT_EQ(SentCodes(), std::vector<int>{c.code});
    EXPECT_EQ(SupplyU16(g_supplySent[0].payload, 4), 40);
  }
  // TearDown clears the item and shop tables by name but not this one.
  Tbl_ClearMagicTable();
}

TEST_F(AssistSupplies, TheTickRunsTheUpkeepStepsOnceASecond) {
  ASSERT_EQ(Obj_InitPool(16, nullptr, 0), 1);
  SceneObject* d = Obj_NewDefinition(2, 0);
  ASSERT_NE(d, nullptr);
  d->shapeId = -1;
  Obj_CommitBaseDefinitions();
  SceneObject* own = Obj_Create(100, 100, 2, 0);
  ASSERT_NE(own, nullptr);
  // The tick needs a player, so the object just created is registered as one by its handle.
  World_SetPlayerForTest(Obj_GetHandle(own), 4242);
  game_->own.head.action = 0;
  Assist_Settings().optionWord3 = 0x10000;  // buying
  Assist_Tick();                            // the first tick arms the timers
  EXPECT_TRUE(g_supplySent.empty());
  // The bag stays empty after the purchases, so a second run of the step would order everything
  // again. The tick at 3500 comes 499 ms after this one, and the unchanged count of three shows
  // that the timer held it back.
  os::headless::SetTick(tick_ + 3001);
  Assist_Tick();
  // The potion (keep 20), the arrows (three bundles) and the elixir (20000, cut to 9999) are
  // bought at shop 51; the last entry's item is not sold there.
  ASSERT_EQ(SentCodes(), (std::vector<int>{3191, 3191, 3191}));
  EXPECT_EQ(SupplyI32(g_supplySent[0].payload, 4 + 4 * WarePosition(1001)), 20);
  EXPECT_EQ(SupplyI32(g_supplySent[1].payload, 4 + 4 * WarePosition(1701)), 3);
  EXPECT_EQ(SupplyI32(g_supplySent[2].payload, 4 + 4 * WarePosition(1002)), 9999);
  os::headless::SetTick(tick_ + 3500);
  Assist_Tick();
  EXPECT_EQ(g_supplySent.size(), 3u);  // not again within the second
  // The player's handle refers to an object in the pool, so it is cleared before the pool is
  // freed.
  World_SetPlayerForTest(0, 0);
  Obj_FreePool();
}

// ---- soldiers ----

CarriedItem SoldierCard(std::int32_t code, std::uint16_t level) {
  CarriedItem c{};
  const std::uint16_t code16 = static_cast<std::uint16_t>(code), flags = 0x1;
  std::memcpy(c.raw + carried::kCode, &code16, 2);
  std::memcpy(c.raw + carried::kFlags, &flags, 2);
  std::memcpy(c.raw + 29, &level, 2);
  return c;
}

// Element 6 of the thresholds is the minimum level and element 0 the first of the others. Below
// the minimum only level 1 is kept, even with a first threshold of 999, while level 2 is released
// even with a threshold of 0. From the minimum upwards that 999 counts, so level 10 is released.
TEST_F(AssistSupplies, TheMinimumTrainingLevelDecidesBeforeEveryOtherThreshold) {
  struct KeepCase {
    const char* name;
    std::int32_t minLevel, firstThreshold;
    std::uint16_t level;
    bool kept;
  };
  const KeepCase cases[] = {
      {"level 1 under the minimum is kept", 10, 999, 1, true},
      {"level 2 under the minimum is released", 10, 0, 2, false},
      {"level 9 under the minimum is released", 10, 0, 9, false},
      {"no thresholds keep every soldier", 0, 0, 5, true},
      {"at the minimum the thresholds decide", 10, 999, 10, false},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    Assist_Settings().soldierThresholds[6] = c.minLevel;
    Assist_Settings().soldierThresholds[0] = c.firstThreshold;
    const CarriedItem card = SoldierCard(6501, c.level);
    EXPECT_EQ(Assist_IsSoldierWorthKeeping(&card), c.kept ? 6501 : 0);
  }
}

// The setting is an index into the fixed order 9817, 5413, 9818, 5414, 5415. That item moves to
// the front and the rest keep their order: 2 puts 9818 first. An index outside 0..4, such as 7 or
// -1, leaves the order as it is.
TEST_F(AssistSupplies, TheSecondRestoreTriesThePreferredItemFirst) {
  struct OrderCase {
    std::int32_t first;
    std::int32_t order[5];
  };
  const OrderCase cases[] = {
      {0, {9817, 5413, 9818, 5414, 5415}}, {2, {9818, 9817, 5413, 5414, 5415}},
      {4, {5415, 9817, 5413, 9818, 5414}}, {7, {9817, 5413, 9818, 5414, 5415}},
      {-1, {9817, 5413, 9818, 5414, 5415}},
  };
  for (const OrderCase& c : cases) {
    Assist_Settings().soldierRestoreFirst = c.first;
    std::int32_t order[5];
    Assist_RestoreOrder(order);
    EXPECT_EQ(std::vector<std::int32_t>(order, order + 5), std::vector<std::int32_t>(c.order, c.order + 5)) << c.first;
  }
}

// A bag slot of -1 asks to forget the stored soldiers. Before soldierMoveTime the call answers -1
// and keeps them; at exactly that tick it already goes through.
TEST_F(AssistSupplies, ForgettingStoredSoldiersWaitsForTheLastMove) {
  Assist_Runtime().soldierPurchases[0].cardItem = 6501;
  Assist_Runtime().soldierMoveTime = tick_ + 1000;
  EXPECT_EQ(Assist_StoreSoldierInBag(-1, 0), -1);
  EXPECT_EQ(Assist_HasStoredSoldiers(), 1);
  os::headless::SetTick(tick_ + 1000);
  EXPECT_EQ(Assist_StoreSoldierInBag(-1, 0), 1);
  EXPECT_EQ(Assist_HasStoredSoldiers(), 0);
}

// Both cards have the same item code, so only the name can tell them apart. The match ignores
// case: the record's "Archer" finds "ARCHER" in slot 5 and passes the "Bowman" card in slot 3.
TEST_F(AssistSupplies, AStoredSoldierComesBackFromItsCardByName) {
  AssistRuntime::SoldierPurchase& p = Assist_Runtime().soldierPurchases[2];
  p.cardItem = 6501;
  p.level = 12;
  p.slotIndex = 2;
  std::memcpy(p.name, "Archer", 6);
  CarriedItem& other = Put(3, 6501, 1, 0x1);
  std::memcpy(other.raw + carried::kCardName, "Bowman", 6);
  CarriedItem& card = Put(5, 6501, 1, 0x1);
  std::memcpy(card.raw + carried::kCardName, "ARCHER", 6);
  EXPECT_EQ(Assist_TakeStoredSoldiers(3), 3);
  ASSERT_EQ(SentCodes(), std::vector<int>{3108});
  const std::string& m = g_supplySent[0].payload;
  ASSERT_EQ(m.size(), 20u);
  // The request names the card by bag slot and by id, 5 and 0x1005, and has the soldier's place 2
  // at offset 12. The record is used up, so nothing is stored afterwards.
  EXPECT_EQ(SupplyI32(m, 0), 5);
  EXPECT_EQ(SupplyI32(m, 4), 0x1005);
  EXPECT_EQ(SupplyI32(m, 12), 2);
  EXPECT_EQ(SupplyI32(m, 16), 0);
  EXPECT_EQ(Assist_HasStoredSoldiers(), 0);
  EXPECT_EQ(Assist_TakeStoredSoldiers(11), 0);
}

}  // namespace
