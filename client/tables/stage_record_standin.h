#pragma once
// Least form of the stage services of the game-state helpers that the client utilities read,
// until those helpers land (the alternative cooldown flag). Tests fill it through the *Standin*
// calls. The stage records are the stage table's; the side names and colours of a battle map
// are the history table's (soldier_tables.h).

#include <cstdint>

#include "client/tables/stage_table.h"

std::int32_t State_GetAltCooldownFlag();

void State_StandinSetAltCooldown(std::int32_t altCooldown);
// Clears the stand-in state, the stage table and the history table.
void Tbl_StandinReset();
