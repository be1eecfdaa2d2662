// Level files and level events (see level_loading.h).

#include "client/world/level_loading.h"

#include "client/world/character_footprints.h"

#include <cstdio>
#include <cstring>

#include "client/shell/boot.h"
#include "client/world/walk_grid.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"

// Loads a level's object definitions, tiles, world cells and events, and settles what becomes of
// the object made for an event. World_LoadLevel clears the gates, names each file in turn through
// a shared buffer and hands it to its loader. World_LevelEventCallback creates the object and, by
// its process code, keeps it, marks its rectangle as wall, lists a city gate, or takes its quest
// offers and destroys it. Level number, gate list and file name share one static record.
const char* Win_Util_ResolveDataPath(const char* relative);
void Tbl_AddNpcQuestMarker(std::int32_t talkId, std::int32_t level1, std::int32_t level2, std::int32_t quest1,
                           std::int32_t quest2);

namespace {

constexpr std::uint32_t kLevelObjectGroup = 1;  // level templates replace each other, never the global ones
constexpr std::int32_t kTileSize = 64;
constexpr std::uint32_t kWallBit = 0x4000;
constexpr std::uint32_t kBlockedObjectFlag = 0x1000;
constexpr std::int32_t kFirstHiddenTalk = 1000000, kLastHiddenTalk = 1000007;
constexpr std::int32_t kFirstUnmarkedQuest = 800;

struct LevelState {
  std::int32_t level = 0;
  CityGate gates[kCityGateCount] = {};
  std::int32_t gateCount = 0;
  char name[64] = {};
};
LevelState g_level;

LevelEventData DataOf(const LevelEvent* event) {
  LevelEventData d{};
  if (event != nullptr) std::memcpy(&d, event->data, sizeof d);
  return d;
}

// The first gate of an id wins, and gates past the tenth are dropped.
void AddCityGate(std::int32_t id, std::int32_t x, std::int32_t y) {
  for (std::int32_t i = 0; i < g_level.gateCount; ++i)
    if (g_level.gates[i].id == id) return;
  if (g_level.gateCount >= kCityGateCount) return;
  // Pixels become 64-pixel cells by the shift: x = 200 is column 3.
  g_level.gates[g_level.gateCount++] = {id, x >> 6, y >> 6};
}

// An offer counts when it asks for a level and names a quest below 800; a quest of 800 or more
// is kept with level 0.
void AddQuestMarker(std::int32_t talkId, const LevelEventData& d) {
  const bool first = d.offer1Level != 0 && d.offer1Quest < kFirstUnmarkedQuest;
  const bool second = d.offer2Level != 0 && d.offer2Quest < kFirstUnmarkedQuest;
  if (!first && !second) return;
  // Offers of level 10 for quest 5 and level 20 for quest 900 give one marker with levels 10 and
  // 0; two offers of quest 900 give none.
  const std::int32_t level1 = d.offer1Quest >= kFirstUnmarkedQuest ? 0 : d.offer1Level;
  const std::int32_t level2 = d.offer2Quest >= kFirstUnmarkedQuest ? 0 : d.offer2Level;
  Tbl_AddNpcQuestMarker(talkId, level1, level2, d.offer1Quest, d.offer2Quest);
}

}  // namespace

const char* World_LevelFileName(std::int32_t level, const char* extension) {
  const char* ext = extension ? extension : "";
  if (*ext == '.') ++ext;  // the engine's formatter adds the dot
  if (level < 0 || !Res_FormatLevelName(g_level.name, sizeof g_level.name, "DATA\\LEVEL", level, ext))
    g_level.name[0] = '\0';
  // The name lives in the shared buffer and the next call overwrites it, so it must be used or
  // copied first.
  return g_level.name;
}

std::int32_t World_LoadLevel(std::int32_t level) {
  g_level.level = level;
  // The gates are the loaded level's own: the new level's events bring its gates.
  World_ClearCityGates();
  Res_LoadObjectDefinitions(Win_Util_ResolveDataPath(World_LevelFileName(level, ".obs")), kLevelObjectGroup,
                            Boot_ResolveObjectName);
  Gfx_LoadTileSet(Win_Util_ResolveDataPath(World_LevelFileName(level, ".ico")), Shape_GetPixelFormat(), kTileSize);
  // Only this result decides the answer; the outcome of the other loads is not looked at.
  const bool world = Gfx_LoadWorldMap(Win_Util_ResolveDataPath(World_LevelFileName(level, ".wrd"))) == 0;
  // The events come after the grid because wall objects mark their rectangles on it.
  Path_SetGridFromLevel();
  Res_LoadLevelEvents(Win_Util_ResolveDataPath(World_LevelFileName(level, ".bin")));
  return world ? 1 : 0;
}

std::int32_t World_GetLevelNumber() { return g_level.level; }

void World_LevelEventCallback(std::int32_t x, std::int32_t y, std::int32_t definition, std::int32_t,
                              const LevelEvent* event) {
  SceneObject* o = Obj_Create(x, y, definition, 0);
  if (o == nullptr) return;
  const LevelEventData d = DataOf(event);
  switch (o->processCode & 0xFFFF) {
    case 23:
    case 29:
      Obj_Destroy(o);
      return;
    case 25:
      Path_MarkRect(kWallBit, o->x, o->y, o->clipX1, o->clipY1, o->clipX2, o->clipY2);
      if (d.blocking != 0) o->stateFlags |= kBlockedObjectFlag;
      return;
    case 26:
      o->data[0] = d.value;
      // Without event data the gate id would read as 0, so no gate is added.
      if (event != nullptr) AddCityGate(d.gateId, o->x, o->y);
      return;
    case 27:
      o->data[0] = d.value;
      o->data[1] = 0;
      return;
    case 28:
      return;
    default: {
      // A data carrier: it only brings the NPC's quest offers.
      std::int32_t talk = d.talkId;
      if (talk == 0) {
        // Only the template's talk id is tested against the hidden range 1000000..1000007; an id
        // given by the event itself is taken as it is.
        const SceneObject* t = Obj_GetDefinition(definition);
        talk = t ? t->data[1] : 0;
        if (talk == 0 || (talk >= kFirstHiddenTalk && talk <= kLastHiddenTalk)) {
          Obj_Destroy(o);
          return;
        }
      }
      AddQuestMarker(talk, d);
      Obj_Destroy(o);
      return;
    }
  }
}

const CityGate* World_GetCityGates(std::int32_t* count) {
  if (count) *count = g_level.gateCount;
  return g_level.gates;
}

// Only the count is reset; old entries stay in the array, so readers must stop at the count.
void World_ClearCityGates() { g_level.gateCount = 0; }
