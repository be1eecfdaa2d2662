// Least stand-in of the portrait cache until the portrait windows land: nothing is cached and
// no slot shows a character.

#include <cstdint>

#include "client/windows/character/portrait_services.h"
#include "client/world/session_neighbours.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Win_Face_WriteCustomPortrait(const void*, std::int32_t, std::uint32_t, std::uint32_t) {}
QV_WEAK PortraitSlot* Win_Face_FindPortraitSlot(std::int32_t, std::uint32_t) { return nullptr; }
QV_WEAK void Win_Face_SetPortraitImage(PortraitSlot*, const void*) {}

// No portrait slot holds a face yet, so there is nothing to draw.
QV_WEAK void Win_Face_DrawPortrait(PortraitSlot*, std::int32_t, std::int32_t, std::uint32_t, std::int32_t,
                                   std::int32_t) {}
QV_WEAK void Win_Face_DrawPortraitEx(PortraitSlot*, std::int32_t, std::int32_t, std::uint32_t, std::int32_t,
                                     std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t) {}

// No picture picker yet: the player cannot choose a file, so nothing is uploaded.
QV_WEAK const void* Win_Face_PickImageFile() { return nullptr; }
QV_WEAK void Win_Face_StoreCustomPortrait(const void*, std::int32_t, std::uint32_t, const void*) {}
