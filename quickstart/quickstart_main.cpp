// quickstart: the multi-client starter's program (Qt 6 Widgets window).
//
//   quickstart [--dir GAMEDIR] [--screenshot FILE.png] [--start] [--delay SECONDS]
//
// The game directory (where qvconfig.ini is kept and the client `online` is started from) is the
// program's own directory unless --dir names another. --screenshot writes a picture of the
// window once the account list is loaded. "quickstart: ready" is printed then. --start presses
// the start button at that moment, so a machine can bring its clients up without anyone at the
// window (a farm of headless clients, the start-up measurement); --delay sets the seconds
// between two starts first.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "companion/rt/qt/qt_backend.h"
#include "quickstart/starter.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: quickstart [--dir GAMEDIR] [--screenshot FILE.png] [--start] [--delay SECONDS]\n"
               "Keeps the game accounts of GAMEDIR/qvconfig.ini (default GAMEDIR: the program's own\n"
               "directory), starts one GAMEDIR/online per ticked account with the chosen delay, restarts\n"
               "ended clients, closes their error boxes and shows or hides every client window.\n"
               "  --dir GAMEDIR         the game directory\n"
               "  --screenshot FILE     write a picture of the window once the list is loaded\n"
               "  --start               press the start button once the list is loaded\n"
               "  --delay SECONDS       the seconds between two starts (the window's delay box)\n"
               "  --help                this text\n");
}

// The starter's own switches; the rest go to the companion programs' common parser.
struct StartSwitches {
  bool start = false;
  std::string delay;  // empty: the box keeps its default
};

bool AllDigits(const char* s) {
  if (*s == 0 || std::strlen(s) > 4) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// False on a malformed switch of the starter's own.
bool TakeStartSwitches(int argc, char** argv, StartSwitches& sw, std::vector<char*>& rest) {
  rest.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--start") == 0) {
      sw.start = true;
    } else if (std::strcmp(argv[i], "--delay") == 0) {
      if (i + 1 >= argc || !AllDigits(argv[i + 1])) return false;
      sw.delay = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  rest.push_back(nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  StartSwitches sw;
  std::vector<char*> rest;
  if (!TakeStartSwitches(argc, argv, sw, rest)) {
    Usage(stderr);
    return 2;
  }
  crt::qt::ProgramArgs args;
  if (const int code = crt::qt::ParseProgramArgs(static_cast<int>(rest.size()) - 1, rest.data(), Usage, args);
      code >= 0)
    return code;
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  crt::qt::QtBackend backend(qtArgc, qtArgv, args.dir);
  std::unique_ptr<crt::Form> form = backend.MakeForm(Qs_StarterWindowLayout());
  Starter starter{*form, backend.system()};
  Qs_BindStarterWindow(starter);
  if (!sw.delay.empty()) form->SetText(kDelayEdit, sw.delay);
  starter.afterStartupLoad = [&] {
    crt::qt::AnnounceReady(*form, args, "quickstart",
                           "quickstart: ready, " + std::to_string(form->RowCount(kAccountList)) + " accounts");
    // The start loop runs until the stop button or the window's end; it is posted so that the
    // start-up load's own call returns first.
    if (sw.start) backend.system().PostToWindowThread([&starter] { Qs_StartButton_Click(starter); });
  };
  return backend.Run(*form);
}
