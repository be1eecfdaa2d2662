// The sample road's hermetic soldier change (see hermetic_house.h).

#include "tools/testpeer/hermetic_house.h"

#include <algorithm>

namespace testpeer {

namespace {

constexpr uint16_t kHermeticRename = 3242, kHermeticData = 3243, kHermeticBagSlot = 4096;
constexpr std::size_t kHermeticRequestBytes = 39, kHermeticNameAt = 24, kHermeticNameBytes = 15;
constexpr std::size_t kHermeticRecordBytes = 138, kHermeticCardNameAt = 14;
constexpr int32_t kHermeticBagSlots = 200;

uint32_t HermeticGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
void HermeticPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// 4096 of a bag slot; `name` (15 bytes, may be null) goes into the card's name.
HermeticPush HermeticSlotPush(int32_t slot, const ShopHouse::Slot& s, const uint8_t* name) {
  // An empty slot goes out as its number followed by a record of zeros.
  Bytes b(4 + kHermeticRecordBytes, 0);
  HermeticPut(b, 0, static_cast<uint32_t>(slot), 4);
  if (s.code != 0 && s.count != 0) {
    HermeticPut(b, 4, s.code, 2);
    HermeticPut(b, 8, s.uid, 4);
    HermeticPut(b, 16, s.count, 2);
    // Copies 14 of the 15 name bytes and leaves the last one zero, so the name always ends inside
    // its field.
    if (name != nullptr) std::copy(name, name + kHermeticNameBytes - 1, b.begin() + 4 + kHermeticCardNameAt);
  }
  return {kHermeticBagSlot, std::move(b)};
}

}  // namespace

std::vector<HermeticPush> HermeticAnswer(uint16_t code, const Bytes& request, ShopHouse::Slot* bag) {
  std::vector<HermeticPush> out;
  if (code != kHermeticRename || request.size() != kHermeticRequestBytes || bag == nullptr) return out;
  const auto slot1 = static_cast<int32_t>(HermeticGet32(request, 0));
  const auto slot2 = static_cast<int32_t>(HermeticGet32(request, 12));
  // The numbers are read as signed, so 0xFFFFFFFF becomes -1 and needs the lower bound. Both
  // indexes must be in range before bag is touched, and equal slots would let one card count as
  // two.
  if (slot1 < 0 || slot1 >= kHermeticBagSlots || slot2 < 0 || slot2 >= kHermeticBagSlots || slot1 == slot2) return out;
  ShopHouse::Slot& a = bag[slot1];
  ShopHouse::Slot& b = bag[slot2];
  // The road's item numbers have no high word: the second word first, then the low word.
  if (a.code != kHermeticSoldierCard || b.code != kHermeticSoldierCard || a.count == 0 || b.count == 0) return out;
  // Matching each uid ties the request to the very cards now in the slots, not just to cards of
  // the right code.
  if (HermeticGet32(request, 4) != 0 || HermeticGet32(request, 8) != a.uid || HermeticGet32(request, 16) != 0 ||
      HermeticGet32(request, 20) != b.uid)
    return out;
  int32_t stone = -1;
  // The search stops at the lowest slot that holds a stone.
  for (int32_t i = 0; i < kHermeticBagSlots && stone < 0; ++i)
    if (bag[i].code == kHermeticStone && bag[i].count > 0) stone = i;
  if (stone < 0) return out;
  uint8_t name[kHermeticNameBytes] = {};
  std::copy(request.begin() + kHermeticNameAt, request.begin() + kHermeticNameAt + kHermeticNameBytes - 1, name);
  // Every check comes before this first write, which is why a refused request leaves the bag
  // untouched. The uid stays, so the changed card keeps its number.
  a.code = kHermeticEliteCard;
  a.count = 1;
  b = ShopHouse::Slot{};
  // The last stone clears the whole slot, so the push below sends it as empty.
  if (--bag[stone].count == 0) bag[stone] = ShopHouse::Slot{};
  out.push_back(HermeticSlotPush(slot1, a, name));
  out.push_back(HermeticSlotPush(slot2, b, nullptr));
  out.push_back(HermeticSlotPush(stone, bag[stone], nullptr));
  out.push_back({kHermeticData, Bytes(4, 0)});
  return out;
}

}  // namespace testpeer
