// The launcher's windows as a golden dump: the launcher window after a start-up that connected
// (every control with its kind, place, size, picture and text) and both agreement windows. A
// change shows as a diff of tests/launcher/golden/launcher_windows.txt; QV_UPDATE_GOLDEN=1
// rewrites it.

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/platform/os/text.h"
#include "tests/launcher/launcher_fixture.h"
#include "tests/support/form_golden.h"

namespace {

using qvtest::LauncherTest;

void Dump(std::ostringstream& out, const crt::headless::HeadlessForm& form) {
  const crt::FormLayout& layout = form.layout();
  out << "form " << layout.name << " \"" << layout.title << "\" " << layout.x << "," << layout.y << " " << layout.w
      << "x" << layout.h << " background " << layout.background << " key " << std::hex << layout.keyColour << std::dec
      << (form.IsVisible() ? " shown" : " hidden") << "\n";
  for (const crt::ControlLayout& c : layout.controls) {
    out << qvtest::ControlKindName(c.kind) << " " << c.name << " " << c.x << "," << c.y << " " << c.w << "x" << c.h;
    if (!c.picture.empty()) out << " picture " << c.picture;
    std::string text = os::Big5ToUtf8(form.Text(c.name));
    if (text.size() > 60) text = text.substr(0, text.find('\n'));
    out << " \"" << text << "\"\n";
  }
}

class LauncherWindowGolden : public LauncherTest {};

TEST_F(LauncherWindowGolden, TheWindowsMatchTheirDump) {
  Start();
  std::ostringstream out;
  Dump(out, form());
  for (const char* button : {kAgreementButton, kPrivacyButton}) {
    form().Click(button);
    Dump(out, *agreement());
    agreement()->Click(kAgreeButton);
  }
  const std::filesystem::path golden = qvtest::SourceDir() / "tests/launcher/golden/launcher_windows.txt";
  qvtest::ExpectGoldenDump(out.str(), golden);
}

}  // namespace
