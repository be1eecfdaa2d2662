// The launcher's window: start-up checks, game start, hiding into the notification area, the
// agreement windows and closing.

#include <filesystem>
#include <sys/stat.h>

#include "companion/rt/zip.h"
#include "engine/platform/os/text.h"
#include "launcher/launcher.h"
#include "launcher/skin_pictures.h"

namespace {

using crt::Kind;

// Lays out the launcher's main window and its two agreement windows, and handles their events.
// Lnc_BindLauncherWindow makes the account connection and ties window events to functions that
// share one Launcher; the creation event then connects to the server, ends a second copy of the
// program and deletes the saves folder when that is due. Starting the game unpacks an update,
// starts the client and hides the window, which a tray event shows again. Both agreement windows
// use the same slot in Launcher, and refusing either one closes the launcher too.
const crt::FormLayout kLauncherLayout{
    kLauncherWindow,
    "Qarvellan 登錄器",
    0,
    0,
    749,
    394,
    {
        {kAccountButton, Kind::PictureButton, 619, 48, 110, 40, "帳號註冊", {}, kPictureWideButton},
        {kAgreementButton, Kind::PictureButton, 619, 104, 110, 40, "註冊協議", {}, kPictureWideButton},
        {kPrivacyButton, Kind::PictureButton, 619, 151, 110, 40, "隱私協議", {}, kPictureWideButton},
        {kWebsiteButton, Kind::PictureButton, 619, 199, 110, 40, "官方網站", {}, kPictureWideButton},
        {kCloseButton, Kind::PictureButton, 627, 253, 88, 35, "關閉", {}, kPictureCloseButton},
        {kStartGameButton, Kind::PictureButton, 554, 304, 174, 56, "開始遊戲", {}, kPictureStartButton},
        // Beyond the window's width: nobody can reach it.
        {kHideButton, Kind::PictureButton, 760, 0, 40, 24, "隱藏", {}, kPictureHideButton},
        {kServerStatusLabel, Kind::Label, 25, 344, 143, 16, "服務器狀態："},
        {kDownloadLabel, Kind::Label, 168, 344, 320, 16},
        {kProgressBar, Kind::ProgressBar, 24, 360, 456, 16},
        // Below the window's area: never seen.
        {kSiteBrowser, Kind::Browser, 0, 552, 8, 16},
        {kBlankBrowser, Kind::Browser, 8, 552, 8, 16},
    },
    kPictureLauncherBackground,
    kLauncherKeyColour};

// The two agreement texts (they name the product). Every text of the windows is written in
// characters that Big5 holds, so the program reads back what the screen shows.
constexpr const char* kSignUpAgreement =
    "Qarvellan 帳號註冊協議\n\n"
    "一、歡迎您註冊 Qarvellan 的遊戲帳號。註冊之前，請您仔細閱讀本協議的全部條款。您按下「同意」，即表示您"
    "已閱讀並接受本協議；若您不同意，登錄器將會關閉。\n\n"
    "二、帳號由您本人註冊並保管。請勿將帳號與密碼交給他人，因您自己的疏失造成的損失由您自行承擔。\n\n"
    "三、密碼只能由六至十五位的數字和英文字母組成，並區分大小寫。請定期修改密碼。\n\n"
    "四、請勿利用 Qarvellan 散佈違法、侵權或擾亂遊戲秩序的內容，亦不得使用任何外掛程式改動遊戲資料。"
    "違反者，其帳號可被暫停或刪除。\n\n"
    "五、遊戲內的角色、物品與貨幣屬於遊戲服務的一部分，不得以任何形式在遊戲之外買賣。\n\n"
    "六、為了改進服務，Qarvellan 可能更新本協議的內容，更新後的協議將在登錄器中公佈。\n";
constexpr const char* kPrivacyAgreement =
    "Qarvellan 隱私保護協議\n\n"
    "一、Qarvellan 尊重並保護每一位玩家的隱私。本協議說明我們如何收集、使用及保護您的資料。\n\n"
    "二、註冊帳號時，我們只保存帳號名稱與加密後的密碼，不會要求您提供真實姓名、地址或其他個人資料。\n\n"
    "三、遊戲服務器會記錄登錄時間與遊戲內的行為，僅用於維護遊戲秩序與排除故障。\n\n"
    "四、除法律要求外，我們不會將您的資料提供給任何第三方。\n\n"
    "五、您可以隨時修改密碼；如發現帳號被他人使用，請立即聯繫管理員。\n";

// Both agreement windows get the same control names, which lets OpenAgreement bind the buttons of
// either one. Only the window name, caption and text differ.
crt::FormLayout AgreementLayout(const char* name, const char* caption, const char* text) {
  return crt::FormLayout{name,
                         "Qarvellan",
                         50,
                         50,
                         471,
                         372,
                         {
                             {kAgreementCaption, Kind::Label, 32, 32, 408, 24, caption},
                             {kAgreementText, Kind::TextBox, 32, 70, 408, 240, text},
                             {kAgreeButton, Kind::Button, 120, 320, 88, 32, "同意"},
                             {kDisagreeButton, Kind::Button, 256, 320, 72, 32, "不同意"},
                         },
                         kPictureAgreementBackground,
                         kAgreementKeyColour};
}

const crt::FormLayout kAgreementLayout = AgreementLayout(kAgreementWindow, "賬號註冊協議", kSignUpAgreement);
const crt::FormLayout kPrivacyLayout = AgreementLayout(kPrivacyWindow, "隱私保護協議", kPrivacyAgreement);

// Reads the control's text back and writes it out longer, so a fixed label such as the server
// status keeps its wording and gains the result behind it. The added bytes must be in the encoding
// that Text returns; a second call adds to the first.
void Append(crt::Form& form, const char* control, std::string_view ansi) {
  form.SetText(control, form.Text(control) + std::string(ansi));
}

using Handler = void (*)(Launcher&);

// Opens one of the agreement windows modally, its events bound to the given operations.
void OpenAgreement(Launcher& l, const crt::FormLayout& layout, Handler created, Handler agree, Handler disagree) {
  l.agreementWindow.reset();
  // The form has to be in the shared slot before it is shown, because the created and closing
  // handlers reach it through l.agreementWindow and do nothing when that is empty.
  l.agreementWindow = l.backend.MakeForm(layout);
  crt::Form& w = *l.agreementWindow;
  Launcher* lp = &l;
  w.On(layout.name, crt::Event::Created, [lp, created] { created(*lp); });
  w.On(kAgreeButton, crt::Event::Click, [lp, agree] { agree(*lp); });
  w.On(kDisagreeButton, crt::Event::Click, [lp, disagree] { disagree(*lp); });
  // Shown only after the three handlers are bound, so that the creation event finds its handler.
  w.ShowModal();
}

// Closes the form but keeps the object, since this runs inside a click handler of that same form.
// The object is released when OpenAgreement next resets the slot.
void CloseAgreement(Launcher& l) {
  if (l.agreementWindow) l.agreementWindow->Close();
}

}  // namespace

// The initialiser list leaves accountClient out: Lnc_BindLauncherWindow fills it, and must run
// before the creation event uses it.
Launcher::Launcher(crt::Backend& backend, crt::Form& window, std::string runDir, LauncherSettings settings)
    : backend(backend), window(window), sys(backend.system()), runDir(std::move(runDir)), settings(std::move(settings)) {}

const crt::FormLayout& Lnc_LauncherWindowLayout() { return kLauncherLayout; }
const crt::FormLayout& Lnc_AgreementWindowLayout() { return kAgreementLayout; }
const crt::FormLayout& Lnc_PrivacyWindowLayout() { return kPrivacyLayout; }

void Lnc_BindLauncherWindow(Launcher& l) {
  l.accountClient = l.sys.MakeTcpClient();
  // The handlers keep this raw pointer, so the Launcher must stay at its address for as long as
  // the window or the connection can deliver events.
  Launcher* lp = &l;
  l.accountClient->OnData([lp](std::string_view bytes) { Lnc_AccountServer_DataArrived(*lp, bytes); });
  crt::Form& f = l.window;
  f.On(kLauncherWindow, crt::Event::Created, [lp] { Lnc_LauncherWindow_Created(*lp); });
  f.On(kLauncherWindow, crt::Event::TrayClick, [lp] { Lnc_LauncherWindow_TrayEvent(*lp, 1); });
  f.On(kLauncherWindow, crt::Event::TrayDoubleClick, [lp] { Lnc_LauncherWindow_TrayEvent(*lp, 2); });
  f.On(kLauncherWindow, crt::Event::TrayContext, [lp] { Lnc_LauncherWindow_TrayEvent(*lp, 3); });
  f.On(kStartGameButton, crt::Event::Click, [lp] { Lnc_StartGameButton_Click(*lp); });
  f.On(kWebsiteButton, crt::Event::Click, [lp] { Lnc_WebsiteButton_Click(*lp); });
  f.On(kAccountButton, crt::Event::Click, [lp] { Lnc_AccountButton_Click(*lp); });
  f.On(kAgreementButton, crt::Event::Click, [lp] { Lnc_AgreementButton_Click(*lp); });
  f.On(kPrivacyButton, crt::Event::Click, [lp] { Lnc_PrivacyButton_Click(*lp); });
  f.On(kCloseButton, crt::Event::Click, [lp] { Lnc_CloseButton_Click(*lp); });
  f.On(kHideButton, crt::Event::Click, [lp] { Lnc_HideButton_Click(*lp); });
}

void Lnc_LauncherWindow_Created(Launcher& l) {
  const LauncherSettings& s = l.settings;
  // The second attempt is made only when the first one fails.
  const bool connected = l.accountClient->Connect(s.serverAddress, s.serverPort) ||
                         l.accountClient->Connect(s.serverAddress, s.serverPort);
  if (!connected) {
    const std::string failed = os::Big5("服務器連接失敗");
    Append(l.window, kServerStatusLabel, failed);
    l.sys.MessageBox(failed, {}, crt::Buttons::Ok, crt::Icon::None);
    // Returning here skips the copy check and the saves reset, so a launcher that cannot connect
    // leaves the saves alone.
    l.window.Close();
    return;
  }
  Append(l.window, kServerStatusLabel, os::Big5("通訊正常"));
  l.window.SetText(kSiteBrowser, s.webPage);
  l.window.SetText(kBlankBrowser, "");
  // The limit is 1 because this running program counts as one itself. The check comes before the
  // saves reset, so a second copy ends without deleting anything.
  if (l.sys.CountProcessesNamed(l.sys.ProgramFileName()) > 1) {
    l.sys.MessageBox(os::Big5("不可重複運行登錄器.....  "), {}, crt::Buttons::Ok, crt::Icon::Exclamation);
    l.sys.EndProgram(0);
    return;
  }
  l.window.CutOutline();
  if (Lnc_SavesResetDue(l.runDir)) Lnc_ResetSaves(l.runDir);
}

// Gives midnight at the start of 1 November 2026 in the machine's own time zone, so the instant
// differs between zones. tm_year counts from 1900 (126 here) and tm_mon from 0; tm_isdst of -1
// lets mktime work out daylight saving.
std::time_t Lnc_SavesResetTime() {
  std::tm cut{};
  cut.tm_year = 2026 - 1900;
  cut.tm_mon = 10;  // November
  cut.tm_mday = 1;
  cut.tm_isdst = -1;
  return std::mktime(&cut);
}

// Goes by the file's modification time in whole seconds. A file last written on 31 October 2026 is
// due, and so is one written at exactly 00:00:00 on 1 November; one second later is not. A file
// that cannot be examined, for instance because it does not exist, also counts as due.
bool Lnc_SavesResetDue(const std::string& runDir) {
  struct stat st {};
  if (stat((runDir + "/" + kSavesFile).c_str(), &st) != 0) return true;
  return st.st_mtim.tv_sec <= Lnc_SavesResetTime();
}

void Lnc_ResetSaves(const std::string& runDir) {
  std::error_code ec;  // a folder in use stays; nothing is reported
  // Deletes the folder with everything in it. The error_code form does not throw on a file system
  // error, and a folder that does not exist is no error.
  std::filesystem::remove_all(runDir + "/" + kSavesFolder, ec);
}

void Lnc_StartGameButton_Click(Launcher& l) {
  // A missing or damaged archive, and a client that cannot start, are not reported.
  crt::UnpackArchive(l.runDir + "/" + kGameUpdateArchive, l.runDir);
  // Started after the unpacking, so the client runs with the files the archive brought. The window
  // is hidden next, whatever came of either step.
  l.sys.StartProgram(l.runDir + "/" + kLauncherClientProgram);
  Lnc_HideIntoTray(l);
}

void Lnc_HideIntoTray(Launcher& l) {
  // Without a notification area there would be no icon to bring a hidden window back, so it is
  // minimized and stays reachable.
  if (!l.window.TrayAvailable()) {
    l.window.Minimize();
    return;
  }
  l.window.SetVisible(false);
  l.window.AddTrayIcon(kTrayTip);
}

void Lnc_HideButton_Click(Launcher& l) {
  l.window.CutOutline();
  Lnc_HideIntoTray(l);
}

// Event 1 is a click, 2 a double click and 3 the context request, as bound in
// Lnc_BindLauncherWindow. All three show the window, but only the click takes the icon away.
void Lnc_LauncherWindow_TrayEvent(Launcher& l, int event) {
  if (event == 1) l.window.RemoveTrayIcon();
  l.window.SetVisible(true);
}

// An address from the settings file has already passed the http/https check in Lnc_ParseSettings.
void Lnc_WebsiteButton_Click(Launcher& l) { l.sys.OpenUrl(l.settings.webPage); }

void Lnc_AccountButton_Click(Launcher& l) { Lnc_AccountWindow_Open(l); }

void Lnc_AgreementButton_Click(Launcher& l) {
  OpenAgreement(l, kAgreementLayout, Lnc_AgreementWindow_Created, Lnc_AgreementAgree_Click,
                Lnc_AgreementDisagree_Click);
}

void Lnc_PrivacyButton_Click(Launcher& l) {
  OpenAgreement(l, kPrivacyLayout, Lnc_PrivacyWindow_Created, Lnc_PrivacyAgree_Click, Lnc_PrivacyDisagree_Click);
}

void Lnc_AgreementWindow_Created(Launcher& l) {
  if (l.agreementWindow) l.agreementWindow->CutOutline();
}
void Lnc_PrivacyWindow_Created(Launcher& l) { Lnc_AgreementWindow_Created(l); }

void Lnc_AgreementAgree_Click(Launcher& l) { CloseAgreement(l); }
void Lnc_PrivacyAgree_Click(Launcher& l) { CloseAgreement(l); }

// The modal agreement window is closed first, then the launcher window behind it. No confirmation
// is asked, unlike with the close button.
void Lnc_AgreementDisagree_Click(Launcher& l) {
  CloseAgreement(l);
  l.window.Close();
}
void Lnc_PrivacyDisagree_Click(Launcher& l) { Lnc_AgreementDisagree_Click(l); }

void Lnc_CloseButton_Click(Launcher& l) {
  const crt::Answer a = l.sys.MessageBox(os::Big5("確認要關閉登錄器嗎ˋ"), os::Big5("關閉登錄器"), crt::Buttons::YesNo,
                                         crt::Icon::None);
  // Any answer other than Yes keeps the launcher open.
  if (a == crt::Answer::Yes) l.window.Close();
}
