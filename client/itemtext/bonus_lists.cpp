// Bonus totals, the equipment-set block, the blessing block and the slot effects (see bonus_lists.h).

#include "client/itemtext/bonus_lists.h"

#include <cstring>

#include "client/itemtext/skill_text.h"
#include "client/itemtext/text_lines.h"
#include "client/tables/carried_items.h"
#include "client/itemtext/description_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_groups.h"

namespace {


// There is no bounds check here: Apply passes on only the kinds it lists, which all lie in 0..65,
// and anything else ends in its default branch.
std::int32_t& At(BonusTotals* t, std::int32_t kind) { return t->total[kind]; }
void Add(BonusTotals* t, std::int32_t kind, std::int32_t v) {
  // The sum is formed in 64 bits so that two large totals cannot overflow a signed 32-bit add
  // before ItemText_Wrap brings the result back to 32 bits.
  At(t, kind) = ItemText_Wrap(static_cast<std::int64_t>(At(t, kind)) + v);
}
void AddRange(BonusTotals* t, std::int32_t first, std::int32_t last, std::int32_t v) {
  for (std::int32_t k = first; k <= last; ++k) Add(t, k, v);
}

void Apply(BonusTotals* t, const BonusPair16& p) {
  // Only the low byte of the kind word selects the total, and the value is read as signed, so
  // 0xFFFB takes 5 away.
  const std::int32_t kind = p.kind & 0xFF, v = static_cast<std::int16_t>(p.value);
  if (kind >= 1 && kind <= 6) return Add(t, kind, v);
  if (kind >= 8 && kind <= 15) return Add(t, kind, v);
  if (kind >= 17 && kind <= 24) return Add(t, kind, v);
  if (kind >= 40 && kind <= 45) return Add(t, kind, v);
  if (kind >= 48 && kind <= 58) return Add(t, kind, v);
  switch (kind) {
    // A group kind spreads its value over its members and leaves its own total at 0. Kind 7 with
    // value 5 adds 5 to each of 1..6, so the six totals already contain it when the lines are
    // written.
    case 7: return AddRange(t, 1, 6, v);
    case 16: return AddRange(t, 8, 15, v);
    case 25: return AddRange(t, 17, 24, v);
    case 46: return AddRange(t, 40, 45, v);
    case 26: case 27: case 28: case 29: case 33: case 34: case 62: case 63: return Add(t, kind, v);
    // These are overwritten, because a sum would mean nothing: AddTotals uses 30 to pick a label,
    // and 64 and 65 as a skill code and its level. With several such pairs the last one wins.
    case 30: case 31: case 32: case 47: case 64: case 65: At(t, kind) = v; return;
    // The high and the low byte of the value, kept as they are.
    case 59: case 60: case 61: At(t, kind) = p.value; return;
    default: return;  // 0, 35..39 and above 65
  }
}

// A stat line (new line, signed) of a non-zero total.
void Line(char* text, std::int32_t value, std::int32_t label, std::uint32_t extra = 0) {
  // The zero test lives here, so callers can pass every total without checking it first.
  if (value != 0) ItemText_AddStatLine(value, label, text, kLineNew | extra, 0);
}

// The skill line of kind 64 at the level of kind 65, and the skill's own lines.
void SkillLines(char* text, std::int32_t code, std::int32_t level) {
  const MagicRecord* m = Tbl_GetMagicRecord(code);
  std::int32_t kindText = 0;
  // A missing record or another type leaves kindText at 0, which selects the shorter form below,
  // with the skill's name in the place of the type label.
  if (m != nullptr) kindText = m->type == 1 ? 20020 : m->type == 2 ? 20019 : m->type == 4 ? 20021 : 0;
  ItemText_Append(text, "#");
  ItemText_Append(text, "@4");
  if (kindText != 0) {
    ItemText_AppendFormat(text, ItemText_Label(24208), {level, ItemText_Label(kindText)});
    ItemText_AppendFormat(text, ": %s", {Tbl_GetMagicNameText(code)});
  } else {
    ItemText_AppendFormat(text, ItemText_Label(24208), {level, Tbl_GetMagicNameText(code)});
  }
  ItemText_Append(text, "@1");
  ItemText_Append(text, "#");
  // The skill text is built at the current terminator, so the pointer has to be taken after all
  // the appends above.
  ItemText_BuildSkillText(0, 0, 0, code, level, text + std::strlen(text), kSkillAppend);
}

// The pairs are added on top of whatever the totals already hold. A caller can therefore sum other
// lists first with ItemText_SumExtraPairs and hand its answer in as `any`, so that the lines are
// written even when this last list is empty.
std::int32_t AddTotals(char* text, BonusTotals* t, const BonusPair16* pairs, std::int32_t count, std::int32_t level,
                       std::int32_t mode, std::int32_t any, bool book) {
  if (text == nullptr || t == nullptr) return any;
  if (ItemText_SumExtraPairs(t, pairs, count) != 0) any = 1;
  if (any == 0) return 0;
  const std::int32_t* v = t->total;

  // Kind 26 is the one total whose lines depend on `mode`: bit 0 is tested first and wins over
  // bits 1 and 2, and with none of the three bits set nothing is written for it.
  if (const std::int32_t e = v[26]; e != 0) {
    if (mode & 1) {
      Line(text, Tbl_ScaleBySquare(e, level > 1 ? level : 1), 24298);
    } else if (mode & 6) {
      Line(text, Tbl_StretchAbove20(e), 24029);
      // Adding 5 before the division rounds to the nearest whole: a total of 12 at level 3 gives
      // 41 / 10 = 4, and 15 at level 3 gives 50 / 10 = 5. The product is 64 bits wide so that it
      // cannot overflow.
      const std::int64_t bonus = (static_cast<std::int64_t>(e) * level + 5) / 10;
      if (bonus > 0) Line(text, ItemText_Wrap(bonus), 24025);
    }
  }
  if (book) Line(text, v[29], (mode & 6) ? 24030 : 24024);
  Line(text, v[56], 24027);
  Line(text, v[57], 24029);
  if (book)
    Line(text, v[58], 5005248);
  else
    Line(text, v[58], 24028, kLinePercent);
  // The list fixes the order on screen while the label still follows the kind, so kind 5 comes
  // third with label 24010.
  for (const std::int32_t k : {1, 2, 5, 3, 4, 6}) Line(text, v[k], 24005 + k);
  Line(text, v[47], 24033);
  Line(text, v[27], 24031);
  Line(text, v[28], 24032);
  Line(text, v[33], 24025);
  Line(text, v[34], 24026);

  // Attack (kinds 8..15) and defence (17..24) percentages by attribute.
  for (const auto& [first, suffix] : {std::pair{8, 24042}, std::pair{17, 24043}}) {
    // Reset for each of the two groups, so the defence entries start on their own line even after
    // attack entries.
    bool firstEntry = true;
    for (std::int32_t i = 1; i <= 8; ++i) {
      const std::int32_t value = v[first + i - 1];
      if (value == 0) continue;
      // The ordinary form gives a group one line with commas between its entries; the book form
      // breaks before each entry.
      ItemText_Append(text, firstEntry || book ? "#" : ",");
      firstEntry = false;
      ItemText_AppendFormat(text, "%s%s", {ItemText_Label(24033 + i), ItemText_Label(suffix)});
      ItemText_AddStatLine(value, 0, text, kLinePercent, 0);
    }
  }
  for (std::int32_t i = 1; i <= 8; ++i) {
    // Kinds 48..55 use the same eight attribute names, 24034..24041, but each has a line of its
    // own built from format 24364.
    const std::int32_t value = v[48 + i - 1];
    if (value == 0) continue;
    ItemText_Append(text, "#");
    ItemText_AppendFormat(text, ItemText_Label(24364), {ItemText_Label(24033 + i)});
    ItemText_AddStatLine(value, 0, text, kLinePercent | kLineUnsigned, 0);
  }
  for (std::int32_t j = 0; j < 6; ++j) {
    if (v[40 + j] == 0) continue;
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(24043));
    ItemText_AddStatLine(v[40 + j], 24049 + j, text, kLinePercent, 0);
  }
  for (std::int32_t k = 59; k <= 61; ++k) {
    // Two numbers share one total: 0x0A05 is shown as 10 and 5. The low byte decides whether there
    // is a line, so 0x0A00 writes nothing.
    const std::int32_t high = (v[k] >> 8) & 0xFF, low = v[k] & 0xFF;
    if (low == 0) continue;
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, ItemText_Label(k == 59 ? 24407 : 24408), {high, low});
  }
  Line(text, v[62], 5000006);
  Line(text, v[63], 5000007);
  // The range keeps the label within 24059..24106; a value of 0, 1 or 50 and more writes no line.
  if (v[30] >= 2 && v[30] <= 49) {
    ItemText_Append(text, "#");
    ItemText_Append(text, ItemText_Label(24013));
    ItemText_Append(text, ItemText_Label(24057 + v[30]));
  }
  if (v[64] != 0) SkillLines(text, v[64], v[65]);
  return any;
}

std::uint16_t Code(const GameState* gs, std::int32_t slot) {
  std::uint16_t code;
  // The code is copied out of the raw bytes, which need not be aligned for a 16-bit read. The slot
  // is not checked; the set block asks for 0..10 and 18..23.
  std::memcpy(&code, gs->own.equipment[slot].raw + carried::kCode, sizeof code);
  return code;
}
std::uint16_t U16(const CarriedItem* item, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, item->raw + at, sizeof v);
  return v;
}

// Appends `piece` n times, stopping once the text is full.
void Repeat(char* text, const char* piece, std::int32_t n) {
  // A zero or negative count writes nothing, which ItemText_AddSlotEffects relies on when more
  // than ten slots are filled.
  for (std::int32_t i = 0; i < n; ++i) {
    const std::size_t before = std::strlen(text);
    ItemText_Append(text, piece);
    if (std::strlen(text) == before) return;
  }
}

// The lines of a set effect's pairs, from cleared totals.
void SetEffectBonus(char* text, const SetEffectRecord* effect) {
  BonusTotals t;
  // Level and mode are 0, so a kind 26 pair in a set effect produces no enhancement line.
  ItemText_AddBonusTotals(text, &t, effect->pairs, 15, 0, 0, 0);
}

constexpr std::int32_t kFurtherEquipmentFirst = 18;  // the own record's slots of kinds 26..31
constexpr std::uint16_t kBlessUseCode = 65480;

}  // namespace

std::int32_t ItemText_SumExtraPairs(BonusTotals* totals, const BonusPair16* pairs, std::int32_t count) {
  std::int32_t any = 0;
  for (std::int32_t i = 0; pairs != nullptr && i < count; ++i) {
    // The presence test looks at the whole kind word while Apply looks at its low byte, so the
    // answer can be 1 without any total having changed. With null totals the function is a plain
    // presence test.
    if (pairs[i].kind == 0) continue;
    any = 1;
    if (totals != nullptr) Apply(totals, pairs[i]);
  }
  return any;
}

std::int32_t ItemText_AddBonusTotals(char* text, BonusTotals* totals, const BonusPair16* pairs, std::int32_t count,
                                     std::int32_t level, std::int32_t mode, std::int32_t any) {
  return AddTotals(text, totals, pairs, count, level, mode, any, false);
}

std::int32_t ItemText_AddBonusTotalsBook(char* text, BonusTotals* totals, const BonusPair16* pairs,
                                         std::int32_t count, std::int32_t level, std::int32_t mode,
                                         std::int32_t any) {
  return AddTotals(text, totals, pairs, count, level, mode, any, true);
}

void ItemText_AddSetPartLine(char* text, std::int32_t partCode, std::int32_t worn1, std::int32_t worn2,
                             std::int32_t worn3) {
  // Part code 0 leaves here, so the zeros that callers use to fill unused worn codes can never
  // match a part.
  if (text == nullptr || partCode == 0) return;
  const ItemRecord* part = Tbl_GetItemRecord(partCode);
  if (part == nullptr) return;
  ItemText_Append(text, "#");
  ItemText_Append(text, partCode == worn1 || partCode == worn2 || partCode == worn3 ? "@7" : "@2");
  ItemText_Append(text, ItemText_Label(part->name));
}

void ItemText_AddSetList(std::int32_t mode, const ItemRecord* record, char* text, const GameState* state) {
  if (text == nullptr || record == nullptr || record->setCode == 0) return;
  const SetItemRecord* set = Tbl_GetSetItemRecord(record->setCode);
  if (set == nullptr) return;
  const GameState* gs = state != nullptr ? state : State_GetGameState();
  if (gs == nullptr) return;
  auto slot = [&](std::int32_t n) -> std::int32_t { return Code(gs, n); };
  // Entries count from 1: entry 1 is slot 18 and entry 6 is slot 23.
  auto further = [&](std::int32_t n) -> std::int32_t { return Code(gs, kFurtherEquipmentFirst + n - 1); };

  // The worn-set counters live in the table module and outlast this call, so they are cleared
  // before the pieces are counted again; otherwise earlier counts would be added in.
  Tbl_ClearWornSets();
  for (std::int32_t n = 0; n <= 10; ++n) Tbl_CountWornPiece(slot(n));
  for (std::int32_t n = 1; n <= 6; ++n) Tbl_CountWornPiece(further(n));

  ItemText_NewLine(text);
  std::int32_t worn = 0;
  for (std::int32_t n = 1; n <= Tbl_CountWornSets(); ++n) {
    std::int32_t code = 0, count = 0;
    Tbl_GetWornSet(n, &code, &count);
    // `worn` stays 0 when the item's set is not among the sets being worn.
    if (code == record->setCode) worn = count;
  }
  // Keeps the heading from showing more pieces than the set has when extra ones were counted.
  if (worn >= 2 && worn > set->pieceCount) worn = set->pieceCount;

  if ((mode & 1) && worn >= 2) {
    // effects[n - 2] belongs to n worn pieces. The search goes down from the worn count and stops
    // at the first effect with a record: with 4 worn and no effect for 4, the one for 3 is shown.
    // Effects are not added together.
    for (std::int32_t n = worn; n >= 2; --n) {
      const std::int32_t code = n <= 11 ? set->effects[n - 2] : 0;
      const SetEffectRecord* effect = code != 0 ? Tbl_GetSetEffectRecord(code) : nullptr;
      if (effect == nullptr) continue;
      ItemText_Append(text, "@4");
      SetEffectBonus(text, effect);
      ItemText_Append(text, "#");
      break;
    }
  }
  ItemText_NewLine(text);
  ItemText_AppendFormat(text, "@6%s(%d/%d)@1", {ItemText_Label(set->name), worn, static_cast<std::int32_t>(set->pieceCount)});

  // The record's parts: weapon, armour, shield, glove, p, underwear, head, foot, other1,
  // other2, horse; shown in the order below, each with the codes that count as wearing it.
  enum { kWeapon, kArmour, kShield, kGlove, kP, kUnderwear, kHead, kFoot, kOther1, kOther2, kHorse };
  // Each row ties a part of the set to the equipment codes that count as wearing it. The two
  // `other` parts both accept slots 5 and 6, so it does not matter which slot holds which piece.
  // The row order is the display order, while `part` indexes set->items.
  const struct {
    std::int32_t part;
    std::int32_t worn[3];
  } parts[] = {
      {kWeapon, {slot(1), slot(0), further(1)}}, {kShield, {slot(1), slot(0), 0}},
      {kOther1, {slot(5), slot(6), 0}},          {kOther2, {slot(5), slot(6), 0}},
      {kArmour, {slot(2), further(2), 0}},       {kGlove, {slot(8), 0, 0}},
      {kP, {slot(9), further(6), further(5)}},   {kUnderwear, {slot(7), 0, 0}},
      {kHead, {slot(3), further(3), 0}},         {kFoot, {slot(4), further(4), 0}},
      {kHorse, {slot(10), further(6), 0}},
  };
  for (const auto& p : parts) ItemText_AddSetPartLine(text, set->items[p.part], p.worn[0], p.worn[1], p.worn[2]);

  // Without mode bit 0 the full-set bonus is shown as a preview, and only while the set is
  // incomplete. The bounds 2..11 keep the index into effects within 0..9.
  if ((mode & 1) == 0 && worn < set->pieceCount && set->pieceCount >= 2 && set->pieceCount <= 11) {
    const SetEffectRecord* effect = Tbl_GetSetEffectRecord(set->effects[set->pieceCount - 2]);
    if (effect != nullptr) {
      ItemText_Append(text, "#");
      ItemText_AppendFormat(text, "@1%s", {ItemText_Label(24382)});
      ItemText_Append(text, "@5");
      SetEffectBonus(text, effect);
    }
  }
}

void ItemText_AddBlessBlock(const ItemRecord* record, const CarriedItem* item, char* text) {
  if (record == nullptr || item == nullptr || text == nullptr) return;
  const std::int32_t at = Tbl_FindExtraIndex(26, item->raw + carried::kExtraPairs);
  if (at < 0) return;
  std::int16_t v;  // the enhancement level, signed
  // A pair takes four bytes, kind then value, so the value of pair `at` starts two bytes into it.
  std::memcpy(&v, item->raw + carried::kExtraPairs + 4 * static_cast<std::size_t>(at) + 2, sizeof v);
  if (v <= 0 || record->useMagicId != kBlessUseCode || (record->type2 & 0x6400) == 0) return;
  // Level 1 uses record useMagicLevel itself and each further level the next one: with
  // useMagicLevel 10 and level 3 that is record 12.
  const BlessRecord* bless = Tbl_GetBlessRecord(record->useMagicLevel + v - 1);
  if (bless == nullptr) return;
  ItemText_Append(text, "@E");
  BonusTotals t;
  ItemText_AddBonusTotals(text, &t, bless->pairs, 15, 0, 0, 0);
}

void ItemText_AddSlotEffects(const ItemRecord* record, char* text, const CarriedItem* item) {
  if (record == nullptr || text == nullptr || item == nullptr) return;
  static constexpr struct {
    std::size_t at;
    std::int32_t heading;
  } kAttached[] = {{132, 5050032}, {136, 5050033}};
  for (const auto& a : kAttached) {
    const std::uint16_t code = U16(item, a.at);
    const SetEffectRecord* effect = code != 0 ? Tbl_GetSetEffectRecord(code) : nullptr;
    if (effect == nullptr) continue;
    ItemText_Append(text, "#");
    ItemText_AppendFormat(text, "@4%s", {ItemText_Label(a.heading)});
    ItemText_Append(text, "@5");
    SetEffectBonus(text, effect);
  }
  // This break is written even when neither attached effect exists and also for items without
  // slots.
  ItemText_Append(text, "#");
  if (record->itemx[0] == 0) return;
  const std::int32_t filled = U16(item, 130);
  char symbol[96];
  Text_FormatSafe(symbol, sizeof symbol, "@1%s", {ItemText_Label(5050043)});
  Repeat(text, symbol, filled);
  Text_FormatSafe(symbol, sizeof symbol, "@1%s", {ItemText_Label(5050042)});
  // Fills up to ten symbols: 3 filled leaves 7 empty ones, and 12 filled gives -2, so no empty
  // one.
  Repeat(text, symbol, 10 - filled);
}

void ItemText_ReadItemPairs(const CarriedItem* item, std::size_t offset, BonusPair16 (&out)[6]) {
  // The pairs are cleared first, so a null item or an offset too near the end of the raw bytes
  // yields kind 0 throughout, which the summing skips.
  for (BonusPair16& p : out) p = BonusPair16{};
  if (item == nullptr || offset + sizeof out > sizeof item->raw) return;
  std::memcpy(out, item->raw + offset, sizeof out);
}
