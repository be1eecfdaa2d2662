// The companion-unit AI (see companion_ai.h).

#include "client/world/companion_ai.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/net/session.h"
#include "client/tables/client_flags.h"
#include "client/tables/client_utils.h"
#include "client/tables/army_tables.h"
#include "client/tables/level_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/relation.h"
#include "client/tables/rules.h"
#include "client/world/character_creation.h"
#include "client/world/character_footprints.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/game_state_access.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/world/walk_grid.h"
#include "client/world/world_requests.h"
#include "client/world/world_services.h"
#include "engine/objects/motion.h"
#include "engine/platform/byte_reader.h"
#include "engine/objects/object_pool.h"

std::int32_t Path_FindFreeCellToward(SceneObject* mover, std::int32_t col, std::int32_t row, std::uint32_t mask);
std::int32_t World_GetStageCode();

namespace {

constexpr std::uint32_t kOrdersRefused = 0x1000u;
constexpr std::int32_t kRecordIdAt = 37, kRecordCardAt = 41, kRecordCodeAt = 72;
constexpr std::uint32_t kPermitStatus = 0x01, kPermitHelp = 0x02;
enum AiState : std::uint8_t { kIdle = 0, kReturning = 1, kFighting = 2, kFar = 3, kNear = 4, kEscaping = 5 };

bool Roll(std::int32_t ratio) { return ratio != 0 && ratio >= static_cast<std::int32_t>(App_Random() % 100u); }

std::int32_t CompanionAiRead16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

WorldCharacter* CompanionAiInfo(SceneObject* o) { return o ? World_GetCharacterInfo(o) : nullptr; }
std::int32_t HpPercent(SceneObject* o) {
  const WorldCharacter* w = CompanionAiInfo(o);
  return w ? w->hpPercent : 0;
}
std::int32_t PlayerHpPercent() {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr || gs->own.maxHp <= 0) return 0;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(gs->own.hp) * 100 / gs->own.maxHp);
}
std::int32_t Distance(SceneObject* a, std::int32_t x, std::int32_t y) { return Obj_Distance(World_PosX(a), World_PosY(a), x, y); }

// The soldier's character code: the card's character when it has one, else the record's own.
std::int32_t SoldierCode(std::int32_t index, SceneObject* soldier) {
  if (const std::uint8_t* rec = World_GetSoldier(index)) {
    if (const ItemRecord* card = Tbl_GetItemRecord(CompanionAiRead16(rec + kRecordCardAt)))
      if (card->useMagicId > 0) return card->useMagicId;
    if (const std::int32_t code = CompanionAiRead16(rec + kRecordCodeAt)) return code;
  }
  const WorldCharacter* w = CompanionAiInfo(soldier);
  return w ? w->bodyCode : 0;
}

// Every own soldier with an object: (index, object), by record and by the soldier finder.
std::vector<std::pair<std::int32_t, SceneObject*>> Comrades() {
  std::vector<std::pair<std::int32_t, SceneObject*>> out;
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) {
    SceneObject* o = Obj_FromHandle(h);
    std::int32_t index = -1;
    if (o != nullptr && World_FindSoldierByObject(o, &index) != nullptr && index >= 0 && index < 10)
      out.emplace_back(index, o);
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

struct Mode {
  const AiRecord* ai = nullptr;
  bool supporter = false;
  bool keepOwnTarget = false;
  bool noAttackTarget = false;  // the healer of modes 4 and 5
};

bool Mode45Healer(const CharacterRecord* c) { return c->aiHelpSelfMagic != 0 && c->aiHelpSelfRatio > 10; }

bool PickMode(std::int32_t mode, const CharacterRecord* c, Mode* m) {
  std::int32_t code = 0;
  switch (mode) {
    case 0: code = 101; break;
    case 1: code = 102; m->keepOwnTarget = true; break;
    case 2: code = 103; m->supporter = true; break;
    case 3: code = 104; break;
    case 4:
    case 5:
      code = mode == 4 ? 101 : 102;
      if (Mode45Healer(c)) {
        code = 103;
        m->supporter = true;
        m->noAttackTarget = true;
      }
      break;
    default:
      return false;
  }
  m->ai = Tbl_GetAiRecord(code);
  return m->ai != nullptr;
}

std::uint16_t CountDown(std::uint16_t v, std::int32_t d) { return static_cast<std::uint16_t>(v > d ? v - d : 0); }

void RunTimer(std::uint32_t& timer, std::uint32_t rearm, std::uint32_t& permissions, std::uint32_t bit,
              std::int32_t d) {
  if (timer == 0) {
    timer = rearm;
    return;
  }
  if (timer <= static_cast<std::uint32_t>(d)) {
    timer = 0;
    permissions |= bit;
  } else {
    timer -= static_cast<std::uint32_t>(d);
  }
}

SceneObject* ObjectOf(std::uint32_t id) { return id ? World_FindCharacterObject(static_cast<std::int32_t>(id)) : nullptr; }

bool Allowed(SceneObject* soldier, SceneObject* target) {
  return target != nullptr && Tbl_CheckRelation(CompanionAiInfo(soldier), CompanionAiInfo(target), 0, 0, 0, World_GetStageCode()) != 0;
}

// The attack target of this step (its object), or null.
SceneObject* ChooseAttackTarget(SceneObject* soldier, SoldierAiState& s, const Mode& m) {
  if (s.nextTargetId != 0) {
    s.targetId = s.nextTargetId;
    s.nextTargetId = 0;
    if (!Allowed(soldier, ObjectOf(s.targetId))) s.targetId = 0;
  }
  if (m.noAttackTarget) return nullptr;
  if (Roll(m.ai->lockLeaderTarget)) {
    if (SceneObject* t = World_GetAttackTarget()) return t;
  }
  if (m.keepOwnTarget)
    if (SceneObject* t = ObjectOf(s.targetId)) return t;
  if (Roll(m.ai->lockAttackLeader)) {
    if (SceneObject* t = World_GetLastHitTarget()) return t;
  }
  SceneObject* own = ObjectOf(s.targetId);
  if (own == nullptr && s.targetId != 0) {
    const WorldCharacter* a = CompanionAiInfo(World_GetAttackTarget());
    if (a != nullptr && static_cast<std::uint32_t>(a->id) == s.targetId) World_SetAttackTarget(0);
    const WorldCharacter* h = CompanionAiInfo(World_GetLastHitTarget());
    if (h != nullptr && static_cast<std::uint32_t>(h->id) == s.targetId) World_SetLastHitTarget(nullptr);
  }
  return own;
}

// The character a help magic goes to, or null.
SceneObject* ChooseHelpTarget(SceneObject* soldier, std::int32_t magic) {
  const std::uint32_t kinds = Tbl_GetMagicEffectFlags(magic);
  if (kinds & 0x80008000u) return nullptr;
  SceneObject* player = Obj_FromHandle(World_GetPlayerHandle());
  std::vector<SceneObject*> candidates;
  if (kinds & 0x30000000u) {
    if (HpPercent(soldier) <= 90) return soldier;
    const std::int32_t playerHp = PlayerHpPercent();
    if (player != nullptr && playerHp != 0 && playerHp <= 90) candidates.push_back(player);
    SceneObject* lowest = nullptr;
    for (const auto& [index, o] : Comrades()) {
      if (o == soldier || HpPercent(o) > 90) continue;
      candidates.push_back(o);
      if (HpPercent(o) <= 50 && (lowest == nullptr || HpPercent(o) < HpPercent(lowest))) lowest = o;
    }
    if (lowest != nullptr) return lowest;
  } else if (kinds & 0x40000000u) {
    const std::uint32_t bits = Tbl_GetMagicStatusFlags(magic);
    auto has = [bits](SceneObject* o) { return CompanionAiInfo(o) != nullptr && (CompanionAiInfo(o)->stateFlags & bits) != 0; };
    if (has(soldier)) return soldier;
    if (player != nullptr && has(player)) candidates.push_back(player);
    for (const auto& [index, o] : Comrades())
      if (o != soldier && has(o)) candidates.push_back(o);
  }
  if (candidates.empty()) return nullptr;
  return candidates[App_Random() % candidates.size()];
}

void FormationPointOf(SceneObject* o, std::int32_t* x, std::int32_t* y) {
  std::int32_t index = -1;
  World_FindSoldierByObject(o, &index);
  World_SoldierFormationPoint(index, x, y);
}

void CallComrades(SceneObject* caller, const SoldierAiState& cs) {
  std::int32_t cx = 0, cy = 0;
  FormationPointOf(caller, &cx, &cy);
  for (const auto& [index, o] : Comrades()) {
    if (o == caller) continue;
    const WorldCharacter* w = CompanionAiInfo(o);
    const CharacterRecord* c = w ? Tbl_GetCharacterRecord(SoldierCode(index, o)) : nullptr;
    const GameState* gs = State_GetGameState();
    const bool healerModes = gs != nullptr && (gs->own.soldierAiMode == 4 || gs->own.soldierAiMode == 5);
    if (healerModes && c != nullptr && c->aiHelpSelfMagic != 0) continue;
    SoldierAiState* s = World_GetSoldierAiState(o);
    if (s == nullptr) continue;
    if ((s->targetId != 0 || s->nextTargetId != 0) && !(HpPercent(caller) <= 60 && HpPercent(o) >= 85)) continue;
    std::int32_t fx = 0, fy = 0;
    FormationPointOf(o, &fx, &fy);
    if (Distance(o, World_PosX(caller), World_PosY(caller)) <= 128 || Obj_Distance(cx, cy, fx, fy) <= 192)
      s->targetId = cs.targetId;
  }
}

bool CallChance(std::int32_t hp) {
  const std::int32_t chance = hp <= 50 ? 90 : hp <= 60 ? 80 : hp <= 75 ? 50 : hp <= 90 ? 30 : 20;
  return static_cast<std::int32_t>(App_Random() % 100u) < chance;
}

std::int32_t AttackDelay(const CharacterRecord* c, const WorldCharacter* w) {
  std::int32_t d = c->attackDelay;
  if (w != nullptr && (w->stateFlags & 0x80000u)) d = d * 8 / 10;
  return d;
}

void RequestCast(SceneObject* soldier, SoldierAiState& s, const CharacterRecord* c, std::int32_t magic,
                 std::int32_t level, SceneObject* target) {
  const MagicRecord* rec = Tbl_GetMagicRecord(magic);
  if (rec == nullptr) return;
  const std::int32_t sum = AttackDelay(c, CompanionAiInfo(soldier)) + rec->castDelay;
  s.thinkDelay = static_cast<std::uint16_t>(sum < 500 ? 600 : std::min(sum + 100, 0xFFFF));
  if (World_GetCharacterState(soldier) == charstate::kDead) return;
  const WorldCharacter* t = CompanionAiInfo(target);
  World_OrderSoldierCast(soldier, t ? t->id : 0, target ? World_PosX(target) : World_PosX(soldier),
                         target ? World_PosY(target) : World_PosY(soldier), magic, level);
}

// Steps 9: the target and what to do with it.
void TargetAndAct(SceneObject* soldier, SoldierAiState& s, const CharacterRecord* c, const Mode& m) {
  const WorldCharacter* self = CompanionAiInfo(soldier);
  if (s.nextTargetId != 0) {
    s.targetId = s.nextTargetId;
    s.nextTargetId = 0;
  }
  if (c->aiHelpSelfMagic != 0 && (s.permissions & kPermitHelp)) {
    if (SceneObject* help = ChooseHelpTarget(soldier, c->aiHelpSelfMagic)) {
      s.permissions &= ~kPermitHelp;
      s.helpTimer = 0;
      if (s.nextTargetId == 0) s.nextTargetId = s.targetId;
      RequestCast(soldier, s, c, c->aiHelpSelfMagic, c->aiHelpSelfLevel, help);
      return;
    }
  }
  auto giveUp = [&] {
    s.targetId = 0;
    s.thinkDelay = 1500;
    s.aiState = kReturning;
  };
  SceneObject* target = ChooseAttackTarget(soldier, s, m);
  bool call = false;
  if (target != nullptr) {
    if (target->stateFlags & 0x8000000u) {
      giveUp();
      return;
    }
    if (c->aiHelpSelfMagic == 0) call = CallChance(HpPercent(soldier));
  } else {
    if (!Roll(m.ai->attackOther)) {
      giveUp();
      return;
    }
    std::int32_t fx = 0, fy = 0;
    FormationPointOf(soldier, &fx, &fy);
    SceneObject* player = Obj_FromHandle(World_GetPlayerHandle());
    const std::int32_t guard = c->aiGuardRange * 64;
    for (ObjectHandle h = World_FirstTableHandle(); h != 0 && target == nullptr; h = World_NextTableHandle()) {
      SceneObject* o = Obj_FromHandle(h);
      std::int32_t index = -1;
      if (o == nullptr || o == player || (o->stateFlags & 0x8000000u) ||
          World_FindSoldierByObject(o, &index) != nullptr)
        continue;
      const bool near = Distance(o, fx, fy) <= guard || (player && Distance(o, World_PosX(player), World_PosY(player)) <= guard);
      if (near && Allowed(soldier, o)) target = o;
    }
    if (target == nullptr) {
      giveUp();
      return;
    }
    call = true;
  }
  const WorldCharacter* t = CompanionAiInfo(target);
  if (t == nullptr || t->id == 0 || (t->stateFlags & 0x4000000u)) {
    giveUp();
    return;
  }
  s.targetId = static_cast<std::uint32_t>(t->id);
  s.thinkDelay = 4000;
  s.aiState = kFighting;
  if (s.permissions & kPermitStatus) {
    const std::int32_t start = static_cast<std::int32_t>(App_Random() % 3u);
    for (std::int32_t k = 0; k < 3; ++k) {
      const std::uint16_t* pair = c->specialAttack[(start + k) % 3];
      if (pair[0] == 0) continue;
      if (call) CallComrades(soldier, s);
      s.permissions &= ~kPermitStatus;
      s.statusTimer = 0;
      RequestCast(soldier, s, c, pair[0], pair[1], target);
      return;
    }
  }
  const std::int32_t delay = AttackDelay(c, self);
  if (delay != 0) s.thinkDelay = static_cast<std::uint16_t>(std::min(delay + 100, 0xFFFF));
  if (World_GetCharacterState(soldier) != charstate::kDead) World_OrderSoldierAttack(soldier, t->id);
  if (call) CallComrades(soldier, s);
}

bool SelfCast(SceneObject* soldier, SoldierAiState& s, std::int32_t magic) {
  if (Msg_RequestUnitCast(soldier, magic, 1, CompanionAiInfo(soldier)->id, World_PosX(soldier), World_PosY(soldier)) == 0)
    return false;
  s.permissions &= ~kPermitStatus;
  s.statusTimer = 0;
  s.thinkDelay = 3000;
  return true;
}

}  // namespace

void World_SoldierFormationPoint(std::int32_t slot, std::int32_t* x, std::int32_t* y) {
  SceneObject* player = Obj_FromHandle(World_GetPlayerHandle());
  std::int32_t px = player ? World_PosX(player) : 0, py = player ? World_PosY(player) : 0;
  const GameState* gs = State_GetGameState();
  std::int32_t ox = 0, oy = 0;
  if (gs != nullptr && slot >= 0 && Tbl_GetMatrixSlot(gs->own.formation, slot, gs->own.head.facing, &ox, &oy)) {
    px += ox * 128;
    py += oy * 64;
  }
  *x = px;
  *y = py;
}

// An own soldier attacks at its character's speed (when its record gives one); everyone else
// at the common speed.
std::int32_t World_GetSoldierCharacterCode(SceneObject* soldier) {
  std::int32_t index = -1;
  if (World_FindSoldierByObject(soldier, &index) == nullptr || index < 0) return 0;
  return SoldierCode(index, soldier);
}

std::int32_t World_GetAttackSpeed(SceneObject* object) {
  constexpr std::int32_t kCommonAttackSpeed = 10;
  std::int32_t index = -1;
  if (World_FindSoldierByObject(object, &index) != nullptr && index >= 0)
    if (const CharacterRecord* r = Tbl_GetCharacterRecord(SoldierCode(index, object)))
      if (r->attackSpeed != 0) return r->attackSpeed;
  return kCommonAttackSpeed;
}

void* World_FindSoldierByObject(SceneObject* object, std::int32_t* index) {
  if (index != nullptr) *index = -1;
  const std::int32_t id = object != nullptr ? World_GetObjectOwner(object) : 0;
  if (id == 0) return nullptr;
  // The soldier list (4094, 4095) names each soldier's object by its id. Every character asks
  // this every frame, so the state is fetched once for the ten records, not once for each.
  GameState* gs = State_GetGameState();
  if (gs == nullptr) return nullptr;
  for (std::int32_t i = 0; i < 10; ++i) {
    std::uint8_t* record = gs->soldiers[i];
    if (static_cast<std::int32_t>(LoadLe32(record + kRecordIdAt)) != id) continue;
    if (index != nullptr) *index = i;
    return record;
  }
  return nullptr;
}

SoldierAiState* World_GetSoldierAiState(SceneObject* soldier) {
  std::int32_t index = -1;
  if (World_FindSoldierByObject(soldier, &index) == nullptr) return nullptr;
  return reinterpret_cast<SoldierAiState*>(World_GetSoldierFightState(index));
}

std::int32_t World_GetSoldierIndex(const void* soldierRecord) {
  for (std::int32_t i = 0; i < 10; ++i)
    if (soldierRecord != nullptr && World_GetSoldier(i) == soldierRecord) return i;
  return -1;
}

void World_ClearSoldierFightStates() {
  if (GameState* gs = State_GetGameState()) std::memset(gs->soldierFightStates, 0, sizeof gs->soldierFightStates);
  World_SetAttackTarget(0);
  World_SetLastHitTarget(nullptr);
}

void World_RunCompanionAi(SceneObject* soldier, std::int32_t soldierId) {
  // 1. Preconditions.
  if (soldier == nullptr || !Net_IsConnected()) return;
  if (!Tbl_IsSoldierId(soldierId) ||
      Tbl_SoldierOwnerIndex(Tbl_SoldierIndexOfId(soldierId)) != World_GetPlayerId())
    return;
  if ((ClientStateFlags & kOrdersRefused) || World_GetActionCountdown(soldier) > 1) return;
  const GameState* gs = State_GetGameState();
  if (gs == nullptr || gs->own.hp <= 0) return;
  std::int32_t index = -1;
  if (World_FindSoldierByObject(soldier, &index) == nullptr || index < 0 || index >= 10) return;
  const CharacterRecord* c = Tbl_GetCharacterRecord(SoldierCode(index, soldier));
  SoldierAiState* sp = World_GetSoldierAiState(soldier);
  WorldCharacter* self = CompanionAiInfo(soldier);
  if (c == nullptr || sp == nullptr || self == nullptr) return;
  SoldierAiState& s = *sp;
  // 2. Mode.
  Mode m;
  if (!PickMode(gs->own.soldierAiMode, c, &m)) return;
  const AiRecord& ai = *m.ai;
  // 3. Timers.
  const std::int32_t d = World_GetFrameDelta();
  RunTimer(s.statusTimer, 40000, s.permissions, kPermitStatus, d);
  RunTimer(s.helpTimer, 15000, s.permissions, kPermitHelp, d);
  s.walkDelay = CountDown(s.walkDelay, d);
  if (s.thinkDelay != 0) {
    s.thinkDelay = CountDown(s.thinkDelay, d);
    return;
  }
  // 4.
  if (self->stateFlags & 0x02u) return;
  s.thinkDelay = 500;
  const std::int32_t unit = World_GetCharacterState(soldier);
  if (unit == charstate::kAttackAction || unit == charstate::kCastAction) return;
  // 5, 6. Self heal and cure.
  const std::int32_t hp = self->hpPercent;
  if (Roll(ai.ratioCheckHp) && hp <= ai.escapeHp && ai.magicHp != 0 && (s.permissions & kPermitStatus))
    if (SelfCast(soldier, s, ai.magicHp)) return;
  if (Roll(ai.ratioCheckStatus) && ai.magicStatus != 0 && (s.permissions & kPermitStatus) &&
      ((self->stateFlags & 0x3Fu) != 0 || (self->effectWord & 0x7FFFu) != 0) &&
      (Tbl_GetMagicStatusFlags(ai.magicStatus) & ((self->stateFlags & 0x3Fu) | (self->effectWord & 0x7FFFu))) != 0)
    if (SelfCast(soldier, s, ai.magicStatus)) return;
  SceneObject* player = Obj_FromHandle(World_GetPlayerHandle());
  const std::int32_t px = player ? World_PosX(player) : 0, py = player ? World_PosY(player) : 0;
  std::int32_t fx = 0, fy = 0;
  World_SoldierFormationPoint(index, &fx, &fy);
  // 7. By AI state.
  const bool moving = s.aiState == kReturning || s.aiState == kFar || s.aiState == kNear || s.aiState == kEscaping;
  if (!moving) {
    if (Distance(soldier, px, py) >= ai.returnRange * 64 && Roll(ai.returnRatio)) {
      s.aiState = kReturning;
      return;
    }
    if (hp <= ai.escapeHp && Roll(ai.ratioEscape) &&
        (std::abs(World_PosX(soldier) - fx) >= 128 || std::abs(World_PosY(soldier) - fy) >= 128)) {
      s.aiState = kEscaping;
      return;
    }
    TargetAndAct(soldier, s, c, m);
    return;
  }
  const bool escaping = s.aiState == kEscaping;
  s.thinkDelay = escaping ? 4000 : 2000;
  // 8. Moving toward the formation point.
  if (self->effectWord & 0x01u) {
    s.thinkDelay = std::min<std::uint16_t>(s.thinkDelay, 250);
    return;
  }
  std::int32_t gx = fx, gy = fy;
  const std::int32_t far = Distance(soldier, gx, gy);
  if (far >= 1280) {
    if (!escaping) s.aiState = kFar;
    const std::int32_t sx = World_PosX(soldier), sy = World_PosY(soldier);
    gx = (sx + static_cast<std::int32_t>(static_cast<std::int64_t>(gx - sx) * 1280 / far)) & ~63;
    gy = (sy + static_cast<std::int32_t>(static_cast<std::int64_t>(gy - sy) * 1280 / far)) & ~63;
  } else if (!escaping) {
    s.aiState = kNear;
  }
  const std::uint32_t mask = s.aiState == kReturning ? 0x4F0000u : 0x6F0000u;
  if (Path_GetCellFlags(gx, gy) & mask) {
    Path_LiftCharacter(soldier);
    const std::int32_t cell = Path_FindFreeCellToward(soldier, gx >> 6, gy >> 6, mask);
    Path_PlaceCharacter(soldier);
    if (cell >= 0) {
      gx = (cell >> 16) << 6;
      gy = (cell & 0xFFFF) << 6;
    }
  }
  if (std::abs(World_PosX(soldier) - gx) >= 64 || std::abs(World_PosY(soldier) - gy) >= 64) {
    if (s.walkDelay == 0) {
      Msg_RequestUnitMove(soldier, gx, gy);
      s.walkDelay = 500;
      s.thinkDelay = std::max<std::uint16_t>(s.thinkDelay, 500);
    } else {
      s.thinkDelay = std::min<std::uint16_t>(s.thinkDelay, 500);
    }
    if (escaping) return;
    if (!m.supporter && (World_GetAttackTarget() != nullptr || World_GetLastHitTarget() != nullptr)) {
      TargetAndAct(soldier, s, c, m);
      return;
    }
    if (Distance(soldier, px, py) > ai.returnRange * 64) return;
    TargetAndAct(soldier, s, c, m);
    return;
  }
  s.aiState = kIdle;
  if (escaping) return;
  s.thinkDelay = 1500;
  TargetAndAct(soldier, s, c, m);
}
