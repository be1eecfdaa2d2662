// Soldier base stats and the soldier-card description (see soldier_text.h).

#include <cstring>
#include <ctime>
#include <string>

#include "client/itemtext/description_state.h"
#include "client/itemtext/item_fields.h"
#include "client/itemtext/item_tip.h"
#include "client/itemtext/soldier_text.h"
#include "client/itemtext/text_lines.h"
#include "client/itemtext/tip_cache.h"
#include "client/tables/text_fields.h"
#include "client/tables/character_records.h"
#include "client/tables/item_table.h"
#include "client/tables/level_tables.h"
#include "client/tables/magic_table.h"
#include "client/tables/game_hooks.h"
#include "engine/platform/os/text.h"

namespace {

// Turns a carried soldier card, or a bare character code packed as one, into tooltip text, and
// works out the attack, defence and HP that job, level and attributes give.
// ItemText_AddSoldierCard reads the item's packed fields, takes the base from
// ItemText_ComputeBaseStats, adds the character's values and bonuses, and ends with the skill
// lines and, for engineer cards, EngineerBlock. In kItemTipSoldierTotals mode it also reads the
// shared totals of ItemText_GetSoldierTipTotals, so those must be filled for the same soldier
// beforehand. Text is only appended, with # as line break and @ codes for colour.
constexpr std::uint16_t kSoldierCardBareCharacter = 255;
// The bare-character mark 255 has this bit set too, but not 0x100, so a test for this flag must
// rule out 255 first while the engineer test need not.
constexpr std::uint16_t kExtraLineFlag = 0x80;
constexpr std::uint16_t kEngineerFlag = 0x100;
constexpr std::size_t kTroopRunSpeedItem = 1345;
constexpr std::int32_t kLoyaltyLow = 40;
constexpr std::int32_t kLevelGapWarning = 10;
constexpr std::int32_t kUseTimeCap = 65530;



std::uint32_t SoldierCardU16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }

// The special value of army skill `code` at the own level of it.
std::int32_t ArmySkill(std::int32_t code) {
  // Without an own game state the level counts as 0, and the magic record is still asked for its
  // value at that level.
  const GameState* gs = itemtext::Own();
  const std::int32_t level = gs != nullptr ? gs->skillLevels[code] : 0;
  return Tbl_GetMagicSpecial(Tbl_GetMagicRecord(code), level);
}

// A soldier's skill: "@2必殺技:[%s]Lv:%d" (special attack) or "@2武將技:[%s]Lv:%d" (general's
// skill), with `tail` after it; nothing for other magics.
void SkillLine(char* text, std::int32_t code, std::int32_t level, const char* colour, const char* tail) {
  // Code 0 is an empty skill place, so callers may pass their fields unchecked. The checks come
  // before ItemText_NewLine, so a skipped skill leaves no blank line.
  const MagicRecord* m = code != 0 ? Tbl_GetMagicRecord(code) : nullptr;
  if (m == nullptr || (m->type != 1 && m->type != 2)) return;
  // Converted once, on the first call, and kept, so the pointers handed to the format stay valid.
  static const std::string special = os::Big5("必殺技"), general = os::Big5("武將技");
  ItemText_NewLine(text);
  ItemText_Append(text, colour);
  ItemText_AppendFormat(text, "%s:[%s]Lv:%d",
                        {m->type == 2 ? special.c_str() : general.c_str(), Tbl_GetMagicNameText(code), level});
  ItemText_Append(text, tail);
}

void Duration(char* text, std::int32_t seconds) {
  char d[128];
  Win_Util_FormatDurationUnits(seconds, 24181, d, sizeof d);
  ItemText_Append(text, d);
}

// The engineer bonus and skills of an engineer card.
void EngineerBlock(const CarriedItem* item, const ItemRecord* r, std::int32_t level, char* text, std::int32_t mode) {
  if (r == nullptr) return;
  const std::int32_t code = ItemField<std::uint16_t>(item, 0);
  EngineerTypeRecord e;
  // e is read only where hasE is true. An item with neither a bonus nor a skill record gets no
  // text here, not even its time line.
  const bool hasE = Tbl_GetEngineerBonus(code, level, &e) != 0;
  const EngineerSkillRecord* k = Tbl_GetEngineerSkillRecord(r->engineerSkill);
  if (!hasE && k == nullptr) return;
  ItemText_Append(text, "##");
  if (itemtext::OwnJobByte() == 6 && Tbl_HasEngineerSkill(code, level)) {
    ItemText_AppendFormat(text, "@4%s", {ItemText_Label(5000070)});
    ItemText_Append(text, "#");
  }
  ItemText_AppendFormat(text, "@7%s", {ItemText_Label(5000062)});
  ItemText_Append(text, "#@8");
  if (hasE) {
    const std::int32_t kind = e.etype == 1 ? 5000064 : e.etype == 2 ? 5000065 : 5000063;
    if (e.st == 0)
      ItemText_AppendFormat(text, "%s", {ItemText_Label(kind)});
    else
      ItemText_AppendFormat(text, "%s %s+%d", {ItemText_Label(kind), ItemText_Label(24071), e.st});
    ItemText_Append(text, "#@3");
    // Writes one group of bonuses without the zero ones. The counter starts again for each group,
    // and the line break follows only if something was written.
    auto group = [&](std::initializer_list<std::pair<std::int32_t, std::int32_t>> entries) {
      std::int32_t counter = 0;
      bool wrote = false;
      for (const auto& [label, value] : entries) {
        if (value == 0) continue;
        ItemText_AddListEntry(0, text, &counter, 1, label, value);
        wrote = true;
      }
      if (wrote) ItemText_Append(text, "#");
    };
    group({{24006, e.addStr}, {24007, e.addInt}, {24010, e.addDex}, {24008, e.addMind}, {24009, e.addCon}});
    ItemText_Append(text, "@8");
    group({{24029, e.defense}, {24033, e.damagex2}});
    group({{24025, e.hp}, {24026, e.mp}});
    if (e.move != 0) ItemText_AppendFormat(text, "%s:+%d%s", {ItemText_Label(24030), e.move, "#"});
    // Status resistances, by status 2, 8, 16, 4, 1, 32 (the record keeps 2, 16, 32, 4, 1, 8).
    static constexpr std::pair<std::int32_t, std::int32_t> statuses[] = {
        {0, 24050}, {5, 24052}, {1, 24053}, {3, 24051}, {4, 24049}, {2, 24054}};
    std::int32_t counter = 0;
    bool wrote = false;
    for (const auto& [index, label] : statuses) {
      const std::int32_t value = e.antiStatusRatio[index];
      if (value == 0) continue;
      if (counter != 0) ItemText_Append(text, ",");
      ItemText_Append(text, ItemText_Label(24043));
      ItemText_AppendFormat(text, "%s%d%%", {ItemText_Label(label), value});
      wrote = true;
      // Three to a line; setting the counter back to 0 also keeps a comma from opening the next
      // line.
      if (++counter > 2) {
        ItemText_Append(text, "#");
        counter = 0;
      }
    }
    if (wrote) ItemText_Append(text, "#");
  }
  if (mode == 1) {
    const GameState* gs = itemtext::Own();
    const std::int32_t t = gs != nullptr ? gs->timeLimit : 0;
    // Mode 1 shows the time held in the own game state instead of the record's. 0 and 65535 give
    // no line, and the stored value is one above the time shown: 61 is formatted as 60.
    if (t != 0 && t != 65535) {
      char d[128];
      Win_Util_FormatDurationUnits(t - 1, 24181, d, sizeof d);
      ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(24455), d});
      ItemText_Append(text, "#");
    }
  } else if (r->useMagicTime != 0) {
    ItemText_AppendFormat(text, "@4%s", {ItemText_Label(5000067)});
    // A longer time is cut to the cap, so 70000 is shown as 65530.
    Duration(text, r->useMagicTime > kUseTimeCap ? kUseTimeCap : r->useMagicTime);
    ItemText_Append(text, "#");
  }
  if (k != nullptr) {
    ItemText_Append(text, "@4");
    std::int32_t onLine = 0;
    // At most 20 pairs are read, whatever count the record gives.
    const std::int32_t count = k->count < 20 ? k->count : 20;
    for (std::int32_t i = 0; i < count; ++i) {
      if (onLine != 0) ItemText_Append(text, ",");
      ItemText_AppendFormat(text, "%s%d%s", {ItemText_Label(24003), k->pairs[i][1], Tbl_GetMagicNameText(k->pairs[i][0])});
      if (++onLine == 2) {
        ItemText_Append(text, "#");
        onLine = 0;
      }
    }
  }
}

}  // namespace

// ---- base stats ----

void ItemText_AddBaseStats(const std::uint8_t* packed, ItemText_BaseStats* stats) {
  if (packed == nullptr || stats == nullptr) return;
  const std::int32_t job = packed[0];
  // Level is at byte 1, str at 3 and con at 9. Int, mind and dex are packed as well but do not
  // enter the formula.
  const std::uint32_t level = SoldierCardU16(packed + 1), str = SoldierCardU16(packed + 3), con = SoldierCardU16(packed + 9);
  std::uint32_t hp;
  switch (job) {
    case 1: hp = 7 * level + 5 * con; break;
    // The factor 4.5 in whole numbers, multiplied before dividing: level 10 and con 15 give 60 +
    // 675 / 10 = 127.
    case 2: case 5: hp = 6 * level + (45 * con) / 10; break;
    case 3: case 6: hp = 5 * level + 4 * con; break;
    case 4: hp = 4 * level + 4 * con; break;
    // Job 0 and unknown jobs get no level share here; ItemText_ComputeBaseStats adds one for job
    // 0.
    default: hp = 5 * con; break;
  }
  // The results are added to what stats holds, so a caller that wants the base alone starts from
  // zeros. Summing in 64 bits keeps the addition from overflowing before ItemText_Wrap reduces it.
  stats->hp = ItemText_Wrap(static_cast<std::int64_t>(stats->hp) + hp);
  stats->defence = ItemText_Wrap(static_cast<std::int64_t>(stats->defence) + level / 3);
  stats->attack = ItemText_Wrap(static_cast<std::int64_t>(stats->attack) + str / 4);
}

void ItemText_ComputeBaseStats(ItemText_BaseStats* stats, std::int32_t job, std::int32_t level, std::int32_t str,
                               std::int32_t intel, std::int32_t mind, std::int32_t con, std::int32_t dex) {
  if (stats == nullptr) return;
  std::uint8_t packed[13];
  packed[0] = static_cast<std::uint8_t>(job);
  const std::int32_t words[6] = {level, str, intel, mind, con, dex};
  for (std::size_t i = 0; i < 6; ++i) {
    // Low byte first, as SoldierCardU16 reads it; only the low 16 bits of each value are kept.
    packed[1 + 2 * i] = static_cast<std::uint8_t>(words[i]);
    packed[2 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
  }
  ItemText_AddBaseStats(packed, stats);
  // Job and level are masked as they were packed, so both HP parts use the same numbers. Job 0,
  // level 20 and con 30 give 150 + 100 = 250.
  if ((job & 0xFF) == 0) stats->hp = ItemText_Wrap(static_cast<std::int64_t>(stats->hp) + 5 * (level & 0xFFFF));
}

SoldierTipTotals& ItemText_GetSoldierTipTotals() {
  static SoldierTipTotals totals;
  return totals;
}

// ---- the card ----

void ItemText_AddSoldierCard(CarriedItem* item, const ItemRecord* record, const CharacterRecord* character,
                             char* text, std::int32_t mode, std::int64_t now) {
  if (item == nullptr || character == nullptr || text == nullptr) return;
  const CharacterRecord& c = *character;
  const std::uint16_t flags = ItemField<std::uint16_t>(item, 2);
  // For these the experience, attributes, speeds and loyalty are left out below; level, HP, attack
  // and defence are still written.
  const bool characterLike = flags == kSoldierCardBareCharacter || c.klass == '&';
  TipFrame& f = ItemText_GetTipFrame();
  {
    // Zeroed and one byte longer than the 15-byte field, so a name that fills the field still ends
    // in a zero.
    char name[16] = {};
    std::memcpy(name, item->raw + 14, 15);
    Net_CopyTextField(f.title, name, kTipTitleBytes);
  }
  const std::int32_t level = ItemField<std::uint16_t>(item, 29);
  std::int32_t attr[6];
  // In the order str, int, mind, con, dex; the sixth value is read but not used here.
  for (std::size_t i = 0; i < 6; ++i) attr[i] = ItemField<std::uint16_t>(item, 58 + 2 * i);
  ItemText_BaseStats base;
  ItemText_ComputeBaseStats(&base, c.realJob, level, attr[0], attr[1], attr[2], attr[3], attr[4]);
  const SoldierTipTotals& totals = ItemText_GetSoldierTipTotals();

  if (record != nullptr) {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(24210), ItemText_Label(record->name)});
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(24023));
    char w[24];
    Win_Util_FormatHundredths(record->weight, w, 2);
    ItemText_Append(text, w);
  }
  ItemText_NewLine(text);
  ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24003), level});
  if (!characterLike) {
    std::int32_t exp = ItemField<std::int32_t>(item, 35);
    if (exp < 0) exp = 0;
    const std::int32_t need = Tbl_GetSoldierLevelUpExp(level);
    // A level with no needed amount shows 0.00% instead of dividing by zero.
    const double percent = need > 0 ? Win_Util_Percent(static_cast<std::uint32_t>(exp), static_cast<std::uint32_t>(need), 0) : 0.0;
    // The small addend saves the last digit: 0.29 * 100 is slightly under 29 as a double and would
    // be cut to 28.
    const std::int32_t hundredths = static_cast<std::int32_t>(percent * 100.0 + 1e-9);
    ItemText_AppendFormat(text, "   %d.%02d%%", {hundredths / 100, hundredths % 100});
  }
  // With an own level of 30 the warning starts at soldier level 41. The soldier tooltip's totals
  // mode leaves it out.
  if (mode != kItemTipSoldierTotals && level > itemtext::OwnLevel() + kLevelGapWarning) {
    ItemText_Append(text, "#@2");
    ItemText_AppendFormat(text, ItemText_Label(21149), {kLevelGapWarning});
    ItemText_Append(text, "@1");
  }
  ItemText_NewLine(text);
  ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24212), c.useLeader});
  if (c.cnpcCell >= 2) {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24376), c.cnpcCell});
  }
  std::int64_t maxHp = ItemField<std::int32_t>(item, 70);
  if (mode & 2) maxHp += ItemField<std::int32_t>(item, 79);
  // Keeps the right side of the HP line at 1 or more even when the item's fields are empty.
  if (maxHp < 1) maxHp = 1;
  ItemText_NewLine(text);
  ItemText_AppendFormat(text, "%s: %d/%d", {ItemText_Label(24025), ItemField<std::int32_t>(item, 31), ItemText_Wrap(maxHp)});

  if (!characterLike) {
    const std::pair<std::int32_t, std::int32_t> lines[] = {
        {24006, attr[0]}, {24007, attr[1]}, {24010, attr[4]}, {24009, attr[3]}, {24024, c.attackSpeed}};
    for (const auto& [label, value] : lines) {
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(label), value});
    }
    const std::uint8_t* troop = g_GameHooks.troopBlock();
    const std::int32_t runItem = troop != nullptr ? static_cast<std::int32_t>(SoldierCardU16(troop + kTroopRunSpeedItem)) : 0;
    // The speed is left out only when the troop block names an item the table does not know. A
    // missing block counts as no item, and the value shown is the character's own either way.
    if (runItem == 0 || Tbl_GetItemRecord(runItem) != nullptr) {
      ItemText_Append(text, "#");
      ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24030), c.runSpeed});
    }
    if (!(flags & kEngineerFlag)) {
      const std::int32_t loyalty = item->raw[74];
      ItemText_NewLine(text);
      if (loyalty < kLoyaltyLow) ItemText_Append(text, "@2");
      ItemText_AppendFormat(text, "%s:%d@A", {ItemText_Label(24211), loyalty});
    }
  }

  // Two sources that depend on the mode: army skills when its bit 2 is set, and the equipment sums
  // in totals mode.
  std::int64_t attackAdd = 0, defenceAdd = 0;
  if (mode & 2) {
    attackAdd = static_cast<std::int64_t>(ArmySkill(563)) + ArmySkill(570);
    defenceAdd = static_cast<std::int64_t>(ArmySkill(564)) + ArmySkill(571);
  }
  if (mode == kItemTipSoldierTotals) {
    attackAdd += totals.attackSum;
    defenceAdd += totals.defenceSum;
  }
  // Doubling the item's bonus lets one division serve both it and the damage mean. Damage 10 and
  // 15 with bonus 4 give 33 / 2 = 16; str 40 adds 10 through the base, so 26 is shown.
  const std::int32_t a = ItemText_Wrap(
      (static_cast<std::int64_t>(c.damage[0]) + c.damage[1] + 2 * static_cast<std::int64_t>(ItemField<std::uint16_t>(item, 75))) / 2 +
      base.attack + attackAdd);
  static const std::string bare = os::Big5("(裸攻%d)");
  ItemText_NewLine(text);
  // The bracket takes str / 4 out again, the same share the base put in: 26 - 10 = 16.
  ItemText_AppendFormat(text, ("%s:%d" + bare).c_str(), {ItemText_Label(24027), a, ItemText_Wrap(static_cast<std::int64_t>(a) - attr[0] / 4)});
  const std::int32_t d =
      ItemText_Wrap(static_cast<std::int64_t>(c.defense) + ItemField<std::uint16_t>(item, 77) + base.defence + defenceAdd);
  ItemText_NewLine(text);
  ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24029), d});

  // 0 means no limit and -1 has a label of its own. A later time is printed as a local date, while
  // one that has passed is set to 0 in the caller's item, which is why the item is not const.
  const std::int32_t limit = ItemField<std::int32_t>(item, 83);
  if (limit != 0) {
    ItemText_Append(text, "@4");
    if (limit == -1) {
      ItemText_NewLine(text);
      ItemText_Append(text, ItemText_Label(21324));
    } else if (limit > now) {
      ItemText_NewLine(text);
      ItemText_Append(text, ItemText_Label(21325));
      const std::tm t = Win_Util_LocalTime(limit);
      ItemText_AppendFormat(text, ":%04d/%02d/%02d %02d:%02d",
                            {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min});
    } else {
      SetItemField<std::int32_t>(item, 83, 0);
    }
    ItemText_Append(text, "@1");
  }
  if (flags != kSoldierCardBareCharacter && (flags & kExtraLineFlag)) {
    ItemText_NewLine(text);
    ItemText_Append(text, "@4");
    ItemText_Append(text, ItemText_Label(21337));
  }
  ItemText_Append(text, "#");
  // The totals already contain the character's own percents, so the two sources replace each other
  // and must not be added.
  if (mode == kItemTipSoldierTotals) {
    ItemText_AddAttributePercents(text, 0, reinterpret_cast<const std::uint8_t*>(totals.attackPercent));
    ItemText_AddAttributePercents(text, 1, reinterpret_cast<const std::uint8_t*>(totals.resistPercent));
  } else {
    ItemText_AddAttributePercents(text, 0, c.magicAttackType);
    ItemText_AddAttributePercents(text, 1, c.magicDefenseType);
  }
  ItemText_AddSoldierSkillLines(text, c, item, "@5", "!");
  // This field is the code of the third card skill, the last one read by
  // ItemText_AddSoldierSkillLines.
  if (ItemField<std::uint16_t>(item, 91) != 0) {
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(5040153));
  }
  if (flags & kEngineerFlag) EngineerBlock(item, record, level, text, mode);
}

void ItemText_AddSoldierSkillLines(char* text, const CharacterRecord& c, const CarriedItem* item,
                                   const char* cardColour, const char* tail) {
  for (const auto& s : c.specialAttack) SkillLine(text, s[0], s[1], "@2", "");
  SkillLine(text, c.aiFastRunMagic, c.aiFastRunLevel, "@2", tail);
  SkillLine(text, c.aiHelpSelfMagic, c.aiHelpSelfLevel, "@2", tail);
  // Three codes lie side by side at 87, 89 and 91, their levels at 93, 95 and 97, so code and
  // level of one skill are always 6 bytes apart.
  for (std::size_t i = 0; i < 3; ++i)
    SkillLine(text, ItemField<std::uint16_t>(item, 87 + 2 * i), ItemField<std::uint16_t>(item, 93 + 2 * i), cardColour, tail);
}
