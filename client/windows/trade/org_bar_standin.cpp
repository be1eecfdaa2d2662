// Least form of the organisation bar's two lines until the organisation bar lands: they draw
// nothing. Weak, so the real definitions replace them wherever linked.

#include "client/windows/trade/org_bar.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_OrgBar_DrawStatusLine(SceneObject*, std::int32_t, std::int32_t) {}
QV_WEAK void Win_OrgBar_DrawFlagsLine(SceneObject*, std::int32_t, std::int32_t) {}
