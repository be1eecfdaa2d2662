/*
 * Runs a vertical scroll bar by turning presses and drags on its four child parts into one clamped
 * position. The part handlers compute a target or a step and end in SetScrollPos, which stores the
 * position, moves the thumb and notifies the parent. OnResize lays the parts out from the height,
 * range and position, and runs again whenever the range changes, because the thumb's height
 * depends on it. OnCreate must have built the parts first; code that needs them checks for null.
 */
#include "client/pregame/components/ui_scrollbar.h"

#include <algorithm>
#include <limits>

#include "client/pregame/components/ui_factory.h"

namespace KMWnd {

namespace {

// Fallback pictures, used in OnCreate only when no style was found.
constexpr char kUpPicture[] = "Shape\\Menu\\ScrollUp01.SHP";
constexpr char kDownPicture[] = "Shape\\Menu\\ScrollDn01.SHP";
constexpr char kTrackPicture[] = "Shape\\Menu\\ScrollBlk01_2.SHP";
constexpr char kThumbPicture[] = "Shape\\Menu\\ScrollBlk01_1.SHP";

// Saturates instead of wrapping: 2147483648 becomes 2147483647.
std::int32_t Narrow(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int32_t CUIScrollBar::Add(std::int32_t a, std::int32_t b) {
  // One operand is widened first, so the sum itself is made in 64 bits. The result may lie outside
  // the range: position 5 less a page of 10 gives -5, which SetScrollPos turns into 0.
  return Narrow(static_cast<std::int64_t>(a) + b);
}

CUIScrollBar::CUIScrollBar(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {
  SetController(ControllerOf(parent));
  // Style 1 is the default until SetStyle is called. The lookup may give null, and the bar keeps
  // the pointer, not a copy, so the style must outlive it.
  style_ = UI_GetStyles()->GetScrollBarStyle(1);
}

// Builds the parts and derives the bar's first size: the width is the widest of the buttons and
// the track, the height the sum of up button, track and down button. The thumb is left out of the
// height because it lies over the track, and it is created after the track so that it draws on
// top.
void CUIScrollBar::OnCreate(const UIParams&) {
  std::int32_t w = 0, h = 0;
  UIParams p1;
  up_ = dynamic_cast<CUIButton*>(CreateChild(ui_type::kButton, p1, false));
  if (up_ != nullptr) {
    if (style_ != nullptr) up_->SetStyle(&style_->up);
    else up_->SetImageByName(kUpPicture);
    if (const CUIShape* image = up_->GetImage()) {
      if (image->GetWidth() > 0) w = image->GetWidth();
      h = image->GetHeight();
    }
    up_->EnableMouse();
    up_->onClick_.Bind(this, &CUIScrollBar::OnUpClick);
    // The same handler serves click and auto-repeat, so holding the button keeps stepping.
    up_->onRepeat_.Bind(this, &CUIScrollBar::OnUpClick);
  }
  UIParams p2;
  track_ = dynamic_cast<CUIShape*>(CreateChild(ui_type::kShape, p2, false));
  if (track_ != nullptr) {
    if (style_ != nullptr) track_->SetStateTable(&style_->track);
    else track_->SetShapeByName(kTrackPicture);
    w = std::max(w, track_->GetWidth());
    // Only after the picture is set and its width read: with auto-size on the track takes the
    // picture's size, and while it stays on OnResize could not stretch it.
    track_->SetAutoSize(0);
    h += track_->GetHeight();
    track_->EnableMouse();
    track_->onPress_.Bind(this, &CUIScrollBar::OnTrackPress);
    track_->onRepeat_.Bind(this, &CUIScrollBar::OnTrackPress);
  }
  UIParams p3;
  thumb_ = dynamic_cast<CUIShape*>(CreateChild(ui_type::kShape, p3, false));
  if (thumb_ != nullptr) {
    if (style_ != nullptr) thumb_->SetStateTable(&style_->thumb);
    else thumb_->SetShapeByName(kThumbPicture);
    thumb_->SetAutoSize(0);
    // A provisional height; OnResize replaces it with one worked out from the range.
    thumb_->SetSize(thumb_->GetWidth(), 32);
    thumb_->EnableMouse();
    thumb_->onPress_.Bind(this, &CUIScrollBar::OnThumbPress);
    thumb_->onPressedMove_.Bind(this, &CUIScrollBar::OnThumbDrag);
  }
  UIParams p4;
  down_ = dynamic_cast<CUIButton*>(CreateChild(ui_type::kButton, p4, false));
  if (down_ != nullptr) {
    if (style_ != nullptr) down_->SetStyle(&style_->down);
    else down_->SetImageByName(kDownPicture);
    if (const CUIShape* image = down_->GetImage()) {
      w = std::max(w, image->GetWidth());
      h += image->GetHeight();
    }
    down_->EnableMouse();
    down_->onClick_.Bind(this, &CUIScrollBar::OnDownClick);
    down_->onRepeat_.Bind(this, &CUIScrollBar::OnDownClick);
  }
  SetSize(w, h);
}

void CUIScrollBar::OnStateChange(std::int32_t) {}
void CUIScrollBar::Refresh() {}

// Gives each part its piece of the style, or null for no style. The track and thumb have auto-size
// off, so a new picture leaves their sizes alone, and no new layout is made here.
void CUIScrollBar::SetStyle(const ScrollBarStyle* style) {
  if (style == style_) return;
  style_ = style;
  if (up_ != nullptr) up_->SetStyle(style != nullptr ? &style->up : nullptr);
  if (down_ != nullptr) down_->SetStyle(style != nullptr ? &style->down : nullptr);
  if (track_ != nullptr) track_->SetStateTable(style != nullptr ? &style->track : nullptr);
  if (thumb_ != nullptr) thumb_->SetStateTable(style != nullptr ? &style->thumb : nullptr);
  Refresh();
}

void CUIScrollBar::SetStyleById(std::int32_t id) { SetStyle(UI_GetStyles()->GetScrollBarStyle(id)); }

void CUIScrollBar::OnResize(std::int32_t width, std::int32_t height) {
  if (up_ == nullptr || down_ == nullptr || track_ == nullptr || thumb_ == nullptr) return;
  // The height left for the track between the two buttons. With height 200 and 16-pixel buttons it
  // is 168.
  const std::int32_t t = height - down_->GetHeight() - up_->GetHeight();
  up_->SetPosition(0, 0, up_->GetDepth());
  track_->SetPosition(0, up_->GetY() + up_->GetHeight(), track_->GetDepth());
  track_->SetSize(track_->GetWidth(), t);
  // One slot for each position 0..maximum, so the divisor is at least 1. With a track of 168 and
  // maximum 5, the thumb is 168 / 6 = 28 high, and position 5 puts it at 140 * 5 / 6 = 116 below
  // the track's top.
  const std::int64_t slots = static_cast<std::int64_t>(maximum_) + 1;
  std::int32_t thumbHeight = Narrow(t / slots);
  if (thumbHeight < 16) thumbHeight = 16;
  // Comes after the minimum of 16, so that on a very short track the thumb still does not exceed
  // the track.
  if (thumbHeight > t) thumbHeight = t;
  thumb_->SetSize(thumb_->GetWidth(), thumbHeight);
  thumb_->SetPosition(0, Narrow(static_cast<std::int64_t>(t - thumb_->GetHeight()) * position_ / slots) + track_->GetY(),
                      thumb_->GetDepth());
  down_->SetPosition(0, height - down_->GetHeight(), down_->GetDepth());
  (void)width;
}

void CUIScrollBar::SetScrollPos(std::int32_t position) {
  position = std::clamp(position, 0, maximum_);
  // An unchanged position sends no event, so a parent that sets the same position again from its
  // handler does not start a loop.
  if (position == position_) return;
  // Stored before Notify, so a handler that calls GetScrollPos already sees the new value.
  position_ = position;
  if (HasTrackAndThumb()) {
    const std::int64_t span = static_cast<std::int64_t>(track_->GetHeight()) - thumb_->GetHeight();
    const std::int32_t y = Narrow(static_cast<std::int64_t>(position) * span / (static_cast<std::int64_t>(maximum_) + 1)) +
                           track_->GetY();
    thumb_->SetPosition(0, y, thumb_->GetDepth());
  }
  UIEvent e;
  e.code = ui_event::kScrolled;
  e.SetInt(0, position_);
  Notify(e, nullptr);
}

void CUIScrollBar::SetScrollRange(std::int32_t maximum) {
  if (maximum < 0) maximum = 0;
  if (maximum == maximum_) return;
  maximum_ = maximum;
  if (position_ > maximum_) {
    position_ = maximum_;
    UIEvent e;
    e.code = ui_event::kScrolled;
    e.SetInt(0, position_);
    Notify(e, nullptr);
  }
  // The handler called by Notify may have destroyed the bar, hence the check. The layout places
  // the thumb too, which is why the branch above only stores the position.
  if (!IsDestroyed()) OnResize(GetWidth(), GetHeight());
}

// ---- the parts ----

void CUIScrollBar::OnUpClick(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t) {
  if (CControlled::IsActive()) StepUp();
}

void CUIScrollBar::OnDownClick(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t) {
  if (CControlled::IsActive()) StepDown();
}

void CUIScrollBar::OnTrackPress(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t y) {
  if (!HasTrackAndThumb()) return;
  // Both the press and the thumb edges are measured from the track's top, the press from screen
  // coordinates and the thumb from positions inside the bar.
  const std::int32_t a = y - track_->GetScreenY();
  const std::int32_t thumbTop = thumb_->GetY() - track_->GetY();
  const std::int32_t thumbBottom = thumbTop + thumb_->GetHeight();
  const std::int32_t range = track_->GetHeight() - thumb_->GetHeight();
  // Maps the pressed place to a position. With maximum 100 and a range of 152, a press at 100
  // gives 10001 / 152 = 65; from position 0 that is more than a page of 10 away, so the bar pages
  // to 10 instead of jumping. Divides by range, so callers check it first.
  const auto pressed = [&] { return Narrow((static_cast<std::int64_t>(maximum_) * a + 1) / range); };
  if (a <= 0) {
    ScrollHome();
  } else if (a < thumbTop) {
    if (range <= 0) return;
    const std::int32_t v = pressed();
    if (static_cast<std::int64_t>(position_) - v > pageStep_) PageUp();
    else SetScrollPos(v);
  } else if (a > thumbBottom) {
    if (a >= track_->GetHeight()) {
      ScrollEnd();
      return;
    }
    if (range <= 0) return;
    const std::int32_t v = pressed();
    if (static_cast<std::int64_t>(v) - position_ > pageStep_) PageDown();
    else SetScrollPos(v);
  } else if (a >= track_->GetHeight()) {
    ScrollEnd();
  }
}

void CUIScrollBar::OnThumbPress(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t) {
  // The thumb's place when the press began; OnThumbDrag adds the whole mouse travel to it, so
  // rounding does not build up over a drag.
  if (HasTrackAndThumb()) dragAnchor_ = thumb_->GetY();
}

void CUIScrollBar::OnThumbDrag(CUIComponentBase*, std::int32_t, std::uint8_t, std::int32_t, std::int32_t pressedY,
                               std::int32_t, std::int32_t y) {
  if (!CControlled::IsActive() || !HasTrackAndThumb()) return;
  const std::int32_t range = track_->GetHeight() - thumb_->GetHeight();
  if (range == 0) return;
  const std::int32_t trackY = track_->GetY();
  std::int64_t at = static_cast<std::int64_t>(dragAnchor_) - pressedY + y;
  at = std::clamp<std::int64_t>(at, trackY, static_cast<std::int64_t>(trackY) + range);
  // With a range of 152 and maximum 100, dragging from the top by 76 pixels gives 7601 / 152 = 50.
  // SetScrollPos then places the thumb by its own formula, so it moves in whole positions, not
  // freely with the mouse.
  SetScrollPos(Narrow(((at - trackY) * maximum_ + 1) / range));
}

}  // namespace KMWnd
