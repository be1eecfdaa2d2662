#pragma once
// The building blocks the two gambling windows (the dice table and the fruit machine) share:
// GM_Button, an auto-repeat button child window; the news line, a ring of text items scrolling
// across the window's top; the countdown bar of a betting phase; the timed notice, a message
// box that closes itself; the pulse counter that drives blinking overlays; and TLoop, the
// stepping timer that runs a light around a ring of lamps and lands it on a chosen lamp.
// Positions are relative to the owning window. Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "client/menu/kit/v38_window.h"

namespace V38 {

// An auto-repeat button: a click fires once on release; held, it fires after `firstDelay` + 1
// frames and then every `interval` + 1 frames. Firing posts (none, 0, 1, this) to the parent,
// whose message-map entry for the button then runs.
class GM_Button : public MenuMsgMapping {
 public:
  GM_Button();
  std::int32_t OnCreate() override;
  std::int32_t OnFrame(std::uint32_t flags) override;
  std::int32_t Draw(std::uint32_t flags) override;

  // Captions and pictures hung on the button (owned by it).
  MenuLabel* AddCaption(std::int32_t textId, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                        std::int32_t font);
  MenuPicture* AddPicture(std::int32_t shape, std::int32_t x, std::int32_t y);

  std::int32_t pressState = 0;  // 0 idle, 1 waiting for the first repeat, 2+ repeating
  std::int32_t counter = 0;
  std::int32_t firstDelay = 60;
  std::int32_t interval = 10;
  std::int32_t normalSprite = -1;
  std::int32_t pressedSprite = -1;  // -1: none, the button dims instead
  std::int32_t fired = 0;
  std::int32_t value = 0;  // what the owner keeps on the button (a symbol, a step)

 private:
  void Fire();
  std::vector<std::unique_ptr<MenuLabel>> captions_;
  std::vector<std::unique_ptr<MenuPicture>> pictures_;
};
// A GM_Button made, attached to `parent` and shown at (x, y) with these sprites and timing.
GM_Button* MakeGMButton(MenuMsgMapping* parent, const char* sprite, const char* pressed, std::int32_t firstDelay,
                        std::int32_t interval, std::int32_t x, std::int32_t y);

// One moving text of the news line.
struct NewsItem {
  float x = 0, y = 0;
  float endX = 0, endY = 0;
  float stepX = 0, stepY = 0;
  std::int32_t stepsLeft = 0;
  std::string text;
};

class GambleNewsLine {
 public:
  static constexpr std::size_t kRing = 20;
  static constexpr std::size_t kMaxText = 511;

  void SetPath(std::int32_t startX, std::int32_t endX, std::int32_t startY, std::int32_t endY, float speed);
  void SetBox(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  // A text of 511 bytes or more is ignored; a full ring drops the new text.
  void AddLine(const char* text);
  // A text of more than 510 bytes is ignored; a full waiting ring drops its oldest text.
  void QueueLine(const char* text);
  void Update();
  void Draw(SceneObject* window) const;
  // Text width in the label's font.
  std::int32_t TextWidth(const char* text) const;

  MenuLabel label;
  const std::deque<NewsItem>& active() const { return active_; }
  const std::deque<std::string>& waiting() const { return waiting_; }

 private:
  std::deque<NewsItem> active_;
  std::deque<std::string> waiting_;
  std::int32_t startX_ = 0, endX_ = 0, startY_ = 0, endY_ = 0;
  float speed_ = 1.0f;
  std::int32_t boxX_ = 0, boxY_ = 0, boxW_ = 0, boxH_ = 0;
};

class GambleCountdownBar {
 public:
  void Init(const char* background, std::int32_t x, std::int32_t y, const char* bar, std::int32_t barDx,
            std::int32_t barDy, std::int32_t clipDx, std::int32_t clipDy, std::int32_t barWidth,
            std::int32_t barHeight);
  void Step();
  void Draw(SceneObject* window) const;
  // Remaining whole seconds, (total - elapsed) / 60 rounded up.
  std::int32_t RemainingSeconds() const;

  std::int32_t total = 1, elapsed = 0;
  std::int32_t fromRight = 0;
  MenuLabel label;
  std::uint32_t filledColour = 1;

 private:
  std::int32_t background_ = -1, bar_ = -1;
  std::int32_t x_ = 0, y_ = 0, barDx_ = 0, barDy_ = 0, clipDx_ = 0, clipDy_ = 0, barW_ = 0, barH_ = 0;
};

// A message box (menu 75) that closes itself after a number of frames. One notice is current
// at a time; a notice registers itself as current when built and forgets that when it goes.
class GambleNotice {
 public:
  GambleNotice();
  ~GambleNotice();
  GambleNotice(const GambleNotice&) = delete;
  GambleNotice& operator=(const GambleNotice&) = delete;
  void Show(const char* text, std::int32_t frameLimit, bool closeOnClick);
  // `held`: a mouse button is down this frame.
  void Step(bool held);
  static GambleNotice* Current();

  std::int32_t counter = 0, limit = 0, expired = 0, visible = 0, closeOnClick = 0;
};

// A value that swings between 0 and a maximum, one change every interval + 1 ticks.
struct PulseCounter {
  std::int32_t ticks = 0;
  std::int32_t interval = 10;
  std::int32_t fired = 0;
  std::int32_t enabled = 1;
  std::int32_t value = 0;
  std::int32_t maximum = 4;
  std::int32_t step = 1;

  void Set(std::int32_t maximum, std::int32_t value, std::int32_t step, std::int32_t interval);
  void Tick();
  std::int32_t Value() const { return value; }
};

// A light stepping around `count` positions: it accelerates from its start, runs at full speed
// and, once a target is set, plans its braking so that it stops exactly on the target.
class TLoop {
 public:
  using Finish = void (*)(std::intptr_t user);
  virtual ~TLoop() = default;
  virtual void OnStep() {}

  void Init(std::int32_t count, std::int32_t delay, std::int32_t minimum);
  void Start(std::int32_t position);
  void SetTarget(std::int32_t position);
  // One frame; whether it is still running.
  bool Step();

  std::int32_t count = 0;
  std::int32_t position = -1;
  std::int32_t target = -1;
  std::int32_t running = 0;
  std::int32_t accelAngle = 0;
  std::int32_t decelAngle = 0;
  std::int32_t delay = 0;
  std::int32_t minimum = 0;
  std::int32_t frame = 0;
  std::int32_t range = 0;
  std::int32_t baseRange = 0;
  std::int32_t planned = 0;
  std::int32_t landing = -1;
  std::int32_t stepsBeforeBraking = 0;
  std::int32_t slowCount = 0;
  std::int32_t slowSteps = 5;
  std::int32_t simulating = 0;
  Finish finish = nullptr;
  std::intptr_t user = 0;

 private:
  void Advance();
  void Plan();
};

// The fruit machine's main ring: a beep on every step.
class LoopGambleFruit : public TLoop {
 public:
  void OnStep() override;
};
// The double-up's two lamps: silent.
class LoopGambleFruitBigSmall : public TLoop {};

// Shared helpers of the gambling windows.
// (X, 40 + Y): X, Y half the screen size beyond 1024 x 768, never negative.
void Gamble_WindowPlace(std::int32_t* x, std::int32_t* y);
// A gambling window's request to the game server, with the window's serial.
void Gamble_Send(std::uint32_t serial, std::int32_t code, const void* payload, std::int32_t length);
// Tests: every request goes to `hook` instead of the connection.
using GambleSendHook = void (*)(std::uint32_t serial, std::int32_t code, const void* payload, std::int32_t length);
void Gamble_SetSendHook(GambleSendHook hook);
// Text of a text id formatted with a name and an amount (the winners' line 20115 and kin).
std::string Gamble_FormatNameAmount(std::int32_t textId, const char* name, std::uint32_t amount);
// The gambling house id the shop entrance handed to the window it opens (a pointer to its
// service pair {service type, shop code}); 0 for none.
std::int32_t Gamble_HouseIdOf(const void* argument);
// A gambling window of type W made for the shop entrance's service pair and shown at its place;
// null when it could not be shown. The registry open functions of both games.
template <class W>
W* Gamble_OpenWindow(void* servicePair) {
  std::int32_t x = 0, y = 0;
  Gamble_WindowPlace(&x, &y);
  W* w = Make<W>();
  w->houseId = Gamble_HouseIdOf(servicePair);
  if (w->Show(x, y) == 0) {
    DeleteWindow(w);
    return nullptr;
  }
  return w;
}
// Labels of a chain over the element; a red (colour 2) label over a black copy one pixel down
// and right, so it reads on light faces as on dark ones.
void Gamble_DrawShadowedChain(const MenuLabel* labels, SceneObject* element);
// Draw helpers relative to a window object: a shape (plane -1: the window's own) and a plain box
// mixed half with what is behind.
void Gamble_DrawShape(const SceneObject* window, std::int32_t shape, std::int32_t x, std::int32_t y,
                      std::uint32_t flags = 0, std::uint32_t value = 0, std::int32_t plane = -1);
void Gamble_FillBox(const SceneObject* window, std::int32_t x, std::int32_t y, std::int32_t width,
                    std::int32_t height, std::uint32_t colour);
// Draw handler of a picture cell: its sprite (the next frame while its on-flag is clear) and its
// captions.
std::int32_t Gamble_DrawOnOffCell(SceneObject* cell, std::int32_t event, std::int32_t value);
// A captioned button's paint: the kit's caption (black, red while hot, lower and dimmed while
// pressed) with the hot red over its black copy.
std::int32_t Gamble_DrawButtonCaption(SceneObject* control, std::int32_t event, std::int32_t value);

}  // namespace V38
