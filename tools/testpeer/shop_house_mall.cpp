// The item mall on the sample road (see shop_house.h).

#include <algorithm>
#include <cstring>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"
#include "tools/testpeer/shop_house.h"

namespace testpeer {

namespace {

// Answers the item mall's requests by reading little-endian fields and pushing reply messages onto
// the caller's list. Goods bought for oneself go straight into the bag, while those waiting in
// mallStorage_ move there one at a time through the take request, which then sends the shortened
// storage list again. A code handled here returns true even when the request is refused without a
// reply; only an unknown code returns false.
enum : uint16_t {
  kMallOpen = 3219, kMallBuy = 3220, kMallSessionInit = 3221, kMallTake = 3223, kMallQuotas = 3262,
  kMallStorage = 4166,
};
constexpr std::size_t kMallBuyBytes = 27, kMallEntryBytes = 23, kMallCountAt = 10;

uint32_t MallGet(const Bytes& b, std::size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
void MallPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

Bytes ShopHouse::MallStorageMessage() const {
  Bytes b(kMallCountAt + 4 + kMallEntryBytes * mallStorage_.size(), 0);
  MallPut(b, kMallCountAt, static_cast<uint32_t>(mallStorage_.size()), 4);
  std::size_t at = kMallCountAt + 4;
  for (const MallGood& g : mallStorage_) {
    MallPut(b, at, g.id, 4);
    MallPut(b, at + 4, g.code, 2);
    MallPut(b, at + 6, g.count, 2);
    const std::string name = os::Big5(g.sender);
    // A sender is cut to 14 bytes, so the last of the entry's 23 bytes (8 + 15) stays zero and
    // ends the name.
    std::memcpy(b.data() + at + 8, name.data(), std::min<std::size_t>(name.size(), 14));
    at += kMallEntryBytes;
  }
  return b;
}

// Fifteen goods with the ids 0x5100 to 0x510E make a message of 10 + 4 + 15 * 23 = 359 bytes.
std::string SampleRoadMallFullStorageText() {
  ShopHouse house;
  house.mallStorage_.clear();
  for (uint16_t i = 0; i < 15; ++i)
    house.mallStorage_.push_back({0x5100u + i, 1010, static_cast<uint16_t>(i + 1), "路人"});
  return "after 3221 send 4166 hex:" + RoadHex(house.MallStorageMessage()) + "\n";
}

bool ShopHouse::OnMallRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out) {
  switch (code) {
    case kMallOpen: {
      // The lot of 500 potions has 7 purchases left; nothing else has a quota.
      Bytes quotas(6 + 8, 0);
      MallPut(quotas, 4, 1, 2);
      MallPut(quotas, 6, 4910, 4);
      MallPut(quotas, 10, 7, 4);
      out->push_back({kMallQuotas, quotas, 0});
      return true;
    }
    case kMallSessionInit:
      out->push_back({kMallStorage, MallStorageMessage(), 0});
      return true;
    case kMallBuy: {
      // Goods bought for oneself go into the bag; a gift leaves the bag as it is.
      if (request.size() != kMallBuyBytes) return true;
      const bool gift = request[0] != 0;
      const uint16_t item = static_cast<uint16_t>(MallGet(request, 19, 2));
      const uint32_t quantity = MallGet(request, 21, 2);
      if (gift || quantity == 0) return true;
      Slot* s = StackOrFree(item);
      // The limit is tested before the slot is written, so a refusal leaves the bag as it was:
      // 9990 in the stack plus 20 gives 10010 and is refused.
      if (s == nullptr || s->count + quantity > 9999) return true;
      if (s->count == 0) *s = Slot{item, 0, nextUid_++};
      s->count = static_cast<uint16_t>(s->count + quantity);
      PushSlot(s, out);
      return true;
    }
    case kMallTake: {
      if (request.size() != 8) return true;
      const uint32_t id = MallGet(request, 0, 4), slot = MallGet(request, 4, 4);
      auto it = std::find_if(mallStorage_.begin(), mallStorage_.end(), [id](const MallGood& g) { return g.id == id; });
      if (it == mallStorage_.end() || slot >= 200 || bag[slot].count != 0) return true;
      // The good is copied into the bag before the erase, which invalidates the iterator. The
      // storage list is built after it, so it no longer shows the good.
      bag[slot] = Slot{it->code, it->count, nextUid_++};
      mallStorage_.erase(it);
      PushSlot(&bag[slot], out);
      out->push_back({kMallStorage, MallStorageMessage(), 0});
      return true;
    }
    default:
      return false;
  }
}

}  // namespace testpeer
