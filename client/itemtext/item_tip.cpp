// The carried-item description (see item_tip.h).

#include "client/itemtext/item_fields.h"
#include "client/itemtext/item_tip.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "client/itemtext/bonus_lists.h"
#include "client/itemtext/description_state.h"
#include "client/itemtext/effect_lines.h"
#include "client/itemtext/equipment_lines.h"
#include "client/itemtext/officer_tips.h"
#include "client/itemtext/soldier_text.h"
#include "client/itemtext/text_lines.h"
#include "client/itemtext/tip_cache.h"
#include "client/itemtext/use_effect.h"
#include "client/tables/text_fields.h"
#include "client/tables/client_flags.h"
#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/composite_table.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/rules.h"
#include "client/tables/small_rules.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/tables/game_hooks.h"
#include "engine/platform/os/text.h"

// Builds the description of a carried item into the caller's text, while title, footer and flags
// go to the shared tip frame. The tip builder resets these first and then takes one of three
// paths: a bare character, a soldier card, or an ordinary item whose body is appended block by
// block and closed by the tail. The body reads the broken flag from the frame, so the frame has to
// be set before the body is built. Marks such as @2 and @1 bracket stretches of text, and an empty
// name field in the item is filled on the way.
std::int32_t World_GetStageCode();

namespace {

constexpr std::uint32_t kReplayFlag = 0x1000;
// One of these bits is enough to send an item down the soldier-card path.
constexpr std::uint16_t kCardStateBits = 0x1 | 0x8 | 0x100;
// Compared with the whole flags word, not tested as bits. In such a record the code names a
// character instead of an item.
constexpr std::uint16_t kBareCharacter = 255;
constexpr std::uint16_t kOwnStageFlag = 0x4;
constexpr std::int32_t kSkillBookAny = 0xFFFF;
constexpr std::int32_t kNoOwnerLineItem = 5090;
constexpr std::size_t kFootnoteBytes = 1024;

// Places in the carried item.
constexpr std::size_t kCode = 0, kItemTipFlags = 2, kId = 4, kCount = 12, kName = 14, kTime = 35, kValue37 = 37;
// The bytes from 39 on are read differently by kind of item: a character card has a stage word at
// 39 and two more words at 41 and 43, while an item with type bit 20 has a single byte at 39 and
// 32 bytes of text at 40.
constexpr std::size_t kByte39 = 39, kText40 = 40, kCardCharacter = 41, kCardItem = 43;
constexpr std::size_t kCardNameBytes = 15;

// The frame's footer points into this buffer, so the next tip built overwrites the footer of the
// one before.
char g_footer[kFootnoteBytes];

bool ItemTipBit(std::uint32_t word, std::int32_t n) { return (word >> n & 1u) != 0; }


// A character record that a code names (codes without a block read as none).
const CharacterRecord* CharacterOf(std::int32_t code) {
  if (code <= 0) return nullptr;
  // The record's own code is compared as well, so a slot that exists but was not filled for this
  // code counts as no character.
  const CharacterRecord* c = Tbl_GetCharacterRecord(code);
  return c != nullptr && c->code == code ? c : nullptr;
}

// The display name at 14, at most `bytes` long.
void CopyName(char* out, std::size_t size, const CarriedItem* item, std::size_t bytes) {
  const char* name = reinterpret_cast<const char*>(item->raw + kName);
  const std::size_t n = strnlen(name, bytes);
  // The name field may fill all its bytes without a terminator, so it is copied into a zeroed
  // buffer first. `bytes` must stay below 32 for that buffer to keep its closing zero.
  char held[32] = {};
  std::memcpy(held, name, n);
  Net_CopyTextField(out, held, static_cast<int>(size));
}

// Weights in hundredths: "%d.%02d".
void AppendHundredths(char* text, std::int64_t value) {
  char d[32];
  // A stack's weight can pass the 32-bit range the formatter takes. 3000000000, for instance, goes
  // through the 64-bit branch and reads 30000000.00.
  if (value >= INT32_MIN && value <= INT32_MAX)
    Win_Util_FormatHundredths(static_cast<std::int32_t>(value), d, 2);
  else
    std::snprintf(d, sizeof d, "%lld.%02lld", static_cast<long long>(value / 100), static_cast<long long>(value % 100));
  ItemText_Append(text, d);
}

// T(24179) filled with the local time of `seconds` (0 gives zeros).
void AppendDate(char* text, std::int64_t seconds) {
  if (seconds == 0) {
    ItemText_AppendFormat(text, ItemText_Label(24179), {0, 0, 0, 0, 0});
    return;
  }
  // The C time structure counts years from 1900 and months from 0, hence the two offsets.
  const std::tm t = Win_Util_LocalTime(seconds);
  ItemText_AppendFormat(text, ItemText_Label(24179), {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min});
}

// The lines of a character card; answers the officer code whose title follows the body.
std::int32_t CharacterCardLines(const CarriedItem* item, char* text, std::int64_t now) {
  const std::int32_t character = ItemField<std::uint16_t>(item, kCardCharacter);
  const std::uint16_t flags = ItemField<std::uint16_t>(item, kItemTipFlags);
  char name[64];
  Tbl_GetCharacterName(character, name, sizeof name);
  if (name[0] != '\0') {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(20677), name});
  }
  ItemText_NewLine(text);
  // The level line is shown to everyone; below level 50 it is put between @2 and @1.
  const bool low = itemtext::OwnLevel() < 50;
  if (low) ItemText_Append(text, "@2");
  ItemText_AppendFormat(text, "%s%s%d", {ItemText_Label(24002), ItemText_Label(24003), 50});
  if (low) ItemText_Append(text, "@1");

  // A card flagged with its own stage keeps to it; any other card is described for the stage the
  // player is in now, so its text can change from place to place.
  const std::int32_t stage = (flags & kOwnStageFlag) ? ItemField<std::uint16_t>(item, kByte39) : World_GetStageCode();
  if (stage != 0) {
    if (const SoulSetRecord* set = Tbl_GetSoulSetRecord(stage)) {
      for (std::int32_t i = 0; i < 4; ++i) {
        if (set->roles[i].character != character) continue;
        // Roles 0 and 1 belong to type group 1, roles 2 and 3 to group 2. A character in role 2
        // therefore gets label 20683, marked with @2 unless the player's job is in group 2.
        const std::int32_t group = i < 2 ? 1 : 2;
        ItemText_NewLine(text);
        const bool other = Tbl_GetTypeGroup(itemtext::OwnJobByte()) != group;
        if (other) ItemText_Append(text, "@2");
        ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(20679), ItemText_Label(i < 2 ? 20684 : 20683)});
        if (other) ItemText_Append(text, "@1");
        break;
      }
    }
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(20678), ItemText_Label(Tbl_GetStageNameId(stage))});
  }
  const std::int32_t time = ItemField<std::int32_t>(item, kTime);
  // Zero means no time limit and adds no line. The closing @1 is written even when no @2 was
  // opened.
  if (time != 0) {
    ItemText_NewLine(text);
    if (time < now) ItemText_Append(text, "@2");
    AppendDate(text, time);
    ItemText_Append(text, "@1");
  }
  if (!(flags & kOwnStageFlag)) {
    if (const ItemRecord* r = Tbl_GetItemRecord(ItemField<std::uint16_t>(item, kCardItem))) return r->light;
  }
  return 0;
}

// The body of a soldier-card item (a card of character `c`).
void CardBody(const CarriedItem* item, const ItemRecord& r, const CharacterRecord& c, char* text) {
  ItemText_AppendFormat(text, "%s:%s", {ItemText_Label(24210), ItemText_Label(r.name)});
  ItemText_NewLine(text);
  ItemText_AppendFormat(text, "%s:1", {ItemText_Label(24003)});
  ItemText_NewLine(text);
  ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24212), c.useLeader});
  // The cell line appears from 2 up; 0 and 1 are left out.
  if (c.cnpcCell >= 2) {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24376), c.cnpcCell});
  }
  const std::pair<std::int32_t, std::int32_t> attrs[] = {
      {24006, c.attrStr}, {24007, c.attrInt}, {24010, c.attrDex}, {24009, c.attrCon}};
  for (const auto& [label, value] : attrs) {
    ItemText_NewLine(text);
    ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(label), value});
  }
  ItemText_AddAttributePercents(text, 0, c.magicAttackType);
  ItemText_AddAttributePercents(text, 1, c.magicDefenseType);
  ItemText_AddSoldierSkillLines(text, c, item, "@2", "");
}

// The type3 kind line of a `type2` bit-23 item.
void Type3KindLine(const ItemRecord& r, char* text) {
  static constexpr std::pair<std::int32_t, std::int32_t> kinds[] = {
      {0, 24233},  {27, 24015}, {24, 24016}, {23, 24017}, {25, 24018}, {26, 24019},
      {22, 24020}, {6, 24133},  {7, 24132},  {1, 20317},  {2, 20316},  {3, 20319},
      {4, 20323},  {8, 20324},  {9, 20320},  {10, 20318}, {11, 20325}, {20, 5000338}};
  for (const auto& [bit, id] : kinds) {
    if (!ItemTipBit(r.type3, bit)) continue;
    ItemText_NewLine(text);
    if (ItemTipBit(r.type3, 21))
      ItemText_AppendFormat(text, "%s%s%s", {ItemText_Label(24173), ItemText_Label(21097), ItemText_Label(id)});
    else
      ItemText_AppendFormat(text, "%s%s", {ItemText_Label(24173), ItemText_Label(id)});
    return;
  }
}

// The working set of one body build. It holds references and pointers only, so record, item and
// text must outlive it, and its methods append to the same text in call order.
struct Body {
  CarriedItem* item;
  const ItemRecord& r;
  std::uint32_t type;
  bool wawa;
  char* text;
  std::int64_t now;

  void KindLine(std::int32_t kindId) {
    ItemText_NewLine(text);
    if (wawa)
      ItemText_AppendFormat(text, "%s@3%s%s@1", {ItemText_Label(24173), ItemText_Label(21097), ItemText_Label(kindId)});
    else if (ItemTipBit(r.type2, 20))
      ItemText_AppendFormat(text, "%s%s", {ItemText_Label(5060001), ItemText_Label(kindId)});
    else
      ItemText_AppendFormat(text, "%s%s", {ItemText_Label(24173), ItemText_Label(kindId)});
  }

  // The trade restriction list: "no trade" or "bound", and "no drop".
  void RestrictionList(std::int32_t notFirst, bool always) {
    // Type bit 31 hides the text of type2 bit 29, so the two are never listed together. The
    // running value is handed from call to call, so that each entry knows whether another came
    // before it.
    if (ItemTipBit(type, 31)) notFirst = ItemText_AppendListText(notFirst, 24021, text);
    else if (ItemTipBit(r.type2, 29)) notFirst = ItemText_AppendListText(notFirst, 24345, text);
    if (ItemTipBit(type, 30)) notFirst = ItemText_AppendListText(notFirst, 24022, text);
    if (always) ItemText_AppendListText(notFirst, 24194, text);
  }

  // Answers false when the build ends with the kind lines.
  bool KindLines() {
    // The tests run from the most specific kind down and the first hit ends the method, so an item
    // with several bits is described by the earliest one. An item that matches none gets no kind
    // line but still has the rest of its body.
    if (ItemTipBit(type, 0)) {
      KindLine(20321);
      ItemText_Append(text, "#");
      ItemText_Append(text, ItemText_Label(24014));
      static constexpr std::int32_t sub[][3] = {{27, 24015, 24144}, {24, 24016, 24145}, {23, 24017, 24146},
                                                {25, 24018, 24146}, {26, 24019, 24144}, {22, 24020, 24146}};
      for (const auto& s : sub) {
        // The last row also answers to bit 28, but only when no earlier row has matched.
        if (!ItemTipBit(type, s[0]) && !(s[0] == 22 && ItemTipBit(type, 28))) continue;
        ItemText_Append(text, ItemText_Label(s[1]));
        ItemText_NewLine(text);
        ItemText_Append(text, ItemText_Label(s[2]));
        break;
      }
      return true;
    }
    if (ItemTipBit(type, 6) || ItemTipBit(type, 7)) {
      KindLine(20322);
      ItemText_Append(text, "#");
      ItemText_Append(text, ItemText_Label(24131));
      ItemText_Append(text, ItemText_Label(ItemTipBit(type, 7) ? 24132 : 24133));
      return true;
    }
    // Bit 12 stands first and shares its label with bits 6 and 7 above; it wins over bits 1 to 4
    // and 8 to 11.
    static constexpr std::pair<std::int32_t, std::int32_t> plain[] = {
        {12, 20322}, {1, 20317}, {2, 20316}, {3, 20319}, {4, 20323}, {8, 20324}, {9, 20320}, {10, 20318}, {11, 20325}};
    for (const auto& [bit, id] : plain)
      if (ItemTipBit(type, bit)) {
        KindLine(bit == 4 && wawa ? 21098 : id);
        return true;
      }
    if (ItemTipBit(type, 17)) {
      ItemText_NewLine(text);
      const std::int32_t time = ItemField<std::int32_t>(item, kTime);
      // A time of 0 is earlier than now, so it takes the @2 mark and a date made of zeros.
      ItemText_Append(text, time < now ? "@2" : "@4");
      ItemText_Append(text, ItemText_Label(24186));
      AppendDate(text, time);
      ItemText_Append(text, "@1");
      ItemText_ShowOfficerTip(0, 0, text, r.light, kOfficerTipAppend);
      ItemText_Append(text, "@1");
      return true;
    }
    if (ItemTipBit(type, 20)) {
      const std::int32_t value = ItemField<std::uint16_t>(item, kValue37);
      if (value != 0 && ItemField<std::uint16_t>(item, kCode) != kNoOwnerLineItem) {
        ItemText_NewLine(text);
        ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24195), value});
      }
      ItemText_NewLine(text);
      ItemText_Append(text, "@2");
      RestrictionList(0, true);
      ItemText_Append(text, "@1");
      // The 33rd byte stays zero, so a text that fills all 32 bytes still ends.
      char held[33] = {};
      std::memcpy(held, item->raw + kText40, 32);
      // With 2 in the byte at 39 the stored text is shown to everyone; otherwise it appears only
      // while the replay state flag is on.
      if (item->raw[kByte39] == 2) {
        ItemText_NewLine(text);
        ItemText_AppendFormat(text, "@2%s@1", {ItemText_Label(24196)});
        ItemText_Append(text, "#");
        ItemText_Append(text, held);
      } else if (App_TestStateFlags(kReplayFlag)) {
        ItemText_NewLine(text);
        ItemText_Append(text, held);
      }
      // The body ends here: count, weight, requirements and tail are all left out, and the
      // restriction list has already been written above.
      return false;
    }
    if (ItemTipBit(r.type2, 28)) {
      ItemText_NewLine(text);
      ItemText_Append(text, "@1");
      ItemText_ShowOfficerTip(0, 0, text, r.light, kOfficerTipAppend);
      ItemText_Append(text, "@1");
      return true;
    }
    if (ItemTipBit(r.type2, 20)) {
      ItemText_NewLine(text);
      if (wawa)
        ItemText_AppendFormat(text, "%s@3%s%s@1", {ItemText_Label(24173), ItemText_Label(21097), ItemText_Label(5000338)});
      else
        ItemText_AppendFormat(text, "%s%s", {ItemText_Label(24173), ItemText_Label(5000338)});
      return true;
    }
    // The type2 bits are tried from 14 down. Bit 10 needs an additionalType of 1 or 2 as well;
    // with another value no line is added.
    if (ItemTipBit(r.type2, 14)) KindLine(5005243);
    else if (ItemTipBit(r.type2, 13)) KindLine(5005242);
    else if (ItemTipBit(r.type2, 10) && r.additionalType == 1) KindLine(5005508);
    else if (ItemTipBit(r.type2, 10) && r.additionalType == 2) KindLine(5005509);
    return true;
  }

  void CountAndWeight() {
    const std::int32_t count = ItemField<std::uint16_t>(item, kCount);
    if (count == 0) return;
    ItemText_NewLine(text);
    ItemText_Append(text, ItemText_Label(24000));
    ItemText_AppendFormat(text, "%d", {count});
    ItemText_Append(text, ", ");
    ItemText_Append(text, ItemText_Label(24023));
    // The product is taken in 64 bits, since weight times count could overflow 32. Three items of
    // weight 250 read 7.50(2.50), and a single item shows no bracket.
    AppendHundredths(text, static_cast<std::int64_t>(r.weight) * count);
    if (count >= 2) {
      ItemText_Append(text, "(");
      AppendHundredths(text, r.weight);
      ItemText_Append(text, ")");
    }
  }

  void SkillBook() {
    const std::int32_t code = r.useMagicId;
    // Type bit 21 keeps a book silent even when it names a magic.
    if (code == 0 || ItemTipBit(type, 21)) return;
    if (code == kSkillBookAny) {
      ItemText_NewLine(text);
      ItemText_Append(text, "@4");
      ItemText_AddStatLine(1, 24071, text, 0, 0);
      ItemText_Append(text, "@1");
      return;
    }
    const MagicRecord* m = Tbl_GetMagicRecord(code);
    if (m == nullptr) return;
    const GameState* gs = itemtext::Own();
    // A book with a magic level takes this branch and returns; the learn levels per job further
    // down are only for books without one.
    if (r.useMagicLevel != 0) {
      ItemText_AddRequirementLines(item, &r, text);
      if (r.useSkillExp != 0) {
        // Without a game state the merit counts as too low and the line is marked.
        if (gs == nullptr || gs->own.merit < r.useSkillExp) ItemText_Append(text, "@2");
        ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24367), r.useSkillExp});
        ItemText_Append(text, "@1#");
      }
      ItemText_Append(text, "#@4");
      if (m->type == 2 || m->type == 1) {
        ItemText_AppendFormat(text, ItemText_Label(24365), {r.useMagicLevel});
        ItemText_Append(text, ItemText_Label(m->type == 2 ? 20019 : 20020));
      } else if (m->type == 4) {
        ItemText_Append(text, ItemText_Label(24370));
      }
      ItemText_AppendFormat(text, " %s", {Tbl_GetMagicNameText(code)});
      ItemText_Append(text, "#");
      // For type 4 the book's own level is printed, for the others the level just below it: a book
      // of level 5 gives 4 here.
      if (m->type != 4)
        ItemText_AppendFormat(text, ItemText_Label(24366), {r.useMagicLevel - 1});
      else
        ItemText_AppendFormat(text, "%s%d", {ItemText_Label(24369), r.useMagicLevel});
      ItemText_Append(text, "@1#");
      return;
    }
    ItemText_NewLine(text);
    const LearnLevelEntry* e = Tbl_FindLearnLevel(itemtext::OwnJobRow(), code);
    if (e != nullptr && e->level != 0) {
      // Codes from 2002 up are not looked up in the learned levels and count as not learned.
      const bool learned = code < 2002 && gs != nullptr && gs->learnedSkillLevels[code] != 0;
      if (learned && ItemText_Label(21144)[0] != '\0') {
        ItemText_AppendFormat(text, "@3%s@A", {ItemText_Label(21144)});
        ItemText_Append(text, "#");
      }
      // The entry's value is the rebirth the job needs. Only 1 and 2 give a line, marked with @2
      // while the player's own rebirth is lower.
      if (e->value == 1 || e->value == 2) {
        ItemText_AppendFormat(text, itemtext::OwnRebirth() < e->value ? "@2%s%d@1" : "%s%d", {ItemText_Label(5000120), e->value});
        ItemText_Append(text, "#");
      }
      ItemText_AppendFormat(text, itemtext::OwnLevel() < e->level ? "@2%s%d@1" : "%s%d", {ItemText_Label(24093), e->level});
    } else {
      ItemText_AppendFormat(text, "@2%s@1", {ItemText_Label(24094)});
    }
    ItemText_NewLine(text);
    // All six jobs are listed, whatever the player's own job. The entry's value also picks the job
    // name, and a job that cannot learn the skill shows "--" with its name for value 0.
    for (std::int32_t job = 1; job <= 6; ++job) {
      if (job > 1) ItemText_Append(text, ",");
      const LearnLevelEntry* j = Tbl_FindLearnLevel(job, code);
      if (j != nullptr && j->level != 0)
        ItemText_AppendFormat(text, "%s:%d ", {g_GameHooks.jobName(job, j->value), j->level});
      else
        ItemText_AppendFormat(text, "%s:-- ", {g_GameHooks.jobName(job, 0)});
    }
    ItemText_Append(text, ")");
  }

  void RecipeLines(const CompositeRecord& c) {
    ItemText_NewLine(text);
    ItemText_Append(text, "@4");
    ItemText_AppendFormat(text, ItemText_Label(24231), {ItemText_Label(c.name)});
    ItemText_Append(text, "@1");
    if (c.equipItemMinLevel != 0) {
      ItemText_Append(text, "#");
      ItemText_AppendFormat(text, "@6%s:%d@A", {ItemText_Label(21335), c.equipItemMinLevel});
    }
    if (c.equipItemLevel != 0) {
      ItemText_Append(text, "#");
      ItemText_AppendFormat(text, "@6%s:%d@A", {ItemText_Label(24356), c.equipItemLevel});
    }
    const GameState* gs = itemtext::Own();
    // The item's useMagicId doubles as the bit number in the player's 640 recipe bits. An empty
    // label drops the line.
    if (gs != nullptr && Tbl_TestBit640(r.useMagicId, gs->own.recipes) && ItemText_Label(21145)[0] != '\0') {
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, "@3%s@A", {ItemText_Label(21145)});
    }
  }

  void TradeRestrictions() {
    // Tested up front so that an unrestricted item gets neither an empty line nor a stray pair of
    // marks.
    if (!ItemTipBit(type, 31) && !ItemTipBit(type, 30) && !ItemTipBit(r.type2, 29)) return;
    ItemText_NewLine(text);
    ItemText_Append(text, "@2");
    RestrictionList(0, false);
    ItemText_Append(text, "@1");
  }
};

}  // namespace

// Appends to `text` without clearing it, so the lines a caller has already written stay in front.
// A null item or text, or a code without a record, adds nothing.
void ItemText_BuildItemBodyAt(CarriedItem* item, char* text, std::int32_t mode, std::int64_t now) {
  if (item == nullptr || text == nullptr) return;
  const ItemRecord* record = Tbl_GetItemRecord(ItemField<std::uint16_t>(item, kCode));
  if (record == nullptr) return;
  const ItemRecord& r = *record;
  const std::uint32_t type = ItemText_GetEffectiveType(&r);

  // Soldier cards never reach the kind lines or the tail. With type bit 19, or without a valid
  // character, the body stays empty.
  if (Tbl_ItemRecordHasClass(&r, 4) || ItemTipBit(type, 13) || ItemTipBit(type, 19)) {
    if (ItemTipBit(type, 19) || r.useMagicId == 0) return;
    const CharacterRecord* c = CharacterOf(r.useMagicId);
    if (c != nullptr) CardBody(item, r, *c, text);
    return;
  }
  BonusTotals totals;
  Body b{item, r, type, ItemText_IsWawaOnly(&r), text, now};

  // The frame's flag belongs to the tip being shown, so the cache must also say that this tip is a
  // carried item; otherwise a body built for another use could pick up the line.
  if ((ItemText_GetTipFrame().flags & kTipFlagBroken) && ItemText_GetTipCache().kind == kTipCarriedItem) {
    ItemText_NewLine(text);
    ItemText_Append(text, "#");
    ItemText_AppendFormat(text, "@2%s@A", {ItemText_Label(21320)});
  }
  if (ItemTipBit(r.type2, 23)) Type3KindLine(r, text);
  if (!b.KindLines()) return;
  b.CountAndWeight();

  std::int32_t magicLine = 0;
  // The first matching branch decides the middle block. Type bit 18 adds nothing here, and a
  // recipe whose composite record is missing loses its requirement lines too. `magicLine` can
  // leave 0 only in the last branch.
  if (ItemTipBit(type, 29)) {
    b.SkillBook();
  } else if (ItemTipBit(type, 14)) {
    if (const CompositeRecord* c = Tbl_GetCompositeRecord(r.useMagicId)) {
      b.RecipeLines(*c);
      ItemText_AddRequirementLines(item, &r, text);
    }
  } else if (ItemTipBit(type, 18)) {
  } else if (ItemTipBit(r.type2, 20)) {
    if (r.limitLeader != 0) {
      ItemText_NewLine(text);
      ItemText_AppendFormat(text, "%s:%d", {ItemText_Label(24212), r.limitLeader});
    }
  } else {
    ItemText_AddRequirementLines(item, &r, text);
    magicLine = ItemText_AddUseEffectLine(&r, type, text);
  }
  b.TradeRestrictions();
  // The equipment tail may clear an expired time limit, so building the text can change the item.
  ItemText_AddItemTail(item, &r, type, text, mode, &totals, magicLine);
}

void ItemText_BuildItemBody(CarriedItem* item, char* text, std::int32_t mode) {
  ItemText_BuildItemBodyAt(item, text, mode, static_cast<std::int64_t>(std::time(nullptr)));
}

void ItemText_BuildItemTipAt(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                             CarriedItem* item, char* text, std::int32_t mode, std::int64_t now) {
  if (text == nullptr) return;
  TipFrame& f = ItemText_GetTipFrame();
  // Cleared before any early return, so that no text, footer or broken flag of the previous tip
  // remains.
  text[0] = '\0';
  f.footer = nullptr;
  f.flags = 0;
  if (item == nullptr) {
    f.title[0] = '\0';
    return;
  }
  const std::int32_t code = ItemField<std::uint16_t>(item, kCode);
  const std::uint16_t flags = ItemField<std::uint16_t>(item, kItemTipFlags);

  // This test must come before the card bits: 255 contains 0x1 and 0x8, so a bare character would
  // otherwise be looked up as an item.
  if (flags == kBareCharacter) {
    const CharacterRecord* c = CharacterOf(code);
    if (c == nullptr) {
      f.title[0] = '\0';
      return;
    }
    ItemText_AddSoldierCard(item, nullptr, c, text, mode, now);
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
    return;
  }
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (r == nullptr) {
    f.title[0] = '\0';
    return;
  }
  Net_CopyTextField(g_footer, r->helpString != 0 ? ItemText_Label(r->helpString) : "", sizeof g_footer);
  f.footer = g_footer[0] != '\0' ? g_footer : nullptr;
  // Set before the body is built, because the body reads it to add its broken line.
  if (Tbl_IsItemBroken(item)) f.flags |= kTipFlagBroken;
  if (App_TestStateFlags(kReplayFlag)) {
    ItemText_NewLine(text);
    char digits[30];
    if (ItemText_FormatInt64(ItemField<std::int64_t>(item, kId), digits, sizeof digits)) ItemText_Append(text, digits);
  }

  if (flags & kCardStateBits) {
    // The table name is stored in the item itself, so later tips find the field filled and skip
    // this step. A card uses 15 bytes of the field, and the title is copied with the same limit.
    if (item->raw[kName] == '\0') {
      char name[kCardNameBytes];
      Net_CopyTextField(name, ItemText_Label(r->name), sizeof name);
      std::memcpy(item->raw + kName, name, sizeof name);
    }
    CopyName(f.title, sizeof f.title, item, kCardNameBytes);
    // Without a character the tip is still placed, with its title and whatever footer the item
    // has.
    if (const CharacterRecord* c = CharacterOf(r->useMagicId)) ItemText_AddSoldierCard(item, r, c, text, mode, now);
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
    return;
  }
  std::int32_t officer = 0;
  // The card lines go in front of the body and the officer title behind it, so the code is held
  // until the body is done.
  if (code == kCharacterCardItem) officer = CharacterCardLines(item, text, now);
  // The name must be in place before the title is copied from it.
  if (item->raw[kName] == '\0') Tbl_BuildItemName(item);
  CopyName(f.title, sizeof f.title, item, carried::kNameBytes);
  ItemText_BuildItemBodyAt(item, text, mode, now);
  if (officer != 0) ItemText_ShowOfficerTip(0, 0, text, officer, kOfficerTipAppend);
  ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
}

void ItemText_BuildItemTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight, CarriedItem* item,
                           char* text, std::int32_t mode) {
  // The clock is read once and handed down, so each time limit in one tip is judged against the
  // same moment.
  ItemText_BuildItemTipAt(anchorX, anchorY, anchorHeight, item, text, mode,
                          static_cast<std::int64_t>(std::time(nullptr)));
}
