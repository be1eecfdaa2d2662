// The world camera, zoom, shake and fades (see world_camera.h).

#include "client/world/world_camera.h"

#include <cmath>
#include <cstring>

#include "client/tables/client_flags.h"
#include "client/shell/saved_settings.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"
#include "engine/resource/level_files.h"
#include "engine/sound/sound.h"

namespace {

// Keeps the one world camera, g_cam, and the view record that the projection and the depth table
// are built from. Scroll requests collect in the pending fields and Win_View_ApplyScroll carries
// them out: with the free camera flag set through Win_View_Update on the record, otherwise through
// the draw engine's own camera. Zoom changes also wait for Win_View_Update, which rebuilds the
// depth table when the camera height differs. Display values come from tables chosen by resolution
// index and screen height. Win_View_SetBounds has to follow Win_View_Reset, which puts the limits
// back to a one-pixel range.
struct ViewParameters {
  std::int32_t width;
  std::int32_t depthBase;
  std::int32_t anchorBase;   // depth anchor = H + anchorBase
  bool horizonFromH;         // horizon offset H + 114, else 0
  std::int32_t halfWidth;
  std::int32_t margins[4];
};

// Rows 0..12 of the resolution index; an index above 12 reads like 1-4.
constexpr ViewParameters kParameters[13] = {
    {640, 240, 340, true, 638, {2100, 600, 300, 120}},
    {640, 240, 340, true, 710, {2700, 1000, 500, 300}},
    {640, 240, 340, true, 710, {2700, 1000, 500, 300}},
    {640, 240, 340, true, 710, {2700, 1000, 500, 300}},
    {640, 240, 340, true, 710, {2700, 1000, 500, 300}},
    {1144, 400, 240, false, 1190, {2700, 1000, 500, 300}},
    {1144, 400, 240, false, 710, {2700, 1000, 500, 300}},
    {1144, 400, 240, false, 910, {2700, 1000, 500, 300}},
    {760, 300, 240, false, 910, {2700, 1000, 500, 300}},
    {760, 300, 240, false, 1150, {2700, 1000, 500, 300}},
    {1144, 400, 240, false, 1470, {2700, 1000, 500, 300}},
    {1144, 400, 240, false, 1030, {2700, 1000, 500, 300}},
    {1144, 400, 240, false, 1350, {2700, 1000, 500, 300}},
};

struct HeightLimits {
  std::int32_t screenHeight, lower, upper;
};
// Matched by exact screen height; a height not listed keeps the limits 170 and 375.
constexpr HeightLimits kHeights[] = {
    {800, 200, 415}, {900, 155, 345}, {1024, 210, 405}, {1050, 240, 435}, {1080, 265, 470}, {1200, 385, 620},
};

// The starting values equal row 0 of kParameters on a display 1024 wide and no more than 770 high.
// Pending scroll is a distance to move, and applying it does not clear it: Win_View_ClearScroll
// has to run, or the next update moves by the same distance again.
struct Camera {
  ViewRecord record;
  std::int32_t pendingX = 0, pendingY = 0;
  std::int32_t minX = 384, maxX = 385, minY = 384, maxY = 385;
  std::int32_t zoom = 0;
  std::int32_t viewHeight = 170;
  std::int32_t lowerHeight = 170, upperHeight = 375;
  std::int32_t width = 640;
  std::int32_t depthBase = 240, depthAnchor = 340, horizon = 114, bottom = 637, screenWidth = 1024;
  ViewCulling culling{638, {2100, 600, 300, 120}};
  std::int32_t shakeX = 0, shakeY = 0;
  std::uint16_t shakeCountdown = 0, shakeReload = 0;
  std::int32_t builds = 0;
};
Camera g_cam;

bool RecordMode() { return (ClientStateFlags & client_state::kFreeCamera) != 0; }

void BuildDepthTable() {
  Gfx_BuildDepthTable(&g_cam.record);
  ++g_cam.builds;
}

// Moves the depth anchor down in proportion to the zoom. With anchor 340, base 240 and zoom 12 it
// gives 340 + 340 * 12 / 240 = 357; multiplying first keeps the integer division from losing the
// fraction.
std::int32_t DepthReference() { return g_cam.depthAnchor + g_cam.depthAnchor * g_cam.zoom / g_cam.depthBase; }

// The parameters of the current display; fills the camera's copies of them.
void ChooseParameters() {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  if (w <= 0) w = 1024;
  if (h <= 0) h = 768;
  const std::int32_t index = Cfg_GetResolutionIndex();
  // A negative index falls back to row 1 as well.
  const ViewParameters& p = kParameters[(index < 0 || index > 12) ? 1 : index];
  // Rows beyond 770 push the horizon, bottom and anchor down. A height of 1080 gives 310, so row 1
  // has its horizon at 424, its bottom at 947 and its anchor at 650; a height of 768 gives 0.
  const std::int32_t extra = h - 770 > 0 ? h - 770 : 0;
  g_cam.width = p.width;
  g_cam.depthBase = p.depthBase;
  g_cam.depthAnchor = extra + p.anchorBase;
  g_cam.horizon = p.horizonFromH ? extra + 114 : 0;
  g_cam.bottom = extra + 637;
  g_cam.screenWidth = w;
  g_cam.culling.halfWidth = p.halfWidth;
  std::memcpy(g_cam.culling.margins, p.margins, sizeof p.margins);
  g_cam.lowerHeight = 170;
  g_cam.upperHeight = 375;
  for (const HeightLimits& l : kHeights) {
    if (l.screenHeight == h) {
      g_cam.lowerHeight = l.lower;
      g_cam.upperHeight = l.upper;
    }
  }
}

void FillScreenFields() {
  ViewRecord& r = g_cam.record;
  r.cameraHeight = g_cam.depthBase - g_cam.zoom;
  r.centreColumn = g_cam.screenWidth / 2 + 10;
  r.leftColumn = 0;
  r.firstRow = g_cam.horizon;
  r.rightColumn = g_cam.screenWidth;
  r.endRow = g_cam.bottom;
}

// The lower limit is tested last, so it wins if the limits are ever crossed.
std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

}  // namespace

const ViewRecord* Win_View_GetRecord() { return &g_cam.record; }

void Win_View_Reset() {
  // The pending scroll is taken here as the absolute start position, so a caller sets it before
  // the reset. It is saved first because the assignment below clears it along with the shake, the
  // bounds and the build count; the zoom is carried over too.
  const std::int32_t x = g_cam.pendingX, y = g_cam.pendingY;
  const std::int32_t zoom = g_cam.zoom;
  g_cam = Camera{};
  g_cam.zoom = zoom;
  ChooseParameters();
  ViewRecord& r = g_cam.record;
  r = ViewRecord{};
  r.eye = 640;
  r.cameraX = x;
  r.cameraDepth = y;
  FillScreenFields();
  r.referenceRow = g_cam.depthAnchor;
  r.texture = nullptr;
  r.textureWidth = 1;
  r.textureHeight = 1;
  BuildDepthTable();
  // Builds the depth table a second time, now with the width of the chosen row and the zoomed
  // reference row, so the build count is 2 after a reset.
  Win_View_ApplyViewMode(1);
}

void Win_View_ApplyViewMode(std::int32_t rebuild) {
  ChooseParameters();
  g_cam.record.eye = g_cam.width;
  Win_View_SetZoom(g_cam.zoom);
  // Without a rebuild the rows, columns and table keep their old values. Win_View_Update later
  // corrects the height, reference row and table if the height changed, but not the rows and
  // columns.
  if (rebuild == 0) return;
  FillScreenFields();
  g_cam.record.referenceRow = DepthReference();
  BuildDepthTable();
}

void Win_View_SetBounds() {
  const CameraLimits l = Gfx_GetCameraLimits();
  // A world 2000 wide gives a range of 384 to 1680. One of 704 or less would leave no room, so the
  // maximum is set to 385 to stay above the minimum.
  g_cam.maxX = l.worldW - 320;
  g_cam.minX = 384;
  g_cam.maxY = l.worldH - 256;
  g_cam.minY = 384;
  if (g_cam.maxX <= 384) g_cam.maxX = 385;
  if (g_cam.maxY <= 384) g_cam.maxY = 385;
}

void Win_View_ScrollBy(std::int32_t dx, std::int32_t dy) {
  g_cam.pendingX += dx;
  g_cam.pendingY += dy;
}

void Win_View_ClearScroll() { g_cam.pendingX = g_cam.pendingY = 0; }

void Win_View_ScrollTo(std::int32_t x, std::int32_t y) {
  // The shake is part of the position being subtracted. With the camera at 500, a shake of 3 and a
  // target of 600, the scroll is 97: the record moves to 597 and the reported position is 600.
  g_cam.pendingX = x - Win_View_GetCameraX();
  g_cam.pendingY = y - Win_View_GetCameraY();
}

void Win_View_ScrollToPoint(std::int32_t x, std::int32_t y) {
  if (RecordMode()) {
    Win_View_ScrollTo(x, y);
    return;
  }
  std::int32_t cx = 0, cy = 0;
  Gfx_GetCamera(&cx, &cy);
  g_cam.pendingX = x - cx;
  g_cam.pendingY = y - cy;
}

void Win_View_ApplyScroll() {
  if (RecordMode()) {
    Win_View_Update();
    return;
  }
  // The distance goes on without the limits from Win_View_SetBounds, which only Win_View_Update
  // applies.
  Gfx_MoveCamera(g_cam.pendingX, g_cam.pendingY);
}

void Win_View_Update() {
  ViewRecord& r = g_cam.record;
  if (g_cam.pendingX != 0 || g_cam.pendingY != 0) {
    const std::int32_t x = Clamp(r.cameraX + g_cam.pendingX, g_cam.minX, g_cam.maxX);
    const std::int32_t y = Clamp(r.cameraDepth + g_cam.pendingY, g_cam.minY, g_cam.maxY);
    r.cameraX = x;
    r.cameraDepth = y;
    Snd_SetListener(x, y - 56, 0);
  }
  // The table depends on the camera height, so it is rebuilt only when zoom or depth base changed
  // it, not on a plain scroll.
  if (g_cam.depthBase - g_cam.zoom != r.cameraHeight) {
    r.cameraHeight = g_cam.depthBase - g_cam.zoom;
    r.referenceRow = DepthReference();
    BuildDepthTable();
  }
}

void Win_View_SetZoom(std::int32_t step) {
  g_cam.zoom = Clamp(step, 0, kViewMaxZoom);
  // Runs from the lower limit at zoom 0 to the upper one at kViewMaxZoom. The view record is not
  // touched, so Win_View_GetZoom reports the old zoom until the height is refreshed, while
  // Win_View_GetZoomStep reports the new one at once.
  g_cam.viewHeight = g_cam.lowerHeight + (g_cam.upperHeight - g_cam.lowerHeight) * g_cam.zoom / kViewMaxZoom;
}

std::int32_t Win_View_GetZoom() { return g_cam.depthBase - g_cam.record.cameraHeight; }
std::int32_t Win_View_GetZoomStep() { return g_cam.zoom; }
std::int32_t Win_View_GetHeight() { return g_cam.viewHeight; }
std::int32_t Win_View_GetCameraX() { return g_cam.record.cameraX + g_cam.shakeX; }
std::int32_t Win_View_GetCameraY() { return g_cam.record.cameraDepth + g_cam.shakeY; }

std::int32_t Win_View_InMapBounds(std::int32_t x, std::int32_t y) {
  const CameraLimits l = Gfx_GetCameraLimits();
  return (x >= 0 && x <= l.worldW && y >= 0 && y <= l.worldH) ? 1 : 0;
}

std::int32_t Win_View_ProjectPoint(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t out[2]) {
  if (!RecordMode()) {
    out[0] = x;
    out[1] = y - height;
    // 0x10000 is 1.0 in 16.16 fixed point: the flat view does not scale with depth.
    return 0x10000;
  }
  const std::int32_t scale = Gfx_ProjectScale(0, y, &g_cam.record);
  if (scale <= 0) {
    out[0] = out[1] = kGroundOff;
    return 0;
  }
  Gfx_ProjectPoint(x, y, height, scale, out, &g_cam.record);
  // Tested before the camera offset is added, since the sum would no longer equal the marker.
  if (out[0] == kGroundOff) return 0;
  out[0] += Gfx_GetCameraX();
  out[1] += Gfx_GetCameraY();
  return scale;
}

void Win_View_SetBackdrop(const std::uint16_t* picture, std::int32_t parameter1, std::int32_t parameter2) {
  Gfx_NoteTexturePixelsWritten();
  // Only the pointer is stored, so the picture must stay in memory until another one is set or the
  // view is reset.
  g_cam.record.texture = picture;
  g_cam.record.textureWidth = parameter1;
  g_cam.record.textureHeight = parameter2;
}

void Win_View_StartShake(std::int32_t stepX, std::int32_t stepY, std::int32_t amplitude, std::int32_t period) {
  if (amplitude == 0) {
    g_cam.shakeX = g_cam.shakeY = 0;
  } else {
    std::int32_t& x = g_cam.shakeX;
    // Scripts set the steps: the sums are taken wide so a large step clamps instead of overflowing.
    const std::int64_t wx = x, wy = g_cam.shakeY, a = amplitude;
    if (x >= 0) {
      // Repeated calls let x grow and then swing: with step 4 and amplitude 10 it goes 0, 4, 8,
      // 10, -10, 10. The y offset below stops at the amplitude and does not change sign here.
      x = (x == amplitude) ? -amplitude : (wx + stepX > a ? amplitude : static_cast<std::int32_t>(wx + stepX));
    } else {
      x = (x == -amplitude) ? amplitude : (wx - stepX < -a ? -amplitude : static_cast<std::int32_t>(wx - stepX));
    }
    std::int32_t& y = g_cam.shakeY;
    if (y >= 0) y = wy + stepY > a ? amplitude : static_cast<std::int32_t>(wy + stepY);
    else y = wy - stepY < -a ? -amplitude : static_cast<std::int32_t>(wy - stepY);
  }
  g_cam.shakeCountdown = g_cam.shakeReload = static_cast<std::uint16_t>(period);
}

void Win_View_StepShake() {
  if (g_cam.shakeX == 0 && g_cam.shakeY == 0) return;
  g_cam.shakeCountdown = static_cast<std::uint16_t>(g_cam.shakeCountdown - 1);
  // Read as signed so that a period of 0, which wraps to 0xFFFF, counts as -1 and swings on each
  // step. With a period of 3 the third step swings.
  if (static_cast<std::int16_t>(g_cam.shakeCountdown) > 0) return;
  g_cam.shakeCountdown = g_cam.shakeReload;
  // A swing to the negative side loses one pixel, so the shake settles at 0.
  for (std::int32_t* v : {&g_cam.shakeX, &g_cam.shakeY}) {
    // From 3 the offset runs -3, 2, -2, 1, -1, 0. Each axis settles by itself, and the steps go on
    // until both are 0.
    if (*v > 0) *v = -*v;
    else if (*v < 0) *v = -*v - 1;
  }
}

void Win_View_GetShake(std::int32_t* x, std::int32_t* y) {
  if (x) *x = g_cam.shakeX;
  if (y) *y = g_cam.shakeY;
}

std::int32_t Win_View_StartFadeOut(std::int32_t steps) {
  Gfx_StartFadeOut(steps, kViewFadePlane);
  return 0;
}

std::int32_t Win_View_StartFadeIn(std::int32_t steps) {
  // Only a faded-out screen fades back in: the first scene keeps the picture the boot left on
  // the screen instead of starting black.
  if (Gfx_GetFadeLevel() >= 1) Gfx_StartFadeIn(steps, kViewFadePlane);
  return 0;
}

std::int32_t Win_Util_FloatToFixed(double value) {
  // Truncates toward zero: 1.5 gives 98304. The range is tested before the cast because converting
  // a double that does not fit is undefined; 40000.0 gives INT32_MAX and NaN gives INT32_MIN.
  const double v = std::trunc(value * 65536.0);
  if (!(v > -2147483648.0)) return value > 0 ? INT32_MAX : INT32_MIN;  // also NaN
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

double Win_Util_FixedToFloat(std::int32_t value) { return value / 65536.0; }

ViewCulling Win_View_GetCulling() { return g_cam.culling; }
ViewLimits Win_View_GetLimits() { return {g_cam.minX, g_cam.maxX, g_cam.minY, g_cam.maxY}; }
std::int32_t Win_View_GetBuildCount() { return g_cam.builds; }

// Script natives 149, 148/147 readers, 78 and 79.
void Native_ShakeScreen(std::int32_t stepX, std::int32_t stepY, std::int32_t amplitude, std::int32_t parameter) {
  Win_View_StartShake(stepX, stepY, amplitude, parameter);
}
void Native_GetShakeOffsets(std::int32_t* x, std::int32_t* y) { Win_View_GetShake(x, y); }
std::int32_t Native_FloatToFixed(std::uint32_t bits) {
  float f;
  // The script passes the bit pattern of a float, not a number to convert: 0x3FC00000 is 1.5 and
  // gives 98304.
  std::memcpy(&f, &bits, 4);
  return Win_Util_FloatToFixed(static_cast<double>(f));
}
// The division is exact in double, but a float holds only 24 significant bits, so large values
// round: 0x7FFFFFFF comes back as 32768.0.
float Native_FixedToFloat(std::int32_t value) { return static_cast<float>(Win_Util_FixedToFloat(value)); }
