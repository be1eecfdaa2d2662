// Least forms of the world message module's move, attack and cast requests until it lands: they
// cancel the orders as the real ones do and send nothing. Weak, so the real senders replace
// them wherever they are linked.

#include "client/world/orders.h"
#include "client/world/world_services.h"
#include "engine/platform/neighbour_calls.h"

namespace {
void CancelOrders() {
  World_SetWalkTarget(-1, -1);
  World_SetCastOrder(0, 0, 0, 0, 0);
  World_SetAttackOrder(0);
}
}  // namespace

QV_WEAK std::int32_t Msg_RequestMove(std::int32_t, std::int32_t) {
  CancelOrders();
  return 0;
}
QV_WEAK std::int32_t Msg_RequestAttack(std::int32_t, std::int32_t) {
  CancelOrders();
  return 0;
}
QV_WEAK std::int32_t Msg_RequestCast(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t) {
  CancelOrders();
  return 0;
}
QV_WEAK void Msg_RequestUnitMove(SceneObject*, std::int32_t, std::int32_t) {}
QV_WEAK void Msg_RequestUnitAttack(SceneObject*, std::int32_t) {}
QV_WEAK std::int32_t Msg_RequestUnitCast(SceneObject*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                         std::int32_t) {
  return 0;
}
// Without the skill costs every skill may be tried; the server decides.
QV_WEAK std::int32_t World_CheckSkillUse(std::int32_t, std::int32_t) { return 1; }
QV_WEAK std::int32_t Msg_SendExchangeWeapon() { return 0; }
QV_WEAK void Msg_SendNpcTalkAction(std::int32_t) { CancelOrders(); }
QV_WEAK std::int32_t Msg_SendNpcTalkOwn(std::int32_t) { return 0; }
