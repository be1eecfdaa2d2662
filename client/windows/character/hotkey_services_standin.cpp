// Least forms of the soldier-setting requests and of the pictures of symbols and NPC portraits
// until the soldier, emote-key and portrait windows land: nothing is sent and there is no
// picture. Weak, so the real windows replace them wherever they are linked.

#include <cstdint>

#include "engine/platform/neighbour_calls.h"

struct CarriedItem;

QV_WEAK std::int32_t Win_Soldier_SendSelection(std::int32_t) { return 0; }
QV_WEAK void Win_Soldier_SendMode(std::int32_t) {}
QV_WEAK std::int32_t Win_Face_GetNpcPortraitShape(std::int32_t) { return -1; }
// Every item fits every equipment position until the equipment slots land.
QV_WEAK std::int32_t Win_Base_CheckItemForSlot(const CarriedItem*, std::int32_t, std::int32_t) { return 1; }
