// Opens the game window with the status bar along its bottom edge and a few chat lines in
// Traditional Chinese in its rows: a system notice, lines of several channels with their tags
// and senders, a long line wrapped on character boundaries, and a draft in the chat input. The
// bar runs as the game runs it (menu 0 through the registry, an engine frame per frame); no
// frame picture is drawn, the game's data would give it.
//
//   statusbardemo [--seconds N] [--ttf FONT.ttc] [--screenshot OUT.png]
//
// The two font files and a text table with the channel names are made in a temporary folder.
// --screenshot writes the presented frame as a PNG. Prints "ready WxH bar X Y W H" once the
// frame is up.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/shell/engine_hooks.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/chat_frame.h"
#include "client/world/hud_objects.h"
#include "client/world/process_table.h"
#include "client/world/status_bar.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"
#include "engine/resource/bitmap_font.h"
#include "engine/resource/pak.h"
#include "tools/fontwriter/font_writer.h"
#include "tools/pak/pak_tool.h"
#include "tools/windemo/demo_window.h"

namespace {

constexpr int32_t kBarTop = 611;

const std::vector<std::pair<int, std::string>>& Texts() {
  static const std::vector<std::pair<int, std::string>> t = {
      {39, "一般"}, {35, "隊伍"}, {36, "軍團"}, {20833, "國家"}, {38, "密語"}, {20064, "聊天室"},
      {21146, "喊話"}, {600, "系統公告：歡迎來到三國世界！"}};
  return t;
}

struct Line {
  int32_t id;
  const char* name;
  const char* text;
  int32_t colour;
};
const std::vector<Line>& Lines() {
  static const std::vector<Line> l = {
      {101, "趙雲", "大家好，今晚一起攻城嗎？", 0xFFFF},
      {102, "貂蟬", "隊伍集合在洛陽城門", 0x7CFF},
      {103, "呂布", "軍團戰開始了，全員出擊！這是一條很長的訊息，用來展示聊天框如何在字元邊界上換行而不切斷中文字。", 0x07E0},
      {104, "諸葛亮", "明天再來找你", 0xFD1F},
  };
  return l;
}
constexpr const char* kDraft = "#你好";

bool MakeFonts(const std::string& ttf, const std::string& dir, std::string* dbl, std::string* sgl) {
  std::string text = "()[]:#0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (const auto& [id, t] : Texts()) text += os::Big5(t);
  for (const Line& l : Lines()) text += os::Big5(l.name) + os::Big5(l.text);
  text += os::Big5(kDraft);
  fontwriter::FontSpec d, s;
  std::string error;
  if (!fontwriter::RenderTextFromTrueType(ttf, 16, text, &d, &s, &error)) {
    std::fprintf(stderr, "statusbardemo: cannot open %s: %s\n", ttf.c_str(), error.c_str());
    return false;
  }
  *dbl = dir + "/TEXT16D.FNT";
  *sgl = dir + "/TEXT16S.FNT";
  return fontwriter::WriteFile(*dbl, fontwriter::EncodeFont(d)) && fontwriter::WriteFile(*sgl, fontwriter::EncodeFont(s));
}

bool MountTexts(const std::string& dir) {
  std::string table = "[name]\r\nitem = 1,\r\n";
  for (const auto& [id, t] : Texts()) table += "item = " + std::to_string(id) + "," + os::Big5(t) + "\r\n";
  const std::string pak = dir + "/texts.pak";
  if (!paktool::BuildArchive(pak, {{"DATA\\DEMOTEXT.TXT", table}}, {}).empty()) return false;
  if (Pak_MountArchive(pak.c_str(), 0) == -1) return false;
  Text_LoadResourceTables("@:DATA\\DEMOTEXT.TXT");
  return true;
}


int Usage(FILE* to) {
  std::fprintf(to, "usage: statusbardemo [--seconds N] [--ttf FONT.ttc] [--screenshot OUT.png]\n");
  return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Parts of the client run here without its boot, which installs these first thing.
  App_InstallEngineHooks();
  int seconds = 10;
  std::string ttf = "/usr/share/fonts/truetype/arphic/uming.ttc", shot;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) {
      seconds = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--ttf") && i + 1 < argc) {
      ttf = argv[++i];
    } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      shot = argv[++i];
    } else if (!std::strcmp(argv[i], "--help")) {
      return Usage(stdout);
    } else {
      return Usage(stderr);
    }
  }
  std::error_code ec;
  const std::filesystem::path tmp =
      std::filesystem::temp_directory_path(ec) / ("statusbardemo-" + std::to_string(getpid()));
  std::filesystem::create_directories(tmp, ec);
  std::string dbl, sgl;
  BitmapFont font;
  const bool ready = !ec && MakeFonts(ttf, tmp.string(), &dbl, &sgl) &&
                     Gfx_LoadFont(&font, dbl.c_str(), sgl.c_str()) == &font && MountTexts(tmp.string());
  if (!ready) {
    std::fprintf(stderr, "statusbardemo: cannot make the fonts or the text table\n");
    std::filesystem::remove_all(tmp, ec);
    return 1;
  }
  Gfx_SetFontCellWidth(&font, 16);

  int32_t w = 0, h = 0;
  if (DemoOpenWindow("statusbardemo", 0, false, nullptr, &w, &h) < 0) return 1;
  if (Gfx_InitDrawList(Gfx_IsRgb555(), 8 << 20) != 1 || Gfx_SetDrawListScreenSize(w, h) != 1 ||
      Obj_InitPool(2048, World_GetProcessTable(), kObjClientProcessCodes) != 1 ||
      Hud_InstallCallbackDefinitions() != 1) {
    std::fprintf(stderr, "statusbardemo: no draw list or object pool\n");
    return 1;
  }
  Gfx_SetViewOrigin(0, 0);
  Gfx_SetDrawListOption(0);
  Text_SetFont(1, &font);

  Tbl_LoadPlayersTable(nullptr);
  if (GameState* gs = State_GetGameState()) {
    gs->own.head.id = 100;
    std::strcpy(gs->own.head.name, "Me");
  }
  Win_Chat_Reset();
  Menu_Init();
  SceneObject* bar = Menu_Open(MenuId_StatusBar, nullptr);
  if (bar == nullptr) {
    std::fprintf(stderr, "statusbardemo: the status bar did not open\n");
    return 1;
  }
  Win_Chat_ShowSystemMessageId(600);
  for (const Line& l : Lines())
    Win_Chat_AddLine(l.id, os::Big5(l.name).c_str(), os::Big5(l.text).c_str(), l.colour);
  Win_StatusBar_SetChatInput(os::Big5(kDraft).c_str());

  os::Show(os::ShowCmd::Show);
  os::Focus();
  DemoDrawObjectFrame({});
  if (!DemoDrawObjectFrame(shot)) {
    std::fprintf(stderr, "statusbardemo: cannot draw or save the frame\n");
    return 1;
  }
  std::printf("ready %dx%d bar 0 %d %d %d\n", w, h, kBarTop, w, h - kBarTop);
  std::fflush(stdout);
  const uint32_t end = os::TickMs() + static_cast<uint32_t>(seconds) * 1000u;
  while (!Plat_IsStopping() && static_cast<int32_t>(end - os::TickMs()) > 0) {
    Plat_PumpMessages();
    DemoDrawObjectFrame({});
    os::SleepMs(30);
  }
  std::printf("bye\n");
  std::fflush(stdout);
  Obj_FreePool();
  Text_SetFont(1, nullptr);
  Gfx_FreeDrawList();
  Gfx_FreeFont(&font);
  Pak_CloseAllArchives();
  std::filesystem::remove_all(tmp, ec);
  Plat_Shutdown();
  os::ShutdownWindowSystem();
  return 0;
}
