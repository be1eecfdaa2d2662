// The visibility check of ui_probe: on small hand-made frames each kind of fault is found (black
// text on a black box, text under a later sprite, text cut by its clip, an entry outside its
// window, overlapping buttons, a close button or title bar off the screen) and clean drawing
// gives no finding; through the probe, its `faults` window shows every kind and its `clean`
// window none, and `dump text` marks the hidden texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/samplegame/sample_game.h"
#include "tools/ui_probe/visibility.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"

namespace {

using uiprobe::vis::Check;
using uiprobe::vis::Control;
using uiprobe::vis::Finding;
using uiprobe::vis::Frame;
using uiprobe::vis::Glyph;
using uiprobe::vis::Item;
using uiprobe::vis::Kind;
using uiprobe::vis::Rect;
using uiprobe::vis::Text;
using uiprobe::vis::Window;

constexpr std::uint16_t kBlack = 0x0000, kWhite = 0xFFFF, kDarkFace = 0x2104, kPaleYellow = 0xFFF9, kGrey = 0x8410;

// A 240 x 160 screen painted as the renderer does: boxes, and glyphs blended by their cell values.
struct Painter {
  Frame frame;
  std::vector<std::uint16_t> pixels;

  Painter() {
    pixels.assign(240 * 160, kBlack);
    frame.width = 240;
    frame.height = 160;
    frame.pixels = pixels.data();
    frame.windows.push_back(Window{"menu 7 Probe", {20, 20, 220, 140}, true, {}, {}, {}, {}, false, false, {}});
  }

  void Box(const Rect& r, std::uint16_t colour, std::int32_t window = 0) {
    const Rect on = uiprobe::vis::Intersect(r, {0, 0, frame.width, frame.height});
    for (std::int32_t y = on.y1; y < on.y2; ++y)
      for (std::int32_t x = on.x1; x < on.x2; ++x) pixels[static_cast<std::size_t>(y) * frame.width + x] = colour;
    frame.items.push_back(Item{window, -1, r, {0, 0, frame.width, frame.height}});
  }

  static std::uint16_t Blend(std::uint16_t c, std::uint16_t d, int v) {
    auto mix = [v](int a, int b) { return (a * v + b * (16 - v)) / 16; };
    return static_cast<std::uint16_t>((mix(c >> 11, d >> 11) << 11) | (mix((c >> 5) & 63, (d >> 5) & 63) << 5) |
                                      mix(c & 31, d & 31));
  }

  // An 8 x 12 glyph like an "H" (two posts and a bar, full strength, soft edges) per character.
  static Glyph MakeGlyph(std::int32_t x, std::int32_t y) {
    Glyph g{x, y, 8, 12, std::vector<std::uint8_t>(8 * 12, 0)};
    for (std::int32_t r = 1; r < 11; ++r) {
      g.alpha[static_cast<std::size_t>(r) * 8 + 1] = 15;
      g.alpha[static_cast<std::size_t>(r) * 8 + 6] = 15;
      g.alpha[static_cast<std::size_t>(r) * 8 + 2] = 4;
    }
    for (std::int32_t c = 2; c < 6; ++c) g.alpha[6 * 8 + c] = 15;
    return g;
  }

  // A text of `chars` glyphs at (x, y), clipped to `clip`.
  void Write(std::int32_t x, std::int32_t y, std::int32_t chars, std::uint16_t colour, const std::string& utf8,
             Rect clip = {0, 0, 240, 160}, std::int32_t window = 0) {
    Text t;
    t.window = window;
    t.utf8 = utf8;
    t.colour = colour;
    t.clip = clip;
    t.firstItem = static_cast<std::int32_t>(frame.items.size());
    const auto index = static_cast<std::int32_t>(frame.texts.size());
    for (std::int32_t i = 0; i < chars; ++i) {
      Glyph g = MakeGlyph(x + 9 * i, y);
      for (std::int32_t gy = 0; gy < g.height; ++gy)
        for (std::int32_t gx = 0; gx < g.width; ++gx) {
          const std::int32_t px = g.x + gx, py = g.y + gy;
          const int v = g.alpha[static_cast<std::size_t>(gy) * 8 + gx];
          if (v == 0 || px < clip.x1 || py < clip.y1 || px >= clip.x2 || py >= clip.y2) continue;
          std::uint16_t& p = pixels[static_cast<std::size_t>(py) * frame.width + px];
          p = Blend(colour, p, v);
        }
      frame.items.push_back(Item{window, index, {g.x, g.y, g.x + 8, g.y + 12}, clip});
      t.glyphs.push_back(std::move(g));
    }
    t.lastItem = static_cast<std::int32_t>(frame.items.size()) - 1;
    frame.texts.push_back(std::move(t));
  }

  std::vector<Finding> Findings() const { return Check(frame); }
};

std::string Lines(const std::vector<Finding>& found) {
  std::string s;
  for (const Finding& f : found) s += f.line + "\n";
  return s;
}

TEST(UiProbeVisibility, CleanDrawingHasNoFinding) {
  Painter p;
  p.Box({20, 20, 220, 140}, kDarkFace);
  p.Write(30, 30, 4, kWhite, "white");
  p.Box({40, 60, 100, 80}, kPaleYellow);
  p.Write(44, 64, 3, kBlack, "black");
  p.frame.windows[0].controls = {{"button id 1", {30, 100, 90, 124}}, {"button id 2", {90, 100, 150, 124}},
                                 {"button id 3", {196, 24, 216, 44}, true, true}};
  EXPECT_EQ(Lines(p.Findings()), "");
}

TEST(UiProbeVisibility, TextsThatDoNotShow) {
  struct Case {
    const char* name;
    std::uint16_t box, colour;
    bool lid;        // a later box over the text
    Rect clip;
    const char* why;  // the start of the finding after "text "
  };
  const Case cases[] = {
      {"black on black", kBlack, kBlack, false, {0, 0, 240, 160}, "contrast 0 "},
      {"white on pale yellow", kPaleYellow, kWhite, false, {0, 0, 240, 160}, "contrast "},
      {"grey on a face of its own grey", kGrey, kGrey, false, {0, 0, 240, 160}, "contrast 0 "},
      {"under a later sprite", kDarkFace, kWhite, true, {0, 0, 240, 160}, "covered "},
      {"cut by its clip", kDarkFace, kWhite, false, {0, 0, 240, 45}, "clipped "},
      {"white on the dark face", kDarkFace, kWhite, false, {0, 0, 240, 160}, nullptr},
      {"black on pale yellow", kPaleYellow, kBlack, false, {0, 0, 240, 160}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painter p;
    p.Box({20, 20, 220, 140}, c.box);
    p.Write(40, 40, 3, c.colour, "abc", c.clip);
    if (c.lid) p.Box({36, 36, 80, 56}, kGrey);
    const std::vector<Finding> found = p.Findings();
    if (c.why == nullptr) {
      EXPECT_EQ(Lines(found), "");
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << Lines(found);
    EXPECT_EQ(found[0].kind, Kind::Text);
    EXPECT_EQ(found[0].line.rfind("menu 7 Probe: text " + std::string(c.why), 0), 0u) << found[0].line;
    EXPECT_NE(found[0].line.find("\"abc\""), std::string::npos) << found[0].line;
    if (c.lid) {
      EXPECT_NE(found[0].line.find("under entry 44x20 at 36,36-80,56"), std::string::npos)
          << found[0].line;
    }
  }
}

// Under another window's drawing a text is stacked below that window, not hidden by its own.
TEST(UiProbeVisibility, ATextUnderAnotherWindowIsNotItsWindowsFault) {
  Painter p;
  p.frame.windows.push_back(Window{"menu 8 Above", {30, 30, 120, 90}, true, {}, {}, {}, {}, false, false, {}});
  p.Box({20, 20, 220, 140}, kDarkFace);
  p.Write(40, 40, 3, kWhite, "abc");
  p.Box({30, 30, 120, 90}, kGrey, 1);
  EXPECT_EQ(Lines(p.Findings()), "");
}

// A box another window opens over a text hides it: the text is stacked below that box even where
// an entry of its own (the caret just after it) touches its glyph cells but none of its strokes;
// the caret alone hides nothing, and its own box over the strokes is the fault.
TEST(UiProbeVisibility, ATextUnderAnotherWindowsBoxIsNotBlamedOnItsCaret) {
  struct Case {
    const char* name;
    std::int32_t lidWindow;  // -1: no box over the text
    const char* found;
  };
  const Case cases[] = {
      {"another window's box over it", 1, ""},
      {"no box over it", -1, ""},
      {"its own box over it", 0, "menu 7 Probe: text covered \"abc\" at 40,40-66,52 under entry 60x40 at 30,30-90,70\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painter p;
    p.frame.windows.push_back(Window{"menu 8 Box", {30, 30, 90, 70}, true, {}, {}, {}, {}, false, false, {}});
    p.Box({20, 20, 220, 140}, kDarkFace);
    p.Write(40, 40, 3, kWhite, "abc");
    p.Box({65, 40, 73, 52}, kWhite);  // the caret, after the last glyph's strokes
    if (c.lidWindow >= 0) p.Box({30, 30, 90, 70}, kGrey, c.lidWindow);
    EXPECT_EQ(Lines(p.Findings()), c.found);
  }
}

// A text of the world (no window's) is covered only by what its own owner draws later: a name
// behind a character standing in front of it is stacked, not hidden, while the owner's own later
// drawing over its name is a fault; the same holds for a shade of another owner over it.
TEST(UiProbeVisibility, AWorldTextIsCoveredOnlyByItsOwnOwnersDrawing) {
  struct Case {
    const char* name;
    std::int32_t coverOwner;
    bool shade;  // the cover is translucent (darkens the text and its ground) instead of opaque
    const char* want;
  };
  const Case cases[] = {
      {"another object in front", 2, false, ""},
      {"its own object's later drawing", 1, false, "screen: text covered \"abc\""},
      {"another object's shade", 2, true, ""},
      {"its own object's shade", 1, true, "screen: text contrast "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painter p;
    p.Box({20, 20, 220, 140}, kPaleYellow, -1);
    p.Write(40, 40, 3, kBlack, "abc", {0, 0, 240, 160}, -1);
    for (Item& it : p.frame.items) it.owner = 1;
    p.frame.texts[0].owner = 1;
    if (c.shade) {
      for (std::int32_t y = 30; y < 90; ++y)
        for (std::int32_t x = 30; x < 120; ++x) {
          std::uint16_t& px = p.pixels[static_cast<std::size_t>(y) * p.frame.width + x];
          px = Painter::Blend(kBlack, px, 13);
        }
      p.frame.items.push_back(Item{-1, -1, {30, 30, 120, 90}, {0, 0, 240, 160}});
    } else {
      p.Box({36, 36, 80, 56}, kGrey, -1);
    }
    p.frame.items.back().owner = c.coverOwner;
    const std::string found = Lines(p.Findings());
    if (*c.want == '\0') EXPECT_EQ(found, "");
    else EXPECT_EQ(found.rfind(c.want, 0), 0u) << found;
  }
}

// A text half under another window (a question box over an edit line) whose own window draws the
// edit's caret just after its last glyph: the caret meets only the glyph's empty margin, so the
// text is stacked below the other window, not hidden by its own caret. A caret over a stroke is.
TEST(UiProbeVisibility, ACaretAfterTheTextIsNotWhatHidesIt) {
  for (const std::int32_t caretX : {65, 63}) {
    SCOPED_TRACE(caretX);
    Painter p;
    p.frame.windows.push_back(Window{"menu 8 Question", {30, 30, 120, 48}, true, {}, {}, {}, {}, false, false, {}});
    p.Box({20, 20, 220, 140}, kDarkFace);
    p.Write(40, 40, 3, kWhite, "abc");  // the last glyph's cell is 58..66, its right post at 64
    p.Box({caretX, 40, caretX + 8, 55}, kGrey);
    p.Box({30, 30, 120, 48}, kBlack, 1);
    const std::string found = Lines(p.Findings());
    if (caretX == 65) EXPECT_EQ(found, "");
    else EXPECT_NE(found.find("text covered \"abc\" at 40,40-66,52 under entry 8x15 at 63,40-71,55"), std::string::npos) << found;
  }
}

// A translucent box of another window (a tip at the pointer) darkens a text and what lies around
// it: the text is stacked below that window; the same shade drawn by its own window hides it.
TEST(UiProbeVisibility, ATextUnderAnotherWindowsShadeIsNotItsWindowsFault) {
  for (const std::int32_t shadeWindow : {1, 0}) {
    SCOPED_TRACE(shadeWindow);
    Painter p;
    p.frame.windows.push_back(Window{"menu 8 Tip", {30, 30, 120, 90}, true, {}, {}, {}, {}, false, false, {}});
    p.Box({20, 20, 220, 140}, kPaleYellow);
    p.Write(40, 40, 3, kBlack, "abc");
    ASSERT_EQ(Lines(p.Findings()), "");
    for (std::int32_t y = 30; y < 90; ++y)
      for (std::int32_t x = 30; x < 120; ++x) {
        std::uint16_t& px = p.pixels[static_cast<std::size_t>(y) * p.frame.width + x];
        px = Painter::Blend(kBlack, px, 13);
      }
    p.frame.items.push_back(Item{shadeWindow, -1, {30, 30, 120, 90}, {0, 0, 240, 160}});
    const std::string found = Lines(p.Findings());
    if (shadeWindow == 1) EXPECT_EQ(found, "");
    else EXPECT_EQ(found.rfind("menu 7 Probe: text contrast ", 0), 0u) << found;
  }
}

// A window that draws a text's shadow as a text of its own (black one pixel down and right, then
// the white text): the copy is no finding, and the white text stands against it.
TEST(UiProbeVisibility, AHandDrawnShadowIsNotAHiddenText) {
  Painter p;
  p.Box({20, 20, 220, 140}, kBlack);
  p.Write(41, 41, 3, kBlack, "0/0");
  p.Write(40, 40, 3, kWhite, "0/0");
  EXPECT_EQ(p.Findings().size(), 1u);  // the black copy, as if it were a text of its own
  uiprobe::vis::MarkHandShadows(p.frame.texts);
  EXPECT_TRUE(p.frame.texts[0].handShadow);
  EXPECT_TRUE(p.frame.texts[1].shadowed);
  EXPECT_EQ(Lines(p.Findings()), "");
}

// The shadow outlines a text wherever the box behind matches its colour.
TEST(UiProbeVisibility, AShadowedTextStandsAgainstItsShadow) {
  Painter p;
  p.Box({20, 20, 220, 140}, kWhite);
  // The shadow first, one pixel down and right, then the white text over it.
  p.Write(41, 41, 3, kBlack, "");
  p.frame.texts.pop_back();
  for (Item& it : p.frame.items) it.text = it.text >= 0 ? 0 : it.text;
  p.Write(40, 40, 3, kWhite, "abc");
  EXPECT_NE(Lines(p.Findings()), "");  // no shadow known: white on white
  p.frame.texts[0].shadowed = true;
  EXPECT_EQ(Lines(p.Findings()), "");
}

TEST(UiProbeVisibility, WhileTheScreenFadesTextsAreNotJudged) {
  Painter p;
  p.Write(40, 40, 3, kBlack, "abc");
  ASSERT_EQ(p.Findings().size(), 1u);
  p.frame.judgeTexts = false;
  EXPECT_EQ(Lines(p.Findings()), "");
}

TEST(UiProbeVisibility, EntriesOutsideTheirWindow) {
  Painter p;
  p.Box({20, 20, 220, 140}, kDarkFace);
  p.Box({200, 100, 215, 155}, kGrey);           // a scroll-bar background hanging below the window
  p.Box({0, 0, 240, 160}, kGrey, -1);           // no window's: not judged
  Item clipped{0, -1, {200, 100, 215, 580}, {20, 20, 220, 140}};  // its clip keeps it in
  p.frame.items.push_back(clipped);
  p.Write(150, 138, 2, kWhite, "hi");           // a text across the bottom edge
  const std::vector<Finding> found = p.Findings();
  ASSERT_EQ(found.size(), 2u) << Lines(found);
  EXPECT_EQ(found[0].line, "menu 7 Probe: outside entry 15x55 at 200,100-215,155 beyond 20,20-220,140");
  EXPECT_EQ(found[1].line, "menu 7 Probe: outside text \"hi\" at 150,138-167,150 beyond 20,20-220,140");
  // A place the window draws outside by design.
  p.frame.windows[0].allowedOutside = {{140, 90, 240, 160}};
  EXPECT_EQ(Lines(p.Findings()), "");
}

// A tip the window may show above itself hangs from there down over the window: only its part
// outside the window has to lie in the allowed place.
TEST(UiProbeVisibility, AnEntryAcrossTheWindowsEdgeIntoAnAllowedPlace) {
  Painter p;
  p.Box({20, 20, 220, 140}, kDarkFace);
  p.frame.windows[0].allowedOutside = {{0, 0, 240, 20}};
  p.Box({60, 5, 120, 40}, kGrey);
  EXPECT_EQ(Lines(p.Findings()), "");
  p.Box({200, 5, 230, 40}, kGrey);  // also past the right edge, beside the window
  EXPECT_EQ(Lines(p.Findings()), "menu 7 Probe: outside entry 30x35 at 200,5-230,40 beyond 20,20-220,140\n");
}

// A ticker scrolls its texts through a band, each entering at one end and leaving at the other
// cut by the band: by design, while what shows of it must still read, and only where the band lies
// in the window (or its allowed places).
TEST(UiProbeVisibility, ATickersTextMovesThroughItsBandCut) {
  struct Case {
    const char* name;
    Rect band;          // the window's ticker band (empty: none)
    Rect allowed;       // an allowed place outside the window (empty: none)
    std::int32_t x;     // where the three-glyph text starts; the clip is 40,40-120,60
    std::uint16_t colour;
    const char* found;  // the finding's start after "menu 7 Probe: text ", or null
  };
  const Case cases[] = {
      {"no band: cut by its clip", {}, {}, 110, kWhite, "clipped "},
      {"entering its band", {40, 40, 120, 60}, {}, 110, kWhite, nullptr},
      {"leaving its band", {40, 40, 120, 60}, {}, 20, kWhite, nullptr},
      {"wholly past its band", {40, 40, 120, 60}, {}, 130, kWhite, nullptr},
      {"a band wider than the clip", {30, 30, 200, 70}, {}, 110, kWhite, nullptr},
      {"in its band but unreadable", {40, 40, 120, 60}, {}, 110, kDarkFace, "contrast "},
      {"a band running outside the window", {0, 40, 120, 60}, {}, 110, kWhite, "clipped "},
      {"a band in an allowed place", {0, 40, 120, 60}, {0, 0, 240, 160}, 110, kWhite, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painter p;
    p.Box({20, 20, 220, 140}, kDarkFace);
    if (!c.band.empty()) p.frame.windows[0].tickerBands = {c.band};
    if (!c.allowed.empty()) p.frame.windows[0].allowedOutside = {c.allowed};
    p.Write(c.x, 44, 3, c.colour, "abc", {40, 40, 120, 60});
    const std::string lines = Lines(p.Findings());
    if (c.found == nullptr) EXPECT_EQ(lines, "");
    else EXPECT_EQ(lines.rfind("menu 7 Probe: text " + std::string(c.found), 0), 0u) << lines;
  }
}

// The marquee of no window scrolls across the screen's top band, entering and leaving cut by the
// screen's edges; a text of no window outside the band's rows is still clipped there.
TEST(UiProbeVisibility, AMarqueeOfNoWindowEntersTheScreenCut) {
  struct Case {
    const char* name;
    bool band;
    std::int32_t y;
    bool found;
  };
  const Case cases[] = {
      {"entering the band", true, 8, false},
      {"without a band", false, 8, true},
      {"below the band's rows", true, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painter p;
    p.Box({0, 0, 240, 160}, kDarkFace, -1);
    if (c.band) p.frame.tickerBands = {{0, 4, 240, 28}};
    p.Write(230, c.y, 3, kWhite, "abc", {0, 0, 240, 160}, -1);
    const std::string lines = Lines(p.Findings());
    if (c.found) EXPECT_EQ(lines.rfind("screen: text clipped \"abc\"", 0), 0u) << lines;
    else EXPECT_EQ(lines, "");
  }
}

// A plate or bubble over a figure follows it out of the view: cut by the screen's edge it is not a
// fault; cut by its own clip, or a window's text at the edge, it still is.
TEST(UiProbeVisibility, AWorldTextLeavesTheViewCutByTheScreensEdge) {
  struct Case {
    const char* name;
    bool world;
    Rect clip;
    std::int32_t x;
    bool found;
  };
  const Case cases[] = {
      {"a world text across the right edge", true, {0, 0, 240, 160}, 230, false},
      {"a world text past the left edge", true, {0, 0, 240, 160}, -20, false},
      {"a world text wholly past the edge", true, {0, 0, 240, 160}, 250, false},
      {"a world text cut by its own clip", true, {0, 0, 225, 160}, 215, true},
      {"a text of no window at the edge", false, {0, 0, 240, 160}, 230, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painter p;
    p.Box({0, 0, 240, 160}, kDarkFace, -1);
    p.Write(c.x, 100, 3, kWhite, "abc", c.clip, -1);
    p.frame.texts.back().world = c.world;
    const std::string lines = Lines(p.Findings());
    if (c.found) EXPECT_EQ(lines.rfind("screen: text clipped \"abc\"", 0), 0u) << lines;
    else EXPECT_EQ(lines, "");
  }
}

TEST(UiProbeVisibility, OverlappingClickableControls) {
  Painter p;
  std::vector<Control>& c = p.frame.windows[0].controls;
  c = {{"button id 1", {30, 100, 110, 124}},
       {"button id 2", {70, 100, 150, 124}},                       // 40 pixels into button 1
       {"button id 3", {150, 100, 230, 124}},                      // touches button 2: no overlap
       {"button id 4", {30, 100, 110, 124}, false},                // hidden: takes no clicks
       {"button id 5", {3000, 100, 3080, 124}},                    // parked off the screen
       {"button id 6", {3000, 100, 3080, 124}}};
  const std::vector<Finding> found = p.Findings();
  ASSERT_EQ(found.size(), 1u) << Lines(found);
  EXPECT_EQ(found[0].kind, Kind::Overlap);
  EXPECT_EQ(found[0].line, "menu 7 Probe: overlap button id 1 at 30,100-110,124 and button id 2 at 70,100-150,124");
}

TEST(UiProbeVisibility, OverlapsTheWindowPlacesOnPurposeAreNotReported) {
  Painter p;
  std::vector<Control>& c = p.frame.windows[0].controls;
  c = {{"button id 1", {30, 100, 110, 124}},
       {"button id 2", {70, 100, 150, 124}},
       {"button id 3", {140, 100, 230, 124}},
       {"cell id 0 #1", {30, 130, 200, 160}},
       {"cell id 0 #2", {40, 135, 70, 155}}};
  p.frame.windows[0].allowedOverlaps = {{"button id 2", "button id 1"}, {"cell id 0*", "cell id 0*"}};
  // Allowed either way round and by a name's start; button 2 still overlaps button 3.
  EXPECT_EQ(Lines(p.Findings()),
            "menu 7 Probe: overlap button id 2 at 70,100-150,124 and button id 3 at 140,100-230,124\n");
}

// An open drop-down list lies over the controls below its field and over their texts: it is the
// newest hit box there and takes the clicks alone, so neither is a fault. Its own rows are still
// judged: a row drawn taller than its place hides the row above's text and overlaps that row.
TEST(UiProbeVisibility, AnOpenDropDownListIsStackedOverTheControlsBelowIt) {
  Painter p;
  p.Box({20, 20, 220, 140}, kDarkFace);
  p.Write(40, 40, 3, kWhite, "hdr");        // the header under the list
  p.Box({30, 44, 130, 62}, kGrey);          // row 1
  p.Write(40, 47, 3, kWhite, "one");
  p.Box({30, 50, 130, 80}, kGrey);          // row 2, drawn 12 pixels above its place
  p.Write(40, 66, 3, kWhite, "two");
  std::vector<Control>& c = p.frame.windows[0].controls;
  c = {{"button id 1", {30, 38, 130, 58}},  // the header, a control of its own
       {"button id 2", {30, 44, 130, 62}, true, false, true},
       {"button id 3", {30, 58, 130, 80}, true, false, true}};
  const std::vector<Finding> found = p.Findings();
  ASSERT_EQ(found.size(), 2u) << Lines(found);
  EXPECT_EQ(found[0].line.rfind("menu 7 Probe: text covered \"one\"", 0), 0u) << found[0].line;
  EXPECT_NE(found[0].line.find("under entry 100x30 at 30,50-130,80"), std::string::npos) << found[0].line;
  EXPECT_EQ(found[1].line, "menu 7 Probe: overlap button id 2 at 30,44-130,62 and button id 3 at 30,58-130,80");
  // Closed, the rows are no list: the header's text and the header itself are what they cover.
  c[1].openList = c[2].openList = false;
  const std::string closed = Lines(p.Findings());
  EXPECT_NE(closed.find("text covered \"hdr\""), std::string::npos) << closed;
  EXPECT_NE(closed.find("overlap button id 1 at 30,38-130,58 and button id 2"), std::string::npos) << closed;
}

TEST(UiProbeVisibility, CloseButtonAndTitleBarOnTheScreen) {
  struct Case {
    const char* name;
    Rect window, close;
    bool settled;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"inside", {20, 20, 220, 140}, {196, 24, 216, 44}, true, {}},
      {"close past the right edge", {20, 20, 220, 140}, {236, 24, 256, 44}, true,
       {"menu 7 Probe: offscreen close button id 4 236,24-256,44"}},
      {"window past the right edge", {100, 20, 300, 140}, {276, 24, 296, 44}, true,
       {"menu 7 Probe: offscreen title bar 100,20-300,48", "menu 7 Probe: offscreen close button id 4 276,24-296,44"}},
      {"title bar above the top", {20, -10, 220, 140}, {196, 0, 216, 20}, true,
       {"menu 7 Probe: offscreen title bar 20,-10-220,18"}},
      {"sliding in from above", {20, -100, 220, 40}, {196, -90, 216, -70}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painter p;
    p.frame.windows[0].rect = c.window;
    p.frame.windows[0].settled = c.settled;
    p.frame.windows[0].controls = {{"button id 4", c.close, true, true}};
    std::vector<std::string> lines;
    for (const Finding& f : p.Findings()) {
      EXPECT_EQ(f.kind, Kind::Offscreen);
      lines.push_back(f.line);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// A window moved wholly off the screen on purpose (a form kept out of sight while another shows
// its contents) is hidden: neither its close button nor its texts out there are judged, whether it
// has a rectangle of its own or only its place and controls tell where it is.
TEST(UiProbeVisibility, AWindowParkedWhollyOffTheScreenIsNotJudged) {
  struct Case {
    const char* name;
    Rect window;
    bool parked;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"form without a rectangle, parked", {}, true, {}},
      {"rectangle off the screen", {-1000, -1000, -520, -460}, false, {}},
      {"form without a rectangle, not parked", {}, false,
       {"menu 7 Probe: text clipped \"tab\" at 0,0--934,-938", "menu 7 Probe: offscreen close button id 4 -555,-964--535,-944"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Painter p;
    p.frame.windows[0].rect = c.window;
    p.frame.windows[0].parked = c.parked;
    p.frame.windows[0].controls = {{"button id 4", {-555, -964, -535, -944}, true, true}};
    p.Write(-960, -950, 3, kWhite, "tab");
    std::vector<std::string> lines;
    for (const Finding& f : p.Findings()) lines.push_back(f.line);
    EXPECT_EQ(lines, c.lines);
  }
}

// ---- through the probe ----

namespace fs = std::filesystem;

std::string RunProbe(const fs::path& scenario, int* exit) {
  qvtest::TempDir tmp;
  const fs::path err = tmp.path() / "err.txt";
  int status = 0;
  const std::string out = qvtest::RunCommand("'" + (qvtest::BuildDir() / "tools" / "ui_probe" / "ui_probe").string() +
                                                 "' '" + scenario.string() + "' 2>'" + err.string() + "'",
                                             &status);
  *exit = status == -1 ? -1 : WEXITSTATUS(status);
  return out;
}

// The lines of one section of the transcript ("== NAME..." up to the next "==").
std::vector<std::string> Section(const std::string& out, const std::string& head) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("== ", 0) == 0) {
      inside = line.rfind(head, 0) == 0;
      continue;
    }
    if (inside && line.rfind("online:", 0) != 0) lines.push_back(line);
  }
  return lines;
}

TEST(UiProbeVisibility, TheProbeFindsEveryKindInItsFaultWindow) {
  if (!fs::exists(samplegame::kDefaultFont)) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  qvtest::TempDir tmp;
  const fs::path scn = tmp.Write("faults.scn",
                                 "nologin\nregister 2 faults\nregister 3 clean\nopen 2\nopen 3\nframes 5\n"
                                 "check visible\ndump text\n");
  int exit = -1;
  const std::string out = RunProbe(scn, &exit);
  ASSERT_EQ(exit, 0) << out;
  std::string faults, clean;
  for (const std::string& l : Section(out, "== visible")) {
    if (l.rfind("menu 2 ", 0) == 0) faults += l + "\n";
    if (l.rfind("menu 3 ", 0) == 0) clean += l + "\n";
  }
  EXPECT_EQ(clean, "");
  for (const char* want : {"menu 2 ProbeDrawnWindow: text hidden \"黑字黑底\"",
                           "menu 2 ProbeDrawnWindow: text covered \"蓋住的字\"",
                           "menu 2 ProbeDrawnWindow: outside entry 30x20 at 760,320-790,340 beyond 800,200-1100,400",
                           "menu 2 ProbeDrawnWindow: overlap button id 1 at 820,360-900,384 and button id 2 at 860,360-940,384",
                           "menu 2 ProbeDrawnWindow: offscreen title bar 800,200-1100,228",
                           "menu 2 ProbeDrawnWindow: offscreen close button id 3"})
    EXPECT_NE(faults.find(want), std::string::npos) << want << "\n" << faults;
  // The same texts in `dump text`: the hidden ones say so.
  const std::vector<std::string> texts = Section(out, "== texts drawn");
  std::string hidden;
  for (const std::string& l : texts)
    if (l.find("HIDDEN") != std::string::npos) hidden += l + "\n";
  EXPECT_NE(hidden.find("\"黑字黑底\" HIDDEN (hidden 1.0:1)"), std::string::npos) << hidden;
  EXPECT_NE(hidden.find("\"蓋住的字\" HIDDEN (covered "), std::string::npos) << hidden;
  EXPECT_EQ(hidden.find("白字"), std::string::npos) << hidden;
  // The run's own summary at its end lists the windows' findings once.
  const std::vector<std::string> summary = Section(out, "== visibility");
  EXPECT_FALSE(summary.empty()) << out;
}

// The line pop-up over the login window, on the sample road: the login window's texts under the
// pop-up are stacked below another window (the login window and the pop-up are windows of their
// own, though the menu registry holds neither), and none of the pop-up's texts is cut, covered or
// hidden on its board.
TEST(UiProbeVisibility, TheLinePopUpAndTheLoginWindowUnderItAreClean) {
  if (!fs::exists(samplegame::kDefaultFont)) GTEST_SKIP() << "no " << samplegame::kDefaultFont;
  qvtest::TempDir tmp;
  const fs::path scn = tmp.Write("popup.scn",
                                 "road player\nwaitroad recv 7\nwaitstate login.step 2\nframes 30\n"
                                 "type \"player1\"\nkey Enter\ntype \"sample\"\nkey Enter\n"
                                 "waitroad recv 2001 password=ok\nwaitstate login.step 18\nframes 30\n"
                                 "check visible\ndump text\n");
  int exit = -1;
  const std::string out = RunProbe(scn, &exit);
  ASSERT_EQ(exit, 0) << out;
  std::string found;
  for (const std::string& l : Section(out, "== visible"))
    if (l.rfind("window login:", 0) == 0 ||
        (l.rfind("window line pop-up: text ", 0) == 0 &&
         (l.find(": text cut ") != std::string::npos || l.find(": text covered ") != std::string::npos ||
          l.find(": text hidden ") != std::string::npos)))
      found += l + "\n";
  EXPECT_EQ(found, "") << out;
  // The pop-up was up and its legend drawn.
  std::string texts;
  for (const std::string& l : Section(out, "== texts drawn")) texts += l + "\n";
  EXPECT_NE(texts.find("\"維護中\""), std::string::npos) << texts;
  EXPECT_NE(texts.find("\"伺服器\""), std::string::npos) << texts;
}

}  // namespace
