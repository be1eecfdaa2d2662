#pragma once
// Character actions and death: the one entry through which the world messages, the orders and
// the movement change what a character shows. It picks the animation (an attack by the carried
// weapon), sets it on the sprite, moves the character's state machine, launches the projectile
// of ranged attacks, and plays a death with its dropped weapon and riderless horse.
//
// Action numbers: 0 stand, 4 hit reaction, 7 and 8 walk, 9 attack (resolved into 9-24 by the
// weapon), 16 turn, 21 and 22 ranged attacks, 25 and 26 cast, 27 and 28 death (28 mounted), 30
// another action. Main thread only.

#include <cstdint>

#include "client/world/character_motion.h"
#include "engine/objects/scene_object.h"

struct WorldCharacter;

// The item-record words the actions read. The client reads them from the item table
// (World_ReadActionItem); tests may put a reader of their own, and null restores the table's.
struct ActionItemInfo {
  std::uint32_t flags = 0;        // first flag word
  std::uint32_t flags2 = 0;       // second flag word
  std::uint8_t flagByte = 0;      // 0x10: no riderless horse
  std::int32_t horseCode = 0;     // the item's own horse code (0: the item code)
  std::int32_t colourTable = 0;   // 0: the default
  std::uint32_t effectBits = 0;
};
using ActionItemReader = bool (*)(std::int32_t code, ActionItemInfo* out);
void World_SetActionItemReader(ActionItemReader reader);
// The item table's reader: false for a code without an item record.
bool World_ReadActionItem(std::int32_t code, ActionItemInfo* out);

// Fields of a character object and its record that the actions keep (object data words are
// shared with the movement and the character objects).
namespace char_fields {
inline constexpr std::int32_t kFlagsWord = char_words::kFlags;                // character-flags word
inline constexpr std::int32_t kMoveWord = char_words::kMove;                  // start delay, leg kind
inline constexpr std::int32_t kAttackTargetWord = char_words::kAttackTarget;  // last attacked character
inline constexpr std::int32_t kWeaponOffset = 77;     // WorldCharacter u16: carried weapon item
inline constexpr std::int32_t kShotCodeOffset = 85;   // WorldCharacter u16: GenWeapon projectile number
inline constexpr std::int32_t kFacingOffset = 60;     // WorldCharacter byte: 1 or 5
inline constexpr std::uint32_t kFrozen = 0x400;       // object attribute: frozen
inline constexpr std::uint32_t kDestroyMark = 0x8000000;
inline constexpr std::uint32_t kRemovedFromTable = 0x200;  // record flag after a monster's death
}  // namespace char_fields

// Weapon kind 0..8 of an item code; 21 or 22 in `direct` for weapons that name their action.
std::int32_t World_WeaponKindOfItem(std::int32_t code, std::int32_t* direct);
// The attack table's candidate for a draw r of 0..799.
std::int32_t World_PickAttackAnimationFor(std::int32_t weaponKind, std::int32_t r);
std::int32_t World_PickAttackAnimation(std::int32_t weaponKind);

// Frame delay 0 means 4, -1 keeps the current delay; facing is the sprite's direction. 1 when
// the sprite took the action. Sprites whose records are not the world's (tools and engine
// tests without the world's record access) only get the sprite action.
std::int32_t World_SetCharacterAction(SceneObject* object, std::int32_t action, std::int32_t frameDelay,
                                      std::int32_t facing);
// The target the attack message named; the next attack action shoots at it, then forgets it.
void World_SetRecordedAttackTarget(ObjectHandle target);
// Lets the character sprites read and update the world's record layout (action, facing byte
// 60, mount, weapon, size); binding the first character object does this, once.
void World_InstallCharacterSpriteAccess();
bool World_IsCharacterSpriteAccessInstalled();
// The riderless horse of a dead rider: 1 when it runs.
std::int32_t World_RunDeadHorse(SceneObject* object, WorldCharacter* record);
