// Least forms of the AI and formation lookups until their tables land: every AI code up to 200
// reads as an "ai" block that gives only its code (the table's defaults), and no formation has
// offsets, so every soldier's place is the player's. Weak, so the real tables replace them.

#include "client/tables/ai_record.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK const AiRecord* Tbl_GetAiRecord(std::int32_t code) {
  static const AiRecord defaults{};
  return code >= 0 && code <= 200 ? &defaults : nullptr;
}

QV_WEAK bool Tbl_GetMatrixSlot(std::int32_t, std::int32_t, std::int32_t, std::int32_t*, std::int32_t*) { return false; }
