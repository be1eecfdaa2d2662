// The visit of another player's stall (menu 43) and the stall messages of the server (see
// stall.h).

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/wrong_length.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/stall.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/character_creation.h"
#include "client/world/character_overlays.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/presence_messages.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows the goods of another player's stall, lets the player pick amounts, and handles the
// server's stall messages. Win_StallBuy_OpenFor requests a stall and opens an empty window;
// MsgStallData later decodes the contents into g_visit and the pick list shared with the NPC shop,
// then refreshes the window. Clicks and amount edits change only the pick list, until
// Win_StallBuy_Confirm checks the money and sends the choice. A row number indexes the pick entry,
// the copied record and the price alike, so these must be filled together.
constexpr std::int32_t kVisitRows = 10, kVisitRowWidth = 286, kVisitRowHeight = 36, kVisitList = 1;
// The grid kit keeps a pixel between cells: cells one pixel shorter than a row keep them on the
// row frames (36 apart), and the tenth row above the amount edit and its buttons.
constexpr std::int32_t kVisitCellHeight = kVisitRowHeight - 1;
// The A and B pairs of plus and minus buttons differ only in id: Build picks one pair by the stall
// mode, and OnPressed treats both alike.
constexpr std::int32_t kVisitConfirm = 1, kVisitLeave = 3, kVisitClose = 4, kVisitPlusA = 16, kVisitMinusA = 17,
                       kVisitPlusB = 21, kVisitMinusB = 22, kVisitAmountEdit = 2;
constexpr TradeCaption kVisitCaptions[] = {{kVisitConfirm, 16}, {kVisitLeave, 17}};
// The offsets tile the message: 44 bytes of texts, then 18 slots of 142 bytes up to 44 + 2556 =
// 2600, then 18 more up to 5156. Changing one size moves all that follows it.
constexpr std::int32_t kStallDataBytes = 5156, kStallSlotBytes = 142, kOfferedAt = 44, kWantedAt = 2600;
// The layout closes the same way: 15 name bytes, a 4-byte count, then 18 entries of 29 bytes from
// 19, so the kind byte sits at 19 + 522 = 541. An entry is a 4-byte code, a 4-byte amount and 21
// bytes of text.
constexpr std::int32_t kEntriesNameBytes = 15, kEntriesCountAt = 15, kEntriesFirstAt = 19, kEntriesEntryBytes = 29,
                       kEntriesTextBytes = 21, kEntriesKindAt = 541;
constexpr std::int32_t kEmoteBytes = 33, kEmoteTextBytes = 29;

// Holds what the last stall message brought. The pick list keeps pointers into copies, so this
// object must outlive the entries, and a reload changes the records behind them in place.
struct StallVisitModule {
  CarriedItem copies[kStallPlaces] = {};
  CarriedItem wanted[kStallPlaces] = {};
  std::int32_t wantedCount = 0;
  std::uint32_t prices[2 * kStallPlaces] = {};  // the pick list's, then the wanted view's
  char title[29] = {};
  char heading[15] = {};
};
StallVisitModule g_visit;

// The equipment item window's request: its close button leaves the stall.
void VisitSideClosed(std::int32_t);
// Kept at file scope because Win_StallBuy_Open hands its address to the equipment window, whose
// close callback may come long after that call has returned.
TradeSideRequest g_visitSide{0, &VisitSideClosed};

std::int32_t VisitCount(const CarriedItem& item) { return carried::Read16(&item, carried::kCount); }
// The item code is the 16-bit little-endian value right behind the slot's 4-byte price; bytes 0x34
// 0x12 give 0x1234. Zero marks an empty slot.
std::int32_t VisitCode(const std::uint8_t* slot) { return slot[4] | (slot[5] << 8); }

struct StallVisitWindow : TradeWindow {
  TradeAmount amount;
  ListOptionRecord* rows = nullptr;
  std::int32_t position = 0;
  std::int32_t selected = -1;
  bool awaiting = false;  // the request went out: no rows until the stall's next contents

  static void NoGrid(SceneObject*, ListOptionRecord*) {}
  BagPickList& Pick() { return Win_NpcShop_PickList(); }

  // Reads the row count and the stall mode once, while building. Win_StallBuy_Open has emptied the
  // pick list by then, so the grid starts without rows and Refresh sets the real count. The grid
  // also gets the addresses of position and rows, which are therefore members and not locals.
  void Build(WindowRef& w) override {
    amount.text[0] = '\0';
    const bool selling = Win_Stall_GetMode() == 0;
    w.Add({.x = 40, .y = 85, .width = kVisitRowWidth, .height = kVisitCellHeight, .kind = ControlKind::CellGrid,
           .listId = kVisitList, .columns = 1, .rows = kVisitRows, .rowCount = Pick().count, .scrollBar = true,
           .position = &position, .areaDraw = &NoGrid, .outRecord = &rows});
    Trade_AddPressedButton(w, 233, 471, kVisitConfirm, kVisitCaptions);
    Trade_AddPressedButton(w, 293, 471, kVisitLeave, kVisitCaptions);
    Trade_AddPressedButton(w, 355, 35, kVisitClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    Trade_AddPressedButton(w, 300, 448, selling ? kVisitMinusA : kVisitMinusB, {}, "Shape\\Menu\\NumMinus.SHP");
    Trade_AddPressedButton(w, 322, 448, selling ? kVisitPlusA : kVisitPlusB, {}, "Shape\\Menu\\NumPlus.SHP");
    amount.Add(w, kVisitAmountEdit, 214, 451, 86, 3);  // 86 wide: it ends where the minus button starts
  }

  // DrawCell and OnCell both take their limit from here, so between a sent request and the next
  // contents nothing is drawn and no click can pick a row.
  std::int32_t Rows() { return awaiting ? 0 : Pick().count; }

  // MsgStallData calls this after the pick list is reloaded. The selection is pulled back into the
  // new range: row 7 becomes row 4 when five rows remain, and an empty list gives -1, for which
  // the amount edit shows 0.
  void Refresh() {
    awaiting = false;
    if (rows != nullptr) Menu_SetListRows(rows, Pick().count, nullptr, nullptr, nullptr);
    selected = std::min(selected, Pick().count - 1);
    amount.Show(selected >= 0 ? Pick().entries[selected].amount : 0);
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(g_visit.heading, 125, 12, 131, 23);
    Menu_DrawShapeFile(o, "Shape\\Menu\\frm01.SHP", 35, 55, 0);
    w.Text(g_visit.title, 42, 59, 280, 16, 1, 9, kAlignLeft);
    Menu_DrawShapeFileInRect(o, "Shape\\Menu\\ScrollBg01.SHP", 326, 85, 0, 326, 85, 341, 415);
    for (std::int32_t r = 0; r < kVisitRows; ++r)
      Menu_DrawShapeFile(o, "Shape\\Menu\\listItem01.SHP", 40, 85 + kVisitRowHeight * r, 0);
    // The labels lie on the frame's slate, where black read 1.7:1: white.
    w.Text(Text_GetName(20037), 34, 450, 35, 16, 1, 1, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011edit.SHP", 66, 448, 0);
    char number[24];
    std::snprintf(number, sizeof number, "%u", static_cast<std::uint32_t>(Win_StallBuy_Total()));
    w.Text(number, 69, 450, 90, 16, 1, 1, kAlignLeft);  // in the dark value box
    w.Text(Text_GetName(20035), 168, 450, 44, 16, 1, 1, kAlignLeft);
  }

  void OnFrame(WindowRef& w) override {
    if (rows != nullptr && Menu_IsMouseInRect(w.x() + 40, w.y() + 85, kVisitRowWidth, 360)) Menu_WheelScrollList(w.object(), rows);
    // The edit only raises a flag; the typed number reaches the pick entry here, on the next
    // frame, limited by the count of the selected record. The flag is cleared before the selection
    // is checked, so typing with no row selected is dropped and not applied to a row chosen later.
    if (!amount.changed) return;
    amount.changed = false;
    if (selected < 0 || selected >= Pick().count) return;
    BagPickEntry& e = Pick().entries[selected];
    e.amount = Win_Stall_ClampEditNumber(&amount, amount.Value(), e.record != nullptr ? VisitCount(*e.record) : 0);
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t key) override {
    // Key 46 bypasses the amount's own key handling, but still sets the changed flag so that
    // OnFrame reads the edit again.
    if (key == 46) {
      amount.changed = true;
      return 1;
    }
    return amount.Key(key);
  }

  // Esc and the second button leave the stall as the leave button does: the server hears it and
  // the stall state ends with the window.
  bool OnKey(WindowRef&) override {
    if (Menu_TakeCloseKey()) Win_StallBuy_Leave();
    return true;
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    switch (id) {
      case kVisitConfirm:
        // Only a request that really went out empties the list. If Confirm refuses, the rows and
        // picked amounts stay as they were, so the player can correct them.
        if (Win_StallBuy_Confirm()) {
          awaiting = true;
          position = 0;
          if (rows != nullptr) Menu_SetListRows(rows, 0, nullptr, nullptr, nullptr);
        }
        return;
      case kVisitLeave:
      case kVisitClose: Win_StallBuy_Leave(); return;
      case kVisitPlusA:
      case kVisitPlusB:
      case kVisitMinusA:
      case kVisitMinusB:
        if (selected < 0) return;
        Win_StallBuy_Step(selected, id == kVisitPlusA || id == kVisitPlusB ? 1 : -1);
        amount.Show(Pick().entries[selected].amount);
        return;
      default: return;
    }
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click || row < 0 || row >= Rows()) return;
    selected = row;
    // A click both selects the row and toggles its amount, so the edit is filled after the toggle
    // to show the new value.
    Win_StallBuy_Toggle(row);
    amount.Show(Pick().entries[row].amount);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row < 0 || row >= Rows()) return;
    const BagPickEntry& e = Pick().entries[row];
    const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
    // Rows with a picked amount get a filled background, while the frame marks the one selected
    // row; a row can have either, both or neither.
    if (e.amount > 0) Menu_FillBox(x, y, x + kVisitRowWidth - 1, y + kVisitRowHeight - 2, plane, 831);
    if (row == selected) Menu_DrawSelectionFrame(x - 4, y - 2, plane, 0);
    if (e.record == nullptr) return;
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    const std::uint32_t colour = pressed ? 5 : 1;
    Trade_PaintItem(cell, e.record);
    if (pressed) Trade_ShowCellTip(cell, e.record);
    // The name lookup gets a local copy, so it cannot alter the stored record that the pick entry
    // points to.
    CarriedItem copy = *e.record;
    Menu_DrawTextDefault(cell, World_GetItemName(&copy), 42, 1, 150, 16, 1, 0, colour, 2, kAlignLeft, 0);
    char number[32];
    const std::uint32_t price = Win_StallBuy_Price(row);
    Trade_FormatMoney(price, number, sizeof number);
    Menu_DrawTextDefault(cell, Text_GetName(20036), 42, 17, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
    // A price beyond the purse in a light red (dark red rim): the deep red read 2:1 on the dark row.
    constexpr std::uint32_t kTooDear = 0x2800FD55u;
    Menu_DrawTextDefault(cell, number, 50, 17, 140, 16, 1, 0, price > World_GetPlayerMoney() ? kTooDear : colour, 2,
                         kAlignLeft, 0);
    Menu_DrawTextDefault(cell, Text_GetName(20035), 200, 1, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
    std::snprintf(number, sizeof number, "%d", VisitCount(*e.record));
    Menu_DrawTextDefault(cell, number, 240, 1, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
    Menu_DrawTextDefault(cell, Text_GetName(Win_Stall_GetMode() == 1 ? 20328 : 20340), 200, 17, 40, 16, 1, 0, colour,
                         2, kAlignLeft, 0);
    std::snprintf(number, sizeof number, "%d", e.amount);
    Menu_DrawTextDefault(cell, number, 240, 17, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
  }
};

// Null when the visit window is not open or the menu holds another kind of window, so callers must
// test the result.
StallVisitWindow* VisitWindow() { return dynamic_cast<StallVisitWindow*>(Trade_GetWindow(Menu_Get(MenuId_StallBuy))); }

void VisitSideClosed(std::int32_t) {
  if (SceneObject* w = Menu_Get(MenuId_StallBuy)) Obj_SetActive(w, 0);
  Win_StallBuy_Leave();
}

// The 18 slots of a stall's list into the pick list (or the wanted view), empty ones skipped.
void VisitLoad(const std::uint8_t* slots, bool intoWanted) {
  // Counts the filled slots and so gives each its row. With slots 0 and 3 filled, the goods land
  // in rows 0 and 1, each with its price at the same index; wanted goods put theirs 18 places
  // further on. The count is set to zero first and to n only at the end.
  std::int32_t n = 0;
  BagPickList& pick = Win_NpcShop_PickList();
  if (intoWanted) g_visit.wantedCount = 0;
  else pick.count = 0;
  for (std::int32_t i = 0; i < kStallPlaces; ++i) {
    const std::uint8_t* slot = slots + static_cast<std::ptrdiff_t>(i) * kStallSlotBytes;
    if (VisitCode(slot) == 0) continue;
    std::uint32_t price = 0;
    std::memcpy(&price, slot, 4);
    if (intoWanted) {
      std::memcpy(g_visit.wanted[n].raw, slot + 4, sizeof(CarriedItem));
      g_visit.prices[kStallPlaces + n] = price;
    } else {
      CarriedItem& copy = g_visit.copies[n];
      std::memcpy(copy.raw, slot + 4, sizeof(CarriedItem));
      // The entry starts with amount 0, so each new message from the server drops what the player
      // had picked. It points to the copy in g_visit, not into the payload, which the entry would
      // outlive.
      pick.entries[n] = BagPickEntry{VisitCode(slot), 0, VisitCount(copy), &copy};
      g_visit.prices[n] = price;
    }
    ++n;
  }
  if (intoWanted) g_visit.wantedCount = n;
  else pick.count = n;
}

void VisitCopyText(const std::uint8_t* from, std::size_t field, char* out, std::size_t size) {
  // One byte of the output is kept for the terminator: a 29-byte field into a 29-byte buffer keeps
  // 28 bytes, while a 15-byte field into 16 keeps all. The terminator must be set before strlen,
  // as the wire field need not hold one.
  const std::size_t n = std::min(field, size - 1);
  std::memcpy(out, from, n);
  out[n] = '\0';
  out[Text_Big5Prefix(out, std::strlen(out))] = '\0';
}

}  // namespace

void Win_StallBuy_OpenFor(std::int32_t characterId) {
  // A character that is not in the world, or the player's own, is ignored before anything is sent.
  if (World_FindCharacterObject(characterId) == nullptr || characterId == World_GetPlayerCharId()) return;
  World_SendRequest(kMsgStallAction, &characterId, sizeof characterId, 0);
  Menu_Open(MenuId_StallBuy, nullptr);
}

void* Win_StallBuy_Open(void*) {
  if (SceneObject* side = Menu_Open(MenuId_EquipItem, &g_visitSide)) {
    // Shifts the side window by half of what the screen has beyond 1024 by 768: at 1280 by 1024 it
    // moves 128 right and 128 down. On smaller screens the shift stays 0 instead of turning
    // negative.
    side->x += std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
    side->y += std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  }
  // Must come before the window is built, since Build takes its row count from this list and would
  // otherwise show rows left by an earlier shop or stall.
  Win_NpcShop_ClearPickList();
  Win_Stall_SetVisitState();
  constexpr const char* kBackground = "Shape\\Menu\\010base2.SHP";
  std::int32_t width = 380, height = 510;
  Menu_ShapeSize(kBackground, &width, &height);
  SceneObject* w = Trade_OpenWindow<StallVisitWindow>({.x = 45, .y = 45, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = Shape_LookupName(kBackground);
  return w;
}

// Shared by the leave and close buttons, the close key and the equipment window's close callback.
// The request carries the player's own id, whereas Win_StallBuy_OpenFor sends the stall owner's.
void Win_StallBuy_Leave() {
  const std::int32_t own = World_GetPlayerCharId();
  World_SendRequest(kMsgStallLeave, &own, sizeof own, 0);
  Win_Stall_EndState();
  Win_StallBuy_ClearGoods();
  Menu_Close(MenuId_StallBuy);
  Menu_Close(MenuId_EquipItem);
}

// Both halves go together: resetting g_visit alone would leave pick entries pointing to blanked
// records.
void Win_StallBuy_ClearGoods() {
  g_visit = StallVisitModule{};
  Win_NpcShop_ClearPickList();
}

// Checks the index against the array, not against the loaded rows. Prices behind the last row can
// be left from an earlier, longer list, so callers must keep to the current count. Wanted goods
// start at index kStallPlaces.
std::uint32_t Win_StallBuy_Price(std::int32_t index) {
  return index >= 0 && index < 2 * kStallPlaces ? g_visit.prices[index] : 0;
}
const char* Win_StallBuy_Title() { return g_visit.title; }
const char* Win_StallBuy_Heading() { return g_visit.heading; }
std::int32_t Win_StallView_WantedCount() { return g_visit.wantedCount; }
// The pointer leads into g_visit, so the next stall message or a reset changes what it shows; it
// should not be kept.
const CarriedItem* Win_StallView_Wanted(std::int32_t index) {
  return index >= 0 && index < g_visit.wantedCount ? &g_visit.wanted[index] : nullptr;
}

// Sums in 64 bits because a price alone can fill 32: two pieces at 3,000,000,000 make
// 6,000,000,000, which would wrap in 32 bits and slip under the purse check in
// Win_StallBuy_Confirm.
std::uint64_t Win_StallBuy_Total() {
  const BagPickList& pick = Win_NpcShop_PickList();
  std::uint64_t total = 0;
  for (std::int32_t i = 0; i < pick.count && i < kStallPlaces; ++i)
    if (pick.entries[i].record != nullptr && pick.entries[i].amount > 0)
      total += std::uint64_t{g_visit.prices[i]} * static_cast<std::uint32_t>(pick.entries[i].amount);
  return total;
}

void Win_StallBuy_Toggle(std::int32_t index) {
  BagPickList& pick = Win_NpcShop_PickList();
  if (index < 0 || index >= pick.count || pick.entries[index].record == nullptr) return;
  BagPickEntry& e = pick.entries[index];
  // Any picked amount goes back to 0, and 0 becomes 1. A record with count 0 stays at 0.
  e.amount = e.amount != 0 ? 0 : std::min(1, VisitCount(*e.record));
}

void Win_StallBuy_Step(std::int32_t index, std::int32_t delta) {
  BagPickList& pick = Win_NpcShop_PickList();
  if (index < 0 || index >= pick.count || pick.entries[index].record == nullptr) return;
  BagPickEntry& e = pick.entries[index];
  // Steps stop at both ends: with 4 pieces in the record, 4 + 1 stays 4 and 0 - 1 stays 0.
  e.amount = std::clamp(e.amount + delta, 0, VisitCount(*e.record));
}

bool Win_StallBuy_Confirm() {
  if (Win_NpcShop_CountPicked() <= 0) return false;
  const std::uint64_t total = Win_StallBuy_Total(), money = World_GetPlayerMoney();
  const bool buyingStall = Win_Stall_GetMode() == 1;
  // In mode 1 the stall buys and the visitor is paid, so the limit is the money cap after the
  // payment. In the other mode the visitor pays, and the total must not exceed the purse.
  if (buyingStall && money + total > static_cast<std::uint64_t>(kTradeMoneyCap)) {
    Win_Chat_ShowSystemMessageId(20140);
    return false;
  }
  if (!buyingStall && ((total >> 32) != 0 || total > money)) {
    Win_Chat_ShowSystemMessageId(20038);
    return false;
  }
  MsgStallBuyRecord m{};
  BagPickList& pick = Win_NpcShop_PickList();
  // The message keeps the row positions: entry i is row i, and rows not picked go out with their
  // ids and amount 0. Places behind the last row stay zero from the initialiser. Amounts are
  // cleared as they are copied, so the total must be taken before this loop.
  for (std::int32_t i = 0; i < pick.count && i < kStallPlaces; ++i) {
    BagPickEntry& e = pick.entries[i];
    if (e.record == nullptr) continue;
    std::memcpy(&m.entries[i].idLow, e.record->raw + carried::kIdLow, 4);
    std::memcpy(&m.entries[i].idHigh, e.record->raw + carried::kIdHigh, 4);
    m.entries[i].amount = static_cast<std::uint32_t>(std::max(0, e.amount));
    e.amount = 0;
  }
  World_SendRequest(buyingStall ? kMsgStallBuyB : kMsgStallBuyA, &m, sizeof m, 0);
  return true;
}

// ---- handlers ----

int MsgStallData(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kStallDataBytes, true)) return 0;
  VisitCopyText(payload, 29, g_visit.title, sizeof g_visit.title);
  VisitCopyText(payload + 29, 15, g_visit.heading, sizeof g_visit.heading);
  // In state 2 both lists are needed, the offered goods in the pick list and the wanted ones in
  // their own array. Otherwise only the list that fits the mode is loaded, into the pick list, so
  // the visit window works the same for selling and buying stalls.
  if (Win_Stall_GetState() == 2) {
    VisitLoad(payload + kOfferedAt, false);
    VisitLoad(payload + kWantedAt, true);
  } else {
    VisitLoad(payload + (Win_Stall_GetMode() == 1 ? kWantedAt : kOfferedAt), false);
  }
  Win_StallView_Refresh();
  if (StallVisitWindow* w = VisitWindow()) w->Refresh();
  return 0;
}

// The server has already ended the stall, so no leave request is sent from here. The payload is
// checked for its length but not read.
int MsgStallClosed(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, true)) return 0;
  Win_Chat_ShowSystemMessageId(20339);
  Win_Stall_EndState();
  if (Win_Stall_AutoRunning()) Win_Stall_ClearAfterServerClose();
  Menu_Close(MenuId_StallBuy);
  Menu_Close(MenuId_EquipItem);
  Menu_Close(MenuId_StallView);
  return 0;
}

int MsgStallEntries(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // The whole record (the kind byte closes it) holds the 18 entries; a count outside them is
  // a miscounted message.
  if (!Net_LengthFits(payload, length, kEntriesKindAt + 1, false)) return 0;
  std::int32_t count = 0;
  std::memcpy(&count, payload + kEntriesCountAt, 4);
  // Checked before the loop, since a count above 18 would read past the entries into the kind byte
  // and beyond.
  if (count < 0 || count > kStallPlaces) {
    Net_ReportBadField("stall entries count", count);
    return 0;
  }
  char name[kEntriesNameBytes + 1];
  VisitCopyText(payload, kEntriesNameBytes, name, sizeof name);
  const char* format = Text_GetName(payload[kEntriesKindAt] == 1 ? 20352 : 5000257);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = payload + kEntriesFirstAt + static_cast<std::ptrdiff_t>(i) * kEntriesEntryBytes;
    std::uint32_t code = 0, amount = 0;
    std::memcpy(&code, e, 4);
    std::memcpy(&amount, e + 4, 4);
    // A bad entry is skipped by itself and the others are still reported. The code travels in 32
    // bits but must fit 16, so 70000 is dropped before the item table is asked.
    if (code == 0 || code > 0xFFFF || !Tbl_IsItemKnown(static_cast<std::int32_t>(code))) continue;
    char text[kEntriesTextBytes + 1];
    VisitCopyText(e + 8, kEntriesTextBytes, text, sizeof text);
    char line[256];
    Text_FormatSafe(line, sizeof line, format, {name, text, static_cast<std::int32_t>(amount)});
    Win_Chat_ShowSystemMessage(line);
  }
  return 0;
}

int MsgObjectEmote(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kEmoteBytes, true)) return 0;
  std::int32_t id = 0;
  std::memcpy(&id, payload, 4);
  SceneObject* o = World_FindCharacterObject(id);
  if (o == nullptr) return 0;
  // One byte longer than the wire field, so all 29 text bytes survive the copy and the terminator
  // still fits.
  char text[kEmoteTextBytes + 1];
  VisitCopyText(payload + 4, kEmoteTextBytes, text, sizeof text);
  // Over a stall the text is the stall's name on its sign; over anyone else a speech bubble.
  const WorldCharacter* r = World_GetCharacterInfo(o);
  if (r != nullptr && (r->stateFlags & char_flags::kStall) != 0) World_ShowStallSign(o, text, 0);
  else World_ShowSpeechBubble(o, text);
  return 0;
}

void Win_Stall_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_StallSetup, &Win_StallSetup_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_StallView, &Win_StallView_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_StallBuy, &Win_StallBuy_Open, nullptr);
}

// Clears the state of the player's own stall as well as the visited stall's goods, texts and
// prices.
void Win_Stall_ResetState() {
  Win_Stall_ResetOwnState();
  g_visit = StallVisitModule{};
}

namespace {
struct StallRegistrar {
  StallRegistrar() { Win_Stall_RegisterWindows(); }
};
// Its constructor runs during static initialisation, whose order between source files is not
// fixed. The registration must therefore not depend on globals that another file sets up
// dynamically.
const StallRegistrar g_stallRegistrar;
}  // namespace
