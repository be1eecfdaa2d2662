// Least form of the relation test until it lands: any existing actor may act on any existing
// target. Weak, so the real test replaces it wherever it is linked.

#include <cstdint>

#include "client/tables/game_state.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Tbl_CheckRelation(const WorldCharacter* actor, const WorldCharacter* target, std::int32_t kind,
                                       std::int32_t mode, std::int32_t option, std::int32_t stage) {
  (void)kind;
  (void)mode;
  (void)option;
  (void)stage;
  return actor != nullptr && target != nullptr ? 1 : 0;
}
