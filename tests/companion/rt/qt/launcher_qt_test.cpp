// The launcher on the Qt 6 Widgets backend (offscreen platform) against the test peer's account
// server: the skinned window is cut from its background by the key colour, its picture buttons
// and progress bar sit where the layout says, start-up connects, and a request sent over the
// connection comes back as the server's reply through the event loop; a picture of the window
// is kept as an artefact.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <unistd.h>

#include "companion/rt/qt/qt_backend.h"
#include "engine/platform/os/text.h"
#include "launcher/launcher.h"
#include "tests/support/test_env.h"
#include "tools/testpeer/account_server.h"

namespace {

class LauncherQtTest : public ::testing::Test {
 protected:
  LauncherQtTest() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string pictures = (game_.path() / kLauncherPictureFolder).string();
    std::filesystem::create_directories(pictures);
    EXPECT_TRUE(Lnc_WriteSkinPictures(pictures));
    port_ = server_.Listen(0);
    EXPECT_NE(port_, 0);
    game_.Write(kLauncherSettingsFile, "server_port=" + std::to_string(port_) + "\n");
    serving_ = std::thread([this] { server_.Serve(stop_); });
    backend_ = std::make_unique<crt::qt::QtBackend>(argc_, argv_, game_.str());
    backend_->SetPictureDir(pictures);
    // Other cases of this test program run beside this one: none of them is a second launcher.
    backend_->SetProgramFileName("launcher-under-test-" + std::to_string(getpid()));
    form_ = backend_->MakeForm(Lnc_LauncherWindowLayout());
    launcher_ = std::make_unique<Launcher>(*backend_, *form_, game_.str(), Lnc_LoadSettings(game_.str()));
    Lnc_BindLauncherWindow(*launcher_);
    window_ = crt::qt::QtBackend::Window(*form_);
    // Message boxes are answered as they appear, their texts kept as the screen shows them.
    boxCloser_ = std::make_unique<QTimer>();
    boxCloser_->setInterval(10);
    QObject::connect(boxCloser_.get(), &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          boxes_.push_back(box->text().toStdString());
          box->accept();
        }
    });
    boxCloser_->start();
  }
  ~LauncherQtTest() override {
    stop_ = true;
    if (serving_.joinable()) serving_.join();
    boxCloser_.reset();  // before the application it runs in
    launcher_.reset();
    form_.reset();
    backend_.reset();
  }
  // Handles events until `done` holds (a generous bound keeps a broken build from hanging).
  template <class Done>
  bool Until(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
  }

  qvtest::TempDir game_;
  testpeer::AccountServer server_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread serving_;
  int argc_ = 1;
  char name_[16] = "launcher_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<crt::qt::QtBackend> backend_;
  std::unique_ptr<crt::Form> form_;
  std::unique_ptr<Launcher> launcher_;
  QWidget* window_ = nullptr;
  std::unique_ptr<QTimer> boxCloser_;
  std::vector<std::string> boxes_;
};

TEST_F(LauncherQtTest, TheSkinnedWindowConnectsCutsItsOutlineAndHearsTheServer) {
  const std::string connected = os::Big5("通訊正常");
  backend_->Show(*form_);
  ASSERT_TRUE(Until([&] { return form_->Text(kServerStatusLabel).find(connected) != std::string::npos; }));
  EXPECT_TRUE(boxes_.empty());

  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(window_->size(), QSize(749, 394));
  const QRegion mask = window_->mask();
  EXPECT_FALSE(mask.isEmpty());
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));  // a magenta corner
  EXPECT_FALSE(mask.contains(QPoint(748, 393)));
  EXPECT_TRUE(mask.contains(QPoint(374, 197)));
  auto* start = window_->findChild<QAbstractButton*>(kStartGameButton);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->geometry(), QRect(554, 304, 174, 56));
  auto* bar = window_->findChild<QProgressBar*>(kProgressBar);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(form_->Text(kSiteBrowser), launcher_->settings.webPage);

  const std::string request = std::string("player01") + "\x28\xD7\xA2\xB2\xE1\x29" + "secret1";
  ASSERT_TRUE(launcher_->accountClient->Send(Lnc_EncipherRequest(*launcher_, request)));
  ASSERT_TRUE(Until([&] { return !boxes_.empty(); }));
  EXPECT_EQ(boxes_[0], "註冊成功！");
  EXPECT_TRUE(crt::qt::QtBackend::SaveScreenshot(*form_, (qvtest::ArtefactDir() / "launcher_offscreen.png").string()));
  stop_ = true;
  serving_.join();
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0], request);
}

TEST_F(LauncherQtTest, NoServerShowsTheFailureAndClosesTheWindow) {
  launcher_->settings.serverPort = 1;  // nothing listens there
  backend_->Show(*form_);
  ASSERT_TRUE(Until([&] { return !boxes_.empty(); }));
  EXPECT_EQ(boxes_[0], "服務器連接失敗");
  // The status shows the whole of its caption and the failure.
  auto* status = window_->findChild<QLabel*>(kServerStatusLabel);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text(), QString::fromUtf8("服務器狀態：服務器連接失敗"));
  EXPECT_GE(status->width(), status->fontMetrics().horizontalAdvance(status->text()));
  ASSERT_TRUE(Until([&] { return !window_->isVisible(); }));
}

// Relative luminance (WCAG) of a colour.
double Luminance(QColor c) {
  auto f = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * f(c.red()) + 0.7152 * f(c.green()) + 0.0722 * f(c.blue());
}

// Every picture button's caption stands out from its frame by 3:1 in each of its looks (as drawn,
// under the mouse, pressed): the caption's strokes are the pixels a render without the caption
// lacks, judged against the frame under them; the strokes' upper half (their cores, not their
// antialiased rims) must reach the ratio.
TEST_F(LauncherQtTest, EveryPictureButtonsCaptionReadsInEachOfItsLooks) {
  backend_->Show(*form_);
  ASSERT_NE(window_, nullptr);
  const auto buttons = window_->findChildren<QAbstractButton*>();
  int judged = 0;
  for (QAbstractButton* b : buttons) {
    if (b->text().isEmpty() || !b->isVisible()) continue;
    for (int look = 0; look < 3; ++look) {
      SCOPED_TRACE(b->objectName().toStdString() + " look " + std::to_string(look));
      b->setAttribute(Qt::WA_UnderMouse, look == 1);
      b->setDown(look == 2);
      const QImage shown = b->grab().toImage();
      const QString caption = b->text();
      b->setText(QString());
      const QImage bare = b->grab().toImage();
      b->setText(caption);
      std::vector<double> ratios;
      for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
          const QColor s = shown.pixelColor(x, y), g = bare.pixelColor(x, y);
          if (s == g) continue;
          const double a = Luminance(s), c = Luminance(g);
          ratios.push_back((std::max(a, c) + 0.05) / (std::min(a, c) + 0.05));
        }
      ASSERT_GT(ratios.size(), 20u);
      std::sort(ratios.begin(), ratios.end());
      EXPECT_GE(ratios[ratios.size() / 2 + ratios.size() / 4], 3.0) << b->text().toStdString();
      ++judged;
    }
    b->setAttribute(Qt::WA_UnderMouse, false);
    b->setDown(false);
  }
  EXPECT_GE(judged, 6 * 3);
}

}  // namespace
