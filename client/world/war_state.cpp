// The war state the map objects follow (see war_state.h).

#include "client/world/war_state.h"

#include <cstring>

#include "client/tables/game_state.h"
#include "engine/resource/shape_names.h"

namespace {

// Answers from two words of the game state whether the war is raised, lowered or locked, looks up
// the war flag's shapes and hands out a scene's first war event once. The words are read afresh on
// each call. World_ResetWarState has to run at each scene reset to arm that event again.
bool g_firstWarEventTaken = false;

std::int32_t WarStateWord(std::size_t at) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(State_GetGameState());
  std::int32_t v = 0;
  // The offsets are odd, so the word is copied instead of read through a pointer. Without a game
  // state it reads as 0, which means lowered and not locked.
  if (s != nullptr) std::memcpy(&v, s + at, sizeof v);
  return v;
}

}  // namespace

std::int32_t World_IsWarRaised() { return WarStateWord(kWarWordAt) != 0 && (WarStateWord(kWarFlagWordAt) & 1) ? 1 : 0; }
std::int32_t World_IsWarLowered() { return World_IsWarRaised() ? 0 : 1; }
std::int32_t World_IsWarLocked() { return WarStateWord(kWarWordAt) != 0 && WarStateWord(kWarFlagWordAt) < 0 ? 1 : 0; }

std::int32_t World_WarFlagShape(std::int32_t kind, std::int32_t* cover) {
  if (cover != nullptr) *cover = -1;
  switch (kind) {
    case 1: return Shape_LookupName("Shape\\stg02\\a090_01.shp");
    case 2: return Shape_LookupName("Shape\\stg02\\a089_01.shp");
    case 3: return Shape_LookupName("Shape\\stg02\\a088_01.shp");
    default:
      if (cover != nullptr) *cover = Shape_LookupName("Shape\\stg02\\cover\\a124_01.SHP");
      return Shape_LookupName("Shape\\stg02\\a091_01.shp");
  }
}

std::int32_t World_TakeFirstWarEvent() {
  if (g_firstWarEventTaken) return 0;
  g_firstWarEventTaken = true;
  return 1;
}

void World_ResetWarState() {
  g_firstWarEventTaken = false;
  auto* s = reinterpret_cast<std::uint8_t*>(State_GetGameState());
  if (s == nullptr) return;
  // Negative as a signed word and with bit 0 clear: locked once the war word is set, and not
  // raised.
  const std::uint32_t locked = 0x80000000u;
  std::memcpy(s + kWarFlagWordAt, &locked, sizeof locked);
}
