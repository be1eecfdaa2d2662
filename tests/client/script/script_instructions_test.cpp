// One table over the instruction set: operands, input cells, expected cells.

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

#include "tests/client/script/script_test_util.h"

namespace {

using scripttest::VmTest;

// Runs short assembled scripts through the VM and compares what they leave behind with expected
// cells. Each table case becomes one function: its inputs are pushed, its code runs, and an
// unknown word then makes the run yield so that the frame can still be read. Cells, file
// variables, registers, the log and the number of live texts are checked before the VM is shut
// down. The remaining tests cover runs that must be ended by a bad operand or a cut image, pops on
// an empty stack, resuming after an unknown word, and float formatting.
struct Cell {
  bool text = false;
  uint32_t value = 0;
  std::string str;
};
Cell I(int32_t v) { return Cell{false, static_cast<uint32_t>(v), {}}; }
Cell U(uint32_t v) { return Cell{false, v, {}}; }
// Floats are kept as their bit pattern, so results are compared exactly and 0.0 differs from -0.0.
Cell Fl(float f) { return Cell{false, std::bit_cast<uint32_t>(f), {}}; }
Cell Tx(std::string s) { return Cell{true, 0, std::move(s)}; }

// One row of the table. The trailing members have defaults, so a row names them only when it
// reserves locals or checks registers or file variables.
struct InstructionCase {
  const char* name;
  // Pushed from left to right, so the last one is on top. For "sub" the inputs 7 and 2 give 7 - 2
  // = 5.
  std::vector<Cell> in;
  std::string code;  // instruction text run after the inputs are pushed
  // The whole frame from bottom to top, not just the result. A cell left over or popped too many
  // fails the size check.
  std::vector<Cell> out;
  int locals = 0;  // cells reserved before the inputs (part of `out`)
  // Pairs of register number and expected value after the run. Registers not listed are not
  // checked.
  std::vector<std::pair<int, int32_t>> registers = {};
  std::vector<Cell> vars = {};  // expected file variables 0.. (when given)
  std::vector<std::pair<int, int32_t>> setRegisters = {};
};

// Shows a number both signed and in hex, since a cell may hold an integer or float bits: INT_MIN
// reads "-2147483648 (0x80000000)".
std::string CellText(const Cell& c) {
  if (c.text) return scriptasm::Quote(c.str);
  return std::to_string(static_cast<int32_t>(c.value)) + " (0x" +
         [&] { char b[16]; std::snprintf(b, sizeof b, "%08X", c.value); return std::string(b); }() + ")";
}

// A fixed bit pattern, because "feq" compares bits: the same NaN equals itself, while +0 and -0
// differ. The ordering comparisons follow the usual float rules and are false for NaN.
const float kNaN = std::bit_cast<float>(0x7FC00000u);

// Built once, on the first call. Locals count from 1, so "storel 1" writes the bottom cell of the
// frame. The indexed forms add the popped index to the operand: "storelx 1" with index 1 writes
// local 2, and "incvx 2" with index 1 raises file variable 3. Inside a called function the
// arguments have negative numbers: after "push 4", "push 5" and "call f", -3 is the 4 and -2 is
// the 5, so "sub" gives -1. The operand of "ret" and "retv" is how many arguments to remove.
const std::vector<InstructionCase>& Cases() {
  // Some results are easy to mistake for errors. "fmod" pops both operands and pushes the integer
  // 0. Shift counts use the low five bits, so 33 shifts by 1. "case" removes the value only on a
  // match, so a chain can test it again. A register number out of range, such as 10 + 60 = 70,
  // pushes nothing, yet a store still pops its operands. A native call names the slot, the
  // argument count and the result kind. With 13 arguments it pops them all and pushes the default:
  // of the 14 inputs only the first stays, followed by 0.
  static const std::vector<InstructionCase> cases = {
      {"nop", {I(1)}, "nop\nnop65\nnop67\nnop68", {I(1)}},
      {"push immediate", {}, "push -5", {I(-5)}},
      {"push text constant", {}, "pushs \"abc\"", {Tx("abc")}},
      {"drop frees a text", {Tx("x"), I(2)}, "drop\ndrop", {}},
      {"add wraps", {I(INT_MAX), I(1)}, "add", {I(INT_MIN)}},
      {"sub deeper is left", {I(7), I(2)}, "sub", {I(5)}},
      {"mul wraps", {I(65536), I(65536)}, "mul", {I(0)}},
      {"div truncates", {I(7), I(2)}, "div", {I(3)}},
      {"div negative truncates toward zero", {I(-7), I(2)}, "div", {I(-3)}},
      {"div by zero is 0", {I(7), I(0)}, "div", {I(0)}},
      {"div INT_MIN by -1 wraps", {I(INT_MIN), I(-1)}, "div", {I(INT_MIN)}},
      {"mod takes sign of a", {I(-7), I(2)}, "mod", {I(-1)}},
      {"mod by zero is 0", {I(7), I(0)}, "mod", {I(0)}},
      {"mod INT_MIN by -1 is 0", {I(INT_MIN), I(-1)}, "mod", {I(0)}},
      {"float add", {Fl(1.5f), Fl(2.25f)}, "fadd", {Fl(3.75f)}},
      {"float sub", {Fl(1.5f), Fl(2.0f)}, "fsub", {Fl(-0.5f)}},
      {"float mul", {Fl(1.5f), Fl(-2.0f)}, "fmul", {Fl(-3.0f)}},
      {"float div", {Fl(1.0f), Fl(4.0f)}, "fdiv", {Fl(0.25f)}},
      {"float div by zero is infinity", {Fl(1.0f), Fl(0.0f)}, "fdiv", {Fl(INFINITY)}},
      {"float remainder pushes 0", {Fl(5.0f), Fl(2.0f)}, "fmod", {I(0)}},
      {"float remainder frees texts", {Tx("a"), Tx("b")}, "fmod", {I(0)}},
      {"negate", {I(5)}, "neg", {I(-5)}},
      {"negate INT_MIN wraps", {I(INT_MIN)}, "neg", {I(INT_MIN)}},
      {"float negate flips the sign bit", {Fl(0.0f)}, "fneg", {U(0x80000000u)}},
      {"complement", {I(0)}, "not", {I(-1)}},
      {"and", {U(0xF0F0), U(0x0FF0)}, "and", {U(0x00F0)}},
      {"or", {U(0xF000), U(0x000F)}, "or", {U(0xF00F)}},
      {"xor", {U(0xFF00), U(0x0FF0)}, "xor", {U(0xF0F0)}},
      {"shift left uses low 5 bits", {I(1), I(33)}, "shl", {I(2)}},
      {"shift right is arithmetic", {I(-8), I(1)}, "shr", {I(-4)}},
      {"int equal", {I(3), I(3)}, "eq", {I(1)}},
      {"int not equal", {I(3), I(3)}, "ne", {I(0)}},
      {"int greater 3>5", {I(3), I(5)}, "gt", {I(0)}},
      {"int greater 5>3", {I(5), I(3)}, "gt", {I(1)}},
      {"int greater is signed", {I(-1), I(1)}, "gt", {I(0)}},
      {"int ge", {I(3), I(3)}, "ge", {I(1)}},
      {"int lt", {I(-3), I(3)}, "lt", {I(1)}},
      {"int le", {I(4), I(3)}, "le", {I(0)}},
      {"float equal +0 -0 differ", {Fl(0.0f), Fl(-0.0f)}, "feq", {I(0)}},
      {"float equal same NaN", {Fl(kNaN), Fl(kNaN)}, "feq", {I(1)}},
      {"float not equal", {Fl(1.0f), Fl(2.0f)}, "fne", {I(1)}},
      {"float greater", {Fl(2.0f), Fl(1.0f)}, "fgt", {I(1)}},
      {"float greater NaN false", {Fl(kNaN), Fl(1.0f)}, "fgt", {I(0)}},
      {"float ge", {Fl(-1.0f), Fl(-1.0f)}, "fge", {I(1)}},
      {"float lt NaN false", {Fl(1.0f), Fl(kNaN)}, "flt", {I(0)}},
      {"float le", {Fl(-2.0f), Fl(1.0f)}, "fle", {I(1)}},
      {"text equal", {Tx("ab"), Tx("ab")}, "seq", {I(1)}},
      {"text not equal", {Tx("ab"), Tx("abc")}, "sne", {I(1)}},
      {"text ab less than abc", {Tx("ab"), Tx("abc")}, "slt", {I(1)}},
      {"text ab less than big5", {Tx("ab"), Tx("\xA4\xA4")}, "slt", {I(1)}},
      {"text greater", {Tx("b"), Tx("abc")}, "sgt", {I(1)}},
      {"text ge", {Tx("ab"), Tx("ab")}, "sge", {I(1)}},
      {"text le", {Tx("abc"), Tx("ab")}, "sle", {I(0)}},
      {"text number counts as empty", {I(5), Tx("")}, "seq", {I(1)}},
      {"concat", {Tx("ab"), Tx("cd")}, "cat", {Tx("abcd")}},
      {"concat number with text", {I(7), Tx("cd")}, "cat", {Tx("cd")}},
      {"concat text with number", {Tx("ab"), I(7)}, "cat", {Tx("ab")}},
      {"concat two numbers", {I(1), I(2)}, "cat", {Tx("")}},
      {"logical not", {I(0)}, "lnot", {I(1)}},
      {"logical not of 5", {I(5)}, "lnot", {I(0)}},
      {"logical and", {I(2), I(3)}, "land", {I(1)}},
      {"logical and with 0", {I(2), I(0)}, "land", {I(0)}},
      {"logical or", {I(0), I(-1)}, "lor", {I(1)}},
      {"jump", {}, "jmp over\npush 1\nover:\npush 2", {I(2)}},
      {"jump when non-zero taken", {I(4)}, "jnz over\npush 1\nover:\npush 2", {I(2)}},
      {"jump when non-zero not taken", {I(0)}, "jnz over\npush 1\nover:\npush 2", {I(1), I(2)}},
      {"jump when zero taken", {I(0)}, "jz over\npush 1\nover:\npush 2", {I(2)}},
      {"case match jumps and consumes", {I(3)}, "case 3 hit\npush 9\nhit:\npush 2", {I(2)}},
      {"case miss leaves the value", {I(4)}, "case 3 hit\npush 9\nhit:", {I(4), I(9)}},
      {"case chain", {I(5)}, "case 3 a\ncase 5 b\na:\npush 1\nb:\npush 2", {I(2)}},
      {"int to float", {I(-3)}, "itof", {Fl(-3.0f)}},
      {"int to text", {I(-42)}, "itos", {Tx("-42")}},
      {"int to text of INT_MIN", {I(INT_MIN)}, "itos", {Tx("-2147483648")}},
      {"float to int truncates", {Fl(-2.7f)}, "ftoi", {I(-2)}},
      {"float to int out of range", {Fl(3e9f)}, "ftoi", {I(INT_MIN)}},
      {"float to int NaN", {Fl(kNaN)}, "ftoi", {I(INT_MIN)}},
      {"float to text 1.0", {Fl(1.0f)}, "ftos", {Tx("1.")}},
      {"float to text 0.5", {Fl(0.5f)}, "ftos", {Tx("0.5")}},
      {"float to text 1e10", {Fl(1e10f)}, "ftos", {Tx("1.e+010")}},
      {"float to text -123.25", {Fl(-123.25f)}, "ftos", {Tx("-123.25")}},
      {"float to text 0.05", {Fl(0.05f)}, "ftos", {Tx("5.000000075e-002")}},
      {"float to text 0", {Fl(0.0f)}, "ftos", {Tx("0.")}},
      {"float to text 1e9", {Fl(1e9f)}, "ftos", {Tx("1000000000.")}},
      {"zero 76 frees a text", {Tx("x")}, "zero", {I(0)}},
      {"zero 77", {I(9)}, "zero77", {I(0)}},
      {"locals are zeros", {}, "", {I(0), I(0)}, 2},
      {"store and push local", {I(7)}, "storel 1\npushl 1", {I(7), I(0), I(7)}, 2},
      {"local text is copied on push", {Tx("hi")}, "storel 1\npushl 1\npushl 1\ncat", {Tx("hi"), Tx("hihi")}, 1},
      {"number into a text local makes it a number", {Tx("hi"), I(3)}, "storel 2\nstorel 1\npushl 2\nstorel 1",
       {I(3), I(3)}, 2},
      {"increment and decrement local", {}, "incl 1\nincl 1\ndecl 2", {I(2), I(-1)}, 2},
      {"increment leaves a text local", {Tx("t")}, "storel 1\nincl 1", {Tx("t")}, 1},
      {"indexed store and push local", {I(5), I(1)}, "storelx 1\npush 1\npushlx 1", {I(0), I(5), I(5)}, 2},
      {"indexed increment local", {I(1)}, "inclx 1\npush 0\ndeclx 1", {I(-1), I(1)}, 2},
      // A local shifted and stored in one step (the fused form) keeps the sign, as the plain one.
      {"fused shift right of locals is arithmetic", {},
       "push -8\nstorel 1\npush 2\nstorel 3\npushl 1\npush 1\nshr\nstorel 2\npushl 1\npushl 3\nshr\nstorel 3",
       {I(-8), I(-4), I(-2)}, 3},
      {"file variable store and push", {I(11)}, "storev 2\npushv 2", {I(11)}, 0, {}, {I(0), I(0), I(11)}},
      {"file variable text", {Tx("v")}, "storev 0\npushv 0", {Tx("v")}, 0, {}, {Tx("v")}},
      {"file variable increment", {}, "incv 1\nincv 1\ndecv 0", {}, 0, {}, {I(-1), I(2)}},
      {"indexed file variable", {I(4), I(3)}, "storevx 0\npush 3\npushvx 0\npush 1\nincvx 2\npush 0\ndecvx 0", {I(4)},
       0, {}, {I(-1), I(0), I(0), I(5)}},
      {"register store and push", {I(77)}, "storer 5\npushr 5", {I(77)}, 0, {{5, 77}}},
      {"register 70 pushes nothing", {}, "pushr 70", {}},
      {"register 70 store still pops", {I(1), I(2)}, "storer 70", {I(1)}},
      {"register increment and decrement", {}, "incr 3\nincr 3\ndecr 4\nincr 64", {}, 0, {{3, 2}, {4, -1}}},
      {"indexed register", {I(9), I(2)}, "storerx 10\npush 2\npushrx 10\npush 1\nincrx 11\npush 1\ndecrx 12", {I(9)}, 0,
       {{12, 10}, {13, -1}}},
      {"indexed register out of range", {I(9), I(60)}, "storerx 10\npush 60\npushrx 10", {}},
      {"wait 0 continues", {I(0)}, "wait\npush 1", {I(1)}},
      {"wait negative continues", {I(-4)}, "wait\npush 1", {I(1)}},
      {"function running answers 0", {Tx("nobody")}, "running", {I(0)}},
      {"function running sees itself", {Tx("t")}, "running", {I(1)}},
      {"wait for a function not running continues", {Tx("nobody")}, "waitfn\npush 1", {I(1)}},
      {"call and return with value", {}, "push 4\npush 5\ncall f\njmp done\nf:\nlocals 1\npushl -3\npushl -2\nsub\nretv 2\ndone:",
       {I(-1)}},
      {"call and return without value", {I(8)}, "push 4\ncall g\njmp done\ng:\nlocals 3\npush 1\npush 2\nret 1\ndone:",
       {I(8)}},
      {"native default with int result", {}, "native 300 0 1", {I(0)}},
      {"native default with text result", {}, "native 300 0 3", {Tx("")}},
      {"native default with no result", {I(1), Tx("a")}, "native 300 2 0", {}},
      {"native above 1023 is the default", {I(1)}, "native 5000 1 1", {I(0)}},
      {"native with 13 arguments is not called", {I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(9), I(10), I(11),
                                                  I(12), I(13), Tx("x")},
       "native 300 13 1", {I(1), I(0)}},
  };
  return cases;
}

class InstructionTable : public VmTest {};

TEST_F(InstructionTable, EveryCaseGivesItsCells) {
  for (const InstructionCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Each case starts with a fresh VM, so its file lands in slot 0, the slot that the calls below
    // use, and no register or variable carries over.
    Script_InitVM();
    for (auto [r, v] : c.setRegisters) Script_GetRegisters().word[r] = v;
    // Four file variables, numbered 0 to 3, are enough for the highest one the cases touch.
    std::string src = ".vars 4\n.func t 0 0\n";
    // Locals are reserved before the inputs are pushed, so they lie beneath them in the frame.
    if (c.locals) src += "locals " + std::to_string(c.locals) + "\n";
    for (const Cell& in : c.in) {
      // Texts are quoted for the assembler. Other cells are pushed as the signed decimal of their
      // bits, so 1.0f goes in as 1065353216 and needs no float syntax.
      if (in.text) src += "pushs " + scriptasm::Quote(in.str) + "\n";
      else src += "push " + std::to_string(static_cast<int32_t>(in.value)) + "\n";
    }
    // A label that ends a case's code, such as "done:", also resolves to this word, so a jump
    // there stops at the same place.
    src += c.code + "\n.word 999\n";  // an unknown word yields: the frame stays to be read
    ASSERT_GE(scripttest::Load(src), 0);
    int32_t id = Script_CallFunction(0, "t");
    ASSERT_NE(id, 0);
    // 0 means that the run yielded and can be resumed; -1 means that it is over.
    EXPECT_EQ(Script_ResumeRun(id), 0);
    ASSERT_TRUE(Script_IsRunLive(id)) << (scripttest::LogLines().empty() ? "" : scripttest::LogLines().back());
    std::vector<ScriptValue> frame = Frame(id);
    // Counts the text cells expected in the frame and the variables, to be compared with the VM's
    // own count of live texts.
    size_t texts = 0;
    // The loop below uses the same index for both lists, so the sizes must agree first. An ASSERT
    // leaves the whole test, so later cases do not run after this failure.
    ASSERT_EQ(frame.size(), c.out.size());
    for (size_t i = 0; i < frame.size(); ++i) {
      const Cell& want = c.out[i];
      if (want.text) {
        ++texts;
        EXPECT_EQ(frame[i].kind, kScriptKindText) << "cell " << i;
        EXPECT_EQ(TextOf(frame[i]), want.str) << "cell " << i;
      } else {
        // Integers and floats share one kind. The bits alone tell them apart.
        EXPECT_EQ(frame[i].kind, kScriptKindNumber) << "cell " << i;
        EXPECT_EQ(frame[i].value, want.value) << "cell " << i << ": want " << CellText(want) << " got "
                                              << static_cast<int32_t>(frame[i].value);
      }
    }
    CScriptFile* f = Script_GetFile(0);
    // Only the variables a case lists are compared; the rest of the four are ignored.
    for (size_t i = 0; i < c.vars.size(); ++i) {
      ScriptValue v = f->Variables()[i];
      if (c.vars[i].text) {
        ++texts;
        EXPECT_EQ(v.kind, kScriptKindText) << "var " << i;
        EXPECT_EQ(TextOf(v), c.vars[i].str) << "var " << i;
      } else {
        EXPECT_EQ(v.value, c.vars[i].value) << "var " << i;
      }
    }
    for (auto [r, v] : c.registers) EXPECT_EQ(Script_GetRegisters().word[r], v) << "register " << r;
    // Every text is owned by exactly one cell: nothing leaked, nothing freed twice.
    EXPECT_EQ(Script_LiveTextCount(), texts);
    // A well-behaved case logs nothing. The message is evaluated only on failure, when the log has
    // at least one line, so front() is valid.
    EXPECT_TRUE(scripttest::LogLines().empty()) << scripttest::LogLines().front();
    // Shutting down must release the texts still held by the frame and the file variables, which
    // brings the count to 0.
    Script_ShutdownVM();
    EXPECT_EQ(Script_LiveTextCount(), 0u);
  }
}

// Operands that point outside the frame, the file or the image end the run with a log line.
TEST_F(InstructionTable, OutOfRangeOperandsEndTheRun) {
  struct Bad {
    const char* name;
    std::string code;
  };
  // These bodies show the frame layout. A call keeps the return position at local -1 and the
  // caller's frame base at local 0, so "storel -1" and "storel 0" overwrite them and the following
  // "ret" has to notice. Indexed operands are checked after the addition: index -3 with operand 2
  // gives -1, which must not wrap into a valid variable. Offset 40 is the last word of the 44-byte
  // header, so the jump lands in the image but not in code.
  const std::vector<Bad> bad = {
      {"local above the top", "pushl 5"},
      {"local below the stack", "pushl -100"},
      {"store to local above the top", "push 1\nstorel 9"},
      {"increment a local outside", "incl 40"},
      {"indexed local outside", "push 1000\npushlx 0"},
      {"indexed store negative", "push 1\npush -50\nstorelx 0"},
      {"file variable outside", "pushv 5"},
      {"file variable index wraps", "push -3\npushvx 2"},
      {"store file variable outside", "push 1\nstorev 99"},
      {"text index outside", "pushs 7"},
      {"jump outside the image", "jmp 0x7FFFFFF0"},
      {"jump into the header end", "jmp 40"},
      {"return to a bad pc", "call f\nf:\npush 0x7FFFFFF0\nstorel -1\nret 0"},
      {"frame base outside", "call f\nret 0\nf:\npush 100000\nstorel 0\nret 0"},
      {"huge locals", "locals 0x7FFFFFFF"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    Script_InitVM();
    // Cleared for each case, because exactly one new line is expected below.
    scripttest::LogLines().clear();
    ASSERT_GE(scripttest::Load(".vars 4\n.func t 0 0\n" + b.code + "\n.word 999\n"), 0);
    int32_t id = Script_CallFunction(0, "t");
    // The first resume must end the run. Reaching the final unknown word would yield and answer 0
    // instead.
    EXPECT_EQ(Script_ResumeRun(id), -1);
    EXPECT_FALSE(Script_IsRunLive(id));
    EXPECT_EQ(scripttest::LogLines().size(), 1u);
    Script_ShutdownVM();
    // Ending a run early must not leak texts either.
    EXPECT_EQ(Script_LiveTextCount(), 0u);
  }
}

TEST_F(InstructionTable, InstructionCutByTheImageEndEndsTheRun) {
  // Header, one function record, its name, then a "push" whose operand lies past the end.
  std::vector<uint8_t> image(44 + 16 + 4 + 4, 0);
  // Copies bytes instead of storing through a cast pointer, which avoids any alignment requirement
  // on the buffer.
  auto put = [&](size_t at, uint32_t v) { std::memcpy(image.data() + at, &v, 4); };
  put(24, 44);  // function table
  // One entry in the function table.
  put(28, 1);
  put(32, 44);  // text table (empty)
  put(36, 0);
  put(40, 0);
  put(44, 64);  // entry
  put(48, 0);
  put(52, 60);  // name
  // The rest of the name field is already zero, which terminates the name.
  image[60] = 't';
  put(64, 6);
  // The image has to load. The missing operand shows only when the instruction is run.
  ASSERT_GE(Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size())), 0);
  int32_t id = Script_CallFunction(0, "t");
  ASSERT_NE(id, 0);
  EXPECT_EQ(Script_ResumeRun(id), -1);
  EXPECT_EQ(scripttest::LogLines().size(), 1u);
}

TEST_F(InstructionTable, PopOnAnEmptyStackReadsZero) {
  // The three drops must leave the stack at zero cells and not below. "add" then finds only the 5
  // and takes 0 for the missing operand, which gives 5 in a single cell.
  ASSERT_GE(scripttest::Load(".func t 0 0\ndrop\ndrop\ndrop\npush 5\nadd\n.word 999\n"), 0);
  int32_t id = Script_CallFunction(0, "t");
  EXPECT_EQ(Script_ResumeRun(id), 0);
  CScript* run = Run(id);
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run->top, 1);
  EXPECT_EQ(run->stack[0].value, 5u);
}

TEST_F(InstructionTable, UnknownOpcodeYieldsAndIsSkipped) {
  // Each unknown word yields once, and the next resume continues behind it: one cell after the
  // first stop, two after the second. Had the position stayed on the word, the run would yield
  // there forever. The third resume reaches "ret" and answers -1, so -1 also marks a normal end.
  ASSERT_GE(scripttest::Load(".func t 0 0\npush 1\n.word 90\npush 2\n.word 0xFFFFFFFF\npush 3\nret 0\n"), 0);
  int32_t id = Script_CallFunction(0, "t");
  EXPECT_EQ(Script_ResumeRun(id), 0);
  EXPECT_EQ(Frame(id).size(), 1u);
  EXPECT_EQ(Script_ResumeRun(id), 0);
  EXPECT_EQ(Frame(id).size(), 2u);
  EXPECT_EQ(Script_ResumeRun(id), -1);
}

// Ten significant digits are kept and trailing zeros dropped, but the point stays, as in "1.". The
// exponent has at least three digits. 0.1f prints as 0.1000000015 because that is the stored value
// to ten digits, and 123456.789f is really 123456.7890625, which rounds to 123456.7891.
TEST_F(InstructionTable, FloatTextFollowsTheTenDigitRules) {
  struct F {
    float f;
    const char* text;
  };
  const F cases[] = {{1.0f, "1."},        {0.5f, "0.5"},         {1e10f, "1.e+010"},      {-1.0f, "-1."},
                     {100.0f, "100."},    {0.1f, "0.1000000015"}, {3.0e-10f, "2.999999971e-010"},
                     {1.5e38f, "1.500000003e+038"}, {INFINITY, "1.#INF"}, {-INFINITY, "-1.#INF"}, {123456.789f, "123456.7891"}};
  for (const F& c : cases) {
    char buf[64];
    Script_FormatFloat(c.f, buf, sizeof buf);
    EXPECT_STREQ(buf, c.text) << c.f;
  }
}

}  // namespace
