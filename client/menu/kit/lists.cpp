// Lists, cells, grids and list areas of the widget kit (see lists.h).

#include "client/menu/kit/lists.h"

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace {

// Shows a long list of rows through a fixed set of cells. One ListOptionRecord holds the row
// arrays, the callback and the scroll bar, and each cell finds it through a stored handle. Every
// step Menu_CellProc places a cell and passes its input to Menu_CellHandler; drawing and clicks
// both end in Report, which calls the list's callback. The owner's active word names the current
// cell and is shared by hover, wheel and pressed tests. Create the record before its cells, and
// keep those cells next to each other in the object chain.
constexpr std::uint32_t kInputIdle = 0x800000u;  // client state: input idle, keep the hover mark
constexpr std::uint32_t kAreaClearBits = 0x3868000u;

// Frees arrays the list owns, which must therefore come from new[]. The texts are freed one by one
// up to rowCount, so that count must still belong to them. Arrays marked as not owned are left
// alone, pointers included.
void FreeRows(ListOptionRecord* r) {
  if (r->flags & kListArraysNotOwned) return;
  if (r->texts != nullptr) {
    for (std::int32_t i = 0; i < r->rowCount; ++i) delete[] r->texts[i];
  }
  delete[] r->texts;
  delete[] r->values;
  delete[] r->disabled;
  r->texts = nullptr;
  r->values = nullptr;
  r->disabled = nullptr;
}

// Joins the list id in the upper half with the cell's slot in the lower half: slot 5 of list 3
// gives 0x30005. The owner's active word holds the same code.
std::uint32_t CellCode(const SceneObject* cell) {
  return (Obj_GetIdHigh(cell) << 16) | (Obj_GetIdLow(cell) & 0xFFFFu);
}

// A cell without an owner takes input; otherwise the owner must be active, which is what blocks
// further events after a click.
bool OwnerTakesInput(const SceneObject* cell) {
  SceneObject* owner = Obj_GetParent(cell);
  return owner == nullptr || Obj_IsActive(owner) != 0;
}

bool RowDisabled(const ListOptionRecord* r, std::int32_t row) {
  return r != nullptr && r->disabled != nullptr && row >= 0 && row < r->rowCount && r->disabled[row] != 0;
}

// The common way to the list's callback for drawing and clicks. A cell with no row behind it, past
// the end of the data, has a negative row and is neither drawn nor clickable.
void Report(SceneObject* cell, std::int32_t event) {
  ListOptionRecord* r = Menu_GetCellList(cell);
  if (r == nullptr || r->callback == nullptr) return;
  if (Menu_GetCellRow(cell) < 0) return;
  r->callback(cell, event, Menu_GetCellValue(cell));
}

// Ends a press in both places where it was noted: the cell's own flag and the client's busy flag.
void Released(SceneObject* cell) {
  cell->stateFlags &= ~kElemPressed;
  App_ClearStateFlags(kUiBusyFlag);
}

}  // namespace

ListOptionRecord* Menu_CreateListData(std::int32_t listId, SceneObject* scrollBar, const char* soundName,
                                      std::int32_t hoverOnly, ElementCallback callback) {
  auto* r = new ListOptionRecord{};
  // Only 16 bits are kept, because the id shares one word with the cell's slot.
  r->listId = listId & 0xFFFF;
  r->scrollBar = scrollBar;
  r->callback = callback;
  r->flags = hoverOnly ? kListHoverOnly : 0;
  if (soundName != nullptr) {
    const std::int32_t n = Snd_FindEffect(soundName);
    // An effect that is not found is stored as 0, and the press handler plays only values above 0.
    r->sound = n > 0 ? n : 0;
  }
  Menu_RegisterUiRecord(r, kUiRecordList);
  return r;
}

// Frees the rows first, while the record can still tell whether it owns them, and takes the record
// out of the registry before deleting it.
void Menu_FreeListData(void* record) {
  if (record == nullptr) return;
  auto* r = static_cast<ListOptionRecord*>(record);
  FreeRows(r);
  Menu_UnregisterUiRecord(r);
  delete r;
}

// Hands the three arrays to the list, which frees them later unless Menu_DetachListArrays was
// called. Any of them may be null. Do not pass arrays the list already owns, since the old ones
// are freed before the new ones are stored.
void Menu_SetListRows(ListOptionRecord* r, std::int32_t count, std::int32_t* values, std::uint8_t* disabled,
                      char** texts) {
  if (r == nullptr) return;
  // Must come before rowCount changes, because the old count says how many texts to free.
  FreeRows(r);
  r->values = values;
  r->disabled = disabled;
  r->texts = texts;
  r->rowCount = count < 0 ? 0 : count;
  // Tells the bar the new length, so that its range fits the new rows.
  if (r->scrollBar != nullptr) Obj_SetScroll(r->scrollBar, r->rowCount, -1, 0, 0, 1);
}

void Menu_DetachListArrays(ListOptionRecord* r) {
  // Nothing here clears the flag again, so arrays set later also stay with the caller.
  if (r) r->flags |= kListArraysNotOwned;
}

// Returns the list's own arrays, not copies; the next Menu_SetListRows may free them.
void Menu_GetListRows(ListOptionRecord* r, std::int32_t** values, std::uint8_t** disabled, char*** texts) {
  if (r == nullptr) return;
  if (values) *values = r->values;
  if (disabled) *disabled = r->disabled;
  if (texts) *texts = r->texts;
}

// Checks the kind tag before reading the record, so other controls give null. The chain walks
// below rely on that to find the end of a list's cells.
ListOptionRecord* Menu_GetCellList(const SceneObject* cell) {
  if (cell == nullptr || Obj_GetKindTag(cell) != ElementKind_ListCell) return nullptr;
  return Menu_ControlRecord<ListOptionRecord>(cell, kUiRecordList);
}

std::int32_t Menu_GetListId(const ListOptionRecord* r) { return r ? r->listId : 0; }

std::int32_t Menu_GetCellRow(const SceneObject* cell) {
  if (cell == nullptr) return -1;
  return Obj_GetItemIndex(cell);
}

// Returns the row's entry in values, or the row number itself when the list has no values. With
// values {40, 50} row 1 gives 50, without them 1. A cell without a row or a list gives -1.
std::int32_t Menu_GetCellValue(const SceneObject* cell) {
  const std::int32_t row = Menu_GetCellRow(cell);
  const ListOptionRecord* r = Menu_GetCellList(cell);
  if (row < 0 || r == nullptr) return -1;
  if (r->values != nullptr && row < r->rowCount) return r->values[row];
  return row;
}

std::int32_t Menu_IsCellPressed(SceneObject* cell) {
  if (cell == nullptr || !Obj_IsActive(cell)) return 0;
  SceneObject* owner = Obj_GetParent(cell);
  std::int32_t* word = Obj_GetActiveWord(owner);
  if (word == nullptr) return 0;
  // Ignores bit 31, which the handler sets along with the code. Enter writes the word too, so a
  // cell under the mouse counts here even without a pressed button.
  return (static_cast<std::uint32_t>(*word) & 0x7FFFFFFFu) == CellCode(cell) ? 1 : 0;
}

std::int32_t Menu_AnyCellPressed(ListOptionRecord* r) {
  if (r == nullptr) return 0;
  SceneObject* c = r->firstCell;
  for (std::int32_t i = 0; c != nullptr && i < r->cellsCreated; ++i, c = c->next) {
    // The cells of a list stand together in the chain, so the first object of another kind or list
    // ends the search.
    if (Menu_GetCellList(c) != r) break;
    if (Menu_IsCellPressed(c)) return 1;
  }
  return 0;
}

// Finds the last cell by walking from the first until the chain leaves the list. Both results are
// null when the list has no cells.
void Menu_GetGridCells(ListOptionRecord* r, SceneObject** first, SceneObject** last) {
  SceneObject* f = r ? r->firstCell : nullptr;
  SceneObject* l = f;
  std::int32_t left = Obj_GetMaximum();  // scripts can relink objects: a looped chain ends too
  for (SceneObject* c = f; c != nullptr && left-- > 0; c = c->next) {
    if (Menu_GetCellList(c) != r) break;
    l = c;
  }
  if (first) *first = f;
  if (last) *last = l;
}

void Menu_WheelScrollList(SceneObject* owner, ListOptionRecord* r) {
  if (owner == nullptr || r == nullptr || r->firstCell == nullptr) return;
  std::int32_t* word = Obj_GetActiveWord(owner);
  // The lower half of the active word is the slot of the current cell, and 0xFFFF stands for none.
  const std::int32_t row = word ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*word) & 0xFFFFu) : 0xFFFF;
  Obj_ListWheelScroll(r->firstCell, row, r->scrollBar, &Menu_CellHandler);
}

std::int32_t Menu_CellHandler(SceneObject* cell, std::int32_t event) {
  if (cell == nullptr || !OwnerTakesInput(cell)) return 0;
  Menu_TraceElementEvent(cell, event);
  SceneObject* owner = Obj_GetParent(cell);
  std::int32_t* word = Obj_GetActiveWord(owner);
  ListOptionRecord* r = Menu_GetCellList(cell);
  // Bit 31 is added to the plain cell code, and comparisons mask it out again.
  const std::uint32_t code = 0x80000000u | CellCode(cell);
  switch (event) {
    case ElementEvent_Enter:
    case ElementEvent_Enter2:
      if (word) *word = static_cast<std::int32_t>(code);
      break;
    case ElementEvent_BackInside:
      if (word) *word = static_cast<std::int32_t>(code);
      cell->stateFlags |= kElemPressed;
      break;
    case ElementEvent_Leave:
    case ElementEvent_OutsidePressed:
      // The mark is removed only if it still names this cell, as another cell's Enter may already
      // have replaced it. Only the slot is cleared: 0x80030005 becomes 0x8003FFFF, which keeps the
      // list id. Lists without the hover flag keep their mark.
      if ((cell->stateFlags & kElemButtonLook) && word &&
          (static_cast<std::uint32_t>(*word) & 0x7FFFFFFFu) == (code & 0x7FFFFFFFu) &&
          !App_TestStateFlags(kInputIdle))
        *word = static_cast<std::int32_t>((static_cast<std::uint32_t>(*word) & 0xFFFF0000u) | 0xFFFFu);
      cell->stateFlags &= ~kElemPressed;
      break;
    case ElementEvent_Press:
      if (!Obj_IsActive(cell)) break;
      if (RowDisabled(r, Menu_GetCellRow(cell))) {
        // A disabled row swallows the press: no sound, no callback.
        Obj_ReleaseInput(cell, nullptr);
        break;
      }
      ClientStateFlags |= kUiBusyFlag;
      cell->stateFlags |= kElemPressed;
      if (r != nullptr && r->sound > 0) Snd_PlayEffect(r->sound, 0);
      break;
    case ElementEvent_Click:
    case ElementEvent_RightClick:
      // The owner is switched off before the callback runs, so no second cell event gets past
      // OwnerTakesInput until the owner is made active again.
      Obj_SetActive(owner, 0);
      Report(cell, event);
      Released(cell);
      break;
    case ElementEvent_ReleasedOutside:
      Released(cell);
      break;
    default:
      break;
  }
  return 0;
}

// Called for two purposes: flags of -1 asks the cell to draw, any other value runs its step.
void Menu_CellProc(SceneObject* cell, std::int32_t flags) {
  if (cell == nullptr) return;
  if (flags == -1) {
    Report(cell, ElementEvent_Draw);
    return;
  }
  // The draw flag is set only in the first step, which also updates the position before any
  // drawing is asked for.
  if (cell->stateFlags & kObjFirstFrame) {
    cell->stateFlags &= ~kObjFirstFrame;
    cell->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(cell, 0);
  Obj_ProcessItemButton(cell, &Menu_CellHandler);
  Obj_AddHitRect(cell);
}

SceneObject* Menu_AddListCell(SceneObject* owner, ListOptionRecord* r, std::int32_t width, std::int32_t height,
                              std::int32_t sprite, std::int32_t x, std::int32_t y) {
  // A list without a callback gets no cells, since they could neither draw nor report anything.
  if (owner == nullptr || r == nullptr || r->callback == nullptr) return nullptr;
  SceneObject* c = Menu_NewControl(owner, 0, &Menu_CellProc);
  if (c == nullptr) return nullptr;
  // The first cell is marked as the start of the chain and remembered, because every later walk
  // over the list begins there.
  if (r->firstCell == nullptr) {
    c->stateFlags |= kObjChainStart;
    r->firstCell = c;
  }
  Menu_SetUiRecordOwner(r, owner);
  Obj_SetKindTag(c, ElementKind_ListCell);
  const std::int32_t slot = r->cellsCreated++;
  const std::int32_t id = static_cast<std::int32_t>((static_cast<std::uint32_t>(r->listId) << 16) |
                                                    (static_cast<std::uint32_t>(slot) & 0xFFFFu));
  // With a scroll bar the cells follow its position and length. Without one they point at the
  // record's own rowCount, so a later Menu_SetListRows reaches them too, and the record must stay
  // in place while they exist.
  if (r->scrollBar != nullptr)
    Obj_SetControlData(c, id, 0, 0, Obj_GetResultSlot(r->scrollBar), 0, Obj_GetLengthWord(r->scrollBar));
  else
    Obj_SetControlData(c, id, 0, 0, nullptr, 0, &r->rowCount);
  ElementView view(c);
  view.setPos(x, y);
  view.sound() = r->sound;
  // The element has no fields of its own for these, so slideTarget carries the handle of the list
  // record and pressed the index of the callback.
  view.slideTarget() = Menu_UiRecordHandle(r);
  view.pressed() = Menu_CallbackIndex(r->callback);
  c->firstShapeId = sprite;
  c->shapeId = sprite;
  c->collideX1 = c->collideY1 = 0;
  c->collideX2 = width;
  c->collideY2 = height;
  Menu_SetPressMode(c, 2);
  if (r->flags & kListHoverOnly) c->stateFlags |= kElemButtonLook;
  Obj_SetActive(c, 1);
  Menu_UpdatePosition(c, 0);
  return c;
}

// Creates the cells row by row, which fixes their slots: with 3 columns, the cell in row 1 and
// column 2 gets slot 5. The pitch is the distance between cell origins and may exceed the cell
// size to leave a gap.
void Menu_AddGridCells(SceneObject* owner, ListOptionRecord* r, std::int32_t rows, std::int32_t columns,
                       std::int32_t x, std::int32_t y, std::int32_t cellWidth, std::int32_t cellHeight,
                       std::int32_t pitchX, std::int32_t pitchY) {
  for (std::int32_t row = 0; row < rows; ++row)
    for (std::int32_t col = 0; col < columns; ++col)
      Menu_AddListCell(owner, r, cellWidth, cellHeight, -1, x + col * pitchX, y + row * pitchY);
}

namespace {

// What an area needs besides its element. The list may be null, and is for a while in
// Menu_AddCellGrid.
struct AreaRecord {
  AreaDrawFn draw = nullptr;
  ListOptionRecord* list = nullptr;
};

AreaRecord* AreaOf(const SceneObject* area) {
  return Menu_ControlRecord<AreaRecord>(area);
}

}  // namespace

void Menu_ListAreaProc(SceneObject* area, std::int32_t flags) {
  if (area == nullptr) return;
  AreaRecord* a = AreaOf(area);
  if (flags == -1) {
    if (a != nullptr && a->draw != nullptr) a->draw(area, a->list);
    return;
  }
  if (area->stateFlags & kObjFirstFrame) {
    area->stateFlags &= ~kObjFirstFrame;
    area->stateFlags |= kObjDrawCall;
  }
  // Keeps the flags from before the clearing, because the wheel test below still needs the
  // mouse-over bit.
  const std::uint32_t s = area->stateFlags;
  area->stateFlags &= ~kAreaClearBits;
  Menu_UpdatePosition(area, 0);
  // Cells lie on top of the area and can take the mouse from it, so an active cell counts as well.
  // The active word may outlast the hover, hence the final test that the mouse really is over the
  // area.
  if (a != nullptr && a->list != nullptr && ((s & kElemMouseOver) || Menu_AnyCellPressed(a->list)) &&
      Menu_IsMouseOverElement(area))
    Menu_WheelScrollList(Obj_GetParent(area), a->list);
  Obj_AddHitRect(area);
}

SceneObject* Menu_AddListArea(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, ListOptionRecord* record, AreaDrawFn draw) {
  SceneObject* area = Menu_NewControl(owner, 0, &Menu_ListAreaProc);
  if (area == nullptr) return nullptr;
  ElementView view(area);
  view.setPos(x, y);
  // The record is created for the owner window, and the element keeps only its handle.
  view.slideTarget() = Menu_UiRecordHandle(Menu_NewWindowRecord(owner, AreaRecord{draw, record}));
  area->collideX2 = width;
  area->collideY2 = height;
  Obj_SetActive(area, 1);
  Menu_UpdatePosition(area, 0);
  return area;
}

void Menu_DrawCellGrid(SceneObject* area, ListOptionRecord* r) {
  if (area == nullptr) return;
  Menu_DrawElementFrame(area);
  std::int32_t ax = 0, ay = 0, aw = 0, ah = 0;
  Menu_GetRect(area, &ax, &ay, &aw, &ah);
  if (r == nullptr) return;
  if (r->scrollBar != nullptr) {
    const ShapeId bg = Shape_LookupName("Shape\\Menu\\ScrollBg01.SHP");
    if (bg >= 0) {
      DrawCommand d;
      d.flags = 0x01000000u;
      // Starts at the area's right side, where Menu_AddCellGrid puts the bar. The strip is 15 wide
      // and leaves out 16 pixels at the top and 15 at the bottom.
      d.x = ax + aw;
      d.y = ay + 16;
      d.plane = area->plane;
      d.clipX1 = ax + aw;
      d.clipY1 = ay + 16;
      d.clipX2 = ax + aw + 15;
      d.clipY2 = ay + ah - 15;
      d.shape = Shape_GetData(bg);
      if (d.shape) Gfx_AddDrawCommand(&d);
    }
  }
  SceneObject *first = nullptr, *last = nullptr;
  Menu_GetGridCells(r, &first, &last);
  if (first == nullptr || last == nullptr) return;
  std::int32_t fx, fy, fw, fh, lx, ly, lw, lh;
  Menu_GetRect(first, &fx, &fy, &fw, &fh);
  Menu_GetRect(last, &lx, &ly, &lw, &lh);
  // The far corner of the last cell bounds the grid, which assumes that the last cell created is
  // the one at the bottom right.
  const std::int32_t x2 = lx + lw, y2 = ly + lh;
  constexpr std::uint32_t kLine = 0x8410;
  // Vertical lines between columns, horizontal lines between rows: one pixel past each cell.
  std::int32_t left = Obj_GetMaximum();  // scripts can relink objects: a looped chain ends too
  for (SceneObject* c = first; c != nullptr && left-- > 0; c = c->next) {
    if (Menu_GetCellList(c) != r) break;
    std::int32_t cx, cy, cw, ch;
    Menu_GetRect(c, &cx, &cy, &cw, &ch);
    // Only cells of the first row draw vertical lines and only those of the first column
    // horizontal ones, so each line is drawn once. Three cells 20 wide, starting at 0, 21 and 42,
    // give lines at 20 and 41; at 62 the test against x2 fails.
    if (cy == fy && cx + cw < x2) Menu_FillBox(cx + cw, fy, cx + cw + 1, y2, area->plane, kLine, 0x51000000u);
    if (cx == fx && cy + ch < y2) Menu_FillBox(fx, cy + ch, x2, cy + ch + 1, area->plane, kLine, 0x51000000u);
    if (c == last) break;
  }
}

ListOptionRecord* Menu_AddCellGrid(SceneObject* owner, std::int32_t withScrollBar, std::int32_t* position,
                                   std::int32_t x, std::int32_t y, std::int32_t columns, std::int32_t rows,
                                   std::int32_t rowCount, std::int32_t listId, std::int32_t cellWidth,
                                   std::int32_t cellHeight, ElementCallback callback, AreaDrawFn draw,
                                   std::int32_t* outWidth, std::int32_t* outHeight) {
  if (owner == nullptr || callback == nullptr || columns <= 0 || rows <= 0) return nullptr;
  // Each cell has one extra pixel for the grid line: 4 columns of 24 make 100. The area adds 3,
  // and the cells start 2 pixels inside it.
  const std::int32_t width = columns * (cellWidth + 1), height = rows * (cellHeight + 1);
  // The list does not exist yet, so the area starts with null and is given the record further
  // down. Menu_DrawCellGrid draws only the frame while it is null.
  SceneObject* area = Menu_AddListArea(owner, x, y, width + 3, height + 3, nullptr,
                                       draw ? draw : &Menu_DrawCellGrid);
  SceneObject* bar = nullptr;
  // The cells read the scroll position through the bar's position variable; a caller that does
  // not keep one gets one owned by the window.
  if (withScrollBar && position == nullptr) position = Menu_NewWindowRecord(owner, std::int32_t{0});
  if (withScrollBar)
    bar = Menu_AddScrollBar(owner, columns, rowCount, columns * rows, position, height - 28, 0, 16, x + width + 3, y);
  ListOptionRecord* r = Menu_CreateListData(listId, bar, Text_GetWave(4), 1, callback);
  // Ties the record to the window at once, so this holds even if no cell can be created.
  Menu_SetUiRecordOwner(r, owner);
  // Without a values array the callback receives the row number as its value.
  Menu_SetListRows(r, rowCount, nullptr, nullptr, nullptr);
  if (area != nullptr) {
    if (AreaRecord* a = AreaOf(area)) a->list = r;
  }
  Menu_AddGridCells(owner, r, rows, columns, x + 2, y + 2, cellWidth, cellHeight, cellWidth + 1, cellHeight + 1);
  // Counts the area's 3 extra pixels and 16 for the scroll bar, whether or not a bar was
  // requested: a cell width of 100 in total reports 119.
  if (outWidth) *outWidth = width + 19;
  if (outHeight) *outHeight = height + 3;
  return r;
}
