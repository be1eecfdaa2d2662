#pragma once
// The minimap: a strip of the current map at the lower right of the HUD (x 748..1020, y
// 698..739 of the 1024 x 768 design screen, moved right by the HUD's extra width and down by
// the screen height beyond 768). The map change loads its picture ("Shape\smap\%03d.shp") and
// scales; world objects put their dots and marks on it; the status bar draws the picture; the
// cursor object's frame step runs the clicks: a left press sets a walk target (re-aimed once a
// second while held), a second press or the right button clears it, and the player walks
// toward the target in one-second steps until it is within 640 pixels, then moves straight
// to it.
//
// Scales are 16.16 fixed point; a map or picture size of 0 gives a scale of 0, never a
// division by zero. Main thread only; module state is reset by Minimap_Reset.

#include <cstdint>

struct MinimapState {
  std::int32_t picture = 0;  // shape id, 0 = no minimap on this map
  std::int32_t hotX = 0, hotY = 0;
  std::int32_t sx = 0, sy = 0;  // picture scales
  std::int32_t wx = 0, wy = 0;  // world pixels to minimap pixels
  std::int32_t lastLeft = 0, lastTop = 0;
  std::int32_t clickState = 0;  // 0 outside, 1 over it with the buttons up, 2 pressed
  std::uint32_t reaimDeadline = 0;
  std::uint32_t stepDeadline = 0;
  std::int32_t targetX = -1, targetY = -1;
  std::int32_t markerFrame = 0, markerCountdown = 0, markerReload = 6;
};
// The first of the HUD's four minimap marker sprites (the fourth, base + 3, marks the pointer);
// -1 when the shape-name table lacks them.
std::int32_t Hud_MinimapMarkerBase();
const MinimapState& Minimap_GetState();
void Minimap_Reset();

void Minimap_Load(std::int32_t map);
// The two halves of a load: the picture (a shape of width x height; 0 or a size of 0 is none)
// and the map's size in 64-pixel cells.
void Minimap_SetPicture(std::int32_t shape, std::int32_t hotX, std::int32_t hotY, std::int32_t width,
                        std::int32_t height);
void Minimap_SetWorldSize(std::int32_t cols, std::int32_t rows);
// On a scene entry: the map's minimap, and no walk target.
void Minimap_EnterStage(std::int32_t stage);
std::int32_t Minimap_GetScaleX();
std::int32_t Minimap_GetScaleY();
// A marker of at least 2 x 2 pixels for a world position: kind 1 first on plane 398, kind 2 on
// plane 399, others on plane 398.
void Minimap_DrawMarker(std::int32_t x, std::int32_t y, std::int32_t shape, std::int32_t w, std::int32_t h,
                        std::int32_t kind);
// The same marker as a box of an RGB565 colour (the world objects' dots).
void Minimap_AddDot(std::int32_t x, std::int32_t y, std::int32_t colour, std::int32_t w, std::int32_t h,
                    std::int32_t style);
// A shape beside the last marker: dx right, dy below it (above it when the marker's top lies
// below 730).
void Minimap_DrawAtMarker(std::int32_t dx, std::int32_t dy, std::int32_t shape);
void Minimap_DrawMarkShape(std::int32_t dx, std::int32_t dy, std::int32_t shape);
void Minimap_DrawPicture();
// Target (-1, -1) (Escape and every scene entry).
void World_ClearMinimapTarget();
void Minimap_ClearWalkTarget();
// Sets a walk target directly (world pixels), as a held left button over the minimap does.
void Minimap_SetTarget(std::int32_t x, std::int32_t y);
void Minimap_Tick();
// One walk step toward the target when `deadline` has passed (it is advanced by 1000 ms).
void MinimapWalk_Step(std::uint32_t* deadline);
