// The minimap's part of a scene entry, in a file of its own so that a test program of the
// scene runner can put its own recorder in its place.
// Link seam: kept out of the unity batches, so the test's own definition is the only one linked.

#include "client/world/minimap.h"

void Minimap_EnterStage(std::int32_t stage) {
  Minimap_Load(stage);
  World_ClearMinimapTarget();
}
