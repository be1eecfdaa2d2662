#pragma once
// The sample road's side of the hermetic soldiers form (part of the road's answers, with
// `answerMoves`): a change request (3242, 39 bytes: two bag slots, each with its item number
// second word first, then a 15-byte name) naming two different bag slots that hold the same
// sample soldier card (2202) under those numbers becomes the sample rule's change: the first slot
// holds the elite card (2204) under the new name, the second is emptied and one refining stone
// (48725) leaves the bag. Each changed slot is answered (4096), then the notice 3243. Requests
// that do not fit (length, slots, numbers, codes, no stone) get no answer and change nothing.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"
#include "tools/testpeer/shop_house.h"

namespace testpeer {

inline constexpr uint16_t kHermeticSoldierCard = 2202, kHermeticEliteCard = 2204, kHermeticStone = 48725;

struct HermeticPush {
  uint16_t code = 0;
  Bytes payload;
};

// `bag`: the house's copy of the player's 200 bag slots.
std::vector<HermeticPush> HermeticAnswer(uint16_t code, const Bytes& request, ShopHouse::Slot* bag);

}  // namespace testpeer
