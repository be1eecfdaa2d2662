#pragma once
// Soldiers in descriptions: the base stats a soldier's job, level and attributes give (the one
// formula the descriptions and the game assistant share), the soldier-card description that the
// carried-item builder writes for a card or a bare character code, the soldier tooltip with its
// timer lines and the soldier-change tooltip, and the composite-recipe tooltip of the crafting
// picker with the synthesis count an item has left.
//
//   ItemText_BaseStats s;                                   // all 0
//   ItemText_ComputeBaseStats(&s, job, level, str, intel, mind, con, dex);
//   ItemText_ShowSoldierTip(x, y, 34, World_GetSoldier(i)); // every frame while hovered
//
// Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"

struct CharacterRecord;
struct ItemRecord;

// ---- base stats ----
struct ItemText_BaseStats {
  std::int32_t attack = 0, defence = 0, hp = 0;
};
// Adds the base stats of the inputs packed as job (1 byte) then level, str, int, mind, con and
// dex (u16 little-endian each; 13 bytes) to `stats`.
void ItemText_AddBaseStats(const std::uint8_t* packed, ItemText_BaseStats* stats);
// Adds the base stats to `stats`, and 5 x level more HP for job 0.
void ItemText_ComputeBaseStats(ItemText_BaseStats* stats, std::int32_t job, std::int32_t level, std::int32_t str,
                               std::int32_t intel, std::int32_t mind, std::int32_t con, std::int32_t dex);

// ---- the totals of the soldier shown last ----
struct SoldierTipTotals {
  std::int32_t attackSum = 0, defenceSum = 0;
  std::int8_t attackPercent[9] = {};  // by attribute 1..8 (0 unused)
  std::int8_t resistPercent[9] = {};
};
// Lives for the process; rewritten by every soldier tip that is rebuilt.
SoldierTipTotals& ItemText_GetSoldierTipTotals();

// The skill lines of soldier `c` carried as card `item`: its special attacks (in @2), its two AI
// skills (in @2, `tail` after each) and the three skills the card holds (in `cardColour`, `tail`
// after each). A line is written only for a special-attack or general's skill.
void ItemText_AddSoldierSkillLines(char* text, const CharacterRecord& c, const CarriedItem* item,
                                   const char* cardColour, const char* tail);
// ---- the soldier card ----
// Appends the card description of `item` (its character `character`; `record` null for a bare
// character code) and sets the title. Clears an expired time limit in the item.
void ItemText_AddSoldierCard(CarriedItem* item, const ItemRecord* record, const CharacterRecord* character,
                             char* text, std::int32_t mode, std::int64_t now);

// ---- tooltips ----
// Kind 4: a soldier of the game state (2085-byte record); timer lines under the text.
void ItemText_ShowSoldierTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                             const std::uint8_t* soldier);
// Kind 8: what a soldier card would change into.
void ItemText_ShowSoldierChangeTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                   const CarriedItem* card, std::int32_t targetCode);
// Kind 7: a synthesis recipe.
void ItemText_ShowCompositeTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                               std::int32_t compositeCode);
// How many more syntheses `item` takes (0 or more).
std::int32_t ItemText_GetCompositeTimesLeft(const CarriedItem* item);
