#pragma once
// The sample game's item, magic and character tables (DATA\ITEM.TXT with its extension
// DATA\ITEM2.TXT, DATA\MAGIC.TXT with DATA\MAGIC_EXP.TXT, DATA\PLAYERS.TXT): the weapon the
// road's player carries, a bow and its arrows, a potion that casts, a companion item, and the
// skill the player casts, each with an effect block; the player's kind and the passer-by's.

#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"

namespace samplegame {

// The sword the road's player carries (game-state word 2897) and the skill it casts.
inline constexpr int kSampleWeapon = 1001;
inline constexpr int kSampleSkill = 1;
// The character kinds of DATA\PLAYERS.TXT: the first job's (the road's player) and the
// passer-by's (its body code, the figure's), with the name-table texts that name them.
inline constexpr int kSampleJobKind = 1;
inline constexpr int kSampleJobNameText = 20004;  // the name of job 1
inline constexpr int kSamplePasserByKind = 12;
inline constexpr int kSamplePasserByNameText = 60012;

std::string SampleItemTable();
// The assistant's supplies: the items (arrows, recruits, restore items, graded loot), shop 51's
// record and the two definition texts of the trade lists (DATA\AutoSet_BuyItem.txt,
// DATA\AutoSet_SellItem.txt).
std::string SampleAssistantSupplyItems();
std::string SampleAssistantSupplyShop();
std::string SampleAssistantBuyList();
std::string SampleAssistantSellList();
std::string SampleItemTable2();
std::string SampleMagicTable();
std::string SampleMagicTable2();
std::string SamplePlayersTable();
// The conversations: the script functions and the village chief's talk (step 12).
std::string SampleScriptFuncTable();
std::string SampleNpcTalkTable();
// The gambling house dealer's conversation (appended to the NPC talk table).
std::string SampleDealerTalkTable();
// The officer titles: the commoner's title every character holds before an office.
std::string SampleOfficerTable();
// Adds the table files to `entries`.
void SampleRecordTables(std::vector<paktool::Entry>* entries);

}  // namespace samplegame
