#pragma once
// Small services of the world scene that windows, the assistant and the settings files share:
// the mana cost of a skill, script-driven effect objects, the notice display mode, the level's
// point list and a few state tests. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct MagicRecord;

// The notice display mode: 0 every notice in the message line; 1 flagged notices in the
// message line and the others as a pop-up; other values only flagged notices. Kept in the
// saved settings; 0 until they are read.
void Hud_SetNoticeMode(std::int32_t mode);
std::int32_t Hud_GetNoticeMode();

// The mana cost of a skill at a level: "expend", plus (level - 1) * expend_level_add * expend
// / 100 above level 1; then the type rules (bit 0x1: the special value of magic 290 at the
// record's byte 2293 for a skill that is not special, 20 % off with reduction a / 100 >= 5, a
// special skill 20 % off with reduction b / 100 >= 5; bit 0x2: 20 % off with reduction b /
// 100 >= 5; the reductions need a record). Never below 0; 0 for level 0 or no magic record.
std::int32_t World_ComputeSkillValue(std::int32_t magicCode, std::int32_t level, const void* record,
                                     std::int32_t reductionA, std::int32_t reductionB, const void* chain);

// Makes object definition 102 at (x, y) while at most 14000 objects are live, named after the
// text up to its first at sign (searched by whole characters, cut to the 32-byte name on a
// character boundary; the caller's text is left as it is), with score := value1, hit points :=
// value2 and the script-driven check value in its first motion word; runs its process once.
// Null for a null name, a full pool, or a script that ended on that first run.
SceneObject* World_CreateScriptObject(std::int32_t x, std::int32_t y, std::int32_t height, const char* name,
                                      std::int32_t value1, std::int32_t value2);

// The level's point list: up to ten points (ids and cells), read by the assistant.
struct LevelPointList {
  std::int32_t count = 0;
  std::uint16_t ids[10] = {};
  std::uint16_t cellX[10] = {};
  std::uint16_t cellY[10] = {};
};
const LevelPointList* World_GetLevelPoints();
// Adds a point (ignored once ten are held); clears the list.
void World_AddLevelPoint(std::int32_t id, std::int32_t cellX, std::int32_t cellY);
void World_ClearLevelPoints();

// The character slot chosen at character select (-1 none).
std::int32_t World_GetSelectedCharSlot();
// The own object's handle when id is the own character id, else 0.
ObjectHandle World_OwnHandleOfId(std::int32_t id);
// 1 when the game state's timed switch (byte 6985) is on and the wall clock has reached the
// time (seconds) at 6989, else 0.
std::int32_t World_IsTimeReached();
// Always 1.
std::int32_t World_ItemGateOpen();
// The free cell toward (cellX, cellY) for the object (Path_FindFreeCellToward).
std::int32_t Path_StepToward(SceneObject* object, std::int32_t cellX, std::int32_t cellY, std::uint32_t flags);
