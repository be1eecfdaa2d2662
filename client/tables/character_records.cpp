// The character table (see character_records.h).

#include "client/tables/character_records.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "client/tables/text_tables.h"
#include "client/tables/records_by_code.h"
#include "client/tables/rules.h"
#include "client/tables/table_store.h"

namespace {

using R = CharacterRecord;

// Reads character blocks into one of two tables, normal or classic, chosen by the text's name, and
// serves lookups from the current one. A block is applied in two passes: the field lists store the
// plain keys, then ReadRules clamps some of them and computes the rest, so it needs level, size,
// bp and callDov to be in the record already. Inside the code range an unfilled code answers with
// a shared empty record, and null means there is no table or the code is out of range. Callers
// that need a real character therefore test both null and a zero code.
#define CHAR_ELEMENT(member, index, key, def) \
  FieldDesc { key, FieldKind::kInt, static_cast<std::uint32_t>(offsetof(R, member) + (index) * sizeof(R::member[0])), \
              sizeof(R::member[0]), 1, def }

// The keys read as they stand; the rest (clamps, flag words, equipment, lists) is ReadRules.
const FieldDesc kCharacterFields[] = {
    TBL_INT(R, code, "code", 0),
    TBL_INT(R, name, "name", 0),
    TBL_RANGE(R, gold, "gold", 0),
    TBL_INT(R, level, "level", 1),
    TBL_INT(R, sex, "sex", 0),
    TBL_INT(R, office, "office", 0),
    TBL_INT(R, ksScore, "ks_score", 0),
    TBL_INT(R, ksRscore, "ks_rscore", 0),
    TBL_INT(R, size, "size", 1),
    TBL_INT(R, honor, "honor", 0),
    TBL_INT(R, hp, "hp", 0),
    TBL_INT(R, mp, "mp", 0),
    TBL_INT(R, attrStr, "attr_str", 1),
    TBL_INT(R, attrInt, "attr_int", 1),
    TBL_INT(R, attrMind, "attr_mind", 1),
    TBL_INT(R, attrCon, "attr_con", 1),
    TBL_INT(R, attrDex, "attr_dex", 1),
    TBL_INT(R, attrLeader, "attr_leader", 1),
    TBL_INT(R, attackSpeed, "attack_speed", 10),
    TBL_INT(R, defense, "defense", 0),
    TBL_INT(R, ratioMiss, "ratio_miss", 0),
    TBL_INT(R, magicPower, "magic_power", 0),
    TBL_INT(R, ratioAttackX2, "ratio_attack_x2", 0),
    TBL_INT(R, wid, "wid", 0),
    TBL_INT(R, attackDelay, "attack_delay", 500),
    TBL_INT(R, castAttackDelay, "cast_attack_delay", 500),
    TBL_INT(R, deadHorse, "dead_horse", 0),
    TBL_INT(R, zoom, "zoom", 0),
    TBL_INT(R, klass, "class", 0),
    TBL_INT(R, walkSpeed, "walk_speed", 75),
    TBL_INT(R, runSpeed, "run_speed", 100),
    TBL_INT(R, exp, "exp", 0),
    TBL_INT(R, bp, "bp", 0),
    TBL_INT(R, skillExp, "skill_exp", 0),
    TBL_INT(R, ratioHit, "ratio_hit", 90),
    TBL_INT(R, attackRange, "attack_range", 1),
    TBL_INT(R, attackEffectRange, "attack_effect_range", 1),
    TBL_INT(R, attrLevel, "attr_level", 0),
    TBL_INT(R, talk, "talk", 0),
    TBL_INT(R, talkNoDir, "talk_no_dir", 0),
    TBL_INT(R, appearTime, "appear_time", 0),
    TBL_INT(R, bossTeleport, "boss_teleport", 0),
    TBL_INT(R, bossCastAll, "boss_cast_all", 0),
    TBL_INT(R, bossCallAll, "boss_call_all", 0),
    TBL_INT(R, callRatio, "call_ratio", 0),
    TBL_INT(R, sell, "sell", 0),
    TBL_INT(R, sfxMove, "sfx_move", 0),
    TBL_INT(R, sfxAttack, "sfx_attack", 0),
    TBL_INT(R, sfxHit, "sfx_hit", 0),
    TBL_INT(R, sfxHurt, "sfx_hurt", 0),
    TBL_INT(R, sfxDead, "sfx_dead", 0),
    TBL_OR(R, antiStatus, "anti_status"),
    TBL_EFFECT(R, effect),
    TBL_INT(R, aiFastRunRatio, "ai_fast_run_ratio", 0),
    TBL_INT(R, aiFastRunLevel, "ai_fast_run_level", 0),
    TBL_INT(R, aiFastRunMagic, "ai_fast_run_magic", 0),
    TBL_INT(R, aiHelpSelfRatio, "ai_help_self_ratio", 0),
    TBL_INT(R, aiHelpSelfLevel, "ai_help_self_level", 0),
    TBL_INT(R, aiHelpSelfMagic, "ai_help_self_magic", 0),
    TBL_INT(R, ai, "ai", 0),
    TBL_INT(R, aiGuardRange, "ai_guard_range", 4),
    TBL_INT(R, aiCallRange, "ai_call_range", 0),
    TBL_INT(R, useLeader, "use_leader", 0),
    TBL_INT(R, aiRebornRange, "ai_reborn_range", 0),
    TBL_INT(R, drop, "drop", 0),
    TBL_INT(R, dropMission, "drop_mission", 0),
    CHAR_ELEMENT(callDov, 0, "call_dov1", 0),
    CHAR_ELEMENT(callDov, 1, "call_dov2", 0),
    CHAR_ELEMENT(callDov, 2, "call_dov3", 0),
    CHAR_ELEMENT(callDov, 3, "call_dov4", 0),
    CHAR_ELEMENT(callDov, 4, "call_dov5", 0),
    TBL_INT(R, appearRatio, "appear_ratio", 30),
    TBL_INT(R, bossSoulRole, "boss_soul_role", 0),
    TBL_INT(R, bossSoulItem, "boss_soul_item", 0),
};

// What a dump shows besides the keys above: the fields the rules below compute.
const FieldDesc kComputedFields[] = {
    TBL_INT(R, realJob, "real_job", 0),
    TBL_LIST(R, damage, "damage", FieldKind::kList),
    TBL_INT(R, spcFlag, "spc_flag", 0),
    TBL_INT(R, cnpcFlag, "cnpc_flag", 0),
    TBL_INT(R, deadCreateNpc, "Dead_create_npc", 0),
    TBL_INT(R, deadCreateNpcNum, "Dead_create_npc_num", 0),
    TBL_INT(R, cnpcCell, "cnpc_cell", 0),
    TBL_LIST(R, magicDefenseType, "magic_defense_type", FieldKind::kList),
    TBL_LIST(R, magicAttackType, "magic_attack_type", FieldKind::kList),
    TBL_LIST(R, equip, "equip", FieldKind::kList),
    TBL_INT(R, country, "country", 0),
    TBL_INT(R, setColor, "set_color", 0),
    TBL_INT(R, height, "height", 0),
    FieldDesc{"special_attack", FieldKind::kList, offsetof(R, specialAttack), 2, 6, 0},
    TBL_LIST(R, aiRebornDelay, "ai_reborn_delay", FieldKind::kList),
    TBL_LIST(R, display, "display", FieldKind::kList),
    TBL_LIST(R, callDovCount, "call_dov_counts", FieldKind::kList),
    TBL_INT(R, callDovSum, "call_dov_sum", 0),
    TBL_INT(R, callFlags, "call_flags", 0),
    TBL_INT(R, hpLowRatioAttack, "hp_low_ratio_attack", 0),
    TBL_INT(R, attackSpecRatio, "attack_spec_ratio", 0),
    TBL_INT(R, armorBless, "armor_bless", 0),
};

// Keys of the first equipment reading, in CharacterEquip order.
constexpr const char* kEquipKeys[kCharacterEquipSlots] = {
    "equip_weapon", "equip_horse",  "equip_shield", "equip_armor",     "equip_head",
    "equip_foot",   "equip_p",      "equip_other1", "equip_other2",    "equip_underwear",
    "equip_glove",  "equip_jade",   "equip_hideWeapon", "equip_Belt",  "equip_Pants"};
// Keys of the second reading: the display codes, always stored.
constexpr const char* kDisplayKeys[kCharacterDisplaySlots] = {"equip_weapon", "equip_horse", "equip_shield", "equip_p",
                                                              "equip_head",   "equip_foot",  "equip_armor"};

// These split a word that packs two 16-bit numbers: 0x000A0014 gives 10 from High16 and 20 from
// Low16. The unsigned cast keeps the shift from spreading a sign bit.
std::uint16_t Low16(std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu); }
std::uint16_t High16(std::int32_t v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) >> 16); }

// Repeated "attribute, value" lines into nine bytes; lines without a comma or with an attribute
// outside 0..8 have no slot and are skipped.
void ReadAttributeBytes(BlockRef block, const char* key, std::uint8_t (&bytes)[9]) {
  // Cleared first because the record may already hold values from an earlier block or text with
  // the same code.
  for (std::uint8_t& b : bytes) b = 0;
  block.ForEach(key, [&](const char* value, std::int32_t) {
    std::int32_t v[2] = {};
    if (std::strchr(value, ',') == nullptr) return;
    if (Tbl_SplitIntList(value, v, 2) < 2) return;
    if (v[0] < 0 || v[0] > 8) return;
    // The line "3, 25" sets bytes[3] to 25. A later line for the same attribute replaces it, and
    // only the low 8 bits are kept, so 300 is stored as 44.
    bytes[v[0]] = static_cast<std::uint8_t>(v[1]);
  });
}

// Must run once after each Tbl_ApplyFields on the same block. Several rules adjust what that pass
// stored, and the halving of bp would be applied again on a second run.
void ReadRules(R& r, BlockRef block) {
  // Level 0 would make Tbl_LevelCost return its prohibitive 99999999, so the lowest stored level
  // is 1.
  if (r.level == 0) r.level = 1;
  // The file gives a bit mask while the record keeps a single job number, so bits above the lowest
  // set one have no effect.
  r.realJob = static_cast<std::uint8_t>(Tbl_LowestBitNumber(static_cast<std::uint32_t>(block.Int("real_job", 0))));
  if (r.size < 1) r.size = 1;
  if (r.size > 3) r.size = 3;

  const std::int32_t damage = block.Range("damage", 0);
  r.damage[0] = High16(damage);
  r.damage[1] = Low16(damage);

  // The mask keeps bits 0 to 10, so spc_flag itself cannot set 0x800. That bit comes only from
  // no_back_off.
  r.spcFlag = static_cast<std::uint16_t>(block.OrList("spc_flag", 0) & 0x7FF);
  if (block.Int("no_back_off", 0) != 0) r.spcFlag |= 0x800;
  // Only bits 16 to 19 survive. Bit 0x80000 lies among them, so it can come from this list as well
  // as from no_noattack.
  r.cnpcFlag = static_cast<std::uint32_t>(block.OrList("cnpc_flag", 0)) & 0xF0000u;
  if (block.Int("no_noattack", 0) != 0) r.cnpcFlag |= 0x80000u;

  if (const std::int32_t v = block.Int("Dead_create_npc", 0); v != 0) r.deadCreateNpc = v;
  if (const std::int32_t v = block.Int("Dead_create_npc_num", 0); v != 0) r.deadCreateNpcNum = static_cast<std::uint8_t>(v);

  // A missing key, zero and a negative number all read as one cell.
  const std::int32_t cell = block.Int("cnpc_cell", 1);
  r.cnpcCell = static_cast<std::int8_t>(cell <= 0 ? 1 : cell);

  ReadAttributeBytes(block, "magic_defense_type", r.magicDefenseType);
  ReadAttributeBytes(block, "magic_attack_type", r.magicAttackType);

  for (std::int32_t i = 0; i < kCharacterEquipSlots; ++i)
    if (const std::int32_t v = block.Int(kEquipKeys[i], 0); v != 0) r.equip[i] = Low16(v);

  // Without a country key the word is 0x200000, which sets bit 5 of the seven country bits, so the
  // fallback of 4 for an empty mask is not used.
  r.country = static_cast<std::uint8_t>(Tbl_GetCountryIndex(block.Int("country", 0x200000)));

  r.setColor = 0;
  if (const char* text = block.Value("set_color")) {
    // Room for 16 numbers lets a list that is too long be recognised by its count; only exactly
    // three are accepted.
    std::int32_t rgb[16] = {};
    if (Tbl_SplitIntList(text, rgb, 16) == 3)
      r.setColor = static_cast<std::uint16_t>((((rgb[0] & 0xFF) >> 3) << 11) + (((rgb[1] & 0xFF) >> 2) << 5) +
                                              ((rgb[2] & 0xFF) >> 3));
  }

  // Widened to 64 bits before abs, because the lowest 32-bit number has no positive counterpart in
  // 32 bits. A height of -180 is stored as 180.
  r.height = static_cast<std::uint16_t>(std::abs(static_cast<std::int64_t>(block.Int("height", 0))));
  // Halves bp but never turns a nonzero value into 0: 7 becomes 3, 1 stays 1 and 0 stays 0.
  if (r.appearTime == 3 && r.bp != 0) r.bp = static_cast<std::uint16_t>(r.bp / 2 > 0 ? r.bp / 2 : 1);

  // Pairs of exactly two values; the first line of another shape ends the list.
  for (auto& pair : r.specialAttack) pair[0] = pair[1] = 0;
  // Lines are numbered from 1. With "5,10", then "7", then "8,2", only the first pair is kept,
  // because the second line ends the list before the third is read.
  for (std::int32_t n = 1; n <= 3; ++n) {
    const char* text = block.Value("special_attack", n);
    if (text == nullptr) break;
    std::int32_t v[16] = {};
    if (Tbl_SplitIntList(text, v, 16) != 2) break;
    r.specialAttack[n - 1][0] = Low16(v[0]);
    r.specialAttack[n - 1][1] = Low16(v[1]);
  }

  // Without the key both ends of the delay are 1.
  const std::int32_t delay = block.Range("ai_reborn_delay", Tbl_PackRange(1, 1));
  r.aiRebornDelay[0] = High16(delay);
  r.aiRebornDelay[1] = Low16(delay);

  for (std::int32_t i = 0; i < kCharacterDisplaySlots; ++i) r.display[i] = Low16(block.Int(kDisplayKeys[i], 0));

  // Counts of the called soldiers: taken while their character is named, 0 reading as 1.
  for (auto& c : r.callDovCount) c = 0;
  r.callDovSum = 0;
  r.callFlags = 0;
  if (const char* text = block.Value("call_dov_total")) {
    std::int32_t v[10] = {};
    const std::int32_t n = Tbl_SplitIntList(text, v, 10);
    // Stops at the first unnamed soldier. With call_dov1 and call_dov2 set, call_dov3 zero and the
    // totals "3,0,5", the counts are 3 and 1 and the sum is 4.
    for (std::int32_t i = 0; i < 5 && i < n && r.callDov[i] != 0; ++i) {
      r.callDovCount[i] = Low16(v[i] == 0 ? 1 : v[i]);
      r.callDovSum = static_cast<std::uint16_t>(r.callDovSum + r.callDovCount[i]);
    }
    // Depends on how many numbers the line lists, not on how many were taken: in the example
    // above, three are listed, so the flag is set.
    if (n > 1) r.callFlags |= 0x80;
  }

  // The low byte is taken before the cap, in this line and the next two. So 150 becomes 100, but
  // 300 becomes 44 and -1 becomes 255 and then 100.
  r.hpLowRatioAttack = static_cast<std::uint8_t>(std::min(block.Int("hp_low_ratio_attack", 0) & 0xFF, 100));
  r.attackSpecRatio = static_cast<std::uint8_t>(std::min(block.Int("attack_spec_ratio", 0) & 0xFF, 60));
  r.armorBless = static_cast<std::uint8_t>(std::min(block.Int("armor_bless", 0) & 0xFF, 200));
}

// One copy of the table, codes 0..kCharacterMaxCode.
CharacterRecord EmptyRecord() {
  CharacterRecord fresh;
  for (std::int32_t i = 0; i < 10; ++i) fresh.links[i] = -1;
  return fresh;
}

// The loaded flag is kept apart from the records, so a table without any record can still count as
// loaded. The filled count goes up once per applied block or put record, so a code supplied twice
// counts twice.
struct CharacterArray {
  RecordsByCode<CharacterRecord> records;
  std::int32_t filled = 0;
  bool isLoaded = false;
  bool loaded() const { return isLoaded; }
  void Allocate() {
    records.Clear();
    filled = 0;
    isLoaded = true;
  }
  CharacterRecord& Slot(std::int32_t code) {
    static const CharacterRecord kEmpty = EmptyRecord();
    return records.Slot(code, kEmpty);
  }
  // Every code in range has a record; those no block filled read as the empty one.
  const CharacterRecord* Get(std::int32_t code) const {
    static const CharacterRecord kEmpty = EmptyRecord();
    const CharacterRecord* r = records.Find(code);
    return r != nullptr ? r : &kEmpty;
  }
};
static_assert(kCharacterMaxCode <= RecordsByCode<CharacterRecord>::kMaxCode, "every character code fits the index");

ClassicPair<CharacterArray>& Tables() {
  static ClassicPair<CharacterArray> tables("Players_Classic.txt");
  return tables;
}

}  // namespace

// The table is emptied before the file is opened, so an unreadable file leaves a loaded table with
// no characters, not the previous contents. Record pointers taken earlier must not be used after
// this call.
void Tbl_LoadCharacterTable(const char* path) {
  Tables().For(path).Allocate();
  DefTextScope text(path);
  Tbl_ApplyCharacterText(text, path);
}

// Lays a text over the existing records without clearing them, so blocks update the codes they
// name and leave others alone. Unreadable text changes no record, though a table that was not
// loaded becomes an empty loaded one.
void Tbl_ApplyCharacterText(const DefTextScope& text, const char* name) {
  CharacterArray& table = Tables().For(name);
  if (!table.loaded()) table.Allocate();
  if (!text.ok()) return;
  // The highest code is found first so that space is reserved before the loop starts asking for
  // slots.
  const std::int32_t highest = text.HighestCode("character", kCharacterMaxCode);
  table.records.Reserve(highest);
  for (BlockRef block : text.Blocks("character")) {
    const std::int32_t code = block.Int("code", 0);
    // Code 0 is the mark of an empty record, so a block without a code is skipped along with those
    // out of range.
    if (code <= 0 || code > kCharacterMaxCode) continue;
    CharacterRecord& r = table.Slot(code);
    Tbl_ApplyFields(block, kCharacterFields, &r, sizeof r);
    ReadRules(r, block);
    ++table.filled;
  }
}

void Tbl_ClearCharacterTable() {
  Tables().normal() = CharacterArray{};
  Tables().classic() = CharacterArray{};
}

// Writes to the normal table whichever one is current, so the record may not show in lookups while
// the classic table is in use. It copies the whole record over the slot and applies none of the
// clamps from ReadRules.
bool Tbl_PutCharacterRecord(const CharacterRecord& record) {
  if (record.code > kCharacterMaxCode) return false;
  CharacterArray& table = Tables().normal();
  if (!table.loaded()) table.Allocate();
  table.Slot(record.code) = record;
  ++table.filled;
  return true;
}

bool Tbl_IsCharacterTableLoaded() { return Tables().Current().loaded(); }
std::int32_t Tbl_GetCharacterCount() { return Tables().Current().filled; }

// Looks at bits 16 to 22 only. If none is set the answer is 4; if several are, the lowest decides.
std::int32_t Tbl_GetCountryIndex(std::int32_t word) {
  const std::uint32_t bits = (static_cast<std::uint32_t>(word) >> 16) & 0x7Fu;
  return bits == 0 ? 4 : Tbl_LowestBitNumber(bits);
}

// Null means an unloaded table or a code out of range. Otherwise a record comes back even for a
// code no block filled, so test its code before trusting its values.
const CharacterRecord* Tbl_GetCharacterRecord(std::int32_t code) {
  const CharacterArray& table = Tables().Current();
  if (code < 0 || code > kCharacterMaxCode || !table.loaded()) return nullptr;
  return table.Get(code);
}

void Tbl_GetCharacterName(std::int32_t code, char* out, std::int32_t size) {
  if (out == nullptr || size <= 0) return;
  // Terminated before the lookup, so an unknown or nameless character leaves an empty text in the
  // buffer.
  out[0] = '\0';
  const CharacterRecord* r = Tbl_GetCharacterRecord(code);
  if (r == nullptr || r->name == 0) return;
  char ref[kTextRefBytes];
  Tbl_SetTextRef(ref, r->name);
  Tbl_GetTextRef(ref, out, size);
}

// Five times the level squared: level 10 costs 500. Level 0 gets a huge cost instead of 0, so it
// never looks free.
std::int32_t Tbl_LevelCost(std::int32_t level) {
  if (level == 0) return 99999999;
  return static_cast<std::int32_t>(5u * static_cast<std::uint32_t>(level) * static_cast<std::uint32_t>(level));
}

std::int32_t Tbl_GetCharacterLevelCost(std::int32_t code) {
  const CharacterRecord* r = Tbl_GetCharacterRecord(code);
  return r == nullptr ? 99999999 : Tbl_LevelCost(r->level);
}

// Returns -1 for an unknown character. That value has every bit set, so check for it before
// testing single flags.
std::int32_t Tbl_GetCharacterSpcFlag(std::int32_t code) {
  const CharacterRecord* r = Tbl_GetCharacterRecord(code);
  return r == nullptr ? -1 : r->spcFlag;
}
std::int32_t Tbl_GetCharacterCnpcFlag(std::int32_t code) {
  const CharacterRecord* r = Tbl_GetCharacterRecord(code);
  return r == nullptr ? -1 : static_cast<std::int32_t>(r->cnpcFlag);
}
// Unlike the flag getters, an unknown character gives 0 here, the same as a character whose class
// is 0.
std::int32_t Tbl_GetCharacterKind(std::int32_t code) {
  const CharacterRecord* r = Tbl_GetCharacterRecord(code);
  return r == nullptr ? 0 : r->klass;
}

// Uses only the fourth attribute and the level, weighted by job. The sums are unsigned, so
// oversized input wraps instead of overflowing a signed number.
std::int32_t Tbl_SoldierHpBonus(const SoldierStats& stats) {
  const std::uint32_t c = static_cast<std::uint32_t>(stats.attributes[3]);
  const std::uint32_t g = static_cast<std::uint32_t>(stats.level);
  std::uint32_t bonus;
  switch (stats.job) {
    case 1: bonus = 5 * c + 7 * g; break;
    // The shift makes this 4.5 times the attribute, rounded down. Attribute 20 at level 10 gives
    // 60 + (720 >> 3) = 150, and an attribute of 3 contributes 13.
    case 2: case 5: bonus = 6 * g + ((36 * c) >> 3); break;
    case 3: case 6: bonus = 4 * c + 5 * g; break;
    case 4: bonus = 4 * g + 4 * c; break;
    // No level term here: Tbl_GetNetItemSoldierHp adds its own for job 0, so adding one here would
    // count the level twice.
    default: bonus = 5 * c; break;
  }
  return static_cast<std::int32_t>(bonus);
}

std::string Tbl_DescribeCharacterRecord(std::int32_t code) {
  const CharacterRecord* r = Tbl_GetCharacterRecord(code);
  if (r == nullptr || r->code == 0) return "";
  char words[64];
  // The colour and call flags also appear among the computed fields; this tail repeats them in
  // hexadecimal, where the packed bits are easier to read.
  std::snprintf(words, sizeof words, " rgb565=0x%04X call_flag=0x%02X", r->setColor, r->callFlags);
  return Tbl_FormatFields(kCharacterFields, r, sizeof *r) + " " + Tbl_FormatFields(kComputedFields, r, sizeof *r) +
         words;
}

// Batched with other files (unity build), the helper macros must not reach them.
#undef CHAR_ELEMENT
