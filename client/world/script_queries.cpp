// World answers for the script natives (see script_queries.h).

#include "client/world/script_queries.h"

#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/world/character_creation.h"
#include "engine/sound/sound.h"

std::int32_t Native_AlwaysOne() { return 1; }

const char* World_GetCharacterSound(SceneObject* object, std::int32_t kind) {
  if (object == nullptr || kind < 0 || kind > 3) return nullptr;
  const WorldCharacter* r = World_GetCharacterInfo(object);
  if (r == nullptr || r->bodyCode == 0 || r->officerCode != 0) return nullptr;
  const CharacterRecord* c = Tbl_GetCharacterRecord(r->bodyCode);
  if (c == nullptr && r->bodyCode > 10000) c = Tbl_GetCharacterRecord(r->bodyCode - 10000);
  if (c == nullptr) return nullptr;
  // The kinds of the combat sounds: hurt, death, attack, miss (the record's `sfx_hit`).
  const std::uint16_t effects[4] = {c->sfxHurt, c->sfxDead, c->sfxAttack, c->sfxHit};
  const char* name = Snd_GetEffectName(effects[kind]);
  return name != nullptr && name[0] != '\0' ? name : nullptr;
}
