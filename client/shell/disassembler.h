#pragma once
// A small table-driven disassembler for 32-bit x86 code (the 80386 integer and system
// instructions, the 80486 additions and the 80387 floating-point instructions): one
// instruction becomes one line of Intel mnemonics. The crash report uses it on the bytes at
// the faulting address.
//
// It is a pure function over the bytes it is given: it reads no byte past `size`, allocates
// nothing and calls no library function that could, so it may run inside a signal handler.
// It never fails: a byte it does not know (or an instruction cut off by the end of the bytes)
// becomes a "DB" line. Not reentrant (the last jump record is module state).

#include <cstddef>
#include <cstdint>

// Longest line written, terminator included.
inline constexpr std::size_t kDbgLineSize = 128;

// Decodes the instruction at `code` (running at `address`) into `out` (kDbgLineSize bytes at
// least; a shorter `outSize` cuts the line). Answers the bytes consumed, at least 1 when
// size > 0, 0 when size is 0.
std::int32_t Dbg_DisassembleOne(std::uint32_t address, const std::uint8_t* code, std::size_t size,
                                char* out, std::size_t outSize);
// For the instruction last decoded: 0 when it was not a conditional jump or its condition is
// false under `flags` (CF bit 0, PF 2, ZF 6, SF 7, OF 11), -1 when taken forwards, 1 when
// taken backwards.
std::int32_t Dbg_JumpTaken(std::uint32_t flags);
// Writes CR LF and a terminator; answers the position of the terminator.
char* Dbg_EndLine(char* out);
