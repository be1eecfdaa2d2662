// Least form of the HUD helper the chat frame calls, until the client utilities land: durations
// are written as plain numbers and unit texts. Weak, so the real definition replaces it.

#include <cstdint>
#include <cstring>

#include "client/shell/text_tables.h"
#include "client/world/safe_format.h"
#include "engine/platform/neighbour_calls.h"

