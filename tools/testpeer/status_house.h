#pragma once
// The character status window's server side on the sample road (directive `status-house`),
// deterministic so a scenario can rely on it:
//   - attribute points (3047, 14 bytes) are answered with the whole status (4047, 54 bytes): the
//     first character's base values raised by the points, the unspent points lowered by them; the
//     2-byte form (an attribute index 0..5, the assistant's) spends one point of the character in
//     the world the same way;
//   - an item onto a weapon kind (3046, 22 bytes) or onto any place (3022, 26 bytes) is answered
//     with the four placements (4046, 576 bytes): the item at its target, its source emptied;
//   - a portrait request (2040, 4 bytes) for a character with a portrait stamp is answered with
//     the portrait (2041: id, flag 1, the stamp and a drawn 50x60 picture);
//   - a rebirth (3286, 26 bytes) is answered with the character's new record (4063, 9687 bytes):
//     one rebirth more, back to level 1.
// Malformed requests get no answer.

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct StatusPush {
  uint16_t code = 0;
  Bytes payload;
};

// The record of a character as the scenario describes it (9687 bytes; empty when unknown).
using StatusRecordFn = std::function<Bytes(uint32_t id)>;

// `firstId`: the character whose status 3047 answers (the login server passes the character in
// the world for the 2-byte form).
std::vector<StatusPush> StatusHouseAnswer(uint16_t code, const Bytes& request, uint32_t firstId,
                                          const StatusRecordFn& recordOf);
// The picture 2041 carries for a character (50x60 RGB565, row by row).
Bytes StatusHousePortrait(uint32_t id);

}  // namespace testpeer
