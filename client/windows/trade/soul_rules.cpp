// The rules of the soul card merge and the soul upgrade, and their requests (see soul_cards.h).

#include <algorithm>
#include <cstring>

#include "client/tables/client_utils.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/equip_book_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/bonus_lines.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/soul_cards.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "client/world/state_blocks.h"

namespace {

// Holds the picks of the soul card merge and reads and writes the equipment book's bytes in the
// game state. Merge picks are bag slot numbers, so functions that judge or send them first run
// Win_SoulCard_Validate, which drops slots that no longer hold a soul card and closes the gaps. A
// slot is never added twice, nor as both main card and material, because the add and set functions
// refuse it. The book functions check type and entry before they touch a byte, and the encoders
// lay out request payloads low byte first.
SoulMergeState g_merge;
SoulUpgradeState g_upgrade;

// The book's bytes in the 2110-byte state record.
constexpr std::size_t kSoulRanksAt = 0, kSoulActiveAt = 1000;

// Null until there is a game state. Readers then answer 0 and writers do nothing.
std::uint8_t* SoulBookBytes() {
  GameState* gs = State_GetGameState();
  return gs != nullptr ? reinterpret_cast<std::uint8_t*>(gs) + kStateRecord2110At : nullptr;
}

// Empty places (-1) and slots with item code 0 both come back as null, so loops over the materials
// can skip them with one test.
const CarriedItem* SoulBagItem(std::int32_t slot) {
  if (slot < 0) return nullptr;
  const CarriedItem* c = World_GetBagSlot(slot);
  return c != nullptr && carried::Read16(c, carried::kCode) != 0 ? c : nullptr;
}

void SoulPut16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
// Low half first, each half low byte first: 0x12345678 is written as 78 56 34 12.
void SoulPut32(std::uint8_t* p, std::uint32_t v) {
  SoulPut16(p, v);
  SoulPut16(p + 2, v >> 16);
}

// Ask only with a slot of 0 or more: -1 would match any empty place. Both callers refuse negative
// slots first.
bool SoulIsMaterial(std::int32_t slot) {
  return std::find(std::begin(g_merge.materials), std::end(g_merge.materials), slot) != std::end(g_merge.materials);
}

// Adds up one field of the level records, chosen by the caller. Empty places and cards without a
// record add nothing, and the 64-bit sum leaves room for 32 large 32-bit values.
std::int64_t SoulMaterialSum(std::int32_t ItemLevelRecord::*field) {
  std::int64_t sum = 0;
  for (std::int32_t slot : g_merge.materials) {
    const CarriedItem* c = SoulBagItem(slot);
    if (c == nullptr) continue;
    if (const ItemLevelRecord* r = App_FindItemLevel(carried::Read16(c, carried::kCode))) sum += r->*field;
  }
  return sum;
}

const char* SoulText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

}  // namespace

// Hands out the live state, not a copy; the window sets the main card, the page flag and the input
// flag through it.
SoulMergeState& Win_SoulCard_State() { return g_merge; }

void Win_SoulCard_ResetMerge() {
  g_merge.main = -1;
  std::fill(std::begin(g_merge.materials), std::end(g_merge.materials), -1);
  g_merge.mergeShown = false;
}

bool Win_SoulCard_IsSoulCard(const CarriedItem* item) {
  if (item == nullptr) return false;
  const std::int32_t code = carried::Read16(item, carried::kCode);
  const ItemRecord* r = code != 0 ? Tbl_GetItemRecord(code) : nullptr;
  return r != nullptr && (r->type2 & kSoulCardBit) != 0;
}

void Win_SoulCard_Validate() {
  if (g_merge.main >= 0 && !Win_SoulCard_IsSoulCard(SoulBagItem(g_merge.main))) g_merge.main = -1;
  // Packs the list in place. `kept` never runs ahead of the place being read, so no unread entry
  // is overwritten. If slot 4 lost its card, 4, 7, 9 becomes 7, 9 and the rest is filled with -1.
  std::int32_t kept = 0;
  for (std::int32_t slot : g_merge.materials)
    if (slot >= 0 && Win_SoulCard_IsSoulCard(SoulBagItem(slot))) g_merge.materials[kept++] = slot;
  std::fill(g_merge.materials + kept, g_merge.materials + kSoulMaterialPlaces, -1);
}

std::int32_t Win_SoulCard_IsMergeShown() { return g_merge.mergeShown ? 1 : 0; }

std::int32_t Win_SoulCard_AddMaterial(std::int32_t bagSlot) {
  // Validating first frees places held by stale slots, so they neither block a new card nor make a
  // returning one look like a duplicate.
  Win_SoulCard_Validate();
  if (bagSlot < 0 || SoulIsMaterial(bagSlot) || bagSlot == g_merge.main) return 0;
  if (!Win_SoulCard_IsSoulCard(SoulBagItem(bagSlot))) return 0;
  for (std::int32_t& place : g_merge.materials) {
    if (place >= 0) continue;
    place = bagSlot;
    return 1;
  }
  return 0;
}

void Win_SoulCard_RemoveMaterial(std::int32_t place) {
  if (place < 0 || place >= kSoulMaterialPlaces) return;
  // Closes the gap, so used places stay in front: removing place 1 from 3, 5, 8 gives 3, 8. For
  // the last place the copied range is empty and only the line below acts.
  std::copy(g_merge.materials + place + 1, g_merge.materials + kSoulMaterialPlaces, g_merge.materials + place);
  g_merge.materials[kSoulMaterialPlaces - 1] = -1;
}

// Does not look at what the slot holds. SoulMainClick tests for a soul card beforehand, and
// Win_SoulCard_Validate would clear any other slot again.
bool Win_SoulCard_SetMain(std::int32_t bagSlot) {
  if (bagSlot < 0 || SoulIsMaterial(bagSlot)) return false;
  g_merge.main = bagSlot;
  return true;
}

std::int32_t Win_SoulCard_MaterialCount() {
  return static_cast<std::int32_t>(
      std::count_if(std::begin(g_merge.materials), std::end(g_merge.materials), [](std::int32_t s) { return s >= 0; }));
}

std::int64_t Win_SoulCard_MaterialExp() { return SoulMaterialSum(&ItemLevelRecord::experience); }
std::int64_t Win_SoulCard_MaterialGold() { return SoulMaterialSum(&ItemLevelRecord::gold); }

std::int32_t Win_SoulCard_MergeRefusal() {
  Win_SoulCard_Validate();
  if (g_merge.main < 0) return 5005035;
  // Zero experience covers both an empty list and materials without a level record. A price equal
  // to the money still passes the next test.
  if (Win_SoulCard_MaterialExp() == 0) return 5005036;
  if (Win_SoulCard_MaterialGold() > static_cast<std::int64_t>(World_GetPlayerMoney())) return 20508;
  return 0;
}

std::array<std::uint8_t, 264> Win_SoulCard_EncodeMerge() {
  // 264 bytes are 8 for the main card and 32 times 8 for the materials; the third material starts
  // at 8 + 16 = 24. Zeroing the array up front leaves unused pairs at 0.
  std::array<std::uint8_t, 264> m{};
  auto uid = [](std::int32_t slot, std::uint8_t* out) {
    if (const CarriedItem* c = SoulBagItem(slot)) std::memcpy(out, c->raw + carried::kIdLow, 8);
  };
  uid(g_merge.main, m.data());
  std::int32_t at = 0;
  for (std::int32_t slot : g_merge.materials)
    if (slot >= 0) uid(slot, m.data() + 8 + 8 * at++);
  return m;
}

void Win_SoulCard_SendMerge() {
  Win_SoulCard_Validate();
  const auto m = Win_SoulCard_EncodeMerge();
  Trade_SendRequest(kMsgSoulCardMerge, m.data(), static_cast<int>(m.size()));
  // Only after encoding, which reads these places.
  std::fill(std::begin(g_merge.materials), std::end(g_merge.materials), -1);
}

// ---- the equipment book ----

std::int32_t Win_SoulUpgrade_ReachedRank(std::int32_t type, std::int32_t entry) {
  const std::uint8_t* b = SoulBookBytes();
  if (b == nullptr || (type != 1 && type != 2) || entry < 0 || entry >= kSoulBookEntries) return 0;
  // Type 2 follows type 1 in the same run of bytes: its entry 3 is byte 503. The checks above keep
  // the index below 1000, where the active groups begin.
  return b[kSoulRanksAt + static_cast<std::size_t>((type - 1) * kSoulBookEntries + entry)];
}

std::int32_t Win_SoulUpgrade_ActiveGroup(std::int32_t type) {
  const std::uint8_t* b = SoulBookBytes();
  if (b == nullptr || (type != 1 && type != 2)) return 0;
  const std::uint8_t* p = b + kSoulActiveAt + 2 * static_cast<std::size_t>(type - 1);
  // Stored low byte first: F5 01 reads as 501, the first group of type 2.
  return p[0] | (p[1] << 8);
}

void Win_SoulUpgrade_SetReachedRank(std::int32_t type, std::int32_t entry, std::int32_t rank) {
  std::uint8_t* b = SoulBookBytes();
  if (b == nullptr || (type != 1 && type != 2) || entry < 0 || entry >= kSoulBookEntries) return;
  b[kSoulRanksAt + static_cast<std::size_t>((type - 1) * kSoulBookEntries + entry)] = static_cast<std::uint8_t>(rank);
}

void Win_SoulUpgrade_SetActiveGroup(std::int32_t type, std::int32_t group) {
  std::uint8_t* b = SoulBookBytes();
  if (b == nullptr || (type != 1 && type != 2)) return;
  SoulPut16(b + kSoulActiveAt + 2 * static_cast<std::size_t>(type - 1), static_cast<std::uint32_t>(group));
}

std::int32_t Win_SoulUpgrade_EntryCount(std::int32_t type) {
  // The clamp keeps every entry index taken from this count inside the 500 rank bytes of its type.
  return std::clamp(Tbl_GetEquipBookGroupOfType(type), 0, kSoulBookEntries);
}

std::int32_t Win_SoulUpgrade_Group(std::int32_t type, std::int32_t entry) { return type == 2 ? entry + 501 : entry + 1; }

std::int32_t Win_SoulUpgrade_TargetRank(std::int32_t reached) { return std::clamp(reached + 1, 1, 3); }

bool Win_SoulUpgrade_MaterialSatisfied(std::int32_t item, std::int32_t bless, std::int32_t count) {
  const ItemRecord* r = Tbl_GetItemRecord(item);
  // An item without a record counts as not stacking and is then matched one by one.
  const bool stacking = r != nullptr && (r->type & 0x20u) != 0;
  const std::int32_t usable = State_GetBagSlots(World_GetOwnCharacter());
  std::int32_t found = 0;
  for (std::int32_t slot = 0; slot < usable && slot < 200; ++slot) {
    const CarriedItem* c = SoulBagItem(slot);
    if (c == nullptr || carried::Read16(c, carried::kCode) != item) continue;
    if (stacking) {
      // One stack must be enough alone: two stacks of 5 do not meet a need of 8. `bless` plays no
      // part for stacking items.
      if (carried::Read16(c, carried::kCount) >= count) return true;
      continue;
    }
    // The level must match exactly: with `bless` 5 an item of level 6 is not counted.
    if (bless == 0 || Trade_ItemLevel(c) == bless) ++found;
    if (found >= count) return true;
  }
  return !stacking && found >= count;
}

std::int32_t Win_SoulUpgrade_MissingMaterial(const EquipBookRecord& record) {
  for (std::int32_t i = 0; i < 5; ++i) {
    // Item 0 is an unused entry and is skipped, not taken as the end, so later entries are still
    // checked.
    if (record.item[i] == 0) continue;
    if (!Win_SoulUpgrade_MaterialSatisfied(record.item[i], record.bless[i], record.itemNum[i])) return i;
  }
  return -1;
}

std::string Win_SoulUpgrade_BonusText(const BonusPair16* pairs, std::int32_t count) {
  std::string joined;
  for (std::int32_t i = 0; i < count; ++i) {
    // The low 16 bits are read as a signed number, so 0xFFFB becomes -5 and takes the branch for
    // negative values below.
    const std::int32_t kind = pairs[i].kind, value = static_cast<std::int16_t>(pairs[i].value);
    if (value == 0) break;
    const BonusKindRow row = Trade_BonusKindRow(kind);
    // Kinds without a label and kind 101 are left out without ending the list. The test for value
    // 0 comes first, so a zero ends the list whatever its kind.
    if (row.label[0] == 0 || kind == 101) continue;
    const bool percent = (row.flags & kBonusPercent) != 0;
    std::string piece;
    char buffer[160];
    if (row.format) {
      Text_FormatSafe(buffer, sizeof buffer, SoulText(row.label[0]), {SoulText(row.label[1])});
      piece = buffer;
    } else {
      piece = SoulText(row.label[0]);
      if (row.label[1] != 0) piece += SoulText(row.label[1]);
      piece += ' ';
    }
    if (value < 0) {
      // The sign is carried by text 5005299 and the number is printed positive: -5 on a percent
      // kind gives "@2(", that text and "5%)".
      Text_FormatSafe(buffer, sizeof buffer, "@%d(%s%d", {2, SoulText(5005299), -value});
      piece += buffer;
      piece += percent ? "%)" : ")";
    } else {
      // Kind 31 and kinds 48 to 55 show the bare number. For others 10 becomes "+10", or "+10%"
      // for a percent kind.
      const bool sign = kind != 31 && !(kind >= 48 && kind <= 55);
      piece += (sign ? "+" : "") + std::to_string(value);
      if (percent) piece += '%';
    }
    if (!joined.empty()) joined += ',';
    joined += piece;
  }
  return joined;
}

// Group at 0, rank at 2, player id at 4. Group 501 with rank 2 starts F5 01 02 00.
std::array<std::uint8_t, 8> Win_SoulUpgrade_EncodeUpgrade(std::int32_t group, std::int32_t rank, std::uint32_t playerId) {
  std::array<std::uint8_t, 8> m{};
  SoulPut16(m.data(), static_cast<std::uint32_t>(group));
  SoulPut16(m.data() + 2, static_cast<std::uint32_t>(rank));
  SoulPut32(m.data() + 4, playerId);
  return m;
}

std::array<std::uint8_t, 6> Win_SoulUpgrade_EncodeSwap(std::int32_t position, std::uint32_t playerId) {
  std::array<std::uint8_t, 6> m{};
  SoulPut16(m.data(), static_cast<std::uint32_t>(position));
  SoulPut32(m.data() + 2, playerId);
  return m;
}

SoulUpgradeState& Win_SoulUpgrade_State() { return g_upgrade; }

std::int32_t Win_SoulUpgrade_Filtered(std::int32_t type, std::int32_t filter, std::int32_t* out, std::int32_t capacity) {
  std::int32_t n = 0;
  const std::int32_t count = Win_SoulUpgrade_EntryCount(type);
  // Stops when `out` is full, so the result is the number of entries written, not the number that
  // would pass. Filter 2 drops rank 0, filter 3 drops the reached ones, and any other value passes
  // everything.
  for (std::int32_t e = 0; e < count && n < capacity; ++e) {
    const std::int32_t rank = Win_SoulUpgrade_ReachedRank(type, e);
    if ((filter == 2 && rank == 0) || (filter == 3 && rank != 0)) continue;
    out[n++] = e;
  }
  return n;
}
