// Least forms of the NPC talk requests until the world message module has them: the talk
// action cancels the orders as the real one does; nothing is sent. Weak, so the real senders
// replace them wherever they are linked.

#include "client/world/orders.h"
#include "client/world/world_services.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Msg_SendNpcTalkAction(std::int32_t) {
  World_SetWalkTarget(-1, -1);
  World_SetCastOrder(0, 0, 0, 0, 0);
  World_SetAttackOrder(0);
}
QV_WEAK std::int32_t Msg_SendNpcTalkOwn(std::int32_t) { return 0; }
