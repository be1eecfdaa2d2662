#pragma once
// The soldier window's server side on the sample road (directive `soldier-house [ID]`),
// deterministic so a scenario can rely on it: character ID (the road's first character) has four
// soldiers (places 0..3, two with a card of their own, two without; any other character has none), sent whole (4094, ten
// 2085-byte records) and their formation (4092) when it enters the world (its first frame there,
// 3003), and two soldier
// cards in its bag (slots kRoadSoldierCardSlots). The formation (3103) and AI mode (3104) are
// answered with 4092 and 4093; a soldier moved to another place (3106) swaps the two places,
// answered with both (4095). A card put into an empty place (3108 naming a bag slot that holds a
// card) makes a soldier there from the card and takes the card out of the bag; a soldier sent
// back (3108 naming a free bag slot, or -1 for a soldier without card, who is let go) empties
// the place and puts its card into that slot; each is answered with the place (4095) and the
// changed bag slot (4096). A soldier equipment move (3294) is answered with the place it touches
// (4095). Malformed requests, and cards or slots that do not fit, get no answer.

#include <array>
#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"
#include "tools/testpeer/shop_house.h"

namespace testpeer {

inline constexpr uint16_t kRoadSoldierCards[2] = {1030, 1031};
inline constexpr int32_t kRoadSoldierCardSlots[2] = {10, 11};
// The cards' level (the card form's, which the hermetic soldiers form and the card tips show).
inline constexpr uint16_t kRoadSoldierCardLevel = 1;
inline constexpr uint16_t kRoadSoldierFace = 1;
inline constexpr uint8_t kRoadFormation = 1;  // told with the list
// The recruits shop 51 sells: put into an empty place they become a level-1 soldier of their own
// (the recruit's item as its card), which grows a level with each of its master's blows (3198,
// 3199) up to kRoadRecruitTrainedLevel; sent back it returns to the bag as its recruit item with
// its name and level.
inline constexpr uint16_t kRoadRecruits[2] = {6501, 6514};
inline constexpr uint32_t kRoadRecruitTrainedLevel = 2;

struct SoldierPush {
  uint16_t code = 0;
  Bytes payload;
};

class SoldierHouse {
 public:
  // `player`: the character whose entry brings the soldier list (0: nobody's).
  explicit SoldierHouse(uint32_t player = 0);
  // `bag`: the house's copy of the player's 200 bag slots, which cards leave and enter.
  std::vector<SoldierPush> OnRequest(uint16_t code, const Bytes& request, ShopHouse::Slot* bag);
  // The whole list as 4094 carries it.
  Bytes List() const;

 private:
  SoldierPush Entry(int32_t place) const;
  std::array<Bytes, 10> places_;
  uint32_t player_ = 0;
  bool listSent_ = false;
  uint32_t nextUid_ = 0x3000;
  uint32_t character_ = 0;  // the character in the world (3003)
};

}  // namespace testpeer
