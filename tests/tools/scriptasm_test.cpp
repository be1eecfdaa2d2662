// The script assembler and its lister: round trips and errors.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/script/script_file.h"
#include "tools/scriptasm/script_asm.h"
#include "tools/scriptasm/script_builder.h"
#include "tools/scriptasm/script_opcodes.h"

namespace {

using scriptasm::Assemble;
using scriptasm::ListImage;

// A failed assembly is recorded with its error text but does not stop the test, since EXPECT_FALSE
// carries on. The caller then gets an empty vector, so a test that reads fixed offsets has to
// check the size first.
std::vector<uint8_t> Must(const std::string& src) {
  std::string error;
  std::vector<uint8_t> image = Assemble(src, &error);
  EXPECT_FALSE(image.empty()) << error;
  return image;
}

// Copying the four bytes works at any alignment. There is no bounds check: at + 4 must not exceed
// the vector's size.
uint32_t Word(const std::vector<uint8_t>& v, size_t at) {
  uint32_t w;
  std::memcpy(&w, v.data() + at, 4);
  return w;
}

// The raw string passes backslashes through unchanged, so escapes such as \" and \xA4 are left for
// the assembler to decode. helper and done are used before they are defined, and two case lines
// share the label three, which covers forward and repeated references.
constexpr const char* kProgram = R"(; a bit of everything
.vars 3
.text hello "hello \"world\"\n"
.text big5 "\xA4\xA4\xA4\xE5"
.func main 0 1
    locals 2
    pushs hello
    pushs "inline"
    cat
    storel 1
    push -7
    pushf 2.5
    native 77 2 1
    case 3 three
    case 4 three
loop:
    pushl 1
    jz done
    decl 1
    jmp loop
three:
    call helper
done:
    .word 0x12345678
    ret 0
.func "odd name" 2 -4
    pushl -3
    retv 2
.func helper 0 0
    pushr 63
    storevx 1
    retv 0
)";

TEST(ScriptAsm, ImageLayoutAndOperands) {
  std::vector<uint8_t> image = Must(".vars 2\n.text a \"x\"\n.func f 1 7\nl:\npush 5\njmp l\nnative 9 3 2\n");
  ASSERT_GE(image.size(), 44u);
  EXPECT_EQ(std::memcmp(image.data(), "QVSCRIPT", 8), 0);
  // The header ends at byte 44. One function record of four words fills 44 to 59, the single text
  // offset fills 60 to 63, and so the code starts at 64.
  EXPECT_EQ(Word(image, 24), 44u);                 // function table
  EXPECT_EQ(Word(image, 28), 1u);
  EXPECT_EQ(Word(image, 32), 60u);                 // text table after one record
  EXPECT_EQ(Word(image, 36), 1u);
  EXPECT_EQ(Word(image, 40), 2u);
  uint32_t entry = Word(image, 44);
  EXPECT_EQ(entry, 64u);
  EXPECT_EQ(Word(image, 48), 1u);
  EXPECT_EQ(Word(image, 56), 7u);
  EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + Word(image, 52)), "f");
  EXPECT_STREQ(reinterpret_cast<const char*>(image.data() + Word(image, 60)), "x");
  // A jump operand is a byte offset from the start of the image, so jmp l holds entry, 64. native
  // packs its last two numbers into one word: 3 | (2 << 16) is 0x20003.
  const uint32_t code[] = {6, 5, 59, entry, 5, 9, 3 | (2u << 16)};
  for (size_t i = 0; i < std::size(code); ++i) EXPECT_EQ(Word(image, entry + 4 * i), code[i]) << i;
  std::string why;
  EXPECT_TRUE(CScriptFile::Validate(image.data(), image.size(), &why)) << why;
}

TEST(ScriptAsm, ListingAssemblesToTheSameBytes) {
  std::vector<uint8_t> first = Must(kProgram);
  std::string listing = ListImage(first.data(), first.size());
  std::vector<uint8_t> second = Must(listing);
  EXPECT_EQ(first, second) << listing;
  EXPECT_EQ(ListImage(second.data(), second.size()), listing);
  // Equal bytes would not show whether the listing is readable, so these look for the mnemonics
  // and names themselves.
  EXPECT_NE(listing.find("native 77 2 1"), std::string::npos) << listing;
  EXPECT_NE(listing.find(".func \"odd name\" 2 -4"), std::string::npos) << listing;
  EXPECT_NE(listing.find("call helper"), std::string::npos) << listing;
}

TEST(ScriptAsm, EveryOpcodeRoundTrips) {
  std::string src = ".text t0 \"x\"\n.func all 0 0\nhere:\n";
  for (uint32_t op = 0; op < scriptasm::kOpcodeCount; ++op) {
    const scriptasm::OpcodeInfo& info = scriptasm::Opcode(op);
    std::string line = info.mnemonic;
    // native takes three numbers in the source but packs them into two words, so its line is
    // written separately from the operand loop.
    if (op == 5) line += " 1 2 3";
    else
      for (int k = 0; k < info.operands; ++k)
        line += info.kinds[k] == scriptasm::OperandKind::kTarget ? " here"
                : info.kinds[k] == scriptasm::OperandKind::kText ? " t0"
                                                                 : " -" + std::to_string(op);
    src += line + "\n";
    EXPECT_EQ(scriptasm::FindMnemonic(info.mnemonic), static_cast<int>(op));
  }
  std::vector<uint8_t> image = Must(src);
  std::vector<uint8_t> again = Must(ListImage(image.data(), image.size()));
  EXPECT_EQ(image, again);
}

TEST(ScriptAsm, BuilderMatchesTheAssembler) {
  scriptasm::ScriptImageBuilder b;
  b.Vars(1);
  b.Function("f", 0, 0);
  b.Label("top");
  b.I(6, {1});
  b.Op(59);
  // Supplies the operand word of the jmp opcode just written by Op, so it has to follow directly.
  b.Target("top");
  EXPECT_EQ(b.Build(), Must(".vars 1\n.func f 0 0\ntop:\npush 1\njmp top\n"));
}

TEST(ScriptAsm, ErrorsNameTheLine) {
  struct Bad {
    const char* src;
    const char* error;
  };
  const Bad bad[] = {
      {".func f\nfrob 1\n", "line 2: unknown instruction: frob"},
      {".func f\njmp nowhere\n", "undefined label: nowhere"},
      {".func f\npush\n", "line 2: push takes 1 operand(s)"},
      {".func f\npush 0x1FFFFFFFF\n", "line 2: bad number: 0x1FFFFFFFF"},
      {".func f\npushs missing\n", "line 2: unknown text: missing"},
      {".text a \"x\n", "line 1: unterminated string"},
      {".func f\nl:\nl:\n", "line 3: label defined twice: l"},
      {".func f\nnative 1 2\n", "line 2: native needs number, argument count and result kind"},
  };
  for (const Bad& b : bad) {
    std::string error;
    EXPECT_TRUE(Assemble(b.src, &error).empty()) << b.src;
    EXPECT_EQ(error, b.error) << b.src;
  }
}

TEST(ScriptAsm, ListerSurvivesDamagedImages) {
  std::vector<uint8_t> image = Must(kProgram);
  // Steps of 7 cut the image at lengths that are mostly not multiples of 4, starting with an empty
  // one. The listing is ignored; the call only has to return.
  for (size_t n = 0; n < image.size(); n += 7) ListImage(image.data(), n);
  std::vector<uint8_t> bad = image;
  // Replaces the function and text counts. Times a 16-byte record, this value no longer fits in 32
  // bits: the product would wrap to 0xFFFFFFF0.
  uint32_t huge = 0x7FFFFFFF;
  std::memcpy(bad.data() + 28, &huge, 4);
  std::memcpy(bad.data() + 36, &huge, 4);
  EXPECT_NE(ListImage(bad.data(), bad.size()).find("outside the image"), std::string::npos);
}

}  // namespace
