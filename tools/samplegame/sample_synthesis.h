#pragma once
// What the sample game holds for synthesis at the crafting NPC and the NPC service hub: the
// synthesis table (a make recipe, an item recipe and a third recipe the road teaches later),
// its ingredients, results and charm 9941, and the texts of the synthesis window, the picker's
// tabs and the service hub.

#include <string>
#include <vector>

#include "tools/samplegame/sample_screens.h"

namespace samplegame {

// DATA\Composite_Table.txt.
std::string SampleCompositeTable();
// Item records appended to DATA\ITEM2.TXT.
std::string SampleSynthesisItems();
// Name-table texts of the synthesis and service windows.
const std::vector<SampleText>& SynthesisNameTexts();

// The road's recipes and items (the codes the road and the scenarios use).
inline constexpr int kSampleMakeRecipe = 1, kSampleItemRecipe = 2, kSampleLateRecipe = 3;
inline constexpr int kSampleHerb = 1040, kSampleOre = 1041, kSampleTonic = 1042, kSampleCharm = 9941;

}  // namespace samplegame
