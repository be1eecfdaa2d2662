// The sample game's resource layouts (see sample_layouts.h).

#include "tools/samplegame/sample_layouts.h"

#include "engine/platform/os/text.h"

namespace samplegame {

namespace {

const std::vector<SampleText> kLayoutNames = {
    // The assistant's tabs.
    {20878, "打怪"}, {20888, "補給"}, {20879, "買賣"}, {20892, "部下"}, {21488, "隊伍"},
    // The layout controls' titles.
    {20880, "自動打怪"}, {20881, "攻擊技能"}, {20882, "魔力下限"}, {20883, "自動補血"}, {20884, "補血藥水"},
    {20885, "輔助技能"}, {20886, "標記物品"}, {20887, "自動召喚"}, {20889, "召喚數量"}, {20890, "自動復活"},
    {20891, "復活方式"}, {20893, "原地復活"}, {20895, "回城復活"}, {20896, "隊伍輔助"},
    // The layout editor's buttons.
    {20897, "關閉"}, {20898, "重讀"}, {20899, "存檔"},
};

// One block of key lines.
std::string Block(const char* head, std::initializer_list<const char*> lines) {
  std::string s = std::string(head) + "\r\n";
  for (const char* line : lines) s += std::string(line) + "\r\n";
  return s + "\r\n";
}

std::string Page(int number, const std::string& controls) {
  const std::string n = std::to_string(number);
  std::string s = "[CLASS]\r\nID=CLASSID_GAMEASSISTANTPAGE" + n + "\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\n" +
                  "Width=480\r\nHeight=520\r\nOnMain=CB_GA_Menu\r\n\r\n";
  return s + controls;
}

std::string Check(int id, int x, int y, int title) {
  return "[BASE]\r\nID=" + std::to_string(id) + "\r\nTitle=*" + std::to_string(title) + "\r\nX=" + std::to_string(x) +
         "\r\nY=" + std::to_string(y) + "\r\nCustom=CUSTOM_CHECKBOX\r\n\r\n";
}

std::string Slot(int id, int x, int y, const char* param, int key, int page) {
  std::string s = "[BASE]\r\nID=" + std::to_string(id) + "\r\nX=" + std::to_string(x) + "\r\nY=" + std::to_string(y) +
                  "\r\nCustom=CUSTOM_DROPBOX\r\nParam=" + param + "\r\n";
  if (key != 0) s += "Param2=" + std::to_string(key) + "\r\n";
  return s + "OnCreate=GameAssistant_OnCreatePage" + std::to_string(page) + "\r\nOnClick=GameAssistant_OnClickPage" +
         std::to_string(page) + "\r\n\r\n";
}

std::string Label(int id, int x, int y, int title) {
  return "[BASE]\r\nID=" + std::to_string(id) + "\r\nTitle=*" + std::to_string(title) + "\r\nX=" + std::to_string(x) +
         "\r\nY=" + std::to_string(y) + "\r\nCustom=CUSTOM_STATIC\r\nFont=fontSMALL\r\nColor=clrFONT_WHITE\r\n\r\n";
}

// A combo of width 80 and height 18 and its items (titles given as texts).
std::string Combo(int id, int x, int y, const char* title, std::initializer_list<std::pair<int, const char*>> items) {
  std::string children;
  for (const auto& [child, text] : items) children += (children.empty() ? "" : ",") + std::to_string(child);
  std::string s = "[BASE]\r\nID=" + std::to_string(id) + "\r\nTitle=" + title + "\r\nX=" + std::to_string(x) +
                  "\r\nY=" + std::to_string(y) +
                  "\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=80\r\nHeight=18\r\nCustom=CUSTOM_COMBO\r\nChild=" + children +
                  "\r\n\r\n";
  for (const auto& [child, text] : items)
    s += "[BASE]\r\nID=" + std::to_string(child) + "\r\nTitle=" + text + "\r\nCustom=CUSTOM_COMBO_CHILD\r\n\r\n";
  return s;
}

std::string EditorButton(int id, int x, int title) {
  return "[BASE]\r\nID=" + std::to_string(id) + "\r\nTitle=*" + std::to_string(title) + "\r\nX=" + std::to_string(x) +
         "\r\nY=410\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=60\r\nHeight=22\r\nAttrib=RBATTRIB_SHOW_WORKRANGE|"
         "RBATTRIB_SHOW_TITLE\r\nColor=RGB(40,60,110)\r\nCustom=CUSTOM_BUTTON\r\nOnMain=ResourceControlLoop\r\n\r\n";
}

}  // namespace

std::string SampleLayoutFile() {
  std::string s = "# The assistant's pages and the layout editor.\r\n\r\n";
  s += Page(1, Check(101, 40, 100, 20880) + Label(9001, 40, 140, 20881) + Slot(102, 40, 160, "PARAM_ONLY_SKILL", 0, 1) +
                   Slot(1021, 84, 160, "PARAM_ONLY_SKILL", 0, 1) + Slot(1022, 128, 160, "PARAM_ONLY_SKILL", 0, 1) +
                   Label(9002, 40, 220, 20882) + Combo(103, 140, 218, "30%", {{1031, "10%"}, {1032, "30%"}, {1033, "50%"}}) +
                   Combo(113, 240, 218, "1", {{1131, "1"}, {1132, "2"}, {1133, "3"}}));
  s += Page(2, Check(6000, 40, 100, 20883) + Label(9003, 40, 140, 20884) +
                   Slot(90, 40, 160, "PARAM_ONLY_ITEM|PARAM_ONLY_KEY", 1, 2) + Label(9004, 40, 220, 20885) +
                   Slot(6001, 40, 240, "PARAM_ONLY_SKILL", 0, 2) + Slot(6002, 84, 240, "PARAM_ONLY_SKILL", 0, 2));
  s += Page(3, Label(9005, 40, 100, 20886) + Slot(101, 40, 120, "PARAM_ONLY_ITEM", 0, 3));
  s += Page(4, Check(1000, 40, 100, 20887) + Slot(1001, 40, 130, "PARAM_ONLY_ITEM", 0, 4) +
                   Label(9006, 40, 190, 20889) + Combo(1004, 140, 188, "1", {{1041, "1"}, {1042, "2"}, {1043, "3"}}));
  s += Page(5, Check(2100, 40, 100, 20890) + Label(9007, 40, 140, 20891) +
                   Combo(2101, 140, 138, "", {{2102, "*20893"}, {2103, "*20895"}}) + Label(9008, 40, 220, 20896) +
                   Slot(2001, 40, 240, "PARAM_ONLY_SKILL", 0, 5) + Slot(2002, 84, 240, "PARAM_ONLY_SKILL", 0, 5));
  s += Block("[CLASS]", {"ID=CLASSID_RESOURCEEDIT", "X=20", "Y=120", "Style=RBSTYLE_WIDTH_HEIGHT", "Width=300",
                         "Height=440", "Attrib=RBATTRIB_SHOW_WORKRANGE", "Color=RGB(16,24,48)", "OnMain=ResourceEditLoop"});
  s += EditorButton(101, 20, 20897) + EditorButton(102, 120, 20898) + EditorButton(103, 220, 20899);
  return os::Big5(s);
}

std::string SampleIdSetFile() {
  return "# Ids the assistant's key slots accept.\r\n"
         "1:i1010\r\n"
         "2:i1001-1003,m1-2\r\n"
         "3:c1,m2\r\n";
}

const std::vector<SampleText>& LayoutNameTexts() { return kLayoutNames; }

}  // namespace samplegame
