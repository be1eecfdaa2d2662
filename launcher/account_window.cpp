// The account window: sign-up and password change on two tab pages, each with its captcha.
// The forms are checked in a fixed order; a request goes enciphered to the account server over
// a fresh connection, in one send; the replies arrive on the launcher window's connection.

#include <random>
#include <string>

#include "engine/platform/os/text.h"
#include "launcher/launcher.h"

namespace {

using crt::Kind;
constexpr crt::CodePage kGbk = crt::CodePage::Gbk;

// The sign-up page's texts are Big5 (the closing "ㄩ" of the field labels is A3 BA, which the
// screen shows as the full-width colon it stands for); the change page's are code page 936 bytes,
// which the window is given when it is made and shows as such.
const crt::FormLayout kAccountLayout{
    kAccountWindow, "賬號管理", 50, 50, 411, 346,
    {
        {kAccountTabs, Kind::Tabs, 0, 0, 408, 344},
        {kSignUpPage, Kind::GroupBox, 0, 24, 408, 304, "賬號註冊", {}, {}, kAccountTabs},
        {kChangePage, Kind::GroupBox, 0, 24, 408, 304, "密碼修改", {}, {}, kAccountTabs},
        // Sign-up.
        {"SignUpAccountLabel", Kind::Label, 8, 16, 64, 35, "  賬號ㄩ", {}, {}, kSignUpPage},
        {kSignUpAccountEdit, Kind::Edit, 80, 24, 180, 25, "", {}, {}, kSignUpPage},
        {"SignUpPasswordLabel", Kind::Label, 8, 72, 64, 16, "  密碼ㄩ", {}, {}, kSignUpPage},
        {kSignUpPasswordEdit, Kind::PasswordEdit, 80, 64, 180, 25, "", {}, {}, kSignUpPage},
        {"SignUpConfirmLabel", Kind::Label, 8, 104, 64, 24, "確認密碼ㄩ", {}, {}, kSignUpPage},
        {kSignUpConfirmEdit, Kind::PasswordEdit, 80, 104, 180, 25, "", {}, {}, kSignUpPage},
        {"SignUpCaptchaTitle", Kind::Label, 24, 136, 48, 28, "驗證碼ㄩ", {}, {}, kSignUpPage},
        {kSignUpCaptchaLabel, Kind::Label, 80, 136, 64, 24, "", {}, {}, kSignUpPage},
        {kSignUpCaptchaEdit, Kind::Edit, 144, 136, 120, 25, "", {}, {}, kSignUpPage},
        {"SignUpRuleLabel", Kind::Label, 264, 64, 112, 64, "密碼只能為6-15位的數字和英文字母組合！", {}, {}, kSignUpPage},
        {"SignUpCaseLabel", Kind::Label, 264, 136, 112, 24, "需要區分大小寫!", {}, {}, kSignUpPage},
        {kServerStateLabel, Kind::Label, 8, 192, 368, 24, "", {}, {}, kSignUpPage},
        {kSignUpButton, Kind::Button, 120, 232, 64, 33, "註冊", {}, {}, kSignUpPage},
        {kClearButton, Kind::Button, 192, 232, 72, 33, "清空", {}, {}, kSignUpPage},
        {kSignUpCloseButton, Kind::Button, 0, 269, 408, 32, "關閉", {}, {}, kSignUpPage},
        // Password change (texts: code page 936, set when the window is made; its edits keep the
        // player's Big5).
        {"ChangeAccountLabel", Kind::Label, 13, 16, 61, 32, "", {}, {}, kChangePage, kGbk},
        {kChangeAccountEdit, Kind::Edit, 81, 18, 180, 25, "", {}, {}, kChangePage},
        {"OldPasswordLabel", Kind::Label, 19, 62, 61, 33, "", {}, {}, kChangePage, kGbk},
        {kOldPasswordEdit, Kind::PasswordEdit, 81, 68, 180, 25, "", {}, {}, kChangePage},
        {"NewPasswordLabel", Kind::Label, 25, 117, 53, 24, "", {}, {}, kChangePage, kGbk},
        {kNewPasswordEdit, Kind::PasswordEdit, 81, 115, 180, 25, "", {}, {}, kChangePage},
        {"ConfirmNewPasswordLabel", Kind::Label, 8, 168, 72, 24, "", {}, {}, kChangePage, kGbk},
        {kConfirmNewPasswordEdit, Kind::PasswordEdit, 81, 168, 180, 25, "", {}, {}, kChangePage},
        // Four characters and the colon's full width: it ends where the captcha digits begin, under
        // the new password's label.
        {"ChangeCaptchaTitle", Kind::Label, 25, 214, 48, 24, "", {}, {}, kChangePage, kGbk},
        {kChangeCaptchaLabel, Kind::Label, 73, 214, 64, 24, "", {}, {}, kChangePage},
        {kChangeCaptchaEdit, Kind::Edit, 137, 214, 120, 24, "", {}, {}, kChangePage},
        {"ChangeRuleLabel", Kind::Label, 272, 120, 112, 72, "", {}, {}, kChangePage, kGbk},
        {"ChangeCaseLabel", Kind::Label, 256, 216, 112, 24, "", {}, {}, kChangePage, kGbk},
        {kChangePasswordButton, Kind::Button, 136, 240, 120, 33, "", {}, {}, kChangePage, kGbk},
        {kChangeCloseButton, Kind::Button, 0, 272, 408, 32, "", {}, {}, kChangePage, kGbk},
    }};

// The change page's captions, as code page 936 bytes.
struct Caption936 {
  const char* control;
  const char* utf8;
};
constexpr Caption936 kChangeCaptions[] = {
    {"ChangeAccountLabel", "帐号："},          {"OldPasswordLabel", "旧密码："},
    {"NewPasswordLabel", "新密码："},          {"ConfirmNewPasswordLabel", "确认新密码："},
    {"ChangeCaptchaTitle", "验证码："},        {"ChangeRuleLabel", "密码只能为6-15位的数字和英文字母组合！"},
    {"ChangeCaseLabel", "需要区分大小写!"},   {kChangePasswordButton, "确认修改"},
    {kChangeCloseButton, "关闭"},
};

// The tags between the request's fields: "(注册)" and "(改密)" in code page 936.
constexpr const char* kSignUpTag = "\x28\xD7\xA2\xB2\xE1\x29";
constexpr const char* kChangeTag = "\x28\xB8\xC4\xC3\xDC\x29";

std::string Gbk(std::string_view utf8) {
  std::string out;
  os::Convert(os::kCpUtf8, os::kCpGbk, utf8, out);
  return out;
}

void DrawCaptcha(Launcher& l, const char* label) {
  static std::mt19937 random{std::random_device{}()};
  const int captcha = l.captchaSource ? l.captchaSource() : std::uniform_int_distribution<int>(1000, 9999)(random);
  l.accountWindow->SetText(label, std::to_string(captcha));
}

void Say(Launcher& l, const char* utf8) { l.sys.MessageBox(os::Big5(utf8), {}, crt::Buttons::Ok, crt::Icon::None); }

void Reconnect(Launcher& l) {
  if (l.accountClient) l.accountClient->Connect(l.settings.serverAddress, l.settings.serverPort);
}

// One send of the enciphered request; the request's bytes are never written anywhere else.
void SendRequest(Launcher& l, const std::string& request) {
  if (l.accountClient) l.accountClient->Send(Lnc_EncipherRequest(l, request));
}

}  // namespace

const crt::FormLayout& Lnc_AccountWindowLayout() { return kAccountLayout; }

void Lnc_AccountWindow_Open(Launcher& l) {
  l.accountWindow.reset();
  l.accountWindow = l.backend.MakeForm(kAccountLayout);
  crt::Form& w = *l.accountWindow;
  for (const Caption936& c : kChangeCaptions) w.SetText(c.control, Gbk(c.utf8));
  Launcher* lp = &l;
  w.On(kAccountWindow, crt::Event::Created, [lp] { Lnc_AccountWindow_Created(*lp); });
  w.On(kSignUpButton, crt::Event::Click, [lp] { Lnc_SignUpButton_Click(*lp); });
  w.On(kClearButton, crt::Event::Click, [lp] { Lnc_ClearButton_Click(*lp); });
  w.On(kSignUpCloseButton, crt::Event::Click, [lp] { Lnc_SignUpCloseButton_Click(*lp); });
  w.On(kChangeCloseButton, crt::Event::Click, [lp] { Lnc_ChangeCloseButton_Click(*lp); });
  w.On(kAccountTabs, crt::Event::Click, [lp] { Lnc_AccountTabs_Click(*lp); });
  w.On(kChangePasswordButton, crt::Event::Click, [lp] { Lnc_ChangePasswordButton_Click(*lp); });
  w.ShowModal();
}

void Lnc_AccountWindow_Created(Launcher& l) {
  crt::Form& w = *l.accountWindow;
  DrawCaptcha(l, kSignUpCaptchaLabel);
  DrawCaptcha(l, kChangeCaptchaLabel);
  if (!l.accountClient || !l.accountClient->Connect(l.settings.serverAddress, l.settings.serverPort)) {
    w.SetText(kServerStateLabel, os::Big5("服務器連接失敗，請重新啟動或者聯繫管理員ㄐ"));
    return;
  }
  w.SetText(kServerStateLabel, os::Big5("服務器通訊正常ㄐ"));
  w.SetTabText(kAccountTabs, 0, os::Big5("賬號註冊"));
  w.SetTabText(kAccountTabs, 1, os::Big5("密碼修改"));
}

void Lnc_SignUpButton_Click(Launcher& l) {
  crt::Form& w = *l.accountWindow;
  Reconnect(l);
  const std::string captcha = w.Text(kSignUpCaptchaEdit);
  const std::string account = w.Text(kSignUpAccountEdit), password = w.Text(kSignUpPasswordEdit),
                    confirm = w.Text(kSignUpConfirmEdit);
  if (captcha.empty() || captcha != w.Text(kSignUpCaptchaLabel)) return Say(l, "驗證碼錯誤ㄐ");
  if (account.empty()) return Say(l, "賬號不能為空ㄐ");
  if (password.empty()) return Say(l, "密碼不能為空ㄐ");
  if (confirm.empty()) return Say(l, "確認密碼不能為空ㄐ");
  if (password != confirm) {
    Say(l, "兩次密碼不一致，請重新輸入ㄐ");
    w.SetText(kSignUpPasswordEdit, "");
    w.SetText(kSignUpConfirmEdit, "");
    return;
  }
  if (account.size() < 6 || account.size() > 25) return Say(l, "賬號字數與規則不符ㄐ");
  if (password.size() < 6 || password.size() > 25) return Say(l, "賬號位數與規則不符ㄐ");
  SendRequest(l, account + kSignUpTag + password);
  DrawCaptcha(l, kSignUpCaptchaLabel);
}

void Lnc_ClearButton_Click(Launcher& l) {
  crt::Form& w = *l.accountWindow;
  for (const char* edit : {kSignUpPasswordEdit, kSignUpAccountEdit, kSignUpConfirmEdit}) w.SetText(edit, "");
}

void Lnc_SignUpCloseButton_Click(Launcher& l) { l.accountWindow->Close(); }
void Lnc_ChangeCloseButton_Click(Launcher& l) { l.accountWindow->Close(); }
void Lnc_AccountTabs_Click(Launcher&) {}

void Lnc_ChangePasswordButton_Click(Launcher& l) {
  crt::Form& w = *l.accountWindow;
  Reconnect(l);
  const std::string captcha = w.Text(kChangeCaptchaEdit);
  const std::string account = w.Text(kChangeAccountEdit), old = w.Text(kOldPasswordEdit),
                    fresh = w.Text(kNewPasswordEdit), confirm = w.Text(kConfirmNewPasswordEdit);
  if (captcha.empty() || captcha != w.Text(kChangeCaptchaLabel)) Say(l, "驗證碼錯誤ㄐ");
  else if (account.empty()) Say(l, "請輸入遊戲賬號ㄐ");
  else if (old.empty()) Say(l, "請輸入原密碼ㄐ");
  else if (fresh.empty() || confirm.empty()) Say(l, "請輸入6位以上新密碼ㄐ");
  else if (fresh != confirm) return Say(l, "兩次密碼不同，請重新輸入ㄐ");
  else SendRequest(l, account + kChangeTag + old + kChangeTag + fresh);
  DrawCaptcha(l, kChangeCaptchaLabel);
}
