// How the assistant moves the player: the walk-grid tests, the moves with their detours, the
// strip walk of the hunt, the camping and follow-leader steps, formation keeping, the approach
// to the target and the remedies of a stuck character (a short blink, the mark teleport, the
// leader's teleport scroll). Every move is the world's walk request; every y used as a
// destination stays within 320..2880.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/assistant/combat.h"
#include "client/assistant/combat_world.h"
#include "client/assistant/engine_steps.h"
#include "client/tables/client_utils.h"
#include "client/tables/state_helpers.h"
#include "client/world/chat_requests.h"
#include "client/world/cursor_skill.h"
#include "client/world/level_loading.h"
#include "client/world/property_messages.h"
#include "client/world/orders.h"
#include "client/world/walk_grid.h"
#include "client/world/world_objects.h"
#include "client/world/world_requests.h"
#include "engine/objects/motion.h"

using namespace assistworld;

namespace {

// CellFree refuses a cell that has any one of these bits. Assist_IsLineWalkable tests path::kWall
// instead, so a line can count as walkable while the cell at its end is no place to stop.
constexpr std::uint32_t kCellBlocked = 0x7F4000u;  // any of these: no stand
constexpr std::int32_t kMarkItem = 5028;
// Not a map: Assist_CheckStuck passes it to Assist_MarkTeleport as the city, which lets the
// teleport go ahead without the loop option or a wrong map. The waiting time still applies.
constexpr std::int32_t kForcedTeleport = 9999;
// The middle of the permitted heights: (320 + 2880) / 2 = 1600.
constexpr std::int32_t kStripY = 1600;

bool CellFree(std::int32_t x, std::int32_t y) { return (Path_GetCellFlags(x, y) & kCellBlocked) == 0; }

std::int32_t BodySize(SceneObject* own) {
  const WorldCharacter* r = AwRecordOf(own);
  return r != nullptr ? r->sizeCells : 1;
}

// The reachable-cell search around (x, y), the radius growing from *r up to 100; true with the
// cell's pixel in out.
bool SearchAround(SceneObject* own, std::int32_t x, std::int32_t y, std::int32_t* r, std::int32_t* out) {
  // The radius lives with the caller, so the second point of a move goes on from the radius that
  // served the first. A search that fails leaves it at 101, and a later point of the same move is
  // then not searched at all.
  for (; *r <= 100; ++*r)
    if (Path_FindReachableCellNear(x, y, own->x, own->y, *r, BodySize(own), out)) return true;
  return false;
}

// One point of a move: straight when its cell is free, else the searched cell (MoveAround) or the
// whole move handed to MoveAround (MoveNear: answers false, the caller stops).
bool MoveToPoint(SceneObject* own, std::int32_t x, std::int32_t y, bool search, std::int32_t* r) {
  if (CellFree(x, y)) {
    Assist_MoveTo(x, y);
    return true;
  }
  if (!search) return false;
  std::int32_t out[2];
  // When the search finds nothing no move is requested, yet the answer is still true: false is
  // kept for the case without search, where the caller has to hand the move over.
  if (SearchAround(own, x, y, r, out)) Assist_MoveTo(out[0], out[1]);
  return true;
}

// The shared body of MoveAround (search) and MoveNear (no search: hands over to MoveAround).
void MoveWithDetours(std::int32_t x, std::int32_t y, bool search) {
  // The unclamped y is kept for the handover, because Assist_MoveAround comes back through this
  // function and clamps it itself. The handover happens at most once, since a move with search
  // never gets false from MoveToPoint.
  const std::int32_t originalY = y;
  y = AwClampY(y);
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return;
  std::int32_t r = 1;
  auto point = [&](std::int32_t px, std::int32_t py) {
    if (MoveToPoint(own, px, py, search, &r)) return true;
    Assist_MoveAround(x, originalY);
    return false;
  };
  // A destination this close needs one request; the heading and the second point below are for
  // longer ways.
  if (Path_IsWithinRange(own->x, own->y, x, y, kAwNear)) {
    point(x, y);
    return;
  }
  const std::int32_t dx = x - own->x;
  std::int32_t direction;
  // Far destinations get a purely horizontal heading, 0 for the right and 128 for the left, so the
  // height difference is only worked off once the player is within 6400 pixels.
  if (std::abs(dx) <= 6400 || Path_IsWithinRange(own->x, own->y, x, y, 6400)) direction = Obj_Direction256(own->x, own->y, x, y);
  else direction = dx >= 0 ? 0 : 128;
  std::int32_t ox = 0, oy = 0;
  Obj_PolarToXY(1280, direction, &ox, &oy);
  // A long way is walked in pieces: a point 1280 pixels along the heading, then one kAwNear to the
  // side at the player's own height. If the first was handed to Assist_MoveAround, that call has
  // made the whole move, and going on would request a second one over it.
  if (!point(own->x + ox, own->y + oy)) return;
  if (own->x > x) point(own->x - kAwNear, own->y);
  else if (own->x < x) point(own->x + kAwNear, own->y);
}

// A strip whose minimum lies beyond its maximum (a settings file says so) is walked nowhere,
// rather than clamped onto one end.
bool StripIsSound() { return AwSettings().huntMinX <= AwSettings().huntMaxX; }

// Stores where the hunt last went on. Assist_GetHuntMapId compares the stored map with the current
// one, so moves that belong to the hunt have to record it.
void RecordHuntPoint(SceneObject* own) {
  AssistSettings& s = AwSettings();
  s.huntMapId = static_cast<std::uint16_t>(World_GetPlayerCityId());
  s.huntX = own->x;
  s.huntY = own->y;
}

void TurnAtStripEnds(std::int32_t x) {
  // The strip ends are in cells and x is in pixels, hence the factor. Direction 1 walks right and
  // 0 left. The right end turns kAwNear early, the left end only when x has reached it.
  const AssistSettings& s = AwSettings();
  if (x >= s.huntMaxX * kAwCell - kAwNear) AwRun().huntDirection = 0;
  else if (s.huntMinX * kAwCell >= x) AwRun().huntDirection = 1;
}

// A blink (magic 18) onto the own id at (x, player y); true on success.
bool Blink(SceneObject* own, std::int32_t x) {
  return Assist_CastSkillAt(kAwBlinkMagic, World_GetLearnedSkillLevel(kAwBlinkMagic), AwOwnId(), x, own->y) >= 1;
}

// The blink away from the destination first: left of the player when it lies to the right, then
// right; each try r cells, r drawn 1..7.
bool BlinkAwayFirst(SceneObject* own, std::int32_t destinationX) {
  // The two tries draw their distances separately. With the destination to the left, or straight
  // above or below, only the blink to the right is tried.
  if (destinationX > own->x && Blink(own, own->x - App_RandomRange(1, 8) * kAwCell)) return true;
  return Blink(own, own->x + App_RandomRange(1, 8) * kAwCell);
}

// A blinkTarget of 0 is what permits the next opening blink in the hunt and follow steps, so
// forgetting the target also rearms that blink.
void ClearTargetMemory() {
  AwSettings().siegeTargetId = 0;
  AwRun().blinkTarget = 0;
  AwRun().skillSet2Used[0] = AwRun().skillSet2Used[1] = 0;
}

// SiegeWord in party_words.cpp reads this line on the other members' clients: it looks for the
// same prefix and takes the digits right behind it. Prefix and number must change together on both
// sides.
void SendWeigong(std::int32_t id) {
  char text[32];
  Text_FormatSafe(text, sizeof text, "weigong->%d", {id});
  Msg_SendChatMessage(Win_Chat_ChannelFilterBit(1), text, "");
}


}  // namespace

// ---- walk-grid tests ----------------------------------------------------------------------

std::int32_t Assist_IsLineWalkable(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // Walks the line cell by cell along its longer axis and fails at the first wall. Less than one
  // cell counts as walkable, more than 120 cells as not walkable. The starting cell is not tested,
  // because each step advances before it looks.
  if (x1 == x2 && y1 == y2) return 1;
  const std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
  const std::int64_t g = std::abs(dx) >= std::abs(dy) ? std::abs(dx) : std::abs(dy);
  const std::int64_t n = g / kAwCell;
  if (g == 0 || n == 0) return 1;
  if (n > 120) return 0;
  // Fixed point, values times 64: one cell along the major axis per step.
  std::int64_t fx = std::int64_t(x1) * 64, fy = std::int64_t(y1) * 64;
  // 4096 is one cell of 64 pixels times the fixed-point 64. For dx = 640 and dy = 320, g is 640,
  // sx 4096 and sy 2048: 64 pixels across and 32 down per step. The 64-bit type is needed, as a dx
  // of 2,000,000 times 4096 does not fit in 32 bits.
  const std::int64_t sx = dx * 4096 / g, sy = dy * 4096 / g;
  for (std::int64_t i = 0; i < n; ++i) {
    fx += sx;
    fy += sy;
    // Leaves fixed point and snaps to the cell's corner, so 130 becomes 128.
    const std::int64_t px = (fx / 64) & ~std::int64_t(63), py = (fy / 64) & ~std::int64_t(63);
    if (Path_GetCellFlags(static_cast<std::int32_t>(px), static_cast<std::int32_t>(py)) & path::kWall) return 0;
  }
  return 1;
}

std::int32_t Assist_CanReach(SceneObject* object, std::int32_t maxSteps) {
  SceneObject* own = AwOwnObject();
  if (own == nullptr || object == nullptr) return 0;
  const std::int32_t steps = Path_FindRoute(own->x >> path::kCellShift, own->y >> path::kCellShift,
                                            object->x >> path::kCellShift, object->y >> path::kCellShift, 0, 0,
                                            BodySize(own));
  // No steps from the route search is not yet a refusal: the straight line decides instead.
  // maxSteps limits only a route that was found.
  if (steps == 0) return Assist_IsLineWalkable(own->x, own->y, object->x, object->y);
  return steps <= maxSteps ? 1 : 0;
}

// ---- moves --------------------------------------------------------------------------------

void Assist_MoveTo(std::int32_t x, std::int32_t y) {
  // The action flags are set just for this one request and put back to 0, so that later requests
  // do not carry them. The walking moves in this file all end here.
  Msg_SetActionFlags(kAwMoveFlags);
  World_RearmScriptTimer();
  Msg_RequestMove(x, y);
  Msg_SetActionFlags(0);
}

void Assist_MoveAround(std::int32_t x, std::int32_t y) { MoveWithDetours(x, y, true); }
void Assist_MoveNear(std::int32_t x, std::int32_t y) { MoveWithDetours(x, y, false); }

std::int32_t Assist_FindOpenSpot(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t* outX,
                                 std::int32_t* outY) {
  // Three kinds of answer: 1 for a cell that is free already, with outX and outY left untouched; 0
  // when no row is free; otherwise the y that was found. Callers must therefore preset both
  // outputs and must not take 0 or 1 for a height.
  if (CellFree(x, y)) return 1;
  const std::int32_t width = Path_GetGridWidth() * kAwCell;
  // In the last column of the grid the search goes left, since a step to the right would leave the
  // map.
  const std::int32_t step = x >= width - kAwCell ? -kAwCell : kAwCell;
  for (std::int32_t i = 0; i < 10 && !CellFree(x, y); ++i) x += step;
  std::int32_t found = 0;
  for (std::int32_t i = 0, ty = 320 + step; i < 50; ++i, ty += step) {
    if (CellFree(x, ty)) {
      found = ty;
      break;
    }
  }
  if (outX != nullptr) *outX = 0;
  if (outY != nullptr) *outY = found;
  return found;
}

std::int32_t Assist_DodgeObstacle(std::int32_t x, std::int32_t y, std::int32_t, std::int32_t) {
  SceneObject* own = AwOwnObject();
  if (own == nullptr) return 0;
  const std::int32_t body = BodySize(own);
  std::int32_t out[2];
  // Rings are tried from the inside out, so the smallest working detour wins. It gives up after
  // 15, far sooner than SearchAround, and answers 0 without having moved, which lets the hunt step
  // carry on.
  for (std::int32_t r = 1; r <= 15; ++r) {
    if (!Path_FindReachableCellNear(x, y, own->x, own->y, r, body, out)) continue;
    AwSay(1, "AX星算法避開障礙，執行避開障礙點X,%d,y,%d,大小,%d", {out[0] / kAwCell, out[1] / kAwCell, body});
    Assist_MoveTo(out[0], out[1]);
    return 1;
  }
  return 0;
}

std::int32_t Assist_KeepFormation() {
  const AssistSettings& s = AwSettings();
  SceneObject* own = AwOwnObject();
  SceneObject* anchor = nullptr;
  // Two exclusive modes. With only the first option set the place is measured from the party
  // leader, and only while the siege target is in the world; with only the second it is measured
  // from the target itself. Both or neither means no formation.
  if (AwInWorld(s.siegeTargetId) && (s.optionWord & 0x10000u) && !(s.optionWord2 & 0x100u)) {
    const GameState* g = State_GetGameState();
    anchor = g != nullptr ? AwObjectOf(g->partySwitch) : nullptr;
  } else if (!(s.optionWord & 0x10000u) && (s.optionWord2 & 0x100u)) {
    anchor = AwObjectOf(s.siegeTargetId);
  } else {
    return 0;
  }
  if (anchor == nullptr || own == nullptr) return 0;
  // The configured cells give only an offset from the anchor: with formationLeaderX 5 and
  // formationOwnX 3 the player stands 2 cells to the right of it.
  const std::int32_t e = anchor->x + (s.formationLeaderX - s.formationOwnX) * kAwCell;
  std::int32_t f = anchor->y + (s.formationLeaderY - s.formationOwnY) * kAwCell;
  if (f >= 2880) f = 2880;
  if (f <= 320) f = 320;
  // One pixel of tolerance keeps a player who is in place from being sent off again on every call.
  // A blocked place also answers 0, so 1 means that a move was requested.
  if ((std::abs(own->x - e) <= 1 && std::abs(own->y - f) <= 1) || !CellFree(e, f)) return 0;
  Assist_MoveNear(e, f);
  return 1;
}

std::int32_t Assist_ApproachTarget() {
  AssistRuntime& run = AwRun();
  const std::int32_t id = AwSettings().siegeTargetId;
  SceneObject* own = AwOwnObject();
  SceneObject* target = AwObjectOf(id);
  if (own == nullptr || target == nullptr) return 0;
  // Arrival is reported once: it stores the id and answers 2. The next call finds approachedTarget
  // set, clears it and requests a move again with answer 1, so repeated calls beside the target
  // alternate between 2 and 1.
  if (std::abs(target->x - own->x) <= 128 && std::abs(target->y - own->y) <= kAwNear && run.approachedTarget == 0) {
    run.approachedTarget = id;
    const WorldCharacter* r = AwRecordOf(target);
    const std::string name = r != nullptr ? AwFixedName(r->name, sizeof r->name) : std::string();
    AwSay(3, "已靠近->%s", {name.c_str()});
    const std::uint32_t t = AwNow();
    // Arrivals are counted in a window of 6 seconds that begins with the first one. The fifth
    // inside it takes the count past 4, moves onto the target's own position and starts again from
    // 0.
    if (t - run.approachTime > 6000) {
      run.approachTime = t;
      run.approachCount = 1;
    } else if (++run.approachCount > 4) {
      Assist_MoveNear(target->x, target->y);
      AwSay(3, "移動至>%s", {name.c_str()});
      run.approachCount = 0;
    }
    return 2;
  }
  run.approachedTarget = 0;
  Assist_MoveNear(target->x, target->y);
  return 1;
}

// ---- stuck remedies and the map check ------------------------------------------------------

void Assist_CheckStuck(std::int32_t x) {
  AssistRuntime& run = AwRun();
  SceneObject* own = AwOwnObject();
  const std::int32_t action = AwOwnAction();
  const std::uint32_t now = AwNow();
  // x is the destination just asked for, not the player's position. The camp step derives it from
  // the player's x, so the same value again means no progress; actions 25 and 26 end the count
  // even when x is unchanged.
  if (x != run.lastStuckX || action == 25 || action == 26) {
    if (run.stuckCount >= 40) {
      run.nextStepTime = now + 2500;
      Assist_MarkTeleport(kForcedTeleport);
      run.stuckCount = 0;
      return;
    }
    run.stuckCount = 0;
  } else {
    ++run.stuckCount;
    // Blinks are tried from the 20th to the 40th unchanged call. The blink stands last in the
    // condition because it really casts: the count, the own object and the cooldown must have
    // passed before it.
    if (run.stuckCount >= 20 && run.stuckCount <= 40 && own != nullptr && !Assist_IsSkillCoolingDown(kAwBlinkMagic) &&
        BlinkAwayFirst(own, x)) {
      AwSay(1, "卡怪瞬移,%d", {run.stuckCount});
      run.nextStepTime = now + 1800;
      return;
    }
  }
  run.lastStuckX = x;
}

std::int32_t Assist_MarkTeleport(std::int32_t cityId) {
  AssistRuntime& run = AwRun();
  const AssistSettings& s = AwSettings();
  const std::uint32_t now = AwNow();
  // 0 means not armed yet, so the first call only starts a delay of 2 seconds and cannot teleport.
  if (run.markTeleportTime == 0) run.markTeleportTime = now + 2000;
  const bool passed = AwPassed(now, run.markTeleportTime);
  const bool forced = cityId == kForcedTeleport;
  // An ordinary call goes on only when the delay is over, the city is not the hunting map and the
  // loop option is on. The forced call is excused from the last two, never from the delay.
  if (!passed || cityId == Assist_GetHuntMapId() || !(s.optionWord & 0x10u)) {
    if (!(passed && forced)) return 0;
  } else if (s.optionWord & 0x2u) {
    // A wrong map: the soldiers are restored first, waiting at most 25 s for them.
    if (Assist_CountTiredSoldiers() > 0) {
      // Each call that still finds tired soldiers moves soldierWaitUntil 3 seconds ahead, so the
      // teleport also waits out that time after the last one has recovered. soldierWaitFirst keeps
      // the start of the whole wait, which is what the 25 seconds are measured from.
      if (run.soldierWaitFirst == 0) run.soldierWaitFirst = now;
      run.soldierWaitUntil = now + 3000;
      if (now - run.soldierWaitFirst < 25000) return 0;
      run.soldierWaitUntil = 0;
    } else if (AwPassed(run.soldierWaitUntil, now)) {
      return 0;
    }
    run.soldierWaitFirst = 0;
  }
  const std::int32_t slot = World_FindCarriedItem(kContainerBag, kMarkItem);
  // Without a mark in the bag the answer is 0 and the callers go on walking. Only 1 makes them
  // stop their step, because the teleport has then been requested.
  if (slot < 0) return 0;
  Assist_SendUseItem(kMarkItem, slot, AwOwnId(), 0, 0);
  AwSay(3, forced ? "卡位置執行飛標記！" : "循環地圖不正確執行標記傳送！");
  // The next mark waits 3 seconds and the next step 4, so the engine does not act on the old
  // surroundings while the teleport is under way.
  run.markTeleportTime = now + 3000;
  run.nextStepTime = now + 4000;
  return 1;
}

std::int32_t Assist_GetHuntMapId() {
  const AssistSettings& s = AwSettings();
  const std::int32_t map = World_GetPlayerCityId();
  // With this option, standing on the map last recorded by RecordHuntPoint makes it the right one,
  // and Assist_MarkTeleport leaves the player there.
  if ((s.optionWord3 & 0x20000000u) && map == s.huntMapId) return map;
  return Msg_GetPropertyValues().look;  // the own value of property type 21
}

// ---- the movement modes --------------------------------------------------------------------

void Assist_HuntStep() {
  SceneObject* own = AwOwnObject();
  if (own == nullptr || Assist_MarkTeleport(World_GetPlayerCityId()) == 1) return;
  AssistRuntime& run = AwRun();
  AssistSettings& s = AwSettings();
  const std::uint32_t now = AwNow();
  SceneObject* target = AwObjectOf(s.siegeTargetId);
  // The opening blink is made once per target: blinkTarget has to be 0 and takes the id before the
  // cast. The target must be within 832 pixels sideways.
  if (!Assist_IsSkillCoolingDown(kAwBlinkMagic) && (s.optionWord & 0x40u) && run.blinkTarget == 0 && target != nullptr &&
      AwAbsDx(target, own) <= 832) {
    run.nextStepTime = now + 1000;
    run.blinkTarget = s.siegeTargetId;
    std::int32_t y = target->y, ox = 0, oy = 0;
    if (!CellFree(target->x, target->y)) {
      const std::int32_t found = Assist_FindOpenSpot(target->x, target->y, own->x, own->y, &ox, &oy);
      // Only the height is replaced when the target's cell is blocked. 0 and 1 are answers of
      // Assist_FindOpenSpot, not heights, so they keep the target's y.
      if (found != 0 && found != 1) y = found;
    }
    Assist_CastSkillAt(kAwBlinkMagic, World_GetLearnedSkillLevel(kAwBlinkMagic), s.siegeTargetId, target->x, y);
    return;
  }
  Assist_PickHuntTarget();
  if (run.retargetTime == 0) run.retargetTime = now + 2000;
  else if (AwPassed(now, run.retargetTime)) Assist_PickHuntTarget();
  // The strip is walked only while there is no target in the world to fight.
  if (AwInWorld(s.siegeTargetId) || !StripIsSound()) return;
  std::int32_t x = own->x + (run.huntDirection == 1 ? kAwNear : -kAwNear), y = kStripY;
  std::int32_t outX = 0, outY = 0;
  if (Assist_FindOpenSpot(x, kStripY, own->x, own->y, &outX, &outY) != 0) {
    if (outX != 0) x = outX;
    if (outY != 0) y = outY;
  }
  const std::int32_t action = AwOwnAction();
  // The destination is a fixed distance from the player, so the same x twice in the same direction
  // means that he has not moved sideways. The sixth to eighth repeat try a blink.
  if (x == run.lastStuckX && action != 25 && action != 26) {
    ++run.stuckCount;
    if (run.stuckCount >= 6 && run.stuckCount <= 8 && !Assist_IsSkillCoolingDown(kAwBlinkMagic) && BlinkAwayFirst(own, x)) {
      AwSay(1, "卡怪瞬移,%d", {run.stuckCount});
      run.nextStepTime = now + 500;
      return;
    }
  } else {
    if (run.stuckCount >= 10) run.nextStepTime = now + 500;
    run.stuckCount = 0;
  }
  run.lastStuckX = x;
  if (!CellFree(x, y)) {
    // A successful detour ends the step here, before the hunting point is recorded and the
    // direction reviewed, because the planned x was not walked to.
    if (Assist_DodgeObstacle(x, y, own->x, own->y) == 1) return;
  } else {
    Assist_MoveTo(x, y);
  }
  RecordHuntPoint(own);
  if (s.siegeTargetId != 0 && !AwInWorld(s.siegeTargetId) && run.blinkTarget != s.siegeTargetId) run.blinkTarget = 0;
  TurnAtStripEnds(x);
}

void Assist_CampStep() {
  SceneObject* own = AwOwnObject();
  if (own == nullptr || Assist_MarkTeleport(World_GetPlayerCityId()) == 1) return;
  AssistRuntime& run = AwRun();
  AssistSettings& s = AwSettings();
  Assist_ListBossCandidates(run.bossCandidates, run.bossCandidateNames, 10, (s.optionWord2 & 0x1000u) ? 0 : 1);
  Assist_ChooseBoss(run.bossCandidates, 10);
  // Sent again on each camp step while the target is there, so members who could not see it
  // earlier get another chance; SiegeWord ignores a target they already have.
  if (AwInWorld(s.siegeTargetId) && AwIsPartyLeader() && (s.optionWord & 0x800u)) SendWeigong(s.siegeTargetId);
  Assist_AttackTargetAndSoldiers();
  if (AwInWorld(s.siegeTargetId)) return;
  // The own object is looked up again after the attack step instead of trusting the pointer taken
  // before it.
  own = AwOwnObject();
  if (own == nullptr || !StripIsSound()) return;
  std::int32_t x = own->x + (run.huntDirection == 1 ? kAwNear : -kAwNear);
  // Clamping needs the minimum not to exceed the maximum, which StripIsSound has just made sure
  // of. With a strip of cells 10 to 50, a destination at cell 53 becomes cell 50, and
  // TurnAtStripEnds then turns the player round.
  x = std::max(s.huntMinX * kAwCell, std::min(x, s.huntMaxX * kAwCell));
  Assist_MoveNear(x, kStripY);
  if (s.optionWord & 0x800000u) Assist_CheckStuck(x);
  RecordHuntPoint(own);
  ClearTargetMemory();
  TurnAtStripEnds(x);
}

void Assist_FollowLeaderStep() {
  SceneObject* own = AwOwnObject();
  if (Assist_MarkTeleport(World_GetPlayerCityId()) == 1 || own == nullptr) return;
  AssistRuntime& run = AwRun();
  AssistSettings& s = AwSettings();
  const GameState* g = State_GetGameState();
  if (g == nullptr) return;
  const std::uint32_t now = AwNow();
  const std::int32_t leaderId = g->partySwitch;
  // The leader's object, position and map come from party slot 0, while the id comes from
  // partySwitch. The step relies on both meaning the same member.
  SceneObject* leader = Obj_FromHandle(g->partyHandles[0]);
  const std::int32_t lx = g->partyPositions[0][0], ly = g->partyPositions[0][1];
  const std::int32_t lmap = static_cast<std::int32_t>(g->partyMaps[0]);
  SceneObject* target = AwObjectOf(s.siegeTargetId);
  if (leader != nullptr && target != nullptr && AwAbsDx(target, own) <= kAwNear && !Assist_IsSkillCoolingDown(kAwBlinkMagic) &&
      (s.optionWord & 0x40u) && run.blinkTarget == 0) {
    World_SetFollowTarget(-1);
    run.blinkTarget = s.siegeTargetId;
    Assist_CastSkillAt(kAwBlinkMagic, World_GetLearnedSkillLevel(kAwBlinkMagic), s.siegeTargetId, target->x, target->y);
    run.nextStepTime = now + 2000;
    return;
  }
  // firstSiegeTargetId is set by the leader's siege word and cleared once a scroll has been used,
  // so one call to a siege costs at most one scroll, and none within 1280 pixels of the leader.
  if (s.firstSiegeTargetId != 0 && std::abs(lx - own->x) >= 1280 && (s.optionWord & 0x1000000u)) {
    World_SetFollowTarget(-1);
    std::int32_t item = 10061, slot = World_FindCarriedItem(kContainerBag, item);
    // The assignment inside the call keeps item in step with the slot, so the use request names
    // the scroll that was really found.
    if (slot < 0) slot = World_FindCarriedItem(kContainerBag, item = 9841);
    if (slot >= 0) {
      Win_Bag_UseItem(slot, item, leaderId, lx, ly);
      run.blinkTarget = s.siegeTargetId;
      s.firstSiegeTargetId = 0;
      run.nextStepTime = now + 1000;
      AwSay(3, "發現BOSS距離隊長過遠使用隊友傳送!");
      return;
    }
    AwSay(3, "背包裏沒有發現隊長傳送卷取消功能!");
    // Without either scroll the option itself is switched off, which keeps the message from coming
    // back on each step. The step then goes on with ordinary following.
    s.optionWord &= ~0x1000000u;
  }
  if (leader != nullptr && AwInWorld(s.siegeTargetId) && std::abs(leader->x - own->x) < kAwNear) {
    World_SetFollowTarget(-1);
    Assist_AttackTargetAndSoldiers();
    return;
  }
  s.firstSiegeTargetId = 0;
  if (leader != nullptr) {
    // Close by, the world's own follow order takes over. Farther off it is released first, so that
    // it does not compete with the walk requested here.
    if (AwAbsDx(leader, own) <= kAwNear) {
      World_SetFollowTarget(leaderId);
      RecordHuntPoint(own);
      ClearTargetMemory();
    } else {
      World_SetFollowTarget(-1);
      Assist_MoveNear(leader->x, leader->y);
    }
    return;
  }
  const std::int32_t city = World_GetPlayerCityId();
  if (lmap != 0 && lmap != city) {
    // The leader is on another map: walk to this map's gate toward it. The gate list holds the
    // gates of the current map by the map they lead to; an empty entry ends it.
    std::int32_t count = 0;
    const CityGate* gates = World_GetCityGates(&count);
    for (std::int32_t i = 0; gates != nullptr && i < std::min(count, kCityGateCount) && gates[i].id != 0; ++i) {
      if (gates[i].id != lmap) continue;
      Assist_MoveNear(gates[i].column * kAwCell, gates[i].row * kAwCell);
      RecordHuntPoint(own);
      return;
    }
  }
  if (lmap == 0 || lmap != city) {
    // No gate leads there: the stuck check frees a character caught on the way.
    if (own->x == run.lastStuckX) {
      if (++run.stuckCount > 4 && !Assist_IsSkillCoolingDown(kAwBlinkMagic)) {
        const std::int32_t r = App_RandomRange(1, 8) * kAwCell;
        // The blink goes away from the leader's x, to get clear of what blocks the way toward him.
        // It is tried from the fifth step without sideways movement.
        if (Blink(own, own->x < lx ? own->x - r : own->x + r)) {
          AwSay(1, "卡怪瞬移,%d", {run.stuckCount});
          run.nextStepTime = now + 500;
          run.stuckCount = 0;
          return;
        }
      }
    } else {
      run.stuckCount = 0;
    }
    run.lastStuckX = own->x;
    return;
  }
  // Same map, but the leader has no object here: walk to the position kept in the party data until
  // he comes into view.
  World_SetFollowTarget(-1);
  Assist_MoveNear(lx, ly);
  RecordHuntPoint(own);
}
