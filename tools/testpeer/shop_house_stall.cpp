// The stall the passer-by or the player stall keeper keeps on the sample road (see shop_house.h).

#include <algorithm>
#include <cstring>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"
#include "tools/testpeer/shop_house.h"

namespace testpeer {

namespace {

enum : uint16_t {
  kStallSetup = 3117, kStallAction = 3120, kStallBuyA = 3122, kStallBuyB = 3123, kStallPeek = 3124,
  kStallData = 4102, kStallSign = 4106,
};
constexpr std::size_t kStallDataBytes = 5156, kStallSlotBytes = 142, kOfferedAt = 44, kWantedAt = 2600;
constexpr std::size_t kStallPlaces = 18, kBuyRecordBytes = 12;
constexpr std::size_t kStallSetupBytes = 613, kStallTitleBytes = 29, kSetupEntryBytes = 16, kSetupSellAt = 29,
                      kSetupSellCountAt = 317, kSetupBuyAt = 321, kSetupBuyCountAt = 609;

uint32_t StallGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
void StallPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void StallText(Bytes& b, std::size_t at, const std::string& text, std::size_t field) {
  std::memcpy(b.data() + at, text.data(), std::min(text.size(), field - 1));
}

}  // namespace

Bytes ShopHouse::StallData(uint32_t keeper) const {
  Bytes b(kStallDataBytes, 0);
  const bool walker = keeper != kRoadStallKeeperId;
  StallText(b, 0, os::Big5(walker ? kRoadStallTitle : kRoadStallKeeperTitle), 29);
  StallText(b, 29, os::Big5(walker ? kRoadWalkerName : kRoadStallKeeperName), 15);
  const auto put = [&b](std::size_t at, const StallGood& g) {
    StallPut(b, at, g.price, 4);
    StallPut(b, at + 4, g.code, 2);
    StallPut(b, at + 8, g.uid, 4);
    StallPut(b, at + 16, g.count, 2);
  };
  std::size_t offered = 0, wanted = 0;
  for (const StallGood& g : stall_) {
    if (g.count == 0) continue;
    if (g.wanted) put(kWantedAt + kStallSlotBytes * wanted++, g);
    else put(kOfferedAt + kStallSlotBytes * offered++, g);
  }
  return b;
}

// The published stall (3117: title, then the sell and the buy list, each 18 entries {item id
// low, high, price, quantity} and its count) as a stall record: each entry names a bag item by
// its id; the record carries that item with the entry's quantity as its count (what is offered,
// or wanted) and the entry's price. Entries naming no bag item are left out.
Bytes ShopHouse::OwnStallData(const Bytes& setup) const {
  Bytes b(kStallDataBytes, 0);
  std::string title(reinterpret_cast<const char*>(setup.data()), kStallTitleBytes);
  title.resize(std::strlen(title.c_str()));
  StallText(b, 0, title, kStallTitleBytes);
  StallText(b, kStallTitleBytes, services_.playerName, 15);
  struct List {
    std::size_t entries, count, into;
  };
  for (const List l : {List{kSetupSellAt, kSetupSellCountAt, kOfferedAt}, List{kSetupBuyAt, kSetupBuyCountAt, kWantedAt}}) {
    const std::size_t count = std::min<std::size_t>(StallGet32(setup, l.count), kStallPlaces);
    std::size_t placed = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = l.entries + kSetupEntryBytes * i;
      const uint32_t idLow = StallGet32(setup, at), idHigh = StallGet32(setup, at + 4);
      const uint32_t price = StallGet32(setup, at + 8), quantity = StallGet32(setup, at + 12);
      const Slot* item = nullptr;
      for (const Slot& s : bag)
        if (s.count != 0 && s.code != 0 && s.uid == idLow && idHigh == 0) item = &s;
      if (item == nullptr || quantity == 0 || quantity > 9999) continue;
      Slot shown = *item;
      shown.count = static_cast<uint16_t>(quantity);
      const Bytes record = BagRecord(shown);
      const std::size_t into = l.into + kStallSlotBytes * placed++;
      StallPut(b, into, price, 4);
      std::copy(record.begin(), record.end(), b.begin() + static_cast<std::ptrdiff_t>(into + 4));
    }
  }
  return b;
}

bool ShopHouse::OnStallRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out) {
  switch (code) {
    case kStallPeek:
    case kStallAction: {
      if (request.size() != 4) return true;
      const uint32_t keeper = StallGet32(request, 0);
      if (keeper != kRoadWalkerId && keeper != kRoadStallKeeperId) return true;
      if (code == kStallAction) {
        stallKeeper_ = keeper;
        out->push_back({kStallData, StallData(keeper), 0});
        return true;
      }
      Bytes sign(33, 0);
      StallPut(sign, 0, keeper, 4);
      StallText(sign, 4, os::Big5(keeper == kRoadWalkerId ? kRoadStallTitle : kRoadStallKeeperTitle), 29);
      out->push_back({kStallSign, sign, 0});
      return true;
    }
    case kStallBuyA:
    case kStallBuyB: {
      // Buying takes the stall's goods into the bag for their price; selling to the wanted
      // list takes the same items out of the bag for the stall's price.
      if (request.size() != kStallPlaces * kBuyRecordBytes) return true;
      std::vector<const Slot*> changed;
      for (std::size_t r = 0; r < kStallPlaces; ++r) {
        const uint32_t uid = StallGet32(request, r * kBuyRecordBytes), amount = StallGet32(request, r * kBuyRecordBytes + 8);
        if (amount == 0 || amount > 9999) continue;
        for (StallGood& g : stall_) {
          if (g.uid != uid || g.wanted != (code == kStallBuyB) || amount > g.count) continue;
          const uint64_t price = uint64_t{g.price} * amount;
          if (code == kStallBuyA) {
            Slot* s = StackOrFree(g.code);
            if (s == nullptr || price > purse || s->count + amount > 9999) break;
            purse -= static_cast<uint32_t>(price);
            if (s->count == 0) *s = Slot{g.code, 0, nextUid_++};
            s->count = static_cast<uint16_t>(s->count + amount);
            changed.push_back(s);
          } else {
            Slot* s = nullptr;
            for (Slot& b : bag)
              if (b.count >= amount && b.code == g.code) s = &b;
            if (s == nullptr || purse + price > 2000000000u) break;
            purse += static_cast<uint32_t>(price);
            s->count = static_cast<uint16_t>(s->count - amount);
            if (s->count == 0) s->code = 0;
            changed.push_back(s);
          }
          g.count = static_cast<uint16_t>(g.count - amount);
          break;
        }
      }
      for (const Slot* s : changed) PushSlot(s, out);
      PushMoney(out);
      out->push_back({kStallData, StallData(stallKeeper_), 0});
      return true;
    }
    case kStallSetup:
      // The own stall runs: its contents as every visitor sees them, which is what the running
      // window shows.
      if (request.size() == kStallSetupBytes) out->push_back({kStallData, OwnStallData(request), 0});
      return true;
    default:
      return false;
  }
}

}  // namespace testpeer
