// Least forms of the assistant engine's steps until their Parts land: no target, move, trade,
// soldier, revive or invitation step acts. Weak, so the real steps replace them wherever they
// are linked. (The automatic stall's least form sits with the trade windows.)

#include "client/assistant/engine_steps.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Assist_SetArea(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
QV_WEAK void Assist_CampStep() {}
QV_WEAK void Assist_FollowLeaderStep() {}
QV_WEAK std::int32_t Assist_CheckSupplies() { return 0; }
QV_WEAK void Assist_SellListed() {}
QV_WEAK void Assist_BuyListed() {}
QV_WEAK void Assist_DropListed() {}
QV_WEAK void Assist_LearnSkills() {}
QV_WEAK void Assist_SpendStatPoints() {}
QV_WEAK void Assist_UseQuickItem() {}
QV_WEAK void Assist_TrainSoldiersStep() {}
QV_WEAK std::int32_t Assist_RestoreSoldiers1() { return 0; }
QV_WEAK std::int32_t Assist_RestoreSoldiers2() { return 0; }
QV_WEAK void Assist_DeploySoldiersWhenQuiet() {}
QV_WEAK std::int32_t Assist_LowGaugeAction(std::int32_t) { return -1; }
QV_WEAK std::int32_t Assist_ReviveStep(std::int32_t) { return 0; }
QV_WEAK void Assist_AutoPartyInvite(std::int32_t) {}
