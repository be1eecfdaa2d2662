// levelwriter: writes the four files of one map level from a text description, and checks
// level files the way the engine reads them.
//
//   levelwriter <description.txt> <out-stem>          writes out-stem.obs/.ico/.wrd/.bin
//   levelwriter --level N <description.txt> <gamedir> writes gamedir/DATA/LEVEL<N>.*
//   levelwriter --sample <out-stem>                   the built-in sample level
//   levelwriter --print-sample                        prints the sample description
//   levelwriter --check <stem>                        loads stem.ico/.wrd/.bin with the engine
//   levelwriter --render <stem> X Y <out.bmp>         the 640x480 camera view at (X, Y)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "tools/levelwriter/level_writer.h"

namespace {

// Hands back the given code so callers can print and return in one statement; requested help goes
// to stdout and mistakes to stderr.
int Usage(FILE* to, int code) {
  std::fprintf(to,
               "usage: levelwriter <description.txt> <out-stem>\n"
               "       levelwriter --level N <description.txt> <gamedir>\n"
               "       levelwriter --sample <out-stem>\n"
               "       levelwriter --print-sample\n"
               "       levelwriter --check <stem>\n"
               "       levelwriter --render <stem> X Y <out.bmp>\n"
               "Writes the .obs (templates), .ico (tiles), .wrd (cells) and .bin (events) files\n"
               "of one level. Description directives: template, tilesize, tile (solid, checker,\n"
               "stripes, frame, hole, blank), world, fill, cells, cell, group, member, event,\n"
               "groupevent; see --print-sample for an example.\n");
  return code;
}

// Parsing must succeed before WriteLevel runs, so a faulty description writes no files. Both steps
// put their reason in the same string.
int Write(const std::string& text, const std::string& stem) {
  levelwriter::Level level;
  std::string error;
  if (!levelwriter::ParseDescription(text, &level, &error) || !levelwriter::WriteLevel(level, stem, &error)) {
    std::fprintf(stderr, "levelwriter: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %zu templates, %zu tiles of %d, %dx%d cells, %zu events, %zu groups\n", stem.c_str(),
              level.templates.size(), level.tiles.size(), level.tileSize, level.width, level.height,
              level.events.size(), level.groups.size());
  return 0;
}

// Read in binary, so line endings arrive unchanged; the parser splits on whitespace and drops a
// carriage return. An empty file counts as read and gives empty text.
bool ReadText(const char* path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream s;
  s << f.rdbuf();
  *out = s.str();
  return true;
}

// Each of the three files is tried even when an earlier one fails, so one run can report several
// problems. The reason is printed right after each load, before the next one starts. Returns 1 if
// any load failed.
int Check(const std::string& stem) {
  Gfx_InitDrawList(0, 1 << 20);
  int bad = 0;
  const std::string ico = stem + ".ico", wrd = stem + ".wrd", bin = stem + ".bin";
  if (Gfx_LoadTileSet(ico.c_str(), 0, 64) != 0) {
    std::printf("%s\n", Res_LevelProblem());
    bad = 1;
  }
  if (Gfx_LoadWorldMap(wrd.c_str()) != 0) {
    std::printf("%s\n", Res_LevelProblem());
    bad = 1;
  }
  if (Res_LoadLevelEvents(bin.c_str()) != 0) {
    std::printf("%s\n", Res_LevelProblem());
    bad = 1;
  }
  int32_t w, h, cb;
  Gfx_GetWorldCells(&w, &h, &cb);
  std::printf("tiles %d of %d, cells %dx%d of %d bytes, events %d, groups %d\n", Gfx_GetTileCount(),
              Gfx_GetTileSize(), w, h, cb, Res_LevelEventCount(), Res_LevelGroupCount());
  Gfx_FreeLevel();
  Gfx_FreeDrawList();
  return bad;
}

// The camera view of a level (clamped to the world), rendered headless into a 24-bit BMP.
int Render(const std::string& stem, int32_t x, int32_t y, const std::string& out) {
  constexpr int kW = 640, kH = 480;
  Gfx_InitDrawList(0, 8 << 20);
  Gfx_SetDrawListScreenSize(kW, kH);
  if (Gfx_LoadTileSet((stem + ".ico").c_str(), 0, 64) != 0 || Gfx_LoadWorldMap((stem + ".wrd").c_str()) != 0) {
    std::fprintf(stderr, "levelwriter: %s\n", Res_LevelProblem());
    return 1;
  }
  Gfx_SetCamera(x, y);
  Gfx_ResetDrawList();
  // With 32-pixel tiles this asks for 20 across and 15 down.
  Gfx_DrawTiles(kW / Gfx_GetTileSize(), kH / Gfx_GetTileSize(), 0, 0, 0);
  std::vector<uint16_t> px(size_t(kW) * kH);
  // The row stride is in bytes: 640 pixels of 2 bytes make 1280.
  Gfx_SetRenderTarget(px.data(), kW * 2);
  Gfx_RenderDrawListTo();
  // The BMP headers take 54 bytes: 14 for the file header and 40 for the picture header. Fields
  // not set below stay 0.
  std::vector<uint8_t> bmp(54, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  // The file size is 54 + 921600 = 921654. A row is 1920 bytes, already a multiple of 4, so BMP
  // needs no row padding here.
  put32(2, 54 + kW * kH * 3);
  put32(10, 54);
  put32(14, 40);
  put32(18, kW);
  put32(22, kH);
  bmp[26] = 1;
  bmp[28] = 24;
  // A positive height in the header means the bottom row is stored first, so the rows are written
  // from last to first.
  for (int row = kH - 1; row >= 0; --row)
    for (int col = 0; col < kW; ++col) {
      // Splits RGB565 into the blue, green, red order of a BMP. The shifts leave the low bits 0,
      // so full red or blue, 31, becomes 248 and full green, 63, becomes 252.
      const uint16_t p = px[size_t(row) * kW + col];
      bmp.push_back(uint8_t((p & 0x1F) << 3));
      bmp.push_back(uint8_t(((p >> 5) & 0x3F) << 2));
      bmp.push_back(uint8_t((p >> 11) << 3));
    }
  int32_t cx, cy;
  // Reads the camera back before the level is freed, so the last message shows the position in
  // use, which may differ from the one asked for.
  Gfx_GetCamera(&cx, &cy);
  Gfx_FreeLevel();
  Gfx_FreeDrawList();
  // The level and the draw list are already released, so a failed write can return at once.
  if (!levelwriter::WriteFile(out, bmp)) {
    std::fprintf(stderr, "levelwriter: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("camera %d,%d\n", cx, cy);
  return 0;
}

}  // namespace

// Options are matched together with their argument count. One with the wrong count matches no
// branch, reaches the last check and gets the usage text because it starts with '-'.
int main(int argc, char** argv) {
  if (argc < 2) return Usage(stderr, 2);
  const std::string a = argv[1];
  if (a == "--help" || a == "-h") return Usage(stdout, 0);
  if (a == "--print-sample") {
    std::fputs(levelwriter::SampleDescription().c_str(), stdout);
    return 0;
  }
  if (a == "--sample" && argc == 3) return Write(levelwriter::SampleDescription(), argv[2]);
  if (a == "--check" && argc == 3) return Check(argv[2]);
  if (a == "--render" && argc == 6)
    return Render(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  std::string text;
  if (a == "--level" && argc == 5) {
    char* end = nullptr;
    // Always decimal here, so 010 is level 10, unlike numbers inside a description. Trailing
    // characters are refused, and the limit of 9999 fits the four digits of LevelStem.
    const long n = std::strtol(argv[2], &end, 10);
    if (*end || n < 0 || n > 9999) return Usage(stderr, 2);
    if (!ReadText(argv[3], &text)) {
      std::fprintf(stderr, "levelwriter: cannot read %s\n", argv[3]);
      return 1;
    }
    return Write(text, levelwriter::LevelStem(argv[4], static_cast<int32_t>(n)));
  }
  // Only the plain form with a description and a stem is left; a description path that starts with
  // '-' is taken as an unknown option.
  if (argc != 3 || a[0] == '-') return Usage(stderr, 2);
  if (!ReadText(argv[1], &text)) {
    std::fprintf(stderr, "levelwriter: cannot read %s\n", argv[1]);
    return 1;
  }
  return Write(text, argv[2]);
}
