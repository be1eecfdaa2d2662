#include "tools/testpeer/soldier_house.h"

#include <utility>

namespace testpeer {

namespace {

constexpr uint16_t kWorldReady = 3003, kSetFormation = 3103, kSetMode = 3104, kMoveSoldier = 3106, kCardIn = 3108,
                   kSoldierEquip = 3294;
constexpr uint16_t kFormationAnswer = 4092, kModeAnswer = 4093, kSoldierList = 4094, kSoldierEntry = 4095,
                   kBagSlotAnswer = 4096;
constexpr size_t kRecordBytes = 2085, kBagRecordBytes = 138;
constexpr size_t kCardAt = 41, kCharCodeAt = 72;
constexpr uint32_t kFirstSoldierId = 8100001;
constexpr int32_t kSoldierBagSlots = 200;

void SoldierPut(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t SoldierGet(const Bytes& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

Bytes Soldier(const char* name, uint16_t card, uint16_t charCode, uint32_t id, uint16_t level) {
  Bytes r(kRecordBytes, 0);
  for (size_t i = 0; name[i] != '\0' && i < 14; ++i) r[i] = static_cast<uint8_t>(name[i]);
  SoldierPut(r, 19, level, 2);
  SoldierPut(r, 21, 80, 4);
  SoldierPut(r, 25, 100, 4);
  SoldierPut(r, 37, id, 4);
  SoldierPut(r, kCardAt, card, 2);
  SoldierPut(r, 45, kRoadSoldierFace, 2);
  SoldierPut(r, kCharCodeAt, charCode, 2);
  return r;
}

bool IsRoadCard(uint16_t code) { return code == kRoadSoldierCards[0] || code == kRoadSoldierCards[1]; }

// 4096: the bag slot and its item as the bag carries it (code, unique id, count).
SoldierPush BagSlotPush(int32_t slot, const ShopHouse::Slot& s) {
  Bytes b(4 + kBagRecordBytes, 0);
  SoldierPut(b, 0, static_cast<uint32_t>(slot), 4);
  if (s.code != 0 && s.count != 0) {
    SoldierPut(b, 4, s.code, 2);
    SoldierPut(b, 8, s.uid, 4);
    SoldierPut(b, 16, s.count, 2);
  }
  return {kBagSlotAnswer, b};
}

}  // namespace

SoldierHouse::SoldierHouse(uint32_t player) : player_(player) {
  for (Bytes& p : places_) p.assign(kRecordBytes, 0);
  places_[0] = Soldier("Ash", kRoadSoldierCards[0], 0, kFirstSoldierId, 12);
  places_[1] = Soldier("Birch", kRoadSoldierCards[1], 0, kFirstSoldierId + 1, 10);
  places_[2] = Soldier("Cedar", 0, 3, kFirstSoldierId + 2, 8);
  places_[3] = Soldier("Dew", 0, 4, kFirstSoldierId + 3, 6);
}

Bytes SoldierHouse::List() const {
  Bytes out;
  for (const Bytes& p : places_) out.insert(out.end(), p.begin(), p.end());
  return out;
}

SoldierPush SoldierHouse::Entry(int32_t place) const {
  SoldierPush push{kSoldierEntry, Bytes(4, 0)};
  SoldierPut(push.payload, 0, static_cast<uint32_t>(place), 4);
  push.payload.insert(push.payload.end(), places_[static_cast<size_t>(place)].begin(),
                      places_[static_cast<size_t>(place)].end());
  return push;
}

std::vector<SoldierPush> SoldierHouse::OnRequest(uint16_t code, const Bytes& request, ShopHouse::Slot* bag) {
  const auto placeOk = [](int32_t p) { return p >= 0 && p < 10; };
  const auto get32 = [&](size_t at) { return static_cast<int32_t>(SoldierGet(request, at, 4)); };
  switch (code) {
    case kWorldReady:
      if (request.size() < 4 || player_ == 0 || SoldierGet(request, 0, 4) != player_ || listSent_) return {};
      listSent_ = true;
      return {{kSoldierList, List()}, {kFormationAnswer, Bytes{kRoadFormation, 0, 0, 0}}};
    case kSetFormation:
    case kSetMode: {
      if (request.size() != 4) return {};
      Bytes answer(4, 0);
      answer[0] = request[0];
      return {{code == kSetFormation ? kFormationAnswer : kModeAnswer, answer}};
    }
    case kMoveSoldier: {
      if (request.size() != 16) return {};
      const int32_t to = get32(0), from = get32(8);
      if (!placeOk(to) || !placeOk(from) || to == from) return {};
      std::swap(places_[static_cast<size_t>(to)], places_[static_cast<size_t>(from)]);
      return {Entry(to), Entry(from)};
    }
    case kCardIn: {
      if (request.size() != 20 || bag == nullptr) return {};
      const int32_t slot = get32(0), place = get32(12);
      if (!placeOk(place)) return {};
      Bytes& soldier = places_[static_cast<size_t>(place)];
      const auto card = static_cast<uint16_t>(SoldierGet(soldier, kCardAt, 2));
      const bool empty = card == 0 && SoldierGet(soldier, kCharCodeAt, 2) == 0;
      const bool slotOk = slot >= 0 && slot < kSoldierBagSlots;
      if (empty) {  // a card from the bag becomes the place's soldier
        if (!slotOk || !IsRoadCard(bag[slot].code) || bag[slot].count == 0) return {};
        soldier = Soldier(bag[slot].code == kRoadSoldierCards[0] ? "Elm" : "Fir", bag[slot].code, 0,
                          kFirstSoldierId + 10 + static_cast<uint32_t>(place), 1);
        bag[slot] = ShopHouse::Slot{};
        return {Entry(place), BagSlotPush(slot, bag[slot])};
      }
      if (card == 0) {  // a soldier without card has nothing to go back into: it is let go
        soldier.assign(kRecordBytes, 0);
        return {Entry(place)};
      }
      if (!slotOk || bag[slot].count != 0) return {};
      bag[slot] = ShopHouse::Slot{card, 1, nextUid_++};
      soldier.assign(kRecordBytes, 0);
      return {Entry(place), BagSlotPush(slot, bag[slot])};
    }
    case kSoldierEquip: {
      if (request.size() != 26) return {};
      const int32_t from = get32(10), fromSlot = get32(14), to = get32(18), toSlot = get32(22);
      const int32_t slot = to == 11 ? toSlot : from == 11 ? fromSlot : -1;
      if (slot < 0 || slot >= 40) return {};
      return {Entry(slot / 4)};
    }
    default:
      return {};
  }
}

}  // namespace testpeer
