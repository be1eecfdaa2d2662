// The bag pick list and the talk-NPC state (see npc_shop.h).

#include <cstring>
#include <ctime>

#include "client/net/dispatch.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/rules.h"
#include "client/windows/trade/npc_shop.h"
#include "client/world/game_state_access.h"
#include "client/world/world_requests.h"

namespace {

// Builds a list of bag items that a filter accepts, then works out sums and the sell request from
// the amounts entered in it. The pick functions refill one shared list through PickFill, and the
// sum functions and Win_NpcShop_BuildSell walk those same entries. A refill also resets the rate,
// so the rate is stored after the fill. A second shared record holds which NPC is being talked to,
// and Win_NpcShop_ResetPickAndTalk clears both.
constexpr std::uint32_t kPickTimedTypes = 0x1BC82FDEu, kPickTimedType2 = 0x400000u;
constexpr std::uint32_t kPickUnsellable = 0x80182000u, kPickUnsellable2 = 0x20000000u;
constexpr std::uint16_t kPickSecondExpiryFlags = 0x109;
constexpr std::size_t kPickSecondExpiry = 83, kPickSquareValue = 29;

BagPickList g_pickList;

// -1 in a field means that no NPC is being talked to.
struct TalkState {
  std::int32_t talkObject = -1;
  std::int32_t npcId = -1;
  std::int32_t serviceType = -1;
};
TalkState g_talk;


// Clears the list and appends every bag slot holding a known item that `keep` accepts.
template <class Keep>
void PickFill(Keep keep) {
  g_pickList = BagPickList{};
  // The scan covers at most kPickListEntries slots and appends at most one entry per slot, so
  // count cannot run past the entry array.
  for (std::int32_t slot = 0; slot < kPickListEntries; ++slot) {
    CarriedItem* record = World_GetBagSlot(slot);
    if (record == nullptr) continue;
    const std::int32_t item = carried::Read16(record, carried::kCode);
    // Only item numbers the item table holds: a number no block filled reads as an empty record.
    const ItemRecord* r = Tbl_IsItemKnown(item) ? Tbl_GetItemRecord(item) : nullptr;
    if (r == nullptr || !keep(*r, record)) continue;
    BagPickEntry& e = g_pickList.entries[g_pickList.count++];
    // The entry keeps a pointer to the bag's record, not a copy, so the expiry checks, the square
    // sum and the sell request read the record as it is at that later moment.
    e = {item, 0, carried::Read16(record, carried::kCount), record};
  }
}

// The chosen entries with an item the table knows.
template <class Fn>
void PickForChosen(Fn fn) {
  // Entries with amount 0 are visited too. The sums multiply by the amount, so such entries add
  // nothing, and the weight sum tests for it itself.
  for (std::int32_t i = 0; i < g_pickList.count && i < kPickListEntries; ++i) {
    const BagPickEntry& e = g_pickList.entries[i];
    if (const ItemRecord* r = Tbl_GetItemRecord(e.item)) fn(e, *r);
  }
}

}  // namespace

BagPickList& Win_NpcShop_PickList() { return g_pickList; }

bool Win_NpcShop_IsTimedItem(std::int32_t item) {
  const ItemRecord* r = Tbl_GetItemRecord(item);
  if (r == nullptr) return false;
  return (r->type & kPickTimedTypes) != 0 || ((r->type2 & kPickTimedType2) != 0 && (r->type & kPickTimedTypes) != 0);
}

// Answers 1 just for a timed item whose expiry lies ahead or is -1 (no end). An untimed item, a
// missing record and a timed item without an expiry all give 0, the same as an expired one.
std::int32_t Win_NpcShop_ItemNotExpired(const CarriedItem* record) {
  if (record == nullptr) return 0;
  const std::int32_t item = carried::Read16(record, carried::kCode);
  if (!Win_NpcShop_IsTimedItem(item)) return 0;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // The second expiry wins over the first when it is non-zero and one of its flag bits is set.
  // With now at 1000, a second expiry of 1000 still counts as running and 999 as expired, whatever
  // the first one says.
  const std::int32_t second = carried::Read32(record, kPickSecondExpiry);
  if (second != 0 && (carried::Read16(record, carried::kFlags) & kPickSecondExpiryFlags) != 0)
    return second == -1 || second >= now ? 1 : 0;
  const std::int32_t first = carried::Read32(record, carried::kTimeLimit);
  if (first != 0) return first == -1 || first >= now ? 1 : 0;
  return 0;
}

void Win_NpcShop_PickSellable(std::int32_t rate) {
  PickFill([](const ItemRecord& r, const CarriedItem* record) {
    // A timed item is kept out while its time is running; untimed and expired items pass this
    // first test.
    return Win_NpcShop_ItemNotExpired(record) == 0 && (r.type & kPickUnsellable) == 0 &&
           (r.type2 & kPickUnsellable2) == 0 && !Tbl_ItemRecordHasClass(&r, 4);
  });
  // Must follow PickFill, which resets the whole list including the rate.
  g_pickList.rate = rate;
}

void Win_NpcShop_PickClass2Items(std::int32_t rate) {
  PickFill([](const ItemRecord& r, const CarriedItem*) { return (r.type & 0x2000u) != 0; });
  g_pickList.rate = rate;
}

void Win_NpcShop_PickByClass(std::int32_t classMask) {
  PickFill([classMask](const ItemRecord& r, const CarriedItem*) { return Tbl_ItemRecordHasClass(&r, classMask); });
}

void Win_NpcShop_PickClass5Items(std::int32_t rate) {
  PickFill([](const ItemRecord& r, const CarriedItem*) { return Tbl_ItemRecordHasClass(&r, 1 | 4); });
  g_pickList.rate = rate;
}

void Win_NpcShop_ClearPickList() { g_pickList = BagPickList{}; }

void Win_NpcShop_ClearPickListKeepRate() {
  // Saved first, because the assignment below overwrites the rate as well.
  const std::int32_t rate = g_pickList.rate;
  g_pickList = BagPickList{};
  g_pickList.rate = rate;
}

void Win_NpcShop_ClearPickSelection() {
  for (BagPickEntry& e : g_pickList.entries) e.amount = 0;
}

std::int64_t Win_NpcShop_PickedTotal() {
  std::int64_t total = 0;
  PickForChosen([&](const BagPickEntry& e, const ItemRecord& r) {
    // The division cuts off the fraction for each entry, not once for the sum: sell 15, amount 3
    // and rate 50 give 2250 / 100 = 22, and two such entries give 44, not 45. The leading cast
    // keeps the whole product in 64 bits.
    total += static_cast<std::int64_t>(r.sell) * e.amount * g_pickList.rate / 100;
  });
  return total;
}

std::int64_t Win_NpcShop_PickedSquareSum() {
  std::int64_t sum = 0;
  PickForChosen([&](const BagPickEntry& e, const ItemRecord&) {
    const std::int32_t v = e.record != nullptr ? carried::Read16(e.record, kPickSquareValue) : 0;
    sum += static_cast<std::int64_t>(Tbl_Square(v)) * e.amount;
  });
  return sum;
}

std::int64_t Win_NpcShop_PickedAmountSum() {
  std::int64_t sum = 0;
  // A flat 100 per piece: amounts 3 and 2 give 500.
  PickForChosen([&](const BagPickEntry& e, const ItemRecord&) { sum += static_cast<std::int64_t>(e.amount) * 100; });
  return sum;
}

std::int64_t Win_NpcShop_PickedWeight() {
  std::int64_t sum = 0;
  PickForChosen([&](const BagPickEntry& e, const ItemRecord&) {
    if (e.amount != 0) sum += Tbl_GetItemWeight(e.item, e.amount);
  });
  return sum;
}

// Counts entries, not pieces: amounts 3, 0 and 2 give 2.
std::int32_t Win_NpcShop_CountPicked() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < g_pickList.count && i < kPickListEntries; ++i)
    if (g_pickList.entries[i].amount != 0) ++n;
  return n;
}

// One refused entry makes the answer 0, and so does an item without a table record. With nothing
// chosen the answer is 1, so a caller that needs a choice has to check Win_NpcShop_CountPicked
// too.
std::int32_t Win_NpcShop_PickedSellable() {
  for (std::int32_t i = 0; i < g_pickList.count && i < kPickListEntries; ++i) {
    const BagPickEntry& e = g_pickList.entries[i];
    if (e.amount <= 0) continue;
    const ItemRecord* r = Tbl_GetItemRecord(e.item);
    if (r == nullptr || (r->type & 0x80000000u) != 0 || (r->type2 & kPickUnsellable2) != 0 ||
        Win_NpcShop_ItemNotExpired(e.record) != 0)
      return 0;
  }
  return 1;
}

MsgSellRecord Win_NpcShop_BuildSell(std::int32_t shopCode) {
  MsgSellRecord m{};
  m.shop = shopCode;
  // The count covers the whole list. Entries with amount 0 are sent along at their own index, not
  // squeezed out.
  m.count = g_pickList.count;
  for (std::int32_t i = 0; i < g_pickList.count && i < kPickListEntries; ++i) {
    const BagPickEntry& e = g_pickList.entries[i];
    m.entries[i].amount = e.amount;
    // The server gets the item's 8-byte unique id rather than its bag slot; an entry without a
    // record keeps the zeros of the initialiser.
    if (e.record != nullptr) std::memcpy(m.entries[i].uid, e.record->raw + carried::kIdLow, 8);
  }
  return m;
}

std::int32_t Win_NpcShop_SendPickedList(std::int32_t shopCode) {
  const MsgSellRecord m = Win_NpcShop_BuildSell(shopCode);
  return World_SendRequestSerial(Net_NextSerial(), kMsgSell, &m, sizeof m, 0);
}

// ---- the talk-NPC state ----

void Win_NpcShop_SetTalkNpc(std::int32_t talkObject, std::int32_t npcId) {
  g_talk.talkObject = talkObject;
  g_talk.npcId = npcId;
  // Kept apart from npcId, because Win_NpcShop_SetTalkNpcIdForWindow overwrites npcId alone and
  // the service type must outlast that.
  g_talk.serviceType = npcId;
}
std::int32_t Win_NpcShop_GetTalkObject() { return g_talk.talkObject; }
std::int32_t Win_NpcShop_GetTalkNpcId() { return g_talk.npcId; }
std::int32_t Win_NpcShop_GetServiceType() { return g_talk.serviceType; }

// The shop window replaces the talk NPC id with its kind while it is open.
void Win_NpcShop_SetTalkNpcIdForWindow(std::int32_t kind) { g_talk.npcId = kind; }

void Win_NpcShop_ResetPickAndTalk() {
  g_pickList = BagPickList{};
  g_talk = TalkState{};
}
