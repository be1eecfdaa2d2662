/*
 * Plays the server side of a soldier window against ten fixed-size soldier records held in memory.
 * OnRequest takes one request code with its bytes, checks size and ranges, changes the records and
 * sometimes the caller's bag array, and returns the messages to send in order; an empty vector
 * means no answer. A place is one element of the record array, and a soldier's identity, level and
 * card are read back from the record bytes instead of being kept separately. The 3003 request
 * decides whose records are loaded, so it has to come before requests that should act on that
 * character's soldiers.
 */
#include "tools/testpeer/soldier_house.h"

#include <algorithm>
#include <utility>

namespace testpeer {

namespace {

constexpr uint16_t kWorldReady = 3003, kSetFormation = 3103, kSetMode = 3104, kMoveSoldier = 3106, kCardIn = 3108,
                   kSoldierEquip = 3294;
constexpr uint16_t kFormationAnswer = 4092, kModeAnswer = 4093, kSoldierList = 4094, kSoldierEntry = 4095,
                   kBagSlotAnswer = 4096;
constexpr size_t kSoldierRecordBytes = 2085, kBagRecordBytes = 138;
constexpr size_t kCardAt = 41, kCharCodeAt = 72, kLevelAt = 19;
constexpr size_t kCardNameAt = 14, kCardLevelAt = 29;  // a soldier item's card fields in its bag record
constexpr uint16_t kBlow = 3198, kCastBlow = 3199;
constexpr uint32_t kFirstSoldierId = 8100001;
constexpr int32_t kSoldierBagSlots = 200;

// Writes the low bytes of v, least significant first: 2085 (0x0825) in two bytes becomes 25 08 in
// hex. There is no bounds check, so at + bytes must lie inside the buffer.
void SoldierPut(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t SoldierGet(const Bytes& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

// Builds a whole record from zeros, so a field not set here reads as 0. A name keeps at most 14
// bytes, and one that fills all 14 has no terminating zero. A place counts as empty when both card
// and charCode are 0, so a real soldier needs at least one of them.
Bytes Soldier(const char* name, uint16_t card, uint16_t charCode, uint32_t id, uint16_t level) {
  Bytes r(kSoldierRecordBytes, 0);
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
bool IsRoadRecruit(uint16_t code) { return code == kRoadRecruits[0] || code == kRoadRecruits[1]; }
bool IsRecruitSoldier(const Bytes& soldier) { return IsRoadRecruit(static_cast<uint16_t>(SoldierGet(soldier, kCardAt, 2))); }

// 4096: the bag slot and its item as the bag carries it (code, unique id, count); a soldier item
// also carries the soldier's name and level in its card fields.
SoldierPush BagSlotPush(int32_t slot, const ShopHouse::Slot& s, const Bytes* soldier = nullptr) {
  // The item record starts after the four slot bytes, so code, uid and count at 4, 8 and 16 are
  // record offsets 0, 4 and 12. A slot with no code or no count keeps an all-zero record, which is
  // how an emptied slot is told.
  Bytes b(4 + kBagRecordBytes, 0);
  SoldierPut(b, 0, static_cast<uint32_t>(slot), 4);
  if (s.code != 0 && s.count != 0) {
    SoldierPut(b, 4, s.code, 2);
    SoldierPut(b, 8, s.uid, 4);
    SoldierPut(b, 16, s.count, 2);
    if (soldier != nullptr) {
      std::copy(soldier->begin(), soldier->begin() + 14, b.begin() + 4 + kCardNameAt);
      SoldierPut(b, 4 + kCardLevelAt, SoldierGet(*soldier, kLevelAt, 2), 2);
    }
  }
  return {kBagSlotAnswer, b};
}

Bytes FirstCharacterSoldiers(size_t place) {
  static const char* const kNames[4] = {"Ash", "Birch", "Cedar", "Dew"};
  static const uint16_t kCards[4] = {kRoadSoldierCards[0], kRoadSoldierCards[1], 0, 0}, kChars[4] = {0, 0, 3, 4},
                        kLevels[4] = {12, 10, 8, 6};
  // Places 4 to 9 get a blank record of full size rather than an empty vector, because List joins
  // the records without any lengths and the field reads rely on their bytes being there.
  if (place >= 4) return Bytes(kSoldierRecordBytes, 0);
  return Soldier(kNames[place], kCards[place], kChars[place], kFirstSoldierId + static_cast<uint32_t>(place), kLevels[place]);
}

}  // namespace

SoldierHouse::SoldierHouse(uint32_t player) : player_(player) {
  for (size_t p = 0; p < places_.size(); ++p) places_[p] = FirstCharacterSoldiers(p);
}

Bytes SoldierHouse::List() const {
  Bytes out;
  for (const Bytes& p : places_) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Gives 4 + 2085 bytes. The place is used as an index unchecked, so callers pass only 0 to 9.
SoldierPush SoldierHouse::Entry(int32_t place) const {
  SoldierPush push{kSoldierEntry, Bytes(4, 0)};
  SoldierPut(push.payload, 0, static_cast<uint32_t>(place), 4);
  push.payload.insert(push.payload.end(), places_[static_cast<size_t>(place)].begin(),
                      places_[static_cast<size_t>(place)].end());
  return push;
}

std::vector<SoldierPush> SoldierHouse::OnRequest(uint16_t code, const Bytes& request, ShopHouse::Slot* bag) {
  const auto placeOk = [](int32_t p) { return p >= 0 && p < 10; };
  // Reads without a bounds check, so each case tests the request size first. The signed result
  // turns FF FF FF FF into -1, which the range tests then catch.
  const auto get32 = [&](size_t at) { return static_cast<int32_t>(SoldierGet(request, at, 4)); };
  switch (code) {
    case kWorldReady: {
      if (request.size() < 4) return {};
      const uint32_t id = SoldierGet(request, 0, 4);
      // A repeated 3003 for the same character keeps moved or grown soldiers; only a change of id
      // rebuilds the places. The list itself goes out at most once in the life of the house, since
      // listSent_ is never cleared.
      if (id != character_) {  // another character in the world: its own places
        character_ = id;
        for (size_t p = 0; p < places_.size(); ++p) places_[p] = id == player_ ? FirstCharacterSoldiers(p) : Bytes(kSoldierRecordBytes, 0);
      }
      if (player_ == 0 || id != player_ || listSent_) return {};
      listSent_ = true;
      return {{kSoldierList, List()}, {kFormationAnswer, Bytes{kRoadFormation, 0, 0, 0}}};
    }
    case kBlow:
    case kCastBlow: {  // placed recruits fight beside their master and grow up to the trained level
      std::vector<SoldierPush> out;
      for (size_t p = 0; p < places_.size(); ++p) {
        Bytes& soldier = places_[p];
        const uint32_t level = SoldierGet(soldier, kLevelAt, 2);
        // Empty places and ordinary cards fail the recruit test, so only a recruit below the
        // trained level changes. One at level 1 becomes 2 and is sent; the next blow finds 2 >= 2
        // and sends nothing for it.
        if (!IsRecruitSoldier(soldier) || level >= kRoadRecruitTrainedLevel) continue;
        SoldierPut(soldier, kLevelAt, level + 1, 2);
        out.push_back(Entry(static_cast<int32_t>(p)));
      }
      return out;
    }
    case kSetFormation:
    case kSetMode: {
      if (request.size() != 4) return {};
      Bytes answer(4, 0);
      // Only the first byte is echoed, the other three go back as 0, and the choice is not stored.
      answer[0] = request[0];
      return {{code == kSetFormation ? kFormationAnswer : kModeAnswer, answer}};
    }
    case kMoveSoldier: {
      if (request.size() != 16) return {};
      const int32_t to = get32(0), from = get32(8);
      // Either place may be empty, so this also moves a soldier into a free place. Naming the same
      // place twice is refused.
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
      // One request code serves both directions: the state of the place, not a flag in the
      // request, decides between taking from the bag and sending back. The slot test is kept as a
      // flag because letting a cardless soldier go works without a valid slot.
      const bool empty = card == 0 && SoldierGet(soldier, kCharCodeAt, 2) == 0;
      const bool slotOk = slot >= 0 && slot < kSoldierBagSlots;
      if (empty) {  // a card or a recruit from the bag becomes the place's soldier
        if (!slotOk || bag[slot].count == 0) return {};
        const uint16_t item = bag[slot].code;
        if (!IsRoadCard(item) && !IsRoadRecruit(item)) return {};
        const char* name = item == kRoadSoldierCards[0] ? "Elm" : item == kRoadSoldierCards[1] ? "Fir"
                           : item == kRoadRecruits[0]   ? "Pikeman" : "Archer";
        // The new soldier always starts at level 1, with an id derived from its place: place 4
        // gives 8100001 + 10 + 4 = 8100015. The offset of 10 keeps these ids apart from the four
        // starting soldiers.
        soldier = Soldier(name, item, 0, kFirstSoldierId + 10 + static_cast<uint32_t>(place), 1);
        // Using up the last one resets the whole slot, so no old code or uid stays behind and the
        // slot passes as free when a card is sent back.
        if (--bag[slot].count == 0) bag[slot] = ShopHouse::Slot{};
        return {Entry(place), BagSlotPush(slot, bag[slot])};
      }
      if (card == 0) {  // a soldier without card has nothing to go back into: it is let go
        soldier.assign(kSoldierRecordBytes, 0);
        return {Entry(place)};
      }
      if (!slotOk || bag[slot].count != 0) return {};
      bag[slot] = ShopHouse::Slot{card, 1, nextUid_++, static_cast<uint16_t>(std::max<uint32_t>(1, SoldierGet(soldier, kLevelAt, 2)))};
      // soldier refers into places_, so it must be copied before being blanked: Entry has to show
      // the empty place while BagSlotPush still needs the old name and level.
      const Bytes stored = soldier;
      soldier.assign(kSoldierRecordBytes, 0);
      return {Entry(place), BagSlotPush(slot, bag[slot], &stored)};
    }
    case kSoldierEquip: {
      if (request.size() != 26) return {};
      const int32_t from = get32(10), fromSlot = get32(14), to = get32(18), toSlot = get32(22);
      // The slot is taken from whichever side has container 11, the target winning if both do;
      // with neither it is -1 and gets no answer. Four slots belong to each place, so slot 13 is
      // place 13 / 4 = 3, and the limit of 40 covers the ten places. No equipment is recorded: the
      // place is sent as it stands.
      const int32_t slot = to == 11 ? toSlot : from == 11 ? fromSlot : -1;
      if (slot < 0 || slot >= 40) return {};
      return {Entry(slot / 4)};
    }
    default:
      return {};
  }
}

}  // namespace testpeer
