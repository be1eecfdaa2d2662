#pragma once
// The trade-window kit: what the C-style windows of trade, shops and enhancement share, on the
// window driver of client/menu/kit/window_driver.h (one life driver for every C-style window; this
// kit only adds what these windows have in common). A trade window is a TradeWindow body opened
// with `Trade_OpenWindow`; its process is `Trade_WindowProc`, which hands every state to the
// driver except the trade windows' own rules:
//   - deaf while the game server is down (drawn and in place, no input, nothing acted on);
//   - drag with the press and clamp to the screen (`drag`);
//   - a button's press switches the input off and reaches `OnInputOff` (the id in the pressed
//     word, 0 for an edit box's Enter or Esc); the input comes back on afterwards unless the
//     window holds it for a dialog (`HoldInput` until the dialog's answer calls `ReleaseInput`);
//   - no slide (closing goes straight to destroy) unless the layout slides.
//
// How a trade window is written (the name box, name_box.cpp, is one that runs):
//
//   struct GiftWindow : TradeWindow {
//     GiftWindow() : TradeWindow({.drag = true}) {}
//     TradeAmount amount;                                 // digits only, clamped
//     TradeThrottle send{2000};                           // one request per two seconds
//     void Build(WindowRef& w) override {
//       Trade_AddPressedButton(w, 30, 60, kOk, kServiceCaptions);     // caption by id
//       amount.Add(w, kAmount, 40, 30, 80);
//     }
//     void Draw(WindowRef& w) override { w.Text(Text_GetName(kTitle), 0, 10, 180, 16); }
//     void OnInputOff(WindowRef& w, std::int32_t id) override {
//       if (id == kOk && send.Ready()) {
//         if (!Trade_MoneyFits(World_GetMoney(), amount.Value(), kTradeMoneyCap)) return;
//         Dlg_ShowMessage(3, 1, text, this, &Confirmed, -1);
//         HoldInput(w);                                   // until Confirmed calls ReleaseInput
//       }
//     }
//     std::int32_t OnEditKey(WindowRef&, std::int32_t id, std::int32_t key) override {
//       return id == kAmount ? amount.Key(key) : 1;
//     }
//   };
//   void* OpenGift(void*) { return Trade_OpenWindow<GiftWindow>({.x = 45, .y = 45, .width = 200, .height = 100}); }
//
// Received payloads are decoded with `TradeDecoder` (engine/platform/byte_reader.h) with the
// length checked first. Main thread only.

#include <cstdint>
#include <span>

#include "client/menu/kit/window_driver.h"
#include "engine/platform/byte_reader.h"

struct ListOptionRecord;

struct TradeLife {
  bool drag = false;           // the player drags the window; it is kept on the screen
  std::int32_t dragUnlessOpen = -1;  // a menu id: no dragging while that menu is open
  bool deafOffline = true;     // no input while the game server is down
};

class TradeWindow : public MenuWindowBody {
 public:
  explicit TradeWindow(TradeLife life = {}) : life_(life) {}
  // A press (or an edit box's Enter or Esc) switched the input off; `id` is the pressed word (0
  // when none). The default hands a non-zero id to OnPressed.
  virtual void OnInputOff(WindowRef& w, std::int32_t id) {
    if (id != 0) OnPressed(w, id);
  }
  // Keeps the input off until ReleaseInput (a dialog the window opened waits for its answer);
  // OnInputOff is not called meanwhile.
  void HoldInput(WindowRef& w);
  void ReleaseInput(SceneObject* window);
  bool holdingInput() const { return holding_; }
  // Leaves the input off for one more frame, in which OnInputOff is asked again (with id 0).
  void AskAgain() { again_ = true; }
  bool askingAgain() const { return again_; }
  void ForgetAskAgain() { again_ = false; }
  const TradeLife& life() const { return life_; }

 private:
  TradeLife life_;
  bool holding_ = false;
  bool again_ = false;
};

// The process of every trade window.
void Trade_WindowProc(SceneObject* window, std::int32_t flags);
// Builds the window of `layout` with the body and gives it the trade process; null when none.
SceneObject* Trade_BuildWindow(const WindowLayout& layout, std::unique_ptr<TradeWindow> body);
template <class Body, class... Args>
SceneObject* Trade_OpenWindow(const WindowLayout& layout, Args&&... args) {
  return Trade_BuildWindow(layout, std::make_unique<Body>(std::forward<Args>(args)...));
}
// The trade body of a window (null for other windows).
TradeWindow* Trade_GetWindow(const SceneObject* window);

// ---- side windows ----
// The request a side window is opened with beside another (the equipment item window beside the
// shop, the mail or a stall visit; the synthesis picker beside the synthesis window): a context
// value and the callback its close button calls with it (null: the close button only closes).
// The opener keeps the request alive while the side window is open; the window copies it.
struct TradeSideRequest {
  std::int32_t argument = 0;
  void (*close)(std::int32_t argument) = nullptr;
};

// ---- buttons that write their id into the pressed word, captioned by id ----
struct TradeCaption {
  std::int32_t id;
  std::int32_t textId;
};
// The NPC services' and the name box's captions: 1 OK (16), 2 Cancel (17), 3 (20392).
inline constexpr TradeCaption kServiceCaptions[] = {{1, 16}, {2, 17}, {3, 20392}};
// A two-frame button of `shapeFile` (the standard "Shape\Menu\Btn05_1.SHP" when null), click
// sound 4, whose click writes `id` into the window's pressed word and switches its input off;
// its caption is the text of the table's row for the id (none when the table has none).
SceneObject* Trade_AddPressedButton(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t id,
                                    std::span<const TradeCaption> captions, const char* shapeFile = nullptr);

// ---- scrolled lists ----
// A grid of cells over a row count with its scroll bar, scrolled by the wheel over the grid.
struct TradeList {
  std::int32_t listId = 0;
  std::int32_t position = 0;  // first row shown
  ListOptionRecord* record = nullptr;
  // Cells of `columns` x `rows` at (x, y) of cellWidth x cellHeight; they draw and click through
  // the body's DrawCell and OnCell. `shared` binds the scroll to a position that outlives the
  // window (the bag's) instead of `position`.
  void Build(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t columns, std::int32_t rows,
             std::int32_t cellWidth, std::int32_t cellHeight, std::int32_t rowCount, std::int32_t* shared = nullptr);
  void SetRows(std::int32_t count);
  // Call from OnFrame.
  void Wheel(WindowRef& w);
};

// ---- the digit-only amount edit ----
struct TradeAmount {
  char text[11] = "0";
  bool changed = false;
  // The box takes at most `maxChars` digits (all the text holds when 0).
  SceneObject* Add(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t maxChars = 0);
  // The key filter of the box: digits and control keys pass (and mark the amount changed),
  // anything else is refused (0).
  std::int32_t Key(std::int32_t key);
  std::int64_t Value() const;
  // Shows `value` (0 when negative) as the box's text, not counted as typed.
  void Show(std::int64_t value);
  // Keeps the amount within 0..maximum, rewriting the text when it was outside.
  std::int64_t Clamp(std::int64_t maximum);
};

// ---- money ----
inline constexpr std::int64_t kTradeMoneyCap = 2000000000;
inline constexpr std::int64_t kTradeMoneyCapLow = 1500000000;
// a + b in 64 bits, saturated at the int64 limits.
std::int64_t Trade_AddMoney(std::int64_t a, std::int64_t b);
// price x amount in 64 bits, saturated; negative inputs count as 0.
std::int64_t Trade_MulMoney(std::int64_t price, std::int64_t amount);
// Whether `have` plus `add` stays within `cap` (both taken as unsigned amounts).
bool Trade_MoneyFits(std::int64_t have, std::int64_t add, std::int64_t cap);
// The amount with thousands commas ("1,234,567"); answers the length written (the buffer is
// always terminated; a too-small buffer gets "").
std::int32_t Trade_FormatMoney(std::int64_t amount, char* out, std::size_t size);

// ---- throttles ----
// One press per interval (ticks of the platform clock).
struct TradeThrottle {
  std::uint32_t intervalMs;
  std::uint32_t last = 0;
  bool armed = false;
  // true (and the interval starts again) when the last accepted press is long enough ago.
  bool Ready();
  // Whole seconds (rounded up) left of the interval; 0 when ready.
  std::int32_t SecondsLeft() const;
};

// ---- decoders ----
// A decoder over a received payload: takes `minimum` bytes at least (shorter: ok() is false
// and nothing should be read), reads through the ByteReader.
class TradeDecoder : public ByteReader {
 public:
  TradeDecoder(const std::uint8_t* payload, std::int32_t length, std::int32_t minimum)
      : ByteReader(payload, length > 0 ? static_cast<std::size_t>(length) : 0),
        longEnough_(payload != nullptr && length >= minimum) {}
  bool ok() const { return longEnough_ && ByteReader::ok(); }
  // A fixed text field of `field` bytes into `out` (size bytes): cut on a Big5 character
  // boundary, always terminated.
  void Text(std::size_t field, char* out, std::size_t size);

 private:
  bool longEnough_;
};

// ---- the bag grid ----
// A grid whose rows are bag slots: the usable count rounded up to a multiple of `multiple` and
// raised to `minimum`; rows at or past the usable count are locked (drawn grey, no input). The
// bag (10 / 100), the trade bag (10 / 100), the equipment item window (5 / 20) and the mall's
// storage (5 / 50 or 30) share it.
struct TradeBagGrid {
  std::int32_t usable = 0;
  std::int32_t rows = 0;
  void Fit(std::int32_t usableSlots, std::int32_t multiple, std::int32_t minimum);
  bool Locked(std::int32_t row) const { return row >= usable; }
  // Lowers a scroll position that would show rows past the end (page = rows shown at once).
  void ClampScroll(std::int32_t* position, std::int32_t page) const;
};

// ---- the item cell painter ----
struct CarriedItem;
inline constexpr std::uint32_t kTradeTintFits = 0x0400, kTradeTintRefused = 0x8000, kTradeTintLocked = 0x8410;
// An item in a cell at (x, y) of a window's plane: its icon, the +level mark of an enhanced item
// (extra kind 26), the item's cool-down shade, its count and the HUD's overlay. Nothing for an
// empty record or one the item table does not know.
void Trade_PaintItem(SceneObject* cell, const CarriedItem* item);
// A cell of w x h covered by a colour (half blended), or solidly for a locked cell.
void Trade_TintCell(SceneObject* cell, std::int32_t width, std::int32_t height, std::uint32_t colour,
                    bool solid = false);
// The tooltip of a known item beside the cell (x + 17, y, 34 high); its width, 0 when none.
std::int32_t Trade_ShowCellTip(SceneObject* cell, const CarriedItem* item);
// The enhancement level of an item (the value of extra kind 26), 0 when none.
std::int32_t Trade_ItemLevel(const CarriedItem* item);

// ---- the standard service window ----
// A window of `body` on the "Shape\Menu\010Base2.SHP" frame at (45, 45), shifted by half the
// screen's excess over 1024 x 768 when `designOffset` (the NPC windows); null when the pool is
// full.
SceneObject* Trade_OpenBase2Window(std::unique_ptr<TradeWindow> body, bool designOffset);
// The same frame at (x, y) on the screen, without the shift; the edit box `focusedEdit` (a
// control id, 0 none) has the keyboard first.
SceneObject* Trade_OpenBase2WindowAt(std::unique_ptr<TradeWindow> body, std::int32_t x, std::int32_t y,
                                     std::int32_t focusedEdit = 0);
