// The player's orders and the unit state machine (see orders.h).

#include "client/world/orders.h"

#include <cstdlib>
#include <cstring>

#include "client/shell/upper_hooks.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/stage_table.h"
#include "client/world/character_motion.h"
#include "client/world/character_creation.h"
#include "client/world/character_table.h"
#include "client/world/companion_ai.h"
#include "client/world/cursor_skill.h"
#include "client/world/hot_keys.h"
#include "client/world/scene_runner.h"
#include "client/world/game_clock.h"
#include "client/world/player_view.h"
#include "client/world/walk_grid.h"
#include "client/world/world_cursor.h"
#include "client/world/world_lookups.h"
#include "client/world/world_requests.h"
#include "client/world/world_services.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "client/script/script_vm.h"

// Used by WeaponReady to tell the player about missing ammunition.
void Win_Chat_ShowSystemMessage(const char* text);

namespace {

// The follow runs in phases: 0 skips one frame, 1 looks at the target and may send a move, 2
// counts down and returns to 1. A target of 0 or -1 means no follow.
struct FollowState {
  std::int32_t target = 0;
  std::int32_t phase = 0;
  std::int32_t countdown = 0;
  // -1 means no point is known. The point is used when the target can't be found and is dropped as
  // soon as the target is seen again.
  std::int32_t pointX = -1, pointY = -1;
};

// A handle remembered for a limited number of ticks. The setters give it 300,
// World_TickTargetHolds takes one off per call and empties the whole record at zero.
struct TargetHold {
  ObjectHandle object = 0;
  std::int32_t ticks = 0;
};

// Everything here describes the own character's orders and is replaced as a whole by
// World_ResetOrders, except the installed requests. A new field is therefore reset with the scene
// unless it is saved there too.
struct OrdersModule {
  CastOrder order;
  FollowState follow;
  TargetHold attackTarget, lastHit;
  OrderRequests requests;
};
OrdersModule& M() {
  static OrdersModule m;
  return m;
}
CastOrder& O() { return M().order; }

constexpr std::uint32_t kOrdersStateOrdersRefused = 0x1000;  // a status message holds the orders
constexpr std::uint32_t kStateStallClick = 0x10000;
constexpr std::uint32_t kStateLeaving = 0x60000000;
constexpr std::uint32_t kHoldStill = 0x400;  // object attribute bit: the character holds still

// ---- requests (through the installed sink) ----
void SendMove(std::int32_t x, std::int32_t y) {
  // Each hook is tested on its own, here and in the senders below, so a sink may install just some
  // of them and the rest still go out as messages.
  if (M().requests.move) M().requests.move(x, y);
  else Msg_RequestMove(x, y);
}
std::int32_t SendAttack(std::int32_t target, std::int32_t modifier) {
  // The request carries only 0 or 1, while the relation checks in this file use the modifier's
  // actual bits.
  const std::int32_t forced = modifier != 0 ? 1 : 0;
  return M().requests.attack ? M().requests.attack(target, forced) : Msg_RequestAttack(target, forced);
}
std::int32_t SendCast(std::int32_t skill, std::int32_t level, std::int32_t target, std::int32_t x, std::int32_t y,
                      std::int32_t modifier) {
  const std::int32_t forced = modifier != 0 ? 1 : 0;
  return M().requests.cast ? M().requests.cast(skill, level, target, x, y, forced)
                           : Msg_RequestCast(skill, level, target, x, y, forced);
}
void SendUnitMove(SceneObject* unit, std::int32_t x, std::int32_t y) {
  if (M().requests.unitMove) M().requests.unitMove(unit, x, y);
  else Msg_RequestUnitMove(unit, x, y);
}
void SendUnitAttack(SceneObject* unit, std::int32_t target) {
  if (M().requests.unitAttack) M().requests.unitAttack(unit, target);
  else Msg_RequestUnitAttack(unit, target);
}
std::int32_t SendUnitCast(SceneObject* unit, std::int32_t skill, std::int32_t level, std::int32_t target,
                          std::int32_t x, std::int32_t y) {
  return M().requests.unitCast ? M().requests.unitCast(unit, skill, level, target, x, y)
                               : Msg_RequestUnitCast(unit, skill, level, target, x, y);
}
std::int32_t CheckSkill(std::int32_t skill, std::int32_t level) {
  return M().requests.checkSkill ? M().requests.checkSkill(skill, level) : World_CheckSkillUse(skill, level);
}
void SendExchangeWeapon() {
  if (M().requests.exchangeWeapon) M().requests.exchangeWeapon();
  else Msg_SendExchangeWeapon();
}
void SendNpcTalk(std::int32_t id) {
  if (M().requests.npcTalk) M().requests.npcTalk(id);
  else Msg_SendNpcTalkAction(id);
}
void SendNpcTalkEnd(std::int32_t flags) {
  if (M().requests.npcTalkEnd) M().requests.npcTalkEnd(flags);
  else Msg_SendNpcTalkOwn(flags);
}

// ---- helpers ----
std::int32_t OrdersState(const SceneObject* o) { return World_GetCharacterState(o); }
std::int32_t OrdersStep(const SceneObject* o) { return World_GetCharacterStep(o); }
// Without a step argument the step goes back to 0, so entering a state this way starts it from its
// first step. Whoever needs the old step must read it first.
void SetState(SceneObject* o, std::int32_t state, std::int32_t step = 0) { World_SetStateWord(o, state, step); }
void SetStep(SceneObject* o, std::int32_t step) { World_SetCharacterStep(o, step); }
CharacterFields& F(SceneObject* o) {
  // A character without fields gets this shared dummy, emptied at each such call. Reads then give
  // the defaults and writes are lost, so callers need no null test but must not expect a value to
  // last.
  static CharacterFields none;
  CharacterFields* f = World_GetCharacterFields(o);
  return f ? *f : (none = CharacterFields{});
}
const WorldCharacter* Rec(SceneObject* o) { return World_GetCharacterInfo(o); }

// The stand action changes what the character shows; the orders set the state word themselves.
void OrdersStand(SceneObject* o) {
  const WorldCharacter* r = Rec(o);
  // Actions 0 and 30 are left as they are, so a repeated call does not set the stand action anew.
  if (r->action == 0 || r->action == 30) return;
  const std::int32_t stateWord = o->data[0];
  World_SetCharacterAction(o, 0, -1, 0);
  o->data[0] = stateWord;
}

// The committed bit: set while a walk or an approach is under way, so that an order arriving
// during the attack or cast animation lets it finish.
void RecomputeCommitted(SceneObject* o) {
  // Steps 1 to 3 are the approach: waiting after the move request, preparing the walk, walking.
  // The result depends on the state at the time of the call, so it must run before the new order
  // state is set; a fresh order at step 0 would clear the bit.
  const std::int32_t s = OrdersState(o);
  const bool moving = s == charstate::kWalk ||
                      ((s == charstate::kAttackOrder || s == charstate::kCastOrder) && OrdersStep(o) >= 1 && OrdersStep(o) <= 3);
  if (moving) World_AddCharacterFlags(o, charflag::kCommitted);
  else World_ClearCharacterFlags(o, charflag::kCommitted);
}

// Reads a 32-bit word at a byte offset of the game state, or 0 when there is none. The offsets
// used are odd, such as 115659, so the word is copied instead of being read through an integer
// pointer.
std::int32_t WarWord(std::int32_t offset) {
  std::int32_t v = 0;
  if (const GameState* s = State_GetGameState())
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(s) + offset, sizeof v);
  return v;
}

bool Attackable(SceneObject* own, SceneObject* target, std::int32_t modifier) {
  // The order's modifier is merged into the first war word, so a forced order can be judged
  // differently from a plain one against the same target.
  return Tbl_CheckRelation(Rec(own), Rec(target), 0, WarWord(115659) | modifier, WarWord(115663),
                           World_GetStageCode()) != 0;
}

std::int32_t SoldierIdOf(SceneObject* o) { return World_GetObjectOwner(o); }

// The stuck watch moves the walk point aside when the same target is aimed at again and again.
void StuckWatch(std::int32_t target, std::int32_t* cell) {
  CastOrder& c = O();
  const std::uint8_t* settings = g_UpperHooks.assistSettings();
  if (settings == nullptr || !(settings[0] & 1)) return;
  if (target == c.stuckTarget) {
    // The first aim at a target sets the count to 0 and the next three raise it to 3 without
    // effect. From the fifth aim on, the point moves 640 units in x and 64 in y, ten cells and one
    // cell at 64 units each. Aiming at another target starts the count again.
    if (++c.stuckCount > 3) {
      cell[0] += 640;
      cell[1] += 64;
    }
  } else {
    c.stuckTarget = target;
    c.stuckCount = 0;
  }
}

void FailOrder(SceneObject* o) {
  // The step must be read before the state changes, since kStand resets it to 0. Steps from 10 up
  // belong to the walk to an NPC, which has to be closed with a talk end message; a failed attack
  // approach at steps 0 to 4 sends none.
  const std::int32_t step = OrdersStep(o);
  World_ClearSelection();
  // The zero orders also empty the pending cast and attack, so the stand state does not start them
  // again. While orders are refused both calls return early and the pending ones stay.
  World_SetCastOrder(0, 0, 0, 0, 0);
  World_SetAttackOrder(0);
  if (step >= 10) SendNpcTalkEnd(3);
  SetState(o, charstate::kStand);
}

std::int32_t AttackRange(bool bigTarget) {
  std::int32_t range = 0;
  if (const GameState* s = State_GetGameState()) range = reinterpret_cast<const std::uint8_t*>(s)[2721];
  // A big target is reached from at least 3: a range of 1 becomes 3, a range of 5 stays 5. Without
  // a game state the range is 0, or 3 for a big target.
  if (bigTarget && range < 3) range = 3;
  return range;
}

bool InReach(SceneObject* own, std::int32_t x, std::int32_t y, std::int32_t range) {
  return Path_InReach(World_PosX(own), World_PosY(own), x, y, range) != 0;
}

// A walk toward the approach cell of the target; false when there is none.
bool Approach(SceneObject* o, SceneObject* target, std::int32_t tx, std::int32_t ty, std::int32_t kind,
              std::int32_t range, std::int32_t targetId) {
  std::int32_t cell[2] = {0, 0};
  // The character is lifted from the walk grid for the search only and placed back before the
  // result is looked at, so both outcomes leave it on the grid. Keep the two calls paired. The
  // kind is 0 for an attack and 1 for a cast.
  Path_LiftCharacter(o);
  const std::int32_t found =
      World_FindApproachCell(o, target, tx, ty, kind, range, World_FootprintWidth(Rec(o)), 1, cell);
  Path_PlaceCharacter(o);
  if (!found) return false;
  StuckWatch(targetId, cell);
  SendMove(cell[0], cell[1]);
  return true;
}

void RunSetMode() { Script_CallFunction(0, "scBB_SetMode", {}); }

// Weapon and ammunition: the carried weapon must have an item record (bare hands have none), a
// bow needs arrows (equipment words at 2759 and 2771), a crossbow its bolts (2909).
bool WeaponReady() {
  // An unknown weapon fails silently; only missing ammunition shows a message. The bow's bit is
  // tested first and needs both of its words: with 2759 set and 2771 at zero the weapon is not
  // ready. Weapons with neither bit are ready as soon as their record exists.
  const GameState* s = State_GetGameState();
  if (s == nullptr) return false;
  const auto* b = reinterpret_cast<const std::uint8_t*>(s);
  // The byte offsets may be odd, as 2897 is, so the words are copied out rather than read through
  // a pointer cast.
  auto u16 = [b](std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, b + at, 2);
    return v;
  };
  const ItemRecord* item = Tbl_GetItemRecord(u16(2897));
  if (item == nullptr) return false;
  const std::uint32_t type = item->type;
  bool ready = true;
  if (type & 0x2000000u) ready = u16(2759) != 0 && u16(2771) != 0;
  else if (type & 0x4000000u) ready = u16(2909) != 0;
  if (!ready) Win_Chat_ShowSystemMessage(Text_GetName(24107));
  return ready;
}

std::int32_t RunMachine(SceneObject* o, bool own);

// ---- state 60: the attack order ----
void RunAttackOrderState(SceneObject* o) {
  // Steps 0 to 4 check and approach a target to attack, steps 10 to 14 walk up to one to talk to
  // or to a stall. The target is looked up by id in every pass, so one that has left the world
  // fails the order instead of leaving a stale pointer.
  CastOrder& c = O();
  // The order keeps its state but does nothing until the previous attack's animation time has run
  // out.
  if (c.postActionWait > 0) return;
  SceneObject* target = World_FindCharacterObject(c.activeAttackTarget);
  if (target == nullptr) {
    FailOrder(o);
    return;
  }
  const WorldCharacter* tr = Rec(target);
  const std::int32_t tx = World_PosX(target), ty = World_PosY(target);
  const bool big = (tr->stateFlags & 0x10000000u) != 0;
  auto checks = [&]() {  // step 0
    if (tr->stateFlags & 0x4000000u) {
      FailOrder(o);
      return;
    }
    // A stall sign's click visits the stall of whoever keeps it: the stalls are kept by players,
    // characters with a body, whom the order would otherwise attack.
    if (StateFlag(kStateStallClick)) {
      SetStep(o, 14);
      return;
    }
    // Not being attackable leads to a talk only for a talk NPC, a character without a body code or
    // a transformed one. Any other character that can't be attacked falls through to the next test
    // and fails the order.
    if ((World_IsTalkNpc(target) || tr->bodyCode == 0 || tr->transformCode != 0) &&
        !Attackable(o, target, c.activeModifier)) {
      SetStep(o, 10);
      return;
    }
    // The weapon is tested first, so missing ammunition is reported even when the relation check
    // would refuse the target as well.
    if (!WeaponReady() || !Attackable(o, target, c.activeModifier)) {
      FailOrder(o);
      return;
    }
    if (InReach(o, tx, ty, AttackRange(big))) {
      RunSetMode();
      // Counts attacks until the own facing flips between 1 and 5; a facing other than 1 becomes
      // 1. With a counter of 3 the attacks leave 2, 1 and 0, and the third one turns the
      // character.
      if (const std::int32_t turn = World_GetTurnCounter(o)) {
        World_SetTurnCounter(o, turn - 1);
        if (turn == 1)
          if (GameState* s = State_GetGameState()) s->own.head.facing = s->own.head.facing == 1 ? 5 : 1;
      }
      // From here only postActionWait spaces the attacks on a selected target; the 30 frames set
      // by RunStand are no longer needed once the attack goes out.
      c.selectionWait = 0;
      SetState(o, charstate::kAttackSent);
      c.orderCounter = 300;
      // A refused request overrides the state set just above: the selection is dropped and the
      // character waits 60 in kCastSent rather than 300 in kAttackSent, so the player is soon able
      // to act again.
      if (!SendAttack(c.activeAttackTarget, c.activeModifier)) {
        World_ClearSelection();
        SetState(o, charstate::kCastSent);
        c.orderCounter = 60;
      }
      return;
    }
    SetStep(o, 1);
    if (!Approach(o, target, tx, ty, 0, AttackRange(big), c.activeAttackTarget)) {
      FailOrder(o);
      return;
    }
    // This frame counts as the first of the 90, so step 1 looks again on its 89th pass if the walk
    // has not begun by then.
    c.orderCounter = 90 - 1;
  };
  switch (OrdersStep(o)) {
    case 0:
      checks();
      break;
    case 1:
    case 11:
      // The wait after a move request has run out, so the order starts over from the checks. A
      // talk comes back to step 10 through them.
      if (--c.orderCounter <= 0) SetStep(o, 0);
      break;
    // The walk's calls add their results to the step, as a plain walk's do: a leg that ends (or
    // has nothing to walk) moves the approach on to step 4 (look again) or the talk's step 14.
    // Left out, the talk walked on the spot after its leg and never went out.
    case 2:
    case 12: {
      c.orderCounter = 50;
      // The old step is kept because both results are added to it. From 2, a prepared walk gives
      // 3, and 4 if its first move already ends the leg; from 12 the same gives 13 or 14. A
      // prepare result of 0 leaves the step for another try in the next frame.
      const std::int32_t step = OrdersStep(o);
      const std::int32_t prepared = World_PrepareWalk(o, 0);
      SetStep(o, step + prepared);
      if (prepared == 1) SetStep(o, step + 1 + World_StepWalk(o, 0));
      break;
    }
    case 3:
      // Reach is tested before each move, so the character attacks from the first spot in range
      // instead of walking the leg to its end. The full checks run again because the target's
      // state may have changed on the way.
      if (InReach(o, tx, ty, AttackRange(big))) {
        SetStep(o, 0);
        checks();
        break;
      }
      if (World_StepWalk(o, 0) != 0) {
        SetStep(o, 4);
        break;
      }
      // Every 50 frames the approach is sought anew from the target's present position, which lets
      // the walk follow a moving target. The order fails when no cell is found.
      if (--c.orderCounter <= 0) {
        c.orderCounter = 50;
        if (!Approach(o, target, tx, ty, 0, AttackRange(big), c.activeAttackTarget)) FailOrder(o);
      }
      break;
    case 4:
      SetStep(o, 0);
      checks();
      break;
    case 10: {
      // Within 5 cells of the target no walk is needed, and step 14 is handled after the switch in
      // the same pass.
      if (Path_IsWithinCells(World_PosX(o), World_PosY(o), tx, ty, 5)) {
        SetStep(o, 14);
        break;
      }
      std::int32_t cell[2];
      bool found = false;
      // The search widens from radius 1 to 5 and stops at the first hit, so the character goes as
      // close to the target as the grid allows. A failure here is at step 10, so FailOrder also
      // sends the talk end.
      for (std::int32_t radius = 1; radius <= 5 && !found; ++radius)
        found = Path_FindReachableCellNear(tx, ty, World_PosX(o), World_PosY(o), radius,
                                           World_FootprintWidth(Rec(o)), cell) != 0;
      if (!found) {
        FailOrder(o);
        break;
      }
      SendMove(cell[0], cell[1]);
      c.orderCounter = 90;
      SetStep(o, 11);
      break;
    }
    case 13:
      if (World_StepWalk(o, 0) != 0) SetStep(o, 14);
      break;
    default:
      break;
  }
  // Tested after the switch so that a step 14 reached in this pass acts at once. A talk NPC comes
  // before a stall click, and a target that is neither simply ends the order.
  if (OrdersStep(o) == 14 && OrdersState(o) == charstate::kAttackOrder) {
    if (World_IsTalkNpc(target)) {
      SendNpcTalk(c.activeAttackTarget);
    } else if (StateFlag(kStateStallClick)) {
      App_ClearStateFlags(kStateStallClick);
      Win_StallBuy_OpenFor(c.activeAttackTarget);
    }
    World_ClearSelection();
    World_SetAttackOrder(0);
    SetState(o, charstate::kStand);
  }
}

// ---- state 70: the cast order ----
void RunCastOrderState(SceneObject* o) {
  // The order waits while the action countdown is above 1; a value of 1 already counts as over.
  // Steps 0 to 4 have the same meaning as in the attack order, and there is no talk branch.
  CastOrder& c = O();
  if (World_GetActionCountdown(o) > 1) return;
  const std::int32_t targetType = Tbl_GetMagicTargetType(c.activeSkill);
  if (targetType < 0) {
    FailOrder(o);
    return;
  }
  // For target types 6 to 8 a target id is ignored and the stored point is used. Other skills use
  // the point only when no target was given.
  const bool areaSkill = targetType >= 6 && targetType <= 8;
  SceneObject* target = nullptr;
  if (!areaSkill && c.activeCastTarget != 0) {
    target = World_FindCharacterObject(c.activeCastTarget);
    if (target == nullptr) {
      FailOrder(o);
      return;
    }
  }
  const std::int32_t tx = target ? World_PosX(target) : c.activeCastX;
  const std::int32_t ty = target ? World_PosY(target) : c.activeCastY;
  const std::int32_t range = Tbl_GetMagicAttackRange(c.activeSkill);
  // The result of the request is not used: the character waits in kCastSent either way, for up to
  // 300 passes. OrdersStand comes after the state change and preserves the state word.
  auto cast = [&]() {
    RunSetMode();
    SendCast(c.activeSkill, c.activeLevel, c.activeCastTarget, c.activeCastX, c.activeCastY, c.activeModifier);
    SetState(o, charstate::kCastSent);
    c.orderCounter = 300;
    OrdersStand(o);
  };
  auto checks = [&]() {
    if (target != nullptr && Tbl_CheckRelation(Rec(o), Rec(target), targetType, WarWord(115659) | c.activeModifier,
                                               WarWord(115663), World_GetStageCode()) == 0) {
      FailOrder(o);
      return;
    }
    // A skill with select type 0 and an area skill go out from where the character stands, without
    // a reach test. Everything else has to be in range first.
    if (Tbl_GetMagicSelectType(c.activeSkill) == 0 || areaSkill || InReach(o, tx, ty, range)) {
      cast();
      return;
    }
    SetStep(o, 1);
    if (!Approach(o, target, tx, ty, 1, range, c.activeCastTarget)) {
      FailOrder(o);
      return;
    }
    c.orderCounter = 90;
  };
  switch (OrdersStep(o)) {
    case 4:
      SetStep(o, 0);
      [[fallthrough]];
    case 0:
      checks();
      break;
    case 1:
      if (--c.orderCounter <= 0) SetStep(o, 0);
      break;
    case 2:
      c.orderCounter = 50;
      SetStep(o, World_PrepareWalk(o, 0) == 1 ? 3 : 0);
      if (OrdersStep(o) == 3) World_StepWalk(o, 0);
      break;
    case 3:
      // Coming into range casts at once; unlike the attack order, the relation check is not
      // repeated here.
      if (target != nullptr && InReach(o, tx, ty, range)) {
        cast();
        break;
      }
      World_StepWalk(o, 0);
      if (target != nullptr && --c.orderCounter <= 0) {
        c.orderCounter = 50;
        if (!Approach(o, target, tx, ty, 1, range, c.activeCastTarget)) FailOrder(o);
      }
      break;
    default:
      break;
  }
}

// ---- state 30: dead ----
void PushBody(SceneObject* o) {
  CharacterFields& f = F(o);
  // 0 means the push has not begun and 0xFFFF that it is over. The first pass prepares the walk
  // and takes its first move in the same frame; a walk that can't be prepared ends the push for
  // good.
  if (f.pushFrames == 0xFFFF) return;
  if (f.pushFrames == 0 && World_PrepareWalk(o, 1) != 1) {
    f.pushFrames = 0xFFFF;
    return;
  }
  ++f.pushFrames;
  if (World_StepWalk(o, 1)) f.pushFrames = 0xFFFF;
}

void RunDead(SceneObject* o, bool own) {
  // Death runs as 0, 1, 2, 3, or as 10, 11, 12, 13 when the body is also pushed. Step 11 for
  // example gives phase 1 and base 10, so its wait leads to 12. The push applies to other
  // characters as well, while the countdown, the menu and the step changes are for the own one.
  std::int32_t step = OrdersStep(o);
  if (step >= 10 && step <= 12) PushBody(o);
  if (!own) return;
  CastOrder& c = O();
  const std::int32_t phase = step >= 10 && step <= 12 ? step - 10 : step;
  const std::int32_t base = step >= 10 ? 10 : 0;
  if (step > 12 || (step >= 3 && step <= 9)) return;
  switch (phase) {
    case 0:
      SetStep(o, base + 1);
      // The resurrection menu waits for these 180 frames. The wait is counted in the next step,
      // and opening the menu moves the step past the handled range, so it opens once per death.
      c.deathCountdown = 180;
      World_ClearSelection();
      Menu_CloseReplaceable();
      break;
    case 1:
      if (c.deathCountdown > 0) --c.deathCountdown;
      if (c.deathCountdown == 0) SetStep(o, base + 2);
      break;
    case 2:
      SetStep(o, base + 3);
      Menu_OpenResurrection();
      break;
    default:
      break;
  }
}

// ---- state 0: standing ----
// Returns true when the machine should run again on the new state in the same frame.
bool RunStand(SceneObject* o, bool own) {
  // One thing is taken up per frame, in this order: a walk target, a pending cast or attack, then
  // the selected target. An early return also leaves the stand pose at step 0 for a later frame.
  CastOrder& c = O();
  CharacterFields& f = F(o);
  Path_PlaceCharacter(o);
  if (OrdersStep(o) == 0) {
    o->stateFlags &= ~kHoldStill;
    World_SetStartDelay(o, 0);
    const WorldCharacter* r = Rec(o);
    if ((r->bodyCode == 0 || r->transformCode != 0) && r->action != 27 && r->action != 28) {
      o->baseHeight = 0;
      f.projection = 0;
    }
  }
  if (own) {
    c.deathCountdown = 0;
    // World_UpdateCharacterState stops the countdown at 1, and standing turns that last 1 into 0.
    if (f.actionCountdown == 1) f.actionCountdown = 0;
    if (c.walkX >= 0 && c.walkY >= 0) {
      const std::int32_t x = c.walkX, y = c.walkY;
      // The walk target is emptied before the request, so it is sent once. Both coordinates must
      // be at least 0 to count as a target.
      c.walkX = c.walkY = -1;
      SendMove(x, y);
      World_ClearSelection();
      return false;
    }
    if (c.pendingSkill != 0 || c.pendingAttack != 0) {
      if (c.pendingSkill != 0) {
        // A skill still cooling down stays pending and is tried again in the next frame. Until
        // then neither the selection nor the stand pose below is reached.
        if (Tbl_UseMagicCooldown(c.pendingSkill, World_GetPlayerId(), 0)) return false;
        // The values are copied because the pending cast is emptied before it starts. A cast that
        // World_StartCastOrder refuses is thereby used up and not tried again each frame.
        const CastOrder p = c;
        c.pendingSkill = 0;
        c.pendingCastTarget = 0;
        World_StartCastOrder(o, p.pendingCastTarget, p.pendingCastX, p.pendingCastY, p.pendingSkill, p.pendingLevel,
                             p.pendingModifier);
      } else {
        const std::int32_t target = c.pendingAttack;
        c.pendingAttack = 0;
        World_StartAttackOrder(o, target, c.pendingModifier);
      }
      return OrdersState(o) != charstate::kStand;
    }
    World_FlushPendingAction();
    Assist_RunQueuedSkill();
    if (c.selected != 0) {
      SceneObject* selected = Obj_FromHandle(c.selected);
      const std::int32_t id = World_GetObjectOwner(selected);
      // The selection holds only while the character table still gives the same handle for the
      // object's id. A character that left, or came back as another object, clears it.
      if (selected != nullptr && World_FindCharacterHandle(id) == c.selected) {
        if (c.postActionWait == 0 && c.selectionWait == 0) {
          // A selection that stays makes the character attack again each time it stands, which
          // gives the repeated attack. The 30 frames hold back the next try until an attack in
          // reach sets the wait to 0.
          c.selectionWait = 30;
          c.activeAttackTarget = id;
          SetState(o, charstate::kAttackOrder);
          return true;
        }
      } else {
        World_ClearSelection();
      }
    }
  }
  // Step 1 marks the stand pose as set, so this runs once per entry into the state.
  if (OrdersStep(o) == 0) {
    OrdersStand(o);
    SetStep(o, 1);
    if (own) World_ShortenOrderLock();
  }
  return false;
}

void RunWalk(SceneObject* o, bool own) {
  // The results of the walk calls serve as the step: 0 prepares again next frame, 1 walks, and
  // anything above ends in the default branch one frame later. A move that ends the leg gives 1 +
  // 1 = 2. World_RetargetOrder relies on these numbers.
  switch (OrdersStep(o)) {
    case 0: {
      if (own) World_FlushPendingAction();
      const std::int32_t r = World_PrepareWalk(o, 0);
      SetStep(o, r);
      if (r == 1) {
        if (own) World_FlushPendingAction();
        SetStep(o, 1 + World_StepWalk(o, 0));
      }
      break;
    }
    case 1:
      if (own) World_FlushPendingAction();
      SetStep(o, 1 + World_StepWalk(o, 0));
      break;
    default:
      SetState(o, charstate::kStand);
      break;
  }
}

std::int32_t RunMachine(SceneObject* o, bool own) {
  CastOrder& c = O();
  // Only a stand that started an order asks for another pass, so the order begins in the same
  // frame. Every other state leaves the loop after one pass, and the limit bounds it in any case.
  for (int pass = 0; pass < 3; ++pass) {
    switch (OrdersState(o)) {
      case charstate::kStand:
        if (RunStand(o, own)) continue;
        break;
      case charstate::kWalk:
        RunWalk(o, own);
        break;
      case charstate::kDead:
        RunDead(o, own);
        break;
      case charstate::kAttackAction:
        if (own && OrdersStep(o) == 0) {
          World_ClearCharacterFlags(o, charflag::kCommitted);
          // The next attack waits for the length of the animation less 2 frames: 8 pictures with a
          // reload of 2 give 8 * 3 - 2 = 22. The minimum of 1 matters because attackStartFlag is
          // cleared only when the wait counts down to 0.
          const std::int32_t wait = o->frameCount * (o->delayReload + 1) - 2;
          c.postActionWait = wait < 1 ? 1 : wait;
          SetStep(o, 1);
        }
        break;
      case charstate::kCastAction: {
        const WorldCharacter* r = Rec(o);
        // Other characters with a body code and no transformation are not handled here.
        if (!own && r->bodyCode != 0 && r->transformCode == 0) break;
        if (OrdersStep(o) != 0) break;
        CharacterFields& f = F(o);
        if (f.actionCountdown > 1) {
          // While the countdown runs, the animation's delay counter gets a tick back each frame,
          // which holds the picture as long as at least 2 are left, or 3 when mounted.
          const std::int32_t keep = r->mountItem != 0 ? 3 : 2;
          if (o->framesLeft >= keep) ++o->delayCounter;
        } else if (!(o->stateFlags & kHoldStill)) {
          World_ClearCharacterFlags(o, charflag::kCommitted);
          SetStep(o, 1);
        }
        break;
      }
      case charstate::kHit:
        if (own && OrdersStep(o) == 0) {
          SetStep(o, 1);
          // The flag lets only the first hit add the extra time. Further hits before
          // postActionWait reaches 0 change nothing, so a series of blows can't keep prolonging
          // the wait.
          if (!c.attackStartFlag) {
            c.attackStartFlag = 1;
            c.postActionWait += 2 + Win_Util_MsToFrames(500);
            World_SetClickLock(c.postActionWait + 2);
          }
        }
        break;
      case charstate::kAttackOrder:
        // The order data belongs to the own character alone. Anyone else found in an order state
        // is put back to standing instead of running on it.
        if (!own) {
          SetState(o, charstate::kStand);
          break;
        }
        RunAttackOrderState(o);
        break;
      case charstate::kCastOrder:
        if (!own) {
          SetState(o, charstate::kStand);
          break;
        }
        RunCastOrderState(o);
        break;
      case charstate::kAttackSent:
        // No answer came within the counter's time, so the character is free again. The remembered
        // cast is kept here, unlike in the kCastSent case.
        if (--c.orderCounter < 0) SetState(o, charstate::kStand);
        break;
      case charstate::kCastSent:
        if (--c.orderCounter < 0) {
          SetState(o, charstate::kStand);
          World_RepeatCast(0);
        }
        break;
      default:
        break;
    }
    break;
  }
  return OrdersState(o);
}

void RunFollow(SceneObject* own) {
  // While the target is close enough, phase 1 stays and measures again each frame. After a move
  // request, phase 2 spaces the next one.
  FollowState& fo = M().follow;
  if (fo.target == 0 || fo.target == -1) return;
  auto walkToward = [&](std::int32_t x, std::int32_t y) {
    const std::int32_t cell = Path_FindFreeCellToward(own, x / 64, y / 64, 0);
    // The found cell is packed with x in the upper and y in the lower 16 bits: 0x0012000A is cell
    // 18, 10, sent as 1152, 640. With -1 there is no free cell and no request goes out.
    if (cell != -1) SendMove((cell >> 16) * 64, (cell & 0xFFFF) * 64);
  };
  if (fo.phase == 0) {
    fo.phase = 1;
    return;
  }
  if (fo.phase == 1) {
    if (SceneObject* t = Obj_FromHandle(World_FindCharacterHandle(fo.target))) {
      fo.pointX = fo.pointY = -1;
      const std::uint8_t action = Rec(own)->action;
      const bool walking = action == 7 || action == 8;
      // With action 7 or 8 the gap may grow to 2 cells before the next request, otherwise to 4.
      // The shorter gap goes with the shorter pause of 10 frames.
      const std::int32_t limit = walking ? 128 : 256;
      if (Obj_Distance(World_PosX(own), World_PosY(own), World_PosX(t), World_PosY(t)) >= limit) {
        walkToward(World_PosX(t), World_PosY(t));
        fo.phase = 2;
        fo.countdown = walking ? 10 : 20;
      }
      return;
    }
  }
  if (fo.phase != 2) {
    // The target can't be found, so the character heads for the stored point, if there is one, and
    // looks for the target again after 20 frames.
    if (fo.pointX >= 0) walkToward(fo.pointX, fo.pointY);
    fo.countdown = 20;
    fo.phase = 2;
    return;
  }
  if (--fo.countdown <= 0) fo.phase = 1;
}

// ---- own soldiers ----
bool OrdersIsOwnSoldier(SceneObject* o) {
  std::int32_t index = -1;
  return World_FindSoldierByObject(o, &index) != nullptr;
}

// The soldier's second special attack marks slot 2, any other cast slot 1.
std::uint8_t CastSkillSlotBit(SceneObject* soldier, std::int32_t skill) {
  const CharacterRecord* c = Tbl_GetCharacterRecord(World_GetSoldierCharacterCode(soldier));
  return c != nullptr && skill != 0 && c->specialAttack[1][0] == skill ? 2 : 1;
}

void EndSoldierOrder(SceneObject* o, SoldierAiState* s) {
  s->targetId = 0;
  SetState(o, charstate::kStand);
}

// Returns true when the soldier's frame is over (no general machine).
bool RunSoldier(SceneObject* o) {
  // Own soldiers keep target, skill and timers in their own SoldierAiState instead of the shared
  // CastOrder. Except with state flag bit 2 set, every path also runs the companion AI once. The
  // timers count down by the frame delta, not by frames.
  SoldierAiState* s = World_GetSoldierAiState(o);
  const std::int32_t id = SoldierIdOf(o);
  if (Rec(o)->stateFlags & 2) return true;
  const std::int32_t delta = World_GetFrameDelta();
  CharacterFields& f = F(o);
  const std::int32_t state = OrdersState(o);
  if (state == charstate::kStand) {
    if (f.actionCountdown == 1) f.actionCountdown = 0;
    if (s) s->idleTime = 0;
    if (OrdersStep(o) == 0) {
      OrdersStand(o);
      SetStep(o, 1);
    }
    World_RunCompanionAi(o, id);
    return true;
  }
  if (state == charstate::kWalk) {
    World_RunCompanionAi(o, id);
    // The companion AI has just run and may have given another order, so the walk goes on only if
    // the state is still kWalk.
    if (OrdersState(o) == charstate::kWalk) RunWalk(o, false);
    return true;
  }
  if (state == charstate::kAttackOrder || state == charstate::kCastOrder) {
    SceneObject* target = s ? World_FindCharacterObject(static_cast<std::int32_t>(s->targetId)) : nullptr;
    // A cast with target id 0 aims at the stored point and needs no object. Any other order
    // without a target object ends here.
    if (s == nullptr || (target == nullptr && !(state == charstate::kCastOrder && s->targetId == 0))) {
      SetState(o, charstate::kStand);
      World_RunCompanionAi(o, id);
      return true;
    }
    const std::int32_t tx = target ? World_PosX(target) : s->castX;
    const std::int32_t ty = target ? World_PosY(target) : s->castY;
    const std::int32_t range = state == charstate::kCastOrder ? Tbl_GetMagicAttackRange(s->castMagic) : 1;
    // An attack waits up to 2000 in kSoldierWait, while a cast ends its order at once. The target
    // id has to be sent before EndSoldierOrder sets it to 0.
    auto tryAct = [&]() -> bool {  // in reach: act; false when out of reach
      if (!Path_IsWithinCells(World_PosX(o), World_PosY(o), tx, ty, range)) return false;
      if (state == charstate::kAttackOrder) {
        SendUnitAttack(o, static_cast<std::int32_t>(s->targetId));
        SetState(o, charstate::kSoldierWait);
        s->waitTimer = 2000;
      } else {
        SendUnitCast(o, s->castMagic, s->castLevel, static_cast<std::int32_t>(s->targetId), tx, ty);
        EndSoldierOrder(o, s);
      }
      return true;
    };
    auto approach = [&]() {
      std::int32_t cell[2];
      Path_LiftCharacter(o);
      const std::int32_t found =
          World_FindApproachCell(o, target, tx, ty, state == charstate::kCastOrder ? 1 : 0, range,
                                 World_FootprintWidth(Rec(o)), 1, cell);
      Path_PlaceCharacter(o);
      if (!found) return false;
      SendUnitMove(o, cell[0], cell[1]);
      return true;
    };
    switch (OrdersStep(o)) {
      case 0:
        if (target != nullptr && Tbl_CheckRelation(Rec(o), Rec(target), 0, 0, 0, World_GetStageCode()) == 0) {
          EndSoldierOrder(o, s);
          break;
        }
        if (tryAct()) break;
        // While busyTimer is still running, the step stays 0 and the reach is tested again next
        // frame without a new move request.
        if (s->busyTimer == 0) {
          SetStep(o, 1);
          if (approach()) {
            s->busyTimer = 500;
            s->reaimTimer = 800;
            s->waitTimer = 2000;
          }
        }
        break;
      case 1: {
        const std::uint8_t action = Rec(o)->action;
        if (action == 7 || action == 8) OrdersStand(o);
        // The difference is limited to 0 before it is stored in 16 bits: with 30 left and a delta
        // of 33, a plain subtraction would store 65533 and the wait would start over. The other
        // timers here do the same.
        s->waitTimer = static_cast<std::uint16_t>(s->waitTimer > delta ? s->waitTimer - delta : 0);
        if (s->waitTimer == 0) {
          // A cast whose walk never began marks its skill slot as used before the order is
          // dropped.
          if (state == charstate::kCastOrder) s->usedSkills |= CastSkillSlotBit(o, s->castMagic);
          EndSoldierOrder(o, s);
        }
        break;
      }
      case 2:
        s->reaimTimer = 800;
        if (World_PrepareWalk(o, 0) == 1) {
          SetStep(o, 3);
          World_StepWalk(o, 0);
        } else {
          SetStep(o, 0);
        }
        break;
      case 3: {
        // The cell is read before the move, so the flags are those of the place the soldier is
        // leaving.
        const bool blocked = (Path_GetCellFlags(World_PosX(o), World_PosY(o)) & 0x7F4000u) != 0;
        if (World_StepWalk(o, 0)) SetStep(o, 0);
        s->reaimTimer = static_cast<std::uint16_t>(s->reaimTimer > delta ? s->reaimTimer - delta : 0);
        // On a blocked cell, or every 800, the soldier acts if the target is in reach, otherwise
        // asks for a new approach. If neither works, the order ends.
        if (blocked || s->reaimTimer == 0) {
          s->reaimTimer = 800;
          if (!tryAct() && !approach()) EndSoldierOrder(o, s);
        }
        break;
      }
      case 4:
        SetStep(o, 0);
        break;
      default:
        break;
    }
    World_RunCompanionAi(o, id);
    return true;
  }
  if (state == charstate::kSoldierWait) {
    if (s) s->waitTimer = static_cast<std::uint16_t>(s->waitTimer > delta ? s->waitTimer - delta : 0);
    if (s == nullptr || s->waitTimer == 0) SetState(o, charstate::kStand);
    World_RunCompanionAi(o, id);
    return true;
  }
  if (s) {
    s->busyTimer = static_cast<std::uint16_t>(s->busyTimer > delta ? s->busyTimer - delta : 0);
    const std::int32_t idle = s->idleTime + delta;
    s->idleTime = static_cast<std::uint16_t>(idle > 0xFFFF ? 0xFFFF : idle);
    // A soldier that stays 3000 in a state not handled above is forced to stand, which also sets
    // idleTime back to 0. The sum is limited to 0xFFFF so that it can't wrap to a small number.
    if (s->idleTime >= 3000) {
      SetState(o, charstate::kStand);
      World_RunCompanionAi(o, id);
      return true;
    }
  }
  RunMachine(o, false);
  World_RunCompanionAi(o, id);
  return true;
}

}  // namespace

// ---- public ----

CastOrder& World_GetCastOrder() { return O(); }

void World_ResetOrders() {
  // The installed requests outlive the reset; without this copy the next order would go to the
  // built-in messages.
  const OrderRequests requests = M().requests;
  M() = OrdersModule{};
  M().requests = requests;
  World_ResetCursor();
  World_ResetCursorSkill();
  // The Tab memory and the current target stay while the new scene is a map.
  const std::int32_t scene = World_GetSceneState().currentScene;
  Key_ResetHotKeys(scene >= 1 && scene <= 949);
}

void World_SetOrderRequests(const OrderRequests& requests) { M().requests = requests; }

// The target is only stored here; RunStand sends it when the own character next stands. It
// replaces the pending orders, while an x of -1 just withdraws it and leaves them alone.
void World_SetWalkTarget(std::int32_t x, std::int32_t y) {
  O().walkX = x;
  O().walkY = y;
  if (x != -1 && !StateFlag(kOrdersStateOrdersRefused)) {
    World_SetCastOrder(0, 0, 0, 0, 0);
    World_SetAttackOrder(0);
  }
}

std::int32_t World_GetOrderModifier() {
  const StageRecord* stage = Tbl_GetStageRecord(World_GetStageCode());
  // Orders can be forced only on stages with this flag. There, either of the two keys or the own
  // state flag is enough.
  if (stage == nullptr || !(stage->flags & kStageForcePk)) return 0;
  bool forced = Plat_IsKeyDown(0xA2) || Plat_IsKeyDown(0xA3);
  if (const GameState* s = State_GetGameState()) forced = forced || (s->own.head.stateFlags & 0x1000000u);
  return forced ? kOrderForced : 0;
}

// Returns 0 when the order is left pending, 1 when a running walk or order took it over, and
// 0x1000 when orders are refused. A target of 0 withdraws the pending attack.
std::int32_t World_SetAttackOrder(std::int32_t target) {
  if (StateFlag(kOrdersStateOrdersRefused)) return static_cast<std::int32_t>(kOrdersStateOrdersRefused);
  CastOrder& c = O();
  c.pendingModifier = 0;
  if (target != 0) {
    c.pendingCastTarget = 0;
    c.pendingSkill = 0;
    // This comes before the retargeting because it may turn kCastSent into kStand; the attack is
    // then left pending for the stand state to start.
    World_RepeatCast(0);
    if (const std::int32_t taken = World_RetargetOrder(charstate::kAttackOrder, target, 0, 0, 0, 0)) return taken;
  }
  c.pendingAttack = target;
  c.pendingModifier = World_GetOrderModifier();
  return 0;
}

std::int32_t World_SetCastOrder(std::int32_t target, std::int32_t x, std::int32_t y, std::int32_t skill,
                                std::int32_t level) {
  if (StateFlag(kOrdersStateOrdersRefused)) return static_cast<std::int32_t>(kOrdersStateOrdersRefused);
  CastOrder& c = O();
  c.pendingModifier = 0;
  if (skill != 0) {
    c.pendingAttack = 0;
    // This must come before the retargeting, which fills in the active skill and target;
    // afterwards it would wipe the order just handed over.
    World_ClearSelection();
    if (const std::int32_t taken = World_RetargetOrder(charstate::kCastOrder, target, x, y, skill, level))
      return taken;
  }
  c.pendingCastTarget = target;
  c.pendingCastX = x;
  c.pendingCastY = y;
  c.pendingSkill = skill;
  c.pendingLevel = level;
  c.pendingModifier = World_GetOrderModifier();
  // The remembered cast is set only when there is none. A later pending cast replaces it in
  // World_RepeatCast.
  if (skill != 0 && c.repeatSkill == 0) {
    c.repeatSkill = skill;
    c.repeatLevel = level;
    c.repeatTarget = target;
    c.repeatX = x;
    c.repeatY = y;
  }
  return 0;
}

void World_RunAttackOrder() {
  CastOrder& c = O();
  if (c.pendingAttack == 0) return;
  if (!World_RetargetOrder(charstate::kAttackOrder, c.pendingAttack, 0, 0, 0, 0))
    World_StartAttackOrder(Own(), c.pendingAttack, c.pendingModifier);
  // The pending attack is used up even if it could not start.
  c.pendingAttack = 0;
}

void World_RunCastOrder() {
  CastOrder& c = O();
  if (c.pendingSkill == 0) return;
  if (!World_RetargetOrder(charstate::kCastOrder, c.pendingCastTarget, c.pendingCastX, c.pendingCastY, c.pendingSkill,
                           c.pendingLevel))
    World_StartCastOrder(Own(), c.pendingCastTarget, c.pendingCastX, c.pendingCastY, c.pendingSkill, c.pendingLevel,
                         c.pendingModifier);
  c.pendingSkill = 0;
}

std::int32_t World_HasOrder() { return O().pendingAttack != 0 || O().pendingSkill != 0 ? 1 : 0; }

// Hands a new order to a character that is already moving, without stopping it. Returns 1 when the
// order was taken and 0 when the caller has to keep or start it itself.
std::int32_t World_RetargetOrder(std::int32_t kind, std::int32_t target, std::int32_t x, std::int32_t y,
                                 std::int32_t skill, std::int32_t level) {
  SceneObject* o = Own();
  if (o == nullptr) return 0;
  CastOrder& c = O();
  const std::int32_t state = OrdersState(o), step = OrdersStep(o);
  if (state == charstate::kWalk) {
    // Walk steps map to the matching approach steps: 1, walking, becomes 3; 2, ended, becomes 4;
    // 0, not prepared, becomes 2. A walking character gets a counter of 25, so it turns toward the
    // target sooner than after the usual 50.
    SetState(o, kind, step == 1 ? 3 : step == 2 ? 4 : 2);
    if (step == 1) c.orderCounter = 25;
  } else if (state == charstate::kDead) {
    // Reported as taken although nothing is stored, so a dead character's order disappears instead
    // of staying pending.
    return 1;
  } else if (state == charstate::kAttackOrder || state == charstate::kCastOrder) {
    if (state != kind) SetState(o, kind, step);
  } else {
    return 0;
  }
  if (kind == charstate::kCastOrder) {
    c.activeCastTarget = target;
    c.activeCastX = x;
    c.activeCastY = y;
    c.activeSkill = skill;
    c.activeLevel = level;
    // A cast at a point starts over from the checks, because the walking step tests the reach only
    // for a target object.
    if (target == 0) SetStep(o, 0);
  } else {
    c.activeAttackTarget = target;
  }
  c.activeModifier = World_GetOrderModifier();
  return 1;
}

std::int32_t World_StartAttackOrder(SceneObject* object, std::int32_t target, std::int32_t modifier) {
  if (object == nullptr || target == 0) return 0;
  if (World_GetActionCountdown(object) > 1 || OrdersState(object) == charstate::kDead) return 0;
  const std::int32_t state = OrdersState(object);
  // During an attack or cast action the state stays as it is. Only the target and modifier are
  // stored, and the call still returns 1.
  if (state == charstate::kAttackAction || state == charstate::kCastAction) {
    if (World_GetCharacterFlags(object) & charflag::kCommitted)
      if (WorldCharacter* r = World_GetCharacterInfo(object)) r->action = 255;
  } else {
    RecomputeCommitted(object);
    SetState(object, charstate::kAttackOrder);
  }
  O().activeAttackTarget = target;
  O().activeModifier = modifier;
  return 1;
}

std::int32_t World_StartCastOrder(SceneObject* object, std::int32_t target, std::int32_t x, std::int32_t y,
                                  std::int32_t skill, std::int32_t level, std::int32_t modifier) {
  if (object == nullptr) return 0;
  if (World_GetActionCountdown(object) > 1 || OrdersState(object) == charstate::kDead) return 0;
  // All refusals come before the first change, so a skill that can't be used leaves the running
  // order untouched.
  if (Tbl_UseMagicCooldown(skill, World_GetPlayerId(), 0)) return 0;
  if (CheckSkill(skill, level) == 0) return 0;
  RecomputeCommitted(object);
  SetState(object, charstate::kCastOrder);
  CastOrder& c = O();
  c.activeCastTarget = target;
  c.activeSkill = skill;
  c.activeLevel = level;
  c.activeModifier = modifier;
  c.activeCastX = x;
  c.activeCastY = y;
  return 1;
}

void World_RepeatCast(std::int32_t resume) {
  CastOrder& c = O();
  SceneObject* o = Own();
  if (resume != 0 && c.repeatSkill != 0 && !StateFlag(kOrdersStateOrdersRefused)) {
    // A cast that is already pending is newer than the remembered one and takes its place.
    if (c.pendingSkill != 0) {
      c.repeatSkill = c.pendingSkill;
      c.repeatLevel = c.pendingLevel;
      c.repeatTarget = c.pendingCastTarget;
      c.repeatX = c.pendingCastX;
      c.repeatY = c.pendingCastY;
    }
    if (o != nullptr && OrdersState(o) == charstate::kCastSent) {
      // A short wait in kAttackSent leads back to standing, where the pending cast starts.
      // kCastSent would not do, since its timeout forgets the remembered cast.
      c.orderCounter = 20;
      SetState(o, charstate::kAttackSent);
      World_SetCastOrder(c.repeatTarget, c.repeatX, c.repeatY, c.repeatSkill, c.repeatLevel);
    }
    return;
  }
  // Reached with resume 0, with nothing remembered or while orders are refused. A skill of 0 means
  // no remembered cast, so the old point may stay.
  c.repeatSkill = c.repeatLevel = c.repeatTarget = 0;
  if (o != nullptr && OrdersState(o) == charstate::kCastSent) SetState(o, charstate::kStand);
}

// The world messages' name for the same call.
void World_ResumeCast(std::int32_t resume) { World_RepeatCast(resume); }

void World_SetSelection(ObjectHandle selected) { O().selected = selected; }

// Drops the active order's targets, skill and modifier, the selection and the stall click. Pending
// and remembered orders stay, as does the state, which the caller has to change itself.
void World_ClearSelection() {
  CastOrder& c = O();
  c.activeAttackTarget = c.activeCastTarget = c.activeSkill = c.activeModifier = 0;
  c.selected = 0;
  App_ClearStateFlags(kStateStallClick);
}

std::int32_t World_GetActiveAttackTarget() { return O().activeAttackTarget; }
std::int32_t World_GetActiveCastSkill() { return O().activeSkill; }
std::int32_t World_GetPostActionWait() { return O().postActionWait; }

void World_SetPendingServerAction() { O().pendingServerAction = 1; }

void World_FlushPendingAction() {
  if (!O().pendingServerAction) return;
  // Cleared before sending, so each request goes out once. The standing and walking states call
  // this, which keeps the exchange out of attacks and casts.
  O().pendingServerAction = 0;
  SendExchangeWeapon();
}

void World_SetFollowTarget(std::int32_t id) {
  FollowState& fo = M().follow;
  fo.pointX = fo.pointY = -1;
  if (id == -1 || id == 0) {
    fo.target = id;
    fo.phase = 0;
    return;
  }
  // The own id and ids that are not players leave the present target in place, though the stored
  // point is already gone.
  if (id != World_GetPlayerId() && IsPlayerId(id)) fo.target = id;
}

void World_SetFollowPoint(std::int32_t x, std::int32_t y) {
  SceneObject* own = Own();
  FollowState& fo = M().follow;
  if (own == nullptr) return;
  const std::int32_t direction = Obj_Direction256(World_PosX(own), World_PosY(own), x, y);
  std::int32_t dx = 0, dy = 0;
  Obj_PolarToXY(64 << 16, direction, &dx, &dy);  // 16.16 distance: one cell
  // A blocked point is still kept: the follow walks toward it and stops where the way ends.
  std::int32_t px = x, py = y;
  for (int i = 0; i < 16; ++i) {
    // The point is pushed on in the direction from the own character, one cell at a time, up to 16
    // cells or 1024 units. The next cell is tested before the move, so the point stops in front of
    // the first one with this flag.
    if (Path_GetCellFlags(px + dx, py + dy) & 0x4000) break;
    px += dx;
    py += dy;
  }
  fo.pointX = px;
  fo.pointY = py;
}

std::int32_t World_GetFollowTarget() { return M().follow.target; }

void World_SetAttackTarget(std::int32_t id) {
  SceneObject* object = id != 0 ? World_FindCharacterObject(id) : nullptr;
  // An id without an object clears the hold instead of keeping the old one.
  M().attackTarget = object ? TargetHold{Obj_GetHandle(object), 300} : TargetHold{};
}
SceneObject* World_GetAttackTarget() { return Obj_FromHandle(M().attackTarget.object); }
void World_SetLastHitTarget(SceneObject* object) {
  M().lastHit = object ? TargetHold{Obj_GetHandle(object), 300} : TargetHold{};
}
SceneObject* World_GetLastHitTarget() { return Obj_FromHandle(M().lastHit.object); }
void World_NoteOwnAttacker(std::int32_t id) { World_SetLastHitTarget(World_FindCharacterObject(id)); }

void World_TickTargetHolds() {
  for (TargetHold* h : {&M().attackTarget, &M().lastHit})
    if (h->object != 0 && --h->ticks <= 0) *h = TargetHold{};
}

void World_SetLastActionHold(std::int32_t frames) { O().lastActionHold = frames; }

void World_SetOrderCountdown(std::int32_t frames) { O().orderCounter = frames; }

// The own sprite keeps its attack pose only while the attacked character is still in the
// world's character table; one that left takes the attack order (and a stall click) with it.
std::int32_t World_IsAttackTargetValid() {
  CastOrder& c = O();
  // While either wait runs the answer is 0 but the target is kept; it is dropped only when the
  // character is really gone.
  if (c.activeAttackTarget == 0 || c.postActionWait != 0 || c.selectionWait != 0) return 0;
  if (World_FindCharacterObject(c.activeAttackTarget) != nullptr) return 1;
  c.activeAttackTarget = 0;
  App_ClearStateFlags(kStateStallClick);
  return 0;
}

// Counts down its timers on each call, so it must run once per frame and character. An other of 0
// marks the own character, the only one that moves the order timers.
std::int32_t World_UpdateCharacterState(SceneObject* object, std::int32_t other) {
  if (object == nullptr) return 0;
  CastOrder& c = O();
  const bool own = other == 0;
  if (own) {
    if (c.postActionWait > 0 && --c.postActionWait == 0) c.attackStartFlag = 0;
    if (c.selectionWait > 0) --c.selectionWait;
    // The target mark and the remembered cast end with the hold.
    if (c.lastActionHold > 0 && --c.lastActionHold == 0) Msg_ClearLastTargets();
  }
  CharacterFields& f = F(object);
  // Stops at 1, which the checks treat as over; RunStand sets it to 0.
  if (f.actionCountdown > 1) --f.actionCountdown;
  if (StateFlag(kStateLeaving)) {
    c.selectionWait = 0;
    World_ClearSelection();
    if (OrdersState(object) != charstate::kStand) SetState(object, charstate::kStand);
  }
  if (own) {
    // The talk runs before the hold test, so it continues while the character is held still.
    World_RunNpcTalk();
    // Standing is let through because its step 0 is what clears the hold bit.
    if ((object->stateFlags & kHoldStill) && OrdersState(object) != charstate::kStand) return OrdersState(object);
    RunFollow(object);
  } else if (OrdersIsOwnSoldier(object)) {
    RunSoldier(object);
    return OrdersState(object);
  }
  return RunMachine(object, own);
}

// Only stores the order. Whether the target exists and may be attacked is decided when RunSoldier
// next runs.
std::int32_t World_OrderSoldierAttack(SceneObject* object, std::int32_t target) {
  if (object == nullptr || OrdersState(object) == charstate::kDead) return 0;
  SoldierAiState* s = World_GetSoldierAiState(object);
  if (s == nullptr) return 0;
  World_SetSoldierOrderState(object, charstate::kAttackOrder);
  s->targetId = static_cast<std::uint32_t>(target);
  return 1;
}

std::int32_t World_OrderSoldierCast(SceneObject* object, std::int32_t target, std::int32_t x, std::int32_t y,
                                    std::int32_t skill, std::int32_t level) {
  if (object == nullptr || OrdersState(object) == charstate::kDead || World_GetActionCountdown(object) > 1) return 0;
  SoldierAiState* s = World_GetSoldierAiState(object);
  if (s == nullptr) return 0;
  World_SetSoldierOrderState(object, charstate::kCastOrder);
  s->targetId = static_cast<std::uint32_t>(target);
  // The point is used only when the target id is 0; otherwise the target's own position counts.
  s->castX = x;
  s->castY = y;
  s->castMagic = skill;
  s->castLevel = level;
  return 1;
}
