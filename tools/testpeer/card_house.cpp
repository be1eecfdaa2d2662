/*
 * Changes a private copy of one character's record and sends it back whole after each change. Load
 * fetches the copy on first need, and the branches of OnRequest then edit it in place, so changes
 * add up over the requests. The drawing request alone leaves the record untouched.
 */
#include "tools/testpeer/card_house.h"

namespace testpeer {

namespace {

// The answers cross over: 3319 is answered with 3322, and 3321 with 3320.
constexpr uint16_t kIncarnationRequest = 3314, kCardRefine = 3317, kCardRefined = 3318, kCardSwap = 3319,
                   kCardApplied = 3320, kCardApply = 3321, kCardSwapped = 3322, kRecord = 4063;
// One byte per card: 8174 + 1500 = 9674, where the option byte follows.
constexpr size_t kCardsAt = 8174, kOptionAt = 9674, kIncarnationAt = 9675, kQualityAt = 9677, kPresentAt = 9679,
                 kRecordBytes = 9687;
constexpr uint32_t kJade = 15492;

uint32_t CardLoad(const Bytes& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
void CardStore(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
Bytes CardWords(std::initializer_list<uint32_t> words) {
  Bytes b;
  for (uint32_t w : words)
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
  return b;
}
// The road card's sequence (1..12) of a card id; 0 for another id.
uint32_t CardSequence(uint32_t id) {
  // 2150 gives 1 and 2161 gives 12.
  return id >= kCardHouseFirstCard && id < kCardHouseFirstCard + kCardHouseCards ? id - kCardHouseFirstCard + 1 : 0;
}

}  // namespace

bool CardHouse::Load(const RecordFn& recordOf) {
  if (loaded_) return true;
  record_ = recordOf(owner_);
  // A record of the wrong size is not accepted, and the next request fetches again. After success
  // recordOf is no longer called, so later changes at its source are not seen.
  loaded_ = record_.size() == kRecordBytes;
  return loaded_;
}

std::vector<CardPush> CardHouse::OnRequest(uint16_t code, const Bytes& request, const RecordFn& recordOf) {
  std::vector<CardPush> out;
  if (owner_ == 0) return out;
  if (code == kIncarnationRequest && request.size() == 22) {
    if (CardLoad(request, 2, 4) != owner_ || !Load(recordOf)) return out;
    if (CardLoad(request, 8, 2) == kJade) {
      // The request counts cards from zero, the record from one. The bound is tested before the
      // ownership byte is read.
      const uint32_t sequence = CardLoad(request, 0, 2) + 1;
      if (sequence > 1500 || record_[kCardsAt + sequence - 1] == 0) return out;
      CardStore(record_, kIncarnationAt, sequence, 2);
      CardStore(record_, kQualityAt, 3, 2);
      CardStore(record_, kPresentAt, 1, 4);
    } else {
      record_[kOptionAt] = CardLoad(request, 6, 2) == 1 ? 1 : 0;
    }
    out.push_back({kRecord, record_});
  } else if (code == kCardRefine && request.size() == 22) {
    if (CardLoad(request, 0, 4) != owner_ || !Load(recordOf)) return out;
    // Starts at card 5 (id 2154), reaches 12 on the eighth call and goes on with 1 on the ninth.
    const uint32_t sequence = (4 + refined_++) % kCardHouseCards + 1;
    uint8_t& owned = record_[kCardsAt + sequence - 1];
    owned = owned == 0 ? 1 : 2;
    out.push_back({kCardRefined, CardWords({kCardHouseFirstCard + sequence - 1})});
    out.push_back({kRecord, record_});
  } else if (code == kCardSwap && request.size() == 20) {
    if (CardLoad(request, 0, 4) != owner_ || CardLoad(request, 4, 2) < 10) return out;
    out.push_back({kCardSwapped, CardWords({kCardHouseDrawn, 0, 0})});
  } else if (code == kCardApply && request.size() == 8) {
    const uint32_t sequence = CardSequence(CardLoad(request, 4, 4));
    // The sequence must be nonzero before it is used as an index below. Ownership is not required
    // here: an unowned card is marked with 1.
    if (CardLoad(request, 0, 4) != owner_ || sequence == 0 || !Load(recordOf)) return out;
    out.push_back({kCardApplied, CardWords({CardLoad(request, 4, 4)})});
    CardStore(record_, kIncarnationAt, sequence, 2);
    record_[kCardsAt + sequence - 1] = record_[kCardsAt + sequence - 1] == 0 ? 1 : record_[kCardsAt + sequence - 1];
    out.push_back({kRecord, record_});
  }
  return out;
}

}  // namespace testpeer
