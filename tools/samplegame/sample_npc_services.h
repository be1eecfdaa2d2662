#pragma once
// What the sample game holds for the NPC services beside the shop entrance: the service NPC
// (shop 61, goods sold under a name), the ferryman (shop 62) with seven paid destinations, the
// organisation's NPC (shop 63), the soldier cards the services work on, the conversion and
// exchange items with their materials (48721 to 48725, 5890), a level-up record and the
// texts of the service windows, the NPC bar and the organisation bar.

#include <string>
#include <vector>

#include "tools/samplegame/sample_screens.h"

namespace samplegame {

// Item records appended to DATA\ITEM2.TXT.
std::string SampleNpcServiceItems();
// Shop records appended to DATA\SHOPDATA.TXT (shops 61 to 63).
std::string SampleNpcServiceShops();
// Teleport records appended to DATA\Teleport.txt (record 2: the ferryman's destinations).
std::string SampleNpcServiceTeleports();
// DATA\CNPCJobUp.txt.
std::string SampleJobUpTable();
// Name-table texts of the service windows.
const std::vector<SampleText>& NpcServiceNameTexts();

inline constexpr int kSampleServiceShop = 61, kSampleFerryShop = 62, kSampleOrgShop = 63;
inline constexpr int kSampleServiceGood = 2200, kSampleServiceGoodB = 2201, kSampleServiceCard = 2202,
                     kSampleCharmCard = 2203, kSampleRaisedCard = 2204;

}  // namespace samplegame
