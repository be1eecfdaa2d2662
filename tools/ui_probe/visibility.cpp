#include "tools/ui_probe/visibility.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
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
    case Kind::Stray: return "stray";
    case Kind::Scroll: return "scroll";
  }
  return "?";
}

namespace {

struct Rgb8 {
  int r, g, b;
};

// A surface pixel widened to 8 bits a channel.
Rgb8 Widen(std::uint16_t p, bool rgb555) {
  if (rgb555) return {((p >> 10) & 31) * 255 / 31, ((p >> 5) & 31) * 255 / 31, (p & 31) * 255 / 31};
  return {(p >> 11) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31};
}

}  // namespace

std::int32_t Luma(std::uint16_t p, bool rgb555) {
  const Rgb8 c = Widen(p, rgb555);
  return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

double RelativeLuminance(std::uint16_t p, bool rgb555) {
  const auto [r, g, b] = Widen(p, rgb555);
  auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double ContrastRatio(std::uint16_t a, std::uint16_t b, bool rgb555) {
  const double la = RelativeLuminance(a, rgb555), lb = RelativeLuminance(b, rgb555);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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
  // Per words, the later texts drawing them (their faces: the last drawn of each group).
  std::map<std::string, std::vector<std::size_t>> later;
  constexpr std::int32_t kLayerReach = 2;
  for (std::size_t i = texts.size(); i-- > 0;) {
    Text& t = texts[i];
    if (t.glyphs.empty()) continue;
    std::vector<std::size_t>& same = later[t.utf8];
    bool layer = false;
    for (const std::size_t j : same) {
      Text& face = texts[j];
      if (face.window != t.window || face.world != t.world) continue;
      if (std::abs(face.glyphs[0].x - t.glyphs[0].x) > kLayerReach || std::abs(face.glyphs[0].y - t.glyphs[0].y) > kLayerReach)
        continue;
      t.handShadow = true;
      face.shadowed = true;
      face.layers.push_back(static_cast<std::int32_t>(i));
      layer = true;
      break;
    }
    if (!layer) same.push_back(i);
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


namespace {

std::uint16_t BlendPixel(std::uint16_t c, std::uint16_t d, int v, bool rgb555) {
  auto mix = [v](int a, int b) { return (a * v + b * (16 - v)) / 16; };
  if (rgb555)
    return static_cast<std::uint16_t>((mix((c >> 10) & 31, (d >> 10) & 31) << 10) |
                                      (mix((c >> 5) & 31, (d >> 5) & 31) << 5) | mix(c & 31, d & 31));
  return static_cast<std::uint16_t>((mix(c >> 11, d >> 11) << 11) | (mix((c >> 5) & 63, (d >> 5) & 63) << 5) |
                                    mix(c & 31, d & 31));
}

double Median(std::vector<double>& v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

Rect DrawnRect(const Item& it) { return Intersect(it.box, it.clip); }

bool Contains(const Rect& r, std::int32_t x, std::int32_t y) { return x >= r.x1 && y >= r.y1 && x < r.x2 && y < r.y2; }

}  // namespace

TextPixels JudgeTextPixels(const Frame& f, std::size_t index) {
  TextPixels out;
  const Text& t = f.texts[index];
  if (t.handShadow || t.glyphs.empty() || !f.without) return out;
  const Rect screen{0, 0, f.width, f.height};
  Rect box;
  for (const Glyph& g : t.glyphs) box = Union(box, GlyphBox(g));
  const Rect area = Intersect({box.x1 - 1, box.y1 - 1, box.x2 + 2, box.y2 + 2}, screen);
  const Rect onScreen = Intersect(box, screen);
  out.cutByDesign = InTickerBand(f, t, box) || (t.world && (onScreen.empty() || t.clip.contains(onScreen)));
  const Rect seen = Intersect(t.clip, screen);
  const Window* win = t.window >= 0 && static_cast<std::size_t>(t.window) < f.windows.size()
                          ? &f.windows[static_cast<std::size_t>(t.window)]
                          : nullptr;
  const std::int32_t aw = std::max(area.x2 - area.x1, 0), ah = std::max(area.y2 - area.y1, 0);
  std::vector<std::uint16_t> behind;
  const bool rendered = aw > 0 && ah > 0 && f.without(static_cast<std::int32_t>(index), area, behind) &&
                        behind.size() == static_cast<std::size_t>(aw) * static_cast<std::size_t>(ah);
  // Per pixel of the area: the text's ink (any cell value), so that its shadow is what differs beside it.
  std::vector<std::uint8_t> ink(static_cast<std::size_t>(aw) * static_cast<std::size_t>(ah), 0);
  auto own = [&](const Item& it) { return it.window == t.window && (t.window >= 0 || it.owner == t.owner); };
  auto ofText = [&](const Item& it) {
    return it.text == static_cast<std::int32_t>(index) ||
           std::find(t.layers.begin(), t.layers.end(), it.text) != t.layers.end();
  };
  std::map<std::int32_t, std::int64_t> coveredByItem;
  std::vector<double> strokeRatios, coreRatios, shadowRatios;
  for (const Glyph& g : t.glyphs)
    for (std::int32_t gy = 0; gy < g.height; ++gy)
      for (std::int32_t gx = 0; gx < g.width; ++gx) {
        const int v = g.alpha[static_cast<std::size_t>(gy) * g.width + gx];
        const std::int32_t x = g.x + gx, y = g.y + gy;
        if (v > 0 && Contains(area, x, y)) ink[static_cast<std::size_t>(y - area.y1) * aw + (x - area.x1)] = 1;
        if (v < kStrokeAlpha) continue;
        ++out.expected;
        if (!Contains(screen, x, y)) {
          ++out.cutScreen;
          continue;
        }
        if (!Contains(seen, x, y)) {
          ++(win != nullptr && !win->rect.empty() && !Contains(win->rect, x, y) ? out.cutWindow : out.cutClip);
          continue;
        }
        if (!rendered) continue;
        const std::size_t at = static_cast<std::size_t>(y - area.y1) * aw + (x - area.x1);
        const std::uint16_t shown = f.pixels[static_cast<std::size_t>(y) * f.width + x], under = behind[at];
        if (shown != under) {
          out.reached.push_back(y * f.width + x);
          out.strokes = Union(out.strokes, Rect{x, y, x + 1, y + 1});
          const double r = ContrastRatio(shown, under, f.rgb555);
          strokeRatios.push_back(r);
          if (v >= 12) coreRatios.push_back(r);
          continue;
        }
        // Nothing changed: the stroke is the colour of what lies there, or a later entry lies over it.
        if (ContrastRatio(BlendPixel(t.colour, under, v, f.rgb555), under, f.rgb555) < 1.1) {
          strokeRatios.push_back(1.0);
          if (v >= 12) coreRatios.push_back(1.0);
          continue;
        }
        std::int32_t over = -1;
        for (std::size_t k = f.items.size(); k-- > static_cast<std::size_t>(std::max(t.lastItem + 1, 0));) {
          const Item& it = f.items[k];
          if (!ofText(it) && Contains(DrawnRect(it), x, y)) {
            over = static_cast<std::int32_t>(k);
            break;
          }
        }
        if (over < 0) {
          strokeRatios.push_back(1.0);
          if (v >= 12) coreRatios.push_back(1.0);
          continue;
        }
        const Item& it = f.items[static_cast<std::size_t>(over)];
        bool mine = own(it);
        // Under an open drop-down list of its window (a text of another control the list lies over,
        // not a row's own text) the text is stacked below the list while it is open.
        if (mine && win != nullptr) {
          const Rect overDrawn = DrawnRect(it);
          const bool underList =
              std::any_of(win->controls.begin(), win->controls.end(),
                          [&](const Control& c) { return c.openList && !Intersect(c.rect, overDrawn).empty(); }) &&
              std::none_of(win->controls.begin(), win->controls.end(),
                           [&](const Control& c) { return c.openList && c.rect.contains(onScreen); });
          mine = !underList;
        }
        if (mine) {
          ++out.covered;
          ++coveredByItem[over];
        } else {
          ++out.stacked;
        }
      }
  if (rendered && t.shadowed) {
    // The shadow: what changed beside the text's ink.
    for (std::int32_t y = area.y1; y < area.y2; ++y)
      for (std::int32_t x = area.x1; x < area.x2; ++x) {
        const std::size_t at = static_cast<std::size_t>(y - area.y1) * aw + (x - area.x1);
        const std::uint16_t shown = f.pixels[static_cast<std::size_t>(y) * f.width + x];
        if (ink[at] || !Contains(seen, x, y) || shown == behind[at]) continue;
        shadowRatios.push_back(ContrastRatio(shown, behind[at], f.rgb555));
      }
  }
  std::int64_t most = 0;
  for (const auto& [item, n] : coveredByItem)
    if (n > most) most = n, out.coveredBy = item;
  const double strokes = Median(coreRatios.empty() ? strokeRatios : coreRatios);
  out.ratio = std::max(strokes, Median(shadowRatios));
  return out;
}


namespace {

std::string Percent(std::int64_t part, std::int64_t whole) {
  return std::to_string(whole > 0 ? (part * 100 + whole / 2) / whole : 0) + "%";
}

std::string Ratio(double r) {
  char b[24];
  std::snprintf(b, sizeof b, "%.1f:1", std::floor(r * 10) / 10);
  return b;
}

// The text's words as a finding shows them: its bytes and its text id where known.
std::string Quote(const Text& t) {
  return "\"" + t.utf8 + "\"" + (t.id >= 0 ? " id " + std::to_string(t.id) : std::string());
}

template <class Add, class Parked>
void PixelTextFindings(const Frame& f, std::vector<Finding>& out, Add& add, Parked& parked) {
  if (!f.judgeTexts) return;
  const Rect screen{0, 0, f.width, f.height};
  std::vector<TextPixels> judged(f.texts.size());
  for (std::size_t i = 0; i < f.texts.size(); ++i) {
    const Text& t = f.texts[i];
    if (t.handShadow || t.glyphs.empty()) continue;
    if (t.window >= 0 && parked(f.windows[static_cast<std::size_t>(t.window)])) continue;
    judged[i] = JudgeTextPixels(f, i);
  }
  for (std::size_t i = 0; i < f.texts.size(); ++i) {
    const Text& t = f.texts[i];
    const TextPixels& p = judged[i];
    if (p.expected == 0) continue;
    Rect box = p.strokes;
    if (box.empty()) {
      for (const Glyph& g : t.glyphs) box = Union(box, GlyphBox(g));
    }
    const std::string at = Quote(t) + " at " + Describe(box);
    auto addOwn = [&](const std::string& reason, const std::string& detail) {
      const std::size_t before = out.size();
      add(t.window, Kind::Text, detail);
      if (out.size() > before) out.back().text = static_cast<std::int32_t>(i), out.back().reason = reason;
    };
    const std::int64_t cut = p.cutByDesign ? 0 : p.cutScreen + p.cutWindow + p.cutClip;
    const std::int64_t lost = cut + p.covered;
    const std::int64_t reach = p.expected - lost;
    if (reach < kLeastReach * static_cast<double>(p.expected)) {
      const std::string figures = ": " + Percent(reach, p.expected) + " of " + std::to_string(p.expected) + " stroke pixels show";
      if (cut >= p.covered) {
        const std::string by = p.cutScreen >= std::max(p.cutWindow, p.cutClip) ? "the screen's edge"
                               : p.cutWindow >= p.cutClip                       ? "its window's edge"
                                                                                : "its clip " + Describe(t.clip);
        addOwn("cut " + Percent(reach, p.expected), "cut " + at + figures + ", cut by " + by);
      } else {
        const Item& it = f.items[static_cast<std::size_t>(p.coveredBy)];
        const Rect drawn = Intersect(Intersect(it.box, it.clip), screen);
        addOwn("covered " + Percent(reach, p.expected),
            "covered " + at + figures + ", under " +
                (it.text >= 0 ? "text " + Quote(f.texts[static_cast<std::size_t>(it.text)])
                              : "entry " + Size(drawn)) +
                " at " + Describe(drawn));
      }
    }
    // Under another window's drawing (most of its strokes) the text is stacked, not judged.
    const std::int64_t shown = static_cast<std::int64_t>(p.reached.size());
    if (p.stacked * 2 > p.expected - cut || (shown == 0 && p.ratio <= 0)) continue;
    // A later entry of another window over the text (a tip's translucent box, the frame of a
    // window stacked above) dims or darkens its strokes with what lies around them: the text is
    // stacked below that window, and its own colours are not measured there.
    auto own = [&t](const Item& it) { return it.window == t.window && (t.window >= 0 || it.owner == t.owner); };
    bool underOther = false;
    for (std::size_t k = static_cast<std::size_t>(std::max(t.lastItem + 1, 0)); k < f.items.size() && !underOther; ++k) {
      const Item& it = f.items[k];
      underOther = it.text != static_cast<std::int32_t>(i) && (it.window >= 0 || t.window < 0) && !own(it) &&
                   !Intersect(DrawnRect(it), box).empty();
    }
    if (underOther) continue;
    if (p.ratio > 0 && p.ratio < kFaintRatio)
      addOwn(std::string(p.ratio < kHiddenRatio ? "hidden " : "faint ") + Ratio(p.ratio),
             std::string(p.ratio < kHiddenRatio ? "hidden " : "faint ") + at + ": contrast " + Ratio(p.ratio));
  }

  // Overlap: strokes of two texts of one window that touch or cross.
  std::vector<std::int32_t> owner(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height), -1);
  std::set<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0; i < f.texts.size(); ++i) {
    const Text& t = f.texts[i];
    if (t.world || judged[i].reached.empty()) continue;
    for (const std::int32_t px : judged[i].reached) {
      const std::int32_t x = px % f.width, y = px / f.width;
      for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
          if (!Contains(screen, x + dx, y + dy)) continue;
          const std::int32_t o = owner[static_cast<std::size_t>(y + dy) * f.width + (x + dx)];
          if (o < 0 || static_cast<std::size_t>(o) == i) continue;
          const Text& u = f.texts[static_cast<std::size_t>(o)];
          if (u.window != t.window) continue;
          pairs.emplace(static_cast<std::size_t>(o), i);
        }
    }
    for (const std::int32_t px : judged[i].reached) owner[static_cast<std::size_t>(px)] = static_cast<std::int32_t>(i);
  }
  for (const auto& [a, b] : pairs) {
    const Text& u = f.texts[a];
    const Text& t = f.texts[b];
    add(t.window, Kind::Text,
        "overlaps " + Quote(u) + " at " + Describe(judged[a].strokes) + " and " + Quote(t) + " at " + Describe(judged[b].strokes));
  }

  for (std::size_t i = 0; i < f.texts.size(); ++i) {
    const Text& t = f.texts[i];
    const TextPixels& p = judged[i];
    if (t.world || t.window < 0 || p.reached.empty()) continue;
    const Window& w = f.windows[static_cast<std::size_t>(t.window)];
    const std::string at = Quote(t) + " at " + Describe(p.strokes);
    // Across a control's picture: part of its strokes on the control, part beside it.
    for (const Control& c : w.controls) {
      if (!c.clickable || c.openList || w.tipLayer) continue;
      std::int64_t in = 0;
      for (const std::int32_t px : p.reached) in += Contains(c.rect, px % f.width, px / f.width);
      const auto n = static_cast<std::int64_t>(p.reached.size());
      if (in >= kCrossShare * static_cast<double>(n) && n - in >= kCrossShare * static_cast<double>(n)) {
        add(t.window, Kind::Text, "crosses " + at + " over " + c.name + " at " + Describe(c.rect) + ": " + Percent(in, n) + " on it");
        break;
      }
    }
    // Stray: outside every open window's rectangle and allowed places.
    bool inside = false;
    for (const Window& o : f.windows) {
      if (o.tipLayer) continue;
      if (!o.rect.empty() && !Intersect(o.rect, p.strokes).empty()) inside = true;
      for (const Rect& r : o.allowedOutside) inside = inside || !Intersect(r, p.strokes).empty();
    }
    const bool judgeable = w.tipLayer || !w.rect.empty();
    if (!inside && judgeable) add(t.window, Kind::Stray, "text " + at + " outside every open window");
    // A tooltip's words lie on the tooltip's box, painted before them.
    if (w.tipLayer) {
      const bool boxed = std::any_of(f.items.begin(), f.items.begin() + std::max(t.firstItem, 0), [&](const Item& it) {
        return it.window == t.window && it.text < 0 && DrawnRect(it).contains(p.strokes);
      });
      if (!boxed) add(t.window, Kind::Stray, "tooltip " + at + " without its box");
    }
  }
}

}  // namespace

std::vector<Finding> Check(const Frame& f) {
  std::vector<Finding> out;
  std::set<std::string> seenLines;
  auto name = [&f](std::int32_t w) { return w >= 0 ? f.windows[static_cast<std::size_t>(w)].name : std::string("screen"); };
  auto add = [&](std::int32_t window, Kind kind, const std::string& detail) {
    std::string line = name(window) + ": " + KindName(kind) + " " + detail;
    if (seenLines.insert(line).second) out.push_back({window, kind, std::move(line), -1, {}});
  };
  const Rect screen{0, 0, f.width, f.height};
  // A window moved wholly off the screen is hidden on purpose.
  auto parked = [&](const Window& w) { return w.parked || (!w.rect.empty() && Intersect(w.rect, screen).empty()); };

  if (f.without) PixelTextFindings(f, out, add, parked);
  for (std::size_t i = 0; i < (f.judgeTexts && !f.without ? f.texts.size() : 0); ++i) {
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
    for (const Rect& bar : w.sizelessBars) add(index, Kind::Scroll, "scroll bar at " + std::to_string(bar.x1) + "," + std::to_string(bar.y1) + " has no size");
  }
  return out;
}

}  // namespace uiprobe::vis
