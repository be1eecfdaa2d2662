#pragma once
// Window 10002: the one modal message box of the component windows, in draw layer 1 above the
// screens. The window base's Msg... helpers and the manager's MessageBox and CloseMessageBox
// are the only ways to use it. Every Setup counts the box's serial up, so that a caller can
// later close only the box it put up.

#include <cstdint>

#include "client/pregame/components/window_base.h"

class CWndMenuMessageBox : public KMWnd::CWndMenuBase {
 public:
  CWndMenuMessageBox(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);
  ~CWndMenuMessageBox() override;

  // A window that goes away while its message is up: the box's buttons no longer call it.
  static void ForgetOwner(const KMWnd::CWndMenuBase* owner);

  void OnCreate(const KMWnd::UIParams& params) override;
  // Only clicks of the two buttons: the caller's callback first, then the box closes with 1
  // (first button) or 2 (second button).
  bool OnNotify(const KMWnd::UIEvent& event, KMWnd::CUIObject* source) override;

  // Kinds 1 (no button), 2 (OK), 3 (Cancel), 4 to 6 (both): the new serial, -1 for another kind.
  std::int32_t Setup(std::int32_t kind, const char* text, const char* okCaption, const char* cancelCaption,
                     KMWnd::CWndMenuBase* okOwner, KMWnd::WndCallback okCallback, KMWnd::CWndMenuBase* cancelOwner,
                     KMWnd::WndCallback cancelCallback);
  // 1 when closed (or nothing was up); 0 when `serial` names an earlier box than the one up.
  std::int32_t CloseBySerial(std::int32_t serial);
  void HideControls();

  std::int32_t GetKind() const { return kind_; }
  std::int32_t GetSerial() const { return serial_; }
  KMWnd::CUIButton* GetOkButton() const { return okButton_; }
  KMWnd::CUIButton* GetCancelButton() const { return cancelButton_; }
  KMWnd::CUIText* GetText() const { return text_; }
  KMWnd::CUIEditBox* GetNumberEdit() const { return numberEdit_; }

 private:
  std::int32_t kind_ = 0;
  std::int32_t serial_ = 0;
  KMWnd::CUIShape* backing_ = nullptr;
  KMWnd::CUIShape* frame_ = nullptr;
  KMWnd::CUIText* text_ = nullptr;
  KMWnd::CUIButton* okButton_ = nullptr;
  KMWnd::CUIButton* cancelButton_ = nullptr;
  KMWnd::CUIText* numberLabel_ = nullptr;
  KMWnd::CUIEditBox* numberEdit_ = nullptr;
  KMWnd::CWndMenuBase* okOwner_ = nullptr;
  KMWnd::WndCallback okCallback_ = nullptr;
  KMWnd::CWndMenuBase* cancelOwner_ = nullptr;
  KMWnd::WndCallback cancelCallback_ = nullptr;
};
