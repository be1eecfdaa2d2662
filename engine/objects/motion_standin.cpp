// Least forms of the motion and animation operations until the motion code lands: each keeps
// the object's motion words as the operation names them and nothing more (no per-frame
// motion). Weak, so the real definitions replace them wherever they are linked.

#include <cstdint>
#include <cstdlib>

#include "engine/draw/draw.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/neighbour_calls.h"

// Declared by hand for Obj_AimAt3D, which takes both its heading and its elevation from it; a full
// turn is 256 steps.
std::int32_t Obj_Direction256(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

namespace {
// An argument of -1 means "leave the field as it is", so a caller that wants the direction one
// step before 0 must pass 255, not -1.
std::int32_t Keep(std::int32_t value, std::int32_t old) { return value == -1 ? old : value; }
// Square root rounded down, found one result bit at a time without floating point. For v = 10 the
// first usable bit is 4: r becomes 4 with 6 left over, then bit 1 gives r = 2 + 1 = 3. For v = 0
// the bit shifts out at once and the result is 0.
std::int64_t Isqrt(std::uint64_t v) {
  std::uint64_t r = 0, bit = 1ull << 62;
  while (bit > v) bit >>= 2;
  while (bit) {
    if (v >= r + bit) {
      v -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<std::int64_t>(r);
}
// Splits speed along the direction into vx and vy. The products are formed in 64 bits so that a
// large speed does not overflow before the shift. Clearing the fractions drops the part of a step
// gathered so far; keepFractions leaves it in place.
void Velocity(SceneObject* o, bool keepFractions) {
  // The stored direction may lie outside 0..255, since some setters only narrow it to 16 bits; the
  // mask wraps it into the table range, so -1 reads entry 255.
  const std::int32_t d = o->direction & 255;
  o->vx = static_cast<std::int32_t>((static_cast<std::int64_t>(o->speed) * Gfx_CosTable()[d]) >> 16);
  o->vy = static_cast<std::int32_t>((static_cast<std::int64_t>(o->speed) * Gfx_SinTable()[d]) >> 16);
  if (!keepFractions) o->xFraction = o->yFraction = 0;
}
}  // namespace

// Starts straight motion. Either argument may be -1 to keep the stored value, and the velocity is
// worked out last because it reads both fields back from the object.
QV_WEAK std::int32_t Obj_SetMotionVector(SceneObject* o, std::int32_t direction, std::int32_t speed) {
  if (!o) return 0;
  o->motionFlags |= 0x80000001u;
  o->direction = static_cast<std::int16_t>(Keep(direction, o->direction));
  o->speed = Keep(speed, o->speed);
  Velocity(o, false);
  return 1;
}
QV_WEAK std::int32_t Obj_StartGlide(SceneObject* o, std::int32_t tx, std::int32_t ty, std::int32_t maxSpeed,
                                    std::int32_t shift) {
  if (!o) return 0;
  // The mask 0x78 takes out the speed ramps and the X and Y moves (0x8 to 0x40). They use the same
  // step and limit fields as the glide, which would otherwise be read with two meanings.
  o->motionFlags = (o->motionFlags & ~0x78u) | 0x80001000u;
  o->glideX = tx;
  o->glideY = ty;
  o->limit = maxSpeed;
  o->step = shift;
  // The glide starts from rest, so speed and fractions left by an earlier motion do not leak into
  // it.
  o->vx = o->vy = o->xFraction = o->yFraction = 0;
  return 1;
}
QV_WEAK std::int32_t Obj_StartHoming(SceneObject* o, SceneObject* target, std::int32_t speed, std::int32_t direction,
                                     std::int32_t turnLimit, std::int32_t period) {
  if (!o || !target) return 0;
  o->motionFlags |= 0x80000080u;
  // The target is kept as a handle, not a pointer: once the target is destroyed or its slot is
  // taken by another object, Obj_FromHandle answers null instead of a stranger.
  o->homingTarget = static_cast<std::int32_t>(Obj_GetHandle(target));
  o->speed = speed;
  o->direction = static_cast<std::int16_t>(direction);
  o->turnLimit = static_cast<std::int16_t>(turnLimit);
  // Only the low 8 bits of the period survive, so 300 is stored as 44. Countdown and period start
  // equal, which makes the first interval a full one.
  o->homingCountdown = o->homingPeriod = static_cast<std::uint8_t>(period);
  return 1;
}
namespace {
// Shared body of the ramp and move setters, which all keep their numbers in step and limit. Each
// caller passes its own mode bit in set and the rival modes in clear; clearing comes first, so a
// bit named in both would end up set.
std::int32_t StepLimit(SceneObject* o, std::uint32_t set, std::uint32_t clear, std::int32_t step, std::int32_t limit) {
  if (!o) return 0;
  o->motionFlags = (o->motionFlags & ~clear) | 0x80000000u | set;
  o->step = step;
  o->limit = limit;
  return 1;
}
}  // namespace
// 0x1070 drops the flat glide (0x1000), the Y and X moves (0x40, 0x20) and the ramp down (0x10).
QV_WEAK std::int32_t Obj_SetSpeedRampUp(SceneObject* o, std::int32_t s, std::int32_t l) { return StepLimit(o, 0x8, 0x1070, s, l); }
QV_WEAK std::int32_t Obj_SetSpeedRampDown(SceneObject* o, std::int32_t s, std::int32_t l) { return StepLimit(o, 0x10, 0x1068, s, l); }
// The three axis moves also exclude one another: this one clears the Z bit 0x2000000 and the Y bit
// 0x40 along with the glide and both ramps.
QV_WEAK std::int32_t Obj_SetMoveX(SceneObject* o, std::int32_t s, std::int32_t l) { return StepLimit(o, 0x20, 0x2001058, s, l); }
QV_WEAK std::int32_t Obj_SetMoveY(SceneObject* o, std::int32_t s, std::int32_t l) { return StepLimit(o, 0x40, 0x2001038, s, l); }
QV_WEAK std::int32_t Obj_SetMoveZ(SceneObject* o, std::int32_t s, std::int32_t l) { return StepLimit(o, 0x2000000, 0x1078, s, l); }
// Radius, angle and step each accept -1 to keep the stored value, so an orbit can be resumed with
// one of them changed.
QV_WEAK std::int32_t Obj_StartOrbit(SceneObject* o, std::int32_t radius, std::int32_t angle, std::int32_t step) {
  if (!o) return 0;
  o->motionFlags |= 0x80000100u;
  o->orbitRadius = Keep(radius, o->orbitRadius);
  o->orbitAngle = static_cast<std::uint16_t>(Keep(angle, o->orbitAngle));
  o->orbitStep = static_cast<std::int16_t>(Keep(step, o->orbitStep));
  // Shift and offset restart at zero here, so Obj_SetOrbitShift has to be called after this
  // function to have an effect.
  o->orbitShiftX = o->orbitShiftY = 0;
  o->orbitOffsetX = o->orbitOffsetY = 0;
  return 1;
}
namespace {
// Shared start of the three zoom modes. The mode bits 0x40000, 0x80000 and 0x100000 are cleared
// together before one is set, so one mode at a time is active.
std::int32_t Zoom(SceneObject* o, std::uint32_t mode, std::int32_t start, std::int32_t step, std::int32_t target) {
  if (!o) return 0;
  // A start of 0 means "from the present size"; an object with no zoom set yet begins at 0x10000
  // rather than at nothing.
  if (start == 0) start = o->zoomX != 0 ? o->zoomX : 0x10000;
  o->motionFlags = (o->motionFlags & ~0x1C0000u) | 0x80000000u | mode;
  o->flags |= kDrawZoom;
  o->zoomStep = step;
  o->zoomTarget = target;
  // The vertical zoom is set to the same start value, so a differing zoomY from before is lost.
  o->currentZoomX = o->zoomX = o->zoomY = start;
  return 1;
}
}  // namespace
QV_WEAK std::int32_t Obj_StartZoomIn(SceneObject* o, std::int32_t a, std::int32_t b, std::int32_t c) { return Zoom(o, 0x40000, a, b, c); }
QV_WEAK std::int32_t Obj_StartZoomOut(SceneObject* o, std::int32_t a, std::int32_t b, std::int32_t c) { return Zoom(o, 0x80000, a, b, c); }
QV_WEAK std::int32_t Obj_StartZoomTo(SceneObject* o, std::int32_t a, std::int32_t b, std::int32_t frames) {
  // In this mode zoomTarget is no size but two packed counts: the frames in the low 16 bits and
  // twice the frames in the high 16. For 10 frames that is 0x0014000A.
  return Zoom(o, 0x100000, a, b, (frames & 0xFFFF) | ((2 * frames) << 16));
}
// Compares the current size with the target in the direction of the active mode. The packed target
// of Obj_StartZoomTo is not comparable with a size, so that mode answers 0. A null object answers
// 1, so a loop waiting for 0 must check its pointer first.
QV_WEAK std::int32_t Obj_IsZooming(SceneObject* o) {
  if (!o) return 1;
  if (o->motionFlags & 0x40000u) return o->currentZoomX < o->zoomTarget ? 1 : 0;
  if (o->motionFlags & 0x80000u) return o->currentZoomX > o->zoomTarget ? 1 : 0;
  return 0;
}
namespace {
// Selects one of five play modes; 0x3E000 covers all their bits, so the earlier mode goes away.
void AnimMode(SceneObject* o, std::uint32_t mode, bool backward) {
  if (!o) return;
  if (backward) {
    o->framesLeft = 1;
    // Backward play begins on the last shape: first shape 100 with 4 frames gives 103, and a count
    // of 0 stays on 100. This reads what Obj_SetAnimation stored, so that call has to come first;
    // made afterwards, it would put the first shape back.
    o->shapeId = o->firstShapeId + (o->frameCount > 0 ? o->frameCount - 1 : 0);
  }
  o->motionFlags = (o->motionFlags & ~0x3E000u) | 0x80000000u | mode;
}
}  // namespace
QV_WEAK void Obj_AnimLoop(SceneObject* o) { AnimMode(o, 0x2000, false); }
QV_WEAK void Obj_AnimPingPong(SceneObject* o) { AnimMode(o, 0x4000, false); }
QV_WEAK void Obj_AnimLoopBackward(SceneObject* o) { AnimMode(o, 0x8000, true); }
QV_WEAK void Obj_AnimOnce(SceneObject* o) { AnimMode(o, 0x10000, false); }
QV_WEAK void Obj_AnimOnceBackward(SceneObject* o) { AnimMode(o, 0x20000, true); }
// Stores the speed without touching vx and vy; Obj_UpdateVelocity or Obj_UpdateVelocityXY carries
// it over. Speed 0 also ends the straight motion by clearing its bit, and a later non-zero speed
// does not set that bit again: Obj_SetMotionVector does.
QV_WEAK void Obj_SetSpeed(SceneObject* o, std::int32_t speed) {
  if (!o) return;
  o->speed = speed;
  if (speed == 0) o->motionFlags &= ~1u;
}
// Wraps the direction into 0..255 and returns the wrapped value. The velocity keeps its old
// heading until it is updated.
QV_WEAK std::int32_t Obj_SetDirection(SceneObject* o, std::int32_t d) {
  if (!o) return 0;
  o->direction = static_cast<std::int16_t>(d & 255);
  return o->direction;
}
QV_WEAK std::int32_t Obj_SetOrbitRadius(SceneObject* o, std::int32_t r) { return o ? (o->orbitRadius = r) : 0; }
QV_WEAK std::int32_t Obj_SetOrbitShift(SceneObject* o, std::int32_t x, std::int32_t y) {
  if (!o) return 0;
  o->orbitShiftX = static_cast<std::uint16_t>(x);
  o->orbitShiftY = static_cast<std::uint16_t>(y);
  return 1;
}
QV_WEAK std::int32_t Obj_SetOrbitAngle(SceneObject* o, std::int32_t a) { return o ? (o->orbitAngle = static_cast<std::uint16_t>(a)) : 0; }
QV_WEAK std::int32_t Obj_SetOrbitSpeed(SceneObject* o, std::int32_t s) { return o ? (o->orbitStep = static_cast<std::int16_t>(s)) : 0; }
QV_WEAK std::int32_t Obj_AddOrbitSpeed(SceneObject* o, std::int32_t d) {
  if (!o) return 0;
  // The sum is floored at 0, so slowing down cannot reverse the orbit: a step of 5 changed by -8
  // becomes 0.
  const std::int32_t s = o->orbitStep + d;
  o->orbitStep = static_cast<std::int16_t>(s < 0 ? 0 : s);
  return o->orbitStep;
}
QV_WEAK std::int32_t Obj_UpdateVelocity(SceneObject* o) {
  if (!o) return 0;
  Velocity(o, false);
  return 1;
}
// Unlike Obj_UpdateVelocity, this keeps the fractions, so a small turn or speed change in
// mid-flight loses no part of a pixel.
QV_WEAK std::int32_t Obj_UpdateVelocityXY(SceneObject* o) {
  if (!o) return 0;
  Velocity(o, true);
  return 1;
}
// Records radius and angle, with -1 keeping either; it sets no motion bit and leaves the shift and
// the object's coordinates alone.
QV_WEAK std::int32_t Obj_PlaceOnOrbit(SceneObject* o, std::int32_t radius, std::int32_t angle) {
  if (!o) return 0;
  o->orbitRadius = Keep(radius, o->orbitRadius);
  o->orbitAngle = static_cast<std::uint16_t>(Keep(angle, o->orbitAngle));
  return 1;
}
QV_WEAK void Obj_SetBasePosition(SceneObject* o, std::int32_t x, std::int32_t y) {
  if (!o) return;
  o->baseX = x;
  o->baseY = y;
}
QV_WEAK std::int32_t Obj_MoveBasePosition(SceneObject* o, std::int32_t dx, std::int32_t dy) {
  if (!o) return 0;
  o->baseX += dx;
  o->baseY += dy;
  return 1;
}
QV_WEAK std::int32_t Obj_GetSpeed(SceneObject* o) { return o ? o->speed : 0; }
QV_WEAK std::int32_t Obj_GetDirection(SceneObject* o) { return o ? o->direction : 0; }
QV_WEAK std::int32_t Obj_GetOrbitRadius(SceneObject* o) { return o ? o->orbitRadius : 0; }
QV_WEAK std::int32_t Obj_GetOrbitAngle(SceneObject* o) { return o ? o->orbitAngle : 0; }
// Tests the flat glide bit 0x1000 and the 3D one 0x1000000 together. The condition groups as (o &&
// bits) ? 0 : 1, so a null object counts as not gliding.
QV_WEAK std::int32_t Obj_IsNotGliding(SceneObject* o) { return o && (o->motionFlags & 0x1001000u) ? 0 : 1; }
QV_WEAK void Obj_SetInvisible(SceneObject* o, std::int32_t on) {
  if (!o) return;
  if (on) o->motionFlags |= 0x200000u; else o->motionFlags &= ~0x200000u;
}
// The caller's array must hold at least four words.
QV_WEAK void Obj_ClearVector(std::int32_t* v) {
  if (v) v[0] = v[1] = v[2] = v[3] = 0;
}
// Computes one step of an easing glide without moving anything itself. From (0, 0) to (300, 400)
// with shift 3 and maxSpeed 50, the distance is 500, 500 >> 3 = 62 is capped to 50, and the new
// point is (30, 40). The return value is the step length, or 0 on arrival.
QV_WEAK std::int32_t Obj_GlideToward(std::int32_t* v, std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty,
                                     std::int32_t maxSpeed, std::int32_t shift, std::int32_t* nx, std::int32_t* ny) {
  const std::int64_t dx = static_cast<std::int64_t>(tx) - x, dy = static_cast<std::int64_t>(ty) - y;
  const std::int64_t d = Isqrt(static_cast<std::uint64_t>(dx * dx + dy * dy));
  // Within one unit the target itself is handed out. This also keeps a distance of 0 away from the
  // divisions below.
  if (d <= 1) {
    if (nx) *nx = tx;
    if (ny) *ny = ty;
    if (v) v[0] = v[1] = v[2] = v[3] = 0;
    return 0;
  }
  std::int64_t s = d >> (shift & 31);
  if (s > maxSpeed) s = maxSpeed;
  // The lower bound is applied after the cap, so the step length is 1 even when maxSpeed is 0.
  if (s < 1) s = 1;
  if (nx) *nx = static_cast<std::int32_t>(x + dx * s / d);
  if (ny) *ny = static_cast<std::int32_t>(y + dy * s / d);
  return static_cast<std::int32_t>(s);
}
// Stores the values, -1 keeping the old one, but computes no velocity; Obj_UpdateVelocity3D does
// that.
QV_WEAK void Obj_SetMotion3D(SceneObject* o, std::int32_t direction, std::int32_t speed, std::int32_t elevation) {
  if (!o) return;
  o->motionFlags |= 0x80400000u;
  o->direction = static_cast<std::int16_t>(Keep(direction, o->direction));
  o->speed = Keep(speed, o->speed);
  o->elevation = static_cast<std::uint16_t>(Keep(elevation, o->elevation));
}
QV_WEAK void Obj_AimAt3D(SceneObject* o, std::int32_t tx, std::int32_t ty, std::int32_t th, std::int32_t speed) {
  if (!o) return;
  Obj_SetMotion3D(o, Obj_Direction256(o->baseX, o->baseY, tx, ty), speed,
                  Obj_Direction256(0, 0, static_cast<std::int32_t>(std::abs(tx - o->baseX) + std::abs(ty - o->baseY)),
                                   th - o->baseHeight));
}
QV_WEAK std::int32_t Obj_StartGlide3D(SceneObject* o, std::int32_t tx, std::int32_t ty, std::int32_t th,
                                      std::int32_t maxSpeed, std::int32_t shift) {
  if (!o) return 0;
  // Besides the ramps and the X and Y moves this also clears the Z move 0x2000000, since a 3D
  // glide drives the height as well.
  o->motionFlags = (o->motionFlags & ~0x2000078u) | 0x81000000u;
  o->glideX = tx;
  o->glideY = ty;
  o->glideHeight = th;
  o->limit = maxSpeed;
  o->step = shift;
  o->vx = o->vy = o->vz = o->xFraction = o->yFraction = o->zFraction = 0;
  return 1;
}
QV_WEAK std::int32_t Obj_StartHoming3D(SceneObject* o, SceneObject* target, std::int32_t speed, std::int32_t angle,
                                       std::int32_t turnLimit, std::int32_t, std::int32_t period) {
  if (!o || !target) return 0;
  // Flat and 3D homing have separate bits but share target, turn limit and countdown, so the later
  // start decides those values for both.
  o->motionFlags |= 0x80800000u;
  o->homingTarget = static_cast<std::int32_t>(Obj_GetHandle(target));
  o->speed = speed;
  o->direction = static_cast<std::int16_t>(angle);
  o->elevation = static_cast<std::uint16_t>(angle);
  o->turnLimit = static_cast<std::int16_t>(turnLimit);
  o->homingCountdown = o->homingPeriod = static_cast<std::uint8_t>(period);
  return 1;
}
QV_WEAK std::int32_t Obj_SetElevation(SceneObject* o, std::int32_t e) { return o ? (o->elevation = static_cast<std::uint16_t>(e)) : 0; }
QV_WEAK void Obj_UpdateVelocity3D(SceneObject* o) {
  if (o) Velocity(o, false);
}
// Resets the sequence to its first frame but leaves the play mode bits alone; one of the Obj_Anim
// functions selects the mode afterwards.
QV_WEAK void Obj_SetAnimation(SceneObject* o, std::int32_t shape, std::int32_t count, std::int32_t delay) {
  if (!o) return;
  o->shapeId = o->firstShapeId = shape;
  o->framesLeft = static_cast<std::int16_t>(count);
  o->frameCount = static_cast<std::uint16_t>(count);
  o->delayCounter = o->delayReload = static_cast<std::int16_t>(delay);
}
// Flips the y part of a direction: 64 becomes 192, while 0 and 128 map to themselves.
QV_WEAK std::int32_t Obj_MirrorDirectionVertical(std::int32_t d) { return (256 - d) & 255; }
// Flips the x part: 0 becomes 128, while 64 and 192 stay.
QV_WEAK std::int32_t Obj_MirrorDirectionHorizontal(std::int32_t d) { return (128 - d) & 255; }
QV_WEAK std::int32_t Obj_TurnToward(std::int32_t current, std::int32_t target, std::int32_t limit) {
  // Wraps the difference into -128..127 so the turn takes the shorter way round. From 250 to 10 it
  // is +16, not -240; with limit 5 the result is 255. An exactly opposite target gives -128 and
  // turns downward.
  std::int32_t diff = ((target - current + 128) & 255) - 128;
  if (diff > limit) diff = limit;
  if (diff < -limit) diff = -limit;
  return (current + diff) & 255;
}
QV_WEAK std::int32_t Obj_InCircle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t r) {
  const std::int64_t dx = static_cast<std::int64_t>(x1) - x2, dy = static_cast<std::int64_t>(y1) - y2;
  // Comparing squares avoids the root, and a point exactly on the rim counts as inside.
  return static_cast<std::uint64_t>(dx * dx + dy * dy) <= static_cast<std::uint64_t>(static_cast<std::int64_t>(r) * r) ? 1 : 0;
}
// Measures |dx| + |dy|, so the area is a square standing on its corner: the offset (3, 4) needs r
// = 7 here, but only 5 in Obj_InCircle.
QV_WEAK std::int32_t Obj_InDiamond(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t r) {
  const std::int64_t s = std::llabs(static_cast<std::int64_t>(x1) - x2) + std::llabs(static_cast<std::int64_t>(y1) - y2);
  return static_cast<std::uint64_t>(s) <= static_cast<std::uint32_t>(r) ? 1 : 0;
}
QV_WEAK std::int32_t Obj_Distance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int64_t dx = static_cast<std::int64_t>(x1) - x2, dy = static_cast<std::int64_t>(y1) - y2;
  return static_cast<std::int32_t>(Isqrt(static_cast<std::uint64_t>(dx * dx + dy * dy)));
}
QV_WEAK std::int32_t Obj_AddCapped(std::int32_t a, std::int32_t b, std::int32_t limit) {
  // The 64-bit sum cannot wrap, so two huge values still end at the limit. Only the upper side is
  // bounded.
  const std::int64_t s = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(s > limit ? limit : s);
}
QV_WEAK std::int32_t Obj_SubFloored(std::int32_t a, std::int32_t b, std::int32_t limit) {
  const std::int64_t s = static_cast<std::int64_t>(a) - b;
  return static_cast<std::int32_t>(s < limit ? limit : s);
}
namespace {
// Drops 16 fraction bits and rounds to nearest by adding the highest dropped bit: 0x18000 gives 2,
// 0x17FFF gives 1. Halves go upward for negative values too, so -0x18000 gives -1.
std::int32_t Round16(std::int64_t v) { return static_cast<std::int32_t>((v >> 16) + ((v >> 15) & 1)); }
}  // namespace
// The distance carries 16 fraction bits: one shift removes the scale of the table and Round16 then
// removes the fraction. Obj_PolarToXYZ shifts once in all and so takes whole units.
QV_WEAK void Obj_PolarToXY(std::int32_t distance, std::int32_t direction, std::int32_t* dx, std::int32_t* dy) {
  const std::int32_t d = direction & 255;
  const std::int32_t x = static_cast<std::int32_t>((static_cast<std::int64_t>(distance) * Gfx_CosTable()[d]) >> 16);
  const std::int32_t y = static_cast<std::int32_t>((static_cast<std::int64_t>(distance) * Gfx_SinTable()[d]) >> 16);
  if (dx) *dx = Round16(x);
  if (dy) *dy = Round16(y);
}
QV_WEAK void Obj_PolarToXYZ(std::int32_t distance, std::int32_t direction, std::int32_t elevation, std::int32_t* dx,
                            std::int32_t* dy, std::int32_t* dz) {
  const std::int32_t e = elevation & 255, d = direction & 255;
  if (dz) *dz = Round16(static_cast<std::int64_t>(distance) * Gfx_SinTable()[e]);
  // The elevation first shortens the distance to its ground part, which the direction then splits
  // into x and y. Level flight uses the distance unchanged, free of table rounding.
  const std::int64_t ground = e == 0 ? distance : (static_cast<std::int64_t>(distance) * Gfx_CosTable()[e]) >> 16;
  if (dx) *dx = Round16(ground * Gfx_CosTable()[d]);
  if (dy) *dy = Round16(ground * Gfx_SinTable()[d]);
}
