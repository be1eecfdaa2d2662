// Character actions, projectiles and death (see character_actions.h).

#include "client/world/character_actions.h"

#include <cstdio>
#include <cstring>

#include "client/script/script_vm.h"
#include "client/tables/client_utils.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/record_accessors.h"
#include "client/world/character_table.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Carries out a character's change of action: it picks the animation, sets the character state and
// starts what follows from it, such as a projectile or a death. World_SetCharacterAction is the
// centre; an attack goes on to LaunchProjectile and a death to Die, which ends by letting the
// mount run off through World_RunDeadHorse. Projectiles and the running horse are handed to script
// procedures. The calls share an item reader, which supplies the item flags, and a recorded attack
// target that the next launch uses up.
std::int32_t World_SetCharacterState(SceneObject* object, std::int32_t state);
std::int32_t Tbl_GetMountHeight(const WorldCharacter* record);
std::int32_t Tbl_GetCharacterDrawHeight(const WorldCharacter* record);
SceneObject* World_CreateScriptObject(std::int32_t x, std::int32_t y, std::int32_t height, const char* procedure,
                                      std::int32_t score, std::int32_t hitPoints);

namespace {

using namespace char_fields;

// The row is the weapon kind 0..8, the column the band the random value falls in. The entries are
// action numbers.
constexpr std::int32_t kAttackTable[9][4] = {
    {10, 9, 12, 13}, {12, 9, 10, 12}, {10, 11, 12, 13}, {11, 9, 12, 13}, {24, 9, 12, 13},
    {9, 13, 15, 21}, {9, 10, 13, 14}, {22, 23, 19, 12}, {9, 14, 20, 21},
};

struct ActionState {
  ActionItemReader reader = World_ReadActionItem;
  // 0 means no recorded target; the launch then uses the one stored in the object's data.
  ObjectHandle recordedTarget = 0;
};
ActionState g_act;

// The output is cleared first, so after a failed lookup by code 0 or a missing reader it holds no
// old flags.
bool ItemInfo(std::int32_t code, ActionItemInfo* out) {
  *out = ActionItemInfo{};
  return code != 0 && g_act.reader != nullptr && g_act.reader(code, out);
}

// Reads a field by byte offset; the copy avoids an unaligned access. The offset must lie inside
// the record.
std::uint16_t Rd16(const WorldCharacter* r, std::int32_t at) {
  std::uint16_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(r) + at, 2);
  return v;
}
std::uint8_t& Facing(WorldCharacter* r) { return reinterpret_cast<std::uint8_t*>(r)[kFacingOffset]; }

bool IsMonster(const WorldCharacter* r) { return r->bodyCode != 0 && r->transformCode == 0; }
// The exact opposite of IsMonster: a character with a body code counts as player-like while it is
// transformed.
bool PlayerLike(const WorldCharacter* r) { return r->bodyCode == 0 || r->transformCode != 0; }

// The mount a character rides: its record's, or for a monster the horse item of its character
// record (monsters carry no mount of their own in the record the server sends).
std::int32_t MountItemOf(const WorldCharacter* r) {
  if (r->mountItem != 0 || !IsMonster(r)) return r->mountItem;
  const CharacterRecord* c = Tbl_GetCharacterRecord(r->scaleCode != 0 ? r->scaleCode : r->bodyCode);
  return c != nullptr ? c->equip[kEquipHorse] : 0;
}


// The result is 16.16 fixed point: no scale code gives 65536, full size, and 150 gives 98304, one
// and a half times.
std::int32_t SizeScale(const WorldCharacter* r) { return r->scaleCode != 0 ? r->scaleCode * 65536 / 100 : 65536; }

void LaunchProjectile(SceneObject* o, WorldCharacter* r) {
  // A recorded target wins over the object's own. It is written back to the object and cleared
  // before the weapon is examined, so it is used up even when nothing is shot.
  ObjectHandle target = g_act.recordedTarget != 0 ? g_act.recordedTarget : static_cast<ObjectHandle>(o->data[kAttackTargetWord]);
  o->data[kAttackTargetWord] = static_cast<std::int32_t>(target);
  g_act.recordedTarget = 0;
  const std::int32_t weapon = Rd16(r, kWeaponOffset);
  ActionItemInfo item;
  if (!ItemInfo(weapon, &item)) return;
  std::int32_t shape = 0;
  std::uint32_t kind = 0;
  // The first matching flag decides both the shape and the kind given to the script. Two of the
  // cases pass the weapon code itself as the shape, the middle one a looked-up picture id.
  if (item.flags & 0x4000000u) {
    shape = weapon;
    kind = 0x4000000u;
  } else if (item.flags & 0x2000000u) {
    char name[64];
    std::snprintf(name, sizeof name, "Shape\\GenWeapon\\%04d\\z0001.shp", Rd16(r, kShotCodeOffset) % 10000);
    const ShapeId id = Shape_LookupName(name);
    // A missing picture becomes shape 0 and the script is still called.
    shape = id < 0 ? 0 : id;
    kind = 0x2000000u;
  } else if (item.flags2 & 0x10000u) {
    shape = weapon;
    kind = 0x400000u;
  } else {
    return;  // a weapon without a projectile
  }
  const bool mounted = r->mountItem != 0;
  const std::int32_t height = mounted ? 145 - Tbl_GetMountHeight(r) : 98;
  Script_CallFunction(0, "scSys_WeaponShoot",
                      {static_cast<std::int32_t>(Obj_GetHandle(o)), static_cast<std::int32_t>(target), r->bodyCode, shape,
                       height, static_cast<std::int32_t>(kind), o->delayReload, mounted ? 1 : 0});
}

// Runs once the death animation is set. The order matters: the drop height is taken first, and a
// monster leaves the character table before the death script runs.
void Die(SceneObject* o, WorldCharacter* r) {
  const std::int32_t drop = Tbl_GetCharacterDrawHeight(r) - Tbl_GetMountHeight(r);
  const bool monster = IsMonster(r);
  if (monster) {
    World_RemoveCharacterFromTable(r->id);
    r->stateFlags |= kRemovedFromTable;
  }
  const std::int32_t weapon = Rd16(r, kWeaponOffset);
  if (o->stateFlags & kObjFirstFrame) {
    o->baseHeight = -drop;  // it appeared already lying
  } else if (weapon != 0 && !(monster && MountItemOf(r) == 0)) {
    std::int32_t first = 0, count = 0;
    if (Shape_FindWeaponShapes(weapon, &first, &count) && count > 0) {
      if (SceneObject* e = World_CreateScriptObject(o->x, o->y, drop, "scSys_CharDead_Weapon", 0, 0)) {
        std::int32_t hotX = 0, hotY = 0, w = 0, h = 0;
        Shape_GetInfo(first, &hotX, &hotY, &w, &h);
        e->zoomX = e->zoomY = SizeScale(r);
        e->firstShapeId = e->shapeId = first;
        e->frameCount = static_cast<std::uint16_t>(count);
        // Half the weapon's width and the facing share one word: width 60 with facing 1 gives
        // 0x8000001E, with another facing 0x1E.
        e->data[1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(w / 2) | (Facing(r) == 1 ? 0x80000000u : 0u));
        e->flags |= 0x1000000u;
      }
    }
  }
  World_SetCharacterState(o, kCharStateDead);
  // These body codes are marked for destruction at once, with neither a death script nor a running
  // horse.
  if (r->bodyCode >= 986 && r->bodyCode <= 990) {
    o->stateFlags |= kDestroyMark;
    return;
  }
  Script_CallFunction(0, "scSys_CharacterDeadAct", {static_cast<std::int32_t>(Obj_GetHandle(o))});
  World_RunDeadHorse(o, r);
}

}  // namespace

// Null brings back the default reader.
void World_SetActionItemReader(ActionItemReader reader) { g_act.reader = reader ? reader : World_ReadActionItem; }
void World_SetRecordedAttackTarget(ObjectHandle target) { g_act.recordedTarget = target; }

// The tests run in order and the first match wins, flags2 before flags. Kinds run from 1 to 8;
// with 0, `direct` may instead receive a fixed action, 21 or 22, that bypasses the attack table.
// `direct` may be null.
std::int32_t World_WeaponKindOfItem(std::int32_t code, std::int32_t* direct) {
  if (direct) *direct = 0;
  ActionItemInfo item;
  if (!ItemInfo(code, &item)) return 0;
  if (item.flags2 & 0x10000u) return 5;
  if (item.flags2 & 0x20000u) return 6;
  if (item.flags2 & 0x40000u) return 7;
  if (item.flags2 & 0x80000u) return 8;
  if (item.flags & 0x1000000u) return (item.flags & 0x10000000u) ? 2 : 1;
  if (item.flags & 0x800000u) return 3;
  if (item.flags & 0x400000u) return 4;
  if (direct && (item.flags & 0x2000000u)) *direct = 21;
  else if (direct && (item.flags & 0x4000000u)) *direct = 22;
  return 0;
}

// Gives the same action for the same arguments; the random draw is made by the caller. A kind
// outside 0..8 uses row 0. Kind 5 with 650 falls in the third band and gives 15.
std::int32_t World_PickAttackAnimationFor(std::int32_t weaponKind, std::int32_t r) {
  if (weaponKind < 0 || weaponKind > 8) weaponKind = 0;
  const std::int32_t pick = r <= 500 ? 0 : r <= 600 ? 1 : r <= 700 ? 2 : 3;
  return kAttackTable[weaponKind][pick];
}

std::int32_t World_PickAttackAnimation(std::int32_t weaponKind) {
  return World_PickAttackAnimationFor(weaponKind, App_RandomRange(0, 799));
}

std::int32_t World_SetCharacterAction(SceneObject* o, std::int32_t action, std::int32_t frameDelay,
                                      std::int32_t facing) {
  if (o == nullptr) return 0;
  WorldCharacter* r = Shape_GetSpriteOwner(o);
  if (r == nullptr) return 0;
  // Without access to the character sprites, just the picture changes: no state, projectile or
  // death follows, and a facing outside 1..8 becomes 0.
  if (!World_IsCharacterSpriteAccessInstalled())
    return Shape_SetCharacterAction(o, action, facing >= 1 && facing <= 8 ? facing : 0);
  // Actions 27 and 28 are final: a character in either refuses every later action.
  if (r->action == 27 || r->action == 28) return 0;
  if ((o->stateFlags & kFrozen) && action != 27 && action != 28) return 0;

  // From here `action` may be replaced by the animation to show, while `requested` keeps the
  // caller's wish. The states and follow-ups below go by `requested`, so a mounted attack shown as
  // action 12 is still handled as 9.
  const std::int32_t requested = action;
  bool turning = false;
  if (action == 9 && r->mountItem != 0) {
    const std::int32_t weapon = Rd16(r, kWeaponOffset);
    std::int32_t direct = 0;
    const std::int32_t kind = World_WeaponKindOfItem(weapon, &direct);
    ActionItemInfo item;
    const bool known = ItemInfo(weapon, &item);
    action = direct != 0 ? direct : World_PickAttackAnimation(kind);
    // A rider attacking towards another side shows action 16 first. The turn counter is set to 2
    // unless a turn is already running. Weapons with a fixed action skip the turn.
    if (known && direct == 0 && facing != Facing(r)) {
      action = 16;
      facing = 0;
      if (World_GetTurnCounter(o) == 0) World_SetTurnCounter(o, 2);
      turning = true;
    }
  }
  if (!turning) {
    // Any action other than 16 and 0 ends a turn in progress.
    if (action != 16 && action != 0) World_SetTurnCounter(o, 0);
    if ((action == 25 || action == 26) && r->bodyCode != 0 && r->mountItem != 0) action = 26;
    // A monster's hit points are set to 0 with its death. A mounted one shows 28, but as
    // `requested` stays 27, Die still runs.
    if (action == 27 && IsMonster(r)) {
      o->hitPoints = 0;
      if (r->mountItem != 0) action = 28;
    }
  }
  // Set before the picture is tried, so an attack enters its state even when the sprite refuses
  // the animation.
  if (requested == 9) World_SetCharacterState(o, 40);

  if (!Shape_SetCharacterAction(o, action, facing)) {
    // The shot does not depend on the animation: a refused attack still launches, though the call
    // returns 0.
    if (requested == 9) LaunchProjectile(o, r);
    return 0;
  }
  if (PlayerLike(r) && requested != 7 && requested != 8) World_SetStartDelay(o, 0);
  // -1 leaves the frame timing alone and 0 means 4. This comes before the launch below, which
  // passes the reload value to the script.
  if (frameDelay != -1) {
    const std::int16_t d = static_cast<std::int16_t>(frameDelay == 0 ? 4 : frameDelay);
    o->delayCounter = o->delayReload = d;
  }
  switch (requested) {
    case 0:
      Shape_SelectWeaponFrames(o, r);
      World_SetCharacterState(o, 0);
      break;
    case 4: {
      if (World_GetUnitState(o) != 20) {
        World_SetCharacterState(o, 50);
      } else if (World_GetLegKind(o) == kLegPush) {
        Shape_SetCharacterAction(o, 4, 0);
      }
      break;
    }
    case 9: {
      if (PlayerLike(r) && r->mountItem == 0) {
        const std::int32_t kind = Shape_WeaponKind(Rd16(r, kWeaponOffset));
        // Each weapon kind has its own block of 8 attack frames: kind 3 starts 16 shapes further
        // on. This must follow Shape_SetCharacterAction, as it adjusts the shape that is then
        // current.
        if (kind > 1) o->firstShapeId += 8 * (kind - 1);
        o->framesLeft = 8;
        o->frameCount = 8;
      }
      World_SetCharacterState(o, 40);
      LaunchProjectile(o, r);
      break;
    }
    case 25:
    case 26:
      World_SetCharacterState(o, 45);
      break;
    case 27:
      Die(o, r);
      break;
    case 30:
      World_SetCharacterState(o, 81);
      break;
    default:
      if (requested >= 10 && requested <= 24) World_SetCharacterState(o, 80);
      break;
  }
  return 1;
}

// Returns 0 when there is no horse to show: no mount, an unknown item, one with flag 0x10, or no
// running pictures.
std::int32_t World_RunDeadHorse(SceneObject* o, WorldCharacter* r) {
  if (o == nullptr || r == nullptr) return 0;
  const std::int32_t mount = MountItemOf(r);
  if (mount == 0) return 0;
  ActionItemInfo item;
  if (!ItemInfo(mount, &item) || (item.flagByte & 0x10)) return 0;
  char pattern[80];
  std::int32_t runFirst = 0, runCount = 0;
  // The item's horse code is tried before the mount's own code; the first with running pictures
  // wins. Names use the last four digits, so 41207 looks in folder 1207.
  const std::int32_t codes[2] = {item.horseCode, mount};
  std::int32_t code = 0;
  for (std::int32_t c : codes) {
    if (c <= 0) continue;
    std::snprintf(pattern, sizeof pattern, "Shape\\Horse\\%04d\\R01\\r*.shp", c % 10000);
    if (Shape_FindByPrefix(pattern, &runFirst, &runCount) && runCount > 0) {
      code = c;
      break;
    }
  }
  if (code == 0) return 0;
  std::int32_t coverFirst = 0, coverCount = 0, extraFirst = 0, extraCount = 0, extraCoverFirst = 0,
               extraCoverCount = 0;
  std::snprintf(pattern, sizeof pattern, "Shape\\Horse\\%04d\\R01\\_cov\\r*.shp", code % 10000);
  Shape_FindByPrefix(pattern, &coverFirst, &coverCount);
  // The extra pictures are looked for on a random draw of 50 or less. Otherwise their counts reach
  // the script as 0.
  if (App_RandomRange(0, 100) <= 50) {
    std::snprintf(pattern, sizeof pattern, "Shape\\Horse\\%04d\\B06\\a*.shp", code % 10000);
    Shape_FindByPrefix(pattern, &extraFirst, &extraCount);
    std::snprintf(pattern, sizeof pattern, "Shape\\Horse\\%04d\\B06\\_cov\\a*.shp", code % 10000);
    Shape_FindByPrefix(pattern, &extraCoverFirst, &extraCoverCount);
  }
  Script_CallFunction(0, "scSys_DeadRunHorse",
                      {static_cast<std::int32_t>(Obj_GetHandle(o)), o->x, o->y, -Tbl_GetMountHeightOfItem(mount), runFirst, runCount,
                       coverFirst, coverCount, item.colourTable, Facing(r), r->side,
                       static_cast<std::int32_t>(item.effectBits & 0x6000000u), SizeScale(r), extraFirst, extraCount,
                       extraCoverFirst, extraCoverCount});
  return 1;
}
