#pragma once
// The sample road's post office (part of the NPC services, directive `shop-house`): the
// server's side of the mail forms, deterministic so a scenario can rely on it.
//
// Asking for mail (3246) is answered with the count (3247 {0, 2}) and two mails to Alpha
// (3248): id 1 from Beta without attachment, id 2 from Gamma with three potions attached.
// Taking a mail's attachments (3249 {id low, id high}) answers 3250 {id, 0, id}: result 0 for
// mail 2 the first time, result 1 (failed) after that and for any other id. A sent mail (3244,
// 281 bytes) is answered with 3245 (19 bytes, the result word at 15): 0 when the recipient is a
// character of the road (Alpha, Beta or Gamma, letter case aside), 1 for an unknown name.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct MailPush {
  uint16_t code = 0;
  Bytes payload;
};

class MailHouse {
 public:
  static bool Handles(uint16_t code);
  std::vector<MailPush> OnRequest(uint16_t code, const Bytes& request);

 private:
  bool attachmentTaken_ = false;
};

// The 281-byte record of the house's mail `id` (1 or 2), as 3248 carries it (tests).
Bytes SampleMail(uint32_t id);

}  // namespace testpeer
