/*
 * Shows a window onto a data list through a grid of reusable slot components. The data sits in
 * items_, the components in slots_, and RefreshItems joins them: slot k shows item firstVisible_ +
 * k. Clicks and scroll events from the children arrive in OnNotify, which selects a slot or moves
 * firstVisible_. slotIndexOf_ maps a component back to its slot number, so code that reorders
 * slots_ has to call Renumber. The derived item classes differ in the child they hold, and pass
 * size and state changes on to it.
 */
#include "client/pregame/components/ui_listbox.h"

#include <algorithm>
#include <cstring>

#include "client/pregame/components/ui_button.h"
#include "client/pregame/components/ui_factory.h"
#include "client/pregame/components/ui_panel.h"

namespace KMWnd {

namespace {

constexpr std::uint32_t kClickMask = 1u << ui_event::kClick;

// Creates a child and returns it as a T. A child of another type is destroyed again, so the parent
// does not keep one the caller has no pointer to. The caller gets null in both failure cases.
template <class T>
T* MakeChild(CUIObject& parent, std::int32_t type, UIParams& params) {
  CUIObject* made = parent.CreateChild(type, params, false);
  if (made == nullptr) return nullptr;
  T* typed = dynamic_cast<T*>(made);
  if (typed == nullptr) parent.DestroyChild(made);
  return typed;
}

}  // namespace

// ---- items ----

CUIListBoxItemBase::CUIListBoxItemBase(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {}

void CUIListBoxItemBase::OnCreate(const UIParams&) {
  AddNotifyMask(kClickMask);
  EnableMouse();
}

// Sets only the look. The selected_ flag is stored by SetSelected, which Select calls first, so
// that later hover changes start from the right state.
void CUIListBoxItemBase::OnSelect(std::uint8_t selected) {
  const bool enabled = IsInputEnabled() != 0;
  if (selected) SetState(enabled ? ui_state::kSelected : ui_state::kSelectedDisabled, 0);
  else SetState(enabled ? ui_state::kNormal : ui_state::kDisabled, 0);
}

void CUIListBoxItemBase::SetData(const UIParams*) {}

// A disabled item shows no hover: it gets the same state here as in OnMouseLeave.
void CUIListBoxItemBase::OnMouseEnter() {
  const bool enabled = IsInputEnabled() != 0;
  if (selected_) SetState(enabled ? ui_state::kSelectedHover : ui_state::kSelectedDisabled, 0);
  else SetState(enabled ? ui_state::kHover : ui_state::kDisabled, 0);
}

void CUIListBoxItemBase::OnMouseLeave() {
  const bool enabled = IsInputEnabled() != 0;
  if (selected_) SetState(enabled ? ui_state::kSelected : ui_state::kSelectedDisabled, 0);
  else SetState(enabled ? ui_state::kNormal : ui_state::kDisabled, 0);
}

CUIListBoxItem_Text::CUIListBoxItem_Text(CUIObject* parent, const UIParams& params)
    : CUIListBoxItemBase(parent, params), style_(UI_GetStyles()->GetListItemStyle(1)) {}

void CUIListBoxItem_Text::OnCreate(const UIParams& params) {
  CUIListBoxItemBase::OnCreate(params);
  UIParams none;
  shape_ = MakeChild<CUIShape>(*this, ui_type::kShape, none);
  if (shape_ != nullptr) {
    // With auto size off the shape takes the item's size, and OnResize keeps the two equal.
    shape_->SetAutoSize(0);
    shape_->SetPosition(0, 0, shape_->GetDepth());
    shape_->SetSize(GetWidth(), GetHeight());
    if (style_ != nullptr) shape_->SetStateTable(&style_->shape);
  }
  UIParams empty;
  text_ = MakeChild<CUIText>(*this, ui_type::kText, empty);
  if (text_ != nullptr) {
    text_->SetText(std::string());
    text_->SetAlignment(4);
    text_->SetPosition(0, 0, text_->GetDepth());
    text_->SetSize(GetWidth(), GetHeight());
    if (style_ != nullptr) text_->SetTextStyle(&style_->text);
  }
}

void CUIListBoxItem_Text::OnResize(std::int32_t width, std::int32_t height) {
  if (shape_ != nullptr) shape_->SetSize(width, height);
  if (text_ != nullptr) text_->SetSize(width, height);
}

void CUIListBoxItem_Text::OnStateChange(std::int32_t state) {
  if (shape_ != nullptr) shape_->SetState(state, 1);
  if (text_ != nullptr) text_->SetState(state, 1);
}

void CUIListBoxItem_Text::SetData(const UIParams* data) {
  if (text_ == nullptr) return;
  // Null empties the text, so a slot that runs past the end of the data does not keep an old line.
  if (data == nullptr) {
    text_->SetText(std::string());
    return;
  }
  std::int32_t size = 0;
  const auto* bytes = static_cast<const char*>(data->GetData(list_key::kItemText, &size));
  // The text is cut at its NUL, or at the value's end when it has none.
  text_->SetText(bytes == nullptr || size <= 0 ? std::string()
                                               : std::string(bytes, strnlen(bytes, static_cast<std::size_t>(size))));
}

CUIListBoxItem_Shape::CUIListBoxItem_Shape(CUIObject* parent, const UIParams& params)
    : CUIListBoxItemBase(parent, params) {}

void CUIListBoxItem_Shape::OnCreate(const UIParams& params) {
  CUIListBoxItemBase::OnCreate(params);
  UIParams own;
  params.CopyTo(own);
  // The shape stands at the item's corner. With the position keys left in the copy, the item's own
  // offset would be applied to the shape as well.
  own.Erase(param_key::kX);
  own.Erase(param_key::kY);
  shape_ = MakeChild<CUIShape>(*this, ui_type::kShape, own);
}

void CUIListBoxItem_Shape::OnResize(std::int32_t width, std::int32_t height) {
  // An auto-sized shape keeps its own size; only a shape with auto size off is stretched to the
  // item.
  if (shape_ != nullptr && !shape_->IsAutoSize()) shape_->SetSize(width, height);
}

void CUIListBoxItem_Shape::OnStateChange(std::int32_t state) {
  if (shape_ != nullptr) shape_->SetState(state, 1);
}

CUIListBoxItem_Panel::CUIListBoxItem_Panel(CUIObject* parent, const UIParams& params)
    : CUIListBoxItemBase(parent, params) {}

void CUIListBoxItem_Panel::OnCreate(const UIParams& params) {
  CUIListBoxItemBase::OnCreate(params);
  UIParams own;
  params.CopyTo(own);
  // The panel fills the item: it stands at the item's corner.
  own.Erase(param_key::kX);
  own.Erase(param_key::kY);
  // The list box puts its itemParam_ under this key in CreateItemComponent, so one list uses the
  // same panel type in its slots.
  const std::int32_t type = params.GetLong(list_key::kItemParam, 901);
  panel_ = MakeChild<CUIComponentBase>(*this, type, own);
  if (panel_ != nullptr) panel_->SetSize(GetWidth(), GetHeight());
}

void CUIListBoxItem_Panel::OnResize(std::int32_t width, std::int32_t height) {
  if (panel_ != nullptr) panel_->SetSize(width, height);
}

void CUIListBoxItem_Panel::OnStateChange(std::int32_t state) {
  if (panel_ != nullptr) panel_->SetState(state, 0);
}

void CUIListBoxItem_Panel::SetData(const UIParams* data) {
  // panel_ may be a component that is not a CUIPanel; such a slot still shows and resizes, but the
  // data is ignored.
  if (auto* panel = dynamic_cast<CUIPanel*>(panel_)) panel->SetItemData(data);
}

// ---- the list box ----

CUIListBox::CUIListBox(CUIObject* parent, const UIParams& params) : CUIComponentBase(parent, params) {
  uniformCells_ = params.GetLong(list_key::kUniformCells, 0);
  anchor_ = params.GetLong(list_key::kAnchor, 0);
  scrollBarMode_ = params.GetLong(list_key::kScrollBarMode, 0);
  selectionMode_ = params.GetLong(list_key::kSelectionMode, 0);
  cellWidth_ = params.GetLong(list_key::kCellWidth, 0);
  cellHeight_ = params.GetLong(list_key::kCellHeight, 0);
  itemType_ = params.GetLong(list_key::kItemType, list_item_type::kPlain);
  itemParam_ = params.GetLong(list_key::kItemParam, 901);
  // Takes over the parent's controller, on which the IsActive checks in OnNotify depend.
  SetController(ControllerOf(parent));
}

void CUIListBox::OnCreate(const UIParams& params) {
  UIParams own;
  params.CopyTo(own);
  scrollBar_ = MakeChild<CUIScrollBar>(*this, ui_type::kScrollBar, own);
  if (scrollBar_ == nullptr) return;
  scrollBar_->SetHeight(GetHeight());
  // The bar's left edge is at the list's width, so it stands just outside the right edge and takes
  // no room from the slots.
  scrollBar_->SetXY(GetWidth(), 0);
  // In mode 2 the bar is hidden but still exists, and UpdateScrollBar goes on setting its range.
  if (scrollBarMode_ == 2) scrollBar_->SetVisible(0);
}

void CUIListBox::OnResize(std::int32_t width, std::int32_t height) {
  if (scrollBar_ == nullptr) return;
  scrollBar_->SetHeight(height);
  scrollBar_->SetXY(width, 0);
}

// Makes one component of the list's item type at the current cell size. It may return null;
// callers store that null in slots_, so code that walks the slots has to check for it.
CUIListBoxItemBase* CUIListBox::CreateItemComponent() {
  UIParams p;
  p.SetLong(param_key::kWidth, cellWidth_);
  p.SetLong(param_key::kHeight, cellHeight_);
  p.SetLong(list_key::kItemParam, itemParam_);
  CUIObject* made = CreateChild(itemType_, p, false);
  // Anything but a list item stays a child without being a slot.
  return made != nullptr ? dynamic_cast<CUIListBoxItemBase*>(made) : nullptr;
}

// Removes the map entry before the component is destroyed, so slotIndexOf_ keeps no pointer to a
// dead slot. The caller takes the pointer out of slots_ itself.
void CUIListBox::DropSlot(CUIListBoxItemBase* slot) {
  if (slot == nullptr) return;
  slotIndexOf_.erase(slot);
  DestroyChild(slot);
}

// Rebuilds the whole map from slots_, since an insert or erase shifts the number of the slots
// behind it. Null slots get no entry.
void CUIListBox::Renumber() {
  slotIndexOf_.clear();
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i] != nullptr) slotIndexOf_[slots_[i]] = static_cast<std::int32_t>(i);
}

// Rebuilds the grid but keeps the components whose row and column exist in both the old and the
// new size. The rest are destroyed and new cells are filled with fresh components.
void CUIListBox::SetGrid(std::int32_t rows, std::int32_t columns) {
  rows = std::max(1, rows);
  columns = std::max(1, columns);
  if (rows == rows_ && columns == columns_) return;
  std::vector<CUIListBoxItemBase*> grid(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), nullptr);
  std::vector<CUIListBoxItemBase*> old = std::move(slots_);
  slots_.clear();
  for (std::size_t i = 0; i < old.size(); ++i) {
    // Row and column come from the old columns_, so rows_ and columns_ may only be updated after
    // this loop. Going from 2 x 3 to 3 x 2, old index 4 is row 1, column 1 and moves to index 1 *
    // 2 + 1 = 3, while old index 2 is in column 2 and is dropped.
    const auto r = static_cast<std::int32_t>(columns_ > 0 ? static_cast<std::int32_t>(i) / columns_ : 0);
    const auto c = static_cast<std::int32_t>(columns_ > 0 ? static_cast<std::int32_t>(i) % columns_ : 0);
    if (old[i] != nullptr && r < rows_ && r < rows && c < columns) {
      grid[static_cast<std::size_t>(r * columns + c)] = old[i];
      old[i] = nullptr;
    }
  }
  // Components that moved to the new grid were set to null in old, so only the leftovers are
  // destroyed here.
  for (CUIListBoxItemBase* gone : old) DropSlot(gone);
  slotIndexOf_.clear();
  for (auto& cell : grid)
    if (cell == nullptr) cell = CreateItemComponent();
  slots_ = std::move(grid);
  Renumber();
  rows_ = rows;
  columns_ = columns;
  slotCount_ = rows * columns;
  if (selectedSlot_ >= slotCount_) selectedSlot_ = -1;
  Layout();
  UpdateScrollBar();
}

void CUIListBox::SetCellSize(std::int32_t width, std::int32_t height) {
  // Without uniform cells Layout steps by each slot's own size, so a common cell size is refused.
  if (!uniformCells_) return;
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == cellWidth_ && height == cellHeight_) return;
  cellWidth_ = width;
  cellHeight_ = height;
  Layout();
}

void CUIListBox::SetSpacing(std::int32_t gapX, std::int32_t gapY) {
  gapX = std::max(0, gapX);
  gapY = std::max(0, gapY);
  if (gapX == gapX_ && gapY == gapY_) return;
  gapX_ = gapX;
  gapY_ = gapY;
  Layout();
}

// Places the slots row by row, starting from the corner the anchor names: 1 and 3 run from the
// right, 2 and 3 from the bottom. With uniform cells 34 high and a gap of 2, rows counted from the
// top stand at y = 0, 36 and 72.
void CUIListBox::Layout() {
  const bool fromRight = anchor_ == 1 || anchor_ == 3;
  const bool fromBottom = anchor_ == 2 || anchor_ == 3;
  const std::int32_t startX = fromRight ? GetWidth() : 0;
  std::int32_t y = fromBottom ? GetHeight() : 0;
  std::int32_t lineHeight = cellHeight_;
  for (std::int32_t r = 0; r < rows_; ++r) {
    std::int32_t x = startX;
    for (std::int32_t c = 0; c < columns_; ++c) {
      const auto index = static_cast<std::size_t>(r * columns_ + c);
      // A null slot takes no space: x does not advance, so the next slot in the row closes up.
      if (index >= slots_.size() || slots_[index] == nullptr) continue;
      CUIListBoxItemBase* slot = slots_[index];
      slot->SetPosition(x, y, slot->GetDepth());
      const std::int32_t dx = gapX_ + (uniformCells_ ? cellWidth_ : slot->GetWidth());
      x += fromRight ? -dx : dx;
      // Without uniform cells the row step follows the tallest slot met so far and never falls
      // below cellHeight_.
      lineHeight = uniformCells_ ? cellHeight_ : std::max(lineHeight, slot->GetHeight());
    }
    y += fromBottom ? -(gapY_ + lineHeight) : gapY_ + lineHeight;
  }
}

// Hands every slot its data again, so it must follow a change to items_ or firstVisible_. With
// firstVisible_ at 3, slot 2 shows item 5. Slots past the end of the data are emptied and hidden.
void CUIListBox::RefreshItems() {
  for (std::int32_t k = 0; k < static_cast<std::int32_t>(slots_.size()); ++k) {
    CUIListBoxItemBase* slot = slots_[static_cast<std::size_t>(k)];
    if (slot == nullptr) continue;
    // The sum is made in 64 bits, so a large firstVisible_ cannot overflow before the range check.
    const std::int64_t index = static_cast<std::int64_t>(firstVisible_) + k;
    if (index >= 0 && index < static_cast<std::int64_t>(items_.size())) {
      slot->SetData(items_[static_cast<std::size_t>(index)].get());
      slot->SetVisible(1);
    } else {
      slot->SetData(nullptr);
      slot->SetVisible(0);
    }
  }
}

void CUIListBox::UpdateScrollBar() {
  if (scrollBar_ == nullptr) return;
  const std::int32_t extra = static_cast<std::int32_t>(items_.size()) - slotCount_;
  // The range is the number of rows that do not fit, rounded up. Ten items in seven slots of one
  // column give 3; five extra items in two columns give (5 + 1) / 2 = 3. It is 0 when everything
  // fits or no grid is set yet.
  scrollBar_->SetScrollRange(extra <= 0 || columns_ <= 0 ? 0 : (extra + columns_ - 1) / columns_);
}

// ---- data ----

void CUIListBox::AddItem(std::unique_ptr<UIParams> item) {
  if (!item) return;
  items_.push_back(std::move(item));
  UpdateScrollBar();
  RefreshItems();
}

void CUIListBox::RemoveItem(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(items_.size())) return;
  // This frees the dictionary, and later items move down by one. The selection stays on its slot:
  // with slot 2 selected at the top of the list, removing item 0 makes the former item 3 the
  // selected one.
  items_.erase(items_.begin() + index);
  UpdateScrollBar();
  RefreshItems();
}

void CUIListBox::ClearItems() {
  // The slots let go of the data before it is freed.
  for (CUIListBoxItemBase* slot : slots_)
    if (slot != nullptr) slot->SetData(nullptr);
  items_.clear();
  UpdateScrollBar();
  RefreshItems();
}

// Replaces the whole list and takes ownership of the entries; null entries are skipped. The slots
// are refreshed once at the end, not once per item as with repeated AddItem calls.
void CUIListBox::SetItems(std::vector<std::unique_ptr<UIParams>>& items) {
  ClearItems();
  for (auto& item : items)
    if (item) items_.push_back(std::move(item));
  items.clear();
  UpdateScrollBar();
  RefreshItems();
}

const UIParams* CUIListBox::GetItem(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(items_.size())) return nullptr;
  return items_[static_cast<std::size_t>(index)].get();
}

// Works out the item from the slot at the time of the call, so the answer changes with scrolling.
// The pointer belongs to the list box and ends with the item. It is null with no selection, or
// when the selected slot lies past the data.
const UIParams* CUIListBox::GetSelectedItem() const {
  if (selectedSlot_ < 0) return nullptr;
  return GetItem(firstVisible_ + selectedSlot_);
}

// ---- slots ----

CUIListBoxItemBase* CUIListBox::GetSlot(std::int32_t index) const {
  if (index < 0 || index >= slotCount_ || index >= static_cast<std::int32_t>(slots_.size())) return nullptr;
  return slots_[static_cast<std::size_t>(index)];
}

CUIListBoxItemBase* CUIListBox::GetSlot(std::int32_t row, std::int32_t column) const {
  // The column has to be checked by itself: in a grid of three columns, row 0, column 3 would
  // otherwise give index 3, which is row 1, column 0.
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return nullptr;
  return GetSlot(row * columns_ + column);
}

// Selects from code and skips the IsActive check made for clicks. The selection mode still
// applies, so in mode 1 a second call for the same slot clears it.
void CUIListBox::SelectSlot(std::int32_t index) {
  if (CUIListBoxItemBase* slot = GetSlot(index)) Select(index, slot);
}

void CUIListBox::AddSlot() {
  // Slots can be added one by one only without uniform cells, and only up to slotCapacity_.
  if (uniformCells_ || slotCount_ + 1 > slotCapacity_) return;
  CUIListBoxItemBase* slot = CreateItemComponent();
  slots_.push_back(slot);
  slotCount_ = static_cast<std::int32_t>(slots_.size());
  Renumber();
  Layout();
}

void CUIListBox::InsertSlot(std::int32_t index) {
  // Only places between two existing slots are accepted. Index 0 is refused, and adding at the end
  // is left to AddSlot.
  if (uniformCells_ || index <= 0 || index >= slotCount_ || slotCount_ + 1 > slotCapacity_) return;
  CUIListBoxItemBase* slot = CreateItemComponent();
  slots_.insert(slots_.begin() + index, slot);
  slotCount_ = static_cast<std::int32_t>(slots_.size());
  // Keeps the selection on the same component: with slot 3 selected, an insert at 2 moves it to 4.
  if (selectedSlot_ >= index) ++selectedSlot_;
  Renumber();
  Layout();
}

void CUIListBox::RemoveSlot(std::int32_t index) {
  if (uniformCells_ || index <= 0 || index >= slotCount_) return;
  // The pointer is saved before the erase, because DropSlot still needs it to destroy the
  // component.
  CUIListBoxItemBase* slot = slots_[static_cast<std::size_t>(index)];
  slots_.erase(slots_.begin() + index);
  DropSlot(slot);
  slotCount_ = static_cast<std::int32_t>(slots_.size());
  if (slots_.empty()) slots_.shrink_to_fit();
  // Removing the selected slot clears the selection; removing an earlier one moves the number down
  // with its component.
  if (selectedSlot_ == index) selectedSlot_ = -1;
  else if (selectedSlot_ > index) --selectedSlot_;
  Renumber();
  Layout();
}

void CUIListBox::SwapSlots(std::int32_t a, std::int32_t b) {
  if (a == b || GetSlot(a) == nullptr || GetSlot(b) == nullptr) return;
  CUIListBoxItemBase* sa = slots_[static_cast<std::size_t>(a)];
  CUIListBoxItemBase* sb = slots_[static_cast<std::size_t>(b)];
  std::swap(slots_[static_cast<std::size_t>(a)], slots_[static_cast<std::size_t>(b)]);
  Renumber();
  // The selection moves with the component, not with the place in the grid.
  if (selectedSlot_ == a) selectedSlot_ = b;
  else if (selectedSlot_ == b) selectedSlot_ = a;
  // Uniform cells are equal in size, so trading the two positions is enough. With different sizes
  // the neighbours shift too, and the whole grid is laid out again.
  if (uniformCells_) {
    const std::int32_t ax = sa->GetX(), ay = sa->GetY();
    sa->SetPosition(sb->GetX(), sb->GetY(), sa->GetDepth());
    sb->SetPosition(ax, ay, sb->GetDepth());
  } else {
    Layout();
  }
}

// ---- selection ----

bool CUIListBox::OnNotify(const UIEvent& event, CUIObject* source) {
  if (event.code == ui_event::kClick) {
    auto* item = dynamic_cast<CUIListBoxItemBase*>(source);
    // While the list is inactive a click changes nothing, but it is still reported as handled.
    if (CControlled::IsActive() && item != nullptr) {
      const auto it = slotIndexOf_.find(item);
      if (it != slotIndexOf_.end()) Select(it->second, item);
    }
    return true;
  }
  // Only the list's own bar may move the window; a scroll event from another child is left
  // unhandled.
  if (event.code == ui_event::kScrolled && source == scrollBar_) {
    if (CControlled::IsActive()) {
      firstVisible_ = event.Int(0);
      RefreshItems();
    }
    return true;
  }
  return false;
}

// Applies the selection mode to one slot. Mode 1 toggles, modes 2 to 4 ignore the request, and
// other values, 0 among them, keep a single slot selected that a second click does not clear.
void CUIListBox::Select(std::int32_t slot, CUIListBoxItemBase* item) {
  if (item == nullptr || slot < 0 || slot >= slotCount_) return;
  switch (selectionMode_) {
    case 1:
      selectedSlots_.clear();
      if (selectedSlot_ == slot) {
        item->SetSelected(0);
        item->OnSelect(0);
        selectedSlot_ = -1;
      } else {
        item->SetSelected(1);
        item->OnSelect(1);
        selectedSlot_ = slot;
        selectedSlots_.push_back(slot);
      }
      return;
    case 2:
    case 3:
    case 4:
      return;
    default:
      break;
  }
  if (selectedSlot_ == slot) return;
  // With nothing selected, selectedSlot_ is -1 and GetSlot returns null, so there is no earlier
  // slot to reset.
  if (CUIListBoxItemBase* earlier = GetSlot(selectedSlot_)) {
    earlier->SetSelected(0);
    earlier->OnSelect(0);
    selectedSlots_.erase(std::remove(selectedSlots_.begin(), selectedSlots_.end(), selectedSlot_),
                         selectedSlots_.end());
  }
  item->SetSelected(1);
  item->OnSelect(1);
  selectedSlot_ = slot;
  selectedSlots_.push_back(slot);
}

}  // namespace KMWnd
