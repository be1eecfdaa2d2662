#pragma once
// The item mall's card draw, the village chief's faith answer and the faith window's request on
// the sample road (directive `draw-house CHARID`), deterministic so a scenario can rely on it:
//   - 3315 (24 bytes, from CHARID, pool 1 or 2): the first draw is answered by 3316 with three
//     cards (2150 and 2152, 朱雀, shown normal with their faces, 2151 dark), every later one with the single
//     card 2155; the login server then takes the request's tickets from the bag slot it names
//     and sends that slot's new count (4096);
//   - the village chief's second answer (3093 with step 14): the end of that talk (3091) is
//     followed by 4212, which opens the faith window (and closes it when open);
//   - 3312 (72 bytes) is accepted without an answer (the transcript keeps it).
// Malformed requests and other characters get no answer.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint32_t kDrawHouseCards[3] = {2150, 2151, 2152};
inline constexpr uint32_t kDrawHouseSingle = 2155, kDrawHouseFaithStep = 14;

struct DrawPush {
  uint16_t code = 0;
  Bytes payload;
};

class DrawHouse {
 public:
  DrawHouse() = default;
  explicit DrawHouse(uint32_t owner) : owner_(owner) {}
  std::vector<DrawPush> OnRequest(uint16_t code, const Bytes& request);

 private:
  uint32_t owner_ = 0;
  uint32_t draws_ = 0;
  bool faithAsked_ = false;
};

}  // namespace testpeer
