// The NPC shop window, its buy list and its handlers (see npc_shop.h).

#include "client/windows/trade/npc_shop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/shop_entrance.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/rules.h"
#include "client/tables/shop_tables.h"
#include "client/windows/trade/exchange_cart.h"
#include "client/windows/trade/npc_services.h"
#include "client/windows/trade/shop_side.h"
#include "client/windows/trade/synthesis.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "client/world/world_requests.h"
#include "engine/draw/draw.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs one window that either buys from the shop's goods or sells from the bag, by the mode in
// g_shop. Win_NpcShop_Show leaves kind, mode and code in a static block, and Win_NpcShop_Open
// copies them into g_shop before the window is built from them. Clicks, buttons and typed text all
// change the amount in the selected list entry, and totals are computed from those amounts. The
// deal sends them and clears them. Messages from the server fill the lists and later bring new
// money, upon which the bag picks are gathered again.
constexpr std::int32_t kShopRows = 10, kShopRowWidth = 282, kShopRowHeight = 35, kShopList = 1;
// The deal button and the amount field both have id 1. They don't clash, as buttons arrive in
// OnPressed and keys of the field in OnEditKey.
constexpr std::int32_t kShopDeal = 1, kShopLeave = 3, kShopClose = 4, kShopPlus = 11, kShopMinus = 12,
                       kShopAmountEdit = 1;
// Four characters are just enough for the highest amount, 9999; raise the two together.
constexpr std::int32_t kShopAmountChars = 4, kShopMaxGoods = 9999;
constexpr std::int32_t kTextPriceAbove = 20638, kTextNoMoney = 20038, kTextNotSellable = 20151,
                       kTextMoneyCap = 20140;
constexpr TradeCaption kShopCaptions[] = {{kShopDeal, 16}, {kShopLeave, 20392}};

// The one list of goods on offer, shared with menu 25 through the functions below. Rows index
// entries directly, and count says how many are shown.
ShopBuyList g_buyList;

// What the open shop is about. Mode 0 buys and 1 sells; kind -1 means no shop and selected -1 no
// row.
struct ShopWindowState {
  std::int32_t kind = -1, mode = 0, code = 0;
  std::int32_t selected = -1;
};
ShopWindowState g_shop;

// The window's argument blocks, kept beside the module (the registry hands out the pointer).
std::int32_t g_shopRequest[3] = {};
void ShopSideClose(std::int32_t) { Win_NpcShop_Leave(); }
// Static, because the side menu is given its address when it opens.
SynthesisPickerClose g_sideArgument{0, &ShopSideClose};

const std::int32_t kShopTitles[][2] = {{0, 20137}, {1, 20026}, {5, 20711}, {7, 20256}, {8, 20461},
                                       {11, 20254}, {13, 20255}, {15, 5000115}, {16, 5005303}};

// A kind missing from the table gives 0, and Draw then leaves the title out.
std::int32_t ShopTitle(std::int32_t kind) {
  for (const auto& t : kShopTitles)
    if (t[0] == kind) return t[1];
  return 0;
}

// An empty area callback for the row grid; the background of the list is drawn in Draw.
void ShopNoGrid(SceneObject*, ListOptionRecord*) {}

// Chooses the list by mode. Bounds checks go through here, so a row is tested against the same
// list it is then used on.
std::int32_t ShopRowCount() {
  return g_shop.mode == 1 ? Win_NpcShop_PickList().count : g_buyList.count;
}

// The amount of the selected row and the most it may take (0, 0 when none is selected).
std::int32_t* SelectedAmount(std::int32_t* maximum) {
  const std::int32_t row = g_shop.selected;
  // On a null return the maximum isn't written, which is why callers start it at 0.
  if (row < 0 || row >= ShopRowCount()) return nullptr;
  if (g_shop.mode == 1) {
    // Selling is limited by what the bag entry has available, buying by the maximum set when the
    // goods were loaded.
    BagPickEntry& e = Win_NpcShop_PickList().entries[row];
    *maximum = e.available;
    return &e.amount;
  }
  *maximum = g_buyList.entries[row].maximum;
  return &g_buyList.entries[row].amount;
}

// Shows one list of rows with a single amount field beside it. The field belongs to the selected
// row: a click or the plus and minus buttons write the row and then the field, typing goes the
// other way through OnFrame.
struct NpcShopWindow : TradeWindow {
  TradeAmount amount;
  // Filled in by the grid through outRecord, and tested for null before use.
  ListOptionRecord* rows = nullptr;
  // The grid scrolls through a pointer to this member, so it has to live as long as the window
  // does.
  std::int32_t position = 0;

  // The lists are loaded and cleared before the count is read, because the grid takes its number
  // of rows at the moment it is added.
  void Build(WindowRef& w) override {
    std::int32_t count = 0;
    if (g_shop.mode == 1) {
      Win_NpcShop_ClearPickSelection();
      count = Win_NpcShop_PickList().count;
    } else {
      // The statue's goods come from the shop table each time the window is built, not from a
      // server message.
      if (g_shop.kind == kShopKindStatue) Win_NpcShop_LoadStatueList();
      Win_NpcShop_ClearBuyAmounts();
      count = g_buyList.count;
    }
    w.Add({.x = 43, .y = 71, .width = kShopRowWidth, .height = kShopRowHeight, .kind = ControlKind::CellGrid,
           .listId = kShopList, .columns = 1, .rows = kShopRows, .rowCount = count, .scrollBar = true,
           .position = &position, .areaDraw = &ShopNoGrid, .outRecord = &rows});
    amount.Add(w, kShopAmountEdit, 250, 440, 55, kShopAmountChars);
    Trade_AddPressedButton(w, 298, 439, kShopMinus, {}, "Shape\\Menu\\NumMinus.SHP");
    Trade_AddPressedButton(w, 320, 439, kShopPlus, {}, "Shape\\Menu\\NumPlus.SHP");
    Trade_AddPressedButton(w, 233, 470, kShopDeal, kShopCaptions);
    Trade_AddPressedButton(w, 293, 470, kShopLeave, kShopCaptions);
    Trade_AddPressedButton(w, 355, 35, kShopClose, {}, "Shape\\Menu\\Btn06_1.SHP");
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    if (const std::int32_t title = ShopTitle(g_shop.kind); title != 0) w.Text(Text_GetName(title), 100, 7, 182, 29);
    Menu_DrawShapeFile(o, "Shape\\Menu\\010listBG.SHP", 41, 71, 0);
    // The labels lie on the frame's slate, on which black reads 1.7:1: white, as the values.
    w.Text(Text_GetName(20037), 41, 440, 39, 20, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 84, 438, 0);
    char text[32];
    // Shows the cost when buying and the proceeds when selling; Win_NpcShop_ListTotal picks the
    // one for the mode.
    std::snprintf(text, sizeof text, "%u", static_cast<std::uint32_t>(Win_NpcShop_ListTotal()));
    w.Text(text, 85, 440, 84, 18, 1, 1, kAlignRight);
    w.Text(Text_GetName(20138), 41, 473, 39, 20, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 84, 471, 0);
    std::snprintf(text, sizeof text, "%d", static_cast<std::int32_t>(World_GetPlayerMoney()));
    w.Text(text, 85, 473, 84, 18, 1, 1, kAlignRight);
    w.Text(Text_GetName(20035), 196, 440, 39, 20, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit2.SHP", 237, 438, 0);
  }

  void OnFrame(WindowRef& w) override {
    if (rows != nullptr && Menu_IsMouseInRect(w.x() + 41, w.y() + 64, 286, 359)) Menu_WheelScrollList(w.object(), rows);
    const bool pressed = (g_InputState.mouse & (1u << 16)) != 0;
    // A press on the amount field directs typing to it.
    if (pressed && Menu_IsMouseInRect(w.x() + 238, w.y() + 439, 58, 20)) Menu_SetActiveEditGroup(w.editGroup());
    // Typing only raises the changed flag; the amount reaches the list here, once per frame.
    if (!amount.changed) return;
    amount.changed = false;
    std::int32_t maximum = 0;
    std::int32_t* chosen = SelectedAmount(&maximum);
    // Without a selected row the typed text changes nothing, and the flag is already spent.
    if (chosen == nullptr) return;
    *chosen = static_cast<std::int32_t>(amount.Clamp(maximum));
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t key) override {
    // Key 46 is taken here and marks the text as changed, so OnFrame reads the field again; the
    // other keys go to the field itself.
    if (key == 46) {
      amount.changed = true;
      return 1;
    }
    return amount.Key(key);
  }

  // Esc and the second button leave the shop as its leave button does: back to the shop's
  // entrance, whose own Esc then ends the visit.
  bool OnKey(WindowRef&) override {
    if (Menu_TakeCloseKey()) Win_NpcShop_Leave();
    return true;
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    std::int32_t maximum = 0;
    std::int32_t* chosen = nullptr;
    switch (id) {
      case kShopPlus:
      case kShopMinus:
        // Plus and minus stay between 0 and the row's maximum: at 5 of 5 plus keeps 5, at 0 minus
        // keeps 0. Without a selected row they do nothing.
        chosen = SelectedAmount(&maximum);
        if (chosen == nullptr) return;
        *chosen = id == kShopPlus ? std::min(maximum, *chosen + 1) : std::max(0, *chosen - 1);
        amount.Show(*chosen);
        return;
      case kShopDeal:
        Win_NpcShop_OnDeal();
        return;
      case kShopLeave:
      case kShopClose:
        (void)w;
        Win_NpcShop_Leave();
        return;
      default:
        return;
    }
  }

  // Selects the row and also switches its amount on or off, so a second click on a row removes it
  // from the deal while leaving it selected.
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click || row < 0 || row >= ShopRowCount()) return;
    g_shop.selected = row;
    if (g_shop.mode == 1) {
      BagPickEntry& e = Win_NpcShop_PickList().entries[row];
      // Selling takes the whole stack: of 12 pieces the first click picks 12, the next 0. Smaller
      // amounts are set with the field or the buttons.
      e.amount = e.amount > 0 ? 0 : e.available;
      amount.Show(e.amount);
    } else {
      ShopBuyEntry& e = g_buyList.entries[row];
      // Buying starts at one piece; a row that already has 7 goes back to 0.
      e.amount = e.amount <= 0 ? 1 : 0;
      amount.Show(e.amount);
    }
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row < 0 || row >= ShopRowCount()) return;
    const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
    const bool sell = g_shop.mode == 1;
    const std::int32_t chosen = sell ? Win_NpcShop_PickList().entries[row].amount : g_buyList.entries[row].amount;
    // The filled box marks an amount above 0, the frame the selected row. A row can have either
    // one, both or neither.
    if (chosen > 0) Menu_FillBox(x, y, x + kShopRowWidth - 1, y + 31, plane, 831);
    if (row == g_shop.selected) Menu_DrawSelectionFrame(x - 4, y - 2, plane, 0);
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    const std::uint32_t colour = pressed ? 5 : 1;
    const char* name = "";
    // Declared outside the branches because name may point into it until the text is drawn further
    // down.
    char line[96];
    char price[24] = {};
    std::uint32_t priceColour = colour;
    if (sell) {
      const BagPickEntry& e = Win_NpcShop_PickList().entries[row];
      if (e.record != nullptr) {
        ItemText_DrawItemIcon(e.record, x, y, plane);
        Hud_DrawItemIcon(e.record, x, y, plane);
        name = World_GetItemName(e.record);
        if (pressed) ItemText_ShowItemTip(x + 17, y, 32, e.record);
      }
      const ItemRecord* r = Tbl_GetItemRecord(e.item);
      // A sell value of 90 at a rate of 50 percent shows 45; an item without a record shows 0.
      const std::int32_t unit = r != nullptr ? r->sell * Win_NpcShop_PickList().rate / 100 : 0;
      Trade_FormatMoney(unit, price, 14);
    } else {
      const ShopBuyEntry& e = g_buyList.entries[row];
      const ItemRecord* r = Tbl_GetItemRecord(e.item);
      if (r != nullptr) {
        const std::int32_t shape = ItemText_GetItemShape(e.item);
        if (shape > 0) Menu_QueueShape(Shape_Get(shape), 0, x, y, plane, 0, 0, 4095, 4095);
        // Goods with type bit 0x1000 are sold in tens, so the name carries a 10.
        // Win_NpcShop_BuyWeight counts ten pieces for them too, and the two have to agree.
        if ((r->type & 0x1000u) != 0) {
          std::snprintf(line, sizeof line, "%s(%d%s)", Text_GetName(r->name), 10, Text_GetName(20509));
          name = line;
        } else {
          name = Text_GetName(r->name);
        }
        // Multiplied in 64 bits before the division, so a high cost times the rate can't overflow:
        // 300 at rate 200 gives 600.
        const std::int64_t unit = static_cast<std::int64_t>(r->cost) * g_buyList.rate / 100;
        Trade_FormatMoney(unit, price, 14);
        // Compares the price of one unit with the player's money, not the total, so rows can look
        // affordable that together are not.
        if (unit > static_cast<std::int64_t>(World_GetPlayerMoney())) priceColour = 2;
        if (pressed) ItemText_ShowItemCodeTip(x + 17, y, 32, e.item, 1);
      }
    }
    Menu_DrawTextDefault(cell, name, 42, 0, 130, 16, 1, 0, colour, 2, kAlignLeft, 0);
    char priceLine[64];
    std::snprintf(priceLine, sizeof priceLine, "%s %s", Text_GetName(20036), price);
    Menu_DrawTextDefault(cell, priceLine, 42, 16, 144, 16, 1, 0, priceColour, 2, kAlignLeft, 0);
    Menu_DrawTextDefault(cell, Text_GetName(sell ? 20023 : 20022), 208, 16, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
    char number[16];
    std::snprintf(number, sizeof number, "%d", chosen);
    Menu_DrawTextDefault(cell, number, 240, 16, 36, 16, 1, 0, colour, 2, kAlignRight, 0);
    if (sell) {
      const BagPickEntry& e = Win_NpcShop_PickList().entries[row];
      Menu_DrawTextDefault(cell, Text_GetName(20139), 200, 0, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
      // What would stay in the bag: with 12 available and 5 chosen it shows 7.
      std::snprintf(number, sizeof number, "%d", e.available - e.amount);
      Menu_DrawTextDefault(cell, number, 240, 0, 36, 16, 1, 0, colour, 2, kAlignRight, 0);
    }
  }

  // After a money update: the rows follow the list, the selection stays within it.
  void Refresh() {
    const std::int32_t count = ShopRowCount();
    if (rows != nullptr) Menu_SetListRows(rows, count, nullptr, nullptr, nullptr);
    // Keeps the last page full: 13 entries at 10 rows allow a position of at most 3, and a list
    // shorter than a page goes back to 0.
    position = std::min(position, std::max(0, count - kShopRows));
    // With an empty list this becomes -1, so SelectedAmount finds nothing and the field shows 0.
    if (g_shop.selected >= count) g_shop.selected = count - 1;
    std::int32_t maximum = 0;
    const std::int32_t* chosen = SelectedAmount(&maximum);
    amount.Show(chosen != nullptr ? *chosen : 0);
  }
};

// Null when the menu is closed or holds a different window, as it can for the cart, which opens
// under the same menu.
NpcShopWindow* OpenShopWindow() {
  SceneObject* w = Menu_Get(MenuId_NpcShop);
  TradeWindow* t = w != nullptr ? Trade_GetWindow(w) : nullptr;
  return dynamic_cast<NpcShopWindow*>(t);
}

// When buying, the side menu opens first and is moved by half of what the screen exceeds 1024 by
// 768: at 1280 wide it shifts 128 to the right, at 800 not at all.
SceneObject* ShowShop(std::int32_t sideMenu, std::int32_t kind, std::int32_t mode, std::int32_t code) {
  if (mode == 0) {
    if (SceneObject* side = Menu_Open(sideMenu, &g_sideArgument)) {
      const std::int32_t dx = std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
      const std::int32_t dy = std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
      side->x += dx;
      side->y += dy;
    }
  }
  // The order kind, mode, code is the one Win_NpcShop_Open reads back. The block is static, so the
  // pointer stays valid after this function returns.
  g_shopRequest[0] = kind;
  g_shopRequest[1] = mode;
  g_shopRequest[2] = code;
  return Menu_Open(MenuId_NpcShop, g_shopRequest);
}

}  // namespace

// ---- the buy list ----

const ShopBuyList& Win_NpcShop_ItemList() { return g_buyList; }

// Replaces the goods and works out the count from the items the table knows, whatever count the
// caller gave. Of 30 entries with 12 known ones it counts 12.
void Win_NpcShop_LoadBuyList(const ShopBuyList& list) {
  g_buyList = list;
  g_buyList.count = 0;
  for (ShopBuyEntry& e : g_buyList.entries) {
    if (!Tbl_IsItemKnown(e.item)) continue;
    e.maximum = kShopMaxGoods;
    e.amount = 0;
    ++g_buyList.count;
  }
}

// Builds the goods from the shop table. The loop has no early exit, so among several statue
// records the last one counts; with none the current list stays.
void Win_NpcShop_LoadStatueList() {
  const ShopRecord* statue = nullptr;
  for (std::int32_t code = 0; code < Tbl_GetShopCount(); ++code)
    if (const ShopRecord* r = Tbl_GetShopRecord(code); r != nullptr && r->code != 0 && r->shopType == kShopKindStatue)
      statue = r;
  if (statue == nullptr) return;
  ShopBuyList list{};
  for (std::int32_t i = 0; i < kShopGoods && i < kShopItems; ++i) list.entries[i].item = statue->item[i];
  // A rate of 200 percent doubles the cost from the item table.
  list.rate = 200;
  Win_NpcShop_LoadBuyList(list);
}

// Fills both sides in one go: the goods to buy, and the bag items to sell at their own rate.
void Win_NpcShop_LoadLists(const ShopBuyList& list, std::int32_t sellRate) {
  Win_NpcShop_LoadBuyList(list);
  Win_NpcShop_PickSellable(sellRate);
}

void Win_NpcShop_ClearBuyList() { g_buyList = ShopBuyList{}; }

// Only the choices go; goods, maximums and rate stay.
void Win_NpcShop_ClearBuyAmounts() {
  for (ShopBuyEntry& e : g_buyList.entries) e.amount = 0;
}

// A row out of range is ignored. The amount isn't checked against the maximum, so that is up to
// the caller.
void Win_NpcShop_SetBuyAmount(std::int32_t row, std::int32_t amount) {
  if (row >= 0 && row < kShopGoods) g_buyList.entries[row].amount = amount;
}

void Win_NpcShop_ResetLists() {
  Win_NpcShop_ClearBuyList();
  Win_NpcShop_ClearPickList();
}

// Adds up the chosen goods in 64 bits and holds the sum at the money cap after each one.
std::int64_t Win_NpcShop_BuyTotal() {
  std::int64_t total = 0;
  for (const ShopBuyEntry& e : g_buyList.entries) {
    const ItemRecord* r = Tbl_GetItemRecord(e.item);
    if (r == nullptr || e.amount == 0) continue;
    // The rate is applied to the whole amount before dividing, so fractions aren't lost piece by
    // piece. A line costs at least 1: cost 3, amount 2 and rate 10 give 60 / 100 = 0, which is
    // raised to 1.
    const std::int64_t cost =
        std::max<std::int64_t>(1, Trade_MulMoney(Trade_MulMoney(r->cost, e.amount), g_buyList.rate) / 100);
    total = std::min(kTradeMoneyCap, Trade_AddMoney(total, cost));
  }
  return total;
}

std::int64_t Win_NpcShop_BuyWeight() {
  std::int64_t sum = 0;
  for (const ShopBuyEntry& e : g_buyList.entries) {
    const ItemRecord* r = Tbl_GetItemRecord(e.item);
    if (r == nullptr) continue;
    // An amount of 3 weighs as 30 pieces for goods sold in tens.
    sum += Tbl_GetItemWeight(e.item, (r->type & 0x1000u) != 0 ? e.amount * 10 : e.amount);
  }
  return sum;
}

// Counts goods, not pieces: amounts of 5 and 2 make 2.
std::int32_t Win_NpcShop_CountBuy() {
  std::int32_t n = 0;
  for (const ShopBuyEntry& e : g_buyList.entries)
    if (e.amount != 0 && Tbl_GetItemRecord(e.item) != nullptr) ++n;
  return n;
}

// The shop kinds whose bag side is filled by Win_NpcShop_PickSellable. Kinds 3 and 5 are treated
// separately in both message handlers.
bool Win_NpcShop_IsSellMode(std::int32_t kind) {
  return kind == 0 || kind == 1 || kind == 7 || kind == 8 || kind == 11 || kind == 13;
}

// The total, weight and count of the list that belongs to the mode; a mode other than 0 or 1 gives
// 0 in all three.
std::int64_t Win_NpcShop_ListTotal() {
  return g_shop.mode == 0 ? Win_NpcShop_BuyTotal() : g_shop.mode == 1 ? Win_NpcShop_PickedTotal() : 0;
}
std::int64_t Win_NpcShop_ListWeight() {
  return g_shop.mode == 0 ? Win_NpcShop_BuyWeight() : g_shop.mode == 1 ? Win_NpcShop_PickedWeight() : 0;
}
std::int32_t Win_NpcShop_ListCount() {
  return g_shop.mode == 0 ? Win_NpcShop_CountBuy() : g_shop.mode == 1 ? Win_NpcShop_CountPicked() : 0;
}

// ---- the window ----

SceneObject* Win_NpcShop_Show(std::int32_t kind, std::int32_t mode, std::int32_t code) {
  return ShowShop(MenuId_EquipItem, kind, mode, code);
}

// The same shop with menu 45 at its side; as in Win_NpcShop_Show, the side opens only for buying.
SceneObject* Win_NpcShop_ShowWithTabs(std::int32_t kind, std::int32_t mode, std::int32_t code) {
  constexpr std::int32_t kSynthesisPickerTabs = 45;
  return ShowShop(kSynthesisPickerTabs, kind, mode, code);
}

void* Win_NpcShop_Open(void* request) {
  if (request == nullptr) return nullptr;
  std::int32_t r[3];
  // The request must point at three 32-bit values, as ShowShop lays them out.
  std::memcpy(r, request, sizeof r);
  if (r[1] != 0 && r[1] != 1) return nullptr;
  // Set before a window is created, since Build and the title read the state. The selection starts
  // empty.
  g_shop = ShopWindowState{r[0], r[1], r[2], -1};
  Win_NpcShop_SetTalkNpcIdForWindow(r[0]);
  // The cart has a window of its own but shares this menu and the state set above.
  if (r[0] == kShopKindCart) return Win_NpcShop_OpenCart();
  return Trade_OpenBase2Window(std::make_unique<NpcShopWindow>(), true);
}

// Statue and cart weren't reached through the shop entrance, so they just close with their side
// window; the other kinds lead back to the entrance.
void Win_NpcShop_Leave() {
  if (g_shop.kind == kShopKindStatue || g_shop.kind == kShopKindCart) {
    Menu_Close(MenuId_NpcShop);
    if (Menu_Get(MenuId_EquipItem) != nullptr) Menu_Close(MenuId_EquipItem);
    return;
  }
  Menu_Open(MenuId_ShopEntrance, nullptr);
  Menu_Close(MenuId_NpcShop);
}

void Win_NpcShop_EndTalk() {
  Hud_CloseFeatureWindows();
  Menu_LeaveNpcShop();
}

std::int32_t Win_NpcShop_GetShopKind() { return g_shop.kind; }
void Win_NpcShop_ResetShopKind() { g_shop.kind = -1; }
std::int32_t Win_NpcShop_GetMode() { return g_shop.mode; }
std::int32_t Win_NpcShop_GetSelectedRow() { return g_shop.selected; }
// The text belongs to the open window and is gone with it, so it shouldn't be kept. Without a
// window it is empty.
const char* Win_NpcShop_AmountText() {
  NpcShopWindow* w = OpenShopWindow();
  return w != nullptr ? w->amount.text : "";
}

// Checks and sends the deal for the current mode. A refusal shows a message and returns before
// anything is cleared, so the player's amounts remain.
void Win_NpcShop_OnDeal() {
  if (Win_NpcShop_ListCount() <= 0) return;
  const std::int64_t money = World_GetPlayerMoney();
  if (g_shop.mode == 0) {
    const std::int64_t total = Win_NpcShop_BuyTotal();
    // The price limit is tested before the money, so too large a purchase gets its own message
    // even when the player could not pay for it.
    if (total > kTradeMoneyCapLow) {
      Win_Chat_ShowSystemMessageId(kTextPriceAbove);
      return;
    }
    if (total > money) {
      Win_Chat_ShowSystemMessageId(kTextNoMoney);
      return;
    }
    MsgBuyRecord m{};
    m.shop = g_shop.kind == kShopKindStatue ? kStatueShopCode : g_shop.code;
    // Amounts are sent by position without item codes, zeroes included, so the positions must
    // match the list the server has.
    for (std::int32_t i = 0; i < kShopGoods; ++i) m.amounts[i] = g_buyList.entries[i].amount;
    World_SendRequestSerial(Net_NextSerial(), kMsgBuy, &m, sizeof m, 0);
    // With the amounts at 0 a second press finds nothing to deal and sends no second request.
    Win_NpcShop_ClearBuyAmounts();
  } else {
    if (Win_NpcShop_PickedSellable() == 0) {
      Win_Chat_ShowSystemMessageId(kTextNotSellable);
      return;
    }
    if (!Trade_MoneyFits(money, Win_NpcShop_PickedTotal(), kTradeMoneyCap)) {
      Win_Chat_ShowSystemMessageId(kTextMoneyCap);
      return;
    }
    Win_NpcShop_SendPickedList(g_shop.code);
  }
  // The rate is carried over the clearing because MsgMoneyUpdate picks the bag items again with
  // it. This runs after a purchase as well as a sale.
  const std::int32_t rate = Win_NpcShop_PickList().rate;
  Win_NpcShop_ClearPickList();
  Win_NpcShop_PickList().rate = rate;
}

// ---- handlers ----

int MsgShopList(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // The layout is 4 + 2 + 4 for each of kShopGoods + 4 + 4 bytes, which makes 174 with 40 goods. A
  // change to the number of goods changes this length.
  if (!Net_LengthFits(payload, length, 174, true)) return 0;
  TradeDecoder d(payload, length, 174);
  const std::int32_t kind = d.I32();
  const std::int32_t goods = d.I16();
  if (goods < 0 || goods > kShopGoods) return 0;
  ShopBuyList list{};
  for (std::int32_t i = 0; i < kShopGoods; ++i) {
    // Slots past the given number are read but not kept, since the two rates come after them in
    // the message.
    const std::int32_t item = d.I32();
    if (i < goods) list.entries[i].item = item;
  }
  list.count = goods;
  list.rate = d.I32();
  const std::int32_t sellRate = d.I32();
  // Tested before a list is touched, so a message that can't be read in full leaves the present
  // shop as it was.
  if (!d.ok()) return 0;
  // The kind decides how the bag side is picked. For a kind outside these three cases neither list
  // changes.
  if (Win_NpcShop_IsSellMode(kind)) {
    Win_NpcShop_LoadLists(list, sellRate);
  } else if (kind == 3) {
    Win_NpcShop_LoadBuyList(list);
    Win_NpcShop_PickClass2Items(sellRate);
  } else if (kind == 5) {
    Win_NpcShop_LoadBuyList(list);
    Win_NpcShop_PickClass5Items(sellRate);
  }
  Win_NpcService_FillSoldierPicker();
  return 0;
}

// Follows a deal: sets the new money, then gathers the bag items again at the kept rate, as sold
// or bought items have changed the bag.
int MsgMoneyUpdate(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 12, true)) return 0;
  TradeDecoder d(payload, length, 12);
  const std::int32_t kind = d.I32(), money = d.I32(), bank = d.I32();
  if (!d.ok()) return 0;
  World_SetPlayerBankMoney(bank);
  World_SetPlayerMoney(static_cast<std::uint32_t>(money));
  const std::int32_t rate = Win_NpcShop_PickList().rate;
  // The kind comes from the message, not from g_shop. The picks are gathered first, since Refresh
  // takes its row count and selection from them.
  if (Win_NpcShop_IsSellMode(kind)) {
    Win_NpcShop_PickSellable(rate);
    if (NpcShopWindow* w = OpenShopWindow()) w->Refresh();
  } else if (kind == 3) {
    Win_NpcShop_PickClass2Items(rate);
    Win_NpcService26_Refresh();
  } else if (kind == 5) {
    Win_NpcShop_PickClass5Items(rate);
    Win_PickList_Refresh();
  }
  return 0;
}

// Reads nothing from the payload, so it needs no length check; the message itself is the order to
// end the visit.
int MsgCloseWindows(const std::uint8_t*, int, int, const MessageHeader*) {
  Win_NpcShop_EndTalk();
  return 0;
}

// Forgets the picks, the goods and the shop state together, so that none of them refers to a shop
// the others have dropped.
void Win_NpcShop_ResetState() {
  Win_NpcShop_ResetPickAndTalk();
  g_buyList = ShopBuyList{};
  g_shop = ShopWindowState{};
}

void Win_NpcShop_RegisterWindows() { Menu_SetWindowFunctions(MenuId_NpcShop, &Win_NpcShop_Open, nullptr); }

namespace {
// Its constructor registers the window while static objects are being set up, before main. The
// order between source files isn't fixed then, so registration mustn't depend on another file's
// objects being ready.
struct NpcShopRegistrar {
  NpcShopRegistrar() { Win_NpcShop_RegisterWindows(); }
};
const NpcShopRegistrar g_npcShopRegistrar;
}  // namespace
