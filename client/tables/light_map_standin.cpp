// Least form of the light map until the light table lands: nothing to rebuild for a new
// screen size. Weak, so the real one replaces it wherever it is linked; this file goes when
// it does.

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Tbl_BuildLightMap() {}
