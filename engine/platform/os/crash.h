#pragma once
// Crash seam: POSIX signals (and uncaught C++ exceptions) in place of an unhandled-exception
// filter. The handler runs on its own stack, so a stack overflow is reported too.

#include <cstdint>
#include <string>

namespace os {

struct CrashInfo {
  std::uint32_t code;          // Windows exception code the signal corresponds to
  std::uintptr_t address;      // faulting instruction (0 when unknown)
  std::uintptr_t faultAddress; // data address of a memory fault
  int signal;                  // 0 for an uncaught C++ exception
  const void* context;         // ucontext_t*, or null
};

using CrashHandler = void (*)(const CrashInfo& info);

// Installs the handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT and uncaught
// exceptions. The handler must not return (it ends the process).
void InstallCrashHandler(CrashHandler handler);
// Puts the previous dispositions back.
void RemoveCrashHandler();

// Full host path of the object file that holds `address` (the program itself or a shared
// library), or null. Uses only memory prepared at install time.
const char* ModuleOf(std::uintptr_t address);

// Shows `text` (UTF-8) in a box from a fresh process (this program re-run with
// "--crash-box FILE"), waiting for it to close. Used only from the crash handler, and only
// by programs that answer "--crash-box" (they call EnableCrashBoxHelper at start).
void EnableCrashBoxHelper();
// Whether EnableCrashBoxHelper has been called: this program shows its boxes from a fresh process.
bool BoxHelperEnabled();
void ShowCrashBoxExternally(const char* textUtf8);
// When argv asks for a crash box (argv[1] == "--crash-box"), shows it and answers true. When it
// asks for a message box ("--message-box FILE", from ShowBoxExternally) it shows it and ends the
// process with the box's answer as its exit status (255: no box could be shown).
bool RunCrashBoxIfAsked(int argc, char** argv);

// Shows a message box (texts UTF-8, type as os::MessageBox) from a fresh process of this program,
// waiting for it: SDL's X11 box forks the process that shows it, which is safe only in a process
// without other threads. False when this program does not answer "--message-box" or the helper
// could not show a box (no display); *answer is set otherwise.
bool ShowBoxExternally(const std::string& textUtf8, const std::string& captionUtf8, std::uint32_t type, int* answer);

}  // namespace os
