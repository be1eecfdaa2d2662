#pragma once
// The sample game's item and magic tables (DATA\ITEM.TXT with its extension DATA\ITEM2.TXT,
// DATA\MAGIC.TXT with DATA\MAGIC_EXP.TXT): the weapon the road's player carries, a bow and its
// arrows, a potion that casts, a companion item, and the skill the player casts, each with an
// effect block.

#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"

namespace samplegame {

// The sword the road's player carries (game-state word 2897) and the skill it casts.
inline constexpr int kSampleWeapon = 1001;
inline constexpr int kSampleSkill = 1;

std::string SampleItemTable();
std::string SampleItemTable2();
std::string SampleMagicTable();
std::string SampleMagicTable2();
// Adds the four files to `entries`.
void SampleRecordTables(std::vector<paktool::Entry>* entries);

}  // namespace samplegame
