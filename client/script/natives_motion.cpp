// Natives 1..94: motion and animation of objects, geometry, fixed point and packed values.

#include <cmath>
#include <cstring>
#include <type_traits>

#include "client/script/native_args.h"
#include "client/script/native_services.h"
#include "client/script/script_blocks.h"
#include "client/script/script_host.h"
#include "engine/draw/draw.h"
#include "engine/platform/platform.h"

namespace {


// Rows whose operation takes the object and the remaining words in order. An operation
// without a result answers, like the setters, 1 for a live handle.
template <auto Op, typename... Words>
NativeResult Apply(SceneObject* o, Words... words) {
  // A dead handle is answered before the operation runs, so functions used through Call0 to Call3
  // need no null check of their own. A script cannot tell this 0 from an operation that returned
  // 0.
  if (!o) return NativeResult::Int(0);
  // Decided at compile time, because a void result cannot be cast in the other branch. The call
  // inside decltype is not evaluated, so the operation runs once.
  if constexpr (std::is_void_v<decltype(Op(o, words...))>) {
    Op(o, words...);
    return NativeResult::Int(1);
  } else {
    return NativeResult::Int(static_cast<std::int32_t>(Op(o, words...)));
  }
}
// Call0 to Call3 differ in how many integers they read after the object in argument 0. Choose the
// one that matches the operation's parameter count; a mismatch does not compile.
template <auto Op>
NativeResult Call0(const NativeArgs& a) {
  return Apply<Op>(NativeObjectArg(a, 0));
}
template <auto Op>
NativeResult Call1(const NativeArgs& a) {
  return Apply<Op>(NativeObjectArg(a, 0), a.Int(1));
}
template <auto Op>
NativeResult Call2(const NativeArgs& a) {
  return Apply<Op>(NativeObjectArg(a, 0), a.Int(1), a.Int(2));
}
template <auto Op>
NativeResult Call3(const NativeArgs& a) {
  return Apply<Op>(NativeObjectArg(a, 0), a.Int(1), a.Int(2), a.Int(3));
}
// For operations that take the object alone and return nothing. The answer comes from
// NativeObjectAlive once the operation has run, not from Apply's fixed 1.
template <void (*Op)(SceneObject*)>
NativeResult Void0(const NativeArgs& a) {
  SceneObject* o = NativeObjectArg(a, 0);
  if (o) Op(o);
  return NativeObjectAlive(o);
}

// The object's velocity record (its flat words: vx, x fraction, vy, y fraction).
MotionVector VelocityOf(const SceneObject* o) {
  MotionVector v;
  v.vx = o->vx;
  v.xFraction = o->xFraction;
  v.vy = o->vy;
  v.yFraction = o->yFraction;
  return v;
}
// Counterpart of VelocityOf. The vector functions work on a separate record, so a change is lost
// unless it is stored back here.
void StoreVelocity(SceneObject* o, const MotionVector& v) {
  o->vx = v.vx;
  o->xFraction = v.xFraction;
  o->vy = v.vy;
  o->yFraction = v.yFraction;
}

// One-entry caches keyed by all arguments: the polar natives answer from their own arguments
// whatever was asked before them.
struct Polar3 {
  // The valid flag is needed because the key starts as 0, 0, 0, which is also a real question;
  // without it the first such call would answer the initial zeros uncomputed.
  std::int32_t key[3] = {0, 0, 0};
  std::int32_t out[3] = {0, 0, 0};
  bool valid = false;
};
// Natives 66, 67 and 68 each return one coordinate of the same result, so a script asking for all
// three with equal arguments pays for one computation. The pointer leads into the static cache and
// is overwritten by the next differing question; the rows read their element at once.
const std::int32_t* PolarXYZ(const NativeArgs& a) {
  static Polar3 cache;
  const std::int32_t key[3] = {a.Int(0), a.Int(1), a.Int(2)};
  if (!cache.valid || std::memcmp(key, cache.key, sizeof key) != 0) {
    // The first two arguments are swapped on the way in: the script's second goes first. The cache
    // key keeps the script's order.
    Obj_PolarToXYZ(key[1], key[0], key[2], &cache.out[0], &cache.out[1], &cache.out[2]);
    std::memcpy(cache.key, key, sizeof key);
    cache.valid = true;
  }
  return cache.out;
}
// Serves natives 70 and 71 from a cache of its own, so flat and 3D questions do not evict each
// other. The third key word is fixed at 0 and the third output is unused.
const std::int32_t* PolarXY(const NativeArgs& a) {
  static Polar3 cache;
  const std::int32_t key[3] = {a.Int(0), a.Int(1), 0};
  if (!cache.valid || std::memcmp(key, cache.key, sizeof key) != 0) {
    Obj_PolarToXY(key[1], key[0], &cache.out[0], &cache.out[1]);
    std::memcpy(cache.key, key, sizeof key);
    cache.valid = true;
  }
  return cache.out;
}

// Finds the whole part of the square root bit by bit, without floating point, so a large distance
// loses no precision to rounding. For v = 10 the first bit is 4: v becomes 6 and r 4; then with
// bit 1, 6 >= 5 leaves v 1 and r 3, the answer.
std::int64_t Isqrt(std::uint64_t v) {
  // Starts at the largest power of four in 64 bits and is shifted down until it fits v. For v = 0
  // it reaches 0, the main loop is skipped and the result is 0.
  std::uint64_t r = 0, bit = 1ull << 62;
  while (bit > v) bit >>= 2;
  // One pass per result bit: r + bit is the amount that setting this bit would cost, and it is
  // subtracted only when v can still cover it.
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

// Reduces a 256-step direction to a code from 1 to 8. Values from 17 to 208 fall into steps of 32:
// 100 gives (100 - 17) / 32 + 2 = 4.
std::int32_t DirectionCode(std::int32_t direction) {
  // The mask folds any input onto one turn, negatives included: -156 becomes 100.
  const std::int32_t d = direction & 255;
  if (d <= 16) return 1;
  if (d >= 209) return 8;
  return (d - 17) / 32 + 2;
}

// Divides into a result with 16 fraction bits: 3 by 2 gives 196608 / 2 = 98304, or 0x18000, which
// is 1.5. A zero divisor answers 0 instead of trapping.
std::int32_t FixedDiv(std::int32_t a, std::int32_t b) {
  if (b == 0) return 0;
  // Widened before scaling, since a * 65536 leaves 32 bits as soon as a reaches 32768. Multiplying
  // also handles a negative a plainly, and the division rounds toward zero.
  const std::int64_t q = (static_cast<std::int64_t>(a) * 65536) / b;
  // A quotient too large for 32 bits keeps its low half rather than being capped: 65536 divided by
  // 1 answers 0.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(q));
}

// Getters choose their own answer for a dead handle: 17, 50 and 56 give 1, the scales 41 and 43
// give 0x10000, and positions give 0. Row 69 takes its differences in 64 bits before squaring, so
// far-apart points do not overflow; offsets 3, 4 and 12 give 13. Row 75 multiplies in 64 bits and
// then drops 16 fraction bits, so 0x18000 times 0x20000 is 0x30000. Row 94 keeps the top 5, 6 and
// 5 bits of its colours: 255, 128 and 0 give 0xFC00.
const NativeRow kNativesMotionRows[] = {
    {1, QV_NATIVE { return NativeResult::Int(Native_CosOf(a.Int(0))); }, "Native_Cos"},
    {2, QV_NATIVE { return NativeResult::Int(Native_SinOf(a.Int(0))); }, "Native_Sin"},
    {3, Call2<Obj_SetMotionVector>, "Native_SetMotionVector"},
    {4, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) Obj_StartGlide(o, a.Int(1), a.Int(2), a.Int(3), a.Int(4));
       return NativeObjectAlive(o);
     }, "Native_StartGlide"},
    {5, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       SceneObject* t = NativeObjectArg(a, 1);
       if (!o || !t) return NativeResult::Int(0);
       Obj_StartHoming(o, t, a.Int(2), a.Int(3), a.Int(4), a.Int(5));
       return NativeResult::Int(1);
     }, "Native_StartHoming"},
    {9, Call2<Obj_SetSpeedRampUp>, "Native_SpeedRampUp"},
    {10, Call2<Obj_SetSpeedRampDown>, "Native_SpeedRampDown"},
    {11, Call2<Obj_SetMoveX>, "Native_MoveX"},
    {12, Call2<Obj_SetMoveY>, "Native_MoveY"},
    {13, Call3<Obj_StartOrbit>, "Native_StartOrbit"},
    {14, Call3<Obj_StartZoomIn>, "Native_ZoomIn"},
    {15, Call3<Obj_StartZoomOut>, "Native_ZoomOut"},
    {16, Call3<Obj_StartZoomTo>, "Native_ZoomTo"},
    {17, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? Obj_IsZooming(o) : 1);
     }, "Native_IsZooming"},
    {20, Void0<Obj_AnimLoop>, "Native_AnimLoop"},
    {21, Void0<Obj_AnimPingPong>, "Native_AnimPingPong"},
    {22, Void0<Obj_AnimLoopBackward>, "Native_AnimLoopBackward"},
    {23, Void0<Obj_AnimOnce>, "Native_AnimOnce"},
    {24, Void0<Obj_AnimOnceBackward>, "Native_AnimOnceBackward"},
    {25, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) Obj_SetSpeed(o, a.Int(1));
       return NativeObjectAlive(o);
     }, "Native_SetSpeed"},
    {26, Call1<Obj_SetDirection>, "Native_SetDirection"},
    {27, Call1<Obj_SetOrbitRadius>, "Native_SetOrbitRadius"},
    {28, Call2<Obj_SetOrbitShift>, "Native_SetOrbitShift"},
    {29, Call1<Obj_SetOrbitAngle>, "Native_SetOrbitAngle"},
    {30, Call1<Obj_SetOrbitSpeed>, "Native_SetOrbitSpeed"},
    {31, Call1<Obj_AddOrbitSpeed>, "Native_AddOrbitSpeed"},
    {32, Call0<Obj_UpdateVelocity>, "Native_UpdateVelocity"},
    {33, Call0<Obj_UpdateVelocityXY>, "Native_UpdateVelocityXY"},
    {34, Call2<Obj_PlaceOnOrbit>, "Native_PlaceOnOrbit"},
    {35, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) {
         // This call takes x and y alone, so the height is stored separately on the next line.
         Obj_SetBasePosition(o, a.Int(1), a.Int(2));
         o->baseHeight = a.Int(3);
       }
       return NativeObjectAlive(o);
     }, "Native_SetBasePosition"},
    {36, QV_NATIVE {
       SceneObject* d = NativeObjectArg(a, 0);
       SceneObject* s = NativeObjectArg(a, 1);
       if (!d || !s) return NativeResult::Int(0);
       d->baseX = s->baseX;
       d->baseY = s->baseY;
       d->baseHeight = s->baseHeight;
       d->x = s->x;
       d->y = s->y;
       return NativeResult::Int(1);
     }, "Native_CopyPosition"},
    {37, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? o->baseX + o->orbitOffsetX : 0);
     }, "Native_GetObjectX"},
    {38, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? o->baseY + o->orbitOffsetY : 0);
     }, "Native_GetObjectY"},
    {39, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? o->baseHeight : 0);
     }, "Native_GetHeight"},
    {40, Call2<Obj_MoveBasePosition>, "Native_MoveBasePosition"},
    {41, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? o->currentZoomX : 0x10000);
     }, "Native_GetScaleX"},
    {42, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) o->currentZoomX = a.Int(1);
       return NativeObjectAlive(o);
     }, "Native_SetScaleX"},
    {43, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? o->currentZoomY : 0x10000);
     }, "Native_GetScaleY"},
    {44, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) o->currentZoomY = a.Int(1);
       return NativeObjectAlive(o);
     }, "Native_SetScaleY"},
    {46, Call0<Obj_GetSpeed>, "Native_GetSpeed"},
    {47, Call0<Obj_GetDirection>, "Native_GetDirection"},
    {48, Call0<Obj_GetOrbitRadius>, "Native_GetOrbitRadius"},
    {49, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? (Obj_GetOrbitAngle(o) & 0xFF) : 0);
     }, "Native_GetOrbitAngle"},
    {50, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? Obj_IsNotGliding(o) : 1);
     }, "Native_IsNotGliding"},
    {51, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) Obj_SetInvisible(o, a.Int(1));
       return NativeObjectAlive(o);
     }, "Native_SetInvisible"},
    {52, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) {
         // Assigned, not masked, so the other motion flags are dropped in one step. Row 53 is the
         // one that clears chosen flags and keeps the rest.
         o->motionFlags = 0x80000000u;
         // Natives 37 and 38 add these offsets to the base position, so leaving them would keep
         // the object reported off its base after its orbit has ended.
         o->orbitOffsetX = o->orbitOffsetY = 0;
       }
       return NativeObjectAlive(o);
     }, "Native_ResetMotion"},
    {53, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) o->motionFlags &= ~a.Word(1);
       return NativeObjectAlive(o);
     }, "Native_ClearMotionFlags"},
    {54, QV_NATIVE {
       // The motion words from the motion flags up to and including the homing period, the
       // destination's base position kept.
       SceneObject* d = NativeObjectArg(a, 0);
       SceneObject* s = NativeObjectArg(a, 1);
       if (!d || !s) return NativeResult::Int(0);
       const std::int32_t bx = d->baseX, by = d->baseY;
       auto* from = reinterpret_cast<char*>(&d->motionFlags);
       const auto size = static_cast<std::size_t>(reinterpret_cast<char*>(&d->homingPeriod) + 1 - from);
       std::memmove(from, &s->motionFlags, size);
       d->baseX = bx;
       d->baseY = by;
       return NativeResult::Int(1);
     }, "Native_CopyMotion"},
    {55, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) {
         // Copy out, clear, store back: only the two speeds and their fractions change, while the
         // motion flags and the position stay as they were.
         MotionVector v = VelocityOf(o);
         Obj_ClearVector(&v);
         StoreVelocity(o, v);
       }
       return NativeObjectAlive(o);
     }, "Native_ClearVelocity"},
    {56, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (!o) return NativeResult::Int(1);
       std::int32_t nx = o->x, ny = o->y;
       MotionVector v = VelocityOf(o);
       const std::int32_t r = Obj_GlideToward(&v, o->x, o->y, a.Int(1), a.Int(2), a.Int(3), a.Int(4), &nx, &ny);
       StoreVelocity(o, v);
       o->x = nx;
       o->y = ny;
       return NativeResult::Int(r);
     }, "Native_GlideStep"},
    {59, Call2<Obj_SetMoveZ>, "Native_MoveZ"},
    {60, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) Obj_SetMotion3D(o, a.Int(1), a.Int(2), a.Int(3));
       return NativeObjectAlive(o);
     }, "Native_SetMotion3D"},
    {61, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) Obj_AimAt3D(o, a.Int(1), a.Int(2), a.Int(3), a.Int(4));
       return NativeObjectAlive(o);
     }, "Native_AimAt3D"},
    {62, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (!o) return NativeResult::Int(0);
       Obj_StartGlide3D(o, a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5));
       return NativeResult::Int(1);
     }, "Native_StartGlide3D"},
    {63, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       SceneObject* t = NativeObjectArg(a, 1);
       if (!o || !t) return NativeResult::Int(0);
       Obj_StartHoming3D(o, t, a.Int(2), a.Int(3), a.Int(4), a.Int(5), a.Int(6));
       return NativeResult::Int(1);
     }, "Native_StartHoming3D"},
    {64, Call1<Obj_SetElevation>, "Native_SetElevation"},
    {65, Void0<Obj_UpdateVelocity3D>, "Native_UpdateVelocity3D"},
    {66, QV_NATIVE { return NativeResult::Int(PolarXYZ(a)[0]); }, "Native_PolarX3D"},
    {67, QV_NATIVE { return NativeResult::Int(PolarXYZ(a)[1]); }, "Native_PolarY3D"},
    {68, QV_NATIVE { return NativeResult::Int(PolarXYZ(a)[2]); }, "Native_PolarZ3D"},
    {69, QV_NATIVE {
       const std::int64_t dx = static_cast<std::int64_t>(a.Int(0)) - a.Int(3);
       const std::int64_t dy = static_cast<std::int64_t>(a.Int(1)) - a.Int(4);
       const std::int64_t dz = static_cast<std::int64_t>(a.Int(2)) - a.Int(5);
       const auto sum = static_cast<std::uint64_t>(dx * dx) + static_cast<std::uint64_t>(dy * dy) +
                        static_cast<std::uint64_t>(dz * dz);
       return NativeResult::Int(static_cast<std::int32_t>(Isqrt(sum)));
     }, "Native_Distance3D"},
    {70, QV_NATIVE { return NativeResult::Int(PolarXY(a)[0]); }, "Native_PolarX"},
    {71, QV_NATIVE { return NativeResult::Int(PolarXY(a)[1]); }, "Native_PolarY"},
    {75, QV_NATIVE {
       const std::int64_t p = static_cast<std::int64_t>(a.Int(0)) * a.Int(1);
       return NativeResult::Int(static_cast<std::int32_t>(p >> 16));
     }, "Native_FixedMul"},
    {76, QV_NATIVE { return NativeResult::Int(FixedDiv(a.Int(0), a.Int(1))); }, "Native_FixedDiv"},
    {77, QV_NATIVE {
       const std::uint32_t address = a.Word(0);
       if (address != 0) {
         // The block must cover all 4 bytes. When it is refused nothing is written, yet the
         // address is still returned, so the script gets no sign of the refusal.
         if (std::uint8_t* p = Native_BlockAt(address, 0, 4)) {
           // Read and written back with memcpy because a script's address need not be aligned for
           // a 32-bit access.
           std::uint32_t v;
           std::memcpy(&v, p, 4);
           // Unsigned addition wraps, so adding 0xFFFFFFFF subtracts 1.
           v += a.Word(1);
           std::memcpy(p, &v, 4);
         }
       }
       return NativeResult::Word(address);
     }, "Native_AddTo"},
    {78, QV_NATIVE { return NativeResult::Int(Native_FloatToFixed(a.Word(0))); }, "Native_FloatToFixed"},
    {79, QV_NATIVE { return NativeResult::Float(Native_FixedToFloat(a.Int(0))); }, "Native_FixedToFloat"},
    {80, QV_NATIVE {
       char* out = Native_SharedTextBuffer();
       std::int32_t base = a.Int(1);
       if (base < 2 || base > 36) base = 10;
       // The low half is the width, the high half the sign and separator flags: only the
       // width is held to what the shared buffer takes.
       std::uint32_t width = a.Word(2);
       if ((width & 0xFFFFu) > 64) width = (width & 0xFFFF0000u) | 64u;
       Plat_FormatInteger(a.Word(0), out, base, width, a.Int(3));
       return NativeResult::Text(out);
     }, "Native_FormatNumber"},
    {81, QV_NATIVE { return NativeResult::Int(DirectionCode(a.Int(0))); }, "Native_DirectionCode"},
    {82, QV_NATIVE { return NativeResult::Int(Obj_Direction256(a.Int(0), a.Int(1), a.Int(2), a.Int(3))); },
     "Obj_Direction256"},
    {83, QV_NATIVE { return NativeResult::Int(Obj_MirrorDirectionVertical(a.Int(0))); },
     "Obj_MirrorDirectionVertical"},
    {84, QV_NATIVE { return NativeResult::Int(Obj_MirrorDirectionHorizontal(a.Int(0))); },
     "Obj_MirrorDirectionHorizontal"},
    {85, QV_NATIVE { return NativeResult::Int(Obj_InCircle(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4))); },
     "Obj_InCircle"},
    {86, QV_NATIVE { return NativeResult::Int(Obj_InDiamond(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4))); },
     "Obj_InDiamond"},
    {87, QV_NATIVE { return NativeResult::Int(Obj_TurnToward(a.Int(0), a.Int(1), a.Int(2))); }, "Obj_TurnToward"},
    {88, QV_NATIVE { return NativeResult::Int(Obj_Distance(a.Int(0), a.Int(1), a.Int(2), a.Int(3))); },
     "Obj_Distance"},
    {89, QV_NATIVE { return NativeResult::Int(Obj_AddCapped(a.Int(0), a.Int(1), a.Int(2))); }, "Obj_AddCapped"},
    {90, QV_NATIVE { return NativeResult::Int(Obj_SubFloored(a.Int(0), a.Int(1), a.Int(2))); }, "Obj_SubFloored"},
    {91, QV_NATIVE {
       const std::int32_t r = static_cast<std::int32_t>(Plat_RandomBelow(4096) & 255);
       const std::int32_t diff = r - a.Int(0);
       if (diff >= -4 && diff <= -1) return NativeResult::Int((r - 32) & 255);
       if (diff >= 0 && diff <= 4) return NativeResult::Int((r + 32) & 255);
       return NativeResult::Int(r);
     }, "Native_RandomDirectionAway"},
    {92, QV_NATIVE {
       const std::int32_t x = a.Int(0), y = a.Int(2);
       return NativeResult::Int(x < y ? 1 : (x > y ? 5 : 0));
     }, "Native_CompareOrder"},
    {93, QV_NATIVE {
       return NativeResult::Word(a.Word(2) + a.Word(1) * 64 + (a.Word(0) & 0x1FFFFFu) * 2048);
     }, "Native_PackWord"},
    {94, QV_NATIVE {
       const std::uint32_t r = a.Word(0) & 255, g = a.Word(1) & 255, b = a.Word(2) & 255;
       return NativeResult::Word((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
     }, "Native_Rgb565"},
};

}  // namespace

// The mask makes any direction valid for a table of 256 steps to the turn: 300 reads entry 44 and
// -64 reads entry 192.
std::int32_t Native_CosOf(std::int32_t direction) { return Gfx_CosTable()[direction & 255]; }
// Uses the same folding as Native_CosOf, so both answer for the same step when given one
// direction.
std::int32_t Native_SinOf(std::int32_t direction) { return Gfx_SinTable()[direction & 255]; }

// Hands out a view of the static table without copying it; the rows stay valid for the whole run.
std::span<const NativeRow> Native_MotionRows() { return kNativesMotionRows; }
