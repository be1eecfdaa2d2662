// The sample game's help data files (see sample_help.h).

#include "tools/samplegame/sample_help.h"

#include "engine/platform/os/text.h"

namespace samplegame {

// Builds three text data files in memory, each as one string that the caller gets back. The help
// text is a flat run of bracketed records joined by ID: a page names buttons, a button opens a
// record, and that record leads through menus and items to texts. The box-and-table text links by
// name instead, and the quiz text is XML with numbered subjects. The help and quiz texts are
// converted to Big5 once, after their last piece is appended, so pieces are always joined in the
// source encoding. No function shares state with another.
std::string SampleHelpFile() {
  std::string s;
  auto line = [&s](const std::string& text) { s += text + "\r\n"; };
  // Pages: the first with nine buttons, then one, then two.
  line("[PAGE]");
  line("NAME = 新手入門");
  for (int k = 1; k <= 9; ++k) line("BUTTON = b" + std::to_string(k));
  line("[PAGE]");
  line("NAME = 戰鬥");
  line("BUTTON = fight");
  line("[PAGE]");
  line("NAME = 物品");
  line("BUTTON = bag");
  line("BUTTON = shop");
  line("[PAGE]");
  // This page and the next have no BUTTON line, so the five pages cover nine, one, two and no
  // buttons.
  line("NAME = 部下");
  line("[PAGE]");
  line("NAME = 其他");
  // Serves twice: as button labels here and as topic names further down, both at k - 1, so a label
  // and the page it opens stay in step.
  static const char* const kButtonNames[] = {"移動", "聊天", "組隊", "交易", "技能", "任務", "軍團", "商城", "村莊導覽"};
  for (int k = 1; k <= 9; ++k) {
    line("[BUTTON]");
    line("ID = b" + std::to_string(k));
    line(std::string("NAME = ") + kButtonNames[k - 1]);
    // For k = 3 the record is b3, 組隊, opening topic3; k = 9 leaves the pattern and opens the
    // handwritten village record.
    line(k == 9 ? "OPEN = village" : "OPEN = topic" + std::to_string(k));
  }
  line("[BUTTON]");
  line("ID = fight");
  line("NAME = 攻擊");
  line("OPEN = basics");
  line("[BUTTON]");
  line("ID = bag");
  line("NAME = 背包");
  line("OPEN = basics");
  line("[BUTTON]");
  line("ID = shop");
  line("NAME = 商店");
  // No [OPEN] record here has the ID nowhere, so this is the one button whose link meets no
  // record.
  line("OPEN = nowhere");
  // What the buttons open: every record fills the detail's five tabs. Each topic of the first
  // page has its own record, so each button opens its own page.
  static const char* const kTopicMenus[] = {"基本", "按鍵", "視窗", "提示", "問答"};
  // Appends one [OPEN] record and five chains of menu, item and text. IDs grow from the topic's
  // own, as in topic1, topic1_m0, topic1_m0_i and topic1_m0_t, so a unique id keeps the whole
  // chain unique.
  auto topic = [&line](const std::string& id, const std::string& name) {
    line("[OPEN]");
    line("ID = " + id);
    line("NAME = " + name);
    // All five links come before the first [MENU] header, because a key belongs to the header
    // above it.
    for (int j = 0; j < 5; ++j) line("MENU = " + id + "_m" + std::to_string(j));
    for (int j = 0; j < 5; ++j) {
      const std::string menu = id + "_m" + std::to_string(j);
      line("[MENU]");
      line("ID = " + menu);
      line(std::string("NAME = ") + kTopicMenus[j]);
      line("ITEM = " + menu + "_i");
      line("[ITEM]");
      line("ID = " + menu + "_i");
      line("NAME = " + name + kTopicMenus[j]);
      line("TEXT = " + menu + "_t");
      line("[TEXT]");
      line("ID = " + menu + "_t");
      line("NAME = 這裡說明" + name + "的" + kTopicMenus[j] + "。");
    }
  };
  // Stops at 8 since the ninth button opens village.
  for (int k = 1; k <= 8; ++k) topic("topic" + std::to_string(k), kButtonNames[k - 1]);
  // Shared by two buttons, fight and bag.
  topic("basics", "基本操作");
  line("[OPEN]");
  line("ID = village");
  line("NAME = 村莊導覽");
  line("MENU = places");
  line("MENU = people");
  line("MENU = shops");
  line("MENU = houses");
  line("MENU = outside");
  // The village menus follow in another order than their links above: shops, houses and outside
  // first, places and people last. Only the IDs tie them together.
  line("[MENU]");
  line("ID = shops");
  line("NAME = 商店");
  line("ITEM = grocer");
  line("[MENU]");
  line("ID = houses");
  line("NAME = 房屋");
  line("ITEM = casino");
  line("[MENU]");
  line("ID = outside");
  line("NAME = 野外");
  line("ITEM = field");
  line("[ITEM]");
  line("ID = grocer");
  line("NAME = 雜貨商");
  line("TEXT = t_grocer");
  line("[ITEM]");
  line("ID = casino");
  line("NAME = 賭場");
  line("TEXT = t_casino");
  line("[ITEM]");
  line("ID = field");
  line("NAME = 村外野地");
  line("TEXT = t_field");
  line("[TEXT]");
  line("ID = t_grocer");
  line("NAME = 雜貨商賣藥水，也收購你的物品。");
  line("[TEXT]");
  line("ID = t_casino");
  line("NAME = 莊家在賭場擲骰子，押大押小都可以。");
  line("[TEXT]");
  line("ID = t_field");
  line("NAME = 村外有怪物出沒，出門前記得帶藥水。");
  line("[MENU]");
  line("ID = places");
  line("NAME = 地點");
  line("ITEM = square");
  line("ITEM = corner");
  line("ITEM = gate");
  line("[MENU]");
  line("ID = people");
  line("NAME = 人物");
  line("ITEM = chief");
  line("[ITEM]");
  line("ID = square");
  line("NAME = 村莊廣場");
  // This PLUG holds two parts split by a semicolon; the corner's holds one, with two numbers, and
  // the gate and the chief have none.
  line("PLUG = npc:1;to:1,120,88");
  line("TEXT = t_square");
  line("TEXT = t_fee");
  line("[ITEM]");
  line("ID = corner");
  line("NAME = 西南角落");
  line("PLUG = to:1,20");
  line("TEXT = t_corner");
  line("[ITEM]");
  line("ID = gate");
  line("NAME = 村莊大門");
  line("TEXT = t_gate");
  line("[ITEM]");
  line("ID = chief");
  line("NAME = 村長");
  line("TEXT = t_chief");
  // The texts: "@" and a letter colour what follows, "#" breaks the line.
  line("[TEXT]");
  line("ID = t_square");
  // Here @4 colours the square's name, @1 takes over right after it, and the # starts the second
  // line after the comma.
  line("NAME = @4村莊廣場@1是大家聚會的地方，#村長就站在廣場的右上方，有事可以找他談談。");
  line("TIP = 按下前往可以直接移動到廣場。");
  line("[TEXT]");
  line("ID = t_fee");
  line("NAME = ");
  line("TIP = @2前往需要支付 5000 金錢。");
  line("[TEXT]");
  line("ID = t_corner");
  line("NAME = 莊家在村莊的西南角落。");
  line("[TEXT]");
  line("ID = t_gate");
  line("NAME = 大門外是危險的野外。");
  line("[TEXT]");
  line("ID = t_chief");
  line("NAME = 村長會給你建議，也可以打開個人倉庫。");
  return os::Big5(s);
}

// Plain ASCII, which Big5 leaves unchanged, so no conversion is needed. The table's BOX line
// repeats the box's NAME, and the two must match.
std::string SampleTaibaiFile() {
  std::string s =
      "[BOX]\r\nNAME = potions\r\nITEM = 1200*3,4\r\nITEM = 1201,2\r\n"
      "[TBL]\r\nNAME = wheel\r\nBOX = potions,10\r\n";
  return s;
}

std::string SampleFaqFile() {
  // Three text questions and one whose answers are pictures; the answers stand in file order
  // and ANS names the right one by its place there.
  std::string s = "<?xml version=\"1.0\" encoding=\"big5\"?>\r\n<FAQ>\r\n<EXAM>\r\n";
  // Text goes in unescaped, so a question or answer must not contain < or &. The loop reads
  // exactly four entries through a pointer, so a shorter array would be read past its end.
  auto subject = [&s](int no, int ans, const std::string& doc, const char* const sel[4]) {
    s += "<SUBJECT NO=\"" + std::to_string(no) + "\" ANS=\"" + std::to_string(ans) + "\">\r\n";
    s += "<DOC>" + doc + "</DOC>\r\n";
    for (int k = 0; k < 4; ++k) s += std::string("<SEL>") + sel[k] + "</SEL>\r\n";
    s += "</SUBJECT>\r\n";
  };
  static const char* const kFirst[4] = {"村長", "莊家", "榜官", "路人"};
  static const char* const kSecond[4] = {"三", "五", "七", "九"};
  static const char* const kThird[4] = {"個人倉庫", "商店", "賭場", "城門"};
  // Picture answers use the same SEL element as text ones and differ only in the img= prefix
  // before the path.
  static const char* const kPictures[4] = {"img=Shape\\Menu\\QA\\pic1.SHP", "img=Shape\\Menu\\QA\\pic2.SHP",
                                           "img=Shape\\Menu\\QA\\pic3.SHP", "img=Shape\\Menu\\QA\\pic4.SHP"};
  subject(101, 1, "村莊裡邀請你組隊的人是誰？", kFirst);
  subject(102, 2, "背包裡一開始有幾瓶藥水？", kSecond);
  subject(103, 1, "村長的第三個回答打開哪裡？", kThird);
  subject(104, 2, "哪一張圖是方形的紫色圖案？", kPictures);
  s += "</EXAM>\r\n</FAQ>\r\n";
  // The bytes must be Big5 to agree with the encoding named in the XML declaration.
  return os::Big5(s);
}

}  // namespace samplegame
