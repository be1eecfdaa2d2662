/*
 * Builds a check box from two child shapes and drives both from one display state. Mouse, click
 * and input-enable events choose a state, Checked() raises it by 10 while the button is checked,
 * and OnStateChange hands the same number to both pictures. Size flows one way at a time: an
 * auto-sized box sets the button's size through its notification, otherwise the button's size is
 * pushed down to the box. The pictures exist only from OnCreate on.
 */
#include "client/pregame/components/ui_toggle.h"

#include "client/pregame/components/ui_button.h"
#include "client/pregame/components/ui_factory.h"

namespace KMWnd {

CUIToggleButton::CUIToggleButton(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {
  SetController(ControllerOf(parent));
}

void CUIToggleButton::OnCreate(const UIParams&) {
  UIParams forBox;
  box_ = dynamic_cast<CUIShape*>(CreateChild(ui_type::kShape, forBox, false));
  if (box_ != nullptr) {
    box_->SetSize(GetWidth(), GetHeight());
    box_->AddNotifyMask(0x2);
  }
  UIParams forTick;
  tick_ = dynamic_cast<CUIShape*>(CreateChild(ui_type::kShape, forTick, false));
  if (tick_ != nullptr) {
    tick_->SetSize(GetWidth(), GetHeight());
    // Matches checked_ starting at 0: SetChecked(0) returns early on an unchanged value, so it
    // would not hide the tick.
    tick_->SetVisible(0);
  }
  EnableMouse();
}

void CUIToggleButton::OnCheckedChanged(std::uint8_t) {}

void CUIToggleButton::SetChecked(std::uint8_t checked) {
  // Folds every non-zero value to 1, so SetChecked(2) on a checked button counts as no change.
  checked = checked ? 1 : 0;
  if (checked == checked_) return;
  // Stored before the hook runs, so IsChecked() already answers the new value inside
  // OnCheckedChanged.
  checked_ = checked;
  OnCheckedChanged(checked);
  if (tick_ != nullptr) tick_->SetVisible(checked);
}

void CUIToggleButton::SetStyle(const ToggleStyle* style) {
  if (style == style_) return;
  style_ = style;
  if (tick_ != nullptr) tick_->SetStateTable(style != nullptr ? &style->tick : nullptr);
  if (box_ != nullptr) box_->SetStateTable(style != nullptr ? &style->box : nullptr);
}

void CUIToggleButton::SetStyleById(std::int32_t id) { SetStyle(UI_GetStyles()->GetToggleStyle(id)); }

void CUIToggleButton::SetBoxAutoSize(std::uint8_t autoSize) {
  if (box_ != nullptr) box_->SetAutoSize(autoSize);
}

void CUIToggleButton::SetTickShape(std::int32_t id) {
  if (tick_ != nullptr) tick_->SetShape(id);
}
void CUIToggleButton::SetTickShapeByName(const char* name) {
  if (tick_ != nullptr) tick_->SetShapeByName(name);
}
void CUIToggleButton::SetBoxShape(std::int32_t id) {
  if (box_ != nullptr) box_->SetShape(id);
}
void CUIToggleButton::SetBoxShapeByName(const char* name) {
  if (box_ != nullptr) box_->SetShapeByName(name);
}

void CUIToggleButton::FitToShapes() {
  if (tick_ != nullptr) SetSize(tick_->GetWidth(), tick_->GetHeight());
  // Applied last, so the box's size wins when both pictures exist.
  if (box_ != nullptr) SetSize(box_->GetWidth(), box_->GetHeight());
}

// ---- looks ----

void CUIToggleButton::OnMouseEnter() { SetState(Checked(ui_state::kHover), 0); }
void CUIToggleButton::OnMouseMove(std::int32_t, std::int32_t) { SetState(Checked(ui_state::kHover), 0); }
void CUIToggleButton::OnMouseLeave() { SetState(Checked(ui_state::kNormal), 0); }
void CUIToggleButton::OnReleaseOutside(std::int32_t, std::int32_t, std::int32_t) {
  SetState(Checked(ui_state::kNormal), 0);
}
void CUIToggleButton::OnPress(std::int32_t, std::int32_t, std::int32_t) { SetState(Checked(ui_state::kPressed), 0); }

void CUIToggleButton::OnClick(std::int32_t, std::int32_t, std::int32_t) {
  if (!CControlled::IsActive()) return;
  SetChecked(checked_ ? 0 : 1);
  // OnCheckedChanged may have destroyed the button. The state is worked out after the flip, so
  // checking a hovered button moves it from kHover to kHover + 10.
  if (!IsDestroyed()) SetState(Checked(ui_state::kHover), 0);
}

void CUIToggleButton::OnInputEnable(std::uint8_t enabled) {
  SetState(Checked(enabled ? ui_state::kNormal : ui_state::kDisabled), 0);
}

void CUIToggleButton::OnStateChange(std::int32_t state) {
  if (tick_ != nullptr) tick_->SetState(state, 1);
  if (box_ != nullptr) box_->SetState(state, 1);
}

// ---- size ----

bool CUIToggleButton::AdjustSize(std::int32_t& width, std::int32_t& height) {
  if (box_ == nullptr || !box_->IsAutoSize()) return false;
  width = box_->GetWidth();
  height = box_->GetHeight();
  return true;
}

void CUIToggleButton::OnResize(std::int32_t width, std::int32_t height) {
  // An auto-sized box is left alone, because its own size is what OnNotify copies into the button.
  if (tick_ != nullptr && box_ != nullptr && !box_->IsAutoSize()) box_->SetSize(width, height);
}

bool CUIToggleButton::OnNotify(const UIEvent& event, CUIObject* source) {
  if (event.code != ui_event::kSize) return false;
  if (source == box_ && box_ != nullptr && box_->IsAutoSize()) SetSize(box_->GetWidth(), box_->GetHeight());
  return true;
}

}  // namespace KMWnd
