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
    // The assistant window's own controls: title, labels, choices and buttons.
    {20901, "自動回答組隊"}, {20902, "不接受"}, {20903, "接受"}, {20904, "全部接受"}, {20905, "血量低於時"},
    {20906, "自動撿取物品"}, {20907, "只撿自己的物品"}, {20908, "關"}, {20909, "開"}, {20912, "部下血量低於"},
    {20913, "時補血"}, {20914, "自動邀請組隊"}, {20918, "體力不足時"}, {20921, "被圍攻時使用範圍技能"},
    {20922, "補給設定"}, {20924, "背包滿時回城"}, {20925, "部下不足時回城"}, {20926, "部下下限"},
    {20927, "買賣設定"}, {20928, "自動購買補給"}, {20929, "自動繳稅"}, {20932, "掛機地點："},
    {20933, "保留"}, {20934, "出售"}, {20935, "出售並丟棄"}, {20936, "保留"}, {20937, "出售"},
    {20938, "丟棄"}, {20939, "設為"}, {20940, "顯示"}, {20942, "只打指定怪物"}, {20943, "優先攻擊首領"},
    {20944, "逃離首領"}, {20945, "每次出售上限"}, {20951, "只邀請名單中的人"}, {20952, "邀請名單"},
    {20953, "名字"}, {20954, "加入"}, {20955, "移除"}, {20956, "選入"}, {20957, "名單中已有這個名字"},
    {20958, "指定打王"}, {20959, "首領名單"}, {20960, "附近怪物"}, {20961, "背包保留格數"},
    {20965, "稅率上限"}, {20966, "搜尋"}, {20967, "名稱"}, {20968, "搜尋結果"},
    {5020000, "定點守王"}, {5020003, "自動喊話"}, {5020004, "丟棄標記物品"}, {5020008, "輔助攻擊"},
    {5020009, "瞬移到目標"}, {5020010, "跟隨隊長"}, {5020014, "低於"}, {5020015, "時"},
    {5020016, "回城"}, {5020017, "下線"}, {5020018, "繼續"}, {5020019, "停止"}, {5020020, "體力保護"},
    {5020021, "死亡後回城"}, {5020023, "定時輔助"}, {5020024, "斷線重連"}, {5020034, "保持隊形"},
    {5020035, "隊長橫"}, {5020036, "縱"}, {5020037, "自己橫"}, {5020038, "縱"}, {5020039, "圍繞隊長"},
    {5020052, "範圍左界"}, {5020053, "範圍右界"}, {5020054, "巡迴全圖"}, {5020055, "自動復原部下"},
    {5020056, "部下攻擊目標"}, {5030008, "自動學技能"}, {5030009, "加點"}, {5030010, "其次"},
    {5030014, "等級"}, {5030016, "保存設定"}, {5030017, "自動擺攤"}, {5030018, "能量設定"},
    {5030020, "跟隨線"}, {5030022, "每"}, {5030023, "秒"}, {5030024, "自動繞路"}, {5030025, "用隊長傳送卷"},
    {5040026, "收兵範圍"}, {5040027, "格"}, {5040028, "戰士"}, {5040029, "弓手"},
    {5040030, "法師"}, {5040031, "醫生"}, {5040032, "刺客"}, {5040033, "其他"},
    {5040034, "部下自動出戰"}, {5040035, "自動練兵"}, {5040036, "攻"}, {5040037, "防"}, {5040038, "血"},
    {5040039, "速"}, {5040040, "命中"}, {5040041, "閃避"}, {5040042, "以下丟棄"}, {5040043, "暴擊"},
    {5040044, "步兵"}, {5040045, "騎兵"}, {5040046, "兵種"}, {5040047, "背包保留"}, {5040050, "等級下限"},
    {5040051, "手動篩選"}, {5040053, "原地掛機"}, {5040054, "隊伍分享"}, {5040055, "隊伍說明："},
    {5040056, "隊長喊話即可指揮"},
};

// One block of key lines.
std::string Block(const char* head, std::initializer_list<const char*> lines) {
  std::string s = std::string(head) + "\r\n";
  for (const char* line : lines) s += std::string(line) + "\r\n";
  return s + "\r\n";
}

std::string Page(int number, const std::string& controls) {
  const std::string n = std::to_string(number);
  // The page's picture is its pale ground under the window's title and tabs.
  std::string s = "[CLASS]\r\nID=CLASSID_GAMEASSISTANTPAGE" + n + "\r\nStyle=RBSTYLE_WIDTH_HEIGHT|RBSTYLE_SHAPE\r\n" +
                  "Width=480\r\nHeight=540\r\nShape=Shape\\Menu\\AssistPageBG.SHP\r\nOnMain=CB_GA_Menu\r\n\r\n";
  return s + controls;
}

// A check box titled by a text id ("*id") or by its own words.
// The page's callbacks: the create one shows the stored value, the click one stores the change.
std::string PageCallbacks(int page) {
  return "OnCreate=GameAssistant_OnCreatePage" + std::to_string(page) + "\r\nOnClick=GameAssistant_OnClickPage" +
         std::to_string(page) + "\r\n";
}

std::string Check(int id, int x, int y, const std::string& title, int page) {
  return "[BASE]\r\nID=" + std::to_string(id) + "\r\nTitle=" + title + "\r\nX=" + std::to_string(x) +
         "\r\nY=" + std::to_string(y) + "\r\nCustom=CUSTOM_CHECKBOX\r\n" + PageCallbacks(page) + "\r\n";
}
std::string Check(int id, int x, int y, int title, int page) {
  return Check(id, x, y, "*" + std::to_string(title), page);
}

std::string Slot(int id, int x, int y, const char* param, int key, int page) {
  std::string s = "[BASE]\r\nID=" + std::to_string(id) + "\r\nX=" + std::to_string(x) + "\r\nY=" + std::to_string(y) +
                  "\r\nCustom=CUSTOM_DROPBOX\r\nParam=" + param + "\r\n";
  if (key != 0) s += "Param2=" + std::to_string(key) + "\r\n";
  return s + PageCallbacks(page) + "\r\n";
}

// A title on the page's pale ground, black as the page's own labels.
std::string Label(int id, int x, int y, int title) {
  return "[BASE]\r\nID=" + std::to_string(id) + "\r\nTitle=*" + std::to_string(title) + "\r\nX=" + std::to_string(x) +
         "\r\nY=" + std::to_string(y) + "\r\nCustom=CUSTOM_STATIC\r\nFont=fontSMALL\r\nColor=clrFONT_BLACK2\r\n\r\n";
}

// A combo of width 80 and height 18 and its items (titles given as texts); its items open below
// it, one combo height each.
std::string Combo(int id, int x, int y, const char* title, std::initializer_list<std::pair<int, const char*>> items,
                  int page, int width = 80, int height = 18) {
  std::string children;
  for (const auto& [child, text] : items) children += (children.empty() ? "" : ",") + std::to_string(child);
  std::string s = "[BASE]\r\nID=" + std::to_string(id) + "\r\nTitle=" + title + "\r\nX=" + std::to_string(x) +
                  "\r\nY=" + std::to_string(y) +
                  "\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=" + std::to_string(width) + "\r\nHeight=" + std::to_string(height) +
                  "\r\nCustom=CUSTOM_COMBO\r\nChild=" + children +
                  "\r\n" + PageCallbacks(page) + "\r\n";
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
  // Each page's layout controls sit in the room its code-built controls leave free, and an
  // opened combo's items too: page 1's MP row stands beside the "only listed monsters" check,
  // its items (16 high) ending above the skill selectors' row at 416.
  s += Page(1, Check(101, 40, 118, "技能攻擊", 1) + Label(9001, 40, 140, 20881) + Slot(102, 40, 156, "PARAM_ONLY_SKILL", 0, 1) +
                   Slot(1021, 84, 156, "PARAM_ONLY_SKILL", 0, 1) + Slot(1022, 128, 156, "PARAM_ONLY_SKILL", 0, 1) +
                   Label(9002, 190, 349, 20882) +
                   Combo(103, 260, 347, "30%", {{1031, "10%"}, {1032, "30%"}, {1033, "50%"}}, 1, 80, 16) +
                   Combo(113, 350, 347, "1", {{1131, "1"}, {1132, "2"}, {1133, "3"}}, 1, 80, 16));
  s += Page(2, Check(6000, 40, 240, 20883, 2) + Label(9003, 40, 270, 20884) +
                   Slot(90, 40, 288, "PARAM_ONLY_ITEM|PARAM_ONLY_KEY", 1, 2) + Label(9004, 40, 340, 20885) +
                   Slot(6001, 40, 358, "PARAM_ONLY_SKILL", 0, 2) + Slot(6002, 84, 358, "PARAM_ONLY_SKILL", 0, 2));
  s += Page(3, Label(9005, 380, 100, 20886) + Slot(101, 380, 120, "PARAM_ONLY_ITEM", 0, 3));
  s += Page(4, Check(1000, 40, 120, 20887, 4) + Slot(1001, 40, 145, "PARAM_ONLY_ITEM", 0, 4) +
                   Label(9006, 40, 200, 20889) + Combo(1004, 140, 198, "1", {{1041, "1"}, {1042, "2"}, {1043, "3"}}, 4));
  s += Page(5, Check(2100, 40, 300, 20890, 5) + Label(9007, 40, 330, 20891) +
                   Combo(2101, 140, 328, "", {{2102, "*20893"}, {2103, "*20895"}}, 5, 96) + Label(9008, 40, 370, 20896) +
                   Slot(2001, 40, 388, "PARAM_ONLY_SKILL", 0, 5) + Slot(2002, 84, 388, "PARAM_ONLY_SKILL", 0, 5));
  // The editor's work range is a half-blended tint; its light record lines need the dark board
  // under it wherever the editor stands (over the sky its one-pixel dashes read at 2.5:1).
  s += Block("[CLASS]", {"ID=CLASSID_RESOURCEEDIT", "X=20", "Y=120", "Style=RBSTYLE_WIDTH_HEIGHT|RBSTYLE_SHAPE", "Width=300",
                         "Height=440", "Shape=Shape\\Menu\\ResEditBG.SHP", "Attrib=RBATTRIB_SHOW_WORKRANGE",
                         "Color=RGB(16,24,48)", "OnMain=ResourceEditLoop"});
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
