// quickstart: the multi-client starter's program (Qt 6 Widgets window).
//
//   quickstart [--dir GAMEDIR] [--screenshot FILE.png]
//
// The game directory (where qvconfig.ini is kept and the client `online` is started from) is the
// program's own directory unless --dir names another. --screenshot writes a picture of the
// window once the account list is loaded. "quickstart: ready" is printed then.

#include <cstdio>
#include <cstring>
#include <string>

#include "companion/rt/qt/qt_backend.h"
#include "companion/rt/x11/posix_programs.h"
#include "quickstart/starter.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: quickstart [--dir GAMEDIR] [--screenshot FILE.png]\n"
               "Keeps the game accounts of GAMEDIR/qvconfig.ini (default GAMEDIR: the program's own\n"
               "directory), starts one GAMEDIR/online per ticked account with the chosen delay, restarts\n"
               "ended clients, closes their error boxes and shows or hides every client window.\n"
               "  --dir GAMEDIR         the game directory\n"
               "  --screenshot FILE     write a picture of the window once the list is loaded\n"
               "  --help                this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = crt::posix::ExecutableDir();
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      Usage(stderr);
      return 2;
    }
  }
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  crt::qt::QtBackend backend(qtArgc, qtArgv, dir);
  std::unique_ptr<crt::Form> form = backend.MakeForm(Qs_StarterWindowLayout());
  Starter starter{*form, backend.system()};
  Qs_BindStarterWindow(starter);
  starter.afterStartupLoad = [&] {
    if (!screenshot.empty() && !crt::qt::QtBackend::SaveScreenshot(*form, screenshot))
      std::fprintf(stderr, "quickstart: cannot write %s\n", screenshot.c_str());
    std::printf("quickstart: ready, %d accounts\n", form->RowCount(kAccountList));
    std::fflush(stdout);
  };
  return backend.Run(*form);
}
