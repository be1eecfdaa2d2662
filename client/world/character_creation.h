#pragma once
// Character objects: the scene objects of the characters in view, bound to their game-state
// records, and the lookups the cursor, the orders and the HUD use (the record of an object, the
// character under a click).
//
// A character entering the view gets a plain character object (definition 111) or, for NPCs
// with a body of their own, an appearing object (definition 112); either takes a slot of the
// game state's character table, copies the server's record into it, binds the sprite and shows
// a dead character lying (a dead monster gets no object at all). Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct WorldCharacter;

inline constexpr std::int32_t kCharacterObjectDefinition = 111;
inline constexpr std::int32_t kAppearingObjectDefinition = 112;
inline constexpr std::int32_t kOwnProcessCode = 21;
inline constexpr std::int32_t kAppearingFlagProcessCode = 29;
inline constexpr std::int32_t kCharacterRecordCopyBytes = 1632;

// Record flag bits (WorldCharacter offset 0) read here.
namespace recflag {
inline constexpr std::uint32_t kKeepInTable = 0x200;
inline constexpr std::uint32_t kDeadBody = 0x800;
inline constexpr std::uint32_t kSitting = 0x2000000;
inline constexpr std::uint32_t kDead = 0x4000000;
inline constexpr std::uint32_t kNeverPicked = 0x8000000;
inline constexpr std::uint32_t kNamed24266 = 0x10000000;
inline constexpr std::uint32_t kNamed24265 = 0x20000000;
}  // namespace recflag

// Character-flags bits set at creation (beside charflag of character_motion.h).
inline constexpr std::uint32_t kCharFlagTalkMarked = 0x40000000u;
inline constexpr std::uint32_t kCharFlagOwnSoldier = 0x80000000u;

// The record bound to a character object (process codes 21, 22, 23, 28, 29); the shared
// all-zero record for anything else.
WorldCharacter* World_GetCharacterInfo(SceneObject* object);
// Clears the shared empty record again.
void World_ClearEmptyCharacterInfo();

SceneObject* World_CreateCharacterObject(std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t bodyCode,
                                         const WorldCharacter* record);
SceneObject* World_CreateAppearingObject(std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t bodyCode,
                                         const WorldCharacter* record);
// Takes a slot, stores the object's words and enters the table; the slot record, or null.
WorldCharacter* World_BindCharacterObject(SceneObject* object, std::int32_t id, std::int32_t characterCode,
                                          const WorldCharacter* record);
void World_SetObjectName(SceneObject* object, std::int32_t nameTextId);
void World_DestroyCharacterObject(SceneObject* object, std::int32_t id);
// 1 when the object was destroyed (a dead monster).
std::int32_t World_ApplyAppearState(SceneObject* object);

// The character under a world point; mode bit 31 asks for dead bodies, modes 2 and above prefer
// soldiers. 0 when nothing is hit.
std::int32_t World_PickCharacterAt(std::int32_t x, std::int32_t y, SceneObject** object, std::int32_t mode);
std::int32_t World_IsTalkNpc(SceneObject* object);
std::int32_t World_GetObjectOwner(SceneObject* object);
void World_SetObjectOwner(SceneObject* object, std::int32_t id);

