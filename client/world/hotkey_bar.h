#pragma once
// The hot-key bar inside the status bar: eight 34 x 34 cells (ids 31..38) that show one page of
// the own character's hot-key table (4 pages x 8 slots of {kind: 1 item, 2 skill; item or skill
// id; skill level}). A cell under the mouse lights up and shows the tooltip of what it holds.
// Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

inline constexpr std::int32_t kHotKeyFirstCell = 31;
inline constexpr std::int32_t kHotKeyCells = 8;
inline constexpr std::int32_t kHotKeyPages = 4;
inline constexpr std::int32_t kHotKeyCellSize = 34;

struct HotKeySlot {
  std::int32_t kind = 0;  // 0 empty, 1 item, 2 skill
  std::int32_t id = 0;
  std::int32_t level = 0;
};

// The slot of the own record at page 0..3, key 0..7 (empty before a character is loaded).
HotKeySlot Win_HotKeyBar_GetSlot(std::int32_t page, std::int32_t key);
// A cell's rectangle relative to the bar for a bar drawn with `extraWidth` beyond 1024.
bool Win_HotKeyBar_CellRect(std::int32_t cellId, std::int32_t extraWidth, std::int32_t* x, std::int32_t* y,
                            std::int32_t* width, std::int32_t* height);
// The draw pass of a cell (event 100) for the bar's page: the icon (greyed when it cannot be
// used), the bag count or the skill's level or on/off mark, the cooldown shade, the hover light
// (red while a dragged thing would be refused) and the tip of what the cell holds.
void Win_HotKeyBar_OnCell(SceneObject* bar, std::int32_t event, std::int32_t cellId, std::int32_t page,
                          std::int32_t extraWidth);
// Whether a cell's icon is greyed: an item none of which is in the bag, or a plain usable item
// whose cooldown runs; a skill not learned, or whose cooldown runs.
bool Win_HotKeyBar_ItemGreyed(std::int32_t code, std::int32_t count);
bool Win_HotKeyBar_SkillGreyed(std::int32_t skill);
// Writes one slot (0..31) of the own record and sends the whole table (message 3193).
void Win_HotKeyBar_SetSlot(std::int32_t slot, std::int32_t kind, std::int32_t id, std::int32_t level);
// Whether a dragged thing may go onto the bar: skills always, items unless their kind forbids.
std::int32_t Win_HotKeyBar_Accepts(std::int32_t kind, std::int32_t id);
// A click on a cell of the page: with `use` (second button) the cell's item or skill is used;
// else a held thing is dropped there (swapping with a cell's entry taken from the bar), or the
// cell's entry is picked up.
void Win_HotKeyBar_OnPressedCell(std::int32_t cellId, std::int32_t page, bool use);
// Message 3193: the own id and the 32 slots.
inline constexpr int kMsgHotKey = 3193;
