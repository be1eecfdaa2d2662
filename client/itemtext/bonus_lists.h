#pragma once
// Lists of (kind, value) bonus pairs in descriptions: a carried item's six extra pairs, the
// fifteen of a set effect, a blessing, an equipment-book title, the ten of a general's set. They
// are summed into a `BonusTotals` (one total per kind) and written one line per non-zero total.
// On top of that, the three blocks of a carried item that carry such lists: the equipment-set
// block (worn count, parts worn and missing, the active or the full-set bonus), the blessing
// block of an enhanced accessory, and the two attached set effects with the ten slot symbols.
// All text follows the colour codes and helpers of text_lines.h.
//
//   BonusTotals t;                                        // all 0
//   ItemText_AddBonusTotals(text, &t, effect->pairs, 15, 0, 0, 0);
//
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/itemtext/description_tables.h"

struct CarriedItem;
struct GameState;
struct ItemRecord;

// One signed total per pair kind 0..65. Kinds 59..61 keep their last value (high byte, low
// byte); kinds 30, 31, 32, 47, 64 and 65 keep the last value; every other kind adds up. Kind 7
// adds to 1..6, 16 to 8..15, 25 to 17..24 and 46 to 40..45.
struct BonusTotals {
  static constexpr std::int32_t kKinds = 66;
  std::int32_t total[kKinds] = {};
};

// Applies `count` pairs to the totals and writes nothing; 1 when any pair's kind word is not 0.
std::int32_t ItemText_SumExtraPairs(BonusTotals* totals, const BonusPair16* pairs, std::int32_t count);
// Applies the pairs like ItemText_SumExtraPairs; `any` becomes 1 when a pair is present. When
// `any` is then not 0, appends a line for every non-zero total; answers `any`. `level` and the
// mode's bits 0..2 (the stat kind of the equipment: 1 attack, 2 movement, 4 defence) decide the
// enhancement lines.
std::int32_t ItemText_AddBonusTotals(char* text, BonusTotals* totals, const BonusPair16* pairs, std::int32_t count,
                                     std::int32_t level, std::int32_t mode, std::int32_t any);
// The equipment-book form: the attack-speed total is shown, the magic-power line has its own
// label and no "%", and every attack or defence percentage after the first is on its own line.
std::int32_t ItemText_AddBonusTotalsBook(char* text, BonusTotals* totals, const BonusPair16* pairs,
                                         std::int32_t count, std::int32_t level, std::int32_t mode, std::int32_t any);

// A part of a set on its own line: "@7" (cyan) when it is one of the worn codes, else "@2",
// then its name; nothing for 0 or a code without item record.
void ItemText_AddSetPartLine(char* text, std::int32_t partCode, std::int32_t worn1, std::int32_t worn2,
                             std::int32_t worn3);
// The equipment-set block of an item of a set: the set's name with the pieces worn, each part
// worn or missing, and the bonus of the pieces worn (mode bit 0) or of the full set. `state`
// null reads the client's game state.
void ItemText_AddSetList(std::int32_t mode, const ItemRecord* record, char* text, const GameState* state);
// The blessing block of an enhanced accessory (use code 65480, `type2` bits 0x6400): the
// blessing record's pairs in teal.
void ItemText_AddBlessBlock(const ItemRecord* record, const CarriedItem* item, char* text);
// The two set effects attached to a carried item, then a line break and, for an item with slots
// (`itemx`), its filled and empty slot symbols, ten in all unless more are filled.
void ItemText_AddSlotEffects(const ItemRecord* record, char* text, const CarriedItem* item);

// The six (kind, value) pairs of a carried item that start at `offset` (40: the extra pairs,
// 106: the bonus pairs).
void ItemText_ReadItemPairs(const CarriedItem* item, std::size_t offset, BonusPair16 (&out)[6]);
