// The interpreter loop. The run's hot state (stack pointer, top, base, pc) lives in locals
// and is written back before anything that may look at the run from outside: natives, waits,
// starts, faults and yields.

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

// GCC advises against global common-subexpression elimination in computed-goto interpreters.
#if defined(__GNUC__) && !defined(__clang__)
#define QV_SCRIPT_NO_GCSE __attribute__((optimize("no-gcse")))
#else
#define QV_SCRIPT_NO_GCSE
#endif
QV_SCRIPT_NO_GCSE int CScript::Run() {
  if (!file) return Fault("run has no file", pc);
  ScriptTextPool& texts = g_script.texts;
  texts.TakeRefused();  // a refusal before this run started is not this run's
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
  uint32_t budget = g_script.stepBudget;

#define SYNC() (top = static_cast<int32_t>(T), base = B, pc = P)
#define RELOAD() (S = stack.data(), cap = Capacity(), T = top, B = base, P = pc)
#define FAULT(msg)          \
  do {                      \
    SYNC();                 \
    return Fault(msg, P);   \
  } while (0)
// Ends the run when the text just made was refused by the pool's byte limit.
#define TEXT_CHECK()                                                 \
  do {                                                               \
    if (__builtin_expect(texts.TakeRefused(), 0)) FAULT("text memory limit reached"); \
  } while (0)
#define FREE(c) \
  if ((c).kind == kScriptKindText) texts.Free((c).value)
#define POP(c)                     \
  do {                             \
    if (__builtin_expect(T > 0, 1)) { \
      c = S[--T];                  \
    } else {                       \
      c = ScriptValue{0, 0};       \
    }                              \
  } while (0)
#define ENSURE(n)                                                   \
  do {                                                              \
    if (__builtin_expect(static_cast<int64_t>(T) + (n) >= cap, 0)) { \
      SYNC();                                                       \
      if (!Grow(n)) return Fault("stack limit reached", P);         \
      S = stack.data();                                             \
      cap = Capacity();                                             \
    }                                                               \
  } while (0)
#define PUSH(v, k)        \
  do {                    \
    ENSURE(2);            \
    S[T].value = (v);     \
    S[T].kind = (k);      \
    ++T;                  \
  } while (0)
#define OPERAND() (P += 4, Rd(img + P - 4))
#define BRANCH()                                                 \
  do {                                                           \
    if (__builtin_expect(--budget == 0, 0)) FAULT("step budget exhausted"); \
  } while (0)
// Local cells are checked against the stack top; the index wraps in 32 bits, so any offset
// lands on a live cell or is refused.
#define LOCAL_INDEX(var, offset)                                                        \
  const uint32_t var = static_cast<uint32_t>(B) + static_cast<uint32_t>(offset);       \
  if (__builtin_expect(var >= static_cast<uint32_t>(T), 0)) FAULT("local outside the frame")
// Each handler dispatches the next instruction itself, so every handler has its own
// indirect jump for the branch predictor. Near the image end the careful path takes over.
#define NEXT                                                              \
  do {                                                                    \
    if (__builtin_expect(P <= fastLimit, 1)) {                            \
      const uint32_t op_ = Rd(img + P);                                   \
      P += 4;                                                             \
      if (__builtin_expect(op_ < kScriptOpcodeCount, 1)) goto* ScriptOpcodeTable[op_]; \
      SYNC();                                                             \
      return 0; /* an unknown word yields the frame and is skipped */     \
    }                                                                     \
    goto slow_fetch;                                                      \
  } while (0)

// Two numbers in, one number out. The fast path works in place when both are numbers.
#define INT_BINOP(EXPR)                                                            \
  {                                                                                \
    if (__builtin_expect(T >= 2 && (S[T - 1].kind | S[T - 2].kind) == 0, 1)) {     \
      const uint32_t b = S[T - 1].value;                                           \
      const uint32_t a = S[T - 2].value;                                           \
      --T;                                                                         \
      S[T - 1].value = (EXPR);                                                     \
      NEXT;                                                                        \
    }                                                                              \
    ScriptValue bc, ac;                                                            \
    POP(bc);                                                                       \
    POP(ac);                                                                       \
    FREE(bc);                                                                      \
    FREE(ac);                                                                      \
    const uint32_t b = bc.value;                                                   \
    const uint32_t a = ac.value;                                                   \
    PUSH((EXPR), 0);                                                               \
    NEXT;                                                                          \
  }
// Integer and float comparisons: a following conditional jump is taken here, sparing the
// push and pop of the truth value (the usual compiled "if" and loop test).
#define CMP_BINOP(EXPR)                                                            \
  {                                                                                \
    if (__builtin_expect(T >= 2 && (S[T - 1].kind | S[T - 2].kind) == 0, 1)) {     \
      const uint32_t b = S[T - 1].value;                                           \
      const uint32_t a = S[T - 2].value;                                           \
      const uint32_t r = (EXPR);                                                   \
      if (__builtin_expect(P <= fastLimit, 1)) {                                   \
        const uint32_t w = Rd(img + P);                                            \
        if (w == 61 || w == 60) {                                                  \
          T -= 2;                                                                  \
          const uint32_t target = Rd(img + P + 4);                                 \
          P += 8;                                                                  \
          if ((r != 0) == (w == 60)) {                                             \
            P = target;                                                            \
            BRANCH();                                                              \
          }                                                                        \
          NEXT;                                                                    \
        }                                                                          \
      }                                                                            \
      --T;                                                                         \
      S[T - 1].value = r;                                                          \
      NEXT;                                                                        \
    }                                                                              \
    INT_BINOP(EXPR)                                                                \
  }
#define UNOP(EXPR)                                                    \
  {                                                                   \
    if (__builtin_expect(T >= 1 && S[T - 1].kind == 0 && T + 1 < cap, 1)) { \
      const uint32_t a = S[T - 1].value;                              \
      S[T - 1].value = (EXPR);                                        \
      NEXT;                                                           \
    }                                                                 \
    ScriptValue ac;                                                   \
    POP(ac);                                                          \
    FREE(ac);                                                         \
    const uint32_t a = ac.value;                                      \
    PUSH((EXPR), 0);                                                  \
    NEXT;                                                             \
  }
#define TEXT_CMP(COND)                                  \
  {                                                     \
    ScriptValue bc, ac;                                 \
    POP(bc);                                            \
    POP(ac);                                            \
    const int c = CompareTexts(texts, ac, bc);          \
    FREE(bc);                                           \
    FREE(ac);                                           \
    PUSH((COND) ? 1u : 0u, 0);                          \
    NEXT;                                               \
  }
// Stores a popped cell into a variable cell: a text replaces the cell's text, a number
// replaces the value and turns a text cell back into a number (its text is freed).
#define STORE_CELL(dst, vc)                                         \
  do {                                                              \
    ScriptValue& d_ = (dst);                                        \
    if (d_.kind == kScriptKindText) texts.Free(d_.value);           \
    d_.value = (vc).value;                                          \
    d_.kind = (vc).kind == kScriptKindText ? kScriptKindText : 0u;  \
  } while (0)
#define PUSH_COPY(cell)                                   \
  do {                                                    \
    const ScriptValue c_ = (cell);                        \
    ENSURE(2);                                            \
    if (c_.kind == kScriptKindText) {                     \
      S[T].value = CopyText(texts, c_.value);             \
      S[T].kind = kScriptKindText;                        \
      ++T;                                                \
      TEXT_CHECK();                                       \
    } else {                                              \
      S[T].value = c_.value;                              \
      S[T].kind = 0u;                                     \
      ++T;                                                \
    }                                                     \
  } while (0)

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

op0:
op65:
op67:
op68:
  NEXT;

op1: {  // return with a value
  const uint32_t n = OPERAND();
  ScriptValue result;
  POP(result);
  if (B < 0 || B >= T) {
    FREE(result);
    FAULT("frame base outside the stack");
  }
  while (T > B + 1) {
    --T;
    FREE(S[T]);
  }
  ScriptValue savedBase, retPc;
  POP(savedBase);
  FREE(savedBase);
  POP(retPc);
  FREE(retPc);
  for (uint32_t i = 0; i < n && T > 0; ++i) {
    --T;
    FREE(S[T]);
  }
  B = static_cast<int32_t>(savedBase.value);
  ENSURE(2);
  S[T++] = result;
  if (retPc.value == 0) {
    SYNC();
    return -1;
  }
  P = retPc.value;
  BRANCH();
  NEXT;
}

op2: {  // return without a value
  const uint32_t n = OPERAND();
  if (B < 0 || B >= T) FAULT("frame base outside the stack");
  while (T > B + 1) {
    --T;
    FREE(S[T]);
  }
  ScriptValue savedBase, retPc;
  POP(savedBase);
  FREE(savedBase);
  POP(retPc);
  FREE(retPc);
  for (uint32_t i = 0; i < n && T > 0; ++i) {
    --T;
    FREE(S[T]);
  }
  B = static_cast<int32_t>(savedBase.value);
  if (retPc.value == 0) {
    SYNC();
    return -1;
  }
  P = retPc.value;
  BRANCH();
  NEXT;
}

op3: {  // reserve locals
  const uint32_t n = OPERAND();
  if (n > static_cast<uint32_t>(kScriptMaxStackCells)) FAULT("stack limit reached");
  ENSURE(static_cast<int64_t>(n));
  for (uint32_t i = 0; i < n; ++i) S[T++] = ScriptValue{0, 0};
  NEXT;
}

op4: {  // call
  const uint32_t target = OPERAND();
  PUSH(P, 0);
  PUSH(static_cast<uint32_t>(B), 0);
  P = target;
  B = T - 1;
  BRANCH();
  NEXT;
}

op5: {  // native call
  const uint32_t number = OPERAND();
  const uint32_t packed = OPERAND();
  SYNC();
  const int rc = CallNative(number, packed);
  RELOAD();
  if (rc != 1) return rc;
  NEXT;
}

op6:
  PUSH(OPERAND(), 0);
  NEXT;

op7: {  // text constant
  const uint32_t index = OPERAND();
  const char* t = file->GetText(static_cast<int32_t>(index));
  if (!t) FAULT("text index outside the text table");
  ENSURE(2);
  S[T].value = texts.New(t);
  S[T].kind = kScriptKindText;
  ++T;
  TEXT_CHECK();
  NEXT;
}

op8: {  // push local; a second push local right after is done here too
  const int32_t k = static_cast<int32_t>(OPERAND());
  LOCAL_INDEX(i, k);
  PUSH_COPY(S[i]);
  if (__builtin_expect(P <= fastLimit, 1) && Rd(img + P) == 8) {
    const int32_t k2 = static_cast<int32_t>(Rd(img + P + 4));
    P += 8;
    LOCAL_INDEX(i2, k2);
    PUSH_COPY(S[i2]);
  }
  NEXT;
}

op9: {  // push file variable
  const uint32_t v = OPERAND();
  if (v >= nvars) FAULT("file variable outside the file");
  PUSH_COPY(vars[v]);
  NEXT;
}

op10: {  // push register
  const uint32_t r = OPERAND();
  if (r < kScriptRegisterCount) PUSH(static_cast<uint32_t>(R[r]), 0);
  NEXT;
}

op11: {  // store local
  const int32_t k = static_cast<int32_t>(OPERAND());
  ScriptValue v;
  POP(v);
  const int64_t i = static_cast<int64_t>(B) + k;
  if (static_cast<uint64_t>(i) >= static_cast<uint64_t>(T)) {
    FREE(v);
    FAULT("local outside the frame");
  }
  STORE_CELL(S[i], v);
  NEXT;
}

op12: {  // store file variable
  const uint32_t n = OPERAND();
  ScriptValue v;
  POP(v);
  if (n >= nvars) {
    FREE(v);
    FAULT("file variable outside the file");
  }
  STORE_CELL(vars[n], v);
  NEXT;
}

op13: {  // store register
  const uint32_t r = OPERAND();
  ScriptValue v;
  POP(v);
  FREE(v);
  if (r < kScriptRegisterCount) R[r] = static_cast<int32_t>(v.value);
  NEXT;
}

op14: {  // drop
  ScriptValue v;
  POP(v);
  FREE(v);
  NEXT;
}

op15: INT_BINOP(a + b)
op16: INT_BINOP(W(F(a) + F(b)))
op17: {  // text concatenation
  ScriptValue bc, ac;
  POP(bc);
  POP(ac);
  uint32_t h;
  if (ac.kind == kScriptKindText) {
    h = ac.value;
    if (bc.kind == kScriptKindText) {
      if (texts.Get(h).size() + texts.Get(bc.value).size() > kScriptMaxTextBytes) {
        texts.Free(h);
        texts.Free(bc.value);
        FAULT("text too long");
      }
      const bool appended = texts.Append(h, bc.value);
      texts.Free(bc.value);
      if (!appended) {
        texts.Free(h);
        texts.TakeRefused();
        FAULT("text memory limit reached");
      }
    }
  } else {
    h = bc.kind == kScriptKindText ? bc.value : texts.New("");
  }
  ENSURE(2);
  S[T].value = h;
  S[T].kind = kScriptKindText;
  ++T;
  NEXT;
}
op18: INT_BINOP(a - b)
op19: INT_BINOP(W(F(a) - F(b)))
op20: INT_BINOP(a * b)
op21: INT_BINOP(W(F(a) * F(b)))
op22: INT_BINOP(IntDiv(a, b))
op23: INT_BINOP(W(F(a) / F(b)))
op24: INT_BINOP(IntMod(a, b))
op25: INT_BINOP(((void)a, (void)b, 0u))
op26: UNOP(0u - a)
op27: UNOP(a ^ 0x80000000u)
op28: UNOP(~a)

op29: {  // increment local
  const int32_t k = static_cast<int32_t>(OPERAND());
  LOCAL_INDEX(i, k);
  if (S[i].kind != kScriptKindText) ++S[i].value;
  NEXT;
}
op30: {
  const uint32_t v = OPERAND();
  if (v >= nvars) FAULT("file variable outside the file");
  if (vars[v].kind != kScriptKindText) ++vars[v].value;
  NEXT;
}
op31: {
  const uint32_t r = OPERAND();
  if (r < kScriptRegisterCount) R[r] = static_cast<int32_t>(static_cast<uint32_t>(R[r]) + 1u);
  NEXT;
}
op32: {
  const int32_t k = static_cast<int32_t>(OPERAND());
  LOCAL_INDEX(i, k);
  if (S[i].kind != kScriptKindText) --S[i].value;
  NEXT;
}
op33: {
  const uint32_t v = OPERAND();
  if (v >= nvars) FAULT("file variable outside the file");
  if (vars[v].kind != kScriptKindText) --vars[v].value;
  NEXT;
}
op34: {
  const uint32_t r = OPERAND();
  if (r < kScriptRegisterCount) R[r] = static_cast<int32_t>(static_cast<uint32_t>(R[r]) - 1u);
  NEXT;
}

op35: INT_BINOP(a & b)
op36: INT_BINOP(a | b)
op37: INT_BINOP(a ^ b)
op38: CMP_BINOP(a == b ? 1u : 0u)
op39: CMP_BINOP(a == b ? 1u : 0u)
op40: TEXT_CMP(c == 0)
op41: CMP_BINOP(a != b ? 1u : 0u)
op42: CMP_BINOP(a != b ? 1u : 0u)
op43: TEXT_CMP(c != 0)
op44: CMP_BINOP(static_cast<int32_t>(a) > static_cast<int32_t>(b) ? 1u : 0u)
op45: CMP_BINOP(F(a) > F(b) ? 1u : 0u)
op46: TEXT_CMP(c > 0)
op47: CMP_BINOP(static_cast<int32_t>(a) >= static_cast<int32_t>(b) ? 1u : 0u)
op48: CMP_BINOP(F(a) >= F(b) ? 1u : 0u)
op49: TEXT_CMP(c >= 0)
op50: CMP_BINOP(static_cast<int32_t>(a) < static_cast<int32_t>(b) ? 1u : 0u)
op51: CMP_BINOP(F(a) < F(b) ? 1u : 0u)
op52: TEXT_CMP(c < 0)
op53: CMP_BINOP(static_cast<int32_t>(a) <= static_cast<int32_t>(b) ? 1u : 0u)
op54: CMP_BINOP(F(a) <= F(b) ? 1u : 0u)
op55: TEXT_CMP(c <= 0)
op56: UNOP(a == 0 ? 1u : 0u)
op57: INT_BINOP((a != 0 && b != 0) ? 1u : 0u)
op58: INT_BINOP((a != 0 || b != 0) ? 1u : 0u)

op59:
  P = Rd(img + P);
  BRANCH();
  NEXT;
op60: {  // jump when non-zero
  const uint32_t target = OPERAND();
  ScriptValue c;
  POP(c);
  FREE(c);
  if (c.value != 0) {
    P = target;
    BRANCH();
  }
  NEXT;
}
op61: {  // jump when zero
  const uint32_t target = OPERAND();
  ScriptValue c;
  POP(c);
  FREE(c);
  if (c.value == 0) {
    P = target;
    BRANCH();
  }
  NEXT;
}
op62: INT_BINOP(a << (b & 31u))
op63: INT_BINOP(static_cast<uint32_t>(static_cast<int32_t>(a) >> (b & 31u)))

op64: {  // case test
  const uint32_t value = OPERAND();
  const uint32_t target = OPERAND();
  ScriptValue c;
  POP(c);
  if (c.value == value) {
    FREE(c);
    P = target;
    BRANCH();
    NEXT;
  }
  // Pushed back as it was, so a text keeps its owner instead of being lost.
  ENSURE(2);
  S[T++] = c;
  NEXT;
}

op66: {  // wait n frames
  ScriptValue c;
  POP(c);
  FREE(c);
  SYNC();
  const ScriptTypedArg arg = ScriptTypedArg::Number(static_cast<int32_t>(c.value));
  SetWait(80, std::span<const ScriptTypedArg>(&arg, 1));
  const int waiting = CheckWait();
  RELOAD();
  if (waiting) return 0;
  NEXT;
}

op69: {  // wait while a function runs
  ScriptValue c;
  POP(c);
  SYNC();
  const int waiting = WaitWhileRunning(c);
  RELOAD();
  if (waiting) return 0;
  NEXT;
}

op70: {  // is a function running
  ScriptValue c;
  POP(c);
  PUSH(IsRunningByCell(texts, c), 0);
  NEXT;
}

op71: {  // start a function
  ScriptValue a[4], nameCell;
  for (int i = 3; i >= 0; --i) {
    POP(a[i]);
    FREE(a[i]);
  }
  POP(nameCell);
  SYNC();
  StartFromCells(nameCell, a);
  RELOAD();
  if (ended) return -1;
  NEXT;
}

op72: UNOP(W(static_cast<float>(static_cast<int32_t>(a))))
op73: {  // integer to text
  ScriptValue c;
  POP(c);
  FREE(c);
  ENSURE(2);
  S[T].value = texts.Adopt(std::to_string(static_cast<int32_t>(c.value)));
  S[T].kind = kScriptKindText;
  ++T;
  TEXT_CHECK();
  NEXT;
}
op74: UNOP(FloatToInt(a))
op75: {  // float to text
  ScriptValue c;
  POP(c);
  FREE(c);
  char buf[64];
  Script_FormatFloat(F(c.value), buf, sizeof buf);
  ENSURE(2);
  S[T].value = texts.New(buf);
  S[T].kind = kScriptKindText;
  ++T;
  TEXT_CHECK();
  NEXT;
}
op76:
op77: {
  ScriptValue c;
  POP(c);
  FREE(c);
  PUSH(0u, 0);
  NEXT;
}

op78: {  // indexed push local
  const int32_t k = static_cast<int32_t>(OPERAND());
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  LOCAL_INDEX(i, static_cast<int64_t>(k) + static_cast<int32_t>(ic.value));
  PUSH_COPY(S[i]);
  NEXT;
}
op79: {
  const uint32_t v = OPERAND();
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  const uint32_t n = v + ic.value;
  if (n >= nvars) FAULT("file variable outside the file");
  PUSH_COPY(vars[n]);
  NEXT;
}
op80: {
  const uint32_t r = OPERAND();
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  const uint32_t n = r + ic.value;
  if (n < kScriptRegisterCount) PUSH(static_cast<uint32_t>(R[n]), 0);
  NEXT;
}
op81: {  // indexed store local
  const int32_t k = static_cast<int32_t>(OPERAND());
  ScriptValue ic, v;
  POP(ic);
  FREE(ic);
  POP(v);
  const int64_t i = static_cast<int64_t>(B) + k + static_cast<int32_t>(ic.value);
  if (static_cast<uint64_t>(i) >= static_cast<uint64_t>(T)) {
    FREE(v);
    FAULT("local outside the frame");
  }
  STORE_CELL(S[i], v);
  NEXT;
}
op82: {
  const uint32_t vn = OPERAND();
  ScriptValue ic, v;
  POP(ic);
  FREE(ic);
  POP(v);
  const uint32_t n = vn + ic.value;
  if (n >= nvars) {
    FREE(v);
    FAULT("file variable outside the file");
  }
  STORE_CELL(vars[n], v);
  NEXT;
}
op83: {
  const uint32_t r = OPERAND();
  ScriptValue ic, v;
  POP(ic);
  FREE(ic);
  POP(v);
  FREE(v);
  const uint32_t n = r + ic.value;
  if (n < kScriptRegisterCount) R[n] = static_cast<int32_t>(v.value);
  NEXT;
}
op84: {  // indexed increment of a local
  const int32_t k = static_cast<int32_t>(OPERAND());
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  LOCAL_INDEX(i, static_cast<int64_t>(k) + static_cast<int32_t>(ic.value));
  if (S[i].kind != kScriptKindText) ++S[i].value;
  NEXT;
}
op85: {
  const uint32_t v = OPERAND();
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  const uint32_t n = v + ic.value;
  if (n >= nvars) FAULT("file variable outside the file");
  if (vars[n].kind != kScriptKindText) ++vars[n].value;
  NEXT;
}
op86: {
  const uint32_t r = OPERAND();
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  const uint32_t n = r + ic.value;
  if (n < kScriptRegisterCount) R[n] = static_cast<int32_t>(static_cast<uint32_t>(R[n]) + 1u);
  NEXT;
}
op87: {  // indexed decrement of a local
  const int32_t k = static_cast<int32_t>(OPERAND());
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  LOCAL_INDEX(i, static_cast<int64_t>(k) + static_cast<int32_t>(ic.value));
  if (S[i].kind != kScriptKindText) --S[i].value;
  NEXT;
}
op88: {
  const uint32_t v = OPERAND();
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  const uint32_t n = v + ic.value;
  if (n >= nvars) FAULT("file variable outside the file");
  if (vars[n].kind != kScriptKindText) --vars[n].value;
  NEXT;
}
op89: {
  const uint32_t r = OPERAND();
  ScriptValue ic;
  POP(ic);
  FREE(ic);
  const uint32_t n = r + ic.value;
  if (n < kScriptRegisterCount) R[n] = static_cast<int32_t>(static_cast<uint32_t>(R[n]) - 1u);
  NEXT;
}

#undef SYNC
#undef RELOAD
#undef FAULT
#undef FREE
#undef POP
#undef ENSURE
#undef PUSH
#undef OPERAND
#undef BRANCH
#undef LOCAL_INDEX
#undef NEXT
#undef INT_BINOP
#undef UNOP
#undef TEXT_CMP
#undef STORE_CELL
#undef PUSH_COPY
}
