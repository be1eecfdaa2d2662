#pragma once
// Services of neighbouring windows that the bag and the item use call: the own stall, the soul
// cards' pick mode, the wawa enhancement (the trade windows of this folder) and the equipment
// slots' fit check (the character windows). Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"

// 0 closed; other values: set up, running (the own stall window).
std::int32_t Win_Stall_GetState();
// 1 while the soul card window (menu 95) shows its merge page; a soul card's second-button
// click then adds it as a material (soul_cards.h).
std::int32_t Win_SoulCard_IsMergeShown();
std::int32_t Win_SoulCard_AddMaterial(std::int32_t bagSlot);
// Sends a bag item to the wawa enhancement of equipment position `position`.
void Win_WawaItem_SendEnhance(std::int32_t item, std::int32_t bagSlot, const std::uint8_t* uid,
                              std::int32_t position);
// Whether an item fits equipment position `position`; `show` prints the refusal.
std::int32_t Win_Base_CheckItemForSlot(const CarriedItem* item, std::int32_t position, std::int32_t show);
// The stack slot (equipment position 13, the quiver): its item number and count, kept in the
// own character record.
std::int32_t Win_Base_QuiverItem();
std::int32_t Win_Base_QuiverCount();
