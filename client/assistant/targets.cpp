// What the assistant knows about targets: the world hooks that keep its maps of contested
// targets, bosses and fallen players, the target searches and tests, the hunting rectangle and
// the cast and attack orders it gives.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "client/assistant/combat.h"
#include "client/assistant/combat_world.h"
#include "client/net/frame.h"
#include "client/tables/cooldowns.h"
#include "client/tables/magic_table.h"
#include "client/tables/relation.h"
#include "client/tables/rules.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/orders.h"
#include "client/world/presence_neighbours.h"
#include "client/world/scene_runner.h"
#include "client/world/walk_grid.h"
#include "client/world/world_objects.h"
#include "client/world/world_requests.h"

using namespace assistworld;

namespace {

constexpr std::int32_t kBossBlockRange = 2560;
// Half an hour, counted on the clock of Assist_NowSeconds.
constexpr std::int32_t kRespawnSeconds = 1800;
constexpr std::int32_t kHelpRange = 768;
constexpr std::size_t kWeaponWord = 2897;

// While this is null the system time is used; a test sets it to control when boss sightings
// expire.
std::int64_t (*g_targets_seconds_clock)() = nullptr;

// Calls fn(handle, object, record) for every used entry of the world character table whose
// object exists, in table order, until fn answers true; answers that handle or 0.
template <typename Fn>
ObjectHandle TargetsWalkTable(Fn fn) {
  // The handles are gathered before fn runs, so a callback that changes the table cannot disturb
  // the iteration. Each handle is resolved again afterwards, and one whose object has gone by then
  // is skipped.
  std::vector<ObjectHandle> handles;
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) handles.push_back(h);
  for (ObjectHandle h : handles) {
    SceneObject* o = Obj_FromHandle(h);
    const WorldCharacter* r = AwRecordOf(o);
    if (o == nullptr || r == nullptr) continue;
    if (fn(h, o, r)) return h;
  }
  return 0;
}

// An enemy the searches may count: shown, may be attacked, not dying.
bool TargetsIsFightable(ObjectHandle h, SceneObject* o) {
  // Magic 0 asks for the plain attack relation. The searches for players to help use the same test
  // the other way round and want 0.
  return !(o->stateFlags & kAwObjHidden) && Assist_EvalTargetWithSkill(h, 0) != 0 && !AwIsDying(o);
}

const WorldCharacter* OwnRecord() {
  SceneObject* own = AwOwnObject();
  // Without a scene object for the own character, its record from the game state still lets
  // relations be judged.
  return own != nullptr ? AwRecordOf(own) : World_GetOwnCharacterHead();
}

std::int32_t RelationOf(ObjectHandle handle, std::int32_t actionKind) {
  SceneObject* o = Obj_FromHandle(handle);
  // Anything that cannot be judged, be it a stale handle, an object that is no character or a
  // missing record, answers 0, the same as a target that may not be acted on.
  if (!AwIsCharacterObject(o)) return 0;
  const WorldCharacter* target = AwRecordOf(o);
  const GameState* g = State_GetGameState();
  if (target == nullptr || g == nullptr) return 0;
  std::int32_t option = 0;
  // Copied byte by byte, so the field's position in the structure need not be aligned for a 32-bit
  // read.
  std::memcpy(&option, reinterpret_cast<const std::uint8_t*>(g) + offsetof(GameState, unknown115663), sizeof option);
  return Tbl_CheckRelation(OwnRecord(), target, actionKind, g->warSwitch, option, World_GetStageCode());
}

}  // namespace

std::int64_t Assist_NowSeconds() {
  return g_targets_seconds_clock != nullptr ? g_targets_seconds_clock() : static_cast<std::int64_t>(std::time(nullptr));
}
void Assist_SetSecondsClockForTest(std::int64_t (*clock)()) { g_targets_seconds_clock = clock; }

void Assist_InitTargetWords() {
  AssistRuntime& run = AwRun();
  run.eliteWords.SetMode(1);
  run.bossNameWords.SetMode(1);
  // FindEnemy passes over characters in whose name IsElite finds this word, so it has to be added
  // before the searches run.
  run.eliteWords.Add(os::Big5("精銳").c_str(), 0, 0);
}

std::int32_t Assist_GetTargetId() { return AwSettings().siegeTargetId; }

// ---- hooks --------------------------------------------------------------------------------

void Assist_OnObjectGone(std::int32_t id, std::int32_t leftView) {
  AssistRuntime& run = AwRun();
  run.contestedTargets.erase(id);
  run.watchedTargets.erase(id);
  if (auto it = run.bossSightings.find(id); it != run.bossSightings.end()) {
    // A boss that goes is kept as a place to avoid: handle 0 marks it as waiting and the time says
    // until when. Gone at second 1000, it counts until 2800, and then Assist_IsNearBossSighting
    // drops it.
    it->second.respawnTime = Assist_NowSeconds() + kRespawnSeconds;
    it->second.handle = 0;
    // The object may already have been removed, in which case the position that Assist_TrackBoss
    // stored remains.
    if (SceneObject* o = World_FindCharacterObject(id)) {
      it->second.x = o->x;
      it->second.y = o->y;
    }
  }
  // Only a player who did not merely leave the view is taken as fallen. State 1 means still to be
  // helped, and FindFallenPlayer looks at no other state.
  if (leftView != 0) run.deadPlayers.erase(id);
  else if (AwIsPlayerId(id)) run.deadPlayers[id] = 1;
}

void Assist_OnAttackSeen(std::int32_t attackerId, std::int32_t targetId) {
  AssistRuntime& run = AwRun();
  if (attackerId == AwOwnId()) {
    // Bit 0x4 marks the target as the player's own fight, and only for the locked target. The
    // operator creates a missing entry with 0 first, so the bit can be set directly.
    if (targetId != 0 && static_cast<std::uint32_t>(targetId) == run.lockedTarget) run.contestedTargets[targetId] |= 0x4;
    return;
  }
  SceneObject* attacker = World_FindCharacterObject(attackerId);
  if (attacker != nullptr && World_FindSoldierByObject(attacker, nullptr) != nullptr) return;
  // Once a target carries the own-fight bit, attacks by others no longer mark it.
  if (auto it = run.contestedTargets.find(targetId); it != run.contestedTargets.end() && (it->second & 0x4)) return;
  const AssistSettings& s = AwSettings();
  // With both options set, attacks by others leave no mark, so their targets stay open to
  // FindEnemy, which passes over every target that has an entry in this map.
  if ((s.optionWord & 0x8u) && (s.optionWord & 0x80u)) return;
  run.contestedTargets[targetId] |= 0x1;
}

void Assist_NoteAttacker(std::uint32_t attackerHandle, std::int32_t attackerId) {
  AssistRuntime& run = AwRun();
  if (run.lockedTarget != 0) {
    // A lock on something no longer in the world is released here and the new attacker noted.
    // While the locked target is itself the last attacker, a newcomer does not displace it.
    if (!AwInWorld(static_cast<std::int32_t>(run.lockedTarget))) run.lockedTarget = 0;
    else if (static_cast<std::int32_t>(run.lockedTarget) == run.lastAttackerId) return;
  }
  run.lastAttacker = attackerHandle;
  run.lastAttackerId = attackerId;
}

void Assist_TrackBoss(std::int32_t id) {
  SceneObject* o = World_FindCharacterObject(id);
  if (o == nullptr) return;
  // A handle other than 0 marks the boss as present. The whole entry is replaced, so a boss that
  // shows up again ends its own waiting time.
  AwRun().bossSightings[id] = AssistBossSighting{0, o->x, o->y, Obj_GetHandle(o)};
}

void Assist_MarkCaster(std::int32_t targetId) {
  // State 2 takes the player out of the search for someone to help. Only a player already listed
  // is changed; none is added.
  if (auto it = AwRun().deadPlayers.find(targetId); it != AwRun().deadPlayers.end()) it->second = 2;
}

std::int32_t Assist_CheckLockedTarget() {
  AssistRuntime& run = AwRun();
  if (run.lockedTarget == 0) return 1;
  SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(run.lockedTarget));
  if (o != nullptr && !AwIsDying(o)) return 0;
  // The fight is over, so its mark goes too and the id no longer counts as contested. The lock
  // itself is left as it is; the answer 1 tells the caller that there is no live target.
  run.contestedTargets.erase(static_cast<std::int32_t>(run.lockedTarget));
  return 1;
}

ObjectHandle Assist_GetLastAttacker() {
  AssistRuntime& run = AwRun();
  SceneObject* o = Obj_FromHandle(run.lastAttacker);
  if (o != nullptr && !AwIsDying(o)) return run.lastAttacker;
  // Only the handle is forgotten. lastAttackerId keeps its value and is still compared in
  // Assist_NoteAttacker.
  run.lastAttacker = 0;
  return 0;
}

// ---- searches -----------------------------------------------------------------------------

namespace {

ObjectHandle FindFallenPlayer(bool partyOnly, SceneObject* own) {
  // The state is taken by reference, so setting it to 2 writes a player off in the map itself. The
  // first player who passes is the answer, not the nearest.
  for (auto& [id, state] : AwRun().deadPlayers) {
    if (state != 1) continue;
    SceneObject* o = World_FindCharacterObject(id);
    if (o == nullptr) {
      state = 2;
      continue;
    }
    if (partyOnly && State_GetPartyIndex(id) == 0) continue;
    const WorldCharacter* r = AwRecordOf(o);
    // A player without this state bit is only skipped and stays at state 1, as is one out of range
    // or out of reach, so a later search looks again.
    if (r != nullptr && !(r->stateFlags & 0x800u)) continue;
    if (AwDistance(own, o) > kHelpRange) continue;
    const ObjectHandle h = Obj_GetHandle(o);
    // A player who may be attacked is no one to help and is written off for good rather than
    // tested again each time.
    if (Assist_EvalTargetWithSkill(h, 0) != 0) {
      state = 2;
      continue;
    }
    if (Assist_CanReach(o, 3)) return h;
  }
  return 0;
}

ObjectHandle FindWoundedPlayer(bool partyOnly, SceneObject* own) {
  const std::int32_t limit = AwSettings().reviveHpLimit;
  return TargetsWalkTable([&](ObjectHandle h, SceneObject* o, const WorldCharacter* r) {
    if (AwIsNpcId(r->id)) return false;
    if (partyOnly && State_GetPartyIndex(r->id) == 0) return false;
    // Both limits are inclusive, and the first match in table order is taken, not the player with
    // the least health.
    return r->hpPercent <= limit && AwDistance(own, o) <= kHelpRange && Assist_EvalTargetWithSkill(h, 0) == 0 &&
           Assist_CanReach(o, 3) != 0;
  });
}

bool IsElite(const WorldCharacter* r) {
  const std::string name = AwFixedName(r->name, sizeof r->name);
  return AwRun().eliteWords.FindInText(name.c_str()) != 0;
}

ObjectHandle FindEnemy(SceneObject* own) {
  const AssistSettings& s = AwSettings();
  ObjectHandle best = 0;
  // Larger than the distances expected, so the first enemy that passes is taken and only a nearer
  // one replaces it.
  std::int32_t bestDistance = 6000000;
  TargetsWalkTable([&](ObjectHandle h, SceneObject* o, const WorldCharacter* r) {
    // The unary plus makes a copy of the id, because count takes its key by reference and a
    // reference cannot be bound to a packed field.
    if (!AwIsNpcId(r->id) || AwRun().contestedTargets.count(+r->id) != 0) return false;
    if (!TargetsIsFightable(h, o) || Assist_IsOutsideArea(o)) return false;
    const std::int32_t d = AwDistance(own, o);
    // Farther candidates drop out before the costlier tests. At equal distance the earlier one in
    // the table is kept.
    if (d >= bestDistance) return false;
    // Flag 0 also counts the places where a gone boss is still awaited, not only bosses that are
    // present.
    if ((s.optionWord3 & 0x80u) && Assist_IsNearBossSighting(0, o, kBossBlockRange) != 0) return false;
    if ((s.optionWord3 & 0x1000000u) && !Assist_IsListedBoss(r)) return false;
    if (IsElite(r) || !Assist_CanReach(o, 8)) return false;
    // Set only after every test has passed, so a near enemy that cannot be reached does not hide a
    // farther one that can. Answering false keeps the walk going to the end of the table.
    best = h;
    bestDistance = d;
    return false;
  });
  return best;
}

}  // namespace

bool Assist_IsElite(const WorldCharacter* record) { return record != nullptr && IsElite(record); }

ObjectHandle Assist_FindTarget(std::int32_t type) {
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return 0;
  // Types 1 and 6 look at all players, 2 and 7 only at party members. Any type not named here
  // searches for an enemy.
  if (type == 1 || type == 2) return FindFallenPlayer(type == 2, own);
  if (type == 6 || type == 7) return FindWoundedPlayer(type == 7, own);
  return FindEnemy(own);
}

// Answers the handle of a boss that is present, or 1 for the place of one that is awaited. A flag
// other than 0 leaves the awaited places out.
std::uint32_t Assist_IsNearBossSighting(std::int32_t flag, SceneObject* object, std::int32_t range) {
  if (object == nullptr) return 0;
  const std::int64_t t = Assist_NowSeconds();
  // Expired entries are collected and erased after the loop, since erasing the current one inside
  // it would invalidate the iteration.
  std::vector<std::int32_t> expired;
  std::uint32_t found = 0;
  for (const auto& [id, sighting] : AwRun().bossSightings) {
    if (sighting.handle != 0) {
      SceneObject* boss = Obj_FromHandle(sighting.handle);
      if (boss != nullptr && AwDistance(boss, object) <= range) {
        found = sighting.handle;
        break;
      }
    } else if (t >= sighting.respawnTime) {
      expired.push_back(id);
    } else if (flag == 0) {
      // Computed in double because the squares can exceed 32 bits: a difference of 50000 already
      // gives 2500000000.
      const double dx = double(sighting.x) - object->x, dy = double(sighting.y) - object->y;
      if (dx * dx + dy * dy <= double(range) * range) {
        found = 1;
        break;
      }
    }
  }
  for (std::int32_t id : expired) AwRun().bossSightings.erase(id);
  return found;
}

// Flag 1 restricts the answer to bosses that are present, so the result is 0 or a handle and not
// the placeholder 1.
std::uint32_t Assist_BossSightingNear(std::int32_t range) { return Assist_IsNearBossSighting(1, AwOwnObject(), range); }

std::int32_t Assist_CountTargetsWithin(std::int32_t distance) {
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return 0;
  std::int32_t n = 0;
  TargetsWalkTable([&](ObjectHandle h, SceneObject* o, const WorldCharacter*) {
    if (TargetsIsFightable(h, o) && AwDistance(own, o) < distance) ++n;
    return false;
  });
  return n;
}

std::int32_t Assist_CountAreaTargets() {
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return 0;
  const std::int32_t minimum = AwSettings().areaSkillAMinTargets;
  std::int32_t n = 0;
  TargetsWalkTable([&](ObjectHandle h, SceneObject* o, const WorldCharacter*) {
    // From the minimum on, each further enemy replaces areaTarget. With a minimum of 3 and five in
    // range, the fifth one stays. With fewer than the minimum the old value is kept, so the
    // returned count has to be checked before areaTarget is used.
    if (TargetsIsFightable(h, o) && AwDistance(own, o) < 192 && ++n >= minimum) AwRun().areaTarget = h;
    return false;
  });
  return n;
}

std::int32_t Assist_IsListedBoss(const void* characterRecord) {
  if (characterRecord == nullptr) return 0;
  AssistRuntime& run = AwRun();
  const AssistSettings& s = AwSettings();
  const std::uint16_t sum = static_cast<std::uint16_t>(Net_Checksum16(0, s.bossNames, sizeof s.bossNames));
  // The word list is rebuilt only when the checksum of the raw name fields has changed, which
  // spares the work on the many calls FindEnemy can make.
  if (sum != run.bossNamesChecksum) {
    run.bossNamesChecksum = sum;
    run.bossNameWords.Clear();
    for (const auto& name : s.bossNames) run.bossNameWords.Add(AwFixedName(name, sizeof name).c_str(), 0, 0);
  }
  const auto* r = static_cast<const WorldCharacter*>(characterRecord);
  const std::string name = AwFixedName(r->name, sizeof r->name);
  return !name.empty() && run.bossNameWords.Find(name.c_str()) != 0 ? 1 : 0;
}

std::int32_t Assist_IsOutsideArea(SceneObject* object) {
  // No object counts as outside, so callers pass it over. The borders themselves belong to the
  // area.
  if (object == nullptr) return 1;
  const AssistRuntime& run = AwRun();
  return object->x < run.areaMinX || object->x > run.areaMaxX || object->y < run.areaMinY || object->y > run.areaMaxY
             ? 1
             : 0;
}

void Assist_SetArea(std::int32_t margin, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const std::int32_t w = Path_GetGridWidth() * kAwCell, h = Path_GetGridHeight() * kAwCell;
  AssistRuntime& run = AwRun();
  // The margin keeps the area from shrinking into a strip at the map's edge. With a width of 10000
  // and a margin of 500, x from 9800 to 9900 becomes 9500 to 9900, and 100 to 200 becomes 100 to
  // 500.
  run.areaMinX = std::min(w - margin, x1);
  run.areaMaxY = std::max(margin, y2);
  run.areaMaxX = std::max(margin, x2);
  run.areaMinY = std::min(h - margin, y1);
}

// ---- tests of targets and skills ------------------------------------------------------------

std::int32_t Assist_EvalTargetWithSkill(ObjectHandle handle, std::int32_t magic) {
  // Magic 0 and an unknown magic both fall back to action kind 0, the plain attack relation.
  const MagicRecord* m = magic != 0 ? Tbl_GetMagicRecord(magic) : nullptr;
  return RelationOf(handle, m != nullptr ? m->targetType : 0);
}

std::int32_t Assist_EvalTargetWithSkill(std::int32_t id) {
  const ObjectHandle h = World_FindCharacterHandle(id);
  return h != 0 ? Assist_EvalTargetWithSkill(h, 0) : 0;
}

std::int32_t Assist_CanAttackWithSkill121(ObjectHandle handle) {
  const MagicRecord* m = Tbl_GetMagicRecord(121);
  // The magic's own target type counts only if its top effect bit is set, the same bit that makes
  // Assist_CastSkillAt set an attack target. Otherwise the plain relation is asked.
  return RelationOf(handle, m != nullptr && (m->effect.kinds & 0x80000000u) ? m->targetType : 0);
}

std::int32_t Assist_CanCastSkill(std::int32_t magic, std::int32_t level) {
  const std::uint32_t flags = World_GetPlayerFlags() & 0xFFu;
  // This flag blocks every magic, while 0x10 and 0x20 below block only type 0x1 and type 0x2.
  if (flags & 0x2u) return 0;
  const MagicRecord* m = Tbl_GetMagicRecord(magic);
  if (m == nullptr) return 0;
  const bool special = magic == 78 || magic == 85 || magic == 402 || magic == 404 || magic == 447;
  const GameState* g = State_GetGameState();
  std::int32_t cost = 0;
  if (g != nullptr) {
    // The cost falls with mind and constitution (base plus bonus), as the world's checks price it.
    const std::int32_t mind = g->own.attributeBase[2] + static_cast<std::int16_t>(g->own.attributeBonus[2]);
    // The bonus is read as a signed 16-bit value, so a penalty lowers the sum: 0xFFFE counts as
    // -2.
    const std::int32_t con = g->own.attributeBase[3] + static_cast<std::int16_t>(g->own.attributeBonus[3]);
    cost = World_ComputeSkillValue(magic, level, g->skillLevels, mind, con, nullptr);
  }
  // The type bits are tested in order, so a magic with both 0x1 and 0x2 is treated as the first
  // kind and needs no fitting weapon.
  if (m->type & 0x1u) {
    if (flags & 0x10u) return 0;
    // The five magics listed above are paid from the skill gauge instead of MP.
    if (special) return AwSkillGauge() >= cost ? 1 : 0;
    return World_GetPlayerMp() >= cost ? 1 : 0;
  }
  if (m->type & 0x2u) {
    if (flags & 0x20u) return 0;
    std::uint16_t weapon = 0;  // the carried weapon's code (game-state word 2897)
    if (g != nullptr) std::memcpy(&weapon, reinterpret_cast<const std::uint8_t*>(g) + kWeaponWord, sizeof weapon);
    if (weapon == 0 || !Tbl_ItemFitsMagic(weapon, m)) return 0;
    return AwSkillGauge() >= cost ? 1 : 0;
  }
  // Of the magics with neither bit, those with 0x4 cannot be cast, and the rest need neither
  // points nor a weapon.
  return (m->type & 0x4u) ? 0 : 1;
}

std::int32_t Assist_IsSkillCoolingDown(std::int32_t magic) {
  return Tbl_IsCooldownRunning(magic) != 0 || Tbl_UseMagicCooldown(magic, AwOwnId(), 0) != 0 ? 1 : 0;
}

std::int32_t Assist_ListNearbyMonsterNames(char* buffer, std::int32_t count, std::int32_t size) {
  if (buffer == nullptr || count <= 0 || size <= 0) return 0;
  std::memset(buffer, 0, static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
  std::vector<std::int32_t> seen;
  std::int32_t n = 0;
  TargetsWalkTable([&](ObjectHandle h, SceneObject* o, const WorldCharacter* r) {
    if (!AwIsNpcId(r->id) || (o->stateFlags & kAwObjHidden)) return false;
    const std::int32_t body = r->bodyCode;  // a packed field: compared by value
    if (std::find(seen.begin(), seen.end(), body) != seen.end()) return false;
    // Noted before the relation test, so each body code is judged once, by the first shown
    // character that has it.
    seen.push_back(body);
    if (Assist_EvalTargetWithSkill(h, 0) == 0) return false;
    Tbl_GetCharacterName(body, buffer + static_cast<std::size_t>(n) * static_cast<std::size_t>(size), size);
    // Answering true stops the walk once all rows are filled, which keeps the next name from being
    // written past the buffer.
    return ++n >= count;
  });
  return n;
}

// ---- orders -------------------------------------------------------------------------------

std::int32_t Assist_CastSkillAt(std::int32_t magic, std::int32_t level, std::int32_t targetId, std::int32_t x,
                                std::int32_t y) {
  SceneObject* own = AwOwnObject();
  const MagicRecord* m = Tbl_GetMagicRecord(magic);
  // The answer 0 means not cast because the way is blocked, after a step towards the spot if the
  // option allows it. -1 means the magic or the target does not fit, and 1 that the order was
  // given.
  if (own == nullptr || !Assist_IsLineWalkable(own->x, own->y, x, y)) {
    if (AwSettings().optionWord & 0x800000u) {
      Assist_MoveNear(x, y);
      if (m != nullptr)
        AwSay(1, "%s->技能中有障礙物X:%d, Y:,%d,執行躲避障礙", {Tbl_GetMagicNameText(magic), x / kAwCell, y / kAwCell});
    }
    return 0;
  }
  if (m == nullptr) return -1;
  if (m->targetSelectType == 1) {
    SceneObject* target = AwObjectOf(targetId);
    if (target == nullptr || Assist_EvalTargetWithSkill(Obj_GetHandle(target), magic) == 0) return -1;
  } else {
    // A magic that does not select a target goes by position alone, so an id passed along must not
    // reach the order.
    targetId = 0;
  }
  // The flags apply to the order given between this call and the reset to 0. Without the reset
  // they would still be set for later actions.
  Msg_SetActionFlags(kAwMoveFlags);
  World_RearmScriptTimer();
  World_SetCastOrder(targetId, x, y, magic, level);
  Msg_SetActionFlags(0);
  if (m->effect.kinds & 0x80000000u) World_SetAttackTarget(targetId);
  return 1;
}

void Assist_AttackOrder(std::int32_t targetId) {
  if (AwSettings().optionWord2 & 0x2000u) return;
  Msg_SetActionFlags(kAwMoveFlags);
  World_RearmScriptTimer();
  World_SetAttackOrder(targetId);
  Msg_SetActionFlags(0);
  // Set after the flags are back at 0, in the same sequence as in Assist_CastSkillAt.
  World_SetAttackTarget(targetId);
}
