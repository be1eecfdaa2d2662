#pragma once
// Stalls: the player's own stall (menu 41 sets it up, menu 42 shows it running, the assistant
// can run it automatically) and the visit of another player's stall (menu 43), with the stall
// messages of the server. This file is the one home of the stall state and mode that the bag,
// player trade and the hot keys read, and of the client state flag 0x100000 while a stall is in
// use.
//
// The own lists are bound to bag items by their 8-byte item ids, not by bag slots: each time a
// stall window draws and before publishing, every entry is looked up again in the bag (a moved
// item keeps its entry, a sold or dropped one loses it, a sell quantity follows a smaller
// count). Publishing (3117) is throttled to one per 2000 ms. A visited stall's goods are kept in
// the bag pick list (npc_shop.h) with copies of the stall's items here; the amounts chosen go
// out in one 216-byte request (3122 at a selling stall, 3123 at a buying one).
//
// The handlers of 4102 (exact length), 4103 (exact length), 4104 (its count checked against
// the payload, at most 18 entries, texts terminated) and 4106 (exact length) drop what does not
// fit with a log line. Main thread only.

#include <cstddef>
#include <cstdint>

struct CarriedItem;
struct TradeAmount;
struct MessageHeader;
struct SceneObject;

inline constexpr std::int32_t MenuId_StallSetup = 41, MenuId_StallView = 42, MenuId_StallBuy = 43;
inline constexpr std::int32_t kMsgStallOpen = 3115, kMsgStallClose = 3116, kMsgStallSetup = 3117,
                              kMsgStallCloseRunning = 3118, kMsgStallAction = 3120, kMsgStallLeave = 3121,
                              kMsgStallBuyA = 3122, kMsgStallBuyB = 3123;
inline constexpr std::int32_t kMsgStallData = 4102, kMsgStallClosed = 4103, kMsgStallEntries = 4104,
                              kMsgObjectEmote = 4106;
inline constexpr std::uint32_t kStallStateFlag = 0x100000;
inline constexpr std::int32_t kStallPlaces = 18, kStallListSlots = 200;
inline constexpr std::int64_t kStallPriceCap = 1500000000, kStallBuyQuantityCap = 9999;
inline constexpr std::uint32_t kStallPublishMs = 2000;

struct StallEntry {
  std::uint32_t price = 0;
  std::uint32_t quantity = 0;
  std::uint32_t reserved = 0;
  CarriedItem* item = nullptr;  // the bag record it offers or wants
};
struct StallList {
  StallEntry entries[kStallListSlots];
  std::int32_t count = 0;
  std::uint64_t total = 0;  // sum of price x quantity over entries with an item
};

#pragma pack(push, 1)
struct MsgStallSetupRecord {  // 3117
  char title[29];
  struct Entry {
    std::uint32_t idLow, idHigh, price, quantity;
  } sell[kStallPlaces];
  std::uint32_t sellCount;
  Entry buy[kStallPlaces];
  std::uint32_t buyCount;
};
struct MsgStallBuyRecord {  // 3122, 3123
  struct Entry {
    std::uint32_t idLow, idHigh, amount;
  } entries[kStallPlaces];
};
#pragma pack(pop)
static_assert(sizeof(MsgStallSetupRecord) == 613 && sizeof(MsgStallBuyRecord) == 216);
static_assert(offsetof(MsgStallSetupRecord, sell) == 29 && offsetof(MsgStallSetupRecord, sellCount) == 317 &&
              offsetof(MsgStallSetupRecord, buy) == 321 && offsetof(MsgStallSetupRecord, buyCount) == 609);

// ---- state (one home) ----
// 0 none, 1 set-up (menu 41 open), 2 running, 3 visiting another stall.
std::int32_t Win_Stall_GetState();
// 0 selling stall, 1 buying stall: which own list menu 41 edits, or the kind of stall visited.
std::int32_t Win_Stall_GetMode();
void Win_Stall_SetMode(std::int32_t mode);
// The own lists (0 sell, 1 buy) and the stall title (29 bytes).
StallList& Win_Stall_List(std::int32_t mode);
char* Win_Stall_Title();
std::uint32_t Win_Stall_FirstTotal();
std::uint32_t Win_Stall_SecondTotal();
void Win_Stall_AddFirstTotal(std::int32_t n);
void Win_Stall_AddSecondTotal(std::int32_t n);

// ---- the own stall ----
// Binds the entries of a list to the bag again by their item ids (see above) and recomputes
// its total.
void Win_Stall_RebuildList(std::int32_t mode);
// The drop of bag slot `slot` on menu 41's list: appended to the current mode's list unless a
// rule refuses it (a system line says why). True when appended.
bool Win_Stall_AddBagItem(std::int32_t slot);
// Removes entry `index` of the current mode's list (the later ones move up).
void Win_Stall_RemoveEntry(std::int32_t index);
// The publish checks over both lists (rebuilt first): 0 when they pass, else the text id shown.
std::int32_t Win_Stall_CheckLists();
// Button 11: the checks, the throttle, then 3117; true when sent.
bool Win_Stall_Publish();
// Sends 3116, clears the stall flag, state 0, empties the edit texts, closes menu 41.
void Win_Stall_CloseOwn();
// Button 25 of menu 42: sends 3118 and ends the running stall.
void Win_Stall_CloseRunning();
// One step of the automatic stall (the assistant's tick).
void Win_Stall_AutoOpen();
// Before a scene is entered: state 0, and while the automatic stall runs, everything it kept.
void Win_Stall_ResetAutoStall();
// After the server closed the stall while the automatic stall runs: the running totals, the
// visited stall's title, heading and item copies and the pick list go; the own sell and buy
// lists stay, so the automatic stall can open the same stall again.
void Win_Stall_ClearAfterServerClose();
// Keeps `value` within 0..maximum and rewrites the edit's text when it showed something else;
// 0 for a missing edit or a negative maximum.
std::int32_t Win_Stall_ClampEditNumber(TradeAmount* edit, std::int64_t value, std::int64_t maximum);

void* Win_StallSetup_Open(void* arg);
void* Win_StallView_Open(void* arg);

// ---- visiting ----
void Win_StallBuy_OpenFor(std::int32_t characterId);
void* Win_StallBuy_Open(void* arg);
void Win_StallBuy_Leave();
// The visited stall's price of entry `index` (0 when none) and the title and heading received.
std::uint32_t Win_StallBuy_Price(std::int32_t index);
const char* Win_StallBuy_Title();
const char* Win_StallBuy_Heading();
// The running stall's wanted items as the server reported them.
std::int32_t Win_StallView_WantedCount();
const CarriedItem* Win_StallView_Wanted(std::int32_t index);
// Σ price x chosen amount over the visited stall's entries.
std::uint64_t Win_StallBuy_Total();
// Toggles / steps the amount of entry `index` (a row click, the plus and minus buttons).
void Win_StallBuy_Toggle(std::int32_t index);
void Win_StallBuy_Step(std::int32_t index, std::int32_t delta);
// Button 1: the money checks, then 3122 or 3123; true when sent.
bool Win_StallBuy_Confirm();
// Empties the item copies, the pick list and the received texts.
void Win_StallBuy_ClearGoods();

int MsgStallData(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgStallClosed(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgStallEntries(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgObjectEmote(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// Gives menus 41, 42 and 43 their open functions (done once as the program starts).
void Win_Stall_RegisterWindows();
// Back to a fresh run (tests).
void Win_Stall_ResetState();

// Inside the stall's files: the visit's state changes, whether the automatic stall runs, the
// running stall's refresh after 4102 and the own part's fresh run.
void Win_Stall_SetVisitState();
void Win_Stall_EndState();
bool Win_Stall_AutoRunning();
void Win_StallView_Refresh();
void Win_Stall_ResetOwnState();
