// World rule helpers and small services (see world_rules.h).

#include "client/world/world_rules.h"

#include <cstring>
#include <ctime>

#include "client/shell/upper_hooks.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/world/player_view.h"
#include "client/world/world_objects.h"
#include "client/world/world_services.h"
#include "engine/objects/object_pool.h"

namespace {

// World_CreateScriptObject passes this to World_CreateObjectIfFree as the definition of each
// object it makes.
constexpr std::int32_t kScriptObjectDefinition = 102;
constexpr std::int32_t kScriptObjectReserve = 14000;
constexpr std::uint32_t kScriptCheckWord = 0x87654321u;
constexpr std::size_t kSkillBoostByte = 2293;
constexpr std::int32_t kSkillBoostMagic = 290;
constexpr std::size_t kTimedSwitchOffset = 6985;
constexpr std::size_t kTimedSwitchTimeOffset = 6989;

LevelPointList g_points;

// 20 % off when the reduction (in hundredths) reaches 5 and a record is given.
std::int32_t Reduced(std::int32_t cost, std::int32_t reduction, const void* record) {
  // Integer division makes the threshold exact: a reduction of 499 gives 4 and leaves the cost
  // alone, 500 gives 5 and earns the cut.
  if (record == nullptr || reduction / 100 < 5) return cost;
  // The part taken off is rounded down, so a cost of 99 loses 19 and becomes 80.
  return cost - cost * 20 / 100;
}

}  // namespace

std::int32_t World_ComputeSkillValue(std::int32_t magicCode, std::int32_t level, const void* record,
                                     std::int32_t reductionA, std::int32_t reductionB, const void* chain) {
  if (level <= 0) return 0;
  const MagicRecord* magic = Tbl_GetMagicRecord(magicCode, static_cast<const MagicRecord*>(chain));
  if (magic == nullptr) return 0;
  // The sum is built in 64 bits because the product of three factors can outgrow 32 bits before
  // the division. With expend 50, expendLevelAdd 10 and level 4 it is 50 + 3 * 10 * 50 / 100 = 65.
  std::int64_t cost = magic->expend;
  if (level > 1) cost += static_cast<std::int64_t>(level - 1) * magic->expendLevelAdd * magic->expend / 100;
  std::int32_t c = static_cast<std::int32_t>(cost);
  // Bit 0x1 is tested first, so a magic with both bits set follows only this branch.
  if (magic->type & 0x1u) {
    if (!Tbl_IsSpecialMagic(magicCode)) {
      const std::uint8_t boost = record != nullptr ? static_cast<const std::uint8_t*>(record)[kSkillBoostByte] : 0;
      if (boost > 0) {
        const std::int32_t s = Tbl_GetMagicSpecial(Tbl_GetMagicRecord(kSkillBoostMagic), boost);
        // Dividing by -100 turns a positive special value into a discount: c = 200 and s = 15 add
        // -30 and give 170. A value above 100 would push the cost below zero, hence the clamp
        // before the next reduction.
        c += static_cast<std::int32_t>(static_cast<std::int64_t>(c) * s / -100);
        if (c < 0) c = 0;
      }
      c = Reduced(c, reductionA, record);
    } else {
      c = Reduced(c, reductionB, record);
    }
  } else if (magic->type & 0x2u) {
    c = Reduced(c, reductionB, record);
  }
  return c < 0 ? 0 : c;
}

SceneObject* World_CreateScriptObject(std::int32_t x, std::int32_t y, std::int32_t height, const char* name,
                                      std::int32_t value1, std::int32_t value2) {
  if (name == nullptr) return nullptr;
  SceneObject* o = World_CreateObjectIfFree(x, y, kScriptObjectDefinition, 0, kScriptObjectReserve);
  if (o == nullptr) return nullptr;
  o->motionFlags = 0x80000000u;
  o->orbitOffsetX = o->orbitOffsetY = 0;
  o->baseX = x;
  o->baseY = y;
  o->baseHeight = height;
  // The name ends at the first at sign that starts a character; a name too long for the
  // object is cut before the character that would not fit.
  std::size_t n = 0;
  // The text is walked by character because an at sign (0x40) can also be the second byte of a
  // double-byte character, where it must not end the name. With 31 usable bytes, a two-byte
  // character starting at offset 30 is dropped whole.
  while (name[n] != 0 && name[n] != '@') {
    const std::size_t width = static_cast<unsigned char>(name[n]) >= 0x81 && static_cast<unsigned char>(name[n]) <= 0xFE && name[n + 1] != 0 ? 2 : 1;
    if (n + width > sizeof o->name - 1) break;
    n += width;
  }
  // Clearing the whole field supplies the terminating zero, as n is at most 31.
  std::memset(o->name, 0, sizeof o->name);
  std::memcpy(o->name, name, n);
  o->score = value1;
  o->hitPoints = value2;
  o->aux = 0;
  o->homingTarget = static_cast<std::int32_t>(kScriptCheckWord);
  // The fields above must be set before this call, since the process function receives the object
  // at once. It may end the object, so the live flag is read again afterwards.
  if (ObjectProcessFn fn = Obj_GetProcessFunction(o->processCode)) fn(o, static_cast<std::int32_t>(o->stateFlags));
  return (o->stateFlags & kObjLive) ? o : nullptr;
}

const LevelPointList* World_GetLevelPoints() { return &g_points; }

void World_AddLevelPoint(std::int32_t id, std::int32_t cellX, std::int32_t cellY) {
  // The arrays hold ten entries, so this test keeps the index in range. Duplicate ids are not
  // filtered.
  if (g_points.count >= 10) return;
  const std::size_t i = static_cast<std::size_t>(g_points.count++);
  g_points.ids[i] = static_cast<std::uint16_t>(id);
  g_points.cellX[i] = static_cast<std::uint16_t>(cellX);
  g_points.cellY[i] = static_cast<std::uint16_t>(cellY);
}

void World_ClearLevelPoints() { g_points = LevelPointList{}; }

std::int32_t World_GetSelectedCharSlot() { return g_UpperHooks.selectedCharSlot(); }

ObjectHandle World_OwnHandleOfId(std::int32_t id) {
  // Id 0 is refused first, so it yields no handle even while the player id is itself 0.
  return id != 0 && id == World_GetPlayerId() ? World_GetPlayerHandle() : 0;
}

std::int32_t World_IsTimeReached() {
  const GameState* state = State_GetGameState();
  if (state == nullptr) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(state);
  if (bytes[kTimedSwitchOffset] == 0) return 0;
  std::uint32_t when = 0;
  // Offset 6989 is not a multiple of four, so the time is copied out instead of being read through
  // a cast pointer.
  std::memcpy(&when, bytes + kTimedSwitchTimeOffset, sizeof when);
  return static_cast<std::uint64_t>(std::time(nullptr)) >= when ? 1 : 0;
}

std::int32_t World_ItemGateOpen() { return 1; }

// The result is passed on unchanged: column << 16 | row, or -1 for no cell. Column 3 and row 5
// come back as 196613.
std::int32_t Path_StepToward(SceneObject* object, std::int32_t cellX, std::int32_t cellY, std::uint32_t flags) {
  return Path_FindFreeCellToward(object, cellX, cellY, flags);
}
