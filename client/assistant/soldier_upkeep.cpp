// The assistant's soldiers: automatic training (recruits bought at shop 51, put into free soldier
// places, hunted with, the trained ones stored in the bag, the weak ones released), the soldiers
// scripts keep aside in the bag, restoring tired soldiers with items, and deploying a soldier
// from the bag while no enemy is near.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "client/assistant/combat.h"
#include "client/assistant/combat_world.h"
#include "client/assistant/engine_steps.h"
#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/assistant/upkeep.h"
#include "client/itemtext/soldier_text.h"
#include "client/net/dispatch.h"
#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/item_table.h"
#include "client/tables/shop_tables.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/npc_shop.h"
#include "client/world/cursor_skill.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/world_requests.h"
#include "engine/platform/byte_reader.h"

namespace {

using namespace assistworld;

constexpr std::int32_t kTrainingShop = 51;
// An item needs just one of these bits to count as a soldier item; IsSoldierItem tests the mask
// for nonzero, not for equality.
constexpr std::uint16_t kSoldierItemFlags = 0x109;
// The order matters: the soldierRestoreFirst setting is an index into this table, and the
// remaining entries are tried in table order.
constexpr std::int32_t kRestoreItems[5] = {9817, 5413, 9818, 5414, 5415};

// A soldier place's wire fields.
namespace place {
// Byte offsets into a place's raw record. Several are odd, so the fields are read through
// SoldierRead16 and SoldierRead32 and not through a cast pointer.
constexpr std::size_t kName = 0, kLevel = 19, kStrengthPart = 21, kStrengthWhole = 25, kId = 37, kCardItem = 41,
                      kFace = 45, kState = 53, kCharacterWithoutCard = 72;
}
// A soldier item's card-form fields in the bag.
namespace card {
// Offsets from the start of the item's raw bytes. From kAttributes on, six 16-bit values follow
// one another, at 58, 60 and so on up to 68.
constexpr std::size_t kName = 14, kLevel = 29, kStrength = 31, kBonus1 = 43, kBonus2 = 47, kAttributes = 58;
}

// now < time on the wrapping tick clock.
bool Before(std::uint32_t now, std::uint32_t time) { return static_cast<std::int32_t>(now - time) < 0; }

std::uint16_t SoldierRead16(const std::uint8_t* p, std::size_t at) { return LoadLe16(p + at); }
std::uint32_t SoldierRead32(const std::uint8_t* p, std::size_t at) { return LoadLe32(p + at); }

// Soldier place n (1..10); null outside.
const std::uint8_t* SoldierAt(std::int32_t n) { return n >= 1 && n <= 10 ? World_GetSoldier(n - 1) : nullptr; }
// Being active is separate from being placed: a place can hold a soldier with a nonzero id whose
// strength part is 0, and such a soldier is resting.
bool SoldierActive(const std::uint8_t* s) { return s != nullptr && SoldierRead32(s, place::kStrengthPart) != 0; }
// Answers 0 both for a null place and for an empty one, so callers that must tell the two apart
// test the pointer first.
std::uint32_t SoldierId(const std::uint8_t* s) { return s == nullptr ? 0 : SoldierRead32(s, place::kId); }

// Bounds every bag scan below; slots past the first 200 are not looked at even when the character
// has more.
std::int32_t SoldierBagSlots() { return std::min(State_GetBagSlots(World_GetOwnCharacter()), 200); }
// Code 0 stands for no item, whether the pointer is null or the slot is empty. Comparing the code
// with a nonzero value therefore also rules out null.
std::int32_t SoldierCodeAt(const CarriedItem* c) { return c == nullptr ? 0 : carried::Read16(c, carried::kCode); }
bool IsSoldierItem(const CarriedItem* c) {
  return SoldierCodeAt(c) != 0 && (carried::Read16(c, carried::kFlags) & kSoldierItemFlags) != 0;
}
// Has no null test of its own: callers must have matched a nonzero item code, or checked the
// pointer, before asking for the level.
std::int32_t CardLevel(const CarriedItem* c) { return carried::Read16(c, card::kLevel); }

// The recruit item of the training kind; 0 for another kind.
std::int32_t RecruitItem() {
  const std::int32_t kind = AwSettings().trainSoldierKind;
  return kind == 0 ? 6501 : kind == 1 ? 6514 : 0;
}
// Threshold 6 is a level, unlike its neighbours, which Assist_IsSoldierWorthKeeping compares with
// attributes and computed values.
std::int32_t TrainMinLevel() { return AwSettings().soldierThresholds[6]; }

// Clears the training bit in the shared settings record, so the switch stays off until something
// sets it again, and tells the player why.
void StopTraining(const char* utf8) {
  AwSettings().optionWord2 &= ~0x200u;
  AwSay(3, utf8);
}

// The first bag slot of a recruit not yet trained to the minimum level; -1 none.
std::int32_t FirstUntrainedRecruit(std::int32_t recruit) {
  for (std::int32_t i = 0; i < SoldierBagSlots(); ++i) {
    const CarriedItem* c = World_GetBagSlot(i);
    // The code test must come first, because it keeps CardLevel away from a null slot. That holds
    // for a nonzero recruit code, which is why callers reject code 0 beforehand.
    if (SoldierCodeAt(c) == recruit && CardLevel(c) < TrainMinLevel()) return i;
  }
  return -1;
}

// Serves both directions. With a soldierId the message moves that soldier into bagSlot and leaves
// the item uid zero; with soldierId 0 it places the bag item in soldierIndex and names it by its
// uid. soldierIndex counts from 0, while the place numbers used elsewhere count from 1.
void SendSoldierItem(std::int32_t bagSlot, std::int32_t soldierIndex, std::uint32_t soldierId, bool serial) {
  MsgSoldierItem m{};
  m.slot = bagSlot;
  if (soldierId == 0)
    if (const std::uint8_t* uid = World_GetItemUid(kContainerBag, bagSlot)) std::memcpy(m.uid, uid, 8);
  m.soldier = soldierIndex;
  m.soldierObject = static_cast<std::int32_t>(soldierId);
  if (serial) World_SendRequestSerial(Net_NextSerial(), kMsgSoldierItem, &m, sizeof m, 0);
  else World_SendRequest(kMsgSoldierItem, &m, sizeof m, 0);
}

// A soldier that a restore item may serve: placed, resting, worn down and of a kind that can be
// restored.
bool SoldierTired(const std::uint8_t* s) {
  if (SoldierId(s) == 0 || SoldierActive(s) || s[place::kState] < 50) return false;
  const CharacterRecord* c = Tbl_GetCharacterRecord(SoldierRead16(s, place::kFace));
  // A soldier whose character record is not found still counts as restorable; only a known record
  // can exclude it.
  return c == nullptr || ((c->cnpcFlag & 0x30000u) == 0 && c->klass != 18);
}

std::int32_t FirstBagSlotWith(std::int32_t item) {
  for (std::int32_t i = 0; i < SoldierBagSlots(); ++i)
    if (SoldierCodeAt(World_GetBagSlot(i)) == item) return i;
  return -1;
}

}  // namespace

std::int32_t Assist_CountActiveSoldiers() {
  std::int32_t n = 0;
  for (std::int32_t i = 1; i <= 10; ++i)
    if (SoldierActive(SoldierAt(i))) ++n;
  return n;
}

// Returns a place number from 1 up, or -1 when none is free. The job's capacity limits the search,
// and a place whose record is null is not taken as free.
std::int32_t Assist_FindFreeSoldierSlot() {
  const std::int32_t last = std::min(World_JobSoldierCapacity(World_GetPlayerJob()), 10);
  for (std::int32_t i = 1; i <= last; ++i)
    if (SoldierAt(i) != nullptr && SoldierId(SoldierAt(i)) == 0) return i;
  return -1;
}

void Assist_TrainSoldiersStep() {
  const AssistSettings& s = AwSettings();
  // Counted before trained soldiers are stored, so the choice between hunting and winding down
  // rests on the bag as it was when the step began.
  const std::int32_t free = Assist_CountFreeBagSlots();
  if (TrainMinLevel() != 0) Assist_StoreTrainedSoldiers();
  // With a reserve of 5, 6 free slots keep hunting and buying going, while 5 switch to using up
  // what is already in the bag.
  if (s.trainBagReserve < free) {
    Assist_HuntStep();
    if (Assist_CountActiveSoldiers() != World_GetSoldierCapacity()) {
      Assist_BuySoldierItems();
      Assist_DeployTrainingSoldier();
    }
    return;
  }
  // The order matters, since the first success ends the step: use a waiting recruit, then release
  // weak soldiers to gain room, then let soldiers still active carry on. Training is switched off
  // only when none of these applies.
  if (Assist_DeployTrainingSoldier() == 1 || Assist_ReleaseWeakSoldiers() > 0 || Assist_CountActiveSoldiers() > 0)
    return;
  StopTraining("背包空格已達預留設定，自動練兵已關閉");
}

void Assist_StoreTrainedSoldiers() {
  std::int32_t skip = 0;
  for (std::int32_t n = 1; n <= 10; ++n) {
    const std::uint8_t* s = SoldierAt(n);
    if (!SoldierActive(s) || SoldierRead16(s, place::kCharacterWithoutCard) != 0) continue;
    const std::int32_t level = SoldierRead16(s, place::kLevel);
    if (level <= 0 || level < TrainMinLevel()) continue;
    // The new wait makes Assist_StoreSoldierInBag answer -1 for the next 500 ticks, so further
    // trained soldiers in this pass normally wait for a later one.
    if (Assist_StoreSoldierInBag(n, skip) > 0) AwRun().soldierMoveTime = AwNow() + 500;
    ++skip;
  }
}

// Answers n when the request was sent, -1 while an earlier move is still being waited for, -2
// without a suitable empty bag slot and 0 when place n holds no soldier. With n = -1 it sends
// nothing, forgets all remembered soldiers and answers 1; the wait applies to that too.
std::int32_t Assist_StoreSoldierInBag(std::int32_t n, std::int32_t skip) {
  AssistRuntime& run = AwRun();
  if (Before(AwNow(), run.soldierMoveTime)) return -1;
  if (n == -1) {
    for (AssistRuntime::SoldierPurchase& p : run.soldierPurchases) p = AssistRuntime::SoldierPurchase{};
    return 1;
  }
  std::int32_t bagSlot = -1;
  // Passes over the first skip empty slots: skip 0 takes the first empty one, skip 2 the third. A
  // slot with a null record is not counted as empty.
  for (std::int32_t i = 0, empty = 0; i < SoldierBagSlots(); ++i) {
    if (SoldierCodeAt(World_GetBagSlot(i)) != 0 || World_GetBagSlot(i) == nullptr) continue;
    if (empty++ == skip) {
      bagSlot = i;
      break;
    }
  }
  if (bagSlot < 0) return -2;
  const std::uint8_t* s = SoldierAt(n);
  // Also the range check: SoldierAt gives null outside 1 to 10, so n - 1 is a valid index from
  // here on.
  if (SoldierId(s) == 0) return 0;
  // Notes what the soldier looks like before it leaves its place, so that
  // Assist_TakeStoredSoldiers can recognise its card in the bag and return it to the same place.
  AssistRuntime::SoldierPurchase& p = run.soldierPurchases[n - 1];
  std::memcpy(p.name, s + place::kName, sizeof p.name);
  p.cardItem = SoldierRead16(s, place::kCardItem);
  p.level = SoldierRead16(s, place::kLevel);
  p.strengthWhole = SoldierRead32(s, place::kStrengthWhole);
  p.slotIndex = static_cast<std::uint16_t>(n - 1);
  SendSoldierItem(bagSlot, n - 1, SoldierId(s), false);
  return n;
}

// Takes a place number, or -1 for all ten. Answers the number of the last place a request was sent
// for, or 0 when nothing was sent.
std::int32_t Assist_TakeStoredSoldiers(std::int32_t n) {
  if (n != -1 && (n < 1 || n > 10)) return 0;
  std::int32_t result = 0;
  for (std::int32_t r = (n == -1 ? 1 : n); r <= (n == -1 ? 10 : n); ++r) {
    AssistRuntime::SoldierPurchase& p = AwRun().soldierPurchases[r - 1];
    if (p.cardItem == 0) continue;
    std::int32_t exact = -1, named = -1;
    for (std::int32_t i = 0; i < SoldierBagSlots() && exact < 0; ++i) {
      const CarriedItem* c = World_GetBagSlot(i);
      if (!IsSoldierItem(c) || SoldierCodeAt(c) != p.cardItem) continue;
      // Sixteen zeroed bytes with at most 15 copied in guarantee the terminating NUL that
      // strcasecmp needs.
      char name[16] = {}, want[16] = {};
      std::memcpy(name, c->raw + card::kName, 15);
      std::memcpy(want, p.name, 15);
      if (strcasecmp(name, want) != 0) continue;
      // Keeps the first card with the right item and name as a fallback, while the scan goes on
      // for one whose level and strength match as well. This tells soldiers of the same name
      // apart.
      if (named < 0) named = i;
      if (CardLevel(c) == p.level && static_cast<std::uint32_t>(carried::Read32(c, card::kStrength)) == p.strengthWhole)
        exact = i;
    }
    const std::int32_t found = exact >= 0 ? exact : named;
    if (found >= 0) {
      SendSoldierItem(found, p.slotIndex, 0, true);
      result = p.slotIndex + 1;
    }
    // Cleared even when no card was found, so each remembered soldier is looked for once and its
    // entry is free for the next store.
    p = AssistRuntime::SoldierPurchase{};
  }
  return result;
}

std::int32_t Assist_HasStoredSoldiers() {
  for (const AssistRuntime::SoldierPurchase& p : AwRun().soldierPurchases)
    if (p.cardItem != 0) return 1;
  return 0;
}

// Answers 2 when a purchase was sent and a negative number otherwise. Some refusals also switch
// training off, while others, such as having enough recruits already, leave it on for the next
// step.
std::int32_t Assist_BuySoldierItems() {
  const AssistSettings& s = AwSettings();
  const std::int32_t recruit = RecruitItem();
  constexpr const char* kWrongBuy = "購買的物品ID錯誤，或者購買數量錯誤請檢查,背包空間不足";
  const std::int32_t free = Assist_CountFreeBagSlots();
  if (recruit == 0 || s.trainBagReserve <= 0 || free < s.trainBagReserve) {
    StopTraining(kWrongBuy);
    return -1;
  }
  std::int32_t untrained = 0;
  for (std::int32_t i = 0; i < SoldierBagSlots(); ++i) {
    const CarriedItem* c = World_GetBagSlot(i);
    if (SoldierCodeAt(c) == recruit && CardLevel(c) < TrainMinLevel()) ++untrained;
  }
  const std::int32_t active = Assist_CountActiveSoldiers(), capacity = World_GetSoldierCapacity();
  // Recruits already in the bag are enough to fill the open places, so nothing more is bought.
  if (untrained >= capacity - active) return -4;
  const ShopRecord* shop = Tbl_GetShopRecord(kTrainingShop);
  if (shop == nullptr) return -1;
  // The item's position in the shop record is also its index in the message's amounts, so the
  // position is kept and not just the fact that it was found.
  std::int32_t position = -1;
  for (std::int32_t i = 0; i < kShopItems && position < 0; ++i)
    if (shop->item[i] == recruit) position = i;
  if (position < 0) {
    StopTraining("未找到小兵物品購買失敗請聯係GM");
    return -2;
  }
  // The smaller limit decides. With capacity 5, 2 active, 1 untrained, 11 free slots and a reserve
  // of 10, room is 2 and spare is 1, so one recruit is bought.
  const std::int16_t room = static_cast<std::int16_t>(capacity - untrained - active);
  const std::int16_t spare = static_cast<std::int16_t>(free - s.trainBagReserve);
  if (room <= 0 || spare <= 0) return -1;
  if (World_FindFreeBagSlot() < 0) {
    StopTraining("空間不足暫停練兵");
    return -4;
  }
  MsgBuyRecord m{};
  m.shop = kTrainingShop;
  m.amounts[position] = std::min(room, spare);
  World_SendRequest(kMsgBuy, &m, sizeof m, 0);
  return 2;
}

std::int32_t Assist_DeployTrainingSoldier() {
  const std::int32_t recruit = RecruitItem();
  if (recruit == 0) {
    StopTraining("購買的物品ID錯誤");
    return -1;
  }
  const std::int32_t slot = FirstUntrainedRecruit(recruit);
  // Without a free soldier place there is nowhere to put the recruit: nothing is sent.
  const std::int32_t place = Assist_FindFreeSoldierSlot();
  if (slot >= 0 && place > 0) {
    SendSoldierItem(slot, place - 1, 0, true);
    // Holds off Assist_StoreSoldierInBag for 1000 ticks after the placement request.
    AwRun().soldierMoveTime = AwNow() + 1000;
    return 1;
  }
  // Said only when the bag has no recruit and is above the reserve; a recruit waiting for a free
  // place causes no message.
  if (slot < 0 && Assist_CountFreeBagSlots() > AwSettings().trainBagReserve) AwSay(3, "等待補給小兵");
  return -1;
}

// Gathers every soldier item that fails Assist_IsSoldierWorthKeeping into one discard request. The
// count returned tells Assist_TrainSoldiersStep whether room is being made.
std::int32_t Assist_ReleaseWeakSoldiers() {
  const std::int32_t kind = AwSettings().trainSoldierKind;
  if (kind != 0 && kind != 1) {
    AwSay(3, "過濾的物品ID錯誤請聯係GM");
    return 0;
  }
  MsgItemBatchDiscard m{};
  for (std::int32_t i = 0; i < SoldierBagSlots(); ++i) {
    const CarriedItem* c = World_GetBagSlot(i);
    if (!IsSoldierItem(c)) continue;
    const ItemRecord* r = Tbl_GetItemRecord(SoldierCodeAt(c));
    if (r == nullptr || (r->type & 0x2000u) == 0 || (r->type & 0x40000000u) != 0) continue;
    if (Assist_IsSoldierWorthKeeping(c) != 0) continue;
    if (const std::uint8_t* uid = World_GetItemUid(kContainerBag, i)) std::memcpy(m.uids[m.count], uid, 8);
    ++m.count;
  }
  if (m.count > 0) World_SendRequestSerial(Net_NextSerial(), kMsgItemBatchDiscard, &m, sizeof m, 0);
  return m.count;
}

// Type 1 is the attack value and type 2 the defence value, each summed from the computed base
// stats, the card's own bonus and the character record. Any other type, or a missing record, gives
// 0, which cannot meet a positive threshold.
std::int32_t Assist_SoldierValue(const CarriedItem* item, std::int32_t type) {
  if (item == nullptr || (type != 1 && type != 2)) return 0;
  const ItemRecord* r = Tbl_GetItemRecord(SoldierCodeAt(item));
  const CharacterRecord* c = r != nullptr ? Tbl_GetCharacterRecord(r->useMagicId) : nullptr;
  if (c == nullptr) return 0;
  std::int32_t a[6];
  for (int i = 0; i < 6; ++i) a[i] = carried::Read16(item, card::kAttributes + 2 * static_cast<std::size_t>(i));
  ItemText_BaseStats stats;
  ItemText_ComputeBaseStats(&stats, c->realJob, CardLevel(item), a[0], a[1], a[2], a[3], a[4]);
  if (type == 1) return stats.attack + carried::Read16(item, card::kBonus1) + (c->damage[0] + c->damage[1]) / 2;
  return carried::Read16(item, card::kBonus2) + c->defense + stats.defence;
}

// Answers the item code to keep the soldier and 0 to let it go.
std::int32_t Assist_IsSoldierWorthKeeping(const CarriedItem* item) {
  if (item == nullptr) return 0;
  std::int32_t t[8];  // the settings record is packed: its thresholds are copied, not pointed at
  std::memcpy(t, AwSettings().soldierThresholds, sizeof t);
  const std::int32_t code = SoldierCodeAt(item), level = CardLevel(item);
  // With a minimum of 20, a card of level 1 is kept as a fresh recruit, one of level 7 is let go,
  // and one of level 20 goes on to the value tests.
  if (t[6] > 0 && level < t[6]) return level <= 1 ? code : 0;
  // With no value threshold set there is nothing to fail, so the soldier is kept. Threshold 7
  // counts as set only from 2 up.
  if (t[0] <= 0 && t[1] <= 0 && t[2] <= 0 && t[3] <= 0 && t[4] <= 0 && t[5] <= 0 && t[7] <= 1) return code;
  std::int32_t a[6];
  for (int i = 0; i < 6; ++i) a[i] = carried::Read16(item, card::kAttributes + 2 * static_cast<std::size_t>(i));
  const std::int32_t value1 = Assist_SoldierValue(item, 1), value2 = Assist_SoldierValue(item, 2);
  // Meeting a single threshold is enough. The indexes do not run in parallel: threshold 2 tests
  // attribute 3 and threshold 3 tests attribute 4. The last test takes a quarter of attribute 0
  // off the attack value: 500 with an attribute of 103 gives 500 - 25 = 475.
  if ((t[0] > 0 && a[0] >= t[0]) || (t[1] > 0 && a[1] >= t[1]) || (t[3] > 0 && a[4] >= t[3]) ||
      (t[2] > 0 && a[3] >= t[2]) || (t[4] > 0 && value1 >= t[4]) || (t[5] > 0 && value2 >= t[5]) ||
      (t[7] > 1 && value1 - a[0] / 4 >= t[7]))
    return code;
  return 0;
}

std::int32_t Assist_RestoreSoldiers1() {
  AssistRuntime& run = AwRun();
  if (World_GetPlayerHp() == 0) return 0;
  const bool pausing = Before(AwNow(), run.pauseUntil);
  // During a pause the item may be used even though the skill cooldown is still running.
  if (!World_IsSkillCooldownOver() && !pausing) return 0;
  const std::int32_t start = run.restoreIndex >= 0 && run.restoreIndex <= 10 ? run.restoreIndex : 0;
  for (std::int32_t k = 0; k < 11; ++k) {
    // Walks eleven numbers from the remembered start, so start 10 gives 10, 0, 1 and so on. Number
    // 0 is no place; SoldierAt returns null for it and the loop moves on.
    const std::int32_t n = (start + k) % 11;
    const std::uint8_t* s = SoldierAt(n);
    if (s == nullptr || !SoldierTired(s)) continue;
    for (std::int32_t i = 0; i < SoldierBagSlots(); ++i) {
      const ItemRecord* r = Tbl_GetItemRecord(SoldierCodeAt(World_GetBagSlot(i)));
      if (r == nullptr || r->resurrectSoldier == 0) continue;
      Assist_SendUseItemNoCooldown(r->code, i, static_cast<std::int32_t>(SoldierId(s)), 0, 0);
      AwSettings().value1080 = 0;
      run.restoreIndex = (n + 1) % 11;
      return 1;
    }
    // The item search does not depend on the soldier, so if the first tired one finds nothing in
    // the bag, the others would not either.
    return 0;
  }
  return 0;
}

std::int32_t Assist_CountTiredSoldiers() {
  if (World_GetPlayerHp() == 0) return 0;
  std::int32_t n = 0;
  for (std::int32_t i = 1; i <= 10; ++i)
    if (SoldierAt(i) != nullptr && SoldierTired(SoldierAt(i))) ++n;
  return n;
}

void Assist_RestoreOrder(std::int32_t out[5]) {
  const std::int32_t first = AwSettings().soldierRestoreFirst;
  // A setting outside 0 to 4 falls back to the table's own order. A setting of 2 gives 9818, 9817,
  // 5413, 5414, 5415.
  const std::int32_t f = first >= 0 && first <= 4 ? first : 0;
  out[0] = kRestoreItems[f];
  for (std::int32_t i = 0, k = 1; i < 5; ++i)
    if (i != f) out[k++] = kRestoreItems[i];
}

std::int32_t Assist_RestoreSoldiers2() {
  AssistRuntime& run = AwRun();
  const std::uint32_t now = AwNow();
  if (World_GetPlayerHp() == 0 || (AwSettings().optionWord & 0x80000u) == 0 || !World_IsSkillCooldownOver()) return 0;
  if (Before(now, run.nextSoldierRestore2Time)) return 0;
  // Set before the search, so an attempt that finds no soldier or no item also waits 500 ticks
  // before the bag is scanned again.
  run.nextSoldierRestore2Time = now + 500;
  std::int32_t order[5];
  Assist_RestoreOrder(order);
  // The starting place moves on with the clock, so one soldier does not always come first: at tick
  // 6000, 6000 / 500 = 12 and the search starts at 1.
  const std::int32_t start = static_cast<std::int32_t>((now / 500) % 11);
  for (std::int32_t k = 0; k < 11; ++k) {
    const std::uint8_t* s = SoldierAt((start + k) % 11);
    // Unlike SoldierTired, this picks soldiers whose state is below 60 and does not ask whether
    // they are active.
    if (s == nullptr || SoldierId(s) == 0 || s[place::kState] >= 60) continue;
    for (const std::int32_t item : order) {
      const std::int32_t slot = FirstBagSlotWith(item);
      if (slot < 0) continue;
      Assist_SendUseItemNoCooldown(item, slot, static_cast<std::int32_t>(SoldierId(s)), 0, 0);
      AwSettings().value1080 = 0;
      return 1;
    }
    return 0;
  }
  return 0;
}

void Assist_DeploySoldiersWhenQuiet() {
  const std::int32_t range = AwSettings().storeSoldierRange;
  // A range of 0 turns this off; otherwise the setting is in cells and is scaled by kAwCell for
  // the distance test.
  if (range == 0 || Assist_CountTargetsWithin(range * kAwCell) != 0) return;
  // Besides a free place, the summed soldier cost must differ from the capacity; this compares
  // cost, where the training step compares the number of active soldiers.
  if (Assist_FindFreeSoldierSlot() < 0 || World_SumSoldierCost() == World_GetSoldierCapacity()) return;
  Assist_DeploySoldierFromBag();
}

// Places the first soldier item in the bag whatever its kind or level, one per call, and then
// starts the same wait as a training placement.
void Assist_DeploySoldierFromBag() {
  const std::int32_t place = Assist_FindFreeSoldierSlot();
  if (place < 0) return;
  for (std::int32_t i = 0; i < SoldierBagSlots(); ++i) {
    if (!IsSoldierItem(World_GetBagSlot(i))) continue;
    SendSoldierItem(i, place - 1, 0, true);
    AwRun().soldierMoveTime = AwNow() + 1000;
    return;
  }
}
