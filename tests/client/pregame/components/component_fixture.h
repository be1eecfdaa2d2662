/*
 * Builds small component trees, feeds them pointer input and turns what happens into a list of
 * strings to compare. MakeRoot and AddBox make the tree from Box parameters, and Listener attaches
 * the delegates. Frame sets the clock, the global input state and the hit flags, then calls Update
 * on the root, whose handlers fill the log that TakeLog hands back. The log, the input state and
 * the clock are shared by the whole process, so whatever one test leaves there is seen by the next
 * unless it is cleared. DestroyRoot ends the tree, and the destructors still write lines then.
 */
#pragma once
// Small trees of logging components for the component tests: every handler, delegate and
// parent notification writes one line to a shared log, and a frame driver plays the pointer
// process's part (marking the component under the cursor) before an update walk.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/pregame/components/ui_component.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "engine/platform/os/time.h"

namespace kmwndtest {

using namespace KMWnd;

// The static sits in an inline function, so every source file of the program shares one log,
// created on first use.
inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
// The swap leaves the shared log empty, so each call returns just the lines written since the
// previous one. Calling it and ignoring the result drops setup lines.
inline std::vector<std::string> TakeLog() {
  std::vector<std::string> out;
  out.swap(Log());
  return out;
}

// A component whose handlers log "<name>.<handler>" and whose OnNotify logs
// "<name>.notify <code> from <source name>" and answers `handles`.
class LogBox : public CUIComponentBase {
 public:
  LogBox(CUIObject* parent, const UIParams& p, std::string name) : CUIComponentBase(parent, p), name_(std::move(name)) {}
  // Written when the object is really freed, so a test can tell leaving the tree from being
  // deleted.
  ~LogBox() override { Log().push_back(name_ + ".gone"); }
  const std::string& name() const { return name_; }
  bool handles = false;

  // Unlike the other overrides, this one goes on to the base class, so whatever the base does on a
  // held move still takes place. The log line comes first, ahead of anything the base causes.
  void OnPressedMove(std::int32_t b, std::uint8_t in, std::int32_t x, std::int32_t y) override {
    Say("OnPressedMove " + std::to_string(b) + " " + std::to_string(in));
    CUIComponentBase::OnPressedMove(b, in, x, y);
  }
  void OnPressedEnter(std::int32_t b, std::int32_t, std::int32_t) override { Say("OnPressedEnter " + std::to_string(b)); }
  void OnPressedLeave(std::int32_t b, std::int32_t, std::int32_t) override { Say("OnPressedLeave " + std::to_string(b)); }
  void OnMouseEnter() override { Say("OnMouseEnter"); }
  void OnMouseMove(std::int32_t, std::int32_t) override { Say("OnMouseMove"); }
  void OnMouseLeave() override { Say("OnMouseLeave"); }
  void OnPress(std::int32_t b, std::int32_t, std::int32_t) override { Say("OnPress " + std::to_string(b)); }
  void OnReleaseOutside(std::int32_t b, std::int32_t, std::int32_t) override {
    Say("OnReleaseOutside " + std::to_string(b));
  }
  void OnValue(std::int32_t v) override { Say("OnValue " + std::to_string(v)); }
  void OnClick(std::int32_t b, std::int32_t, std::int32_t) override { Say("OnClick " + std::to_string(b)); }
  void OnDoubleClick(std::int32_t b, std::int32_t, std::int32_t) override { Say("OnDoubleClick " + std::to_string(b)); }
  void OnRepeat(std::int32_t b, std::int32_t, std::int32_t) override { Say("OnRepeat " + std::to_string(b)); }
  void OnFocus(std::uint8_t f) override { Say("OnFocus " + std::to_string(f)); }
  void OnShow(std::uint8_t v) override { Say("OnShow " + std::to_string(v)); }
  void OnResize(std::int32_t w, std::int32_t h) override {
    Say("OnResize " + std::to_string(w) + "x" + std::to_string(h));
  }
  void OnMove(std::int32_t x, std::int32_t y, std::int32_t d) override {
    Say("OnMove " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(d));
  }
  void OnInputEnable(std::uint8_t e) override { Say("OnInputEnable " + std::to_string(e)); }
  // Always reports the key as taken. The packed key is logged in decimal: 0x0D0D becomes "OnKey
  // 3341".
  bool OnKey(std::int32_t, std::int32_t key) override {
    Say("OnKey " + std::to_string(key));
    return true;
  }
  bool OnNotify(const UIEvent& e, CUIObject* source) override {
    // The cast gives null for a source that is not a LogBox, such as a real edit box, and the line
    // then ends in "from ?".
    const auto* s = dynamic_cast<const LogBox*>(source);
    Say("notify " + std::to_string(e.code) + " from " + (s ? s->name() : std::string("?")));
    // A copy, so the payload can be checked after the firing call has returned. The next event
    // overwrites it.
    last = e;
    return handles;
  }
  UIEvent last{};

 private:
  void Say(const std::string& what) { Log().push_back(name_ + "." + what); }
  std::string name_;
};

// Binds every delegate of a component to one listener that logs "delegate <name>".
struct Listener {
  // The logged pair is where the press began, not where the pointer is now: a press at 110,105
  // moved to 111,106 logs "from 110,105".
  void PressedMove(CUIComponentBase*, std::int32_t b, std::uint8_t in, std::int32_t px, std::int32_t py, std::int32_t,
                   std::int32_t) {
    Log().push_back("delegate pressed-move " + std::to_string(b) + " " + std::to_string(in) + " from " +
                    std::to_string(px) + "," + std::to_string(py));
  }
  void PressedEnter(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t) {
    Log().push_back("delegate pressed-enter");
  }
  void PressedLeave(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t) {
    Log().push_back("delegate pressed-leave");
  }
  void MouseEnter(CUIComponentBase*) { Log().push_back("delegate mouse-enter"); }
  void MouseMove(CUIComponentBase*, std::int32_t, std::int32_t) { Log().push_back("delegate mouse-move"); }
  void MouseLeave(CUIComponentBase*) { Log().push_back("delegate mouse-leave"); }
  void Press(CUIComponentBase*, std::int32_t b, std::int32_t, std::int32_t) {
    Log().push_back("delegate press " + std::to_string(b));
  }
  void ReleaseOutside(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t) {
    Log().push_back("delegate release-outside");
  }
  void Value(CUIComponentBase*, std::int32_t v) { Log().push_back("delegate value " + std::to_string(v)); }
  void Click(CUIComponentBase*, std::int32_t b, std::int32_t, std::int32_t) {
    Log().push_back("delegate click " + std::to_string(b));
  }
  void DoubleClick(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t) {
    Log().push_back("delegate double-click");
  }
  void Repeat(CUIComponentBase*, std::int32_t, std::int32_t, std::int32_t) { Log().push_back("delegate repeat"); }

  // The component calls back through this object's address, so the listener must live as long as
  // the component can fire events.
  void BindAll(CUIComponentBase* c) {
    // A plain box has no hit element, and Frame marks nothing on such a component, so the mouse
    // has to be switched on for pointer tests to reach it.
    c->EnableMouse();
    c->onPressedMove_.Bind(this, &Listener::PressedMove);
    c->onPressedEnter_.Bind(this, &Listener::PressedEnter);
    c->onPressedLeave_.Bind(this, &Listener::PressedLeave);
    c->onMouseEnter_.Bind(this, &Listener::MouseEnter);
    c->onMouseMove_.Bind(this, &Listener::MouseMove);
    c->onMouseLeave_.Bind(this, &Listener::MouseLeave);
    c->onPress_.Bind(this, &Listener::Press);
    c->onReleaseOutside_.Bind(this, &Listener::ReleaseOutside);
    c->onValue_.Bind(this, &Listener::Value);
    c->onClick_.Bind(this, &Listener::Click);
    // Binding this one changes the click rules: without a double-click delegate, two quick clicks
    // both count as single.
    c->onDoubleClick_.Bind(this, &Listener::DoubleClick);
    c->onRepeat_.Bind(this, &Listener::Repeat);
  }
};

// Takes a size, not a far corner: Box(100, 100, 40, 20) spans x 100 to 140 and y 100 to 120.
inline UIParams Box(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t depth = 0) {
  UIParams p;
  p.SetLong(param_key::kX, x);
  p.SetLong(param_key::kY, y);
  p.SetLong(param_key::kDepth, depth);
  p.SetLong(param_key::kWidth, w);
  p.SetLong(param_key::kHeight, h);
  return p;
}

// Constructs, creates and adopts a LogBox child.
inline LogBox* AddBox(CUIObject& parent, const std::string& name, const UIParams& p, bool atFront = false) {
  auto box = std::make_unique<LogBox>(&parent, p, name);
  box->Create(p);
  // Ownership moves to the parent here. The returned pointer is only for looking and calling, and
  // dies with the child.
  return static_cast<LogBox*>(parent.AdoptChild(std::move(box), atFront));
}

// The caller owns the root and ends it with DestroyRoot rather than by letting the pointer run
// out.
inline std::unique_ptr<LogBox> MakeRoot(const std::string& name = "root") {
  UIParams p = Box(0, 0, 1024, 768);
  auto root = std::make_unique<LogBox>(nullptr, p, name);
  root->Create(p);
  return root;
}

// Tears a root down the way the window owner does.
inline void DestroyRoot(std::unique_ptr<LogBox>& root) {
  if (!root) return;
  // The children were built with a raw pointer to this root, so they go before it is handed over.
  root->DestroyChildren();
  DisposeObject(std::move(root));
}

// One frame: the pointer at (x, y) with the left button held or not (and gone down this frame),
// the pointer process marking `under` (null: nothing under the pointer), then the update walk.
inline void Frame(CUIObject& root, CUIComponentBase* under, std::int32_t x, std::int32_t y, bool held,
                  bool wentDown = false, std::int32_t elapsedMs = 20) {
  // The clock moves by the same amount that Update is told below, so timing by clock and timing by
  // elapsed time agree.
  os::headless::Advance(static_cast<std::uint32_t>(elapsedMs));
  g_InputState.mouseX = x;
  g_InputState.mouseY = y;
  // Bit 0 means held and bit 16 means gone down this frame: a fresh press gives 0x10001, a
  // continued one 1. The right button is not covered, so tests set it by hand.
  g_InputState.mouse = (held ? 1u : 0u) | (wentDown ? 0x10000u : 0u);
  // With nothing marked, the pointer position still changes, which is how a held press is seen to
  // leave its box.
  if (under != nullptr && under->GetHitElement() != nullptr) {
    std::uint32_t bits = hit_flag::kOver;
    if (held) bits |= hit_flag::kLeftHeld;
    if (wentDown) bits |= hit_flag::kLeftWentDown;
    // Added to the flags already there, so a test can set one beforehand, such as the right
    // button's, and it survives until the walk.
    under->GetHitElement()->stateFlags |= bits;
  }
  root.Update(1, 0, 0, elapsedMs);
}

}  // namespace kmwndtest
