#pragma once
// Window elements: how a C-style window or control keeps its words inside a SceneObject, the
// window life states and the one window driver that runs them, and the clean-up registry of the
// records windows own.
//
// No window touches a raw data-word index: `ElementView` names every element word. A window is
// built by `Menu_CreateWindow` and driven by `Menu_RunWindow` with a `WindowOps` table that says
// only what it draws, what its pressed controls do and how it handles keys.

#include <cstdint>
#include <utility>

#include "engine/objects/scene_object.h"

enum MenuWindowState : std::int32_t {
  MenuWindow_Opening = 0,
  MenuWindow_Show = 1,
  MenuWindow_Active = 2,
  MenuWindow_Closing = 3,
  MenuWindow_Destroy = 4,
};

enum ElementKind : std::int32_t {
  ElementKind_EditBox = 0x54450001,
  ElementKind_ListCell = 0x54450002,
  ElementKind_Button = 0x54456776,
};

enum ElementEvent : std::int32_t {
  ElementEvent_Enter = 1,
  ElementEvent_Enter2 = 2,
  ElementEvent_Leave = 3,
  ElementEvent_Press = 4,
  ElementEvent_Click = 5,
  ElementEvent_BackInside = 6,
  ElementEvent_OutsidePressed = 7,
  ElementEvent_ReleasedOutside = 8,
  ElementEvent_Over = 9,
  ElementEvent_RightClick = 11,
  ElementEvent_Draw = 100,
};

// State-flag bits the framework sets or tests.
enum : std::uint32_t {
  kElemPressed = 0x100,
  kElemHot = 0x200,        // controls: mouse over; windows: sliding
  kElemButtonLook = 0x1000,
  kElemWaitsGroup = 0x4000,
  kElemSkipDrag = 0x8000,
  kElemMouseOver = 0x2000000,
};

inline constexpr std::uint32_t kUiBusyFlag = 0x1000000;  // client state flag
inline constexpr std::int32_t kWindowFreeWords = 5;

// Typed access to the element words of one object.
class ElementView {
 public:
  explicit ElementView(SceneObject* object) : o_(object) {}
  SceneObject* object() const { return o_; }
  std::int32_t& sound() { return o_->data[0]; }
  std::int32_t& lifeState() { return o_->data[1]; }
  std::int32_t& slideStart() { return o_->data[2]; }
  std::int32_t& active() { return o_->data[3]; }  // the engine's active word
  std::int32_t& pressed() { return o_->data[4]; }
  std::int32_t& slideTarget() { return o_->data[5]; }
  std::int32_t& windowData() { return o_->data[6]; }
  std::int32_t& position() { return o_->data[7]; }
  std::int32_t& id() { return o_->data[9]; }
  // Free words of a window: its own values and handles of sub-windows.
  std::int32_t& freeWord(std::int32_t i) { return o_->data[10 + (i < 0 ? 0 : i >= kWindowFreeWords ? kWindowFreeWords - 1 : i)]; }
  std::int32_t x() const { return static_cast<std::int16_t>(static_cast<std::uint32_t>(o_->data[7]) >> 16); }
  std::int32_t y() const { return static_cast<std::int16_t>(static_cast<std::uint32_t>(o_->data[7]) & 0xFFFFu); }
  void setPos(std::int32_t x, std::int32_t y) { o_->data[7] = Pack(x, y); }
  // Reads of objects held const.
  static std::int32_t SoundOf(const SceneObject* o) { return o->data[0]; }
  static std::int32_t PressedOf(const SceneObject* o) { return o->data[4]; }
  static std::int32_t SlideTargetOf(const SceneObject* o) { return o->data[5]; }
  static std::int32_t WindowDataOf(const SceneObject* o) { return o->data[6]; }
  static std::int32_t Pack(std::int32_t x, std::int32_t y) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) & 0xFFFFu));
  }

 private:
  SceneObject* o_;
};

// What a window says about itself; every member may be null.
struct WindowOps {
  void (*draw)(SceneObject* window) = nullptr;
  // A control's id reached the pressed word; the window is inactive until this returns (the
  // driver activates it again unless the window moved on to closing).
  void (*onPressed)(SceneObject* window, std::int32_t id) = nullptr;
  // Keys while active; the default closes the window's menu on the close key.
  void (*onKey)(SceneObject* window) = nullptr;
  // Free the window's own records before the object chain goes.
  void (*onDestroy)(SceneObject* window) = nullptr;
  std::int32_t slideMode = 0;
};

SceneObject* Menu_CreateWindow(std::int32_t x, std::int32_t y, std::int32_t plane, void (*process)(SceneObject*, std::int32_t));
void Menu_UpdatePosition(SceneObject* element, std::int32_t absolute);
std::int32_t Menu_GetX(SceneObject* element);
std::int32_t Menu_GetY(SceneObject* element);
void Menu_SetPos(SceneObject* element, std::int32_t x, std::int32_t y);
void Menu_SetElementPos(SceneObject* element, std::int32_t x, std::int32_t y);
void Menu_SetSlide(SceneObject* window, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
std::int32_t Menu_SlideIn(SceneObject* window, std::int32_t mode);
std::int32_t Menu_SlideOut(SceneObject* window);
void Menu_DestroyWindow(SceneObject* window);
std::int32_t Menu_TrackPress(SceneObject* element);
bool Menu_IsCloseKeyPressed();
// Menu_IsCloseKeyPressed for a window that closes on it: an Esc is taken out of the frame's
// keys (g_InputState.escTaken), so the world's hot keys do not act on the same press.
bool Menu_TakeCloseKey();
// This frame's Esc, taken for a step of the window's own (a panel going back): true when Esc
// went down; the world's Esc order then leaves it alone.
bool Menu_TakeEscKey();
void Menu_SetPressedCode(SceneObject* element, std::int32_t listId, std::int32_t row);
void Menu_GetRect(SceneObject* element, std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height);
std::int32_t Menu_IsPressed(const SceneObject* element);
std::int32_t Menu_IsHot(const SceneObject* element);
std::int32_t Menu_IsPressedOrInactive(const SceneObject* element);
void Menu_SetPressMode(SceneObject* element, std::int32_t mode);
bool Menu_IsMouseInRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
bool Menu_IsMouseOverElement(SceneObject* element);
bool Menu_IsMouseOverChild(SceneObject* element);

// The window process convention: first frame, position, life states, pressed-id hand-off, keys,
// destroy with record freeing, hit rectangle. Returns the life state after the pass (-1 once
// the window is gone). The ops' destroy step becomes the window's destroy step (below).
std::int32_t Menu_RunWindow(SceneObject* window, std::int32_t flags, const WindowOps& ops);

// Destroy steps: what ends a window's module state. A window's step runs exactly once, however
// the window goes: its own destroy state, `Menu_DestroyWindow`, a scene reset
// (`Menu_DestroyAllWindows`, run before the object pool is reset) or the pool's reset or free
// itself (`Menu_EndWindowsWithPool`). A window whose module keeps
// a pointer or values of it sets its step when it is made.
using WindowDestroyStep = void (*)(SceneObject* window);
void Menu_SetDestroyStep(SceneObject* window, WindowDestroyStep step);
// Runs and forgets the window's step (nothing when it has none or it ran already).
void Menu_RunDestroyStep(SceneObject* window);
// Scene reset: every live window with a step runs it, gives its menu slot back and is destroyed
// with its records. Windows without a step are left to the pool reset.
void Menu_DestroyAllWindows();
// The object pool is about to be reset or freed (installed as the pool's clear hook at start-up):
// every live window with a step runs it and frees its records, so a window that goes with the
// pool (a reset without a scene reset before it, the run's end) ends like a destroyed one.
void Menu_EndWindowsWithPool();
// Windows that still have a step to run (tests).
std::int32_t Menu_CountDestroySteps();

// Clean-up registry: records a window owns (kind 0 list records, 1 edit groups, 2 any other
// record with its own freeing function). A record with an owner window is freed when that
// window is destroyed (Menu_DestroyWindow); every record still registered is freed at the next
// scene start (Menu_FreeAllUiRecords).
enum : std::int32_t { kUiRecordList = 0, kUiRecordEditGroup = 1, kUiRecordOwned = 2 };
using UiRecordFreer = void (*)(void* record);
void Menu_RegisterUiRecord(void* record, std::int32_t kind);
void Menu_RegisterOwnedRecord(void* record, SceneObject* owner, UiRecordFreer freer);
// Hands a registered record to a window (its chain head when given a control).
void Menu_SetUiRecordOwner(void* record, SceneObject* owner);
void Menu_FreeWindowRecords(SceneObject* window);
// A 32-bit handle of a registered record for a control's data word (0 when not registered), and
// the record back (null when the handle is stale or names another kind).
std::int32_t Menu_UiRecordHandle(const void* record);
void* Menu_UiRecordFromHandle(std::int32_t handle, std::int32_t kind);
// The record a control keeps by handle in its slide-target word, and a window in its window-data
// word (null when none or of another kind).
template <class T>
T* Menu_ControlRecord(const SceneObject* control, std::int32_t kind = kUiRecordOwned) {
  return control ? static_cast<T*>(Menu_UiRecordFromHandle(ElementView::SlideTargetOf(control), kind)) : nullptr;
}
template <class T>
T* Menu_WindowRecord(const SceneObject* window) {
  return window ? static_cast<T*>(Menu_UiRecordFromHandle(ElementView::WindowDataOf(window), kUiRecordOwned))
                : nullptr;
}
// A new record of type T owned by `owner`, freed with it.
template <class T>
T* Menu_NewWindowRecord(SceneObject* owner, T value = T{}) {
  T* record = new T(std::move(value));
  Menu_RegisterOwnedRecord(record, owner, [](void* p) { delete static_cast<T*>(p); });
  return record;
}
void Menu_UnregisterUiRecord(void* record);
void Menu_FreeAllUiRecords();
std::int32_t Menu_UiRecordCapacity();
std::int32_t Menu_UiRecordCount();
// Freeing of the two record kinds (list records, edit groups).
void Menu_FreeListData(void* record);
void Menu_FreeEditGroup(void* group);
