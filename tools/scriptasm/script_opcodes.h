#pragma once
// Mnemonics and operand shapes of the script instruction set, shared by the assembler and
// the lister.

#include <cstdint>
#include <string_view>

namespace scriptasm {

enum class OperandKind : uint8_t {
  kNumber,  // one word
  kTarget,  // one word, an image offset (label)
  kText,    // one word, a text index
  kNative,  // two words: native number, argc | kind << 16 (written as three numbers)
};

struct OpcodeInfo {
  const char* mnemonic;
  uint8_t operands;  // operand words
  OperandKind kinds[2];
};

inline constexpr int kOpcodeCount = 90;
const OpcodeInfo& Opcode(uint32_t op);
// -1 when unknown.
int FindMnemonic(std::string_view name);

}  // namespace scriptasm
