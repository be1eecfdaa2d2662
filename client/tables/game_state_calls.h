#pragma once
// Services of other modules that the game-state record calls: the character table, the
// world's character objects and markers, the item tips and the sprite binding. Declared as their owners name them and defined in the owners' folders.

#include <cstdint>

#include "engine/objects/character_sprites.h"
#include "engine/objects/scene_object.h"

struct OwnCharacter;
struct WorldCharacter;

// Character table (loaded with the players file).
void Tbl_LoadCharacterTable(const char* path);
// The `spc_flag` word of a character record; -1 when the code has no record.
std::int32_t Tbl_GetCharacterSpcFlag(std::int32_t code);

// The own-record change hook (the dizzy effect).
void World_OnOwnDizzy(const OwnCharacter* oldRecord, const OwnCharacter* newRecord);
SceneObject* World_FindCharacterObject(std::int32_t id);
void World_AttachStageMarker(SceneObject* object, std::int32_t side);

void ItemText_ClearTipCache();

// The menu registry: the window open under a menu id (null when none), and its close.
SceneObject* Menu_Get(std::int32_t id);
void Menu_Close(std::int32_t id);

// Attaches a character record to a sprite object (shapes, size scale, action).
