// What the assistant window's controls write: selectors, bits, name lists, number edits, the
// trade lists and the layout controls of the five pages (see assistant_window.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/assistant_pages.h"
#include "client/assistant/assistant_window.h"
#include "client/assistant/settings.h"
#include "client/assistant/trade_lists.h"
#include "client/forms/layout_file.h"
#include "client/forms/layout_windows.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "engine/platform/os/text.h"

namespace {

// Turns the player's actions on the assistant window into bytes of the shared settings record or
// into trade list entries, and turns those bytes back into texts and control states. A selector's
// kind number decides its row count, field width, stored value and shown text, while a layout
// control is looked up by page and record id in kLayoutBindings. Both then reach the record by
// byte offset through LoadField and StoreField, whereas the name lists work directly on the
// record's arrays. Changes take effect in memory at once, and no function here writes the profile
// file.
std::uint8_t* SettingsBytes() { return reinterpret_cast<std::uint8_t*>(&Assist_Settings()); }

// Every field access goes through these, bounded to the record: the packed fields are unaligned.
std::uint32_t LoadField(std::size_t offset, std::size_t width) {
  // Written as a subtraction so that a huge offset cannot wrap round and pass the test. The width
  // must be at most 4, the size of v; a narrower field fills the low bytes and leaves the rest
  // zero.
  if (offset > kAssistSettingsBytes || width > kAssistSettingsBytes - offset) return 0;
  std::uint32_t v = 0;
  std::memcpy(&v, SettingsBytes() + offset, width);
  return v;
}
void StoreField(std::size_t offset, std::size_t width, std::uint32_t v) {
  if (offset > kAssistSettingsBytes || width > kAssistSettingsBytes - offset) return;
  // Only the low `width` bytes of v are copied, so a value too large for its field loses its high
  // part without notice; callers bound it first.
  std::memcpy(SettingsBytes() + offset, &v, width);
}

// Kinds that show their field read as u16 (kind 22 stores and shows an int32).
bool ShowsU16(std::int32_t kind) {
  switch (kind) {
    case 5: case 13: case 14: case 15: case 17: case 18: case 21: return true;
    default: return false;
  }
}
// Kind 21 is shown from two bytes but stored in one, so a choice leaves the second byte as it was.
std::size_t StoreWidth(std::int32_t kind) {
  if (kind == 22) return 4;
  return ShowsU16(kind) && kind != 21 ? 2 : 1;
}
std::size_t ShowWidth(std::int32_t kind) { return kind == 22 ? 4 : ShowsU16(kind) ? 2 : 1; }

// The value choice `row` stores, given the field's old value.
std::uint32_t StoredValue(std::int32_t kind, std::uint32_t old, std::int32_t row) {
  const auto i = static_cast<std::uint32_t>(row);
  switch (kind) {
    // Kinds 1 and 2 share one byte: the upper five bits belong to kind 1, the lower three to kind
    // 2, and each keeps the other's part. With an old value of 10, row 3 of kind 1 gives 24 | 2 =
    // 26, shown as "4", while kind 2 still shows "F3".
    case 1: return ((i << 3) | (old & 7)) & 0xFF;
    case 2: return (i + (old & 0xF8)) & 0xFF;
    case 5: return i * 50 + 50;
    case 6: return i * 10;
    // The first row breaks the step: rows 0, 1, 2 and 39 give 10, 100, 150 and 2000.
    case 13: return i == 0 ? 10 : i * 50 + 50;
    // The last of the 30 rows gives 40000, which still fits the two bytes this kind stores.
    case 15: return i * 1000 + 11000;
    case 17: case 18: return i + 1;
    default: return i;
  }
}

std::string TextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Formats a value already read or computed, undoing the packing of kinds 1 and 2. Kinds with a
// fixed set of texts give an empty string for a value beyond the set, so a strange byte in the
// record never indexes past a table.
std::string Shown(std::int32_t kind, std::uint32_t v) {
  static const std::int32_t kTexts7[] = {20896, 20897}, kTexts8[] = {20908, 20909}, kTexts9[] = {20902, 20903},
                            kTexts10[] = {20902, 20903, 20904},
                            kTexts11[] = {20941, 20936, 20937, 20938, 20968},
                            kTexts16[] = {5020016, 5020017, 5020018, 5020019},
                            kTexts19[] = {61, 62, 63, 64, 65, 66}, kTexts21[] = {5040044, 5040045};
  auto pick = [&](const std::int32_t* ids, std::uint32_t n) { return v < n ? TextOf(ids[v]) : std::string(); };
  char buf[32];
  switch (kind) {
    case 1: std::snprintf(buf, sizeof buf, "%u", v / 8 + 1); return buf;
    case 2: std::snprintf(buf, sizeof buf, "F%u", (v & 7) + 1); return buf;
    case 6: std::snprintf(buf, sizeof buf, "%u%%", v); return buf;
    case 7: return pick(kTexts7, 2);
    case 8: return pick(kTexts8, 2);
    case 9: return pick(kTexts9, 2);
    case 10: return pick(kTexts10, 3);
    case 11: return pick(kTexts11, 5);
    case 16: return pick(kTexts16, 4);
    case 19: case 20: return pick(kTexts19, 6);
    case 21: return pick(kTexts21, 2);
    case 22: {
      static const char* const kMoney[] = {"獎勵碎銀", "碎銀", "獎勵金子", "金子", "金元寶"};
      return v < 5 ? os::Big5(kMoney[v]) : std::string();
    }
    default: std::snprintf(buf, sizeof buf, "%u", v); return buf;
  }
}

// ---- name lists ----

constexpr std::size_t kListNameBytes = 15;

// Puts the name into the first empty place and returns 1. It returns 0 for a null or empty text,
// for a full list, and, with system message 20957, when a place before the first empty one equals
// the name in all 15 bytes. The search ends at the first empty place, so the list must have no
// gaps; RemoveName closes them.
std::int32_t AddName(char (*places)[kListNameBytes], std::int32_t count, const char* text) {
  if (text == nullptr || text[0] == 0) return 0;
  char name[kListNameBytes] = {};
  // Copying at most 14 bytes into the zeroed buffer leaves the closing NUL in place; a longer name
  // is cut.
  std::strncpy(name, text, kListNameBytes - 1);
  for (std::int32_t i = 0; i < count; ++i) {
    if (places[i][0] == 0) {
      std::memcpy(places[i], name, std::strlen(name) + 1);
      return 1;
    }
    if (std::memcmp(places[i], name, kListNameBytes) == 0) {
      Win_Chat_ShowSystemMessageId(20957);
      return 0;
    }
  }
  return 0;
}

// Closes the gap by moving the later names up one place. With 20 places and n = 3, places 4 to 19
// move to 3 to 18 and place 19 is emptied. An n outside the list changes nothing.
void RemoveName(char (*places)[kListNameBytes], std::int32_t count, std::int32_t n) {
  if (n < 0 || n >= count) return;
  for (std::int32_t i = n + 1; i < count; ++i) {
    // Each later name moves up with its NUL only, as the list always did.
    const std::size_t len = strnlen(places[i], kListNameBytes - 1);
    std::memcpy(places[i - 1], places[i], len);
    places[i - 1][len] = 0;
  }
  places[count - 1][0] = 0;
}

// ---- number edits ----

std::int64_t TypedNumber(const char* text) {
  // Reads leading digits only: "12a" gives 12, and an empty text or one starting with a minus sign
  // gives 0.
  std::int64_t v = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // Leaving early keeps a long row of digits from overflowing v, and the returned value still
    // exceeds the maximum, so ClampText cuts it.
    if (v > 0xFFFFFFFFLL) return 0xFFFFFFFFLL;  // far beyond every field's maximum
  }
  return v;
}

// Bounds `value` to 0..maximum and rewrites the text when it showed another number.
std::uint32_t ClampText(char* text, std::size_t size, std::int64_t maximum) {
  std::int64_t v = TypedNumber(text);
  // For a maximum of 200, "250" becomes "200" in the edit as well as in the field, while "007"
  // stores 7 and keeps its text.
  if (v > maximum) {
    v = maximum;
    std::snprintf(text, size, "%u", static_cast<unsigned>(v));
  }
  return static_cast<std::uint32_t>(v);
}

// ---- layout controls ----

enum class LayoutKind { Check, Slot, SlotExtra1, Percent, Count, Choice };
// Ties a range of control ids on one page to fields of the settings record. Ids in a Slot or
// SlotExtra1 range step through four-byte places; the other kinds use `offset` as it stands, so
// their rows name a single id.
struct LayoutBinding {
  std::int32_t page;
  std::uint32_t firstId, lastId;
  LayoutKind kind;
  std::size_t offset;   // of the first id's field
  std::uint32_t bit;    // checks: the bit; choices: the first item's id
};

#define QV_AS(field) offsetof(AssistSettings, field)
// The page is part of the key because ids repeat: 101 is a check on page 1 and a slot on pages 3
// and 5. Some fields have two controls, such as slotListC on pages 4 and 5, so a change on one
// page also shows on the other. The first matching row wins.
const LayoutBinding kLayoutBindings[] = {
    {1, 101, 101, LayoutKind::Check, QV_AS(runFlags), 0x2},
    {1, 110, 110, LayoutKind::Check, QV_AS(runFlags), 0x4},
    {1, 102, 102, LayoutKind::Slot, QV_AS(skillSet1), 0},
    {1, 1021, 1025, LayoutKind::Slot, QV_AS(skillSet1) + 4, 0},
    {1, 111, 111, LayoutKind::Slot, QV_AS(skillSet2), 0},
    // Places 1 to 5 of the second set: places 2 to 5 lie over the hunt strip and the engine bytes.
    {1, 1111, 1115, LayoutKind::Slot, QV_AS(skillSet2) + 4, 0},
    {1, 103, 103, LayoutKind::Percent, QV_AS(minMpPercent), 0},
    {1, 113, 113, LayoutKind::Count, QV_AS(minGaugeToSkill), 0},
    {1, 122, 122, LayoutKind::Count, QV_AS(areaSkillAMinTargets), 0},
    {1, 132, 132, LayoutKind::Count, QV_AS(areaSkillBMinTargets), 0},
    {1, 119, 119, LayoutKind::Slot, QV_AS(quickUseC), 0},
    {1, 120, 120, LayoutKind::Slot, QV_AS(areaSkillA), 0},
    {1, 130, 130, LayoutKind::Slot, QV_AS(areaSkillB), 0},
    {2, 90, 90, LayoutKind::Slot, QV_AS(quickItem0), 0},
    {2, 100, 100, LayoutKind::Slot, QV_AS(quickUseD), 0},
    {2, 110, 110, LayoutKind::Slot, QV_AS(quickUseE), 0},
    {2, 120, 120, LayoutKind::Slot, QV_AS(quickUseF), 0},
    {2, 130, 130, LayoutKind::Slot, QV_AS(quickUseG), 0},
    {2, 103, 103, LayoutKind::Percent, QV_AS(percentB), 0},
    {2, 113, 113, LayoutKind::Percent, QV_AS(percentE), 0},
    {2, 123, 123, LayoutKind::Percent, QV_AS(percentF), 0},
    {2, 133, 133, LayoutKind::Percent, QV_AS(percentG), 0},
    {2, 6000, 6000, LayoutKind::Check, QV_AS(buffFlags), 0x1},
    {2, 6001, 6020, LayoutKind::Slot, QV_AS(selfBuffList), 0},
    {2, 6100, 6100, LayoutKind::Check, QV_AS(optionWord3), 0x100000},
    {2, 6200, 6200, LayoutKind::Check, QV_AS(optionWord3), 0x200000},
    {2, 6300, 6300, LayoutKind::Check, QV_AS(optionWord3), 0x400000},
    {2, 6400, 6400, LayoutKind::Check, QV_AS(optionWord3), 0x10000000},
    {2, 6500, 6500, LayoutKind::Check, QV_AS(optionWord3), 0x40000000},
    {2, 6101, 6120, LayoutKind::SlotExtra1, QV_AS(timedBuffList), 0},
    {2, 6600, 6600, LayoutKind::Check, QV_AS(optionWord2), 0x800},
    {3, 101, 101, LayoutKind::SlotExtra1, QV_AS(markItem), 0},
    {4, 300, 300, LayoutKind::Check, QV_AS(buffFlags), 0x4},
    {4, 400, 400, LayoutKind::Check, QV_AS(buffFlags), 0x8},
    {4, 500, 500, LayoutKind::Check, QV_AS(buffFlags), 0x10},
    {4, 301, 301, LayoutKind::Percent, QV_AS(quickListPercent), 0},
    {4, 401, 401, LayoutKind::Percent, QV_AS(quickListPercent) + 1, 0},
    {4, 501, 501, LayoutKind::Percent, QV_AS(quickListPercent) + 2, 0},
    {4, 302, 302, LayoutKind::Slot, QV_AS(quickList) + 12, 0},
    {4, 402, 402, LayoutKind::Slot, QV_AS(quickList) + 16, 0},
    {4, 502, 502, LayoutKind::Slot, QV_AS(quickList) + 20, 0},
    {4, 1000, 1000, LayoutKind::Check, QV_AS(buffFlags), 0x20},
    {4, 1001, 1001, LayoutKind::Slot, QV_AS(soldierSummon), 0},
    {4, 1004, 1004, LayoutKind::Count, QV_AS(soldierSummonCount), 0},
    {4, 3000, 3000, LayoutKind::Check, QV_AS(buffFlags), 0x40},
    {4, 3001, 3020, LayoutKind::Slot, QV_AS(soldierBuffList), 0},
    {4, 4000, 4000, LayoutKind::Check, QV_AS(optionWord3), 0x400000},
    {4, 4001, 4006, LayoutKind::SlotExtra1, QV_AS(slotListC), 0},
    {4, 5000, 5000, LayoutKind::Slot, QV_AS(extraSlot), 0},
    {5, 101, 106, LayoutKind::SlotExtra1, QV_AS(slotListA), 0},
    {5, 111, 116, LayoutKind::SlotExtra1, QV_AS(slotListB), 0},
    {5, 121, 126, LayoutKind::SlotExtra1, QV_AS(slotListC), 0},
    {5, 131, 136, LayoutKind::SlotExtra1, QV_AS(slotListD), 0},
    {5, 200, 200, LayoutKind::Percent, QV_AS(reviveHpLimit), 0},
    {5, 2000, 2000, LayoutKind::Check, QV_AS(buffFlags), 0x2},
    {5, 2001, 2020, LayoutKind::Slot, QV_AS(partyBuffList), 0},
    {5, 2100, 2100, LayoutKind::Check, QV_AS(runFlags), 0x40000000},
    {5, 2101, 2101, LayoutKind::Choice, QV_AS(reviveMode), 2102},
    {5, 2110, 2110, LayoutKind::Check, QV_AS(optionWord3), 0x80000000},
    {5, 2111, 2111, LayoutKind::Choice, QV_AS(revive2Mode), 2112},
    {5, 2200, 2202, LayoutKind::Slot, QV_AS(quickList), 0},
    {5, 2300, 2302, LayoutKind::Slot, QV_AS(slotListE), 0},
    {5, 2400, 2400, LayoutKind::Slot, QV_AS(quickItem1), 0},
    {5, 2401, 2401, LayoutKind::Slot, QV_AS(quickItem2), 0},
};
#undef QV_AS

// The binding of a layout control and its field's offset (null when the page does not know it).
const LayoutBinding* FindLayoutBinding(std::int32_t page, const LayoutControl* control, std::size_t* offset) {
  // A control without a layout record has no id to look up. `offset` is written only when a
  // binding is found.
  const LayoutRecord* record = ResEdit_GetLayout(control);
  if (record == nullptr) return nullptr;
  const std::uint32_t id = ResEdit_RecordId(*record);
  for (const LayoutBinding& b : kLayoutBindings) {
    if (b.page != page || id < b.firstId || id > b.lastId) continue;
    // Id 1023 of page 1 is the third of its range, so it lands at skillSet1 + 4 + 4 * 2, which is
    // skillSet1 + 12.
    const std::size_t stride = b.kind == LayoutKind::Slot || b.kind == LayoutKind::SlotExtra1 ? 4 : 0;
    *offset = b.offset + stride * (id - b.firstId);
    return &b;
  }
  return nullptr;
}

// Page 3's mark item also says in optionWord3 whether anything is marked.
void FollowMarkItem(std::int32_t page, std::size_t offset) {
  if (page != 3 || offset != offsetof(AssistSettings, markItem)) return;
  const std::uint32_t word = LoadField(offsetof(AssistSettings, optionWord3), 4);
  // The first byte of a slot is its kind, and 0 there means nothing is marked. Bit 0x20000 is set
  // or cleared to match, with the other bits of the word kept.
  const bool marked = LoadField(offset, 1) != 0;
  StoreField(offsetof(AssistSettings, optionWord3), 4, marked ? word | 0x20000u : word & ~0x20000u);
}

}  // namespace

// ---- selectors ----

std::int32_t Win_Assistant_SelectorChoices(std::int32_t kind) {
  // Indexed by kind. Kinds 0 and 12 and those outside the table have no rows, which makes
  // SelectorStore refuse every row for them. A count must match the values StoredValue gives and
  // the texts Shown has for that kind.
  static const std::int32_t kChoices[] = {0, 4, 8, 10, 11, 20, 11, 2, 2, 2, 3, 5, 0, 40, 20, 30, 4, 5, 5, 6, 6, 2, 5};
  return kind >= 0 && kind < static_cast<std::int32_t>(std::size(kChoices)) ? kChoices[kind] : 0;
}

// Checks the row, then reads the old field before writing, because kinds 1 and 2 must keep the
// bits they share a byte with.
void Win_Assistant_SelectorStore(std::int32_t kind, std::size_t offset, std::int32_t row) {
  if (row < 0 || row >= Win_Assistant_SelectorChoices(kind)) return;
  const std::size_t width = StoreWidth(kind);
  StoreField(offset, width, StoredValue(kind, LoadField(offset, width), row));
}

std::string Win_Assistant_SelectorText(std::int32_t kind, std::size_t offset) {
  return Shown(kind, LoadField(offset, ShowWidth(kind)));
}

// Gives the text a row would show once chosen, without storing anything: it runs the same
// StoredValue and Shown steps, so the open list and the closed selector agree. The row is not
// checked here, so callers stay below SelectorChoices.
std::string Win_Assistant_SelectorRowText(std::int32_t kind, std::size_t offset, std::int32_t row) {
  const std::size_t width = StoreWidth(kind);
  std::uint32_t v = StoredValue(kind, LoadField(offset, width), row);
  if (ShowWidth(kind) == 2) v &= 0xFFFF;
  return Shown(kind, v);
}

// ---- check boxes ----

void Win_Assistant_ToggleBit(std::size_t offset, std::uint32_t bit) { StoreField(offset, 4, LoadField(offset, 4) ^ bit); }
// Flag words are four bytes wide, and `bit` is a mask rather than a bit number. An offset outside
// the record reads as not set.
bool Win_Assistant_BitSet(std::size_t offset, std::uint32_t bit) { return (LoadField(offset, 4) & bit) != 0; }

// ---- name lists ----

std::int32_t Win_Assistant_AddNameToList(const char* text) { return AddName(Assist_Settings().bossNames, 20, text); }
std::int32_t Win_Assistant_AddInviteName(const char* text) { return AddName(Assist_Settings().inviteNames, 10, text); }
void Win_Assistant_RemoveBossName(std::int32_t n) { RemoveName(Assist_Settings().bossNames, 20, n); }
void Win_Assistant_RemoveInviteName(std::int32_t n) { RemoveName(Assist_Settings().inviteNames, 10, n); }

// ---- number edits ----

bool Win_Assistant_WriteBackEdit(std::int32_t page, std::int32_t editId, char* text, std::size_t size,
                                 std::int32_t buyPlace) {
  // Returns true only when a number was stored. The text may be shortened to the maximum on the
  // way, so the caller's buffer must be writable and end in a NUL.
  if (text == nullptr || size == 0) return false;
  struct Target {
    std::int32_t page, edit;
    std::size_t offset, width;
    std::int64_t maximum;
  };
  static constexpr std::size_t kThresholds = offsetof(AssistSettings, soldierThresholds);
  // Each maximum must fit its width: 200 fits the single byte of bagReserve, 9999 the two of
  // value67. Edits 8 and 9 go to offsets 12 and 8 of the thresholds, crossed over just as page 4
  // fills them in.
  static const Target kTargets[] = {
      {1, kAssistWantedLineEdit, offsetof(AssistSettings, wantedLine), 4, 10},
      {3, kAssistBagReserveEdit, offsetof(AssistSettings, bagReserve), 1, 200},
      {3, kAssistValue67Edit, offsetof(AssistSettings, value67), 2, 9999},
      {4, 6, kThresholds + 0, 4, 99999},  {4, 7, kThresholds + 4, 4, 99999},
      {4, 9, kThresholds + 8, 4, 99999},  {4, 8, kThresholds + 12, 4, 99999},
      {4, 10, kThresholds + 16, 4, 99999}, {4, 11, kThresholds + 20, 4, 99999},
      {4, 12, kThresholds + 24, 4, 99999}, {4, 13, kThresholds + 28, 4, 99999},
      {5, kAssistValue1258Edit, offsetof(AssistSettings, value1258), 2, 300},
  };
  // The keep count belongs to an entry of the buy list, not to the settings record, so it cannot
  // be a row of kTargets. buyPlace counts from 1.
  if (page == 3 && editId == kAssistKeepCountEdit) {
    AssistTradeEntry* e = Assist_BuyList().Entry(buyPlace);
    if (e == nullptr) {
      text[0] = 0;  // a count typed with no entry chosen goes nowhere
      return false;
    }
    // Items with either of these two type bits are capped at 5000, all others at 9999.
    const std::uint32_t type = static_cast<std::uint32_t>(Tbl_GetItemType(e->itemNumber));
    e->value1 = static_cast<std::uint16_t>(ClampText(text, size, (type & 0x4001000u) ? 5000 : 9999));
    return true;
  }
  for (const Target& t : kTargets) {
    if (t.page != page || t.edit != editId) continue;
    StoreField(t.offset, t.width, ClampText(text, size, t.maximum));
    return true;
  }
  return false;
}

// ---- trade lists ----

std::int32_t Win_Assistant_BuyRows(std::int32_t* places, std::int32_t capacity) {
  // Collects the 1-based places of existing entries, at most `capacity` of them, and returns how
  // many were written. Page 3 keeps them to get from a grid row back to its entry.
  std::int32_t n = 0;
  AssistTradeList& list = Assist_BuyList();
  for (std::int32_t i = 1; i <= list.Count() && n < capacity; ++i)
    if (list.Entry(i) != nullptr) places[n++] = i;
  return n;
}

// Lists the 1-based places of the sell entries that pass the filter, in list order and up to
// `capacity`. Filters 1 to 3 match sell modes 0 to 2, 4 wants the item in the bag, 5 searches the
// names, and any other value takes every entry.
std::int32_t Win_Assistant_SellRows(std::int32_t filter, const char* search, std::int32_t* places,
                                    std::int32_t capacity) {
  std::int32_t n = 0;
  AssistTradeList& list = Assist_SellList();
  for (std::int32_t i = 1; i <= list.Count() && n < capacity; ++i) {
    const AssistTradeEntry* e = list.Entry(i);
    if (e == nullptr) continue;
    bool take = true;
    switch (filter) {
      case 1: case 2: case 3: take = e->value1 == filter - 1; break;
      case 4: take = World_CountBagItem(e->itemNumber) > 0; break;
      case 5: {
        const char* name = Text_GetName(Tbl_GetItemNameId(e->itemNumber));
        // An empty search finds nothing rather than everything. The match may lie anywhere in the
        // name and is exact in case.
        take = search != nullptr && search[0] != 0 && name != nullptr && std::strstr(name, search) != nullptr;
        break;
      }
      default: break;
    }
    if (take) places[n++] = i;
  }
  return n;
}

// The search text doubles as a number input: with "250" typed, a click on a row stores 250 in that
// entry's value2. strtoul gives 0 both for "0" and for plain words, so zero is stored only when
// the text is exactly "0"; a word being searched leaves value2 alone.
void Win_Assistant_SellRowClicked(std::int32_t place, const char* search) {
  AssistTradeEntry* e = Assist_SellList().Entry(place);
  if (e == nullptr || search == nullptr) return;
  const auto typed = static_cast<std::uint16_t>(std::strtoul(search, nullptr, 10));
  if (typed != 0) e->value2 = typed;
  else if (std::strcmp(search, "0") == 0) e->value2 = 0;
}

// value1 holds the mode that SellRows compares with filter - 1, so mode 2 shows under filter 3. An
// unknown place or mode is ignored.
void Win_Assistant_SetSellMode(std::int32_t place, std::int32_t mode) {
  if (AssistTradeEntry* e = Assist_SellList().Entry(place); e != nullptr && mode >= 0 && mode <= 2)
    e->value1 = static_cast<std::uint16_t>(mode);
}

// ---- layout controls ----

bool Win_Assistant_ShowLayoutControl(std::int32_t page, LayoutControl* control) {
  std::size_t offset = 0;
  const LayoutBinding* b = FindLayoutBinding(page, control, &offset);
  if (b == nullptr) return false;
  char text[16];
  switch (b->kind) {
    case LayoutKind::Check: ResEdit_SetCheck(control, Win_Assistant_BitSet(offset, b->bit) ? 1 : 0); break;
    case LayoutKind::Slot:
    case LayoutKind::SlotExtra1: {
      // A slot takes four bytes: kind, extra, then a two-byte id. SlotExtra1 places show an extra
      // of 1 whatever the second byte holds.
      const std::uint32_t kind = LoadField(offset, 1), extra = LoadField(offset + 1, 1), id = LoadField(offset + 2, 2);
      ResEdit_SetSlot(control, static_cast<std::int32_t>(kind), static_cast<std::int32_t>(id),
                      b->kind == LayoutKind::SlotExtra1 ? 1 : static_cast<std::int32_t>(extra));
      // Showing the mark item also renews its flag, so the flag agrees with the slot even when the
      // player has not touched it.
      FollowMarkItem(page, offset);
      break;
    }
    case LayoutKind::Percent:
      std::snprintf(text, sizeof text, "%u%%", LoadField(offset, 1));
      ResEdit_SetComboText(control, text);
      break;
    case LayoutKind::Count:
      std::snprintf(text, sizeof text, "%u", LoadField(offset, 1));
      ResEdit_SetComboText(control, text);
      break;
    case LayoutKind::Choice:
      // Here `bit` is the id of the first combo item: a reviveMode of 0 selects item 2102, any
      // other value 2103.
      ResEdit_SelectComboItem(control, b->bit + (LoadField(offset, 1) != 0 ? 1 : 0));
      break;
  }
  return true;
}

// The reverse of ShowLayoutControl, reading the control and writing its field. It returns false,
// with nothing changed, for a control the page has no binding for.
bool Win_Assistant_StoreLayoutControl(std::int32_t page, LayoutControl* control) {
  std::size_t offset = 0;
  const LayoutBinding* b = FindLayoutBinding(page, control, &offset);
  if (b == nullptr) return false;
  switch (b->kind) {
    case LayoutKind::Check: {
      const std::uint32_t word = LoadField(offset, 4);
      // The word is read afresh and only this control's bit changes, since many checks share one
      // word.
      StoreField(offset, 4, ResEdit_GetCheck(control) ? word | b->bit : word & ~b->bit);
      break;
    }
    case LayoutKind::Slot:
    case LayoutKind::SlotExtra1: {
      std::int32_t kind = 0, id = 0, extra = 0;
      ResEdit_GetSlot(control, &kind, &id, &extra);
      StoreField(offset, 1, static_cast<std::uint32_t>(kind) & 0xFF);
      StoreField(offset + 1, 1, static_cast<std::uint32_t>(extra) & 0xFF);
      StoreField(offset + 2, 2, static_cast<std::uint32_t>(id) & 0xFFFF);
      FollowMarkItem(page, offset);
      break;
    }
    case LayoutKind::Percent:
    case LayoutKind::Count: {
      char text[kLayoutTextMax + 1];
      ResEdit_GetComboText(control, text, sizeof text);
      // strtoul stops at the first character that is no digit, so "50%" stores 50 and one branch
      // serves both kinds.
      StoreField(offset, 1, static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10)) & 0xFF);
      break;
    }
    case LayoutKind::Choice:
      // Anything but the second item, including no known selection, stores 0.
      StoreField(offset, 1, ResEdit_GetComboSelection(control) == b->bit + 1 ? 1 : 0);
      break;
  }
  return true;
}

// A control takes its state from the record when it is created. The result is dropped, so controls
// without a binding simply keep the state they came with.
void GameAssistant_OnCreatePage1(LayoutControl* c) { Win_Assistant_ShowLayoutControl(1, c); }
void GameAssistant_OnCreatePage2(LayoutControl* c) { Win_Assistant_ShowLayoutControl(2, c); }
void GameAssistant_OnCreatePage3(LayoutControl* c) { Win_Assistant_ShowLayoutControl(3, c); }
void GameAssistant_OnCreatePage4(LayoutControl* c) { Win_Assistant_ShowLayoutControl(4, c); }
void GameAssistant_OnCreatePage5(LayoutControl* c) { Win_Assistant_ShowLayoutControl(5, c); }
// Clicks go the other way, from the control into the record. Page numbers here must agree with
// those in kLayoutBindings.
void GameAssistant_OnClickPage1(LayoutControl* c) { Win_Assistant_StoreLayoutControl(1, c); }
void GameAssistant_OnClickPage2(LayoutControl* c) { Win_Assistant_StoreLayoutControl(2, c); }
void GameAssistant_OnClickPage3(LayoutControl* c) { Win_Assistant_StoreLayoutControl(3, c); }
void GameAssistant_OnClickPage4(LayoutControl* c) { Win_Assistant_StoreLayoutControl(4, c); }
void GameAssistant_OnClickPage5(LayoutControl* c) { Win_Assistant_StoreLayoutControl(5, c); }
