#pragma once
// The data the pre-game screens share for the whole run: the typed account and password, the
// chosen server name and line, the held re-login ticket, the second-password state, and the
// three character slots the login fills and character select shows.
//
// The password is a secret: it lives only in `Login_PasswordText` (the password box's buffer)
// and in the auto-login entry the line choice hands it to, is never logged or written to a
// file by these screens, and is wiped (`Login_WipePassword`) as soon as the login no longer
// needs it and whenever the login window closes. Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/pregame/pregame_messages.h"

// The two edit boxes' buffers (at most 20 characters each); natives 353, 393 and 450 read them.
inline constexpr int kLoginFieldBytes = 24;
inline constexpr int kLoginTextMax = 20;
extern char Login_AccountText[kLoginFieldBytes];
extern char Login_PasswordText[kLoginFieldBytes];
// First word of the held re-login ticket; non-zero while one is held.
extern std::uint32_t ReloginTicket;

#pragma pack(push, 1)
struct CharSelectSlot {
  std::uint32_t characterId;  // from the character list; 0 = no character
  std::uint32_t occupied;     // 1 when the record's own id is not 0
  std::uint32_t portraitShape;
  std::uint8_t record[pregame::kCharacterRecordBytes];
  char officerTitle[11];
  std::uint8_t unused[21];
  std::uint32_t figureObject;  // object handle on the character-select window
};
#pragma pack(pop)
static_assert(sizeof(CharSelectSlot) == 9735);
static_assert(offsetof(CharSelectSlot, record) == 12 && offsetof(CharSelectSlot, officerTitle) == 9699 &&
              offsetof(CharSelectSlot, figureObject) == 9731);
inline constexpr int kCharSelectSlots = 3;

// The second copy of the account taken when the login is pressed (what 2008 sends).
const char* Login_GetLoginAccount();
void Login_SetLoginAccount(const char* account);
// The name of the server row chosen when the login was pressed.
const char* Login_GetChosenServerName();
void Login_SetChosenServerName(const char* name);
// The chosen line, 1-based (sent with 2141).
std::int32_t Login_GetLine();
void Login_SetLine(std::int32_t line);

// The held ticket: both words, set when a server hands one out for the next login.
void Login_SetReloginTicket(std::uint32_t ticketA, std::uint32_t ticketB);
bool Login_HasReloginTicket();
std::uint32_t Login_GetTicketB();
void Login_ClearReloginTicket();

// The account's second-password state from the login reply (0 = none).
void CharSel_SetSecPassState(std::int32_t value);
// The shell's name for the same store (the component screens use it).
void App_SetSecPassState(std::int32_t value);
std::int32_t CharSel_GetSecPassState();

// Slot 0..2, null outside.
CharSelectSlot* CharSel_GetSlot(std::int32_t slot);
void CharSel_ClearSlot(std::int32_t slot);
// The selected slot (0..2; the login selects the first slot with a character).
std::int32_t CharSel_GetSelectedSlot();
void CharSel_SetSelectedSlot(std::int32_t slot);

// The selected slot's character record and id (null / 0 when no slot is selected).
std::uint8_t* App_GetSelectedCharacter();
std::uint32_t App_GetSelectedCharId();

// The creation data of the component character creation: the chosen job and sex, the six
// attribute minimums (in the order the server lists them), the character being built and the
// typed name.
struct CharCreateData {
  std::uint8_t job;
  std::uint8_t sex;
  std::uint16_t minimums[6];
  std::uint8_t record[pregame::kCharacterRecordBytes];
  char name[15];
};
CharCreateData* App_GetCreateData();
// Empties the name, zeroes the minimums and the record, and chooses job 1 and sex 1 (also in
// the record's job and sex bytes).
void App_ResetCreateData();

// Makes a remembered announcement entry (88-byte text, u16, u8; null ignored) the current one.
void App_SetAnnouncement(const void* entry);

// Wipes the password buffer (and nothing else).
void Login_WipePassword();
// Test support: every value back to its start (secrets wiped).
void Login_ResetSessionData();
