// Pixel reports of the probe (see probe_contrast.h).

#include "tools/ui_probe/probe_contrast.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "client/menu/menu_registry.h"
#include "client/menu/window_elements.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/level_files.h"

namespace uiprobe {

namespace {

constexpr std::int32_t kSoftKeyboardMenu = 81, kFirstDigitKey = 100, kDigitKeys = 10;
constexpr int kReadableContrast = 60, kKeyRim = 2, kCaptionStroke = 60, kCaptionPixels = 30;
constexpr std::int32_t kShotCaptionX = 267, kShotCaptionWidth = 478, kShotCaptionHeight = 18;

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

std::string DescribeShotCaption(const std::uint16_t* shot, std::int32_t width, std::int32_t height) {
  const ScreenCopy s = CopyScreenForContrast();
  if (shot == nullptr || s.pixels.empty() || s.width != width || s.height != height) return "caption: not compared\n";
  const std::int32_t x1 = kShotCaptionX + (width > 1024 ? (width - 1024) / 2 : 0), x2 = x1 + kShotCaptionWidth;
  const std::int32_t y1 = height < 768 ? 595 : height - 173, y2 = y1 + kShotCaptionHeight;
  // The caption's strokes stand far from what lies under them; the JPEG's own loss does not.
  int changed = 0;
  for (std::int32_t y = std::max(y1, 0); y < std::min(y2, height); ++y)
    for (std::int32_t x = std::max(x1, 0); x < std::min(x2, width); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      changed += std::abs(ContrastLuma(ContrastRgbOf(shot[i], false)) - ContrastLuma(ContrastRgbOf(s.pixels[i], s.rgb555))) > kCaptionStroke;
    }
  return changed >= kCaptionPixels ? "caption: drawn\n" : "caption: none\n";
}

}  // namespace uiprobe
