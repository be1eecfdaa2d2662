// Error boxes, fatal errors and the crash handler.

#include "engine/platform/errors.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/platform/neighbour_calls.h"
#include "engine/platform/os/crash.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"

namespace {

// State shared by the fatal-error path and the crash path. The crash fields are set when the
// handler is installed, so OnCrash only has to read them.
struct ErrorState {
  char fatalText[256] = "";
  PlatErrorCallback errorCallback = nullptr;
  PlatCrashCallback crashCallback = nullptr;
  bool crashEnglish = false;
  int recoveryDepth = 0;          // armed recovery points on the main thread
  std::thread::id recoveryThread;  // the thread that armed them
};

ErrorState g_err;

// --- texts of the crash report -----------------------------------------------------------
// Each text exists in English and Chinese; the Chinese one is kept both in Big5 (the box and
// the client's report) and in UTF-8 (standard error). All are prepared before any crash, so
// the handler only copies bytes.
enum TextId { kBanner, kModuleLabel, kLockedLine, kCodeLabel, kMeaningLabel, kAddressLabel, kCaption, kTextCount };

// Indexed by TextId, as is kChinese, so both tables must follow the order of the enum.
const char* const kEnglish[kTextCount] = {
    "This program will be terminated beacuse an error occur:\n\n",
    "Error module: ",
    "\n*** Crash in DirectDraw Surface Locked ***\n\n",
    "\nError Code: 0x",
    "\nMeaning: ",
    "\nAddress: 0x",
    "Exception error",
};
const char* const kChinese[kTextCount] = {
    "這個程式執行的作業無效，即將關閉。\n\n",
    "發生錯誤模組: ",
    "\n*** 在DirectDraw Surface Locked時發生錯誤 ***\n\n",
    "\n錯誤代碼: 0x",
    "\n錯誤原因: ",
    "\n位址: 0x",
    "例外錯誤",
};

struct Meaning {
  std::uint32_t code;
  const char* english;
  const char* chinese;
};
// Searched by code in MeaningOf. A code that is not listed has no meaning text, and the report
// then leaves that entry blank.
const Meaning kMeanings[] = {
    {0x80000002u, "Data read/write is misaligned.", "資料讀寫沒有對位(misalign)"},
    {0x80000003u, "A breakpoint was encountered.", "遇到中斷點"},
    {0x80000004u, "Instruction single step.", "遇到單步執行中斷"},
    {0xC0000005u, "Memory access violation.", "不合法記憶體存取"},
    {0xC0000006u, "Page error.", "頁錯誤"},
    {0xC000001Du, "Execute invalid instruction.", "非法指令"},
    {0xC0000025u, "Continue execution after a noncontinuable exception.", "繼續一個不能繼續的例外"},
    {0xC0000026u, "Exception handler returned an invalid disposition.", "例外處理傳回錯誤配置"},
    {0xC000008Cu, "Array bounds exceeded.", "不合法陣列索引"},
    {0xC000008Du, "One of the operands in a floating-point operation is denormal.", "浮點運算元不正常"},
    {0xC000008Eu, "Divide by zero in floating-point.", "浮點除零"},
    {0xC000008Fu, "Inexact result in floating-point.", "浮點結果不正確"},
    {0xC0000090u, "Invalid operation in floating-point.", "浮點操作錯誤"},
    {0xC0000091u, "Overflow in floating-point.", "浮點Overflow"},
    {0xC0000092u, "Overflow/Underflow in floating-point.", "浮點堆疊OverFlow/Underflow"},
    {0xC0000093u, "Underflow in floating-point.", "浮點Underflow"},
    {0xC0000094u, "Integer divide by zero.", "整數除零"},
    {0xC0000095u, "Integer operate overflow.", "整數操作Overflow"},
    {0xC0000096u, "Instruction cannot execute in current mode.", "指令不能在目前模式執行"},
    {0xC00000FDu, "Stack overflow.", "堆疊溢滿(Overflow)"},
};
constexpr int kMeaningCount = sizeof kMeanings / sizeof kMeanings[0];

// Big5 copies of the Chinese texts, made once.
struct Big5Texts {
  std::string texts[kTextCount];
  std::string meanings[kMeaningCount];
};
// The first call converts every text, which allocates memory; later calls only return the finished
// object. Plat_InstallCrashHandler makes that first call so that no conversion is left for the
// handler.
const Big5Texts& ChineseBig5() {
  static const Big5Texts t = [] {
    Big5Texts b;
    for (int i = 0; i < kTextCount; ++i) b.texts[i] = os::Big5(kChinese[i]);
    for (int i = 0; i < kMeaningCount; ++i) b.meanings[i] = os::Big5(kMeanings[i].chinese);
    return b;
  }();
  return t;
}

enum class TextSet { English, Big5, ChineseUtf8 };

// The returned pointers refer to static storage, so they stay valid and must not be freed.
const char* Text(TextSet set, TextId id) {
  switch (set) {
    case TextSet::English: return kEnglish[id];
    case TextSet::Big5: return ChineseBig5().texts[id].c_str();
    default: return kChinese[id];
  }
}

const char* MeaningOf(std::uint32_t code, TextSet set) {
  for (int i = 0; i < kMeaningCount; ++i) {
    if (kMeanings[i].code != code) continue;
    switch (set) {
      case TextSet::English: return kMeanings[i].english;
      case TextSet::Big5: return ChineseBig5().meanings[i].c_str();
      default: return kMeanings[i].chinese;
    }
  }
  return nullptr;
}

// Async-signal-safe appending into a bounded text.
struct Out {
  char* buf;
  std::int32_t size;
  // Characters written so far, without the NUL; the next Add or Hex continues from here.
  std::int32_t len;
  void Add(const char* s) {
    if (!s) return;
    while (*s && len + 1 < size) buf[len++] = *s++;
    // The loop stops one short of size, so the NUL always has a place and text that is too long is
    // cut silently.
    if (size > 0) buf[len] = 0;
  }
  void Hex(std::uintptr_t v) {
    // Two digits for each byte of the value, plus the NUL.
    char tmp[2 * sizeof v + 1];
    int n = 0;
    // Digits come out lowest first and are reversed below: 0x1A gives A, 1 and then "1A". Testing
    // at the end makes 0 print as "0"; leading zeros are not written.
    do {
      tmp[n++] = "0123456789ABCDEF"[v & 0xF];
      v >>= 4;
    } while (v);
    char rev[sizeof tmp];
    for (int i = 0; i < n; ++i) rev[i] = tmp[n - 1 - i];
    rev[n] = 0;
    Add(rev);
  }
};

// Appends the module label and name for an address and returns the number of characters added, 0
// when room is 20 or less or no module is found.
std::int32_t ModuleLine(std::uintptr_t address, Out& out, std::int32_t room, TextSet set) {
  if (room <= 20) return 0;
  const char* module = os::ModuleOf(address);
  if (!module) return 0;
  std::int32_t start = out.len;
  std::int32_t limit = out.len + room;
  if (limit > out.size) limit = out.size;
  // A second view of the same buffer with a nearer end keeps this line within its room. With 60
  // characters present and a room of 200 the limit is 260, so at most 199 are added before the
  // NUL. Only the length has to be copied back.
  Out part{out.buf, limit, out.len};
  part.Add(Text(set, kModuleLabel));
  part.Add(module);
  part.Add("\n");
  out.len = part.len;
  return out.len - start;
}

// Builds the report in a fixed order: banner, module, locked-surface line, code, meaning, address.
// It serves both the crash handler and Plat_ComposeCrashReport, and returns the length without the
// NUL. A short buffer cuts the end of the report.
std::int32_t Compose(char* buffer, std::int32_t size, std::uint32_t code, std::uintptr_t address,
                     TextSet set, std::int32_t lockedSurfaces) {
  if (!buffer || size <= 0) return 0;
  Out out{buffer, size, 0};
  buffer[0] = 0;
  out.Add(Text(set, kBanner));
  // The report keeps room for 1024 characters before the module line.
  ModuleLine(address, out, size - out.len - 1, set);
  if (lockedSurfaces) out.Add(Text(set, kLockedLine));
  out.Add(Text(set, kCodeLabel));
  out.Hex(code);
  out.Add(Text(set, kMeaningLabel));
  // Without a meaning no newline is added here, but the address label begins with its own, so the
  // lines stay apart.
  if (const char* m = MeaningOf(code, set)) {
    out.Add(m);
    out.Add("\n");
  }
  out.Add(Text(set, kAddressLabel));
  out.Hex(address);
  out.Add("\n");
  return out.len;
}

// write() may accept only part of the text, so the loop goes on from where it stopped and gives up
// on an error. Unlike stdio it may be called from a signal handler.
void WriteAll(int fd, const char* s) {
  std::size_t len = std::strlen(s);
  while (len > 0) {
    ssize_t n = ::write(fd, s, len);
    if (n <= 0) return;
    s += n;
    len -= static_cast<std::size_t>(n);
  }
}

// The crash filter.
char g_report[4096];
// Static, so that the handler needs neither the heap nor several kilobytes of a stack that may be
// exhausted.
char g_reportUtf8[4096];
// Larger than a report buffer, since the caption and a newline go in front of the report.
char g_boxText[4400];

void OnCrash(const os::CrashInfo& info) {
  // Must be read before the handler is removed below, because that clears the kCrashCallback bit
  // tested at the end.
  const std::uint32_t flags = PlatformFlags;
  const bool english = g_err.crashEnglish;
  PlatCrashCallback callback = g_err.crashCallback;
  // Removed first, so that a second fault while reporting does not enter this function again.
  Plat_InstallCrashHandler(-1, nullptr);
  QV_CALL_IF_LINKED(Plat_SetOutputStopped, 1);
  QV_CALL_IF_LINKED(Snd_PauseAllStreams);
  QV_CALL_IF_LINKED(Plat_ShowCursor);
  std::int32_t locked = 0;
  // Done before the reports are composed, since a nonzero result adds the locked-surface line to
  // them.
  locked = Gfx_UnlockAllSurfaces();
  // This copy goes to the callback, in Big5 unless English was chosen. The second one is UTF-8 for
  // standard error and the box.
  Compose(g_report, sizeof g_report, info.code, info.address, english ? TextSet::English : TextSet::Big5, locked);
  Compose(g_reportUtf8, sizeof g_reportUtf8, info.code, info.address,
          english ? TextSet::English : TextSet::ChineseUtf8, locked);
  WriteAll(2, g_reportUtf8);
  QV_CALL_IF_LINKED(Gfx_ShowFrameForGdi);
  // The box comes from a fresh process: this one's heap and display may be broken.
  Out box{g_boxText, sizeof g_boxText, 0};
  g_boxText[0] = 0;
  box.Add(english ? kEnglish[kCaption] : kChinese[kCaption]);
  box.Add("\n");
  box.Add(g_reportUtf8);
  os::ShowCrashBoxExternally(g_boxText);
  if (Gfx_IsDisplayUp()) Gfx_ReleaseDisplay();
  QV_CALL_IF_LINKED(Plat_SetOutputStopped, 0);
  QV_CALL_IF_LINKED(Plat_StopOutput);
  if ((flags & plat_flags::kCrashCallback) && callback) {
    // Both this structure and the report it points to belong to the handler, so a callback that
    // needs them later should copy them.
    PlatCrashInfo pi{info.code, info.address, info.faultAddress, info.signal, info.context, g_report};
    callback(pi);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------

std::int32_t Plat_MessageBox(const char* text, const char* caption, std::uint32_t type) {
  // Also the result when boxes are suppressed, so callers must be ready for 0 as well as a button
  // code.
  std::int32_t result = 0;
  if ((PlatformFlags & plat_flags::kBoxesSuppressed) == 0) {
    bool wasHidden = false;
    if (!Plat_IsCursorShown()) {
      wasHidden = true;
      QV_CALL_IF_LINKED(Plat_ShowCursor);
    }
    // Every box asks for the foreground unless the caller wants it topmost.
    if (type == 0) type = mb::kSetForeground;
    else if ((type & mb::kTopmost) == 0) type |= mb::kSetForeground;
    QV_CALL_IF_LINKED(Gfx_ShowFrameForGdi);
    const std::uint32_t before = os::TickMs();
    result = os::MessageBox(text, caption, type);
    // The time spent waiting for the user is reported as excluded time. The unsigned difference
    // stays right when the tick counter wraps.
    Plat_AddExcludedTime(os::TickMs() - before);
    if (wasHidden) QV_CALL_IF_LINKED(Plat_HideCursor);
  }
  // Runs for suppressed boxes too, so pending clicks are dropped either way.
  QV_CALL_IF_LINKED(Plat_ClearMouseButtons);
  return result;
}

// Returns the whole flag word after the change, not the previous setting.
std::uint32_t Plat_SuppressMessageBoxes(std::int32_t on) {
  if (on) PlatformFlags |= plat_flags::kBoxesSuppressed;
  else PlatformFlags &= ~plat_flags::kBoxesSuppressed;
  return PlatformFlags;
}

void Plat_SetErrorCallback(PlatErrorCallback callback) { g_err.errorCallback = callback; }

std::int32_t Plat_ShowErrorCode(std::int32_t code, const char* text1, const char* text2) {
  if (g_err.errorCallback) {
    std::int32_t r = g_err.errorCallback(code, text1, text2);
    // A nonzero answer from the callback replaces the box; 0 means it did not handle the error and
    // the box is shown.
    if (r != 0) return r;
  }
  char text[64];
  std::snprintf(text, sizeof text, "An error occur, Error code:  %d", code);
  return Plat_MessageBox(text, "System Error Report", mb::kOk);
}

void Plat_ReportError(std::int32_t code, const char* text1, const char* text2) {
  Plat_ShowErrorCode(code, text1, text2);
  // The empty text clears any stored fatal text, so no second box follows the one just shown. An
  // armed recovery point is still unwound to.
  Plat_FatalError("");
}

// Stores a copy cut to 255 bytes and returns the stored size with its NUL. Null counts as an empty
// text.
std::int32_t Plat_SetFatalText(const char* text) {
  const char* t = text ? text : "";
  std::size_t n = std::strlen(t);
  if (n > sizeof g_err.fatalText - 1) {
    n = sizeof g_err.fatalText - 1;
    // Never leave half of a double-byte character at the cut.
    std::size_t i = 0;
    while (i < n) i += os::IsLeadByte(static_cast<unsigned char>(t[i])) ? 2 : 1;
    // The scan starts at the beginning because a trail byte can look like a lead byte. If a lead
    // byte sits at index 254, i jumps from 254 to 256, past n = 255, so n drops to 254 and the
    // whole character goes.
    if (i > n) n -= 1;
  }
  std::memcpy(g_err.fatalText, t, n);
  g_err.fatalText[n] = 0;
  return static_cast<std::int32_t>(n + 1);
}

const char* Plat_GetFatalText() { return g_err.fatalText; }

// Runs body and returns 0 when it finishes, or -1 when Plat_FatalError unwound out of it. Points
// may be nested on one thread; the innermost one catches.
std::int32_t Plat_SetRecoveryPoint(const std::function<void()>& body) {
  const std::thread::id self = std::this_thread::get_id();
  if (g_err.recoveryDepth > 0 && g_err.recoveryThread != self) {
    // Only one thread runs the game; another thread's body runs without a point of its own.
    body();
    return 0;
  }
  g_err.recoveryThread = self;
  ++g_err.recoveryDepth;
  std::int32_t result = 0;
  try {
    body();
  } catch (const FatalError&) {
    result = -1;
  }
  --g_err.recoveryDepth;
  return result;
}

// True only on the thread that armed the point, since an exception thrown on another thread could
// not reach its catch.
bool Plat_IsRecoveryArmed() {
  return g_err.recoveryDepth > 0 && g_err.recoveryThread == std::this_thread::get_id();
}

void Plat_FatalError(const char* text) {
  // Null keeps the text stored earlier, while an empty string erases it.
  if (text) Plat_SetFatalText(text);
  // Control goes back to the innermost Plat_SetRecoveryPoint and the text stays stored. In the
  // other cases this function returns, so callers must not rely on it ending their work.
  if (Plat_IsRecoveryArmed()) throw FatalError();
  // Another thread (the sound thread) never unwinds and never shows a box: the text waits
  // for the main thread's shutdown.
  if (g_err.recoveryDepth > 0) return;
  Plat_ShowFatalText();
}

void Plat_ShowFatalText() {
  // Nothing is pending, either because no text was set or because it has already been shown.
  if (g_err.fatalText[0] == 0) return;
  QV_CALL_IF_LINKED(Plat_ShowCursor);
  if (!Gfx_IsFullScreen()) Plat_HideMainWindow();
  QV_CALL_IF_LINKED(Plat_PumpMessages);
  char text[sizeof g_err.fatalText];
  std::memcpy(text, g_err.fatalText, sizeof text);
  // Cleared before the box opens, so a call made while it is up, or later, does not show the same
  // text twice.
  g_err.fatalText[0] = 0;
  Plat_MessageBox(text, "Message", mb::kIconWarning);
}

// Mode -1 removes the handler; in other modes bit 0 selects English, so 0 reports in Chinese and 1
// in English.
void Plat_InstallCrashHandler(std::int32_t mode, PlatCrashCallback callback) {
  if (mode == -1) {
    if (PlatformFlags & plat_flags::kCrashHandler) {
      os::RemoveCrashHandler();
      PlatformFlags &= ~(plat_flags::kCrashHandler | plat_flags::kCrashCallback);
    }
    return;
  }
  // A second installation is ignored, including its mode and callback. To change either, remove
  // the handler with -1 first.
  if (PlatformFlags & plat_flags::kCrashHandler) return;
  g_err.crashEnglish = (mode & 1) != 0;
  g_err.crashCallback = callback;
  ChineseBig5();  // the handler must find every text ready
  os::InstallCrashHandler(OnCrash);
  PlatformFlags |= plat_flags::kCrashHandler;
  if (callback) PlatformFlags |= plat_flags::kCrashCallback;
}

// Gives English or Big5 text, or null for a code that is not in the table.
const char* Plat_ExceptionMeaning(std::uint32_t code, bool english) {
  return MeaningOf(code, english ? TextSet::English : TextSet::Big5);
}

// Appends to the string already in text, which must be terminated and have at least room more
// bytes behind its present end.
std::int32_t Plat_DescribeFaultModule(std::uintptr_t address, char* text, std::int32_t room, bool english) {
  if (!text || room <= 20) return 0;
  std::int32_t len = static_cast<std::int32_t>(std::strlen(text));
  Out out{text, len + room, len};
  return ModuleLine(address, out, room, english ? TextSet::English : TextSet::Big5);
}

// Composes the same report without a crash. If no handler was ever installed, the first Chinese
// report also builds the Big5 texts.
std::int32_t Plat_ComposeCrashReport(char* out, std::int32_t size, std::uint32_t code,
                                     std::uintptr_t address, bool english,
                                     std::int32_t lockedSurfaces) {
  return Compose(out, size, code, address, english ? TextSet::English : TextSet::Big5, lockedSurfaces);
}
