#pragma once
// What the game server sends about a crowd of characters in view, for the world benchmarks:
// their records as the presence message (4018) carries them, at most 18 a message as the server
// sends them, and the walk message (4008) that starts one walking.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "client/tables/game_state.h"

namespace crowd {

inline constexpr int kRecordsPerMessage = 18;
inline constexpr std::uint16_t kWalkSpeed = 100;

// A one-cell character standing at x, y, alive, with nothing to do.
inline WorldCharacter Record(std::int32_t id, std::int32_t x, std::int32_t y) {
  WorldCharacter r{};
  r.id = id;
  r.x = x;
  r.y = y;
  r.sizeCells = r.occupancyClass = 1;
  r.bodyCode = 12;
  r.hpPercent = 100;
  r.action = 255;
  return r;
}

// The presence messages' payloads bringing `records` into view: a 16-bit count, then the records.
inline std::vector<std::vector<std::uint8_t>> InPayloads(const std::vector<WorldCharacter>& records) {
  std::vector<std::vector<std::uint8_t>> out;
  for (std::size_t first = 0; first < records.size(); first += kRecordsPerMessage) {
    const std::size_t n = std::min(records.size() - first, std::size_t(kRecordsPerMessage));
    std::vector<std::uint8_t>& in = out.emplace_back(2 + n * sizeof(WorldCharacter));
    const auto count = static_cast<std::int16_t>(n);
    std::memcpy(in.data(), &count, 2);
    std::memcpy(in.data() + 2, &records[first], n * sizeof(WorldCharacter));
  }
  return out;
}

// The walk message's payload: id, from, to (32-bit each), speed (16-bit) and mode 0.
inline std::vector<std::uint8_t> WalkPayload(std::int32_t id, std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                                             std::int32_t toY) {
  std::vector<std::uint8_t> m(23, 0);
  const std::int32_t words[5] = {id, fromX, fromY, toX, toY};
  std::memcpy(m.data(), words, sizeof words);
  std::memcpy(m.data() + 20, &kWalkSpeed, 2);
  return m;
}

}  // namespace crowd
