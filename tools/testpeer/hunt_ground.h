#pragma once
// The sample road's hunting ground (directive `hunt-ground CHARID`): when the character CHARID
// sends its first frame in the world (3003), three monsters come into its view along the stage's
// strip (a common one, one whose name holds the elite word, and a boss with the boss marker and
// a troop of three), each fought like the passer-by (road_fight.h), and a second player lies
// fallen 1000 pixels to the player's right. Other characters see none of it, so the road of
// every other scenario is unchanged. Deterministic; the server's side only.

#include <chrono>
#include <cstdint>
#include <vector>

#include "tools/testpeer/road_fight.h"

namespace testpeer {

inline constexpr uint32_t kHuntMonsterId = 100000101, kHuntEliteId = 100000102, kHuntBossId = 100000103;
inline constexpr uint32_t kHuntFallenId = 1007;
// Where they stand (stage 1 pixels), the fallen player relative to the road's start.
inline constexpr int32_t kHuntMonsterX = 15 * 64 + 32, kHuntEliteX = 9 * 64 + 32, kHuntBossX = 22 * 64 + 32;
inline constexpr int32_t kHuntY = 9 * 64 + 32;
inline constexpr int32_t kHuntFallenDx = 1000;
inline constexpr uint16_t kHuntBossTroops = 3;

class HuntGround {
 public:
  using Clock = RoadFight::Clock;
  HuntGround() = default;
  explicit HuntGround(uint32_t hunter) : hunter_(hunter) {}
  // The pushes a request brings: the ground's arrival on the hunter's 3003, and the fights.
  std::vector<FightPush> OnRequest(uint16_t code, const Bytes& request, Clock::time_point now);
  std::vector<FightPush> Due(Clock::time_point now);
  // True while a monster's return is still to come.
  bool Timed() const {
    for (const RoadFight& f : fights_)
      if (f.Timed()) return true;
    return false;
  }

 private:
  uint32_t hunter_ = 0;
  bool active_ = false;
  std::vector<RoadFight> fights_;
};

// The 4018 payload that brings the ground into view around a player standing at (x, y).
Bytes HuntGroundArrival(int32_t x, int32_t y);

}  // namespace testpeer
