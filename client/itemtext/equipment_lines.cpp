// The equipment, accessory and consumable tails of a description (see equipment_lines.h).

#include "client/itemtext/equipment_lines.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "client/itemtext/bonus_lists.h"
#include "client/itemtext/description_state.h"
#include "client/itemtext/effect_lines.h"
#include "client/itemtext/text_lines.h"
#include "client/tables/client_utils.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"

// Builds the last part of an item's description by appending coloured lines to a text buffer that
// the caller owns. ItemText_AddItemTail looks at the item's type bits and hands over to the
// equipment, accessory or consumable writer, and each writer emits its lines in a fixed order
// through the small helpers above it. The record supplies the base values, while the carried
// item's raw bytes supply the offsets, sockets, counters and limits of that one item. Colour codes
// stay in force until the next code, so many steps set one and later restore it. Writing equipment
// lines can also change the item, because a time limit that has run out is cleared.
std::int32_t World_GetPlayerId();

namespace {

// Tested against `type2`, not `type`; ItemText_GetEffectiveType is what carries this bit over into
// the combined type word.
constexpr std::uint32_t kWawaOnly = 1u << 25;
// Bits 0 to 4, 6 to 11, 23 to 25, 27 and 28. Bits 12 and 26 are left out, so a `type2` word can't
// switch on the branches that test those two in the type word.
constexpr std::uint32_t kWawaTypeBits = 0x1Fu | 0xFC0u | (7u << 23) | (1u << 27) | (1u << 28);
constexpr std::uint32_t kEquipmentTypeBits = 0x1Fu | 0x1FC0u;  // bits 0..4, 6..12
// Bits of `type2` that send an item to the equipment writer even when none of its type bits do.
constexpr std::uint32_t kEquipmentType2Bits = (1u << 10) | (1u << 13) | (1u << 14);
constexpr std::uint32_t kAccessoryType2 = 1u << 20;
// Put in place of the record's own use code, in a copy, when the blessing block is written.
constexpr std::uint16_t kEquipmentLinesBlessUseCode = 65480;

// Places in the carried item.
constexpr std::size_t kFlags = 2, kOwner = 35, kTimeLimit = 64, kEnhance = 68, kHitBonus = 69, kComposite = 70;
// The extra stats are nine 16-bit values, from byte 87 through 104, so the socket byte at 105
// follows directly.
constexpr std::size_t kMagicPower = 72, kItemExp = 75, kExtraStats = 87, kSockets = 105;

bool Bit(std::uint32_t word, std::int32_t n) { return (word >> n & 1u) != 0; }

// Copies the bytes out because several offsets, such as 35, 75 and 87, are odd and a direct
// pointer read could be misaligned. A null item yields zero, which lets the writers describe a
// bare record without checking at each read.
template <typename T>
T EquipmentField(const CarriedItem* item, std::size_t at) {
  T v{};
  if (item != nullptr) std::memcpy(&v, item->raw + at, sizeof v);
  return v;
}

// A stat line (new line, signed) of a non-zero value.
void Stat(char* text, std::int32_t value, std::int32_t label) {
  if (value != 0) ItemText_AddStatLine(value, label, text, kLineNew, 0);
}

// The low and the high bound of `add_attack_power` (low bound in the high half).
std::int32_t LowBound(const ItemRecord& r) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(r.addAttackPower) >> 16); }
std::int32_t HighBound(const ItemRecord& r) { return static_cast<std::int16_t>(r.addAttackPower & 0xFFFF); }

bool IsWawaOnly(const ItemRecord& r) { return (r.type2 & kWawaOnly) != 0; }

// Appends `piece` n times, stopping once the text is full.
void EquipmentLinesRepeat(char* text, const char* piece, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    const std::size_t before = std::strlen(text);
    ItemText_Append(text, piece);
    if (std::strlen(text) == before) return;
  }
}

// Filled, opened and possible sockets.
void Sockets(char* text, const CarriedItem* item, const ItemRecord& r) {
  const std::uint8_t b = EquipmentField<std::uint8_t>(item, kSockets);
  const std::int32_t filled = b & 0xF, opened = b >> 4;
  if (filled > 0) {
    ItemText_Append(text, "@5");
    EquipmentLinesRepeat(text, ItemText_Label(5000083), filled);
    ItemText_Append(text, "@1");
  }
  if (opened > filled) {
    ItemText_Append(text, "@1");
    EquipmentLinesRepeat(text, ItemText_Label(5000079), opened - filled);
  }
  if (r.gemNumber > opened) {
    ItemText_Append(text, "@1");
    EquipmentLinesRepeat(text, ItemText_Label(5000080), r.gemNumber - opened);
  }
}

// The attack (`eq_magic_attack_type`, unsigned) and resistance (`eq_magic_resist`, signed)
// lists; `wrap`: at most four entries to a line.
void AttributeLists(char* text, const ItemRecord& r, bool wrap) {
  for (const bool resist : {false, true}) {
    // Restarts for each list, so the resistances begin on their own line even when the attack list
    // ended partway through one.
    std::int32_t onLine = 0;
    for (std::int32_t i = 0; i < 8; ++i) {
      // The stored resistance byte is reinterpreted as signed, so 0xF6 counts as -10; the attack
      // value is taken as stored.
      const std::int32_t v = resist ? static_cast<std::int8_t>(r.eqMagicResist[i]) : r.eqMagicAttackType[i];
      if (v == 0) continue;
      if (onLine == 0) {
        ItemText_Append(text, "#");
      } else if (wrap && onLine == 4) {
        ItemText_Append(text, "#");
        // Reset before the increment below, so the entry that opens a new line counts as its
        // first. Six entries with `wrap` come out as four and then two.
        onLine = 0;
      } else {
        ItemText_Append(text, ",");
      }
      ++onLine;
      ItemText_AppendFormat(text, "%s%s", {ItemText_Label(24034 + i), ItemText_Label(resist ? 24043 : 24042)});
      ItemText_AddStatLine(v, 0, text, 0, 0);
      ItemText_Append(text, "%");
    }
  }
}

// The extra and bonus pairs: the extra pairs summed into the totals, then every total.
void BonusPairs(char* text, const CarriedItem* item, const ItemRecord& r, BonusTotals* totals, std::int32_t mode) {
  BonusTotals own;
  if (totals == nullptr) totals = &own;
  BonusPair16 extra[6], bonus[6];
  ItemText_ReadItemPairs(item, 40, extra);
  ItemText_ReadItemPairs(item, 106, bonus);
  const std::int32_t any = ItemText_SumExtraPairs(totals, extra, 6);
  ItemText_AddBonusTotals(text, totals, bonus, 6, r.limitLevel, mode, any);
}

// "@3" for a raised value, "@2" for a lowered one.
void OffsetColour(char* text, std::int32_t offset) {
  if (offset > 0) ItemText_Append(text, "@3");
  if (offset < 0) ItemText_Append(text, "@2");
}

// The composite counts: times left of the total the item may be combined.
void CompositeLine(char* text, const CarriedItem* item, const ItemRecord& r) {
  const std::uint8_t b = EquipmentField<std::uint8_t>(item, kComposite);
  const std::int32_t high = b >> 4;
  // Values 0 to 4 stay as they are and 5 to 15 become -11 to -1, so the split isn't the usual one
  // at 8. A stored 15 lowers the total by one.
  const std::int32_t change = high >= 5 ? high - 16 : high;
  const std::int32_t total = r.compTimes + change;
  if (total <= 0) return;
  std::int32_t left = total - (b & 0xF);
  // The used count can exceed a total that was lowered, so the remainder is held at zero.
  if (left < 0) left = 0;
  if (left == 0) ItemText_Append(text, "@2");
  const char* format = change > 0 ? "%s: %d/@3%d@1" : change < 0 ? "%s: %d/@2%d@1" : "%s: %d/@1%d";
  ItemText_AppendFormat(text, format, {ItemText_Label(24248), left, total});
  ItemText_Append(text, "#");
}

// The soul upgrades left, coloured by whose item it is and whether any are used.
void SoulLine(char* text, const CarriedItem* item, const ItemRecord& r) {
  std::int32_t used = 0;
  const std::int32_t high = Tbl_GetSoulTimesLeftHigh(item, &used);
  const std::int32_t low = Tbl_GetSoulTimesLeft(item);
  const bool own = EquipmentField<std::int32_t>(item, kOwner) == World_GetPlayerId();
  // Indexed by used, none left, then own. An item of the player's with one use, two left and a
  // high of 3 takes the second form of the third pair. All eight forms take the same three
  // arguments in the same order, which the single format call below relies on.
  static constexpr const char* kForms[2][2][2] = {
      // used == 0: [left == 0][own]
      {{"%s: %d/%d", "@3%s:@1 %d/%d"}, {"@2%s: %d@1/%d", "@3%s:@2 %d@1/%d"}},
      // used != 0
      {{"%s: %d/@2%d@1", "@3%s:@1 %d/@2%d@1"}, {"@2%s: %d@1/@2%d@1", "@3%s:@2 %d@1/@2%d@1"}},
  };
  ItemText_AppendFormat(text, kForms[used != 0][low == 0][own], {ItemText_Label(24262), low, high});
  ItemText_Append(text, "#");
  if (r.otherWid != 0) {
    ItemText_Append(text, "@5");
    ItemText_Append(text, ItemText_Label(24457));
    ItemText_Append(text, "#");
    ItemText_Append(text, "@1");
  }
}

// The attack, movement or defence the item gives, with the enhancement offset; the stat kind.
std::int32_t MainValue(char* text, const CarriedItem* item, const ItemRecord& r, std::uint32_t type) {
  // Signed, so an item can be worse than its record: bounds of 10 and 20 with -2 show as 8~18 in
  // colour 2.
  const std::int32_t e = EquipmentField<std::int8_t>(item, kEnhance);
  if (Bit(type, 0) || Bit(type, 12)) {
    ItemText_Append(text, ItemText_Label(24027));
    OffsetColour(text, e);
    ItemText_AppendFormat(text, " %d~%d", {LowBound(r) + e, HighBound(r) + e});
    if (e != 0) ItemText_Append(text, "@1");
    if (!Bit(type, 12)) {
      ItemText_Append(text, "#");
      ItemText_Append(text, ItemText_Label(24024));
      ItemText_AppendFormat(text, "%d", {static_cast<std::int32_t>(r.attackSpeed)});
      // Whole steps of 500 only: 499 adds nothing to the line and 1499 shows (+2).
      const std::int32_t dex = itemtext::OwnAttribute(4) / 500;
      if (dex >= 1) ItemText_AppendFormat(text, "(+%d)", {dex});
      // Works in steps of ten, so 29 shows (+2) and 9 shows nothing.
      const std::int32_t speed = ItemText_GetExtraKind29(item) / 10;
      if (speed >= 1) ItemText_AppendFormat(text, "@E(+%d)@1", {speed});
    }
    return kStatKindAttack;
  }
  if (Bit(type, 11)) {
    const std::int32_t total = r.move + e;
    if (total != 0) {
      ItemText_Append(text, ItemText_Label(24030));
      OffsetColour(text, e);
      ItemText_AddStatLine(total, 0, text, 0, 0);
      ItemText_Append(text, "%");
      if (e != 0) ItemText_Append(text, "@1");
    }
    return kStatKindMove;
  }
  const std::int32_t total = r.addDefense + e;
  if (total != 0) {
    ItemText_Append(text, ItemText_Label(24029));
    OffsetColour(text, e);
    ItemText_AppendFormat(text, " %d", {total});
    if (e != 0) ItemText_Append(text, "@1");
  }
  return kStatKindDefence;
}

// A stat raised by the item's hit bonus (shown green), or its plain stat line.
void HitBonusLine(char* text, bool raised, std::int32_t hitBonus, std::int32_t value, std::int32_t label) {
  if (raised && hitBonus != 0) {
    const std::int32_t total = hitBonus + value;
    if (total == 0) return;
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(label));
    ItemText_Append(text, "@3");
    ItemText_AddStatLine(total, 0, text, 0, 0);
    ItemText_Append(text, "@8");
    return;
  }
  Stat(text, value, label);
}

// Status resistances shown for status bits 1, 2, 4, 8, 16, 32; the record keeps them in the
// order 2, 16, 32, 4, 1, 8.
void StatusResistances(char* text, const ItemRecord& r) {
  // Maps the display position to the index in the record. Position 0, status bit 1, reads index 4,
  // and position 1, status bit 2, reads index 0. The labels run in display order, so they use `b`
  // and not the stored index.
  static constexpr std::int32_t kStored[6] = {4, 0, 3, 5, 1, 2};
  for (std::int32_t b = 0; b < 6; ++b) {
    const std::int32_t v = r.antiStatusRatio[kStored[b]];
    if (v == 0) continue;
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(24043));
    ItemText_AddStatLine(v, 24049 + b, text, kLinePercent, 0);
  }
}

// Zero means no limit and writes nothing; -1 writes a fixed label without a date; other values are
// seconds since 1970. The item must not be null, since this may write to it, and the caller checks
// that.
void TimeLimit(char* text, CarriedItem* item, std::int64_t now) {
  const std::int32_t limit = EquipmentField<std::int32_t>(item, kTimeLimit);
  if (limit == 0) return;
  // Has to come before the comparison below, where -1 read as unsigned would be 4294967295 and
  // print as a date in 2106.
  if (limit == -1) {
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(21324));
    return;
  }
  // Read as unsigned so that limits past January 2038 don't turn negative and look expired. A
  // limit equal to `now` still counts as running.
  if (static_cast<std::int64_t>(static_cast<std::uint32_t>(limit)) < now) {
    // A limit that has passed is over: the item forgets it.
    const std::int32_t zero = 0;
    // Zeroing the stored limit changes the carried item itself, so later descriptions take the
    // early return for zero.
    std::memcpy(item->raw + kTimeLimit, &zero, sizeof zero);
    return;
  }
  ItemText_NewLine(text);
  ItemText_Append(text, ItemText_Label(21325));
  const std::tm t = Win_Util_LocalTime(static_cast<std::uint32_t>(limit));
  ItemText_AppendFormat(text, ":%04d/%02d/%02d %02d:%02d",
                        {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min});
}

}  // namespace

bool ItemText_IsWawaOnly(const ItemRecord* record) { return record != nullptr && IsWawaOnly(*record); }

// Only a record with bit 25 of `type2` has its masked `type2` bits merged in. With `type` 0 and
// bits 3 and 25 set in `type2`, the result is 0x02000008; without bit 25 it would be 0.
std::uint32_t ItemText_GetEffectiveType(const ItemRecord* record) {
  if (record == nullptr) return 0;
  return record->type | (IsWawaOnly(*record) ? record->type2 & kWawaTypeBits : 0);
}

// Shows what using the item gives or costs. A cost the player can't pay is written in colour 2,
// after which the base colour chosen from type bit 21 is restored. The base colour is appended
// before the amounts because they look at the text from just past a two-character code.
void ItemText_AddConsumableLines(const CarriedItem* item, const ItemRecord* record, std::uint32_t type, char* text,
                                 std::int32_t mode, std::int32_t magicLineShown) {
  if (record == nullptr || text == nullptr) return;
  const ItemRecord& r = *record;
  switch (r.code) {
    case 7413: case 7510: case 7584: case 48046:
      ItemText_NewLine(text);
      ItemText_Append(text, "@4");
      ItemText_Append(text, ItemText_Label(24268));
      break;
    default: break;
  }
  const char* colour = Bit(type, 21) ? "@1" : "@4";
  ItemText_Append(text, colour);

  // This bit of the effect kinds suppresses all the flat amounts below; the cooldown, time limit
  // and effect block are still written.
  if ((r.effect.kinds & 0x20000000u) == 0) {
    // These lines look at the text from its third character on, so that a text holding only
    // the colour code counts as empty for their line break.
    char* rest = text + 2;
    // A nonzero `randEffect` turns every amount passed through here into a range line; zero
    // amounts are skipped either way.
    auto amount = [&](std::int32_t value, std::int32_t label) {
      if (value == 0) return;
      if (r.randEffect != 0)
        ItemText_AddRangeLine(value, r.randEffect, label, rest, kLineNew, 0);
      else
        ItemText_AddStatLine(value, label, rest, kLineNew, 0);
    };
    amount(r.addHp, 24025);
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart. A cost of 50
    // is short at 49 and covered at exactly 50.
    const bool shortMp = r.addMp < 0 && itemtext::OwnMp() < -static_cast<std::int64_t>(r.addMp);
    if (shortMp) ItemText_Append(text, "@2");
    amount(r.addMp, 24026);
    if (shortMp) ItemText_Append(text, colour);
    if (r.addSt != 0) {
      // The value is in hundredths and is split after taking its size, with the sign written by
      // the format. Otherwise -50 would have a whole part of 0 and lose its minus. A value of -250
      // shows as -2.50 and is short when the player's energy is below 250.
      const std::int64_t size = std::llabs(static_cast<std::int64_t>(r.addSt));
      const std::int32_t whole = static_cast<std::int32_t>(size / 100), part = static_cast<std::int32_t>(size % 100);
      ItemText_NewLine(text);
      if (r.addSt < 0) {
        const bool shortSt = itemtext::OwnEnergy() < size;
        if (shortSt) ItemText_Append(text, "@2");
        ItemText_AppendFormat(text, "%s -%d.%02d", {ItemText_Label(20033), whole, part});
        if (shortSt) ItemText_Append(text, colour);
      } else {
        ItemText_AppendFormat(text, "%s +%d.%02d", {ItemText_Label(20033), whole, part});
      }
    }
    if (r.addLoyalty != 0) ItemText_AddStatLine(r.addLoyalty, 24261, rest, kLineNew, 0);
    // The two soldier lines exclude each other, and the recommendation wins when both values are
    // set.
    if (r.recommandSoldier != 0) {
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, ItemText_Label(21339), {static_cast<std::int32_t>(r.recommandSoldier)});
    } else if (r.resurrectSoldier != 0) {
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, ItemText_Label(21083), {static_cast<std::int32_t>(r.resurrectSoldier)});
    }
  }

  // Skipped when the caller reports that a magic line was already shown. Both the group and the
  // tick must be set.
  if (magicLineShown == 0 && r.cdGroup != 0 && r.cdTick != 0) {
    ItemText_NewLine(text);
    ItemText_Append(text, "@4");
    char duration[128];
    // The division drops the remainder, so a tick of 1500 is formatted as 1.
    Win_Util_FormatDurationUnits(r.cdTick / 1000, 24181, duration, sizeof duration);
    ItemText_AppendFormat(text, ItemText_Label(21397), {duration});
    ItemText_Append(text, "@A");
  }
  if (IsWawaOnly(r) || Bit(r.type2, 24) || Bit(r.type2, 26)) ItemText_AddTimeLimitLine(item, record, text, mode);
  // When the text opens with a colour code, the block is given the text from behind it, so the
  // code alone doesn't count as content. No magic record is passed, so nothing is lengthened by a
  // level.
  ItemText_AddEffectBlock(text[0] == '@' ? text + 2 : text, &r.effect, kEffectItemUse, 0, nullptr, 0);
  ItemText_Append(text, "@1");
}

// A shorter set of stats than equipment gets: the attack line uses the low bound alone, the
// attribute lists aren't wrapped, and the bonus pairs run with mode 0. The item isn't changed.
void ItemText_AddAccessoryLines(const CarriedItem* item, const ItemRecord* record, char* text, BonusTotals* totals) {
  if (record == nullptr || text == nullptr) return;
  const ItemRecord& r = *record;
  ItemText_NewLine(text);
  if (EquipmentField<std::uint16_t>(item, kFlags) & 0x200) Sockets(text, item, r);
  ItemText_Append(text, "@8");
  Stat(text, LowBound(r), 24027);
  Stat(text, r.addDefense, 24029);
  Stat(text, r.addHp, 24025);
  Stat(text, r.addAttrStr, 24006);
  Stat(text, r.addAttrInt, 24007);
  Stat(text, r.addAttrCon, 24009);
  Stat(text, r.addAttrDex, 24010);
  AttributeLists(text, r, false);
  ItemText_Append(text, "#");
  ItemText_Append(text, "@E");
  BonusPairs(text, item, r, totals, 0);
  ItemText_Append(text, "@1");
}

// Returns the stat kind chosen by MainValue, or 0 without writing when the record or text is null.
// A null item is accepted: its fields read as zero and the step that could write to it is skipped.
// `now` is passed in so that both time-limit checks use the same moment.
std::int32_t ItemText_AddEquipmentLinesAt(CarriedItem* item, const ItemRecord* record, std::uint32_t type, char* text,
                                          std::int32_t mode, BonusTotals* totals, std::int64_t now) {
  if (record == nullptr || text == nullptr) return 0;
  const ItemRecord& r = *record;
  const bool wawaOnly = IsWawaOnly(r);

  ItemText_NewLine(text);
  // Socket marks need flag 0x200 on the item, except for codes with a wawa kind, which get them
  // regardless.
  if ((EquipmentField<std::uint16_t>(item, kFlags) & 0x200) || Tbl_GetWawaKind(r.code) != 0) {
    Sockets(text, item, r);
    ItemText_Append(text, "#");
  }
  CompositeLine(text, item, r);
  if (!Bit(type, 12) && !Bit(type, 26)) SoulLine(text, item, r);
  if (Bit(r.type2, 21)) {
    // Without a level record for this code there is no next threshold to show, so the line is left
    // out.
    if (const ItemLevelRecord* level = App_FindItemLevel(r.code))
      ItemText_AppendFormat(text, "%s: %d/%d", {ItemText_Label(5005037), EquipmentField<std::int32_t>(item, kItemExp), level->nextExperience});
  }
  const std::int32_t kind = MainValue(text, item, r, type);

  ItemText_Append(text, "@8");
  // The stat that MainValue has already covered is skipped here. Attack on an item of another kind
  // is shown as the average of its two bounds.
  if (kind != kStatKindAttack) Stat(text, ItemText_PairAverage(static_cast<std::uint32_t>(r.addAttackPower)), 24027);
  if (kind != kStatKindDefence) Stat(text, r.addDefense, 24029);
  if (kind != kStatKindMove) Stat(text, r.move, 24030);
  if (r.addWeight != 0) ItemText_AddHundredthsLine(r.addWeight * 100, 60, text, kLineNew);
  Stat(text, r.addHp, 24025);
  Stat(text, r.addMp, 24026);
  Stat(text, r.addSt, 24071);
  ItemText_Append(text, "@8");
  Stat(text, r.addAttrStr, 24006);
  Stat(text, r.addAttrInt, 24007);
  Stat(text, r.addAttrMind, 24008);
  Stat(text, r.addAttrCon, 24009);
  Stat(text, r.addAttrDex, 24010);
  Stat(text, r.addAttrLeader, 24011);

  // One stored byte serves two stats: type bits 0, 8 and 12 add it to the 24033 line, bits 1 and 2
  // to the 24032 line. The type decides which line is raised, and a type with bits from both
  // groups raises both.
  const std::int32_t hitBonus = EquipmentField<std::uint8_t>(item, kHitBonus);
  HitBonusLine(text, Bit(type, 0) || Bit(type, 8) || Bit(type, 12), hitBonus, r.addAttackx2Ratio, 24033);
  const std::int32_t m = EquipmentField<std::int8_t>(item, kMagicPower);
  if (m == 0) {
    if (r.addMagicPower != 0) ItemText_AddStatLine(r.addMagicPower, 24028, text, kLineNew | kLinePercent, 0);
  } else if (const std::int32_t total = r.addMagicPower + m; total != 0) {
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(24028));
    OffsetColour(text, m);
    ItemText_AddStatLine(total, 0, text, kLinePercent, 0);
    ItemText_Append(text, "@8");
  }
  Stat(text, r.addWeaponHit, 24031);
  HitBonusLine(text, Bit(type, 1) || Bit(type, 2), hitBonus, r.addWeaponMisshit, 24032);
  AttributeLists(text, r, true);
  for (std::int32_t i = 0; i < 8; ++i) {
    const std::int32_t v = static_cast<std::int8_t>(r.eqSkillAttackType[i]);
    if (v == 0) continue;
    ItemText_Append(text, "#");
    ItemText_AppendFormat(text, ItemText_Label(24364), {ItemText_Label(24034 + i)});
    ItemText_AddStatLine(v, 0, text, kLinePercent | kLineUnsigned, 0);
  }
  for (const auto& [value, label] : {std::pair{r.reduceSuperDmg, 5000006}, std::pair{r.reduceGenMagicDmg, 5000007}}) {
    if (value == 0) continue;
    ItemText_NewLine(text);
    ItemText_AddStatLine(static_cast<std::int32_t>(value), label, text, 0, 0);
  }
  StatusResistances(text, r);
  const struct {
    const std::uint8_t* values;
    std::int32_t format;
  } leech[] = {{r.leechHp, 24407}, {r.leechMp, 24408}, {r.leechSt, 24409}};
  for (const auto& l : leech) {
    // The second byte alone decides whether the line appears, so a pair of 5 and 0 writes nothing.
    if (l.values[1] == 0) continue;
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, ItemText_Label(l.format), {static_cast<std::int32_t>(l.values[0]), static_cast<std::int32_t>(l.values[1])});
  }
  if (r.noAttack != 0) {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, "@8%s", {ItemText_Label(21309)});
  }
  if (r.newExp != 0) {
    ItemText_Append(text, "#");
    // Turns to colour 2 only once the player is above the stated level: at 50 for a limit of 50
    // it's still colour 5, at 51 it isn't.
    ItemText_Append(text, r.newExplevel < itemtext::OwnLevel() ? "@2" : "@5");
    ItemText_AppendFormat(text, ItemText_Label(24509), {static_cast<std::int32_t>(r.newExplevel), static_cast<std::int32_t>(r.newExp)});
  }
  if (wawaOnly || Bit(r.type2, 24) || Bit(r.type2, 26)) ItemText_AddTimeLimitLineAt(item, record, text, mode, now);
  ItemText_AddEffectBlock(text, &r.effect, kEffectItemOwn, 0, nullptr, 0);
  ItemText_Append(text, "@E");
  // The kind goes along as the mode, where the accessory writer passes 0.
  BonusPairs(text, item, r, totals, kind);

  ItemText_NewLine(text);
  ItemText_Append(text, "@4");
  // Depends on bit 0 of `mode` and is limited to the movement and defence kinds; wawa-only items
  // never get it.
  if ((mode & 1) && !wawaOnly && (kind == kStatKindMove || kind == kStatKindDefence))
    Stat(text, itemtext::OwnShownByte(), 24363);
  const std::uint16_t flags = EquipmentField<std::uint16_t>(item, kFlags);
  if (flags & 0x40) {
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(21333));
  }
  if (flags & 0x80) {
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(21337));
  }
  // Only reached with an item, because an expired limit is cleared in its bytes.
  if (item != nullptr) TimeLimit(text, item, now);

  ItemText_Append(text, "@1");
  // The blessing block reads the blessing use code; the record itself keeps its own use code,
  // so the item's use-effect line stays in every later description.
  ItemRecord blessed = r;
  blessed.useMagicId = kEquipmentLinesBlessUseCode;
  ItemText_AddBlessBlock(&blessed, item, text);
  ItemText_AddSetList(mode & 0xFF, record, text, nullptr);
  ItemText_Append(text, "@3");
  ItemText_AddSlotEffects(record, text, item);
  ItemText_Append(text, "#");
  if (r.itemx[0] != 0) {
    ItemText_Append(text, "#");
    ItemText_Append(text, ItemText_Label(5050034));
  }

  std::int32_t sum = 0;
  // Nine 16-bit values add up to at most 589815, so the sum can't overflow.
  for (std::size_t j = 0; j < 9; ++j) sum += EquipmentField<std::uint16_t>(item, kExtraStats + 2 * j);
  ItemText_Append(text, "#");
  ItemText_Append(text, "@8");
  if (r.addExtra != 0) ItemText_AppendFormat(text, ItemText_Label(5005061), {sum, static_cast<std::int32_t>(r.addExtra)});
  ItemText_Append(text, "@5");
  // Each base starts a run of nine labels, one per extra stat: 5005043 to 5005051 and 5005052 to
  // 5005060. Type bits 1 to 4 and 6 to 11 take priority over bit 0. Types with none of these get
  // base 0, which skips the loop, though the sum line above can still appear.
  const std::int32_t base = (type & (0x1Eu | 0xFC0u)) ? 5005052 : Bit(type, 0) ? 5005043 : 0;
  for (std::int32_t j = 0; base != 0 && j < 9; ++j) {
    const std::int32_t v = EquipmentField<std::uint16_t>(item, kExtraStats + 2 * static_cast<std::size_t>(j));
    if (v == 0) continue;
    ItemText_Append(text, "#");
    ItemText_AppendFormat(text, "%s+%d", {ItemText_Label(base + j), v});
  }
  ItemText_Append(text, "@1");
  return kind;
}

// Reads the clock once and passes it on, so callers of the other form can supply a moment of their
// own.
std::int32_t ItemText_AddEquipmentLines(CarriedItem* item, const ItemRecord* record, std::uint32_t type, char* text,
                                        std::int32_t mode, BonusTotals* totals) {
  return ItemText_AddEquipmentLinesAt(item, record, type, text, mode, totals, static_cast<std::int64_t>(std::time(nullptr)));
}

// The order of the tests matters: an item with both equipment and accessory bits is written as
// equipment, and whatever matches neither is treated as a consumable. The type bits come from the
// `type` argument, not the record, so merged `type2` bits count only if the caller passes the
// effective type. `magicLineShown` affects consumables alone.
void ItemText_AddItemTail(CarriedItem* item, const ItemRecord* record, std::uint32_t type, char* text,
                          std::int32_t mode, BonusTotals* totals, std::int32_t magicLineShown) {
  if (record == nullptr) return;
  if ((type & kEquipmentTypeBits) || (record->type2 & kEquipmentType2Bits))
    ItemText_AddEquipmentLines(item, record, type, text, mode, totals);
  else if (record->type2 & kAccessoryType2)
    ItemText_AddAccessoryLines(item, record, text, totals);
  else
    ItemText_AddConsumableLines(item, record, type, text, mode, magicLineShown);
}
