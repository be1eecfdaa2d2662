// The chat-room window, menu 13, and its four pages (create, room list, invite, members); the
// state it shows is chat_rooms.cpp's.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/windows/character/chat_rooms.h"
#include "client/windows/character/portrait_services.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/game_state_access.h"
#include "client/world/pulse.h"
#include "client/world/status_bar.h"
#include "client/world/world_objects.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_names.h"

namespace {

// Draws the room window and at most one page window laid over its message list; both read the
// single ChatRoomState that the requests and server messages change. A click ends in OnInputOff,
// which opens a page or calls a Win_ChatRoom request. Changes come back through
// Win_ChatRoom_WindowChanged, which closes a page that no longer fits and then refreshes buttons,
// lines and lists. g_pageHandle and g_pageKind tell which page is up; code that closes a page on
// the room's behalf clears them first, so that the page's OnDestroy does not report back.
constexpr std::int32_t kRoomClose = 4, kRoomNotice = 18, kRoomLeaveButton = 15, kRoomPageFirstButton = 11;
constexpr std::int32_t kRoomVisibleLines = 24, kRoomLineHeight = 16, kRoomMessageList = 1;
constexpr std::int32_t kRoomPageOk = 1, kRoomPageCancel = 2, kRoomPageRefresh = 17, kRoomOptionBox = 16;
constexpr std::int32_t kRoomNameBox = 31, kRoomCapacityBox = 32;
constexpr std::int32_t kRoomListCells = 2, kRoomMemberCells = 3, kRoomFriendCells = 4;
// Pairs a control id with the id of its caption text. The notice button has no entry, because
// RoomWindow::Draw labels it just while the notice is lit.
constexpr TradeCaption kRoomCaptions[] = {{11, 20067}, {12, 20068}, {13, 20069}, {14, 20070}, {15, 20164},
                                          {kRoomPageOk, 16}, {kRoomPageCancel, 17}, {kRoomPageRefresh, 20163}};
constexpr std::uint16_t kMsgAskFriends = 3069, kMsgNoticeSeen = 3241;
constexpr std::uint32_t kRoomGreyFriend = 33808;
// Characters OnEditKey refuses in a room name; the last one in the string is a space.
constexpr char kRefusedInName[] = "~`!@#$%^&*()=+{}\\|/?:;\"'<>, ";

ChatRoomState& RoomWindowState() { return Win_ChatRoom_State(); }

struct RoomPageWindow;
// The page shown under the window (one at a time; by handle, so a page a scene reset took is
// simply gone) and its kind 1..4.
ObjectHandle g_pageHandle = 0;
std::int32_t g_pageKind = 0;
// Resolves the handle anew at each call, so no page pointer is kept between frames. When the
// object is gone or has no window body, the handle and the kind are cleared together and the
// caller gets null.
SceneObject* RoomPageObject() {
  SceneObject* page = g_pageHandle != 0 ? Obj_FromHandle(g_pageHandle) : nullptr;
  if (page == nullptr || Menu_GetWindowBody(page) == nullptr) {
    g_pageHandle = 0;
    g_pageKind = 0;
    return nullptr;
  }
  return page;
}

void RoomPageClosed();
void RoomShowPage(std::int32_t kind);
void RoomClosePageWindow(SceneObject* page) {
  WindowRef ref(page, Menu_GetWindowBody(page));
  ref.Close();
}

std::uint32_t RoomWindowOwnId() { return static_cast<std::uint32_t>(World_GetPlayerCharId()); }

void RoomDrawMemberCell(SceneObject* cell, std::int32_t row, bool selected) {
  const ChatRoomState& s = RoomWindowState();
  if (row < 0 || row >= static_cast<std::int32_t>(s.members.size())) return;
  const ChatRoomMember& m = s.members[static_cast<std::size_t>(row)];
  if (selected) Menu_FillBox(cell->x, cell->y, cell->x + cell->collideX2 - 1, cell->y + 15, cell->plane, Win_Util_PulseColour());
  // The player's own name takes colour 7 even when he is the host, because that test comes first;
  // the host is 3 and other members are 1.
  const std::uint32_t colour = m.id == RoomWindowOwnId() ? 7 : m.id == s.hostId ? 3 : 1;
  Menu_DrawTextDefault(cell, m.name, 0, 0, cell->collideX2, 16, 1, 0, colour, 2, kAlignCentre, 0);
}

struct RoomPageWindow : TradeWindow {
  explicit RoomPageWindow(std::int32_t kind) : TradeWindow({.drag = false}), kind(kind) {}
  std::int32_t kind;
  // Bound to the check box by address and handed to Win_ChatRoom_Create as its option; the box
  // starts ticked.
  std::int32_t option = 1;
  // Row numbers, with -1 for nothing chosen. `selected` is compared with the present list size
  // before use, since an answer may have replaced the list after the click.
  std::int32_t selected = -1, selectedFriend = -1;
  TradeList rooms, members, friends;
  ListOptionRecord* roomRecord = nullptr;
  std::int32_t roomScroll = 0, memberScroll = 0, friendScroll = 0;
  // Slot 0 is the rooms, 1 the members, 2 the friends. A slot stays null when this kind of page
  // has no such list, and Refresh and OnFrame skip it.
  ListOptionRecord* lists[3] = {};
  // Set on the first frame, so that a page sends its opening request at most once.
  bool asked = false;

  // The bar comes first because the list record is created with it; the 21 cells and the row count
  // then go onto that record. The bar receives the address of a scroll member, so two lists on one
  // page need two different members.
  ListOptionRecord* AddList(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t width, std::int32_t barX,
                            std::int32_t* scroll, std::int32_t rows) {
    SceneObject* bar = Menu_AddScrollBar(w.object(), 1, rows, 21, scroll, 336 - 28, 0, 16, barX, kind == 3 ? 26 : 4);
    ListOptionRecord* r = Menu_CreateListData(id, bar, Text_GetWave(4), 0, &Menu_DriverCellCallback);
    Menu_AddGridCells(w.object(), r, 21, 1, x, 26, width, 16, width, 16);
    Menu_SetListRows(r, rows, nullptr, nullptr, nullptr);
    return r;
  }

  void Build(WindowRef& w) override {
    ChatRoomState& s = RoomWindowState();
    switch (kind) {
      case 1:
        // The capacity starts at 50 whenever the page opens. The name is not reset: the box edits
        // the shared state directly, so text left by a cancelled page shows again.
        std::strcpy(s.capacityEdit, "50");
        Trade_AddPressedButton(w, 240, 80, kRoomPageCancel, kRoomCaptions);
        Trade_AddPressedButton(w, 175, 80, kRoomPageOk, kRoomCaptions);
        w.Add({.x = 192, .y = 47, .width = 15, .height = 14, .id = kRoomOptionBox, .kind = ControlKind::CheckBox,
               .value = &option, .mask = 1});
        w.Add({.x = 118, .y = 14, .width = 170, .height = 14, .id = kRoomNameBox, .kind = ControlKind::EditBox,
               .colour = 1, .buffer = s.nameEdit, .maxChars = 20});
        w.Add({.x = 110, .y = 48, .width = 40, .height = 14, .id = kRoomCapacityBox, .kind = ControlKind::EditBox,
               .colour = 1, .buffer = s.capacityEdit, .maxChars = 2});
        break;
      case 2:
        // The old list is dropped here, so the page stays empty until Win_ChatRoom_OnList stores
        // an answer to the request sent on the first frame.
        s.rooms.clear();
        Trade_AddPressedButton(w, 240, 365, kRoomPageCancel, kRoomCaptions);
        Trade_AddPressedButton(w, 175, 365, kRoomPageOk, kRoomCaptions);
        Trade_AddPressedButton(w, 10, 365, kRoomPageRefresh, kRoomCaptions);
        lists[0] = AddList(w, kRoomListCells, 4, 282, 289, &roomScroll, 0);
        break;
      case 3:
        Trade_AddPressedButton(w, 240, 363, kRoomPageCancel, kRoomCaptions);
        // OK is enabled by the host status at the time of building. The click path tests that
        // status again, since the host can change while the page is open.
        Menu_EnableElement(Trade_AddPressedButton(w, 175, 363, kRoomPageOk, kRoomCaptions), Win_ChatRoom_IsHost());
        lists[1] = AddList(w, kRoomMemberCells, 4, 135, 139, &memberScroll, static_cast<std::int32_t>(s.members.size()));
        lists[2] = AddList(w, kRoomFriendCells, 155, 134, 289, &friendScroll, World_CountFriendRows());
        break;
      case 4:
        Trade_AddPressedButton(w, 240, 365, kRoomPageCancel, kRoomCaptions);
        Menu_EnableElement(Trade_AddPressedButton(w, 175, 365, kRoomPageOk, kRoomCaptions), Win_ChatRoom_IsHost());
        lists[1] = AddList(w, kRoomMemberCells, 4, 282, 289, &memberScroll, static_cast<std::int32_t>(s.members.size()));
        break;
      default: break;
    }
  }

  // Hands over just the row counts. DrawCell reads names and numbers from the state at draw time,
  // so a change that keeps the counts needs no call.
  void Refresh() {
    const ChatRoomState& s = RoomWindowState();
    if (lists[0] != nullptr) Menu_SetListRows(lists[0], static_cast<std::int32_t>(s.rooms.size()), nullptr, nullptr, nullptr);
    if (lists[1] != nullptr) Menu_SetListRows(lists[1], static_cast<std::int32_t>(s.members.size()), nullptr, nullptr, nullptr);
    if (lists[2] != nullptr) Menu_SetListRows(lists[2], World_CountFriendRows(), nullptr, nullptr, nullptr);
  }

  void Draw(WindowRef& w) override {
    auto label = [&](std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
      w.Text(Text_GetName(id), x, y, width, height, 1, 9);
    };
    switch (kind) {
      case 1: {
        label(20079, 8, 8, 104, 26);
        label(20080, 25, 42, 70, 26);
        label(20081, 223, 46, 59, 19);
        w.Text(Win_ChatRoom_Format(20082, {"1000"}).c_str(), 4, 78, 171, 29, 1, 9);
        // The tick is a separate picture at the check box's own position; moving the box in Build
        // means moving it here too.
        if (option) Menu_DrawShapeFile(w.object(), "Shape\\Menu\\check.shp", 192, 47, 0);
        break;
      }
      case 2:
        label(20079, 4, 4, 194, 15);
        label(20080, 200, 4, 85, 15);
        label(20083, 65, 365, 115, 26);
        break;
      case 3:
        label(20084, 4, 4, 142, 15);
        label(20085, 148, 4, 155, 15);
        label(20086, 4, 363, 180, 28);
        break;
      case 4:
        label(20084, 4, 4, 282, 15);
        label(20088, 4, 363, 180, 28);
        break;
      default: break;
    }
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t row) override {
    const ChatRoomState& s = RoomWindowState();
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    if (listId == kRoomListCells) {
      // The list can shrink while a cell still carries an old row number, so the row is checked
      // before the record is read.
      if (row < 0 || row >= static_cast<std::int32_t>(s.rooms.size())) return;
      const ChatRoomRecord& r = s.rooms[static_cast<std::size_t>(row)];
      if (row == selected) Menu_FillBox(cell->x, cell->y, cell->x + 281, cell->y + 15, cell->plane, Win_Util_PulseColour());
      const std::uint32_t c = pressed ? 5 : 1;
      Menu_DrawTextDefault(cell, r.name, 0, 0, 194, 16, 1, 0, c, 2, kAlignCentre, 0);
      char counts[24];
      std::snprintf(counts, sizeof counts, "%d/%d", r.shownFirst, r.shownSecond);
      Menu_DrawTextDefault(cell, counts, 196, 0, 86, 16, 1, 0, c, 2, kAlignCentre, 0);
    } else if (listId == kRoomMemberCells) {
      RoomDrawMemberCell(cell, row, row == selected);
    } else if (listId == kRoomFriendCells) {
      if (row < 0 || row >= World_CountFriendRows()) return;
      if (row == selectedFriend) Menu_FillBox(cell->x, cell->y, cell->x + 133, cell->y + 15, cell->plane, Win_Util_PulseColour());
      // A friend whose row value is 0 is drawn grey whether pressed or not, and OnCell refuses to
      // select that row.
      const std::uint32_t c = World_GetFriendRowValue(row) == 0 ? kRoomGreyFriend : pressed ? 5 : 1;
      Menu_DrawTextDefault(cell, World_GetFriendRowName(row), 0, 0, 134, 16, 1, 0, c, 2, kAlignCentre, 0);
    }
  }

  void OnCell(WindowRef&, std::int32_t listId, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click) return;
    if (listId == kRoomFriendCells) {
      if (World_GetFriendRowValue(row) != 0) selectedFriend = row;
    } else if (listId == kRoomMemberCells) {
      const ChatRoomState& s = RoomWindowState();
      // On the members page the player's own row cannot be chosen, so OK has no way to aim at him.
      // On the invite page a click on a member merely moves the highlight, because OK there uses
      // selectedFriend.
      if (kind == 4 && row >= 0 && row < static_cast<std::int32_t>(s.members.size()) &&
          s.members[static_cast<std::size_t>(row)].id == RoomWindowOwnId())
        return;
      selected = row;
    } else {
      selected = row;
    }
  }

  void OnFrame(WindowRef& w) override {
    if (!asked) {
      asked = true;
      if (kind == 2) Win_ChatRoom_SendList(0);
      // The friend rows are kept outside this window; Win_ChatRoom_RefreshMembers has the open
      // page count them again.
      if (kind == 3) {
        const std::uint32_t zero = 0;
        Win_Base_Send(kMsgAskFriends, Net_NextSerial(), &zero, 4);
      }
    }
    for (ListOptionRecord* l : lists)
      if (l != nullptr) Menu_WheelScrollList(w.object(), l);
    if (kind == 1) KeepKeyboard(w);
  }

  // The create page's boxes: a press on either gives their group the keyboard, which it keeps
  // while the page takes input; while another group holds it the boxes take no keys.
  void KeepKeyboard(WindowRef& w) {
    EditGroup* g = w.editGroup();
    SceneObject* name = w.Find(kRoomNameBox);
    if (g == nullptr || name == nullptr) return;
    // These rectangles are written out apart from the box positions in Build, relative to the
    // window's corner. Moving a box means changing both places, or a press on it no longer takes
    // the keyboard.
    if ((g_InputState.mouse & (1u << 16)) != 0 &&
        (Menu_IsMouseInRect(w.x() + 124, w.y() + 13, 168, 14) || Menu_IsMouseInRect(w.x() + 107, w.y() + 48, 44, 14)))
      Menu_SetActiveEditGroup(g);
    Menu_ActivateEditGroup(name, g);
  }

  // Returns 1 to let a key through and 0 to refuse it. Keys outside 32..126 pass, apart from Enter
  // in the name. For example '7' is taken by both boxes, 'a' by the name alone, and '?' by
  // neither.
  std::int32_t OnEditKey(WindowRef& w, std::int32_t id, std::int32_t key) override {
    // Enter in the name goes on to the capacity (Enter there ends the input as usual).
    if (id == kRoomNameBox && (key == 13 || key == 141)) {
      if (EditGroup* group = w.editGroup()) Menu_FocusGroupEdit(group, kRoomCapacityBox);
      return 254;
    }
    if (key < 32 || key >= 127) return 1;
    if (id == kRoomCapacityBox) return key >= '0' && key <= '9' ? 1 : 0;
    // strchr also matches the terminating zero of its string, but a key of 0 has already returned
    // above.
    if (id == kRoomNameBox) return std::strchr(kRefusedInName, key) != nullptr ? 0 : 1;
    return 1;
  }

  void OnInputOff(WindowRef& w, std::int32_t id) override {
    ChatRoomState& s = RoomWindowState();
    // Closing leads to OnDestroy, which clears the page globals and refreshes the room window's
    // buttons.
    if (id == kRoomPageCancel) {
      w.Close();
      return;
    }
    if (id == kRoomPageRefresh && kind == 2) {
      Win_ChatRoom_SendList(0);
      return;
    }
    if (id != kRoomPageOk) return;
    switch (kind) {
      case 1:
        // atoi gives 0 for an empty box, and Win_ChatRoom_Create refuses a capacity of 0. After a
        // refusal the page stays open with the typed text in place for another try.
        if (Win_ChatRoom_Create(s.nameEdit, std::atoi(s.capacityEdit), option != 0)) {
          s.nameEdit[0] = '\0';
          s.capacityEdit[0] = '\0';
          w.Close();
        }
        break;
      case 2:
        if (!s.joined && selected >= 0 && selected < static_cast<std::int32_t>(s.rooms.size())) {
          // A copy, so the id and name stay valid whatever the join changes in the shared state.
          const ChatRoomRecord r = s.rooms[static_cast<std::size_t>(selected)];
          if (Win_ChatRoom_Join(r.id, r.name)) w.Close();
        }
        break;
      case 3:
        // The page stays open after an invitation, so several friends can be asked one after
        // another.
        if (selectedFriend >= 0 && Win_ChatRoom_IsHost())
          Win_ChatRoom_SendInvite(World_GetFriendRowId(selectedFriend), World_GetFriendRowName(selectedFriend));
        break;
      case 4:
        if (selected >= 0 && selected < static_cast<std::int32_t>(s.members.size()))
          Win_ChatRoom_SendMemberAction(s.members[static_cast<std::size_t>(selected)].id);
        break;
      default: break;
    }
  }

  void OnDestroy(WindowRef& w) override {
    // A page being removed by RoomClosePage or by the room window has had its handle cleared
    // already and fails this test. The comparison also keeps an old page from wiping the globals
    // of the one that replaced it.
    if (g_pageHandle != 0 && g_pageHandle == Obj_GetHandle(w.object())) RoomPageClosed();
  }
};

struct RoomWindow : TradeWindow {
  RoomWindow() : TradeWindow({.drag = true}) {}
  // Index of the first visible message line; RefreshLines moves it when the view has to follow new
  // lines.
  std::int32_t scroll = 0;
  ListOptionRecord* list = nullptr;
  SceneObject* messageBar = nullptr;
  SceneObject* notice = nullptr;
  SceneObject* buttons[5] = {};
  bool started = false;

  void Build(WindowRef& w) override {
    w.Add({.x = 355, .y = 35, .id = kRoomClose, .shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP"), .frames = 1,
           .soundId = 4});
    notice = Trade_AddPressedButton(w, 287, 51, kRoomNotice, {});
    // From left to right, 65 pixels apart, the ids run 11..15: four page buttons, then leave.
    // RefreshButtons depends on this order.
    for (std::int32_t i = 0; i < 5; ++i) buttons[i] = Trade_AddPressedButton(w, 30 + 65 * i, 479, 11 + i, kRoomCaptions);
    SceneObject* bar = Menu_AddScrollBar(w.object(), 1, 0, kRoomVisibleLines, &scroll, 389 - 28, 0, 16, 326, 81);
    messageBar = bar;
    list = Menu_CreateListData(kRoomMessageList, bar, nullptr, 0, &Menu_DriverCellCallback);
    Menu_AddGridCells(w.object(), list, kRoomVisibleLines, 1, 96, 84, 227, kRoomLineHeight, 227, kRoomLineHeight);
    // `follow` is true here, so a newly opened window starts at the newest lines instead of the
    // top of the log.
    RefreshLines(true);
    RefreshButtons();
  }

  // The create and list buttons work outside a room, the invite, members and leave buttons inside
  // one, and the button of the page on show is off. For example, joined with page 3 open: 11, 12
  // and 13 are off, 14 and 15 are on.
  void RefreshButtons() {
    const ChatRoomState& s = RoomWindowState();
    for (std::int32_t i = 0; i < 5; ++i) {
      const bool on = i < 2 ? !s.joined : s.joined != 0;
      Menu_EnableElement(buttons[i], on && g_pageKind != i + 1 ? 1 : 0);
    }
    if (notice != nullptr) {
      // -1 takes the picture away while no notice is lit; the button is disabled in the same step.
      const ShapeId sprite = s.noticeLit ? Shape_LookupName("Shape\\Menu\\Btn05_1.SHP") : -1;
      notice->shapeId = notice->firstShapeId = sprite;
      Menu_EnableElement(notice, s.noticeLit);
    }
  }

  // Sets the new row count and decides whether the view moves to the end. It follows when asked
  // to, when the log first outgrows the window, or when the view already stood at the bottom; a
  // reader who scrolled up stays where he is.
  void RefreshLines(bool follow) {
    const auto count = static_cast<std::int32_t>(RoomWindowState().lines.size());
    // Read before Menu_SetListRows, because the decision below needs the row count from before the
    // change.
    const std::int32_t before = list != nullptr ? list->rowCount : 0;
    Menu_SetListRows(list, count, nullptr, nullptr, nullptr);
    // With 30 lines before, the bottom is scroll 6, since 24 lines are visible: 6 > 5 follows,
    // while 5 stays put. Growing from 20 to 26 lines crosses the window height and sets scroll to
    // 2.
    if (follow || (before < kRoomVisibleLines && count > kRoomVisibleLines) || scroll > before - 25)
      scroll = std::max(0, count - kRoomVisibleLines);
  }

  void Draw(WindowRef& w) override {
    const ChatRoomState& s = RoomWindowState();
    w.Text(Text_GetName(20066), 100, 6, 182, 30, 1, 9);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\031list2.shp", 36, 77, 0);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\031title.shp", 36, 51, 0);
    // The capacity is 0 outside a room, so the member count is shown just while one is set.
    if (s.capacity > 0) {
      char counts[24];
      std::snprintf(counts, sizeof counts, "%d/%d", static_cast<int>(s.members.size()), s.capacity);
      w.Text(counts, 280, 56, 60, 16, 1, 9, kAlignRight);
    }
    w.Text(s.title, 104, 54, 173, 16, 1, 9);
    if (s.title[0] == '\0' && s.noticeLit) w.Text(Text_GetName(24392), 88, 53, 200, 22, 1, 2);
    if (s.noticeLit && notice != nullptr) Menu_DrawButtonLabel(notice, 1, Text_GetName(17));
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const ChatRoomState& s = RoomWindowState();
    if (row < 0 || row >= static_cast<std::int32_t>(s.lines.size())) return;
    const ChatRoomLine& l = s.lines[static_cast<std::size_t>(row)];
    // Each of the lines that carry the portrait draws its own strip. The picture is placed at the
    // message's first line, for lineIndex 2 that is 32 pixels higher, and limited to this row's 16
    // pixels. A message scrolled partly out of view therefore still shows the matching part of the
    // face.
    if (l.portrait != nullptr)
      Win_Face_DrawPortraitEx(l.portrait, cell->x - 54, cell->y - static_cast<std::int32_t>(l.lineIndex) * kRoomLineHeight,
                              0x1000000, 0, cell->plane, 0x10000, 0x10000, cell->x - 54, cell->y, cell->x,
                              cell->y + kRoomLineHeight);
    // The range covers a whole message. selectedFirst is negative once the message's first line
    // has been dropped from the log, and then nothing is highlighted.
    if (row >= s.selectedFirst && row <= s.selectedLast && s.selectedFirst >= 0)
      Menu_FillBox(cell->x, cell->y, cell->x + 226, cell->y + kRoomLineHeight - 1, cell->plane, Win_Util_PulseColour());
    Menu_DrawTextDefault(cell, l.text, 0, 0, 227, kRoomLineHeight, 1, 0, l.colour, 2, kAlignLeft, 0);
  }

  // The second button on a message line starts a whisper to its sender.
  bool TakesSecondButton(WindowRef&, std::int32_t) override { return true; }

  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    ChatRoomState& s = RoomWindowState();
    if (row < 0 || row >= static_cast<std::int32_t>(s.lines.size())) return;
    const ChatRoomLine& l = s.lines[static_cast<std::size_t>(row)];
    // Any line selects its whole message: row 12 with lineIndex 2 and lastIndex 4 selects rows
    // 10..14.
    s.selectedFirst = row - static_cast<std::int32_t>(l.lineIndex);
    s.selectedLast = s.selectedFirst + static_cast<std::int32_t>(l.lastIndex);
    // The name is taken from the first line of the message, so a message whose first line has left
    // the log starts no whisper. Lines with sender 0 and the player's own lines are skipped as
    // well.
    if (event != ElementEvent_RightClick || l.sender == 0 || l.sender == RoomWindowOwnId() || s.selectedFirst < 0) return;
    std::string name = s.lines[static_cast<std::size_t>(s.selectedFirst)].text;
    // Win_ChatRoom_AddMessage writes the name with a colon behind it. A name so long that the cut
    // took the colon away is used as it stands.
    if (!name.empty() && name.back() == ':') name.pop_back();
    Win_StatusBar_SetChatInput(("\"" + name + " ").c_str());
  }

  void OnFrame(WindowRef& w) override {
    ChatRoomState& s = RoomWindowState();
    // The position is kept in the shared state, which outlives the window, so Win_ChatRoom_Open
    // puts the next one at the same place.
    s.windowX = Menu_GetX(w.object());
    s.windowY = Menu_GetY(w.object());
    // RoomShowPage looks this window up through Menu_Get, so the first page is opened from the
    // first frame, when the opening is finished. Outside a room that page is the room list.
    if (!started) {
      started = true;
      RefreshButtons();
      if (!s.joined) RoomShowPage(2);
      Win_ChatRoom_SendList(0);
    }
    if (list != nullptr) Menu_WheelScrollList(w.object(), list);
    SceneObject* page = RoomPageObject();
    // Makes the page follow while the room window is dragged. RoomShowPage uses the same offsets
    // of 36 and 77, and the two have to be changed together.
    if (page != nullptr) Menu_SetPos(page, s.windowX + 36, s.windowY + 77);
    // A page lies over the message list; the list's bar would be drawn over the page's buttons.
    if (messageBar != nullptr && page != nullptr) Obj_HideScrollThisFrame(messageBar);
  }

  void OnInputOff(WindowRef& w, std::int32_t id) override {
    switch (id) {
      case 3:
      case kRoomClose: Menu_Close(kMenuChatRooms); break;
      case kRoomNotice:
        if (RoomWindowState().noticeLit) {
          const std::uint32_t zero = 0;
          Win_Base_Send(kMsgNoticeSeen, Net_NextSerial(), &zero, 4);
          // The light goes out without waiting for an answer; a later state 5 message lights it
          // again.
          RoomWindowState().noticeLit = 0;
          RefreshButtons();
        }
        break;
      case kRoomLeaveButton: Win_ChatRoom_SendLeave(); break;
      default:
        // Maps ids 11..14 to page kinds 1..4, so 13 opens page 3. The upper bound keeps other ids
        // away from RoomShowPage, which uses the kind as an array index.
        if (id >= kRoomPageFirstButton && id < kRoomPageFirstButton + 4) RoomShowPage(id - kRoomPageFirstButton + 1);
        break;
    }
    (void)w;
  }

  void OnDestroy(WindowRef&) override {
    if (SceneObject* page = RoomPageObject()) {
      // Cleared before the page is closed. Otherwise the page's OnDestroy would call
      // RoomPageClosed and reach back into this window while it is being destroyed.
      g_pageHandle = 0;
      g_pageKind = 0;
      RoomClosePageWindow(page);
    }
  }
};

// Null when the menu is closed or its window is of another type, so the Win_ChatRoom functions
// below can be called with no window open.
RoomWindow* OpenRoomWindow() {
  SceneObject* w = Menu_Get(kMenuChatRooms);
  return w != nullptr ? dynamic_cast<RoomWindow*>(Trade_GetWindow(w)) : nullptr;
}
RoomPageWindow* OpenRoomPage() {
  SceneObject* page = RoomPageObject();
  return page != nullptr ? dynamic_cast<RoomPageWindow*>(Trade_GetWindow(page)) : nullptr;
}

// The path for a page that closes on its own, such as by Cancel: the button that was off for it
// can come on again.
void RoomPageClosed() {
  g_pageHandle = 0;
  g_pageKind = 0;
  if (RoomWindow* r = OpenRoomWindow()) r->RefreshButtons();
}

// Clears the globals before closing, so OnDestroy does not run RoomPageClosed. The buttons are
// therefore not refreshed here; RoomShowPage and Win_ChatRoom_WindowChanged do that afterwards.
void RoomClosePage() {
  SceneObject* page = RoomPageObject();
  if (page == nullptr) return;
  g_pageHandle = 0;
  g_pageKind = 0;
  RoomClosePageWindow(page);
}

// `kind` has to be 1..4, as it indexes the shape table. The present page goes first, even one of
// the same kind, which is then built afresh. If the new page cannot be opened, g_pageKind stays 0
// and no page button is held off.
void RoomShowPage(std::int32_t kind) {
  SceneObject* room = Menu_Get(kMenuChatRooms);
  if (room == nullptr) return;
  RoomClosePage();
  std::int32_t width = 300, height = 400;
  static constexpr const char* kPageShapes[4] = {"Shape\\Menu\\031list3.SHP", "Shape\\Menu\\031list.SHP",
                                                 "Shape\\Menu\\031list4.SHP", "Shape\\Menu\\031list5.SHP"};
  Menu_ShapeSize(kPageShapes[kind - 1], &width, &height);
  const WindowLayout layout{.x = Menu_GetX(room) + 36, .y = Menu_GetY(room) + 77, .width = width, .height = height,
                            .plane = room->plane, .framed = false};
  if (SceneObject* page = Trade_OpenWindow<RoomPageWindow>(layout, kind)) {
    page->shapeId = page->firstShapeId = Shape_LookupName(kPageShapes[kind - 1]);
    g_pageHandle = Obj_GetHandle(page);
    g_pageKind = kind;
  }
  if (RoomWindow* r = OpenRoomWindow()) r->RefreshButtons();
}

}  // namespace

void Win_ChatRoom_FitPages() {
  const ChatRoomState& s = RoomWindowState();
  // While joined the create and list pages go; while not joined the invite and member pages.
  if ((s.joined && (g_pageKind == 1 || g_pageKind == 2)) || (!s.joined && (g_pageKind == 3 || g_pageKind == 4)))
    RoomClosePage();
}

void Win_ChatRoom_RefreshButtons() {
  if (RoomWindow* r = OpenRoomWindow()) r->RefreshButtons();
}

// Other kinds are ignored, since RoomShowPage does not check the range itself.
void Win_ChatRoom_ShowPage(std::int32_t kind) {
  if (kind >= 1 && kind <= 4) RoomShowPage(kind);
}

// The order matters: FitPages may close the page, RefreshButtons then sees the resulting
// g_pageKind, and the lists are refreshed just on a page that is left. Without an open room window
// nothing is done, because Build and Draw read the state afresh.
void Win_ChatRoom_WindowChanged() {
  RoomWindow* r = OpenRoomWindow();
  if (r == nullptr) return;
  Win_ChatRoom_FitPages();
  r->RefreshButtons();
  r->RefreshLines(false);
  if (RoomPageWindow* p = OpenRoomPage()) p->Refresh();
}

// Acts on the invite page alone, the one kind that has a friend list; its friend and member rows
// are both counted again.
void Win_ChatRoom_RefreshMembers(void*) {
  if (g_pageKind != 3) return;
  if (RoomPageWindow* p = OpenRoomPage()) p->Refresh();
}

void* Win_ChatRoom_Open(void*) {
  const ChatRoomState& s = RoomWindowState();
  std::int32_t width = 380, height = 520;
  Menu_ShapeSize("Shape\\Menu\\010Base2.SHP", &width, &height);
  const WindowLayout layout{.x = s.windowX, .y = s.windowY, .width = width, .height = height, .plane = 396,
                            .framed = false};
  SceneObject* w = Trade_OpenWindow<RoomWindow>(layout);
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName("Shape\\Menu\\010Base2.SHP");
  return w;
}

namespace {
struct ChatRoomWindowRegistrar {
  // Runs during static initialisation, so menu 13 has its open function before main starts.
  ChatRoomWindowRegistrar() { Menu_SetWindowFunctions(kMenuChatRooms, &Win_ChatRoom_Open, nullptr); }
};
const ChatRoomWindowRegistrar g_chatRoomWindowRegistrar;
}  // namespace
