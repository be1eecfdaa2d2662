#pragma once
// The interactive component: a CUIObject that takes its own mouse and keyboard input during the
// update walk (there is no central router) and is also a dictionary of its own properties.
//
// Mouse: a component that wants the mouse (EnableMouse, or asking for any mouse event in its
// notify mask) owns a HitElement, a zeroed scene object outside the engine's pool that it
// registers in the frame's hit list; the pointer process marks it with the frame's mouse bits,
// and a small state machine turns them into enter, move, leave, press, held moves, click, double
// click, repeat and release-outside. Each is dispatched three ways, in this order: the virtual
// handler (OnPress ...), the bound UIDelegate, and the UIEvent to the parent when the notify
// mask has the code's bit. Keyboard: the focused component gets the frame's key through OnKey.
//
//   struct Login { void Go(CUIComponentBase*, int32_t button, int32_t x, int32_t y); } login;
//   box->SetClickHandler(&login, &Login::Go);   // clicks call login.Go(box, 1, x, y)
//
// Buttons given to handlers and delegates: 1 for the left button, 0 for the right; in a UIEvent
// and a PressRecord: 1 left, 3 right. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "client/pregame/components/ui_object.h"
#include "engine/objects/scene_object.h"

namespace KMWnd {

class CUIComponentBase;

// A handler bound to an object's method; empty until bound with both an object and a method.
template <typename... Args>
class UIDelegate {
 public:
  template <class T>
  void Bind(T* object, void (T::*method)(CUIComponentBase*, Args...)) {
    if (object == nullptr || method == nullptr) {
      call_ = nullptr;
      return;
    }
    call_ = [object, method](CUIComponentBase* sender, Args... args) { (object->*method)(sender, args...); };
  }
  bool IsSet() const { return static_cast<bool>(call_); }
  void Clear() { call_ = nullptr; }
  void operator()(CUIComponentBase* sender, Args... args) const {
    if (call_) call_(sender, args...);
  }

 private:
  std::function<void(CUIComponentBase*, Args...)> call_;
};

using UIButtonDelegate = UIDelegate<std::int32_t, std::int32_t, std::int32_t>;  // button, x, y
using UIPressedMoveDelegate =
    UIDelegate<std::int32_t, std::uint8_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;
using UIPlainDelegate = UIDelegate<>;
using UIPointDelegate = UIDelegate<std::int32_t, std::int32_t>;
using UIValueDelegate = UIDelegate<std::int32_t>;

// The last press or single click: button (1 left, 3 right), cursor position, Plat_GetTicks time.
struct PressRecord {
  std::int32_t button = 0;
  std::int32_t x = 0, y = 0;
  std::uint32_t tick = 0;
};

// Display states the drawing classes follow; a toggle adds 10 while checked.
namespace ui_state {
inline constexpr std::int32_t kNormal = 0;
inline constexpr std::int32_t kHover = 1;
inline constexpr std::int32_t kPressed = 2;
inline constexpr std::int32_t kDisabled = 3;
inline constexpr std::int32_t kSelected = 20;
inline constexpr std::int32_t kSelectedHover = 21;
inline constexpr std::int32_t kSelectedDisabled = 23;
}  // namespace ui_state

// Bits of the HitElement's flags word: per frame from the pointer process, and the component's own.
namespace hit_flag {
inline constexpr std::uint32_t kOver = 0x2000000;
inline constexpr std::uint32_t kLeftHeld = 0x1000000;
inline constexpr std::uint32_t kRightHeld = 0x800000;
inline constexpr std::uint32_t kLeftWentDown = 0x40000;
inline constexpr std::uint32_t kRightWentDown = 0x20000;
inline constexpr std::uint32_t kPerFrame = 0x2000000 | 0x1000000 | 0x800000 | 0x40000 | 0x20000;
inline constexpr std::uint32_t kHovering = 0x800;
inline constexpr std::uint32_t kPressedInside = 0x400;
}  // namespace hit_flag

// The HitElement's element state word (low bits) and second-button mode (high 16 bits), kept in
// the object's input word as the window kit's controls keep theirs.
namespace hit_state {
inline constexpr std::int32_t kCaptured = 0x1;
inline constexpr std::int32_t kHeldSeen = 0x4;
inline constexpr std::int32_t kRight = 0x8;
}  // namespace hit_state

// The client state flag set while a component holds a capture.
inline constexpr std::uint32_t kComponentCapture = 0x1000000;

// A zeroed scene object from Plat_Alloc, never entered into the object pool.
struct HitElementDeleter {
  void operator()(SceneObject* element) const noexcept;
};
using HitElement = std::unique_ptr<SceneObject, HitElementDeleter>;

class CUIComponentBase : public CUIObject, public UIParams {
 public:
  CUIComponentBase(CUIObject* parent, const UIParams& params);
  ~CUIComponentBase() override;

  // Mouse and keyboard while input is enabled and the component is effectively visible.
  void OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                std::int32_t elapsedMs) override;
  // Asking for any mouse event (codes 6-16) makes the component take the mouse.
  void OnNotifyMaskChange(std::uint32_t oldMask, std::uint32_t newMask) override;

  // ---- overridable handlers (defaults do nothing, except dragging in OnPressedMove) ----
  virtual void OnPressedMove(std::int32_t button, std::uint8_t inside, std::int32_t x, std::int32_t y);
  virtual void OnPressedEnter(std::int32_t button, std::int32_t x, std::int32_t y);
  virtual void OnPressedLeave(std::int32_t button, std::int32_t x, std::int32_t y);
  virtual void OnMouseEnter();
  virtual void OnMouseMove(std::int32_t x, std::int32_t y);
  virtual void OnMouseLeave();
  virtual void OnPress(std::int32_t button, std::int32_t x, std::int32_t y);
  virtual void OnReleaseOutside(std::int32_t button, std::int32_t x, std::int32_t y);
  virtual void OnValue(std::int32_t value);
  virtual void OnClick(std::int32_t button, std::int32_t x, std::int32_t y);
  virtual void OnDoubleClick(std::int32_t button, std::int32_t x, std::int32_t y);
  virtual void OnRepeat(std::int32_t button, std::int32_t x, std::int32_t y);
  virtual void OnInputEnable(std::uint8_t enabled);
  virtual void Reserved2();
  virtual void OnStateChange(std::int32_t state);
  virtual void Refresh();
  // The frame's key (character in the low byte, key code in bits 8-15) while focused.
  virtual bool OnKey(std::int32_t elapsedMs, std::int32_t key);

  // ---- input ----
  // Creates the HitElement and both press records (idempotent).
  void EnableMouse();
  void SetDraggable(std::uint8_t draggable) { draggable_ = draggable ? 1 : 0; }
  std::uint8_t IsInputEnabled() const { return inputEnabled_; }
  // A change ends any hover or press and drops the focus; disabling ends them silently.
  void SetInputEnabled(std::uint8_t enabled);
  void SetState(std::int32_t state, std::uint8_t force);
  std::int32_t GetState() const { return state_; }
  void SetRepeatInterval(std::int32_t ms) { repeatInterval_ = ms; }
  // Ends hover, press and capture with their last events (while input is enabled).
  void CancelMouse();
  void ClearDelegates();

  // Each binds one delegate (and takes the mouse).
  template <class T>
  void SetClickHandler(T* object, void (T::*method)(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t)) {
    EnableMouse();
    onClick_.Bind(object, method);
  }
  template <class T>
  void SetDoubleClickHandler(T* object,
                             void (T::*method)(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t)) {
    EnableMouse();
    onDoubleClick_.Bind(object, method);
  }
  template <class T>
  void SetPressHandler(T* object, void (T::*method)(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t)) {
    EnableMouse();
    onPress_.Bind(object, method);
  }
  template <class T>
  void SetRepeatHandler(T* object, void (T::*method)(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t)) {
    EnableMouse();
    onRepeat_.Bind(object, method);
  }
  template <class T>
  void SetPressedMoveHandler(T* object, void (T::*method)(CUIComponentBase*, std::int32_t, std::uint8_t, std::int32_t,
                                                         std::int32_t, std::int32_t, std::int32_t)) {
    EnableMouse();
    onPressedMove_.Bind(object, method);
  }

  // The twelve delegates, for binding the rest directly.
  UIPressedMoveDelegate onPressedMove_;
  UIButtonDelegate onPressedEnter_, onPressedLeave_;
  UIPlainDelegate onMouseEnter_;
  UIPointDelegate onMouseMove_;
  UIPlainDelegate onMouseLeave_;
  UIButtonDelegate onPress_, onReleaseOutside_;
  UIValueDelegate onValue_;
  UIButtonDelegate onClick_, onDoubleClick_, onRepeat_;

  // ---- dispatchers ----
  void FirePressedMove(std::int32_t button, std::uint8_t inside, std::int32_t x, std::int32_t y);
  void FirePressedEnter(std::int32_t button, std::int32_t x, std::int32_t y);
  void FirePressedLeave(std::int32_t button, std::int32_t x, std::int32_t y);
  void FireMouseEnter();
  void FireMouseMove(std::int32_t x, std::int32_t y);
  void FireMouseLeave();
  void FirePress(std::int32_t button, std::int32_t x, std::int32_t y);
  void FireReleaseOutside(std::int32_t button, std::int32_t x, std::int32_t y);
  void FireValue(std::int32_t value);
  void FireClick(std::int32_t button, std::int32_t x, std::int32_t y);
  void FireRepeat(std::int32_t button, std::int32_t x, std::int32_t y);

  // ---- inspection ----
  SceneObject* GetHitElement() const { return hitElement_.get(); }
  const PressRecord* GetPressRecord() const { return pressRecord_.get(); }
  const PressRecord* GetClickRecord() const { return clickRecord_.get(); }
  std::uint8_t IsPressed() const { return pressed_; }
  std::uint8_t IsDraggable() const { return draggable_; }
  // The HitElement's second-button mode: 0 ignores the right button, 1 reports it.
  void SetSecondButtonMode(std::int32_t mode);

 protected:
  void ProcessMouse(std::int32_t screenX, std::int32_t screenY, std::int32_t elapsedMs);
  void ProcessKey(std::int32_t elapsedMs);

 private:
  std::int32_t ElementState() const;
  void SetElementState(std::int32_t s);
  static std::int32_t EventButton(std::int32_t button) { return button ? 1 : 3; }
  void SendMouseEvent(std::int32_t code, std::int32_t button, std::uint8_t flag, std::int32_t a, std::int32_t b,
                      std::int32_t c, std::int32_t d);

  std::uint8_t inputEnabled_ = 1;
  std::uint8_t draggable_ = 0;
  std::int32_t state_ = 0;
  HitElement hitElement_;
  std::int32_t pressScreenX_ = 0, pressScreenY_ = 0;
  std::uint8_t pressed_ = 0;
  std::int32_t repeatInterval_ = 0;
  std::int32_t repeatCountdown_ = 0;
  std::unique_ptr<PressRecord> pressRecord_, clickRecord_;
  void* lastHitRect_ = nullptr;  // the frame-list entry registered last (HitRect)
};

}  // namespace KMWnd
