// The shared game rules (see rules.h).

#include "client/tables/rules.h"

#include <cstring>

#include "client/tables/text_fields.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"

namespace {

// Computes shared answers from plain numbers and from the item, magic and stage tables: id ranges,
// colours, costs, zones, skill effects, item traits and text references. The functions keep no
// state between calls, apart from the static name buffer in Tbl_GetForceName, and missing input
// mostly yields a neutral value such as 0. U makes id comparisons unsigned, so a negative id
// counts as a very large one and cannot pass for a player's.
constexpr std::uint32_t U(std::int32_t id) { return static_cast<std::uint32_t>(id); }

struct Rgb {
  std::uint8_t r, g, b;
};
// Force 0 none, 1..4 the built-in forces, 11..22 the player forces; the other rows are black.
constexpr Rgb kForceColours[31] = {
    {130, 130, 130}, {230, 118, 115}, {150, 183, 51}, {155, 184, 236}, {160, 160, 160}, {150, 150, 150},
    {140, 140, 140}, {0, 0, 0},       {0, 0, 0},      {0, 0, 0},       {0, 0, 0},       {230, 90, 90},
    {158, 158, 242}, {240, 195, 152}, {150, 100, 100}, {80, 160, 90},  {240, 164, 240}, {164, 238, 164},
    {77, 164, 160},  {250, 250, 250}, {245, 245, 160}, {98, 184, 247}, {164, 242, 242}, {0, 0, 0},
    {0, 0, 0},       {0, 0, 0},       {0, 0, 0},      {0, 0, 0},       {0, 0, 0},       {0, 0, 0},
    {0, 0, 0}};

// Player-force entries (forces 11..22) of the game state: 39 bytes each.
constexpr std::size_t kForceEntryBytes = 39;
// Within an entry the name fills bytes 4 to 25 and the capital bytes 27 and 28.
constexpr std::size_t kForceNameAt = 4, kForceNameBytes = 22, kForceCapitalAt = 27;

// The table starts at force 11, so force 13 begins at byte 78. Other forces have no entry and give
// null.
const std::uint8_t* ForceEntry(std::int32_t force, const std::uint8_t* table) {
  if (table == nullptr || force < 11 || force > 22) return nullptr;
  return table + static_cast<std::size_t>(force - 11) * kForceEntryBytes;
}

// One byte per skill, so skill 259 is at byte 2262. The skill number is not checked; the caller
// must keep it inside the tables.
std::int32_t LearnedLevel(const std::uint8_t* skillTables, std::int32_t skill) {
  return skillTables == nullptr ? 0 : skillTables[2003 + skill];
}

const ItemRecord* Item(std::int32_t code) { return Tbl_GetItemRecord(code); }

// Cuts a Big5 text at its first "_" (a trail byte that looks like "_" is not a cut).
void CutAtUnderscore(char* text) {
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x81 && c <= 0xFE) {
      // A lead byte right before the end has no trail byte; skipping one would step over the
      // terminator.
      if (text[i + 1] == '\0') return;
      ++i;
      continue;
    }
    if (c == '_') {
      text[i] = '\0';
      return;
    }
  }
}

}  // namespace

// ---- ids, bits and numbers ----

std::int32_t Tbl_IsPlayerId(std::int32_t id) { return U(id) <= kPlayerIdMax ? 1 : 0; }
// The three id tests split the whole range without overlap. Id 0 counts as a player, so callers
// that treat 0 as nobody must check it themselves.
std::int32_t Tbl_IsSoldierId(std::int32_t id) { return U(id) > kPlayerIdMax && U(id) <= kSoldierIdMax ? 1 : 0; }
std::int32_t Tbl_IsNpcId(std::int32_t id) { return U(id) > kSoldierIdMax ? 1 : 0; }
// The first id after the players' has index 1, which leaves 0 free to mean no soldier.
std::int32_t Tbl_SoldierIndexOfId(std::int32_t id) {
  return Tbl_IsSoldierId(id) ? static_cast<std::int32_t>(U(id) - kPlayerIdMax) : 0;
}
// Ten soldiers per owner: indexes 1 to 10 give 1, and 11 gives 2. Index 0 is handled first because
// the unsigned subtraction would wrap.
std::int32_t Tbl_SoldierOwnerIndex(std::int32_t n) {
  return n == 0 ? 0 : static_cast<std::int32_t>((U(n) - 1u) / 10u + 1u);
}

// Numbers start at 1: n = 10 is bit 1 of byte 1. The set must hold 80 bytes.
std::int32_t Tbl_TestBit640(std::int32_t n, const std::uint8_t* bytes) {
  if (bytes == nullptr || n < 1 || n > 640) return 0;
  return (bytes[(n - 1) / 8] >> ((n - 1) % 8)) & 1;
}

std::int32_t Tbl_LowestBitNumber(std::uint32_t word) {
  // Without this the loop below would never end. For 0x28 the answer is 4, as bit 3 is the lowest
  // one set.
  if (word == 0) return 0;
  std::int32_t n = 1;
  while (!(word & 1u)) {
    word >>= 1;
    ++n;
  }
  return n;
}

std::uint32_t Tbl_GetBlockBit(std::int32_t kind) {
  if (kind <= 0) return 4;
  // Kinds 1 to 10 take bits 16 to 25. Larger kinds share bit 22 with kind 7.
  if (kind <= 10) return 1u << (kind + 15);
  return 1u << 22;
}

// Multiplied unsigned so that a large value wraps instead of overflowing a signed number, which is
// undefined.
std::int32_t Tbl_Square(std::int32_t a) { return static_cast<std::int32_t>(U(a) * U(a)); }

// ---- forces, grades and costs ----

std::uint32_t Tbl_GetCountryColor(std::int32_t index) {
  // The same value that row 5 of the table gives.
  if (index < 0 || index > 30) return 0x100000u + 0x94B2u;
  const Rgb& c = kForceColours[index];
  // Packs the colour as 5-6-5 bits and sets bit 20 on top. For 150, 150, 150 the parts are 0x9000,
  // 0x4A0 and 0x12, together 0x94B2.
  return 0x100000u + ((c.r & 0xF8u) << 8) + ((c.g & 0xFCu) << 3) + (c.b >> 3);
}

const char* Tbl_GetForceName(std::int32_t force, const std::uint8_t* playerForces) {
  // Player-force names are returned in this shared buffer, so the next such call overwrites them.
  // Copy a name that has to last.
  static char name[kForceNameBytes + 1];
  // Only the low byte counts here, whereas Tbl_GetForceCapital uses the whole number.
  const std::int32_t f = force & 0xFF;
  switch (f) {
    case 1: return Text_GetName(20074);
    case 2: return Text_GetName(20075);
    case 3: return Text_GetName(20076);
    case 4: return Text_GetName(24267);
    default: break;
  }
  const std::uint8_t* entry = ForceEntry(f, playerForces);
  if (entry == nullptr) return "";
  // The server's name field need not end inside its bytes.
  char raw[kForceNameBytes + 1] = {};
  // The array is one byte longer than the field and starts zeroed, so the text is terminated even
  // when all 22 bytes are used.
  std::memcpy(raw, entry + kForceNameAt, kForceNameBytes);
  Net_CopyTextField(name, raw, sizeof name);
  return name;
}

std::int32_t Tbl_GetForceCapital(std::int32_t force, const std::uint8_t* playerForces) {
  switch (force) {
    case 1: return 1;
    case 2: return 11;
    case 3: return 21;
    default: break;
  }
  const std::uint8_t* entry = ForceEntry(force, playerForces);
  if (entry == nullptr) return 0;
  // Low byte first: bytes 0x2C, 0x01 give 300.
  return entry[kForceCapitalAt] | (entry[kForceCapitalAt + 1] << 8);
}

std::uint16_t Tbl_GetGradeColor(std::int32_t grade) {
  switch (grade) {
    case 1: return 0xEF60;
    case 2: return 0xFB56;
    case 3: return 0xF81F;
    case 4: return 0x05DF;
    case 5: return 0x06E0;
    default: return 0xFFFF;
  }
}

// Linear in the level: level 3 costs 300000 here and 150000 for a gate. Levels outside 1..9 give
// 0.
std::int32_t Tbl_GetStatueUpgradeCost(std::int32_t level) { return level >= 1 && level <= 9 ? level * 100000 : 0; }
std::int32_t Tbl_GetGateUpgradeCost(std::int32_t level) { return level >= 1 && level <= 9 ? level * 50000 : 0; }

std::int32_t Tbl_GetArmyLevelExp(std::int32_t level) {
  static constexpr std::int32_t kExp[] = {100000,  300000,  800000,   1800000, 3300000,
                                          5300000, 7800000, 10800000, 15800000};
  // Level 0 is treated as level 1 and gives 100000; level 10 gives 0.
  if (level == 0) level = 1;
  if (level < 1 || level > 9) return 0;
  return kExp[level - 1];
}

std::int32_t Tbl_GetPercentBase(std::int32_t) { return 100; }
std::int32_t Tbl_GetActionPauseMs() { return 500; }

// ---- tiles, zones and fights ----

std::int32_t Tbl_SnapToTile(std::int32_t a, std::int32_t size) {
  // From zero up the tile is fixed at 64 and the size is ignored: 130 gives 128. Below zero the
  // size counts.
  if (a >= 0) return a & ~63;
  if (size == 0) return a;
  const std::int32_t rem = a % size;
  // Division truncates toward zero, so a further step down is needed: -10 with size 64 gives -10 +
  // 10 - 64 = -64. An exact multiple stays.
  return rem != 0 ? a - rem - size : a;
}

std::int32_t Tbl_TileCentre(std::int32_t a, std::int32_t size) {
  if (a >= 0) return (a & ~63) + size / 2;
  if (size == 0) return a;
  const std::int32_t rem = a % size;
  // With size 64, both -10 and -64 give -32, the middle of the tile from -64 to 0.
  return rem != 0 ? a - size / 2 - rem : a + size / 2;
}

std::int32_t Tbl_InPkZone(std::int32_t x, const StageRecord* stage) {
  if (stage == nullptr) return 0;
  // A proper range decides alone, both ends included.
  if (stage->pkLeft < stage->pkRight) return stage->pkLeft <= x && x <= stage->pkRight ? 1 : 0;
  if (stage->pkRight != 0) return 0;
  const std::int32_t column = x >> 6;
  // With no right end, pkLeft serves as a count of 64-wide columns, less 50 at either edge. A
  // count of 200 allows columns 50 to 150; below 100 nothing fits.
  return column >= 50 && column <= stage->pkLeft - 50 ? 1 : 0;
}

// The second argument matters only for kind 6, which counts when it is nonzero.
std::int32_t Tbl_IsCombatKind(std::int32_t kind, std::int32_t second) {
  if (kind == 0 || kind == 5) return 0;
  if (kind == 6 && second == 0) return 0;
  return 1;
}

std::int32_t Tbl_IsExemptCharacterCode(std::int32_t code) {
  return (code >= 977 && code <= 981) || (code >= 3533 && code <= 3537) ? 1 : 0;
}

std::int32_t Tbl_IsExemptCharacter(const WorldCharacter* character) {
  return character == nullptr ? 0 : Tbl_IsExemptCharacterCode(character->bodyCode);
}

// ---- skills ----

std::int32_t Tbl_GetMagic259Rate(const std::uint8_t* skillTables) {
  const std::int32_t level = LearnedLevel(skillTables, 259);
  const MagicRecord* magic = Tbl_GetMagicRecord(259);
  if (level == 0 || magic == nullptr) return 1000;
  const std::int64_t v = Tbl_GetMagicSpecial(magic, level);
  // In thousandths: a special value of 20 gives 800. From 50 up the result stays at 500, and a
  // negative value cannot raise it above 1000.
  const std::int64_t rate = 1000 - (v * 1000) / 100;
  return rate < 500 ? 500 : static_cast<std::int32_t>(rate > 1000 ? 1000 : rate);
}

std::int32_t Tbl_GetMagic289Value(const std::uint8_t* skillTables) {
  const std::int32_t level = LearnedLevel(skillTables, 289);
  const MagicRecord* magic = Tbl_GetMagicRecord(289);
  if (level == 0 || magic == nullptr) return 0;
  const std::int32_t v = Tbl_GetMagicSpecial(magic, level);
  // Only the upper end is limited; a negative special value passes through.
  return v > 60000 ? 60000 : v;
}

// ---- items ----

std::int32_t Tbl_GetItemWeight(std::int32_t code, std::int32_t count) {
  const ItemRecord* r = Item(code);
  // A count of zero or less weighs nothing. The product is unsigned, so a huge count wraps.
  return r != nullptr && count > 0 ? static_cast<std::int32_t>(U(count) * r->weight) : 0;
}

const MagicRecord* Tbl_GetItemUseMagic(std::int32_t code, std::int32_t* id, std::int32_t* level) {
  const ItemRecord* r = Item(code);
  if (r == nullptr || r->useMagicId == 0) return nullptr;
  const MagicRecord* magic = Tbl_GetMagicRecord(r->useMagicId);
  if (magic == nullptr) return nullptr;
  // The outputs are written only on success; after a null result they keep what the caller had in
  // them.
  if (id != nullptr) *id = r->useMagicId;
  if (level != nullptr) *level = r->useMagicLevel;
  return magic;
}

// An unknown item gives the same 0 as an item whose field is 0; the three lookups below behave
// alike.
std::int32_t Tbl_GetItemResurrect(std::int32_t code) { return Item(code) ? Item(code)->resurrect : 0; }
std::int32_t Tbl_GetItemLoyalty(std::int32_t code) { return Item(code) ? Item(code)->addLoyalty : 0; }
std::int32_t Tbl_GetItemResurrectSoldier(std::int32_t code) { return Item(code) ? Item(code)->resurrectSoldier : 0; }
std::int32_t Tbl_GetItemRecommendSoldier(std::int32_t code) { return Item(code) ? Item(code)->recommandSoldier : 0; }

std::int32_t Tbl_GetItemSpecialLevel(std::int32_t code) {
  const ItemRecord* r = Item(code);
  // The use-magic id serves as a marker here: it is compared directly and no magic record is
  // needed.
  return r != nullptr && r->useMagicId == 65502 ? r->useMagicLevel : 0;
}
std::int32_t Tbl_GetItemSpecialTime(std::int32_t code) {
  const ItemRecord* r = Item(code);
  return r != nullptr && r->useMagicId == 65513 ? r->useMagicTime : 0;
}
std::int32_t Tbl_IsItemSpecial65498(std::int32_t code) {
  const ItemRecord* r = Item(code);
  return r != nullptr && r->useMagicId == 65498 ? 1 : 0;
}

std::int32_t Tbl_GetItemSpecialUse(std::int32_t code) {
  static constexpr std::uint16_t kCodes[] = {64000, 65409, 65411, 65412, 65481, 65493, 65494, 65495,
                                             65499, 65500, 65505, 65506, 65509, 65510, 65511};
  const ItemRecord* r = Item(code);
  if (r == nullptr) return 0;
  // A listed code is returned as itself and takes precedence over the type2 bit, which yields 1.
  // No listed code is 1, so callers can tell the two apart.
  for (std::uint16_t c : kCodes)
    if (r->useMagicId == c) return c;
  return (r->type2 & 0x800000u) ? 1 : 0;
}

std::int32_t Tbl_ItemFitsMagic(std::int32_t code, const MagicRecord* magic) {
  const ItemRecord* r = Item(code);
  // Both are bit masks and one shared bit is enough: 6 and 4 fit, 6 and 1 do not.
  return r != nullptr && magic != nullptr && (r->type & static_cast<std::uint32_t>(magic->attribute)) != 0 ? 1 : 0;
}

// ---- character and text ----

std::int32_t State_GetJob4Bonus(const OwnCharacter* own) {
  // The job that counts is the world-character part's job row, not the job byte by the level.
  if (own == nullptr || own->head.unknown12 != 4) return 0;
  // A troop count of 120 over a base of 80 and a bonus of 25 leaves 15, which gives 30. A count at
  // or below that sum gives 0.
  const std::int32_t extra = static_cast<std::int32_t>(own->troopCount) - own->attributeBase[5] - own->attributeBonus[5];
  return extra > 0 ? 2 * extra : 0;
}

// Writes seven bytes: the tag 1, the id and two zeros. The buffer must have room for them.
void Tbl_SetTextRef(void* buffer, std::int32_t textId) {
  if (buffer == nullptr) return;
  auto* b = static_cast<std::uint8_t*>(buffer);
  b[0] = 1;
  std::memcpy(b + 1, &textId, 4);
  b[5] = b[6] = 0;
}

void Tbl_GetTextRef(const void* buffer, char* out, std::int32_t size) {
  if (out == nullptr || size <= 0) return;
  // Emptied first, so a null buffer leaves an empty string rather than old text.
  out[0] = '\0';
  if (buffer == nullptr) return;
  const auto* b = static_cast<const std::uint8_t*>(buffer);
  // A first byte of 1 marks a reference made by Tbl_SetTextRef; anything else is the text itself.
  // Only text looked up by id is cut at its underscore.
  if (b[0] == 1) {
    std::int32_t id;
    std::memcpy(&id, b + 1, 4);
    const char* text = Text_GetName(id);
    Net_CopyTextField(out, text != nullptr ? text : "", size);
    CutAtUnderscore(out);
    return;
  }
  Net_CopyTextField(out, static_cast<const char*>(buffer), size);
}
