// Character objects' own words and their movement (see character_motion.h).

#include "client/world/character_motion.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/world/walk_grid.h"
#include "client/world/world_lookups.h"
#include "client/world/world_services.h"
#include "engine/objects/object_pool.h"

namespace {

// One entry per pool slot, built on first use. Growing the table can move every entry, so a
// pointer into it must not be kept across a call that may add a higher slot.
std::vector<CharacterFields>& Fields() {
  static std::vector<CharacterFields> fields;
  return fields;
}


bool IsSoldier(SceneObject* object) {
  const CharacterFields* f = World_GetCharacterFields(object);
  return f != nullptr && IsSoldierId(f->owner);
}

const WorldCharacter* Record(SceneObject* object) { return World_GetCharacterInfo(object); }

// The stand action, unless the character already stands or sits.
void Stand(SceneObject* object) {
  const WorldCharacter* r = Record(object);
  if (r->action != 0 && r->action != 30) World_SetCharacterAction(object, 0, -1, 0);
}

std::int32_t AbsDiff(std::int32_t a, std::int32_t b) { return std::abs(a - b); }

}  // namespace

// The entry belongs to the pool slot, not to the character, so a reused slot still shows its
// former owner's values until World_ResetCharacterFields runs.
CharacterFields* World_GetCharacterFields(SceneObject* object) {
  if (object == nullptr || !(object->stateFlags & kObjLive)) return nullptr;
  const std::int32_t slot = Obj_GetSlotIndex(object);
  if (slot < 0 || slot > kObjMaxPool) return nullptr;
  std::vector<CharacterFields>& all = Fields();
  // Grows just far enough for this slot; new entries start with the member defaults, such as a
  // hitWidth of 32.
  if (all.size() <= static_cast<std::size_t>(slot)) all.resize(static_cast<std::size_t>(slot) + 1);
  return &all[static_cast<std::size_t>(slot)];
}

// Zeroes the flags, move and attack-target words only: the state word and the effect counter in
// the object keep their values.
void World_ResetCharacterFields(SceneObject* object) {
  CharacterFields* f = World_GetCharacterFields(object);
  if (f == nullptr) return;
  *f = CharacterFields{};
  object->data[char_words::kFlags] = 0;
  object->data[char_words::kMove] = 0;
  object->data[char_words::kAttackTarget] = 0;
}

namespace {
// Null reads as 0 here and SetWord ignores it, so the word getters and setters built on the two
// need no null checks of their own.
std::uint32_t Word(const SceneObject* object, std::int32_t at) {
  return object ? static_cast<std::uint32_t>(object->data[at]) : 0u;
}
void SetWord(SceneObject* object, std::int32_t at, std::uint32_t value) {
  if (object) object->data[at] = static_cast<std::int32_t>(value);
}
// Replaces the low half and keeps the high one: 0x0002001F with low 1 becomes 0x00020001. The mask
// keeps a negative or oversized value from spilling into the flags or the leg kind.
void SetLow(SceneObject* object, std::int32_t at, std::int32_t low) {
  SetWord(object, at, (Word(object, at) & 0xFFFF0000u) | (static_cast<std::uint32_t>(low) & 0xFFFFu));
}
}  // namespace

std::uint32_t World_GetCharacterFlags(const SceneObject* object) { return Word(object, char_words::kFlags); }
// Replaces the whole word, turn counter included. To change single flags while a counter runs, use
// the add and clear forms with bits above the low 16.
void World_SetCharacterFlags(SceneObject* object, std::uint32_t flags) { SetWord(object, char_words::kFlags, flags); }
void World_AddCharacterFlags(SceneObject* object, std::uint32_t bits) {
  SetWord(object, char_words::kFlags, Word(object, char_words::kFlags) | bits);
}
void World_ClearCharacterFlags(SceneObject* object, std::uint32_t bits) {
  SetWord(object, char_words::kFlags, Word(object, char_words::kFlags) & ~bits);
}
std::int32_t World_GetTurnCounter(const SceneObject* object) {
  return static_cast<std::int32_t>(Word(object, char_words::kFlags) & 0xFFFFu);
}
void World_SetTurnCounter(SceneObject* object, std::int32_t frames) { SetLow(object, char_words::kFlags, frames); }
std::int32_t World_GetStartDelay(const SceneObject* object) {
  return static_cast<std::int32_t>(Word(object, char_words::kMove) & 0xFFFFu);
}
void World_SetStartDelay(SceneObject* object, std::int32_t frames) { SetLow(object, char_words::kMove, frames); }
std::int32_t World_GetLegKind(const SceneObject* object) {
  return static_cast<std::int32_t>(Word(object, char_words::kMove) >> 16);
}
// Only 16 bits of the kind survive and they read back unsigned, so a kind of -1 would return as
// 65535.
void World_SetLegKind(SceneObject* object, std::int32_t kind) {
  SetWord(object, char_words::kMove,
          (Word(object, char_words::kMove) & 0xFFFFu) | (static_cast<std::uint32_t>(kind) << 16));
}

// Every pointer handed out by World_GetCharacterFields is invalid after this; the words stored in
// the objects themselves stay as they are.
void World_ClearAllCharacterFields() { Fields().clear(); }

std::int32_t World_GetCharacterState(const SceneObject* object) {
  return object ? static_cast<std::int32_t>(static_cast<std::uint32_t>(object->data[0]) >> 16) : 0;
}
std::int32_t World_GetCharacterStep(const SceneObject* object) { return object ? object->data[0] & 0xFFFF : 0; }
// Packs both halves, so state 20 with step 2 is stored as 0x00140002. A step beyond 16 bits is cut
// and cannot change the state.
void World_SetStateWord(SceneObject* object, std::int32_t state, std::int32_t step) {
  if (object) object->data[0] = static_cast<std::int32_t>((static_cast<std::uint32_t>(state) << 16) | (step & 0xFFFF));
}
void World_SetCharacterStep(SceneObject* object, std::int32_t step) {
  if (object) World_SetStateWord(object, World_GetCharacterState(object), step);
}

std::int32_t World_PosX(const SceneObject* object) { return object ? object->baseX : 0; }
std::int32_t World_PosY(const SceneObject* object) { return object ? object->baseY : 0; }
// Movement reads the base position, while culling and drawing read x and y, so both pairs are
// written together. The footprint is not touched: lift it before this call and place it after.
void World_SetPos(SceneObject* object, std::int32_t x, std::int32_t y) {
  if (object == nullptr) return;
  object->baseX = object->x = x;
  object->baseY = object->y = y;
}

std::int32_t World_FootprintWidth(const WorldCharacter* record) { return record != nullptr ? record->sizeCells : 0; }

void World_StartWalk(SceneObject* object, std::int32_t fromX, std::int32_t fromY, std::int32_t toX, std::int32_t toY,
                     std::int32_t kind, std::int32_t speed) {
  CharacterFields* f = World_GetCharacterFields(object);
  if (f == nullptr) return;
  // Cleared ahead of the exits below, so a leg that is then refused has still ended the
  // commitment.
  World_ClearCharacterFlags(object, charflag::kCommitted);
  if (object->processCode == 21) {
    const std::int32_t state = World_GetCharacterState(object);
    // A knock-back interrupts anything; an ordinary leg waits for the attack or cast to play out.
    if (kind != kLegPush && (state == charstate::kAttackAction || state == charstate::kCastAction)) return;
    // Speed 0 is a stop order for process 21. Other characters go on to the walk state, and
    // World_PrepareWalk then answers 2 because the velocity is 0.
    if (speed == 0) {
      World_SetStateWord(object, charstate::kStand, 0);
      return;
    }
  }
  // The result is ignored on purpose of the data flow: even when the character stays dead or keeps
  // its order state, the leg below is stored for the steps that will walk it.
  World_SetCharacterState(object, charstate::kWalk);
  f->legStartX = fromX;
  f->legStartY = fromY;
  f->legTargetX = toX;
  f->legTargetY = toY;
  World_SetLegKind(object, kind);
  f->speed = static_cast<std::uint16_t>(speed);
}

// Answers 1 when the state was entered or the request was turned into a step of the current state,
// 0 for null or a refused repeat.
std::int32_t World_SetCharacterState(SceneObject* object, std::int32_t state) {
  if (object == nullptr) return 0;
  const std::int32_t current = World_GetCharacterState(object);
  const std::int32_t step = World_GetCharacterStep(object);
  if (state == charstate::kWalk) {
    // A dead character never enters the walk state here. Steps up to 9 jump to step 10 with a
    // fresh push count; from step 10 on, the running step is left alone.
    if (current == charstate::kDead) {
      if (step <= 9) {
        World_SetStateWord(object, charstate::kDead, 10);
        if (CharacterFields* f = World_GetCharacterFields(object)) f->pushFrames = 0;
      }
      return 1;
    }
    // A pending attack order survives the walk and only changes its step: step 11 goes to 12, step
    // 3 to 2. Without a soldier or an active target, the order gives way to a plain walk.
    if (current == charstate::kAttackOrder && (IsSoldier(object) || World_GetActiveAttackTarget() != 0)) {
      World_SetCharacterStep(object, step > 9 ? 12 : 2);
      return 1;
    }
    if (current == charstate::kCastOrder && (IsSoldier(object) || World_GetActiveCastSkill() != 0)) {
      World_SetCharacterStep(object, 2);
      return 1;
    }
    World_SetStateWord(object, charstate::kWalk, 0);
    return 1;
  }
  // Repeating the current state is refused so that its step is not reset; standing, attacking and
  // casting are the exceptions and start again at step 0. Walking was handled above and also
  // restarts.
  if (state == current && state != charstate::kStand && state != charstate::kAttackAction &&
      state != charstate::kCastAction)
    return 0;
  World_SetStateWord(object, state, 0);
  return 1;
}

// Worked values: 130 gives 0 steps and class 4, 150 gives 1 step and class 3, 200 gives 4 steps,
// capped at 2, and class 2.
std::int32_t World_SpeedClass(std::int32_t speed) {
  if (speed >= 260) return 1;
  if (speed < 120) return 4;
  const std::int32_t steps = (speed - 120) / 20;
  return 4 - (steps < 2 ? steps : 2);
}

// Turns the stored leg into a velocity and a frame count for World_StepWalk. Pass the same push
// value to both, since it selects which of the two velocities is filled here and advanced there.
std::int32_t World_PrepareWalk(SceneObject* object, std::int32_t push) {
  CharacterFields* f = World_GetCharacterFields(object);
  if (f == nullptr) return 2;
  const WorldCharacter* r = Record(object);
  // Marked before the exits below, so a leg with nothing to walk still leaves the character
  // standing on its cells.
  Path_PlaceCharacter(object);
  // World_StepWalk ends a leg by making its start equal to its target. Such a leg is measured
  // again from where the character now is; if that is the target too, the length is 0 and the
  // answer is 2.
  if (f->legStartX == f->legTargetX && f->legStartY == f->legTargetY) {
    f->legStartX = World_PosX(object);
    f->legStartY = World_PosY(object);
  }
  const std::int32_t speedClass = World_SpeedClass(f->speed);
  // Pixels per frame in 16.16, which is speed / 20: speed 200 gives 655360, or 10 pixels. The
  // product needs 64 bits, as it passes the 32-bit range even at small speeds.
  std::int64_t v = static_cast<std::int64_t>(f->speed) * 300 * 65536 / 6000;
  const std::int64_t length = Obj_Distance(f->legStartX, f->legStartY, f->legTargetX, f->legTargetY);
  if (v == 0 || length == 0) return 2;

  const std::int32_t legKind = World_GetLegKind(object);
  if (legKind != kLegPush) {
    // Set only when 0, so preparing the leg again does not restart a running countdown. The value
    // 1 means no wait, because World_StepWalk counts down only from 2 upwards.
    if (World_GetStartDelay(object) == 0) World_SetStartDelay(object, (r->mountItem != 0 && r->unknown12 != 5) ? 31 : 1);
  } else {
    World_SetStartDelay(object, 0);
  }
  const std::int32_t x = World_PosX(object), y = World_PosY(object);
  std::int32_t facing = 0;
  // While the delay still runs the facing is passed as 0, and World_StepWalk supplies 1 or 5 when
  // the countdown reaches 1. A target straight above or below also gives 0.
  if (World_GetStartDelay(object) <= 1) facing = x < f->legTargetX ? 1 : x > f->legTargetX ? 5 : 0;

  if (!push) {
    if (legKind == kLegPush) {
      World_SetCharacterAction(object, 4, 16, facing);
    } else {
      std::int32_t rideWord = 0;
      std::uint16_t rideCode = 0;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(r);
      // Offset 1626 is not a multiple of four, so the word is copied bytewise rather than read
      // through an int32 pointer.
      std::memcpy(&rideWord, bytes + 1626, 4);
      std::memcpy(&rideCode, bytes + 1622, 2);
      const bool playerLike = r->bodyCode == 0 || r->transformCode != 0;
      if (legKind == kLegWalk && playerLike && !(rideWord != 0 && rideCode != 0))
        World_SetCharacterAction(object, 8, speedClass == 1 ? speedClass + 1 : speedClass + 2, facing);
      else
        World_SetCharacterAction(object, 7, speedClass, facing);
    }
  }

  std::int64_t distance = Obj_Distance(x, y, f->legTargetX, f->legTargetY);
  // Compares what is left to walk with the announced length. With 2000 pixels left on a 400-pixel
  // leg the gap is 1600, so the character jumps to the leg's start and walks it at the announced
  // speed.
  if (legKind != kLegPush && std::llabs(distance - length) > kLegJumpDistance) {
    Path_LiftCharacter(object);
    World_SetPos(object, f->legStartX, f->legStartY);
    Path_PlaceCharacter(object);
    distance = length;
  } else {
    // Scales the speed so that the character arrives when the announced leg would end. On a
    // 400-pixel leg at 10 pixels a frame, a character 200 pixels away walks 5 and one 600 away
    // walks 15, each for 40 frames. A character already on the target gets 0 and stands.
    v = v * distance / length;
    if (v == 0) {
      Stand(object);
      return 2;
    }
  }
  const std::int32_t direction =
      Obj_Direction256(World_PosX(object), World_PosY(object), f->legTargetX, f->legTargetY);
  MotionVector& velocity = push ? f->pushVelocity : f->velocity;
  Obj_VelocityFromDirection(direction, static_cast<std::int32_t>(v), &velocity);
  // The division drops a remainder, which World_StepWalk makes up by setting the exact target on
  // the last frame. The result is 0 when the way is shorter than one frame's travel.
  const std::int64_t frames = distance * 65536 / v;
  if (frames == 0) {
    Stand(object);
    return 2;
  }
  // Legs longer than the frame word holds walk at most that many frames.
  f->legFrames = static_cast<std::uint16_t>(frames > 0xFFFF ? 0xFFFF : frames);
  return 1;
}

std::int32_t World_StepWalk(SceneObject* object, std::int32_t push) {
  CharacterFields* f = World_GetCharacterFields(object);
  if (f == nullptr) return 1;
  // Lifted at the old position before anything moves; both ways out below place it again at the
  // new one.
  Path_LiftCharacter(object);
  // The character already moves while this counts. From 31 it takes 30 frames to reach 1, and on
  // that frame the same action is set again with the facing towards the target.
  if (!push && World_GetStartDelay(object) >= 2) {
    World_SetStartDelay(object, World_GetStartDelay(object) - 1);
    if (World_GetStartDelay(object) == 1) {
      const std::int32_t x = World_PosX(object);
      const std::int32_t facing = x < f->legTargetX ? 1 : x > f->legTargetX ? 5 : 0;
      World_SetCharacterAction(object, Record(object)->action, -1, facing);
    }
  }
  std::int32_t dx = 0, dy = 0;
  Obj_AdvanceVelocity(push ? &f->pushVelocity : &f->velocity, &dx, &dy);
  World_SetPos(object, World_PosX(object) + dx, World_PosY(object) + dy);
  if (f->legFrames > 0) --f->legFrames;
  if (f->legFrames > 0) {
    Path_PlaceCharacter(object);
    World_UpdateHitBox(object, 0);
    return 0;
  }
  // The last frame sets the target itself instead of trusting the summed steps, so rounding never
  // leaves the character beside it.
  World_SetPos(object, f->legTargetX, f->legTargetY);
  f->legStartX = f->legTargetX;
  f->legStartY = f->legTargetY;
  if (!push && (World_GetCharacterState(object) == charstate::kWalk || IsSoldierId(f->owner))) {
    // The arrival only changes what the character shows: the state machine ends the walk.
    const std::int32_t stateWord = object->data[0];
    Stand(object);
    object->data[0] = stateWord;
  }
  Path_PlaceCharacter(object);
  World_UpdateHitBox(object, 0);
  return 1;
}

// Does not touch the footprint; World_PlaceCharacterAt wraps it for callers that have not lifted
// it. Dead characters stay where they are.
void World_SetCharacterPosition(SceneObject* object, std::int32_t x, std::int32_t y) {
  CharacterFields* f = World_GetCharacterFields(object);
  if (f == nullptr) return;
  const std::int32_t state = World_GetCharacterState(object);
  // A walking character keeps its target: only the leg's start moves, and step 0 takes the walk
  // back to its beginning.
  if (state == charstate::kWalk) {
    f->legStartX = x;
    f->legStartY = y;
    World_SetPos(object, x, y);
    World_SetCharacterStep(object, 0);
    return;
  }
  if (state == charstate::kDead) return;
  World_SetPos(object, x, y);
  // Start and target become the same point, so no earlier leg is left to pull the character away
  // from its new place.
  f->legStartX = f->legTargetX = x;
  f->legStartY = f->legTargetY = y;
  World_UpdateHitBox(object, 0);
}

void World_PlaceCharacterAt(SceneObject* object, std::int32_t x, std::int32_t y) {
  Path_LiftCharacter(object);
  World_SetCharacterPosition(object, x, y);
  Path_PlaceCharacter(object);
}

// Both fields take the same capped value, so the start field keeps the full length as the other
// runs down.
void World_SetActionCountdown(SceneObject* object, std::int32_t frames) {
  CharacterFields* f = World_GetCharacterFields(object);
  if (f == nullptr) return;
  f->actionCountdown = f->actionCountdownStart = frames < kMaxActionCountdown ? frames : kMaxActionCountdown;
}

std::int32_t World_GetActionCountdown(SceneObject* object) {
  if (object == nullptr) object = Obj_FromHandle(World_GetPlayerHandle());
  const CharacterFields* f = World_GetCharacterFields(object);
  return f ? f->actionCountdown : 0;
}

// The first-frame flag makes this run once per object; later calls return without touching the
// motion.
void World_InitCharacterMotion(SceneObject* object) {
  if (object == nullptr || !(object->stateFlags & kObjFirstFrame)) return;
  object->stateFlags &= ~kObjFirstFrame;
  Obj_InitMotion(object);
  object->flags |= 0x8000000u;
}

// Aims at the target's present place or, when it is walking, perhaps at the end of its leg, and
// then asks the route search for a reachable cell near that point.
std::int32_t World_FindApproachCell(SceneObject* own, SceneObject* target, std::int32_t targetX, std::int32_t targetY,
                                    std::int32_t kind, std::int32_t range, std::int32_t ownSize,
                                    std::int32_t targetSize, std::int32_t* cell) {
  (void)kind;
  (void)targetSize;
  if (own == nullptr || cell == nullptr) return 0;
  const std::int32_t ox = World_PosX(own), oy = World_PosY(own);
  std::int32_t aimX = targetX, aimY = targetY;
  const CharacterFields* tf = World_GetCharacterFields(target);
  // A walk that ends within 128 pixels of the own character is not anticipated; the present place
  // is used.
  if (tf != nullptr && World_GetCharacterState(target) == charstate::kWalk &&
      Obj_Distance(ox, oy, tf->legTargetX, tf->legTargetY) > 128) {
    const std::int32_t lx = tf->legTargetX, ly = tf->legTargetY;
    const std::int32_t a = Obj_Direction256(ox, oy, lx, ly);
    const std::int32_t b = Obj_Direction256(targetX, targetY, lx, ly);
    const std::int32_t c = Obj_Direction256(targetX, targetY, ox, oy);
    // Directions run 0 to 255 round the circle and the differences are not folded: 250 and 4
    // differ by 246 but are only 10 apart. That is why the tests below come in pairs, such as
    // below 64 or above 192.
    const std::int32_t ac = AbsDiff(a, c), ab = AbsDiff(a, b);
    const bool legNearer = Obj_Distance(ox, oy, lx, ly) < Obj_Distance(ox, oy, targetX, targetY);
    bool aimLeg = false;
    // A difference outside 13 to 243 means the own character stands roughly between the target and
    // its leg's end. The target is coming this way, so its present place stays the aim.
    if (ac >= 13 && ac <= 243) {
      // The target walks within a quarter turn (64 of 256) of the own way to the leg's end, so
      // both head in much the same direction.
      if (ab < 64 || ab > 192) {
        const std::int32_t e = AbsDiff(a, Obj_Direction256(ox, oy, targetX, targetY));
        if (e < 72)
          aimLeg = legNearer || ((ab <= 16 || ab >= 240) &&
                                 (Obj_Distance(ox, oy, targetX, targetY) > 224 || e < 12));
      } else {
        aimLeg = legNearer;
      }
    }
    if (aimLeg) {
      aimX = lx;
      aimY = ly;
    }
  }
  return Path_FindReachableCellNear(aimX, aimY, ox, oy, range, ownSize, cell);
}

std::int32_t World_SetSoldierOrderState(SceneObject* object, std::int32_t kind) {
  if (object == nullptr) return 0;
  const std::int32_t state = World_GetCharacterState(object);
  const std::int32_t step = World_GetCharacterStep(object);
  if (state == charstate::kDead) return 0;
  if (state == charstate::kWalk) {
    // An order that arrives in mid-walk joins at a matching step: walk step 1 becomes 3, step 2
    // becomes 4, any other 2. Switching between attack and cast keeps the step, and repeating the
    // current order changes nothing.
    World_SetStateWord(object, kind, step == 1 ? 3 : step == 2 ? 4 : 2);
  } else if ((state == charstate::kAttackOrder && kind == charstate::kCastOrder) ||
             (state == charstate::kCastOrder && kind == charstate::kAttackOrder)) {
    World_SetStateWord(object, kind, step);
  } else if (state != kind) {
    World_SetStateWord(object, kind, 0);
  }
  return 1;
}

void World_UpdateHitBox(SceneObject* object, std::int32_t extra) {
  const CharacterFields* f = World_GetCharacterFields(object);
  if (f == nullptr) return;
  const std::int32_t width = f->hitWidth + extra;
  // Offsets from the position, with 16 pixels added on each side. Width 32 gives -32 to 32; with
  // an extra of 256 it is -160 to 160.
  object->collideX1 = -width / 2 - 16;
  object->collideX2 = object->collideX1 + width + 32;
  object->collideY1 = -48;
  object->collideY2 = 112;
}

std::int32_t World_OwnCharacterAt(std::int32_t x, std::int32_t y, SceneObject** object) {
  SceneObject* own = Obj_FromHandle(World_GetPlayerHandle());
  if (own == nullptr) return 0;
  x = Tbl_TileCentre(x, 64);
  y = Tbl_TileCentre(y, 64);
  const std::int32_t px = World_PosX(own), py = World_PosY(own);
  // With a hit width of 32 the point may lie 48 pixels to either side, 64 above or 128 below the
  // position. The object pointer is written only on a hit.
  if (x < px + own->collideX1 - 16 || x > px + own->collideX2 + 16 || y < py + own->collideY1 - 16 ||
      y > py + own->collideY2 + 16)
    return 0;
  if (object) *object = own;
  return World_GetPlayerId();
}
