#pragma once
// What the sample game holds for the organisation NPC and the organisation-war NPC: the home
// city's soul set (the roles a player of stage 1 can take, DATA\SoulSet.txt), the role card
// (item 5054) and the texts of the organisation choice window and the seven war windows.

#include <string>
#include <vector>

#include "tools/samplegame/sample_screens.h"

namespace samplegame {

// DATA\SoulSet.txt: soul set 1 of stage 1 with four roles.
std::string SampleSoulSetTable();
// Item records appended to DATA\ITEM2.TXT: the role card.
std::string SampleOrgItems();
// Character records appended to DATA\PLAYERS.TXT: the roles' characters 2400 to 2403.
std::string SampleOrgCharacters();
// Shop records appended to DATA\SHOPDATA.TXT: the organisation-war NPC's service (shop 79).
std::string SampleOrgWarShop();
// Name-table texts of the organisation windows.
const std::vector<SampleText>& OrgNameTexts();

inline constexpr int kSampleRoleCard = 5054, kSampleSoulSetCity = 1;

}  // namespace samplegame
