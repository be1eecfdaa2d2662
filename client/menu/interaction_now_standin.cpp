// Least form of closing the interaction menu at once until that menu lands: there is none open.
// Weak, so the real menu replaces it wherever it is linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Menu_CloseInteractionMenuNow() { return 0; }
