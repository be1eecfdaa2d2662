// The assistant's own fighting routines on the target searches and orders: the range rule and
// the blink to a target, the two skill sets with their area-skill, MP and gauge rules, the
// soldiers' target orders, the next target of the strip hunt, the boss candidates and the boss
// choice of camping, the low-gauge action and the revive with its cast or item.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/combat.h"
#include "client/assistant/combat_world.h"
#include "client/net/message.h"
#include "client/tables/client_utils.h"
#include "client/tables/cooldowns.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/chat_requests.h"
#include "client/world/combat_messages.h"
#include "client/world/scene_runner.h"

using namespace assistworld;

namespace {

constexpr std::int32_t kReviveMagic = 4;
constexpr std::uint32_t kReviveRetryMs = 2000;
constexpr std::size_t kSoldierObjectAt = 37;  // a soldier entry's scene-object handle

// Magic id 0, an empty slot, fails here at once. Whether the cast itself is possible is asked
// separately through Assist_CanCastSkill, so callers can answer the two failures differently.
bool Usable(std::int32_t magic) {
  return magic >= 1 && !Assist_IsSkillCoolingDown(magic) && World_GetLearnedSkillLevel(magic) > 0;
}

// An id without a magic record stays silent, as there is no name to put into the text.
void SayNotReady(std::int32_t magic, const char* utf8) {
  if (Tbl_GetMagicRecord(magic) != nullptr) AwSay(1, utf8, {Tbl_GetMagicNameText(magic)});
}

// Targeted magics measure x only; the others both axes against their second range.
bool InRange(const MagicRecord* m, const SceneObject* t, const SceneObject* p) {
  // The division drops the remainder, so a range of 3 reaches every distance below 4 whole cells.
  const std::int32_t dx = std::abs(t->x - p->x) / kAwCell, dy = std::abs(t->y - p->y) / kAwCell;
  if (m->targetSelectType != 0) return dx <= m->attackRange;
  return dx <= m->effectRange && dy <= m->effectRange;
}

// The blink to the target when wanted, else the cast; the cast's result (the blink's counts as 0).
std::int32_t BlinkOrCast(std::int32_t magic, std::int32_t level, std::int32_t targetId, const SceneObject* t) {
  AssistRuntime& run = AwRun();
  // While blinkTarget is set no further blink is tried; Assist_ChooseBoss clears it when it takes
  // a new target. A blink that fails falls through to the ordinary cast in the same call.
  if ((AwSettings().optionWord & 0x40u) && run.blinkTarget == 0 &&
      Assist_CastSkillAt(kAwBlinkMagic, World_GetLearnedSkillLevel(kAwBlinkMagic), targetId, t->x, t->y) > 0) {
    run.blinkTarget = targetId;
    run.nextStepTime = AwNow() + 2000;
    // The 0 keeps Assist_AttackWithSkillSet2 from marking its slot as used, since only the blink
    // was cast and the skill is still owed to this target.
    return 0;
  }
  return Assist_CastSkillAt(magic, level, targetId, t->x, t->y);
}

// Steps 1 and 2 shared by both skill sets: the target and the player present, the gauge rule.
SceneObject* TargetForAttack(std::int32_t targetId) {
  AssistSettings& s = AwSettings();
  SceneObject* t = World_FindCharacterObject(targetId);
  if (t == nullptr) {
    // The target is no longer in the world, so both stored ids are cleared and later steps do not
    // keep attacking it.
    s.siegeTargetId = 0;
    s.targetHandleCopy = 0;
    return nullptr;
  }
  if (AwOwnObject() == nullptr) return nullptr;
  // The setting counts in hundreds of gauge points: a limit of 3 acts at 300 or less. When the
  // action is taken, this attack is skipped; when it answers -1, the attack goes on as usual.
  if ((s.optionWord & 0x200u) && AwSkillGauge() <= s.lowGaugeLimit * 100 && Assist_LowGaugeAction(s.lowGaugeAction) != -1)
    return nullptr;
  return t;
}

// A target without a character record gives 0, which the callers read as not cast.
std::int32_t CastSlotOn(const AssistSlot& slot, SceneObject* t) {
  const WorldCharacter* r = AwRecordOf(t);
  return r != nullptr ? Assist_CastSkillAt(slot.id, slot.extra, r->id, t->x, t->y) : 0;
}

// Area skills: answers true when one was cast.
bool TryAreaSkills() {
  const AssistSettings& s = AwSettings();
  const std::int32_t n = Assist_CountAreaTargets();
  const AssistSlot a = s.areaSkillA, b = s.areaSkillB;
  // Slot A is the gate for both area skills: unless A is filled, castable, of kind 2, off cooldown
  // and has enough targets, B is not considered either.
  if (a.extra == 0 || !Assist_CanCastSkill(a.id, a.extra) || a.kind != 2 || Assist_IsSkillCoolingDown(a.id) ||
      n < s.areaSkillAMinTargets)
    return false;
  SceneObject* t = Obj_FromHandle(AwRun().areaTarget);
  if (t == nullptr) return false;
  // B goes first only when it asks for more targets than A and has them. With minimums 3 for A and
  // 5 for B, 2 targets cast nothing, 4 cast A, and 5 try B and fall back to A if B's cast fails.
  if (s.areaSkillAMinTargets < s.areaSkillBMinTargets && n >= s.areaSkillBMinTargets && b.extra != 0 &&
      CastSlotOn(b, t) > 0)
    return true;
  return CastSlotOn(a, t) > 0;
}

std::vector<std::int32_t> OwnSoldierIds() {
  std::vector<std::int32_t> ids;
  for (std::int32_t i = 0; i < 10; ++i) {
    const std::uint8_t* entry = World_GetSoldier(i);
    if (entry == nullptr) continue;
    ObjectHandle h = 0;
    // The entry is raw bytes and the handle sits at an odd offset, so it is copied out instead of
    // read through a pointer that might be misaligned.
    std::memcpy(&h, entry + kSoldierObjectAt, sizeof h);
    if (const WorldCharacter* r = AwRecordOf(Obj_FromHandle(h))) ids.push_back(r->id);
  }
  return ids;
}

// The limit of 1280 is measured along x only. True means the target was valid and near enough; it
// is also the answer when the player has no soldiers to order.
bool GiveSoldiersTarget(std::int32_t targetId) {
  SceneObject* own = AwOwnObject();
  SceneObject* t = World_FindCharacterObject(targetId);
  if (own == nullptr || t == nullptr || AwAbsDx(t, own) > 1280) return false;
  for (std::int32_t id : OwnSoldierIds()) World_NoteSoldierAttacker(id, targetId);
  return true;
}


bool IsPartyMember(std::int32_t id) { return State_GetPartyIndex(id) > 0; }

}  // namespace

// Always answers 0. The order of the rules matters: area skills come before the MP and gauge
// minimums, so they are tried even when those would hold back a single skill. After that, option
// 0x20 decides between the first slot alone and random draws from the set.
std::int32_t Assist_AttackWithSkillSet1(std::int32_t targetId) {
  SceneObject* t = TargetForAttack(targetId);
  if (t == nullptr) return 0;
  SceneObject* p = AwOwnObject();
  const AssistSettings& s = AwSettings();
  if ((s.optionWord3 & 0x1u) && TryAreaSkills()) return 0;
  // Cross-multiplying avoids a division and its rounding: 449 of 1000 MP with a minimum of 45
  // gives 44900 < 45000 and stops, while 450 goes on. The 64-bit product cannot overflow, and a
  // minimum of 0 turns the rule off.
  if (s.minMpPercent != 0 &&
      static_cast<std::int64_t>(World_GetPlayerMp()) * 100 < static_cast<std::int64_t>(World_GetPlayerMaxMp()) * s.minMpPercent)
    return 0;
  // Below the gauge minimum the skill is replaced by a plain attack order, except for job 4, which
  // does nothing in this step.
  if (s.minGaugeToSkill != 0 && AwSkillGauge() < s.minGaugeToSkill * 100) {
    if (World_GetPlayerJob() != 4) Assist_AttackOrder(targetId);
    return 0;
  }
  if (!AwIsCharacterObject(t)) return 0;
  constexpr const char* kNotReady = "技能, %s,冷卻中或設置錯誤！";
  if (!(s.optionWord & 0x20u)) {
    const AssistSlot slot = s.skillSet1[0];
    if (!Usable(slot.id)) {
      SayNotReady(slot.id, kNotReady);
      return 0;
    }
    const MagicRecord* m = Tbl_GetMagicRecord(slot.id);
    if (m == nullptr) return 0;
    if (!Assist_CanCastSkill(slot.id, slot.extra)) {
      // A magic that cannot be cast now gives way to a plain attack only when its type has bit 0x2
      // without bit 0x1; for other types the step ends without an action.
      if (!(m->type & 0x1u) && (m->type & 0x2u)) Assist_AttackOrder(targetId);
      return 0;
    }
    // Out of range, this call only walks; the cast is left to a later call that finds the target
    // in range.
    if (!InRange(m, t, p)) Assist_MoveNear(t->x, t->y);
    else BlinkOrCast(slot.id, slot.extra, targetId, t);
    return 0;
  }
  // These are six independent draws, not a pass over the slots: one slot can come up twice and
  // another not at all, so the plain order below can be reached while a usable slot exists.
  for (std::int32_t tries = 0; tries < 6; ++tries) {
    const AssistSlot slot = s.skillSet1[App_RandomRange(0, 6)];
    if (!Usable(slot.id)) {
      SayNotReady(slot.id, kNotReady);
      continue;
    }
    if (!Assist_CanCastSkill(slot.id, slot.extra)) continue;
    const MagicRecord* m = Tbl_GetMagicRecord(slot.id);
    // A slot that is not ready only costs one draw, but a magic with neither of the two low type
    // bits ends the drawing and leads straight to the plain order.
    if (m == nullptr || !(m->type & 0x3u)) break;
    if (!InRange(m, t, p)) Assist_MoveNear(t->x, t->y);
    else BlinkOrCast(slot.id, slot.extra, targetId, t);
    return 0;
  }
  if (World_GetPlayerJob() != 4) Assist_AttackOrder(targetId);
  return 0;
}

// Casts the two slots of the second set once each per target, slot 0 first. The skillSet2Used
// flags carry the progress between calls, and whoever changes the target must reset them, as
// Assist_PickHuntTarget and Assist_ChooseBoss do.
std::int32_t Assist_AttackWithSkillSet2(std::int32_t targetId) {
  SceneObject* t = TargetForAttack(targetId);
  if (t == nullptr || !AwIsCharacterObject(t)) return 0;
  SceneObject* p = AwOwnObject();
  AssistRuntime& run = AwRun();
  const AssistSlot slots[2] = {Assist_SkillSet2Slot(0), Assist_SkillSet2Slot(1)};
  // An empty slot counts as already used; otherwise RunAttack would keep choosing this set and
  // never reach the first one.
  if (slots[0].id == 0) run.skillSet2Used[0] = 1;
  if (slots[1].id == 0) run.skillSet2Used[1] = 1;
  const bool first = run.skillSet2Used[0] == 0;
  const AssistSlot slot = first ? slots[0] : slots[1];
  if (!Usable(slot.id)) {
    SayNotReady(slot.id, "技能, %s,冷卻中或設置錯誤!");
    return 0;
  }
  const MagicRecord* m = Tbl_GetMagicRecord(slot.id);
  if (m == nullptr || !(m->type & 0x3u)) return 0;
  if (!Assist_CanCastSkill(slot.id, slot.extra)) {
    Assist_AttackOrder(targetId);
    return 0;
  }
  if (!InRange(m, t, p)) {
    Assist_MoveNear(t->x, p->y);
    return 0;
  }
  // Only a cast that succeeded uses up the slot. After a blink or a failed cast the flag stays 0
  // and the same slot is tried again on a later call.
  if (BlinkOrCast(slot.id, slot.extra, targetId, t) > 0) run.skillSet2Used[first ? 0 : 1] = 1;
  return 0;
}

namespace {
// The attack of the current target; true when a routine ran.
bool RunAttack() {
  const AssistSettings& s = AwSettings();
  if (AwOwnObject() == nullptr) return false;
  // Formation comes before fighting: when Assist_KeepFormation answers 1, neither skill set runs
  // in this step.
  if (((s.optionWord & 0x10000u) || (s.optionWord2 & 0x100u)) && Assist_KeepFormation() == 1) return false;
  if (AwOwnAction() > 8) return false;
  const AssistRuntime& run = AwRun();
  // The second set has priority until both its slots are used; from then on the first set takes
  // over for the same target, provided it is running.
  if (Assist_IsRunning(2) && (run.skillSet2Used[0] == 0 || run.skillSet2Used[1] == 0)) {
    Assist_AttackWithSkillSet2(s.siegeTargetId);
    return true;
  }
  if (Assist_IsRunning(1)) {
    Assist_AttackWithSkillSet1(s.siegeTargetId);
    return true;
  }
  return false;
}
}  // namespace

void Assist_AttackTarget() { RunAttack(); }

void Assist_AttackTargetAndSoldiers() {
  // RunAttack answers true when a routine was entered, even if that routine only walked or waited,
  // so the soldiers may get the target before the player has cast anything.
  if (RunAttack()) Assist_SetSoldiersTargetNear();
}

std::int32_t Assist_SetSoldiersTarget(std::int32_t targetId) { return GiveSoldiersTarget(targetId) ? 1 : 0; }

std::int32_t Assist_SetSoldiersTargetNear() {
  if (AwSettings().optionWord & 0x100000u) GiveSoldiersTarget(AwSettings().siegeTargetId);
  return 0;
}

// Works on the current target while it is in the world and answers 0; otherwise looks for a new
// one and answers its id. A newly chosen target is not attacked in the same call, only from the
// next one on.
std::int32_t Assist_PickHuntTarget() {
  AssistSettings& s = AwSettings();
  AssistRuntime& run = AwRun();
  if (AwInWorld(s.siegeTargetId)) {
    if (AwIsPartyLeader() && (s.optionWord & 0x800u)) {
      char text[32];
      Text_FormatSafe(text, sizeof text, "weigong->%d", {s.siegeTargetId});
      Msg_SendChatMessage(Win_Chat_ChannelFilterBit(1), text, "");
    }
    // The approach is evaluated last, so it runs only when the target is not yet marked as
    // approached and option 0x10000 is off. In that case the soldiers are sent only on its answer
    // 2.
    if (run.approachedTarget != 0 || (s.optionWord & 0x10000u) || Assist_ApproachTarget() == 2)
      Assist_SetSoldiersTarget(s.siegeTargetId);
    Assist_AttackTarget();
    return 0;
  }
  s.siegeTargetId = 0;
  run.skillSet2Used[0] = run.skillSet2Used[1] = 0;
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return 0;
  // The first fitting character in table order is taken, not the nearest one.
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) {
    SceneObject* o = Obj_FromHandle(h);
    const WorldCharacter* r = AwRecordOf(o);
    if (o == nullptr || r == nullptr || (o->stateFlags & kAwObjHidden) || AwIsDying(o)) continue;
    // The elite list keeps its monsters out of every choice of the assistant.
    if (Assist_EvalTargetWithSkill(h, 0) == 0 || Assist_IsElite(r) || AwDistance(own, o) >= kAwNear) continue;
    s.siegeTargetId = r->id;
    // Despite its name this field takes the character id, like siegeTargetId; the scene handle
    // goes into targetHandle.
    s.targetHandleCopy = r->id;
    s.targetHandle = static_cast<std::int32_t>(h);
    run.approachedTarget = 0;
    const std::string name = AwFixedName(r->name, sizeof r->name);
    const std::string legion = AwFixedName(r->armyName, sizeof r->armyName);
    AwSay(1, "提示->攻擊對象:%s,%s->血量：%d%%,X:%d,Y:%d->距離->%d",
        {legion.c_str(), name.c_str(), std::int32_t(r->hpPercent), o->x / kAwCell, o->y / kAwCell, AwAbsDx(o, own) / kAwCell});
    return r->id;
  }
  return 0;
}

// Fills ids and names in parallel, nearest first, and answers how many places were written; places
// beyond that count keep their old content.
std::int32_t Assist_ListBossCandidates(std::uint32_t* ids, char (*names)[15], std::int32_t max, std::int32_t type) {
  if (ids == nullptr || names == nullptr || max <= 0) return 0;
  const AssistSettings& s = AwSettings();
  const std::int32_t minX = s.huntMinX * kAwCell, maxX = s.huntMaxX * kAwCell;
  const bool listedOnly = (s.optionWord3 & 0x1000000u) != 0;
  struct Candidate {
    std::int32_t id;
    std::int64_t distance;
  };
  std::vector<Candidate> taken;
  const std::int32_t px = World_GetPlayerX(), py = World_GetPlayerY();
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) {
    SceneObject* o = Obj_FromHandle(h);
    const WorldCharacter* r = AwRecordOf(o);
    if (!AwIsCharacterObject(o) || r == nullptr || AwIsPlayerId(r->id) || !AwIsNpcId(r->id)) continue;
    if (Assist_CanAttackWithSkill121(h) == 0 || r->x < minX || r->x > maxX || Assist_IsElite(r)) continue;
    // With listedOnly on, both types take just the listed bosses. With it off, type 0 takes every
    // remaining character and the other types only those with an officer code of 2 or more.
    const bool take = type == 0 ? (!listedOnly || Assist_IsListedBoss(r))
                                : (listedOnly ? Assist_IsListedBoss(r) != 0 : r->officerCode >= 2);
    if (!take) continue;
    // Distances are compared as squares in steps of 64 units: 640 across and 192 down give 10 and
    // 3, so 109. Widening before the subtraction keeps large coordinates from overflowing.
    const std::int64_t dx = (std::int64_t(px) - r->x) >> 6, dy = (std::int64_t(py) - r->y) >> 6;
    taken.push_back({r->id, dx * dx + dy * dy});
  }
  std::sort(taken.begin(), taken.end(), [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  std::int32_t n = 0;
  for (const Candidate& c : taken) {
    if (n >= max) break;
    // Only the id was kept, so the record is looked up again; a candidate without one is passed
    // over without using up a place.
    const WorldCharacter* r = AwRecordOf(World_FindCharacterObject(c.id));
    if (r == nullptr) continue;
    ids[n] = static_cast<std::uint32_t>(c.id);
    Net_CopyTextField(names[n], AwFixedName(r->name, sizeof r->name).c_str(), sizeof names[n]);
    ++n;
  }
  return n;
}

// Expects the ids in order of preference, as Assist_ListBossCandidates gives them, and may write
// to the array: ids[0] becomes 0 when the choice is called off.
void Assist_ChooseBoss(std::uint32_t* ids, std::int32_t count) {
  if (ids == nullptr || count <= 0) return;
  AssistSettings& s = AwSettings();
  AssistRuntime& run = AwRun();
  SceneObject* own = AwOwnObject();
  if (s.siegeTargetId != 0) {
    SceneObject* current = World_FindCharacterObject(s.siegeTargetId);
    if (current == nullptr) {
      s.siegeTargetId = 0;
      run.blinkTarget = 0;
      run.skillSet2Used[0] = run.skillSet2Used[1] = 0;
    } else {
      // The current target is kept when it is already wounded, is the first choice anyway, or
      // stands less than 12 cells away along x, so a new arrival does not break off a fight in
      // progress. At 11 cells it stays; at 12, unhurt and not first, it can be replaced.
      const WorldCharacter* r = AwRecordOf(current);
      if ((r != nullptr && r->hpPercent < 100) || static_cast<std::uint32_t>(s.siegeTargetId) == ids[0] ||
          (own != nullptr && AwAbsDx(current, own) / kAwCell < 12))
        return;
    }
  }
  for (std::int32_t i = 0; i < count; ++i) {
    if (ids[i] == 0) continue;
    SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(ids[i]));
    const WorldCharacter* r = AwRecordOf(o);
    if (r == nullptr || r->hpPercent == 0) continue;
    // With option 0x8 on, meeting a living candidate of officer code 0 ends the whole choice, even
    // if later ids would have qualified.
    if (r->officerCode == 0 && (s.optionWord & 0x8u)) {
      ids[0] = 0;
      return;
    }
    if (r->officerCode > 1) {
      const std::string name = AwFixedName(r->name, sizeof r->name);
      const std::string legion = AwFixedName(r->armyName, sizeof r->armyName);
      AwSay(1, "提示->發現BOSS軍團:%s->%s->血量：%d%%,X:%d,Y:%d,距離->%d!",
          {legion.c_str(), name.c_str(), std::int32_t(r->hpPercent), o->x / kAwCell, o->y / kAwCell,
           own != nullptr ? AwAbsDx(o, own) / kAwCell : 0});
    }
    // The blink and the second skill set are granted per target, so their marks must be cleared
    // together with the change of siegeTargetId.
    run.blinkTarget = 0;
    run.skillSet2Used[0] = run.skillSet2Used[1] = 0;
    s.siegeTargetId = r->id;
    return;
  }
}

// Kinds 0 to 2 cast magic 7, 99 or 537 on the player, and kind 3 uses item 5107 from the bag. The
// answer is the kind, or -1 when the action is not available, which lets TargetForAttack carry on
// with the attack.
std::int32_t Assist_LowGaugeAction(std::int32_t kind) {
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return -1;
  static constexpr std::int32_t kMagics[3] = {7, 99, 537};
  if (kind >= 0 && kind <= 2) {
    const std::int32_t magic = kMagics[kind];
    const std::int32_t level = World_GetLearnedSkillLevel(magic);
    if (level <= 0 || Assist_IsSkillCoolingDown(magic) || !Assist_CanCastSkill(magic, level)) return -1;
    Assist_CastSkillAt(magic, level, AwOwnId(), own->x, own->y);
    return kind;
  }
  if (kind == 3) {
    const std::int32_t slot = World_FindCarriedItem(kContainerBag, 5107);
    if (slot < 0) return -1;
    Assist_SendUseItem(5107, slot, AwOwnId(), own->x, own->y);
    return 3;
  }
  return -1;
}

// Looks for the nearest dead player and answers 1 when it cast or walked, 0 when there was nothing
// to do. Type 2 considers party members only.
std::int32_t Assist_ReviveStep(std::int32_t type) {
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return 0;
  AssistRuntime& run = AwRun();
  const std::uint32_t t = AwNow();
  // Expired attempts are dropped before the search, so those players can be chosen again; erase
  // hands back the next entry, which keeps the loop valid.
  for (auto it = run.reviveAttempts.begin(); it != run.reviveAttempts.end();)
    it = t - it->second >= kReviveRetryMs ? run.reviveAttempts.erase(it) : std::next(it);
  const bool war = State_IsWarStageActive(World_GetStageCode()) != 0;
  const std::int32_t ownForce = World_GetPlayerForce();
  SceneObject* best = nullptr;
  std::int32_t bestId = 0;
  double bestDistance = 0;
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) {
    SceneObject* o = Obj_FromHandle(h);
    const WorldCharacter* r = AwRecordOf(o);
    if (o == nullptr || r == nullptr || !AwIsPlayerId(r->id) || r->id == AwOwnId()) continue;
    if (type == 2 && !IsPartyMember(r->id)) continue;
    // While a war stage is active only players of the own force qualify, and a player tried within
    // the last two seconds is passed over.
    if (!(r->stateFlags & kAwDeadFlag) || (war && r->force != ownForce) || run.reviveAttempts.count(+r->id) != 0) continue;
    const double dx = double(o->x) - own->x, dy = double(o->y) - own->y, d = dx * dx + dy * dy;
    if (best == nullptr || d < bestDistance) {
      best = o;
      bestId = r->id;
      bestDistance = d;
    }
  }
  if (best == nullptr) return 0;
  // The nearest candidate decides alone: within kAwNear it is revived, up to 1280 units it is
  // walked to, and farther away nothing happens, since all others are at least as far.
  if (bestDistance <= double(kAwNear) * kAwNear) {
    Assist_CastRevive(bestId, best->x, best->y);
    // The attempt is noted whatever the cast answered, so one player who cannot be revived does
    // not block the next nearest for these two seconds.
    run.reviveAttempts[bestId] = t;
    return 1;
  }
  if (bestDistance <= 1280.0 * 1280.0) {
    Assist_MoveNear(best->x, best->y);
    return 1;
  }
  return 0;
}

// The learned magic comes first; when it is missing or cooling down, the items are tried in the
// listed order and the first one carried and off cooldown is used. Answers 0 when none of them
// could be.
std::int32_t Assist_CastRevive(std::int32_t targetId, std::int32_t x, std::int32_t y) {
  const std::int32_t level = World_GetLearnedSkillLevel(kReviveMagic);
  if (level > 0 && !Assist_IsSkillCoolingDown(kReviveMagic)) return Assist_CastSkillAt(kReviveMagic, level, targetId, x, y);
  for (std::int32_t item : {5089, 10059, 5062}) {
    const std::int32_t slot = World_FindCarriedItem(kContainerBag, item);
    if (slot < 0 || Tbl_UseMagicCooldown(item, AwOwnId(), 0) != 0) continue;
    Assist_SendUseItem(item, slot, targetId, x, y);
    return 1;
  }
  return 0;
}
