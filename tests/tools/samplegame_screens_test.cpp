// What the sample game holds for the screens, read the way the client reads it: the catalogue's
// sound-device notices, every screen text, every drawn shape by name, and the sound tables'
// files in the archives, with nothing noted missing on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "client/shell/problem_reports.h"
#include "client/tables/text_tables.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/pak.h"
#include "engine/resource/shape_bank.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_image.h"
#include "engine/resource/shape_names.h"
#include "tests/support/sample_game_dir.h"
#include "tools/samplegame/sample_cards.h"
#include "tools/samplegame/sample_game.h"
#include "tools/samplegame/sample_screens.h"
#include "tools/samplegame/sample_text_uses.h"

// The shell's data-path resolver.
const char* Win_Util_ResolveDataPath(const char* relative);

namespace {

class SampleScreens : public qvtest::SampleGameInProcess {
 protected:
  void SetUp() override {
    SampleGameInProcess::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Boot_MountArchives(-1), 1);
    Text_LoadErrorCatalogue(Win_Util_ResolveDataPath("DATA\\ERRORMESSAGE.TXT"));
    Text_LoadResourceTables(Win_Util_ResolveDataPath("DATA\\TEXT.TXT"));
    ASSERT_EQ(Shape_LoadNameTable(Win_Util_ResolveDataPath("DATA\\SHAPENAME.TBL")), 1);
    Res_ClearMissing();
  }
  void TearDown() override {
    Shape_FreeNameTable();
    Text_ResetTables();
    Text_ClearErrorCatalogue();
    Res_ClearMissing();
    SampleGameInProcess::TearDown();
  }
};

// A picture drawn twice (or drawn and also listed as a plain panel) keeps only one of its
// definitions, silently: the one sized and coloured for its window can be the one lost.
TEST(SampleScreenShapes, EachPictureHasExactlyOneDefinition) {
  const std::vector<std::string> twice = samplegame::ScreenShapeRedefinitions();
  for (const std::string& name : twice) ADD_FAILURE() << "drawn twice: " << name;
  for (const std::string& name : samplegame::ShadowedPanelShapes())
    ADD_FAILURE() << "drawn and also a plain panel (or a panel listed twice): " << name;
}

TEST_F(SampleScreens, TheCatalogueHasTheSoundDeviceNotices) {
  // 204 is the box a machine without a sound device shows before the login window.
  for (int id : {204, 214, 215}) {
    const char* text = Text_GetErrorMessage(id);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_GT(std::string(text).size(), 4u) << id;
  }
  EXPECT_TRUE(Res_GetMissing().empty());
}

TEST_F(SampleScreens, EveryScreenTextAndShapeIsThere) {
  const std::string fallback = Text_GetName(1);
  for (const samplegame::SampleText& t : samplegame::ScreenNameTexts())
    EXPECT_NE(Text_GetName(t.id), fallback) << t.id;
  // The chat frame's tips come from any id of 5000151 up to 5000199.
  for (int id = 5000151; id <= 5000199; ++id) EXPECT_NE(Text_GetName(id), fallback) << id;
  for (const std::string& name : samplegame::ScreenShapeNames()) EXPECT_GE(Shape_LookupName(name.c_str()), 0) << name;
  EXPECT_TRUE(Res_GetMissing().empty());
}

TEST_F(SampleScreens, TheSoundTablesNameFilesOfTheArchives) {
  for (const char* file : {Text_GetWave(4), Text_GetMusic(0), Text_GetMusic(1), Text_GetMusic(33)}) {
    const PackFileHandle h = Pak_OpenFile(Win_Util_ResolveDataPath(file), 0);
    EXPECT_GE(h, 0) << file;
    if (h >= 0) {
      EXPECT_GT(Pak_GetFileSize(h), 1000u) << file;
      Pak_CloseFile(h);
    }
  }
  EXPECT_TRUE(Res_GetMissing().empty());
}

TEST_F(SampleScreens, TheSilentBufferFileIsAnOggStream) {
  // The boot starts its silent buffer from MUSIC\NULL.WAV read as a stream, whatever its name.
  const PackFileHandle h = Pak_OpenFile(Win_Util_ResolveDataPath("MUSIC\\NULL.WAV"), 0);
  ASSERT_GE(h, 0);
  char magic[4] = {};
  EXPECT_EQ(Pak_ReadFile(h, magic, 4), 4);
  Pak_CloseFile(h);
  EXPECT_EQ(std::string(magic, 4), "OggS");
}

// An id that several windows draw holds the text meant for all of them, as the game reads it.
TEST_F(SampleScreens, SharedTextIdsReadRightInEveryWindowThatDrawsThem) {
  for (const samplegame::SharedTextUse& use : samplegame::kSharedTextUses)
    EXPECT_EQ(os::Big5ToUtf8(Text_GetName(use.id)), use.text) << use.id << " (" << use.drawnBy << ")";
  EXPECT_TRUE(Res_GetMissing().empty());
}

// No id is filled twice: a second row for an id written for another window would replace (or be
// replaced by) the first one's text, whichever the table reads last.
TEST(SampleScreenTexts, NoIdIsFilledTwice) {
  std::map<int, std::string> seen;
  for (const samplegame::SampleText& t : samplegame::ScreenNameTexts()) {
    const auto [at, fresh] = seen.emplace(t.id, t.utf8);
    EXPECT_TRUE(fresh) << t.id << ": " << at->second << " and " << t.utf8;
  }
}


// Pictures sized to the places windows give them: Btn05 buttons carry captions of four 16-pixel
// characters (the resurrection's 回城復活 and 道具復活, the mall's 重新整理) and stand 60 to 80
// pixels apart (the shop's confirm and leave, the mail's row, the resurrection's pair), and the chat's
// channel pop-up frames hold their header and six or seven channel rows 21 pixels apart from y 31,
// the gate detail's board and gate column hold its eight gate buttons.
TEST_F(SampleScreens, PicturesFitThePlacesWindowsGiveThem) {
  const std::string dir = std::filesystem::current_path().string();
  ASSERT_EQ(Shape_InitBank(dir.c_str(), Win_Util_ResolveDataPath("DATA\\SHAPENAME.TBL"), 1 << 24, 0), 1);
  auto size = [](const char* name, std::int32_t* w, std::int32_t* h) {
    const ShapeImage* s = Shape_GetData(Shape_LookupName(name));
    if (s == nullptr) return false;
    *w = s->width;
    *h = s->height;
    return true;
  };
  std::int32_t w = 0, h = 0;
  for (const char* button : {"Shape\\Menu\\Btn05_1.SHP", "Shape\\Menu\\Btn05_2.SHP"}) {
    ASSERT_TRUE(size(button, &w, &h)) << button;
    EXPECT_LE(w, 60) << button;
    // A 16-pixel character leaves its cell's outer pixel or two blank: a four-character caption
    // centred on the face keeps every stroke on it from 60 pixels.
    EXPECT_GE(w, 60) << button;
  }
  // The chat log's ten tabs stand 28 pixels apart and rise to y 595 under the pointer, 16 rows
  // above the status bar's frame: each tab, and its caption in the 16-pixel font (8 pixels a
  // byte), fits the tab's own 28 x 16.
  for (const char* tab : {"Shape\\Menu\\Btn14_1.SHP", "Shape\\Menu\\Btn14_2.SHP"}) {
    ASSERT_TRUE(size(tab, &w, &h)) << tab;
    EXPECT_LE(w, 28) << tab;
    EXPECT_LE(h, 16) << tab;
  }
  for (int id = 21402; id <= 21411; ++id) EXPECT_LE(8 * std::strlen(Text_GetName(id)), 28u) << id;
  // The agreement window's two buttons stand 110 pixels apart.
  for (const char* button : {"Shape\\Menu\\Btn11_1.SHP", "Shape\\Menu\\Btn11_2.SHP"}) {
    ASSERT_TRUE(size(button, &w, &h)) << button;
    EXPECT_LE(w, 110) << button;
  }
  // The second-password prompt stands at x 13 of its box, left of the entry at x 120.
  EXPECT_LE(13 + 8 * std::strlen(Text_GetName(20649)), 120u);
  ASSERT_TRUE(size("Shape\\Menu\\chFrm3.SHP", &w, &h));
  EXPECT_GE(h, 31 + 21 * 6);
  EXPECT_GE(w, 150);
  ASSERT_TRUE(size("Shape\\Menu\\chFrm4.SHP", &w, &h));
  EXPECT_GE(h, 31 + 21 * 7);
  // The gate detail's eight gate buttons, 110 x 85, stand 60 pixels apart from (20, 19): the board
  // reaches below the eighth, and the selected gate's picture, drawn at (18, 15), is the column of
  // all eight (not one tile at the first gate's place).
  constexpr std::int32_t kLastGateBottom = 19 + 60 * 7 + 85;
  ASSERT_TRUE(size("Shape\\Menu\\board_oh1.SHP", &w, &h));
  EXPECT_GE(h, kLastGateBottom);
  for (int g = 1; g <= 8; ++g) {
    const std::string name = "Shape\\Menu\\005oh_" + std::to_string(g) + ".SHP";
    ASSERT_TRUE(size(name.c_str(), &w, &h)) << name;
    EXPECT_GE(15 + h, 19 + 60 * 7 + 60) << name;
    EXPECT_GE(18 + w, 20 + 110) << name;
  }
  // The world map's overview zoomed out to 0.6 still covers the 1024 x 611 window inside its
  // frame (10 pixels at the sides and the top, 15 at the bottom): no world shows through.
  for (const char* map : {"Shape\\Menu\\V38\\055_MapContext.SHP", "Shape\\Menu\\V38\\055_MapContext_War.SHP"}) {
    ASSERT_TRUE(size(map, &w, &h)) << map;
    EXPECT_GE(w * 6 / 10, 1024 - 10) << map;
    EXPECT_GE(h * 6 / 10, 611 - 15) << map;
  }
  Shape_FreeBank();
}

// The card pages' material icons (the jade, the six soul stones and the soul-changing stone the
// swap page shows twice) are pictures of things: none is a flat square of pure magenta, the
// colour a player takes for a picture left out of the game.
TEST_F(SampleScreens, TheCardMaterialIconsAreNoMagentaSquares) {
  const std::string dir = std::filesystem::current_path().string();
  ASSERT_EQ(Shape_InitBank(dir.c_str(), Win_Util_ResolveDataPath("DATA\\SHAPENAME.TBL"), 1 << 24, 0), 1);
  std::vector<int> codes = {15492};
  for (int code = 15600; code <= 15606; ++code) codes.push_back(code);
  for (const int code : codes) {
    const std::string name = "Shape\\Item\\" + std::to_string(code) + ".shp";
    const ShapeImage* s = Shape_GetData(Shape_LookupName(name.c_str()));
    ASSERT_NE(s, nullptr) << name;
    std::int32_t pixels = 0, magenta = 0;
    const ShapeRun* run = ShapeImage_FirstRun(s);
    for (std::int32_t r = 0; r < s->runCount; ++r, run = ShapeRun_Next(run)) {
      const std::uint16_t* p = ShapeRun_Pixels(run);
      for (std::int32_t k = 0; k < run->count; ++k) magenta += p[k] == 0xF81F ? 1 : 0;
      pixels += run->count;
    }
    EXPECT_GT(pixels, 0) << name;
    EXPECT_LT(magenta * 2, pixels) << name << ": " << magenta << " of " << pixels << " pixels pure magenta";
  }
  Shape_FreeBank();
}

// The card house's things a player meets in the bag, the card pages and the mall (the jade, the six
// refine stones, the two draw tickets), each card's standing figure and the layers of the first
// card's rider, the dress-up items, the soul upgrade's materials, lamps and rank badges and the
// mall's gacha machines are pictures of things: no single colour fills most of one, as it does a
// plain panel, which the windows show as a bright square where a figure or an icon belongs.
TEST_F(SampleScreens, TheCardThingsAndFiguresAreNoFlatBlocks) {
  const std::string dir = std::filesystem::current_path().string();
  ASSERT_EQ(Shape_InitBank(dir.c_str(), Win_Util_ResolveDataPath("DATA\\SHAPENAME.TBL"), 1 << 24, 0), 1);
  std::vector<std::string> names = {"Shape\\Item\\15492.shp", "Shape\\Item\\15607.shp", "Shape\\Item\\15608.shp",
                                    "Shape\\NPCBody\\2150\\w03\\w0009.shp", "Shape\\GenWeapon\\3001\\w03\\w0009.shp",
                                    "Shape\\Horse\\3002\\w01\\w0001.shp", "Shape\\GenShield\\3003\\w01\\w0001.shp"};
  for (int code = 15600; code <= 15605; ++code) names.push_back("Shape\\Item\\" + std::to_string(code) + ".shp");
  for (int i = 0; i < samplegame::kSampleCardCount; ++i)
    names.push_back("Shape\\NPCBody\\" + std::to_string(samplegame::kSampleCardFirstId + i) + "\\w01\\w0001.shp");
  // The dress-up hat, cloak and charm, the soul upgrade's materials, its state lamps and rank badges.
  for (const int code : {2800, 2801, 2802, 2750, 2751, 2752, 2760, 2761})
    names.push_back("Shape\\Item\\" + std::to_string(code) + ".shp");
  for (const int k : {3, 4, 5, 14, 15, 16, 17, 18, 19, 20, 21, 22})
    names.push_back("Shape\\Menu\\hun_" + std::to_string(k) + ".SHP");
  // The mall's gacha machines, first and last frames.
  for (const char* frame : {"A0001", "A0045", "B0001", "B0045"})
    names.push_back(std::string("Shape\\Mag\\ks\\gacha\\") + frame + ".SHP");
  for (const std::string& name : names) {
    const ShapeImage* s = Shape_GetData(Shape_LookupName(name.c_str()));
    ASSERT_NE(s, nullptr) << name;
    std::map<std::uint16_t, std::int32_t> colours;
    std::int32_t pixels = 0;
    const ShapeRun* run = ShapeImage_FirstRun(s);
    for (std::int32_t r = 0; r < s->runCount; ++r, run = ShapeRun_Next(run)) {
      const std::uint16_t* p = ShapeRun_Pixels(run);
      for (std::int32_t k = 0; k < run->count; ++k) ++colours[p[k]];
      pixels += run->count;
    }
    ASSERT_GT(pixels, 0) << name;
    std::int32_t most = 0;
    for (const auto& [colour, count] : colours) most = std::max(most, count);
    EXPECT_GE(colours.size(), 3u) << name;
    EXPECT_LT(most * 10, pixels * 8) << name << ": one colour draws " << most << " of " << pixels << " pixels";
  }
  Shape_FreeBank();
}

// Rec. 601 luma of an RGB565 pixel, its channels widened to 8 bits, as the visibility check
// reads the screen.
int Luma565(std::uint16_t c) {
  const int r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
  const int r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
  return (299 * r + 587 * g + 114 * b) / 1000;
}

// The windows' captions keep their palette colours; the pictures under them must stand a fifth
// of the scale (50) away from each. Captioned buttons and tab strips print black, red under the
// pointer (0xFA8A) and a dimmed white (0x7BEF) while they take no input; the NPC service list's
// board prints black beside the grey of what is not available (0x738E). The old gradients went
// black at a board's bottom and mid-grey on the buttons.
TEST(SamplePictureTones, BoardsAndCaptionedButtonsStandApartFromTheirTextColours) {
  struct Spot {
    const char* picture;
    int x, y;
    std::vector<std::uint16_t> texts;
  };
  const std::vector<std::uint16_t> board = {0x0000, 0x738E}, caption = {0x0000, 0xFA8A, 0x7BEF},
                                    login = {0x0000, 0xFA8A, 0x7945};
  // The system menu, the NPC and ranking boards, the city and organisation windows print black
  // labels and white values on the board itself (none of them a grey), down to the tenth page
  // button and the sixth guard post (y 546 and 560).
  const std::vector<std::uint16_t> slate = {0x0000, 0xFFFF}, black = {0x0000};
  const Spot spots[] = {
      {"Shape\\Menu\\boardBG.SHP", 240, 300, slate},     {"Shape\\Menu\\boardBG.SHP", 60, 555, slate},
      {"Shape\\Menu\\Board_Sys2.SHP", 200, 200, slate},  {"Shape\\Menu\\Board_Sys1.SHP", 100, 15, caption},
      {"Shape\\Menu\\guardListBG1.SHP", 40, 13, black},  {"Shape\\Menu\\winAnnounceBG.SHP", 150, 40, black},
      {"Shape\\Menu\\listBG06.SHP", 100, 368, {0xFFFF}}, {"Shape\\Menu\\fs_01.SHP", 100, 70, black},
      {"Shape\\Menu\\selL.SHP", 100, 15, black},
      {"Shape\\Menu\\010list2BG.SHP", 40, 300, board},
      {"Shape\\Menu\\Btn04_1.SHP", 46, 14, caption},    {"Shape\\Menu\\Btn03_1.SHP", 80, 28, caption},
      {"Shape\\Menu\\Btn05_1.SHP", 26, 13, caption},     {"Shape\\Menu\\Btn08_1.SHP", 50, 14, caption},
      {"Shape\\Menu\\Btn13_1.SHP", 70, 18, caption},     {"Shape\\Menu\\NpcBar_1.SHP", 100, 16, caption},
      {"Shape\\Menu\\NpcBar_2.SHP", 100, 16, caption},   {"Shape\\Menu\\Btn15_1.SHP", 44, 15, caption},
      {"Shape\\Menu\\Btn02_1.SHP", 40, 13, caption},     {"Shape\\Menu\\Btn20_0.SHP", 31, 12, caption},
      {"Shape\\Menu\\base_reset_01.SHP", 32, 11, caption}, {"Shape\\Menu\\014Sel1.shp", 58, 18, caption},
      {"Shape\\Menu\\015Sel1.shp", 58, 18, caption},     {"Shape\\Menu\\016Sel1.shp", 172, 18, caption},
      {"Shape\\Menu\\listBG06.SHP", 100, 14, caption},   {"Shape\\Menu\\listBG07.SHP", 100, 14, caption},
      // The line pop-up's load legend near its bottom (black; its line names are white, yellow
      // under the pointer, and nothing on it is grey).
      {"Shape\\Menu\\LoginSvrBG2.SHP", 150, 345, {0x0000, 0xFFFF, 0xFFE0}},
      // The world map's place panel: the blue name line (colour 31) and the six black lines under
      // it, the last at y 118 to 136.
      {"Shape\\Menu\\numFrm2.SHP", 110, 130, {0x0000, 0x001F}}, {"Shape\\Menu\\numFrm2.SHP", 20, 30, {0x0000, 0x001F}},
      // The login window's pair: black or red at full or half brightness (0x7945), the log-in
      // button being under the pointer while the window connects.
      {"Shape\\Menu\\Btn01_1.SHP", 50, 15, login},       {"Shape\\Menu\\Btn01_2.SHP", 50, 15, login},
  };
  for (const Spot& s : spots) {
    shapewriter::Picture p;
    ASSERT_TRUE(samplegame::ScreenShape(s.picture, &p)) << s.picture;
    ASSERT_TRUE(s.x < p.width && s.y < p.height) << s.picture;
    const int ground = Luma565(p.pixels[static_cast<std::size_t>(s.y) * p.width + s.x]);
    for (const std::uint16_t text : s.texts)
      EXPECT_GE(std::abs(ground - Luma565(text)), 50)
          << s.picture << " at " << s.x << "," << s.y << " (luma " << ground << ") under text colour " << std::hex << text;
  }
}

// The target bar's name box: the name in white, green or red by the target's HP (palette colours
// 1, 3, 2) sits on the pieces' face, which stands a fifth of the scale apart from each (the box
// under them is black at half strength, a mid tone over the sky).
TEST(SamplePictureTones, TheNameBoxFaceStandsApartFromTheTargetsHpColours) {
  const struct {
    const char* piece;
    int x;
  } faces[] = {{"Shape\\Menu\\Sys\\TargetBar01_01.SHP", 4}, {"Shape\\Menu\\Sys\\TargetBar01_02.SHP", 0},
               {"Shape\\Menu\\Sys\\TargetBar01_03.SHP", 2}};
  for (const auto& f : faces) {
    shapewriter::Picture p;
    ASSERT_TRUE(samplegame::ScreenShape(f.piece, &p)) << f.piece;
    ASSERT_EQ(p.height, 30) << f.piece;
    for (int y = 6; y < 24; y += 8) {
      ASSERT_TRUE(p.IsOpaque(f.x, y)) << f.piece << " at " << f.x << "," << y;
      const int face = Luma565(p.pixels[static_cast<std::size_t>(y) * p.width + f.x]);
      for (const std::uint16_t text : {std::uint16_t{0xFFFF}, std::uint16_t{0x37E6}, std::uint16_t{0xFA8A}})
        EXPECT_GE(std::abs(face - Luma565(text)), 50) << f.piece << " at " << f.x << "," << y << " under " << std::hex << text;
      }
    }
}

// Contrast ratio (relative luminance, sRGB) of two RGB565 colours, as a player's eye reads them.
double Contrast565(std::uint16_t a, std::uint16_t b) {
  auto luminance = [](std::uint16_t c) {
    auto channel = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    const int r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
    return 0.2126 * channel((r5 << 3) | (r5 >> 2)) + 0.7152 * channel((g6 << 2) | (g6 >> 4)) +
           0.0722 * channel((b5 << 3) | (b5 >> 2));
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The value boxes Edit3 and Edit13 carry white (colour 1) names and numbers (the recipe browser's
// class and type lists, the gates' money and merit, the faith fields, the synthesis options, the
// soul upgrade's filter name, typed names) and black ones (the system menu's resolution rows, the
// cards' filter names): the face stands at least 3:1 from both.
TEST(SamplePictureTones, TheValueBoxesReadWithWhiteAndBlackTexts) {
  shapewriter::Picture edit3;
  ASSERT_TRUE(samplegame::ScreenShape("Shape\\Menu\\Edit3.shp", &edit3));
  std::vector<std::pair<std::string, std::uint16_t>> faces = {
      {"Edit3", edit3.pixels[static_cast<std::size_t>(edit3.height / 2) * edit3.width + edit3.width / 2]}};
  for (const samplegame::SampleCardPanel& panel : samplegame::SampleCardPanels())
    if (panel.name == "Shape\\Menu\\Edit13.SHP") faces.emplace_back("Edit13", panel.colour);
  ASSERT_EQ(faces.size(), 2u);
  for (const auto& [picture, face] : faces)
    for (const std::uint16_t text : {std::uint16_t{0xFFFF}, std::uint16_t{0x0000}})
      EXPECT_GE(Contrast565(face, text), 3.0) << picture << " face " << std::hex << face << " under text " << text;
}

// The label boards carry black labels (palette colour 9) beside white names and values (colour 1),
// down to their bottom rows: their body stands at least 3:1 from both. (Red labels, the NPC's
// speaker and speech, read by their dark shadow; the grey of what is not available cannot read
// at 3:1 on a board where both black and white do.) The old body (luma 58) gave black 1.9:1.
TEST(SamplePictureTones, TheLabelBoardsReadWithWhiteAndBlackTexts) {
  const struct {
    const char* picture;
    int x, y;
  } spots[] = {
      {"Shape\\Menu\\boardBG.SHP", 240, 300},     {"Shape\\Menu\\boardBG.SHP", 60, 520},
      {"Shape\\Menu\\010Base2.SHP", 60, 490},     {"Shape\\Menu\\010Base2.SHP", 200, 150},
      {"Shape\\Menu\\006Base.SHP", 80, 480},      {"Shape\\Menu\\011Frm.SHP", 220, 460},
      {"Shape\\Menu\\orgPVPmenuBG.SHP", 300, 495}, {"Shape\\Menu\\Board_Sys2.SHP", 200, 200},
      {"Shape\\Menu\\LoginSvrBG2.SHP", 150, 345},
  };
  for (const auto& s : spots) {
    shapewriter::Picture p;
    ASSERT_TRUE(samplegame::ScreenShape(s.picture, &p)) << s.picture;
    ASSERT_TRUE(s.x < p.width && s.y < p.height) << s.picture;
    const std::uint16_t body = p.pixels[static_cast<std::size_t>(s.y) * p.width + s.x];
    for (const std::uint16_t text : {std::uint16_t{0xFFFF}, std::uint16_t{0x0000}})
      EXPECT_GE(Contrast565(body, text), 3.0)
          << s.picture << " at " << s.x << "," << s.y << " body " << std::hex << body << " under text " << text;
  }
}

// A button that pulses while it is the one to press (the prize wheel's draw and spin, Btn05) has
// its picture added over itself under the caption, up to twice its brightness: at every level of
// the pulse its face stays apart from the black, hot red and dimmed captions.
TEST(SamplePictureTones, APulsingButtonsFaceStandsApartFromItsCaptionsAtEveryLevel) {
  for (const char* picture : {"Shape\\Menu\\Btn05_1.SHP", "Shape\\Menu\\Btn05_2.SHP"}) {
    shapewriter::Picture p;
    ASSERT_TRUE(samplegame::ScreenShape(picture, &p)) << picture;
    const int face = Luma565(p.pixels[static_cast<std::size_t>(p.height / 2) * p.width + p.width / 2]);
    for (int level = 0; level <= 16; ++level) {
      const int lit = std::min(255, face + face * level / 16);
      for (const std::uint16_t text : {0x0000, 0xFA8A, 0x7BEF})
        EXPECT_GE(std::abs(lit - Luma565(text)), 50)
            << picture << " at pulse level " << level << " (luma " << lit << ") under caption colour " << std::hex << text;
    }
  }
}

// The value box is 96 x 21, as the windows place their values in it: the guard window's post
// box, as large as it at (148, 433), ends before its arrow at (250, 435).
TEST(SamplePictureTones, TheValueBoxIsNinetySixWide) {
  shapewriter::Picture p;
  ASSERT_TRUE(samplegame::ScreenShape("Shape\\Menu\\011Edit.SHP", &p));
  EXPECT_EQ(p.width, 96);
  EXPECT_EQ(p.height, 21);
  EXPECT_LT(148 + p.width, 250);
}

}  // namespace

namespace {

// Width in the sample game's 16-pixel font: 16 pixels a double-byte character, 8 a single byte.
std::int32_t Width16(const std::string& big5) {
  std::int32_t w = 0;
  for (std::size_t i = 0; i < big5.size(); ++i) {
    const auto b = static_cast<unsigned char>(big5[i]);
    if (b >= 0x81 && i + 1 < big5.size()) {
      w += 16;
      ++i;
    } else {
      w += 8;
    }
  }
  return w;
}

// The quiz window draws its question header (21476 with the question number and count) at x 45
// and the answer clock at x 165, both in the 16-pixel font: the header, with two-digit numbers,
// ends before the clock begins.
TEST_F(SampleScreens, QuizHeaderEndsBeforeItsClock) {
  const char* header = Text_GetName(21476);
  ASSERT_NE(header, nullptr);
  std::string text = header;
  for (std::size_t at; (at = text.find("%d")) != std::string::npos;) text.replace(at, 2, "20");
  EXPECT_LE(45 + Width16(text), 165) << os::Big5ToUtf8(text.c_str());
}

}  // namespace
