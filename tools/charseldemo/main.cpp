// Opens the game window on the character-select screen with three filled slots, drawn by the
// character-select window itself through the draw list and the renderer. The panel pictures
// are plain framed boxes made at start-up with the shape writer, the texts use a font made
// from a TrueType face; the three records come from the test peer's record maker.
//
//   charseldemo [--seconds N] [--ttf FONT.ttc] [--screenshot OUT.png] [--headless] [--create]
//
// Prints "ready WxH panel X Y" (the first panel's top left corner) once the first frame is up.
// With --create the third slot is empty and the character-creation window shows instead; the
// corner printed is then the attribute panel's.
// --screenshot writes that frame as a PNG.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/pregame/char_create.h"
#include "client/pregame/char_select.h"
#include "client/pregame/char_select_neighbours.h"
#include "client/menu/kit/window_elements.h"
#include "client/shell/engine_hooks.h"
#include "client/tables/text_layout.h"
#include "client/tables/game_state.h"
#include "client/world/hud_objects.h"
#include "client/world/process_table.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/resource/bitmap_font.h"
#include "engine/resource/shape_bank.h"
#include "tools/common/write_file.h"
#include "tools/fontwriter/font_writer.h"
#include "tools/shapewriter/shape_writer.h"
#include "tools/testpeer/login_server.h"
#include "tools/windemo/demo_window.h"

namespace {

std::uint16_t Rgb(int r, int g, int b) {
  return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A filled box with a one-pixel border.
shapewriter::Picture Box(int w, int h, std::uint16_t fill, std::uint16_t border) {
  shapewriter::Picture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(static_cast<std::size_t>(w) * h, fill);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) p.pixels[static_cast<std::size_t>(y) * w + x] = border;
  return p;
}

// Seven-segment style digits 0..9 (6 x 9), lit segments only.
shapewriter::Picture Digit(int d) {
  static const unsigned char kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  shapewriter::Picture p;
  p.width = 6;
  p.height = 9;
  p.pixels.assign(54, Rgb(255, 230, 120));
  p.opaque.assign(54, 0);
  auto on = [&](int x, int y) { p.opaque[static_cast<std::size_t>(y) * 6 + x] = 1; };
  const unsigned s = kSegments[d];
  for (int x = 1; x < 5; ++x) {
    if (s & 0x01) on(x, 0);
    if (s & 0x40) on(x, 4);
    if (s & 0x08) on(x, 8);
  }
  for (int y = 0; y < 5; ++y) {
    if (s & 0x20) on(0, y);
    if (s & 0x02) on(5, y);
  }
  for (int y = 4; y < 9; ++y) {
    if (s & 0x10) on(0, y);
    if (s & 0x04) on(5, y);
  }
  return p;
}

// The decimal point: two pixels on the digits' base line.
shapewriter::Picture Dot() {
  shapewriter::Picture p;
  p.width = 2;
  p.height = 9;
  p.pixels.assign(18, Rgb(255, 230, 120));
  p.opaque.assign(18, 0);
  p.opaque[16] = p.opaque[17] = 1;
  return p;
}

// The menu pictures the panels use, as files under `dir` with their name table.
bool WriteShapes(const std::filesystem::path& dir) {
  std::vector<std::pair<std::string, shapewriter::Picture>> shapes = {
      {"SHAPE\\MENU\\CHARSELFRM.SHP", Box(270, 360, Rgb(40, 36, 60), Rgb(210, 180, 90))},
      {"SHAPE\\MENU\\CHARNODATAFRM.SHP", Box(270, 360, Rgb(20, 20, 24), Rgb(90, 90, 90))},
      {"SHAPE\\MENU\\HP_BAR.SHP", Box(194, 15, Rgb(200, 40, 40), Rgb(255, 120, 120))},
      {"SHAPE\\MENU\\MP_BAR.SHP", Box(194, 12, Rgb(40, 80, 220), Rgb(120, 160, 255))},
      {"SHAPE\\MENU\\LVL_BAR.SHP", Box(150, 9, Rgb(60, 200, 80), Rgb(150, 255, 150))},
      {"SHAPE\\MENU\\W_DOT.SHP", Dot()},
      // Character creation: the attribute panel, the preview and description frames, buttons.
      {"SHAPE\\MENU\\004FRM00.SHP", Box(360, 470, Rgb(30, 40, 60), Rgb(210, 180, 90))},
      {"SHAPE\\MENU\\004FRM1.SHP", Box(340, 380, Rgb(20, 30, 50), Rgb(120, 200, 230))},
      {"SHAPE\\MENU\\004FRM2.SHP", Box(390, 270, Rgb(20, 30, 50), Rgb(120, 200, 230))},
      {"SHAPE\\MENU\\BTN01_1.SHP", Box(100, 60, Rgb(60, 70, 110), Rgb(200, 200, 220))},
      {"SHAPE\\MENU\\004PLUS.SHP", Box(20, 20, Rgb(60, 140, 70), Rgb(220, 255, 220))},
      {"SHAPE\\MENU\\004MINUS.SHP", Box(20, 20, Rgb(140, 60, 60), Rgb(255, 220, 220))},
      {"SHAPE\\MENU\\004BAR0.SHP", Box(168, 14, Rgb(80, 140, 230), Rgb(80, 140, 230))},
      {"SHAPE\\MENU\\004BAR1.SHP", Box(168, 14, Rgb(230, 200, 60), Rgb(230, 200, 60))},
  };
  for (int d = 0; d < 10; ++d) shapes.push_back({"SHAPE\\MENU\\W" + std::to_string(d) + ".SHP", Digit(d)});
  std::vector<std::string> names;
  for (const auto& [name, picture] : shapes) {
    std::string path = name;
    for (char& c : path)
      if (c == '\\') c = '/';
    std::error_code ec;
    std::filesystem::create_directories((dir / path).parent_path(), ec);
    if (!toolfiles::WriteFile((dir / path).string(), shapewriter::EncodeShape(picture, shapewriter::Options{})))
      return false;
    names.push_back(name);
  }
  return toolfiles::WriteFile((dir / "SHAPENAME.TBL").string(), shapewriter::EncodeNameTable(names));
}

bool MakeFonts(const std::string& ttf, const std::string& dir, std::string* dbl, std::string* sgl) {
  std::string text;
  for (int c = 32; c < 127; ++c) text.push_back(static_cast<char>(c));
  fontwriter::FontSpec d, s;
  std::string error;
  if (!fontwriter::RenderTextFromTrueType(ttf, 16, text, &d, &s, &error)) {
    std::fprintf(stderr, "charseldemo: cannot open %s: %s\n", ttf.c_str(), error.c_str());
    return false;
  }
  *dbl = dir + "/TEXT16D.FNT";
  *sgl = dir + "/TEXT16S.FNT";
  return fontwriter::WriteFile(*dbl, fontwriter::EncodeFont(d)) && fontwriter::WriteFile(*sgl, fontwriter::EncodeFont(s));
}

// The state the login leaves: three characters, the second one flagged for deletion.
void FillSlots() {
  Tbl_LoadPlayersTable(nullptr);
  testpeer::Scenario s;
  std::string error;
  testpeer::ParseScenario(
      "character 1001 Alpha 12\ncharacter 1002 Beta 13\ncharacter 1003 Gamma 14\n"
      "record 1001 hp 850\nrecord 1001 hpmax 1000\nrecord 1001 mp 120\nrecord 1001 mpmax 400\n"
      "record 1001 level 37\nrecord 1001 attr1 25\nrecord 1001 attr2 18\nrecord 1001 attr3 40\n"
      "record 1002 hp 300\nrecord 1002 hpmax 300\nrecord 1002 mp 0\nrecord 1002 mpmax 0\nrecord 1002 level 8\n"
      "record 1002 deleting 7776000\n"
      "record 1003 hp 5\nrecord 1003 hpmax 90\nrecord 1003 mp 60\nrecord 1003 mpmax 60\nrecord 1003 level 105\n",
      &s, &error);
  for (int n = 0; n < 3; ++n) {
    CharSelectSlot& slot = *CharSel_GetSlot(n);
    CharSel_ClearSlot(n);
    slot.characterId = s.characters[n].id;
    testpeer::Bytes r = testpeer::MakeCharacterRecord(s.characters[n]);
    testpeer::ApplyRecordPatches(s.world, slot.characterId, &r);
    std::memcpy(slot.record, r.data(), kCharRecordBytes);
  }
  reinterpret_cast<std::uint8_t*>(State_GetGameState())[115729] = 3;
  CharSel_SetSelectedSlot(0);
  CharSel_SetSecPassState(1);
}


void Usage(FILE* f) {
  std::fprintf(f,
               "usage: charseldemo [--seconds N] [--ttf FONT] [--screenshot OUT.png] [--headless]\n"
               "  The character-select screen with three filled slots in the game window.\n"
               "  --seconds N        stay up N seconds (default 10) or until the window is closed\n"
               "  --ttf FONT         TrueType face for the texts (default AR PL Mingti)\n"
               "  --screenshot PNG   write the first frame as a PNG\n"
               "  --headless         no real window\n"
               "  --create           the character-creation window for an empty third slot\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Parts of the client run here without its boot, which installs these first thing.
  App_InstallEngineHooks();
  int seconds = 10;
  bool create = false;
  std::string ttf = "/usr/share/fonts/truetype/arphic/uming.ttc", shot;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      Usage(stdout);
      return 0;
    } else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--ttf") && i + 1 < argc) {
      ttf = argv[++i];
    } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      shot = argv[++i];
    } else if (!std::strcmp(argv[i], "--create")) {
      create = true;
    } else if (!std::strcmp(argv[i], "--headless")) {
      os::SelectBackend(os::Backend::Headless);
    } else {
      Usage(stderr);
      return 2;
    }
  }
  std::error_code ec;
  const std::filesystem::path tmp =
      std::filesystem::temp_directory_path(ec) / ("charseldemo-" + std::to_string(getpid()));
  std::filesystem::create_directories(tmp, ec);
  std::string dbl, sgl;
  if (ec || !WriteShapes(tmp) || !MakeFonts(ttf, tmp.string(), &dbl, &sgl)) {
    std::fprintf(stderr, "charseldemo: cannot make the pictures or fonts\n");
    std::filesystem::remove_all(tmp, ec);
    return 1;
  }
  BitmapFont font;
  const bool loaded = Gfx_LoadFont(&font, dbl.c_str(), sgl.c_str()) == &font;
  if (!loaded) {
    std::fprintf(stderr, "charseldemo: cannot load the font files\n");
    std::filesystem::remove_all(tmp, ec);
    return 1;
  }
  Gfx_SetFontCellWidth(&font, 16);

  int32_t w = 0, h = 0;
  if (DemoOpenWindow("charseldemo", 0, false, nullptr, &w, &h) < 0) return 1;
  if (Gfx_InitDrawList(Gfx_IsRgb555(), 8 << 20) != 1 || Gfx_SetDrawListScreenSize(w, h) != 1 ||
      Shape_InitBank(tmp.string().c_str(), (tmp / "SHAPENAME.TBL").string().c_str(), 8 << 20, Gfx_IsRgb555()) != 1) {
    std::fprintf(stderr, "charseldemo: no draw list or shape bank\n");
    return 1;
  }
  Gfx_SetViewOrigin(0, 0);
  Gfx_SetDrawListOption(0);
  Text_SetFont(0, &font);
  Text_SetFont(1, &font);
  if (Obj_InitPool(512, World_GetProcessTable(), kObjClientProcessCodes) != 1 || Hud_InstallCallbackDefinitions() != 1) {
    std::fprintf(stderr, "charseldemo: no object pool\n");
    return 1;
  }
  FillSlots();
  if (create) {
    // The slot the player chose to create a character in; the login server's answers (job 1,
    // body 1, the starting attributes) are what the window shows once they came.
    CharSel_ClearSlot(2);
    CharSel_SetSelectedSlot(2);
  }
  if ((create ? CharSel_ShowCreateWindow() : CharSel_ShowSelectWindow()) == nullptr) {
    std::fprintf(stderr, "charseldemo: the window could not be opened\n");
    return 1;
  }
  if (create) {
    std::uint8_t* r = CharCreate_GetRecord();
    const std::uint16_t attributes[6] = {12, 9, 15, 7, 10, 8};
    static const int kAt[6] = {1884, 1886, 1892, 1888, 1890, 1894};
    for (int i = 0; i < 6; ++i) std::memcpy(r + kAt[i], &attributes[i], 2);
    r[1678] = r[1679] = 1;
  }
  os::Show(os::ShowCmd::Show);
  os::Focus();
  DemoDrawObjectFrame({});  // the first frame binds the figures and starts the draw pass
  if (!DemoDrawObjectFrame(shot)) {
    std::fprintf(stderr, "charseldemo: cannot draw or save the frame\n");
    return 1;
  }
  const int32_t ox = w > 1024 ? (w - 1024) / 2 : 0, oy = h > 768 ? (h - 768) / 2 : 0;
  if (create)
    std::printf("ready %dx%d panel %d %d\n", w, h, ox + 600, oy + 50);
  else
    std::printf("ready %dx%d panel %d %d\n", w, h, ox + 20, oy + 370);
  std::fflush(stdout);
  const std::uint32_t end = os::TickMs() + static_cast<std::uint32_t>(seconds) * 1000u;
  while (!Plat_IsStopping() && static_cast<std::int32_t>(end - os::TickMs()) > 0) {
    Plat_PumpMessages();
    DemoDrawObjectFrame({});
    os::SleepMs(30);
  }
  std::printf("bye\n");
  std::fflush(stdout);
  if (SceneObject* c = CharCreate_GetWindow()) Menu_DestroyWindow(c);
  CharSel_ResetForTest();
  Obj_FreePool();
  Text_SetFont(0, nullptr);
  Text_SetFont(1, nullptr);
  Shape_FreeBank();
  Gfx_FreeDrawList();
  Gfx_FreeFont(&font);
  std::filesystem::remove_all(tmp, ec);
  Plat_Shutdown();
  os::ShutdownWindowSystem();
  return 0;
}
