// The translated interpreter against the byte loop: the same images, natives and frames run
// once each way must leave identical runs (stacks, pcs, waits, capacities), registers, file
// variables, texts, log lines and snapshots. Images come from hand-written cases, from the
// fuzz corpus when one is present, and from a generator that favours the instruction sequences
// the translation fuses, with operands that make every check of those sequences fail now and
// then.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "client/script/script_internal.h"
#include "client/script/script_save.h"
#include "client/script/script_vm.h"
#include "tests/client/script/script_test_util.h"
#include "tests/client/script/script_test_natives.h"

namespace {

using scripttest::Asm;

// Filled by Capture and emptied at the start of each Play, so each way of running is compared on
// its own log lines.
std::vector<std::string>& Log() {
  static std::vector<std::string> lines;
  return lines;
}
void Capture(const char* line) { Log().emplace_back(line); }

NativeResult Add(const NativeArgs& a) { return NativeResult::Int(a.Int(0) + a.Int(1)); }
// Gives the script the current height of its stack, so a difference in depth between the two ways
// turns up as a value as well.
NativeResult Top(const NativeArgs&) { return NativeResult::Int(Script_GetCurrentTop()); }
// Pauses the calling run from inside, so that the two ways must also agree on where a run stops in
// mid-code.
NativeResult Pause(const NativeArgs&) {
  Script_PauseRun(Script_GetCurrentRunId(), 1);
  return NativeResult::None();
}

// Everything a run shows from outside, texts by content.
std::string Describe() {
  std::ostringstream o;
  // Walks the active list in its own order, so runs that are linked in a different order count as
  // a difference too.
  for (CScript* r = g_script.head; r; r = r->next) {
    o << "run " << r->id << " fn " << r->FunctionName() << " pc " << r->pc << " base " << r->base << " top "
      << r->top << " cap " << r->Capacity() << " flags " << r->flags << " wait " << r->waitId << "/"
      << r->waitArgCount << " last " << r->lastKind << " owner " << r->owner << " ended " << r->ended << ":";
    // Starts at cell 0 and not at the frame base, so arguments, saved frames and temporaries are
    // all compared.
    for (int32_t i = 0; i < r->top; ++i) {
      const ScriptValue c = r->stack[static_cast<size_t>(i)];
      // Prints the raw value for texts too, which is their handle. The two ways must therefore
      // create and free texts in the same order, not just end with equal contents.
      o << " " << c.kind << ":" << c.value;
      if (c.kind == kScriptKindText) o << "'" << g_script.texts.Get(c.value) << "'";
    }
    o << "\n";
  }
  o << "regs";
  for (int32_t w : g_script.registers.word) o << " " << w;
  o << "\n";
  for (int s = 0; s < kScriptFileSlots; ++s) {
    CScriptFile* f = Script_GetFile(s);
    if (!f) continue;
    o << "file " << s << " runs " << f->activeRuns << " vars";
    for (int32_t i = 0; i < f->VariableCount(); ++i) {
      const ScriptValue c = f->Variables()[i];
      o << " " << c.kind << ":" << c.value;
      if (c.kind == kScriptKindText) o << "'" << g_script.texts.Get(c.value) << "'";
    }
    o << "\n";
  }
  o << "texts " << Script_LiveTextCount() << " runs " << Script_CountRuns() << "\n";
  return o.str();
}

// Loads the image, starts runs the way the fuzz target does, steps some frames and records
// the state after each; the snapshot taken at the end is restored and stepped once more.
std::string Play(const std::vector<uint8_t>& image, bool translated, int frames = 5) {
  Script_SetTranslatedCode(translated);
  Log().clear();
  Script_SetLogSink(Capture);
  // Generated programs often loop for ever or start runs without end. The small budget and the
  // limit of 64 runs keep each play short, and reaching either must look the same both ways.
  Script_SetStepBudget(3000);
  Script_SetRunLimit(64);
  g_script.texts.Clear();  // both ways start from the same text handles
  Script_InitVM();
  scripttest::SetRunNatives();
  Script_SetNative(8, Add);
  Script_SetNative(9, Top);
  Script_SetNative(10, Pause);
  std::ostringstream o;
  const int32_t slot = Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size()));
  o << "slot " << slot << "\n";
  if (slot >= 0) {
    // Starts f with three numbers, g with one, and a function by its id. Together with the typed
    // start below, owners 1 to 4 tell the four runs apart in the output.
    o << Script_CallFunction(1, "f", {1, 2, 3}) << " " << Script_CallFunction(2, "g", {4}) << " "
      << Script_CallFunctionById(3, 1) << "\n";
    const ScriptTypedArg typed[] = {ScriptTypedArg::Text("t"), ScriptTypedArg::Number(-1)};
    o << Script_CallFunctionTyped(4, "f", typed) << "\n";
    for (int frame = 0; frame < frames; ++frame) {
      Script_StepAllRuns();
      o << "frame " << frame << "\n" << Describe();
    }
    std::vector<uint8_t> block;
    Script_SaveState(
        [](const uint8_t* b, uint32_t n, void* u) { static_cast<std::vector<uint8_t>*>(u)->assign(b, b + n); },
        &block);
    o << "snapshot";
    // Writes each byte as a number, so the snapshots are compared byte for byte and a difference
    // can be read in the failure text.
    for (uint8_t b : block) o << " " << static_cast<int>(b);
    o << "\nrestore " << Script_RestoreState(block.data(), block.size()) << "\n";
    Script_StepAllRuns();
    o << Describe();
  }
  // Comes before the log is copied out, so lines written during the shutdown are compared as well.
  Script_ShutdownVM();
  for (const std::string& l : Log()) o << "log " << l << "\n";
  Script_SetLogSink(nullptr);
  Script_SetStepBudget(0);
  Script_SetRunLimit(0);
  // This also drops a limit set by the caller, so a test that plays under a text limit has to set
  // it again before each Play.
  Script_SetTextPoolLimit(0);
  Script_SetTranslatedCode(true);
  return o.str();
}

// The byte loop is played first and serves as the reference. The ASSERT leaves only this function,
// so a caller with a loop of its own has to look at HasFatalFailure to stop.
void ExpectSame(const std::vector<uint8_t>& image, const std::string& what) {
  const std::string bytes = Play(image, false);
  const std::string words = Play(image, true);
  ASSERT_EQ(bytes, words) << what;
}

// Copies with memcpy because offsets in an image need not suit the alignment of a uint32_t.
void Put(std::vector<uint8_t>& v, size_t at, uint32_t w) { std::memcpy(v.data() + at, &w, 4); }

// An image of two functions over the given code words: f (entry at the code start, `args`
// arguments, id 1) and g (entry at word `gAt`, one argument), two texts and four variables.
constexpr uint32_t kCodeAt = 44 + 32 + 8 + 9;
// The 93 bytes before the code are a 44-byte header, two function records of 16 bytes, two text
// offsets of 4 and 9 bytes of names and texts. Each record holds entry, argument count, name
// offset and id. `tail` cuts bytes off the end to make the last instruction incomplete.
std::vector<uint8_t> Image(const std::vector<uint32_t>& code, int32_t args, uint32_t gAt, size_t tail = 0) {
  std::vector<uint8_t> img(kCodeAt, 0);
  Put(img, 24, 44);
  Put(img, 28, 2);
  Put(img, 32, 76);
  Put(img, 36, 2);
  Put(img, 40, 4);
  Put(img, 44, kCodeAt);
  Put(img, 48, static_cast<uint32_t>(args));
  Put(img, 52, 84);
  Put(img, 56, 1);
  // Entries are byte offsets from the start of the image, so a word index is scaled by 4 and added
  // to the start of the code: word 10 gives 133.
  Put(img, 60, kCodeAt + 4 * gAt);
  Put(img, 64, 1);
  Put(img, 68, 86);
  Put(img, 72, 2);
  Put(img, 76, 88);
  Put(img, 80, 90);
  std::memcpy(img.data() + 84, "f\0g\0ab\0c\0", 9);
  for (uint32_t w : code) {
    img.resize(img.size() + 4);
    Put(img, img.size() - 4, w);
  }
  // The cut is held to the length of the code, so the header and tables stay whole however large
  // `tail` is.
  img.resize(img.size() - std::min(tail, img.size() - kCodeAt));
  return img;
}

// The assembled cases run with the byte loop and translated; each names what it exercises.
struct Case {
  const char* name;
  const char* source;
};
// Play starts f and g by name, so each source has to define f with three arguments, found at -4,
// -3 and -2, and g with one at -2. In the forged-base case the callee overwrites local 0, the cell
// at its own frame base. A base of -2147483647 plus an offset of -2147483647 is -4294967294, which
// 32-bit arithmetic would turn into 2, a cell that exists.
const Case kCases[] = {
    {"counting loop", R"(
.func f 3 1
    locals 2
top:
    pushl 1
    push 50
    lt
    jz done
    pushl 2
    pushl 1
    add
    storel 2
    incl 1
    jmp top
done:
    pushl 2
    storev 0
    ret 3
.func g 1
    ret 1
)"},
    {"every fused comparison on ints and floats", R"(
.func f 3 1
    locals 3
    pushf 1.5
    storel 3
    pushl -4
    pushl -3
    eq
    jz a1
    incl 1
a1: pushl -4
    pushl -3
    ne
    jnz a2
    incl 1
a2: pushl -4
    push 2
    gt
    jz a3
    incl 1
a3: pushl -4
    push 1
    ge
    jnz a4
    incl 1
a4: pushl -2
    pushl -3
    le
    jz a5
    incl 1
a5: pushl 3
    pushf 1.5
    feq
    jz a6
    incl 1
a6: pushl 3
    pushl 3
    fne
    jnz a7
    incl 1
a7: pushl 3
    pushl 3
    flt
    jz a8
    incl 1
a8: pushl 3
    pushf 0.5
    fgt
    jnz a9
    incl 1
a9: pushl 3
    pushl 3
    fle
    jz a10
    incl 1
a10: pushl 3
    pushl 3
    fge
    jz a11
    decl 1
a11: pushl 1
    pushl 3
    add
    push 4
    lt
    jz a12
    incl 2
a12: pushl 1
    storev 1
    ret 3
.func g 1
    ret 1
)"},
    {"every fused operation stored into a local", R"(
.func f 3 1
    locals 4
    pushl -4
    pushl -3
    add
    storel 1
    pushl 1
    push 7
    sub
    storel 2
    pushl 2
    pushl 1
    mul
    storel 3
    pushl 3
    push 0
    div
    storel 4
    pushl 3
    push -1
    mod
    storel 4
    pushl 3
    push 3
    div
    storel 4
    pushl 4
    push 5
    and
    storel 1
    pushl 4
    push 5
    or
    storel 2
    pushl 4
    push 5
    xor
    storel 3
    pushl 4
    push 33
    shl
    storel 1
    pushl 1
    push 1
    shr
    storel 2
    pushl 2
    pushl 1
    land
    storel 3
    pushl 4
    push 0
    lor
    storel 4
    pushf 2.0
    storel 1
    pushl 1
    pushf 0.25
    fadd
    storel 2
    pushl 2
    pushl 1
    fsub
    storel 3
    pushl 3
    pushl 3
    fmul
    storel 4
    pushl 4
    pushf 0.0
    fdiv
    storel 4
    ret 3
.func g 1
    ret 1
)"},
    {"text operands in fused sequences fall back", R"(
.func f 3 1
    locals 2
    pushs "x"
    storel 1
    pushl 1
    pushl 1
    lt
    jz b1
    push 1
    storev 2
b1: pushl 1
    push 3
    add
    storel 2
    pushl -4
    push 4
    add
    storel 1
    pushl 1
    push 1
    eq
    pushs "q"
    pushs "r"
    lt
    jz b2
    incl 2
b2: incl 1
    pushs "s"
    storel 2
    pushl 2
    pushl 2
    add
    storel 2
    ret 3
.func g 1
    ret 1
)"},
    {"locals outside the frame in a fused comparison", R"(
.func f 3 1
    locals 1
    pushl 1
    pushl 9
    lt
    jz c1
c1: ret 3
.func g 1
    locals 1
    pushl 1
    push 1
    add
    storel 7
    ret 1
)"},
    {"a fused increment outside the frame", R"(
.func f 3 1
    locals 1
    incl 40
    jmp 0
.func g 1
    decl -9
    jmp 0
)"},
    {"stack growth at the edge of a fused sequence", R"(
.func f 3 1
    locals 26
top:
    pushl 1
    push 3
    lt
    jz done
    incl 1
    jmp top
done:
    push 1
    push 2
    pushl 1
    push 3
    lt
    jz d2
d2: push 1
    pushl 1
    push 3
    add
    storel 2
    ret 3
.func g 1
    push 1
    push 2
    push 3
    push 4
    push 5
    push 6
    push 7
    push 8
    push 9
    push 10
    push 11
    push 12
    push 13
    push 14
    push 15
    push 16
    push 17
    push 18
    push 19
    push 20
    push 21
    push 22
    push 23
    push 24
    push 25
    push 26
    push 27
    pushl -2
    pushl -2
    eq
    jnz g1
g1: ret 1
)"},
    {"budget runs out on a fused jump", R"(
.func f 3 1
    locals 1
top:
    incl 1
    jmp top
.func g 1
    locals 1
t2: pushl 1
    push 0
    ge
    jnz t2
    ret 1
)"},
    {"natives with results of every kind, texts, waits and pauses", R"(
.func f 3 1
    locals 1
    pushl -4
    push 3
    native 8 2 1
    storel 1
    pushs "abc"
    native 6 1 3
    storev 1
    pushf 3.0
    native 7 1 2
    storev 2
    native 9 0 1
    storev 3
    push 2
    native 5 1 0
    push 1
    push 2
    push 3
    push 4
    push 5
    push 6
    push 7
    push 8
    push 9
    push 10
    push 11
    push 12
    push 13
    native 8 13 1
    native 99 0 3
    native 2000 0 1
    push 0
    native 10 0 0
    native 3 0 1
    ret 3
.func g 1
    pushs "g"
    push 1
    push 2
    native 1 3 1
    native 4 1 1
    ret 1
)"},
    {"loops whose step jumps back to their test", R"(
.func f 3 1
    locals 3
    push 5
    storel 2
l1: pushl 1
    push 4
    lt
    jz e1
    pushl 3
    pushl 1
    add
    storel 3
    incl 1
    jmp l1
e1: pushl 2
    pushl 1
    ge
    jz e2
    decl 2
    jmp e1
e2: pushl 2
    push 0
    eq
    jnz e3
    decl 2
    jmp e2
e3: pushl 3
    pushl 2
    ne
    jnz e4
    incl 2
    jmp e3
e4: pushl 1
    pushl 2
    add
    storel 3
    pushf 0.5
    storel 2
e5: pushl 2
    pushf 0.5
    fle
    jz e6
    incl 2
    jmp e5
e6: push 0
    storel 1
e7: pushl 1
    push 9
    eq
    jnz e8
    incl 1
    jmp e7
e8: push 2
    storel 3
e9: pushl 1
    pushl 3
    le
    jnz e10
    decl 1
    jmp e9
e10: pushl 1
    push 0
    gt
    jz e11
    decl 1
    jmp e10
e11: pushl 3
    storev 0
    ret 3
.func g 1
    locals 2
    pushs "x"
    storel 1
g1: pushl 2
    push 3
    lt
    jz g2
    incl 1
    incl 2
    jmp g3
g3: pushl 1
    pushl 2
    lt
    jz g2
    incl 2
    jmp g1
g2: ret 1
)"},
    {"loop steps outside the frame, over texts and past the step budget", R"(
.func f 3 1
    locals 1
l1: pushl 1
    push 100000
    lt
    jz e1
    incl 1
    jmp l1
e1: ret 3
.func g 1
    locals 2
    pushs "t"
    storel 1
g3: pushl 2
    push 3
    lt
    jz g4
    pushl 2
    push 1
    add
    storel 2
    decl 1
    jmp g3
g4: pushl 2
    push 5
    lt
    jz g2
    incl 9
    jmp g4
g2: ret 1
)"},
    {"a store far below a forged frame base", R"(
.func f 3 1
    locals 2
    call sub
    pushl -2147483647
    push 1
    add
    storel -2147483647
    pushl -1073741824
    push 1
    add
    storel -1073741824
    ret 3
sub:
    push -2147483647
    storel 0
    ret 0
.func g 1
    locals 1
    call gsub
    pushl -1073741823
    push 2
    add
    storel -1073741823
    ret 1
gsub:
    push -1073741824
    storel 0
    ret 0
)"},
    {"calls, returns and jumps to unaligned targets", R"(
.func f 3 1
    locals 1
    pushl -4
    call sub
    storel 1
    push 0
    jz 0x63
    ret 3
sub:
    locals 1
    pushl -2
    push 2
    mul
    retv 1
.func g 1
    push 5
    storel -2
    push 91
    jmp 0x3
)"},
};

TEST(ScriptTranslate, CasesRunAlikeTranslatedAndByteByByte) {
  for (const Case& c : kCases) {
    std::vector<uint8_t> image = Asm(c.source);
    // Asm already reports the assembler's message; stopping here keeps an empty image from being
    // played.
    ASSERT_FALSE(image.empty()) << c.name;
    ExpectSame(image, c.name);
    // Cut short, so that instructions end past the image.
    for (size_t cut : {1, 2, 4, 6, 9}) {
      // Images that would keep 60 bytes or fewer are left out.
      if (image.size() <= cut + 60) continue;
      ExpectSame(std::vector<uint8_t>(image.begin(), image.end() - static_cast<long>(cut)),
                 std::string(c.name) + " cut by " + std::to_string(cut));
    }
  }
}

TEST(ScriptTranslate, FusedSequencesAtEveryStackDepthGrowTheStackAlike) {
  // Each fused sequence pushes two cells on the way; the stack must grow exactly when the
  // instructions one by one would make it grow, whatever the depth. The run then waits, so
  // its capacity shows.
  const char* const kSequences[] = {
      "pushl 1\n pushl 2\n lt\n jz a\na:",  "pushl 1\n push 2\n ge\n jnz a\na:",
      "pushl 1\n pushl 2\n add\n storel 1", "pushl 2\n push 7\n mul\n storel 2",
      "incl 1\n jmp a\na:",                 "pushl 1\n pushl 2\n eq\n jnz a\na: incl 1",
  };
  for (const char* seq : kSequences) {
    // `locals` sets how full the stack is when the sequence starts. Trying each depth from 20 to
    // 69 makes a growth step fall before, inside and after the two pushes, without the test having
    // to know the capacities.
    for (int depth = 20; depth < 70; ++depth) {
      // A wait of 100 outlasts the five frames that Play steps, so the run is still in the list
      // when Describe prints its capacity.
      const std::string source = ".func f 3 1\n locals " + std::to_string(depth) + "\n " + seq +
                                 "\n push 100\n wait\n ret 3\n.func g 1\n ret 1\n";
      ExpectSame(Asm(source), std::string(seq) + " at depth " + std::to_string(depth));
    }
  }
}

TEST(ScriptTranslate, TheLoopOfTheBenchmarkIsFused) {
  // pushl 1; pushl -2; lt; jz; pushl 2; pushl 1; add; storel 2; incl 1; jmp: three entries.
  const std::vector<uint8_t> image = Asm(R"(
.func loop 1 0
    locals 2
top:
    pushl 1
    pushl -2
    lt
    jz done
    pushl 2
    pushl 1
    add
    storel 2
    incl 1
    jmp top
done:
    pushl 2
    retv 1
)");
  std::vector<ScriptCodeWord> code;
  Script_TranslateImage(image.data(), static_cast<uint32_t>(image.size()), &code);
  // One entry for each word of the image and one more at the end, whose word the last check of
  // this block expects to be 0.
  ASSERT_EQ(code.size(), image.size() / 4 + 1);
  ScriptFunctionRecord rec;
  uint32_t table;
  // The word at byte 24 of an image is the offset of its function table, and the first record
  // there belongs to the loop.
  std::memcpy(&table, image.data() + 24, 4);
  std::memcpy(&rec, image.data() + table, sizeof rec);
  const size_t top = rec.entry / 4 + 2;  // after "locals 2"
  // The test takes 2 + 2 + 1 + 2 = 7 words and the addition 2 + 2 + 1 + 2 = 7, so the fused
  // entries start at top, top + 7 and top + 14. An xop at or above kScriptOpcodeCount is not one
  // of the plain opcodes.
  for (size_t at : {top, top + 7, top + 14}) EXPECT_GE(code[at].xop, kScriptOpcodeCount) << at;
  // The step jumps back to the loop's test, so it takes the test along: its entry is not the one
  // of a step jumping elsewhere.
  const std::vector<uint8_t> stepAlone = Asm(".func h 0 0\nback:\n    incl 1\n    jmp back\n");
  // Here the jump goes back to the step itself, with no comparison at the target, so there is no
  // test to take along.
  std::vector<ScriptCodeWord> stepCode;
  Script_TranslateImage(stepAlone.data(), static_cast<uint32_t>(stepAlone.size()), &stepCode);
  std::memcpy(&table, stepAlone.data() + 24, 4);
  std::memcpy(&rec, stepAlone.data() + table, sizeof rec);
  EXPECT_GE(stepCode[rec.entry / 4].xop, kScriptOpcodeCount);
  EXPECT_NE(code[top + 14].xop, stepCode[rec.entry / 4].xop);
  // Fusing changes only xop. Each entry keeps the image's own word, so a jump into the middle of a
  // fused sequence still finds the plain instruction there.
  for (size_t i = 0; i + 1 < code.size(); ++i) {
    uint32_t w;
    std::memcpy(&w, image.data() + 4 * i, 4);
    EXPECT_EQ(code[i].word, w);
  }
  EXPECT_EQ(code.back().word, 0u);
  Script_InitVM();
  ASSERT_GE(Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size())), 0);
  const int32_t id = Script_CallFunction(0, "loop", {1000});
  CScript* run = Script_FindRun(id);
  ASSERT_NE(run, nullptr);
  // One resume must finish all 1000 turns: the loop has no wait, so -1 shows that the exit test
  // was reached.
  ASSERT_EQ(Script_ResumeRun(id), -1);
  Script_ShutdownVM();
}

// The native-call instruction taken on its own: the arguments come off the stack in the order
// pushed, the result goes on, and pc moves past both operands.
TEST(ScriptTranslate, TheNativeCallInstructionAlone) {
  Script_InitVM();
  Script_ClearNatives();
  Script_SetNative(7, [](const NativeArgs& a) { return NativeResult::Int(a.Int(0) * 10 - a.Int(1)); });
  ASSERT_GE(scripttest::Load(".func f 0 0\n    native 7 2 1\n    ret 0\n"), 0);
  const int32_t id = Script_CallFunction(0, "f");
  CScript* run = Script_FindRun(id);
  ASSERT_NE(run, nullptr);
  const uint32_t at = run->pc;
  const int32_t depth = run->top;
  // Script_CallNative expects pc at the first operand, as if the interpreter had just read the
  // opcode, so the test steps over it by hand.
  run->pc = at + 4;  // past the opcode
  run->PushNumber(4);
  run->PushNumber(3);
  EXPECT_EQ(Script_CallNative(run), 1);
  // The opcode and its two operands take 4 bytes each, 12 together.
  EXPECT_EQ(run->pc, at + 12);
  // Two arguments came off and one result went on, so the stack is one cell higher than before the
  // pushes.
  ASSERT_EQ(run->top, depth + 1);
  // 4 * 10 - 3 is 37; arguments taken in the reverse order would give 3 * 10 - 4, which is 26.
  EXPECT_EQ(static_cast<int32_t>(run->stack[static_cast<size_t>(depth)].value), 37);
  Script_ShutdownVM();
}

TEST(ScriptTranslate, FuzzCorpusRunsAlike) {
  const std::filesystem::path dir = std::filesystem::path(QV_SOURCE_DIR) / "tests/fuzz/corpus/script_fuzz";
  // The corpus is optional, so a checkout without it skips the test instead of failing.
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both leading bytes are needed: the first chooses the form and the second the argument count.
    if (data.size() < 2) continue;
    // The fuzz target's two forms: odd first byte wraps code in an image, even is a whole image.
    std::vector<uint8_t> image;
    if (data[0] & 1) {
      // Only whole words are taken; up to three bytes left at the end are dropped.
      std::vector<uint32_t> code((data.size() - 2) / 4);
      std::memcpy(code.data(), data.data() + 2, code.size() * 4);
      // The second byte gives f between zero and three arguments, and g starts in the middle of
      // the same code, so both run through shared instructions.
      image = Image(code, data[1] % 4, static_cast<uint32_t>(code.size() / 2));
    } else {
      image.assign(data.begin() + 1, data.end());
    }
    ExpectSame(image, e.path().string());
  }
}

// Random programs built from the sequences the translation fuses and from every other
// instruction, with small local offsets, targets on and off word boundaries, and now and
// then a text where a number is expected.
std::vector<uint32_t> RandomCode(std::mt19937& rng) {
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  static const uint32_t kCmp[] = {38, 39, 41, 42, 44, 45, 47, 48, 50, 51, 53, 54};
  static const uint32_t kBin[] = {15, 16, 18, 19, 20, 21, 22, 23, 24, 35, 36, 37, 57, 58, 62, 63};
  const uint32_t words = 8 + pick(120);
  std::vector<uint32_t> code;
  // Gives offsets from -4 to 5, which cover f's three arguments, the cells around the frame base
  // and the first locals. Some lie outside the frame, so that the bounds checks fail now and then.
  auto local = [&]() { return static_cast<uint32_t>(static_cast<int32_t>(pick(10)) - 4); };
  auto target = [&]() {
    // Targets are byte offsets in the image. The word index may go up to words + 1, so some jumps
    // land behind the code.
    uint32_t t = kCodeAt + 4 * pick(words + 2);
    // One target in twelve is moved 1 to 3 bytes off its word, and one in forty is any offset
    // below 200, which may lie in the header or the tables.
    if (pick(12) == 0) t += 1 + pick(3);
    if (pick(40) == 0) t = pick(200);
    return t;
  };
  // A quarter of the values are any 32-bit pattern. The rest run from -2 to 5, so that comparisons
  // come out both ways and divisors of 0 and -1 turn up.
  auto value = [&]() -> uint32_t { return pick(4) == 0 ? static_cast<uint32_t>(rng()) : pick(8) - 2; };
  code.push_back(3);
  code.push_back(pick(5));
  while (code.size() < words) {
    // The first two shapes have two cases each and so come up twice as often as the others. A
    // shape is always added whole, so the code can end a few words longer than `words`.
    switch (pick(15)) {
      case 0:
      case 1:
        // Items in braces are evaluated from left to right, so the random draws happen in a fixed
        // order and a seed always gives the same program.
        code.insert(code.end(), {8, local(), pick(2) ? 8u : 6u, pick(2) ? local() : value(), kCmp[pick(12)],
                                 pick(2) ? 60u : 61u, target()});
        break;
      case 2:
      case 3:
        code.insert(code.end(), {8, local(), pick(2) ? 8u : 6u, pick(2) ? local() : value(), kBin[pick(16)], 11,
                                 local()});
        break;
      case 4:
        code.insert(code.end(), {pick(2) ? 29u : 32u, local(), 59, target()});
        break;
      case 5:
        code.insert(code.end(), {kCmp[pick(12)], pick(2) ? 60u : 61u, target()});
        break;
      case 6:
        code.insert(code.end(), {7, pick(3)});  // a text (index 2 is outside the table)
        break;
      case 7:
        code.insert(code.end(), {6, value()});
        break;
      case 8:
        code.insert(code.end(), {5, 1 + pick(11), pick(4) | (pick(5) << 16)});
        break;
      case 9:
        code.insert(code.end(), {pick(2) ? 11u : 8u, local()});
        break;
      case 10:
        code.insert(code.end(), {4, target()});
        break;
      case 11:
        code.insert(code.end(), {1 + pick(2), pick(4)});
        break;
      case 12:
        code.insert(code.end(), {pick(4) == 0 ? 66u : 59u, target()});
        break;
      case 13: {  // a loop: its test, a body, and a step that jumps back to the test
        // Locals of the frame mostly, so that the loop runs a few turns now and then.
        auto own = [&]() { return pick(4) ? 1 + pick(3) : local(); };
        // Remembers where the test begins: the step jumps back to this word, and the exit target
        // is filled in relative to it.
        const size_t at = code.size();
        // The last word stands for the exit target, which is not known until the body and the step
        // have been added.
        code.insert(code.end(), {8, own(), pick(2) ? 8u : 6u, pick(2) ? own() : value(), kCmp[pick(12)],
                                 pick(2) ? 60u : 61u, 0});
        for (uint32_t n = pick(3); n > 0; --n)
          code.insert(code.end(), {8, local(), pick(2) ? 8u : 6u, pick(2) ? local() : value(), kBin[pick(16)], 11,
                                   local()});
        code.insert(code.end(), {pick(2) ? 29u : 32u, own(), 59, kCodeAt + 4 * static_cast<uint32_t>(at)});
        // Word at + 6 is the seventh of the test, its target. In seven of eight loops it leads
        // right behind the loop; otherwise it may go anywhere, even into the loop's own body.
        code[at + 6] = pick(8) ? kCodeAt + 4 * static_cast<uint32_t>(code.size()) : target();
        break;
      }
      default: {
        const uint32_t op = pick(93);
        code.push_back(op);
        // Two words follow whatever the opcode needs. If it takes fewer, the interpreter goes on
        // to read the rest as instructions.
        for (int i = 0; i < 2; ++i) code.push_back(pick(2) ? local() : target());
        break;
      }
    }
  }
  return code;
}

TEST(ScriptTranslate, RandomProgramsRunAlike) {
  std::mt19937 rng(20261214);
  for (int i = 0; i < 1500; ++i) {
    const std::vector<uint32_t> code = RandomCode(rng);
    // One program in six may lose up to three bytes, fewer than a word, so that its last word is
    // incomplete.
    const size_t tail = rng() % 6 == 0 ? rng() % 4 : 0;
    const std::vector<uint8_t> image =
        Image(code, static_cast<int32_t>(rng() % 4), static_cast<uint32_t>(rng() % code.size()), tail);
    ExpectSame(image, "random program " + std::to_string(i));
    // ExpectSame can only return from itself, so the loop has to check for its failure. It then
    // adds a listing of the program, as the index alone does not show the code, and stops at the
    // first difference.
    if (HasFatalFailure()) {
      ADD_FAILURE() << scriptasm::ListImage(image.data(), image.size());
      return;
    }
  }
}

// With room for only three bytes of text, runs are ended in the middle of text instructions. Both
// ways must give up at the same instruction and leave the same state behind.
TEST(ScriptTranslate, TightTextMemoryEndsRunsAlike) {
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    const std::vector<uint32_t> code = RandomCode(rng);
    const std::vector<uint8_t> image = Image(code, 1, static_cast<uint32_t>(rng() % code.size()));
    Script_SetTextPoolLimit(3);
    const std::string bytes = Play(image, false);
    // Play sets the limit back to 0 at its end, so without this line the second way would run with
    // a different limit and the comparison would mean nothing.
    Script_SetTextPoolLimit(3);
    const std::string words = Play(image, true);
    ASSERT_EQ(bytes, words) << "program " << i;
  }
}

}  // namespace
