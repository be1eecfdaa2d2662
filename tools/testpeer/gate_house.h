#pragma once
// The battle skills and the eight gates of one character on the sample road (directive
// `gate-house CHARID`), deterministic so a scenario can rely on it:
//   - when CHARID sends its first frame in the world (3003), the gate state of each of the five
//     kinds (3297, 16 bytes: kind 1 has gates 1 to 4 at levels 9, 15, 20 and 1 and the rest not
//     opened, the other kinds none) and the gate state with its remaining time (3300: flag 1,
//     kGateHouseSeconds) follow; money and merit are the record's;
//   - opening a gate (3296, 10 bytes) puts it at level 1, an upgrade (3298, 22 bytes) raises it by
//     one below level 20 and takes the kind-1 need of the sample game (1000 money, 10 merit); each
//     is answered with the kind's state (3299);
//   - the stage time list (3290, 4 bytes) is answered with two stages (3291);
//   - a battle-skill request (3311, 14 bytes: ranks, levels, books and status slots) changes the
//     character's four battle skills (first taken from its record) and is answered with the whole
//     record (4063) carrying them, the money and the merit.
// Malformed requests and other characters get no answer.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint32_t kGateHouseSeconds = 2 * 3600 + 5 * 60 + 9;
inline constexpr uint32_t kGateHouseStageSeconds[2] = {5400, 600};

struct GatePush {
  uint16_t code = 0;
  Bytes payload;
};

class GateHouse {
 public:
  using RecordFn = std::function<Bytes(uint32_t id)>;
  GateHouse() = default;
  explicit GateHouse(uint32_t owner) : owner_(owner) {}
  std::vector<GatePush> OnRequest(uint16_t code, const Bytes& request, const RecordFn& recordOf);

 private:
  bool Load(const RecordFn& recordOf);
  Bytes StateOf(int kind) const;
  uint32_t owner_ = 0;
  uint32_t player_ = 0;  // set once the owner entered the world
  bool loaded_ = false;
  Bytes record_;
  std::array<std::array<int8_t, 8>, 5> levels_{};
};

}  // namespace testpeer
