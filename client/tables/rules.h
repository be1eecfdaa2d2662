#pragma once
// The small game rules every subsystem shares: the ranges of object ids, 640-flag bit arrays,
// the colours of forces and grades, the 64-pixel tile grid, the player-killing zone of a
// stage, which characters take part in fights, fixed costs and thresholds, the two skill
// values read from the own skill tables, readers of single item fields and the 7-byte text
// reference a name buffer may hold.
//
// Pure functions over constant tables and the item, magic and stage records; an index outside
// a table gives that table's "outside" answer rather than reading past it. Main thread only
// (the force-name answer is one buffer the next call overwrites).
//
//   Tbl_IsSoldierId(7200001)          -> 1       Tbl_SoldierOwnerIndex(11) -> 2
//   Tbl_SnapToTile(-1, 64)            -> -64     Tbl_TileCentre(130, 64)   -> 160
//   Tbl_GetCountryColor(0)            -> 0x100000 + RGB565(130, 130, 130)

#include <cstddef>
#include <cstdint>

struct MagicRecord;
struct OwnCharacter;
struct StageRecord;
struct WorldCharacter;

// ---- ids, bits and numbers ----
inline constexpr std::uint32_t kPlayerIdMax = 7200000;
inline constexpr std::uint32_t kSoldierIdMax = 100000000;

std::int32_t Tbl_IsPlayerId(std::int32_t id);
std::int32_t Tbl_IsSoldierId(std::int32_t id);
std::int32_t Tbl_IsNpcId(std::int32_t id);
// id - 7,200,000 for a soldier id, else 0.
std::int32_t Tbl_SoldierIndexOfId(std::int32_t id);
// (n - 1) / 10 + 1 (unsigned), 0 for 0.
std::int32_t Tbl_SoldierOwnerIndex(std::int32_t n);
// Flag n (1..640) of a byte array of 80 bytes; 0 outside 1..640 or without the array.
std::int32_t Tbl_TestBit640(std::int32_t n, const std::uint8_t* bytes);
// 1 + the position of the lowest set bit, 0 for 0.
std::int32_t Tbl_LowestBitNumber(std::uint32_t word);
// The walk-grid bit an occupant of kind k sets in the cells it covers.
std::uint32_t Tbl_GetBlockBit(std::int32_t kind);
std::int32_t Tbl_Square(std::int32_t a);

// ---- forces, grades and costs ----
// 0x100000 + the RGB565 word of force row 0..30; 0x100000 + 0x94B2 outside the table.
std::uint32_t Tbl_GetCountryColor(std::int32_t index);
// Names of forces 1..4 from the text table, 11..22 from the player-force table (12 entries of
// 39 bytes, the game state's); "" otherwise. Only the low byte of `force` counts.
const char* Tbl_GetForceName(std::int32_t force, const std::uint8_t* playerForces);
// The capital stage of a force: 1, 11, 21 for forces 1..3; the entry's stage for 11..22.
std::int32_t Tbl_GetForceCapital(std::int32_t force, const std::uint8_t* playerForces);
std::uint16_t Tbl_GetGradeColor(std::int32_t grade);
std::int32_t Tbl_GetStatueUpgradeCost(std::int32_t level);
std::int32_t Tbl_GetGateUpgradeCost(std::int32_t level);
// Army experience of a level; level 0 counts as 1; 10 and above, and negative levels, 0.
std::int32_t Tbl_GetArmyLevelExp(std::int32_t level);
std::int32_t Tbl_GetPercentBase(std::int32_t force);
std::int32_t Tbl_GetActionPauseMs();

// ---- tiles, zones and fights ----
std::int32_t Tbl_SnapToTile(std::int32_t a, std::int32_t size);
std::int32_t Tbl_TileCentre(std::int32_t a, std::int32_t size);
// Whether x lies in the stage's player-killing range (0 without a record).
std::int32_t Tbl_InPkZone(std::int32_t x, const StageRecord* stage);
std::int32_t Tbl_IsCombatKind(std::int32_t kind, std::int32_t second);
std::int32_t Tbl_IsExemptCharacterCode(std::int32_t code);
// Of the character's body code; 0 for null.
std::int32_t Tbl_IsExemptCharacter(const WorldCharacter* character);

// ---- skills (the 5555-byte skill tables of the game state; learned levels from +2003) ----
std::int32_t Tbl_GetMagic259Rate(const std::uint8_t* skillTables);
std::int32_t Tbl_GetMagic289Value(const std::uint8_t* skillTables);

// ---- items (codes without a record give 0 or null) ----
std::int32_t Tbl_GetItemWeight(std::int32_t code, std::int32_t count);
const MagicRecord* Tbl_GetItemUseMagic(std::int32_t code, std::int32_t* id, std::int32_t* level);
std::int32_t Tbl_GetItemResurrect(std::int32_t code);
std::int32_t Tbl_GetItemLoyalty(std::int32_t code);
std::int32_t Tbl_GetItemResurrectSoldier(std::int32_t code);
std::int32_t Tbl_GetItemRecommendSoldier(std::int32_t code);
std::int32_t Tbl_GetItemSpecialLevel(std::int32_t code);
std::int32_t Tbl_GetItemSpecialTime(std::int32_t code);
std::int32_t Tbl_IsItemSpecial65498(std::int32_t code);
std::int32_t Tbl_GetItemSpecialUse(std::int32_t code);
std::int32_t Tbl_ItemFitsMagic(std::int32_t code, const MagicRecord* magic);

// ---- character and text ----
// 2 x (troops - base leadership - bonus leadership) for a job-4 character when positive.
std::int32_t State_GetJob4Bonus(const OwnCharacter* own);
inline constexpr std::size_t kTextRefBytes = 7;
// Writes byte 1, the 32-bit id and a 16-bit 0 (7 bytes).
void Tbl_SetTextRef(void* buffer, std::int32_t textId);
// The text of a reference (cut at its first "_") or the buffer itself, copied into out.
void Tbl_GetTextRef(const void* buffer, char* out, std::int32_t size);
