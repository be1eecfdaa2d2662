// The minimap (see minimap.h).

#include "client/world/minimap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/menu/kit/menu_draw.h"
#include "client/shell/input_state.h"
#include "client/world/character_footprints.h"
#include "client/world/character_motion.h"
#include "client/world/keyboard_walk.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/world/walk_grid.h"
#include "client/world/world_lookups.h"
#include "client/world/world_requests.h"
#include "engine/draw/draw.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/level_files.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Maps world positions onto a 272 x 41 pixel strip of the HUD and lets the player walk by pressing
// on it. A load sets the picture and the 16.16 scales, which marker drawing and clicks then share
// through one module state. Each marker call also records its corner, so a shape meant to sit
// beside a marker must be drawn right after it. The tick turns mouse input into a target, draws
// the target's marker and then takes a timed walk step, which sends move requests until the target
// is close.
std::int32_t Win_Hud_GetExtraWidth();

namespace {

constexpr std::int32_t kLeft = 748, kRight = 1020, kTop = 698, kBottom = 739;
// The area that answers the mouse is one pixel less than the strip each way, 271 x 40 against 272
// x 41.
constexpr std::int32_t kAreaWidth = 271, kAreaHeight = 40;
constexpr std::int32_t kStripWidth = 0x1100000;  // 272 pixels, 16.16
constexpr std::int32_t kStripHeight = 0x290000;  // 41 pixels
constexpr std::uint32_t kSecond = 1000;
constexpr std::int32_t kDirectMove = 640;
constexpr std::int32_t kFarAway = 6400;
constexpr std::int32_t kStepLength = 1280;
constexpr std::uint32_t kMarkerFirst = 0x80000000u;
constexpr std::uint32_t kMarkerFlags = 0x51000000u;  // the colour word paints the shape
constexpr std::uint32_t kPictureFlags = 0x88000000u;

MinimapState g_minimap;

// A negative extra width counts as 0, so the strip never moves left of its design position. The
// height below does the same for screens lower than 768.
std::int32_t ExtraWidth() { return std::max(0, Win_Hud_GetExtraWidth()); }
std::int32_t ExtraHeight() { return std::max(0, Gfx_GetScreenHeight() - 768); }

// The signed difference keeps the test right when the 32-bit tick count wraps: now 5 against
// deadline 0xFFFFFFF0 gives 21, so the deadline has passed.
bool Passed(std::uint32_t now, std::uint32_t deadline) { return static_cast<std::int32_t>(now - deadline) >= 0; }

// For a map 200 cells wide the size is 12800 pixels and the scale 17825792 / 12800 = 1392. World x
// 6400 then lands at 6400 * 1392 >> 16 = 135, about the middle of the strip.
std::int32_t ScaleOf(std::int32_t full, std::int64_t size) {
  return size > 0 ? static_cast<std::int32_t>(full / size) : 0;
}

struct Rect {
  std::int32_t left, top, right, bottom;
};

// The marker's rectangle on the design screen; remembers its corner.
Rect MarkerRect(std::int32_t x, std::int32_t y, std::int32_t& w, std::int32_t& h) {
  // The caller's w and h are raised as well, since they come by reference. Below 2, the halving
  // further down would give 0.
  w = std::max(w, 2);
  h = std::max(h, 2);
  // The product is taken in 64 bits because a world position times a 16.16 scale can exceed 32.
  const std::int32_t cx = static_cast<std::int32_t>((static_cast<std::int64_t>(x) * g_minimap.wx) >> 16);
  const std::int32_t cy = static_cast<std::int32_t>((static_cast<std::int64_t>(y) * g_minimap.wy) >> 16);
  Rect r{};
  // A marker over the left edge is cut, not shifted: with w 6 and cx 1, left stays 748 and right
  // is 748 + 1 - 3 + 6 = 752, so 4 pixels remain. A point far outside gives right <= left, which
  // the callers must test before drawing.
  r.left = cx < w / 2 ? kLeft : kLeft + cx - w / 2;
  r.right = std::min(kLeft + cx - w / 2 + w, kRight);
  r.top = cy < h / 2 ? kTop : kTop + cy - h / 2;
  r.bottom = std::min(kTop + cy - h / 2 + h, kBottom);
  // The corner is kept in design coordinates, without the extra width and height, and is stored
  // even when the rectangle turns out empty.
  g_minimap.lastLeft = r.left;
  g_minimap.lastTop = r.top;
  return r;
}

std::int32_t PlaneOf(std::int32_t kind) { return kind == 2 ? 399 : 398; }
std::uint32_t FlagsOf(std::int32_t kind) { return kind == 1 ? kMarkerFirst | kMarkerFlags : kMarkerFlags; }


// The minimap position of a world point, on the screen.
void ToScreen(std::int32_t x, std::int32_t y, std::int32_t* sx, std::int32_t* sy) {
  *sx = kLeft + ExtraWidth() + static_cast<std::int32_t>((static_cast<std::int64_t>(x) * g_minimap.wx) >> 16);
  *sy = kTop + ExtraHeight() + static_cast<std::int32_t>((static_cast<std::int64_t>(y) * g_minimap.wy) >> 16);
}

void DrawSprite(std::int32_t shape, std::int32_t x, std::int32_t y, std::int32_t plane) {
  if (shape < 0) return;
  Gfx_DrawShape(0, x, y, shape, plane, 0);
}

// A frame of the HUD's marker sprites; nothing while the HUD has none.
void DrawMarkerFrame(std::int32_t frame, std::int32_t x, std::int32_t y) {
  const std::int32_t base = Hud_MinimapMarkerBase();
  // Without this test a base of -1 plus a frame of 1 or more would give a valid but unrelated
  // shape id.
  if (base < 0) return;
  DrawSprite(base + frame, x, y, 399);
}

}  // namespace

// The HUD's marker sprites are the four frames from "Shape\Menu\Sys\MapMark01_01.SHP" on (the
// last, base + 3, the pointer's mark).
std::int32_t Hud_MinimapMarkerBase() { return Shape_LookupName("Shape\\Menu\\Sys\\MapMark01_01.SHP"); }

const MinimapState& Minimap_GetState() { return g_minimap; }
// The member defaults matter here: the target goes back to -1, because 0 would count as a real
// target, and the marker reload goes back to 6.
void Minimap_Reset() { g_minimap = MinimapState{}; }

void Minimap_SetPicture(std::int32_t shape, std::int32_t hotX, std::int32_t hotY, std::int32_t width,
                        std::int32_t height) {
  // Only the picture id is cleared, as a picture of 0 already stops both the drawing and the tick.
  // The old scales stay but are not used by them.
  if (shape <= 0 || width <= 0 || height <= 0) {
    g_minimap.picture = 0;
    return;
  }
  g_minimap.picture = shape;
  g_minimap.hotX = hotX;
  g_minimap.hotY = hotY;
  g_minimap.sx = ScaleOf(kStripWidth, width);
  g_minimap.sy = ScaleOf(kStripHeight, height);
}

void Minimap_SetWorldSize(std::int32_t cols, std::int32_t rows) {
  // Negative cell counts become 0 and so give a scale of 0. The widening to 64 bits comes before
  // the multiplication by 64, so a large count cannot overflow.
  g_minimap.wx = ScaleOf(kStripWidth, static_cast<std::int64_t>(std::max(cols, 0)) * 64);
  g_minimap.wy = ScaleOf(kStripHeight, static_cast<std::int64_t>(std::max(rows, 0)) * 64);
}

void Minimap_Load(std::int32_t map) {
  char name[64];
  std::snprintf(name, sizeof name, "Shape\\smap\\%03d.shp", map);
  const ShapeId shape = Shape_LookupName(name);
  std::int32_t hx = 0, hy = 0, w = 0, h = 0;
  // When the shape is absent or its info cannot be read, the picture is cleared, so the previous
  // map's picture does not stay on screen.
  if (shape >= 0 && Shape_GetInfo(shape, &hx, &hy, &w, &h) != 0) Minimap_SetPicture(shape, hx, hy, w, h);
  else Minimap_SetPicture(0, 0, 0, 0, 0);
  std::int32_t cols = 0, rows = 0, cellBytes = 0;
  // The cell counts are read at this moment, so the new map's cells must be in place before the
  // load. Counts left at 0 give a world scale of 0.
  Gfx_GetWorldCells(&cols, &rows, &cellBytes);
  Minimap_SetWorldSize(cols, rows);
}

std::int32_t Minimap_GetScaleX() { return g_minimap.wx; }
std::int32_t Minimap_GetScaleY() { return g_minimap.wy; }

void Minimap_DrawMarker(std::int32_t x, std::int32_t y, std::int32_t shape, std::int32_t w, std::int32_t h,
                        std::int32_t kind) {
  const Rect r = MarkerRect(x, y, w, h);
  if (r.right <= r.left || r.bottom <= r.top || shape < 0) return;
  const std::int32_t dx = ExtraWidth(), dy = ExtraHeight();
  // The scales of 0x10000 are 1.0, so the rectangle crops the shape and does not stretch it to w x
  // h.
  Gfx_DrawShapeClipped(FlagsOf(kind), r.left + dx, r.top + dy, shape, PlaneOf(kind), 0, 0x10000, 0x10000, r.left + dx,
                       r.top + dy, r.right + dx, r.bottom + dy);
}

void Minimap_AddDot(std::int32_t x, std::int32_t y, std::int32_t colour, std::int32_t w, std::int32_t h,
                    std::int32_t style) {
  const Rect r = MarkerRect(x, y, w, h);
  // With a world scale of 0 every dot would pile up in the strip's corner, so none is drawn.
  if (r.right <= r.left || r.bottom <= r.top || g_minimap.wx == 0) return;
  const std::int32_t dx = ExtraWidth(), dy = ExtraHeight();
  Menu_FillBox(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy, PlaneOf(style),
               static_cast<std::uint32_t>(colour) & 0xFFFFu, FlagsOf(style));
}

void Minimap_DrawAtMarker(std::int32_t dx, std::int32_t dy, std::int32_t shape) {
  // Near the bottom the offset is turned upward to stay clear of the screen edge: with dy 10, a
  // top of 720 gives 730, while a top of 735 gives 725.
  const std::int32_t y = g_minimap.lastTop <= 730 ? g_minimap.lastTop + dy : g_minimap.lastTop - dy;
  DrawSprite(shape, g_minimap.lastLeft + dx + ExtraWidth(), y + ExtraHeight(), 398);
}

void Minimap_DrawMarkShape(std::int32_t dx, std::int32_t dy, std::int32_t shape) { Minimap_DrawAtMarker(dx, dy, shape); }

void Minimap_DrawPicture() {
  if (g_minimap.picture == 0) return;
  const std::int32_t x = kLeft + g_minimap.hotX + ExtraWidth();
  const std::int32_t height = Gfx_GetScreenHeight();
  // Both forms agree at 768, where 768 - 70 is the strip's top of 698. At a height of 900 the
  // strip starts at 830, which is 132 lower.
  const std::int32_t y = height <= 768 ? g_minimap.hotY + kTop : g_minimap.hotY + height - 70;
  Gfx_DrawShapeClipped(kPictureFlags, x, y, g_minimap.picture, 398, 0, g_minimap.sx, g_minimap.sy, 0, 0, Gfx_GetScreenWidth(), height);
}

void World_ClearMinimapTarget() {
  g_minimap.targetX = -1;
  g_minimap.targetY = -1;
}

void Minimap_ClearWalkTarget() { World_ClearMinimapTarget(); }

void Minimap_SetTarget(std::int32_t x, std::int32_t y) {
  g_minimap.targetX = x;
  g_minimap.targetY = y;
  g_minimap.markerFrame = 0;
  g_minimap.markerCountdown = g_minimap.markerReload;
  // The deadline is set to now, so the next walk step is due at once and not a second later.
  g_minimap.stepDeadline = Plat_GetTicks();
}

void Minimap_Tick() {
  if (g_minimap.picture == 0) return;
  const std::uint32_t now = Plat_GetTicks();
  const std::int32_t areaX = kLeft + g_minimap.hotX + ExtraWidth();
  const std::int32_t areaY = kTop + g_minimap.hotY + ExtraHeight();
  // Taking the camera position off the mouse position gives screen coordinates, which the area's
  // bounds are in.
  const std::int32_t mx = g_InputState.mouseX - Gfx_GetCameraX();
  const std::int32_t my = g_InputState.mouseY - Gfx_GetCameraY();
  const std::uint32_t buttons = g_InputState.mouse & 3u;
  const bool hasTarget = g_minimap.targetX >= 0;
  if (mx >= areaX && mx < areaX + kAreaWidth && my >= areaY && my < areaY + kAreaHeight) {
    switch (g_minimap.clickState) {
      case 0:
        // The buttons must be seen up over the strip first, so a press begun elsewhere and dragged
        // onto it does not count.
        if (buttons == 0) g_minimap.clickState = 1;
        break;
      case 1:
        if (buttons != 0) {
          g_minimap.clickState = 2;
          // A press sets no target yet. It either clears the present one or starts the one-second
          // wait after which a held left button aims.
          g_minimap.reaimDeadline = now + kSecond;
          if (hasTarget) World_ClearMinimapTarget();
          else if (buttons & 1u) DrawMarkerFrame(3, mx, my);
        }
        break;
      default:
        if (buttons & 1u) {
          // The scale test also guards the divisions below, which undo the world scale: 135 pixels
          // at scale 1392 give (135 << 16) / 1392 = world x 6355.
          if (Passed(now, g_minimap.reaimDeadline) && g_minimap.wx > 0 && g_minimap.wy > 0) {
            g_minimap.reaimDeadline = now + kSecond;
            Minimap_SetTarget(static_cast<std::int32_t>((static_cast<std::int64_t>(mx - areaX) << 16) / g_minimap.wx),
                              static_cast<std::int32_t>((static_cast<std::int64_t>(my - areaY) << 16) / g_minimap.wy));
          }
        } else if (buttons == 2u) {
          g_minimap.reaimDeadline = now + kSecond;
          if (g_minimap.targetX >= 0) World_ClearMinimapTarget();
        } else {
          g_minimap.clickState = 1;
        }
        break;
    }
  } else {
    g_minimap.clickState = 0;
  }
  // Following a character or walking by keyboard overrides the minimap walk. The target is dropped
  // before the marker is drawn or a step is sent.
  if (g_minimap.targetX >= 0 && (World_GetFollowTarget() != 0 || Key_IsWalkingByKeyboard())) World_ClearMinimapTarget();
  if (g_minimap.targetX < 0) return;
  std::int32_t tx = 0, ty = 0;
  ToScreen(g_minimap.targetX, g_minimap.targetY, &tx, &ty);
  DrawMarkerFrame(g_minimap.markerFrame, tx, ty);
  // Each marker frame lasts 6 ticks, so the cycle of four frames takes 24.
  if (--g_minimap.markerCountdown <= 0) {
    g_minimap.markerCountdown = g_minimap.markerReload;
    g_minimap.markerFrame = (g_minimap.markerFrame + 1) & 3;
  }
  MinimapWalk_Step(&g_minimap.stepDeadline);
}

void MinimapWalk_Step(std::uint32_t* deadline) {
  const std::uint32_t now = Plat_GetTicks();
  if (deadline == nullptr || !Passed(now, *deadline) || g_minimap.targetX < 0) return;
  *deadline = now + kSecond;
  // The deadline has already moved on, so while there is no player object the next try comes a
  // second later, not on every tick.
  SceneObject* own = Own();
  if (own == nullptr) return;
  const std::int32_t px = World_PosX(own), py = World_PosY(own);
  // Within 640 pixels the exact target is requested once, and clearing it ends the walk.
  if (Path_IsWithinRange(px, py, g_minimap.targetX, g_minimap.targetY, kDirectMove)) {
    Msg_RequestMove(g_minimap.targetX, g_minimap.targetY);
    World_ClearMinimapTarget();
    return;
  }
  std::int32_t direction = 0;
  // Beyond 6400 pixels sideways the walk first goes straight left (128) or right (0): from x 1000
  // to x 9000 the gap is 8000, so the direction is 0. Closer in, it aims at the target itself.
  if (std::abs(static_cast<std::int64_t>(g_minimap.targetX) - px) <= kFarAway ||
      Path_IsWithinRange(px, py, g_minimap.targetX, g_minimap.targetY, kFarAway))
    direction = Obj_Direction256(px, py, g_minimap.targetX, g_minimap.targetY);
  else
    direction = g_minimap.targetX < px ? 128 : 0;
  std::int32_t dx = 0, dy = 0;
  Obj_PolarToXY(kStepLength << 16, direction, &dx, &dy);  // 16.16 distance
  const std::int32_t cell = Path_NextStepDirection(own, (px + dx) >> path::kCellShift, (py + dy) >> path::kCellShift, 0);
  // With no step to be found the target is kept, and the search runs again after the next second.
  if (cell < 0) return;
  // The cell comes packed with the column in the high half and the row in the low half: 0x000A0005
  // is column 10, row 5. The request aims at the cell's centre.
  const std::int32_t col = cell >> 16, row = cell & 0xFFFF;
  Msg_RequestMove(col * path::kCellSize + path::kCellSize / 2, row * path::kCellSize + path::kCellSize / 2);
}
