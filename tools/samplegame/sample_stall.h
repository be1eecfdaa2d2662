#pragma once
// What the sample game holds for the stalls: the texts of the own stall's set-up and running
// windows, the stall visit and the stall messages (their pictures are drawn with the screens').

#include <vector>

#include "tools/samplegame/sample_screens.h"

namespace samplegame {

// Name-table texts of the stall windows and their refusals.
const std::vector<SampleText>& StallNameTexts();

}  // namespace samplegame
