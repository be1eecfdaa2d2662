#pragma once
// Two small registries beside the record tables:
// - Stage groups: the first stage of the group of stages a teleport script names together,
//   built once at boot from the script calls of the NPC talk and script tables. A call of
//   script function 55 makes its fourth argument a group of its own; a call of function 57 puts
//   its four arguments into the group of the first. The first call that names a stage decides
//   its group; stage 0 and group 0 are never registered. The map itself is the client
//   utilities' (App_AddStageGroup, client_utils.h).
// - Worn sets: how many different pieces of each item set the player wears, for a tooltip:
//   clear, count each worn item, read the sets back in first-counted order.
// Main thread only.

#include <cstdint>
#include <functional>
#include <span>

#include "client/tables/npc_talk_tables.h"  // kScriptCallArgs

// Visits one script call: its function number and its 33 arguments.
using ScriptCallVisitor = std::function<void(std::int32_t function, std::span<const std::int32_t> args)>;
// Every script call of the NPC talk and script tables, in order: each talk record's first then
// second call, then each script-table entry's calls. The NPC talk and script tables provide it.
void Tbl_ForEachScriptCall(const ScriptCallVisitor& visit);

// Registers the groups of every script call (once, at boot).
void Tbl_RegisterScriptStageGroups();
// The boot's step after the talk and script tables load: builds the stage-group map.
void Tbl_BindFloorAnimations();
// The rule for one call (functions other than 55 and 57 register nothing).
void Tbl_RegisterStageGroupCall(std::int32_t function, std::span<const std::int32_t> args);

void Tbl_ClearWornSets();
// Counts one worn item: nothing for code 0, an item without record or set, or a code counted
// since the last clear.
void Tbl_CountWornPiece(std::int32_t itemCode);
std::int32_t Tbl_CountWornSets();
// The n-th set (1-based) in first-counted order and its piece count; 0 and 0 outside the list.
void Tbl_GetWornSet(std::int32_t n, std::int32_t* setCode, std::int32_t* count);
