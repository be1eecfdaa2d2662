// Damage numbers, script texts, script effect sprites and the view-range test (see
// world_effects.h).

#include "client/world/world_effects.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

#include "client/script/native_services.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/shell/saved_settings.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/world/player_view.h"
#include "engine/objects/character_sprites.h"
#include "engine/resource/draw_requests.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/hud_objects.h"
#include "client/world/world_camera.h"
#include "client/world/world_objects.h"
#include "engine/draw/draw.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Distances in world rows from the camera row, for ordinary stages and for wars. "above" reaches
// toward smaller y and includes its end; "below" reaches toward larger y and excludes it.
struct Range {
  std::int32_t above, below, warAbove, warBelow;
};
// Indexed by kind 0 to 8; World_IsYInViewRange uses row 0 for a kind outside that.
constexpr Range kRanges[9] = {
    {1152, 384, 512, 512}, {1024, 512, 512, 448}, {384, 320, 128, 192}, {384, 320, 128, 192}, {640, 512, 384, 384},
    {640, 512, 384, 384},  {1280, 512, 896, 512}, {1024, 512, 1024, 512}, {896, 384, 640, 448},
};

constexpr std::int32_t kKeepFrames = 20, kLifeFrames = 30, kRiseSpeed = 2, kFadeLevels = 16;
constexpr std::int32_t kDigitsPerSet = 11, kKind2Background = 32, kDigitAdvance = 16;
constexpr std::int32_t kFarDepth = 2100, kNearDepth = -400;

// A number's words: data[0] kind, [1] half width, [2] keep counter, [3] serial, [4] rise
// speed, [5] rise offset, [6] life, [7] fade level (0 = not fading), [8] attached to a character;
// the world point is baseX, baseY and baseHeight; the text is the name.
enum WorldEffectsWord { kEffectKind, kHalfWidth, kKeep, kSerial, kRise, kOffset, kLife, kFade, kAttached };

// Raised only when a number is really created, so the distance from a number's own serial to this
// one tells how many came after it.
std::int32_t g_newestSerial = 0;

// One matching condition is enough: stage mode 5 together with the world message state, an active
// war stage, or the war switch. Evaluated on each range test, so a change takes effect at once.
bool WarRanges() {
  const std::int32_t map = State_GetOwnMap();
  const StageRecord* stage = Tbl_GetStageRecord(map);
  if (stage != nullptr && stage->stageMode == 5 && (ClientStateFlags & client_state::kWorldMessageState)) return true;
  if (State_IsWarStageActive(map) != 0) return true;
  const GameState* gs = State_GetGameState();
  return gs != nullptr && gs->warSwitch != 0;
}

std::int32_t CameraRowY() { return Win_View_GetCameraY(); }

std::int32_t Newer(const SceneObject* o) { return std::abs(g_newestSerial - o->data[kSerial]); }

// The depth fade level of a number, or -1 when it is not drawn at all.
std::int32_t DepthFade(const SceneObject* o) {
  // Depth runs from the camera row to 64 rows past the number's y. With the camera row at 5000 and
  // baseY 3886, r is 1050 and the level 1050 * 16 / 2100 = 8. Level 16 is reached only at r =
  // 2100, and numbers nearer than the camera row get level 0.
  const std::int32_t r = CameraRowY() - (o->baseY + 64);
  if (r > kFarDepth || r <= kNearDepth) return -1;
  return r > 0 ? r * 16 / kFarDepth : 0;
}

// The more newer numbers there are, the nearer a number must be to stay visible. At depth level 6
// a number with 5 newer ones is shown, while one with 8 is hidden. The newest three are never
// hidden by crowding.
bool Crowded(const SceneObject* o, std::int32_t e) {
  const std::int32_t n = Newer(o);
  if (n >= 12) return e > 3;
  if (n >= 7) return e > 5;
  return n > 2 && e > 7;
}

// Drawing also changes state: the keep counter and the early fade move here, not in the frame
// step. A number that is too far or crowded out returns before that, so its keep counter stands
// still while its life goes on in World_DamageNumberProc.
void DrawNumber(SceneObject* o) {
  const std::int32_t e = DepthFade(o);
  if (e < 0) return;
  const std::int32_t n = Newer(o);
  if (Crowded(o, e)) return;
  // Seven newer numbers end the protected time at once, but the early fade needs more than ten.
  // Between those, the number waits for its life to run out. The test for a zero fade keeps a
  // running fade from starting over at 16.
  if (n >= 7) o->data[kKeep] = 0;
  if (o->data[kKeep] > 0) {
    --o->data[kKeep];
  } else if (n > 10 && o->data[kFade] == 0) {
    o->data[kFade] = kFadeLevels;
  }
  const std::int32_t base = Shape_LookupName("SHAPE\\Num00_00.SHP");
  if (base < 0) return;
  const std::int32_t kind = o->data[kEffectKind];
  const std::int32_t fade = o->data[kFade];
  const std::uint32_t levelFlags = fade > 0 ? kDrawLevel : 0u;
  if (kind == 2) {
    // The background stays at level 4 until the last steps of the fade, then follows it down: fade
    // 10 gives 4, fade 2 gives 2.
    const std::int32_t level = fade > 0 && fade < 4 ? fade : 4;
    DrawCommand rq;
    rq.flags = kDrawLevel;
    rq.x = o->x;
    rq.y = o->y;
    rq.plane = o->plane;
    rq.colour = static_cast<std::uint32_t>(level);
    rq.shape = Shape_GetData(base + kKind2Background);
    if (rq.shape) Gfx_AddDrawCommand(&rq);
  }
  // Sets lie 11 frames apart, and set 4 starts one frame later: kind 3 begins at base + 33, kind 4
  // at base + 45. Kind 2 covers base + 22 to base + 32, so its background is the last frame of its
  // own set.
  const std::int32_t first = base + kind * kDigitsPerSet + (kind == 4 ? 1 : 0);
  const std::int32_t x = o->x - o->data[kHalfWidth];
  Text_DrawSpriteString(first, kDigitsPerSet, '0', x, o->y, kDigitAdvance, o->plane, o->name, levelFlags,
                        static_cast<std::uint32_t>(fade));
  // Numbers with a depth level get a second pass over the same digits, with the brightness in the
  // upper 16 bits: level 4 passes 12 << 16.
  if (e > 0)
    Text_DrawSpriteString(first, kDigitsPerSet, '0', x, o->y, kDigitAdvance, o->plane, o->name, kDrawBrightness,
                          static_cast<std::uint32_t>(16 - e) << 16);
}

}  // namespace

std::int32_t World_IsYInViewRange(std::int32_t y, std::int32_t kind) {
  if (kind == 6 && State_GetOwnMap() == 0) return 1;
  const Range& r = kRanges[(kind >= 0 && kind <= 8) ? kind : 0];
  const bool war = WarRanges();
  const std::int32_t above = war ? r.warAbove : r.above, below = war ? r.warBelow : r.below;
  // Widened to 64 bits so an extreme y cannot overflow the subtraction. For kind 0 in an ordinary
  // stage with the camera row at 10000, y 8848 to 10383 is in range; 8847 and 10384 are not.
  const std::int64_t d = std::int64_t{CameraRowY()} - y;
  return (-below < d && d <= above) ? 1 : 0;
}

// The character sprites' view test: only the row counts.
std::int32_t World_IsPointInView(std::int32_t, std::int32_t y, std::int32_t kind) { return World_IsYInViewRange(y, kind); }
// The message handlers' form of the same test.
std::int32_t World_IsInViewRange(std::int32_t, std::int32_t y, std::int32_t kind) { return World_IsYInViewRange(y, kind); }

// The view test uses kind 0 whatever the digit set. The serial is taken only once the object
// exists, so a refused number does not age the others.
SceneObject* World_ShowDamageNumber(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t height,
                                    std::int32_t halfWidth, std::int32_t plane, const char* text) {
  if (!World_IsYInViewRange(y, 0)) return nullptr;
  SceneObject* o = Hud_CreateObject(x, y, nullptr, plane, &World_DamageNumberProc);
  if (o == nullptr) return nullptr;
  o->baseX = x;
  o->baseY = y;
  o->baseHeight = height;
  o->data[kEffectKind] = kind;
  o->data[kHalfWidth] = halfWidth;
  o->data[kKeep] = kKeepFrames;
  o->data[kSerial] = ++g_newestSerial;
  // strncpy adds no terminator when the text fills all 15 bytes; the cleared array supplies it,
  // which relies on the name being longer than 15 bytes. A null text leaves the name empty.
  std::memset(o->name, 0, sizeof o->name);
  if (text != nullptr) std::strncpy(o->name, text, 15);
  return o;
}

const char* World_DamageNumberText(const SceneObject* o) { return o != nullptr ? o->name : ""; }
std::int32_t World_DamageNumberKind(const SceneObject* o) { return o != nullptr ? o->data[kEffectKind] : -1; }
std::int32_t World_DamageNumberSerial(const SceneObject* o) { return o != nullptr ? o->data[kSerial] : 0; }
std::int32_t World_NewestDamageSerial() { return g_newestSerial; }

// Applies the same depth and crowding tests as DrawNumber but leaves the keep and fade counters
// alone, so asking does not age the number.
bool World_DamageNumberVisible(const SceneObject* o) {
  if (o == nullptr) return false;
  const std::int32_t e = DepthFade(o);
  return e >= 0 && !Crowded(o, e);
}

// Flags -1 draws; other values advance the number one step. Without crowding, step 30 uses up the
// life and sets the fade to 16, steps 31 to 46 count it down, and step 46 destroys the object.
void World_DamageNumberProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags == -1) {
    DrawNumber(o);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
    o->zoomX = o->zoomY = 0x10000;
    o->clipX1 = o->clipY1 = -0x10000000;
    o->clipX2 = o->clipY2 = 0x10000000;
    o->motionFlags |= kMotionActive;
    o->data[kRise] = kRiseSpeed;
    o->data[kLife] = kLifeFrames;
    o->data[kOffset] = 0;
  }
  Obj_UpdateMotion3D(o);
  // An attached number keeps the screen position and plane it already has; only free ones are
  // projected from their world point. The offset is applied before it grows, so step 1 sits on the
  // projected point and step 30 is 58 pixels higher.
  if (o->data[kAttached] == 0) {
    std::int32_t at[2] = {o->baseX, o->baseY};
    Win_View_ProjectPoint(o->baseX, o->baseY, o->baseHeight, at);
    o->x = at[0];
    o->y = at[1] - o->data[kOffset];
    o->plane = World_PlaneOfY(o->baseY);
  }
  o->data[kOffset] += o->data[kRise];
  if (o->data[kFade] > 0) {
    if (--o->data[kFade] <= 0) Obj_Destroy(o);
    return;
  }
  if (--o->data[kLife] <= 0) o->data[kFade] = kFadeLevels;
}

// The draw call looks the text up by its id each time, and id 0 draws nothing. Without its own
// clip flag the text gets practically unlimited bounds. Bit 0 of the mode selects centring, the
// only case that uses the width in data[4].
void World_ScriptTextProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  if (flags != -1) {
    if (o->stateFlags & kObjFirstFrame) {
      o->stateFlags &= ~kObjFirstFrame;
      o->stateFlags |= kObjDrawCall;
    }
    Obj_UpdateMotion(o);
    return;
  }
  // data[0] text id, [1] font size class, [2] colour, [3] mode, [4] width.
  if (o->data[0] == 0) return;
  const char* text = Text_GetName(o->data[0]);
  const bool clipped = (o->flags & kDrawOwnClip) != 0;
  const std::int32_t x1 = clipped ? o->clipX1 : -0x10000000, y1 = clipped ? o->clipY1 : -0x10000000;
  const std::int32_t x2 = clipped ? o->clipX2 : 0x10000000, y2 = clipped ? o->clipY2 : 0x10000000;
  const auto colour = static_cast<std::uint32_t>(o->data[2]);
  if (o->data[3] & 1)
    Text_DrawCentered(o->data[1], 0, o->x, o->y, text, o->plane, 0, x1, y1, x2, y2, colour, o->data[4]);
  else
    Text_Draw(o->data[1], 0, o->x, o->y, text, o->plane, 0, x1, y1, x2, y2, colour);
}

namespace {

// What a script effect keeps beside its object (its data words belong to its script): the
// scale it was given, the shape kept aside while it draws itself after the draw list, and
// the pool generation it was set up in.
struct EffectFields {
  std::int32_t baseX = 0x10000, baseY = 0x10000;
  // -1 means no shape is kept aside. The users test for values above 0, so shape 0 is never drawn
  // from here.
  std::int32_t kept = -1;
  bool afterDrawSeen = false;
};
// Indexed by pool slot and never shrunk. Entries outlive their objects, so World_ScriptEffectProc
// resets the entry on an object's first frame.
std::vector<EffectFields> g_effects;

// Grows the vector on demand, which may move its entries: a returned pointer holds only until a
// call for a higher slot. Null when the object has no pool slot.
EffectFields* EffectOf(const SceneObject* o) {
  const std::int32_t slot = Obj_GetSlotIndex(o);
  if (slot < 0) return nullptr;
  if (g_effects.size() <= static_cast<std::size_t>(slot)) g_effects.resize(static_cast<std::size_t>(slot) + 1);
  return &g_effects[static_cast<std::size_t>(slot)];
}

constexpr std::uint32_t kEffectLightOn = 0x400;     // object flag: its light shows whatever the option says
constexpr std::uint32_t kEffectDrawsLight = 0x2000; // state bit: draws its light
constexpr std::uint32_t kEffectFaded = 0x800;       // state bit: drawn with its fade effect
constexpr std::uint32_t kEffectAfterList = 0x4000;  // draw flag: draws itself after the draw list
constexpr std::int32_t kEffectFarBelow = 1280, kEffectAfterPlane = 3;

// Only the two low bits of the light option count: 1, 2 and 3 leave the light on, 4 does not. The
// object's own state bit overrides the option.
bool EffectLightOff(const SceneObject* o) {
  return !(o->stateFlags & kEffectLightOn) && (App_GetLightOption() & 0x03u) == 0;
}

}  // namespace

// A frame step restores the kept shape, runs the motion, decides visibility, projects the world
// point and finally sets the shape aside again if the object draws itself. The later draw call
// uses the position, zoom and shape left by that step.
void World_ScriptEffectProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  EffectFields* f = EffectOf(o);
  if (f == nullptr) return;
  if (flags == -1) {
    // The shape kept aside is drawn now: scaled, shaded like the world, on plane 3.
    if (f->kept > 0) {
      const std::int32_t light = Tbl_GetLightLevel();
      // Light levels of 16 and more draw without the brightness flag; below that the level goes
      // into the upper 16 bits, with negative levels raised to 0.
      const std::uint32_t dark = light < 16 ? kDrawBrightness : 0u;
      Gfx_DrawShapeZoomed(kDrawZoom | dark, o->x, o->y, f->kept, kEffectAfterPlane,
                          static_cast<std::uint32_t>(std::max(light, 0)) << 16, 0, o->zoomX, o->zoomY);
    }
    return;
  }
  if (flags == -2 || flags == -3) return;
  if (o->stateFlags & kObjFirstFrame) {
    *f = EffectFields{};
    o->stateFlags &= ~kObjFirstFrame;
    o->flags |= kDrawZoom;
    // The zoom given at creation moves into the side fields, because the object's own zoom is
    // overwritten from the projection scale each frame. Zero counts as 1.0.
    f->baseX = o->zoomX != 0 ? o->zoomX : 0x10000;
    f->baseY = o->zoomY != 0 ? o->zoomY : 0x10000;
    o->zoomX = o->zoomY = 0x10000;
    o->clipX1 = o->clipY1 = -0x10000000;
    o->clipX2 = o->clipY2 = 0x10000000;
    if (o->name[0] != 0) {
      const ObjectHandle h = Obj_GetHandle(o);
      // The setup script gets the object's handle, score and hit points. A negative result
      // destroys the object, and the step must end there.
      if (Script_CallFunction(0, o->name, {static_cast<std::int32_t>(h), o->score, o->hitPoints}) < 0) {
        Obj_Destroy(o);
        return;
      }
    }
  }
  // The previous step may have left shapeId at -1, so the real shape goes back before the motion
  // runs; the end of this step picks up whatever shape is then set.
  if (f->kept > 0) o->shapeId = f->kept;
  Obj_UpdateMotion3D(o);
  // The motion can end the object's life, so nothing below may run on it.
  if (!(o->stateFlags & kObjLive)) return;
  bool hidden = false;
  // Hides effects more than 1280 rows behind the own character: with that character at y 5000,
  // baseY 3700 is hidden and 3720 is not. Without a player object this test is skipped.
  if (const SceneObject* own = Obj_FromHandle(World_GetPlayerHandle()); own != nullptr && own->y - o->baseY > kEffectFarBelow)
    hidden = true;
  // Only objects carrying this marker in homingTarget depend on the light option and the kind 8
  // range. The cast is needed because the constant does not fit a positive 32-bit signed value.
  if (static_cast<std::uint32_t>(o->homingTarget) == 0x87654321u &&
      (EffectLightOff(o) || !World_IsYInViewRange(o->baseY, 8)))
    hidden = true;
  std::int32_t at[2] = {o->baseX, o->baseY};
  const std::int32_t scale = Win_View_ProjectPoint(o->baseX, o->baseY, o->baseHeight, at);
  o->x = at[0];
  o->y = at[1];
  // The same point projected at height 0 gives the ground row, which becomes the lower clip edge,
  // so the sprite is cut off there.
  if (o->flags & kDrawOwnClip) {
    std::int32_t ground[2] = {at[0], at[1]};
    Win_View_ProjectPoint(o->baseX, o->baseY, 0, ground);
    o->clipY2 = ground[1];
  }
  if (scale > 0) {
    // 16.16 product through 64 bits: a base of 0x18000 (1.5) at scale 0x8000 (0.5) gives 0xC000
    // (0.75), while the raw product 0xC0000000 already exceeds a signed 32-bit value.
    o->zoomX = static_cast<std::int32_t>((std::int64_t{f->baseX} * scale) >> 16);
    o->zoomY = static_cast<std::int32_t>((std::int64_t{f->baseY} * scale) >> 16);
  }
  o->plane = World_PlaneOfY(o->baseY);
  if (hidden || scale == 0) o->stateFlags |= kObjSkipDrawOnce;
  if (!hidden && scale > 0) {
    // Must follow the projection, since the light uses the new screen position and zoom.
    if (o->stateFlags & kEffectDrawsLight) Tbl_DrawLight(o->x, o->y, o->zoomX, 2);
    if (o->stateFlags & kEffectFaded) {
      Shape_DrawObjectEffect(o);
      o->stateFlags |= kObjSkipDrawOnce;  // drawn once, with its effect
    }
  }
  // Objects that draw themselves after the draw list: hidden on their first such frame, then
  // their shape is kept out of the list (the renderer would read their flag as a ground fill).
  if (o->flags & kEffectAfterList) {
    if (!f->afterDrawSeen) {
      f->afterDrawSeen = true;
      o->stateFlags |= kObjSkipDrawOnce;
    }
    o->stateFlags |= kObjDrawCall;
    if (o->shapeId > 0) f->kept = o->shapeId;
    o->shapeId = -1;
  } else {
    // Once the flag is gone nothing stays aside; shapeId was already restored at the start of the
    // step, so the draw list can show it again.
    f->kept = -1;
  }
}

void World_AnimatedSpriteProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr || flags == -1) return;
  if (o->stateFlags & kObjFirstFrame) o->stateFlags &= ~kObjFirstFrame;
  Obj_UpdateMotion(o);
}

// The offset is passed on as the half width, so a positive value moves the text left. Returns null
// in the same cases as World_ShowDamageNumber.
SceneObject* World_CreateDigitsObject(std::int32_t style, std::int32_t x, std::int32_t y, std::int32_t height,
                                      std::int32_t xOffset, std::int32_t plane, const char* text) {
  return World_ShowDamageNumber(style, x, y, height, xOffset, plane, text);
}
