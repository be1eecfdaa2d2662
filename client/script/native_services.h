#pragma once
// Services of the engine and of the game's other subsystems that the script natives call,
// declared as their owners name and type them. Those not built yet have weak least forms in
// their owners' folders (*_standin.cpp) that the real definitions replace at link time.

#include <cstdint>

#include "engine/objects/scene_object.h"

struct WorldCharacter;
struct ShapeImage;

// ---- motion and animation (engine/objects) ----
std::int32_t Obj_SetMotionVector(SceneObject* obj, std::int32_t direction, std::int32_t speed);
std::int32_t Obj_StartGlide(SceneObject* obj, std::int32_t targetX, std::int32_t targetY, std::int32_t maxSpeed,
                            std::int32_t shift);
std::int32_t Obj_StartHoming(SceneObject* obj, SceneObject* target, std::int32_t speed, std::int32_t direction,
                             std::int32_t turnLimit, std::int32_t period);
std::int32_t Obj_SetSpeedRampUp(SceneObject* obj, std::int32_t step, std::int32_t limit);
std::int32_t Obj_SetSpeedRampDown(SceneObject* obj, std::int32_t step, std::int32_t limit);
std::int32_t Obj_SetMoveX(SceneObject* obj, std::int32_t step, std::int32_t limit);
std::int32_t Obj_SetMoveY(SceneObject* obj, std::int32_t step, std::int32_t limit);
std::int32_t Obj_SetMoveZ(SceneObject* obj, std::int32_t step, std::int32_t limit);
std::int32_t Obj_StartOrbit(SceneObject* obj, std::int32_t radius, std::int32_t angle, std::int32_t step);
std::int32_t Obj_StartZoomIn(SceneObject* obj, std::int32_t start, std::int32_t step, std::int32_t target);
std::int32_t Obj_StartZoomOut(SceneObject* obj, std::int32_t start, std::int32_t step, std::int32_t target);
std::int32_t Obj_StartZoomTo(SceneObject* obj, std::int32_t start, std::int32_t step, std::int32_t frames);
std::int32_t Obj_IsZooming(SceneObject* obj);
void Obj_AnimLoop(SceneObject* obj);
void Obj_AnimPingPong(SceneObject* obj);
void Obj_AnimLoopBackward(SceneObject* obj);
void Obj_AnimOnce(SceneObject* obj);
void Obj_AnimOnceBackward(SceneObject* obj);
void Obj_SetSpeed(SceneObject* obj, std::int32_t speed);
std::int32_t Obj_SetDirection(SceneObject* obj, std::int32_t direction);
std::int32_t Obj_SetOrbitRadius(SceneObject* obj, std::int32_t radius);
std::int32_t Obj_SetOrbitShift(SceneObject* obj, std::int32_t shiftX, std::int32_t shiftY);
std::int32_t Obj_SetOrbitAngle(SceneObject* obj, std::int32_t angle);
std::int32_t Obj_SetOrbitSpeed(SceneObject* obj, std::int32_t step);
std::int32_t Obj_AddOrbitSpeed(SceneObject* obj, std::int32_t delta);
std::int32_t Obj_UpdateVelocity(SceneObject* obj);
std::int32_t Obj_UpdateVelocityXY(SceneObject* obj);
std::int32_t Obj_PlaceOnOrbit(SceneObject* obj, std::int32_t radius, std::int32_t angle);
void Obj_SetBasePosition(SceneObject* obj, std::int32_t x, std::int32_t y);
std::int32_t Obj_MoveBasePosition(SceneObject* obj, std::int32_t dx, std::int32_t dy);
std::int32_t Obj_GetSpeed(SceneObject* obj);
std::int32_t Obj_GetDirection(SceneObject* obj);
std::int32_t Obj_GetOrbitRadius(SceneObject* obj);
std::int32_t Obj_GetOrbitAngle(SceneObject* obj);
std::int32_t Obj_IsNotGliding(SceneObject* obj);
void Obj_SetInvisible(SceneObject* obj, std::int32_t on);
// The velocity record is four words: vx, x fraction, vy, y fraction.
void Obj_ClearVector(std::int32_t* velocity);
std::int32_t Obj_GlideToward(std::int32_t* velocity, std::int32_t x, std::int32_t y, std::int32_t targetX,
                             std::int32_t targetY, std::int32_t maxSpeed, std::int32_t shift, std::int32_t* nx,
                             std::int32_t* ny);
void Obj_SetMotion3D(SceneObject* obj, std::int32_t direction, std::int32_t speed, std::int32_t elevation);
void Obj_AimAt3D(SceneObject* obj, std::int32_t targetX, std::int32_t targetY, std::int32_t targetHeight,
                 std::int32_t speed);
std::int32_t Obj_StartGlide3D(SceneObject* obj, std::int32_t targetX, std::int32_t targetY,
                              std::int32_t targetHeight, std::int32_t maxSpeed, std::int32_t shift);
std::int32_t Obj_StartHoming3D(SceneObject* obj, SceneObject* target, std::int32_t speed, std::int32_t angle,
                               std::int32_t turnLimit, std::int32_t reserved, std::int32_t period);
std::int32_t Obj_SetElevation(SceneObject* obj, std::int32_t elevation);
void Obj_UpdateVelocity3D(SceneObject* obj);
void Obj_SetAnimation(SceneObject* obj, std::int32_t shape, std::int32_t count, std::int32_t delay);
std::int32_t Obj_Direction256(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
std::int32_t Obj_MirrorDirectionVertical(std::int32_t direction);
std::int32_t Obj_MirrorDirectionHorizontal(std::int32_t direction);
std::int32_t Obj_TurnToward(std::int32_t current, std::int32_t target, std::int32_t limit);
std::int32_t Obj_InCircle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t r);
std::int32_t Obj_InDiamond(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t r);
std::int32_t Obj_Distance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
std::int32_t Obj_AddCapped(std::int32_t a, std::int32_t b, std::int32_t limit);
std::int32_t Obj_SubFloored(std::int32_t a, std::int32_t b, std::int32_t limit);
void Obj_PolarToXY(std::int32_t distance, std::int32_t direction, std::int32_t* dx, std::int32_t* dy);
void Obj_PolarToXYZ(std::int32_t distance, std::int32_t direction, std::int32_t elevation, std::int32_t* dx,
                    std::int32_t* dy, std::int32_t* dz);

// ---- shape-table scripts and character sprites (engine/objects) ----
std::int32_t Shape_StepAnimation(SceneObject* obj);
std::int32_t Shape_StepAnimationChain(SceneObject* obj);
const std::int32_t* Shape_StartScript(SceneObject* obj, std::int32_t n, std::int32_t direction);
SceneObject* Shape_CopyAnimation(SceneObject* source, SceneObject* destination);
std::int32_t Shape_GetScriptEntry(std::int32_t n, std::int32_t* first, std::int32_t* framesPerDirection,
                                  std::int32_t* directions);
WorldCharacter* Shape_GetSpriteOwner(SceneObject* sprite);
std::int32_t Shape_GetSpriteAction(SceneObject* sprite);

// ---- level and camera (engine/resource) ----
void Gfx_SetCamera(std::int32_t x, std::int32_t y);
std::int32_t Gfx_GetWorldWidth();
std::int32_t Gfx_GetWorldHeight();

// ---- client utilities (client/shell) ----
std::int32_t App_RandomRange(std::int32_t low, std::int32_t high);
std::int32_t App_RandomSpread(std::int32_t a, std::int32_t b);
std::int32_t App_RandomTwoHalves(std::int32_t low, std::int32_t high);

// ---- game data tables (client/tables) ----
struct CharacterRecord;
struct ItemRecord;
std::int32_t Tbl_GetMagicAttribute(std::int32_t code);
std::int32_t Native_GetMagicCastAct(std::int32_t code);
std::int32_t Tbl_GetMountHeight(const WorldCharacter* record);
std::int32_t Tbl_GetCharacterDrawHeight(const WorldCharacter* record);
std::int32_t Tbl_IsNpcId(std::int32_t id);
std::int32_t Tbl_ParseValue(const char* text);
std::int32_t Tbl_GetStageMusic(std::int32_t stage);
const ShapeImage* Tbl_GetStageImage(std::int32_t stage);
std::int32_t Tbl_GetShuffleEntry(std::int32_t row, std::int32_t column);
const CharacterRecord* Tbl_GetCharacterRecord(std::int32_t code);
const ItemRecord* Tbl_GetItemRecord(std::int32_t code);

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
std::int32_t Cfg_GetDamageNumberOption();

// ---- pre-game screens (client/pregame) ----
extern char Login_AccountText[24];
extern char Login_PasswordText[24];

// ---- game assistant (client/assistant) ----
void Assist_Init();
