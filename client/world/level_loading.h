#pragma once
// Level files and level events: the four files of level n named from "DATA\LEVEL" ("%03d"
// below 1000, "_%04d" from 1000 on) and loaded in order (object templates, tile set, world
// cells, after which the walk grid is rebuilt, events), and the treatment of each level event's
// object by its process code. Main thread only.

#include <cstddef>
#include <cstdint>

#include "engine/resource/level_files.h"

#pragma pack(push, 1)
// The leading words of a level event's 192 data bytes that the scene reads.
struct LevelEventData {
  std::int32_t blocking;     // process 25: the object gets flag 0x1000
  std::int32_t value;        // process 26: the gate value; 27: the first data word
  std::int32_t gateId;       // process 26: the city-gate list id
  std::int32_t talkId;       // data carriers: the NPC talk id (0: the template's second word)
  std::int32_t offer1Level;  // quest offers: the level needed and the quest number
  std::int32_t offer1Quest;
  std::int32_t offer2Level;
  std::int32_t offer2Quest;
};
#pragma pack(pop)
static_assert(sizeof(LevelEventData) == 32 && offsetof(LevelEventData, talkId) == 12);
static_assert(sizeof(LevelEventData) <= sizeof(LevelEvent::data));

struct CityGate {
  std::int32_t id, column, row;  // 64-pixel cells
};
inline constexpr std::int32_t kCityGateCount = 10;

// The level file of level n with the extension (".obs", ".ico", ".wrd" or ".bin"), before the
// data-path rule: "DATA\LEVEL007.obs", "DATA\LEVEL_1234.obs". Empty for a negative level.
const char* World_LevelFileName(std::int32_t level, const char* extension);
// Loads the four files of the level (loose files next to the program win over packed ones).
// 1 when the world cells loaded, else 0.
std::int32_t World_LoadLevel(std::int32_t level);
std::int32_t World_GetLevelNumber();
// Creates the event's object and treats it by its process code.
void World_LevelEventCallback(std::int32_t x, std::int32_t y, std::int32_t definition, std::int32_t unused,
                              const LevelEvent* event);

const CityGate* World_GetCityGates(std::int32_t* count);
void World_ClearCityGates();
