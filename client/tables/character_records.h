#pragma once
// The character table: every kind of character the world can show (player jobs, soldiers,
// generals, NPCs and monsters), read at boot from DATA\PLAYERS.TXT (`character` blocks, codes
// 0..15000) by `Tbl_LoadCharacterTable`, which `Tbl_LoadPlayersTable` runs. A load whose file
// name holds "Players_Classic.txt" fills the classic copy instead; lookups read the classic copy
// in server mode 4 once it is loaded.
//
// A load replaces the whole array it fills with 15,001 zero records, so every code of a loaded
// table has a record (all zero when no block defined it); lookups answer null only for codes
// outside 0..15000 and before any load. A second block of a code overwrites the key fields of
// the first; the keys marked "kept" below are stored only when non-zero.
//
//   [character]
//   code = 5            ; level 0 reads as 1, size clamps to 1..3, cnpc_cell <= 0 reads as 1
//   name = 3001         ; text id of the name (shown cut at its first "_")
//   country = 0x10000   ; a country bit 16..22 -> 1..7 (4 without one; the default gives 6)
//   set_color = 255,0,0 ; exactly three values -> RGB565, else 0
//   call_dov1 = 40
//   call_dov_total = 0,3
//
// Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/effect_block.h"

inline constexpr std::int32_t kCharacterMaxCode = 15000;

// Item codes of the equipment keys of the first reading, in this order.
enum CharacterEquip : std::uint8_t {
  kEquipWeapon, kEquipHorse, kEquipShield, kEquipArmor, kEquipHead, kEquipFoot, kEquipP, kEquipOther1,
  kEquipOther2, kEquipUnderwear, kEquipGlove, kEquipJade, kEquipHideWeapon, kEquipBelt, kEquipPants,
  kCharacterEquipSlots
};
// The seven display codes of the second reading: weapon, horse, shield, p, head, foot, armor.
inline constexpr std::int32_t kCharacterDisplaySlots = 7;

struct CharacterRecord {
  std::uint16_t code = 0;
  std::int32_t name = 0;  // text id
  std::int32_t gold = 0;  // range: smaller << 16 | larger
  std::uint16_t level = 0;
  std::uint8_t realJob = 0;  // 1 + the position of the key's lowest job bit
  std::uint8_t sex = 0;      // 2 female
  std::uint16_t office = 0;
  std::int32_t ksScore = 0, ksRscore = 0;
  std::uint8_t size = 0;
  std::uint16_t honor = 0;
  std::int32_t hp = 0, mp = 0;
  std::uint16_t attrStr = 0, attrInt = 0, attrMind = 0, attrCon = 0, attrDex = 0, attrLeader = 0;
  std::uint8_t attackSpeed = 0;
  std::uint16_t damage[2] = {};  // smallest, largest
  std::uint16_t defense = 0;
  std::uint8_t ratioMiss = 0;
  std::uint16_t magicPower = 0;
  std::uint8_t ratioAttackX2 = 0;
  std::uint16_t spcFlag = 0;   // masked to 0x7FF, 0x800 no_back_off
  std::uint32_t cnpcFlag = 0;  // masked to 0xF0000, 0x80000 no_noattack
  std::int32_t deadCreateNpc = 0;      // kept
  std::uint8_t deadCreateNpcNum = 0;   // kept
  std::int8_t cnpcCell = 0;
  std::uint8_t magicDefenseType[9] = {};  // by magic attribute 0..8
  std::uint8_t magicAttackType[9] = {};
  std::uint16_t equip[kCharacterEquipSlots] = {};  // kept
  std::uint8_t country = 0;  // 1..7
  std::uint16_t wid = 0;
  std::uint16_t setColor = 0;  // RGB565
  std::uint16_t attackDelay = 0, castAttackDelay = 0;
  std::uint16_t deadHorse = 0;
  std::uint16_t height = 0;
  std::int32_t zoom = 0;  // drawing scale in percent, 0 = none
  std::uint8_t klass = 0;  // key `class`
  std::uint16_t walkSpeed = 0, runSpeed = 0;
  std::int32_t exp = 0;
  std::uint16_t bp = 0;
  std::uint16_t skillExp = 0;
  std::uint8_t ratioHit = 0;
  std::uint8_t attackRange = 0, attackEffectRange = 0;
  std::uint8_t attrLevel = 0;
  std::uint16_t talk = 0;
  std::uint8_t talkNoDir = 0, appearTime = 0, bossTeleport = 0, bossCastAll = 0, bossCallAll = 0, callRatio = 0,
               sell = 0;
  std::uint16_t sfxMove = 0, sfxAttack = 0, sfxHit = 0, sfxHurt = 0, sfxDead = 0;
  std::uint32_t antiStatus = 0;
  EffectBlock effect;
  std::uint16_t specialAttack[3][2] = {};
  std::uint8_t aiFastRunRatio = 0, aiFastRunLevel = 0;
  std::uint16_t aiFastRunMagic = 0;
  std::uint8_t aiHelpSelfRatio = 0, aiHelpSelfLevel = 0;
  std::uint16_t aiHelpSelfMagic = 0;
  std::int32_t ai = 0;
  std::uint8_t aiGuardRange = 0, aiCallRange = 0, useLeader = 0, aiRebornRange = 0;
  std::uint16_t aiRebornDelay[2] = {};  // smaller, larger
  std::uint16_t display[kCharacterDisplaySlots] = {};
  std::uint16_t drop = 0, dropMission = 0;
  std::uint16_t callDov[5] = {};
  std::uint16_t callDovCount[5] = {};
  std::uint16_t callDovSum = 0;
  std::uint8_t callFlags = 0;  // 0x80: the count list held more than one value
  std::uint8_t appearRatio = 0;
  std::uint8_t hpLowRatioAttack = 0, attackSpecRatio = 0, armorBless = 0;
  std::uint16_t bossSoulRole = 0, bossSoulItem = 0;
  // Link words later tables chain through: ten start at -1 and one at 0 on every load.
  std::int32_t links[11] = {};
};

// Loads PLAYERS.TXT (or the classic copy by its name); a file that cannot be read leaves the
// freshly allocated, all-zero array.
void Tbl_LoadCharacterTable(const char* path);
// Applies a text already open (tools, fuzzing) to the copy `name` selects, allocating it when
// none is loaded.
void Tbl_ApplyCharacterText(const DefTextScope& text, const char* name);
// Drops both copies (lookups answer null again).
void Tbl_ClearCharacterTable();
// Puts a record under its code into the normal copy, allocating it when none is loaded (tests
// and tools); false outside 0..15000.
bool Tbl_PutCharacterRecord(const CharacterRecord& record);
bool Tbl_IsCharacterTableLoaded();
// Blocks the last load applied (a code given twice counts twice; zero records do not count).
std::int32_t Tbl_GetCharacterCount();

// The `country` rule: 1 + the lowest set bit of (word >> 16) & 0x7F, 4 when none is set.
std::int32_t Tbl_GetCountryIndex(std::int32_t word);

// The record of a code 0..15000 of the current copy; null outside or before a load.
const CharacterRecord* Tbl_GetCharacterRecord(std::int32_t code);
// The record's name text cut at its first "_", at most size bytes with the NUL; "" when unknown.
void Tbl_GetCharacterName(std::int32_t code, char* out, std::int32_t size);
// 5 x level^2 (99,999,999 for level 0 or an unknown code).
std::int32_t Tbl_GetCharacterLevelCost(std::int32_t code);
// The level cost rule: 5 x level^2, 99,999,999 for level 0.
std::int32_t Tbl_LevelCost(std::int32_t level);
// `spc_flag`, `cnpc_flag` and the `class` byte of a record; -1 (0 for the class) without one.
std::int32_t Tbl_GetCharacterSpcFlag(std::int32_t code);
std::int32_t Tbl_GetCharacterCnpcFlag(std::int32_t code);
std::int32_t Tbl_GetCharacterKind(std::int32_t code);

// What a soldier's job, level and constitution add to its character's HP: the job byte, the
// level and the six attributes in the order of the server's card form (the fourth is the
// constitution).
struct SoldierStats {
  std::int32_t job = 0;
  std::int32_t level = 0;
  std::int32_t attributes[6] = {};
};
std::int32_t Tbl_SoldierHpBonus(const SoldierStats& stats);

// One line of a record's keys, for dumps and tests; "" without record.
std::string Tbl_DescribeCharacterRecord(std::int32_t code);
