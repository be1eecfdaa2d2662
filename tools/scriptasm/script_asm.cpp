/*
 * Turns script text into a compiled image and prints an image back as such text. Assemble splits
 * each line into tokens and feeds a ScriptImageBuilder, whose Build fills in label offsets at the
 * end, so code may jump to labels defined further down. Text names are looked up at once and have
 * to be declared before their use. ListImage checks the header's tables, then walks the code
 * regions to find instruction starts, to name the jump targets and finally to print. Both
 * directions take operand shapes from the shared opcode table, so a change there alters what is
 * written and what is read together.
 */
#include "tools/scriptasm/script_asm.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "tools/scriptasm/script_builder.h"
#include "tools/scriptasm/script_opcodes.h"

namespace scriptasm {
namespace {

// The quoted flag keeps the literal "10" apart from the number 10 and stops a quoted text ending
// in a colon from being taken for a label.
struct Token {
  std::string text;
  bool quoted = false;
};

// Splits one line into tokens; commas count as white space, and so does the carriage return of a
// CRLF line. A semicolon ends the line only outside quotes, because the inner loop consumes a
// quoted string whole. On false, `why` holds the reason.
bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* why) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ';') break;
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      ++i;
      continue;
    }
    Token t;
    if (c == '"') {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          t.text.push_back(d);
          continue;
        }
        // A backslash at the very end of the line leaves `closed` false, so it is reported as an
        // unterminated string.
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case 'n': t.text.push_back('\n'); break;
          case 't': t.text.push_back('\t'); break;
          case 'r': t.text.push_back('\r'); break;
          case '\\': t.text.push_back('\\'); break;
          case '"': t.text.push_back('"'); break;
          case 'x': {
            // Exactly two hex digits are taken, so \x41B gives the byte 0x41 followed by the
            // letter B. The length test comes first, which keeps both digit reads inside the line.
            if (i + 2 > line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
              *why = "bad \\x escape";
              return false;
            }
            t.text.push_back(static_cast<char>(std::strtoul(std::string(line.substr(i, 2)).c_str(), nullptr, 16)));
            i += 2;
            break;
          }
          default: *why = "unknown escape"; return false;
        }
      }
      if (!closed) {
        *why = "unterminated string";
        return false;
      }
    } else {
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != ',' &&
             line[i] != ';')
        t.text.push_back(line[i++]);
    }
    out->push_back(std::move(t));
  }
  return true;
}

// Reads a whole token as a 32-bit word, decimal or 0x hex with an optional sign. A leading zero
// does not mean octal: 010 is ten. `out` is written only on success.
bool ParseNumber(const std::string& s, uint32_t* out) {
  if (s.empty()) return false;
  const char* p = s.c_str();
  bool neg = false;
  if (*p == '-' || *p == '+') {
    neg = *p == '-';
    ++p;
  }
  if (!*p) return false;
  char* end = nullptr;
  unsigned long long v = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? std::strtoull(p + 2, &end, 16)
                                                                       : std::strtoull(p, &end, 10);
  // Trailing characters are refused. A value too big for strtoull saturates at its maximum and so
  // fails the same range test as 0x100000000.
  if (*end != '\0' || end == p || v > 0xFFFFFFFFull) return false;
  // Negatives wrap to two's complement: -1 is stored as 0xFFFFFFFF, which is also how the lister's
  // signed decimals get back to the same word.
  uint32_t w = static_cast<uint32_t>(v);
  *out = neg ? 0u - w : w;
  return true;
}

// Decides whether the lister may print a function name bare and use it as a label. Names with
// spaces or other punctuation fail, as do names equal to a mnemonic, and the .func line then shows
// them quoted.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_' || s[0] == '.')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '$' || c == '@')) return false;
  return FindMnemonic(s) < 0;
}

}  // namespace

std::string Quote(std::string_view bytes) {
  std::string out = "\"";
  // Going through unsigned char matters for bytes from 0x80 up: 0xE5 prints as \xE5, where a
  // negative char would be widened to \xFFFFFFE5. Two digits are always written, as Tokenize
  // expects.
  for (unsigned char c : bytes) {
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c < 0x7F) out.push_back(static_cast<char>(c));
    else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  out += "\"";
  return out;
}

// Statements are handled in one pass and the first error stops it. An undefined label only shows
// up in Build, so that message carries no line number.
std::vector<uint8_t> Assemble(std::string_view source, std::string* error) {
  ScriptImageBuilder b;
  std::map<std::string, int32_t> textNames;
  size_t lineNo = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::vector<uint8_t>();
  };
  size_t pos = 0;
  // Running until pos passes the size lets a last line without a newline be handled. After a final
  // newline this adds one empty line, which does nothing.
  while (pos <= source.size()) {
    size_t nl = source.find('\n', pos);
    std::string_view line = source.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? source.size() + 1 : nl + 1;
    ++lineNo;
    std::vector<Token> tok;
    std::string why;
    if (!Tokenize(line, &tok, &why)) return fail(why);
    // Leading labels.
    while (!tok.empty() && !tok[0].quoted && tok[0].text.size() > 1 && tok[0].text.back() == ':') {
      std::string name = tok[0].text.substr(0, tok[0].text.size() - 1);
      // Several labels may precede one statement, and all of them get the same code position, as
      // nothing is emitted between them.
      if (!b.Label(name)) return fail("label defined twice: " + name);
      tok.erase(tok.begin());
    }
    if (tok.empty()) continue;
    const std::string& head = tok[0].text;
    // Reads token i as a number; a missing or quoted token counts as a failure, so callers need no
    // length check of their own.
    auto number = [&](size_t i, uint32_t* v) {
      return i < tok.size() && !tok[i].quoted && ParseNumber(tok[i].text, v);
    };
    if (head == ".vars") {
      uint32_t n;
      if (!number(1, &n)) return fail(".vars needs a number");
      b.Vars(static_cast<int32_t>(n));
    } else if (head == ".text") {
      if (tok.size() != 3 || !tok[2].quoted) return fail(".text needs a name and a quoted text");
      // Text is used here instead of TextOnce, so two declarations with equal bytes still get
      // separate indexes. A literal used earlier in the source has already taken an index, which
      // moves later declarations up by one.
      if (!textNames.emplace(tok[1].text, b.Text(tok[2].text)).second) return fail("text defined twice");
    } else if (head == ".func") {
      if (tok.size() < 2) return fail(".func needs a name");
      uint32_t args = 0, id = 0;
      if (tok.size() > 2 && !number(2, &args)) return fail("bad argument count");
      if (tok.size() > 3 && !number(3, &id)) return fail("bad function id");
      // The argument count and the id are 0 when left out. The name may be a quoted token, which
      // is how names with spaces come through.
      b.Function(tok[1].text, static_cast<int32_t>(args), static_cast<int32_t>(id));
    } else if (head == ".word" || head == ".byte") {
      for (size_t i = 1; i < tok.size(); ++i) {
        uint32_t v;
        if (!number(i, &v)) return fail("bad number: " + tok[i].text);
        // .byte keeps the low eight bits, so 0x1FF is stored as 0xFF.
        if (head == ".word") b.Word(v); else b.Byte(static_cast<uint8_t>(v));
      }
    } else if (head == "op") {
      // The numbers go out as they are, with no check against the opcode table, so opcodes unknown
      // to it can be written too.
      for (size_t i = 1; i < tok.size(); ++i) {
        uint32_t v;
        if (!number(i, &v)) return fail("bad number: " + tok[i].text);
        b.Word(v);
      }
    } else if (head == "pushf") {
      if (tok.size() != 2) return fail("pushf needs one number");
      char* end = nullptr;
      float f = std::strtof(tok[1].text.c_str(), &end);
      if (tok[1].text.empty() || *end != '\0') return fail("bad float: " + tok[1].text);
      // Opcode 6 is push. pushf 1.5 therefore emits 6 and 0x3FC00000, and a listing shows it as
      // push 1069547520.
      b.Op(6);
      b.Word(std::bit_cast<uint32_t>(f));
    } else {
      int op = FindMnemonic(head);
      if (op < 0) return fail("unknown instruction: " + head);
      const OpcodeInfo& info = Opcode(static_cast<uint32_t>(op));
      b.Op(static_cast<uint32_t>(op));
      if (info.operands == 2 && info.kinds[0] == OperandKind::kNative) {
        uint32_t num, argc, kind;
        if (tok.size() != 4 || !number(1, &num) || !number(2, &argc) || !number(3, &kind))
          return fail("native needs number, argument count and result kind");
        b.Word(num);
        // Three written numbers become two words: native 12 3 1 gives 12 and 0x00010003. The
        // argument count is cut to 16 bits so that it cannot spill into the result kind.
        b.Word((argc & 0xFFFF) | (kind << 16));
        continue;
      }
      // The exact count makes tok[1 + k] valid for each operand in the loop below.
      if (tok.size() != 1u + info.operands) return fail(head + " takes " + std::to_string(info.operands) + " operand(s)");
      for (size_t k = 0; k < info.operands; ++k) {
        const Token& t = tok[1 + k];
        uint32_t v;
        switch (info.kinds[k]) {
          // A number is taken as a finished image offset and is not moved when the tables grow;
          // anything else is a label for Build to resolve. A quoted number counts as a label name.
          case OperandKind::kTarget:
            if (!t.quoted && ParseNumber(t.text, &v)) b.Word(v);
            else b.Target(t.text);
            break;
          case OperandKind::kText:
            // A literal reuses an existing text with the same bytes. A number is passed on as an
            // index without comparing it with the count of texts.
            if (t.quoted) b.Word(static_cast<uint32_t>(b.TextOnce(t.text)));
            else if (ParseNumber(t.text, &v)) b.Word(v);
            else {
              auto it = textNames.find(t.text);
              if (it == textNames.end()) return fail("unknown text: " + t.text);
              b.Word(static_cast<uint32_t>(it->second));
            }
            break;
          default:
            if (!number(1 + k, &v)) return fail("bad number: " + t.text);
            b.Word(v);
            break;
        }
      }
    }
  }
  std::string why;
  std::vector<uint8_t> image = b.Build(&why);
  if (image.empty()) {
    if (error) *error = why;
    return image;
  }
  if (error) error->clear();
  return image;
}

// ---------------------------------------------------------------------------------------
// Lister

namespace {

// Reads a word at any alignment. `at` is 64 bits wide, so adding 4 to a 32-bit offset near its
// limit cannot wrap past the test. On failure it answers 0 and clears `ok`, which it never sets
// back to true.
uint32_t Rd(const uint8_t* image, size_t size, uint64_t at, bool* ok) {
  if (at + 4 > size) {
    *ok = false;
    return 0;
  }
  uint32_t v;
  std::memcpy(&v, image + at, 4);
  return v;
}

// Succeeds only if the terminating zero lies inside the image. On failure `out` is left unchanged.
bool CString(const uint8_t* image, size_t size, uint32_t at, std::string* out) {
  if (at >= size) return false;
  const void* nul = std::memchr(image + at, 0, size - at);
  if (!nul) return false;
  out->assign(reinterpret_cast<const char*>(image + at),
              static_cast<size_t>(static_cast<const uint8_t*>(nul) - (image + at)));
  return true;
}

}  // namespace

std::string ListImage(const uint8_t* image, size_t size) {
  std::string out;
  char buf[256];
  bool ok = true;
  // The header fields end at byte 44, so from here on the five reads below stay inside the image.
  if (image == nullptr || size < 44) return "; not a script image (shorter than its header)\n";
  uint32_t fnTable = Rd(image, size, 24, &ok);
  int32_t fnCount = static_cast<int32_t>(Rd(image, size, 28, &ok));
  uint32_t textTable = Rd(image, size, 32, &ok);
  int32_t textCount = static_cast<int32_t>(Rd(image, size, 36, &ok));
  int32_t vars = static_cast<int32_t>(Rd(image, size, 40, &ok));
  std::snprintf(buf, sizeof buf, "; script image, %zu bytes, %d function(s), %d text(s)\n", size, fnCount, textCount);
  out += buf;
  out += ".vars " + std::to_string(vars) + "\n";

  std::set<uint32_t> dataStarts;  // texts and names: where code regions stop
  // A negative count is caught before it is cast to unsigned, and the 64-bit sum cannot wrap.
  // Three texts with a table at 60 need at least 72 bytes. With the count set to 0, text operands
  // later print as plain numbers.
  if (textCount < 0 || static_cast<uint64_t>(textTable) + 4ull * static_cast<uint64_t>(textCount) > size) {
    out += "; text table outside the image\n";
    textCount = 0;
  }
  for (int32_t i = 0; i < textCount; ++i) {
    uint32_t off = Rd(image, size, textTable + 4ull * static_cast<uint32_t>(i), &ok);
    std::string s;
    dataStarts.insert(off);
    if (!CString(image, size, off, &s)) {
      out += "; text " + std::to_string(i) + " outside the image\n";
      // An empty text is still declared, so the indexes of the texts after it stay right.
      s.clear();
    }
    out += ".text t" + std::to_string(i) + " " + Quote(s) + "\n";
  }

  struct Fn {
    uint32_t entry;
    int32_t args;
    uint32_t name;
    int32_t id;
    std::string label;
  };
  std::vector<Fn> fns;
  if (fnCount < 0 || static_cast<uint64_t>(fnTable) + 16ull * static_cast<uint64_t>(fnCount) > size) {
    out += "; function table outside the image\n";
    fnCount = 0;
  }
  std::set<uint32_t> entries;
  std::map<uint32_t, std::string> labels;
  for (int32_t i = 0; i < fnCount; ++i) {
    uint64_t rec = fnTable + 16ull * static_cast<uint32_t>(i);
    Fn f{Rd(image, size, rec, &ok), static_cast<int32_t>(Rd(image, size, rec + 4, &ok)), Rd(image, size, rec + 8, &ok),
         static_cast<int32_t>(Rd(image, size, rec + 12, &ok)), std::string()};
    // The name falls back to the record number, for example fn2, when its offset has no terminated
    // string.
    if (!CString(image, size, f.name, &f.label)) f.label = "fn" + std::to_string(i);
    dataStarts.insert(f.name);
    entries.insert(f.entry);
    // When records share an entry, the first one with a usable name labels it for all jump
    // operands.
    if (IsIdentifier(f.label) && !labels.count(f.entry)) labels[f.entry] = f.label;
    fns.push_back(f);
  }

  // A region ends at the nearest later function entry, text or name, else at the image's end. With
  // entries at 100 and 160 and a text at 200, the first region ends at 160 and the second at 200.
  // upper_bound leaves out the entry itself, which would otherwise make the region empty.
  auto regionEnd = [&](uint32_t entry) {
    uint64_t end = size;
    auto e = entries.upper_bound(entry);
    if (e != entries.end()) end = std::min<uint64_t>(end, *e);
    auto d = dataStarts.upper_bound(entry);
    if (d != dataStarts.end()) end = std::min<uint64_t>(end, *d);
    return end;
  };

  // First pass: labels for every target inside a listed code region.
  auto forEachInstruction = [&](auto&& visit) {
    // Functions that share an entry are walked once.
    std::set<uint32_t> done;
    for (const Fn& f : fns) {
      if (!done.insert(f.entry).second) continue;
      uint64_t end = regionEnd(f.entry);
      uint64_t pc = f.entry;
      while (pc + 4 <= end) {
        bool rok = true;
        uint32_t op = Rd(image, size, pc, &rok);
        const OpcodeInfo& info = Opcode(op);
        // An unknown opcode, or one whose operands would cross the region's end, counts as one
        // data word with null info. The printing loop has to use the same test and step, or labels
        // would miss their lines.
        if (op >= kOpcodeCount || pc + 4 + 4ull * info.operands > end) {
          visit(f, pc, op, nullptr, static_cast<uint32_t*>(nullptr));
          pc += 4;
          continue;
        }
        // Both words are read whatever the operand count; past the image Rd gives 0. Only the
        // first info.operands of them mean anything.
        uint32_t w[2] = {Rd(image, size, pc + 4, &rok), Rd(image, size, pc + 8, &rok)};
        visit(f, pc, op, &info, w);
        pc += 4 + 4ull * info.operands;
      }
    }
  };
  std::set<uint32_t> covered;
  // Only instruction starts are collected. A target in the middle of an instruction gets no label,
  // since no printed line could carry it, and stays a number.
  forEachInstruction([&](const Fn&, uint64_t pc, uint32_t, const OpcodeInfo*, uint32_t*) { covered.insert(static_cast<uint32_t>(pc)); });
  forEachInstruction([&](const Fn&, uint64_t, uint32_t, const OpcodeInfo* info, uint32_t* w) {
    if (!info) return;
    for (int k = 0; k < info->operands; ++k)
      if (info->kinds[k] == OperandKind::kTarget && covered.count(w[k]) && !labels.count(w[k])) {
        // A target at 0x9C without a function name becomes L009C.
        std::snprintf(buf, sizeof buf, "L%04X", w[k]);
        labels[w[k]] = buf;
      }
  });

  // Second pass: the listing, in function-table order.
  std::set<uint32_t> listed;
  for (const Fn& f : fns) {
    out += "\n.func " + (IsIdentifier(f.label) ? f.label : Quote(f.label)) + " " + std::to_string(f.args) + " " +
           std::to_string(f.id) + "\n";
    // Code shared by several records is printed once, under the first of them.
    if (!listed.insert(f.entry).second) continue;
    uint64_t end = regionEnd(f.entry);
    uint64_t pc = f.entry;
    while (pc + 4 <= end) {
      auto l = labels.find(static_cast<uint32_t>(pc));
      // The entry is skipped because .func already defines its name as a label, and Assemble
      // refuses a second definition.
      if (l != labels.end() && pc != f.entry) out += l->second + ":\n";
      bool rok = true;
      uint32_t op = Rd(image, size, pc, &rok);
      const OpcodeInfo& info = Opcode(op);
      if (op >= kOpcodeCount || pc + 4 + 4ull * info.operands > end) {
        std::snprintf(buf, sizeof buf, "    .word 0x%08X\n", op);
        out += buf;
        pc += 4;
        continue;
      }
      uint32_t w[2] = {Rd(image, size, pc + 4, &rok), Rd(image, size, pc + 8, &rok)};
      std::string line = std::string("    ") + info.mnemonic;
      // Native unpacks its second word again: 0x00010003 prints as 3 1.
      if (op == 5) {
        line += " " + std::to_string(w[0]) + " " + std::to_string(w[1] & 0xFFFF) + " " + std::to_string(w[1] >> 16);
      } else {
        for (int k = 0; k < info.operands; ++k) {
          line += " ";
          if (info.kinds[k] == OperandKind::kTarget && labels.count(w[k])) line += labels[w[k]];
          else if (info.kinds[k] == OperandKind::kText && static_cast<int32_t>(w[k]) >= 0 &&
                   static_cast<int32_t>(w[k]) < textCount)
            line += "t" + std::to_string(w[k]);
          else line += std::to_string(static_cast<int32_t>(w[k]));
        }
      }
      out += line + "\n";
      pc += 4 + 4ull * info.operands;
    }
    // At most three bytes are left here, too few for a word; .byte lines keep them.
    for (; pc < end; ++pc) out += "    .byte " + std::to_string(image[pc]) + "\n";
  }
  (void)ok;
  return out;
}

}  // namespace scriptasm
