#pragma once
// The world camera: the one ViewRecord the ground projection reads, the camera position that
// follows the player inside the map's limits, the zoom step and view height, the view
// parameters chosen for each display resolution, the screen shake and the full-screen fades.
//
// Two camera modes: while client state flag 0x4000 (the stage shows the world floor) is set the
// camera is the view record's own; otherwise scrolls move the engine camera and the record's
// camera stays where it was. The pending scroll is what this frame asks for; the frame loop
// clears it. Main thread only; the state is process-wide and reset by Win_View_Reset.

#include <cstdint>

#include "engine/draw/ground_projection.h"

inline constexpr std::int32_t kViewMaxZoom = 96;
inline constexpr std::int32_t kViewFadePlane = 400;

// The record handed to the projection (fields in the engine's order: width, camera x, camera
// y, depth, centre x, depth reference, 0, horizon offset, screen width, bottom, backdrop and
// its two parameters).
const ViewRecord* Win_View_GetRecord();

// Boot: camera at the pending scroll, view fields of the current display, width 640, no
// backdrop; builds the depth table, then applies the view mode.
void Win_View_Reset();
// Chooses the view parameters of the current resolution index and screen size and re-applies
// the zoom step; with `rebuild` also refreshes the record's screen fields and the depth table.
void Win_View_ApplyViewMode(std::int32_t rebuild);
// Camera limits from the loaded map (never an empty range).
void Win_View_SetBounds();

void Win_View_ScrollBy(std::int32_t dx, std::int32_t dy);
void Win_View_ClearScroll();
// Pending scroll := (x, y) - the camera as Win_View_GetCameraX/Y report it (shake included).
void Win_View_ScrollTo(std::int32_t x, std::int32_t y);
// As ScrollTo in view-record mode; otherwise measured from the engine camera's origin.
void Win_View_ScrollToPoint(std::int32_t x, std::int32_t y);
// View-record mode: Win_View_Update; otherwise moves the engine camera by the pending scroll.
void Win_View_ApplyScroll();
// Moves the record's camera by the pending scroll within the limits (the listener follows) and
// rebuilds the depth table when the zoom step changed since the last build.
void Win_View_Update();

void Win_View_SetZoom(std::int32_t step);  // clamped to 0..96
std::int32_t Win_View_GetZoom();           // the step the projection uses
std::int32_t Win_View_GetZoomStep();       // the zoom step as last set (0..96)
std::int32_t Win_View_GetHeight();
std::int32_t Win_View_GetCameraX();  // record camera plus shake
std::int32_t Win_View_GetCameraY();
std::int32_t Win_View_InMapBounds(std::int32_t x, std::int32_t y);
// Where a world point (x, depth y, height above the ground) is drawn: in view-record mode its
// projection through the view (the same numbers that draw the ground and turn a click back
// into a ground point), otherwise the point itself; `out` is in draw-list coordinates (the
// engine camera's origin added). Answers the 16.16 scale at that depth, 0 when the point is
// not drawn (too far aside, or at or behind the eye).
std::int32_t Win_View_ProjectPoint(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t out[2]);
void Win_View_SetBackdrop(const std::uint16_t* picture, std::int32_t parameter1, std::int32_t parameter2);

void Win_View_StartShake(std::int32_t stepX, std::int32_t stepY, std::int32_t amplitude, std::int32_t period);
void Win_View_StepShake();
void Win_View_GetShake(std::int32_t* x, std::int32_t* y);

// The engine's fade on plane 400, one level every `steps` frames. A fade-in starts only from a
// faded (or fading) screen. Both return 0.
std::int32_t Win_View_StartFadeOut(std::int32_t steps);
std::int32_t Win_View_StartFadeIn(std::int32_t steps);

std::int32_t Win_Util_FloatToFixed(double value);  // truncated toward zero, saturated
double Win_Util_FixedToFloat(std::int32_t value);

// What the character culling reads: the visible half-width and the four margins.
struct ViewCulling {
  std::int32_t halfWidth;
  std::int32_t margins[4];
};
ViewCulling Win_View_GetCulling();

// The camera limits and the depth-table build count (tests and the dump read them).
struct ViewLimits {
  std::int32_t minX, maxX, minY, maxY;
};
ViewLimits Win_View_GetLimits();
std::int32_t Win_View_GetBuildCount();
