// Form objects and form windows (see form.h).

#include "client/forms/form.h"

#include <algorithm>
#include <cstring>

#include "client/forms/form_listeners.h"
#include "client/forms/form_questions.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_names.h"

namespace {

// Ties each form object to one engine window and drives it through a life cycle of opening,
// showing, active, closing and destroying. The engine calls the window process with a bare window;
// a registry turns that into the form, whose handlers then run and pass paint and mouse events to
// some kinds of child. Form and window end together whichever goes first, so each teardown path
// unlinks the two before freeing either. Drawing calls take offsets from the form's own window, or
// from a live host window when it has none.
constexpr std::int32_t kFormPlane = 396;
constexpr std::uint32_t kZoomFlag = 0x8000000u;
constexpr std::int32_t kFullBrightness = 16;

ElementRegistry<hForm>& Forms() {
  static ElementRegistry<hForm> registry;
  return registry;
}

// A window destroyed by anyone but its form (a scene reset, the registry's shutdown) takes its
// form with it.
void FormWindowDestroyStep(SceneObject* window) {
  // The entry and the handle are both cleared before the delete, so the form's destructor finds no
  // window and does not destroy this one a second time.
  hForm* form = Forms().Find(window);
  if (form == nullptr) return;
  Forms().Remove(window);
  form->OnDestroy();
  form->SetObject(nullptr);
  delete form;
}

}  // namespace

namespace {
// The window a form draws on: its own, or a windowless sub-form's host.
SceneObject* DrawWindow(const hForm* f, SceneObject* host, ObjectHandle hostHandle) {
  // The host counts only while its stored handle still resolves to the same pointer; once that
  // window is gone, callers get null and draw nothing.
  if (SceneObject* w = f->window()) return w;
  return host != nullptr && Obj_FromHandle(hostHandle) == host ? host : nullptr;
}
}  // namespace

// ---- hObject ----

hObject::hObject(hObject* parent) : parent_(parent) {
  if (parent_ != nullptr) parent_->children_.push_back(this);
}

// Children go while this object still has its place in the parent's list; unlinking from the
// parent comes last.
hObject::~hObject() {
  Form_DropListenersOf(this);
  Form_ForgetQuestionOf(this);
  ReleaseChildren();
  if (parent_ != nullptr) parent_->ForgetChild(this);
}

void hObject::ReleaseChildren() {
  // Children not yet released go with their parent, in construction order.
  std::vector<hObject*> kids;
  // Emptying the list first lets this run twice: a form's destructor calls it, then the base
  // destructor calls it again and finds nothing.
  kids.swap(children_);
  for (hObject* child : kids) {
    // With no parent set, the child's destructor does not come back to edit this object's list.
    child->parent_ = nullptr;
    child->Release();
  }
}

void hObject::Release() { delete this; }

void hObject::OnMessage(hObject*, std::uint32_t, std::intptr_t, std::intptr_t) {}

SceneObject* hObject::object() const {
  // A handle is good only within the pool generation it was taken in, so one kept across a
  // generation change gives null instead of whatever object now answers to it.
  if (handle_ == 0 || generation_ != Obj_GetPoolGeneration()) return nullptr;
  return Obj_FromHandle(handle_);
}

void hObject::SetObject(SceneObject* object) {
  handle_ = object != nullptr ? Obj_GetHandle(object) : 0;
  generation_ = Obj_GetPoolGeneration();
}

SceneObject* hObject::HostWindow() const { return parent_ != nullptr ? parent_->HostWindow() : nullptr; }

void hObject::ForgetChild(hObject* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

// ---- hForm ----

hForm::hForm(hObject* parent) : hObject(parent) {}

hForm::~hForm() {
  SceneObject* w = window();
  // Out of the registry before the window is destroyed: the window's destroy step then finds no
  // form and cannot delete this one again.
  if (w != nullptr) Forms().Remove(w);
  // Children are released while the window is still bound, so they can still reach it through
  // their parent.
  ReleaseChildren();
  if (w == nullptr) return;
  SetObject(nullptr);
  // A form that ends while its menu slot still holds it gives the slot back.
  if (const std::int32_t id = Menu_FindId(w); id >= 0) Menu_Close(id);
  Menu_DestroyWindow(w);
}

// The destructor does not call OnDestroy, so each path that ends a form calls it just before the
// delete.
void hForm::Release() {
  OnDestroy();
  delete this;
}

void hForm::OnFirstFrame() {
  if (SceneObject* w = window()) {
    // The window process returns early on a first-frame call, so the life states only advance in
    // calls without this flag.
    w->stateFlags &= ~kObjFirstFrame;
    w->stateFlags |= kObjDrawCall;
  }
}

void hForm::OnInactive() { Obj_SetActive(window(), 1); }

void hForm::Paint() {
  // Works on a copy, because a child's handler may add or remove children and so change the list
  // during the walk.
  const std::vector<hObject*> kids = children();
  for (hObject* c : kids)
    if (c->kind == kFormKindEdit || c->kind == kFormKindList || c->kind == kFormKindTag)
      c->OnMessage(this, kFormPaint, 0, 0);
}

void hForm::OnCloseKey() {
  SceneObject* w = window();
  if (w == nullptr) return;
  Obj_SetActive(w, 0);
  // Steps on from whatever state the window is in, so it relies on being called while active, as
  // the window process does.
  ElementView(w).lifeState() += 1;
}

void hForm::OnMouseOver() {
  const std::vector<hObject*> kids = children();
  for (hObject* c : kids)
    if (c->kind == kFormKindList || c->kind == kFormKindScroll) c->OnMessage(this, kFormMouseOver, 0, 0);
}

// Binds the window in three ways: the form's handle, the registry entry for events, and the
// destroy step for a window that ends first. On failure nothing is bound and the form stays the
// caller's.
SceneObject* hForm::CreateWindow(std::int32_t x, std::int32_t y) {
  SceneObject* w = Menu_CreateWindow(x, y, kFormPlane, &Form_WindowProc);
  if (w == nullptr) return nullptr;
  SetObject(w);
  Forms().Add(w, this);
  Menu_SetDestroyStep(w, &FormWindowDestroyStep);
  w->x = x;
  w->y = y;
  return w;
}

void hForm::SetHostWindow(SceneObject* window) {
  host_ = window;
  hostHandle_ = window != nullptr ? Obj_GetHandle(window) : 0;
}

SceneObject* hForm::HostWindow() const {
  if (SceneObject* w = DrawWindow(this, host_, hostHandle_)) return w;
  return hObject::HostWindow();
}

void hForm::SetPos(std::int32_t x, std::int32_t y) {
  if (SceneObject* w = window()) ElementView(w).setPos(x, y);
}

void hForm::SetHitSize(std::int32_t width, std::int32_t height) { Obj_FitHitRectToShape(window(), width, height); }

void hForm::SetBackground(const char* shapeFile) {
  SceneObject* w = window();
  if (w == nullptr) return;
  // No file gives shape -1. The hit rectangle is refitted here, so a custom hit size has to be set
  // after the background.
  w->shapeId = shapeFile != nullptr ? Shape_FindByName(shapeFile) : -1;
  Obj_FitHitRectToShape(w, 0, 0);
}

void hForm::Close() {
  SceneObject* w = window();
  if (w == nullptr) return;
  if (const std::int32_t id = Menu_FindId(w); id >= 0)
    Menu_Close(id);
  else if (ElementView(w).lifeState() < MenuWindow_Closing)
    ElementView(w).lifeState() = MenuWindow_Closing;
}

void hForm::DrawShape(std::int32_t x, std::int32_t y, std::int32_t shapeId, std::int32_t zoomX, std::int32_t zoomY) {
  SceneObject* w = DrawWindow(this, host_, hostHandle_);
  if (w == nullptr || shapeId < 0) return;
  const bool zoom = zoomX != 0 || zoomY != 0;
  Native_DrawSprite(zoom ? kZoomFlag : 0u, w->x + x, w->y + y, shapeId, w->plane, 0, zoom ? zoomX : 0, zoom ? zoomY : 0,
                    0, 0, 0, 0);
}

void hForm::DrawShapeByName(std::int32_t x, std::int32_t y, const char* file, std::int32_t zoomX, std::int32_t zoomY) {
  if (file == nullptr) return;
  DrawShape(x, y, Shape_FindByName(file), zoomX, zoomY);
}

void hForm::DrawText(std::int32_t x, std::int32_t y, const char* text, std::uint32_t colour, std::int32_t font) {
  SceneObject* w = DrawWindow(this, host_, hostHandle_);
  if (w == nullptr || text == nullptr) return;
  const std::int32_t cls = font == 1 ? 1 : 0;
  // The box is a generous estimate: every byte counts towards the width, even across line breaks.
  // In font 0, "AB#C" has 4 bytes and 2 lines, giving 40 by 80 pixels.
  const std::int32_t perByte = font == 1 ? 8 : 10, perLine = font == 1 ? 32 : 40;
  std::int32_t lines = 1;
  for (const char* p = text; *p; ++p) lines += *p == '#' ? 1 : 0;
  const std::int32_t left = w->x + x, top = w->y + y;
  const auto bytes = static_cast<std::int32_t>(std::strlen(text));
  Text_DrawFaded(cls, 0, left, top, text, w->plane, 0, left, top, left + perByte * bytes, top + perLine * lines, colour,
                 kFullBrightness);
}

void hForm::DrawTextCentred(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, const char* text,
                            std::uint32_t colour, std::int32_t font) {
  SceneObject* w = DrawWindow(this, host_, hostHandle_);
  if (w == nullptr || text == nullptr || text[0] == '\0') return;
  const std::int32_t cls = font == 1 ? 1 : 0;
  std::int32_t lines = 1;
  for (const char* p = text; *p; ++p) lines += *p == '#' ? 1 : 0;
  const std::int32_t left = w->x + x;
  // Lines are centred one by one only if 20-pixel rows fit the height. Three lines in 100 pixels
  // start at (100 - 60) / 2 = 20, then 40 and 60; in 50 pixels the text is drawn in one call
  // below.
  if (lines > 1 && height - 20 * lines >= 0) {
    std::int32_t top = w->y + y + (height - 20 * lines) / 2;
    // Each line alone, from a copy: the caller's text stays as it is.
    std::string line;
    for (const char* p = text;; ++p) {
      // The terminator ends a line just as '#' does, so the last line is drawn before the loop
      // breaks.
      if (*p == '#' || *p == '\0') {
        const std::int32_t lx = Text_CenterX(left, line.c_str(), cls, width, 0);
        Text_DrawFaded(cls, 0, lx, top, line.c_str(), w->plane, 0, left, top, left + width, top + 20, colour,
                       kFullBrightness);
        top += 20;
        line.clear();
        if (*p == '\0') break;
      } else {
        line += *p;
      }
    }
    return;
  }
  const std::int32_t lx = Text_CenterX(left, text, cls, width, 0);
  const std::int32_t ly = Text_CenterY(w->y + y, text, cls, height, 1);
  Text_DrawFaded(cls, 0, lx, ly, text, w->plane, 0, left, w->y + y, left + width, w->y + y + height, colour,
                 kFullBrightness);
}

void hForm::GetRect(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) {
  // With no window to measure, the caller gets zeros; null out pointers are skipped.
  std::int32_t rx = 0, ry = 0, rw = 0, rh = 0;
  if (SceneObject* w = DrawWindow(this, host_, hostHandle_)) Menu_GetRect(w, &rx, &ry, &rw, &rh);
  if (x) *x = rx;
  if (y) *y = ry;
  if (width) *width = rw;
  if (height) *height = rh;
}

bool hForm::IsMouseInside() {
  std::int32_t x, y, w, h;
  GetRect(&x, &y, &w, &h);
  return Menu_IsMouseInRect(x, y, w, h);
}

std::int32_t hForm::GetPlane() {
  SceneObject* w = DrawWindow(this, host_, hostHandle_);
  return w != nullptr ? w->plane : 0;
}

void hForm::DrawFrame(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  SceneObject* w = DrawWindow(this, host_, hostHandle_);
  if (w == nullptr) return;
  Menu_DrawFrameCorners(w->x + x, w->y + y, w->x + x + width, w->y + y + height, w->plane);
}

// ---- the window process ----

void Form_WindowProc(SceneObject* window, std::int32_t flags) {
  hForm* form = Forms().Find(window);
  if (form == nullptr) return;
  ElementView view(window);
  // Must come before the bit tests: -1 has every bit set and would also pass for a first-frame
  // call.
  if (flags == -1) {
    if (view.lifeState() == MenuWindow_Active) form->Paint();
    return;
  }
  if (static_cast<std::uint32_t>(flags) & kObjFirstFrame) {
    form->OnFirstFrame();
    return;
  }
  Menu_UpdatePosition(window, 0);
  if (form->movable) Menu_TrackPress(window);
  if (static_cast<std::uint32_t>(flags) & kElemMouseOver) {
    std::int32_t x, y, w, h;
    Menu_GetRect(window, &x, &y, &w, &h);
    if (Menu_IsMouseInRect(x, y, w, h)) form->OnMouseOver();
  }
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(window, 0)) {
        // The new state is stored before the handler runs, so a handler that closes the form is
        // not overwritten.
        view.lifeState() = MenuWindow_Show;
        form->OnOpened();
      }
      break;
    case MenuWindow_Show:
      Obj_SetActive(window, 1);
      view.lifeState() = MenuWindow_Active;
      form->OnShown();
      break;
    case MenuWindow_Active:
      if (!Obj_IsActive(window)) form->OnInactive();
      if (Menu_IsCloseKeyPressed()) form->OnCloseKey();
      break;
    case MenuWindow_Closing:
      if (Menu_SlideOut(window)) {
        view.lifeState() = MenuWindow_Destroy;
        form->OnClosed();
      }
      break;
    case MenuWindow_Destroy:
      form->Release();
      // The form has just been deleted, so nothing below may touch it.
      return;
    default:
      break;
  }
  // The form may have gone inside its own operations.
  if (Forms().Find(window) == form) Obj_AddHitRect(window);
}

void Form_DestroyAll() {
  // Walks a snapshot, since deleting a form takes its entry out of the live registry.
  for (const auto& [key, form] : Forms().Snapshot()) {
    // Each is taken out before it goes, so a form freeing another finds it gone.
    if (Forms().Find(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(key))) != form) continue;
    form->OnDestroy();
    delete form;
  }
  // A form whose window no longer resolves does not remove its own entry when deleted; this drops
  // such leftovers.
  Forms().Clear();
}

hForm* Form_Find(const SceneObject* window) { return Forms().Find(window); }
std::size_t Form_Count() { return Forms().Size(); }

std::int32_t Form_DesignX(std::int32_t x) {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  // Centres the 1024-wide design area: on a 1280-wide screen x = 10 becomes 10 + 128 = 138.
  // Narrower screens add nothing, so the offset is never negative.
  return x + std::max(0, (w - 1024) / 2);
}

std::int32_t Form_DesignY(std::int32_t y) {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  return y + std::max(0, (h - 768) / 2);
}

// Takes over the form: when no window can be made the form is deleted, and after a null result the
// caller must not use it.
SceneObject* Form_OpenPlaced(hForm* form, const FormPlacement& p) {
  if (form == nullptr) return nullptr;
  const std::int32_t x = p.designScreen ? Form_DesignX(p.x) : p.x;
  const std::int32_t y = p.designScreen ? Form_DesignY(p.y) : p.y;
  SceneObject* w = form->CreateWindow(x, y);
  if (w == nullptr) {
    delete form;
    return nullptr;
  }
  ElementView(w).setPos(x, y);
  if (p.slide) Menu_SetSlide(w, p.slideFromX, p.slideFromY, x, y);
  if (p.background != nullptr) form->SetBackground(p.background);
  // Comes after the background, whose own fit would replace this size; with neither size positive
  // that fit stands.
  if (p.width > 0 || p.height > 0) form->SetHitSize(p.width, p.height);
  return w;
}

void Form_DrawBorder(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t plane,
                     std::uint32_t colour, std::int32_t width) {
  // Draws nested one-pixel rings, stopping when they would meet in the middle: a 10 by 6 box with
  // width 5 gets only three, k = 0 to 2.
  for (std::int32_t k = 0; k < width && 2 * k < w && 2 * k < h; ++k) {
    Menu_FillBox(x + k, y + k, x + w - k, y + k + 1, plane, colour, kFillSolid);
    Menu_FillBox(x + k, y + h - k - 1, x + w - k, y + h - k, plane, colour, kFillSolid);
    Menu_FillBox(x + k, y + k, x + k + 1, y + h - k, plane, colour, kFillSolid);
    Menu_FillBox(x + w - k - 1, y + k, x + w - k, y + h - k, plane, colour, kFillSolid);
  }
}
