// The chat log and its filter and subtitle forms (see chat_log.h).

#include "client/forms/chat_log.h"
#include "client/forms/alchemy_forms.h"
#include "client/forms/help_browser.h"
#include "client/forms/item_key_form.h"
#include "client/forms/hermetic_soldiers.h"
#include "client/forms/prize_wheel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <string>

#include "client/forms/auction_forms.h"
#include "client/forms/chat_links.h"
#include "client/forms/form.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/chat_frame.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "client/world/util_format.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"

namespace {

// Keeps the chat lines in lists by channel and shows them in the chat frame and in a wide strip at
// the right of the screen. Form_AddChatLine derives the list from the colour, puts the time in
// front and cuts the line twice, for the narrow and the wide view; each piece goes to its own list
// and to the all list. The tab row picks the list shown, through Form_ChooseChatTab. Everything
// shares g_log, and Form_OpenFilterMsg must run with the chat's scroll bar before tab changes can
// move that bar.
constexpr std::int32_t kSystemColour = 63187;
constexpr std::int32_t kLinkColour = 2047, kTimeColour = 65512, kLogFill = 8452;
constexpr std::int32_t kRowPitch = 17, kRowHeight = 16;
constexpr std::int32_t kTabFirstId = 34938, kTabFirstText = 21402;
constexpr std::int32_t kSubtitleClose = 43520, kSubtitleNail = 43521, kStripWidth = 20;
// Indexed by tab, for the filter tabs only: the all tab has no entry, so Form_ChooseChatTab reads
// this in its other branch.
constexpr std::int32_t kTabChannel[9] = {0, 0, 1, 2, 3, 5, 8, 0, 0};

// One row as cut to a view's width; only the first piece of a chat line carries the time.
struct LogLine {
  std::string text;
  std::int32_t colour = 0;
};
using LogList = std::deque<LogLine>;
// A row drawn by Form_LayoutChatLines, in screen coordinates for the mouse tests. Its text still
// holds the link's slot, which the tooltip needs.
struct VisibleLine {
  std::string text;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

class hForm_WideSubtitle;

struct ChatLog {
  std::array<LogList, kChatLogLists> narrow, wide;
  // Counted in characters, not pixels; lines are cut to it when they are added, so a later change
  // does not recut stored rows.
  std::int32_t wideWidth = 40;
  std::int32_t tab = kChatLogAllTab;
  // 0 means no blinking; from 1 on it counts the tab row's paints.
  std::array<std::int32_t, kChatLogLists> blink{};
  bool nextTab = false;
  hForm_WideSubtitle* subtitle = nullptr;
  // Outlives the subtitle window, so that a reopened one can take up the pinned state again.
  bool pinned = false;
  ObjectHandle chatScroll = 0;
  std::array<VisibleLine, kChatLogVisible> visible{};
};
ChatLog g_log;

// Looks the bar up by handle on each call, so callers have to allow for null.
SceneObject* LogChatScroll() { return g_log.chatScroll != 0 ? Obj_FromHandle(g_log.chatScroll) : nullptr; }

bool LogStartsWithBracket(const char* text) { return text != nullptr && text[0] == '('; }

// A text whose third byte is ":" and sixth a blank starts with its time.
bool LogHasTime(const std::string& text) { return text.size() >= 6 && text[2] == ':' && text[5] == ' '; }

void LogAppend(LogList& list, const std::string& piece, std::int32_t colour) {
  list.push_back({piece, colour});
  while (list.size() > static_cast<std::size_t>(kChatLogLimit)) list.pop_front();
}

// Cuts the line into pieces that fit `characters` cells and appends them to lists b and 9.
void LogStore(std::array<LogList, kChatLogLists>& store, std::int32_t b, const std::string& line, std::int32_t colour,
           std::int32_t characters) {
  std::size_t at = 0;
  while (at < line.size()) {
    std::int32_t n = Hud_FitTextLength(line.c_str() + at, 1, std::max(1, characters));
    // At least one byte is taken each time round; with a length of 0 the loop would never end.
    if (n <= 0) n = 1;
    const std::string piece = line.substr(at, static_cast<std::size_t>(n));
    LogAppend(store[static_cast<std::size_t>(b)], piece, colour);
    // Form_ChatLogChannel returns 0 to 8, never the all list, so no piece lands there twice.
    LogAppend(store[kChatLogAllTab], piece, colour);
    at += static_cast<std::size_t>(n);
  }
}

std::int32_t LogScreenWidth() {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  return w;
}
std::int32_t LogScreenHeight() {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  return h;
}

void LogComputeWideWidth() {
  const std::int32_t w = LogScreenWidth();
  // The result matches what the strip computes for itself when it opens at screen width minus 24.
  // For a width of 1280: 1280 - 640 - 134 = 506 pixels, and 506 / 8.4 gives 60 characters.
  g_log.wideWidth = std::max(1, static_cast<std::int32_t>((w - w / 2 - 134) / 8.4));
}

class hForm_WideSubtitle : public hForm {
 public:
  ~hForm_WideSubtitle() override {
    // Cleared only while it still points here, so a newer window's entry stays.
    if (g_log.subtitle == this) g_log.subtitle = nullptr;
  }
  void OnShown() override {
    g_log.subtitle = this;
    SceneObject* w = window();
    if (w == nullptr) return;
    // This is the width of the log area, which lies to the left of the strip; the window itself is
    // only the strip until it is pinned.
    width_ = w->x - LogScreenWidth() / 2 - 110;
    // The strip is as wide as its close button (20), which a 19-wide strip left a column out of.
    height_ = LogScreenHeight() - w->y - 240;
    SetHitSize(kStripWidth, height_);
    movable = 1;
    g_log.wideWidth = std::max(1, static_cast<std::int32_t>(width_ / 8.4));
    visibleRows_ = std::max(1, height_ / kRowPitch);
    close_ = new hButton(this, this);
    close_->id = kSubtitleClose;
    close_->Create(0, 0, "Shape\\Menu\\Btn06_1.SHP", 2);
    scroll_ = new hScroll(this);
    // The bar's track ends 6 rows sooner than H - 62, so its down arrow ends where the nail
    // button starts (H - 18) instead of covering the nail's top.
    scroll_->Create(1, 18, height_ - 68, 1, false, visibleRows_);
    scroll_->SetWheelArea(0, 0, 20, height_);
    nail_ = new hButton(this, this);
    nail_->id = kSubtitleNail;
    nail_->Create(0, height_ - 18, "Shape\\Menu\\btnNail.SHP", 2);
    UpdateScroll();
    // pinned_ starts false in a new window, so one toggle restores the earlier pin. This has to
    // follow the creation of the buttons and the bar, because TogglePinned moves them.
    if (g_log.pinned) {
      g_log.pinned = false;
      TogglePinned();
    }
  }
  void TogglePinned() {
    SceneObject* w = window();
    if (w == nullptr) return;
    pinned_ = !pinned_;
    g_log.pinned = pinned_;
    if (pinned_) {
      // The window moves left by the log's width and its children move right by the same amount,
      // so they stay put on screen. With x 1256 and width 506 the window goes to 750, and the
      // close button stays at 750 + 506 = 1256.
      SetPos(w->x - width_, w->y);
      // The buttons and the bar stand in the strip right of the log: the window holds them.
      SetHitSize(width_ + kStripWidth, height_);
      close_->SetPos(width_, 0);
      nail_->SetPos(width_, height_ - 18);
      nail_->SetShape("Shape\\Menu\\btnNail2.SHP");
      scroll_->SetPos(width_ + 1, 18);
      scroll_->SetWheelArea(0, 0, width_, height_);
    } else {
      SetPos(w->x + width_, w->y);
      SetHitSize(kStripWidth, height_);
      close_->SetPos(0, 0);
      nail_->SetPos(0, height_ - 18);
      nail_->SetShape("Shape\\Menu\\btnNail.SHP");
      scroll_->SetPos(1, 18);
      scroll_->SetWheelArea(0, 0, 20, height_);
    }
    // The next 16 calls of Paint draw nothing, the buttons and the bar included.
    paintDelay_ = 16;
  }
  void UpdateScroll() {
    SceneObject* bar = scroll_ != nullptr ? scroll_->object() : nullptr;
    if (bar == nullptr) return;
    const std::int32_t n = Form_ChatLogCount(g_log.tab, 1);
    const std::int32_t old = Obj_GetScrollLength(bar);
    if (old == n) return;
    const std::int32_t position = Obj_GetValue(bar);
    // A reader who has scrolled up keeps the position; one at the end follows new rows. With 20
    // visible rows and a length growing from 50 to 51, position 30 moves to 31, while position 10
    // stays.
    const std::int32_t next = position + visibleRows_ < old ? position : std::max(n - visibleRows_, 0);
    Obj_SetScroll(bar, n, next, 0, 0, 0);
    // The widget keeps its own copy of the position, so it is read back from the bar after the
    // change.
    scroll_->position = Obj_GetValue(bar);
  }
  void OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) override {
    if (message != kFormButton) return;
    if (wparam == kSubtitleClose) Menu_Close(MenuId_WideSubtitle);
    if (wparam == kSubtitleNail) TogglePinned();
  }
  void Paint() override {
    if (paintDelay_ > 0) {
      --paintDelay_;
      return;
    }
    SceneObject* w = window();
    if (w == nullptr) return;
    // A pinned window begins at the log's left edge; otherwise its x is that of the strip, and the
    // log begins width_ further left.
    const std::int32_t left = pinned_ ? w->x : w->x - width_, top = w->y;
    // A covering fill: a see-through one let the sky and the ground wash out the light lines.
    Menu_FillBox(left, top, left + width_, top + height_, w->plane, kLogFill, kFillSolid);
    SceneObject* bar = scroll_ != nullptr ? scroll_->object() : nullptr;
    const std::int32_t from = bar != nullptr ? Obj_GetValue(bar) : 0;
    const LogList& list = g_log.wide[static_cast<std::size_t>(g_log.tab)];
    for (std::int32_t k = 0; k < visibleRows_; ++k) {
      const std::size_t i = static_cast<std::size_t>(from + k);
      // The bar's position may leave fewer rows than fit, so drawing ends with the list.
      if (i >= list.size()) break;
      const LogLine& line = list[i];
      const std::int32_t y = top + 2 + kRowPitch * k;
      // An entry is one row: a "#" in it (the party channel's mark) is shown, never taken as a
      // line break over the next entry. Its time stands in its own colour before the text
      // rather than drawn again over it.
      std::int32_t x = left + 3;
      const char* text = line.text.c_str();
      // For "12:05 Hello" the time "12:05" is drawn first, x moves on by the width of "12:05 "
      // with its blank, and "Hello" follows in the line's colour.
      if (LogHasTime(line.text)) {
        const std::string time = line.text.substr(0, 5);
        Text_Draw(1, kTextHashDrawn, x, y, time.c_str(), w->plane, 0, 0, 0, 300000, 300000, kTimeColour);
        x += Text_MeasureWidth(line.text.substr(0, 6).c_str(), 1, 1);
        text += 6;
      }
      Text_Draw(1, kTextHashDrawn, x, y, text, w->plane, 0, 0, 0, 300000, 300000,
                static_cast<std::uint32_t>(line.colour));
    }
    // Drawn after the fill and the rows, so the bar is not covered by them.
    if (scroll_ != nullptr) scroll_->Paint();
    hForm::Paint();
  }
  // Left empty so that the close key does not close the strip; its button does.
  void OnCloseKey() override {}
  void OnDestroy() override {
    if (g_log.subtitle == this) g_log.subtitle = nullptr;
  }

 private:
  std::int32_t width_ = 0, height_ = 0, visibleRows_ = 1;
  hButton* close_ = nullptr;
  hButton* nail_ = nullptr;
  hScroll* scroll_ = nullptr;
  bool pinned_ = false;
  std::int32_t paintDelay_ = 0;
};

void LogUpdateSubtitle() {
  if (g_log.subtitle != nullptr) g_log.subtitle->UpdateScroll();
}

class hForm_FilterMsg : public hForm {
 public:
  void OnShown() override {
    for (std::int32_t i = 0; i < kChatLogLists; ++i) {
      auto* b = new hButton(this, this);
      b->id = kTabFirstId + i;
      const char* caption = Text_GetName(kTabFirstText + i);
      b->SetCaption(caption != nullptr ? caption : "");
      b->Create(455 + 28 * i, 595, "Shape\\Menu\\btn14_1.SHP", 2);
      tabs_[static_cast<std::size_t>(i)] = b;
    }
    // Choosing the current tab again brings the chat's scroll bar and the ring's channel into line
    // with it.
    Form_ChooseChatTab(g_log.tab);
  }
  void OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) override {
    if (message == kFormButton && wparam >= kTabFirstId && wparam < kTabFirstId + kChatLogLists)
      Form_ChooseChatTab(static_cast<std::int32_t>(wparam - kTabFirstId));
  }
  void Paint() override {
    SceneObject* w = window();
    if (w == nullptr) return;
    const bool inside = Menu_IsMouseInRect(w->x + 455, w->y + 595, 280, 28);
    // Runs between 0 and 8, one step per paint: down to 0 while the mouse is over the tab row, up
    // to 8 once it has left.
    slide_ += inside ? (slide_ > 0 ? -1 : 0) : (slide_ < 8 ? 1 : 0);
    for (std::int32_t i = 0; i < kChatLogLists; ++i) {
      hButton* b = tabs_[static_cast<std::size_t>(i)];
      if (b == nullptr) continue;
      std::int32_t& blink = g_log.blink[static_cast<std::size_t>(i)];
      // Pulses for paints below 180, then stays highlighted until Form_ChooseChatTab sets the
      // counter back to 0.
      if (blink > 0) {
        ++blink;
        b->SetPulse(blink < 180);
        b->SetHighlight(blink >= 180);
      } else {
        b->SetPulse(false);
        b->SetHighlight(false);
      }
      std::int32_t bx = 0, by = 0;
      b->GetPos(&bx, &by, false);
      // The chosen tab stands 8 pixels above the others. With the mouse away its target is 587 + 8
      // = 595 and theirs 603; the button moves there one pixel per paint.
      const std::int32_t target = (i == g_log.tab ? 587 : 595) + slide_;
      if (by != target) b->SetPos(bx, by + (by < target ? 1 : -1));
    }
    if (g_log.nextTab) {
      g_log.nextTab = false;
      // After the all tab the round starts again at tab 0.
      Form_ChooseChatTab(g_log.tab >= kChatLogAllTab ? 0 : g_log.tab + 1);
    }
    hForm::Paint();
  }
  void OnCloseKey() override {}

 private:
  std::array<hButton*, kChatLogLists> tabs_{};
  std::int32_t slide_ = 0;
};

}  // namespace

std::int32_t Form_ChatLogChannel(std::int32_t colour, const char* text) {
  // Tested before the channel lookup, so this colour goes to list 8 whatever the lookup would say.
  if (colour == kSystemColour) return 8;
  switch (Win_Chat_ChannelOfColour(colour)) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 7;
    // This channel and channel 8 are split by the text: with a leading "(" they go to lists 5 and
    // 6, otherwise, or when the text is null, both go to list 0.
    case 5: return LogStartsWithBracket(text) ? 5 : 0;
    case 7: return 0;
    case 8: return LogStartsWithBracket(text) ? 6 : 0;
    default: return 8;
  }
}

// A null text adds nothing and only refreshes the bar, which is how Form_ChooseChatTab uses it.
// The result is 1 while a filter tab is chosen, 0 on the all tab.
std::int32_t Form_AddChatLine(const char* text, std::int32_t colour, SceneObject* chatScroll) {
  const bool filtered = g_log.tab != kChatLogAllTab;
  const bool added = text != nullptr;
  if (added) {
    const std::int32_t b = Form_ChatLogChannel(colour, text);
    const std::tm now = Win_Util_LocalTime(0);
    char line[600];
    Text_FormatSafe(line, sizeof line, "%02d:%02d %s", {now.tm_hour, now.tm_min, text});
    LogStore(g_log.narrow, b, line, colour, Win_Chat_GetRing().wrapWidth);
    LogStore(g_log.wide, b, line, colour, g_log.wideWidth);
    // Only a filter tab makes other tabs blink, and a counter already running is not started
    // again.
    if (filtered && b != g_log.tab && g_log.blink[static_cast<std::size_t>(b)] == 0)
      g_log.blink[static_cast<std::size_t>(b)] = 1;
    LogUpdateSubtitle();
    // A line for another list leaves the bar alone. On the all tab this return is taken for every
    // added line.
    if (b != g_log.tab) return filtered ? 1 : 0;
  }
  if (chatScroll != nullptr) {
    const std::int32_t n = Form_ChatLogCount(g_log.tab, 0);
    const std::int32_t length = Obj_GetScrollLength(chatScroll), position = Obj_GetValue(chatScroll);
    std::int32_t next = std::max(n - kChatLogVisible, 0);
    // A new line keeps the position unless the bar stood at its end, where length equals position
    // plus kChatLogVisible; then, as after a tab change, the last rows are shown.
    if (added && length != position + kChatLogVisible) next = position;
    if (length != n) Obj_SetScroll(chatScroll, n, next, 0, 0, 0);
  }
  return filtered ? 1 : 0;
}

std::int32_t Form_LayoutChatLines(SceneObject* element, std::int32_t x, std::int32_t y, std::int32_t width) {
  // On the all tab nothing is drawn or recorded here, and 0 tells the caller so.
  if (g_log.tab == kChatLogAllTab) return 0;
  // Emptied before the element is checked, so rows from an earlier layout can no longer be hit by
  // the mouse.
  g_log.visible = {};
  if (element == nullptr) return 1;
  SceneObject* bar = LogChatScroll();
  const std::int32_t from = bar != nullptr ? Obj_GetValue(bar) : 0;
  const LogList& list = g_log.narrow[static_cast<std::size_t>(g_log.tab)];
  for (std::int32_t k = 0; k < kChatLogVisible; ++k) {
    const std::size_t i = static_cast<std::size_t>(from + k);
    if (i >= list.size()) break;
    const LogLine& line = list[i];
    VisibleLine& v = g_log.visible[static_cast<std::size_t>(k)];
    // "12:05 Bob: hi" is shown here as "Bob: hi"; the stored line keeps its time.
    v.text = LogHasTime(line.text) ? line.text.substr(6) : line.text;
    v.x = element->x + x;
    v.y = element->y + y + kRowPitch * k;
    v.width = width;
    v.height = kRowHeight;
    const bool link = Form_HasItemLink(v.text.c_str()) != 0;
    // The display text sits in one shared buffer that the next call overwrites, so it is drawn at
    // once and never stored.
    const char* shown = link ? Form_ItemLinkDisplayText(v.text.c_str()) : v.text.c_str();
    Menu_DrawTextDefault(element, shown, x, y + kRowPitch * k, width, kRowHeight, 1, 0x40000000u,
                         static_cast<std::uint32_t>(link ? kLinkColour : line.colour), 2, 0, 3);
  }
  return 1;
}

namespace {
const VisibleLine* LogLineAtMouse() {
  for (const VisibleLine& v : g_log.visible)
    if (!v.text.empty() && Menu_IsMouseInRect(v.x, v.y, v.width, v.height)) return &v;
  return nullptr;
}
}  // namespace

const char* Form_ChatLineAtMouse() {
  // Null means the all tab is chosen, whereas an empty string means that no filtered row is under
  // the mouse.
  if (g_log.tab == kChatLogAllTab) return nullptr;
  const VisibleLine* v = LogLineAtMouse();
  return v != nullptr ? Form_ItemLinkDisplayText(v->text.c_str()) : "";
}

std::int32_t Form_ChatItemLinkAtMouse(std::int32_t x, std::int32_t y) {
  if (g_log.tab == kChatLogAllTab) return 0;
  for (const VisibleLine& v : g_log.visible)
    if (!v.text.empty() && Menu_IsMouseInRect(v.x, v.y, v.width, v.height)) Form_ItemLinkTooltip(x, y, v.text.c_str());
  // Reports that a filter tab is chosen, whether or not a tooltip was shown.
  return 1;
}

// Only raises a flag: the tab row's next Paint moves on to the following tab and clears it, so
// several calls before that count as one.
void Form_SetChatTabBlink() { g_log.nextTab = true; }

std::int32_t Form_ChatLogCount(std::int32_t channel, std::int32_t wide) {
  if (channel < 0 || channel >= kChatLogLists) return 0;
  return static_cast<std::int32_t>((wide ? g_log.wide : g_log.narrow)[static_cast<std::size_t>(channel)].size());
}

std::string Form_ChatLogEntry(std::int32_t channel, std::int32_t wide, std::int32_t index, std::int32_t* colour) {
  if (channel < 0 || channel >= kChatLogLists) return {};
  const LogList& list = (wide ? g_log.wide : g_log.narrow)[static_cast<std::size_t>(channel)];
  // The caller's colour is left untouched when the index is out of range.
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return {};
  if (colour != nullptr) *colour = list[static_cast<std::size_t>(index)].colour;
  return list[static_cast<std::size_t>(index)].text;
}

std::int32_t Form_ChatLogTab() { return g_log.tab; }

void Form_ChooseChatTab(std::int32_t tab) {
  if (tab < 0 || tab >= kChatLogLists) return;
  g_log.tab = tab;
  if (tab == kChatLogAllTab) {
    if (SceneObject* bar = LogChatScroll()) {
      // On the all tab the bar's length comes from the chat ring, not from the lists here.
      const std::int32_t n = Win_Chat_GetRing().count;
      Obj_SetScroll(bar, n, std::max(n - kChatLogVisible, 0), 0, 0, 0);
    }
  } else {
    Form_AddChatLine(nullptr, 0, LogChatScroll());
    // Choosing the all tab leaves the ring's channel as it was.
    Win_Chat_GetRing().channel = kTabChannel[tab];
  }
  g_log.blink[static_cast<std::size_t>(tab)] = 0;
  LogUpdateSubtitle();
}

std::int32_t Form_ChatTabBlink(std::int32_t tab) {
  return tab >= 0 && tab < kChatLogLists ? g_log.blink[static_cast<std::size_t>(tab)] : 0;
}

std::int32_t Form_ChatLogWideWidth() { return g_log.wideWidth; }

void* Form_OpenFilterMsg(void* chatScroll) {
  // Gives lines that arrive before the strip is first opened a width to be cut to.
  LogComputeWideWidth();
  auto* scroll = static_cast<SceneObject*>(chatScroll);
  g_log.chatScroll = scroll != nullptr ? Obj_GetHandle(scroll) : 0;
  // Places a 1024 by 768 layout in the lower right corner: on a 1280 wide screen x is 256, so the
  // first tab stands at 256 + 455 = 711.
  return Form_Open<hForm_FilterMsg>(
      {.x = LogScreenWidth() - 1024, .y = LogScreenHeight() - 768, .designScreen = false, .width = 1, .height = 1});
}

void* Form_OpenWideSubtitle(void*) {
  // The size given here is provisional: OnShown works out the height from the screen and sets the
  // hit area.
  return Form_Open<hForm_WideSubtitle>(
      {.x = LogScreenWidth() - 24, .y = 140, .designScreen = false, .width = 19, .height = 1});
}

void Form_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_FilterMsg, &Form_OpenFilterMsg, nullptr);
  Menu_SetWindowFunctions(MenuId_WideSubtitle, &Form_OpenWideSubtitle, nullptr);
  Form_LinkAuctionWindows();
  Form_RegisterHelpWindows();
  Form_RegisterItemKeyWindows();
  Form_RegisterWheelWindows();
  Form_RegisterAlchemyWindows();
  Form_RegisterHermeticWindows();
}

bool Form_WideSubtitleOpen() { return g_log.subtitle != nullptr; }

// Besides the lists this forgets the subtitle pointer and the chat bar's handle;
// Form_OpenFilterMsg sets the handle again.
void Form_ResetChatLog() { g_log = ChatLog{}; }
