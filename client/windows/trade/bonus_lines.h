#pragma once
// The bonus-line builder of the enhancement windows: the labels and value forms of the numbered
// (kind, value) bonus pairs that cards, card groups, set effects, the eight gates and the
// general sets carry, and the set-effect variant the battle-skill and eight-gates windows show.
// A line is appended to a text whose lines are separated by "#" (the line break of the text
// drawer); texts are fetched by number from the text tables. Main thread only.

#include <cstdint>
#include <string>

// Flag bits of a value: bit 0 starts a new line (a "#" before it unless the text is empty),
// bit 1 shows no "+" sign, bit 31 appends "%".
inline constexpr std::uint32_t kBonusNewLine = 0x1, kBonusNoSign = 0x2, kBonusPercent = 0x80000000u;

// One row of the bonus-kind table: up to three label text ids joined without separator, and the
// value's flags. `format` is set for the kinds whose label is a format taking an attack-type
// name (48..55). A kind without a row has no labels (label[0] == 0).
struct BonusKindRow {
  std::int32_t label[3] = {0, 0, 0};
  std::uint32_t flags = 0;
  bool format = false;
};
// The row of `kind` (taken modulo 256); kinds without a row and kind 101 give an empty row.
BonusKindRow Trade_BonusKindRow(std::int32_t kind);

// Appends a labelled value: "#" first when flags bit 0 is set and the text is not empty; the
// labels and one blank when label1 is not 0; the value in decimal (at most 9 characters) with a
// "+" unless bit 1 is set (a negative value keeps its "-"); "%" last when bit 31 is set.
void Win_SetEffect_AppendValue(std::int32_t value, std::int32_t label1, std::int32_t label2, std::int32_t label3,
                               std::string& text, std::uint32_t flags);
// Appends the line of one set-effect pair: the bonus-kind table with kind 58 labelled 24028 and
// kind 63 labelled 5000007; kind 101 and kinds without a row append nothing.
void Win_SetEffect_AppendLine(std::string& text, std::int32_t kind, std::int32_t value);
