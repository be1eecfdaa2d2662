#pragma once
// The NPC shop: menu 18, the shop of the NPC the player talks to, with its buy tab (up to 40
// goods at the server's rate) and its sell tab over the bag pick list; opened with kind 15 it
// is the statue shop of the bag's statue button (shop code -2), with kind 16 the exchange cart
// (exchange_cart.h). This file also keeps two pieces of state other windows read:
//
//   - `BagPickList`, the one list of bag items from which a window lets the player choose items
//     and amounts (the sell tab, the pick window, the stalls, the NPC services, the assistant).
//     Whoever opens a window that uses it refills or clears it;
//   - the talk-NPC state: the talk object (the shop code of every shop and service request) and
//     the talk NPC id (the shop's kind while the shop window is open), both -1 when no NPC is
//     talked to, and the service type of the visit.
//
// The handlers of the shop list (4028), the money updates (4030, 4031) and the close-all message
// (4150) are here; each checks the length first. Main thread only.

#include <cstdint>

struct CarriedItem;
struct MessageHeader;
struct SceneObject;

inline constexpr std::int32_t MenuId_NpcShop = 18;
inline constexpr std::int32_t kMsgShopList = 4028, kMsgMoneyUpdate = 4030, kMsgMoneyUpdateB = 4031,
                              kMsgCloseWindows = 4150, kMsgBuy = 3191, kMsgSell = 3192;
inline constexpr std::int32_t kShopKindStatue = 15, kShopKindCart = 16, kStatueShopCode = -2;
inline constexpr std::int32_t kPickListEntries = 200, kShopGoods = 40;

// ---- the bag pick list ----
struct BagPickEntry {
  std::int32_t item = 0;       // item number
  std::int32_t amount = 0;     // chosen amount, 0 = not chosen
  std::int32_t available = 0;  // the bag slot's count when filled
  CarriedItem* record = nullptr;  // the bag slot (sees whatever the slot holds later)
};
struct BagPickList {
  BagPickEntry entries[kPickListEntries];
  std::int32_t count = 0;  // entries in use
  std::int32_t rate = 0;   // percent applied to sell prices
  std::int32_t spare = 0;
};
BagPickList& Win_NpcShop_PickList();

// Fills (each clears the list first, then appends bag slots 0..199 that hold a known item).
void Win_NpcShop_PickSellable(std::int32_t rate);
void Win_NpcShop_PickClass2Items(std::int32_t rate);
void Win_NpcShop_PickByClass(std::int32_t classMask);
void Win_NpcShop_PickClass5Items(std::int32_t rate);
void Win_NpcShop_ClearPickList();
// Empties the list and keeps its price rate (after a request was sent from it).
void Win_NpcShop_ClearPickListKeepRate();
void Win_NpcShop_ClearPickSelection();
// Clears the buy list and the pick list (the shop entrance opens).
void Win_NpcShop_ResetLists();
// Queries over the entries in use.
std::int64_t Win_NpcShop_PickedTotal();
std::int64_t Win_NpcShop_PickedSquareSum();
std::int64_t Win_NpcShop_PickedAmountSum();
std::int64_t Win_NpcShop_PickedWeight();
std::int32_t Win_NpcShop_CountPicked();
std::int32_t Win_NpcShop_PickedSellable();
// 1 for a timed item whose time has not run out (-1: never runs out), else 0.
std::int32_t Win_NpcShop_ItemNotExpired(const CarriedItem* record);
// Whether an item's record marks it as timed (its type words).
bool Win_NpcShop_IsTimedItem(std::int32_t item);
// Sends 3192 built from the list; 1 when queued.
std::int32_t Win_NpcShop_SendPickedList(std::int32_t shopCode);

#pragma pack(push, 1)
struct MsgSellRecord {  // 3192
  std::int32_t shop;
  std::int32_t count;
  struct Entry {
    std::int32_t amount;
    std::uint8_t uid[8];
  } entries[kPickListEntries];
};
struct MsgBuyRecord {  // 3191
  std::int32_t shop;
  std::int32_t amounts[kShopGoods];
};
#pragma pack(pop)
static_assert(sizeof(MsgSellRecord) == 2408 && sizeof(MsgBuyRecord) == 164);
// The request the list makes (tests read it without sending).
MsgSellRecord Win_NpcShop_BuildSell(std::int32_t shopCode);

// ---- the talk-NPC state ----
void Win_NpcShop_SetTalkNpc(std::int32_t talkObject, std::int32_t npcId);
std::int32_t Win_NpcShop_GetTalkObject();
std::int32_t Win_NpcShop_GetTalkNpcId();
// The service type of the visited shop (the NPC id the talk delivered; -1 after a talk ended).
std::int32_t Win_NpcShop_GetServiceType();

// ---- the buy list ----
struct ShopBuyEntry {
  std::int32_t item = 0, amount = 0, maximum = 0;
};
struct ShopBuyList {
  ShopBuyEntry entries[kShopGoods];
  std::int32_t count = 0;  // entries whose item the item table knows
  std::int32_t rate = 0;   // percent
};
// The open shop's goods (the assistant and the city windows read them).
const ShopBuyList& Win_NpcShop_ItemList();
void Win_NpcShop_LoadBuyList(const ShopBuyList& list);
void Win_NpcShop_LoadStatueList();
void Win_NpcShop_LoadLists(const ShopBuyList& list, std::int32_t sellRate);
void Win_NpcShop_ClearBuyList();
void Win_NpcShop_ClearBuyAmounts();
// The chosen amount of goods row `row` (rows outside the list are ignored).
void Win_NpcShop_SetBuyAmount(std::int32_t row, std::int32_t amount);
std::int64_t Win_NpcShop_BuyTotal();
std::int64_t Win_NpcShop_BuyWeight();
std::int32_t Win_NpcShop_CountBuy();
bool Win_NpcShop_IsSellMode(std::int32_t kind);
// By the open window's list mode (0 buy, 1 sell; 0 otherwise).
std::int64_t Win_NpcShop_ListTotal();
std::int64_t Win_NpcShop_ListWeight();
std::int32_t Win_NpcShop_ListCount();

// ---- the window ----
// Opens menu 18 with {kind, mode, code}; mode 0 first opens the equipment item window (menu 20)
// beside it, the tabs form the synthesis picker (menu 45). The shop window, or null.
SceneObject* Win_NpcShop_Show(std::int32_t kind, std::int32_t mode, std::int32_t code);
SceneObject* Win_NpcShop_ShowWithTabs(std::int32_t kind, std::int32_t mode, std::int32_t code);
// Menu 18's open function: the request is {kind, mode, code} (three i32); null or a mode other
// than 0 and 1 opens nothing.
void* Win_NpcShop_Open(void* request);
void Win_NpcShop_Leave();
// 4150's handler and the assistant's end of a talk: closes the feature windows and leaves the
// shop entrance.
void Win_NpcShop_EndTalk();
// The open shop window's kind (-1 when none was opened since the last reset) and its reset.
std::int32_t Win_NpcShop_GetShopKind();
void Win_NpcShop_ResetShopKind();
// The open window's list mode, selected row and amount text (tests and the cart).
std::int32_t Win_NpcShop_GetMode();
std::int32_t Win_NpcShop_GetSelectedRow();
const char* Win_NpcShop_AmountText();
// The deal button.
void Win_NpcShop_OnDeal();
// Gives menu 18 its open function (done once as the program starts).
void Win_NpcShop_RegisterWindows();

// ---- handlers ----
int MsgShopList(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgMoneyUpdate(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgCloseWindows(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// Back to a fresh run (lists, talk state, window state).
void Win_NpcShop_ResetState();

// Inside the shop's files: the window's kind becomes the talk NPC id; a fresh run of both homes.
void Win_NpcShop_SetTalkNpcIdForWindow(std::int32_t kind);
void Win_NpcShop_ResetPickAndTalk();
