// Least forms of the assistant engine's steps until their Parts land: no trade, soldier or
// invitation step acts. Weak, so the real steps replace them wherever they
// are linked. (The automatic stall's least form sits with the trade windows.)

#include "client/assistant/combat.h"
#include "client/assistant/engine_steps.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK std::int32_t Assist_CheckSupplies() { return 0; }
QV_WEAK void Assist_SellListed() {}
QV_WEAK void Assist_BuyListed() {}
QV_WEAK void Assist_DropListed() {}
QV_WEAK void Assist_LearnSkills() {}
QV_WEAK void Assist_SpendStatPoints() {}
QV_WEAK void Assist_UseQuickItem() {}
// The training step's least form runs only the hunt it carries (no soldier is trained).
QV_WEAK void Assist_TrainSoldiersStep() { Assist_HuntStep(); }
QV_WEAK std::int32_t Assist_CountTiredSoldiers() { return 0; }
QV_WEAK std::int32_t Assist_RestoreSoldiers1() { return 0; }
QV_WEAK std::int32_t Assist_RestoreSoldiers2() { return 0; }
QV_WEAK void Assist_DeploySoldiersWhenQuiet() {}
QV_WEAK void Assist_AutoPartyInvite(std::int32_t) {}
