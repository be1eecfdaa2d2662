/*
 * Turns fatal signals and uncaught C++ exceptions into a CrashInfo with a Windows status code,
 * passes it to the one installed handler and ends the process with status 1. It also shows boxes
 * from a separate process: the parent writes the text to a temporary file and starts its own
 * executable with a switch, and RunCrashBoxIfAsked in that child reads the file and draws the box.
 * Both sides share g_crash, whose executable path is filled at install time so that it is ready
 * when a crash comes. The external boxes are tried only after EnableCrashBoxHelper.
 */
#include "engine/platform/os/crash.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "engine/platform/os/backend.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/fs.h"

namespace os {
namespace {

// CrashState::previous uses the same indexes, so install and remove must both walk this list.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

struct CrashState {
  bool installed = false;
  CrashHandler handler = nullptr;
  struct sigaction previous[kSignalCount];
  std::terminate_handler previousTerminate = nullptr;
  // A fixed buffer, so a crash can use the path without allocating. It starts as zeros and copies
  // leave the last byte alone, so it stays terminated.
  char exePath[4096] = "";
  void* altStack = nullptr;
  bool boxHelper = false;
};

CrashState g_crash;

// Translates a signal to the Windows exception code nearest to it. Without siginfo, the general
// code for that signal is given.
std::uint32_t CodeOf(int sig, const siginfo_t* si, const ucontext_t* uc) {
  switch (sig) {
    case SIGSEGV: {
#if defined(__x86_64__)
      if (uc && si) {
        auto sp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
        auto fault = reinterpret_cast<std::uintptr_t>(si->si_addr);
        // A fault just below the stack pointer is the stack running out.
        if (fault + 65536 >= sp && fault < sp + 4096) return 0xC00000FDu;
      }
#else
      (void)uc;
#endif
      return 0xC0000005u;
    }
    case SIGFPE:
      switch (si ? si->si_code : 0) {
        case FPE_INTDIV: return 0xC0000094u;
        case FPE_INTOVF: return 0xC0000095u;
        case FPE_FLTDIV: return 0xC000008Eu;
        case FPE_FLTOVF: return 0xC0000091u;
        case FPE_FLTUND: return 0xC0000093u;
        case FPE_FLTRES: return 0xC000008Fu;
        default: return 0xC0000090u;
      }
    case SIGILL: return 0xC000001Du;
    // A misaligned access has a code of its own; other bus errors, such as touching a mapped file
    // past its end, become an in-page error.
    case SIGBUS: return (si && si->si_code == BUS_ADRALN) ? 0x80000002u : 0xC0000006u;
    case SIGTRAP: return 0x80000003u;
    case SIGABRT: return 0x40000015u;  // the fatal-application-exit status abort() gives
    default: return 0xC0000005u;
  }
}

void OnSignal(int sig, siginfo_t* si, void* ctx) {
  const ucontext_t* uc = static_cast<const ucontext_t*>(ctx);
  CrashInfo info{};
  info.signal = sig;
  info.code = CodeOf(sig, si, uc);
  info.faultAddress = si ? reinterpret_cast<std::uintptr_t>(si->si_addr) : 0;
#if defined(__x86_64__)
  info.address = uc ? static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]) : 0;
#endif
  info.context = ctx;
  // Copied first, because RemoveCrashHandler clears the field.
  CrashHandler h = g_crash.handler;
  // The earlier signal actions are back before the handler runs, so a second fault inside it does
  // not come back here.
  RemoveCrashHandler();
  if (h) h(info);
  // Skips atexit functions and static destructors, which could hang or fault on the broken state.
  _exit(1);
}

// Reports an exception that nothing caught. There is no signal or machine context, so those fields
// stay zero. Removing the handlers first also keeps an abort() in the handler from being reported
// as a second crash.
void OnTerminate() {
  CrashInfo info{};
  info.code = 0xE06D7363u;  // the code of an uncaught C++ exception
  CrashHandler h = g_crash.handler;
  RemoveCrashHandler();
  if (h) h(info);
  _exit(1);
}

}  // namespace

void InstallCrashHandler(CrashHandler handler) {
  // A second install is ignored, its handler too, until RemoveCrashHandler has run.
  if (g_crash.installed) return;
  std::string exe = ExePath();
  std::strncpy(g_crash.exePath, exe.c_str(), sizeof g_crash.exePath - 1);
  // After a stack overflow the normal stack has no room for the signal handler, so SA_ONSTACK
  // needs this one. Alternate stacks belong to a thread: this serves the thread that installs. It
  // is kept after removal and used again by a later install.
  if (!g_crash.altStack) {
    const std::size_t size = 64 * 1024;
    g_crash.altStack = std::malloc(size);
    if (g_crash.altStack) {
      stack_t ss{};
      ss.ss_sp = g_crash.altStack;
      ss.ss_size = size;
      sigaltstack(&ss, nullptr);
    }
  }
  // Set before the signals are hooked, so that a crash during the install already finds it.
  g_crash.handler = handler;
  struct sigaction sa {};
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &sa, &g_crash.previous[i]);
  g_crash.previousTerminate = std::set_terminate(OnTerminate);
  g_crash.installed = true;
}

// Harmless to call twice, since only the first call after an install restores anything. The
// executable path, the alternate stack and the helper flag are kept.
void RemoveCrashHandler() {
  if (!g_crash.installed) return;
  g_crash.installed = false;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_crash.previous[i], nullptr);
  std::set_terminate(g_crash.previousTerminate);
  g_crash.handler = nullptr;
}

// Names the file that holds an address, or gives null when it is 0 or belongs to no loaded module.
// The text belongs to the loader or to g_crash, so the caller must not free it.
const char* ModuleOf(std::uintptr_t address) {
  if (address == 0) return nullptr;
  Dl_info di{};
  if (dladdr(reinterpret_cast<void*>(address), &di) == 0) return nullptr;
  // The program itself often comes back without a usable path.
  void* self = dlopen(nullptr, RTLD_NOLOAD | RTLD_LAZY);
  Dl_info selfInfo{};
  // Two addresses with the same load base lie in the same module, so comparing with this
  // function's own base tells whether the address is in the program.
  bool isProgram = !di.dli_fname || di.dli_fname[0] == 0 ||
                   (self && dladdr(reinterpret_cast<void*>(&ModuleOf), &selfInfo) != 0 &&
                    selfInfo.dli_fbase == di.dli_fbase);
  if (self) dlclose(self);
  if (isProgram) {
    // Outside a crash the path may not be known yet; a crash finds it filled by the install.
    if (!g_crash.exePath[0] && !g_crash.installed) {
      std::string exe = ExePath();
      std::strncpy(g_crash.exePath, exe.c_str(), sizeof g_crash.exePath - 1);
    }
    return g_crash.exePath[0] ? g_crash.exePath : nullptr;
  }
  return di.dli_fname;
}

// Meant for programs that call RunCrashBoxIfAsked at startup; the helper is this same executable
// and must recognise the switch.
void EnableCrashBoxHelper() { g_crash.boxHelper = true; }
bool BoxHelperEnabled() { return g_crash.boxHelper; }

// Waits until the helper has ended. The text's first line becomes the caption and the rest the
// body.
void ShowCrashBoxExternally(const char* textUtf8) {
  if (IsHeadless() || !textUtf8 || !g_crash.boxHelper) return;
  char path[] = "/tmp/qv-crash-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) return;
  std::size_t len = std::strlen(textUtf8);
  for (std::size_t done = 0; done < len;) {
    ssize_t n = write(fd, textUtf8 + done, len - done);
    // After a failed write the box is still shown, with as much text as got into the file.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  pid_t pid = fork();
  if (pid == 0) {
    char arg0[] = "online";
    char arg1[] = "--crash-box";
    char* argv[] = {arg0, arg1, path, nullptr};
    execv(g_crash.exePath, argv);
    // Reached only when execv fails; the child must not run on in the parent's code.
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // Only after the wait, because the helper opens the file by its path.
  unlink(path);
}

// False means that no box was shown and `answer` is untouched, so the caller can ask in another
// way.
bool ShowBoxExternally(const std::string& textUtf8, const std::string& captionUtf8, std::uint32_t type, int* answer) {
  if (IsHeadless() || !g_crash.boxHelper) return false;
  if (!g_crash.exePath[0]) {
    const std::string exe = ExePath();
    std::strncpy(g_crash.exePath, exe.c_str(), sizeof g_crash.exePath - 1);
  }
  if (!g_crash.exePath[0]) return false;
  char path[] = "/tmp/qv-box-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return false;
  // Type 4, caption "Save" and text "Keep it?" give "4\nSave\nKeep it?". The text may hold line
  // breaks; a break in the caption would move its remainder into the text.
  const std::string file = std::to_string(type) + "\n" + captionUtf8 + "\n" + textUtf8;
  bool written = true;
  for (std::size_t done = 0; written && done < file.size();) {
    const ssize_t n = write(fd, file.data() + done, file.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) written = false;
    else done += static_cast<std::size_t>(n);
  }
  close(fd);
  int status = -1;
  if (written) {
    const pid_t pid = fork();
    if (pid == 0) {
      char arg0[] = "online";
      char arg1[] = "--message-box";
      char* argv[] = {arg0, arg1, path, nullptr};
      execv(g_crash.exePath, argv);
      // The answer travels as the exit status, with 255 kept for "no box shown", whether the exec
      // failed or the helper could not draw.
      _exit(255);
    }
    if (pid > 0) {
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  unlink(path);
  // The status is still -1 when the file was not written or the fork failed.
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) == 255) return false;
  *answer = WEXITSTATUS(status);
  return true;
}

// Must run early in main. A message box request does not return but exits with the answer; a crash
// box request returns true, and the caller should then end; false means a normal start.
bool RunCrashBoxIfAsked(int argc, char** argv) {
  if (argc >= 3 && argv && std::strcmp(argv[1], "--message-box") == 0) {
    std::string file;
    const int fd = open(argv[2], O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char buf[4096];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0 && file.size() < 65536) file.append(buf, static_cast<std::size_t>(n));
      close(fd);
    }
    // Stays 255 when the file is unreadable or malformed, no box can be drawn, or SDL is not built
    // in.
    int answer = 255;
#ifdef QV_WITH_SDL2
    const std::size_t first = file.find('\n');
    const std::size_t second = first == std::string::npos ? std::string::npos : file.find('\n', first + 1);
    if (second != std::string::npos) {
      const auto type = static_cast<std::uint32_t>(std::strtoul(file.substr(0, first).c_str(), nullptr, 10));
      // For "4\nSave\nKeep it?" the breaks are at 1 and 6, so the caption is the 4 characters from
      // 2 and the text starts at 7.
      const std::string caption = file.substr(first + 1, second - first - 1), text = file.substr(second + 1);
      int shown = 0;
      // The drawn box reads right on any desktop; SDL's own only where its core fonts can.
      if (sdl2::ShowDrawnBox(text, caption, type, &shown) ||
          (SdlBoxCanDraw(text, caption) && sdl2::ShowMessageBox(text, caption, type, &shown)))
        answer = shown;
    }
#endif
    std::_Exit(answer);
  }
  if (argc < 3 || !argv || std::strcmp(argv[1], "--crash-box") != 0) return false;
  int fd = open(argv[2], O_RDONLY | O_CLOEXEC);
  std::string text;
  if (fd >= 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 && text.size() < 65536) text.append(buf, static_cast<std::size_t>(n));
    close(fd);
  }
#ifdef QV_WITH_SDL2
  // The caption travels as the first line.
  std::size_t nl = text.find('\n');
  // Without a line break the whole text is the body and the caption is empty.
  std::string caption = nl == std::string::npos ? std::string() : text.substr(0, nl);
  std::string body = nl == std::string::npos ? text : text.substr(nl + 1);
  int answer = 0;
  // The desktop's box, else the drawn one; SDL's own only for an English report (this helper
  // process has no threads, so its fork is safe here). Without any, the report is on stderr
  // already.
  constexpr std::uint32_t kType = 0x10010;  // MB_SETFOREGROUND | MB_ICONERROR
  if (HaveDisplay() && !desktop::RunMessageBox(body, caption, kType, &answer) &&
      !sdl2::ShowDrawnBox(body, caption, kType, &answer) && SdlBoxCanDraw(body, caption))
    sdl2::ShowMessageBox(body, caption, kType, &answer);
#endif
  return true;
}

}  // namespace os
