#pragma once
// The container widgets of the form toolkit: hList, a grid of row widgets (hListItem) over an
// array of 32-bit row values, scrolled by an hScroll; hScroll, the engine's scroll bar with
// mouse-wheel scrolling over an area of the form; hTag, a strip of tabs, each its own button,
// that tells its form which tab was chosen (kFormTabChosen). A feature form derives its rows from
// hListItem and takes `hListOf<Row>` as its list, which makes rows of that class. Rows and bars
// are children of the form (made by the list); the scroll registry entry goes with its bar's
// destructor. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "client/forms/form_widgets.h"

class hScroll;
class hListItem;

class hList : public hObject {
 public:
  explicit hList(hObject* parent);
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  virtual void OnItemClick(std::int32_t /*row*/) {}
  virtual void OnItemSecondClick(std::int32_t /*row*/) {}
  virtual void PaintBackground();
  // Overwrites the value at index inside the array and answers index; any other index appends
  // and answers the new last index.
  virtual std::int32_t SetRowData(std::int32_t index, std::int32_t value);
  virtual hListItem* CreateItem();
  virtual void ClearRows() { rows.clear(); }

  void SetBackground(std::int32_t x, std::int32_t y, const char* shapeFile, std::int32_t clipWidth,
                     std::int32_t clipHeight);
  void CreateScroll(std::int32_t x, std::int32_t y, std::int32_t length, std::int32_t columns, std::int32_t dataCells,
                    std::int32_t visibleCells);
  void CreateCells(std::int32_t x, std::int32_t y, std::int32_t cellWidth, std::int32_t cellHeight);
  void SetRowCount(std::int32_t n);
  // The scroll position in rows (0 without a bar).
  std::int32_t Position() const;

  std::int32_t x = 0, y = 0;
  std::int32_t clipWidth = 0, clipHeight = 0;
  std::vector<std::int32_t> rows;
  std::int32_t columns = 1, visibleCells = 0, dataCells = 0;
  std::int32_t cellWidth = 0, cellHeight = 0;
  hScroll* scroll = nullptr;
  std::int32_t background = -1;
  std::uint8_t clickable = 1;
};

class hListItem : public hText {
 public:
  explicit hListItem(hObject* parent) : hText(parent) {}
  void OnClick() override;
  void OnSecondClick() override;
  void Draw() override;
  virtual void OnPlaced() {}
  // The index of the row value this cell shows (scroll position x columns + cell index).
  std::int32_t GetRow() const;
  hList* list = nullptr;
  std::int32_t cell = 0;
};

// A list whose rows are of class Row (derived from hListItem).
template <class Row>
class hListOf : public hList {
 public:
  using hList::hList;
  hListItem* CreateItem() override { return new Row(parent()); }
};

class hScroll : public hObject {
 public:
  explicit hScroll(hObject* parent);
  ~hScroll() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  virtual void Paint();
  // Hooks of the bar's events 4, 5, 6, 2, 3 and 1.
  virtual void OnEvent4() {}
  virtual void OnEvent5() {}
  virtual void OnEvent6() {}
  virtual void OnEvent2() {}
  virtual void OnEvent3() {}
  virtual void OnEvent1() {}

  SceneObject* Create(std::int32_t x, std::int32_t y, std::int32_t length, std::int32_t contentRows, bool horizontal,
                      std::int32_t pageRows);
  void SetPosition(std::int32_t position);
  void SetLength(std::int32_t n);
  std::int32_t GetLength();
  void SetPos(std::int32_t x, std::int32_t y);
  void GetPos(std::int32_t* x, std::int32_t* y);
  void Show(bool on);
  void SetWheelArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  // One wheel movement over the area (the list uses it for its grid area too).
  void Wheel();

  std::int32_t position = 0;
  std::int32_t paintDelay = 3;
  std::int32_t wheelX = 0, wheelY = 0, wheelWidth = 0, wheelHeight = 0;
  std::int32_t step = 1, page = 1;

 private:
  std::int32_t planes_[4] = {};
};

struct TagEntry {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  std::string caption;
  std::int32_t shape = -1;
  hButton* button = nullptr;
};

class hTag : public hObject {
 public:
  explicit hTag(hObject* parent);
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  virtual void Paint();
  void SetPos(std::int32_t x_, std::int32_t y_) {
    x = x_;
    y = y_;
  }
  void AddTab(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const char* caption,
              const char* shapeFile);
  void SetTabCaption(std::size_t index, const char* caption);

  std::vector<TagEntry> tabs;
  std::int32_t x = 0, y = 0;
  std::int32_t selected = 0;
};

// The engine's callback of form scroll bars.
std::int32_t Scroll_ElementProc(SceneObject* element, std::int32_t event);
std::size_t Form_ScrollEntries();
