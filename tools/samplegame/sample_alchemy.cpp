// The sample game's alchemy data, items and texts (see sample_alchemy.h).

#include "tools/samplegame/sample_alchemy.h"

#include "engine/platform/os/text.h"

namespace samplegame {

std::string SampleAlchemyFile() {
  return "; The alchemy modes: [N] a mode (0: everything), -p rate, -g price, -n/-m levels, + a table row.\r\n"
         "[0\r\n-p 5\r\n"
         "[1\r\n-g 1000\r\n-n 1\r\n-m 9\r\n"
         "[2\r\n-g 2000\r\n-n 1\r\n-m 9\r\n+ 1,2,3,4,5,6,7,8,9\r\n"
         "[3\r\n-g 3000\r\n-n 1\r\n-m 9\r\n+ 60\r\n+ 55\r\n+ 50\r\n+ 45\r\n+ 40\r\n+ 35\r\n+ 30\r\n+ 25\r\n+ 20\r\n"
         "[4\r\n-g 500\r\n-p 80\r\n"
         "[5\r\n-g 100\r\n-p 70\r\n"
         "[6\r\n-g 0\r\n";
}

std::string SampleAlchemyOptionFile() {
  return os::Big5("; The recipe book: [-iN]class,type,product=materials; [-sX key=display name.\r\n"
         "[-s]med=藥品\r\n[-s]arm=兵器\r\n[-s]tonic=補藥\r\n[-s]blade=刀劍\r\n[-s]stone=煉石\r\n"
         "[-i1]med,tonic,1042*2=1040*2,1041\r\n"
         "[-i2]med,tonic,1042=1040*3\r\n"
         "[-i3]med,stone,7715=7711,7712\r\n"
         "[-i4]arm,blade,1001=7711*2,1041*3\r\n");
}

std::string SampleAlchemyItems() {
  return "; The alchemy stones, charms and essences, two items to put in and a battle-skill scroll.\r\n"
         "[item]\r\ncode = 7711\r\nname = 949020\r\nsell = 1\r\n"
         "[item]\r\ncode = 7712\r\nname = 949021\r\nsell = 1\r\n"
         "[item]\r\ncode = 7713\r\nname = 949022\r\nsell = 1\r\n"
         "[item]\r\ncode = 7714\r\nname = 949023\r\nsell = 1\r\n"
         "[item]\r\ncode = 7715\r\nname = 949024\r\nsell = 1\r\n"
         "[item]\r\ncode = 7741\r\nname = 949025\r\nsell = 1\r\n"
         "[item]\r\ncode = 9843\r\nname = 949026\r\nsell = 1\r\n"
         "[item]\r\ncode = 9844\r\nname = 949027\r\nsell = 1\r\n"
         "[item]\r\ncode = 2250\r\nname = 949028\r\ntype = 0x1\r\nsell = 50\r\nlimit_level = 110\r\n"
         "[item]\r\ncode = 2251\r\nname = 949029\r\ntype = 0x4\r\nsell = 40\r\nlimit_level = 60\r\n"
         "[item]\r\ncode = 2252\r\nname = 949030\r\nsell = 1\r\n";
}

std::string SampleBattleSkillDismantling() {
  return "; The battle-skill scroll gives two level stones.\r\n"
         "[battleskill]\r\nitem = 2252\r\nget_item = 15481\r\nget_ratio = 100\r\nget_num = 2\r\n";
}

const std::vector<SampleText>& AlchemyNameTexts() {
  // 5000028, 5000029 and 5000052 (the plates and the rate) are named with the NPC services,
  // whose hub windows show them too.
  // The mode names are the captions of the form's 62-pixel tabs and 5000030 that of its start
  // button (the same picture): short enough to stand inside them.
  static const std::vector<SampleText> texts = {
      {5000026, "放入兩件同樣強化等級的相同裝備，#合成為強化等級高一級的裝備。#需要合成石一個。"},
      {5000027, "合一"},
      {5000030, "煉金"},
      {5000031, "從強化裝備中萃取精華。#選擇萃取石決定成功率。"},
      {5000032, "萃取"},
      {5000033, "煉金條件不足。"},
      {5000034, "金錢不足，無法煉金。"},
      {5000035, "煉金失敗。"},
      {5000036, "煉金成功！"},
      {5000037, "精煉"},
      {5000038, "以精煉符與精華強化裝備，#精華越多成功率越高。"},
      {5000039, "煉金失敗，材料消失了。"},
      {5000040, "把裝備分解成材料，#需要分解石一個。"},
      {5000041, "從配方書選擇配方，#放齊材料即可製作。"},
      {5000042, "分解"},
      {5000043, "配方"},
      {5000044, "配方書"},
      {5000045, "分類"},
      {5000046, "種類"},
      {5000047, "背包已滿，請先整理背包。"},
      {5000103, "伺服器忙碌中，請稍後再試。"},
      {5000111, "這件物品無法分解。"},
      {5005164, "拆戰技"},
      {5005165, "把戰技卷軸分解成戰技材料。"},
      {20141, "煉金失敗，物品損壞了。"},
      // The item tips of the items put in: the requirement heading and the enhancement bonus.
      {24002, "使用限制"},
      {24298, "強化加成"},
      {21479, "得到 %s %d 個。"},
      {949020, "武器精華"},
      {949021, "防具精華"},
      {949022, "萃取石"},
      {949023, "高級萃取石"},
      {949024, "合成石"},
      {949025, "分解石"},
      {949026, "武器精煉符"},
      {949027, "防具精煉符"},
      {949028, "玄鐵劍"},
      {949029, "玄鐵甲"},
      {949030, "戰技卷軸"},
  };
  return texts;
}

}  // namespace samplegame
