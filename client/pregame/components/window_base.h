#pragma once
// The base of every component window and sub-window: a panel that is also the step controller
// of its controls. It runs a life-state machine (opening, show, active, closing, closed) from
// the window manager's update pass, a step table for its conversation with the servers, keeps
// a close result for its opener, can block clicks to the windows behind it, and puts up the
// framework's message box. A whole window reads like this:
//
//   class CWndMenuExample : public KMWnd::CWndMenuBase {
//    public:
//     using CWndMenuBase::CWndMenuBase;
//     void OnCreate(const KMWnd::UIParams&) override {      // once: the children
//       SetBackground("Shape\\Menu\\Msg_Frm.SHP", 1, 4, 4, 4, 4);
//       ok_ = AddButton(1, "OK", this, &CWndMenuExample::OnOk, 0);
//     }
//     void OnFirstOpen() override {                          // once: the step table
//       SetStepCount(10);
//       SetStepEntry(2, &CWndMenuExample::SendAsk, 0, nullptr, 9, 9, 9);
//       SetStepEntry(3, &CWndMenuBase::WaitReply, 2004, &CWndMenuExample::OnAnswer, 9, 9, 9);
//       SetStepEntry(9, &CWndMenuExample::Failed, 0, nullptr, 9, 9, 9);
//       ok_->AddStep(1);                                     // the button acts in the idle step
//     }
//     void OnOpen() override { answered_ = 0; }              // each time it opens
//     void OnOk(KMWnd::CUIComponentBase*) { SetStep(2); }
//     void SendAsk(std::int32_t) { /* send 2003, Net_ExpectReply(0, 2004, serial, 1) */ SetStep(3); }
//     void OnAnswer(const std::uint8_t* data, std::int32_t length) { Close(1, data, length); }
//     void Failed(std::int32_t) { MsgOk(23, &CWndMenuExample::Back); SetStep(10); }
//     void Back() { SetStep(1); }
//     ...
//   };
//
// Step 0 is the step of a window that has just become active, 1 the idle step in which the
// player may act; a step at or above the step count has no slot and runs nothing. Controls
// bound to the window react only while it is enabled and in one of their steps. Main thread
// only.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "client/pregame/components/ui_panel.h"
#include "client/tables/client_flags.h"

namespace KMWnd {

class CWndMenuBase;

// A member function of a window: a message-box button's callback, a step's action, a step's
// reply handler (payload and its length).
using WndCallback = void (CWndMenuBase::*)();
using StepActionFn = void (CWndMenuBase::*)(std::int32_t elapsedMs);
using StepReplyFn = void (CWndMenuBase::*)(const std::uint8_t* payload, std::int32_t length);

struct StepAction {
  StepActionFn action = nullptr;  // null: the step is idle
};

struct StepReply {
  std::uint16_t replyCode = 0;
  std::uint8_t stepOnTimeout = 0;     // the reply slot not armed, or its time-out ran out
  std::uint8_t stepOnDisconnect = 0;  // the game-server session is down
  std::uint8_t stepOnNoHandler = 0;   // the reply came and the step has no handler
  StepReplyFn replyHandler = nullptr;
};

namespace life_state {
inline constexpr std::int32_t kOpening = 0;
inline constexpr std::int32_t kShow = 1;
inline constexpr std::int32_t kActive = 2;
inline constexpr std::int32_t kClosing = 3;
inline constexpr std::int32_t kClosed = 4;
}  // namespace life_state

// Close results the windows use.
inline constexpr std::int32_t kResultNone = 0;
inline constexpr std::int32_t kResultOk = 1;
inline constexpr std::int32_t kResultCancel = 2;

// The text ids of the message box captions and of the reply time-out message.
inline constexpr std::int32_t kTextOk = 16;
inline constexpr std::int32_t kTextCancel = 17;

class CWndMenuBase : public CUIPanel, public CController {
 public:
  CWndMenuBase(CUIObject* parent, const UIParams& params);
  ~CWndMenuBase() override;

  // The panel's update, then the life state; registers the modal blocker while not closed.
  void OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                std::int32_t elapsedMs) override;

  virtual void OnHideAll();
  virtual void OnReserved();
  virtual void OnFirstOpen();
  virtual void OnOpen();
  // The step machine: 0 becomes 1, 1 waits for the player, any other step runs.
  virtual void OnActiveFrame(std::int32_t elapsedMs);
  virtual void OnClosed();
  virtual void OnRestart();
  virtual void RunStep(std::int32_t elapsedMs);

  // ---- the step table ----
  // Ignored when the table exists or `count` is 0.
  void SetStepCount(std::uint8_t count);
  // Fills one step (ignored beyond the count). `action` and `handler` are member functions of
  // the window's own class (or null).
  template <class A, class H>
  void SetStepEntry(std::uint8_t step, A action, std::uint16_t replyCode, H handler, std::uint8_t stepOnTimeout,
                    std::uint8_t stepOnDisconnect, std::uint8_t stepOnNoHandler) {
    SetStepEntryOf(step, static_cast<StepActionFn>(action), replyCode, static_cast<StepReplyFn>(handler),
                   stepOnTimeout, stepOnDisconnect, stepOnNoHandler);
  }
  void SetStepEntryOf(std::uint8_t step, StepActionFn action, std::uint16_t replyCode, StepReplyFn handler,
                      std::uint8_t stepOnTimeout, std::uint8_t stepOnDisconnect, std::uint8_t stepOnNoHandler);
  // The action of a step that waits for a reply on connection 0 (30-second time-out).
  void WaitReply(std::int32_t elapsedMs);
  std::uint8_t GetStepCount() const { return stepCount_; }
  const StepAction* GetStepAction(std::uint8_t step) const;
  const StepReply* GetStepReply(std::uint8_t step) const;

  // ---- life ----
  void Show();
  // Stores the result and a copy of the data (as parameter 0), then closes.
  void Close(std::int32_t result, const void* data, std::int32_t size);
  void Dismiss();
  void RequestClose();
  void Restart();
  // The result; when it is not 0 and `data` is given, also the data of the close and its size.
  std::int32_t GetResult(const void** data, std::int32_t* size) const;
  void SetModal(std::uint8_t modal);
  // A picture file behind the screens, stretched or centred (the windows pass 1 and 394).
  void ShowBackdrop(const char* path, std::uint8_t stretched, std::int32_t a, std::int32_t b);

  // ---- the message box (window 10002); each answers the box serial or -1 ----
  std::int32_t MsgShow(std::int32_t textId);
  template <class F>
  std::int32_t MsgOk(std::int32_t textId, F callback) {
    return MsgOkOf(textId, static_cast<WndCallback>(callback));
  }
  template <class F>
  std::int32_t MsgOkText(const char* text, F callback) {
    return MsgOkTextOf(text, static_cast<WndCallback>(callback));
  }
  template <class F>
  std::int32_t MsgCancel(std::int32_t textId, F callback) {
    return MsgCancelOf(textId, static_cast<WndCallback>(callback));
  }
  template <class F, class G>
  std::int32_t MsgOkCancel(std::int32_t textId, F okCallback, G cancelCallback) {
    return MsgOkCancelOf(textId, static_cast<WndCallback>(okCallback), static_cast<WndCallback>(cancelCallback));
  }
  std::int32_t MsgOkOf(std::int32_t textId, WndCallback callback);
  std::int32_t MsgOkTextOf(const char* text, WndCallback callback);
  std::int32_t MsgCancelOf(std::int32_t textId, WndCallback callback);
  std::int32_t MsgOkCancelOf(std::int32_t textId, WndCallback okCallback, WndCallback cancelCallback);
  // Closes the box put up with `serial` (-1: whatever box is up); 1, or 0 for a stale serial.
  std::int32_t MsgClose(std::int32_t serial);

  // ---- accessors ----
  std::uint8_t GetLayer() const { return layer_; }
  void SetLayer(std::uint8_t layer) { layer_ = layer; }
  void CallHideAll() { OnHideAll(); }
  std::int32_t GetLifeState() const { return lifeState_; }
  std::uint8_t IsOpenedOnce() const { return openedOnce_; }
  std::uint8_t IsModal() const { return modal_; }
  const SceneObject* GetBlocker() const { return blocker_.get(); }
  std::int32_t GetResultCode() const { return result_; }

 private:
  // Close and Dismiss: a window not yet active is hidden (and, when `disable`, disabled) and
  // closed at once; an active one goes through its closing step.
  void EndLife(bool disable);

  std::uint8_t openedOnce_ = 0;
  std::int32_t lifeState_ = life_state::kOpening;
  std::uint8_t layer_ = 0;
  std::uint8_t modal_ = 0;
  HitElement blocker_;
  void* lastBlockerRect_ = nullptr;  // the frame-list entry the blocker registered last
  std::int32_t result_ = kResultNone;
  std::uint8_t stepCount_ = 0;
  std::unique_ptr<StepAction[]> stepActions_;
  std::unique_ptr<StepReply[]> stepReplies_;
};

}  // namespace KMWnd
