// Form lists, scroll bars and tab strips (see form_lists.h).

#include "client/forms/form_lists.h"

#include <algorithm>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/window_elements.h"
#include "client/script/script_host.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/text_layout.h"
#include "client/world/pulse.h"
#include "engine/objects/control_fields.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows data through a fixed set of row widgets, a scroll bar and a tab strip. The rows of an
// `hList` stay in place; scrolling only changes which data row each one stands for, worked out
// from the bar's position. Engine events reach a bar through `Scroll_ElementProc`, and wheel
// movement arrives as mouse-over messages that end in `hScroll::Wheel`. Set up a list in the order
// `SetBackground`, `CreateScroll`, `CreateCells`, since each step uses fields set before it. An
// `hTag` receives its buttons' messages and reports the chosen tab to its parent.
constexpr std::uint32_t kListClipFlag = 0x1000000u;
constexpr std::uint32_t kRowFill = 0x41000000u;
// Each number is the first of four in a row: bar, thumb, back arrow, forward arrow. The vertical
// set is 120 to 123, the horizontal one 131 to 134.
constexpr std::int32_t kVerticalBarDefinition = 120, kHorizontalBarDefinition = 131;

ElementRegistry<hScroll>& Scrolls() {
  static ElementRegistry<hScroll> r;
  return r;
}

}  // namespace

// ---- hList ----

hList::hList(hObject* parent) : hObject(parent) { kind = kFormKindList; }

// This origin is added to the bar and the cells when they are made, so moving it later does not
// move them.
void hList::SetBackground(std::int32_t x_, std::int32_t y_, const char* shapeFile, std::int32_t w, std::int32_t h) {
  x = x_;
  y = y_;
  background = shapeFile != nullptr ? Shape_FindByName(shapeFile) : -1;
  clipWidth = w;
  clipHeight = h;
}

void hList::CreateScroll(std::int32_t sx, std::int32_t sy, std::int32_t length, std::int32_t columns_,
                         std::int32_t dataCells_, std::int32_t visibleCells_) {
  // At least one column, because the row counts below are divided by it.
  columns = std::max(1, columns_);
  dataCells = std::max(0, dataCells_);
  visibleCells = std::max(0, visibleCells_);
  // The bar is a child of the list's parent, not of the list, which only keeps a pointer to it.
  scroll = new hScroll(parent());
  // The bar counts rows, not cells: 50 data cells, 10 visible, in 2 columns give a length of 25
  // and a page of 5.
  scroll->Create(x + sx, y + sy, length, dataCells / columns, false, visibleCells / columns);
}

void hList::CreateCells(std::int32_t cx, std::int32_t cy, std::int32_t w, std::int32_t h) {
  rows.clear();
  rows.reserve(static_cast<std::size_t>(dataCells));
  cellWidth = w;
  cellHeight = h;
  for (std::int32_t i = 0; i < visibleCells; ++i) {
    hListItem* row = CreateItem();
    if (row == nullptr) continue;
    // Cells fill left to right, then down: with 2 columns of 100 x 20, cell 3 lies 100 right of
    // and 20 below the first.
    row->Create(x + cx + w * (i % columns), y + cy + h * (i / columns), w, h);
    // Runs before `cell` and `list` are set, so an override cannot use `GetRow` yet.
    row->OnPlaced();
    row->cell = i;
    row->list = this;
  }
}

// Takes rows of the bar, not cells; a list with several columns has to divide first. The stored
// row data is not touched.
void hList::SetRowCount(std::int32_t n) {
  if (scroll != nullptr) scroll->SetLength(n);
}

std::int32_t hList::Position() const { return scroll != nullptr ? scroll->position : 0; }

// An index outside the stored rows appends and returns the real place: index 7 with 3 rows stored
// gives 3.
std::int32_t hList::SetRowData(std::int32_t index, std::int32_t value) {
  if (index >= 0 && index < static_cast<std::int32_t>(rows.size())) {
    rows[static_cast<std::size_t>(index)] = value;
    return index;
  }
  rows.push_back(value);
  return static_cast<std::int32_t>(rows.size()) - 1;
}

hListItem* hList::CreateItem() { return new hListItem(parent()); }

void hList::PaintBackground() {
  SceneObject* w = HostWindow();
  if (w == nullptr || background < 0) return;
  const std::int32_t sx = w->x + x, sy = w->y + y;
  // The clip rectangle is passed as two screen corners; a zero width or height draws the picture
  // whole.
  if (clipWidth != 0 && clipHeight != 0)
    Native_DrawSprite(kListClipFlag, sx, sy, background, w->plane, 0, 0, 0, sx, sy, sx + clipWidth, sy + clipHeight);
  else
    Native_DrawSprite(0, sx, sy, background, w->plane, 0, 0, 0, 0, 0, 0, 0);
}

void hList::OnMessage(hObject*, std::uint32_t message, std::intptr_t, std::intptr_t) {
  if (message == kFormPaint) {
    PaintBackground();
    // The form's paint request does not go to scroll bars, so the list paints its own bar.
    if (scroll != nullptr) scroll->Paint();
  } else if (message == kFormMouseOver && scroll != nullptr) {
    SceneObject* w = HostWindow();
    if (w == nullptr) return;
    const std::int32_t gx = w->x + x, gy = w->y + y;
    // Height of the visible rows: 10 cells in 2 columns of height 20 give 100.
    const std::int32_t gh = (visibleCells / std::max(1, columns)) * cellHeight;
    if (Menu_IsMouseInRect(gx, gy, columns * cellWidth, gh)) scroll->Wheel();
  }
}

// ---- hListItem ----

std::int32_t hListItem::GetRow() const {
  const std::int32_t position = list != nullptr ? list->Position() : 0;
  const std::int32_t columns = list != nullptr ? list->columns : 1;
  // At bar position 3 with 2 columns, cell 1 stands for data row 7. The result is not checked
  // against the number of data rows.
  return position * columns + cell;
}

void hListItem::OnClick() {
  if (list == nullptr || !list->clickable) return;
  // The list hears of the click before the owner does. The message to the owner carries no row
  // number, but its sender is this row, whose `GetRow` gives it.
  list->OnItemClick(GetRow());
  if (owner != nullptr) owner->OnMessage(this, kFormRowClick, kFormAccepted, 0);
}

void hListItem::OnSecondClick() {
  if (list == nullptr || !list->clickable) return;
  list->OnItemSecondClick(GetRow());
}

void hListItem::Draw() {
  SceneObject* e = object();
  SceneObject* w = HostWindow();
  if (e != nullptr && w != nullptr && Menu_IsHot(e)) {
    const std::int32_t sx = w->x + x, sy = w->y + y;
    // The highlight is drawn before the text so that the text goes over it.
    Menu_DrawFramedBox(sx, sy, sx + width, sy + height, w->plane);
    Menu_FillBox(sx, sy, sx + width, sy + height, w->plane, Win_Util_PulseColour(), kRowFill);
  }
  hText::Draw();
}

// ---- hScroll ----

hScroll::hScroll(hObject* parent) : hObject(parent) { kind = kFormKindScroll; }

// Once the entry is gone, `Scroll_ElementProc` ignores events for this bar's element.
hScroll::~hScroll() { Scrolls().RemoveWidget(this); }

SceneObject* hScroll::Create(std::int32_t x, std::int32_t y, std::int32_t length, std::int32_t contentRows,
                             bool horizontal, std::int32_t pageRows) {
  SceneObject* window = HostWindow();
  if (window == nullptr) return nullptr;
  const std::int32_t first = horizontal ? kHorizontalBarDefinition : kVerticalBarDefinition;
  // The definitions are installed when first needed; the first of the set stands for all four.
  if (Obj_GetDefinition(first) == nullptr) Menu_InstallScrollBarDefinitions();
  page = std::max(1, pageRows);
  ScrollBarLayout l;
  l.barDefinition = first;
  l.thumbDefinition = first + 1;
  l.backArrowDefinition = first + 2;
  l.forwardArrowDefinition = first + 3;
  l.arrowPitch = 16;
  l.length = std::max(0, contentRows);
  l.page = page;
  l.track = length;
  l.step = step;
  l.callback = &Scroll_ElementProc;
  SceneObject* bar = horizontal ? Obj_CreateScrollBarH(window, x, y, &l) : Obj_CreateScrollBar(window, x, y, &l);
  if (bar == nullptr) return nullptr;
  Obj_SetScrollAlwaysVisible(bar);
  SetObject(bar);
  position = 0;
  Scrolls().Add(bar, this);
  planes_[0] = bar->plane;
  std::int32_t part = 1;
  // Saves the planes of up to three parts in list order; `Show` walks the same order to give them
  // back.
  for (SceneObject* c = bar->next; c != nullptr && part < 4; c = c->next)
    if (Obj_GetParent(c) == bar) planes_[part++] = c->plane;
  ElementView(bar).setPos(x, y);
  // The next three `Paint` calls only count down, and the fourth is the first to draw.
  paintDelay = 3;
  return bar;
}

void hScroll::SetPosition(std::int32_t p) {
  SceneObject* bar = object();
  if (bar == nullptr) return;
  Obj_SetScroll(bar, -1, std::max(0, p), 0, 0, 0);
  Obj_RefreshScroll(bar);
  // Read back from the bar, which has the last word on the value.
  position = Obj_GetValue(bar);
}

void hScroll::SetLength(std::int32_t n) {
  if (SceneObject* bar = object()) {
    Obj_SetScroll(bar, n, 0, 0, 0, 0);
    position = Obj_GetValue(bar);
  }
}

std::int32_t hScroll::GetLength() {
  SceneObject* bar = object();
  return bar != nullptr ? Obj_GetScrollLength(bar) : 0;
}

void hScroll::SetPos(std::int32_t x, std::int32_t y) {
  SceneObject* bar = object();
  if (bar == nullptr) return;
  ElementView(bar).setPos(x, y);
  // The bar places itself (and its arrows and thumb after it) from its offset word every frame:
  // that word moves it; the element position alone is only remembered.
  ctl::Offset(bar) = Obj_PackOffset(x, y);
}

void hScroll::GetPos(std::int32_t* x, std::int32_t* y) {
  SceneObject* bar = object();
  if (x) *x = bar != nullptr ? ElementView(bar).x() : 0;
  if (y) *y = bar != nullptr ? ElementView(bar).y() : 0;
}

void hScroll::Show(bool on) {
  SceneObject* bar = object();
  if (bar == nullptr) return;
  // Hiding sets the plane of the bar and its parts to 0, and showing restores the planes saved by
  // `Create`.
  bar->plane = on ? planes_[0] : 0;
  std::int32_t part = 1;
  for (SceneObject* c = bar->next; c != nullptr && part < 4; c = c->next)
    if (Obj_GetParent(c) == bar) c->plane = on ? planes_[part++] : (part++, 0);
}

// The area is relative to the window. While its width or height is 0, mouse-over messages do not
// scroll the bar.
void hScroll::SetWheelArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  wheelX = x;
  wheelY = y;
  wheelWidth = width;
  wheelHeight = height;
}

void hScroll::Wheel() {
  SceneObject* bar = object();
  if (bar == nullptr) return;
  const std::int32_t notches = g_InputState.wheel;
  if (notches == 0) return;
  std::int32_t s = step;
  // With step 1, a page of 5 moves 3 rows at a time and a page of 3 moves 1. The zero test
  // protects the division.
  if (s != 0 && page / s > 3) s *= 3;
  // Only the sign of the wheel value counts: positive goes back, negative goes forward, one jump
  // per call.
  std::int32_t target = notches > 0 ? position - s : position + s;
  if (target < 0) target = 0;
  const std::int32_t before = Obj_GetValue(bar);
  Obj_SetScroll(bar, -1, target, 0, 0, 0);
  position = Obj_GetValue(bar);
  // Event 5 is raised by hand, and only when the bar really moved, so at either end the handler
  // stays quiet.
  if (position != before) Scroll_ElementProc(bar, 5);
}

void hScroll::OnMessage(hObject*, std::uint32_t message, std::intptr_t, std::intptr_t) {
  if (message != kFormMouseOver || wheelWidth <= 0 || wheelHeight <= 0) return;
  SceneObject* w = HostWindow();
  if (w == nullptr || !Menu_IsMouseInRect(w->x + wheelX, w->y + wheelY, wheelWidth, wheelHeight)) return;
  Wheel();
}

void hScroll::Paint() {
  if (paintDelay > 0) {
    --paintDelay;
    return;
  }
  SceneObject* bar = object();
  if (bar == nullptr) return;
  const std::int32_t h = bar->collideY2 - bar->collideY1;
  // The strip behind the bar is 15 pixels wide and is clipped to the height of the bar's collision
  // box.
  const std::int32_t sx = bar->x + bar->collideX1, sy = bar->y + bar->collideY1;
  Native_DrawSprite(kListClipFlag, sx, sy, Shape_FindByName("Shape\\Menu\\ScrollBg01.SHP"), bar->plane, 0, 0, 0, sx, sy,
                    sx + 15, sy + h);
}

std::int32_t Scroll_ElementProc(SceneObject* element, std::int32_t event) {
  hScroll* s = Scrolls().Find(element);
  if (s == nullptr) return 0;
  // Updated before the handler runs, so the `OnEvent` methods already see the new position.
  s->position = Obj_GetValue(element);
  switch (event) {
    case 1: s->OnEvent1(); break;
    case 2: s->OnEvent2(); break;
    case 3: s->OnEvent3(); break;
    case 4: s->OnEvent4(); break;
    case 5: s->OnEvent5(); break;
    case 6: s->OnEvent6(); break;
    case 7: App_SetStateFlags(kUiBusyFlag); break;
    case 8: App_ClearStateFlags(kUiBusyFlag); break;
    default: break;
  }
  return 0;
}

std::size_t Form_ScrollEntries() { return Scrolls().Size(); }

// ---- hTag ----

hTag::hTag(hObject* parent) : hObject(parent) { kind = kFormKindTag; }

void hTag::AddTab(std::int32_t tx, std::int32_t ty, std::int32_t width, std::int32_t height, const char* caption,
                  const char* shapeFile) {
  TagEntry e{tx, ty, width, height, caption != nullptr ? caption : "",
             shapeFile != nullptr ? Shape_FindByName(shapeFile) : -1, nullptr};
  // The button is a child of the strip's parent but reports to the strip, which is passed as its
  // owner.
  e.button = new hButton(parent(), this);
  e.button->Create(x + tx, y + ty, width, height, -1, 0);
  // The id is the tab's index, taken before the entry is added; `OnMessage` uses it as `selected`.
  e.button->id = static_cast<std::int32_t>(tabs.size());
  tabs.push_back(e);
}

void hTag::SetTabCaption(std::size_t index, const char* caption) {
  if (index < tabs.size()) tabs[index].caption = caption != nullptr ? caption : "";
}

void hTag::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) {
  if (message == kFormButton) {
    // Stored before the parent is told, so the parent can already read the new choice. Clicking
    // the current tab again is reported too.
    selected = static_cast<std::int32_t>(wparam);
    if (hObject* p = parent()) p->OnMessage(this, kFormTabChosen, selected, 0);
  } else if (message == kFormPaint) {
    Paint();
  }
}

void hTag::Paint() {
  SceneObject* w = HostWindow();
  if (w == nullptr || tabs.empty()) return;
  // A selection out of range is drawn as the nearest tab: 5 of 3 tabs gives index 2. The empty
  // test above keeps the upper limit from falling below 0.
  const std::size_t s = static_cast<std::size_t>(std::clamp<std::int32_t>(selected, 0, static_cast<std::int32_t>(tabs.size()) - 1));
  // Only the selected tab's picture is drawn, at the strip's origin and not at the tab's own
  // offset.
  if (tabs[s].shape >= 0) Native_DrawSprite(0, w->x + x, w->y + y, tabs[s].shape, w->plane, 0, 0, 0, 0, 0, 0, 0);
  for (const TagEntry& t : tabs) {
    const std::int32_t bx = w->x + x + t.x, by = w->y + y + t.y;
    const std::int32_t tx = Text_CenterX(bx, t.caption.c_str(), 1, t.width, 0);
    const std::int32_t ty = Text_CenterY(by, t.caption.c_str(), 1, t.height, 1);
    Text_DrawFaded(1, 0, tx, ty, t.caption.c_str(), w->plane, 0, bx, by, bx + 30000, by + 30000, 9u, 16);
  }
}
