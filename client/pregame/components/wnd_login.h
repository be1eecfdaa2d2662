#pragma once
// Window 10004, the component login screen, and its line chooser (child window 1000401). The
// player picks a server from the list the shell read from server.ini, types account and
// password, and the window's step table runs the dialogue with the login server: connect, the
// login request through the script procedure scSendLogin (2001; 2004 with a held ticket), the
// reply 2003, the line choice (2141/2142) when the server offers two lines or more, the slot
// list (2008/2009) and the record of every occupied slot (2028/2033, one at a time), then the
// fade and character select (window 10005). The client opens it with WndMgr_Show(10004, 1)
// when it is started with the "kmwnd" word; character select's back path opens it again.
//
// Every failure ends in FailSession (a message box whose OK restarts the screen, the session
// ended, step 10); a reply of a wrong length or a time-out goes through step 9, which does the
// same with text 23. The password lives in the password box and the shell's password text only
// until the records are in, and is wiped whenever the window closes. Main thread only.

#include <cstdint>

#include "client/pregame/components/window_base.h"
#include "client/pregame/pregame_messages.h"

namespace KMWnd {
class CUIEditBox;
class CUIListBox;
class CUIMiniKeyboard;
}  // namespace KMWnd

// The line chooser: a list of the chosen server's lines; OK (with a line selected) closes it
// with result 1 and the line chosen, Cancel with result 2.
class CWndSubLoginSubServer : public KMWnd::CWndMenuBase {
 public:
  using CWndMenuBase::CWndMenuBase;
  void OnCreate(const KMWnd::UIParams& params) override;
  void OnFirstOpen() override;
  // One row a line of the login reply: the server's name and the line's name, the first row
  // also "recommended"; the selection is the line chosen before (row 0 below line 2).
  void FillLines(const pregame::LoginResult& reply);
  void OnOk(KMWnd::CUIComponentBase* sender);
  void OnCancel(KMWnd::CUIComponentBase* sender);

  KMWnd::CUIListBox* GetList() const { return list_; }
  KMWnd::CUIButton* GetOkButton() const { return ok_; }
  KMWnd::CUIButton* GetCancelButton() const { return cancel_; }
  std::int32_t GetLineCount() const { return lineCount_; }

 private:
  KMWnd::CUIShape* frame_ = nullptr;
  KMWnd::CUIText* title_ = nullptr;
  KMWnd::CUIListBox* list_ = nullptr;
  KMWnd::CUIText* loads_[4] = {};
  KMWnd::CUIButton* ok_ = nullptr;
  KMWnd::CUIButton* cancel_ = nullptr;
  std::int32_t lineCount_ = 0;
};

class CWndMenuLogin : public KMWnd::CWndMenuBase {
 public:
  using CWndMenuBase::CWndMenuBase;
  void OnCreate(const KMWnd::UIParams& params) override;
  // Enter from either box logs in, Escape drops that box's focus, Tab moves to the other box, a
  // key of the mini keyboard goes into the box with the focus.
  bool OnNotify(const KMWnd::UIEvent& event, KMWnd::CUIObject* source) override;
  void OnHideAll() override;
  void OnFirstOpen() override;
  void OnOpen() override;
  void OnClosed() override;

  void SubmitLogin();
  void ExitGame();
  void FillServerList();
  void RestartOnOk();
  // Message box, serial -1, warning bit off, session ended, step 10 (waiting for the box).
  void FailSession(std::int32_t textId);
  void FailSessionText(const char* text);

  // ---- steps ----
  void FailOnWarning(std::int32_t elapsedMs);  // 9
  void SendLogin(std::int32_t elapsedMs);      // 11
  void OnLoginReply(const std::uint8_t* payload, std::int32_t length);
  void ChooseLine(std::int32_t elapsedMs);  // 16
  void OnLineReply(const std::uint8_t* payload, std::int32_t length);
  void SendAccount(std::int32_t elapsedMs);  // 18
  void OnSlotList(const std::uint8_t* payload, std::int32_t length);
  void FetchNextCharacter(std::int32_t elapsedMs);  // 20
  void OnCharacterRecord(const std::uint8_t* payload, std::int32_t length);
  void ToCharacterSelect(std::int32_t elapsedMs);  // 22
  void AfterExit(std::int32_t elapsedMs);          // 23

  // ---- inspection ----
  std::int32_t GetSerial() const { return serial_; }
  KMWnd::CUIListBox* GetServerList() const { return serverList_; }
  KMWnd::CUIEditBox* GetAccountEdit() const { return accountEdit_; }
  KMWnd::CUIEditBox* GetPasswordEdit() const { return passwordEdit_; }
  KMWnd::CUIButton* GetLoginButton() const { return loginButton_; }
  KMWnd::CUIButton* GetExitButton() const { return exitButton_; }
  KMWnd::CUIToggleButton* GetRememberToggle() const { return remember_; }
  KMWnd::CUIMiniKeyboard* GetKeyboard() const { return keyboard_; }
  CWndSubLoginSubServer* GetLineChooser() const { return chooser_; }

 private:
  void OnLoginButton(KMWnd::CUIComponentBase*) { SubmitLogin(); }
  void OnExitButton(KMWnd::CUIComponentBase*) { ExitGame(); }
  void RememberLogin();

  std::int32_t serial_ = -1;
  KMWnd::CUIShape* frame_ = nullptr;
  KMWnd::CUIShape* logo_ = nullptr;
  KMWnd::CUIText* captions_[2] = {};
  KMWnd::CUIListBox* serverList_ = nullptr;
  KMWnd::CUIButton* loginButton_ = nullptr;
  KMWnd::CUIButton* exitButton_ = nullptr;
  KMWnd::CUIShape* pageFrame_ = nullptr;
  KMWnd::CUIText* pageNumber_ = nullptr;
  KMWnd::CUIButton* arrows_[2] = {};
  KMWnd::CUIText* accountLabel_ = nullptr;
  KMWnd::CUIText* passwordLabel_ = nullptr;
  KMWnd::CUIEditBox* accountEdit_ = nullptr;
  KMWnd::CUIEditBox* passwordEdit_ = nullptr;
  KMWnd::CUIToggleButton* remember_ = nullptr;
  KMWnd::CUIText* address_ = nullptr;
  KMWnd::CUIMiniKeyboard* keyboard_ = nullptr;
  CWndSubLoginSubServer* chooser_ = nullptr;
  std::int32_t fetchIndex_ = 0;
  std::int32_t fetchSlot_ = -1;
  bool foundCharacter_ = false;
};
