// Least form of the companion (wawa) item slot records until the trade windows land: no slot
// holds a companion item. Weak, so the real definition replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::uint8_t* Win_WawaItem_SlotRecord(std::int32_t kind) {
  (void)kind;
  return nullptr;
}
