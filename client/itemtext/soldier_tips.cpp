// The soldier, soldier-change and composite tooltips (see soldier_text.h).

#include <cstring>
#include <string>

#include "client/itemtext/description_state.h"
#include "client/itemtext/item_fields.h"
#include "client/itemtext/item_tip.h"
#include "client/itemtext/soldier_text.h"
#include "client/itemtext/text_lines.h"
#include "client/itemtext/tip_cache.h"
#include "client/tables/text_fields.h"
#include "client/tables/text_layout.h"
#include "client/tables/state_helpers.h"
#include "client/script/script_host.h"
#include "client/tables/army_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/composite_table.h"
#include "client/tables/item_table.h"
#include "client/tables/state_helpers.h"
#include "client/tables/game_hooks.h"
#include "engine/draw/draw.h"

namespace {

// Builds, caches and draws three tooltips: a soldier of the game state, the change of one soldier
// card into another, and a synthesis recipe; it also counts the syntheses an item has left. Each
// tooltip entry compares its key, rebuilds the shared text and frame only when the key differs,
// and then draws. A soldier record is repacked into a temporary CarriedItem and its equipment and
// percents go into the shared SoldierTipTotals before the item builder runs. Countdown lines stay
// outside the cached text: g_timers keeps their places and they are formatted anew on each draw.
constexpr std::int32_t kSoldierTipsFormationSkill = 501;
constexpr std::uint32_t kNoFormation = 0x10000;
constexpr std::uint32_t kWeakened = 0x4, kAttackRaised = 0x800000, kDefenceRaised = 0x400000;
constexpr std::uint32_t kTimedFlag = 0x4000000;
constexpr std::size_t kSoldierEquipAt = 812 + 6343;  // forty 15-byte entries, soldier-major
constexpr std::size_t kSoldierEquipBytes = 15;
constexpr std::int32_t kTimerSlot = 24;


// Copies the bytes because record fields lie at odd offsets, where a direct typed read would be
// unaligned. There is no bounds check: the caller must know that the record reaches at +
// sizeof(T).
template <typename T>
T RecordAt(const std::uint8_t* p, std::size_t at) {
  T v{};
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
// Cuts to 32 bits and widens without sign, so an anchor of -1 becomes 0xFFFFFFFF and keys look the
// same whatever the pointer size.
std::uintptr_t SoldierTipsWord(std::int64_t v) { return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(v)); }
// Percents wrap like a signed byte rather than stopping at the limit: 130 becomes -126.
std::int8_t Byte(std::int32_t v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v)); }

const CharacterRecord* SoldierTipsCharacterOf(std::int32_t code) {
  if (code <= 0) return nullptr;
  const CharacterRecord* c = Tbl_GetCharacterRecord(code);
  // The record must carry the code that was asked for; a record with another code counts as
  // unknown.
  return c != nullptr && c->code == code ? c : nullptr;
}

// The timer lines under the soldier tip: which ones the frame was built with, and the slot of
// each below the body.
struct SoldierTimers {
  std::int32_t object = 0;
  bool countdown = false, second = false;
  std::int32_t countdownTop = 0, secondTop = 0;
  std::int32_t secondSeconds = 0;
};
// Outlives the build: it is refilled with each rebuilt soldier tip and read on the frames in
// between, when only drawing happens.
SoldierTimers g_timers;

std::string TimerLine(std::int32_t label, std::int32_t seconds) {
  char d[128], line[256];
  Win_Util_FormatDurationUnits(seconds, 24181, d, sizeof d);
  Text_FormatSafe(line, sizeof line, "%s:%s", {ItemText_Label(label), d});
  return line;
}

std::int32_t CountdownLeft(std::int32_t object) {
  const std::uint8_t* slot = State_GetObjectTimer(object);
  // A missing slot and a slot holding 0 both answer 0, which BuildSoldierTip takes as no countdown
  // line.
  return slot != nullptr ? RecordAt<std::int32_t>(slot, 4) : 0;
}

// Makes room for a timer line under the body; answers its slot.
std::int32_t AddTimerSlot(const std::string& line) {
  TipFrame& f = ItemText_GetTipFrame();
  const std::int32_t w = Text_MeasureWidth(line.c_str(), 1, 0);
  // The frame only ever widens here, so a short timer line does not narrow a wide body.
  if (w + 4 > f.width) {
    f.width = w + 4;
    f.textWidth = w;
  }
  // Taken before the body grows. With a body of 100 the first line gets 104 and the body becomes
  // 124, so a second line gets 128.
  const std::int32_t top = f.bodyHeight + 4;
  f.bodyHeight += kTimerSlot;
  f.height += kTimerSlot;
  return top;
}

// Adds the soldier's equipment of place `slot` to the totals and the bonuses.
void EquipmentTotals(std::int32_t slot, SoldierTipTotals& t) {
  const GameState* gs = itemtext::Own();
  if (gs == nullptr) return;
  const auto* base = reinterpret_cast<const std::uint8_t*>(gs) + kSoldierEquipAt;
  for (std::int32_t s = 0; s < 4; ++s) {
    // Four entries for each soldier, so place 3 with s = 1 is entry 13, at byte 195 of the block.
    const std::uint8_t* e = base + kSoldierEquipBytes * static_cast<std::size_t>(4 * slot + s);
    const std::int32_t code = RecordAt<std::uint16_t>(e, 8);
    const ItemRecord* r = code != 0 ? Tbl_GetItemRecord(code) : nullptr;
    if (r == nullptr) continue;
    // The attack value is the upper, signed half of the packed field: 0x00190014 adds 25.
    t.attackSum = ItemText_Wrap(static_cast<std::int64_t>(t.attackSum) +
                                static_cast<std::int16_t>(static_cast<std::uint32_t>(r->addAttackPower) >> 16));
    t.defenceSum = ItemText_Wrap(static_cast<std::int64_t>(t.defenceSum) + r->addDefense);
    for (std::size_t i = 1; i <= 8; ++i) {
      t.attackPercent[i] = Byte(t.attackPercent[i] + static_cast<std::int8_t>(r->eqMagicAttackType[i]));
      t.resistPercent[i] = Byte(t.resistPercent[i] + static_cast<std::int8_t>(r->eqMagicResist[i]));
    }
    // Byte 10 is 0 when the entry has no extra bonus; the item's own values have been counted by
    // then.
    if (e[10] == 0) continue;
    const std::int32_t kind = RecordAt<std::uint16_t>(e, 11);
    // Kinds 56 and 57 use both of the entry's last two bytes as a signed value, other kinds only
    // the first of them.
    const std::int32_t value = kind == 56 || kind == 57 ? RecordAt<std::int16_t>(e, 13) : static_cast<std::int8_t>(e[13]);
    // Kinds 8 to 15 and 17 to 24 map to attributes 1 to 8, so kind 20 raises resistPercent[4].
    // Kinds outside the tested ranges add nothing.
    if (kind >= 8 && kind <= 15) t.attackPercent[kind - 7] = Byte(t.attackPercent[kind - 7] + value);
    else if (kind >= 17 && kind <= 24) t.resistPercent[kind - 16] = Byte(t.resistPercent[kind - 16] + value);
    else if (kind == 56) t.attackSum = ItemText_Wrap(static_cast<std::int64_t>(t.attackSum) + value);
    else if (kind == 57) t.defenceSum = ItemText_Wrap(static_cast<std::int64_t>(t.defenceSum) + value);
  }
}

void BuildSoldierTip(std::int32_t x, std::int32_t y, std::int32_t height, const std::uint8_t* s) {
  const std::int32_t card = RecordAt<std::uint16_t>(s, 41);
  const std::int32_t object = RecordAt<std::int32_t>(s, 37);
  CarriedItem item{};
  // A soldier with a card is described through that item, with flags that switch on the extra line
  // and the engineer block of the card. Without one, the character code takes the item code's
  // place and 255 marks it as bare.
  if (card != 0) {
    SetItemField<std::uint16_t>(&item, 0, static_cast<std::uint16_t>(card));
    std::uint16_t flags = 0x1;
    if (RecordAt<std::uint32_t>(s, 76) & kTimedFlag) flags |= 0x80;
    if (Tbl_ItemHasClass(card, 4)) flags |= 0x100;
    SetItemField<std::uint16_t>(&item, 2, flags);
    // Comes before CountdownLeft reads the same object's timer further down, so the order matters
    // for whether a countdown line is built.
    State_ClearObjectTimer(object);
  } else {
    SetItemField<std::uint16_t>(&item, 0, RecordAt<std::uint16_t>(s, 72));
    SetItemField<std::uint16_t>(&item, 2, 255);
  }
  std::memcpy(item.raw + 14, s, 15);
  SetItemField<std::uint16_t>(&item, 29, RecordAt<std::uint16_t>(s, 19));
  SetItemField<std::int32_t>(&item, 31, RecordAt<std::int32_t>(s, 21));
  SetItemField<std::int32_t>(&item, 35, RecordAt<std::int32_t>(s, 49));
  // Twelve bytes are the six attributes, in the order the card reads them back from 58.
  std::memcpy(item.raw + 58, s + 54, 12);
  SetItemField<std::int32_t>(&item, 70, RecordAt<std::int32_t>(s, 25));
  item.raw[74] = s[53];
  // Held in 64 bits while percentages are added below, and stored in the item only after the last
  // of them.
  std::int64_t attackBonus = s[67], defenceBonus = s[68];
  SetItemField<std::int32_t>(&item, 83, RecordAt<std::int32_t>(s, 2081));
  // One 4-byte copy moves the first two skill codes, the next field the third; the levels at 93
  // and 97 are copied in the same way.
  SetItemField<std::int32_t>(&item, 87, RecordAt<std::int32_t>(s, 2067));
  SetItemField<std::uint16_t>(&item, 91, RecordAt<std::uint16_t>(s, 2071));
  SetItemField<std::int32_t>(&item, 93, RecordAt<std::int32_t>(s, 2073));
  SetItemField<std::uint16_t>(&item, 97, RecordAt<std::uint16_t>(s, 2077));

  std::int32_t characterCode = RecordAt<std::uint16_t>(s, 72);
  if (card != 0) {
    const ItemRecord* r = Tbl_GetItemRecord(card);
    // An unknown card item gives code 0, for which no character is found. The mode then stays
    // kItemTipSoldier and the totals are not refilled.
    characterCode = r != nullptr ? r->useMagicId : 0;
  }
  std::int32_t mode = kItemTipSoldier;
  if (const CharacterRecord* c = SoldierTipsCharacterOf(characterCode)) {
    SoldierTipTotals& t = ItemText_GetSoldierTipTotals();
    // Clears what the soldier shown before left behind, since everything after this adds to the
    // totals.
    t = SoldierTipTotals{};
    for (std::size_t i = 1; i <= 8; ++i) {
      t.resistPercent[i] = static_cast<std::int8_t>(c->magicDefenseType[i]);
      t.attackPercent[i] = static_cast<std::int8_t>(c->magicAttackType[i]);
    }
    mode = kItemTipSoldierTotals;
    // Rounded down, so damage 10 and 15 count as 12 in the percentages below.
    const std::int64_t meanDamage = (static_cast<std::int64_t>(c->damage[0]) + c->damage[1]) / 2;
    const GameState* gs = itemtext::Own();
    const MatrixRecord* m = gs != nullptr ? Tbl_GetMatrixRecord(gs->own.formation) : nullptr;
    // The formation counts only if the skill is learned, the character is not excluded by its flag
    // and the own formation has a record.
    if (g_GameHooks.learnedSkillLevel(kSoldierTipsFormationSkill) != 0 && !(c->cnpcFlag & kNoFormation) && m != nullptr) {
      // A share of the mean damage: mean 12 with a formation attack of 20 adds 240 / 100 = 2.
      attackBonus += meanDamage * m->attack / 100;
      defenceBonus += static_cast<std::int64_t>(c->defense) * m->defense / 100;
      for (std::size_t i = 1; i <= 8; ++i) {
        // This assigns character plus formation instead of adding, so it has to run before
        // EquipmentTotals or the equipment's percents would be lost.
        t.resistPercent[i] = Byte(m->attrResist[i] + c->magicDefenseType[i]);
        t.attackPercent[i] = Byte(m->attrAttack[i] + c->magicAttackType[i]);
      }
    }
    for (std::int32_t i = 0; i < 10; ++i)
      if (g_GameHooks.soldier(i) == s) {
        EquipmentTotals(i, t);
        break;
      }
    const std::uint32_t status = RecordAt<std::uint32_t>(s, 15);
    if (status & kWeakened) {
      for (std::size_t i = 0; i < 6; ++i) {
        std::uint16_t v;
        std::memcpy(&v, item.raw + 58 + 2 * i, 2);
        // Whole-number loss with a floor of 1: 50 weakened by 25 percent loses 12 and becomes 38.
        // The lowered values go into the temporary item, so the card's base attack and HP fall
        // with them.
        std::int32_t w = v - v * s[69] / 100;
        if (w < 1) w = 1;
        SetItemField<std::uint16_t>(&item, 58 + 2 * i, static_cast<std::uint16_t>(w));
      }
    }
    // The percentage covers the mean damage and the bonuses gathered so far, formation included,
    // but not the equipment sums, which are held in the totals. Mean 12, bonus 8 and 50 percent
    // add 10, giving 18.
    if (status & kAttackRaised) attackBonus += (meanDamage + attackBonus) * s[70] / 100;
    if (status & kDefenceRaised) defenceBonus += (c->defense + defenceBonus) * s[71] / 100;
  }
  SetItemField<std::uint16_t>(&item, 75, static_cast<std::uint16_t>(attackBonus));
  SetItemField<std::uint16_t>(&item, 77, static_cast<std::uint16_t>(defenceBonus));
  // The item and the totals must be complete here, and the timer lines come after it because
  // AddTimerSlot enlarges the frame this call lays out.
  ItemText_BuildItemTip(x, y, height, &item, ItemText_GetTipText(), mode);

  g_timers = SoldierTimers{};
  g_timers.object = object;
  if (const std::int32_t left = CountdownLeft(object); left != 0) {
    g_timers.countdown = true;
    g_timers.countdownTop = AddTimerSlot(TimerLine(24455, left));
  }
  // The field at 83 decides whether there is a second line, the one at 85 what it says, so the
  // line can exist while showing 0 seconds.
  if (RecordAt<std::uint16_t>(s, 83) != 0) {
    g_timers.second = true;
    g_timers.secondSeconds = RecordAt<std::uint16_t>(s, 85);
    g_timers.secondTop = AddTimerSlot(TimerLine(21451, g_timers.secondSeconds));
  }
  TipFrame& f = ItemText_GetTipFrame();
  // The timer lines may have pushed the frame over the right or lower edge. On a screen 800 wide,
  // a frame of width 200 is moved back to x = 598.
  if (f.x > Gfx_GetScreenWidth() - f.width - 2) f.x = Gfx_GetScreenWidth() - f.width - 2;
  if (f.y > Gfx_GetScreenHeight() - f.height - 2) f.y = Gfx_GetScreenHeight() - f.height - 2;
}

void DrawTimerLine(const std::string& line, std::int32_t top) {
  const TipFrame& f = ItemText_GetTipFrame();
  // The place is worked out from the current frame, so the line follows the tip after
  // BuildSoldierTip has moved it.
  Text_DrawCentered(1, 0, f.x + 2, f.y + 28 + top, line.c_str(), kTipPlane, 0, f.x, f.y, f.x + f.width,
                    f.y + f.height, 1, f.textWidth);
}

// ---- the composite tip ----

std::int32_t Hi(std::int32_t packed) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) >> 16); }
// Hi and Lo split a packed range into signed halves: 0x0005000A is 5 and 10, and a half of 0xFFFE
// is -2.
std::int32_t Lo(std::int32_t packed) { return static_cast<std::int16_t>(packed & 0xFFFF); }

void CompositeRequirement(const CompositeRecord& c, char* text) {
  const std::uint32_t t = c.type;
  // Carries the result of one list call into the next and tells at the end whether the line needs
  // a break.
  std::int32_t listed = 0;
  if (c.type2 & 0x400) {
    ItemText_AppendFormat(text, "%s:", {ItemText_Label(24232)});
    if (c.additionalType == 1) listed = ItemText_AppendListText(0, 5005508, text);
    else if (c.additionalType == 2) listed = ItemText_AppendListText(0, 5005509, text);
    else if (c.additionalType & 0x3e9) listed = ItemText_AppendListText(ItemText_AppendListText(0, 5005509, text), 5005508, text);
    else if (c.type2 & 0x4000) listed = ItemText_AppendListText(0, 5005243, text);
    else if (c.type2 & 0x2000) listed = ItemText_AppendListText(0, 5005242, text);
  } else if (!(t & 0x20)) {
    ItemText_AppendFormat(text, "%s:", {ItemText_Label(24232)});
    // This mask is the two narrower ones below joined, so it must be tested first or the recipe
    // would show only one of the two collective labels.
    if ((t & 0x1b800fdfu) == 0x1b800fdfu) {
      listed = ItemText_AppendListText(ItemText_AppendListText(0, 24233, text), 24260, text);
    } else if (t & 1) {
      std::int32_t id = 24233;
      // With the whole group set the general label stays. Otherwise the first matching bit of the
      // chain names the kind, so 0x2000001 gives 24018.
      if ((t & 0x1b800001u) != 0x1b800001u) {
        if (t & 0x8000000) id = 24015;
        else if (t & 0x1000000) id = 24016;
        else if (t & 0x800000) id = 24017;
        else if (t & 0x2000000) id = 24018;
        else if (t & 0x4000000) id = 24019;
        else if (t & 0x10400000) id = 24020;
      }
      listed = ItemText_AppendListText(0, id, text);
    } else if ((t & 0xfde) == 0xfde) {
      // All ten single kinds together are shown as one label rather than listed one by one.
      listed = ItemText_AppendListText(0, 24260, text);
    } else {
      static constexpr std::pair<std::uint32_t, std::int32_t> kinds[] = {
          {0x8000000, 24015}, {2, 24136}, {4, 24137}, {8, 24138}, {0x10, 24139}, {0x80, 24132},
          {0x40, 24133},      {0x100, 24140}, {0x200, 24141}, {0x400, 24142}, {0x800, 24143}};
      // Each set bit adds an entry in table order: 0x6 lists 24136 and then 24137.
      for (const auto& [bit, id] : kinds)
        if (t & bit) listed = ItemText_AppendListText(listed, id, text);
    }
  }
  if (listed != 0) ItemText_Append(text, "#");
}

void CompositeMaterials(const CompositeRecord& c, char* text) {
  std::int32_t onLine = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    const std::int32_t code = c.items[2 * i], count = c.items[2 * i + 1];
    // Code 0 is an unused place. It may lie between used ones, since the comma and the line count
    // depend on what was written and not on i.
    if (code == 0) continue;
    if (onLine != 0) ItemText_Append(text, ", ");
    if (const ItemRecord* r = Tbl_GetItemRecord(code))
      ItemText_AppendFormat(text, "%sx%d", {ItemText_Label(r->name), count});
    else
      ItemText_AppendFormat(text, "(?)x%d", {count});
    // Three to a line, so five materials fill one line and leave two for the next.
    if (++onLine == 3) {
      ItemText_Append(text, "#");
      onLine = 0;
    }
  }
  // Ends a line that is only partly filled; a full one was ended in the loop. The break after it
  // leaves an empty line before the next section.
  if (onLine != 0) ItemText_Append(text, "#");
  ItemText_Append(text, "#");
}

// The result lines from "%s %sx%d" on.
void CompositeResultLines(const CompositeRecord& c, char* text) {
  const ItemRecord* r = Tbl_GetItemRecord(c.result);
  // An unknown result still shows its amount, but has no name or body to describe.
  if (r == nullptr) {
    ItemText_AppendFormat(text, "%s (?)x%d", {ItemText_Label(24225), c.amount});
    return;
  }
  ItemText_AppendFormat(text, "%s %sx%d", {ItemText_Label(24225), ItemText_Label(r->name), c.amount});
  ItemText_Append(text, "##");
  ItemText_AppendFormat(text, "@5%s@1%s", {ItemText_Label(24226), "#"});
  ItemText_AppendFormat(text, "@7%s@1", {ItemText_Label(r->name)});
  ItemText_Append(text, "#");
  // The result does not exist yet, so an otherwise empty item with its code and amount is made for
  // the item builder to describe.
  CarriedItem made{};
  SetItemField<std::uint16_t>(&made, 0, static_cast<std::uint16_t>(c.result));
  SetItemField<std::uint16_t>(&made, 12, static_cast<std::uint16_t>(c.amount));
  ItemText_BuildItemBody(&made, text, kItemTipNormal);
}

void CompositeBonusPair(std::int32_t kind, std::int32_t packed, char* text) {
  // The upper half is passed as the first bound of the range and the lower half as the second.
  const std::int32_t a = Hi(packed), b = Lo(packed);
  constexpr std::uint32_t S = kLineNew, P = kLineNew | kLinePercent, U = kLineNew | kLineUnsigned | kLinePercent;
  auto range = [&](std::int32_t id1, std::int32_t id2, std::uint32_t flags) {
    ItemText_AddTitledRange(a, b, id1, id2, 0, text, flags);
  };
  // Runs of kinds are matched to runs of labels by their distance from the first: kind 3 gives
  // 24008 and kind 20 gives 24037. A kind with no branch, such as 16 or 30, writes nothing.
  if (kind >= 1 && kind <= 6) range(24006 + kind - 1, 0, S);
  else if (kind == 7) range(24228, 0, S);
  else if (kind >= 8 && kind <= 15) range(24034 + kind - 8, 24042, P);
  else if (kind >= 17 && kind <= 24) range(24034 + kind - 17, 24043, P);
  else if (kind == 25) range(24229, 24043, P);
  else if (kind == 26) range(24027, 0, S);
  else if (kind == 27) range(24031, 0, S);
  else if (kind == 28) range(24032, 0, S);
  else if (kind == 29) range(24024, 0, P);
  else if (kind == 31) range(24046, 24230, U);
  else if (kind == 32) range(24047, 0, S);
  else if (kind == 33) range(24025, 0, S);
  else if (kind == 34) range(24026, 0, S);
  else if (kind >= 40 && kind <= 45) range(24043, 24049 + kind - 40, P);
  else if (kind == 47) range(24033, 0, S);
  else if (kind >= 48 && kind <= 55) {
    ItemText_Append(text, "#");
    ItemText_AppendFormat(text, ItemText_Label(24364), {ItemText_Label(24034 + kind - 48)});
    // The label above has already begun the line, so this range is written without kLineNew and
    // without labels of its own.
    ItemText_AddTitledRange(a, b, 0, 0, 0, text, kLineUnsigned | kLinePercent);
  } else if (kind == 62) range(5000006, 0, S);
  else if (kind == 63) range(5000007, 0, S);
}

void BuildCompositeTip(const CompositeRecord& c, std::int32_t code, char* text) {
  TipFrame& f = ItemText_GetTipFrame();
  Net_CopyTextField(f.title, ItemText_Label(c.name), kTipTitleBytes);
  // Bit 0x20 divides the recipes: with it set the tip describes a result item, without it a change
  // made to equipment, which is why the equipment level limits are shown only here.
  if (!(c.type & 0x20)) {
    ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(24222), ItemText_Label(20460)});
    if (c.equipItemMinLevel != 0) {
      ItemText_Append(text, "#");
      ItemText_AppendFormat(text, "@6%s:%d@A", {ItemText_Label(21335), c.equipItemMinLevel});
    }
    if (c.equipItemLevel != 0) {
      ItemText_Append(text, "#");
      ItemText_AppendFormat(text, "@6%s:%d@A", {ItemText_Label(24356), c.equipItemLevel});
    }
  } else {
    ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(24222), ItemText_Label(20459)});
  }
  ItemText_Append(text, "#");
  // The chance is worked out with the own skill tables, so it depends on the player and not on the
  // recipe alone.
  ItemText_AppendFormat(text, "%s:%d%%", {ItemText_Label(20462), Tbl_GetCompositeSuccess(code, itemtext::OwnSkillTables(), nullptr)});
  if (c.bless != 0) ItemText_Append(text, ItemText_Label(24247));
  ItemText_Append(text, "##");
  ItemText_AppendFormat(text, "@5%s@1%s", {ItemText_Label(24223), "#"});
  CompositeRequirement(c, text);
  CompositeMaterials(c, text);
  if (c.type & 0x20) {
    ItemText_AppendFormat(text, "@5%s@1%s", {ItemText_Label(24224), "#"});
    CompositeResultLines(c, text);
    // A recipe with a result item ends here; the effects below belong to the other kind.
    return;
  }
  ItemText_AppendFormat(text, "@5%s@1", {ItemText_Label(24227)});
  auto line = [&](std::int32_t id) {
    ItemText_Append(text, "#");
    ItemText_Append(text, ItemText_Label(id));
  };
  // The first field that is set decides the effect and hides the later ones. The bonus pairs are
  // listed only when none of these fields is set.
  if (c.bless != 0) {
    ItemText_AddTitledRange(Hi(c.bless), Lo(c.bless), (c.type & 1) ? 24027 : 24029, 0, 0, text, kLineNew);
  } else if (c.randomAttr != 0) {
    line(24347);
  } else if (c.addEquipTimes != 0) {
    line(24430);
  } else if (c.clearEquipTimes != 0) {
    line(24433);
  } else if (c.fixBroken != 0) {
    line(21304);
  } else if (c.dismount != 0) {
    line(21336);
    // The one branch of this chain that also yields an item, so its result is described after the
    // label.
    CompositeResultLines(c, text);
  } else {
    for (const auto& p : c.bonus) CompositeBonusPair(p[0], p[1], text);
  }
}

}  // namespace

void ItemText_ShowSoldierTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                             const std::uint8_t* soldier) {
  if (soldier == nullptr) return;
  const std::uintptr_t k1 = SoldierTipsWord(RecordAt<std::int32_t>(soldier, 37));
  // The key joins the anchor with the low 16 bits of the current HP, and the next one with those
  // of the experience, so a change in either rebuilds the text. Anchor 2 with 300 HP gives 131372.
  // Changes in other fields of the soldier do not alter the key.
  const std::uintptr_t k2 = SoldierTipsWord((static_cast<std::int64_t>(anchorX) << 16) + (RecordAt<std::int32_t>(soldier, 21) & 0xFFFF));
  const std::uintptr_t k3 = SoldierTipsWord((static_cast<std::int64_t>(anchorY) << 16) + (RecordAt<std::int32_t>(soldier, 49) & 0xFFFF));
  if (!ItemText_IsSameTip(kTipSoldier, k1, k2, k3)) {
    ItemText_StoreTipKey(kTipSoldier, k1, k2, k3);
    ItemText_BeginTip();
    BuildSoldierTip(anchorX, anchorY, anchorHeight, soldier);
  }
  ItemText_DrawTip(ItemText_GetTipText(), 0);
  // Read and formatted on each draw, as the passing seconds are not in the key and the cached text
  // would stand still.
  if (g_timers.countdown) DrawTimerLine(TimerLine(24455, CountdownLeft(g_timers.object)), g_timers.countdownTop);
  if (g_timers.second) DrawTimerLine(TimerLine(21451, RecordAt<std::uint16_t>(soldier, 85)), g_timers.secondTop);
}

void ItemText_ShowSoldierChangeTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                   const CarriedItem* card, std::int32_t targetCode) {
  if (card == nullptr) return;
  std::uint16_t cardCode;
  std::memcpy(&cardCode, card->raw, 2);
  // Both codes share one word, card above and target below, which leaves the other two words for
  // the anchor.
  const std::uintptr_t key = SoldierTipsWord((static_cast<std::int64_t>(cardCode) << 16) + (targetCode & 0xFFFF));
  char* text = ItemText_GetTipText();
  if (!ItemText_IsSameTip(kTipSoldierChange, key, SoldierTipsWord(anchorX), SoldierTipsWord(anchorY))) {
    ItemText_StoreTipKey(kTipSoldierChange, key, SoldierTipsWord(anchorX), SoldierTipsWord(anchorY));
    ItemText_BeginTip();
    text[0] = '\0';
    // The caller's card is const, and Tbl_BuildItemName needs an item it can fill when the name is
    // empty.
    CarriedItem copy = *card;
    if (copy.raw[carried::kName] == '\0') Tbl_BuildItemName(&copy);
    char name[32] = {};
    std::memcpy(name, copy.raw + carried::kName, carried::kNameBytes);
    TipFrame& f = ItemText_GetTipFrame();
    Net_CopyTextField(f.title, name, kTipTitleBytes);
    const ItemRecord* oldItem = Tbl_GetItemRecord(cardCode);
    const ItemRecord* newItem = Tbl_GetItemRecord(targetCode);
    const CharacterRecord* was = oldItem != nullptr ? SoldierTipsCharacterOf(oldItem->useMagicId) : nullptr;
    const CharacterRecord* now = newItem != nullptr ? SoldierTipsCharacterOf(newItem->useMagicId) : nullptr;
    // Both cards must lead to known characters. Otherwise the text stays empty and the draw at the
    // end is skipped, also on later frames with the same key.
    if (was != nullptr && now != nullptr) {
      ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(24210), ItemText_Label(newItem->name)});
      ItemText_Append(text, "#");
      ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24212), now->useLeader});
      ItemText_Append(text, "#");
      // Writes new minus old and leaves out equal values: 12 against 9 gives 3. With onlyWhenSet,
      // a stat that is 0 in the new character is left out even if the old one had it.
      auto diff = [&](std::int32_t n, std::int32_t o, std::int32_t label, bool onlyWhenSet) {
        if (onlyWhenSet && n == 0) return;
        if (n - o != 0) ItemText_AddStatLine(n - o, label, text, kLineNew, 0);
      };
      diff(now->attrStr, was->attrStr, 24006, true);
      diff(now->attrInt, was->attrInt, 24007, true);
      diff(now->attrDex, was->attrDex, 24010, true);
      diff(now->attrCon, was->attrCon, 24009, true);
      diff(now->hp, was->hp, 24025, false);
      // Each mean is rounded down before the subtraction, so damage 10 to 15 against 10 to 14
      // shows no change.
      diff((now->damage[0] + now->damage[1]) / 2, (was->damage[0] + was->damage[1]) / 2, 24027, false);
      diff(now->defense, was->defense, 24029, false);
      ItemText_Append(text, "#");
      ItemText_AddAttributePercents(text, 0, now->magicAttackType);
      ItemText_AddAttributePercents(text, 1, now->magicDefenseType);
    }
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
  }
  if (text[0] != '\0') ItemText_DrawTip(text, 0);
}

void ItemText_ShowCompositeTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                               std::int32_t compositeCode) {
  char* text = ItemText_GetTipText();
  const std::uintptr_t key = SoldierTipsWord(compositeCode);
  if (!ItemText_IsSameTip(kTipComposite, key, SoldierTipsWord(anchorX), SoldierTipsWord(anchorY))) {
    ItemText_StoreTipKey(kTipComposite, key, SoldierTipsWord(anchorX), SoldierTipsWord(anchorY));
    ItemText_BeginTip();
    text[0] = '\0';
    // An unknown code leaves the text empty. Its key is stored all the same, so the table is not
    // searched again while code and anchor stay the same.
    if (const CompositeRecord* c = Tbl_GetCompositeRecord(compositeCode)) BuildCompositeTip(*c, compositeCode, text);
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
  }
  if (text[0] != '\0') ItemText_DrawTip(text, 0);
}

std::int32_t ItemText_GetCompositeTimesLeft(const CarriedItem* item) {
  if (item == nullptr) return 0;
  std::uint16_t code;
  std::memcpy(&code, item->raw, 2);
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (r == nullptr) return 0;
  // One byte holds two counts, the used syntheses in the low half and a change to the item's limit
  // in the high half. Soldier cards keep part of their maximum HP at this offset.
  const std::uint8_t b = item->raw[70];
  std::int32_t high = b >> 4;
  // High halves above 4 stand for negative changes: 15 becomes -1 and 5 becomes -11.
  if (high > 4) high -= 16;
  const std::int32_t total = r->compTimes + high;
  if (total <= 0) return 0;
  // With compTimes 5, the byte 0x23 gives 5 + 2 - 3 = 4 left, and 0xF2 gives 5 - 1 - 2 = 2. More
  // uses than the total answer 0.
  const std::int32_t left = total - (b & 0xF);
  return left < 0 ? 0 : left;
}
