// The item tooltip entry points (see item_tip.h).

#include <cstring>

#include "client/itemtext/item_fields.h"
#include "client/itemtext/item_tip.h"
#include "client/itemtext/soldier_text.h"
#include "client/itemtext/text_lines.h"
#include "client/itemtext/tip_cache.h"
#include "client/tables/text_layout.h"
#include "client/tables/character_records.h"
#include "client/tables/item_table.h"
#include "engine/draw/draw.h"

// Turns an item the caller holds, a bare item code or a few loose values into a tooltip and draws
// it. Held items go through HeldTip and code-made ones through MadeTip; both compare a key and the
// anchor with the cache, and on a miss store the new key, begin a tip and run the builder. Text
// and frame are shared by these entries, so a cache hit draws what the last build left there. The
// bag comparison also reads the frame of the tip placed before it, so it has to be called after
// that one.
std::int32_t World_GetPlayerId();

namespace {

constexpr std::uint32_t kSoldierCardType = 0x80000;
constexpr std::uint16_t kCardStatsFlag = 0x8;
constexpr std::uint16_t kSoulFlag = 0x200;
constexpr std::uint16_t kEnhanceKind = 26;
constexpr std::int32_t kCompareSuffix = 5000412;


// Going through 32 unsigned bits keeps a negative coordinate from being sign-extended in a 64-bit
// word: -1 becomes 0xFFFFFFFF.
std::uintptr_t ItemTipEntriesWord(std::int64_t v) { return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(v)); }

// The key of a held item: count << 16 + code, then the two halves of the unique id.
std::uintptr_t HeldKey(const CarriedItem* item) {
  // Code 5054 with count 3 gives 3 * 65536 + 5054 = 201662, so a changed count rebuilds the tip.
  return ItemTipEntriesWord((static_cast<std::int64_t>(ItemField<std::uint16_t>(item, 12)) << 16) + ItemField<std::uint16_t>(item, 0));
}
std::uintptr_t CodeKey(std::int32_t code, std::int32_t count) {
  // The mask keeps a negative code from borrowing from the count above it; of the count, the low
  // 16 bits survive.
  return ItemTipEntriesWord((static_cast<std::int64_t>(count) << 16) + (code & 0xFFFF));
}

// Rebuilds the tip of a held item (kind 1) when the key or the anchor changed.
void HeldTip(std::int32_t x, std::int32_t y, std::int32_t height, const CarriedItem* item, std::int32_t mode,
             bool* rebuilt) {
  const std::uintptr_t k1 = HeldKey(item), k2 = ItemTipEntriesWord(ItemField<std::int32_t>(item, 4)), k3 = ItemTipEntriesWord(ItemField<std::int32_t>(item, 8));
  *rebuilt = false;
  if (ItemText_IsSameTip6(kTipCarriedItem, k1, k2, k3, ItemTipEntriesWord(x), ItemTipEntriesWord(y))) return;
  ItemText_StoreTipKey6(kTipCarriedItem, k1, k2, k3, ItemTipEntriesWord(x), ItemTipEntriesWord(y));
  ItemText_BeginTip();
  // The builder may clear an expired time limit in the item it gets, so it works on a copy and the
  // caller's item stays unchanged.
  CarriedItem copy = *item;
  ItemText_BuildItemTip(x, y, height, &copy, ItemText_GetTipText(), mode);
  *rebuilt = true;
}

// Rebuilds the tip of an item made from a code (kinds 2 and 9).
void MadeTip(std::int32_t kind, std::uintptr_t key, std::int32_t x, std::int32_t y, std::int32_t height,
             CarriedItem item, std::int32_t mode) {
  if (ItemText_IsSameTip(kind, key, ItemTipEntriesWord(x), ItemTipEntriesWord(y))) return;
  ItemText_StoreTipKey(kind, key, ItemTipEntriesWord(x), ItemTipEntriesWord(y));
  ItemText_BeginTip();
  ItemText_BuildItemTip(x, y, height, &item, ItemText_GetTipText(), mode);
}

}  // namespace

CarriedItem ItemText_MakeCodeItem(std::int32_t itemCode, std::int32_t count) {
  CarriedItem item{};
  SetItemField<std::uint16_t>(&item, 0, static_cast<std::uint16_t>(itemCode));
  SetItemField<std::uint16_t>(&item, 12, static_cast<std::uint16_t>(count));
  const ItemRecord* r = Tbl_GetItemRecord(itemCode);
  // Code and count are enough for an item without record, one that is no soldier card, or a card
  // naming no character; the other fields stay zero.
  if (r == nullptr || !(r->type & kSoldierCardType) || r->useMagicId == 0) return item;
  const CharacterRecord* c = Tbl_GetCharacterRecord(r->useMagicId);
  if (c == nullptr || c->code != r->useMagicId || c->klass != '&') return item;
  SetItemField<std::uint16_t>(&item, 2, kCardStatsFlag);
  SetItemField<std::uint16_t>(&item, 29, c->level);
  const std::uint16_t attrs[6] = {c->attrStr, c->attrInt, c->attrMind, c->attrCon, c->attrDex, c->attrLeader};
  // Six 16-bit attributes fill bytes 58 to 69, so the HP written at 70 below follows directly
  // behind them.
  std::memcpy(item.raw + 58, attrs, sizeof attrs);
  ItemText_BaseStats base;
  ItemText_ComputeBaseStats(&base, c->realJob, c->level, c->attrStr, c->attrInt, c->attrMind, c->attrCon, c->attrDex);
  // The character's own HP plus what job, level and attributes give, summed in 64 bits before
  // ItemText_Wrap brings it back to 32.
  const std::int32_t hp = ItemText_Wrap(static_cast<std::int64_t>(c->hp) + base.hp);
  SetItemField<std::int32_t>(&item, 31, hp);
  SetItemField<std::int32_t>(&item, 70, hp);
  return item;
}

std::int32_t ItemText_ShowItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                  const CarriedItem* item) {
  if (item == nullptr) return 0;
  bool rebuilt;
  HeldTip(anchorX, anchorY, anchorHeight, item, kItemTipNormal, &rebuilt);
  ItemText_DrawTip(ItemText_GetTipText(), 0);
  return ItemText_GetTipFrame().width;
}

void ItemText_ShowItemTipTimed(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                               const CarriedItem* item) {
  if (item == nullptr) return;
  bool rebuilt;
  HeldTip(anchorX, anchorY, anchorHeight, item, kItemTipEquipment, &rebuilt);
  ItemText_DrawTip(ItemText_GetTipText(), 0);
}

std::int32_t ItemText_ShowBagItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t leftLimit,
                                     std::int32_t rightLimit, std::int32_t anchorHeight, const CarriedItem* item) {
  if (item == nullptr) return 0;
  TipFrame& f = ItemText_GetTipFrame();
  // Must be read before HeldTip, which may place this tip in the same frame and overwrite y.
  const std::int32_t top = f.y;  // the hovered item's tip, placed just before
  bool rebuilt;
  HeldTip(anchorX, anchorY, anchorHeight, item, kItemTipEquipment, &rebuilt);
  // On a cached call the title already carries the suffix, and adding it again would lengthen it
  // with each draw. The new title is formed in a local buffer because f.title is itself one of the
  // inputs.
  if (rebuilt) {
    char title[kTipTitleBytes];
    Text_FormatSafe(title, sizeof title, "%s%s%s%s", {f.title, "@5(", ItemText_Label(kCompareSuffix), ")"});
    std::memcpy(f.title, title, sizeof title);
  }
  const std::int32_t titleWidth = Text_MeasureWidth(f.title, 0, 0);
  // Widens the frame for the longer title and keeps it centred: title 200 in a frame of 180 grows
  // it by 24 to 204, sets textWidth to 200 and moves x left by 12. A cached call then finds 204 >
  // 204 false and leaves the frame alone.
  if (titleWidth + 4 > f.width) {
    const std::int32_t growth = titleWidth + 4 - f.width;
    f.width += growth;
    f.textWidth = f.width - 4;
    f.x -= growth / 2;
  }
  // The right limit is tested first and wins: with limit 800, width 204 and x 650 the tip moves to
  // 594, leaving 2 pixels free.
  if (f.x + f.width > rightLimit)
    f.x = rightLimit - f.width - 2;
  else if (f.x < leftLimit)
    f.x = leftLimit;
  std::int32_t y = top;
  // The bottom is corrected before the top, so a tip taller than the screen starts at 0 and runs
  // off below.
  if (y + f.height > Gfx_GetScreenHeight()) y = Gfx_GetScreenHeight() - f.height;
  f.y = y < 0 ? 0 : y;
  ItemText_DrawTip(ItemText_GetTipText(), 0);
  return f.width;
}

void ItemText_ShowItemCodeTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                              std::int32_t itemCode, std::int32_t count) {
  MadeTip(kTipItemCode, CodeKey(itemCode, count), anchorX, anchorY, anchorHeight,
          ItemText_MakeCodeItem(itemCode, count), kItemTipNormal);
  ItemText_DrawTip(ItemText_GetTipText(), 0);
}

void ItemText_ShowWawaItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                              const std::uint8_t* slot) {
  if (slot == nullptr) return;
  std::uint16_t code;
  std::memcpy(&code, slot, 2);
  CarriedItem item{};
  SetItemField<std::uint16_t>(&item, 0, code);
  SetItemField<std::uint16_t>(&item, 12, 1);
  SetItemField<std::int32_t>(&item, 35, World_GetPlayerId());
  // Unpacks the slot record: byte 2 goes to 39, 3-6 to 4 (the first half of the unique id), 7 to
  // 70, 8-31 to 40-63, 32 to 105 and 33-56 to 106-129. The last copy ends exactly at the record's
  // 57 bytes.
  item.raw[39] = slot[2];
  std::memcpy(item.raw + 4, slot + 3, 4);
  std::memcpy(item.raw + 40, slot + 8, 24);
  item.raw[70] = slot[7];
  item.raw[105] = slot[32];
  std::memcpy(item.raw + 106, slot + 33, 24);
  // 0x10000 is count 1 in the form CodeKey uses, matching the count set above.
  MadeTip(kTipItemCode, ItemTipEntriesWord(0x10000 + code), anchorX, anchorY, anchorHeight, item, kItemTipEquipment);
  ItemText_DrawTip(ItemText_GetTipText(), 0);
}

void ItemText_ShowShopItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                              std::int32_t itemCode, std::int32_t enhanceLevel, std::int32_t count,
                              std::int32_t soulValue) {
  CarriedItem item = ItemText_MakeCodeItem(itemCode, count);
  SetItemField<std::uint16_t>(&item, 40, kEnhanceKind);
  SetItemField<std::uint16_t>(&item, 42, static_cast<std::uint16_t>(enhanceLevel));
  if (soulValue > 0) {
    // The soul value sits in the upper four bits of the byte: 3 becomes 0x30, and bits above 15
    // are lost in the cast.
    item.raw[105] = static_cast<std::uint8_t>(soulValue << 4);
    // Or-ed in, since a soldier card already has 0x8 in this field; together they give 0x208.
    SetItemField<std::uint16_t>(&item, 2, static_cast<std::uint16_t>(ItemField<std::uint16_t>(&item, 2) | kSoulFlag));
  }
  MadeTip(kTipItemCode, CodeKey(itemCode, count), anchorX, anchorY, anchorHeight, item, kItemTipNormal);
  ItemText_DrawTip(ItemText_GetTipText(), 0);
}

void ItemText_ShowCardTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                          std::int32_t secondValue, std::int32_t characterCode, std::int32_t ownerValue) {
  const std::uintptr_t k1 = ItemTipEntriesWord((static_cast<std::int64_t>(characterCode) << 16) + secondValue);
  const std::uintptr_t k2 = ItemTipEntriesWord(ownerValue);
  if (!ItemText_IsSameTip6(kTipCardItem, k1, k2, 0, ItemTipEntriesWord(anchorX), ItemTipEntriesWord(anchorY))) {
    ItemText_StoreTipKey6(kTipCardItem, k1, k2, 0, ItemTipEntriesWord(anchorX), ItemTipEntriesWord(anchorY));
    ItemText_BeginTip();
    // Built on a miss only, because the key comes straight from the three arguments and needs no
    // item.
    CarriedItem item{};
    SetItemField<std::uint16_t>(&item, 0, static_cast<std::uint16_t>(kCharacterCardItem));
    SetItemField<std::uint16_t>(&item, 12, 1);
    SetItemField<std::int32_t>(&item, 35, ownerValue);
    SetItemField<std::uint16_t>(&item, 41, static_cast<std::uint16_t>(characterCode));
    SetItemField<std::uint16_t>(&item, 43, static_cast<std::uint16_t>(secondValue));
    ItemText_BuildItemTip(anchorX, anchorY, anchorHeight, &item, ItemText_GetTipText(), kItemTipNormal);
  }
  ItemText_DrawTip(ItemText_GetTipText(), 0);
}
