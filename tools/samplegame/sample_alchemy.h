#pragma once
// What the sample game holds for the alchemy form at the crafting NPC: Data\Alchemy.txt with the
// six modes' prices, level ranges and per-level tables, Data\Alchemy_Option.txt with a recipe
// book of two classes, the stones, charms and essences the modes use (7711-7715, 7741, 9843,
// 9844), two high-level items to put in, a battle-skill item with its dismantling entry, and
// the form's and the browser's texts.

#include <string>
#include <vector>

#include "tools/samplegame/sample_screens.h"

namespace samplegame {

std::string SampleAlchemyFile();
std::string SampleAlchemyOptionFile();
// Item records appended to DATA\ITEM2.TXT.
std::string SampleAlchemyItems();
// data\BattleSkillDismantling.txt: the battle-skill item's entry.
std::string SampleBattleSkillDismantling();
const std::vector<SampleText>& AlchemyNameTexts();

// Items the road and the scenarios use.
inline constexpr int kSampleAlchemyBlade = 2250;  // a weapon of limit level 110
inline constexpr int kSampleAlchemyMail = 2251;   // an armour of limit level 60
inline constexpr int kSampleSkillScroll = 2252;   // a battle-skill item that can be dismantled

}  // namespace samplegame
