#pragma once
// The vertical scroll bar (type 81): an up button, a track, a thumb and a down button. It keeps
// a position 0..maximum, moves it by small steps (the arrows, and their auto-repeat), by pages
// or to the pressed place (the track) or continuously (dragging the thumb), and tells its
// parent every change with the UIEvent 23 {position}:
//
//   CUIScrollBar* bar = panel->AddScrollBar(1);
//   bar->SetScrollRange(lines - visible);
//   bool OnNotify(const UIEvent& e, CUIObject* from) override {   // in the panel
//     if (e.code == ui_event::kScrolled) firstLine = e.Int(0);
//     ...
//
// The arrows and the thumb obey the owning window's step (the CControlled part); a press on the
// track scrolls whatever the step. Main thread only.

#include <cstdint>

#include "client/pregame/components/ui_button.h"
#include "client/pregame/components/ui_shape.h"
#include "client/tables/client_flags.h"

namespace KMWnd {

class CUIScrollBar : public CUIComponentBase, public CControlled {
 public:
  CUIScrollBar(CUIObject* parent, const UIParams& params);

  void OnCreate(const UIParams& params) override;
  void OnResize(std::int32_t width, std::int32_t height) override;
  void OnStateChange(std::int32_t state) override;
  void Refresh() override;

  void SetStyle(const ScrollBarStyle* style);
  void SetStyleById(std::int32_t id);
  // Clamped to 0..maximum; a change moves the thumb and sends event 23.
  void SetScrollPos(std::int32_t position);
  // A negative maximum counts as 0; a position above it moves down to it (with event 23).
  void SetScrollRange(std::int32_t maximum);
  void SetSmallStep(std::int32_t n) { smallStep_ = n < 1 ? 1 : n; }
  void SetPageStep(std::int32_t n) { pageStep_ = n < 1 ? 1 : n; }
  void StepUp() { SetScrollPos(Add(position_, -smallStep_)); }
  void StepDown() { SetScrollPos(Add(position_, smallStep_)); }
  void PageUp() { SetScrollPos(Add(position_, -pageStep_)); }
  void PageDown() { SetScrollPos(Add(position_, pageStep_)); }
  void ScrollHome() { SetScrollPos(0); }
  void ScrollEnd() { SetScrollPos(maximum_); }

  // The parts' handlers.
  void OnUpClick(CUIComponentBase* sender, std::int32_t button, std::int32_t x, std::int32_t y);
  void OnDownClick(CUIComponentBase* sender, std::int32_t button, std::int32_t x, std::int32_t y);
  void OnTrackPress(CUIComponentBase* sender, std::int32_t button, std::int32_t x, std::int32_t y);
  void OnThumbPress(CUIComponentBase* sender, std::int32_t button, std::int32_t x, std::int32_t y);
  void OnThumbDrag(CUIComponentBase* sender, std::int32_t button, std::uint8_t inside, std::int32_t pressedX,
                   std::int32_t pressedY, std::int32_t x, std::int32_t y);

  std::int32_t GetScrollPos() const { return position_; }
  std::int32_t GetScrollRange() const { return maximum_; }
  std::int32_t GetSmallStep() const { return smallStep_; }
  std::int32_t GetPageStep() const { return pageStep_; }
  CUIButton* GetUpButton() const { return up_; }
  CUIButton* GetDownButton() const { return down_; }
  CUIShape* GetTrack() const { return track_; }
  CUIShape* GetThumb() const { return thumb_; }
  const ScrollBarStyle* GetStyle() const { return style_; }

 private:
  // Saturating, so that steps near the int32 limits never overflow.
  static std::int32_t Add(std::int32_t a, std::int32_t b);
  bool HasTrackAndThumb() const { return track_ != nullptr && thumb_ != nullptr; }

  std::int32_t maximum_ = 0;
  std::int32_t smallStep_ = 1;
  std::int32_t pageStep_ = 10;
  std::int32_t position_ = 0;
  std::int32_t dragAnchor_ = 0;
  const ScrollBarStyle* style_ = nullptr;
  CUIButton* up_ = nullptr;
  CUIButton* down_ = nullptr;
  CUIShape* track_ = nullptr;
  CUIShape* thumb_ = nullptr;
};

}  // namespace KMWnd
