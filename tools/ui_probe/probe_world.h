#pragma once
// The party block and the minimap as the probe shows them: the leader, designee and each used
// slot (id, name, HP and MP percent, position, map, state, whether its object is in view); the
// minimap's picture, scales, click state, walk target (the last marker follows the walking player, so it is left out).

#include <string>

namespace uiprobe {

std::string DescribeParty();
std::string DescribeMinimap();

}  // namespace uiprobe
