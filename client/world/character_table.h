#pragma once
// The world character table: character ids to the scene objects that show them, so that
// messages, orders and windows find a character by id. An array of (id, object handle) entries
// that grows by 100 entries; id 0 marks a free entry. Target lists for skills are built from it.
// Main thread only.

#include <cstdint>

#include "client/tables/relation.h"
#include "engine/objects/scene_object.h"

struct WorldCharacter;

// The character state word is an object's first data word: state in the high 16 bits, step in
// the low 16 bits.
inline constexpr std::int32_t kCharStateWord = 0;
inline constexpr std::int32_t kCharStateDead = 30;
inline std::int32_t World_GetUnitState(const SceneObject* object) {
  return object ? static_cast<std::int32_t>(static_cast<std::uint32_t>(object->data[kCharStateWord]) >> 16) : 0;
}

// Each of the target list's two work lists stops at this many characters.
inline constexpr std::int32_t kTargetWorkListMax = 1000;

// An id already present gets the new handle and its old object is destroyed.
void World_AddCharacterToTable(ObjectHandle handle, std::int32_t id);
// 0 when absent, when the object is gone, or when a non-player character is dead.
ObjectHandle World_FindCharacterHandle(std::int32_t id);
SceneObject* World_FindCharacterObject(std::int32_t id);
void World_RemoveCharacterFromTable(std::int32_t id);
// The entry index of an id, -1 when absent.
std::int32_t World_FindTableEntry(std::int32_t id);
// The handle stored for an id, whatever its object's state; 0 when absent.
ObjectHandle World_GetTableHandle(std::int32_t id);
// A walk over the used entries: the first and following handles, 0 at the end.
ObjectHandle World_FirstTableHandle();
ObjectHandle World_NextTableHandle();
// Frees every entry and sets the game state's war flag word to 0x80000000.
void World_ResetCharacterTable();
// Entries allocated and entries used.
std::int32_t World_GetCharacterTableCapacity();
std::int32_t World_GetCharacterTableCount();

// Fills `ids` and the 15-byte `names` (each `max` entries) with characters a skill may target:
// type 1 non-players with an officer code above 1, nearest first, then type 2 players with a
// non-zero HP percent, nearest first. Returns the number written; an empty list writes a 0 id
// and an empty name.
std::int32_t World_ListTargets(std::int32_t* ids, char (*names)[15], std::int32_t max, std::int32_t skill,
                               std::int32_t type);
// Whether the own character may use the skill on the character (the relation test).
std::int32_t World_CanTargetWithMagic(std::int32_t id, std::int32_t skill);
