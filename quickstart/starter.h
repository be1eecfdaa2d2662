#pragma once
// quickstart: the multi-client starter. Its window keeps a list of game accounts, writes them
// to the shared auto-login file qvconfig.ini in the game directory, starts one client per ticked
// account (each client takes the next free ticked entry of the file by itself), watches the
// clients (closes their error boxes, brings their windows forward, restarts ended ones) and shows
// or hides every client window.
//
// Everything runs on the window's thread of the companion run time (companion/rt/runtime.h)
// except the start-up load, whose file reading runs on a worker and whose rows are added on the
// window's thread. The window's state is the Starter record, which lives as long as the window.
//
// The file: one "[setting]" block per row, CR LF line ends, the eight keys in the starter's
// order; passwords in the per-user protected form (os::ProtectText); written whole through
// "qvconfig_temp.ini" and a rename, under the file's lock (os::FileLock), which the clients take
// too.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "companion/rt/runtime.h"

// Controls of StarterWindow.
inline constexpr const char* kStarterWindow = "StarterWindow";
inline constexpr const char* kAccountList = "AccountList";
inline constexpr const char* kAccountEdit = "AccountEdit";
inline constexpr const char* kPasswordEdit = "PasswordEdit";
inline constexpr const char* kProtectPasswordEdit = "ProtectPasswordEdit";
inline constexpr const char* kLineEdit = "LineEdit";
inline constexpr const char* kCharacterEdit = "CharacterEdit";
inline constexpr const char* kAutoAttackEdit = "AutoAttackEdit";
inline constexpr const char* kReconnectLineEdit = "ReconnectLineEdit";
inline constexpr const char* kDelayEdit = "DelayEdit";
inline constexpr const char* kImportAccountsButton = "ImportAccountsButton";
inline constexpr const char* kPatchReconnectLineButton = "PatchReconnectLineButton";
inline constexpr const char* kStartButton = "StartButton";
inline constexpr const char* kStopButton = "StopButton";
inline constexpr const char* kAddAccountButton = "AddAccountButton";
inline constexpr const char* kModifyAccountButton = "ModifyAccountButton";
inline constexpr const char* kDeleteAccountButton = "DeleteAccountButton";
inline constexpr const char* kLoadConfigButton = "LoadConfigButton";
inline constexpr const char* kSaveConfigButton = "SaveConfigButton";
inline constexpr const char* kShowGamesButton = "ShowGamesButton";
inline constexpr const char* kHideGamesButton = "HideGamesButton";

// Columns of AccountList (an AccountRow).
enum AccountColumn : int {
  kColTick = 0,      // the check box: ticked = auto_login 1
  kColAccount = 1,   // username
  kColPassword = 2,  // password (shown masked)
  kColProtect = 3,   // protect_password (shown masked)
  kColLine = 4,
  kColPid = 5,       // bind_pid: the client started for the row; "0" or empty = none
  kColCharacter = 6,
  kColAttack = 7,
  kColProfile = 8,   // profile name of an imported row; not saved
  kColActive = 9,    // "1" once the watch pass activated the row's client; not saved
};

inline constexpr const char* kQvConfigName = "qvconfig.ini";
inline constexpr const char* kQvConfigTempName = "qvconfig_temp.ini";
// The game client, beside the starter in the game directory; its file name also marks its
// dialogs (a dialog whose title holds it is closed by the watch pass).
inline constexpr const char* kClientProgram = "online";
// The class name of the client's main window.
inline constexpr const char* kClientWindowClass = "KMTRDE_QRVOL";
// Files longer than this are read up to it (the clients neither read nor rewrite such a file).
inline constexpr std::size_t kQvConfigReadLimit = 16u << 20;

// The window's description (controls, positions, texts).
const crt::FormLayout& Qs_StarterWindowLayout();

// The window's state: its form and the run time's services.
struct Starter {
  Starter(crt::Form& form, crt::System& sys) : form(form), sys(sys) {}
  crt::Form& form;
  crt::System& sys;
  int loopDepth = 0;  // start loops running (a second one may start inside the first's wait)
  // Run on the window's thread once the start-up load has added its rows (the program reports
  // that it is ready).
  std::function<void()> afterStartupLoad;
  bool profileWalkRunning = false;  // an import or patch walks the profiles
  // The last load found the file longer than the starter reads: it was not taken, and the list
  // is not written over it (that would drop every record the list does not hold).
  bool configTooLarge = false;
};

// Binds every event of the window to its operation.
void Qs_BindStarterWindow(Starter& s);

// ---- account list and file ----

// One usable block of the file as the list takes it.
struct AccountFileEntry {
  bool ticked = false;
  std::string username, password, protectPassword, line, bindPid, charnum, autoAttack;
};
// The usable blocks of the file's bytes, in file order: a block with an empty username, or an
// auto_login other than empty, "0" or "1", gives none. Keys are matched at a line's start; the
// first line of a key in a block counts; the end of the file ends a last line. Passwords are
// deciphered (a value that does not decipher is taken as it stands).
std::vector<AccountFileEntry> Qs_ParseConfig(std::string_view bytes);
// The file's bytes for the list's rows (defaults filled in, passwords protected, bind_pid 0
// for processes that no longer run). False when a password could not be protected: nothing is
// to be written then.
bool Qs_FormatConfig(Starter& s, std::string& out);

void Qs_StarterWindow_Created(Starter& s);
void Qs_LoadConfigThread(Starter& s);
void Qs_LoadConfig(Starter& s);
// Appends the entries to the list (the process test on bind_pid happens here).
void Qs_ApplyConfig(Starter& s, const std::vector<AccountFileEntry>& entries);
// Writes the list to the file; false when it was not written (the file keeps its old content).
bool Qs_SaveConfig(Starter& s);
void Qs_LoadConfigButton_Click(Starter& s);
void Qs_AccountList_SaveEvent(Starter& s);
void Qs_AccountList_PickRow(Starter& s);
void Qs_AddAccountButton_Click(Starter& s);
void Qs_ModifyAccountButton_Click(Starter& s);
void Qs_DeleteAccountButton_Click(Starter& s);
bool Qs_ProcessExists(Starter& s, std::int64_t pid);
std::string Qs_ConfigPath(const Starter& s);

// ---- start loop and client windows ----

void Qs_StartButton_Click(Starter& s);
void Qs_StopButton_Click(Starter& s);
void Qs_LaunchPass(Starter& s);
void Qs_WatchPass(Starter& s);
std::int64_t Qs_CreateGameProcess(Starter& s, const std::string& path);
void Qs_Wait(Starter& s, int seconds);
void Qs_ShowGamesButton_Click(Starter& s);
void Qs_HideGamesButton_Click(Starter& s);
// The top-level windows whose class is exactly the client's.
std::vector<std::uint64_t> Qs_FindWindowsByClass(Starter& s, std::string_view className);

// ---- profile import and reconnect-line patch ----
// The clients' assistant profiles live under the game directory's Profile folder (and its
// subfolders). The import appends an unticked row for every account of six bytes or more that
// no row holds yet (the first profile found for an account wins), its password from the
// profile's sidecar; the patch writes the reconnect line edit's number into every profile of
// AccountEdit's account (the line its next automatic reconnection logs in on) and shows it in
// that account's row. Both buttons are off while either walk runs.

void Qs_ImportAccountsButton_Click(Starter& s);
void Qs_PatchReconnectLineButton_Click(Starter& s);
// Calls routine(dir, name) for each file of `directory` matching `mask` and, depth first, of its
// subdirectories (no directory link followed), dispatching waiting events after each entry.
void Qs_WalkFiles(Starter& s, const std::string& directory, std::string_view mask,
                  const std::function<void(const std::string& dir, const std::string& name)>& routine);
void Qs_PumpMessages(Starter& s);
// The walk's routines: a profile of the import (its name from the file name) and of the patch.
void Qs_OnImportFile(Starter& s, const std::string& dir, const std::string& name);
void Qs_OnPatchFile(Starter& s, const std::string& dir, const std::string& name);
void Qs_ImportProfileFile(Starter& s, const std::string& dir, const std::string& name);
void Qs_PatchProfileFile(Starter& s, const std::string& dir, const std::string& name);
// One profile of the import: a row for its account (see above). `profileName` goes to column 8.
void Qs_ReadProfileAccount(Starter& s, const std::string& path, const std::string& profileName);
// One profile of the patch: patched, with its message, when its account is AccountEdit's; the
// request for a line once for every profile when the line edit is empty. A profile that cannot be
// patched (unreadable, too short, not writable) shows a failure message and keeps its bytes.
void Qs_PatchProfileLine(Starter& s, const std::string& path);
