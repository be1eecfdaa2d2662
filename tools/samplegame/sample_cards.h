#pragma once
// What the sample game holds for the incarnation card window (menu 109): twelve cards of every
// rank with faces (one card without a face of its own shows its NPC face), two card groups, the
// refine materials 15600..15605, the soul stone 15606 and the jade 15492, the page pictures and
// the texts of the four pages and the rules popup.

#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"
#include "tools/samplegame/sample_screens.h"

namespace samplegame {

inline constexpr int kSampleCardCount = 12;
inline constexpr int kSampleCardFirstId = 2150;  // card (and NPC) ids 2150..2161
inline constexpr int kSampleCardNoFace = 4;      // the card of this sequence has only an NPC face

// data\CardCollection.txt and data\CARDGROUP.txt, put into the entries before the boot tables'
// stand-in records.
void AddSampleCardFiles(std::vector<paktool::Entry>* entries);
// Character records appended to DATA\PLAYERS.TXT (the first card's mounted character).
std::string SampleCardCharacters();
// Item records appended to DATA\ITEM2.TXT.
std::string SampleCardItems();
// Name-table texts of the card window.
const std::vector<SampleText>& CardNameTexts();

// Plain pictures of the card pages: name, size and body colour (RGB565).
struct SampleCardPanel {
  std::string name;
  int width, height;
  unsigned short colour;
};
std::vector<SampleCardPanel> SampleCardPanels();

}  // namespace samplegame
