// The exchange cart (see exchange_cart.h).

#include "client/windows/trade/exchange_cart.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/world_requests.h"
#include "engine/draw/draw.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows offers paid for with money and materials, lets the player set an amount for each, and
// sends the whole cart back as one purchase request. The message handler fills the shared cart,
// then opens the shop menu or closes it if it is already open. Row clicks, the plus and minus
// buttons and the typed number write the amounts straight into that cart, and the drawing, the
// total and the purchase checks read them from there. Buying tests for a free bag slot, then
// money, then materials merged over the offers, and zeroes the amounts once the request has gone
// out.
constexpr std::int32_t kCartRows = 9, kCartRowWidth = 276, kCartRowHeight = 35, kCartList = 1;
constexpr std::int32_t kCartBarX = 472, kCartBarHeight = 308;
constexpr std::int32_t kCartBuy = 1, kCartLeave = 3, kCartPlus = 11, kCartMinus = 12, kCartAmountEdit = 1;
constexpr std::int32_t kCartMaxAmount = 9999;
constexpr TradeCaption kCartCaptions[] = {{kCartBuy, 16}, {kCartLeave, 20224}};
// An item whose type has any of these bits is counted slot by slot at a matching level; other
// items are counted by stack size.
constexpr std::uint32_t kCartNotEquipment = 0xFDF;

// Both the data on screen and the exact bytes of the purchase request, so its layout must stay
// that of the message.
ShopCart g_cart;
// Index into the offers, not into the visible rows, so scrolling does not change it; -1 means
// none.
std::int32_t g_cartSelected = -1;


// Counts what the bag holds of an item. For equipment each slot with the asked enhancement level
// counts as one; for other items the level is ignored and the stack counts are added. Only slots
// the character has opened are scanned, never more than the bag's fixed size.
std::int32_t CartBagCount(std::int32_t item, std::int32_t level, bool equipment) {
  const std::int32_t usable = std::min(kBagSlotCount, State_GetBagSlots(World_GetOwnCharacter()));
  std::int64_t have = 0;
  for (std::int32_t s = 0; s < usable; ++s) {
    if (World_GetItemIdAt(kContainerBag, s) != item) continue;
    if (!equipment) {
      have += World_GetItemCountAt(kContainerBag, s);
      continue;
    }
    // The enhancement level: the last pair of kind 26 wins.
    const CarriedItem* c = World_GetBagSlot(s);
    // A piece without a pair of kind 26 keeps 0 here, so it satisfies a material asked at level 0
    // but not one asked at level 3.
    std::int32_t at = 0;
    for (std::size_t i = 0; c != nullptr && i < 6; ++i) {
      std::uint16_t kind = 0, value = 0;
      std::memcpy(&kind, c->raw + carried::kExtraPairs + i * 4, 2);
      std::memcpy(&value, c->raw + carried::kExtraPairs + i * 4 + 2, 2);
      if (kind == 26) at = value;
    }
    if (at == level) ++have;
  }
  // Summed in 64 bits and capped, so a huge total cannot turn negative and look like a shortage.
  return static_cast<std::int32_t>(std::min<std::int64_t>(have, 0x7FFFFFFF));
}

struct CartWindow : TradeWindow {
  TradeAmount amount;
  ListOptionRecord* rows = nullptr;
  // The scroll bar is handed the address of this field, so it has to live as long as the window
  // does.
  std::int32_t position = 0;

  // The range is tested on each call because a new cart message can shrink the offer list without
  // touching the selection. The pointer leads into the shared cart, so writing through it changes
  // what is bought.
  CartOffer* Selected() {
    return g_cartSelected >= 0 && g_cartSelected < Win_NpcShop_CartOfferCount() ? &g_cart.offers[g_cartSelected]
                                                                                   : nullptr;
  }

  // The bar comes first because the list data takes it as an argument, and the grid cells in turn
  // need the list. The selection is dropped, as an old index could point at another offer in the
  // cart now shown.
  void Build(WindowRef& w) override {
    g_cartSelected = -1;
    // The rows are 276 wide and each offer's materials are drawn right of its row, up to the
    // list's right edge: the scroll bar stands there (472, 101), 308 high, not beside the rows,
    // where it lay over the materials.
    SceneObject* o = w.object();
    SceneObject* bar = Menu_AddScrollBar(o, 1, Win_NpcShop_CartOfferCount(), kCartRows, &position, kCartBarHeight - 28,
                                         0, 16, kCartBarX, 101);
    rows = Menu_CreateListData(kCartList, bar, Text_GetWave(4), 1, &Menu_DriverCellCallback);
    Menu_SetUiRecordOwner(rows, o);
    Menu_SetListRows(rows, Win_NpcShop_CartOfferCount(), nullptr, nullptr, nullptr);
    Menu_AddGridCells(o, rows, kCartRows, 1, 47, 103, kCartRowWidth, kCartRowHeight, kCartRowWidth + 1,
                      kCartRowHeight + 1);
    amount.Add(w, kCartAmountEdit, 375, 469, 55, 4);
    Trade_AddPressedButton(w, 430, 467, kCartMinus, {}, "Shape\\Menu\\base_minus_01.SHP");
    Trade_AddPressedButton(w, 455, 467, kCartPlus, {}, "Shape\\Menu\\base_plus_01.SHP");
    Trade_AddPressedButton(w, 310, 495, kCartBuy, kCartCaptions, "Shape\\Menu\\Btn02_1.SHP");
    Trade_AddPressedButton(w, 400, 495, kCartLeave, kCartCaptions, "Shape\\Menu\\Btn02_1.SHP");
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(5005303), 175, 7, 185, 28);
    Menu_DrawShapeFile(o, "Shape\\Menu\\trade_title.SHP", 44, 65, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\trade_list.SHP", 44, 101, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\trade_frm.SHP", 44, 450, 0);
    w.Text(Text_GetName(5005305), 95, 69, 185, 28);
    w.Text(Text_GetName(5000372), 303, 69, 185, 28);
    w.Text(Text_GetName(5005306), 50, 461, 185, 28, 1, 9, kAlignLeft);
    w.Text(Text_GetName(20138), 50, 496, 185, 28, 1, 9, kAlignLeft);
    w.Text(Text_GetName(24000), 310, 464, 185, 28, 1, 9, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\trade_edit_M.SHP", 100, 463, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\trade_edit_M.SHP", 100, 498, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\trade_edit_S.SHP", 360, 465, 0);
    char text[32];
    // The money and the total stand in the dark value boxes: white.
    std::snprintf(text, sizeof text, "%u", World_GetPlayerMoney());
    w.Text(text, 20, 496, 185, 28, 1, 1, kAlignRight);
    // Recomputed from the cart at each draw, so a changed amount shows without any refresh call.
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(Win_NpcShop_CartTotal()));
    w.Text(text, 20, 461, 185, 28, 1, 1, kAlignRight);
  }

  void OnFrame(WindowRef& w) override {
    // The wheel area is wider than the rows, so it also works over the materials and the scroll
    // bar.
    if (rows != nullptr && Menu_IsMouseInRect(w.x() + 44, w.y() + 101, 444, 330)) Menu_WheelScrollList(w.object(), rows);
    const bool pressed = (g_InputState.mouse & (1u << 16)) != 0;
    if (pressed && Menu_IsMouseInRect(w.x() + 362, w.y() + 467, 60, 20)) Menu_SetActiveEditGroup(w.editGroup());
    if (!amount.changed) return;
    // The flag is cleared even when no offer is selected; otherwise a number typed earlier would
    // land on the next row chosen.
    amount.changed = false;
    if (CartOffer* o = Selected()) o->amount = static_cast<std::int32_t>(std::max<std::int64_t>(0, amount.Value()));
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t key) override { return amount.Key(key); }

  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kCartPlus || id == kCartMinus) {
      CartOffer* o = Selected();
      if (o == nullptr) return;
      // Steps stay within 0 and 9999: plus at 9999 and minus at 0 leave the amount unchanged. The
      // edit box is then set to the stored value so that both agree.
      o->amount = id == kCartPlus ? std::min(kCartMaxAmount, o->amount + 1) : std::max(0, o->amount - 1);
      amount.Show(o->amount);
    } else if (id == kCartBuy) {
      Win_NpcShop_OnCartBuy();
    } else if (id == kCartLeave) {
      Win_NpcShop_Leave();
    }
  }

  // A click selects the row and toggles its amount: 0 becomes 1, while 1 or a larger amount such
  // as 5 goes back to 0. The row stays selected after being cleared, so the buttons and the edit
  // box still act on it.
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click || row < 0 || row >= Win_NpcShop_CartOfferCount()) return;
    CartOffer& o = g_cart.offers[row];
    if (o.item == 0) return;
    g_cartSelected = row;
    o.amount = o.amount < 1 ? 1 : 0;
    amount.Show(o.amount);
  }

  // An offer with item 0 leaves its row blank. The fill marks rows with an amount, the frame marks
  // the selected one, and the two are independent.
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row < 0 || row >= Win_NpcShop_CartOfferCount()) return;
    const CartOffer& o = g_cart.offers[row];
    if (o.item == 0) return;
    const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
    if (o.amount > 0) Menu_FillBox(x, y, x + kCartRowWidth - 1, y + 31, plane, 831);
    if (row == g_cartSelected) Menu_DrawSelectionFrame(x - 2, y - 2, plane, 0);
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    const std::uint32_t colour = pressed ? 5 : 1;
    if (const std::int32_t shape = ItemText_GetItemShape(o.item); shape > 0)
      Menu_QueueShape(Shape_Get(shape), 0, x, y, plane, 0, 0, 4095, 4095);
    Menu_DrawItemCount(cell, y, plane, o.perUnit, o.item);
    for (std::int32_t m = 0; m < Win_NpcShop_CartMaterialCount(o); ++m) {
      const CartOffer::Material& mat = o.materials[m];
      if (mat.item == 0) continue;
      // Materials start one pixel past the 276-wide cell and stand 37 apart: the third (m = 2) is
      // at x + 351. Being outside the cell, they need their own mouse test for the tip.
      const std::int32_t mx = x + 277 + 37 * m;
      // Tests the materials for one unit, not for the chosen amount. With 5 needed per unit and 12
      // in the bag, the icon shows as available even at amount 3, though the purchase check then
      // asks for 15.
      const bool has = Win_NpcShop_HasMaterials(mat.item, mat.level, mat.count) != 0;
      if (const std::int32_t shape = ItemText_GetItemShape(mat.item); shape > 0)
        Menu_QueueShape(Shape_Get(shape), has ? 0u : 0x10000000u, mx, y, plane, 0, 0, 4095, 4095);
      Menu_DrawDigits(Shape_LookupName("Shape\\Menu\\s0.SHP"), mx + 27, y + 24, plane, mat.count);
      if (Menu_IsMouseInRect(mx, y, 29, 25)) ItemText_ShowShopItemTip(mx + 17, y, 32, mat.item, mat.level, mat.count, 0);
    }
    if (pressed) ItemText_ShowShopItemTip(x + 17, y, 32, o.item, o.level, o.perUnit, o.soulLevel);
    const ItemRecord* r = Tbl_GetItemRecord(o.item);
    const char* name = r != nullptr ? Text_GetName(r->name) : "";
    char line[96];
    if (o.level != 0)
      std::snprintf(line, sizeof line, "+%d %s", o.level, name);
    else
      std::snprintf(line, sizeof line, "%s", name);
    Menu_DrawTextDefault(cell, line, 42, 0, 130, 16, 1, 0, colour, 2, kAlignLeft, 0);
    Menu_DrawTextDefault(cell, Text_GetName(5005306), 42, 16, 144, 16, 1, 0, colour, 2, kAlignLeft, 0);
    std::snprintf(line, sizeof line, "%d", o.price);
    Menu_DrawTextDefault(cell, line, 106, 16, 144, 16, 1, 0, colour, 2, kAlignLeft, 0);
    Menu_DrawTextDefault(cell, Text_GetName(20022), 192, 16, 144, 16, 1, 0, colour, 2, kAlignLeft, 0);
    std::snprintf(line, sizeof line, "%d", o.amount);
    Menu_DrawTextDefault(cell, line, 240, 16, 144, 16, 1, 0, colour, 2, kAlignLeft, 0);
  }
};

}  // namespace

ShopCart& Win_NpcShop_Cart() { return g_cart; }

// The count comes out of the received message and bounds the loops over the fixed offer array, so
// it is clamped here and callers use this instead of the raw field.
std::int32_t Win_NpcShop_CartOfferCount() { return std::clamp(g_cart.offerCount, 0, kCartOffers); }

std::int32_t Win_NpcShop_CartMaterialCount(const CartOffer& offer) {
  return std::clamp(offer.materialCount, 0, kCartMaterials);
}

std::int64_t Win_NpcShop_CartTotal() {
  std::int64_t total = 0;
  for (std::int32_t e = 0; e < Win_NpcShop_CartOfferCount(); ++e)
    total = Trade_AddMoney(total, Trade_MulMoney(g_cart.offers[e].price, g_cart.offers[e].amount));
  return total;
}

// A count of 0 is met even by an empty bag. An item without a record is treated as stackable, so
// its level plays no part.
std::int32_t Win_NpcShop_HasMaterials(std::int32_t item, std::int32_t level, std::int64_t count) {
  const ItemRecord* r = Tbl_GetItemRecord(item);
  const bool equipment = r != nullptr && (r->type & kCartNotEquipment) != 0;
  return CartBagCount(item, level, equipment) >= count ? 1 : 0;
}

// Merges the needs of all chosen offers by item and level. If one offer takes 2 units at 3 pieces
// and another 1 unit at 4 of the same piece, the result is one entry of 10; tested apart, 6 and 4
// would both pass with 7 in the bag. Returns the number of entries written.
std::int32_t Win_NpcShop_CartNeeds(CartNeed* out, std::int32_t capacity) {
  std::int32_t n = 0;
  for (std::int32_t e = 0; e < Win_NpcShop_CartOfferCount(); ++e) {
    const CartOffer& o = g_cart.offers[e];
    if (o.amount <= 0) continue;
    for (std::int32_t m = 0; m < Win_NpcShop_CartMaterialCount(o); ++m) {
      const CartOffer::Material& mat = o.materials[m];
      if (mat.item == 0) continue;
      const std::int64_t need = Trade_MulMoney(o.amount, mat.count);
      CartNeed* found = nullptr;
      for (std::int32_t i = 0; i < n; ++i)
        if (out[i].item == mat.item && out[i].level == mat.level) found = &out[i];
      if (found == nullptr) {
        // A full output drops new items but still adds to entries already present, so the caller
        // must give enough room for a complete answer.
        if (n >= capacity) continue;
        found = &out[n++];
        *found = {mat.item, mat.level, 0};
      }
      found->count = Trade_AddMoney(found->count, need);
    }
  }
  return n;
}

void Win_NpcShop_OnCartBuy() {
  std::int64_t chosen = 0;
  // Negative amounts count as 0, so they cannot cancel out a real choice and make the cart look
  // empty.
  for (std::int32_t e = 0; e < Win_NpcShop_CartOfferCount(); ++e) chosen += std::max(0, g_cart.offers[e].amount);
  if (chosen == 0) return;
  // One free slot satisfies this test, whatever the amounts.
  if (World_FindFreeBagSlot() < 0) {
    Win_Chat_ShowSystemMessageId(21296);
    return;
  }
  if (static_cast<std::uint64_t>(Win_NpcShop_CartTotal()) > World_GetPlayerMoney()) {
    Win_Chat_ShowSystemMessageId(20038);
    return;
  }
  // Room for every material of every offer being different, so no need can be dropped before the
  // check.
  CartNeed needs[kCartOffers * kCartMaterials];
  const std::int32_t n = Win_NpcShop_CartNeeds(needs, kCartOffers * kCartMaterials);
  for (std::int32_t i = 0; i < n; ++i) {
    if (Win_NpcShop_HasMaterials(needs[i].item, needs[i].level, needs[i].count) == 0) {
      Win_Chat_ShowSystemMessageId(20555);
      return;
    }
  }
  World_SendRequestSerial(Net_NextSerial(), kMsgShopBuyCart, &g_cart, sizeof g_cart, 0);
  // Must follow the send, since the request is read from this same cart. Offers and prices stay;
  // only the choice is reset.
  for (CartOffer& o : g_cart.offers) o.amount = 0;
}

// Places the window relative to a 1024 x 768 area centred on the screen; smaller screens use
// offset 0. At 1920 x 1080 the offsets are 448 and 156, so placement 1 opens at (448, 201) and any
// other at (904, 157).
SceneObject* Win_NpcShop_OpenCart() {
  const std::int32_t dx = std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
  const std::int32_t dy = std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  const bool left = g_cart.placement == 1;
  constexpr const char* kBackground = "Shape\\Menu\\trade_base.SHP";
  std::int32_t width = 520, height = 540;
  Menu_ShapeSize(kBackground, &width, &height);
  SceneObject* w = Trade_OpenWindow<CartWindow>(
      {.x = left ? dx : dx + 456, .y = left ? dy + 45 : dy + 1, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = Shape_LookupName(kBackground);
  return w;
}

int MsgShopCartResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, sizeof(ShopCart), true)) return 0;
  // Cleared before the offer count is looked at, so a message with no offers leaves an empty cart
  // rather than the previous one.
  g_cart = ShopCart{};
  std::int32_t offers = 0;
  std::memcpy(&offers, payload + offsetof(ShopCart, offerCount), 4);
  if (offers != 0) std::memcpy(&g_cart, payload, sizeof g_cart);
  if (Menu_Get(MenuId_NpcShop) != nullptr) {
    Menu_Close(MenuId_NpcShop);
  } else {
    // Static, so the array is still valid after this handler returns.
    static std::int32_t cartRequest[3] = {kShopKindCart, 0, 0};
    Menu_Open(MenuId_NpcShop, cartRequest);
  }
  return 0;
}

// Clears the selection together with the cart, as the index means nothing without its offers.
void Win_NpcShop_ResetCart() {
  g_cart = ShopCart{};
  g_cartSelected = -1;
}
