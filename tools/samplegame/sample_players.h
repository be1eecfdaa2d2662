#pragma once
// What the sample game holds for the other players' boards, the missions window and the boss
// information window: their texts and the MISSION table of the road's quests (1 to 13, the
// road's 12 active missions and one finished quest, each with three steps).

#include <string>
#include <vector>

#include "tools/samplegame/sample_screens.h"

namespace samplegame {

// DATA\MISSION.TXT: quests 1 to 13.
std::string SampleMissionTable();
// Name-table texts of the three windows and the quests.
const std::vector<SampleText>& PlayerNameTexts();

}  // namespace samplegame
