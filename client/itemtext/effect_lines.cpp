// The bonus, requirement and time-limit blocks (see effect_lines.h).

#include "client/itemtext/effect_lines.h"

#include <cstring>
#include <ctime>

#include "client/itemtext/description_state.h"
#include "client/itemtext/text_lines.h"
#include "client/tables/carried_items.h"
#include "client/tables/effect_block.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"

namespace {

// Text ids.
constexpr std::int32_t kSecondsFormat = 24203;
constexpr std::int32_t kAttackKindsHead = 24404, kEffectHead = 24055, kRateFormat = 24209;
constexpr std::int32_t kStatusHead = 24048, kStatusFirst = 24049;  // 24049..24054 for 0x01..0x20
constexpr std::int32_t kEffect2First = 21111;                       // label pairs 21111 + 2k, 21112 + 2k
// One bit for each of the six attack kinds in `kinds`, and one for each of the fifteen entries in
// `kinds2`.
constexpr std::uint32_t kAnyAttackKind = 0x3F, kAnyEffect2Entry = 0x7FFF;

// A text the block writes into: *new line* tests only what was written since `start`.
struct Block {
  char* text;
  std::size_t start;
  std::size_t Length() const { return std::strlen(text); }
  // With nothing written since `start` there is no break, so a colour code that was just appended
  // is not followed by an empty line.
  void NewLine() const {
    if (Length() > start) ItemText_Append(text, "#");
  }
  // Called right after a colour code, so that the code itself does not count as written text.
  void Restart() { start = Length(); }
  // A stat line whose line break, too, looks only at what the block wrote.
  void Stat(std::int32_t value, std::int32_t label, std::uint32_t flags) const {
    if (flags & kLineNew) NewLine();
    // kLineNew is removed because the break was already decided above; left in,
    // ItemText_AddStatLine would be asked for a second one.
    ItemText_AddStatLine(value, label, text, flags & ~kLineNew, 0);
  }
};

std::int32_t Pair(std::int32_t packed) { return ItemText_PairAverage(static_cast<std::uint32_t>(packed)); }
std::int32_t Sum(std::int64_t a, std::int64_t b) { return ItemText_Wrap(a + b); }

void DurationLine(const Block& b, std::int32_t duration, std::int32_t addend) {
  if (duration == 0) return;
  b.NewLine();
  char seconds[16];
  // Durations are in milliseconds and the division drops the rest: 12500 with an addend of 1000 is
  // shown as 13. The number is turned into text first and handed to the format as a string.
  std::snprintf(seconds, sizeof seconds, "%d", static_cast<std::int32_t>((static_cast<std::int64_t>(duration) + addend) / 1000));
  ItemText_AppendFormat(b.text, ItemText_Label(kSecondsFormat), {seconds});
}

// "%s: name" of the stage kept for skill 19, "%s: ---" without one.
void KeptStage(char* text, std::int32_t label) {
  const std::int32_t stage = State_GetOwnSkill19Stage();
  if (stage != 0 && stage != 0xFFFF)
    ItemText_AppendFormat(text, "%s: %s", {ItemText_Label(label), ItemText_Label(Tbl_GetStageNameId(stage))});
  else
    ItemText_AppendFormat(text, "%s: ---", {ItemText_Label(label)});
}

// The effect part; false when nothing else of the block may follow.
bool EffectPart(Block& b, const EffectBlock& e, std::int32_t mode, std::int32_t& bonus, std::int32_t addend) {
  const std::uint32_t f = e.kinds;
  ItemText_NewLine(b.text);
  ItemText_Append(b.text, mode == kEffectItemUse ? "@4" : "@5");
  b.Restart();
  // In this mode the block describes what an item adds to attacks, so all the direct effects below
  // are skipped and only the six attack kinds count.
  const bool toAttackKinds = mode == kEffectItemOwn;
  if (!toAttackKinds) {
    // These two bits replace the whole block: one label, with 0x800 winning over 0x400, then the
    // kept stage. Returning false also stops the caller from writing the effect2 part.
    if (mode == kEffectItemUse && (f & 0xC00)) {
      ItemText_Append(b.text, ItemText_Label((f & 0x800) ? 24238 : 24239));
      ItemText_Append(b.text, "#");
      KeptStage(b.text, 24240);
      return false;
    }
    if (f & 0x40000000) {
      if (e.status & 0x8000) {
        // `bonus` is a reference, so a 0 raised to 1 here also goes into the later lines of this
        // part that add the bonus.
        if (bonus == 0) bonus = 1;
        ItemText_Append(b.text, ItemText_Label(24090));
        ItemText_AppendFormat(b.text, ", %s%d%%", {ItemText_Label(24044), bonus});
      } else {
        ItemText_AppendFormat(b.text, "%s:", {ItemText_Label(kStatusHead)});
        std::int32_t notFirst = 0;
        for (std::int32_t k = 0; k < 6; ++k)
          if (e.status & (1u << k)) notFirst = ItemText_AppendListText(notFirst, kStatusFirst + k, b.text);
      }
      ItemText_Append(b.text, ItemText_Label(kEffectHead));
    }
    if (f & 0x20000000) {
      if (mode == kEffectItemUse) {
        b.Stat(Pair(e.range20000000), 24025, kLineNew);
      } else {
        // Outside item use the average plus bonus is multiplied by 3 for job bytes 2 and 3 and by
        // 2 for the others: average 100 with bonus 20 shows 360 or 240.
        const std::int64_t v = Sum(Pair(e.range20000000), bonus);
        const std::int32_t job = itemtext::OwnJobByte();
        b.Stat(ItemText_Wrap((job == 2 || job == 3) ? 3 * v : 2 * v), 24025, kLineNew);
      }
    }
    if (f & 0x10000000)
      b.Stat(Sum(Pair(e.range10000000), mode == kEffectSkill ? bonus : 0), 24026, kLineNew);
    // All timed kinds share this variable and one duration line at the end. Each one overwrites
    // it, so the last kind present, in the order of the tests below, sets the time shown.
    std::int32_t duration = 0;
    struct Timed {
      std::uint32_t flag;
      const std::int32_t* entry;
      std::int32_t label;
    };
    // A timed entry holds its duration in [0] and its packed amount in [1]; `bonus` is added to
    // the unpacked amount.
    const auto percentLine = [&](const std::int32_t* entry, std::int32_t label) {
      b.Stat(Sum(bonus, Pair(entry[1])), label, kLineNew | kLinePercent);
      duration = entry[0];
    };
    if (f & 0x800000) percentLine(e.k800000, 24027);
    if (f & 0x400000) percentLine(e.k400000, 24029);
    if (f & 0x200000) {
      b.NewLine();
      const std::uint32_t flags = mode == kEffectItemUse ? kLinePercent : kLinePercent | kLineUnsigned;
      bool any = false;
      for (std::int32_t i = 0; i < 9; ++i) {
        // The nine bytes are signed percentages, so 0xFB is -5; zero entries are left out of the
        // comma list.
        const std::int32_t v = static_cast<std::int8_t>(e.attributes[i]);
        if (v == 0) continue;
        if (any) ItemText_Append(b.text, ",");
        // Entries 0..7 take the attribute labels 24034..24041, and the ninth has its own label,
        // 24087.
        b.Stat(v, i < 8 ? 24034 + i : 24087, flags);
        any = true;
      }
    }
    if (f & 0x100000) percentLine(e.k100000, 24205);
    if (f & 0x80000) {
      // A sum of zero writes no line, but the entry's duration is still taken over below.
      if (Sum(bonus, Pair(e.k80000[1])) != 0) b.Stat(Sum(bonus, Pair(e.k80000[1])), 24024, kLineNew | kLinePercent);
      duration = e.k80000[0];
    }
    for (const Timed& t : {Timed{0x40000, e.k40000, 24030}, Timed{0x20000, e.k20000, 24031},
                           Timed{0x10000, e.k10000, 24032}})
      if (f & t.flag) percentLine(t.entry, t.label);
    if (f & 0x4000) {
      b.NewLine();
      ItemText_Append(b.text, ItemText_Label(24058));
      // This kind and the next have no amount: they write a fixed label and contribute only their
      // duration.
      duration = e.k4000[0];
    }
    if (f & 0x2000) {
      b.NewLine();
      ItemText_Append(b.text, ItemText_Label(24302));
      duration = e.value2000;
    }
    if (f & 0x80) {
      b.Stat(Sum(bonus, Pair(e.k80[1])), 24350, kLinePercent | kLineUnsigned);
      ItemText_Append(b.text, "#");
      ItemText_Append(b.text, ItemText_Label(24372));
    }
    if (f & 0x40) {
      b.NewLine();
      b.Stat(Sum(e.k40[0], bonus), 24025, kLinePercent);
      ItemText_Append(b.text, "#");
      ItemText_Append(b.text, ItemText_Label(24357));
      ItemText_Append(b.text, "#");
      ItemText_Append(b.text, ItemText_Label(24372));
    }
    DurationLine(b, duration, addend);
    // Without attack kinds the part ends here, yet the answer is true so that the effect2 part can
    // follow.
    if ((f & kAnyAttackKind) == 0) return true;
    b.NewLine();
  } else if ((f & kAnyAttackKind) == 0) {
    return true;
  }
  // The attack kinds the block adds.
  if (mode == kEffectItemOwn)
    ItemText_AppendFormat(b.text, "%s%s:", {ItemText_Label(kAttackKindsHead), ItemText_Label(kEffectHead)});
  else
    ItemText_AppendFormat(b.text, "%s:", {ItemText_Label(kEffectHead)});
  // Indexed by bit number, so durations[k] is the time of the kind tested with 1 << k.
  const std::int32_t* durations[6] = {&e.k1[0], &e.k2[0], &e.k4[0], &e.k8[0], &e.k10[0], &e.k20[0]};
  std::int32_t notFirst = 0, duration = 0;
  for (std::int32_t k = 0; k < 6; ++k) {
    if ((f & (1u << k)) == 0) continue;
    notFirst = ItemText_AppendListText(notFirst, kStatusFirst + k, b.text);
    // The kinds are listed together but only one time is shown, that of the highest bit set.
    duration = *durations[k];
  }
  // The rate belongs to the kind of bit 0 alone. Only the low 16 bits of its third value are used,
  // times 10, so 15 becomes 150.
  const std::int32_t rate = (f & 1) ? static_cast<std::int32_t>(static_cast<std::uint16_t>(e.k1[2])) * 10 : 0;
  if (rate != 0) {
    b.NewLine();
    ItemText_AppendFormat(b.text, ItemText_Label(kRateFormat), {5, rate});
  }
  DurationLine(b, duration, addend);
  return true;
}

// The (amount, duration, percentage) of effect2 entry bit k (0..14); null for others.
void Effect2Entry(const EffectBlock& e, std::int32_t k, std::int32_t* amount, std::int32_t* duration,
                  std::int32_t* percentage, bool* hasPercentage) {
  // Bits 0, 1, 2, 13 and 14 map to rows 0..4 of formB. The -1 entries are bits 3..12, which the
  // formC branch handles first, so they are never used as an index. `k` must be within 0..14.
  static constexpr std::int32_t kFormB[] = {0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 3, 4};
  if (k >= 3 && k <= 12) {
    *amount = e.formC[k - 3][0];
    *duration = e.formC[k - 3][1];
    *percentage = e.formC[k - 3][2];
    *hasPercentage = true;
  } else {
    *amount = e.formB[kFormB[k]][0];
    *duration = e.formB[kFormB[k]][1];
    *percentage = 0;
    *hasPercentage = false;
  }
}

void Effect2Part(Block& b, const EffectBlock& e, std::int32_t mode, std::int32_t amount, std::int32_t percentage,
                 std::int32_t addend) {
  const std::uint32_t f = e.kinds2;
  b.NewLine();
  ItemText_Append(b.text, mode == kEffectItemUse ? "@4" : "@5");
  b.Restart();
  std::int32_t duration = 0;
  // Set when a line from formA takes the place of the entry. The entry text is then skipped, and
  // as `amount` was set to 0 only the duration line follows.
  bool toTail = false;
  if (mode == kEffectItemOwn) {
    // Checked before any label is written; past this point in this mode at least one entry bit is
    // set, which the search for `k` below depends on.
    if ((f & kAnyEffect2Entry) == 0) return;
  } else {
    if ((f & 0x40000000) && e.status2 != 0) {
      ItemText_AppendFormat(b.text, "%s:", {ItemText_Label(kStatusHead)});
      std::int32_t notFirst = 0;
      for (std::int32_t k = 0; k <= 14; ++k)
        if (e.status2 & (1u << k)) notFirst = ItemText_AppendListText(notFirst, kEffect2First + 2 * k, b.text);
      ItemText_Append(b.text, ItemText_Label(kEffectHead));
    }
    // The forms exclude each other in a fixed order: 0x80000000 first, then 0x20000000, then the
    // entries. A formA row holds the duration in [0] and, in [1], the number that is added to
    // `percentage`.
    if (f & 0x80000000u) {
      amount = 0;
      duration = e.formA[0][0];
      ItemText_AppendFormat(b.text, ItemText_Label(21141), {Sum(percentage, e.formA[0][1])});
      toTail = true;
    } else if (f & 0x20000000) {
      amount = 0;
      duration = e.formA[1][0];
      ItemText_AppendFormat(b.text, ItemText_Label(21142), {Sum(percentage, e.formA[1][1])});
      toTail = true;
    } else {
      if (f & 0x10000000) ItemText_Append(b.text, ItemText_Label(21143));
      if ((f & kAnyEffect2Entry) == 0) {
        // With no entry bit, rows 2 and 3 of formA are tried, 0x2000000 before 0x1000000. If
        // neither bit is set the part ends without a duration line.
        const std::int32_t form = (f & 0x2000000) ? 2 : (f & 0x1000000) ? 3 : -1;
        if (form < 0) return;
        amount = 0;
        duration = e.formA[form][0];
        ItemText_AppendFormat(b.text, ItemText_Label(form == 2 ? 5000499 : 5000498),
                              {Sum(percentage, e.formA[form][1])});
        toTail = true;
      } else {
        b.NewLine();
      }
    }
  }
  if (!toTail) {
    if (mode == kEffectItemOwn)
      ItemText_AppendFormat(b.text, "%s%s:", {ItemText_Label(kAttackKindsHead), ItemText_Label(kEffectHead)});
    else
      ItemText_AppendFormat(b.text, "%s:", {ItemText_Label(kEffectHead)});
    // Only the lowest entry bit is shown. Every path to this point has checked kAnyEffect2Entry,
    // so the search ends at 14 at the latest and the index stays valid for Effect2Entry.
    std::int32_t k = 0;
    while (k < 15 && (f & (1u << k)) == 0) ++k;
    std::int32_t entryAmount, entryPercentage;
    bool adds;
    Effect2Entry(e, k, &entryAmount, &duration, &entryPercentage, &adds);
    amount = Sum(amount, entryAmount);
    // Entries from formB have no percentage, so the level's addition is dropped for them too
    // instead of being shown on its own.
    percentage = adds ? Sum(percentage, entryPercentage) : 0;
    // The labels come in pairs: entry 3 uses 21117 and 21118. The bracket opened here is closed
    // after the optional percentage.
    ItemText_AppendFormat(b.text, "%s(%s", {ItemText_Label(kEffect2First + 2 * k), ItemText_Label(kEffect2First + 2 * k + 1)});
    if (percentage != 0) b.Stat(percentage, 0, kLinePercent | kLineUnsigned);
    ItemText_Append(b.text, ")");
  }
  if (amount != 0) {
    b.NewLine();
    ItemText_Append(b.text, ItemText_Label(kEffectHead));
    b.Stat(amount, 24031, kLinePercent | kLineUnsigned);
  }
  DurationLine(b, duration, addend);
}

}  // namespace

// Writes the `kinds` part and then the `kinds2` part into the same text. The skill's level adds to
// both: its special value lengthens the durations of the first part, while its hit, power and time
// go to the amount, percentage and duration of the second. Without a magic record all four stay 0.
void ItemText_AddEffectBlock(char* text, const EffectBlock* block, std::int32_t mode, std::int32_t bonus,
                             const MagicRecord* magic, std::int32_t level) {
  if (text == nullptr || block == nullptr) return;
  std::int32_t special = 0, hit = 0, power = 0, time = 0;
  if (magic != nullptr) {
    special = Tbl_GetMagicSpecial(magic, level);
    Tbl_GetMagicLevelBonus(magic, level, &hit, &power, &time);
  }
  // Until the effect part writes, *new line* looks at the whole text.
  Block b{text, 0};
  // The first part runs first because it sets the start mark that the second part's line break
  // looks at, and because it can end the whole block.
  if (block->kinds != 0 && !EffectPart(b, *block, mode, bonus, special)) return;
  if (block->kinds2 != 0) Effect2Part(b, *block, mode, hit, power, time);
}

// ---- requirements ----

namespace {

struct Requirements {
  char* text;
  // Stays set once any entry fails, since it also decides the colour of the heading at the end.
  bool unmet = false;
  std::int32_t notFirst = 0;
  // A comma-list entry: "@2" first when unmet.
  void Entry(std::int32_t label, bool met) {
    if (!met) {
      ItemText_Append(text, "@2");
      unmet = true;
    }
    notFirst = ItemText_AppendListText(notFirst, label, text);
  }
  // The "@1" ends the "@2" that Entry put before the label. Because `unmet` is never reset, met
  // entries after a failed one are followed by "@1" as well.
  void Number(std::int32_t n) { ItemText_AppendFormat(text, unmet ? "%d@1" : "%d", {n}); }
};

}  // namespace

void ItemText_AddRequirementLines(const CarriedItem* item, const ItemRecord* r, char* text) {
  if (text == nullptr || r == nullptr) return;
  const std::int32_t row = itemtext::OwnJobRow();
  // All six job bits set means that every job may use the item, so no job line is written, just as
  // for 0.
  if (r->limitJob != 0 && (r->limitJob & 63) != 63) {
    ItemText_NewLine(text);
    // Row 3 is tested with bit 2. Row 0, no character loaded, never counts as the wrong job.
    const bool wrongJob = row != 0 && (r->limitJob & (1 << (row - 1))) == 0;
    if (wrongJob) ItemText_Append(text, "@2");
    ItemText_Append(text, ItemText_Label(24012));
    std::int32_t notFirst = 0;
    for (std::int32_t job = 1; job <= 6; ++job)
      if (r->limitJob & (1 << (job - 1)))
        notFirst = ItemText_AppendListText(notFirst, World_GetJobTextId(job, r->limitRebirth), text);
    if (wrongJob) ItemText_Append(text, "@1");
  }
  // The item's own signed shift of the required level; below it, a 16-bit reduction is read that
  // eases the check without changing the number shown.
  const std::int32_t offset = item != nullptr ? static_cast<std::int8_t>(item->raw[71]) : 0;
  std::uint16_t reduction = 0;
  if (item != nullptr) std::memcpy(&reduction, item->raw + 73, sizeof reduction);
  const std::uint16_t limits[6] = {r->limitStr, r->limitInt, r->limitMind, r->limitCon, r->limitDex, r->limitLeader};
  bool anyAttribute = false;
  for (std::uint16_t l : limits) anyAttribute = anyAttribute || l != 0;
  // Leaves before the heading is written when there is nothing to list. A level limit of 1 counts
  // as no limit.
  if (r->limitLevel < 2 && offset == 0 && r->limitSex == 0 && r->limitRebirth == 0 && !anyAttribute) return;

  ItemText_NewLine(text);
  ItemText_Append(text, "@1");
  // The position is remembered because the heading is written before it is known whether a
  // requirement fails. "@1" and "@2" have the same length, so one character can be changed in
  // place at the end.
  const std::size_t heading = std::strlen(text) - 1;  // the "1" of the heading's colour code
  ItemText_Append(text, ItemText_Label(24002));
  ItemText_Append(text, "@1");
  Requirements q{text};
  if (r->limitRebirth != 0) {
    // Rebirth 1 and 2 share a label that is followed by the number. From 3 on the label stands
    // alone, so its colour has to be ended by hand.
    q.Entry(r->limitRebirth < 3 ? 5000119 : 5000308, itemtext::OwnRebirth() >= r->limitRebirth);
    if (r->limitRebirth < 3)
      q.Number(r->limitRebirth);
    else if (itemtext::OwnRebirth() < r->limitRebirth)
      ItemText_Append(text, "@1");
  }
  if (r->limitLevel > 1 || offset != 0) {
    std::int32_t required = r->limitLevel + offset;
    // A negative shift can push the level below 1; level 5 with shift -8 is shown as 1.
    if (required < 1) required = 1;
    // The reduction counts only here: limit 60, shift -5 and reduction 10 show 55 but are met from
    // level 45.
    const bool met = itemtext::OwnLevel() >= r->limitLevel + offset - reduction;
    q.Entry(24003, met);
    if (q.unmet) ItemText_Append(text, "@1");
    // A shifted level has its own colour, "@3" when lowered and "@2" when raised, whether or not
    // it is met.
    if (offset < 0)
      ItemText_AppendFormat(text, "@3%d@1", {required});
    else if (offset > 0)
      ItemText_AppendFormat(text, "@2%d@1", {required});
    else
      q.Number(required);
  }
  for (std::int32_t i = 0; i < 6; ++i) {
    if (limits[i] == 0) continue;
    std::int32_t own = itemtext::OwnAttribute(i);
    if (i == 1) {
      const GameState* gs = itemtext::Own();
      // The job bonus is taken off attribute 1 before the comparison, so it does not help to meet
      // this limit.
      own -= State_GetJob4Bonus(gs != nullptr ? &gs->own : nullptr);
    }
    q.Entry(24006 + i, own >= limits[i]);
    q.Number(limits[i]);
  }
  if (r->limitSex != 0) {
    const std::int32_t label = (r->limitSex & 1) ? 24005 : 24004;
    // One bit in common is enough to meet the limit.
    if ((itemtext::OwnSexBits() & r->limitSex) != 0) {
      q.notFirst = ItemText_AppendListText(q.notFirst, label, text);
    } else {
      ItemText_Append(text, "@2");
      q.unmet = true;
      if (q.notFirst != 0) ItemText_Append(text, ",");
      ItemText_AppendFormat(text, "%s@1", {ItemText_Label(label)});
      // The entry was written without the list helper, so the comma state is set by hand.
      q.notFirst = 1;
    }
  }
  // Turns the heading to "@2" if anything failed. If the text had been empty when the position was
  // taken, it would have wrapped to the largest size, and the length test keeps the write out.
  if (q.unmet && heading < std::strlen(text)) text[heading] = '2';
}

// ---- time limit ----

void ItemText_AddTimeLimitLineAt(const CarriedItem* item, const ItemRecord* r, char* text, std::int32_t mode,
                                 std::int64_t now) {
  if (text == nullptr || r == nullptr || r->useDuedate == 0) return;
  std::uint32_t start = 0;
  if (item != nullptr) std::memcpy(&start, item->raw + carried::kIdLow, sizeof start);
  const bool onlyO = (r->type2 & 0x4000000) != 0;
  // A start of 0 means that the time has not begun, so the total duration is shown further down
  // instead of a date.
  if (start != 0) {
    ItemText_NewLine(text);
    const std::uint32_t deadline = start + static_cast<std::uint32_t>(r->useDuedate);
    // The deadline second itself still counts as running.
    const bool running = now <= static_cast<std::int64_t>(deadline);
    // For items with type2 bit 0x4000000 the two colours swap: "@D" appears once the deadline has
    // passed and "@2" before it.
    ItemText_Append(text, running != onlyO ? "@D" : "@2");
    const std::tm t = Win_Util_LocalTime(deadline);
    ItemText_AppendFormat(text, ItemText_Label(onlyO ? 24510 : 24179),
                          {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min});
    ItemText_Append(text, "@1");
    return;
  }
  // Mode 1 leaves out the duration of an item whose time has not started.
  if (mode == 1) return;
  ItemText_NewLine(text);
  ItemText_Append(text, "@4");
  ItemText_Append(text, ItemText_Label(24180));
  char duration[128];
  Win_Util_FormatDurationUnits(r->useDuedate, 24181, duration, sizeof duration);
  ItemText_Append(text, duration);
}

void ItemText_AddTimeLimitLine(const CarriedItem* item, const ItemRecord* record, char* text, std::int32_t mode) {
  ItemText_AddTimeLimitLineAt(item, record, text, mode, static_cast<std::int64_t>(std::time(nullptr)));
}
