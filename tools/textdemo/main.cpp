// Opens the game window and shows a few lines of Traditional Chinese drawn the way the game
// draws its texts: 16-pixel bitmap font files, the text layer with its colour codes, the draw
// list and the renderer into the back surface. Stays up for the given number of seconds or
// until the window is closed.
//
//   textdemo [--seconds N] [--ttf FONT.ttc] [--fonts DOUBLE.FNT SINGLE.FNT] [--screenshot OUT.png]
//
// Without --fonts, the two font files are made from the TrueType font's outlines (default: the AR PL
// Mingti font shipped by Debian) in a temporary folder. --screenshot writes the frame that was
// presented as a PNG. Prints "ready" and the text area (x y w h) once the frame is up.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/shell/engine_hooks.h"
#include "client/shell/main_window.h"
#include "client/tables/text_layout.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/resource/bitmap_font.h"
#include "tools/fontwriter/font_writer.h"
#include "tools/windemo/demo_window.h"
#include "tools/windemo/screen_png.h"

namespace {

constexpr int32_t kLeft = 40, kTop = 40, kPitchY = 24;

// The lines shown: a greeting, a coloured line and a mixed line.
std::vector<std::string> Lines() {
  return {os::Big5("歡迎來到遊戲世界"), os::Big5("@3綠色的字@A 與 @C紅色的字"), os::Big5("Big5 文字 OK 123")};
}

// A 16-pixel font pair holding just the characters of the shown lines.
bool MakeFonts(const std::string& ttf, const std::string& dir, std::string* dbl, std::string* sgl) {
  constexpr int32_t kPx = 16;
  std::string text;
  for (const std::string& line : Lines()) text += line;
  fontwriter::FontSpec d, s;
  std::string error;
  if (!fontwriter::RenderTextFromTrueType(ttf, kPx, text, &d, &s, &error)) {
    std::fprintf(stderr, "textdemo: cannot open %s at %d pixels: %s\n", ttf.c_str(), kPx, error.c_str());
    return false;
  }
  *dbl = dir + "/TEXT16D.FNT";
  *sgl = dir + "/TEXT16S.FNT";
  return fontwriter::WriteFile(*dbl, fontwriter::EncodeFont(d)) && fontwriter::WriteFile(*sgl, fontwriter::EncodeFont(s));
}

// Queues the lines and renders them into the back surface, then presents it.
bool DrawFrame(const std::vector<std::string>& lines, const std::string& shot) {
  void* pixels = nullptr;
  int32_t pitch = 0, w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  if (Gfx_LockBackSurface(&pixels, &pitch) != 0) return false;
  for (int32_t y = 0; y < h; ++y) std::memset(static_cast<uint8_t*>(pixels) + y * pitch, 0, static_cast<size_t>(w) * 2);
  Gfx_ResetDrawList();
  for (size_t i = 0; i < lines.size(); ++i)
    Text_Draw(1, 0, kLeft, kTop + static_cast<int32_t>(i) * kPitchY, lines[i].c_str(), 1, 0, 0, 0, w, h, 1);
  Gfx_SetRenderTarget(static_cast<uint16_t*>(pixels), pitch);
  Gfx_RenderDrawListTo();
  bool ok = true;
  if (!shot.empty()) ok = screenpng::WriteScreen(shot, static_cast<uint16_t*>(pixels), pitch, w, h, Gfx_IsRgb555() != 0);
  Gfx_UnlockBackSurface();
  Gfx_BlitToWindow();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Parts of the client run here without its boot, which installs these first thing.
  App_InstallEngineHooks();
  int seconds = 10;
  std::string ttf = "/usr/share/fonts/truetype/arphic/uming.ttc", dbl, sgl, shot;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--ttf") && i + 1 < argc) {
      ttf = argv[++i];
    } else if (!std::strcmp(argv[i], "--fonts") && i + 2 < argc) {
      dbl = argv[++i];
      sgl = argv[++i];
    } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      shot = argv[++i];
    } else {
      const bool help = !std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h");
      std::fprintf(help ? stdout : stderr,
                   "usage: textdemo [--seconds N] [--ttf FONT] [--fonts DOUBLE.FNT SINGLE.FNT] [--screenshot OUT.png]\n");
      return help ? 0 : 2;
    }
  }
  std::error_code ec;
  std::filesystem::path tmp;
  if (dbl.empty()) {
    tmp = std::filesystem::temp_directory_path(ec) / ("textdemo-" + std::to_string(getpid()));
    std::filesystem::create_directories(tmp, ec);
    if (ec || !MakeFonts(ttf, tmp.string(), &dbl, &sgl)) {
      std::fprintf(stderr, "textdemo: cannot make the font files from %s\n", ttf.c_str());
      std::filesystem::remove_all(tmp, ec);
      return 1;
    }
  }
  BitmapFont font;
  const bool loaded = Gfx_LoadFont(&font, dbl.c_str(), sgl.c_str()) == &font;
  if (!tmp.empty()) std::filesystem::remove_all(tmp, ec);
  if (!loaded) {
    std::fprintf(stderr, "textdemo: cannot load the font files\n");
    return 1;
  }
  Gfx_SetFontCellWidth(&font, 16);

  int32_t w = 0, h = 0;
  if (DemoOpenWindow("textdemo", 0, false, nullptr, &w, &h) < 0) return 1;
  // The list needs room beyond the renderer's span reserve.
  if (Gfx_InitDrawList(Gfx_IsRgb555(), 8 << 20) != 1 || Gfx_SetDrawListScreenSize(w, h) != 1) {
    std::fprintf(stderr, "textdemo: no draw list\n");
    return 1;
  }
  Gfx_SetViewOrigin(0, 0);
  Gfx_SetDrawListOption(0);
  Text_SetFont(1, &font);
  os::Show(os::ShowCmd::Show);
  os::Focus();
  const std::vector<std::string> lines = Lines();
  if (!DrawFrame(lines, shot)) {
    std::fprintf(stderr, "textdemo: cannot draw or save the frame\n");
    return 1;
  }
  int32_t areaW = 0;
  for (const std::string& l : lines) areaW = std::max(areaW, Text_MeasureWidth(l.c_str(), 1, 0));
  std::printf("ready %dx%d text %d %d %d %d\n", w, h, kLeft, kTop, areaW, static_cast<int>(lines.size()) * kPitchY);
  std::fflush(stdout);
  uint32_t end = os::TickMs() + static_cast<uint32_t>(seconds) * 1000u;
  while (!Plat_IsStopping() && static_cast<int32_t>(end - os::TickMs()) > 0) {
    Plat_PumpMessages();
    DrawFrame(lines, {});
    os::SleepMs(30);
  }
  std::printf("bye\n");
  std::fflush(stdout);
  Text_SetFont(1, nullptr);
  Gfx_FreeDrawList();
  Gfx_FreeFont(&font);
  Plat_Shutdown();
  os::ShutdownWindowSystem();
  return 0;
}
