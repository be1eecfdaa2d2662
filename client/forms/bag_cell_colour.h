#pragma once
// The hover colour of a bag cell in the forms that show the bag (the auction house's warehouse
// panel, the send-mail form): 1024 when the thing held on the cursor may be dropped on the
// cell, 0x8000 when it may not. Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"

// `item` is the cell's carried item (null or item number 0 for an empty cell).
std::uint32_t Form_BagCellDropColour(const CarriedItem* item);
