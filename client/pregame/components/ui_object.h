#pragma once
// The object tree of the component windows. Every widget and window is a CUIObject: it has a
// parent, owns its children, takes part in the per-frame update walk (in creation order) and the
// draw walk (in its parent's draw list order), and reports what happens to it to its parent as a
// UIEvent, which bubbles up until an ancestor's OnNotify handles it.
//
// A window is a root (no parent); a child is made in two steps, construction with its parent
// and a parameter dictionary (keys 0-5: x, y, depth, width, height, plane), then Create, and is
// handed to its parent with AdoptChild, which gives the parent ownership:
//
//   UIParams p;
//   p.SetLong(param_key::kWidth, 80);
//   auto box = std::make_unique<MyBox>(&panel, p);   // takes the id panel.GetFreeChildId()
//   box->Create(p);                                   // OnCreate builds its own children
//   MyBox* b = static_cast<MyBox*>(panel.AdoptChild(std::move(box), false));
//
// Destruction: DestroyChild takes a child out of the tree at once; the memory is given back when
// no walk, event or handler of the framework is running any more (DisposeObject), so a handler
// may destroy the very component whose event it is handling. A destroyed object ignores every
// guarded operation until it is freed.
//
// One object at a time holds the keyboard focus (all trees share it). Main thread only.

#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "client/pregame/components/kmwnd_dictionary.h"

namespace KMWnd {

// Event codes of UIEvent.
namespace ui_event {
inline constexpr std::int32_t kSize = 1;          // width, height
inline constexpr std::int32_t kPosition = 2;      // x, y, depth
inline constexpr std::int32_t kShow = 3;          // flag byte (visible or active)
inline constexpr std::int32_t kReserved = 4;      // swallowed by the parent
inline constexpr std::int32_t kInputEnable = 5;   // flag byte
inline constexpr std::int32_t kPress = 6;
inline constexpr std::int32_t kPressedMove = 7;
inline constexpr std::int32_t kPressedEnter = 8;
inline constexpr std::int32_t kPressedLeave = 9;
inline constexpr std::int32_t kReleaseOutside = 10;
inline constexpr std::int32_t kMouseEnter = 11;
inline constexpr std::int32_t kMouseMove = 12;
inline constexpr std::int32_t kMouseLeave = 13;
inline constexpr std::int32_t kValue = 14;
inline constexpr std::int32_t kClick = 15;
inline constexpr std::int32_t kDoubleClick = 16;
inline constexpr std::int32_t kEditEnter = 19;
inline constexpr std::int32_t kEditEsc = 20;
inline constexpr std::int32_t kEditTab = 21;
inline constexpr std::int32_t kKeyTyped = 22;
inline constexpr std::int32_t kScrolled = 23;
}  // namespace ui_event

// The notification record: a code and a payload laid out by the code. Mouse events (6-16):
// button at 0, flag byte at 4, four values at 5, 9, 13, 17. Size: width 0, height 4. Position:
// x 0, y 4, depth 8. Show and input enable: flag byte at 0.
#pragma pack(push, 1)
struct UIEvent {
  std::int32_t code = 0;
  std::uint8_t payload[21] = {};

  std::int32_t Int(int offset) const {
    std::int32_t v;
    std::memcpy(&v, payload + offset, 4);
    return v;
  }
  void SetInt(int offset, std::int32_t v) { std::memcpy(payload + offset, &v, 4); }
  std::uint8_t Byte(int offset) const { return payload[offset]; }

  static UIEvent Size(std::int32_t w, std::int32_t h);
  static UIEvent Position(std::int32_t x, std::int32_t y, std::int32_t depth);
  static UIEvent Flag(std::int32_t code, std::uint8_t flag);
  static UIEvent Mouse(std::int32_t code, std::int32_t button, std::uint8_t flag, std::int32_t a, std::int32_t b,
                       std::int32_t c, std::int32_t d);
  // Mouse-event fields.
  std::int32_t Button() const { return Int(0); }
  std::uint8_t MouseFlag() const { return Byte(4); }
  std::int32_t Value(int i) const { return Int(5 + 4 * i); }
};
#pragma pack(pop)
static_assert(sizeof(UIEvent) == 25, "UIEvent is 25 bytes");

// Re-entry guard bits: an operation whose bit is set returns at once.
namespace ui_guard {
inline constexpr std::uint32_t kCreating = 0x1;
inline constexpr std::uint32_t kDrawing = 0x4;
inline constexpr std::uint32_t kUpdating = 0x8;
inline constexpr std::uint32_t kMoving = 0x40;
inline constexpr std::uint32_t kResizing = 0x80;
inline constexpr std::uint32_t kVisibility = 0x100;
inline constexpr std::uint32_t kInputEnable = 0x200;
inline constexpr std::uint32_t kDestroyed = 0xFFFFFFFFu;
}  // namespace ui_guard

class CUIObject {
 public:
  // Stores the parent and takes its free child id (without entering the parent's containers);
  // reads keys 0-5 (throws CDictionaryException_InvalidType for a value that is not 4 bytes).
  CUIObject(CUIObject* parent, const UIParams& params);
  virtual ~CUIObject();
  CUIObject(const CUIObject&) = delete;
  CUIObject& operator=(const CUIObject&) = delete;

  // ---- overridable operations (defaults do nothing) ----
  virtual void OnUpdate(std::uint8_t effectivelyVisible, std::int32_t screenX, std::int32_t screenY,
                        std::int32_t elapsedMs);
  virtual void OnCreate(const UIParams& params);
  virtual void OnDraw(std::int32_t plane, std::int32_t screenX, std::int32_t screenY);
  virtual void Reserved1();
  virtual void OnShow(std::uint8_t visible);
  virtual void OnFocus(std::uint8_t focused);
  virtual void OnActivate(std::uint8_t active);
  virtual void OnMove(std::int32_t x, std::int32_t y, std::int32_t depth);
  virtual void OnResize(std::int32_t width, std::int32_t height);
  // True when the event is handled here; false lets it bubble to this object's parent.
  virtual bool OnNotify(const UIEvent& event, CUIObject* source);
  virtual void OnNotifyMaskChange(std::uint32_t oldMask, std::uint32_t newMask);
  virtual void OnBroadcast(std::int32_t message, std::int32_t param);
  virtual bool ReservedQuery1();
  // May change a requested position or size; the defaults keep them and answer false.
  virtual bool AdjustPosition(std::int32_t& x, std::int32_t& y, std::int32_t& depth);
  virtual bool ReservedQuery2();
  virtual bool AdjustSize(std::int32_t& width, std::int32_t& height);

  // ---- life ----
  // Runs OnCreate unless the creating guard is set (the factory calls it once).
  void Create(const UIParams& params);
  // The walks; a window manager calls them on each root with (1, 0, 0, elapsed) and (396, 0, 0).
  void Update(std::uint8_t effectivelyVisible, std::int32_t parentScreenX, std::int32_t parentScreenY,
              std::int32_t elapsedMs);
  void Draw(std::int32_t plane, std::int32_t parentScreenX, std::int32_t parentScreenY);

  // ---- tree ----
  // The id the next child should take: the first id from the last one handed out that no child
  // holds (ids are never handed out again while their child lives, and the search never goes back).
  std::uint32_t GetFreeChildId();
  // Enters a child constructed with this object as its parent: the child map under its id, the
  // update order (front or back) and, when visible, the draw list. Returns the child, now owned
  // here; null (and the child destroyed) when its id is taken or its parent is another object.
  CUIObject* AdoptChild(std::unique_ptr<CUIObject> child, bool atFront);
  CUIObject* GetChild(std::uint32_t id) const;
  // The children in update order, and the ids of the draw list in drawing order.
  std::vector<CUIObject*> Children() const;
  std::vector<std::uint32_t> DrawOrder() const;
  void DestroyChild(std::uint32_t id);
  void DestroyChild(CUIObject* child);
  // Destroys every child (depth first) and then ignores every guarded operation until freed.
  void DestroyChildren();
  void ShowInDrawList(std::uint32_t childId, bool atFront);
  void HideFromDrawList(std::uint32_t childId);
  // Gives a parentless object a parent and id (ignored when it has a parent).
  void Attach(std::uint32_t id, CUIObject* parent);
  static bool DepthLess(const CUIObject* a, const CUIObject* b);
  static bool DepthGreater(const CUIObject* a, const CUIObject* b);
  // Stable re-sort of the draw list by ascending depth.
  void SortDrawList(bool recursive);
  // Makes a child of `typeId` through the component factory (UI_CreateComponent) from `params`,
  // whose plane (key 5) is first set to this object's, and enters it as AdoptChild does. Null
  // when the factory makes nothing. Defined beside the panel (ui_panel.cpp).
  CUIObject* CreateChild(std::int32_t typeId, UIParams& params, bool atFront);
  // Re-sorts the draw list (not recursively) when `id` is a child.
  void ResortChild(std::uint32_t id);

  // ---- geometry and visibility ----
  void SetPosition(std::int32_t x, std::int32_t y, std::int32_t depth);
  void SetXY(std::int32_t x, std::int32_t y) { SetPosition(x, y, depth_); }
  // Sizes below 1 become 1.
  void SetSize(std::int32_t width, std::int32_t height);
  void SetHeight(std::int32_t height) { SetSize(width_, height); }
  void SetVisible(std::uint8_t visible);
  void SetActive(std::uint8_t active);
  void SetChildrenVisible(std::uint8_t visible);
  void SetContentOffset(std::int32_t x, std::int32_t y) {
    contentOffsetX_ = x;
    contentOffsetY_ = y;
  }
  void SetContentOffsetX(std::int32_t x) { contentOffsetX_ = x; }
  void SetContentOffsetY(std::int32_t y) { contentOffsetY_ = y; }
  void AddNotifyMask(std::uint32_t bits);
  void SetNotifyMask(std::uint32_t mask);
  // Nothing in the framework sets the tag; windows may, to aim a Broadcast.
  void SetGroupTag(std::int32_t tag) { groupTag_ = tag; }

  CUIObject* GetParent() const { return parent_; }
  std::uint32_t GetId() const { return id_; }
  std::int32_t GetScreenX() const { return screenX_; }
  std::int32_t GetScreenY() const { return screenY_; }
  std::int32_t GetX() const { return x_; }
  std::int32_t GetY() const { return y_; }
  std::int32_t GetDepth() const { return depth_; }
  std::int32_t GetWidth() const { return width_; }
  std::int32_t GetHeight() const { return height_; }
  std::int32_t GetBottom() const { return y_ + height_; }
  std::int32_t GetPlane() const { return plane_; }
  std::uint8_t IsVisible() const { return visible_; }
  std::uint8_t IsActive() const { return active_; }
  std::int32_t GetGroupTag() const { return groupTag_; }
  std::int32_t GetContentOffsetX() const { return contentOffsetX_; }
  std::int32_t GetContentOffsetY() const { return contentOffsetY_; }
  std::uint32_t GetNotifyMask() const { return notifyMask_; }
  std::uint32_t GetGuard() const { return guard_; }
  bool IsDestroyed() const { return guard_ == ui_guard::kDestroyed; }

  // ---- events ----
  // Passes an event to the parent (source: this object when null); nothing for a root.
  void Notify(const UIEvent& event, CUIObject* source);
  // What a parent does with a child's event: 3 keeps the draw list, 4 is swallowed, the rest
  // goes to OnNotify and bubbles on when not handled.
  void HandleNotify(const UIEvent& event, CUIObject* source);
  void Broadcast(std::int32_t message, std::int32_t groupFilter, std::int32_t param, bool recursive);

  // ---- keyboard focus ----
  void SetFocus(std::uint8_t focus, std::uint8_t silent);
  bool HasFocus() const;
  bool IsAncestorOf(const CUIObject* other) const;
  // The object holding the focus, or null.
  static CUIObject* Focused();

 protected:
  // Sends an event whose mask bit (1 << code) is set, or any event when `always`.
  void NotifyIfMasked(const UIEvent& event, bool always = false);

  std::uint32_t guard_ = 0;

 private:
  CUIObject* parent_ = nullptr;
  std::uint32_t id_ = 0;
  std::uint32_t nextChildId_ = 1;
  std::uint8_t active_ = 1;
  std::uint8_t visible_ = 1;
  std::int32_t screenX_ = 0, screenY_ = 0;
  std::int32_t contentOffsetX_ = 0, contentOffsetY_ = 0;
  std::int32_t plane_ = 0;
  std::int32_t x_ = 0, y_ = 0, depth_ = 0;
  std::int32_t width_ = 1, height_ = 1;
  std::int32_t groupTag_ = 0;
  std::map<std::uint32_t, std::unique_ptr<CUIObject>> childrenById_;
  std::list<CUIObject*> children_;
  std::list<CUIObject*> drawList_;
  std::uint32_t notifyMask_ = 0x38;
};

// Frees an object that has left its tree: at once when no framework walk, event or handler is
// running, else when the outermost one ends. The window owner uses it for its roots (after
// DestroyChildren).
void DisposeObject(std::unique_ptr<CUIObject> object);

// Keeps disposals waiting while it lives; the outermost scope frees what was disposed meanwhile.
class UIPassScope {
 public:
  UIPassScope();
  ~UIPassScope();
  UIPassScope(const UIPassScope&) = delete;
  UIPassScope& operator=(const UIPassScope&) = delete;
};

// Objects disposed and not yet freed (tests).
std::size_t PendingDisposals();

}  // namespace KMWnd
