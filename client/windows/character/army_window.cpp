// The army window, menu 7 (see army_window.h).

#include "client/windows/character/army_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "client/itemtext/label_boxes.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/number_entry.h"
#include "client/menu/kit/widgets.h"
#include "client/net/dispatch.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_levels.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/windows/character/army_data.h"
#include "client/windows/character/army_messages.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/status_bar.h"
#include "client/tables/text_layout.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Draws the army window and sends its commands. The window is two objects: ArmyMain holds the
// frame and the tabs, and one ArmyPage, found through a handle, lies over it and is built anew on
// a change of tab. Pages read the game state and the shared Win_Army_Data as they draw, while
// sorted or counted list rows need the refresh functions near the end. A command usually goes from
// OnPressed to a dialog that holds the input, then to an answer callback that releases it, tests
// the rules again and sends.
constexpr const char* kArmyFrame = "Shape\\Menu\\010base2.SHP";
constexpr std::int32_t kArmyFrameWidth = 390, kArmyFrameHeight = 510;
constexpr std::int32_t kNoTabText = 20363;
// A raise or lower request blocks the member page for 60 steps of its countdown. The rank command
// needs a member of level 30.
constexpr std::int32_t kMemberWaitFrames = 60, kRaiseLevel = 30;
constexpr std::int32_t kListCells = 16, kMemberCells = 13, kPrivilegeCells = 7, kChannelCells = 10;
enum : std::int32_t { kListPrivileges = 1, kListMembers = 2, kListArmies = 3, kListBoard = 4, kListChannels = 5 };
constexpr std::uint16_t kMsgListRequest = 3126, kMsgBoardPost = 3127, kMsgCommandA = 3128, kMsgCommandB = 3129,
                        kMsgCommandC = 3130, kMsgMemberRank = 3131, kMsgMemberC = 3132, kMsgLeave = 3186,
                        kMsgChannelCommand = 3217, kMsgChannelRefresh = 3218, kMsgMemberCommand = 3255,
                        kMsgMemberB = 3276;

constexpr TradeCaption kArmyCaptions[] = {{21, 20393}, {22, 20374}, {23, 20376}, {24, 20717}, {35, 20391},
                                          {36, 20375}, {37, 24464}, {38, 24465}, {39, 21426}, {41, 20389},
                                          {51, 20821}};
// One tab of the main window. ArmyMain::OnPressed takes the ids as a range from kArmyTabInfo to
// kArmyTabChannels, so a new tab needs an id inside that range and a case in MakePage.
struct TabPlace {
  std::int32_t id, x, width, text;
  const char* highlight;
};
constexpr TabPlace kTabs[] = {{kArmyTabInfo, 22, 70, 20359, "Shape\\Menu\\sel5_1.SHP"},
                              {kArmyTabMembers, 92, 67, 20360, "Shape\\Menu\\sel5_2.SHP"},
                              {kArmyTabList, 159, 67, 20361, "Shape\\Menu\\sel5_3.SHP"},
                              {kArmyTabBoard, 226, 66, 20362, "Shape\\Menu\\sel5_4.SHP"},
                              {kArmyTabChannels, 292, 70, 20826, "Shape\\Menu\\sel5_5.SHP"}};
// Indexed by the row value in InfoPage::DrawCell, which lets values below kPrivilegeCells through.
// The table and that count have to change together.
constexpr std::int32_t kPrivilegeTexts[] = {20394, 20827, 20395, 20396, 20397, 20399, 20398};

std::int32_t FrameNow() { return Win_StatusBar_GetFrameCounter(); }

// With serial false the message carries the serial 0; the raise and lower command is sent that
// way.
void SendArmy(std::uint16_t code, const void* payload, int length, bool serial = true) {
  Win_Base_Send(code, serial ? Net_NextSerial() : 0, payload, length);
}
// The order is the caller's: the member commands put the player's id first and the member's
// second.
void SendIds(std::uint16_t code, std::int32_t a, std::int32_t b) {
  std::uint8_t m[8];
  StoreLe32(m, static_cast<std::uint32_t>(a));
  StoreLe32(m + 4, static_cast<std::uint32_t>(b));
  SendArmy(code, m, sizeof m);
}
void SendOne(std::uint16_t code, std::int32_t a) {
  std::uint8_t m[4];
  StoreLe32(m, static_cast<std::uint32_t>(a));
  SendArmy(code, m, sizeof m);
}

// Asks for kArmyListRows rows from index first. The stamp is set here for every request, so that
// the timed refresh and the one on opening both count from the latest. Marking the request as
// pending is left to the caller, and Win_Army_PageList does so when it turns to another part of
// the list.
void SendListRequest(std::int32_t first) {
  std::uint8_t m[12];
  StoreLe32(m, static_cast<std::uint32_t>(World_GetPlayerCharId()));
  StoreLe32(m + 4, static_cast<std::uint32_t>(first));
  StoreLe32(m + 8, kArmyListRows);
  SendArmy(kMsgListRequest, m, sizeof m);
  Win_Army_Data().listStamp = FrameNow();
}

std::string Decimal(long long v) { return std::to_string(v); }

// The case in which leaving and command C are refused: a leader has to have a vice leader before
// going.
bool LeadsWithoutVice() { return Win_Army_PlayerLeads() && World_GetArmyViceLeaderId() == 0; }

// ---- pages ----

class ArmyPage : public TradeWindow {
 public:
  // The page cannot be dragged by itself; ArmyMain::FollowMain moves it along with the window.
  explicit ArmyPage(std::int32_t tab) : TradeWindow({.drag = false}), tab_(tab) {}
  std::int32_t tab() const { return tab_; }
  // The draw pass and cells draw on the main window's area: (0, 0) is its top-left.
  void Text(WindowRef& w, const char* text, std::int32_t x, std::int32_t y, std::int32_t width,
            std::int32_t height, std::uint32_t colour, std::int32_t align = kAlignCentre) const {
    w.Text(text, x, y, width, height, 1, colour, align);
  }

 private:
  // Tied to the page's class: MemberBody and ListBody cast on this number, so a class must not be
  // built with the number of another.
  std::int32_t tab_;
};

// Null until the menu registry has stored the window, so Win_Army_Open cannot rely on it for the
// first page.
SceneObject* MainWindow() { return Menu_Get(kMenuArmy); }

struct ArmyMain;
ArmyMain* MainBody();
ArmyPage* PageBody();

// Both the main window and the page take input again (a dialog answered).
void ReleaseArmyInput() {
  // Either object may be gone when the answer comes, so each is looked up again and released by
  // itself.
  if (SceneObject* m = MainWindow())
    if (TradeWindow* t = Trade_GetWindow(m)) t->ReleaseInput(m);
  if (SceneObject* p = Win_Army_Page())
    if (TradeWindow* t = Trade_GetWindow(p)) t->ReleaseInput(p);
}
// The counterpart of ReleaseArmyInput, called right after a dialog opens. Window and page are
// separate objects that take input on their own, so both have to be held. An answer that skipped
// the release would leave them without input.
void HoldArmyInput(WindowRef& page) {
  if (SceneObject* m = MainWindow()) {
    if (TradeWindow* t = Trade_GetWindow(m)) {
      WindowRef ref(m, t);
      t->HoldInput(ref);
    }
  }
  if (TradeWindow* t = Trade_GetWindow(page.object())) t->HoldInput(page);
}

// ---- tab 11: the army ----

// Leaving (24) and command C (23) send only when the army keeps a leader: a leader without a vice
// leader gets the refusal instead. True when sent.
bool SendUnlessLeaderAlone(std::int32_t button, std::uint16_t code, std::int32_t refusal) {
  // Released before any test, since Cancel has to give the input back too.
  ReleaseArmyInput();
  if (button != kMsgBoxOk || !Win_Army_InArmy()) return false;
  // Tested again although the button did so before asking: the posts may have changed while the
  // dialog was open.
  if (LeadsWithoutVice()) {
    Win_Chat_ShowSystemMessageId(refusal);
    return false;
  }
  SendOne(code, World_GetPlayerCharId());
  return true;
}
}  // namespace

void Win_Army_OnLeaveAnswer(void*, std::int32_t button) {
  // The window closes when the request went out; after Cancel or a refusal it stays open.
  if (SendUnlessLeaderAlone(button, kMsgLeave, 20719)) Menu_Close(kMenuArmy);
}
void Win_Army_OnCommandAAnswer(void*, std::int32_t button) {
  ReleaseArmyInput();
  if (button == kMsgBoxOk && Win_Army_InArmy()) SendOne(kMsgCommandA, World_GetPlayerCharId());
}
void Win_Army_OnCommandBAnswer(void*, std::int32_t button, std::int32_t amount) {
  ReleaseArmyInput();
  if (button != kMsgBoxOk || !Win_Army_InArmy()) return;
  // The dialog was limited to the money of that moment, which may have shrunk since. The amount is
  // known to be positive when it is compared unsigned, so the cast does not change it.
  if (amount <= 0 || static_cast<std::uint32_t>(amount) > World_GetPlayerMoney()) return;
  // The first four bytes stay zero; the player's id is at 4 and the amount at 8.
  std::uint8_t m[12] = {};
  StoreLe32(m + 4, static_cast<std::uint32_t>(World_GetPlayerCharId()));
  StoreLe32(m + 8, static_cast<std::uint32_t>(amount));
  SendArmy(kMsgCommandB, m, sizeof m);
}
void Win_Army_OnCommandCAnswer(void*, std::int32_t button) { SendUnlessLeaderAlone(button, kMsgCommandC, 20404); }

namespace {

// The army's figures, privileges and commands. Figures are read at each draw, but the buttons are
// chosen at building, so a change of leader shows in them when the page is built again.
struct InfoPage : ArmyPage {
  InfoPage() : ArmyPage(kArmyTabInfo) {}
  TradeList privileges;

  void Build(WindowRef& w) override {
    privileges.Build(w, kListPrivileges, 44, 340, 1, kPrivilegeCells, 277, 17, Win_Army_PrivilegeRows(World_GetArmyLevel()));
    // Leaving and command A are offered to the leader alone, and command A not during the stage
    // tested here. The two buttons below are there for everyone.
    if (Win_Army_PlayerLeads()) {
      Trade_AddPressedButton(w, 105, 468, kArmyLeave, kArmyCaptions);
      if (State_InTempWarStage() == 0) Trade_AddPressedButton(w, 166, 468, kArmyCommandA, kArmyCaptions);
    }
    Trade_AddPressedButton(w, 227, 468, kArmyCommandB, kArmyCaptions);
    Trade_AddPressedButton(w, 288, 468, kArmyCommandC, kArmyCaptions);
  }
  // The number of rows follows the army level, which a new army record can change.
  void Refresh() { privileges.SetRows(Win_Army_PrivilegeRows(World_GetArmyLevel())); }

  void Row(WindowRef& w, std::int32_t y, std::int32_t label, const std::string& value) const {
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\txtBG1.SHP", 33, y, 0);
    Text(w, Text_GetName(label), 33, y, 94, 26, 1);
    Text(w, value.c_str(), 137, y, 130, 26, 9, kAlignLeft);
  }

  void Draw(WindowRef& w) override {
    const std::int32_t level = World_GetArmyLevel();
    Row(w, 79, 20365, World_GetArmyName());
    Row(w, 108, 20366, World_GetArmyLeaderName());
    Row(w, 137, 20367, World_GetArmyViceLeaderName());
    Row(w, 166, 20368, Decimal(World_GetArmyMemberCount()) + "/" + Decimal(Win_Army_MemberLimit(level)));
    Row(w, 195, 20369, Decimal(World_GetArmyWord1628()));
    Row(w, 224, 20370, Decimal(level));
    // Read as unsigned, so points above 2147483647 print as a large number instead of a negative
    // one.
    const std::uint32_t points = static_cast<std::uint32_t>(World_GetArmyValue1630());
    const std::uint32_t need = Tbl_GetArmyLevelPoints(level);
    // A level without a threshold shows the points alone: 500 points with a need of 2000 give
    // 500/2000, with a need of 0 just 500.
    Row(w, 253, 20371, need != 0 ? Decimal(points) + "/" + Decimal(need) : Decimal(points));
    // The dashes stay both when no stage is set and when the stage has no record.
    std::string seat = "---";
    if (World_GetArmyWord14() != 0)
      if (const StageRecord* s = Tbl_GetStageRecord(World_GetArmyWord14())) seat = Text_GetName(s->name);
    Row(w, 282, 20553, seat);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\txtBG1.SHP", 181, 166, 0);
    Text(w, Text_GetName(5000127), 181, 166, 94, 26, 1);
    Text(w, Decimal(World_GetArmyWord1642()).c_str(), 298, 166, 60, 26, 9, kAlignLeft);
    // Flag and force name appear when this byte is set. If the flag's picture is not found, the
    // name is still written.
    if (World_GetArmyByte1570() != 0) {
      Text(w, Text_GetName(20373), 282, 94, 54, 16, 9);
      // The flag in the player's force colour (the tint flags take the colour word).
      if (ShapeImage* flag = Shape_Get(Shape_LookupName("Shape\\Menu\\flag1.SHP")))
        Menu_QueueShape(flag, 0x50000000u, w.object()->x + 282, w.object()->y + 116, w.object()->plane, 0, 0, 4095, 4095,
                        World_GetPlayerFlagColour());
      Text(w, World_GetPlayerForceName(), 282, 116, 54, 38, 1);
    }
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\armySkillListBG.SHP", 40, 313, 0);
    Text(w, Text_GetName(20372), 139, 312, 102, 29, 9);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t value) override {
    if (value < 0 || value >= kPrivilegeCells) return;
    Menu_DrawTextDefault(cell, Text_GetName(kPrivilegeTexts[value]), 2, 0, 277, 16, 1, 0, 1, 0, kAlignLeft, 0);
  }

  void OnFrame(WindowRef& w) override { privileges.Wheel(w); }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    switch (id) {
      case kArmyLeave:
        // Refusing here spares the leader a question that the answer callback would refuse anyway.
        if (LeadsWithoutVice()) {
          Win_Chat_ShowSystemMessageId(20719);
          return;
        }
        Dlg_ShowMessage(MsgBox_OkCancel, 1, Text_GetName(20718), nullptr, &Win_Army_OnLeaveAnswer, kMenuArmy);
        HoldArmyInput(w);
        break;
      case kArmyCommandA:
        Dlg_ShowMessage(MsgBox_OkCancel, 1, Text_GetName(20400), nullptr, &Win_Army_OnCommandAAnswer, kMenuArmy);
        HoldArmyInput(w);
        break;
      case kArmyCommandB: {
        const std::uint32_t money = World_GetPlayerMoney();
        // Without money the number entry would have a lowest value of 1 and a highest of 0.
        if (money == 0) {
          Win_Chat_ShowSystemMessageId(20408);
          return;
        }
        // The highest amount is passed as a signed 32-bit number, so with 3000000000 in hand at
        // most 2147483647 is offered.
        const std::int32_t most = money > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(money);
        Dlg_ShowNumberEntryCb(1, most, 1, 20407, nullptr, &Win_Army_OnCommandBAnswer, kMenuArmy);
        HoldArmyInput(w);
        break;
      }
      case kArmyCommandC:
        if (LeadsWithoutVice()) {
          Win_Chat_ShowSystemMessageId(20404);
          return;
        }
        Dlg_ShowMessage(MsgBox_OkCancel, 1, Text_GetName(20401), nullptr, &Win_Army_OnCommandCAnswer, kMenuArmy);
        HoldArmyInput(w);
        break;
      default: break;
    }
  }
};

// ---- tab 12: the members ----

struct MemberPage;
MemberPage* MemberBody();

// The rank names of the legend and the tooltip, rank 0..5.
constexpr std::int32_t kRankNames[6] = {21421, 24463, 24462, 21422, 20367, 20366};
// boxX and y place the area that reacts to the mouse; textX places the caption inside it.
struct LegendBox {
  std::int32_t boxX, y, textX, rank;
};
constexpr LegendBox kLegend[6] = {{34, 404, 62, 5},  {138, 404, 163, 4}, {239, 404, 264, 3},
                                  {34, 432, 62, 2},  {138, 432, 163, 1}, {239, 432, 264, 0}};

// Rank 0 and unknown ranks share the default colour, which is also that of the plain rows on other
// pages.
std::uint32_t RankColour(std::int32_t rank) {
  switch (rank) {
    case 1: return 0xFFEA;
    case 2: return 7;
    case 3: return 0xFC00;
    case 4: return 0xE471;
    case 5: return 4;
    default: return 1;
  }
}

// The member list's headers, which sort by their column.
struct SortHeader {
  std::int32_t id, x, width, text;
};
// OnPressed turns an id into a sort column by subtracting kArmySortName, so the name is column 0
// and the ids have to keep the order of the columns.
constexpr SortHeader kSortHeaders[] = {{kArmySortName, 36, 114, 20378}, {kArmySortJob, 152, 40, 20379},
                                       {kArmySortLevel, 194, 40, 20380}, {kArmySortContribution, 236, 89, 20381}};

// The member list with its ranks and commands. The rows hold member slots in sorted order, so the
// values given to DrawCell and OnCell index Win_Army_Member directly and are not positions on the
// screen.
struct MemberPage : ArmyPage {
  MemberPage() : ArmyPage(kArmyTabMembers) {}
  TradeList list;
  // A member slot, or -1 while none is chosen.
  std::int32_t selected = -1;
  // Steps left until the page takes presses again after a raise or lower request; 0 when it is not
  // waiting.
  std::int32_t wait = 0;

  void Build(WindowRef& w) override {
    list.Build(w, kListMembers, 36, 116, 1, kMemberCells, 290, 21, 0);
    // The list is built empty and gets its rows here, because their order comes from the sort.
    Resort();
    // The headers are pressable areas without a picture; Draw writes their captions at the same
    // places.
    for (const SortHeader& h : kSortHeaders)
      w.Add({.x = h.x, .y = 90, .width = h.width, .height = 19, .id = h.id, .shape = -1, .soundId = 4});
    // The vice leader may raise, lower and use command C. Ranking and command B are added for the
    // leader, and other members get no buttons.
    const bool leads = Win_Army_PlayerLeads();
    if (leads || Win_Army_PlayerIsVice()) {
      Trade_AddPressedButton(w, 32, 466, kArmyRaise, kArmyCaptions);
      Trade_AddPressedButton(w, 93, 466, kArmyLower, kArmyCaptions);
      if (leads) {
        Trade_AddPressedButton(w, 154, 466, kArmyRank, kArmyCaptions);
        Trade_AddPressedButton(w, 215, 466, kArmyMemberB, kArmyCaptions);
      }
      Trade_AddPressedButton(w, 288, 466, kArmyMemberC, kArmyCaptions);
    }
  }

  // The list takes the members in the stored sort order.
  void Resort() {
    const std::int32_t n = Win_Army_MemberCount();
    auto* rows = new std::int32_t[static_cast<std::size_t>(std::max(n, 1))];
    const ArmyWindowData& d = Win_Army_Data();
    const std::int32_t count = Win_Army_SortMembers(d.sortColumn, rows, d.sortDirection);
    // If the list has no record or the sort fails, nothing takes the array, so it is freed here
    // and the rows shown before stay. Otherwise it is handed on to the list.
    if (list.record == nullptr || count < 0) {
      delete[] rows;
      return;
    }
    Menu_SetListRows(list.record, count, rows, nullptr, nullptr);
  }

  void Draw(WindowRef& w) override {
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\armyListBG.SHP", 32, 86, 0);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\armyListBG3.SHP", 32, 366, 0);
    for (const SortHeader& h : kSortHeaders) Text(w, Text_GetName(h.text), h.x, 90, h.width, 19, 9);
    for (const LegendBox& b : kLegend) Text(w, Text_GetName(kRankNames[b.rank]), b.textX, b.y, 64, 18, 1);
    // A second pass after all captions, so the tip is drawn later than the legend it covers.
    for (const LegendBox& b : kLegend)
      if (Menu_IsMouseInRect(w.x() + b.boxX, w.y() + b.y, 94, 18)) DrawRankTip(b.rank, w.x() + b.boxX + 47, w.y() + b.y);
  }

  // The rank's name and what it may do, in a dark box over the legend.
  static void DrawRankTip(std::int32_t rank, std::int32_t centreX, std::int32_t labelY) {
    char title[64];
    Text_FormatSafe(title, sizeof title, "%s%s", {Text_GetName(kRankNames[rank]), Text_GetName(24470)});
    std::string body;
    std::int32_t lines = 0, widest = 0;
    // Adds one line to the body, closed by '#', and keeps what the box needs: the number of lines
    // for its height and the widest one for its width.
    auto line = [&](std::int32_t id) {
      const char* t = Text_GetName(id);
      body += t;
      body += '#';
      ++lines;
      widest = std::max(widest, Text_MeasureWidth(t, 1, 0));
    };
    // The rights add up with the rank. Rank 3 fails the first two tests and collects 21424, 21423
    // and 24467, then the common 24466, which makes four lines.
    if (rank == 5) line(24469);
    if (rank >= 4) line(21425);
    if (rank >= 3) line(21424);
    if (rank >= 2) line(21423);
    if (rank >= 1) line(24467);
    line(24466);
    const std::int32_t width = std::max(Text_MeasureWidth(title, 0, 0), widest);
    // Four lines give 16 * 4 + 27 = 91 pixels, the title included.
    const std::int32_t height = 16 * lines + 27;
    // Centred over the label but kept 2 pixels inside the screen: with a width of 200 and a centre
    // of 50 the left edge would be 50 - 102 = -52 and becomes 2. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp does not allow.
    std::int32_t left = std::clamp(centreX - (width + 4) / 2, 2, std::max(2, Gfx_GetScreenWidth() - (width + 4) - 2));
    std::int32_t top = labelY - height;
    // Without room above the label the box goes below it, and the next line pulls it up again if
    // it would pass the lower edge of the screen.
    if (top < 2) top = labelY + 20;
    top = std::min(top, Gfx_GetScreenHeight() - height - 2);
    Menu_FillBox(left, top, left + width + 4, top + height, 399, 0x0841, kFillSolid);
    const std::int32_t right = left + width + 4, bottom = top + height;
    Text_DrawFaded(0, 0, Text_CenterX(left + 2, title, 0, width, 0), top + 2, title, 399, 0, left, top, right, bottom, 7, 16);
    std::int32_t y = top + 22;
    // Each line closes with '#', so after the last one the position equals the body's size and the
    // loop stops without an empty line.
    for (std::size_t at = 0; at < body.size();) {
      const std::size_t end = body.find('#', at);
      const std::string one = body.substr(at, end - at);
      Text_DrawFaded(1, 0, Text_CenterX(left + 2, one.c_str(), 1, width, 0), y, one.c_str(), 399, 0, left, top, right, bottom,
                     1, 16);
      y += 16;
      at = end == std::string::npos ? body.size() : end + 1;
    }
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t value) override {
    ArmyMemberEntry* m = Win_Army_Member(value);
    // A row can name a slot that is no longer in use until the list is sorted again; such a row
    // stays blank.
    if (m == nullptr || value >= Win_Army_MemberCount()) return;
    const ArmyMemberEntry e = *m;
    if (value == selected) Menu_FillBox(cell->x, cell->y, cell->x + 290, cell->y + 19, cell->plane, Win_Util_PulseColour());
    // The status values 1 and 2 both count as online; 2 also changes the flags the icon is drawn
    // with.
    const bool online = (e.status & 3) != 0;
    Menu_DrawShapeFile(cell, online ? "Shape\\Menu\\V38\\017_Online.SHP" : "Shape\\Menu\\V38\\017_Offline.SHP", -15, 5,
                       online && (e.status & 2) != 0 ? 0x58000000u : 0x08000000u);
    const std::uint32_t colour = RankColour(e.rank);
    Menu_DrawTextDefault(cell, Win_Army_Name(e.name), 1, 0, 114, 19, 1, 0, colour, 0, kAlignLeft, 0);
    Menu_DrawTextDefault(cell, World_GetJobName(e.job, e.jobVariant), 116, 0, 40, 19, 1, 0, colour, 0, kAlignCentre, 0);
    Menu_DrawTextDefault(cell, Decimal(e.level).c_str(), 158, 0, 40, 19, 1, 0, colour, 0, kAlignCentre, 0);
    Menu_DrawTextDefault(cell, Decimal(e.contribution).c_str(), 205, 0, 80, 19, 1, 0, colour, 0, kAlignRight, 0);
    const std::uint32_t seen = World_GetArmyLastSeen();
    // Only the leader's row has this box, and a stored time of 0 gives none.
    if (e.characterId == World_GetArmyLeaderId() && seen != 0 && Menu_IsMouseOverElement(cell)) {
      const std::time_t t = static_cast<std::time_t>(seen);
      std::tm local{};
      localtime_r(&t, &local);
      char text[128];
      std::size_t used = Text_FormatSafe(text, sizeof text, Text_GetName(21412),
                                         {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
      std::int32_t raise = 0;
      // Taken in 64 bits, so a clock behind the stored time gives a negative difference and no
      // second line. An absence of 200000 seconds counts as 200000 / 86400 = 2 days.
      const std::int64_t gone = static_cast<std::int64_t>(std::time(nullptr)) - seen;
      if (!online && gone > 0) {
        // '#' replaces the terminator and starts a second line, provided a byte is left for the
        // new terminator. The format below is given just the rest of the buffer.
        if (used + 1 < sizeof text) text[used++] = '#';
        Text_FormatSafe(text + used, sizeof text - used, Text_GetName(21413), {static_cast<std::int32_t>(gone / 86400)});
        // The second line is 16 pixels high, so the box starts that much higher.
        raise = 16;
      }
      ItemText_DrawLabelBox(1, 0, cell->x + 145, cell->y - 25 - raise, text, cell->plane + 1, 9);
    }
  }

  // The second button on a member row starts a whisper to the member.
  bool TakesSecondButton(WindowRef&, std::int32_t listId) override { return listId == kListMembers; }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t value, std::int32_t event) override {
    selected = value;
    if (event == ElementEvent_RightClick)
      if (const ArmyMemberEntry* m = Win_Army_Member(value)) {
        // The chat input becomes a quote, the name and a space, ready for the text. The row is
        // selected on the other button as well.
        const std::string text = std::string("\"") + Win_Army_Name(m->name) + " ";
        Win_StatusBar_SetChatInput(text.c_str());
      }
    Obj_SetActive(w.object(), 1);
  }

  void OnFrame(WindowRef& w) override { list.Wheel(w); }

  // Goes one step down and tells whether the page was still waiting. The call that reaches 0 makes
  // the page active again and still returns true, so a press in that same call is not acted on.
  bool Waiting(WindowRef& w) {
    if (wait <= 0) return false;
    if (--wait == 0) Obj_SetActive(w.object(), 1);
    return true;
  }

  void OnInputOff(WindowRef& w, std::int32_t id) override {
    // While the wait runs a pressed id is dropped, and AskAgain is called each time to keep the
    // countdown going.
    if (Waiting(w)) {
      AskAgain();
      return;
    }
    if (id != 0) OnPressed(w, id);
  }

  // The slot is tested against the present count, because members can leave after the choice was
  // made.
  const ArmyMemberEntry* Selected() const {
    if (selected < 0 || selected >= Win_Army_MemberCount()) return nullptr;
    return Win_Army_Member(selected);
  }

  void OnPressed(WindowRef& w, std::int32_t id) override;
};

// Null also while another tab is open, which an answer has to expect.
MemberPage* MemberBody() {
  ArmyPage* p = PageBody();
  return p != nullptr && p->tab() == kArmyTabMembers ? static_cast<MemberPage*>(p) : nullptr;
}

// The selected member when the answer may still act: the army is there and the selection too.
const ArmyMemberEntry* AnswerMember(std::int32_t button) {
  // The input is released first, whatever the button. The selection is then read as it is now,
  // since the question passes no member along.
  ReleaseArmyInput();
  MemberPage* page = MemberBody();
  if (button != kMsgBoxOk || !Win_Army_InArmy() || page == nullptr) return nullptr;
  return page->Selected();
}

}  // namespace

void Win_Army_OnRankAnswer(void*, std::int32_t button) {
  const ArmyMemberEntry* m = AnswerMember(button);
  if (m == nullptr) return;
  const std::int32_t id = m->characterId, level = m->level;
  // The button's rules once more, since posts and level may have changed while the question was
  // open.
  if (id != World_GetArmyLeaderId() && id != World_GetArmyViceLeaderId() && level >= kRaiseLevel)
    SendIds(kMsgMemberRank, World_GetPlayerCharId(), id);
}
void Win_Army_OnCommandMemberBAnswer(void*, std::int32_t button) {
  const ArmyMemberEntry* m = AnswerMember(button);
  if (m == nullptr) return;
  const std::int32_t id = m->characterId;
  // Neither the leader nor the present officer can be named; the vice leader can.
  if (id != World_GetArmyLeaderId() && id != World_GetArmyOfficerId()) SendIds(kMsgMemberB, World_GetPlayerCharId(), id);
}
void Win_Army_OnCommandMemberCAnswer(void*, std::int32_t button) {
  const ArmyMemberEntry* m = AnswerMember(button);
  if (m == nullptr) return;
  const std::int32_t id = m->characterId;
  // The leader alone is out of reach here; the vice leader and the officer may be named.
  if (id != World_GetArmyLeaderId()) SendIds(kMsgMemberC, World_GetPlayerCharId(), id);
}

namespace {

void MemberPage::OnPressed(WindowRef& w, std::int32_t id) {
  if (id >= kArmySortName && id <= kArmySortContribution) {
    ArmyWindowData& d = Win_Army_Data();
    const std::int32_t column = id - kArmySortName;
    // Pressing the same column again flips the direction between 1 and 0, and another column
    // starts at 1. Both are kept in Win_Army_Data, so the order outlives the page.
    const std::int32_t direction = column == d.sortColumn ? 1 - d.sortDirection : 1;
    d.sortColumn = column;
    d.sortDirection = direction;
    Resort();
    return;
  }
  const ArmyMemberEntry* m = Selected();
  // Everything below acts on a member, so without a selection the buttons do nothing.
  if (m == nullptr) return;
  const std::int32_t member = m->characterId, level = m->level, rank = m->rank;
  const bool leader = member == World_GetArmyLeaderId(), vice = member == World_GetArmyViceLeaderId();
  // Opens the question and holds the input until its callback releases it. No context is passed,
  // as the callbacks find the member through the selection.
  auto ask = [&](std::int32_t text, MessageBoxCallback callback) {
    Dlg_ShowMessage(MsgBox_OkCancel, 1, Text_GetName(text), nullptr, callback, kMenuArmy);
    HoldArmyInput(w);
  };
  switch (id) {
    case kArmyRank:
      // Leader and vice leader are passed over silently, while a level below 30 is explained in
      // the chat.
      if (leader || vice) return;
      if (level < kRaiseLevel) {
        Win_Chat_ShowSystemMessageId(20445);
        return;
      }
      ask(20402, &Win_Army_OnRankAnswer);
      break;
    case kArmyMemberC:
      if (!leader) ask(20403, &Win_Army_OnCommandMemberCAnswer);
      break;
    case kArmyMemberB:
      if (member != World_GetArmyOfficerId()) ask(21427, &Win_Army_OnCommandMemberBAnswer);
      break;
    case kArmyRaise:
    case kArmyLower: {
      const bool raise = id == kArmyRaise;
      // Raising works from rank 0 or 1, so rank 1 may go up and rank 2 may not, and it excludes
      // the leader and the vice leader. Lowering needs a rank above 0 and excludes the leader
      // alone.
      if (raise ? (rank >= 2 || leader || vice) : (rank <= 0 || leader)) return;
      std::uint8_t p[8];
      StoreLe32(p, static_cast<std::uint32_t>(member));
      StoreLe32(p + 4, raise ? 1u : 0u);
      // This command asks no question first. The number behind the member's id is 1 for raising
      // and 0 for lowering.
      SendArmy(kMsgMemberCommand, p, sizeof p, false);
      // The wait keeps further presses from sending the command again at once.
      wait = kMemberWaitFrames;
      AskAgain();
      break;
    }
    default: break;
  }
}

// ---- tab 13: the list of all armies ----

struct ListPage : ArmyPage {
  ListPage() : ArmyPage(kArmyTabList) {}
  TradeList list;
  std::int32_t selected = -1;

  void Build(WindowRef& w) override {
    // Set before the list is built, so that it opens on the rows already loaded. Starting at 0
    // with rows from 100 on loaded would make Win_Army_PageList ask for the first page again.
    list.position = std::max(0, Win_Army_Data().firstIndex);
    list.Build(w, kListArmies, 36, 116, 1, kListCells, 290, 21, std::max(0, Win_Army_Data().total));
  }
  // The total can change with each page that arrives; a negative one counts as no rows.
  void Refresh() { list.SetRows(std::max(0, Win_Army_Data().total)); }

  void Draw(WindowRef& w) override {
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\armyListBG.SHP", 32, 86, 0);
    Text(w, Text_GetName(20382), 36, 90, 114, 19, 9);
    Text(w, Text_GetName(20383), 152, 90, 40, 19, 9);
    Text(w, Text_GetName(20384), 194, 90, 40, 19, 9);
    Text(w, Text_GetName(20385), 236, 90, 89, 19, 9);
    char total[128];
    Text_FormatSafe(total, sizeof total, Text_GetName(20433), {Win_Army_Data().total});
    Text(w, total, 30, 470, 200, 19, 9, kAlignLeft);
  }

  // Maps a row of the whole list to the loaded part: with firstIndex 100, row 105 gives d.rows[5]
  // and row 90 gives null. The difference is taken in 64 bits, since firstIndex comes from the
  // server and could overflow a 32-bit subtraction.
  static const ArmyListEntry* Loaded(std::int32_t row) {
    const ArmyWindowData& d = Win_Army_Data();
    const std::int64_t at = static_cast<std::int64_t>(row) - d.firstIndex;
    return at >= 0 && at < kArmyListRows ? &d.rows[at] : nullptr;
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t value) override {
    const ArmyListEntry* e = Loaded(value);
    // Rows outside the loaded part stay blank until their page arrives.
    if (e == nullptr) return;
    const std::string leader = Win_Army_Name(e->leader), vice = Win_Army_Name(e->viceLeader);
    if (!leader.empty() && Menu_IsMouseOverElement(cell)) {
      Menu_FillBox(cell->x, cell->y, cell->x + 290, cell->y + 20, cell->plane, Win_Util_PulseColour());
      char tip[128];
      if (vice.empty())
        Text_FormatSafe(tip, sizeof tip, "%s:%s", {Text_GetName(20366), leader.c_str()});
      else
        Text_FormatSafe(tip, sizeof tip, "%s:%s#%s:%s",
                        {Text_GetName(20366), leader.c_str(), Text_GetName(20367), vice.c_str()});
      // One line puts the box 25 pixels above the row; the vice leader's line adds 16, which makes
      // 41.
      ItemText_DrawLabelBox(1, 0, cell->x + 145, cell->y - (vice.empty() ? 25 : 41), tip, cell->plane + 1, 9);
    }
    const std::uint16_t first = e->firstNumber;
    Menu_DrawTextDefault(cell, Win_Army_Name(e->name), 1, 0, 114, 19, 1, 0, 1, 0, kAlignLeft, 0);
    Menu_DrawTextDefault(cell, Decimal(first).c_str(), 116, 0, 40, 19, 1, 0, 1, 0, kAlignCentre, 0);
    Menu_DrawTextDefault(cell, Decimal(e->secondNumber).c_str(), 158, 0, 40, 19, 1, 0, 1, 0, kAlignCentre, 0);
    Menu_DrawTextDefault(cell, World_GetForceName(e->force), 205, 0, 80, 19, 1, 0, 1, 0, kAlignCentre, 0);
  }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t value, std::int32_t) override {
    selected = value;
    // Any event on a loaded row starts a whisper to that army's leader, if a leader is named.
    if (const ArmyListEntry* e = Loaded(value)) {
      const std::string leader = Win_Army_Name(e->leader);
      if (!leader.empty()) Win_StatusBar_SetChatInput(("\"" + leader + " ").c_str());
    }
    Obj_SetActive(w.object(), 1);
  }

  void OnFrame(WindowRef& w) override {
    // The position is compared with the loaded part on every frame, so no scroll event has to
    // trigger the paging.
    Win_Army_PageList();
    list.Wheel(w);
  }
};

// ---- tab 14: the board ----

struct BoardPage : ArmyPage {
  BoardPage() : ArmyPage(kArmyTabBoard) {}
  TradeList lines;
  // Settled in Build and used again by Draw, so the field and the picture behind it appear
  // together.
  bool posting = false;
  // Null for members who may not post; OnFrame then leaves the keyboard alone.
  SceneObject* edit = nullptr;

  void Build(WindowRef& w) override {
    lines.Build(w, kListBoard, 37, 159, 1, kArmyBoardLines, 288, 18, kArmyBoardLines);
    // Posting needs an army of level 2 and the post of leader or vice leader. Everyone else gets
    // the lines without field and button.
    posting = World_GetArmyLevel() >= 2 && (Win_Army_PlayerLeads() || Win_Army_PlayerIsVice());
    if (!posting) return;
    ArmyWindowData& d = Win_Army_Data();
    // The text lives in the shared data, from where Post sends it. The limit is one less than the
    // buffer, which leaves room for the terminator.
    edit = w.Add({.x = 42, .y = 473, .width = 240, .height = 15, .id = kArmyPostArea, .kind = ControlKind::EditBox,
                  .colour = 1, .buffer = d.postBuffer, .maxChars = kArmyPostBytes - 1});
    Trade_AddPressedButton(w, 288, 466, kArmyPost, kArmyCaptions);
    // The post line takes the keyboard from whatever held it (the chat input).
    if (EditGroup* g = w.editGroup()) {
      Menu_SetActiveEditGroup(g);
      Menu_ActivateEditGroup(edit, g);
    }
  }

  void Draw(WindowRef& w) override {
    Text(w, Text_GetName(20387), 30, 84, 320, 16, 9);
    const std::int32_t kind = World_GetArmyStatusKind();
    // Kinds 1 to 7 take the texts 20523 to 20529; with any other kind the status line is left out.
    if (kind >= 1 && kind <= 7) {
      char status[128];
      Text_FormatSafe(status, sizeof status, Text_GetName(20388),
                      {Text_GetName(20522 + kind), World_GetArmyStatusArg1(), World_GetArmyStatusArg2()});
      Text(w, status, 30, 109, 320, 16, 9);
    }
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\armyMsgBoard.SHP", 33, 132, 0);
    Text(w, Text_GetName(20386), 138, 132, 102, 27, 9);
    if (posting) Menu_DrawShapeFile(w.object(), "Shape\\Menu\\Edit5.SHP", 40, 472, 0);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t value) override {
    if (value < 0 || value >= kArmyBoardLines) return;
    // A stored line may fill its whole width without a terminator, so the copy has one more byte
    // that stays zero.
    char line[kArmyBoardLineBytes + 1] = {};
    std::memcpy(line, Win_Army_Data().board[value], kArmyBoardLineBytes);
    Menu_DrawTextDefault(cell, line, 4, 0, 284, 16, 1, 0, 1, 0, kAlignLeft, 3);
  }

  // While the page takes input its post line keeps the keyboard; a press on the line takes it
  // back from another group, and while another group holds it the line takes no keys.
  void OnFrame(WindowRef& w) override {
    lines.Wheel(w);
    EditGroup* g = edit != nullptr ? w.editGroup() : nullptr;
    if (g == nullptr) return;
    // The tested area starts one pixel inside the field's left and top edges, 43 and 474 for a
    // field at 42 and 473.
    if ((g_InputState.mouse & (1u << 16)) != 0 && Menu_IsMouseInRect(w.x() + 43, w.y() + 474, 239, 14))
      Menu_SetActiveEditGroup(g);
    Menu_ActivateEditGroup(edit, g);
  }

  void Post() {
    ArmyWindowData& d = Win_Army_Data();
    // An empty line sends nothing, whether by key or by button.
    if (d.postBuffer[0] == 0) return;
    std::uint8_t m[4 + kArmyPostBytes] = {};
    StoreLe32(m, static_cast<std::uint32_t>(World_GetPlayerCharId()));
    std::memcpy(m + 4, d.postBuffer, kArmyPostBytes);
    // The last byte is forced to zero, so the text ends inside the message even if the buffer was
    // full.
    m[sizeof m - 1] = 0;
    SendArmy(kMsgBoardPost, m, sizeof m);
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t key) override {
    // 13 is the carriage return; it and 141 send the post just as the button does. Other keys
    // return 1 without posting.
    if (key != 13 && key != 141) return 1;
    Post();
    return 254;
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kArmyPost) Post();
  }
};

// ---- tab 15: the channels ----

struct ChannelPage : ArmyPage {
  ChannelPage() : ArmyPage(kArmyTabChannels) {}
  ListOptionRecord* record = nullptr;
  // The grid is given the address of this field and of record, so the page object has to stay in
  // place while the grid uses them.
  std::int32_t position = 0;
  std::int32_t selected = -1;

  void Build(WindowRef& w) override {
    w.Add({.x = 36, .y = 116, .width = 307, .height = 34, .kind = ControlKind::CellGrid, .listId = kListChannels,
           .columns = 1, .rows = kChannelCells, .rowCount = World_CountArmyChannels(), .scrollBar = false,
           .position = &position, .outRecord = &record});
    // Two pixels under the last channel row, which otherwise it touches.
    if (Win_Army_PlayerLeads() && World_GetArmyLevel() != 0) Trade_AddPressedButton(w, 288, 468, kArmyChannelCommand, kArmyCaptions);
    ArmyWindowData& d = Win_Army_Data();
    // The stamp limits the requests: coming back to this tab within kArmyRefreshFrames frames
    // sends nothing.
    if (FrameNow() - d.channelStamp > kArmyRefreshFrames) {
      SendOne(kMsgChannelRefresh, 0);
      d.channelStamp = FrameNow();
    }
  }

  void Draw(WindowRef& w) override {
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\armyChannelListBG1.SHP", 32, 86, 0);
    Text(w, Text_GetName(20822), 36, 90, 121, 19, 9);
    Text(w, Text_GetName(20823), 159, 90, 121, 19, 9);
    Text(w, Text_GetName(20824), 282, 90, 61, 19, 9);
    // The backgrounds are drawn for all ten rows, used or not. Their distance of 34 matches the
    // grid's row height.
    for (std::int32_t i = 0; i < kChannelCells; ++i)
      Menu_DrawShapeFile(w.object(), "Shape\\Menu\\armyChannelListBG2.SHP", 32, 114 + 34 * i, 0);
    char count[128];
    Text_FormatSafe(count, sizeof count, Text_GetName(20825), {World_CountArmyChannels(), kChannelCells});
    Text(w, count, 32, 470, 200, 19, 9, kAlignLeft);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t value) override {
    // An entry starts with four bytes that OnPressed sends back to the server; the force is at 4
    // and the two names at 5 and 20.
    const std::uint8_t* e = World_GetArmyChannel(value);
    if (e == nullptr || value >= World_CountArmyChannels()) return;
    if (value == selected) Menu_FillBox(cell->x, cell->y, cell->x + 307, cell->y + 32, cell->plane, Win_Util_PulseColour());
    const std::uint32_t colour = Menu_IsCellPressed(cell) ? 5 : 1;
    Menu_DrawTextDefault(cell, Win_Army_Name(reinterpret_cast<const char*>(e + 5)), 0, 0, 121, 32, 1, 0, colour, 0,
                         kAlignCentre, 0);
    Menu_DrawTextDefault(cell, Win_Army_Name(reinterpret_cast<const char*>(e + 20)), 123, 0, 121, 32, 1, 0, colour, 0,
                         kAlignCentre, 0);
    Menu_DrawTextDefault(cell, World_GetForceName(e[4]), 246, 0, 61, 32, 1, 0, colour, 0, kAlignCentre, 0);
  }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t value, std::int32_t) override {
    selected = value;
    Obj_SetActive(w.object(), 1);
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    // The selection is an index from an earlier click, so it is tested against the present number
    // of channels.
    if (id != kArmyChannelCommand || selected < 0 || selected >= World_CountArmyChannels()) return;
    const std::uint8_t* e = World_GetArmyChannel(selected);
    // The player's id goes to 1 and the first four bytes of the channel to 5. The eight bytes
    // after them stay zero.
    std::uint8_t m[17] = {};
    m[0] = 22;
    StoreLe32(m + 1, static_cast<std::uint32_t>(World_GetPlayerCharId()));
    std::memcpy(m + 5, e, 4);
    SendArmy(kMsgChannelCommand, m, sizeof m);
  }
};

// ---- the main window ----

struct ArmyMain : TradeWindow {
  ArmyMain() : TradeWindow({.drag = true}) {}
  // Held as a handle and not as a pointer, so a page that is already gone is found as null.
  ObjectHandle page = 0;
  std::int32_t tab = 0;

  void Build(WindowRef& w) override {
    for (const TabPlace& t : kTabs)
      w.Add({.x = t.x, .y = 48, .width = t.width, .height = 24, .id = t.id, .shape = -1, .soundId = 4});
    Menu_AddCloseButton(w.object(), 1, nullptr);
  }

  void Draw(WindowRef& w) override {
    // Also done in OnFrame; here it puts the page in place whenever the window draws.
    FollowMain(w);
    // The open page's highlight lies behind the captions, as the buttons draw theirs after it.
    for (const TabPlace& t : kTabs)
      if (t.id == tab) Menu_DrawShapeFile(w.object(), t.highlight, 18, 43, 0);
    // The captions from the list tab on stand 2 pixels further left, so the list's 159 becomes
    // 157.
    for (const TabPlace& t : kTabs)
      w.Text(Text_GetName(t.text), t.x - (t.id >= kArmyTabList ? 2 : 0), 48, t.width, 24, 1, 9);
    w.Text(Text_GetName(20364), 98, 5, 184, 30, 0, 9);
  }

  // The page lies over the window wherever it is dragged or centred.
  void FollowMain(WindowRef& w) const {
    if (SceneObject* p = Obj_FromHandle(page)) Menu_SetPos(p, Menu_GetX(w.object()), Menu_GetY(w.object()));
  }
  void OnFrame(WindowRef& w) override { FollowMain(w); }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kArmyClose) {
      w.Close();
      return;
    }
    if (id < kArmyTabInfo || id > kArmyTabChannels) return;
    // Without an army Win_Army_Open has already opened the list page, so pressing its tab does
    // nothing and the other tabs give the notice.
    if (Win_Army_InArmy())
      Win_Army_SwitchPage(id);
    else if (id != kArmyTabList)
      Win_Chat_ShowSystemMessageId(kNoTabText);
  }

  void OnDestroy(WindowRef&) override {
    // The page is a window of its own, so it has to be closed along with this one.
    if (SceneObject* p = Obj_FromHandle(page)) ElementView(p).lifeState() = MenuWindow_Closing;
    page = 0;
    tab = 0;
  }
};

ArmyMain* MainBody() {
  SceneObject* m = MainWindow();
  // The cast is checked, so a window of another kind under this menu number gives null.
  return m != nullptr ? dynamic_cast<ArmyMain*>(Trade_GetWindow(m)) : nullptr;
}

ArmyPage* PageBody() {
  SceneObject* p = Win_Army_Page();
  return p != nullptr ? dynamic_cast<ArmyPage*>(Trade_GetWindow(p)) : nullptr;
}

std::unique_ptr<ArmyPage> MakePage(std::int32_t tab) {
  switch (tab) {
    case kArmyTabInfo: return std::make_unique<InfoPage>();
    case kArmyTabMembers: return std::make_unique<MemberPage>();
    case kArmyTabList: return std::make_unique<ListPage>();
    case kArmyTabBoard: return std::make_unique<BoardPage>();
    case kArmyTabChannels: return std::make_unique<ChannelPage>();
    // No page for an unknown tab; Win_Army_SwitchPage then leaves the window without one.
    default: return nullptr;
  }
}

}  // namespace

SceneObject* Win_Army_Page() {
  ArmyMain* m = MainBody();
  return m != nullptr ? Obj_FromHandle(m->page) : nullptr;
}

std::int32_t Win_Army_OpenTab() {
  ArmyMain* m = MainBody();
  // The page is looked up as well, because the stored number stays set when the page itself has
  // gone.
  return m != nullptr && Win_Army_Page() != nullptr ? m->tab : 0;
}

void Win_Army_SwitchPage(std::int32_t tab) {
  SceneObject* main = MainWindow();
  ArmyMain* m = MainBody();
  if (main == nullptr || m == nullptr) return;
  SceneObject* open = Obj_FromHandle(m->page);
  // Pressing the tab that is open keeps its page, and with it the selection and the scroll
  // position.
  if (open != nullptr && m->tab == tab) return;
  if (open != nullptr) ElementView(open).lifeState() = MenuWindow_Closing;
  // Cleared before the new page is built, so a failure leaves tab 0 and no handle to the page that
  // is closing.
  m->page = 0;
  m->tab = 0;
  std::unique_ptr<ArmyPage> body = MakePage(tab);
  if (body == nullptr) return;
  // The page takes the window's corner and plane at a size of 1 by 1, as its drawing is placed
  // from that corner. The board names its post field as the one to focus.
  const WindowLayout layout{.x = Menu_GetX(main), .y = Menu_GetY(main), .width = 1, .height = 1, .plane = main->plane,
                            .framed = false, .focusedEdit = tab == kArmyTabBoard ? kArmyPostArea : 0};
  SceneObject* page = Trade_BuildWindow(layout, std::move(body));
  if (page == nullptr) return;
  m->page = Obj_GetHandle(page);
  m->tab = tab;
}

std::int32_t Win_Army_SelectedMember() {
  MemberPage* p = MemberBody();
  return p != nullptr ? p->selected : -1;
}

void Win_Army_SelectMember(std::int32_t index) {
  // The index is a member slot and is stored untested; Selected checks it when a command needs the
  // member.
  if (MemberPage* p = MemberBody()) p->selected = index;
}

namespace {
ListPage* ListBody() {
  ArmyPage* p = PageBody();
  return p != nullptr && p->tab() == kArmyTabList ? static_cast<ListPage*>(p) : nullptr;
}
}  // namespace

std::int32_t Win_Army_ListPosition() {
  ListPage* p = ListBody();
  return p != nullptr ? p->list.position : -1;
}

void Win_Army_SetListPosition(std::int32_t position) {
  ListPage* p = ListBody();
  if (p == nullptr) return;
  p->list.position = position;
  // The scroll bar holds a position of its own, so it is moved along if the list has one. Its
  // length is passed back unchanged.
  if (p->list.record != nullptr && p->list.record->scrollBar != nullptr) {
    SceneObject* bar = p->list.record->scrollBar;
    Obj_SetScroll(bar, Obj_GetScrollLength(bar), position, kListCells, 1, 0);
  }
}

void Win_Army_PageList() {
  ListPage* p = ListBody();
  if (p == nullptr) return;
  ArmyWindowData& d = Win_Army_Data();
  // Widened to 64 bits so that the sums below cannot overflow, whatever index the server sent.
  const std::int64_t pos = p->list.position, f = d.firstIndex;
  // Asks when the view starts before the loaded part or reaches past its end. The pending mark
  // allows one such request at a time until the page arrives; without it the frames in between
  // would each send another.
  if ((pos < f || (pos + kListCells > f + kArmyListRows && pos != 0)) && !d.pending) {
    // Rounded down to the start of a page, then moved on by half a page if the view crosses that
    // page's end. With pages of 100 rows, for instance, position 90 shows 90 to 105, but a page
    // from 0 ends at 99, so the rows from 50 are asked for.
    std::int64_t first = pos / kArmyListRows * kArmyListRows;
    if (pos + kListCells > first + kArmyListRows) first += kArmyListRows / 2;
    SendListRequest(static_cast<std::int32_t>(first));
    d.pending = true;
  }
  const std::int32_t now = FrameNow();
  // Renews the loaded part at fixed frames. If the paging above has just sent a request, the stamp
  // equals the present frame and no second one follows.
  if (now != 0 && now % kArmyRefreshFrames == 0 && now != d.listStamp) SendListRequest(d.firstIndex);
}

void Win_Army_RefreshMemberList() {
  // While another tab is open nothing has to be done, since Build sorts afresh when the member
  // page comes back.
  if (MemberPage* p = MemberBody()) p->Resort();
}

void Win_Army_RefreshPrivileges() {
  ArmyPage* p = PageBody();
  // The tab number is tested before the cast, as other pages have no privilege list.
  if (p != nullptr && p->tab() == kArmyTabInfo && Win_Army_InArmy()) static_cast<InfoPage*>(p)->Refresh();
}

void Win_Army_RefreshListPage() {
  if (ListPage* p = ListBody()) p->Refresh();
}

void* Win_Army_Open(void*) {
  std::int32_t width = kArmyFrameWidth, height = kArmyFrameHeight;
  Menu_ShapeSize(kArmyFrame, &width, &height);
  const WindowLayout layout{.x = 45, .y = 45, .width = width, .height = height, .plane = 396, .framed = false};
  SceneObject* w = Trade_OpenWindow<ArmyMain>(layout);
  if (w == nullptr) return nullptr;
  w->shapeId = w->firstShapeId = Shape_LookupName(kArmyFrame);
  ArmyWindowData& d = Win_Army_Data();
  // Text left from an earlier visit is dropped before the board page can show it.
  d.postBuffer[0] = 0;
  // The registry has not stored the window yet: the first page is built against it directly.
  ArmyMain* m = dynamic_cast<ArmyMain*>(Trade_GetWindow(w));
  const std::int32_t tab = Win_Army_InArmy() ? kArmyTabInfo : kArmyTabList;
  if (m != nullptr) {
    std::unique_ptr<ArmyPage> body = MakePage(tab);
    const WindowLayout pageLayout{.x = 45, .y = 45, .width = 1, .height = 1, .plane = 396, .framed = false};
    if (SceneObject* page = Trade_BuildWindow(pageLayout, std::move(body))) {
      m->page = Obj_GetHandle(page);
      m->tab = tab;
    }
  }
  // Posts that arrived while the window was closed are already in the lines, so the records are
  // inserted only into an empty board; otherwise they would appear twice.
  if (Win_Army_BoardEmpty()) {
    for (std::int32_t i = 3; i >= 0; --i) {
      ArmyBoardPost post;
      if (const std::uint8_t* r = World_GetArmyExtraRecord(i)) {
        std::memcpy(&post, r, sizeof post);
        Win_Army_InsertBoardPost(post);
      }
    }
  }
  // Asks when no total is known yet or the last request is older than kArmyRefreshFrames frames. A
  // quick reopening makes do with the rows at hand.
  if (d.total == 0 || FrameNow() - d.listStamp > kArmyRefreshFrames) SendListRequest(d.firstIndex);
  return w;
}

void Win_Army_Close(void* instance) {
  auto* w = static_cast<SceneObject*>(instance);
  if (w == nullptr) return;
  ElementView(w).lifeState() = MenuWindow_Closing;
  // The page is reached through the object passed in and not through the registry, so closing does
  // not depend on what the registry holds at that moment.
  if (ArmyMain* m = dynamic_cast<ArmyMain*>(Trade_GetWindow(w)))
    if (SceneObject* p = Obj_FromHandle(m->page)) ElementView(p).lifeState() = MenuWindow_Closing;
}

void Win_Army_RegisterWindows() { Menu_SetWindowFunctions(kMenuArmy, &Win_Army_Open, &Win_Army_Close); }

namespace {
// Menu 7 opens the army window from the start of every program that links the client's handlers
// (the army messages refresh it, so they bring this file along).
struct ArmyWindowRegistrar {
  ArmyWindowRegistrar() { Win_Army_RegisterWindows(); }
};
const ArmyWindowRegistrar g_armyWindowRegistrar;
}  // namespace
