/*
 * Runs one window's life from the manager's update pass and its server conversation from a step
 * table. Show, Close and Restart mostly just set the life state; the next OnUpdate does the work
 * and calls the hooks. While the window is active its step number selects an action, and WaitReply
 * turns a reply, a time-out or a lost session into the next step. The close result stays readable
 * until the next Show or Close replaces it.
 */
#include "client/pregame/components/window_base.h"

#include <cstring>
#include <new>

#include "client/menu/picture_menus.h"
#include "client/net/session.h"
#include "client/pregame/components/window_manager.h"
#include "client/pregame/components/wnd_message_box.h"
#include "client/tables/text_tables.h"
#include "engine/display/display.h"
#include "engine/objects/hit_rects.h"
#include "engine/platform/platform.h"

namespace KMWnd {

namespace {

constexpr int kReplyConnection = 0;
constexpr int kReplyTimeoutSeconds = 30;

// Text_GetName answers a shared buffer: each text is copied before the next is asked for.
std::string TextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? std::string(t) : std::string();
}

}  // namespace

CWndMenuBase::CWndMenuBase(CUIObject* parent, const UIParams& params) : CUIPanel(parent, params) {
  CController::Reset();
  SetActive(1);
}

CWndMenuBase::~CWndMenuBase() {
  // A message this window put up must not call back into it once it is gone.
  CWndMenuMessageBox::ForgetOwner(this);
  // The frame's hit list must not keep pointing at the blocker once it is freed.
  if (blocker_ && lastBlockerRect_ != nullptr && Obj_GetHitRectCount() > 0) {
    auto* entry = static_cast<HitRect*>(lastBlockerRect_);
    // The frame's list may have been rebuilt since the entry was stored, so it is removed only if
    // it still names this blocker.
    if (Obj_HitRectOwner(entry) == blocker_.get()) Obj_RemoveHitRect(entry);
  }
  blocker_.reset();
  stepActions_.reset();
  stepReplies_.reset();
  stepCount_ = 0;
  CController::Reset();
}

void CWndMenuBase::OnHideAll() {}
void CWndMenuBase::OnReserved() {}
void CWndMenuBase::OnFirstOpen() {}
void CWndMenuBase::OnOpen() {}
void CWndMenuBase::OnClosed() {}
void CWndMenuBase::OnRestart() {}

void CWndMenuBase::OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                            std::int32_t elapsedMs) {
  CUIPanel::OnUpdate(effectivelyVisible, screenX, screenY, elapsedMs);
  if (IsDestroyed()) return;
  // Each update handles one state. A new window runs OnFirstOpen in its first update, OnOpen in
  // the second, goes from step 0 to 1 in the third and is idle from the fourth.
  const std::int32_t state = lifeState_;
  switch (state) {
    case life_state::kOpening:
      if (!openedOnce_) {
        openedOnce_ = 1;
        OnFirstOpen();
      }
      lifeState_ = life_state::kShow;
      break;
    case life_state::kShow:
      SetVisible(1);
      SetEnabled(1);
      // Reset before OnOpen, so a window can pick another starting step there and keep it.
      SetStep(0);
      OnOpen();
      lifeState_ = life_state::kActive;
      break;
    case life_state::kActive:
      OnActiveFrame(elapsedMs);
      break;
    case life_state::kClosing:
      SetEnabled(0);
      SetVisible(0);
      SetActive(0);
      OnClosed();
      lifeState_ = life_state::kClosed;
      break;
    default:
      // A closed window leaves here, before the blocker is registered, so it does not block the
      // windows behind it.
      return;
  }
  if (IsDestroyed() || !modal_ || !blocker_) return;
  std::int32_t width = 0, height = 0;
  Gfx_GetScreenSize(&width, &height);
  // Registered anew in each update that gets here; the entry is kept for the destructor to remove.
  lastBlockerRect_ = Obj_AddHitRectAt(blocker_.get(), 0, 0, width, height);
}

void CWndMenuBase::OnActiveFrame(std::int32_t elapsedMs) {
  switch (GetStep()) {
    case 0:
      SetStep(1);
      break;
    case 1:
      // The idle step does not reach RunStep, so an action stored in slot 1 does not run from
      // here.
      break;
    default:
      RunStep(elapsedMs);
      break;
  }
}

void CWndMenuBase::RunStep(std::int32_t elapsedMs) {
  const std::uint8_t step = GetStep();
  // With a count of 10 the slots are 0 to 9, so moving to step 10 parks the window until something
  // else sets the step.
  if (step >= stepCount_ || !stepActions_) return;
  const StepActionFn action = stepActions_[step].action;
  if (action != nullptr) (this->*action)(elapsedMs);
}

// ---- the step table ----

void CWndMenuBase::SetStepCount(std::uint8_t count) {
  if (stepActions_ || count == 0) return;
  stepActions_ = std::make_unique<StepAction[]>(count);
  stepReplies_ = std::make_unique<StepReply[]>(count);
  stepCount_ = count;
}

void CWndMenuBase::SetStepEntryOf(std::uint8_t step, StepActionFn action, std::uint16_t replyCode,
                                  StepReplyFn handler, std::uint8_t stepOnTimeout, std::uint8_t stepOnDisconnect,
                                  std::uint8_t stepOnNoHandler) {
  if (step >= stepCount_ || !stepActions_) return;
  stepActions_[step].action = action;
  StepReply& r = stepReplies_[step];
  r.replyCode = replyCode;
  r.stepOnTimeout = stepOnTimeout;
  r.stepOnDisconnect = stepOnDisconnect;
  r.stepOnNoHandler = stepOnNoHandler;
  r.replyHandler = handler;
}

const StepAction* CWndMenuBase::GetStepAction(std::uint8_t step) const {
  return step < stepCount_ && stepActions_ ? &stepActions_[step] : nullptr;
}

const StepReply* CWndMenuBase::GetStepReply(std::uint8_t step) const {
  return step < stepCount_ && stepReplies_ ? &stepReplies_[step] : nullptr;
}

void CWndMenuBase::WaitReply(std::int32_t) {
  const std::uint8_t step = GetStep();
  if (step >= stepCount_ || !stepReplies_) return;
  const StepReply r = stepReplies_[step];
  // Tested before polling, so a lost session takes its own step at once instead of waiting for the
  // time-out.
  if (Net_IsConnected() == 0) {
    SetStep(r.stepOnDisconnect);
    return;
  }
  const std::uint8_t* payload = nullptr;
  int length = 0;
  // Any answer other than -1 or 1 leaves the step unchanged, so RunStep comes back here in the
  // next active frame.
  const int polled = Net_PollReply(kReplyConnection, r.replyCode, &payload, &length, kReplyTimeoutSeconds);
  if (polled == -1) {
    SetStep(r.stepOnTimeout);
  } else if (polled == 1) {
    // Nothing moves the step on after the handler: it has to call SetStep or close the window
    // itself, or the same wait runs again.
    if (r.replyHandler != nullptr) (this->*r.replyHandler)(payload, length);
    else SetStep(r.stepOnNoHandler);
  }
}

// ---- life ----

void CWndMenuBase::Show() {
  // The old result and parameter 0 are cleared first, so GetResult cannot report an earlier close
  // for this opening.
  result_ = kResultNone;
  Set(0, nullptr, 0, true);
  switch (lifeState_) {
    // Already open: it is only made visible again, keeping its step, and OnOpen does not run.
    case life_state::kActive:
      SetActive(1);
      SetVisible(1);
      break;
    // Caught before the closing update: OnClosed is skipped, OnRestart runs instead, and the show
    // state resets the step and calls OnOpen.
    case life_state::kClosing:
      SetActive(1);
      OnRestart();
      lifeState_ = life_state::kShow;
      break;
    case life_state::kClosed:
      // A window closed before its first opening still needs OnFirstOpen, so it starts again at
      // kOpening.
      lifeState_ = openedOnce_ ? life_state::kShow : life_state::kOpening;
      SetActive(1);
      break;
    default:
      break;
  }
}

void CWndMenuBase::Close(std::int32_t result, const void* data, std::int32_t size) {
  // Stored in every life state, even when EndLife then has nothing to do, so the last Close
  // decides the result.
  result_ = result;
  Set(0, data, size, false);
  EndLife(true);
}

// Leaves the result and its data as they are.
void CWndMenuBase::Dismiss() { EndLife(false); }

void CWndMenuBase::EndLife(bool disable) {
  switch (lifeState_) {
    case life_state::kOpening:
    case life_state::kShow:
      // No closing update follows here, so OnClosed is not called.
      if (disable) SetEnabled(0);
      SetVisible(0);
      SetActive(0);
      lifeState_ = life_state::kClosed;
      break;
    case life_state::kActive:
      lifeState_ = life_state::kClosing;
      break;
    default:
      break;
  }
}

void CWndMenuBase::RequestClose() {
  // Unlike Close, this leaves a window that is still opening alone.
  if (lifeState_ == life_state::kActive) lifeState_ = life_state::kClosing;
}

void CWndMenuBase::Restart() {
  if (lifeState_ != life_state::kActive) return;
  // Goes back to the show state without OnClosed; the next update resets the step to 0 and calls
  // OnOpen again.
  OnRestart();
  lifeState_ = life_state::kShow;
}

std::int32_t CWndMenuBase::GetResult(const void** data, std::int32_t* size) const {
  // With result 0, *data and *size are not written, so the caller must set them beforehand.
  if (result_ != kResultNone && data != nullptr) {
    std::int32_t n = 0;
    *data = Find(0, &n);
    if (size != nullptr) *size = n;
  }
  return result_;
}

void CWndMenuBase::SetModal(std::uint8_t modal) {
  modal = modal ? 1 : 0;
  // The blocker is made on the first switch to modal and then kept; later switches change only
  // modal_, which OnUpdate tests.
  if (modal != modal_ && !blocker_) {
    void* memory = Plat_Alloc(sizeof(SceneObject));
    if (memory == nullptr) throw std::bad_alloc();
    auto* element = new (memory) SceneObject();
    std::memset(static_cast<void*>(element), 0, sizeof(SceneObject));
    blocker_.reset(element);
  }
  modal_ = modal;
}

void CWndMenuBase::ShowBackdrop(const char* path, std::uint8_t stretched, std::int32_t a, std::int32_t b) {
  if (stretched) Menu_ShowPictureStretched(path, a, b);
  else Menu_ShowPictureCentred(path, a, b);
}

// ---- the message box ----

std::int32_t CWndMenuBase::MsgShow(std::int32_t textId) {
  const std::string text = TextOf(textId);
  return WndMgr_MessageBox(1, text.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

std::int32_t CWndMenuBase::MsgOkOf(std::int32_t textId, WndCallback callback) {
  const std::string text = TextOf(textId);
  return MsgOkTextOf(text.c_str(), callback);
}

std::int32_t CWndMenuBase::MsgOkTextOf(const char* text, WndCallback callback) {
  // Copied before the caption is fetched: `text` may point into the buffer Text_GetName shares,
  // which TextOf would overwrite. Null becomes an empty message.
  const std::string message = text != nullptr ? text : "";
  const std::string ok = TextOf(kTextOk);
  return WndMgr_MessageBox(2, message.c_str(), ok.c_str(), this, callback, nullptr, nullptr, nullptr);
}

std::int32_t CWndMenuBase::MsgCancelOf(std::int32_t textId, WndCallback callback) {
  const std::string text = TextOf(textId);
  const std::string cancel = TextOf(kTextCancel);
  return WndMgr_MessageBox(3, text.c_str(), nullptr, nullptr, nullptr, cancel.c_str(), this, callback);
}

std::int32_t CWndMenuBase::MsgOkCancelOf(std::int32_t textId, WndCallback okCallback, WndCallback cancelCallback) {
  const std::string text = TextOf(textId);
  const std::string ok = TextOf(kTextOk);
  const std::string cancel = TextOf(kTextCancel);
  return WndMgr_MessageBox(4, text.c_str(), ok.c_str(), this, okCallback, cancel.c_str(), this, cancelCallback);
}

std::int32_t CWndMenuBase::MsgClose(std::int32_t serial) { return WndMgr_CloseMessageBox(serial); }

}  // namespace KMWnd
