// Least form of the walk over the script calls of the NPC talk and script tables until those
// tables land: there are no calls, so no stage groups. Weak, so the real walk replaces it.

#include "client/tables/stage_groups.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Tbl_ForEachScriptCall(const ScriptCallVisitor& visit) { (void)visit; }
