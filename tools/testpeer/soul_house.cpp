// The sample road's soul cards and equipment book (see soul_house.h).

#include "tools/testpeer/soul_house.h"

#include <algorithm>

#include "tools/common/sample_soul.h"

namespace testpeer {

namespace {

constexpr uint16_t kSoulMerge = 3288, kSoulUpgrade = 3323, kSoulSwap = 3324, kSoulSlot = 4096, kSoulState = 4208;
constexpr size_t kSoulRecordBytes = 2110, kSoulActiveAt = 1000, kSoulItemBytes = 138, kSoulExpAt = 75;
// An item's unique id is this base plus its bag slot, so ids are never stored: slot 5 is 0x1005,
// and subtracting the base finds the slot again.
constexpr uint32_t kSoulUidBase = 0x1000;

uint32_t SoulLoad(const Bytes& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
// Least significant byte first, the mirror of SoulLoad. Neither checks bounds, so the offset must
// already be known to fit.
void SoulStore(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The card level of an item code (0..2), -1 for an item that is no soul card.
int SoulCardLevel(uint16_t code) {
  using namespace sample_soul;
  return code == kCardBlue ? 0 : code == kCardRed ? 1 : code == kCardGold ? 2 : -1;
}

}  // namespace

// Leaves owner_ at 0, which makes OnRequest ignore every request.
SoulHouse::SoulHouse() : record_(InitialRecord()) {}

SoulHouse::SoulHouse(uint32_t owner) : owner_(owner), record_(InitialRecord()) {
  using namespace sample_soul;
  for (int i = 0; i < kBagCards; ++i) bag_[kBagFirstCard + i] = {kCardBlue, 1, 0};
  for (int slot : kBagCrystals) bag_[slot] = {kCrystal, kCrystalStack, 0};
  bag_[kBagCharm] = {kCharm, 1, 0};
}

Bytes SoulHouse::InitialRecord() {
  Bytes r(kSoulRecordBytes, 0);
  r[0] = 1;                        // type 1, entry 0: rank 1
  // Active groups are numbered from 1 while the rank bytes count from 0, so entry 0 is stored as
  // group 1.
  SoulStore(r, kSoulActiveAt, 1, 2);  // and the active one
  return r;
}

Bytes SoulHouse::SlotMessage(int32_t slot) const {
  Bytes b(4 + kSoulItemBytes, 0);
  SoulStore(b, 0, static_cast<uint32_t>(slot), 4);
  // An empty slot leaves the 138 item bytes zero, which is how a used-up material is reported.
  const Item& it = bag_[slot];
  if (it.code != 0 && it.count != 0) {
    SoulStore(b, 4, it.code, 2);
    SoulStore(b, 8, kSoulUidBase + static_cast<uint32_t>(slot), 4);
    SoulStore(b, 4 + 12, it.count, 2);
    SoulStore(b, 4 + kSoulExpAt, static_cast<uint32_t>(it.exp), 4);
  }
  return b;
}

// Removes count pieces of item and appends each changed slot to touched. Crystals must come from
// one stack: taking 4 from a stack of 6 leaves 2, but two stacks of 6 cannot supply 8. Other items
// take one slot each and are gathered first, so a call that returns false has changed nothing. An
// item of 0 or a count of 0 means no material is needed and succeeds.
bool SoulHouse::Take(int32_t item, int32_t count, std::vector<int32_t>* touched) {
  if (item == 0 || count <= 0) return true;
  const bool stacking = item == sample_soul::kCrystal;
  std::vector<int32_t> slots;
  for (int32_t s = 0; s < 200 && static_cast<int32_t>(slots.size()) < count; ++s) {
    if (bag_[s].code != item || bag_[s].count == 0) continue;
    if (stacking) {
      if (bag_[s].count < count) continue;
      bag_[s].count = static_cast<uint16_t>(bag_[s].count - count);
      if (bag_[s].count == 0) bag_[s] = Item{};
      touched->push_back(s);
      return true;
    }
    slots.push_back(s);
  }
  if (stacking || static_cast<int32_t>(slots.size()) < count) return false;
  for (int32_t s : slots) {
    bag_[s] = Item{};
    touched->push_back(s);
  }
  return true;
}

std::vector<SoulPush> SoulHouse::OnRequest(uint16_t code, const Bytes& request) {
  using namespace sample_soul;
  std::vector<SoulPush> out;
  if (owner_ == 0) return out;
  if (code == kSoulMerge && request.size() == 264) {
    const uint32_t mainUid = SoulLoad(request, 0, 4);
    // An id below the base wraps and turns negative in the cast, so the range test rejects it: id
    // 0 gives -4096. The material loop relies on the same effect to pass over zero fields.
    const int32_t main = static_cast<int32_t>(mainUid - kSoulUidBase);
    if (main < 0 || main >= 200 || SoulCardLevel(bag_[main].code) < 0) return out;
    int32_t gained = 0;
    for (int k = 0; k < 32; ++k) {
      const int32_t slot = static_cast<int32_t>(SoulLoad(request, 8 + 8 * static_cast<size_t>(k), 4) - kSoulUidBase);
      // The main card cannot feed itself, and a material named twice counts once, because its slot
      // was emptied the first time. The gain depends on the material's level alone; experience it
      // had gathered is not added.
      if (slot < 0 || slot >= 200 || slot == main || SoulCardLevel(bag_[slot].code) < 0) continue;
      gained += kCardExp[SoulCardLevel(bag_[slot].code)];
      bag_[slot] = Item{};
      out.push_back({kSoulSlot, SlotMessage(slot)});
    }
    Item& m = bag_[main];
    m.exp += gained;
    // One merge can pass through both steps, with the surplus carried into the next level. The top
    // card stops the loop and keeps whatever experience is left.
    for (int level = SoulCardLevel(m.code); level >= 0 && level < 2 && m.exp >= kCardNextExp[level];
         level = SoulCardLevel(m.code)) {
      m.exp -= kCardNextExp[level];
      m.code = level == 0 ? kCardRed : kCardGold;
    }
    out.push_back({kSoulSlot, SlotMessage(main)});
    return out;
  }
  if (code == kSoulUpgrade && request.size() == 8 && SoulLoad(request, 4, 4) == owner_) {
    const int32_t group = static_cast<int32_t>(SoulLoad(request, 0, 2)), rank = static_cast<int32_t>(SoulLoad(request, 2, 2));
    const int type = group > 500 ? 2 : 1;
    // Groups 1 to 500 are type 1 and 501 to 1000 type 2. Group 503 gives type 2, entry 2 and so
    // rank byte 502.
    const int32_t entry = type == 2 ? group - 501 : group - 1;
    if (entry < 0 || entry >= 500) return out;
    uint8_t& reached = record_[static_cast<size_t>((type - 1) * 500 + entry)];
    // Ranks go up one at a time to 3: an entry at 1 accepts only 2, and asking again for a rank
    // already reached is refused.
    if (rank != reached + 1 || rank > 3) return out;
    const BookRow* row = nullptr;
    for (const BookRow& r : kBookRows)
      if (r.group == group && r.rank == rank && r.type == type) row = &r;
    if (row == nullptr) return out;
    // The first Take may succeed and the second fail. Restoring this copy gives the first material
    // back, so a refused upgrade costs nothing.
    Item before[200];
    std::copy(std::begin(bag_), std::end(bag_), before);
    std::vector<int32_t> touched;
    if (!Take(row->item1, row->num1, &touched) || !Take(row->item2, row->num2, &touched)) {
      std::copy(std::begin(before), std::end(before), bag_);
      return out;
    }
    reached = static_cast<uint8_t>(rank);
    for (int32_t s : touched) out.push_back({kSoulSlot, SlotMessage(s)});
    out.push_back({kSoulState, record_});
    return out;
  }
  if (code == kSoulSwap && request.size() == 6 && SoulLoad(request, 2, 4) == owner_) {
    const int32_t position = static_cast<int32_t>(SoulLoad(request, 0, 2));
    // A rank byte of 0 means the entry was never reached and cannot become active. The range test
    // also keeps the index within the 1000 rank bytes, away from the active groups behind them.
    if (position < 0 || position >= 1000 || record_[static_cast<size_t>(position)] == 0) return out;
    const int type = position >= 500 ? 2 : 1;
    // Position 502 writes group 503 at offset 1002, leaving the type 1 choice at 1000 as it was.
    SoulStore(record_, kSoulActiveAt + 2 * static_cast<size_t>(type - 1),
              static_cast<uint32_t>(position + 1), 2);  // group e + 1, or e + 501 from position e + 500
    out.push_back({kSoulState, record_});
  }
  return out;
}

}  // namespace testpeer
