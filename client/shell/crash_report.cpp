/*
 * Turns a crash into a text report. Crash_WriteReport opens the output file, collects the
 * registers, has Crash_FormatReport compose the whole text in a static buffer and then writes that
 * buffer out. The composer receives its memory reader as a parameter; the crash path passes
 * Crash_SafeRead, which turns an unreadable address into a plain false. The buffers are shared and
 * unlocked, so two reports must not be composed at once.
 */
#include "client/shell/crash_report.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include "client/shell/disassembler.h"
#include "client/shell/main_window.h"
#include "client/tables/text_tables.h"
#include "engine/platform/neighbour_calls.h"
#include "engine/platform/platform.h"

// The four data-version bytes read at boot (all 0 until the boot has read them).
QV_WEAK const std::uint8_t* Boot_GetDataVersion();

namespace {

// These buffers are static because the stack may be nearly used up when the handler runs.
char g_work[1024];
char g_report[kCrashReportSize];
char g_path[1100];

// A bounded writer over a caller's buffer. It keeps len at cap - 1 or below and terminates the
// text after each character; what does not fit is dropped without a sign. cap must be at least 1.
struct Out {
  char* p;
  std::size_t cap;
  std::size_t len;
  void Put(char c) {
    // With cap 4, the fourth character finds len 3, fails 3 + 1 < 4 and is dropped, which leaves
    // p[3] for the terminator.
    if (len + 1 < cap) p[len++] = c;
    p[len < cap ? len : cap - 1] = 0;
  }
  void Put(const char* s) {
    while (s && *s) Put(*s++);
  }
  void Hex(std::uint64_t v, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    // Prints the highest digit first. Digits above the requested width are cut off, so the width
    // must suit the value.
    for (int i = digits - 1; i >= 0; --i) Put(kHex[(v >> (4 * i)) & 15]);
  }
  void Dec(std::int64_t v) {
    char t[24];
    int n = 0;
    // The negation is done unsigned because the lowest 64-bit value has no positive counterpart.
    // Its magnitude has 19 digits, which fits the array.
    std::uint64_t u = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    do {
      t[n++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    if (v < 0) Put('-');
    while (n) Put(t[--n]);
  }
  void Reg(const char* name, std::uint64_t v, bool last) {
    Put(name);
    Put("=0x");
    Hex(v, 16);
    Put(last ? "\r\n" : ", ");
  }
};

// One dump line: 16 bytes in hex ("-" after the eighth), six blanks, the bytes as characters
// (control and non-ASCII bytes as "."), CR LF.
void DumpLine(Out& o, const std::uint8_t* b) {
  for (int i = 0; i < 16; ++i) {
    o.Hex(b[i], 2);
    o.Put(i == 7 ? " - " : i == 15 ? "      " : " ");
  }
  for (int i = 0; i < 16; ++i) {
    o.Put(b[i] < 0x20 || b[i] >= 0x80 ? '.' : static_cast<char>(b[i]));
    if (i == 7) o.Put(" - ");
  }
  o.Put("\r\n");
}

}  // namespace

// Keeps a copy, so the caller's text may go away afterwards. Null empties the work text.
void Text_SetWorkText(const char* text) {
  std::size_t n = 0;
  if (text) {
    while (text[n] && n + 1 < sizeof g_work) ++n;
    // A double-byte character is never split at the end.
    std::size_t k = 0;
    // Walks forward by character, since a trail byte may look like a lead byte and cannot be told
    // apart from the end. With n at 1023 and a lead byte at index 1022, 1022 + 2 passes 1023, so
    // the copy stops at 1022.
    while (k < n) {
      const unsigned char c = static_cast<unsigned char>(text[k]);
      const std::size_t step = c >= 0x81 && c <= 0xFE ? 2 : 1;
      if (k + step > n) break;
      k += step;
    }
    n = k;
    for (std::size_t i = 0; i < n; ++i) g_work[i] = text[i];
  }
  g_work[n] = 0;
}

const char* Text_GetWorkText() { return g_work; }

bool Crash_SafeRead(std::uintptr_t address, void* out, std::size_t n) {
  if (n == 0) return true;
  // The second test refuses a range that wraps past the top of the address space.
  if (address == 0 || address + n < address) return false;
  struct iovec local {out, n};
  struct iovec remote {reinterpret_cast<void*>(address), n};
  const ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
  if (got == static_cast<ssize_t>(n)) return true;
  // A short count means that part of the range is unreadable, so only a missing system call leads
  // on to the pipe.
  if (got >= 0 || errno != ENOSYS) return false;
  // Without process_vm_readv (some sandboxes), a pipe write probes the bytes: the kernel
  // answers EFAULT instead of faulting.
  int fds[2];
  if (::pipe(fds) != 0) return false;
  bool ok = true;
  std::size_t done = 0;
  auto* dst = static_cast<char*>(out);
  while (ok && done < n) {
    // Each chunk is read back before the next is written, so the pipe never holds more than 4096
    // bytes and the write does not wait for room.
    std::size_t chunk = n - done < 4096 ? n - done : 4096;
    ok = ::write(fds[1], reinterpret_cast<const char*>(address) + done, chunk) ==
             static_cast<ssize_t>(chunk) &&
         ::read(fds[0], dst + done, chunk) == static_cast<ssize_t>(chunk);
    done += chunk;
  }
  ::close(fds[0]);
  ::close(fds[1]);
  return ok;
}

std::size_t Crash_FormatReport(char* out, std::size_t size, const CrashRegisters& r,
                               CrashReadFn read) {
  if (!out || size == 0) return 0;
  Out o{out, size, 0};
  out[0] = 0;
  if (const std::int32_t id = Text_GetLastNameId()) {
    o.Put("GameResource ID = ");
    o.Dec(id);
    o.Put("\r\n");
  }
  o.Put("(build time: " __DATE__ " " __TIME__ ")\r\n");
  // The weak function's address is null when no definition is linked, so it is tested before the
  // call; the version then prints as 0.0.0.0.
  const std::uint8_t* ver = &Boot_GetDataVersion != nullptr ? Boot_GetDataVersion() : nullptr;
  o.Put(App_GetWindowTitle());
  o.Put("(\xAA\xA9\xA5\xBB: ");  // "版本" in Big5
  for (int i = 0; i < 4; ++i) {
    o.Dec(ver ? ver[i] : 0);
    if (i < 3) o.Put('.');
  }
  o.Put(")\r\n\r\n");
  o.Put(g_work);
  o.Put("\r\n");

  o.Reg("RAX", r.rax, false);
  o.Reg("RBX", r.rbx, false);
  o.Reg("RCX", r.rcx, false);
  o.Reg("RDX", r.rdx, true);
  o.Reg("RSI", r.rsi, false);
  o.Reg("RDI", r.rdi, false);
  o.Reg("RSP", r.rsp, false);
  o.Reg("RBP", r.rbp, true);
  o.Reg(" R8", r.r8, false);
  o.Reg(" R9", r.r9, false);
  o.Reg("R10", r.r10, false);
  o.Reg("R11", r.r11, true);
  o.Reg("R12", r.r12, false);
  o.Reg("R13", r.r13, false);
  o.Reg("R14", r.r14, false);
  o.Reg("R15", r.r15, true);
  o.Reg("RIP", r.rip, false);
  o.Put("EFLAGS=0x");
  o.Hex(r.eflags, 8);
  o.Put("\r\n CS=0x");
  o.Hex(r.cs, 8);
  o.Put(",  FS=0x");
  o.Hex(r.fs, 8);
  o.Put(",  GS=0x");
  o.Hex(r.gs, 8);
  o.Put("\r\n");

  o.Put("\r\nCPU Code:\r\n");
  std::uint8_t code[128];
  // When the code bytes cannot be read, the report ends here, after the heading.
  if (!read(static_cast<std::uintptr_t>(r.rip), code, sizeof code)) return o.len;
  for (int line = 0; line < 8; ++line) DumpLine(o, code + 16 * line);
  o.Put("\r\nUnassembly:\r\n");
  // The decoder reads 32-bit code; on this machine REX prefixes (0x40-0x4F) show as INC/DEC.
  std::size_t at = 0;
  // Stopping at 112 leaves at least 17 bytes for each decode, more than the 15 that the longest
  // x86 instruction takes, so the end of the buffer never cuts one off.
  for (int n = 0; n < 5 && at < 112; ++n) {
    char text[kDbgLineSize];
    const std::int32_t used = Dbg_DisassembleOne(static_cast<std::uint32_t>(r.rip + at), code + at,
                                                 sizeof code - at, text, sizeof text);
    if (used <= 0) break;
    o.Put(text);
    o.Put("\r\n");
    at += static_cast<std::size_t>(used);
  }

  o.Put("\r\n\r\nStack: (0x");
  o.Hex(r.rsp, 16);
  o.Put(")\r\n");
  static std::uint8_t stack[1024];
  // Near the end of the mapped stack a full kilobyte may not be readable, so the size is halved
  // down to 128 bytes until a read succeeds. If none does, only the heading stays.
  for (std::size_t bytes = 1024; bytes >= 128; bytes /= 2) {
    if (!read(static_cast<std::uintptr_t>(r.rsp), stack, bytes)) continue;
    for (std::size_t line = 0; line < bytes / 16; ++line) DumpLine(o, stack + 16 * line);
    break;
  }
  return o.len;
}

CrashRegisters Crash_RegistersFrom(const void* context) {
  CrashRegisters r{};
  if (!context) return r;
#if defined(__x86_64__)
  const auto* uc = static_cast<const ucontext_t*>(context);
  const greg_t* g = uc->uc_mcontext.gregs;
  r.rax = static_cast<std::uint64_t>(g[REG_RAX]);
  r.rbx = static_cast<std::uint64_t>(g[REG_RBX]);
  r.rcx = static_cast<std::uint64_t>(g[REG_RCX]);
  r.rdx = static_cast<std::uint64_t>(g[REG_RDX]);
  r.rsi = static_cast<std::uint64_t>(g[REG_RSI]);
  r.rdi = static_cast<std::uint64_t>(g[REG_RDI]);
  r.rsp = static_cast<std::uint64_t>(g[REG_RSP]);
  r.rbp = static_cast<std::uint64_t>(g[REG_RBP]);
  r.r8 = static_cast<std::uint64_t>(g[REG_R8]);
  r.r9 = static_cast<std::uint64_t>(g[REG_R9]);
  r.r10 = static_cast<std::uint64_t>(g[REG_R10]);
  r.r11 = static_cast<std::uint64_t>(g[REG_R11]);
  r.r12 = static_cast<std::uint64_t>(g[REG_R12]);
  r.r13 = static_cast<std::uint64_t>(g[REG_R13]);
  r.r14 = static_cast<std::uint64_t>(g[REG_R14]);
  r.r15 = static_cast<std::uint64_t>(g[REG_R15]);
  r.rip = static_cast<std::uint64_t>(g[REG_RIP]);
  r.eflags = static_cast<std::uint32_t>(g[REG_EFL]);
  const auto segs = static_cast<std::uint64_t>(g[REG_CSGSFS]);  // cs, gs, fs, pad
  // Each cast keeps the low 16 bits: a word of 0x002B0033 gives cs 0x33 and gs 0x2B.
  r.cs = static_cast<std::uint16_t>(segs);
  r.gs = static_cast<std::uint16_t>(segs >> 16);
  r.fs = static_cast<std::uint16_t>(segs >> 32);
#endif
  return r;
}

std::int32_t Crash_WriteReport(const PlatCrashInfo& info) {
  // The report goes beside the program; the directory text uses "\" where the disk has "/".
  Out path{g_path, sizeof g_path, 0};
  g_path[0] = 0;
  for (const char* d = Plat_GetExeDir(); d && *d; ++d) path.Put(*d == '\\' ? '/' : *d);
  // An empty directory gets no slash, which keeps the name relative to the current directory
  // instead of the root.
  if (path.len && g_path[path.len - 1] != '/') path.Put('/');
  path.Put("ERROR.TXT");
  // Written from the crash handler, where only plain system calls are safe (raw-file: crash
  // handler); a link or FIFO under the report's name is neither followed nor waited on.
  const int fd = ::open(g_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return 0;
  CrashRegisters regs = Crash_RegistersFrom(info.context);
  // Without a context the fault address alone still allows the code dump. rsp stays 0, which
  // Crash_SafeRead refuses, so no stack bytes follow.
  if (!info.context) regs.rip = info.address;
  const std::size_t n = Crash_FormatReport(g_report, sizeof g_report, regs, &Crash_SafeRead);
  std::size_t done = 0;
  // A write may take only part of the bytes, so the loop goes on from done. An error leaves the
  // file short.
  while (done < n) {
    const ssize_t w = ::write(fd, g_report + done, n - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  ::close(fd);
  return 0;
}
