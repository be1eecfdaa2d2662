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
