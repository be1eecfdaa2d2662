#pragma once
// Lists of the widget kit: a ListOptionRecord binds rows (values, disabled flags, texts) to cell
// controls behind a window; cells report (cell, event, row value) to the record's callback and
// mark themselves in the owner's pressed-child code. Cell grids add a framed list area with grid
// lines and an optional vertical scroll bar; the mouse wheel over the area scrolls the list.
//
// A cell's row is its slot number plus the scroll position; a row at or past the row count is no
// row: the cell draws nothing and ignores the mouse. Records are owned by the window the cells
// are built behind and freed with it (or by the scene reset). Main thread only.

#include <cstdint>

#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/window_elements.h"

enum : std::int32_t { kListHoverOnly = 1, kListArraysNotOwned = 2 };

struct ListOptionRecord {
  std::int32_t flags = 0;
  std::int32_t listId = 0;
  std::int32_t cellsCreated = 0;
  std::int32_t* values = nullptr;     // null: the row number is the value
  std::uint8_t* disabled = nullptr;   // null: every row enabled
  char** texts = nullptr;             // null: no texts
  SceneObject* scrollBar = nullptr;
  std::int32_t rowCount = 0;
  std::int32_t sound = 0;             // click sound effect number
  ElementCallback callback = nullptr;
  SceneObject* firstCell = nullptr;
};

// A zeroed record entered into the clean-up registry (click sound by wave file name, may be null).
ListOptionRecord* Menu_CreateListData(std::int32_t listId, SceneObject* scrollBar, const char* soundName,
                                      std::int32_t hoverOnly, ElementCallback callback);
// Takes new row arrays (allocated with new[]; texts each with new[]) and the count; the bar's
// content length follows.
void Menu_SetListRows(ListOptionRecord* record, std::int32_t count, std::int32_t* values, std::uint8_t* disabled,
                      char** texts);
void Menu_DetachListArrays(ListOptionRecord* record);
void Menu_GetListRows(ListOptionRecord* record, std::int32_t** values, std::uint8_t** disabled, char*** texts);
ListOptionRecord* Menu_GetCellList(const SceneObject* cell);
std::int32_t Menu_GetListId(const ListOptionRecord* record);
// The row shown by a cell (-1 none) and its value (the row's value, or the row number).
std::int32_t Menu_GetCellRow(const SceneObject* cell);
std::int32_t Menu_GetCellValue(const SceneObject* cell);
std::int32_t Menu_IsCellPressed(SceneObject* cell);
std::int32_t Menu_AnyCellPressed(ListOptionRecord* record);
void Menu_WheelScrollList(SceneObject* owner, ListOptionRecord* record);
void Menu_GetGridCells(ListOptionRecord* record, SceneObject** first, SceneObject** last);

// Builders. Cells need a record with a callback.
SceneObject* Menu_AddListCell(SceneObject* owner, ListOptionRecord* record, std::int32_t width, std::int32_t height,
                              std::int32_t sprite, std::int32_t x, std::int32_t y);
void Menu_AddGridCells(SceneObject* owner, ListOptionRecord* record, std::int32_t rows, std::int32_t columns,
                       std::int32_t x, std::int32_t y, std::int32_t cellWidth, std::int32_t cellHeight,
                       std::int32_t pitchX, std::int32_t pitchY);
// columns x rows cells of cellWidth x cellHeight in a framed area at (x, y) with 1-pixel grid
// lines; with a scroll bar (step = columns, page = columns x rows) mirrored into *position.
// Out width = grid width + 19, out height = grid height + 3.
ListOptionRecord* Menu_AddCellGrid(SceneObject* owner, std::int32_t withScrollBar, std::int32_t* position,
                                   std::int32_t x, std::int32_t y, std::int32_t columns, std::int32_t rows,
                                   std::int32_t rowCount, std::int32_t listId, std::int32_t cellWidth,
                                   std::int32_t cellHeight, ElementCallback callback, AreaDrawFn draw,
                                   std::int32_t* outWidth, std::int32_t* outHeight);
// A sub-window over which the wheel scrolls the record's list; its draw pass calls `draw`.
SceneObject* Menu_AddListArea(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, ListOptionRecord* record, AreaDrawFn draw);
void Menu_DrawCellGrid(SceneObject* area, ListOptionRecord* record);

std::int32_t Menu_CellHandler(SceneObject* cell, std::int32_t event);
void Menu_CellProc(SceneObject* cell, std::int32_t flags);
void Menu_ListAreaProc(SceneObject* area, std::int32_t flags);
