#pragma once
// What the sample game holds for the item mall's card draw, the generals collection (menu 98)
// and the faith window (menu 111): the two draw pools (data\CARDCOLLECTIONDRAW.txt) and their
// tickets 15607 and 15608, thirty generals (eight named) with portraits and rarity frames (data\General.txt,
// data\General_Set.txt: generals 1 and 2 both give +5 to the first attribute), the panels'
// pictures and animation frames, and the texts of the three windows.

#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"
#include "tools/samplegame/sample_cards.h"
#include "tools/samplegame/sample_screens.h"

namespace samplegame {

inline constexpr int kSampleGeneralCount = 8;   // named, with set bonuses
inline constexpr int kSampleGeneralCodes = 30;  // codes in data\General.txt

// The draw pools and the generals' tables, put into the entries before the boot tables'
// stand-in records.
void AddSampleDrawFiles(std::vector<paktool::Entry>* entries);
// Item records appended to DATA\ITEM2.TXT (the two tickets).
std::string SampleDrawItems();
const std::vector<SampleText>& DrawNameTexts();
std::vector<SampleCardPanel> SampleDrawPanels();

}  // namespace samplegame
