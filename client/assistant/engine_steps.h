#pragma once
// The steps of the assistant's engine that its periodic tick runs: targets and the hunting
// area, movement (camping, following the leader), supplies and inventory upkeep, soldiers,
// attack routines and revive, party invitations. Each is run from Assist_Tick (run_state.h) when
// its option is on; main thread only.

#include <cstdint>

// Targets: the hunting rectangle, in pixels (start-up: 0..2,000,000 both ways).
void Assist_SetArea(std::int32_t margin, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Movement: boss camping or the hunt strip, and following the party leader.
void Assist_CampStep();
void Assist_FollowLeaderStep();
// Supplies: 0 when nothing is missing, else the kind of shortage (1..4).
std::int32_t Assist_CheckSupplies();
void Assist_SellListed();
void Assist_BuyListed();
void Assist_DropListed();
void Assist_LearnSkills();
void Assist_SpendStatPoints();
void Assist_UseQuickItem();
// Soldiers.
void Assist_TrainSoldiersStep();
std::int32_t Assist_RestoreSoldiers1();
std::int32_t Assist_RestoreSoldiers2();
// Soldiers waiting to be restored (the map check waits for them).
std::int32_t Assist_CountTiredSoldiers();
void Assist_DeploySoldiersWhenQuiet();
// Attack routines and revive: type 1 any fallen player, 2 party members only.
std::int32_t Assist_LowGaugeAction(std::int32_t kind);
std::int32_t Assist_ReviveStep(std::int32_t type);
// Party invitations of nearby players with the settings' invite flag.
void Assist_AutoPartyInvite(std::int32_t flag);
// The automatic stall of the trade windows.
void Win_Stall_AutoOpen();
