// The service hub's services, menus 33 to 37, and the army founding, menu 38 (see
// npc_services.h): converting an item into one of two fixed items, a paid service on one item
// dropped from the bag, exchanging materials for one of four fixed items, and an army under a
// typed name.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/gate_tables.h"
#include "client/tables/item_table.h"
#include "client/windows/character/army_data.h"
#include "client/windows/trade/name_box.h"
#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/npc_shop.h"
#include "client/world/chat_frame.h"
#include "client/world/text_helpers.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Ids 1, 3 and 4 match those NpcServiceList gives its OK, cancel and close buttons, so one
// OnPressed can serve both sources. Two entries are not ids: kHubRows is the number of visible
// list rows and kHubConvertCodes the highest conversion record code searched.
enum : std::int32_t {
  kHubOk = 1,
  kHubSecond = 2,
  kHubCancel = 3,
  kHubClose = 4,
  kHubTip = 11,
  kHubSlot = 16,
  kHubResult = 17,
  kHubServe = 15,
  kHubMaterialA = 19,
  kHubMaterialB = 20,
  kHubTarget = 21,
  kHubExchange = 18,
  kHubRows = 9,
  kHubConvertCodes = 2000,
};
// The position in this table is the row number message 3100 carries, so reordering it changes what
// is asked for.
constexpr std::int32_t kHubConvertTargets[] = {kServiceItemA, kServiceItemB};
// As above, the position is the row sent in message 3102. It also decides the price:
// Win_NpcService36_MaterialNeed asks more of kServiceMaterialB for the last two entries.
constexpr std::int32_t kHubExchangeTargets[] = {kServiceItemA, kServiceItemB, kServiceItemC, kServiceItemD};
// Used for two things: the count of kServiceMaterial for whichever target is picked, and the count
// of kServiceMaterialB for rows 2 and 3.
constexpr std::int32_t kHubMaterialNeed = 4;
constexpr const char* kHubSlotShape = "Shape\\Menu\\iconBG.SHP";
constexpr const char* kHubWideButton = "Shape\\Menu\\btn20_0.SHP";
constexpr TradeCaption kHubSvcCaptions[] = {
    {kHubOk, 16}, {kHubCancel, 20392}, {kHubServe, 5000438}, {kHubExchange, 5000446}};
constexpr TradeCaption kHubArmyCaptions[] = {{kHubOk, 16}, {kHubSecond, 17}, {kHubCancel, 20392}};

// Menu 35's copy of the dropped item, process-wide (item code 0: empty).
CarriedItem g_hubSlot{};
// Menu 38's name, process-wide.
char g_hubArmyName[15] = {};

void HubLine(std::int32_t textId) { Win_Chat_ShowSystemMessageId(textId); }
std::uint32_t HubTalk() { return static_cast<std::uint32_t>(Win_NpcShop_GetTalkObject()); }
// Each request takes a fresh serial from Net_NextSerial. The payload is passed as raw bytes, which
// is why the message structs are packed and their sizes asserted.
void HubSend(int code, const void* payload, int length) {
  World_SendRequestSerial(Net_NextSerial(), code, payload, length, 0);
}
// A null item reads as code 0, the same value that marks an empty slot, so callers need no
// separate null test before comparing.
std::int32_t HubCode(const CarriedItem* item) { return item != nullptr ? carried::Read16(item, carried::kCode) : 0; }
// The level is the 16-bit value at byte 29 of the carried item; null gives 0.
std::int32_t HubLevel(const CarriedItem* item) { return item != nullptr ? carried::Read16(item, 29) : 0; }
// Yields an empty string for an unknown code or a missing text, so the result can go straight into
// formatting or drawing.
const char* HubItemName(std::int32_t code) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  const char* name = r != nullptr ? Text_GetName(r->name) : nullptr;
  return name != nullptr ? name : "";
}
std::string HubOwnName(const CarriedItem* item) {
  // The buffer is one byte longer than the 15 copied and starts zeroed, so a stored name that
  // fills all 15 bytes is still terminated.
  char name[16] = {};
  if (item != nullptr) std::memcpy(name, item->raw + carried::kName, 15);
  return name;
}
// The box of a confirmation: a text formatted with the arguments.
SceneObject* HubAsk(std::int32_t textId, std::initializer_list<FormatArg> args, void* context,
                    MessageBoxCallback callback, std::int32_t owner) {
  char text[512];
  // A missing text becomes an empty format, so the box then opens blank instead of formatting
  // through a null pointer.
  const char* format = Text_GetName(textId);
  Text_FormatSafe(text, sizeof text, format != nullptr ? format : "", args);
  return Dlg_ShowMessage(3, 1, text, context, callback, owner);
}
// Gives the x that centres a shape in the 379-pixel window width. The fallback stands as the width
// if Menu_ShapeSize leaves it alone: 100 gives (379 - 100) / 2 = 139, and 36 gives 171.
std::int32_t HubCentred(const char* shapeFile, std::int32_t fallback) {
  std::int32_t width = fallback, height = fallback;
  Menu_ShapeSize(shapeFile, &width, &height);
  return (379 - width) / 2;
}
void HubTitleBox(WindowRef& w, std::int32_t title, std::int32_t subtitle) {
  SceneObject* o = w.object();
  w.Text(Text_GetName(title), 100, 7, 182, 28);
  Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 113, 65, 0);
  if (subtitle != 0) w.Text(Text_GetName(subtitle), 113, 65, 152, 25, 1, 1);
}
// The success rate line, always "(100%)", in its box at y.
void HubRateLine(WindowRef& w, std::int32_t y) {
  Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011Edit.SHP", 141, y, 0);
  char rate[64];
  std::snprintf(rate, sizeof rate, "%s(100%%)", Text_GetName(5000052) != nullptr ? Text_GetName(5000052) : "");
  w.Text(rate, 141, y, 100, 18, 1, 7);
}
void HubBackToHub(std::initializer_list<std::int32_t> close) {
  // The caller's own window is usually among those closed here, so callers make this their last
  // step and do not touch their window afterwards.
  for (const std::int32_t m : close) Menu_Close(m);
  Menu_Open(MenuId_NpcServiceHub, nullptr);
}
// An item code in a cell of a window: its picture and, while the mouse is over it, its tooltip.
void HubDrawCode(SceneObject* window, std::int32_t code, std::int32_t x, std::int32_t y) {
  // x and y are relative to the window and are made absolute below. Code 0 draws nothing, and an
  // item without a picture still gets its tooltip, which is anchored at the middle of the 34-pixel
  // cell (x + 17).
  if (window == nullptr || code == 0) return;
  if (const std::int32_t shape = ItemText_GetItemShape(code); shape > 0)
    Menu_QueueShape(Shape_Get(shape), 0, window->x + x, window->y + y, window->plane, 0, 0, 4095, 4095);
  if (Menu_IsMouseInRect(window->x + x, window->y + y, 34, 34))
    ItemText_ShowItemCodeTip(window->x + x + 17, window->y + y, 34, code, 1);
}
// A row of a fixed target list (menus 34 and 37): highlight, picture, name, tooltip while pressed.
void HubDrawTargetRow(SceneObject* cell, std::int32_t code, bool clicked) {
  // An unknown code leaves the row blank. The highlight is drawn before the picture and the name
  // so that it lies behind them.
  if (cell == nullptr || Tbl_GetItemRecord(code) == nullptr) return;
  const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
  if (clicked) Menu_FillBox(x, y, x + 281, y + 31, plane, Win_Util_PulseColour());
  if (const std::int32_t shape = ItemText_GetItemShape(code); shape > 0)
    Menu_QueueShape(Shape_Get(shape), 0, x, y, plane, 0, 0, 4095, 4095);
  std::uint32_t colour = 1;
  if (Menu_IsCellPressed(cell) != 0) {
    ItemText_ShowItemCodeTip(x + 17, y, 32, code, 1);
    colour = 5;
  }
  Menu_DrawTextDefault(cell, HubItemName(code), 42, 0, 180, 20, 1, 0, colour, 2, kAlignLeft, 0);
}

template <class Body>
Body* HubWindow(std::int32_t menu) {
  // The cast gives null when the menu's body is of another class or there is none. The paired
  // windows find each other this way, so each use has to test for null.
  return dynamic_cast<Body*>(Trade_GetWindow(Menu_Get(menu)));
}

// ---- menu 33: the items to convert ----
struct ConvertList : NpcServiceList {
  // Maps a list row to its index in the bag pick list; -1 marks a row with nothing behind it. The
  // list shows only some pick entries, so row and index differ: if entries 2 and 5 qualify, row 1
  // stands for index 5.
  std::vector<std::int32_t> rows;
  ConvertList() { subtitle = 5000331; }
  void Fill() {
    // The row count comes from World_CountBagClassItemsInUse, while the rows are filled from the
    // pick list. The two need not agree: surplus rows stay -1, and the bound on `at` stops the
    // loop when there are more matches than rows.
    rows.assign(static_cast<std::size_t>(std::max(0, World_CountBagClassItemsInUse())), -1);
    std::size_t at = 0;
    const BagPickList& pick = Win_NpcShop_PickList();
    // An entry qualifies when it has an item and a record and the record's kBusy field is not 0.
    // Win_NpcService34_Show tests the same field again before offering targets.
    for (std::int32_t i = 0; i < pick.count && at < rows.size(); ++i)
      if (pick.entries[i].item != 0 && pick.entries[i].record != nullptr &&
          carried::Read32(pick.entries[i].record, carried::kBusy) != 0)
        rows[at++] = i;
    list.SetRows(static_cast<std::int32_t>(rows.size()));
  }
  // Turns a row into a pick list index, or -1 for a row out of range or blank, so DrawCell and
  // OnCell need just one test.
  std::int32_t PickAt(std::int32_t row) const {
    return row >= 0 && row < static_cast<std::int32_t>(rows.size()) ? rows[static_cast<std::size_t>(row)] : -1;
  }
  void Build(WindowRef& w) override {
    // Marks left on the pick list by an earlier window are removed first, since OnCell later
    // clears only the mark it set itself.
    Win_NpcShop_ClearPickSelection();
    // The list is built with 0 rows, and Fill then gives it its real length.
    BuildList(w, kHubRows, 0);
    Fill();
    Trade_AddPressedButton(w, 355, 35, kHubClose, {}, "Shape\\Menu\\Btn06_1.SHP");
  }
  void Rebuild() override {
    Fill();
    // The chosen index pointed into the old pick list and could now name a different item, so the
    // choice is dropped.
    chosenRow = -1;
  }
  void Draw(WindowRef& w) override { DrawHead(w); }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const std::int32_t index = PickAt(row);
    if (index >= 0) Win_NpcService_DrawPickRow(cell, index, 0xFFFFFFFFu, false, false);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    const std::int32_t index = PickAt(row);
    if (event != ElementEvent_Click || index < 0) return;
    BagPickList& pick = Win_NpcShop_PickList();
    // Moves the single mark: the previous choice gets amount 0 before the new one gets 1.
    // chosenRow holds a pick list index here, not a visible row, so it can be used on `entries`
    // directly.
    if (chosenRow >= 0 && chosenRow < kPickListEntries) pick.entries[chosenRow].amount = 0;
    pick.entries[index].amount = 1;
    chosenRow = index;
    const CarriedItem* item = pick.entries[index].record;
    const ItemRecord* r = Tbl_GetItemRecord(HubCode(item));
    const ConvertItemRecord* found = nullptr;
    const ConvertItemRecord* last = nullptr;
    // Takes the first record that fits the item's magic id and whose level the item reaches. With
    // matching records of level 20, 15 and 10 in that order, a level 12 item gets the third. If
    // none is reached, `last` still hands over the final match, so menu 34 can refuse for the
    // level; with no match at all it gets null.
    for (std::int32_t code = 1; r != nullptr && code <= kHubConvertCodes && found == nullptr; ++code) {
      const ConvertItemRecord* c = Tbl_GetConvertItemRecord(code);
      if (c == nullptr || c->dovCode != r->useMagicId) continue;
      last = c;
      if (HubLevel(item) >= c->dovLevel) found = c;
    }
    Win_NpcService34_Show(item, found != nullptr ? found : last);
  }
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kHubClose) HubBackToHub({34, 33});
  }
};

// ---- menu 34: the conversion targets ----
struct ConvertTargets : NpcServiceList {
  // Both are borrowed pointers, set by Win_NpcService34_Show and cleared by
  // Win_NpcService34_Confirm once the request is sent. `item` is the record of the pick list
  // entry, not a copy.
  const CarriedItem* item = nullptr;
  const ConvertItemRecord* record = nullptr;
  ConvertTargets() {
    title = 5000331;
    subtitle = 5000332;
  }
  void Build(WindowRef& w) override {
    // Opens with no rows; Win_NpcService34_Show adds the two targets only when the item chosen in
    // menu 33 qualifies.
    BuildList(w, kHubRows, 0);
    AddOkCancel(w);
    w.Add({.x = 300, .y = 67, .width = 21, .height = 21, .id = kHubTip, .kind = ControlKind::PlainButton});
  }
  // These rows do not come from the bag pick list. The inherited version would fill the window
  // with that list's entries after a service result.
  void Rebuild() override {}
  void Draw(WindowRef& w) override {
    DrawHead(w);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\005oh_11.SHP", 300, 67, 0);
    if (Menu_IsMouseInRect(w.x() + 300, w.y() + 60, 21, 21))
      Hud_ShowTextIdBlock(w.x() + 350, w.y() + 50, 200, 5000361, {});
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row >= 0 && row < 2 && list.record != nullptr && record != nullptr)
      HubDrawTargetRow(cell, kHubConvertTargets[row], row == clickedRow);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    // A target can be picked only while menu 33 has a chosen item. A sent request resets that
    // choice, so clicks here are ignored until an item is chosen again.
    const auto* from = HubWindow<ConvertList>(33);
    if (event != ElementEvent_Click || from == nullptr || from->chosenRow < 0 || row < 0 || row > 1) return;
    clickedRow = row;
  }
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kHubOk) {
      if (record == nullptr) return HubLine(5000354);
      if (clickedRow < 0 || clickedRow > 1) return HubLine(5000434);
      // Needed because menu 33 may have passed on a record the item does not reach. An equal level
      // passes: level 10 against dovLevel 10 goes on to the question.
      if (HubLevel(item) < record->dovLevel) return HubLine(5000357);
      const ItemRecord* r = Tbl_GetItemRecord(HubCode(item));
      const std::string own = HubOwnName(item);
      // The row, 0 or 1, travels inside the context pointer. Row 0 therefore arrives as a null
      // pointer, which the callback must read as a valid row.
      HubAsk(5000335,
             {HubLevel(item), r != nullptr ? Text_GetName(r->name) : "", own.c_str(),
              HubItemName(kHubConvertTargets[clickedRow])},
             reinterpret_cast<void*>(static_cast<std::intptr_t>(clickedRow)), &Win_NpcService34_Confirm, 34);
      return;
    }
    if (id == kHubCancel || id == kHubClose) HubBackToHub({34, 33});
  }
};

// ---- menu 35: the paid item service ----
void PaidServiceSlot(SceneObject*, std::int32_t event, std::int32_t) { Win_NpcService35_SlotEvent(event); }

// Takes an item dropped from the bag into g_hubSlot and asks before sending it. Slot events go
// through PaidServiceSlot, while the two buttons arrive in OnPressed.
struct PaidService : TradeWindow {
  // Set once in Build and reused by Draw and OnKey, so the drawn picture, the tooltip area and the
  // drop area stay on the slot control.
  std::int32_t slotX = 0, resultX = 0;
  void Build(WindowRef& w) override {
    // The slot copy outlives the window, so it is emptied here; otherwise the item of an earlier
    // visit would still be lying in it.
    std::memset(&g_hubSlot, 0, sizeof g_hubSlot);
    slotX = HubCentred(kHubSlotShape, 36);
    resultX = slotX;
    SceneObject* slot = w.Add({.x = slotX, .y = 260, .id = kHubSlot, .shape = Shape_LookupName(kHubSlotShape),
                               .frames = 1, .callback = &PaidServiceSlot, .plain = true, .soundId = 4});
    if (slot != nullptr) Menu_SetPressMode(slot, 2);
    Trade_AddPressedButton(w, HubCentred(kHubWideButton, 100), 469, kHubServe, kHubSvcCaptions, kHubWideButton);
    Trade_AddPressedButton(w, 355, 35, kHubClose, {}, "Shape\\Menu\\Btn06_1.SHP");
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    HubTitleBox(w, 20043, 5000436);
    Menu_DrawFramedBox(w.x() + 30, w.y() + 108, w.x() + 350, w.y() + 218, o->plane);
    // The explanation wrapped to the framed box (38 bytes of the 16-pixel font a line) and set 6
    // pixels inside its border: as one line on the border it was cut after its first words.
    char wrapped[1024] = {};
    Win_Util_WrapText(wrapped, Text_GetName(5000440) != nullptr ? Text_GetName(5000440) : "", 38, sizeof wrapped, 0);
    Menu_DrawTextDefault(o, wrapped, 36, 114, 308, 100, 1, 0, 1, 2, kAlignLeft, kAlignTop);
    Menu_DrawShapeFile(o, "Shape\\Menu\\goldSym.SHP", 140, 344, 0);
    // The fee on a dark strip beside its coin, as alchemy's price: white when it can be paid,
    // red when not (on the slate black read 2.3:1 and red as little).
    Menu_FillBox(w.x() + 164, w.y() + 344, w.x() + 272, w.y() + 364, o->plane, 0x0865u, kFillSolid);
    // The printed fee is a literal while the colour test uses kPaidServicePrice, so the two have
    // to be changed together.
    w.Text("500,000", 166, 344, 105, 25, 1, World_GetPlayerMoney() < kPaidServicePrice ? 2u : 1u);
    Menu_DrawShapeFile(o, "Shape\\Menu\\014c1.SHP", 46, 230, 0);
    w.Text(Text_GetName(5000028), 46, 230, 80, 20, 1, 9, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\014c1.SHP", 46, 303, 0);
    w.Text(Text_GetName(5000029), 46, 303, 80, 20, 1, 9, kAlignLeft);
    HubRateLine(w, 391);
    // With an empty slot no result is shown either. The result pictured is kServiceMaterial, the
    // item that the exchange of menu 36 takes four of.
    if (HubCode(&g_hubSlot) != 0) {
      if (const std::int32_t shape = ItemText_GetItemShape(HubCode(&g_hubSlot)); shape > 0)
        Menu_QueueShape(Shape_Get(shape), 0, w.x() + slotX, w.y() + 260, o->plane, 0, 0, 4095, 4095);
      if (Menu_IsMouseInRect(w.x() + slotX, w.y() + 260, 34, 34))
        ItemText_ShowItemTip(w.x() + slotX + 17, w.y() + 260, 34, &g_hubSlot);
      HubDrawCode(o, kServiceMaterial, resultX, 421);
    }
  }
  // The second button going down over the item slot is its drop, not the window's close key;
  // elsewhere it and Esc leave as the close button does: back to the hub.
  bool OnKey(WindowRef& w) override {
    const bool rightDown = (g_InputState.mouse & (2u << 16)) != 0 && (g_InputState.mouse & 1u) == 0;
    // Returning before Menu_TakeCloseKey leaves that click to the slot's own callback.
    if (rightDown && Menu_IsMouseInRect(w.x() + slotX, w.y() + 260, 36, 36)) return true;
    if (Menu_TakeCloseKey()) OnPressed(w, kHubClose);
    return true;
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kHubServe) {
      if (World_GetPlayerMoney() < kPaidServicePrice) return HubLine(5000442);
      if (HubCode(&g_hubSlot) == 0) return HubLine(5000452);
      const std::string own = HubOwnName(&g_hubSlot);
      // The question uses the item's own name, or the table name if it has none. Input is held
      // only if the box really opened, because the release happens in the box's callback and would
      // otherwise never come.
      if (HubAsk(5000439, {own.empty() ? HubItemName(HubCode(&g_hubSlot)) : own.c_str()}, nullptr,
                 &Win_NpcService35_Confirm, 35) != nullptr)
        HoldInput(w);
      return;
    }
    if (id == kHubClose) HubBackToHub({35, 3});
  }
};

// ---- menu 36: the exchange's materials ----
struct ExchangeTargets;
// Shows what the exchange costs and starts it, but keeps no choice of its own: the picked target
// is read from menu 37 on each draw and press.
struct ExchangeMaterials : TradeWindow {
  std::int32_t leftX = 0, rightX = 0, targetX = 0;
  void Build(WindowRef& w) override {
    std::int32_t width = 36, height = 36;
    Menu_ShapeSize(kHubSlotShape, &width, &height);
    // Places the two material slots 30 pixels either side of the middle and the target below
    // between them. For a 36-pixel slot that gives x 141, 201 and 171.
    leftX = 379 / 2 - 30 - width / 2;
    rightX = 379 / 2 + 30 - width / 2;
    targetX = (379 - width) / 2;
    Trade_AddPressedButton(w, HubCentred(kHubWideButton, 100), 469, kHubExchange, kHubSvcCaptions, kHubWideButton);
    Trade_AddPressedButton(w, 355, 35, kHubClose, {}, "Shape\\Menu\\Btn06_1.SHP");
  }
  void Draw(WindowRef& w) override;
  void OnPressed(WindowRef& w, std::int32_t id) override;
  // Esc and the second button leave as the close button does: back to the hub.
  bool OnKey(WindowRef& w) override {
    if (Menu_TakeCloseKey()) OnPressed(w, kHubClose);
    return true;
  }
};

// ---- menu 37: the exchange's targets ----
struct ExchangeTargets : NpcServiceList {
  ExchangeTargets() {
    title = 5000437;
    subtitle = 5000445;
  }
  void Build(WindowRef& w) override {
    // The four targets are fixed, so the list gets its full length at once and needs no later
    // filling.
    BuildList(w, kHubRows, 4);
    Trade_AddPressedButton(w, 355, 35, kHubClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    w.Add({.x = 300, .y = 67, .width = 21, .height = 21, .id = kHubTip, .kind = ControlKind::PlainButton});
  }
  void Rebuild() override {}
  void Draw(WindowRef& w) override { DrawHead(w); }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row >= 0 && row < 4) HubDrawTargetRow(cell, kHubExchangeTargets[row], row == clickedRow);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    // The click only records the row. Menu 36 picks it up for its drawing and for the exchange
    // itself.
    if (event == ElementEvent_Click && row >= 0 && row < 4) clickedRow = row;
  }
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kHubCancel || id == kHubClose) HubBackToHub({37, 36});
  }
};

// The four checks of an exchange against target row `row`; false (with its line) on the first
// that fails.
bool HubExchangeChecks(std::int32_t row) {
  // Runs when the button is pressed and again when the question is answered, so a bag that changed
  // while the box was open is noticed.
  if (World_CountBagItem(kServiceMaterial) < kHubMaterialNeed) {
    HubLine(5000449);
    return false;
  }
  if (World_FindFreeBagSlot() < 0) {
    HubLine(5000450);
    return false;
  }
  // The range is tested before Win_NpcService36_MaterialNeed is called, since that function
  // accepts any number and would answer 1 for -1, the value for no choice.
  if (row < 0 || row > 3) {
    HubLine(5000441);
    return false;
  }
  if (World_CountBagItem(kServiceMaterialB) < Win_NpcService36_MaterialNeed(row)) {
    HubLine(5000449);
    return false;
  }
  return true;
}

// Defined after ExchangeTargets because the cast inside HubWindow needs the complete class.
void ExchangeMaterials::Draw(WindowRef& w) {
  SceneObject* o = w.object();
  HubTitleBox(w, 20043, 5000437);
  Menu_DrawFramedBox(w.x() + 30, w.y() + 108, w.x() + 350, w.y() + 218, o->plane);
  Menu_DrawTextDefault(o, Text_GetName(5000448), 30, 108, 320, 110, 1, 0, 1, 2, kAlignLeft, kAlignTop);
  Menu_DrawShapeFile(o, "Shape\\Menu\\014c1.SHP", 46, 230, 0);
  w.Text(Text_GetName(5000029), 46, 230, 80, 20, 1, 9, kAlignLeft);
  HubRateLine(w, 344);
  Menu_DrawShapeFile(o, kHubSlotShape, leftX, 273, 0);
  Menu_DrawShapeFile(o, kHubSlotShape, rightX, 273, 0);
  Menu_DrawShapeFile(o, kHubSlotShape, targetX, 404, 0);
  const auto* targets = HubWindow<ExchangeTargets>(37);
  // Until a target is picked the three slots stay empty, since the needed counts depend on the
  // row.
  if (targets == nullptr || targets->clickedRow < 0 || targets->clickedRow > 3) return;
  const std::int32_t row = targets->clickedRow;
  struct Need {
    std::int32_t code, count, x;
  } needs[] = {{kServiceMaterial, kHubMaterialNeed, leftX},
               {kServiceMaterialB, Win_NpcService36_MaterialNeed(row), rightX}};
  // Rows 0 and 1 show 4 and 1 as the needed counts, rows 2 and 3 show 4 and 4. Each material is
  // compared with the bag by itself, so one can be greyed while the other is not.
  for (const Need& n : needs) {
    HubDrawCode(o, n.code, n.x, 273);
    // The grey square covers the item the bag lacks, not the count the player still has to
    // find: the count goes over it.
    if (World_CountBagItem(n.code) < n.count)
      Menu_FillBox(w.x() + n.x, w.y() + 273, w.x() + n.x + 33, w.y() + 273 + 33, o->plane, 50712);
    char count[16];
    std::snprintf(count, sizeof count, "%d", n.count);
    // White (with its dark shadow) on the dark slot and on the grey square alike.
    w.Text(count, n.x, 273 + 22, 34, 12, 1, 1, kAlignRight);
  }
  HubDrawCode(o, kHubExchangeTargets[row], targetX, 404);
}

void ExchangeMaterials::OnPressed(WindowRef& w, std::int32_t id) {
  if (id == kHubExchange) {
    const auto* targets = HubWindow<ExchangeTargets>(37);
    if (targets == nullptr) return;
    if (!HubExchangeChecks(targets->clickedRow)) return;
    const std::int32_t row = targets->clickedRow;
    // The row goes along as the context pointer and comes back as the row number of message 3102.
    if (HubAsk(5000447, {HubItemName(kHubExchangeTargets[row])},
               reinterpret_cast<void*>(static_cast<std::intptr_t>(row)), &Win_NpcService36_Confirm, 36) != nullptr)
      HoldInput(w);
    return;
  }
  if (id == kHubClose) HubBackToHub({36, 37});
}

// ---- menu 38: founding an army ----
struct ArmyFounding : TradeWindow {
  void Build(WindowRef& w) override {
    // The edit box writes straight into this process-wide buffer, so it is cleared before the box
    // is attached to it.
    std::memset(g_hubArmyName, 0, sizeof g_hubArmyName);
    Trade_AddPressedButton(w, 233, 470, kHubOk, kHubArmyCaptions);
    Trade_AddPressedButton(w, 293, 470, kHubCancel, kHubArmyCaptions);
    Trade_AddPressedButton(w, 355, 35, kHubClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    // At most 14 characters go into the 15-byte buffer, which keeps the last byte as terminator.
    // OnInputOff later copies all 15 bytes into the message.
    w.Add({.x = 199,
           .y = 270,
           .width = 112,
           .height = 16,
           .id = 1,
           .kind = ControlKind::EditBox,
           .colour = 1,
           .buffer = g_hubArmyName,
           .maxChars = 14});
    // Makes the name box take typing at once, without a click on it first.
    Menu_SetActiveEditGroup(w.editGroup());
  }
  void Draw(WindowRef& w) override {
    HubTitleBox(w, 20043, 20413);
    w.Text(Text_GetName(20416), 30, 245, 360, 16, 1, 9, kAlignLeft);
    w.Text(Text_GetName(20417), 50, 270, 300, 16, 1, 9, kAlignLeft);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\Edit3.shp", 190, 268, 0);
  }
  void OnFrame(WindowRef& w) override {
    const bool pressed = (g_InputState.mouse & (1u << 16)) != 0;
    // A press on the box's frame gives it the typing again after another edit group took it.
    if (pressed && Menu_IsMouseInRect(w.x() + 191, w.y() + 269, 129, 18)) Menu_SetActiveEditGroup(w.editGroup());
  }
  // Remembers which key ended the typing, from OnEditKey until OnInputOff reads and clears it.
  std::int32_t enterKey = 0;
  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t key) override {
    if (key == 13 || key == 141 || key == 27) {
      enterKey = key;
      return 1;
    }
    // Only codes 32 to 127 are put to Win_NpcAmount_Refuses, and a refused one is answered with 0.
    // Codes outside that range pass unchecked, among them control keys such as backspace (8).
    if (key >= 32 && key < 128 && Win_NpcAmount_Refuses(key)) return 0;
    return 1;
  }
  void OnInputOff(WindowRef& w, std::int32_t id) override {
    // An end of input with id 0 is translated by the remembered key: 27 (Esc) counts as cancel, 13
    // and 141 as OK. The key is cleared right after, so a later event is not mistaken for it.
    if (id == 0 && enterKey != 0) id = enterKey == 27 ? kHubCancel : kHubOk;
    enterKey = 0;
    if (id == kHubOk) {
      // An empty name keeps the window open and sends nothing.
      if (g_hubArmyName[0] == '\0') return;
      // Only the answer 5 sends the request and resets the army data. With any other answer the
      // window still closes and the shop entrance opens.
      if (World_CheckCanFoundArmy(0) == 5) {
        MsgNpcServiceRequestC m{};
        m.character = static_cast<std::uint32_t>(World_GetPlayerCharId());
        m.force = static_cast<std::uint8_t>(World_GetPlayerForce());
        m.job = static_cast<std::uint8_t>(World_GetPlayerJob());
        std::memcpy(m.name, g_hubArmyName, sizeof m.name);
        HubSend(kMsgNpcServiceRequestC, &m, sizeof m);
        Win_Army_ResetData();
      }
      Menu_Open(MenuId_ShopEntrance, nullptr);
      Menu_Close(w.menuId());
      return;
    }
    if (id == kHubSecond || id == kHubCancel || id == kHubClose) {
      Menu_Open(MenuId_ShopEntrance, nullptr);
      Menu_Close(w.menuId());
    }
  }
};

}  // namespace

// Does not check the range: anything below 2, negative numbers included, gives 1, so callers
// validate the row first.
std::int32_t Win_NpcService36_MaterialNeed(std::int32_t row) { return row >= 2 ? kHubMaterialNeed : 1; }

const CarriedItem& Win_NpcService35_Slot() { return g_hubSlot; }

void Win_NpcService35_SlotEvent(std::int32_t event) {
  if (event != ElementEvent_Click && event != ElementEvent_RightClick) return;
  // The second button empties the slot before the drop is tried, so a refused item leaves it
  // empty. A refused drop by plain click keeps the item that was there.
  if (event == ElementEvent_RightClick) std::memset(&g_hubSlot, 0, sizeof g_hubSlot);
  if (Hud_GetDragKind() == 0) {
    std::memset(&g_hubSlot, 0, sizeof g_hubSlot);
    return;
  }
  if (Hud_GetDragKind() == static_cast<std::int32_t>(kDragItem) && Hud_GetDragSource() == 1)
    Win_NpcService35_Drop(Hud_GetDragSlot());
  // The drag ends whether the item was taken, refused or not from the bag at all.
  Hud_ClearDrag();
}

bool Win_NpcService35_Drop(std::int32_t bagSlot) {
  const CarriedItem* item = World_GetBagSlot(bagSlot);
  const ItemRecord* r = Tbl_GetItemRecord(HubCode(item));
  // Bit 0x100000 of type2 decides whether an item may be served. A refusal returns before
  // g_hubSlot is touched.
  if (r == nullptr || (r->type2 & 0x100000u) == 0) {
    HubLine(5000443);
    return false;
  }
  // This is a copy: the bag item stays where it is, and later changes to the bag do not show in
  // the slot.
  g_hubSlot = *item;
  return true;
}

void Win_NpcService34_Show(const CarriedItem* item, const ConvertItemRecord* record) {
  auto* w = HubWindow<ConvertTargets>(34);
  if (w == nullptr) return;
  // The old pick and rows go first, so each refusal below leaves an empty list and OK cannot act
  // on a target picked for another item.
  w->clickedRow = -1;
  w->list.SetRows(0);
  if (record == nullptr) {
    HubLine(5000354);
    w->record = nullptr;
    w->item = nullptr;
    return;
  }
  w->item = item;
  w->record = record;
  if (item == nullptr || carried::Read32(item, carried::kBusy) == 0) {
    HubLine(5000355);
    return;
  }
  const auto time = static_cast<std::uint32_t>(carried::Read32(item, 83));
  if (time == 0) {
    w->list.SetRows(2);
    return;
  }
  if (time == 0xFFFFFFFFu || static_cast<std::int64_t>(time) >= static_cast<std::int64_t>(std::time(nullptr)))
    HubLine(21328);
}

void Win_NpcService34_Confirm(void* row, std::int32_t button) {
  auto* from = HubWindow<ConvertList>(33);
  auto* to = HubWindow<ConvertTargets>(34);
  if (from == nullptr || to == nullptr) return;
  // Done before the answer is looked at, so declining also gives menu 33 its input back.
  from->ReleaseInput(Menu_Get(33));
  if (button != 1) return;
  MsgNpcServiceConfirm m{};
  m.npc = HubTalk();
  m.row = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(row));
  // The message starts zeroed, so without an item the id goes out as eight zero bytes.
  if (to->item != nullptr) std::memcpy(m.id, to->item->raw + carried::kIdLow, 8);
  HubSend(kMsgNpcServiceConfirm, &m, sizeof m);
  // Both windows and the pick list forget the choice together. OK then stops at the missing record
  // until an item is chosen again.
  from->chosenRow = -1;
  from->clickedRow = -1;
  to->item = nullptr;
  to->record = nullptr;
  to->clickedRow = -1;
  Win_NpcShop_ClearPickSelection();
}

void Win_NpcService35_Confirm(void*, std::int32_t button) {
  auto* w = HubWindow<PaidService>(35);
  if (w == nullptr) return;
  // The window takes input again whatever the answer: a refused service must not leave it deaf.
  w->ReleaseInput(Menu_Get(35));
  if (World_GetPlayerMoney() < kPaidServicePrice) {
    HubLine(5000442);
    return;
  }
  if (button != 1) return;
  MsgNpcServiceOrder m{};
  m.npc = HubTalk();
  // The id has to be copied before the slot is emptied below. The emptied slot also keeps a second
  // press from sending the same item again, because OnPressed refuses code 0.
  std::memcpy(m.id, g_hubSlot.raw + carried::kIdLow, 8);
  HubSend(kMsgNpcServiceOrder, &m, sizeof m);
  std::memset(&g_hubSlot, 0, sizeof g_hubSlot);
}

void Win_NpcService36_Confirm(void* row, std::int32_t button) {
  auto* materials = HubWindow<ExchangeMaterials>(36);
  auto* targets = HubWindow<ExchangeTargets>(37);
  if (materials == nullptr || targets == nullptr) return;
  // The window takes input again whatever the answer: a refused exchange must not leave it deaf.
  materials->ReleaseInput(Menu_Get(36));
  if (!HubExchangeChecks(targets->clickedRow)) return;
  if (button != 1) return;
  MsgNpcServicePick m{};
  m.npc = HubTalk();
  m.row = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(row));
  HubSend(kMsgNpcServicePick, &m, sizeof m);
  // With the pick gone, menu 36 draws empty slots again and another exchange needs a new choice.
  targets->clickedRow = -1;
}

void* Win_NpcService33_Open(void*) { return Trade_OpenBase2Window(std::make_unique<ConvertList>(), false); }
void* Win_NpcService34_Open(void*) { return Trade_OpenBase2WindowAt(std::make_unique<ConvertTargets>(), 600, 45); }
void* Win_NpcService35_Open(void*) { return Trade_OpenBase2Window(std::make_unique<PaidService>(), false); }
void* Win_NpcService36_Open(void*) { return Trade_OpenBase2Window(std::make_unique<ExchangeMaterials>(), false); }
void* Win_NpcService37_Open(void*) { return Trade_OpenBase2WindowAt(std::make_unique<ExchangeTargets>(), 600, 45); }
void* Win_NpcService38_Open(void*) {
  return Trade_OpenBase2WindowAt(std::make_unique<ArmyFounding>(), 45, 45, 1);
}

void Win_NpcService_RegisterHubWindows() {
  // The braced list deduces a single pair type, so all six open functions must keep the same
  // signature, void* taking void*.
  for (const auto& [menu, open] : {std::pair{33, &Win_NpcService33_Open}, std::pair{34, &Win_NpcService34_Open},
                                   std::pair{35, &Win_NpcService35_Open}, std::pair{36, &Win_NpcService36_Open},
                                   std::pair{37, &Win_NpcService37_Open}, std::pair{38, &Win_NpcService38_Open}})
    Menu_SetWindowFunctions(menu, open, nullptr);
}
