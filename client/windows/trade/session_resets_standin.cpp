// Least forms of the trade windows' session resets, until those windows land. Weak, so the
// real definitions replace them.

#include "client/shell/boot_services.h"

__attribute__((weak)) void Win_NpcShop_SetTalkNpc(std::int32_t npc, std::int32_t talk) {
  (void)npc;
  (void)talk;
}
