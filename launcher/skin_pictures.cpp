// The launcher's pictures, drawn from a few shapes: rounded panels with a border and a soft
// vertical shading, and button frames in three brightnesses.

#include "launcher/skin_pictures.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/os/shared_file.h"
#include "launcher/launcher.h"

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

struct Picture {
  Picture(int w, int h, Rgb fill) : w(w), h(h), px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  Rgb& at(int x, int y) { return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]; }
  int w, h;
  std::vector<Rgb> px;
};

void PngAppend(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void PngFlush(png_structp) {}

bool WritePng(const std::string& path, const Picture& pic) {
  // Made in memory, then written whole through the replacing writer.
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = png && info;  // read again after a longjmp from the library
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_set_write_fn(png, &bytes, &PngAppend, &PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(pic.w), static_cast<png_uint_32>(pic.h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < pic.h; ++y)
      png_write_row(png, reinterpret_cast<png_const_bytep>(&pic.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(pic.w)]));
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return ok && os::WriteFileReplacing(path, path + ".tmp", bytes);
}

// True when (x, y) lies inside the w x h rectangle with corners rounded by `radius`.
bool InsideRounded(int x, int y, int w, int h, int radius) {
  const int cx = x < radius ? radius : (x >= w - radius ? w - radius - 1 : x);
  const int cy = y < radius ? radius : (y >= h - radius ? h - radius - 1 : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

std::uint8_t Mix(int a, int b, int num, int den) { return static_cast<std::uint8_t>(a + (b - a) * num / den); }

// A rounded panel on the key colour: shaded from `top` to `bottom`, with a light border.
Picture Panel(int w, int h, int radius, Rgb key, Rgb top, Rgb bottom, Rgb border) {
  Picture p(w, h, key);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!InsideRounded(x, y, w, h, radius)) continue;
      const bool edge = !InsideRounded(x - 2, y, w, h, radius) ||
                        !InsideRounded(x + 2, y, w, h, radius) || !InsideRounded(x, y - 2, w, h, radius) ||
                        !InsideRounded(x, y + 2, w, h, radius);
      p.at(x, y) = edge ? border : Rgb{Mix(top.r, bottom.r, y, h), Mix(top.g, bottom.g, y, h), Mix(top.b, bottom.b, y, h)};
    }
  return p;
}

// Three frames of a w x h button side by side: normal, under the mouse (lighter), pressed (darker).
// The buttons write their captions in a light cream, which stands out from the lightest of the
// three (the top of the frame under the mouse) by more than 3:1.
Picture ButtonFrames(int w, int h) {
  Picture p(w * 3, h, Rgb{0, 0, 0});
  const int light[3] = {0, 20, -20};
  for (int f = 0; f < 3; ++f) {
    const Picture one = Panel(w, h, h / 4, Rgb{40, 24, 10}, Rgb{100, 64, 26}, Rgb{60, 36, 12}, Rgb{240, 212, 140});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        Rgb c = one.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
        auto adj = [&](std::uint8_t v) { return static_cast<std::uint8_t>(std::max(0, std::min(255, v + light[f]))); };
        p.at(f * w + x, y) = Rgb{adj(c.r), adj(c.g), adj(c.b)};
      }
  }
  return p;
}

Picture LauncherBackground() {
  Picture p = Panel(749, 394, 28, Rgb{255, 0, 255}, Rgb{52, 38, 70}, Rgb{18, 14, 30}, Rgb{214, 176, 96});
  // A band for the buttons on the right and one for the status line at the bottom.
  for (int y = 30; y < 370; ++y)
    for (int x = 600; x < 740; ++x) p.at(x, y) = Rgb{30, 22, 40};
  for (int y = 338; y < 382; ++y)
    for (int x = 16; x < 492; ++x) p.at(x, y) = Rgb{24, 18, 34};
  return p;
}

}  // namespace

bool Lnc_WriteSkinPictures(const std::string& dir) {
  bool ok = WritePng(dir + "/" + kPictureLauncherBackground, LauncherBackground());
  ok = WritePng(dir + "/" + kPictureAgreementBackground,
                Panel(471, 372, 20, Rgb{255, 255, 255}, Rgb{246, 236, 214}, Rgb{222, 204, 170}, Rgb{150, 110, 60})) && ok;
  ok = WritePng(dir + "/" + kPictureWideButton, ButtonFrames(110, 40)) && ok;
  ok = WritePng(dir + "/" + kPictureCloseButton, ButtonFrames(88, 35)) && ok;
  ok = WritePng(dir + "/" + kPictureStartButton, ButtonFrames(174, 56)) && ok;
  ok = WritePng(dir + "/" + kPictureHideButton, ButtonFrames(40, 24)) && ok;
  return ok;
}
