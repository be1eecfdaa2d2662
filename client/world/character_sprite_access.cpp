// The world's record layout as the character sprites read and update it. This is the one
// installer of the sprites' record access; binding the first character object installs it.

#include <cstring>

#include "client/tables/game_state.h"
#include "client/tables/character_records.h"
#include "client/world/character_actions.h"
#include "engine/objects/character_sprites.h"

const CharacterRecord* Tbl_GetCharacterRecord(std::int32_t code);

namespace {

std::uint16_t Word16(const WorldCharacter* r, std::int32_t at) {
  std::uint16_t v;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(r) + at, 2);
  return v;
}

// The direction the sprite shows is the client-side facing byte: it survives every replace
// from the server.
void ReadRecord(const WorldCharacter* r, SpriteCharacter* out) {
  *out = SpriteCharacter{};
  if (r == nullptr) return;
  out->flags = (r->stateFlags & ~0x400u) | (r->transformCode != 0 ? 0x400u : 0u);
  out->kind = r->kind;
  out->sex = r->sex;
  out->direction = r->facing;
  out->action = r->action;
  out->sizeByte = r->sizeCells;
  out->id = r->id;
  out->characterCode = r->transformCode != 0 ? r->transformCode : r->bodyCode;
  out->officerCode = r->officerCode;
  out->typeCode = r->scaleCode;
  out->mountItem = r->mountItem;
  out->weapon = Word16(r, char_fields::kWeaponOffset);
}

// Direction 0 asks the sprite to keep its facing.
void WriteAction(WorldCharacter* r, std::int32_t action, std::int32_t direction) {
  if (r == nullptr) return;
  r->action = static_cast<std::uint8_t>(action);
  if (direction >= 1 && direction <= 8) r->facing = static_cast<std::uint8_t>(direction);
}

std::int32_t CharacterPercent(std::int32_t code) {
  const CharacterRecord* c = Tbl_GetCharacterRecord(code);
  return c ? c->zoom : 0;
}

}  // namespace

bool World_IsCharacterSpriteAccessInstalled() { return Shape_GetCharacterAccess().read == ReadRecord; }

// Installs the reader, writer and size answer above (kept item and table answers stay as they were).
void World_InstallCharacterSpriteAccess() {
  CharacterSpriteAccess access = Shape_GetCharacterAccess();
  access.read = ReadRecord;
  access.writeAction = WriteAction;
  access.characterPercent = CharacterPercent;
  Shape_SetCharacterAccess(access);
}
