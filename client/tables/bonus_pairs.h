#pragma once
// Bonus pairs: record tables carry a fixed number of (kind, value) pairs instead of one field per
// bonus, all in one kind numbering (1..6 the attributes, 7 all six, 8..15 magic attack by
// attribute, 16 all eight, 17..24 magic resistance, 25 all eight, 27 hit ... 48..55 skill
// attack ...; the item texts know every kind). A builder fills one record's pairs in the order
// of its calls and drops what comes after the last pair:
//
//   std::int32_t pairs[6][2] = {};
//   BonusPairBuilder b(pairs);
//   b.AddAttributes(block, kAddAttributeKeys);           // all six equal -> (7, v)
//   b.AddAttributeLines(block, "magic_attack_type", 8, 16);
//   b.AddNamed(block, "add_hit", 27);                    // present -> added, even when 0
//
// Computed candidates (attributes, attribute lines, anti_function lines) are added only when
// their value is not 0; a named key is added whenever it is present (`namedKeepsZero`, the
// synthesis rule) or only when its value is not 0. Main thread only.

#include <cstdint>
#include <span>

#include "client/tables/table_read.h"

inline constexpr const char* kAddAttributeKeys[6] = {"add_str", "add_int", "add_mind",
                                                     "add_con", "add_dex", "add_leader"};

class BonusPairBuilder {
 public:
  explicit BonusPairBuilder(std::span<std::int32_t[2]> pairs, bool namedKeepsZero = true)
      : pairs_(pairs), namedKeepsZero_(namedKeepsZero) {
    for (auto& p : pairs_) p[0] = p[1] = 0;
  }
  std::int32_t count() const { return count_; }

  // One candidate; false once the pairs are full.
  bool Add(std::int32_t kind, std::int32_t value);
  // A computed candidate: added only when the value is not 0.
  void AddComputed(std::int32_t kind, std::int32_t value) {
    if (value != 0) Add(kind, value);
  }
  // A named key read as a range.
  void AddNamed(BlockRef block, const char* key, std::int32_t kind);
  // Six attribute keys read as ranges: kind 7 once when all six are equal, else kinds 1..6.
  void AddAttributes(BlockRef block, const char* const (&keys)[6]);
  // Repeated "attribute, low, high" lines (attribute 1..8, the value low << 16 | high, high
  // being low when 0): kinds first..first+7, or `allKind` once when all eight are equal (0: never
  // merged). Nothing when the key is missing.
  void AddAttributeLines(BlockRef block, const char* key, std::int32_t firstKind, std::int32_t allKind);
  // Repeated "bit, value" or "bit, a, b" lines; bits 1, 2, 4 ... 32 give kinds first..first+5.
  void AddAntiFunction(BlockRef block, const char* key, std::int32_t firstKind);

 private:
  std::span<std::int32_t[2]> pairs_;
  bool namedKeepsZero_;
  std::int32_t count_ = 0;
};
