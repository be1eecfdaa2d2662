// Layout windows built from layout text on the client's object pool: combos opening and closing
// their items, drop slots filtering what is dragged onto them and giving their content back,
// the control API, and the layout editor's view of the record last clicked.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/forms/id_sets.h"
#include "client/forms/layout_file.h"
#include "client/forms/layout_windows.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/magic_table.h"
#include "client/world/drag_state.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/dialog.h"
#include "tests/support/hud_pool.h"

namespace {

// Two window classes drive the tests. The test page has combos 10 and 20, whose Child lists name
// their items, drop slots 30 to 34 with one filter each, check box 40 and static text 50; the
// second class is the editor with its button 101. Many expected numbers come straight from here,
// so moving or resizing a record breaks tests. Control positions are compared without the page's
// own X=100, Y=50.
const char kLayoutWindowText[] =
    "[CLASS]\r\nID=CLASSID_TESTPAGE\r\nX=100\r\nY=50\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=400\r\nHeight=300\r\n"
    "[BASE]\r\nID=10\r\nTitle=pick\r\nX=20\r\nY=30\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=80\r\nHeight=18\r\n"
    "Custom=CUSTOM_COMBO\r\nChild=11,12,13\r\n"
    "[BASE]\r\nID=11\r\nTitle=one\r\nCustom=CUSTOM_COMBO_CHILD\r\n"
    "[BASE]\r\nID=12\r\nTitle=two\r\nCustom=CUSTOM_COMBO_CHILD\r\n"
    "[BASE]\r\nID=13\r\nTitle=three\r\nCustom=CUSTOM_COMBO_CHILD\r\n"
    "[BASE]\r\nID=20\r\nX=200\r\nY=30\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=60\r\nHeight=20\r\n"
    "Custom=CUSTOM_COMBO\r\nChild=21\r\n"
    "[BASE]\r\nID=21\r\nTitle=only\r\nCustom=CUSTOM_COMBO_CHILD\r\n"
    "[BASE]\r\nID=30\r\nX=20\r\nY=100\r\nCustom=CUSTOM_DROPBOX\r\nParam=PARAM_ONLY_ITEM\r\n"
    "[BASE]\r\nID=31\r\nX=80\r\nY=100\r\nCustom=CUSTOM_DROPBOX\r\nParam=PARAM_ONLY_KEY\r\nParam2=4\r\n"
    "[BASE]\r\nID=32\r\nX=140\r\nY=100\r\nCustom=CUSTOM_DROPBOX\r\nParam=PARAM_ONLY_SKILL\r\n"
    "[BASE]\r\nID=33\r\nX=200\r\nY=100\r\nCustom=CUSTOM_DROPBOX\r\nParam=PARAM_ONLY_GEN_MAGIC\r\n"
    "[BASE]\r\nID=34\r\nX=260\r\nY=100\r\nCustom=CUSTOM_DROPBOX\r\nParam=PARAM_ONLY_SUPER\r\n"
    "[BASE]\r\nID=40\r\nTitle=tick\r\nX=20\r\nY=160\r\nCustom=CUSTOM_CHECKBOX\r\n"
    "[BASE]\r\nID=50\r\nTitle=label\r\nX=20\r\nY=200\r\nCustom=CUSTOM_STATIC\r\n"
    "[CLASS]\r\nID=CLASSID_RESOURCEEDIT\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=300\r\nHeight=440\r\n"
    "OnMain=ResourceEditLoop\r\n"
    "[BASE]\r\nID=101\r\nX=20\r\nY=410\r\nStyle=RBSTYLE_WIDTH_HEIGHT\r\nWidth=60\r\nHeight=22\r\n"
    "OnMain=ResourceControlLoop\r\n";

class LayoutWindow : public ::testing::Test {
 protected:
  // The order matters: the pool must run and the layouts must be parsed before
  // ResEdit_CreateWindow can find the class by its ID text. The id sets go through a mutable
  // string because the parser takes a writable buffer. Set 4 holds item 1010 and magic 1, which is
  // what slot 31 accepts through Param2=4.
  void SetUp() override {
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    os::headless::ClearBoxes();
    os::headless::SetBoxEcho(false);
    ResEdit_ParseLayouts(kLayoutWindowText);
    ResEdit_ClearIdSets();
    std::string sets = "4:i1010,m1\r\n";
    IdSetError error;
    ASSERT_EQ(ResEdit_ParseIdSets(sets.data(), &error), 0);
    Hud_ClearDrag();
    window = ResEdit_CreateWindow("CLASSID_TESTPAGE", nullptr);
    ASSERT_NE(window, nullptr);
    entry = Layout_FindWindow(window);
    ASSERT_NE(entry, nullptr);
  }
  // Drag state, pool, layouts and id sets live outside the fixture object, so whatever a test
  // leaves in them would reach the next one.
  void TearDown() override {
    Hud_ClearDrag();
    qvtest::StopHudPool();
    ResEdit_FreeLayouts();
    ResEdit_ClearIdSets();
    ResEdit_ParseLayouts("");
  }
  // A function that returns a value cannot use ASSERT, so an unknown id is recorded as a failure
  // with its number and null is handed to the caller.
  LayoutControl* Control(std::uint32_t id) {
    LayoutControl* c = Layout_FindControl(entry, id);
    EXPECT_NE(c, nullptr) << id;
    return c;
  }
  // Calls the control procedure directly with a click event, so no mouse position or hit test is
  // involved. The control needs an element, which rules out static 50.
  void Click(std::uint32_t id) {
    LayoutControl* c = Control(id);
    Layout_ControlProc(c->element, ElementEvent_Click, static_cast<std::int32_t>(id));
  }
  static std::int32_t Y(const LayoutControl* c) { return Menu_GetY(c->element); }
  // Counts the recorded message boxes captioned "ASSERT" since SetUp cleared the list, which is
  // how a test sees that the control API reported a misuse.
  static std::size_t Asserts() {
    std::size_t n = 0;
    for (const auto& b : os::headless::Boxes()) n += b.caption == "ASSERT" ? 1 : 0;
    return n;
  }
  SceneObject* window = nullptr;
  LayoutControl* entry = nullptr;
};

TEST_F(LayoutWindow, ComboOpensItsItemsBelowItselfAndASecondClickClosesThem) {
  // A closed combo parks its items at Y -1000.
  for (std::uint32_t id : {11u, 12u, 13u}) EXPECT_EQ(Y(Control(id)), -1000);
  Click(10);
  EXPECT_EQ(Control(10)->value, 1);
  // Items stack in Child order, each one combo height (18) below the last: 48, 66 and 84.
  EXPECT_EQ(Y(Control(11)), 30 + 18);
  EXPECT_EQ(Y(Control(12)), 30 + 36);
  EXPECT_EQ(Y(Control(13)), 30 + 54);
  EXPECT_EQ(Menu_GetX(Control(13)->element), 20);
  Click(10);
  EXPECT_EQ(Control(10)->value, 0);
  for (std::uint32_t id : {11u, 12u, 13u}) EXPECT_EQ(Y(Control(id)), -1000);
}

TEST_F(LayoutWindow, OpeningOneComboClosesTheOtherAndAnItemIsChosen) {
  Click(10);
  Click(20);
  EXPECT_EQ(Control(10)->value, 0);
  EXPECT_EQ(Y(Control(11)), -1000);
  EXPECT_EQ(Control(20)->value, 1);
  // The offset is the height of combo 20 itself, so its item lands at 50 and not at 48.
  EXPECT_EQ(Y(Control(21)), 30 + 20);
  Click(10);
  Click(12);
  // The selection can be asked of the combo or of one of its items; below, item 11 gives the text
  // of item 12.
  EXPECT_EQ(ResEdit_GetComboSelection(Control(10)), 12u);
  EXPECT_EQ(ResEdit_GetComboSelection(Control(12)), 12u);
  char text[16];
  ResEdit_GetComboText(Control(11), text, sizeof text);
  EXPECT_STREQ(text, "two");
  EXPECT_EQ(Control(10)->value, 0);
  EXPECT_EQ(Asserts(), 0u);
}

TEST_F(LayoutWindow, ComboTextIsAlwaysTerminatedWithinItsSize) {
  ResEdit_SetComboText(Control(10), "abcdef");
  char text[8];
  // The Z filling exposes a write beyond the given size: with size 4, "abc" and its terminator
  // fill indexes 0 to 3 and index 4 must still be Z.
  std::memset(text, 'Z', sizeof text);
  ResEdit_GetComboText(Control(10), text, 4);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(text[4], 'Z');
  EXPECT_EQ(ResEdit_SelectComboItem(Control(10), 13), 1);
  ResEdit_GetComboText(Control(10), text, sizeof text);
  EXPECT_STREQ(text, "three");
  // 99 is not in the combo's Child list, so the call returns 0.
  EXPECT_EQ(ResEdit_SelectComboItem(Control(10), 99), 0);
}

TEST_F(LayoutWindow, SlotsFilterWhatIsDragged) {
  struct Case {
    const char* name;
    std::uint32_t slot;
    std::int32_t kind, id;
    bool taken;
  } cases[] = {
      {"item-only slot refuses a skill", 30, kDragSkill, 1, false},
      {"item-only slot takes an item", 30, kDragItem, 1001, true},
      {"skill-only slot refuses an item", 32, kDragItem, 1001, false},
      {"skill-only slot takes a skill", 32, kDragSkill, 2, true},
      {"key slot takes the potion its key holds", 31, kDragItem, 1010, true},
      {"key slot refuses another item", 31, kDragItem, 1011, false},
      {"key slot takes the key's magic", 31, kDragSkill, 1, true},
      {"a symbol is no drop", 30, kDragSymbol, 1010, false},
      {"general-magic slot takes a general magic", 33, kDragSkill, 5, true},
      {"general-magic slot refuses a super magic", 33, kDragSkill, 6, false},
      {"general-magic slot refuses a magic without record", 33, kDragSkill, 7, false},
      {"super slot takes a super magic", 34, kDragSkill, 6, true},
      {"super slot refuses an item", 34, kDragItem, 6, false},
  };
  // The general-magic and super slots decide by the record's switchable value, 1 for magic 5 and 2
  // for magic 6. Magic 7 gets no record, which must lead to a refusal.
  MagicRecord general, super;
  general.code = 5;
  general.switchable = 1;
  super.code = 6;
  super.switchable = 2;
  ASSERT_TRUE(Tbl_PutMagicRecord(general));
  ASSERT_TRUE(Tbl_PutMagicRecord(super));
  for (const Case& c : cases) {
    LayoutControl* slot = Control(c.slot);
    ResEdit_SetSlot(slot, kDragItem, 7, 3);  // a content the refusal must keep
    // The arguments are kind, source, source slot, id and extra. The extra of 2 differs from the
    // seeded 3, so a taken drag can be told from the old content.
    Hud_BeginDrag(c.kind, 1, 5, c.id, 2);
    Click(c.slot);
    std::int32_t kind = 0, id = 0, extra = 0;
    ResEdit_GetSlot(slot, &kind, &id, &extra);
    if (c.taken) {
      // An accepted drop replaces the whole content, marks the slot selected and ends the drag.
      EXPECT_EQ(kind, c.kind) << c.name;
      EXPECT_EQ(id, c.id) << c.name;
      EXPECT_EQ(extra, 2) << c.name;
      EXPECT_EQ(slot->selected, 1) << c.name;
      EXPECT_EQ(Hud_GetDragKind(), 0) << c.name;
    } else if (c.kind & (kDragItem | kDragSkill)) {
      // A refused item or skill leaves the seeded id 7 in the slot and the drag still in hand.
      EXPECT_EQ(id, 7) << c.name;
      EXPECT_EQ(Hud_GetDragKind(), c.kind) << c.name;
    }
    // A refused drag is still held and would otherwise run into the next case.
    Hud_ClearDrag();
  }
  Tbl_ClearMagicTable();
}

TEST_F(LayoutWindow, ClickingAFilledSlotWithNothingHeldDragsItsContentOut) {
  Hud_BeginDrag(kDragItem, 1, 5, 1001, 3);
  Click(30);
  ASSERT_EQ(Hud_GetDragKind(), 0);
  Click(30);
  EXPECT_EQ(Hud_GetDragKind(), static_cast<std::int32_t>(kDragItem));
  EXPECT_EQ(Hud_GetDragId(), 1001);
  // The slot also remembers where its content came from: source 1 and slot 5 return with the new
  // drag, though ResEdit_GetSlot hands out only kind, id and extra.
  EXPECT_EQ(Hud_GetDragSlot(), 5);
  EXPECT_EQ(Hud_GetDragSource(), 1);
  EXPECT_EQ(Hud_GetDragExtra(), 3);
  // Starting from 9 proves that the zeros were written by the call on the emptied slot.
  std::int32_t kind = 9, id = 9, extra = 9;
  ResEdit_GetSlot(Control(30), &kind, &id, &extra);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(extra, 0);
  // Each output pointer may be null.
  ResEdit_GetSlot(Control(30), nullptr, nullptr, nullptr);
}

TEST_F(LayoutWindow, CheckBoxFlipsAndWrongKindCallsAreReportedButWrite) {
  Click(40);
  EXPECT_EQ(ResEdit_GetCheck(Control(40)), 1);
  Click(40);
  EXPECT_EQ(ResEdit_GetCheck(Control(40)), 0);
  EXPECT_EQ(Asserts(), 0u);
  // Control 30 is a drop slot. The call raises one ASSERT box yet still stores the value, with 5
  // reduced to 1.
  ResEdit_SetCheck(Control(30), 5);
  EXPECT_EQ(Control(30)->value, 1);
  EXPECT_EQ(Asserts(), 1u);
}

TEST_F(LayoutWindow, WindowIsBuiltOnTheDefaultPlaneAndCounted) {
  EXPECT_EQ(window->plane, kLayoutDefaultPlane);
  EXPECT_EQ(Menu_GetX(window), 100);
  std::int32_t windows = 0, controls = 0, all = 0;
  ResEdit_GetCounts(&windows, &controls, &all);
  EXPECT_EQ(windows, 1);
  // Combo 10, 20, slots 30-34, check 40, static 50, and the four item records skipped at the
  // top level; the four combo items in all.
  EXPECT_EQ(controls, 9);
  EXPECT_EQ(all, 13);
  // Static text has a layout entry and is counted, but owns no menu element.
  EXPECT_EQ(Control(50)->element, nullptr);
  // An unknown class gives null and one ASSERT box.
  EXPECT_EQ(ResEdit_CreateWindow("CLASSID_MISSING", nullptr), nullptr);
  EXPECT_EQ(Asserts(), 1u);
}

TEST_F(LayoutWindow, AScenesEndFreesTheWindowsEntries) {
  Click(40);
  ASSERT_NE(Layout_GetSelection(), nullptr);
  // The windows go through the menu kit here, not through a layout call, and the layout side must
  // still drop its entries and the selection.
  Menu_DestroyAllWindows();
  std::int32_t windows = -1;
  ResEdit_GetCounts(&windows, nullptr, nullptr);
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(Layout_GetSelection(), nullptr);
}

TEST_F(LayoutWindow, EditorShowsTheLastClickedRecordAndAReloadClearsIt) {
  SceneObject* editor = ResEdit_CreateWindow("CLASSID_RESOURCEEDIT", nullptr);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Layout_GetSelection(), nullptr);
  Click(31);
  const LayoutRecord* shown = Layout_GetSelection();
  ASSERT_NE(shown, nullptr);
  // The lines are strings of their own, so they stay usable after the reload below clears the
  // selection. The symbolic names from the text come out as numbers, such as CUSTOM_DROPBOX as
  // 0x3.
  const std::vector<std::string> lines = ResEdit_RecordInfoLines(shown);
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "Object:(2,10,14)");
  EXPECT_EQ(lines[3], "ID:31");
  EXPECT_EQ(lines[4], "POS:80,100");
  EXPECT_EQ(lines[11], "CUSTOM:0x3");
  EXPECT_EQ(lines[15], "Child=");
  EXPECT_EQ(lines[16], "PARAM:0x10");
  EXPECT_EQ(lines[17], "PARAM2:4");
  ResEdit_ParseLayouts(kLayoutWindowText);  // what the reload button does to the list
  EXPECT_EQ(Layout_GetSelection(), nullptr);
  EXPECT_EQ(Asserts(), 0u);
  // The close button steps the editor into its slide-out.
  LayoutControl* close = Layout_FindControl(Layout_FindWindow(editor), 101);
  ASSERT_NE(close, nullptr);
  // No frames run in this test, so the editor is put into its active state by hand before the
  // click. Its button is looked up from the editor's own entry, because Click() searches only the
  // test page.
  ElementView(editor).lifeState() = MenuWindow_Active;
  Layout_ControlProc(close->element, ElementEvent_Click, 101);
  EXPECT_EQ(ElementView(editor).lifeState(), MenuWindow_Closing);
}

}  // namespace
