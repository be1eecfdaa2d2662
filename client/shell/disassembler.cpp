/*
 * Decodes one 32-bit x86 instruction into a line of text and tells whether the last conditional
 * jump decoded would be taken. DecodeInto collects prefixes and walks kTable until Matches accepts
 * a row; Print then writes the operands and consumes the bytes by that row's form number. The form
 * number ties the three together, so a new form needs a case in both Matches and Print. Bytes that
 * fit no row, or that end too early, become a one-byte DB line. Dbg_JumpTaken uses globals left by
 * the latest decode, so it must be called before the next one.
 */
#include "client/shell/disassembler.h"

namespace {

// One row of the opcode table: the first row whose form accepts the bytes decides.
struct OpcodeEntry {
  // Compared after the form's mask, so one row can stand for a group: form 26 ignores the low two
  // bits, and its row 0x88 covers 0x88 to 0x8B.
  std::uint8_t opcode;
  // Selects the byte test in Matches and the operand layout in Print.
  std::uint8_t form;
  std::uint8_t p1;  // second opcode byte, masked ModRM byte or FPU size selector
  std::uint8_t p2;  // expected ModRM reg field where the form tests it
  // Empty for forms 17, 18 and 22, whose names come from kJcc and kSetcc by condition code.
  const char* name;
};

// The end is marked in the form field because the last row's opcode, 0x00, is also a real one
// (ADD).
constexpr std::uint8_t kDisassemblerEnd = 0xFF;

// Forms that read a ModRM reg field against p2 use it; others leave p2 0.
const OpcodeEntry kTable[] = {
    // No operands.
    {0x90, 0, 0, 0, "NOP"},
    {0x27, 0, 0, 0, "DAA"}, {0x2F, 0, 0, 0, "DAS"}, {0x37, 0, 0, 0, "AAA"}, {0x3F, 0, 0, 0, "AAS"},
    {0x60, 0, 0, 0, "PUSHAD"}, {0x61, 0, 0, 0, "POPAD"}, {0x98, 0, 0, 0, "CBW"},
    {0x99, 0, 0, 0, "CDQ"}, {0x9B, 0, 0, 0, "WAIT"}, {0x9C, 0, 0, 0, "PUSHFD"},
    {0x9D, 0, 0, 0, "POPFD"}, {0x9E, 0, 0, 0, "SAHF"}, {0x9F, 0, 0, 0, "LAHF"},
    {0xC3, 0, 0, 0, "RET"}, {0xC9, 0, 0, 0, "LEAVE"}, {0xCB, 0, 0, 0, "RETF"},
    {0xCC, 0, 0, 0, "INT 3"}, {0xCE, 0, 0, 0, "INTO"}, {0xCF, 0, 0, 0, "IRETD"},
    {0xD7, 0, 0, 0, "XLAT"}, {0xF0, 0, 0, 0, "LOCK"}, {0xF2, 0, 0, 0, "REPNZ"},
    {0xF3, 0, 0, 0, "REPZ"}, {0xF4, 0, 0, 0, "HLT"}, {0xF5, 0, 0, 0, "CMC"},
    {0xF8, 0, 0, 0, "CLC"}, {0xF9, 0, 0, 0, "STC"}, {0xFA, 0, 0, 0, "CLI"},
    {0xFB, 0, 0, 0, "STI"}, {0xFC, 0, 0, 0, "CLD"}, {0xFD, 0, 0, 0, "STD"},
    // Opcode and a fixed second byte.
    {0x0F, 1, 0x06, 0, "CLTS"}, {0x0F, 1, 0x08, 0, "INVD"}, {0x0F, 1, 0x09, 0, "WBINVD"},
    {0xD4, 1, 0x0A, 0, "AAM"}, {0xD5, 1, 0x0A, 0, "AAD"},
    {0xD9, 1, 0xD0, 0, "FNOP"}, {0xD9, 1, 0xE0, 0, "FCHS"}, {0xD9, 1, 0xE1, 0, "FABS"},
    {0xD9, 1, 0xE4, 0, "FTST"}, {0xD9, 1, 0xE5, 0, "FXAM"}, {0xD9, 1, 0xE8, 0, "FLD1"},
    {0xD9, 1, 0xE9, 0, "FLDL2T"}, {0xD9, 1, 0xEA, 0, "FLDL2E"}, {0xD9, 1, 0xEB, 0, "FLDPI"},
    {0xD9, 1, 0xEC, 0, "FLDLG2"}, {0xD9, 1, 0xED, 0, "FLDLN2"}, {0xD9, 1, 0xEE, 0, "FLDZ"},
    {0xD9, 1, 0xF0, 0, "F2XM1"}, {0xD9, 1, 0xF1, 0, "FYL2X"}, {0xD9, 1, 0xF2, 0, "FPTAN"},
    {0xD9, 1, 0xF3, 0, "FPATAN"}, {0xD9, 1, 0xF4, 0, "FXTRACT"}, {0xD9, 1, 0xF5, 0, "FPREM1"},
    {0xD9, 1, 0xF6, 0, "FDECSTP"}, {0xD9, 1, 0xF7, 0, "FINCSTP"}, {0xD9, 1, 0xF8, 0, "FPREM"},
    {0xD9, 1, 0xF9, 0, "FYL2XP1"}, {0xD9, 1, 0xFA, 0, "FSQRT"}, {0xD9, 1, 0xFB, 0, "FSINCOS"},
    {0xD9, 1, 0xFC, 0, "FRNDINT"}, {0xD9, 1, 0xFD, 0, "FSCALE"}, {0xD9, 1, 0xFE, 0, "FSIN"},
    {0xD9, 1, 0xFF, 0, "FCOS"}, {0xDA, 1, 0xE9, 0, "FUCOMPP"}, {0xDB, 1, 0xE2, 0, "FCLEX"},
    {0xDB, 1, 0xE3, 0, "FINIT"}, {0xDE, 1, 0xD9, 0, "FCOMPP"}, {0xDF, 1, 0xE0, 0, "FSTSW AX"},
    // Register and memory.
    {0x8D, 2, 0, 0, "LEA"}, {0xC4, 2, 0, 0, "LES"}, {0xC5, 2, 0, 0, "LDS"}, {0x63, 2, 0, 0, "ARPL"},
    {0x0F, 3, 0x02, 0, "LAR"}, {0x0F, 3, 0x03, 0, "LSL"}, {0x0F, 3, 0xBC, 0, "BSF"},
    {0x0F, 3, 0xBD, 0, "BSR"}, {0x0F, 3, 0xAF, 0, "IMUL"}, {0x0F, 3, 0xB2, 0, "LSS"},
    {0x0F, 3, 0xB4, 0, "LFS"}, {0x0F, 3, 0xB5, 0, "LGS"}, {0x0F, 3, 0xA3, 0, "BT"},
    {0x0F, 3, 0xAB, 0, "BTS"}, {0x0F, 3, 0xB3, 0, "BTR"}, {0x0F, 3, 0xBB, 0, "BTC"},
    {0x0F, 4, 0x00, 0, "SLDT"}, {0x0F, 4, 0x00, 1, "STR"}, {0x0F, 46, 0x00, 2, "LLDT"},
    {0x0F, 4, 0x00, 3, "LTR"}, {0x0F, 4, 0x00, 4, "VERR"}, {0x0F, 4, 0x00, 5, "VERW"},
    {0x0F, 4, 0x01, 0, "SGDT"}, {0x0F, 4, 0x01, 1, "SIDT"}, {0x0F, 46, 0x01, 2, "LGDT"},
    {0x0F, 46, 0x01, 3, "LIDT"}, {0x0F, 4, 0x01, 4, "SMSW"}, {0x0F, 4, 0x01, 6, "LMSW"},
    {0x0F, 4, 0x01, 7, "INVLPG"},
    // Branches.
    {0xE8, 5, 0, 0, "CALL"}, {0xE9, 5, 0, 0, "JMP"}, {0x9A, 6, 0, 0, "CALL"}, {0xEA, 6, 0, 0, "JMP"},
    {0x70, 17, 0, 0, ""}, {0x0F, 18, 0x80, 0, ""}, {0xE3, 19, 0, 0, "JCXZ"},
    {0xE0, 20, 0, 0, "LOOPNZ"}, {0xE1, 20, 0, 0, "LOOPZ"}, {0xE2, 20, 0, 0, "LOOP"},
    {0xEB, 20, 0, 0, "JMP"}, {0xC2, 21, 0, 0, "RET"}, {0xCA, 21, 0, 0, "RETF"},
    // One operand.
    {0x8F, 7, 0, 0, "POP"}, {0xFF, 7, 0, 2, "CALL"}, {0xFF, 7, 0, 4, "JMP"}, {0xFF, 7, 0, 6, "PUSH"},
    {0xFF, 47, 0, 3, "CALL Dword Ptr"}, {0xFF, 47, 0, 5, "JMP Dword ptr"},
    {0x40, 8, 0, 0, "INC"}, {0x48, 8, 0, 0, "DEC"}, {0x50, 8, 0, 0, "PUSH"}, {0x58, 8, 0, 0, "POP"},
    {0xF6, 53, 0, 0, "TEST"}, {0xF6, 9, 0, 2, "NOT"}, {0xF6, 9, 0, 3, "NEG"}, {0xF6, 9, 0, 4, "MUL"},
    {0xF6, 9, 0, 5, "IMUL"}, {0xF6, 9, 0, 6, "DIV"}, {0xF6, 9, 0, 7, "IDIV"},
    {0xFE, 9, 0, 0, "INC"}, {0xFE, 9, 0, 1, "DEC"},
    {0xC8, 10, 0, 0, "ENTER"}, {0x69, 11, 0, 0, "IMUL"},
    {0x0F, 12, 0xB0, 0, "CMPXCHG"}, {0x0F, 12, 0xC0, 0, "XADD"},
    {0xE4, 13, 0, 0, "IN"}, {0xE6, 13, 0, 0, "OUT"}, {0xEC, 14, 0, 0, "IN"}, {0xEE, 14, 0, 0, "OUT"},
    {0xA4, 15, 0, 0, "MOVSB"}, {0xA6, 15, 0, 0, "CMPSB"}, {0xAA, 15, 0, 0, "STOSB"},
    {0xAC, 15, 0, 0, "LODSB"}, {0xAE, 15, 0, 0, "SCASB"}, {0x6C, 15, 0, 0, "INSB"},
    {0x6E, 15, 0, 0, "OUTSB"}, {0xCD, 16, 0, 0, "INT"},
    {0x0F, 22, 0x90, 0, ""},
    {0x0F, 23, 0xA4, 0, "SHLD"}, {0x0F, 23, 0xAC, 0, "SHRD"},
    {0x0F, 24, 0xA5, 0, "SHLD"}, {0x0F, 24, 0xAD, 0, "SHRD"},
    {0x84, 25, 0, 0, "TEST"}, {0x86, 25, 0, 0, "XCHG"},
    {0x00, 26, 0, 0, "ADD"}, {0x08, 26, 0, 0, "OR"}, {0x10, 26, 0, 0, "ADC"}, {0x18, 26, 0, 0, "SBB"},
    {0x20, 26, 0, 0, "AND"}, {0x28, 26, 0, 0, "SUB"}, {0x30, 26, 0, 0, "XOR"}, {0x38, 26, 0, 0, "CMP"},
    {0x88, 26, 0, 0, "MOV"},
    {0x80, 27, 0, 0, "ADD"}, {0x80, 27, 0, 1, "OR"}, {0x80, 27, 0, 2, "ADC"}, {0x80, 27, 0, 3, "SBB"},
    {0x80, 27, 0, 4, "AND"}, {0x80, 27, 0, 5, "SUB"}, {0x80, 27, 0, 6, "XOR"}, {0x80, 27, 0, 7, "CMP"},
    {0x04, 28, 0, 0, "ADD"}, {0x0C, 28, 0, 0, "OR"}, {0x14, 28, 0, 0, "ADC"}, {0x1C, 28, 0, 0, "SBB"},
    {0x24, 28, 0, 0, "AND"}, {0x2C, 28, 0, 0, "SUB"}, {0x34, 28, 0, 0, "XOR"}, {0x3C, 28, 0, 0, "CMP"},
    {0xA8, 28, 0, 0, "TEST"},
    {0xA0, 29, 0, 0, "MOV"}, {0xB0, 30, 0, 0, "MOV"}, {0x8C, 31, 0, 0, "MOV"},
    {0x0F, 32, 0x20, 0, "MOV"}, {0x0F, 33, 0x21, 0, "MOV"}, {0x0F, 34, 0x24, 0, "MOV"},
    {0x06, 35, 0, 0, "PUSH"}, {0x07, 35, 0, 0, "POP"},
    {0x0F, 36, 0xA0, 0, "PUSH"}, {0x0F, 36, 0xA1, 0, "POP"},
    {0x68, 37, 0, 0, "PUSH"},
    {0xD2, 38, 0, 0, "ROL"}, {0xD2, 38, 0, 1, "ROR"}, {0xD2, 38, 0, 2, "RCL"}, {0xD2, 38, 0, 3, "RCR"},
    {0xD2, 38, 0, 4, "SHL"}, {0xD2, 38, 0, 5, "SHR"}, {0xD2, 38, 0, 7, "SAR"},
    {0x62, 40, 0, 0, "BOUND"},
    {0xC0, 41, 0, 0, "ROL"}, {0xC0, 41, 0, 1, "ROR"}, {0xC0, 41, 0, 2, "RCL"}, {0xC0, 41, 0, 3, "RCR"},
    {0xC0, 41, 0, 4, "SHL"}, {0xC0, 41, 0, 5, "SHR"}, {0xC0, 41, 0, 7, "SAR"},
    {0x90, 42, 0, 0, "XCHG"},
    {0xD0, 43, 0, 0, "ROL"}, {0xD0, 43, 0, 1, "ROR"}, {0xD0, 43, 0, 2, "RCL"}, {0xD0, 43, 0, 3, "RCR"},
    {0xD0, 43, 0, 4, "SHL"}, {0xD0, 43, 0, 5, "SHR"}, {0xD0, 43, 0, 7, "SAR"},
    {0x0F, 44, 0xB6, 0, "MOVZX"}, {0x0F, 44, 0xBE, 0, "MOVSX"},
    {0x0F, 45, 0xBA, 4, "BT"}, {0x0F, 45, 0xBA, 5, "BTS"}, {0x0F, 45, 0xBA, 6, "BTR"},
    {0x0F, 45, 0xBA, 7, "BTC"},
    {0xD9, 47, 0, 4, "FLDENV"}, {0xD9, 47, 0, 6, "FSTENV"}, {0xDD, 47, 0, 4, "FRSTOR"},
    {0xDD, 47, 0, 6, "FSAVE"},
    {0x0F, 48, 0xC8, 0, "BSWAP"},
    // FPU with memory; p1 is the size: 0 Word, 1 Dword, 2 Qword, 3 Tbyte.
    {0xD8, 49, 1, 0, "FADD"}, {0xD8, 49, 1, 1, "FMUL"}, {0xD8, 49, 1, 2, "FCOM"}, {0xD8, 49, 1, 3, "FCOMP"},
    {0xD8, 49, 1, 4, "FSUB"}, {0xD8, 49, 1, 5, "FSUBR"}, {0xD8, 49, 1, 6, "FDIV"}, {0xD8, 49, 1, 7, "FDIVR"},
    {0xDC, 49, 2, 0, "FADD"}, {0xDC, 49, 2, 1, "FMUL"}, {0xDC, 49, 2, 2, "FCOM"}, {0xDC, 49, 2, 3, "FCOMP"},
    {0xDC, 49, 2, 4, "FSUB"}, {0xDC, 49, 2, 5, "FSUBR"}, {0xDC, 49, 2, 6, "FDIV"}, {0xDC, 49, 2, 7, "FDIVR"},
    {0xDA, 49, 1, 0, "FIADD"}, {0xDA, 49, 1, 1, "FIMUL"}, {0xDA, 49, 1, 2, "FICOM"}, {0xDA, 49, 1, 3, "FICOMP"},
    {0xDA, 49, 1, 4, "FISUB"}, {0xDA, 49, 1, 5, "FISUBR"}, {0xDA, 49, 1, 6, "FIDIV"}, {0xDA, 49, 1, 7, "FIDIVR"},
    {0xDE, 49, 0, 0, "FIADD"}, {0xDE, 49, 0, 1, "FIMUL"}, {0xDE, 49, 0, 2, "FICOM"}, {0xDE, 49, 0, 3, "FICOMP"},
    {0xDE, 49, 0, 4, "FISUB"}, {0xDE, 49, 0, 5, "FISUBR"}, {0xDE, 49, 0, 6, "FIDIV"}, {0xDE, 49, 0, 7, "FIDIVR"},
    {0xD9, 49, 1, 0, "FLD"}, {0xD9, 49, 1, 2, "FST"}, {0xD9, 49, 1, 3, "FSTP"}, {0xD9, 49, 0, 5, "FLDCW"},
    {0xD9, 49, 0, 7, "FSTCW"},
    {0xDB, 49, 1, 0, "FILD"}, {0xDB, 49, 1, 2, "FIST"}, {0xDB, 49, 1, 3, "FISTP"}, {0xDB, 49, 3, 5, "FLD"},
    {0xDB, 49, 3, 7, "FSTP"},
    {0xDD, 49, 2, 0, "FLD"}, {0xDD, 49, 2, 2, "FST"}, {0xDD, 49, 2, 3, "FSTP"}, {0xDD, 49, 0, 7, "FSTSW"},
    {0xDF, 49, 0, 0, "FILD"}, {0xDF, 49, 0, 2, "FIST"}, {0xDF, 49, 0, 3, "FISTP"}, {0xDF, 49, 3, 4, "FBLD"},
    {0xDF, 49, 2, 5, "FILD"}, {0xDF, 49, 3, 6, "FBSTP"}, {0xDF, 49, 2, 7, "FISTP"},
    // FPU with a stack register.
    {0xD9, 50, 0xC0, 0, "FLD"}, {0xD9, 50, 0xC8, 0, "FXCH"}, {0xDD, 50, 0xC0, 0, "FFREE"},
    {0xDD, 50, 0xD0, 0, "FST"}, {0xDD, 50, 0xD8, 0, "FSTP"}, {0xDD, 50, 0xE0, 0, "FUCOM"},
    {0xDD, 50, 0xE8, 0, "FUCOMP"}, {0xD8, 50, 0xD0, 0, "FCOM"}, {0xD8, 50, 0xD8, 0, "FCOMP"},
    {0xD8, 51, 0xC0, 0, "FADD"}, {0xD8, 51, 0xC8, 0, "FMUL"}, {0xDC, 51, 0xC0, 0, "FADD"},
    {0xDC, 51, 0xC8, 0, "FMUL"},
    {0xD8, 52, 0xE0, 0, "FSUB"}, {0xD8, 52, 0xE8, 0, "FSUBR"}, {0xD8, 52, 0xF0, 0, "FDIV"},
    {0xD8, 52, 0xF8, 0, "FDIVR"}, {0xDC, 52, 0xE0, 0, "FSUBR"}, {0xDC, 52, 0xE8, 0, "FSUB"},
    {0xDC, 52, 0xF0, 0, "FDIVR"}, {0xDC, 52, 0xF8, 0, "FDIV"}, {0xDE, 52, 0xC0, 0, "FADDP"},
    {0xDE, 52, 0xC8, 0, "FMULP"}, {0xDE, 52, 0xE0, 0, "FSUBRP"}, {0xDE, 52, 0xE8, 0, "FSUBP"},
    {0xDE, 52, 0xF0, 0, "FDIVRP"}, {0xDE, 52, 0xF8, 0, "FDIVP"},
    {0xC6, 53, 0, 0, "MOV"},
    {0x00, kDisassemblerEnd, 0, 0, ""},
};

// The register tables are indexed by the three-bit register number of the encoding, so their order
// is fixed. Number 4 is AH here but SP or ESP in the wider tables.
const char* const kReg8[] = {"AL", "CL", "DL", "BL", "AH", "CH", "DH", "BH"};
const char* const kReg16[] = {"AX", "CX", "DX", "BX", "SP", "BP", "SI", "DI"};
const char* const kReg32[] = {"EAX", "ECX", "EDX", "EBX", "ESP", "EBP", "ESI", "EDI"};
// Only six segment registers exist; the last two entries keep the index in range for a three-bit
// field.
const char* const kSeg[] = {"ES", "CS", "SS", "DS", "FS", "GS", "??", "??"};
const char* const kCr[] = {"CR0", "(?)CR1", "CR2", "CR3", "(?)CR4", "(?)CR5", "(?)CR6", "(?)CR7"};
const char* const kDr[] = {"DR0", "DR1", "DR2", "DR3", "(?)DR4", "(?)DR5", "DR6", "DR7"};
const char* const kTr[] = {"(?)TR0", "(?)TR1", "(?)TR2", "(?)TR3", "(?)TR4", "(?)TR5", "TR6", "TR7"};
// Indexed by the low four bits of the opcode: 0x74 gives 4, JZ. kSetcc and the cases of
// Dbg_JumpTaken follow the same order.
const char* const kJcc[] = {"JO", "JNO", "JB", "JNB", "JZ", "JNZ", "JBE", "JA",
                            "JS", "JNS", "JPE", "JPO", "JL", "JGE", "JLE", "JG"};
const char* const kSetcc[] = {"SETO", "SETNO", "SETB/SETC/SETNAE", "SETAE/SETNB/SETNC",
                              "SETE/SETZ", "SETNE/SETNZ", "SETBE/SETNA", "SETA/SETNBE",
                              "SETS", "SETNS", "SETP/SETPE", "SETNP/SETPO",
                              "SETL/SETNGE", "SETGE/SETNL", "SETLE/SETNG", "SETG/SETNLE"};
// The order must match the seg numbers that DecodeInto assigns.
const char* const kSegPrefix[] = {"ES:", "CS:", "SS:", "DS:", "FS:", "GS:"};
// Base registers of 16-bit addresses by rm field. Entry 6 holds only for mod 1 and 2, since mod 0
// with rm 6 is a bare address.
const char* const kMem16[] = {"BX+SI", "BX+DI", "BP+SI", "BP+DI", "SI", "DI", "BP", "BX"};

// The last conditional jump decoded (bit 15 set, condition in the low bits) and its direction.
std::uint16_t g_jump = 0;
// Target sets this for calls and loops too, but it is read only after g_jump has shown a
// conditional jump.
bool g_backward = false;

// A bounded writer that drops what does not fit. It does not terminate the text:
// Dbg_DisassembleOne does that at the end, and len stays below cap so that this write is in range.
struct Line {
  char* out;
  std::size_t cap;
  std::size_t len = 0;
  void Put(char c) {
    if (len + 1 < cap) out[len++] = c;
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }
  void Hex(std::uint32_t v, int digits) {
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) Put(kHex[(v >> (4 * i)) & 15]);
  }
  void Signed8(std::int32_t v) {
    // Prints sign and magnitude, as displacements are read: the byte 0xFC arrives as -4 and shows
    // as "-04", and -128 shows as "-80".
    Put(v < 0 ? '-' : '+');
    Hex(static_cast<std::uint32_t>(v < 0 ? -v : v), 2);
  }
};

// The state of one output line. DecodeInto passes the same object on after a LOCK or REP prefix,
// so size switches and segment text seen before it still apply to the instruction behind it.
struct Decoder {
  const std::uint8_t* code;
  std::size_t size;
  std::size_t pos = 0;
  std::uint32_t address = 0;
  bool op32 = true;
  bool addr32 = true;
  bool cut = false;  // an instruction ran past the bytes given
  char seg[32] = {};
  std::size_t segLen = 0;
  Line line;

  bool Has(std::size_t n) const { return pos + n <= size; }
  // Past the end this gives 0, which is also a valid byte. Matches therefore asks Has as well
  // before it trusts a second or third byte.
  std::uint8_t Peek(std::size_t at) const { return pos + at < size ? code[pos + at] : 0; }
  std::uint32_t Take(int bytes) {
    if (!Has(static_cast<std::size_t>(bytes))) {
      // Moving the cursor to the end makes later reads fail too. Print need not check each read,
      // because DecodeInto looks at cut once afterwards.
      cut = true;
      pos = size;
      return 0;
    }
    std::uint32_t v = 0;
    // The lowest byte comes first: 78 56 34 12 gives 0x12345678.
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(code[pos + i]) << (8 * i);
    pos += static_cast<std::size_t>(bytes);
    return v;
  }
  const char* Reg(int r, int width) const {
    if (width == 8) return kReg8[r & 7];
    return width == 16 ? kReg16[r & 7] : kReg32[r & 7];
  }
  // Opcodes with a width bit pass it here: clear means 8 bits, set means the current operand size.
  int OpWidth(bool wide) const { return wide ? (op32 ? 32 : 16) : 8; }
  void Imm(int width) {
    // The width is in bits, so 32 reads four bytes and prints eight digits.
    line.Hex(Take(width / 8), width / 4);
  }
  void SizeText(int width) {
    line.Put(width == 8 ? "Byte Ptr " : width == 16 ? "Word Ptr " : width == 32 ? "Dword Ptr "
             : width == 64 ? "Qword Ptr " : "Tbyte Ptr ");
  }
  void SegText() {
    for (std::size_t i = 0; i < segLen; ++i) line.Put(seg[i]);
  }
  // The ModRM operand (ModRM byte already taken): a register of `width`, or the memory
  // address, with a size text when `sized`.
  void RM(std::uint8_t modrm, int width, bool sized) {
    // mod 3 names a register. Segment text belongs to a memory address, so it is not printed on
    // that path.
    const int mod = modrm >> 6, rm = modrm & 7;
    if (mod == 3) {
      line.Put(Reg(rm, width));
      return;
    }
    if (sized) SizeText(width);
    SegText();
    line.Put('[');
    if (!addr32) {
      // In 16-bit addressing this pair means a bare address, not [BP].
      if (mod == 0 && rm == 6) {
        line.Hex(Take(2), 4);
      } else {
        line.Put(kMem16[rm]);
        if (mod == 1) line.Signed8(static_cast<std::int8_t>(Take(1)));
        if (mod == 2) {
          line.Put('+');
          line.Hex(Take(2), 4);
        }
      }
      line.Put(']');
      return;
    }
    if (rm == 4) {
      // rm 4 announces a SIB byte. It stands before any displacement, so it has to be taken first.
      // The bytes 8B 04 8B have SIB 0x8B, that is scale 2, index 1 and base 3, and give
      // [EBX+ECX*4].
      const std::uint8_t sib = static_cast<std::uint8_t>(Take(1));
      const int scale = sib >> 6, index = (sib >> 3) & 7, base = sib & 7;
      // Base 5 with mod 0 means a 32-bit address in place of a base register.
      if (base == 5 && mod == 0) line.Hex(Take(4), 8);
      else line.Put(kReg32[base]);
      // Index 4 means no index, since ESP cannot serve as one.
      if (index != 4) {
        line.Put('+');
        line.Put(kReg32[index]);
        line.Put('*');
        // The field is an exponent: 0 to 3 print as 1, 2, 4 and 8.
        line.Put(static_cast<char>('0' + (1 << scale)));
      }
    } else if (rm == 5 && mod == 0) {
      // mod 0 with rm 5 is a 32-bit address without a base. A plain [EBP] has to be encoded with a
      // zero displacement and shows as [EBP+00].
      line.Hex(Take(4), 8);
      line.Put(']');
      return;
    } else {
      line.Put(kReg32[rm]);
    }
    if (mod == 1) line.Signed8(static_cast<std::int8_t>(Take(1)));
    if (mod == 2) {
      line.Put('+');
      line.Hex(Take(4), 8);
    }
    line.Put(']');
  }
  void Target(std::int32_t displacement) {
    // Branches count from the end of the instruction, so the displacement must already be taken
    // when this runs; callers ensure it by passing Rel's result. EB FE at 0x1000 has pos 2 and
    // displacement -2, which gives 0x1000, a jump to itself.
    const std::uint32_t target =
        address + static_cast<std::uint32_t>(pos) + static_cast<std::uint32_t>(displacement);
    line.Hex(target, target <= 0xFFFF ? 4 : 8);
    if (displacement < 0) g_backward = true;
  }
  std::int32_t Rel(int bytes) {
    std::uint32_t v = Take(bytes);
    // The sign is extended from the width that was read, so that short backward branches stay
    // negative.
    if (bytes == 1) return static_cast<std::int8_t>(v);
    if (bytes == 2) return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
  }
};

// Only peeks and consumes nothing, so DecodeInto can try row after row from the same position.
bool Matches(const OpcodeEntry& e, const Decoder& d) {
  const std::uint8_t b = d.Peek(0), b1 = d.Peek(1);
  const int reg1 = (b1 >> 3) & 7;  // reg field when the ModRM follows the opcode
  const std::uint8_t b2 = d.Peek(2);
  const int reg2 = (b2 >> 3) & 7;  // reg field after a 0F opcode pair
  switch (e.form) {
    case 0: case 2: case 5: case 6: case 10: case 16: case 19: case 20: case 21: case 40:
      // The opcode alone decides these forms. Missing operand bytes come to light later, when
      // Print runs into the end.
      return b == e.opcode;
    case 1: return b == e.opcode && d.Has(2) && b1 == e.p1;
    case 3: case 23: case 24: return b == 0x0F && d.Has(2) && b1 == e.p1;
    case 4: case 46: return b == 0x0F && d.Has(3) && b1 == e.p1 && reg2 == e.p2;
    // Form 47 is for operands that exist only in memory, such as far pointers, so it refuses a
    // register ModRM.
    case 7: case 47: return b == e.opcode && d.Has(2) && reg1 == e.p2 &&
                            (e.form == 7 || (b1 >> 6) != 3);
    // The low three bits name the register and are left out of the comparison.
    case 8: return (b & 0xF8) == e.opcode;
    case 9: case 27: case 38: case 41: case 43: case 53:
      // Form 27 ignores two bits, so its row 0x80 covers 0x80 to 0x83. The others ignore only the
      // width bit. The reg field then picks the operation within the group.
      return (b & (e.form == 27 ? 0xFC : 0xFE)) == e.opcode && d.Has(2) && reg1 == e.p2;
    // Bit 1 tells the full immediate (0x69) from the short one (0x6B); Print looks at it again.
    case 11: return (b & 0xFD) == e.opcode;
    case 12: case 44: return b == 0x0F && d.Has(2) && (b1 & 0xFE) == e.p1;
    case 13: case 14: case 15: case 25: case 28: return (b & 0xFE) == e.opcode;
    case 17: return (b & 0xF0) == 0x70;
    case 18: return b == 0x0F && d.Has(2) && (b1 & 0xF0) == 0x80;
    case 22: return b == 0x0F && d.Has(3) && (b1 & 0xF0) == 0x90 && reg2 == 0;
    // Bit 0 is the width and bit 1 the direction; both are left for Print.
    case 26: case 29: return (b & 0xFC) == e.opcode;
    case 30: return (b & 0xF0) == 0xB0;
    case 31: return (b & 0xFD) == 0x8C;
    case 32: case 33: case 34:
      // These moves take register operands only, hence the test for mod 3.
      return b == 0x0F && d.Has(3) && (b1 & 0xFD) == e.p1 && (b2 >> 6) == 3;
    // The mask drops the segment number, so 0x06, 0x0E, 0x16 and 0x1E all match the PUSH row.
    // Among the POP codes 0x0F has to be kept out, because it opens the two-byte opcodes.
    case 35: return (b & 0xE7) == e.opcode && !(e.opcode == 0x07 && b == 0x0F);
    // The mask turns 0xA0 and 0xA8 into 0x80, but also second bytes such as 0x80 and 0x88. The
    // test for segment 4 or 5 (FS, GS) keeps those out.
    case 36: return b == 0x0F && d.Has(2) && (b1 & 0xC7) == (e.p1 & 0xC7) &&
                    (((b1 >> 3) & 7) == 4 || ((b1 >> 3) & 7) == 5);
    case 37: return (b & 0xFD) == e.opcode;
    // 0x90 itself never gets this far in the table, as the NOP row takes it first. XCHG is printed
    // for 0x91 to 0x97.
    case 42: return (b & 0xF8) == 0x90;
    case 45: return b == 0x0F && d.Has(3) && b1 == e.p1 && reg2 == e.p2;
    case 48: return b == 0x0F && d.Has(2) && (b1 & 0xF8) == e.p1;
    // Register operands are left to forms 1, 50, 51 and 52, which share these opcodes.
    case 49: return b == e.opcode && d.Has(2) && reg1 == e.p2 && (b1 >> 6) != 3;
    // p1 is the ModRM byte with its rm field at 0, and rm gives the stack register.
    case 50: case 51: case 52: return b == e.opcode && d.Has(2) && (b1 & 0xF8) == e.p1;
    default: return false;
  }
}

void Name(Decoder& d, const char* name) {
  d.line.Put(name);
  d.line.Put(' ');
}

// Prints the instruction of a matched entry and consumes its bytes.
void Print(Decoder& d, const OpcodeEntry& e) {
  Line& L = d.line;
  // Each case takes the remaining bytes in the order of the encoding, even where it prints them in
  // another. The final cursor is the instruction length, so no byte may be left untaken.
  const std::uint8_t b = static_cast<std::uint8_t>(d.Take(1));
  switch (e.form) {
    case 0:
      // The operand size changes the name itself here, so the table's name is not used for these
      // two opcodes.
      if (b == 0x98) L.Put(d.op32 ? "CWDE" : "CBW");
      else if (b == 0x99) L.Put(d.op32 ? "CDQ" : "CWD");
      else L.Put(e.name);
      return;
    case 1:
      d.Take(1);
      L.Put(e.name);
      return;
    case 2: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      // ARPL works on 16-bit registers whatever the operand size, and its r/m operand comes first.
      if (b == 0x63) {
        d.RM(m, 16, false);
        L.Put(',');
        L.Put(kReg16[(m >> 3) & 7]);
      } else {
        L.Put(d.Reg((m >> 3) & 7, d.OpWidth(true)));
        L.Put(',');
        d.RM(m, d.OpWidth(true), false);
      }
      return;
    }
    case 3: {
      d.Take(1);
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      // The bit tests name the r/m operand first; the other instructions of this form name the
      // register first.
      const bool bt = e.p1 == 0xA3 || e.p1 == 0xAB || e.p1 == 0xB3 || e.p1 == 0xBB;
      const char* reg = d.Reg((m >> 3) & 7, d.OpWidth(true));
      if (bt) {
        d.RM(m, d.OpWidth(true), false);
        L.Put(',');
        L.Put(reg);
      } else {
        L.Put(reg);
        L.Put(',');
        d.RM(m, d.OpWidth(true), false);
      }
      return;
    }
    case 4: case 46: {
      d.Take(1);
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, 16, e.form == 4);
      return;
    }
    case 5: {
      Name(d, e.name);
      const int bytes = d.op32 ? 4 : 2;
      d.Target(d.Rel(bytes));
      return;
    }
    case 6: {
      Name(d, e.name);
      // The offset comes first in the bytes but the selector first in the text: EA 78 56 34 12 08
      // 00 prints as 0008:12345678.
      const std::uint32_t offset = d.Take(d.op32 ? 4 : 2);
      const std::uint32_t selector = d.Take(2);
      L.Hex(selector, 4);
      L.Put(':');
      L.Hex(offset, d.op32 ? 8 : 4);
      return;
    }
    case 7: case 47: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, d.OpWidth(true), e.form == 7);
      return;
    }
    case 8:
      Name(d, e.name);
      L.Put(d.Reg(b & 7, d.OpWidth(true)));
      return;
    case 9: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, d.OpWidth(b & 1), true);
      return;
    }
    case 10:
      Name(d, e.name);
      // The 16-bit frame size precedes the 8-bit nesting level, in the bytes as in the text.
      d.Imm(16);
      L.Put(',');
      d.Imm(8);
      return;
    case 11: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      L.Put(d.Reg((m >> 3) & 7, d.OpWidth(true)));
      L.Put(',');
      d.RM(m, d.OpWidth(true), false);
      L.Put(',');
      // 0x6B carries a signed byte, 0x69 an immediate of the full operand size.
      if (b & 2) L.Signed8(static_cast<std::int8_t>(d.Take(1)));
      else d.Imm(d.OpWidth(true));
      return;
    }
    case 12: {
      const std::uint8_t second = static_cast<std::uint8_t>(d.Take(1));
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, d.OpWidth(second & 1), false);
      L.Put(',');
      L.Put(d.Reg((m >> 3) & 7, d.OpWidth(second & 1)));
      return;
    }
    case 13: case 14: {
      Name(d, e.name);
      const char* acc = d.Reg(0, d.OpWidth(b & 1));
      // A clear bit 1 means IN, where the accumulator is the destination and so comes first; for
      // OUT it comes last.
      const bool in = (b & 2) == 0;
      if (in) {
        L.Put(acc);
        L.Put(',');
      }
      if (e.form == 13) d.Imm(8);
      else L.Put("DX");
      if (!in) {
        L.Put(',');
        L.Put(acc);
      }
      return;
    }
    case 15: {
      // The size letter replaces the last letter of the name.
      const int w = d.OpWidth(b & 1);
      // The loop stops one letter short, so the row "MOVSB" gives MOVS plus the size: 0xA5 prints
      // MOVSD, or MOVSW after a 0x66 prefix.
      const char* n = e.name;
      while (n[1]) L.Put(*n++);
      L.Put(w == 8 ? 'B' : w == 16 ? 'W' : 'D');
      return;
    }
    case 16:
      Name(d, e.name);
      d.Imm(8);
      return;
    case 17: case 18: {
      std::uint8_t cc = b & 15;
      // The short form has the condition in its only opcode byte, the near form in the byte after
      // 0x0F.
      if (e.form == 18) cc = static_cast<std::uint8_t>(d.Take(1) & 15);
      Name(d, kJcc[cc]);
      // Bit 15 marks the value as set; without it condition 0 (JO) would look like no jump at all.
      g_jump = static_cast<std::uint16_t>(0x8000 | cc);
      d.Target(d.Rel(e.form == 17 ? 1 : (d.op32 ? 4 : 2)));
      return;
    }
    case 19:
      // The counter is CX or ECX by address size, not by operand size.
      Name(d, d.addr32 ? "JECXZ" : "JCXZ");
      d.Target(d.Rel(1));
      return;
    case 20:
      Name(d, e.name);
      d.Target(d.Rel(1));
      return;
    case 21:
      Name(d, e.name);
      d.Imm(16);
      return;
    case 22: {
      const std::uint8_t cc = static_cast<std::uint8_t>(d.Take(1) & 15);
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, kSetcc[cc]);
      // SETcc writes one byte whatever the operand size.
      d.RM(m, 8, true);
      return;
    }
    case 23: case 24: {
      d.Take(1);
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, d.OpWidth(true), false);
      L.Put(',');
      L.Put(d.Reg((m >> 3) & 7, d.OpWidth(true)));
      L.Put(',');
      if (e.form == 23) d.Imm(8);
      else L.Put("CL");
      return;
    }
    case 25: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      L.Put(d.Reg((m >> 3) & 7, d.OpWidth(b & 1)));
      L.Put(',');
      d.RM(m, d.OpWidth(b & 1), false);
      return;
    }
    case 26: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      const char* reg = d.Reg((m >> 3) & 7, d.OpWidth(b & 1));
      // A set bit 1 makes the register the destination. 8B 45 FC has it set, with mod 1, reg 0 and
      // rm 5, and gives MOV EAX,[EBP-04]; 89 45 FC gives the operands the other way round.
      if (b & 2) {
        L.Put(reg);
        L.Put(',');
        d.RM(m, d.OpWidth(b & 1), false);
      } else {
        d.RM(m, d.OpWidth(b & 1), false);
        L.Put(',');
        L.Put(reg);
      }
      L.Put(' ');
      return;
    }
    case 27: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, d.OpWidth(b & 1), true);
      L.Put(',');
      // 0x83 keeps a signed byte even for wide operands: 83 EC 10 prints SUB ESP,+10, while 0x81
      // would carry four bytes.
      if (b == 0x83) L.Signed8(static_cast<std::int8_t>(d.Take(1)));
      else d.Imm(d.OpWidth(b & 1));
      return;
    }
    case 28:
      Name(d, e.name);
      L.Put(d.Reg(0, d.OpWidth(b & 1)));
      L.Put(',');
      d.Imm(d.OpWidth(b & 1));
      return;
    case 29: {
      Name(d, e.name);
      const char* acc = d.Reg(0, d.OpWidth(b & 1));
      // A set bit 1 stores the accumulator to memory. The address has no ModRM byte, and its
      // length follows the address size.
      if (b & 2) {
        d.SegText();
        L.Put('[');
        d.Imm(d.addr32 ? 32 : 16);
        L.Put("],");
        L.Put(acc);
      } else {
        L.Put(acc);
        L.Put(',');
        d.SegText();
        L.Put('[');
        d.Imm(d.addr32 ? 32 : 16);
        L.Put(']');
      }
      return;
    }
    case 30: {
      // Bit 3 is the width here, since the low three bits hold the register: 0xB0 to 0xB7 load
      // bytes, 0xB8 to 0xBF full registers.
      const int w = (b & 8) ? d.OpWidth(true) : 8;
      Name(d, e.name);
      L.Put(d.Reg(b & 7, w));
      L.Put(',');
      d.Imm(w);
      return;
    }
    case 31: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      if (b & 2) {
        L.Put(kSeg[(m >> 3) & 7]);
        L.Put(',');
        d.RM(m, 16, false);
      } else {
        d.RM(m, 16, false);
        L.Put(',');
        L.Put(kSeg[(m >> 3) & 7]);
      }
      return;
    }
    case 32: case 33: case 34: {
      const std::uint8_t second = static_cast<std::uint8_t>(d.Take(1));
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      const char* const* special = e.form == 32 ? kCr : e.form == 33 ? kDr : kTr;
      Name(d, e.name);
      // Bit 1 of the second opcode byte gives the direction: 0x20 reads CR registers and 0x22
      // writes them.
      if (second & 2) {
        L.Put(special[(m >> 3) & 7]);
        L.Put(',');
        L.Put(kReg32[m & 7]);
      } else {
        L.Put(kReg32[m & 7]);
        L.Put(',');
        L.Put(special[(m >> 3) & 7]);
      }
      return;
    }
    case 35:
      Name(d, e.name);
      // The segment number lies in bits 3 to 5: 0x1E gives 3, DS.
      L.Put(kSeg[(b >> 3) & 7]);
      return;
    case 36: {
      const std::uint8_t second = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      L.Put(kSeg[(second >> 3) & 7]);
      return;
    }
    case 37:
      Name(d, e.name);
      d.Imm(b & 2 ? 8 : d.OpWidth(true));
      return;
    case 38: case 41: case 43: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, d.OpWidth(b & 1), true);
      L.Put(',');
      // The three shift forms differ only in the count: the CL register, a fixed 1 or a byte that
      // follows the operand.
      if (e.form == 38) L.Put("CL");
      else if (e.form == 43) L.Put('1');
      else d.Imm(8);
      return;
    }
    case 40: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      L.Put(d.Reg((m >> 3) & 7, d.OpWidth(true)));
      L.Put(',');
      d.RM(m, d.OpWidth(true), false);
      return;
    }
    case 42:
      Name(d, e.name);
      L.Put(d.Reg(0, d.OpWidth(true)));
      L.Put(',');
      L.Put(d.Reg(b & 7, d.OpWidth(true)));
      return;
    case 44: {
      const std::uint8_t second = static_cast<std::uint8_t>(d.Take(1));
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      L.Put(d.Reg((m >> 3) & 7, d.OpWidth(true)));
      L.Put(',');
      // Bit 0 of the second opcode byte gives the width of the source; the destination above
      // follows the operand size. The size text is needed because the two differ.
      d.RM(m, second & 1 ? 16 : 8, true);
      return;
    }
    case 45: {
      d.Take(1);
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, d.OpWidth(true), true);
      L.Put(',');
      d.Imm(8);
      return;
    }
    case 48: {
      const std::uint8_t second = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      L.Put(kReg32[second & 7]);
      return;
    }
    case 49: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      // Indexed by p1. SizeText has no case for 80 and falls through to "Tbyte Ptr".
      static const int kSizes[] = {16, 32, 64, 80};
      Name(d, e.name);
      d.RM(m, kSizes[e.p1 & 3], true);
      return;
    }
    case 50: case 51: case 52: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      char st[] = "ST(0)";
      // Index 3 is the digit in "ST(0)", so a ModRM byte of 0xC3 turns it into ST(3).
      st[3] = static_cast<char>('0' + (m & 7));
      Name(d, e.name);
      if (e.form == 50) {
        L.Put(st);
      } else if (b == 0xD8) {
        // 0xD8 puts the result in the stack top, so ST comes first; 0xDC and 0xDE write to the
        // named register.
        L.Put("ST,");
        L.Put(st);
      } else {
        L.Put(st);
        L.Put(",ST");
      }
      return;
    }
    case 53: {
      const std::uint8_t m = static_cast<std::uint8_t>(d.Take(1));
      Name(d, e.name);
      d.RM(m, d.OpWidth(b & 1), true);
      L.Put(',');
      // The immediate follows the ModRM byte and its displacement, so it can be read only after
      // RM. C7 45 FC 01 00 00 00 gives MOV Dword Ptr [EBP-04],00000001.
      d.Imm(d.OpWidth(b & 1));
      return;
    }
    default:
      return;
  }
}

// Steps 2 to 5 for one instruction (and, after LOCK or a REP prefix, the next one on the
// same line). False when the line has to end as a "DB" line.
bool DecodeInto(Decoder& d, int depth) {
  // Taken anew at each depth, so the prefix limit below counts only the run of prefixes at this
  // level.
  const std::size_t start = d.pos;
  while (d.pos < d.size) {
    const std::uint8_t b = d.code[d.pos];
    int seg = -1;
    switch (b) {
      case 0x26: seg = 0; break;
      case 0x2E: seg = 1; break;
      case 0x36: seg = 2; break;
      case 0x3E: seg = 3; break;
      case 0x64: seg = 4; break;
      case 0x65: seg = 5; break;
      default: break;
    }
    if (b == 0x66) d.op32 = !d.op32;
    else if (b == 0x67) d.addr32 = !d.addr32;
    else if (seg < 0) break;
    if (seg >= 0) {
      for (const char* s = kSegPrefix[seg]; *s && d.segLen + 1 < sizeof d.seg; ++s)
        d.seg[d.segLen++] = *s;
    }
    ++d.pos;
    // A fourth prefix in a row ends the line: the segment names collected so far are printed
    // alone, and the prefixes count as consumed.
    if (d.pos - start > 3) {
      d.SegText();
      return true;
    }
  }
  // The bytes ended within the prefixes, so there is no opcode to look up. This too counts as a
  // finished line.
  if (d.pos >= d.size) {
    d.SegText();
    return true;
  }
  for (const OpcodeEntry* e = kTable; e->form != kDisassemblerEnd; ++e) {
    if (!Matches(*e, d)) continue;
    const std::uint8_t b = d.code[d.pos];
    Print(d, *e);
    // The text is already partly written by now; Dbg_DisassembleOne throws it away when it builds
    // the DB line.
    if (d.cut) return false;
    // LOCK and the REP prefixes are rows of their own, and the instruction they act on joins the
    // same line: F3 A5 prints REPZ MOVSD. The depth test bounds the recursion on a long run of
    // such bytes.
    if ((b == 0xF0 || b == 0xF2 || b == 0xF3) && e->form == 0 && depth < 4 && d.pos < d.size) {
      d.line.Put(' ');
      // The length and the cursor are kept so that a failed inner decode can be undone. mark lies
      // after the blank, which is why the reset goes back to mark - 1.
      const std::size_t mark = d.line.len;
      const std::size_t at = d.pos;
      if (!DecodeInto(d, depth + 1)) {
        // The instruction after the prefix is not known: the prefix stands alone.
        d.line.len = mark > 0 ? mark - 1 : 0;
        d.pos = at;
        d.cut = false;
      }
    }
    return true;
  }
  return false;
}

}  // namespace

// Answers the number of bytes consumed. With a usable buffer and at least one byte that is 1 or
// more, so a caller that steps through code always moves on; 0 means there was nothing to decode
// or nowhere to write.
std::int32_t Dbg_DisassembleOne(std::uint32_t address, const std::uint8_t* code, std::size_t size,
                                char* out, std::size_t outSize) {
  // Reset before the arguments are checked, so that even a refused call leaves no earlier jump for
  // Dbg_JumpTaken.
  g_jump = 0;
  g_backward = false;
  if (!out || outSize == 0) return 0;
  out[0] = 0;
  if (!code || size == 0) return 0;
  Decoder d;
  d.code = code;
  d.size = size;
  d.address = address;
  d.line.out = out;
  d.line.cap = outSize;
  if (!DecodeInto(d, 0)) {
    // "DB" and the first byte that is not a prefix; the prefixes before it count too.
    std::size_t at = 0;
    // Skips at most three prefixes. For 66 0F FF, which fits no row, the line is "DB 0F" and the
    // answer is 2, so the next call starts at FF.
    while (at < size && at < 3) {
      const std::uint8_t b = code[at];
      if (b != 0x66 && b != 0x67 && b != 0x26 && b != 0x2E && b != 0x36 && b != 0x3E &&
          b != 0x64 && b != 0x65)
        break;
      ++at;
    }
    if (at >= size) at = size - 1;
    // Print sets g_jump before it reads the displacement, so a conditional jump cut off by the end
    // of the bytes has left it set. A DB line must not count as a jump.
    g_jump = 0;
    g_backward = false;
    d.line.len = 0;
    d.line.Put("DB ");
    d.line.Hex(code[at], 2);
    d.pos = at + 1;
  }
  out[d.line.len] = 0;
  return static_cast<std::int32_t>(d.pos);
}

// Judges the last decoded instruction by the given EFLAGS value: 0 when it is no conditional jump
// or would not be taken, 1 when taken backward, -1 when taken forward.
std::int32_t Dbg_JumpTaken(std::uint32_t flags) {
  if (!(g_jump & 0x8000)) return 0;
  // The masks are the EFLAGS bits for carry (0), parity (2), zero (6), sign (7) and overflow (11).
  const bool cf = flags & 1, pf = flags & 4, zf = flags & 0x40, sf = flags & 0x80, of = flags & 0x800;
  bool taken = false;
  // The conditions come in pairs, each odd one the opposite of the even one before it. With flags
  // 0x40 only zf is set, so JZ (4) is taken and JNZ (5) is not.
  switch (g_jump & 15) {
    case 0: taken = of; break;
    case 1: taken = !of; break;
    case 2: taken = cf; break;
    case 3: taken = !cf; break;
    case 4: taken = zf; break;
    case 5: taken = !zf; break;
    case 6: taken = cf || zf; break;
    case 7: taken = !cf && !zf; break;
    case 8: taken = sf; break;
    case 9: taken = !sf; break;
    case 10: taken = pf; break;
    case 11: taken = !pf; break;
    // After a signed comparison, sign and overflow differ exactly when the first operand was less;
    // the carry flag serves the unsigned conditions above.
    case 12: taken = sf != of; break;
    case 13: taken = sf == of; break;
    case 14: taken = zf || sf != of; break;
    default: taken = !zf && sf == of; break;
  }
  if (!taken) return 0;
  return g_backward ? 1 : -1;
}

// Writes three bytes without a bounds check, so the caller must have room for them. The answer
// points at the terminator, where the next line can be appended.
char* Dbg_EndLine(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  out[2] = 0;
  return out + 2;
}
