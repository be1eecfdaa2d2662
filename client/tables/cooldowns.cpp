// Cooldowns of the player's own items and magics (see cooldowns.h).

#include "client/tables/cooldowns.h"

#include <algorithm>

#include "client/tables/client_utils.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "engine/platform/platform.h"
#include "engine/resource/draw_requests.h"

// Starts, tests and draws the group cooldowns of the player's items and magics, all kept in the
// one map from App_GetCooldownMap. A use looks up the record, picks the ordinary or war pair of
// group and length, and then either stores an entry or tests the one there. The icon shade takes
// the same route to a group and turns the elapsed share into a shape number. Nothing sweeps the
// map here: an entry that has run out is removed when a test or a shade request next meets it.
std::int32_t Boot_GetSystemShape(std::int32_t index);

std::int32_t World_GetPlayerId();

namespace {

// Looks up with find, so asking about an unknown object adds nothing to the map. The pointer goes
// into the object's vector and is void once an entry is added or erased there.
CooldownEntry* Find(std::int32_t objectId, std::int32_t group) {
  auto& map = App_GetCooldownMap();
  auto it = map.find(objectId);
  if (it == map.end()) return nullptr;
  for (CooldownEntry& e : it->second)
    if (e.group == group) return &e;
  return nullptr;
}

void Erase(std::int32_t objectId, std::int32_t group) {
  auto& map = App_GetCooldownMap();
  auto it = map.find(objectId);
  if (it == map.end()) return;
  auto& v = it->second;
  v.erase(std::remove_if(v.begin(), v.end(), [group](const CooldownEntry& e) { return e.group == group; }), v.end());
}

// The second branch handles a tick count that wrapped after the start. Tbl_SetCooldown computes
// its start with the matching formula, so the two must change together.
std::uint32_t Elapsed(const CooldownEntry& e, std::uint32_t now) {
  return now >= e.start ? now - e.start : now + (0xFFFFFFFFu - e.start);
}

// Steps 2 to 5 of a use: the pair of the column, the own id only, start or test.
std::int32_t UsePair(std::int32_t group, std::int32_t length, std::int32_t objectId, std::int32_t start) {
  // Group 0 and length 0 both mean no cooldown, and other objects' uses are never recorded or
  // blocked here.
  if (length == 0 || group == 0 || objectId != World_GetPlayerId()) return 0;
  const std::uint32_t now = Plat_GetTicks();
  // Starting does not test first: a cooldown still running is simply restarted from now.
  if (start != 0) {
    Tbl_StoreCooldown(objectId, group, static_cast<std::uint32_t>(length), now);
    return 0;
  }
  return static_cast<std::int32_t>(Tbl_TestCooldown(objectId, group, now));
}

}  // namespace

void Tbl_StoreCooldown(std::int32_t objectId, std::int32_t group, std::uint32_t length, std::uint32_t start) {
  if (CooldownEntry* e = Find(objectId, group)) {
    e->length = length;
    e->start = start;
    return;
  }
  App_GetCooldownMap()[objectId].push_back(CooldownEntry{group, length, start});
}

void Tbl_SetCooldown(std::int32_t objectId, std::int32_t group, std::uint32_t remaining, std::uint32_t length,
                     std::uint32_t now) {
  // Returns without touching an entry that may already exist for the group.
  if (remaining == 0 || remaining >= length) return;
  const std::uint32_t ran = length - remaining;
  // Dates the start back by the time already run: length 10000, remaining 4000 at tick 50000 gives
  // 44000. If now is 100 and ran is 300, the wrapped start is 0xFFFFFFFF - 200, from which Elapsed
  // gets 100 + 200 = 300 again.
  const std::uint32_t start = now >= ran ? now - ran : now + (0xFFFFFFFFu - ran);
  Tbl_StoreCooldown(objectId, group, length, start);
}

std::uint32_t Tbl_TestCooldown(std::int32_t objectId, std::int32_t group, std::uint32_t now) {
  const CooldownEntry* e = Find(objectId, group);
  if (e == nullptr) return 0;
  // Answers the full length, not the time left. An elapsed time equal to the length already counts
  // as run out.
  if (Elapsed(*e, now) < e->length) return e->length;
  Erase(objectId, group);
  return 0;
}

std::int32_t Tbl_GetCooldownShadeStep(std::int32_t objectId, std::int32_t group, std::uint32_t now,
                                      std::int32_t steps) {
  const CooldownEntry* e = Find(objectId, group);
  if (e == nullptr) return -1;
  const std::uint32_t elapsed = Elapsed(*e, now);
  // Also catches length 0, so the division below never divides by zero.
  if (elapsed >= e->length) {
    Erase(objectId, group);
    return -1;
  }
  if (steps <= 1) return -1;
  // Takes the elapsed share in 65536ths, then scales it to steps: 2500 of 10000 ms gives 16384,
  // and with 72 steps that is 18. The 64-bit product matters, as 32 bits would overflow from 65536
  // ms on.
  const std::uint64_t s = ((std::uint64_t{elapsed} * 65536u) / e->length * static_cast<std::uint64_t>(steps)) / 65536u;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(steps - 1), s));
}

std::int32_t Tbl_UseMagicCooldown(std::int32_t magic, std::int32_t objectId, std::int32_t start) {
  const MagicRecord* r = Tbl_GetMagicRecord(magic);
  if (r == nullptr) return 0;
  const bool war = App_CooldownColumn(objectId) != 0;
  return UsePair(war ? r->cdGroupWar : r->cdGroup, war ? r->cdTickWar : r->cdTick, objectId, start);
}

std::int32_t Tbl_UseItemCooldown(std::int32_t item, std::int32_t objectId, std::int32_t start) {
  const ItemRecord* r = Tbl_GetItemRecord(item);
  if (r == nullptr) return 0;
  // An item that casts a magic shares that magic's cooldown instead of its own pair, unless its
  // type has either of the two bits.
  if (r->useMagicId != 0 && r->useMagicLevel != 0 && !(r->type & 0x20004000u))
    return Tbl_UseMagicCooldown(r->useMagicId, objectId, start);
  const bool war = App_CooldownColumn(objectId) != 0;
  return UsePair(war ? r->cdGroupWar : r->cdGroup, war ? r->cdTickWar : r->cdTick, objectId, start);
}

namespace {
constexpr std::int32_t kShadeSystemShape = 25;  // "Shape\Menu\Sys\cool_0001.SHP" in the boot's list
constexpr std::uint32_t kShadeFlags = 0x60000000u, kShadeValue = 0xC0000u;

// The group of the code's column pair for the player, 0 for none.
std::int32_t ShadeGroup(std::int32_t isMagic, std::int32_t code, bool war) {
  if (isMagic == 0) {
    const ItemRecord* r = Tbl_GetItemRecord(code);
    if (r == nullptr) return 0;
    if (r->useMagicId != 0 && r->useMagicLevel != 0) {
      // Unlike Tbl_UseItemCooldown, which falls back to the item's own pair for these types, the
      // shade reports no group.
      if (r->type & 0x20004000u) return 0;
      return ShadeGroup(1, r->useMagicId, war);
    }
    // A group without a length can't be started by a use, so it is treated as no group.
    if ((war ? r->cdTickWar : r->cdTick) == 0) return 0;
    return war ? r->cdGroupWar : r->cdGroup;
  }
  const MagicRecord* m = Tbl_GetMagicRecord(code);
  if (m == nullptr || (war ? m->cdTickWar : m->cdTick) == 0) return 0;
  return war ? m->cdGroupWar : m->cdGroup;
}
}  // namespace

std::int32_t Tbl_GetCooldownShadeFor(std::int32_t isMagic, std::int32_t code, std::uint32_t now) {
  const std::int32_t player = World_GetPlayerId();
  const std::int32_t group = ShadeGroup(isMagic, code, App_CooldownColumn(player) != 0);
  if (group == 0) return -1;
  return Tbl_GetCooldownShadeStep(player, group, now, kCooldownShadeSteps);
}

void Tbl_DrawCooldownShade(std::int32_t isMagic, std::int32_t code, std::int32_t x, std::int32_t y,
                           std::int32_t plane) {
  const std::int32_t step = Tbl_GetCooldownShadeFor(isMagic, code, Plat_GetTicks());
  const std::int32_t base = Boot_GetSystemShape(kShadeSystemShape);
  if (step < 0 || base < 0) return;
  // The shapes run backwards: step 0 draws base + 71 and step 71 draws base.
  Gfx_DrawShape(kShadeFlags, x, y, base + kCooldownShadeSteps - 1 - step, plane, kShadeValue);
}
