#pragma once
// The one tooltip of the client: a framed box of coloured multi-line text (colour codes "@0".."@9",
// "@B".."@E", "#" line breaks) beside the thing under the mouse. Every tooltip entry point keys a
// single-entry cache (`TipCache`), rebuilds its text into the one shared tooltip text only when
// the key changed, places the box once per rebuild (`ItemText_PlaceTip`) and draws the kept box
// on every call (`ItemText_DrawTip`). Windows call the entries from their draw pass each frame
// while the mouse rests on a thing, so a text is built once and drawn many times.
//
// An entry point reads like this:
//
//   if (!ItemText_IsSameTip(kTipSkill, key, x, y)) {
//     ItemText_StoreTipKey(kTipSkill, key, x, y);
//     ItemText_BeginTip();                      // no title, no footer
//     char* text = ItemText_GetTipText();       // write the body here
//     ...
//     ItemText_PlaceTip(text, x, y, height);
//   }
//   ItemText_DrawTip(ItemText_GetTipText(), 0);
//
// All state lives for the whole run; nothing is freed. Main thread only.

#include <cstdint>

inline constexpr std::int32_t kTipTextBytes = 10240;
inline constexpr std::int32_t kTipTitleBytes = 64;
inline constexpr std::int32_t kTipPlane = 399;

// Tooltip kinds (the kind word of the cache).
enum TipKind : std::int32_t {
  kTipNone = 0,
  kTipCarriedItem = 1,
  kTipItemCode = 2,
  kTipSkill = 3,
  kTipSoldier = 4,
  kTipOfficer = 5,
  kTipPlainText = 6,
  kTipComposite = 7,
  kTipSoldierChange = 8,
  kTipCardItem = 9,
  kTipFormation = 10,
  kTipSoldierAi = 11,
  kTipOtherOfficer = 12,
  kTipTitledText = 13,
  kTipGeneral = 14,
  kTipEquipBook = 15,
};

// The key of the tooltip built last. A key may name a record, so it is pointer-wide.
struct TipCache {
  std::int32_t kind = 0;
  std::uintptr_t key1 = 0, key2 = 0, key3 = 0, key4 = 0, key5 = 0;
};

// The tooltip's title, footer and layout.
struct TipFrame {
  char title[kTipTitleBytes] = {};  // drawn in font class 0 above the body; empty = none
  const char* footer = nullptr;     // drawn below the body; null = none
  std::int32_t textWidth = 0;       // widest of title, body and footer, pixels
  std::int32_t x = 0, y = 0;        // top-left corner on the screen
  std::int32_t width = 0, height = 0;
  std::int32_t bodyHeight = 0;      // body lines x 16 + 4
  std::uint32_t flags = 0;          // bit 0: the described item is broken
};
inline constexpr std::uint32_t kTipFlagBroken = 1;

const TipCache& ItemText_GetTipCache();
TipFrame& ItemText_GetTipFrame();
// The shared tooltip text (kTipTextBytes): the third of the boot's seven work buffers once the
// game tables are loaded; before that a buffer of this module, so that tools and tests that
// boot no tables can still build tips. Never null.
char* ItemText_GetTipText();

// Forgets the last tooltip, so that the next entry rebuilds its text.
void ItemText_ClearTipCache();
// Forgets it only when it is of `kind`.
void ItemText_ClearTipCacheOfKind(std::int32_t kind);
// Three keys (key4 and key5 become 0) and their comparison (key4, key5 not compared).
void ItemText_StoreTipKey(std::int32_t kind, std::uintptr_t key1, std::uintptr_t key2, std::uintptr_t key3);
std::int32_t ItemText_IsSameTip(std::int32_t kind, std::uintptr_t key1, std::uintptr_t key2, std::uintptr_t key3);
// All five keys.
void ItemText_StoreTipKey6(std::int32_t kind, std::uintptr_t key1, std::uintptr_t key2, std::uintptr_t key3,
                           std::uintptr_t key4, std::uintptr_t key5);
std::int32_t ItemText_IsSameTip6(std::int32_t kind, std::uintptr_t key1, std::uintptr_t key2, std::uintptr_t key3,
                                 std::uintptr_t key4, std::uintptr_t key5);
// A rebuild's start: empty title, no footer.
void ItemText_BeginTip();

// Measures title, body `text` and footer and sets every layout field of the frame; answers the
// frame x. The box goes centred above the anchor (below it when there is no room above) and is
// kept inside the screen on the right and at the bottom.
std::int32_t ItemText_PlaceTip(const char* text, std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight);
// Moves a placed box to the anchor's left when it would reach past the screen's right side.
void ItemText_FlipTipLeft(std::int32_t anchorX, std::int32_t offset);
// Queues the frame (style 0 dark, 2 dark and tinted, any other light) and its three texts on
// plane 399, clipped to the frame.
void ItemText_DrawTip(const char* text, std::int32_t style);
