#pragma once
// The item mall's process-wide state that outlives its window: the storage box of goods
// waiting to be taken into the bag (filled only by 4166), the two wish lists (one per mode) and
// whether the storage was asked for since the last reset. The 4166 handler checks its count
// against the payload (23 bytes an entry) and keeps the first 10; a short or miscounted
// message is dropped with a log line. Main thread only.

#include <cstddef>
#include <cstdint>

struct MessageHeader;

inline constexpr std::int32_t kMsgMallStorage = 4166;
inline constexpr std::int32_t kMallStorageSlots = 10, kMallWishSlots = 24;

#pragma pack(push, 1)
struct MallStorageEntry {
  std::uint32_t storageId;
  std::uint16_t item;  // 0: empty slot
  std::uint16_t count;
  char sender[15];     // terminated, Big5
};
#pragma pack(pop)
static_assert(sizeof(MallStorageEntry) == 23 && offsetof(MallStorageEntry, sender) == 8);

// Storage slot `index` (null outside 0..9).
const MallStorageEntry* Win_Mall_StorageEntry(std::int32_t index);
// The wish list of a mode (0 item mall, 1 score shop): 24 entry codes, 0 = empty.
std::uint32_t* Win_Mall_WishList(std::int32_t mode);
bool Win_Mall_StorageRequested();
void Win_Mall_SetStorageRequested();
// Empties the storage box, both wish lists and the storage requested flag (before a scene is
// entered).
void Win_Mall_ResetState();

int MsgMallStorage(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// ---- the rules of the mall window (mall_rules.cpp) ----
// The mall's mode (0 item mall, 1 score shop), set by each opening; the catalogue it reads.
struct ModeShopRecord;
std::int32_t Win_Mall_Mode();
void Win_Mall_SetMode(std::int32_t mode);
const ModeShopRecord* Win_Mall_Entry(std::int32_t mode, std::int32_t code);
// The two score balances of the score shop (1: entries without a quota, 2: with one).
std::int32_t Win_Mall_ScoreBalance(std::int32_t which);
void Win_Mall_SetScoreBalances(std::int32_t first, std::int32_t second);

inline constexpr std::int32_t kMallRowsPerPage = 8, kMallLotLimit = 9999;
// The category value of button `index` (0..6) of tab type `type` (0..7): 100 = every category
// of the tab, 0 = no button; and the text id of that button's label (0 for none).
std::int32_t Win_Mall_CategoryValue(std::int32_t type, std::int32_t index);
std::int32_t Win_Mall_CategoryLabel(std::int32_t type, std::int32_t index);
// The list rows of tab type `type` with category value `value` in `mode`: entry codes, 0 for a
// padding row (no entry, disabled); at most 5000 entries. Tab types 0 and 7 list nothing.
std::int32_t Win_Mall_BuildRows(std::int32_t mode, std::int32_t type, std::int32_t value, std::int32_t* rows,
                                std::int32_t capacity);
// Pages of a list of `rows` rows: rows / 8, 1 for 1..7 rows, 0 for none.
std::int32_t Win_Mall_PageCount(std::int32_t rows);
// Adds an entry code to the mode's wish list: text 20856 when it is there already, 20857 when
// a slot took it, 20855 when all 24 are full.
std::int32_t Win_Mall_WishAdd(std::int32_t mode, std::uint32_t code);
// Removes slot `index` of the mode's wish list, moving the later codes forward.
void Win_Mall_WishRemoveAt(std::int32_t mode, std::int32_t index);
// -1 when `lots` lots of `itemNumber` items stay within 9999 items; else the most lots allowed
// (9999 / itemNumber), which is 0 for a lot of more than 9999 items.
std::int32_t Win_Mall_LotLimit(std::int32_t itemNumber, std::int32_t lots);

inline constexpr std::int32_t kMsgMallOpen = 3219, kMsgMallBuy = 3220, kMsgMallSessionInit = 3221,
                              kMsgMallStorageTake = 3223, kMsgMallQuotas = 3262;
#pragma pack(push, 1)
struct MsgMallBuyRequest {
  char name[15];           // gift recipient; empty for oneself; the score-shop marker in score mode
  std::uint32_t entry;
  std::uint16_t item;
  std::uint16_t quantity;
  std::uint32_t price;
};
struct MsgMallStorageTake {
  std::uint32_t storageId;
  std::uint32_t bagSlot;
};
#pragma pack(pop)
static_assert(sizeof(MsgMallBuyRequest) == 27 && offsetof(MsgMallBuyRequest, entry) == 15 &&
              offsetof(MsgMallBuyRequest, quantity) == 21 && offsetof(MsgMallBuyRequest, price) == 23);
static_assert(sizeof(MsgMallStorageTake) == 8);
// The purchase request of entry `record` in `mode`: the recipient name (null or empty for
// oneself; cut to 14 bytes on a character boundary), or in score mode the score-shop marker.
MsgMallBuyRequest Win_Mall_MakeBuyRequest(std::int32_t mode, const ModeShopRecord& record, const char* recipient,
                                          std::uint16_t quantity);
std::int32_t Win_Mall_SendBuyRequest(const MsgMallBuyRequest& request);
std::int32_t Win_Mall_SendStorageTake(std::uint32_t storageId, std::int32_t bagSlot);
std::int32_t Win_Mall_SendOpen(std::int32_t code);  // 3219 or 3221: u32 0

// 3262: u16 count at 4, then count pairs {u32 entry code, i32 quota} from 6 (checked against
// the payload). Every entry of the current mode's catalogue takes the quota of the first pair
// naming it, -1 when none does.
int MsgMallQuotas(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
