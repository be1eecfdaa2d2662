#pragma once
// Script assembler (text in, compiled image out) and lister (image in, assembler text out).
//
// Text format, one statement per line, ';' starts a comment:
//   .vars N                   number of file variables
//   .text NAME "bytes"        a text constant (indexes follow declaration order)
//   .func NAME [ARGS [ID]]    starts a function here (NAME may be quoted)
//   NAME:                     a label
//   mnemonic operands...      an instruction (see script_opcodes.cpp)
//   pushf 1.5                 push of a float's bits
//   native N ARGC KIND        native call
//   op N [words...]           any opcode word with raw operand words
//   .word N / .byte N         raw data
// Numbers are decimal, negative or 0x hex. Targets are labels or numbers (image offsets);
// text operands are text names, "literals" or numbers. Strings take \\ \" \n \t \xHH.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scriptasm {

// On failure answers an empty image and sets `error` to "line N: why".
std::vector<uint8_t> Assemble(std::string_view source, std::string* error);
// Listing that Assemble turns back into the same bytes for images this assembler made.
std::string ListImage(const uint8_t* image, size_t size);
// C-style quoted form of bytes (printable ASCII kept, others \xHH).
std::string Quote(std::string_view bytes);

}  // namespace scriptasm
