#pragma once
// The boss information window, menu 114: a reference book of the world's bosses built from the
// client's own tables (the army table's boss index joined with the character, drop, item, magic
// and stage tables), with no server exchange. Three columns: the bosses, the chosen boss's
// record (attributes, element damage and defence, skills, spawn places) and its drops with their
// tooltips. Three searches narrow the list (by boss name, by the name of a dropped item, by the
// name of a spawn map; substring searches on whole Big5 characters, Latin letters in either
// case), a fourth button brings the whole list back; results and notices go to the chat as
// system lines.
//
// The registry refuses menu 114 to everyone else (Menu_Open); this window opens itself through
// Menu_OpenBossInfo, and the player reaches it with Ctrl+B (`Win_BossInfo_Toggle`). While the
// boss index is empty (no file fills the army tables) opening shows "沒有BOSS數據" and no
// window. Search texts are cut to 255 bytes. Main thread only.

#include <cstdint>

struct SceneObject;

inline constexpr std::int32_t kBossResultsMax = 2000;
inline constexpr std::int32_t kBossButtonReset = 13, kBossButtonName = 14, kBossButtonDrop = 15, kBossButtonMap = 16;

void* Win_BossInfo_Open(void* argument);
// Closes the open window, or opens it (the player's way in).
void Win_BossInfo_Toggle();
void Win_BossInfo_RegisterWindows();

void Win_BossInfo_SearchByName(const char* text);
void Win_BossInfo_SearchByDrop(const char* text);
void Win_BossInfo_SearchBySpawnMap(const char* text);
std::int32_t Win_BossInfo_OnNamePrompt(char* text, std::int32_t button);
std::int32_t Win_BossInfo_OnDropPrompt(char* text, std::int32_t button);
std::int32_t Win_BossInfo_OnMapPrompt(char* text, std::int32_t button);
void Win_BossInfo_LowerAscii(char* text);
std::int32_t Win_BossInfo_IsBlank(const char* text);
// The stage's display name (at most 255 bytes, in one buffer the next call overwrites).
const char* Win_BossInfo_StageNameText(std::int32_t stage);

// The search results (record indexes) and their count (0: all-boss mode), and their reset.
std::int32_t Win_BossInfo_ResultCount();
std::uint32_t Win_BossInfo_Result(std::int32_t n);
void Win_BossInfo_ClearResults();
// Rows of the boss list at the last opening.
std::int32_t Win_BossInfo_ListLength();

// The callbacks of the window (the buttons; the cells of the three columns, all-boss and result
// mode).
void Win_BossInfo_Process(SceneObject* window, std::int32_t flags);
void Win_BossInfo_OnButton(SceneObject* button, std::int32_t event, std::int32_t id);
void Win_BossInfo_DrawBossCell(SceneObject* cell, std::int32_t row);
void Win_BossInfo_DrawFoundBossCell(SceneObject* cell, std::int32_t row);
void Win_BossInfo_DrawStatsCell(SceneObject* cell, std::int32_t row);
void Win_BossInfo_DrawFoundStatsCell(SceneObject* cell, std::int32_t row);
void Win_BossInfo_DrawDropCell(SceneObject* cell, std::int32_t row);
void Win_BossInfo_DrawFoundDropCell(SceneObject* cell, std::int32_t row);

// The line a stats row shows for the selected boss ("" for none), and the selected row.
void Win_BossInfo_StatsLine(std::int32_t row, char* out, std::int32_t size);
std::int32_t Win_BossInfo_SelectedRow();
void Win_BossInfo_SelectRow(std::int32_t row);
