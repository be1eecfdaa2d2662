/*
 * Gives each test a starter bound to a headless form, with temporary directories of its own for
 * the game and the keys. The constructor points XDG_CONFIG_HOME and the program directory at them
 * before it binds the window. Tests then act through the form's controls and read the outcome from
 * its cells or from the text of qvconfig.ini.
 */
#pragma once
// The starter's window on the headless run time, in a scratch game directory, with passwords
// sealed under a key of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "companion/rt/headless/headless.h"
#include "quickstart/starter.h"
#include "tests/support/test_env.h"

namespace qvtest {

class StarterTest : public ::testing::Test {
 protected:
  StarterTest() {
    setenv("XDG_CONFIG_HOME", keys_.str().c_str(), 1);
    sys().SetProgramDir(game_.str());
    Qs_BindStarterWindow(starter_);
  }

  crt::headless::HeadlessSystem& sys() { return backend_.system(); }
  crt::headless::HeadlessForm& form() { return *form_; }
  Starter& starter() { return starter_; }
  const TempDir& game() const { return game_; }

  std::string FileText() const {
    std::ifstream in(game_.path() / "qvconfig.ini", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A row as the user adds it through the edit boxes.
  int AddRow(const std::string& account, const std::string& password, const std::string& line = "",
             const std::string& character = "", const std::string& attack = "", bool ticked = false) {
    form().SetText(kAccountEdit, account);
    form().SetText(kPasswordEdit, password);
    form().SetText(kProtectPasswordEdit, "");
    form().SetText(kLineEdit, line);
    form().SetText(kCharacterEdit, character);
    form().SetText(kAutoAttackEdit, attack);
    form().Click(kAddAccountButton);
    // Takes the last row for the new one, which holds only if the click appended a row; with the
    // list still empty this is -1.
    const int row = form().RowCount(kAccountList) - 1;
    form().SetChecked(kAccountList, row, ticked);
    return row;
  }
  std::string Cell(int row, int column) { return form().Cell(kAccountList, row, column); }

 private:
  // Declaration order matters: backend_ makes form_, and starter_ is built from both, so it comes
  // last and is destroyed first.
  TempDir keys_, game_;
  crt::headless::HeadlessBackend backend_;
  std::unique_ptr<crt::headless::HeadlessForm> form_{
      static_cast<crt::headless::HeadlessForm*>(backend_.MakeForm(Qs_StarterWindowLayout()).release())};
  Starter starter_{*form_, backend_.system()};
};

}  // namespace qvtest
