#pragma once
// What the sample game holds for the soul card window (menu 95) and the soul upgrade window
// (menu 110): the soul cards and book materials (tools/common/sample_soul.h) with their items,
// item-level records and icons, the equipment book's sample entries, the windows' pictures and
// texts.

#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"
#include "tools/samplegame/sample_cards.h"
#include "tools/samplegame/sample_screens.h"

namespace samplegame {

// data\ItemLevel.txt.
void AddSampleSoulFiles(std::vector<paktool::Entry>* entries);
// Appends the book's sample entries to data\EQUIPBOOK.txt (after the boot tables' entries).
void AppendSampleSoulBook(std::vector<paktool::Entry>* entries);
// Item records appended to DATA\ITEM2.TXT.
std::string SampleSoulItems();
// Name-table texts of the two windows.
const std::vector<SampleText>& SoulNameTexts();
// Plain pictures of the two windows and the items' icons.
std::vector<SampleCardPanel> SampleSoulPanels();

}  // namespace samplegame
