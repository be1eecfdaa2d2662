// The prize-draw wheel, menu 90 (see prize_wheel.h).

#include "client/forms/prize_wheel.h"

#include <cstdlib>
#include <cstring>

#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_questions.h"
#include "client/forms/form_widgets.h"
#include "client/forms/help_data.h"
#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "client/script/script_host.h"
#include "engine/display/display.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace {

// Runs the prize-draw wheel as an exchange with the server. A draw sends command 2 and gets the
// prizes back (3); a spin sends 4 and gets the start (5); after the run-up the form reports 6, and
// the result (7) names the slot to stop on. Wheel_OnMessage decodes an answer and hands it to the
// open form through g_wheel, OnReply changes the state, and Step, called from Paint, moves the
// highlight. In automatic mode the form presses its own draw and spin buttons until the count runs
// out.
constexpr std::int32_t kWheelCode = 3277;
constexpr std::int32_t kWheelAskSet = 2, kWheelPrizeSet = 3, kWheelStart = 4, kWheelStarted = 5, kWheelRunOver = 6,
                       kWheelResult = 7;
constexpr std::int32_t kWheelClose = 43520, kWheelRules = 43521, kWheelOptionA = 43522, kWheelOptionB = 43523,
                       kWheelDraw = 43524, kWheelSpin = 43525, kWheelAuto = 43527, kWheelSlotBase = 0xAB00;
constexpr std::int32_t kWheelTitle = 21430, kWheelRulesCaption = 21431, kWheelRulesText = 21432, kWheelHint = 21433,
                       kWheelOptionTexts[2] = {21434, 21435}, kWheelDrawCaption = 21436, kWheelSpinCaption = 21437,
                       kWheelAutoCaption = 21438, kWheelNotNow = 21439, kWheelFail5999 = 21440,
                       kWheelFail5991 = 21441, kWheelAutoLocked = 21442, kWheelBagFull = 21296, kWheelPrize = 24112;
constexpr std::int32_t kWheelFramesPerStep = 3;
constexpr std::int32_t kWheelSlotSide = 38;
// Slots run clockwise from the top left corner, one side length (38) apart, so adding one to the
// index always moves to a neighbour, and slot 15 at (30, 126) leads back to slot 0 at (30, 88).
// The server's target is an index into this order.
constexpr std::int32_t kWheelSlotXY[kWheelSlots][2] = {
    {30, 88},   {68, 88},   {106, 88},  {144, 88},  {182, 88},  {182, 126}, {182, 164}, {182, 202},
    {182, 240}, {144, 240}, {106, 240}, {68, 240},  {30, 240},  {30, 202},  {30, 164},  {30, 126}};
constexpr const char* kWheelCheckBox = "Shape\\Menu\\checkBG3.SHP";
constexpr const char* kWheelCheck = "Shape\\Menu\\check2.SHP";

const char* WheelTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Without a shape the button is a bare square of the given side, used where Paint draws the
// picture itself; side is ignored when a shape is given. Caption 0 leaves the button without text.
hButton* WheelButton(hObject* form, std::int32_t x, std::int32_t y, const char* shape, std::int32_t side,
                     std::int32_t id, std::int32_t caption) {
  auto* b = new hButton(form);
  if (shape != nullptr)
    b->Create(x, y, shape, 2);
  else
    b->Create(x, y, side, side, -1, 0);
  b->id = id;
  if (caption != 0) b->SetCaption(WheelTextOf(caption));
  return b;
}

class hForm_Baitai;
// The open form, not owned here: the constructor sets it and the destructor clears it. Null means
// no wheel is open, and answers are then dropped.
hForm_Baitai* g_wheel = nullptr;

class hForm_Baitai : public hForm {
 public:
  hForm_Baitai() {
    movable = 1;
    g_wheel = this;
  }
  ~hForm_Baitai() override {
    // Cleared only while it still points to this form, so destroying an older form does not cut
    // off a newer one.
    if (g_wheel == this) g_wheel = nullptr;
  }
  void OnShown() override;
  void Paint() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void OnCloseKey() override {}
  void OnReply(const WheelReply& r);
  void Fill(WheelView* v) const;

 private:
  // The button's pulse flag is the state itself, not just decoration: SetPulse in OnShown and
  // OnReply decides which presses Press accepts. Changing the pulse for looks alone would change
  // the rules of the draw.
  bool DrawAvailable() const { return draw_ != nullptr && (draw_->flags & hButton::kPulse) != 0; }
  bool SpinAvailable() const { return spin_ != nullptr && (spin_->flags & hButton::kPulse) != 0; }
  std::int32_t Count() const;
  void SetCount(std::int32_t n);
  void Press(std::int32_t id);
  void Step();

  FormListenerScope listen_{this, {kListenEditFocus}};
  std::int32_t option_ = kWheelOptionA;
  PrizeEntry prizes_[kWheelSlots] = {};
  hButton* draw_ = nullptr;
  hButton* spin_ = nullptr;
  hEdit* count_ = nullptr;
  std::int32_t automatic_ = 0;
  // target_ is a slot index once the result is known, -1 when there is none to reach and -2 while
  // the wheel turns without a result yet. runUp_ counts the steps left before the server is told
  // the run-up is over.
  std::int32_t current_ = 0, target_ = -1, runUp_ = 0, frame_ = 0;
  // Counts paints since the prizes arrived and times the flame drawn over them.
  std::int32_t fire_ = 0;
};

void hForm_Baitai::OnShown() {
  WheelButton(this, 230, 2, "Shape\\Menu\\Btn06_1.SHP", 0, kWheelClose, 0);
  WheelButton(this, 126, 10, "Shape\\Menu\\Btn04_1.SHP", 0, kWheelRules, kWheelRulesCaption);
  // The option squares must stay where Paint draws their check boxes, x = 90 + 75 * k at y 56; the
  // automatic square likewise matches the box at (95, 198).
  WheelButton(this, 90, 56, nullptr, 16, kWheelOptionA, 0)->style = 1;
  WheelButton(this, 165, 56, nullptr, 16, kWheelOptionB, 0)->style = 1;
  for (std::size_t i = 0; i < kWheelSlots; ++i)
    WheelButton(this, kWheelSlotXY[i][0], kWheelSlotXY[i][1], nullptr, kWheelSlotSide,
                kWheelSlotBase + static_cast<std::int32_t>(i), 0);
  draw_ = WheelButton(this, 98, 135, "Shape\\Menu\\Btn05_1.SHP", 0, kWheelDraw, kWheelDrawCaption);
  spin_ = WheelButton(this, 98, 165, "Shape\\Menu\\Btn05_1.SHP", 0, kWheelSpin, kWheelSpinCaption);
  // A fresh form starts with the draw available and the spin not, since there are no prizes to
  // spin for yet.
  draw_->SetPulse(true);
  WheelButton(this, 95, 198, nullptr, 16, kWheelAuto, 0)->style = 1;
  count_ = new hEdit(this);
  count_->Create(107, 218, 27, 16, 2);
  count_->SetBackground("Shape\\Menu\\Edit8.SHP", -10, 0);
  current_ = 0;
  target_ = -1;
  runUp_ = 0;
  frame_ = 0;
}

// Reads the leading digits of the field and stops at the first other character: "12" gives 12,
// while an empty field or one that starts with a letter gives 0.
std::int32_t hForm_Baitai::Count() const {
  if (count_ == nullptr) return 0;
  char text[8] = {};
  if (count_->GetText(text, sizeof text) == 0) return 0;
  std::int32_t n = 0;
  for (const char* c = text; *c >= '0' && *c <= '9'; ++c) n = n * 10 + (*c - '0');
  return n;
}

void hForm_Baitai::SetCount(std::int32_t n) {
  if (count_ == nullptr) return;
  char text[8];
  Text_FormatSafe(text, sizeof text, "%d", {n});
  count_->SetText(text);
}

void hForm_Baitai::Press(std::int32_t id) {
  switch (id) {
    case kWheelClose:
      // The state only moves forward: a window already closing, or past that, is not set back by a
      // second press.
      if (SceneObject* w = window(); w != nullptr && ElementView(w).lifeState() < MenuWindow_Closing)
        ElementView(w).lifeState() = MenuWindow_Closing;
      return;
    case kWheelRules: Form_AskConfirm(this, 1, WheelTextOf(kWheelRulesText)); return;
    case kWheelOptionA:
    case kWheelOptionB:
      // The option can change only while a draw is available; once the prizes are in, it belongs
      // to the running round.
      if (DrawAvailable())
        option_ = id;
      else
        Win_Chat_ShowSystemMessageId(kWheelNotNow);
      return;
    case kWheelDraw:
      if (!DrawAvailable()) {
        Win_Chat_ShowSystemMessageId(kWheelNotNow);
      } else if (World_FindFreeBagSlot() == -1) {
        Win_Chat_ShowSystemMessageId(kWheelBagFull);
        // A full bag also ends automatic mode, so the form does not go on drawing by itself.
        automatic_ = 0;
      } else {
        Wheel_Send(kWheelAskSet, option_ == kWheelOptionB ? 1 : 0);
      }
      return;
    case kWheelSpin:
      if (!SpinAvailable()) {
        Win_Chat_ShowSystemMessageId(kWheelNotNow);
        return;
      }
      if (automatic_ != 0) {
        // An automatic spin is paid from the count before it is sent. With 2 in the field, the
        // first spin leaves 1 and the second leaves 0, and the wheel's stop then ends automatic
        // mode. A count of 0 stays 0 and allows this one spin.
        const std::int32_t n = Count();
        if (n != 0) SetCount(n - 1);
      }
      Wheel_Send(kWheelStart, 0);
      return;
    case kWheelAuto:
      // Automatic mode can be switched only while no draw is available, that is between the
      // arrival of the prizes and the result.
      if (DrawAvailable())
        Win_Chat_ShowSystemMessageId(kWheelAutoLocked);
      else
        automatic_ = automatic_ != 0 ? 0 : 1;
      return;
    // Slot buttons have ids from 43776 to 43791, outside the cases above, so clicking a slot ends
    // here and does nothing.
    default: return;
  }
}

void hForm_Baitai::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message == kFormButton) {
    Press(static_cast<std::int32_t>(wparam));
  } else if (message == kFormEditFocus && count_ != nullptr) {
    if (reinterpret_cast<EditGroup*>(wparam) == count_->group())
      count_->Activate();
    else
      count_->Focus();
  }
}

void hForm_Baitai::OnReply(const WheelReply& r) {
  // A failed answer is only reported in the chat; prizes, pulses and the wheel's position stay as
  // they were, whatever the command.
  if (r.result != 1) {
    if (r.result == -5999) {
      Win_Chat_ShowSystemMessageId(kWheelFail5999);
    } else if (r.result == -5991) {
      Win_Chat_ShowSystemMessageId(kWheelFail5991);
    } else {
      char line[64];
      Text_FormatSafe(line, sizeof line, "baitai fail! errCode=%d", {r.result});
      Win_Chat_ShowSystemMessage(line);
    }
    return;
  }
  if (r.command == kWheelPrizeSet) {
    std::memcpy(prizes_, r.prizes, sizeof prizes_);
    fire_ = 0;
    if (draw_ != nullptr) draw_->SetPulse(false);
    if (spin_ != nullptr) spin_->SetPulse(true);
    // Must follow the pulse changes: Press refuses the spin unless the spin button already pulses.
    if (automatic_ != 0) Press(kWheelSpin);
  } else if (r.command == kWheelStarted) {
    current_ = std::rand() % static_cast<std::int32_t>(kWheelSlots);
    // No slot has index -2, so Step cannot stop the wheel by chance, and the value differs from
    // -1, so the wheel keeps turning after the run-up until the result sets a real slot.
    target_ = -2;
    runUp_ = kWheelRunUpSteps;
    frame_ = 0;
    if (draw_ != nullptr) draw_->SetPulse(false);
    if (spin_ != nullptr) spin_->SetPulse(false);
  } else if (r.command == kWheelResult) {
    // The draw becomes available here, before the wheel has stopped, because Step's automatic draw
    // goes through Press and would be refused otherwise.
    if (draw_ != nullptr) draw_->SetPulse(true);
    if (spin_ != nullptr) spin_->SetPulse(false);
    target_ = r.target;
    // An item code without a record only loses the chat line; the target is already set and the
    // wheel still stops.
    if (const ItemRecord* item = Tbl_GetItemRecord(r.itemCode)) {
      char line[256];
      Text_FormatSafe(line, sizeof line, WheelTextOf(kWheelPrize), {WheelTextOf(item->name), r.count});
      Win_Chat_ShowSystemMessage(line);
    }
  }
}

// Moves the highlight one slot on every third call, so the speed follows the painting. The index
// is advanced before it is compared: from slot 14 to target 2 it passes 15, 0 and 1 and stops
// after four steps, or 12 calls, while a target equal to the present slot takes a full lap of 16
// steps.
void hForm_Baitai::Step() {
  if (runUp_ <= 0 && target_ == -1) return;
  ++frame_;
  if (frame_ % kWheelFramesPerStep != 0) return;
  current_ = (current_ + 1) % static_cast<std::int32_t>(kWheelSlots);
  Snd_PlayEffectByName("wav\\menu\\chord11.wav", 0);
  if (current_ == target_) {
    target_ = -1;
    if (automatic_ != 0) {
      if (Count() != 0)
        Press(kWheelDraw);
      else
        automatic_ = 0;
    }
  }
  // The test for a positive runUp_ makes the report go out once, on the step that brings it to
  // zero; later steps leave it at zero.
  if (runUp_ > 0 && --runUp_ == 0) Wheel_Send(kWheelRunOver, 0);
}

void hForm_Baitai::Paint() {
  SceneObject* w = window();
  if (w == nullptr) return;
  DrawText(15, 15, WheelTextOf(kWheelTitle), 9, 0);
  DrawText(15, 56, WheelTextOf(kWheelHint), 31, 1);
  for (std::int32_t k = 0; k < 2; ++k) {
    const std::int32_t x = 90 + 75 * k;
    DrawText(x + 20, 56, WheelTextOf(kWheelOptionTexts[k]), 9, 1);
    DrawShapeByName(x, 56, kWheelCheckBox);
    // Relies on the two option ids being consecutive: k = 1 gives 43523, the second option.
    if (option_ == kWheelOptionA + k) DrawShapeByName(x + 3, 59, kWheelCheck);
  }
  ++fire_;
  for (std::size_t i = 0; i < kWheelSlots; ++i) {
    const std::int32_t x = kWheelSlotXY[i][0], y = kWheelSlotXY[i][1];
    DrawShapeByName(x, y, "Shape\\Menu\\iconBG.SHP");
    const std::int32_t code = prizes_[i].itemCode;
    const std::int32_t icon = code != 0 ? ItemText_GetItemShape(code) : -1;
    // Skips empty slots and items without a picture, and with them the count, the flame and the
    // tip.
    if (icon <= 0) continue;
    DrawShape(x + 2, y + 2, icon);
    // A temporary object that carries only the x position for the count; y and plane are passed
    // separately.
    SceneObject cell{};
    cell.x = w->x + x;
    Menu_DrawItemCount(&cell, w->y + y, w->plane, prizes_[i].count, code);
    // The flame has ten pictures, each held for up to three paints. fire_ is raised before this
    // test, so it shows for values 1 to 29 and is gone from 30 until OnReply resets the counter
    // with new prizes.
    if (fire_ / 3 <= 9) {
      const std::int32_t fire = Shape_FindByName("Shape\\Mag\\Effect\\Fire\\A0001.SHP");
      Native_DrawSprite(0xC000000u, w->x + x + 19, w->y + y + 30, fire + (fire_ / 3) % 10, w->plane, 0, 0x10000,
                        0x10000, 0, 0, 0, 0);
    }
    if (Menu_IsMouseInRect(w->x + x, w->y + y, kWheelSlotSide, kWheelSlotSide)) {
      // The tip wants a carried item, so one is built with just the code at byte 0 and the count
      // at byte 12, two bytes each, and the rest zero.
      CarriedItem item{};
      const std::uint16_t count = prizes_[i].count, itemCode = prizes_[i].itemCode;
      std::memcpy(&item.raw[0], &itemCode, 2);
      std::memcpy(&item.raw[12], &count, 2);
      ItemText_ShowItemTip(w->x + x, w->y + y, kWheelSlotSide, &item);
    }
  }
  // Called before the highlight is drawn, so this paint already shows the slot just reached.
  Step();
  const std::int32_t cx = w->x + kWheelSlotXY[current_][0], cy = w->y + kWheelSlotXY[current_][1];
  Menu_FillBox(cx, cy, cx + kWheelSlotSide, cy + kWheelSlotSide, w->plane, 0x8000, kFillBlend);
  DrawShapeByName(95, 198, kWheelCheckBox);
  DrawText(115, 198, WheelTextOf(kWheelAutoCaption), 9, 1);
  if (automatic_ != 0) DrawShapeByName(98, 201, kWheelCheck);
  hForm::Paint();
}

void hForm_Baitai::Fill(WheelView* v) const {
  v->current = current_;
  v->target = target_;
  v->runUp = runUp_;
  v->automatic = automatic_;
  v->option = option_;
  v->drawAvailable = DrawAvailable();
  v->spinAvailable = SpinAvailable();
  for (std::size_t i = 0; i < kWheelSlots; ++i) v->prizeCodes[i] = prizes_[i].itemCode;
}

}  // namespace

// Sets valid only after the checks for the command have passed, and Wheel_OnMessage ignores the
// rest. Eight bytes, command and result, are enough for a failure or a plain answer; the result
// command needs 20 and the prize set needs 40 plus the prizes. Fields are copied bytewise because
// the payload may not be aligned.
WheelReply Wheel_Decode(const std::uint8_t* payload, int length) {
  WheelReply r;
  if (!Net_LengthFits(payload, length, 8, false)) return r;
  std::memcpy(&r.command, payload, 4);
  std::memcpy(&r.result, payload + 4, 4);
  if (r.result != 1) {
    r.valid = true;
    return r;
  }
  if (r.command == kWheelResult) {
    if (!Net_LengthFits(payload, length, 20, false)) return r;
    std::memcpy(&r.itemCode, payload + 8, 4);
    std::memcpy(&r.count, payload + 12, 4);
    std::memcpy(&r.target, payload + 16, 4);
    // A slot outside the wheel would never be met.
    if (r.target < 0 || r.target >= static_cast<std::int32_t>(kWheelSlots)) {
      Net_ReportBadField("target slot", r.target);
      return r;
    }
  } else if (r.command == kWheelPrizeSet) {
    if (!Net_LengthFits(payload, length, 40 + sizeof r.prizes, false)) return r;
    std::memcpy(r.prizes, payload + 40, sizeof r.prizes);
  }
  r.valid = true;
  return r;
}

// The message is always 40 bytes: command, value, then zeros.
void Wheel_Send(std::int32_t command, std::int32_t value) {
  std::uint8_t p[40] = {};
  std::memcpy(p, &command, 4);
  std::memcpy(p + 4, &value, 4);
  Net_SendMessage(0, 0, kWheelCode, p, sizeof p, 0);
}

int Wheel_OnMessage(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (g_wheel == nullptr) return 0;
  const WheelReply r = Wheel_Decode(payload, length);
  if (r.valid) g_wheel->OnReply(r);
  return 0;
}

// Returns false and leaves the view untouched when no wheel is open.
bool Wheel_View(WheelView* view) {
  if (g_wheel == nullptr || view == nullptr) return false;
  g_wheel->Fill(view);
  return true;
}

void* Form_OpenBaitai(void*) {
  Taibai_LoadFile();
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  // Keeps the distance to the right and bottom edges that the place (360, 175) has on a 1024 by
  // 768 screen: at 1280 by 1024 the window opens at (616, 431).
  SceneObject* w = Form_Open<hForm_Baitai>({.x = 360 + sw - 1024,
                                            .y = 175 + sh - 768,
                                            .designScreen = false,
                                            .background = "Shape\\Menu\\itemMallBG.SHP"});
  Net_RegisterHandler(kWheelCode, &Wheel_OnMessage, 1);
  return w;
}
