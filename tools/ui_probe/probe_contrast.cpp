// Pixel reports of the probe (see probe_contrast.h).

#include "tools/ui_probe/probe_contrast.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/world/client_files.h"
#include "client/menu/kit/window_elements.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/level_files.h"

namespace uiprobe {

namespace {

constexpr std::int32_t kSoftKeyboardMenu = 81, kFirstDigitKey = 100, kDigitKeys = 10;
constexpr int kReadableContrast = 60, kKeyRim = 2, kCaptionStroke = 60, kCaptionPixels = 30;
constexpr std::int32_t kShotCaptionX = 267, kShotCaptionWidth = 478, kShotCaptionHeight = 18;
// The caption is judged in cells of this size, its upper and lower halves apart, so that a part
// of it lying on something as light as its strokes shows however well the rest reads.
constexpr std::int32_t kShotCellWidth = 8, kShotHalfHeight = 9;
// The contrast ratio of ordinary readable text: its lightest stroke against the darkest of its own
// edge (a shadow) or of what lies under it.
constexpr double kReadableRatio = 4.5;
// What the caption changed, for this judgement: a shadow over a dark ground darkens it less than
// the strokes lighten it, and the JPEG softens both.
constexpr int kCaptionEdge = 30;
// A cell judged holds this many of the caption's pixels: a stroke's soft edge alone is not one.
constexpr int kCaptionCellPixels = 8;
// Under a text's ink, strokes against their ground: a flat drawing over them reads as one tone.
constexpr double kStrokeRatio = 1.5;

struct ContrastRgb {
  int r, g, b;
};
ContrastRgb ContrastRgbOf(std::uint16_t p, bool rgb555) {
  if (rgb555) return {((p >> 10) & 31) * 255 / 31, ((p >> 5) & 31) * 255 / 31, (p & 31) * 255 / 31};
  return {(p >> 11) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
}
int ContrastLuma(const ContrastRgb& c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

// The screen's pixels as a copy, with its size and format; empty when it cannot be read.
struct ScreenCopy {
  std::vector<std::uint16_t> pixels;
  std::int32_t width = 0, height = 0;
  bool rgb555 = false;
};
ScreenCopy CopyScreenForContrast() {
  ScreenCopy s;
  void* pixels = nullptr;
  std::int32_t pitch = 0;
  Gfx_GetScreenSize(&s.width, &s.height);
  if (s.width <= 0 || s.height <= 0 || Gfx_LockBackSurface(&pixels, &pitch) != 0 || pixels == nullptr) return {};
  s.rgb555 = Gfx_IsRgb555() != 0;
  s.pixels.resize(static_cast<std::size_t>(s.width) * s.height);
  for (std::int32_t y = 0; y < s.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(pixels) + y * pitch);
    std::copy(row, row + s.width, s.pixels.begin() + static_cast<std::ptrdiff_t>(y) * s.width);
  }
  Gfx_UnlockBackSurface();
  return s;
}

// The sharpest step in luminance between neighbouring pixels inside a key (its rim left out):
// the caption's strokes against the face around them. A face's own shading changes slowly.
int KeyContrast(const ScreenCopy& s, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  auto luma = [&s](std::int32_t x, std::int32_t y) {
    return ContrastLuma(ContrastRgbOf(s.pixels[static_cast<std::size_t>(y) * s.width + x], s.rgb555));
  };
  int sharpest = -1;
  for (std::int32_t y = std::max(y1 + kKeyRim, 0); y < std::min(y2 - kKeyRim, s.height) - 1; ++y)
    for (std::int32_t x = std::max(x1 + kKeyRim, 0); x < std::min(x2 - kKeyRim, s.width) - 1; ++x)
      sharpest = std::max({sharpest, std::abs(luma(x, y) - luma(x + 1, y)), std::abs(luma(x, y) - luma(x, y + 1))});
  return sharpest;
}

}  // namespace

std::string DescribeSoftKeyContrast() {
  SceneObject* board = Menu_Get(kSoftKeyboardMenu);
  if (board == nullptr) return "the soft keyboard is not open\n";
  const ScreenCopy s = CopyScreenForContrast();
  if (s.pixels.empty()) return "the screen cannot be read\n";
  int keys = 0, least = 256;
  for (SceneObject* o = board->next; o != nullptr; o = o->next) {
    bool inBoard = false;
    for (SceneObject* p = Obj_GetParent(o); p != nullptr && !inBoard; p = Obj_GetParent(p)) inBoard = p == board;
    if (!inBoard) break;
    const std::int32_t id = ElementView(o).id();
    if (Obj_GetKindTag(o) != ElementKind_Button || id < kFirstDigitKey || id >= kFirstDigitKey + kDigitKeys) continue;
    const std::int32_t x = o->x - Gfx_GetCameraX() + o->collideX1, y = o->y - Gfx_GetCameraY() + o->collideY1;
    const int c = KeyContrast(s, x, y, x + (o->collideX2 - o->collideX1), y + (o->collideY2 - o->collideY1));
    ++keys;
    least = std::min(least, c);
  }
  if (keys == 0) return "no digit keys\n";
  return std::to_string(keys) + " digit keys, least caption contrast " + (least < 0 ? "none" : std::to_string(least / 10 * 10) + "+") +
         (least >= kReadableContrast ? ": readable\n" : ": NOT readable\n");
}

namespace {

double Linear(int luma) {
  const double c = luma / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

namespace {

// The screen of the frame that took the last screenshot: the shot is that frame's drawing with its
// caption, so the caption's strokes are what differs, whatever moves on the frames after it.
struct ShotScreen {
  std::string name;
  ScreenCopy screen;
};
ShotScreen& LastShotScreen() {
  static ShotScreen s;
  return s;
}

}  // namespace

void KeepShotScreen() {
  const char* name = Win_Util_LastShotName();
  ShotScreen& kept = LastShotScreen();
  if (name == nullptr || kept.name == name) return;
  kept.name = name;
  kept.screen = CopyScreenForContrast();
}

std::string DescribeShotCaption(const std::uint16_t* shot, std::int32_t width, std::int32_t height, bool readable) {
  const ScreenCopy& s = LastShotScreen().screen.pixels.empty() ? CopyScreenForContrast() : LastShotScreen().screen;
  if (shot == nullptr || s.pixels.empty() || s.width != width || s.height != height) return "caption: not compared\n";
  const std::int32_t x1 = kShotCaptionX + (width > 1024 ? (width - 1024) / 2 : 0), x2 = x1 + kShotCaptionWidth;
  const std::int32_t y1 = Win_Util_ShotCaptionTop(height), y2 = y1 + kShotCaptionHeight;
  auto shotLuma = [&](std::size_t i) { return ContrastLuma(ContrastRgbOf(shot[i], false)); };
  auto screenLuma = [&](std::size_t i) { return ContrastLuma(ContrastRgbOf(s.pixels[i], s.rgb555)); };
  // The caption's strokes stand far from what lies under them; the JPEG's own loss does not.
  int changed = 0;
  for (std::int32_t y = std::max(y1, 0); y < std::min(y2, height); ++y)
    for (std::int32_t x = std::max(x1, 0); x < std::min(x2, width); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      changed += std::abs(shotLuma(i) - screenLuma(i)) > kCaptionStroke;
    }
  if (changed < kCaptionPixels) return "caption: none\n";
  if (!readable) return "caption: drawn\n";
  // Readable: in every cell the caption touches, its lightest stroke against the darkest of its
  // own darker pixels (a shadow) or, without them, of the middle of what lies under it.
  double least = 1e9;
  std::int32_t leastX = 0, leastY = 0;
  for (std::int32_t cy = std::max(y1, 0); cy < std::min(y2, height); cy += kShotHalfHeight)
    for (std::int32_t cx = std::max(x1, 0); cx < std::min(x2, width); cx += kShotCellWidth) {
      int lighter = -1, darker = 256, touched = 0;
      std::vector<int> under;
      const std::int32_t cellBottom = std::min({cy + kShotHalfHeight, y2, height});
      const std::int32_t cellRight = std::min({cx + kShotCellWidth, x2, width});
      // A stroke's shadow may fall a pixel past the cell (or the JPEG spread it there): the
      // darker side is looked for a pixel around it.
      for (std::int32_t y = std::max(cy - 1, 0); y < std::min(cellBottom + 1, height); ++y)
        for (std::int32_t x = std::max(cx - 1, 0); x < std::min(cellRight + 1, width); ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * width + x;
          const int a = shotLuma(i), b = screenLuma(i);
          const bool inside = y >= cy && y < cellBottom && x >= cx && x < cellRight;
          if (b - a > kCaptionEdge) darker = std::min(darker, a), touched += inside;
          if (!inside) continue;
          under.push_back(b);
          if (a - b > kCaptionEdge) lighter = std::max(lighter, a), ++touched;
        }
      if (touched < kCaptionCellPixels || under.empty()) continue;
      std::nth_element(under.begin(), under.begin() + under.size() / 2, under.end());
      const int ground = under[under.size() / 2];
      const int light = lighter >= 0 ? lighter : ground, dark = std::min(darker, ground);
      const double ratio = (Linear(light) + 0.05) / (Linear(dark) + 0.05);
      if (ratio < least) least = ratio, leastX = cx, leastY = cy;
    }
  if (least >= kReadableRatio) return "caption: drawn, readable\n";
  char line[96];
  std::snprintf(line, sizeof line, "caption: drawn, NOT readable at %d,%d (%.1f:1)\n", leastX, leastY, least);
  return line;
}

std::string DescribeTextStrokes(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const ScreenCopy s = CopyScreenForContrast();
  if (s.pixels.empty()) return "the screen cannot be read\n";
  std::string out;
  const std::int32_t highest = static_cast<std::int32_t>(Gfx_GetHighestPlane());
  for (std::int32_t p = 0; p <= highest; ++p) {
    // One line per run of glyphs on a row of a plane: for the upper and the lower half of the
    // line apart, the contrast between the lightest and the darkest screen pixel under the
    // glyphs' ink. Strokes on their ground differ; a flat drawing laid over them does not.
    std::int32_t runX = 0, runY = 0, runEnd = 0, light[2] = {-1, -1}, dark[2] = {256, 256};
    bool open = false;
    auto flush = [&] {
      if (!open) return;
      auto half = [&](int h) {
        if (light[h] < 0) return std::string("no ink");
        const double ratio = (Linear(light[h]) + 0.05) / (Linear(dark[h]) + 0.05);
        return std::string(ratio >= kStrokeRatio ? "shown" : "HIDDEN");
      };
      out += "plane " + std::to_string(p) + " at " + std::to_string(runX) + "," + std::to_string(runY) + ": upper half " +
             half(0) + ", lower half " + half(1) + "\n";
      open = false;
      light[0] = light[1] = -1;
      dark[0] = dark[1] = 256;
    };
    for (const DrawListEntry* e = Gfx_GetPlaneHead(p); e != nullptr; e = e->next) {
      if (!(e->flags & 0x800000u) || (e->flags & kDrawFlag80000)) continue;  // glyphs; their shadows aside
      const auto* sheet = reinterpret_cast<const GlyphSheetHead*>(e->shape);
      if (sheet == nullptr || sheet->data == nullptr || sheet->width <= 0 || sheet->height <= 0) continue;
      if (e->x < x1 || e->x >= x2 || e->y < y1 || e->y >= y2) continue;
      if (!open || e->y != runY || e->x < runEnd - 1 || e->x > runEnd + sheet->width) {
        flush();
        open = true;
        runX = e->x;
        runY = e->y;
      }
      runEnd = e->x + sheet->width;
      // Glyph rows hold a 4-bit ink value per pixel, two to a byte, the left one high.
      const std::uint8_t* cell = sheet->data + std::size_t(e->aux) * sheet->height * sheet->rowBytes;
      const std::int32_t columns = std::min(sheet->width, sheet->rowBytes * 2);
      for (std::int32_t r = 0; r < sheet->height; ++r)
        for (std::int32_t c = 0; c < columns; ++c) {
          const std::uint8_t b = cell[r * sheet->rowBytes + c / 2];
          const int ink = (c & 1) ? b & 0xF : b >> 4;
          const std::int32_t x = e->x + c, y = e->y + r;
          if (ink == 0 || x < e->clipX1 || x >= e->clipX2 || y < e->clipY1 || y >= e->clipY2 || x < 0 || y < 0 ||
              x >= s.width || y >= s.height)
            continue;
          const int h = r * 2 < sheet->height ? 0 : 1;
          const int l = ContrastLuma(ContrastRgbOf(s.pixels[static_cast<std::size_t>(y) * s.width + x], s.rgb555));
          light[h] = std::max(light[h], l);
          dark[h] = std::min(dark[h], l);
        }
    }
    flush();
  }
  return out.empty() ? "no texts\n" : out;
}

}  // namespace uiprobe
