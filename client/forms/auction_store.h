#pragma once
// The auction house's model and its messages: the offer record (AuctionItem, 285 bytes, as the
// server sends it), the one process-wide AuctionStore that caches the category lists, the
// favourites, the player's own sales and the auction warehouse, the current selection, and one
// encoder per request and one decoder per reply.
//
// Replies reach the auction forms through form listeners 7 to 12 with their length; each
// decoder checks the length before it reads (a short reply, or one whose count does not fit the
// payload, is refused with the dispatcher's "dropped" log line) and the Auction_Apply* steps
// change the store from the decoded record only. The store outlives the auction window; the
// owner check empties it when another character or server opens the auction.
//
// Points mode (bit 0 of the server option flags): prices are mall points and the price limit is
// 200000 instead of 1500000000. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#pragma pack(push, 1)
struct AuctionItem {
  std::uint32_t entryId;      // 0: empty record
  std::uint8_t unread[10];
  char textSecond[15];        // second part of a row's "%s-%s" line
  char textFirst[25];         // first part of that line
  std::uint32_t price;        // money, or mall points in points mode
  std::uint32_t timeStamp;    // seconds since 1970 UTC
  char name[23];              // the keyword search looks here
  std::uint8_t item[200];     // the server's item form
};
static_assert(sizeof(AuctionItem) == 285);
static_assert(offsetof(AuctionItem, textSecond) == 14 && offsetof(AuctionItem, textFirst) == 29);
static_assert(offsetof(AuctionItem, price) == 54 && offsetof(AuctionItem, timeStamp) == 58);
static_assert(offsetof(AuctionItem, name) == 62 && offsetof(AuctionItem, item) == 85);
#pragma pack(pop)

// Lists of the store: categories 1 to 46 (0 stays empty), then the favourites and own sales.
inline constexpr std::int32_t kAuctionCategoryLists = 47;
inline constexpr std::int32_t kAuctionFavourites = 47;
inline constexpr std::int32_t kAuctionMySales = 48;
inline constexpr std::int32_t kAuctionWarehouseSlots = 10;
inline constexpr std::int32_t kAuctionTabs = 7;

struct AuctionStore {
  char ownerName[64] = {};
  std::int32_t ownerServer = -1;
  std::vector<AuctionItem> lists[kAuctionMySales + 1];
  AuctionItem warehouse[kAuctionWarehouseSlots] = {};
  std::uint32_t warehouseMoney = 0;
};

// The store, made on first use.
AuctionStore& Auction_Store();
// The offer clicked last (entry id 0: none).
AuctionItem& Auction_Selection();
// Empties the store and the selection (tests and a fresh run).
void Auction_ResetStore();

// ---- categories and rules ----
// Category buttons of a tab (0 to 6): 6, 5, 5, 6, 6, 2, 0.
std::int32_t Auction_CategoryCount(std::int32_t tab);
// The category code of (tab, button) for tabs 0 to 4, else 0.
std::int32_t Auction_CategoryCode(std::int32_t tab, std::int32_t button);
// The caption text id of (tab, button), 0 for none.
std::int32_t Auction_CategoryCaption(std::int32_t tab, std::int32_t button);
bool Auction_PointsMode();
// 200000 in points mode, else 1500000000.
std::uint32_t Auction_PriceLimit();
// Duration option 0..2: 1, 3, 7 days; fee 30000, 50000, 100000 (0 for another option).
std::int32_t Auction_Days(std::int32_t option);
std::int32_t Auction_Fee(std::int32_t option);

// ---- store operations ----
// The first category list (1..46) holding the entry id, 0 when none.
std::uint32_t Auction_FindCategory(std::uint32_t entryId);
// Overwrites the record with the same entry id in the list, else appends a copy.
void Auction_InsertOrUpdate(std::int32_t list, const AuctionItem& item);
// Removes the first record with the entry id from every category list, own sales and favourites.
void Auction_RemoveEverywhere(std::uint32_t entryId);
// Adds the record to the favourites unless its entry id is there; false when nothing was added.
bool Auction_AddFavourite(const AuctionItem& item);
void Auction_RemoveFavourite(std::uint32_t entryId);
// Records of the category whose item name holds the keyword (bytes) move to the front, each
// group in its old order.
void Auction_FilterKeyword(std::int32_t category, const char* keyword);
// A row click: the record becomes the selection, or the selection clears when it held that id.
void Auction_SelectRow(const AuctionItem& item);
// When the player or the login's server differs from the store's owner, the store takes them
// and empties every list but the warehouse.
void Auction_CheckOwner();

// ---- replies (decoders: false for a payload that does not hold what they read) ----
struct AuctionWarehouseReply {  // 4183
  std::uint32_t money = 0;
  std::int32_t count = 0;       // clamped to 10
  AuctionItem items[kAuctionWarehouseSlots] = {};
};
struct AuctionSellReply {  // 4189
  std::uint32_t category = 0;
  std::uint8_t result = 0;
  AuctionItem item{};  // the new offer, built from the reply (entry id 0: none)
};
struct AuctionPageReply {  // 4185
  std::uint16_t firstPage = 0;
  std::uint32_t category = 0;
  std::vector<AuctionItem> items;
};
struct AuctionBuyReply {  // 4187
  std::uint32_t entryId = 0;
  std::uint8_t result = 0;
};
struct AuctionSale {
  std::uint32_t category = 0;
  AuctionItem item{};
};
struct AuctionSalesReply {  // 4192
  std::uint16_t firstPage = 0;
  std::vector<AuctionSale> sales;
};

bool Auction_DecodeWarehouse(const std::uint8_t* payload, std::int32_t length, AuctionWarehouseReply* out);
bool Auction_DecodeSellResult(const std::uint8_t* payload, std::int32_t length, AuctionSellReply* out);
bool Auction_DecodePage(const std::uint8_t* payload, std::int32_t length, AuctionPageReply* out);
bool Auction_DecodeBuyResult(const std::uint8_t* payload, std::int32_t length, AuctionBuyReply* out);
bool Auction_DecodeMySales(const std::uint8_t* payload, std::int32_t length, AuctionSalesReply* out);
bool Auction_DecodeCancelResult(const std::uint8_t* payload, std::int32_t length, std::uint32_t* entryId);

// What each reply does to the store (the sell and buy results also show their result text).
void Auction_ApplyWarehouse(const AuctionWarehouseReply& r);
void Auction_ApplySellResult(const AuctionSellReply& r);
void Auction_ApplyPage(const AuctionPageReply& r);
void Auction_ApplyBuyResult(const AuctionBuyReply& r);
void Auction_ApplyMySales(const AuctionSalesReply& r);
void Auction_ApplyCancelResult(std::uint32_t entryId);

// ---- requests ----
struct AuctionRequest {
  std::int32_t code = 0;
  bool serial = false;  // carries the next request serial
  std::vector<std::uint8_t> bytes;
};
AuctionRequest Auction_EncodeOpen();                              // 4182, 8 bytes
AuctionRequest Auction_EncodeMallOpen();                          // 3219, 4 bytes
AuctionRequest Auction_EncodeQuery(std::uint32_t category);       // 4184, 12 bytes
AuctionRequest Auction_EncodeQueryMySales();                      // 4191, 8 bytes
AuctionRequest Auction_EncodeBuy(std::uint32_t category, std::uint32_t entryId);     // 4186, 59 bytes
// 4188, 290 bytes; `serialWords` the item's two serial words (8 bytes).
AuctionRequest Auction_EncodeSell(std::uint8_t days, std::uint32_t price, std::uint32_t bagSlot,
                                  const std::uint8_t* serialWords, std::uint16_t count);
AuctionRequest Auction_EncodeTakeItem(std::uint32_t entryId);     // 4190, 13 bytes
AuctionRequest Auction_EncodeCancelSale(std::uint32_t category, std::uint32_t entryId);  // 4193, 16 bytes
AuctionRequest Auction_EncodeWithdraw(std::uint32_t amount);      // 4195, 12 bytes
AuctionRequest Auction_EncodeUseSpecialItem();                    // 3301, 2 bytes

// Sends a request to the game server (serial taken now when it carries one).
void Auction_Send(const AuctionRequest& request);
// Tests see the requests instead of the connection (null: the connection again).
using AuctionSendHook = void (*)(const AuctionRequest& request);
void Auction_SetSendHook(AuctionSendHook hook);
