// Effect blocks (see effect_block.h).

#include "client/tables/effect_block.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The non-empty parts of a comma list, each read as a value.
std::vector<std::int32_t> Parts(const char* text) {
  // Empty parts vanish instead of counting as 0, so later ones move up: "5,,7" gives two parts, 5
  // and 7. Indexes into the result count kept parts only.
  std::vector<std::int32_t> out;
  std::string_view s(text);
  for (;;) {
    const std::size_t comma = s.find(',');
    const std::string part(s.substr(0, comma));
    if (part.find_first_not_of(" \t") != std::string::npos) out.push_back(Tbl_ParseValue(part.c_str(), 0));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

// The range of the parts from `at` (one or two of them); 0 when there are none.
std::int32_t RangeFrom(const std::vector<std::int32_t>& p, std::size_t at) {
  // A missing range quietly becomes 0, unlike a missing value, which Values reports.
  if (at >= p.size()) return 0;
  const std::int32_t a = p[at], b = at + 1 < p.size() ? p[at + 1] : a;
  const std::int32_t lo = std::min(a, b), hi = std::max(a, b);
  // The smaller number goes into the high half and the larger into the low half, whatever their
  // order in the text: 30, 10 gives (10 << 16) + 30 = 655390, and a lone 5 gives 327685. The mask
  // keeps a negative larger number from spilling into the high half.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(lo) << 16) + (static_cast<std::uint32_t>(hi) & 0xFFFFu));
}

// Stores up to `n` values from part 1 on; a missing one reports 209 with the line number.
void Values(const std::vector<std::int32_t>& p, std::int32_t* out, std::size_t n, const char* text,
            std::int32_t line) {
  // A missing value leaves its place as it was, and one line gives one report however many values
  // it lacks.
  bool missing = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (1 + i < p.size()) out[i] = p[1 + i];
    else missing = true;
  }
  if (missing) Tbl_ReportProblemWithId(tbl_problem::kBadList, text, line);
}

// Compares the whole kind word, so a word with two bits set finds no place. The result points at
// two values inside `b`: the value, then its range.
std::int32_t* ValueRangePlace(EffectBlock& b, std::uint32_t kind) {
  switch (kind) {
    case 0x40: return b.k40;
    case 0x80: return b.k80;
    case 0x4000: return b.k4000;
    case 0x10000: return b.k10000;
    case 0x20000: return b.k20000;
    case 0x40000: return b.k40000;
    case 0x80000: return b.k80000;
    case 0x100000: return b.k100000;
    case 0x400000: return b.k400000;
    case 0x800000: return b.k800000;
    default: return nullptr;
  }
}

constexpr std::uint32_t kFirstGroup = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20;
// A status word with one of these bits set makes ParseFunctionLine add kValueMark to `kinds`.
constexpr std::uint32_t kStatusValueBits = 0xFF60C0;
constexpr std::uint32_t kValueMark = 0x80000000u;

// Part 0 is the kind and the rest are its values. When a kind is given on several lines, its bits
// add up in `kinds`, while a later line overwrites the values it supplies.
void ParseFunctionLine(EffectBlock& b, const char* text, std::int32_t line) {
  const std::vector<std::int32_t> p = Parts(text);
  if (p.empty()) return;
  const auto kind = static_cast<std::uint32_t>(p[0]);
  b.kinds |= kind;
  if (std::int32_t* place = ValueRangePlace(b, kind)) {
    // Kind 0x40 with 100, 20, 10 stores 100 in k40[0] and (10 << 16) + 20 in k40[1].
    Values(p, place, 1, text, line);
    place[1] = RangeFrom(p, 2);
    return;
  }
  switch (kind) {
    case 0x20000000: b.range20000000 = RangeFrom(p, 1); return;
    case 0x10000000: b.range10000000 = RangeFrom(p, 1); return;
    case 0x2000: Values(p, &b.value2000, 1, text, line); return;
    case 0x2: Values(p, b.k2, 2, text, line); break;
    case 0x10: Values(p, b.k10, 2, text, line); break;
    case 0x20: Values(p, b.k20, 2, text, line); break;
    case 0x4:
      Values(p, b.k4, 2, text, line);
      b.k4[2] = RangeFrom(p, 3);
      break;
    case 0x8:
      Values(p, b.k8, 2, text, line);
      b.k8[2] = RangeFrom(p, 3);
      break;
    case 0x1:
      Values(p, b.k1, 2, text, line);
      // The low half holds the larger number, and the division drops the remainder: a range of 30
      // to 57 is kept as 5.
      b.k1[2] = (RangeFrom(p, 3) & 0xFFFF) / 10;
      break;
    // Part 1 is the index, and the larger of the following numbers is kept in one byte. An index
    // outside 0 to 8 stores nothing, though the kind bit is already set.
    case 0x200000: {
      if (p.size() < 2) {
        Tbl_ReportProblemWithId(tbl_problem::kBadList, text, line);
        return;
      }
      // Only the nine attribute places; the tenth belongs to the magic table.
      if (p[1] >= 0 && p[1] <= 8) b.attributes[p[1]] = static_cast<std::uint8_t>(RangeFrom(p, 2));
      return;
    }
    case 0x40000000:
      for (std::size_t i = 1; i < p.size(); ++i) b.status |= static_cast<std::uint32_t>(p[i]);
      if (b.status & kStatusValueBits) b.kinds |= kValueMark;
      return;
    default:
      return;
  }
  // Only the cases that break, kinds 0x1 to 0x20, get here; the others return first, and of those
  // only the flag list can set the mark.
  if (kind & kFirstGroup) b.kinds |= kValueMark;
}

void ParseFunction2Line(EffectBlock& b, const char* text, std::int32_t line) {
  const std::vector<std::int32_t> p = Parts(text);
  if (p.empty()) return;
  const auto kind = static_cast<std::uint32_t>(p[0]);
  b.kinds2 |= kind;
  if (kind == 0x40000000) {
    std::uint32_t flags = 0;
    for (std::size_t i = 1; i < p.size(); ++i) flags |= static_cast<std::uint32_t>(p[i]);
    b.status2 |= flags;
    // The mark goes into `kinds`, not `kinds2`, so readers have one bit to test for both line
    // shapes.
    if (flags & 0xB3000000u) b.kinds |= kValueMark;
    return;
  }
  static constexpr std::uint32_t kFormA[4] = {0x80000000u, 0x20000000u, 0x2000000u, 0x1000000u};
  static constexpr std::uint32_t kFormB[5] = {0x1, 0x2, 0x4, 0x2000, 0x4000};
  // The form picks the array and the index its row, so the order of the constants above must match
  // the rows of formA and formB.
  std::int32_t form = -1, index = -1;
  for (std::int32_t i = 0; i < 4; ++i)
    if (kind == kFormA[i]) form = 0, index = i;
  for (std::int32_t i = 0; i < 5; ++i)
    if (kind == kFormB[i]) form = 1, index = i;
  // Form C kinds are consecutive bits: 0x40 is 0x8 << 3 and so lands in row 3.
  for (std::int32_t i = 0; i < 10; ++i)
    if (kind == (0x8u << i)) form = 2, index = i;
  if (form < 0) return;
  // A short line stores none of its values, whereas a short `function` line keeps those it has.
  // Form A needs all three as well, though it keeps only two.
  if (p.size() < 4) {
    Tbl_ReportProblemWithId(tbl_problem::kBadList, text, line);
    return;
  }
  const std::int32_t v1 = p[1], v2 = p[2], v3 = p[3];
  // Form A returns before the mark is set; forms B and C fall through to it.
  if (form == 0) {
    b.formA[index][0] = v3;
    b.formA[index][1] = v2;
    return;
  }
  if (form == 1) {
    b.formB[index][0] = v1;
    b.formB[index][1] = v3;
  } else {
    b.formC[index][0] = v1;
    b.formC[index][1] = v3;
    b.formC[index][2] = v2;
  }
  b.kinds |= kValueMark;
}

std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

}  // namespace

void Tbl_ParseEffectBlock(EffectBlock* block, BlockRef table) {
  if (block == nullptr) return;
  *block = EffectBlock{};
  table.ForEach("function", [&](const char* value, std::int32_t n) { ParseFunctionLine(*block, value, n); });
}
void Tbl_ParseEffectBlock(EffectBlock* block, DefinitionBlock table) { Tbl_ParseEffectBlock(block, BlockRef(table)); }

// Flags are added to those already there, so a block that is reused must go through
// Tbl_ParseEffectBlock first.
void Tbl_ParseEffectBlock2(EffectBlock* block, BlockRef table) {
  if (block == nullptr) return;
  table.ForEach("function2", [&](const char* value, std::int32_t n) { ParseFunction2Line(*block, value, n); });
}
void Tbl_ParseEffectBlock2(EffectBlock* block, DefinitionBlock table) { Tbl_ParseEffectBlock2(block, BlockRef(table)); }

std::string Tbl_DescribeEffectBlock(const EffectBlock& b) {
  std::string s = "kinds=" + Hex(b.kinds) + " status=" + Hex(b.status) + " kinds2=" + Hex(b.kinds2) +
                  " status2=" + Hex(b.status2);
  // Prints a place only if one of its values is not 0, so a kind given with zeros alone shows up
  // just in the kinds words.
  auto list = [&](const char* name, const std::int32_t* v, int n) {
    bool any = false;
    for (int i = 0; i < n; ++i) any = any || v[i] != 0;
    if (!any) return;
    s += std::string(" ") + name + "=";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
  };
  list("0x20000000", &b.range20000000, 1);
  list("0x10000000", &b.range10000000, 1);
  list("0x2000", &b.value2000, 1);
  list("0x800000", b.k800000, 2);
  list("0x400000", b.k400000, 2);
  std::int32_t attributes[10];
  // Widened to 32 bits because `list` takes only that type.
  for (int i = 0; i < 10; ++i) attributes[i] = b.attributes[i];
  list("attributes", attributes, 10);
  list("0x100000", b.k100000, 2);
  list("0x80000", b.k80000, 2);
  list("0x40000", b.k40000, 2);
  list("0x20000", b.k20000, 2);
  list("0x10000", b.k10000, 2);
  list("0x4000", b.k4000, 2);
  list("0x80", b.k80, 2);
  list("0x40", b.k40, 2);
  list("0x2", b.k2, 2);
  list("0x10", b.k10, 2);
  list("0x20", b.k20, 2);
  list("0x4", b.k4, 3);
  list("0x1", b.k1, 3);
  list("0x8", b.k8, 3);
  static const char* kA[4] = {"f2:0x80000000", "f2:0x20000000", "f2:0x2000000", "f2:0x1000000"};
  for (int i = 0; i < 4; ++i) list(kA[i], b.formA[i], 2);
  static const char* kB[5] = {"f2:0x1", "f2:0x2", "f2:0x4", "f2:0x2000", "f2:0x4000"};
  for (int i = 0; i < 5; ++i) list(kB[i], b.formB[i], 2);
  for (int i = 0; i < 10; ++i) list(("f2:" + Hex(0x8u << i)).c_str(), b.formC[i], 3);
  return s;
}
