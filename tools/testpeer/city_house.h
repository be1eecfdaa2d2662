#pragma once
// The city-management NPC's server side on the sample road (directive `city-house NPCID
// LEADERID`), deterministic so a scenario can rely on it. The player's army (the army house's
// 7001) holds the home city, stage 1, and LEADERID leads it:
//   - talking with NPCID (3090) opens its shop entrance of kind 8 (4135 {10, 64}); the entrance's
//     request for the city data (3164) is answered with 4147 (city 1: army 7001, force 1, holder
//     1; statue 1, gate 2, treasury 1,000,000, tax 5 %, second figure 3,000, guard slot 0 hired
//     at post 1, faith 120, 40 and 0);
//   - each city command (17 bytes: 3165 deposit, 3166 withdraw, 3167 tax, 3188 hire, 3189
//     dismiss, 3292 faith offering; 4 bytes: 3184 gate, 3185 statue) changes the data and is
//     answered with 4147; the tax also with the notice 4149 {city, rate}; giving the city up (3168) with the
//     owner notice 4148 {LEADERID, city} and 4147 without army;
//   - buying an officer title (3149, 4 bytes) is answered with 4137; the force's flag (3211, 7
//     bytes) and song (3212, 4 bytes) are taken without answer.
// Requests of other sizes get no answer.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint32_t kCityHouseCity = 1;
// The city lord's own shop record (the sample game's shop 64: his name and greeting).
inline constexpr uint32_t kCityHouseShop = 64, kCityHouseServiceType = 10;

struct CityPush {
  uint16_t code = 0;
  Bytes payload;
};

class CityHouse {
 public:
  CityHouse() = default;
  CityHouse(uint32_t npc, uint32_t leader);
  std::vector<CityPush> OnRequest(uint16_t code, const Bytes& request);
  // The 48-byte 4147 of the house's city as it stands.
  Bytes CityData() const;

 private:
  uint32_t npc_ = 0, leader_ = 0;
  uint32_t army_ = 7001;
  Bytes data_ = Bytes(32, 0);
};

}  // namespace testpeer
