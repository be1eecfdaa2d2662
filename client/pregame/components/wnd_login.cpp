/*
 * Takes the player from the server list to character select through a table of numbered steps.
 * SubmitLogin opens the connection, and from there the step functions send requests and the reply
 * handlers pick the next step: 11 and 12 for the login, 16 and 17 for a line when the server has
 * several, 18 and 19 for the character list, 20 and 21 in turn for each occupied slot, then 22 to
 * leave. The requests share serial_, which ties a reply to the request it answers, and results go
 * into the pre-game session data that the next window reads. Failures end in step 10 behind a box
 * whose OK restarts the window.
 */
#include "client/pregame/components/wnd_login.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/ui_factory.h"
#include "client/pregame/components/ui_keyboard.h"
#include "client/pregame/components/ui_listbox.h"
#include "client/pregame/components/window_manager.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/login_window_state.h"
#include "client/pregame/pregame_session.h"
#include "client/pregame/pregame_text.h"
#include "client/script/script_vm.h"
#include "client/shell/boot.h"
#include "client/shell/boot_services.h"
#include "client/tables/client_flags.h"
#include "client/shell/saved_settings.h"
#include "client/shell/server_list.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/game_state_access.h"
#include "client/world/scene_runner.h"
#include "client/world/session_messages.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"

namespace {

using namespace KMWnd;

constexpr std::int32_t kLineChooserType = 1000401;
// One more than the highest step number, 23, since numbering starts at 0. A step added past 23
// needs a larger count.
constexpr std::uint8_t kStepCount = 24;
constexpr std::uint8_t kIdle = 1;
constexpr std::uint8_t kStepFailed = 9;
constexpr std::uint8_t kStepWaitBox = 10;
constexpr std::uint8_t kStepSendLogin = 11;
constexpr std::uint8_t kStepWaitLogin = 12;
// Has no entry in the step table, so no step function of this class moves the window on from here.
constexpr std::uint8_t kStepWaitConfirm = 14;
constexpr std::uint8_t kStepChooseLine = 16;
constexpr std::uint8_t kStepWaitLine = 17;
constexpr std::uint8_t kStepSendAccount = 18;
constexpr std::uint8_t kStepWaitList = 19;
constexpr std::uint8_t kStepFetch = 20;
constexpr std::uint8_t kStepWaitRecord = 21;
constexpr std::uint8_t kStepToCharSelect = 22;
constexpr std::uint8_t kStepAfterExit = 23;
constexpr std::int32_t kFadeSpeed = 2;

std::string WndLoginTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? std::string(t) : std::string();
}

// The text of a refused login's result (result 8 carries its own text).
std::int32_t RefusalText(std::uint32_t result) {
  switch (result) {
    case 1: return 80;
    case 3: return 82;
    case 4: return 83;
    case 5: return 84;
    case 6:
    case 7: return 85;
    case 9: return 87;
    case 10: return 88;
    case 11: return 97;
    case 12: return 98;
    case 13: return 24393;
    case 14:
    case 21: return 21087;
    case 16: return 21313;
    case 19: return 21318;
    case 20: return 24339;
    // A result without a case of its own, such as 2, gets this general text.
    default: return 81;
  }
}

// Both ends are allowed, and the length is counted in bytes. SubmitLogin puts the same two limits
// into its messages, so a change here must be made there too.
bool LengthOk(const std::string& text) { return text.size() >= 6 && text.size() <= static_cast<std::size_t>(kLoginTextMax); }

// Returns a pointer into the loaded server list, or null for an index outside it. Callers rely on
// that and pass -1, the value for no selection, without checking first.
const ServerEntry* EntryAt(std::int32_t index) {
  const ServerEntry* entries = Cfg_GetServerEntries();
  if (entries == nullptr || index < 0 || index >= Cfg_GetServerCount()) return nullptr;
  return &entries[index];
}

// The list row that is selected (as a data index), or -1.
std::int32_t SelectedRow(const CUIListBox* list) {
  if (list == nullptr || list->GetSelectedSlot() < 0) return -1;
  // The selected slot counts from the top of the visible part. With the list scrolled to row 4 and
  // slot 2 selected, the data row is 6.
  return list->GetFirstVisible() + list->GetSelectedSlot();
}

// x and y name the centre point, in the parent's coordinates. The size is read here, so the
// component must have its final size before the call.
void CentreOn(CUIObject* c, std::int32_t x, std::int32_t y) {
  if (c != nullptr) c->SetXY(x - c->GetWidth() / 2, y - c->GetHeight() / 2);
}

}  // namespace

// ---- the line chooser ----

void CWndSubLoginSubServer::OnCreate(const UIParams&) {
  frame_ = AddShape("Shape\\Menu\\LoginSvrBG2.SHP");
  if (frame_ != nullptr) SetSize(frame_->GetWidth(), frame_->GetHeight());
  // Read after the frame has sized the window, because the title is centred on this width.
  const std::int32_t w = GetWidth();
  title_ = AddText(WndLoginTextOf(20598), 1, 9, 4);
  if (title_ != nullptr) {
    title_->SetSize(135, 23);
    // Centres the 23-pixel text on y 24: 23 / 2 is 11, so its top stands at 13.
    title_->SetXY((w - 135) / 2, 24 - 23 / 2);
  }
  list_ = AddListBox(7, 1, 0, 315, 34);
  if (list_ != nullptr) {
    list_->SetSize(315, 238);
    list_->SetXY(43, 51);
  }
  // The four texts, ids 24471 to 24474, form two rows of two: indexes 0 and 1 share y 309, indexes
  // 2 and 3 share y 333.
  const std::int32_t loadX[4] = {85, 242, 85, 242}, loadY[4] = {309, 309, 333, 333};
  for (int i = 0; i < 4; ++i) {
    loads_[i] = AddText(WndLoginTextOf(24471 + i), 1, 9, 3);
    if (loads_[i] == nullptr) continue;
    loads_[i]->SetSize(120, 18);
    loads_[i]->SetXY(loadX[i], loadY[i]);
  }
  ok_ = AddButton(1, WndLoginTextOf(20596), this, &CWndSubLoginSubServer::OnOk, 0);
  if (ok_ != nullptr) ok_->SetXY(82, 370);
  cancel_ = AddButton(1, WndLoginTextOf(20597), this, &CWndSubLoginSubServer::OnCancel, 0);
  if (cancel_ != nullptr) cancel_->SetXY(229, 370);
}

void CWndSubLoginSubServer::OnFirstOpen() {
  if (list_ != nullptr) list_->AddStep(kIdle);
  if (ok_ != nullptr) ok_->AddStep(kIdle);
  if (cancel_ != nullptr) cancel_->AddStep(kIdle);
}

// Makes one row per line from the selected server's name and the text 41 + i, so the third line
// uses text 43. The first row gets text 20599 added. OnLoginReply calls this only for a reply with
// two lines or more.
void CWndSubLoginSubServer::FillLines(const pregame::LoginResult& reply) {
  // Stored before the list is checked, because OnOk tests the picked row against it.
  lineCount_ = reply.lineCount;
  if (list_ == nullptr) return;
  list_->ClearItems();
  const ServerEntry* entry = EntryAt(Login_GetSelectedServer());
  // sizeof needs only the type, so it does not read through entry, which may be null here. The
  // extra zeroed byte leaves room for the terminator, and an unknown server gives rows with an
  // empty name.
  char name[sizeof entry->Name + 1] = {};
  if (entry != nullptr) Net_CopyTextField(name, entry->Name, static_cast<int>(sizeof entry->Name));
  for (std::int32_t i = 0; i < lineCount_; ++i) {
    std::string row = std::string(name) + WndLoginTextOf(41 + i);
    if (i == 0) row += WndLoginTextOf(20599);
    auto item = std::make_unique<UIParams>();
    item->SetText(list_key::kItemText, row.c_str(), true);
    list_->AddItem(std::move(item));
  }
  list_->RefreshItems();
  const std::int32_t line = Login_GetLine();
  list_->SelectSlot(line < 2 ? 0 : line - 1);
}

// Without a valid row the chooser stays open and nothing is stored. Otherwise the row becomes a
// line number from 1 up, and the result code set by Close is what ChooseLine is waiting to see.
void CWndSubLoginSubServer::OnOk(CUIComponentBase*) {
  const std::int32_t row = SelectedRow(list_);
  if (row < 0 || row >= lineCount_) return;
  Login_SetLine(row + 1);
  Close(kResultOk, nullptr, 0);
}

void CWndSubLoginSubServer::OnCancel(CUIComponentBase*) { Close(kResultCancel, nullptr, 0); }

// ---- the login window ----

void CWndMenuLogin::OnCreate(const UIParams&) {
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  // The layout is made for 1024 by 768 and is centred on larger screens. At 1280 by 1024 both
  // margins are 128, which puts the window at 329, 158. On a smaller screen the margin is held at
  // 0 instead of going negative.
  SetXY(std::max(0, (sw - 1024) / 2) + 201, std::max(0, (sh - 768) / 2) + 30);

  frame_ = AddShape("Shape\\Menu\\LoginSvrBG4.SHP");
  if (frame_ != nullptr) {
    frame_->SetBrightness(12);
    SetSize(frame_->GetWidth(), frame_->GetHeight());
  }
  // Must follow the frame's SetSize: the pieces centred or aligned below depend on these two
  // values.
  const std::int32_t w = GetWidth(), h = GetHeight();
  logo_ = AddShape("Shape\\Menu\\LoginLogo.shp");
  CentreOn(logo_, w / 2, 86);
  const std::int32_t captionIds[2] = {5000105, 5000104}, captionX[2] = {343, 93};
  for (int i = 0; i < 2; ++i) {
    captions_[i] = AddText(WndLoginTextOf(captionIds[i]), 1, 9, 4);
    if (captions_[i] == nullptr) continue;
    captions_[i]->SetSize(375, 31);
    captions_[i]->SetXY(captionX[i], 192);
  }
  serverList_ = AddListBox(11, 4, 0, 122, 30);
  if (serverList_ != nullptr) {
    serverList_->SetSpacing(3, 3);
    serverList_->SetXY(63, 225);
  }
  loginButton_ = AddButton(1, WndLoginTextOf(11), this, &CWndMenuLogin::OnLoginButton, 0);
  // The login and exit buttons stand 57 pixels to the left and right of the middle, each centred
  // by its own width.
  if (loginButton_ != nullptr) loginButton_->SetXY((w - loginButton_->GetWidth()) / 2 - 57, 586);
  exitButton_ = AddButton(1, WndLoginTextOf(12), this, &CWndMenuLogin::OnExitButton, 0);
  if (exitButton_ != nullptr) exitButton_->SetXY((w - exitButton_->GetWidth()) / 2 + 57, 586);
  pageFrame_ = AddShape("Shape\\Menu\\edit7.shp");
  CentreOn(pageFrame_, w / 2, 571);
  // White, as the other login screen writes it: the page frame is a dark inset.
  pageNumber_ = AddText("1", 1, 1, 4);
  if (pageNumber_ != nullptr) pageNumber_->SetSize(30, 16);
  CentreOn(pageNumber_, w / 2, 571);
  // The arrows and the page number beside them have no action.
  arrows_[0] = AddButton(301, "", 0);
  if (arrows_[0] != nullptr) arrows_[0]->SetXY(271, 564);
  arrows_[1] = AddButton(401, "", 0);
  if (arrows_[1] != nullptr) arrows_[1]->SetXY(333, 564);
  // The labels stand on the frame's dark lower part, beside the edit boxes: white.
  accountLabel_ = AddText(WndLoginTextOf(14), 1, 1, 3);
  if (accountLabel_ != nullptr) {
    accountLabel_->SetSize(37, 18);
    accountLabel_->SetXY(212, 637);
  }
  passwordLabel_ = AddText(WndLoginTextOf(15), 1, 1, 3);
  if (passwordLabel_ != nullptr) {
    passwordLabel_->SetSize(37, 18);
    passwordLabel_->SetXY(212, 666);
  }
  accountEdit_ = AddEditBox(0, 0, 0, edit_filter::kAny);
  if (accountEdit_ != nullptr) {
    accountEdit_->SetStyleById(1);
    accountEdit_->SetMaxLength(kLoginTextMax);
    accountEdit_->SetSize(150, 16);
    // The edit box starts 5 pixels after the label, which begins at 212 and is 37 wide, so at 254.
    // The password box below uses the same sum.
    accountEdit_->SetXY(212 + 37 + 5, 637);
  }
  passwordEdit_ = AddEditBox(0, 0, 1, edit_filter::kAny);
  if (passwordEdit_ != nullptr) {
    passwordEdit_->SetStyleById(1);
    passwordEdit_->SetMaxLength(kLoginTextMax);
    passwordEdit_->SetSize(150, 16);
    passwordEdit_->SetXY(212 + 37 + 5, 666);
  }
  remember_ = AddToggleButton(1);
  if (remember_ != nullptr) {
    // The box keeps the layout's size whatever picture the style gives it: sized to a missing
    // picture it would be a target of one pixel.
    remember_->SetBoxAutoSize(0);
    remember_->SetSize(16, 16);
    remember_->SetXY(409, 638);
    remember_->SetChecked(0);
  }
  address_ = AddText("0.0.0.0", 1, 9, 0);
  if (address_ != nullptr) address_->SetXY(0, 0);
  keyboard_ = AddChildOf<CUIMiniKeyboard>(ui_type::kMiniKeyboard);
  // Puts the keyboard's right edge 25 pixels left of the labels, at x 187, and its bottom edge on
  // the window's bottom.
  if (keyboard_ != nullptr) keyboard_->SetXY(212 - keyboard_->GetWidth() - 25, h - keyboard_->GetHeight());
  chooser_ = AddChildOf<CWndSubLoginSubServer>(kLineChooserType);
  if (chooser_ != nullptr) chooser_->SetXY((w - chooser_->GetWidth()) / 2, h / 2 - chooser_->GetHeight() / 2 + 33);
}

void CWndMenuLogin::OnFirstOpen() {
  // The pointers have different classes, so each is cast to the shared base to let one list hold
  // them. All are registered for the idle step alone, and a control that could not be created is
  // skipped.
  for (CControlled* c : {static_cast<CControlled*>(serverList_), static_cast<CControlled*>(loginButton_),
                         static_cast<CControlled*>(exitButton_), static_cast<CControlled*>(arrows_[0]),
                         static_cast<CControlled*>(arrows_[1]), static_cast<CControlled*>(remember_),
                         static_cast<CControlled*>(accountEdit_), static_cast<CControlled*>(passwordEdit_),
                         static_cast<CControlled*>(keyboard_)})
    if (c != nullptr) c->AddStep(kIdle);
  // A path set for the login screens wins (tests and the probe point it at their own file).
  const char* path = Login_GetServerIniPath();
  Cfg_LoadServerList(path != nullptr && *path != '\0' ? path : Win_Util_ResolveDataPath("server.ini"));

  // A waiting row pairs WaitReply with a reply code and the handler for it, while the other rows
  // run a function of their own. The trailing 9s equal kStepFailed. Step 10 has neither function
  // nor handler, because it waits for the player to press OK.
  SetStepCount(kStepCount);
  SetStepEntry(kStepFailed, &CWndMenuLogin::FailOnWarning, 0, nullptr, 9, 9, 9);
  SetStepEntry(kStepWaitBox, nullptr, 0, nullptr, 9, 9, 9);
  SetStepEntry(kStepSendLogin, &CWndMenuLogin::SendLogin, 0, nullptr, 9, 9, 9);
  SetStepEntry(kStepWaitLogin, &CWndMenuBase::WaitReply, 2003, &CWndMenuLogin::OnLoginReply, 9, 9, 9);
  SetStepEntry(kStepChooseLine, &CWndMenuLogin::ChooseLine, 0, nullptr, 9, 9, 9);
  SetStepEntry(kStepWaitLine, &CWndMenuBase::WaitReply, 2142, &CWndMenuLogin::OnLineReply, 9, 9, 9);
  SetStepEntry(kStepSendAccount, &CWndMenuLogin::SendAccount, 0, nullptr, 9, 9, 9);
  SetStepEntry(kStepWaitList, &CWndMenuBase::WaitReply, 2009, &CWndMenuLogin::OnSlotList, 9, 9, 9);
  SetStepEntry(kStepFetch, &CWndMenuLogin::FetchNextCharacter, 0, nullptr, 9, 9, 9);
  SetStepEntry(kStepWaitRecord, &CWndMenuBase::WaitReply, 2033, &CWndMenuLogin::OnCharacterRecord, 9, 9, 9);
  SetStepEntry(kStepToCharSelect, &CWndMenuLogin::ToCharacterSelect, 0, nullptr, 9, 9, 9);
  SetStepEntry(kStepAfterExit, &CWndMenuLogin::AfterExit, 0, nullptr, 9, 9, 9);
}

void CWndMenuLogin::OnOpen() {
  ShowBackdrop("Spl\\BG_login.jpg", 0, 1, 394);
  // Keeps a serial that is still valid. FailSession sets it to -1, so the first opening after a
  // failed session draws a new one.
  if (serial_ <= 0) serial_ = static_cast<std::int32_t>(Net_NextSerial());
  // The warning bit goes before the disconnect, so that closing the connection on purpose is not
  // reported as a lost one.
  App_ClearStateFlags(client_state::kWarnOnConnectionLoss);
  Net_Disconnect();
  if (Login_HasReloginTicket()) SubmitLogin();
  FillServerList();
  const char* last = Cfg_GetLastAccount();
  // A remembered account fills the account box, ticks the remember box and puts the focus on the
  // password, the one thing left to type. Without one, the focus starts on the account.
  if (last != nullptr && *last != '\0') {
    Net_CopyTextField(Login_AccountText, last, kLoginTextMax + 1);
    if (accountEdit_ != nullptr) accountEdit_->SetText(Login_AccountText);
    if (passwordEdit_ != nullptr) passwordEdit_->SetFocus(1, 0);
    if (remember_ != nullptr) remember_->SetChecked(1);
  } else if (accountEdit_ != nullptr) {
    accountEdit_->SetFocus(1, 0);
  }
  // A line chooser left open by an earlier attempt must not show over a fresh login.
  if (chooser_ != nullptr) chooser_->Dismiss();
  MsgClose(-1);
}

void CWndMenuLogin::OnHideAll() { Restart(); }

// The password lives in two places, the edit box and the session text, and both have to be
// cleared.
void CWndMenuLogin::OnClosed() {
  // The password never outlives the screen that took it.
  if (passwordEdit_ != nullptr) passwordEdit_->SetText("");
  Login_WipePassword();
  WndMgr_Close(window_id::kLogin);
}

bool CWndMenuLogin::OnNotify(const UIEvent& event, CUIObject* source) {
  // Enter, Esc and Tab count only when they come from one of the two edit boxes. From another
  // source they are returned as not handled.
  const bool fromEdit = source != nullptr && (source == accountEdit_ || source == passwordEdit_);
  switch (event.code) {
    case ui_event::kEditEnter:
      if (!fromEdit) return false;
      SubmitLogin();
      return true;
    case ui_event::kEditEsc:
      if (!fromEdit) return false;
      source->SetFocus(0, 0);
      return true;
    case ui_event::kEditTab:
      if (!fromEdit) return false;
      if (source == accountEdit_ && passwordEdit_ != nullptr) passwordEdit_->SetFocus(1, 0);
      else if (source == passwordEdit_ && accountEdit_ != nullptr) accountEdit_->SetFocus(1, 0);
      return true;
    // The typed character goes to the edit box that has the focus. With neither focused the event
    // is still taken, and the character is dropped.
    case ui_event::kKeyTyped: {
      CUIEditBox* target = nullptr;
      if (accountEdit_ != nullptr && accountEdit_->HasFocus()) target = accountEdit_;
      else if (passwordEdit_ != nullptr && passwordEdit_->HasFocus()) target = passwordEdit_;
      if (target != nullptr) target->InsertChar(static_cast<char>(event.Byte(0)));
      return true;
    }
    default:
      return false;
  }
}

// Rebuilds the rows from the loaded server list and then restores the last used server. The
// selected index, the server id and the highlighted row are set together here, because later steps
// read the index and the id and not the list.
void CWndMenuLogin::FillServerList() {
  if (serverList_ == nullptr) return;
  serverList_->ClearItems();
  const ServerEntry* entries = Cfg_GetServerEntries();
  const std::int32_t count = entries != nullptr ? Cfg_GetServerCount() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    char name[sizeof entries[i].Name + 1] = {};
    Net_CopyTextField(name, entries[i].Name, static_cast<int>(sizeof entries[i].Name));
    auto row = std::make_unique<UIParams>();
    row->SetText(list_key::kItemText, name, true);
    row->Set(2, &entries[i], static_cast<std::int32_t>(sizeof(ServerEntry)), false);
    serverList_->AddItem(std::move(row));
  }
  serverList_->RefreshItems();
  std::int32_t index = Cfg_GetLastServer();
  // No saved server, or one past the end, falls back to the last entry: with 3 servers, a saved 7
  // becomes 2. An empty list gives -1, for which EntryAt returns null, so the server id and the
  // highlight stay untouched.
  if (index == -1 || index >= count) index = count - 1;
  Login_SetSelectedServer(index);
  if (const ServerEntry* e = EntryAt(index)) {
    Login_SetServerId(e->ID);
    serverList_->SelectSlot(index);
  }
}

// Saves the session's account text, not what stands in the edit box, so typing that was never
// submitted is not kept. An unticked box stores an empty account, which OnOpen treats as none
// remembered.
void CWndMenuLogin::RememberLogin() {
  Cfg_SetLastAccount(remember_ != nullptr && remember_->IsChecked() ? Login_AccountText : "");
  Cfg_SetLastServer(Login_GetSelectedServer());
}

// Checks the input, copies it to the session data and starts the connection. It sends nothing
// itself: SendLogin does that once the connection is up. Without a selected server it returns and
// changes nothing.
void CWndMenuLogin::SubmitLogin() {
  if (serverList_ == nullptr || accountEdit_ == nullptr || passwordEdit_ == nullptr) return;
  const std::int32_t row = SelectedRow(serverList_);
  const ServerEntry* entry = EntryAt(row);
  if (entry == nullptr) return;
  Login_SetSelectedServer(row);
  Login_SetServerId(entry->ID);
  accountEdit_->SetFocus(0, 0);
  passwordEdit_->SetFocus(0, 0);

  // A ticket login identifies itself by character id and ticket, so the typed texts are not
  // checked for length.
  const bool ticket = Login_HasReloginTicket();
  if (!ticket) {
    char text[256];
    if (!LengthOk(accountEdit_->GetText())) {
      Pregame_FormatText(text, sizeof text, Text_GetName(20), {std::int64_t{6}, std::int64_t{kLoginTextMax}});
      // The box has no callback and the step is left as it was, so the player can correct the text
      // at once. The cast gives the null a type, which selects the overload.
      MsgOkText(text, static_cast<WndCallback>(nullptr));
      return;
    }
    if (!LengthOk(passwordEdit_->GetText())) {
      Pregame_FormatText(text, sizeof text, Text_GetName(21), {std::int64_t{6}, std::int64_t{kLoginTextMax}});
      MsgOkText(text, static_cast<WndCallback>(nullptr));
      return;
    }
  }
  // The old texts are wiped before the new ones are copied, so that nothing of a longer old text
  // remains behind a shorter new one.
  pregame::WipeSecret(Login_AccountText, sizeof Login_AccountText);
  Login_WipePassword();
  Net_CopyTextField(Login_AccountText, accountEdit_->GetText().c_str(), kLoginTextMax + 1);
  Net_CopyTextField(Login_PasswordText, passwordEdit_->GetText().c_str(), kLoginTextMax + 1);
  // SendAccount reads this copy when it asks for the character list.
  Login_SetLoginAccount(Login_AccountText);
  char name[sizeof entry->Name + 1] = {};
  Net_CopyTextField(name, entry->Name, static_cast<int>(sizeof entry->Name));
  Login_SetChosenServerName(name);

  char host[sizeof entry->Ip + 1] = {};
  Net_CopyTextField(host, entry->Ip, static_cast<int>(sizeof entry->Ip));
  // A result other than 0 means only that the attempt has started. SendLogin keeps checking until
  // the connection is really there.
  if (Net_Connect(host, entry->Port) != 0) {
    if (ticket) MsgShow(18);
    else Msg_StartLoginTimeout();
    App_SetStateFlags(client_state::kWarnOnConnectionLoss);
    SetStep(kStepSendLogin);
  } else {
    // Step 10 is what RestartOnOk looks for, so without it the OK of this box would do nothing.
    SetStep(kStepWaitBox);
    MsgOk(19, &CWndMenuLogin::RestartOnOk);
  }
  // Runs after success and failure alike, so the server choice and account survive a server that
  // cannot be reached.
  RememberLogin();
}

void CWndMenuLogin::ExitGame() {
  Net_Disconnect();
  World_RequestQuit();
  RememberLogin();
  // Step 23 keeps the window open until the running fade has ended, then closes it.
  SetStep(kStepAfterExit);
}

void CWndMenuLogin::RestartOnOk() {
  // Only a window waiting in step 10 restarts. An OK that arrives in another step must not break
  // off a login under way.
  if (GetStep() == kStepWaitBox) Restart();
}

// The common end of a failed session: show the text, drop the serial and the connection, and wait
// in step 10. The warning bit is cleared before the disconnect for the same reason as in OnOpen.
// Callers must return right after it, since a later SetStep would undo the wait.
void CWndMenuLogin::FailSession(std::int32_t textId) {
  MsgOk(textId, &CWndMenuLogin::RestartOnOk);
  serial_ = -1;
  App_ClearStateFlags(client_state::kWarnOnConnectionLoss);
  Net_Disconnect();
  SetStep(kStepWaitBox);
}

// The same ending as FailSession, for a refusal whose text comes from the server and has no id in
// the text table.
void CWndMenuLogin::FailSessionText(const char* text) {
  MsgOkText(text, &CWndMenuLogin::RestartOnOk);
  serial_ = -1;
  App_ClearStateFlags(client_state::kWarnOnConnectionLoss);
  Net_Disconnect();
  SetStep(kStepWaitBox);
}

// ---- steps ----

void CWndMenuLogin::FailOnWarning(std::int32_t) {
  // Also when the warning bit is already gone: the window waits in step 10 only behind a box
  // whose OK brings the screen back.
  FailSession(23);
}

void CWndMenuLogin::SendLogin(std::int32_t) {
  // While the connection is still coming up the step stays 11, so this function is tried again.
  // The deadline is cleared before going to step 9, so it does not outlast the attempt.
  if (Net_IsConnected() == 0) {
    // A connection that never comes up (refused after the connect was started) must not keep
    // the screen here for ever: the login deadline ends the wait as a missing reply does.
    if (Msg_IsLoginOverdue()) {
      Msg_ClearLoginTimeout();
      SetStep(kStepFailed);
    }
    return;
  }
  // The ticket is cleared only after the message has been built from it and sent. It serves for
  // one login, and the next one uses the typed account again.
  if (Login_HasReloginTicket()) {
    const auto m = pregame::EncodeLoginTicket(static_cast<std::uint32_t>(World_GetPlayerCharId()), ReloginTicket,
                                              Login_GetTicketB());
    Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2004, &m, sizeof m, 0);
    Login_ClearReloginTicket();
  } else if (Msg_LoginSwitch() == 1) {
    const std::uint8_t* v = Boot_GetDataVersion();
    // The script function does the sending. It gets the four data version bytes and the serial,
    // which has to match the one armed below for reply 2003.
    Script_CallFunction(0, "scSendLogin", {v[0], v[1], v[2], v[3], serial_});
  }
  Net_ExpectReply(0, 2003, static_cast<std::uint32_t>(serial_), 1);
  SetStep(kStepWaitLogin);
}

void CWndMenuLogin::OnLoginReply(const std::uint8_t* payload, std::int32_t length) {
  // An answer of whatever kind ends the wait, so the deadline goes before the payload is even
  // decoded.
  Msg_ClearLoginTimeout();
  pregame::LoginResult r;
  if (!pregame::DecodeLoginResult(payload, length, &r)) {
    SetStep(kStepFailed);
    return;
  }
  switch (r.result) {
    case pregame::kLoginAccepted:
      App_SetSecPassState(r.secondPasswordState);
      if (r.lineCount >= 2 && chooser_ != nullptr) {
        chooser_->Show();
        chooser_->FillLines(r);
        SetStep(kStepChooseLine);
      } else {
        Login_SetLine(0);
        SetStep(kStepSendAccount);
      }
      return;
    case pregame::kLoginWait:
      App_SetSecPassState(r.secondPasswordState);
      State_SetServerFlags(static_cast<std::int32_t>(r.serverFlags));
      State_SetServerMode(static_cast<std::int32_t>(r.serverMode));
      // Keeps the whole reply as it came, next to the decoded flags and mode. The copy has a fixed
      // size and relies on the decode above to have turned down a shorter payload.
      std::memcpy(Login_State().savedReply, payload, pregame::kLoginResultBytes);
      Msg_SetLoginConfirmed(0);
      MsgShow(21317);
      SetStep(kStepWaitConfirm);
      return;
    case pregame::kLoginRefusedWithText:
      FailSessionText(r.text);
      return;
    default:
      FailSession(RefusalText(r.result));
      return;
  }
}

void CWndMenuLogin::ChooseLine(std::int32_t) {
  if (Net_IsConnected() == 0) {
    FailSession(24);
    return;
  }
  // Looks at the chooser's result each time the step runs. A result that is neither OK nor cancel
  // means it is still open, and the step stays. A missing chooser counts as cancelled, so the
  // login cannot hang here.
  switch (chooser_ != nullptr ? chooser_->GetResultCode() : kResultCancel) {
    case kResultOk: {
      // The reply is armed before the request goes out, so that a quick answer already finds its
      // handler waiting.
      Net_ExpectReply(0, 2142, static_cast<std::uint32_t>(serial_), 1);
      const auto m = pregame::EncodeServerGroupSelect(static_cast<std::uint32_t>(Login_GetLine()));
      Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2141, &m, sizeof m, 0);
      MsgShow(18);
      SetStep(kStepWaitLine);
      return;
    }
    case kResultCancel:
      Restart();
      return;
    default:
      return;
  }
}

void CWndMenuLogin::OnLineReply(const std::uint8_t* payload, std::int32_t length) {
  std::uint32_t value = 0;
  if (!pregame::DecodeServerGroupResult(payload, length, &value)) {
    SetStep(kStepFailed);
    return;
  }
  // Only 1 lets the login go on. A 0 shows text 20607 and every other value shows text 19, both
  // ending the session.
  if (value == 1) SetStep(kStepSendAccount);
  else FailSession(value == 0 ? 20607 : 19);
}

void CWndMenuLogin::SendAccount(std::int32_t) {
  if (Net_IsConnected() == 0) {
    FailSession(24);
    return;
  }
  Net_ExpectReply(0, 2009, static_cast<std::uint32_t>(serial_), 1);
  const auto m = pregame::EncodeCharacterListRequest(Login_GetLoginAccount());
  Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2008, &m, sizeof m, 0);
  SetStep(kStepWaitList);
}

void CWndMenuLogin::OnSlotList(const std::uint8_t* payload, std::int32_t length) {
  pregame::CharacterList list;
  if (!pregame::DecodeCharacterList(payload, length, &list)) {
    SetStep(kStepFailed);
    return;
  }
  // Only the ids arrive here, and 0 marks an empty slot. The records follow one at a time through
  // steps 20 and 21.
  for (int i = 0; i < kCharSelectSlots; ++i) CharSel_GetSlot(i)->characterId = list.ids[i];
  if (list.hasSlotInfo) {
    if (GameState* gs = State_GetGameState()) {
      // Writes one byte at the start of mallValues and four bytes at offset 4. The three bytes
      // between them keep their old content.
      std::memcpy(reinterpret_cast<std::uint8_t*>(gs) + offsetof(GameState, mallValues), &list.usableSlots, 1);
      std::memcpy(reinterpret_cast<std::uint8_t*>(gs) + offsetof(GameState, mallValues) + 4, &list.accountValue, 4);
    }
  }
  // The fetch state starts over with each list, so a second login does not continue where the
  // first one stopped. Slot 0 stays selected when the account has no characters.
  fetchIndex_ = 0;
  fetchSlot_ = -1;
  foundCharacter_ = false;
  CharSel_SetSelectedSlot(0);
  SetStep(kStepFetch);
}

void CWndMenuLogin::FetchNextCharacter(std::int32_t) {
  if (Net_IsConnected() == 0) {
    FailSession(24);
    return;
  }
  // Sends at most one request per run. With ids 0, 57, 0 the first run clears slot 0, asks for 57
  // and waits in step 21. The reply leads back here, slot 2 is cleared, the loop ends and the fade
  // to character select starts.
  while (fetchIndex_ < kCharSelectSlots) {
    const std::int32_t slot = fetchIndex_;
    const std::uint32_t id = CharSel_GetSlot(slot)->characterId;
    if (id == 0) {
      // Clearing an empty slot removes a record that an earlier login may have left there.
      CharSel_ClearSlot(slot);
      ++fetchIndex_;
      continue;
    }
    // The index moves on before the reply arrives, so the next run starts after this slot.
    // fetchSlot_ keeps the slot the reply belongs to.
    fetchIndex_ = slot + 1;
    fetchSlot_ = slot;
    // Each record request has its own serial, so a late reply cannot be taken for the next slot's
    // record.
    serial_ = static_cast<std::int32_t>(Net_NextSerial());
    Net_ExpectReply(0, 2033, static_cast<std::uint32_t>(serial_), 1);
    const auto m = pregame::EncodeCharacterIdRequest(id);
    Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2028, &m, sizeof m, 0);
    // The first occupied slot becomes the selected one, in place of the default set in OnSlotList.
    if (!foundCharacter_) {
      foundCharacter_ = true;
      CharSel_SetSelectedSlot(slot);
    }
    SetStep(kStepWaitRecord);
    return;
  }
  Win_View_StartFadeOut(kFadeSpeed);
  SetStep(kStepToCharSelect);
}

void CWndMenuLogin::OnCharacterRecord(const std::uint8_t* payload, std::int32_t length) {
  // The record must have exactly the expected size. A shorter or longer one ends the login in step
  // 9 and leaves the slot's record as it was.
  const std::uint8_t* record = pregame::DecodeExactRecord(payload, length, pregame::kCharacterRecordBytes);
  CharSelectSlot* slot = CharSel_GetSlot(fetchSlot_);
  if (record == nullptr || slot == nullptr) {
    SetStep(kStepFailed);
    return;
  }
  std::memcpy(slot->record, record, pregame::kCharacterRecordBytes);
  SetStep(kStepFetch);
}

void CWndMenuLogin::ToCharacterSelect(std::int32_t) {
  // Returns until the fade-out begun in FetchNextCharacter is over, so the windows change places
  // while the picture is dark.
  if (Gfx_GetFadeState() != 0) return;
  if (passwordEdit_ != nullptr) passwordEdit_->SetText("");
  Login_WipePassword();
  Win_View_StartFadeIn(kFadeSpeed);
  // The "connecting" box of the line choice must not stay over character select, where it
  // would take every click.
  MsgClose(-1);
  // By now the slots are filled, which character select needs when it opens. It is shown before
  // this window closes.
  WndMgr_Show(window_id::kCharSelect, 1);
  Close(kResultNone, nullptr, 0);
}

void CWndMenuLogin::AfterExit(std::int32_t) {
  if (Gfx_GetFadeState() != 0) return;
  Close(kResultNone, nullptr, 0);
}
