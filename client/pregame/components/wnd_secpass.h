#pragma once
// The two second-password child windows of character select, both built with it, centred on
// the screen and put away at once. The input window (1000502) only stores what was typed in
// the shared 21-byte second-password text and closes with OK (1) or Cancel (2, the text
// emptied); character select reads the result and sends the text with its 2042 request. The
// change window (1000503) checks the old, new and confirmed password and sends 2150; the 2151
// answer becomes the account's second-password state. Entries take digits only and show one
// "*" a character; the mini keyboard types into the focused entry. Main thread only.

#include <cstdint>

#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_keyboard.h"
#include "client/pregame/components/window_base.h"

class CWndSubInputSecPass : public KMWnd::CWndMenuBase {
 public:
  CWndSubInputSecPass(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);

  void OnCreate(const KMWnd::UIParams& params) override;
  bool OnNotify(const KMWnd::UIEvent& event, KMWnd::CUIObject* source) override;
  void OnFirstOpen() override;
  void OnOpen() override;

  void AcceptSecPass(KMWnd::CUIComponentBase* sender);
  void CancelSecPass(KMWnd::CUIComponentBase* sender);

  KMWnd::CUIEditBox* GetEntry() const { return entry_; }
  KMWnd::CUIButton* GetOk() const { return ok_; }
  KMWnd::CUIButton* GetCancel() const { return cancel_; }
  KMWnd::CUIMiniKeyboard* GetKeyboard() const { return keyboard_; }

 private:
  KMWnd::CUIShape* frame_ = nullptr;
  KMWnd::CUIText* caption_ = nullptr;
  KMWnd::CUIEditBox* entry_ = nullptr;
  KMWnd::CUIButton* ok_ = nullptr;
  KMWnd::CUIButton* cancel_ = nullptr;
  KMWnd::CUIMiniKeyboard* keyboard_ = nullptr;
};

class CWndSubChangeSecPass : public KMWnd::CWndMenuBase {
 public:
  CWndSubChangeSecPass(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);

  void OnCreate(const KMWnd::UIParams& params) override;
  bool OnNotify(const KMWnd::UIEvent& event, KMWnd::CUIObject* source) override;
  void OnFirstOpen() override;
  void OnOpen() override;
  void OnClosed() override;

  void SubmitSecPassChange(KMWnd::CUIComponentBase* sender);
  void CancelChange(KMWnd::CUIComponentBase* sender);
  void BackToIdleOnOk();
  void CloseOnOk();

  // 0 old, 1 new, 2 confirmation.
  KMWnd::CUIEditBox* GetEntry(int i) const { return i >= 0 && i < 3 ? entries_[i] : nullptr; }
  KMWnd::CUIButton* GetOk() const { return ok_; }
  KMWnd::CUIButton* GetCancel() const { return cancel_; }
  std::int32_t GetSerial() const { return serial_; }

 private:
  void Failed(std::int32_t);
  void WaitChangeReply(std::int32_t);
  void Refuse(std::int32_t textId);

  std::int32_t serial_ = -1;
  KMWnd::CUIShape* frame_ = nullptr;
  KMWnd::CUIEditBox* entries_[3] = {};
  KMWnd::CUIButton* ok_ = nullptr;
  KMWnd::CUIButton* cancel_ = nullptr;
  KMWnd::CUIMiniKeyboard* keyboard_ = nullptr;
};
