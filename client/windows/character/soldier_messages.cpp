// The soldier messages of the server (see soldier_messages.h).

#include "client/windows/character/soldier_messages.h"

#include <cstring>

#include "client/itemtext/tip_cache.h"
#include "client/tables/game_state.h"
#include "client/world/game_state_access.h"
#include "client/world/util_format.h"
#include "engine/platform/byte_reader.h"

namespace {

constexpr std::size_t kStrengthPartAt = 21, kStrengthWholeAt = 25;
constexpr std::int32_t kSoldierTipKind = 4;

}  // namespace

int Win_Soldier_OnFormation(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (payload == nullptr || length != 4) return 0;
  World_SetPlayerFormation(payload[0]);
  return 0;
}

int Win_Soldier_OnAiMode(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (payload == nullptr || length != 4) return 0;
  World_SetSoldierAiMode(payload[0]);
  return 0;
}

int Win_Soldier_OnSoldierBlock(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (payload == nullptr || length != static_cast<int>(kSoldierListBytes)) return 0;
  if (State_SetSoldierBlock(payload, kSoldierListBytes) == 0) return 0;
  ItemText_ClearTipCacheOfKind(kSoldierTipKind);
  return 0;
}

int Win_Soldier_OnSoldierEntry(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (payload == nullptr || length != static_cast<int>(kSoldierEntryBytes)) return 0;
  const std::int32_t place = static_cast<std::int32_t>(LoadLe32(payload));
  std::uint8_t* record = World_GetSoldier(place);
  std::uint8_t* fight = World_GetSoldierFightState(place);
  std::uint8_t* percent = World_GetSoldierFlagByte(place);
  if (place < 0 || record == nullptr || fight == nullptr || percent == nullptr) return 0;
  std::memcpy(record, payload + 4, kSoldierRecordBytes);
  std::memset(fight, 0, sizeof State_GetGameState()->soldierFightStates[0]);
  *percent = static_cast<std::uint8_t>(
      Win_Util_ScaleByRatio(100, LoadLe32(record + kStrengthPartAt), LoadLe32(record + kStrengthWholeAt)));
  return 0;
}
