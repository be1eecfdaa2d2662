// Officer, formation, AI-mode, general and equipment-book tooltips (see officer_tips.h).

#include "client/itemtext/officer_tips.h"

#include <cstring>

#include "client/itemtext/bonus_lists.h"
#include "client/itemtext/description_state.h"
#include "client/itemtext/skill_text.h"
#include "client/itemtext/text_lines.h"
#include "client/itemtext/tip_cache.h"
#include "client/tables/text_fields.h"
#include "client/tables/army_tables.h"
#include "client/itemtext/description_tables.h"
#include "client/tables/magic_table.h"
#include "client/tables/game_hooks.h"
#include "engine/platform/platform.h"

namespace {

// Builds and draws the tooltips of officer titles, formations, soldier AI modes, generals and the
// equipment book. The drawing entries share one pattern: compare kind, key and anchor with the
// cache, on a miss store the key, refill the shared text and frame from the tables and place the
// tip, then draw. The overloads taking a destination just append a body to the caller's text and
// leave cache and frame alone. Footers are kept in the frame as pointers, so their text has to
// outlive the call that builds it.
constexpr std::int32_t kFooterBytes = 1024;
constexpr std::int32_t kGeneralMax = 6400;
constexpr std::int32_t kFormationSkill = 501;

// The officer title's `explain` text, kept for as long as the tooltip shows it.
char g_officerFooter[kFooterBytes];

// Goes through 32 unsigned bits so that a negative anchor is not sign-extended in a 64-bit key
// word.
std::uintptr_t Key(std::int32_t v) { return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(v)); }

// The body of an officer title, appended to `text`.
void OfficerBody(char* text, const OfficerRecord& r) {
  // The colour code is also the marker for the test at the end: a text that is still just "@8" had
  // nothing to show.
  ItemText_Append(text, "@8");
  // Value and label of each plain stat, in the order the lines appear; zero values are left out
  // below.
  const struct {
    std::int32_t value, label;
  } stats[] = {
      {r.addHp, 24025},         {r.addMp, 24026},          {r.addSt, 24071},
      {r.addAttr[0], 24006},    {r.addAttr[1], 24007},     {r.addAttr[2], 24008},
      {r.addAttr[3], 24009},    {r.addAttr[4], 24010},     {r.addAttr[5], 24011},
      {r.addDefense, 24029},    {r.move, 24030},           {r.addAttackX2Ratio, 24033},
      {r.addWeaponHit, 24031},  {r.addWeaponMissHit, 24032},
  };
  for (const auto& s : stats)
    if (s.value != 0) ItemText_AddStatLine(s.value, s.label, text, kLineNew, 0);

  // The resistances share one line: the first nonzero one opens it with "#", later ones follow a
  // comma. Entry 0 of the array is not read, and entry i uses label 24034 + i - 1, so entry 3 uses
  // 24036.
  bool first = true;
  for (std::int32_t i = 1; i <= 8; ++i) {
    const std::int32_t n = r.magicResist[i];
    if (n == 0) continue;
    ItemText_Append(text, first ? "#" : ",");
    first = false;
    ItemText_AppendFormat(text, "%s%s", {ItemText_Label(24034 + i - 1), ItemText_Label(24043)});
    // The name is already written, so label 0 is passed and the percent sign is added by hand.
    ItemText_AddStatLine(n, 0, text, 0, 0);
    ItemText_Append(text, "%");
  }

  // Zero flags suppress the whole status list, whatever values the record holds.
  if (r.functionFlags != 0) {
    // The record keeps status bits 2, 16, 32, 4, 1, 8; they are shown for bits 1, 2, 4 ... 32.
    static constexpr std::int32_t kStored[6] = {4, 0, 3, 5, 1, 2};
    for (std::int32_t b = 0; b < 6; ++b) {
      // Display position b picks both the label and, through kStored, the stored value: b = 2
      // reads statusResist[3] and uses label 24051.
      const std::int32_t n = r.statusResist[kStored[b]];
      if (n == 0) continue;
      ItemText_NewLine(text);
      ItemText_Append(text, ItemText_Label(24043));
      ItemText_AddStatLine(n, 24049 + b, text, kLinePercent, 0);
    }
  }

  for (std::int32_t s = 0; s < 2; ++s) {
    const std::int32_t code = r.addSkill[s], level = r.addSkillLevel[s];
    // A skill slot counts only with both a code and a level.
    if (code == 0 || level == 0) continue;
    const MagicRecord* m = Tbl_GetMagicRecord(code);
    std::int32_t kindText = 0;
    // Stays 0 for a missing record or another type; the heading then names the skill itself in
    // place of its kind.
    if (m != nullptr) kindText = m->type == 1 ? 20020 : m->type == 2 ? 20019 : m->type == 4 ? 20021 : 0;
    ItemText_NewLine(text);
    ItemText_Append(text, "@4");
    if (kindText == 0) {
      ItemText_AppendFormat(text, ItemText_Label(24208), {level, Tbl_GetMagicNameText(code)});
    } else {
      ItemText_AppendFormat(text, ItemText_Label(24208), {level, ItemText_Label(kindText)});
      ItemText_AppendFormat(text, ": %s", {Tbl_GetMagicNameText(code)});
    }
    ItemText_Append(text, "@1");
    ItemText_Append(text, "#");
    // The pointer handed over is the current end of the text, so the skill's description continues
    // after the heading.
    ItemText_BuildSkillText(0, 0, 0, code, level, text + std::strlen(text), kSkillAppend);
    ItemText_Append(text, "@1");
  }
  // A title without any of these lines (and nothing before them) shows no body at all.
  if (std::strcmp(text, "@8") == 0) text[0] = '\0';
}

// The set bonus of general `code`; in append form the owned line first.
void GeneralBody(char* text, std::int32_t code, bool append) {
  const GeneralSetRecord* r = Tbl_GetSetGeneralSetRecord(code);
  if (r == nullptr) return;
  // The ownership line belongs to the append form; the general tooltip passes false because it has
  // already checked ownership.
  if (append && itemtext::OwnsGeneral(code)) {
    ItemText_Append(text, "@3");
    ItemText_AppendFormat(text, "%s", {ItemText_Label(5000496)});
    ItemText_Append(text, "#");
  }
  ItemText_Append(text, "@5");
  BonusTotals t;
  // At most ten bonus pairs of the record are taken.
  ItemText_AddBonusTotals(text, &t, r->pairs, 10, 0, 0, 0);
  ItemText_Append(text, "@1");
  ItemText_Append(text, "#");
}

// The key letter of AI mode 0..5 ("" for another value).
const char* AiKey(std::int32_t mode) {
  static constexpr const char* kKeys[6] = {"Q", "W", "A", "S", "Z", "X"};
  return mode >= 0 && mode < 6 ? kKeys[mode] : "";
}

// The digit key that chooses a formation: Ctrl+1 .. Ctrl+9 for 0..8, Ctrl+0 for 9.
std::int32_t FormationDigit(std::int32_t code) {
  // Unsigned arithmetic lets the sum wrap instead of overflowing: 0 gives 1, 8 gives 9, 9 gives 0,
  // and -1 gives 0.
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(code) + 1) % 10);
}

}  // namespace

// Appends an officer title's body to a text the caller owns. Code 0 stands for title 1, and a code
// without record adds nothing.
void ItemText_ShowOfficerTip(std::int32_t anchorX, std::int32_t anchorY, char* destination, std::int32_t officerCode,
                             std::int32_t) {
  (void)anchorX;
  (void)anchorY;
  if (destination == nullptr) return;
  const OfficerRecord* r = Tbl_GetOfficerRecord(officerCode == 0 ? 1 : officerCode);
  if (r != nullptr) OfficerBody(destination, *r);
}

void ItemText_ShowOfficerTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                             std::int32_t officerCode, std::int32_t mode) {
  // Done before the key is formed, so codes 0 and 1 share one cached tip.
  if (officerCode == 0) officerCode = 1;
  // Another player's officer tip has its own kind, so it is not taken for the own one with the
  // same code and anchor.
  const std::int32_t kind = mode == kOfficerTipOther ? kTipOtherOfficer : kTipOfficer;
  char* text = ItemText_GetTipText();
  if (!ItemText_IsSameTip(kind, Key(officerCode), Key(anchorX), Key(anchorY))) {
    ItemText_StoreTipKey(kind, Key(officerCode), Key(anchorX), Key(anchorY));
    ItemText_BeginTip();
    text[0] = '\0';
    if (const OfficerRecord* r = Tbl_GetOfficerRecord(officerCode)) {
      TipFrame& frame = ItemText_GetTipFrame();
      // The frame holds just a pointer and is drawn again on later cached calls, so the footer
      // goes into a static buffer; a local one would be gone by then.
      Net_CopyTextField(g_officerFooter, ItemText_Label(r->explain), kFooterBytes);
      frame.footer = g_officerFooter[0] != '\0' ? g_officerFooter : nullptr;
      Text_FormatSafe(frame.title, kTipTitleBytes, "%s%s", {ItemText_Label(24135), ItemText_Label(r->name)});
      if (mode == kOfficerTipHonour) ItemText_AppendFormat(text, "%s %d", {ItemText_Label(24220), r->honor});
      ItemText_NewLine(text);
      OfficerBody(text, *r);
    }
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
  }
  ItemText_DrawTip(text, 0);
}

// The names lie in two label ranges: codes 0-4 use 20310-20314 and codes 5-9 use 21099-21103.
// Other codes fall back to label 1.
const char* ItemText_GetMatrixName(std::int32_t formationCode) {
  if (formationCode >= 0 && formationCode <= 4) return ItemText_Label(20310 + formationCode);
  if (formationCode >= 5 && formationCode <= 9) return ItemText_Label(21099 + formationCode - 5);
  return ItemText_Label(1);
}

std::int32_t ItemText_BuildMatrixText(std::int32_t anchorX, std::int32_t anchorY, std::int32_t flipOffset,
                                      std::int32_t anchorHeight, std::int32_t formationCode, char* destination) {
  if (destination == nullptr) return 0;
  destination[0] = '\0';
  TipFrame& frame = ItemText_GetTipFrame();
  // This builder does not call ItemText_BeginTip, so it clears text and footer itself, and the
  // title when there is no record; otherwise parts of the previous tip would show.
  frame.footer = nullptr;
  const MatrixRecord* r = Tbl_GetMatrixRecord(formationCode);
  if (r == nullptr) {
    frame.title[0] = '\0';
  } else {
    Net_CopyTextField(frame.title, ItemText_GetMatrixName(formationCode), kTipTitleBytes);
    // The effects are listed only once skill 501 has a level; without it the tip still has its
    // name and key line.
    if (g_GameHooks.learnedSkillLevel(kFormationSkill) != 0) {
      // For these four fields the label alone is shown when the value is nonzero; the movement
      // value is printed as a percentage.
      if (r->hp != 0) ItemText_Append(destination, ItemText_Label(5000138));
      if (r->intel != 0) ItemText_Append(destination, ItemText_Label(5000139));
      if (r->attack != 0) ItemText_Append(destination, ItemText_Label(5000137));
      if (r->defense != 0) ItemText_Append(destination, ItemText_Label(5000140));
      if (r->move != 0) ItemText_AddStatLine(r->move, 24030, destination, kLineNew | kLinePercent, 0);
      ItemText_AddAttributePercents(destination, 0x80000000u, r->attrAttack);
      ItemText_AddAttributePercents(destination, 0x80000001u, r->attrResist);
    }
    // The footer lives in the same text, behind the body's terminator.
    char* footer = destination + std::strlen(destination) + 1;
    if (footer < ItemText_TextEnd(destination)) {
      footer[0] = '\0';
      ItemText_AppendFormat(footer, "%s: Ctrl + %d", {ItemText_Label(20920), FormationDigit(formationCode)});
      frame.footer = footer;
    }
  }
  const std::int32_t x = ItemText_PlaceTip(destination, anchorX, anchorY, anchorHeight);
  // The flip moves the frame after placing, so the x from ItemText_PlaceTip no longer holds and
  // frame.x is answered instead.
  if (flipOffset == 0) return x;
  ItemText_FlipTipLeft(anchorX, flipOffset);
  return frame.x;
}

void ItemText_ShowMatrixTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t flipOffset,
                            std::int32_t anchorHeight, std::int32_t formationCode) {
  if (!ItemText_IsSameTip(kTipFormation, Key(formationCode), Key(anchorX), Key(anchorY))) {
    ItemText_StoreTipKey(kTipFormation, Key(formationCode), Key(anchorX), Key(anchorY));
    ItemText_BuildMatrixText(anchorX, anchorY, flipOffset, anchorHeight, formationCode, ItemText_GetTipText());
  }
  ItemText_DrawTip(ItemText_GetTipText(), 2);
}

void ItemText_ShowAiModeTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t flipOffset,
                            std::int32_t anchorHeight, std::int32_t aiMode) {
  char* text = ItemText_GetTipText();
  TipFrame& frame = ItemText_GetTipFrame();
  if (!ItemText_IsSameTip(kTipSoldierAi, Key(aiMode), Key(anchorX), Key(anchorY))) {
    ItemText_StoreTipKey(kTipSoldierAi, Key(aiMode), Key(anchorX), Key(anchorY));
    ItemText_BeginTip();
    text[0] = '\0';
    // The body stays empty with its terminator at offset 0; the whole message is footer text kept
    // in the same buffer from offset 2.
    char* footer = text + 2;
    footer[0] = '\0';
    ItemText_AppendFormat(footer, "%s: Ctrl + %s", {ItemText_Label(20920), AiKey(aiMode)});
    ItemText_Append(footer, "#");
    // Mode 2 shows key "A" and label 21106. The sum is taken in 64 bits so that a large mode
    // cannot overflow it.
    ItemText_Append(footer, ItemText_Label(ItemText_Wrap(21104LL + aiMode)));
    frame.footer = footer;
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
    if (flipOffset != 0) ItemText_FlipTipLeft(anchorX, flipOffset);
    // Inside the rebuild branch on purpose: on each cached draw the frame would shrink by another
    // 10.
    if (frame.height > 10) frame.height -= 10;
  }
  if (frame.footer != nullptr) ItemText_DrawTip(text, 0);
}

// Appends a general's set bonus to the caller's text, led by the ownership line if the player has
// that general.
void ItemText_ShowGeneralTip(std::int32_t anchorX, std::int32_t anchorY, char* destination, std::int32_t generalCode,
                             std::int32_t) {
  (void)anchorX;
  (void)anchorY;
  if (destination != nullptr) GeneralBody(destination, generalCode, true);
}

void ItemText_ShowGeneralTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                             std::int32_t generalCode, std::int32_t appendFlag) {
  (void)appendFlag;
  char* text = ItemText_GetTipText();
  const std::uintptr_t key = Key(generalCode & 0xFFFF);
  if (!ItemText_IsSameTip(kTipGeneral, key, Key(anchorX), Key(anchorY))) {
    ItemText_StoreTipKey(kTipGeneral, key, Key(anchorX), Key(anchorY));
    ItemText_BeginTip();
    text[0] = '\0';
    Net_CopyTextField(ItemText_GetTipFrame().title, ItemText_Label(ItemText_Wrap(5000500LL + generalCode)), kTipTitleBytes);
    // A general outside 1-6400 or not owned shows its title alone.
    if (generalCode >= 1 && generalCode <= kGeneralMax && itemtext::OwnsGeneral(generalCode))
      GeneralBody(text, generalCode, false);
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
  }
  ItemText_DrawTip(text, 0);
}

void ItemText_ShowEquipBookTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                               std::int32_t group, std::int32_t rank, std::int32_t type) {
  char* text = ItemText_GetTipText();
  const std::uintptr_t key = Key(group & 0xFFFF);
  if (!ItemText_IsSameTip(kTipEquipBook, key, Key(anchorX), Key(anchorY))) {
    ItemText_StoreTipKey(kTipEquipBook, key, Key(anchorX), Key(anchorY));
    ItemText_BeginTip();
    text[0] = '\0';
    // Rank 0 counts as rank 1, for the title as well as for the lookup.
    if (rank == 0) rank = 1;
    TipFrame& frame = ItemText_GetTipFrame();
    Text_FormatSafe(frame.title, kTipTitleBytes, ItemText_Label(5005502), {rank});
    const EquipBookRecord* entry = Tbl_FindEquipBook(group, rank, type);
    // Two steps lead to the bonuses: group, rank and type find the book entry, and its activeID
    // finds the bonus record. If either is missing, the tip has just its title.
    const EquipBookActiveRecord* title = entry != nullptr ? Tbl_GetEquipBookActiveRecord(entry->activeID) : nullptr;
    if (title != nullptr) {
      ItemText_Append(text, "@5");
      BonusTotals t;
      ItemText_AddBonusTotalsBook(text, &t, title->pairs, 10, 0, 0, 0);
      ItemText_Append(text, "@1");
      ItemText_Append(text, "#");
    }
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
  }
  ItemText_DrawTip(text, 0);
}

void ItemText_ShowEquipBookSetTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                  std::int32_t achievementType) {
  char* text = ItemText_GetTipText();
  if (!ItemText_IsSameTip(kTipEquipBook, Key(achievementType), Key(anchorX), Key(anchorY))) {
    ItemText_StoreTipKey(kTipEquipBook, Key(achievementType), Key(anchorX), Key(anchorY));
    ItemText_BeginTip();
    text[0] = '\0';
    TipFrame& frame = ItemText_GetTipFrame();
    // Type 9999 has a fixed title and text and reads no achievement table.
    if (achievementType == 9999) {
      Net_CopyTextField(frame.title, ItemText_Label(5005406), kTipTitleBytes);
      ItemText_Append(text, ItemText_Label(5005518));
    } else {
      Net_CopyTextField(frame.title, ItemText_Label(5005503), kTipTitleBytes);
      // The list call hands over an array that this function must release with Plat_Free. For type
      // 0 it is not called, and codes stays null.
      std::int32_t* codes = nullptr;
      const std::int32_t n = achievementType != 0 ? Tbl_ListEquipBookAchieveOfType(achievementType, &codes) : 0;
      const EquipBookAchieveRecord* previous = nullptr;
      for (std::int32_t i = 0; codes != nullptr && i < n; ++i) {
        const EquipBookAchieveRecord* r = Tbl_GetEquipBookAchieveRecord(codes[i]);
        // A missing record is skipped without touching `previous`, so the next one is compared
        // with the last record found.
        if (r == nullptr) continue;
        ItemText_AppendFormat(text, ItemText_Label(5005517), {r->count});
        ItemText_Append(text, "@1");
        BonusPair16 shown[15] = {};
        std::int32_t count = 15;
        if (previous == nullptr) {
          std::memcpy(shown, r->pairs, sizeof shown);
        } else {
          // Only what this achievement adds to the one before it.
          std::uint16_t before[30], fresh[30];
          // The comparison takes the older pairs as a flat array, kind and value in turn: pair 2
          // lands at 4 and 5, and 15 pairs fill the 30 entries.
          for (std::int32_t p = 0; p < 15; ++p) {
            before[2 * p] = previous->pairs[p].kind;
            before[2 * p + 1] = previous->pairs[p].value;
          }
          std::int32_t values = 0;
          Tbl_DiffBonusPairs(r->pairs, before, fresh, &values);
          // `values` counts single numbers, two to a pair, so 8 means 4 pairs. The limits keep the
          // loop below inside `fresh` and `shown`.
          count = values > 30 ? 15 : (values < 0 ? 0 : values / 2);
          for (std::int32_t p = 0; p < count; ++p)
            shown[p] = BonusPair16{fresh[2 * p], fresh[2 * p + 1]};
        }
        BonusTotals t;
        // No more than ten of the up to 15 pairs are shown.
        ItemText_AddBonusTotalsBook(text, &t, shown, count < 10 ? count : 10, 0, 0, 0);
        ItemText_Append(text, "@1");
        ItemText_Append(text, "#");
        // Makes the next line show its gain over this achievement, not over the first.
        previous = r;
      }
      if (codes != nullptr) Plat_Free(codes);
    }
    ItemText_PlaceTip(text, anchorX, anchorY, anchorHeight);
  }
  ItemText_DrawTip(text, 0);
}
