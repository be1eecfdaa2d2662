#include "tools/testpeer/soldier_house.h"

namespace testpeer {

namespace {

constexpr uint16_t kEquipQuery = 3295, kSetFormation = 3103, kSetMode = 3104, kMoveSoldier = 3106, kCardIn = 3108,
                   kSoldierEquip = 3294;
constexpr uint16_t kFormationAnswer = 4092, kModeAnswer = 4093, kSoldierList = 4094, kSoldierEntry = 4095;
constexpr size_t kRecordBytes = 2085;
constexpr uint32_t kFirstSoldierId = 8100001;

void SoldierPut(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
int32_t SoldierGet32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return static_cast<int32_t>(v);
}

Bytes Soldier(const char* name, uint16_t card, uint16_t charCode, uint32_t id, uint16_t level) {
  Bytes r(kRecordBytes, 0);
  for (size_t i = 0; name[i] != '\0' && i < 14; ++i) r[i] = static_cast<uint8_t>(name[i]);
  SoldierPut(r, 19, level, 2);
  SoldierPut(r, 21, 80, 4);
  SoldierPut(r, 25, 100, 4);
  SoldierPut(r, 37, id, 4);
  SoldierPut(r, 41, card, 2);
  SoldierPut(r, 45, kRoadSoldierFace, 2);
  SoldierPut(r, 72, charCode, 2);
  return r;
}

}  // namespace

SoldierHouse::SoldierHouse() {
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

std::vector<SoldierPush> SoldierHouse::OnRequest(uint16_t code, const Bytes& request) {
  const auto placeOk = [](int32_t p) { return p >= 0 && p < 10; };
  switch (code) {
    case kEquipQuery:
      if (request.size() != 26 || listSent_) return {};
      listSent_ = true;
      return {{kSoldierList, List()}};
    case kSetFormation:
    case kSetMode: {
      if (request.size() != 4) return {};
      Bytes answer(4, 0);
      answer[0] = request[0];
      return {{code == kSetFormation ? kFormationAnswer : kModeAnswer, answer}};
    }
    case kMoveSoldier: {
      if (request.size() != 16) return {};
      const int32_t to = SoldierGet32(request, 0), from = SoldierGet32(request, 8);
      if (!placeOk(to) || !placeOk(from) || to == from) return {};
      std::swap(places_[static_cast<size_t>(to)], places_[static_cast<size_t>(from)]);
      return {Entry(to), Entry(from)};
    }
    case kCardIn: {
      if (request.size() != 20) return {};
      const int32_t place = SoldierGet32(request, 12);
      if (!placeOk(place)) return {};
      return {Entry(place)};
    }
    case kSoldierEquip: {
      if (request.size() != 26) return {};
      const int32_t slot = SoldierGet32(request, 22);
      return {Entry(slot >= 0 && slot < 40 ? slot / 4 : 0)};
    }
    default:
      return {};
  }
}

}  // namespace testpeer
