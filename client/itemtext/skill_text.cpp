// The skill description (see skill_text.h).

#include "client/itemtext/skill_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "client/itemtext/description_state.h"
#include "client/itemtext/effect_lines.h"
#include "client/itemtext/text_lines.h"
#include "client/itemtext/tip_cache.h"
#include "client/tables/text_fields.h"
#include "client/tables/card_table.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/character_records.h"
#include "client/tables/stage_table.h"

namespace {

// Turns a skill's magic-table record and the player's own state into tooltip text, then has the
// shared tip cache draw it. The two show functions go through ShowTip, which rebuilds only on a
// new key or anchor, and ItemText_BuildSkillText does the writing. It raises the level by the
// incarnation card's bonus, writes the level and learn lines, branches on the skill's type, and
// ends with summon or damage lines; a passive tip stops after its effect lines. The helpers add to
// the caller's text and share one static work buffer, one footer buffer and the tip frame, so
// calls must not overlap.
constexpr std::int32_t kTypeActive = 2, kTypePassive = 4;
constexpr std::int32_t kLevelLabel = 24003, kKindLabel = 24065, kPerLevel = 24099;
constexpr std::int32_t kCardSkillKind = 101;
// Skill 449 gets no target line and no damage range, and its base value is shown as a percentage.
// Skill 19 gets a line naming the player's stored stage.
constexpr std::int32_t kCodeNoTarget = 449, kCodeKeptStage = 19;
constexpr std::int32_t kSkillTextFootnoteBytes = 1024;

// The footer: the skill's `explain` text, kept here for as long as the tooltip shows it.
char g_skill_text_footer[kSkillTextFootnoteBytes];

// A work text for the lines a kind writes before its per-level line.
char* Scratch() {
  static char text[kTipTextBytes];
  text[0] = '\0';
  return text;
}


// `value` in hundredths written in a form of Win_Util_FormatHundredths.
const char* Hundredths(std::int32_t value, std::int32_t form, char* out) {
  Win_Util_FormatHundredths(value, out, form);
  return out;
}
// v / 1000 as a percentage (`scale` 1) or in hundredths of one (`scale` 100), cut to a whole number.
std::int32_t PerThousandPercent(std::int32_t v, std::int32_t scale = 1) {
  const double p = Win_Util_Percent(static_cast<std::uint32_t>(v), 1000, 1) * scale;
  // Converting a double beyond the int32 range is undefined, so large results are capped first.
  return p >= 2147483647.0 ? INT32_MAX : static_cast<std::int32_t>(p);
}
// Negated in 64 bits, because negating INT32_MIN in 32 bits would overflow.
std::int32_t Neg(std::int32_t v) { return ItemText_Wrap(-static_cast<std::int64_t>(v)); }

// The per-level line of X: spc_up (negated when X is negative) with label 24099; true when written.
bool PerLevel(char* text, const MagicRecord& m, std::int32_t x) {
  if (x == 0 || m.spcUp == 0) return false;
  ItemText_AddStatLine(x < 0 ? Neg(m.spcUp) : m.spcUp, kPerLevel, text, kLineNew, 0);
  return true;
}
void PerLevelPercent(char* text, const MagicRecord& m, std::int32_t x) {
  if (PerLevel(text, m, x)) ItemText_Append(text, "%");
}

// A signed line of v into a work text, its per-level line, then the work text on a line of its own.
void ScratchFirst(char* text, const MagicRecord& m, std::int32_t v, std::int32_t label, bool percent) {
  char* scratch = Scratch();
  // No kLineNew here: the line break goes into `text` just before the work text is appended.
  ItemText_AddStatLine(v, label, scratch, percent ? kLinePercent : 0, 0);
  if (percent)
    PerLevelPercent(text, m, v);
  else
    PerLevel(text, m, v);
  ItemText_NewLine(text);
  ItemText_Append(text, scratch);
}

// Two lines, the per-level one only with spc_up: "%s%s<a>" of 24099, T and spc_up, then "%s<b>" of T and z.
void TwoLines(char* text, const MagicRecord& m, std::int32_t label, const char* perLevelFormat, const char* valueFormat,
              std::int32_t z) {
  if (m.spcUp != 0) {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, perLevelFormat, {ItemText_Label(kPerLevel), ItemText_Label(label), m.spcUp});
  }
  ItemText_NewLine(text);
  ItemText_AppendFormat(text, valueFormat, {ItemText_Label(label), z});
}

// The effect-kind lines of a passive skill.
void PassiveLines(char* text, const MagicRecord& m, std::int32_t code, std::int32_t level) {
  const std::int32_t kind = m.attribute;
  const std::int32_t z = Tbl_GetMagicSpecial(&m, level);
  // A zero value ends the text here except for kinds 7, 8 and 9: kind 7 prints the level instead
  // of z, and 8 and 9 write their label before z is looked at.
  if (z == 0 && kind != 7 && kind != 8 && kind != 9) return;
  char number[32];
  switch (kind) {
    case 3:
      if (m.spcUp != 0) {
        ItemText_NewLine(text);
        ItemText_AppendFormat(text, ItemText_Label(24206), {Hundredths(PerThousandPercent(m.spcUp), 2, number)});
      }
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, ItemText_Label(code == 550 ? 5000102 : 24068), {Hundredths(PerThousandPercent(z), 2, number)});
      break;
    case 5:
    case 6: ScratchFirst(text, m, z, kind == 5 ? 24044 : 24045, false); break;
    case 7: ItemText_AddStatLine(level, 24071, text, kLineNew, 0); break;
    case 8:
    case 9:
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, "%s%s", {ItemText_Label(kPerLevel), ItemText_Label(24288)});
      PerLevelPercent(text, m, z);
      break;
    case 10: ScratchFirst(text, m, Neg(z), 24072, true); break;
    case 11: ScratchFirst(text, m, Neg(z), 24073, true); break;
    case 12: ScratchFirst(text, m, Neg(z), 24074, true); break;
    case 15: ScratchFirst(text, m, Neg(z), 24075, true); break;
    case 42: ScratchFirst(text, m, Neg(z), 24088, true); break;
    case 16: ScratchFirst(text, m, z, 24076, true); break;
    case 21: ScratchFirst(text, m, z, 24081, true); break;
    case 23:
    case 24: ScratchFirst(text, m, z, 24082, true); break;
    case 17:
      if (m.spcUp != 0) ItemText_AddStatLine(m.spcUp, kPerLevel, text, kLineNew, 0);
      // The total comes from the player's own skill tables and not from z, so it does not follow
      // the level passed in.
      ItemText_AddStatLine(Tbl_GetExpandLevel(itemtext::OwnSkillTables()), 24077, text, kLineNew | kLineUnsigned, 0);
      break;
    case 18:
    case 19:
    // The three kinds use consecutive labels: kind 19 takes 24079.
    case 20: ItemText_AddStatLine(z, 24078 + (kind - 18), text, kLineNew | kLineUnsigned, 0); break;
    case 26:
    case 35: {
      const std::int32_t label = kind == 26 ? 24033 : 24032;
      if (m.spcUp != 0) {
        ItemText_NewLine(text);
        // Scale 100 keeps the fraction of the step, so spc_up = 25 is passed on as 250 hundredths,
        // while the total below is cut by integer division: z = 25 shows +2%.
        ItemText_AppendFormat(text, "%s%s+%s%%",
                              {ItemText_Label(kPerLevel), ItemText_Label(label), Hundredths(PerThousandPercent(m.spcUp, 100), 1, number)});
      }
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, "%s+%d%%", {ItemText_Label(label), z / 10});
      break;
    }
    case 27: case 28: case 29: case 30: case 31: case 32:
      // Both lines hang on spc_up; without it these kinds write nothing, not even the total.
      if (m.spcUp == 0) break;
      ItemText_NewLine(text);
      ItemText_Append(text, ItemText_Label(kPerLevel));
      ItemText_AddStatLine(z < 0 ? Neg(m.spcUp) : m.spcUp, 24027, text, 0, 0);
      ItemText_Append(text, "#");
      // Kinds 27 to 32 map to labels 24015 to 24020, the same weapon names that WeaponKindText
      // answers.
      ItemText_AppendFormat(text, "%s%s+%d", {ItemText_Label(24015 + (kind - 27)), ItemText_Label(24027), z});
      break;
    case 33:
      ItemText_NewLine(text);
      if (m.spcUp != 0) {
        ItemText_AppendFormat(text, "%s%s", {ItemText_Label(kPerLevel), ItemText_Label(24168)});
        ItemText_AddStatLine(Neg(m.spcUp), 0, text, 0, 0);
        ItemText_Append(text, "#");
      }
      // The value shown falls as z grows and stops at 5: z = 20 gives 35, z = 60 gives 5. That is
      // why the per-level step above is negated. The subtraction is done in 64 bits so that an
      // extreme z cannot overflow.
      ItemText_AppendFormat(text, ItemText_Label(24167), {ItemText_Wrap(std::max<std::int64_t>(55 - static_cast<std::int64_t>(z), 5))});
      break;
    case 34: TwoLines(text, m, 24170, "%s%s+%d%%", "%s+%d%%", z); break;
    case 39: TwoLines(text, m, 24171, "%s%s+%d%%", "%s+%d%%", z); break;
    case 40: TwoLines(text, m, 24033, "%s%s+%d%%", "%s+%d%%", z); break;
    case 36: TwoLines(text, m, 24169, "%s%s+%d", "%s+%d", z); break;
    case 37: TwoLines(text, m, 24025, "%s%s+%d", "%s+%d", z); break;
    case 38: TwoLines(text, m, 24026, "%s%s+%d", "%s+%d", z); break;
    // The value format has no plus sign, unlike its neighbours, so a positive z appears bare.
    case 41: TwoLines(text, m, 24289, "%s%s+%d", "%s%d", z); break;
    // Listed so that these kinds write nothing; the default case would give them a per-level line.
    case 43: case 44: case 45: break;
    case 46: TwoLines(text, m, 60, "%s%s+%d.00", "%s+%d.00", z); break;
    case 47: case 48: case 49: {
      static constexpr std::int32_t kLabels[] = {24025, 20635, 20636};
      const std::int32_t label = kLabels[kind - 47];
      if (m.spcUp != 0) {
        ItemText_NewLine(text);
        ItemText_AppendFormat(text, "%s%s%s+%d", {ItemText_Label(kPerLevel), ItemText_Label(20892), ItemText_Label(label), m.spcUp});
      }
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, "%s%s+%d", {ItemText_Label(20892), ItemText_Label(label), z});
      break;
    }
    case 50: case 51: case 52:
      if (m.spcUp == 0) break;
      ItemText_NewLine(text);
      ItemText_Append(text, "#");
      if (kind == 50)
        ItemText_AppendFormat(text, "%s%s%s+%d", {ItemText_Label(kPerLevel), ItemText_Label(5005074), ItemText_Label(24027), z});
      else if (kind == 51)
        ItemText_AppendFormat(text, "%s%s+%d", {ItemText_Label(kPerLevel), ItemText_Label(24029), z});
      else
        ItemText_AppendFormat(text, "%s%s%s+%d", {ItemText_Label(kPerLevel), ItemText_Label(5005064), ItemText_Label(24027), z});
      break;
    default: PerLevelPercent(text, m, z); break;
  }
}

// The weapon kind a type-2 skill asks for (0: none).
std::int32_t WeaponKindText(std::int32_t attribute) {
  const std::uint32_t a = static_cast<std::uint32_t>(attribute);
  if (a & 0x8000000) return 24015;
  if (a & 0x1000000) return 24016;
  if (a & 0x800000) return 24017;
  if (a & 0x2000000) return 24018;
  if (a & 0x4000000) return 24019;
  // Two separate bits share this label; either one is enough.
  if (a & 0x10400000) return 24020;
  return 0;
}

std::int32_t TargetText(const MagicRecord& m) {
  switch (m.targetType) {
    case 0: return 24084;
    case 1: return 24085;
    // Both the effect kind bit and the status bit are needed for the special wording; with one of
    // them missing the ordinary label is used.
    case 2: return (m.effect.kinds & 0x40000000) && (m.effect.status & 0x8000) ? 24375 : 24086;
    case 4: return 24147;
    case 5: return 24193;
    case 6: return 21352;
    case 7: return 21353;
    case 8: return 21372;
    case 9: return 5000098;
    default: return 24087;
  }
}

// The incarnation card's skill levels: the count of the first kind-101 entry naming the code
// with a non-zero count.
std::int32_t CardLevels(std::int32_t code) {
  std::int32_t active = 0;
  const std::int32_t card = State_GetOwnIncarnationCard(&active);
  if (active == 0 || card == 0) return 0;
  const CardCollectionRecord* r = Tbl_FindCardByCode(card);
  if (r == nullptr) return 0;
  for (const CardBonus& b : r->bonuses) {
    if (b.kind != kCardSkillKind) continue;
    std::int32_t skill = 0, count = 0;
    Tbl_UnpackCardCode(b.value, &skill, &count);
    if (skill == code && count != 0) return count;
  }
  return 0;
}

void CostLine(char* text, const MagicRecord& m, std::int32_t code, std::int32_t level) {
  ItemText_NewLine(text);
  std::int32_t cost = World_ComputeSkillValue(code, level, itemtext::OwnSkillTables(), itemtext::OwnAttribute(2),
                                              itemtext::OwnAttribute(3), nullptr);
  // A negative add_st replaces the computed cost: -150 becomes 150, which the energy form below
  // writes as 1.50.
  if (m.addSt < 0) cost = Neg(m.addSt);
  bool red;
  // Type-2 and special skills are paid from energy, held in hundredths, and the others from MP in
  // whole points. Each cost is compared with its own pool in the same unit as the cost.
  if (m.type == kTypeActive || Tbl_IsSpecialMagic(code)) {
    red = itemtext::OwnEnergy() < cost;
    if (red) ItemText_Append(text, "@2");
    ItemText_AppendFormat(text, "%s:%d.%02d", {ItemText_Label(24089), cost / 100, cost % 100});
  } else {
    red = itemtext::OwnMp() < cost;
    if (red) ItemText_Append(text, "@2");
    ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24088), cost});
  }
  // Closes the red mark opened above, under the same condition; otherwise the lines that follow
  // would stay red.
  if (red) ItemText_Append(text, "@1");
}

void SummonLines(char* text, const MagicRecord& m, std::uint32_t flags) {
  const CharacterRecord* c = Tbl_GetCharacterRecord(m.summon);
  // Without a character record no summon line is written.
  if (c == nullptr) return;
  ItemText_NewLine(text);
  char name[64];
  Tbl_GetCharacterName(m.summon, name, sizeof name);
  ItemText_AppendFormat(text, ItemText_Label(24091), {itemtext::OwnLevel(), name});
  ItemText_Append(text, "#");
  char duration[128];
  // A record without a summon time is shown with the default of 7200.
  Win_Util_FormatDurationUnits(m.summonTime != 0 ? m.summonTime : 7200, 24181, duration, sizeof duration);
  ItemText_AppendFormat(text, "%s:", {ItemText_Label(21454)});
  ItemText_Append(text, duration);
  // The whole flags word is compared, not one bit: the item line is left out just when flags
  // equals 1. A summon item of 0 is shown as item 5055.
  if (flags != 1) {
    ItemText_Append(text, "#");
    ItemText_AppendFormat(text, "%s%s", {ItemText_Label(21455), ItemText_Label(Tbl_GetItemNameId(m.summonItem != 0 ? m.summonItem : 5055))});
  }
  ItemText_Append(text, "#");
  ItemText_Append(text, ItemText_Label(24092));
  const std::int32_t freeLeader = itemtext::OwnAttribute(5) - itemtext::OwnTroopCount();
  // Red when the leadership still free does not cover the summon: with 40 in attribute 5 and 35
  // taken by troops, 5 are free, so a need of 6 is marked.
  ItemText_AppendFormat(text, freeLeader < c->useLeader ? "@2%d@1" : "%d", {c->useLeader});
  if (c->cnpcCell > 1) {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24376), static_cast<std::int32_t>(c->cnpcCell)});
  }
}

// Works out `base` on one of two paths and hands it to the effect block. Without an upper damage
// in the record it is the table's maximum for the player's attribute; otherwise it is the middle
// of the table's range, with the attribute's share shown apart and not added to `base`.
void DamageAndBonusLines(char* text, const MagicRecord& m, std::int32_t code, std::int32_t level) {
  const GameState* gs = itemtext::Own();
  const std::int32_t b = itemtext::OwnAttribute(1) - State_GetJob4Bonus(gs != nullptr ? &gs->own : nullptr);
  const std::uint32_t effect = m.effect.kinds;
  std::int32_t base = 0;
  if (m.damage[1] == 0) {
    Tbl_GetMagicDamageMax(code, level, std::max(b, 0), &base);
    if (effect & 0x20000000) base = ItemText_Wrap(static_cast<std::int64_t>(base) + State_GetOwnDamageBonus());
  } else {
    std::int32_t lower = 0, upper = 0;
    // Asked for with attribute 0, so the range is the skill's own; the player's part follows in
    // brackets as `h`.
    Tbl_GetMagicDamage(code, level, 0, &lower, &upper);
    const std::int32_t h = std::max(b / 2, 0);
    if ((effect & 0x80000000u) && code != kCodeNoTarget) {
      ItemText_NewLine(text);
      if (lower == upper)
        ItemText_AppendFormat(text, "%s: %d", {ItemText_Label(24027), upper});
      else
        ItemText_AppendFormat(text, "%s: %d~%d", {ItemText_Label(24027), lower, upper});
      if (h != 0) {
        char* list = Scratch();
        for (std::int32_t i = 1; i <= 8; ++i) {
          const std::int32_t n = m.extraAttr[i - 1];
          // Collects the non-zero extra attributes behind the main bonus, such as (+30+5...), with
          // labels 5005065 to 5005072 for the eight entries.
          if (n != 0) ItemText_AppendFormat(list, "+%d%s", {n, ItemText_Label(5005064 + i)});
        }
        ItemText_AppendFormat(text, "(+%d%s)", {h, list});
      }
    }
    // Added in 64 bits, then halved and rounded down: 10 and 15 give 12.
    base = static_cast<std::int32_t>((static_cast<std::int64_t>(lower) + upper) >> 1);
  }
  // Needs both a cooldown group and a time. The time is divided by 1000 as an integer, so 1500 is
  // passed on as 1.
  if (m.cdGroup != 0 && m.cdTick != 0) {
    ItemText_NewLine(text);
    char duration[128];
    Win_Util_FormatDurationUnits(m.cdTick / 1000, 24181, duration, sizeof duration);
    ItemText_Append(text, "@4");
    ItemText_AppendFormat(text, ItemText_Label(21397), {duration});
    ItemText_Append(text, "@A");
  }
  if (code == kCodeNoTarget) {
    ItemText_NewLine(text);
    // Skill 449 reads its base as a chance and caps it at 100; this replaces the effect block.
    ItemText_AppendFormat(text, "%s: %d%%", {ItemText_Label(24055), std::min(base, 100)});
  } else {
    ItemText_AddEffectBlock(text, &m.effect, kEffectSkill, base, &m, level);
  }
  if (m.addSt != 0) {
    ItemText_NewLine(text);
    ItemText_Append(text, "@5");
    const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(m.addSt));
    // The sign shown comes from the format and not from the record, since most paths use the
    // magnitude.
    const char* format = "%s +%d.%02d";
    std::int64_t v = magnitude;
    if (code == 78 || code == 447) {
      format = "%s -%d.%02d";
    } else if (code == 99) {
      // Each level after the first adds 100 hundredths: add_st = 500 at level 3 gives 700, shown
      // as +7.00. A negative result is shown as 0.
      v = std::max<std::int64_t>(static_cast<std::int64_t>(m.addSt) + level * 100LL - 100, 0);
    } else if (code == 664) {
      // Scales with the level: add_st = 50 at level 4 gives 200, shown as +2.00.
      v = std::llabs(static_cast<std::int64_t>(m.addSt) * level);
    }
    const std::int32_t whole = static_cast<std::int32_t>(v / 100), part = static_cast<std::int32_t>(v % 100);
    ItemText_AppendFormat(text, format, {ItemText_Label(20033), whole, part});
  }
  const std::pair<std::uint16_t, std::int32_t> leech[] = {{m.leechHp, 24405}, {m.leechMp, 24406}, {m.leechSt, 24410}};
  for (const auto& [value, format] : leech) {
    if (value == 0) continue;
    ItemText_NewLine(text);
    ItemText_Append(text, "@5");
    ItemText_AppendFormat(text, ItemText_Label(format), {static_cast<std::int32_t>(value)});
  }
}

void ShowTip(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t code, std::int32_t level,
             std::uint32_t keyMark, std::uint32_t flags) {
  // The code sits in the upper 16 bits and the level in the lower. Skill 78 at level 3 gives
  // 0x004E0003, and its learn tip, marked with 0x8000, gives 0x804E0003. Codes must stay below
  // 0x8000, or the mark and the shift would make different tips share a key. The level is the one
  // passed in, before card levels are added.
  const std::uintptr_t key = ((static_cast<std::uint32_t>(code) | keyMark) << 16) | (static_cast<std::uint32_t>(level) & 0xFFFF);
  const auto ax = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(x));
  const auto ay = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(y));
  if (!ItemText_IsSameTip(kTipSkill, key, ax, ay)) {
    ItemText_StoreTipKey(kTipSkill, key, ax, ay);
    // Energy, MP, weapon and card levels are read during this build, so the text shows them as
    // they were then, until the next rebuild.
    ItemText_BuildSkillText(x, y, height, code, level, ItemText_GetTipText(), flags);
  }
  ItemText_DrawTip(ItemText_GetTipText(), 0);
}

}  // namespace

// Answers what ItemText_PlaceTip gives for a tip, and 0 for a null text or in append mode. Append
// mode leaves the frame, title, footer and placement alone and skips the level, kind, target and
// cost lines.
std::int32_t ItemText_BuildSkillText(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                     std::int32_t magicCode, std::int32_t level, char* text, std::uint32_t flags) {
  if (text == nullptr) return 0;
  const bool append = (flags & kSkillAppend) != 0;
  // Emptied in append mode too, so whatever the caller had in `text` is lost; earlier content must
  // be kept in another buffer.
  text[0] = '\0';
  TipFrame& frame = ItemText_GetTipFrame();
  // Card levels are added only to a skill that has a level; level 0 stays 0. Everything below,
  // including the level shown, uses the raised number.
  if (level != 0) level += CardLevels(magicCode);

  const MagicRecord* record = Tbl_GetMagicRecord(magicCode);
  if (!append) ItemText_BeginTip();
  // An unknown code still places the tip, with an empty body.
  if (record == nullptr) return append ? 0 : ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
  const MagicRecord& m = *record;

  if (!append) {
    Net_CopyTextField(frame.title, ItemText_Label(m.name), kTipTitleBytes);
    Net_CopyTextField(g_skill_text_footer, ItemText_Label(m.explain), kSkillTextFootnoteBytes);
    // The frame keeps a pointer, not a copy, so the footer has to be in static storage. An empty
    // text is passed as null.
    frame.footer = g_skill_text_footer[0] != '\0' ? g_skill_text_footer : nullptr;
    ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(kLevelLabel), level});
  }
  ItemText_NewLine(text);

  if (flags & kSkillLearnLines) {
    const LearnLevelEntry* e = Tbl_FindLearnLevel(itemtext::OwnJobRow(), magicCode);
    if (e == nullptr) {
      ItemText_AppendFormat(text, "@3%s--@A", {ItemText_Label(24093)});
    } else {
      // Values 1 and 2 get a line of their own above the required level; other values are not
      // shown.
      if (e->value == 1 || e->value == 2) {
        ItemText_AppendFormat(text, "@3%s%d@A", {ItemText_Label(5000120), e->value});
        ItemText_Append(text, "#");
      }
      ItemText_AppendFormat(text, "@3%s%d@A", {ItemText_Label(24093), e->level});
    }
    ItemText_Append(text, "#");
  }

  const std::uint32_t effect = m.effect.kinds;
  if (m.type == kTypeActive) {
    if (!append) ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(kKindLabel), ItemText_Label(20019)});
    if (const std::int32_t kind = WeaponKindText(m.attribute); kind != 0) {
      if (!append) ItemText_Append(text, ", ");
      const ItemRecord* weapon = Tbl_GetItemRecord(itemtext::OwnEquipmentCode(1));
      // One shared bit between the equipped weapon's type and the skill's mask is enough. With no
      // weapon record the name is shown in red.
      const bool fits = weapon != nullptr && (weapon->type & static_cast<std::uint32_t>(m.attribute)) != 0;
      char wrapped[256];
      Text_FormatSafe(wrapped, sizeof wrapped, fits ? "%s" : "@2%s@1", {ItemText_Label(kind)});
      ItemText_AppendFormat(text, ItemText_Label(24066), {wrapped});
    }
    // The first level has the plain power and each further one adds the step: 100 with a step of
    // 15 is 145 at level 4. Level 0 is handled apart, since level - 1 would take a step away.
    const std::int64_t power = level == 0 ? m.powerUp : m.powerUp + static_cast<std::int64_t>(level - 1) * m.damageLevelAdd;
    ItemText_AddStatLine(ItemText_Wrap(power), 24097, text, kLineNew | kLinePercent, 0);
    if (!append) {
      if (m.damageLevelAdd != 0) ItemText_AddStatLine(m.damageLevelAdd, 24098, text, kLineNew | kLinePercent, 0);
      if (m.expendLevelAdd != 0) ItemText_AddStatLine(m.expendLevelAdd, 24202, text, kLineNew | kLinePercent, 0);
    }
  } else if (m.type == kTypePassive) {
    if (!append) {
      ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(kKindLabel), ItemText_Label(20021)});
      PassiveLines(text, m, magicCode, level);
      // A passive tip ends here, without hit, target, cost or damage lines. In append mode a
      // passive skill skips this block and goes on to the hit count and the summon or damage
      // lines.
      return ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
    }
  } else if (!append) {
    ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(kKindLabel), ItemText_Label(20020)});
    if (m.damageLevelAdd != 0) {
      const std::int32_t job = itemtext::OwnJobByte();
      // For jobs 2 and 3 the step counts twice when effect bit 0x20000000 is set: 5 is shown as
      // 10. Bits 0x20000000 and 0x10000000 also drop the percent sign, as the step is then a plain
      // number.
      const bool doubled = (effect & 0x20000000) && (job == 2 || job == 3);
      ItemText_AddStatLine(doubled ? ItemText_Wrap(2LL * m.damageLevelAdd) : m.damageLevelAdd, 24096, text,
                           kLineNew | ((effect & 0x30000000) ? 0 : kLinePercent), 0);
    }
    if (!(effect & 0x10000000) && m.expendLevelAdd != 0)
      ItemText_AddStatLine(m.expendLevelAdd, 24201, text, kLineNew | kLinePercent, 0);
    if (m.spcUp != 0) {
      ItemText_NewLine(text);
      char number[32];
      ItemText_AppendFormat(text, ItemText_Label(24204), {Hundredths(PerThousandPercent(m.spcUp), 0, number)});
    }
    if (magicCode == kCodeKeptStage) {
      ItemText_NewLine(text);
      ItemText_Append(text, "@4");
      const std::int32_t stage = State_GetOwnSkill19Stage();
      if (stage != 0)
        ItemText_AppendFormat(text, "%s: %s", {ItemText_Label(24257), ItemText_Label(Tbl_GetStageNameId(stage))});
      else
        ItemText_AppendFormat(text, "%s: ---", {ItemText_Label(24257)});
      ItemText_Append(text, "@1");
    }
  }

  const std::int32_t hits = Tbl_GetMagicHitCount(magicCode, level);
  // A single hit is not mentioned.
  if (hits > 1) {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, ItemText_Label(24200), {hits});
  }
  if (!append) {
    if (m.damageTimesAddLevel != 0) {
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, ItemText_Label(24095), {m.damageTimesAddLevel});
    }
    if (magicCode != kCodeNoTarget) {
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, "%s:", {ItemText_Label(24083)});
      ItemText_Append(text, ItemText_Label(TargetText(m)));
    }
    CostLine(text, m, magicCode, level);
  }
  // The two are exclusive: a summoning skill shows no damage, cooldown, effect or leech lines.
  if (m.summon != 0)
    SummonLines(text, m, flags);
  else
    DamageAndBonusLines(text, m, magicCode, level);
  return append ? 0 : ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
}

void ItemText_ShowSkillTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                           std::int32_t magicCode, std::int32_t level) {
  ShowTip(anchorX, anchorY, anchorHeight, magicCode, level, 0, 0);
}

void ItemText_ShowSkillLearnTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                std::int32_t magicCode, std::int32_t level) {
  // The mark keeps this tip's key apart from the plain tip of the same skill and level; without
  // it, switching between them at one anchor would leave the other's text on screen.
  ShowTip(anchorX, anchorY, anchorHeight, magicCode, level, 0x8000, kSkillLearnLines);
}
