#pragma once
// launcher: the program the player starts to play. Its skinned window checks the account server
// at start-up (two tries), refuses to run twice, clears the client's saved settings while the
// reset cut-off has not passed, and starts the game: it unpacks the update archive gx.zip into
// the game directory, starts the client and hides into the notification area (or iconifies
// where the desktop has none, so the window can always be reached again). Its other buttons
// open the account window, the two agreement windows and the game's web page, and close it.
//
// Everything runs on the window's thread of the companion run time (companion/rt/runtime.h);
// the account server's bytes arrive as events of that thread. The window's state is the
// Launcher record, which lives as long as the window.
//
// Settings (server address and port, web page, request key) come from "launcher.ini" in the game
// directory; missing or unusable lines keep the built-in defaults.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "companion/rt/runtime.h"

// Controls of LauncherWindow.
inline constexpr const char* kLauncherWindow = "LauncherWindow";
inline constexpr const char* kAccountButton = "AccountButton";
inline constexpr const char* kAgreementButton = "AgreementButton";
inline constexpr const char* kPrivacyButton = "PrivacyButton";
inline constexpr const char* kWebsiteButton = "WebsiteButton";
inline constexpr const char* kCloseButton = "CloseButton";
inline constexpr const char* kStartGameButton = "StartGameButton";
inline constexpr const char* kHideButton = "HideButton";
inline constexpr const char* kServerStatusLabel = "ServerStatusLabel";
inline constexpr const char* kDownloadLabel = "DownloadLabel";
inline constexpr const char* kProgressBar = "ProgressBar";
inline constexpr const char* kSiteBrowser = "SiteBrowser";
inline constexpr const char* kBlankBrowser = "BlankBrowser";
// The agreement windows and their controls.
inline constexpr const char* kAgreementWindow = "AgreementWindow";
inline constexpr const char* kPrivacyWindow = "PrivacyWindow";
inline constexpr const char* kAgreementCaption = "CaptionLabel";
inline constexpr const char* kAgreementText = "AgreementText";
inline constexpr const char* kAgreeButton = "AgreeButton";
inline constexpr const char* kDisagreeButton = "DisagreeButton";
// The account window (sign-up and password change) and its controls.
inline constexpr const char* kAccountWindow = "AccountWindow";
inline constexpr const char* kAccountTabs = "AccountTabs";
inline constexpr const char* kSignUpPage = "SignUpPage";
inline constexpr const char* kChangePage = "ChangePage";
inline constexpr const char* kSignUpAccountEdit = "SignUpAccountEdit";
inline constexpr const char* kSignUpPasswordEdit = "SignUpPasswordEdit";
inline constexpr const char* kSignUpConfirmEdit = "SignUpConfirmEdit";
inline constexpr const char* kSignUpCaptchaLabel = "SignUpCaptchaLabel";
inline constexpr const char* kSignUpCaptchaEdit = "SignUpCaptchaEdit";
inline constexpr const char* kServerStateLabel = "ServerStateLabel";
inline constexpr const char* kSignUpButton = "SignUpButton";
inline constexpr const char* kClearButton = "ClearButton";
inline constexpr const char* kSignUpCloseButton = "SignUpCloseButton";
inline constexpr const char* kChangeAccountEdit = "ChangeAccountEdit";
inline constexpr const char* kOldPasswordEdit = "OldPasswordEdit";
inline constexpr const char* kNewPasswordEdit = "NewPasswordEdit";
inline constexpr const char* kConfirmNewPasswordEdit = "ConfirmNewPasswordEdit";
inline constexpr const char* kChangeCaptchaLabel = "ChangeCaptchaLabel";
inline constexpr const char* kChangeCaptchaEdit = "ChangeCaptchaEdit";
inline constexpr const char* kChangePasswordButton = "ChangePasswordButton";
inline constexpr const char* kChangeCloseButton = "ChangeCloseButton";

// The game client, beside the launcher in the game directory.
inline constexpr const char* kLauncherClientProgram = "online";
inline constexpr const char* kGameUpdateArchive = "gx.zip";
inline constexpr const char* kSavesFolder = "SAVES";
inline constexpr const char* kSavesFile = "SAVES/QRVO.CFG";
inline constexpr const char* kLauncherSettingsFile = "launcher.ini";
// The folder of the launcher's pictures in the game directory (made by tools/launcherart).
inline constexpr const char* kLauncherPictureFolder = "launcher_skin";
// The notification-area icon's tip.
inline constexpr const char* kTrayTip = "Qarvellan";
// Key colours (0xRRGGBB) of the launcher window and of the agreement windows.
inline constexpr std::uint32_t kLauncherKeyColour = 0xFF00FF;
inline constexpr std::uint32_t kAgreementKeyColour = 0xFFFFFF;

struct LauncherSettings {
  std::string serverAddress = "127.0.0.1";
  int serverPort = 8686;
  std::string webPage = "https://qarvellan.example.com/";
  std::string requestKey = "57wuzelori57";
};

// Reads "key=value" lines (server_address, server_port, web_page, request_key); blank lines and
// lines starting with "#" or ";" are skipped, unknown keys ignored. A value that is empty, too
// long, a port outside 1..65535 or a web page that is not an http(s) address keeps the default.
LauncherSettings Lnc_ParseSettings(std::string_view text);
// The settings of `dir`/launcher.ini (defaults when it is missing).
LauncherSettings Lnc_LoadSettings(const std::string& dir);

// The window's state: the forms, the run time's services and the account server connection.
struct Launcher {
  Launcher(crt::Backend& backend, crt::Form& window, std::string runDir, LauncherSettings settings);
  crt::Backend& backend;
  crt::Form& window;
  crt::System& sys;
  std::string runDir;  // the game directory
  LauncherSettings settings;
  std::unique_ptr<crt::TcpClient> accountClient;
  // The agreement window shown last (kept until the next one opens or the launcher ends).
  std::unique_ptr<crt::Form> agreementWindow;
  // The account window while open (kept until the next opening or the launcher ends; closing
  // it discards its fields and captchas).
  std::unique_ptr<crt::Form> accountWindow;
  // Where captchas come from: empty draws at random from 1000..9999 (tests give their own).
  std::function<int()> captchaSource;
};

const crt::FormLayout& Lnc_LauncherWindowLayout();
const crt::FormLayout& Lnc_AgreementWindowLayout();
const crt::FormLayout& Lnc_PrivacyWindowLayout();

// Makes the account server connection and binds every event of the window to its operation.
void Lnc_BindLauncherWindow(Launcher& l);

void Lnc_LauncherWindow_Created(Launcher& l);
void Lnc_LauncherWindow_TrayEvent(Launcher& l, int event);
void Lnc_StartGameButton_Click(Launcher& l);
void Lnc_WebsiteButton_Click(Launcher& l);
void Lnc_AccountButton_Click(Launcher& l);
void Lnc_AgreementButton_Click(Launcher& l);
void Lnc_PrivacyButton_Click(Launcher& l);
void Lnc_CloseButton_Click(Launcher& l);
void Lnc_HideButton_Click(Launcher& l);
void Lnc_AgreementWindow_Created(Launcher& l);
void Lnc_PrivacyWindow_Created(Launcher& l);
void Lnc_AgreementAgree_Click(Launcher& l);
void Lnc_PrivacyAgree_Click(Launcher& l);
void Lnc_AgreementDisagree_Click(Launcher& l);
void Lnc_PrivacyDisagree_Click(Launcher& l);
// Hides the window into the notification area with the launcher's tip; where the desktop has
// no notification area the window is iconified instead.
void Lnc_HideIntoTray(Launcher& l);

// The saved-settings reset: the cut-off (2026-11-01 00:00:00 local time), whether the client's
// saved settings are due for deletion (file missing, or last written at or before the cut-off,
// in whole seconds), and the deletion of the whole SAVES folder (failures are not reported).
std::time_t Lnc_SavesResetTime();
bool Lnc_SavesResetDue(const std::string& runDir);
void Lnc_ResetSaves(const std::string& runDir);

// ---- the account-server exchange ----

// RC4 of the bytes under the key's bytes (enciphering and deciphering alike).
std::string Lnc_Rc4Crypt(std::string_view bytes, std::string_view key);
std::string Lnc_EncipherRequest(const Launcher& l, std::string_view bytes);
// The server's bytes of one read: the message of the first known phrase they hold.
void Lnc_AccountServer_DataArrived(Launcher& l, std::string_view bytes);
// Opens the account window (sign-up and password change) as a modal window. Each opening draws
// two new captchas (1000..9999) and connects to the account server anew.
void Lnc_AccountWindow_Open(Launcher& l);
const crt::FormLayout& Lnc_AccountWindowLayout();
void Lnc_AccountWindow_Created(Launcher& l);
// Sign-up: captcha, the three fields, equal passwords (else both emptied), account and
// password of 6..25 bytes, in that order, each refusal with its message; then the request
// account + "(注册)" + password goes enciphered in one send and a new captcha is drawn.
void Lnc_SignUpButton_Click(Launcher& l);
void Lnc_ClearButton_Click(Launcher& l);
// Both close buttons close the window; a click on a tab does nothing more than show its page.
void Lnc_SignUpCloseButton_Click(Launcher& l);
void Lnc_ChangeCloseButton_Click(Launcher& l);
void Lnc_AccountTabs_Click(Launcher& l);
// Password change: captcha, account, old password, new password and its confirmation; a new
// captcha follows every send and every refusal but the unequal passwords. No length rule.
void Lnc_ChangePasswordButton_Click(Launcher& l);

// Writes the launcher's pictures (PNG) into `dir`; false when one cannot be written.
bool Lnc_WriteSkinPictures(const std::string& dir);
