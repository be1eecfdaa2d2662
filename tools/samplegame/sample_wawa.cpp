#include "tools/samplegame/sample_wawa.h"

#include <cstdio>

namespace samplegame {

std::string SampleWawaItems() {
  // Wawa items: the type key names the slots they fit (0x4 helmet, 0x2 armour, 0x1 weapon).
  return "; The wawa panels' items: a hat, a cloak and a charm for the companion's slots.\r\n"
         "[item]\r\ncode = 2800\r\nname = 956001\r\nwawa_only = 1\r\ntype = 0x4\r\nsell = 1\r\n"
         "[item]\r\ncode = 2801\r\nname = 956002\r\nwawa_only = 1\r\ntype = 0x2\r\nsell = 1\r\n"
         "[item]\r\ncode = 2802\r\nname = 956003\r\nwawa_only = 1\r\ntype = 0x1\r\nsell = 1\r\n";
}

std::string SampleGameConstants() {
  // The job-type count decides which job buttons character creation offers.
  return "; The sample game's constants: set-value record 4 offers the job-6 button in character creation.\r\n"
         "[set_val]\r\ncode = 4\r\nsetgameMAX_JOB_TYPE = " + std::to_string(kSampleJobOfferValue) + "\r\n";
}

const std::vector<SampleText>& WawaNameTexts() {
  static const std::vector<SampleText> texts = {
      {956001, "夥伴頭盔"}, {956002, "夥伴披風"}, {956003, "夥伴護符"},
      {5005114, "切換太頻繁，請稍候再試。"}, {21349, "顯示或隱藏這個部位"},
  };
  return texts;
}

std::vector<SampleWawaPanel> SampleWawaPanels() {
  std::vector<SampleWawaPanel> p;
  char name[64];
  // The panels' titles are black (colour 9): a mid-tone body (luma about 100) keeps them readable.
  for (int job = 0; job <= 6; ++job)
    for (int sex = 1; sex <= 2; ++sex) {
      const unsigned short body = static_cast<unsigned short>(sex == 1 ? 0x6B6D + job * 0x0021 : 0x8A51 + job * 0x0021);
      std::snprintf(name, sizeof name, "Shape\\Menu\\CharWawaItem%02d_%02dA_1.SHP", job, sex);
      p.push_back({name, 172, 260, body});
      std::snprintf(name, sizeof name, "Shape\\Menu\\CharWawaItem%02d_%02d_1.SHP", job, sex);
      p.push_back({name, 172, 260, body});
    }
  p.push_back({"Shape\\Menu\\btnVert_01.SHP", 13, 27, 0x4208});
  p.push_back({"Shape\\Menu\\btnVert_02.SHP", 13, 27, 0x07E0});
  // The master switch's two looks, each with its pressed frame after it.
  p.push_back({"Shape\\Menu\\btn_adv_enh05.SHP", 34, 34, 0xFD20});
  p.push_back({"Shape\\Menu\\btn_adv_enh06.SHP", 34, 34, 0xC380});
  p.push_back({"Shape\\Menu\\btn_adv_enh07.SHP", 34, 34, 0x52AA});
  p.push_back({"Shape\\Menu\\btn_adv_enh08.SHP", 34, 34, 0x3186});
  // The hat's, the cloak's and the charm's icons are drawn with the screens' pictures.
  return p;
}

}  // namespace samplegame
