// Item and skill sprites (see item_icons.h).

#include "client/itemtext/item_icons.h"

#include <cstdio>

#include "client/script/script_host.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace {

// Turns item and magic codes into shape ids by composing a file name and looking it up, and draws
// a carried item's sprite in one of three looks. The icon draw reads code and flags from the raw
// record and tests broken before grey; of its three branches only the plain one goes on to the
// glow. The glow's frames sit in one global that moves on inside the draw call itself, so a glow
// that is not drawn stands still.
constexpr std::uint32_t kTwoPictures = 0x4;  // item `type` bit: male and female files
constexpr std::int32_t kEnhancementKind = 26, kGlowLevel = 15;
constexpr std::uint32_t kGlowDraw = 0x04000000u, kBrokenDraw = 0x10000000u, kGreyDraw = 0x50000000u;
constexpr std::uint32_t kRed = 0xF800, kGrey = 0xFFFF;
constexpr std::uint16_t kGreyFlag = 0x80;
constexpr std::int32_t kGreyClasses = 6;
constexpr std::uint32_t kGlowStepMs = 100;
constexpr std::int32_t kGlowOffset = 17;

struct GlowLayer {
  std::int32_t frame = 0;
  bool upward = true;
  std::uint32_t nextTick = 0;
  std::int32_t last = 0;  // the turning frame
};
struct Glow {
  // A full swing up and back takes 68 steps for the first layer and 26 for the second, so the two
  // drift apart.
  GlowLayer layers[2] = {{0, true, 0, 34}, {0, true, 0, 13}};
};
Glow g_glow;

// At most one step is made per call, however late it comes: after a long pause the layer goes on
// from its old frame instead of catching up. The direction flips on the end frame itself, so going
// up from 33 the first layer shows 34 and then 33 again.
void StepLayer(GlowLayer& l, std::uint32_t now) {
  if (now <= l.nextTick) return;
  l.nextTick = now + kGlowStepMs;
  if (l.upward) {
    if (++l.frame >= l.last) l.upward = false;
  } else {
    if (--l.frame <= 0) l.upward = true;
  }
}

// Without a game state the answer is 0, which picks the "f" picture.
std::int32_t OwnSex() {
  const GameState* gs = State_GetGameState();
  return gs != nullptr ? gs->own.sex : 0;
}

std::uint16_t Word(const CarriedItem* item, std::size_t at) {
  return static_cast<std::uint16_t>(item->raw[at] | (item->raw[at + 1] << 8));
}

}  // namespace

std::int32_t ItemText_GetItemShape(std::int32_t itemCode) {
  std::int32_t number = itemCode;
  const ItemRecord* record = Tbl_GetItemRecord(itemCode);
  // The link is followed once only, and the two-pictures bit is then read from the linked record.
  // If the linked code has no record, its number still names the file, without a letter.
  if (record != nullptr && record->icon != 0) {
    number = record->icon;
    record = Tbl_GetItemRecord(number);
  }
  char path[40];
  if (record != nullptr && (record->type & kTwoPictures))
    std::snprintf(path, sizeof path, "Shape\\Item\\%04d%c.shp", number, OwnSex() == 1 ? 'm' : 'f');
  else
    std::snprintf(path, sizeof path, "Shape\\Item\\%04d.shp", number);
  return Shape_FindByName(path);
}

std::int32_t ItemText_GetMagicShape(std::int32_t magicCode) {
  char path[32];
  std::snprintf(path, sizeof path, "Shape\\Mag\\%03d.shp", magicCode);
  return Shape_FindByName(path);
}

void ItemText_DrawItemGlow(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane) {
  if (item == nullptr) return;
  const std::uint8_t* pairs = item->raw + carried::kExtraPairs;
  const std::int32_t index = Tbl_FindExtraIndex(kEnhancementKind, pairs);
  if (index < 0) return;
  // A pair is four bytes with its value in the last two, low byte first. The signed cast keeps a
  // negative value below the glow level.
  const std::int32_t level = static_cast<std::int16_t>(pairs[4 * index + 2] | (pairs[4 * index + 3] << 8));
  if (level < kGlowLevel) return;
  // Level 15 gives 'A', 18 gives 'D', and 19 and above all give 'E'.
  const char letter = static_cast<char>('A' + (level - kGlowLevel < 4 ? level - kGlowLevel : 4));
  const std::uint32_t now = Plat_GetTicks();
  for (int layer = 0; layer < 2; ++layer) {
    GlowLayer& l = g_glow.layers[layer];
    // Stepping comes before the lookup, so a layer whose picture is not found still keeps its
    // rhythm.
    StepLayer(l, now);
    char path[48];
    std::snprintf(path, sizeof path, "Shape\\EFFECT\\ITEMEFFECT0%d\\%c0001.SHP", layer + 1, letter);
    const std::int32_t shape = Shape_FindByName(path);
    if (shape < 0) continue;
    Native_DrawSprite(kGlowDraw, x + kGlowOffset, y + kGlowOffset, shape + l.frame, plane, 0, 0, 0, 0, 0, 0, 0);
  }
}

void ItemText_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane) {
  if (item == nullptr) return;
  const std::int32_t code = Word(item, carried::kCode);
  const std::int32_t shape = ItemText_GetItemShape(code);
  if (Tbl_IsItemBroken(item)) {
    Native_DrawSprite(kBrokenDraw, x, y, shape, plane, kRed, 0, 0, 0, 0, 0, 0);
  } else if ((Word(item, carried::kFlags) & kGreyFlag) && Tbl_ItemHasClass(code, kGreyClasses)) {
    Native_DrawSprite(kGreyDraw, x, y, shape, plane, kGrey, 0, 0, 0, 0, 0, 0);
  } else {
    Native_DrawSprite(0, x, y, shape, plane, 0, 0, 0, 0, 0, 0, 0);
    ItemText_DrawItemGlow(item, x, y, plane);
  }
}

void ItemText_GetGlowFrames(std::int32_t* first, std::int32_t* second) {
  if (first != nullptr) *first = g_glow.layers[0].frame;
  if (second != nullptr) *second = g_glow.layers[1].frame;
}

void ItemText_ResetGlow() { g_glow = Glow{}; }
