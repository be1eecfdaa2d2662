// The window driver (see window_driver.h).

#include "client/menu/kit/window_driver.h"

#include <algorithm>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/shell/input_state.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"

namespace {

// What the driver keeps of a window: its body and its edit group.
struct DrivenWindow {
  std::unique_ptr<MenuWindowBody> body;
  bool framed = true;
  std::int32_t focusedEdit = 0;
  EditGroup* group = nullptr;
  // How far right and down of its place the window and its buttons reach.
  std::int32_t reachX = 0, reachY = 0;
};

DrivenWindow* DrivenOf(const SceneObject* window) {
  if (window == nullptr) return nullptr;
  return Menu_WindowRecord<DrivenWindow>(window);
}

SceneObject* WindowOf(SceneObject* control) {
  SceneObject* w = control;
  for (std::int32_t guard = 0; w != nullptr && guard < 64; ++guard) {
    SceneObject* parent = Obj_GetParent(w);
    if (parent == nullptr || parent == w) break;
    w = parent;
  }
  return w;
}

void DrawOp(SceneObject* w) {
  DrivenWindow* d = DrivenOf(w);
  if (d == nullptr) return;
  if (d->framed) Menu_DrawElementFrame(w);
  WindowRef ref(w, d->body.get());
  d->body->Draw(ref);
}

void PressedOp(SceneObject* w, std::int32_t id) {
  DrivenWindow* d = DrivenOf(w);
  if (d == nullptr || id == 0) return;
  WindowRef ref(w, d->body.get());
  d->body->OnPressed(ref, id);
}

// The second button went down this frame over a live row of a list that the window holding the
// row gives it to: the press is the row's, and no window closes on it (the row's window, its
// main window when it is a page, or any other open window).
bool SecondButtonOnTakenRow() {
  const std::uint32_t m = g_InputState.mouse;
  if ((m & (2u << 16)) == 0 || (m & 1u) != 0) return false;
  for (std::int32_t slot = 0; slot < Obj_GetMaximum(); ++slot) {
    SceneObject* c = Obj_GetSlot(slot);
    if (c == nullptr || !(c->stateFlags & kObjLive) || Obj_GetKindTag(c) != ElementKind_ListCell || !Obj_IsActive(c) ||
        !Menu_IsMouseOverElement(c))
      continue;
    SceneObject* holder = Obj_GetParent(c);
    DrivenWindow* d = DrivenOf(holder);
    if (d == nullptr) continue;
    WindowRef ref(holder, d->body.get());
    if (d->body->TakesSecondButton(ref, Menu_GetListId(Menu_GetCellList(c)))) return true;
  }
  return false;
}

void KeyOp(SceneObject* w) {
  DrivenWindow* d = DrivenOf(w);
  if (d == nullptr) return;
  WindowRef ref(w, d->body.get());
  d->body->OnFrame(ref);
  if (ElementView(w).lifeState() != MenuWindow_Active) return;
  // Plain buttons leave the window active: their ids are handed over here.
  if (const std::int32_t id = ElementView(w).pressed(); id != 0) {
    ElementView(w).pressed() = 0;
    d->body->OnPressed(ref, id);
    if (ElementView(w).lifeState() != MenuWindow_Active) return;
  }
  if (d->body->OnKey(ref)) return;
  // A second-button press on a row that takes it is the row's: only Esc still closes.
  if (SecondButtonOnTakenRow() && (g_InputState.keys & (input_keys::kEsc << 16)) == 0) return;
  if (Menu_TakeCloseKey()) ref.Close();
}

void DestroyOp(SceneObject* w) {
  DrivenWindow* d = DrivenOf(w);
  if (d == nullptr) return;
  WindowRef ref(w, d->body.get());
  d->body->OnDestroy(ref);
  if (Menu_GetActiveEditGroup() == d->group && d->group != nullptr) Menu_SetActiveEditGroup(nullptr);
}

const WindowOps kDriverOps{&DrawOp, &PressedOp, &KeyOp, &DestroyOp, 0};

std::int32_t EditKey(SceneObject* box, std::int32_t id, std::int32_t key) {
  SceneObject* w = WindowOf(box);
  DrivenWindow* d = DrivenOf(w);
  if (d == nullptr) return 1;
  WindowRef ref(w, d->body.get());
  return d->body->OnEditKey(ref, id, key);
}

void MeasureReach(SceneObject* w, DrivenWindow& d) { Menu_MeasureReach(w, &d.reachX, &d.reachY); }

}  // namespace

// The reach of a window: its own hit size and its close button (id 4), which may stand outside
// the picture. Other buttons do not count: windows park the buttons they hide far off the screen.
void Menu_MeasureReach(const SceneObject* w, std::int32_t* reachX, std::int32_t* reachY) {
  constexpr std::int32_t kCloseButtonId = 4;
  *reachX = w->collideX2;
  *reachY = w->collideY2;
  std::int32_t left = Obj_GetMaximum();
  for (SceneObject* c = w->next; c != nullptr && left-- > 0; c = c->next) {
    if (Obj_GetParent(c) != w || Obj_GetKindTag(c) != ElementKind_Button || ElementView(c).id() != kCloseButtonId)
      continue;
    const ElementView v(c);
    *reachX = std::max(*reachX, v.x() + c->collideX2);
    *reachY = std::max(*reachY, v.y() + c->collideY2);
  }
}

// A window opens where it was placed while it fits the screen; one that would reach past the
// right or bottom edge (its close button out of the mouse's range) opens moved in just enough,
// never past the top-left corner. A sliding window is left alone on its way in and out, and so is
// one parked wholly off the screen.
void Menu_KeepOnScreen(SceneObject* w, std::int32_t reachX, std::int32_t reachY) {
  if (w == nullptr) return;
  ElementView view(w);
  const std::int32_t state = view.lifeState();
  const bool sliding = (w->stateFlags & kElemHot) != 0;
  // Only the place a window opens at: once it is active the player may drag it part way off
  // (within the limits its own drag keeps).
  if ((state != MenuWindow_Opening && state != MenuWindow_Show) || (state == MenuWindow_Opening && sliding)) return;
  // The frame's size: the screen the windows are drawn on (none before the draw list starts).
  const std::int32_t screenW = Gfx_GetScreenWidth(), screenH = Gfx_GetScreenHeight();
  if (screenW <= 0 || screenH <= 0) return;
  std::int32_t x = view.x(), y = view.y();
  // A window parked wholly off the screen is hidden on purpose (a page not shown).
  if (x >= screenW || y >= screenH || x + reachX <= 0 || y + reachY <= 0) return;
  if (x + reachX > screenW) x = std::max(0, screenW - reachX);
  if (y + reachY > screenH) y = std::max(0, screenH - reachY);
  // A window opened partly past the left or top edge keeps its title bar and close button in.
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (x != view.x() || y != view.y()) view.setPos(x, y);
}

void Menu_KeepOnScreen(SceneObject* w) {
  if (w == nullptr) return;
  const std::int32_t state = ElementView(w).lifeState();
  if (state != MenuWindow_Opening && state != MenuWindow_Show) return;
  std::int32_t reachX = 0, reachY = 0;
  Menu_MeasureReach(w, &reachX, &reachY);
  Menu_KeepOnScreen(w, reachX, reachY);
}

std::int32_t WindowRef::x() const { return window_->x + window_->collideX1; }
std::int32_t WindowRef::y() const { return window_->y + window_->collideY1; }
std::int32_t WindowRef::width() const { return window_->collideX2 - window_->collideX1; }
std::int32_t WindowRef::height() const { return window_->collideY2 - window_->collideY1; }
std::int32_t WindowRef::menuId() const { return Menu_FindId(window_); }

void WindowRef::Close() {
  const std::int32_t id = Menu_FindId(window_);
  if (id >= 0)
    Menu_Close(id);
  else if (ElementView(window_).lifeState() < MenuWindow_Closing)
    ElementView(window_).lifeState() = MenuWindow_Closing;
}

EditGroup* WindowRef::editGroup() {
  DrivenWindow* d = DrivenOf(window_);
  if (d == nullptr) return nullptr;
  if (d->group == nullptr) {
    d->group = Menu_CreateEditGroup(d->focusedEdit, &EditKey);
    Menu_SetUiRecordOwner(d->group, window_);
  }
  return d->group;
}

SceneObject* WindowRef::Add(const ControlDesc& desc) {
  ControlDesc d = desc;
  if ((d.kind == ControlKind::EditBox || d.kind == ControlKind::FramedEditBox) && d.group == nullptr)
    d.group = editGroup();
  if (d.kind == ControlKind::CellGrid && d.callback == nullptr) d.callback = &Menu_DriverCellCallback;
  return Menu_AddControl(window_, d);
}

SceneObject* WindowRef::Find(std::int32_t id) const {
  std::int32_t left = Obj_GetMaximum();  // scripts can relink objects: a looped chain ends too
  for (SceneObject* c = window_->next; c != nullptr && left-- > 0; c = c->next) {
    if (Obj_GetParent(c) != window_) continue;
    const std::int32_t kind = Obj_GetKindTag(c);
    if ((kind == ElementKind_Button || kind == ElementKind_EditBox) && ElementView(c).id() == id) return c;
  }
  return nullptr;
}

void WindowRef::Text(const char* text, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     std::int32_t font, std::uint32_t colour, std::int32_t horizontal) const {
  Menu_DrawTextDefault(window_, text, x, y, width, height, font, 0, colour, 2, horizontal, 0);
}

void Menu_DriverCellCallback(SceneObject* cell, std::int32_t event, std::int32_t value) {
  SceneObject* w = WindowOf(cell);
  DrivenWindow* d = DrivenOf(w);
  if (d == nullptr) return;
  WindowRef ref(w, d->body.get());
  const std::int32_t listId = Menu_GetListId(Menu_GetCellList(cell));
  if (event == ElementEvent_Draw)
    d->body->DrawCell(ref, cell, listId, value);
  else if (event == ElementEvent_Click || event == ElementEvent_RightClick)
    d->body->OnCell(ref, listId, value, event);
}

bool Menu_HoldDeaf(SceneObject* window) {
  if (window == nullptr || ElementView(window).lifeState() >= MenuWindow_Closing) return false;
  if (window->stateFlags & kObjFirstFrame) {
    window->stateFlags &= ~kObjFirstFrame;
    window->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(window, 0);
  Obj_SetActive(window, 0);
  return true;
}

void Menu_DrivenWindowProc(SceneObject* window, std::int32_t flags) {
  DrivenWindow* d = DrivenOf(window);
  if (d == nullptr) {
    // A window whose record went with a scene reset: nothing left to run.
    if (flags != -1) Menu_DestroyWindow(window);
    return;
  }
  if (flags != -1) Menu_KeepOnScreen(window, d->reachX, d->reachY);
  Menu_RunWindow(window, flags, kDriverOps);
}

MenuWindowBody* Menu_GetWindowBody(const SceneObject* window) {
  DrivenWindow* d = DrivenOf(window);
  return d ? d->body.get() : nullptr;
}

EditGroup* Menu_GetEditGroup(const SceneObject* window) {
  if (window == nullptr) return nullptr;
  // Only a driven window's data word holds the driver's record.
  if (window->callback == &Menu_DrivenWindowProc) {
    DrivenWindow* d = DrivenOf(window);
    return d ? d->group : nullptr;
  }
  // Any other window: the group of the first edit box built behind it.
  std::int32_t left = Obj_GetMaximum();
  for (SceneObject* c = window->next; c != nullptr && left-- > 0; c = c->next)
    if (Obj_GetParent(c) == window && Obj_GetKindTag(c) == ElementKind_EditBox) return Menu_GetEditGroupOf(c);
  return nullptr;
}

SceneObject* Menu_BuildWindow(const WindowLayout& layout, std::unique_ptr<MenuWindowBody> body) {
  if (body == nullptr) return nullptr;
  SceneObject* w = Menu_CreateWindow(layout.x, layout.y, layout.plane, &Menu_DrivenWindowProc);
  if (w == nullptr) return nullptr;
  w->collideX1 = w->collideY1 = 0;
  w->collideX2 = layout.width;
  w->collideY2 = layout.height;
  auto* d = Menu_NewWindowRecord(w, DrivenWindow{std::move(body), layout.framed, layout.focusedEdit, nullptr});
  ElementView(w).windowData() = Menu_UiRecordHandle(d);
  Menu_SetDestroyStep(w, &DestroyOp);
  if (layout.slide) Menu_SetSlide(w, layout.slideFromX, layout.slideFromY, layout.x, layout.y);
  Menu_UpdatePosition(w, 0);
  WindowRef ref(w, d->body.get());
  for (const ControlDesc& c : layout.controls) ref.Add(c);
  d->body->Build(ref);
  MeasureReach(w, *d);
  if (d->group != nullptr) {
    Menu_FocusGroupEdit(d->group, layout.focusedEdit);
    // A window that opens with a box focused takes the keyboard from the chat input (not from
    // another window's box); its other boxes take it when clicked.
    const EditGroup* holder = Menu_GetActiveEditGroup();
    if (layout.focusedEdit != 0 && (holder == nullptr || holder == Menu_GetHomeEditGroup()))
      Menu_SetActiveEditGroup(d->group);
  }
  return w;
}
