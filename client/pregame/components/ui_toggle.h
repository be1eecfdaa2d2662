#pragma once
// The toggle button (type 32): a check box made of a box picture with a tick on top that shows
// only while the button is checked. A left click flips the checked state while the owning
// window's step lets the button take input; the looks of both pictures follow the display
// state (0-3 unchecked, 10-13 checked) through a toggle style.
//
//   CUIToggleButton* remember = panel->AddToggleButton(1);
//   remember->SetChecked(1);          // the tick shows at once; the box look follows the next event
//
// OnCheckedChanged runs after every change of the checked state (nothing here; subclasses
// react there). Main thread only.

#include <cstdint>

#include "client/pregame/components/ui_shape.h"
#include "client/tables/client_flags.h"

namespace KMWnd {

class CUIToggleButton : public CUIComponentBase, public CControlled {
 public:
  CUIToggleButton(CUIObject* parent, const UIParams& params);

  void OnCreate(const UIParams& params) override;
  void OnResize(std::int32_t width, std::int32_t height) override;
  bool OnNotify(const UIEvent& event, CUIObject* source) override;
  bool AdjustSize(std::int32_t& width, std::int32_t& height) override;
  void OnMouseEnter() override;
  void OnMouseMove(std::int32_t x, std::int32_t y) override;
  void OnMouseLeave() override;
  void OnPress(std::int32_t button, std::int32_t x, std::int32_t y) override;
  void OnReleaseOutside(std::int32_t button, std::int32_t x, std::int32_t y) override;
  void OnClick(std::int32_t button, std::int32_t x, std::int32_t y) override;
  void OnInputEnable(std::uint8_t enabled) override;
  void OnStateChange(std::int32_t state) override;
  virtual void OnCheckedChanged(std::uint8_t checked);

  void SetChecked(std::uint8_t checked);
  std::uint8_t IsChecked() const { return checked_; }
  void SetStyle(const ToggleStyle* style);
  void SetStyleById(std::int32_t id);
  void SetBoxAutoSize(std::uint8_t autoSize);
  void SetTickShape(std::int32_t id);
  void SetTickShapeByName(const char* name);
  void SetBoxShape(std::int32_t id);
  void SetBoxShapeByName(const char* name);
  void FitToShapes();

  CUIShape* GetTick() const { return tick_; }
  CUIShape* GetBox() const { return box_; }
  const ToggleStyle* GetStyle() const { return style_; }

 private:
  std::int32_t Checked(std::int32_t state) const { return checked_ ? state + 10 : state; }

  std::uint8_t checked_ = 0;
  CUIShape* tick_ = nullptr;
  CUIShape* box_ = nullptr;
  const ToggleStyle* style_ = nullptr;
};

}  // namespace KMWnd
