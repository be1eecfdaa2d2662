// The visibility check judged on the drawn pixels: small frames painted from a list of boxes and
// texts that can be painted again without any one text, as the renderer does for the probe. Each
// fault (a faint or hidden text, one cut by a tenth, one under a later box of its own window, two
// texts touching, a text outside every window, a tooltip without its box, a scroll bar of no
// size) is found, and the same frame mended is clean.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ui_probe/visibility.h"

namespace uiprobe_strokes_test {
namespace {

using uiprobe::vis::Finding;
using uiprobe::vis::Frame;
using uiprobe::vis::Glyph;
using uiprobe::vis::Item;
using uiprobe::vis::Rect;
using uiprobe::vis::Text;
using uiprobe::vis::Window;

constexpr std::int32_t kWidth = 240, kHeight = 160;
// These are 5-6-5 words, so kMidGrey 0xA514 is red 20, green 40, blue 20.
constexpr std::uint16_t kBlack = 0x0000, kWhite = 0xFFFF, kDarkFace = 0x2104, kMidGrey = 0xA514, kLightGrey = 0xC618,
                        kDarkGrey = 0x4208;

// Mixes colour c over d channel by channel in sixteenths: v 16 gives c, 0 leaves d. Division drops
// the fraction, so white over black at 15 gives red 31 * 15 / 16 = 29, a little short of white.
std::uint16_t Blend(std::uint16_t c, std::uint16_t d, int v) {
  auto mix = [v](int a, int b) { return (a * v + b * (16 - v)) / 16; };
  return static_cast<std::uint16_t>((mix(c >> 11, d >> 11) << 11) | (mix((c >> 5) & 63, (d >> 5) & 63) << 5) |
                                    mix(c & 31, d & 31));
}

// An 8 x 12 glyph like an "H": two posts and a bar at full strength (24 stroke pixels), a soft edge.
Glyph MakeGlyph(std::int32_t x, std::int32_t y) {
  Glyph g{x, y, 8, 12, std::vector<std::uint8_t>(8 * 12, 0)};
  for (std::int32_t r = 1; r < 11; ++r) {
    g.alpha[static_cast<std::size_t>(r) * 8 + 1] = 15;
    g.alpha[static_cast<std::size_t>(r) * 8 + 6] = 15;
    g.alpha[static_cast<std::size_t>(r) * 8 + 2] = 4;
  }
  // The bar comes after the soft edge because both write column 2 of row 6, and there the bar's 15
  // must win. Posts give 2 * 10 stroke pixels and the bar 4 more.
  for (std::int32_t c = 2; c < 6; ++c) g.alpha[6 * 8 + c] = 15;
  return g;
}

// A frame kept as the list it was painted from: boxes and texts in order, each text with an
// optional shadow a pixel down and right.
struct Scene {
  struct Op {
    std::int32_t text = -1;  // index into frame.texts, -1 a box
    // For a box this is the area filled; for a text it is the clip rectangle.
    Rect box;
    std::uint16_t colour = 0;
    bool shadow = false;
  };
  Frame frame;
  // frame.pixels points into this vector, so it has to live as long as the frame is being checked.
  std::vector<std::uint16_t> pixels;
  std::vector<Op> ops;

  Scene() {
    frame.width = kWidth;
    frame.height = kHeight;
    // Window 0 leaves a margin of 20 pixels on each side of the screen, which is where a text can
    // be drawn outside every window.
    frame.windows.push_back(Window{"menu 7 Probe", {20, 20, 220, 140}, true, {}, {}, {}, {}, false, false, {}});
    Box({20, 20, 220, 140}, kDarkFace);
  }

  void Box(const Rect& r, std::uint16_t colour, std::int32_t window = 0) {
    // The paint list and the frame's item list grow together, so a box added after a text lies
    // over it in both. The window number goes only into the item; painting ignores it.
    ops.push_back({-1, r, colour, false});
    frame.items.push_back(Item{window, -1, r, {0, 0, kWidth, kHeight}});
  }

  // Adds one text of `chars` glyphs, 9 pixels apart; the count is passed separately and is not
  // taken from utf8. Each glyph gets its own item, preceded by one for its shadow, so three
  // shadowed glyphs make six items.
  void Write(std::int32_t x, std::int32_t y, std::int32_t chars, std::uint16_t colour, const std::string& utf8,
             Rect clip = {0, 0, kWidth, kHeight}, std::int32_t window = 0, bool shadow = false) {
    Text t;
    t.window = window;
    t.utf8 = utf8;
    t.colour = colour;
    t.clip = clip;
    t.shadowed = shadow;
    // Read before the loop adds anything, so that firstItem and lastItem bound this text's items,
    // both ends included.
    t.firstItem = static_cast<std::int32_t>(frame.items.size());
    const auto index = static_cast<std::int32_t>(frame.texts.size());
    for (std::int32_t i = 0; i < chars; ++i) {
      Glyph g = MakeGlyph(x + 9 * i, y);
      if (shadow) frame.items.push_back(Item{window, index, {g.x + 1, g.y + 1, g.x + 9, g.y + 13}, clip});
      frame.items.push_back(Item{window, index, {g.x, g.y, g.x + 8, g.y + 12}, clip});
      t.glyphs.push_back(std::move(g));
    }
    t.lastItem = static_cast<std::int32_t>(frame.items.size()) - 1;
    frame.texts.push_back(std::move(t));
    ops.push_back({index, clip, colour, shadow});
  }

  // The whole screen painted from the list, leaving out text `skip` (-1 none).
  std::vector<std::uint16_t> Paint(std::int32_t skip) const {
    std::vector<std::uint16_t> out(static_cast<std::size_t>(kWidth) * kHeight, kBlack);
    auto put = [&out](std::int32_t x, std::int32_t y, const Rect& clip, std::uint16_t colour, int v) {
      // The screen is tested as well as the clip, because a clip may reach past the screen and the
      // index below has no other guard.
      if (x < clip.x1 || y < clip.y1 || x >= clip.x2 || y >= clip.y2 || x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return;
      std::uint16_t& p = out[static_cast<std::size_t>(y) * kWidth + x];
      p = Blend(colour, p, v);
    };
    for (const Op& op : ops) {
      if (op.text < 0) {
        // Strength 16 replaces what was there, so boxes are opaque.
        for (std::int32_t y = op.box.y1; y < op.box.y2; ++y)
          for (std::int32_t x = op.box.x1; x < op.box.x2; ++x) put(x, y, {0, 0, kWidth, kHeight}, op.colour, 16);
        continue;
      }
      // Leaves out the text's shadow along with its glyphs. Boxes have been handled above, so a
      // skip of -1 matches nothing and the whole list is painted.
      if (op.text == skip) continue;
      for (const Glyph& g : frame.texts[static_cast<std::size_t>(op.text)].glyphs)
        for (int layer = op.shadow ? 0 : 1; layer < 2; ++layer)
          for (std::int32_t gy = 0; gy < g.height; ++gy)
            for (std::int32_t gx = 0; gx < g.width; ++gx) {
              const int v = g.alpha[static_cast<std::size_t>(gy) * g.width + gx];
              if (v == 0) continue;
              // Layer 0 is the black shadow, moved one pixel down and right; layer 1 then paints
              // the glyph over it.
              const std::int32_t d = layer == 0 ? 1 : 0;
              put(g.x + gx + d, g.y + gy + d, op.box, layer == 0 ? kBlack : op.colour, v);
            }
    }
    return out;
  }

  std::string Findings() {
    // Painted before the pointer is taken, since assigning to the vector can move its storage.
    pixels = Paint(-1);
    frame.pixels = pixels.data();
    // Repaints the whole list without one text and hands back only `area`, row by row. Nothing
    // clamps the area, so it must lie on the screen. The lambda holds `this`, so the Scene must
    // stay where it is while the frame uses it.
    frame.without = [this](std::int32_t text, const Rect& area, std::vector<std::uint16_t>& out) {
      const std::vector<std::uint16_t> all = Paint(text);
      out.clear();
      for (std::int32_t y = area.y1; y < area.y2; ++y)
        for (std::int32_t x = area.x1; x < area.x2; ++x) out.push_back(all[static_cast<std::size_t>(y) * kWidth + x]);
      return true;
    };
    std::string s;
    for (const Finding& f : uiprobe::vis::Check(frame)) s += f.line + "\n";
    return s;
  }
};

struct Case {
  const char* name;
  void (*fault)(Scene&);
  void (*mended)(Scene&);
  const char* found;  // a line the fault's frame reports (the start of it)
};

// Expected places are bounds of the strokes, not of the glyph cells: three glyphs at x 40 start at
// 40, 49 and 58, so posts run from 41 to 58 + 6 = 64, written 41-65. In the clip case the fifth
// glyph's right post is at 76 + 6 = 82, just past a clip ending at 82: 110 of 120 pixels remain,
// 92%.
const Case kCases[] = {
    {"white on a mid grey box is faint",
     [](Scene& s) {
       // The expected line stops after "contrast 2.", leaving the decimals open.
       s.Box({30, 30, 120, 60}, kMidGrey);
       s.Write(40, 40, 3, kWhite, "abc");
     },
     [](Scene& s) {
       s.Box({30, 30, 120, 60}, kMidGrey);
       s.Write(40, 40, 3, kBlack, "abc");
     },
     "menu 7 Probe: text faint \"abc\" at 41,41-65,51: contrast 2."},
    {"light grey on a mid grey box is hidden",
     [](Scene& s) {
       s.Box({30, 30, 120, 60}, kMidGrey);
       s.Write(40, 40, 3, kLightGrey, "abc");
     },
     [](Scene& s) {
       s.Box({30, 30, 120, 60}, kMidGrey);
       s.Write(40, 40, 3, kDarkGrey, "abc");
     },
     "menu 7 Probe: text hidden \"abc\" at 41,41-65,51: contrast 1."},
    {"white on white reads by its black shadow, and not without it",
     [](Scene& s) {
       s.Box({30, 30, 120, 60}, kWhite);
       s.Write(40, 40, 3, kWhite, "abc");
     },
     [](Scene& s) {
       s.Box({30, 30, 120, 60}, kWhite);
       // The clip and window are spelled out with their default values only to reach the shadow
       // argument.
       s.Write(40, 40, 3, kWhite, "abc", {0, 0, kWidth, kHeight}, 0, true);
     },
     "menu 7 Probe: text hidden \"abc\""},
    {"the last glyph's right post cut by its clip (a twelfth of the strokes)",
     [](Scene& s) { s.Write(40, 40, 5, kWhite, "abcde", {30, 30, 82, 60}); },
     [](Scene& s) { s.Write(40, 40, 5, kWhite, "abcde", {30, 30, 90, 60}); },
     "menu 7 Probe: text cut \"abcde\" at 41,41-82,51: 92% of 120 stroke pixels show, cut by its clip 30,30-82,60"},
    {"the first glyph's left post under a later box of its own window",
     [](Scene& s) {
       s.Write(40, 40, 5, kWhite, "abcde");
       // Covers columns 38 to 42: the ten pixels of the post at 41 and one bar pixel at 42. That
       // leaves 109 of 120, or 91%, and the visible strokes start at 43.
       s.Box({38, 38, 43, 54}, kDarkGrey);
     },
     [](Scene& s) {
       // The same box, listed first, is merely a background for the text.
       s.Box({38, 38, 43, 54}, kDarkGrey);
       s.Write(40, 40, 5, kWhite, "abcde");
     },
     "menu 7 Probe: text covered \"abcde\" at 43,41-83,51: 91% of 120 stroke pixels show, under entry 5x16 at "
     "38,38-43,54"},
    {"two texts whose strokes touch",
     [](Scene& s) {
       s.Write(40, 40, 3, kWhite, "abc");
       // The first post of "de" is at column 65, right beside the last post of "abc" at 64. At x
       // 70 it moves to 71, leaving six empty columns.
       s.Write(64, 40, 2, kWhite, "de");
     },
     [](Scene& s) {
       s.Write(40, 40, 3, kWhite, "abc");
       s.Write(70, 40, 2, kWhite, "de");
     },
     "menu 7 Probe: text overlaps \"abc\" at 41,41-65,51 and \"de\" at 65,41-80,51"},
    {"a text of the window outside every window",
     [](Scene& s) { s.Write(150, 144, 3, kWhite, "abc"); },
     [](Scene& s) { s.Write(150, 124, 3, kWhite, "abc"); },
     "menu 7 Probe: stray text \"abc\" at 151,145-175,155 outside every open window"},
    {"a tooltip's words without the tooltip's box",
     [](Scene& s) {
       s.frame.windows.push_back(Window{"tooltip", {0, 0, kWidth, kHeight}, true, {}, {}, {}, {}, false, false, {}});
       // This is window 1, the number passed to Write below. Its rectangle is the whole screen, so
       // the words lie within it and what they lack is a box of their own.
       s.frame.windows.back().tipLayer = true;
       s.Write(60, 60, 3, kWhite, "tip", {0, 0, kWidth, kHeight}, 1);
     },
     [](Scene& s) {
       s.frame.windows.push_back(Window{"tooltip", {0, 0, kWidth, kHeight}, true, {}, {}, {}, {}, false, false, {}});
       s.frame.windows.back().tipLayer = true;
       // Belongs to window 1 and encloses the strokes at 61,61-85,71; it is listed before the text
       // so as not to cover it.
       s.Box({56, 56, 92, 76}, kBlack, 1);
       s.Write(60, 60, 3, kWhite, "tip", {0, 0, kWidth, kHeight}, 1);
     },
     "tooltip: stray tooltip \"tip\" at 61,61-85,71 without its box"},
    {"a scroll bar of no size",
     [](Scene& s) { s.frame.windows[0].sizelessBars.push_back({200, 30, 200, 30}); },
     [](Scene&) {},
     "menu 7 Probe: scroll scroll bar at 200,30 has no size"},
};

TEST(UiProbeStrokes, EachFaultIsFoundAndItsMendedFrameIsClean) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fault and mended frame each start from a new Scene, because the case functions append to
    // what is there.
    Scene fault;
    c.fault(fault);
    const std::string found = fault.Findings();
    EXPECT_NE(found.find(c.found), std::string::npos) << found;
    Scene mended;
    c.mended(mended);
    // An empty string means no findings at all, so a mended frame may not trade its fault for
    // another kind.
    EXPECT_EQ(mended.Findings(), "");
  }
}

// The ratio is the WCAG one: black on white 21:1, a colour on itself 1:1.
TEST(UiProbeStrokes, ContrastRatioIsWcags) {
  // Luminances 1 and 0 give (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(uiprobe::vis::ContrastRatio(kBlack, kWhite, false), 21.0, 0.01);
  EXPECT_NEAR(uiprobe::vis::ContrastRatio(kMidGrey, kMidGrey, false), 1.0, 1e-9);
  // Full red is 0x7C00 in 5-5-5 and 0xF800 in 5-6-5; with the last argument choosing the layout,
  // both must give the same ratio against black.
  EXPECT_NEAR(uiprobe::vis::ContrastRatio(0x7C00, 0x0000, true), uiprobe::vis::ContrastRatio(0xF800, 0x0000, false), 0.01);
}

}  // namespace
}  // namespace uiprobe_strokes_test
