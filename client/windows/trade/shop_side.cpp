// The NPC bar (menu 53) and the pick window (menu 39) beside the NPC shop (see shop_side.h).

#include "client/windows/trade/shop_side.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "client/menu/menu_draw.h"
#include "client/menu/menu_registry.h"
#include "client/menu/message_box.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/widgets.h"
#include "client/net/dispatch.h"
#include "client/shell/text_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/shop_tables.h"
#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/objects/scene_object.h"

namespace {

enum : std::int32_t { kSideOk = 1, kSideBack = 3, kSideClose = 4, kSideFirstDestination = 21 };
constexpr const char* kSideBarShape = "Shape\\Menu\\NpcBar_1.SHP";
constexpr TradeCaption kSideCaptions[] = {{kSideOk, 16}, {kSideBack, 20392}};

const char* SideText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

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
    const std::int32_t count = Win_NpcBar_DestinationCount(shop);
    const TeleportRecord* t = SideTeleports(shop);
    std::int32_t width = 200, height = 32;
    Menu_ShapeSize(kSideBarShape, &width, &height);
    for (std::int32_t i = 0; i < count; ++i) {
      SceneObject* b = Trade_AddPressedButton(w, (379 - width) / 2, Win_NpcBar_ButtonY(i, count),
                                              kSideFirstDestination + i, {}, kSideBarShape);
      char caption[128];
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
    w.Text(SideText(20138), 41, 473, 39, 20);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 40, 471, 0);
    char money[16];
    std::snprintf(money, sizeof money, "%u", World_GetPlayerMoney());
    w.Text(money, 85, 473, 84, 18, 1, 9, kAlignRight);
  }
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kSideBack || id == kSideClose) {
      Menu_Open(MenuId_ShopEntrance, nullptr);
      Menu_Close(MenuId_NpcBarMenu);
      return;
    }
    const std::int32_t index = id - kSideFirstDestination;
    const TeleportRecord* t = SideTeleports(shop);
    if (t == nullptr || index < 0 || index >= Win_NpcBar_DestinationCount(shop)) return;
    if (static_cast<std::int64_t>(World_GetPlayerMoney()) < t->dest[index][1]) {
      Win_Chat_ShowSystemMessageId(20038);
      return;
    }
    const MsgShopEntranceRequest m{Win_NpcShop_GetTalkObject(), index};
    World_SendRequestSerial(Net_NextSerial(), kMsgShopEntranceRequest, &m, sizeof m, 0);
  }
};

// ---- menu 39 ----
struct PickWindow : NpcServiceList {
  std::int64_t total = 0;
  std::int32_t amountResult = 0;
  PickWindow() {
    title = 20711;
    subtitle = 20023;
  }
  void Build(WindowRef& w) override {
    Win_NpcShop_ClearPickSelection();
    Win_NpcService_AddList(w.object(), 9);
    Win_NpcService_FillList(w.object(), 9, Win_NpcShop_PickList().count);
    Win_NpcService_AddOkCancel(w.object());
  }
  void Rebuild() override {
    const std::int32_t count = Win_NpcShop_PickList().count;
    list.SetRows(count);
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
    w.Text(SideText(20037), 41, 440, 39, 20);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 84, 438, 0);
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(total));
    w.Text(number, 85, 440, 84, 18, 1, 9, kAlignRight);
    w.Text(SideText(20138), 41, 473, 39, 20);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 84, 471, 0);
    std::snprintf(number, sizeof number, "%u", World_GetPlayerMoney());
    w.Text(number, 85, 473, 84, 18, 1, 9, kAlignRight);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const BagPickList& pick = Win_NpcShop_PickList();
    if (row < 0 || row >= pick.count) return;
    const ItemRecord* r = Tbl_GetItemRecord(pick.entries[row].item);
    const std::uint32_t price =
        r != nullptr ? static_cast<std::uint32_t>(r->sell) * static_cast<std::uint32_t>(pick.rate) / 100u : 0;
    Win_NpcService_DrawPickRow(cell, row, price, false, false);
  }
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    BagPickList& pick = Win_NpcShop_PickList();
    if (event != ElementEvent_Click || row < 0 || row >= pick.count || pick.entries[row].item == 0) return;
    BagPickEntry& e = pick.entries[row];
    e.amount = e.amount == 0 ? 1 : 0;
    total = Win_NpcShop_PickedTotal();
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kSideOk) {
      if (Win_NpcShop_CountPicked() <= 0) return;
      if (Dlg_ShowMessage(3, 1, SideText(20712), nullptr, &Answered, MenuId_List39) != nullptr) HoldInput(w);
      return;
    }
    if (id == kSideBack || id == kSideClose) {
      Menu_Open(MenuId_ShopEntrance, nullptr);
      Menu_Close(MenuId_List39);
    }
  }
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
    if (Win_NpcShop_CountPicked() > 0 && !Trade_MoneyFits(World_GetPlayerMoney(), self->total, kTradeMoneyCap)) {
      Win_Chat_ShowSystemMessageId(20140);
      return;
    }
    Win_NpcShop_SendPickedList(Win_NpcShop_GetTalkObject());
    Win_NpcShop_ClearPickListKeepRate();
    self->Rebuild();
  }
};

}  // namespace

std::int32_t Win_NpcBar_DestinationCount(std::int32_t shopCode) {
  const TeleportRecord* t = SideTeleports(shopCode);
  // The record's count is a 32-bit word; the bar has room for eight destinations only.
  return t != nullptr ? std::clamp(t->count, 0, kNpcBarMaxDestinations) : 0;
}

std::int32_t Win_NpcBar_ButtonY(std::int32_t i, std::int32_t count) { return count >= 7 ? 180 + 35 * i : 200 + 40 * i; }

void* Win_NpcBar_Open(void* pair) {
  const std::int32_t code = pair != nullptr ? static_cast<std::int32_t>(static_cast<const std::uint32_t*>(pair)[1]) : 0;
  if (code == 0) return nullptr;
  Win_NpcShop_SetTalkNpc(code, Win_NpcShop_GetTalkNpcId());
  return Trade_OpenBase2Window(std::make_unique<NpcBar>(code), true);
}

void* Win_PickList_Open(void*) { return Trade_OpenBase2Window(std::make_unique<PickWindow>(), false); }

void Win_PickList_OpenFor(std::int32_t shopCode) {
  Win_NpcShop_SetTalkNpc(shopCode, Win_NpcShop_GetTalkNpcId());
  Menu_Open(MenuId_List39, nullptr);
}

void Win_PickList_Refresh() {
  if (auto* w = dynamic_cast<PickWindow*>(Trade_GetWindow(Menu_Get(MenuId_List39)))) w->Rebuild();
}

std::int64_t Win_PickList_Total() {
  const auto* w = dynamic_cast<PickWindow*>(Trade_GetWindow(Menu_Get(MenuId_List39)));
  return w != nullptr ? w->total : 0;
}

void Win_ShopSide_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_NpcBarMenu, &Win_NpcBar_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_List39, &Win_PickList_Open, nullptr);
}
