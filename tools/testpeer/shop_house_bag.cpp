// The sample road's answers to the bag window's requests (see shop_house.h).

#include <algorithm>
#include <cstring>

#include "tools/testpeer/shop_house.h"

namespace testpeer {

namespace {

enum : uint16_t {
  kChangeItem = 3022, kEquipPaired = 3046, kDropItem = 3082, kSortBag = 3284, kBatchDiscard = 3302,
  kUseItem = 3190, kAltKeySet = 3112, kPairUpdate = 4029, kBagData = 4068, kSGetItem = 4096, kItemUsed = 4080,
  kAltKeyTable = 4097, kAssistantSell = 3313,
};
// One item record; messages that name the item's place add it before or after these bytes.
constexpr std::size_t kShopBagRecordBytes = 138;

int32_t BagGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return static_cast<int32_t>(v);
}
void BagPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// An empty slot gives an all-zero record, which is how the answers below show that a slot was
// cleared.
Bytes ShopHouse::BagRecord(const Slot& s) const {
  Bytes b(kShopBagRecordBytes, 0);
  if (s.count == 0 || s.code == 0) return b;
  BagPut(b, 0, s.code, 2);
  BagPut(b, 4, s.uid, 4);
  BagPut(b, 12, s.count, 2);
  // A card (a level or an in-use word) takes the card form (state flag 0x1), whose 15-byte name
  // leaves the level and the word after it in place.
  if (s.soldierLevel != 0 || s.busy != 0) BagPut(b, 2, 0x1, 2);
  if (s.soldierLevel != 0) BagPut(b, 29, s.soldierLevel, 2);  // the card form's level
  if (s.busy != 0) BagPut(b, 31, s.busy, 4);
  return b;
}

// A place that At rejects is written as an empty slot, with the place itself still at the end.
Bytes ShopHouse::BagEntry(int32_t container, int32_t slot) {
  const Slot* s = At(container, slot);
  Bytes b = BagRecord(s != nullptr ? *s : Slot{});
  b.resize(kShopBagRecordBytes + 8, 0);
  BagPut(b, kShopBagRecordBytes, static_cast<uint32_t>(container), 4);
  BagPut(b, kShopBagRecordBytes + 4, static_cast<uint32_t>(slot), 4);
  return b;
}

bool ShopHouse::OnBagRequest(uint16_t code, const Bytes& request, std::vector<ShopPush>* out) {
  // Reads both slots when called, so it must run after the change. The two entries travel as one
  // message of 292 bytes.
  auto pair = [&](int32_t c1, int32_t s1, int32_t c2, int32_t s2) {
    Bytes b = BagEntry(c1, s1);
    const Bytes second = BagEntry(c2, s2);
    b.insert(b.end(), second.begin(), second.end());
    out->push_back({kPairUpdate, b, 0});
  };
  // Sends all 200 slots in order, 27,600 bytes. No record names its slot, so empty ones must be
  // sent too to keep the positions right.
  auto wholeBag = [&] {
    Bytes b;
    for (const Slot& s : bag) {
      const Bytes r = BagRecord(s);
      b.insert(b.end(), r.begin(), r.end());
    }
    out->push_back({kBagData, b, 0});
  };
  switch (code) {
    case kChangeItem: {
      if (request.size() != 26) return true;
      const int32_t fc = BagGet32(request, 10), fs = BagGet32(request, 14), tc = BagGet32(request, 18),
                    ts = BagGet32(request, 22);
      Slot* a = At(fc, fs);
      Slot* b = At(tc, ts);
      if (a == nullptr || b == nullptr || a == b || a->count == 0) return true;
      // Equal items merge only if the whole sum fits: 5 and 3 become 8, while 9998 and 5 would
      // pass 9999 and swap instead. The merged stack keeps the target's unique id.
      if (b->count != 0 && b->code == a->code && b->count + a->count <= 9999) {
        b->count = static_cast<uint16_t>(b->count + a->count);
        *a = Slot{};
      } else {
        // Swapping whole slots carries the id, level and in-use word along. With an empty target
        // this is a plain move.
        std::swap(*a, *b);
      }
      pair(fc, fs, tc, ts);
      return true;
    }
    case kEquipPaired: {
      if (request.size() != 22) return true;
      const int32_t c = BagGet32(request, 10), s = BagGet32(request, 14), p = BagGet32(request, 18);
      Slot* a = At(c, s);
      Slot* e = At(0, p);
      if (a == nullptr || e == nullptr || a->count == 0) return true;
      // Whatever was worn lands in the slot the new item came from; if nothing was worn, that slot
      // ends up empty.
      std::swap(*a, *e);
      pair(c, s, 0, p);
      return true;
    }
    case kDropItem: {
      if (request.size() != 22) return true;
      const int32_t c = BagGet32(request, 10), s = BagGet32(request, 14), amount = BagGet32(request, 18);
      Slot* a = At(c, s);
      if (a == nullptr || a->count == 0 || amount < 0) return true;
      // An amount of 0 drops the whole slot, as does any amount from the count upwards. Dropping 2
      // of 5 leaves 3.
      if (amount == 0 || amount >= a->count)
        *a = Slot{};
      else
        a->count = static_cast<uint16_t>(a->count - amount);
      // Only a drop from the bag is answered, since this message carries a slot number but no
      // container. Drops from other containers still take effect.
      if (c == 1) {
        Bytes b(4, 0);
        BagPut(b, 0, static_cast<uint32_t>(s), 4);
        const Bytes r = BagRecord(*a);
        b.insert(b.end(), r.begin(), r.end());
        out->push_back({kSGetItem, b, 0});
      }
      return true;
    }
    case kSortBag: {
      // Items come first by rising code and empty slots go last. Stacks of the same code are not
      // merged and keep their order, because the sort is stable.
      std::stable_sort(std::begin(bag), std::end(bag), [](const Slot& x, const Slot& y) {
        const bool xe = x.count == 0, ye = y.count == 0;
        if (xe != ye) return ye;
        return x.code < y.code;
      });
      wholeBag();
      return true;
    }
    case kBatchDiscard: {
      if (request.size() != 1604) return true;
      // The request has room for exactly 200 pairs (4 + 200 * 8 = 1604), so the clamp keeps the
      // reads inside it whatever count it claims.
      const int32_t count = std::clamp(BagGet32(request, 0), 0, 200);
      for (int32_t i = 0; i < count; ++i) {
        // Items are found by unique id, not by slot, so the discard still hits the right ones
        // after they have moved. The second word of each pair is not read.
        const uint32_t uid = static_cast<uint32_t>(BagGet32(request, 4 + static_cast<std::size_t>(i) * 8));
        for (Slot& s : bag)
          if (s.count != 0 && s.uid == uid) s = Slot{};
      }
      wholeBag();
      return true;
    }
    case kUseItem: {
      if (request.size() != 26) return true;
      const int32_t s = BagGet32(request, 10);
      Slot* a = At(1, s);
      if (a == nullptr || a->count == 0) return true;
      // Using the last piece clears the whole slot, so no id or level stays behind and the record
      // goes out as zeros.
      if (--a->count == 0) *a = Slot{};
      Bytes b = BagRecord(*a);
      b.resize(kShopBagRecordBytes + 4, 0);
      BagPut(b, kShopBagRecordBytes, static_cast<uint32_t>(s), 4);
      out->push_back({kItemUsed, b, 0});
      return true;
    }
    case kAssistantSell: {
      // The assistant sells a bag slot whole: the slot empties and the purse takes one a piece.
      if (request.size() != 22) return true;
      const int32_t s = BagGet32(request, 14), amount = BagGet32(request, 18);
      // The slot indexes the bag directly here rather than through At, so its range has to be
      // checked first.
      if (s < 0 || s >= 200 || amount <= 0) return true;
      if (bag[s].code == static_cast<uint16_t>(BagGet32(request, 0) & 0xFFFF)) bag[s] = Slot{};
      purse += static_cast<uint32_t>(amount);
      Bytes b(4, 0);
      BagPut(b, 0, static_cast<uint32_t>(s), 4);
      const Bytes r = BagRecord(Slot{});
      b.insert(b.end(), r.begin(), r.end());
      out->push_back({kSGetItem, b, 0});
      PushMoney(out);
      return true;
    }
    case kAltKeySet:
      if (request.size() == 8) out->push_back({kAltKeyTable, request, 0});
      return true;
    default:
      return false;
  }
}

}  // namespace testpeer
