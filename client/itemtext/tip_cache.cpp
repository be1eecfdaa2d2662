// The tooltip cache, placement and drawing (see tip_cache.h).

#include "client/itemtext/tip_cache.h"

#include <algorithm>

#include "client/script/script_host.h"
#include "client/tables/game_hooks.h"
#include "client/tables/text_layout.h"
#include "engine/draw/draw.h"

namespace {

constexpr std::int32_t kTipTextScratch = 20480;  // the third 10240-byte work buffer
constexpr std::int32_t kBodyLine = 16, kTitleBand = 21, kTitleOffset = 24, kFooterGap = 4;
constexpr std::uint32_t kTitleColour = 7, kBrokenTitleColour = 2, kFooterColour = 6;

struct TipState {
  TipCache cache;
  TipFrame frame;
  char early[kTipTextBytes] = {};  // the text before the boot's buffers exist
};
// The state is created on first use, so it is ready whenever another part first asks for it.
TipState& T() {
  static TipState s;
  return s;
}

struct FrameStyle {
  std::int32_t shape;  // -1 the built-in black shape, -2 the white one
  std::uint32_t flags, effect, bodyColour;
};
// Style numbers other than 0 and 2 get the white frame, among them the 1 that plain text tips use.
FrameStyle StyleOf(std::int32_t style) {
  switch (style) {
    case 0: return {-1, 0x61000000u, 0x000C0000u, 1};
    case 2: return {-1, 0x61000000u, 0x000C0008u, 1};
    default: return {-2, 0x51000000u, 0x0000FFD8u, 9};
  }
}

}  // namespace

const TipCache& ItemText_GetTipCache() { return T().cache; }
TipFrame& ItemText_GetTipFrame() { return T().frame; }

// The answer changes from the early buffer to the shared one once the boot scratch exists, and
// nothing is copied across, so ask for the pointer again instead of keeping it.
char* ItemText_GetTipText() {
  if (char* shared = g_GameHooks.bootScratch(kTipTextScratch)) return shared;
  return T().early;
}

void ItemText_ClearTipCache() { T().cache = TipCache{}; }

void ItemText_ClearTipCacheOfKind(std::int32_t kind) {
  // A tip of another kind keeps its cache, so one owner can drop its own tip without forcing the
  // rest to rebuild.
  if (T().cache.kind == kind) ItemText_ClearTipCache();
}

void ItemText_StoreTipKey(std::int32_t kind, std::uintptr_t key1, std::uintptr_t key2, std::uintptr_t key3) {
  // Keys 4 and 5 are set to 0, so nothing is left over from an earlier six-part key.
  ItemText_StoreTipKey6(kind, key1, key2, key3, 0, 0);
}

std::int32_t ItemText_IsSameTip(std::int32_t kind, std::uintptr_t key1, std::uintptr_t key2, std::uintptr_t key3) {
  const TipCache& c = T().cache;
  // Keys 4 and 5 are not looked at here; a kind that stores them has to ask ItemText_IsSameTip6,
  // or a change in those two goes unnoticed.
  return c.kind == kind && c.key1 == key1 && c.key2 == key2 && c.key3 == key3 ? 1 : 0;
}

void ItemText_StoreTipKey6(std::int32_t kind, std::uintptr_t key1, std::uintptr_t key2, std::uintptr_t key3,
                           std::uintptr_t key4, std::uintptr_t key5) {
  T().cache = TipCache{kind, key1, key2, key3, key4, key5};
}

std::int32_t ItemText_IsSameTip6(std::int32_t kind, std::uintptr_t key1, std::uintptr_t key2, std::uintptr_t key3,
                                 std::uintptr_t key4, std::uintptr_t key5) {
  const TipCache& c = T().cache;
  return ItemText_IsSameTip(kind, key1, key2, key3) && c.key4 == key4 && c.key5 == key5 ? 1 : 0;
}

// Empties the title and footer but leaves the position, sizes and flags of the last tip. Call it
// before filling in a new title or footer, and do both before ItemText_PlaceTip.
void ItemText_BeginTip() {
  T().frame.title[0] = '\0';
  T().frame.footer = nullptr;
}

std::int32_t ItemText_PlaceTip(const char* text, std::int32_t anchorX, std::int32_t anchorY,
                               std::int32_t anchorHeight) {
  TipFrame& f = T().frame;
  const std::int32_t titleWidth = Text_MeasureWidth(f.title, 0, 0);
  std::int32_t bodyLines = 0;
  const std::int32_t bodyWidth = Text_MeasureLines(text != nullptr ? text : "", 1, 0, &bodyLines);
  std::int32_t footerWidth = 0, footerLines = 0, footerGap = 0;
  if (f.footer != nullptr && f.footer[0] != '\0') {
    footerWidth = Text_MeasureLines(f.footer, 1, 0, &footerLines);
    footerGap = kFooterGap;
  }
  f.textWidth = std::max({bodyWidth, titleWidth, footerWidth});
  f.width = f.textWidth + 4;
  // With a title, three body lines and one footer line this is 4 + 4 x 16 + 10 + 21 = 99, and the
  // body height below is 3 x 16 + 4 = 52.
  f.height = footerGap + (bodyLines + footerLines) * kBodyLine + 10 + (f.title[0] != '\0' ? kTitleBand : 0);
  f.bodyHeight = bodyLines * kBodyLine + 4;

  std::int32_t x = anchorX - f.width / 2;
  if (x < 2) x = 2;
  std::int32_t y = anchorY - f.height;
  // The frame goes above the anchor when it fits there, otherwise directly below it, which is what
  // the anchor height is for.
  if (y < 2) y = anchorY + anchorHeight;
  const std::int32_t screenWidth = Gfx_GetScreenWidth(), screenHeight = Gfx_GetScreenHeight();
  // The right and bottom limits come last, so for a frame too large for the screen they win over
  // the margin of 2 at the left and top.
  if (x > screenWidth - f.width - 2) x = screenWidth - f.width - 2;
  if (y > screenHeight - f.height - 2) y = screenHeight - f.height - 2;
  f.x = x;
  f.y = y;
  return x;
}

void ItemText_FlipTipLeft(std::int32_t anchorX, std::int32_t offset) {
  TipFrame& f = T().frame;
  // Needs the position and width from ItemText_PlaceTip. It asks whether a second frame of equal
  // width would still fit to the right: on a screen 800 wide with a width of 200, the frame moves
  // once x is above 398.
  if (f.x + f.width > Gfx_GetScreenWidth() - f.width - 2) f.x = anchorX - f.width / 2 - offset;
}

void ItemText_DrawTip(const char* text, std::int32_t style) {
  const TipFrame& f = T().frame;
  const FrameStyle s = StyleOf(style);
  const std::int32_t x1 = f.x, y1 = f.y, x2 = f.x + f.width, y2 = f.y + f.height;
  Native_DrawSprite(s.flags, f.x, f.y, s.shape, kTipPlane, s.effect, 0, 0, x1, y1, x2, y2);

  std::int32_t titleOffset = 0;
  if (f.title[0] != '\0') {
    // The flags can be left over from an earlier tip, so the broken colour also requires that the
    // cached tip is a carried item.
    const bool broken = (f.flags & kTipFlagBroken) != 0 && T().cache.kind == kTipCarriedItem;
    Text_DrawCentered(0, 0, f.x + 2, f.y + 2, f.title, kTipPlane, 0, x1, y1, x2, y2,
                      broken ? kBrokenTitleColour : kTitleColour, f.textWidth);
    titleOffset = kTitleOffset;
  }
  const bool hasBody = text != nullptr && text[0] != '\0';
  if (hasBody)
    Text_DrawCentered(1, 0, f.x + 2, f.y + 2 + titleOffset, text, kTipPlane, 0, x1, y1, x2, y2, s.bodyColour,
                      f.textWidth);
  if (f.footer != nullptr) {
    // Uses the body height stored by ItemText_PlaceTip, so the text drawn must be the one that was
    // measured. In the case of height 99 with the frame at y 100, the footer starts at 100 + 24 +
    // 52 + 4 = 180 and its 16 rows end at 196, inside the bottom edge at 199.
    const std::int32_t y = hasBody ? f.y + titleOffset + f.bodyHeight + 4 : f.y + titleOffset + 2;
    Text_DrawCentered(1, 0, f.x + 2, y, f.footer, kTipPlane, 0, x1, y1, x2, y2, kFooterColour, f.textWidth);
  }
}
