#include "tools/ui_probe/probe_visible.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "client/forms/form.h"
#include "client/forms/form_widgets.h"
#include "client/forms/layout_windows.h"
#include "client/itemtext/tip_cache.h"
#include "client/menu/kit/framed_menus.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/v38_window.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/pregame/char_create.h"
#include "client/pregame/char_select.h"
#include "client/pregame/law_window.h"
#include "client/pregame/login.h"
#include "client/pregame/secpass_boxes.h"
#include "client/tables/text_tables.h"
#include "client/windows/trade/trade_kit.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/draw/draw_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/text.h"
#include "engine/resource/bitmap_font.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_image.h"
#include "engine/resource/shape_names.h"
#include "tools/ui_probe/probe_objects.h"

namespace uiprobe {

namespace {

// Places where a window's own drawing lies outside its rectangle by design: pop-ups and marks
// that hang off a window where it places them. `rect` is relative to the window's top-left
// corner; an empty row list means every window keeps inside its rectangle.
struct AllowedOutside {
  std::int32_t menu;
  vis::Rect rect;
  const char* why;
};
constexpr AllowedOutside kAllowedOutside[] = {
    // The status bar's hit rectangle starts 4 rows below its frame picture (y 611); above the bar
    // hang the map-name plate with the stage's name (0, 587, 270 x 27) and the automatic HP and MP
    // buttons (x 946 and 984, 35 or 38 rows up).
    {MenuId_StatusBar, {0, -4, 4096, 160}, "frame picture above the hit rectangle"},
    {MenuId_StatusBar, {0, -28, 270, 0}, "map-name plate"},
    {MenuId_StatusBar, {946, -42, 1024, 0}, "automatic HP and MP buttons"},
    // The tips the bar shows by the pointer over its hot-key cells, the chat's item links and the
    // officer mark, anywhere above it.
    {MenuId_StatusBar, {0, -1000, 4096, 0}, "tips at the pointer"},
    // The gate ring's set tip, 40 pixels right of its set button (318, 60), as wide as its lines.
    {100, {358, 60, 4096, 4096}, "set tip right of button 12"},
    // The gambling house's header strip, its name and the news line, in the 40 rows above the
    // table's rectangle.
    {14, {0, -40, 4096, 0}, "header strip and news line above the table"},
    {15, {0, -40, 4096, 0}, "header strip and news line above the table"},
    // The shortcut window's tip, centred above the button under the pointer.
    {23, {0, -40, 4096, 0}, "tip above the buttons"},
    // The chat log's wide subtitle folded to its strip: the log lies left of the strip, out of
    // its hit rectangle so that clicks there reach the world (pinned, the window holds it).
    {92, {-4096, 0, 0, 4096}, "the log left of the folded strip"},
};

// Controls a window places over each other: a tab reaching into the close button's corner, a
// row's frame holding the cells of the row, neighbours closer together than they are wide.
struct AllowedOverlap {
  std::int32_t menu;
  const char* a;
  const char* b;  // a name ending in '*': every control whose name starts so
  const char* why;
};
constexpr AllowedOverlap kAllowedOverlap[] = {
    {4, "cell id 0*", "cell id 0*", "skill rows' frames hold the learn, level and icon cells"},
    {4, "button id 33", "button id 4", "last tab into the close button's corner"},
    {5, "button id 55", "button id 4", "tab into the close button's corner"},
    {7, "button id 15", "button id 4", "tab into the close button's corner"},
    {55, "button id 15", "button id 4", "page tab 5 ends a pixel into the close button"},
    {10, "button id 11", "button id 12", "the two page tabs, 203 wide and 199 apart"},
    {18, "edit id 1", "button id 12", "amount edit reaches 2 pixels under its minus button"},
    {41, "edit id 1", "button id 15", "amount edit reaches 2 pixels under its minus button"},
    {41, "edit id 2", "button id 17", "price edit reaches 2 pixels under its minus button"},
    {43, "edit id 2", "button id 17", "amount edit reaches 2 pixels under its minus button"},
    {85, "button id 0 #14", "button id 0 #15", "page tab 4 into the close button"},
    {85, "button id 0 #6", "button id 0 #7", "page tab 4 into the close button"},
    {85, "button id 0 #7", "button id 0 #8", "page tab 4 into the close button"},
    {21, "button id 0 #10", "button id 0 #16", "right page tab into the close button"},
    {21, "button id 0 #15", "button id 0 #21", "right page tab into the close button"},
    {22, "button id 0 #14", "button id 0 #15", "category tabs 142 and 139 wide, 279 apart"},
    {22, "button id 0 #14", "button id 0 #17", "category tabs 142 and 139 wide, 279 apart"},
    // The battle board's drop-down opens its rows 17 apart from just inside its field's bottom, over
    // the column headers; a row is the topmost control there and takes the click alone.
    {62, "button id 0x885A*", "button id 5*", "open drop-down rows over the column headers"},
    {62, "button id 0x885A*", "button id 34907", "first drop-down row 2 pixels into its field"},
    {62, "button id 0x885A*", "button id 0x885A*", "drop-down rows 20 high, 17 apart"},
    {101, "button id 1", "button id 2", "gate buttons 85 high, 60 apart"},
    {101, "button id 2", "button id 3", "gate buttons 85 high, 60 apart"},
    {101, "button id 3", "button id 4 #1", "gate buttons 85 high, 60 apart"},
    {101, "button id 4 #1", "button id 5", "gate buttons 85 high, 60 apart"},
    {101, "button id 5", "button id 6", "gate buttons 85 high, 60 apart"},
    {101, "button id 6", "button id 7", "gate buttons 85 high, 60 apart"},
    {101, "button id 7", "button id 8", "gate buttons 85 high, 60 apart"},
    {110, "button id 31", "button id 32", "the two page tabs, 483 wide at 36 and 498"},
    {104, "button id 202", "button id 102", "panel 120 wide at 450 reaches 3 pixels under the skill button"},
    {104, "button id 204", "button id 104", "panel 120 wide at 450 reaches 3 pixels under the skill button"},
    {105, "button id 3", "button id 4", "tab 3 into the close button's corner"},
    {106, "button id 17", "button id 23", "book tab into the back button's corner"},
};

// Tickers: bands a window scrolls its news texts through, each text entering at one end and
// leaving at the other, cut by the band on the way (not a fault while the rest reads). `rect` is
// relative to the window's top-left corner, as the window gives its text clip; menu -1: the
// screen's own (texts of no window), on the screen.
struct TickerBand {
  std::int32_t menu;
  vis::Rect rect;
  const char* why;
};
constexpr TickerBand kTickerBands[] = {
    {-1, {0, 4, 4096, 28}, "the marquee of server announcements, right to left across the top"},
    {14, {159, -29, 1003, -5}, "the fruit machine's news line, right to left above the table"},
    {15, {159, -29, 1003, -5}, "the dice table's news line, right to left above the table"},
};

// The world's planes: the figures and map objects by their depth (10 to 379), with the plates,
// bars and bubbles over them; the HUD and the windows lie above.
constexpr std::int32_t kTopWorldPlane = 379;

constexpr std::int32_t kLeastWindowSide = 8;

// ---- which object queued which entry --------------------------------------------------------

struct Visit {
  const std::uint8_t* pos;    // the queue's command position when the call began or ended
  const SceneObject* object;  // null: between calls
  std::uint16_t serial;
};
std::vector<Visit> g_visits;
std::int32_t g_visitFrame = -1;

void WatchVisit(const SceneObject* o) {
  const std::uint8_t* pos = g_draw.cmdPos;
  if (g_visitFrame != ProbeFrame() || (!g_visits.empty() && pos < g_visits.back().pos)) {
    g_visits.clear();
    g_visitFrame = ProbeFrame();
  }
  g_visits.push_back({pos, o, o != nullptr ? o->serial : std::uint16_t{0}});
}

// The live object that queued the entry (null when none did or it is gone).
SceneObject* QueuedBy(const DrawListEntry* e) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(e);
  auto it = std::upper_bound(g_visits.begin(), g_visits.end(), at,
                             [](const std::uint8_t* p, const Visit& v) { return p < v.pos; });
  if (it == g_visits.begin()) return nullptr;
  const Visit& v = *(it - 1);
  if (v.object == nullptr || !(v.object->stateFlags & kObjLive) || v.object->serial != v.serial) return nullptr;
  return const_cast<SceneObject*>(v.object);
}

// ---- where each text came from ----------------------------------------------------------------

// The text calls of the frame: where the queue stood when each began, the words it drew (read
// then: a caller's buffer may be gone by the check), where they lay (only compared with the text
// table's storage) and how many texts the frame had looked up by then.
struct TextCall {
  const std::uint8_t* pos;
  const char* source;
  std::string words;
  std::size_t lookups;
};
std::vector<TextCall> g_textCalls;
std::int32_t g_textCallFrame = -1;
// The texts the frame looked up in the text table (Text_GetName), in order.
std::vector<std::pair<std::int32_t, const char*>> g_lookups;
std::int32_t g_lookupFrame = -1;

void WatchLookup(std::int32_t id, const char* text) {
  if (g_lookupFrame != ProbeFrame()) {
    g_lookups.clear();
    g_lookupFrame = ProbeFrame();
  }
  g_lookups.emplace_back(id, text);
}

void WatchTextCall(const char* text) {
  const std::uint8_t* pos = g_draw.cmdPos;
  if (g_textCallFrame != ProbeFrame() || (!g_textCalls.empty() && pos < g_textCalls.back().pos)) {
    g_textCalls.clear();
    g_textCallFrame = ProbeFrame();
  }
  g_textCalls.push_back({pos, text, text, g_lookupFrame == ProbeFrame() ? g_lookups.size() : 0});
}

// The text call that queued a glyph entry (null when unknown). The calls are those of the frame
// that queued the draw list (the list and the calls both start again with the next frame's).
const TextCall* TextCallOf(const DrawListEntry* e) {
  const auto* at = reinterpret_cast<const std::uint8_t*>(e);
  auto it = std::upper_bound(g_textCalls.begin(), g_textCalls.end(), at,
                             [](const std::uint8_t* p, const TextCall& c) { return p < c.pos; });
  return it == g_textCalls.begin() ? nullptr : &*(it - 1);
}

// A text's id in the text table, by the first of: the text whose storage the drawn bytes lie in (a
// window that draws the looked-up text itself, or a line of it); the text of the same words the
// frame looked up last before drawing it (a window that copies the text it looked up, or wraps it
// into lines); the one text of the table with those words (a caption looked up when its window
// was made). Words without a double-byte character (numbers, a typed name) are matched only by
// where they lie: too many texts of the table read alike.
class TextIds {
 public:
  std::int32_t Of(const TextCall* call, const std::string& drawn) {
    Refresh();
    if (call != nullptr && call->source != nullptr && !starts_.empty()) {
      auto it = std::upper_bound(starts_.begin(), starts_.end(), call->source,
                                 [](const char* p, const std::pair<const char*, std::int32_t>& s) { return p < s.first; });
      if (it != starts_.begin()) {
        --it;
        if (call->source < it->first + std::strlen(it->first)) return it->second;
      }
    }
    const std::string& words = call != nullptr ? call->words : drawn;
    const bool wide = std::any_of(words.begin(), words.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x81; });
    if (!wide) return -1;
    if (call != nullptr && g_lookupFrame == g_textCallFrame)
      for (std::size_t i = std::min(call->lookups, g_lookups.size()); i-- > 0;) {
        const char* t = g_lookups[i].second;
        if (t != nullptr && (words == t || (words.size() >= 4 && std::strstr(t, words.c_str()) != nullptr)))
          return g_lookups[i].first;
      }
    const auto at = byWords_.find(words);
    return at == byWords_.end() ? -1 : at->second;
  }

 private:
  void Refresh() {
    const IdTextTable& table = Text_GetNameTable();
    const char* first = table.empty() ? nullptr : table.begin()->second;
    if (table.size() == size_ && first == first_) return;
    size_ = table.size();
    first_ = first;
    starts_.clear();
    byWords_.clear();
    for (const auto& [id, text] : table) {
      if (text == nullptr || *text == 0) continue;
      starts_.emplace_back(text, id);
      // Two ids of the same words: neither is named by them.
      auto [at, fresh] = byWords_.try_emplace(text, id);
      if (!fresh && at->second != id) at->second = -1;
    }
    std::sort(starts_.begin(), starts_.end());
    // Two ids sharing one storage: the lower one names it.
    starts_.erase(std::unique(starts_.begin(), starts_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                  starts_.end());
  }

  std::size_t size_ = SIZE_MAX;
  const char* first_ = nullptr;
  std::vector<std::pair<const char*, std::int32_t>> starts_;
  std::unordered_map<std::string, std::int32_t> byWords_;
};
TextIds g_textIds;

// ---- the frame --------------------------------------------------------------------------------

std::string ClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string n = status == 0 && d ? d.get() : type.name();
  // The class's own name, without its namespaces.
  if (const std::size_t at = n.rfind("::"); at != std::string::npos && n.find('<') == std::string::npos)
    n.erase(0, at + 2);
  return n;
}

// A control's id as its window gives it: a word of flags and a number (the battle board's drop-down
// rows are 0x885A0000 | their map) reads in hex, a plain number in decimal.
std::string ControlId(std::int32_t id) {
  if (id >= 0 && id <= 0xFFFF) return std::to_string(id);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<std::uint32_t>(id));
  return hex;
}

vis::Rect ObjectRect(const SceneObject* o) {
  const std::int32_t x = o->x - Gfx_GetCameraX(), y = o->y - Gfx_GetCameraY();
  return {x + o->collideX1, y + o->collideY1, x + o->collideX2, y + o->collideY2};
}

// The object an entry's drawing belongs to: the top of the queuing object's owners.
const SceneObject* RootOf(const SceneObject* o) {
  for (std::int32_t depth = 0; o != nullptr && depth < 16; ++depth) {
    const SceneObject* up = Obj_GetParent(o);
    if (up == nullptr) return o;
    o = up;
  }
  return o;
}

// Places where a window outside the menu registry draws outside its rectangle by design, by the
// window's name (as OtherWindowName gives it), relative to its top-left corner.
struct AllowedOutsideOther {
  const char* window;
  vis::Rect rect;
  const char* why;
};
constexpr AllowedOutsideOther kAllowedOutsideOther[] = {
    // The login window's rectangle is its 400 x 700 frame at (324, 30) of the design; around it
    // the server list's board (64 left of the frame, 520 x 340) with the two headers over it,
    // the logo above, the client version at the screen's bottom-left and the ping frame of the
    // selected server at (800, 600) of the design.
    {"login", {-64, 192, 596, 561}, "server list board and its headers across the frame"},
    {"login", {-60, -30, 440, 80}, "logo across the frame's top"},
    {"login", {-324, 690, 0, 738}, "client version at the screen's bottom-left"},
    {"login", {476, 570, 656, 670}, "ping frame right of the frame"},
    // The receive-mail form's second close button, which the form places at (908, 36).
    {"hFormMenuRecvMail", {908, 36, 928, 56}, "second close button at (908, 36)"},
};

// Controls a window outside the menu registry places over each other (as kAllowedOverlap).
struct AllowedOverlapOther {
  const char* window;
  const char* a;
  const char* b;
  const char* why;
};
constexpr AllowedOverlapOther kAllowedOverlapOther[] = {
    // A framed multi-line edit box: the frame is a text box of the form kit as large as all its
    // lines, made before them, and the lines lie on it.
    {"hFormMenuRecvMail", "button id 0 #2", "edit id *", "the text view's frame under its four lines"},
    {"hFormMenuSendMail", "button id 0 #7", "edit id *", "the text box's frame under its four lines"},
    // The help browser's detail form takes the browser's tab row and close button: tab 4 (88 wide at
    // 360) ends 3 pixels into the close button at 445. Left to right, the four other tabs and the
    // item grid's 36 cells come first, and the go button too while it shows.
    {"hForm_Detail", "button id 0 #41", "button id 0 #42", "page tab 4 into the close button"},
    {"hForm_Detail", "button id 0 #42", "button id 0 #43", "page tab 4 into the close button, go button shown"},
};

// Windows the pregame draws with a plain process of their own (the menu registry never holds
// them): the name each is reported by.
struct PlainWindow {
  ObjectProcessFn process;
  const char* name;
};
const PlainWindow kPlainWindows[] = {
    {&Login_LawWindowProc, "agreement"},
    {&Login_LoginWindowProc, "login"},
    {&Login_LinePopupProc, "line pop-up"},
    {&CharSel_SelectWindowProc, "character select"},
    {&CharSel_CreateWindowProc, "character creation"},
    {&CharSel_SecPassInputProc, "second password"},
    {&CharSel_SecPassChangeProc, "second password change"},
};

// The name of a window the menu registry does not hold (a pregame window, a page or pane a
// window opens beside itself, a form opened by another window); "" for an object that is no
// window.
std::string OtherWindowName(const SceneObject* o) {
  if (V38::MenuWindow* v = V38::MenuWindow::FromObject(o)) return ClassName(typeid(*v));
  if (o->callback == &Menu_DrivenWindowProc || o->callback == &Trade_WindowProc)
    if (MenuWindowBody* b = Menu_GetWindowBody(o)) return ClassName(typeid(*b));
  if (hForm* f = Form_Find(o)) return ClassName(typeid(*f));
  if (o->callback == &Layout_WindowProc)
    if (const LayoutControl* l = Layout_FindWindow(o)) return std::string(l->record.id);
  for (const PlainWindow& w : kPlainWindows)
    if (o->callback == w.process) return w.name;
  return "";
}

struct FrameReader {
  std::vector<std::uint16_t> pixels;
  vis::Frame frame;
  std::unordered_map<const SceneObject*, std::int32_t> windowOf;  // window objects to their index
  std::unordered_map<const SceneObject*, std::int32_t> ownerOf;   // entries' owner objects, numbered
  std::int32_t tipWindow = -1;  // the tooltip's layer among the windows
  std::vector<vis::Rect> origins;  // per window: its object's place (a point), for windows without a rectangle
  std::unordered_map<const ShapeImage*, vis::Rect> shapeBoxes;
  std::vector<std::vector<const DrawListEntry*>> textEntries;  // per text: its glyphs and their shadows
  // Where each entry may paint (its box in its clip); absent: anywhere (the ground, a fill).
  std::unordered_map<const DrawListEntry*, vis::Rect> entryRects;
  // The tabs the kit marks, and whether each is the one shown.
  std::unordered_map<const SceneObject*, bool> kitTabs;

  bool ReadScreen() {
    void* p = nullptr;
    std::int32_t pitch = 0, w = 0, h = 0;
    Gfx_GetScreenSize(&w, &h);
    if (w <= 0 || h <= 0 || Gfx_LockBackSurface(&p, &pitch) != 0 || p == nullptr) return false;
    pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::int32_t y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(p) + y * pitch);
      std::copy(row, row + w, pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
    }
    Gfx_UnlockBackSurface();
    frame.pixels = pixels.data();
    frame.width = w;
    frame.height = h;
    frame.rgb555 = Gfx_IsRgb555() != 0;
    frame.judgeTexts = Gfx_GetFadeLevel() < 1;
    return true;
  }

  void AddScreenTickerBands() {
    for (const TickerBand& t : kTickerBands)
      if (t.menu < 0) frame.tickerBands.push_back(t.rect);
  }

  void ReadWindows() {
    for (std::int32_t id = 0; id < kMenuIdCount; ++id) {
      void* instance = Menu_GetInstance(id);
      if (instance == nullptr) continue;
      auto* w = static_cast<SceneObject*>(instance);
      std::string cls;
      if (V38::MenuWindow* v = V38::FindWindow(instance)) {
        w = v->object();
        cls = ClassName(typeid(*v));
      }
      if (w == nullptr || Obj_GetHandle(w) == 0 || !(w->stateFlags & kObjLive)) continue;
      if (cls.empty()) {
        if (MenuWindowBody* b = Menu_GetWindowBody(w)) cls = ClassName(typeid(*b));
        else if (hForm* f = Form_Find(w)) cls = ClassName(typeid(*f));
      }
      vis::Window win;
      win.name = "menu " + std::to_string(id) + (cls.empty() ? "" : " " + cls);
      win.rect = ObjectRect(w);
      // A window of a pixel or two is a hit point, not a rectangle its drawing keeps to.
      if (win.rect.x2 - win.rect.x1 < kLeastWindowSide || win.rect.y2 - win.rect.y1 < kLeastWindowSide) win.rect = {};
      const std::int32_t life = ElementView(w).lifeState();
      win.settled = (life == MenuWindow_Show || life == MenuWindow_Active) && !(w->stateFlags & kElemHot);
      for (const AllowedOutside& a : kAllowedOutside)
        if (a.menu == id)
          win.allowedOutside.push_back({win.rect.x1 + a.rect.x1, win.rect.y1 + a.rect.y1, win.rect.x1 + a.rect.x2,
                                        win.rect.y1 + a.rect.y2});
      for (const AllowedOverlap& a : kAllowedOverlap)
        if (a.menu == id) win.allowedOverlaps.emplace_back(a.a, a.b);
      for (const TickerBand& t : kTickerBands)
        if (t.menu == id)
          win.tickerBands.push_back({win.rect.x1 + t.rect.x1, win.rect.y1 + t.rect.y1, win.rect.x1 + t.rect.x2,
                                     win.rect.y1 + t.rect.y2});
      // The kit's tab rows: the two tabs of a framed window with tabs.
      if (V38::MenuWindow* v = V38::FindWindow(instance))
        if (auto* tabs = dynamic_cast<V38::SmallBaseMenuTab*>(v)) {
          const bool right = tabs->IsRightTab() != 0;
          if (tabs->leftTab != nullptr) kitTabs[tabs->leftTab] = !right;
          if (tabs->rightTab != nullptr) kitTabs[tabs->rightTab] = right;
        }
      windowOf.emplace(w, static_cast<std::int32_t>(frame.windows.size()));
      const vis::Rect at = ObjectRect(w);
      origins.push_back({at.x1 - w->collideX1, at.y1 - w->collideY1, at.x1 - w->collideX1 + 1, at.y1 - w->collideY1 + 1});
      frame.windows.push_back(std::move(win));
    }
    ReadOtherWindows();
    AddScreenTickerBands();
    // The one tooltip lies over every window at the pointer, on its own plane: a layer of its own,
    // so that it may hang past the window it describes and cover that window's texts, while its
    // own texts are judged as any window's are.
    vis::Window tip;
    tip.name = "tooltip";
    tip.rect = {0, 0, frame.width, frame.height};
    tip.tipLayer = true;
    tipWindow = static_cast<std::int32_t>(frame.windows.size());
    frame.windows.push_back(std::move(tip));
  }

  // The windows outside the menu registry: every live object without an owner that is a window
  // (see OtherWindowName), so that what they draw is theirs and not the world's.
  void ReadOtherWindows() {
    for (std::int32_t slot = 0; slot <= Obj_GetMaximum(); ++slot) {
      SceneObject* o = Obj_GetSlot(slot);
      if (o == nullptr || !(o->stateFlags & kObjLive) || Obj_GetParent(o) != nullptr || windowOf.count(o)) continue;
      const std::string name = OtherWindowName(o);
      if (name.empty()) continue;
      vis::Window win;
      win.name = "window " + name;
      win.rect = ObjectRect(o);
      if (win.rect.x2 - win.rect.x1 < kLeastWindowSide || win.rect.y2 - win.rect.y1 < kLeastWindowSide) win.rect = {};
      const std::int32_t life = ElementView(o).lifeState();
      win.settled = (life == MenuWindow_Show || life == MenuWindow_Active) && !(o->stateFlags & kElemHot);
      for (const AllowedOutsideOther& a : kAllowedOutsideOther)
        if (name == a.window)
          win.allowedOutside.push_back({win.rect.x1 + a.rect.x1, win.rect.y1 + a.rect.y1, win.rect.x1 + a.rect.x2,
                                        win.rect.y1 + a.rect.y2});
      for (const AllowedOverlapOther& a : kAllowedOverlapOther)
        if (name == a.window) win.allowedOverlaps.emplace_back(a.a, a.b);
      windowOf.emplace(o, static_cast<std::int32_t>(frame.windows.size()));
      frame.windows.push_back(std::move(win));
    }
  }

  // The owner of an entry: the top object of its queuing object's owners (-1 when no object
  // queued it). Texts of the world are judged against their own owner's later drawing only.
  std::int32_t OwnerIndex(const SceneObject* queuedBy) {
    const SceneObject* root = RootOf(queuedBy);
    if (root == nullptr) return -1;
    return ownerOf.try_emplace(root, static_cast<std::int32_t>(ownerOf.size())).first->second;
  }

  // The window an object belongs to: itself or the nearest of its owners that is a window.
  std::int32_t WindowIndex(const SceneObject* o) const {
    for (std::int32_t depth = 0; o != nullptr && depth < 16; ++depth, o = Obj_GetParent(o))
      if (auto it = windowOf.find(o); it != windowOf.end()) return it->second;
    return -1;
  }

  // The controls of each window: the objects chained behind its window object that it owns
  // (its sub-windows' included).
  void ReadControls() {
    const ShapeId close = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP");
    for (const auto& [window, index] : windowOf) {
      for (SceneObject* o = window->next; o != nullptr && WindowIndex(Obj_GetParent(o)) == index; o = o->next) {
        if (!(o->stateFlags & kObjLive)) continue;
        if ((o->processCode & 0xFFFF) == kProcScrollBar) {
          // A bar of no size shows no thumb or arrows and takes no click.
          if (ObjectRect(o).empty())
            frame.windows[static_cast<std::size_t>(index)].sizelessBars.push_back(ObjectRect(o));
          continue;
        }
        const std::int32_t kind = Obj_GetKindTag(o);
        if (kind != ElementKind_Button && kind != ElementKind_EditBox && kind != ElementKind_ListCell) continue;
        const vis::Rect r = ObjectRect(o);
        if (r.empty()) continue;
        vis::Control c;
        c.name = std::string(kind == ElementKind_Button ? "button" : kind == ElementKind_EditBox ? "edit" : "cell") +
                 " id " + ControlId(ElementView(o).id());
        c.rect = r;
        c.clickable = Obj_FindHitRect(o) != nullptr;
        c.close = kind == ElementKind_Button && close >= 0 && o->shapeId >= close && o->shapeId < close + 4;
        // The rows of an open drop-down list: a form's list buttons, a layout combo's items (they
        // take the place on the screen only while their combo is open).
        if (kind == ElementKind_Button) {
          const hButton* b = hButton::Find(o);
          const LayoutControl* l = b == nullptr ? Layout_FindElement(o) : nullptr;
          c.openList = (b != nullptr && b->IsOpenListRow()) || (l != nullptr && l->record.custom == CUSTOM_COMBO_CHILD);
          if (b != nullptr) c.picture = b->shape;
          if (l != nullptr && l->record.custom == CUSTOM_COMBO) c.role = vis::Control::kDropDown;
          if (auto t = kitTabs.find(o); t != kitTabs.end()) {
            c.role = vis::Control::kTab;
            c.selected = t->second;
          }
        }
        frame.windows[static_cast<std::size_t>(index)].controls.push_back(std::move(c));
      }
    }
    // A window without a rectangle of its own (a form with no picture) whose place and controls all
    // lie off the screen is parked there on purpose: the help browser opened for its detail only.
    const vis::Rect screen{0, 0, frame.width, frame.height};
    for (std::size_t i = 0; i < origins.size(); ++i) {
      vis::Window& win = frame.windows[i];
      win.parked = win.rect.empty() && vis::Intersect(origins[i], screen).empty() &&
                   std::all_of(win.controls.begin(), win.controls.end(),
                               [&](const vis::Control& c) { return vis::Intersect(c.rect, screen).empty(); });
    }
    // Controls sharing a name (the form toolkit's buttons all say id 0) are told apart by their
    // order in the window, left to right (then top to bottom).
    for (vis::Window& win : frame.windows) {
      std::stable_sort(win.controls.begin(), win.controls.end(), [](const vis::Control& a, const vis::Control& b) {
        return std::tie(a.rect.x1, a.rect.y1) < std::tie(b.rect.x1, b.rect.y1);
      });
      std::map<std::string, std::int32_t> total, seen;
      for (const vis::Control& c : win.controls) ++total[c.name];
      for (vis::Control& c : win.controls)
        if (total[c.name] > 1) c.name += " #" + std::to_string(++seen[c.name]);
    }
  }

  vis::Rect ShapeBox(const DrawListEntry* e) {
    const ShapeImage* s = e->shape;
    auto [it, fresh] = shapeBoxes.try_emplace(s);
    if (fresh) {
      vis::Rect& b = it->second;
      if (s->runCount <= 0 || s->runCount > 1 << 20) {
        b = {-s->hotX, -s->hotY, s->width - s->hotX, s->height - s->hotY};
      } else {
        b = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        const ShapeRun* r = ShapeImage_FirstRun(s);
        for (std::int32_t k = 0; k < s->runCount; ++k) {
          // A run's fields are packed in the shape's bytes: read them by value, never bind them.
          const std::int32_t x = r->x, y = r->y, count = r->count;
          b.x1 = std::min(b.x1, x);
          b.x2 = std::max(b.x2, x + count);
          b.y1 = std::min(b.y1, y);
          b.y2 = std::max(b.y2, y + 1);
          if (r->nextOffset == 0) break;
          r = ShapeRun_Next(r);
        }
        if (b.x1 > b.x2) b = {};
      }
    }
    vis::Rect b = it->second;
    if (e->flags & kDrawZoom) {
      auto scale = [](std::int32_t v, std::int32_t z) { return static_cast<std::int32_t>((std::int64_t{v} * z) >> 16); };
      b = {scale(b.x1, e->zoomX), scale(b.y1, e->zoomY), scale(b.x2, e->zoomX), scale(b.y2, e->zoomY)};
      if (b.x1 > b.x2) std::swap(b.x1, b.x2);
      if (b.y1 > b.y2) std::swap(b.y1, b.y2);
    }
    return {b.x1 + e->x, b.y1 + e->y, b.x2 + e->x, b.y2 + e->y};
  }

  static vis::Glyph GlyphOf(const DrawListEntry* e) {
    const auto* sheet = reinterpret_cast<const GlyphSheetHead*>(e->shape);
    vis::Glyph g;
    g.x = e->x;
    g.y = e->y;
    g.width = std::max(sheet->width, 0);
    g.height = std::max(sheet->height, 0);
    g.alpha.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    if (sheet->data == nullptr) return g;
    const std::uint8_t* cell = sheet->data + std::size_t{e->aux} * g.height * sheet->rowBytes;
    for (std::int32_t y = 0; y < g.height; ++y)
      for (std::int32_t x = 0; x < g.width && (x >> 1) < sheet->rowBytes; ++x) {
        const std::uint8_t b = cell[static_cast<std::size_t>(y) * sheet->rowBytes + (x >> 1)];
        g.alpha[static_cast<std::size_t>(y) * g.width + x] = (x & 1) ? (b & 15) : (b >> 4);
      }
    return g;
  }

  // Texts first (their entries are found among the items by address), then the items.
  void ReadDrawList() {
    const std::vector<DrawnText> texts = CollectDrawnTexts(0, static_cast<std::int32_t>(Gfx_GetHighestPlane()));
    std::unordered_set<const DrawListEntry*> onTip;
    if (tipWindow >= 0 && kTipPlane <= static_cast<std::int32_t>(Gfx_GetHighestPlane()))
      for (const DrawListEntry* e = Gfx_GetPlaneHead(kTipPlane); e != nullptr; e = e->next) onTip.insert(e);
    // A window's tip goes to the tooltip's layer; the HUD's banner shares the plane but no window.
    auto windowOfEntry = [&](const DrawListEntry* e) {
      const std::int32_t w = WindowIndex(QueuedBy(e));
      return w >= 0 && onTip.count(e) ? tipWindow : w;
    };
    std::unordered_map<const DrawListEntry*, std::int32_t> textOf;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const DrawnText& d = texts[i];
      vis::Text t;
      t.utf8 = os::Big5ToUtf8(d.big5.c_str());
      t.colour = static_cast<std::uint16_t>(d.colour & 0xFFFF);
      t.shadowed = !d.shadows.empty();
      t.clip = {d.clip[0], d.clip[1], d.clip[2], d.clip[3]};
      for (const DrawListEntry* g : d.glyphs) {
        t.glyphs.push_back(GlyphOf(g));
        textOf.emplace(g, static_cast<std::int32_t>(i));
      }
      for (const DrawListEntry* s : d.shadows) textOf.emplace(s, static_cast<std::int32_t>(i));
      textEntries.push_back(d.glyphs);
      textEntries.back().insert(textEntries.back().end(), d.shadows.begin(), d.shadows.end());
      t.window = d.glyphs.empty() ? -1 : windowOfEntry(d.glyphs.front());
      t.owner = d.glyphs.empty() ? -1 : OwnerIndex(QueuedBy(d.glyphs.front()));
      t.id = g_textIds.Of(d.glyphs.empty() ? nullptr : TextCallOf(d.glyphs.front()), d.big5);
      frame.texts.push_back(std::move(t));
    }
    const std::int32_t highest = static_cast<std::int32_t>(Gfx_GetHighestPlane());
    for (std::int32_t p = 0; p <= highest; ++p)
      for (const DrawListEntry* e = Gfx_GetPlaneHead(p); e != nullptr; e = e->next) {
        vis::Item it;
        it.window = windowOfEntry(e);
        it.owner = OwnerIndex(QueuedBy(e));
        it.clip = {e->clipX1, e->clipY1, e->clipX2, e->clipY2};
        if (auto t = textOf.find(e); t != textOf.end()) {
          it.text = t->second;
          vis::Text& text = frame.texts[static_cast<std::size_t>(t->second)];
          const auto index = static_cast<std::int32_t>(frame.items.size());
          if (text.firstItem < 0) text.firstItem = index;
          text.lastItem = index;
          text.world = p <= kTopWorldPlane;
        }
        if (e->flags & 0x880000u) {
          const auto* sheet = reinterpret_cast<const GlyphSheetHead*>(e->shape);
          it.box = {e->x, e->y, e->x + sheet->width, e->y + sheet->height};
        } else if (!(e->flags & kDrawGround) && e->shape != nullptr) {
          it.box = ShapeBox(e);
        }
        if (!it.box.empty()) entryRects.emplace(e, vis::Intersect(it.box, it.clip));
        frame.items.push_back(it);
      }
    vis::MarkHandShadows(frame.texts);
  }
};

// The frame rendered again from its draw list, whole or without one text's entries, into a
// buffer of its own: the screen the player saw is left as it is, and the frame's spans are laid
// again as shown once the check is done.
class Ablation {
 public:
  explicit Ablation(FrameReader& r) : reader_(r) {
    const std::int32_t w = r.frame.width, h = r.frame.height;
    if (w <= 0 || h <= 0 || w != Gfx_GetScreenWidth() || h != Gfx_GetScreenHeight()) return;
    target_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    Gfx_RespanDrawList(nullptr, nullptr);
    if (!Render({0, 0, w, h})) return;
    // What was judged is the frame as its draw list paints it (the same pixels as the back surface).
    r.pixels = target_;
    r.frame.pixels = r.pixels.data();
    r.frame.without = [this](std::int32_t text, const vis::Rect& area, std::vector<std::uint16_t>& out) {
      return Without(text, area, out);
    };
    ok_ = true;
  }
  ~Ablation() {
    if (!target_.empty()) Gfx_RespanDrawList(nullptr, nullptr);
  }
  Ablation(const Ablation&) = delete;
  Ablation& operator=(const Ablation&) = delete;
  bool ok() const { return ok_; }

 private:
  // The text's entries, and every entry that paints nothing in the area rendered (only the area
  // is rendered, so only what may reach it is spanned again).
  struct Skip {
    const std::unordered_set<const DrawListEntry*>* text;
    const std::unordered_map<const DrawListEntry*, vis::Rect>* rects;
    vis::Rect area;
  };
  static bool Skipped(const DrawListEntry* e, void* context) {
    const Skip& s = *static_cast<const Skip*>(context);
    if (s.text->count(e) != 0) return true;
    const auto at = s.rects->find(e);
    return at != s.rects->end() && vis::Intersect(at->second, s.area).empty();
  }

  bool Render(const vis::Rect& area) {
    void* oldTarget = nullptr;
    int oldPitch = 0, oldClip[4] = {};
    Gfx_GetRenderTarget(&oldTarget, &oldPitch);
    Gfx_GetClipRect(oldClip);
    Gfx_SetRenderTarget(target_.data(), reader_.frame.width * 2);
    Gfx_SetClipRect(area.x1, area.y1, area.x2, area.y2);
    Gfx_RenderDrawListAlt();
    Gfx_SetClipRect(oldClip[0], oldClip[1], oldClip[2], oldClip[3]);
    Gfx_SetRenderTarget(oldTarget, oldPitch);
    return true;
  }

  bool Without(std::int32_t text, const vis::Rect& area, std::vector<std::uint16_t>& out) {
    const auto& texts = reader_.frame.texts;
    if (text < 0 || static_cast<std::size_t>(text) >= reader_.textEntries.size() || area.empty()) return false;
    skip_.clear();
    for (const DrawListEntry* e : reader_.textEntries[static_cast<std::size_t>(text)]) skip_.insert(e);
    for (const std::int32_t copy : texts[static_cast<std::size_t>(text)].layers)
      if (copy >= 0 && static_cast<std::size_t>(copy) < reader_.textEntries.size())
        for (const DrawListEntry* e : reader_.textEntries[static_cast<std::size_t>(copy)]) skip_.insert(e);
    Skip skip{&skip_, &reader_.entryRects, area};
    Gfx_RespanDrawList(&Skipped, &skip);
    Render(area);
    const std::int32_t w = reader_.frame.width;
    out.resize(static_cast<std::size_t>(area.x2 - area.x1) * static_cast<std::size_t>(area.y2 - area.y1));
    for (std::int32_t y = area.y1; y < area.y2; ++y)
      std::copy(target_.begin() + static_cast<std::ptrdiff_t>(y) * w + area.x1,
                target_.begin() + static_cast<std::ptrdiff_t>(y) * w + area.x2,
                out.begin() + static_cast<std::ptrdiff_t>(y - area.y1) * (area.x2 - area.x1));
    return true;
  }

  FrameReader& reader_;
  std::vector<std::uint16_t> target_;
  std::unordered_set<const DrawListEntry*> skip_;
  bool ok_ = false;
};

}  // namespace

void StartVisibilityWatch() {
  Obj_SetVisitWatch(&WatchVisit);
  Gfx_SetTextCallWatch(&WatchTextCall);
  Text_SetNameLookupWatch(&WatchLookup);
}

std::vector<std::string> HiddenTextReasons(const std::vector<DrawnText>& texts) {
  FrameReader r;
  std::vector<std::string> out(texts.size());
  if (!r.ReadScreen() || !r.frame.judgeTexts) return out;
  r.ReadWindows();
  r.ReadControls();
  r.ReadDrawList();
  const Ablation ablation(r);
  if (!ablation.ok()) return out;
  // A text's own faults, by its first glyph's entry.
  std::unordered_map<const DrawListEntry*, std::string> reasonAt;
  for (const vis::Finding& f : vis::Check(r.frame)) {
    if (f.text < 0 || static_cast<std::size_t>(f.text) >= r.textEntries.size() || r.textEntries[f.text].empty()) continue;
    std::string& reason = reasonAt[r.textEntries[static_cast<std::size_t>(f.text)].front()];
    reason += (reason.empty() ? "" : ", ") + f.reason;
  }
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (!texts[i].glyphs.empty())
      if (auto it = reasonAt.find(texts[i].glyphs.front()); it != reasonAt.end()) out[i] = it->second;
  return out;
}

std::vector<vis::Window> OpenWindowsNow() {
  FrameReader r;
  if (!r.ReadScreen()) return {};
  r.ReadWindows();
  r.ReadControls();
  return std::move(r.frame.windows);
}

std::vector<vis::Finding> CheckVisibleNow(bool windowsOnly) {
  FrameReader r;
  if (!r.ReadScreen()) return {};
  r.ReadWindows();
  r.ReadControls();
  r.ReadDrawList();
  const Ablation ablation(r);
  std::vector<vis::Finding> all = vis::Check(r.frame);
  if (windowsOnly) all.erase(std::remove_if(all.begin(), all.end(), [](const vis::Finding& f) { return f.window < 0; }), all.end());
  (void)ablation;
  return all;
}

}  // namespace uiprobe
