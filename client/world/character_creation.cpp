// Character object creation (see character_creation.h).

#include "client/world/character_creation.h"

#include <cstring>

#include "client/tables/client_utils.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/game_state_calls.h"
#include "client/tables/character_records.h"
#include "client/world/character_actions.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/player_view.h"
#include "client/world/world_lookups.h"
#include "client/world/world_services.h"
#include "engine/objects/character_sprites.h"
#include "engine/objects/motion.h"
#include "engine/objects/object_pool.h"

// Turns server records into on-screen characters and answers lookups on them. Both create
// functions make a scene object, bind it to a game-state slot, copy the record in, then finish
// with sprite, name, appearance and footprint. That order matters: the name and appearance steps
// find the record through the sprite's owner, so they run after the sprite is bound. Destruction
// reads the record before giving the slot back and resets the object's fields last. The character
// table ties ids to object handles, and picking walks it to find who stands under a point.
const CharacterRecord* Tbl_GetCharacterRecord(std::int32_t code);

namespace {

// One mutable record stands in for every object that has no record, so a value written to it shows
// up for all of them until it is cleared. Code that must not write to it compares addresses.
WorldCharacter& EmptyRecord() {
  static WorldCharacter empty{};
  return empty;
}


// Only the low 16 bits count, so a process code with high bits set still passes.
bool IsCharacterProcess(std::int32_t code) {
  const std::int32_t c = code & 0xFFFF;
  return c == 21 || c == 22 || c == 23 || c == 28 || c == 29;
}

// Copies the server's record over a slot record, keeping the slot's object handle.
void CopyRecord(WorldCharacter* slot, const WorldCharacter* record) {
  // With no record the slot keeps what it holds; BindAndCopy still sets id, body code and action
  // afterwards.
  if (record == nullptr) return;
  // The slot's handle was stored at binding, before this copy, and the incoming record's handle
  // would overwrite it.
  const std::int32_t handle = slot->objectHandle;
  std::memcpy(slot, record, kCharacterRecordCopyBytes);
  slot->lastField = record->lastField;
  slot->objectHandle = handle;
}

// The text cut to `room` bytes without splitting a double-byte character.
std::size_t CutLength(const char* text, std::size_t room) {
  // Bytes 0x81 to 0xFE start a two-byte character. With room 3 and two such characters, the first
  // moves i to 2, the second would need 4, so the result is 2. A lead byte right before the
  // terminator is left out too.
  std::size_t i = 0;
  while (i < room && text[i] != '\0') {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t width = (c >= 0x81 && c <= 0xFE) ? 2 : 1;
    if (i + width > room || (width == 2 && text[i + 1] == '\0')) break;
    i += width;
  }
  return i;
}

}  // namespace

std::int32_t World_GetPlayerId() {
  const GameState* state = State_GetGameState();
  return state ? state->own.head.id : 0;
}

ObjectHandle World_GetPlayerHandle() {
  const GameState* state = State_GetGameState();
  return state ? static_cast<ObjectHandle>(state->own.head.objectHandle) : 0;
}

// Never returns null, even for a null object, so callers can read fields without a check.
WorldCharacter* World_GetCharacterInfo(SceneObject* object) {
  if (object != nullptr && IsCharacterProcess(object->processCode))
    if (WorldCharacter* r = Shape_GetSpriteOwner(object)) return r;
  return &EmptyRecord();
}

void World_ClearEmptyCharacterInfo() { EmptyRecord() = WorldCharacter{}; }

std::int32_t World_GetObjectOwner(SceneObject* object) {
  const CharacterFields* f = World_GetCharacterFields(object);
  return f ? f->owner : 0;
}

void World_SetObjectOwner(SceneObject* object, std::int32_t id) {
  if (CharacterFields* f = World_GetCharacterFields(object)) f->owner = id;
}

std::int32_t World_IsTalkNpc(SceneObject* object) {
  const CharacterFields* f = World_GetCharacterFields(object);
  return f ? f->talkFlag : 0;
}

WorldCharacter* World_BindCharacterObject(SceneObject* object, std::int32_t id, std::int32_t characterCode,
                                          const WorldCharacter* record) {
  if (object == nullptr) return nullptr;
  if (!World_IsCharacterSpriteAccessInstalled()) World_InstallCharacterSpriteAccess();
  World_ResetCharacterFields(object);
  CharacterFields* f = World_GetCharacterFields(object);
  // Cleared so that a fresh object does not begin in its first-frame state; World_ApplyAppearState
  // raises it briefly for a death.
  object->stateFlags &= ~kObjFirstFrame;
  Obj_InitMotion(object);
  object->stateFlags |= kObjDrawCall;
  object->flags |= 0x8000000u;
  const ObjectHandle handle = Obj_GetHandle(object);
  const std::int32_t slotId = State_TakeCharacterSlot(static_cast<std::int32_t>(handle), id);
  // The object is not destroyed here; on null the caller has to reset its fields and destroy it,
  // as BindAndCopy does.
  if (slotId == 0) return nullptr;
  f->slotId = slotId;
  f->owner = id;
  f->ownHandle = handle;
  // The low 16 bits select the slot record, while the full value stays in the fields because
  // releasing the slot needs it.
  WorldCharacter* slot = State_GetCharacterSlot(slotId & 0xFFFF);
  if (slot == nullptr) {
    State_ReleaseCharacterSlot(slotId, static_cast<std::int32_t>(handle), id);
    f->slotId = 0;
    return nullptr;
  }
  slot->objectHandle = static_cast<std::int32_t>(handle);
  World_AddCharacterToTable(handle, id);
  object->data[char_words::kEffect] = 60 << 16;  // counter 0, wrap 60
  // A transformed character is what it turned into: the flags of that character's record hold
  // (a player turned into a never-picked figure cannot be clicked either).
  if (record != nullptr && record->transformCode != 0) characterCode = record->transformCode;
  const std::int32_t spc = Tbl_GetCharacterSpcFlag(characterCode);
  // -1 has every bit set, so without this test a code with no flags would gain all three special
  // flags.
  if (spc != -1) {
    if (spc & 1) World_AddCharacterFlags(object, charflag::kSpecial1);
    if (spc & 2) World_AddCharacterFlags(object, charflag::kSpecial2);
    if (spc & 8) World_AddCharacterFlags(object, charflag::kSpecial8);
  }
  const std::int32_t cnpc = Tbl_GetCharacterCnpcFlag(characterCode);
  // The same -1 guard: the mask alone would make the character unpickable.
  if (cnpc != -1 && (cnpc & 0x40000)) World_AddCharacterFlags(object, charflag::kNeverPicked);
  World_SetPos(object, object->x, object->y);
  World_UpdateHitBox(object, 0);
  return slot;
}

namespace {

// Binds the new object and copies the server's record into its slot; null (object destroyed)
// when no slot is free.
WorldCharacter* BindAndCopy(SceneObject* object, std::int32_t id, std::int32_t bodyCode, const WorldCharacter* record,
                            bool clearBit31) {
  // The table flags are looked up by the record's scale code, not by bodyCode, which is only
  // stored in the slot below.
  WorldCharacter* slot = World_BindCharacterObject(object, id, record ? record->scaleCode : 0, record);
  if (slot == nullptr) {
    World_ResetCharacterFields(object);
    Obj_DestroyLinked(object, 0);
    return nullptr;
  }
  CopyRecord(slot, record);
  // Plain objects drop bit 31 of the copied flags; appearing objects keep it.
  if (clearBit31) slot->stateFlags &= ~0x80000000u;
  // The arguments win over whatever id and body code the copied record carried.
  slot->id = id;
  slot->bodyCode = static_cast<std::uint16_t>(bodyCode);
  // 255 lies outside the action numbers in use, so the action copied from the server does not
  // count as already shown.
  slot->action = 255;
  return slot;
}

// Null means the appearance step destroyed the object, so neither the object nor its slot may be
// used afterwards. The footprint comes last because it needs the bound record for its kind and
// size.
SceneObject* Finish(SceneObject* object, WorldCharacter* slot, std::int32_t nameText) {
  Shape_BindCharacter(object, slot, 0);
  World_SetObjectName(object, nameText);
  if (World_ApplyAppearState(object)) return nullptr;
  // The character stands where it appeared until its first frame runs.
  Path_PlaceCharacter(object);
  return object;
}

}  // namespace

SceneObject* World_CreateCharacterObject(std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t bodyCode,
                                         const WorldCharacter* record) {
  SceneObject* object = Obj_Create(x, y, kCharacterObjectDefinition, 0);
  if (object == nullptr) return nullptr;
  const std::uint32_t flags = record ? record->stateFlags : 0;
  const bool transformed = record != nullptr && record->transformCode != 0;
  WorldCharacter* slot = BindAndCopy(object, id, bodyCode, record, true);
  if (slot == nullptr) return nullptr;
  CharacterFields* f = World_GetCharacterFields(object);
  // Only a character with its own body, not transformed and not a soldier, can be talked to;
  // World_PickCharacterAt ranks this flag above all but magic targets.
  if (bodyCode != 0 && !transformed && !IsSoldierId(id)) {
    f->talkFlag = 1;
    const std::int32_t scale = record ? record->scaleCode : 0;
    // The talk mark comes from the record flag, or for kind 6 from a table bit. The comparison
    // with -1 is needed because -1 would also pass the bit test.
    if ((flags & recflag::kNamed24266) ||
        (record != nullptr && record->kind == 6 && (Tbl_GetCharacterCnpcFlag(scale) & 0x10000000) != 0 &&
         Tbl_GetCharacterCnpcFlag(scale) != -1))
      World_AddCharacterFlags(object, kCharFlagTalkMarked);
  }
  // If both flags are set, 24265 wins. The number is only a fallback for a character without a
  // name of its own or in the table.
  std::int32_t nameText = (flags & recflag::kNamed24265) ? 24265 : (flags & recflag::kNamed24266) ? 24266 : 0;
  if (IsSoldierId(id)) {
    nameText = 0;
    std::int32_t index = -1;
    // Set before Finish, so the footprint placed there already gets the kind that own soldiers
    // share.
    if (World_FindSoldierByObject(object, &index) != nullptr) World_AddCharacterFlags(object, kCharFlagOwnSoldier);
  }
  return Finish(object, slot, nameText);
}

SceneObject* World_CreateAppearingObject(std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t bodyCode,
                                         const WorldCharacter* record) {
  const std::uint32_t flags = record ? record->stateFlags : 0;
  const std::int32_t scale = record ? record->scaleCode : 0;
  const bool transformed = record != nullptr && record->transformCode != 0;
  // Characters without a body, transformed ones, and kind 6 without either name flag become plain
  // objects, and the whole creation is handed over.
  if (bodyCode == 0 || transformed ||
      (!(flags & (recflag::kNamed24265 | recflag::kNamed24266)) && Tbl_GetCharacterKind(scale) == 6))
    return World_CreateCharacterObject(x, y, id, bodyCode, record);
  SceneObject* object = Obj_Create(x, y, kAppearingObjectDefinition, 0);
  if (object == nullptr) return nullptr;
  WorldCharacter* slot = BindAndCopy(object, id, bodyCode, record, false);
  if (slot == nullptr) return nullptr;
  std::int32_t nameText = 0;
  if (flags & recflag::kNamed24265) {
    // This code is among those World_GetCharacterInfo accepts, so the object still finds its
    // record after the change.
    object->processCode = kAppearingFlagProcessCode;
    nameText = 24265;
  } else if (flags & recflag::kNamed24266) {
    nameText = 24266;
  }
  return Finish(object, slot, nameText);
}

void World_SetObjectName(SceneObject* object, std::int32_t nameTextId) {
  WorldCharacter* r = World_GetCharacterInfo(object);
  // Writing a name into the shared empty record would give it to every object without a record.
  if (object == nullptr || r == &EmptyRecord()) return;
  const char* name = nullptr;
  // One byte longer than the record's field, so a name that fills the field completely still ends
  // in a zero.
  char own[sizeof r->name + 1] = {};
  std::memcpy(own, r->name, sizeof r->name);
  char table[kObjectNameBytes] = {};
  if (own[0] != '\0') {
    name = own;
  } else {
    // The record's own name comes first, then the table name by scale code, or by body code when
    // that is 0, and last the text number.
    Tbl_GetCharacterName(r->scaleCode != 0 ? r->scaleCode : r->bodyCode, table, sizeof table);
    if (table[0] != '\0') name = table;
    else if (nameTextId != 0) name = Text_GetName(nameTextId);
  }
  std::memset(object->name, 0, sizeof object->name);
  if (name == nullptr) return;
  // The last byte of the object's name stays zero from the clearing above, so the copy is always
  // terminated.
  const std::size_t n = CutLength(name, sizeof object->name - 1);
  std::memcpy(object->name, name, n);
  std::memset(r->name, 0, sizeof r->name);
  // The shown name goes back into the record, cut again because the two fields may differ in size;
  // a table name thus becomes the record's own.
  std::memcpy(r->name, object->name, CutLength(object->name, sizeof r->name - 1));
}

void World_DestroyCharacterObject(SceneObject* object, std::int32_t id) {
  if (object == nullptr) return;
  // Must come first: the footprint's kind and size are read from the record, which is still bound
  // here.
  Path_LiftCharacter(object);
  const WorldCharacter* r = World_GetCharacterInfo(object);
  // Read before the slot is released, since r points into that slot.
  const bool keep = (r->stateFlags & recflag::kKeepInTable) != 0;
  if (const CharacterFields* f = World_GetCharacterFields(object))
    State_ReleaseCharacterSlot(f->slotId, static_cast<std::int32_t>(Obj_GetHandle(object)), id);
  // Another object may have taken over this id meanwhile; removing by id alone would drop the
  // newer character from the table.
  if (!keep && World_FindTableEntry(id) >= 0) {
    // Only the entry that still names this object goes.
    if (Obj_FromHandle(World_GetTableHandle(id)) == object) World_RemoveCharacterFromTable(id);
  }
  World_ResetCharacterFields(object);
  Obj_DestroyLinked(object, 0);
}

void World_RemoveCharacter(SceneObject* object, std::int32_t id) { World_DestroyCharacterObject(object, id); }

std::int32_t World_ApplyAppearState(SceneObject* object) {
  WorldCharacter* r = World_GetCharacterInfo(object);
  CharacterFields* f = World_GetCharacterFields(object);
  if (object == nullptr || f == nullptr) return 0;
  if (r->stateFlags & recflag::kDead) {
    // Players and transformed characters stay as lying bodies; any other dead character is
    // destroyed, and the 1 tells Finish to stop.
    if (IsPlayerId(f->owner) || r->transformCode != 0) {
      object->stateFlags |= kObjFirstFrame;  // the death counts as an appearance: no weapon drop
      // An odd draw gives facing 1, an even one 5: 37 gives 1, 40 gives 5.
      const std::int32_t facing = (App_RandomRange(0, 99) & 1) ? 1 : 5;
      World_SetCharacterAction(object, 27, 6, facing);
      Obj_SetLastFrame(object);
      // The death is set to its last frame, and a delay of 32767 holds it there instead of playing
      // the fall again.
      object->delayCounter = object->delayReload = 0x7FFF;
      // The first-frame flag was raised only for the action call above and must not outlast it.
      object->stateFlags &= ~(kObjFirstFrame | 0x200u);
    } else {
      World_DestroyCharacterObject(object, f->owner);
      return 1;
    }
  } else if (r->stateFlags & recflag::kSitting) {
    World_SetCharacterAction(object, 30, 10, 0);
  }
  if (r->bodyCode == 806 || r->scaleCode == 806) World_AddCharacterFlags(object, charflag::kNeverDrawn);
  return 0;
}

std::int32_t World_PickCharacterAt(std::int32_t x, std::int32_t y, SceneObject** object, std::int32_t mode) {
  x = Tbl_TileCentre(x, 64);
  y = Tbl_TileCentre(y, 64);
  // Bit 31 is split off from the preference: 0x80000002 asks for dead bodies with preference 2.
  const bool wantDead = (static_cast<std::uint32_t>(mode) & 0x80000000u) != 0;
  const std::int32_t m = mode & 0x7FFFFFFF;
  std::int32_t chosen = 0;
  SceneObject* chosenObject = nullptr;
  // Each flag locks the choice against weaker candidates. rank1 is a talk character and final;
  // rank2 is the preferred group for the mode; rank3 blocks repeats within the second group.
  bool rank1 = false, rank2 = false, rank3 = false;
  for (ObjectHandle h = World_FirstTableHandle(); h != 0; h = World_NextTableHandle()) {
    SceneObject* o = Obj_FromHandle(h);
    const CharacterFields* f = World_GetCharacterFields(o);
    if (f == nullptr) continue;
    // The pointer is near few of the characters in view: the box comes before the record.
    const std::int32_t px = World_PosX(o), py = World_PosY(o);
    const std::int32_t x1 = px + o->collideX1, x2 = px + o->collideX2;
    const std::int32_t y1 = py + o->collideY1, y2 = py + o->collideY2;
    // The box is widened by 16 on each side. For x1 = 100 and x2 = 140, x = 90 is near but not
    // exact, and x = 80 is skipped.
    const bool near = x >= x1 - 16 && x <= x2 + 16 && y >= y1 - 16 && y <= y2 + 16;
    if (!near) continue;
    const bool exact = x >= x1 && x <= x2 && y >= y1 && y <= y2;
    const WorldCharacter* r = World_GetCharacterInfo(o);
    const std::uint32_t rf = r->stateFlags;
    if (wantDead) {
      // Both bits are required, so a dead character not yet marked as a body is not picked in
      // either mode.
      if ((rf & (recflag::kDead | recflag::kDeadBody)) != (recflag::kDead | recflag::kDeadBody)) continue;
    } else if (rf & recflag::kDead) {
      continue;
    }
    if ((World_GetCharacterFlags(o) & charflag::kNeverPicked) || (rf & recflag::kNeverPicked)) continue;
    // In mode 0 the first valid magic target ends the search at once, even after a talk character
    // was chosen. That is why the loop goes on once rank1 is set.
    if (m == 0 && World_CanTargetWithMagic(f->owner, 0)) {
      if (object) *object = o;
      return f->owner;
    }
    auto choose = [&] {
      chosen = f->owner;
      chosenObject = o;
    };
    if (rank1) continue;
    if (f->talkFlag) {
      choose();
      rank1 = true;
      continue;
    }
    if (rank2) continue;
    const bool soldier = IsSoldierId(f->owner);
    // A transformed character counts as a player here, although its body code may be nonzero.
    const bool playerLike = r->bodyCode == 0 || r->transformCode != 0;
    if (m >= 2) {
      // A soldier replaces any earlier choice except a talk character, but only an exact hit locks
      // it. After a near hit, a later soldier or the first player-like character can still take
      // over.
      if (soldier) {
        choose();
        if (exact) rank2 = true;
      } else if (playerLike) {
        if (!rank3) {
          choose();
          rank3 = true;
        }
      } else if (chosen == 0) {
        choose();
      }
    } else {
      // Below mode 2 the first player-like character replaces soldiers and others and locks the
      // choice. An exact soldier only keeps out later soldiers.
      if (playerLike) {
        choose();
        rank2 = true;
      } else if (soldier && !rank3) {
        choose();
        if (exact) rank3 = true;
      } else if (chosen == 0) {
        choose();
      }
    }
  }
  // On a miss the caller's pointer is left untouched, so the returned id has to be checked before
  // using it.
  if (chosen != 0 && object) *object = chosenObject;
  return chosen;
}
