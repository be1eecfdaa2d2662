#pragma once
// The wawa equipment panels' server side on the sample road (directive `wawa-house CHARID`),
// deterministic so a scenario can rely on it. It keeps the fourteen wawa slots of CHARID:
//   - a bag item put into a slot (3259, 12 bytes: bag slot, uid, slot kind) is answered with the
//     slot's new contents (4181 with one entry: the kind and its 57-byte record, the item code
//     first and the uid's low word at 3); the item is the one the scenario's bag holds in that
//     slot;
//   - the slot's item taken off (3259 with bag slot 0xFFFF) is answered with the slot emptied;
//   - an item moved between slots (3310, 12 bytes: source kind, uid, target kind) is answered with
//     both slots (4181 with two entries: the target first, the source after it), their records
//     swapped.
// Requests naming a kind without a wawa slot, an empty bag slot or an empty source get no answer.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct WawaPush {
  uint16_t code = 0;
  Bytes payload;
};

// The item code in a bag slot of the character (0 when empty).
using WawaBagItemFn = std::function<uint32_t(uint32_t slot)>;

class WawaHouse {
 public:
  std::vector<WawaPush> OnRequest(uint16_t code, const Bytes& request, const WawaBagItemFn& bagItem);
  // The record a slot kind holds now (57 zero bytes when empty).
  Bytes Slot(uint16_t kind) const;

 private:
  std::map<uint16_t, Bytes> slots_;
};

}  // namespace testpeer
