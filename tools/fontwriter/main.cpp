// fontwriter TTF PIXELS OUT-DOUBLE.FNT OUT-SINGLE.FNT: renders the Big5 characters and ASCII
// of a TrueType font into the game's two bitmap font files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/fontwriter/font_writer.h"

int main(int argc, char** argv) {
  const char* usage = "usage: fontwriter FONT.ttf|.ttc PIXELS DOUBLE.FNT SINGLE.FNT\n";
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(usage, stdout);
    return 0;
  }
  // Exit code 2 marks wrong arguments, 1 a failure while rendering or writing.
  if (argc != 5) {
    std::fputs(usage, stderr);
    return 2;
  }
  // Text that is not a number gives 0, which the range check below refuses.
  int px = std::atoi(argv[2]);
  if (px < 6 || px > 64) {
    std::fprintf(stderr, "fontwriter: pixel size must be 6..64\n");
    return 2;
  }
  fontwriter::FontSpec dbl, sgl;
  std::string error;
  if (!fontwriter::RenderFromTrueType(argv[1], px, &dbl, &sgl, &error)) {
    std::fprintf(stderr, "fontwriter: %s\n", error.c_str());
    return 1;
  }
  // The single-byte file is tried only after the double-byte one is written; if the second write
  // fails, the first file stays on disk.
  if (!fontwriter::WriteFile(argv[3], fontwriter::EncodeFont(dbl)) ||
      !fontwriter::WriteFile(argv[4], fontwriter::EncodeFont(sgl))) {
    std::fprintf(stderr, "fontwriter: cannot write the font files\n");
    return 1;
  }
  // The two blank glyphs that EmptyFont puts in each font are not counted.
  std::printf("%zu double-byte glyphs, %zu single-byte glyphs\n", dbl.glyphs.size() - 2, sgl.glyphs.size() - 2);
  return 0;
}
