// The assistant's supplies: the supply check that holds the fighting back, buying at shop 51 and
// at the NPC being talked to, selling and dropping listed loot, skill learning, attribute points,
// the quick items and ammunition. The lists are the trade lists (trade_lists.h).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "client/assistant/combat_world.h"
#include "client/assistant/engine_steps.h"
#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/assistant/trade_lists.h"
#include "client/assistant/upkeep.h"
#include "client/net/dispatch.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/shop_tables.h"
#include "client/tables/state_helpers.h"
#include "client/windows/character/skill_window.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/npc_shop.h"
#include "client/world/game_state_access.h"
#include "client/world/property_messages.h"
#include "client/world/scene_runner.h"
#include "client/world/world_requests.h"

namespace {

using namespace assistworld;

constexpr std::int32_t kSupplyShop = 51;
constexpr std::int32_t kArrowBundle = 1701;  // sold in bundles of ten
constexpr std::int32_t kMaxBuyAmount = 9999;
constexpr std::int32_t kQuiverSkill = 289;
constexpr std::uint32_t kRecordProtected = 0x40000000u;
constexpr std::uint32_t kRecordRangedWeapon = 0x2000000u;
constexpr std::int32_t kEnhancementExtra = 26;
// The ordinary item body's refinement and quality bytes.
constexpr std::size_t kRefinementByte = 68, kQualityByte = 69;
constexpr std::uint16_t kMsgAssistantItemDrop = 3313;

// The size is read afresh on each call, so the loops that use it as their bound follow a change in
// the bag's size.
std::int32_t BagSlots() { return State_GetBagSlots(World_GetOwnCharacter()); }
// A missing slot and an empty one both read as code 0, so a test against 0 covers both. Code that
// must tell them apart, such as Assist_CountFreeBagSlots, tests the pointer as well.
std::int32_t CodeAt(const CarriedItem* c) { return c == nullptr ? 0 : carried::Read16(c, carried::kCode); }
std::int32_t CountAt(const CarriedItem* c) { return c == nullptr ? 0 : carried::Read16(c, carried::kCount); }

// The special slot (property 56): item and count.
std::int32_t SpecialItem() { return Msg_GetPropertyValues().pair56[0]; }
std::int32_t SpecialCount() { return Msg_GetPropertyValues().pair56[1]; }
bool QuiverLearned() { return World_GetLearnedSkillLevel(kQuiverSkill) > 0; }

bool RangedWeaponEquipped() {
  const std::int32_t weapon = CodeAt(World_GetEquipSlot(0));
  const ItemRecord* r = weapon != 0 ? Tbl_GetItemRecord(weapon) : nullptr;
  return r != nullptr && (r->type & kRecordRangedWeapon) != 0;
}

std::int32_t FirstBagSlotOf(std::int32_t item) {
  // Empty slots also hold code 0. Without this test a search for "no item" would answer the first
  // empty slot as if it held something to use or drop.
  if (item == 0) return -1;
  for (std::int32_t i = 0; i < BagSlots(); ++i)
    if (CodeAt(World_GetBagSlot(i)) == item) return i;
  return -1;
}

// 3082 and 3313 share one layout: the whole count of a bag slot, or a part of it.
void SendDrop(std::uint16_t code, std::int32_t slot, std::int32_t count) {
  // The message starts zeroed, so the uid stays all zeros when the slot has none. Assist_DropItem
  // refuses such a slot before it comes here.
  MsgDropItem m{};
  m.item = static_cast<std::uint16_t>(CodeAt(World_GetBagSlot(slot)));
  if (const std::uint8_t* uid = World_GetItemUid(kContainerBag, slot)) std::memcpy(m.uid, uid, 8);
  m.container = 1;
  m.slot = slot;
  m.amount = count;
  World_SendRequestSerial(Net_NextSerial(), code, &m, sizeof m, 0);
}

// The position of the item in a shop's wares; -1 when the shop does not list it.
std::int32_t ShopPosition(const ShopRecord* shop, std::int32_t item) {
  // Item 0 is turned away so that it cannot match a ware entry that holds 0.
  if (shop == nullptr || item == 0) return -1;
  for (std::int32_t i = 0; i < kShopItems; ++i)
    if (shop->item[i] == item) return i;
  return -1;
}

// The amount rules both buys share: -4 when the bag holds enough or has no free slot, else 3191
// to `shopWord` with the amount at `position`: 1, or 2 when the amount was cut to 9999.
std::int32_t SendBuyAmount(std::int32_t shopWord, std::int32_t position, const AssistTradeEntry& e) {
  // Every stack is counted, because value1 is the total to be held and not the amount to buy.
  const std::int32_t have = Assist_CountItem(e.itemNumber, 1);
  if (have >= e.value1) return -4;
  std::int32_t need = e.value1 - have;
  // From here on the need is in bundles, rounded up. With 95 wanted and 60 held, 35 are missing
  // and (35 + 9) / 10 orders 4 bundles, which is 40 arrows.
  if (e.itemNumber == kArrowBundle) need = (need + 9) / 10;
  // A free slot is required even when the bag already holds a stack of the same item.
  if (need == 0 || World_FindFreeBagSlot() < 0) return -4;
  MsgBuyRecord m{};
  m.shop = shopWord;
  // The amounts run parallel to the shop's wares, so the position found by ShopPosition picks the
  // item and the zeros elsewhere order nothing.
  m.amounts[position] = std::min(need, kMaxBuyAmount);
  World_SendRequest(kMsgBuy, &m, sizeof m, 0);
  return need > kMaxBuyAmount ? 2 : 1;
}

// Only slots of kind 1 are judged; others never count as empty. The first stack is enough to
// count, since the question is only whether something is left.
bool QuickSlotEmpty(const AssistSlot& slot) { return slot.kind == 1 && Assist_CountItem(slot.id, 0) == 0; }

// A bag item the sell and drop walks may take: no enhancement, no protected record.
bool Sellable(const CarriedItem* c) {
  // Callers must rule out code 0 first: once a record is found, c is dereferenced for its extra
  // pairs.
  const ItemRecord* r = Tbl_GetItemRecord(CodeAt(c));
  return r != nullptr && (r->type & kRecordProtected) == 0 &&
         Tbl_FindExtraIndex(kEnhancementExtra, c->raw + carried::kExtraPairs) < 0;
}

// The limit is exclusive and 0 means no limit. With a limit of 30, an item of grade 29 may go and
// one of grade 30 is kept.
bool UnderGradeLimit(const CarriedItem* c, const AssistTradeEntry* e) {
  return e->value2 == 0 || Assist_ItemGrade(c) < e->value2;
}

// The first bag slot of listed loot the sell and drop walks take: no enhancement, no protected
// record, a sell entry of mode 2 (or 1 too) whose grade limit it stays under; -1 none.
std::int32_t FirstListedLoot(std::int32_t includeMode1) {
  for (std::int32_t i = 0; i < BagSlots(); ++i) {
    const CarriedItem* c = World_GetBagSlot(i);
    if (CodeAt(c) == 0 || !Sellable(c)) continue;
    // Entry numbers start at 1, so 0 means not listed. Only the first matching entry's grade limit
    // is applied; a later entry for the same item is not consulted.
    const std::int32_t n = Assist_FindSellEntry(CodeAt(c), includeMode1);
    if (n != 0 && UnderGradeLimit(c, Assist_SellList().Entry(n))) return i;
  }
  return -1;
}

}  // namespace

std::int32_t Assist_CountFreeBagSlots() {
  std::int32_t free = 0;
  for (std::int32_t i = 0; i < BagSlots(); ++i)
    if (World_GetBagSlot(i) != nullptr && CodeAt(World_GetBagSlot(i)) == 0) ++free;
  return free;
}

// With `all` at 0 the count stops at the first stack found. The special slot is added in either
// case, but only once the quiver skill is learned.
std::int32_t Assist_CountItem(std::int32_t item, std::int32_t all) {
  if (item == 0) return 0;
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < BagSlots(); ++i) {
    const CarriedItem* c = World_GetBagSlot(i);
    if (CodeAt(c) != item) continue;
    count += CountAt(c);
    if (all == 0) break;
  }
  if (QuiverLearned() && SpecialItem() == item) count += SpecialCount();
  return count;
}

// The checks run in a fixed order and the first failure is the answer: 1 for bag space, 2 for an
// empty quick slot, 3 for too few soldiers, 4 for no ammunition. It is not a pure test, since its
// last part may send requests to equip ammunition.
std::int32_t Assist_CheckSupplies() {
  AssistSettings& s = AwSettings();
  // Reaching the reserve already counts as full: with a reserve of 3, three free slots answer 1.
  if ((s.optionWord3 & 0x100u) && Assist_CountFreeBagSlots() <= s.bagReserve) return 1;
  if (s.optionWord3 & 0x2000u) {
    if (Assist_TestRunFlags(0x10) && (QuickSlotEmpty(s.quickUseD) || QuickSlotEmpty(s.quickUseE))) return 2;
    if (Assist_TestRunFlags(0x20) && QuickSlotEmpty(s.quickUseF)) return 2;
  }
  if ((s.optionWord3 & 0x4000u) && s.minSoldiers != 0) {
    // Purchase records that name a card item count as soldiers too. With a minimum of 3, two
    // active soldiers and one such record pass.
    std::int32_t soldiers = Assist_CountActiveSoldiers();
    for (const AssistRuntime::SoldierPurchase& p : AwRun().soldierPurchases)
      if (p.cardItem != 0) ++soldiers;
    if (soldiers < s.minSoldiers) return 3;
  }
  if (RangedWeaponEquipped()) {
    // Ammunition already in place is replenished from the bag with the same item. Finding none
    // there is no failure as long as the slot still holds some.
    if (SpecialItem() != 0 && SpecialCount() != 0) {
      Assist_EquipAmmo(SpecialItem());
    } else {
      bool loaded = false;
      // The bag is searched from the highest arrow code down and the first kind found is loaded,
      // so 1701 is used only when none of the others is carried.
      for (const std::int32_t arrow : {1705, 1704, 1703, 1702, 1701}) {
        if (FirstBagSlotOf(arrow) < 0) continue;
        Assist_LoadAmmo(arrow);
        loaded = true;
        break;
      }
      if (!loaded) return 4;
    }
  }
  return 0;
}

// ---- buying ----

void Assist_BuyListed() {
  AssistTradeList& list = Assist_BuyList();
  // The money is read once, so each entry is held against the same sum, whatever the entries
  // before it have ordered.
  const std::uint32_t money = World_GetPlayerMoney();
  bool buying = false;
  for (std::int32_t n = 1; n <= list.Count(); ++n) {
    const AssistTradeEntry* e = list.Entry(n);
    if (e == nullptr || e->value1 == 0) continue;
    const ItemRecord* r = Tbl_GetItemRecord(e->itemNumber);
    const std::int64_t price = r != nullptr ? static_cast<std::uint32_t>(r->cost) : 0;
    // The price of the whole wanted amount must stay below the money, even when only part of it is
    // missing. 200 pieces at 50 need more than 10000. The product is taken in 64 bits so that
    // large amounts cannot overflow.
    if (static_cast<std::int64_t>(e->value1) * price >= static_cast<std::int64_t>(money)) continue;
    const bool missing = Assist_CountItem(e->itemNumber, 1) == 0;
    // Buying starts at the first entry of which nothing is left. Later entries are then topped up
    // as well, except that the last one must itself be missing. If A, C and D are partly held and
    // B is gone, B and C are ordered while A and D are passed over.
    if (!buying) {
      if (!missing) continue;
      buying = true;
    } else if (n == list.Count() && !missing) {
      continue;
    }
    Assist_BuyAtShop51(n);
  }
}

// Answers 1 or 2 when an order was sent, 0 once the entry number is past the list's end, -1
// without the shop's record, -2 when the shop does not sell the item and -4 when there is nothing
// to buy.
std::int32_t Assist_BuyAtShop51(std::int32_t entry) {
  const ShopRecord* shop = Tbl_GetShopRecord(kSupplyShop);
  if (shop == nullptr) return -1;
  AssistTradeList& list = Assist_BuyList();
  AssistTradeEntry* e = list.Entry(entry);
  if (e == nullptr) return entry > list.Count() ? 0 : -4;
  // Bought at the supply shop, the entry no longer names its shop NPC.
  e->value2 = 0;
  if (e->value1 == 0) return -4;
  const std::int32_t position = ShopPosition(shop, e->itemNumber);
  if (position < 0) return -2;
  return SendBuyAmount(kSupplyShop, position, *e);
}

// Shares its answers with Assist_BuyAtShop51 and adds two: -3 when the entry belongs to another
// NPC and -5 when the city's rate is over the set limit. Here -1 also covers having no open talk.
std::int32_t Assist_BuyEntry(std::int32_t entry) {
  const std::int32_t talk = Win_NpcShop_GetTalkObject();
  const ShopRecord* shop = talk >= 0 ? Tbl_GetShopRecord(talk) : nullptr;
  if (Win_NpcShop_GetServiceType() == -1 || talk == -1 || shop == nullptr) return -1;
  const AssistSettings& s = AwSettings();
  // A limit of 0 switches the test off, and a stage without a city entry passes. A rate equal to
  // the limit is still accepted.
  if (s.maxTaxRate != 0) {
    const std::uint8_t* city = State_GetCityEntry(World_GetStageCode());
    if (city != nullptr && city[6] > s.maxTaxRate) return -5;
  }
  AssistTradeList& list = Assist_BuyList();
  const AssistTradeEntry* e = list.Entry(entry);
  if (e == nullptr) return entry > list.Count() ? 0 : -4;
  if (e->value1 == 0) return -4;
  if (e->value2 != Win_NpcShop_GetTalkNpcId()) return -3;
  const std::int32_t position = ShopPosition(shop, e->itemNumber);
  if (position < 0) return -2;
  return SendBuyAmount(talk, position, *e);
}

std::int32_t Assist_NextItemToBuy(std::int32_t npcId) {
  AssistTradeList& list = Assist_BuyList();
  for (std::int32_t n = 1; n <= list.Count(); ++n) {
    const AssistTradeEntry* e = list.Entry(n);
    // Entries are tied to an NPC by value2, so those that Assist_BuyAtShop51 has cleared are
    // passed over for any NPC id other than 0.
    if (e == nullptr || e->value2 != npcId) continue;
    if (static_cast<std::uint16_t>(Assist_CountItem(e->itemNumber, 1)) < e->value1) return e->itemNumber;
  }
  return 0;
}

// ---- selling and dropping ----

std::int32_t Assist_FindSellEntry(std::int32_t item, std::int32_t includeMode1) {
  AssistTradeList& list = Assist_SellList();
  for (std::int32_t n = 1; n <= list.Count(); ++n) {
    const AssistTradeEntry* e = list.Entry(n);
    if (e == nullptr || e->itemNumber != item) continue;
    // Mode 2 always matches, mode 1 only on request. An entry in another mode does not end the
    // search, so a later entry for the same item can still match.
    if (e->value1 == 2 || (includeMode1 != 0 && e->value1 == 1)) return n;
  }
  return 0;
}

void Assist_SellListed() {
  AssistRuntime& run = AwRun();
  // sellPending keeps a pass going once it has begun. With a reserve of 5 it starts at five free
  // slots and goes on when a sixth comes free, until no listed loot is found or the last slot is
  // reached. Each call sends at most one stack.
  if (Assist_CountFreeBagSlots() <= AwSettings().bagReserve) run.sellPending = 1;
  else if (run.sellPending != 1) return;
  // The walk that reaches the last slot ends the pass.
  const std::int32_t i = FirstListedLoot(1);
  if (i < 0 || i == BagSlots() - 1) run.sellPending = 0;
  if (i >= 0) SendDrop(kMsgAssistantItemDrop, i, CountAt(World_GetBagSlot(i)));
}

void Assist_SellAll() {
  AssistTradeList& list = Assist_SellList();
  const std::int32_t talk = Win_NpcShop_GetTalkObject();
  if (list.Count() == 0 || talk < 0) return;
  MsgSellRecord m{};
  m.shop = talk;
  const auto flush = [&] {
    if (m.count == 0) return;
    World_SendRequest(kMsgSell, &m, sizeof m, 0);
    // The reset brings the count back to 0 and wipes the old uids. It also wipes the shop, which
    // therefore has to be set again for the next batch.
    m = MsgSellRecord{};
    m.shop = talk;
  };
  for (std::int32_t n = 1; n <= list.Count(); ++n) {
    const AssistTradeEntry* e = list.Entry(n);
    // Matching goes by item number and mode alone; the grade limit and the tests of Sellable
    // belong to the walks through FirstListedLoot.
    if (e == nullptr || (e->value1 != 1 && e->value1 != 2)) continue;
    const std::int32_t first = FirstBagSlotOf(e->itemNumber);
    if (first < 0) continue;
    for (std::int32_t i = first; i < BagSlots(); ++i) {
      const CarriedItem* c = World_GetBagSlot(i);
      if (CodeAt(c) != e->itemNumber) continue;
      MsgSellRecord::Entry& out = m.entries[m.count++];
      out.amount = CountAt(c);
      if (const std::uint8_t* uid = World_GetItemUid(kContainerBag, i)) std::memcpy(out.uid, uid, 8);
      // Sending as soon as the message is full keeps the next write to entries[m.count++] within
      // the array. The flush after the loops sends the remainder, or nothing if no entry is left.
      if (m.count == kPickListEntries) flush();
    }
  }
  flush();
}

std::int32_t Assist_ResolveTradeConflict() {
  AssistTradeList& buy = Assist_BuyList();
  for (std::int32_t n = 1; n <= buy.Count(); ++n) {
    const AssistTradeEntry* e = buy.Entry(n);
    if (e == nullptr) continue;
    const std::int32_t s = Assist_FindSellEntry(e->itemNumber, 1);
    if (s == 0) continue;
    // Mode 0 hides the entry from Assist_FindSellEntry, so buying wins. One conflict is settled
    // per call, and calling until the answer is 0 clears them all.
    Assist_SellList().Entry(s)->value1 = 0;
    return e->itemNumber;
  }
  return 0;
}

void Assist_DropListed() {
  AwSettings().value1081 = 1;
  const std::int32_t i = FirstListedLoot(0);
  if (i >= 0) SendDrop(kMsgDropItem, i, CountAt(World_GetBagSlot(i)));
}

void Assist_DropSellList() {
  if ((AwSettings().optionWord3 & 0x8000u) == 0) return;
  for (std::int32_t i = 0; i < BagSlots(); ++i) {
    const CarriedItem* c = World_GetBagSlot(i);
    const ItemRecord* r = Tbl_GetItemRecord(CodeAt(c));
    // The mask includes the protected bit that Sellable tests, along with further type bits. Only
    // mode 2 entries qualify, and their grade limit plays no part here.
    if (r == nullptr || (r->type & 0x401f4001u) != 0 || Assist_FindSellEntry(CodeAt(c), 0) == 0) continue;
    Assist_DropItem(CodeAt(c), CountAt(c));
  }
}

void Assist_DropItem(std::int32_t item, std::int32_t count) {
  const std::int32_t slot = FirstBagSlotOf(item);
  if (slot < 0) return;
  // The drop is confined to the first stack of the item: asking for 20 when that stack holds 5
  // sends 5.
  count = std::min(count, CountAt(World_GetBagSlot(slot)));
  const std::uint8_t* uid = World_GetItemUid(kContainerBag, slot);
  static constexpr std::uint8_t kNoUid[8] = {};
  if (count <= 0 || uid == nullptr || std::memcmp(uid, kNoUid, 8) == 0) return;
  SendDrop(kMsgDropItem, slot, count);
}

std::int32_t Assist_ItemGrade(const CarriedItem* item) {
  const ItemRecord* r = item != nullptr ? Tbl_GetItemRecord(CodeAt(item)) : nullptr;
  if (r == nullptr) return 0;
  std::int32_t refined = 0;
  if (carried::Read16(item, carried::kFlags) & 0x200u) {
    const std::uint8_t b = item->raw[kRefinementByte];
    // The low half of the byte wins and the high half is used only when the low one is 0: 0x35
    // gives 5 and 0x30 gives 3.
    refined = (b & 0xF) != 0 ? (b & 0xF) : (b >> 4);
  }
  const std::uint8_t q = item->raw[kQualityByte];
  // Below 80 the two sixteens cancel out. With a costLevel of 30, a quality byte of 72 gives 4 +
  // 30 = 34, while 80 gives 5 + 30 - 16 = 19.
  const std::int32_t quality = q / 16 + r->costLevel + (q < 80 ? 16 : 0) - 16;
  return std::max(refined, quality);
}

// ---- skills and attribute points ----

void Assist_LearnSkills() {
  const std::int32_t merit = World_GetPlayerMerit();
  // At most one request goes out per call, for the lowest code that qualifies, so several calls
  // are needed to work through the skills.
  for (std::int32_t code = 0; code < kSkillLastCode; ++code) {
    const MagicRecord* m = Tbl_GetMagicRecord(code);
    if (m == nullptr) continue;
    const std::int32_t learned = World_GetLearnedSkillLevel(code), top = m->maxLevel;
    MsgSkillRequest req{static_cast<std::uint32_t>(World_GetPlayerCharId()), static_cast<std::uint16_t>(code)};
    if (learned < top && learned != 0) {
      // A skill that is short of merit is skipped altogether. The level-up below is thus reached
      // with a nonzero learned level only when that level is at its top: with a top of 5, learned
      // 3 asks to learn, while learned 5 at level 4 asks to level up.
      if (merit < Tbl_GetMagicLearnExp(code, learned)) continue;
      World_SendRequestSerial(Net_NextSerial(), kMsgSkillLearn, &req, sizeof req, 0);
      return;
    }
    const std::int32_t level = World_GetSkillLevel(code);
    if (level >= 1 && level <= top - 1 && learned != 0 && code != 257 && code != 258) {
      World_SendRequestSerial(Net_NextSerial(), kMsgSkillLevelUp, &req, sizeof req, 0);
      return;
    }
  }
}

void Assist_SendStatPoint(std::int32_t n) {
  if (n < 1 || n > 6) return;
  // Callers count the attributes from 1 to 6, the message from 0 to 5.
  const std::uint16_t index = static_cast<std::uint16_t>(n - 1);
  World_SendRequest(kMsgStatPoints, &index, sizeof index, 0);
}

void Assist_SpendStatPoints() {
  if (World_GetPlayerFreePoints() <= 0) return;
  const AssistSettings& s = AwSettings();
  std::int32_t i = s.statPlan;
  // The alternative plan steps in when the first is out of range or its row has reached its limit.
  // The alternative's own limit is not tested here, but Assist_SendStatPoint drops a number
  // outside 1 to 6. One point is spent per call.
  if (i < 0 || i > 5 || Win_Base_RowBase(i + 1) >= Win_Base_RowLimit(i + 1)) i = s.statPlanAlt;
  Assist_SendStatPoint(i + 1);
}

// ---- quick items and ammunition ----

void Assist_UseQuickItem() {
  const std::int32_t item = AwSettings().quickItem0.id;
  // An unset quick item has id 0, for which FirstBagSlotOf answers -1, so nothing is sent and
  // nothing is said.
  const std::int32_t slot = FirstBagSlotOf(item);
  if (slot >= 0) Assist_SendUseItem(item, slot, World_GetPlayerCharId(), 0, 0);
}

void Assist_UseQuickSlot(std::int32_t n) {
  const AssistSlot& quick = n == 1 ? AwSettings().quickItem1 : AwSettings().quickItem2;
  // Tested apart from the bag search, which answers -1 for an unset slot and a used-up item alike,
  // while the player gets a different message for each.
  if (quick.id == 0) {
    AwSay(1, n == 1 ? "請把使用物品放入一鍵物品框1" : "請把使用物品放入一鍵物品框2");
    return;
  }
  const std::int32_t slot = FirstBagSlotOf(quick.id);
  if (slot < 0) {
    AwSay(1, "你的背包沒有多餘的道具");
    return;
  }
  Assist_SendUseItem(quick.id, slot, 0, 0, 0);
}

void Assist_EquipAmmo(std::int32_t item) {
  if (item == 0 || !QuiverLearned() || !RangedWeaponEquipped()) return;
  // Only an empty special slot or one with the same item is accepted, so this never swaps one kind
  // of ammunition for another.
  if (SpecialItem() != 0 && SpecialItem() != item) return;
  const std::int32_t slot = FirstBagSlotOf(item);
  if (slot < 0) return;
  MsgEquipItem m{};
  m.item = static_cast<std::uint16_t>(item);
  if (const std::uint8_t* uid = World_GetItemUid(kContainerBag, slot)) std::memcpy(m.uid, uid, 8);
  m.sourceContainer = 1;
  m.sourceSlot = static_cast<std::uint32_t>(slot);
  World_SendRequest(kMsgEquipItem, &m, sizeof m, 0);
}

void Assist_LoadAmmo(std::int32_t item) {
  if (!RangedWeaponEquipped()) return;
  // The counterpart of Assist_EquipAmmo: it acts only when the special slot has no item or a count
  // of 0, and so may replace a used-up kind with a different one.
  if (SpecialItem() != 0 && SpecialCount() != 0) return;
  const std::int32_t slot = FirstBagSlotOf(item);
  if (slot < 0) return;
  MsgEquipPaired m{};
  m.item = static_cast<std::uint16_t>(item);
  if (const std::uint8_t* uid = World_GetItemUid(kContainerBag, slot)) std::memcpy(m.uid, uid, 8);
  m.container = 1;
  m.slot = slot;
  m.position = 0;
  World_SendRequest(kMsgEquipPaired, &m, sizeof m, 0);
}
