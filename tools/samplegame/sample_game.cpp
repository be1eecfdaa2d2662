#include "tools/samplegame/sample_game.h"

#include "launcher/launcher.h"
#include "tools/samplegame/sample_figures.h"
#include "tools/samplegame/sample_boot_tables.h"
#include "tools/samplegame/sample_assist.h"
#include "tools/samplegame/sample_cards.h"
#include "tools/samplegame/sample_draw.h"
#include "tools/samplegame/sample_soul.h"
#include "tools/samplegame/sample_wawa.h"
#include "tools/samplegame/sample_tables.h"
#include "tools/samplegame/sample_help.h"
#include "tools/samplegame/sample_alchemy.h"
#include "tools/samplegame/sample_layouts.h"
#include "tools/samplegame/sample_screens.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include <jpeglib.h>

#include "client/assistant/settings.h"
#include "client/shell/boot.h"
#include "engine/platform/os/text.h"
#include "client/world/level_loading.h"
#include "client/world/level_pictures.h"
#include "engine/image/image.h"
#include "tools/fontwriter/font_writer.h"
#include "tools/levelwriter/level_writer.h"
#include "tools/pak/pak_tool.h"
#include "tools/scriptasm/script_asm.h"
#include "tools/serverlist/serverlist_tool.h"
#include "tools/shapewriter/shape_writer.h"
#include "tools/testpeer/sample_road.h"

namespace samplegame {
namespace {

namespace fs = std::filesystem;

// Shapes the boot looks for by name beyond its system shapes.
const char* const kExtraShapeNames[] = {
    "SHAPE\\CURSOR01_01.SHP",
    // The quest-giver marker over a character: two frames for a quest to take, two for one running.
    "Shape\\Menu\\Sys\\Mis_Tip00.SHP",
    "Shape\\Menu\\Sys\\Mis_Tip01.SHP",
    "Shape\\Menu\\Sys\\Mis_Tip02.SHP",
    "Shape\\Menu\\Sys\\Mis_Tip03.SHP",
};

// Texts of the error catalogue (the sample's own wording).
struct CatalogueText {
  int id;
  const char* utf8;
};
const CatalogueText kCatalogue[] = {
    {200, "問題報告"},
    {201, "記憶體不足，請檢查磁碟的剩餘空間。"},
    {203, "無法開啟遊戲資料檔 (*.pak)，請重新安裝遊戲。"},
    {205, "無法載入字型檔。"},
    {206, "找不到物件定義所用的檔案。"},
    {207, "找不到開機清單檔。"},
    {212, "無法載入腳本檔。"},
    {217, "無法設定顯示模式。"},
    {218, "無法啟動繪圖系統。"},
    {222, "無法啟動網路。"},
};

// Name-table texts (the start scene shows some of them).
const CatalogueText kNames[] = {
    {1, ""},  // what a missing text reads: nothing, so a caption or a name without a text stays blank
    {2, "範例遊戲"},
    {3, "登入"},
    {4, "伺服器"},
};

// The login window's texts, shapes and sizes (the sample's own wording and patterns).
const CatalogueText kLoginTexts[] = {
    {11, "登入"},          {12, "離開"},         {14, "帳號"},         {15, "密碼"},
    {18, "連線中"},        {19, "無法連線"},     {20, "帳號須 %d 到 %d 字"}, {21, "密碼須 %d 到 %d 字"},
    {22, "登入中"},        {23, "逾時"},         {24, "連線中斷"},     {41, "一線"},
    {42, "二線"},          {43, "三線"},         {20596, "確定"},      {20597, "取消"},
    {20598, "選擇線路"},   {20599, "(推薦)"},    {20742, "%s %d ms"},  {20743, "負載"},
    {20744, "良好"},       {20745, "普通"},      {20746, "緩慢"},      {20747, "擁擠"},
    {21317, "排隊中"},     {5000104, "伺服器"},  {5000105, "選擇"},
};
struct LoginShape {
  const char* name;
  int width, height;
  std::uint16_t colour;  // RGB565 body; the edge is drawn lighter
};

// The local server's welcome notice (the sample's own wording and patterns); character
// select's frames, buttons, bars and digits are drawn with the screens' pictures.
// Written with characters the fonts already carry, so the glyph order stays as it is.
const CatalogueText kRoadTexts[] = {
    {600, "本機測試伺服器"},
    // The kinds of DATA\PLAYERS.TXT: the first job and the passer-by.
    {kSampleJobNameText, "戰將"},
    {kSamplePasserByNameText, "路人"},
};

// The message box's captions OK and Cancel (its frame and button are drawn with the screens').
const CatalogueText kDialogTexts[] = {{16, "確定"}, {17, "取消"}};

// The menu kit's pictures the screens do not draw: the wide edit boxes, the soft keyboard's
// board, the V38 scroll bar's track and the list-selection row frames (the rest of the kit is
// drawn with the screens' pictures). Frames of one animation are listed in order, so their ids
// follow each other.
const LoginShape kMenuKitShapes[] = {
    {"SHAPE\\MENU\\EDIT2.SHP", 60, 22, 0x0841},           {"SHAPE\\MENU\\EDIT4.SHP", 300, 22, 0x0841},
    {"SHAPE\\MENU\\KEYBOARDBG.SHP", 360, 98, 0x18E7},
    {"SHAPE\\MENU\\V38\\SCROLLBG.SHP", 16, 800, 0x1082},
    {"SHAPE\\MENU\\LISTSELFRM2_1.SHP", 200, 24, 0xFFE0},
    {"SHAPE\\MENU\\LISTSELFRM2_2.SHP", 200, 24, 0xFD20},
};
// Their texts: the number entry's title, the close caption, the kind-5 box's prompt, the
// framed windows' default caption (also the probe list window's title), the game server's
// refusal of the client (character select), the probe list window's tabs and the chat rooms'
// name and capacity labels (the create page's and the room list's headers). 20035 is the number
// entry's title and the stall rows' count label, which stands 40 pixels from its count.
const CatalogueText kMenuKitTexts[] = {{20035, "數量"},
                                       {20063, "請輸入數字"},
                                       {20077, "選項"},
                                       {20078, "遊戲伺服器拒絕了這個版本的連線。"},
                                       {20079, "房間名稱"},
                                       {20080, "人數"}};

std::vector<CatalogueText> NameTexts() {
  std::vector<CatalogueText> rows(std::begin(kNames), std::end(kNames));
  rows.insert(rows.end(), std::begin(kLoginTexts), std::end(kLoginTexts));
  rows.insert(rows.end(), std::begin(kRoadTexts), std::end(kRoadTexts));
  rows.insert(rows.end(), std::begin(kDialogTexts), std::end(kDialogTexts));
  rows.insert(rows.end(), std::begin(kMenuKitTexts), std::end(kMenuKitTexts));
  for (const SampleText& t : ScreenNameTexts()) rows.push_back({t.id, t.utf8});
  for (const SampleText& t : CardNameTexts()) rows.push_back({t.id, t.utf8});
  for (const SampleText& t : DrawNameTexts()) rows.push_back({t.id, t.utf8});
  for (const SampleText& t : AssistNameTexts()) rows.push_back({t.id, t.utf8});
  for (const SampleText& t : SoulNameTexts()) rows.push_back({t.id, t.utf8});
  for (const SampleText& t : WawaNameTexts()) rows.push_back({t.id, t.utf8});
  return rows;
}

std::vector<LoginShape> PanelShapes() {
  std::vector<LoginShape> panels(std::begin(kMenuKitShapes), std::end(kMenuKitShapes));
  static const std::vector<SampleCardPanel> cardPanels = SampleCardPanels();
  for (const SampleCardPanel& c : cardPanels) panels.push_back({c.name.c_str(), c.width, c.height, c.colour});
  static const std::vector<SampleCardPanel> drawPanels = SampleDrawPanels();
  for (const SampleCardPanel& c : drawPanels) panels.push_back({c.name.c_str(), c.width, c.height, c.colour});
  static const std::vector<SampleCardPanel> soulPanels = SampleSoulPanels();
  for (const SampleCardPanel& c : soulPanels) panels.push_back({c.name.c_str(), c.width, c.height, c.colour});
  static const std::vector<SampleWawaPanel> wawaPanels = SampleWawaPanels();
  for (const SampleWawaPanel& c : wawaPanels) panels.push_back({c.name.c_str(), c.width, c.height, c.colour});
  return panels;
}

// The error catalogue: the boot's texts and those of the screens.
std::vector<CatalogueText> CatalogueTexts() {
  std::vector<CatalogueText> rows(std::begin(kCatalogue), std::end(kCatalogue));
  for (const SampleText& t : ScreenCatalogueTexts()) rows.push_back({t.id, t.utf8});
  return rows;
}

bool Omitted(const Options& o, const std::string& name) {
  for (const std::string& n : o.omit)
    if (n == name) return true;
  return false;
}

std::string Version(const std::uint8_t v[4]) {
  char text[128];
  std::snprintf(text, sizeof text, "[ver]\r\nver1 = %u\r\nver2 = %u\r\nver3 = %u\r\nver4 = %u\r\n", v[0], v[1], v[2],
                v[3]);
  return text;
}

std::string IdTexts(const char* block, const CatalogueText* rows, std::size_t n, const char* key) {
  std::string s = std::string("[") + block + "]\r\n";
  for (std::size_t i = 0; i < n; ++i)
    s += std::string(key) + " = " + std::to_string(rows[i].id) + "," + os::Big5(rows[i].utf8) + "\r\n";
  return s;
}

std::string SplashJpeg() {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(kSplashWidth) * kSplashHeight * 3);
  for (int y = 0; y < kSplashHeight; ++y)
    for (int x = 0; x < kSplashWidth; ++x) SplashColour(x, y, &rgb[(static_cast<std::size_t>(y) * kSplashWidth + x) * 3]);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = kSplashWidth;
  info.image_height = kSplashHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = &rgb[static_cast<std::size_t>(info.next_scanline) * kSplashWidth * 3];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// The player's attack and cast request procedures the orders run: (target id, action flags
// word, 0, 0) gives the attack message through native 350; (target id, x, y, skill, level,
// action flags word) the cast message through native 351.
std::string RequestProcedures() {
  return ".func scmsg_Attack2 4 0\n    pushl -5\n    pushl -4\n    native 350 2 0\n    ret 0\n"
         ".func scmsg_Cast 6 0\n    pushl -7\n    pushl -6\n    pushl -5\n    pushl -4\n    pushl -3\n"
         "    pushl -2\n    native 351 6 0\n    ret 0\n";
}

// The fight's effect procedures the world messages run. The start of a magic ends its effect at
// once (native 305), so the count of running effects never stays up; the sample skill's hit
// (magic 1: magic, level, caster, target, x, y, index, damage, 0, style) shows its damage over
// the target (native 302 with target, damage, style).
std::string EffectProcedures() {
  return ".func scMagicStart 8 0\n    native 305 0 0\n    ret 0\n"
         ".func scMagicEffect_001 10 0\n    pushl -8\n    pushl -4\n    pushl -2\n    native 302 3 0\n    ret 0\n";
}

std::string Script(std::string* error) {
  // The three procedures the boot runs, and the login procedure the login screen starts.
  const std::string source = std::string(
      ".func scBB_Attack_init 1 1\n    ret 1\n"
      ".func scBB_Cast_init 1 2\n    ret 1\n"
      ".func scBB_P_init 1 3\n    ret 1\n"
      // (ver1, ver2, ver3, ver4, serial): the login request, native 353 with a value of 0.
      ".func scSendLogin 5 0\n    pushl -6\n    pushl -5\n    pushl -4\n    pushl -3\n    push 0\n"
      "    pushl -2\n    native 353 6 0\n    ret 0\n") +
                             RequestProcedures() + EffectProcedures();
  std::vector<std::uint8_t> image = scriptasm::Assemble(source, error);
  return std::string(image.begin(), image.end());
}

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Shapes(std::vector<paktool::Entry>* entries) {
  // One drawing per picture: a second drawing of a name, or a drawing over a plain panel, would
  // silently replace the one sized for its window.
  if (const std::vector<std::string> twice = ScreenShapeRedefinitions(); !twice.empty())
    return "a shape is drawn twice: " + twice.front();
  if (const std::vector<std::string> both = ShadowedPanelShapes(); !both.empty())
    return "a shape is both drawn and a plain panel: " + both.front();
  std::vector<std::string> wanted(std::begin(kBootSystemShapeNames), std::end(kBootSystemShapeNames));
  // The cooldown shade's 72 steps are the shapes that follow its first one in the bank.
  for (auto it = wanted.begin(); it != wanted.end(); ++it) {
    if (*it != "Shape\\Menu\\Sys\\cool_0001.SHP") continue;
    std::vector<std::string> steps;
    for (int k = 2; k <= 72; ++k) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Menu\\Sys\\cool_%04d.SHP", k);
      steps.push_back(name);
    }
    wanted.insert(it + 1, steps.begin(), steps.end());
    break;
  }
  wanted.insert(wanted.end(), std::begin(kExtraShapeNames), std::end(kExtraShapeNames));
  for (int i = 0; i < 55; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "SHAPE\\Num00_%02d.SHP", i);
    wanted.push_back(name);
  }
  for (const LoginShape& l : PanelShapes()) wanted.push_back(l.name);
  const std::vector<std::string> drawn = ScreenShapeNames();
  wanted.insert(wanted.end(), drawn.begin(), drawn.end());

  // Each name once (the table is case-blind): the screens' drawn picture when there is one,
  // else the plain panel its row gives, else a small tile of the system set.
  std::vector<std::string> names;
  std::set<std::string> taken;
  std::uint32_t seed = 1;
  for (const std::string& name : wanted) {
    std::string key = name;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!taken.insert(key).second) continue;
    shapewriter::Picture p;
    if (!ScreenShape(name, &p)) {
      const std::vector<LoginShape> panels = PanelShapes();
      const LoginShape* panel = nullptr;
      for (const LoginShape& l : panels)
        if (l.name == name) panel = &l;
      if (panel != nullptr) {
        // Plain panels with a lighter edge, the hot spot at the top-left corner as menu frames have.
        p.width = panel->width;
        p.height = panel->height;
        p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, panel->colour);
        const std::uint16_t edge = static_cast<std::uint16_t>(panel->colour | 0x8410);
        for (int y = 0; y < p.height; ++y)
          for (int x = 0; x < p.width; ++x)
            if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1)
              p.pixels[static_cast<std::size_t>(y) * p.width + x] = edge;
      } else {
        p = ScreenTile(seed++);
      }
    }
    std::vector<std::uint8_t> bytes = shapewriter::EncodeShape(p, shapewriter::Options{});
    if (bytes.empty()) return "a shape could not be encoded: " + name;
    entries->push_back({name, Bytes(bytes)});
    names.push_back(name);
  }
  if (std::string e = SampleFigures(entries, &names); !e.empty()) return e;
  entries->push_back({"DATA\\SHAPENAME.TBL", Bytes(shapewriter::EncodeNameTable(names))});
  return {};
}

// Every character outside ASCII that the sources write: the client's own texts, the test
// server's and the sample game's (collected at build time).
constexpr const char kSourceCharacters[] =
#include "source_characters.inc"
    ;

}  // namespace

std::vector<std::string> ShadowedPanelShapes() {
  std::set<std::string> drawn;
  for (const std::string& name : ScreenShapeNames()) drawn.insert(Upper(name));
  std::vector<std::string> shadowed;
  std::set<std::string> seen;
  for (const LoginShape& panel : PanelShapes()) {
    const std::string key = Upper(panel.name);
    if ((drawn.count(key) != 0 || !seen.insert(key).second) &&
        std::find(shadowed.begin(), shadowed.end(), key) == shadowed.end())
      shadowed.push_back(key);
  }
  return shadowed;
}

std::vector<FontText> FontTexts() {
  std::vector<FontText> texts;
  std::string ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii.push_back(c);
  texts.push_back({"ASCII", ascii});
  for (const CatalogueText& t : CatalogueTexts()) texts.push_back({"catalogue " + std::to_string(t.id), os::Big5(t.utf8)});
  for (const CatalogueText& t : NameTexts()) texts.push_back({"name text " + std::to_string(t.id), os::Big5(t.utf8)});
  texts.push_back({"the server list", os::Big5("本機測試")});
  texts.push_back({"the agreement", os::Big5(AgreementText())});
  for (const std::string& line : testpeer::SampleRoadTexts()) texts.push_back({"testpeer's sample road", line});
  // Character by character: a character Big5 lacks is dropped alone, not with its neighbours.
  std::string sources;
  const std::string utf8 = kSourceCharacters;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 1;
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
    sources += os::Big5(utf8.substr(i, n));
    i += n;
  }
  texts.push_back({"the sources' texts", sources});
  return texts;
}

namespace {

std::string Fonts(const fs::path& dir, const Options& o) {
  struct FontFile {
    int pixels;
    const char* dbl;
    const char* asc;
  };
  const FontFile files[] = {
      {20, "FONT20-00.FNT", "FONTASC20-00.FNT"}, {16, "FONT16-00.FNT", "FONTASC16-00.FNT"},
      {12, "FONT12.FNT", "FONTASC12.FNT"},       {36, "FONT36-00.FNT", "FONTASC36-00.FNT"},
      {48, "FONT48-00.FNT", "FONTASC48-00.FNT"},
  };
  const std::vector<FontText> texts = FontTexts();
  std::string chars;
  for (const FontText& t : texts) chars += t.big5;
  for (const FontFile& f : files) {
    fontwriter::FontSpec dbl, sgl;
    std::string error;
    if (!fontwriter::RenderTextFromTrueType(o.fontPath, f.pixels, chars, &dbl, &sgl, &error))
      return "fonts from " + o.fontPath + ": " + error;
    // A text the game shows with a hole in it is a broken road: name the characters and where
    // they come from.
    std::string holes;
    for (const FontText& t : texts)
      if (const std::string missing = fontwriter::MissingCharacters(dbl, sgl, t.big5); !missing.empty())
        holes += "\n  " + t.source + ": " + os::Big5ToUtf8(missing);
    if (!holes.empty()) return "fonts from " + o.fontPath + " lack glyphs for" + holes;
    for (const auto& [name, font] : {std::pair{f.dbl, &dbl}, std::pair{f.asc, &sgl}}) {
      if (Omitted(o, std::string("DATA/") + name)) continue;
      if (!fontwriter::WriteFile((dir / "DATA" / name).string(), fontwriter::EncodeFont(*font)))
        return std::string("cannot write DATA/") + name;
    }
  }
  return {};
}

std::string Archive(const fs::path& dir, const Options& o, const char* file, std::vector<paktool::Entry> entries) {
  const fs::path path = dir / file;
  std::error_code ec;
  fs::remove(path, ec);
  if (Omitted(o, file)) return {};
  std::vector<paktool::Entry> kept;
  for (paktool::Entry& e : entries)
    if (!Omitted(o, e.name)) kept.push_back(std::move(e));
  return paktool::BuildArchive(path.string(), kept, paktool::Options{});
}

bool WriteText(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// The templates the world scene creates by number: the pointer and key object (process 1, drawn
// with the arrow of the pointer set), the
// stage base, the player's own character (21), other characters (22) and characters that appear
// in view without a light (23). Characters carry no shape of their own: their sprites come from
// the character records they are bound to. They are drawn through their zoom words (the world
// turns zoomed drawing on at their first frame), so they carry full size (65536).
std::string GlobalObjects() {
  struct Template {
    int code;
    const char* name;
    int plane;
    int process;
    int zoom;
    const char* shape;
  };
  static const Template kTemplates[] = {
      {100, "pointer", 400, 1, 0, "SHAPE\\CURSOR01_01.SHP"},
      {101, "stage picture", 3, 2, 0, nullptr},
      {106, "backdrop layer", 4, 20, 0, nullptr},
      {110, "own character", 20, 21, 65536, nullptr},
      {111, "character", 20, 22, 65536, nullptr},
      {112, "appearing character", 20, 23, 65536, nullptr},
      // The vertical scroll bar of windows on every plane band the menu kit picks from (120-123 on
      // planes 395 and 396, 124-127 below, 140-143 from 397): bar, thumb, up and down arrows. The
      // bar draws nothing itself (its length differs per window, and each window draws its own
      // track); the arrows are 16 x 16, so the bars are 16 wide and their arrows sit right before
      // and after the track with the arrow gap of 16 every window gives.
      {120, "window vbar", 396, 13, 0, nullptr},
      {121, "window vbar thumb", 396, 14, 0, "SHAPE\\MENU\\VSCROLLTHUMB.SHP"},
      {122, "window vbar up", 396, 15, 0, "SHAPE\\MENU\\SCROLLUP01.SHP"},
      {123, "window vbar down", 396, 15, 0, "SHAPE\\MENU\\SCROLLDN01.SHP"},
      {124, "low window vbar", 394, 13, 0, nullptr},
      {125, "low window vbar thumb", 394, 14, 0, "SHAPE\\MENU\\VSCROLLTHUMB.SHP"},
      {126, "low window vbar up", 394, 15, 0, "SHAPE\\MENU\\SCROLLUP01.SHP"},
      {127, "low window vbar down", 394, 15, 0, "SHAPE\\MENU\\SCROLLDN01.SHP"},
      {140, "top window vbar", 397, 13, 0, nullptr},
      {141, "top window vbar thumb", 397, 14, 0, "SHAPE\\MENU\\VSCROLLTHUMB.SHP"},
      {142, "top window vbar up", 397, 15, 0, "SHAPE\\MENU\\SCROLLUP01.SHP"},
      {143, "top window vbar down", 397, 15, 0, "SHAPE\\MENU\\SCROLLDN01.SHP"},
      // The horizontal scroll bar of windows (the system menu's volume bars): track, thumb, arrows.
      {131, "window hbar", 396, 13, 0, "SHAPE\\MENU\\HSCROLLTRACK.SHP"},
      {132, "window hbar thumb", 396, 14, 0, "SHAPE\\MENU\\HSCROLLTHUMB.SHP"},
      {133, "window hbar left", 396, 15, 0, "SHAPE\\MENU\\HSCROLLLEFT.SHP"},
      {134, "window hbar right", 396, 15, 0, "SHAPE\\MENU\\HSCROLLRIGHT.SHP"},
  };
  std::string text = "; object templates of the sample game\r\n";
  for (const Template& t : kTemplates) {
    text += "[object]\r\nobj_Code = " + std::to_string(t.code) + "\r\nobj_Name = " + t.name + "\r\nobj_Plane = " +
            std::to_string(t.plane) + "\r\nobj_Process_Code = " + std::to_string(t.process) + "\r\n";
    if (t.zoom != 0)
      text += "obj_ZoomX = " + std::to_string(t.zoom) + "\r\nobj_ZoomY = " + std::to_string(t.zoom) + "\r\n";
    if (t.shape != nullptr) text += std::string("obj_Shape_Name = ") + t.shape + "\r\n";
  }
  return text;
}

}  // namespace

void SplashColour(int x, int y, std::uint8_t rgb[3]) {
  // A sky-to-earth gradient with a bright band across the middle.
  const bool band = y >= kSplashHeight / 2 - 40 && y < kSplashHeight / 2 + 40;
  rgb[0] = static_cast<std::uint8_t>(band ? 240 : 40 + x * 160 / kSplashWidth);
  rgb[1] = static_cast<std::uint8_t>(band ? 200 : 60 + y * 120 / kSplashHeight);
  rgb[2] = static_cast<std::uint8_t>(band ? 80 : 200 - y * 120 / kSplashHeight);
}

// Stage 1's level (DATA\LEVEL001 with its four files: a 1600 x 1200 meadow with paths, a wall
// object and a wall of cells that block the walk grid, a kept lamp) and its pictures: the stage picture SPL\STAGE001.JPG (the ground)
// and a sign picture with an SPL shape whose corners are cut away.
std::string StageOne(std::vector<paktool::Entry>* entries) {
  // The level's templates are numbered past the definitions the menu kit's scroll bars take
  // (120 to 147), so a window's scroll bar built on the stage is never a lamp.
  const std::string description =
      "template 220 lamp obj_Process_Code=28 obj_Plane=10\n"
      "template 221 wall obj_Process_Code=25 obj_X1=0 obj_Y1=0 obj_X2=128 obj_Y2=64\n"
      "template 222 shopsign obj_Process_Code=27 obj_Plane=10 obj_Shape_Name=Shape\\stg01\\ShopSign_01.shp\n"
      "tilesize 64\n"
      "tile 0 checker 0x2C45 0x3CA6 16\n"
      "tile 1 stripes 0x8B46 0x9BA8 8\n"
      "tile 2 frame 0x4208 0x8410\n"
      "tile 3 solid 0x1A7F\n"
      "world 25 19\n"
      "fill 0\n"
      "cells 9 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n"
      "cell 12 4 3\ncell 13 4 3\ncell 12 5 3\ncell 13 5 3\n"
      // A wall across the hunting strip between the common monster and the boss (cells 18,7 to
      // 18,10; 16384 is the walk grid's wall bit over the meadow tile): the assistant's walks there
      // go round it, while the roads the other scenarios walk (the start, the chief, the
      // passer-by's row 11, the south-west corner) stay clear of it.
      "cell 18 7 16384\ncell 18 8 16384\ncell 18 9 16385\ncell 18 10 16384\n"
      "event 0 220 800 700\n"
      "event 0 221 1024 256\n"
      // The village bank's sign beside the road (its data: shop 1). Signs keep the plane their
      // template gives (10, under every figure), so it stands where no figure stands behind it:
      // the organisation NPCs of the player's road line up at cells 3 and 5 of row 6, whose
      // figures would otherwise cover its name plate.
      "event 0 222 96 480\n";
  levelwriter::Level level;
  std::string error;
  if (!levelwriter::ParseDescription(description, &level, &error)) return "stage 1 level: " + error;
  for (levelwriter::Event& e : level.events) {
    if (e.code != 222) continue;
    LevelEventData sign{};
    sign.value = 1;
    e.data.assign(reinterpret_cast<const std::uint8_t*>(&sign), reinterpret_cast<const std::uint8_t*>(&sign) + sizeof sign);
  }
  const std::vector<std::uint8_t> ico = levelwriter::EncodeTileSet(level), wrd = levelwriter::EncodeWorldMap(level),
                                  bin = levelwriter::EncodeEvents(level);
  entries->push_back({"DATA\\LEVEL001.obs", levelwriter::EncodeObjects(level)});
  entries->push_back({"DATA\\LEVEL001.ico", Bytes(ico)});
  entries->push_back({"DATA\\LEVEL001.wrd", Bytes(wrd)});
  entries->push_back({"DATA\\LEVEL001.bin", Bytes(bin)});

  auto jpeg = [](int w, int h, std::uint16_t (*colour)(int, int, int, int)) {
    std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = colour(x, y, w, h);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    std::string out;
    if (Img_EncodeJpeg(w, h, px.data(), &data, &size) == 1) out.assign(reinterpret_cast<char*>(data), size);
    std::free(data);
    return out;
  };
  // The ground and a sign board.
  // The ground the world view lays out to the horizon: meadow squares of two greens crossed by
  // a sandy path, so distance and the player's walk show.
  const std::string stage = jpeg(640, 480, [](int x, int y, int, int) {
    if ((y % 160) < 24) return static_cast<std::uint16_t>(24 << 11 | 44 << 5 | 12);  // the path
    const bool light = ((x / 40 + y / 40) & 1) != 0;
    return static_cast<std::uint16_t>((light ? 8 : 5) << 11 | (light ? 40 : 30) << 5 | (light ? 6 : 4));
  });
  const std::string sign = jpeg(96, 64, [](int x, int y, int, int) {
    return static_cast<std::uint16_t>(((x / 8 + y / 8) & 1) ? 0xC618 : 0x8410);
  });
  if (stage.empty() || sign.empty()) return "stage 1 pictures could not be encoded";
  std::vector<std::uint16_t> shape(96 * 64, 1);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x)
      if ((x < 8 || x >= 88) && (y < 8 || y >= 56)) shape[static_cast<std::size_t>(y) * 96 + x] = 0;
  const std::vector<std::uint8_t> spl = World_EncodeSpl(shape.data(), 96, 64, 0);
  entries->push_back({"SPL\\STAGE001.JPG", stage});
  entries->push_back({"SPL\\SIGN001.JPG", sign});
  entries->push_back({"SPL\\SIGN001.SPL", Bytes(spl)});
  return {};
}

std::string WriteSampleGame(const std::string& directory, const Options& o) {
  const fs::path dir(directory);
  std::error_code ec;
  fs::create_directories(dir / "DATA", ec);
  if (ec) return "cannot make " + (dir / "DATA").string() + ": " + ec.message();

  std::string error;
  const std::string script = Script(&error);
  if (script.empty()) return "boot script: " + error;

  const std::string silence = SilentOggStream();
  if (silence.empty()) return "the silent stream could not be encoded";
  std::vector<paktool::Entry> sounds = {{"MUSIC\\NULL.WAV", silence}};
  std::vector<SampleText> waveRows, musicRows;
  if (std::string e = ScreenSounds(&sounds, &waveRows, &musicRows); !e.empty()) return e;
  std::string soundTables = "[wave]\r\n";
  for (const SampleText& t : waveRows) soundTables += "item = " + std::to_string(t.id) + "," + t.utf8 + "\r\n";
  soundTables += "[music]\r\n";
  for (const SampleText& t : musicRows) soundTables += "item = " + std::to_string(t.id) + "," + t.utf8 + "\r\n";

  std::vector<paktool::Entry> data = {
      {"DATA\\ERRORMESSAGE.TXT", IdTexts("error_message_chinese", CatalogueTexts().data(), CatalogueTexts().size(), "err_msg")},
      {"DATA\\BOOTUP.TXT", "[BOOT]\r\nresource = DATA\\TEXT.TXT\r\nScriptFile = " + std::string(kBootScript) + "\r\n"},
      {"DATA\\TEXT.TXT", IdTexts("name", NameTexts().data(), NameTexts().size(), "item") + soundTables + "[movie]\r\n"},
      {"Data\\ver.txt", Version(kBaseVersion)},
      {"DATA\\GLOBAL.OBS", GlobalObjects()},
      // The start screen (0), one world map and a war stage (9: no level of its own; the war
      // leaderboard shows on it).
      {"DATA\\STAGE.TXT", "[stage]\r\ncode = 0\r\n[stage]\r\ncode = 1\r\nname = 5\r\npic = 1\r\nmusic = 1\r\nfloor = 1\r\n"
                          "[stage]\r\ncode = 9\r\nname = 5\r\nstage_mode = 1\r\n"
                          // The battlefield of the sample history battle (no level of its own).
                          "[stage]\r\ncode = 12\r\nname = 943001\r\n"
                          // Two cities with a fixed position (no level of their own): the
                          // change-response form lists them for the force holding them.
                          "[stage]\r\ncode = 23\r\nname = 950004\r\nft_pos_x = 120\r\nft_pos_y = 88\r\n"
                          "[stage]\r\ncode = 24\r\nname = 950005\r\nft_pos_x = 300\r\nft_pos_y = 200\r\n"},
      {kBootScript, script},
      {"SPL\\MARK0000.JPG", SplashJpeg()},
      // The splashes shown while the world scene is left: one of 10..13 at random.
      {"SPL\\MARK0010.JPG", SplashJpeg()},
      {"SPL\\MARK0011.JPG", SplashJpeg()},
      {"SPL\\MARK0012.JPG", SplashJpeg()},
      {"SPL\\MARK0013.JPG", SplashJpeg()},
  };
  SetPictureWordsFont(o.fontPath);
  if (std::string e = Shapes(&data); !e.empty()) return e;
  if (std::string e = StageOne(&data); !e.empty()) return e;
  SampleRecordTables(&data);
  AddSampleCardFiles(&data);
  AddSampleDrawFiles(&data);
  AddSampleAssistFiles(&data);
  AddSampleSoulFiles(&data);
  AddSampleBootTables(&data);
  AppendSampleSoulBook(&data);
  data.push_back({"data\\resource_edit.ini", SampleLayoutFile()});
  data.push_back({"data\\only_param_set2.txt", SampleIdSetFile()});
  data.push_back({"Data\\helpex.txt", SampleHelpFile()});
  data.push_back({"Data\\taibai.txt", SampleTaibaiFile()});
  data.push_back({"Data\\faq.xml", SampleFaqFile()});
  data.push_back({"Data\\Alchemy.txt", SampleAlchemyFile()});
  data.push_back({"Data\\Alchemy_Option.txt", SampleAlchemyOptionFile()});
  if (std::string e = ScreenPictures(&data); !e.empty()) return e;

  struct ArchiveFile {
    const char* file;
    std::vector<paktool::Entry> entries;
  };
  // Built entry by entry: an initialiser list would copy every entry's bytes once more.
  std::vector<ArchiveFile> archives;
  archives.push_back({"QVNMusc.pak", std::move(sounds)});
  archives.push_back({"QVNData.pak", std::move(data)});
  archives.push_back({"QVNData2.pak", {{"DATA\\README2.TXT", "; second data archive\r\n"}}});
  archives.push_back({"QVNNpc.pak", {{"DATA\\NPC.TXT", "; characters archive\r\n"}}});
  archives.push_back({"QVNNpc2.pak", {{"DATA\\NPC2.TXT", "; second characters archive\r\n"}}});
  archives.push_back({kUpdateArchive, {{"Data\\ver.txt", Version(kUpdateVersion)}}});
  for (ArchiveFile& a : archives)
    if (std::string e = Archive(dir, o, a.file, std::move(a.entries)); !e.empty()) return a.file + (": " + e);

  if (o.withFonts) {
    if (std::string e = Fonts(dir, o); !e.empty()) return e;
    // The face drew the game's texts; the words on its pictures came from it too.
    if (std::string e = PictureWordsError(); !e.empty()) return e;
  }

  if (!WriteText(dir / kSetNameFile, SampleSetNameTable())) return "cannot write the set names";
  if (!WriteText(dir / "SET.INI", "[setting]\r\nUse_Full_Screen = 0\r\nUse_Sfx = 1\r\n")) return "cannot write SET.INI";
  // The launcher's skin pictures.
  fs::create_directories(dir / kLauncherPictureFolder, ec);
  if (ec || !Lnc_WriteSkinPictures((dir / kLauncherPictureFolder).string())) return "cannot write the launcher's pictures";
  if (!WriteServerList(dir.string(), o.serverPort)) return "cannot write server.ini";
  if (!WriteAssistantProfile(dir.string())) return "cannot write the assistant profile";
  return {};
}

namespace {

// Gamma's settings: the defaults of a load, and the automatic answer to every kind of party
// query. The road teaches Gamma no skill, so the profile the game ships names none: a skill
// set naming a skill the character lacks is reported on every attempt, once a second. The
// hunting form (for runs where Gamma has learned the sample skill) fights with it in slot 0 of
// skill set 1; camping swaps the hunt of the strip for boss camping on it.
enum class SampleProfile { kPlain, kHunting, kCamping };
void SampleAssistantSettings(AssistSettings& s, SampleProfile kind) {
  Assist_SetProfileDefaults(s);
  s.runFlags |= 0x80000000u;
  s.queryAnswerKind = 2;
  // Gamma hunts stage 1's strip (cells 2..24) and revives fallen players.
  s.optionWord2 |= 0x200u | 0x4000u;
  s.runFlags |= 0x40000000u;
  s.reviveMode = 0;
  if (kind != SampleProfile::kPlain) {
    s.runFlags |= 0x2u;
    s.skillSet1[0] = AssistSlot{2, 1, 1};
  }
  s.huntMinX = 2;
  s.huntMaxX = 24;
  if (kind == SampleProfile::kCamping) {
    s.optionWord |= 0x8u;
    s.optionWord2 &= ~0x200u;
    return;
  }
  // Supplies and training: the potion kept at five from shop 51, listed loot sold once the bag
  // is down to 158 free slots, unspent points on the first attribute (the second when it is
  // full); the training step buys recruits (item 6501) at shop 51 with five slots kept free,
  // puts them into free soldier places and stores those that reached level 2.
  s.optionWord3 |= 0x10000u | 0x8000u;
  s.bagReserve = 158;
  s.optionWord |= 0x4000u;
  s.statPlan = 0;
  s.statPlanAlt = 1;
  s.trainBagReserve = 5;
  s.trainSoldierKind = 0;
  s.soldierThresholds[6] = 2;
}

// Written by the client's own record code.
bool WriteSampleProfile(const std::string& directory, const char* characterName, SampleProfile kind) {
  const AssistSettings kept = Assist_Settings();
  AssistSettings& s = Assist_Settings();
  SampleAssistantSettings(s, kind);
  const bool written = Assist_SaveProfileIn(directory, kSampleServerId, characterName);
  s = kept;
  return written;
}

}  // namespace

bool WriteAssistantProfile(const std::string& directory) {
  return WriteSampleProfile(directory, kSampleProfileName, SampleProfile::kPlain);
}

bool WriteHuntingProfile(const std::string& directory, const char* characterName) {
  return WriteSampleProfile(directory, characterName, SampleProfile::kHunting);
}

bool WriteCampingProfile(const std::string& directory, const char* characterName) {
  return WriteSampleProfile(directory, characterName, SampleProfile::kCamping);
}

bool WriteServerList(const std::string& directory, std::uint16_t port) {
  serverlist::Entry server;
  server.name = os::Big5("本機測試");
  server.ip = "127.0.0.1";
  server.psIp = "127.0.0.1";
  server.port = port;
  server.psPort = port;
  server.id = kSampleServerId;
  server.serverId = kSampleServerId;
  return serverlist::WriteFile((fs::path(directory) / "server.ini").string(), {server});
}

}  // namespace samplegame
