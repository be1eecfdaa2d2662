// Map objects: scenery, signs, shop signs and war gates (see map_objects.h).

#include "client/world/map_objects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/itemtext/label_boxes.h"
#include "client/tables/client_flags.h"
#include "client/tables/client_utils.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/shop_tables.h"
#include "client/world/character_motion.h"
#include "client/world/character_objects.h"
#include "client/world/minimap.h"
#include "client/world/player_view.h"
#include "client/world/war_state.h"
#include "client/world/world_camera.h"
#include "client/world/world_objects.h"
#include "engine/draw/draw.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Declared by hand here; World_ShowShopMapTip adds it, when positive, to the minimap's left edge.
std::int32_t Win_Hud_GetExtraWidth();

namespace {

// Mode bits (the object's flags word as its definition gives it).
constexpr std::uint32_t kModeRemoveWhenBehind = 0x400, kModeOwnZoom = 0x800, kModeFadeBehind = 0x4000;
// kModeLit holds the kModeZoom bit plus 0x4000000, so setting it turns zoom on too, and clearing
// it would take zoom away.
constexpr std::uint32_t kModeZoom = 0x8000000, kModeLit = 0xC000000;
// The bits of the mode word the renderer may see (zoom and the blend modes).
constexpr std::uint32_t kModeDrawBits = kDrawZoom | kDrawFlag4000000 | kDrawFlag2000000;
// Object (attribute) flags and character-flags bits.
constexpr std::uint32_t kObjBlocking = 0x1000, kObjWide = 0x800, kGatePassable = 0x200;
// Bits of the character-flags word, a different word from the object flags above:
// SceneryFirstFrame translates kObjBlocking and kObjWide into the first two.
constexpr std::uint32_t kCharBlockingFlag = 0x80000000u, kCharBackdrop = 0x40000000u, kCharLight = 0x20000000u,
                        kCharScaleAtPoint = 0x10000000u;
// Kinds of scenery, read from data[0]; any other value runs as plain scenery with no flag picture
// and no light.
constexpr std::int32_t kKindWarFlag = 1, kKindLight = 2, kKindStatic = 4;
// Levels run from 0 (not drawn) to 16 (opaque). kNotFading lies outside that range, so it can't be
// taken for a real fade level.
constexpr std::int32_t kOpaque = 16, kNotFading = 255, kFadeFloor = 4;
// Gate states. A freshly reset gate holds 0, which is none of these, and stays still until
// World_ApplyWarStateToGates gives it a resting state.
constexpr std::int32_t kGateRising = 20, kGateUp = 50, kGateFalling = 10, kGateDown = 60;
constexpr std::int32_t kGateHalf = 200, kGateStep = 5, kGateLockedStep = 10;
constexpr std::int32_t kPlateRise = 40, kPlateDepth = 2100, kTipRise = 25, kMapObjectsTipPlane = 399;
constexpr std::uint32_t kPlateColour = 0xFFE0;  // a warm yellow name

// State kept beside each scene object, indexed by its pool slot. Slots are reused, so `used` and
// `process` tell whether the record belongs to the object now in the slot; Begin resets it on the
// first frame.
struct MapObjectsFields {
  bool used = false;
  std::int32_t process = 0;
  std::uint32_t mode = 0;
  std::int32_t shape = -1;  // the animation's frame; the engine sees -1
  // Extra 16.16 scale multiplied into the zoom; 0 means none.
  std::int32_t baseZoom = 0;
  // Both count frames, not milliseconds: a definition's 500 ms becomes 500 * 60 / 1000 = 30.
  std::int32_t pause = 0, pauseLeft = 0;
  // The light's radius swings between low and high; direction is 1 or -1, and each frame moves it
  // by step * speed / 256.
  std::int32_t radius = 0, low = 0, high = 0, direction = 1, step = 256, speed = 256;
  // level is what gets drawn; fadeLevel is the running value while the object hides the player, or
  // kNotFading.
  std::int32_t level = kOpaque, fadeLevel = kNotFading;
  std::int32_t mapColour = 0;
  std::int32_t gateState = 0, height = 0;
  // Link of the war gate chain that starts at firstGate; 0 ends it.
  ObjectHandle nextGate = 0;
  std::int32_t flagValue = 0, cover = -1;
  std::int32_t zoom = 0x10000;
};

// Shared by all the procs here. The gate chain runs through the records by handle, since the
// vector moves its elements when it grows.
struct MapObjectsModule {
  std::vector<MapObjectsFields> fields;
  ObjectHandle firstGate = 0;
  MapObjectFrameCounts counts;
};
MapObjectsModule g_map_objects;

// Gives the object's record, growing the vector to reach its slot. A pointer from here is good
// until a call for a higher slot makes the vector grow, so don't store it across frames. Null,
// dead or slotless objects give null.
MapObjectsFields* Of(const SceneObject* o) {
  if (o == nullptr || !(o->stateFlags & kObjLive)) return nullptr;
  const std::int32_t slot = Obj_GetSlotIndex(o);
  if (slot < 0) return nullptr;
  if (g_map_objects.fields.size() <= static_cast<std::size_t>(slot)) g_map_objects.fields.resize(static_cast<std::size_t>(slot) + 1);
  return &g_map_objects.fields[static_cast<std::size_t>(slot)];
}

// Reads 32 bits at a byte offset into the game state. The memcpy keeps this valid for unaligned
// offsets; without a game state the result is 0.
std::int32_t MapObjectsGameWord(std::size_t at) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(State_GetGameState());
  std::int32_t v = 0;
  if (s != nullptr) std::memcpy(&v, s + at, sizeof v);
  return v;
}

// `found` separates a missing player from one standing at y 0; FadeBehind must not fade anything
// for the former.
std::int32_t OwnY(bool* found) {
  const SceneObject* own = Obj_FromHandle(World_GetPlayerHandle());
  *found = own != nullptr;
  return own != nullptr ? own->y : 0;
}

// Sets the box relative to the object's position by taking the hot spot off the shape's edges: a
// 100 by 80 shape with hot spot (50, 80) gives -50, -80 to 50, 0. If the shape has no info, the
// old box stays.
void SetCollisionFromShape(SceneObject* o, std::int32_t shape) {
  std::int32_t hx = 0, hy = 0, w = 0, h = 0;
  if (!Shape_GetInfo(shape, &hx, &hy, &w, &h)) return;
  o->collideX1 = -hx;
  o->collideY1 = -hy;
  o->collideX2 = w - hx;
  o->collideY2 = h - hy;
}

// The war flag's picture by the game state's value, with its frames and cover.
void SetWarFlagPicture(SceneObject* o, MapObjectsFields* f) {
  // The value is remembered so that SceneryFrame can notice a change and pick the picture again.
  f->flagValue = MapObjectsGameWord(kWarFlagPictureAt);
  std::int32_t cover = -1;
  const std::int32_t shape = World_WarFlagShape(f->flagValue, &cover);
  f->cover = cover;
  // A definition without a frame count still gets a one-frame animation.
  const std::int32_t count = std::max<std::int32_t>(o->frameCount, 1);
  Obj_SetAnimation(o, shape, count, o->delayReload);
  f->shape = shape;
}

// Scenery's first frame (also the war gate's).
void SceneryFirstFrame(SceneObject* o, MapObjectsFields* f) {
  // Begin wipes the record whenever this bit is set, so it has to be cleared here or the state
  // would be lost on each pass.
  o->stateFlags &= ~kObjFirstFrame;
  o->stateFlags |= kObjDrawCall;
  Obj_InitMotion(o);
  f->mode = o->flags;
  // A gate that arrives as a character keeps its record in word 4.
  if (f->mode & kModeZoom) f->baseZoom = o->data[3];
  // Cleared after baseZoom has been read from it above; the order matters.
  if (Shape_GetSpriteOwner(o) == nullptr) o->data[3] = 0;
  // The pause comes in milliseconds; word 5 becomes the character-flags word afterwards.
  f->pause = static_cast<std::int32_t>(std::int64_t{std::max(o->data[4], 0)} * 60 / 1000);
  f->pauseLeft = 0;
  std::uint32_t charFlags = 0;
  f->mode |= kModeZoom;
  f->level = kOpaque;
  // These two bits hold for plain scenery, war flags and gates; the light kinds below replace the
  // whole value with kCharLight.
  if (o->stateFlags & kObjBlocking) charFlags |= kCharBlockingFlag;
  if (o->stateFlags & kObjWide) charFlags |= kCharBackdrop;
  const std::int32_t kind = o->data[0];
  if (kind == kKindWarFlag) {
    SetWarFlagPicture(o, f);
  } else if (kind == kKindLight) {
    f->mode |= kModeLit;
    charFlags = kCharLight;
    // The two radii may come in either order.
    f->low = std::min(o->data[1], o->data[2]);
    f->high = std::max(o->data[1], o->data[2]);
    // Bit 0 starts the light at a random radius and direction, so that neighbouring lights don't
    // swing in step. Without it the light starts at its low radius, growing.
    if (o->data[5] & 1) {
      f->radius = App_RandomTwoHalves(f->low, f->high);
      f->direction = (App_RandomRange(0, 1) != 0) ? 1 : -1;
    } else {
      f->radius = f->low;
      f->direction = 1;
    }
    // A zero step or speed means 256, so a light that gives neither moves 256 * 256 / 256 = 256
    // per frame.
    f->step = o->data[6] != 0 ? o->data[6] : 256;
    f->speed = o->data[7] != 0 ? o->data[7] : 256;
  } else if (kind == kKindStatic) {
    f->mode |= kModeLit;
    charFlags = kCharLight;
  }
  World_SetCharacterFlags(o, charFlags);
  // A war flag has chosen its shape by now; the other kinds, and a flag whose lookup gave a
  // negative shape, take the object's own.
  if (f->shape < 0) f->shape = o->shapeId;
  if (o->frameCount > 1 && f->shape >= 0) Obj_AnimLoop(o);
  SetCollisionFromShape(o, f->shape);
}

// Runs the animation with the pause between loops; the frame shown goes to the fields.
void Animate(SceneObject* o, MapObjectsFields* f) {
  // The frame passes leave shapeId at -1, so the real frame is put back before the motion code
  // runs, and the new one is saved again at the end.
  o->shapeId = f->shape;
  if (f->pauseLeft > 0) {
    // The pause runs out here: on its last frame the animation starts again from the beginning and
    // loops.
    if (--f->pauseLeft == 0) {
      Obj_RestartAnimation(o);
      Obj_AnimLoop(o);
    }
    Obj_UpdateMotion(o);
  } else if (Obj_UpdateMotion(o) != 0 && f->pause > 0 && (o->motionFlags & kMotionAnimLoop)) {
    // Looping is switched off and the last frame held, otherwise the animation would carry on
    // through the pause. With a pause of 30 the picture stands for 30 updates before the restart
    // above.
    o->motionFlags &= ~kMotionAnimLoop;
    Obj_SetLastFrame(o);
    f->pauseLeft = f->pause;
  }
  f->shape = o->shapeId;
}

// Wide backdrops far to the side only keep their animation.
bool FarBackdrop(const SceneObject* o) {
  if (!(World_GetCharacterFlags(o) & kCharBackdrop)) return false;
  const ViewCulling c = Win_View_GetCulling();
  const std::int32_t dy = Win_View_GetCameraY() - o->y;
  // The extra side margin depends on depth: none up to 1200 in front of the camera, margins[2] up
  // to 1700 and margins[1] beyond.
  const std::int32_t e0 = dy > 1700 ? c.margins[1] : dy <= 1200 ? 0 : c.margins[2];
  // With both margins 0, a backdrop counts as far once it is more than 2256 to either side of the
  // camera.
  return std::abs(Win_View_GetCameraX() - o->x) - c.margins[3] - e0 - 2000 > 256;
}

// Moves the radius one frame and turns round at the ends. With low 100, high 1000, step 256 and
// speed 512 the change is 512: from 900 rising it is held at 1000 and turns, and the next frame
// gives 488. Equal ends mean a steady light.
void StepLight(MapObjectsFields* f) {
  if (f->low == f->high) return;
  const std::int64_t delta = std::int64_t{f->step} * f->speed / 256;
  std::int64_t r = f->radius + f->direction * delta;
  if (r >= f->high) {
    r = f->high;
    f->direction = -1;
  } else if (r <= f->low) {
    r = f->low;
    f->direction = 1;
  }
  f->radius = static_cast<std::int32_t>(r);
}

std::int32_t ZoomOf(const SceneObject* o, const MapObjectsFields* f) {
  std::int64_t zoom = 0x10000;
  if (f->mode & kModeOwnZoom) {
    zoom = o->zoomX != 0 ? o->zoomX : 0x10000;
  } else {
    std::int32_t at[2] = {0, 0};
    // The projection's return value is the 16.16 scale at the object's ground point; a value of 0
    // or less falls back to full size.
    const std::int32_t s = Win_View_ProjectPoint(o->x, o->y, 0, at);
    zoom = s > 0 ? s : 0x10000;
  }
  // Both factors are 16.16, hence the shift: 0x8000 * 0x18000 >> 16 is 0xC000, half size times one
  // and a half.
  if (f->baseZoom > 0) zoom = zoom * f->baseZoom >> 16;
  // Below 0xB000 the zoom is rounded down to a multiple of 128, so 0x8055 becomes 0x8000 and small
  // changes of distance leave a small picture's size alone.
  if (zoom < 0xB000) zoom &= ~std::int64_t{127};
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(zoom, 0, 0x7FFFFFFF));
}

void FadeBehind(SceneObject* o, MapObjectsFields* f) {
  bool have = false;
  const std::int32_t ownY = OwnY(&have);
  const std::int32_t cx = Win_View_GetCameraX();
  // The object must be nearer the camera than the player (larger y), and the camera's x must fall
  // within its collision box, so scenery off to the side stays solid.
  const bool behind = have && (f->mode & kModeFadeBehind) && !(f->mode & kModeOwnZoom) && ownY < o->y &&
                      cx >= o->x + o->collideX1 && cx <= o->x + o->collideX2;
  if (behind) {
    // The fade starts from the current level, so an object still recovering from an earlier fade
    // doesn't jump back to opaque first.
    if (f->fadeLevel == kNotFading) f->fadeLevel = f->level;
    // Objects with kModeRemoveWhenBehind fade to 0 and are then not drawn; others stop at 4 of 16.
    // From opaque that takes 12 frames at one level each, and the same number to come back.
    const std::int32_t floor = (f->mode & kModeRemoveWhenBehind) ? 0 : kFadeFloor;
    if (f->fadeLevel > floor) --f->fadeLevel;
    f->level = f->fadeLevel;
    return;
  }
  f->fadeLevel = kNotFading;
  if (f->level < kOpaque) ++f->level;
}

// One scenery frame (the update pass); gates call it too.
void SceneryFrame(SceneObject* o, MapObjectsFields* f) {
  o->shapeId = f->shape;
  // A far backdrop skips zoom, culling and fading, but its animation still advances so that it is
  // in the right frame when it comes near.
  if (FarBackdrop(o)) {
    Animate(o, f);
    o->stateFlags |= kObjSkipDrawOnce;
    o->shapeId = -1;
    return;
  }
  // Outside the world state, a changed game value picks a new flag picture; comparing with the
  // stored value keeps the animation from restarting each frame.
  if (o->data[0] == kKindWarFlag && !(ClientStateFlags & client_state::kInWorld) &&
      MapObjectsGameWord(kWarFlagPictureAt) != f->flagValue) {
    SetWarFlagPicture(o, f);
  }
  if (o->data[0] == kKindLight) StepLight(f);
  f->zoom = ZoomOf(o, f);
  o->zoomX = o->zoomY = f->zoom;
  o->plane = World_PlaneOfY(o->y);
  Animate(o, f);
  // The culling gets the box's width and its reach to the left of the object, both from the
  // shape's size.
  World_CullCharacter(o, 1, o->collideX2 - o->collideX1, -o->collideX1);
  FadeBehind(o, f);
  // Runs after FadeBehind, which sets this frame's level.
  if (f->level <= 0) o->stateFlags |= kObjSkipDrawOnce;
  // Hides the shape from the engine's own drawing; the draw pass (flags -1) draws f->shape
  // instead.
  o->shapeId = -1;
}

// The object's shape at its projected point, at its level (and the edge fade of the culling).
void DrawProjected(SceneObject* o, const MapObjectsFields* f, std::int32_t shape, std::int32_t height, std::int32_t zoom,
                   bool clipAtGround) {
  if (shape < 0) return;
  std::int32_t at[2] = {0, 0};
  if (Win_View_ProjectPoint(o->x, o->y, height, at) <= 0) return;
  std::int32_t level = f->level;
  // The edge fade can lower the level but not raise it: a level of 16 with an edge of 5 draws at
  // 5. Zero or less means no edge fade.
  const std::int32_t edge = o->data[char_objects::kFadeWord];
  if (edge > 0 && edge < level) level = edge;
  if (level <= 0) return;
  std::uint32_t flags = f->mode & kModeDrawBits;
  // The zoom bit follows the actual zoom whatever the mode says, so full-size pictures take the
  // unscaled path with zoom 0.
  if (zoom != 0x10000) flags |= kDrawZoom;
  else flags &= ~kDrawZoom;
  if (level < kOpaque) flags |= kDrawLevel;
  // With clipAtGround the picture is cut at the screen y of the object's ground point, so the part
  // of a gate that is below ground doesn't show. Otherwise the bottom bound is far off screen.
  std::int32_t ground[2] = {at[0], at[1]};
  if (clipAtGround) Win_View_ProjectPoint(o->x, o->y, 0, ground);
  const std::int32_t bottom = clipAtGround ? ground[1] : 0x10000000;
  Gfx_DrawShapeClipped(flags | kDrawOwnClip, at[0], at[1], shape, o->plane, static_cast<std::uint32_t>(level),
                       (flags & kDrawZoom) ? zoom : 0, (flags & kDrawZoom) ? zoom : 0, -0x10000000, -0x10000000,
                       0x10000000, bottom);
}

// The cover is drawn after the flag at the same point. A swinging light uses its current radius, a
// static one a fixed 0x10000.
void SceneryDraw(SceneObject* o, MapObjectsFields* f) {
  DrawProjected(o, f, f->shape, 0, f->zoom, false);
  if (o->data[0] == kKindWarFlag && f->cover >= 0) DrawProjected(o, f, f->cover, 0, f->zoom, false);
  if (o->data[0] == kKindLight || o->data[0] == kKindStatic) {
    std::int32_t at[2] = {0, 0};
    if (Win_View_ProjectPoint(o->x, o->y, 0, at) > 0)
      Tbl_DrawLight(at[0], at[1], o->data[0] == kKindLight ? f->radius : 0x10000, 2);
  }
}

// Start of each pass: resets the record while the first-frame bit is set, but leaves clearing that
// bit to the first-frame functions. An object whose record was not set up gives null, and its proc
// then does nothing.
MapObjectsFields* Begin(SceneObject* o, std::int32_t process) {
  MapObjectsFields* f = Of(o);
  if (f == nullptr) return nullptr;
  if (o->stateFlags & kObjFirstFrame) {
    *f = MapObjectsFields{};
    f->used = true;
    f->process = process;
  }
  return f->used ? f : nullptr;
}

// The sign's first frame (shop signs too).
void SignFirstFrame(SceneObject* o, MapObjectsFields* f, std::int32_t colour) {
  o->stateFlags &= ~kObjFirstFrame;
  o->stateFlags |= kObjDrawCall;
  Obj_InitMotion(o);
  f->mode = o->flags | kModeLit;
  f->shape = o->shapeId;
  if (o->frameCount > 1 && f->shape >= 0) Obj_AnimLoop(o);
  SetCollisionFromShape(o, f->shape);
  World_SetCharacterFlags(o, kCharScaleAtPoint);
  f->mapColour = colour;
}

// Shop signs keep full size at any distance; other signs scale like scenery.
void SignFrame(SceneObject* o, MapObjectsFields* f) {
  if (f->process == kShopSignProcessCode) f->zoom = 0x10000;
  else f->zoom = ZoomOf(o, f);
  Animate(o, f);
  World_CullCharacter(o, 1, o->collideX2 - o->collideX1, -o->collideX1);
  o->shapeId = -1;
  if (o->stateFlags & char_objects::kHiddenThisFrame) {
    // Culled: no draw pass this frame, the mark is still on the minimap.
    if (o->data[1] == 0) {
      World_AddObjectMapMark(o, f->mapColour);
      if (f->process == kShopSignProcessCode) World_ShowShopMapTip(o);
    }
  }
}

void SignDraw(SceneObject* o, MapObjectsFields* f) {
  DrawProjected(o, f, f->shape, 0, f->zoom, false);
  // Marks are drawn here for visible signs and in SignFrame for culled ones, so a sign gets one
  // mark per frame. A non-zero data[1] keeps the sign off the minimap.
  if (o->data[1] == 0) {
    World_AddObjectMapMark(o, f->mapColour);
    if (f->process == kShopSignProcessCode) World_ShowShopMapTip(o);
  }
  if (f->process == kShopSignProcessCode) World_DrawShopPlate(o);
}

// One proc serves two passes: flags -1 draws, -2 and -3 are ignored, and other values update. The
// first-frame setup belongs to the update.
void SignProc(SceneObject* o, std::int32_t flags, std::int32_t process, std::int32_t colour) {
  MapObjectsFields* f = Begin(o, process);
  if (f == nullptr) return;
  if (flags == -1) {
    SignDraw(o, f);
    return;
  }
  if (flags == -2 || flags == -3) return;
  if (o->stateFlags & kObjFirstFrame) SignFirstFrame(o, f, colour);
  SignFrame(o, f);
}

// data[0] is the shop's id. Null means no such shop or no name, and callers then show nothing.
const char* ShopName(const SceneObject* o) {
  const ShopRecord* shop = Tbl_GetShopRecord(o->data[0]);
  return shop != nullptr && shop->shopName != 0 ? Text_GetName(shop->shopName) : nullptr;
}

}  // namespace

void World_SceneryProc(SceneObject* o, std::int32_t flags) {
  MapObjectsFields* f = Begin(o, kSceneryProcessCode);
  if (f == nullptr) return;
  if (flags == -1) {
    SceneryDraw(o, f);
    return;
  }
  if (flags == -2 || flags == -3) return;
  if (o->stateFlags & kObjFirstFrame) SceneryFirstFrame(o, f);
  SceneryFrame(o, f);
}

void World_SignProc(SceneObject* o, std::int32_t flags) { SignProc(o, flags, kSignProcessCode, kSignMapColour); }

void World_ShopSignProc(SceneObject* o, std::int32_t flags) {
  SignProc(o, flags, kShopSignProcessCode, kShopSignMapColour);
}

void World_WarGateProc(SceneObject* o, std::int32_t flags) {
  if (o == nullptr) return;
  // A gate the server sends as a character runs as a character.
  if (Shape_GetSpriteOwner(o) != nullptr) {
    World_SimpleCharacterProc(o, flags);
    return;
  }
  MapObjectsFields* f = Begin(o, kWarGateProcessCode);
  if (f == nullptr) return;
  if (flags == -1) {
    // A gate isn't drawn while the war is locked, though its update still moves it. At height 0 it
    // sits kGateTop below ground, fully raised at offset 0.
    if (!World_IsWarLocked()) DrawProjected(o, f, f->shape, f->height - kGateTop, f->zoom, true);
    return;
  }
  if (flags == -2 || flags == -3) return;
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kGatePassable;
    SceneryFirstFrame(o, f);
    World_AddCharacterFlags(o, kCharScaleAtPoint);
    // Appended at the end of the chain.
    const ObjectHandle self = Obj_GetHandle(o);
    SceneObject* last = nullptr;
    // Walks to the last gate, stopping at this one so that it can't be linked to itself.
    for (SceneObject* g2 = Obj_FromHandle(g_map_objects.firstGate); g2 != nullptr && g2 != o;) {
      last = g2;
      const MapObjectsFields* lf = Of(g2);
      g2 = lf != nullptr ? Obj_FromHandle(lf->nextGate) : nullptr;
    }
    if (last == nullptr) {
      g_map_objects.firstGate = self;
    } else if (MapObjectsFields* lf = Of(last)) {
      lf->nextGate = self;
    }
    // Called after linking so that the new gate is reached too. It puts the whole chain at rest,
    // so gates that were moving jump to their end position.
    World_ApplyWarStateToGates();
  }
  SceneryFrame(o, f);
  // A raised war lowers the gates; otherwise they rise. The states below react when this flips,
  // and a gate caught halfway turns back from its current height.
  const bool raised = World_IsWarRaised() != 0;
  switch (f->gateState) {
    case kGateRising:
      if (raised) {
        o->stateFlags |= kGatePassable;
        f->gateState = kGateFalling;
        break;
      }
      // From 0 a rising gate reaches kGateHalf, where its passable bit is set again, after 200 / 5
      // = 40 frames, or 20 while the war is locked. Falling uses the slower step throughout.
      f->height = std::min(kGateTop, f->height + (World_IsWarLocked() ? kGateLockedStep : kGateStep));
      if (f->height >= kGateHalf) o->stateFlags |= kGatePassable;
      if (f->height >= kGateTop) f->gateState = kGateUp;
      break;
    case kGateUp:
      if (raised) {
        f->gateState = kGateFalling;
        o->stateFlags |= kGatePassable;
      }
      break;
    case kGateFalling:
      if (!raised) {
        o->stateFlags &= ~kGatePassable;
        f->gateState = kGateRising;
        break;
      }
      f->height = std::max(0, f->height - kGateStep);
      if (f->height == 0) {
        o->stateFlags |= kGatePassable;
        f->gateState = kGateDown;
      }
      break;
    case kGateDown:
      if (!raised) {
        o->stateFlags &= ~kGatePassable;
        f->gateState = kGateRising;
      }
      break;
    default:
      break;
  }
}

SceneObject* World_FirstWarGate() { return Obj_FromHandle(g_map_objects.firstGate); }

// Sets gates straight to their end position without the movement. The count of 15000 ends the walk
// should the chain ever loop.
void World_ApplyWarStateToGates() {
  const bool raised = World_IsWarRaised() != 0;
  std::int32_t guard = 0;
  for (SceneObject* o = World_FirstWarGate(); o != nullptr && guard < 15000; ++guard) {
    MapObjectsFields* f = Of(o);
    if (f == nullptr || !f->used) break;
    f->gateState = raised ? kGateDown : kGateUp;
    f->height = raised ? 0 : kGateTop;
    o = Obj_FromHandle(f->nextGate);
  }
}

// Forgets the chain's head but leaves the gates' records alone; the next gate to run its first
// frame starts a new chain.
void World_ClearWarGates() { g_map_objects.firstGate = 0; }

void World_DrawShopPlate(SceneObject* o) {
  if (o == nullptr) return;
  // Plates are shown for signs less than 2100 in front of the camera.
  if (Win_View_GetCameraY() - o->y >= kPlateDepth) return;
  const char* name = ShopName(o);
  if (name == nullptr || *name == '\0') return;
  std::int32_t at[2] = {0, 0};
  if (Win_View_ProjectPoint(o->x, o->y, 0, at) <= 0) return;
  const std::int32_t cls = 1;
  const std::int32_t textW = Text_MeasureWidth(name, cls, 0);
  const std::int32_t cx = at[0], top = at[1] - kPlateRise - Text_LineHeight(cls);
  const std::int32_t left = Shape_LookupName(kShopPlateShapes[0]), middle = Shape_LookupName(kShopPlateShapes[1]),
                     right = Shape_LookupName(kShopPlateShapes[2]);
  // The middle piece is asked last, so its height is the one used to centre the plate on the text.
  std::int32_t hx = 0, hy = 0, lw = 0, h = 0, mw = 0, rw = 0;
  Shape_GetInfo(left, &hx, &hy, &lw, &h);
  Shape_GetInfo(right, &hx, &hy, &rw, &h);
  Shape_GetInfo(middle, &hx, &hy, &mw, &h);
  // Centres the text line in the plate: a plate 24 high around a line of 14 starts 5 above the
  // text.
  const std::int32_t plateY = top - (h - Text_LineHeight(cls)) / 2;
  const std::int32_t x0 = cx - textW / 2;
  const std::int32_t plane = o->plane;
  if (left >= 0) Gfx_DrawShape(0, x0 - lw, plateY, left, plane, 0);
  if (middle >= 0 && mw > 0) {
    // 16.16 factor that stretches the middle to the text's width: text 120 wide over a piece of 16
    // gives 0x78000, or 7.5. The end pieces sit outside that width.
    const std::int32_t stretch = static_cast<std::int32_t>((std::int64_t{textW} << 16) / mw);
    Gfx_DrawShapeZoomed(kDrawZoom, x0, plateY, middle, plane, 0, 0, stretch, 0x10000);
  }
  if (right >= 0) Gfx_DrawShape(0, x0 + textW, plateY, right, plane, 0);
  Text_Draw(cls, 0, x0, top, name, plane, 0, 0, 0, 300000, 300000, kPlateColour);
  ++g_map_objects.counts.plates;
}

void World_ShowShopMapTip(SceneObject* o) {
  if (o == nullptr) return;
  const std::int32_t H = Gfx_GetScreenHeight();
  // World position times the 16.16 map scale, plus the minimap's left edge on screen.
  const std::int32_t mx = static_cast<std::int32_t>((std::int64_t{o->x} * Minimap_GetScaleX()) >> 16) +
                          std::max(0, Win_Hud_GetExtraWidth()) + 744;
  // The map's origin lies 70 above the bottom of the screen, 698 at a height of 768.
  const std::int32_t my = static_cast<std::int32_t>((std::int64_t{o->y} * Minimap_GetScaleY()) >> 16) +
                          (H == 768 ? 698 : H - 70);
  std::int32_t mouseX = 0, mouseY = 0;
  Plat_GetMouseState(nullptr, &mouseX, &mouseY, nullptr);
  // The mouse must be within a box 9 wide and 8 high; with mx 800, x from 800 to 808 counts.
  if (mouseX < mx || mouseX >= mx + 9 || mouseY < my || mouseY >= my + 8) return;
  const char* name = ShopName(o);
  if (name == nullptr || *name == '\0') return;
  ItemText_DrawLabelBox(1, 0, mx + 4, my - kTipRise, name, kMapObjectsTipPlane, 9);  // black on the pale box
  ++g_map_objects.counts.tips;
}

void World_AddObjectMapMark(SceneObject* o, std::int32_t colour) {
  if (o == nullptr) return;
  Minimap_AddDot(o->x, o->y, colour, 8, 8, 0);
  ++g_map_objects.counts.marks;
}

// Looks the record up without growing the vector. The process must match the low 16 bits of the
// object's code, so a record left by an earlier object of another kind in the slot is refused.
bool World_GetMapObjectInfo(const SceneObject* o, MapObjectInfo* out) {
  if (o == nullptr || out == nullptr) return false;
  const std::int32_t slot = Obj_GetSlotIndex(o);
  if (slot < 0 || static_cast<std::size_t>(slot) >= g_map_objects.fields.size()) return false;
  const MapObjectsFields& f = g_map_objects.fields[static_cast<std::size_t>(slot)];
  const std::int32_t code = o->processCode & 0xFFFF;
  if (!f.used || f.process != code) return false;
  *out = MapObjectInfo{f.mode,  f.level,     f.fadeLevel,  f.radius, f.baseZoom,  f.zoom,
                       f.pause, f.pauseLeft, f.gateState, f.height, f.mapColour, f.shape};
  return true;
}

// Reading also resets, so the counts cover the time since the previous call.
MapObjectFrameCounts World_TakeMapObjectCounts() {
  const MapObjectFrameCounts c = g_map_objects.counts;
  g_map_objects.counts = MapObjectFrameCounts{};
  return c;
}
