#pragma once
// Services of the engine and of the game's other subsystems that the script natives call,
// declared as their owners name and type them and defined in their owners' folders.

#include <cstdint>

#include "client/tables/client_utils.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/motion.h"
#include "engine/objects/scene_object.h"
#include "engine/objects/shape_scripts.h"
#include "engine/resource/level_files.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"

struct WorldCharacter;
struct ShapeImage;

// Motion, shape scripts, character sprites, the level camera and the client utilities are
// declared by their owners' headers (included above).

// The world size in pixels of the level loaded (0 without a world map).
inline std::int32_t Gfx_GetWorldWidth() { return Gfx_GetCameraLimits().worldW; }
inline std::int32_t Gfx_GetWorldHeight() { return Gfx_GetCameraLimits().worldH; }

// ---- game data tables (client/tables) ----
struct CharacterRecord;
std::int32_t Native_GetMagicCastAct(std::int32_t code);
std::int32_t Tbl_GetMountHeight(const WorldCharacter* record);
std::int32_t Tbl_GetCharacterDrawHeight(const WorldCharacter* record);
std::int32_t Tbl_IsNpcId(std::int32_t id);
std::int32_t Tbl_ParseValue(const char* text, std::int32_t defaultValue);
std::int32_t Tbl_GetStageMusic(std::int32_t stage);
const ShapeImage* Tbl_GetStageImage(std::int32_t stage);
std::int32_t Tbl_GetShuffleEntry(std::int32_t row, std::int32_t column);
const CharacterRecord* Tbl_GetCharacterRecord(std::int32_t code);

// ---- world scene (client/world) ----
SceneObject* World_CreateObjectIfFree(std::int32_t x, std::int32_t y, std::int32_t definition, std::int32_t front,
                                      std::int32_t limit);
SceneObject* World_CreateScriptObject(std::int32_t x, std::int32_t y, std::int32_t height, const char* procedure,
                                      std::int32_t score, std::int32_t hitPoints);
void World_SetObjectPicture(SceneObject* object, const char* text, std::int32_t asText);
SceneObject* World_ShowNoticeBox(std::int32_t x, std::int32_t y, const char* text, SceneObject* owner, std::int32_t a,
                                 std::int32_t b, std::int32_t parameter);
SceneObject* World_CreateDigitsObject(std::int32_t style, std::int32_t x, std::int32_t y, std::int32_t height,
                                      std::int32_t xOffset, std::int32_t plane, const char* text);
std::int32_t World_GetPlayerId();
ObjectHandle World_GetPlayerHandle();
std::int32_t World_SetCharacterAction(SceneObject* sprite, std::int32_t action, std::int32_t direction,
                                      std::int32_t parameter);
std::int32_t World_CenterCamera(SceneObject* object, std::int32_t mode);
std::int32_t World_CenterCameraAt(std::int32_t x, std::int32_t y, std::int32_t mode);
const char* World_GetCharacterSound(SceneObject* object, std::int32_t kind);
void* World_FindSoldierByObject(SceneObject* object, std::int32_t* index);
SceneObject* World_FindCharacterObject(std::int32_t id);
std::int32_t World_GetStageCode();
std::int32_t World_GetStageEntry();
void World_TextLabelProc(SceneObject* object, std::int32_t flags);
std::int32_t World_PictureProc(SceneObject* object, std::int32_t flags);
std::int32_t Win_View_StartFadeOut(std::int32_t framesPerStep);
std::int32_t Win_View_StartFadeIn(std::int32_t framesPerStep);
std::int32_t Win_View_GetCameraX();
std::int32_t Win_View_GetCameraY();
void Win_Chat_ShowSystemMessage(const char* text);
void Win_Chat_ShowSystemMessageId(std::int32_t id);
std::int32_t Native_ShowSystemMessageFormat(const char* format, std::int32_t id1, std::int32_t id2, std::int32_t id3,
                                            std::int32_t id4);
void Native_ShakeScreen(std::int32_t stepX, std::int32_t stepY, std::int32_t amplitude, std::int32_t parameter);
// The screen-shake offsets of the last step.
void Native_GetShakeOffsets(std::int32_t* x, std::int32_t* y);
std::int32_t Native_IsCountdownExpired();
std::int32_t Native_StepCountdown();
std::int32_t Native_AlwaysOne();
std::int32_t Native_FloatToFixed(std::uint32_t bits);
float Native_FixedToFloat(std::int32_t value);
void Path_MarkCharacter(SceneObject* object);
std::int32_t Path_TestCharacter(SceneObject* object);
const char* Win_Util_ResolveDataPath(const char* relative);
std::int32_t State_GetPlayerLevel();

// ---- pre-game screens (client/pregame) ----
extern char Login_AccountText[24];
extern char Login_PasswordText[24];

// ---- game assistant (client/assistant) ----
void Assist_Init();
