#pragma once
// The organisation NPC's and the organisation-war NPC's server side on the sample road (directive
// `org-house ORGNPC WARNPC`), deterministic so a scenario can rely on it:
//   - talking with ORGNPC (3090) opens its shop entrance of kind 9 (4153 {12, 78}) and tells the
//     role counts of stage 1 (4155: one city entry, roles taken 49, 50, 12 and 3);
//   - a role choice (3181, 4 bytes {city, row}) counts one more taker of that row and is answered
//     with 4155 and 4156;
//   - the organisation bar's request for the player's organisation data (3180, 4 bytes) is
//     answered with the role counts as they stand (4155);
//   - talking with WARNPC opens its entrance of kind 10 (4167 {13, 79}) with the schedule (4168:
//     the current war of "Wolves" against "Bears", slot 0 free, slot 1 of "Hawks" against
//     "Tigers" whose side B is backed by 999,000 from 99 backers, slot 2 without a war) and the
//     last results (4172: three wars, one each way and one even);
//   - an offer (3228, 167 bytes) is answered with state code 5 and, as the answering side,
//     "Tigers" (4169); refusing it (3230) with code 13; accepting (3231) with code 9;
//     choosing a free slot (3232) with its two offers (4170); answering one (3233, 169 bytes)
//     with code 11; backing a side (3235, 12 bytes) adds the amount and one backer to that side
//     and sends the schedule again; leaving (3229, 3234) is taken without answer.
// Requests of other sizes get no answer.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint32_t kOrgHouseShop = 78, kOrgHouseServiceType = 12, kWarHouseShop = 79,
                          kWarHouseServiceType = 13;
inline constexpr uint32_t kWarHouseSlotTime[4] = {1798765200u, 1798851600u, 1798938000u, 0u};

struct OrgPush {
  uint16_t code = 0;
  Bytes payload;
};

class OrgHouse {
 public:
  OrgHouse() = default;
  OrgHouse(uint32_t orgNpc, uint32_t warNpc);
  std::vector<OrgPush> OnRequest(uint16_t code, const Bytes& request);
  // 4155 of the role counts as they stand; 4168 of the schedule; 4172 of the results.
  Bytes RoleCounts() const;
  Bytes Schedule() const;
  static Bytes Results();

 private:
  uint32_t orgNpc_ = 0, warNpc_ = 0;
  uint16_t taken_[4] = {49, 50, 12, 3};
  Bytes slots_;
};

}  // namespace testpeer
