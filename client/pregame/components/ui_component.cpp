/*
 * Turns the hit flags of a component's screen element and the live mouse buttons into hover,
 * press, drag, repeat, release and click events. Each frame OnUpdate runs ProcessMouse, a state
 * machine that ends by registering the element's rectangle in the hit list, and then ProcessKey.
 * Its state is split between the element's flags (hovering, pressed inside) and its input word
 * (captured, button held, right button, and the second-button mode in the high half). The Fire
 * methods call the virtual handler, then the delegate, then, except for repeats, notify the
 * parent, and stop once a handler destroys the component. CancelMouse closes whatever is in
 * progress when input is switched, the component dies or a capture ends.
 */
#include "client/pregame/components/ui_component.h"

#include <cstring>
#include <new>

#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/platform.h"

namespace KMWnd {

namespace {

// The name word of a control that holds its input state (as the window kit's controls do).
constexpr std::int32_t kInputWord = 4;
// Cleared by CancelMouse along with the per-frame flags, so no hover or inside press outlives a
// cancel.
constexpr std::uint32_t kOwnBits = 0x100 | 0x200 | hit_flag::kPressedInside | hit_flag::kHovering;

std::int32_t CursorX() { return g_InputState.mouseX; }
std::int32_t CursorY() { return g_InputState.mouseY; }
bool LeftHeld() { return (g_InputState.mouse & 0x1u) != 0; }
bool RightHeld() { return (g_InputState.mouse & 0x2u) != 0; }

}  // namespace

// The element is built by placement new in Plat_Alloc memory, so it is destroyed by hand and given
// back to Plat_Free; a plain delete would use the wrong heap.
void HitElementDeleter::operator()(SceneObject* element) const noexcept {
  element->~SceneObject();
  Plat_Free(element);
}

CUIComponentBase::CUIComponentBase(CUIObject* parent, const UIParams& params) : CUIObject(parent, params) {}

CUIComponentBase::~CUIComponentBase() {
  // Delegates go first, so the closing events from CancelMouse reach no bound object. Virtual
  // calls made in this destructor run this class's versions, since the derived part is already
  // gone.
  ClearDelegates();
  CancelMouse();
  // The frame's hit list must not keep pointing at the element once it is freed.
  if (hitElement_ && lastHitRect_ != nullptr && Obj_GetHitRectCount() > 0) {
    auto* entry = static_cast<HitRect*>(lastHitRect_);
    // The stored entry dates from the last ProcessMouse, so it is removed only while this element
    // still owns it.
    if (Obj_HitRectOwner(entry) == hitElement_.get()) Obj_RemoveHitRect(entry);
  }
}

// ---- defaults ----

void CUIComponentBase::OnPressedMove(std::int32_t, std::uint8_t, std::int32_t x, std::int32_t y) {
  // Only the value 1 drags here, though any non-zero value silences the pressed enter and leave
  // events. A derived control that overrides this without calling it gives up dragging.
  if (draggable_ != 1 || !pressRecord_) return;
  const CUIObject* parent = GetParent();
  const std::int32_t px = parent != nullptr ? parent->GetScreenX() : 0;
  const std::int32_t py = parent != nullptr ? parent->GetScreenY() : 0;
  // Keeps the grabbed point under the cursor, in parent coordinates. Component at screen x 100,
  // pressed at 105, parent at 20, cursor now at 130: 100 - 105 - 20 + 130 = 105, which is screen
  // 125, still 5 pixels left of the cursor.
  SetPosition(pressScreenX_ - pressRecord_->x - px + x, pressScreenY_ - pressRecord_->y - py + y, GetDepth());
}
void CUIComponentBase::OnPressedEnter(std::int32_t, std::int32_t, std::int32_t) {}
void CUIComponentBase::OnPressedLeave(std::int32_t, std::int32_t, std::int32_t) {}
void CUIComponentBase::OnMouseEnter() {}
void CUIComponentBase::OnMouseMove(std::int32_t, std::int32_t) {}
void CUIComponentBase::OnMouseLeave() {}
void CUIComponentBase::OnPress(std::int32_t, std::int32_t, std::int32_t) {}
void CUIComponentBase::OnReleaseOutside(std::int32_t, std::int32_t, std::int32_t) {}
void CUIComponentBase::OnValue(std::int32_t) {}
void CUIComponentBase::OnClick(std::int32_t, std::int32_t, std::int32_t) {}
void CUIComponentBase::OnDoubleClick(std::int32_t, std::int32_t, std::int32_t) {}
void CUIComponentBase::OnRepeat(std::int32_t, std::int32_t, std::int32_t) {}
void CUIComponentBase::OnInputEnable(std::uint8_t) {}
void CUIComponentBase::Reserved2() {}
void CUIComponentBase::OnStateChange(std::int32_t) {}
void CUIComponentBase::Refresh() {}
bool CUIComponentBase::OnKey(std::int32_t, std::int32_t) { return false; }

// ---- set-up ----

void CUIComponentBase::EnableMouse() {
  // A repeated call must not wipe a press in progress, so an existing element is kept.
  if (hitElement_) return;
  void* memory = Plat_Alloc(sizeof(SceneObject));
  if (memory == nullptr) throw std::bad_alloc();
  auto* element = new (memory) SceneObject();
  // Must follow the constructor, so that the state flags start with no hover or press whatever the
  // constructor left there.
  std::memset(static_cast<void*>(element), 0, sizeof(SceneObject));
  hitElement_.reset(element);
  if (!pressRecord_) pressRecord_ = std::make_unique<PressRecord>();
  // A cleared click record has button 0, which FireClick takes as no earlier click.
  if (!clickRecord_) clickRecord_ = std::make_unique<PressRecord>();
  *pressRecord_ = PressRecord{};
  *clickRecord_ = PressRecord{};
}

void CUIComponentBase::OnNotifyMaskChange(std::uint32_t, std::uint32_t newMask) {
  // Any of bits 6 to 16 in the new mask makes the hit element; clearing them later does not remove
  // it.
  if (newMask & 0x1ffc0u) EnableMouse();
}

void CUIComponentBase::SetSecondButtonMode(std::int32_t mode) {
  // The mode lives in the element's input word, so a call before EnableMouse has no effect.
  if (!hitElement_) return;
  // The low half holds the capture bits and is kept: word 0x0003 with mode 1 becomes 0x00010003.
  // The shift is done unsigned so that a large mode does not overflow a signed value.
  SetElementState((ElementState() & 0xFFFF) | static_cast<std::int32_t>(static_cast<std::uint32_t>(mode & 0xFFFF) << 16));
}

std::int32_t CUIComponentBase::ElementState() const { return Obj_GetNameWord(hitElement_.get(), kInputWord); }
void CUIComponentBase::SetElementState(std::int32_t s) { Obj_SetNameWord(hitElement_.get(), kInputWord, s); }

void CUIComponentBase::SetInputEnabled(std::uint8_t enabled) {
  // Reduced to 0 or 1 because OnUpdate compares with exactly 1 and the next line looks for a real
  // change.
  enabled = enabled ? 1 : 0;
  if (inputEnabled_ == enabled) return;
  UIPassScope scope;
  inputEnabled_ = enabled;
  // The guard keeps a handler that switches input again from being entered a second time; the flag
  // itself still takes the new value.
  if (!(guard_ & ui_guard::kInputEnable)) {
    guard_ |= ui_guard::kInputEnable;
    OnInputEnable(enabled);
    NotifyIfMasked(UIEvent::Flag(ui_event::kInputEnable, enabled));
    if (!IsDestroyed()) guard_ &= ~ui_guard::kInputEnable;
  }
  // When input has just been switched off, the Fire methods return at once, so this clears the
  // flags and the capture without sending events.
  CancelMouse();
  SetFocus(0, 0);
}

void CUIComponentBase::SetState(std::int32_t state, std::uint8_t force) {
  if (state != state_) {
    // Stored before the handler runs, so OnStateChange and Refresh both see the new state. Force
    // repeats only the refresh.
    state_ = state;
    OnStateChange(state);
    Refresh();
  } else if (force) {
    Refresh();
  }
}

void CUIComponentBase::ClearDelegates() {
  onPressedMove_.Clear();
  onPressedEnter_.Clear();
  onPressedLeave_.Clear();
  onMouseEnter_.Clear();
  onMouseMove_.Clear();
  onMouseLeave_.Clear();
  onPress_.Clear();
  onReleaseOutside_.Clear();
  onValue_.Clear();
  onClick_.Clear();
  onDoubleClick_.Clear();
  onRepeat_.Clear();
}

// ---- the frame ----

void CUIComponentBase::OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                                std::int32_t elapsedMs) {
  // A hidden or disabled component also registers no rectangle in this frame.
  if (inputEnabled_ != 1 || effectivelyVisible != 1) return;
  if (hitElement_) ProcessMouse(screenX, screenY, elapsedMs);
  // The mouse handlers may have destroyed the component, so this is asked again before keys.
  if (!IsDestroyed()) ProcessKey(elapsedMs);
}

void CUIComponentBase::ProcessKey(std::int32_t elapsedMs) {
  if (!HasFocus()) return;
  const std::int32_t key = App_GetFrameKey();
  if (key != 0) OnKey(elapsedMs, key);
}

void CUIComponentBase::ProcessMouse(std::int32_t screenX, std::int32_t screenY, std::int32_t elapsedMs) {
  if (!hitElement_) return;
  UIPassScope scope;
  if (inputEnabled_ == 0) {
    CancelMouse();
    return;
  }
  SceneObject* h = hitElement_.get();
  const std::int32_t right = screenX + GetWidth(), bottom = screenY + GetHeight();
  const std::int32_t cx = CursorX(), cy = CursorY();
  const std::uint32_t f = h->stateFlags;
  // The per-frame flags are used once: the copy in f keeps them for this pass, while the lasting
  // hover and press bits are read from the element itself.
  h->stateFlags &= ~hit_flag::kPerFrame;
  std::int32_t s = ElementState();
  // Shifted as unsigned so that the mode comes out as 0 to 65535, never negative.
  const std::int32_t mode = static_cast<std::int32_t>(static_cast<std::uint32_t>(s) >> 16);
  bool registers = true;

  if (!(s & hit_state::kCaptured)) {
    // Tested before the left button, so when both go down in one frame only the right press
    // counts.
    if (f & hit_flag::kRightWentDown) {
      if (mode == 0) {
        // In mode 0 a right press captures nothing; it ends the current hover instead.
        CancelMouse();
      } else {
        h->stateFlags |= hit_flag::kPressedInside;
        SetElementState(s | hit_state::kCaptured | hit_state::kHeldSeen | hit_state::kRight);
        // Other non-zero modes capture silently: of the press itself, only a click on release
        // inside is reported.
        if (mode == 1) {
          FirePress(0, cx, cy);
          App_SetStateFlags(kComponentCapture);
        }
      }
    } else if (f & hit_flag::kLeftWentDown) {
      h->stateFlags |= hit_flag::kPressedInside;
      SetElementState(s | hit_state::kCaptured | hit_state::kHeldSeen);
      FirePress(1, cx, cy);
      App_SetStateFlags(kComponentCapture);
    } else if (f & hit_flag::kOver) {
      if (!(h->stateFlags & hit_flag::kHovering)) {
        h->stateFlags |= hit_flag::kHovering;
        FireMouseEnter();
      } else {
        // Sent in every further frame over the component, even if the cursor stands still.
        FireMouseMove(cx, cy);
      }
    } else if (h->stateFlags & hit_flag::kHovering) {
      h->stateFlags &= ~hit_flag::kHovering;
      FireMouseLeave();
    }
  } else {
    const bool rightButton = (s & hit_state::kRight) != 0;
    const std::int32_t button = rightButton ? 0 : 1;
    const bool reports = !rightButton || mode == 1;
    // Reads the live button rather than the hit flags, so a drag goes on after the cursor leaves
    // the rectangle.
    if (rightButton ? RightHeld() : LeftHeld()) {
      SetElementState(s | hit_state::kHeldSeen);
      // A held press is allowed 2 pixels of slack on each side: a component 100 wide at x 50
      // counts 48 to 152 as inside.
      const bool inside = screenX - 2 <= cx && cx <= right + 2 && screenY - 2 <= cy && cy <= bottom + 2;
      if (inside) {
        h->stateFlags |= hit_flag::kHovering;
        if (!(h->stateFlags & hit_flag::kPressedInside)) {
          h->stateFlags |= hit_flag::kPressedInside;
          if (reports) FirePressedEnter(button, cx, cy);
        } else if (!rightButton && repeatInterval_ != 0 && pressed_ == 1) {
          // Repeats run only for a left press held inside. With an interval of 100 and frames of
          // 16 ms, the seventh frame brings the countdown to -12 and fires; the frames between
          // send a pressed move.
          repeatCountdown_ -= elapsedMs;
          if (repeatCountdown_ < 0) {
            repeatCountdown_ = repeatInterval_;
            FireRepeat(1, cx, cy);
          } else {
            FirePressedMove(1, 1, cx, cy);
          }
        } else if (reports) {
          FirePressedMove(button, 1, cx, cy);
        }
      } else {
        h->stateFlags &= ~hit_flag::kHovering;
        if (h->stateFlags & hit_flag::kPressedInside) {
          h->stateFlags &= ~hit_flag::kPressedInside;
          if (reports) FirePressedLeave(button, cx, cy);
        } else if (reports) {
          // Moves outside are still reported, with the inside flag 0, so a drag or slider can
          // follow the cursor.
          FirePressedMove(button, 0, cx, cy);
        }
      }
    } else if (s & hit_state::kHeldSeen) {
      // The release is acted on one frame later.
      SetElementState(s & ~hit_state::kHeldSeen);
    } else {
      if (h->stateFlags & hit_flag::kPressedInside) {
        // Cleared before the click handlers run, so a CancelMouse that follows sends no pressed
        // move for a finished press.
        h->stateFlags &= ~hit_flag::kPressedInside;
        FireClick(button, cx, cy);
      } else if (reports) {
        FireReleaseOutside(button, cx, cy);
      }
      if (hitElement_) {
        App_ClearStateFlags(kComponentCapture);
        // Captured is dropped before CancelMouse, which would otherwise report a release outside
        // after the click or a second time. The word is read afresh because handlers may have
        // changed it.
        SetElementState(ElementState() & ~hit_state::kCaptured);
        // This also ends the hover, so a click over the component is followed by a mouse leave,
        // and by an enter when the cursor is next found over it.
        CancelMouse();
      }
    }
  }
  // A component destroyed by its own handler is freed at the end of the pass: it must not stay
  // in the frame's hit list.
  if (IsDestroyed()) registers = false;
  // Registered last, and the entry is kept so that the destructor can take it out of the list.
  if (registers && hitElement_) lastHitRect_ = Obj_AddHitRectAt(hitElement_.get(), screenX, screenY, right, bottom);
}

void CUIComponentBase::CancelMouse() {
  if (!hitElement_) return;
  UIPassScope scope;
  SceneObject* h = hitElement_.get();
  const std::int32_t button = (ElementState() & hit_state::kRight) ? 0 : 1;
  const std::int32_t cx = CursorX(), cy = CursorY();
  // Flags and input word are read again at each step, so a handler that already cancelled the
  // mouse causes no repeated events.
  if (h->stateFlags & hit_flag::kHovering) FireMouseLeave();
  if (h->stateFlags & hit_flag::kPressedInside) FirePressedMove(button, 0, cx, cy);
  if (ElementState() & hit_state::kCaptured) {
    FireReleaseOutside(button, cx, cy);
    // A capture ended here (input disabled, component destroyed) is over for the client too:
    // the pointer must not go on thinking a control holds the mouse.
    App_ClearStateFlags(kComponentCapture);
  }
  h->stateFlags &= ~(kOwnBits | hit_flag::kPerFrame);
  // Only the capture bits go; the second-button mode in the high half survives.
  SetElementState(ElementState() & ~(hit_state::kCaptured | hit_state::kHeldSeen | hit_state::kRight));
  pressed_ = 0;
}

// ---- dispatch: handler, delegate, then the parent when the mask allows ----

void CUIComponentBase::SendMouseEvent(std::int32_t code, std::int32_t button, std::uint8_t flag, std::int32_t a,
                                      std::int32_t b, std::int32_t c, std::int32_t d) {
  NotifyIfMasked(UIEvent::Mouse(code, button, flag, a, b, c, d));
}

// A handler that destroys this component ends the dispatch (the memory lives to the pass end).
#define KMWND_STOP_IF_DESTROYED() \
  if (alive && IsDestroyed()) return

void CUIComponentBase::FirePressedMove(std::int32_t button, std::uint8_t inside, std::int32_t x, std::int32_t y) {
  if (!inputEnabled_) return;
  UIPassScope scope;
  // False when the component was already destroyed on entry; the stop checks then let the closing
  // events run through all their receivers.
  const bool alive = !IsDestroyed();
  // Taken before the handler, so delegate and parent get the same press point whatever the handler
  // does.
  const std::int32_t px = pressRecord_ ? pressRecord_->x : 0, py = pressRecord_ ? pressRecord_->y : 0;
  OnPressedMove(button, inside, x, y);
  KMWND_STOP_IF_DESTROYED();
  onPressedMove_(this, button, inside, px, py, x, y);
  KMWND_STOP_IF_DESTROYED();
  SendMouseEvent(ui_event::kPressedMove, EventButton(button), inside, px, py, x, y);
}

void CUIComponentBase::FirePressedEnter(std::int32_t button, std::int32_t x, std::int32_t y) {
  // A draggable component follows the cursor, so crossing its edge is not reported.
  if (!inputEnabled_ || draggable_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnPressedEnter(button, x, y);
  KMWND_STOP_IF_DESTROYED();
  onPressedEnter_(this, button, x, y);
  KMWND_STOP_IF_DESTROYED();
  const std::int32_t px = pressRecord_ ? pressRecord_->x : 0, py = pressRecord_ ? pressRecord_->y : 0;
  SendMouseEvent(ui_event::kPressedEnter, EventButton(button), 1, px, py, x, y);
}

void CUIComponentBase::FirePressedLeave(std::int32_t button, std::int32_t x, std::int32_t y) {
  if (!inputEnabled_ || draggable_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnPressedLeave(button, x, y);
  KMWND_STOP_IF_DESTROYED();
  onPressedLeave_(this, button, x, y);
  KMWND_STOP_IF_DESTROYED();
  const std::int32_t px = pressRecord_ ? pressRecord_->x : 0, py = pressRecord_ ? pressRecord_->y : 0;
  SendMouseEvent(ui_event::kPressedLeave, EventButton(button), 0, px, py, x, y);
}

void CUIComponentBase::FireMouseEnter() {
  if (!inputEnabled_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnMouseEnter();
  KMWND_STOP_IF_DESTROYED();
  onMouseEnter_(this);
  KMWND_STOP_IF_DESTROYED();
  SendMouseEvent(ui_event::kMouseEnter, 0, 1, 0, 0, 0, 0);
}

void CUIComponentBase::FireMouseMove(std::int32_t x, std::int32_t y) {
  if (!inputEnabled_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnMouseMove(x, y);
  KMWND_STOP_IF_DESTROYED();
  onMouseMove_(this, x, y);
  KMWND_STOP_IF_DESTROYED();
  // A hover has no press point, so the cursor position fills both pairs.
  SendMouseEvent(ui_event::kMouseMove, 0, 1, x, y, x, y);
}

void CUIComponentBase::FireMouseLeave() {
  if (!inputEnabled_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnMouseLeave();
  KMWND_STOP_IF_DESTROYED();
  onMouseLeave_(this);
  KMWND_STOP_IF_DESTROYED();
  SendMouseEvent(ui_event::kMouseLeave, 0, 0, 0, 0, 0, 0);
}

void CUIComponentBase::FirePress(std::int32_t button, std::int32_t x, std::int32_t y) {
  if (!inputEnabled_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnPress(button, x, y);
  KMWND_STOP_IF_DESTROYED();
  onPress_(this, button, x, y);
  KMWND_STOP_IF_DESTROYED();
  SendMouseEvent(ui_event::kPress, EventButton(button), 1, x, y, x, y);
  KMWND_STOP_IF_DESTROYED();
  // Written after the dispatch, so the press handlers still see the previous record, and a handler
  // that destroys the component leaves it unchanged.
  if (pressRecord_) *pressRecord_ = PressRecord{EventButton(button), x, y, Plat_GetTicks()};
  pressed_ = 1;
  repeatCountdown_ = repeatInterval_;
  // Taken after the handlers, so a drag starts from wherever they have put the component.
  pressScreenX_ = GetScreenX();
  pressScreenY_ = GetScreenY();
}

void CUIComponentBase::FireReleaseOutside(std::int32_t button, std::int32_t x, std::int32_t y) {
  if (!inputEnabled_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnReleaseOutside(button, x, y);
  KMWND_STOP_IF_DESTROYED();
  onReleaseOutside_(this, button, x, y);
  KMWND_STOP_IF_DESTROYED();
  SendMouseEvent(ui_event::kReleaseOutside, EventButton(button), 0, x, y, x, y);
  pressed_ = 0;
}

void CUIComponentBase::FireValue(std::int32_t value) {
  if (!inputEnabled_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnValue(value);
  KMWND_STOP_IF_DESTROYED();
  onValue_(this, value);
  KMWND_STOP_IF_DESTROYED();
  // The value goes in the second and fourth places, with zeros in the other two.
  SendMouseEvent(ui_event::kValue, 2, 1, 0, value, 0, value);
}

void CUIComponentBase::FireClick(std::int32_t button, std::int32_t x, std::int32_t y) {
  if (!inputEnabled_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  // Taken before the handlers, so a slow one does not shift the recorded click time.
  const std::uint32_t now = Plat_GetTicks();
  // A record that never held a click (button 0) is no earlier click.
  const bool earlier = clickRecord_ && clickRecord_->button != 0;
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 10 gives 26.
  const std::uint32_t since = earlier ? now - clickRecord_->tick : 0;
  // A second click 300 ms after the first is a double click, at 500 ms a plain one. Without a
  // bound delegate every click is plain, even if OnDoubleClick is overridden. A double click
  // leaves the record alone, so the next click is still measured from the last plain one.
  if (onDoubleClick_.IsSet() && earlier && since >= 1 && since <= 499) {
    OnDoubleClick(button, x, y);
    KMWND_STOP_IF_DESTROYED();
    onDoubleClick_(this, button, x, y);
    KMWND_STOP_IF_DESTROYED();
    SendMouseEvent(ui_event::kDoubleClick, EventButton(button), 1, x, y, x, y);
  } else {
    OnClick(button, x, y);
    KMWND_STOP_IF_DESTROYED();
    onClick_(this, button, x, y);
    KMWND_STOP_IF_DESTROYED();
    SendMouseEvent(ui_event::kClick, EventButton(button), 1, x, y, x, y);
    KMWND_STOP_IF_DESTROYED();
    if (clickRecord_) *clickRecord_ = PressRecord{EventButton(button), x, y, now};
  }
  pressed_ = 0;
}

void CUIComponentBase::FireRepeat(std::int32_t button, std::int32_t x, std::int32_t y) {
  if (!inputEnabled_) return;
  UIPassScope scope;
  const bool alive = !IsDestroyed();
  OnRepeat(button, x, y);
  KMWND_STOP_IF_DESTROYED();
  // Repeats end here; the parent is not notified of them.
  onRepeat_(this, button, x, y);
}

#undef KMWND_STOP_IF_DESTROYED

}  // namespace KMWnd
