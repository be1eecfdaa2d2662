// Other players' information: the six jobs' data, the board (menu 102), the data panel (menu 103)
// and the messages 3305 to 3307 (see player_info.h).

#include "client/windows/character/player_info.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/wrong_length.h"
#include "client/pregame/login_server_list.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/character/portraits.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/player_board.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "engine/draw/draw_command.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/shape_names.h"

namespace {

// Shares its number with data panel cell 4. The two do not collide because the cell callback
// handles only the draw event and stores no press.
constexpr std::int32_t kInfoClose = 4;
// Byte offsets into PlayerInfoEntry::record, not into the message. The record follows a 4-byte
// player id in the payload, so the job byte at 1678 is payload byte 1682.
constexpr std::size_t kRecPresent = 8, kRecForce = 5, kInfoRecName = 41, kRecValueA = 1642, kRecValueB = 1646,
                      kRecValueC = 1664, kRecLevel = 1676, kRecJob = 1678, kRecElement = 1908, kRecSpeedA = 1915,
                      kRecSpeedB = 1917, kRecValueD = 1919, kRecValueE = 1927, kRecTableRight = 1930,
                      kRecTableLeft = 1939, kRecEquipment = 1947, kRecJobVariant = 6327;
constexpr std::size_t kCarriedBytes = 138;
// The attribute rows read their words in this order, not in address order.
constexpr std::size_t kRecBase[6] = {1884, 1886, 1892, 1888, 1890, 1894};
// Runs parallel to kRecBase: index 2 reads its base at 1892 and its bonus at 1904. Reordering one
// table without the other would put a bonus beside the wrong attribute.
constexpr std::size_t kRecBonus[6] = {1896, 1898, 1904, 1900, 1902, 1906};
// Maps a cell of the panel to an equipment slot in the record. Cell 4 shows slot 3 and cell 5
// shows slot 2; -1 marks a cell with no slot behind it, which draws nothing.
constexpr std::int32_t kCellSlots[19] = {0, 16, 1, 17, 3, 2, 4, 5, 6, 7, 8, 9, 10, -1, -1, 12, 13, 14, 15};
constexpr std::int32_t kCellHints[13] = {20322, 20322, 20321, 20321, 20316, 20317, 20319, 20323, 20323, 20318, 20324, 20320, 20325};
constexpr std::int32_t kCellAt[kPlayerDataCells][2] = {{326, 202}, {326, 237}, {194, 202}, {194, 237}, {260, 156},
                                                       {260, 210}, {260, 302}, {214, 141}, {306, 141}, {260, 247},
                                                       {211, 303}, {307, 303}, {260, 352}, {211, 355}, {309, 355}};
constexpr std::int32_t kCellSize = 34;
// Item type mask that is tested for either of its two bits, not for both together.
constexpr std::uint32_t kInfoBothHands = 0x10400000u;
constexpr std::size_t kBuiltinRecordBytes = 1634;

PlayerInfoEntry g_playerInfo[kPlayerInfoJobs];
// RefreshPortrait compares this with the value it last saw. Win_PlayerInfo_ClearAll bumps it too,
// so an open panel also notices that its data has gone.
std::uint32_t g_playerInfoGeneration = 0;  // bumps with every stored message

// Jobs count from 1 while the array counts from 0, so job 1 lives at index 0. Zero, negative and
// too large jobs give null, and callers rely on that as their range check.
PlayerInfoEntry* EntryOf(std::int32_t job) { return job >= 1 && job <= kPlayerInfoJobs ? &g_playerInfo[job - 1] : nullptr; }
PlayerInfoEntry* BoardEntry() { return EntryOf(Win_PlayerBoard_Value()); }

// Fields sit at odd offsets such as 1915, so they are assembled from little-endian bytes instead
// of being read through a wider pointer.
std::uint32_t RecU32(const PlayerInfoEntry& e, std::size_t at) { return LoadLe32(e.record + at); }
std::uint16_t RecU16(const PlayerInfoEntry& e, std::size_t at) { return LoadLe16(e.record + at); }
std::int16_t RecS16(const PlayerInfoEntry& e, std::size_t at) { return static_cast<std::int16_t>(RecU16(e, at)); }

// Taking long long lets one conversion serve every field width. The format must therefore contain
// exactly one %lld and no other conversion.
void InfoFormat(char* out, std::size_t size, const char* format, long long v) {
  std::snprintf(out, size, format, v);
}

// Slots are packed 138 bytes apart, so slot 2 starts at 1947 + 276 = 2223. The result points into
// the entry's own record, and the next message for that job changes what it shows. Only negative
// slots are refused; the upper limit is the caller's duty.
const CarriedItem* RecItem(const PlayerInfoEntry& e, std::int32_t slot) {
  if (slot < 0) return nullptr;
  return reinterpret_cast<const CarriedItem*>(e.record + kRecEquipment + kCarriedBytes * static_cast<std::size_t>(slot));
}
std::int32_t ItemCode(const CarriedItem* item) { return item != nullptr ? LoadLe16(item->raw + carried::kCode) : 0; }
// Treats code 0 and codes absent from the item table alike, as an empty slot, so the drawing code
// need not look for a missing item record again.
const CarriedItem* Known(const CarriedItem* item) {
  const std::int32_t code = ItemCode(item);
  return code != 0 && Tbl_GetItemRecord(code) != nullptr ? item : nullptr;
}

// ---- window 102: the board ----

struct PlayerBoardWindow : TradeWindow {
  PlayerBoardWindow() : TradeWindow({.drag = true}) {}

  void Build(WindowRef& w) override {
    const ShapeId close = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP");
    w.Add({.x = 446, .y = 36, .id = kInfoClose, .shape = close, .frames = 1,
           .callback = &Win_PlayerInfo_ButtonCallback, .soundId = 4});
    std::int32_t barWidth = 0, barHeight = 0;
    Menu_ShapeSize("Shape\\Menu\\NpcBar_1.SHP", &barWidth, &barHeight);
    const ShapeId bar = Shape_LookupName("Shape\\Menu\\NpcBar_1.SHP");
    // Centres the bars on a board 476 wide: a bar of 160 starts at 158.
    const std::int32_t x = (476 - barWidth) / 2;
    // Zero width and height leave the size to the shape. Without a shape the button gets 160 by
    // 30, so that it still has an area to press.
    for (const auto& [id, y] : {std::pair{kPlayerBoardConfirmButton, 260}, std::pair{kPlayerBoardDataButton, 300}})
      w.Add({.x = x, .y = y, .width = bar >= 0 ? 0 : 160, .height = bar >= 0 ? 0 : 30, .id = id, .shape = bar,
             .frames = 2, .callback = &Win_PlayerInfo_ButtonCallback, .soundId = 4});
  }

  void Draw(WindowRef& w) override {
    w.Text(Text_GetName(5005075), 142, 7, 188, 28, 0, 9);
    // Each job has its own text right after the base id: job 1 shows text 5005094.
    Menu_DrawTextDefault(w.object(), Text_GetName(5005093 + Win_PlayerBoard_Value()), 24, 80, 400, 160, 1, 0, 9, 2,
                         kAlignCentre, kAlignTop);
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    // The window keeps no job of its own. The board value set by Win_PlayerInfo_Open is the one
    // source for drawing, for the buttons and for the data panel.
    const std::int32_t job = Win_PlayerBoard_Value();
    switch (id) {
      case kInfoClose:
        Menu_Close(MenuId_PlayerInfoBoard);
        return;
      case kPlayerBoardConfirmButton:
        // Only a player of the board's own job gets the question; others get a chat line. The job
        // travels inside the box's pointer argument as a plain number, so the callback must
        // convert it back and not dereference it.
        if (World_GetPlayerJob() == job) {
          Dlg_ShowMessage(MsgBox_OkCancel, 1, Text_GetName(5005090),
                          reinterpret_cast<void*>(static_cast<std::intptr_t>(job)), &Win_PlayerInfo_OnConfirmBox,
                          MenuId_PlayerInfoBoard);
        } else {
          Win_Chat_ShowSystemMessageId(5005088);
        }
        return;
      case kPlayerBoardDataButton:
        // The data panel takes no argument and reads the job from the board value, so that value
        // has to stay set across this switch of windows.
        Menu_Open(MenuId_PlayerInfoData, nullptr);
        Menu_Close(MenuId_PlayerInfoBoard);
        return;
      default:
        return;
    }
  }
};

// ---- window 103: the data panel ----

struct PlayerDataWindow : TradeWindow {
  PlayerDataWindow() : TradeWindow({.drag = true}) {}
  PortraitSlot* portrait = nullptr;
  // Together with portraitJob this records what the held portrait was made from. A change in
  // either makes the slot stale.
  std::uint32_t portraitGeneration = 0;
  std::int32_t portraitJob = -1;

  void Build(WindowRef& w) override {
    // The id is the cell index used for kCellSlots, kCellAt and kCellHints. Cell 4 has the same id
    // as the close button, so the cell callback must not start storing presses unless one of the
    // ids changes.
    for (std::int32_t k = 0; k < kPlayerDataCells; ++k)
      w.Add({.x = kCellAt[k][0], .y = kCellAt[k][1], .width = kCellSize, .height = kCellSize, .id = k,
             .callback = &Win_PlayerData_OnCell, .plain = true, .soundId = 4});
    w.Add({.x = 369, .y = 34, .width = 18, .height = 18, .id = kInfoClose,
           .shape = Shape_LookupName("Shape\\Menu\\btn06_1.SHP"), .frames = 1,
           .callback = &Win_PlayerData_OnClose, .soundId = 4});
    const std::int32_t job = Win_PlayerBoard_Value();
    const PlayerInfoEntry* e = EntryOf(job);
    // Every opening asks again, naming the job and the player id held for it, or 0 when the job
    // has no entry. The panel does not wait: it draws what is already held, and a stored answer
    // shows at the next draw.
    const MsgPlayerInfoRequest request{static_cast<std::uint32_t>(job), e != nullptr ? e->playerId : 0u};
    Win_Base_Send(kMsgPlayerInfoRequest, Net_NextSerial(), &request, static_cast<int>(sizeof request));
  }

  // The portrait follows the data: a new slot whenever a message changed what is held.
  void RefreshPortrait() {
    const std::int32_t job = Win_PlayerBoard_Value();
    // Runs on every draw, so this test keeps the portrait from being rebuilt each frame. A null
    // portrait does not pass it, which means a failed request is tried again at the next draw.
    if (portrait != nullptr && portraitGeneration == g_playerInfoGeneration && portraitJob == job) return;
    // The old slot is given back before a new one is requested, so the window holds at most one.
    Win_Face_ReleasePortrait(portrait);
    portrait = nullptr;
    portraitGeneration = g_playerInfoGeneration;
    portraitJob = job;
    const PlayerInfoEntry* e = EntryOf(job);
    if (e != nullptr && Win_PlayerInfo_HasRecord(job)) {
      portrait = Win_Face_GetPortraitShape(Login_GetServerId(), e->record);
      return;
    }
    // Starts zeroed so that fields the summary cannot supply stay 0. Its offsets follow the
    // record's layout where they overlap: the word at 8 is the one Win_PlayerInfo_HasRecord tests,
    // and the name goes to 41.
    std::uint8_t face[kBuiltinRecordBytes] = {};
    StoreLe32(face + 8, 1);
    StoreLe32(face + 12, static_cast<std::uint32_t>(job));
    if (e != nullptr) {
      // The zeroed buffer puts a terminator after a summary name that fills its whole field,
      // before the text is copied on.
      char name[16] = {};
      std::memcpy(name, e->summary.name, sizeof e->summary.name);
      Net_CopyTextField(reinterpret_cast<char*>(face + kInfoRecName), name, 15);
      face[61] = e->summary.sex;
    }
    portrait = Win_Face_GetBuiltinPortraitShape(Login_GetServerId(), face);
  }

  void Draw(WindowRef& w) override {
    // Must come before the drawing, because a message since the last frame may have replaced the
    // data the portrait was made from.
    RefreshPortrait();
    if (portrait != nullptr) Win_Face_DrawPortrait(portrait, w.x() + 48, w.y() + 60, 0, 0, w.object()->plane);
    Win_PlayerData_DrawPanel(w.object());
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id != kInfoClose) return;
    // The job is read before the panel closes and handed to the board, whose open function stores
    // it again. The player thus returns to the same job's board.
    const std::int32_t job = Win_PlayerBoard_Value();
    Menu_Close(MenuId_PlayerInfoData);
    Menu_Open(MenuId_PlayerInfoBoard, reinterpret_cast<void*>(static_cast<std::intptr_t>(job)));
  }

  void OnDestroy(WindowRef&) override {
    // The slot is owned by this window and would stay taken if the window went away without
    // releasing it.
    Win_Face_ReleasePortrait(portrait);
    portrait = nullptr;
  }
};

void Label(SceneObject* w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
           std::int32_t align = kAlignLeft) {
  Menu_DrawTextDefault(w, Text_GetName(id), x, y, width, 16, 1, 0, 9, 2, align, 0);
}
// Values default to colour 1 against the labels' 9. The attribute bonuses pass 9 to stand apart
// from the base values beside them.
void Value(SceneObject* w, const char* text, std::int32_t x, std::int32_t y, std::int32_t width,
           std::uint32_t colour = 1, std::int32_t align = kAlignCentre) {
  Menu_DrawTextDefault(w, text, x, y, width, 16, 1, 0, colour, 2, align, 0);
}

}  // namespace

// Only notes the press; the change of windows happens in PlayerDataWindow::OnPressed.
void Win_PlayerData_OnClose(SceneObject* button, std::int32_t event, std::int32_t id) {
  Menu_StorePressedId(button, event, id);
}

const PlayerInfoEntry* Win_PlayerInfo_Entry(std::int32_t job) { return EntryOf(job); }

// Tests the record's own word at offset 8, not whether a record message arrived. A summary zeroes
// the record, so after one this is false and readers turn to the summary.
bool Win_PlayerInfo_HasRecord(std::int32_t job) {
  const PlayerInfoEntry* e = EntryOf(job);
  return e != nullptr && RecU32(*e, kRecPresent) != 0;
}

void Win_PlayerInfo_ClearAll() {
  for (PlayerInfoEntry& e : g_playerInfo) e = PlayerInfoEntry{};
  ++g_playerInfoGeneration;
}

void* Win_PlayerInfo_Open(void* job) {
  // The job arrives as a number in the pointer argument. It is stored before the window is created
  // because the window's methods read it from there.
  Win_PlayerBoard_SetValue(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(job)));
  // These sizes stand if the shape lookup writes nothing.
  std::int32_t width = 476, height = 360;
  Menu_ShapeSize("Shape\\Menu\\boardBG.SHP", &width, &height);
  SceneObject* w = Trade_OpenWindow<PlayerBoardWindow>({.x = 10, .y = 45, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName("Shape\\Menu\\boardBG.SHP");
  return w;
}

// Ignores its argument: the job shown is whatever the board value holds, so the board must have
// been opened first.
void* Win_PlayerData_Open(void*) {
  std::int32_t width = 400, height = 510;
  Menu_ShapeSize("Shape\\Menu\\006Base.SHP", &width, &height);
  SceneObject* w = Trade_OpenWindow<PlayerDataWindow>({.x = 45, .y = 45, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName("Shape\\Menu\\006Base.SHP");
  return w;
}

void Win_PlayerInfo_Process(SceneObject* window, std::int32_t flags) { Trade_WindowProc(window, flags); }
void Win_PlayerData_Process(SceneObject* window, std::int32_t flags) { Trade_WindowProc(window, flags); }

void Win_PlayerInfo_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_PlayerInfoBoard, &Win_PlayerInfo_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_PlayerInfoData, &Win_PlayerData_Open, nullptr);
}

namespace {
struct PlayerInfoRegistrar {
  PlayerInfoRegistrar() { Win_PlayerInfo_RegisterWindows(); }
};
// Its constructor registers both windows during static initialisation, with no call from
// elsewhere. Menu_SetWindowFunctions therefore has to work before main and cannot count on the
// order in which other files' globals are built.
const PlayerInfoRegistrar g_playerInfoRegistrar;
}  // namespace

// ---- the panel ----

void Win_PlayerData_ValueText(std::int32_t labelId, char* out, std::size_t size) {
  // The output is emptied first, so each early return below leaves a valid blank text.
  if (out == nullptr || size == 0) return;
  out[0] = '\0';
  const std::int32_t job = Win_PlayerBoard_Value();
  const PlayerInfoEntry* e = EntryOf(job);
  const bool record = Win_PlayerInfo_HasRecord(job);
  const auto copy = [&](const char* text) { std::snprintf(out, size, "%s", text != nullptr ? text : ""); };
  // These labels can be answered without a full record: the record wins when present, else the
  // summary serves. An unknown force, job or level of 0 from the summary stays blank instead of
  // showing a number.
  switch (labelId) {
    case 20609: {
      const std::int32_t force = e == nullptr ? 0 : record ? e->record[kRecForce] : e->summary.forceId;
      if (force != 0) copy(World_GetForceName(force));
      return;
    }
    case 20610: {
      const std::int32_t j = e == nullptr ? 0 : record ? e->record[kRecJob] : e->summary.job;
      const std::int32_t v = e == nullptr ? 0 : record ? e->record[kRecJobVariant] : e->summary.jobVariant;
      if (j != 0) copy(World_GetJobName(j, v));
      return;
    }
    case 20378: {
      if (e == nullptr) return;
      char name[32] = {};
      // Copies 31 bytes into a zeroed 32, so the last byte remains a terminator even when the
      // field is full.
      if (record) std::memcpy(name, e->record + kInfoRecName, 31);
      else std::memcpy(name, e->summary.name, sizeof e->summary.name);
      copy(name);
      return;
    }
    case 20611:
      if (e == nullptr) return;
      if (record) InfoFormat(out, size, "%lld", RecU16(*e, kRecLevel));
      else if (e->summary.level != 0) InfoFormat(out, size, "%lld", e->summary.level);
      return;
    case 20613:
    case 20623:
      copy("?");
      return;
    default:
      break;
  }
  // Everything further down exists only in the full record, so a summary alone yields a question
  // mark. Past this point e cannot be null, since the record test includes the range check.
  if (!record) {
    copy("?");
    return;
  }
  switch (labelId) {
    // The cast to a signed type comes before widening: a stored 0xFFFFFFFF prints as -1, not
    // 4294967295.
    case 20614: InfoFormat(out, size, "%lld", static_cast<std::int32_t>(RecU32(*e, kRecValueA))); return;
    case 20615: InfoFormat(out, size, "%lld", static_cast<std::int32_t>(RecU32(*e, kRecValueB))); return;
    case 20616: InfoFormat(out, size, "%lld", RecU16(*e, kRecValueC)); return;
    // The average of two words in whole numbers, with the half dropped: 100 and 101 give 100.
    case 20635: InfoFormat(out, size, "%lld", (RecU16(*e, kRecSpeedA) + RecU16(*e, kRecSpeedB)) / 2); return;
    case 20636: InfoFormat(out, size, "%lld", RecU16(*e, kRecValueD)); return;
    case 24033: InfoFormat(out, size, "%lld", e->record[kRecValueE]); return;
    // The stored byte is shown counted down from 11, so 3 appears as 8. The subtraction is done in
    // int, so a byte above 11 would print as negative.
    case 24024: InfoFormat(out, size, "%lld", 11 - e->record[kRecElement]); return;
    default: break;
  }
  if (labelId >= 20617 && labelId <= 20622) {
    // The label picks the table index: 20619 gives index 2, the word at 1892.
    InfoFormat(out, size, "%lld", RecU16(*e, kRecBase[labelId - 20617]));
  } else if (labelId >= 20625 && labelId <= 20632) {
    // The small table: rows 1 to 4 of the left group, then of the right group; left column.
    InfoFormat(out, size, "%lld", e->record[kRecTableLeft + static_cast<std::size_t>(labelId - 20625)]);
  } else if (labelId <= -20625 && labelId >= -20632) {
    // The right column has no label ids of its own, so the caller passes the row's label negated:
    // -20627 gives index 2, the byte at 1932, while 20627 reads its left neighbour at 1941.
    InfoFormat(out, size, "%lld", e->record[kRecTableRight + static_cast<std::size_t>(-labelId - 20625)]);
  } else {
    out[0] = '\0';
  }
}

// Writes a signed bonus for one attribute row: 5 gives "+5", 0xFFFD read as signed gives "-3", and
// 0 leaves the text blank. Without a record it gives a question mark.
void Win_PlayerData_BonusText(std::int32_t row, char* out, std::size_t size) {
  if (out == nullptr || size == 0) return;
  out[0] = '\0';
  const std::int32_t job = Win_PlayerBoard_Value();
  if (row < 0 || row >= 6) return;
  if (!Win_PlayerInfo_HasRecord(job)) {
    std::snprintf(out, size, "?");
    return;
  }
  const std::int32_t bonus = RecS16(*EntryOf(job), kRecBonus[row]);
  if (bonus > 0) InfoFormat(out, size, "+%lld", bonus);
  else if (bonus < 0) InfoFormat(out, size, "%lld", bonus);
}

// Cells outside the table give -1, the same answer as cells without a slot, so callers need a
// single test.
std::int32_t Win_PlayerData_CellSlot(std::int32_t cell) { return cell >= 0 && cell < 19 ? kCellSlots[cell] : -1; }

void Win_PlayerData_DrawPanel(SceneObject* w) {
  if (w == nullptr) return;
  char t[64];
  const auto value = [&](std::int32_t label, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t align = kAlignCentre) {
    // One local buffer serves every value and is overwritten by the next, so the text must be
    // drawn before this is called again.
    Win_PlayerData_ValueText(label, t, sizeof t);
    Value(w, t, x, y, width, 1, align);
  };
  Menu_DrawTextDefault(w, Text_GetName(20008), 111, 7, 185, 28, 0, 0, 9, 2, kAlignCentre, 0);
  Label(w, 20609, 104, 62, 40);
  value(20609, 143, 62, 86);
  Label(w, 20610, 234, 62, 40);
  value(20610, 272, 62, 86);
  Label(w, 20378, 104, 85, 40);
  value(20378, 149, 85, 121, kAlignLeft);
  Label(w, 20611, 104, 108, 40);
  value(20611, 143, 108, 86);
  Label(w, 20613, 234, 108, 40);
  value(20613, 272, 108, 86);
  for (const auto& [label, y] : {std::pair{20614, 143}, std::pair{20615, 165}, std::pair{20616, 187}}) {
    Label(w, label, 54, y, 40);
    value(label, 98, y, 77);
  }
  // The same row number selects label, base and bonus, which ties the order here to kRecBase and
  // kRecBonus. Rows are 23 apart, from y 222 to 337.
  for (std::int32_t row = 0; row < 6; ++row) {
    const std::int32_t y = 222 + 23 * row;
    Label(w, 20617 + row, 54, y, 40);
    value(20617 + row, 95, y, 30);
    Win_PlayerData_BonusText(row, t, sizeof t);
    Value(w, t, 130, y, 30, 9);
  }
  Label(w, 20623, 79, 374, 80);
  value(20623, 155, 374, 39);
  Label(w, 20624, 54, 395, 40);
  for (const std::int32_t x : {94, 187}) {
    Label(w, 20633, x, 395, 33, kAlignCentre);
    Label(w, 20634, x + 33, 395, 33, kAlignCentre);
  }
  // Each row covers two groups, label ids row and row + 4, with two columns each. Row 0 shows
  // 20625 and 20629, and their negated ids fill the right columns.
  for (std::int32_t row = 0; row < 4; ++row) {
    const std::int32_t y = 415 + 20 * row;
    Label(w, 20625 + row, 70, y, 33);
    value(20625 + row, 96, y, 28);
    value(-(20625 + row), 129, y, 28);
    Label(w, 20629 + row, 164, y, 33);
    value(20629 + row, 190, y, 28);
    value(-(20629 + row), 223, y, 28);
  }
  // The values of this column stand right-aligned in their boxes: centred, a two-digit attack speed
  // lay over the end of its four-character label (攻擊速度, 265 to 329).
  Label(w, 20635, 257, 415, 60);
  value(20635, 309, 415, 42, kAlignRight);
  Label(w, 20636, 257, 435, 60);
  value(20636, 308, 435, 42, kAlignRight);
  Label(w, 24033, 257, 455, 60);
  value(24033, 308, 455, 42, kAlignRight);
  Label(w, 24024, 265, 475, 60);
  value(24024, 308, 475, 42, kAlignRight);
}

void Win_PlayerData_OnCell(SceneObject* cell, std::int32_t event, std::int32_t value) {
  if (event == ElementEvent_Draw) Win_PlayerData_DrawCell(cell, value);
}

void Win_PlayerData_DrawCell(SceneObject* cell, std::int32_t k) {
  const PlayerInfoEntry* e = BoardEntry();
  const std::int32_t slot = Win_PlayerData_CellSlot(k);
  // A cell without a slot stops here, so it gets neither a hover frame nor a hint.
  if (cell == nullptr || slot < 0) return;
  const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
  const CarriedItem* item = e != nullptr ? Known(RecItem(*e, slot)) : nullptr;
  const CarriedItem* ghost = nullptr;
  if (item != nullptr) {
    ItemText_DrawItemIcon(item, x, y, plane);
    Menu_DrawItemCount(cell, y, plane, LoadLe16(item->raw + carried::kCount), ItemCode(item));
  } else if (k <= 3 && e != nullptr) {
    // Flipping bit 1 pairs cell 0 with 2 and 1 with 3, the cells facing each other at the same
    // height. If the partner holds an item whose type has a both-hands bit, this empty cell shows
    // that item half tinted, without a count.
    const CarriedItem* partner = Known(RecItem(*e, Win_PlayerData_CellSlot(k ^ 2)));
    if (partner != nullptr && (Tbl_GetItemType(ItemCode(partner)) & kInfoBothHands) != 0) {
      ghost = partner;
      Menu_DrawShape(cell, ItemText_GetItemShape(ItemCode(ghost)), 0, 0, kDrawHalfTint, 0, 0, 100, 100);
    }
  } else if (k == 12 && (Win_PlayerBoard_Value() == 5 || Win_PlayerBoard_Value() == 7)) {
    // Reached only while the cell has no known item, so an equipped item replaces this picture.
    Menu_DrawShapeFile(cell, "Shape\\Menu\\006Base_add.SHP", 0, 0, 0);
  }
  if (!Menu_IsMouseOverElement(cell)) return;
  // The tip is anchored at 17, half the cell's width of 34. A ghost shows the tip of the partner's
  // item.
  if (item != nullptr || ghost != nullptr) ItemText_ShowItemTipTimed(x + 17, y, kCellSize, item != nullptr ? item : ghost);
  Menu_FillBox(x, y, x + kCellSize, y + kCellSize, plane, 1024);
  // Only empty cells name their purpose. The bound of 13 is the length of kCellHints, since the
  // cell index can run past it.
  if (item == nullptr && ghost == nullptr && k < 13) Hud_ShowTextIdAbove(x, y, kCellSize, kCellHints[k]);
}

// ---- messages ----

int Win_PlayerData_OnSummary(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // The length is checked before any byte is read. Refused messages return 1 just like stored
  // ones, so the result does not tell them apart.
  if (!Net_LengthFits(payload, length, kPlayerInfoSlotPayload, false)) return 1;
  const std::int32_t job = payload[4 + offsetof(PlayerInfoSummary, job)];
  PlayerInfoEntry* e = EntryOf(job);
  if (e == nullptr) {
    Net_ReportBadField("job", job);
    return 1;
  }
  // The bytes go straight over the struct, so its layout must match the message; the offsetof
  // above relies on the same match.
  std::memcpy(&e->summary, payload + 4, kPlayerInfoSummaryBytes);
  // Clearing the old record makes Win_PlayerInfo_HasRecord false. Otherwise the panel would go on
  // showing the earlier record in place of this newer summary.
  std::memset(e->record, 0, sizeof e->record);
  e->playerId = LoadLe32(payload);
  ++g_playerInfoGeneration;
  return 1;
}

int Win_PlayerData_OnRecord(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kPlayerInfoRecordPayload, false)) return 1;
  // The record names its own job, and that byte chooses the entry. The job last requested plays no
  // part, so an answer arriving after the board has moved on still lands in the right place.
  const std::int32_t job = payload[4 + kRecJob];
  PlayerInfoEntry* e = EntryOf(job);
  if (e == nullptr) {
    Net_ReportBadField("job", job);
    return 1;
  }
  std::memcpy(e->record, payload + 4, kPlayerInfoRecordBytes);
  // The mirror of the summary handler: each message replaces the other kind, so an entry does not
  // mix two players' data.
  e->summary = PlayerInfoSummary{};
  e->playerId = LoadLe32(payload);
  // Bumped after the entry is complete, which lets an open panel fetch a portrait from the new
  // record at its next draw.
  ++g_playerInfoGeneration;
  return 1;
}
