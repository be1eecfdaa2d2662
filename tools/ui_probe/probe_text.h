#pragma once
// The texts the last frame drew, read back from the draw list: every glyph entry of the
// client's fonts is turned back into its character, and the glyphs one text call queued (same
// plane, line, colour and clip, left to right) make one line. A scenario's golden then holds the
// words a player sees, not only that a window opened.

#include <cstdint>
#include <string>
#include <vector>

struct DrawListEntry;

namespace uiprobe {

// One text call's glyphs as the draw list holds them.
struct DrawnText {
  std::int32_t plane = 0, x = 0, y = 0, lastX = 0;
  std::uint32_t colour = 0;
  std::int32_t clip[4] = {};
  bool shadowed = false;
  std::string big5;
  std::vector<const DrawListEntry*> glyphs;   // left to right
  std::vector<const DrawListEntry*> shadows;  // their shadow copies
};

// The texts of planes FIRST..LAST, in drawing order.
std::vector<DrawnText> CollectDrawnTexts(std::int32_t first, std::int32_t last);

// "plane P at X,Y colour C "TEXT"" for each text on planes FIRST..LAST that starts inside
// X1,Y1..X2,Y2 (edges included) (UTF-8; a glyph the font
// lacks shows as "?"; spaces are not drawn, so they do not show), in drawing order; shadowed texts say so once;
// a text whose glyphs do not show on the screen ends in "HIDDEN (why)" (see visibility.h) unless
// `markHidden` is off.
std::string DescribeDrawnTexts(std::int32_t first, std::int32_t last, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                               std::int32_t y2, bool markHidden = true);

}  // namespace uiprobe
