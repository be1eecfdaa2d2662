/*
 * Holds the instruction table and looks it up both ways: by opcode number through Opcode, and by
 * name through FindMnemonic.
 */
#include "tools/scriptasm/script_opcodes.h"

namespace scriptasm {
namespace {

using K = OperandKind;
// Stands in for numbers past the table. With no operands, it lets a caller size an unknown opcode
// as a single word.
constexpr OpcodeInfo kNone{"?", 0, {K::kNumber, K::kNumber}};
#define Z(m) {m, 0, {K::kNumber, K::kNumber}}
#define N(m) {m, 1, {K::kNumber, K::kNumber}}
#define T(m) {m, 1, {K::kTarget, K::kNumber}}

// A row's position is its opcode, so a row put in the middle renumbers the ones after it; the
// assembler and lister also use 5 (native) and 6 (push) as plain numbers. Keep the rows equal to
// kOpcodeCount, since a missing one would leave a null mnemonic for FindMnemonic to compare.
constexpr OpcodeInfo kTable[kOpcodeCount] = {
    Z("nop"),     N("retv"),    N("ret"),     N("locals"),  T("call"),
    {"native", 2, {K::kNative, K::kNative}},
    N("push"),    {"pushs", 1, {K::kText, K::kNumber}},
    N("pushl"),   N("pushv"),
    N("pushr"),   N("storel"),  N("storev"),  N("storer"),  Z("drop"),
    Z("add"),     Z("fadd"),    Z("cat"),     Z("sub"),     Z("fsub"),
    Z("mul"),     Z("fmul"),    Z("div"),     Z("fdiv"),    Z("mod"),
    Z("fmod"),    Z("neg"),     Z("fneg"),    Z("not"),     N("incl"),
    N("incv"),    N("incr"),    N("decl"),    N("decv"),    N("decr"),
    Z("and"),     Z("or"),      Z("xor"),     Z("eq"),      Z("feq"),
    Z("seq"),     Z("ne"),      Z("fne"),     Z("sne"),     Z("gt"),
    Z("fgt"),     Z("sgt"),     Z("ge"),      Z("fge"),     Z("sge"),
    Z("lt"),      Z("flt"),     Z("slt"),     Z("le"),      Z("fle"),
    Z("sle"),     Z("lnot"),    Z("land"),    Z("lor"),     T("jmp"),
    T("jnz"),     T("jz"),      Z("shl"),     Z("shr"),
    {"case", 2, {K::kNumber, K::kTarget}},
    Z("nop65"),   Z("wait"),    Z("nop67"),   Z("nop68"),   Z("waitfn"),
    Z("running"), Z("start"),   Z("itof"),    Z("itos"),    Z("ftoi"),
    Z("ftos"),    Z("zero"),    Z("zero77"),  N("pushlx"),  N("pushvx"),
    N("pushrx"),  N("storelx"), N("storevx"), N("storerx"), N("inclx"),
    N("incvx"),   N("incrx"),   N("declx"),   N("decvx"),   N("decrx"),
};
#undef Z
#undef N
#undef T

}  // namespace

const OpcodeInfo& Opcode(uint32_t op) { return op < kOpcodeCount ? kTable[op] : kNone; }

// The match is exact and case-sensitive, and the index found is the opcode.
int FindMnemonic(std::string_view name) {
  for (int i = 0; i < kOpcodeCount; ++i)
    if (name == kTable[i].mnemonic) return i;
  return -1;
}

}  // namespace scriptasm
