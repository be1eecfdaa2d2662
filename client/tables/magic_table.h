#pragma once
// The magic table: every skill ("magic") of the game with its kind, ranges, targets, costs,
// damage and growth by level, cooldowns and effect block, read at boot from DATA\MAGIC.TXT
// (block `magic`, codes 1..1500, rebuilt only when the file has an [ini] block) and extended by
// DATA\MAGIC_EXP.TXT; the per-job learn-level rows the `learn_level` lines fill; override chains
// (caller-owned lists of modified copies that every accessor given one prefers); and the world's
// light level with its screen-sized light map.
//
// Accessors taking a chain look there first. Lookups answer null or 0 for unknown codes and
// before a table is loaded. Main thread only.

#include <cstdint>

struct DrawCommand;
#include <string>

#include "client/tables/effect_block.h"

inline constexpr std::int32_t kMagicMaxCode = 1500;

struct MagicRecord {
  std::int32_t code = 0;
  std::int32_t name = 0;      // text id
  std::uint32_t type = 0;     // kind; bit 4 marks a toggle skill
  std::int32_t attribute = 0;
  std::int32_t targetType = 0;
  std::int32_t attackRange = 0;
  std::int32_t effectRange = 0;  // 0: single target
  std::int32_t centerRange = 0;
  std::int32_t targetSelectType = 0;
  std::int32_t castAct = 0;
  std::int32_t expend = 0;
  std::int32_t castDelay = 0;
  std::uint16_t hit = 0;  // 90 when missing
  std::uint16_t damagex2 = 0;
  std::int32_t explain = 0;
  std::int32_t damage[2] = {};  // first, second (the first when there is no second)
  std::int32_t powerUp = 0;
  std::int32_t spcStart = 0;
  std::int32_t spcUp = 0;
  std::int32_t maxLevel = 0;  // 1 when missing
  std::int32_t kill = 0;
  std::int32_t limitStr = 0, limitInt = 0, limitMind = 0, limitCon = 0, limitDex = 0, limitLeader = 0;
  std::int32_t summon = 0;
  std::int32_t summonTime = 0;
  std::uint16_t summonItem = 0;  // 5055 when missing or 0
  std::int32_t switchable = 0;   // key `switch`
  std::int32_t addSt = 0;
  std::int32_t learnExp = 0;
  std::int32_t learnExpAdd = 0;
  std::int32_t forceBackoff = 0;  // 0 or 1
  std::int32_t damageTimes = 0;
  std::int32_t damageTimesAddLevel = 0;
  std::int32_t damageShowDelay = 0;
  std::int32_t expendLevelAdd = 0;
  std::int32_t damageLevelAdd = 0;
  std::uint16_t showNoLearn = 0;
  std::uint16_t leechHp = 0, leechMp = 0, leechSt = 0;
  std::int32_t attackDelay[3] = {};
  std::uint8_t cdGroup = 0;
  std::uint8_t cdGroupWar = 0;
  std::int32_t cdTick = 0;
  std::int32_t cdTickWar = 0;
  std::uint16_t bookBonus = 0;  // raised by the battle-skill books
  std::uint16_t extraAttr[8] = {};
  std::uint16_t function2HitAdd = 0, function2PowerAdd = 0, function2TimeAdd = 0;
  EffectBlock effect;  // attributes[9] holds `attr_none`
  std::uint16_t magCutin = 0;
  MagicRecord* next = nullptr;  // next copy of an override chain
};

// One learn-level row entry: the level a job learns a magic at, and a value.
struct LearnLevelEntry {
  std::int32_t code;
  std::int32_t level;
  std::int32_t value;
};

// ---- loading ----
// Clears the learn rows; a readable file with an [ini] block rebuilds the table.
void Tbl_LoadMagicTable(const char* path);
// Applies a second file to the existing table and sorts the rows again (nothing without one).
void Tbl_AddMagicTable(const char* path);
// The same two loads from a text already open (tools, fuzzing).
void Tbl_ApplyMagicText(const DefTextScope& text, bool extension);
void Tbl_ClearMagicTable();
bool Tbl_IsMagicTableLoaded();
// Puts a record under its code (loaders that write magic records, tests); starts an empty table
// when none is loaded. False for a code outside 1..1500.
bool Tbl_PutMagicRecord(const MagicRecord& record);
std::int32_t Tbl_GetMagicCount();

// ---- records and chains ----
const MagicRecord* Tbl_GetMagicRecord(std::int32_t code, const MagicRecord* chain = nullptr);
const MagicRecord* Tbl_FindInMagicChain(const MagicRecord* chain, std::int32_t code);
// Puts a heap copy of `record` at the head of a chain (the holder owns it).
void Tbl_AddToMagicChain(MagicRecord** holder, const MagicRecord& record);
void Tbl_FreeMagicChain(MagicRecord** holder);

// ---- fields (0 or null for an unknown code) ----
std::int32_t Tbl_GetMagicType(std::int32_t code, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicAttribute(std::int32_t code, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicCastAct(std::int32_t code, const MagicRecord* chain = nullptr);
// Script native 301: the table's `cast_act` of a magic, 0 for an unknown code.
std::int32_t Native_GetMagicCastAct(std::int32_t code);
std::int32_t Tbl_GetMagicCenterRange(std::int32_t code, const MagicRecord* chain = nullptr);
const EffectBlock* Tbl_GetMagicEffectBlock(std::int32_t code, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicNameId(std::int32_t code, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicExpend(std::int32_t code, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicAttackRange(std::int32_t code, const MagicRecord* chain);
std::int32_t Tbl_GetMagicEffectRange(std::int32_t code, const MagicRecord* chain);
std::uint32_t Tbl_GetMagicEffectFlags(std::int32_t code, const MagicRecord* chain = nullptr);
std::uint32_t Tbl_GetMagicStatusFlags(std::int32_t code, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicTargetSelect(std::int32_t code, const MagicRecord* chain = nullptr);
// The name text; text 1 when the code or its name is missing.
const char* Tbl_GetMagicNameText(std::int32_t code);

// The world's orders and cursor ask without a chain and tell "no record" apart: -1 without a
// magic record (the area size answers 0).
std::int32_t Tbl_GetMagicTargetType(std::int32_t skill);
std::int32_t Tbl_GetMagicSelectType(std::int32_t skill);
std::int32_t Tbl_GetMagicAttackRange(std::int32_t skill);
std::int32_t Tbl_GetMagicEffectRange(std::int32_t skill);
// Codes 78, 85, 402, 404 and 447.
bool Tbl_IsSpecialMagic(std::int32_t code);

// ---- growth by level ----
std::int32_t Tbl_GetMagicLearnExp(std::int32_t code, std::int32_t level);
std::int32_t Tbl_GetMagicLevelFactor(std::int32_t code, std::int32_t level, const MagicRecord* chain = nullptr);
void Tbl_GetMagicDamage(std::int32_t code, std::int32_t level, std::int32_t bonus, std::int32_t* min, std::int32_t* max,
                        const MagicRecord* chain = nullptr);
void Tbl_GetMagicDamageMax(std::int32_t code, std::int32_t level, std::int32_t bonus, std::int32_t* out,
                           const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicHitCount(std::int32_t code, std::int32_t level, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicHitDelay(std::int32_t code, std::int32_t level, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicSingleHitDelay(std::int32_t code, std::int32_t level, const MagicRecord* chain = nullptr);
std::int32_t Tbl_GetMagicSpecial(const MagicRecord* record, std::int32_t level);
void Tbl_GetMagicLevelBonus(const MagicRecord* record, std::int32_t level, std::int32_t* hit, std::int32_t* power,
                            std::int32_t* time);
std::int32_t Tbl_GetMagicAttackDelay(std::int32_t code, std::int32_t level, std::int32_t defaultDelay,
                                     const MagicRecord* chain = nullptr);
std::int32_t Tbl_MagicMatchesFlags(std::uint32_t mask, std::uint32_t mask2, std::int32_t code);

// ---- learn rows ----
// The row entry of a magic for job 1..6 (codes above 2002 and other jobs: null).
const LearnLevelEntry* Tbl_FindLearnLevel(std::int32_t job, std::int32_t code);
std::int32_t Tbl_GetLearnRowCount(std::int32_t job);
// 12 while server flag 1 is set; else the learned level of skill 266 plus 2 (0 unlearned).
// `skillLevels` is the game state's table of learned levels by skill code (2003 entries).
std::int32_t Tbl_GetExpandLevel(const std::uint8_t* skillLevels);

// ---- light ----
void Tbl_SetLightLevel(std::int32_t level);
std::int32_t Tbl_GetLightLevel();
std::int32_t Tbl_SampleLightMap(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t scale);
// Reallocates the light map for the current screen size and hands it to the engine.
void Tbl_BuildLightMap();
// Sets the light level and fills the whole light map with one value, making a small map when
// none was built (tools and tests that need a given light without a screen).
void Tbl_SetLightState(std::int32_t level, std::int32_t mapValue);
// Boot: full light, the map and the light sprite.
void Tbl_LoadLight();
std::int32_t Tbl_GetLightShape();
// The light sprite's first frame (tools and tests that draw lights without a shape bank).
void Tbl_SetLightShape(std::int32_t shape);
// Queues a ground request (the stage floor of the world view, its auxiliary word naming the
// view): blended with the light map while the light level is below 16 (0x10C000), else
// plainly (0x4000). The request's other words are the caller's. The queue's result; 0 for null.
std::intptr_t Tbl_DrawLit(DrawCommand* frame);
// Queues shape `frame` lying on the ground at world x, depth y, sorted into plane z: light-
// blended (0x10E000) below full light, else plainly (0x6000). -1 for shape -1.
std::intptr_t Tbl_DrawLitAt(std::int32_t x, std::int32_t y, std::int32_t z, std::int32_t frame);
// Brightens the light map with the light sprite at world x, depth y: frame first + 2 - size,
// scaled by `scale` (16.16) unless it is 0 or 0x10000. Nothing at full light, without the
// light sprite or for a size above 2. The queue's result, 0 when nothing was drawn.
std::intptr_t Tbl_DrawLight(std::int32_t x, std::int32_t y, std::int32_t scale, std::int32_t size);

std::string Tbl_DescribeMagicRecord(std::int32_t code);
