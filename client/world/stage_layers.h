#pragma once
// The stage backdrop behind the world: parallax layers (process code 20, object definition 106)
// that scroll slower than the camera (three landscape kinds and the sky), placed on base lines
// the screen layout gives. The sky fills the screen above the horizon, so no row of the world
// view is left undrawn. Main thread only; a layer's state lives in its object's data words and
// ends with the object.
//
// Below full light the layers are drawn darkened by the light level; the sky cross-fades to
// a night picture at light level 5 and back to a day one after it. The near landscape's first
// piece draws the haze over it. Stages with a floor animation (process code 24) show its
// frames as the view's backdrop in turn.

#include <cstdint>

struct SceneObject;

inline constexpr std::int32_t kLayerProcessCode = 20;
inline constexpr std::int32_t kLayerDefinition = 106;
inline constexpr const char* kDefaultSkyShape = "Shape\\BG\\sky_01.shp";
inline constexpr const char* kFogShape = "Shape\\Forge.shp";
inline constexpr std::int32_t kFloorAnimationProcessCode = 24;
inline constexpr std::int32_t kFloorAnimationMaxFrames = 256;

// The screen layout for the current screen size: base lines, extra width and the sky's scales.
void Hud_UpdateLayout();
struct StageLayout {
  std::int32_t extraHeight = 0;
  std::int32_t lines[6] = {134, 132, 128, 121, 347, 347};
  std::int32_t extraWidth = 0;
  std::int32_t skyScaleX = 0x10000, skyScaleY = 0x10000;  // 16.16
};
const StageLayout& Hud_GetLayout();
// The layout of a W x H screen (what Hud_UpdateLayout stores for the current one).
StageLayout Hud_LayoutFor(std::int32_t width, std::int32_t height);

// Process code 20: the layer's first frame, per-frame placement and draw pass.
void World_LayerProc(SceneObject* object, std::int32_t flags);
// Where a layer shows this frame (screen x of its first copy, y of its base line) and the width
// after which it repeats; false for a null or foreign object.
bool World_GetLayerPlacement(const SceneObject* object, std::int32_t* x, std::int32_t* y, std::int32_t* width);

// The near landscape's scale (16.16) for a camera `belowTop` pixels below the view's top: 1.0,
// less that distance rounded down to 256 once it is 256 or more, never below 0.5.
std::int32_t World_LayerDepthScale(std::int32_t belowTop);
// The sky: whether it shows a night picture, and the frames of a running cross-fade (0 none).
std::int32_t World_GetSkyNight();
std::int32_t World_GetSkyFade();

// Process code 24: the floor animation. Its first frame loads floor_ani_number frames named by
// the stage's floor_ani format (frame numbers 1..n, at most kFloorAnimationMaxFrames) into
// consecutive shape slots; one missing frame leaves no animation. Each frame shown becomes the
// view's backdrop; the frames are loaded again when the pictures are re-made.
void World_FloorAnimationProc(SceneObject* object, std::int32_t flags);
// The running animation's frames and the one shown (0 and -1 without one).
std::int32_t World_GetFloorFrameCount();
std::int32_t World_GetFloorFrame();
// Frees the frames (the scene's end; the next floor animation's first frame does it too).
void World_FreeFloorAnimation();

// The layers a voyage moves: World_SetLayerDriftKind registers a layer as moving layer 0..3
// (scene_calls.h); this forgets them. On: each drifts from the camera x at 1 pixel a frame,
// speeding up by 1/16 pixel a frame to 32; off: each slows by 1/16 pixel a frame to 2.
void World_ClearMovingLayers();
void World_SetLayersMoving(std::int32_t on);
// A layer's drift speed (16.16 pixels a frame).
std::int32_t World_GetLayerSpeed(const SceneObject* object);
