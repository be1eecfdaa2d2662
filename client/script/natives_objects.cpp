// Natives 95..120, 156 and 160..207: the screen effect, objects by handle, frame selection,
// hit rectangles, link chains, script objects and translucency.

#include <cstring>

#include "client/script/native_args.h"
#include "client/script/native_services.h"
#include "client/script/script_host.h"
#include "client/tables/game_state.h"
#include "engine/draw/draw.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_names.h"

namespace {

// Callers pass null here for a missing object or an empty link, so Native_ObjectHandle has to
// accept a null pointer.
NativeResult Handle(const SceneObject* o) { return NativeResult::Word(Native_ObjectHandle(o)); }

// Cleared in stateFlags wherever a native picks a frame itself: rows 112 and 113,
// Native_SelectFrames, Native_RandomFrame and the directional choice. Native_SkipRandomFrames
// leaves it as it is, because the animation goes on from a later frame.
constexpr std::uint32_t kAnimationBit = 0x200;

// The screen effect's nesting: the first push remembers its values, a second only nests.
struct ScreenEffectStack {
  // Stays within 0 to 2: 0 is no effect, 1 the first push, 2 anything nested above it. A third
  // push leaves it at 2, so two pops bring it back to 0 however many pushes came before.
  std::int32_t level = 0;
  // Written only by a push made at level 0. Row 97 changes the running effect without touching
  // these, so a pop from level 2 brings back what the first push asked for, not what row 97 set
  // since.
  std::int32_t values[5] = {};
} g_effect;

// Getter and setter rows over one field of the object.
template <auto Field>
NativeResult GetField(const NativeArgs& a) {
  // A handle that resolves to no object reads as 0, which a script can't tell apart from a field
  // that really holds 0. Rows whose neutral value is something else, such as the zooms with
  // 0x10000 or the frame count with 1, are written out by hand for that reason.
  SceneObject* o = NativeObjectArg(a, 0);
  return NativeResult::Word(o ? static_cast<std::uint32_t>(o->*Field) : 0);
}
// The script's word is cast to the field's own type, so one template serves signed, unsigned and
// narrower fields; bits that don't fit are dropped. The value is stored with no range check, which
// is why the plane setter, which turns negatives into 0, is not built from this template. The
// reference has to be stripped because o->*Field is an lvalue expression.
template <auto Field>
NativeResult SetField(const NativeArgs& a) {
  SceneObject* o = NativeObjectArg(a, 0);
  if (o) o->*Field = static_cast<std::remove_reference_t<decltype(o->*Field)>>(a.Word(1));
  return NativeObjectAlive(o);
}

// Shared by the first and the next search, which differ only in the function passed in. The search
// is not called without an object, and its result goes to Native_HitHandle unchecked, so that
// function has to cope with a search that found nothing.
NativeResult FindHit(const NativeArgs& a, HitRect* (*find)(const SceneObject*)) {
  SceneObject* o = NativeObjectArg(a, 0);
  return NativeResult::Word(o ? Native_HitHandle(find(o)) : 0);
}
// Same as FindHit, for searches that take four more integers; these are script arguments 1 to 4,
// passed on in order.
NativeResult FindHitOffset(const NativeArgs& a, HitRect* (*find)(const SceneObject*, std::int32_t, std::int32_t,
                                                                 std::int32_t, std::int32_t)) {
  SceneObject* o = NativeObjectArg(a, 0);
  return NativeResult::Word(o ? Native_HitHandle(find(o, a.Int(1), a.Int(2), a.Int(3), a.Int(4))) : 0);
}

// Maps a direction on a 256-step circle to one of n equal sectors. Half a sector is added first,
// so each sector is centred on its direction instead of starting there, and the mask wraps the top
// of the circle back to sector 0. With n = 8, direction 20 gives 36 / 32 = 1, and direction 250
// gives (266 & 255) / 32 = 0. Any n other than 4, 8, 16, 32 or 64 sets ok to false.
std::int32_t Sector(std::int32_t n, std::int32_t direction, bool* ok) {
  // Keeps only the low eight bits, so directions outside 0..255 wrap: -1 becomes 255 and 256
  // becomes 0.
  const std::int32_t d = direction & 255;
  *ok = true;
  switch (n) {
    case 4: return ((d + 32) & 255) / 64;
    case 8: return ((d + 16) & 255) / 32;
    case 16: return ((d + 8) & 255) / 16;
    case 32: return ((d + 4) & 255) / 8;
    case 64: return ((d + 2) & 255) / 4;
    default: *ok = false; return 0;
  }
}

// Steps 2 to 7 of the directional frame choice, after any scale was set.
std::int32_t ChooseDirectionFrames(SceneObject* o, std::int32_t direction, std::int32_t layout, std::int32_t first,
                                   std::int32_t perDirection) {
  // The layout packs two things: the low 16 bits are the number of directions, and the top bit
  // asks for opposite directions to share frames.
  const std::int32_t n = layout & 0xFFFF;
  bool ok = false;
  const std::int32_t sectorOf = Sector(n, direction, &ok);
  // A direction count without a sector rule changes nothing.
  if (!ok) return 0;
  // Zero means an even split of the object's present frames: 32 frames over 8 directions give 4
  // each. frameCount is overwritten with the per-direction count further down, so passing 0 suits
  // an object whose frameCount still covers all directions.
  if (perDirection == 0) perDirection = o->frameCount / n;
  std::int32_t sector = sectorOf;
  // Half the direction count, taken from the layout's bits 1 to 15; the mask keeps the top bit out
  // of it.
  const std::int32_t half = (layout >> 1) & 0x7FFF;
  if (half == 0) return sector;
  // With the top bit set, the second half of the circle reuses the frames of the first. For 8
  // directions half is 4, so sector 6 becomes 2 and shows the same frames as sector 2.
  if ((static_cast<std::uint32_t>(layout) & 0x80000000u) && sector >= half) sector -= half;
  // Each sector owns a run of perDirection consecutive shapes: first 100, 4 per direction and
  // sector 2 give 108.
  const std::int32_t shape = first + perDirection * sector;
  // The shape is written only when the run's start changes. A script that repeats the call with
  // the same direction therefore keeps the frame already reached instead of being thrown back to
  // the first one.
  if (shape != o->firstShapeId) o->shapeId = o->firstShapeId = shape;
  o->stateFlags &= ~kAnimationBit;
  o->framesLeft = static_cast<std::int16_t>(perDirection);
  o->frameCount = static_cast<std::uint16_t>(perDirection);
  return shape;
}

// Reads the arguments of all six spawn rows. x and y come first, then the height if the row has
// one, then procedure, score and hit points, so a height shifts everything after it by one. The
// tail says what follows: 0 nothing, 1 a shape pattern with count and delay, 2 a shape script.
// Without a height the tail starts at argument 5, with one at argument 6.
ObjectHandle Spawn(const NativeArgs& a, bool withHeight, int tail) {
  const int p = withHeight ? 3 : 2;  // index of the procedure argument
  const std::int32_t height = withHeight ? a.Int(2) : 0;
  const char* pattern = nullptr;
  std::int32_t count = 0, delay = 0, script = 0;
  if (tail == 1) {
    // A pattern argument that is not text becomes null, and the spawn then sets no animation, so
    // count and delay go unused.
    pattern = a.IsText(p + 3) ? a.Text(p + 3) : nullptr;
    count = a.Int(p + 4);
    delay = a.Int(p + 5);
  } else if (tail == 2) {
    script = a.Int(p + 3);
  }
  return Native_SpawnScriptObject(a.Int(0), a.Int(1), height, a.Text(p), a.Int(p + 1), a.Int(p + 2), pattern, count,
                                  delay, script);
}

// Each row ties a native's number to its function and its name. There is no row for 99. Rows that
// only read or write one field instantiate GetField or SetField directly; the others check the
// object themselves and mostly choose their own answer for a missing one.
const NativeRow kNativesObjectsRows[] = {
    {95, QV_NATIVE {
       if (g_effect.level == 0) {
         // Saved only here, at the outermost push, so that a pop from a nested effect has
         // something to go back to.
         for (int i = 0; i < 5; ++i) g_effect.values[i] = a.Int(i);
         g_effect.level = 1;
       } else {
         // The nested values are applied below but not remembered; saving them would overwrite the
         // ones the next pop has to restore.
         g_effect.level = 2;
       }
       Gfx_SetScreenEffect(a.Int(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4));
       return NativeResult::Int(g_effect.level);
     }, "Native_PushScreenEffect"},
    {96, QV_NATIVE {
       if (g_effect.level == 1) {
         // Only the outermost pop clears the effect. A pop at level 0 matches neither branch,
         // changes nothing and returns 0.
         g_effect.level = 0;
         Gfx_ClearScreenEffect();
       } else if (g_effect.level == 2) {
         g_effect.level = 1;
         const std::int32_t* v = g_effect.values;
         Gfx_SetScreenEffect(v[0], v[1], v[2], v[3], v[4]);
       }
       return NativeResult::Int(g_effect.level);
     }, "Native_PopScreenEffect"},
    {97, QV_NATIVE {
       Gfx_SetScreenEffect(-1, a.Int(0), -1, a.Int(1), a.Int(2));
       return NativeResult::Int(1);
     }, "Native_SetScreenEffectParts"},
    {98, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       const WorldCharacter* r = o ? Shape_GetSpriteOwner(o) : nullptr;
       return NativeResult::Word(r ? static_cast<std::uint32_t>(r->force) : 0x8410u);
     }, "Native_GetSpriteForce"},
    {100, QV_NATIVE { return Handle(NativeObjectArg(a, 0)); }, "Native_ObjectFromHandle"},
    {101, QV_NATIVE {
       return Handle(World_CreateObjectIfFree(a.Int(0), a.Int(1), a.Int(2), a.Int(3), 14970));
     }, "Native_CreateObject"},
    {102, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (!o) return NativeResult::Int(0);
       if (a.Int(1) | a.Int(2) | a.Int(3) | a.Int(4)) {
         // One nonzero edge is enough to count as a rectangle, so 0, 0, 100, 50 sets a clip, while
         // four zeros take the object's own clip away.
         o->clipX1 = a.Int(1);
         o->clipY1 = a.Int(2);
         o->clipX2 = a.Int(3);
         o->clipY2 = a.Int(4);
         o->flags |= kDrawOwnClip;
       } else {
         // Only the flag goes. The four edges keep their old values, so rows 185 to 188 still
         // return the last rectangle after the clip was removed.
         o->flags &= ~kDrawOwnClip;
       }
       return NativeResult::Int(1);
     }, "Native_SetClip"},
    {103, QV_NATIVE { return NativeResult::Int(Native_SelectFrames(a.Word(0), a.Int(1), a.Int(2))); },
     "Native_SelectFrames"},
    {104, QV_NATIVE { return NativeResult::Int(Native_RandomFrame(a.Word(0))); }, "Native_RandomFrame"},
    {105, QV_NATIVE { return NativeResult::Int(Native_SkipRandomFrames(a.Word(0))); }, "Native_SkipRandomFrames"},
    {106, QV_NATIVE {
       return NativeResult::Int(Native_SetDirectionFrames(a.Word(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4)));
     }, "Native_SetDirectionFrames"},
    {107, QV_NATIVE {
       return NativeResult::Int(
           Native_SetDirectionFramesScaled(a.Word(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4), a.Int(5)));
     }, "Native_SetDirectionFramesScaled"},
    {108, GetField<&SceneObject::shapeId>, "Native_GetShape"},
    {109, GetField<&SceneObject::firstShapeId>, "Native_GetFirstShape"},
    {110, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? o->frameCount : 1);
     }, "Native_GetFrameCount"},
    {111, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (!o) return NativeResult::Int(0);
       return NativeResult::Word(static_cast<std::uint16_t>(o->delayCounter) |
                                 static_cast<std::uint32_t>(static_cast<std::uint16_t>(o->delayReload)) << 16);
     }, "Native_GetFrameDelay"},
    {112, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) {
         // The argument -2 is not a shape but a request to go back to the first frame of the
         // object's current run.
         o->shapeId = a.Int(1) == -2 ? o->firstShapeId : a.Int(1);
         o->stateFlags &= ~kAnimationBit;
       }
       return NativeObjectAlive(o);
     }, "Native_SetShape"},
    {113, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) {
         // firstShapeId 100 with 4 frames shows 103. A frameCount of 0 is treated like a single
         // frame, so the result never falls below firstShapeId.
         o->shapeId = o->firstShapeId + (o->frameCount > 0 ? o->frameCount - 1 : 0);
         o->stateFlags &= ~kAnimationBit;
       }
       return NativeObjectAlive(o);
     }, "Native_ShowLastFrame"},
    {114, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) {
         // Both counters take the same argument, so the run starts over at its full length.
         // framesLeft is cast to a signed and frameCount to an unsigned 16-bit value: 40000 would
         // be stored as -25536 in the first and as 40000 in the second.
         o->framesLeft = static_cast<std::int16_t>(a.Int(1));
         o->frameCount = static_cast<std::uint16_t>(a.Int(1));
       }
       return NativeObjectAlive(o);
     }, "Native_SetFrameCount"},
    {115, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) o->delayCounter = o->delayReload = static_cast<std::int16_t>(a.Int(1));
       return NativeObjectAlive(o);
     }, "Native_SetFrameDelay"},
    {116, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) Obj_SetAnimation(o, a.Int(1), a.Int(2), a.Int(3));
       return NativeObjectAlive(o);
     }, "Native_SetAnimation"},
    {117, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? Shape_StepAnimation(o) : 0);
     }, "Native_StepAnimation"},
    {118, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o && Shape_StartScript(o, a.Int(1), a.Int(2)) ? 1 : 0);
     }, "Native_StartShapeScript"},
    {119, QV_NATIVE {
       SceneObject* s = NativeObjectArg(a, 0);
       SceneObject* d = NativeObjectArg(a, 1);
       if (!s || !d) return NativeResult::Int(0);
       return Handle(Shape_CopyAnimation(s, d));
     }, "Native_CopyAnimation"},
    {120, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? Shape_StepAnimationChain(o) : 0);
     }, "Native_StepAnimationChain"},
    {156, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o && o->framesLeft > 1 ? 0 : 1);
     }, "Native_IsSingleFrame"},
    {160, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? o->zoomX : 0x10000);
     }, "Native_GetZoomX"},
    {161, SetField<&SceneObject::zoomX>, "Native_SetZoomX"},
    {162, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? o->zoomY : 0x10000);
     }, "Native_GetZoomY"},
    {163, SetField<&SceneObject::zoomY>, "Native_SetZoomY"},
    {164, GetField<&SceneObject::x>, "Native_GetDrawX"},
    {165, GetField<&SceneObject::y>, "Native_GetDrawY"},
    {166, QV_NATIVE { return NativeResult::Int(Native_MoveCharacter(a.Word(0), a.Int(1), a.Int(2))); },
     "Native_MoveCharacter"},
    {167, GetField<&SceneObject::colour>, "Native_GetColourWord"},
    {168, SetField<&SceneObject::colour>, "Native_SetColourWord"},
    {169, GetField<&SceneObject::flags>, "Native_GetDrawFlags"},
    {170, SetField<&SceneObject::flags>, "Native_SetDrawFlags"},
    {171, GetField<&SceneObject::plane>, "Native_GetPlane"},
    {172, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) o->plane = a.Int(1) < 0 ? 0 : a.Int(1);
       return NativeObjectAlive(o);
     }, "Native_SetPlane"},
    {173, GetField<&SceneObject::stateFlags>, "Native_GetStateFlags"},
    {174, SetField<&SceneObject::stateFlags>, "Native_SetStateFlags"},
    {175, QV_NATIVE {
       // Index 0 is the hit points, 1..15 the data words; others are refused.
       SceneObject* o = NativeObjectArg(a, 0);
       const std::int32_t i = a.Int(1);
       if (!o || i < 0 || i > kObjDataWords) return NativeResult::Int(0);
       return NativeResult::Int(i == 0 ? o->hitPoints : o->data[i - 1]);
     }, "Native_GetDataWord"},
    {176, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       const std::int32_t i = a.Int(1);
       if (!o || i < 0 || i > kObjDataWords) return NativeResult::Int(0);
       (i == 0 ? o->hitPoints : o->data[i - 1]) = a.Int(2);
       return NativeResult::Int(1);
     }, "Native_SetDataWord"},
    {177, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return Handle(o ? o->next : nullptr);
     }, "Native_GetNext"},
    {178, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) o->next = NativeObjectArg(a, 1);
       return NativeObjectAlive(o);
     }, "Native_SetNext"},
    {179, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return Handle(o ? o->prev : nullptr);
     }, "Native_GetPrevious"},
    {180, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) o->prev = NativeObjectArg(a, 1);
       return NativeObjectAlive(o);
     }, "Native_SetPrevious"},
    {181, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return Handle(o ? Obj_GetChainHead(o) : nullptr);
     }, "Native_GetChainHead"},
    {182, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       SceneObject* other = NativeObjectArg(a, 1);
       if (!o || !other) return NativeResult::Int(0);
       Obj_AppendLinked(o, other, 0);
       return NativeResult::Int(1);
     }, "Native_AppendLinked"},
    {183, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) Obj_MoveLinked(o, a.Int(1), a.Int(2), 0);
       return NativeObjectAlive(o);
     }, "Native_MoveLinked"},
    {184, QV_NATIVE {
       Native_DestroyChain(a.Word(0), a.Word(1));
       return NativeResult::Int(1);
     }, "Native_DestroyChain"},
    {185, GetField<&SceneObject::clipX1>, "Native_GetClipX1"},
    {186, GetField<&SceneObject::clipY1>, "Native_GetClipY1"},
    {187, GetField<&SceneObject::clipX2>, "Native_GetClipX2"},
    {188, GetField<&SceneObject::clipY2>, "Native_GetClipY2"},
    {189, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) {
         // The edges are stored as given; nothing here orders them or checks that the rectangle
         // has an area.
         o->collideX1 = a.Int(1);
         o->collideY1 = a.Int(2);
         o->collideX2 = a.Int(3);
         o->collideY2 = a.Int(4);
       }
       return NativeObjectAlive(o);
     }, "Native_SetCollisionRect"},
    {190, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o && Obj_AddHitRect(o) ? 1 : 0);
     }, "Native_AddHitRect"},
    {191, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o && Obj_AddHitRectAt(o, a.Int(1), a.Int(2), a.Int(3), a.Int(4)) ? 1 : 0);
     }, "Native_AddHitRectAt"},
    {192, QV_NATIVE { return FindHit(a, Obj_FindHitRect); }, "Native_FindHitRect"},
    {193, QV_NATIVE { return FindHitOffset(a, Obj_FindHitRectOffset); }, "Native_FindHitRectOffset"},
    {194, QV_NATIVE { return FindHit(a, Obj_FindNextHitRect); }, "Native_FindNextHitRect"},
    {195, QV_NATIVE { return FindHitOffset(a, Obj_FindNextHitRectOffset); }, "Native_FindNextHitRectOffset"},
    {196, QV_NATIVE {
       HitRect* hit = Native_HitFromHandle(a.Word(0));
       SceneObject* owner = hit ? Obj_HitRectOwner(hit) : nullptr;
       return Handle(owner && (owner->stateFlags & kObjLive) ? owner : nullptr);
     }, "Native_HitRectOwner"},
    {197, QV_NATIVE {
       HitRect* hit = Native_HitFromHandle(a.Word(0));
       if (hit) {
         // The rectangle is removed first, then its handle is dropped, so the script's handle does
         // not go on naming a rectangle that is gone. Both steps belong together in any code that
         // removes a rectangle a script may hold.
         Obj_RemoveHitRect(hit);
         Native_ForgetHit(a.Word(0));
       }
       return NativeResult::Int(hit ? 1 : 0);
     }, "Obj_RemoveHitRect"},
    {198, QV_NATIVE { return NativeResult::Word(Spawn(a, false, 0)); }, "Native_SpawnScriptObject"},
    {199, QV_NATIVE { return NativeResult::Word(Spawn(a, false, 1)); }, "Native_SpawnScriptObjectAnimated"},
    {200, QV_NATIVE { return NativeResult::Word(Spawn(a, false, 2)); }, "Native_SpawnScriptObjectScripted"},
    {201, QV_NATIVE { return NativeResult::Word(Spawn(a, true, 0)); }, "Native_SpawnScriptObjectAt"},
    {202, QV_NATIVE { return NativeResult::Word(Spawn(a, true, 1)); }, "Native_SpawnScriptObjectAtAnimated"},
    {203, QV_NATIVE { return NativeResult::Word(Spawn(a, true, 2)); }, "Native_SpawnScriptObjectAtScripted"},
    {204, QV_NATIVE {
       Native_DestroyScriptObject(a.Word(0), a.Word(1));
       return NativeResult::Int(1);
     }, "Native_DestroyScriptObject"},
    {205, QV_NATIVE { return NativeResult::Int(Native_GetTranslucency(a.Word(0))); }, "Native_GetTranslucency"},
    {206, QV_NATIVE {
       Native_SetTranslucency(a.Word(0), a.Int(1));
       return NativeObjectAlive(NativeObjectArg(a, 0));
     }, "Native_SetTranslucency"},
    {207, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       if (o) {
         // Zero is a valid value and turns the setting on; only a negative argument turns it off.
         if (a.Int(1) >= 0) {
           o->stateFlags |= 0x2000;
           // The argument is stored as an offset from 0xB000, so 16 becomes 0xB010. The flag set
           // above and this word go together.
           o->aux = static_cast<std::uint32_t>(a.Int(1) + 0xB000);
         } else {
           // aux is left alone, so it still holds the last value after the flag is cleared.
           o->stateFlags &= ~0x2000u;
         }
       }
       return NativeObjectAlive(o);
     }, "Native_SetTint"},
};

// The run word of a script object: the motion-area word the engine leaves unused.
std::int32_t& RunWord(SceneObject* o) { return o->spare308; }

// An object with a run is not destroyed here but only marked through stateFlags; one without a run
// is destroyed at once, unless it already carries the 0x08000000 mark. If a first call ends
// another owner's run, it clears the run word and sets the mark, so a second call finds no run,
// sees the mark and does nothing. Null and objects that are no longer live are ignored, which lets
// chain walks pass them in unchecked.
void DestroyOne(SceneObject* owner, SceneObject* o) {
  if (!o || !(o->stateFlags & kObjLive)) return;
  if (RunWord(o) != 0) {
    // Only a run started for a different owner is ended. If the run belongs to the caller's own
    // owner, it keeps going and the run word stays set; the object just gets its marks.
    if (Script_GetRunOwner(RunWord(o)) != Native_ObjectHandle(owner)) {
      Script_EndRun(RunWord(o));
      RunWord(o) = 0;
    }
    // Sets two bits at once. The lower one, 0x08000000, is the bit tested below before an object
    // is destroyed directly.
    o->stateFlags |= 0x18000000u;
    return;
  }
  if (!(o->stateFlags & 0x08000000u)) Obj_Destroy(o);
}

}  // namespace

// The span is a view of the constant table above, which lives as long as the program; callers
// neither own nor free it.
std::span<const NativeRow> Native_ObjectRows() { return kNativesObjectsRows; }

// ---- frame selection ----

std::int32_t Native_SelectFrames(ObjectHandle h, std::int32_t offset, std::int32_t count) {
  // Narrows the object's run of shapes to a part of it and returns the new first shape, or 0
  // without an object. The offset counts from the shape shown now, not from firstShapeId, so
  // repeated calls narrow the run further each time.
  SceneObject* o = Native_HandleObject(h);
  if (!o) return 0;
  // An object with no frame count is taken to have one frame, which keeps the upper limit for the
  // offset at 0 rather than -1.
  const std::int32_t total = o->frameCount == 0 ? 1 : o->frameCount;
  if (offset > total - 1) offset = total - 1;
  if (offset < 0) offset = 0;
  o->shapeId = o->firstShapeId = o->shapeId + offset;
  o->stateFlags &= ~kAnimationBit;
  // Cuts the count where the run ends: with 8 frames, offset 6 and count 4, 8 < 10 leaves 2. With
  // offset 2 the same count fits and stays 4. There is no lower limit, so a count of zero or less
  // is stored as it comes.
  const std::int32_t n = total < count + offset ? total - offset : count;
  o->framesLeft = static_cast<std::int16_t>(n);
  o->frameCount = static_cast<std::uint16_t>(n);
  return o->shapeId;
}

std::int32_t Native_RandomFrame(ObjectHandle h) {
  SceneObject* o = Native_HandleObject(h);
  if (!o) return 0;
  // With fewer than two frames there is nothing to choose, so the random generator is not asked.
  const std::int32_t r = o->frameCount < 2 ? 0 : App_RandomRange(0, o->frameCount);
  // The chosen shape becomes the whole run: first and current shape are equal and both counters
  // are set to 1, so the object stays on that frame.
  o->shapeId = o->firstShapeId = o->shapeId + r;
  o->stateFlags &= ~kAnimationBit;
  o->framesLeft = 1;
  o->frameCount = 1;
  return o->shapeId;
}

std::int32_t Native_SkipRandomFrames(ObjectHandle h) {
  SceneObject* o = Native_HandleObject(h);
  if (!o) return 0;
  const std::int32_t r = App_RandomRange(0, o->frameCount);
  // Moves into the running animation instead of replacing it. firstShapeId and frameCount stay,
  // and framesLeft drops by the same amount as the shape advances: 10 left and a skip of 3 leave
  // 7. The return value is the number skipped, not a shape.
  o->shapeId += r;
  o->framesLeft = static_cast<std::int16_t>(o->framesLeft - r);
  return r;
}

std::int32_t Native_SetDirectionFrames(ObjectHandle h, std::int32_t direction, std::int32_t layout,
                                       std::int32_t first, std::int32_t perDirection) {
  SceneObject* o = Native_HandleObject(h);
  // A layout of 0 names no directions and is refused before anything on the object changes.
  if (!o || layout == 0) return 0;
  return ChooseDirectionFrames(o, direction, layout, first, perDirection);
}

std::int32_t Native_SetDirectionFramesScaled(ObjectHandle h, std::int32_t scaleDirection, std::int32_t direction,
                                             std::int32_t layout, std::int32_t first, std::int32_t perDirection) {
  // Sets the current zoom first, then chooses frames as the unscaled version does. The zoom stays
  // changed even if the layout's direction count has no sector rule and the result is 0.
  SceneObject* o = Native_HandleObject(h);
  if (!o || layout == 0) return 0;
  // At these two quarter-turn directions the width is set to full scale, 0x10000, whatever
  // scaleDirection says. The test looks at direction, while the cosine below uses scaleDirection.
  if (direction == 64 || direction == 192) {
    o->currentZoomX = 0x10000;
  } else {
    std::int32_t c = Native_CosOf(scaleDirection);
    // Keeps the width from shrinking towards nothing: its size never goes below 0x6000, which is
    // 0.375 of full scale, and the sign is kept. 0x2000 becomes 0x6000, -0x2000 becomes -0x6000,
    // and exactly 0 counts as positive.
    if (c >= 0 && c < 0x6000) c = 0x6000;
    if (c < 0 && c > -0x6000) c = -0x6000;
    o->currentZoomX = c;
  }
  o->currentZoomY = 0x10000;
  return ChooseDirectionFrames(o, direction, layout, first, perDirection);
}

// ---- script objects ----

ObjectHandle Native_SpawnScriptObject(std::int32_t x, std::int32_t y, std::int32_t height, const char* procedure,
                                      std::int32_t score, std::int32_t hitPoints, const char* pattern,
                                      std::int32_t count, std::int32_t delay, std::int32_t shapeScript) {
  // Creates the object, then gives it an animation, a shape script, both or neither, depending on
  // the arguments. If creation fails, the result is 0 and nothing else is done.
  SceneObject* o = World_CreateScriptObject(x, y, height, procedure, score, hitPoints);
  if (!o) return 0;
  if (pattern) {
    std::int32_t first = 0, n = count;
    // A pattern with a star is looked up as a name prefix, and the number of shapes found replaces
    // the caller's count. Without a star the text is parsed as a single value and the caller's
    // count is kept.
    if (std::strchr(pattern, '*')) {
      std::int32_t found = 0, foundCount = 0;
      if (Shape_FindByPrefix(pattern, &found, &foundCount) && foundCount > 0) {
        first = found;
        n = foundCount;
      } else {
        // A name that matches nothing still gives a visible object: the fallback shape, held to
        // one frame so that the animation doesn't run on into unrelated shapes.
        first = Shape_GetFallbackId();
        n = 1;
      }
    } else {
      first = Tbl_ParseValue(pattern, 0);
    }
    Obj_SetAnimation(o, first, n, delay);
  }
  // Started after the animation is set, so the script begins on an object that already has its
  // shapes.
  if (shapeScript != 0) Shape_StartScript(o, shapeScript, 0);
  // The live flag is read only after all the steps above, so a script gets 0 rather than a handle
  // if the object is not live by then.
  return (o->stateFlags & kObjLive) ? Native_ObjectHandle(o) : 0;
}

void Native_DestroyScriptObjectPtr(SceneObject* owner, SceneObject* object) { DestroyOne(owner, object); }

// Follows the same rules as DestroyOne but starts from handles. The owner is never resolved to an
// object, so the comparison works on the handle value alone.
void Native_DestroyScriptObject(ObjectHandle owner, ObjectHandle h) {
  SceneObject* o = Native_HandleObject(h);
  if (!o) return;
  // The run's owner is compared as the handle the run was started for.
  if (RunWord(o) != 0) {
    if (Script_GetRunOwner(RunWord(o)) != owner) {
      Script_EndRun(RunWord(o));
      RunWord(o) = 0;
    }
    o->stateFlags |= 0x18000000u;
    return;
  }
  if (!(o->stateFlags & 0x08000000u)) Obj_Destroy(o);
}

// Scripts set the links themselves (178, 180), and scripts may come from the server, so a
// chain may loop back on itself: a walk never takes more steps than the pool has objects.
void Native_DestroyChainPtr(SceneObject* owner, SceneObject* object) {
  // The cap bounds the walk even if links form a ring; a chain without a loop can't hold more
  // objects than the pool and so is never cut short.
  const std::int32_t limit = Obj_GetMaximum() + 1;
  for (std::int32_t steps = 0; object && steps < limit; ++steps) {
    // The link is read before the object is destroyed, since its fields can't be relied on
    // afterwards.
    SceneObject* next = object->next;
    DestroyOne(owner, object);
    object = next;
  }
}

void Native_DestroyChain(ObjectHandle owner, ObjectHandle h) {
  SceneObject* o = Native_HandleObject(h);
  const std::int32_t limit = Obj_GetMaximum() + 1;
  for (std::int32_t steps = 0; o && steps < limit; ++steps) {
    // Read first for the same reason as in the pointer version.
    SceneObject* next = o->next;
    Native_DestroyScriptObject(owner, Native_ObjectHandle(o));
    // The walk stops at the first link that is not live. Native_DestroyChainPtr differs here:
    // DestroyOne passes over such an object and the walk carries on through its next link.
    o = next && (next->stateFlags & kObjLive) ? next : nullptr;
  }
}

// ---- translucency ----

std::int32_t Native_GetTranslucency(ObjectHandle h) {
  SceneObject* o = Native_HandleObject(h);
  // The level counts only while kDrawLevel is set in the draw flags; without it the answer is 0
  // whatever the colour word holds.
  if (!o || !(o->flags & kDrawLevel)) return 0;
  // The colour word has two uses: for a shadow the level sits in the upper half, otherwise in the
  // lower. The setter below has to pick the same half.
  const std::uint32_t half = (o->flags & kDrawShadow) ? o->colour >> 16 : o->colour & 0xFFFF;
  // The half is read as signed, so a stored 0xFFFF comes back as -1.
  return static_cast<std::int16_t>(half);
}

void Native_SetTranslucency(ObjectHandle h, std::int32_t level) {
  SceneObject* o = Native_HandleObject(h);
  if (!o) return;
  // Levels are held to 0..16, so 20 is stored as 16 and -3 as 0.
  if (level < 0) level = 0;
  if (level > 16) level = 16;
  const auto v = static_cast<std::uint32_t>(level);
  // Only the level's half is replaced: a shadow with colour 0x00051234 and level 9 becomes
  // 0x00091234. kDrawLevel is not set here, so Native_GetTranslucency goes on returning 0 until
  // that flag is on.
  if (o->flags & kDrawShadow) o->colour = (o->colour & 0xFFFFu) | v << 16;
  else o->colour = (o->colour & 0xFFFF0000u) | v;
}
