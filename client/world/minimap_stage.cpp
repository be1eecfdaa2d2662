// The minimap's part of a scene entry, in a file of its own so that a test program of the
// scene runner can put its own recorder in its place.

#include "client/world/minimap.h"

void Minimap_EnterStage(std::int32_t stage) {
  Minimap_Load(stage);
  World_ClearMinimapTarget();
}
