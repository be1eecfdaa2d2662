// The combat and effect message handlers (see combat_messages.h).

#include "client/world/combat_messages.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "client/itemtext/tip_cache.h"
#include "client/script/script_host.h"
#include "client/script/script_vm.h"
#include "client/tables/client_flags.h"
#include "client/tables/client_utils.h"
#include "client/shell/saved_settings.h"
#include "client/tables/text_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/cooldowns.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/tables/state_helpers.h"
#include "client/world/character_actions.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/combat_codec.h"
#include "client/world/game_clock.h"
#include "client/world/leaderboards.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/world/presence_messages.h"
#include "client/world/presence_neighbours.h"
#include "client/world/world_lookups.h"
#include "client/world/world_requests.h"
#include "client/world/world_effects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

// Services of the assistant, the HUD, the view and the settings, as their owners name them.
void Assist_NoteAttacker(std::uint32_t attackerHandle, std::int32_t attackerId);
void Assist_OnAttackSeen(std::int32_t attackerId, std::int32_t targetId);
void Assist_MarkCaster(std::int32_t targetId);
void Hud_QueueNotice(const char* text);
std::int32_t Cfg_GetWeaponHitOption();
void World_NoteOwnAttacker(std::int32_t id);

namespace {

// Action codes handed to World_SetCharacterAction by the attack, hurt and death handlers below.
constexpr std::int32_t kActionHurt = 4, kActionBlock = 5, kActionShieldBlock = 6, kActionAttack = 9;
constexpr std::int32_t kActionDeath = 27;
constexpr std::int32_t kRefusedText = 24214, kOwnDeathText = 24106;
// These bits are tested in WorldCharacter::stateFlags. The next constant has the same value as
// kHiddenFlag but is tested in SceneObject::stateFlags, so the two must not be swapped.
constexpr std::uint32_t kHiddenFlag = 0x08000000u, kCityGateFlag = 0x10000000u, kCityStatueFlag = 0x20000000u;
constexpr std::uint32_t kObjectNoAttackerNote = 0x8000000u;
constexpr std::uint32_t kObjectAttribute400 = 0x400u;
// The miss mark is a single high bit, so it can be combined with a low style number. The critical
// mark is the low bits 1 and 4 together.
constexpr std::int32_t kMissStyle = 0x40000000, kCriticalStyle = 5;
constexpr std::int32_t kSecondNumberStyle = static_cast<std::int32_t>(0x80000002u);
// The sign bit of MagicRecord::targetType. The field is cast to unsigned before the test.
constexpr std::uint32_t kHostileBit = 0x80000000u;
// With this many magic effects running, casts by others are reduced to their damage numbers. The
// player's own casts are not held back.
constexpr std::int32_t kForeignEffectLimit = 20;
// Byte offsets inside one soldier record of GameState. Both are odd, so the 4-byte values are
// copied with memcpy rather than stored through a pointer.
constexpr std::int32_t kSoldierValueAt = 2073, kSoldierValue2At = 2081;
// A byte offset into GameState. It is odd, so the word there is read with memcpy.
constexpr std::int32_t kCombatMessagesStageModeFiveWord = 115679;
// The least ItemRecord::kill value with which a mounted victim's off-hand item gives the shield
// block instead of the plain one.
constexpr std::int32_t kShieldClass = 64;
constexpr std::int32_t kFaceSymbols = 35;
// The largest difference in y, player minus character, at which a face symbol is still shown.
constexpr std::int32_t kFaceSymbolReach = 640;

// What the handlers remember between messages, together with the two hooks that can replace sound
// output and the random draw.
struct CombatState {
  std::uint32_t ownValue1 = 0, ownValue2 = 0;
  // The script run that shows a face symbol, by object handle. An object has at most one entry,
  // and a run id of 0 is not stored.
  std::unordered_map<ObjectHandle, std::int32_t> faceRuns;
  CombatSoundFn soundHook = nullptr;
  CombatRandomFn randomHook = nullptr;
};
CombatState g_combat_messages;

// The weapon a character carries (the 16-bit word at byte 77 of its record).
std::int32_t WeaponOf(const WorldCharacter* r) {
  // The offset is odd, so the word is copied out instead of being read through a 16-bit pointer.
  std::uint16_t v = 0;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(r) + char_fields::kWeaponOffset, sizeof v);
  return v;
}

// An id of 0 stands for nobody in these messages. It is refused first, so it cannot match even
// while World_GetPlayerId gives 0.
bool IsPlayer(std::uint32_t id) { return id != 0 && static_cast<std::int32_t>(id) == World_GetPlayerId(); }
// Scripts receive object handles as signed integers, with 0 for no object.
std::int32_t HandleOf(const SceneObject* o) { return o != nullptr ? static_cast<std::int32_t>(Obj_GetHandle(o)) : 0; }
// Accepts null, so the result of a failed object lookup can be passed straight in.
WorldCharacter* CombatMessagesInfo(SceneObject* o) { return o != nullptr ? World_GetCharacterInfo(o) : nullptr; }

// The index is written on failure too. For a null object it is -1, and callers still check it
// against 0 to 9 before using it.
bool IsOwnSoldier(SceneObject* o, std::int32_t* index = nullptr) {
  std::int32_t i = -1;
  const bool found = o != nullptr && World_FindSoldierByObject(o, &i) != nullptr;
  if (index != nullptr) *index = i;
  return found;
}

// The player or one of the player's soldiers.
bool IsMine(std::uint32_t id) {
  if (IsPlayer(id)) return true;
  return IsOwnSoldier(World_FindCharacterObject(static_cast<std::int32_t>(id)));
}

// A bit mask. Bit 2 makes the cast handlers skip effects not caused by the player or the player's
// soldiers. Without loaded settings the mask is 0 and nothing is skipped.
std::int32_t EffectDisplay() {
  const SavedSettings* cfg = Cfg_GetLiveSettings();
  return cfg != nullptr ? cfg->magicEffectDisplay : 0;
}

// All sounds of this unit go through here. A missing name or object means silence, and a set hook
// replaces the real playback while getting the same name, kind and position.
void PlayAt(const char* name, std::uint32_t kind, const SceneObject* o) {
  if (name == nullptr || *name == '\0' || o == nullptr) return;
  if (g_combat_messages.soundHook != nullptr) {
    g_combat_messages.soundHook(name, kind, o->x, o->y);
    return;
  }
  Snd_PlayEffectAt(name, kind, o->x, o->y);
}
void PlayNumberAt(std::int32_t number, const SceneObject* o) {
  // Sound numbers of 0 or less in the item and character tables mean no sound.
  if (number > 0) PlayAt(Snd_GetEffectName(number), 0, o);
}

std::int32_t RandomPercent() { return g_combat_messages.randomHook != nullptr ? g_combat_messages.randomHook() : App_RandomRange(0, 100); }

// Any one of three signs is enough: stage mode 5 while the world message state is set, an active
// war stage, or a non-zero word in the game state. Msg_OnCast uses the answer to choose its script
// flags.
bool InWarSetting() {
  const GameState* gs = State_GetGameState();
  if (App_TestStateFlags(client_state::kWorldMessageState)) {
    if (Tbl_GetStageMode(World_GetStageCode()) == 5) return true;
  }
  if (State_IsWarStageActive(0)) return true;
  if (gs != nullptr) {
    std::int32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const std::uint8_t*>(gs) + kCombatMessagesStageModeFiveWord, sizeof word);
    if (word != 0) return true;
  }
  return false;
}

void ShowNumber(SceneObject* o, std::int32_t amount, std::int32_t style) {
  if (o != nullptr) Native_ShowDamageNumber(Obj_GetHandle(o), amount, style);
}

// The victim was hit: the weapon's or the explosion's sound, the attacker's hit sound.
void PlayHitSounds(SceneObject* attacker, std::int32_t explosion, std::uint32_t explosionKind) {
  // An explosion has one fixed sound for all attackers and needs no character record, so it is
  // settled first.
  if (explosion != 0) {
    PlayAt("Wav\\Comm\\explode_hit.wav", explosionKind, attacker);
    return;
  }
  const WorldCharacter* r = CombatMessagesInfo(attacker);
  if (r == nullptr) return;
  // Body code 0 and transformed characters are judged by their weapon. The others go through
  // World_PlayCharacterSound, which still prefers a weapon when one is carried.
  if (r->bodyCode == 0 || r->transformCode != 0)
    World_PlayWeaponHitSound(attacker, WeaponOf(r));
  else
    World_PlayCharacterSound(attacker, 2);
}

}  // namespace

// ---- helpers -------------------------------------------------------------------------------

std::int32_t Fx_Limit() { return kForeignEffectLimit; }
// The running-magic-effect counter is the script host's (native 305 lowers it).
std::int32_t Fx_StartedCount() { return Native_GetMagicEffectCount(); }
// Must be called once for each scMagicStart run, so that the count compared with Fx_Limit stays
// true.
void Fx_CountStarted() { Native_CountMagicEffect(); }
void Hud_QueueScreenText(const char* record) { Hud_QueueNotice(record); }

// Builds the style argument for a damage number. Style 0 with a critical hit gives 5, and with a
// miss 0x40000000. Style 3 becomes 2 and ignores the critical mark, so a critical miss gives
// 0x40000002. Styles 2 and 4 give 0 and ignore it too. Style 1 gives -1 whatever the hit was.
std::int32_t Combat_NumberStyleWord(std::int32_t numberStyle, bool miss, bool critical) {
  std::int32_t value = 0;
  bool marks = true;
  switch (numberStyle) {
    case 1: value = -1; break;
    case 3: value = 2, marks = false; break;
    case 2: case 4: marks = false; break;
    default: break;
  }
  // -1 has every bit set already, so no mark could be told apart in it.
  if (value == -1) return -1;
  if (miss) value |= kMissStyle;
  if (critical && marks) value |= kCriticalStyle;
  return value;
}

// Gives an idle soldier of the player its attacker as target. It does nothing for other
// characters, so the handlers call it without checking who was hit.
void World_NoteSoldierAttacker(std::int32_t soldierId, std::int32_t attackerId) {
  SceneObject* soldier = World_FindCharacterObject(soldierId);
  std::int32_t index = -1;
  if (!IsOwnSoldier(soldier, &index) || index < 0 || index >= 10) return;
  SoldierAiState* s = World_GetSoldierAiState(soldier);
  // A soldier that already has a target keeps it, so the first attacker wins until the target is
  // cleared.
  if (s == nullptr || s->targetId != 0) return;
  s->targetId = static_cast<std::uint32_t>(attackerId);
  // The delay is only ever lowered, so the soldier reacts sooner: 2000 becomes 800, while 300
  // stays 300.
  if (s->thinkDelay > 800) s->thinkDelay = 800;
}

// The percentage is stored for any character, clamped to 0 to 100. The exact hit points are kept
// for the player alone, and a negative hp means the caller does not know them.
void World_SetCharacterHpPercent(SceneObject* object, std::int32_t id, std::int32_t percent, std::int32_t hp) {
  WorldCharacter* r = CombatMessagesInfo(object);
  if (r == nullptr) return;
  r->hpPercent = static_cast<std::uint8_t>(percent > 100 ? 100 : percent < 0 ? 0 : percent);
  if (!IsPlayer(static_cast<std::uint32_t>(id)) || hp < 0) return;
  // Capped at the maximum: 500 with a maximum of 420 is stored as 420.
  if (GameState* gs = State_GetGameState()) gs->own.hp = hp < gs->own.maxHp ? hp : gs->own.maxHp;
}

void World_PlayWeaponHitEffect(SceneObject* attacker, SceneObject* victim, std::int32_t explosion) {
  const std::int32_t v = Cfg_GetWeaponHitOption();
  // Option 0 turns the effect off.
  if (v == 0 || victim == nullptr || attacker == nullptr) return;
  if (!World_IsInViewRange(victim->x, victim->y, 5)) return;
  // An explosion shifts the option by 3 to select another variant, so option 2 is passed as 5. The
  // last argument is 1 when the attacker stands at the smaller x.
  World_RunScriptProcedure("scSys_WeaponHitEff",
                           {HandleOf(victim), HandleOf(attacker), victim->x, victim->y,
                            Native_GetCharacterDrawHeight(Obj_GetHandle(victim)), explosion != 0 ? v + 3 : v,
                            attacker->x < victim->x ? 1 : 0});
}

// Code 0 means no weapon and has a fixed sound. A code without an item record stays silent.
void World_PlayWeaponHitSound(SceneObject* object, std::int32_t itemCode) {
  if (itemCode == 0) {
    PlayAt("wav\\comm\\hit14.wav", 0, object);
    return;
  }
  if (const ItemRecord* item = Tbl_GetItemRecord(itemCode)) PlayNumberAt(item->sfxHit, object);
}

// The counterpart for a blow that does no damage. It takes the item's attack sound instead of its
// hit sound.
void World_PlayWeaponMissSound(SceneObject* object, std::int32_t itemCode) {
  if (itemCode == 0) {
    PlayAt("wav\\comm\\throw1.wav", 0, object);
    return;
  }
  if (const ItemRecord* item = Tbl_GetItemRecord(itemCode)) PlayNumberAt(item->sfxAttack, object);
}

// Kind 0 is being hurt, 1 dying, 2 a blow that lands and 3 one that does not. Characters with a
// body code take their sounds from the character table. Those without one have sounds here for
// kinds 0 and 1 only, as callers send their blows to the weapon functions.
void World_PlayCharacterSound(SceneObject* object, std::int32_t kind) {
  const WorldCharacter* r = CombatMessagesInfo(object);
  if (r == nullptr) return;
  const std::int32_t weapon = WeaponOf(r);
  if (r->bodyCode != 0) {
    std::int32_t code = r->bodyCode;
    const CharacterRecord* c = Tbl_GetCharacterRecord(code);
    // Codes above 10000 without a record of their own fall back to the code less 10000, so 10025
    // is looked up as 25.
    if (c == nullptr && code > 10000) c = Tbl_GetCharacterRecord(code - 10000);
    if (c != nullptr) {
      switch (kind) {
        case 0: PlayNumberAt(c->sfxHurt, object); break;
        case 1: PlayNumberAt(c->sfxDead, object); break;
        case 2:
          if (weapon != 0) World_PlayWeaponHitSound(object, weapon);
          else PlayNumberAt(c->sfxAttack, object);
          break;
        case 3:
          if (weapon != 0) World_PlayWeaponMissSound(object, weapon);
          else PlayNumberAt(c->sfxHit, object);
          break;
        default: break;
      }
    }
  } else if (kind == 0 || kind == 1) {
    char name[40];
    const std::int32_t pick = App_RandomRange(0, 3);
    // The first digit is the sex and the second the random pick: a hurt character of sex 1 with
    // pick 2 plays hurt-12.wav.
    std::snprintf(name, sizeof name, "wav\\comm\\%s-%d%d.wav", kind == 0 ? "hurt" : "die", r->sex == 1 ? 1 : 0,
                  pick);
    PlayAt(name, 0, object);
  }
  // A horse dies with its rider.
  if (kind == 1 && r->mountItem != 0) World_PlayWeaponHitSound(object, r->mountItem);
}

// Reads back the player's pair as last stored by Msg_OnObjectValues, or zeros after a reset.
// Either pointer may be null.
void World_GetOwnValuePair(std::uint32_t* first, std::uint32_t* second) {
  if (first != nullptr) *first = g_combat_messages.ownValue1;
  if (second != nullptr) *second = g_combat_messages.ownValue2;
}

void World_ResetCombatState() {
  // The hooks belong to whoever installed them, so they are saved before the fresh state, whose
  // hooks are null, overwrites them.
  const CombatSoundFn sound = g_combat_messages.soundHook;
  const CombatRandomFn random = g_combat_messages.randomHook;
  g_combat_messages = CombatState{};
  g_combat_messages.soundHook = sound;
  g_combat_messages.randomHook = random;
}

void Combat_SetSoundHook(CombatSoundFn hook) { g_combat_messages.soundHook = hook; }
void Combat_SetRandomHook(CombatRandomFn hook) { g_combat_messages.randomHook = hook; }

// ---- 4010 ----------------------------------------------------------------------------------

int Msg_OnAttack(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgSAttack m;
  if (!Combat_DecodeAttack(payload, length, &m)) return 0;
  SceneObject* attacker = World_FindCharacterObject(static_cast<std::int32_t>(m.attacker));
  SceneObject* target = World_FindCharacterObject(static_cast<std::int32_t>(m.target));
  // Both objects must be present. Otherwise the message is dropped before the assistant or any
  // character state is touched.
  if (attacker == nullptr || target == nullptr) return 0;
  if (IsPlayer(m.target)) Assist_NoteAttacker(Obj_GetHandle(attacker), static_cast<std::int32_t>(m.attacker));
  Assist_OnAttackSeen(static_cast<std::int32_t>(m.attacker), static_cast<std::int32_t>(m.target));
  WorldCharacter* r = CombatMessagesInfo(attacker);
  // A non-zero counter goes down by one with each attack, and the facing flips as it reaches 0.
  // With a counter of 3, the third attack flips it: facing 1 becomes 5, and any other value
  // becomes 1.
  if (const std::int32_t turn = World_GetTurnCounter(attacker); turn != 0) {
    if (turn - 1 <= 0) {
      World_SetTurnCounter(attacker, 0);
      if (r != nullptr) r->facing = r->facing == 1 ? 5 : 1;
    } else {
      World_SetTurnCounter(attacker, turn - 1);
    }
  }
  World_SetRecordedAttackTarget(Obj_GetHandle(target));
  World_NoteLastAttacked(attacker, static_cast<std::int32_t>(m.target));
  // Done before the attack action is set, so for characters other than the player's soldiers the
  // old action code is gone by then.
  if (r != nullptr && !IsOwnSoldier(attacker)) r->action = 255;
  World_SetCharacterAction(attacker, kActionAttack, m.speed, World_FacingTowardObject(attacker, target));
  World_SetActionCountdown(attacker, 0);
  World_NoteSoldierAttacker(static_cast<std::int32_t>(m.target), static_cast<std::int32_t>(m.attacker));
  return 0;
}

// ---- 4011 ----------------------------------------------------------------------------------

int Msg_OnCast(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgSCast m;
  if (!Combat_DecodeCast(payload, length, &m)) return 0;
  const MagicRecord* magic = Tbl_GetMagicRecord(static_cast<std::int32_t>(m.magic), nullptr);
  // A skill missing from the magic table is ignored before anything is changed.
  if (magic == nullptr) return 0;
  const bool own = IsPlayer(m.caster);
  // Needs only the id, so the player's own cast goes on even if the caster's object is not found
  // below.
  if (own) World_ResumeCast(0);
  if (m.target != 0) {
    Assist_OnAttackSeen(static_cast<std::int32_t>(m.caster), static_cast<std::int32_t>(m.target));
    if (m.magic == 4) Assist_MarkCaster(static_cast<std::int32_t>(m.target));
  }
  SceneObject* caster = World_FindCharacterObject(static_cast<std::int32_t>(m.caster));
  // The assistant calls above work from ids alone. Everything from here on needs the caster's
  // object.
  if (caster == nullptr) return 0;
  SceneObject* target = m.target != 0 ? World_FindCharacterObject(static_cast<std::int32_t>(m.target)) : nullptr;
  WorldCharacter* r = CombatMessagesInfo(caster);
  // Skills with a cast animation turn the caster toward the target first.
  if (magic->castAct != 0 && m.target != m.caster && r != nullptr) {
    // Faces the target object if it is present, otherwise the cast point. A result of 0 means no
    // direction was found and leaves the facing alone.
    const std::int32_t facing = World_FacingToward(caster->x, target != nullptr ? target->x : m.x);
    if (facing != 0) r->facing = static_cast<std::uint8_t>(facing);
  }
  // A cast time of 0 leaves a running countdown as it is.
  if (m.castMs != 0) World_SetActionCountdown(caster, Win_Util_MsToFrames(static_cast<std::int32_t>(m.castMs)));
  // The display setting is tested only now, so the caster's facing and countdown are kept up even
  // when the effect is not shown.
  if ((EffectDisplay() & 2) && !IsMine(m.caster)) return 0;
  const bool hidden = r != nullptr && (r->stateFlags & kHiddenFlag);
  const bool hostile = (static_cast<std::uint32_t>(magic->targetType) & kHostileBit) != 0;
  // A cast aimed at the player is shown at any distance, others only with the caster in view.
  // Hidden casters show nothing.
  if (!hidden && (IsPlayer(m.target) || World_IsInViewRange(caster->x, caster->y, 1))) {
    // Bit 1 ends up set unless a non-hostile cast comes from a party member outside a war setting.
    // A foreign cast in war gives 1 within view range 2 and 3 beyond it, a hostile one outside war
    // gives 1, and a city gate adds 2.
    std::int32_t flags = 0;
    if (!own && InWarSetting()) flags = World_IsInViewRange(caster->x, caster->y, 2) ? 1 : 3;
    if (r != nullptr && (r->stateFlags & kCityGateFlag)) flags |= 2;
    if (!(flags & 1) && !(!hostile && State_GetPartyIndex(static_cast<std::int32_t>(m.caster)) > 0)) flags |= 1;
    World_RunScriptProcedure("scMagicCastEffect", {static_cast<std::int32_t>(m.magic), HandleOf(caster),
                                                   HandleOf(target), m.x, m.y, flags});
  }
  // Stands outside the block above, so a hostile cast from a hidden or distant caster still gives
  // an idle soldier its target.
  if (hostile) World_NoteSoldierAttacker(static_cast<std::int32_t>(m.target), static_cast<std::int32_t>(m.caster));
  return 0;
}

// ---- 4012 ----------------------------------------------------------------------------------

int Msg_OnStartMagic(const uint8_t* payload, int length, int, const MessageHeader*) {
  StartMagicView v;
  if (!Combat_DecodeStartMagic(payload, length, &v)) return 0;
  const MsgSStartMagicHead& h = v.head;
  // A refusal is answered before the hit list is looked at, since its text does not depend on the
  // hits.
  if (h.success == 0) {
    Win_Chat_ShowSystemMessage(Text_GetName(kRefusedText));
    return 0;
  }
  // Combat_HitAt may be used only after this test, because a hit count that does not fit the
  // payload leaves no readable hits.
  if (!v.hitsOk) return 0;
  const MagicRecord* magic = Tbl_GetMagicRecord(h.magic, nullptr);
  if (magic == nullptr) return 0;
  // Comes before the display setting and the object lookups, so the cooldown starts even when
  // nothing of the magic is drawn.
  if (h.noCooldown == 0) Tbl_UseMagicCooldown(h.magic, static_cast<std::int32_t>(h.caster), 1);
  if ((EffectDisplay() & 2) && !IsMine(h.caster)) return 0;
  SceneObject* caster = World_FindCharacterObject(static_cast<std::int32_t>(h.caster));
  if (caster == nullptr) return 0;
  SceneObject* target = h.target != 0 ? World_FindCharacterObject(static_cast<std::int32_t>(h.target)) : nullptr;
  // A hidden target suppresses the whole display, its numbers included.
  if (const WorldCharacter* t = CombatMessagesInfo(target); t != nullptr && (t->stateFlags & kHiddenFlag)) return 0;
  const bool own = IsPlayer(h.caster);
  // With an effect range of 0 the hits are treated as repeated blows on one target. Otherwise each
  // hit stands for its own target.
  const bool single = magic->effectRange == 0;

  // Too many effects are running, so a foreign cast shows its numbers directly and starts no
  // script.
  if (!own && Fx_StartedCount() >= Fx_Limit()) {
    if (v.hitCount == 0) return 0;
    SceneObject* last = nullptr;
    if (single) {
      // Summed in 64 bits, which at most 255 hits of 32 bits cannot overflow.
      std::int64_t sum = 0;
      bool miss = false, critical = false;
      for (std::int32_t i = 0; i < v.hitCount; ++i) {
        const MsgMagicHit hit = Combat_HitAt(v, i);
        sum += hit.damage;
        miss = miss || hit.miss != 0;
        critical = critical || hit.critical != 0;
      }
      // The number display takes 32 bits, so the sum is clamped: two hits of 2000000000 show as
      // 2147483647.
      const std::int32_t total = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(sum);
      // Hit 0 exists because an empty list returned above. Its target stands for the whole list.
      last = World_FindCharacterObject(static_cast<std::int32_t>(Combat_HitAt(v, 0).target));
      ShowNumber(last, total, Combat_NumberStyleWord(h.numberStyle, miss, critical));
    } else {
      for (std::int32_t i = 0; i < v.hitCount; ++i) {
        const MsgMagicHit hit = Combat_HitAt(v, i);
        SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(hit.target));
        // Absent targets are skipped, so last ends as the final target that was found.
        if (o == nullptr) continue;
        last = o;
        ShowNumber(o, hit.damage, Combat_NumberStyleWord(h.numberStyle, hit.miss != 0, hit.critical != 0));
      }
    }
    // Style 1 gets its hurt sound here, once for the whole cast rather than once per target.
    if (h.numberStyle == 1 && last != nullptr) World_PlayCharacterSound(last, 0);
    return 0;
  }

  if (own || World_IsInViewRange(caster->x, caster->y, 7)) {
    // Counted only when the start script runs. A cast out of view adds nothing to the total.
    Fx_CountStarted();
    // A cast that hit nobody passes 0 as its damage.
    const std::int32_t firstDamage = v.hitCount > 0 ? Combat_HitAt(v, 0).damage : 0;
    World_RunScriptProcedure("scMagicStart", {static_cast<std::int32_t>(h.magic), h.level, HandleOf(caster),
                                              HandleOf(target), h.x, h.y, firstDamage, h.noCooldown});
    // The player's own magic that starts its cooldown arms its follow-up, the cut-in picture the
    // record names, unless one runs already.
    if (own && h.noCooldown == 0) Hud_StartMagicCutin(static_cast<std::int32_t>(h.magic));
  }
  char procedure[32];
  // Each skill has its own script procedure, padded to three digits: skill 7 runs
  // scMagicEffect_007. A 16-bit number has at most five digits, so the name fits the buffer.
  std::snprintf(procedure, sizeof procedure, "scMagicEffect_%03d", static_cast<int>(h.magic));
  for (std::int32_t i = 0; i < v.hitCount; ++i) {
    const MsgMagicHit hit = Combat_HitAt(v, i);
    SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(hit.target));
    if (o == nullptr) continue;
    // Hits on the player are shown at any distance, others only in view.
    if (!IsPlayer(hit.target) && !World_IsInViewRange(o->x, o->y, 7)) continue;
    // For a single-target skill the hit's index is passed, so three blows on one target arrive as
    // 0, 1 and 2. Area skills pass 0 for each target. The damage number is left to the script,
    // which gets the amount and the style word.
    World_RunScriptProcedure(procedure, {static_cast<std::int32_t>(h.magic), h.level, HandleOf(caster), HandleOf(o),
                                         h.x, h.y, single ? i : 0, hit.damage, 0,
                                         Combat_NumberStyleWord(h.numberStyle, hit.miss != 0, hit.critical != 0)});
  }
  return 0;
}

// ---- 4014 ----------------------------------------------------------------------------------

int Msg_OnHurt(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgSHurt m;
  if (!Combat_DecodeHurt(payload, length, &m)) return 0;
  SceneObject* victim = World_FindCharacterObject(static_cast<std::int32_t>(m.victim));
  // Damage without an attacker only updates the percentage: no pose, number or sound.
  if (m.attacker == 0) {
    if (WorldCharacter* r = CombatMessagesInfo(victim)) r->hpPercent = m.hpPercent;
    return 0;
  }
  SceneObject* attacker = World_FindCharacterObject(static_cast<std::int32_t>(m.attacker));
  if (victim == nullptr || attacker == nullptr) return 0;
  if (IsPlayer(m.victim)) Assist_NoteAttacker(Obj_GetHandle(attacker), static_cast<std::int32_t>(m.attacker));
  Assist_OnAttackSeen(static_cast<std::int32_t>(m.attacker), static_cast<std::int32_t>(m.victim));
  // Only real damage from somebody else counts, and attackers whose object carries the flag are
  // left out.
  if (m.damage > 0 && IsPlayer(m.victim) && !IsPlayer(m.attacker) && !(attacker->stateFlags & kObjectNoAttackerNote))
    World_NoteOwnAttacker(static_cast<std::int32_t>(m.attacker));
  // Small differences from the server's position are tolerated, larger ones make the victim jump
  // there. Offsets of 150 and 120 give about 192.1 and move it, while exactly 192 does not.
  // Working in doubles keeps the squares from overflowing.
  const double dx = static_cast<double>(m.x) - victim->x, dy = static_cast<double>(m.y) - victim->y;
  if (std::sqrt(dx * dx + dy * dy) > 192.0) World_SetCharacterPosition(victim, m.x, m.y);
  // A knock forces the hurt pose. Without one, only a victim in unit state 0 or 1 takes it, so
  // other states are not interrupted.
  if (m.knock != 0 || World_GetUnitState(victim) <= 1) World_SetCharacterAction(victim, kActionHurt, 6, 0);
  WorldCharacter* vr = CombatMessagesInfo(victim);
  // A blow without damage is shown as a block when the draw is below 40, and as a plain miss
  // otherwise. The draw is made only for zero damage.
  if (m.damage == 0 && RandomPercent() < 40) {
    // The item code is stored low byte first in two single bytes, so it is put together by hand.
    const std::uint16_t shield = vr != nullptr ? vr->unknown83[0] | (vr->unknown83[1] << 8) : 0;
    const ItemRecord* shieldItem = shield != 0 ? Tbl_GetItemRecord(shield) : nullptr;
    // The shield block needs a mounted victim as well as a fitting item. Everyone else gets the
    // plain block.
    if (vr != nullptr && shield != 0 && vr->mountItem != 0 && shieldItem != nullptr && shieldItem->kill >= kShieldClass) {
      World_SetCharacterAction(victim, kActionShieldBlock, 6, 0);
      PlayAt("Wav\\Comm\\Def02.wav", 0, victim);
    } else {
      World_SetCharacterAction(victim, kActionBlock, 6, 0);
      // The same test as for hit sounds, except that a victim without a record counts as armed.
      const bool armed = vr == nullptr || vr->bodyCode == 0 || vr->transformCode != 0;
      PlayAt(armed ? "Wav\\Comm\\Def01.wav" : "Wav\\Comm\\Arrow.wav", 0, victim);
    }
    return 0;
  }
  // A negative amount is shown as a number and nothing else follows. Zero gets here only when the
  // block above was not drawn.
  ShowNumber(victim, m.damage, m.explosion);
  if (m.damage < 0) return 0;
  const WorldCharacter* ar = CombatMessagesInfo(attacker);
  // The miss is heard from the attacker, by the same weapon or body choice as in PlayHitSounds.
  if (m.damage == 0) {
    if (ar != nullptr && (ar->bodyCode == 0 || ar->transformCode != 0))
      World_PlayWeaponMissSound(attacker, WeaponOf(ar));
    else
      World_PlayCharacterSound(attacker, 3);
    return 0;
  }
  World_PlayWeaponHitEffect(attacker, victim, m.explosion);
  PlayHitSounds(attacker, m.explosion, 2);
  World_PlayCharacterSound(victim, 0);
  // The message carries only a percentage, so -1 leaves the player's exact hit points unchanged.
  World_SetCharacterHpPercent(victim, static_cast<std::int32_t>(m.victim), m.hpPercent, -1);
  return 0;
}

// ---- 4015 ----------------------------------------------------------------------------------

int Msg_OnDie(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgSDie m;
  if (!Combat_DecodeDie(payload, length, &m)) return 0;
  const std::int32_t victimId = static_cast<std::int32_t>(m.victim);
  // Done by id before the victim's object is looked up, so the attack target is dropped even if
  // the code below returns early.
  if (const WorldCharacter* t = CombatMessagesInfo(World_GetAttackTarget()); t != nullptr && t->id == victimId)
    World_SetAttackTarget(0);
  Assist_OnObjectGone(victimId, 0);
  SceneObject* victim = World_FindCharacterObject(victimId);
  if (victim == nullptr) return 0;
  if (IsPlayer(m.victim)) {
    Win_Chat_ShowSystemMessage(Text_GetName(kOwnDeathText));
    // The player's own death drops the attack target whoever it was, along with the order
    // countdown.
    World_SetAttackTarget(0);
    World_SetOrderCountdown(0);
  }
  SceneObject* killer = World_FindCharacterObject(static_cast<std::int32_t>(m.killer));
  WorldCharacter* vr = CombatMessagesInfo(victim);
  // Kills are announced only for victims with an officer code, and only when the player or one of
  // the player's soldiers made them.
  if (vr != nullptr && vr->officerCode != 0) {
    // The name field is copied whole. The zeros left behind it end the string, so the field must
    // stay shorter than this buffer.
    char victimName[16] = {};
    std::memcpy(victimName, vr->name, sizeof vr->name);
    char line[96];
    // An empty line means there is nothing to announce, which is the case for kills by anyone
    // else.
    line[0] = '\0';
    if (IsPlayer(m.killer)) {
      static const std::string format = os::Big5("你->擊殺了:");
      // Names and converted texts go in as %s arguments, so a percent sign in them has no effect,
      // and a long line is cut to the buffer.
      std::snprintf(line, sizeof line, "%s%s", format.c_str(), victimName);
    } else if (const WorldCharacter* kr = CombatMessagesInfo(killer); kr != nullptr && IsOwnSoldier(killer)) {
      static const std::string head = os::Big5("你的小兵"), middle = os::Big5("->擊殺了:");
      char soldierName[16] = {};
      std::memcpy(soldierName, kr->name, sizeof kr->name);
      std::snprintf(line, sizeof line, "%s%s%s%s", head.c_str(), soldierName, middle.c_str(), victimName);
    }
    if (line[0] != '\0') Win_Chat_ShowColouredMessage(line, 4);
  }
  victim->stateFlags &= ~kObjectAttribute400;
  World_SetCharacterAction(victim, kActionDeath, 6, 0);
  // City gates and statues also run a script for their collapse, at the position from the message.
  // If both bits are set the gate wins, and only a gate updates the city gate state.
  if (vr != nullptr && (vr->stateFlags & (kCityGateFlag | kCityStatueFlag))) {
    const bool gate = (vr->stateFlags & kCityGateFlag) != 0;
    if (gate) World_UpdateCityGateState(victim, vr, true);
    World_RunScriptProcedure(gate ? "scCityDoorBroken" : "scCityStatueBroken", {m.x, m.y, World_GetStageCode(), 0});
  }
  // A death without damage or without a known killer skips the hit effects but still gets the
  // death pose and sound.
  if (m.damage > 0 && killer != nullptr) {
    World_PlayWeaponHitEffect(killer, victim, m.explosion);
    PlayHitSounds(killer, m.explosion, 0);
    ShowNumber(victim, m.damage, m.explosion);
  }
  // Unlike in Msg_OnHurt the hit points are known to be 0, so the player's own value is written as
  // well.
  World_SetCharacterHpPercent(victim, victimId, 0, 0);
  World_PlayCharacterSound(victim, 1);
  std::int32_t index = -1;
  if (IsOwnSoldier(victim, &index) && index >= 0 && index < 10) {
    // The soldier's skill word (the fight record's cast skill) ends with it.
    if (SoldierAiState* s = World_GetSoldierAiState(victim); s != nullptr && s->castMagic != 0) {
      // The tip cache is cleared only when the skill really changes, not at each soldier's death.
      s->castMagic = 0;
      ItemText_ClearTipCache();
    }
  }
  return 0;
}

// ---- 4083 ----------------------------------------------------------------------------------

int Msg_OnUseItemEffect(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgObjectAction m;
  if (!Combat_DecodeObjectAction(payload, length, &m)) return 0;
  SceneObject* user = World_FindCharacterObject(static_cast<std::int32_t>(m.user));
  if (user == nullptr) return 0;
  // The cooldown is kept for the player alone and starts whatever the kind of use is.
  if (IsPlayer(m.user)) Tbl_UseItemCooldown(static_cast<std::int32_t>(m.item), static_cast<std::int32_t>(m.user), 1);
  const ObjectHandle h = Obj_GetHandle(user);
  const auto v1 = static_cast<std::int32_t>(m.value1), v2 = static_cast<std::int32_t>(m.value2);
  switch (m.kind) {
    case 2: Native_ShowDamageNumber(h, v1, 0); break;
    case 3: Native_ShowDamageNumberIfEnabled(static_cast<std::int32_t>(m.user), 0, h, v2, 2); break;
    case 4:
      // Both values are shown at once, told apart by their style words.
      Native_ShowDamageNumber(h, v1, 0);
      Native_ShowDamageNumber(h, v2, kSecondNumberStyle);
      break;
    // Kinds 5 and 7 bring their own script and return. The other kinds go on to the general item
    // script below.
    case 5: World_RunScriptProcedure("scMagicCastEffect", {18, HandleOf(user), 0, user->x, user->y}); return 0;
    case 7: {
      const WorldCharacter* r = CombatMessagesInfo(user);
      World_RunScriptProcedure("scUseItem_Effect", {HandleOf(user), r != nullptr ? r->facing : 0, v1});
      return 0;
    }
    default: break;
  }
  // A user without a character record is not tested for distance.
  if (CombatMessagesInfo(user) == nullptr || World_IsInViewRange(user->x, user->y, 4))
    World_RunScriptProcedure("scMagic_UseItem", {HandleOf(user), static_cast<std::int32_t>(m.item)});
  return 0;
}

// ---- 4098 ----------------------------------------------------------------------------------

int Msg_OnFaceSymbol(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgFaceSymbol m;
  if (!Combat_DecodeFaceSymbol(payload, length, &m)) return 0;
  SceneObject* object = World_FindCharacterObject(static_cast<std::int32_t>(m.character));
  SceneObject* own = Own();
  if (object == nullptr || own == nullptr) return 0;
  // Subtracted in 64 bits so that it cannot overflow. With the player at y 1000, a character at
  // 360 is accepted and one at 359 is not.
  if (static_cast<std::int64_t>(own->y) - object->y > kFaceSymbolReach) return 0;
  if (m.symbol < 1 || m.symbol > kFaceSymbols) return 0;
  char pattern[48];
  // Symbol 7 looks for shapes named Ani007_ followed by anything. The script gets the first shape
  // found and their number.
  std::snprintf(pattern, sizeof pattern, "shape\\Menu\\Sym\\Ani%03u_*.SHP", m.symbol);
  std::int32_t first = 0, count = 0;
  // Tested before the old run is ended, so a symbol without shapes leaves the one on display
  // alone.
  if (!Shape_FindByPrefix(pattern, &first, &count)) return 0;
  const ObjectHandle h = Obj_GetHandle(object);
  // A new symbol replaces the old one: its run is ended and forgotten before the next starts, so
  // two do not overlap on one character.
  if (auto it = g_combat_messages.faceRuns.find(h); it != g_combat_messages.faceRuns.end()) {
    if (it->second != 0) Script_EndRun(it->second);
    g_combat_messages.faceRuns.erase(it);
  }
  const std::int32_t run = World_RunOwnedScriptProcedure(
      h, "scSys_FaceSymbol", {static_cast<std::int32_t>(h), first, count, Native_GetCharacterDrawHeight(h)});
  // A run that did not start leaves no entry behind, so there is nothing to end next time.
  if (run != 0) g_combat_messages.faceRuns[h] = run;
  return 0;
}

// ---- 4174, 4175, 4200 ------------------------------------------------------------------------

int Msg_OnObjectValues(const uint8_t* payload, int length, int, const MessageHeader*) {
  MsgObjectValues m;
  if (!Combat_DecodeObjectValues(payload, length, &m)) return 0;
  // The player's pair is kept in this unit and read through World_GetOwnValuePair. A soldier's
  // pair goes into its record in the game state.
  if (IsPlayer(m.character)) {
    g_combat_messages.ownValue1 = m.value1;
    g_combat_messages.ownValue2 = m.value2;
    return 0;
  }
  std::int32_t index = -1;
  GameState* gs = State_GetGameState();
  // Values for anyone else are dropped. The index test keeps the copies below inside the ten
  // soldier records.
  if (gs == nullptr || !IsOwnSoldier(World_FindCharacterObject(static_cast<std::int32_t>(m.character)), &index) ||
      index < 0 || index >= 10)
    return 0;
  std::memcpy(gs->soldiers[index] + kSoldierValueAt, &m.value1, 4);
  std::memcpy(gs->soldiers[index] + kSoldierValue2At, &m.value2, 4);
  return 0;
}

int Msg_OnScreenText(const uint8_t* payload, int length, int, const MessageHeader*) {
  char text[wire::kScreenTextBytes];
  if (!Combat_DecodeScreenText(payload, length, text)) return 0;
  // The decoder has ended the text with a NUL, so it can be passed on as a C string.
  Hud_QueueScreenText(text);
  return 0;
}

int Msg_OnCooldownList(const uint8_t* payload, int length, int, const MessageHeader*) {
  CooldownListView v;
  if (!Combat_DecodeCooldownList(payload, length, &v)) return 0;
  // Tested before the clearing below, so a list for another owner cannot wipe the player's
  // cooldowns.
  if (!IsPlayer(v.owner)) return 0;
  // The list replaces what was known. A cooldown the server no longer sends would otherwise stay.
  App_ClearCooldowns(0);
  // Read once, so that all entries count from the same moment.
  const std::uint32_t now = Plat_GetTicks();
  for (std::int32_t i = 0; i < v.count; ++i) {
    const MsgCooldownEntry e = Combat_CooldownAt(v, i);
    Tbl_SetCooldown(World_GetPlayerId(), e.group, e.remainingMs, e.lengthMs, now);
  }
  return 0;
}
