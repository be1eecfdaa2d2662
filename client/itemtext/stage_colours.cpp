// Stage colours (see stage_colours.h).

#include "client/itemtext/stage_colours.h"

#include "client/tables/game_state.h"
#include "client/tables/rules.h"

namespace {
constexpr std::int32_t kFirstWarStage = 3700, kLastWarStage = 3850;
constexpr std::int32_t kCities = 250;
constexpr std::int32_t kCityForceAt = 4;
constexpr std::int32_t kNoCityColour = 4;
}  // namespace

// Both ends count as war stages: 3700 gives city 0 and 3850 gives city 150.
std::int32_t State_CityCodeOfStage(std::int32_t stage) {
  return stage >= kFirstWarStage && stage <= kLastWarStage ? stage - kFirstWarStage : stage;
}

std::uint32_t State_GetStageForceColour(std::int32_t stage) {
  const std::int32_t city = State_CityCodeOfStage(stage);
  const GameState* gs = State_GetGameState();
  // The range check has to come before the index below, because a code outside the war range
  // passes through unchanged and can lie beyond the 250 entries.
  if (city < 0 || city >= kCities || gs == nullptr)
    return static_cast<std::uint32_t>(Tbl_GetCountryColor(kNoCityColour));
  return static_cast<std::uint32_t>(Tbl_GetCountryColor(gs->cities[city][kCityForceAt]));
}
