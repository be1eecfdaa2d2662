#pragma once
// Error boxes, fatal errors and the crash handler.
//
// A fatal error stores its text and unwinds to the innermost recovery point as a FatalError
// exception; the text is shown at the very end of the run (Plat_ShowFatalText from the
// platform shutdown). FatalError must never cross a C callback (zlib, libjpeg, vorbisfile,
// qsort) or leave the sound thread: code called from there catches it and turns it into a
// failure result.

#include <cstdint>
#include <exception>
#include <functional>

// The one fatal-error exception. Carries nothing: the text lives in the platform state.
class FatalError final : public std::exception {
 public:
  const char* what() const noexcept override { return "fatal error"; }
};

// Win32 message-box types and results (our own constants with the Windows values).
namespace mb {
inline constexpr std::uint32_t kOk = 0x0;
inline constexpr std::uint32_t kOkCancel = 0x1;
inline constexpr std::uint32_t kYesNoCancel = 0x3;
inline constexpr std::uint32_t kYesNo = 0x4;
inline constexpr std::uint32_t kRetryCancel = 0x5;
inline constexpr std::uint32_t kIconError = 0x10;
inline constexpr std::uint32_t kIconQuestion = 0x20;
inline constexpr std::uint32_t kIconWarning = 0x30;
inline constexpr std::uint32_t kIconInformation = 0x40;
inline constexpr std::uint32_t kSetForeground = 0x10000;
inline constexpr std::uint32_t kTopmost = 0x40000;
inline constexpr std::int32_t kIdOk = 1;
inline constexpr std::int32_t kIdCancel = 2;
inline constexpr std::int32_t kIdRetry = 4;
inline constexpr std::int32_t kIdYes = 6;
inline constexpr std::int32_t kIdNo = 7;
}  // namespace mb

// Error callback: (code, text, text) -> non-zero to suppress the plain box.
using PlatErrorCallback = std::int32_t (*)(std::int32_t code, const char* text1, const char* text2);
// Crash callback, called at the end of the crash filter with the crash details.
struct PlatCrashInfo;
using PlatCrashCallback = void (*)(const PlatCrashInfo& info);

// Texts are Big5. Answers the box result, 0 when boxes are suppressed.
std::int32_t Plat_MessageBox(const char* text, const char* caption, std::uint32_t type);
std::uint32_t Plat_SuppressMessageBoxes(std::int32_t on);
void Plat_SetErrorCallback(PlatErrorCallback callback);
std::int32_t Plat_ShowErrorCode(std::int32_t code, const char* text1, const char* text2);
// Does not return while a recovery point is armed.
void Plat_ReportError(std::int32_t code, const char* text1, const char* text2);
std::int32_t Plat_SetFatalText(const char* text);
const char* Plat_GetFatalText();
// Runs `body` with a recovery point armed around it: 0 when the body returned, -1 when a fatal
// error came back to it. The point is disarmed when this returns, so a later fatal error
// cannot come back to a finished routine. Points nest; the innermost one catches.
std::int32_t Plat_SetRecoveryPoint(const std::function<void()>& body);
bool Plat_IsRecoveryArmed();
// Stores the text (when given); with a recovery point armed, unwinds to it (throws
// FatalError); otherwise shows the text at once and returns.
void Plat_FatalError(const char* text);
void Plat_ShowFatalText();

// mode -1 removes the filter; otherwise installs it (English texts when bit 0 is set, Big5
// otherwise) unless one is installed already.
void Plat_InstallCrashHandler(std::int32_t mode, PlatCrashCallback callback);

// What the crash filter knows about a crash (handed to the crash callback).
struct PlatCrashInfo {
  std::uint32_t code;        // Windows exception code (0xC0000005 ...)
  std::uintptr_t address;    // faulting instruction
  std::uintptr_t faultAddress;  // data address of a memory fault, 0 otherwise
  std::int32_t signal;       // the POSIX signal, 0 for an uncaught exception
  const void* context;       // ucontext_t* of the signal, or null
  const char* report;        // the composed report text (Big5 or English)
};

// Meaning of an exception code (English or Big5), or null when it has none.
const char* Plat_ExceptionMeaning(std::uint32_t code, bool english);
// Appends "<label><module path>\n" for the module holding `address` when there is room
// (more than 20 characters). Answers the characters appended.
std::int32_t Plat_DescribeFaultModule(std::uintptr_t address, char* text, std::int32_t room,
                                      bool english);
// Composes the crash report for a code and address into `out` (at most `size` bytes).
// Async-signal-safe. `lockedSurfaces` adds the locked-surface line when non-zero.
std::int32_t Plat_ComposeCrashReport(char* out, std::int32_t size, std::uint32_t code,
                                     std::uintptr_t address, bool english,
                                     std::int32_t lockedSurfaces);
