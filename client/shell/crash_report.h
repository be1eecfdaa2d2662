#pragma once
// The crash report ERROR.TXT, written into the program directory when the client crashes: the
// last text id asked, the build date and time, the title and data version, the shell's last
// work text, this machine's registers, a dump and disassembly of the code at the fault and a
// dump of the stack. Lines end in CR LF; texts are Big5.
//
// Everything here runs inside the crash signal handler: no allocation, no stdio, only
// async-signal-safe system calls (open, write, close, process_vm_readv). Memory is read
// through Crash_SafeRead, which never faults: unreadable code or stack is left out.

#include <cstddef>
#include <cstdint>

#include "engine/platform/errors.h"

inline constexpr std::size_t kCrashReportSize = 20480;

// The registers the report shows (x86-64; the 32-bit design showed EAX..EDI, EIP, EFLAGS and
// the segment registers).
struct CrashRegisters {
  std::uint64_t rax, rbx, rcx, rdx, rsi, rdi, rsp, rbp;
  std::uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  std::uint64_t rip;
  std::uint32_t eflags;
  std::uint16_t cs, fs, gs;
};

// Copies `n` bytes at `address` of this process into `out`: true when every byte was
// readable. Never faults.
using CrashReadFn = bool (*)(std::uintptr_t address, void* out, std::size_t n);
bool Crash_SafeRead(std::uintptr_t address, void* out, std::size_t n);

// Composes the report into `out` (capacity `size`, terminator included). Answers its length.
std::size_t Crash_FormatReport(char* out, std::size_t size, const CrashRegisters& regs,
                               CrashReadFn read);
// Registers from a signal's ucontext_t (all zero for null).
CrashRegisters Crash_RegistersFrom(const void* ucontext);
// Writes ERROR.TXT (replacing an old one) for the crash; nothing when it cannot be created.
// Answers 0.
std::int32_t Crash_WriteReport(const PlatCrashInfo& info);

// The shell's shared work text (the last caption, path or message it built), kept in a fixed
// buffer the report can read without locking.
void Text_SetWorkText(const char* text);
const char* Text_GetWorkText();
