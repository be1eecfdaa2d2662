#include "tools/samplegame/sample_screens.h"

#include "tools/samplegame/sample_org.h"
#include "tools/samplegame/sample_players.h"
#include "tools/samplegame/sample_npc_services.h"
#include "tools/samplegame/sample_stall.h"
#include "tools/samplegame/sample_synthesis.h"
#include "tools/samplegame/sample_alchemy.h"
#include "tools/samplegame/sample_assist.h"

#include "tools/samplegame/sample_layouts.h"
#include "tools/samplegame/sample_figures.h"
#include "tools/samplegame/sample_cards.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <utility>

#include <vorbis/vorbisenc.h>

#include "engine/image/image.h"
#include "engine/platform/os/text.h"
#include "tools/fontwriter/font_writer.h"
#include "tools/samplegame/sample_game.h"
#include "tools/testpeer/room_house.h"
#include "tools/testpeer/sample_road.h"

namespace samplegame {
namespace {

// ---- texts ----------------------------------------------------------------------------------

const std::vector<SampleText> kScreenNames = {
    // Chat channels: short names (one character, for the status bar's small buttons) and long names.
    {39, "普"}, {57, "一般頻道"}, {35, "隊"}, {55, "隊伍頻道"}, {36, "軍"}, {56, "軍團頻道"},
    {20833, "世"}, {20832, "世界頻道"}, {38, "密"}, {58, "密語頻道"}, {20064, "聊"},
    {20066, "聊天室頻道"}, {20870, "陣"}, {20871, "陣營頻道"}, {21146, "公"}, {21147, "公告頻道"},
    // The stage names.
    {5, "翠綠草原"},
    {51, "頻道"}, {52, "名稱"}, {53, "接收"},
    // The line pop-up's legend of the load lamps.
    {24249, "你進入了PK區域。"}, {24250, "你離開了PK區域。"}, {24251, "戰爭開始了！"},
    {24292, "這個地圖強制PK，請小心。"},
    {24471, "負載輕"}, {24472, "負載中"}, {24473, "負載重"}, {24474, "維護中"},
    // Character select: the notice, the slot labels, the buttons and the deletion countdown.
    {20648, "這個帳號尚未設定第二組密碼，建議進入遊戲前先設定。"},
    {20177, "地點"}, {20216, "職業"}, {61, "力量"}, {62, "體質"}, {63, "智力"}, {64, "敏捷"},
    {65, "精神"}, {66, "運氣"}, {67, "進入遊戲"}, {68, "建立角色"}, {69, "刪除角色"}, {20463, "取消刪除"},
    {20650, "第二組密碼"}, {70, "回到登入"}, {72, "自訂頭像"}, {79, "預設頭像"},
    {73, "刪除角色"}, {74, "倒數秒數："}, {20464, "%d 天後刪除"}, {20465, "%d 小時後刪除"},
    {20467, "%d 分鐘後刪除"}, {22482, "平民"},
    // The status bar's tips.
    {20225, "聊天室"}, {20236, "切換頻道"}, {20239, "地圖"}, {20240, "最近的密語對象"},
    {24508, "商城"}, {20838, "商城"}, {20226, "角色資料"}, {20227, "物品"}, {20228, "技能"},
    {20229, "部下"}, {20230, "隊伍"}, {20231, "好友"}, {20232, "任務"}, {20233, "系統選單"},
    // The system menu.
    {20181, "系統"}, {20182, "選項"}, {20183, "系統選單"}, {20184, "離開關卡"}, {5000001, "離開副本"},
    {20185, "回到登入畫面"}, {20186, "結束遊戲"}, {20187, "遊戲說明"}, {20188, "遊戲設定"},
    {20458, "合成配方"}, {20515, "公告"}, {20877, "小幫手"}, {5000144, "活動資訊"}, {24476, "活動時間"},
    {20001, "關閉"}, {20191, "字型大小"}, {24423, "視窗模式"}, {20193, "顯示名稱"}, {20194, "拒絕交易"},
    {20195, "拒絕組隊"}, {20196, "拒絕密語"}, {24413, "快速施法"}, {20202, "顯示天氣"},
    {20203, "顯示光影"}, {20449, "顯示特效"}, {20214, "視窗"}, {20215, "全螢幕"}, {24419, "無邊框"},
    {20189, "音樂音量"}, {20190, "音效音量"}, {24414, "顯示血條"}, {24420, "解析度"}, {24422, "法術特效"},
    {5000427, "角色顯示"}, {24418, "全部"}, {20894, "簡化"}, {24477, "結束"}, {24479, "%s 入場限制"},
    {24180, "，"}, {24185, "剩餘"}, {24181, "天"}, {24182, "小時"}, {24183, "分"}, {24184, "秒"},
    {24154, "掉寶加倍"}, {24155, "金錢加倍"}, {24156, "技能加倍"}, {24147, "隊伍"},
    {24153, "免死"}, {24326, "自動補血"}, {24186, "坐騎"}, {21084, "倉庫擴充"}, {20481, "商店折扣"},
    // The start screen: the agreement window and the screenshot notice.
    {20713, "同意"}, {20714, "不同意"}, {20715, "使用者條款"}, {9, "畫面已存為 %s"},
    // Alt+J without stall slots (in glyphs the font already has: the goldens keep their glyph numbers).
    {20338, "無法"},
    // The sample skill and the labels of its tooltip (formats keep their "%s").
    {30001, "疾風斬"}, {30002, "以劍氣斬擊前方的一名敵人。"}, {24003, "等級"}, {24065, "類型"}, {24066, "需裝備%s"}, {24097, "威力"}, {24093, "學習等級："}, {24018, "弓"}, {24146, "雙手武器"}, {20451, "生命 %d"}, {20452, "法力 %d"}, {20453, "等級 %d"}, {20454, "經驗 %d"},
    {20019, "主動技能"}, {20020, "一般技能"}, {20021, "被動技能"}, {24096, "每級威力"}, {24083, "目標"},
    {24084, "敵方單體"}, {24088, "消耗法力"}, {24089, "消耗氣力"}, {24027, "攻擊力"}, {24032, "命中"},
    {24203, "持續 %s 秒"}, {24055, "附加效果"}, {21117, "流血"}, {21118, "持續失血"}, {24031, "機率"},
    {21397, "冷卻時間 %s"},
    // The sample sword's and potion's tooltips (formats keep their "%d" and "%s").
    {30021, "青鋼劍"}, {30022, "鍛造精良的長劍，適合初學的武者。"}, {24173, "種類："}, {20321, "武器"},
    {24014, "武器類型"}, {24000, "數量："}, {24023, "重量："}, {24262, "強化次數"}, {24024, "攻擊速度"},
    {24208, "Lv%d %s"}, {24049, "抗昏迷"}, {24209, "觸發 %d/%d"},
    // The bag's compare tip names the worn item "青鋼劍(已裝備)".
    {5000412, "已裝備"},
    // The own officer title's tooltip on the status bar (the title "平民" is text 22482).
    // The HUD's status icon tips, the skill charge and game-time tips, the potion buttons.
    {21153, "中毒"}, {21159, "麻痺"}, {21161, "攻擊提升"}, {21162, "防禦提升"}, {21111, "燃燒"},
    {21112, "每秒失去生命"}, {20235, "技能點充能 %d%%"}, {20238, "遊戲時間 %02d:%02d:%02d"},
    {20776, "右鍵選擇等級"}, {20777, "拖入補血藥水"}, {20778, "拖入補魔藥水"}, {20766, "＊一級"},
    {20767, "＊二級"}, {20768, "＊三級"},
    {24135, "官職："}, {24220, "榮譽"}, {24025, "生命"}, {24009, "體質"}, {30003, "尚未擔任任何官職的百姓。"},
    // The fight: a refused magic, the player's fall; the party member's hover text.
    {24214, "施法失敗。"}, {24106, "你被擊倒了。"}, {20379, "職業"}, {21342, "特殊狀態"},
    {24244, "所在地"}, {24245, "座標"}, {24246, "點擊可查看詳細資料"}, {24286, "隊長"}, {24493, "副隊長"},
    // Chat lines, notices, prompts and the refusals of requests (formats keep their "%s").
    {20507, "點數不足。"}, {24101, "對 %s 說"}, {24440, "%s 出現在 %s。"},
    {24487, "【%s】"}, {24488, "守方"}, {24489, "攻方"}, {20592, "%s 想和你說話，要回應嗎？"},
    {21089, "%s 邀請你互動"}, {21365, "%s %s 向你提問（剩餘 %d 秒）"},
    {24102, "法力不足，無法使用%s。"}, {24105, "氣力不足，無法使用%s。"}, {24113, "沒有裝備武器。"},
    {24114, "武器不適合使用%s。"}, {24115, "目前無法施展%s。"}, {24116, "目前無法使用%s。"},
    {24127, "部下已滿。"}, {24456, "統率不足。"}, {24300, "統率不足，部下不聽指揮。"}, {30020, "回復藥水"},
    // Rewards and the party (formats keep their "%s" and "%d").
    {24111, "獲得 %s。"}, {20475, "%d 金"}, {24234, "獲得："}, {24235, "經驗 "}, {24236, "技能點數 "},
    {24237, "喊話點數 "}, {24103, "等級提升！"}, {24117, "%s 邀請你加入隊伍，要加入嗎？"},
    {20488, "%s 邀請你加入隊伍（跟隨），要加入嗎？"}, {24118, "隊長拒絕了你的加入。"},
    {24119, "你拒絕了對方的加入。"}, {24120, "無法組成隊伍。"}, {24121, "%s 加入了隊伍。"},
    {24122, "%s 離開了隊伍。"}, {24123, "%s 解散了隊伍。"}, {24124, "你解散了隊伍。"},
    {24125, "你加入了 %s 的隊伍。"}, {24134, "你離開了隊伍。"}, {24492, "%s 成為隊伍的副隊長。"},
    // Tips shown in the chat frame now and then.
    {5000151, "提示：在地面上按一下滑鼠左鍵，角色就會走過去。"},
    {5000152, "提示：狀態列右下角的按鈕可以打開系統選單。"},
    {5000153, "提示：按 Enter 可以輸入聊天內容。"},
    {5000154, "提示：在聊天內容前加上 # 會送到隊伍頻道。"},
    {5000155, "提示：在聊天內容前加上 @ 會送到軍團頻道。"},
    {5000156, "提示：輸入雙引號加上名字，可以對他說悄悄話。"},
    {5000157, "提示：按住滑鼠右鍵拖動，可以轉動視角。"},
    {5000158, "提示：滑鼠滾輪可以拉近或拉遠畫面。"},
    {5000159, "提示：休息一下，眼睛會更舒服。"},
    {5000160, "提示：記得常常更換密碼，保護你的帳號。"},
    {5000161, "提示：第二組密碼能讓你的角色更安全。"},
    {5000162, "提示：不要把帳號和密碼告訴任何人。"},
    {5000163, "提示：等級提升後，記得分配屬性點數。"},
    {5000164, "提示：力量會影響物理攻擊的傷害。"},
    {5000165, "提示：體質越高，生命值越多。"},
    {5000166, "提示：智力會影響法術的威力。"},
    {5000167, "提示：敏捷會影響命中與閃避。"},
    {5000168, "提示：精神越高，法力恢復越快。"},
    {5000169, "提示：運氣好的時候，也許會撿到寶物。"},
    {5000170, "提示：好友名單可以看到朋友是否在線上。"},
    {5000171, "提示：組隊冒險比一個人更輕鬆。"},
    {5000172, "提示：任務按鈕可以查看目前接下的任務。"},
    {5000173, "提示：物品按鈕會打開你的背包。"},
    {5000174, "提示：技能按鈕會列出你學會的技能。"},
    {5000175, "提示：把技能放進快捷列，就能快速使用。"},
    {5000176, "提示：快捷列旁的箭頭可以切換頁面。"},
    {5000177, "提示：生命值太低時，先找個安全的地方休息。"},
    {5000178, "提示：部下可以幫你一起戰鬥。"},
    {5000179, "提示：系統選單的選項頁可以調整顯示方式。"},
    {5000180, "提示：字型大小可以在選項頁裡更換。"},
    {5000181, "提示：在選項頁可以切換視窗或全螢幕。"},
    {5000182, "提示：離開遊戲前，記得先回到安全的地方。"},
    {5000183, "提示：路上遇到的人，也許會成為你的好夥伴。"},
    {5000184, "提示：草原的小路通往更遠的地方。"},
    {5000185, "提示：牆壁擋住的地方走不過去。"},
    {5000186, "提示：夜晚的時候，路燈會亮起來。"},
    {5000187, "提示：聊天室可以和朋友聚在一起聊天。"},
    {5000188, "提示：密語只有對方看得到。"},
    {5000189, "提示：遇到問題時，可以查看遊戲說明。"},
    {5000190, "提示：公告會告訴你最新的消息。"},
    {5000191, "提示：活動時間可以在系統選單裡查看。"},
    {5000192, "提示：按 Esc 可以關閉目前的視窗。"},
    {5000193, "提示：拖動視窗的標題可以移動它。"},
    {5000194, "提示：商城裡有各種方便的道具。"},
    {5000195, "提示：和別人交易前，請先確認物品。"},
    {5000196, "提示：拒絕密語的選項可以讓你安靜一下。"},
    {5000197, "提示：多和別人打招呼，世界會更熱鬧。"},
    {5000198, "提示：遊戲時間不宜過長，請適度休息。"},
    {5000199, "提示：祝你旅途愉快！"},
    {5000200, "提示：明天見！"},
    // Character creation: job names, labels, job descriptions, the body types and the checks.
    {20005, "術士"}, {20006, "弓手"}, {20007, "醫者"}, {29, "名稱"}, {20008, "屬性"},
    {20009, "剩餘點數"}, {20015, "男性"}, {20016, "女性"},
    {20011, "以劍與盾守護同伴的戰士，生命值高，擅長近身戰鬥。"},
    {20012, "操縱元素之力的術士，法術威力強大，但身體較為脆弱。"},
    {20013, "在遠處射出箭矢的弓手，身手敏捷，能先發制人。"},
    {20014, "以藥草與祈禱治療傷勢的醫者，是隊伍不可缺少的夥伴。"},
    {5000054, "來自遠方的旅人，熟悉各地的風土人情。"}, {5000055, "隱身於山林的修行者，懂得與自然相處。"},
    {5000100, "旅人"}, {5000101, "隱士"},
    {20017, "名稱只能有 2 到 14 個字元，而且不能使用這些字元：%s"}, {20018, "還有屬性點數沒有分配。"},
    {20071, "這個名稱已經有人使用了。"}, {20072, "無法建立角色。"}, {20134, "角色的數目已經達到上限。"},
    {90, "伺服器忙碌中，請稍後再試。"}, {91, "第二組密碼不正確。"}, {92, "第二組密碼已被鎖定。"},
    // The second-password boxes.
    {20649, "第二組密碼："}, {20651, "舊密碼"}, {20652, "新密碼"}, {20653, "確認密碼"},
    {20654, "密碼為 4 到 20 個英文字母或數字，留空表示取消第二組密碼。"}, {20655, "變更第二組密碼"},
    {20656, "兩次輸入的新密碼不相同。"}, {20657, "請輸入舊密碼。"}, {20659, "無法變更第二組密碼。"},
    {20660, "舊密碼不正確。"}, {20661, "新密碼的格式不正確。"}, {20662, "新密碼和舊密碼相同。"},
    {20663, "新密碼太短，至少需要 4 個字元。"}, {20667, "第二組密碼已經變更。"},
    // The portrait frame.
    {77, "選擇圖片"}, {78, "上傳頭像"}, {20002, "目前"}, {20003, "新的"},
    // Watch mode's log lines.
    {24276, "觀察紀錄"}, {24277, "開始觀察"}, {24278, "結束觀察"}, {24279, "觀察對象離線"},
    {24280, "觀察對象換線"}, {24281, "觀察被中斷"}, {24282, "沒有處理程序（%d）"}, {24283, "標頭檢查失敗（%d）"},
    {24284, "資料長度錯誤（%d）"},
    // The enhancement slots' tips.
    {21097, "可放入："}, {5005100, "外觀設定"}, {5005101, "頭盔"}, {5005102, "鎧甲"},
    {5005103, "護手"}, {5005104, "鞋子"}, {5005105, "飾品"}, {5005106, "換裝"},
    {5005107, "武器"}, {5005108, "盾牌"}, {5005109, "寶石"}, {5005110, "符咒"}, {5005111, "卷軸"},
    {5005112, "材料"}, {5005113, "強化石"},
    // The talk with the village chief on stage 1, and the dialogue window's rows.
    {30100, "旅人，歡迎來到翠綠草原。有什麼我能幫忙的嗎？"}, {30110, "這裡是什麼地方？"},
    {30111, "我只是路過。"}, {30101, "這裡是王國最南邊的草原，往北走就是城鎮。"},
    {30102, "那就祝你一路順風。"}, {20098, "離開"}, {24207, "繼續"},
    // The interaction menu's options.
    {20487, "邀請加入隊伍"}, {20152, "申請加入隊伍"}, {20489, "邀請加入隊伍"}, {20153, "提出請求"},
    {20154, "跟隨"}, {20158, "加為好友"}, {20160, "招募入軍團"}, {20828, "加入軍團頻道"},
    {20155, "密語"}, {20157, "邀請進聊天室"}, {20161, "加入黑名單"}, {21088, "軍團詢問"}, {20506, "聲望"},
    {24491, "移交隊長"}, {20224, "離開"}, {20222, "請離隊伍"}, {20223, "隊伍設定"},
    {20512, "顯示全部公告"}, {20513, "只顯示重要公告"}, {20514, "不顯示公告"},
};

const std::vector<SampleText> kScreenCatalogue = {
    {10, "圖形暫存記憶體不足。"},
    {11, "找不到圖形檔"},
    {12, "圖形檔已損壞"},
    {13, "圖形檔的格式不符"},
    {15, "圖形編號超出範圍。"},
    {16, "圖形名稱太長。"},
    {204, "找不到音效裝置，遊戲將以無聲模式執行。"},
    {209, "文字表的資料缺少逗號。"},
    {210, "錯誤訊息的編號超出範圍。"},
    {211, "文字表裡有重複的編號。"},
    {214, "音效裝置無法正常啟動，遊戲將不播放音效。"},
    {215, "音效裝置無法使用要求的格式，已改用預設格式。"},
};

// ---- drawing --------------------------------------------------------------------------------

constexpr std::uint16_t Rgb(int r, int g, int b) {
  return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
std::uint16_t Mix(std::uint16_t a, std::uint16_t b, int t256) {
  const int ar = a >> 11, ag = (a >> 5) & 63, ab = a & 31, br = b >> 11, bg = (b >> 5) & 63, bb = b & 31;
  return static_cast<std::uint16_t>(((ar + (br - ar) * t256 / 256) << 11) | ((ag + (bg - ag) * t256 / 256) << 5) |
                                    (ab + (bb - ab) * t256 / 256));
}
std::uint16_t Lighter(std::uint16_t c) { return Mix(c, 0xFFFF, 90); }
std::uint16_t Darker(std::uint16_t c) { return Mix(c, 0x0000, 110); }

constexpr std::uint16_t kInk = Rgb(16, 16, 24);
constexpr std::uint16_t kGold = Rgb(224, 184, 96);
constexpr std::uint16_t kPanel = Rgb(26, 34, 56);
constexpr std::uint16_t kInset = Rgb(12, 16, 28);
// The body of boards whose labels the game prints black (palette colour 9) beside white values
// (colour 1): one flat middle tone (relative luminance about 0.15) that stands at least 3:1 from
// both, about 4:1 from black and 5:1 from white. Red labels (colour 2) read on it by their dark
// shadow. A gradient would bring its top too near the white or its bottom too near the black.
constexpr std::uint16_t kLabelBoard = Rgb(92, 108, 140);
// The pale ground of windows whose texts are dark (the quiz, the faith window).
constexpr std::uint16_t kPaper = Rgb(196, 184, 150);

// The drawing calls stay out of line: inlined into each of the several hundred painters they
// made this file's compile longer and the sample game no quicker to write.
struct Canvas {
  shapewriter::Picture p;
  [[gnu::noinline]] Canvas(int width, int height, int hotX = 0, int hotY = 0, bool clear = true) {
    p.width = width;
    p.height = height;
    p.hotX = hotX;
    p.hotY = hotY;
    p.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    p.opaque.assign(static_cast<std::size_t>(width) * height, clear ? 0 : 1);
  }
  void Set(int x, int y, std::uint16_t c) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    const std::size_t at = static_cast<std::size_t>(y) * p.width + x;
    p.pixels[at] = c;
    p.opaque[at] = 1;
  }
  [[gnu::noinline]] void Rect(int x0, int y0, int x1, int y1, std::uint16_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
  // A raised (or sunk) box: light top-left edge, dark bottom-right edge.
  [[gnu::noinline]] void Bevel(int x0, int y0, int x1, int y1, std::uint16_t body, bool sunk = false) {
    Rect(x0, y0, x1, y1, body);
    const std::uint16_t hi = sunk ? Darker(body) : Lighter(body), lo = sunk ? Lighter(body) : Darker(body);
    Rect(x0, y0, x1, y0, hi);
    Rect(x0, y0, x0, y1, hi);
    Rect(x0, y1, x1, y1, lo);
    Rect(x1, y0, x1, y1, lo);
  }
  // A vertical gradient from `top` to `bottom`.
  [[gnu::noinline]] void Gradient(int x0, int y0, int x1, int y1, std::uint16_t top, std::uint16_t bottom) {
    for (int y = y0; y <= y1; ++y) Rect(x0, y, x1, y, Mix(top, bottom, y1 > y0 ? (y - y0) * 256 / (y1 - y0) : 0));
  }
  [[gnu::noinline]] void Ellipse(int cx, int cy, int rx, int ry, std::uint16_t c, int ring = 0) {
    for (int y = cy - ry; y <= cy + ry; ++y)
      for (int x = cx - rx; x <= cx + rx; ++x) {
        const double dx = double(x - cx) / std::max(rx, 1), dy = double(y - cy) / std::max(ry, 1);
        const double d = dx * dx + dy * dy;
        const double inner = ring > 0 ? std::pow(1.0 - double(ring) / std::max(std::min(rx, ry), 1), 2) : -1;
        if (d <= 1.0 && d >= inner) Set(x, y, c);
      }
  }
  [[gnu::noinline]] void Line(int x0, int y0, int x1, int y1, std::uint16_t c, int thick = 1) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
      const int x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
      Rect(x, y, x + thick - 1, y + thick - 1, c);
    }
  }
  // A digit (0..9, 10 = minus, 11 = dot) in a 3 x 5 cell font scaled by `s`.
  [[gnu::noinline]] void Digit(int d, int x, int y, int s, std::uint16_t c) {
    static const char* const kFont[12] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                          "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                          "111101111101111", "111101111001111", "000000111000000", "000000000000010"};
    if (d < 0 || d > 11) return;
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (kFont[d][r * 3 + k] == '1') Rect(x + k * s, y + r * s, x + k * s + s - 1, y + r * s + s - 1, c);
  }
  // A dark outline around everything drawn, so small pictures read on any ground.
  shapewriter::Picture Outlined(std::uint16_t outline = kInk) const { return OutlinePicture(p, outline); }
};

// ---- words on pictures ----------------------------------------------------------------------

// The words some pictures carry where the game draws no caption over them (the synthesis
// picker's category buttons): the sample's TrueType face at 16 pixels, rendered once per face.
constexpr const char* kPictureWords[] = {"全部", "武器", "防具", "其他"};

std::string& PictureWordsFont() {
  static std::string path = kDefaultFont;
  return path;
}

struct PictureGlyphs {
  std::string path, error;
  fontwriter::FontSpec dbl, sgl;
};

const PictureGlyphs& PictureWordGlyphs() {
  static PictureGlyphs g;
  static bool made = false;
  if (!made || g.path != PictureWordsFont()) {
    made = true;
    g = PictureGlyphs{};
    g.path = PictureWordsFont();
    std::string all;
    for (const char* w : kPictureWords) all += os::Big5(w);
    if (!fontwriter::RenderTextFromTrueType(g.path, 16, all, &g.dbl, &g.sgl, &g.error))
      g.error = "words on pictures from " + g.path + ": " + g.error;
    else if (const std::string missing = fontwriter::MissingCharacters(g.dbl, g.sgl, all); !missing.empty())
      g.error = "words on pictures: " + g.path + " lacks " + os::Big5ToUtf8(missing);
  }
  return g;
}

// Double-byte words (UTF-8) centred on (cx, cy) in `ink`, each glyph's levels blended over
// what is painted; nothing where the face cannot draw them (the writer reports that).
void Words(Canvas& c, int cx, int cy, const char* utf8, std::uint16_t ink) {
  const PictureGlyphs& g = PictureWordGlyphs();
  if (!g.error.empty()) return;
  const std::string big5 = os::Big5(utf8);
  const int cell = g.dbl.width, height = g.dbl.height;
  const int count = static_cast<int>(big5.size() / 2);
  int x = cx - count * cell / 2;
  const int y = cy - height / 2;
  for (std::size_t i = 0; i + 1 < big5.size(); i += 2, x += cell) {
    const unsigned code = (static_cast<unsigned char>(big5[i]) << 8 | static_cast<unsigned char>(big5[i + 1])) - 0x8000u;
    if (code >= g.dbl.table.size()) continue;
    const std::vector<std::uint8_t>& levels = g.dbl.glyphs[g.dbl.table[code]];
    for (int gy = 0; gy < height; ++gy)
      for (int gx = 0; gx < cell; ++gx) {
        const int level = levels[static_cast<std::size_t>(gy) * cell + gx];
        const int px = x + gx, py = y + gy;
        if (level == 0 || px < 0 || py < 0 || px >= c.p.width || py >= c.p.height) continue;
        const std::size_t at = static_cast<std::size_t>(py) * c.p.width + px;
        if (!c.p.opaque[at]) continue;
        c.p.pixels[at] = Mix(c.p.pixels[at], ink, level * 256 / 15);
      }
  }
}

// A window frame's gold double edge over the body already painted on `c`.
shapewriter::Picture FrameEdge(Canvas& c, int w, int h) {
  for (int i : {0, 3}) {
    const std::uint16_t edge = i == 0 ? Darker(kGold) : kGold;
    c.Rect(i, i, w - 1 - i, i, edge);
    c.Rect(i, h - 1 - i, w - 1 - i, h - 1 - i, edge);
    c.Rect(i, i, i, h - 1 - i, edge);
    c.Rect(w - 1 - i, i, w - 1 - i, h - 1 - i, edge);
  }
  return c.p;
}

// A board whose body stays an even mid-dark blue from top to bottom: the windows on it write
// their labels in red (colour 2), their prompts in black (colour 9) and their values in white,
// and each of the three reads against it.
shapewriter::Picture EvenFrame(int w, int h) {
  Canvas c(w, h);
  c.Gradient(0, 0, w - 1, h - 1, Rgb(66, 76, 104), Rgb(54, 64, 90));
  return FrameEdge(c, w, h);
}

// A window frame: a dark body with a gold double edge.
shapewriter::Picture Frame(int w, int h, std::uint16_t body = kPanel) {
  Canvas c(w, h);
  c.Gradient(0, 0, w - 1, h - 1, Lighter(body), body);
  return FrameEdge(c, w, h);
}

// The body of the boards that print black labels beside white values on the board itself (the
// system menu, the NPC and ranking boards, the player panel, the city and organisation
// windows): a middle slate from which black and white stand out alike (about 4.5:1 each), as
// do the yellow own line and the cyan and green of a force.
constexpr std::uint16_t kBoardBody = Rgb(108, 116, 132);

// A board of black labels: the gold double edge around a flat body of kLabelBoard, lighter
// behind the title row, where the large black title's dense strokes need more room to read.
shapewriter::Picture LabelFrame(int w, int h, std::uint16_t body = kLabelBoard) {
  shapewriter::Picture p = Frame(w, h, body);
  Canvas c(w, h);
  c.p = p;
  c.Rect(4, 4, w - 5, h - 5, body);
  if (h > 60) {
    c.Rect(4, 4, w - 5, 36, Lighter(body));
    c.Gradient(4, 36, w - 5, 42, Lighter(body), body);
  }
  return c.p;
}

// A list's background: the gold double edge around a flat dark body, so that the rows' white,
// yellow and red values read from its top row to its last; a list with column headers (black,
// or the sort buttons' black, hot red and dimmed captions) has a light header band of `header`
// rows.
shapewriter::Picture ListFrame(int w, int h, int header = 0) {
  Canvas c(w, h);
  c.p = Frame(w, h, kInset);
  c.Rect(4, 4, w - 5, h - 5, kInset);
  if (header > 0) c.Rect(4, 4, w - 5, std::min(header, h - 5), Rgb(215, 208, 185));
  return c.p;
}

// The same with a title band of its own tone.
shapewriter::Picture TitledFrame(int w, int h, int band, std::uint16_t tone) {
  Canvas c(w, h);
  c.p = ListFrame(w, h);
  c.Rect(4, 4, w - 5, std::min(band, h - 5), tone);
  return c.p;
}

// A button face: a rounded bevelled bar, darker and sunk when pressed.
shapewriter::Picture Button(int w, int h, std::uint16_t base, bool pressed) {
  Canvas c(w, h);
  const std::uint16_t top = pressed ? Darker(base) : Lighter(base), bottom = pressed ? base : Darker(base);
  c.Gradient(1, 1, w - 2, h - 2, top, bottom);
  const std::uint16_t hi = pressed ? Darker(bottom) : Lighter(top), lo = pressed ? Lighter(top) : Darker(bottom);
  c.Rect(2, 0, w - 3, 0, hi);
  c.Rect(0, 2, 0, h - 3, hi);
  c.Rect(2, h - 1, w - 3, h - 1, lo);
  c.Rect(w - 1, 2, w - 1, h - 3, lo);
  c.Set(1, 1, hi);
  c.Set(w - 2, h - 2, lo);
  c.Set(1, h - 2, lo);
  c.Set(w - 2, 1, hi);
  return c.p;
}

// A captioned button's face: flat with a thin bevel, its top a little lighter, sunk when pressed.
struct ButtonTones {
  std::uint16_t face, top, facePressed, topPressed;
};
shapewriter::Picture FacedButton(int w, int h, bool pressed, const ButtonTones& t) {
  Canvas c(w, h);
  const std::uint16_t face = pressed ? t.facePressed : t.face;
  c.Bevel(0, 0, w - 1, h - 1, face, pressed);
  c.Gradient(2, 2, w - 3, h - 3, pressed ? t.topPressed : t.top, face);
  return c.p;
}

// A button whose caption the window prints in black, hot red or dimmed white: a pale face (luma
// above 190) on which black reads, and the red and the dimmed white by their dark shadow.
shapewriter::Picture CaptionButton(int w, int h, bool pressed) {
  return FacedButton(w, h, pressed, {Rgb(226, 218, 194), Rgb(236, 230, 208), Rgb(206, 198, 176), Rgb(212, 204, 182)});
}

// The same for a button that pulses: the pale face, which the pulse only lightens.
shapewriter::Picture PaleCaptionButton(int w, int h, bool pressed) { return CaptionButton(w, h, pressed); }

// A small sunk box with a mark drawn by `mark` (icons, lamps, arrows).
shapewriter::Picture Icon(int w, int h, std::uint16_t body, const std::function<void(Canvas&)>& mark, bool box = true) {
  Canvas c(w, h);
  if (box) c.Bevel(0, 0, w - 1, h - 1, body, false);
  mark(c);
  return c.p;
}

// The game's emblem for the login window: a banner with a shield and wings.
shapewriter::Picture Logo() {
  const int w = 500, h = 120;
  Canvas c(w, h);
  for (int y = 10; y < h - 10; ++y) {
    const int inset = std::abs(y - h / 2) / 3;
    c.Rect(inset, y, w - 1 - inset, y, Mix(Rgb(20, 30, 70), Rgb(60, 80, 150), 256 - std::abs(y - h / 2) * 5));
  }
  c.Rect(20, 12, w - 21, 13, kGold);
  c.Rect(20, h - 14, w - 21, h - 13, kGold);
  // Wings: feathers fanning out from the shield.
  for (int i = 0; i < 7; ++i) {
    const int len = 150 - i * 16, y = 30 + i * 9;
    c.Line(w / 2 - 30, y + 10, w / 2 - 30 - len, y, Mix(kGold, 0xFFFF, i * 20), 4);
    c.Line(w / 2 + 30, y + 10, w / 2 + 30 + len, y, Mix(kGold, 0xFFFF, i * 20), 4);
  }
  // The shield with a star.
  c.Ellipse(w / 2, 60, 34, 46, Darker(kGold));
  c.Ellipse(w / 2, 60, 30, 42, Rgb(140, 30, 40));
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + k * 4 * M_PI / 5, b = -M_PI / 2 + (k + 1) * 4 * M_PI / 5;
    c.Line(w / 2 + int(20 * std::cos(a)), 60 + int(20 * std::sin(a)), w / 2 + int(20 * std::cos(b)),
           60 + int(20 * std::sin(b)), kGold, 3);
  }
  return c.p;
}

// The status bar's frame across the screen's width: portrait and gauges on the left, the chat
// rows and input in the middle, the hot-key cells and feature buttons on the right.
shapewriter::Picture StatusFrame(int w) {
  const int h = 157, e = w - 1024;
  Canvas c(w, h, 0, 0, false);
  c.Gradient(0, 0, w - 1, h - 1, Rgb(52, 60, 88), Rgb(22, 26, 40));
  c.Rect(0, 0, w - 1, 1, kGold);
  c.Rect(0, 2, w - 1, 2, Darker(kGold));
  // The portrait box is near black and reaches to the gauges: the red charge count "0/0" on its right
  // edge, thin in the 16-px font, reads only on black (2.8:1 on the other insets).
  c.Bevel(8, 10, 90, 100, Rgb(2, 3, 6), true);           // portrait
  for (int i = 0; i < 3; ++i) c.Bevel(92, 14 + i * 22, 262, 28 + i * 22, kInset, true);  // gauges
  c.Bevel(8, 108, 262, 150, kInset, true);               // name and level
  c.Bevel(270, 8, 712 + e, 132, Rgb(2, 3, 6), true);     // chat rows: near black, as the red notices need it
  c.Bevel(270, 135, 712 + e, 154, Rgb(8, 10, 18), true);  // chat input
  c.Bevel(716 + e, 8, 732 + e, 132, Rgb(30, 36, 54), true);  // chat scroll bar
  for (int i = 0; i < 8; ++i) c.Bevel(749 + e + 34 * i - 1, 24, 749 + e + 34 * i + 33, 58, kInset, true);
  c.Bevel(744 + e, 120, w - 4, 154, Rgb(30, 36, 54), true);  // feature buttons
  return c.p;
}

// One of the nine feature buttons' pictures: a round button with its sign.
shapewriter::Picture FeatureButton(int index, bool lit) {
  Canvas c(27, 27);
  static const std::uint16_t kColours[9] = {Rgb(200, 150, 40), Rgb(70, 130, 210), Rgb(150, 100, 50),
                                            Rgb(120, 80, 200), Rgb(170, 60, 60),  Rgb(60, 160, 90),
                                            Rgb(210, 90, 140), Rgb(200, 180, 60), Rgb(130, 130, 140)};
  const std::uint16_t base = lit ? Lighter(kColours[index]) : kColours[index];
  c.Ellipse(13, 13, 13, 13, Darker(base));
  c.Ellipse(13, 13, 11, 11, base);
  c.Ellipse(11, 10, 6, 5, Lighter(base));
  const std::uint16_t ink = lit ? 0xFFFF : Rgb(240, 240, 230);
  switch (index) {
    case 0:  // item mall: a coin
      c.Ellipse(13, 13, 6, 6, kGold);
      c.Rect(12, 9, 14, 17, Darker(kGold));
      break;
    case 1:  // player data: a head and shoulders
      c.Ellipse(13, 9, 3, 3, ink);
      c.Ellipse(13, 18, 6, 4, ink);
      break;
    case 2:  // items: a bag
      c.Ellipse(13, 16, 6, 5, ink);
      c.Rect(11, 8, 15, 11, ink);
      break;
    case 3:  // skills: a star
      c.Line(13, 6, 13, 20, ink, 2);
      c.Line(6, 13, 20, 13, ink, 2);
      c.Line(8, 8, 18, 18, ink);
      c.Line(18, 8, 8, 18, ink);
      break;
    case 4:  // soldiers: a sword
      c.Line(8, 19, 18, 7, ink, 2);
      c.Line(8, 14, 13, 19, ink, 2);
      break;
    case 5:  // party: two heads
      c.Ellipse(9, 11, 3, 3, ink);
      c.Ellipse(17, 11, 3, 3, ink);
      c.Rect(6, 16, 20, 19, ink);
      break;
    case 6:  // friends: a heart
      c.Ellipse(10, 11, 3, 3, ink);
      c.Ellipse(16, 11, 3, 3, ink);
      for (int r = 0; r < 7; ++r) c.Rect(7 + r, 13 + r, 19 - r, 13 + r, ink);
      break;
    case 7:  // missions: an exclamation mark
      c.Rect(12, 6, 14, 15, ink);
      c.Rect(12, 18, 14, 20, ink);
      break;
    default:  // system: a gear
      c.Ellipse(13, 13, 7, 7, ink);
      c.Ellipse(13, 13, 3, 3, base);
      for (int k = 0; k < 8; ++k)
        c.Rect(13 + int(8 * std::cos(k * M_PI / 4)) - 1, 13 + int(8 * std::sin(k * M_PI / 4)) - 1,
               13 + int(8 * std::cos(k * M_PI / 4)) + 1, 13 + int(8 * std::sin(k * M_PI / 4)) + 1, ink);
      break;
  }
  return c.p;
}

// The mouse pointer: an arrow with its tip at the hot spot.
shapewriter::Picture Pointer() {
  Canvas c(20, 28, 1, 1);
  for (int y = 1; y < 20; ++y) c.Rect(1, y, 1 + y * 2 / 3, y, Rgb(250, 245, 230));
  c.Line(7, 14, 12, 25, Rgb(250, 245, 230), 3);
  c.Line(1, 1, 1, 19, kGold);
  return c.Outlined();
}

// The ground cursor's frames: a flat ring on the ground, its colour telling what a click does
// (walk, hostile, hold, talk, in reach, out of reach) and its size breathing with the frame.
shapewriter::Picture GroundCursor(int frame) {
  struct Set {
    int first, count;
    std::uint16_t colour;
  };
  static const Set kSets[] = {{0, 4, Rgb(250, 250, 240)},  {4, 4, Rgb(240, 60, 50)},   {8, 4, Rgb(250, 210, 60)},
                              {12, 4, Rgb(80, 170, 250)},  {16, 6, Rgb(90, 230, 110)}, {22, 6, Rgb(150, 150, 150)}};
  std::uint16_t colour = 0xFFFF;
  int step = 0;
  for (const Set& s : kSets)
    if (frame >= s.first && frame < s.first + s.count) {
      colour = s.colour;
      step = frame - s.first;
    }
  Canvas c(64, 32, 32, 16);
  const int rx = 22 + 2 * (step % 4), ry = rx / 2;
  c.Ellipse(32, 16, rx, ry, Darker(colour), 3);
  c.Ellipse(32, 16, rx - 1, ry - 1, colour, 2);
  return c.p;
}

// A glow for the weapon lights: a soft ellipse.
shapewriter::Picture Glow(int light, int frame) {
  Canvas c(32, 48, 16, 40);
  const std::uint16_t colour = Mix(Rgb(255, 220, 120), Rgb(120, 200, 255), light * 20);
  const int r = 8 + (frame % 4);
  c.Ellipse(16, 24, r, r + 8, Mix(colour, 0xFFFF, 64 + frame * 10));
  c.Ellipse(16, 24, r / 2, r / 2 + 4, 0xFFFF);
  return c.p;
}

// A bare figure for characters without clothes: the body's outline in skin and dark cloth.
shapewriter::Picture BareFigure(bool small) {
  const int w = small ? 30 : 40, h = small ? 66 : 88;
  Canvas c(w, h, w / 2, h - 2);
  const std::uint16_t skin = Rgb(240, 190, 140);
  c.Ellipse(w / 2, h / 8, w / 5, h / 10, skin);
  c.Rect(w / 2 - w / 5, h / 4, w / 2 + w / 5, h * 5 / 8, skin);
  c.Rect(w / 2 - w / 5, h / 2, w / 2 + w / 5, h * 5 / 8, Rgb(90, 70, 60));
  c.Rect(w / 2 - w / 5, h * 5 / 8, w / 2 - 2, h - 3, skin);
  c.Rect(w / 2 + 2, h * 5 / 8, w / 2 + w / 5, h - 3, skin);
  return c.Outlined();
}

// The sky above the horizon, standing on its base line (the hot spot at the bottom-left): three
// day skies with drifting clouds and three night skies with stars. It is wider than the screen,
// so the two copies the backdrop draws always cover it.
shapewriter::Picture Sky(int variant) {
  const int w = 1200, h = 400;
  Canvas c(w, h, 0, h, false);
  const bool night = variant >= 3;
  const std::uint16_t top = night ? Rgb(8, 10, 40) : Rgb(40, 90, 190), bottom = night ? Rgb(30, 40, 90) : Rgb(190, 220, 240);
  c.Gradient(0, 0, w - 1, h - 1, top, bottom);
  std::uint32_t seed = 7u + static_cast<std::uint32_t>(variant) * 977u;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  };
  if (night) {
    for (int i = 0; i < 220; ++i) c.Set(next() % w, next() % (h - 40), i % 5 == 0 ? 0xFFFF : Rgb(200, 200, 230));
  } else {
    for (int i = 0; i < 9; ++i) {
      const int cx = next() % w, cy = 60 + next() % (h - 160), rx = 40 + next() % 60;
      for (int k = -2; k <= 2; ++k) c.Ellipse(cx + k * rx / 3, cy - (k == 0 ? rx / 5 : 0), rx / 2, rx / 5, Rgb(245, 248, 252));
    }
  }
  return c.p;
}

// The meadow's shop sign (a glowing lantern board on a post, drawn additively so it lights
// the ground it stands on; its hot spot at the foot of the post) and the three pieces of the
// shop name plate over it: caps and a middle the plate stretches to the name's width.
shapewriter::Picture ShopSign() {
  const int w = 64, h = 120;
  Canvas c(w, h, w / 2, h - 1);
  c.Rect(w / 2 - 3, 40, w / 2 + 2, h - 1, Rgb(120, 80, 40));
  c.Bevel(4, 4, w - 5, 44, Rgb(200, 120, 30));
  c.Rect(10, 10, w - 11, 38, Rgb(250, 210, 90));
  c.Ellipse(w / 2, 24, 10, 10, Rgb(255, 250, 200));
  return c.p;
}
shapewriter::Picture ShopPlatePiece(int piece) {
  const int w = piece == 1 ? 16 : 6, h = 22;
  Canvas c(w, h, 0, 0);
  const std::uint16_t wood = Rgb(70, 40, 20), edge = Rgb(170, 120, 60);
  c.Rect(0, 0, w - 1, h - 1, wood);
  c.Rect(0, 0, w - 1, 1, edge);
  c.Rect(0, h - 2, w - 1, h - 1, edge);
  if (piece == 0) c.Rect(0, 0, 1, h - 1, edge);
  if (piece == 2) c.Rect(w - 2, 0, w - 1, h - 1, edge);
  return c.p;
}

// A stage mask: the block of the meadow's wall.
shapewriter::Picture StageMask() {
  Canvas c(128, 64, 0, 0, false);
  c.Rect(0, 0, 127, 63, Rgb(90, 90, 90));
  return c.p;
}

// Small pictures of the system set that the road does not bring on screen: a plain bevelled
// tile with a lamp, so whatever draws them shows something that belongs.
shapewriter::Picture SystemTile(int w, int h, std::uint16_t colour) {
  return Icon(w, h, Darker(colour), [&](Canvas& c) { c.Ellipse(w / 2, h / 2, std::max(w / 4, 1), std::max(h / 4, 1), colour); });
}

// ---- the gambling house -----------------------------------------------------------------------

// Its texts: the tables' captions, the phases, the winners' line and the notices.
const std::vector<SampleText> kGambleNames = {
    {20093, "開始"}, {20094, "收下"}, {20095, "獎金"}, {20096, "賭場"}, {20100, "+10"}, {20101, "左"},
    {20102, "右"}, {20103, "+100"}, {20104, "賠率"}, {20105, "押注"}, {20106, "大"}, {20107, "小"},
    {20108, "單"}, {20109, "雙"}, {20111, "歡迎光臨賭場，祝你好運！"}, {20112, "新的一局即將開始。"},
    {20113, "開始下注！"}, {20114, "擲骰子！"}, {20115, "%s 贏得了 %d 兩！"}, {20116, "骰一"},
    {20117, "骰二"}, {20118, "開出 %s"}, {20119, "剩餘 %d 秒"}, {20125, "停止下注。"},
    {20132, "選好水果押注，再按開始。"}, {20133, "按加號或點押注區下注，每區最多兩萬兩。"},
    {20135, "押注區"}, {20136, "額外獎勵 %d 兩"}, {20301, "恭喜中獎！"}, {20392, "離開"},
    // The announcement window and the war leaderboards.
    {20517, "目前的公告"}, {20518, "輸入新的公告："}, {20519, "發布"}, {5000457, "名次"}, {5000458, "名稱"},
    {5000459, "積分"}, {20074, "攻方"}, {20075, "守方"}, {20076, "據點"},
};

// The character status window: its labels, the attribute rows and their tips, the rebirth
// question and notices, and the empty equipment slots' tips.
const std::vector<SampleText> kCharacterNames = {
    {20609, "勢力"}, {20610, "職業"}, {5000119, "轉生"}, {20611, "等級"}, {20612, "功勳"}, {20613, "聲望"},
    {20614, "生命"}, {20615, "法力"}, {20616, "體力"}, {20617, "力量"}, {20618, "智慧"}, {20619, "敏捷"},
    {20620, "精神"}, {20621, "體質"}, {20622, "統率"}, {20623, "剩餘點數"},
    {21390, "力量：提高攻擊力"}, {21391, "智慧：提高法術威力"}, {21392, "敏捷：提高命中與閃避"},
    {21393, "精神：提高法力上限"}, {21394, "體質：提高生命上限"}, {21395, "統率：可帶更多部下"},
    {5000248, "背包裡沒有轉生石，無法轉生。"},
    {5000122, "點擊頭像可以更換自訂頭像"}, {21096, "換裝"},
    {20316, "頭盔"}, {20317, "項鍊"}, {20318, "盔甲"}, {20319, "腰帶"}, {20320, "戒指"}, {20322, "盾牌"},
    {20323, "護腕"}, {20324, "戒指"}, {20325, "鞋子"}, {20756, "箭袋"}, {21098, "換裝"},
    {5005242, "披風"}, {5005243, "護符"}, {5005508, "坐騎"}, {5005509, "寶珠"},
    {30023, "轉生石"}, {30024, "轉生時消耗的神秘石頭。"}, {30025, "木箭"},
};

// The NPC services: the bank's entrance and store, the resurrection window, the friend roster
// and the world map.
const std::vector<SampleText> kServiceNames = {
    {30112, "我想使用倉庫。"}, {30103, "這邊請。"}, {30120, "倉庫管理員"},
    {30121, "要存放什麼東西嗎？我會好好保管的。"}, {20126, "倉庫與郵件"}, {20127, "個人倉庫"}, {20130, "軍團倉庫"},
    {21067, "寄信"}, {21068, "收信"}, {20120, "賭坊"}, {20121, "水果盤"}, {20122, "骰子"},
    {5030019, "倉庫（背包）"}, {20246, "目前無法使用倉庫。"}, {5000124, "回城復活"}, {20162, "道具復活"},
    {20089, "位置"}, {20090, "好友"}, {20091, "黑名單"}, {20092, "好友名單"}, {20207, "%s 想加你為好友。"},
    {21371, "尚無伴侶"}, {21372, "伴侶"}, {21374, "伴侶"}, {20637, "世界地圖"}, {5000131, "戰爭地圖"},
    {20288, "首都"}, {20299, "未知的地方"}, {20738, "等級 %d"}, {20249, "勢力：%s"}, {20552, "軍團長：%s"},
    {20550, "軍團：%s"}, {20608, "數值：%d"}, {21401, "佔領天數：%d"}, {24087, "無勢力"},
    // What the chat's help command prints, one line per "#"-separated part.
    {24299, "指令說明：#/help 顯示這份說明#/fps 顯示畫面更新率#/draw 顯示繪圖資訊#/totalobj 顯示物件數量"},
};

// The prize wheel, the PK list, the quiz with its ranking and the change-response form.
const std::vector<SampleText> kQuizNames = {
    {21431, "規則"}, {21432, "每次抽獎花費一張轉盤券，轉盤停下的格子就是獎品。"}, {21433, "獎品組："},
    {21434, "普通"}, {21435, "高級"}, {21436, "抽獎"}, {21437, "轉動"}, {21438, "自動"},
    {21439, "現在不能這麼做。"}, {21440, "轉盤券不足。"}, {21441, "今天的次數已用完。"},
    {21442, "請先抽出獎品組再切換自動。"}, {24112, "恭喜獲得 %s %d 個！"}, {21384, "PK排行"},
    {21448, "選擇城池"}, {21449, "確定"}, {21473, "益智問答即將開始，要參加嗎？"}, {21474, "益智問答"},
    {21475, "剩餘 %d 秒"}, {21476, "第%d/%d題"}, {21477, "得分"}, {21478, "名次"},
    {21480, "提示A：縮短思考。提示B：刪去一個錯誤答案。每種提示全場限用三次。"},
    {21481, "排行"}, {21482, "益智問答已經結束。"}, {950000, "我想參加益智問答。"}, {950001, "我想選擇城池。"},
    {950002, "問答馬上開始，請留意邀請。"}, {950003, "請在清單裡選一座城。"}, {950004, "綠野城"},
    {950005, "河港城"},
};

// The bag, the bank window, the Alt-key grid and the item use: titles, hints and refusals.
const std::vector<SampleText> kBagNames = {
    {20065, "背包"}, {20110, "空間"}, {5000113, "整理背包"}, {5000114, "請稍候 %d 秒再整理。"},
    {20242, "擺攤"}, {20241, "丟棄物品"}, {5000115, "神像商店"}, {21430, "幸運轉盤"},
    {30984, "選擇丟棄時不能整理背包。"}, {30985, "確定要丟棄所有標記的物品嗎？"},
    {30986, "請點選要丟棄的物品，再按一次垃圾桶確認。"}, {30987, "已結束丟棄選擇。"},
    {20405, "要丟棄多少個？"}, {20208, "這件物品不能丟棄。"}, {21176, "綁定的物品不能丟棄。"},
    {20353, "擺攤時不能丟棄物品。"}, {20872, "擺攤許可已過期。"}, {20873, "擺攤許可到 %d 月 %d 日 %d 時 %d 分。"},
    {20211, "學會了新技能：%s"}, {21447, "確定要使用 %s 嗎？"}, {24428, "請輸入對方的名字："},
    {24438, "請輸入新的名字："}, {24494, "%s：請輸入要喊話的內容"}, {5000121, "確定要這樣做嗎？"},
    {20588, "士兵已滿。"}, {20210, "這件物品不能使用。"}, {24453, "職業不符，不能使用。"},
    {20645, "現在不能使用這件物品。"}, {20646, "內容含有不當的字詞。"}, {20209, "倉庫操作失敗。"},
    {20206, "表情快捷鍵"}, {30026, "改名卷軸"}, {24268, "使用後："},
};

// The NPC shop, the statue shop, the exchange cart and player trade: titles, labels, refusals
// and the trade's lines; the village shop's keeper and the chief's answer that leads there.
const std::vector<SampleText> kShopTradeNames = {
    {20137, "雜貨店"}, {20026, "武器店"}, {20711, "機關店"}, {20256, "防具店"}, {20461, "藥材店"},
    {20254, "飾品店"}, {20255, "材料店"}, {5005303, "兌換車"}, {20037, "總價"}, {20138, "金錢"},
    {20036, "$"}, {20022, "購買"}, {20023, "出售"}, {20139, "剩餘"}, {20509, "個"},
    {20638, "購買總額不能超過十五億。"}, {20038, "金錢不足。"}, {20151, "有不能交易的物品："},
    {20056, "%s 想和你交易，是否同意？"}, {20221, "開始和 %s 交易。"},
    {20057, "%s 拒絕了交易。"}, {20058, "%s 正在忙碌中。"}, {20245, "%s 正在擺攤。"},
    {20355, "%s 距離太遠。"}, {20059, "%s 無法交易。"}, {20053, "交易"}, {20406, "要放入多少個？"},
    {20060, "%s 取消了交易。"}, {20061, "%s 的背包已滿。"}, {20062, "和 %s 的交易中斷了。"},
    {20041, "交易完成。"}, {20243, "對方的金錢將超過上限，交易失敗。"}, {20244, "你的金錢將超過上限，交易失敗。"},
    {20042, "交易失敗。"}, {5005305, "兌換物品"}, {5000372, "所需材料"}, {5005306, "價格"},
    {21296, "背包沒有空位。"}, {20555, "材料不足。"}, {930000, "雜貨商"},
    {930001, "需要什麼儘管挑，價錢公道。"}, {930002, "我想買點東西。"}, {930003, "要買東西還是兌換物品？"},
    {930004, "我想兌換物品。"}, {930005, "請慢慢挑選。"}, {930006, "看看貨品。"},
};

// The gambling house's dealer on stage 1: his talk and the house's keeper line.
const std::vector<SampleText> kDealerNames = {
    {30190, "骰子和水果盤都在裡面，要進去試試手氣嗎？"}, {30191, "帶我去賭場。"}, {30192, "下次再說。"},
    {30193, "請進，祝你好運！"}, {30194, "隨時歡迎再來。"}, {30195, "莊家"},
    {30196, "想玩骰子還是水果盤？"},
};

// The mail forms and the chat log's tabs: buttons, refusals and batch lines, the tab captions.
// The soldier window, its equipment page and the soldier picker.
const std::vector<SampleText> kSoldierNames = {
    {20302, "部下"}, {20303, "部下戰術"}, {20304, "陣形"}, {20305, "帶兵數"},
    {20306, "自由攻擊"}, {20307, "跟隨主將"}, {20308, "守護主將"}, {20309, "原地待命"},
    {20754, "集中攻擊"}, {20755, "撤退"}, {20521, "統率"}, {20315, "選擇部下"},
    {5000337, "陣形配置"}, {5000338, "部下裝備"}, {5000339, "裝備欄數"},
    {5000340, "等級達到 50、100、150、200#各開啟一欄部下裝備"}, {5060000, "部下資料"},
    {20587, "背包已滿。"}, {20358, "%s 化為部下 %s。"}, {20590, "部下 %s 收回成 %s。"},
    {5000077, "%s：部下 %s 已收回。"}, {932001, "部下卡：長槍兵"}, {932002, "部下卡：弓兵"}, {932011, "步兵"}, {932012, "騎兵"}, {932013, "長槍兵"}, {932014, "弓兵"},
    {20212, "設定：%s"}, {20310, "無陣"}, {20311, "方陣"}, {20312, "橫陣"}, {20313, "錐形陣"}, {20314, "鶴翼陣"},
    {21099, "魚鱗陣"}, {21100, "偃月陣"}, {21101, "雁行陣"}, {21102, "長蛇陣"}, {21103, "八卦陣"},
    {20920, "快捷鍵"}, {21104, "部下自行攻擊附近的敵人。"}, {21105, "部下跟在主將身後。"},
    {21106, "部下守在主將身邊。"}, {21107, "部下留在原地。"}, {21108, "部下一起攻擊主將的目標。"},
    {21109, "部下退回主將身邊。"},
    // The soldier services of the kind-3 entrance (its options) and the hermetic soldiers form;
    // the service titles they share with the NPC service windows (20145-20148, 20486) and the
    // refusals (20260, 20492-20494, 21328) are named with those windows.
    {21043, "部下轉職"}, {21044, "轉職結果"}, {21045, "需要等級"},
};

const std::vector<SampleText> kMailNames = {
    {20055, "金錢"}, {21047, "關閉"}, {21048, "刪除"}, {21050, "寄出"}, {21052, "好友"}, {21054, "收新信"},
    {21057, "標題"}, {21058, "請輸入收件人。"}, {21060, "信件寄出中。"}, {21061, "信件已寄出。"},
    {21065, "處理失敗。"}, {21066, "不能寄信給自己。"}, {21069, "郵資："}, {21070, "新信件數"},
    {21076, "附件已領取。"}, {21077, "領取"}, {21078, "這封信已處理過了。"}, {21081, "目前無法寄送附件。"},
    {21082, "請移除附件後再寄出。"}, {21234, "回覆"}, {21414, "全部好友"}, {21415, "全部軍團"},
    {21416, "要寄給所有好友嗎？"}, {21417, "要寄給所有軍團成員嗎？"}, {21418, "還有信件正在寄送。"},
    {21419, "全部寄送完畢。"}, {21420, "寄送失敗"}, {24021, "這個物品不能郵寄。"},
    // The chat log's ten tabs stand 28 pixels apart: one character of the 16-pixel font each.
    {21402, "普"}, {21403, "區"}, {21404, "隊"}, {21405, "軍"}, {21406, "勢"}, {21407, "密"},
    {21408, "友"}, {21409, "喊"}, {21410, "系"}, {21411, "全"},
};

// The army window: its tabs, labels, privileges, rank names and tips, member commands, list and
// board headers, channel page and the army messages' notices.
const std::vector<SampleText> kArmyNames = {
    {20359, "軍團資訊"}, {20360, "成員"}, {20361, "軍團列表"}, {20362, "留言板"}, {20826, "頻道"},
    {20363, "你沒有加入軍團。"}, {20364, "軍團"}, {20365, "名稱"}, {20366, "軍團長"}, {20367, "副軍團長"},
    {20368, "成員人數"}, {20369, "軍團聲望"}, {20370, "軍團等級"}, {20371, "軍團積分"}, {20553, "駐地"},
    {5000127, "軍團資金"}, {20373, "勢力旗"}, {20372, "軍團權限"}, {20394, "招收團員"}, {20827, "開設軍團頻道"},
    {20395, "使用軍團倉庫"}, {20396, "申請攻城"}, {20397, "建立勢力"}, {20399, "軍團技能"}, {20398, "招募傭兵"},
    {20393, "解散"}, {20374, "捐獻"}, {20376, "讓位"}, {20717, "離開"}, {20378, "名稱"},
    {20380, "等級"}, {20381, "貢獻"}, {20391, "副團長"}, {20375, "開除"}, {24464, "升階"}, {24465, "降階"},
    {21426, "參謀"}, {20389, "留言"}, {20821, "申請"}, {21421, "團員"}, {24463, "精英"}, {24462, "幹部"},
    {21422, "參謀長"}, {24470, "權限"}, {24469, "解散軍團"}, {21425, "任命副團長"}, {21424, "開除成員"},
    {21423, "升降成員"}, {24467, "招募成員"}, {24466, "使用頻道"}, {21412, "最後上線：%d年%d月%d日"},
    {21413, "已離線%d天"}, {20382, "軍團名稱"}, {20383, "人數"}, {20384, "等級"}, {20385, "勢力"},
    {20433, "軍團總數：%d"}, {20387, "軍團留言板"}, {20388, "%s：%d/%d"}, {20386, "留言"},
    {20390, "%d月%d日 %d:%d"}, {20822, "軍團"}, {20823, "別名"}, {20824, "勢力"}, {20825, "頻道：%d/%d"},
    {20718, "確定要離開軍團嗎？"}, {20719, "請先任命副軍團長。"}, {20400, "確定要解散軍團嗎？"},
    {20401, "確定要讓位嗎？"}, {20404, "沒有副軍團長不能讓位。"}, {20407, "捐獻金額"},
    {20408, "你沒有金錢可以捐獻。"}, {20402, "確定任命為副軍團長嗎？"}, {20403, "確定開除這名成員嗎？"},
    {21427, "確定任命為參謀長嗎？"}, {20445, "等級三十以上才能任命。"}, {20418, "%s離開了軍團。"},
    {20419, "%s被開除了。"}, {20420, "%s成為副軍團長。"}, {20421, "你被開除出軍團。"},
    {20422, "你成為副軍團長。"}, {20423, "%s捐獻了%d。"}, {20424, "軍團已解散。"}, {20425, "%s加入了軍團。"},
    {20426, "你加入了%s。"}, {20427, "%s邀請你加入%s，要加入嗎？"}, {20543, "你捐獻了%d。"},
    {21428, "你成為參謀長。"}, {21429, "%s成為參謀長。"}, {5000107, "%s上線了。"},
    {5000125, "軍團資金增加%d。"}, {5000129, "軍團資金減少%d。"}, {20830, "%s與%s的提議，同意嗎？"},
    {20523, "備戰"}, {20524, "宣戰"}, {20525, "攻城"}, {20526, "守城"}, {20527, "休戰"},
    {20528, "同盟"}, {20529, "敵對"},
};

// The city windows of the city-management NPC, the officer titles, the force flag and song.
const std::vector<SampleText> kCityNames = {
    {20495, "城市管理"}, {20532, "城市資訊"}, {20705, "城門與雕像"}, {20721, "守衛名單"}, {20496, "購買官職"},
    {20642, "城市排行"}, {20585, "城市任務"}, {5000318, "信仰供奉"}, {20497, "申請管理"}, {21381, "城市歷史"},
    {20500, "這座城市屬於你的勢力。"}, {20501, "只有軍團長可以申請。"},
    {20533, "勢力旗"}, {20779, "首都"}, {20534, "勢力"}, {20541, "勢力值"}, {20792, "勢力歌"}, {20780, "城市"},
    {20535, "城主"}, {20536, "軍團"}, {20537, "稅率"}, {20542, "城市資金"}, {20580, "持有金錢"},
    {20544, "存入"}, {20545, "提出"}, {20546, "建立勢力"}, {20547, "稅率"}, {20548, "放棄城市"}, {20781, "勢力歌曲"},
    {20574, "確定要放棄這座城市嗎？"}, {20575, "存入金額"}, {20576, "提出金額"}, {20577, "稅率（0～100）"},
    {20578, "你沒有金錢可以存入。"}, {20579, "城市資金不足。"}, {20581, "%s 的城主換人了。"},
    {20582, "你成為 %s 的城主。"}, {20583, "%s 的稅率改為 %d%%。"},
    {20706, "升級費用"}, {20707, "城門"}, {20708, "雕像"}, {20709, "已經到達上限。"},
    {20722, "守衛"}, {20723, "等級"}, {20724, "官職"}, {20725, "費用"}, {20726, "崗位"}, {20727, "雇用"},
    {20729, "城門"}, {20730, "城牆"}, {20731, "廣場"}, {20732, "市集"}, {20733, "官府"}, {20734, "巡邏"},
    {20735, "城市資金不足以雇用。"}, {20736, "確定要解雇這名守衛嗎？"}, {20737, "請先選擇崗位。"},
    {5000349, "信仰供奉"}, {5000350, "雕像之信"}, {5000351, "城門之信"}, {5000352, "守衛之信"},
    {5000321, "%d / %d"}, {5000322, "供奉物品"}, {5000323, "供奉一個信仰之石。"}, {5000325, "供奉金錢"},
    {5000324, "供奉五十萬金與兩萬功勳。"}, {5000430, "雕像的信仰滿了，雕像可以多升三級。"},
    {5000431, "城門的信仰滿了，城門可以多升三級。"}, {5000432, "守衛的信仰滿了，換成精銳守衛。"},
    {5000319, "只有持有城市的軍團可以供奉。"}, {5000341, "信仰已經滿了。"}, {5000320, "金錢不足五十萬。"},
    {5000326, "功勳不足兩萬。"}, {5000327, "沒有信仰之石。"}, {5000328, "確定供奉金錢嗎？"},
    {5000329, "確定供奉信仰之石嗎？"},
    {20502, "官職"}, {20503, "等級"}, {20504, "聲望"}, {20505, "價格"}, {20508, "金錢不足。"},
    {20530, "你已經是這個官職了。"}, {20531, "等級不足。"}, {5000094, "下一級"}, {5000095, "本級"},
    {20782, "建立勢力需要："}, {20786, "軍團等級十以上"}, {20787, "金錢 %s"}, {20788, "%s、%s、%s 各一個"},
    {20783, "勢力名稱"}, {20784, "選擇勢力旗"}, {20785, "預覽"}, {20789, "軍團等級不足十級。"},
    {20790, "缺少建立勢力的物品。"}, {20791, "這個名稱已經有勢力使用。"}, {20816, "試聽"},
    {20793, "龍吟曲"}, {20794, "虎嘯曲"}, {20795, "鳳鳴曲"}, {20796, "破陣曲"}, {20797, "凱旋曲"},
    {20798, "長風曲"}, {20799, "月光曲"}, {20800, "山河曲"}, {20817, "編號"}, {20818, "曲名"}, {20819, "勢力數"},
    {942000, "隊長"}, {942001, "校尉"}, {942002, "都尉"}, {942003, "將軍"}, {942004, "城門守衛_甲"},
    {942005, "精銳守衛"}, {942006, "城主"}, {942007, "城市授予的官職。"}, {20728, "解雇"},
    {24253, "第一勢力"}, {24254, "第二勢力"}, {24255, "第三勢力"},
};

// The city windows' pictures: level bars and their segments, the faith columns, the guard and
// song lists, the title list and the flag frames.
void AddCityPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  const auto bar = [&](const std::string& name, int w, std::uint16_t colour) {
    add(name, [w, colour] {
      Canvas c(w, 14);
      c.Bevel(0, 0, w - 1, 13, colour);
      return c.p;
    });
  };
  bar("Shape\\Menu\\barBG.SHP", 134, kInset);
  bar("Shape\\Menu\\bar.SHP", 24, Rgb(200, 160, 60));
  bar("Shape\\Menu\\faith_08-1.SHP", 140, kInset);
  bar("Shape\\Menu\\faith_08.SHP", 15, Rgb(220, 200, 90));
  bar("Shape\\Menu\\barBG2.SHP", 138, kInset);
  bar("Shape\\Menu\\bar2.SHP", 17, Rgb(90, 170, 220));
  bar("Shape\\Menu\\faith_010-1.SHP", 134, kInset);
  bar("Shape\\Menu\\faith_010.SHP", 11, Rgb(130, 210, 240));
  add("Shape\\Menu\\gateIcon.SHP", [] {
    return Icon(44, 44, Rgb(70, 60, 50), [](Canvas& c) { c.Rect(10, 10, 33, 40, Rgb(120, 90, 50)); });
  });
  add("Shape\\Menu\\faith_01.SHP", [] { return Frame(740, 510, kPaper); });
  for (const char* n : {"faith_06", "faith_06-2", "faith_06-3"})
    add(std::string("Shape\\Menu\\") + n + ".SHP", [] { return Frame(200, 300, kInset); });
  add("Shape\\Menu\\faith_04.SHP", [] { return Frame(180, 28, kInset); });
  bar("Shape\\Menu\\faith_03.SHP", 176, Rgb(230, 190, 80));
  // The guard list's column headers are black: a light band inside the gold edge.
  add("Shape\\Menu\\guardListBG1.SHP", [] {
    Canvas c(384, 26);
    c.p = Frame(384, 26, kInset);
    c.Rect(1, 1, 382, 24, Rgb(215, 208, 185));
    return c.p;
  });
  add("Shape\\Menu\\guardListBG2.SHP", [] { return Frame(384, 32, kPanel); });
  add("Shape\\Menu\\listBG05.SHP", [] { return ListFrame(300, 364, 26); });
  add("Shape\\Menu\\edit.SHP", [] { return Frame(38, 22, kInset); });
  // The song list's heading strip is pale: its headings are drawn in the dark colour 9.
  add("Shape\\Menu\\songListBG1.SHP", [] { return Frame(312, 24, Rgb(196, 188, 160)); });
  add("Shape\\Menu\\songListBG2.SHP", [] { return Frame(312, 20, kPanel); });
  for (const bool taken : {true, false})
    add(taken ? "Shape\\Menu\\flagFrm.SHP" : "Shape\\Menu\\flagFrm2.SHP", [taken] {
      Canvas c(58, 42);
      const std::uint16_t edge = taken ? Rgb(120, 120, 120) : kGold;
      c.Rect(0, 0, 57, 1, edge);
      c.Rect(0, 40, 57, 41, edge);
      c.Rect(0, 0, 1, 41, edge);
      c.Rect(56, 0, 57, 41, edge);
      return c.p;
    });
}

// The army window's tab marks, label boxes, lists, board and channel rows (its page is the bank
// store's, the online marks the friend roster's, the post's edit frame the edit boxes').
void AddArmyPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  for (int tab = 1; tab <= 5; ++tab) {
    static constexpr int kTabX[5] = {4, 74, 141, 208, 274};
    static constexpr int kTabW[5] = {70, 67, 67, 66, 70};
    // The whole strip of five light tabs under the black captions, the open page's tab raised
    // and brighter with a gold top edge.
    add("Shape\\Menu\\sel5_" + std::to_string(tab) + ".SHP", [tab] {
      Canvas c(350, 32);
      for (int t = 1; t <= 5; ++t) {
        const int x0 = kTabX[t - 1], x1 = kTabX[t - 1] + kTabW[t - 1] - 1;
        c.Bevel(x0, t == tab ? 2 : 5, x1, 29, t == tab ? Rgb(235, 228, 205) : Rgb(200, 190, 160), t != tab);
        if (t == tab) c.Rect(x0 + 1, 2, x1 - 1, 3, kGold);
      }
      return c.p;
    });
  }
  add("Shape\\Menu\\txtBG1.SHP", [] { return Frame(94, 26, kInset); });
  add("Shape\\Menu\\flag1.SHP", [] { return Icon(54, 38, Rgb(160, 40, 40), [](Canvas& c) { c.Rect(4, 4, 6, 33, kGold); }); });
  // The boards' titles and the lists' column headers are black (colour 9) on a light band over
  // the rows; the skill board's title band is a middle grey, as the battle-skill window writes
  // its own white title on the same board.
  add("Shape\\Menu\\armySkillListBG.SHP", [] { return TitledFrame(300, 150, 26, Rgb(120, 118, 110)); });
  add("Shape\\Menu\\armyListBG.SHP", [] { return ListFrame(314, 300, 26); });
  add("Shape\\Menu\\armyListBG3.SHP", [] { return Frame(314, 92, kInset); });
  add("Shape\\Menu\\armyMsgBoard.SHP", [] { return ListFrame(314, 330, 26); });
  add("Shape\\Menu\\armyChannelListBG1.SHP", [] { return ListFrame(314, 28, 23); });
  add("Shape\\Menu\\armyChannelListBG2.SHP", [] { return Frame(314, 32, kPanel); });
}

// The NPC option board and its boards: titles, buttons, column headers, filter captions and the
// lines under the lists.
const std::vector<SampleText> kBoardNames = {
    {20572, "公告欄"}, {20573, "請選擇要查看的榜單"}, {20690, "軍團狀態：%s %d %d"},
    {20558, "城池歸屬"}, {20564, "人物排行"}, {20601, "軍團排行"}, {20676, "組織職務"},
    {20757, "玩家列表"}, {20748, "戰場名單"}, {5000108, "積分排行"},
    {20565, "名次"}, {20566, "名稱"}, {20567, "數值"}, {20568, "職業"}, {20569, "官職"}, {20570, "勢力"},
    {20571, "全部"}, {5000309, "職業一"}, {5000310, "職業二"}, {5000311, "職業三"}, {5000312, "職業四"},
    {5000313, "職業五"}, {5000314, "職業六"},
    {20559, "城池"}, {20560, "勢力"}, {20561, "軍團長"}, {20562, "軍團"}, {20563, "城池數：%d"},
    {20603, "軍團名稱"}, {20604, "勢力"}, {20605, "等級"}, {20606, "聲望"},
    {20677, "角色"}, {20678, "城池"}, {20679, "職務"}, {20680, "人數"}, {20683, "副職"}, {20684, "主職"},
    {20758, "名次"}, {20759, "名稱"}, {20760, "編號"}, {20761, "職業"}, {20762, "戰功"}, {20763, "聲望"},
    {20764, "勢力"}, {5000109, "套裝"},
    {20749, "擊殺"}, {20750, "戰功"}, {20751, "積分"}, {21343, "選擇戰場"}, {943001, "赤壁之戰"},
};

// The boards' list backgrounds (the tick, the battle field's title and arrow are other screens').
void AddBoardPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  // The character ranking's list: its tenth row ends at 474, 368 below the list's top.
  add("Shape\\Menu\\listBG06.SHP", [] { return ListFrame(379, 372, 28); });
  add("Shape\\Menu\\listBG07.SHP", [] { return ListFrame(361, 385, 26); });
  add("Shape\\Menu\\ArmyTopListBG1.SHP", [] { return LabelFrame(335, 28, kBoardBody); });
  add("Shape\\Menu\\ArmyTopListBG2.SHP", [] { return Frame(335, 32, kPanel); });
  add("Shape\\Menu\\arenaListBG1.SHP", [] { return LabelFrame(361, 28, kBoardBody); });
  add("Shape\\Menu\\arenaListBG2.SHP", [] { return Frame(361, 20, kPanel); });
  add("Shape\\Menu\\ListBG09_1.SHP", [] { return LabelFrame(381, 28, kBoardBody); });
  add("Shape\\Menu\\ListBG09_2.SHP", [] { return Frame(381, 32, kPanel); });
  // The battle board's rows: its last column (積分) ends at 410, before the scroll bar at 413.
  add("Shape\\Menu\\ListBG08_1.SHP", [] { return LabelFrame(352, 28, kBoardBody); });
  add("Shape\\Menu\\ListBG08_2.SHP", [] { return Frame(352, 32, kPanel); });
}

// The skill window's and the chat rooms' texts: their captions and the road's skill names.
const std::vector<SampleText> kRoomSkillNames = {
    {20025, "技能"}, {20032, "所需功勳"}, {20033, "消耗"}, {31, "耗魔"},
    {934001, "疾風斬"}, {934002, "烈火擊"}, {934003, "治癒術"}, {934004, "護盾術"},
    {934005, "疾行術"}, {934006, "專注"}, {934007, "堅毅"}, {934008, "連環刺"},
    {20067, "建立"}, {20068, "房間"}, {20069, "邀請"}, {20070, "成員"}, {20164, "離開"}, {20163, "更新"},
    {20081, "公開"}, {20082, "建立需要%d金幣"}, {20083, "選擇房間加入"}, {20084, "成員"}, {20085, "好友"},
    {20086, "選擇好友邀請"}, {20088, "選擇成員"}, {24391, "聊天室「%s」已建立（%d秒）"}, {24392, "有新的通知"},
    {20165, "聊天室「%s」已滿"}, {20166, "聊天室「%s」不存在"}, {20167, "無法進入「%s」"}, {20168, "「%s」已關閉"},
    {20169, "無法加入「%s」"}, {20170, "「%s」拒絕加入"}, {20171, "「%s」已解散"}, {20173, "%s進入聊天室"},
    {20174, "%s離開聊天室"}, {20175, "你被請出「%s」"}, {20176, "%s邀請你加入聊天室「%s」"},
    {20178, "你離開了「%s」"}, {20179, "你加入了「%s」"}, {20180, "「%s」已關閉"}, {20480, "金錢不足%d"},
};

// The skill window's frame, row frame, buttons, tabs and category buttons, and the road skills' icons.
// The help browser's texts and pictures.
const std::vector<SampleText> kHelpNames = {
    {21355, "遊戲說明"}, {21452, "前往"}, {21453, "正在前往目的地。"},
    // The item key form.
    {21031, "物品密碼"}, {21033, "兩次輸入的新密碼不一樣。"}, {21034, "輸入密碼"}, {21035, "修改密碼"},
    {21036, "新密碼"}, {21037, "再次輸入新密碼"}, {21038, "舊密碼"}, {21039, "清除"},
    {21040, "請依序點選圖案，輸入物品密碼。"}, {21041, "請依序點選圖案，修改物品密碼。"},
    {21042, "物品密碼至少要有四個圖案。"},
};

void AddHelpPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  add("Shape\\Menu\\event_1.SHP", [] {
    Canvas c(360, 222);
    c.Bevel(0, 0, 359, 221, Rgb(24, 30, 48), true);
    for (int r = 1; r < 9; ++r) c.Rect(4, r * 24, 355, r * 24, Rgb(44, 52, 76));
    return c.p;
  });
  add("Shape\\Menu\\missionFrm1.SHP", [] {
    Canvas c(300, 140);
    c.Bevel(0, 0, 299, 139, Rgb(20, 24, 40), true);
    return c.p;
  });
}

// The other player's panel, the missions window's frames and list background, and the boss book.
void AddPlayerPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  // Its black labels run down to the element rows at the bottom: the boards' middle tone.
  add("Shape\\Menu\\006Base.SHP", [] { return LabelFrame(400, 510); });
  add("Shape\\Menu\\listBG02.SHP", [] { return Frame(300, 222, kInset); });
  add("Shape\\Menu\\missionFrm2.SHP", [] {
    Canvas c(300, 119);
    c.Bevel(0, 0, 299, 118, Rgb(20, 24, 40), true);
    return c.p;
  });
  for (int state = 1; state <= 2; ++state)
    add("Shape\\Menu\\missionFrm1_" + std::to_string(state) + ".SHP", [state] {
      Canvas c(300, 148);
      c.Bevel(0, 0, 299, 147, state == 1 ? Rgb(20, 34, 40) : Rgb(40, 30, 20), true);
      c.Rect(4, 4, 295, 6, state == 1 ? Rgb(90, 160, 110) : kGold);
      return c.p;
    });
  add("Shape\\Menu\\Boss_information.SHP", [] { return Frame(920, 540); });
}

void AddRoomSkillPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  add("Shape\\Menu\\014Frm.SHP", [] {
    shapewriter::Picture p = Frame(410, 510);
    return p;
  });
  // A skill row: white, the current row's yellow and the grey (colour 0, luma about 114) of a
  // skill not learned yet all stand out from its flat body, near black so the grey reads too.
  add("Shape\\Menu\\014Frm_s.SHP", [] {
    Canvas c(279, 62);
    c.Bevel(0, 0, 278, 61, Rgb(10, 12, 20));
    c.Rect(0, 0, 278, 0, kGold);
    c.Rect(0, 61, 278, 61, Darker(kGold));
    return c.p;
  });
  add("Shape\\Menu\\014Btn1_1.shp", [] { return Button(36, 26, Rgb(70, 120, 90), false); });
  add("Shape\\Menu\\014Btn1_2.shp", [] { return Button(36, 26, Rgb(70, 120, 90), true); });
  add("Shape\\Menu\\014LBtn.shp", [] {
    return Icon(12, 14, Rgb(90, 90, 120), [](Canvas& c) { for (int i = 0; i < 5; ++i) c.Rect(3 + i, 6 - i, 3 + i, 7 + i, kInk); });
  });
  add("Shape\\Menu\\014RBtn.shp", [] {
    return Icon(12, 14, Rgb(90, 90, 120), [](Canvas& c) { for (int i = 0; i < 5; ++i) c.Rect(8 - i, 6 - i, 8 - i, 7 + i, kInk); });
  });
  // The tab strips with the first, second or third tab chosen: the skill window's, the soldier
  // window's pages' and the eight gates' book's, all three under black captions.
  for (const char* tab : {"014", "015", "016"}) {
    const int chosen = tab[2] - '4';
    add(std::string("Shape\\Menu\\") + tab + "Sel1.shp", [chosen] {
      Canvas c(345, 34);
      for (int t = 0; t < 3; ++t) {
        const int x = 3 + 114 * t;
        // Light tabs: the skill window's large black captions and the soldier window's tab
        // buttons' captions (black, hot red, dimmed white) all read on them. The chosen one
        // stands raised with a gold top edge.
        c.Bevel(x, t == chosen ? 0 : 4, x + 110, 33, t == chosen ? Rgb(235, 228, 205) : Rgb(215, 208, 185), t != chosen);
        if (t == chosen) c.Rect(x + 1, 0, x + 109, 1, kGold);
      }
      return c.p;
    });
    const int buttons = chosen == 2 ? 3 : 6;
    for (int b = 0; b < buttons; ++b)
      for (int frame = 1; frame <= 2; ++frame)
        add(std::string("Shape\\Menu\\") + tab + "m" + std::to_string(b) + "_" + std::to_string(frame) + ".SHP",
            [b, frame] { return Button(50, 26, Rgb(60 + 25 * b, 90, 130), frame == 2); });
  }
  // The chat rooms' message area, title bar and pages. The message area is one flat dark tone,
  // as its grey name lines and pale system lines read against it from its top row to its last;
  // the title bar is pale under the black room name and reaches under the right-aligned member
  // count (280..340 of the window).
  add("Shape\\Menu\\031list2.shp", [] {
    Canvas c(290, 396);
    c.p = Frame(290, 396, Rgb(24, 28, 44));
    c.Rect(4, 4, 285, 391, Rgb(24, 28, 44));
    return c.p;
  });
  add("Shape\\Menu\\031title.shp", [] {
    Canvas c(306, 24);
    c.p = Frame(306, 24, kPaper);
    c.Rect(2, 2, 303, 21, kPaper);
    return c.p;
  });
  // The list pages write black labels on a pale band at their top (rows 4..21) and bottom (from
  // row 362) and white, yellow and grey rows on the dark body between them. The create page is
  // pale under its black labels, with a dark well under each of its two white edit boxes.
  {
    const auto page = [](int w, int h) {
      Canvas c(w, h);
      c.p = Frame(w, h, kInset);
      c.Rect(4, 4, w - 5, h - 5, kInset);
      c.Rect(4, 4, w - 5, 21, kPaper);
      c.Rect(4, 362, w - 5, h - 5, kPaper);
      return c.p;
    };
    add("Shape\\Menu\\031list.SHP", [page] { return page(306, 396); });
    add("Shape\\Menu\\031list3.SHP", [] {
      Canvas c(306, 112);
      c.p = Frame(306, 112, kPaper);
      c.Rect(4, 4, 301, 107, kPaper);
      c.Rect(116, 11, 291, 30, kInset);
      c.Rect(106, 45, 152, 64, kInset);
      return c.p;
    });
    add("Shape\\Menu\\031list4.SHP", [page] { return page(306, 396); });
    add("Shape\\Menu\\031list5.SHP", [page] { return page(306, 396); });
  }
  // A label plate for black captions (alchemy, the service hub) and a white one (the skill
  // window's merit label): a flat middle bronze (luma about 115) where both read above 3:1.
  add("Shape\\Menu\\014c1.shp", [] {
    return FacedButton(87, 26, false, {Rgb(124, 112, 80), Rgb(130, 118, 86), Rgb(110, 100, 70), Rgb(116, 106, 76)});
  });
  add("Shape\\Menu\\014c2.shp", [] { return Frame(175, 20, Rgb(30, 30, 40)); });
  for (const testpeer::RoadSkill& s : testpeer::kRoadSkills) {
    const int code = s.code;
    add("Shape\\Mag\\" + std::to_string(code) + ".shp", [code] {
      return Icon(34, 34, Rgb(40, 44, 60), [code](Canvas& c) {
        c.Ellipse(17, 17, 6 + code % 5 * 2, 12 - code % 4 * 2, Rgb(80 + code % 7 * 25, 200 - code % 3 * 50, 120 + code % 2 * 100));
      });
    });
  }
}

// The mail forms' rows, divider and letter icon, and the subtitle's nail buttons.
void AddMailPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  add("Shape\\Menu\\listItem01.SHP", [] { return Frame(286, 36, kInset); });
  // The form lists' scroll track, cut to each bar's height.
  add("Shape\\Menu\\ScrollBg01.SHP", [] {
    Canvas c(15, 480);
    c.Rect(0, 0, 14, 479, kInset);
    c.Rect(7, 0, 7, 479, Rgb(60, 60, 80));
    return c.p;
  });
  add("Shape\\Menu\\011divide.SHP", [] { Canvas c(256, 4); c.Rect(0, 1, 255, 2, kGold); return c.p; });
  add("Shape\\Item\\7049.SHP", [] {
    return Icon(32, 32, Rgb(70, 80, 120), [](Canvas& c) {
      c.Rect(6, 9, 25, 22, Rgb(235, 225, 200));
      c.Line(6, 9, 15, 16, Rgb(120, 100, 80), 1);
      c.Line(25, 9, 15, 16, Rgb(120, 100, 80), 1);
    });
  });
  for (const bool pinned : {false, true})
    add(pinned ? "Shape\\Menu\\btnNail2.SHP" : "Shape\\Menu\\btnNail.SHP", [pinned] {
      return Icon(18, 18, Rgb(90, 90, 110), [pinned](Canvas& c) {
        c.Ellipse(9, 6, 4, 4, pinned ? Rgb(230, 80, 80) : kGold);
        c.Line(9, 9, 9, 15, Rgb(220, 220, 220), 1);
      });
    });
}

// The auction house and the shortcut window: tabs, categories, buttons, the sell panel's and
// warehouse's labels, questions and result lines, the shortcut's tips and the eight-gates check.
const std::vector<SampleText> kAuctionNames = {
    {21177, "拍賣場"}, {21178, "消耗"}, {21179, "武器"}, {21180, "防具"}, {21181, "飾品"}, {21182, "其他"},
    {21183, "我的"}, {21184, "倉庫"}, {21185, "藥水"}, {21186, "卷軸"}, {21187, "寶石"}, {21188, "材料"},
    {21189, "坐騎"}, {21190, "雜物"}, {21191, "刀劍"}, {21192, "長槍"}, {21193, "弓箭"}, {21194, "法杖"},
    {21195, "拳套"}, {21196, "頭盔"}, {21197, "盔甲"}, {21198, "鞋子"}, {21199, "盾牌"}, {21200, "披風"},
    {21201, "項鍊"}, {21202, "戒指"}, {21203, "腰帶"}, {21204, "護腕"}, {21206, "寶珠"}, {21287, "卡片"},
    {21288, "時裝"}, {21289, "兵書"}, {21290, "寵物"}, {21291, "禮盒"}, {21292, "特殊"}, {21207, "我的拍賣"},
    {21208, "我的收藏"}, {21209, "購買"}, {21210, "收藏"}, {21212, "搜尋"}, {21213, "取消拍賣"},
    {21214, "移除收藏"}, {21215, "出售物品"}, {21216, "拍賣期限"}, {21217, "價格"}, {21218, "一天"},
    {21219, "三天"}, {21220, "七天"}, {21495, "兩週"}, {21221, "出售"}, {21222, "背包"}, {21223, "拍賣倉庫"},
    {21224, "提領"}, {21228, "請先選擇要出售的物品。"}, {21229, "請輸入價格。"},
    {21230, "要出售 %s 嗎？"}, {21345, "要出售 %s 嗎？"}, {21297, "售價 %u，期限 %s，"},
    {21298, "手續費 %d 金錢。"}, {21344, "手續費 %d 金錢。"}, {21231, "金錢不足以支付手續費。"},
    {21262, "點數"}, {21263, "價格超過上限。"}, {21265, "上架"}, {21266, "要以 %u 點購買 %s 嗎？"},
    {21346, "要以 %u 金錢購買 %s 嗎？"}, {21267, "要提領多少金錢？"}, {21268, "物品已上架。"},
    {21269, "上架失敗。"}, {21270, "拍賣品已達上限。"}, {21271, "這件物品不能拍賣。"}, {21272, "金錢不足。"},
    {21273, "拍賣場忙碌中。"}, {21274, "購買失敗。"}, {21275, "金錢不足。"}, {21276, "不能購買自己的物品。"},
    {21277, "拍賣倉庫已滿。"}, {21278, "購買成功，物品已送到拍賣倉庫。"}, {21279, "這件物品已被買走。"},
    {21281, "要到第幾頁？"}, {21282, "請輸入關鍵字："}, {21283, "已加入收藏。"}, {21284, "已移除收藏。"},
    {21285, "要取消拍賣："}, {21286, "已取消拍賣。"}, {21293, "這件物品不能拍賣。"},
    {21294, "靈魂升級已用完的物品不能拍賣。"},
    {21321, "這裡保管買到的物品和賣出的金錢，右鍵點選物品即可取出。"},
    {21494, "這裡保管買到的物品和賣出的金錢，右鍵點選物品即可取出。"}, {21331, "萬"}, {21332, "金錢"},
    {20140, "金錢將超過上限。"}, {20839, "商城"}, {24501, "商店"}, {5005309, "尚未開放"}, {21491, "八門"},
    {5005115, "戰技"}, {5000413, "武將"}, {5005418, "化身卡"}, {5005498, "靈魂升級"},
    {5005084, "等級未滿 140，尚不能進入八門。"}, {5005085, "八門尚未開放。"},
    {5000409, "要使用八門鑰匙開啟八門嗎？"},
};

// The auction window's pieces and the shortcut window's icons.
void AddAuctionPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  // The mall's board, shared by the auction, the item mall, the incarnation cards and the soul
  // upgrade: they write black captions on its bare body (the auction's currency name beside its
  // money box) as well as white values, so its body stays an even mid-dark blue to the bottom.
  add("Shape\\Menu\\itemMallMenuBG.SHP", [] {
    // A middle slate (luma about 108), where the black captions and the white values both read
    // above 3:1, small fonts included; the darker even board gave black 2.2:1.
    Canvas c(1024, 580);
    c.Gradient(0, 0, 1023, 579, Rgb(100, 110, 140), Rgb(94, 104, 134));
    return FrameEdge(c, 1024, 580);
  });
  for (int t = 0; t < 7; ++t) {
    add("Shape\\Menu\\itemMallSel_" + std::to_string(t + 1) + ".SHP", [t] {
      Canvas c(966, 27);
      c.Rect(0, 25, 965, 26, kGold);
      static const int kTabX[7] = {3, 142, 279, 416, 553, 690, 827};
      // The chosen tab's black caption on a light gold face.
      c.Bevel(kTabX[t], 2, kTabX[t] + 136, 26, Rgb(214, 186, 120), false);
      return c.p;
    });
  }
  add("Shape\\Menu\\seitemview.SHP", [] { return Frame(470, 50, Rgb(30, 34, 50)); });
  add("Shape\\Menu\\itemMallEditBG.SHP", [] { return Icon(66, 20, Rgb(20, 20, 30), [](Canvas&) {}); });
  add("Shape\\Menu\\itemMallGoldIcon2.SHP", [] {
    return Icon(18, 18, Rgb(40, 40, 70), [](Canvas& c) { c.Ellipse(9, 9, 6, 6, Rgb(120, 200, 250)); }, false);
  });
  // The sell panel's labels are black and stay so over the half grey the panel is dimmed with
  // while no item lies in it: a pale body keeps them near 5:1 even then.
  add("Shape\\Menu\\sellinfo.SHP", [] {
    Canvas c(181, 404);
    c.Gradient(0, 0, 180, 403, Rgb(222, 214, 194), Rgb(206, 198, 178));
    return FrameEdge(c, 181, 404);
  });
  // The bag panel of the mall and the auction, and the prize wheel's board: the wheel writes its
  // title, options and caption in black and its hint in blue, so the body is pale (on the dark
  // one black read 1.6:1); the bag grids and title plates lie on it.
  add("Shape\\Menu\\itemMallBG.SHP", [] {
    Canvas c(253, 305);
    c.Gradient(0, 0, 252, 304, Rgb(222, 214, 194), Rgb(206, 198, 178));
    return FrameEdge(c, 253, 305);
  });
  add("Shape\\Menu\\itemMallBG2.SHP", [] { return Frame(253, 150, Rgb(30, 36, 44)); });
  add("Shape\\Menu\\newmenu02.SHP", [] { return Frame(180, 76, Rgb(24, 28, 44)); });
  static const char* const kGuideIcons[10] = {"sp", "ts", "ds", "cs", "bt", "oh", "fs", "fam", "ks", "lb"};
  for (int i = 0; i < 10; ++i)
    for (int f = 0; f < 2; ++f)
      add(std::string("Shape\\Menu\\newmenu") + kGuideIcons[i] + (f == 0 ? "01" : "02") + ".SHP", [i, f] {
        // The buttons carry a caption (text 1) in black, red under the pointer: the marks keep
        // to mid-dark colours on which both read.
        return Icon(32, 32, f == 0 ? Rgb(60, 70, 100) : Rgb(40, 50, 80), [i](Canvas& c) {
          c.Ellipse(16, 16, 10, 10, Rgb(40 + 6 * i, 84 - 4 * i, 70 + 5 * i));
        });
      });
}

// The battle-skill windows and the eight gates: titles, labels, captions, refusals and reminders,
// the gate and kind names, the bonus labels of the set effects and gate levels, the stage time
// list, and the names of the skills, books and materials (940000 and up).
const std::vector<SampleText> kEnhanceNames = {
    {5000373, "開啟"}, {5000383, "休門"}, {5000384, "生門"}, {5000385, "傷門"}, {5000386, "杜門"},
    {5000387, "景門"}, {5000388, "死門"}, {5000389, "驚門"}, {5000390, "開門"}, {5000391, "第 %d 重"},
    {5000392, "突破 %d 重"}, {5000395, "金錢不足，需要 %u。"}, {5000396, "功勳不足，需要 %d。"},
    // The ring's set tip: its title, a set's level and experience lines, the defence bonus label.
    {5000400, "八門套裝效果"}, {5000401, "全門達到 %d 級"}, {5000402, "經驗加成 %d%%"}, {24029, "防禦力"},
    {5000399, "選擇主材料與輔助材料後升級。"}, {5000404, "此門已達最高等級。"}, {5000405, "此門尚未開啟。"},
    {5000407, "尚不能進入下一層八門。"}, {5000408, "升級失敗時材料會消失。"}, {5000410, "八門狀態"},
    {5000411, "剩餘時間 %d:%02d:%02d"}, {5000425, "八門狀態將在 %d 分鐘後結束。"}, {5000428, "開啟八門以獲得加成"},
    {5000429, "背包裡沒有%s。"}, {5000463, "第一層八門"}, {5000464, "第二層八門"}, {5000465, "第三層八門"},
    {5000466, "第四層八門"}, {5000467, "第五層八門"}, {5000473, "第一層八門全部突破！"},
    {5000474, "第二層八門全部突破！"}, {5000475, "第三層八門全部突破！"}, {5000476, "第四層八門全部突破！"},
    {5000148, "各地圖剩餘時間"}, {5000150, "%d 小時 %d 分"}, {21483, "不使用"},
    {20462, "成功率"}, {5000487, "戰技效果"}, {5005116, "所需材料"}, {5005117, "初階"}, {5005118, "二階"},
    {5005119, "三階"}, {5005120, "四階"}, {5005121, "五階"}, {5005122, "六階"}, {5005123, "七階"},
    {5005124, "八階"}, {5005125, "九階"}, {5005126, "十階"}, {5005127, "十一階"}, {5005128, "(%d/%d)"},
    {5005129, "戰技說明"}, {5005130, "以階級石提升階級"}, {5005131, "以等級石提升等級"},
    {5005132, "五階開啟第一本兵書"}, {5005133, "八階開啟第二本兵書"}, {5005134, "十一階開啟第三本兵書"},
    {5005135, "每二十級開啟一個狀態格"}, {5005210, "狀態格可用鎖定石鎖定"}, {5005136, "戰技詳情"},
    {5005137, "階級"}, {5005138, "等級"}, {5005139, "提升"}, {5005140, "兵書欄"}, {5005141, "等級 %d"},
    {5005142, "%s x%d"}, {5005143, "兵書一"}, {5005144, "兵書二"}, {5005145, "兵書三"},
    {5005146, "要使用鎖定石鎖定這個狀態格嗎？"}, {5005147, "兵書"}, {5005151, "要取下這本兵書嗎？"},
    {5005152, "兵書效果"}, {5005157, "%s 需要二階才能提升等級。"}, {5005158, "%s 需要五階才能裝備兵書。"},
    {5005160, "狀態格已經鎖定。"}, {5005161, "背包裡沒有%s。"}, {5005174, "攻擊力 %s"}, {5005175, "防禦力 %s"},
    {5005199, "完整效果"}, {5005200, "狀態格一"}, {5005201, "狀態格二"}, {5005202, "狀態格三"},
    {5005203, "狀態格四"}, {5005204, "狀態格五"}, {5005205, "%s 需要八階才能使用第二本兵書。"},
    {5005206, "%s 需要十一階才能使用第三本兵書。"}, {5005207, "這個兵書欄已有兵書。"},
    {5005208, "這不是兵書。"}, {5005209, "已經裝備了相同的兵書。"}, {5005213, "鎖定石不足。"},
    {24006, "力量"}, {24007, "智力"}, {24008, "精神"}, {24010, "敏捷"}, {24011, "統率"},
    {24026, "魔力"}, {24028, "防禦力"}, {24050, "抗冰凍"}, {24051, "抗麻痺"}, {24052, "抗中毒"},
    {24053, "抗混亂"}, {24054, "抗封印"}, {24034, "火"}, {24035, "水"}, {24036, "雷"}, {24037, "風"}, {24038, "土"},
    {24039, "毒"}, {24040, "光"}, {24041, "暗"}, {24042, "攻擊"}, {24043, "抗性"}, {24228, "生命上限"},
    {940001, "陽炎戰技"}, {940002, "雷霆戰技"}, {940003, "流水戰技"}, {940004, "磐石戰技"},
    {940010, "階級石"}, {940011, "等級石"}, {940012, "鎖定石"}, {940013, "解鎖石"}, {940014, "孫子兵法"},
    {940015, "兵法殘頁"}, {940020, "八門鑰匙"}, {940021, "八門精華"}, {940022, "八門玉"}, {940023, "八門石"},
    {940024, "護門符"}, {940025, "八門鑰匙（綁定）"}, {940026, "八門精華（綁定）"}, {940027, "八門玉（綁定）"},
    {940028, "八門石（綁定）"}, {940029, "護門符（綁定）"}, {940030, "八門晶"}, {940031, "八門晶（綁定）"},
    {940040, "勢力旗杆"}, {940041, "勢力旗布"}, {940042, "建勢令"},
};

// The battle-skill windows' boards, bars, slots and skill faces; the eight-gates ring with its
// closed and opened gates, tier backgrounds, kind arrows and the gate board; the stage time list.
// The item mall (menu 1): tabs, categories, buttons, refusals, balances, the information pages,
// its pictures (goods pictures of the catalogue's items, badges, price icons, the list frame).
const std::vector<SampleText> kMallNames = {
    {21240, "熱賣"}, {20843, "裝備"}, {20842, "道具"}, {21241, "寵物"}, {21242, "其他"}, {20846, "收藏"},
    {20845, "說明"}, {21257, "全部"}, {21243, "武器"}, {21244, "防具"}, {21245, "飾品"}, {21246, "藥水"},
    {21247, "卷軸"}, {21248, "材料"}, {21249, "坐騎"}, {21250, "寵物"}, {21251, "寵物食物"}, {21252, "寵物裝備"},
    {21253, "寵物藥水"}, {21254, "寵物卷軸"}, {21256, "外觀"}, {21258, "時裝"}, {21259, "特殊"}, {21260, "禮包"},
    {20850, "購買"}, {20851, "贈送"}, {20852, "收藏"}, {20853, "移除"}, {20854, "確定要購買嗎？"},
    {20855, "收藏已滿。"}, {20856, "已經收藏了。"}, {20857, "已加入收藏。"}, {20858, "點數不足。"},
    {20859, "請輸入對方的名字："}, {20860, "%s 送的禮物"}, {20868, "請先選擇物品。"}, {24505, "積分不足。"},
    {5000097, "一次最多只能購買 %d 份。"}, {20847, "重新整理"},
    {20848, "商城裡的物品用點數購買，買到的物品會放在倉庫，右鍵點選倉庫裡的物品即可取出。"},
    {24502, "商店裡的物品用積分購買。"}, {5000004, "有限量的物品用第二種積分購買。"}, {5000005, "限量用完後就不能再買了。"},
    {20840, "倉庫"}, {20849, "點數"}, {24503, "積分"}, {24504, "限量積分"}, {21307, "已售完"}, {20685, "背包已滿。"},
};

void AddMallPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  for (int t = 0; t < 8; ++t)
    add("Shape\\Menu\\itemMallSel8_" + std::to_string(t + 1) + ".SHP", [t] {
      // Every tab a pale plate under its dark caption, the selected one lit gold.
      Canvas c(944, 28);
      c.Rect(0, 26, 943, 27, kGold);
      for (int k = 0; k < 8; ++k)
        c.Bevel(118 * k + 1, k == t ? 1 : 3, 118 * k + 117, 27, k == t ? Rgb(236, 208, 130) : Rgb(188, 182, 164), false);
      return c.p;
    });
  // The catalogue's cells: white and yellow names and prices and the red sold-out mark, so the
  // body stays flat and dark to its bottom row (the lightening gradient left red at 2.6:1).
  add("Shape\\Menu\\itemMallList.SHP", [] {
    Canvas c(319, 81);
    c.Rect(0, 0, 318, 80, Rgb(22, 24, 36));
    return FrameEdge(c, 319, 81);
  });
  add("Shape\\Menu\\itemMallGoldIcon.SHP", [] {
    return Icon(28, 28, Rgb(40, 40, 70), [](Canvas& c) { c.Ellipse(14, 14, 9, 9, Rgb(120, 200, 250)); }, false);
  });
  add("Shape\\Menu\\ScoreGoldIcon.SHP", [] {
    return Icon(22, 22, Rgb(60, 50, 20), [](Canvas& c) { c.Ellipse(11, 11, 7, 7, kGold); }, false);
  });
  add("Shape\\Menu\\ScoreGoldIcon2.SHP", [] {
    return Icon(22, 22, Rgb(60, 20, 50), [](Canvas& c) { c.Ellipse(11, 11, 7, 7, Rgb(230, 120, 200)); }, false);
  });
  static const std::uint16_t kBadgeColours[3] = {Rgb(230, 60, 50), Rgb(60, 200, 90), Rgb(240, 200, 40)};
  static const char* const kBadgeNames[3] = {"New", "Cheap", "Suggest"};
  for (int b = 0; b < 3; ++b)
    add(std::string("Shape\\Menu\\itemMall") + kBadgeNames[b] + ".shp",
        [b] { return Icon(24, 14, kBadgeColours[b], [](Canvas&) {}); });
  // The goods pictures of the catalogue's items: the potion, the sword and the arrows.
  static const std::pair<int, std::uint16_t> kGoods[3] = {
      {1001, Rgb(180, 190, 210)}, {1010, Rgb(220, 60, 60)}, {1020, Rgb(150, 110, 60)}};
  for (const auto& [code, colour] : kGoods) {
    char name[40];
    std::snprintf(name, sizeof name, "Shape\\Item\\Big\\%04d.SHP", code);
    const std::uint16_t tone = colour;
    add(name, [tone] { return Icon(70, 70, Rgb(24, 24, 36), [tone](Canvas& c) { c.Ellipse(35, 35, 24, 24, tone); }); });
  }
}

// The soul card window's two pages (drawn at the window's top-left; the options page one row
// higher, so its picture starts a row down): pale plates under the tabs' dark captions, framed
// places for the six card slots, the main card and the 32 materials, and sunk boxes for the
// help lists beside their scroll tracks.
shapewriter::Picture SoulCardPage(bool merge) {
  const int w = 380, h = merge ? 505 : 459;
  Canvas c(w, h, 0, merge ? 0 : -1);
  c.Gradient(0, 0, w - 1, h - 1, Lighter(kPanel), kPanel);
  c.Rect(0, 0, w - 1, 0, Darker(kGold));
  c.Rect(0, h - 1, w - 1, h - 1, Darker(kGold));
  c.Rect(0, 0, 0, h - 1, Darker(kGold));
  c.Rect(w - 1, 0, w - 1, h - 1, Darker(kGold));
  const std::uint16_t plate = Rgb(214, 196, 150);
  for (const int x : {32, 192}) c.Bevel(x, 47, x + 152, 69, plate);
  auto slot = [&c](int x, int y, int sw, int sh) {
    c.Rect(x - 2, y - 2, x + sw + 1, y + sh + 1, Darker(kGold));
    c.Bevel(x - 1, y - 1, x + sw, y + sh, kInset, true);
  };
  if (!merge) {
    for (int i = 0; i < 6; ++i) slot(63 + 100 * (i % 3), 117 + 108 * (i / 3), 50, 60);
    c.Bevel(36, 335, 333, 453, kInset, true);
  } else {
    slot(37, 94, 50, 60);
    c.Bevel(38, 171, 321, 264, kInset, true);
    for (int p = 0; p < 32; ++p) slot(47 + 36 * (p % 8), 336 + 36 * (p / 8), 34, 34);
  }
  return c.p;
}

// The card house's draw things: the two draw tickets (a copper and a gold slip) and the mall's two
// gacha machines. A flat square in their place reads as a picture left out of the game.
void AddCardThingPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  static const std::uint16_t kTickets[2] = {Rgb(205, 125, 70), Rgb(250, 210, 60)};
  for (int t = 0; t < 2; ++t)
    add("SHAPE\\ITEM\\" + std::to_string(15607 + t) + ".SHP", [t] {
      Canvas c(22, 22);
      const std::uint16_t paper = kTickets[t];
      c.Bevel(0, 4, 21, 17, paper);
      for (int y = 6; y <= 15; y += 3) c.Rect(7, y, 7, y + 1, Darker(paper));
      c.Ellipse(14, 10, 4, 4, Darker(paper));
      c.Ellipse(14, 10, 2, 2, Lighter(paper));
      // The torn notches halfway down both ends.
      for (const int x : {0, 1, 20, 21})
        for (int y = 9; y <= 12; ++y) c.p.opaque[static_cast<std::size_t>(y) * 22 + x] = 0;
      return c.p;
    });
  // The mall's two gacha machines beside the pools' draw buttons (20 x 20, 45 frames each): a glass
  // globe on a stand, its three balls going round frame by frame.
  for (int machine = 0; machine < 2; ++machine)
    for (int f = 1; f <= 45; ++f) {
      char name[48];
      std::snprintf(name, sizeof name, "Shape\\Mag\\ks\\gacha\\%c%04d.SHP", machine == 0 ? 'A' : 'B', f);
      add(name, [machine, f] {
        Canvas c(20, 20);
        const std::uint16_t stand = machine == 0 ? Rgb(190, 50, 60) : Rgb(40, 140, 170);
        c.Bevel(5, 14, 14, 19, stand);
        c.Rect(8, 16, 11, 17, kInk);
        c.Ellipse(10, 8, 8, 7, Rgb(170, 200, 230));
        c.Ellipse(10, 8, 8, 7, Rgb(235, 242, 250), 1);
        static const std::uint16_t kBalls[3] = {Rgb(230, 60, 60), Rgb(250, 210, 50), Rgb(70, 190, 90)};
        for (int b = 0; b < 3; ++b) {
          const double a = (f * 8 + b * 120) * 3.14159265 / 180.0;
          c.Ellipse(10 + static_cast<int>(std::lround(4 * std::cos(a))), 9 + static_cast<int>(std::lround(3 * std::sin(a))),
                    2, 2, kBalls[b]);
        }
        return c.p;
      });
    }
}

// The dress-up items (a red hat, a blue cloak, a gold charm) and the soul upgrade's materials (the
// blue, red and gold book cards, the soul crystal and the charm), 34 x 34 bag icons.
void AddBagThingPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  constexpr std::uint16_t kCell = Rgb(40, 44, 52);
  add("Shape\\Item\\2800.shp", [] {
    return Icon(34, 34, kCell, [](Canvas& c) {
      c.Ellipse(17, 22, 14, 5, Rgb(150, 30, 30));
      c.Ellipse(17, 16, 8, 9, Rgb(210, 50, 50));
      c.Rect(9, 17, 25, 19, kGold);
    });
  });
  add("Shape\\Item\\2801.shp", [] {
    return Icon(34, 34, kCell, [](Canvas& c) {
      for (int y = 6; y <= 30; ++y) c.Rect(13 - (y - 6) / 3, y, 20 + (y - 6) / 3, y, y < 18 ? Rgb(60, 90, 210) : Rgb(40, 60, 160));
      c.Rect(12, 5, 21, 7, kGold);
      c.Line(16, 8, 16, 29, Rgb(30, 40, 110));
    });
  });
  add("Shape\\Item\\2802.shp", [] {
    return Icon(34, 34, kCell, [](Canvas& c) {
      c.Line(17, 3, 17, 9, Rgb(200, 60, 60), 2);
      c.Ellipse(17, 19, 9, 10, Rgb(250, 205, 60));
      c.Ellipse(17, 19, 9, 10, Rgb(170, 120, 30), 2);
      c.Ellipse(17, 19, 3, 3, Rgb(200, 60, 60));
    });
  });
  static const std::uint16_t kBookCards[3] = {Rgb(70, 120, 230), Rgb(220, 60, 60), Rgb(235, 190, 60)};
  for (int k = 0; k < 3; ++k)
    add("Shape\\Item\\" + std::to_string(2750 + k) + ".shp", [k] {
      const std::uint16_t face = kBookCards[k];
      return Icon(34, 34, kCell, [face](Canvas& c) {
        c.Bevel(8, 4, 25, 29, face);
        c.Rect(11, 8, 22, 19, Darker(face));
        c.Ellipse(16, 13, 3, 3, Lighter(face));
        c.Rect(11, 22, 22, 23, Lighter(face));
        c.Rect(11, 25, 19, 26, Lighter(face));
      });
    });
  add("Shape\\Item\\2760.shp", [] {
    return Icon(34, 34, kCell, [](Canvas& c) {
      for (int y = 4; y <= 30; ++y) {
        const int half = y < 12 ? (y - 4) : 8 - (y - 12) * 8 / 18;
        c.Rect(17 - half, y, 17 + half, y, y < 12 ? Rgb(200, 160, 250) : Rgb(140, 90, 220));
      }
      c.Line(17, 4, 17, 30, Rgb(230, 210, 255));
    });
  });
  add("Shape\\Item\\2761.shp", [] {
    return Icon(34, 34, kCell, [](Canvas& c) {
      c.Bevel(10, 3, 23, 30, Rgb(235, 215, 150));
      c.Line(13, 8, 20, 8, Rgb(190, 40, 40), 2);
      c.Line(16, 11, 16, 26, Rgb(190, 40, 40), 2);
      c.Line(12, 16, 21, 20, Rgb(190, 40, 40), 2);
    });
  });
}

// The soul upgrade's lamps (38 x 38): an entry's state (reached: a lit green check; not reached: an
// empty grey ring; the active group's gold frame, drawn over the lit lamp, open in the middle), and
// the three rank badges, each with its rank's number: lit in the rank's colour when reached, a gold
// ring when it is the next, grey when further away.
void AddSoulLampPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  add("Shape\\Menu\\hun_3.SHP", [] {
    return Icon(38, 38, Rgb(30, 50, 44), [](Canvas& c) {
      c.Ellipse(19, 19, 14, 14, Rgb(50, 170, 80));
      c.Ellipse(19, 19, 14, 14, Rgb(20, 90, 40), 2);
      c.Line(11, 19, 16, 25, 0xFFFF, 3);
      c.Line(16, 25, 27, 12, 0xFFFF, 3);
    });
  });
  add("Shape\\Menu\\hun_4.SHP", [] {
    return Icon(38, 38, Rgb(44, 46, 52), [](Canvas& c) {
      c.Ellipse(19, 19, 13, 13, Rgb(70, 72, 80));
      c.Ellipse(19, 19, 13, 13, Rgb(120, 122, 130), 2);
    });
  });
  add("Shape\\Menu\\hun_5.SHP", [] {
    Canvas c(38, 38);
    c.Bevel(0, 0, 37, 37, kGold);
    c.Bevel(1, 1, 36, 36, Rgb(250, 220, 120));
    c.Bevel(3, 3, 34, 34, Rgb(150, 110, 40));
    for (int y = 4; y <= 33; ++y)
      for (int x = 4; x <= 33; ++x) c.p.opaque[static_cast<std::size_t>(y) * 38 + x] = 0;
    return c.p;
  });
  static const std::uint16_t kRankLit[3] = {Rgb(60, 190, 90), Rgb(60, 190, 220), Rgb(180, 90, 230)};
  for (int rank = 1; rank <= 3; ++rank) {
    const std::uint16_t lit = kRankLit[rank - 1];
    // 14..16 further away, 17..19 reached, 20..22 the next.
    for (int state = 0; state < 3; ++state)
      add("Shape\\Menu\\hun_" + std::to_string(13 + rank + 3 * state) + ".SHP", [rank, state, lit] {
        return Icon(38, 38, Rgb(36, 38, 48), [rank, state, lit](Canvas& c) {
          const std::uint16_t disc = state == 1 ? lit : state == 2 ? Rgb(90, 74, 40) : Rgb(70, 72, 80);
          const std::uint16_t rim = state == 1 ? Lighter(lit) : state == 2 ? kGold : Rgb(110, 112, 120);
          c.Ellipse(19, 19, 15, 15, disc);
          c.Ellipse(19, 19, 15, 15, rim, state == 2 ? 3 : 2);
          c.Digit(rank, 15, 12, 3, state == 0 ? Rgb(140, 142, 150) : 0xFFFF);
        });
      });
  }
}

void AddEnhancePainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  // The battle-skill and eight-gates windows write in dark ink (colour 9) on their panels, so the
  // panels are parchment; the overview is tall enough for its material list.
  constexpr std::uint16_t kParchment = Rgb(208, 196, 160), kParchmentStrip = Rgb(226, 216, 186);
  // The overview: the black labels of its effect total (70, 65) and its material list (70, 280),
  // 120 x 16 each, stand on parchment strips of the frame.
  add("Shape\\Menu\\fs_01.SHP", [] {
    Canvas c(650, 480);
    c.p = Frame(650, 480);
    for (const int y : {62, 277}) c.Bevel(62, y, 197, y + 21, kParchmentStrip, false);
    return c.p;
  });
  add("Shape\\Menu\\fs_02.SHP", [] { return Frame(150, 190, kParchment); });
  for (int f = 1; f <= 2; ++f)
    add("Shape\\Menu\\fs_03_" + std::to_string(f) + ".SHP", [f] { return Button(19, 116, Rgb(120, 90, 40), f == 2); });
  for (int s = 1; s <= 4; ++s)
    for (char v : {'a', 'b', 'c', 'd'})
      add("Shape\\Menu\\fs\\00" + std::to_string(s) + "_" + v + ".SHP", [s, v] {
        return Icon(96, 96, v == 'a' || v == 'c' ? Rgb(50, 50, 60) : Rgb(70, 50, 40), [s](Canvas& c) {
          c.Ellipse(48, 48, 30, 30, Rgb(200 - 30 * s, 80 + 30 * s, 120));
          c.Digit(s, 42, 38, 4, kGold);
        });
      });
  add("Shape\\Menu\\fsbar_01_1.SHP", [] { return Icon(130, 10, Rgb(20, 20, 30), [](Canvas&) {}); });
  add("Shape\\Menu\\fsbar_01_2.SHP", [] { return Icon(130, 10, Rgb(200, 150, 40), [](Canvas&) {}, false); });
  add("Shape\\Menu\\fsbar_02_1.SHP", [] { return Icon(200, 12, Rgb(20, 20, 30), [](Canvas&) {}); });
  add("Shape\\Menu\\fsbar_02_2.SHP", [] { return Icon(200, 12, Rgb(80, 170, 220), [](Canvas&) {}, false); });
  for (const char* name : {"fs_04", "fs_06", "fs_08", "fs_10", "fs_11"})
    add(std::string("Shape\\Menu\\") + name + ".SHP", [] { return Frame(340, 24, kParchmentStrip); });
  // The detail panel holds the icon, the bar and its caption below the status slots.
  add("Shape\\Menu\\fs_05.SHP", [] { return Frame(340, 180, kParchment); });
  add("Shape\\Menu\\fs_05_back.SHP", [] { return Icon(110, 110, Rgb(24, 28, 44), [](Canvas&) {}); });
  for (int k = 1; k <= 4; ++k)
    add("Shape\\Menu\\fs_07_" + std::to_string(k) + ".SHP", [k] {
      return Icon(44, 44, k == 4 ? Rgb(70, 80, 110) : Rgb(40, 40, 48), [k](Canvas& c) {
        if (k != 4) c.Line(10, 10, 34, 34, Rgb(140, 60, 60), 2);
      });
    });
  static const std::uint16_t kSlotColours[5] = {Rgb(50, 50, 56), Rgb(90, 160, 90), Rgb(0, 0, 0), Rgb(220, 180, 60),
                                                Rgb(90, 110, 150)};
  for (int k : {1, 2, 4, 5})
    add("Shape\\Menu\\fs_09_" + std::to_string(k) + ".SHP", [k] {
      return Icon(22, 22, kSlotColours[k - 1], [k](Canvas& c) {
        if (k == 4) c.Rect(8, 6, 13, 15, kInk);
      });
    });
  add("Shape\\Menu\\fs_12_1.SHP", [] { return Icon(30, 30, Rgb(120, 50, 50), [](Canvas& c) { c.Line(8, 8, 22, 22, kGold, 2); }); });
  // The two-tab strips (the left or the right tab chosen): every window writes its tab captions
  // black on them, so the chosen tab is pale and the other a lighter middle tan.
  for (const bool left : {true, false})
    add(left ? "Shape\\Menu\\selL.SHP" : "Shape\\Menu\\selR.SHP", [left] {
      Canvas c(342, 31);
      c.Bevel(0, 0, 170, 30, left ? Rgb(226, 212, 170) : Rgb(160, 148, 118));
      c.Bevel(171, 0, 341, 30, left ? Rgb(160, 148, 118) : Rgb(226, 212, 170));
      return c.p;
    });
  // The eight gates.
  static const std::uint16_t kTiers[4] = {Rgb(26, 34, 56), Rgb(40, 60, 40), Rgb(70, 60, 30), Rgb(80, 40, 70)};
  for (int t = 1; t <= 4; ++t)
    add("Shape\\Menu\\001oh_2-" + std::to_string(t) + ".SHP", [t] {
      Canvas c(380, 500);
      const shapewriter::Picture f = Frame(380, 500, kTiers[t - 1]);
      c.p = f;
      c.Ellipse(190, 230, 130, 130, kGold, 3);
      c.Ellipse(190, 230, 60, 60, Lighter(kTiers[t - 1]), 2);
      // The plate under the black 所需材料 (text 5000372 centred at 0, 375, 380 x 20).
      c.Rect(118, 372, 261, 397, kGold);
      c.Rect(120, 374, 259, 395, kPaper);
      return c.p;
    });
  add("Shape\\Menu\\002oh_1.SHP", [] { return Icon(18, 18, Rgb(60, 60, 70), [](Canvas& c) { c.Ellipse(9, 9, 5, 5, Rgb(30, 30, 36)); }); });
  for (int g = 1; g <= 8; ++g)
    add("Shape\\Menu\\003oh_1-" + std::to_string(g) + ".SHP", [g] {
      return Icon(18, 18, Rgb(200, 140, 40), [g](Canvas& c) { c.Ellipse(9, 9, 6, 6, Rgb(255, 230 - 10 * g, 120)); });
    });
  for (const char* name : {"014Btn1_1-1", "014Btn1_1-2", "014Btn2_2-1", "014Btn2_2-2"})
    add(std::string("Shape\\Menu\\") + name + ".SHP", [name] {
      const bool left = name[6] == '1', grey = name[10] == '2';
      return Icon(18, 18, grey ? Rgb(60, 60, 60) : Rgb(90, 110, 160), [left](Canvas& c) {
        c.Line(left ? 12 : 6, 4, left ? 6 : 12, 9, kGold, 2);
        c.Line(left ? 6 : 12, 9, left ? 12 : 6, 14, kGold, 2);
      });
    });
  add("Shape\\Menu\\005oh_11.SHP", [] { return Icon(18, 18, Rgb(60, 90, 140), [](Canvas& c) { c.Digit(9, 6, 4, 2, kGold); }); });
  // The gate detail: the eight gate buttons stand 60 pixels apart from (20, 19), each 85 high, so
  // the board reaches below the eighth (y 524). The picture of the selected gate is the whole
  // column of gates drawn at (18, 15), one tile under each button and the selected one lit.
  add("Shape\\Menu\\board_oh1.SHP", [] { return Frame(540, 532, kParchment); });
  for (int g = 1; g <= 8; ++g)
    add("Shape\\Menu\\005oh_" + std::to_string(g) + ".SHP", [g] {
      Canvas c(114, 510);
      for (int k = 0; k < 8; ++k) {
        // Each tile lies under the rows of its button that take the clicks: the next button, made
        // later, takes the lower 25 rows of a button's 85.
        const int top = 6 + 60 * k;
        const bool lit = k == g - 1;
        c.Bevel(2, top, 111, top + 55, lit ? Rgb(236, 204, 120) : kParchmentStrip, false);
        if (lit) c.Bevel(4, top + 2, 109, top + 53, Rgb(236, 204, 120), true);
        c.Digit(k + 1, 8, top + 20, 3, lit ? Rgb(150, 60, 30) : Rgb(120, 100, 60));
      }
      return c.p;
    });
  add("Shape\\Menu\\005oh_9.SHP", [] { return Frame(240, 240, kParchmentStrip); });
  add("Shape\\Menu\\005oh_10.SHP", [] { return Icon(40, 20, Rgb(60, 60, 90), [](Canvas&) {}, false); });
  add("Shape\\Menu\\listBG10.SHP", [] { return Frame(224, 370, Rgb(24, 28, 44)); });
  // The materials' icons: stones for the battle skills, keys and gems for the gates, a book.
  static const int kStones[] = {15480, 15481, 15486, 15487, 15490};
  for (int k = 0; k < 5; ++k)
    add("Shape\\Item\\" + std::to_string(kStones[k]) + ".shp", [k] {
      return Icon(34, 34, Rgb(40, 44, 60), [k](Canvas& c) { c.Ellipse(17, 17, 10, 8, Rgb(90 + 30 * k, 160, 220 - 30 * k)); });
    });
  static const int kGateItems[] = {26117, 26118, 26119, 26120, 26121, 26122, 26123, 26126, 26127,
                                   26128, 26129, 26130, 26131, 26132, 26479, 26480, 26481, 26482};
  for (int k = 0; k < 18; ++k)
    add("Shape\\Item\\" + std::to_string(kGateItems[k]) + ".shp", [k] {
      return Icon(34, 34, Rgb(50, 40, 30), [k](Canvas& c) {
        if (k == 0 || k == 7) {
          c.Ellipse(12, 12, 6, 6, kGold, 2);
          c.Line(16, 16, 28, 28, kGold, 2);
        } else {
          c.Ellipse(17, 17, 9, 9, Rgb(200, 80 + 8 * k, 60 + 6 * k));
        }
      });
    });
  // The soul-changing stone (15606) the card swap page shows twice: a violet gem with a pale
  // swirl, never a flat square of one colour, which reads as a picture left out.
  add("Shape\\Item\\15606.shp", [] {
    return Icon(34, 34, Rgb(40, 30, 56), [](Canvas& c) {
      c.Ellipse(17, 17, 12, 10, Rgb(150, 70, 200));
      c.Ellipse(17, 17, 7, 5, Rgb(200, 150, 235), 2);
      c.Ellipse(13, 13, 2, 2, Rgb(245, 235, 255));
    });
  });
  // The incarnation jade (15492) and the six soul stones (15600..15605, white, green, blue,
  // violet, orange, red): cut gems on a dark cell, each of its own colour.
  static const std::uint16_t kGemColours[7] = {Rgb(80, 220, 220),  Rgb(235, 235, 240), Rgb(70, 200, 90), Rgb(70, 110, 230),
                                               Rgb(160, 80, 210), Rgb(240, 150, 40),  Rgb(220, 50, 50)};
  for (int k = 0; k < 7; ++k)
    add("Shape\\Item\\" + std::to_string(k == 0 ? 15492 : 15599 + k) + ".shp", [k] {
      return Icon(34, 34, Rgb(34, 38, 52), [k](Canvas& c) {
        const std::uint16_t gem = kGemColours[k];
        for (int y = 0; y < 11; ++y) c.Rect(17 - y, 7 + y, 17 + y, 7 + y, y < 4 ? Lighter(gem) : gem);
        for (int y = 0; y < 10; ++y) c.Rect(8 + y, 18 + y, 26 - y, 18 + y, Darker(gem));
        c.Line(12, 12, 15, 9, Rgb(250, 250, 255));
      });
    });
  // The cards' standing figures (NPC bodies 2150..2161, 40 x 80): a figure in a robe of the
  // card's own colour, drawn with the figure's feet at the bottom of the picture.
  for (int i = 0; i < kSampleCardCount; ++i)
    add("Shape\\NPCBody\\" + std::to_string(kSampleCardFirstId + i) + "\\w01\\w0001.shp", [i] {
      static const std::uint16_t kRobes[6] = {Rgb(60, 120, 200), Rgb(190, 60, 60),  Rgb(60, 150, 80),
                                              Rgb(150, 90, 190), Rgb(200, 150, 50), Rgb(90, 90, 100)};
      const std::uint16_t robe = kRobes[i % 6], skin = Rgb(236, 196, 150);
      Canvas c(40, 80);
      c.Ellipse(20, 12, 7, 8, skin);
      c.Rect(13, 4, 27, 7, Rgb(50, 36, 26));
      for (int y = 21; y < 62; ++y) c.Rect(20 - 7 - (y - 21) / 6, y, 20 + 7 + (y - 21) / 6, y, robe);
      c.Rect(19, 22, 21, 60, Darker(robe));
      c.Line(12, 24, 7, 46, robe, 4);
      c.Line(27, 24, 32, 46, robe, 4);
      c.Rect(13, 62, 17, 76, Rgb(50, 50, 60));
      c.Rect(23, 62, 27, 76, Rgb(50, 50, 60));
      c.Rect(11, 76, 18, 79, Rgb(30, 30, 36));
      c.Rect(22, 76, 29, 79, Rgb(30, 30, 36));
      return c.p;
    });
  // The first card's rider, four pictures drawn one over another from one corner: its shield,
  // its horse, its body in the spear's pose 3 (frame 9) and the spear. Together they fill
  // 90 x 80 pixels, above the transform button that the preview stands over.
  add("Shape\\GenShield\\3003\\w01\\w0001.shp", [] {
    Canvas c(90, 80);
    c.Ellipse(58, 34, 9, 10, kGold);
    c.Ellipse(58, 34, 7, 8, Rgb(190, 40, 40));
    c.Ellipse(58, 34, 2, 2, kGold);
    c.Line(53, 29, 55, 27, Rgb(240, 130, 130));
    return c.p;
  });
  add("Shape\\Horse\\3002\\w01\\w0001.shp", [] {
    const std::uint16_t coat = Rgb(150, 95, 50), dark = Rgb(90, 55, 30);
    Canvas c(90, 80);
    for (const int x : {30, 38, 60, 68}) c.Line(x, 52, x, 76, dark, 3);
    c.Ellipse(49, 50, 26, 11, coat);
    c.Line(66, 48, 77, 30, coat, 7);
    c.Ellipse(81, 31, 8, 5, coat);
    c.Line(70, 28, 76, 40, dark, 2);
    c.Line(22, 46, 14, 66, dark, 3);
    c.Set(83, 29, Rgb(20, 20, 20));
    return c.p;
  });
  add("Shape\\NPCBody\\2150\\w03\\w0009.shp", [] {
    const std::uint16_t robe = Rgb(60, 120, 200), skin = Rgb(236, 196, 150);
    Canvas c(90, 80);
    c.Ellipse(46, 13, 6, 7, skin);
    c.Rect(40, 5, 52, 8, Rgb(200, 170, 60));
    c.Rect(40, 21, 52, 42, robe);
    c.Line(52, 40, 56, 56, Rgb(50, 50, 60), 4);
    c.Line(41, 26, 32, 30, robe, 4);
    c.Ellipse(31, 30, 2, 2, skin);
    return c.p;
  });
  add("Shape\\GenWeapon\\3001\\w03\\w0009.shp", [] {
    Canvas c(90, 80);
    c.Line(30, 8, 30, 70, Rgb(140, 100, 55));
    c.Line(31, 8, 31, 70, Rgb(100, 70, 40));
    for (int y = 0; y < 8; ++y) c.Rect(31 - (y + 1) / 3, y, 30 + (y + 1) / 3, y, Rgb(215, 220, 230));
    c.Rect(28, 8, 33, 9, Rgb(200, 40, 40));
    return c.p;
  });
  add("Shape\\Item\\0950.shp", [] {
    return Icon(34, 34, Rgb(60, 40, 30), [](Canvas& c) {
      c.Rect(8, 6, 26, 28, Rgb(150, 110, 60));
      c.Line(17, 6, 17, 28, Rgb(90, 60, 30));
    });
  });
}

// The fruit machine's ten symbols: a coloured fruit-like mark on a lamp face.
void FruitSymbol(Canvas& c, int symbol, int cx, int cy, int r) {
  static const std::uint16_t kColours[10] = {Rgb(230, 40, 40),  Rgb(250, 160, 30), Rgb(250, 230, 60), Rgb(120, 200, 60),
                                             Rgb(150, 60, 200), Rgb(240, 120, 170), Rgb(60, 160, 230), Rgb(200, 120, 60),
                                             Rgb(255, 215, 0),  Rgb(230, 230, 240)};
  const std::uint16_t col = kColours[symbol % 10];
  switch (symbol % 5) {
    case 0: c.Ellipse(cx, cy, r, r, col); break;
    case 1: c.Ellipse(cx, cy, r, r * 2 / 3, col); break;
    case 2: for (int k = -r; k <= r; ++k) c.Rect(cx - (r - std::abs(k)), cy + k, cx + (r - std::abs(k)), cy + k, col); break;
    case 3: c.Ellipse(cx - r / 2, cy, r / 2, r / 2, col); c.Ellipse(cx + r / 2, cy, r / 2, r / 2, col); break;
    default: c.Rect(cx - r * 2 / 3, cy - r * 2 / 3, cx + r * 2 / 3, cy + r * 2 / 3, col); break;
  }
  c.Line(cx, cy - r - 2, cx + 3, cy - r + 3, Rgb(60, 140, 40), 2);
}

// A die face with `pips` (1..6), turned a little while it rolls.
shapewriter::Picture DieFace(int pips, std::uint16_t body, int turn) {
  Canvas c(40, 40);
  const int in = 2 + (turn % 3);
  c.Bevel(in, in, 39 - in, 39 - in, body);
  static const int kPip[7][6][2] = {{},
                                    {{20, 20}},
                                    {{12, 12}, {28, 28}},
                                    {{11, 11}, {20, 20}, {29, 29}},
                                    {{12, 12}, {28, 12}, {12, 28}, {28, 28}},
                                    {{11, 11}, {29, 11}, {20, 20}, {11, 29}, {29, 29}},
                                    {{12, 10}, {28, 10}, {12, 20}, {28, 20}, {12, 30}, {28, 30}}};
  const std::uint16_t pip = pips == 1 ? Rgb(200, 20, 20) : kInk;
  for (int k = 0; k < pips; ++k) c.Ellipse(kPip[pips][k][0], kPip[pips][k][1], 3, 3, pip);
  return c.p;
}

shapewriter::Picture Shadow(int w, int h) {
  Canvas c(w, h);
  c.Ellipse(w / 2, h / 2 + 4, w / 2 - 2, h / 2 - 6, Rgb(10, 20, 10));
  return c.p;
}

void AddGamblePainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  const std::uint16_t felt = Rgb(20, 90, 50), wood = Rgb(90, 50, 24);
  // The dice table: the felt with the 16 bet areas and the table the dice roll on.
  add("Shape\\Menu\\V38\\Die\\DieBG.SHP", [felt, wood] {
    Canvas c(1024, 573);
    c.Gradient(0, 0, 1023, 572, Lighter(wood), wood);
    c.Rect(20, 15, 495, 515, felt);
    c.Rect(505, 15, 1005, 430, Darker(felt));
    auto area = [&](int x, int y, int w, int h, std::uint16_t col) {
      c.Rect(x, y, x + w - 1, y, kGold);
      c.Rect(x, y + h - 1, x + w - 1, y + h - 1, kGold);
      c.Rect(x, y, x, y + h - 1, kGold);
      c.Rect(x + w - 1, y, x + w - 1, y + h - 1, kGold);
      c.Rect(x + 2, y + 2, x + w - 3, y + h - 3, col);
    };
    area(33, 26, 223, 107, Rgb(120, 30, 30));
    area(260, 26, 223, 107, Rgb(30, 50, 120));
    area(33, 394, 223, 107, Rgb(110, 80, 20));
    area(260, 394, 223, 107, Rgb(60, 30, 100));
    for (int k = 0; k < 12; ++k) {
      const int x = 36 + 75 * (k % 6), y = 136 + 132 * (k / 6);
      area(x, y, 68, 122, Darker(felt));
      const int n = k % 6 + 1;
      for (int d = 0; d < (k < 6 ? 1 : 2); ++d) {
        c.Bevel(x + 18, y + 40 + d * 34, x + 49, y + 71 + d * 34, Rgb(240, 240, 230));
        for (int pip = 0; pip < n; ++pip) c.Rect(x + 22 + (pip % 3) * 9, y + 46 + (pip / 3) * 12 + d * 34,
                                               x + 24 + (pip % 3) * 9, y + 48 + (pip / 3) * 12 + d * 34, kInk);
      }
    }
    return c.p;
  });
  for (int f = 0; f < 2; ++f)
    add(std::string("Shape\\Menu\\V38\\Die\\DieBGBtnBet") + char('1' + f) + ".SHP",
        [f] { return Button(80, 36, Rgb(160, 120, 40), f == 0); });
  for (int d = 0; d < 2; ++d) {
    const std::uint16_t body = d == 0 ? Rgb(245, 245, 235) : Rgb(250, 220, 210);
    const std::string n = d == 0 ? "1" : "2";
    for (int k = 0; k < 6; ++k) {
      char frame[8];
      std::snprintf(frame, sizeof frame, "%04d", k + 1);
      add("Shape\\Menu\\V38\\Die\\Rolling0" + n + "\\Rolling" + n + frame + ".SHP",
          [body, k] { return DieFace(k % 6 + 1, body, k); });
      add("Shape\\Menu\\V38\\Die\\Rolling0" + n + "\\RollingS" + n + frame + ".SHP", [] { return Shadow(40, 40); });
      char face[8];
      std::snprintf(face, sizeof face, "%02d", k + 1);
      add("Shape\\Menu\\V38\\Die\\Stop0" + n + "\\" + face + ".SHP", [body, k] { return DieFace(k + 1, body, 0); });
    }
    add("Shape\\Menu\\V38\\Die\\Stop0" + n + "\\S.SHP", [] { return Shadow(40, 40); });
  }
  add("Shape\\Menu\\V38\\Die\\Money.SHP", [] {
    Canvas c(30, 10);
    c.Ellipse(15, 5, 14, 4, kGold);
    c.Ellipse(15, 5, 14, 4, Darker(kGold), 1);
    return c.p;
  });
  add("Shape\\Menu\\V38\\Die\\Money1.SHP", [] {
    Canvas c(30, 10);
    c.Ellipse(15, 5, 14, 4, Rgb(70, 120, 230));
    c.Ellipse(15, 5, 14, 4, Rgb(230, 230, 250), 1);
    return c.p;
  });
  // The hover tag carries black odds and bets and a red heading: a pale card, drawn see-through.
  add("Shape\\Menu\\V38\\Die\\Tag.SHP", [] {
    Canvas c(220, 80);
    c.Bevel(0, 0, 219, 79, Rgb(236, 226, 196));
    return c.p;
  });
  add("Shape\\Menu\\V38\\Die\\Plus.SHP", [] {
    return Icon(22, 22, Rgb(60, 130, 70), [](Canvas& c) { c.Rect(5, 10, 16, 11, 0xFFFF); c.Rect(10, 5, 11, 16, 0xFFFF); });
  });
  add("Shape\\Menu\\V38\\Die\\Plus1.SHP", [] {
    return Icon(22, 22, Rgb(30, 80, 40), [](Canvas& c) { c.Rect(6, 11, 17, 12, 0xFFFF); c.Rect(11, 6, 12, 17, 0xFFFF); });
  });
  add("Shape\\Menu\\V38\\Die\\PlusBG.SHP", [] { return Icon(26, 26, Rgb(10, 40, 20), [](Canvas&) {}); });
  for (int k = 0; k < 6; ++k) {
    char name[48];
    std::snprintf(name, sizeof name, "Shape\\Menu\\V38\\Die\\Dice%02d.SHP", k + 1);
    add(name, [k] {
      Canvas c(16, 16);
      c.Bevel(0, 0, 15, 15, Rgb(240, 240, 230));
      c.Digit(k + 1, 5, 3, 2, kInk);
      return c.p;
    });
  }
  add("Shape\\Menu\\V38\\Die\\DiceBG.SHP", [] { return Icon(150, 18, Rgb(20, 30, 50), [](Canvas&) {}); });
  // The betting time's trough (where the bar runs, 24..480 x 24..43) is pale: the remaining
  // time is written black over its empty part.
  add("Shape\\Menu\\V38\\Die\\ProgressBG.SHP", [] {
    Canvas c(505, 68);
    c.p = Frame(505, 68, Rgb(30, 30, 40));
    c.Rect(24, 24, 480, 43, kPaper);
    return c.p;
  });
  // The betting time's bar: the remaining time is written white over its filled part, so a deep
  // orange.
  add("Shape\\Menu\\V38\\Die\\Progress.SHP", [] {
    Canvas c(457, 20);
    c.Gradient(0, 0, 456, 19, Rgb(190, 80, 20), Rgb(140, 50, 10));
    return c.p;
  });
  add("Shape\\Menu\\V38\\GambleTitle_BG.SHP", [] { return Frame(1024, 40, Rgb(70, 20, 20)); });
  // The money box of both machines: the money is black on it.
  add("Shape\\Menu\\V38\\046_GambleFruit.SHP", [] {
    Canvas c(150, 40);
    c.p = Frame(150, 40, kPaper);
    c.Rect(4, 4, 145, 35, kPaper);
    return c.p;
  });
  // The machines' exit and clear buttons: a light red face under the black caption (the hot red
  // caption carries a black copy under it).
  add("Shape\\Menu\\V38\\046_GamebleFruit_Exit.SHP", [] { return Button(110, 36, Rgb(225, 150, 130), false); });
  // The fruit machine: the betting board, the ring of lamps and the double-up's lamps.
  add("Shape\\Menu\\V38\\046_GambleFruit_L_BG.SHP", [wood] {
    Canvas c(1024, 573);
    c.Gradient(0, 0, 1023, 572, Lighter(wood), Darker(wood));
    for (int i = 0; i < 8; ++i) {
      const int x = 35 + 102 * (i % 4), y = 73 + 221 * (i / 4);
      c.Bevel(x, y, x + 96, y + 98, Rgb(30, 30, 50));
      FruitSymbol(c, i, x + 48, y + 52, 26);
      // The pale plaque under the symbol's black bet, between its plus and minus buttons.
      const int px = 36 + 102 * (i % 4) + 24, py = 203 + 222 * (i / 4);
      c.Rect(px, py, px + 46, py + 22, kPaper);
    }
    return c.p;
  });
  add("Shape\\Menu\\V38\\046_GambleFruit_R_BG.SHP", [] {
    Canvas c(549, 573);
    c.Rect(0, 0, 548, 572, Rgb(20, 20, 40));
    static const int kRing[24] = {4, 6, 7, 3, 0, 5, 4, 6, 5, 8, 1, 7, 0, 6, 4, 2, 5, 4, 7, 0, 6, 9, 1, 5};
    static const int kAt[24][2] = {{486, 28},  {559, 28},  {632, 28},  {705, 28},  {778, 28},  {851, 28},
                                   {924, 28},  {924, 101}, {924, 174}, {924, 247}, {924, 320}, {924, 389},
                                   {924, 462}, {851, 462}, {778, 462}, {705, 462}, {632, 462}, {559, 462},
                                   {486, 462}, {486, 393}, {486, 320}, {486, 247}, {486, 174}, {486, 101}};
    for (int k = 0; k < 24; ++k) {
      const int x = kAt[k][0] - 475, y = kAt[k][1];
      c.Bevel(x, y, x + 69, y + 69, Rgb(50, 50, 80));
      FruitSymbol(c, kRing[k], x + 35, y + 37, 20);
    }
    return c.p;
  });
  for (int f = 0; f < 2; ++f) {
    const std::string n(1, char('0' + f));
    // The stake buttons' captions (+10, +100) are black, red with a black copy while hot.
    add("Shape\\Menu\\V38\\046_GambleFruit_Button" + n + ".SHP", [f] { return PaleCaptionButton(44, 30, f == 1); });
    add("Shape\\Menu\\V38\\046_GambleFruit_Start_" + n + ".SHP", [f] { return Button(120, 60, Rgb(240, 150, 110), f == 1); });
    add("Shape\\Menu\\V38\\046_GambleFruit_LCycle_" + n + ".SHP", [f] { return Button(70, 70, Rgb(60, 120, 200), f == 1); });
    // The right lamp's caption is black while it can be chosen (frame 0, a middle red) and a
    // pale grey while not (frame 1, a deep red).
    add("Shape\\Menu\\V38\\046_GambleFruit_RCycle_" + n + ".SHP", [f] {
      return FacedButton(70, 70, f == 1, {Rgb(180, 70, 50), Rgb(186, 76, 56), Rgb(96, 34, 24), Rgb(104, 38, 28)});
    });
    add("Shape\\Menu\\V38\\046_GambleFruit_DropOutReward_" + n + ".SHP",
        [f] { return Button(140, 60, Rgb(200, 170, 40), f == 1); });
  }
  // The announcement window's pieces and the leaderboard's heading strip (its Btn04 send button
  // is the 92 x 28 one of the button rows, which the auction's category buttons need).
  add("Shape\\Menu\\011title.SHP", [] { return Frame(152, 25, Rgb(60, 40, 30)); });
  // The announcement's three black lines stand on it.
  // The announcement's lines are black: a pale sheet.
  add("Shape\\Menu\\winAnnounceBG.SHP", [] { return Icon(310, 60, kPaper, [](Canvas&) {}); });
  add("Shape\\Menu\\Leaderboard.SHP", [] {
    Canvas c(314, 27);
    c.Gradient(0, 0, 313, 26, Rgb(90, 60, 30), Rgb(50, 30, 15));
    c.Rect(0, 26, 313, 26, kGold);
    return c.p;
  });
  add("Shape\\Menu\\V38\\046_GambleFruit_CycleLight.SHP", [] {
    Canvas c(70, 70);
    c.Ellipse(35, 35, 33, 33, Rgb(255, 250, 180), 4);
    return c.p;
  });
}

// The NPC services' pictures: the bank store's panels and grids, the resurrection frame, the
// friend roster's rows and buttons, the shopkeepers and the world map.
// The layout windows' drop slot and the assistant's five page boards.
void AddLayoutPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  add("Shape\\Menu\\iconBG.SHP", [] {
    Canvas c(36, 36);
    c.Bevel(0, 0, 35, 35, kInset, true);
    return c.p;
  });
  // The layout editor's board (its class's picture in the sample layout file): dark under the
  // light lines of the record it shows.
  add("Shape\\Menu\\ResEditBG.SHP", [] {
    Canvas c(300, 440);
    c.Rect(0, 0, 299, 439, kInset);
    return c.p;
  });
  // The assistant's page boards lie under its five tab buttons (drawn 26 pixels right of the
  // window's corner, the tabs from x 29): one pale face per tab, whose black label reads on it,
  // the chosen page's face lighter and underlined. The help browser's tab strip shows them too.
  for (int page = 1; page <= 5; ++page)
    add("Shape\\Menu\\boardSel" + std::to_string(page) + ".SHP", [page] {
      static constexpr int kTabX[] = {3, 93, 172, 251, 330}, kTabW[] = {90, 79, 79, 79, 93};
      Canvas c(428, 30);
      c.Rect(0, 0, 427, 29, Rgb(20, 26, 44));
      for (int t = 0; t < 5; ++t) {
        const bool chosen = t + 1 == page;
        c.Bevel(kTabX[t], 0, std::min(kTabX[t] + kTabW[t] - 2, 427), 29, chosen ? Rgb(244, 236, 210) : Rgb(196, 186, 156),
                !chosen);
        if (chosen) c.Rect(kTabX[t] + 3, 26, kTabX[t] + kTabW[t] - 5, 28, Rgb(240, 200, 70));
      }
      return c.p;
    });
  // The assistant's page windows (their layout classes' picture in the sample layout file, 480 x
  // 540 over the window): clear over the window's title and the tabs, then the pages' ground down
  // to the window's inner edge, pale, as the pages print their labels and check captions black
  // (the window's shared dark board would leave those at 1.6:1), while their values sit in boxes
  // and lists of their own.
  add("Shape\\Menu\\AssistPageBG.SHP", [] {
    Canvas c(480, 540);
    c.Rect(26, 73, 475, 535, kPaper);
    c.Rect(26, 73, 475, 74, kGold);
    return c.p;
  });
}

void AddServicePainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  const std::string v38 = "Shape\\Menu\\V38\\";
  add(v38 + "BankStore\\BankStore_BG.SHP", [] { return Frame(160, 26, kInset); });
  add(v38 + "BankStore\\BankStore_Interval.SHP", [] { Canvas c(360, 4); c.Rect(0, 1, 359, 2, kGold); return c.p; });
  add(v38 + "BankStore\\BankStore_Warehouse.SHP", [] {
    Canvas c(288, 144);
    c.Rect(0, 0, 287, 143, kInset);
    for (int i = 0; i <= 8; ++i) c.Rect(i * 36 - (i == 8), 0, i * 36 - (i == 8), 143, Rgb(60, 60, 80));
    for (int j = 0; j <= 4; ++j) c.Rect(0, j * 36 - (j == 4), 287, j * 36 - (j == 4), Rgb(60, 60, 80));
    return c.p;
  });
  add("Shape\\Menu\\Refresh.SHP", [] {
    return Icon(24, 24, Rgb(60, 90, 70), [](Canvas& c) { c.Ellipse(12, 12, 7, 7, Rgb(200, 240, 200), 2); });
  });
  add(v38 + "NumBG.SHP", [] { return Frame(120, 22, kInset); });
  add(v38 + "BankStore_GoldBtn.SHP", [] {
    return Icon(24, 22, Rgb(120, 100, 40), [](Canvas& c) { c.Ellipse(12, 11, 6, 6, Rgb(250, 210, 80)); });
  });
  add("Shape\\Menu\\x.SHP", [] {
    Canvas c(34, 34);
    c.Line(6, 6, 27, 27, Rgb(120, 60, 60), 2);
    c.Line(27, 6, 6, 27, Rgb(120, 60, 60), 2);
    return c.p;
  });
  // The number entry's and the name box's board: a black prompt over the white typed value's box.
  add("Shape\\Menu\\numFrm.SHP", [] { return LabelFrame(190, 100); });
  // The world map's place panel: its title line is blue (colour 31) and the six lines under it
  // black (colour 9) down to its bottom row (y 118 + 18), so its body is parchment throughout.
  add("Shape\\Menu\\numFrm2.SHP", [] {
    Canvas c(220, 142);
    c.Rect(0, 0, 219, 141, Rgb(222, 214, 190));
    return FrameEdge(c, 220, 142);
  });
  add(v38 + "017_ArrowUp.SHP", [] {
    return Icon(30, 26, Rgb(60, 70, 110), [](Canvas& c) { c.Line(15, 7, 8, 18, kGold, 2); c.Line(15, 7, 22, 18, kGold, 2); });
  });
  add(v38 + "017_ArrowDown.SHP", [] {
    return Icon(30, 26, Rgb(60, 70, 110), [](Canvas& c) { c.Line(15, 19, 8, 8, kGold, 2); c.Line(15, 19, 22, 8, kGold, 2); });
  });
  add(v38 + "017_Trash_Can.SHP", [] {
    return Icon(30, 26, Rgb(90, 60, 60), [](Canvas& c) { c.Rect(10, 8, 20, 20, Rgb(220, 220, 220)); c.Rect(8, 5, 22, 6, Rgb(220, 220, 220)); });
  });
  add(v38 + "017_GoodFriend_BG.SHP", [] { return Frame(207, 360, kInset); });
  add(v38 + "018_BadFriend_BG.SHP", [] { return Frame(207, 360, kInset); });
  add(v38 + "017_Offline.SHP", [] { Canvas c(14, 14); c.Ellipse(7, 7, 6, 6, Rgb(120, 120, 120)); return c.p; });
  add(v38 + "017_Online.SHP", [] { Canvas c(14, 14); c.Ellipse(7, 7, 6, 6, Rgb(80, 220, 100)); return c.p; });
  // The narrow framed windows print their title and lines black (the friend roster's count).
  add("Shape\\Menu\\011Frm.SHP", [] { return LabelFrame(320, 520); });
  // The shopkeepers (Boss100 + figure; the keepers stand at the backdrop's left) and faces.
  for (int n = 0; n <= 11; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "Shape\\store\\Boss%d.SHP", 100 + n);
    add(name, [n] {
      Canvas c(180, 320);
      c.Ellipse(90, 60, 36, 42, Rgb(230, 195, 160));
      c.Rect(40, 104, 139, 319, Rgb(60 + 10 * n, 80, 140 - 5 * n));
      c.Rect(74, 50, 80, 56, kInk);
      c.Rect(100, 50, 106, 56, kInk);
      return c.p;
    });
  }
  for (int f : {101, 111}) {
    char name[32];
    std::snprintf(name, sizeof name, "Shape\\Face\\%d.shp", f);
    add(name, [f] {
      return Icon(50, 50, Rgb(90, 70, 50 + f % 7 * 10), [](Canvas& c) {
        c.Ellipse(25, 22, 14, 16, Rgb(230, 200, 160));
        c.Rect(12, 38, 37, 44, Rgb(90, 60, 30));
      });
    });
  }
  // The world map: the overview with its roads, the war variant, the frame and the markers. Its
  // land and water stay dark under the stage names (white where the player's force holds the
  // stage, red elsewhere). The overview is as large as a map without its own size (1740 x 1004):
  // zoomed out to 0.6 it still covers the 1024 x 611 window, so the world never shows through.
  auto land = [](bool war) {
    Canvas c(1740, 1004);
    c.Gradient(0, 0, 1739, 1003, war ? Rgb(90, 50, 40) : Rgb(20, 38, 22), war ? Rgb(50, 30, 30) : Rgb(12, 26, 14));
    c.Ellipse(700, 420, 260, 160, war ? Rgb(80, 40, 40) : Rgb(14, 24, 56));
    return c.p;
  };
  add(v38 + "055_MapContext.SHP", [land] { return land(false); });
  add(v38 + "055_MapContext_War.SHP", [land] { return land(true); });
  for (const char* n : {"055_MapContextLine.SHP", "055_MapContextLine_ks.SHP"})
    add(v38 + n, [] {
      Canvas c(1740, 1004, 0, 0, true);
      c.Line(440, 395, 540, 235, Rgb(200, 180, 120), 3);
      c.Line(440, 395, 312, 209, Rgb(200, 180, 120), 3);
      return c.p;
    });
  add(v38 + "055_MapFrame.SHP", [] {
    Canvas c(1024, 611);
    c.Rect(0, 0, 1023, 9, kPanel);
    c.Rect(0, 596, 1023, 610, kPanel);
    c.Rect(0, 0, 9, 610, kPanel);
    c.Rect(1014, 0, 1023, 610, kPanel);
    // The plate under the black title (text 20637 at 452, 8, 136 x 27).
    c.Rect(444, 0, 595, 37, kGold);
    c.Rect(446, 0, 593, 35, kPaper);
    return c.p;
  });
  add(v38 + "055_MouseDrag.SHP", [] { return Icon(24, 24, Rgb(80, 80, 120), [](Canvas& c) { c.Ellipse(12, 12, 6, 6, kGold); }); });
  add(v38 + "055_MapBoxSmall.SHP", [] { Canvas c(24, 18); c.Rect(0, 0, 23, 17, Rgb(240, 240, 240)); return c.p; });
  for (int t = 1; t <= 3; ++t) {
    char name[48];
    std::snprintf(name, sizeof name, "Shape\\Menu\\V38\\MapItem\\MapItem%02d.SHP", t);
    add(name, [t] {
      return Icon(40, 30, Rgb(110, 90, 60), [t](Canvas& c) { c.Rect(8, 10, 31, 26, Rgb(200 - 30 * t, 180, 150)); });
    });
  }
  for (int f = 0; f < 6; ++f) {
    char name[48];
    std::snprintf(name, sizeof name, "Shape\\Menu\\V38\\MapItem\\%06d.SHP", 21 + f);
    add(name, [f] {
      Canvas c(24, 20);
      c.Rect(0, 0, 1, 19, Rgb(90, 60, 30));
      c.Rect(2, 1, 18 + f % 3, 11, Rgb(240, 240, 240));
      return c.p;
    });
  }
  add("Shape\\Menu\\checkBG.SHP", [] { return Frame(22, 22, kInset); });
  add("Shape\\Menu\\BtnMinus01_1.SHP", [] { return Button(26, 26, Rgb(70, 84, 120), false); });
  add("Shape\\Menu\\BtnMinus01_2.SHP", [] { return Button(26, 26, Rgb(70, 84, 120), true); });
  add("Shape\\Menu\\BtnPlus01_1.SHP", [] { return Button(26, 26, Rgb(70, 84, 120), false); });
  add("Shape\\Menu\\BtnPlus01_2.SHP", [] { return Button(26, 26, Rgb(70, 84, 120), true); });
}

// The bag's frame and tool buttons, the bank's scroll track, the Alt-key grid's panels and the
// 35 symbols (a face with a mark of its own number of dots and strokes).
void AddSoldierPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  add("Shape\\Menu\\011title2.SHP", [] { return Frame(87, 26, Rgb(50, 60, 90)); });
  // The value box the windows place their 96 x 21 values in (the auction's money too).
  add("Shape\\Menu\\011Edit.SHP", [] { return Frame(96, 21, kInset); });
  auto grid = [](int cols, int rows) {
    Canvas c(cols * 36 + 1, rows * 36 + 1);
    c.Rect(0, 0, cols * 36, rows * 36, kInset);
    for (int i = 0; i <= cols; ++i) c.Rect(i * 36, 0, i * 36, rows * 36, Rgb(60, 60, 80));
    for (int j = 0; j <= rows; ++j) c.Rect(0, j * 36, cols * 36, j * 36, Rgb(60, 60, 80));
    return c.p;
  };
  add("Shape\\Menu\\grid2.SHP", [grid] { return grid(7, 7); });
  add("Shape\\Menu\\grid3.SHP", [grid] { return grid(7, 4); });
  add("Shape\\Menu\\icon.SHP", [] {
    return Icon(34, 34, Rgb(120, 40, 40), [](Canvas& c) { c.Ellipse(17, 17, 8, 8, kGold, 2); });
  });
  add("Shape\\Menu\\military.SHP", [] { return Frame(278, 62, Rgb(30, 40, 64)); });
  // The two soldier cards of the road's bag: a spearman's card (a spear) and an archer's (a bow).
  add("Shape\\Item\\1030.shp", [] {
    return Icon(34, 34, Rgb(70, 50, 30), [](Canvas& c) {
      c.Rect(4, 4, 29, 29, Rgb(210, 190, 140));
      c.Line(9, 26, 25, 8, Rgb(90, 60, 30), 2);
      c.Ellipse(25, 8, 3, 3, Rgb(200, 200, 220));
    });
  });
  add("Shape\\Item\\1031.shp", [] {
    return Icon(34, 34, Rgb(70, 50, 30), [](Canvas& c) {
      c.Rect(4, 4, 29, 29, Rgb(210, 190, 140));
      c.Ellipse(14, 17, 6, 11, Rgb(90, 60, 30), 2);
      c.Line(14, 6, 14, 28, Rgb(240, 240, 240), 1);
    });
  });
}

void AddBagPainters(const std::function<void(const std::string&, std::function<shapewriter::Picture()>)>& add) {
  // The bag's board with its 10 x 10 slots of 36 x 36 at (52, 90), edge to edge.
  add("Shape\\Menu\\008Base.SHP", [] {
    Canvas c(460, 490);
    c.p = LabelFrame(460, 490);
    for (int row = 0; row < 10; ++row)
      for (int col = 0; col < 10; ++col) {
        const int x = 52 + 36 * col, y = 90 + 36 * row;
        c.Rect(x + 1, y + 1, x + 34, y + 34, kInset);
        c.Rect(x, y, x + 35, y, Rgb(60, 70, 100));
        c.Rect(x, y, x, y + 35, Rgb(60, 70, 100));
      }
    c.Rect(52, 450, 412, 450, Rgb(60, 70, 100));
    c.Rect(412, 90, 412, 450, Rgb(60, 70, 100));
    // Pale plates under the black space line (label and count, from x 175) and the money: on
    // the board's slate black read 1.6:1.
    c.Bevel(173, 55, 301, 77, Rgb(222, 214, 194), true);
    c.Bevel(150, 461, 240, 483, Rgb(222, 214, 194), true);
    return c.p;
  });
  add("Shape\\Menu\\peddleBtn.SHP", [] {
    return Icon(34, 24, Rgb(80, 70, 40), [](Canvas& c) { c.Rect(6, 8, 27, 18, Rgb(230, 200, 120)); c.Rect(4, 5, 29, 7, Rgb(200, 80, 60)); });
  });
  add("Shape\\Menu\\trashCanBtn.SHP", [] {
    return Icon(24, 24, Rgb(90, 60, 60), [](Canvas& c) { c.Rect(7, 8, 16, 19, Rgb(220, 220, 220)); c.Rect(5, 5, 18, 6, Rgb(220, 220, 220)); });
  });
  add("Shape\\Menu\\statueIcon.SHP", [] {
    return Icon(34, 24, Rgb(60, 60, 90), [](Canvas& c) { c.Ellipse(17, 8, 4, 4, kGold); c.Rect(13, 12, 21, 20, kGold); });
  });
  // The chat's channel pop-up: a backdrop under its headers and six (seven with the server's
  // first option) channel rows 21 pixels apart from y 31, so the chat lines do not show through.
  add("Shape\\Menu\\chFrm3.SHP", [] { return Frame(160, 31 + 21 * 6 + 8); });
  add("Shape\\Menu\\chFrm4.SHP", [] { return Frame(160, 31 + 21 * 7 + 8); });
  add("Shape\\Menu\\altKey_2.SHP", [] {
    Canvas c(232, 100);
    c.Rect(0, 0, 231, 99, kInset);
    for (int s = 0; s < 8; ++s) {
      const int x = 1 + (s % 4) * 57, y = s < 4 ? 1 : 61;
      c.Rect(x, y, x + 33, y, kGold);
      c.Rect(x, y + 33, x + 33, y + 33, kGold);
      c.Rect(x, y, x, y + 33, kGold);
      c.Rect(x + 33, y, x + 33, y + 33, kGold);
    }
    return c.p;
  });
  add("Shape\\Menu\\grid.SHP", [] {
    Canvas c(182, 292);
    c.Rect(0, 0, 181, 291, kInset);
    for (int i = 0; i <= 5; ++i) c.Rect(i * 36, 0, i * 36, 291, Rgb(60, 60, 80));
    for (int j = 0; j <= 8; ++j) c.Rect(0, j * 36, 181, j * 36, Rgb(60, 60, 80));
    return c.p;
  });
  // The renaming scroll (item 7413): a rolled paper with a quill.
  add("Shape\\Item\\7413.shp", [] {
    return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) {
      c.Rect(8, 10, 26, 24, Rgb(230, 215, 170));
      c.Line(12, 27, 27, 6, Rgb(90, 60, 40), 2);
    });
  });
  for (int n = 1; n <= 35; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "Shape\\Menu\\Sym\\Sym%03d.shp", n);
    add(name, [n] {
      const std::uint16_t face = Mix(Rgb(240, 200, 80), Rgb(120, 200, 240), n * 256 / 36);
      return Icon(32, 32, Rgb(40, 40, 60), [n, face](Canvas& c) {
        c.Ellipse(16, 16, 12, 12, face);
        for (int d = 0; d < n % 6; ++d) c.Rect(8 + d * 3, 10, 9 + d * 3, 12, kInk);
        for (int s = 0; s < n / 6; ++s) c.Rect(9, 18 + s * 2, 23, 18 + s * 2, kInk);
      });
    });
  }
}

using Painter = std::function<shapewriter::Picture()>;

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// Names given a second drawing (upper case, once each): each picture has one drawing, sized and
// coloured for every window that shows it, so a second one is refused and noted here; the
// sample game's writer fails on any.
std::vector<std::string>& Redefined() {
  static std::vector<std::string> names;
  return names;
}

const std::map<std::string, Painter>& Painters() {
  static const std::map<std::string, Painter> table = [] {
    std::map<std::string, Painter> t;
    auto add = [&](const std::string& name, Painter p) {
      const std::string key = Upper(name);
      if (!t.emplace(key, std::move(p)).second &&
          std::find(Redefined().begin(), Redefined().end(), key) == Redefined().end())
        Redefined().push_back(key);
    };
    // The null shape shows nothing worth seeing: one dark pixel.
    add("00SHAPE\\0000NULL.SHP", [] {
      Canvas c(1, 1);
      c.Set(0, 0, kInk);
      return c.p;
    });
    add("00SHAPE\\0001ICON.SHP", [] { return Icon(16, 16, Rgb(140, 30, 40), [](Canvas& c) { c.Ellipse(8, 8, 4, 5, kGold); }); });
    for (int f = 0; f < 28; ++f) {
      char name[40];
      std::snprintf(name, sizeof name, "SHAPE\\Rect01_%02d.SHP", f + 1);
      add(name, [f] { return GroundCursor(f); });
    }
    add("SHAPE\\CURSOR01_01.SHP", Pointer);
    // The cooldown shade over a 34-pixel icon: step k of 72 darkens the lower k/72 of it (the
    // shade draws translucent, so the icon shows through).
    for (int k = 1; k <= 72; ++k) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Menu\\Sys\\cool_%04d.SHP", k);
      add(name, [k] {
        Canvas c(34, 34, 0, 0);
        const int rows = std::max(1, 34 * k / 72);
        c.Rect(0, 34 - rows, 33, 33, Rgb(10, 10, 20));
        return c.p;
      });
    }
    add("Shape\\speak01.shp", [] {
      Canvas c(48, 28, 24, 28);
      c.Ellipse(24, 11, 23, 10, Rgb(250, 250, 240));
      for (int r = 0; r < 7; ++r) c.Rect(16, 20 + r, 22 - r, 20 + r, Rgb(250, 250, 240));
      return c.Outlined();
    });
    add("Shape\\Mag\\CastDelay01.shp", [] { return Icon(40, 6, Rgb(40, 40, 80), [](Canvas& c) { c.Rect(1, 1, 38, 4, Rgb(90, 160, 250)); }); });
    // The light sprite the night's light map is cut from: a round glow. Its pixels are not
    // colours: the low byte of each word is the light it adds to the map (the map clamps at 16
    // and reads anything above 33 as darkness), 1 at the rim up to 10 in the middle.
    add("Shape\\light.shp", [] {
      Canvas c(64, 64, 32, 32);
      for (int r = 30; r > 0; r -= 3) c.Ellipse(32, 32, r, r, static_cast<std::uint16_t>((33 - r) / 3));
      return c.p;
    });
    add("Shape\\Name01.shp", [] { return Icon(64, 16, Rgb(20, 24, 40), [](Canvas&) {}); });
    // The query bar along the top of the screen: its left and right caps and the middle piece
    // stretched behind the text.
    add("Shape\\Menu\\queryL.SHP", [] { return Icon(12, 32, Rgb(40, 34, 24), [](Canvas&) {}); });
    add("Shape\\Menu\\queryM.SHP", [] {
      Canvas c(16, 32);
      c.Rect(0, 0, 15, 31, Rgb(28, 26, 22));
      c.Rect(0, 0, 15, 1, Rgb(180, 150, 90));
      c.Rect(0, 30, 15, 31, Rgb(180, 150, 90));
      return c.p;
    });
    add("Shape\\Menu\\queryR.SHP", [] { return Icon(12, 32, Rgb(40, 34, 24), [](Canvas&) {}); });
    // The minimap of stage 1: its ground and road in the strip's size, and the four frames of
    // the walk-target marker (the last one the pointer's mark).
    add("Shape\\smap\\001.shp", [] {
      Canvas c(272, 41);
      c.Rect(0, 0, 271, 40, Rgb(60, 90, 50));
      c.Rect(0, 18, 271, 23, Rgb(150, 130, 90));
      return c.p;
    });
    for (int f = 0; f < 4; ++f) {
      char name[48];
      std::snprintf(name, sizeof name, "Shape\\Menu\\Sys\\MapMark01_%02d.SHP", f + 1);
      add(name, [f] {
        Canvas c(7, 7, 3, 3);
        c.Ellipse(3, 3, 3 - (f == 3 ? 0 : f % 2), 3 - (f == 3 ? 0 : f % 2), f == 3 ? Rgb(250, 250, 250) : Rgb(250, 220, 60));
        return c.p;
      });
    }
    // Its fill, the next shape: the overhead bar draws it clipped to the share of hit points.
    add("Shape\\Name02.shp", [] {
      Canvas c(64, 16);
      c.Rect(2, 5, 61, 10, Rgb(210, 50, 50));
      return c.p;
    });
    // Item and skill icons: the sword (item 1001), the potion (item 1010) and the skill (magic 1).
    add("Shape\\Item\\1001.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) {
        c.Line(8, 26, 25, 8, Rgb(220, 225, 235), 3);
        c.Line(6, 20, 14, 28, Rgb(180, 140, 60), 2);
      });
    });
    add("Shape\\Item\\1010.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) {
        c.Ellipse(17, 21, 9, 9, Rgb(200, 40, 60));
        c.Rect(14, 6, 20, 12, Rgb(170, 170, 190));
      });
    });
    // The assistant's cure (item 2501, green) and healing potion (item 2502, red) the road's bag
    // holds: bag cells draw them as the other 34-pixel item icons.
    for (const int code : {kSampleCureItem, kSampleHealItem})
      add("Shape\\Item\\" + std::to_string(code) + ".shp", [code] {
        const bool cure = code == kSampleCureItem;
        return Icon(34, 34, Rgb(40, 44, 60), [cure](Canvas& c) {
          c.Ellipse(17, 21, 9, 9, cure ? Rgb(60, 180, 80) : Rgb(220, 70, 60));
          c.Rect(14, 6, 20, 12, Rgb(170, 170, 190));
        });
      });
    add("Shape\\Mag\\001.shp", [] {
      return Icon(34, 34, Rgb(30, 40, 90), [](Canvas& c) {
        for (int k = 0; k < 8; ++k)
          c.Line(17, 17, 17 + int(13 * std::cos(k * M_PI / 4)), 17 + int(13 * std::sin(k * M_PI / 4)), Rgb(120, 200, 255), 2);
      });
    });
    // The glow of enhanced items: per level letter A (15) to E (19 and up) two layers of frames
    // centred on the icon's middle, the first a pulsing golden ring (35 frames), the second
    // sparks turning around it (14 frames); brighter with each letter.
    for (int letter = 0; letter < 5; ++letter) {
      for (int f = 0; f < 35; ++f) {
        char name[48];
        std::snprintf(name, sizeof name, "Shape\\EFFECT\\ITEMEFFECT01\\%c%04d.SHP", 'A' + letter, f + 1);
        add(name, [letter, f] {
          Canvas c(48, 48, 24, 24);
          const int r = 14 + f * 6 / 34;
          const std::uint16_t ring = Mix(Rgb(255, 200, 60), Rgb(255, 250, 200), letter * 60);
          for (int a = 0; a < 64; ++a) {
            const double t = a * M_PI / 32;
            c.Set(24 + int(r * std::cos(t)), 24 + int(r * std::sin(t)), ring);
            c.Set(24 + int((r + 1) * std::cos(t)), 24 + int((r + 1) * std::sin(t)), ring);
          }
          return c.p;
        });
      }
      for (int f = 0; f < 14; ++f) {
        char name[48];
        std::snprintf(name, sizeof name, "Shape\\EFFECT\\ITEMEFFECT02\\%c%04d.SHP", 'A' + letter, f + 1);
        add(name, [letter, f] {
          Canvas c(48, 48, 24, 24);
          const std::uint16_t spark = Mix(Rgb(255, 255, 255), Rgb(255, 220, 120), 255 - letter * 50);
          for (int k = 0; k < 4; ++k) {
            const double t = (f / 14.0 + k / 4.0) * 2 * M_PI;
            const int x = 24 + int(19 * std::cos(t)), y = 24 + int(19 * std::sin(t));
            c.Rect(x - 1, y - 1, x + 1, y + 1, spark);
          }
          return c.p;
        });
      }
    }
    add("Shape\\Mag\\Hit01_01.SHP", [] {
      Canvas c(24, 24, 12, 12);
      for (int k = 0; k < 8; ++k)
        c.Line(12, 12, 12 + int(11 * std::cos(k * M_PI / 4)), 12 + int(11 * std::sin(k * M_PI / 4)), Rgb(255, 230, 120), 2);
      return c.p;
    });
    for (const char* n : {"Shape\\Mag\\status01_01.SHP", "Shape\\Mag\\status50_01.SHP", "Shape\\Mag\\status21_01.SHP"})
      add(n, [] { return SystemTile(14, 14, Rgb(120, 200, 120)); });
    // The damage digits: five sets of eleven frames ('0'..'9' and the miss mark), one colour a
    // set (0 others, 1 players, 2 criticals, 3 healing, 4 the soldiers' second line).
    static const std::uint16_t kDigitSets[5] = {Rgb(255, 240, 200), Rgb(255, 120, 80), Rgb(255, 220, 40),
                                                Rgb(120, 240, 120), Rgb(150, 200, 255)};
    for (int f = 0; f < 55; ++f) {
      char name[40];
      std::snprintf(name, sizeof name, "SHAPE\\Num00_%02d.SHP", f);
      const int d = f % 11;
      const std::uint16_t colour = kDigitSets[f / 11];
      add(name, [d, colour] {
        Canvas c(14, 18);
        if (d == 10) {
          c.Rect(4, 4, 9, 13, colour);  // the miss mark
        } else {
          c.Digit(d, 2, 2, 3, colour);
        }
        return c.Outlined();
      });
    }
    // The kill badge and its digits (the digits sort before the badge).
    add("Shape\\Menu\\100kill_ok.SHP", [] {
      return Icon(48, 24, Rgb(120, 30, 30), [](Canvas& c) { c.Rect(6, 8, 41, 15, Rgb(240, 200, 80)); });
    });
    for (int d = 0; d <= 9; ++d)
      add("Shape\\Menu\\100kill_" + std::to_string(d) + ".SHP", [d] {
        Canvas c(12, 16);
        c.Digit(d, 1, 1, 3, Rgb(250, 230, 120));
        return c.Outlined();
      });
    // The drop-notice bar and the character-notice bars (with a character, without, with a
    // portrait), the portrait frame, the speech bubble's pieces and the stall sign parts.
    add("Shape\\Menu\\Sys\\Bar01_06.SHP", [] { return Icon(682, 26, Rgb(30, 36, 60), [](Canvas&) {}); });
    for (int k = 1; k <= 3; ++k)
      add("Shape\\Menu\\Sys\\Bar01_0" + std::to_string(k) + ".SHP", [k] {
        return Icon(1024, 30, Rgb(30 + 20 * k, 30, 70), [](Canvas&) {});
      });
    for (int k = 0; k <= 4; ++k)
      add("Shape\\Menu\\Sys\\MsgBar01_0" + std::to_string(k) + ".SHP", [k] {
        Canvas c(k == 2 ? 1 : 8, k == 1 || k == 4 ? 8 : 33);
        c.Rect(0, 0, c.p.width - 1, c.p.height - 1, Rgb(250, 250, 240));
        return c.p;
      });
    for (const char* part : {"PShop01", "PShop21"})
      for (int k = 1; k <= 3; ++k)
        add(std::string("Shape\\Menu\\Sys\\") + part + "_0" + std::to_string(k) + ".SHP", [k] {
          return Icon(k == 3 ? 120 : 21, 21, Rgb(60, 120, 60), [](Canvas&) {});
        });
    // The target bar's name-box pieces (left end, middle, right end), the ally panel's frames
    // (the fourth is the cell frame), its digits, and the side markers of stages with sides
    // (three sets of five frames: blue, red, green). The name box has a dark face, so that the
    // target's name reads over the sky in each of its HP colours (white, green, red), where the
    // half-black box under it is a mid tone.
    for (int k = 1; k <= 3; ++k)
      add("Shape\\Menu\\Sys\\TargetBar01_0" + std::to_string(k) + ".SHP", [k] {
        Canvas c(k == 2 ? 1 : 6, 30);
        c.Rect(0, 0, c.p.width - 1, 29, kInset);
        c.Rect(0, 0, c.p.width - 1, 1, kGold);
        c.Rect(0, 28, c.p.width - 1, 29, kGold);
        if (k != 2) c.Rect(k == 1 ? 0 : 4, 0, k == 1 ? 1 : 5, 29, kGold);
        return c.p;
      });
    // The frames of the name plates' boxes: the players' and officers' 169 x 64, the soldiers'
    // 156 x 40 (light grey, so that a side's tint shows on them).
    for (int k = 1; k <= 2; ++k)
      add("Shape\\Menu\\Sys\\Pilot01_0" + std::to_string(k) + ".SHP", [k] {
        const int w = k == 1 ? 169 : 156, h = k == 1 ? 64 : 40;
        Canvas c(w, h);
        c.Rect(0, 0, w - 1, 1, Rgb(200, 200, 200));
        c.Rect(0, h - 2, w - 1, h - 1, Rgb(200, 200, 200));
        c.Rect(0, 0, 1, h - 1, Rgb(200, 200, 200));
        c.Rect(w - 2, 0, w - 1, h - 1, Rgb(200, 200, 200));
        return c.p;
      });
    for (int k = 1; k <= 4; ++k)
      add("Shape\\Menu\\Sys\\Party01_0" + std::to_string(k) + ".SHP", [] {
        Canvas c(36, 38);
        c.Rect(0, 0, 35, 0, kGold);
        c.Rect(0, 37, 35, 37, kGold);
        c.Rect(0, 0, 0, 37, kGold);
        c.Rect(35, 0, 35, 37, kGold);
        return c.p;
      });
    for (int f = 1; f <= 15; ++f) {
      char name[48];
      std::snprintf(name, sizeof name, "Shape\\Menu\\flags\\flag01_%04d.SHP", f);
      const std::uint16_t colours[3] = {Rgb(60, 100, 230), Rgb(220, 60, 60), Rgb(60, 190, 90)};
      const std::uint16_t colour = colours[(f - 1) / 5];
      const int wave = (f - 1) % 5;
      add(name, [colour, wave] {
        Canvas c(20, 28, 2, 27);
        c.Rect(1, 0, 2, 27, Rgb(150, 120, 80));
        c.Rect(3, 1 + wave % 2, 17, 11 + wave % 2, colour);
        return c.p;
      });
    }
    for (int d = 0; d <= 9; ++d)
      add("Shape\\Menu\\w" + std::to_string(d) + ".SHP", [d] {
        // The 3 x 5 font at scale 2 is 6 x 10: the 7 x 11 cell keeps one column and row of room.
        Canvas c(7, 11);
        c.Digit(d, 1, 1, 2, Rgb(240, 230, 200));
        return c.p;
      });
    add("Shape\\Menu\\w_dot.SHP", [] {
      Canvas c(3, 11);
      c.Rect(0, 8, 1, 9, Rgb(240, 230, 200));
      return c.p;
    });
    // The login window.
    add("Shape\\Menu\\LoginLogo.SHP", Logo);
    // Captioned buttons (the boards' confirm, back and leave buttons, the system menu's page
    // buttons): their captions are black, red or orange under the pointer and a dimmed white while
    // the button takes no input: a pale face, the captions drawn with their dark shadow.
    // Btn14 (below) is the chat log's tab, 28 pixels apart, rising from behind the status bar's
    // frame (y 611) to 595 under the pointer: 16 rows, its caption's height, show whole above it.
    for (const auto& [name, w, h] : {std::tuple{"Btn03", 160, 56}, std::tuple{"Btn04", 92, 28},
                                     std::tuple{"Btn08", 100, 28}, std::tuple{"Btn13", 140, 36}})
      for (const bool pressed : {false, true}) {
        const std::string n = std::string("Shape\\Menu\\") + name + (pressed ? "_2.SHP" : "_1.SHP");
        const int bw = w, bh = h;
        add(n, [bw, bh, pressed] { return CaptionButton(bw, bh, pressed); });
      }
    // Btn01 is the login window's pair (and the line pop-up's, character creation's and the job
    // buttons'): captions black, or light red under the pointer, both at half brightness while the
    // button is pressed or the window takes no input, as the login button is under the pointer
    // while it connects. Only a pale face keeps the half-bright red apart from it.
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn01_") + (pressed ? "2" : "1") + ".SHP",
          [pressed] { return PaleCaptionButton(100, 30, pressed); });
    // Btn05 is also the button that pulses while it is the one to press (the prize wheel's draw
    // and spin): the pulse lights the face up to twice its brightness under the caption, and only
    // a pale face keeps black, hot red and the dimmed grey apart from it at every level. Its
    // captions run to four characters of 16 pixels (回城復活, 道具復活, 重新整理, 個人倉庫), whose
    // strokes leave the cells' outer pixel or two blank; the closest rows stand 60 pixels apart
    // (the shop's confirm and leave), so the face is 60 wide.
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn05_") + (pressed ? "2" : "1") + ".SHP",
          [pressed] { return PaleCaptionButton(60, 26, pressed); });
    // Btn14's captions are drawn black, or grey where the button takes no input: a pale face
    // keeps both readable, pressed too.
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn14_") + (pressed ? "2" : "1") + ".SHP",
          [pressed] { return Button(28, 16, Rgb(240, 232, 208), pressed); });
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn06_") + (pressed ? "2" : "1") + ".SHP", [pressed] {
        return Icon(20, 20, pressed ? Rgb(110, 40, 40) : Rgb(150, 50, 50), [](Canvas& c) {
          c.Line(5, 5, 14, 14, 0xFFFF, 2);
          c.Line(14, 5, 5, 14, 0xFFFF, 2);
        });
      });
    add("Shape\\Menu\\Btn09_1.SHP", [] {
      return Icon(20, 16, Rgb(88, 96, 128), [](Canvas& c) {
        for (int r = 0; r < 5; ++r) c.Rect(8 + r, 8 - r, 8 + r, 8 + r, 0xFFFF);  // points left: back a page
      });
    });
    add("Shape\\Menu\\Btn10_1.SHP", [] {
      return Icon(20, 16, Rgb(88, 96, 128), [](Canvas& c) {
        for (int r = 0; r < 5; ++r) c.Rect(12 - r, 8 - r, 12 - r, 8 + r, 0xFFFF);  // points right: a page on
      });
    });
    for (const auto& [name, colour] : {std::pair{"Light02", Rgb(250, 140, 40)}, std::pair{"Light03", Rgb(60, 230, 80)},
                                       std::pair{"Light04", Rgb(250, 230, 60)}, std::pair{"Light06", Rgb(240, 50, 40)}}) {
      const std::uint16_t lamp = colour;
      add(std::string("Shape\\Menu\\") + name + ".SHP", [lamp] {
        Canvas c(12, 12);
        c.Ellipse(5, 5, 5, 5, Darker(lamp));
        c.Ellipse(5, 5, 4, 4, lamp);
        c.Ellipse(4, 4, 1, 1, Lighter(lamp));
        return c.p;
      });
    }
    add("Shape\\Menu\\Check.SHP", [] {
      Canvas c(16, 16);
      c.Line(2, 8, 6, 13, Rgb(80, 240, 90), 2);
      c.Line(6, 13, 14, 2, Rgb(80, 240, 90), 2);
      return c.p;
    });
    // Frames of the login window, the line pop-up, character select and the message box.
    // The component login window's frame holds what its code places inside it: the server list's
    // four columns from x 63 (to 567 with its scroll bar), the remember box at 409, the arrows on
    // both sides of the page number centred at 310, and 730 rows, so that the mini keyboard,
    // standing left of the labels with its bottom on the frame's, starts below the login button.
    // Across the rows of the server list's two black column headings (192 to 223 below the frame's
    // top in both login windows) the login frame is pale, as they are printed black over it.
    add("Shape\\Menu\\LoginSvrBG4.SHP", [] {
      Canvas c(620, 730);
      c.p = Frame(620, 730);
      c.Rect(4, 188, 615, 227, kPaper);
      return c.p;
    });
    for (const auto& [name, w, h] : {std::tuple{"SvrListBG", 520, 340}, std::tuple{"PingFrm", 180, 100},
                                     std::tuple{"Msg_Frm", 320, 180},
                                     std::tuple{"CountDownFrm", 200, 20}})
      add(std::string("Shape\\Menu\\") + name + ".SHP", [w = w, h = h] { return Frame(w, h); });
    // The line pop-up writes its title and its load legend black near the top and the bottom,
    // its line names white between them: a board of black labels keeps all of them readable.
    // One flat middle tone: about 4:1 from the black and 5:1 from the white.
    add("Shape\\Menu\\LoginSvrBG2.SHP", [] {
      Canvas c(520, 410);
      c.p = Frame(520, 410, Rgb(92, 108, 140));
      c.Rect(4, 4, 515, 405, Rgb(92, 108, 140));
      return c.p;
    });
    add("Shape\\Menu\\charNoDataFrm.SHP", [] { return Frame(264, 362, Rgb(16, 18, 26)); });
    // Character select's slot panel: a slot not chosen is drawn half-tinted (half its brightness)
    // and its white texts dimmed, so the body is near black: those dimmed texts still stand out
    // from it by 3:1.
    add("Shape\\Menu\\charSelFrm.SHP", [] {
      Canvas c(264, 362);
      c.Gradient(0, 0, 263, 361, Rgb(28, 32, 50), Rgb(14, 16, 28));
      return FrameEdge(c, 264, 362);
    });
    // Character creation, the second-password boxes, the portrait frame and the agreement.
    for (const auto& [name, w, h] : {std::tuple{"004Frm00", 360, 470}, std::tuple{"004Frm1", 340, 380},
                                     std::tuple{"004Frm2", 390, 270}})
      add(std::string("Shape\\Menu\\") + name + ".SHP", [w = w, h = h] { return Frame(w, h); });
    // The second-password boxes print their prompt, title, hint and labels black; the typed
    // password stands in its own dark boxes.
    for (const auto& [name, w, h] : {std::tuple{"secPassFrm", 380, 84}, std::tuple{"secPassChangeFrm", 370, 280}})
      add(std::string("Shape\\Menu\\") + name + ".SHP", [w = w, h = h] { return Frame(w, h, kPaper); });
    for (const auto& [name, colour] : {std::pair{"004bar0", Rgb(90, 150, 230)}, std::pair{"004bar1", Rgb(240, 200, 80)}})
      add(std::string("Shape\\Menu\\") + name + ".SHP", [colour = colour] {
        Canvas c(168, 14);
        c.Gradient(0, 0, 167, 13, Lighter(colour), Darker(colour));
        return c.p;
      });
    add("Shape\\Menu\\faceFrm.SHP", [] {
      Canvas c(52, 62);
      c.Bevel(0, 0, 51, 61, kInset, false);
      return c.p;
    });
    add("Shape\\Menu\\redArrow.SHP", [] {
      Canvas c(30, 20);
      c.Rect(0, 8, 19, 11, Rgb(220, 40, 40));
      for (int r = 0; r < 10; ++r) c.Rect(20 + r, r, 20 + r, 19 - r, Rgb(220, 40, 40));
      return c.p;
    });
    // Faces of the six jobs (male 001-004, 009, 011; female 005-008, 010, 012) and the job pictures.
    for (int f = 1; f <= 12; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "Shape\\Face\\%03d.shp", f);
      add(name, [f] {
        Canvas c(50, 60);
        c.Rect(0, 0, 49, 59, Rgb(40 + 15 * f, 60, 120 - 5 * f));
        c.Ellipse(24, 26, 14, 17, Rgb(230, 190, 150));
        c.Rect(17, 22, 19, 24, kInk);
        c.Rect(29, 22, 31, 24, kInk);
        return c.p;
      });
    }
    for (int job = 1; job <= 6; ++job)
      for (const char body : {'m', 'f'}) {
        const std::string name = std::string("Shape\\Menu\\char\\bg_") + body + std::to_string(job) + ".SHP";
        add(name, [job, body] {
          Canvas c(365, 250);
          c.Gradient(0, 0, 364, 249, Rgb(30 + 30 * job, 70, body == 'm' ? 150 : 110), Rgb(10, 20, 40));
          return c.p;
        });
        // The preview figure's frames, four of each job and body.
        for (int frame = 0; frame < 4; ++frame) {
          char figure[48];
          std::snprintf(figure, sizeof figure, "Shape\\Menu\\char\\%c%d\\w%d.shp", body == 'm' ? 'M' : 'F', job, frame);
          add(figure, [] { return BareFigure(false); });
        }
      }
    add("Shape\\Menu\\Edit7.SHP", [] {
      Canvas c(40, 20);
      c.Bevel(0, 0, 39, 19, kInset, true);
      return c.p;
    });
    for (const auto& [name, w, colour] : {std::tuple{"HP_Bar", 194, Rgb(220, 50, 50)}, std::tuple{"MP_Bar", 194, Rgb(60, 110, 240)},
                                          std::tuple{"Lvl_Bar", 150, Rgb(240, 210, 70)},
                                          std::tuple{"CountDownBar", 198, Rgb(250, 150, 40)}})
      add(std::string("Shape\\Menu\\") + name + ".SHP", [w = w, colour = colour] {
        Canvas c(w, 10);
        c.Gradient(0, 0, w - 1, 9, Lighter(colour), Darker(colour));
        return c.p;
      });
    add("Shape\\Menu\\SkillBar_1.SHP", [] { return Icon(40, 18, Rgb(50, 50, 70), [](Canvas& c) { c.Rect(2, 2, 37, 15, Rgb(110, 80, 160)); }); });
    add("Shape\\Menu\\Skillfill_one.SHP", [] {
      Canvas c(12, 5);
      c.Rect(0, 0, 11, 4, Rgb(120, 220, 120));
      return c.p;
    });
    // The status bar.
    add("Shape\\Menu\\statusFrm.SHP", [] { return StatusFrame(1024); });
    add("Shape\\Menu\\statusFrm02.SHP", [] { return StatusFrame(1280); });
    add("Shape\\Menu\\statusFrm03.SHP", [] { return StatusFrame(1920); });
    static const char* const kFeatures[9] = {"itemMallBtn", "plrDataBtn", "itemBtn",    "skillBtn", "soldierBtn",
                                             "teamBtn",     "friendBtn",  "missionBtn", "systemBtn"};
    // systemBtn1 is also the bag's wheel button (at 381,459 of its 460x490 board, where the
    // 27-pixel square fits too).
    for (int i = 0; i < 9; ++i)
      for (const bool lit : {false, true})
        add(std::string("Shape\\Menu\\") + kFeatures[i] + (lit ? "2" : "1") + ".SHP", [i, lit] { return FeatureButton(i, lit); });
    add("Shape\\Menu\\talkBtn.SHP", [] { return Button(20, 17, Rgb(80, 120, 90), false); });
    add("Shape\\Menu\\HK_U1.shp", [] {
      return Icon(10, 9, Rgb(70, 80, 110), [](Canvas& c) { for (int r = 0; r < 3; ++r) c.Rect(5 - r, 3 + r, 4 + r, 3 + r, 0xFFFF); });
    });
    add("Shape\\Menu\\HK_D1.shp", [] {
      return Icon(10, 9, Rgb(70, 80, 110), [](Canvas& c) { for (int r = 0; r < 3; ++r) c.Rect(5 - r, 5 - r, 4 + r, 5 - r, 0xFFFF); });
    });
    add("Shape\\Menu\\autoHP.shp", [] { return Button(34, 14, Rgb(170, 60, 60), false); });
    add("Shape\\Menu\\autoMP.shp", [] { return Button(34, 14, Rgb(60, 80, 170), false); });
    // The status bar's game-time strip (a day of sky and night over 240 pixels) and its scale.
    add("Shape\\Menu\\time_bar.shp", [] {
      Canvas c(240, 12);
      c.Gradient(0, 0, 59, 11, Rgb(20, 30, 80), Rgb(240, 170, 80));
      c.Gradient(60, 0, 179, 11, Rgb(120, 190, 250), Rgb(200, 230, 255));
      c.Gradient(180, 0, 239, 11, Rgb(240, 150, 70), Rgb(20, 30, 80));
      return c.p;
    });
    add("Shape\\Menu\\time_scale.shp", [] {
      Canvas c(120, 12, 0, 0, true);
      for (int x = 0; x < 120; x += 15) c.Rect(x, 8, x, 11, Rgb(240, 240, 220));
      c.Rect(59, 0, 60, 11, Rgb(250, 230, 90));
      return c.p;
    });
    // The skill charge: a gauge picture for each 5 points of charge, the empty and full pips.
    for (int g = 2; g <= 5; ++g)
      add("Shape\\Menu\\SkillBar_" + std::to_string(g) + ".SHP", [g] {
        return Icon(40, 18, Rgb(50, 50, 70), [g](Canvas& c) { c.Rect(2, 2, 37, 15, Rgb(110 + 25 * g, 80, 160 - 15 * g)); });
      });
    add("Shape\\Menu\\SkillBg_one.SHP", [] {
      Canvas c(12, 5);
      c.Bevel(0, 0, 11, 4, Rgb(40, 50, 40), true);
      return c.p;
    });
    // The on and off marks of switchable skills on the hot-key bar.
    add("Shape\\Menu\\HK_on.shp", [] { return Icon(12, 10, Rgb(40, 170, 60), [](Canvas& c) { c.Rect(3, 4, 8, 5, 0xFFFF); }); });
    add("Shape\\Menu\\HK_off.shp", [] { return Icon(12, 10, Rgb(120, 60, 60), [](Canvas& c) { c.Rect(3, 4, 8, 5, kInk); }); });
    // The band under the place name above the status bar. The picture spans the name's box, but
    // only the rows of the name's glyphs are laid: the box's top rows belong to whatever window
    // reaches down to the bar (the fruit machine's money box ends there) and stay clear.
    add("Shape\\Menu\\txtBG2.SHP", [] {
      Canvas c(270, 27);
      c.Gradient(0, 6, 269, 26, Rgb(30, 40, 70), Rgb(10, 14, 30));
      return c.p;
    });
    // The status icon sheet: 39 icons of two frames each (the second a brighter blink frame).
    for (int i = 0; i < 78; ++i) {
      char name[48];
      std::snprintf(name, sizeof name, "Shape\\Menu\\Sys\\StateIcon_%02d.SHP", i);
      add(name, [i] {
        const int icon = i / 2;
        const std::uint16_t body = Rgb(60 + (icon * 37) % 180, 60 + (icon * 71) % 180, 60 + (icon * 113) % 180);
        return Icon(25, 25, i % 2 ? Lighter(body) : body, [icon](Canvas& c) {
          c.Digit(icon / 10, 5, 6, 2, 0xFFFF);
          c.Digit(icon % 10, 13, 6, 2, 0xFFFF);
        });
      });
    }
    for (int i = 1; i <= 5; ++i)
      add("Shape\\Menu\\Sys\\StateMini_" + std::to_string(i) + ".SHP", [i] {
        Canvas c(7, 7);
        c.Ellipse(3, 3, 3, 3, Rgb(80 + 35 * i, 200 - 30 * i, 120));
        return c.p;
      });
    add("Shape\\Menu\\Sys\\StageBuff.SHP", [] {
      return Icon(25, 25, Rgb(50, 150, 70), [](Canvas& c) { c.Rect(6, 11, 18, 13, 0xFFFF); c.Rect(11, 6, 13, 18, 0xFFFF); });
    });
    add("Shape\\Menu\\Sys\\StageDebuff.SHP", [] {
      return Icon(25, 25, Rgb(160, 50, 50), [](Canvas& c) { c.Rect(6, 11, 18, 13, 0xFFFF); });
    });
    add("Shape\\Menu\\Sys\\PosComma.SHP", [] {
      Canvas c(6, 10);
      c.Rect(2, 7, 3, 9, Rgb(240, 240, 220));
      return c.p;
    });
    // The party frames (portrait frame, HP and MP bars) and the soldier frames with their
    // strength bar and the two frames of the soldier sign.
    add("Shape\\Menu\\Team_frm.SHP", [] {
      Canvas c(52, 70);
      c.Bevel(0, 0, 51, 61, Rgb(60, 70, 100), true);
      c.Rect(0, 62, 51, 69, Rgb(20, 20, 30));
      return c.p;
    });
    // The mark over a talk NPC under the pointer: four frames of a bobbing speech sign.
    for (int f = 0; f < 4; ++f) {
      char name[48];
      std::snprintf(name, sizeof name, "Shape\\Menu\\Sys\\NpcMark01_%02d.SHP", f + 1);
      add(name, [f] {
        Canvas c(20, 24);
        const int top = f == 1 || f == 2 ? 0 : 2;
        c.Rect(3, top, 16, top + 11, Rgb(250, 220, 60));
        c.Rect(6, top + 3, 13, top + 4, Rgb(60, 40, 20));
        c.Rect(6, top + 7, 11, top + 8, Rgb(60, 40, 20));
        c.Rect(8, top + 12, 11, top + 15, Rgb(250, 220, 60));
        return c.p;
      });
    }
    // The HP bar and the MP bar: the party frames draw each cut to their share of the frame's
    // 52 pixels; over the player's head (and in the target bar) the first is the 98-pixel bar
    // and the second its fill, so both are 98 pixels wide.
    add("Shape\\Menu\\Team_hp01.SHP", [] {
      Canvas c(98, 3);
      c.Rect(0, 0, 97, 2, Rgb(220, 50, 50));
      return c.p;
    });
    add("Shape\\Menu\\Team_hp02.SHP", [] {
      Canvas c(98, 3);
      c.Rect(0, 0, 97, 2, Rgb(60, 110, 240));
      return c.p;
    });
    add("Shape\\Menu\\Soldier_frm.SHP", [] {
      Canvas c(36, 46);
      c.Bevel(0, 0, 35, 42, Rgb(80, 70, 50), true);
      c.Rect(0, 43, 35, 45, Rgb(20, 20, 30));
      return c.p;
    });
    add("Shape\\Menu\\Soldier_bar.SHP", [] {
      Canvas c(36, 3);
      c.Rect(0, 0, 35, 2, Rgb(240, 200, 70));
      return c.p;
    });
    for (int f = 1; f <= 2; ++f)
      add("Shape\\Menu\\Sys\\SoldierSign_" + std::to_string(f) + ".SHP", [f] {
        return Icon(10, 10, f == 1 ? Rgb(110, 110, 110) : Rgb(200, 160, 40), [](Canvas& c) { c.Rect(4, 2, 5, 7, 0xFFFF); });
      });
    // The system menu (and the boards that share its frame): a mid-tone body, so that the
    // black labels and lines these boards print on it read down to the bottom rows as well as
    // the white ones. 560 high: the system menu's tenth page button ends at 546 and the city
    // guards' sixth post choice at 560.
    add("Shape\\Menu\\boardBG.SHP", [] { return LabelFrame(480, 560, kBoardBody); });
    // The ability details (menu 108): three value columns to x 472, the grid to y 501 and the
    // close button at 497,34.
    add("Shape\\Menu\\base_ability.SHP", [] { return Frame(520, 520); });
    // The system and options pages' inner boards (the system page's, its event list's and the
    // options page's): black tick labels on the middle slate. The tabs (203 x 23 at 10 and 209,
    // 4 below the board's top) have no picture of their own: their captions, black and red under
    // the pointer, stand on two near-white plates of the board, the page's own tab the lighter.
    for (const int shown : {0, 1})
      add(std::string("Shape\\Menu\\Board_Sys") + (shown == 0 ? "1" : "2") + ".SHP", [shown] {
        Canvas c(426, 418);
        c.Bevel(0, 0, 425, 417, kBoardBody, true);
        for (const int tab : {0, 1}) {
          const int x = 10 + 199 * tab;
          c.Bevel(x, 4, x + 202, 26, tab == shown ? Rgb(250, 250, 246) : Rgb(232, 230, 222), tab != shown);
        }
        return c.p;
      });
    // A heading plate: the missions window and the system menu's options write black headings on it.
    add("Shape\\Menu\\012title1.SHP", [] { return Button(100, 20, Rgb(214, 196, 150), false); });
    add("Shape\\Menu\\HScrollBG.SHP", [] {
      Canvas c(170, 16);
      c.Bevel(0, 0, 169, 15, kInset, true);
      return c.p;
    });
    // The horizontal scroll bar's parts (object templates 131-134).
    add("Shape\\Menu\\HScrollTrack.SHP", [] {
      Canvas c(170, 14);
      c.Rect(0, 5, 169, 8, Rgb(50, 56, 80));
      return c.p;
    });
    add("Shape\\Menu\\HScrollThumb.SHP", [] { return Button(16, 14, Rgb(150, 150, 180), false); });
    // The thumb's end cap: the shape after the thumb's own. Without it the next shape by name
    // (the 170-pixel track) was drawn as the cap, past the options page's border.
    add("Shape\\Menu\\HScrollThumb2.SHP", [] {
      Canvas c(2, 14);
      c.Rect(0, 1, 1, 12, Darker(Rgb(150, 150, 180)));
      return c.p;
    });
    // The vertical scroll bar's thumb (object templates 121, 125 and 141): a body long enough for
    // any bar's thumb, cut to the thumb's length, and its end cap right after it by number, whose
    // hot spot at its foot ends it where the thumb ends.
    add("Shape\\Menu\\VScrollThumb.SHP", [] { return Button(16, 480, Rgb(150, 150, 180), false); });
    add("Shape\\Menu\\VScrollThumb2.SHP", [] {
      Canvas c(16, 3, 0, 3);
      c.Rect(0, 0, 15, 2, Darker(Rgb(150, 150, 180)));
      return c.p;
    });
    add("Shape\\Menu\\HScrollLeft.SHP", [] {
      return Icon(14, 14, Rgb(88, 96, 128), [](Canvas& c) { for (int r = 0; r < 4; ++r) c.Rect(4 + r, 7 - r, 4 + r, 6 + r, 0xFFFF); });
    });
    add("Shape\\Menu\\HScrollRight.SHP", [] {
      return Icon(14, 14, Rgb(88, 96, 128), [](Canvas& c) { for (int r = 0; r < 4; ++r) c.Rect(9 - r, 7 - r, 9 - r, 6 + r, 0xFFFF); });
    });
    // The user-agreement window and its two buttons (two frames: up and pressed). Its title and
    // text are black (as are those of the card rules' pop-up on the same frame): a pale body.
    add("Shape\\Menu\\userLawBG.SHP", [] { return Frame(464, 360, kPaper); });
    add("Shape\\Menu\\spec_time_bar_01.SHP", [] {
      Canvas c(370, 20);
      c.Bevel(0, 0, 369, 19, Rgb(30, 36, 54), true);
      return c.p;
    });
    add("Shape\\Menu\\checkBG3.SHP", [] {
      Canvas c(16, 16);
      c.Bevel(0, 0, 15, 15, kInset, true);
      return c.p;
    });
    add("Shape\\Menu\\check2.SHP", [] {
      Canvas c(11, 10);
      c.Line(0, 5, 3, 8, Rgb(90, 240, 100), 2);
      c.Line(3, 8, 9, 0, Rgb(90, 240, 100), 2);
      return c.p;
    });
    // The menu kit: slot digits in a 3 x 5 pattern doubled, the plus and minus of the number
    // entry, the scroll arrows, the soft keyboard's keys.
    static const char* const kDigitRows[11] = {"111101101101111", "010110010010111", "111001111100111",
                                               "111001111001111", "101101111001001", "111100111001111",
                                               "111100111101111", "111001001001001", "111101111101111",
                                               "111101111001111", "000101010101000"};
    for (int d = 0; d <= 10; ++d)
      add("Shape\\Menu\\s" + std::to_string(d) + ".SHP", [d] {
        Canvas c(6, 10);
        for (int i = 0; i < 15; ++i)
          if (kDigitRows[d][i] == '1') c.Rect(i % 3 * 2, i / 3 * 2, i % 3 * 2 + 1, i / 3 * 2 + 1, Rgb(240, 240, 220));
        return c.p;
      });
    add("Shape\\Menu\\NumPlus.SHP", [] {
      return Icon(20, 20, Rgb(70, 110, 80), [](Canvas& c) { c.Rect(5, 9, 14, 10, 0xFFFF); c.Rect(9, 5, 10, 14, 0xFFFF); });
    });
    add("Shape\\Menu\\NumMinus.SHP", [] { return Icon(20, 20, Rgb(110, 70, 70), [](Canvas& c) { c.Rect(5, 9, 14, 10, 0xFFFF); }); });
    add("Shape\\Menu\\ScrollUp01.SHP", [] {
      return Icon(16, 16, Rgb(88, 96, 128), [](Canvas& c) { for (int r = 0; r < 5; ++r) c.Rect(8 - r, 5 + r, 7 + r, 5 + r, 0xFFFF); });
    });
    add("Shape\\Menu\\ScrollDn01.SHP", [] {
      return Icon(16, 16, Rgb(88, 96, 128), [](Canvas& c) { for (int r = 0; r < 5; ++r) c.Rect(8 - r, 10 - r, 7 + r, 10 - r, 0xFFFF); });
    });
    // The component scroll bar's thumb and track, the small digits and a four-frame spinner.
    add("Shape\\Menu\\ScrollBlk01_1.SHP", [] { return Button(16, 32, Rgb(120, 130, 170), false); });
    // The track is long enough for any bar: a bar shows the part its size leaves.
    add("Shape\\Menu\\ScrollBlk01_2.SHP", [] {
      Canvas c(16, 480);
      c.Bevel(0, 0, 15, 479, Rgb(24, 28, 44), true);
      return c.p;
    });
    // The rest of the component style registry's button faces and edit frames.
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn07") + (pressed ? "_2.SHP" : "_1.SHP"),
          [pressed] { return Button(100, 30, Rgb(88, 96, 128), pressed); });
    // Btn11: the agreement window's pair, 110 pixels apart, the rules popup's close button and the
    // cards' mall button, 102 wide. Their captions are black, red under the pointer over a black
    // shadow: a pale face (on the slate one the hovered 商城 read 2.6:1).
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn11") + (pressed ? "_2.SHP" : "_1.SHP"),
          [pressed] { return CaptionButton(102, 30, pressed); });
    // Btn20: the alchemy form's tabs, stacked 25 pixels apart from x 358 of its 420-pixel board
    // (so at most 62 x 25), and its start button; the service hub's wide buttons. Their captions
    // are black: a pale face (on the dark middle one black read 1.9:1).
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn20_") + (pressed ? "1" : "0") + ".SHP",
          [pressed] { return PaleCaptionButton(62, 24, pressed); });
    for (const char* n : {"Btn09_2.SHP", "Btn10_2.SHP"})
      add(std::string("Shape\\Menu\\") + n, [] { return Button(20, 16, Rgb(88, 96, 128), true); });
    add("Shape\\Menu\\004plus.SHP", [] {
      return Icon(16, 16, Rgb(70, 110, 80), [](Canvas& c) { c.Rect(3, 7, 12, 8, 0xFFFF); c.Rect(7, 3, 8, 12, 0xFFFF); });
    });
    add("Shape\\Menu\\004minus.SHP", [] { return Icon(16, 16, Rgb(110, 70, 70), [](Canvas& c) { c.Rect(3, 7, 12, 8, 0xFFFF); }); });
    // Edit3: the system menu's resolution field (112 wide, up to its drop-down arrow), the
    // auction's price box and the other windows' value boxes. Most windows write white on it (the
    // recipe browser's class and type lists, the gates' money and merit, the faith fields, the
    // synthesis options, typed names); the system menu's rows are black. A middle slate (relative
    // luminance about 0.12) keeps both at least 3:1 apart from it: white about 6:1, black 3.4:1.
    add("Shape\\Menu\\Edit3.shp", [] {
      Canvas c(112, 20);
      c.Bevel(0, 0, 111, 19, Rgb(96, 100, 110), true);
      return c.p;
    });
    for (const char* n : {"Edit5.shp", "Edit6.shp", "Edit9.shp", "Edit10.shp",
                          "Edit11.shp", "Edit12.shp"})
      add(std::string("Shape\\Menu\\") + n, [n] {
        Canvas c(160, 20);
        c.Bevel(0, 0, 159, 19, kInset, true);
        return c.p;
      });
    // The prize wheel's count box: from 10 pixels left of its two-digit edit (27 x 16) to just past
    // it, pale under the edit's dark digits.
    add("Shape\\Menu\\Edit8.shp", [] {
      Canvas c(38, 18);
      c.Bevel(0, 0, 37, 17, Rgb(214, 208, 186), true);
      return c.p;
    });
    for (int d = 0; d <= 9; ++d)
      add("Shape\\Menu\\b" + std::to_string(d) + ".SHP", [d] {
        Canvas c(4, 7);
        for (int i = 0; i < 15; ++i)
          if (kDigitRows[d][i] == '1') c.Set(i % 3, 1 + i / 3, Rgb(250, 220, 120));
        return c.p;
      });
    add("Shape\\Menu\\b_dot.SHP", [] {
      Canvas c(2, 7);
      c.Set(0, 5, Rgb(250, 220, 120));
      return c.p;
    });
    for (int f = 0; f < 4; ++f) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Menu\\Spin01_%02d.SHP", f + 1);
      add(name, [f] {
        return Icon(24, 24, Rgb(40, 44, 70), [f](Canvas& c) {
          const double a = f * M_PI / 2;
          c.Line(12, 12, 12 + int(9 * std::cos(a)), 12 + int(9 * std::sin(a)), Rgb(250, 200, 80), 3);
        });
      });
    }
    // The soft keyboard's keys: light flat faces, as the digits on them are drawn in the grey of
    // text colour 0 (and the letters in black); a gradient would bring the face down to that grey.
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn12_") + (pressed ? "2" : "1") + ".SHP", [pressed] {
        Canvas c(20, 20);
        c.Bevel(0, 0, 19, 19, pressed ? Rgb(196, 202, 216) : Rgb(226, 230, 238), pressed);
        return c.p;
      });
    // The framed boxes' edges (long enough for any box; the drawing clips them) and corners.
    const std::uint16_t edge = kGold;
    add("Shape\\Menu\\V38\\Interaction1_008.SHP", [edge] { Canvas c(1920, 2); c.Rect(0, 0, 1919, 1, edge); return c.p; });
    add("Shape\\Menu\\V38\\Interaction1_002.SHP", [edge] { Canvas c(1920, 2); c.Rect(0, 0, 1919, 1, edge); return c.p; });
    add("Shape\\Menu\\V38\\Interaction1_004.SHP", [edge] { Canvas c(2, 1200); c.Rect(0, 0, 1, 1199, edge); return c.p; });
    add("Shape\\Menu\\V38\\Interaction1_006.SHP", [edge] { Canvas c(2, 1200); c.Rect(0, 0, 1, 1199, edge); return c.p; });
    for (const char* n : {"001", "003", "007", "009"})
      add(std::string("Shape\\Menu\\V38\\Interaction1_") + n + ".SHP", [edge] { Canvas c(4, 4); c.Rect(0, 0, 3, 3, edge); return c.p; });
    // The interaction menu's own frame (skin 0): edges long enough for any menu, small corners.
    const std::uint16_t line = Rgb(200, 170, 110);
    for (const char* n : {"8", "2"})
      add(std::string("Shape\\Menu\\V38\\Interaction") + n + ".SHP", [line] { Canvas c(1920, 1); c.Rect(0, 0, 1919, 0, line); return c.p; });
    for (const char* n : {"4", "6"})
      add(std::string("Shape\\Menu\\V38\\Interaction") + n + ".SHP", [line] { Canvas c(1, 1200); c.Rect(0, 0, 0, 1199, line); return c.p; });
    for (const char* n : {"1", "3", "7", "9"})
      add(std::string("Shape\\Menu\\V38\\Interaction") + n + ".SHP", [line] { Canvas c(5, 5); c.Rect(0, 0, 4, 4, line); return c.p; });
    // The NPC dialogue window: its large frame, the answer bar, the face frame and the village
    // chief's face (face shapes are numbered character kind + 100). The large frame is the boards'
    // too, which print black labels and values down to their bottom rows beside white ones.
    add("Shape\\Menu\\010Base2.SHP", [] { return LabelFrame(420, 520); });
    // The running stall (menu 42): two lists of ten 228 x 36 rows at x 21 and 265 with their bars
    // at 249 and 493, the close button at 500,35 and the close-stall button at 400,480.
    add("Shape\\Menu\\010Base3.SHP", [] { return EvenFrame(530, 520); });
    // The chosen row's frame in the shop and stall lists (two phases of its pulse): a ring
    // around the item's icon, open inside and ending before the row's texts at x 42.
    for (const bool lit : {false, true})
      add(std::string("Shape\\Menu\\listSelFrm1_") + (lit ? "2" : "1") + ".SHP", [lit] {
        Canvas c(44, 40);
        const std::uint16_t edge = lit ? Rgb(255, 164, 0) : Rgb(255, 255, 0);
        c.Rect(0, 0, 43, 1, edge);
        c.Rect(0, 38, 43, 39, edge);
        c.Rect(0, 0, 1, 39, edge);
        c.Rect(42, 0, 43, 39, edge);
        return c.p;
      });
    // The set-up window's two mode tabs stand 90 pixels apart.
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\Btn15_") + (pressed ? "2" : "1") + ".SHP", [pressed] { return CaptionButton(88, 30, pressed); });
    add("Shape\\Menu\\listItem02.SHP", [] { return Frame(228, 36, kInset); });
    // The organisation war overview (menu 69): wide enough for its two side columns.
    add("Shape\\Menu\\orgPVPmenuBG.SHP", [] { return LabelFrame(690, 560); });
    // The talk options' bar: its captions are black, so the face is near white (luma above 230),
    // on which black reads above 10:1 (the mid-dark face gave it 1.9:1).
    for (const bool pressed : {false, true})
      add(std::string("Shape\\Menu\\NpcBar_") + (pressed ? "2" : "1") + ".SHP", [pressed] {
        return FacedButton(200, 32, pressed, {Rgb(242, 238, 226), Rgb(250, 248, 240), Rgb(234, 228, 212), Rgb(240, 236, 222)});
      });
    add("Shape\\Menu\\011FaceFrm.SHP", [] { return Frame(54, 54, Rgb(40, 30, 20)); });
    add("Shape\\Face\\112.shp", [] {
      return Icon(50, 50, Rgb(120, 90, 60), [](Canvas& c) {
        c.Ellipse(25, 22, 14, 16, Rgb(230, 200, 160));
        c.Rect(15, 38, 34, 44, Rgb(240, 240, 240));
      });
    });
    // The gambling house dealer's face: black hair over a red collar.
    add("Shape\\Face\\" + std::to_string(100 + testpeer::kRoadDealerBody) + ".shp", [] {
      return Icon(50, 50, Rgb(70, 30, 30), [](Canvas& c) {
        c.Ellipse(25, 24, 13, 15, Rgb(230, 200, 160));
        c.Rect(12, 6, 38, 12, Rgb(20, 20, 20));
        c.Rect(14, 40, 36, 46, Rgb(160, 20, 30));
      });
    });
    // The character drawing's standard sets: weapon lights and bare figures.
    for (int l = 1; l <= 11; ++l)
      for (int f = 0; f < 8; ++f) {
        char name[48];
        std::snprintf(name, sizeof name, "Shape\\WLight\\L%03d\\W01\\l%04d.shp", l, f);
        add(name, [l, f] { return Glow(l, f); });
      }
    add("Shape\\GenNude\\N_S.SHP", [] { return BareFigure(false); });
    add("Shape\\GenNude2\\N_S.SHP", [] { return BareFigure(true); });
    // The sky of the stage backdrop: three day variants, then three night ones.
    for (int v = 0; v < 6; ++v) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\BG\\sky_%02d.shp", v + 1);
      add(name, [v] { return Sky(v); });
    }
    AddGamblePainters(add);
    AddServicePainters(add);
    AddBagPainters(add);
    AddSoldierPainters(add);
    AddLayoutPainters(add);
    AddMailPainters(add);
    AddAuctionPainters(add);
    AddArmyPainters(add);
    AddBoardPainters(add);
    AddCityPainters(add);
    AddRoomSkillPainters(add);
    AddHelpPainters(add);
    AddPlayerPainters(add);
    AddEnhancePainters(add);
    // The generals window: a pale band at the top under its dark title, count and filter labels.
    add("Shape\\Menu\\fam_12.SHP", [] {
      shapewriter::Picture p = Frame(800, 560, Rgb(24, 28, 40));
      Canvas c(800, 560, 0, 0, false);
      c.p.pixels = p.pixels;
      c.Bevel(240, 4, 790, 72, kPaper, false);
      return c.p;
    });
    // The soul upgrade's tab strip (hun_2 with the first tab chosen, hun_1 with the second): pale
    // plates under the tabs' dark captions, 483 pixels wide from x 10 and 472, the chosen one lit.
    for (const int chosen : {0, 1})
      add(chosen == 0 ? "Shape\\Menu\\hun_2.shp" : "Shape\\Menu\\hun_1.shp", [chosen] {
        Canvas c(970, 40);
        c.Rect(0, 38, 969, 39, kGold);
        for (const int t : {1 - chosen, chosen})
          c.Bevel(10 + 462 * t, t == chosen ? 2 : 6, 10 + 462 * t + 482, 37, t == chosen ? Rgb(236, 208, 130) : kPaper);
        return c.p;
      });
    add("Shape\\Menu\\SoulCardOpt.SHP", [] { return SoulCardPage(false); });
    add("Shape\\Menu\\SoulCardMerge.SHP", [] { return SoulCardPage(true); });
    AddMallPainters(add);
    AddCardThingPainters(add);
    AddSoulLampPainters(add);
    AddBagThingPainters(add);
    // The meadow's shop sign and the name plate's pieces.
    add("Shape\\stg01\\ShopSign_01.shp", ShopSign);
    for (int piece = 0; piece < 3; ++piece) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Menu\\ShopPlate_%d.SHP", piece + 1);
      add(name, [piece] { return ShopPlatePiece(piece); });
    }
    // The character status window: its page, the point, confirm, rebirth, dress-up and ability
    // buttons, the quiver's bag, the companion slot's mark, the rebirth
    // stone's and the arrows' icons, and the NPC faces.
    add("Shape\\Menu\\032base.SHP", [] {
      Canvas c(540, 560);
      c.Gradient(0, 0, 539, 559, Rgb(52, 60, 92), Rgb(22, 26, 44));
      for (int i : {0, 3}) {
        c.Rect(i, i, 539 - i, i, kGold);
        c.Rect(i, 559 - i, 539 - i, 559 - i, kGold);
        c.Rect(i, i, i, 559 - i, kGold);
        c.Rect(539 - i, i, 539 - i, 559 - i, kGold);
      }
      c.Bevel(56, 70, 112, 132, kInset, true);
      c.Bevel(280, 196, 470, 500, kInset, true);
      // The plate under the black title (text 20008 at 175, 7, 185 x 28).
      c.Bevel(172, 6, 362, 35, kPaper, false);
      return c.p;
    });
    add("Shape\\Menu\\base_plus_01.SHP", [] {
      return Icon(16, 16, Rgb(60, 120, 70), [](Canvas& c) { c.Rect(3, 7, 12, 8, kInk); c.Rect(7, 3, 8, 12, kInk); });
    });
    add("Shape\\Menu\\base_minus_01.SHP", [] {
      return Icon(16, 16, Rgb(140, 70, 60), [](Canvas& c) { c.Rect(3, 7, 12, 8, kInk); });
    });
    // Its confirm and reset buttons carry black captions: a pale face.
    add("Shape\\Menu\\base_reset_01.SHP", [] { return PaleCaptionButton(64, 22, false); });
    for (int frame = 1; frame <= 2; ++frame) {
      add("Shape\\Menu\\btnRebirth_0" + std::to_string(frame) + ".SHP", [frame] {
        Canvas c(52, 20);
        c.Bevel(0, 0, 51, 19, frame == 1 ? Rgb(220, 180, 60) : Rgb(150, 90, 160));
        return c.p;
      });
    }
    for (int frame = 1; frame <= 4; ++frame) {
      add("Shape\\Menu\\base_dressup_0" + std::to_string(frame) + ".SHP",
          [frame] { return Button(52, 52, Rgb(80 + 20 * frame, 90, 140), frame % 2 == 0); });
      add("Shape\\Menu\\base_abilitynew_0" + std::to_string(frame) + ".SHP",
          [frame] { return Button(52, 52, Rgb(70, 110 + 15 * frame, 90), frame % 2 == 0); });
    }
    add("Shape\\Menu\\arrowBag.SHP", [] {
      return Icon(36, 36, Rgb(90, 70, 40), [](Canvas& c) { c.Rect(10, 4, 25, 31, Rgb(140, 100, 50)); });
    });
    add("Shape\\Menu\\006Base_add.SHP", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) { c.Rect(8, 16, 25, 17, kGold); c.Rect(16, 8, 17, 25, kGold); });
    });
    add("Shape\\Item\\13121.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) { c.Ellipse(17, 17, 10, 12, Rgb(150, 90, 200)); });
    });
    add("Shape\\Item\\1020.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) { c.Line(6, 28, 28, 6, Rgb(170, 130, 80), 2); });
    });
    for (int npc = 1; npc <= 20; ++npc) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Face\\npc\\%04d.shp", npc);
      // The soldiers' faces: the soldier window's formation grid and its equipment page give each
      // a 34 x 34 place side by side, the HUD's soldier frames stand 38 pixels apart.
      add(name, [npc] {
        Canvas c(34, 34);
        c.Rect(0, 0, 33, 33, Rgb(70, 50 + 10 * npc % 100, 40));
        c.Ellipse(16, 15, 10, 11, Rgb(220, 185, 150));
        c.Rect(8, 27, 25, 30, Rgb(200, 200, 210));
        return c.p;
      });
    }
    // The NPC shop's goods list, the trade windows' frames and the exchange cart's panels.
    // A cart material of the probe's exchange cart (item 500): a grey ingot.
    add("Shape\\Item\\0500.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) { c.Rect(7, 14, 26, 22, Rgb(170, 170, 180)); });
    });
    add("Shape\\Menu\\010listBG.SHP", [] { return Frame(288, 362, Rgb(36, 30, 26)); });
    add("Shape\\Menu\\goldSym.shp", [] {
      return Icon(28, 18, Rgb(40, 34, 20), [](Canvas& c) { c.Ellipse(14, 9, 7, 6, kGold); });
    });
    add("Shape\\Menu\\011ListFrm.shp", [] { return Frame(222, 112, Rgb(36, 30, 26)); });
    add("Shape\\Menu\\trade_base.SHP", [] { return Frame(520, 540); });
    // The cart's heading strip and its lower frame carry black labels (the values stand in the
    // dark boxes laid on the frame): pale bodies, on which black reads above 7:1.
    add("Shape\\Menu\\trade_title.SHP", [] { return Frame(444, 34, Rgb(206, 190, 160)); });
    add("Shape\\Menu\\trade_list.SHP", [] { return Frame(444, 330, Rgb(36, 30, 26)); });
    add("Shape\\Menu\\trade_frm.SHP", [] { return Frame(444, 80, Rgb(206, 190, 160)); });
    add("Shape\\Menu\\trade_edit_M.SHP", [] { return Frame(110, 22, Rgb(16, 16, 24)); });
    add("Shape\\Menu\\trade_edit_S.SHP", [] { return Frame(64, 22, Rgb(16, 16, 24)); });
    // The synthesis window and its picker: the category buttons, the lists' grounds, the rate
    // bar, and the crafting shop's herbs, ore, tonic and charm.
    // The category buttons stand 55 pixels apart from x 37 above the list at y 140 and the game
    // prints no caption on them: each picture carries its words (all, weapons, armour, others;
    // the 加工 tab shows the first three), black on a pale face, sunk and lower when pressed.
    for (int b = 0; b < 4; ++b)
      for (int f = 1; f <= 2; ++f)
        add("Shape\\Menu\\syn_b" + std::to_string(b) + "_" + std::to_string(f) + ".SHP", [b, f] {
          Canvas c(50, 24);
          c.p = CaptionButton(50, 24, f == 2);
          Words(c, 25, f == 2 ? 13 : 12, kPictureWords[b], kInk);
          return c.p;
        });
    add("Shape\\Menu\\listBG03.SHP", [] { return Frame(224, 354, Rgb(36, 30, 26)); });
    add("Shape\\Menu\\listBG04.SHP", [] { return Frame(302, 176, Rgb(36, 30, 26)); });
    add("Shape\\Menu\\interval.SHP", [] { return Frame(346, 6, Rgb(90, 70, 40)); });
    add("Shape\\Menu\\synBG02.SHP", [] { return Frame(160, 44, Rgb(44, 36, 28)); });
    // The success bar's trough: the rate and its label are black over it (synthesis, the eight
    // gates), on the empty part as on the green fill, so the trough is a light grey.
    add("Shape\\Menu\\synBarBG.SHP", [] { return Frame(294, 29, Rgb(176, 176, 168)); });
    add("Shape\\Menu\\synBar.shp", [] { return Button(290, 25, Rgb(60, 150, 80), false); });
    // The synthesis picker's two tabs (its buttons at 32 and 147, 108 wide, the picture at 18):
    // the chosen tab lighter; both light enough for their black captions (the friend roster's
    // 好友 / 黑名單 tabs too).
    for (const bool right : {false, true})
      add(std::string("Shape\\Menu\\V38\\017_2Tab") + (right ? "R" : "L") + ".SHP", [right] {
        Canvas c(250, 34);
        c.Rect(0, 32, 249, 33, kGold);
        for (const int t : {0, 1}) {
          const int x0 = t == 0 ? 12 : 127;
          c.Bevel(x0, 2, x0 + 111, 31, (t == 1) == right ? Rgb(220, 206, 166) : Rgb(166, 154, 122));
        }
        return c.p;
      });
    // The list board of the NPC service lists and the hermetic soldiers' rows: an even mid-dark
    // face (no light top) on which white, black and the red of a row out of reach all read.
    add("Shape\\Menu\\010list2BG.SHP", [] {
      Canvas c(288, 330);
      c.Gradient(0, 0, 287, 329, Rgb(74, 66, 58), Rgb(62, 55, 48));
      for (const int i : {0, 3}) {
        const std::uint16_t edge = i == 0 ? Darker(kGold) : kGold;
        c.Rect(i, i, 287 - i, i, edge);
        c.Rect(i, 329 - i, 287 - i, 329 - i, edge);
        c.Rect(i, i, i, 329 - i, edge);
        c.Rect(287 - i, i, 287 - i, 329 - i, edge);
      }
      return c.p;
    });
    add("Shape\\Item\\1040.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) { c.Ellipse(17, 17, 9, 12, Rgb(80, 170, 70)); });
    });
    add("Shape\\Item\\1041.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) { c.Rect(9, 11, 25, 24, Rgb(130, 130, 150)); });
    });
    add("Shape\\Item\\1042.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) { c.Ellipse(17, 19, 8, 10, Rgb(200, 80, 90)); });
    });
    add("Shape\\Item\\9941.shp", [] {
      return Icon(34, 34, Rgb(40, 44, 60), [](Canvas& c) { c.Rect(10, 6, 24, 28, Rgb(220, 200, 90)); });
    });
    // The NPC services' goods, soldier cards, orbs and materials: a disc of its own colour each.
    for (const auto& [code, colour] : std::initializer_list<std::pair<int, std::uint16_t>>{
             {2200, Rgb(200, 60, 60)}, {2201, Rgb(60, 90, 200)}, {2202, Rgb(90, 160, 90)},
             {2203, Rgb(200, 170, 60)}, {2204, Rgb(60, 200, 200)}, {2205, Rgb(140, 90, 50)}, {48721, Rgb(230, 60, 40)},
             {48722, Rgb(40, 170, 120)}, {48723, Rgb(230, 230, 230)}, {48724, Rgb(50, 50, 60)},
             {48725, Rgb(150, 150, 170)}, {5890, Rgb(170, 90, 210)}}) {
      char name[32];
      std::snprintf(name, sizeof name, "Shape\\Item\\%04d.shp", code);
      const std::uint16_t fill = colour;
      add(name, [fill] { return Icon(34, 34, Rgb(40, 44, 60), [fill](Canvas& c) { c.Ellipse(17, 17, 10, 10, fill); }); });
    }
    // The service hub's portrait of the service NPC.
    add("Shape\\Face\\106.shp", [] {
      return Icon(50, 50, Rgb(60, 80, 110), [](Canvas& c) {
        c.Ellipse(25, 22, 14, 16, Rgb(230, 200, 160));
        c.Rect(13, 40, 37, 46, Rgb(60, 120, 70));
      });
    });
    add("Shape\\Menu\\Btn02_1.SHP", [] { return CaptionButton(80, 26, false); });
    add("Shape\\Menu\\Btn02_2.SHP", [] { return CaptionButton(80, 26, true); });
    // The quiz window, its ranking window and the picture answers of the sample quiz; the wheel's
    // prize fire (ten frames).
    // The quiz draws every text dark: its window and boxes are pale. The window reaches past the
    // hint counters, 26 pixels below the hint buttons at y 460.
    add("Shape\\Menu\\QA\\G13-3.SHP", [] { return Frame(520, 512, kPaper); });
    add("Shape\\Menu\\QA\\G13-3-3.SHP", [] { return Frame(460, 70, Mix(kPaper, 0xFFFF, 90)); });
    add("Shape\\Menu\\QA\\G13-1.SHP", [] { return Frame(330, 460); });
    add("Shape\\Menu\\QA\\G13-2-2.SHP", [] { return Frame(270, 120, Mix(kPaper, 0xFFFF, 90)); });
    for (int f = 0; f < 2; ++f) {
      add(std::string("Shape\\Menu\\QA\\php4-") + char('1' + f) + ".SHP", [f] {
        return Icon(48, 24, f == 0 ? Rgb(70, 120, 80) : Rgb(50, 90, 60), [](Canvas& c) { c.Ellipse(24, 12, 8, 8, kGold); });
      });
      add(std::string("Shape\\Menu\\QA\\php3-") + char('1' + f) + ".SHP", [f] {
        return Icon(48, 24, f == 0 ? Rgb(120, 80, 70) : Rgb(90, 60, 50), [](Canvas& c) { c.Rect(16, 8, 32, 16, kGold); });
      });
    }
    add("Shape\\Menu\\QA\\QA-01.SHP", [] {
      return Icon(28, 28, Rgb(30, 90, 40), [](Canvas& c) { c.Ellipse(14, 14, 9, 9, Rgb(120, 240, 130)); });
    });
    add("Shape\\Menu\\QA\\QA-02.SHP", [] {
      return Icon(28, 28, Rgb(110, 30, 30), [](Canvas& c) {
        c.Line(6, 6, 22, 22, Rgb(250, 110, 110), 3);
        c.Line(22, 6, 6, 22, Rgb(250, 110, 110), 3);
      });
    });
    add("Shape\\Menu\\QA\\pic1.SHP", [] {
      return Icon(120, 60, Rgb(40, 70, 120), [](Canvas& c) { c.Ellipse(60, 30, 40, 20, Rgb(240, 220, 120)); });
    });
    add("Shape\\Menu\\QA\\pic2.SHP", [] {
      return Icon(120, 80, Rgb(40, 90, 60), [](Canvas& c) { c.Rect(20, 20, 100, 60, Rgb(200, 120, 220)); });
    });
    add("Shape\\Menu\\QA\\pic3.SHP", [] {
      return Icon(120, 60, Rgb(90, 60, 40), [](Canvas& c) { c.Ellipse(60, 30, 20, 25, Rgb(120, 220, 240)); });
    });
    add("Shape\\Menu\\QA\\pic4.SHP", [] {
      return Icon(120, 70, Rgb(70, 40, 90), [](Canvas& c) { c.Rect(40, 10, 80, 60, Rgb(240, 150, 90)); });
    });
    for (int f = 0; f < 10; ++f) {
      char name[40];
      std::snprintf(name, sizeof name, "Shape\\Mag\\Effect\\Fire\\A%04d.SHP", f + 1);
      add(name, [f] {
        Canvas c(12, 16, 6, 15);
        c.Ellipse(6, 10 - f % 3, 4, 5, Rgb(250, 140 + 10 * f, 40));
        return c.p;
      });
    }
    // The stage masks the scene start hands to the renderer.
    add("SPL\\STAGE000.SHP", StageMask);
    add("SPL\\STAGE001.SHP", StageMask);
    // The alchemy form: the crucible under the result row, the browser's title plate, the
    // columns' sparkle and arrow, and the effects (bubbles, waiting circle, success light and
    // sun, failure burst), each frame a file of its own, centred on its hot spot.
    add("Shape\\Menu\\synBG.SHP", [] {
      Canvas c(200, 90);
      c.Ellipse(100, 45, 98, 43, Rgb(70, 56, 40));
      c.Ellipse(100, 45, 98, 43, Rgb(150, 120, 70), 3);
      return c.p;
    });
    // The recipe browser's 分類 and 種類 labels are black: a pale strip.
    add("Shape\\Menu\\012title2.SHP", [] { return Button(80, 24, Rgb(226, 218, 194), false); });
    for (int f = 0; f < 2; ++f)
      add("Shape\\Menu\\Sym\\Ani008_" + std::to_string(f + 1) + ".SHP", [f] {
        Canvas c(38, 38);
        const std::uint16_t ink = f == 0 ? Rgb(255, 240, 150) : Rgb(200, 180, 90);
        c.Line(19, 6 + 3 * f, 19, 32 - 3 * f, ink);
        c.Line(6 + 3 * f, 19, 32 - 3 * f, 19, ink);
        return c.p;
      });
    add("Shape\\Menu\\arr.shp", [] {
      Canvas c(16, 16);
      for (int r = 0; r < 6; ++r) c.Rect(8 - r, 4 + r, 8 + r, 4 + r, Rgb(250, 220, 80));
      return c.p;
    });
    // The alchemy items' icons: essences, stones and charms, the two items to put in, the scroll.
    static const int kAlchemyItems[] = {7711, 7712, 7713, 7714, 7715, 7741, 9843, 9844, 2250, 2251, 2252};
    for (int k = 0; k < 11; ++k)
      add("Shape\\Item\\" + std::to_string(kAlchemyItems[k]) + ".shp", [k] {
        return Icon(34, 34, Rgb(36, 40, 56), [k](Canvas& c) {
          if (k == 8) {
            c.Line(8, 26, 26, 8, Rgb(200, 210, 230), 3);
          } else if (k == 9) {
            c.Rect(9, 8, 25, 27, Rgb(120, 130, 150));
          } else if (k == 10) {
            c.Rect(9, 6, 25, 28, Rgb(220, 200, 150));
          } else {
            c.Ellipse(17, 17, 9, 9, Rgb(80 + 15 * k, 200 - 12 * k, 120 + 10 * k));
          }
        });
      });
    auto alchemyFrames = [&add](const char* format, int first, int frames, int size, std::uint16_t ink, bool ring) {
      for (int f = 0; f < frames; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, format, first + f);
        add(name, [f, frames, size, ink, ring] {
          Canvas c(size, size, size / 2, size / 2);
          const int r = std::max(2, size / 2 * (f + 2) / (frames + 1));
          c.Ellipse(size / 2, size / 2, r, r, ink, ring ? 2 : 0);
          return c.p;
        });
      }
    };
    alchemyFrames("Shape\\Mag\\043\\B%04d.SHP", 1, 8, 12, Rgb(150, 210, 255), true);
    alchemyFrames("Shape\\Mag\\489\\01\\MAGIC29%04d.SHP", 0, 3, 60, Rgb(120, 160, 255), true);
    alchemyFrames("Shape\\Mag\\484\\01\\yellow%04d.SHP", 1, 8, 80, Rgb(255, 230, 90), false);
    alchemyFrames("Shape\\Mag\\462\\sun\\s%02d.SHP", 1, 8, 90, Rgb(255, 170, 40), true);
    alchemyFrames("Shape\\Mag\\Effect\\Burst\\C%04d.SHP", 1, 6, 80, Rgb(230, 80, 40), false);
    // The equipment item window beside the shop: a panel with the figure's wells above and the
    // bag's 5 x 4 well below; and the stall visit's title strip.
    add("Shape\\Menu\\equipItem.SHP", [] {
      shapewriter::Picture p = Frame(300, 500);
      Canvas c(300, 500, 0, 0);
      c.p = p;
      c.Rect(47, 54, 230, 308, kInset);
      c.Rect(47, 317, 230, 463, kInset);
      for (int i = 0; i <= 5; ++i) c.Rect(51 + 36 * i - 2, 317, 51 + 36 * i - 2, 463, Rgb(60, 60, 80));
      for (int j = 0; j <= 4; ++j) c.Rect(47, 319 + 36 * j - 2, 230, 319 + 36 * j - 2, Rgb(60, 60, 80));
      // The money box: the window prints its money black, so the box is pale (on the slate it
      // read 1.6:1).
      c.Bevel(166, 472, 250, 492, Rgb(222, 214, 194), true);
      return c.p;
    });
    // The visited stall's title strip: the stall's title is written on it in black.
    add("Shape\\Menu\\frm01.SHP", [] { return Frame(300, 24, Rgb(206, 198, 178)); });
    return t;
  }();
  return table;
}

// ---- pictures -------------------------------------------------------------------------------

std::string Jpeg(int w, int h, const std::function<std::uint16_t(int, int)>& colour) {
  std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = colour(x, y);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  std::string out;
  if (Img_EncodeJpeg(w, h, px.data(), &data, &size) == 1) out.assign(reinterpret_cast<char*>(data), size);
  std::free(data);
  return out;
}

// ---- sounds ---------------------------------------------------------------------------------

std::string OggVorbis(int rate, const std::vector<float>& samples) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.2f) != 0) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "samplegame");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  std::string out;
  ogg_page og;
  ogg_packet op;
  auto flush = [&](bool all) {
    while (all ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<const char*>(og.header), static_cast<std::size_t>(og.header_len));
      out.append(reinterpret_cast<const char*>(og.body), static_cast<std::size_t>(og.body_len));
    }
  };
  ogg_packet header, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  flush(true);
  const std::size_t chunk = 1024;
  for (std::size_t at = 0;; at += chunk) {
    const std::size_t n = at < samples.size() ? std::min(chunk, samples.size() - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      std::copy(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.begin() + static_cast<std::ptrdiff_t>(at + n), buffer[0]);
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flush(false);
      }
    }
    if (n == 0) break;
  }
  flush(true);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// A tune: notes (semitones above A3, -1 a rest) of equal length played by a soft plucked voice
// over a low drone.
std::vector<float> Tune(int rate, const std::vector<int>& notes, double noteSeconds, int drone) {
  const std::size_t per = static_cast<std::size_t>(noteSeconds * rate);
  std::vector<float> s(per * notes.size(), 0.0f);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i] < 0) continue;
    const double f = 220.0 * std::pow(2.0, notes[i] / 12.0);
    for (std::size_t k = 0; k < per; ++k) {
      const double t = double(k) / rate, env = std::exp(-3.0 * t / noteSeconds) * std::min(1.0, t * 200);
      s[i * per + k] += float(0.35 * env * (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t)));
    }
  }
  const double fd = 110.0 * std::pow(2.0, drone / 12.0);
  for (std::size_t k = 0; k < s.size(); ++k) {
    const double t = double(k) / rate;
    // The drone fades in and out at the ends, so the loop joins without a click.
    const double edge = std::min({1.0, t * 4, (double(s.size()) / rate - t) * 4});
    s[k] += float(0.12 * edge * std::sin(2 * M_PI * fd * t));
  }
  return s;
}

std::string Wave16(int rate, const std::vector<float>& samples) {
  std::string w;
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint16_t v) {
    w.push_back(static_cast<char>(v));
    w.push_back(static_cast<char>(v >> 8));
  };
  const std::uint32_t bytes = static_cast<std::uint32_t>(samples.size() * 2);
  w += "RIFF";
  u32(36 + bytes);
  w += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  w += "data";
  u32(bytes);
  for (float f : samples) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(f, -1.0f, 1.0f) * 32000)));
  return w;
}

}  // namespace

std::string SilentOggStream() { return OggVorbis(22050, std::vector<float>(2205, 0.0f)); }

const std::vector<SampleText>& ScreenNameTexts() {
  static const std::vector<SampleText> all = [] {
    std::vector<SampleText> t = kScreenNames;
    t.insert(t.end(), kGambleNames.begin(), kGambleNames.end());
    t.insert(t.end(), kServiceNames.begin(), kServiceNames.end());
    t.insert(t.end(), kBagNames.begin(), kBagNames.end());
    t.insert(t.end(), kDealerNames.begin(), kDealerNames.end());
    t.insert(t.end(), LayoutNameTexts().begin(), LayoutNameTexts().end());
    t.insert(t.end(), kMailNames.begin(), kMailNames.end());
    t.insert(t.end(), kAuctionNames.begin(), kAuctionNames.end());
    t.insert(t.end(), kRoomSkillNames.begin(), kRoomSkillNames.end());
    t.insert(t.end(), kCharacterNames.begin(), kCharacterNames.end());
    t.insert(t.end(), kShopTradeNames.begin(), kShopTradeNames.end());
    t.insert(t.end(), kSoldierNames.begin(), kSoldierNames.end());
    t.insert(t.end(), kArmyNames.begin(), kArmyNames.end());
    t.insert(t.end(), kHelpNames.begin(), kHelpNames.end());
    t.insert(t.end(), kBoardNames.begin(), kBoardNames.end());
    t.insert(t.end(), kEnhanceNames.begin(), kEnhanceNames.end());
    t.insert(t.end(), SynthesisNameTexts().begin(), SynthesisNameTexts().end());
    t.insert(t.end(), AlchemyNameTexts().begin(), AlchemyNameTexts().end());
    t.insert(t.end(), NpcServiceNameTexts().begin(), NpcServiceNameTexts().end());
    t.insert(t.end(), kCityNames.begin(), kCityNames.end());
    t.insert(t.end(), kQuizNames.begin(), kQuizNames.end());
    t.insert(t.end(), kMallNames.begin(), kMallNames.end());
    t.insert(t.end(), OrgNameTexts().begin(), OrgNameTexts().end());
    t.insert(t.end(), PlayerNameTexts().begin(), PlayerNameTexts().end());
    t.insert(t.end(), StallNameTexts().begin(), StallNameTexts().end());
    return t;
  }();
  return all;
}

shapewriter::Picture ScreenTile(int index) {
  static const std::uint16_t kLamps[] = {Rgb(120, 200, 120), Rgb(200, 120, 120), Rgb(120, 150, 220), Rgb(220, 200, 110)};
  return SystemTile(16, 16, kLamps[static_cast<unsigned>(index) % 4]);
}
const std::vector<SampleText>& ScreenCatalogueTexts() { return kScreenCatalogue; }

bool ScreenShape(const std::string& name, shapewriter::Picture* out) {
  const auto it = Painters().find(Upper(name));
  if (it == Painters().end()) return false;
  *out = it->second();
  return true;
}

std::vector<std::string> ScreenShapeRedefinitions() {
  Painters();
  return Redefined();
}

std::vector<std::string> ScreenShapeNames() {
  std::vector<std::string> names;
  for (const auto& [name, painter] : Painters()) names.push_back(name);
  return names;
}

namespace {

// The start screen's picture: a dawn sky over distant hills.
std::uint16_t StartColour(int x, int y) {
  const int hill = 520 + int(40 * std::sin(x / 90.0) + 20 * std::sin(x / 37.0));
  if (y > hill) return Mix(Rgb(40, 90, 50), Rgb(20, 50, 30), std::min(255, (y - hill) * 2));
  return Mix(Rgb(40, 60, 130), Rgb(250, 180, 120), std::min(255, y * 256 / 540));
}

}  // namespace

void StartPictureColour(int x, int y, std::uint8_t rgb[3]) {
  const std::uint16_t c = StartColour(x, y);
  rgb[0] = static_cast<std::uint8_t>((c >> 11) * 255 / 31);
  rgb[1] = static_cast<std::uint8_t>(((c >> 5) & 63) * 255 / 63);
  rgb[2] = static_cast<std::uint8_t>((c & 31) * 255 / 31);
}

namespace {

// The agreement's picture: a night sky with a pale band of light.
std::uint16_t LawColour(int x, int y) {
  const int band = std::abs(y - 384 + int(60 * std::sin(x / 160.0)));
  return Mix(Rgb(10, 14, 40), Rgb(90, 110, 170), std::max(0, 200 - band));
}

// A logo: a ring with a bar across on a dark field, coloured by `hue`.
std::function<std::uint16_t(int, int)> LogoColour(std::uint16_t hue) {
  return [hue](int x, int y) -> std::uint16_t {
    const double dx = x - 512, dy = y - 384, r = std::sqrt(dx * dx + dy * dy);
    if ((r > 150 && r < 180) || (std::abs(dy) < 14 && std::abs(dx) < 240)) return hue;
    return Mix(Rgb(8, 8, 16), Rgb(30, 30, 50), std::max(0, 255 - int(r) / 3));
  };
}

}  // namespace

const char* AgreementText() {
  return "歡迎來到本遊戲。\r\n"
         "進入遊戲前，請閱讀以下條款。\r\n"
         "一、請妥善保管你的帳號和密碼，不要告訴任何人。\r\n"
         "二、請尊重其他玩家，不要使用不雅的文字。\r\n"
         "三、遊戲時間不宜過長，請適度休息。\r\n"
         "四、按下同意，表示你接受以上條款；按下不同意，遊戲就會結束。\r\n";
}

std::string ScreenPictures(std::vector<paktool::Entry>* entries) {
  const std::string start = Jpeg(kStartPictureWidth, kStartPictureHeight, StartColour);
  if (start.empty()) return "the start picture could not be encoded";
  entries->push_back({"SPL\\STAGE000.JPG", start});
  // The start screen: the agreement's picture and text, and the two logos (3 first, then 1).
  const std::string law = Jpeg(kStartPictureWidth, kStartPictureHeight, LawColour);
  const std::string logo3 = Jpeg(kStartPictureWidth, kStartPictureHeight, LogoColour(Rgb(230, 180, 60)));
  const std::string logo1 = Jpeg(kStartPictureWidth, kStartPictureHeight, LogoColour(Rgb(90, 200, 230)));
  if (law.empty() || logo3.empty() || logo1.empty()) return "the start screen's pictures could not be encoded";
  entries->push_back({"SPL\\user_law.jpg", law});
  entries->push_back({"SPL\\MARK0003.JPG", logo3});
  entries->push_back({"SPL\\MARK0001.JPG", logo1});
  entries->push_back({"DATA\\user_law.txt", os::Big5(AgreementText())});
  // The backdrops of the login window, character select, character creation and the store.
  const std::string store = Jpeg(kStartPictureWidth, kStartPictureHeight, LogoColour(Rgb(160, 120, 70)));
  const std::string login = Jpeg(kStartPictureWidth, kStartPictureHeight, StartColour);
  if (store.empty() || login.empty()) return "the backdrops could not be encoded";
  entries->push_back({"SPL\\BG_Store.jpg", store});
  entries->push_back({"SPL\\BG_login.jpg", login});
  entries->push_back({"SPL\\BG_char.jpg", login});
  entries->push_back({"SPL\\BG_newChar.jpg", login});
  return {};
}

std::string ScreenSounds(std::vector<paktool::Entry>* entries, std::vector<SampleText>* waveRows,
                         std::vector<SampleText>* musicRows) {
  constexpr int kRate = 22050;
  // The click of buttons: a short falling blip.
  std::vector<float> click(kRate / 25);
  for (std::size_t k = 0; k < click.size(); ++k) {
    const double t = double(k) / kRate;
    click[k] = float(0.6 * std::exp(-t * 90) * std::sin(2 * M_PI * (1800 - 6000 * t) * t));
  }
  entries->push_back({"WAV\\CLICK.WAV", Wave16(kRate, click)});
  waveRows->push_back({4, "WAV\\CLICK.WAV"});
  // The fruit machine's lamp beep: a short high tone.
  std::vector<float> beep(kRate / 40);
  for (std::size_t k = 0; k < beep.size(); ++k) beep[k] = float(0.3 * std::sin(2 * M_PI * 2200 * double(k) / kRate));
  entries->push_back({"WAV\\MENU\\V38_GAMBLEFRUITBEEP.WAV", Wave16(kRate, beep)});
  // The options page's confirmation of a new effect volume: two rising tones.
  std::vector<float> ok(kRate / 6);
  for (std::size_t k = 0; k < ok.size(); ++k) {
    const double t = double(k) / kRate;
    ok[k] = float(0.5 * std::exp(-t * 14) * std::sin(2 * M_PI * (t < 0.08 ? 880 : 1320) * t));
  }
  entries->push_back({"WAV\\SelectOK.WAV", Wave16(kRate, ok)});
  // The fight's sounds: hits and blocks are short noise bursts, misses a falling whistle,
  // hurt and death cries low falling tones (three voices each, the second set higher).
  auto burst = [&](double seconds, double decay, std::uint32_t seed) {
    std::vector<float> w(static_cast<std::size_t>(kRate * seconds));
    for (std::size_t k = 0; k < w.size(); ++k) {
      seed = seed * 1103515245u + 12345u;
      const double noise = double((seed >> 16) & 0x7FFF) / 16384.0 - 1.0;
      w[k] = float(0.5 * std::exp(-double(k) / kRate * decay) * noise);
    }
    return w;
  };
  auto sweep = [&](double seconds, double from, double to) {
    std::vector<float> w(static_cast<std::size_t>(kRate * seconds));
    for (std::size_t k = 0; k < w.size(); ++k) {
      const double t = double(k) / kRate;
      w[k] = float(0.4 * std::exp(-t * 6) * std::sin(2 * M_PI * (from + (to - from) * t / seconds / 2) * t));
    }
    return w;
  };
  entries->push_back({"wav\\comm\\hit14.wav", Wave16(kRate, burst(0.12, 30, 7))});
  // A synthesis outcome: a rising chime for a success, a falling one for a failure.
  entries->push_back({"wav\\comm\\syn_ok.wav", Wave16(kRate, sweep(0.2, 600, 1200))});
  entries->push_back({"wav\\comm\\syn_fail.wav", Wave16(kRate, sweep(0.2, 900, 300))});
  entries->push_back({"wav\\comm\\explode_hit.wav", Wave16(kRate, burst(0.3, 10, 11))});
  entries->push_back({"Wav\\Comm\\Def01.wav", Wave16(kRate, burst(0.08, 40, 13))});
  entries->push_back({"Wav\\Comm\\Def02.wav", Wave16(kRate, burst(0.1, 35, 17))});
  entries->push_back({"Wav\\Comm\\Arrow.wav", Wave16(kRate, burst(0.06, 50, 19))});
  entries->push_back({"wav\\comm\\throw1.wav", Wave16(kRate, sweep(0.15, 1400, 600))});
  // The prize wheel's step tick.
  entries->push_back({"wav\\menu\\chord11.wav", Wave16(kRate, sweep(0.05, 1800, 1500))});
  // Alchemy: the start's hum, the success chime and the failure burst.
  entries->push_back({"WAV\\Mag\\004\\S02.wav", Wave16(kRate, sweep(0.3, 300, 500))});
  entries->push_back({"WAV\\Mag\\007\\s01.wav", Wave16(kRate, sweep(0.4, 700, 1500))});
  entries->push_back({"WAV\\Mag\\effect\\Burst\\S03.WAV", Wave16(kRate, burst(0.35, 12, 23))});
  for (int voice = 0; voice < 2; ++voice)
    for (int k = 0; k < 3; ++k) {
      const double base = (voice == 0 ? 220 : 330) + 20 * k;
      char name[40];
      std::snprintf(name, sizeof name, "wav\\comm\\hurt-%d%d.wav", voice, k);
      entries->push_back({name, Wave16(kRate, sweep(0.2, base, base * 0.7))});
      std::snprintf(name, sizeof name, "wav\\comm\\die-%d%d.wav", voice, k);
      entries->push_back({name, Wave16(kRate, sweep(0.5, base, base * 0.4))});
    }

  struct Track {
    int id;
    const char* file;
    std::vector<int> notes;
    double noteSeconds;
    int drone;
  };
  const Track tracks[] = {
      {33, "MUSIC\\TITLE.OGG", {12, 16, 19, 24, 19, 16, 14, 17, 21, 26, 21, 17, 12, 16, 19, 24}, 0.3, 3},
      {0, "MUSIC\\START.OGG", {7, -1, 12, -1, 11, -1, 7, -1}, 0.45, 7},
      {1, "MUSIC\\MEADOW.OGG", {12, 14, 16, 19, 16, 14, 12, -1, 9, 12, 14, 16, 14, 12, 9, -1}, 0.28, 3},
      // The music of the NPC services (the bank, the shops): a calm tune.
      {18, "MUSIC\\STORE.OGG", {7, 9, 12, -1, 9, 7, 4, -1}, 0.4, 0},
      // The general shops' music: a lighter tune.
      {17, "MUSIC\\SHOP.OGG", {12, 16, 14, -1, 12, 9, 7, -1}, 0.35, 0},
      // The city-management NPC's music and the five force songs.
      {20, "MUSIC\\CITY.OGG", {7, 12, 11, 7, 4, 7, -1, -1}, 0.4, 0},
      {42, "MUSIC\\SONG1.OGG", {12, 14, 16, -1}, 0.3, 0},
      {43, "MUSIC\\SONG2.OGG", {16, 14, 12, -1}, 0.3, 0},
      {44, "MUSIC\\SONG3.OGG", {7, 12, 16, -1}, 0.3, 0},
      {45, "MUSIC\\SONG4.OGG", {16, 12, 7, -1}, 0.3, 0},
      {46, "MUSIC\\SONG5.OGG", {9, 12, 9, -1}, 0.3, 0},
  };
  for (const Track& t : tracks) {
    const std::string ogg = OggVorbis(kRate, Tune(kRate, t.notes, t.noteSeconds, t.drone));
    if (ogg.empty()) return std::string("the music could not be encoded: ") + t.file;
    entries->push_back({t.file, ogg});
    musicRows->push_back({t.id, t.file});
  }
  return {};
}

void SetPictureWordsFont(const std::string& fontPath) { PictureWordsFont() = fontPath; }

std::string PictureWordsError() { return PictureWordGlyphs().error; }

}  // namespace samplegame
