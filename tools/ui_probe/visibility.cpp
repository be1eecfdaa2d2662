#include "tools/ui_probe/visibility.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

namespace uiprobe::vis {

Rect Intersect(const Rect& a, const Rect& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

std::string Describe(const Rect& r) {
  return std::to_string(r.x1) + "," + std::to_string(r.y1) + "-" + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Text: return "text";
    case Kind::Outside: return "outside";
    case Kind::Overlap: return "overlap";
    case Kind::Offscreen: return "offscreen";
  }
  return "?";
}

std::int32_t Luma(std::uint16_t p, bool rgb555) {
  int r = 0, g = 0, b = 0;
  if (rgb555) {
    r = ((p >> 10) & 31) * 255 / 31;
    g = ((p >> 5) & 31) * 255 / 31;
  } else {
    r = (p >> 11) * 255 / 31;
    g = ((p >> 5) & 63) * 255 / 63;
  }
  b = (p & 31) * 255 / 31;
  return (299 * r + 587 * g + 114 * b) / 1000;
}

namespace {

bool NameMatches(const std::string& pattern, const std::string& name) {
  if (!pattern.empty() && pattern.back() == '*') return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  return pattern == name;
}

// Whether the window places these two controls over each other on purpose.
bool OverlapAllowed(const Window& w, const std::string& a, const std::string& b) {
  return std::any_of(w.allowedOverlaps.begin(), w.allowedOverlaps.end(), [&](const auto& pair) {
    return (NameMatches(pair.first, a) && NameMatches(pair.second, b)) ||
           (NameMatches(pair.first, b) && NameMatches(pair.second, a));
  });
}

// The median of luminance values counted in a histogram (-1 when there are none).
struct LumaHistogram {
  std::array<std::int32_t, 256> count{};
  std::int32_t total = 0;
  void Add(std::int32_t l) {
    ++count[static_cast<std::size_t>(std::clamp(l, 0, 255))];
    ++total;
  }
  std::int32_t Median() const {
    if (total == 0) return -1;
    std::int32_t seen = 0;
    for (std::int32_t l = 0; l < 256; ++l)
      if ((seen += count[static_cast<std::size_t>(l)]) * 2 >= total) return l;
    return 255;
  }
};

// "WxH"
std::string Size(const Rect& r) { return std::to_string(r.x2 - r.x1) + "x" + std::to_string(r.y2 - r.y1); }

Rect GlyphBox(const Glyph& g) { return {g.x, g.y, g.x + g.width, g.y + g.height}; }

Rect Union(const Rect& a, const Rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// Where the text's strokes are seen: the union of its glyph cells inside the clip and the screen.
Rect TextBox(const Frame& f, const Text& t) {
  Rect box;
  for (const Glyph& g : t.glyphs) box = Union(box, GlyphBox(g));
  return Intersect(Intersect(box, t.clip), Rect{0, 0, f.width, f.height});
}

// The box of the strokes themselves (a glyph's cell is wider than its strokes), inside the clip
// and the screen.
Rect StrokeBox(const Frame& f, const Text& t) {
  Rect box;
  for (const Glyph& g : t.glyphs)
    for (std::int32_t gy = 0; gy < g.height; ++gy)
      for (std::int32_t gx = 0; gx < g.width; ++gx)
        if (g.alpha[static_cast<std::size_t>(gy) * g.width + gx] >= kStrokeAlpha)
          box = Union(box, Rect{g.x + gx, g.y + gy, g.x + gx + 1, g.y + gy + 1});
  return Intersect(Intersect(box, t.clip), Rect{0, 0, f.width, f.height});
}

// Whether the text scrolls through a ticker band of its window (of the screen for a text of no
// window): the lane it is seen in (its clip on the screen, over the rows of its glyphs) lies in
// the band, and a window's band in the window's rectangle or one of its allowed places (a ticker
// running outside its window is judged as any text).
bool InTickerBand(const Frame& f, const Text& t, const Rect& glyphs) {
  constexpr std::int32_t kFar = 1 << 28;
  const Rect lane = Intersect(Intersect(t.clip, {0, 0, f.width, f.height}), {-kFar, glyphs.y1, kFar, glyphs.y2});
  if (lane.empty()) return false;
  if (t.window < 0)
    return std::any_of(f.tickerBands.begin(), f.tickerBands.end(), [&](const Rect& band) { return band.contains(lane); });
  if (static_cast<std::size_t>(t.window) >= f.windows.size()) return false;
  const Window& w = f.windows[static_cast<std::size_t>(t.window)];
  return std::any_of(w.tickerBands.begin(), w.tickerBands.end(), [&](const Rect& band) {
    const bool inside = (!w.rect.empty() && w.rect.contains(band)) ||
                        std::any_of(w.allowedOutside.begin(), w.allowedOutside.end(),
                                    [&](const Rect& r) { return r.contains(band); });
    return inside && band.contains(lane);
  });
}

}  // namespace

void MarkHandShadows(std::vector<Text>& texts) {
  std::map<std::tuple<std::int32_t, std::int32_t, std::string>, std::size_t> at;
  for (std::size_t i = texts.size(); i-- > 0;) {
    const Text& t = texts[i];
    if (t.glyphs.empty()) continue;
    const auto copy = at.find({t.glyphs[0].x - 1, t.glyphs[0].y - 1, t.utf8});
    if (copy != at.end()) {
      texts[i].handShadow = true;
      texts[copy->second].shadowed = true;
    }
    at.emplace(std::tuple{t.glyphs[0].x, t.glyphs[0].y, t.utf8}, i);
  }
}

std::string TextHidden(const Frame& f, const Text& t) {
  if (t.handShadow) return "";
  const Rect screen{0, 0, f.width, f.height};
  const Rect seen = Intersect(t.clip, screen);
  Rect box;
  for (const Glyph& g : t.glyphs) box = Union(box, GlyphBox(g));
  if (t.shadowed) box.x2 += 1, box.y2 += 1;
  const Rect area = Intersect(box, seen);
  // Per pixel of the area: 1 ink of the text, 2 a stroke, 4 its shadow.
  const std::int32_t w = std::max(area.x2 - area.x1, 0), h = std::max(area.y2 - area.y1, 0);
  std::vector<std::uint8_t> mark(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  std::int64_t strokes = 0, strokesSeen = 0;
  for (const Glyph& g : t.glyphs)
    for (std::int32_t gy = 0; gy < g.height; ++gy)
      for (std::int32_t gx = 0; gx < g.width; ++gx) {
        const std::uint8_t a = g.alpha[static_cast<std::size_t>(gy) * g.width + gx];
        if (a == 0) continue;
        const std::int32_t x = g.x + gx, y = g.y + gy;
        const bool stroke = a >= kStrokeAlpha;
        strokes += stroke;
        auto put = [&](std::int32_t px, std::int32_t py, std::uint8_t bits) {
          if (px < area.x1 || py < area.y1 || px >= area.x2 || py >= area.y2) return false;
          mark[static_cast<std::size_t>(py - area.y1) * w + (px - area.x1)] |= bits;
          return true;
        };
        if (put(x, y, stroke ? 3 : 1) && stroke) ++strokesSeen;
        if (t.shadowed) put(x + 1, y + 1, 4);
      }
  if (strokes == 0) return "";
  // A ticker's text cut by its band, and a world text cut only by the screen's edge (its plate or
  // bubble follows a figure out of the view), are cut by design; what shows of them must read.
  const Rect onScreen = Intersect(box, screen);
  const bool cutByDesign = InTickerBand(f, t, box) || (t.world && (onScreen.empty() || t.clip.contains(onScreen)));
  if (strokesSeen * 2 < strokes && !cutByDesign) return "clipped";
  if (strokesSeen == 0) return "";
  const std::int32_t colourLuma = Luma(t.colour, f.rgb555);
  auto lumaAt = [&](std::int32_t x, std::int32_t y) {
    return Luma(f.pixels[static_cast<std::size_t>(area.y1 + y) * f.width + (area.x1 + x)], f.rgb555);
  };
  // What lies around the strokes: neither the text's ink nor its shadow.
  LumaHistogram around, shadow;
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) {
      const std::uint8_t m = mark[static_cast<std::size_t>(y) * w + x];
      if (m & 1) continue;  // ink, or the glyph's soft edge
      (m & 4 ? shadow : around).Add(lumaAt(x, y));
    }
  const std::int32_t behind = around.total > 0 ? around.Median() : colourLuma;
  // A stroke pixel of cell value v shows the text when it is the glyph's blend over what lies
  // behind: (v * colour + (16 - v) * behind) / 16.
  std::int64_t shown = 0;
  for (const Glyph& g : t.glyphs)
    for (std::int32_t gy = 0; gy < g.height; ++gy)
      for (std::int32_t gx = 0; gx < g.width; ++gx) {
        const std::int32_t v = g.alpha[static_cast<std::size_t>(gy) * g.width + gx];
        const std::int32_t x = g.x + gx - area.x1, y = g.y + gy - area.y1;
        if (v < kStrokeAlpha || x < 0 || y < 0 || x >= w || y >= h) continue;
        const std::int32_t l = lumaAt(x, y);
        if (std::abs(l - (v * colourLuma + (16 - v) * behind) / 16) > kStrokeTolerance) continue;
        ++shown;
      }
  if (shown * 2 < strokesSeen) return "covered";
  // How far the text's colour stands from what surrounds its strokes (or from its own shadow,
  // which outlines the strokes wherever the box behind matches their colour).
  std::int32_t contrast = around.total > 0 ? std::abs(colourLuma - behind) : 255;
  if (shadow.total > 0) contrast = std::max(contrast, std::abs(colourLuma - shadow.Median()));
  if (contrast < kMinTextContrast) return "contrast " + std::to_string(contrast);
  return "";
}

std::vector<Finding> Check(const Frame& f) {
  std::vector<Finding> out;
  std::set<std::string> seenLines;
  auto name = [&f](std::int32_t w) { return w >= 0 ? f.windows[static_cast<std::size_t>(w)].name : std::string("screen"); };
  auto add = [&](std::int32_t window, Kind kind, const std::string& detail) {
    std::string line = name(window) + ": " + KindName(kind) + " " + detail;
    if (seenLines.insert(line).second) out.push_back({window, kind, std::move(line)});
  };
  const Rect screen{0, 0, f.width, f.height};
  // A window moved wholly off the screen is hidden on purpose.
  auto parked = [&](const Window& w) { return w.parked || (!w.rect.empty() && Intersect(w.rect, screen).empty()); };

  for (std::size_t i = 0; i < (f.judgeTexts ? f.texts.size() : 0); ++i) {
    const Text& t = f.texts[i];
    const std::string why = TextHidden(f, t);
    if (why.empty()) continue;
    const Rect box = TextBox(f, t);
    // Nothing of it reaches the screen (its box is cut to the screen), its window parked out of sight.
    if (box.empty() && t.window >= 0 && parked(f.windows[static_cast<std::size_t>(t.window)])) continue;
    std::string detail = why + " \"" + t.utf8 + "\" at " + Describe(box);
    // Whether a later entry is drawn by the text's own window (in the world, by its own owner).
    auto own = [&t](const Item& it) { return it.window == t.window && (t.window >= 0 || it.owner == t.owner); };
    if (why == "covered") {
      // The later entries over the text's strokes: one of its own window's makes the fault; under
      // another window's drawing the text is only stacked below it (an entry of its own beside the
      // strokes, the caret after the last character, hides none of them).
      const Rect strokes = StrokeBox(f, t);
      const Item* over = nullptr;
      for (std::size_t k = static_cast<std::size_t>(t.lastItem + 1); k < f.items.size() && over == nullptr; ++k) {
        const Item& it = f.items[k];
        if (it.text != static_cast<std::int32_t>(i) && own(it) && !Intersect(Intersect(it.box, it.clip), strokes).empty())
          over = &it;
      }
      if (over == nullptr) continue;
      // Under an open drop-down list of its window (a text of another control the list lies over,
      // not a row's own text) the text is stacked below the list while it is open.
      if (t.window >= 0) {
        const auto& controls = f.windows[static_cast<std::size_t>(t.window)].controls;
        const Rect overDrawn = Intersect(over->box, over->clip);
        const bool underList =
            std::any_of(controls.begin(), controls.end(),
                        [&](const Control& c) { return c.openList && !Intersect(c.rect, overDrawn).empty(); }) &&
            std::none_of(controls.begin(), controls.end(),
                         [&](const Control& c) { return c.openList && c.rect.contains(box); });
        if (underList) continue;
      }
      const Rect drawn = Intersect(Intersect(over->box, over->clip), screen);
      detail += " under " + (over->text >= 0 ? "text \"" + f.texts[static_cast<std::size_t>(over->text)].utf8 + "\""
                                             : "entry " + Size(drawn)) +
                " at " + Describe(drawn);
    }
    if (why.rfind("contrast", 0) == 0) {
      // A later entry of another window over the text (a tip's translucent box, the frame of a
      // window stacked above) dims or darkens what lies around its strokes: the text is stacked
      // below that window, as a covered one is, and its own colours are not measured there.
      bool stacked = false;
      for (std::size_t k = static_cast<std::size_t>(t.lastItem + 1); k < f.items.size() && !stacked; ++k) {
        const Item& it = f.items[k];
        stacked = it.text != static_cast<std::int32_t>(i) && (it.window >= 0 || t.window < 0) && !own(it) &&
                  !Intersect(Intersect(it.box, it.clip), box).empty();
      }
      if (stacked) continue;
    }
    add(t.window, Kind::Text, detail);
  }

  for (const Item& it : f.items) {
    if (it.window < 0) continue;
    const Window& w = f.windows[static_cast<std::size_t>(it.window)];
    if (w.rect.empty()) continue;
    const Rect drawn = Intersect(Intersect(it.box, it.clip), screen);
    if (drawn.empty() || w.rect.contains(drawn)) continue;
    // What lies outside the window's rectangle (up to four strips around it) must each lie in one
    // of its allowed places: a tip may hang from above the window down over it.
    const Rect strips[] = {{drawn.x1, drawn.y1, drawn.x2, std::min(drawn.y2, w.rect.y1)},
                           {drawn.x1, std::max(drawn.y1, w.rect.y2), drawn.x2, drawn.y2},
                           {drawn.x1, std::max(drawn.y1, w.rect.y1), std::min(drawn.x2, w.rect.x1), std::min(drawn.y2, w.rect.y2)},
                           {std::max(drawn.x1, w.rect.x2), std::max(drawn.y1, w.rect.y1), drawn.x2, std::min(drawn.y2, w.rect.y2)}};
    if (std::all_of(std::begin(strips), std::end(strips), [&](const Rect& part) {
          return part.empty() ||
                 std::any_of(w.allowedOutside.begin(), w.allowedOutside.end(), [&](const Rect& r) { return r.contains(part); });
        }))
      continue;
    if (it.text >= 0) {
      const Text& t = f.texts[static_cast<std::size_t>(it.text)];
      add(it.window, Kind::Outside, "text \"" + t.utf8 + "\" at " + Describe(TextBox(f, t)) + " beyond " + Describe(w.rect));
    } else {
      add(it.window, Kind::Outside, "entry " + Size(drawn) + " at " + Describe(drawn) + " beyond " + Describe(w.rect));
    }
  }

  for (std::size_t wi = 0; wi < f.windows.size(); ++wi) {
    const Window& w = f.windows[wi];
    const auto index = static_cast<std::int32_t>(wi);
    for (std::size_t a = 0; a < w.controls.size(); ++a)
      for (std::size_t b = a + 1; b < w.controls.size(); ++b) {
        const Control& p = w.controls[a];
        const Control& q = w.controls[b];
        if (!p.clickable || !q.clickable || Intersect(Intersect(p.rect, q.rect), screen).empty()) continue;
        if (OverlapAllowed(w, p.name, q.name)) continue;
        // An open list's row over a control beneath the list takes the click there alone.
        if (p.openList != q.openList) continue;
        add(index, Kind::Overlap, p.name + " at " + Describe(p.rect) + " and " + q.name + " at " + Describe(q.rect));
      }
    if (!w.settled || parked(w)) continue;
    if (!w.rect.empty()) {
      const Rect title{w.rect.x1, w.rect.y1, w.rect.x2, w.rect.y1 + std::min(kTitleBarHeight, w.rect.y2 - w.rect.y1)};
      if (!screen.contains(title)) add(index, Kind::Offscreen, "title bar " + Describe(title));
    }
    for (const Control& c : w.controls)
      if (c.close && !screen.contains(c.rect)) add(index, Kind::Offscreen, "close " + c.name + " " + Describe(c.rect));
  }
  return out;
}

}  // namespace uiprobe::vis
