#pragma once
// The sample road's fight (directive `road-fight`): the passer-by can be attacked and hurt by
// the player's attacks (3198) and casts (3199), dies and returns a few seconds later. The
// server's side only: it answers each request at once with what the game server decides and
// shows (4010 attack, 4011 cast, 4012 the magic with its hit, 4014 hurt, 4015 death) and later,
// from the serving loop, brings the passer-by back: a fallen passer-by has left the client's
// view, so it comes back into view where it fell, whole (4018 with its record). Deterministic: every attack hits for kFightAttackDamage,
// every cast for kFightCastDamage, and the passer-by has kFightHealth points.
//
// What the player earns for the defeat comes from RoadFightRewards (road_fight_rewards.cpp),
// the one place that decides it; its pushes follow the death message.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr std::int32_t kFightHealth = 100;
inline constexpr std::int32_t kFightAttackDamage = 35;
inline constexpr std::int32_t kFightCastDamage = 50;
inline constexpr std::int32_t kFightReturnMs = 5000;

// What the server keeps of the player that the fight's reward adds to, or that its gains notice
// repeats: the money (the purse), the experience, the skill points (the record's merit) and the
// shout points.
struct RoadStanding {
  std::uint32_t money = 0, experience = 0;
  std::uint16_t skillPoints = 0, shoutPoints = 0;
};
struct FightPush {
  uint16_t code = 0;
  Bytes payload;
};

// The messages that follow the passer-by's defeat by the player (appended after 4015); `before`
// is what the player has before the reward.
std::vector<FightPush> RoadFightRewards(uint32_t playerId, uint32_t defeatedId, const RoadStanding& before);

class RoadFight {
 public:
  using Clock = std::chrono::steady_clock;
  // `foe` is the passer-by's id, (x, y) where it stands when it is hit.
  RoadFight(uint32_t foe, int32_t x, int32_t y, uint16_t body = 12, std::string name = {})
      : foe_(foe), x_(x), y_(y), body_(body), name_(std::move(name)) {}
  // What the server answers at once to a request (3003 names the player; 3198 and 3199 aimed at
  // the passer-by fight it). Nothing for other requests, other targets or a dead passer-by.
  std::vector<FightPush> OnRequest(uint16_t code, const Bytes& request, Clock::time_point now);
  // The player's money, experience and points as the server keeps them, which a reward adds to.
  void SetStanding(const RoadStanding& standing) { standing_ = standing; }
  // The passer-by's return once its time has come.
  std::vector<FightPush> Due(Clock::time_point now);
  // True while the return is still to come.
  bool Timed() const { return dead_; }
  int32_t Health() const { return health_; }

 private:
  std::vector<FightPush> Hit(int32_t damage, std::vector<FightPush> out, Clock::time_point now);
  uint32_t foe_;
  int32_t x_, y_;
  uint16_t body_;
  std::string name_;
  uint32_t player_ = 0;
  RoadStanding standing_;
  int32_t health_ = kFightHealth;
  bool dead_ = false;
  Clock::time_point returnAt_{};
};

}  // namespace testpeer
