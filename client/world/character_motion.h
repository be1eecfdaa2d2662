#pragma once
// Character objects' own words and their movement.
//
// Every character object carries, beside its scene-object record, the words the world keeps for
// it. The words that the movement, the orders, the actions, the creation and the drawing all
// read and write live in the object's own data words, once each: the state word (word 0), the
// character-flags word with the turn counter in its low half (word 4), the move word with the
// start delay in its low half and the leg kind in its high half (word 5), the attack-target
// handle (word 6) and the effect-script counter (word 7). The rest (slot of its game-state
// record, owner id, talk flag, the leg's points, velocities and the action countdown) lives in
// a table indexed by the object's pool slot; binding a character resets both.
//
// Characters move in straight legs: the server (or the own orders) gives a leg from a start to a
// target with a speed (pixels per frame = speed / 20), and the object walks it frame by frame
// with a 16.16 velocity, lifting its footprint from the walk grid and putting it back at the new
// place. The character state word (the object's first data word: state << 16 | step) says what
// the character does; walking is state 20. Main thread only.

#include <cstdint>

#include "engine/objects/motion.h"
#include "client/tables/rules.h"
#include "engine/objects/scene_object.h"

struct WorldCharacter;

// The object data words that hold the shared character words.
namespace char_words {
inline constexpr std::int32_t kState = 0;         // state << 16 | step
inline constexpr std::int32_t kFlags = 4;         // character-flags word; low 16 bits: turn counter
inline constexpr std::int32_t kMove = 5;          // low 16 bits: start delay; high 16 bits: leg kind
inline constexpr std::int32_t kAttackTarget = 6;  // handle of the character it last attacked
inline constexpr std::int32_t kEffect = 7;        // effect-script counter (low), wrap (high)
}  // namespace char_words

// Bits of the character-flags word (the low 16 bits are the turn counter).
namespace charflag {
inline constexpr std::uint32_t kSpecial1 = 0x10000;
inline constexpr std::uint32_t kSpecial2 = 0x20000;
inline constexpr std::uint32_t kSpecial8 = 0x80000;
inline constexpr std::uint32_t kNeverPicked = 0x8000000;
inline constexpr std::uint32_t kNeverDrawn = 0x10000000;
inline constexpr std::uint32_t kCommitted = 0x20000000;  // the running walk or approach must finish
}  // namespace charflag

// Character states (high 16 bits of the state word).
namespace charstate {
inline constexpr std::int32_t kStand = 0;
inline constexpr std::int32_t kWalk = 20;
inline constexpr std::int32_t kDead = 30;
inline constexpr std::int32_t kAttackAction = 40;
inline constexpr std::int32_t kCastAction = 45;
inline constexpr std::int32_t kHit = 50;
inline constexpr std::int32_t kAttackOrder = 60;
inline constexpr std::int32_t kCastOrder = 70;
inline constexpr std::int32_t kSoldierWait = 98;
inline constexpr std::int32_t kAttackSent = 99;
inline constexpr std::int32_t kCastSent = 100;
}  // namespace charstate

// Leg kinds.
inline constexpr std::int32_t kLegWalk = 0;
inline constexpr std::int32_t kLegPush = 2;

inline constexpr std::int32_t kMaxActionCountdown = 36000;
// A character this far off its announced leg jumps to the leg's start.
inline constexpr std::int32_t kLegJumpDistance = 1280;

// The character's own words that no other part reads through the object (the shared ones are
// in the data words above).
struct CharacterFields {
  std::int32_t slotId = 0;       // game-state slot id (index | serial << 16)
  std::int32_t owner = 0;        // the character id
  ObjectHandle ownHandle = 0;
  std::int32_t talkFlag = 0;     // 1: talked to rather than attacked
  std::int32_t legStartX = 0, legStartY = 0;
  std::int32_t legTargetX = 0, legTargetY = 0;
  std::uint16_t legFrames = 0;
  std::uint16_t speed = 0;
  std::uint16_t pushFrames = 0;  // frames a dead body has been pushed
  MotionVector velocity{};
  MotionVector pushVelocity{};
  std::int32_t actionCountdown = 0;
  std::int32_t actionCountdownStart = 0;
  std::int32_t projection = 0;   // ground projection word
  std::int32_t hitWidth = 32;    // sprite width the hit box is built from
  // The screen rectangle of the player's name label as last drawn; the pointer picks the player
  // there too, since the label floats above the figure's own box.
  bool labelShown = false;
  std::int32_t labelX1 = 0, labelY1 = 0, labelX2 = 0, labelY2 = 0;
};

// The character-flags word (charflag bits; 0 for null).
std::uint32_t World_GetCharacterFlags(const SceneObject* object);
void World_SetCharacterFlags(SceneObject* object, std::uint32_t flags);
void World_AddCharacterFlags(SceneObject* object, std::uint32_t bits);
void World_ClearCharacterFlags(SceneObject* object, std::uint32_t bits);
// The turn counter: frames of turning left before a mounted attack faces its target.
std::int32_t World_GetTurnCounter(const SceneObject* object);
void World_SetTurnCounter(SceneObject* object, std::int32_t frames);
// Frames before the walk animation turns to its real facing (a mounted start).
std::int32_t World_GetStartDelay(const SceneObject* object);
void World_SetStartDelay(SceneObject* object, std::int32_t frames);
// The kind of the leg the character walks (kLegWalk, kLegPush, others).
std::int32_t World_GetLegKind(const SceneObject* object);
void World_SetLegKind(SceneObject* object, std::int32_t kind);

// The entry of a live object (null for null or a stale object).
CharacterFields* World_GetCharacterFields(SceneObject* object);
// Clears the entry of an object and its shared character words (binding starts from here).
void World_ResetCharacterFields(SceneObject* object);
// Drops every entry (scene start, tests).
void World_ClearAllCharacterFields();

// State word helpers.
std::int32_t World_GetCharacterState(const SceneObject* object);
std::int32_t World_GetCharacterStep(const SceneObject* object);
void World_SetStateWord(SceneObject* object, std::int32_t state, std::int32_t step);
void World_SetCharacterStep(SceneObject* object, std::int32_t step);

// Position: the object's base position (world pixels).
std::int32_t World_PosX(const SceneObject* object);
std::int32_t World_PosY(const SceneObject* object);
void World_SetPos(SceneObject* object, std::int32_t x, std::int32_t y);

// A walk announced by the server: leg from (fromX, fromY) to (toX, toY).
void World_StartWalk(SceneObject* object, std::int32_t fromX, std::int32_t fromY, std::int32_t toX,
                     std::int32_t toY, std::int32_t kind, std::int32_t speed);
// The state change rules; state 20 may turn into an order's approach instead.
std::int32_t World_SetCharacterState(SceneObject* object, std::int32_t state);
// 1 when the leg has frames to walk, 2 when there is nothing to walk.
std::int32_t World_PrepareWalk(SceneObject* object, std::int32_t push);
// One frame of the leg; 1 when the leg ended this frame.
std::int32_t World_StepWalk(SceneObject* object, std::int32_t push);
// The speed class (animation frame delay) of a leg speed: 4 below 140, 3, 2 and 1 from 260.
std::int32_t World_SpeedClass(std::int32_t speed);

void World_SetCharacterPosition(SceneObject* object, std::int32_t x, std::int32_t y);
void World_PlaceCharacterAt(SceneObject* object, std::int32_t x, std::int32_t y);
void World_SetActionCountdown(SceneObject* object, std::int32_t frames);
// The own object's when null; 0 without an object.
std::int32_t World_GetActionCountdown(SceneObject* object);
void World_InitCharacterMotion(SceneObject* object);

// The cell to approach a target from: 1 with the cell's pixel in cell[0], cell[1], or 0.
std::int32_t World_FindApproachCell(SceneObject* own, SceneObject* target, std::int32_t targetX,
                                    std::int32_t targetY, std::int32_t kind, std::int32_t range,
                                    std::int32_t ownSize, std::int32_t targetSize, std::int32_t* cell);

// Soldier side of the orders.
std::int32_t World_SetSoldierOrderState(SceneObject* object, std::int32_t kind);

// The own character's id when the point (snapped to its tile centre) lies in its hit box grown
// by 16 pixels; 0 otherwise.
std::int32_t World_OwnCharacterAt(std::int32_t x, std::int32_t y, SceneObject** object);
// The hit box from the position and the sprite width (the object's collision words).
void World_UpdateHitBox(SceneObject* object, std::int32_t extra);

// Footprint width (walk cells) of a character record.
std::int32_t World_FootprintWidth(const WorldCharacter* record);
