#pragma once
// Services the scene runner and the frame routine call in other modules: the start screen's
// agreement and logos, level files, camera and fades, backdrop layers, the kill badge, the
// idle countdown, HUD notices, the chat frame, screenshots, the highlight pulse, the session
// reset and splash of the shell, the minimap and connection loss of the world messages, the
// login window and the assistant. Declared as their owners name them and defined in the
// owners' folders.

#include <cstdint>

#include "client/world/session_neighbours.h"
#include "engine/objects/character_sprites.h"
#include "engine/resource/level_files.h"

#include "client/shell/boot.h"
#include "client/tables/client_utils.h"
#include "client/shell/history.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"

struct StageRecord;

// Start screen.
std::int32_t World_RunUserAgreement();  // 0 when declined
std::int32_t World_RunComponentAgreement();  // 0 when declined (the component windows' run)
void World_ShowFirstLogo(std::int32_t frames);
void World_ShowSecondLogo(std::int32_t frames);

// Level files and events.
std::int32_t World_LoadLevel(std::int32_t level);
void World_LevelEventCallback(std::int32_t x, std::int32_t y, std::int32_t objectCode, std::int32_t kind,
                              const LevelEvent* event);

// Camera and fades.
void Win_View_SetBounds();
std::int32_t Win_View_StartFadeOut(std::int32_t steps);
std::int32_t Win_View_StartFadeIn(std::int32_t steps);
void Win_View_ScrollTo(std::int32_t x, std::int32_t y);
void Win_View_Update();
void Win_View_ClearScroll();
void Win_View_ApplyScroll();
void Win_View_StepShake();

// Backdrop layers.
SceneObject* World_CreateLayerObject(std::int32_t layer, std::int32_t x, std::int32_t y, std::int32_t shape,
                                     std::int32_t totalWidth);
// Marks the layer drifting (flag 1: to the right, 0: to the left), raises its speed to `speed`
// (lowers it for a negative ramp) and, with a limit, ramps the speed by `ramp` a frame toward it.
void World_SetLayerDrift(SceneObject* object, std::int32_t directionFlag, std::int32_t speed, std::int32_t ramp,
                         std::int32_t rampLimit = 0);
void World_SetLayerDriftKind(SceneObject* object, std::int32_t kind, std::int32_t directionFlag);
void World_SetLayerFlags(SceneObject* object, std::int32_t flags);
std::int32_t World_GetLayerBaseLine(std::int32_t layer);

// HUD, idle countdown, notices, chat, screenshots, pulse.
void Hud_CreateKillBadge();
SceneObject* Hud_CreateTargetBar();
void World_ResetIdleTimer();
void Hud_PumpNoticeQueue();
void Hud_PumpCharacterNoticeQueue();
// 1 when a screenshot was saved (the base name then names it).
std::int32_t Win_Util_TakeScreenshot(char* base);
void Win_Util_AdvancePulse();

// World messages: connection loss and the minimap.
void Net_LoseConnection(std::int32_t reason);
void Minimap_EnterStage(std::int32_t stage);

// Menus.
SceneObject* Menu_Open(std::int32_t id, void* argument);

