// The interpreter. The run's hot state (stack pointer, top, base, pc) lives in locals and is
// written back before anything that may look at the run from outside: natives, waits, starts,
// faults and yields.
//
// Two loops share one set of instruction handlers (script_ops.inc). The usual one runs a
// translation of the image made once per file: one entry per code word, holding the word and
// what to do when execution reaches it (the plain instruction, a fused sequence of common
// instructions, or "hand over to the byte loop"). Every word gets its own entry, so a jump to
// any word lands on a valid entry and pc stays the byte offset the image defines. The byte
// loop reads the image directly; it takes over for whatever the translation does not cover
// (unaligned jump targets, instructions cut off by the image end) and is the reference the
// translated loop is tested against.

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <string>

#include "client/script/script_internal.h"

namespace {

// Operand words of each opcode; an instruction is 4 bytes plus 4 per operand.
constexpr uint8_t kOperandCount[kScriptOpcodeCount] = {
    0, 1, 1, 1, 1, 2, 1, 1, 1, 1,  // 0-9
    1, 1, 1, 1, 0, 0, 0, 0, 0, 0,  // 10-19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  // 20-29
    1, 1, 1, 1, 1, 0, 0, 0, 0, 0,  // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1,  // 50-59
    1, 1, 0, 0, 2, 0, 0, 0, 0, 0,  // 60-69
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1,  // 70-79
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 80-89
};

inline uint32_t Rd(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline float F(uint32_t w) { return std::bit_cast<float>(w); }
inline uint32_t W(float f) { return std::bit_cast<uint32_t>(f); }

inline uint32_t IntDiv(uint32_t ua, uint32_t ub) {
  int32_t a = static_cast<int32_t>(ua), b = static_cast<int32_t>(ub);
  if (b == 0) return 0;
  if (b == -1) return 0u - ua;  // wraps: INT_MIN / -1 stays INT_MIN
  return static_cast<uint32_t>(a / b);
}
inline uint32_t IntMod(uint32_t ua, uint32_t ub) {
  int32_t a = static_cast<int32_t>(ua), b = static_cast<int32_t>(ub);
  if (b == 0 || b == -1) return 0;
  return static_cast<uint32_t>(a % b);
}
inline uint32_t FloatToInt(uint32_t w) {
  float f = F(w);
  if (!(f >= -2147483648.0f && f < 2147483648.0f)) return 0x80000000u;
  return static_cast<uint32_t>(static_cast<int32_t>(f));
}

// Texts compare as unsigned bytes over the shorter length, then the shorter is smaller.
int CompareTexts(ScriptTextPool& texts, ScriptValue a, ScriptValue b) {
  static const std::string kEmpty;
  const std::string& sa = a.kind == kScriptKindText ? texts.Get(a.value) : kEmpty;
  std::string sbCopy;
  const std::string* sb = &kEmpty;
  if (b.kind == kScriptKindText) {
    // Get may hand back its scratch text for a stale handle; keep the two apart.
    sbCopy = texts.Get(b.value);
    sb = &sbCopy;
  }
  size_t n = sa.size() < sb->size() ? sa.size() : sb->size();
  texts.Moved(sb->size() + n);
  int c = std::memcmp(sa.data(), sb->data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  return sa.size() < sb->size() ? -1 : sa.size() > sb->size() ? 1 : 0;
}

__attribute__((noinline)) uint32_t CopyText(ScriptTextPool& texts, uint32_t h) {
  std::string copy = texts.Get(h);
  return texts.Adopt(std::move(copy));
}

// Texts are handled here, out of the interpreter: a computed goto must not leave a scope
// that owns a std::string.
uint32_t IsRunningByCell(ScriptTextPool& texts, ScriptValue c) {
  std::string name = c.kind == kScriptKindText ? texts.Take(c.value) : std::string();
  return static_cast<uint32_t>(Script_IsFunctionRunning(name.c_str()));
}

}  // namespace

int CScript::WaitWhileRunning(ScriptValue c) {
  std::string name = c.kind == kScriptKindText ? g_script.texts.Take(c.value) : std::string();
  const ScriptTypedArg arg = ScriptTypedArg::Text(name.c_str());
  SetWait(81, std::span<const ScriptTypedArg>(&arg, 1));
  return CheckWait();
}

void CScript::StartFromCells(ScriptValue nameCell, const ScriptValue* a) {
  std::string name = nameCell.kind == kScriptKindText ? g_script.texts.Take(nameCell.value) : std::string();
  const int32_t words[4] = {static_cast<int32_t>(a[0].value), static_cast<int32_t>(a[1].value),
                            static_cast<int32_t>(a[2].value), static_cast<int32_t>(a[3].value)};
  Script_CallFunction(owner, name.c_str(), std::span<const int32_t>(words, 4));
}

int CScript::Fault(const char* what, uint32_t at) {
  Script_Log("script run %d (%s): %s at pc %u; run ended", id, FunctionName(), what, at);
  return -1;
}

int CScript::CallNative(uint32_t number, uint32_t packed) {
  ScriptTextPool& texts = g_script.texts;
  const uint32_t count = packed & 0xFFFF;
  const uint32_t kind = packed >> 16;
  NativeResult result;
  // Text arguments stay in the pool (its texts never move) until the result is taken.
  uint32_t owned[kScriptMaxNativeArgs];
  int ownedCount = 0;
  if (count <= kScriptMaxNativeArgs) {
    NativeArgs args;
    args.count = static_cast<int>(count);
    for (int i = static_cast<int>(count) - 1; i >= 0; --i) {
      const ScriptValue c = Pop();
      if (c.kind == kScriptKindText) {
        owned[ownedCount++] = c.value;
        texts.Moved(texts.Get(c.value).size());  // as in the words loop's call
        args.arg[i] = {0, texts.CStr(c.value)};
      } else {
        args.arg[i] = {c.value, nullptr};
      }
    }
    result = Script_GetNative(static_cast<int32_t>(number))(args);
  } else {
    for (uint32_t i = 0; i < count && top > 0; ++i) FreeCell(Pop());
  }
  bool ok = true;
  switch (kind) {
    case 1: ok = PushNumber(result.word); break;
    case 2: ok = PushFloat(result.real); break;
    case 3: {
      const char* t = result.text ? result.text : "";
      ok = PushText(texts.New(std::string_view(t, strnlen(t, kScriptMaxTextBytes))));
      break;
    }
    default: break;
  }
  for (int i = 0; i < ownedCount; ++i) texts.Free(owned[i]);
  if (ended) return -1;
  if (!ok) return Fault("stack limit reached", pc);
  if (texts.TakeRefused()) return Fault("text memory limit reached", pc);
  if (waitId < 0 && !IsPaused()) return 1;
  return CheckWait() ? 0 : 1;
}

int Script_CallNative(CScript* run) {
  const uint32_t number = run->FetchOperand();
  const uint32_t packed = run->FetchOperand();
  return run->CallNative(number, packed);
}

// ---------------------------------------------------------------------------------------
// Translation

namespace {

// Integer and float comparisons, and the pure two-number operations, with their results;
// a and b are the two operand words (b was on top).
#define QV_SCRIPT_CMP_OPS(X)                                          \
  X(38, a == b ? 1u : 0u)                                             \
  X(39, a == b ? 1u : 0u)                                             \
  X(41, a != b ? 1u : 0u)                                             \
  X(42, a != b ? 1u : 0u)                                             \
  X(44, static_cast<int32_t>(a) > static_cast<int32_t>(b) ? 1u : 0u)  \
  X(45, F(a) > F(b) ? 1u : 0u)                                        \
  X(47, static_cast<int32_t>(a) >= static_cast<int32_t>(b) ? 1u : 0u) \
  X(48, F(a) >= F(b) ? 1u : 0u)                                       \
  X(50, static_cast<int32_t>(a) < static_cast<int32_t>(b) ? 1u : 0u)  \
  X(51, F(a) < F(b) ? 1u : 0u)                                        \
  X(53, static_cast<int32_t>(a) <= static_cast<int32_t>(b) ? 1u : 0u) \
  X(54, F(a) <= F(b) ? 1u : 0u)
#define QV_SCRIPT_BIN_OPS(X)                                                \
  X(15, a + b)                                                              \
  X(16, W(F(a) + F(b)))                                                     \
  X(18, a - b)                                                              \
  X(19, W(F(a) - F(b)))                                                     \
  X(20, a * b)                                                              \
  X(21, W(F(a) * F(b)))                                                     \
  X(22, IntDiv(a, b))                                                       \
  X(23, W(F(a) / F(b)))                                                     \
  X(24, IntMod(a, b))                                                       \
  X(35, a & b)                                                              \
  X(36, a | b)                                                              \
  X(37, a ^ b)                                                              \
  X(57, (a != 0 && b != 0) ? 1u : 0u)                                       \
  X(58, (a != 0 || b != 0) ? 1u : 0u)                                       \
  X(62, a << (b & 31u))                                                     \
  X(63, static_cast<uint32_t>(static_cast<int32_t>(a) >> (b & 31u)))

#define QV_OPNUM(op, expr) op,
constexpr uint8_t kCmpOps[] = {QV_SCRIPT_CMP_OPS(QV_OPNUM)};
constexpr uint8_t kBinOps[] = {QV_SCRIPT_BIN_OPS(QV_OPNUM)};
#undef QV_OPNUM
constexpr int kCmpCount = sizeof kCmpOps;
constexpr int kBinCount = sizeof kBinOps;

// Entry kinds past the 90 plain instructions.
constexpr uint16_t kXBadOpcode = kScriptOpcodeCount;  // a word above 89: yield, skip it
constexpr uint16_t kXByteLoop = kXBadOpcode + 1;      // hand over to the byte loop
constexpr uint16_t kXIncJump = kXByteLoop + 1;        // incl k; jmp t
constexpr uint16_t kXDecJump = kXIncJump + 1;         // decl k; jmp t
constexpr uint16_t kXJump = kXDecJump + 1;            // jmp t
// The comparison kinds come in pairs: jz, then jnz.
constexpr uint16_t kXCmpLL = kXJump + 1;                 // pushl a; pushl b; cmp; jz/jnz t
constexpr uint16_t kXCmpLI = kXCmpLL + 2 * kCmpCount;    // pushl a; push v; cmp; jz/jnz t
constexpr uint16_t kXCmpJump = kXCmpLI + 2 * kCmpCount;  // cmp; jz/jnz t
constexpr uint16_t kXBinLL = kXCmpJump + 2 * kCmpCount;  // pushl a; pushl b; op; storel c
constexpr uint16_t kXBinLI = kXBinLL + kBinCount;     // pushl a; push v; op; storel c
// incl k | decl k; jmp t, where t holds one of the local comparison kinds above: the step, the
// jump and the comparison in one entry, in the order of kXCmpLL's and kXCmpLI's kinds.
constexpr uint16_t kXIncLoop = kXBinLI + kBinCount;
constexpr uint16_t kXDecLoop = kXIncLoop + 4 * kCmpCount;
constexpr uint16_t kXCount = kXDecLoop + 4 * kCmpCount;

struct OpIndex {
  int8_t cmp[kScriptOpcodeCount];
  int8_t bin[kScriptOpcodeCount];
};
constexpr OpIndex MakeOpIndex() {
  OpIndex x{};
  for (int i = 0; i < kScriptOpcodeCount; ++i) x.cmp[i] = x.bin[i] = -1;
  for (int i = 0; i < kCmpCount; ++i) x.cmp[kCmpOps[i]] = static_cast<int8_t>(i);
  for (int i = 0; i < kBinCount; ++i) x.bin[kBinOps[i]] = static_cast<int8_t>(i);
  return x;
}
constexpr OpIndex kOpIndex = MakeOpIndex();

// The stored-to local of a fused operation is checked in 32 bits like the read ones. A store
// measures its local in 64 bits; the two agree for every offset down to this one, as a stack
// top stays far below 2^30 cells.
constexpr int32_t kLowestFusedStoreOffset = -(1 << 30);

int CmpIndex(uint32_t op) { return op < kScriptOpcodeCount ? kOpIndex.cmp[op] : -1; }
int BinIndex(uint32_t op) { return op < kScriptOpcodeCount ? kOpIndex.bin[op] : -1; }

}  // namespace

void Script_TranslateImage(const uint8_t* image, uint32_t size, std::vector<ScriptCodeWord>* out) {
  const uint32_t n = size / 4;
  // One entry per whole word, and one past them that hands over (pc at the image end, or
  // a word cut off by it).
  out->assign(static_cast<size_t>(n) + 1, ScriptCodeWord{{kXByteLoop}, nullptr, 0});
  ScriptCodeWord* c = out->data();
  for (uint32_t i = 0; i < n; ++i) c[i].word = Rd(image + 4u * i);
  auto word = [&](uint32_t i) { return i < n ? c[i].word : 0xFFFFFFFFu; };
  // Fused kinds that jump are only made for targets on a word inside the image; other targets
  // keep the plain instructions and their checks.
  const ScriptCodeWord* to = nullptr;
  auto reach = [&](uint32_t targetAt) {
    const uint32_t t = word(targetAt);
    if ((t & 3u) != 0 || t >= size) return false;
    to = c + (t >> 2);
    return true;
  };
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t op = c[i].word;
    if (op >= kScriptOpcodeCount) {
      c[i].xop = kXBadOpcode;
      continue;
    }
    if (static_cast<uint64_t>(i) + 1 + kOperandCount[op] > n) continue;  // runs past the end
    uintptr_t x = op;
    to = nullptr;
    if (op == 8 && static_cast<uint64_t>(i) + 7 <= n) {
      const uint32_t second = word(i + 2), third = word(i + 4), fourth = word(i + 5);
      const bool local = second == 8, immediate = second == 6;
      if ((local || immediate) && (fourth == 60 || fourth == 61) && CmpIndex(third) >= 0 && reach(i + 6))
        x = static_cast<uintptr_t>((local ? kXCmpLL : kXCmpLI) + 2 * CmpIndex(third) + (fourth == 60));
      else if ((local || immediate) && fourth == 11 && BinIndex(third) >= 0 &&
               static_cast<int32_t>(word(i + 6)) >= kLowestFusedStoreOffset)
        x = static_cast<uintptr_t>((local ? kXBinLL : kXBinLI) + BinIndex(third));
    } else if ((op == 29 || op == 32) && static_cast<uint64_t>(i) + 4 <= n && word(i + 2) == 59 && reach(i + 3)) {
      x = op == 29 ? kXIncJump : kXDecJump;
    } else if (CmpIndex(op) >= 0 && static_cast<uint64_t>(i) + 3 <= n && (word(i + 1) == 60 || word(i + 1) == 61) &&
               reach(i + 2)) {
      x = static_cast<uintptr_t>(kXCmpJump + 2 * CmpIndex(op) + (word(i + 1) == 60));
    } else if (op == 59 && reach(i + 1)) {
      x = kXJump;
    }
    c[i].xop = x;
    c[i].to = to;
  }
  // A step and a jump back to a loop's test (a local compared and a conditional jump, the
  // usual end of a loop's body) run as one entry. It goes on from past the test's first
  // opcode, where the comparison's own handler expects to start.
  for (uint32_t i = 0; i < n; ++i) {
    if (c[i].xop != kXIncJump && c[i].xop != kXDecJump) continue;
    const uint32_t t = c[i + 3].word >> 2;
    if (c[t].xop < kXCmpLL || c[t].xop >= kXCmpLL + 4 * kCmpCount) continue;
    c[i].xop = (c[i].xop == kXIncJump ? kXIncLoop : kXDecLoop) + (c[t].xop - kXCmpLL);
    ++c[i].to;
  }
}

namespace {
bool g_translatedCode = true;
}

void Script_SetTranslatedCode(bool on) { g_translatedCode = on; }

// ---------------------------------------------------------------------------------------
// Macros shared by both loops. They work on the loop's locals (S stack cells, T top, B base,
// cap capacity, budget) and on the loop's own SYNC, NEXT and FAULT.

#define FAULT(msg)           \
  do {                       \
    SYNC();                  \
    return Fault(msg, PCB);  \
  } while (0)
// The branches given to this execution are spent: the run stops at the jump's target, an
// instruction boundary, and Run decides whether it pauses or ends (see CScript::Run).
#define BUDGET_OUT()       \
  do {                     \
    SYNC();                \
    budgetOut = true;      \
    return 0;              \
  } while (0)
// Ends the run when the text just made was refused by the pool's byte limit.
#define TEXT_CHECK()                                                                  \
  do {                                                                                \
    if (__builtin_expect(texts.TakeRefused(), 0)) FAULT("text memory limit reached"); \
    CHARGE_TEXTS();                                                                   \
  } while (0)
// The characters the instruction moved are taken from the budget; when it is spent the run
// stops before the next instruction (see NEXT). Both loops charge texts at the same
// instructions, so they stop at the same place.
#define CHARGE_TEXTS()                                                                     \
  do {                                                                                     \
    budget -= static_cast<int64_t>(texts.TakeMoved() / kScriptBytesPerUnit);              \
    textStop = budget <= 0;                                                                \
  } while (0)
#define FREE(c) \
  if ((c).kind == kScriptKindText) texts.Free((c).value)
#define POP(c)                        \
  do {                                \
    if (__builtin_expect(T > 0, 1)) { \
      c = S[--T];                     \
    } else {                          \
      c = ScriptValue{0, 0};          \
    }                                 \
  } while (0)
#define ENSURE(n)                                                    \
  do {                                                               \
    if (__builtin_expect(static_cast<int64_t>(T) + (n) >= cap, 0)) { \
      SYNC();                                                        \
      if (!Grow(n)) return Fault("stack limit reached", PCB);        \
      S = stack.data();                                              \
      SET_CAP();                                                     \
    }                                                                \
  } while (0)
#define PUSH(v, k)    \
  do {                \
    ENSURE(2);        \
    S[T].value = (v); \
    S[T].kind = (k);  \
    ++T;              \
  } while (0)
#define RELOAD() (S = stack.data(), SET_CAP(), T = top, B = base)
// Local cells are checked against the stack top; the index wraps in 32 bits, so any offset
// lands on a live cell or is refused.
#define LOCAL_INDEX(var, offset)                                                  \
  const uint32_t var = static_cast<uint32_t>(B) + static_cast<uint32_t>(offset); \
  if (__builtin_expect(var >= static_cast<uint32_t>(T), 0)) FAULT("local outside the frame")
// Two numbers in, one number out. The fast path works in place when both are numbers.
#define INT_BINOP(EXPR)                                                        \
  {                                                                            \
    if (__builtin_expect(T >= 2 && (S[T - 1].kind | S[T - 2].kind) == 0, 1)) { \
      const uint32_t b = S[T - 1].value;                                       \
      const uint32_t a = S[T - 2].value;                                       \
      --T;                                                                     \
      S[T - 1].value = (EXPR);                                                 \
      NEXT;                                                                    \
    }                                                                          \
    ScriptValue bc, ac;                                                        \
    POP(bc);                                                                   \
    POP(ac);                                                                   \
    FREE(bc);                                                                  \
    FREE(ac);                                                                  \
    const uint32_t b = bc.value;                                               \
    const uint32_t a = ac.value;                                               \
    PUSH((EXPR), 0);                                                           \
    NEXT;                                                                      \
  }
#define UNOP(EXPR)                                                          \
  {                                                                         \
    if (__builtin_expect(T >= 1 && S[T - 1].kind == 0 && T + 1 < cap, 1)) { \
      const uint32_t a = S[T - 1].value;                                    \
      S[T - 1].value = (EXPR);                                              \
      NEXT;                                                                 \
    }                                                                       \
    ScriptValue ac;                                                         \
    POP(ac);                                                                \
    FREE(ac);                                                               \
    const uint32_t a = ac.value;                                            \
    PUSH((EXPR), 0);                                                        \
    NEXT;                                                                   \
  }
#define TEXT_CMP(COND)                         \
  {                                            \
    ScriptValue bc, ac;                        \
    POP(bc);                                   \
    POP(ac);                                   \
    const int c = CompareTexts(texts, ac, bc); \
    FREE(bc);                                  \
    FREE(ac);                                  \
    CHARGE_TEXTS();                            \
    PUSH((COND) ? 1u : 0u, 0);                 \
    NEXT;                                      \
  }
// Stores a popped cell into a variable cell: a text replaces the cell's text, a number
// replaces the value and turns a text cell back into a number (its text is freed).
#define STORE_CELL(dst, vc)                                        \
  do {                                                             \
    ScriptValue& d_ = (dst);                                       \
    if (d_.kind == kScriptKindText) texts.Free(d_.value);          \
    d_.value = (vc).value;                                         \
    d_.kind = (vc).kind == kScriptKindText ? kScriptKindText : 0u; \
  } while (0)
#define PUSH_COPY(cell)                       \
  do {                                        \
    const ScriptValue c_ = (cell);            \
    ENSURE(2);                                \
    if (c_.kind == kScriptKindText) {         \
      S[T].value = CopyText(texts, c_.value); \
      S[T].kind = kScriptKindText;            \
      ++T;                                    \
      TEXT_CHECK();                           \
    } else {                                  \
      S[T].value = c_.value;                  \
      S[T].kind = 0u;                         \
      ++T;                                    \
    }                                         \
  } while (0)

// GCC advises against global common-subexpression elimination in computed-goto interpreters.
#if defined(__GNUC__) && !defined(__clang__)
#define QV_SCRIPT_NO_GCSE __attribute__((optimize("no-gcse")))
#else
#define QV_SCRIPT_NO_GCSE
#endif

int CScript::Run() {
  if (!file) return Fault("run has no file", pc);
  g_script.texts.TakeRefused();  // a refusal before this run started is not this run's
  g_script.texts.TakeMoved();    // nor are texts the host made
  // The branches given are the step's own that are left, at most what the pass has left. They
  // are taken from the pass when the run stops: a run that a native executes meanwhile draws on
  // the same pass (so nesting, at most kScriptMaxNesting deep, may overdraw it once per level).
  const uint32_t own = g_script.stepBudget > branchesSpent ? g_script.stepBudget - branchesSpent : 1;
  const auto given = static_cast<uint32_t>(std::min<uint64_t>(own, g_script.passBranchesLeft));
  if (given == 0) return 0;  // the pass has none left: the run goes on in the next one
  budgetLeft = 0;  // an exit that does not say otherwise used all it was given
  budgetOut = false;
  int rc;
  if (g_translatedCode && (pc & 3u) == 0 && pc < file->ImageSize() && file->Translatable())
    rc = RunWords(given);
  else
    rc = RunBytes(given);
  const uint32_t used = given - std::min(budgetLeft, given);
  g_script.passBranchesLeft -= std::min<uint64_t>(used, g_script.passBranchesLeft);
  if (!budgetOut) {
    branchesSpent = 0;
    return rc;
  }
  branchesSpent += given;
  if (branchesSpent >= g_script.stepBudget) return Fault("step budget exhausted", pc);
  return 0;  // paused by the pass's limit: continues at pc in the next pass
}

// ---------------------------------------------------------------------------------------
// The byte loop: fetches straight from the image.

QV_SCRIPT_NO_GCSE int CScript::RunBytes(uint32_t units) {
  ScriptTextPool& texts = g_script.texts;
  // Every instruction costs a unit as it is dispatched, a taken jump or a call one more, texts
  // their characters. The budget is checked at jumps and calls and after texts only, where the
  // translated loop checks it too, so it may run a little below zero in between.
  int64_t budget = units;
  bool textStop = false;
  int32_t* const R = g_script.registers.word;
  const uint8_t* const img = file->Image();
  const uint32_t size = file->ImageSize();
  const uint32_t fastLimit = size - 12;  // images are at least 44 bytes
  ScriptValue* const vars = file->Variables();
  const uint32_t nvars = static_cast<uint32_t>(file->VariableCount());

  ScriptValue* S = stack.data();
  int64_t cap = Capacity();
  int64_t T = top;
  int32_t B = base;
  uint32_t P = pc;

#define SET_CAP() (cap = Capacity())
#define SYNC() (top = static_cast<int32_t>(T), base = B, pc = P, budgetLeft = budget > 0 ? static_cast<uint32_t>(budget) : 0u)
#define PCB P
#define RELOAD_PC() (P = pc)
#define OPERAND() (P += 4, Rd(img + P - 4))
#define JUMP(target)                                                            \
  do {                                                                          \
    P = (target);                                                               \
    if (__builtin_expect(--budget <= 0, 0)) BUDGET_OUT();                       \
  } while (0)
// Each handler dispatches the next instruction itself, so every handler has its own
// indirect jump for the branch predictor. Near the image end the careful path takes over.
#define NEXT                                                                           \
  do {                                                                                 \
    if (__builtin_expect(textStop, 0)) BUDGET_OUT();                                   \
    --budget;                                                                          \
    if (__builtin_expect(P <= fastLimit, 1)) {                                         \
      const uint32_t op_ = Rd(img + P);                                                \
      P += 4;                                                                          \
      if (__builtin_expect(op_ < kScriptOpcodeCount, 1)) goto* ScriptOpcodeTable[op_]; \
      SYNC();                                                                          \
      return 0; /* an unknown word yields the frame and is skipped */                  \
    }                                                                                  \
    goto slow_fetch;                                                                   \
  } while (0)
// Integer and float comparisons: a following conditional jump is taken here, sparing the
// push and pop of the truth value (the usual compiled "if" and loop test).
#define CMP_BINOP(EXPR)                                                        \
  {                                                                            \
    if (__builtin_expect(T >= 2 && (S[T - 1].kind | S[T - 2].kind) == 0, 1)) { \
      const uint32_t b = S[T - 1].value;                                       \
      const uint32_t a = S[T - 2].value;                                       \
      const uint32_t r = (EXPR);                                               \
      if (__builtin_expect(P <= fastLimit, 1)) {                               \
        const uint32_t w = Rd(img + P);                                        \
        if (w == 61 || w == 60) {                                              \
          T -= 2;                                                              \
          const uint32_t target = Rd(img + P + 4);                             \
          P += 8;                                                              \
          --budget; /* the conditional jump's own unit */                      \
          if ((r != 0) == (w == 60)) JUMP(target);                             \
          NEXT;                                                                \
        }                                                                      \
      }                                                                        \
      --T;                                                                     \
      S[T - 1].value = r;                                                      \
      NEXT;                                                                    \
    }                                                                          \
    INT_BINOP(EXPR)                                                            \
  }

  static const void* const ScriptOpcodeTable[kScriptOpcodeCount] = {
      &&op0,  &&op1,  &&op2,  &&op3,  &&op4,  &&op5,  &&op6,  &&op7,  &&op8,  &&op9,
      &&op10, &&op11, &&op12, &&op13, &&op14, &&op15, &&op16, &&op17, &&op18, &&op19,
      &&op20, &&op21, &&op22, &&op23, &&op24, &&op25, &&op26, &&op27, &&op28, &&op29,
      &&op30, &&op31, &&op32, &&op33, &&op34, &&op35, &&op36, &&op37, &&op38, &&op39,
      &&op40, &&op41, &&op42, &&op43, &&op44, &&op45, &&op46, &&op47, &&op48, &&op49,
      &&op50, &&op51, &&op52, &&op53, &&op54, &&op55, &&op56, &&op57, &&op58, &&op59,
      &&op60, &&op61, &&op62, &&op63, &&op64, &&op65, &&op66, &&op67, &&op68, &&op69,
      &&op70, &&op71, &&op72, &&op73, &&op74, &&op75, &&op76, &&op77, &&op78, &&op79,
      &&op80, &&op81, &&op82, &&op83, &&op84, &&op85, &&op86, &&op87, &&op88, &&op89,
  };

  NEXT;

slow_fetch : {
  if (static_cast<uint64_t>(P) + 4 > size) FAULT("pc outside the image");
  const uint32_t op = Rd(img + P);
  if (op >= kScriptOpcodeCount) {
    P += 4;
    SYNC();
    return 0;
  }
  if (static_cast<uint64_t>(P) + 4 + 4u * kOperandCount[op] > size) FAULT("instruction runs past the image end");
  P += 4;
  goto* ScriptOpcodeTable[op];
}

#include "client/script/script_ops.inc"

#undef SET_CAP
#undef SYNC
#undef PCB
#undef RELOAD_PC
#undef OPERAND
#undef JUMP
#undef NEXT
#undef CMP_BINOP
}

// ---------------------------------------------------------------------------------------
// The translated loop. E points at the entry of the next code word (pc = 4·(E − C) at every
// instruction boundary). A fused entry checks everything its instructions would check; when any check
// would not pass quietly (a text operand, a local outside the frame, a stack that must
// grow), it runs its first instruction alone and the rest follow one by one.

QV_SCRIPT_NO_GCSE int CScript::RunWords(uint32_t units) {
  ScriptTextPool& texts = g_script.texts;
  // Charged as in RunBytes: a fused entry costs the units of all the instructions it stands for.
  int64_t budget = units;
  bool textStop = false;
  int32_t* const R = g_script.registers.word;
  const uint32_t size = file->ImageSize();
  ScriptValue* const vars = file->Variables();
  const uint32_t nvars = static_cast<uint32_t>(file->VariableCount());

  ScriptValue* S = stack.data();
  int64_t cap = Capacity();
  // The highest top at which a fused entry's two pushes fit without growing the stack.
  int64_t fusedTop = cap - 4;
  int64_t T = top;
  int32_t B = base;
  const ScriptCodeWord* C = nullptr;  // set below, once the handler table exists
  const ScriptCodeWord* E = nullptr;

#define SET_CAP() (cap = Capacity(), fusedTop = cap - 4)
#define SYNC() (top = static_cast<int32_t>(T), base = B, pc = PCB, budgetLeft = budget > 0 ? static_cast<uint32_t>(budget) : 0u)
#define PCB (static_cast<uint32_t>(E - C) * 4u)
#define OPERAND() ((E++)->word)
// A target that is not a whole word inside the image goes to the byte loop.
#define JUMP(target)                                                \
  do {                                                              \
    const uint32_t t_ = (target);                                   \
    if (__builtin_expect(--budget <= 0, 0)) {                       \
      top = static_cast<int32_t>(T);                                \
      base = B;                                                     \
      pc = t_;                                                      \
      budgetLeft = 0;                                               \
      budgetOut = true;                                             \
      return 0;                                                     \
    }                                                               \
    if (__builtin_expect((t_ & 3u) == 0 && t_ < size, 1)) {         \
      E = C + (t_ >> 2);                                                  \
    } else {                                                        \
      top = static_cast<int32_t>(T);                                \
      base = B;                                                     \
      pc = t_;                                                      \
      goto byte_loop;                                               \
    }                                                               \
  } while (0)
// After a call out of the loop the run's fields hold the state; pc is taken from them.
#define RELOAD_PC()                                              \
  do {                                                           \
    if (__builtin_expect((pc & 3u) == 0 && pc < size, 1)) {      \
      E = C + (pc >> 2);                                               \
    } else {                                                     \
      goto byte_loop;                                            \
    }                                                            \
  } while (0)
#define NEXT                                             \
  do {                                                   \
    if (__builtin_expect(textStop, 0)) BUDGET_OUT();     \
    --budget;                                            \
    const void* h_ = E->handler;                         \
    ++E;                            \
    goto* h_;                       \
  } while (0)
#define CMP_BINOP(EXPR) INT_BINOP(EXPR)

// A jump of a fused entry (its target checked when translating): E moves to the entry's
// target, then the jump is counted.
#define FUSED_JUMP()                                                        \
  do {                                                                      \
    E = E[-1].to;                                                           \
    if (__builtin_expect(--budget <= 0, 0)) BUDGET_OUT();                   \
  } while (0)

// The fused entries. E points at the entry after the first opcode. Cells that are not numbers
// (texts, and kinds the VM never makes) take the one-by-one path.
// pushl a; pushl b | push v; cmp; jz | jnz t  (words: a, 8|6, b|v, cmp, 60|61, t). JNZ is
// the jump's polarity: jump when the comparison's truth equals it.
#define FUSED_CMP_JUMP(EXPR, JNZ)                      \
  {                                                    \
    budget -= 3; /* the entry stands for four */       \
    if (__builtin_expect(((EXPR) != 0) == (JNZ), 0)) { \
      FUSED_JUMP();                                    \
      NEXT;                                            \
    }                                                  \
    E += 6;                                            \
    NEXT;                                              \
  }
#define CMP_LL(OPC, EXPR) CMP_LL_J(OPC, EXPR, z, false) CMP_LL_J(OPC, EXPR, nz, true)
#define CMP_LI(OPC, EXPR) CMP_LI_J(OPC, EXPR, z, false) CMP_LI_J(OPC, EXPR, nz, true)
#define CMP_JUMP(OPC, EXPR) CMP_JUMP_J(OPC, EXPR, z, false) CMP_JUMP_J(OPC, EXPR, nz, true)
#define CMP_LL_J(OPC, EXPR, POL, JNZ)                                                      \
  x_cmpll_##POL##_##OPC : {                                                                \
    const uint32_t ia = static_cast<uint32_t>(B) + E[0].word;                              \
    const uint32_t ib = static_cast<uint32_t>(B) + E[2].word;                              \
    if (__builtin_expect(ia < static_cast<uint32_t>(T) && ib < static_cast<uint32_t>(T) && \
                             T <= fusedTop,                                                \
                         1)) {                                                             \
      if (__builtin_expect((S[ia].kind | S[ib].kind) == kScriptKindNumber, 1)) {           \
        const uint32_t a = S[ia].value, b = S[ib].value;                                   \
        FUSED_CMP_JUMP(EXPR, JNZ)                                                          \
      }                                                                                    \
    }                                                                                      \
    goto op8;                                                                              \
  }
#define CMP_LI_J(OPC, EXPR, POL, JNZ)                                          \
  x_cmpli_##POL##_##OPC : {                                                    \
    const uint32_t ia = static_cast<uint32_t>(B) + E[0].word;                  \
    if (__builtin_expect(ia < static_cast<uint32_t>(T) && T <= fusedTop, 1)) { \
      if (__builtin_expect(S[ia].kind == kScriptKindNumber, 1)) {              \
        const uint32_t a = S[ia].value, b = E[2].word;                         \
        FUSED_CMP_JUMP(EXPR, JNZ)                                              \
      }                                                                        \
    }                                                                          \
    goto op8;                                                                  \
  }
// cmp; jz | jnz t  (words: 60|61, t)
#define CMP_JUMP_J(OPC, EXPR, POL, JNZ)                                              \
  x_cmpj_##POL##_##OPC : {                                                                   \
    if (__builtin_expect(T >= 2 && (S[T - 1].kind | S[T - 2].kind) == 0, 1)) {       \
      const uint32_t b = S[T - 1].value;                                             \
      const uint32_t a = S[T - 2].value;                                             \
      T -= 2;                                                                        \
      --budget; /* the conditional jump's own unit */                                \
      if (((EXPR) != 0) == (JNZ)) {                                                  \
        FUSED_JUMP();                                                            \
      } else {                                                                       \
        E += 2;                                                                      \
      }                                                                              \
      NEXT;                                                                          \
    }                                                                                \
    goto op##OPC;                                                                    \
  }
// pushl a; pushl b | push v; op; storel c  (words: a, 8|6, b|v, op, 11, c)
#define FUSED_STORE(EXPR) \
  {                       \
    budget -= 3;          \
    d.value = (EXPR);     \
    E += 6;               \
    NEXT;                 \
  }
#define BIN_LL(OPC, EXPR)                                                                  \
  x_binll_##OPC : {                                                                        \
    const uint32_t ia = static_cast<uint32_t>(B) + E[0].word;                              \
    const uint32_t ib = static_cast<uint32_t>(B) + E[2].word;                              \
    const uint32_t ic = static_cast<uint32_t>(B) + E[5].word;                              \
    if (__builtin_expect(ia < static_cast<uint32_t>(T) && ib < static_cast<uint32_t>(T) && \
                             ic < static_cast<uint32_t>(T) && T <= fusedTop,               \
                         1)) {                                                             \
      ScriptValue& d = S[ic];                                                              \
      if (__builtin_expect((S[ia].kind | S[ib].kind | d.kind) == kScriptKindNumber, 1)) {  \
        const uint32_t a = S[ia].value, b = S[ib].value;                                   \
        FUSED_STORE(EXPR)                                                                  \
      }                                                                                    \
    }                                                                                      \
    goto op8;                                                                              \
  }
#define BIN_LI(OPC, EXPR)                                                                                 \
  x_binli_##OPC : {                                                                                       \
    const uint32_t ia = static_cast<uint32_t>(B) + E[0].word;                                             \
    const uint32_t ic = static_cast<uint32_t>(B) + E[5].word;                                             \
    if (__builtin_expect(ia < static_cast<uint32_t>(T) && ic < static_cast<uint32_t>(T) && T <= fusedTop, \
                         1)) {                                                                            \
      ScriptValue& d = S[ic];                                                                             \
      if (__builtin_expect((S[ia].kind | d.kind) == kScriptKindNumber, 1)) {                              \
        const uint32_t a = S[ia].value, b = E[2].word;                                                    \
        FUSED_STORE(EXPR)                                                                                 \
      }                                                                                                   \
    }                                                                                                     \
    goto op8;                                                                                             \
  }

#define LABEL_CMPLL(op, expr) &&x_cmpll_z_##op, &&x_cmpll_nz_##op,
#define LABEL_CMPLI(op, expr) &&x_cmpli_z_##op, &&x_cmpli_nz_##op,
#define LABEL_CMPJ(op, expr) &&x_cmpj_z_##op, &&x_cmpj_nz_##op,
#define LABEL_BINLL(op, expr) &&x_binll_##op,
#define LABEL_BINLI(op, expr) &&x_binli_##op,
#define LABEL_INCLL(op, expr) &&x_incll_z_##op, &&x_incll_nz_##op,
#define LABEL_INCLI(op, expr) &&x_incli_z_##op, &&x_incli_nz_##op,
#define LABEL_DECLL(op, expr) &&x_decll_z_##op, &&x_decll_nz_##op,
#define LABEL_DECLI(op, expr) &&x_decli_z_##op, &&x_decli_nz_##op,
  static const void* const kWordTable[] = {
      &&op0,  &&op1,  &&op2,  &&op3,  &&op4,  &&op5,  &&op6,  &&op7,  &&op8,  &&op9,
      &&op10, &&op11, &&op12, &&op13, &&op14, &&op15, &&op16, &&op17, &&op18, &&op19,
      &&op20, &&op21, &&op22, &&op23, &&op24, &&op25, &&op26, &&op27, &&op28, &&op29,
      &&op30, &&op31, &&op32, &&op33, &&op34, &&op35, &&op36, &&op37, &&op38, &&op39,
      &&op40, &&op41, &&op42, &&op43, &&op44, &&op45, &&op46, &&op47, &&op48, &&op49,
      &&op50, &&op51, &&op52, &&op53, &&op54, &&op55, &&op56, &&op57, &&op58, &&op59,
      &&op60, &&op61, &&op62, &&op63, &&op64, &&op65, &&op66, &&op67, &&op68, &&op69,
      &&op70, &&op71, &&op72, &&op73, &&op74, &&op75, &&op76, &&op77, &&op78, &&op79,
      &&op80, &&op81, &&op82, &&op83, &&op84, &&op85, &&op86, &&op87, &&op88, &&op89,
      &&x_bad_opcode, &&x_byte_loop, &&x_inc_jump, &&x_dec_jump, &&x_jump,
      QV_SCRIPT_CMP_OPS(LABEL_CMPLL) QV_SCRIPT_CMP_OPS(LABEL_CMPLI) QV_SCRIPT_CMP_OPS(LABEL_CMPJ)
      QV_SCRIPT_BIN_OPS(LABEL_BINLL) QV_SCRIPT_BIN_OPS(LABEL_BINLI)
      QV_SCRIPT_CMP_OPS(LABEL_INCLL) QV_SCRIPT_CMP_OPS(LABEL_INCLI)
      QV_SCRIPT_CMP_OPS(LABEL_DECLL) QV_SCRIPT_CMP_OPS(LABEL_DECLI)
  };
  static_assert(sizeof kWordTable / sizeof kWordTable[0] == kXCount);
#undef LABEL_CMPLL
#undef LABEL_CMPLI
#undef LABEL_CMPJ
#undef LABEL_BINLL
#undef LABEL_BINLI
#undef LABEL_INCLL
#undef LABEL_INCLI
#undef LABEL_DECLL
#undef LABEL_DECLI

  C = file->Code(kWordTable);
  E = C + (pc >> 2);
  NEXT;

x_bad_opcode:
  SYNC();
  return 0;  // an unknown word yields the frame and is skipped

x_byte_loop:
  --E;
  SYNC();
byte_loop:
  return RunBytes(budget > 0 ? static_cast<uint32_t>(budget) : 1u);

x_inc_jump : {  // incl k; jmp t  (words: k, 59, t)
  const uint32_t i = static_cast<uint32_t>(B) + E[0].word;
  if (__builtin_expect(i < static_cast<uint32_t>(T), 1)) {
    if (S[i].kind != kScriptKindText) ++S[i].value;
    --budget;  // the jump's own unit
    FUSED_JUMP();
    NEXT;
  }
  goto op29;
}
x_dec_jump : {
  const uint32_t i = static_cast<uint32_t>(B) + E[0].word;
  if (__builtin_expect(i < static_cast<uint32_t>(T), 1)) {
    if (S[i].kind != kScriptKindText) --S[i].value;
    --budget;  // the jump's own unit
    FUSED_JUMP();
    NEXT;
  }
  goto op32;
}
x_jump:
  FUSED_JUMP();
  NEXT;

// incl k | decl k; jmp t, then the test at t  (words: k, 59, t). The entry's target is past the
// test's first opcode, so the comparison's handler follows without a dispatch; a step budget
// that runs out there is reported at t, as for the jump alone.
#define STEP_LOOP(NAME, TEST, STEP, PLAIN)                    \
  NAME : {                                                    \
    const uint32_t i = static_cast<uint32_t>(B) + E[0].word;  \
    if (__builtin_expect(i < static_cast<uint32_t>(T), 1)) {  \
      if (S[i].kind != kScriptKindText) S[i].value += (STEP); \
      E = E[-1].to;                                           \
      budget -= 2; /* the jump's unit and its branch */       \
      if (__builtin_expect(budget <= 0, 0)) {                 \
        --E;                                                  \
        BUDGET_OUT();                                         \
      }                                                       \
      --budget; /* the test's first instruction */            \
      goto TEST;                                              \
    }                                                         \
    goto PLAIN;                                               \
  }
#define STEP_LOOPS(OPC, EXPR)                                      \
  STEP_LOOP(x_incll_z_##OPC, x_cmpll_z_##OPC, 1u, op29)            \
  STEP_LOOP(x_incll_nz_##OPC, x_cmpll_nz_##OPC, 1u, op29)          \
  STEP_LOOP(x_incli_z_##OPC, x_cmpli_z_##OPC, 1u, op29)            \
  STEP_LOOP(x_incli_nz_##OPC, x_cmpli_nz_##OPC, 1u, op29)          \
  STEP_LOOP(x_decll_z_##OPC, x_cmpll_z_##OPC, 0xFFFFFFFFu, op32)   \
  STEP_LOOP(x_decll_nz_##OPC, x_cmpll_nz_##OPC, 0xFFFFFFFFu, op32) \
  STEP_LOOP(x_decli_z_##OPC, x_cmpli_z_##OPC, 0xFFFFFFFFu, op32)   \
  STEP_LOOP(x_decli_nz_##OPC, x_cmpli_nz_##OPC, 0xFFFFFFFFu, op32)
  QV_SCRIPT_CMP_OPS(STEP_LOOPS)
#undef STEP_LOOPS
#undef STEP_LOOP

  QV_SCRIPT_CMP_OPS(CMP_LL)
  QV_SCRIPT_CMP_OPS(CMP_LI)
  QV_SCRIPT_CMP_OPS(CMP_JUMP)
  QV_SCRIPT_BIN_OPS(BIN_LL)
  QV_SCRIPT_BIN_OPS(BIN_LI)

#define QV_OPS_WORDS
#include "client/script/script_ops.inc"
#undef QV_OPS_WORDS

#undef SET_CAP
#undef SYNC
#undef PCB
#undef OPERAND
#undef JUMP
#undef RELOAD_PC
#undef NEXT
#undef CMP_BINOP
#undef FUSED_CMP_JUMP
#undef FUSED_JUMP
#undef CMP_LL
#undef CMP_LI
#undef CMP_JUMP
#undef CMP_LL_J
#undef CMP_LI_J
#undef CMP_JUMP_J
#undef FUSED_STORE
#undef BIN_LL
#undef BIN_LI
}

#undef FAULT
#undef TEXT_CHECK
#undef CHARGE_TEXTS
#undef FREE
#undef POP
#undef ENSURE
#undef PUSH
#undef RELOAD
#undef LOCAL_INDEX
#undef INT_BINOP
#undef UNOP
#undef TEXT_CMP
#undef STORE_CELL
#undef PUSH_COPY

// Batched with other files (unity build), the helper macros must not reach them.
#undef QV_SCRIPT_CMP_OPS
#undef QV_SCRIPT_BIN_OPS
#undef QV_SCRIPT_NO_GCSE
