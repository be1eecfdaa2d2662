/*
 * Keeps the widget tree, in which a parent owns its children through an id map and two pointer
 * lists hold the update and the draw order. Update and Draw walk copies of those lists. The
 * position, size and visibility setters store the value, call the object's hook, then send an
 * event upward through Notify and HandleNotify. Guard bits stop an operation from re-entering
 * itself on one object, and all bits set means destroyed. A shared depth counter delays freeing
 * until the outermost operation ends, so pointers in a running walk stay valid.
 */
#include "client/pregame/components/ui_object.h"

#include <algorithm>
#include <deque>

namespace KMWnd {

namespace {

// The focused object (shared by every tree) and the objects waiting to be freed. The list is
// made during static initialisation, so it outlives every window owner that is made later (a
// function-local static) and frees its windows at exit.
CUIObject* g_focused = nullptr;
int g_passDepth = 0;
std::deque<std::unique_ptr<CUIObject>> g_disposed;

std::deque<std::unique_ptr<CUIObject>>& Disposed() { return g_disposed; }

// Runs with the depth at 0. Because the depth is raised around each destructor, a scope opened
// inside one goes from 1 to 2 and back to 1, so this loop is not entered a second time.
void FlushDisposed() {
  auto& list = Disposed();
  while (!list.empty()) {
    std::unique_ptr<CUIObject> next = std::move(list.front());
    list.pop_front();
    // Destructors send their last events; anything they dispose joins the end of the list.
    ++g_passDepth;
    next.reset();
    --g_passDepth;
  }
}

std::int32_t ReadKey(const UIParams& params, std::int32_t key, std::int32_t fallback) {
  return params.GetLong(key, fallback);
}

}  // namespace

// ---- events ----

UIEvent UIEvent::Size(std::int32_t w, std::int32_t h) {
  UIEvent e;
  e.code = ui_event::kSize;
  e.SetInt(0, w);
  e.SetInt(4, h);
  return e;
}

UIEvent UIEvent::Position(std::int32_t x, std::int32_t y, std::int32_t depth) {
  UIEvent e;
  e.code = ui_event::kPosition;
  e.SetInt(0, x);
  e.SetInt(4, y);
  e.SetInt(8, depth);
  return e;
}

UIEvent UIEvent::Flag(std::int32_t code, std::uint8_t flag) {
  UIEvent e;
  e.code = code;
  e.payload[0] = flag;
  return e;
}

UIEvent UIEvent::Mouse(std::int32_t code, std::int32_t button, std::uint8_t flag, std::int32_t a, std::int32_t b,
                       std::int32_t c, std::int32_t d) {
  UIEvent e;
  e.code = code;
  e.SetInt(0, button);
  e.payload[4] = flag;
  // The values follow the flag byte directly, so they are unaligned and need SetInt's memcpy. The
  // last one, at 17, ends exactly at the end of the 21-byte payload.
  e.SetInt(5, a);
  e.SetInt(9, b);
  e.SetInt(13, c);
  e.SetInt(17, d);
  return e;
}

// ---- disposal ----

UIPassScope::UIPassScope() { ++g_passDepth; }
UIPassScope::~UIPassScope() {
  // With two nested scopes the depth goes 2, 1, 0, and the flush happens only at the 0.
  if (--g_passDepth == 0) FlushDisposed();
}

void DisposeObject(std::unique_ptr<CUIObject> object) {
  if (!object) return;
  if (g_passDepth > 0) {
    Disposed().push_back(std::move(object));
    return;
  }
  UIPassScope scope;
  object.reset();
}

std::size_t PendingDisposals() { return Disposed().size(); }

// ---- construction ----

CUIObject::CUIObject(CUIObject* parent, const UIParams& params) : parent_(parent) {
  // The id is looked up, not reserved. Two children built before either is adopted get the same id
  // and AdoptChild refuses the second, so adopt each child before constructing the next.
  if (parent_ != nullptr) id_ = parent_->GetFreeChildId();
  x_ = ReadKey(params, param_key::kX, 0);
  y_ = ReadKey(params, param_key::kY, 0);
  depth_ = ReadKey(params, param_key::kDepth, 0);
  width_ = std::max(1, ReadKey(params, param_key::kWidth, 1));
  height_ = std::max(1, ReadKey(params, param_key::kHeight, 1));
  plane_ = ReadKey(params, param_key::kPlane, 0);
}

CUIObject::~CUIObject() {
  // Silent, because the derived part is already gone and OnFocus would reach only this class's
  // empty version. Without this call the shared focus pointer could be left on freed memory.
  SetFocus(0, 1);
  parent_ = nullptr;
  // Children are destroyed by the owner (DestroyChildren) before this runs; what is left here
  // goes with the containers.
}

void CUIObject::OnUpdate(std::uint8_t, std::int32_t, std::int32_t, std::int32_t) {}
void CUIObject::OnCreate(const UIParams&) {}
void CUIObject::OnDraw(std::int32_t, std::int32_t, std::int32_t) {}
void CUIObject::Reserved1() {}
void CUIObject::OnShow(std::uint8_t) {}
void CUIObject::OnFocus(std::uint8_t) {}
void CUIObject::OnActivate(std::uint8_t) {}
void CUIObject::OnMove(std::int32_t, std::int32_t, std::int32_t) {}
void CUIObject::OnResize(std::int32_t, std::int32_t) {}
bool CUIObject::OnNotify(const UIEvent&, CUIObject*) { return false; }
void CUIObject::OnNotifyMaskChange(std::uint32_t, std::uint32_t) {}
void CUIObject::OnBroadcast(std::int32_t, std::int32_t) {}
bool CUIObject::ReservedQuery1() { return true; }
bool CUIObject::AdjustPosition(std::int32_t&, std::int32_t&, std::int32_t&) { return false; }
bool CUIObject::ReservedQuery2() { return true; }
bool CUIObject::AdjustSize(std::int32_t&, std::int32_t&) { return false; }

void CUIObject::Create(const UIParams& params) {
  if (guard_ & ui_guard::kCreating) return;
  UIPassScope scope;
  guard_ |= ui_guard::kCreating;
  OnCreate(params);
  // A destroyed object must keep all its bits: clearing kCreating would turn 0xFFFFFFFF into
  // 0xFFFFFFFE and IsDestroyed would answer false. The other guarded operations end with the same
  // test.
  if (!IsDestroyed()) guard_ &= ~ui_guard::kCreating;
}

// ---- walks ----

void CUIObject::Update(std::uint8_t effectivelyVisible, std::int32_t parentScreenX, std::int32_t parentScreenY,
                       std::int32_t elapsedMs) {
  if (!active_) return;
  // Stored before the guard test, so a nested call still refreshes them. A child at x 20 in a
  // parent at screen x 100 gets 120.
  screenX_ = parentScreenX + x_;
  screenY_ = parentScreenY + y_;
  // A root ignores the argument and uses its own flag. Hidden objects are still updated, with 0
  // passed on to their subtree, whereas an inactive object stops the walk for everything below it.
  const std::uint8_t shown = parent_ == nullptr ? visible_ : static_cast<std::uint8_t>(effectivelyVisible && visible_);
  if (guard_ & ui_guard::kUpdating) return;
  UIPassScope scope;
  guard_ |= ui_guard::kUpdating;
  OnUpdate(shown, screenX_, screenY_, elapsedMs);
  // A child destroyed meanwhile stays in memory until the pass ends and ignores the call.
  const std::vector<CUIObject*> order(children_.begin(), children_.end());
  for (CUIObject* child : order) child->Update(shown, screenX_, screenY_, elapsedMs);
  if (!IsDestroyed()) guard_ &= ~ui_guard::kUpdating;
}

void CUIObject::Draw(std::int32_t plane, std::int32_t parentScreenX, std::int32_t parentScreenY) {
  if (!visible_) return;
  screenX_ = parentScreenX + x_;
  screenY_ = parentScreenY + y_;
  if (guard_ & ui_guard::kDrawing) return;
  UIPassScope scope;
  guard_ |= ui_guard::kDrawing;
  OnDraw(plane, screenX_, screenY_);
  const std::vector<CUIObject*> order(drawList_.begin(), drawList_.end());
  for (CUIObject* child : order) child->Draw(plane, screenX_, screenY_);
  if (!IsDestroyed()) guard_ &= ~ui_guard::kDrawing;
}

// ---- tree ----

std::uint32_t CUIObject::GetFreeChildId() {
  // Stores the answer itself, not the number after it. With children 1 and 2 present and
  // nextChildId_ at 1 it returns 3, and 3 again until a child takes that id.
  std::uint32_t id = nextChildId_;
  while (childrenById_.count(id) != 0) ++id;
  nextChildId_ = id;
  return id;
}

CUIObject* CUIObject::AdoptChild(std::unique_ptr<CUIObject> child, bool atFront) {
  if (!child) return nullptr;
  if (child->parent_ != this || childrenById_.count(child->id_) != 0 || IsDestroyed()) {
    child->DestroyChildren();
    DisposeObject(std::move(child));
    return nullptr;
  }
  CUIObject* c = child.get();
  childrenById_.emplace(c->id_, std::move(child));
  if (atFront) children_.push_front(c);
  else children_.push_back(c);
  // Read at this point because a SetVisible before adoption could not reach the draw list:
  // ShowInDrawList finds children through the map, which did not hold this one yet.
  if (c->visible_) ShowInDrawList(c->id_, atFront);
  return c;
}

CUIObject* CUIObject::GetChild(std::uint32_t id) const {
  const auto it = childrenById_.find(id);
  return it == childrenById_.end() ? nullptr : it->second.get();
}

std::vector<CUIObject*> CUIObject::Children() const { return {children_.begin(), children_.end()}; }

std::vector<std::uint32_t> CUIObject::DrawOrder() const {
  std::vector<std::uint32_t> ids;
  for (const CUIObject* c : drawList_) ids.push_back(c->id_);
  return ids;
}

void CUIObject::DestroyChild(std::uint32_t id) {
  const auto it = childrenById_.find(id);
  if (it == childrenById_.end()) return;
  UIPassScope scope;
  // Unlinked from the map and both lists before its own children go, so handlers run by the
  // teardown no longer find it here. Its parent_ stays set, so its last events can still arrive.
  std::unique_ptr<CUIObject> child = std::move(it->second);
  childrenById_.erase(it);
  drawList_.remove(child.get());
  children_.remove(child.get());
  child->DestroyChildren();
  DisposeObject(std::move(child));
}

void CUIObject::DestroyChild(CUIObject* child) {
  if (child == nullptr) return;
  // Another child may hold the same id, so the pointer must match too. The id is read from the
  // child, which must therefore still be in memory.
  const auto it = childrenById_.find(child->id_);
  if (it == childrenById_.end() || it->second.get() != child) return;
  DestroyChild(child->id_);
}

void CUIObject::DestroyChildren() {
  // Keeps the children in memory while the loops still read their ids. Each child empties itself
  // before it is queued, so descendants are freed before their parents and can still use parent_.
  UIPassScope scope;
  // Taken out first: destructors send events whose handlers may look at this object's tree.
  std::map<std::uint32_t, std::unique_ptr<CUIObject>> owned = std::move(childrenById_);
  const std::list<CUIObject*> order = std::move(children_);
  childrenById_.clear();
  children_.clear();
  drawList_.clear();
  // Set even when there were no children. From here on AdoptChild refuses new ones as well, so the
  // object cannot be filled and used again.
  guard_ = ui_guard::kDestroyed;
  for (CUIObject* child : order) {
    const auto it = owned.find(child->id_);
    if (it == owned.end() || it->second.get() != child) continue;
    std::unique_ptr<CUIObject> c = std::move(it->second);
    owned.erase(it);
    c->DestroyChildren();
    DisposeObject(std::move(c));
  }
  for (auto& [id, c] : owned) {
    if (!c) continue;
    c->DestroyChildren();
    DisposeObject(std::move(c));
  }
}

void CUIObject::ShowInDrawList(std::uint32_t childId, bool atFront) {
  CUIObject* c = GetChild(childId);
  if (c == nullptr) return;
  // A child already listed keeps its place, whatever atFront says, and so is not drawn twice in
  // one walk.
  if (std::find(drawList_.begin(), drawList_.end(), c) != drawList_.end()) return;
  if (atFront) drawList_.push_front(c);
  else drawList_.push_back(c);
}

void CUIObject::HideFromDrawList(std::uint32_t childId) {
  CUIObject* c = GetChild(childId);
  if (c != nullptr) drawList_.remove(c);
}

void CUIObject::Attach(std::uint32_t id, CUIObject* parent) {
  if (parent_ != nullptr) return;
  parent_ = parent;
  id_ = id;
}

bool CUIObject::DepthLess(const CUIObject* a, const CUIObject* b) { return a->depth_ < b->depth_; }
bool CUIObject::DepthGreater(const CUIObject* a, const CUIObject* b) { return a->depth_ > b->depth_; }

void CUIObject::SortDrawList(bool recursive) {
  // Lower depths are drawn first: 5, 0, 3 becomes 0, 3, 5. SetPosition does not reorder the list
  // itself, so a new depth needs a sort to take effect.
  drawList_.sort(&CUIObject::DepthLess);  // std::list::sort is stable
  if (!recursive) return;
  for (CUIObject* c : drawList_) c->SortDrawList(true);
}

// ---- geometry and visibility ----

void CUIObject::SetPosition(std::int32_t x, std::int32_t y, std::int32_t depth) {
  // Comes before the comparison, so an override that pulls the request back to the present
  // position causes no move and no event.
  AdjustPosition(x, y, depth);
  if ((x == x_ && y == y_ && depth == depth_) || (guard_ & ui_guard::kMoving)) return;
  UIPassScope scope;
  // A SetPosition made from OnMove or from an event handler is dropped while this bit is set,
  // which prevents endless recursion.
  guard_ |= ui_guard::kMoving;
  x_ = x;
  y_ = y;
  depth_ = depth;
  OnMove(x, y, depth);
  NotifyIfMasked(UIEvent::Position(x, y, depth));
  if (!IsDestroyed()) guard_ &= ~ui_guard::kMoving;
}

void CUIObject::SetSize(std::int32_t width, std::int32_t height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // The minimum of 1 is not applied again after this call, so an override must itself keep both
  // sizes at 1 or more.
  AdjustSize(width, height);
  if ((width == width_ && height == height_) || (guard_ & ui_guard::kResizing)) return;
  UIPassScope scope;
  guard_ |= ui_guard::kResizing;
  width_ = width;
  height_ = height;
  OnResize(width, height);
  NotifyIfMasked(UIEvent::Size(width, height));
  if (!IsDestroyed()) guard_ &= ~ui_guard::kResizing;
}

void CUIObject::SetVisible(std::uint8_t visible) {
  visible = visible ? 1 : 0;
  if (visible_ == visible || (guard_ & ui_guard::kVisibility)) return;
  UIPassScope scope;
  guard_ |= ui_guard::kVisibility;
  visible_ = visible;
  OnShow(visible);
  // Sent whatever the mask holds, because the parent's draw list follows this event.
  NotifyIfMasked(UIEvent::Flag(ui_event::kShow, visible), true);
  if (!visible) SetFocus(0, 0);
  if (!IsDestroyed()) guard_ &= ~ui_guard::kVisibility;
}

void CUIObject::SetActive(std::uint8_t active) {
  active = active ? 1 : 0;
  // Shares its guard bit with SetVisible, so neither has any effect on this object when called
  // from the other's hook or event.
  if (active_ == active || (guard_ & ui_guard::kVisibility)) return;
  UIPassScope scope;
  guard_ |= ui_guard::kVisibility;
  active_ = active;
  OnActivate(active);
  // Deactivating takes the object off the parent's draw list although visible_ may stay 1.
  NotifyIfMasked(UIEvent::Flag(ui_event::kShow, active), true);
  if (!active) SetFocus(0, 0);
  if (!IsDestroyed()) guard_ &= ~ui_guard::kVisibility;
}

void CUIObject::SetChildrenVisible(std::uint8_t visible) {
  UIPassScope scope;
  const std::vector<CUIObject*> order(children_.begin(), children_.end());
  for (CUIObject* c : order) c->SetVisible(visible);
}

void CUIObject::AddNotifyMask(std::uint32_t bits) {
  if (notifyMask_ & bits) return;
  const std::uint32_t old = notifyMask_;
  notifyMask_ |= bits;
  OnNotifyMaskChange(old, notifyMask_);
}

void CUIObject::SetNotifyMask(std::uint32_t mask) {
  if (mask == notifyMask_) return;
  const std::uint32_t old = notifyMask_;
  notifyMask_ = mask;
  OnNotifyMaskChange(old, mask);
}

// ---- events ----

void CUIObject::NotifyIfMasked(const UIEvent& event, bool always) {
  // The range test keeps the shift defined. The starting mask 0x38 has bits 3, 4 and 5 set, so
  // size (1) and position (2) events are not sent until the mask includes them.
  if (always || (event.code >= 0 && event.code < 32 && (notifyMask_ & (1u << event.code)))) Notify(event, nullptr);
}

void CUIObject::Notify(const UIEvent& event, CUIObject* source) {
  if (parent_ == nullptr) return;
  UIPassScope scope;
  // The first sender stays the source however far the event climbs, so an ancestor can tell which
  // object it came from.
  parent_->HandleNotify(event, source != nullptr ? source : this);
}

void CUIObject::HandleNotify(const UIEvent& event, CUIObject* source) {
  if (event.code == ui_event::kShow) {
    if (source == nullptr) return;
    // A child shown again goes to the end of the draw list, not to its former place, until a sort
    // by depth.
    if (event.Byte(0)) ShowInDrawList(source->id_, false);
    else HideFromDrawList(source->id_);
    return;
  }
  if (event.code == ui_event::kReserved) return;
  UIPassScope scope;
  if (!OnNotify(event, source)) Notify(event, source);
}

void CUIObject::Broadcast(std::int32_t message, std::int32_t groupFilter, std::int32_t param, bool recursive) {
  UIPassScope scope;
  const std::vector<CUIObject*> order(children_.begin(), children_.end());
  for (CUIObject* c : order) {
    // A child with another tag is skipped together with its whole subtree, even in a recursive
    // broadcast.
    if (groupFilter != 0 && groupFilter != c->groupTag_) continue;
    c->OnBroadcast(message, param);
    if (recursive) c->Broadcast(message, groupFilter, param, recursive);
  }
}

// ---- focus ----

void CUIObject::SetFocus(std::uint8_t focus, std::uint8_t silent) {
  if (focus) {
    if (g_focused == this) return;
    if (g_focused != nullptr) g_focused->SetFocus(0, 0);
    g_focused = this;
    OnFocus(1);
    return;
  }
  if (g_focused == nullptr) return;
  if (g_focused == this) {
    // Cleared before the hook, so HasFocus is already false inside OnFocus(0).
    g_focused = nullptr;
    if (!silent) OnFocus(0);
  } else if (IsAncestorOf(g_focused)) {
    // A container giving up the focus takes it from the descendant that holds it, and here the
    // hook runs while that descendant still counts as focused.
    CUIObject* lost = g_focused;
    if (!silent) lost->OnFocus(0);
    // OnFocus may have moved the focus on; only the pointer this call found is cleared.
    if (g_focused == lost) g_focused = nullptr;
  }
}

bool CUIObject::HasFocus() const { return g_focused == this; }

bool CUIObject::IsAncestorOf(const CUIObject* other) const {
  // Starts at the parent, so an object is not its own ancestor, and null gives false.
  for (const CUIObject* p = other != nullptr ? other->parent_ : nullptr; p != nullptr; p = p->parent_)
    if (p == this) return true;
  return false;
}

CUIObject* CUIObject::Focused() { return g_focused; }

}  // namespace KMWnd
