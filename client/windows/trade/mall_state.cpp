// The item mall's kept state and the storage message (see mall_state.h).

#include "client/windows/trade/mall_state.h"

#include <algorithm>
#include <cstring>

#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/safe_format.h"

namespace {

// Holds the mall's lasting data in one object, which the reset replaces as a whole. The accessors
// return pointers into it, while the storage message checks its payload before it rewrites the
// slots.
constexpr std::size_t kMallCountAt = 10, kMallFirstAt = 14, kMallEntryBytes = sizeof(MallStorageEntry);

struct MallModule {
  MallStorageEntry storage[kMallStorageSlots] = {};
  std::uint32_t wishes[2][kMallWishSlots] = {};
  bool storageRequested = false;
};
MallModule g_mall;

}  // namespace

const MallStorageEntry* Win_Mall_StorageEntry(std::int32_t index) {
  return index >= 0 && index < kMallStorageSlots ? &g_mall.storage[index] : nullptr;
}
// Any mode other than 1 falls back to list 0. The pointer is writable, so callers change the kept
// list itself.
std::uint32_t* Win_Mall_WishList(std::int32_t mode) { return g_mall.wishes[mode == 1 ? 1 : 0]; }
bool Win_Mall_StorageRequested() { return g_mall.storageRequested; }
void Win_Mall_SetStorageRequested() { g_mall.storageRequested = true; }
void Win_Mall_ResetState() { g_mall = MallModule{}; }

int MsgMallStorage(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kMallFirstAt, false)) return 0;
  std::uint32_t count = 0;
  std::memcpy(&count, payload + kMallCountAt, 4);
  // Every entry the count names must be in the payload, though only the first ten are kept.
  const std::size_t room = (static_cast<std::size_t>(length) - kMallFirstAt) / kMallEntryBytes;
  // A 60-byte payload has room for (60 - 14) / 23 = 2 entries, so a count of 3 is refused and the
  // old storage stays.
  if (count > room) {
    Net_ReportBadField("mall storage count", count);
    return 0;
  }
  std::memset(g_mall.storage, 0, sizeof g_mall.storage);
  const std::size_t n = std::min<std::size_t>(count, kMallStorageSlots);
  for (std::size_t i = 0; i < n; ++i) {
    MallStorageEntry& e = g_mall.storage[i];
    std::memcpy(&e, payload + kMallFirstAt + i * kMallEntryBytes, kMallEntryBytes);
    // The strlen below needs this terminator, as a sender may fill all 15 bytes.
    e.sender[sizeof e.sender - 1] = '\0';
    e.sender[Text_Big5Prefix(e.sender, std::strlen(e.sender))] = '\0';
  }
  return 0;
}
