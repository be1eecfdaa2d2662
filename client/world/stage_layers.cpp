#include "client/world/stage_layers.h"

#include <algorithm>

#include "client/tables/client_utils.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/world/level_pictures.h"
#include "client/world/scene_calls.h"
#include "client/world/scene_runner.h"
#include "client/world/world_camera.h"
#include "engine/draw/draw.h"
#include "engine/draw/draw_command.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

StageLayout g_layout;

// Data words of a layer object.
enum LayerWord : int {
  kKind = 0,       // 0, 1, 2 landscape; 3 sky
  kShape = 1,      // the shape drawn (the sky's day shape)
  kWidth = 2,      // the layer's width (the sky's without the extra width)
  kBaseX = 3,      // x0
  kBaseY = 4,      // y0 (the base line at creation)
  kDrift = 5,      // bit 0x01 drifting, bit 0x02 left to right
  kDriftPos = 6,   // 16.16 pixels
  kSpeed = 7,      // 16.16 pixels a frame
  kLastCamera = 8,
  kOptions = 9,    // bit 0x04: the layer keeps 381 rows on an 800-line screen
  kScreenX = 10,   // this frame's placement
  kScreenY = 11,
  kSpan = 12,      // the width after which the layer repeats
  kMarker = 13,    // tells layer objects from any other object of the same definition
  kRamp = 14,      // speed change a frame (16.16), toward the ramp limit; 0 none
};
// The near landscape's depth scale lives in the base-y word once the layer stands on its line.
constexpr int kDepthScale = kBaseY;
constexpr std::int32_t kFogScaleX = 127140, kFogScaleY = 90440;  // 1.94 x 1.38
constexpr std::int32_t kLayerMarker = 0x4C415952;  // "LAYR"
constexpr std::int32_t kDrifting = 0x01, kLeftToRight = 0x02;
constexpr std::int32_t kSkyKind = 3;
// A sky that is not drifting creeps left by 1/8 pixel a frame.
constexpr std::int32_t kSkyCreep = 0x2000;

// The scene runner hands the drift's direction on the engine's 256-step circle (0 to the right,
// 128 to the left); a flag of 1 reads as direction 1, to the right, as well.
bool RightOnCircle(std::int32_t direction) {
  const std::int32_t d = direction & 255;
  return d <= 64 || d >= 192;
}

bool IsLayer(const SceneObject* o) { return o != nullptr && o->data[kMarker] == kLayerMarker; }

std::int32_t ShapeWidth(std::int32_t shape) {
  std::int32_t hx = 0, hy = 0, w = 0, h = 0;
  return shape > 0 && Shape_GetInfo(shape, &hx, &hy, &w, &h) ? w : 0;
}

constexpr std::int32_t kNightLight = 5, kFullLight = 16, kSkyFadeFrames = 16;

// The sky's cross-fade between its day and night pictures. One sky a scene: its first frame
// starts this state afresh.
struct SkyState {
  ObjectHandle sky = 0;
  std::int32_t base = 0;     // first of the three day skies; the night ones follow them
  std::int32_t night = 0;    // the sky drawn is a night sky
  std::int32_t fade = 0;     // frames of the running cross-fade (0 none)
  std::int32_t overlay = 0;  // the picture fading in
};
SkyState g_sky;

// The sky's shape: the stage's bg4 when set, else one of the three default day skies, or one
// of the night ones after them at night.
std::int32_t SkyShape() {
  const bool night = Tbl_GetLightLevel() == kNightLight;
  g_sky.night = night ? 1 : 0;
  g_sky.fade = 0;
  const StageRecord* stage = Tbl_GetStageRecord(World_GetStageCode());
  if (stage != nullptr && stage->bg4 != 0) {
    g_sky.base = stage->bg4;
    return stage->bg4;
  }
  const ShapeId first = Shape_LookupName(kDefaultSkyShape);
  g_sky.base = first >= 0 ? first : 0;
  return first >= 0 ? first + App_RandomRange(0, 2) + (night ? 3 : 0) : 0;
}

// x wrapped into (-span, 0], so that the copies at x and x + span cover the screen's width.
std::int32_t Wrap(std::int32_t x, std::int32_t span) {
  if (span <= 0) return x;
  std::int32_t r = x % span;
  if (r > 0) r -= span;
  return r;
}

void StageLayersFirstFrame(SceneObject* o) {
  o->stateFlags &= ~kObjFirstFrame;
  o->stateFlags |= kObjDrawCall;
  o->plane = World_HasNoStagePicture() ? 3 : 4;
  if (o->data[kKind] == kSkyKind) {
    g_sky = SkyState{};
    g_sky.sky = Obj_GetHandle(o);
    o->data[kShape] = SkyShape();
    if (!(o->data[kDrift] & kDrifting)) o->data[kSpeed] = kSkyCreep;
  }
  if (o->data[kWidth] <= 0) o->data[kWidth] = ShapeWidth(o->data[kShape]);
  if (o->data[kWidth] <= 0) o->data[kWidth] = Gfx_GetScreenWidth();
  o->data[kLastCamera] = Win_View_GetCameraX();
  o->shapeId = -1;  // the draw pass draws the copies
}

void Place(SceneObject* o) {
  const StageLayout& l = g_layout;
  const std::int32_t c = Win_View_GetCameraX();
  const std::int32_t z = Win_View_GetZoomStep(), Z = kViewMaxZoom;
  const std::int32_t kind = o->data[kKind];
  const std::int32_t lower = (o->data[kOptions] & 0x04) ? l.lines[4] : l.lines[5];
  // The drift (the sky always creeps; a drifting landscape moves by the camera's change).
  const bool toRight = (o->data[kDrift] & kLeftToRight) != 0;
  if (kind == kSkyKind) {
    o->data[kDriftPos] += toRight ? o->data[kSpeed] : -o->data[kSpeed];
  } else if (o->data[kDrift] & kDrifting) {
    const std::int64_t moved = std::int64_t{c - o->data[kLastCamera]} * o->data[kSpeed];
    o->data[kDriftPos] += static_cast<std::int32_t>(toRight ? moved : -moved);
  }
  o->data[kLastCamera] = c;
  const std::int32_t drift = o->data[kDriftPos] >> 16;
  const std::int32_t x0 = o->data[kBaseX];
  const std::int32_t W = Gfx_GetScreenWidth();
  std::int32_t x = 0, y = 0, span = o->data[kWidth];
  switch (kind) {
    case 0: {
      y = l.lines[0] + (l.lines[5] - l.lines[0] + 2) * z / Z;
      const std::int32_t f = World_LayerDepthScale(Win_View_GetCameraY() - Win_View_GetLimits().minY);
      o->data[kDepthScale] = f;
      span = static_cast<std::int32_t>(std::int64_t{o->data[kWidth]} * f >> 16);
      const std::int64_t from = (o->data[kDrift] & kDrifting) ? std::int64_t{x0} + drift - W / 2 - 10
                                                              : std::int64_t{x0} - W / 2 - c / 8 - 10;
      x = static_cast<std::int32_t>((from * f >> 16) + W / 2 + 10);
      break;
    }
    case 1:
      y = l.lines[1] + z * (lower - l.lines[1]) / Z;
      x = (o->data[kDrift] & kDrifting) ? x0 + drift : x0 - c / 32;
      break;
    case 2:
      y = l.lines[2] + 1 + z * (lower - l.lines[2]) / Z;
      x = (o->data[kDrift] & kDrifting) ? x0 + drift : x0 - c / 64;
      break;
    default:
      y = l.lines[3] + z * (l.lines[4] - l.lines[3]) / Z;
      span = o->data[kWidth] + l.extraWidth;
      x = x0 - c / 256 + drift;
      break;
  }
  o->data[kScreenX] = Wrap(x, span);
  o->data[kScreenY] = y;
  o->data[kSpan] = span;
}

// Both copies of a shape at the layer's place: darkened by `dark` (a light level below 16),
// or translucent at `level` (1..15), or plain.
void DrawCopies(const SceneObject* o, std::int32_t shape, std::int32_t zx, std::int32_t zy, std::int32_t dark,
                std::int32_t level) {
  if (shape <= 0) return;
  int ox = 0, oy = 0;
  Gfx_GetViewOrigin(&ox, &oy);
  std::uint32_t flags = 0, colour = 0;
  if (level > 0 && level < kFullLight) {
    flags = kDrawLevel;
    colour = static_cast<std::uint32_t>(level);
  } else if (dark < kFullLight) {
    flags = kDrawBrightness;
    colour = static_cast<std::uint32_t>(std::max(dark, 0)) << 16;
  }
  for (std::int32_t copy = 0; copy < 2; ++copy) {
    const std::int32_t x = ox + o->data[kScreenX] + copy * o->data[kSpan], y = oy + o->data[kScreenY];
    if (zx == 0x10000 && zy == 0x10000) Gfx_DrawShape(flags, x, y, shape, o->plane, colour);
    else Gfx_DrawShapeZoomed(flags | kDrawZoom, x, y, shape, o->plane, colour, 0, zx, zy);
  }
}

// The sky: its picture (darkened by day, full at night) and the cross-fade to the night or day
// picture the light level asks for; after 16 frames the faded-in picture is the sky's.
void DrawSky(SceneObject* o, std::int32_t light) {
  const std::int32_t zx = g_layout.skyScaleX, zy = g_layout.skyScaleY;
  DrawCopies(o, o->data[kShape], zx, zy, g_sky.night ? kFullLight : light, 0);
  const bool wantNight = light == kNightLight;
  if (wantNight == (g_sky.night != 0) || g_sky.base <= 0) {
    g_sky.fade = 0;
    return;
  }
  if (g_sky.fade == 0) g_sky.overlay = g_sky.base + App_RandomRange(0, 2) + (wantNight ? 3 : 0);
  ++g_sky.fade;
  DrawCopies(o, g_sky.overlay, zx, zy, kFullLight, g_sky.fade);
  if (g_sky.fade >= kSkyFadeFrames) {
    o->data[kShape] = g_sky.overlay;
    g_sky.night = wantNight ? 1 : 0;
    g_sky.fade = 0;
  }
}

void StageLayersDraw(SceneObject* o) {
  const std::int32_t light = Tbl_GetLightLevel();
  if (o->data[kKind] == kSkyKind) {
    DrawSky(o, light);
    return;
  }
  const std::int32_t shape = o->data[kShape];
  if (shape <= 0) return;
  std::int32_t zx = 0x10000, zy = 0x10000;
  if (o->data[kKind] == 0) zx = zy = o->data[kDepthScale] > 0 ? o->data[kDepthScale] : 0x10000;
  if (Gfx_GetScreenHeight() == 800 && (o->data[kOptions] & 0x04)) {
    std::int32_t hx = 0, hy = 0, w = 0, h = 0;
    if (Shape_GetInfo(shape, &hx, &hy, &w, &h) && h > 0) zy = static_cast<std::int32_t>((std::int64_t{381} << 16) / h);
  }
  DrawCopies(o, shape, zx, zy, light, 0);
  if (o->data[kKind] == 0 && (o->stateFlags & kObjChainStart)) {
    // The haze over the far hills.
    const std::int32_t fog = Shape_LookupName(kFogShape);
    if (fog < 0) return;
    int ox = 0, oy = 0;
    Gfx_GetViewOrigin(&ox, &oy);
    const std::uint32_t level = light > 11 ? 3 : 2;
    const std::int32_t line = oy + o->data[kScreenY];
    Gfx_DrawShapeZoomed(kDrawZoom | kDrawLevel, ox, line + 3, fog, 14, level, 0, kFogScaleX, kFogScaleY);
    Gfx_DrawShapeZoomed(kDrawZoom | kDrawLevel, ox, line + 11, fog, 15, level, 0, kFogScaleX, kFogScaleY);
  }
}

}  // namespace

StageLayout Hud_LayoutFor(std::int32_t width, std::int32_t height) {
  StageLayout l;
  std::int32_t e = std::max(height - 768, 0);
  switch (height) {
    case 900: e -= 180; break;
    case 1024: e -= 235; break;
    case 1050: e -= 230; break;
    case 1080: e -= 220; break;
    case 1200: e -= 200; break;
    default: break;
  }
  l.extraHeight = e;
  const std::int32_t base[6] = {134, 132, 128, 121, 347, height == 800 ? 348 : 347};
  for (int i = 0; i < 6; ++i) l.lines[i] = e + base[i];
  l.extraWidth = std::max(width - 1200, 0);
  l.skyScaleX = l.skyScaleY = 0x10000;
  if (width >= 1025) l.skyScaleX = static_cast<std::int32_t>(((std::int64_t{width} << 16) + 0x10000) / 1200);
  if (e != 0) l.skyScaleY = static_cast<std::int32_t>((std::int64_t{e + 349} << 16) / 348);
  return l;
}

void Hud_UpdateLayout() { g_layout = Hud_LayoutFor(Gfx_GetScreenWidth(), Gfx_GetScreenHeight()); }

const StageLayout& Hud_GetLayout() { return g_layout; }

std::int32_t World_LayerDepthScale(std::int32_t belowTop) {
  std::int32_t f = 0x10000;
  if (belowTop >= 256) f -= belowTop & ~255;
  return std::max(f, 0x8000);
}

std::int32_t World_GetSkyNight() { return g_sky.night; }
std::int32_t World_GetSkyFade() { return g_sky.fade; }

std::int32_t World_GetLayerBaseLine(std::int32_t layer) {
  return layer >= 0 && layer < 6 ? g_layout.lines[layer] : 0;
}

SceneObject* World_CreateLayerObject(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t shape,
                                     std::int32_t width) {
  if (kind < 0 || kind > kSkyKind) return nullptr;
  if (kind != kSkyKind && shape <= 0) return nullptr;  // a landscape layer without a shape
  SceneObject* o = Obj_Create(x, y, kLayerDefinition, 0);
  if (o == nullptr) return nullptr;
  o->data[kMarker] = kLayerMarker;
  o->data[kKind] = kind;
  o->data[kShape] = shape;
  o->data[kWidth] = width > 0 ? width : ShapeWidth(shape);
  o->data[kBaseX] = x;
  o->data[kBaseY] = y;
  return o;
}

void World_SetLayerDrift(SceneObject* o, std::int32_t directionFlag, std::int32_t speed, std::int32_t ramp,
                         std::int32_t rampLimit) {
  if (!IsLayer(o)) return;
  o->data[kDrift] = kDrifting | (RightOnCircle(directionFlag) ? kLeftToRight : 0);
  o->data[kSpeed] = ramp < 0 ? std::min(o->data[kSpeed], speed) : std::max(o->data[kSpeed], speed);
  // The ramp's limit is the motion's limit word (layers run no engine motion of their own).
  o->data[kRamp] = rampLimit != 0 ? ramp : 0;
  o->limit = rampLimit;
}

namespace {
// The layers a voyage moves (registered by index) and their shared direction; the ramp limits
// of the layers' speed changes, by layer handle slot.
struct MovingLayers {
  ObjectHandle layers[4] = {};
  std::int32_t direction = 0;
};
MovingLayers g_moving;
constexpr std::int32_t kVoyageRamp = 4096, kVoyageTop = 32 << 16, kVoyageRest = 2 << 16;

void StepRamp(SceneObject* o) {
  const std::int32_t ramp = o->data[kRamp];
  if (ramp == 0) return;
  const std::int32_t limit = o->limit;
  std::int32_t& speed = o->data[kSpeed];
  speed += ramp;
  if ((ramp > 0 && speed >= limit) || (ramp < 0 && speed <= limit)) {
    speed = limit;
    o->data[kRamp] = 0;
  }
}
}  // namespace

void World_SetLayerDriftKind(SceneObject* o, std::int32_t index, std::int32_t directionFlag) {
  if (!IsLayer(o)) return;
  o->data[kDrift] = (o->data[kDrift] & ~kLeftToRight) | (RightOnCircle(directionFlag) ? kLeftToRight : 0);
  if (index >= 0 && index < 4) {
    g_moving.layers[index] = Obj_GetHandle(o);
    g_moving.direction = directionFlag;
  }
}

void World_ClearMovingLayers() { g_moving = MovingLayers{}; }

void World_SetLayersMoving(std::int32_t on) {
  for (int i = 0; i < 4; ++i) {
    SceneObject* o = Obj_FromHandle(g_moving.layers[i]);
    if (!IsLayer(o)) continue;
    if (on) {
      o->data[kSpeed] = 0;
      World_SetLayerDrift(o, g_moving.direction, 0x10000, kVoyageRamp, kVoyageTop);
      o->data[kDriftPos] = static_cast<std::int32_t>(static_cast<std::uint32_t>(Win_View_GetCameraX()) << 16);
    } else {
      o->data[kRamp] = -kVoyageRamp;
      o->limit = kVoyageRest;
    }
  }
}

std::int32_t World_GetLayerSpeed(const SceneObject* o) { return IsLayer(o) ? o->data[kSpeed] : 0; }

void World_SetLayerFlags(SceneObject* o, std::int32_t flags) {
  if (IsLayer(o)) o->data[kOptions] |= flags;
}

void World_LayerProc(SceneObject* o, std::int32_t flags) {
  if (!IsLayer(o)) return;
  if (flags == -1) {
    StageLayersDraw(o);
    return;
  }
  if (flags == -2 || flags == -3) return;  // the object save and restore passes
  if (o->stateFlags & kObjFirstFrame) StageLayersFirstFrame(o);
  StepRamp(o);
  Place(o);
}

bool World_GetLayerPlacement(const SceneObject* o, std::int32_t* x, std::int32_t* y, std::int32_t* width) {
  if (!IsLayer(o)) return false;
  if (x) *x = o->data[kScreenX];
  if (y) *y = o->data[kScreenY];
  if (width) *width = o->data[kSpan];
  return true;
}
