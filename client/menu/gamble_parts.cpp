// The gambling windows' shared parts (see gamble_parts.h).

#include "client/menu/gamble_parts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/message.h"
#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/safe_format.h"
#include "engine/draw/draw.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace V38 {
namespace {

constexpr std::uint32_t kMouseOver = 0x2000000u;
constexpr std::uint32_t kLeftHeld = 0x1000000u;
constexpr std::uint32_t kDimmed = 0x10000000u;
constexpr double kGamblePartsPi = 3.1415926535;

GambleNotice* g_currentNotice = nullptr;
GambleSendHook g_sendHook = nullptr;

std::int32_t Lookup(const char* name) { return name != nullptr ? Shape_LookupName(name) : -1; }

}  // namespace

// ---- GM_Button ----

GM_Button::GM_Button() {
  normalSprite = Lookup("Shape\\Menu\\Btn01_1.SHP");
  pressedSprite = Lookup("Shape\\Menu\\Btn01_2.SHP");
}

std::int32_t GM_Button::OnCreate() {
  SetShape(normalSprite, true);
  return 1;
}

void GM_Button::Fire() {
  fired = 1;
  if (parent() != nullptr) parent()->PostEvent(nullptr, 0, 1, this);
}

std::int32_t GM_Button::OnFrame(std::uint32_t flags) {
  SceneObject* o = object();
  if (o == nullptr || !IsActive()) return 1;
  fired = 0;
  if ((flags & kMouseOver) != 0 && (flags & kLeftHeld) != 0) {
    if (pressedSprite >= 0) {
      o->shapeId = pressedSprite;
    } else {
      o->flags |= kDimmed;
    }
    if (pressState == 0) pressState = 1;
    ++counter;
    if (pressState == 1) {
      if (counter > firstDelay) {
        pressState = 2;
        counter = 0;
        Fire();
      }
    } else if (counter > interval) {
      ++pressState;
      counter = 0;
      Fire();
    }
    return 1;
  }
  // A press let go before its first repeat is a click.
  if (pressState == 1) Fire();
  if (pressedSprite >= 0) {
    o->shapeId = normalSprite;
  } else {
    o->flags &= ~kDimmed;
  }
  pressState = 0;
  counter = 0;
  return 1;
}

// The hot caption's red (colour 2) reads on the dark faces only, the plain black (colour 9) on
// the light ones the machines have: a red label gets a black copy one pixel down and right
// under it, so it reads on every face; other colours are drawn as they are.
void Gamble_DrawShadowedChain(const MenuLabel* labels, SceneObject* element) {
  std::int32_t guard = 64;
  for (const MenuLabel* l = labels; l != nullptr && guard-- > 0; l = l->next) {
    MenuLabel one = *l;
    one.next = nullptr;
    if (one.colour == 2) {
      MenuLabel shadow = one;
      shadow.colour = 9;
      shadow.x += 1;
      shadow.y += 1;
      MenuLabel::DrawChain(&shadow, element);
    }
    MenuLabel::DrawChain(&one, element);
  }
}

std::int32_t GM_Button::Draw(std::uint32_t flags) {
  SceneObject* o = object();
  if (o == nullptr) return 1;
  const bool active = IsActive();
  for (auto& c : captions_) {
    c->colour = active && (flags & kMouseOver) != 0 ? 2u : 9u;
    const bool held = active && (flags & kLeftHeld) != 0;
    c->brightness = held ? 8 : 16;
    c->y = held ? c->homeY + 1 : c->homeY - 1;
  }
  for (auto& c : captions_) Gamble_DrawShadowedChain(c.get(), o);
  for (auto& p : pictures_) {
    const MenuPicture* one = p.get();
    if (one->shape == -1 && one->drawWithoutShape == 0) continue;
    Native_DrawSprite(one->flags, o->x + one->x, o->y + one->y, one->shape, o->plane, one->colour, one->zoomX,
                      one->zoomY, one->clipX1, one->clipY1, one->clipX2, one->clipY2);
  }
  return 1;
}

MenuLabel* GM_Button::AddCaption(std::int32_t textId, std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height, std::int32_t font) {
  auto l = std::make_unique<MenuLabel>();
  l->textId = textId;
  l->x = l->homeX = x;
  l->y = l->homeY = y;
  l->width = width;
  l->height = height;
  l->font = font;
  l->colour = 9;
  captions_.push_back(std::move(l));
  return captions_.back().get();
}

MenuPicture* GM_Button::AddPicture(std::int32_t shape, std::int32_t x, std::int32_t y) {
  auto p = std::make_unique<MenuPicture>();
  p->shape = shape;
  p->x = x;
  p->y = y;
  pictures_.push_back(std::move(p));
  return pictures_.back().get();
}

GM_Button* MakeGMButton(MenuMsgMapping* parent, const char* sprite, const char* pressed, std::int32_t firstDelay,
                        std::int32_t interval, std::int32_t x, std::int32_t y) {
  GM_Button* b = Make<GM_Button>();
  b->normalSprite = Lookup(sprite);
  b->pressedSprite = pressed != nullptr ? Lookup(pressed) : -1;
  b->firstDelay = firstDelay;
  b->interval = interval;
  b->Attach(parent);
  b->Show(x, y);
  return b;
}

// ---- news line ----

void GambleNewsLine::SetPath(std::int32_t startX, std::int32_t endX, std::int32_t startY, std::int32_t endY,
                             float speed) {
  startX_ = startX;
  endX_ = endX;
  startY_ = startY;
  endY_ = endY;
  speed_ = speed > 0 ? speed : 1.0f;
}

void GambleNewsLine::SetBox(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  boxX_ = x;
  boxY_ = y;
  boxW_ = width;
  boxH_ = height;
}

std::int32_t GambleNewsLine::TextWidth(const char* text) const { return Text_MeasureWidth(text, label.font, 0); }

void GambleNewsLine::AddLine(const char* text) {
  if (text == nullptr || std::strlen(text) >= kMaxText) return;
  if (active_.size() >= kRing) return;
  NewsItem item;
  item.text = text;
  const std::int32_t width = TextWidth(text);
  float x = static_cast<float>(startX_);
  // A line never overlaps the one before it: it starts 50 pixels behind its end.
  if (!active_.empty()) {
    const NewsItem& last = active_.back();
    x = std::max(x, last.x + static_cast<float>(TextWidth(last.text.c_str()) + 50));
  }
  item.x = x;
  item.y = static_cast<float>(startY_);
  item.endX = static_cast<float>(endX_ - width);
  item.endY = static_cast<float>(endY_);
  const float dx = item.endX - item.x, dy = item.endY - item.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  item.stepsLeft = static_cast<std::int32_t>(std::ceil(distance / speed_));
  if (item.stepsLeft > 0) {
    item.stepX = dx / distance * speed_;
    item.stepY = dy / distance * speed_;
  }
  active_.push_back(std::move(item));
}

void GambleNewsLine::QueueLine(const char* text) {
  if (text == nullptr || std::strlen(text) > kMaxText - 1) return;
  if (waiting_.size() >= kRing) waiting_.pop_front();
  waiting_.emplace_back(text);
}

void GambleNewsLine::Update() {
  for (NewsItem& item : active_) {
    if (item.stepsLeft <= 1) {
      item.x = item.endX;
      item.y = item.endY;
      item.stepsLeft = 0;
    } else {
      item.x += item.stepX;
      item.y += item.stepY;
      --item.stepsLeft;
    }
  }
  std::string lastRemoved;
  bool removed = false;
  while (!active_.empty() && active_.front().stepsLeft == 0) {
    lastRemoved = std::move(active_.front().text);
    active_.pop_front();
    removed = true;
  }
  // The last line keeps scrolling through until another one comes.
  if (removed && active_.empty()) AddLine(lastRemoved.c_str());
  if (active_.size() <= 2 && !waiting_.empty()) {
    const std::string next = std::move(waiting_.front());
    waiting_.pop_front();
    AddLine(next.c_str());
  }
}

void GambleNewsLine::Draw(SceneObject* window) const {
  if (window == nullptr) return;
  const std::int32_t bx = window->x + boxX_, by = window->y + boxY_;
  for (const NewsItem& item : active_)
    Text_DrawFaded(label.font, label.flags, window->x + static_cast<std::int32_t>(item.x),
                   window->y + static_cast<std::int32_t>(item.y), item.text.c_str(), window->plane,
                   static_cast<std::uint32_t>(label.lineGap), bx, by, bx + boxW_, by + boxH_, label.colour,
                   label.brightness);
}

// ---- countdown bar ----

void GambleCountdownBar::Init(const char* background, std::int32_t x, std::int32_t y, const char* bar,
                              std::int32_t barDx, std::int32_t barDy, std::int32_t clipDx, std::int32_t clipDy,
                              std::int32_t barWidth, std::int32_t barHeight) {
  background_ = Lookup(background);
  bar_ = Lookup(bar);
  x_ = x;
  y_ = y;
  barDx_ = barDx;
  barDy_ = barDy;
  clipDx_ = clipDx;
  clipDy_ = clipDy;
  barW_ = barWidth;
  barH_ = barHeight;
  label.textId = 20119;
  label.width = 200;
  label.height = 20;
  label.horizontal = 0;
  total = 1;
  elapsed = 0;
}

void GambleCountdownBar::Step() {
  if (elapsed < total) ++elapsed;
}

std::int32_t GambleCountdownBar::RemainingSeconds() const {
  const std::int32_t left = std::max(0, total - elapsed);
  return (left + 59) / 60;
}

void GambleCountdownBar::Draw(SceneObject* window) const {
  if (window == nullptr) return;
  const std::int32_t wx = window->x, wy = window->y, plane = window->plane;
  if (background_ >= 0) Native_DrawSprite(0, wx + x_, wy + y_, background_, plane, 0, 0, 0, 0, 0, 0, 0);
  const std::int32_t filled = total > 0 ? static_cast<std::int32_t>(std::int64_t{barW_} * std::min(elapsed, total) / total) : barW_;
  const std::int32_t cx = wx + x_ + clipDx_, cy = wy + y_ + clipDy_;
  const std::int32_t left = fromRight != 0 ? cx + barW_ - filled : cx;
  const std::int32_t right = fromRight != 0 ? cx + barW_ : cx + filled;
  if (bar_ >= 0 && filled > 0)
    Native_DrawSprite(0x1000000u, wx + x_ + barDx_, wy + y_ + barDy_, bar_, plane, 0, 0, 0, left, cy, right - 1,
                      cy + barH_ - 1);
  if (elapsed == total) return;
  char text[128];
  Text_FormatSafe(text, sizeof text, Text_GetName(label.textId), {RemainingSeconds()});
  const std::int32_t tx = wx + x_ + 180, ty = wy + y_ + 23;
  // The text in its own colour where the bar is empty, and in the other colour where it is
  // filled: one of the two over each stroke, never both.
  const std::int32_t emptyX1 = filled > 0 && fromRight == 0 ? std::max(tx, right) : tx;
  const std::int32_t emptyX2 = filled > 0 && fromRight != 0 ? std::min(tx + label.width, left) : tx + label.width;
  if (emptyX1 < emptyX2)
    Text_DrawFaded(label.font, 0, tx, ty, text, plane, 0, emptyX1, ty, emptyX2, ty + label.height, label.colour, 16);
  if (filled > 0)
    Text_DrawFaded(label.font, 0, tx, ty, text, plane, 0, std::max(tx, left), ty,
                   std::min(tx + label.width, right), ty + label.height, filledColour, 16);
}

// ---- timed notice ----

namespace {
void OnNoticeBoxClosed(void*, std::int32_t) {
  if (g_currentNotice != nullptr) g_currentNotice->visible = 0;
}
}  // namespace

GambleNotice::GambleNotice() { g_currentNotice = this; }
GambleNotice::~GambleNotice() {
  if (g_currentNotice == this) g_currentNotice = nullptr;
}
GambleNotice* GambleNotice::Current() { return g_currentNotice; }

void GambleNotice::Show(const char* text, std::int32_t frameLimit, bool onClick) {
  limit = frameLimit;
  closeOnClick = onClick ? 1 : 0;
  counter = 0;
  expired = 0;
  visible = 1;
  Dlg_OpenMessageBox(MenuId_MessageBox, {.kind = MsgBox_NoButton,
                                         .colour = 1,
                                         .textFlags = kMsgTextRaw,
                                         .text = text,
                                         .callback = &OnNoticeBoxClosed});
}

void GambleNotice::Step(bool held) {
  if (visible == 0) return;
  ++counter;
  if (counter > limit) expired = 1;
  if (expired != 0 || (closeOnClick != 0 && held)) {
    visible = 0;
    Menu_Close(MenuId_MessageBox);
  }
}

// ---- pulse counter ----

void PulseCounter::Set(std::int32_t max, std::int32_t v, std::int32_t s, std::int32_t i) {
  maximum = max;
  interval = i;
  step = s < 0 ? -s : s;
  ticks = 0;
  value = std::clamp(v, 0, std::max(0, maximum));
}

void PulseCounter::Tick() {
  fired = 0;
  if (enabled == 0) return;
  if (ticks < interval) {
    ++ticks;
    return;
  }
  ticks = 0;
  if (value == 0) {
    step = step < 0 ? -step : step;
  } else if (value == maximum) {
    step = step > 0 ? -step : step;
  }
  value = std::clamp(value + step, 0, std::max(0, maximum));
  fired = 1;
}

// ---- TLoop ----

namespace {
std::int32_t EaseDelay(std::int32_t minimum, std::int32_t angle, std::int32_t range) {
  const double s = std::sin(angle * kGamblePartsPi / 180.0);
  const std::int32_t d = minimum + static_cast<std::int32_t>((1.0 - s) * range);
  return std::max(minimum, d);
}
}  // namespace

void TLoop::Init(std::int32_t n, std::int32_t d, std::int32_t min) {
  count = n;
  delay = d;
  minimum = min;
  range = d - min;
  baseRange = range;
}

void TLoop::Start(std::int32_t at) {
  position = at;
  frame = 0;
  accelAngle = 0;
  running = 1;
  target = -1;
  landing = -1;
  planned = 0;
  decelAngle = 0;
  delay = minimum + baseRange;
  range = baseRange;
}

void TLoop::SetTarget(std::int32_t at) {
  target = at;
  decelAngle = 91;
  planned = 0;
  landing = -1;
  stepsBeforeBraking = 0;
  slowCount = 0;
  range = baseRange * 2;
}

void TLoop::Plan() {
  // Run the braking on a copy from here on; the steps it takes say where it would land.
  TLoop copy = *this;
  copy.simulating = 1;
  copy.planned = 1;
  copy.stepsBeforeBraking = 0;
  copy.finish = nullptr;
  std::int32_t steps = 0;
  for (std::int32_t guard = 0; guard < 100000 && copy.running != 0; ++guard) {
    copy.frame = copy.delay;  // skip the waiting frames: only the advances count
    const std::int32_t before = copy.position;
    copy.Step();
    if (copy.position != before || copy.count == 1) ++steps;
  }
  landing = count > 0 ? (position + steps) % count : 0;
  stepsBeforeBraking = count > 0 ? ((target - landing) % count + count) % count : 0;
  planned = 1;
}

void TLoop::Advance() {
  if (count > 0) position = (position + 1) % count;
  if (simulating == 0) OnStep();
}

bool TLoop::Step() {
  if (running == 0) return false;
  if (frame < delay) {
    ++frame;
    return true;
  }
  frame = 0;
  if (target < 0 || accelAngle < 91) {
    Advance();
    accelAngle = std::min(accelAngle + 3, 90);
    delay = EaseDelay(minimum, accelAngle, range);
    if (accelAngle >= 90) accelAngle = 91;
    return true;
  }
  if (planned == 0) Plan();
  Advance();
  if (stepsBeforeBraking > 0) {
    --stepsBeforeBraking;
    delay = minimum;
    return true;
  }
  if (decelAngle > 0) {
    decelAngle = std::max(decelAngle - 3, 0);
    delay = EaseDelay(minimum, decelAngle, range);
    return true;
  }
  ++slowCount;
  delay = EaseDelay(minimum, 0, range) + slowCount * 7;
  if (slowCount >= slowSteps) {
    decelAngle = -1;
    running = 0;
    if (simulating == 0 && finish != nullptr) finish(user);
    return false;
  }
  return true;
}

void LoopGambleFruit::OnStep() {
  Snd_PlayEffectByName("Wav\\Menu\\V38_GambleFruitBeep.wav", 0);
}

// ---- helpers ----

void Gamble_WindowPlace(std::int32_t* x, std::int32_t* y) {
  *x = std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
  *y = 40 + std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
}

void Gamble_SetSendHook(GambleSendHook hook) { g_sendHook = hook; }

void Gamble_Send(std::uint32_t serial, std::int32_t code, const void* payload, std::int32_t length) {
  if (g_sendHook != nullptr) {
    g_sendHook(serial, code, payload, length);
    return;
  }
  Net_SendMessage(0, serial, code, payload, length, 0);
}

std::string Gamble_FormatNameAmount(std::int32_t textId, const char* name, std::uint32_t amount) {
  char text[512];
  Text_FormatSafe(text, sizeof text, Text_GetName(textId), {name != nullptr ? name : "", amount});
  return text;
}

void Gamble_DrawShape(const SceneObject* w, std::int32_t shape, std::int32_t x, std::int32_t y, std::uint32_t flags,
                      std::uint32_t value, std::int32_t plane) {
  if (w == nullptr || shape < 0) return;
  Native_DrawSprite(flags, w->x + x, w->y + y, shape, plane < 0 ? w->plane : plane, value, 0, 0, 0, 0, 0, 0);
}

void Gamble_FillBox(const SceneObject* w, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::uint32_t colour) {
  if (w == nullptr) return;
  Menu_FillBox(w->x + x, w->y + y, w->x + x + width - 1, w->y + y + height - 1, w->plane, colour, kFillBlend);
}

std::int32_t Gamble_DrawButtonCaption(SceneObject* control, std::int32_t, std::int32_t) {
  ControlDecor* d = MenuMsgMapping::DecorOf(control);
  if (d == nullptr) return 0;
  MenuMsgMapping::SetCaptionLook(control, d);
  Gamble_DrawShadowedChain(d->labels, control);
  if (d->kind != kV38PictureTag) MenuPicture::DrawChain(d->pictures, control);
  return 1;
}

std::int32_t Gamble_DrawOnOffCell(SceneObject* e, std::int32_t, std::int32_t) {
  ControlDecor* d = MenuMsgMapping::DecorOf(e);
  if (d == nullptr) return 0;
  if (d->pictures != nullptr && d->pictures->shape >= 0)
    Native_DrawSprite(0, e->x, e->y, d->pictures->shape + (MenuMsgMapping::IsOn(e) ? 0 : 1), e->plane, 0, 0, 0, 0, 0,
                      0, 0);
  MenuLabel::DrawChain(d->labels, e);
  return 1;
}

std::int32_t Gamble_HouseIdOf(const void* argument) {
  if (argument == nullptr) return 0;
  std::uint32_t pair[2];
  std::memcpy(pair, argument, sizeof pair);
  return static_cast<std::int32_t>(pair[1]);
}

}  // namespace V38
