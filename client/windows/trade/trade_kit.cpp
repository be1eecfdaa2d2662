// The trade-window kit (see trade_kit.h).

#include "client/windows/trade/trade_kit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/net/session.h"
#include "client/tables/text_tables.h"
#include "client/world/player_rules.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace {
// Used when Trade_AddPressedButton gets no shape file. The size below counts only when the shape
// lookup fails.
constexpr const char* kPressedButtonShape = "Shape\\Menu\\Btn05_1.SHP";
constexpr std::int32_t kPressedButtonWidth = 60, kPressedButtonHeight = 24;
}  // namespace

// ---- the window's life ----

void TradeWindow::HoldInput(WindowRef& w) {
  // The flag and the inactive state go together: Trade_WindowProc takes an inactive window without
  // the flag as a press to hand to OnInputOff.
  holding_ = true;
  Obj_SetActive(w.object(), 0);
}

void TradeWindow::ReleaseInput(SceneObject* window) {
  // The flag is cleared even for a null window, but input comes back only in the Active life
  // state, so a window in another state is not switched on again.
  holding_ = false;
  if (window != nullptr && ElementView(window).lifeState() == MenuWindow_Active) Obj_SetActive(window, 1);
}

TradeWindow* Trade_GetWindow(const SceneObject* window) {
  // While its Build runs the window still has the driver's own process (the trade process is
  // set once it is built), and the steps a Build calls by the window object must reach the body.
  if (window == nullptr || (window->callback != &Trade_WindowProc && window->callback != &Menu_DrivenWindowProc))
    return nullptr;
  // Null as well for a driven window whose body is not a TradeWindow.
  return dynamic_cast<TradeWindow*>(Menu_GetWindowBody(window));
}

// A page as wide as the screen has no room to move sideways: dragged right or left, its close
// button and title bar would leave the screen at once. It keeps its whole width on the screen
// (moving up and down as any window does).
namespace {
void Trade_KeepFullWidthInside(SceneObject* window) {
  const std::int32_t screenW = Gfx_GetScreenWidth();
  const std::int32_t width = window->collideX2 - window->collideX1;
  if (screenW <= 0 || width < screenW) return;
  ElementView view(window);
  // With a screen of 1024 and a width of 1100, x stays within -76..0. The early return for
  // narrower windows also keeps the lower bound from passing the upper one, which std::clamp
  // requires.
  const std::int32_t x = std::clamp(view.x(), screenW - width, 0);
  if (x == view.x()) return;
  // The object moves by the same distance as the view, measured before setPos replaces the old x.
  window->x += x - view.x();
  view.setPos(x, view.y());
}
}  // namespace

void Trade_WindowProc(SceneObject* window, std::int32_t flags) {
  // With flags of -1 the body is not looked up, so the call goes straight to the driver's
  // procedure.
  TradeWindow* t = flags != -1 ? dynamic_cast<TradeWindow*>(Menu_GetWindowBody(window)) : nullptr;
  if (t != nullptr) {
    if (t->life().deafOffline && Net_IsConnected() == 0 && Menu_HoldDeaf(window)) return;
    ElementView view(window);
    if (view.lifeState() == MenuWindow_Active && !(window->stateFlags & kObjFirstFrame)) {
      Menu_UpdatePosition(window, 0);
      // A negative dragUnlessOpen names no window; otherwise dragging stops while that window
      // exists.
      const bool held = t->life().dragUnlessOpen >= 0 && Menu_Get(t->life().dragUnlessOpen) != nullptr;
      if (t->life().drag && !held && Menu_TrackPress(window)) {
        Hud_ClampWindowPos(window);
        Trade_KeepFullWidthInside(window);
      }
      if (!Obj_IsActive(window)) {
        // A dialog the window opened waits for its answer: nothing to act on.
        if (!t->holdingInput()) {
          const std::int32_t id = view.pressed();
          // Cleared before the handler runs, so one press is not handed over again on the next
          // frame.
          view.pressed() = 0;
          WindowRef ref(window, t);
          // Reset first, so that askingAgain() below reflects only what this OnInputOff call asked
          // for.
          t->ForgetAskAgain();
          t->OnInputOff(ref, id);
          // OnInputOff may have closed the window, opened a dialog or asked to be called again, so
          // each is checked before input returns. When asking again, the window stays inactive and
          // the next pass calls OnInputOff with whatever id is pressed by then, 0 if none.
          if (view.lifeState() == MenuWindow_Active && !t->holdingInput() && !t->askingAgain())
            Obj_SetActive(window, 1);
        }
        // This path returns before the driver's procedure, so it registers the hit rectangle
        // itself.
        Obj_AddHitRect(window);
        return;
      }
    }
  }
  Menu_DrivenWindowProc(window, flags);
}

SceneObject* Trade_BuildWindow(const WindowLayout& layout, std::unique_ptr<TradeWindow> body) {
  SceneObject* w = Menu_BuildWindow(layout, std::move(body));
  // Replaced only after the build; until then Trade_GetWindow recognises the window by the
  // driver's callback.
  if (w != nullptr) w->callback = &Trade_WindowProc;
  return w;
}

// ---- buttons ----

SceneObject* Trade_AddPressedButton(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t id,
                                    std::span<const TradeCaption> captions, const char* shapeFile) {
  const char* file = shapeFile != nullptr ? shapeFile : kPressedButtonShape;
  const ShapeId shape = Shape_LookupName(file);
  std::int32_t textId = 0;
  // The last matching caption wins; without a match the text id stays 0.
  for (const TradeCaption& c : captions)
    if (c.id == id) textId = c.textId;
  return w.Add({.x = x, .y = y, .width = shape >= 0 ? 0 : kPressedButtonWidth,
                .height = shape >= 0 ? 0 : kPressedButtonHeight, .id = id, .shape = shape,
                .frames = shape >= 0 ? 2 : 0, .soundId = 4, .textId = textId});
}

// ---- lists ----

void TradeList::Build(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t columns,
                      std::int32_t rows, std::int32_t cellWidth, std::int32_t cellHeight, std::int32_t rowCount,
                      std::int32_t* shared) {
  listId = id;
  // The control receives the addresses of this object's fields, so the list must not move while
  // the window uses them. With `shared`, the scroll position lives in the caller's integer
  // instead.
  w.Add({.x = x, .y = y, .width = cellWidth, .height = cellHeight, .kind = ControlKind::CellGrid, .listId = id,
         .columns = columns, .rows = rows, .rowCount = rowCount, .scrollBar = true,
         .position = shared != nullptr ? shared : &position,
         .outRecord = &record});
}

void TradeList::SetRows(std::int32_t count) {
  if (record != nullptr) Menu_SetListRows(record, std::max(0, count), nullptr, nullptr, nullptr);
}

void TradeList::Wheel(WindowRef& w) {
  if (record != nullptr) Menu_WheelScrollList(w.object(), record);
}

// ---- amounts ----

SceneObject* TradeAmount::Add(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t maxChars) {
  // One byte is kept for the terminator. A maxChars of zero or less, or beyond the room, falls
  // back to the full room.
  const std::int32_t room = static_cast<std::int32_t>(sizeof text) - 1;
  return w.Add({.x = x, .y = y, .width = width, .height = 17, .id = id, .kind = ControlKind::EditBox, .colour = 1,
                .buffer = text, .maxChars = maxChars > 0 && maxChars < room ? maxChars : room});
}

// Returns 1 for digits and control codes below 32, and 0 for other keys. Of the control codes only
// backspace (8) marks the amount as changed.
std::int32_t TradeAmount::Key(std::int32_t key) {
  if (key >= '0' && key <= '9') {
    changed = true;
    return 1;
  }
  if (key == 8) changed = true;
  return key < 32 ? 1 : 0;
}

void TradeAmount::Show(std::int64_t value) {
  // The box holds ten digits: a larger amount shows as the largest it can hold, not as the
  // first ten digits of its own.
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(std::clamp<std::int64_t>(value, 0, 9999999999)));
  // A value set by the program does not count as an edit by the player.
  changed = false;
}

std::int64_t TradeAmount::Value() const { return std::strtoll(text, nullptr, 10); }

std::int64_t TradeAmount::Clamp(std::int64_t maximum) {
  const std::int64_t v = Value();
  const std::int64_t c = std::clamp<std::int64_t>(v, 0, std::max<std::int64_t>(0, maximum));
  // The text is rewritten only when it is empty or out of range, so valid typing stays as it is:
  // with a maximum of 500, "750" becomes "500" but "007" is left alone. A negative maximum counts
  // as 0.
  if (c != v || text[0] == '\0') std::snprintf(text, sizeof text, "%lld", static_cast<long long>(c));
  return c;
}

// ---- money ----

std::int64_t Trade_AddMoney(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  // A sum overflows only when both terms have the same sign, so the sign of b tells which limit to
  // return.
  if (__builtin_add_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                     : std::numeric_limits<std::int64_t>::min();
  return r;
}

std::int64_t Trade_MulMoney(std::int64_t price, std::int64_t amount) {
  if (price <= 0 || amount <= 0) return 0;
  std::int64_t r = 0;
  if (__builtin_mul_overflow(price, amount, &r)) return std::numeric_limits<std::int64_t>::max();
  return r;
}

bool Trade_MoneyFits(std::int64_t have, std::int64_t add, std::int64_t cap) {
  // As unsigned, a negative `have` or `add` becomes huge and fails against a non-negative cap.
  // Comparing with c - h avoids a sum that could overflow: with 90 held and a cap of 100, 10 fits
  // and 11 does not.
  const auto h = static_cast<std::uint64_t>(have), a = static_cast<std::uint64_t>(add);
  const auto c = static_cast<std::uint64_t>(cap);
  return h <= c && a <= c - h;
}

std::int32_t Trade_FormatMoney(std::int64_t amount, char* out, std::size_t size) {
  if (out == nullptr || size == 0) return 0;
  char digits[32];
  const bool negative = amount < 0;
  // Negating as unsigned also works for the smallest 64-bit value, which has no positive signed
  // counterpart.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  const int n = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(magnitude));
  char text[48];
  std::size_t t = 0;
  if (negative) text[t++] = '-';
  for (int i = 0; i < n; ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one before index
    // 1 and index 4, giving 1,234,567.
    if (i > 0 && (n - i) % 3 == 0) text[t++] = ',';
    text[t++] = digits[i];
  }
  text[t] = '\0';
  // An amount that does not fit gives an empty string and 0, never a shortened number.
  if (t + 1 > size) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, text, t + 1);
  return static_cast<std::int32_t>(t);
}

// ---- throttles ----

bool TradeThrottle::Ready() {
  const std::uint32_t now = Plat_GetTicks();
  // Unsigned subtraction stays right when the tick counter wraps. A refused call leaves `last`
  // alone, so repeated tries do not lengthen the wait.
  if (armed && now - last < intervalMs) return false;
  last = now;
  armed = true;
  return true;
}

std::int32_t TradeThrottle::SecondsLeft() const {
  if (!armed) return 0;
  const std::uint32_t passed = Plat_GetTicks() - last;
  if (passed >= intervalMs) return 0;
  // Rounds up, so 1500 ms left shows as 2 and a running wait never shows 0.
  return static_cast<std::int32_t>((intervalMs - passed + 999) / 1000);
}

// ---- decoders ----

void TradeDecoder::Text(std::size_t field, char* out, std::size_t size) {
  // Taken before the output checks, so the field is requested even when there is no buffer to
  // fill.
  const std::uint8_t* p = Span(field);
  if (out == nullptr || size == 0) return;
  std::memset(out, 0, size);
  if (p == nullptr) return;
  const std::size_t n = std::min(field, size - 1);
  std::memcpy(out, p, n);
  // The copy may have cut a two-byte character in half, so the end is repaired last.
  Obj_FixDbcsEnd(out, static_cast<std::int32_t>(std::strlen(out)));
}

// ---- the standard service window ----

SceneObject* Trade_OpenBase2Window(std::unique_ptr<TradeWindow> body, bool designOffset) {
  // Half of the screen beyond 1024x768 goes on each side: at 1280x1024 both offsets are 128 and
  // the window opens at (173, 173).
  const std::int32_t dx = designOffset ? std::max(0, (Gfx_GetScreenWidth() - 1024) / 2) : 0;
  const std::int32_t dy = designOffset ? std::max(0, (Gfx_GetScreenHeight() - 768) / 2) : 0;
  return Trade_OpenBase2WindowAt(std::move(body), 45 + dx, 45 + dy);
}

SceneObject* Trade_OpenBase2WindowAt(std::unique_ptr<TradeWindow> body, std::int32_t x, std::int32_t y,
                                     std::int32_t focusedEdit) {
  constexpr const char* kBackground = "Shape\\Menu\\010Base2.SHP";
  // Starting values, passed by address so that Menu_ShapeSize can replace them with the
  // background's own size.
  std::int32_t width = 380, height = 510;
  Menu_ShapeSize(kBackground, &width, &height);
  SceneObject* w = Trade_BuildWindow(
      {.x = x, .y = y, .width = width, .height = height, .framed = false, .focusedEdit = focusedEdit}, std::move(body));
  if (w != nullptr) w->shapeId = Shape_LookupName(kBackground);
  return w;
}
