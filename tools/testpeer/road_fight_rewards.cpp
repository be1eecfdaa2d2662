// What the player earns on the sample road for defeating the passer-by (see road_fight.h): the
// road's rewards and the village chief's party invitation.

#include "tools/testpeer/road_fight.h"
#include "tools/testpeer/sample_road.h"

namespace testpeer {

std::vector<FightPush> RoadFightRewards(uint32_t playerId, uint32_t, const RoadStanding& before) {
  std::vector<FightPush> out;
  for (RoadPush& push : SampleRoadRewards(playerId, before)) out.push_back({push.code, std::move(push.payload)});
  return out;
}

}  // namespace testpeer
