// The fruit slot machine (menu 14) and its double-up child (see gamble_windows.h).

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/dispatch.h"
#include "client/script/script_host.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr std::int32_t kFruitGameLeaveCode = 3059, kFruitGameBetCode = 3036, kChoiceCode = 3037, kTakeCode = 3038;
constexpr std::int32_t kSpinCode = 4038, kDoubleCode = 4039, kPayoutCode = 4040;
constexpr std::uint32_t kRed = 0xf800, kWinColour = 0xffe0, kPlainColour = 0x632c;

// Lamp k shows this symbol (0..7 bet symbols; 8 and 9 appear on lamps only).
constexpr std::int32_t kRing[24] = {4, 6, 7, 3, 0, 5, 4, 6, 5, 8, 1, 7, 0, 6, 4, 2, 5, 4, 7, 0, 6, 9, 1, 5};
constexpr std::int32_t kLampXY[24][2] = {
    {486, 28},  {559, 28},  {632, 28},  {705, 28},  {778, 28},  {851, 28},  {924, 28},  {924, 101},
    {924, 174}, {924, 247}, {924, 320}, {924, 389}, {924, 462}, {851, 462}, {778, 462}, {705, 462},
    {632, 462}, {559, 462}, {486, 462}, {486, 393}, {486, 320}, {486, 247}, {486, 174}, {486, 101}};
constexpr std::int32_t kBoxXY[8][2] = {{35, 73}, {137, 73}, {239, 73}, {341, 73},
                                       {35, 294}, {137, 294}, {239, 294}, {341, 294}};

V38::GambleFruit* g_fruit = nullptr;

std::int32_t FruitGameShape(const char* name) { return Shape_LookupName(name); }

using V38::Gamble_DrawShape;
using V38::Gamble_FillBox;

// Scheduled calls of the machine's timer queue: (window, colour / unused).
void ToggleFlashes(std::intptr_t window, std::intptr_t colour) {
  auto* f = reinterpret_cast<V38::GambleFruit*>(window);
  if (f != g_fruit) return;
  f->flashAll ^= 1;
  f->flashBet ^= 1;
  f->flashAllColour = f->flashBetColour = static_cast<std::uint32_t>(colour);
}
void EndSpinFlashes(std::intptr_t window, std::intptr_t) {
  auto* f = reinterpret_cast<V38::GambleFruit*>(window);
  if (f != g_fruit) return;
  f->flashAll = f->flashBet = 0;
  FruitGame_AfterSpin();
}
void ToggleDoubleFlashes(std::intptr_t window, std::intptr_t colour) {
  auto* f = reinterpret_cast<V38::GambleFruit*>(window);
  if (f != g_fruit) return;
  f->flashAll ^= 1;
  f->flashAllColour = static_cast<std::uint32_t>(colour);
  if (f->doubleUp != nullptr) f->doubleUp->flash ^= 1;
}
void EndDoubleFlashes(std::intptr_t window, std::intptr_t) {
  auto* f = reinterpret_cast<V38::GambleFruit*>(window);
  if (f != g_fruit) return;
  f->flashAll = 0;
  if (f->doubleUp != nullptr) f->doubleUp->flash = 0;
  // Won: another double-up may follow; lost: back to betting.
  if (f->doubleWin != 0) {
    if (f->doubleUp != nullptr) f->doubleUp->state = 0;
  } else {
    f->state = 0;
  }
}
void SetRingTarget(std::intptr_t window, std::intptr_t lamp) {
  auto* f = reinterpret_cast<V38::GambleFruit*>(window);
  if (f == g_fruit) f->ring.SetTarget(static_cast<std::int32_t>(lamp));
}
void SetDoubleTarget(std::intptr_t window, std::intptr_t side) {
  auto* f = reinterpret_cast<V38::GambleFruit*>(window);
  if (f == g_fruit && f->doubleUp != nullptr) f->doubleUp->timer.SetTarget(static_cast<std::int32_t>(side));
}

void ShowWinLine(V38::GambleFruit* f, std::uint32_t amount) {
  f->news.AddLine(V38::Gamble_FormatNameAmount(20115, World_GetPlayerName(), amount).c_str());
}

}  // namespace

namespace V38 {

// ---- double-up ----

std::int32_t GambleFruitBigSmall::OnCreate() {
  // The child sits at the machine's origin; its hit area is only where its lamps and the take
  // button are, so the machine keeps the pointer everywhere else.
  if (SceneObject* o = object()) {
    o->collideX1 = 639;
    o->collideY1 = 136;
    o->collideX2 = 860;
    o->collideY2 = 327;
  }
  blink.Set(5, 0, 1, 3);
  flash = 0;
  const std::int32_t leftShape = FruitGameShape("Shape\\Menu\\V38\\046_GambleFruit_LCycle_0.SHP");
  const std::int32_t rightShape = FruitGameShape("Shape\\Menu\\V38\\046_GambleFruit_RCycle_0.SHP");
  const std::int32_t takeShape = FruitGameShape("Shape\\Menu\\V38\\046_GambleFruit_DropOutReward_0.SHP");
  left = AddPictureButton({.x = 639, .y = 256, .shape = leftShape, .frames = 2, .soundId = 4});
  right = AddPictureButton({.x = 789, .y = 256, .shape = rightShape, .frames = 2, .soundId = 4});
  take = AddPictureButton({.x = 721, .y = 136, .shape = takeShape, .frames = 2, .soundId = 4});
  const DrawHandler drawCell = &Gamble_DrawOnOffCell;
  if (left != nullptr) {
    leftCaption = AddLabel(left, 20101, 0, 0, 0, 0, 1, 1);
    leftCaption->FitToShape(leftShape);
    RegisterChild(left, Click(&GambleFruitBigSmall::OnLeft), drawCell);
  }
  if (right != nullptr) {
    rightCaption = AddLabel(right, 20102, 0, 0, 0, 0, 1, 9);
    rightCaption->FitToShape(rightShape);
    RegisterChild(right, Click(&GambleFruitBigSmall::OnRight), drawCell);
  }
  if (take != nullptr) {
    std::int32_t hx = 0, hy = 0, w = 0, h = 0;
    Shape_GetInfo(takeShape, &hx, &hy, &w, &h);
    AddLabel(take, 20094, 0, 5, w / 2, 20, 1, 9);
    AddLabel(take, 20095, w / 2, 25, w - w / 2, 20, 1, 9);
    RegisterChild(take, Click(&GambleFruitBigSmall::OnTake), drawCell);
  }
  timer.Init(2, 8, 4);
  timer.slowSteps = 2;
  timer.finish = &FruitGame_OnDoubleUpStopped;
  timer.user = reinterpret_cast<std::intptr_t>(parent());
  blinkHolder = AddPictureButton({.x = 7210, .y = 300, .shape = takeShape, .frames = 2});
  if (blinkHolder != nullptr) RegisterChild(blinkHolder, nullptr, Paint(&GambleFruitBigSmall::DrawBlink));
  state = 0;
  return 1;
}

void GambleFruitBigSmall::Choose(std::int32_t choice, SceneObject* cell) {
  state = 1;
  timer.Start(0);
  Net_ExpectReply(0, kDoubleCode, GetRequestSerial(), 1);
  const std::int32_t payload[2] = {houseId, choice};
  Gamble_Send(GetRequestSerial(), kChoiceCode, payload, sizeof payload);
  if (cell != nullptr) SetOn(cell, !IsOn(cell));
}

std::int32_t GambleFruitBigSmall::OnLeft(std::uint32_t) {
  Choose(1, left);
  return 1;
}
std::int32_t GambleFruitBigSmall::OnRight(std::uint32_t) {
  Choose(0, right);
  return 1;
}
std::int32_t GambleFruitBigSmall::OnTake(std::uint32_t) {
  if (parent() != nullptr) parent()->PostEvent(nullptr, 0, 0, this);
  return 1;
}

std::int32_t GambleFruitBigSmall::DrawBlink(SceneObject*, std::int32_t, std::int32_t) {
  SceneObject* w = object();
  if (w == nullptr || !IsActive() || state != 0) return 1;
  const std::uint32_t level = static_cast<std::uint32_t>(blink.Value());
  Gamble_DrawShape(w, FruitGameShape("Shape\\Menu\\V38\\046_GambleFruit_DropOutReward_0.SHP"), 721, 136, 0x24000000u, level);
  const std::int32_t light = FruitGameShape("Shape\\Menu\\V38\\046_GambleFruit_CycleLight.SHP");
  Gamble_DrawShape(w, light, 639, 256, 0x24000000u, level);
  Gamble_DrawShape(w, light, 789, 256, 0x24000000u, level);
  return 1;
}

std::int32_t GambleFruitBigSmall::OnFrame(std::uint32_t) {
  blink.Tick();
  if (!IsActive()) {
    if (left != nullptr) SetOn(left, false);
    if (right != nullptr) SetOn(right, false);
  } else {
    switch (state) {
      case 0:
        if (left != nullptr) SetOn(left, true);
        if (right != nullptr) SetOn(right, true);
        SetEnabled(true);
        for (SceneObject* c : controls()) Obj_SetActive(c, 1);
        break;
      case 1:
        // The light runs in this window's own frames: only its controls go quiet.
        timer.Step();
        for (SceneObject* c : controls()) Obj_SetActive(c, 0);
        break;
      case 2:
      case 5:
        for (SceneObject* c : controls()) Obj_SetActive(c, 0);
        break;
      default:
        break;
    }
  }
  if (leftCaption != nullptr) leftCaption->colour = left != nullptr && IsOn(left) ? 1u : 9u;
  if (rightCaption != nullptr) rightCaption->colour = right != nullptr && IsOn(right) ? 9u : 0xce59ce59u;
  return 1;
}

std::int32_t GambleFruitBigSmall::Draw(std::uint32_t) {
  SceneObject* w = object();
  if (w == nullptr) return 1;
  if ((timer.running != 0 || flash != 0) && timer.position >= 0)
    Gamble_FillBox(w, timer.position == 0 ? 486 : 925, 246, 70, 70, kRed);
  return 1;
}

// ---- the machine ----

GambleFruit::GambleFruit() { g_fruit = this; }
GambleFruit::~GambleFruit() {
  if (g_fruit == this) g_fruit = nullptr;
}

std::int32_t GambleFruit::SymbolOfLamp(std::int32_t lamp) { return lamp >= 0 && lamp < kLamps ? kRing[lamp] : -1; }

void GambleFruit::LampAt(std::int32_t lamp, std::int32_t* x, std::int32_t* y) {
  *x = kLampXY[lamp][0];
  *y = kLampXY[lamp][1];
}

std::int32_t GambleFruit::OnCreate() {
  timers.Init(20);
  doubleUp = Make<GambleFruitBigSmall>();
  doubleUp->Attach(this);
  doubleUp->houseId = houseId;
  SetBackground("Shape\\Menu\\V38\\046_GambleFruit_L_BG.SHP", true);
  doubleUp->Show(0, 0);
  RegisterChildWindow(doubleUp, [](std::uint32_t) { return FruitGame_OnTake(); });
  exitButton = MakeGMButton(this, "Shape\\Menu\\V38\\046_GamebleFruit_Exit.SHP", nullptr, 3, 10000, 330, 525);
  if (exitButton->object() != nullptr) {
    MenuLabel* c = exitButton->AddCaption(20392, 0, 0, 0, 0, 0);
    c->FitToShape(exitButton->normalSprite);
  }
  RegisterChildWindow(exitButton, [this](std::uint32_t) { return CloseHandler(); });
  const char* const symbolButton = "Shape\\Menu\\V38\\046_GambleFruit_Button0.SHP";
  const std::int32_t symbolShape = FruitGameShape(symbolButton);
  for (std::int32_t i = 0; i < kSymbols; ++i) {
    const std::int32_t c = i % 4, r = i / 4;
    addTen[i] = MakeGMButton(this, symbolButton, nullptr, 30, 3, 83 + 102 * c, 242 + 213 * r);
    addTen[i]->pressedSprite = symbolShape >= 0 ? symbolShape + 1 : -1;
    addHundred[i] = MakeGMButton(this, symbolButton, nullptr, 30, 3, 38 + 102 * c, 242 + 213 * r);
    addHundred[i]->pressedSprite = symbolShape >= 0 ? symbolShape + 1 : -1;
    plusButton[i] = MakeGMButton(this, "Shape\\Menu\\NumPlus.SHP", nullptr, 30, 2, 38 + 102 * c, 201 + 221 * r);
    minusButton[i] = MakeGMButton(this, "Shape\\Menu\\NumMinus.SHP", nullptr, 30, 2, 108 + 102 * c, 201 + 221 * r);
    addTen[i]->value = 10;
    addHundred[i]->value = 100;
    plusButton[i]->value = 10;
    minusButton[i]->value = -10;
    addTen[i]->AddCaption(20100, 0, 0, 0, 0, 1)->FitToShape(symbolShape);
    addHundred[i]->AddCaption(20103, 0, 0, 0, 0, 1)->FitToShape(symbolShape);
    for (GM_Button* b : {addTen[i], addHundred[i], plusButton[i], minusButton[i]})
      RegisterChildWindow(b, [this, i, b](std::uint32_t) {
        ChangeBet(i, b->value);
        return 1;
      });
  }
  betLabel_ = MenuLabel{};
  betLabel_.width = 90, betLabel_.height = 22, betLabel_.font = 1, betLabel_.colour = 9;
  SceneObject* clear = AddButton({.x = 180, .y = 525, .shape = FruitGameShape("Shape\\Menu\\V38\\046_GamebleFruit_Exit.SHP"),
                                  .frames = 1, .soundId = 4});
  if (clear != nullptr) {
    MenuLabel* caption = AddLabel(clear, 17, 0, 0, 0, 0, 0, 9);
    if (caption != nullptr) caption->FitToShape(clear->firstShapeId);
    RegisterChild(clear, Click(&GambleFruit::ClearBets), DrawHandler(&V38::Gamble_DrawButtonCaption));
  }
  const std::int32_t startShape = FruitGameShape("Shape\\Menu\\V38\\046_GambleFruit_Start_0.SHP");
  startCell = AddPictureButton({.x = 707, .y = 383, .shape = startShape, .frames = 2, .soundId = 4});
  if (startCell != nullptr) {
    MenuLabel* caption = AddLabel(startCell, 20093, 0, 0, 0, 0, 0, 9);
    if (caption != nullptr) caption->FitToShape(startShape);
    SetOn(startCell, true);
    RegisterChild(startCell, Click(&GambleFruit::OnStart), &Gamble_DrawOnOffCell);
  }
  titleLabel_ = MenuLabel{};
  titleLabel_.textId = 20096, titleLabel_.x = 36, titleLabel_.y = -32, titleLabel_.width = 119;
  titleLabel_.height = 26, titleLabel_.colour = 6;
  moneyLabel_ = MenuLabel{};
  moneyLabel_.x = 53, moneyLabel_.y = 537, moneyLabel_.width = 100, moneyLabel_.height = 17;
  moneyLabel_.colour = 9, moneyLabel_.horizontal = 2, moneyLabel_.font = 1;
  winLabel_ = MenuLabel{};
  winLabel_.x = 656, winLabel_.y = 103, winLabel_.width = 159, winLabel_.height = 17;
  winLabel_.colour = 1, winLabel_.horizontal = 2, winLabel_.font = 1;
  ring.Init(kLamps, 10, 0);
  ring.finish = &FruitGame_OnRingStopped;
  ring.user = reinterpret_cast<std::intptr_t>(this);
  doubleUp->timer.user = reinterpret_cast<std::intptr_t>(this);
  notice.Show(Text_GetName(20132), 600, true);
  news.label = MenuLabel{};
  news.label.textId = 20111, news.label.width = 716, news.label.height = 26, news.label.colour = 65088;
  news.label.font = 1;
  news.SetBox(159, -29, 844, 24);
  news.SetPath(1003, 159, -29, -29, 2.0f);
  const std::int32_t payload[2] = {1, 1};
  Gamble_Send(GetRequestSerial(), kFruitGameLeaveCode, payload, sizeof payload);
  return 1;
}

void GambleFruit::ChangeBet(std::int32_t symbol, std::int32_t step) {
  if (symbol < 0 || symbol >= kSymbols || state != 0) return;
  std::int32_t& bet = bets[symbol];
  std::uint32_t money = World_GetPlayerMoney();
  if (step < 0) {
    const std::int32_t back = std::min(bet, -step);
    bet -= back;
    World_SetPlayerMoney(money + static_cast<std::uint32_t>(back));
    return;
  }
  if (money < static_cast<std::uint32_t>(step)) return;
  money -= static_cast<std::uint32_t>(step);
  bet += step;
  if (bet > kMaxBet) {
    money += static_cast<std::uint32_t>(bet - kMaxBet);
    bet = kMaxBet;
  }
  World_SetPlayerMoney(money);
}

std::int32_t GambleFruit::ClearBets(std::uint32_t) {
  std::uint32_t back = 0;
  for (std::int32_t& b : bets) {
    back += static_cast<std::uint32_t>(b);
    b = 0;
  }
  World_SetPlayerMoney(World_GetPlayerMoney() + back);
  return 1;
}

std::int32_t GambleFruit::OnStart(std::uint32_t) {
  std::int32_t sum = 0;
  for (const std::int32_t b : bets) sum += b;
  if (sum <= 0 || state != 0) return 1;
  state = 1;
  Net_ExpectReply(0, kSpinCode, GetRequestSerial(), 1);
  std::int32_t payload[1 + kSymbols];
  payload[0] = houseId;
  std::copy(std::begin(bets), std::end(bets), payload + 1);
  Gamble_Send(GetRequestSerial(), kFruitGameBetCode, payload, sizeof payload);
  if (startCell != nullptr) SetOn(startCell, false);
  ring.Start(ring.position >= 0 ? ring.position : 0);
  return 1;
}

std::int32_t GambleFruit::OnTake(std::uint32_t) {
  Gamble_Send(GetRequestSerial(), kTakeCode, &houseId, sizeof houseId);
  if (doubleUp != nullptr) doubleUp->state = 5;
  state = 2;
  return 1;
}

void GambleFruit::OnSpinResult(std::int32_t lamp, std::int32_t allowed, std::int32_t amount, std::int32_t extra) {
  target = lamp;
  doubleUpAllowed = allowed;
  win = amount;
  bonus = extra;
  const std::int32_t safeLamp = lamp >= 0 && lamp < kLamps ? lamp : 0;
  timers.Add(300, &SetRingTarget, reinterpret_cast<std::intptr_t>(this), safeLamp);
}

void GambleFruit::OnRingStopped() {
  shownWin = static_cast<std::uint32_t>(win);
  state = 2;
  char text[512];
  if (bonus != 0) {
    Text_FormatSafe(text, sizeof text, Text_GetName(20136), {bonus});
    notice.Show(text, 600, true);
  }
  if (win != 0) {
    ShowWinLine(this, static_cast<std::uint32_t>(win));
    notice.Show(Text_GetName(20301), 600, true);
  } else {
    news.AddLine("");
  }
  const std::intptr_t colour = doubleUpAllowed != 0 ? kWinColour : kPlainColour;
  for (std::int32_t at = 30; at <= 165; at += 15)
    timers.Add(at, &ToggleFlashes, reinterpret_cast<std::intptr_t>(this), colour);
  timers.Add(180, &EndSpinFlashes, reinterpret_cast<std::intptr_t>(this), 0);
}

void GambleFruit::AfterSpin() {
  if (doubleUpAllowed != 0) {
    state = 3;
    if (doubleUp != nullptr) doubleUp->state = 0;
  } else {
    state = 0;
  }
  std::fill(std::begin(bets), std::end(bets), 0);
}

void GambleFruit::OnDoubleUpResult(std::int32_t side, std::int32_t amount) {
  doubleSide = side;
  doubleWin = amount;
  timers.Add(120, &SetDoubleTarget, reinterpret_cast<std::intptr_t>(this), side != 0 ? 0 : 1);
}

void GambleFruit::OnDoubleUpStopped() {
  if (doubleWin != 0) {
    if (doubleUp != nullptr) doubleUp->state = 2;
    state = 3;
  } else {
    if (doubleUp != nullptr) doubleUp->state = 5;
    state = 4;
  }
  shownWin = static_cast<std::uint32_t>(doubleWin);
  if (doubleWin != 0) {
    ShowWinLine(this, static_cast<std::uint32_t>(doubleWin));
    notice.Show(Text_GetName(20301), 600, true);
  } else {
    news.AddLine("");
  }
  if (doubleUp != nullptr) doubleUp->flash = 1;
  const std::intptr_t colour = doubleWin != 0 ? kWinColour : kPlainColour;
  for (std::int32_t at = 30; at <= 165; at += 15)
    timers.Add(at, &ToggleDoubleFlashes, reinterpret_cast<std::intptr_t>(this), colour);
  timers.Add(180, &EndDoubleFlashes, reinterpret_cast<std::intptr_t>(this), 0);
}

void GambleFruit::OnPayout(std::uint32_t amount) {
  shownWin = 0;
  state = 0;
  (void)amount;
}

std::int32_t GambleFruit::OnFrame(std::uint32_t) {
  const std::uint8_t* data = nullptr;
  int length = 0;
  if (Net_PollReply(0, kSpinCode, &data, &length, 10) == 1 && length == 16 && data != nullptr) {
    std::int32_t v[4];
    std::memcpy(v, data, sizeof v);
    FruitGame_OnSpinResult(v[0], v[1], v[2], v[3]);
  }
  if (Net_PollReply(0, kDoubleCode, &data, &length, 10) == 1 && length == 8 && data != nullptr) {
    std::int32_t v[2];
    std::memcpy(v, data, sizeof v);
    FruitGame_OnDoubleUpResult(v[0], v[1]);
  }
  SetEnabled(true);
  for (SceneObject* c : controls()) Obj_SetActive(c, 1);
  timers.Tick();
  timers.Run();
  switch (state) {
    case 1:
      SetEnabled(false);
      if (startCell != nullptr) SetOn(startCell, false);
      ring.Step();
      break;
    case 3:
      // A child counts as inactive under an inactive window, so the machine's own controls and
      // buttons go quiet instead of its window, and the double-up alone takes input.
      for (SceneObject* c : controls()) Obj_SetActive(c, 0);
      for (MenuWindow* child : children())
        if (auto* m = dynamic_cast<MenuMsgMapping*>(child)) m->SetEnabled(child == doubleUp);
      if (startCell != nullptr) SetOn(startCell, false);
      break;
    case 2:
    case 4:
      SetEnabled(false);
      if (startCell != nullptr) SetOn(startCell, false);
      break;
    default:
      if (startCell != nullptr) SetOn(startCell, true);
      if (doubleUp != nullptr) doubleUp->SetEnabled(false);
      break;
  }
  notice.Step((g_InputState.mouse & 3u) != 0);
  news.Update();
  return 1;
}

std::int32_t GambleFruit::Draw(std::uint32_t) {
  SceneObject* w = object();
  if (w == nullptr) return 1;
  Gamble_FillBox(w, 154, -33, 851, 28, kPlainColour);
  for (std::int32_t i = 0; i < kSymbols; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", bets[i]);
    MenuLabel l = betLabel_;
    l.x = 36 + 102 * (i % 4), l.y = 203 + 222 * (i / 4);
    l.DrawText(w, text);
  }
  Gamble_DrawShape(w, FruitGameShape("Shape\\Menu\\V38\\046_GambleFruit_R_BG.SHP"), 475, 0);
  Gamble_DrawShape(w, FruitGameShape("Shape\\Menu\\V38\\GambleTitle_BG.SHP"), 0, -40);
  MenuLabel::DrawChain(&titleLabel_, w);
  Gamble_DrawShape(w, FruitGameShape("Shape\\Menu\\V38\\046_GambleFruit.SHP"), 20, 525);
  char number[16];
  std::snprintf(number, sizeof number, "%u", World_GetPlayerMoney());
  moneyLabel_.DrawText(w, number);
  std::snprintf(number, sizeof number, "%u", shownWin);
  winLabel_.DrawText(w, number);
  if (state != 3 && state != 4 && ring.position >= 0 && ring.position < kLamps)
    Gamble_FillBox(w, kLampXY[ring.position][0], kLampXY[ring.position][1], 70, 70, kRed);
  if (flashAll != 0)
    for (const auto& lamp : kLampXY) Gamble_FillBox(w, lamp[0], lamp[1], 70, 70, flashAllColour);
  if (flashBet != 0 && ring.position >= 0 && ring.position < kLamps) {
    const std::int32_t symbol = kRing[ring.position];
    if (symbol < kSymbols) Gamble_FillBox(w, kBoxXY[symbol][0], kBoxXY[symbol][1], 97, 99, flashBetColour);
  }
  news.Draw(w);
  return 1;
}

std::int32_t GambleFruit::OnClose() {
  if (state == 0) ClearBets();
  OnTake();
  const std::int32_t payload[2] = {1, 0};
  Gamble_Send(GetRequestSerial(), kFruitGameLeaveCode, payload, sizeof payload);
  Menu_Open(MenuId_ShopEntrance, nullptr);
  return 1;
}

}  // namespace V38

void* Menu_OpenGambleFruit(void* servicePair) { return V38::Gamble_OpenWindow<V38::GambleFruit>(servicePair); }

void Menu_CloseGambleFruit(void* window) { Menu_CloseV38Window(window); }

V38::GambleFruit* FruitGame_Window() { return g_fruit; }

int FruitGame_OnPayout(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (length != 4 || payload == nullptr) return 0;
  std::uint32_t amount = 0;
  std::memcpy(&amount, payload, sizeof amount);
  if (g_fruit != nullptr) g_fruit->OnPayout(amount);
  if (amount != 0) {
    World_SetPlayerMoney(World_GetPlayerMoney() + amount);
    Win_Chat_ShowSystemMessage(V38::Gamble_FormatNameAmount(20115, World_GetPlayerName(), amount).c_str());
  }
  return 1;
}

void FruitGame_RegisterHandlers() {
  Menu_SetWindowFunctions(MenuId_FruitGame, &Menu_OpenGambleFruit, &Menu_CloseGambleFruit);
  Net_RegisterHandler(kSpinCode, kNetReplySlot, 1);
  Net_RegisterHandler(kDoubleCode, kNetReplySlot, 1);
  Net_RegisterHandler(kPayoutCode, &FruitGame_OnPayout, 1);
}

// The machine's steps by the names its messages and timers know them.
void FruitGame_OnSpinResult(std::int32_t lamp, std::int32_t doubleUp, std::int32_t win, std::int32_t bonus) {
  if (g_fruit != nullptr) g_fruit->OnSpinResult(lamp, doubleUp, win, bonus);
}
void FruitGame_OnDoubleUpResult(std::int32_t side, std::int32_t win) {
  if (g_fruit != nullptr) g_fruit->OnDoubleUpResult(side, win);
}
std::int32_t FruitGame_OnTake() { return g_fruit != nullptr ? g_fruit->OnTake() : 0; }
void FruitGame_OnRingStopped(std::intptr_t window) {
  if (g_fruit != nullptr && reinterpret_cast<V38::GambleFruit*>(window) == g_fruit) g_fruit->OnRingStopped();
}
void FruitGame_AfterSpin() {
  if (g_fruit != nullptr) g_fruit->AfterSpin();
}
void FruitGame_OnDoubleUpStopped(std::intptr_t window) {
  if (g_fruit != nullptr && reinterpret_cast<V38::GambleFruit*>(window) == g_fruit) g_fruit->OnDoubleUpStopped();
}
