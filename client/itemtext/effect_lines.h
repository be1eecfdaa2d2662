#pragma once
// Three blocks that item and skill descriptions append to their text: the bonus block of an
// `EffectBlock` (an item's or a skill's effect entries), the requirement lines of an item (jobs,
// rebirth, level, attributes, sex; each unmet part in colour 2) and the time-limit line of an
// item (the date it runs out, or how long it lasts once started). All text follows the colour
// codes and helpers of text_lines.h. Main thread only.

#include <cstdint>

struct CarriedItem;
struct EffectBlock;
struct ItemRecord;
struct MagicRecord;

// Modes of the bonus block.
inline constexpr std::int32_t kEffectItemOwn = 0;  // an item's own block
inline constexpr std::int32_t kEffectItemUse = 1;  // the block an item's use casts
inline constexpr std::int32_t kEffectSkill = 2;    // a skill's block, with its record and level

// Appends the bonus block. With a magic record, its special value at the level lengthens the
// effect part's durations and the third per-level increment the effect2 part's; the first two
// increments start the effect2 amount and percentage.
void ItemText_AddEffectBlock(char* text, const EffectBlock* block, std::int32_t mode, std::int32_t bonus,
                             const MagicRecord* magic, std::int32_t level);
// Appends the job line and the requirement line.
void ItemText_AddRequirementLines(const CarriedItem* item, const ItemRecord* record, char* text);
// Appends the time-limit line (nothing for an item without `use_duedate`); mode 1 writes
// nothing for an item not yet started. `now` is seconds since 1970.
void ItemText_AddTimeLimitLine(const CarriedItem* item, const ItemRecord* record, char* text, std::int32_t mode);
void ItemText_AddTimeLimitLineAt(const CarriedItem* item, const ItemRecord* record, char* text, std::int32_t mode,
                                 std::int64_t now);
