// The sample road's fight (see road_fight.h).

#include "tools/testpeer/road_fight.h"

#include "tools/testpeer/world_presence.h"

namespace testpeer {
namespace {

constexpr uint16_t kReady = 3003, kAttackRequest = 3198, kCastRequest = 3199;
constexpr uint16_t kAttack = 4010, kCast = 4011, kStartMagic = 4012, kHurt = 4014, kDie = 4015, kIn = 4018;
// Least lengths accepted, longer requests pass too; they keep the reads below, which reach byte 15
// at most, inside the request.
constexpr size_t kAttackRequestBytes = 14, kCastRequestBytes = 28;
constexpr uint8_t kAttackSpeed = 10;
constexpr uint32_t kCastMs = 500;

// Reads four bytes, lowest first; the caller must have checked that they exist from `at` on.
uint32_t FightGet32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
// Appends the low `bytes` bytes of v, lowest first, and drops the rest, so a payload must be built
// in field order.
void Add(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<FightPush> RoadFight::OnRequest(uint16_t code, const Bytes& request, Clock::time_point now) {
  // Handled before the dead check, so the player is recorded even while the passer-by lies fallen;
  // its health is left as it is.
  if (code == kReady && request.size() >= 4) {
    player_ = FightGet32(request, 0);
    return {};
  }
  if (player_ == 0 || dead_) return {};
  if (code == kAttackRequest && request.size() >= kAttackRequestBytes && FightGet32(request, 4) == foe_) {
    Bytes attack;
    Add(attack, player_, 4);
    Add(attack, foe_, 4);
    Add(attack, kAttackSpeed, 1);
    return Hit(kFightAttackDamage, {{kAttack, attack}}, now);
  }
  if (code == kCastRequest && request.size() >= kCastRequestBytes && FightGet32(request, 12) == foe_) {
    const uint32_t magic = FightGet32(request, 4);
    const uint32_t level = static_cast<uint32_t>(request[8] | (request[9] << 8));
    Bytes cast;
    Add(cast, player_, 4);
    Add(cast, foe_, 4);
    Add(cast, static_cast<uint32_t>(x_), 4);
    Add(cast, static_cast<uint32_t>(y_), 4);
    Add(cast, kCastMs, 4);
    Add(cast, magic, 4);
    Bytes start;
    Add(start, player_, 4);
    Add(start, magic, 2);
    Add(start, level, 2);
    Add(start, foe_, 4);
    Add(start, static_cast<uint32_t>(x_), 4);
    Add(start, static_cast<uint32_t>(y_), 4);
    Add(start, 1, 1);  // success
    Add(start, 0, 1);  // the cooldown starts
    Add(start, 1, 1);  // one hit
    Add(start, 0, 1);  // plain numbers with critical marks
    Add(start, foe_, 4);
    Add(start, static_cast<uint32_t>(kFightCastDamage), 4);
    Add(start, 0, 4);
    Add(start, 0, 1);
    return Hit(kFightCastDamage, {{kCast, cast}, {kStartMagic, start}}, now);
  }
  return {};
}

// Appends the outcome to the pushes handed in, so the attack or cast goes out before its hurt or
// death. Three attacks take the health from 100 to 65, 30 and -5, and the last ends in the death
// branch.
std::vector<FightPush> RoadFight::Hit(int32_t damage, std::vector<FightPush> out, Clock::time_point now) {
  health_ -= damage;
  if (health_ > 0) {
    Bytes hurt;
    Add(hurt, foe_, 4);
    Add(hurt, player_, 4);
    Add(hurt, static_cast<uint32_t>(damage), 4);
    Add(hurt, static_cast<uint32_t>(x_), 4);
    Add(hurt, static_cast<uint32_t>(y_), 4);
    Add(hurt, 0, 1);
    Add(hurt, 0, 1);
    // Health lies between 1 and kFightHealth here, so the percentage fits one byte: 65 points left
    // give 65.
    Add(hurt, static_cast<uint32_t>(health_ * 100 / kFightHealth), 1);
    out.push_back({kHurt, hurt});
    return out;
  }
  // Health() then reports 0 and not the overshoot, while the death message still carries the full
  // damage.
  health_ = 0;
  dead_ = true;
  returnAt_ = now + std::chrono::milliseconds(kFightReturnMs);
  Bytes die;
  Add(die, foe_, 4);
  Add(die, player_, 4);
  Add(die, static_cast<uint32_t>(damage), 4);
  Add(die, static_cast<uint32_t>(x_), 4);
  Add(die, static_cast<uint32_t>(y_), 4);
  Add(die, 0, 1);
  out.push_back({kDie, die});
  // The rewards build on standing_ as SetStanding last left it; nothing here adds the gain to it.
  for (FightPush& p : RoadFightRewards(player_, foe_, standing_)) out.push_back(std::move(p));
  return out;
}

std::vector<FightPush> RoadFight::Due(Clock::time_point now) {
  // Clearing dead_ below sends the return once and reopens the fight; later calls give nothing
  // until the next death.
  if (!dead_ || now < returnAt_) return {};
  dead_ = false;
  health_ = kFightHealth;
  // A fallen passer-by has left the client's view: it comes back into view where it fell, whole.
  Bytes back;
  Add(back, 1, 2);
  const Bytes record = MakeWorldCharacter(foe_, x_, y_, 1, 1, body_, 2, name_);
  back.insert(back.end(), record.begin(), record.end());
  return {{kIn, back}};
}

}  // namespace testpeer
