#pragma once
// The texts the last frame drew, read back from the draw list: every glyph entry of the
// client's fonts is turned back into its character, and the glyphs one text call queued (same
// plane, line, colour and clip, left to right) make one line. A scenario's golden then holds the
// words a player sees, not only that a window opened.

#include <cstdint>
#include <string>

namespace uiprobe {

// "plane P at X,Y colour C "TEXT"" for each text on planes FIRST..LAST that starts inside
// X1,Y1..X2,Y2 (edges included) (UTF-8; a glyph the font
// lacks shows as "?"; spaces are not drawn, so they do not show), in drawing order; shadowed texts say so once.
std::string DescribeDrawnTexts(std::int32_t first, std::int32_t last, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                               std::int32_t y2);

}  // namespace uiprobe
