#pragma once
// The list box (type 91): a fixed grid of item components (rows x columns) showing a window
// onto a list of data items, with a scroll bar child that moves the window over the data. The
// data items are parameter dictionaries the list box owns; each grid slot is a list item that
// shows the dictionary it is given (a text item shows its key 1). A click on a slot selects it
// (single selection, toggle, or none, by the selection mode); the selection follows the slot,
// not the data.
//
//   CUIListBox* servers = panel->AddListBox(7, 1, 0, 315, 34);   // seven text rows, no bar
//   auto row = std::make_unique<UIParams>();
//   row->SetText(1, "Line 1", true);
//   servers->AddItem(std::move(row));
//   if (const UIParams* chosen = servers->GetSelectedItem()) ...
//
// Clicks and scrolling are taken only while the owning window's step allows the list (the
// CControlled part). Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "client/pregame/components/ui_text.h"
#include "client/pregame/components/ui_scrollbar.h"
#include "client/tables/client_flags.h"

namespace KMWnd {

// Parameter keys of a list box.
namespace list_key {
inline constexpr std::int32_t kUniformCells = 12;
inline constexpr std::int32_t kAnchor = 13;
inline constexpr std::int32_t kScrollBarMode = 14;
inline constexpr std::int32_t kSelectionMode = 15;
inline constexpr std::int32_t kCellWidth = 16;
inline constexpr std::int32_t kCellHeight = 17;
inline constexpr std::int32_t kItemType = 18;
inline constexpr std::int32_t kItemParam = 19;
// The text a text item shows.
inline constexpr std::int32_t kItemText = 1;
}  // namespace list_key

// Type ids of the list items.
namespace list_item_type {
inline constexpr std::int32_t kPlain = 9101;
inline constexpr std::int32_t kText = 9102;
inline constexpr std::int32_t kPanel = 9104;
}  // namespace list_item_type

// A grid slot: clicks reach the list box as event 15; the look follows selection and hover.
class CUIListBoxItemBase : public CUIComponentBase {
 public:
  CUIListBoxItemBase(CUIObject* parent, const UIParams& params);

  void OnCreate(const UIParams& params) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

  virtual void OnSelect(std::uint8_t selected);
  // Shows `data` (null: nothing); the list box keeps it.
  virtual void SetData(const UIParams* data);

  void SetSelected(std::uint8_t selected) { selected_ = selected; }
  std::uint8_t IsSelected() const { return selected_; }

 private:
  std::uint8_t selected_ = 0;
};

class CUIListBoxItem_Text : public CUIListBoxItemBase {
 public:
  CUIListBoxItem_Text(CUIObject* parent, const UIParams& params);
  void OnCreate(const UIParams& params) override;
  void OnResize(std::int32_t width, std::int32_t height) override;
  void OnStateChange(std::int32_t state) override;
  // Key 1 of `data` (a NUL-terminated text); throws CDictionaryException_NotExist without it.
  void SetData(const UIParams* data) override;

  CUIShape* GetShape() const { return shape_; }
  CUIText* GetText() const { return text_; }

 private:
  const ListItemStyle* style_ = nullptr;
  CUIShape* shape_ = nullptr;
  CUIText* text_ = nullptr;
};

// A slot showing one shape made from the item's own parameters (not made by the factory).
class CUIListBoxItem_Shape : public CUIListBoxItemBase {
 public:
  CUIListBoxItem_Shape(CUIObject* parent, const UIParams& params);
  void OnCreate(const UIParams& params) override;
  void OnResize(std::int32_t width, std::int32_t height) override;
  void OnStateChange(std::int32_t state) override;
  CUIShape* GetShape() const { return shape_; }

 private:
  CUIShape* shape_ = nullptr;
};

// A slot holding a panel of the type in its key 19, which gets the data through SetItemData.
class CUIListBoxItem_Panel : public CUIListBoxItemBase {
 public:
  CUIListBoxItem_Panel(CUIObject* parent, const UIParams& params);
  void OnCreate(const UIParams& params) override;
  void OnResize(std::int32_t width, std::int32_t height) override;
  void OnStateChange(std::int32_t state) override;
  void SetData(const UIParams* data) override;
  CUIComponentBase* GetPanel() const { return panel_; }

 private:
  CUIComponentBase* panel_ = nullptr;
};

class CUIListBox : public CUIComponentBase, public CControlled {
 public:
  CUIListBox(CUIObject* parent, const UIParams& params);

  void OnCreate(const UIParams& params) override;
  void OnResize(std::int32_t width, std::int32_t height) override;
  bool OnNotify(const UIEvent& event, CUIObject* source) override;

  // Values below 1 become 1; nothing happens when both are unchanged.
  void SetGrid(std::int32_t rows, std::int32_t columns);
  void SetRows(std::int32_t rows) { SetGrid(rows, columns_); }
  void SetColumns(std::int32_t columns) { SetGrid(rows_, columns); }
  void SetCellSize(std::int32_t width, std::int32_t height);
  void SetSpacing(std::int32_t gapX, std::int32_t gapY);

  void AddItem(std::unique_ptr<UIParams> item);
  void RemoveItem(std::int32_t index);
  void ClearItems();
  // Takes every entry of `items` (which ends empty).
  void SetItems(std::vector<std::unique_ptr<UIParams>>& items);
  const UIParams* GetItem(std::int32_t index) const;
  const UIParams* GetSelectedItem() const;
  std::int32_t ItemCount() const { return static_cast<std::int32_t>(items_.size()); }

  CUIListBoxItemBase* GetSlot(std::int32_t index) const;
  CUIListBoxItemBase* GetSlot(std::int32_t row, std::int32_t column) const;
  void SelectSlot(std::int32_t index);

  // Slot editing while the slots keep their own sizes (no uniform cells).
  void AddSlot();
  void InsertSlot(std::int32_t index);
  void RemoveSlot(std::int32_t index);
  void SwapSlots(std::int32_t a, std::int32_t b);

  void RefreshItems();
  void UpdateScrollBar();
  void Layout();

  CUIScrollBar* GetScrollBar() const { return scrollBar_; }
  std::int32_t GetRows() const { return rows_; }
  std::int32_t GetColumns() const { return columns_; }
  std::int32_t GetSlotCount() const { return slotCount_; }
  std::int32_t GetFirstVisible() const { return firstVisible_; }
  std::int32_t GetSelectedSlot() const { return selectedSlot_; }
  const std::vector<std::int32_t>& GetSelectedSlots() const { return selectedSlots_; }
  std::int32_t GetSelectionMode() const { return selectionMode_; }
  std::int32_t GetItemType() const { return itemType_; }

 private:
  CUIListBoxItemBase* CreateItemComponent();
  void Select(std::int32_t slot, CUIListBoxItemBase* item);
  void DropSlot(CUIListBoxItemBase* slot);
  void Renumber();

  std::int32_t uniformCells_ = 0;
  std::int32_t anchor_ = 0;
  std::int32_t scrollBarMode_ = 0;
  std::int32_t selectionMode_ = 0;
  std::int32_t itemType_ = list_item_type::kPlain;
  std::int32_t itemParam_ = 901;
  std::int32_t cellWidth_ = 0, cellHeight_ = 0;
  std::int32_t rows_ = 0, columns_ = 0;
  std::int32_t gapX_ = 0, gapY_ = 0;
  std::int32_t firstVisible_ = 0;
  CUIScrollBar* scrollBar_ = nullptr;
  std::int32_t slotCount_ = 0;
  std::int32_t slotCapacity_ = 10;
  std::vector<CUIListBoxItemBase*> slots_;
  std::vector<std::unique_ptr<UIParams>> items_;
  std::int32_t selectedSlot_ = -1;
  std::vector<std::int32_t> selectedSlots_;
  std::map<const CUIObject*, std::int32_t> slotIndexOf_;
};

}  // namespace KMWnd
