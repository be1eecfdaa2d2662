/*
 * Checks the one-instruction x86 disassembler against a table of byte sequences, then the two
 * things callers build on: the record of the last jump, and the bounds on reading and writing.
 * Dbg_DisassembleOne returns the number of bytes it used and writes the text into the caller's
 * line; as a side effect it leaves the jump record that Dbg_JumpTaken later judges against a set
 * of flags. The jump checks therefore depend on the decoding call just before them.
 */
#include "client/shell/disassembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  // Where the first byte is taken to lie; relative targets count from the end of the instruction.
  // E8 with a zero offset at 0x401000 gives 0x401000 + 5 = 00401005, and EB FE at 0x1234 gives
  // 0x1234 + 2 - 2, the jump itself.
  std::uint32_t address;
  std::vector<std::uint8_t> bytes;
  // Compared exactly, including the blank that some forms leave at the end, as in "MOV EAX,[EAX]
  // ".
  std::string text;
  // Bytes used, prefixes included. An instruction that is unknown or cut off uses one byte as DB,
  // so B8 78 56 gives "DB B8" and 1; with a skipped prefix, 66 D6 gives "DB D6" and 2.
  std::int32_t length;
};

// Every case decodes its bytes alone; the bytes after them are not there to be read.
TEST(Disassembler, Cases) {
  // As an example of the address forms, 8B 04 8D 00 10 40 00 has ModRM 04, which selects EAX and a
  // SIB byte. SIB 8D is scale 4, index ECX and base 5, which without a ModRM displacement means no
  // base but a 32-bit address, hence [00401000+ECX*4] and 7 bytes. Byte displacements are signed,
  // so FC prints as -04. After four prefixes the line ends, and the NOP behind them is left for
  // the next call.
  const Case cases[] = {
      {"nop", 0, {0x90}, "NOP", 1},
      {"16-bit immediate", 0, {0x66, 0xB8, 0x34, 0x12}, "MOV AX,1234", 4},
      {"32-bit immediate", 0, {0xB8, 0x78, 0x56, 0x34, 0x12}, "MOV EAX,12345678", 5},
      {"byte register", 0, {0xB1, 0x7F}, "MOV CL,7F", 2},
      {"sib with displacement", 0, {0x8B, 0x44, 0x24, 0x08}, "MOV EAX,[ESP+08] ", 4},
      {"immediate to memory", 0, {0xC7, 0x00, 0x01, 0x00, 0x00, 0x00}, "MOV Dword Ptr [EAX],00000001", 6},
      {"byte to memory", 0, {0xC6, 0x45, 0xFC, 0x01}, "MOV Byte Ptr [EBP-04],01", 4},
      {"store direction", 0, {0x89, 0x08}, "MOV [EAX],ECX ", 2},
      {"scaled index, no base", 0, {0x8B, 0x04, 0x8D, 0x00, 0x10, 0x40, 0x00}, "MOV EAX,[00401000+ECX*4] ", 7},
      {"direct address", 0, {0x8B, 0x05, 0x00, 0x10, 0x40, 0x00}, "MOV EAX,[00401000] ", 6},
      {"32-bit displacement", 0, {0x8B, 0x80, 0x00, 0x01, 0x00, 0x00}, "MOV EAX,[EAX+00000100] ", 6},
      {"segment override", 0, {0x26, 0x8B, 0x00}, "MOV EAX,ES:[EAX] ", 3},
      {"16-bit addressing", 0, {0x67, 0x8B, 0x07}, "MOV EAX,[BX] ", 3},
      {"16-bit bp displacement", 0, {0x67, 0x8B, 0x46, 0xFE}, "MOV EAX,[BP-02] ", 4},
      {"accumulator and address", 0, {0xA1, 0x00, 0x10, 0x40, 0x00}, "MOV EAX,[00401000]", 5},
      {"sign-extended immediate", 0, {0x83, 0xC0, 0xFF}, "ADD EAX,-01", 3},
      {"alu immediate", 0, {0x81, 0xF9, 0x00, 0x01, 0x00, 0x00}, "CMP ECX,00000100", 6},
      {"accumulator immediate", 0, {0x3C, 0x20}, "CMP AL,20", 2},
      {"push register", 0, {0x55}, "PUSH EBP", 1},
      {"push byte", 0, {0x6A, 0x05}, "PUSH 05", 2},
      {"push segment", 0, {0x1E}, "PUSH DS", 1},
      {"pop fs", 0, {0x0F, 0xA1}, "POP FS", 2},
      {"indirect call", 0, {0xFF, 0x15, 0x00, 0x20, 0x40, 0x00}, "CALL Dword Ptr [00402000]", 6},
      {"far indirect jump", 0, {0xFF, 0x28}, "JMP Dword ptr [EAX]", 2},
      {"relative call", 0x401000, {0xE8, 0x00, 0x00, 0x00, 0x00}, "CALL 00401005", 5},
      {"short jump back, high address", 0x12345, {0xEB, 0xFE}, "JMP 00012345", 2},
      {"short jump back, low address", 0x1234, {0xEB, 0xFE}, "JMP 1234", 2},
      {"conditional jump", 0x100, {0x74, 0x10}, "JZ 0112", 2},
      {"near conditional jump", 0x401000, {0x0F, 0x85, 0x10, 0x00, 0x00, 0x00}, "JNZ 00401016", 6},
      {"jecxz", 0x10, {0xE3, 0x00}, "JECXZ 0012", 2},
      {"far call", 0, {0x9A, 0x00, 0x10, 0x40, 0x00, 0x08, 0x00}, "CALL 0008:00401000", 7},
      {"return with count", 0, {0xC2, 0x08, 0x00}, "RET 0008", 3},
      {"enter", 0, {0xC8, 0x10, 0x00, 0x01}, "ENTER 0010,01", 4},
      {"int", 0, {0xCD, 0x21}, "INT 21", 2},
      {"rep string", 0, {0xF3, 0xA4}, "REPZ MOVSB", 2},
      {"word string", 0, {0x66, 0xA5}, "MOVSW", 2},
      {"dword string", 0, {0xAB}, "STOSD", 1},
      {"lock prefix", 0, {0xF0, 0x0F, 0xC1, 0x08}, "LOCK XADD [EAX],ECX", 4},
      {"neg memory", 0, {0xF7, 0x18}, "NEG Dword Ptr [EAX]", 2},
      {"test immediate", 0, {0xF6, 0xC1, 0x01}, "TEST CL,01", 3},
      {"imul three operands", 0, {0x6B, 0xC0, 0x0C}, "IMUL EAX,EAX,+0C", 3},
      {"shift by one", 0, {0xD1, 0xE0}, "SHL EAX,1", 2},
      {"shift by cl", 0, {0xD3, 0xF8}, "SAR EAX,CL", 2},
      {"shift immediate", 0, {0xC1, 0xE8, 0x04}, "SHR EAX,04", 3},
      {"movzx", 0, {0x0F, 0xB6, 0xC0}, "MOVZX EAX,AL", 3},
      {"movsx memory", 0, {0x0F, 0xBF, 0x00}, "MOVSX EAX,Word Ptr [EAX]", 3},
      {"setcc", 0, {0x0F, 0x95, 0xC0}, "SETNE/SETNZ AL", 3},
      {"bt immediate", 0, {0x0F, 0xBA, 0xE0, 0x03}, "BT EAX,03", 4},
      {"bswap", 0, {0x0F, 0xC9}, "BSWAP ECX", 2},
      {"control register", 0, {0x0F, 0x20, 0xC0}, "MOV EAX,CR0", 3},
      {"undefined control register", 0, {0x0F, 0x22, 0xE0}, "MOV (?)CR4,EAX", 3},
      {"segment move", 0, {0x8E, 0xD8}, "MOV DS,AX", 2},
      {"xchg accumulator", 0, {0x93}, "XCHG EAX,EBX", 1},
      {"in port", 0, {0xE4, 0x60}, "IN AL,60", 2},
      {"out dx", 0, {0xEE}, "OUT DX,AL", 1},
      {"cwde", 0, {0x98}, "CWDE", 1},
      {"cbw", 0, {0x66, 0x98}, "CBW", 2},
      {"fpu load", 0, {0xDD, 0x05, 0x00, 0x10, 0x40, 0x00}, "FLD Qword Ptr [00401000]", 6},
      {"fpu integer store", 0, {0xDF, 0x38}, "FISTP Qword Ptr [EAX]", 2},
      {"fpu stack register", 0, {0xD9, 0xC1}, "FLD ST(1)", 2},
      {"fpu add to st", 0, {0xD8, 0xC1}, "FADD ST,ST(1)", 2},
      {"fpu add from st", 0, {0xDC, 0xC1}, "FADD ST(1),ST", 2},
      {"fpu pop", 0, {0xDE, 0xC9}, "FMULP ST(1),ST", 2},
      {"fpu constant", 0, {0xD9, 0xE8}, "FLD1", 2},
      {"fpu status", 0, {0xDF, 0xE0}, "FSTSW AX", 2},
      {"fpu environment", 0, {0xD9, 0x30}, "FSTENV [EAX]", 2},
      {"cpuid is unknown", 0, {0x0F, 0xA2}, "DB 0F", 1},
      {"rdtsc is unknown", 0, {0x0F, 0x31}, "DB 0F", 1},
      {"undefined byte", 0, {0xD6}, "DB D6", 1},
      {"prefix then unknown", 0, {0x66, 0xD6}, "DB D6", 2},
      {"four prefixes end the line", 0, {0x26, 0x2E, 0x36, 0x3E, 0x90}, "ES:CS:SS:DS:", 4},
      {"four size prefixes", 0, {0x66, 0x66, 0x67, 0x67, 0x90}, "", 4},
      {"cut-off immediate", 0, {0xB8, 0x78, 0x56}, "DB B8", 1},
      {"cut-off modrm", 0, {0x8B}, "DB 8B", 1},
      {"lone two-byte escape", 0, {0x0F}, "DB 0F", 1},
  };
  for (const Case& c : cases) {
    char out[kDbgLineSize];
    std::int32_t n = Dbg_DisassembleOne(c.address, c.bytes.data(), c.bytes.size(), out, sizeof out);
    EXPECT_EQ(std::string(out), c.text) << c.name;
    EXPECT_EQ(n, c.length) << c.name;
  }
}

TEST(Disassembler, JumpRecord) {
  char out[kDbgLineSize];
  const std::uint8_t back[] = {0x74, 0xFE};  // JZ to itself
  Dbg_DisassembleOne(0x1000, back, sizeof back, out, sizeof out);
  // The target is 0x1000 + 2 - 2 = 0x1000; a jump to its own address counts as backwards.
  EXPECT_EQ(Dbg_JumpTaken(0x40), 1);   // ZF set: taken backwards
  EXPECT_EQ(Dbg_JumpTaken(0), 0);
  const std::uint8_t ahead[] = {0x7C, 0x10};  // JL: SF != OF
  Dbg_DisassembleOne(0x1000, ahead, sizeof ahead, out, sizeof out);
  // 0x80 is SF alone, so SF and OF differ and the jump is taken; -1 marks the forward target
  // 0x1012.
  EXPECT_EQ(Dbg_JumpTaken(0x80), -1);
  // 0x880 sets both SF and OF, so they are equal and JL falls through.
  EXPECT_EQ(Dbg_JumpTaken(0x880), 0);
  const std::uint8_t plain[] = {0xEB, 0xFE};  // JMP is not conditional
  Dbg_DisassembleOne(0x1000, plain, sizeof plain, out, sizeof out);
  // An unconditional jump gives 0 even with ZF, SF and OF all set.
  EXPECT_EQ(Dbg_JumpTaken(0xFFF), 0);
}

TEST(Disassembler, NeverReadsPastTheBytesOrTheLine) {
  // Every byte value as a first byte, with every length of what follows, into short lines.
  for (int first = 0; first < 256; ++first) {
    for (std::size_t size = 1; size <= 8; ++size) {
      std::vector<std::uint8_t> bytes(size, 0xFF);
      bytes[0] = static_cast<std::uint8_t>(first);
      char out[12];
      std::int32_t n = Dbg_DisassembleOne(0, bytes.data(), bytes.size(), out, sizeof out);
      // At least one byte must be used, or a caller stepping through code by this length would
      // stay on the spot.
      EXPECT_GE(n, 1);
      EXPECT_LE(static_cast<std::size_t>(n), size);
      // Strictly less, since the terminator needs the twelfth byte.
      EXPECT_LT(std::string(out).size(), sizeof out);
    }
  }
  // Filled beforehand, so the empty string seen below must have been written by the call.
  char out[4] = "xx";
  EXPECT_EQ(Dbg_DisassembleOne(0, nullptr, 0, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
  char line[8];
  // The returned pointer stands on the terminator, two bytes on, so more text can be appended
  // there.
  EXPECT_EQ(Dbg_EndLine(line) - line, 2);
  EXPECT_STREQ(line, "\r\n");
}

}  // namespace
