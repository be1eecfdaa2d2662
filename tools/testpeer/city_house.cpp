/*
 * Keeps one city's record in memory, changes it on request and returns the pushes that answer. The
 * constructor seeds the 32-byte record; OnRequest edits it in place and then sends it whole
 * through CityData, so a push shows the state after the change. Changes last as long as the object
 * does. A default-constructed house has NPC id 0 and answers nothing.
 */
#include "tools/testpeer/city_house.h"

#include <algorithm>

namespace testpeer {

namespace {

constexpr uint16_t kCityTalk = 3090, kCityAsk = 3164, kCityDeposit = 3165, kCityWithdraw = 3166, kCityTax = 3167,
                   kCityGiveUp = 3168, kCityGate = 3184, kCityStatue = 3185, kCityHire = 3188, kCityDismiss = 3189,
                   kCityFaith = 3292, kCityTitle = 3149, kCityFlag = 3211, kCitySong = 3212;
constexpr uint16_t kCityEntrance = 4135, kCityTitleList = 4137, kCityData = 4147, kCityOwner = 4148, kCityTaxNotice = 4149;
constexpr size_t kCommandBytes = 17;

// Does not check bounds, so callers compare the request's size before reading from it.
uint32_t CityGet(const Bytes& b, size_t at, int bytes = 4) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
void CityPut(Bytes& b, size_t at, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

CityHouse::CityHouse(uint32_t npc, uint32_t leader) : npc_(npc), leader_(leader) {
  data_[0] = 1;                  // statue level
  data_[1] = 2;                  // gate level
  CityPut(data_, 2, 1000000);    // treasury
  data_[6] = 5;                  // tax rate
  CityPut(data_, 8, 3000);       // second figure
  data_[12] = 1;                 // guard slot 0 at post 1
  // The faith bytes 20 to 22 follow the eight guard slots at 12 to 19; the third starts at 0.
  data_[20] = 120;
  data_[21] = 40;
}

Bytes CityHouse::CityData() const {
  Bytes out(48, 0);
  CityPut(out, 0, kCityHouseCity);
  CityPut(out, 4, army_);
  out[8] = 1;  // force
  out[9] = 1;  // holder index
  // The 32-byte record fills the rest of the 48 bytes after a 16-byte head.
  std::copy(data_.begin(), data_.end(), out.begin() + 16);
  return out;
}

std::vector<CityPush> CityHouse::OnRequest(uint16_t code, const Bytes& request) {
  std::vector<CityPush> out;
  if (npc_ == 0) return out;
  if (code == kCityTalk) {
    if (request.size() != 4 || CityGet(request, 0) != npc_) return out;
    Bytes e(8, 0);
    CityPut(e, 0, kCityHouseServiceType);
    CityPut(e, 4, kCityHouseShop);
    out.push_back({kCityEntrance, e});
    return out;
  }
  if (code == kCityAsk) {
    if (request.size() == 4 && CityGet(request, 0) == kCityHouseCity) out.push_back({kCityData, CityData()});
    return out;
  }
  if (code == kCityTitle) {
    if (request.size() == 4) out.push_back({kCityTitleList, Bytes(4, 0)});
    return out;
  }
  if (code == kCityFlag || code == kCitySong) return out;  // taken; the transcript shows them
  const bool command = code == kCityDeposit || code == kCityWithdraw || code == kCityTax || code == kCityGiveUp ||
                       code == kCityGate || code == kCityStatue || code == kCityHire || code == kCityDismiss ||
                       code == kCityFaith;
  const bool upgrade = code == kCityGate || code == kCityStatue;  // the player's id alone
  // This size check is what makes the reads below valid: the last word starts at 13 and ends at
  // byte 17, while an upgrade's 4 bytes hold none of them.
  if (!command || request.size() != (upgrade ? 4 : kCommandBytes)) return out;
  const uint32_t v1 = upgrade ? 0 : CityGet(request, 5), v2 = upgrade ? 0 : CityGet(request, 9),
                 v3 = upgrade ? 0 : CityGet(request, 13);
  const uint32_t treasury = CityGet(data_, 2);
  switch (code) {
    case kCityDeposit: CityPut(data_, 2, treasury + v1); break;
    // Taking out more than the treasury holds empties it instead of wrapping below zero.
    case kCityWithdraw: CityPut(data_, 2, treasury >= v1 ? treasury - v1 : 0); break;
    // Capped before narrowing to a byte, so 300 becomes 100 and not 44.
    case kCityTax: data_[6] = static_cast<uint8_t>(std::min<uint32_t>(v1, 100)); break;
    case kCityGate: data_[1] = static_cast<uint8_t>(data_[1] + 1); break;
    case kCityStatue: data_[0] = static_cast<uint8_t>(data_[0] + 1); break;
    case kCityHire: {
      // Hiring packs two 16-bit values where other commands have one word: slot 3 and post 2 set
      // data_[15] to 2. Values out of range change nothing but are still answered with the data.
      const uint32_t slot = CityGet(request, 9, 2), post = CityGet(request, 11, 2);
      if (slot < 8 && post >= 1 && post <= 6) data_[12 + slot] = static_cast<uint8_t>(post);
      break;
    }
    case kCityDismiss:
      if (v2 < 8) data_[12 + v2] = 0;
      break;
    case kCityFaith:
      // An offering adds 40 when the first word is 1, else 20, up to 200: from 120, two of the
      // larger ones reach the cap.
      if (v3 < 3) data_[20 + v3] = static_cast<uint8_t>(std::min(200, data_[20 + v3] + (v1 == 1 ? 40 : 20)));
      break;
    case kCityGiveUp: {
      // Cleared before the data push is built, so that push already shows the city without an
      // army.
      army_ = 0;
      Bytes notice(8, 0);
      CityPut(notice, 0, leader_);
      CityPut(notice, 4, kCityHouseCity);
      out.push_back({kCityOwner, notice});
      break;
    }
    default: break;
  }
  out.push_back({kCityData, CityData()});
  if (code == kCityTax) {
    Bytes notice(8, 0);
    CityPut(notice, 0, kCityHouseCity);
    // Sends the stored rate, after the cap, rather than the requested one.
    CityPut(notice, 4, data_[6]);
    out.push_back({kCityTaxNotice, notice});
  }
  return out;
}

}  // namespace testpeer
