// quickstart: the multi-client starter's program (Qt 6 Widgets window).
//
//   quickstart [--dir GAMEDIR] [--screenshot FILE.png]
//
// The game directory (where qvconfig.ini is kept and the client `online` is started from) is the
// program's own directory unless --dir names another. --screenshot writes a picture of the
// window once the account list is loaded. "quickstart: ready" is printed then.

#include <cstdio>
#include <string>

#include "companion/rt/qt/qt_backend.h"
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
  crt::qt::ProgramArgs args;
  if (const int code = crt::qt::ParseProgramArgs(argc, argv, Usage, args); code >= 0) return code;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  crt::qt::QtBackend backend(qtArgc, qtArgv, args.dir);
  std::unique_ptr<crt::Form> form = backend.MakeForm(Qs_StarterWindowLayout());
  Starter starter{*form, backend.system()};
  Qs_BindStarterWindow(starter);
  starter.afterStartupLoad = [&] {
    crt::qt::AnnounceReady(*form, args, "quickstart",
                           "quickstart: ready, " + std::to_string(form->RowCount(kAccountList)) + " accounts");
  };
  return backend.Run(*form);
}
