// The V38 window family (see v38_window.h).

#include "client/menu/kit/v38_window.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/script/script_host.h"
#include "client/tables/text_tables.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace V38 {
namespace {

// State bits that last one frame pass: BridgeProc copies stateFlags into frameFlags_ and then
// clears these, so a bit set in one pass does not linger into the next.
constexpr std::uint32_t kFrameBits = 0x3860000u;
constexpr std::int32_t kMenuPingCode = 3285;

// The arena: every V38 window, by the handle its object keeps in its pressed word.
struct Arena {
  // Owns the windows. An object carries just the integer key, so a stale object finds no entry
  // instead of following a dead pointer.
  std::map<std::int32_t, std::unique_ptr<MenuWindow>> windows;
  // First handle to try next. Counting starts at 1 because BridgeProc and the destructor write 0
  // into the pressed word to mean no window.
  std::int32_t next = 1;
};
Arena& A() {
  static Arena arena;
  return arena;
}

// What the framework knows of an element it made or mapped, by object handle: the window whose
// map holds it, its map index and its decor. Nothing of it lives in the object's data words.
struct ElementInfo {
  // Receives the element's clicks and draw passes through ControlCallback; null makes the callback
  // ignore the element.
  MenuMsgMapping* owner = nullptr;
  // Index into the map of the window that registered the element last; 0 means unmapped, which is
  // why entry 0 of a map stays empty.
  std::int32_t mapIndex = 0;
  // Stays null for an element that was only mapped with RegisterChild; AddControl is what fills it
  // in.
  std::unique_ptr<ControlDecor> decor;
};
// Keyed by handle rather than by pointer. An unordered_map keeps its nodes in place, so an
// ElementInfo pointer survives the insertion of other elements, but not the erasure of its own
// entry.
std::unordered_map<ObjectHandle, ElementInfo>& Elements() {
  static std::unordered_map<ObjectHandle, ElementInfo> elements;
  return elements;
}
// Gives null for a dead handle and for an element never registered here, so callers test the
// result before using it.
ElementInfo* InfoOf(const SceneObject* element) {
  const ObjectHandle h = Obj_GetHandle(element);
  if (h == 0) return nullptr;
  auto it = Elements().find(h);
  return it == Elements().end() ? nullptr : &it->second;
}

struct TrackedBlock {
  std::size_t size = 0;
  bool array = false;
};
// Blocks handed out by Menu_AllocTracked and not yet freed. Menu_FreeAllTracked frees whatever is
// still listed, so a block has to leave the map when it is freed singly.
std::map<void*, TrackedBlock>& Tracked() {
  static std::map<void*, TrackedBlock> blocks;
  return blocks;
}

// Marks a window and its whole subtree without deleting anything; BridgeProc deletes each one on
// its next frame pass. The FromObject test makes sure the object still belongs to this window
// before its life state is written.
void MarkDestroy(MenuWindow* w) {
  if (w == nullptr) return;
  if (SceneObject* o = w->object(); o != nullptr && MenuWindow::FromObject(o) == w)
    ElementView(o).lifeState() = MenuWindow_Destroy;
  for (MenuWindow* c : w->children()) MarkDestroy(c);
}

// The callback of every control the framework builds: clicks go to the window as events, the
// draw pass to the window's draw handler of the control.
void ControlCallback(SceneObject* control, std::int32_t event, std::int32_t value) {
  ElementInfo* info = InfoOf(control);
  if (info == nullptr || info->owner == nullptr) return;
  MenuMsgMapping* w = info->owner;
  ControlDecor* decor = info->decor.get();
  if (event == ElementEvent_Draw) {
    if (decor != nullptr && decor->kind == kV38PictureTag && decor->pictures != nullptr) {
      // Works on a copy, so the shape step for the off state never accumulates in the stored
      // picture. With shape 200, a control that is on draws 200 and one that is off draws 201; a
      // negative shape is left as it is.
      MenuPicture p = *decor->pictures;
      if (!decor->on && p.shape >= 0) ++p.shape;
      // Cuts the copy loose from the chain, so just the control's own sprite is drawn here.
      p.next = nullptr;
      MenuPicture::DrawChain(&p, control);
    }
    // Comes after the sprite, so captions drawn by the mapped handler land on top of it.
    w->OnChildNotify(control, ElementEvent_Draw, value);
    return;
  }
  // Right clicks count only for item controls, those built with press mode 2; on the others they
  // are dropped here.
  const bool item = decor != nullptr && decor->item;
  if (event != ElementEvent_Click && !(item && event == ElementEvent_RightClick)) return;
  // Stores the click in the window's event record. The mapped click handler does not run now but
  // in the window's next Update.
  w->PostEvent(control, event, value, nullptr);
  // The kit's animated buttons leave their owner deaf after a click; a V38 window keeps taking
  // input and reads the click from its event record.
  if (SceneObject* o = w->object(); o != nullptr && ElementView(o).lifeState() == MenuWindow_Active)
    Obj_SetActive(o, 1);
}

}  // namespace

// ---- labels and pictures ----

void MenuLabel::FitToShape(std::int32_t shape) {
  // A negative shape or a failed lookup leaves the label's present size untouched.
  std::int32_t hx = 0, hy = 0, w = 0, h = 0;
  if (shape < 0 || Shape_GetInfo(shape, &hx, &hy, &w, &h) == 0) return;
  width = w;
  height = h;
}

void MenuLabel::DrawChain(const MenuLabel* labels, SceneObject* element) {
  // Bounds the walk, so a chain linked into a loop still ends. Labels without text use up the
  // count too.
  std::int32_t guard = 64;
  for (const MenuLabel* l = labels; l != nullptr && guard-- > 0; l = l->next) {
    if (l->textId == 0) continue;
    Menu_DrawText(element, Text_GetName(l->textId), l->x, l->y, l->width, l->height, l->font,
                  Menu_WithCaptionShadow(l->flags), l->colour, l->lineGap, l->horizontal, l->vertical, l->brightness);
  }
}

// Labels lie on boards and on pale button faces alike and change colour under the pointer: drawn
// with their shadow, the red and the white read on the faces and the red on the boards.
void MenuLabel::DrawText(SceneObject* element, const char* text) const {
  // Draws the caller's string in place of textId, with this label's box and style, one unit below
  // y; DrawChain draws at y itself.
  Menu_DrawText(element, text, x, y + 1, width, height, font, Menu_WithCaptionShadow(flags), colour, lineGap,
                horizontal, vertical, brightness);
}

void MenuPicture::DrawChain(const MenuPicture* pictures, SceneObject* element) {
  if (element == nullptr) return;
  std::int32_t guard = 64;
  for (const MenuPicture* p = pictures; p != nullptr && guard-- > 0; p = p->next) {
    // Shape -1 normally means nothing to draw; drawWithoutShape lets such an entry through to the
    // sprite call.
    if (p->shape == -1 && p->drawWithoutShape == 0) continue;
    // Picture offsets are relative to the element, so the chain moves along with it.
    Native_DrawSprite(p->flags, element->x + p->x, element->y + p->y, p->shape, element->plane, p->colour, p->zoomX,
                      p->zoomY, p->clipX1, p->clipY1, p->clipX2, p->clipY2);
  }
}

// ---- MenuWindow ----

MenuWindow::MenuWindow() {
  children_.reserve(5);
  controls_.reserve(5);
}

// Forgets every link that leads back here: the children's parent pointer, the parent's child list,
// the element records of the controls, and the arena handle in the object. The object itself is
// not destroyed here; BridgeProc does that.
MenuWindow::~MenuWindow() {
  // Children die with their parent: they go on their next bridge call and forget it now.
  for (MenuWindow* c : children_) {
    MarkDestroy(c);
    // Without this, the child's own destructor would later erase itself from the list of a parent
    // that no longer exists.
    c->parent_ = nullptr;
  }
  if (parent_ != nullptr) std::erase(parent_->children_, this);
  for (SceneObject* c : controls_)
    if (const ObjectHandle h = Obj_GetHandle(c); h != 0) Elements().erase(h);
  // The saved handle must still resolve to the same object; otherwise the pointer may name
  // something else by now, and its words must not be touched.
  if (SceneObject* o = Obj_FromHandle(objectHandle_); o != nullptr && o == object_) {
    Elements().erase(objectHandle_);
    ElementView(o).pressed() = 0;  // the object no longer names a window
  }
}

std::int32_t MenuWindow::Create(std::int32_t x, std::int32_t y) { return CreateObject(x, y, plane, -1, 0, 0); }

// Needs a window already taken in by AdoptWindow, since the object stores arenaHandle_ and
// BridgeProc destroys an object whose handle finds no window. Returns 0, with object_ unchanged,
// if no object could be made.
std::int32_t MenuWindow::CreateObject(std::int32_t x, std::int32_t y, std::int32_t onPlane, std::int32_t shape,
                                      std::int32_t width, std::int32_t height) {
  SceneObject* o = Menu_CreateWindow(x, y, onPlane, &MenuWindow::BridgeProc);
  if (o == nullptr) return 0;
  object_ = o;
  objectHandle_ = Obj_GetHandle(o);
  ElementView view(o);
  view.pressed() = arenaHandle_;
  view.windowData() = kV38WindowTag;
  o->shapeId = shape;
  o->firstShapeId = shape;
  Obj_FitHitRectToShape(o, width, height);
  Menu_UpdatePosition(o, 0);
  return 1;
}

// Accepts an object only if it runs BridgeProc, its pressed word is a live arena handle and that
// window names this very object in return. The callback test comes first because the pressed word
// of other objects means something else.
MenuWindow* MenuWindow::FromObject(const SceneObject* object) {
  if (object == nullptr || object->callback != &MenuWindow::BridgeProc) return nullptr;
  auto it = A().windows.find(ElementView::PressedOf(object));
  if (it == A().windows.end() || it->second->object_ != object) return nullptr;
  return it->second.get();
}

// There is one event slot: a second event before the next Update replaces the first. OnEvent runs
// at once, while the mapped click handler waits for Update.
void MenuWindow::PostEvent(SceneObject* element, std::int32_t ev, std::int32_t value, MenuWindow* sender) {
  event_ = EventRecord{element, ev, value, sender};
  OnEvent();
}

// Only marks the tree, so the window stays alive until its next bridge call and a handler can
// close its own window and still return through it.
void MenuWindow::Close() { MarkDestroy(this); }

// The sign bit of the active word is the flag; the other bits are ignored.
bool MenuWindow::IsActive() const {
  return object_ != nullptr && (static_cast<std::uint32_t>(ElementView(object_).active()) & 0x80000000u) != 0;
}
void MenuWindow::SetActive(bool on) { Obj_SetActive(object_, on ? 1 : 0); }
void MenuWindow::SetPos(std::int32_t x, std::int32_t y) { Menu_SetPos(object_, x, y); }
void MenuWindow::SetX(std::int32_t x) { Menu_SetPos(object_, x, Menu_GetY(object_)); }
void MenuWindow::SetY(std::int32_t y) { Menu_SetPos(object_, Menu_GetX(object_), y); }
std::int32_t MenuWindow::GetX() const { return Menu_GetX(object_); }
std::int32_t MenuWindow::GetY() const { return Menu_GetY(object_); }

// Runs in two modes: flags of -1 is the draw pass, anything else the frame pass that moves the
// window, steps its life state and delivers events. Creation leads from Opening through Show to
// Active, and closing from Closing to Destroy.
void MenuWindow::BridgeProc(SceneObject* o, std::int32_t flags) {
  MenuWindow* w = FromObject(o);
  ElementView view(o);
  if (w == nullptr) {
    // The window went with a scene reset or its parent: the object follows.
    if (flags != -1) {
      view.pressed() = 0;
      Obj_SetParent(o, nullptr);
      Menu_DestroyWindow(o);
    }
    return;
  }
  if (flags == -1) {
    // Passes the flags saved by the last frame pass, because the frame bits have been cleared from
    // the object since.
    if (view.lifeState() != MenuWindow_Destroy) w->Draw(w->frameFlags_);
    return;
  }
  if (o->stateFlags & kObjFirstFrame) {
    o->stateFlags &= ~kObjFirstFrame;
    o->stateFlags |= kObjDrawCall;
  }
  Menu_KeepOnScreen(o);
  if (w->draggable != 0) Menu_TrackPress(o);
  Menu_UpdatePosition(o, 0);
  // Must precede the clearing below; Update and Draw both read this copy.
  w->frameFlags_ = o->stateFlags;
  o->stateFlags &= ~kFrameBits;
  // Events are delivered only in Active. A new state takes effect on the next frame pass, except
  // Destroy, which is tested right after the switch.
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(o, 0)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      Obj_SetActive(o, 1);
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active:
      w->Update(w->frameFlags_);
      // Cleared after Update, so handlers can read the whole record while they run and no event is
      // delivered twice.
      w->event_ = EventRecord{};
      break;
    case MenuWindow_Closing:
      if (Menu_SlideOut(o)) view.lifeState() = MenuWindow_Destroy;
      break;
    default:
      break;
  }
  // Tested after the switch, so a finished slide-out or a Close called from a handler ends the
  // window within this same pass.
  if (view.lifeState() == MenuWindow_Destroy) {
    // A window that ends while still registered gives its slot back (without closing again).
    if (const std::int32_t id = Menu_FindId(w); id >= 0) Menu_Close(id);
    // From here on w is dangling; the remaining steps use only the object.
    DeleteWindow(w);
    view.pressed() = 0;
    Obj_SetParent(o, nullptr);
    Menu_DestroyWindow(o);
    return;
  }
  Obj_AddHitRect(o);
}

// ---- MenuMsgMapping ----

MenuMsgMapping::MenuMsgMapping() {
  map_.reserve(10);
  map_.emplace_back();  // entry 0 is never used
}

MenuMsgMapping::~MenuMsgMapping() {
  for (MapEntry& e : map_)
    if (ElementInfo* info = InfoOf(e.element); info != nullptr && info->owner == this) info->mapIndex = 0;
}

// The object must exist before OnCreate, since AddControl refuses to work without one. Attach has
// to come earlier still: the parent link and the plane are read here. Returns 0 without calling
// OnCreate if creation fails.
std::int32_t MenuMsgMapping::Show(std::int32_t x, std::int32_t y) {
  serial_ = Net_NextSerial();
  if (Create(x, y) == 0) return 0;
  if (parent_ != nullptr && parent_->object_ != nullptr) {
    Obj_SetParent(object_, parent_->object_);
    // Creation placed the object before it had a parent, so its position is worked out again now
    // that it has one.
    Menu_UpdatePosition(object_, 0);
  }
  OnCreate();
  return 1;
}

void MenuMsgMapping::SetShape(std::int32_t shape, bool fit) {
  if (object_ == nullptr) return;
  object_->shapeId = shape;
  object_->firstShapeId = shape;
  if (fit) Obj_FitHitRectToShape(object_, 0, 0);
}

// A null name removes the shape by setting -1.
void MenuMsgMapping::SetBackground(const char* shapeFile, bool fit) {
  SetShape(shapeFile != nullptr ? Shape_LookupName(shapeFile) : -1, fit);
}

void MenuMsgMapping::SetSize(std::int32_t width, std::int32_t height) {
  if (object_ != nullptr) Obj_FitHitRectToShape(object_, width, height);
}

// Links the windows only; the objects are linked in Show. The plane is copied now, so a later
// change of the parent's plane does not reach this window. Null and the window itself are ignored.
void MenuMsgMapping::Attach(MenuMsgMapping* parent) {
  if (parent == nullptr || parent == this) return;
  plane = parent->plane;
  parent_ = parent;
  parent->children_.push_back(this);
}

// Closes the whole tree, not just this window: it climbs to the root, at most 64 steps, and closes
// that. OnClose is called here for this window alone, before the climb.
std::int32_t MenuMsgMapping::CloseHandler() {
  OnClose();
  const MenuWindow* root = this;
  for (std::int32_t guard = 0; root->parent_ != nullptr && guard < 64; ++guard) root = root->parent_;
  const std::int32_t id = Menu_FindId(root);
  if (id >= 0)
    Menu_Close(id);
  else
    const_cast<MenuWindow*>(root)->Close();  // a window opened outside the registry
  return 1;
}

// Child windows answer with the root's serial, so requests from anywhere in the tree share the
// number taken when the root was shown. A root that is no MenuMsgMapping has none, and this
// window's own is used.
std::uint32_t MenuMsgMapping::GetRequestSerial() const {
  const MenuWindow* root = this;
  for (std::int32_t guard = 0; root->parent_ != nullptr && guard < 64; ++guard) root = root->parent_;
  const auto* mapped = dynamic_cast<const MenuMsgMapping*>(root);
  return mapped != nullptr ? mapped->serial_ : serial_;
}

MenuWindow* MenuMsgMapping::GetChildWindow(std::int32_t i) const {
  return i >= 0 && static_cast<std::size_t>(i) < children_.size() ? children_[static_cast<std::size_t>(i)] : nullptr;
}

// Walks down the tree, but a child that is a plain MenuWindow is skipped along with its subtree.
void MenuMsgMapping::SetEnabled(bool on) {
  Obj_SetActive(object_, on ? 1 : 0);
  for (MenuWindow* c : children_)
    if (auto* m = dynamic_cast<MenuMsgMapping*>(c)) m->SetEnabled(on);
}

// Checks this window, then its controls, then the child windows recursively. A control that is
// held down or inactive counts as well as one under the pointer.
bool MenuMsgMapping::IsMouseOverTree() const {
  if (IsMouseOverFlag()) return true;
  for (SceneObject* c : controls_)
    if (Obj_GetHandle(c) != 0 && (Menu_IsHot(c) || Menu_IsPressedOrInactive(c))) return true;
  for (MenuWindow* c : children_)
    if (auto* m = dynamic_cast<MenuMsgMapping*>(c); m != nullptr && m->IsMouseOverTree()) return true;
  return false;
}

// Returns the element's map index, or 0 if it has no live handle. Registering an element again
// adds a new entry and points the element at it; the older entry stays but is no longer reached.
std::int32_t MenuMsgMapping::RegisterChild(SceneObject* element, ClickHandler click, DrawHandler draw) {
  const ObjectHandle h = Obj_GetHandle(element);
  if (h == 0) return 0;
  if (static_cast<std::int32_t>(map_.size()) >= mapCapacity_) {
    // Grows ahead of need: from 10 to 22, then 46.
    mapCapacity_ = 2 * mapCapacity_ + 2;
    map_.reserve(static_cast<std::size_t>(mapCapacity_));
  }
  map_.push_back(MapEntry{element, std::move(click), std::move(draw)});
  const auto index = static_cast<std::int32_t>(map_.size() - 1);
  ElementInfo& info = Elements()[h];
  // A control made by AddControl already has its owner and keeps it; an element from elsewhere
  // gets this window.
  if (info.owner == nullptr) info.owner = this;
  info.mapIndex = index;
  return index;
}

// The child needs its object first, because the entry is keyed by that object. Events the child
// posts here with itself as sender are then matched to this entry by Update.
std::int32_t MenuMsgMapping::RegisterChildWindow(MenuWindow* child, ClickHandler click, DrawHandler draw) {
  if (child == nullptr) return 0;
  const std::int32_t index = RegisterChild(child->object(), std::move(click), std::move(draw));
  // The child's object reports to its own window; the map entry belongs to this one.
  if (ElementInfo* info = InfoOf(child->object())) info->owner = this;
  return index;
}

std::int32_t MenuMsgMapping::MapIndexOf(const SceneObject* element) {
  const ElementInfo* info = InfoOf(element);
  return info != nullptr ? info->mapIndex : 0;
}

// Runs the draw handler mapped to the element. The entry must name the same element, since its
// index may belong to another window's map; on a mismatch, or without a handler, the result is 0.
std::int32_t MenuMsgMapping::OnChildNotify(SceneObject* element, std::int32_t ev, std::int32_t value) {
  const std::int32_t index = MapIndexOf(element);
  if (index <= 0 || static_cast<std::size_t>(index) >= map_.size()) return 0;
  const MapEntry& e = map_[static_cast<std::size_t>(index)];
  if (e.element != element || !e.draw) return 0;
  return e.draw(element, ev, value);
}

// Delivers the pending event, if there is one, to its mapped click handler and then runs OnFrame,
// which happens on every call. The handler gets the frame flags; the event's own values are read
// from event_.
std::int32_t MenuMsgMapping::Update(std::uint32_t flags) {
  SceneObject* element = event_.element;
  // An event sent by a child window is looked up under that window's object, not under the control
  // that was clicked inside it.
  if (event_.sender != nullptr && event_.sender->object() != nullptr) element = event_.sender->object();
  if (element != nullptr) {
    const std::int32_t index = MapIndexOf(element);
    if (index > 0 && static_cast<std::size_t>(index) < map_.size()) {
      // A copy: the handler may register more controls and grow the map.
      const ClickHandler click = map_[static_cast<std::size_t>(index)].click;
      if (map_[static_cast<std::size_t>(index)].element == element && click) click(flags);
    }
  }
  return OnFrame(flags);
}

// Shared builder behind the four Add functions; the tag selects the look and pressMode the click
// behaviour. Returns null if the window has no object yet or the button could not be made.
SceneObject* MenuMsgMapping::AddControl(const ButtonDesc& desc, std::int32_t tag, std::int32_t pressMode) {
  if (object_ == nullptr) return nullptr;
  // Works on a copy: owner, callback, kind and plain are always set here, whatever the caller put
  // in them.
  ButtonDesc d = desc;
  d.owner = object_;
  d.callback = &ControlCallback;
  d.kind = tag == kV38CellTag ? ControlKind::PlainButton : ControlKind::Button;
  d.plain = tag == kV38CellTag;
  if (tag == kV38PictureTag) {
    // No engine sprite: the draw pass draws it through the control's picture.
    if (d.width <= 0 || d.height <= 0) {
      // Only a missing dimension comes from the shape: with a 64 by 32 shape, a width of 0 and a
      // height of 20 give 64 by 20.
      std::int32_t hx = 0, hy = 0, w = 0, h = 0;
      if (desc.shape >= 0 && Shape_GetInfo(desc.shape, &hx, &hy, &w, &h) != 0) {
        if (d.width <= 0) d.width = w;
        if (d.height <= 0) d.height = h;
      }
    }
    d.shape = -1;
    d.frames = 0;
  }
  SceneObject* c = Menu_AddButton(d);
  if (c == nullptr) return nullptr;
  if (pressMode != 0) Menu_SetPressMode(c, pressMode);
  ElementView(c).windowData() = tag;
  ElementInfo& info = Elements()[Obj_GetHandle(c)];
  // Starts from a blank record, so nothing left under this handle carries over.
  info = ElementInfo{};
  info.owner = this;
  info.decor = std::make_unique<ControlDecor>();
  info.decor->kind = tag;
  // ControlCallback reads this to let right clicks through.
  info.decor->item = pressMode == 2;
  if (tag == kV38PictureTag) {
    auto p = std::make_unique<MenuPicture>();
    // The description's shape goes here because the engine's copy was set to -1; ControlCallback
    // draws it, moved on by one when the control is off.
    p->shape = desc.shape;
    info.decor->pictures = p.get();
    info.decor->ownPictures.push_back(std::move(p));
  }
  if (tag == kV38CellTag) {
    // A cell starts off and unseen. Only shapeId is cleared; firstShapeId keeps the sprite for
    // SetOn to bring back.
    info.decor->on = 0;
    c->shapeId = -1;
  }
  Menu_EnableElement(c, 1);
  // The destructor uses this list to drop the controls' element records.
  controls_.push_back(c);
  return c;
}

SceneObject* MenuMsgMapping::AddButton(const ButtonDesc& desc) { return AddControl(desc, kV38ButtonTag, 0); }
SceneObject* MenuMsgMapping::AddItemButton(const ButtonDesc& desc) { return AddControl(desc, kV38ButtonTag, 2); }
SceneObject* MenuMsgMapping::AddPictureButton(const ButtonDesc& desc) { return AddControl(desc, kV38PictureTag, 0); }
SceneObject* MenuMsgMapping::AddCell(const ButtonDesc& desc) { return AddControl(desc, kV38CellTag, 0); }

ControlDecor* MenuMsgMapping::DecorOf(const SceneObject* control) {
  ElementInfo* info = InfoOf(control);
  return info != nullptr ? info->decor.get() : nullptr;
}

// A cell switches at once by swapping its shape between firstShapeId and -1. A picture control
// changes on its next draw, when ControlCallback reads the flag. Elements without decor are
// ignored.
void MenuMsgMapping::SetOn(SceneObject* control, bool on) {
  ControlDecor* d = DecorOf(control);
  if (d == nullptr) return;
  d->on = on ? 1 : 0;
  if (d->kind == kV38CellTag) control->shapeId = on ? control->firstShapeId : -1;
}

bool MenuMsgMapping::IsOn(const SceneObject* control) {
  const ControlDecor* d = DecorOf(control);
  return d != nullptr && d->on != 0;
}

// The decor owns the label; the returned pointer is for adjusting it and lasts as long as the
// control's record. New labels go to the front, so A followed by B draws B first and A over it.
MenuLabel* MenuMsgMapping::AddLabel(SceneObject* control, std::int32_t textId, std::int32_t x, std::int32_t y,
                                    std::int32_t width, std::int32_t height, std::int32_t font, std::uint32_t colour) {
  ControlDecor* d = DecorOf(control);
  if (d == nullptr) return nullptr;
  auto l = std::make_unique<MenuLabel>();
  l->textId = textId;
  l->x = l->homeX = x;
  // homeY keeps the resting place, because SetCaptionLook rewrites y on every draw.
  l->y = l->homeY = y;
  l->width = width;
  l->height = height;
  l->font = font;
  l->colour = colour;
  MenuLabel* raw = l.get();
  raw->next = d->labels;
  d->labels = raw;
  d->ownLabels.push_back(std::move(l));
  return raw;
}

// Ownership is as in AddLabel. On a picture control whose own sprite is S, adding A and then B
// gives the chain S, B, A; ControlCallback relies on S being at the head.
MenuPicture* MenuMsgMapping::AddPicture(SceneObject* control, std::int32_t shape, std::int32_t x, std::int32_t y) {
  ControlDecor* d = DecorOf(control);
  if (d == nullptr) return nullptr;
  auto p = std::make_unique<MenuPicture>();
  p->shape = shape;
  p->x = x;
  p->y = y;
  MenuPicture* raw = p.get();
  if (d->kind == kV38PictureTag && d->pictures != nullptr) {
    raw->next = d->pictures->next;  // the button's own sprite stays first
    d->pictures->next = raw;
  } else {
    raw->next = d->pictures;
    d->pictures = raw;
  }
  d->ownPictures.push_back(std::move(p));
  return raw;
}

// Offsets are taken from homeY and not from the current y, so repeated draws do not make the text
// drift. With homeY 10, the caption sits at 11 and brightness 8 when pressed or inactive,
// otherwise at 9 and brightness 16.
void MenuMsgMapping::SetCaptionLook(SceneObject* control, ControlDecor* decor) {
  const bool low = Menu_IsPressedOrInactive(control) != 0;
  for (MenuLabel* l = decor->labels; l != nullptr; l = l->next) {
    l->colour = Menu_IsHot(control) ? 2u : 9u;
    l->brightness = low ? 8 : 16;
    l->y = low ? l->homeY + 1 : l->homeY - 1;
  }
}

// Draw handler for controls whose captions react to the pointer: it restyles the labels first, so
// any colour, brightness or y set by hand is overwritten on each draw.
std::int32_t MenuMsgMapping::DrawButtonCaption(SceneObject* control, std::int32_t, std::int32_t) {
  ControlDecor* d = DecorOf(control);
  if (d == nullptr) return 0;
  SetCaptionLook(control, d);
  MenuLabel::DrawChain(d->labels, control);
  // A picture control is left out because ControlCallback has already drawn its sprite in the
  // right on or off shape; the raw chain would paint the on shape over it.
  if (d->kind != kV38PictureTag) MenuPicture::DrawChain(d->pictures, control);
  return 1;
}

// Like DrawButtonCaption but without the restyling, so labels keep the colour, brightness and
// position they were given.
std::int32_t MenuMsgMapping::DrawControlDecor(SceneObject* control, std::int32_t, std::int32_t) {
  ControlDecor* d = DecorOf(control);
  if (d == nullptr) return 0;
  MenuLabel::DrawChain(d->labels, control);
  if (d->kind != kV38PictureTag) MenuPicture::DrawChain(d->pictures, control);
  return 1;
}

// ---- arena ----

std::int32_t AdoptWindow(std::unique_ptr<MenuWindow> window) {
  // Takes ownership and gives the window a positive handle not in use, which it needs before its
  // object is created. After 0x7FFFFFFF the count restarts at 1, and handles still held by live
  // windows are passed over.
  Arena& a = A();
  std::int32_t handle = a.next;
  while (handle <= 0 || a.windows.contains(handle)) handle = handle <= 0 || handle == 0x7FFFFFFF ? 1 : handle + 1;
  a.next = handle == 0x7FFFFFFF ? 1 : handle + 1;
  window->arenaHandle_ = handle;
  a.windows.emplace(handle, std::move(window));
  return handle;
}

// Reads the window's handle, so the pointer must be to a live window. One that the arena does not
// hold under that handle is left alone.
void DeleteWindow(MenuWindow* window) {
  if (window == nullptr) return;
  auto it = A().windows.find(window->arenaHandle_);
  if (it == A().windows.end() || it->second.get() != window) return;
  // Out of the arena first: a destructor that closes other windows finds it gone.
  std::unique_ptr<MenuWindow> owned = std::move(it->second);
  A().windows.erase(it);
  owned.reset();
}

std::int32_t CountWindows() { return static_cast<std::int32_t>(A().windows.size()); }

// Compares addresses and never reads through the argument, so it can be asked about a pointer
// whose window may already be gone.
MenuWindow* FindWindow(const void* instance) {
  if (instance == nullptr) return nullptr;
  for (const auto& [handle, w] : A().windows)
    if (w.get() == instance) return w.get();
  return nullptr;
}

// ---- timer queue ----

namespace {
std::uint32_t g_timerSerial = 0;
// Runs from 1 to 0xFFFF and then back to 1. Skipping 0 keeps each timer handle nonzero, since 0
// marks a free slot.
std::uint32_t NextTimerSerial() {
  g_timerSerial = g_timerSerial >= 0xFFFF ? 1 : g_timerSerial + 1;
  return g_timerSerial;
}
}  // namespace

// Drops all entries without calling them. The capacity is only the initial reservation, 10 if none
// is given; Add can grow past it.
void TimerQueue::Init(std::int32_t capacity) {
  entries_.clear();
  entries_.reserve(static_cast<std::size_t>(capacity <= 0 ? 10 : capacity));
  tick_ = 0;
}

// Reuses the first free slot and appends only if there is none. Returns the new handle, or 0 when
// the queue is full.
std::uint32_t TimerQueue::Add(std::int32_t delay, Function function, std::intptr_t first, std::intptr_t second) {
  std::size_t i = 0;
  while (i < entries_.size() && entries_[i].handle != 0) ++i;
  if (i == entries_.size()) {
    // The slot index has to fit into the low 16 bits of the handle.
    if (entries_.size() >= 0xFFFF) return 0;
    entries_.emplace_back();
  }
  Entry& e = entries_[i];
  // Added as unsigned, so an overflow wraps instead of being undefined. At tick 100, a delay of 30
  // is due at 130.
  e.due = static_cast<std::int32_t>(static_cast<std::uint32_t>(delay) + static_cast<std::uint32_t>(tick_));
  e.function = function;
  e.first = first;
  e.second = second;
  // Serial above, slot below: serial 5 in slot 2 gives 0x50002. A reused slot thus gets a
  // different handle from its previous entry.
  e.handle = (NextTimerSerial() << 16) | static_cast<std::uint32_t>(i);
  return e.handle;
}

// Fires each entry whose due tick has been reached, once, and returns how many it passed that are
// still waiting. It reads the tick but does not advance it.
std::int32_t TimerQueue::Run() {
  std::int32_t waiting = 0;
  // Goes by index and asks for the size each time, because a called function may add entries and
  // move the vector. An entry added to a later slot is still visited in this run.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].handle == 0) continue;
    if (tick_ < entries_[i].due) {
      ++waiting;
      continue;
    }
    // A copy, since the call below may reallocate the vector or refill this slot.
    const Entry e = entries_[i];
    entries_[i].handle = 0;  // before the call: it may add a new entry here
    if (e.function != nullptr) e.function(e.first, e.second);
  }
  return waiting;
}

}  // namespace V38

void Menu_CloseV38Window(void* window) {
  // Only windows of the arena: anything else handed here is left alone.
  if (V38::MenuWindow* w = V38::FindWindow(window)) w->Close();
}

// Blocks from here go back through Menu_FreeTracked; freed any other way they would stay listed,
// and Menu_FreeAllTracked would free them a second time. A failed allocation returns null and is
// not listed.
void* Menu_AllocTracked(std::size_t size) {
  void* block = Plat_Alloc(size);
  if (block != nullptr) V38::Tracked()[block] = V38::TrackedBlock{size, false};
  return block;
}

void Menu_FreeTracked(void* block) {
  if (block == nullptr) return;
  V38::Tracked().erase(block);
  Plat_Free(block);
}

// Tears down everything the kit holds. It takes the first window anew each round, because a
// destructor may remove others and would invalidate an iterator. Tracked blocks go last, so window
// destructors can still use or free theirs.
void Menu_FreeAllTracked() {
  // Windows first, each with its destructor, while their objects still exist.
  for (std::int32_t guard = 0; guard < 100000 && !V38::A().windows.empty(); ++guard)
    V38::DeleteWindow(V38::A().windows.begin()->second.get());
  V38::Elements().clear();
  for (auto& [block, info] : V38::Tracked()) Plat_Free(block);
  V38::Tracked().clear();
}

std::int32_t Menu_CountTracked() { return static_cast<std::int32_t>(V38::Tracked().size()); }

// Sends a single zero byte under a fresh serial; the result is 1 whatever becomes of the message.
std::int32_t Menu_SendMenuPing() {
  const std::uint8_t payload[1] = {0};
  Net_SendMessage(0, Net_NextSerial(), V38::kMenuPingCode, payload, 1, 0);
  return 1;
}

void Menu_PlaySoundByName(const char* file, std::int32_t channel) {
  if (file == nullptr) return;
  Snd_PlayEffect(Snd_FindEffect(file), static_cast<std::uint32_t>(channel));
}

void FruitGame_RegisterHandlers();
void DiceGame_RegisterHandlers();

// The V38 windows' server messages; each window adds its rows here as it lands.
void Menu_RegisterPictureMenus();
void ShopEntrance_RegisterHandlers();
void BankStore_RegisterHandlers();
void FriendRoster_RegisterHandlers();
void Map_RegisterHandlers();

// The one place that hooks up the handlers of all these windows; a new window needs its function
// declared above and called here, or its messages find no handler.
void Menu_RegisterV38Handlers() {
  Menu_RegisterPictureMenus();
  ShopEntrance_RegisterHandlers();
  BankStore_RegisterHandlers();
  FriendRoster_RegisterHandlers();
  Map_RegisterHandlers();
  FruitGame_RegisterHandlers();
  DiceGame_RegisterHandlers();
}
