#pragma once
// Services of the portrait cache the pre-game portrait frame calls, beyond those the session
// messages use (session_neighbours.h). Images are 50 x 60 16-bit pixels (6000 bytes).

#include <cstdint>

// Lets the player choose a picture file, loads it and scales it to 50 x 60; the image stays
// valid until the next call. Null when nothing was chosen.
const void* Win_Face_PickImageFile();
// Records a character's custom portrait in the cache: removes its stale files, and writes the
// new one with the stamp (no image: the custom portrait is removed).
void Win_Face_StoreCustomPortrait(const void* image, std::int32_t serverId, std::uint32_t stamp,
                                  const void* characterRecord);

struct PortraitSlot;
// Draws a portrait slot with every draw parameter given: draw flags (0x8000000 asks for the
// scaled draw with the two 16.16 scales), level, plane and the clip rectangle.
void Win_Face_DrawPortraitEx(PortraitSlot* slot, std::int32_t x, std::int32_t y, std::uint32_t flags,
                             std::int32_t level, std::int32_t plane, std::int32_t zoomX, std::int32_t zoomY,
                             std::int32_t clipX1, std::int32_t clipY1, std::int32_t clipX2, std::int32_t clipY2);
