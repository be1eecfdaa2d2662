// The starter's window as a golden dump: every control with its kind, place, size and text, the
// list's columns, and a loaded list as the window shows it (passwords masked). A change of the
// window shows as a diff of tests/quickstart/golden/starter_window.txt; QV_UPDATE_GOLDEN=1
// rewrites it.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/platform/os/text.h"
#include "tests/quickstart/starter_fixture.h"
#include "tests/support/form_golden.h"

namespace {

using qvtest::StarterTest;

class StarterWindowGolden : public StarterTest {};

TEST_F(StarterWindowGolden, TheWindowMatchesItsDump) {
  game().Write("qvconfig.ini",
               "[setting]\r\nusername=player1\r\npassword=sample\r\nprotect_password=2nd\r\nline=1\r\nauto_login=1\r\n"
               "charnum=2\r\nauto_attk=1\r\nbind_pid=0\r\n"
               "[setting]\r\nusername=player2\r\npassword=sample\r\nauto_login=0\r\n");
  form().Click(kLoadConfigButton);
  std::ostringstream out;
  const crt::FormLayout& layout = form().layout();
  out << "form " << layout.name << " \"" << layout.title << "\" " << layout.x << "," << layout.y << " " << layout.w << "x"
      << layout.h << "\n";
  for (const crt::ControlLayout& c : layout.controls) {
    out << qvtest::ControlKindName(c.kind) << " " << c.name << " " << c.x << "," << c.y << " " << c.w << "x" << c.h;
    if (c.kind != crt::Kind::List) out << " \"" << os::Big5ToUtf8(form().Text(c.name)) << "\"";
    out << "\n";
    for (std::size_t i = 0; i < c.columns.size(); ++i)
      out << "  column " << i << " \"" << c.columns[i].header << "\" " << c.columns[i].width
          << (c.columns[i].masked ? " masked" : "") << "\n";
  }
  for (int row = 0; row < form().RowCount(kAccountList); ++row) {
    out << "row " << row << (form().IsChecked(kAccountList, row) ? " [x]" : " [ ]");
    for (int col = 1; col < 10; ++col) out << " |" << form().ShownCell(kAccountList, row, col);
    out << "\n";
  }
  const std::filesystem::path golden = qvtest::SourceDir() / "tests/quickstart/golden/starter_window.txt";
  qvtest::ExpectGoldenDump(out.str(), golden);
}

}  // namespace
