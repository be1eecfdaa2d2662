#pragma once
// The relation test: whether one character (the actor, usually the player or one of the
// player's soldiers) may do a kind of action to another (the target). It reads the two world
// records, the player-killing mode bits, the stage's mode and flags, soldier ownership and the
// party and army data of the game state, and changes nothing. Main thread only.
//
//   Tbl_CheckRelation(player, monster, kRelationHostile, pkMode, 0, stage)  -> 1 or 0

#include <cstdint>

struct StageRecord;
struct WorldCharacter;

enum RelationKind : std::int32_t {
  kRelationHostile = 0,     // attack
  kRelationSelf = 1,        // the actor itself only
  kRelationFriendly = 2,    // help
  kRelationNever = 3,
  kRelationCommand = 4,     // command a soldier
  kRelationParty = 5,       // party membership
  kRelationPartyOn = 6,     // the party switch
  kRelationPartyListed = 7, // listed among the party entries
  kRelationPartner = 8,     // the own record names a partner
  kRelationOwnSoldier = 9,
};

// Bit 31 of `mode`: hostile acts on force-pk stages succeed. Bits 0..1: the player-killing
// mode (0 off). `option` 1 keeps monsters of the second kind out of hostile acts in war stages.
std::int32_t Tbl_CheckRelation(const WorldCharacter* actor, const WorldCharacter* target, std::int32_t kind,
                               std::int32_t mode, std::int32_t option, std::int32_t stage);
// Whether x lies in the stage's player-killing ground by its pk range or its stage mode.
std::int32_t Tbl_InPkZoneByKind(std::int32_t x, const StageRecord* stage);
