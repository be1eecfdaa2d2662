// Bonus pairs of the record tables (see bonus_pairs.h).

#include "client/tables/bonus_pairs.h"

#include <cstring>

// Turns the keys of a record block into (kind, value) pairs in a fixed span. The Add methods read
// and pack values, merge equal groups into one kind to save pairs, and end in Add, which appends
// until the span is full and then returns false. Call order therefore decides which bonuses
// survive, and unused pairs stay (0, 0).
bool BonusPairBuilder::Add(std::int32_t kind, std::int32_t value) {
  if (static_cast<std::size_t>(count_) >= pairs_.size()) return false;
  pairs_[static_cast<std::size_t>(count_)][0] = kind;
  pairs_[static_cast<std::size_t>(count_)][1] = value;
  ++count_;
  return true;
}

void BonusPairBuilder::AddNamed(BlockRef block, const char* key, std::int32_t kind) {
  // Range answers 0 for a missing key as well as for a written 0, so presence is tested
  // separately.
  if (block.Value(key) == nullptr) return;
  const std::int32_t value = block.Range(key, 0);
  if (namedKeepsZero_) Add(kind, value);
  else AddComputed(kind, value);
}

void BonusPairBuilder::AddAttributes(BlockRef block, const char* const (&keys)[6]) {
  std::int32_t v[6];
  bool equal = true;
  for (int i = 0; i < 6; ++i) {
    v[i] = block.Range(keys[i], 0);
    equal = equal && v[i] == v[0];
  }
  // Six values of 5 take one pair (7, 5). When all keys are missing the values are equal at 0, and
  // AddComputed adds nothing.
  if (equal) {
    AddComputed(7, v[0]);
    return;
  }
  for (int i = 0; i < 6; ++i) AddComputed(1 + i, v[i]);
}

void BonusPairBuilder::AddAttributeLines(BlockRef block, const char* key, std::int32_t firstKind,
                                         std::int32_t allKind) {
  if (block.Value(key) == nullptr) return;
  std::int32_t values[8] = {};
  block.ForEach(key, [&](const char* text, std::int32_t) {
    std::int32_t v[3] = {0, 0, 0};
    if (Tbl_SplitIntList(text, v, 3) < 2) return;
    if (v[0] < 1 || v[0] > 8) return;
    // A later line for the same attribute replaces the earlier one.
    values[v[0] - 1] = Tbl_PackRange(v[1], v[2]);
  });
  // An allKind of 0 starts the test as false, so the values stay separate.
  bool equal = allKind != 0;
  for (int i = 1; i < 8 && equal; ++i) equal = values[i] == values[0];
  if (equal) {
    AddComputed(allKind, values[0]);
    return;
  }
  for (int i = 0; i < 8; ++i) AddComputed(firstKind + i, values[i]);
}

void BonusPairBuilder::AddAntiFunction(BlockRef block, const char* key, std::int32_t firstKind) {
  block.ForEach(key, [&](const char* text, std::int32_t) {
    std::int32_t v[3] = {0, 0, 0};
    const std::int32_t n = Tbl_SplitIntList(text, v, 3);
    if (n < 2) return;
    // Three numbers are packed in halves: "4, 2, 5" gives 2 << 16 | 5 = 131077.
    const std::int32_t value = n == 2 ? v[1]
                                      : static_cast<std::int32_t>((static_cast<std::uint32_t>(v[1]) << 16) |
                                                                  (static_cast<std::uint32_t>(v[2]) & 0xFFFFu));
    for (int b = 0; b < 6; ++b)
      if (v[0] == (1 << b)) AddComputed(firstKind + b, value);
  });
}

void BonusPairBuilder::AddLeech(BlockRef block, const char* key, std::int32_t kind) {
  const std::uint32_t r = static_cast<std::uint32_t>(block.Range(key, 0));
  const std::uint32_t smaller = r >> 16, larger = r & 0xFFFFu;
  // Repacks two 16-bit halves into two bytes, so 0x00030005 becomes 0x0305. Bits above each byte
  // are dropped.
  AddComputed(kind, static_cast<std::int32_t>(((smaller << 8) | (larger & 0xFFu)) & 0xFFFFu));
}

void BonusPairBuilder::AddAttributeKeys(BlockRef block, const char* const (&keys)[8], std::int32_t firstKind,
                                        std::int32_t allKind) {
  std::int32_t v[8];
  bool equal = allKind != 0;
  for (int i = 0; i < 8; ++i) {
    v[i] = block.Range(keys[i], 0);
    equal = equal && v[i] == v[0];
  }
  if (equal) {
    AddComputed(allKind, v[0]);
    return;
  }
  for (int i = 0; i < 8; ++i) AddComputed(firstKind + i, v[i]);
}

void BonusPairBuilder::AddAntiFunctionMask(BlockRef block, const char* key, std::int32_t firstKind) {
  block.ForEach(key, [&](const char* text, std::int32_t) {
    std::int32_t v[2] = {0, 0};
    if (Tbl_SplitIntList(text, v, 2) < 2) return;
    for (int b = 0; b < 6; ++b)
      if ((static_cast<std::uint32_t>(v[0]) >> b) & 1u) AddComputed(firstKind + b, v[1]);
  });
}

void BonusPairBuilder::AddSkillLines(BlockRef block, const char* key) {
  block.ForEach(key, [&](const char* text, std::int32_t) {
    std::int32_t v[2] = {0, 0};
    Tbl_SplitIntList(text, v, 2);
    if (v[0] == 0) return;
    // The level takes the low 5 bits and the skill the 11 above: skill 10 at level 3 gives 323.
    const std::uint32_t packed = (static_cast<std::uint32_t>(v[0]) << 5) | (static_cast<std::uint32_t>(v[1]) & 0x1Fu);
    AddComputed(101, static_cast<std::int32_t>(packed & 0xFFFFu));
  });
}
