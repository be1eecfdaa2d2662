// Motion and animation of scene objects, and the 256-step direction arithmetic.

#include "engine/objects/motion.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_image.h"

namespace {

// Cosine and sine are stored as 16.16 values for 256 steps to the circle: cosT[0] is 65536,
// cosT[64] is 0 and cosT[128] is -65536. The tangents are taken at half steps, the borders between
// neighbouring directions, so that a lookup rounds to the nearest direction.
struct Tables {
  int32_t cosT[256];
  int32_t sinT[256];
  uint32_t tan[67];  // tan[1 + m]
  Tables() {
    for (int k = 0; k < 256; ++k) {
      const long double a = 2.0L * M_PIl * k / 256.0L;
      cosT[k] = static_cast<int32_t>(std::llround(65536.0L * std::cos(a)));
      sinT[k] = static_cast<int32_t>(std::llround(65536.0L * std::sin(a)));
    }
    // The entries around the 64 borders are larger as unsigned numbers than any quotient
    // Obj_Direction256 looks up, so its search can read the entry behind the last border without a
    // bounds check.
    tan[0] = 0xFFFFF9B8u;
    for (int m = 0; m < 64; ++m)
      tan[1 + m] = static_cast<uint32_t>(std::llround(65536.0L * std::tan((m + 0.5L) * 2.0L * M_PIl / 256.0L)));
    tan[65] = 0xFFAE844Au;
    tan[66] = 0xFFE4D98Eu;
  }
};

// Built on first use, so code that runs during static initialisation can use the tables too.
const Tables& T() {
  static const Tables t;
  return t;
}

// The mask wraps any angle into the table, also a negative one: -1 reads entry 255.
inline int32_t Cos(int32_t k) { return T().cosT[k & 255]; }
inline int32_t Sin(int32_t k) { return T().sinT[k & 255]; }

inline int32_t Sat32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// Exact truncated square root (sums of two squares of 32-bit differences need 65 bits).
uint64_t ISqrt(unsigned __int128 n) {
  // The floating-point root is only an estimate; the two loops correct it until r squared is at
  // most n and the square of r + 1 is above it.
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (static_cast<unsigned __int128>(r) * r > n) --r;
  while (static_cast<unsigned __int128>(r + 1) * (r + 1) <= n) ++r;
  return r;
}

// The magnitude is taken first so that the product is formed in unsigned 128-bit arithmetic.
inline unsigned __int128 Sq(int64_t v) {
  const unsigned __int128 a = static_cast<uint64_t>(v < 0 ? -v : v);
  return a * a;
}

// Whole pixels, rounded down: (3, 4) gives 5 and (1, 1) gives 1. Larger distances stop at
// INT32_MAX.
inline int32_t Dist(int64_t dx, int64_t dy) {
  const uint64_t d = ISqrt(Sq(dx) + Sq(dy));
  return d > uint64_t(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(d);
}

// Arithmetic right shift where a shift of 32 or more flattens the value to 0.
inline int32_t ShiftRight(int32_t v, uint32_t n) { return n >= 32 ? 0 : v >> n; }

// Whole pixels of a 16.16 value, rounded on bit 15.
inline int32_t Round16(int64_t p) { return static_cast<int32_t>((p >> 16) + ((p >> 15) & 1)); }

// Speed of a glide toward a distance: (d >> shift) pixels, capped and floored.
int32_t GlideSpeed(int64_t d, int32_t maxSpeed, int32_t shift) {
  // A negative shift uses the whole distance; the result is capped at 0xFFFF pixels before it is
  // turned into 16.16.
  int64_t s = (shift < 0) ? d : (shift >= 63 ? 0 : d >> shift);
  if (s > 0xFFFF) s = 0xFFFF;
  int64_t speed = s << 16;
  if (speed > maxSpeed) speed = maxSpeed;
  // The floor is applied after the cap and wins over it, so a glide keeps moving near its target.
  // It is a quarter pixel for limits up to 2 pixels and 2 pixels above that: 5 pixels at shift 3
  // give 0, which becomes 0x20000 under a limit of 0x50000.
  const int64_t floor = maxSpeed <= 0x20000 ? 0x4000 : 0x20000;
  if (speed < floor) speed = floor;
  return static_cast<int32_t>(speed);
}

// One fractional step along an axis: fraction += delta, whole part moves the coordinate.
inline int32_t StepFraction(int32_t pos, int32_t* fraction, int64_t delta) {
  // The shift rounds down and the mask keeps the fraction at 0..65535, so backward steps add up
  // too: fraction 0x4000 with delta -0x8000 moves by -1 and leaves 0xC000, a net quarter pixel
  // back.
  const int64_t f = int64_t(*fraction) + delta;
  const int32_t moved = Sat32(int64_t(pos) + (f >> 16));
  *fraction = static_cast<int32_t>(f & 0xFFFF);
  return moved;
}

// The vector functions work on a copy of the object's six motion words; StoreVector must follow,
// or the new fractions are lost.
MotionVector VectorOf(const SceneObject* o) {
  return MotionVector{o->vx, o->xFraction, o->vy, o->yFraction, o->vz, o->zFraction};
}
void StoreVector(SceneObject* o, const MotionVector& v) {
  o->vx = v.vx; o->xFraction = v.xFraction;
  o->vy = v.vy; o->yFraction = v.yFraction;
  o->vz = v.vz; o->zFraction = v.zFraction;
}

void SetZoomWords(SceneObject* o, int32_t zoom) {
  o->currentZoomX = o->currentZoomY = zoom;
  o->zoomX = o->zoomY = zoom;
}

// A start of 0 goes on from the object's present zoom, or from 0x10000 when it has none.
int32_t ZoomStart(const SceneObject* o, int32_t start) {
  if (start != 0) return start;
  return o->zoomX != 0 ? o->zoomX : 0x10000;
}

// Speed ramp or axis acceleration toward a limit in the step's direction.
int32_t TowardLimit(int32_t v, int32_t step, int32_t limit) {
  const int64_t n = int64_t(v) + step;
  if (step < 0) return n < limit ? limit : static_cast<int32_t>(n);
  return n > limit ? limit : static_cast<int32_t>(n);
}

// Step 2 of the updaters (movement of the base); returns whether the velocity must be
// recomputed.
bool MoveBase(SceneObject* o, uint32_t flags, bool is3D) {
  // A glide replaces the ramps and accelerations for this update. It reads limit as its top speed
  // and step as its distance shift, the way Obj_StartGlide stored them.
  if (!is3D && (flags & kMotionGlide)) {
    MotionVector v = VectorOf(o);
    int32_t nx, ny;
    // A result of 0 means that the target was reached and copied to nx and ny, so the mode ends
    // here and Obj_IsNotGliding starts to answer 1.
    if (Obj_GlideToward(&v, o->baseX, o->baseY, o->glideX, o->glideY, o->limit, o->step, &nx, &ny) == 0)
      o->motionFlags &= ~kMotionGlide;
    StoreVector(o, v);
    o->baseX = nx;
    o->baseY = ny;
    return false;
  }
  if (is3D && (flags & kMotionGlide3D)) {
    MotionVector v = VectorOf(o);
    int32_t nx, ny, nh;
    if (Obj_GlideToward3D(&v, o->baseX, o->baseY, o->baseHeight, o->glideX, o->glideY, o->glideHeight,
                          o->limit, o->step, &nx, &ny, &nh) == 0)
      o->motionFlags &= ~kMotionGlide3D;
    StoreVector(o, v);
    o->baseX = nx;
    o->baseY = ny;
    o->baseHeight = nh;
    return false;
  }
  // A ramp changes only the speed, so it returns true to have the caller rebuild the velocity from
  // it. The mode ends once the limit is reached.
  if (flags & kMotionRampUp) {
    const int64_t s = int64_t(o->speed) + o->step;
    o->speed = s > o->limit ? o->limit : static_cast<int32_t>(s);
    if (o->speed == o->limit) o->motionFlags &= ~kMotionRampUp;
    return true;
  }
  // The step is a positive amount here too; it is subtracted until the speed has fallen to the
  // limit.
  if (flags & kMotionRampDown) {
    const int64_t s = int64_t(o->speed) - o->step;
    o->speed = s < o->limit ? o->limit : static_cast<int32_t>(s);
    if (o->speed == o->limit) o->motionFlags &= ~kMotionRampDown;
    return true;
  }
  // These modes change one velocity axis directly and so return false: a rebuild from direction
  // and speed would overwrite the change. The mode stays set and the axis is held at its limit.
  if (flags & kMotionAccelX) {
    o->vx = TowardLimit(o->vx, o->step, o->limit);
  } else if (flags & kMotionAccelY) {
    o->vy = TowardLimit(o->vy, o->step, o->limit);
  } else if (is3D && (flags & kMotionAccelZ)) {
    o->vz = TowardLimit(o->vz, o->step, o->limit);
  }
  return false;
}

// Step 8 and 9: zoom, pulse and hiding.
void ZoomAndHide(SceneObject* o) {
  const uint32_t flags = o->motionFlags;
  // A pulse uses the zoom-out bit as its present direction and packs two counts into zoomTarget:
  // steps left in the low 16 bits, length of a full swing in the high 16 bits.
  if (flags & kMotionZoomPulse) {
    int64_t z = o->currentZoomX;
    if (flags & kMotionZoomOut) {
      z -= o->zoomStep;
      if (z < 4096) z = 4096;
    } else {
      z += o->zoomStep;
      if (z > 0x10000000) z = 0x10000000;
    }
    SetZoomWords(o, static_cast<int32_t>(z));
    const uint32_t word = static_cast<uint32_t>(o->zoomTarget);
    int32_t counter = static_cast<int16_t>(word & 0xFFFF) - 1;
    const uint32_t reload = word >> 16;
    // At the end of a swing the count is reloaded and the direction flips.
    if (counter <= 0) {
      counter = static_cast<int32_t>(reload);
      o->motionFlags ^= kMotionZoomOut;
    }
    o->zoomTarget = static_cast<int32_t>((reload << 16) | (uint32_t(counter) & 0xFFFF));
  } else if (flags & kMotionZoomIn) {
    int64_t z = int64_t(o->currentZoomX) + o->zoomStep;
    if (z > o->zoomTarget) z = o->zoomTarget;
    SetZoomWords(o, static_cast<int32_t>(z));
  } else if (flags & kMotionZoomOut) {
    int64_t z = int64_t(o->currentZoomX) - o->zoomStep;
    if (z < o->zoomTarget) z = o->zoomTarget;
    SetZoomWords(o, static_cast<int32_t>(z));
  }
  // The skip bit is set again on each update while the object is invisible, so hiding depends on
  // the motion update being run.
  if (flags & kMotionInvisible) o->stateFlags |= kObjSkipDrawOnce;
}

// The first mode found in this order is stepped. Looping modes return 1 each time a cycle ends;
// the once modes return 1 a single time, because finishing clears their bit.
int Animate(SceneObject* o) {
  const uint32_t flags = o->motionFlags;
  if (flags & kMotionAnimLoop) return Obj_AnimLoopStep(o);
  if (flags & kMotionAnimPingPong) return Obj_AnimPingPongStep(o);
  if (flags & kMotionAnimLoopBackward) return Obj_AnimLoopBackwardStep(o);
  if (flags & kMotionAnimOnce) {
    if (Obj_AnimOnceStep(o) == 1) {
      o->motionFlags &= ~kMotionAnimOnce;
      return 1;
    }
  } else if (flags & kMotionAnimOnceBackward) {
    if (Obj_AnimOnceBackwardStep(o) == 1) {
      o->motionFlags &= ~kMotionAnimOnceBackward;
      return 1;
    }
  }
  return 0;
}

// The shared delay rule: false while the frame stays.
inline bool FrameDue(SceneObject* o) {
  const int32_t d = int32_t(o->delayCounter) - 1;
  if (d >= 0) {
    o->delayCounter = static_cast<int16_t>(d);
    return false;
  }
  o->delayCounter = o->delayReload;
  return true;
}

}  // namespace

// ---- tables ----

const int32_t* Obj_CosineTable() { return T().cosT; }
const int32_t* Obj_SineTable() { return T().sinT; }
// Entry 0 is the leading sentinel; the border between directions m and m + 1 is at index m + 1.
const uint32_t* Obj_TangentTable() { return T().tan; }

// ---- geometry ----

int32_t Obj_Direction256(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  // A vertical line has no quotient. Two equal points also end here and give 64.
  if (dx == 0) return dy >= 0 ? 64 : 192;
  // The quotient stays below every sentinel, so a steep vector is 64, not 0.
  int64_t q = ((dy < 0 ? -dy : dy) << 16) / (dx < 0 ? -dx : dx);
  if (q > INT32_MAX) q = INT32_MAX;
  const uint32_t t = static_cast<uint32_t>(q);
  const uint32_t* tan = T().tan + 1;  // tan[-1] is the sentinel before
  int32_t r = 0;
  int32_t lo = 0, hi = 64;
  // Binary search for the number of borders at or below the slope. For dx equal to dy the slope is
  // 65536, between borders 31 and 32, so r is 32. A slope below the first border leaves the loop
  // with r still 0.
  while ((hi - lo) / 2 > 0) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (t < tan[mid]) {
      if (t >= tan[mid - 1]) { r = mid; break; }
      hi = mid;
    } else {
      lo = mid;
      if (t < tan[mid + 1]) { r = mid + 1; break; }
    }
  }
  // r is 0..64 within the quadrant. With dx = -10 and dy = 10 it is 32, and 128 - 32 gives
  // direction 96. The mask turns 256 back into 0.
  if (dx >= 0) return dy >= 0 ? r : (256 - r) & 255;
  return dy >= 0 ? (128 - r) & 255 : (r + 128) & 255;
}

// Flips the y part of a direction: 64 becomes 192, while 0 and 128 stay.
int32_t Obj_MirrorDirectionVertical(int32_t d) { return (256 - d) & 255; }
// Flips the x part of a direction: 0 becomes 128, while 64 and 192 stay.
int32_t Obj_MirrorDirectionHorizontal(int32_t d) { return (128 - d) & 255; }

int32_t Obj_TurnToward(int32_t current, int32_t target, int32_t limit) {
  int64_t d = int64_t(target) - current;
  if (d > 128 || d < -127) d = -d;
  // The turn per call is held to the limit both ways: from 100 toward 120 with limit 8 the result
  // is 108.
  if (d > limit) d = limit;
  if (d < -int64_t(limit)) d = -int64_t(limit);
  return static_cast<int32_t>((current + d) & 255);
}

// Compares squares, so no root is needed and nothing is rounded; a point exactly on the circle is
// inside.
int32_t Obj_InCircle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r) {
  return Sq(int64_t(x2) - x1) + Sq(int64_t(y2) - y1) <= Sq(r) ? 1 : 0;
}

// Inside when |dx| + |dy| is at most r, border included. A negative r contains no point.
int32_t Obj_InDiamond(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r) {
  return std::llabs(int64_t(x2) - x1) + std::llabs(int64_t(y2) - y1) <= r ? 1 : 0;
}

int32_t Obj_Distance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return Dist(int64_t(x2) - x1, int64_t(y2) - y1);
}

// The sum is formed in 64 bits, so it cannot wrap before it is compared with the limit.
int32_t Obj_AddCapped(int32_t a, int32_t b, int32_t limit) {
  const int64_t s = int64_t(a) + b;
  return s > limit ? limit : static_cast<int32_t>(s);
}

int32_t Obj_SubFloored(int32_t a, int32_t b, int32_t limit) {
  const int64_t s = int64_t(a) - b;
  return s < limit ? limit : static_cast<int32_t>(s);
}

// The distance is a 16.16 value here, unlike in Obj_PolarToXYZ: 0x30000 in direction 0 gives dx 3.
// Either output may be null.
void Obj_PolarToXY(int32_t distance, int32_t direction, int32_t* dx, int32_t* dy) {
  const int64_t px = (int64_t(distance) * Cos(direction)) >> 16;
  const int64_t py = (int64_t(distance) * Sin(direction)) >> 16;
  if (dx) *dx = Round16(px);
  if (dy) *dy = Round16(py);
}

// The distance is in whole pixels here. It is split by the elevation into height and ground share,
// and the ground share is then split by the direction. Null outputs are skipped.
void Obj_PolarToXYZ(int32_t distance, int32_t direction, int32_t elevation, int32_t* dx, int32_t* dy,
                    int32_t* dz) {
  if (dz) *dz = Round16(int64_t(distance) * Sin(elevation));
  const int64_t ground = (int64_t(distance) * Cos(elevation)) >> 16;
  if (dx) *dx = Round16(ground * Cos(direction));
  if (dy) *dy = Round16(ground * Sin(direction));
}

// Covers half of the remaining gap on each axis, at most maxStep: a gap of 100 with maxStep 20
// moves 20, a gap of 10 moves 5. Returns 1 on arrival, the reverse of the move and glide functions
// below. Arrival needs a snap of at least 1, because a gap of 1 halves to 0.
int32_t Obj_StepToward(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t snap,
                       int32_t maxStep, int32_t* nx, int32_t* ny) {
  const int64_t ex = int64_t(targetX) - x, ey = int64_t(targetY) - y;
  if (std::llabs(ex) <= snap && std::llabs(ey) <= snap) {
    *nx = targetX;
    *ny = targetY;
    return 1;
  }
  auto half = [maxStep](int64_t e) {
    e >>= 1;
    if (e > maxStep) e = maxStep;
    if (e < -int64_t(maxStep)) e = -int64_t(maxStep);
    return e;
  };
  *nx = static_cast<int32_t>(x + half(ex));
  *ny = static_cast<int32_t>(y + half(ey));
  return 0;
}

// Returns the step in pixels, or 0 on arrival. The step shrinks with the distance, up to the given
// speed: 80 pixels at shift 3 give 10, and a speed of 6 makes it 6.
int32_t Obj_MoveToward(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t speed,
                       int32_t shift, int32_t* nx, int32_t* ny) {
  const int32_t d = Obj_Distance(x, y, targetX, targetY);
  if (d <= 1) {
    *nx = targetX;
    *ny = targetY;
    return 0;
  }
  int32_t step = ShiftRight(d, static_cast<uint32_t>(shift < 0 ? 0 : shift));
  if (speed < step) step = speed;
  // At least 2 pixels, even when the speed is lower, so that the shrinking step does not stall
  // before the target.
  if (step < 2) step = 2;
  const int32_t dir = Obj_Direction256(x, y, targetX, targetY);
  *nx = Sat32(x + ((int64_t(step) * Cos(dir)) >> 16));
  *ny = Sat32(y + ((int64_t(step) * Sin(dir)) >> 16));
  return step;
}

// Shift 3 makes the step an eighth of the remaining distance.
int32_t Obj_MoveTowardEighth(int32_t x, int32_t y, int32_t targetX, int32_t targetY, int32_t speed,
                             int32_t* nx, int32_t* ny) {
  return Obj_MoveToward(x, y, targetX, targetY, speed, 3, nx, ny);
}

// Like Obj_MoveToward but with 16.16 speeds: the part of a step below one pixel is kept in the
// vector's fractions, so the same vector must be passed on every call. Returns the speed, or 0
// once the target is closer than 3 pixels. The velocity words are not touched.
int32_t Obj_GlideToward(MotionVector* v, int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t maxSpeed,
                        int32_t shift, int32_t* nx, int32_t* ny) {
  const int64_t ex = int64_t(tx) - x, ey = int64_t(ty) - y;
  const int32_t d = Dist(ex, ey);
  if (d < 3) {
    *nx = tx;
    *ny = ty;
    return 0;
  }
  const int32_t speed = GlideSpeed(d, maxSpeed, shift);
  // The exact angle is used instead of one of the 256 directions, so the path does not bend as the
  // target gets near.
  const long double a = std::atan2(static_cast<long double>(ey), static_cast<long double>(ex));
  *nx = StepFraction(x, &v->xFraction, static_cast<int64_t>(speed * std::cos(a)));
  *ny = StepFraction(y, &v->yFraction, static_cast<int64_t>(speed * std::sin(a)));
  return speed;
}

// The glide without a vector: steps are whole pixels and their fractions are dropped on each call,
// so slow diagonal movement is coarser. The speeds are in pixels too, not in 16.16.
int32_t Obj_GlideTowardPixels(int32_t x, int32_t y, int32_t tx, int32_t ty, int32_t maxSpeed,
                              int32_t shift, int32_t* nx, int32_t* ny) {
  const int64_t ex = int64_t(tx) - x, ey = int64_t(ty) - y;
  const int32_t d = Dist(ex, ey);
  if (d < 3) {
    *nx = tx;
    *ny = ty;
    return 0;
  }
  int32_t speed = ShiftRight(d, static_cast<uint32_t>(shift < 0 ? 0 : shift));
  if (maxSpeed < speed) speed = maxSpeed;
  if (speed < 2) speed = 2;
  const long double a = std::atan2(static_cast<long double>(ey), static_cast<long double>(ex));
  *nx = Sat32(x + static_cast<int64_t>(speed * std::cos(a)));
  *ny = Sat32(y + static_cast<int64_t>(speed * std::sin(a)));
  return speed;
}

// Height and ground movement arrive separately, each within 3 pixels. The result adds both speeds
// and is 0 only when both have arrived, which is what MoveBase tests to end the mode.
int32_t Obj_GlideToward3D(MotionVector* v, int32_t x, int32_t y, int32_t h, int32_t tx, int32_t ty,
                          int32_t th, int32_t maxSpeed, int32_t shift, int32_t* nx, int32_t* ny,
                          int32_t* nh) {
  const int64_t ex = int64_t(tx) - x, ey = int64_t(ty) - y, eh = int64_t(th) - h;
  const int32_t ground = Dist(ex, ey);
  int32_t heightSpeed = 0;
  if (std::llabs(eh) >= 3) {
    heightSpeed = GlideSpeed(std::llabs(eh), maxSpeed, shift);
    // The height step is scaled by the slope of the path, so a shallow approach climbs slowly.
    const long double va = std::atan2(static_cast<long double>(eh), static_cast<long double>(ground));
    *nh = StepFraction(h, &v->zFraction, static_cast<int64_t>(heightSpeed * std::sin(va)));
  } else {
    *nh = th;
  }
  int32_t groundSpeed = 0;
  if (ground < 3) {
    *nx = tx;
    *ny = ty;
  } else {
    groundSpeed = Obj_GlideToward(v, x, y, tx, ty, maxSpeed, shift, nx, ny);
  }
  return Sat32(int64_t(heightSpeed) + groundSpeed);
}

// Speed is 16.16 pixels per update. Both fractions restart at 0; the z part is left alone.
void Obj_VelocityFromDirection(int32_t direction, int32_t speed, MotionVector* v) {
  v->vx = static_cast<int32_t>((int64_t(speed) * Cos(direction)) >> 16);
  v->vy = static_cast<int32_t>((int64_t(speed) * Sin(direction)) >> 16);
  v->xFraction = 0;
  v->yFraction = 0;
}

// Adds the velocity to the saved fraction, returns the whole pixels and keeps the rest. A velocity
// of 0x8000 moves 0, 1, 0, 1 pixels on successive calls.
void Obj_AdvanceVelocity(MotionVector* v, int32_t* dx, int32_t* dy) {
  const int64_t sx = int64_t(v->vx) + v->xFraction;
  v->xFraction = static_cast<int32_t>(sx & 0xFFFF);
  *dx = static_cast<int32_t>(sx >> 16);
  const int64_t sy = int64_t(v->vy) + v->yFraction;
  v->yFraction = static_cast<int32_t>(sy & 0xFFFF);
  *dy = static_cast<int32_t>(sy >> 16);
}

void Obj_VelocityFromAngles(int32_t direction, int32_t speed, int32_t elevation, MotionVector* v) {
  v->vz = static_cast<int32_t>((int64_t(speed) * Sin(elevation)) >> 16);
  v->zFraction = 0;
  const int32_t e = elevation & 255;
  // Straight up or down there is no ground movement, whatever the direction.
  if (e == 64 || e == 192) {
    v->vx = v->vy = v->xFraction = v->yFraction = 0;
    return;
  }
  // The size of the ground share is used, so an elevation beyond straight up, such as 100, does
  // not reverse the direction.
  const int64_t horizontal = std::llabs((int64_t(speed) * Cos(elevation)) >> 16);
  Obj_VelocityFromDirection(direction, static_cast<int32_t>(horizontal), v);
}

void Obj_AdvanceVelocity3D(MotionVector* v, int32_t* dx, int32_t* dy, int32_t* dz) {
  Obj_AdvanceVelocity(v, dx, dy);
  const int64_t sz = int64_t(v->vz) + v->zFraction;
  v->zFraction = static_cast<int32_t>(sz & 0xFFFF);
  *dz = static_cast<int32_t>(sz >> 16);
}

// Leaves the z velocity and fraction alone; Obj_ClearVector3D clears all six words.
void Obj_ClearVector(MotionVector* v) { v->vx = v->xFraction = v->vy = v->yFraction = 0; }
void Obj_ClearVector3D(MotionVector* v) { *v = MotionVector{}; }

namespace {
// Table value and radius are both 16.16, so a shift by 32 leaves whole pixels. The sign is put
// back after the shift, which makes opposite points of the orbit mirror each other: radius
// 0x640000 gives 100 at angle 0 and -100 at angle 128.
inline int32_t OrbitAxis(int32_t table, int32_t radius) {
  const int64_t mag = (std::llabs(int64_t(table)) * radius) >> 32;
  return static_cast<int32_t>(table < 0 ? -mag : mag);
}
}  // namespace

// The offset belongs to the angle passed in; the returned angle, wrapped to 0..255, is the one for
// the next call.
int32_t Obj_OrbitStep(int32_t angle, int32_t radius, int32_t step, int32_t* x, int32_t* y) {
  *x = OrbitAxis(Cos(angle), radius);
  *y = OrbitAxis(Sin(angle), radius);
  return (angle + step) & 255;
}

// The angle is 16.16, so steps can be smaller than one table entry. It may wrap through 32 bits,
// since only bits 16 to 23 select the entry.
int32_t Obj_OrbitStepFine(int32_t angle16, int32_t radius, int32_t step, int32_t* x, int32_t* y) {
  const int32_t k = (angle16 >> 16) & 255;
  *x = OrbitAxis(Cos(k), radius);
  *y = OrbitAxis(Sin(k), radius);
  return static_cast<int32_t>(uint32_t(angle16) + uint32_t(step));
}

void Obj_RotateVectorBy(int32_t x, int32_t y, int32_t c, int32_t s, int32_t out[2]) {
  out[0] = static_cast<int32_t>(((int64_t(y) * c) >> 16) + ((int64_t(x) * s) >> 16));
  out[1] = static_cast<int32_t>(((int64_t(y) * s) >> 16) - ((int64_t(x) * c) >> 16));
}

// Sine and cosine go in as c and s in that order, which gives x cos + y sin and y cos - x sin. At
// angle 64 the vector (100, 0) becomes (0, -100).
void Obj_RotateVector(int32_t x, int32_t y, int32_t angle, int32_t out[2]) {
  Obj_RotateVectorBy(x, y, Sin(angle), Cos(angle), out);
}

// Returns a / b as 16.16, so 1 and 2 give 0x8000. Only the low 16 bits of a are used, as a signed
// number. A zero divisor gives 0.
int32_t Obj_Ratio16(int32_t a, int32_t b) {
  if (b == 0) return 0;
  const int64_t q = (int64_t(int16_t(a)) << 16) / b;
  return Sat32(q);
}

// Keeps the fraction of the distance in 16.16: (1, 1) gives 92681. Distances of 32768 pixels and
// more stop at INT32_MAX.
int32_t Obj_Distance16(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const long double d = std::sqrt(static_cast<long double>(Sq(int64_t(x2) - x1) + Sq(int64_t(y2) - y1)));
  return Sat32(static_cast<int64_t>(d * 65536.0L));
}

// The 16.16 speed that covers the distance in the given number of frames: 100 pixels in 8 frames
// give 0xC8000, or 12.5 pixels. Zero frames count as one.
int32_t Obj_SpeedToArrive(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t frames) {
  if (frames == 0) frames = 1;
  return Sat32(int64_t(Obj_Distance(x1, y1, x2, y2)) * 65536 / frames);
}

// Finds the bounding box of the rotated source around its pivot, fills it by mapping each
// destination pixel back into the source, and encodes the result as a shape. Image and pixels
// share one allocation, which is freed again when encoding or registering fails. Returns null on
// bad input or failure; slot -1 skips the bank.
ShapeImage* Shape_CreateRotated(int32_t angle, int32_t width, int32_t height, int32_t pitch,
                                const uint16_t* pixels, int32_t pivotX, int32_t pivotY,
                                uint16_t keyColour, int32_t slot) {
  // The pitch counts pixels, not bytes, and must cover a whole row.
  if (!pixels || width <= 0 || height <= 0 || width > 4096 || height > 4096 || pitch < width)
    return nullptr;
  // Rotating by -angle: a source offset (u, v) lands at (u c + v s, -u s + v c).
  const long double a = 2.0L * M_PIl * (angle & 255) / 256.0L;
  const long double c = std::cos(a), s = std::sin(a);
  long double minX = 0, maxX = 0, minY = 0, maxY = 0;
  // The four corners relative to the pivot: top left, top right, bottom left, bottom right.
  const long double cu[4] = {-static_cast<long double>(pivotX), static_cast<long double>(width - pivotX),
                             -static_cast<long double>(pivotX), static_cast<long double>(width - pivotX)};
  const long double cv[4] = {-static_cast<long double>(pivotY), -static_cast<long double>(pivotY),
                             static_cast<long double>(height - pivotY), static_cast<long double>(height - pivotY)};
  for (int i = 0; i < 4; ++i) {
    const long double X = cu[i] * c + cv[i] * s, Y = -cu[i] * s + cv[i] * c;
    if (i == 0 || X < minX) minX = X;
    if (i == 0 || X > maxX) maxX = X;
    if (i == 0 || Y < minY) minY = Y;
    if (i == 0 || Y > maxY) maxY = Y;
  }
  // Corners land on whole pixels up to rounding noise of the sine and cosine.
  constexpr long double kNoise = 1e-9L;
  // Without the tolerance a corner that should land on a whole pixel could come out a hair beyond
  // it and widen the box by an empty row or column.
  const int32_t x0 = static_cast<int32_t>(std::floor(minX + kNoise)), y0 = static_cast<int32_t>(std::floor(minY + kNoise));
  const int32_t bw = static_cast<int32_t>(std::ceil(maxX - kNoise)) - x0;
  const int32_t bh = static_cast<int32_t>(std::ceil(maxY - kNoise)) - y0;
  if (bw <= 0 || bh <= 0) return nullptr;
  // The front of the block is reserved for the header and run records, which grow with the number
  // of rows; the raw pixels go behind it.
  const size_t room = size_t(kShapeRunBytes) * size_t(bh) + 10024;
  const size_t pixelBytes = size_t(bw) * size_t(bh) * 2;
  auto* block = static_cast<uint8_t*>(Plat_Alloc(room + pixelBytes));
  if (!block) return nullptr;
  auto* dst = reinterpret_cast<uint16_t*>(block + room);
  // Each destination pixel's centre maps back by +angle; the walk along a row advances in
  // 16.16 steps.
  const int64_t c16 = std::llround(c * 65536.0L), s16 = std::llround(s * 65536.0L);
  for (int32_t j = 0; j < bh; ++j) {
    const long double X = x0 + 0.5L, Y = y0 + j + 0.5L;
    // Each row starts from a freshly computed position, so the rounding of the 16.16 steps builds
    // up only within one row.
    int64_t u = std::llround((X * c - Y * s + pivotX) * 65536.0L);
    int64_t v = std::llround((X * s + Y * c + pivotY) * 65536.0L);
    for (int32_t i = 0; i < bw; ++i, u += c16, v += s16) {
      const int64_t sx = u >> 16, sy = v >> 16;
      // Walking the destination leaves no holes. Positions outside the source get the key colour.
      dst[size_t(j) * bw + i] = (sx >= 0 && sx < width && sy >= 0 && sy < height)
                                    ? pixels[size_t(sy) * size_t(pitch) + size_t(sx)]
                                    : keyColour;
    }
  }
  // The box starts at (x0, y0) relative to the pivot, so the pivot lies at (-x0, -y0) in the new
  // image.
  if (!Shape_BuildFromPixels(dst, bw, bh, bw, block, -x0, -y0, keyColour, room)) {
    Plat_Free(block);
    return nullptr;
  }
  auto* img = reinterpret_cast<ShapeImage*>(block);
  if (slot != -1) {
    // The bank stores an image whose run offsets count from the pixels behind the header.
    for (int32_t i = 0; i < img->runCount; ++i) {
      auto* r = reinterpret_cast<ShapeRun*>(block + kShapeHeaderBytes + size_t(i) * kShapeRunBytes);
      // Changes an offset counted from the run record's own position into one counted from the
      // start of the pixels at room. This edits the returned image as well, so a registered image
      // holds different offsets from one made with slot -1.
      r->pixelOffset = r->pixelOffset + kShapeHeaderBytes + int64_t(i) * kShapeRunBytes - int64_t(room);
    }
    if (!Shape_RegisterImage(slot, img, static_cast<int32_t>(room))) {
      Plat_Free(block);
      return nullptr;
    }
  }
  return img;
}

// ---- setters ----

void Obj_SetMotionFlags(SceneObject* o, uint32_t bits) { o->motionFlags |= bits; }

// The stored orbit offsets would otherwise keep their last value, because they are refreshed only
// while the orbit bit is set.
void Obj_ClearMotionFlags(SceneObject* o, uint32_t bits) {
  o->motionFlags &= ~bits;
  if (bits & kMotionOrbit) o->orbitOffsetX = o->orbitOffsetY = 0;
}

SceneObject* Obj_ResolveHandle(ObjectHandle handle) { return Obj_FromHandle(handle); }

// Takes the present position as the base. Updates write x and y from the base, so without this the
// object would jump to wherever its base was left. The flags are replaced, which ends any earlier
// mode.
void Obj_InitMotion(SceneObject* o) {
  o->baseX = o->x;
  o->baseY = o->y;
  o->motionFlags = kMotionActive;
  o->orbitShiftX = o->orbitShiftY = 0;
}

// A direction or speed of -1 keeps the stored value, so the last direction has to be given as 255.
// The velocity is rebuilt at once and its fractions restart.
void Obj_SetMotionVector(SceneObject* o, int32_t direction, int32_t speed) {
  o->motionFlags |= kMotionVelocity;
  if (direction != -1) o->direction = static_cast<int16_t>(direction);
  if (speed != -1) o->speed = speed;
  Obj_UpdateVelocity(o);
}

// The velocity words are not rebuilt; call Obj_UpdateVelocity to make a new speed count. Zero also
// switches velocity movement off, and a later nonzero speed does not switch it on again.
void Obj_SetSpeed(SceneObject* o, int32_t speed) {
  o->speed = speed;
  if (speed == 0) o->motionFlags &= ~kMotionVelocity;
}

void Obj_SetDirection(SceneObject* o, int32_t direction) { o->direction = static_cast<int16_t>(direction); }
int32_t Obj_GetSpeed(const SceneObject* o) { return o->speed; }
int32_t Obj_GetDirection(const SceneObject* o) { return o->direction; }

void Obj_UpdateVelocity(SceneObject* o) {
  MotionVector v = VectorOf(o);
  Obj_VelocityFromDirection(o->direction, o->speed, &v);
  StoreVector(o, v);
}

// Keeps the fractions, which matters when the velocity is rebuilt on every update: at speed 0x8000
// a cleared fraction would never add up to a whole pixel.
void Obj_UpdateVelocityXY(SceneObject* o) {
  MotionVector v = VectorOf(o);
  Obj_VelocityFromDirection(o->direction, o->speed, &v);
  v.xFraction = o->xFraction;
  v.yFraction = o->yFraction;
  StoreVector(o, v);
}

namespace {
// All movement modes share step and limit, so starting one overwrites the values of another that
// is still running.
inline void SetMode(SceneObject* o, uint32_t set, uint32_t clear, int32_t step, int32_t limit) {
  o->motionFlags = (o->motionFlags & ~clear) | set;
  o->step = step;
  o->limit = limit;
}
}  // namespace

void Obj_SetSpeedRampUp(SceneObject* o, int32_t step, int32_t limit) { SetMode(o, 0x8, 0x1070, step, limit); }
void Obj_SetSpeedRampDown(SceneObject* o, int32_t step, int32_t limit) { SetMode(o, 0x10, 0x1068, step, limit); }
// The step is signed in the axis modes: a positive one raises the velocity up to the limit, a
// negative one lowers it down to the limit.
void Obj_SetMoveX(SceneObject* o, int32_t step, int32_t limit) { SetMode(o, 0x20, 0x2001058, step, limit); }
void Obj_SetMoveY(SceneObject* o, int32_t step, int32_t limit) { SetMode(o, 0x40, 0x2001038, step, limit); }
void Obj_SetMoveZ(SceneObject* o, int32_t step, int32_t limit) { SetMode(o, 0x2000000, 0x1078, step, limit); }

// The old velocity is cleared so that a velocity mode still set does not add its own movement to
// the glide.
void Obj_StartGlide(SceneObject* o, int32_t targetX, int32_t targetY, int32_t maxSpeed, int32_t shift) {
  SetMode(o, kMotionGlide, 0x78, shift, maxSpeed);
  o->glideX = targetX;
  o->glideY = targetY;
  o->vx = o->xFraction = o->vy = o->yFraction = 0;
}

int Obj_IsNotGliding(const SceneObject* o) {
  return (o->motionFlags & (kMotionGlide | kMotionGlide3D)) ? 0 : 1;
}

// Homing only steers; the base moves only if velocity movement is on as well. The target is kept
// as a handle and looked up at each turn, so no pointer to it is held between updates.
void Obj_StartHoming(SceneObject* o, const SceneObject* target, int32_t speed, int32_t direction,
                     int32_t turnLimit, int32_t period) {
  o->motionFlags |= kMotionHoming;
  o->homingTarget = static_cast<int32_t>(target ? Obj_GetHandle(target) : 0);
  o->speed = speed;
  o->direction = static_cast<int16_t>(direction);
  o->turnLimit = static_cast<int16_t>(turnLimit);
  o->homingCountdown = o->homingPeriod = static_cast<uint8_t>(period);
}

// A value of -1 keeps the stored one. The radius is 16.16 pixels, the angle and step are in 256ths
// of a circle.
void Obj_StartOrbit(SceneObject* o, int32_t radius, int32_t angle, int32_t step) {
  o->motionFlags |= kMotionOrbit;
  if (radius != -1) o->orbitRadius = radius;
  if (angle != -1) o->orbitAngle = static_cast<uint16_t>(angle);
  if (step != -1) o->orbitStep = static_cast<int16_t>(step);
  o->orbitShiftX = o->orbitShiftY = 0;
  o->orbitOffsetX = o->orbitOffsetY = 0;
}

// Sets x and y at once, around the base, without advancing the angle or switching the orbit mode
// on.
void Obj_PlaceOnOrbit(SceneObject* o, int32_t radius, int32_t angle) {
  if (radius != -1) o->orbitRadius = radius;
  if (angle != -1) o->orbitAngle = static_cast<uint16_t>(angle);
  int32_t x, y;
  Obj_OrbitStep(o->orbitAngle, o->orbitRadius, 0, &x, &y);
  o->x = Sat32(int64_t(ShiftRight(x, o->orbitShiftX)) + o->baseX);
  o->y = Sat32(int64_t(ShiftRight(y, o->orbitShiftY)) + o->baseY);
}

void Obj_SetOrbitRadius(SceneObject* o, int32_t radius) { o->orbitRadius = radius; }
// Shifting one axis flattens the circle: shiftY 1 makes it half as high as it is wide. A shift of
// 32 or more removes the axis.
void Obj_SetOrbitShift(SceneObject* o, int32_t shiftX, int32_t shiftY) {
  o->orbitShiftX = static_cast<uint16_t>(shiftX);
  o->orbitShiftY = static_cast<uint16_t>(shiftY);
}
void Obj_SetOrbitAngle(SceneObject* o, int32_t angle) { o->orbitAngle = static_cast<uint16_t>(angle); }
void Obj_SetOrbitSpeed(SceneObject* o, int32_t step) { o->orbitStep = static_cast<int16_t>(step); }
// The step does not go below 0, so slowing down cannot reverse the orbit.
int32_t Obj_AddOrbitSpeed(SceneObject* o, int32_t delta) {
  int32_t s = int32_t(o->orbitStep) + delta;
  if (s < 0) s = 0;
  o->orbitStep = static_cast<int16_t>(s);
  return o->orbitStep;
}
int32_t Obj_GetOrbitRadius(const SceneObject* o) { return o->orbitRadius; }
int32_t Obj_GetOrbitAngle(const SceneObject* o) { return o->orbitAngle; }

void Obj_SetBasePosition(SceneObject* o, int32_t x, int32_t y) {
  o->baseX = x;
  o->baseY = y;
}
// Moves only the base; x and y follow at the next update if kMotionActive is set.
void Obj_MoveBasePosition(SceneObject* o, int32_t dx, int32_t dy) {
  o->baseX = Sat32(int64_t(o->baseX) + dx);
  o->baseY = Sat32(int64_t(o->baseY) + dy);
}

namespace {
// Zoomed drawing is switched on here and stays on after the target has been reached.
void StartZoom(SceneObject* o, uint32_t mode, int32_t start, int32_t step) {
  o->motionFlags = (o->motionFlags & ~0x1C0000u) | mode;
  o->flags |= kDrawZoom;
  SetZoomWords(o, ZoomStart(o, start));
  o->zoomStep = step;
}
}  // namespace

void Obj_StartZoomIn(SceneObject* o, int32_t start, int32_t step, int32_t target) {
  StartZoom(o, kMotionZoomIn, start, step);
  o->zoomTarget = target;
}

void Obj_StartZoomOut(SceneObject* o, int32_t start, int32_t step, int32_t target) {
  StartZoom(o, kMotionZoomOut, start, step);
  o->zoomTarget = target;
}

// The first swing has half the length of the later ones, so the zoom swings around its start
// value: 10 frames give 10 steps one way, then 20 back, then 20 forward again.
void Obj_StartZoomTo(SceneObject* o, int32_t start, int32_t step, int32_t frames) {
  StartZoom(o, kMotionZoomPulse, start, step);
  const uint32_t reload = (uint32_t(frames) * 2) & 0xFFFF;
  o->zoomTarget = static_cast<int32_t>((reload << 16) | (uint32_t(frames) & 0xFFFF));
}

// A pulse has no end and answers 0. The other modes answer 0 once the target is reached, although
// their bit is still set.
int Obj_IsZooming(const SceneObject* o) {
  const uint32_t f = o->motionFlags;
  if (f & kMotionZoomPulse) return 0;
  if ((f & kMotionZoomIn) && o->currentZoomX < o->zoomTarget) return 1;
  if ((f & kMotionZoomOut) && o->currentZoomX > o->zoomTarget) return 1;
  return 0;
}

void Obj_SetInvisible(SceneObject* o, int on) {
  if (on) o->motionFlags |= kMotionInvisible;
  else o->motionFlags &= ~kMotionInvisible;
}

void Obj_SetMotion3D(SceneObject* o, int32_t direction, int32_t speed, int32_t elevation) {
  o->motionFlags |= kMotion3D;
  if (direction != -1) o->direction = static_cast<int16_t>(direction);
  if (speed != -1) o->speed = speed;
  if (elevation != -1) o->elevation = static_cast<uint16_t>(elevation);
  Obj_UpdateVelocity3D(o);
}

void Obj_SetElevation(SceneObject* o, int32_t elevation) { o->elevation = static_cast<uint16_t>(elevation); }

// Obj_VelocityFromAngles fills all six words, so nothing of the old vector survives, fractions
// included.
void Obj_UpdateVelocity3D(SceneObject* o) {
  MotionVector v;
  Obj_VelocityFromAngles(o->direction, o->speed, o->elevation, &v);
  StoreVector(o, v);
}

void Obj_UpdateVelocity3DKeep(SceneObject* o) {
  MotionVector v;
  Obj_VelocityFromAngles(o->direction, o->speed, o->elevation, &v);
  v.xFraction = o->xFraction;
  v.yFraction = o->yFraction;
  v.zFraction = o->zFraction;
  StoreVector(o, v);
}

// The elevation is the direction of the point (ground distance, height difference): 100 pixels
// away and 100 higher gives 32, 100 lower gives 224. Both angles are measured from the base, not
// from the drawn position.
void Obj_AimAt3D(SceneObject* o, int32_t targetX, int32_t targetY, int32_t targetHeight, int32_t speed) {
  const int32_t direction = Obj_Direction256(o->baseX, o->baseY, targetX, targetY);
  const int32_t ground = Obj_Distance(o->baseX, o->baseY, targetX, targetY);
  const int32_t elevation = Obj_Direction256(0, 0, ground, Sat32(int64_t(targetHeight) - o->baseHeight));
  Obj_SetMotion3D(o, direction, speed, elevation);
}

void Obj_StartGlide3D(SceneObject* o, int32_t targetX, int32_t targetY, int32_t targetHeight,
                      int32_t maxSpeed, int32_t shift) {
  SetMode(o, kMotionGlide3D, 0x2000078, shift, maxSpeed);
  o->glideX = targetX;
  o->glideY = targetY;
  o->glideHeight = targetHeight;
  MotionVector v;
  Obj_ClearVector3D(&v);
  StoreVector(o, v);
}

// The base moves only if kMotion3D is set as well; Obj_SetMotion3D does that.
void Obj_StartHoming3D(SceneObject* o, const SceneObject* target, int32_t speed, int32_t angle,
                       int32_t turnLimit, int32_t reserved, int32_t period) {
  (void)reserved;
  o->motionFlags |= kMotionHoming3D;
  o->homingTarget = static_cast<int32_t>(target ? Obj_GetHandle(target) : 0);
  o->speed = speed;
  o->direction = static_cast<int16_t>(angle);
  o->elevation = static_cast<uint16_t>(angle);
  o->turnLimit = static_cast<int16_t>(turnLimit);
  o->homingCountdown = o->homingPeriod = static_cast<uint8_t>(period);
}

// ---- animation ----

void Obj_SetAnimation(SceneObject* o, int32_t shape, int32_t count, int32_t delay) {
  o->shapeId = o->firstShapeId = shape;
  o->framesLeft = static_cast<int16_t>(count);
  o->frameCount = static_cast<uint16_t>(count);
  o->delayCounter = o->delayReload = static_cast<int16_t>(delay);
}

namespace {
inline void SetAnimMode(SceneObject* o, uint32_t mode) {
  o->motionFlags = (o->motionFlags & ~0x3E000u) | mode;
}
}  // namespace

void Obj_AnimLoop(SceneObject* o) { SetAnimMode(o, kMotionAnimLoop); }
void Obj_AnimPingPong(SceneObject* o) { SetAnimMode(o, kMotionAnimPingPong); }
void Obj_AnimOnce(SceneObject* o) { SetAnimMode(o, kMotionAnimOnce); }
// The frame data must be set before this call, because the start frame is worked out from the
// first shape and the count.
void Obj_AnimLoopBackward(SceneObject* o) {
  Obj_SetLastFrame(o);
  SetAnimMode(o, kMotionAnimLoopBackward);
}
void Obj_AnimOnceBackward(SceneObject* o) {
  Obj_SetLastFrame(o);
  SetAnimMode(o, kMotionAnimOnceBackward);
}

// For the backward modes framesLeft counts upward from 1 to frameCount. First shape 100 with 5
// frames starts at 104; a count of 0 stays on the first shape.
void Obj_SetLastFrame(SceneObject* o) {
  o->framesLeft = 1;
  const int32_t n = o->frameCount;
  o->shapeId = o->firstShapeId + (n - 1 > 0 ? n - 1 : 0);
}

void Obj_RestartAnimation(SceneObject* o) {
  o->delayCounter = o->delayReload;
  o->framesLeft = static_cast<int16_t>(o->frameCount);
  o->shapeId = o->firstShapeId;
}

// With shapes 100..103 the fourth change reaches 104 and goes back by 4 to 100, returning 1. The
// count must be at least 1, since the wrap tests framesLeft for exactly 0.
int Obj_AnimLoopStep(SceneObject* o) {
  if (!FrameDue(o)) return 0;
  o->shapeId += 1;
  o->framesLeft = static_cast<int16_t>(o->framesLeft - 1);
  if (o->framesLeft == 0) {
    o->framesLeft = static_cast<int16_t>(o->frameCount);
    o->shapeId -= o->frameCount;
    return 1;
  }
  return 0;
}

int Obj_AnimOnceStep(SceneObject* o) {
  if (!FrameDue(o)) return 0;
  o->shapeId += 1;
  o->framesLeft = static_cast<int16_t>(o->framesLeft - 1);
  if (o->framesLeft == 0) {
    // Steps back onto the last frame and leaves one frame to go, so a further call ends on the
    // same shape again.
    o->shapeId -= 1;
    o->framesLeft = 1;
    return 1;
  }
  return 0;
}

int Obj_AnimLoopBackwardStep(SceneObject* o) {
  if (!FrameDue(o)) return 0;
  o->shapeId -= 1;
  // Past the first frame: with shapes 100..103 the id 99 becomes 103 and the upward count restarts
  // at 1.
  if (int32_t(o->framesLeft) + 1 > int32_t(o->frameCount)) {
    o->shapeId += o->frameCount;
    o->framesLeft = 1;
    return 1;
  }
  o->framesLeft = static_cast<int16_t>(o->framesLeft + 1);
  return 0;
}

int Obj_AnimOnceBackwardStep(SceneObject* o) {
  if (!FrameDue(o)) return 0;
  o->shapeId -= 1;
  if (int32_t(o->framesLeft) + 1 > int32_t(o->frameCount)) {
    // Returns to the first frame; framesLeft stays at the full count, so further calls hold this
    // frame.
    o->shapeId += 1;
    return 1;
  }
  o->framesLeft = static_cast<int16_t>(o->framesLeft + 1);
  return 0;
}

// Both end frames show once per cycle: shapes 100..103 run 100, 101, 102, 103, 102, 101 and return
// 1 on reaching 100 again. The delay must fit 0..127, because the direction shares its word.
int Obj_AnimPingPongStep(SceneObject* o) {
  // Low byte: a signed 8-bit delay counter; high byte: 0 forward, 1 backward.
  const uint16_t word = static_cast<uint16_t>(o->delayCounter);
  uint32_t backward = word >> 8;
  int32_t counter = int32_t(int8_t(word & 0xFF)) - 1;
  int result = 0;
  if (counter < 0) {
    counter = int8_t(uint16_t(o->delayReload) & 0xFF);
    const int32_t n = o->frameCount;
    int32_t f = o->framesLeft;
    if (!backward) {
      f -= 1;
      if (f > 0) {
        o->shapeId += 1;
      } else if (f == 0) {
        // The last frame has been shown, so the first step back is taken right here.
        if (n > 1) o->shapeId -= 1;
        if (n > 2) {
          backward = 1;
          // The last frame and the one just stepped to are already used up, so n - 2 steps lead
          // back to the first.
          f = n - 2;
        } else {
          f = n;
          result = 1;
        }
      } else {
        f = n;
        result = 1;
      }
    } else {
      o->shapeId -= 1;
      f -= 1;
      if (f <= 0) {
        backward = 0;
        f = n;
        result = 1;
      }
    }
    o->framesLeft = static_cast<int16_t>(f);
  }
  o->delayCounter = static_cast<int16_t>((backward << 8) | (uint32_t(counter) & 0xFF));
  return result;
}

// ---- per frame ----

int32_t Obj_UpdateMotion(SceneObject* o) {
  const uint32_t flags = o->motionFlags;
  if (flags == 0) return 0;
  int32_t x = 0, y = 0;
  bool recompute = MoveBase(o, flags, false);
  if (flags & kMotionHoming) {
    // A period of 5 turns on every fifth update; 0 and 1 turn on each one.
    int32_t c = int32_t(o->homingCountdown) - 1;
    if (c <= 0) {
      c = o->homingPeriod;
      // A handle that no longer resolves leaves the direction alone, and the object flies straight
      // on.
      if (const SceneObject* t = Obj_FromHandle(static_cast<ObjectHandle>(o->homingTarget))) {
        o->direction = static_cast<int16_t>(
            Obj_TurnToward(o->direction, Obj_Direction256(o->baseX, o->baseY, t->x, t->y), o->turnLimit));
        recompute = true;
      }
    }
    o->homingCountdown = static_cast<uint8_t>(c);
  }
  if (flags & kMotionOrbit) {
    o->orbitAngle = static_cast<uint16_t>(Obj_OrbitStep(o->orbitAngle, o->orbitRadius, o->orbitStep, &x, &y));
    x = ShiftRight(x, o->orbitShiftX);
    y = ShiftRight(y, o->orbitShiftY);
  }
  // Comes before the velocity step so that a new speed or direction already counts in this update.
  if (recompute) Obj_UpdateVelocityXY(o);
  if (flags & kMotionVelocity) {
    MotionVector v = VectorOf(o);
    int32_t dx, dy;
    Obj_AdvanceVelocity(&v, &dx, &dy);
    StoreVector(o, v);
    o->baseX = Sat32(int64_t(o->baseX) + dx);
    o->baseY = Sat32(int64_t(o->baseY) + dy);
  }
  // The orbit offset is added to the output only, never to the base, so the orbit does not drift.
  // Without this bit the base moves on while x and y stay.
  if (flags & kMotionActive) {
    o->x = Sat32(int64_t(x) + o->baseX);
    o->y = Sat32(int64_t(y) + o->baseY);
  }
  ZoomAndHide(o);
  return Animate(o);
}

// Follows the order of Obj_UpdateMotion with height and elevation added. The height stays in
// baseHeight and is not worked into y here.
void Obj_UpdateMotion3D(SceneObject* o) {
  const uint32_t flags = o->motionFlags;
  if (flags == 0) return;
  int32_t x = 0, y = 0;
  bool recompute = MoveBase(o, flags, true);
  if (flags & kMotionHoming3D) {
    int32_t c = int32_t(o->homingCountdown) - 1;
    if (c <= 0) {
      c = o->homingPeriod;
      if (const SceneObject* t = Obj_FromHandle(static_cast<ObjectHandle>(o->homingTarget))) {
        // Aims at the target's base, so the target's own orbit is ignored; the flat version aims
        // at its x and y.
        o->direction = static_cast<int16_t>(
            Obj_TurnToward(o->direction, Obj_Direction256(o->baseX, o->baseY, t->baseX, t->baseY), o->turnLimit));
        const int32_t ground = Obj_Distance(o->baseX, o->baseY, t->baseX, t->baseY);
        // The elevation toward the target is the direction of (ground distance, height
        // difference), as in Obj_AimAt3D, and turns by the same limit.
        const int32_t up = Obj_Direction256(0, 0, ground, Sat32(int64_t(t->baseHeight) - o->baseHeight));
        o->elevation = static_cast<uint16_t>(Obj_TurnToward(o->elevation, up, o->turnLimit));
        recompute = true;
      }
    }
    o->homingCountdown = static_cast<uint8_t>(c);
  }
  if (flags & kMotionOrbit) {
    o->orbitAngle = static_cast<uint16_t>(Obj_OrbitStep(o->orbitAngle, o->orbitRadius, o->orbitStep, &x, &y));
    x = ShiftRight(x, o->orbitShiftX);
    y = ShiftRight(y, o->orbitShiftY);
    o->orbitOffsetX = x;
    o->orbitOffsetY = y;
  }
  if (recompute) Obj_UpdateVelocity3DKeep(o);
  if (flags & kMotion3D) {
    MotionVector v = VectorOf(o);
    int32_t dx, dy, dz;
    Obj_AdvanceVelocity3D(&v, &dx, &dy, &dz);
    StoreVector(o, v);
    o->baseX = Sat32(int64_t(o->baseX) + dx);
    o->baseY = Sat32(int64_t(o->baseY) + dy);
    o->baseHeight = Sat32(int64_t(o->baseHeight) + dz);
  }
  if (flags & kMotionActive) {
    o->x = Sat32(int64_t(x) + o->baseX);
    o->y = Sat32(int64_t(y) + o->baseY);
  }
  ZoomAndHide(o);
  // The end of an animation is not reported from here; a caller can tell that a once mode has
  // finished by its cleared bit.
  Animate(o);
}
