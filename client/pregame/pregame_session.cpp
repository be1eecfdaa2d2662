// Shared data of the pre-game screens (see pregame_session.h).

#include "client/pregame/pregame_session.h"

#include <cstring>

#include "client/net/message.h"
#include "client/pregame/char_select.h"

// Holds the pre-game state in two places: the typed texts and the first ticket word are plain
// globals that other code can reach directly, and the rest sits in one Session behind the
// accessors. Selected-character lookups go through CharSel_GetSlot, which does the range check.
// Pointers handed out refer to this static storage, so they stay valid, but a clear or reset
// changes what they show.
char Login_AccountText[kLoginFieldBytes] = "";
char Login_PasswordText[kLoginFieldBytes] = "";
std::uint32_t ReloginTicket = 0;

namespace {

struct Session {
  char loginAccount[kLoginFieldBytes] = "";
  char serverName[32] = "";
  std::int32_t line = 1;
  std::uint32_t ticketB = 0;
  std::int32_t secPassState = 0;
  std::int32_t selectedSlot = 0;
  CharSelectSlot slots[kCharSelectSlots] = {};
  CharCreateData create = {};
};
// Built on first use and kept for the whole run.
Session& S() {
  static Session s;
  return s;
}

}  // namespace

const char* Login_GetLoginAccount() { return S().loginAccount; }
void Login_SetLoginAccount(const char* account) {
  // The limit is 21, not the buffer's 24: 20 characters and the NUL.
  Net_CopyTextField(S().loginAccount, account ? account : "", kLoginTextMax + 1);
}
const char* Login_GetChosenServerName() { return S().serverName; }
void Login_SetChosenServerName(const char* name) {
  Net_CopyTextField(S().serverName, name ? name : "", static_cast<int>(sizeof S().serverName));
}
std::int32_t Login_GetLine() { return S().line; }
void Login_SetLine(std::int32_t line) { S().line = line; }

void Login_SetReloginTicket(std::uint32_t ticketA, std::uint32_t ticketB) {
  ReloginTicket = ticketA;
  S().ticketB = ticketB;
}
// Only the first word decides: with ticketA 0 no ticket counts as held, whatever ticketB is.
bool Login_HasReloginTicket() { return ReloginTicket != 0; }
std::uint32_t Login_GetTicketB() { return S().ticketB; }
void Login_ClearReloginTicket() {
  ReloginTicket = 0;
  S().ticketB = 0;
}

std::uint8_t* App_GetSelectedCharacter() {
  // An out-of-range selection gives null here, but an empty slot in range still gives a non-null
  // record of zeros.
  CharSelectSlot* s = CharSel_GetSlot(S().selectedSlot);
  return s != nullptr ? s->record : nullptr;
}
std::uint32_t App_GetSelectedCharId() {
  const CharSelectSlot* s = CharSel_GetSlot(S().selectedSlot);
  return s != nullptr ? s->characterId : 0;
}

void App_SetAnnouncement(const void* entry) { Win_Announcement_SetText(entry); }

CharCreateData* App_GetCreateData() { return &S().create; }
void App_ResetCreateData() {
  CharCreateData& c = S().create;
  // Must come before the four assignments, which it would otherwise undo.
  std::memset(&c, 0, sizeof c);
  c.job = 1;
  c.sex = 1;
  c.record[1678] = 1;
  c.record[1679] = 1;
}

void CharSel_SetSecPassState(std::int32_t value) { S().secPassState = value; }
void App_SetSecPassState(std::int32_t value) { CharSel_SetSecPassState(value); }
std::int32_t CharSel_GetSecPassState() { return S().secPassState; }

CharSelectSlot* CharSel_GetSlot(std::int32_t slot) {
  return slot >= 0 && slot < kCharSelectSlots ? &S().slots[slot] : nullptr;
}
void CharSel_ClearSlot(std::int32_t slot) {
  if (CharSelectSlot* s = CharSel_GetSlot(slot)) std::memset(s, 0, sizeof *s);
}
std::int32_t CharSel_GetSelectedSlot() { return S().selectedSlot; }
// Stored unchecked; the range is tested when the slot is looked up.
void CharSel_SetSelectedSlot(std::int32_t slot) { S().selectedSlot = slot; }

// Clears all 24 bytes, not just up to the NUL, so the tail of a longer earlier password goes too.
void Login_WipePassword() { pregame::WipeSecret(Login_PasswordText, sizeof Login_PasswordText); }

void Login_ResetSessionData() {
  pregame::WipeSecret(Login_AccountText, sizeof Login_AccountText);
  Login_WipePassword();
  ReloginTicket = 0;
  // Puts the defaults back, so the line returns to 1 rather than 0, and slots and creation data
  // become zero.
  S() = Session{};
}
