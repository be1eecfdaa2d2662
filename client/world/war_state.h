#pragma once
// The war state the map objects follow: the war word and the war flag word of the game state
// (the flag word is 0x80000000 after every scene reset, so with the war word set the war counts
// as locked until the server updates it), the war flag's picture, and the first war event of a
// scene. Main thread only.

#include <cstddef>
#include <cstdint>

// Game-state offsets of the war word, the war flag word and the flag picture's value.
inline constexpr std::size_t kWarWordAt = 115659, kWarFlagWordAt = 115667, kWarFlagPictureAt = 115651;

// Raised: the war word set and bit 0 of the flag word; lowered is its negation; locked: the war
// word set and the flag word negative.
std::int32_t World_IsWarRaised();
std::int32_t World_IsWarLowered();
std::int32_t World_IsWarLocked();
// The war flag's shape by kind (1..3, any other the fourth) and the cover shape of the fourth
// (-1 for the others); -1 when the game lacks the shape.
std::int32_t World_WarFlagShape(std::int32_t kind, std::int32_t* cover);
// 1 only on its first call after a scene reset.
std::int32_t World_TakeFirstWarEvent();
// The scene reset's part: the flag word becomes 0x80000000 and the first war event is armed.
void World_ResetWarState();
