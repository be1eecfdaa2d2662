#pragma once
// What the sample game holds for the assistant's buffs and remedies: the status file
// data\ai_status_item.txt (which item or magic helps against which effect), the attack-up potion
// it lists as a buff, the cure item the road's poison calls for and the potion the road's
// assistant script drinks, and the profile with which the road's first character keeps itself
// cured and invites the road's visitor (written by ui_probe's `assistprofile`).

#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"
#include "tools/samplegame/sample_screens.h"

namespace samplegame {

// The cure of the poison (key ~POI), an item used at once on the user.
inline constexpr int kSampleCureItem = 2501;
inline constexpr int kSampleCureName = 961000;
// The assistant script's potion below 30% of the hit points, used at once on the user.
inline constexpr int kSampleHealItem = 2502;
inline constexpr int kSampleHealName = 961001;
// The attack-up potion (key ATK): the status file's buff, used at once on the user.
inline constexpr int kSampleMightItem = 2503;
inline constexpr int kSampleMightName = 961002;

// data\ai_status_item.txt, put into the entries.
void AddSampleAssistFiles(std::vector<paktool::Entry>* entries);
// The status file's text.
std::string SampleStatusItemFile();
// Item records appended to DATA\ITEM2.TXT.
std::string SampleAssistItems();
// Name-table texts of the assistant's items.
const std::vector<SampleText>& AssistNameTexts();

// A profile for the character characterName (Big5) in directory's Profile folder: the load's
// defaults, with `cure` the cure item first in the self-buff list (buff flag 0x1), with `invite`
// the automatic party invitations on (run flag 0x800000, the invitation's flag 1).
bool WriteRoadAssistProfile(const std::string& directory, const char* characterName, bool cure, bool invite,
                            bool revive = false);

}  // namespace samplegame
