// Loads arbitrary bytes as the single-byte file (and, swapped, the double-byte file) of a font
// pair and queues a mixed text with whatever loaded.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/draw/draw.h"
#include "engine/resource/bitmap_font.h"

namespace {

// Writes the same input to two temporary files, loads them as the two halves of one font, and
// draws a fixed text only when the load returns the font itself. The draw list is set up once and
// reset before each drawing; the font and both files are released for every input that gets as far
// as loading.
std::string Path(const char* name) { return "/tmp/qv_font_fuzz_" + std::to_string(getpid()) + name; }

bool Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  static bool started = [] {
    Gfx_InitDrawList(0, 1 << 20);
    Gfx_SetDrawListScreenSize(320, 200);
    return true;
  }();
  (void)started;
  const std::string a = Path("_a.fnt"), b = Path("_b.fnt");
  if (!Write(a, data, size) || !Write(b, data, size)) return 0;
  BitmapFont font;
  if (Gfx_LoadFont(&font, a.c_str(), b.c_str()) == &font) {
    // Ends in A4, so a first byte meets the terminator instead of its second byte.
    const char text[] = "Ab \t\xA4\x40\xFF\xFF\x80z\xA4";
    Gfx_ResetDrawList();
    Gfx_DrawText(&font, 0x80000, 5, 5, text, 1, 0xFFFF, 1, 0, 0, 320, 200);
    Gfx_SetTextMode(3);
    Gfx_DrawText(&font, 0, 5, 5, text, 1, 0xFFFF, 0, 0, 0, 320, 200);
    // The mode outlasts the call, so it is put back for the next input.
    Gfx_SetTextMode(0);
  }
  Gfx_FreeFont(&font);
  std::remove(a.c_str());
  std::remove(b.c_str());
  return 0;
}
