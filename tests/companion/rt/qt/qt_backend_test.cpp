// The Qt 6 Widgets backend on the offscreen platform: the starter's window is built as its layout
// says, the user's clicks and check-box toggles reach the bound handlers (the program's own
// changes do not), texts cross as Big5, waits keep handling events, and a picture of the window
// is kept as an artefact.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "companion/rt/qt/qt_backend.h"
#include "engine/platform/os/text.h"
#include "quickstart/starter.h"
#include "tests/support/test_env.h"

// Under the sanitizers: Qt, its font and platform libraries keep allocations until the process
// ends; the run time's own code is checked by the headless tests.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6\nleak:libfontconfig\nleak:libfreetype\nleak:libglib\nleak:libicu\n";
}

namespace {

class QtBackendTest : public ::testing::Test {
 protected:
  QtBackendTest() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", keys_.str().c_str(), 1);
    backend_ = std::make_unique<crt::qt::QtBackend>(argc_, argv_, game_.str());
    form_ = backend_->MakeForm(Qs_StarterWindowLayout());
    starter_ = std::make_unique<Starter>(*form_, backend_->system());
    Qs_BindStarterWindow(*starter_);
    window_ = crt::qt::QtBackend::Window(*form_);
  }
  ~QtBackendTest() override {
    starter_.reset();
    form_.reset();
    backend_.reset();
  }
  template <class W>
  W* Child(const char* name) {
    return window_->findChild<W*>(QString::fromLatin1(name));
  }

  qvtest::TempDir keys_, game_;
  int argc_ = 1;
  char name_[16] = "qt_backend_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<crt::qt::QtBackend> backend_;
  std::unique_ptr<crt::Form> form_;
  std::unique_ptr<Starter> starter_;
  QWidget* window_ = nullptr;
};

TEST_F(QtBackendTest, TheWindowIsBuiltFromItsLayout) {
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(window_->windowTitle().toStdString(), "quickstart7.15");
  EXPECT_EQ(window_->size(), QSize(734, 338));
  auto* list = Child<QTreeWidget>(kAccountList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->geometry(), QRect(0, 0, 608, 216));
  ASSERT_EQ(list->columnCount(), 10);
  EXPECT_EQ(list->headerItem()->text(8).toStdString(), "角色名稱");
  EXPECT_EQ(list->columnWidth(8), 250);
  auto* start = Child<QPushButton>(kStartButton);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->geometry(), QRect(608, 0, 120, 32));
  EXPECT_EQ(start->text().toStdString(), "啟動");
  EXPECT_EQ(Child<QLineEdit>(kPasswordEdit)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(form_->Text(kDelayEdit), "5");
}

TEST_F(QtBackendTest, ClicksAndTogglesReachTheHandlersAndTextsCrossAsBig5) {
  Child<QLineEdit>(kAccountEdit)->setText(QString::fromUtf8("玩家一"));
  Child<QLineEdit>(kPasswordEdit)->setText("secret1");
  Child<QPushButton>(kAddAccountButton)->click();
  ASSERT_EQ(form_->RowCount(kAccountList), 1);
  EXPECT_EQ(form_->Cell(kAccountList, 0, kColAccount), os::Big5("玩家一"));
  auto* list = Child<QTreeWidget>(kAccountList);
  QTreeWidgetItem* item = list->topLevelItem(0);
  EXPECT_EQ(item->text(kColAccount).toStdString(), "玩家一");
  EXPECT_EQ(item->text(kColPassword).toStdString(), "*******");
  EXPECT_EQ(form_->Cell(kAccountList, 0, kColPassword), "secret1");
  // The program's own change of the box saves nothing; the user's toggle saves at once.
  form_->SetChecked(kAccountList, 0, true);
  EXPECT_FALSE(std::filesystem::exists(game_.path() / "qvconfig.ini"));
  item->setCheckState(0, Qt::Unchecked);
  ASSERT_TRUE(std::filesystem::exists(game_.path() / "qvconfig.ini"));
  const std::vector<AccountFileEntry> saved = [&] {
    std::ifstream in(game_.path() / "qvconfig.ini", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return Qs_ParseConfig(ss.str());
  }();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_FALSE(saved[0].ticked);
  EXPECT_EQ(saved[0].username, os::Big5("玩家一"));
}

TEST_F(QtBackendTest, AWaitHandlesEventsAndTheStartUpLoadFillsTheList) {
  game_.Write("qvconfig.ini", "[setting]\r\nusername=player1\r\nauto_login=1\r\n");
  bool loaded = false;
  starter_->afterStartupLoad = [&] { loaded = true; };
  backend_->Show(*form_);
  for (int i = 0; i < 100 && !loaded; ++i) backend_->system().Wait(1);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(form_->RowCount(kAccountList), 1);
  EXPECT_TRUE(form_->IsChecked(kAccountList, 0));
  const std::string shot = (qvtest::ArtefactDir() / "quickstart_offscreen.png").string();
  EXPECT_TRUE(crt::qt::QtBackend::SaveScreenshot(*form_, shot));
}

}  // namespace
