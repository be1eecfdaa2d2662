#pragma once
// The sample road's side of the help browser's go button, the hermetic soldiers form and the item
// key form (part of the road's answers, with `answerMoves`).
//
// A form request of kind 3 (3266, 18 bytes {kind 3, stage, x, y, own id}) moves the player there:
// a walk (4008) of the own id that starts and ends at (x, y). Anything else of 3266 is left to
// the others. Asking for the item key's tiles (3240, 5 bytes, the mode at 4) is answered with
// 4173: that mode and ten tiles, each a ground of its own colour with n + 1 light bars. The key
// itself (3239) is accepted without an answer; the house keeps nothing of it.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct FormPush {
  uint16_t code = 0;
  Bytes payload;
};

class FormHouse {
 public:
  std::vector<FormPush> OnRequest(uint16_t code, const Bytes& request);
};

// 4173's block for a mode (tests).
Bytes KeyPictureBlock(uint8_t mode);

}  // namespace testpeer
