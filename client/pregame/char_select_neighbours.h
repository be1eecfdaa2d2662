#pragma once
// Services of other modules that character select calls: the world scene's selected slot,
// reset, job names and army members; the menu framework's picture menu; the game time of the
// game-state record; the portrait cache; and the creation window, second-password boxes and
// portrait frame of the other pre-game screens. Declared as their owners name them; least
// forms live beside each owner until the owners land.

#include <cstdint>

struct SceneObject;
struct PortraitSlot;

// World scene.
void World_ResetBeforeEnter();
const char* World_GetJobName(std::int32_t job, std::int32_t variant);  // "" when none
// The army member entry of a character (a 32-bit flags word at byte 26), null when none.
std::uint8_t* World_FindArmyMember(std::int32_t characterId);

// Menu framework: a picture file behind the windows, stretched to the screen.
SceneObject* Menu_ShowPictureStretched(const char* file, std::int32_t mode, std::int32_t plane);

// Game-state record.
void State_SetGameTime(std::int32_t value, std::int32_t fromClock);

// Portrait cache.
PortraitSlot* Win_Face_GetPortraitShape(std::int32_t serverId, const void* characterRecord);
void Win_Face_DrawPortrait(PortraitSlot* portrait, std::int32_t x, std::int32_t y, std::uint32_t flags,
                           std::int32_t value, std::int32_t plane);
void Win_Face_ReleasePortrait(PortraitSlot* portrait);

// Other pre-game screens.
SceneObject* CharSel_ShowCreateWindow();
// The input box writes 1 (OK) or 2 (cancel) into `result` once answered.
SceneObject* CharSel_ShowSecPassInput(std::int32_t* result);
SceneObject* CharSel_ShowSecPassChange(SceneObject* owner);
char* CharSel_GetSecPassBuffer();  // 21 bytes
char* CharSel_GetSecPassPreset();  // 21 bytes
// Tells `owner` through CharSel_OnPortraitFrameClosed once it has closed.
SceneObject* CharSel_ShowPortraitFrame(SceneObject* owner);
