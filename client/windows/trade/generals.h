#pragma once
// The generals collection, menu 98: every general code of the set_general table in a grid of
// 5 x 4 cells (the owned ones framed by rarity with portrait and name), the owned count over the
// highest code, three filters (owned, not owned, all) and the description of the bonuses all
// owned generals give together, rebuilt from the game state in every draw pass. The shortcut
// window's generals icon opens it. Main thread only.

#include <cstdint>
#include <string>

struct BonusPair16;
struct SceneObject;

inline constexpr std::int32_t MenuId_Generals = 98;
inline constexpr std::int32_t kGeneralsCodes = 6400, kGeneralsMergeSlots = 40;
// The description's room: 2047 bytes of text; a longer description stops at its last whole
// line that fits.
inline constexpr std::size_t kGeneralsDescriptionBytes = 2048;
enum : std::int32_t { kGeneralsFilterOwned = 11, kGeneralsFilterNotOwned = 12, kGeneralsFilterAll = 13 };

// The totals the bonus kinds fold into.
struct GeneralTotals {
  std::int32_t attribute[6] = {};                    // kinds 1..6 (7: all six)
  std::int32_t magicAttack[8] = {}, magicDefence[8] = {}, skillAttack[8] = {};  // 8..15, 17..24, 48..55
  std::int32_t counter[6] = {};                      // 40..45 (46: all six)
  std::int32_t kind[64] = {};                        // the single kinds by number (26..34, 47, 56..58, 62, 63)
  std::int32_t leechRate[3] = {}, leechAmount[3] = {};  // kinds 59, 60, 61
};

// Folds n bonus pairs into the totals and appends the description lines ("#" between lines);
// false (nothing appended) when no pair has a kind. The text stays within the description's
// room: lines that do not fit whole are left out, with every line after them.
bool Generals_DescribeBonuses(std::string& text, GeneralTotals& totals, const BonusPair16* items, std::int32_t n);
// The description of the owned generals' merged bonuses (at most 40 distinct kinds).
std::string Generals_OwnedDescription();
// Owned codes among 1..6400, and whether a code is owned.
std::int32_t Win_Generals_CountOwned();
bool Win_Generals_IsOwned(std::int32_t code);
// The grid's row values of a filter (general indices, code - 1).
std::int32_t Win_Generals_FilterRows(std::int32_t filter, std::int32_t* rows, std::int32_t capacity);
std::int32_t Win_Generals_Filter();
// A grid cell of general index `index` (code - 1): owned, the rarity frame, portrait, code and
// name (with the pulse and the tooltip while pressed); not owned, the plain frame and the code.
void Win_Generals_DrawCell(SceneObject* cell, std::int32_t ignored, std::int32_t index);

void* Win_Generals_Open(void* argument);
void Win_Generals_RegisterWindows();
