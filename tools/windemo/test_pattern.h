#pragma once
// The window demo's test pattern: eight vertical colour bars with known 16-bit values, and
// the 8-bit colours a screen shows for them.

#include <cstdint>
#include <string>

#include "engine/platform/os/window.h"

namespace windemo {

inline constexpr int kBarCount = 8;

struct Rgb {
  int r, g, b;
};

// The bar colours as 8-bit RGB (white, yellow, cyan, green, magenta, red, blue, a grey).
Rgb BarColour(int bar);
// The bar's pixel value in RGB565 or RGB555.
uint16_t BarPixel(int bar, bool rgb555);
// What a 16-bit pixel looks like on a 24-bit screen (each channel widened by repeating its top
// bits).
Rgb Expand(uint16_t pixel, bool rgb555);
// Bar index of column x in a picture w wide.
inline int BarAt(int x, int w) { return x * kBarCount / w; }
// Fills a 16-bit surface with the bars.
void DrawBars(uint16_t* pixels, int pitch_bytes, int w, int h, bool rgb555);

// One line describing a window message (what the demo prints).
std::string Describe(const os::Msg& m);

}  // namespace windemo
