// The use-effect line of an item (see use_effect.h).

#include "client/itemtext/use_effect.h"

#include <cstring>
#include <string>

#include "client/itemtext/description_state.h"
#include "client/itemtext/officer_tips.h"
#include "client/itemtext/skill_text.h"
#include "client/itemtext/text_lines.h"
#include "client/tables/army_tables.h"
#include "client/tables/card_table.h"
#include "client/tables/character_records.h"
#include "client/itemtext/description_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "engine/platform/os/text.h"

namespace {

// Appends to an item's description the line that says what using the item does.
// ItemText_AddUseEffectLine drops the codes with nothing to say, starts the line and its colour,
// then offers the code to CodeLine; when that answers false, the code is read as a magic and
// MagicLine writes it. CodeLine passes code 65493 on to ExtraLines and calls UseEffectDuration for
// the timed effects. Text is built by appending to the caller's buffer, so the order of the calls
// is the order on the screen.
constexpr std::uint32_t kTypeLightColour = 1u << 21;
// Tested as a mask, so either bit alone is enough.
constexpr std::uint32_t kTypeOwnUseText = (1u << 15) | (1u << 16);
constexpr std::int32_t kTeleportMagic = 19;
// Seconds, so one hour; stands in when the record's time is 0.
constexpr std::int32_t kDefaultDuration = 3600;

// The shift binds tighter than the &, so this is (word >> n) & 1; n must lie in 0..31.
bool UseEffectBit(std::uint32_t word, std::int32_t n) { return (word >> n & 1u) != 0; }

// "#", T(24180) and the duration in days, hours, minutes and seconds.
void UseEffectDuration(char* text, std::int32_t seconds) {
  ItemText_Append(text, "#");
  ItemText_Append(text, ItemText_Label(24180));
  char d[128];
  Win_Util_FormatDurationUnits(seconds, 24181, d, sizeof d);
  ItemText_Append(text, d);
}

// The magic line of use code `code` at level `level`.
void MagicLine(char* text, const ItemRecord& r, std::uint32_t type, std::int32_t code, std::int32_t level) {
  // The item type's own use text replaces the magic's name, its lines and the teleport line, so
  // code and level play no part here.
  if (type & kTypeOwnUseText) {
    ItemText_Append(text, ItemText_Label(24268));
    ItemText_Append(text, "@1");
    return;
  }
  ItemText_AppendFormat(text, ItemText_Label(24208), {level, Tbl_GetMagicNameText(code)});
  ItemText_Append(text, "@1");
  // Remembers where the text ended so that the break can be taken back. With 20 bytes of text the
  // "#" lands at 20 and the skill lines start at 21; if none are written, a terminator at 20
  // restores the old text.
  const std::size_t beforeBreak = std::strlen(text);
  ItemText_Append(text, "#");
  char* lines = text + std::strlen(text);
  ItemText_BuildSkillText(0, 0, 0, code, level, lines, kSkillAppend);
  if (lines[0] == '\0')
    text[beforeBreak] = '\0';  // no lines: no line break for them either
  else
    ItemText_Append(text, "@1");
  if (code != kTeleportMagic) return;
  ItemText_NewLine(text);
  // The colour is chosen again because the "@1" above has already ended the line's own colour.
  ItemText_Append(text, (type & kTypeLightColour) ? "@1" : "@4");
  // A map in the record wins over the player's saved map; when both are 0 the line shows "---"
  // instead of a stage name.
  const std::int32_t map = r.tpMapCode != 0 ? r.tpMapCode : itemtext::OwnSavedMap();
  if (map != 0)
    ItemText_AppendFormat(text, "%s%s: %s", {ItemText_Label(20253), ItemText_Label(24244), ItemText_Label(Tbl_GetStageNameId(map))});
  else
    ItemText_AppendFormat(text, "%s: ---", {ItemText_Label(24257)});
  ItemText_Append(text, "@1");
}

// The lines of extra record `code` (use code 65493), without the closing "@1".
void ExtraLines(char* text, std::int32_t code) {
  // Written before the lookup, so an unknown record still leaves the text in colour 1.
  ItemText_Append(text, "@1");
  const ExtraRecord* x = Tbl_GetExtraRecord(code);
  if (x == nullptr) return;
  ItemText_AppendFormat(text, "%s:", {ItemText_Label(5005038)});
  ItemText_Append(text, "#");

  const std::uint32_t m = x->type;
  // Bits 0-4, 6-11, 23-25, 27 and 28: exactly the weapon and armour masks below joined together.
  constexpr std::uint32_t kEveryKind = 0x1Fu | 0xFC0u | (7u << 23) | (1u << 27) | (1u << 28);
  constexpr std::uint32_t kWeaponKinds = 1u | (7u << 23) | (1u << 27) | (1u << 28);
  constexpr std::uint32_t kArmourKinds = 0x1Eu | 0xFC0u;
  std::int32_t listed = 0;
  std::int32_t base;
  // Has to come first: a mask with every kind also has bit 0 set and would otherwise be listed as
  // a weapon only.
  if ((m & kEveryKind) == kEveryKind) {
    // Weapons and every other kind at once: the weapon names of the stats are used.
    listed = ItemText_AppendListText(listed, 24233, text);
    listed = ItemText_AppendListText(listed, 24260, text);
    base = 5005043;
  } else if (m & 1u) {
    // One name is chosen for the weapon, and the first matching bit wins in the order written.
    // With bits 0, 23 and 24 set the answer is 24016, because bit 24 is tested before bit 23; bit
    // 0 alone keeps 24233.
    std::int32_t id = 24233;
    if ((m & kWeaponKinds) == kWeaponKinds) id = 24233;
    else if (UseEffectBit(m, 27)) id = 24015;
    else if (UseEffectBit(m, 24)) id = 24016;
    else if (UseEffectBit(m, 23)) id = 24017;
    else if (UseEffectBit(m, 25)) id = 24018;
    else if (UseEffectBit(m, 26)) id = 24019;
    else if (UseEffectBit(m, 22) || UseEffectBit(m, 28)) id = 24020;
    listed = ItemText_AppendListText(listed, id, text);
    base = 5005043;
  } else {
    if ((m & kArmourKinds) == kArmourKinds) {
      listed = ItemText_AppendListText(listed, 24260, text);
    } else {
      // Here several names may be listed, in table order and not in bit order: a mask of 0xC0
      // (bits 6 and 7) gives 24132 before 24133.
      static constexpr struct {
        std::int32_t bit, id;
      } kKinds[] = {{27, 24015}, {1, 24136}, {2, 24137}, {3, 24138},  {4, 24139},  {7, 24132},
                    {6, 24133},  {8, 24140}, {9, 24141}, {10, 24142}, {11, 24143}};
      for (const auto& k : kKinds)
        if (UseEffectBit(m, k.bit)) listed = ItemText_AppendListText(listed, k.id, text);
    }
    base = 5005052;
  }
  // Breaks the line only when a kind was listed; otherwise the "#" after the heading already
  // serves.
  if (listed != 0) ItemText_Append(text, "#");

  ItemText_AppendFormat(text, "%s:", {ItemText_Label(5005039)});
  ItemText_Append(text, "#");
  // Commas hang on this flag and not on the index, so skipped entries at the front or in the
  // middle leave no stray comma.
  bool first = true;
  for (std::int32_t i = 0; i < 10; ++i) {
    // The array is flat, item and count by turns: i = 3 reads items[6] and items[7].
    const std::int32_t item = x->items[2 * i], count = x->items[2 * i + 1];
    if (item == 0 || count == 0) continue;
    const ItemRecord* r = Tbl_GetItemRecord(item);
    if (r == nullptr) continue;
    if (!first) ItemText_Append(text, ",");
    first = false;
    ItemText_AppendFormat(text, ItemText_Label(5005041), {count, ItemText_Label(r->name)});
  }

  ItemText_Append(text, "#");
  ItemText_AppendFormat(text, "%s:", {ItemText_Label(5005040)});
  ItemText_Append(text, "#");
  first = true;
  for (const auto& stat : x->pairs) {
    const std::int32_t kind = stat[0];
    if (kind == 0) continue;
    if (!first) ItemText_Append(text, ",");
    first = false;
    // Stat kinds count from 67, which falls on the base itself: kind 70 is text 5005046 for a
    // weapon and 5005055 otherwise. The sum is made in 64 bits so that it cannot overflow before
    // ItemText_Wrap.
    const char* name = ItemText_Label(ItemText_Wrap(static_cast<std::int64_t>(base) + kind - 67));
    const std::uint32_t v = static_cast<std::uint32_t>(stat[1]);
    // A value with anything in its upper half is a range, lower bound in the upper half:
    // 0x0005000A prints 5~10, while 0x0000000A prints 10.
    if ((v >> 16) != 0) {
      const std::int32_t low = static_cast<std::int16_t>(v >> 16), high = static_cast<std::int16_t>(v & 0xFFFF);
      ItemText_AppendFormat(text, "%s%d~%d%s", {name, low, high, ItemText_Label(5005042)});
    } else {
      ItemText_AppendFormat(text, "%s%d%s", {name, stat[1], ItemText_Label(5005042)});
    }
  }
  ItemText_Append(text, "@1");
}

// The line of a reserved code; false for a code that takes the magic line. `closing` is cleared
// for the lines that end without "@1".
bool CodeLine(char* text, const ItemRecord& r, std::int32_t code, bool* closing) {
  // Despite its name this is the general parameter of the reserved codes: a level, an officer, a
  // character or an extra record, depending on the case.
  const std::int32_t level = r.useMagicLevel;
  const std::int32_t v = r.useMagicTime;
  // Only the duration lines take the default; lines that print v itself show a 0 as it is.
  const std::int32_t d = v != 0 ? v : kDefaultDuration;
  auto with = [&](std::int32_t id, std::initializer_list<FormatArg> args) { ItemText_AppendFormat(text, ItemText_Label(id), args); };
  auto plain = [&](std::int32_t id) { ItemText_Append(text, ItemText_Label(id)); };
  switch (code) {
    case 64000: plain(5010005); return true;
    case 65169: plain(5070000); return true;
    case 65174:
      // An unknown officer adds no words, but the code still counts as handled and so never
      // reaches the magic line.
      if (const OfficerRecord* o = Tbl_GetOfficerRecord(level)) with(5030030, {ItemText_Label(o->name)});
      return true;
    case 65186: with(5030007, {v}); return true;
    case 65187: with(5030006, {v}); return true;
    case 65188: with(5030005, {v}); return true;
    case 65189: with(5030004, {v}); return true;
    case 65190: with(5030003, {v}); return true;
    case 65193: with(5000002, {v}); return true;
    case 65194: with(5000247, {v}); return true;
    case 65407: {
      // Converted to Big5 on first use and kept for the rest of the run.
      static const std::string kOpenGeneral = os::Big5("開名將");
      ItemText_Append(text, kOpenGeneral.c_str());
      return true;
    }
    case 65409: plain(level == 2 ? 5050029 : 5050028); return true;
    case 65411: plain(5040154); return true;
    case 65412:
      // Here the time field holds a magic's code. The new line is opened inside the test, so a
      // magic of another type leaves no blank line.
      if (const MagicRecord* m = Tbl_GetMagicRecord(v); m != nullptr && (m->type == 1 || m->type == 2)) {
        ItemText_NewLine(text);
        with(m->type == 2 ? 5040150 : 5040151, {Tbl_GetMagicNameText(v), level});
      }
      return true;
    case 65484:
      if (const CardCollectionRecord* c = Tbl_FindCardByNpc(r.itemUseParam1))
        ItemText_AppendFormat(text, "%s%s", {ItemText_Label(5005402), ItemText_Label(c->name)});
      return true;
    case 65492:
      ItemText_NewLine(text);
      // Ends the colour the caller has set before the general's text is written; only the low 16
      // bits of v name the general.
      ItemText_Append(text, "@1");
      ItemText_ShowGeneralTip(0, 0, text, v & 0xFFFF, 1);
      ItemText_Append(text, "@1");
      return true;
    case 65493: ExtraLines(text, level); return true;
    case 65494: plain(5000143); return true;
    case 65495: plain(5000135); return true;
    case 65496:
    case 65497: plain(21490); return true;
    // Leaves the line's colour open, as the caller then skips its "@1".
    case 65498: plain(5000315); *closing = false; return true;
    case 65499: with(5000250, {level}); return true;
    case 65500: with(5000249, {level}); return true;
    case 65502: {
      const CharacterRecord* c = Tbl_GetCharacterRecord(level);
      with(21450, {ItemText_Label(c != nullptr ? c->name : 0)});
      UseEffectDuration(text, d);
      return true;
    }
    case 65503: with(21396, {level}); UseEffectDuration(text, d); return true;
    case 65504: with(21385, {level}); return true;
    case 65505:
    case 65506:
      plain(code == 65505 ? 21376 : 21375);
      // Levels 2 and 3 add 80 and 90 to the label; other levels show the label alone.
      if (level == 2) with(21398, {80});
      if (level == 3) with(21398, {90});
      return true;
    case 65507: plain(21347); return true;
    case 65509: plain(21333); return true;
    case 65510: plain(21327); return true;
    case 65511: plain(21326); return true;
    case 65512: with(21171, {level, 4}); return true;
    case 65513:
      if (level != 0) {
        ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(21152), level});
        ItemText_Append(text, "#");
      }
      with(21151, {v});
      *closing = false;
      return true;
    case 65514: plain(21084); UseEffectDuration(text, d); return true;
    case 65516: plain(24442); return true;
    case 65518: plain(24425); return true;
    case 65519: with(24374, {level}); return true;
    case 65520: with(24362, {level}); return true;
    case 65521: with(24353, {level}); return true;
    case 65522: with(24352, {level}); return true;
    case 65523: with(24348, {level}); return true;
    case 65524: with(24342, {level}); return true;
    case 65525: with(24341, {level}); return true;
    case 65526: with(24340, {1}); return true;
    case 65527: with(24328, {level}); return true;
    case 65528: with(24327, {level}); return true;
    case 65529: plain(24326); UseEffectDuration(text, d); return true;
    // The line of code 65533 with one more label in front.
    case 65530: plain(24147); with(24149, {level}); UseEffectDuration(text, d); return true;
    case 65531: with(24151, {level}); UseEffectDuration(text, d); return true;
    case 65532: with(24150, {level}); UseEffectDuration(text, d); return true;
    case 65533: with(24149, {level}); UseEffectDuration(text, d); return true;
    case 65534: with(24148, {level}); UseEffectDuration(text, d); return true;
    // Tells the caller that nothing was written and the code is to be read as a magic.
    default: return false;
  }
}

}  // namespace

// The text must already be a terminated string, and as no buffer size is passed, the caller has to
// provide enough room.
std::int32_t ItemText_AddUseEffectLine(const ItemRecord* record, std::uint32_t effectiveType, char* text) {
  if (record == nullptr || text == nullptr) return 0;
  const std::int32_t code = record->useMagicId;
  // Leaves before the line break, so an item without a use effect gets no empty line.
  if (code == kUseCodeNone || code == kUseCodeBless || code == kUseCodeBless2) return 0;
  ItemText_NewLine(text);
  ItemText_Append(text, (effectiveType & kTypeLightColour) ? "@1" : "@4");
  bool closing = true;
  if (CodeLine(text, *record, code, &closing)) {
    if (closing) ItemText_Append(text, "@1");
    return 0;
  }
  // MagicLine ends its own colour on every path, so no "@1" follows here.
  MagicLine(text, *record, effectiveType, code, record->useMagicLevel);
  return 1;
}
