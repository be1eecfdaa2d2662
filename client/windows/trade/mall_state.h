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
