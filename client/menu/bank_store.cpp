// The bank store (see bank_store.h).

#include "client/menu/bank_store.h"

#include "client/itemtext/item_icons.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/text_items.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/script/script_host.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/itemtext/item_tip.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_names.h"

// Runs the store window: the player's bag above, the bank or the army store below, with items and
// money moved between them by requests to the server. A click on a cell fills the window's
// exchange record, which is sent at once or after a number entry; `pending` locks cells and
// buttons while that entry is open. Sending changes no container or money here. The server's
// messages write those, and the window reads them again as it draws and on each frame. Mode 0 is
// the army store, any other mode the bank.
void Hud_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane);

namespace {

enum : int { kExchangeCode = 3067, kStoreOpenCode = 3074, kMoneyCode = 3075, kStoreQueryCode = 3136 };
enum : int { kResultCode = 4088, kEntryCode = 4067, kMoneyResultCode = 4076, kReplyCode = 4074, kDataCode = 4075 };
// These numbers go to the server in the exchange record and come back in its entry messages.
constexpr std::int32_t kBag = 1, kBank = 6, kArmyStore = 7;
constexpr std::int32_t kArmyStoreSlots = 100;
constexpr std::int32_t kItemDrag = 1;

V38::GM_BankStore* g_bank = nullptr;

// The pointer counts only while the registry lists a bank window, so answers that arrive after
// closing find null.
V38::GM_BankStore* OpenBank() { return Menu_GetInstance(MenuId_BankStore) != nullptr ? g_bank : nullptr; }

std::int32_t BagSlots() { return State_GetBagSlots(World_GetOwnCharacter()); }
std::int32_t BankSlots() { return State_GetBagListSize(World_GetOwnCharacter()); }

// Fills the exchange's source from a container slot; false when the item has no unique id.
bool FillSource(ExchangeItemRequest& r, std::int32_t itemId, std::int32_t container, std::int32_t slot) {
  const std::uint8_t* uid = World_GetItemUid(container, slot);
  // The server is given the item's unique id along with its slot, so a slot without one cannot be
  // the source of a move.
  if (uid == nullptr) return false;
  r.itemId = static_cast<std::uint16_t>(itemId);
  std::memcpy(r.uid, uid, sizeof r.uid);
  r.sourceContainer = container;
  r.sourceSlot = slot;
  // Stays 0 until BankStore_SendExchange writes the amount.
  r.amount = 0;
  return true;
}

std::int32_t FirstEmpty(std::int32_t container) {
  const std::int32_t n = container == kArmyStore ? kArmyStoreSlots : container == kBank ? BankSlots() : BagSlots();
  // A slot counts as empty only if it also has a record behind it. With item ids 501, 0, 0 the
  // answer is 1; a full container gives -1.
  for (std::int32_t i = 0; i < n; ++i)
    if (World_GetItemIdAt(container, i) == 0 && World_GetCarriedItem(container, i) != nullptr) return i;
  return -1;
}

void NumberAnswer(void* context, std::int32_t button, std::int32_t value) {
  // Button 1 confirms. Any other button is passed on as 0, which sends nothing but still unlocks
  // the window.
  BankStore_SendExchange(context, button == 1 ? 1 : 0, value);
}
void MoneyAnswer(void* context, std::int32_t button, std::int32_t value) {
  BankStore_SendMoneyRequest(context, button == 1 ? 1 : 0, value);
}

void PulseBox(std::int32_t x, std::int32_t y, std::int32_t plane) {
  Menu_FillBox(x, y, x + 34, y + 34, plane, Win_Util_PulseColour());
}

void Panel(V38::MenuPicture& picture, V38::MenuLabel& label, const char* file, std::int32_t x, std::int32_t y) {
  picture.shape = Shape_LookupName(file);
  picture.x = x;
  picture.y = y;
  label.x = label.homeX = x;
  label.y = label.homeY = y;
  // Needs the picture's shape, so it comes after the lookup above.
  label.FitToShape(picture.shape);
  label.font = 1;
  label.colour = 1;
}

}  // namespace

namespace V38 {

// ---- rows ----

std::int32_t ListItemStore::Container() const {
  switch (gridKind) {
    case 0: return kBag;
    case 1: return kBank;
    case 2: return kArmyStore;
    default: return -1;
  }
}

std::int32_t ListItemStore::ItemId() const {
  // Negative rows stand for no slot. An id missing from the item table also counts as 0, so such
  // an item is neither drawn nor picked up.
  if (rowIndex < 0) return 0;
  const std::int32_t id = World_GetItemIdAt(Container(), rowIndex);
  return id != 0 && Tbl_GetItemRecord(id) != nullptr ? id : 0;
}

std::int32_t ListItemStore::Count() const { return rowIndex < 0 ? 0 : World_GetItemCountAt(Container(), rowIndex); }

std::int32_t ListItemStore::OnCreate() {
  SetSize(36, 36);
  ButtonDesc d;
  // The cell has no picture to take a size from, so width and height are given by hand.
  d.shape = -1;
  d.width = 36;
  d.height = 36;
  d.soundId = 4;
  d.id = 1;
  cell = AddItemButton(d);
  RegisterChild(cell, Click(&ListItemStore::OnCellClick));
  return 1;
}

std::int32_t ListItemStore::OnFrame(std::uint32_t flags) {
  const std::int32_t r = MenuListItem::OnFrame(flags);
  // Runs after the base class's frame, so that the lock has the last word.
  if (GM_BankStore* w = OpenBank()) SetEnabled(w->pending == 0);
  return r;
}

std::int32_t ListItemStore::OnCellClick(std::uint32_t) {
  GM_BankStore* w = OpenBank();
  // While a number entry is open, a second click would overwrite the exchange record it is going
  // to send.
  if (rowIndex < 0 || w == nullptr || w->pending != 0) return 1;
  const bool right = event().event == ElementEvent_RightClick;
  const std::int32_t dragKind = Hud_GetDragKind();
  const std::int32_t container = Container();
  const std::int32_t id = ItemId();
  if (!right) {
    if (dragKind == 0) {
      // An empty hand picks up the whole stack; the drag remembers container, slot, id and count
      // for the later drop.
      if (id != 0) Hud_BeginDrag(kItemDrag, container, rowIndex, id, Count());
      return 1;
    }
    if (dragKind != kItemDrag) return 1;
    const std::int32_t source = Hud_GetDragSource(), slot = Hud_GetDragSlot();
    // Dropping an item on its own slot just puts it down, without a request.
    if (source == container && slot == rowIndex) {
      Menu_EndDrag();
      return 1;
    }
    ExchangeItemRequest r{};
    if (!FillSource(r, Hud_GetDragId() & 0xFFFF, source, slot)) return 1;  // the drag stays
    r.targetContainer = container;
    r.targetSlot = rowIndex;
    // Copied into the window because the number entry keeps a pointer to the record and answers
    // after this method has returned.
    w->exchange = r;
    // Read while the drag still holds it; the call below ends the drag.
    const std::int32_t count = Hud_GetDragExtra();
    Menu_EndDrag();
    w->MoveOrAsk(count, source == container);
    return 1;
  }
  // A right click is a quick move, and needs an empty hand and a filled slot.
  if (dragKind != 0 || id == 0) return 1;
  ExchangeItemRequest r{};
  if (!FillSource(r, id, container, rowIndex)) return 1;
  // From the bag the item goes to whichever store this window shows; from either store it goes to
  // the bag.
  r.targetContainer = container == kBag ? (w->mode != 0 ? kBank : kArmyStore) : kBag;
  r.targetSlot = FirstEmpty(r.targetContainer);
  // With no free slot nothing is sent, and the window's exchange record stays as it was.
  if (r.targetSlot < 0) return 1;
  w->exchange = r;
  w->MoveOrAsk(Count(), false);
  return 1;
}

std::int32_t ListItemStore::Draw(std::uint32_t) {
  GM_BankStore* w = OpenBank();
  const SceneObject* o = object();
  if (w == nullptr || o == nullptr) return 1;
  const std::int32_t x = o->x + 2, y = o->y;
  if (rowIndex == -2) {
    Menu_DrawShapeFile(const_cast<SceneObject*>(o), "Shape\\Menu\\x.SHP", 2, 0, 0);
    return 1;
  }
  if (rowIndex < 0) return 1;
  const CarriedItem* item = World_GetCarriedItem(Container(), rowIndex);
  const std::int32_t id = ItemId();
  if (id != 0) {
    ItemText_DrawItemIcon(item, x, y, o->plane);
    Menu_DrawItemCount(const_cast<SceneObject*>(o), o->y, o->plane, Count(), id);
    Hud_DrawItemIcon(item, x, y, o->plane);
  }
  // The exchange record outlives its move, so a match alone does not mean that a move is waiting;
  // the test below also asks for an open number entry.
  const ExchangeItemRequest& r = w->exchange;
  const bool source = r.sourceContainer == Container() && r.sourceSlot == rowIndex;
  const bool target = r.targetContainer == Container() && r.targetSlot == rowIndex;
  // Comparing with the registry makes sure that the open number entry is the one this window
  // started. Both ends of the move then pulse while the player chooses the amount.
  if (w->dialog != nullptr && Menu_GetInstance(MenuId_NumberEntry) == w->dialog && (source || target)) {
    PulseBox(x, y, o->plane);
    return 1;
  }
  if (!Obj_IsActive(o)) return 1;
  if (cell != nullptr && Menu_IsHot(cell)) {
    const std::int32_t kind = Hud_GetDragKind();
    // The box takes one colour when the cell can be used, with an empty hand or an item in it, and
    // another for any other kind of drag.
    Menu_FillBox(x, y, x + 34, y + 34, o->plane, kind == 0 || kind == kItemDrag ? 0x0400u : 0x8000u);
    if (id != 0) ItemText_ShowItemTip(x + 17, y, 34, item);
    return 1;
  }
  // Marks the slot the dragged item came from; a cell under the mouse has already returned above.
  if (Hud_GetDragKind() == kItemDrag && Hud_GetDragSource() == Container() && Hud_GetDragSlot() == rowIndex)
    PulseBox(x, y, o->plane);
  return 1;
}

// ---- the window ----

GM_BankStore::GM_BankStore(std::int32_t m) : mode(m) {
  for (MenuLabel* l : {&nameLabel, &purseLabel, &storeLabel, &bankedLabel, &bottomCaption}) l->Init();
  // No container has the number -1, so no cell passes for a source or target before the first
  // move.
  exchange.sourceContainer = -1;
  exchange.targetContainer = -1;
}

GM_BankStore::~GM_BankStore() {
  // A newer window may already have taken the pointer, and must keep it.
  if (g_bank == this) g_bank = nullptr;
}

std::int32_t GM_BankStore::OnCreate() {
  wideFrame = 1;
  // The army store needs its own close handler, since the server has to be told when the player
  // leaves it.
  if (mode == 0)
    BuildFrame(Click(&GM_BankStore::OnLeaveArmyStore));
  else
    BuildFrame();
  title.textId = Menu_GetInstance(MenuId_Inventory) != nullptr ? 5030019 : 20126;
  Panel(namePicture, nameLabel, "Shape\\Menu\\V38\\BankStore\\BankStore_BG.SHP", 108, 52);
  Panel(storePicture, storeLabel, "Shape\\Menu\\V38\\BankStore\\BankStore_BG.SHP", 108, 293);
  storeLabel.textId = mode != 0 ? 20127 : 20130;
  separator.shape = Shape_LookupName("Shape\\Menu\\V38\\BankStore\\BankStore_Interval.SHP");
  separator.x = 17;
  separator.y = 267;
  ButtonDesc d;
  d.soundId = 4;
  d.frames = 1;
  if (mode != 0) {
    d.shape = Shape_LookupName("Shape\\Menu\\Refresh.SHP");
    d.x = 284;
    d.y = 286;
    d.id = 2;
    refreshButton = AddButton(d);
    RegisterChild(refreshButton, [](std::uint32_t) { return Menu_SendMenuPing(); },
                  Paint(&MenuMsgMapping::DrawButtonCaption));
  }
  Panel(pursePicture, purseLabel, "Shape\\Menu\\V38\\NumBG.SHP", 60, 239);
  Panel(bankedPicture, bankedLabel, "Shape\\Menu\\V38\\NumBG.SHP", 60, 480);
  auto grid = [this](std::int32_t kind, std::int32_t y, std::int32_t count) {
    MenuList* list = Make<MenuList>();
    list->Attach(this);
    // The grid kind travels as the creation argument, and ListItemStore_New turns the pointer back
    // into the number.
    list->SetLayout(&ListItemStore_New, reinterpret_cast<void*>(static_cast<std::intptr_t>(kind)), nullptr, nullptr, 0, 0, 36, 36, 8, 4);
    list->Show(34, y);
    list->SetRows(nullptr, count, count);
    list->SetBackground("Shape\\Menu\\V38\\BankStore\\BankStore_Warehouse.SHP", true);
    return list;
  };
  bagGrid = grid(0, 81, BagSlots());
  // Kind 1 is the bank and kind 2 the army store, matching ListItemStore::Container.
  storeGrid = grid(mode != 0 ? 1 : 2, 324, mode != 0 ? BankSlots() : kArmyStoreSlots);
  if (mode != 0) {
    d.shape = Shape_LookupName("Shape\\Menu\\V38\\BankStore_GoldBtn.SHP");
    d.x = 29;
    d.y = 237;
    d.id = 3;
    // Without the picture the button would have no size, so it gets 24 by 24.
    if (d.shape < 0) d.width = d.height = 24;
    depositButton = AddButton(d);
    RegisterChild(depositButton, Click(&GM_BankStore::OnDeposit));
    // The withdraw button reuses the deposit button's description; only its height on the window
    // and its id differ.
    d.y = 478;
    d.id = 4;
    withdrawButton = AddButton(d);
    RegisterChild(withdrawButton, Click(&GM_BankStore::OnWithdraw));
  }
  d.shape = Shape_LookupName("Shape\\Menu\\Btn05_1.SHP");
  d.frames = 2;
  d.x = 288;
  d.y = 474;
  d.id = 5;
  // Clears the 24 by 24 that the money buttons may have left in the shared description, before
  // this button's own fallback size is decided.
  d.width = d.height = 0;
  if (d.shape < 0) {
    d.width = 70;
    d.height = 24;
  }
  bottomButton = AddButton(d);
  MenuLabel* caption = AddLabel(bottomButton, 20392, 0, 0, 70, 24, 1, 9);
  if (caption != nullptr) caption->FitToShape(d.shape);
  if (mode == 0)
    RegisterChild(bottomButton, Click(&GM_BankStore::OnLeaveArmyStore), Paint(&MenuMsgMapping::DrawButtonCaption));
  else
    RegisterChild(bottomButton, [this](std::uint32_t) { return CloseHandler(); },
                  Paint(&MenuMsgMapping::DrawButtonCaption));
  if (mode == 0) RequestStore();
  return 1;
}

void GM_BankStore::RequestStore() {
  // Empties the local copy first, so that the contents of an earlier visit are not shown while the
  // answer is on its way.
  if (CarriedItem* store = World_GetArmyStore()) std::memset(store, 0, sizeof(CarriedItem) * kArmyStoreSlots);
  const std::int32_t m = mode;
  Net_SendMessage(0, GetRequestSerial(), kStoreOpenCode, &m, 4, 0);
}

std::int32_t GM_BankStore::Draw(std::uint32_t flags) {
  SmallBaseMenu::Draw(flags);
  SceneObject* o = object();
  char number[32];
  MenuPicture::DrawChain(&namePicture, o);
  nameLabel.DrawText(o, World_GetPlayerName());
  if (mode != 0) {
    MenuPicture::DrawChain(&pursePicture, o);
    std::snprintf(number, sizeof number, "%u", purse);
    purseLabel.DrawText(o, number);
  }
  MenuPicture::DrawChain(&separator, o);
  MenuPicture::DrawChain(&storePicture, o);
  storeLabel.DrawText(o, Text_GetName(storeLabel.textId));
  if (mode != 0) {
    MenuPicture::DrawChain(&bankedPicture, o);
    std::snprintf(number, sizeof number, "%u", banked);
    bankedLabel.DrawText(o, number);
  }
  return 1;
}

std::int32_t GM_BankStore::OnFrame(std::uint32_t) {
  // Both sums are read anew each frame, so a money message from the server shows up without
  // telling the window.
  purse = World_GetPlayerMoney();
  banked = mode != 0 ? Menu_BankedMoney() : 0;
  SetEnabled(pending == 0);
  // The buttons are switched along with the window, so neither can start a second request while a
  // number entry is open.
  for (SceneObject* c : controls()) Obj_SetActive(c, pending == 0 ? 1 : 0);
  return 1;
}

std::int32_t GM_BankStore::OnClose() {
  // With neither the bank nor the inventory registered, the player is taken back to the shop
  // entrance and nothing is closed.
  if (Menu_GetInstance(MenuId_BankStore) == nullptr && Menu_GetInstance(MenuId_Inventory) == nullptr) {
    Menu_Open(MenuId_ShopEntrance, nullptr);
    return 1;
  }
  Menu_Close(MenuId_BankStore);
  // The number entry must go too, because its context points at a record inside this window.
  Menu_Close(MenuId_NumberEntry);
  Hud_CloseFeatureWindows();
  Menu_LeaveNpcShop();
  return 1;
}

std::int32_t GM_BankStore::OnLeaveArmyStore(std::uint32_t) {
  // The server is told first, then the window goes through the ordinary close.
  Menu_SendBankStoreClose();
  return CloseHandler();
}

std::int32_t GM_BankStore::OnDeposit(std::uint32_t) {
  pending = 1;
  // The amount is filled in when the entry is answered. The last two numbers give the direction;
  // OnWithdraw swaps them.
  money = BankMoneyRequest{0, 0, 1};
  // The purse is unsigned while the entry takes a signed number. A purse of 3000000000 would turn
  // negative in the cast, so the limit stops at 2000000000.
  dialog = Menu_ShowNumberEntry(MenuId_BankStore, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(purse, 2000000000u)),
                                0, &MoneyAnswer, &money);
  return 1;
}

std::int32_t GM_BankStore::OnWithdraw(std::uint32_t) {
  pending = 1;
  money = BankMoneyRequest{0, 1, 0};
  dialog = Menu_ShowNumberEntry(MenuId_BankStore, 0, static_cast<std::int32_t>(std::min<std::uint32_t>(banked, 2000000000u)),
                                0, &MoneyAnswer, &money);
  return 1;
}

void GM_BankStore::MoveOrAsk(std::int32_t count, bool sameContainer) {
  if (count <= 0) return;
  // A single item leaves nothing to ask, and a move within one container takes the whole stack.
  // Five items going from bag to bank open the number entry; five moved inside the bag are sent at
  // once.
  if (count == 1 || sameContainer) {
    BankStore_SendExchange(&exchange, 1, count);
    return;
  }
  dialog = Menu_ShowNumberEntry(MenuId_BankStore, 0, count, count, &NumberAnswer, &exchange);
  pending = 1;
}

}  // namespace V38

V38::MenuListItem* ListItemStore_New(void* gridKind) {
  return V38::Make<V38::ListItemStore>(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(gridKind)));
}

void* Menu_OpenBankStore(void* mode) {
  // Keeps the window at 45 on a screen up to 1024 wide and shifts it by half of any extra width:
  // 1280 gives 45 + 128 = 173.
  const std::int32_t x = 45 + std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
  const std::int32_t y = 45 + std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  V38::GM_BankStore* w = V38::Make<V38::GM_BankStore>(static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(mode)));
  // Set before Show; if showing fails and the window is deleted, its destructor clears the pointer
  // again.
  g_bank = w;
  if (w->Show(x, y) == 0) {
    V38::DeleteWindow(w);
    return nullptr;
  }
  return w;
}

void Menu_CloseBankStoreMenu(void* menu) { Menu_CloseV38Window(menu); }

void Menu_CloseBankStore() {
  if (V38::GM_BankStore* w = OpenBank()) {
    w->OnClose();
    Menu_Close(MenuId_BankStore);
  }
}

V38::GM_BankStore* BankStore_Window() { return OpenBank(); }

void BankStore_SendMoneyRequest(void* data, std::int32_t confirmed, std::int32_t amount) {
  V38::GM_BankStore* w = OpenBank();
  if (w == nullptr) return;
  if (confirmed == 1 && amount > 0) {
    // Works on a copy, so the window's own money record keeps its old amount.
    BankMoneyRequest r = data != nullptr ? *static_cast<BankMoneyRequest*>(data) : w->money;
    r.amount = amount;
    Net_SendMessage(0, w->GetRequestSerial(), kMoneyCode, &r, sizeof r, 0);
  }
  // Reached on cancel and on an amount of 0 as well, as the window would otherwise stay locked.
  w->pending = 0;
  w->dialog = nullptr;
}

void BankStore_SendExchange(void* record, std::int32_t confirmed, std::int32_t amount) {
  V38::GM_BankStore* w = OpenBank();
  if (w == nullptr) return;
  if (confirmed == 1 && amount > 0) {
    ExchangeItemRequest* r = record != nullptr ? static_cast<ExchangeItemRequest*>(record) : &w->exchange;
    // Written into the record itself, which for the number entry is the window's exchange.
    r->amount = amount;
    Net_SendMessage(0, 0, kExchangeCode, r, sizeof *r, 0);
  }
  Menu_EndDrag();
  // The lock ends once the request is sent, not when the server has answered it.
  w->pending = 0;
  w->dialog = nullptr;
}

namespace {

void ClearEntranceWaiting(void*, std::int32_t) { Menu_ClearShopEntrance(); }

std::int32_t Read32(const std::uint8_t* p) {
  std::int32_t v;
  // Payload fields need not be aligned, so the value is copied out byte by byte.
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

int BankStore_OnShopEntranceResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // Exactly two 32-bit numbers: the store's mode, then whether entry is granted.
  if (length != 8 || payload == nullptr) return 0;
  const std::int32_t mode = Read32(payload), granted = Read32(payload + 4);
  if (granted != 0) {
    Menu_Close(MenuId_ShopEntrance);
    Menu_Open(MenuId_BankStore, reinterpret_cast<void*>(static_cast<std::intptr_t>(mode)));
    return 1;
  }
  // On a refusal the entrance stays in its waiting state until the message box is answered, when
  // ClearEntranceWaiting releases it.
  Menu_SetShopEntranceWaiting(1);
  Dlg_ShowMessage(MsgBox_Ok, 1, Text_GetName(20246), nullptr, &ClearEntranceWaiting, -1);
  return 1;
}

int BankStore_OnEntry(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // The item record fills the first 138 bytes, then come container and slot with 4 bytes each: 138
  // + 4 + 4 = 146.
  if (length != 146 || payload == nullptr) return 0;
  const std::int32_t container = Read32(payload + 138), slot = Read32(payload + 142);
  // Entries for other containers are taken as handled but change nothing.
  if (container != kBag && container != kBank && container != kArmyStore) return 1;
  if (CarriedItem* item = World_GetCarriedItem(container, slot)) std::memcpy(item->raw, payload, sizeof item->raw);
  return 1;
}

int BankStore_OnWarehouseData(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // Only a complete store of 100 records is accepted, so the copy below cannot leave it half
  // filled.
  if (length != static_cast<int>(sizeof(CarriedItem)) * kArmyStoreSlots || payload == nullptr) return 0;
  if (CarriedItem* store = World_GetArmyStore()) std::memcpy(store, payload, static_cast<std::size_t>(length));
  // The data is kept even when no window is open; only the answer differs.
  return OpenBank() != nullptr ? 1 : 0;
}

int BankStore_OnResult(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (length != 8 || payload == nullptr) return 0;
  std::uint32_t amount;
  std::memcpy(&amount, payload, 4);
  const std::int32_t kind = Read32(payload + 4);
  // The amount is the new total and not a difference: kind 0 replaces the purse, kind 1 the banked
  // money.
  if (kind == 0) World_SetPlayerMoney(amount);
  if (kind == 1) Menu_SetBankedMoney(amount);
  return 1;
}

void BankStore_RegisterHandlers() {
  // Has to run before the first Menu_Open of the bank store, which needs these two functions to
  // create and close the window.
  Menu_SetWindowFunctions(MenuId_BankStore, &Menu_OpenBankStore, &Menu_CloseBankStoreMenu);
  Net_RegisterHandler(kResultCode, &BankStore_OnShopEntranceResult, 1);
  Net_RegisterHandler(kEntryCode, &BankStore_OnEntry, 1);
  Net_RegisterHandler(kMoneyResultCode, &BankStore_OnResult, 1);
  Net_RegisterHandler(kReplyCode, kNetReplySlot, 1);
  Net_RegisterHandler(kDataCode, &BankStore_OnWarehouseData, 1);
}
