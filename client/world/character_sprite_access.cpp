// The world's record layout as the character sprites read and update it.

#include <cstring>

#include "client/tables/game_state.h"
#include "client/world/character_actions.h"
#include "engine/objects/character_sprites.h"

namespace {

std::uint16_t Word16(const WorldCharacter* r, std::int32_t at) {
  std::uint16_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(r) + at, 2);
  return v;
}

void ReadRecord(const WorldCharacter* r, SpriteCharacter* out) {
  *out = SpriteCharacter{};
  if (r == nullptr) return;
  out->flags = r->stateFlags;
  out->kind = r->kind;
  out->sex = r->sex;
  out->direction = r->directionCode;
  out->action = r->action;
  out->sizeByte = r->sizeCells;
  out->id = r->id;
  out->characterCode = r->bodyCode;
  out->officerCode = r->officerCode;
  out->typeCode = r->scaleCode;
  out->mountItem = r->mountItem;
  out->weapon = Word16(r, char_fields::kWeaponOffset);
}

void WriteAction(WorldCharacter* r, std::int32_t action, std::int32_t direction) {
  r->action = static_cast<std::uint8_t>(action);
  r->directionCode = static_cast<std::uint8_t>(direction);
}

}  // namespace

bool World_IsCharacterSpriteAccessInstalled() { return Shape_GetCharacterAccess().read == ReadRecord; }

// Installs the reader and writer above (kept item and table answers stay as they were).
void World_InstallCharacterSpriteAccess() {
  CharacterSpriteAccess access = Shape_GetCharacterAccess();
  access.read = ReadRecord;
  access.writeAction = WriteAction;
  Shape_SetCharacterAccess(access);
}
