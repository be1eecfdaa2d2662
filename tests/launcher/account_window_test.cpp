// The account window on the headless run time: its two pages and their texts, the sign-up and
// password-change form rules in their order with the captchas they keep or renew, and the
// bytes that reach the account server (one enciphered send per request, nothing else).

#include "engine/platform/os/text.h"
#include "tests/launcher/launcher_fixture.h"

namespace qvtest {
namespace {

// These tests open the account window through the launcher's account button, fill its fields,
// press its buttons and read back the labels, the message boxes and what the fake server received.
// Open replaces the captcha source before starting the launcher, so captchas come from a counter.
// The two form tests run their table rows in order against one window, so each row takes its
// captcha and counts just before its click and judges only the change.
class AccountWindow : public LauncherTest {
 protected:
  void Open() {
    // Counting up makes every draw different, so comparing label texts tells a renewed captcha
    // from a kept one.
    launcher().captchaSource = [this] { return nextCaptcha_++; };
    Start();
    form().Click(kAccountButton);
    ASSERT_NE(launcher().accountWindow, nullptr);
  }
  // Fetches the window from the launcher at each call. The cast does not check for null, so the
  // window must have been opened first.
  crt::headless::HeadlessForm& win() {
    return static_cast<crt::headless::HeadlessForm&>(*launcher().accountWindow);
  }
  int nextCaptcha_ = 1000;
  // Gives an empty string when no message was shown, because back() on an empty list is undefined.
  std::string LastMessage() { return sys().messages().empty() ? std::string() : sys().messages().back().text; }
  void Fill(std::initializer_list<std::pair<const char*, std::string>> fields) {
    for (const auto& [edit, text] : fields) win().SetText(edit, text);
  }
};

// The window mixes code pages: some texts of the password page are expected in GBK through this
// helper, the others in Big5.
std::string Gbk(std::string_view utf8) {
  std::string out;
  os::Convert(os::kCpUtf8, os::kCpGbk, utf8, out);
  return out;
}

TEST_F(AccountWindow, OpensOnTwoPagesWithTheirTextsAndTheServerState) {
  Open();
  EXPECT_EQ(win().modalShows(), 1);
  const crt::FormLayout& layout = win().layout();
  EXPECT_EQ(layout.w, 411);
  EXPECT_EQ(layout.h, 346);
  EXPECT_EQ(win().TabText(kAccountTabs, 0), os::Big5("賬號註冊"));
  EXPECT_EQ(win().TabText(kAccountTabs, 1), os::Big5("密碼修改"));
  // Asking for a third page gives an empty text, which shows that there are only two.
  EXPECT_EQ(win().TabText(kAccountTabs, 2), "");
  EXPECT_EQ(win().Text("SignUpAccountLabel"), os::Big5("  賬號ㄩ"));
  // Two blanks and two double-byte characters take 6 bytes, so the rest is the last character
  // alone. The odd letter ending the literal is what yields these bytes in Big5; a real full-width
  // colon there would convert to others.
  EXPECT_EQ(win().Text("SignUpAccountLabel").substr(6), "\xA3\xBA") << "the closing character is A3 BA";
  EXPECT_EQ(win().Text("ChangeAccountLabel"), Gbk("帐号："));
  EXPECT_EQ(win().Text(kChangePasswordButton), Gbk("确认修改"));
  EXPECT_EQ(win().Text(kServerStateLabel), os::Big5("服務器通訊正常ㄐ"));
  for (const char* label : {kSignUpCaptchaLabel, kChangeCaptchaLabel}) {
    const int captcha = std::stoi(win().Text(label));
    EXPECT_GE(captcha, 1000);
    EXPECT_LE(captcha, 9999);
  }
}

TEST_F(AccountWindow, AnUnreachableServerIsSaidAndTheTabsKeepTheirNames) {
  Start();
  // Turned off only after Start, because a launcher that finds no server at start-up closes
  // itself. That is also why Open is not used here.
  sys().server().accepting = false;
  form().Click(kAccountButton);
  EXPECT_EQ(win().Text(kServerStateLabel), os::Big5("服務器連接失敗，請重新啟動或者聯繫管理員ㄐ"));
  EXPECT_EQ(win().TabText(kAccountTabs, 0), os::Big5("賬號註冊"));
}

TEST_F(AccountWindow, SignUpChecksItsRulesInOrderAndSendsOneEncipheredRequest) {
  Open();
  struct Case {
    const char* name;
    bool rightCaptcha;
    std::string account, password, confirm;
    const char* message;  // nullptr: sent
  };
  // Has fewer characters than the row of 26 letters but more bytes, and expects the same refusal.
  const std::string chinese = os::Big5("帳號帳號帳號帳號帳號帳號帳號");  // 14 characters, 28 bytes
  // The rows with one empty password also hold unequal passwords, yet expect the message for the
  // empty field, so the empty checks must come before the comparison.
  const Case cases[] = {
      {"wrong captcha", false, "player01", "secret1", "secret1", "驗證碼錯誤ㄐ"},
      {"no account", true, "", "secret1", "secret1", "賬號不能為空ㄐ"},
      {"no password", true, "player01", "", "secret1", "密碼不能為空ㄐ"},
      {"no confirmation", true, "player01", "secret1", "", "確認密碼不能為空ㄐ"},
      {"passwords differ", true, "p", "secret1", "secret2", "兩次密碼不一致，請重新輸入ㄐ"},
      {"account of 26 bytes", true, std::string(26, 'a'), "secret", "secret", "賬號字數與規則不符ㄐ"},
      {"Chinese account of 28 bytes", true, chinese, "secret", "secret", "賬號字數與規則不符ㄐ"},
      {"password of 5 bytes", true, "player01", "short", "short", "賬號位數與規則不符ㄐ"},
      {"sent", true, "player01", "secret1", "secret1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string captcha = win().Text(kSignUpCaptchaLabel);
    const std::size_t sent = sys().server().sent.size(), connects = sys().server().connectTries;
    // The counter starts at 1000, so "0" can never be the right captcha.
    Fill({{kSignUpCaptchaEdit, c.rightCaptcha ? captcha : "0"},
          {kSignUpAccountEdit, c.account},
          {kSignUpPasswordEdit, c.password},
          {kSignUpConfirmEdit, c.confirm}});
    win().Click(kSignUpButton);
    // Holds for refused rows as well: each press makes one connection try, whatever the rules then
    // say.
    EXPECT_EQ(static_cast<std::size_t>(sys().server().connectTries), connects + 1) << "a fresh connection";
    if (c.message != nullptr) {
      EXPECT_EQ(LastMessage(), os::Big5(c.message));
      EXPECT_EQ(sys().server().sent.size(), sent);
      EXPECT_EQ(win().Text(kSignUpCaptchaLabel), captcha) << "a refusal keeps the captcha";
      continue;
    }
    ASSERT_EQ(sys().server().sent.size(), sent + 1);
    // Account, tag and password are joined and enciphered as one text; captcha and confirmation
    // are not sent. The escape \x29 ends at the s, which is no hex digit. A password beginning
    // with a digit or a to f would be read into the escape, so split the literal there.
    EXPECT_EQ(sys().server().sent.back(), Lnc_Rc4Crypt("player01\x28\xD7\xA2\xB2\xE1\x29secret1", "57wuzelori57"));
    EXPECT_EQ(win().Text(kSignUpAccountEdit), "player01") << "the fields keep their texts";
    EXPECT_NE(win().Text(kSignUpCaptchaLabel), captcha) << "a send draws a new captcha";
  }
  // After unequal passwords both password fields are empty.
  Fill({{kSignUpCaptchaEdit, win().Text(kSignUpCaptchaLabel)}, {kSignUpPasswordEdit, "a1"}, {kSignUpConfirmEdit, "b2"}});
  win().Click(kSignUpButton);
  EXPECT_EQ(win().Text(kSignUpPasswordEdit), "");
  EXPECT_EQ(win().Text(kSignUpConfirmEdit), "");
  win().Click(kClearButton);
  EXPECT_EQ(win().Text(kSignUpAccountEdit), "");
}

TEST_F(AccountWindow, PasswordChangeRenewsItsCaptchaAfterSendsAndRefusalsButNotAfterUnequalPasswords) {
  Open();
  struct Case {
    const char* name;
    bool rightCaptcha;
    std::string account, old, fresh, confirm;
    const char* message;  // nullptr: sent
    // Compared both ways below, so a captcha that is kept when it should change fails just like
    // the opposite.
    bool newCaptcha;
  };
  // The row of one-byte passwords expects a send: this page refuses empty passwords but not short
  // ones, unlike sign-up, which refuses 5 bytes.
  const Case cases[] = {
      {"wrong captcha", false, "player01", "old123", "new456", "new456", "驗證碼錯誤ㄐ", true},
      {"no account", true, "", "old123", "new456", "new456", "請輸入遊戲賬號ㄐ", true},
      {"no old password", true, "player01", "", "new456", "new456", "請輸入原密碼ㄐ", true},
      {"no new password", true, "player01", "old123", "", "new456", "請輸入6位以上新密碼ㄐ", true},
      {"no confirmation", true, "player01", "old123", "new456", "", "請輸入6位以上新密碼ㄐ", true},
      {"passwords differ", true, "player01", "old123", "new456", "new457", "兩次密碼不同，請重新輸入ㄐ", false},
      {"one-byte passwords are sent", true, "player01", "o", "n", "n", nullptr, true},
      {"sent", true, "player01", "old123", "new456", "new456", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string captcha = win().Text(kChangeCaptchaLabel);
    const std::size_t sent = sys().server().sent.size(), shown = sys().messages().size();
    Fill({{kChangeCaptchaEdit, c.rightCaptcha ? captcha : "0"},
          {kChangeAccountEdit, c.account},
          {kOldPasswordEdit, c.old},
          {kNewPasswordEdit, c.fresh},
          {kConfirmNewPasswordEdit, c.confirm}});
    win().Click(kChangePasswordButton);
    EXPECT_EQ(win().Text(kChangeCaptchaLabel) != captcha, c.newCaptcha);
    if (c.message != nullptr) {
      EXPECT_EQ(LastMessage(), os::Big5(c.message));
      EXPECT_EQ(sys().server().sent.size(), sent);
    } else {
      // A send shows nothing by itself.
      EXPECT_EQ(sys().messages().size(), shown);
      ASSERT_EQ(sys().server().sent.size(), sent + 1);
      // A separate string ends its last escape at the closing quote, so no password can run into
      // it. The tag stands twice in the request: player01, tag, old123, tag, new456.
      const std::string tag = "\x28\xB8\xC4\xC3\xDC\x29";
      EXPECT_EQ(sys().server().sent.back(), Lnc_Rc4Crypt(c.account + tag + c.old + tag + c.fresh, "57wuzelori57"));
    }
  }
}

TEST_F(AccountWindow, TheCloseButtonsCloseItAndARepliesStillShowAfterwards) {
  Open();
  win().Click(kSignUpCloseButton);
  EXPECT_TRUE(win().closed());
  // The reply arrives when the window is already closed, so showing its message must not depend on
  // an open window.
  sys().ServerSends("\xD7\xA2\xB2\xE1\xB3\xC9\xB9\xA6");
  EXPECT_EQ(LastMessage(), os::Big5("註冊成功ㄐ"));
  form().Click(kAccountButton);
  win().Click(kChangeCloseButton);
  EXPECT_TRUE(win().closed());
}

}  // namespace
}  // namespace qvtest
