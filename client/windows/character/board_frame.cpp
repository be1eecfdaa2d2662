// The board frame of menus 56 to 62 (see board_frame.h).

#include "client/windows/character/board_frame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/windows/character/boards.h"
#include "client/windows/character/status_messages.h"
#include "client/world/status_bar.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/shape_names.h"

namespace {

// Gives the boards one shared window shell and passes the parts that differ to each board's
// overrides. Board_BuildWindow puts a body on the background sprite; Build, Draw and OnPressed
// then do the common work and call BuildBoard, DrawBoard or OnBoardPressed. A board with a list
// calls AddList before SetRows, because the rows go into the list data that AddList creates. The
// filter boxes use a plain callback instead: it finds the board through the box's parent, draws
// from its filter and leaves the chosen id in the window's pressed field.
constexpr const char* kBoardBackground = "Shape\\Menu\\boardBG.SHP";
constexpr std::int32_t kBoardClose = 4, kBoardBack = 39, kBoardListId = 1;
constexpr std::int32_t kFilterAll = 21, kFilterFirst = 22, kFilterLast = 27;
constexpr std::int32_t kFilterBoxWidth = 21, kFilterBoxHeight = 20;

// The dynamic_cast gives null for a window whose body is no board, so callers test one result for
// both cases.
BoardFrame* BoardOf(SceneObject* window) {
  return window != nullptr ? dynamic_cast<BoardFrame*>(Menu_GetWindowBody(window)) : nullptr;
}

}  // namespace

// Filter 6 belongs to box 21, the others to box 22 + filter: filter 3 ticks box 25.
bool Win_Board_IsFilterChecked(std::int32_t id, std::int32_t filter) {
  return filter == 6 ? id == kFilterAll : id == kFilterFirst + filter;
}

// The filter boxes draw their frame, caption and tick themselves; in force mode only the three
// force boxes show, and a click on another box reselects the current force.
void Win_Board61_OnFilterBox(SceneObject* box, std::int32_t event, std::int32_t id) {
  SceneObject* owner = Obj_GetParent(box);
  BoardFrame* board = BoardOf(owner);
  if (board == nullptr) return;
  const bool force = board->FilterByForce();
  if (event == ElementEvent_Draw) {
    // Filter 6 has no box in force mode, so the first box to draw moves it to the first force.
    // This stands before the return below, so a box that shows nothing does it too.
    if (force && board->filter == 6) board->filter = 0;
    std::int32_t caption = 0;
    if (force) {
      if (id < kFilterFirst || id > kFilterFirst + 2) return;
      // Box 23 is captioned 20075 in force mode and 5000310 otherwise.
      caption = 20074 + (id - kFilterFirst);
    } else {
      caption = id == kFilterAll ? 20571 : 5000309 + (id - kFilterFirst);
    }
    Menu_DrawShapeFile(box, "Shape\\Menu\\checkBG.SHP", 0, 0, 0);
    // The captions stand on the window's dark face beside their boxes: light letters.
    Menu_DrawTextDefault(box, Text_GetName(caption), kFilterBoxWidth + 2, 0, 1000, kFilterBoxHeight, 2, 0, 1, 2,
                         kAlignLeft, 0);
    if (Win_Board_IsFilterChecked(id, board->filter)) Menu_DrawShapeFile(box, "Shape\\Menu\\check.SHP", 2, 2, 0);
    return;
  }
  if (event != ElementEvent_Click) return;
  const bool forceBox = id >= kFilterFirst && id <= kFilterFirst + 2;
  // The id goes to the owning window, not the box. In force mode with filter 1, a click on box 26
  // stores 23, the box already ticked.
  ElementView(owner).pressed() = force && !forceBox ? kFilterFirst + board->filter : id;
}

// Menu 57's boxes never filter by force: the same boxes.
void Win_Board57_OnFilterBox(SceneObject* box, std::int32_t event, std::int32_t id) {
  Win_Board61_OnFilterBox(box, event, id);
}

void BoardFrame::Build(WindowRef& w) {
  w.Add({.x = 446, .y = 36, .id = kBoardClose, .shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP"), .frames = 1,
         .soundId = 4});
  BuildBoard(w);
  // Added after the board's own controls; a backY of 0 leaves the button out, as menu 56 does.
  if (shape_.backY != 0)
    w.Add({.x = 372, .y = shape_.backY, .id = kBoardBack, .shape = Shape_LookupName("Shape\\Menu\\Btn05_1.SHP"),
           .frames = 0, .soundId = 4, .textId = 20392});
}

void BoardFrame::Draw(WindowRef& w) {
  if (shape_.title != 0) w.Text(Text_GetName(shape_.title), 142, 7, 188, 28, 0, 9);
  DrawBoard(w);
}

void BoardFrame::OnFrame(WindowRef& w) {
  // The wheel rectangle is relative to the window, hence the added window position. A board
  // without a list, or with a zero width rectangle, ignores the wheel.
  const BoardRect& r = shape_.wheel;
  if (list_ != nullptr && r.width > 0 && Menu_IsMouseInRect(w.x() + r.x, w.y() + r.y, r.width, r.height))
    Menu_WheelScrollList(w.object(), list_);
}

// Id 4 never reaches OnBoardPressed, and 39 does so only on a board without a back button, so a
// board's own controls must not use them.
void BoardFrame::OnPressed(WindowRef& w, std::int32_t id) {
  if (id == kBoardClose) {
    Menu_Close(shape_.menu);
  } else if (id == kBoardBack && shape_.backY != 0) {
    Menu_Close(shape_.menu);
    Menu_Open(MenuId_NpcOptionBoard, nullptr);
  } else {
    OnBoardPressed(w, id);
  }
}

void BoardFrame::AddFilterRow(WindowRef& w) {
  // Boxes 22 to 27 run from x 39 to x 369 in steps of 66.
  for (std::int32_t id = kFilterFirst; id <= kFilterLast; ++id)
    w.Add({.x = 39 + 66 * (id - kFilterFirst), .y = 54, .width = kFilterBoxWidth, .height = kFilterBoxHeight,
           .id = id, .callback = &Win_Board61_OnFilterBox, .soundId = 4});
  w.Add({.x = 39, .y = 79, .width = kFilterBoxWidth, .height = kFilterBoxHeight, .id = kFilterAll,
         .callback = &Win_Board61_OnFilterBox, .soundId = 4});
}

// The bar is made first because the list data takes it, and the cells take the list. The bar is
// given the address of position, so scrolling and SetRows work on the same number.
void BoardFrame::AddList(WindowRef& w, const BoardListPlace& p) {
  page_ = p.page;
  bar_ = Menu_AddScrollBar(w.object(), 1, p.content, p.page, &position, p.track, 0, 16, p.barX, p.barY);
  list_ = Menu_CreateListData(kBoardListId, bar_, nullptr, 0, &Menu_DriverCellCallback);
  Menu_AddGridCells(w.object(), list_, p.cells, 1, p.cellX, p.cellY, p.cellWidth, p.cellHeight, p.cellWidth, p.pitch);
}

void BoardFrame::SetRows(std::span<const std::int32_t> values, bool disabled) {
  if (list_ == nullptr) return;
  const auto n = static_cast<std::int32_t>(values.size());
  // The copies are not freed here; they go to the list with Menu_SetListRows. No rows means null
  // arrays and a count of 0.
  std::int32_t* rows = n > 0 ? new std::int32_t[values.size()] : nullptr;
  if (n > 0) std::copy(values.begin(), values.end(), rows);
  std::uint8_t* off = nullptr;
  if (disabled && n > 0) {
    // One byte per row, all set to 1; without `disabled` the list gets null instead.
    off = new std::uint8_t[values.size()];
    std::memset(off, 1, values.size());
  }
  Menu_SetListRows(list_, n, rows, off, nullptr);
  // With a page of 10, position 20 becomes 15 for 25 rows and 0 for 4 rows.
  position = std::clamp(position, 0, std::max(0, n - page_));
}

// A view on the list's own array, not a copy: Win_ArenaList_SortRows reorders the rows through it.
// Take a new view after SetRows, which puts another array in place.
std::span<std::int32_t> BoardFrame::Rows() {
  if (list_ == nullptr || list_->values == nullptr || list_->rowCount <= 0) return {};
  return {list_->values, static_cast<std::size_t>(list_->rowCount)};
}

SceneObject* Board_BuildWindow(std::unique_ptr<BoardFrame> body) {
  // These sizes stand unless Menu_ShapeSize overwrites them.
  std::int32_t width = 476, height = 520;
  Menu_ShapeSize(kBoardBackground, &width, &height);
  const WindowLayout layout{.x = 10, .y = 45, .width = width, .height = height, .plane = 396, .framed = false};
  SceneObject* w = Trade_BuildWindow(layout, std::move(body));
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName(kBoardBackground);
  return w;
}

BoardFrame* Board_OpenBody(std::int32_t menu) {
  SceneObject* w = Menu_Get(menu);
  // A window that is already closing counts as not open, so nobody fills rows into it.
  if (w == nullptr || ElementView(w).lifeState() >= MenuWindow_Closing) return nullptr;
  BoardFrame* b = BoardOf(w);
  return b != nullptr && b->shape().menu == menu ? b : nullptr;
}

SceneObject* Board_AddHeader(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                             std::int32_t height, std::int32_t textId) {
  return w.Add({.x = x, .y = y, .width = width, .height = height, .id = id, .soundId = 4, .textId = textId});
}

void Board_CellText(SceneObject* cell, const char* text, std::int32_t x, std::int32_t width, std::uint32_t colour,
                    std::int32_t font) {
  if (text == nullptr) return;
  const std::int32_t height = cell->collideY2 - cell->collideY1;
  Menu_DrawTextDefault(cell, text, x, 0, width, height, font, 0, colour, 2, kAlignCentre, 0);
}

void Board_CellClicked(WindowRef& w, const char* name) {
  Obj_SetActive(w.object(), 1);
  if (name != nullptr && name[0] != '\0') Win_StatusBar_SetChatInputPrefixed(name);
}

void Board_SendWord(std::uint16_t code, std::uint32_t value, bool serial0) {
  std::uint8_t m[4];
  StoreLe32(m, value);
  // With `serial0` no number is drawn from Net_NextSerial, so the sequence does not advance.
  Win_Base_Send(code, serial0 ? 0 : Net_NextSerial(), m, sizeof m);
}
