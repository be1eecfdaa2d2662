#pragma once
// What a player can see of the windows on the final frame: the visibility check of ui_probe.
//
// The check works on a plain picture of the frame (its pixels, the draw list's entries in the
// order they were painted, the texts those entries make, and the open windows with their
// controls), so the rules below are tested on small hand-made frames and the probe only has to
// read the client's frame into one (probe_visible.cpp). It reports four kinds of fault:
//
//   text       a text whose glyphs do not show: most of its strokes cut away by its clip or the
//              screen ("clipped"; not said of a ticker's text cut by the band it scrolls through,
//              nor of a world text cut only by the screen's edge, which moves with the view: their
//              visible strokes are judged as any text's), painted over by a later entry of its own
//              window ("covered"; a text under another window is only stacked below it; a text of
//              the world, which belongs to no window, is covered only by its own owner's later
//              drawing, as a name is only stacked behind a character standing in front of it), or
//              standing too close in luminance to the pixels around it ("contrast", see
//              kMinTextContrast; not measured where a later entry of another window, or of another
//              owner in the world, lies over it)
//   outside    a window's entry painting outside the window's rectangle (its own clip does not
//              keep it in), unless the window's rows of allowed places hold what lies outside
//   overlap    two clickable controls of one window whose rectangles overlap: a click on the
//              shared part reaches only one of them
//   offscreen  a window whose close button or title bar is not wholly on the screen: the mouse
//              cannot reach it to close or drag the window (a window parked wholly off the screen
//              is hidden on purpose and not judged, nor are its texts drawn off the screen)
//
// Luminance is Rec. 601 luma (0..255) of the 5/6-bit channels widened to 8 bits.
//
// Judged on the drawn pixels (when the frame can be rendered without one text, Frame::without):
// the pixels that differ between the frame and the frame without the text are its strokes as
// they reached the screen, and the second frame's pixels under them their real background.
//
//   text cut       fewer than 95% of the text's stroke pixels (the text drawn alone, clipped by
//                  nothing) reach the screen, most of the rest cut by the screen's edge, the
//                  window's edge or the text's clip (by design only for a ticker's text and for
//                  a world text at the screen's edge)
//   text covered   as cut, most of the rest painted over by a later entry of the text's own
//                  window (named); under another window's drawing a text is only stacked
//   text faint     its strokes against their real background below 3:1 (WCAG contrast ratio of
//                  relative luminance; a shadowed text counts its better layer: the strokes or
//                  the shadow), hidden below 1.5:1
//   text overlaps  two texts of one window whose stroke pixels touch or cross
//   text crosses   a text whose strokes lie partly over a control's picture and partly beside it
//                  (a caption wholly on its control is its own)
//   stray          a text of a window (or the tooltip) lying outside every open window's rectangle
//                  and allowed places, or a tooltip's text without the tooltip's box under it
//   scroll         a window's scroll bar with no size: no thumb or arrows show, no click lands

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace uiprobe::vis {

// A text reads when the luminance of its colour and the median luminance of the pixels around
// its strokes differ by at least this much: a fifth of the scale. Below it strokes melt into the
// box for a player at ordinary screen brightness (colour 9 black on the kit's black boxes is 0,
// white on the pale yellow tip box 6); the game's own pairs that read well (white or yellow on
// the dark frames, black on the parchment) stand 120 and more apart.
inline constexpr int kMinTextContrast = 50;
// A stroke pixel shows the text when its luminance is within this of the glyph's blend of the
// text colour over the median of what surrounds the text.
inline constexpr int kStrokeTolerance = 24;
// A glyph cell value (0..15; v paints v/16 of the colour) from which a pixel counts as a stroke.
inline constexpr int kStrokeAlpha = 8;
// The title bar: the top rows of a window's rectangle.
inline constexpr int kTitleBarHeight = 28;

// Half-open screen rectangle.
struct Rect {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool empty() const { return x2 <= x1 || y2 <= y1; }
  bool contains(const Rect& r) const { return r.x1 >= x1 && r.y1 >= y1 && r.x2 <= x2 && r.y2 <= y2; }
};
Rect Intersect(const Rect& a, const Rect& b);
// "x1,y1-x2,y2"
std::string Describe(const Rect& r);

// One glyph as painted: its cell at (x, y), width x height cell values 0..15, row by row.
struct Glyph {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> alpha;
};

// One text: the glyphs of one text call, in order.
struct Text {
  std::int32_t window = -1;      // index into Frame::windows, -1 none
  std::string utf8;
  std::uint16_t colour = 0;      // the screen format's colour
  bool shadowed = false;         // a shadow copy lies one pixel down and right
  bool handShadow = false;       // itself the shadow copy of a later text (see MarkHandShadows)
  Rect clip;                     // the glyphs' clip (screen rectangle)
  std::int32_t firstItem = -1;   // index of its first glyph entry in Frame::items
  std::int32_t lastItem = -1;    // and of its last (shadows included)
  bool world = false;            // drawn over the world (a plate, bubble or number on a world plane)
  std::vector<Glyph> glyphs;
  std::int32_t owner = -1;       // the object that drew it (a number the frame gives), -1 unknown
  std::vector<std::int32_t> layers;  // its hand-drawn shadow and outline copies (see MarkHandShadows)
  std::int32_t id = -1;          // its text id where known
};

// One entry of the draw list, in the order the frame painted them.
struct Item {
  std::int32_t window = -1;  // index into Frame::windows, -1 none
  std::int32_t text = -1;    // index into Frame::texts for glyphs (and their shadows)
  Rect box;                  // where its pixels may land (before the clip)
  Rect clip;
  std::int32_t owner = -1;   // the object that queued it (as Text::owner), -1 unknown
};

struct Control {
  std::string name;     // "button id 4"
  Rect rect;
  bool clickable = true;  // it takes clicks this frame (a control parked off the screen does not)
  bool close = false;   // the window's close button
  // A row of an open drop-down list: drawn over the controls beneath it and the newest hit box
  // there, it alone takes the clicks on them while the list is open (the controls under it, and
  // the texts the list covers, are stacked below it, not placed over each other).
  bool openList = false;
  // What the window's kit says the control is, where it says (the probe opens each state of a
  // window so): a tab of a tab row (and whether it is the one shown), or a drop-down's field.
  enum Role : std::uint8_t { kPlain, kTab, kDropDown };
  Role role = kPlain;
  bool selected = false;
  // The picture its kit set on it (a form button's, -1 for none): a row of tabs drawn by the form
  // kit shows the tab chosen by a picture of its own.
  std::int32_t picture = -1;
};

struct Window {
  std::string name;     // "menu 17 BankWindow"
  Rect rect;            // empty when the window has no rectangle of its own
  bool settled = true;  // not sliding in or out (places are where they stay)
  std::vector<Control> controls;
  std::vector<Rect> allowedOutside;  // screen places its entries may paint outside its rectangle
  // Pairs of its controls that overlap where the window places them (a name ending in '*' stands
  // for every control whose name starts so).
  std::vector<std::pair<std::string, std::string>> allowedOverlaps;
  // Bands its tickers scroll texts through (a news line): a text clipped to one of them enters and
  // leaves it cut by design. A band counts only inside the window's rectangle or its allowed places.
  std::vector<Rect> tickerBands;
  // Moved wholly off the screen on purpose, where it has no rectangle of its own to tell so (a form
  // kept out of sight while another shows its contents): judged as a window whose rectangle lies
  // off the screen is, its off-screen parts and texts not at all.
  bool parked = false;
  bool tipLayer = false;                // the tooltip's layer: lies over every window at the pointer
  std::vector<Rect> sizelessBars;       // its scroll bars that have no size (where they are placed)
};

struct Frame {
  const std::uint16_t* pixels = nullptr;  // width x height, row by row
  std::int32_t width = 0, height = 0;
  bool rgb555 = false;
  bool judgeTexts = true;  // false while the screen fades: every text is dimmed on purpose
  std::vector<Window> windows;
  std::vector<Item> items;
  std::vector<Text> texts;
  // Bands texts of no window scroll through (the HUD's marquee), as a window's tickerBands.
  std::vector<Rect> tickerBands;
  // Renders the frame again without text `text` (its glyphs, their shadows and its hand-drawn
  // shadow copy) over `area` (on the screen) into `out`, the area's pixels row by row; false when
  // it cannot. Unset: texts are judged by the colour they ask for (TextHidden).
  std::function<bool(std::int32_t text, const Rect& area, std::vector<std::uint16_t>& out)> without;
};

// The share of a text's stroke pixels that must reach the screen, and the contrast ratios below
// which its strokes are faint and hidden.
inline constexpr double kLeastReach = 0.95;
inline constexpr double kFaintRatio = 3.0;
inline constexpr double kHiddenRatio = 1.5;
// A text crosses a control's picture when at least this share of its strokes lies on each side.
inline constexpr double kCrossShare = 0.05;

enum class Kind { Text, Outside, Overlap, Offscreen, Stray, Scroll };
inline constexpr int kKinds = 6;
const char* KindName(Kind k);

struct Finding {
  std::int32_t window = -1;
  Kind kind = Kind::Text;
  std::string line;  // "<window name>: <kind> ..." without a newline
  std::int32_t text = -1;  // a text's own fault (cut, covered, faint, hidden): its index in Frame::texts
  std::string reason;      // and the rule with its figure: "faint 2.1:1", "cut 88%"
};

// Windows that draw a text's shadow or outline as texts of their own (the same words up to two
// pixels away, drawn first; a bold text drawn twice a pixel apart): each copy is marked as a
// layer of the last one drawn, not judged apart, and that text counts as shadowed.
void MarkHandShadows(std::vector<Text>& texts);
// Why a text does not show ("" when it does): "clipped", "covered" or "contrast N".
std::string TextHidden(const Frame& frame, const Text& text);
// Every finding of the frame: texts in painting order, then per window the entries outside it,
// its overlapping controls and its off-screen parts.
std::vector<Finding> Check(const Frame& frame);

std::int32_t Luma(std::uint16_t pixel, bool rgb555);
// WCAG relative luminance (0..1) of a pixel, and the contrast ratio (1..21) of two.
double RelativeLuminance(std::uint16_t pixel, bool rgb555);
double ContrastRatio(std::uint16_t a, std::uint16_t b, bool rgb555);

// One text judged on the drawn pixels (Frame::without set).
struct TextPixels {
  std::int64_t expected = 0;    // stroke pixels of the text drawn alone, clipped by nothing
  std::int64_t cutScreen = 0;   // of them off the screen
  std::int64_t cutWindow = 0;   // on the screen, outside its clip and its window's rectangle
  std::int64_t cutClip = 0;     // on the screen, outside its clip only
  std::int64_t covered = 0;     // painted over by a later entry of its own (or, world, own owner's)
  std::int64_t stacked = 0;     // under a later entry of another window (or owner)
  std::int32_t coveredBy = -1;  // the item covering most of its covered strokes
  bool cutByDesign = false;     // a ticker's text, or a world text at the screen's edge
  double ratio = 0;             // the better layer's contrast ratio, 0 when no stroke showed
  Rect strokes;                 // box of the strokes that reached the screen
  std::vector<std::int32_t> reached;  // those strokes (y * width + x), in order
};
TextPixels JudgeTextPixels(const Frame& frame, std::size_t text);

}  // namespace uiprobe::vis
