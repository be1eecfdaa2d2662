#pragma once
// Framed V38 bases: SmallBaseMenu (frame sprite, title caption, close button; one call,
// BuildFrame, from the window's OnCreate), SmallBaseMenuTab (the same with a bar of two tabs),
// and MenuListItem, the base of the rows a MenuList makes through its row factory. A row is
// bound to one entry of the list's data and reports its click to the list.
//
// A framed window with a list of rows is a declaration plus its behaviour:
//
//   struct FriendRow : V38::MenuListItem {              // one row: what it shows
//     const Friend* entry = nullptr;
//     void SetEntry(const void* const* data, std::int32_t index) override {
//       entry = static_cast<const Friend*>(*data) + index;
//     }
//     void ClearEntry() override { entry = nullptr; }
//     std::int32_t Draw(std::uint32_t) override { ... draw entry->name over object() ...; return 1; }
//   };
//   class FriendMenu : public V38::SmallBaseMenuTab {
//     V38::MenuList* list = V38::Make<V38::MenuList>();
//     std::int32_t OnCreate() override {
//       SmallBaseMenuTab::OnCreate();
//       list->SetLayout(&V38::MakeRow<FriendRow>, nullptr, nullptr, nullptr, 20, 80, 0, 24, 1, 8);
//       list->Attach(this);
//       list->Show(0, 0);
//       RegisterChildWindow(list, Click(&FriendMenu::OnRow));   // event 0, value = entry index
//       list->SetRows(friends, count, 0);
//       return 1;
//     }
//     std::int32_t OnRow(std::uint32_t) { Select(event().value); return 1; }
//   };
// Main thread only.

#include <cstdint>

#include "client/menu/kit/v38_window.h"

namespace V38 {

class SmallBaseMenu : public MenuMsgMapping {
 public:
  SmallBaseMenu();
  std::int32_t Draw(std::uint32_t flags) override;
  // Frame sprite ("010Base2" wide, "011Frm" narrow) sized to the window, the close button (id 0)
  // at (355 wide / 262 narrow, 35) with `close` as its click handler (null: CloseHandler), the
  // title at (100 wide / 50 narrow, 7), 182 x 28, font 0, colour 9. Returns 1.
  virtual std::int32_t BuildFrame(ClickHandler close = nullptr);

  MenuLabel title;
  SceneObject* closeButton = nullptr;
  std::int32_t wideFrame = 0;
};

class SmallBaseMenuTab : public SmallBaseMenu {
 public:
  SmallBaseMenuTab();
  // Frame, the two tab cells at (19, 43) (left selected), their captions; draggable.
  std::int32_t OnCreate() override;
  void SelectTab(bool right);
  std::int32_t OnTabClick(std::uint32_t flags);
  std::int32_t IsRightTab() const;
  std::int32_t DrawTabCaptions(SceneObject* element, std::int32_t event, std::int32_t value);

  MenuLabel rightCaption;
  MenuLabel leftCaption;
  SceneObject* rightTab = nullptr;
  SceneObject* leftTab = nullptr;
};

class MenuListItem : public MenuMsgMapping {
 public:
  // Enables the row and its children; a left click posts (none, 0, index, this) to the parent.
  // Subclasses that override it call it first.
  std::int32_t OnFrame(std::uint32_t flags) override;
  // The row now shows entry `index` of the data *data points at.
  virtual void SetEntry(const void* const* data, std::int32_t index) = 0;
  // The row is a filler cell past the end of the data.
  virtual void ClearEntry() = 0;

  std::int32_t rowIndex = -1;  // -1 never bound, -2 filler, else the entry index
  const void* const* dataRef = nullptr;
};

// A row factory for MenuList::SetLayout: a new row of type R in the arena.
template <class R>
MenuListItem* MakeRow(void*) {
  return Make<R>();
}

}  // namespace V38
