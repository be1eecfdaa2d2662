#pragma once
// Least form of the stage services of the game-state helpers that the client utilities and the
// history records read, until those helpers land (force names and colours, the alternative cooldown flag).
// Tests fill it through the *Standin* calls. The stage records themselves are the stage table's.

#include <cstdint>

#include "client/tables/stage_table.h"

const char* Tbl_GetStageForceName(std::int32_t stage, std::int32_t side);
std::uint32_t Tbl_GetStageForceColor(std::int32_t stage, std::int32_t warKind, std::int32_t side);
std::int32_t State_GetAltCooldownFlag();

void Tbl_StandinSetForceName(std::int32_t side, const char* name);
void State_StandinSetAltCooldown(std::int32_t altCooldown);
// Clears the stand-in state and the stage table.
void Tbl_StandinReset();
