/*
 * Makes the colour bars, works out what 16-bit pixels look like in 8-bit channels, and turns
 * window messages into lines of text. DrawBars finds the bar of each column with BarAt and packs
 * its colour with BarPixel; Expand goes the other way, from a packed pixel to a colour. Describe
 * stands apart from the drawing and keeps no state.
 */
#include "tools/windemo/test_pattern.h"

#include <cstdio>

namespace windemo {
namespace {

// The grey comes back unchanged from RGB565: 132 >> 3 is 16, which Expand widens to 132, and 130
// >> 2 is 32, widened to 130. In RGB555 its green comes back as 132.
constexpr Rgb kBars[kBarCount] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                  {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {132, 130, 132}};

// Null for an id not listed here, on which Describe prints the number instead.
const char* Name(uint32_t id) {
  switch (id) {
    case os::WM_MOVE: return "WM_MOVE";
    case os::WM_SIZE: return "WM_SIZE";
    case os::WM_PAINT: return "WM_PAINT";
    case os::WM_CLOSE: return "WM_CLOSE";
    case os::WM_DESTROY: return "WM_DESTROY";
    case os::WM_ACTIVATEAPP: return "WM_ACTIVATEAPP";
    case os::WM_INPUTLANGCHANGE: return "WM_INPUTLANGCHANGE";
    case os::WM_KEYDOWN: return "WM_KEYDOWN";
    case os::WM_KEYUP: return "WM_KEYUP";
    case os::WM_CHAR: return "WM_CHAR";
    case os::WM_SYSKEYDOWN: return "WM_SYSKEYDOWN";
    case os::WM_SYSKEYUP: return "WM_SYSKEYUP";
    case os::WM_SYSCHAR: return "WM_SYSCHAR";
    case os::WM_MOUSEMOVE: return "WM_MOUSEMOVE";
    case os::WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
    case os::WM_LBUTTONUP: return "WM_LBUTTONUP";
    case os::WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
    case os::WM_RBUTTONDOWN: return "WM_RBUTTONDOWN";
    case os::WM_RBUTTONUP: return "WM_RBUTTONUP";
    case os::WM_RBUTTONDBLCLK: return "WM_RBUTTONDBLCLK";
    case os::WM_MBUTTONDOWN: return "WM_MBUTTONDOWN";
    case os::WM_MBUTTONUP: return "WM_MBUTTONUP";
    case os::WM_MBUTTONDBLCLK: return "WM_MBUTTONDBLCLK";
    case os::WM_MOUSEWHEEL: return "WM_MOUSEWHEEL";
    default: return nullptr;
  }
}

}  // namespace

// Wraps an index from either side: 8 gives bar 0, and -1 gives -1 + 8 = 7.
Rgb BarColour(int bar) { return kBars[(bar % kBarCount + kBarCount) % kBarCount]; }

// Drops the low bits of each channel. Yellow (255, 255, 0) is 0xFFE0 in RGB565 and 0x7FE0 in
// RGB555.
uint16_t BarPixel(int bar, bool rgb555) {
  Rgb c = BarColour(bar);
  if (rgb555) return static_cast<uint16_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
  return static_cast<uint16_t>((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3));
}

Rgb Expand(uint16_t p, bool rgb555) {
  int r5, g, b5;
  if (rgb555) {
    r5 = (p >> 10) & 31;
    int g5 = (p >> 5) & 31;
    g = (g5 << 3) | (g5 >> 2);
    b5 = p & 31;
  } else {
    r5 = (p >> 11) & 31;
    int g6 = (p >> 5) & 63;
    g = (g6 << 2) | (g6 >> 4);
    b5 = p & 31;
  }
  // Repeating the top bits keeps both ends exact: 0 stays 0, and 31 gives 248 | 7 = 255.
  return Rgb{(r5 << 3) | (r5 >> 2), g, (b5 << 3) | (b5 >> 2)};
}

void DrawBars(uint16_t* pixels, int pitch_bytes, int w, int h, bool rgb555) {
  // A zero width must not get as far as BarAt, which divides by it.
  if (!pixels || w <= 0 || h <= 0) return;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<size_t>(y) * pitch_bytes);
    for (int x = 0; x < w; ++x) row[x] = BarPixel(BarAt(x, w), rgb555);
  }
}

std::string Describe(const os::Msg& m) {
  char buf[160];
  const char* name = Name(m.id);
  uint32_t lp = static_cast<uint32_t>(m.lparam);
  switch (m.id) {
    case os::WM_KEYDOWN:
    case os::WM_KEYUP:
    case os::WM_SYSKEYDOWN:
    case os::WM_SYSKEYUP:
      // `repeat` is bit 30, which in Win32 says the key was already down; it is not the repeat
      // count in the low 16 bits.
      std::snprintf(buf, sizeof buf, "%s vk=0x%02x scan=0x%02x ext=%u alt=%u repeat=%u", name, m.wparam,
                    (lp >> 16) & 0xFF, (lp >> 24) & 1, (lp >> 29) & 1, (lp >> 30) & 1);
      break;
    case os::WM_CHAR:
    case os::WM_SYSCHAR:
      std::snprintf(buf, sizeof buf, "%s ch=0x%02x scan=0x%02x", name, m.wparam, (lp >> 16) & 0xFF);
      break;
    case os::WM_MOUSEWHEEL:
      // The high word is signed: 0xFF88 prints as -120.
      std::snprintf(buf, sizeof buf, "%s delta=%d mk=0x%x", name, static_cast<int16_t>(m.wparam >> 16), m.wparam & 0xFFFF);
      break;
    case os::WM_MOUSEMOVE:
    case os::WM_LBUTTONDOWN:
    case os::WM_LBUTTONUP:
    case os::WM_LBUTTONDBLCLK:
    case os::WM_RBUTTONDOWN:
    case os::WM_RBUTTONUP:
    case os::WM_RBUTTONDBLCLK:
    case os::WM_MBUTTONDOWN:
    case os::WM_MBUTTONUP:
    case os::WM_MBUTTONDBLCLK:
    case os::WM_MOVE:
    case os::WM_SIZE:
      // Read as signed words, so a position left of or above the origin prints as negative; for
      // WM_SIZE the two are the width and height.
      std::snprintf(buf, sizeof buf, "%s x=%d y=%d w=0x%x", name, static_cast<int16_t>(lp & 0xFFFF),
                    static_cast<int16_t>(lp >> 16), m.wparam);
      break;
    default:
      if (name) {
        std::snprintf(buf, sizeof buf, "%s w=0x%x l=0x%x", name, m.wparam, lp);
      } else {
        std::snprintf(buf, sizeof buf, "MSG 0x%04x w=0x%x l=0x%x", m.id, m.wparam, lp);
      }
      break;
  }
  return buf;
}

}  // namespace windemo
