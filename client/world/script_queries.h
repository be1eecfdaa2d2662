#pragma once
// World answers that the script natives ask for and that belong to no larger world module: the
// constant "yes" of native 354 and the sound names of a character's actions. The stage entry is
// the scene runner's (scene_runner.h), the player's level the game state's (game_state.h).
// Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// Always 1.
std::int32_t Native_AlwaysOne();

// The sound file name of a kind of a character object, by the kinds of the combat sounds:
// 0 hurt, 1 death, 2 attack, 3 miss: the `sfx_hurt`, `sfx_dead`, `sfx_attack` and `sfx_hit`
// effects of its character record (of code - 10000 when a code above 10000 has none; the walk
// sound, `sfx_move`, is the footstep native's). Null for other objects, other kinds, an
// unknown record, an effect without a name, and for officers, whose sound set the client
// does not keep.
const char* World_GetCharacterSound(SceneObject* object, std::int32_t kind);
