// The assistant window's controls: every value selector kind, every layout control id of the
// five pages, the number edits' write-back, the name lists, the sell rows and the save. Each case
// checks the bytes of the settings record it writes and that no other byte moved.

#include "client/assistant/assistant_window.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/assistant/settings.h"
#include "client/assistant/trade_lists.h"
#include "client/forms/layout_file.h"
#include "client/forms/layout_windows.h"
#include "client/tables/text_tables.h"
#include "client/world/chat_frame.h"
#include "engine/platform/os/text.h"
#include "tests/client/world/chat_support.h"

namespace {

using AwBytes = std::vector<std::uint8_t>;

// Copies the record's raw bytes, so a later comparison also notices changes in fields that a test
// does not name.
AwBytes AwRecordBytes() {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&Assist_Settings());
  return AwBytes(p, p + sizeof(AssistSettings));
}

// The width may be 1 to 4 bytes. The variable starts at 0 and the field is copied into its first
// bytes, so on a little-endian machine a one-byte 0x5A reads as 0x0000005A. A greater width would
// write past the variable.
std::uint32_t AwField(std::size_t offset, std::size_t width) {
  std::uint32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&Assist_Settings()) + offset, width);
  return v;
}

// Writes the low bytes of the value, the mirror of AwField, and leaves the field's neighbours
// alone.
void AwSetField(std::size_t offset, std::size_t width, std::uint32_t v) {
  std::memcpy(reinterpret_cast<std::uint8_t*>(&Assist_Settings()) + offset, &v, width);
}

// The offsets whose byte differs between two snapshots.
std::vector<std::size_t> AwChangedOffsets(const AwBytes& before, const AwBytes& after) {
  std::vector<std::size_t> out;
  // Both snapshots come from AwRecordBytes and so have the same length; indexing the second by the
  // first relies on that.
  for (std::size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) out.push_back(i);
  return out;
}

// Every byte of [offset, offset + width) may change, no byte outside it.
void AwExpectOnly(const AwBytes& before, const AwBytes& after, std::size_t offset, std::size_t width,
                  std::size_t offset2 = 0, std::size_t width2 = 0) {
  // This allows a change inside the ranges but does not ask for one: a store that did nothing
  // would pass. Callers therefore check the field's value as well.
  for (std::size_t i : AwChangedOffsets(before, after)) {
    const bool inFirst = i >= offset && i < offset + width;
    // The second range is for a control that writes two fields; its default width of 0 switches it
    // off.
    const bool inSecond = width2 != 0 && i >= offset2 && i < offset2 + width2;
    EXPECT_TRUE(inFirst || inSecond) << "byte " << i << " changed";
  }
}

// The settings record and the trade lists are global, so the fixture fills them before a test and
// puts them back afterwards. The table-driven tests also call SetUp themselves, once per row, so
// that one row's store cannot hide or cause a change seen in the next.
class AssistWindowControls : public ::testing::Test {
 protected:
  void SetUp() override {
    Assist_Settings() = AssistSettings{};
    // A record full of a pattern, so a write of zeros shows too.
    std::memset(&Assist_Settings(), 0x5A, sizeof(AssistSettings));
    // Two buy entries and three sell entries, numbered from 1. Later tests depend on these
    // numbers: the third one of an item is what they read as value1, so buy entry 1 starts with
    // 20, and the sell entries start with 1, 2 and 0.
    Assist_BuildTradeListFromText(0, "[auto_buy]\nitem=1,1001,20,7\nitem=2,1701,25,7\n");
    Assist_BuildTradeListFromText(1, "[auto_sell]\nitem=1,2001,1\nitem=2,2002,2\nitem=3,2003,0\n");
    Win_Chat_Reset();
  }
  void TearDown() override {
    Assist_BuildTradeListFromText(0, "");
    Assist_BuildTradeListFromText(1, "");
    Assist_Settings() = AssistSettings{};
  }
};

#define AW_AT(field) offsetof(AssistSettings, field)

// Each row sets the field to a known value, stores one row of the selector, then checks the field,
// the rest of the record and, where given, the text the selector shows afterwards.
TEST_F(AssistWindowControls, EverySelectorKindStoresItsRowIntoItsFieldAlone) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::size_t offset, width;  // the bytes the kind writes
    std::uint32_t before;
    std::int32_t row;
    std::uint32_t after;
    const char* shown;  // what the selector shows afterwards (null: not checked)
  };
  // Kinds 1 and 2 share one byte. Kind 1 puts the row in the high five bits: 0x05 with row 2
  // becomes 2 * 8 + 5 = 0x15, shown as row plus one. Kind 2 puts it in the low three: 0x15 with
  // row 6 becomes 0x16, shown as F7. Kind 5 stores (3 + 1) * 50 = 200. Kind 13 does the same, 40 *
  // 50 = 2000 for row 39, except that row 0 gives 10. Kind 15 stores 11000 + 29 * 1000 = 40000,
  // which fits two bytes only when read as unsigned.
  const Case cases[] = {
      {"kind 1 keeps the low three bits", 1, AW_AT(flagParam62), 1, 0x05, 2, 0x15, "3"},
      {"kind 2 keeps the high five bits", 2, AW_AT(flagParam62), 1, 0x15, 6, 0x16, "F7"},
      {"kind 3 stores the row", 3, AW_AT(minSoldiers), 1, 0x5A, 9, 9, "9"},
      {"kind 4 stores the row", 4, AW_AT(minSoldiers), 1, 0x5A, 10, 10, "10"},
      {"kind 5 counts in fifties", 5, AW_AT(value67), 2, 0x5A5A, 3, 200, "200"},
      {"kind 6 is a percentage in tens", 6, AW_AT(percent40), 1, 0x5A, 10, 100, "100%"},
      {"kind 6 refuses a row past its choices", 6, AW_AT(percent40), 1, 0x5A, 11, 0x5A, nullptr},
      {"kind 9 stores the row", 9, AW_AT(inviteFlag), 1, 0x5A, 1, 1, nullptr},
      {"kind 10 stores the row", 10, AW_AT(queryAnswerKind), 1, 0x5A, 2, 2, nullptr},
      {"kind 13 row 0 is 10", 13, AW_AT(huntMinX), 2, 0x5A5A, 0, 10, "10"},
      {"kind 13 counts in fifties", 13, AW_AT(huntMaxX), 2, 0x5A5A, 39, 2000, "2000"},
      {"kind 14 stores the row in two bytes", 14, AW_AT(lowGaugeLimit), 2, 0x5A5A, 19, 19, "19"},
      {"kind 15 counts in thousands from 11000", 15, AW_AT(value1258), 2, 0x5A5A, 29, 40000, "40000"},
      {"kind 16 stores the row", 16, AW_AT(lowGaugeAction), 1, 0x5A, 3, 3, nullptr},
      {"kind 17 stores the row plus one", 17, AW_AT(value1258), 2, 0x5A5A, 4, 5, "5"},
      {"kind 19 stores the row", 19, AW_AT(statPlan), 1, 0x5A, 5, 5, nullptr},
      {"kind 20 stores the row", 20, AW_AT(statPlanAlt), 1, 0x5A, 0, 0, nullptr},
      {"kind 21 stores a byte", 21, AW_AT(trainSoldierKind), 1, 0x5A, 1, 1, nullptr},
      {"kind 22 stores four bytes", 22, AW_AT(soldierRestoreFirst), 4, 0x5A5A5A5A, 4, 4, nullptr},
      {"kind 12 has no selector", 12, AW_AT(minSoldiers), 1, 0x5A, 0, 0x5A, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    AwSetField(c.offset, c.width, c.before);
    const AwBytes before = AwRecordBytes();
    Win_Assistant_SelectorStore(c.kind, c.offset, c.row);
    EXPECT_EQ(AwField(c.offset, c.width), c.after);
    // For the refused row and for kind 12 the expected value equals the one set before, so
    // together with this check they prove that nothing was written at all.
    AwExpectOnly(before, AwRecordBytes(), c.offset, c.width);
    if (c.shown != nullptr) {
      EXPECT_EQ(Win_Assistant_SelectorText(c.kind, c.offset), c.shown);
    }
  }
}

// The text of a row comes from the row number, not from the stored value: with 0x07 in the byte,
// row 3 of kind 1 still reads "4" and row 0 of kind 2 reads "F1". The numbers follow the same
// rules as the stores, so row 0 of kind 13 is 10 and row 4 of kind 6 is 40%.
TEST_F(AssistWindowControls, PopUpRowsShowWhatTheyWouldStore) {
  AwSetField(AW_AT(flagParam62), 1, 0x07);
  EXPECT_EQ(Win_Assistant_SelectorRowText(1, AW_AT(flagParam62), 3), "4");
  EXPECT_EQ(Win_Assistant_SelectorRowText(2, AW_AT(flagParam62), 0), "F1");
  EXPECT_EQ(Win_Assistant_SelectorRowText(13, AW_AT(huntMinX), 0), "10");
  EXPECT_EQ(Win_Assistant_SelectorRowText(6, AW_AT(percent40), 4), "40%");
  EXPECT_EQ(Win_Assistant_SelectorRowText(22, AW_AT(soldierRestoreFirst), 4), os::Big5("金元寶"));
  // Showing a row changes nothing.
  EXPECT_EQ(AwField(AW_AT(flagParam62), 1), 0x07u);
}

// ---- layout controls ----

enum class AwKind { Check, Slot, SlotExtra1, Number, Choice };
// An id has a meaning only together with its page: 101 is a check box on page 1 but a slot on
// pages 3 and 5.
struct AwLayoutCase {
  std::int32_t page;
  std::uint32_t id;
  AwKind kind;
  // For a check this is the start of the four-byte word that holds the bit; for a slot, the start
  // of its four bytes; for a number or a choice, the single byte stored.
  std::size_t offset;
  std::uint32_t bit;  // checks: the bit; choices: the first item's id
};

// The layout controls every page understands, one row per control id.
std::vector<AwLayoutCase> AwLayoutCases() {
  // A slot takes four bytes: value, extra, then a two-byte id. That is why one row starts at
  // value1080 - 2: the slot's id then lands on value1080. Page 4 edits the fourth to sixth slot of
  // quickList (offsets 12, 16 and 20), while the first three belong to page 5, added by a run
  // below. Some fields have a control on two pages, such as slotListC on pages 4 and 5.
  std::vector<AwLayoutCase> v = {
      {1, 101, AwKind::Check, AW_AT(runFlags), 0x2},
      {1, 110, AwKind::Check, AW_AT(runFlags), 0x4},
      {1, 102, AwKind::Slot, AW_AT(skillSet1), 0},
      {1, 111, AwKind::Slot, AW_AT(skillSet2), 0},
      {1, 1112, AwKind::Slot, AW_AT(huntMinX), 0},
      {1, 1113, AwKind::Slot, AW_AT(huntMaxX), 0},
      {1, 1115, AwKind::Slot, AW_AT(value1080) - 2, 0},
      {1, 103, AwKind::Number, AW_AT(minMpPercent), 0},
      {1, 113, AwKind::Number, AW_AT(minGaugeToSkill), 0},
      {1, 122, AwKind::Number, AW_AT(areaSkillAMinTargets), 0},
      {1, 132, AwKind::Number, AW_AT(areaSkillBMinTargets), 0},
      {1, 119, AwKind::Slot, AW_AT(quickUseC), 0},
      {1, 120, AwKind::Slot, AW_AT(areaSkillA), 0},
      {1, 130, AwKind::Slot, AW_AT(areaSkillB), 0},
      {2, 90, AwKind::Slot, AW_AT(quickItem0), 0},
      {2, 100, AwKind::Slot, AW_AT(quickUseD), 0},
      {2, 110, AwKind::Slot, AW_AT(quickUseE), 0},
      {2, 120, AwKind::Slot, AW_AT(quickUseF), 0},
      {2, 130, AwKind::Slot, AW_AT(quickUseG), 0},
      {2, 103, AwKind::Number, AW_AT(percentB), 0},
      {2, 113, AwKind::Number, AW_AT(percentE), 0},
      {2, 123, AwKind::Number, AW_AT(percentF), 0},
      {2, 133, AwKind::Number, AW_AT(percentG), 0},
      {2, 6000, AwKind::Check, AW_AT(buffFlags), 0x1},
      {2, 6100, AwKind::Check, AW_AT(optionWord3), 0x100000},
      {2, 6200, AwKind::Check, AW_AT(optionWord3), 0x200000},
      {2, 6300, AwKind::Check, AW_AT(optionWord3), 0x400000},
      {2, 6400, AwKind::Check, AW_AT(optionWord3), 0x10000000},
      {2, 6500, AwKind::Check, AW_AT(optionWord3), 0x40000000},
      {2, 6600, AwKind::Check, AW_AT(optionWord2), 0x800},
      {3, 101, AwKind::SlotExtra1, AW_AT(markItem), 0},
      {4, 300, AwKind::Check, AW_AT(buffFlags), 0x4},
      {4, 400, AwKind::Check, AW_AT(buffFlags), 0x8},
      {4, 500, AwKind::Check, AW_AT(buffFlags), 0x10},
      {4, 301, AwKind::Number, AW_AT(quickListPercent), 0},
      {4, 401, AwKind::Number, AW_AT(quickListPercent) + 1, 0},
      {4, 501, AwKind::Number, AW_AT(quickListPercent) + 2, 0},
      {4, 302, AwKind::Slot, AW_AT(quickList) + 12, 0},
      {4, 402, AwKind::Slot, AW_AT(quickList) + 16, 0},
      {4, 502, AwKind::Slot, AW_AT(quickList) + 20, 0},
      {4, 1000, AwKind::Check, AW_AT(buffFlags), 0x20},
      {4, 1001, AwKind::Slot, AW_AT(soldierSummon), 0},
      {4, 1004, AwKind::Number, AW_AT(soldierSummonCount), 0},
      {4, 3000, AwKind::Check, AW_AT(buffFlags), 0x40},
      {4, 4000, AwKind::Check, AW_AT(optionWord3), 0x400000},
      {4, 5000, AwKind::Slot, AW_AT(extraSlot), 0},
      {5, 200, AwKind::Number, AW_AT(reviveHpLimit), 0},
      {5, 2000, AwKind::Check, AW_AT(buffFlags), 0x2},
      {5, 2100, AwKind::Check, AW_AT(runFlags), 0x40000000},
      {5, 2101, AwKind::Choice, AW_AT(reviveMode), 2102},
      {5, 2110, AwKind::Check, AW_AT(optionWord3), 0x80000000u},
      {5, 2111, AwKind::Choice, AW_AT(revive2Mode), 2112},
      {5, 2400, AwKind::Slot, AW_AT(quickItem1), 0},
      {5, 2401, AwKind::Slot, AW_AT(quickItem2), 0},
  };
  // Adds n rows with consecutive ids whose fields lie four bytes apart, the size of one slot.
  auto run = [&](std::int32_t page, std::uint32_t first, std::int32_t n, AwKind kind, std::size_t offset) {
    for (std::int32_t i = 0; i < n; ++i)
      v.push_back({page, first + static_cast<std::uint32_t>(i), kind, offset + 4 * static_cast<std::size_t>(i), 0});
  };
  // The first slot of skillSet1 has its own id, 102, in the table above, so this run starts one
  // slot later: ids 1021 to 1025 go to offsets 4 to 20 within the field. The test for unknown ids
  // uses 1026 because it is the first id past this run.
  run(1, 1021, 5, AwKind::Slot, AW_AT(skillSet1) + 4);
  run(1, 1111, 1, AwKind::Slot, AW_AT(skillSet2) + 4);
  run(2, 6001, 20, AwKind::Slot, AW_AT(selfBuffList));
  run(2, 6101, 20, AwKind::SlotExtra1, AW_AT(timedBuffList));
  run(4, 3001, 20, AwKind::Slot, AW_AT(soldierBuffList));
  run(4, 4001, 6, AwKind::SlotExtra1, AW_AT(slotListC));
  run(5, 101, 6, AwKind::SlotExtra1, AW_AT(slotListA));
  run(5, 111, 6, AwKind::SlotExtra1, AW_AT(slotListB));
  run(5, 121, 6, AwKind::SlotExtra1, AW_AT(slotListC));
  run(5, 131, 6, AwKind::SlotExtra1, AW_AT(slotListD));
  run(5, 2001, 20, AwKind::Slot, AW_AT(partyBuffList));
  run(5, 2200, 3, AwKind::Slot, AW_AT(quickList));
  run(5, 2300, 3, AwKind::Slot, AW_AT(slotListE));
  return v;
}

// A layout control built by hand, without a layout file. The root and the item chain point into
// the object itself, so it must not be copied or moved; the tests build it in place and pass only
// its address.
struct AwLayoutControl {
  LayoutControl control;
  LayoutRecord items[2];
  AwLayoutControl(std::uint32_t id, std::uint32_t custom, std::uint32_t firstItem) {
    std::memcpy(control.record.id, &id, sizeof id);
    control.record.custom = custom;
    control.root = &control;
    // With 0 the control gets no items. Otherwise two items with consecutive ids are chained
    // behind the control's own record, the second after the first.
    if (firstItem != 0) {
      for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t itemId = firstItem + i;
        std::memcpy(items[i].id, &itemId, sizeof itemId);
        items[i].custom = CUSTOM_COMBO_CHILD;
        std::snprintf(items[i].titleText, sizeof items[i].titleText, "item %u", itemId);
      }
      items[0].next = &items[1];
      control.record.next = &items[0];
    }
  }
};

// Numbers and choices are both combos; what sets them apart in these tests is that only a choice
// is built with items.
std::uint32_t AwCustomOf(AwKind kind) {
  switch (kind) {
    case AwKind::Check: return CUSTOM_CHECKBOX;
    case AwKind::Slot:
    case AwKind::SlotExtra1: return CUSTOM_DROPBOX;
    default: return CUSTOM_COMBO;
  }
}

// Sends one store through each control of the table, on a freshly patterned record, and checks
// both the stored value and that no other byte changed.
TEST_F(AssistWindowControls, EveryLayoutControlStoresItsFieldAndNothingElse) {
  const std::vector<AwLayoutCase> cases = AwLayoutCases();
  for (const AwLayoutCase& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " id " + std::to_string(c.id));
    SetUp();
    AwLayoutControl l(c.id, AwCustomOf(c.kind), c.kind == AwKind::Choice ? c.bit : 0);
    LayoutControl& control = l.control;
    const AwBytes before = AwRecordBytes();
    std::size_t width = 1;
    std::uint32_t expected = 0;
    switch (c.kind) {
      case AwKind::Check:
        control.value = 0;  // clears the pattern's bit when it had it, then sets it
        ASSERT_TRUE(Win_Assistant_StoreLayoutControl(c.page, &control));
        // Clearing comes first because the pattern already has some of the bits: 0x2 is set in
        // 0x5A5A5A5A, 0x4 is not. Setting alone would prove nothing for the former.
        EXPECT_EQ(AwField(c.offset, 4) & c.bit, 0u);
        control.value = 1;
        ASSERT_TRUE(Win_Assistant_StoreLayoutControl(c.page, &control));
        width = 4;
        expected = AwField(c.offset, 4);
        // The whole word is compared, not just the bit, because AwExpectOnly below lets all four
        // bytes of the word change.
        EXPECT_EQ(expected, (0x5A5A5A5Au | c.bit));
        break;
      case AwKind::Slot:
      case AwKind::SlotExtra1:
        control.value = 2;
        control.slot.id = 0x1234;
        control.slot.extra = 7;
        ASSERT_TRUE(Win_Assistant_StoreLayoutControl(c.page, &control));
        width = 4;
        // The slot packed into its word: value 2 in the low byte, extra 7 in the next, id 0x1234
        // in the upper half. SlotExtra1 controls store the extra they are given as well; they
        // differ only when shown.
        expected = 0x12340702u;
        break;
      case AwKind::Number:
        // The doubled sign is the format's escape, so the control holds "120%"; the digits before
        // the sign are stored in one byte.
        std::snprintf(control.text, sizeof control.text, "120%%");
        ASSERT_TRUE(Win_Assistant_StoreLayoutControl(c.page, &control));
        expected = 120;
        break;
      case AwKind::Choice:
        // The selection is an item's id, not its place. With first item 2102 the second is 2103,
        // and the stored byte is the distance from the first, 1.
        control.selected = static_cast<std::int32_t>(c.bit + 1);
        ASSERT_TRUE(Win_Assistant_StoreLayoutControl(c.page, &control));
        expected = 1;
        break;
    }
    EXPECT_EQ(AwField(c.offset, width), expected);
    // The mark item also says in optionWord3 whether something is marked.
    if (c.page == 3) {
      // The pattern already has bit 0x20000, so this checks that a filled slot keeps it; the
      // clearing is covered by MarkItemSlotFollowsIntoTheOptionBit. The store may touch the whole
      // option word, which is why it is passed as the second range.
      EXPECT_NE(AwField(AW_AT(optionWord3), 4) & 0x20000u, 0u);
      AwExpectOnly(before, AwRecordBytes(), c.offset, width, AW_AT(optionWord3), 4);
    } else {
      AwExpectOnly(before, AwRecordBytes(), c.offset, width);
    }
  }
}

// The way back from record to control, over the same table: each case puts a known value in the
// field and reads what the control shows.
TEST_F(AssistWindowControls, LayoutControlsShowTheirFields) {
  for (const AwLayoutCase& c : AwLayoutCases()) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " id " + std::to_string(c.id));
    SetUp();
    AwLayoutControl l(c.id, AwCustomOf(c.kind), c.kind == AwKind::Choice ? c.bit : 0);
    LayoutControl& control = l.control;
    switch (c.kind) {
      case AwKind::Check:
        ASSERT_TRUE(Win_Assistant_ShowLayoutControl(c.page, &control));
        // The pattern serves as the input here: a control for bit 0x2 must show 1, one for 0x4
        // must show 0.
        EXPECT_EQ(control.value, (0x5A5A5A5Au & c.bit) ? 1 : 0);
        break;
      case AwKind::Slot:
      case AwKind::SlotExtra1:
        // Unpacks to value 1, extra 9 and id 0x4321. The extra differs from 1 on purpose, so that
        // the fixed 1 of the SlotExtra1 controls can be told from the stored one.
        AwSetField(c.offset, 4, 0x43210901u);
        ASSERT_TRUE(Win_Assistant_ShowLayoutControl(c.page, &control));
        EXPECT_EQ(control.value, 1);
        EXPECT_EQ(control.slot.id, 0x4321);
        // Slots marked extra 1 show 1 whatever they store.
        EXPECT_EQ(control.slot.extra, c.kind == AwKind::SlotExtra1 ? 1 : 9);
        break;
      case AwKind::Number:
        AwSetField(c.offset, 1, 35);
        ASSERT_TRUE(Win_Assistant_ShowLayoutControl(c.page, &control));
        // Only the two digits are compared, because some of these combos add a percent sign and
        // others do not.
        EXPECT_EQ(std::string(control.text).substr(0, 2), "35");
        break;
      case AwKind::Choice:
        AwSetField(c.offset, 1, 0);
        ASSERT_TRUE(Win_Assistant_ShowLayoutControl(c.page, &control));
        // A stored 0 selects the first item, whose id the case keeps in `bit`.
        EXPECT_EQ(control.selected, static_cast<std::int32_t>(c.bit));
        break;
    }
  }
}

TEST_F(AssistWindowControls, LayoutNumbersKeepTheirLowByteAndUnknownIdsAreIgnored) {
  struct Case {
    const char* text;
    std::uint32_t stored;
  };
  // The field has one byte, so 300 is stored as 300 - 256 = 44. Reading stops at the first
  // character that is not a digit, and a text without leading digits gives 0.
  const Case cases[] = {{"120%", 120}, {"300", 44}, {"abc", 0}, {"7 soldiers", 7}, {"", 0}};
  for (const Case& c : cases) {
    // The record is not reset between these rows. The 0 for "abc" follows a stored 44 and the 0
    // for the empty text follows a 7, so both are real writes.
    SCOPED_TRACE(c.text);
    AwLayoutControl l(103, CUSTOM_COMBO, 0);
    std::snprintf(l.control.text, sizeof l.control.text, "%s", c.text);
    ASSERT_TRUE(Win_Assistant_StoreLayoutControl(1, &l.control));
    EXPECT_EQ(AwField(AW_AT(minMpPercent), 1), c.stored);
  }
  // The percent combo of page 1 shows the value with its sign, the count combo without.
  AwSetField(AW_AT(minMpPercent), 1, 30);
  AwLayoutControl percent(103, CUSTOM_COMBO, 0);
  Win_Assistant_ShowLayoutControl(1, &percent.control);
  EXPECT_STREQ(percent.control.text, "30%");
  AwSetField(AW_AT(minGaugeToSkill), 1, 3);
  AwLayoutControl count(113, CUSTOM_COMBO, 0);
  Win_Assistant_ShowLayoutControl(1, &count.control);
  EXPECT_STREQ(count.control.text, "3");

  const AwBytes before = AwRecordBytes();
  // 1026 and 6021 come directly after the runs 1021 to 1025 and 6001 to 6020, and 104 after the
  // number edit 103, so a range check that is off by one would show here. Each id is tried on both
  // pages and must return false.
  for (std::uint32_t id : {9001u, 104u, 1026u, 6021u}) {
    AwLayoutControl unknown(id, CUSTOM_CHECKBOX, 0);
    unknown.control.value = 1;
    EXPECT_FALSE(Win_Assistant_StoreLayoutControl(1, &unknown.control)) << id;
    EXPECT_FALSE(Win_Assistant_StoreLayoutControl(2, &unknown.control)) << id;
  }
  // Compared once after the loop: none of the refused stores may have left a trace.
  EXPECT_EQ(AwRecordBytes(), before);
}

TEST_F(AssistWindowControls, MarkItemSlotFollowsIntoTheOptionBit) {
  AwLayoutControl slot(101, CUSTOM_DROPBOX, 0);
  // A value of 0 is what makes the slot empty. The record starts with the pattern, which has the
  // option bit set and the slot filled, so both expectations below need a real write.
  slot.control.value = 0;  // emptied
  ASSERT_TRUE(Win_Assistant_StoreLayoutControl(3, &slot.control));
  EXPECT_EQ(AwField(AW_AT(optionWord3), 4) & 0x20000u, 0u);
  EXPECT_EQ(AwField(AW_AT(markItem), 4), 0u);
}

// ---- number edits ----

TEST_F(AssistWindowControls, NumberEditsAreBoundedToTheirFields) {
  struct Case {
    const char* name;
    std::int32_t page, edit;
    const char* typed;
    std::size_t offset, width;
    std::uint32_t stored;
    const char* textAfter;
  };
  // Start of the thresholds, four bytes each. The edits do not follow the order of the fields:
  // edit 8 goes to offset 12 and edit 9 to offset 8, so a simple edit-to-index formula would swap
  // the two.
  constexpr std::size_t kT = AW_AT(soldierThresholds);
  // The bounds differ by field, and a clamped number is also put back into the edit's text; an
  // empty edit stores 0 but stays empty. 4294967299 is 2^32 + 3: were it cut to 32 bits it would
  // store 3, while the expected 99999 shows that the clamp sees the full number.
  const Case cases[] = {
      {"wanted line within 0..10", 1, kAssistWantedLineEdit, "7", AW_AT(wantedLine), 4, 7, "7"},
      {"wanted line clamps to 10", 1, kAssistWantedLineEdit, "25", AW_AT(wantedLine), 4, 10, "10"},
      {"bag reserve clamps to 200", 3, kAssistBagReserveEdit, "250", AW_AT(bagReserve), 1, 200, "200"},
      {"value67 clamps to 9999", 3, kAssistValue67Edit, "99999", AW_AT(value67), 2, 9999, "9999"},
      {"an empty edit stores 0", 3, kAssistValue67Edit, "", AW_AT(value67), 2, 0, ""},
      {"edit 6 is the first threshold", 4, 6, "123", kT, 4, 123, "123"},
      {"edit 7 the second", 4, 7, "99999", kT + 4, 4, 99999, "99999"},
      {"edit 8 the fourth", 4, 8, "5", kT + 12, 4, 5, "5"},
      {"edit 9 the third", 4, 9, "6", kT + 8, 4, 6, "6"},
      {"edit 13 the eighth, clamped", 4, 13, "4294967299", kT + 28, 4, 99999, "99999"},
      {"value1258 clamps to 300", 5, kAssistValue1258Edit, "999", AW_AT(value1258), 2, 300, "300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Room for ten digits and the NUL, just enough for the longest input of the table; a longer
    // one would be cut by snprintf.
    char text[11];
    std::snprintf(text, sizeof text, "%s", c.typed);
    const AwBytes before = AwRecordBytes();
    EXPECT_TRUE(Win_Assistant_WriteBackEdit(c.page, c.edit, text, sizeof text, 0));
    EXPECT_EQ(AwField(c.offset, c.width), c.stored);
    EXPECT_STREQ(text, c.textAfter);
    AwExpectOnly(before, AwRecordBytes(), c.offset, c.width);
  }
}

TEST_F(AssistWindowControls, KeepCountGoesToTheSelectedBuyEntryOrIsDiscarded) {
  char text[11] = "12000";
  const AwBytes before = AwRecordBytes();
  // The last argument is the selected buy entry, counted from 1, and 0 means none. Then the call
  // returns false, empties the edit and leaves both the record and the list as they were.
  EXPECT_FALSE(Win_Assistant_WriteBackEdit(3, kAssistKeepCountEdit, text, sizeof text, 0));
  EXPECT_STREQ(text, "");
  EXPECT_EQ(AwRecordBytes(), before);
  EXPECT_EQ(Assist_BuyList().Entry(1)->value1, 20);

  std::snprintf(text, sizeof text, "12000");
  // With entry 2 selected, 12000 is clamped to 9999 in the list and in the edit. Entry 1 must
  // still hold the 20 from SetUp.
  EXPECT_TRUE(Win_Assistant_WriteBackEdit(3, kAssistKeepCountEdit, text, sizeof text, 2));
  EXPECT_EQ(Assist_BuyList().Entry(2)->value1, 9999);
  EXPECT_STREQ(text, "9999");
  EXPECT_EQ(Assist_BuyList().Entry(1)->value1, 20);
}

// ---- name lists ----

TEST_F(AssistWindowControls, NameListsRefuseRepeatsAndFullListsAndMoveUpOnRemove) {
  // The fixture's pattern would count as names in every place, so the list is emptied before the
  // first add.
  std::memset(Assist_Settings().bossNames, 0, sizeof Assist_Settings().bossNames);
  EXPECT_EQ(Win_Assistant_AddNameToList(""), 0);
  EXPECT_EQ(Win_Assistant_AddNameToList("wolf"), 1);
  // Taken before the repeated add, which must print exactly one chat line, with text 20957, and
  // leave the record unchanged. The return value is 1 for an added name and 0 for a refused one.
  const std::size_t linesBefore = chattest::Texts().size();
  const AwBytes before = AwRecordBytes();
  EXPECT_EQ(Win_Assistant_AddNameToList("wolf"), 0);
  EXPECT_EQ(Text_GetLastNameId(), 20957);
  EXPECT_EQ(chattest::Texts().size(), linesBefore + 1);
  EXPECT_EQ(AwRecordBytes(), before);

  EXPECT_EQ(Win_Assistant_AddNameToList("bear"), 1);
  EXPECT_STREQ(Assist_Settings().bossNames[1], "bear");
  // Places count from 0. Removing the first moves "bear" up and empties the place it came from.
  // The calls with -1 and 20 lie outside the list and must leave it alone.
  Win_Assistant_RemoveBossName(0);
  EXPECT_STREQ(Assist_Settings().bossNames[0], "bear");
  EXPECT_EQ(Assist_Settings().bossNames[1][0], 0);
  Win_Assistant_RemoveBossName(-1);
  Win_Assistant_RemoveBossName(20);
  EXPECT_STREQ(Assist_Settings().bossNames[0], "bear");

  // A long name removed in front of a short one leaves its tail behind the short one's NUL, so the
  // 15-byte comparison no longer sees the short name and it can be listed twice.
  std::memset(Assist_Settings().bossNames, 0, sizeof Assist_Settings().bossNames);
  // After the removal, place 0 holds "ox", its NUL and then "ger-name", the rest of the longer
  // name. The second add of "ox" is therefore expected to return 1, unlike the repeated "wolf"
  // above.
  ASSERT_EQ(Win_Assistant_AddNameToList("longer-name"), 1);
  ASSERT_EQ(Win_Assistant_AddNameToList("ox"), 1);
  Win_Assistant_RemoveBossName(0);
  EXPECT_STREQ(Assist_Settings().bossNames[0], "ox");
  EXPECT_EQ(Win_Assistant_AddNameToList("ox"), 1);

  std::memset(Assist_Settings().inviteNames, 0, sizeof Assist_Settings().inviteNames);
  // Ten names, "p0" to "p9", fill the invite list, so the next add is refused. Unlike a repeated
  // boss name, this refusal adds no chat line.
  for (std::int32_t i = 0; i < 10; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "p%d", i);
    EXPECT_EQ(Win_Assistant_AddInviteName(name), 1) << i;
  }
  const std::size_t full = chattest::Texts().size();
  EXPECT_EQ(Win_Assistant_AddInviteName("one more"), 0);
  EXPECT_EQ(chattest::Texts().size(), full);  // a full list says nothing
  // Removing the last place moves nothing: it is emptied, and "p8" in front of it stays.
  Win_Assistant_RemoveInviteName(9);
  EXPECT_EQ(Assist_Settings().inviteNames[9][0], 0);
  EXPECT_STREQ(Assist_Settings().inviteNames[8], "p8");
}

// ---- sell list ----

TEST_F(AssistWindowControls, SellRowsFilterAndTakeTheSearchNumber) {
  // Receives the entry numbers, counted from 1. Filter 0 takes all three rows; a higher filter
  // takes the rows whose value1 is one less: filter 2 finds entry 1 (value1 1), filter 1 finds
  // entry 3 (value1 0).
  std::int32_t places[8];
  EXPECT_EQ(Win_Assistant_SellRows(0, "", places, 8), 3);
  ASSERT_EQ(Win_Assistant_SellRows(2, "", places, 8), 1);
  EXPECT_EQ(places[0], 1);
  ASSERT_EQ(Win_Assistant_SellRows(1, "", places, 8), 1);
  EXPECT_EQ(places[0], 3);
  EXPECT_EQ(Win_Assistant_BuyRows(places, 8), 2);

  struct Case {
    const char* search;
    std::uint16_t before, after;
  };
  // A click on a row stores the search text as a number in the entry's value2, which has 16 bits:
  // 65548 - 65536 = 12. A text without a number and an empty one leave the old value. "0" stores
  // 0, but 65536, whose low 16 bits are also 0, keeps the 5.
  const Case cases[] = {{"12", 0, 12}, {"abc", 5, 5}, {"0", 5, 0}, {"65548", 0, 12}, {"65536", 5, 5}, {"", 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    Assist_SellList().Entry(2)->value2 = c.before;
    Win_Assistant_SellRowClicked(2, c.search);
    EXPECT_EQ(Assist_SellList().Entry(2)->value2, c.after);
  }
  // Entry 2 starts with mode 2, so the 0 is a real change; mode 3 is then refused and the 0 stays.
  Win_Assistant_SetSellMode(2, 0);
  EXPECT_EQ(Assist_SellList().Entry(2)->value1, 0);
  Win_Assistant_SetSellMode(2, 3);
  EXPECT_EQ(Assist_SellList().Entry(2)->value1, 0);
}

// ---- save ----

TEST_F(AssistWindowControls, SaveWithoutAWrittenProfileReportsAFailure) {
  // No character in the world: nothing can be written, and the line says so.
  EXPECT_FALSE(Win_Assistant_Save());
  const std::vector<std::string> lines = chattest::Texts();
  // Stops the test when no line was printed, since back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(os::Big5("失敗")), std::string::npos);
}

}  // namespace
