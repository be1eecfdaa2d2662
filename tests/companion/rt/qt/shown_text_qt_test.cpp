// What the companion programs' windows and message boxes show on the Qt 6 Widgets backend
// (offscreen platform), read back from the widgets themselves: every text through the code page
// it is stored in (code page 936 as GBK, Big5 as Big5), and the sign-up rule wrapped inside its
// page.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "companion/rt/qt/qt_backend.h"
#include "engine/platform/os/text.h"
#include "launcher/launcher.h"
#include "quickstart/starter.h"
#include "tests/support/test_env.h"

namespace {

struct ShownBox {
  std::string caption, text;  // UTF-8, as Qt holds them
};

class ShownTextQt : public ::testing::Test {
 protected:
  ShownTextQt() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    backend_ = std::make_unique<crt::qt::QtBackend>(argc_, argv_, game_.str());
    // Message boxes are read and answered "No" (or OK) as they appear.
    boxReader_ = std::make_unique<QTimer>();
    boxReader_->setInterval(5);
    QObject::connect(boxReader_.get(), &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          boxes_.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
          if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
          else box->accept();
        }
    });
    boxReader_->start();
  }
  ~ShownTextQt() override {
    boxReader_.reset();
    launcher_.reset();
    form_.reset();
    backend_.reset();
  }
  void MakeLauncher() {
    form_ = backend_->MakeForm(Lnc_LauncherWindowLayout());
    LauncherSettings settings;
    settings.serverPort = 1;  // nothing listens: the account window says so at once
    launcher_ = std::make_unique<Launcher>(*backend_, *form_, game_.str(), settings);
    Lnc_BindLauncherWindow(*launcher_);
  }

  qvtest::TempDir game_;
  int argc_ = 1;
  char name_[16] = "shown_text_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<crt::qt::QtBackend> backend_;
  std::unique_ptr<QTimer> boxReader_;
  std::vector<ShownBox> boxes_;
  std::unique_ptr<crt::Form> form_;
  std::unique_ptr<Launcher> launcher_;
};

std::string LabelText(QWidget* window, const char* name) {
  auto* l = window->findChild<QLabel*>(QString::fromLatin1(name));
  return l != nullptr ? l->text().toStdString() : "<no " + std::string(name) + ">";
}
std::string ButtonText(QWidget* window, const char* name) {
  auto* b = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
  return b != nullptr ? b->text().toStdString() : "<no " + std::string(name) + ">";
}

TEST_F(ShownTextQt, TheAccountWindowShowsBothPagesInTheirOwnCodePages) {
  MakeLauncher();
  bool inspected = false;
  std::function<void()> inspect = [&] {
    crt::Form* account = launcher_->accountWindow.get();
    QWidget* w = account != nullptr ? crt::qt::QtBackend::Window(*account) : nullptr;
    if (w == nullptr || !w->isVisible() || account->Text(kServerStateLabel).empty()) {
      QTimer::singleShot(5, inspect);
      return;
    }
    inspected = true;
    // The password-change page: code page 936.
    const std::pair<const char*, const char*> change[] = {
        {"ChangeAccountLabel", "帐号："},      {"OldPasswordLabel", "旧密码："},
        {"NewPasswordLabel", "新密码："},      {"ConfirmNewPasswordLabel", "确认新密码："},
        {"ChangeCaptchaTitle", "验证码："},    {"ChangeRuleLabel", "密码只能为6-15位的数字和英文字母组合！"},
        {"ChangeCaseLabel", "需要区分大小写!"}};
    for (const auto& [name, shown] : change) EXPECT_EQ(LabelText(w, name), shown) << name;
    EXPECT_EQ(ButtonText(w, kChangePasswordButton), "确认修改");
    EXPECT_EQ(ButtonText(w, kChangeCloseButton), "关闭");
    // The program still reads its own bytes back.
    EXPECT_EQ(account->Text("ChangeAccountLabel"), crt::StoredText("帐号：", crt::CodePage::Gbk));
    // The sign-up page: Big5, its closing colons stored as code-page-936 pairs.
    const std::pair<const char*, const char*> signUp[] = {
        {"SignUpAccountLabel", "  賬號："},   {"SignUpPasswordLabel", "  密碼："},
        {"SignUpConfirmLabel", "確認密碼："}, {"SignUpCaptchaTitle", "驗證碼："},
        {"SignUpRuleLabel", "密碼只能為6-15位的數字和英文字母組合！"},
        {"SignUpCaseLabel", "需要區分大小寫!"},
        {kServerStateLabel, "服務器連接失敗，請重新啟動或者聯繫管理員！"}};
    for (const auto& [name, shown] : signUp) EXPECT_EQ(LabelText(w, name), shown) << name;
    EXPECT_EQ(account->Text("SignUpAccountLabel"), os::Big5("  賬號ㄩ"));
    auto* tabs = w->findChild<QTabWidget*>(QString::fromLatin1(kAccountTabs));
    if (tabs != nullptr && tabs->count() == 2) {
      EXPECT_EQ(tabs->tabText(0).toStdString(), "賬號註冊");
      EXPECT_EQ(tabs->tabText(1).toStdString(), "密碼修改");
    } else {
      ADD_FAILURE() << "no tab control of two pages";
    }
    EXPECT_EQ(w->windowTitle().toStdString(), "賬號管理");
    // The rule texts wrap inside their boxes, which lie inside the page.
    for (const char* name : {"SignUpRuleLabel", "ChangeRuleLabel"}) {
      auto* rule = w->findChild<QLabel*>(QString::fromLatin1(name));
      if (rule == nullptr) {
        ADD_FAILURE() << name;
        continue;
      }
      EXPECT_TRUE(rule->wordWrap()) << name;
      EXPECT_LE(rule->heightForWidth(rule->width()), rule->height()) << name;
      const QRect onWindow(rule->mapTo(w, QPoint(0, 0)), rule->size());
      EXPECT_TRUE(w->rect().contains(onWindow)) << name;
    }
    // A field's caption, widened to its whole text, ends before the field beside it: the colon of
    // a captcha's caption is not hidden under the captcha's digits.
    const std::pair<const char*, const char*> beside[] = {{"SignUpCaptchaTitle", kSignUpCaptchaLabel},
                                                          {"ChangeCaptchaTitle", kChangeCaptchaLabel},
                                                          {"NewPasswordLabel", kNewPasswordEdit},
                                                          {"ConfirmNewPasswordLabel", kConfirmNewPasswordEdit}};
    for (const auto& [caption, field] : beside) {
      auto* c = w->findChild<QLabel*>(QString::fromLatin1(caption));
      auto* f = w->findChild<QWidget*>(QString::fromLatin1(field));
      if (c == nullptr || f == nullptr) {
        ADD_FAILURE() << caption;
        continue;
      }
      const int textRight = c->x() + c->fontMetrics().horizontalAdvance(c->text());
      EXPECT_LE(textRight, f->x()) << caption << " runs " << textRight - f->x() << " px into " << field;
    }
    account->Close();
  };
  QTimer::singleShot(0, inspect);
  Lnc_AccountWindow_Open(*launcher_);
  EXPECT_TRUE(inspected);
}

TEST_F(ShownTextQt, MessageBoxesShowTheirCaptionsAndTextsAsWritten) {
  MakeLauncher();
  Lnc_CloseButton_Click(*launcher_);
  launcher_->sys.MessageBox(os::Big5("註冊成功ㄐ"), {}, crt::Buttons::Ok, crt::Icon::None);
  launcher_->sys.MessageBox(os::Big5("不可重複運行登錄器.....  "), {}, crt::Buttons::Ok, crt::Icon::Exclamation);
  // quickstart's reconnect-line message ends in a character of code page 936.
  const std::string done = os::Big5("修改成功遊戲內掛連接") + "7";
  launcher_->sys.MessageBox(done + "\xCF\xDF", {}, crt::Buttons::Ok, crt::Icon::None, done.size());
  ASSERT_EQ(boxes_.size(), 4u);
  EXPECT_EQ(boxes_[0].caption, "關閉登錄器");
  EXPECT_EQ(boxes_[0].text, "確認要關閉登錄器嗎？");
  EXPECT_EQ(boxes_[1].caption, "信息：");
  EXPECT_EQ(boxes_[1].text, "註冊成功！");
  EXPECT_EQ(boxes_[2].caption, "信息：");
  EXPECT_EQ(boxes_[2].text, "不可重複運行登錄器.....  ");
  EXPECT_EQ(boxes_[3].caption, "信息：");
  EXPECT_EQ(boxes_[3].text, "修改成功遊戲內掛連接7线");
}

// Every text of the starter's window and of the launcher's windows reads as its layout writes it.
TEST_F(ShownTextQt, EveryLayoutTextOfBothProgramsReadsAsWritten) {
  for (const crt::FormLayout* layout : {&Qs_StarterWindowLayout(), &Lnc_LauncherWindowLayout(),
                                        &Lnc_AgreementWindowLayout(), &Lnc_PrivacyWindowLayout()}) {
    std::unique_ptr<crt::Form> form = backend_->MakeForm(*layout);
    QWidget* w = crt::qt::QtBackend::Window(*form);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle().toStdString(), layout->title);
    for (const crt::ControlLayout& c : layout->controls) {
      if (c.text.empty()) continue;
      const std::string wanted = crt::ShownSourceText(c.text);
      if (c.kind == crt::Kind::Label) {
        EXPECT_EQ(LabelText(w, c.name.c_str()), wanted) << c.name;
      } else if (c.kind == crt::Kind::Button || c.kind == crt::Kind::PictureButton) {
        EXPECT_EQ(ButtonText(w, c.name.c_str()), wanted) << c.name;
      }
      // Each text reads back as the bytes it stands for.
      if (c.kind != crt::Kind::List) {
        EXPECT_EQ(form->Text(c.name), os::Big5(c.text)) << c.name;
      } else {
        auto* list = w->findChild<QTreeWidget*>(QString::fromStdString(c.name));
        ASSERT_NE(list, nullptr);
        for (std::size_t i = 0; i < c.columns.size(); ++i)
          EXPECT_EQ(list->headerItem()->text(static_cast<int>(i)).toStdString(), c.columns[i].header);
      }
    }
  }
}

}  // namespace
