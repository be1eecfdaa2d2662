#pragma once
// What the player can read in a picture, as the probe reports it: whether the soft keyboard's
// digit captions stand out from their keys on the screen, and whether a screenshot carries its
// date caption. Both look at pixels, not at the draw list, so a caption drawn in a colour close
// to what lies under it, or queued but never painted, shows in the report.

#include <cstdint>
#include <string>

namespace uiprobe {

// One line for the digit keys of the open soft keyboard (menu 81), read from the back surface:
// how many there are, the least caption contrast among them (per key the sharpest luminance step,
// 0..255, between neighbouring pixels inside its rim: the strokes against the face) and whether
// every caption is readable; a line saying the board is not open otherwise.
std::string DescribeSoftKeyContrast();

// One line for a screenshot of `width` x `height` RGB565 pixels: whether its caption band (where
// the shot's date caption goes) differs from the same band of the screen of the frame that took it
// (the screen as it is now when the probe saw no shot) by strokes (a few dozen pixels far lighter
// or darker), which that frame's drawing shows only with the caption.
// When it carries one and `readable` is asked, also whether the caption reads: in every 8-pixel cell of each half of
// its line, its lightest stroke against the darkest of its own darker edge (a shadow) or of
// what lies under it, at a contrast ratio of 4.5:1 or more (the cell that reads least is named).
std::string DescribeShotCaption(const std::uint16_t* shot, std::int32_t width, std::int32_t height, bool readable);

// After each frame: keeps the screen of the frame that took a new screenshot, which the caption's
// judgement compares with (the screen as it is now when no shot was taken).
void KeepShotScreen();

// One line per run of glyphs the last frame drew starting in the box (every plane): for the upper
// and the lower half of the line apart, whether the screen under the glyphs' ink shows strokes on
// a ground (its lightest and darkest pixels 1.5:1 apart or more) or one flat tone (HIDDEN: a
// later drawing lies over that half).
std::string DescribeTextStrokes(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

}  // namespace uiprobe
