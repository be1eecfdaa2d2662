#pragma once
// The script host: sets the VM up at boot with the archive file callbacks, registers the
// client's natives 1..450 under their numbers, and keeps what the natives hand to scripts as
// 32-bit words (object handles, host blocks, sound and hit-rectangle handles). Main thread
// only; natives run inside the VM's step of the frame loop.
//
// Scripts may come from the game server, so the host trusts nothing they pass: an object
// handle is resolved before use (a stale one gives the native's default), an "address" must
// fall inside a block the host handed out (others are refused: reads give 0, writes change
// nothing), a file name must stay inside the game directory or the archives, and no script
// text is ever used as a format.

#include <cstdint>
#include <span>

#include "client/script/script_vm.h"
#include "engine/objects/scene_object.h"

struct WorldCharacter;

// One catalogue row: the number scripts call, the function, the catalogue name.
struct NativeRow {
  std::int32_t number;
  NativeFunction function;
  const char* name;
};

// ---- boot ----

// Installs the archive-aware file callbacks, resets the VM, registers the client's natives
// and starts the assistant (which registers natives 500..780).
void Script_InitHost();
// The loose file in the start-up folder when it exists, else the same path in the archives.
// Refuses (-1) names that leave the game directory (absolute, drive, "..").
std::int32_t Script_OpenFileCallback(const char* name, std::int32_t mode);
// Clears the native table, then registers every catalogue row (numbers without a row keep the
// default native).
void Native_RegisterAll();
// Every row Native_RegisterAll registers, in family order (for tools and diagnostics).
std::span<const NativeRow> Native_GetRegisteredRows();
std::int32_t Native_LoadScriptFile(const char* name);
void Native_UnloadScriptFile(std::int32_t slot);
void Native_SaveScriptState(ScriptSaveCallback callback, void* user);
bool Native_RestoreScriptState(const std::uint8_t* block, std::size_t size);

// ---- objects ----

// The live object of a handle, or null.
SceneObject* Native_HandleObject(ObjectHandle handle);
// The same, but null unless the object's process code is 21, 22 or 23 (a character sprite).
SceneObject* Native_GetCharacterObject(ObjectHandle handle);
// Handle of a live object, 0 for null.
ObjectHandle Native_ObjectHandle(const SceneObject* object);

// ---- paths named by scripts ----

// True for a relative path that stays inside the game directory (or an "@:"/"#:" archive
// path that stays inside the archives): no leading separator, no drive, no ".." part.
bool Native_IsSafeScriptPath(const char* name);

// ---- running magic effects ----

void Native_CountMagicEffect();
std::int32_t Native_GetMagicEffectCount();
void Native_EndMagicEffect();
void Native_ResetMagicEffects();

// ---- the engine's shared text buffer (natives 80 and 374; the next such call overwrites) ----

inline constexpr std::size_t kNativeTextBufferBytes = 1024;
char* Native_SharedTextBuffer();

// ---- handles for host values that are pointers in this process ----

// Sound buffers handed to scripts by the sound natives: a 32-bit handle (0 = none). A handle
// outlives its slot only until 256 newer sounds were handed out.
std::uint32_t Native_SoundHandle(void* sound);
void* Native_SoundFromHandle(std::uint32_t handle);
// Hit-rectangle entries of this frame: a 32-bit handle checked against the entry it was made
// for (same owner and rectangle), 0 = none.
struct HitRect;
std::uint32_t Native_HitHandle(HitRect* hit);
HitRect* Native_HitFromHandle(std::uint32_t handle);
void Native_ForgetHit(std::uint32_t handle);
// Forgets every sound, hit and pair handle (scene reset, tests).
void Native_ResetHostHandles();

// ---- host blocks (the "address" natives) ----

// Bytes [base + offset, base + offset + count) when they lie inside the one block `base`
// points into; null otherwise (an offset never reaches a neighbouring block).
std::uint8_t* Native_BlockAt(std::uint32_t base, std::int64_t offset, std::uint32_t count);
// Number of pair records still allocated (for leak checks).
std::int32_t Native_LivePairCount();

// ---- natives other parts of the client call directly ----

std::int32_t Native_CosOf(std::int32_t direction);
std::int32_t Native_SinOf(std::int32_t direction);
intptr_t Native_DrawSprite(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t shape, std::int32_t plane,
                           std::uint32_t colour, std::int32_t zoomX, std::int32_t zoomY, std::int32_t clipX1,
                           std::int32_t clipY1, std::int32_t clipX2, std::int32_t clipY2);
intptr_t Native_DrawSpriteStageBlend(std::uint32_t flags, std::int32_t x, std::int32_t y, std::int32_t shape,
                                     std::int32_t plane, std::uint32_t colour, std::int32_t clipX1,
                                     std::int32_t clipY1, std::int32_t clipX2, std::int32_t clipY2,
                                     std::int32_t blend);
std::int32_t Native_SetTextLabel(ObjectHandle h, std::int32_t small, std::int32_t x, std::int32_t y,
                                 std::int32_t textId, std::int32_t colour, std::int32_t spacing, std::int32_t mode,
                                 std::int32_t boxWidth);
ObjectHandle Native_CreateTextLabel(std::int32_t small, std::int32_t x, std::int32_t y, std::int32_t plane,
                                    std::int32_t textId, std::int32_t colour, std::int32_t spacing,
                                    std::int32_t mode, std::int32_t boxWidth);
SceneObject* Native_ShowTextBox(std::int32_t textId, std::int32_t parameter);
ObjectHandle Native_CreateTextObject(std::int32_t x, std::int32_t y, const char* text, std::int32_t asText,
                                     std::int32_t plane);
void Native_DestroyObject(ObjectHandle h);
void Native_SetObjectPicture(ObjectHandle h, const char* text, std::int32_t asText);
void Native_GetObjectSize(ObjectHandle h, std::int32_t* width, std::int32_t* height);
void Native_MoveTextObject(ObjectHandle h, std::int32_t x, std::int32_t y);

std::int32_t Native_SelectFrames(ObjectHandle h, std::int32_t offset, std::int32_t count);
std::int32_t Native_RandomFrame(ObjectHandle h);
std::int32_t Native_SkipRandomFrames(ObjectHandle h);
std::int32_t Native_SetDirectionFrames(ObjectHandle h, std::int32_t direction, std::int32_t layout,
                                       std::int32_t first, std::int32_t perDirection);
std::int32_t Native_SetDirectionFramesScaled(ObjectHandle h, std::int32_t scaleDirection, std::int32_t direction,
                                             std::int32_t layout, std::int32_t first, std::int32_t perDirection);
ObjectHandle Native_SpawnScriptObject(std::int32_t x, std::int32_t y, std::int32_t height, const char* procedure,
                                      std::int32_t score, std::int32_t hitPoints, const char* pattern,
                                      std::int32_t count, std::int32_t delay, std::int32_t shapeScript);
void Native_DestroyScriptObject(ObjectHandle owner, ObjectHandle h);
void Native_DestroyScriptObjectPtr(SceneObject* owner, SceneObject* object);
void Native_DestroyChain(ObjectHandle owner, ObjectHandle h);
void Native_DestroyChainPtr(SceneObject* owner, SceneObject* object);
std::int32_t Native_GetTranslucency(ObjectHandle h);
void Native_SetTranslucency(ObjectHandle h, std::int32_t level);

SceneObject* Native_ShowDamageNumber(ObjectHandle h, std::int32_t amount, std::int32_t flags);
SceneObject* Native_ShowDamageNumberIfEnabled(std::int32_t attackerId, std::int32_t targetId, ObjectHandle h,
                                              std::int32_t amount, std::int32_t flags);
void Native_PlayStepSound(ObjectHandle h);
std::int32_t Native_ZoomAnchorY(ObjectHandle h, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
std::int32_t Native_MoveCharacter(ObjectHandle h, std::int32_t x, std::int32_t y);
std::int32_t Native_GetCharacterDrawHeight(ObjectHandle h);

std::int32_t Native_SendLogin(std::int32_t version1, std::int32_t version2, std::int32_t version3,
                              std::int32_t version4, std::int32_t value, std::uint32_t serial);
std::int32_t Native_SendAttack(std::int32_t target, std::int32_t value);
std::int32_t Native_SendCast(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                             std::int32_t f);
std::int32_t Native_SendPing(std::uint32_t high, std::uint32_t low);
std::int32_t Native_SendWalk(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
std::int32_t Native_PlayMusic(std::int32_t track, std::int32_t loop, std::int32_t crossfade);
std::int32_t Native_PlayStageMusic(std::int32_t stage, std::int32_t loop, std::int32_t crossfade);
// The account typed on the login screen (native 450); the password is never offered.
const char* Native_AccountTextAddress();

// ---- the catalogue by family (each answers its rows) ----

std::span<const NativeRow> Native_MotionRows();
std::span<const NativeRow> Native_ObjectRows();
std::span<const NativeRow> Native_DrawRows();
std::span<const NativeRow> Native_StateRows();
std::span<const NativeRow> Native_CharacterRows();
std::span<const NativeRow> Native_MessageRows();

// Shorthands for the rows.
#define QV_NATIVE [](const NativeArgs& a [[maybe_unused]]) -> NativeResult
