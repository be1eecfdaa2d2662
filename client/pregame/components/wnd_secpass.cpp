/*
 * Two windows for the second password: one asks for it, the other changes it. The input window
 * only copies the typed digits into the buffer shared with character select and reports OK or
 * Cancel through its close result. The change window checks its three entries itself, sends
 * request 2150 and polls for reply 2151 in step 11. Its refusals and failures wait in step 10 for
 * the message box's OK and then return to step 1; success waits in step 12 and closes the window.
 */
#include "client/pregame/components/wnd_secpass.h"

#include <cstring>
#include <string>

#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/pregame/components/ui_factory.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/pregame_session.h"
#include "client/pregame/secpass_boxes.h"
#include "client/tables/text_tables.h"
#include "engine/display/display.h"

using namespace KMWnd;

namespace {

constexpr int kSecretBytes = pregame::kSecondPasswordField;  // 21, with its NUL
constexpr std::int32_t kWndSecpassReplyTimeout = 30;

std::string WndSecpassTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? std::string(t) : std::string();
}

// Copies an entry's text into a 21-byte secret, zero-filled behind it.
void CopySecret(char* out, const CUIEditBox* entry) {
  // The wipe comes first because the change window compares whole 21-byte buffers. With "1234"
  // copied over an older "123456", the leftover "56" would make equal passwords differ.
  pregame::WipeSecret(out, kSecretBytes);
  if (entry == nullptr) return;
  const std::string& text = entry->GetText();
  // At most 20 characters are copied, so the last byte remains the terminating NUL.
  std::memcpy(out, text.data(), std::min<std::size_t>(text.size(), kSecretBytes - 1));
}

CUIEditBox* MakeEntry(CUIPanel& owner, CUIEditBox* entry, std::int32_t x, std::int32_t y) {
  if (entry == nullptr) return nullptr;
  // One less than the buffer, so whatever fits the entry also fits the secret with its NUL.
  entry->SetMaxLength(kSecretBytes - 1);
  entry->SetSize(177, 30);
  entry->SetXY(x, y);
  (void)owner;
  return entry;
}

// The mini keyboard centred under a window: its vertical centre at 1.5 times the window height.
void PlaceKeyboard(CUIObject& window, CUIMiniKeyboard* keyboard) {
  if (keyboard == nullptr) return;
  // The position is relative to the window. For a window of 300 x 100 and a keyboard of 200 x 80
  // it is x = 50, y = 150 - 40 = 110, just below the window's lower edge.
  keyboard->SetXY((window.GetWidth() - keyboard->GetWidth()) / 2,
                  window.GetHeight() * 3 / 2 - keyboard->GetHeight() / 2);
}

}  // namespace

// ---- the input window ----------------------------------------------------------------------

CWndSubInputSecPass::CWndSubInputSecPass(CUIObject* parent, const UIParams& params) : CWndMenuBase(parent, params) {}

void CWndSubInputSecPass::OnCreate(const UIParams&) {
  if ((frame_ = AddShape("Shape\\Menu\\secPassFrm.SHP")) != nullptr) {
    frame_->SetXY(0, 0);
    SetSize(frame_->GetWidth(), frame_->GetHeight());
  }
  if ((caption_ = AddText(WndSecpassTextOf(20649), 1, 9, 0)) != nullptr) {
    caption_->SetXY(13, 17);
    caption_->SetSize(caption_->GetTextWidth(), 16);
  }
  entry_ = MakeEntry(*this, AddEditBox(0, 0, 1, edit_filter::kDigits), 120, 10);
  if ((ok_ = AddButton(5, WndSecpassTextOf(kTextOk), this, &CWndSubInputSecPass::AcceptSecPass, 0)) != nullptr) ok_->SetXY(244, 50);
  if ((cancel_ = AddButton(5, WndSecpassTextOf(kTextCancel), this, &CWndSubInputSecPass::CancelSecPass, 0)) != nullptr)
    cancel_->SetXY(307, 50);
  keyboard_ = AddChildOf<CUIMiniKeyboard>(ui_type::kMiniKeyboard);
  PlaceKeyboard(*this, keyboard_);
}

void CWndSubInputSecPass::OnFirstOpen() {
  if (ok_ != nullptr) ok_->AddStep(1);
  if (cancel_ != nullptr) cancel_->AddStep(1);
  if (entry_ != nullptr) entry_->AddStep(1);
  if (keyboard_ != nullptr) keyboard_->AddStep(1);
}

// The window can be opened again, so each opening starts with an empty entry that has the focus.
void CWndSubInputSecPass::OnOpen() {
  if (entry_ != nullptr) {
    entry_->SetText("");
    entry_->SetFocus(1, 0);
  }
}

// The secret has to be copied before the entry is cleared. The length isn't checked here: an empty
// entry also closes with OK and leaves the buffer all zeros.
void CWndSubInputSecPass::AcceptSecPass(CUIComponentBase*) {
  CopySecret(CharSel_GetSecPassBuffer(), entry_);
  if (entry_ != nullptr) entry_->SetText("");
  Close(kResultOk, nullptr, 0);
}

void CWndSubInputSecPass::CancelSecPass(CUIComponentBase*) {
  // Wiped so that a password accepted earlier doesn't stay in the shared buffer after a cancel.
  pregame::WipeSecret(CharSel_GetSecPassBuffer(), kSecretBytes);
  if (entry_ != nullptr) entry_->SetText("");
  Close(kResultCancel, nullptr, 0);
}

bool CWndSubInputSecPass::OnNotify(const UIEvent& event, CUIObject* source) {
  if (entry_ == nullptr) return false;
  switch (event.code) {
    case ui_event::kEditEnter:
      // Enter is only reported as handled; accepting the password goes through the OK button.
      return source == entry_;
    case ui_event::kEditEsc:
      if (source != entry_) return false;
      entry_->SetFocus(0, 0);
      return true;
    case ui_event::kKeyTyped:
      // Keys of the mini keyboard arrive here with the character in the first byte, and are
      // dropped while the entry lacks the focus.
      if (entry_->HasFocus()) entry_->InsertChar(static_cast<char>(event.Byte(0)));
      return false;
    default:
      return false;
  }
}

// ---- the change window ---------------------------------------------------------------------

CWndSubChangeSecPass::CWndSubChangeSecPass(CUIObject* parent, const UIParams& params) : CWndMenuBase(parent, params) {}

void CWndSubChangeSecPass::OnCreate(const UIParams&) {
  if ((frame_ = AddShape("Shape\\Menu\\secPassChangeFrm.SHP")) != nullptr) {
    frame_->SetXY(0, 0);
    SetSize(frame_->GetWidth(), frame_->GetHeight());
  }
  const std::int32_t notes[2] = {20655, 20654};
  for (int i = 0; i < 2; ++i) {
    if (CUIText* t = AddText(WndSecpassTextOf(notes[i]), 1, 9, 0)) {
      t->SetSize(309, 80);
      // The hint is a sentence longer than the frame is wide: it wraps inside its box, so the
      // player reads that an empty new password removes the second password.
      t->SetLayoutMode(KMWnd::kTextWrapped);
      t->SetTextBox(309, 80);
      t->SetXY(30, 20 + 25 * i);
    }
  }
  // The row order is fixed: old password, new password, confirmation. SubmitSecPassChange and the
  // Enter and Tab handling rely on these indexes. Labels stand at y 132, 172 and 212, with each
  // entry one lower.
  for (int i = 0; i < 3; ++i) {
    if (CUIText* label = AddText(WndSecpassTextOf(20651 + i), 0, 9, 0)) {
      label->SetSize(80, 16);
      label->SetXY(17, 132 + 40 * i);
    }
    entries_[i] = MakeEntry(*this, AddEditBox(0, 0, 1, edit_filter::kDigits), 145, 133 + 40 * i);
  }
  if ((ok_ = AddButton(5, WndSecpassTextOf(kTextOk), this, &CWndSubChangeSecPass::SubmitSecPassChange, 0)) != nullptr)
    ok_->SetXY(195, 242);
  if ((cancel_ = AddButton(5, WndSecpassTextOf(kTextCancel), this, &CWndSubChangeSecPass::CancelChange, 0)) != nullptr)
    cancel_->SetXY(265, 242);
  keyboard_ = AddChildOf<CUIMiniKeyboard>(ui_type::kMiniKeyboard);
  PlaceKeyboard(*this, keyboard_);
}

void CWndSubChangeSecPass::OnFirstOpen() {
  for (CUIEditBox* e : entries_)
    if (e != nullptr) e->AddStep(1);
  if (ok_ != nullptr) ok_->AddStep(1);
  if (cancel_ != nullptr) cancel_->AddStep(1);
  if (keyboard_ != nullptr) keyboard_->AddStep(1);
  // Steps 0 to 12. Steps 10 and 12 get no entry because they only wait for the message box's OK.
  SetStepCount(13);
  using W = CWndSubChangeSecPass;
  constexpr StepReplyFn kNone = nullptr;
  SetStepEntry(9, &W::Failed, 0, kNone, 9, 9, 9);
  // No reply function is given, since WaitChangeReply polls for 2151 itself.
  SetStepEntry(11, &W::WaitChangeReply, 2151, kNone, 9, 9, 9);
}

void CWndSubChangeSecPass::OnOpen() {
  for (CUIEditBox* e : entries_)
    if (e != nullptr) e->SetText("");
  if (entries_[0] != nullptr) entries_[0]->SetFocus(1, 0);
  SetStep(0);
}

void CWndSubChangeSecPass::OnClosed() {
  for (CUIEditBox* e : entries_)
    if (e != nullptr) {
      e->SetFocus(0, 0);
      // The typed passwords do not outlive the window.
      e->SetText("");
    }
}

// Finds which entry sent the event; -1 means none of them, and Enter, Escape and Tab are then left
// unhandled.
bool CWndSubChangeSecPass::OnNotify(const UIEvent& event, CUIObject* source) {
  int from = -1;
  for (int i = 0; i < 3; ++i)
    if (source != nullptr && source == entries_[i]) from = i;
  switch (event.code) {
    case ui_event::kEditEnter:
      if (from < 0) return false;
      // Enter walks down the entries and submits from the last one.
      if (from == 2) SubmitSecPassChange(nullptr);
      else if (entries_[from + 1] != nullptr) entries_[from + 1]->SetFocus(1, 0);
      return true;
    case ui_event::kEditEsc:
      if (from < 0) return false;
      entries_[from]->SetFocus(0, 0);
      return true;
    case ui_event::kEditTab:
      if (from < 0) return false;
      // Tab wraps round: from entry 2 it goes to (2 + 1) % 3 = 0.
      if (entries_[(from + 1) % 3] != nullptr) entries_[(from + 1) % 3]->SetFocus(1, 0);
      return true;
    case ui_event::kKeyTyped:
      for (CUIEditBox* e : entries_)
        if (e != nullptr && e->HasFocus()) e->InsertChar(static_cast<char>(event.Byte(0)));
      return true;
    default:
      return false;
  }
}

// Step 10 must be set for the OK to work, as BackToIdleOnOk does nothing in any other step. The
// entries keep their text, so the player can correct it.
void CWndSubChangeSecPass::Refuse(std::int32_t textId) {
  MsgOk(textId, &CWndSubChangeSecPass::BackToIdleOnOk);
  SetStep(10);
}

void CWndSubChangeSecPass::SubmitSecPassChange(CUIComponentBase*) {
  char* oldText = CharSel_GetSecPassChangeBuffer(0);
  char* newText = CharSel_GetSecPassChangeBuffer(1);
  char* confirm = CharSel_GetSecPassChangeBuffer(2);
  CopySecret(oldText, entries_[0]);
  CopySecret(newText, entries_[1]);
  CopySecret(confirm, entries_[2]);
  const std::size_t newLength = std::strlen(newText);
  // The order of the checks decides which message appears: with old and new both empty the player
  // gets 20662, not 20657. A new password must be empty or have at least 4 digits, so "123" is
  // refused and "1234" passes.
  if (std::memcmp(confirm, newText, kSecretBytes) != 0) return Refuse(20656);
  if (newLength >= 1 && newLength <= 3) return Refuse(20663);
  if (std::memcmp(newText, oldText, kSecretBytes) == 0) return Refuse(20662);
  if (oldText[0] == 0) return Refuse(20657);
  // Without the focus, keys typed on the mini keyboard no longer reach the entries while the
  // request is under way.
  for (CUIEditBox* e : entries_)
    if (e != nullptr) e->SetFocus(0, 0);
  serial_ = static_cast<std::int32_t>(Net_NextSerial());
  // The expected reply is registered under the same serial before the request goes out, so that
  // the answer can't come ahead of it.
  Net_ExpectReply(0, 2151, static_cast<std::uint32_t>(serial_), 1);
  auto m = pregame::EncodeSecPassCheck(oldText, newText);
  Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2150, &m, sizeof m, 0);
  // The encoded message holds both passwords, so the local copy is wiped as well.
  pregame::WipeSecret(&m, sizeof m);
  SetStep(11);
}

void CWndSubChangeSecPass::CancelChange(CUIComponentBase*) { Close(kResultCancel, nullptr, 0); }

void CWndSubChangeSecPass::Failed(std::int32_t) {
  MsgOk(23, &CWndSubChangeSecPass::BackToIdleOnOk);
  // Leaves step 9 at once; staying there would put up the message again on the next run of the
  // step.
  SetStep(10);
}

void CWndSubChangeSecPass::WaitChangeReply(std::int32_t) {
  const std::uint8_t* data = nullptr;
  int length = 0;
  const int polled = Net_PollReply(0, 2151, &data, &length, kWndSecpassReplyTimeout);
  // -1 ends the wait through step 9, which shows text 23. Any other value but 1 leaves step 11 in
  // place, and the next run polls again.
  if (polled == -1) {
    SetStep(9);
    return;
  }
  pregame::SecPassResult r;
  if (polled != 1 || !pregame::DecodeSecPassResult(data, length, &r)) return;
  // Stored before the result is looked at, so a refused change also brings the state up to date.
  CharSel_SetSecPassState(r.state);
  // Shown for every result without a case of its own.
  std::int32_t text = 20659;
  switch (r.result) {
    case 1:
      // Once the change is accepted the old, new and confirmation buffers have no further use and
      // are wiped; the window itself stays open until the player confirms the message.
      for (int i = 0; i < 3; ++i) pregame::WipeSecret(CharSel_GetSecPassChangeBuffer(i), kSecretBytes);
      MsgOk(20667, &CWndSubChangeSecPass::CloseOnOk);
      SetStep(12);
      return;
    case 2: text = 20660; break;
    case 3: text = 20661; break;
    case 4: text = 92; break;
    case 5: text = 91; break;
    default: break;
  }
  Refuse(text);
}

void CWndSubChangeSecPass::BackToIdleOnOk() {
  // The step test makes an OK that arrives in any other step, such as during a new request in step
  // 11, change nothing.
  if (GetStep() == 10) SetStep(1);
}

void CWndSubChangeSecPass::CloseOnOk() {
  // Closes only from step 12, which WaitChangeReply sets on success alone, so kResultOk tells the
  // opener that the password was changed.
  if (GetStep() == 12) Close(kResultOk, nullptr, 0);
}
