// The sample road's hunting ground (see hunt_ground.h).

#include "tools/testpeer/hunt_ground.h"

#include <string>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"
#include "tools/testpeer/world_presence.h"

namespace testpeer {
namespace {

constexpr uint16_t kHuntReady = 3003;
constexpr uint16_t kHuntMonsterBody = 12;
constexpr uint32_t kHuntDeadFlag = 0x4000000u;
constexpr size_t kHuntMarkerAt = 12, kHuntTroopsAt = 13, kHuntFlagsAt = 0;

struct HuntFoe {
  uint32_t id;
  int32_t x;
  const char* name;
};
constexpr HuntFoe kHuntFoes[] = {
    {kHuntMonsterId, kHuntMonsterX, "山賊"},
    {kHuntEliteId, kHuntEliteX, "精銳山賊"},
    {kHuntBossId, kHuntBossX, "山賊王"},
};

void HuntAppend(Bytes& out, const Bytes& record) { out.insert(out.end(), record.begin(), record.end()); }

}  // namespace

Bytes HuntGroundArrival(int32_t x, int32_t y) {
  // The braces make two bytes, 4 and 0, not four zeros: a little-endian count of the records that
  // follow, three monsters and the fallen player. It must change with kHuntFoes.
  Bytes out{4, 0};
  for (const HuntFoe& f : kHuntFoes) {
    Bytes r = MakeWorldCharacter(f.id, f.x, kHuntY, 1, 1, kHuntMonsterBody, 2, os::Big5(f.name));
    if (f.id == kHuntBossId) {
      r[kHuntMarkerAt] = 1;
      r[kHuntTroopsAt] = static_cast<uint8_t>(kHuntBossTroops);
      r[kHuntTroopsAt + 1] = 0;
    }
    HuntAppend(out, r);
  }
  Bytes fallen = MakeWorldCharacter(kHuntFallenId, x + kHuntFallenDx, y, 1, 0, kHuntMonsterBody, 2, os::Big5("旅人"));
  // The flag is merged with OR so bits already in the record stay. Only the top byte changes here,
  // by 0x4000000 >> 24 = 4.
  for (int i = 0; i < 4; ++i) fallen[kHuntFlagsAt + static_cast<size_t>(i)] |= static_cast<uint8_t>(kHuntDeadFlag >> (8 * i));
  HuntAppend(out, fallen);
  return out;
}

std::vector<FightPush> HuntGround::OnRequest(uint16_t code, const Bytes& request, Clock::time_point now) {
  std::vector<FightPush> out;
  // active_ lets the ground arrive once per HuntGround; a second 3003 would otherwise add every
  // fight again.
  if (code == kHuntReady && request.size() >= 4 && !active_) {
    uint32_t player = 0;
    for (int i = 0; i < 4; ++i) player |= static_cast<uint32_t>(request[static_cast<size_t>(i)]) << (8 * i);
    // A default-built ground has hunter 0 and must not match a request that names id 0.
    if (player != hunter_ || hunter_ == 0) return out;
    active_ = true;
    for (const HuntFoe& f : kHuntFoes) fights_.emplace_back(f.id, f.x, kHuntY, kHuntMonsterBody, os::Big5(f.name));
    out.push_back({4018, HuntGroundArrival(kRoadStartX, kRoadStartY)});
  }
  // The fights also see the 3003 that created them, after the arrival push, and each one gets
  // every request and picks out its own.
  for (RoadFight& f : fights_)
    for (FightPush& p : f.OnRequest(code, request, now)) out.push_back(std::move(p));
  return out;
}

std::vector<FightPush> HuntGround::Due(Clock::time_point now) {
  std::vector<FightPush> out;
  for (RoadFight& f : fights_)
    for (FightPush& p : f.Due(now)) out.push_back(std::move(p));
  return out;
}

}  // namespace testpeer
