// Natives 300..322: characters, damage numbers, footsteps, zoom anchors, walk-grid moves and
// the pair records scripts keep through host blocks.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "client/script/native_args.h"
#include "client/script/native_services.h"
#include "client/script/script_blocks.h"
#include "client/script/script_host.h"
#include "client/tables/game_hooks.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "engine/sound/sound.h"

namespace {

// Lets scripts query and act on characters through a table of small lambdas, which
// Native_CharacterRows hands out. A row reads its arguments, resolves a handle to a scene object
// and, where needed, to the WorldCharacter behind it, then calls a helper or reads a field.
// Handles can outlive their objects, so a missing object or record leads to a fixed answer instead
// of an access. The pairs are the state kept here between calls: a pair exists both as a script
// block and as memory owned by the map, and both must be released together.
SceneObject* C(const NativeArgs& a, int i) { return Native_GetCharacterObject(a.Word(i)); }
// Passes null through, so Owner(C(a, 0)) needs just one test, on the record.
WorldCharacter* Owner(SceneObject* o) { return o ? Shape_GetSpriteOwner(o) : nullptr; }

// ---- pairs: 8-byte records handed to scripts as host blocks ----

struct Pair {
  std::uint32_t word[2];
};
// Keyed by script address. A Pair has its own allocation because Script_AddBlock is given a raw
// pointer to it, which must stay valid when the map grows.
std::unordered_map<std::uint32_t, std::unique_ptr<Pair>>& Pairs() {
  static std::unordered_map<std::uint32_t, std::unique_ptr<Pair>> pairs;
  return pairs;
}

std::uint32_t NewPair(std::uint32_t first, std::uint32_t second) {
  auto pair = std::make_unique<Pair>(Pair{{first, second}});
  const std::uint32_t address = Script_AddBlock(pair.get(), sizeof(Pair));
  // Address 0 counts as a failed registration: the pair is freed on return and the script receives
  // 0.
  if (address == 0) return 0;
  Pairs()[address] = std::move(pair);
  return address;
}

// Only the start of a pair this host made may be freed; anything else is refused.
std::int32_t FreePair(std::uint32_t address) {
  auto it = Pairs().find(address);
  if (it == Pairs().end()) return 0;
  // The block is removed first, so that no script address leads to freed memory.
  Script_RemoveBlock(address);
  Pairs().erase(it);
  return 1;
}

// An officer code wins over the body code; the result is 0 without a record.
std::int32_t CharacterCode(const WorldCharacter* r) {
  if (!r) return 0;
  return r->officerCode != 0 ? r->officerCode : r->bodyCode;
}

// The rows run in id order. 307 differs from 302 in taking amount and flags from arguments 2 and
// 3, passing over argument 1. 309 reads the first word of a pair for index 0 and the second for
// any other index, and gives 0 when Native_BlockAt returns null. 310 leaves a character in action
// 7 or 8 as it is when action 4 is asked for, and returns the current action.
const NativeRow kRows[] = {
    {300, QV_NATIVE { return NativeResult::Int(Tbl_GetMagicAttribute(a.Int(0))); }, "Tbl_GetMagicAttribute"},
    {301, QV_NATIVE { return NativeResult::Int(Native_GetMagicCastAct(a.Int(0))); }, "Native_GetMagicCastAct"},
    {302, QV_NATIVE {
       return NativeResult::Word(Native_ObjectHandle(Native_ShowDamageNumber(a.Word(0), a.Int(1), a.Int(2))));
     }, "Native_ShowDamageNumber"},
    {303, QV_NATIVE {
       SceneObject* o = C(a, 0);
       if (o) {
         if (a.Int(1)) o->stateFlags |= 0x400; else o->stateFlags &= ~0x400u;
       }
       return NativeObjectAlive(o);
     }, "Native_SetCharacterBit10"},
    {304, QV_NATIVE {
       const WorldCharacter* r = Owner(C(a, 0));
       return NativeResult::Int(r && r->hpPercent == 0 ? 1 : 0);
     }, "Native_IsHealthZero"},
    {305, QV_NATIVE {
       Native_EndMagicEffect();
       return NativeResult::Int(1);
     }, "Native_EndMagicEffect"},
    {306, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       const char* name = o ? World_GetCharacterSound(o, a.Int(1) & 3) : nullptr;
       return NativeResult::Text(name ? name : "");
     }, "Native_GetCharacterSound"},
    {307, QV_NATIVE {
       return NativeResult::Word(Native_ObjectHandle(Native_ShowDamageNumber(a.Word(0), a.Int(2), a.Int(3))));
     }, "Native_ShowDamageNumberAlt"},
    {308, QV_NATIVE { return NativeResult::Word(NewPair(a.Word(0), a.Word(1))); }, "Native_NewPair"},
    {309, QV_NATIVE {
       const std::uint8_t* p = Native_BlockAt(a.Word(0), a.Int(1) != 0 ? 4 : 0, 4);
       std::uint32_t v = 0;
       if (p) std::memcpy(&v, p, 4);
       return NativeResult::Word(v);
     }, "Native_PairGet"},
    {310, QV_NATIVE {
       SceneObject* o = C(a, 0);
       if (!o) return NativeResult::Int(0);
       const WorldCharacter* r = Owner(o);
       if (a.Int(1) == 4 && r && (r->action == 7 || r->action == 8)) return NativeResult::Int(r->action);
       return NativeResult::Int(World_SetCharacterAction(o, a.Int(1), -1, a.Int(2)));
     }, "Native_SetCharacterAction"},
    {311, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Word(o ? o->aux - static_cast<std::uint32_t>(o->data[1]) : 0);
     }, "Native_GetAuxDelta"},
    {312, QV_NATIVE {
       SceneObject* o = NativeObjectArg(a, 0);
       return NativeResult::Int(o ? Shape_GetSpriteAction(o) : 0);
     }, "Native_GetSpriteAction"},
    {313, QV_NATIVE {
       const WorldCharacter* r = Owner(NativeObjectArg(a, 0));
       return NativeResult::Int(r ? r->facing : 0);
     }, "Native_GetCharacterDirection"},
    {314, QV_NATIVE {
       const WorldCharacter* r = Owner(C(a, 0));
       return NativeResult::Int(r ? Tbl_GetMountHeight(r) : 0);
     }, "Native_GetMountHeight"},
    {315, QV_NATIVE { return NativeResult::Int(Native_GetCharacterDrawHeight(a.Word(0))); },
     "Native_GetCharacterDrawHeight"},
    {316, QV_NATIVE {
       const WorldCharacter* r = Owner(C(a, 0));
       if (!r) return NativeResult::Int(1);
       std::int32_t sex = r->sex;
       if (r->officerCode != 0) {
         // An officer's sex comes from the character table instead of the record. A code missing
         // there counts as 0, which the return turns into 1.
         const CharacterRecord* c = Tbl_GetCharacterRecord(r->officerCode);
         sex = c ? c->sex : 0;
       }
       return NativeResult::Int(sex == 0 ? 1 : sex);
     }, "Native_GetCharacterSex"},
    {317, QV_NATIVE {
       Native_PlayStepSound(a.Word(0));
       return NativeObjectAlive(NativeObjectArg(a, 0));
     }, "Native_PlayStepSound"},
    {318, QV_NATIVE {
       return NativeResult::Int(Native_ZoomAnchorY(a.Word(0), a.Int(1), a.Int(2), a.Int(3), a.Int(4)));
     }, "Native_ZoomAnchorY"},
    {319, QV_NATIVE {
       const WorldCharacter* r = Owner(NativeObjectArg(a, 0));
       return NativeResult::Int(r && !(r->stateFlags & 0x8000000u) && (r->stateFlags & 0x40000u) ? 1 : 0);
     }, "Native_IsCharacterFlag40000"},
    {320, QV_NATIVE { return NativeResult::Int(CharacterCode(Owner(C(a, 0)))); }, "Native_GetCharacterCode"},
    {321, QV_NATIVE {
       const WorldCharacter* r = Owner(C(a, 0));
       return NativeResult::Int(r ? r->scaleCode : 0);
     }, "Native_GetTypeCode"},
    {322, QV_NATIVE { return NativeResult::Int(FreePair(a.Word(0))); }, "Native_Free"},
};

}  // namespace

std::span<const NativeRow> Native_CharacterRows() { return kRows; }

std::int32_t Native_LivePairCount() { return static_cast<std::int32_t>(Pairs().size()); }

void Native_FreeAllPairs() {
  // The blocks are withdrawn while the pairs still exist. FreePair then answers 0 for the old
  // addresses.
  for (auto& [address, pair] : Pairs()) Script_RemoveBlock(address);
  Pairs().clear();
}

// ---- damage numbers ----

std::int32_t Native_GetCharacterDrawHeight(ObjectHandle h) {
  const WorldCharacter* r = Owner(Native_GetCharacterObject(h));
  // 108 is the height used when the handle leads to no character record.
  return r ? Tbl_GetCharacterDrawHeight(r) : 108;
}

SceneObject* Native_ShowDamageNumber(ObjectHandle h, std::int32_t amount, std::int32_t flags) {
  // Tested before the single bits, since -1 has all of them set.
  if (flags == -1) return nullptr;
  SceneObject* o = Native_HandleObject(h);
  if (!o) return nullptr;
  const bool raised = (static_cast<std::uint32_t>(flags) & 0x80000000u) != 0;
  const bool quietZero = (flags & 0x40000000) != 0;
  const WorldCharacter* r = Owner(o);
  std::int32_t style;
  // The order decides: a negative amount takes style 3 whatever the flags, bit 2 beats bit 1, and
  // bit 4 adds the sound only in the bit 1 case. For a positive amount, flags 5 give style 2 with
  // the sound, flags 6 give style 4 without it.
  if (amount < 0) {
    style = 3;
  } else if (flags & 2) {
    style = 4;
  } else if (flags & 1) {
    style = 2;
    if (flags & 4) Snd_PlayEffectAt("Wav\\Comm\\explode_hit.wav", 2, o->baseX, o->baseY);
  } else {
    // Style 1 needs a record whose id is not an NPC's; NPCs and objects without a record get 0.
    style = (r && !Tbl_IsNpcId(r->id)) ? 1 : 0;
  }
  // Without a record and with baseHeight 0 this is 108 + 0 + 180 = 288.
  const std::int32_t height = Native_GetCharacterDrawHeight(h) + o->baseHeight + 180;
  char text[16];
  if (amount == 0) {
    if (quietZero) return nullptr;
    std::snprintf(text, sizeof text, ":");
  } else {
    // Widened before the sign is dropped, as -2147483648 has no positive counterpart in 32 bits;
    // its 10 digits fit the buffer.
    std::snprintf(text, sizeof text, "%lld", std::llabs(static_cast<long long>(amount)));
  }
  // 8 for each character after the first: "120" gives 16 and ":" gives 0. The text is never empty
  // here, so the subtraction cannot wrap.
  const auto xOffset = static_cast<std::int32_t>(8 * (std::strlen(text) - 1));
  SceneObject* main = nullptr;
  auto make = [&](std::int32_t x) {
    SceneObject* d = World_CreateDigitsObject(style, x, o->baseY, height, xOffset, 392, text);
    if (d && raised) d->baseHeight += 100;
    return d;
  };
  // With this flag two numbers appear, 192 to either side of the object, and the caller gets only
  // the one at +192.
  if (r && (r->stateFlags & 0x10000000u)) {
    make(o->baseX - 192);
    main = make(o->baseX + 192);
  } else {
    main = make(o->baseX);
  }
  return main;
}

SceneObject* Native_ShowDamageNumberIfEnabled(std::int32_t attackerId, std::int32_t targetId, ObjectHandle h,
                                              std::int32_t amount, std::int32_t flags) {
  const std::int32_t option = g_GameHooks.damageNumberOption();
  // Option 0 lets every number through, 1 only those whose attacker or target is the player or is
  // found among the soldiers, and any other value none.
  if (option == 1) {
    const std::int32_t player = World_GetPlayerId();
    std::int32_t index = -1;
    // The ids are character ids: their objects are found by id before asking about soldiers.
    const bool mine = attackerId == player || targetId == player ||
                      World_FindSoldierByObject(World_FindCharacterObject(attackerId), &index) ||
                      World_FindSoldierByObject(World_FindCharacterObject(targetId), &index);
    if (!mine) return nullptr;
  } else if (option != 0) {
    return nullptr;
  }
  return Native_ShowDamageNumber(h, amount, flags);
}

// ---- footsteps ----

void Native_PlayStepSound(ObjectHandle h) {
  SceneObject* o = Native_HandleObject(h);
  const WorldCharacter* r = Owner(o);
  // This also covers a handle without an object, so o is valid from here on.
  if (!r) return;
  const char* name = nullptr;
  // A character with a body code and no officer code has its sound named by the table and steps
  // silently if there is none; the others use the mount's sound or a fixed file.
  if (r->bodyCode != 0 && r->officerCode == 0) {
    const CharacterRecord* c = Tbl_GetCharacterRecord(r->bodyCode);
    name = c ? Snd_GetEffectName(c->sfxMove) : nullptr;
    if (!name || !*name) return;
  } else {
    if (r->stateFlags & 0x8000000u) return;
    if (r->mountItem == 0) {
      name = "wav\\comm\\normal_step.wav";
    } else {
      const ItemRecord* item = Tbl_GetItemRecord(r->mountItem);
      const char* effect = item ? Snd_GetEffectName(r->action == 8 ? item->sfxWalk : item->sfxRun) : nullptr;
      name = (effect && *effect) ? effect : (r->action == 8 ? "wav\\comm\\HorseWalk.wav" : "wav\\comm\\HorseRun.wav");
    }
  }
  Snd_PlayEffectAt(name, 0, o->baseX, o->baseY);
}

// ---- zoom anchor and walk grid ----

std::int32_t Native_ZoomAnchorY(ObjectHandle h, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
  SceneObject* o = Native_HandleObject(h);
  if (!o) return 0;
  const WorldCharacter* r = Native_GetCharacterObject(h) ? Owner(o) : nullptr;
  // 40 is taken off only for an unmounted character with this flag, in 64 bits so that no value of
  // d can overflow.
  const std::int64_t dd = (r && (r->stateFlags & 0x2000000u) && r->mountItem == 0) ? std::int64_t{d} - 40 : d;
  const std::int64_t z = o->zoomY;
  const std::int64_t w = o->glideX;
  const std::int64_t g = dd / 2 + b - c;
  // zoomY works as 16.16 fixed point, so at 65536 the two g terms cancel. With a 500, b 100, c 20,
  // d 200 and glideX 0, g is 180 and the result 180 + 500 - 230 - 180 = 270; at zoomY 32768 it is
  // 90 + 500 - 115 - 180 = 295.
  const std::int64_t v = ((z * g) >> 16) + a - (((std::int64_t{b} / 2 + w + dd - c) * z) >> 16) - g;
  return static_cast<std::int32_t>(v);
}

std::int32_t Native_MoveCharacter(ObjectHandle h, std::int32_t x, std::int32_t y) {
  SceneObject* o = Native_GetCharacterObject(h);
  if (!o) return 0;
  // Called while the object still holds its old position, whereas the test below runs with the new
  // one. The new position stays whatever the test returns.
  Path_MarkCharacter(o);
  o->x = x;
  o->y = y;
  return Path_TestCharacter(o);
}
