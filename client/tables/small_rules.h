#pragma once
// A second group of small rules shared by windows, item texts and the scene: two scaling
// formulas of the item texts, job groups, the rebirth rule, a few fixed codes, and the script
// code table that the boot builds once and the scripts read (native 359).
//
//   Tbl_ScaleBySquare(13, 50)  -> 13 + 10 * 10 * 50 / 200 = 38
//   Tbl_StretchAbove20(21)     -> 29
//   Tbl_GetRebirthRule(120, 0, &item) -> 1, item 13121
//
// Pure functions except the script code table (one table, main thread only).

#include <cstdint>

inline constexpr std::int32_t kScriptCodeRows = 41;
inline constexpr std::int32_t kScriptCodeColumns = 25;
inline constexpr std::int32_t kDesertStage = 433;
inline constexpr std::int32_t kRebirthItem = 13121;

// a for a < 3; otherwise a + (min(a - 3, 22))^2 * b / 200.
std::int32_t Tbl_ScaleBySquare(std::int32_t a, std::int32_t b);
// a for a <= 20; 4a - 55 above.
std::int32_t Tbl_StretchAbove20(std::int32_t a);
// Whether the stage is the desert (entering it runs the script procedure "scEffect_Desert").
std::int32_t Tbl_IsDesertStage(std::int32_t stage);
// 1 or 2 -> 350; 3 -> 1000; 4 -> 5000; 5 -> 10000; else 0.
std::int32_t Tbl_GetItemTierValue(std::int32_t tier);
// 1 for jobs 1, 2 and 5; 2 for every other job.
std::int32_t Tbl_GetTypeGroup(std::int32_t job);
// Whether a 16-bit value lies in 2001..2040.
std::int32_t Tbl_IsCode2001To2040(std::int32_t value);
// Row = rebirths done (0..2; others: none). Open (1) when the level reaches 120, 160 or 200 by
// row; the item needed (13121) is written to `item` when given.
std::int32_t Tbl_GetRebirthRule(std::int32_t level, std::int32_t rebirths, std::int32_t* item);
// Builds the 41 x 25 script code table (each row 25 distinct 12-bit codes).
void Tbl_BuildScriptCodeTable();
// Code at row 0..40, column 1..25; 0 when the table is missing or the position lies outside.
std::int32_t Tbl_GetScriptCode(std::int32_t row, std::int32_t column);
// Drops the script code table.
void Tbl_FreeScriptCodeTable();
