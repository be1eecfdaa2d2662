#pragma once
// What the sample game holds for the hermetic soldiers form: the soldier change rule of the
// service NPC's soldier card.

#include <string>

namespace samplegame {

// DATA\CNPC_ChangeItem.txt: two soldier cards 2202 (soldier 7) of level 5 or more change into the
// elite card 2204, with a refining stone (48725) in the bag.
std::string SampleChangeItemTable();

inline constexpr int kSampleHermeticSoldier = 2202, kSampleHermeticResult = 2204, kSampleHermeticStone = 48725;
inline constexpr int kSampleHermeticLevel = 5;

}  // namespace samplegame
