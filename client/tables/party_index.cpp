// The party slot of a character: which of the ten party entries of the game state names it.

#include <cstdint>
#include <cstring>

#include "client/tables/game_state.h"

namespace {
constexpr std::int32_t kLastPlayerId = 7200000;
constexpr std::size_t kPartySwitchOffset = 115592;
}  // namespace

// 1..10 when the id is a player of one of the ten party entries while the party switch is on;
// else 0.
std::int32_t State_GetPartyIndex(std::int32_t id) {
  const GameState* g = State_GetGameState();
  if (g == nullptr || id <= 0 || id > kLastPlayerId) return 0;
  std::int32_t partySwitch;
  std::memcpy(&partySwitch, reinterpret_cast<const std::uint8_t*>(g) + kPartySwitchOffset, 4);
  if (partySwitch == 0) return 0;
  for (std::int32_t i = 0; i < 10; ++i) {
    std::int32_t member;
    std::memcpy(&member, g->party[i], 4);
    if (member == id) return i + 1;
  }
  return 0;
}
