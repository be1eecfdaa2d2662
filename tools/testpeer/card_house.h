#pragma once
// The incarnation cards of one character on the sample road (directive `card-house CHARID`),
// deterministic so a scenario can rely on it. The character's record (the `record` directives'
// card1..card1500, cardoption, incarnation, quality and incarnated fields) holds its collection
// and its incarnation; this house keeps a copy it changes and answers with:
//   - 3314 (22 bytes): the option form sets the option byte; the transform form (item 15492 at 8)
//     makes an owned card the incarnation (quality 3); the whole record follows (4063);
//   - 3317 (22 bytes): refines the next road card in turn (ids 2150.., the fifth first), marks it
//     in the collection (1 the first time, 2 after) and answers 3318 with its id, then 4063;
//   - 3319 (20 bytes, a count of 10 or more): draws card 2158 and answers 3322 (result form 0);
//   - 3321 (8 bytes): makes the named card the incarnation, answers 3320 and then 4063.
// Malformed requests and other characters get no answer.

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint32_t kCardHouseFirstCard = 2150, kCardHouseCards = 12, kCardHouseDrawn = 2158;

struct CardPush {
  uint16_t code = 0;
  Bytes payload;
};

class CardHouse {
 public:
  using RecordFn = std::function<Bytes(uint32_t id)>;
  CardHouse() = default;
  explicit CardHouse(uint32_t owner) : owner_(owner) {}
  std::vector<CardPush> OnRequest(uint16_t code, const Bytes& request, const RecordFn& recordOf);

 private:
  bool Load(const RecordFn& recordOf);
  uint32_t owner_ = 0;
  bool loaded_ = false;
  Bytes record_;
  uint32_t refined_ = 0;
};

}  // namespace testpeer
