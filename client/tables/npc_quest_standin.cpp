// Least form of the NPC quest-marker store until the NPC talk tables land: markers are not
// kept. Weak, so the real definition replaces it at link time.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

QV_WEAK void Tbl_AddNpcQuestMarker(std::int32_t talkId, std::int32_t level1, std::int32_t level2,
                                   std::int32_t quest1, std::int32_t quest2) {
  (void)talkId;
  (void)level1;
  (void)level2;
  (void)quest1;
  (void)quest2;
}
