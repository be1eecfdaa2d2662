// The NPC bar (menu 53), the pick window (menu 39) and the equipment item window (menu 20) beside
// the NPC shop (see shop_side.h).

#include "client/windows/trade/shop_side.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/rules.h"
#include "client/tables/shop_tables.h"
#include "client/windows/character/equip_slots.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_names.h"

namespace {

// Ids the three windows give their buttons. Destination buttons count up from 21, so a pressed id
// minus 21 is the destination's index; with at most eight of them they take 21 to 28 and never
// meet 1, 3 or 4.
enum : std::int32_t { kSideOk = 1, kSideBack = 3, kSideClose = 4, kSideFirstDestination = 21 };
constexpr const char* kSideBarShape = "Shape\\Menu\\NpcBar_1.SHP";
constexpr TradeCaption kSideCaptions[] = {{kSideOk, 16}, {kSideBack, 20392}};

// Turns a missing text into an empty string, so callers can hand the result to drawing and
// formatting without a null check.
const char* SideText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Follows the shop code to the shop record and from there to its teleport record. A shop code of
// 0, a missing record at either step or a teleport record with code 0 all give null.
const TeleportRecord* SideTeleports(std::int32_t shopCode) {
  const ShopRecord* shop = shopCode != 0 ? Tbl_GetShopRecord(shopCode) : nullptr;
  const TeleportRecord* t = shop != nullptr ? Tbl_GetTeleportRecord(shop->teleportId) : nullptr;
  return t != nullptr && t->code != 0 ? t : nullptr;
}

// ---- menu 53 ----
struct NpcBar : TradeWindow {
  std::int32_t shop = 0;
  explicit NpcBar(std::int32_t code) : shop(code) {}
  void Build(WindowRef& w) override {
    // The count is 0 whenever the teleport record is null, so the loop below never reaches its use
    // of t in that case.
    const std::int32_t count = Win_NpcBar_DestinationCount(shop);
    const TeleportRecord* t = SideTeleports(shop);
    std::int32_t width = 200, height = 32;
    Menu_ShapeSize(kSideBarShape, &width, &height);
    for (std::int32_t i = 0; i < count; ++i) {
      // Centres the button by the shape's width: a width of 200 puts it at x (379 - 200) / 2 = 89.
      SceneObject* b = Trade_AddPressedButton(w, (379 - width) / 2, Win_NpcBar_ButtonY(i, count),
                                              kSideFirstDestination + i, {}, kSideBarShape);
      char caption[128];
      // The first value of a destination is the text id of its name, the second its price, the
      // same number OnPressed compares with the player's money.
      Text_FormatSafe(caption, sizeof caption, SideText(20556), {SideText(t->dest[i][0]), t->dest[i][1]});
      if (b != nullptr) Menu_SetCaption(b, caption, 1, 9);
    }
    Trade_AddPressedButton(w, 293, 470, kSideBack, kSideCaptions);
    Trade_AddPressedButton(w, 355, 35, kSideClose, {}, "Shape\\Menu\\Btn06_1.SHP");
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(SideText(20254), 100, 7, 182, 29);
    w.Text(SideText(20557), 57, 120, 264, 16);
    // The label and the money both lie in the dark value box that starts at x 40: the box goes
    // under them (drawn after the label it hid it), and they take colour 1.
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 40, 471, 0);
    w.Text(SideText(20138), 41, 473, 39, 20, 1, 1);
    char money[16];
    std::snprintf(money, sizeof money, "%u", World_GetPlayerMoney());
    w.Text(money, 85, 473, 84, 18, 1, 1, kAlignRight);
  }
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kSideBack || id == kSideClose) {
      Menu_Open(MenuId_ShopEntrance, nullptr);
      Menu_Close(MenuId_NpcBarMenu);
      return;
    }
    // Ids below 21 give a negative index and are dropped by the range check below, as are indexes
    // past the shown destinations; id 23 gives index 2.
    const std::int32_t index = id - kSideFirstDestination;
    const TeleportRecord* t = SideTeleports(shop);
    if (t == nullptr || index < 0 || index >= Win_NpcBar_DestinationCount(shop)) return;
    // Compared in 64 bits, so a large unsigned amount of money does not turn negative against the
    // price. Money equal to the price is enough.
    if (static_cast<std::int64_t>(World_GetPlayerMoney()) < t->dest[index][1]) {
      Win_Chat_ShowSystemMessageId(20038);
      return;
    }
    // Only the talk object and the zero-based index go out. The price is not sent, and this method
    // neither takes the money nor closes the bar.
    const MsgShopEntranceRequest m{Win_NpcShop_GetTalkObject(), index};
    World_SendRequestSerial(Net_NextSerial(), kMsgShopEntranceRequest, &m, sizeof m, 0);
  }
};

// ---- menu 39 ----
struct PickWindow : NpcServiceList {
  // Sum for the picked rows, kept between clicks: OnCell computes it, Draw shows it, Rebuild
  // zeroes it and Answered tests it against the money cap.
  std::int64_t total = 0;
  std::int32_t amountResult = 0;
  PickWindow() {
    title = 20711;
    subtitle = 20023;
  }
  void Build(WindowRef& w) override {
    // Picks left from an earlier opening go first, so the rows agree with the new window's total
    // of 0.
    Win_NpcShop_ClearPickSelection();
    Win_NpcService_AddList(w.object(), 9);
    Win_NpcService_FillList(w.object(), 9, Win_NpcShop_PickList().count);
    Win_NpcService_AddOkCancel(w.object());
  }
  void Rebuild() override {
    const std::int32_t count = Win_NpcShop_PickList().count;
    list.SetRows(count);
    // Keeps the selection inside a shortened list: row 5 of a list now 3 long becomes row 2, and
    // an empty list gives -1, which no row matches.
    if (clickedRow >= count) clickedRow = count - 1;
    total = 0;
    amountResult = 0;
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(SideText(title), 132, 13, 116, 22);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 113, 65, 0);
    w.Text(SideText(subtitle), 113, 65, 152, 25, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\010list2BG.SHP", 41, 107, 0);
    char number[24];
    // As in the service lists: the cost line 6 pixels below its place (the list's frame reaches
    // y 445 and covered its top), labels and figures white on the slate and in the dark boxes
    // (black read 1.6:1 on both).
    w.Text(SideText(20037), 41, 446, 39, 20, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 84, 444, 0);
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(total));
    w.Text(number, 85, 446, 84, 18, 1, 1, kAlignRight);
    w.Text(SideText(20138), 41, 473, 39, 20, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 84, 471, 0);
    std::snprintf(number, sizeof number, "%u", World_GetPlayerMoney());
    w.Text(number, 85, 473, 84, 18, 1, 1, kAlignRight);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const BagPickList& pick = Win_NpcShop_PickList();
    if (row < 0 || row >= pick.count) return;
    // The unit price shown is the record's sell value times the list's rate in percent, cut to a
    // whole number: 255 at rate 33 gives 84. An item without a record shows 0.
    const ItemRecord* r = Tbl_GetItemRecord(pick.entries[row].item);
    const std::uint32_t price =
        r != nullptr ? static_cast<std::uint32_t>(r->sell) * static_cast<std::uint32_t>(pick.rate) / 100u : 0;
    Win_NpcService_DrawPickRow(cell, row, price, false, false);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    BagPickList& pick = Win_NpcShop_PickList();
    if (event != ElementEvent_Click || row < 0 || row >= pick.count || pick.entries[row].item == 0) return;
    BagPickEntry& e = pick.entries[row];
    // A click toggles between 0 and 1, so the amount here is a mark for the whole row, not a
    // number of pieces. The total is then computed anew from the list instead of adjusted.
    e.amount = e.amount == 0 ? 1 : 0;
    total = Win_NpcShop_PickedTotal();
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kSideOk) {
      if (Win_NpcShop_CountPicked() <= 0) return;
      // OK sells nothing yet: it asks first, and Answered carries on. Input is held only when the
      // message box really opened, since it is that box's answer that releases it.
      if (Dlg_ShowMessage(3, 1, SideText(20712), nullptr, &Answered, MenuId_List39) != nullptr) HoldInput(w);
      return;
    }
    if (id == kSideBack || id == kSideClose) {
      Menu_Open(MenuId_ShopEntrance, nullptr);
      Menu_Close(MenuId_List39);
    }
  }
  // The box's answer arrives without a usable instance, so the window is looked up again by its
  // menu id; if it has gone meanwhile, nothing happens. Input is released for every answer, before
  // the button is tested, and only button 1 goes on to sell.
  static void Answered(void*, std::int32_t button) {
    SceneObject* window = Menu_Get(MenuId_List39);
    auto* self = dynamic_cast<PickWindow*>(Trade_GetWindow(window));
    if (self == nullptr) return;
    self->ReleaseInput(window);
    if (button != 1) return;
    if (Win_NpcShop_PickedSellable() == 0) {
      Win_Chat_ShowSystemMessageId(20151);
      return;
    }
    // Refuses the sale before anything is sent when the money held plus the total would not fit
    // under the cap. The picks stay, so the player can unmark rows and try again.
    if (Win_NpcShop_CountPicked() > 0 && !Trade_MoneyFits(World_GetPlayerMoney(), self->total, kTradeMoneyCap)) {
      Win_Chat_ShowSystemMessageId(20140);
      return;
    }
    // The order matters: the picks must still be in the list when it is sent, and Rebuild must
    // come after the clearing to take over the new row count.
    Win_NpcShop_SendPickedList(Win_NpcShop_GetTalkObject());
    Win_NpcShop_ClearPickListKeepRate();
    self->Rebuild();
  }
};

// ---- menu 20 ----
// The worn items on buttons that only draw, the bag below on a grid of cells that only draw: the
// window shows, the shop, the mail or the stall beside it acts.
constexpr std::int32_t kEquipItemList = 1;
constexpr std::int32_t kEquipItemCell = 36;  // 34-pixel cells, 36 apart
struct EquipItemPlace {
  std::int32_t x, y;
};
// Indexed by equipment position, in window pixels; the entry's index is also what Build adds to
// kEquipSlotIdBase, so reordering the table would show items in the wrong places.
constexpr EquipItemPlace kEquipItemPlaces[kEquipItemPositions] = {
    {190, 119}, {190, 154}, {58, 119}, {58, 154}, {124, 73},  {124, 127}, {124, 219},
    {78, 58},   {170, 58},  {124, 164}, {75, 220}, {171, 220}, {124, 269}, {75, 272}};

// Passes on draw events only, which is what makes these buttons read-only: clicks end here. The
// position is recovered from the control id, and the quiver position has its own drawing path.
void EquipItemSlotCallback(SceneObject* control, std::int32_t event, std::int32_t) {
  if (control == nullptr || event != ElementEvent_Draw) return;
  const std::int32_t position = ElementView(control).id() - kEquipSlotIdBase;
  if (position == kQuiverKind)
    Win_Base_OnEquipSlot(control, event, position);
  else
    Win_Base_DrawEquipSlot(control, position);
}

struct EquipItemWindow : TradeWindow {
  TradeSideRequest request;
  TradeList list;
  TradeBagGrid grid;
  explicit EquipItemWindow(const TradeSideRequest& r) : request(r) {}

  void Build(WindowRef& w) override {
    // Must come before the list is built, which takes its row count from the grid. With 23 usable
    // slots the grid has 25 cells in 5 rows, of which 4 show at a time.
    grid.Fit(State_GetBagSlots(World_GetOwnCharacter()), kEquipItemColumns, kEquipItemColumns * kEquipItemRows);
    list.Build(w, kEquipItemList, 51, 319, kEquipItemColumns, kEquipItemRows, kEquipItemCell, kEquipItemCell,
               grid.rows);
    const bool quiver = Tbl_GetMagic289Value(World_GetSkillTable()) != 0;
    for (std::int32_t p = 0; p < kEquipItemPositions; ++p) {
      // Without a quiver value its position gets no button. The others keep their ids, because the
      // position itself is the offset and not a running count.
      if (p == kQuiverKind && !quiver) continue;
      w.Add({.x = kEquipItemPlaces[p].x, .y = kEquipItemPlaces[p].y, .width = 34, .height = 34,
             .id = kEquipSlotIdBase + p, .callback = &EquipItemSlotCallback, .plain = true});
    }
    Trade_AddPressedButton(w, 263, 36, kSideClose, {}, "Shape\\Menu\\btn06_1.SHP");
  }
  void Draw(WindowRef& w) override {
    w.Text(SideText(20247), 81, 7, 128, 28);
    char money[16];
    std::snprintf(money, sizeof money, "%d", static_cast<std::int32_t>(World_GetPlayerMoney()));
    w.Text(money, 168, 474, 80, 17, 1, 9, kAlignRight);
  }
  void OnFrame(WindowRef& w) override {
    // The wheel scrolls only over the list. The rectangle starts 4 pixels left of and 2 above the
    // cells at 51, 319 and ends at x 231, where the five 36-pixel columns end too.
    if (Menu_IsMouseInRect(w.x() + 47, w.y() + 317, 184, 147)) list.Wheel(w);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t slot) override {
    // Rounding up to full rows can produce cells beyond the usable slots or the bag itself; they
    // get the cross, and the bag is not asked for a slot it does not have.
    if (grid.Locked(slot) || slot >= kBagSlotCount) {
      Menu_DrawShapeFile(cell, "Shape\\Menu\\x.SHP", 0, 0, 0);
      return;
    }
    Win_Bag_DrawItemCell(cell, slot);
  }
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kSideClose) CloseAsAsked();
  }
  // Esc and the second button close the window as its close button does: the window it stands
  // beside (a visited stall) ends with it, instead of staying without its side.
  bool OnKey(WindowRef&) override {
    // The close key is taken only when a callback was given. Otherwise it is left alone and the
    // method answers false.
    if (request.close != nullptr && Menu_TakeCloseKey()) CloseAsAsked();
    return request.close != nullptr;
  }
  void CloseAsAsked() {
    // The callback may close the windows beside, this one among them: copy it out first.
    const TradeSideRequest r = request;
    // The callback runs first, then menu 20 is closed by its id, so nothing here touches the
    // instance after the callback may have destroyed it.
    if (r.close != nullptr) r.close(r.argument);
    Menu_Close(MenuId_EquipItem);
  }
};

}  // namespace

std::int32_t Win_NpcBar_DestinationCount(std::int32_t shopCode) {
  // Build and OnPressed both use this count, so a press is accepted for exactly the buttons that
  // were made. A stored count of 12 gives 8, a negative one 0.
  const TeleportRecord* t = SideTeleports(shopCode);
  // The record's count is a 32-bit word; the bar has room for eight destinations only.
  return t != nullptr ? std::clamp(t->count, 0, kNpcBarMaxDestinations) : 0;
}

// The tighter spacing keeps a long column above the back button at y 470: the eighth button lies
// at 180 + 35 * 7 = 425, where 40 apart from 200 would put it at 480. Six buttons end at 400.
std::int32_t Win_NpcBar_ButtonY(std::int32_t i, std::int32_t count) { return count >= 7 ? 180 + 35 * i : 200 + 40 * i; }

void* Win_NpcBar_Open(void* pair) {
  // The argument is read as two 32-bit words, of which only the second, the code, is used here.
  const std::int32_t code = pair != nullptr ? static_cast<std::int32_t>(static_cast<const std::uint32_t*>(pair)[1]) : 0;
  if (code == 0) return nullptr;
  Win_NpcShop_SetTalkNpc(code, Win_NpcShop_GetTalkNpcId());
  return Trade_OpenBase2Window(std::make_unique<NpcBar>(code), true);
}

void* Win_PickList_Open(void*) { return Trade_OpenBase2Window(std::make_unique<PickWindow>(), false); }

void Win_PickList_OpenFor(std::int32_t shopCode) {
  // Set before the window opens, because the sale is later sent to whatever the talk object is
  // then; the talk NPC id is passed back unchanged.
  Win_NpcShop_SetTalkNpc(shopCode, Win_NpcShop_GetTalkNpcId());
  Menu_Open(MenuId_List39, nullptr);
}

void Win_PickList_Refresh() {
  // Does nothing when menu 39 is closed or its window is not a PickWindow, as the cast then gives
  // null.
  if (auto* w = dynamic_cast<PickWindow*>(Trade_GetWindow(Menu_Get(MenuId_List39)))) w->Rebuild();
}

std::int64_t Win_PickList_Total() {
  const auto* w = dynamic_cast<PickWindow*>(Trade_GetWindow(Menu_Get(MenuId_List39)));
  return w != nullptr ? w->total : 0;
}

void* Win_EquipItem_Open(void* request) {
  TradeSideRequest r;
  // Copies a whole TradeSideRequest, so the argument must point at a complete one, which need not
  // outlive this call.
  if (request != nullptr) std::memcpy(&r, request, sizeof r);
  constexpr const char* kBackground = "Shape\\Menu\\equipItem.SHP";
  std::int32_t width = 300, height = 500;
  Menu_ShapeSize(kBackground, &width, &height);
  SceneObject* w = Trade_OpenWindow<EquipItemWindow>({.x = 695, .y = 45, .width = width, .height = height, .framed = false}, r);
  if (w != nullptr) w->shapeId = Shape_LookupName(kBackground);
  return w;
}

// Has to run before any of the three menus is opened by its id, since this is what ties the ids to
// their open functions.
void Win_ShopSide_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_EquipItem, &Win_EquipItem_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_NpcBarMenu, &Win_NpcBar_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_List39, &Win_PickList_Open, nullptr);
}
