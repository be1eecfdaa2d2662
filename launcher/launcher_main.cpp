// launcher: the program the player starts (Qt 6 Widgets window).
//
//   launcher [--dir GAMEDIR] [--screenshot FILE.png]
//
// The game directory (launcher.ini, the pictures folder "launcher_skin", gx.zip, SAVES and the client
// `online`) is the program's own directory unless --dir names another. --screenshot writes a
// picture of the window once the start-up checks have passed; "launcher: ready" is printed then.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "companion/rt/qt/qt_backend.h"
#include "launcher/launcher.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: launcher [--dir GAMEDIR] [--screenshot FILE.png]\n"
               "Checks the account server (GAMEDIR/launcher.ini: server_address, server_port, web_page,\n"
               "request_key), clears GAMEDIR/SAVES while the reset date has not passed, and on its start\n"
               "button unpacks GAMEDIR/gx.zip, starts GAMEDIR/online and hides into the notification area.\n"
               "  --dir GAMEDIR         the game directory (default: the program's own directory)\n"
               "  --screenshot FILE     write a picture of the window once the start-up checks passed\n"
               "  --help                this text\n");
}

void NothingAtExit() {}

}  // namespace

// Starts the run time, opens the launcher window and runs its loop until the window closes.
int Lnc_Main(int argc, char** argv) {
  crt::qt::ProgramArgs args;
  if (const int code = crt::qt::ParseProgramArgs(argc, argv, Usage, args); code >= 0) return code;
  const std::string& dir = args.dir;
  std::atexit(NothingAtExit);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  crt::qt::QtBackend backend(qtArgc, qtArgv, dir);
  backend.SetPictureDir(dir + "/" + kLauncherPictureFolder);
  std::unique_ptr<crt::Form> form = backend.MakeForm(Lnc_LauncherWindowLayout());
  Launcher launcher(backend, *form, dir, Lnc_LoadSettings(dir));
  Lnc_BindLauncherWindow(launcher);
  form->On(kLauncherWindow, crt::Event::Created, [&] {
    Lnc_LauncherWindow_Created(launcher);
    if (backend.system().Ending() || !form->IsVisible()) return;
    crt::qt::AnnounceReady(*form, args, "launcher", "launcher: ready");
  });
  const int code = backend.Run(*form);
  launcher.agreementWindow.reset();
  return code;
}

int main(int argc, char** argv) { return Lnc_Main(argc, argv); }
