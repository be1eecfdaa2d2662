#pragma once
// The Qt 6 Widgets backend of the companion run time: forms become top-level QWidgets with a
// QLabel, QLineEdit, QPushButton or QTreeWidget (report-style list with check boxes) per
// control, at the positions the form declares; waits are nested QEventLoops with a one-shot timer, so every
// wait keeps the window handling its events; the worker is a std::thread joined when the
// backend ends; programs start through posix_spawn and the desktop's windows are read and
// controlled through X11 (companion/rt/x11/). Texts are Big5 at the interface and UTF-8 on the
// screen. Works on the offscreen platform (QT_QPA_PLATFORM=offscreen), where the desktop has no
// other windows. Skinned forms paint their background picture and cut their outline with
// QWidget::setMask; picture buttons paint their frames; the notification-area icon is a
// QSystemTrayIcon; the TCP client is a QTcpSocket whose data arrives through the event loop;
// message boxes are QMessageBoxes modal to the application.

#include <cstdio>
#include <memory>
#include <string>

#include "companion/rt/runtime.h"

class QApplication;
class QWidget;

namespace crt::qt {

class QtSystem;

class QtBackend : public Backend {
 public:
  // Makes the QApplication (one per process). `programDir` is the directory the program works
  // in (the game directory).
  QtBackend(int& argc, char** argv, std::string programDir);
  ~QtBackend() override;

  std::unique_ptr<Form> MakeForm(const FormLayout& layout) override;
  // The folder the layouts' pictures (backgrounds, picture buttons) are read from; forms made
  // later use it. A missing picture leaves the control plain.
  void SetPictureDir(std::string dir) { pictureDir_ = std::move(dir); }
  // The file name System::ProgramFileName answers (default: this program's executable's), so a
  // test program run as several processes at once is not taken for copies of one program.
  void SetProgramFileName(std::string name);
  System& system() override;

  // Shows the form, raises its Created event once the window is up, and runs the event loop
  // until the last window closes. Answers the loop's exit code.
  int Run(Form& form);
  // Shows the form and raises Created without running the loop (tests).
  void Show(Form& form);
  // The form's window (tests and screenshots).
  static QWidget* Window(Form& form);
  // Writes a picture of the form's window (PNG by the file's extension); false on failure.
  static bool SaveScreenshot(Form& form, const std::string& path);

 private:
  std::unique_ptr<QApplication> app_;
  std::unique_ptr<QtSystem> system_;
  std::string pictureDir_;
};

// The command line both companion programs take: [--dir GAMEDIR] [--screenshot FILE.png] [--help].
struct ProgramArgs {
  std::string dir;         // default: the program's own directory
  std::string screenshot;  // empty: none asked for
};
// Reads the command line into `args`. -1 to go on; otherwise the exit code, once `usage` has
// been printed (0 after --help on standard output, 2 for a bad word on standard error).
int ParseProgramArgs(int argc, char** argv, void (*usage)(FILE*), ProgramArgs& args);
// Once the window is ready: writes the screenshot asked for (a complaint on standard error
// when it cannot) and prints `readyLine`, which the tests wait for.
void AnnounceReady(Form& form, const ProgramArgs& args, const char* program, const std::string& readyLine);

}  // namespace crt::qt
