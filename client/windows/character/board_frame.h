#pragma once
// The board frame menus 56 to 62 share: a trade window on "Shape\Menu\boardBG.SHP" at (10, 45)
// with the close button (4), the back button (39, to menu 56) of the list boards, the title,
// one scrolled list with its wheel rectangle, and the filter row of menus 57 and 61. A board
// states only its own controls, drawing and pressed ids:
//
//   struct RankingBoard : BoardFrame {
//     RankingBoard() : BoardFrame({.menu = 59, .title = 20601, .backY = 464, .wheel = {64, 104, 327, 338}}) {}
//     void BuildBoard(WindowRef& w) override { AddList(w, {...}); SetRows(rows); }
//     void DrawCell(WindowRef& w, SceneObject* cell, std::int32_t, std::int32_t row) override { ... }
//   };
//   void* Open(void*) { return Board_OpenWindow<RankingBoard>(); }
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>

#include "client/windows/trade/trade_kit.h"

struct ListOptionRecord;

struct BoardRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

struct BoardShape {
  std::int32_t menu = 0;
  std::int32_t title = 0;   // text id drawn at (142, 7)
  std::int32_t backY = 0;   // 0: no back button
  BoardRect wheel;          // the wheel scrolls the list while the mouse is inside
};

struct BoardListPlace {
  std::int32_t barX = 0, barY = 0, page = 0, track = 0, content = 0;
  std::int32_t cellX = 0, cellY = 0, cells = 0, cellWidth = 0, cellHeight = 0, pitch = 0;
};

class BoardFrame : public TradeWindow {
 public:
  explicit BoardFrame(const BoardShape& shape) : TradeWindow({.drag = true}), shape_(shape) {}
  const BoardShape& shape() const { return shape_; }

  void Build(WindowRef& w) final;
  void Draw(WindowRef& w) final;
  void OnFrame(WindowRef& w) override;
  void OnPressed(WindowRef& w, std::int32_t id) final;

  // The board's own part of each.
  virtual void BuildBoard(WindowRef&) {}
  virtual void DrawBoard(WindowRef&) {}
  virtual void OnBoardPressed(WindowRef&, std::int32_t /*id*/) {}

  // The filter row (menus 57 and 61): the current filter (0..5 jobs, 6 all), whether the row
  // filters by force, and the captions of the boxes.
  std::int32_t filter = 6;
  virtual bool FilterByForce() const { return false; }
  // Boxes 22..27 at (39 + 66k, 54) and 21 at (39, 79), 21 x 20, drawn by the row's callback.
  void AddFilterRow(WindowRef& w);

  // The one list of the board: its scroll bar and its cells (list id 1).
  void AddList(WindowRef& w, const BoardListPlace& place);
  // Replaces the rows (values copied); the scroll position is kept inside the new length.
  void SetRows(std::span<const std::int32_t> values, bool disabled = false);
  std::span<std::int32_t> Rows();
  ListOptionRecord* list() const { return list_; }
  std::int32_t position = 0;

 private:
  BoardShape shape_;
  ListOptionRecord* list_ = nullptr;
  SceneObject* bar_ = nullptr;
  std::int32_t page_ = 0;
};

// Opens a board body in the frame; the window or null.
SceneObject* Board_BuildWindow(std::unique_ptr<BoardFrame> body);
template <class Body, class... Args>
SceneObject* Board_OpenWindow(Args&&... args) {
  return Board_BuildWindow(std::make_unique<Body>(std::forward<Args>(args)...));
}
// The open board of a menu (null when it is not open or not a board).
BoardFrame* Board_OpenBody(std::int32_t menu);
// A header button of no sprite (id, x, y, w x h) captioned by text id.
SceneObject* Board_AddHeader(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, std::int32_t textId);
// Text in a cell, y 0 with the cell's height, font 1, centred.
void Board_CellText(SceneObject* cell, const char* text, std::int32_t x, std::int32_t width, std::uint32_t colour,
                    std::int32_t font = 1);
// A click on a cell: the window takes input again and, for a name, the chat input gets it.
void Board_CellClicked(WindowRef& w, const char* name);
// The filter row's boxes: menu 57's and menu 61's (the same boxes; in menu 61's force mode only
// boxes 22 to 24 show and the others reselect the current force). Whether a box is the ticked one.
void Win_Board57_OnFilterBox(SceneObject* box, std::int32_t event, std::int32_t id);
void Win_Board61_OnFilterBox(SceneObject* box, std::int32_t event, std::int32_t id);
bool Win_Board_IsFilterChecked(std::int32_t id, std::int32_t filter);
// The requests of 4 bytes the boards send (serial from the message layer unless `serial0`).
void Board_SendWord(std::uint16_t code, std::uint32_t value, bool serial0 = false);
