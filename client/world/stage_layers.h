#pragma once
// The stage backdrop behind the world: parallax layers (process code 20, object definition 106)
// that scroll slower than the camera (three landscape kinds and the sky), placed on base lines
// the screen layout gives. The sky fills the screen above the horizon, so no row of the world
// view is left undrawn. Main thread only; a layer's state lives in its object's data words and
// ends with the object.
//
// Not built yet: the speed ramps of the drift motion (a drift runs at its given speed), the
// moving-layer switch, the landscape's depth scaling, the fog, the night sky's cross-fade and
// the darkening by the light level (no light level exists yet: layers draw at full light), and
// the floor animation (process code 24).

#include <cstdint>

struct SceneObject;

inline constexpr std::int32_t kLayerProcessCode = 20;
inline constexpr std::int32_t kLayerDefinition = 106;
inline constexpr const char* kDefaultSkyShape = "Shape\\BG\\sky_01.shp";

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

// The layers a voyage moves: World_SetLayerDriftKind registers a layer as moving layer 0..3
// (scene_calls.h); this forgets them. On: each drifts from the camera x at 1 pixel a frame,
// speeding up by 1/16 pixel a frame to 32; off: each slows by 1/16 pixel a frame to 2.
void World_ClearMovingLayers();
void World_SetLayersMoving(std::int32_t on);
// A layer's drift speed (16.16 pixels a frame).
std::int32_t World_GetLayerSpeed(const SceneObject* object);
