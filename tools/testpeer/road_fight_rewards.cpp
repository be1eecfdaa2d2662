// What the player earns on the sample road for defeating the passer-by (see road_fight.h): for
// now the fight itself is the reward.

#include "tools/testpeer/road_fight.h"

namespace testpeer {

std::vector<FightPush> RoadFightRewards(uint32_t, uint32_t) { return {}; }

}  // namespace testpeer
