// Text and colour helpers (see text_helpers.h).

#include "client/world/text_helpers.h"

#include <cstring>

#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/resource/shape_bank.h"

namespace {

// One pass of the copy loop writes at most five bytes: '#', '@', the colour and a double-byte
// pair. Starting the count eight ahead leaves room for such a pass and the final zero, although
// the limit is tested only between passes.
constexpr std::int32_t kReserve = 8;
constexpr std::int32_t kTextHelpersNeutralBrightness = 180;

bool IsColourCode(char c) { return c >= '0' && c <= 'O'; }

// Red and green are masked but blue is only shifted, so a blue above 255 would spill into the
// green bits. (255, 0, 0) gives 0xF800.
std::uint32_t Pack565(std::int32_t r, std::int32_t g, std::int32_t b) {
  return (static_cast<std::uint32_t>(r) & 0xF8u) << 8 | (static_cast<std::uint32_t>(g) & 0xFCu) << 3 |
         static_cast<std::uint32_t>(b) >> 3;
}

}  // namespace

std::int32_t Win_Util_WrapText(char* out, const char* text, std::int32_t width, std::int32_t limit,
                               std::int32_t lines) {
  if (out == nullptr) return 0;
  if (text == nullptr) text = "";
  std::int32_t w = width & 0xFFFF;
  if (lines != 0) {
    const auto len = static_cast<std::int32_t>(std::strlen(text));
    for (std::int32_t i = 1; i <= lines; ++i) {
      std::int32_t candidate = i == 1 ? len : (len + i - 1) / i;
      if (i != 1 && (candidate & 1)) ++candidate;
      if (candidate <= w) {
        w = candidate;
        break;
      }
    }
  }
  std::size_t at = std::strlen(out);
  std::int32_t count = static_cast<std::int32_t>(at) + kReserve;
  std::int32_t column = 0;
  char colour = 0;  // the current colour code, 0 before one was seen
  const auto put = [&](char c) {
    out[at++] = c;
    ++count;
  };
  // Read as unsigned, since with a signed char no byte would compare above 128.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0 && count < limit) {
    if (*p > 128) {
      if (p[1] == 0) break;  // a lead byte without its trail byte is not copied
      column += 2;
      if (column > w) {
        put('#');
        if (colour != 0) {
          put('@');
          put(colour);
        }
        column = 2;
      }
      put(static_cast<char>(p[0]));
      put(static_cast<char>(p[1]));
      p += 2;
    } else if (*p == '@' && IsColourCode(static_cast<char>(p[1]))) {
      // Colour codes take no column. On a full line the break goes ahead of the code, so the code
      // opens the next line: "abcd@1ef" at width 4 becomes "abcd#@1ef".
      if (column >= w) {
        put('#');
        column = 0;
      }
      put('@');
      put(static_cast<char>(p[1]));
      colour = static_cast<char>(p[1]);
      p += 2;
    } else if (*p == '#') {
      put('#');
      if (colour != 0) {
        put('@');
        put(colour);
      }
      column = 0;
      ++p;
    } else {
      // An '@' without a valid colour character also lands here and counts as an ordinary column.
      ++column;
      if (column > w) {
        put('#');
        column = 1;
      }
      put(static_cast<char>(*p++));
    }
  }
  out[at] = '\0';
  return count;
}

double Win_Util_HueToChannel(double p, double q, double t) {
  // One step each way is enough, because the callers pass a hue in 0..1 shifted by at most a
  // third.
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (6 * t < 1) return p + (q - p) * 6 * t;
  if (2 * t < 1) return q;
  if (3 * t < 2) return p + (q - p) * (2.0 / 3.0 - t) * 6;
  return p;
}

std::uint32_t Win_Util_HslToRgb565(double hue, double saturation, double lightness) {
  std::int32_t r, g, b;
  if (saturation == 0) {
    r = g = b = static_cast<std::int32_t>(lightness * 255);
  } else {
    // Hue 0, saturation 1 and lightness 0.5 give q = 1 and p = 0, hence red 255, green and blue 0.
    const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    r = static_cast<std::int32_t>(Win_Util_HueToChannel(p, q, hue + 1.0 / 3.0) * 255);
    g = static_cast<std::int32_t>(Win_Util_HueToChannel(p, q, hue) * 255);
    b = static_cast<std::int32_t>(Win_Util_HueToChannel(p, q, hue - 1.0 / 3.0) * 255);
  }
  return Pack565(r, g, b);
}

void Win_Util_Convert555To565(std::uint16_t* pixels, std::size_t bytes) {
  if (pixels == nullptr) return;
  for (std::size_t i = 0; i < bytes / 2; ++i) {
    const std::uint16_t v = pixels[i];
    // Red and green move up together by one bit; the cast drops the old top bit. 0x7FFF becomes
    // 0xFFDF. The change is made in place, so a run must be converted only once.
    pixels[i] = static_cast<std::uint16_t>((v >> 5) << 6 | (v & 0x1F));
  }
}

std::int32_t Win_Util_GetBrightness() { return kTextHelpersNeutralBrightness; }

void Win_Util_ApplyBrightness() {
  Gfx_SetBrightness(Win_Util_GetBrightness());
  Shape_ResetBank();
  Plat_SetFrameRate(60);
}
