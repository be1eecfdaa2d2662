#pragma once
// The launcher's window on the headless run time, in a scratch game directory, with a fake
// account server that accepts connections unless a test turns it off.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "companion/rt/headless/headless.h"
#include "launcher/launcher.h"
#include "tests/support/test_env.h"

namespace qvtest {

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    std::filesystem::create_directories(game());
    sys().SetProgramDir(game().string());
    sys().SetProgramFileName("launcher");
    sys().server().accepting = true;
    Lnc_BindLauncherWindow(launcher_);
  }

  crt::headless::HeadlessSystem& sys() { return backend_.system(); }
  crt::headless::HeadlessForm& form() { return *form_; }
  Launcher& launcher() { return launcher_; }
  // The game directory, one folder below the scratch folder (so a test can see that nothing
  // was written beside it).
  std::filesystem::path game() const { return scratch_.path() / "game"; }
  const TempDir& scratch() const { return scratch_; }
  crt::headless::HeadlessForm* agreement() {
    return static_cast<crt::headless::HeadlessForm*>(launcher_.agreementWindow.get());
  }
  void Start() { form().Fire(kLauncherWindow, crt::Event::Created); }

 private:
  TempDir scratch_;
  crt::headless::HeadlessBackend backend_;
  std::unique_ptr<crt::headless::HeadlessForm> form_{
      static_cast<crt::headless::HeadlessForm*>(backend_.MakeForm(Lnc_LauncherWindowLayout()).release())};
  Launcher launcher_{backend_, *form_, game().string(), LauncherSettings{}};
};

}  // namespace qvtest
