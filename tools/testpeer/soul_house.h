#pragma once
// The soul cards and the equipment book of one character on the sample road (directive
// `soul-house CHARID`, added by `SampleRoadSoulText`), deterministic so a scenario can rely on
// it. The house keeps its own copy of the soul items the world entry put into the bag
// (tools/common/sample_soul.h: 34 blue cards, two stacks of six crystals, a charm; unique ids
// 0x1000 + slot) and of the 2110-byte state record that carries the book (reached rank bytes of
// type 1 at 0 and of type 2 at 500, the active groups at 1000 and 1002), and answers:
//   - 3288 (264 bytes): the materials named by their ids leave the bag (4096 each, empty) and
//     the main card gains their merge experience (byte 75), turning into the next card when
//     its level's need is met (4096 of the main slot);
//   - 3323 (8 bytes, the owner's id): raises the group to the asked rank when it is the next one
//     and the bag holds the record's materials (a stack big enough, or enough single items),
//     takes them (4096 per slot touched) and sends the new state record (4208);
//   - 3324 (6 bytes, the owner's id): a reached entry becomes its type's active group (4208).
// Malformed requests, other characters and refused upgrades get no answer.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct SoulPush {
  uint16_t code = 0;
  Bytes payload;
};

class SoulHouse {
 public:
  SoulHouse();
  explicit SoulHouse(uint32_t owner);
  std::vector<SoulPush> OnRequest(uint16_t code, const Bytes& request);
  // The state record the road sends as the character arrives: type 1's first entry at rank 1
  // and active.
  static Bytes InitialRecord();

 private:
  struct Item {
    uint16_t code = 0, count = 0;
    int32_t exp = 0;
  };
  Bytes SlotMessage(int32_t slot) const;
  bool Take(int32_t item, int32_t count, std::vector<int32_t>* touched);
  uint32_t owner_ = 0;
  Item bag_[200];
  Bytes record_;
};

}  // namespace testpeer
