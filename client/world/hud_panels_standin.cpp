// Least forms of the HUD services the property updates and the minimap use until the HUD's
// panels land: the panel group does not slide, and the minimap's marker sprites are the sample
// marker frames looked up by name. Weak, so the HUD's definitions replace them.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

QV_WEAK void Hud_SlidePanels(std::int32_t) {}

QV_WEAK std::int32_t Hud_MinimapMarkerBase() {
  return Shape_LookupName("Shape\\Menu\\Sys\\MapMark01_01.SHP");
}
