#pragma once
// The soldier window's server side on the sample road (directive `soldier-house`), deterministic
// so a scenario can rely on it: the first character has four soldiers (places 0..3, two with a
// card of their own, two without), sent whole (4094, ten 2085-byte records) when the soldier
// window first asks for the soldier equipment (3295), so that the road's other scenes stay as
// they are; the formation (3103) and AI mode (3104) are answered with 4092 and
// 4093; a soldier moved to another place (3106) swaps the two places and a card put into a place
// (3108) makes a soldier there, each answered with the changed places (4095); a soldier
// equipment move (3294) is answered with the place it touches (4095). Malformed requests get no
// answer.

#include <array>
#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint16_t kRoadSoldierCards[2] = {1030, 1031};
inline constexpr uint16_t kRoadSoldierFace = 1;

struct SoldierPush {
  uint16_t code = 0;
  Bytes payload;
};

class SoldierHouse {
 public:
  SoldierHouse();
  std::vector<SoldierPush> OnRequest(uint16_t code, const Bytes& request);
  // The whole list as 4094 carries it.
  Bytes List() const;

 private:
  SoldierPush Entry(int32_t place) const;
  std::array<Bytes, 10> places_;
  bool listSent_ = false;
};

}  // namespace testpeer
