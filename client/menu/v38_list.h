#pragma once
// The V38 list and its vertical scroll bar. A MenuList is a grid of rows (MenuListItem, made by
// a row factory at build) bound to the entries of the caller's data as the list scrolls; it makes
// its own MenuVScrlBar, whose arrows move one step at once and, held for more than 30 frames,
// one step every frame; the thumb follows a drag and each wheel notch over the list moves three
// steps. Rows rebind only when the position changed. See framed_menus.h for a window built on
// them. Main thread only.

#include <cstdint>
#include <vector>

#include "client/menu/kit/framed_menus.h"

namespace V38 {

class MenuVScrlBar : public MenuMsgMapping {
 public:
  MenuVScrlBar();
  void Init(const char* up, const char* body, const char* cap, const char* down, std::int32_t track,
            std::int32_t content, std::int32_t position, std::int32_t step);
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  // Lengths in pixels; the track and content setters take the length with the arrows (two
  // arrow heights come off). Every setter normalises.
  std::int32_t Normalise();
  void SetTrackLength(std::int32_t length);
  void SetContentLength(std::int32_t length);
  void SetPosition(std::int32_t position);
  void SetStep(std::int32_t step);
  void ScrollDown();
  void ScrollUp();
  void Layout();
  std::int32_t DrawThumb(SceneObject* thumb, std::int32_t event, std::int32_t value);

  SceneObject* upButton = nullptr;
  SceneObject* thumbButton = nullptr;
  SceneObject* downButton = nullptr;
  std::int32_t track = 100, content = 300, position = 0, step = 5;
  std::int32_t upShape = -1, bodyShape = -1, capShape = -1, downShape = -1;
  std::int32_t backgroundShape = -1;
  std::int32_t arrowWidth = 0, arrowHeight = 0;
  std::int32_t dragX = -1, dragY = -1, stepCount = 0, holdFrames = 0, dragging = 0;

 private:
  SceneObject* BusyControl() const;
  float ThumbLength() const;
};

class MenuList : public MenuMsgMapping {
 public:
  using RowFactory = MenuListItem* (*)(void* context);
  using FillFn = void (*)(MenuListItem* row, const void* const* data, std::int32_t index);
  using ClearFn = void (*)(MenuListItem* row);

  MenuList() = default;
  // Before Show. Null fill / clear take DefaultFill / DefaultClear.
  void SetLayout(RowFactory factory, void* context, FillFn fill, ClearFn clear, std::int32_t originX,
                 std::int32_t originY, std::int32_t pitchX, std::int32_t pitchY, std::int32_t columns,
                 std::int32_t rows);
  std::int32_t OnCreate() override;
  std::int32_t OnFrame(std::uint32_t flags) override;
  // The data the rows read, its entry count and the rows the bar covers (at least count).
  void SetRows(const void* data, std::int32_t count, std::int32_t extent);
  void Refresh() { lastShown = -1; }
  void ScrollDown();
  void ScrollUp();
  std::int32_t ForwardItemEvent(std::uint32_t flags);

  static void DefaultFill(MenuListItem* row, const void* const* data, std::int32_t index);
  static void DefaultClear(MenuListItem* row);

  // The rows in creation order (grid row by grid row).
  const std::vector<MenuListItem*>& rows() const { return rows_; }
  MenuVScrlBar* bar() const { return bar_; }

  RowFactory factory = nullptr;
  void* factoryContext = nullptr;
  std::int32_t comparator = 0;
  FillFn fill = &DefaultFill;
  ClearFn clear = &DefaultClear;
  std::int32_t columns = 0, rowsShown = 0, pitchX = 0, pitchY = 0, originX = 0, originY = 0;
  std::int32_t lastShown = -1;
  const void* data = nullptr;
  std::int32_t count = 0, extent = 0;
  std::vector<std::int32_t> order;  // entry index shown at each place of the list

 private:
  std::vector<MenuListItem*> rows_;
  MenuVScrlBar* bar_ = nullptr;
};

}  // namespace V38
