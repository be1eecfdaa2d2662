// The message boxes of the client on a real X server without zenity: the box the game draws
// itself, read back from the screen and compared with the same text rendered by FreeType, on a
// server whose core fonts have no Chinese (where SDL's own box would show Latin garbage) and on
// one with no core fonts but the built-in "fixed". Each box answers Enter, Esc and its letters;
// the start-up's boxes (missing archive, missing font, crash, no sound device) are kept as
// screenshots in the artefacts, and the start goes on once the no-sound notice is answered.
// Skipped when Xvfb, xdotool, the CJK face or FreeType's headers are not installed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<ft2build.h>)
#include <ft2build.h>
#include FT_FREETYPE_H
#define QV_BOX_TEST_FREETYPE 1
#endif

#include "engine/platform/os/drawn_box.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tests/client/shell/x11_core_fonts.h"
#include "tools/samplegame/sample_game.h"
#include "tools/windemo/screen_png.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros

namespace {

using namespace qvtest::x11;

constexpr const char* kDrawnBoxClass = "QV_MESSAGE_BOX";

// A one-bit picture of a text's ink.
struct InkPicture {
  int w = 0, h = 0;
  std::vector<std::pair<int, int>> ink;  // (x, y) of each inked pixel, from the top left of the ink
  std::vector<bool> on;                  // w * h
  bool At(int x, int y) const { return on[static_cast<std::size_t>(y) * w + x]; }
};

// The text rendered by FreeType with the face the box draws with, at its size: pixels half
// covered or more count as ink, cut to the ink's bounds.
bool RenderWithFreeType(const std::string& utf8, InkPicture* out, std::string* why) {
#ifdef QV_BOX_TEST_FREETYPE
  std::string path;
  int index = 0;
  if (!os::drawnbox::FindFace(&path, &index)) return *why = "no CJK face", false;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path.c_str(), index, &face) ||
      FT_Set_Pixel_Sizes(face, 0, os::drawnbox::kTextPixels))
    return *why = "FreeType cannot open " + path, false;
  const std::vector<std::uint32_t> cps = os::drawnbox::CodePoints(utf8);
  const int cw = static_cast<int>(cps.size()) * 2 * os::drawnbox::kTextPixels + 8, ch = 3 * os::drawnbox::kTextPixels;
  std::vector<bool> canvas(static_cast<std::size_t>(cw) * ch);
  int pen = 4;
  const int baseline = 2 * os::drawnbox::kTextPixels;
  for (std::uint32_t cp : cps) {
    if (FT_Load_Char(face, cp, FT_LOAD_DEFAULT | FT_LOAD_RENDER)) continue;
    const FT_Bitmap& bm = face->glyph->bitmap;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned c = 0; c < bm.width; ++c) {
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch;
        const bool inked = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] & (0x80 >> (c & 7))) != 0
                                                               : row[c] * 2 >= std::max(1, bm.num_grays - 1);
        const int x = pen + face->glyph->bitmap_left + static_cast<int>(c), y = baseline - face->glyph->bitmap_top + static_cast<int>(r);
        if (inked && x >= 0 && y >= 0 && x < cw && y < ch) canvas[static_cast<std::size_t>(y) * cw + x] = true;
      }
    pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  int x0 = cw, y0 = ch, x1 = -1, y1 = -1;
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      if (canvas[static_cast<std::size_t>(y) * cw + x]) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  if (x1 < 0) return *why = "the text has no ink", false;
  out->w = x1 - x0 + 1;
  out->h = y1 - y0 + 1;
  out->on.assign(static_cast<std::size_t>(out->w) * out->h, false);
  out->ink.clear();
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (canvas[static_cast<std::size_t>(y) * cw + x]) {
        out->on[static_cast<std::size_t>(y - y0) * out->w + (x - x0)] = true;
        out->ink.emplace_back(x - x0, y - y0);
      }
  return true;
#else
  (void)utf8;
  (void)out;
  return *why = "built without FreeType's headers", false;
#endif
}

bool DarkAt(const WindowShot& shot, int x, int y) {
  const Rgb p = shot.At(x, y);
  return p.r + p.g + p.b < 3 * 128;
}

// Whether the shot shows the text's glyphs somewhere: nine in ten of the reference's inked
// pixels are dark on the screen at one place, and the screen has little ink there that the
// reference has not (another text's glyphs would).
bool ShowsGlyphs(const WindowShot& shot, const InkPicture& ref, std::string* why) {
  const int allowed = static_cast<int>(ref.ink.size()) / 10;
  int best = -1, bestX = 0, bestY = 0;
  for (int oy = 0; oy + ref.h <= shot.h; ++oy)
    for (int ox = 0; ox + ref.w <= shot.w; ++ox) {
      int misses = 0;
      for (const auto& [x, y] : ref.ink)
        if (!DarkAt(shot, ox + x, oy + y) && ++misses > allowed) break;
      if (misses > allowed) continue;
      const int hits = static_cast<int>(ref.ink.size()) - misses;
      if (hits > best) best = hits, bestX = ox, bestY = oy;
    }
  if (best < 0) return *why = "the text's glyphs are nowhere on the screen", false;
  int extra = 0;
  for (int y = 0; y < ref.h; ++y)
    for (int x = 0; x < ref.w; ++x) extra += DarkAt(shot, bestX + x, bestY + y) && !ref.At(x, y);
  if (extra > allowed)
    return *why = "the glyphs are there with " + std::to_string(extra) + " pixels of other ink among them", false;
  return true;
}

void KeepShot(const WindowShot& shot, const std::string& name) {
  std::vector<std::uint8_t> rgb;
  for (const Rgb& p : shot.px) {
    rgb.push_back(static_cast<std::uint8_t>(p.r));
    rgb.push_back(static_cast<std::uint8_t>(p.g));
    rgb.push_back(static_cast<std::uint8_t>(p.b));
  }
  EXPECT_TRUE(screenpng::WriteRgb((qvtest::ArtefactDir() / name).string(), rgb.data(), shot.w, shot.h)) << name;
}

using qvtest::CoreFonts;

class DrawnBoxX11 : public ::testing::Test {
 protected:
  // A private X server with `fonts`, and a PATH without zenity (a folder with nothing in it).
  bool Start(CoreFonts fonts) {
    if (!os::drawnbox::FindFace(&facePath_, &faceIndex_)) {
      [] { GTEST_SKIP() << "no CJK face installed"; }();
      return false;
    }
#ifndef QV_BOX_TEST_FREETYPE
    [] { GTEST_SKIP() << "built without FreeType's headers"; }();
    return false;
#endif
    std::filesystem::create_directory(tmp_.path() / "empty-bin");
    return session_.StartOrSkip({.xdotool = true, .font = true, .program = "online", .optional = true,
                                 .serverArgs = qvtest::CoreFontArgs(fonts, tmp_)});
  }
  std::string NoZenityPath() const { return "PATH=" + (tmp_.path() / "empty-bin").string(); }
  std::string Tool(const std::vector<std::string>& args) { return session_.Tool(args, session_.Env()); }

  // A window told by its id and its program's id: the X server gives a new program the ids of
  // one that has ended.
  using Answered = std::set<std::pair<unsigned long, std::string>>;
  std::pair<unsigned long, std::string> Key(unsigned long w) { return {w, Tool({"getwindowpid", std::to_string(w)})}; }

  // The next drawn box not answered yet, waited for; 0 when none came within `ms`. An answered
  // box's window can stay on the server a moment after its program has ended.
  unsigned long NextBox(const Answered& answered, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return 0;
      const unsigned long w =
          FindWindowByClass(session_.lib(), session_.display(), kDrawnBoxClass, static_cast<int>(left.count()));
      if (w == 0) return 0;
      if (!answered.count(Key(w))) return w;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // Waits for the box to show `expected` (UTF-8), keeps its picture as `artefact` (when named)
  // and answers it with `key`.
  void CheckAndAnswer(unsigned long box, const std::string& expected, const std::string& artefact,
                      const std::string& key) {
    InkPicture ref;
    std::string why;
    ASSERT_TRUE(RenderWithFreeType(expected, &ref, &why)) << why;
    WindowShot shot;
    const bool shown = session_.ScreenshotWhen(box, shot, [&](const WindowShot& s) { return ShowsGlyphs(s, ref, &why); });
    if (!artefact.empty() && shot.w > 0) KeepShot(shot, artefact);
    EXPECT_TRUE(shown) << expected << ": " << why;
    Tool({"windowfocus", "--sync", std::to_string(box)});
    std::vector<std::string> keys = {"key"};
    for (std::size_t at = 0; at < key.size();) {
      const std::size_t end = std::min(key.find(' ', at), key.size());
      keys.push_back(key.substr(at, end - at));
      at = end + 1;
    }
    Tool(keys);
  }

  qvtest::TempDir tmp_;
  std::string facePath_;
  int faceIndex_ = 0;
  qvtest::X11Session session_;
};

// The box program of the client ("online --message-box FILE", as the client shows its boxes):
// the text reads right on both servers, and each key gives its answer.
class DrawnBoxKeys : public DrawnBoxX11 {
 public:
  void Run(CoreFonts fonts) {
    if (!Start(fonts)) return;
    struct Case {
      const char* name;
      std::uint32_t type;
      const char* caption;
      const char* text;
      const char* key;
      int answer;
    };
    const Case cases[] = {
        {"warning, Enter", 0x30, "訊息", "找不到音效裝置，遊戲將以無聲模式執行。", "Return", 1},
        {"question, Esc", 0x24, "離開", "確定要離開遊戲嗎？", "Escape", 7},
        {"question, Enter", 0x24, "離開", "確定要離開遊戲嗎？", "Return", 6},
        {"question, N", 0x24, "離開", "確定要離開遊戲嗎？", "n", 7},
        {"question, Tab then Enter", 0x4, "離開", "確定要離開遊戲嗎？", "Tab Return", 7},
        {"error, OK/Cancel, Esc", 0x11, "System Error Report", "An error occur, Error code:  7", "Escape", 2},
    };
    const char* tag = fonts == CoreFonts::BuiltInOnly ? "built-in-fonts" : "latin-core-fonts";
    Answered answered;
    int n = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::filesystem::path file = tmp_.path() / ("box" + std::to_string(n++) + ".txt");
      std::ofstream(file) << c.type << "\n" << c.caption << "\n" << c.text;
      qvtest::WindowProgram box;
      box.child.pid = Spawn({session_.program(), "--message-box", file.string()}, session_.Env({NoZenityPath()}),
                            box.log.c_str(), -1, box.errs.c_str());
      ASSERT_GT(box.child.pid, 0);
      const unsigned long w = NextBox(answered, kGenerousMs);
      ASSERT_NE(w, 0ul) << "no drawn box came\n" << box.Output();
      answered.insert(Key(w));
      CheckAndAnswer(w, c.text, n == 1 ? std::string("drawn-box-") + tag + ".png" : "", c.key);
      EXPECT_EQ(box.child.WaitExit(kGenerousMs), c.answer) << box.Output();
    }
  }
};

TEST_F(DrawnBoxKeys, ReadsAndAnswersOnAServerWithLatinCoreFonts) { Run(CoreFonts::LatinFace); }
TEST_F(DrawnBoxKeys, ReadsAndAnswersOnAServerWithOnlyBuiltInFonts) { Run(CoreFonts::BuiltInOnly); }

// The start-up's boxes in the client itself, each from a broken or bare machine.
class StartUpBoxes : public DrawnBoxX11 {
 public:
  struct Case {
    const char* name;
    std::vector<std::string> omit;  // files of the sample game left out
    std::vector<std::string> env;
    const char* shows;     // a line of the first box
    const char* artefact;  // its screenshot
    bool reachesScene;
  };
  void Run(const Case& c) {
    SCOPED_TRACE(c.name);
    qvtest::TempDir game;
    samplegame::Options o;
    o.omit = c.omit;
    ASSERT_EQ(qvtest::CopySampleGame(game.str(), o), "");
    const std::filesystem::path prog = game.path() / "online";
    std::filesystem::copy_file(qvtest::BuildDir() / "online", prog);
    std::vector<std::string> extra = c.env;
    extra.push_back(NoZenityPath());
    extra.push_back("QV_TEST_FRAMES=30");
    extra.push_back("QV_TEST_SLOT_STEM=QVTEST_BOXES_" + std::to_string(getpid()) + "_");
    const bool ownDriver = std::any_of(c.env.begin(), c.env.end(),
                                       [](const std::string& e) { return e.rfind("SDL_AUDIODRIVER=", 0) == 0; });
    std::vector<std::string> env;
    for (const std::string& e : session_.Env(extra))
      if (e != "SDL_AUDIODRIVER=dummy" || !ownDriver) env.push_back(e);
    qvtest::WindowProgram online;
    online.child.pid = Spawn({prog.string()}, env, online.log.c_str(), -1, online.errs.c_str());
    ASSERT_GT(online.child.pid, 0);
    Answered answered;
    const unsigned long first = NextBox(answered, kGenerousMs);
    ASSERT_NE(first, 0ul) << "no box came\n" << online.Output();
    answered.insert(Key(first));
    CheckAndAnswer(first, c.shows, c.artefact, "Return");
    if (c.reachesScene) {
      // One notice, and the start goes on to the login window once it is answered.
      EXPECT_TRUE(WaitForText(online.log, "scene 0 entered")) << online.Output();
      EXPECT_NE(session_.Window(), 0ul) << "no game window";
      EXPECT_EQ(online.child.WaitExit(kGenerousMs), 0) << online.Output();
      return;
    }
    // A broken start may say more (the fatal text at the end of the run): each box is answered.
    while (online.child.WaitExit(100) == -1) {
      if (const unsigned long w = NextBox(answered, 500)) {
        answered.insert(Key(w));
        Tool({"windowfocus", "--sync", std::to_string(w)});
        Tool({"key", "Return"});
      }
    }
    EXPECT_EQ(ReadFile(online.log).find("scene 0 entered"), std::string::npos) << online.Output();
  }
};

const StartUpBoxes::Case kNoSoundDevice = {
    "no sound device", {}, {"SDL_AUDIODRIVER=qv-no-such-driver"}, "找不到音效裝置，遊戲將以無聲模式執行。",
    "startup-box-no-sound-device.png", true};

TEST_F(StartUpBoxes, EachReadsInChineseOnAServerWithLatinCoreFonts) {
  if (!Start(CoreFonts::LatinFace)) return;
  const Case cases[] = {
      kNoSoundDevice,
      {"missing archive", {"QVNNpc2.pak"}, {}, "遊戲資料檔案不存在 !", "startup-box-missing-archive.png", false},
      {"missing font", {"DATA/FONT12.FNT"}, {}, "無法載入字型檔。", "startup-box-missing-font.png", false},
      {"crash", {}, {"QV_TEST_FAULT=segv"}, "這個程式執行的作業無效，即將關閉。", "startup-box-crash.png", false},
  };
  for (const Case& c : cases) Run(c);
}

TEST_F(StartUpBoxes, NoSoundNoticeReadsOnAServerWithOnlyBuiltInFonts) {
  if (!Start(CoreFonts::BuiltInOnly)) return;
  Case c = kNoSoundDevice;
  c.artefact = "startup-box-no-sound-device-built-in-fonts.png";
  Run(c);
}

}  // namespace
