// The list box: the grid of slots, the scroll range in rows, the window the scroll position
// moves over the data, re-gridding that keeps the top-left slots, and the selection modes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/pregame/components/ui_listbox.h"
#include "tests/client/pregame/components/widget_fixture.h"

namespace kmwndtest {
namespace {

// Checks how a list box maps its data items onto a fixed grid of slot widgets. Row makes the
// parameters of one text item, List fills a new box with numbered items, and Shows reads back what
// a slot displays, so a test can follow an item from the data to the screen. Items and slots are
// counted separately: scrolling changes which items the slots show, while grid and slot edits
// change the slot widgets themselves. Selection is tracked by slot index.
std::unique_ptr<UIParams> Row(const std::string& text) {
  auto row = std::make_unique<UIParams>();
  row->SetText(list_key::kItemText, text.c_str(), true);
  return row;
}

class KmwndEntryList : public WidgetTest {
 protected:
  // The width and height are those of one cell, not of the whole box. Items are named item0, item1
  // and so on, so a slot's text tells which data index it shows.
  CUIListBox* List(std::uint8_t rows, std::uint8_t columns, std::int32_t items, std::int32_t w = 100,
                   std::int32_t h = 20) {
    CUIListBox* list = root->AddListBox(rows, columns, 0, w, h);
    EXPECT_NE(list, nullptr);
    for (std::int32_t i = 0; i < items; ++i) list->AddItem(Row("item" + std::to_string(i)));
    return list;
  }
  // A hidden slot gives "-" even if it still holds text, so leftover text cannot pass for a shown
  // item.
  static std::string Shows(const CUIListBox* list, std::int32_t slot) {
    const auto* item = dynamic_cast<const CUIListBoxItem_Text*>(list->GetSlot(slot));
    return item != nullptr && item->IsVisible() ? item->GetText()->GetText() : std::string("-");
  }
};

TEST_F(KmwndEntryList, PanelListIsAColumnOfTextSlotsWithoutBar) {
  CUIListBox* list = List(7, 1, 0, 315, 34);
  EXPECT_EQ(list->GetWidth(), 315);
  // Seven rows of 34 pixels make 238.
  EXPECT_EQ(list->GetHeight(), 238);
  ASSERT_EQ(list->GetSlotCount(), 7);
  for (std::int32_t i = 0; i < 7; ++i) {
    ASSERT_NE(dynamic_cast<CUIListBoxItem_Text*>(list->GetSlot(i)), nullptr);
    EXPECT_EQ(list->GetSlot(i)->GetX(), 0);
    EXPECT_EQ(list->GetSlot(i)->GetY(), 34 * i);
  }
  // The bar exists even when nothing scrolls. It is merely hidden, and its x of 315 puts it just
  // past the right edge of the cells.
  ASSERT_NE(list->GetScrollBar(), nullptr);
  EXPECT_EQ(list->GetScrollBar()->IsVisible(), 0);
  EXPECT_EQ(list->GetScrollBar()->GetX(), 315);
}

TEST_F(KmwndEntryList, ScrollRangeCountsExtraRows) {
  struct Case {
    std::uint8_t rows, columns;
    std::int32_t items, range;
  };
  // The range is the number of rows the data needs, rounded up, less the rows shown, and not below
  // zero. Seven items in three columns need 3 rows, so a grid of 2 rows scrolls by 1; three items
  // in 5 rows give 0.
  for (const Case c : {Case{5, 1, 7, 2}, Case{2, 2, 10, 3}, Case{5, 1, 3, 0}, Case{2, 3, 7, 1}}) {
    CUIListBox* list = List(c.rows, c.columns, c.items);
    EXPECT_EQ(list->GetScrollBar()->GetScrollRange(), c.range) << c.items << " in " << int(c.rows) << "x" << int(c.columns);
    root->DestroyChild(list);
  }
}

TEST_F(KmwndEntryList, ScrollPositionMovesTheWindowOverTheData) {
  CUIListBox* list = List(5, 1, 7);
  EXPECT_EQ(Shows(list, 0), "item0");
  list->GetScrollBar()->SetScrollPos(2);
  EXPECT_EQ(list->GetFirstVisible(), 2);
  for (std::int32_t s = 0; s < 5; ++s) EXPECT_EQ(Shows(list, s), "item" + std::to_string(s + 2));
  // Six items in five rows leave a range of 1, so the position drops from 2 to 1 and the last slot
  // shows index 1 + 4 = 5.
  list->RemoveItem(6);
  EXPECT_EQ(list->GetFirstVisible(), 1) << "the shorter range pulls the position back";
  EXPECT_EQ(Shows(list, 4), "item5");
  CUIListBox* short_list = List(5, 1, 3);
  EXPECT_EQ(Shows(short_list, 2), "item2");
  EXPECT_EQ(Shows(short_list, 3), "-") << "a slot past the data is hidden";
  list->ClearItems();
  EXPECT_EQ(list->ItemCount(), 0);
  EXPECT_EQ(list->GetScrollBar()->GetScrollRange(), 0);
}

TEST_F(KmwndEntryList, ShrinkingTheGridKeepsTheTopLeftSlots) {
  CUIListBox* list = List(3, 3, 0);
  // The pointers are taken before the grid shrinks, so the checks prove that the same widgets
  // survive, not that equal ones were rebuilt.
  std::vector<CUIListBoxItemBase*> kept = {list->GetSlot(0, 0), list->GetSlot(0, 1), list->GetSlot(1, 0),
                                           list->GetSlot(1, 1)};
  const std::size_t children = list->Children().size();
  list->SetGrid(2, 2);
  EXPECT_EQ(list->GetSlotCount(), 4);
  EXPECT_EQ(list->GetSlot(0, 0), kept[0]);
  EXPECT_EQ(list->GetSlot(0, 1), kept[1]);
  EXPECT_EQ(list->GetSlot(1, 0), kept[2]);
  EXPECT_EQ(list->GetSlot(1, 1), kept[3]);
  // Compared as a difference because the list has children besides its slots, such as the scroll
  // bar. Nine slots less four leaves five to go.
  EXPECT_EQ(list->Children().size(), children - 5) << "the other five slots are destroyed";
}

TEST_F(KmwndEntryList, SingleSelectionMovesToggleDeselects) {
  CUIListBox* list = List(3, 1, 3);
  list->SetXY(10, 10);
  // The list starts at y 10 and its cells are 20 high, so each click lands 5 pixels below the top
  // of its slot: slot 2 spans 50 to 70 and is clicked at 55.
  const auto click = [&](std::int32_t slot) { ClickOn(*root, list->GetSlot(slot), 20, 15 + 20 * slot); };
  click(1);
  click(2);
  EXPECT_EQ(list->GetSelectedSlot(), 2);
  EXPECT_EQ(list->GetSelectedSlots(), std::vector<std::int32_t>{2});
  EXPECT_EQ(list->GetSlot(1)->IsSelected(), 0);
  EXPECT_EQ(list->GetSlot(2)->IsSelected(), 1);
  click(2);
  EXPECT_EQ(list->GetSelectedSlot(), 2) << "a second click on the selected slot changes nothing";
  ASSERT_NE(list->GetSelectedItem(), nullptr);
  EXPECT_STREQ(static_cast<const char*>(list->GetSelectedItem()->GetData(list_key::kItemText)), "item2");

  UIParams p;
  // In this mode, selecting the selected slot again clears the selection, and the selected index
  // becomes -1.
  p.SetLong(list_key::kSelectionMode, 1);
  p.SetLong(list_key::kItemType, list_item_type::kText);
  p.SetLong(list_key::kCellWidth, 100);
  p.SetLong(list_key::kCellHeight, 20);
  auto* toggle = dynamic_cast<CUIListBox*>(root->CreateChild(ui_type::kListBox, p, false));
  ASSERT_NE(toggle, nullptr);
  toggle->SetGrid(2, 1);
  toggle->AddItem(Row("a"));
  toggle->SelectSlot(0);
  EXPECT_EQ(toggle->GetSelectedSlot(), 0);
  EXPECT_EQ(toggle->GetSlot(0)->GetState(), ui_state::kSelected);
  toggle->SelectSlot(0);
  EXPECT_EQ(toggle->GetSelectedSlot(), -1);
  EXPECT_EQ(toggle->GetSlot(0)->GetState(), ui_state::kNormal);
}

TEST_F(KmwndEntryList, TextItemWithoutItsTextThrows) {
  CUIListBox* list = List(2, 1, 0);
  auto* item = dynamic_cast<CUIListBoxItem_Text*>(list->GetSlot(0));
  ASSERT_NE(item, nullptr);
  UIParams none;
  // Parameters that lack the text key are an error, whereas a null pointer is the accepted way to
  // empty a slot.
  EXPECT_THROW(item->SetData(&none), CDictionaryException_NotExist);
  item->SetData(nullptr);
  EXPECT_EQ(item->GetText()->GetText(), "");
}

TEST_F(KmwndEntryList, SlotEditingRenumbersAndFollowsTheSelection) {
  CUIListBox* list = List(3, 1, 0);
  list->SelectSlot(2);
  CUIListBoxItemBase* last = list->GetSlot(2);
  // The new slot goes in above the selected one, which moves from index 2 to 3. The selection
  // follows the widget, not the number.
  list->InsertSlot(1);
  EXPECT_EQ(list->GetSlotCount(), 4);
  EXPECT_EQ(list->GetSelectedSlot(), 3);
  EXPECT_EQ(list->GetSlot(3), last);
  // Removing the selected slot leaves nothing selected; the selection does not pass to a
  // neighbour.
  list->RemoveSlot(3);
  EXPECT_EQ(list->GetSelectedSlot(), -1);
  EXPECT_EQ(list->GetSlotCount(), 3);
  CUIListBoxItemBase* a = list->GetSlot(0);
  CUIListBoxItemBase* b = list->GetSlot(2);
  // The widgets themselves change places, as the pointer checks show, rather than only their
  // contents.
  list->SwapSlots(0, 2);
  EXPECT_EQ(list->GetSlot(0), b);
  EXPECT_EQ(list->GetSlot(2), a);
  list->RemoveSlot(0);
  EXPECT_EQ(list->GetSlotCount(), 3) << "the first slot is not removed";
  // A slot put in at the selected slot's own place pushes the selected slot down, and the
  // selection goes with it.
  list->SelectSlot(1);
  // Kept as a pointer because index 1 names the new slot after the insertion.
  CUIListBoxItemBase* chosen = list->GetSlot(1);
  list->InsertSlot(1);
  EXPECT_EQ(list->GetSelectedSlot(), 2);
  EXPECT_EQ(list->GetSlot(2), chosen);
  EXPECT_NE(list->GetSlot(1), chosen);
}

}  // namespace
}  // namespace kmwndtest
