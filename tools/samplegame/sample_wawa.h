#pragma once
// What the sample game holds for the wawa equipment panels (menus 83 and 84) and the sparkling
// job buttons of character creation: three wawa items (2800 a hat for the helmet slots, 2801 a
// cloak for the armour slots, 2802 a charm for the weapon slots) with their pictures, the panels'
// pictures for every job and sex, the part switches and the master switch, their texts, and the
// game constants' set-value record 4, whose job-type count 5 makes creation offer the job-6 button.

#include <string>
#include <vector>

#include "tools/samplegame/sample_screens.h"

namespace samplegame {

inline constexpr int kSampleWawaHat = 2800, kSampleWawaCloak = 2801, kSampleWawaCharm = 2802;
// The job-type count of set-value record 4 in the sample game.
inline constexpr int kSampleJobOfferValue = 5;

// Item records appended to DATA\ITEM2.TXT.
std::string SampleWawaItems();
// Data\Modify_data.txt: set-value record 4.
std::string SampleGameConstants();
// Name-table texts of the panels and the items.
const std::vector<SampleText>& WawaNameTexts();

// Plain pictures: name, size and body colour (RGB565).
struct SampleWawaPanel {
  std::string name;
  int width, height;
  unsigned short colour;
};
std::vector<SampleWawaPanel> SampleWawaPanels();

}  // namespace samplegame
