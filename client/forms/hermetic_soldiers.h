#pragma once
// The hermetic soldiers form (menu 31, the 部下轉職 option of a service NPC's entrance): two
// identical soldier cards of the bag (item type bit 0x2000) change into the change rule's new
// soldier under a name the player types. The left list holds the bag's soldier cards (at most two
// chosen, both of one code); the right list the change the chosen pair allows, by the rule of
// `DATA\CNPC_ChangeItem.txt` whose soldier code is the card's `use_magic_id`. The change button
// checks the pair (in use, level, lock time, the rule's extra item), asks the new name in a small
// dialog (the form's one pending question) and sends 3242; the server's 3243 (listener 2) makes
// the form read the bag again. Closing goes back to the shop entrance.
//
// The choosing and checking rules are plain functions over a `HermeticModel` so they can be
// tested without a window; the form draws and clicks through the same model. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/tables/game_state.h"

struct ChangeItemRecord;
class hText;

inline constexpr std::size_t kHermeticRenameBytes = 39;
inline constexpr std::size_t kHermeticNameBytes = 15;  // 14 bytes of name and the terminator
inline constexpr std::int32_t kHermeticRenameCode = 3242;

// A soldier card of the bag as the left list shows it.
struct HermeticSoldierRow {
  std::int32_t code = 0;
  std::int32_t count = 0;
  CarriedItem* item = nullptr;  // the bag slot's card
  std::int32_t slot = -1;       // bag slot index
  bool chosen = false;
};

// The change a chosen pair allows, as the right list shows it.
struct HermeticChangeRow {
  std::int32_t code = 0, soldierCode = 0, level = 0, itemCode = 0, newJobItem = 0;
  CarriedItem* first = nullptr;
  CarriedItem* second = nullptr;
  std::int32_t firstLevel = 0, secondLevel = 0;
  bool selected = false;
  char name[64] = {};  // the first soldier's name
};

struct HermeticModel {
  std::vector<HermeticSoldierRow> soldiers;
  std::vector<HermeticChangeRow> changes;
  std::int32_t selectedSoldier = -1;  // the last clicked soldier row
};

// The change rule of a soldier card: null for a code without item record, else the first of the
// rules 0..199 whose soldier code is the card's use_magic_id, or null. Loads the rule table on its
// first call in the process.
const ChangeItemRecord* Hermetic_GetChangeRecord(std::int32_t itemCode);

// Both lists emptied, then one soldier row for each bag slot 0..199 holding a soldier card.
void Hermetic_Refill(HermeticModel& model);
// A click on soldier row `row`: it becomes the selected one; a chosen row is unchosen, an
// unchosen one chosen only while fewer than two are; then the change list is rebuilt (a second
// card of another code is unchosen again and leaves it empty).
void Hermetic_ClickSoldier(HermeticModel& model, std::int32_t row);
void Hermetic_RebuildChanges(HermeticModel& model, std::int32_t clickedRow);
// Selects change row `row` and unselects the others.
void Hermetic_SelectChange(HermeticModel& model, std::int32_t row);
// The chosen rows in list order (up to two; -1 where none).
std::array<std::int32_t, 2> Hermetic_ChosenRows(const HermeticModel& model);

// What stops the change of the chosen pair under `change` at time `now` (seconds): 0 when
// nothing; else the text to show: 20492 a card not in use, 20493 the level (formatted with
// change.level), 21328 a locked card, 20494 the rule's extra item missing from the bag.
std::int32_t Hermetic_CheckChange(const CarriedItem* first, const CarriedItem* second, const HermeticChangeRow& change,
                                  std::int64_t now);

// 3242's payload: each soldier's bag slot and item number (second word first), then the new name
// cut on a character boundary to 14 bytes and zero-filled.
std::array<std::uint8_t, kHermeticRenameBytes> Hermetic_BuildRename(std::int32_t slot1, const CarriedItem* first,
                                                                    std::int32_t slot2, const CarriedItem* second,
                                                                    const char* name);

// The row base both lists draw: nothing for code 0 or a code without record; the pulsing fill when
// `highlight`; the card's icon (or, with a change, the new item's); the tooltip while the cell is
// pressed; then the name in `colour`, or for a change "new(extra item)" in colour 1 when the bag
// holds the extra item and 2 when not.
void Hermetic_DrawItemCell(hText* cell, std::int32_t itemCode, std::uint32_t colour, bool highlight,
                           CarriedItem* item, const HermeticChangeRow* change);

// Open function of menu 31.
void* Form_OpenHermeticSoldier(void* argument);
void Form_RegisterHermeticWindows();
