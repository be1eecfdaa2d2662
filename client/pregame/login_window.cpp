// The login window and its dialogue with the login server (see login.h); its drawing is in
// login_cells.cpp.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "client/shell/upper_hooks.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/picture_menus.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/login_window_state.h"
#include "client/pregame/pregame_kit.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/pregame_session.h"
#include "client/pregame/pregame_text.h"
#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "client/shell/boot.h"
#include "client/shell/boot_services.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/hud_objects.h"
#include "client/world/player_view.h"
#include "client/world/floating_notice.h"
#include "client/world/scene_calls.h"
#include "client/world/scene_runner.h"
#include "client/world/session_messages.h"
#include "engine/draw/draw.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/display/display.h"
#include "engine/resource/shape_bank.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr std::int32_t kWindowPlane = 396;
constexpr std::int32_t kPicturePlane = 394;
constexpr std::int32_t kMessageBoxMenu = 75;
constexpr std::int32_t kSoftKeyboardMenu = 81;
constexpr std::int32_t kReplySeconds = 30;
constexpr std::int32_t kClickWave = 4;
constexpr std::uint32_t kDarkBox = 0x41000000u;

// Offsets from the window's corner for a grid of four columns. Columns are 125 apart and cells 122
// wide, rows 33 apart and cells 30 high, which leaves 3 pixels between neighbours. Cell 5 lands in
// column 1 of the second row, at 65, 258.
constexpr std::int32_t kCellX[4] = {-60, 65, 190, 315};
constexpr std::int32_t kCellTop = 225, kCellStep = 33, kCellWidth = 122, kCellHeight = 30;

// Result texts of a refused login (result -> text id); unlisted results show text 81.
constexpr std::array<std::int32_t, 22> kRefusalText = {
    81, 80, 81, 82, 83, 84, 85, 85, 0, 87, 88, 97, 98, 24393, 21087, 0, 21313, 81, 81, 21318, 24339, 5000457};

}  // namespace

// One state object for the whole process, shared with the drawing code. It is created on first use
// and never moves, which matters because the message box is given the address of its boxAnswer
// field.
LoginWindowState& Login_State() {
  static LoginWindowState s;
  return s;
}

namespace {

LoginWindowState& L() { return Login_State(); }

}  // namespace

namespace logindraw {

std::int32_t ScreenWidth() {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  return w;
}
std::int32_t ScreenHeight() {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  return h;
}

bool FrameSize(ShapeId id, std::int32_t* w, std::int32_t* h) {
  std::int32_t hx = 0, hy = 0;
  return id >= 0 && Shape_GetInfo(id, &hx, &hy, w, h) != 0;
}
// Centres a 1024 by 768 layout: a screen 1280 wide gives 128. On a screen narrower than 1024 the
// origin stays at 0 rather than going negative.
std::int32_t OriginX() { return std::max(0, (ScreenWidth() - 1024) / 2); }
std::int32_t OriginY() { return std::max(0, (ScreenHeight() - 768) / 2); }

void DrawShape(const char* file, std::int32_t x, std::int32_t y, std::int32_t plane, std::uint32_t flags,
               std::uint32_t effect) {
  const ShapeId id = Shape_LookupName(file);
  if (id < 0) return;
  Native_DrawSprite(flags, x, y, id, plane, effect, 0, 0, 0, 0, 0, 0);
}

void DarkBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t plane,
             std::uint32_t level) {
  Native_DrawSprite(kDarkBox, 0, 0, -1, plane, level, 0, 0, x1, y1, x2, y2);
}

// The text is centred vertically by line height: a 16-pixel line in a box of 30 starts 7 pixels
// down, and a line taller than its box starts at the top edge. The centred flag only affects the
// horizontal placing.
void TextIn(std::int32_t cls, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text,
            std::int32_t plane, std::uint32_t colour, bool centred) {
  // Clipped to its box: a text never spills over its neighbours.
  const std::int32_t ty = y + std::max(0, (h - Text_LineHeight(cls)) / 2);
  if (centred)
    Text_DrawCentered(cls, 0, x, ty, text, plane, 0, x, y, x + w, y + h, colour, w);
  else
    Text_Draw(cls, 0, x, ty, text, plane, 0, x, y, x + w, y + h, colour);
}


}  // namespace logindraw

using namespace logindraw;

// ---- references ----

SceneObject* Login_RefObject(const LoginRef& r) { return r.handle != 0 ? Hud_FromHandle(r.handle) : nullptr; }

LoginRef Login_MakeRef(SceneObject* o) { return LoginRef{Hud_GetHandle(o)}; }

namespace {

SceneObject* Window() { return Login_RefObject(L().window); }

// ---- message box ----

void ShowBox(std::int32_t kind, const char* text) {
  // The box is handed the address of boxAnswer. An answer left from an earlier box must go first,
  // or CancelCheck or WaitBox would act on it in a later frame.
  L().boxAnswer = 0;
  L().box = Login_MakeRef(Dlg_ShowMessageOffline(kind, 1, text, &L().boxAnswer, -1));
  L().boxOpen = true;
}
void ShowBoxId(std::int32_t kind, std::int32_t textId) { ShowBox(kind, Text_GetName(textId)); }
// Drops only the window's record of the box; the menu itself is not closed. NextRecord relies on
// this, as HandOver closes the menu later, after the fade.
void ForgetBox() {
  L().boxOpen = false;
  L().box = {};
}
void CloseBox() {
  if (L().boxOpen && Menu_Get(kMessageBoxMenu) != nullptr) Menu_Close(kMessageBoxMenu);
  ForgetBox();
}

// ---- list ----

void SelectServer(std::int32_t n) {
  L().selectedServer = n;
  Login_SetSelectedServer(n);
  L().page = n / kServerListPageRows + 1;
  L().listPosition = (L().page - 1) * kServerListPageRows;
}

// Rounds the rows up to whole pages once there is at least one full page, because StepInput
// divides the row count by the page size to find the last page. With P rows to a page, P + 1
// servers become 2P rows, so page 2 can be reached; without the padding the division would give 1.
// A shorter list gets no padding.
void BuildRows() {
  const std::int32_t n = Login_GetServerCount();
  std::int32_t rows = n;
  if (n >= kServerListPageRows && n % kServerListPageRows != 0)
    rows = (n / kServerListPageRows + 1) * kServerListPageRows;
  L().rows.assign(static_cast<std::size_t>(rows), LoginRow{});
  const ServerEntry* entries = Login_GetServerEntries();
  for (std::int32_t i = 0; i < rows; ++i) {
    LoginRow& row = L().rows[static_cast<std::size_t>(i)];
    if (i < n && entries != nullptr) {
      Net_CopyTextField(row.text, entries[i].Name, static_cast<int>(sizeof row.text));
    } else {
      row.disabled = true;
    }
  }
}

SceneObject* AddControl(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        std::int32_t id, const char* sprite, bool plain, ElementCallback callback) {
  return Login_AddButton(owner, x, y, w, h, id, sprite, plain, callback, true);
}

// Gives the window a hit area the size of its frame shape. FrameSize leaves w and h alone for a
// negative id, so an unknown shape name keeps the 400 by 700 default.
void FitToShape(SceneObject* window, const char* shape) {
  std::int32_t w = 400, h = 700;
  const ShapeId id = Shape_LookupName(shape);
  FrameSize(id, &w, &h);
  window->collideX1 = 0;
  window->collideY1 = 0;
  window->collideX2 = w;
  window->collideY2 = h;
}

// Used for both account and password. strnlen stops after kLoginFieldBytes characters even when no
// terminator is found.
bool AccountLengthOk(const char* text) {
  const std::size_t n = strnlen(text, kLoginFieldBytes);
  return n >= 6 && n <= static_cast<std::size_t>(kLoginTextMax);
}

// Switching input off has a second use: StepInput handles a stored press only while the window is
// inactive, so code that raises a press itself must do both.
void SetInput(SceneObject* w, bool on) { Obj_SetActive(w, on ? 1 : 0); }

void Remember() {
  Cfg_SetLastAccount(L().remember ? Login_AccountText : "");
  Cfg_SetLastServer(L().selectedServer);
}

// ---- login checks (button 1 in step 2) ----

void LoginChecks(SceneObject* w) {
  ElementView view(w);
  Login_SetLoginAccount(Login_AccountText);
  const std::int32_t sel = L().selectedServer;
  Login_SetChosenServerName(sel >= 0 && sel < Login_GetListRowCount() ? L().rows[static_cast<std::size_t>(sel)].text : "");
  const bool ticket = Login_HasReloginTicket();
  if (!ticket) {
    char text[256];
    if (!AccountLengthOk(Login_AccountText)) {
      Pregame_FormatText(text, sizeof text, Text_GetName(20), {std::int64_t{6}, std::int64_t{kLoginTextMax}});
      ShowBox(1, text);
      view.lifeState() = LoginStep_WaitBox;
      return;
    }
    if (!AccountLengthOk(Login_PasswordText)) {
      Pregame_FormatText(text, sizeof text, Text_GetName(21), {std::int64_t{6}, std::int64_t{kLoginTextMax}});
      ShowBox(1, text);
      view.lifeState() = LoginStep_WaitBox;
      return;
    }
  }
  const ServerEntry* entries = Login_GetServerEntries();
  const bool haveEntry = entries != nullptr && sel >= 0 && sel < Login_GetServerCount();
  if (!haveEntry || Net_Connect(entries[sel].Ip, entries[sel].Port) == 0) {
    ShowBoxId(1, 19);
    view.lifeState() = LoginStep_WaitBox;
  } else {
    // The deadline also covers the ticket's login: both wait on the same connection and reply.
    Msg_StartLoginTimeout();
    if (ticket) ShowBoxId(0, 18);
    // SendLogin goes on only while this flag is set, so it has to be on before the next frame runs
    // that step.
    ClientStateFlags |= client_state::kWarnOnConnectionLoss;
    view.lifeState() = LoginStep_SendLogin;
  }
  Remember();
}

// ---- steps ----

void NewSerialIfNeeded() {
  // Read as signed, so 0 and the -1 that a dropped or cancelled login leaves behind both count as
  // no serial, while a positive one is kept.
  if (static_cast<std::int32_t>(L().serial) < 1) L().serial = Net_NextSerial();
}

void DropSession() {
  L().serial = static_cast<std::uint32_t>(-1);
  ClientStateFlags &= ~client_state::kWarnOnConnectionLoss;
  Net_Disconnect();
}

// Cancel check while waiting: the player answered the box with its second button.
bool CancelCheck(SceneObject* w) {
  if (L().boxOpen && L().boxAnswer == 2) {
    ForgetBox();
    L().serial = static_cast<std::uint32_t>(-1);
    // StepRest would otherwise find the ticket and start the same login again at once. StepRest
    // also drops the connection and draws a new serial in place of -1.
    Login_ClearReloginTicket();
    ElementView(w).lifeState() = LoginStep_Rest;
    return true;
  }
  return false;
}

// The login deadline has passed with no connection or no answer: the same failure as a reply
// that never came, and the session is dropped so nothing late can reach the window.
bool LoginOverdue(SceneObject* w) {
  if (!Msg_IsLoginOverdue()) return false;
  Msg_ClearLoginTimeout();
  ShowBoxId(1, 23);
  DropSession();
  ElementView(w).lifeState() = LoginStep_WaitBox;
  return true;
}

void NotConnected(SceneObject* w) {
  if (L().boxOpen) ShowBoxId(1, 24);
  L().serial = static_cast<std::uint32_t>(-1);
  ElementView(w).lifeState() = LoginStep_WaitBox;
}

void ClosePopup() {
  if (SceneObject* p = Login_RefObject(L().popup)) Login_ClosePopupNow(p);
  L().popup = {};
}

// The common starting point after slide-in, a cancel or a closed error box. It undoes what the
// last try left: connection, warning flag, pop-up and voided serial. Then it opens the window for
// input or, with a relogin ticket, starts a login without the player.
void StepRest(SceneObject* w) {
  ElementView view(w);
  NewSerialIfNeeded();
  ClientStateFlags &= ~client_state::kWarnOnConnectionLoss;
  Net_Disconnect();
  if (Login_HasReloginTicket()) {
    // Press 1 plus an inactive window is what StepInput takes as a click on the login button, so
    // LoginChecks runs by itself.
    view.pressed() = 1;
    SetInput(w, false);
  } else {
    Login_SetChosenServerName("");
    SetInput(w, true);
  }
  ClosePopup();
  view.lifeState() = LoginStep_Input;
}

bool EscapePressed() { return (g_InputState.keys & (input_keys::kEsc << 16)) != 0; }

void StepInput(SceneObject* w) {
  ElementView view(w);
  // Holds all input until the screen fade is over. The selected server is probed at that point;
  // others are probed when their cell is clicked.
  if (L().firstFrame) {
    if (Gfx_GetFadeState() == 0) {
      L().firstFrame = false;
      Login_ProbeServer(L().selectedServer);
    }
    return;
  }
  if (Obj_IsActive(w) && EscapePressed()) {
    view.pressed() = 2;
    SetInput(w, false);
  }
  // A press counts only when the window is inactive and an id is stored. The id is cleared before
  // the switch, so one click is handled once.
  if (Obj_IsActive(w) || view.pressed() == 0) return;
  const std::int32_t pressed = view.pressed();
  view.pressed() = 0;
  switch (pressed) {
    case 1:
      LoginChecks(w);
      break;
    case 2:
      Remember();
      Net_Disconnect();
      // RunStep has no case for this step, so the window does nothing more while the quit request
      // takes effect.
      view.lifeState() = LoginStep_Leaving;
      World_RequestQuit();
      break;
    case 11:
      SetInput(w, true);
      if (L().page > 1) {
        L().listPosition = std::max(0, L().listPosition - kServerListPageRows);
        --L().page;
      }
      break;
    case 12:
      SetInput(w, true);
      // The row count is already rounded up to whole pages, so the quotient is the last page
      // number. For a list shorter than one page it is 0 and the page stays 1.
      if (L().page < Login_GetListRowCount() / kServerListPageRows) {
        L().listPosition += kServerListPageRows;
        ++L().page;
      }
      break;
    default:
      SetInput(w, true);
      break;
  }
}

// Repeats each frame while the connection is being made. Once it is up, the ticket or the script's
// login message goes out, reply 2003 is expected under the current serial, and WaitLogin takes
// over.
void SendLogin(SceneObject* w) {
  ElementView view(w);
  if (!(ClientStateFlags & client_state::kWarnOnConnectionLoss)) {
    CloseBox();
    SetInput(w, false);
    return;
  }
  if (LoginOverdue(w)) return;
  if (!Net_IsConnected()) {
    CancelCheck(w);
    return;
  }
  if (Login_HasReloginTicket()) {
    const auto m = pregame::EncodeLoginTicket(static_cast<std::uint32_t>(World_GetPlayerId()), ReloginTicket,
                                              Login_GetTicketB());
    Net_SendMessage(0, L().serial, 2004, &m, sizeof m, 0);
    // The ticket is used up by one send, so a later failure falls back to typed input instead of
    // repeating it.
    Login_ClearReloginTicket();
  } else if (Msg_LoginSwitch()) {
    char name[32];
    Pregame_FormatText(name, sizeof name, "%s%s", {"scSend", "Login"});
    const std::uint8_t* v = Boot_GetDataVersion();
    Script_CallFunction(0, name, {v[0], v[1], v[2], v[3], static_cast<std::int32_t>(L().serial)});
  }
  Net_ExpectReply(0, 2003, L().serial, 1);
  if (L().boxOpen) Dlg_SetMessageText(Text_GetName(22));
  view.lifeState() = LoginStep_WaitLogin;
}

// Polls the reply of `code`; -1 sends the window to step 90, 0 runs the cancel check.
int Poll(SceneObject* w, int code, const std::uint8_t** data, int* length) {
  const int r = Net_PollReply(0, code, data, length, kReplySeconds);
  if (r == -1) ElementView(w).lifeState() = LoginStep_Failed;
  if (r == 0) CancelCheck(w);
  return r;
}

void StoreAcceptedReply(const pregame::LoginResult& r) {
  CloseBox();
  CharSel_SetSecPassState(r.secondPasswordState);
}

void StoreServerState(const pregame::LoginResult& r) {
  State_SetServerFlags(static_cast<std::int32_t>(r.serverFlags));
  State_SetServerMode(static_cast<std::int32_t>(r.serverMode));
  Menu_ClearChatFlag();
}

void WaitLogin(SceneObject* w) {
  ElementView view(w);
  const std::uint8_t* data = nullptr;
  int length = 0;
  const int polled = Poll(w, 2003, &data, &length);
  // The step is tested again because Poll may just have handled a cancel; without that, an overdue
  // login would replace Rest with WaitBox and open an error box.
  if (polled == 0 && view.lifeState() == LoginStep_WaitLogin && LoginOverdue(w)) return;
  if (polled != 1) return;
  Msg_ClearLoginTimeout();
  pregame::LoginResult r;
  // The result code is the first 4 bytes, so anything shorter cannot be read at all. Accepted and
  // waiting replies must also decode in full.
  if (length < 4) {
    view.lifeState() = LoginStep_Failed;
    return;
  }
  std::uint32_t result = 0;
  std::memcpy(&result, data, 4);
  if (result == pregame::kLoginAccepted || result == pregame::kLoginWait) {
    if (!pregame::DecodeLoginResult(data, length, &r)) {
      CloseBox();
      view.lifeState() = LoginStep_Failed;
      return;
    }
    StoreAcceptedReply(r);
    if (result == pregame::kLoginAccepted) {
      if (r.lineCount < 2) {
        Login_SetLine(1);
        view.lifeState() = LoginStep_SendList;
      } else {
        L().popupResult = 0;
        L().popup = Login_MakeRef(Login_ShowServerGroupPopup(w, data));
        view.lifeState() = LoginStep_LineChoice;
      }
      StoreServerState(r);
    } else {
      StoreServerState(r);
      // WaitConfirm runs in later frames and still needs the line count and the pop-up's data, so
      // the reply is copied while this poll's pointer is at hand.
      std::memcpy(L().savedReply, data, pregame::kLoginResultBytes);
      // Cleared before the step changes, or a confirmation left from an earlier login would let
      // WaitConfirm through at once.
      Msg_SetLoginConfirmed(0);
      ShowBoxId(0, 21317);
      view.lifeState() = LoginStep_WaitConfirm;
    }
    return;
  }
  // Refused: the server's own text for result 8, else the result's text.
  if (result == pregame::kLoginRefusedWithText && pregame::DecodeLoginResult(data, length, &r)) {
    ShowBox(1, r.text);
  } else {
    // Result 13 shows text 24393. Result 15 has a 0 in the table and result 30 lies beyond its 22
    // entries, so both fall back to 81, as does result 8 when its own text does not decode.
    const std::int32_t id = result < kRefusalText.size() && kRefusalText[result] != 0 ? kRefusalText[result] : 81;
    ShowBoxId(1, id);
  }
  L().serial = static_cast<std::uint32_t>(-1);
  view.lifeState() = LoginStep_WaitBox;
  ClientStateFlags &= ~client_state::kWarnOnConnectionLoss;
  Net_Disconnect();
}

void SendList(SceneObject* w) {
  ElementView view(w);
  if (!Net_IsConnected()) {
    NotConnected(w);
    return;
  }
  Net_ExpectReply(0, 2009, L().serial, 1);
  const auto m = pregame::EncodeCharacterListRequest(Login_GetLoginAccount());
  Net_SendMessage(0, L().serial, 2008, &m, sizeof m, 0);
  view.lifeState() = LoginStep_WaitList;
}

void WaitList(SceneObject* w) {
  ElementView view(w);
  const std::uint8_t* data = nullptr;
  int length = 0;
  if (Poll(w, 2009, &data, &length) != 1) return;
  pregame::CharacterList list;
  if (!pregame::DecodeCharacterList(data, length, &list)) {
    view.lifeState() = LoginStep_Failed;
    return;
  }
  for (int i = 0; i < kCharSelectSlots; ++i) CharSel_GetSlot(i)->characterId = list.ids[i];
  if (list.hasSlotInfo) {
    if (GameState* gs = State_GetGameState()) {
      auto* bytes = reinterpret_cast<std::uint8_t*>(gs);
      bytes[115729] = list.usableSlots;
      // Copied bytewise because offset 115733 is odd, so it is not aligned for a 4-byte access.
      std::memcpy(bytes + 115733, &list.accountValue, 4);
    }
  }
  L().slotCounter = 0;
  L().foundCharacter = false;
  CharSel_SetSelectedSlot(0);
  view.lifeState() = LoginStep_NextRecord;
}

void NextRecord(SceneObject* w) {
  ElementView view(w);
  if (!Net_IsConnected()) {
    NotConnected(w);
    return;
  }
  // Fetches one record at a time: each round requests the next filled slot and returns, and
  // WaitRecord leads back here once the record is stored. With ids 0, 7, 9 slot 0 is cleared, slot
  // 1 is requested and preselected, and slot 2 follows in the next round. When no slot is left the
  // screen fades out and HandOver takes over.
  while (L().slotCounter < kCharSelectSlots) {
    const std::int32_t slot = L().slotCounter++;
    CharSelectSlot* s = CharSel_GetSlot(slot);
    const std::uint32_t id = s->characterId;
    if (id == 0) {
      CharSel_ClearSlot(slot);
      continue;
    }
    L().serial = Net_NextSerial();
    Net_ExpectReply(0, 2033, L().serial, 1);
    const auto m = pregame::EncodeCharacterIdRequest(id);
    Net_SendMessage(0, L().serial, 2028, &m, sizeof m, 0);
    if (!L().foundCharacter) {
      L().foundCharacter = true;
      CharSel_SetSelectedSlot(slot);
    }
    // slotCounter already points past this slot, so WaitRecord needs the index kept separately.
    L().fetchSlot = slot;
    view.lifeState() = LoginStep_WaitRecord;
    return;
  }
  ForgetBox();
  Win_View_StartFadeOut(2);
  view.lifeState() = LoginStep_HandOver;
}

void WaitRecord(SceneObject* w) {
  ElementView view(w);
  const std::uint8_t* data = nullptr;
  int length = 0;
  if (Poll(w, 2033, &data, &length) != 1) return;
  // Any other length is not stored; the slot's poll then runs out (step 90).
  const std::uint8_t* record = pregame::DecodeExactRecord(data, length, pregame::kCharacterRecordBytes);
  if (record == nullptr) return;
  CharSelectSlot* s = CharSel_GetSlot(L().fetchSlot);
  std::memcpy(s->record, record, pregame::kCharacterRecordBytes);
  view.lifeState() = LoginStep_NextRecord;
}

void StartSlideOut(SceneObject* w);

// Waits each frame for the fade-out to end, then sets the window and pop-up sliding out and shows
// the character selection as the screen fades in. The step change to SlideOut makes this run only
// once.
void HandOver(SceneObject* w) {
  if (Gfx_GetFadeState() != 0) return;
  // The records are in: the password has served its purpose.
  Login_WipePassword();
  if (Menu_Get(kMessageBoxMenu) != nullptr) Menu_Close(kMessageBoxMenu);
  ForgetBox();
  StartSlideOut(w);
  if (SceneObject* p = Login_RefObject(L().popup)) Login_StartPopupSlideOut(p);
  L().handedOver = true;
  CharSel_ShowSelectWindow();
  Win_View_StartFadeIn(2);
}

// The line the assistant settings keep for reconnecting (0 counts as line 1).
std::int32_t SavedAssistLine() {
  std::int32_t line = 0;
  if (const std::uint8_t* settings = g_UpperHooks.assistSettings()) std::memcpy(&line, settings + kAssistLineOffset, 4);
  return line == 0 ? 1 : line;
}

// Line choice, pop-up result 1: the auto-login entry and the assistant may override the line.
void ChooseLine() {
  std::int32_t line = L().chosenLine;
  if (QvConfigEntry* entry = g_UpperHooks.autoLoginEntry()) {
    // The entry is the in-memory copy of this process's auto-login line; it is not written back
    // to qvconfig.ini from here.
    if (entry->username[0] == '\0') {
      Net_CopyTextField(entry->username, Login_AccountText, kLoginTextMax + 1);
      Net_CopyTextField(entry->password, Login_PasswordText, kLoginTextMax + 1);
    }
    // Order of precedence: an unused entry with autoLogin 1 sets the line, else the assistant's
    // reconnect option does, else the player's choice stands. An entry line of 0 is turned into 1
    // and stays so in the entry.
    if (entry->used == 0 && entry->autoLogin == 1) {
      if (entry->line == 0) entry->line = 1;
      line = entry->line;
    } else if (g_UpperHooks.assistOptionOn(kAssistReconnectOption)) {
      line = SavedAssistLine();
    }
  } else if (g_UpperHooks.assistOptionOn(kAssistReconnectOption)) {
    line = SavedAssistLine();
  }
  Login_SetLine(line);
}

void LineChoice(SceneObject* w) {
  ElementView view(w);
  if (!Net_IsConnected()) {
    NotConnected(w);
    return;
  }
  // popupResult was zeroed when the pop-up opened, so nothing happens until it holds 1 for a
  // choice or 2 for going back. Going back voids the serial, and StepRest then closes the
  // connection and the pop-up.
  if (L().popupResult == 1) {
    ChooseLine();
    Net_ExpectReply(0, 2142, L().serial, 1);
    const auto m = pregame::EncodeServerGroupSelect(static_cast<std::uint32_t>(Login_GetLine()));
    Net_SendMessage(0, L().serial, 2141, &m, sizeof m, 0);
    ShowBoxId(2, 18);
    view.lifeState() = LoginStep_WaitLine;
  } else if (L().popupResult == 2) {
    L().serial = static_cast<std::uint32_t>(-1);
    view.lifeState() = LoginStep_Rest;
  }
}

void WaitLine(SceneObject* w) {
  ElementView view(w);
  const std::uint8_t* data = nullptr;
  int length = 0;
  if (Poll(w, 2142, &data, &length) != 1) return;
  std::uint32_t value = 0;
  if (!pregame::DecodeServerGroupResult(data, length, &value)) {
    view.lifeState() = LoginStep_Failed;
    return;
  }
  // Only 1 lets the login go on to the character list. Other values show a refusal text and end
  // the session.
  if (value == 1) {
    view.lifeState() = LoginStep_SendList;
    return;
  }
  ShowBoxId(1, pregame::ServerGroupRefusalText(value));
  view.lifeState() = LoginStep_WaitBox;
  DropSession();
}

void Failed(SceneObject* w) {
  if (!(ClientStateFlags & client_state::kWarnOnConnectionLoss)) return;
  ShowBoxId(1, 23);
  L().serial = static_cast<std::uint32_t>(-1);
  ElementView(w).lifeState() = LoginStep_WaitBox;
}

void WaitBox(SceneObject* w) {
  if (L().boxOpen && L().boxAnswer == 1) {
    if (Menu_Get(kMessageBoxMenu) != nullptr) Menu_Close(kMessageBoxMenu);
    ForgetBox();
    ElementView(w).lifeState() = LoginStep_Rest;
  }
}

void WaitConfirm(SceneObject* w) {
  if (!Msg_IsLoginConfirmed()) return;
  ElementView view(w);
  CloseBox();
  std::uint16_t lines = 0;
  // Bytes 8 and 9 of the saved reply hold the line count. From here the choice is the same as in
  // WaitLogin: 1 line goes straight to the list, 2 or more open the pop-up.
  std::memcpy(&lines, L().savedReply + 8, 2);
  if (lines > 1) {
    L().popupResult = 0;
    L().popup = Login_MakeRef(Login_ShowServerGroupPopup(w, L().savedReply));
    view.lifeState() = LoginStep_LineChoice;
  } else {
    Login_SetLine(1);
    view.lifeState() = LoginStep_SendList;
  }
  SetInput(w, false);
}

void StartSlideOut(SceneObject* w) { ElementView(w).lifeState() = LoginStep_SlideOut; }

// The window's destroy step: the edit group, the rows and the typed password end with the
// window, however it goes (its own slide-out, or a scene change).
void EndLoginWindow(SceneObject*) {
  if (L().editGroup) {
    // The active group has to be let go before it is freed, or the menu code would be left with a
    // group that no longer exists.
    if (Menu_GetActiveEditGroup() == L().editGroup) Menu_SetActiveEditGroup(nullptr);
    Menu_FreeEditGroup(L().editGroup);
    L().editGroup = nullptr;
  }
  L().rows.clear();
  World_SetLoginWindow(nullptr, 0);
  Login_WipePassword();
  L().window = {};
}

void DestroyWindow(SceneObject* w) { Menu_DestroyWindow(w); }

// Runs the handler of the current step once per update. Handlers do not block; they return and are
// called again next frame until they write a new step into lifeState. The usual path is slide-in,
// rest, input, send and wait for the login, an optional line choice, the character list, the
// records, hand-over, slide-out and destroy.
void RunStep(SceneObject* w) {
  ElementView view(w);
  switch (view.lifeState()) {
    case LoginStep_SlideIn:
      if (Menu_SlideIn(w, 0)) view.lifeState() = LoginStep_Rest;
      break;
    case LoginStep_Rest: StepRest(w); break;
    case LoginStep_Input: StepInput(w); break;
    case LoginStep_SendLogin: SendLogin(w); break;
    case LoginStep_WaitLogin: WaitLogin(w); break;
    case LoginStep_SendList: SendList(w); break;
    case LoginStep_WaitList: WaitList(w); break;
    case LoginStep_NextRecord: NextRecord(w); break;
    case LoginStep_WaitRecord: WaitRecord(w); break;
    case LoginStep_HandOver: HandOver(w); break;
    case LoginStep_LineChoice: LineChoice(w); break;
    case LoginStep_WaitLine: WaitLine(w); break;
    case LoginStep_Failed: Failed(w); break;
    case LoginStep_WaitBox: WaitBox(w); break;
    case LoginStep_WaitConfirm: WaitConfirm(w); break;
    case LoginStep_SlideOut:
      if (Menu_SlideOut(w)) {
        Menu_Close(kSoftKeyboardMenu);
        // Freed only after the slide-out, because the cells still read the list while the window
        // is moving.
        Login_FreeServerList();
        view.lifeState() = LoginStep_Destroy;
      }
      break;
    case LoginStep_Destroy:
      DestroyWindow(w);
      break;
    default:
      break;
  }
}

void FirstFrame(SceneObject* w) {
  if (SceneObject* kb = Menu_Open(kSoftKeyboardMenu, nullptr)) Menu_SetPos(kb, OriginX() + 10, OriginY() + 620);
  // The window's frame becomes the translucent login frame the draw pass puts down itself.
  L().frameShape = w->shapeId >= 0 ? w->shapeId : Shape_LookupName("Shape\\Menu\\LoginSvrBG4.SHP");
  w->shapeId = -1;
  w->stateFlags |= kObjDrawCall;
  L().firstFrame = true;
}

std::string& ServerIniPath() {
  static std::string path;
  return path;
}

}  // namespace

// ---- public ----

void Login_SetServerIniPath(const char* path) { ServerIniPath() = path ? path : ""; }
const char* Login_GetServerIniPath() { return ServerIniPath().c_str(); }

SceneObject* Login_ShowLoginWindow() {
  const std::int32_t ox = OriginX(), oy = OriginY();
  SceneObject* w = Menu_CreateWindow(ox + 324, oy + 30, kWindowPlane, &Login_LoginWindowProc);
  if (w == nullptr) return nullptr;
  // The reset must come after the window exists and before its handle is stored: a failed creation
  // leaves the state untouched, and a later reset would lose the handle.
  L() = LoginWindowState{};
  L().window = Login_MakeRef(w);
  Menu_SetDestroyStep(w, &EndLoginWindow);
  Menu_ShowPictureCentred("Spl\\BG_login.jpg", 1, kPicturePlane);
  FitToShape(w, "Shape\\Menu\\LoginSvrBG4.SHP");
  w->shapeId = Shape_LookupName("Shape\\Menu\\LoginSvrBG4.SHP");
  ElementView view(w);
  view.lifeState() = LoginStep_SlideIn;
  if (!Login_HasReloginTicket()) Login_SetChosenServerName("");

  // The ids 1, 2, 11 and 12 are the values StepInput switches on. The remember box has id 0 and
  // its own callback, so it does not go through there.
  AddControl(w, 75, 586, 100, 30, 1, "Shape\\Menu\\Btn01_1.SHP", false, &Login_ButtonCallback2);
  AddControl(w, 190, 586, 100, 30, 2, "Shape\\Menu\\Btn01_1.SHP", false, &Login_ButtonCallback2);
  World_SetLoginWindow(w, 1);
  AddControl(w, 148, 564, 20, 16, 11, "Shape\\Menu\\Btn09_1.SHP", false, &Login_ButtonCallback2);
  AddControl(w, 210, 564, 20, 16, 12, "Shape\\Menu\\Btn10_1.SHP", false, &Login_ButtonCallback2);
  AddControl(w, 286, 638, 16, 16, 0, nullptr, true, &Login_RememberBoxCallback);

  // server.ini beside the program wins over the one in the archives.
  std::string path = ServerIniPath();
  if (path.empty()) {
    path = std::string(Plat_GetExeDir()) + "server.ini";
    if (!Plat_FileExists(path.c_str())) path = Win_Util_ResolveDataPath("server.ini");
  }
  Login_LoadServerIni(path.c_str());
  BuildRows();
  const std::int32_t n = Login_GetServerCount();
  std::int32_t last = Cfg_GetLastServer();
  // No saved server, or one past the end of the list, selects the last entry: with 5 servers a
  // saved 7 becomes 4.
  if (last == -1 || last >= n) last = n - 1;
  if (n > 0) SelectServer(last);
  // Without servers the window gets no list cells and no edit boxes.
  if (n == 0) return w;

  for (std::int32_t c = 0; c < kServerListPageRows; ++c)
    AddControl(w, kCellX[c % 4], kCellTop + kCellStep * (c / 4), kCellWidth, kCellHeight, c, nullptr,
               true, &Login_ServerListCellCallback);

  // The boxes take their caret from the text they are made over: the remembered account goes
  // into the buffer first (after a logout it still holds the account of the last session).
  Net_CopyTextField(Login_AccountText, Cfg_GetLastAccount(), kLoginTextMax + 1);
  L().editGroup = Menu_CreateEditGroup(1, &Login_EditKeyCallback);
  for (std::int32_t id = 1; id <= 2; ++id) {
    EditBoxDesc e;
    e.group = L().editGroup;
    e.x = 130;
    e.y = id == 1 ? 638 : 667;
    e.id = id;
    e.colour = 0xFFFF;
    e.maxChars = kLoginTextMax;
    e.buffer = id == 1 ? Login_AccountText : Login_PasswordText;
    e.width = 150;
    Menu_CreateEditBox(w, e, id == 2 ? kEditPassword : 0);
  }
  Menu_SetActiveEditGroup(L().editGroup);
  // A remembered account ticks the box again, so Remember keeps it, and the focus goes to the
  // password, the field still to be filled.
  if (Login_AccountText[0] != '\0') {
    L().remember = true;
    Menu_FocusGroupEdit(L().editGroup, 2);
  }
  return w;
}

// Serves two passes: flags -1 only draws, anything else advances the window by one frame.
void Login_LoginWindowProc(SceneObject* w, std::int32_t flags) {
  if (w == nullptr) return;
  if (flags == -1) {
    Login_DrawWindow(w);
    return;
  }
  if (w->stateFlags & kObjFirstFrame) {
    w->stateFlags &= ~kObjFirstFrame;
    FirstFrame(w);
  }
  Menu_UpdatePosition(w, 0);
  RunStep(w);
  // RunStep may have destroyed the window. EndLoginWindow empties the stored reference, so the
  // test then fails and w is not touched again.
  if (Login_RefObject(L().window) == w) Obj_AddHitRect(w);
}

void Login_ButtonCallback2(SceneObject* element, std::int32_t event, std::int32_t id) {
  if (element == nullptr) return;
  if (event == ElementEvent_Click) {
    SceneObject* owner = Obj_GetParent(element);
    if (owner == nullptr) owner = element;  // pressed on the window itself (automatic login)
    // A click only records its id on the owner; StepInput acts on it later, in the window's own
    // update.
    ElementView(owner).pressed() = id;
    return;
  }
  if (event != ElementEvent_Draw || (id != 1 && id != 2)) return;
  const char* text = Text_GetName(id == 1 ? 11 : 12);
  std::int32_t x = 0, y = 0, bw = 0, bh = 0;
  Menu_GetRect(element, &x, &y, &bw, &bh);
  const bool down = Menu_IsPressedOrInactive(element) != 0;
  const bool hot = pregamekit::HotFace(element, Menu_IsHot(element) != 0);
  // The label sinks 2 pixels while the button is down, and the clip box is 2 pixels taller to
  // leave room: a 16-pixel line in a height of 30 starts at 7, or at 9 when pressed.
  const std::int32_t ty = y + std::max(0, (bh - Text_LineHeight(1)) / 2) + (down ? 2 : 0);
  Text_DrawCenteredFaded(1, 0, x, ty, text, element->plane, 0, x, y, x + bw, y + bh + 2, hot ? 2 : 9, bw,
                         down && !hot ? 8 : 16);
}

std::int32_t Login_EditKeyCallback(SceneObject*, std::int32_t editId, std::int32_t key) {
  // Keys that arrive before the window has slid in were meant for the screens before it: an
  // Enter pressed once too often to cut the start logos short would otherwise move the focus
  // to the password box, and the account typed next would turn into password stars.
  SceneObject* w = Window();
  if (w != nullptr && (ElementView(w).lifeState() < 2 || L().firstFrame)) return 254;
  if (key == 13 || key == 141) {
    if (w == nullptr) return 254;
    if (editId == 1) {
      SetInput(w, true);
      Menu_FocusGroupEdit(L().editGroup, 2);
    } else {
      // Enter in the password box acts as the login button. StepInput needs both the inactive
      // window and the stored 1, so setting only one would do nothing.
      SetInput(w, false);
      ElementView(w).pressed() = 1;
    }
    return 254;
  }
  if (key < 32 || key > 255) return 1;  // editing keys pass
  // Upper-casing serves only the test below and does not change the key. Letters and digits are
  // let in, so 'a' gives 1 and '-' gives 0.
  std::int32_t upper = key;
  if (upper >= 'a' && upper <= 'z') upper -= 32;
  return (upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z') ? 1 : 0;
}

std::int32_t Login_GetWindowState(SceneObject* window) { return window ? ElementView(window).lifeState() : 0; }
void Login_SetWindowState(SceneObject* window, std::int32_t state) {
  if (window) ElementView(window).lifeState() = state;
}
SceneObject* Login_GetWindow() { return Window(); }
SceneObject* Login_GetLinePopup(SceneObject* window) {
  if (window == nullptr || window != Window()) return nullptr;
  return Login_RefObject(L().popup);
}

void Login_SetAccountAndPassword(SceneObject*, const char* account, const char* password) {
  // Both buffers are wiped before the copy, so a shorter new text leaves no tail of the old one
  // behind it.
  pregame::WipeSecret(Login_AccountText, sizeof Login_AccountText);
  Login_WipePassword();
  Net_CopyTextField(Login_AccountText, account ? account : "", kLoginTextMax + 1);
  Net_CopyTextField(Login_PasswordText, password ? password : "", kLoginTextMax + 1);
}

std::int32_t Login_GetListRowCount() { return static_cast<std::int32_t>(L().rows.size()); }
std::int32_t Login_GetPage() { return L().page; }
std::int32_t Login_GetListPosition() { return L().listPosition; }
// A row outside the list reads as an empty text here and as disabled in Login_IsListRowDisabled,
// so callers may ask without checking the range.
const char* Login_GetListRowText(std::int32_t row) {
  return row >= 0 && row < Login_GetListRowCount() ? L().rows[static_cast<std::size_t>(row)].text : "";
}
bool Login_IsListRowDisabled(std::int32_t row) {
  return row < 0 || row >= Login_GetListRowCount() || L().rows[static_cast<std::size_t>(row)].disabled;
}

// The pop-up and the window are closed while the state still refers to them; resetting it first
// would lose both handles.
void Login_ForgetWindowsForTests() {
  Login_CloseOpenPopup();
  if (SceneObject* w = Window()) DestroyWindow(w);
  L() = LoginWindowState{};
}

// Plain buttons get no click sound. With sizeFromSprite the sprite's size replaces w and h, which
// then count only when the shape is not found; without a sprite w and h are the size.
SceneObject* Login_AddButton(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                             std::int32_t id, const char* sprite, bool plain, ElementCallback callback,
                             bool sizeFromSprite) {
  ButtonDesc d;
  d.owner = owner;
  d.x = x;
  d.y = y;
  d.id = id;
  d.sound = plain ? 0 : kClickWave;
  d.callback = callback;
  d.plain = plain;
  d.shape = sprite ? Shape_LookupName(sprite) : -1;
  d.frames = sprite ? 2 : 0;
  d.width = w;
  d.height = h;
  std::int32_t sw = 0, sh = 0;
  if (sizeFromSprite && sprite && FrameSize(d.shape, &sw, &sh)) {
    d.width = sw;
    d.height = sh;
  }
  d.kind = plain ? ControlKind::PlainButton : ControlKind::Button;
  return Menu_AddButton(d);
}
