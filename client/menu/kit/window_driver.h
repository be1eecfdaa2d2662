#pragma once
// The window driver: one process for every C-style window built from a WindowLayout. It runs the
// life states (slide in, show, active, slide out, destroy), hands pressed control ids to the
// window, builds the controls of the layout, gives the window one edit group for its edit boxes,
// and owns the window's record: the body object is freed with the window, together with every
// list record, edit group and control record built behind it.
//
// How a new window is written:
//
//   struct NameWindow : MenuWindowBody {            // the window's own state, no data words
//     char name[21] = {};
//     void Build(WindowRef& w) override {           // controls that point into the body
//       w.Add({.x = 20, .y = 40, .width = 160, .id = kName, .kind = ControlKind::EditBox,
//              .buffer = name, .maxChars = 20});
//     }
//     void Draw(WindowRef& w) override { w.Text("Name", 20, 16, 160, 20); }
//     void OnPressed(WindowRef& w, std::int32_t id) override {
//       if (id == kOk) SendName(name);
//       w.Close();                                  // closes through the registry when registered
//     }
//   };
//   constexpr ControlDesc kNameControls[] = {
//       {.x = 40, .y = 80, .width = 60, .height = 20, .id = kOk, .soundId = 4, .text = "OK"}};
//   const WindowLayout kNameLayout{.x = 300, .y = 200, .width = 240, .height = 120, .controls = kNameControls};
//   void* OpenNameWindow(void*) { return Menu_OpenWindow<NameWindow>(kNameLayout); }
//   ... Menu_SetWindowFunctions(MenuId_Name, &OpenNameWindow, nullptr);   // registered by id
//
// Pressed id 0 means "nothing": the driver reactivates the window without calling OnPressed, so
// control ids start at 1. Cells of a grid report to OnCell and draw through DrawCell. Keys typed
// into the window's edit boxes reach OnEditKey (254 consumes, 0 rejects a character).
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>

#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/window_elements.h"

struct EditGroup;
struct ListOptionRecord;
class MenuWindowBody;

// What a window handler works on: the window object, its body and the kit around them.
class WindowRef {
 public:
  WindowRef(SceneObject* window, MenuWindowBody* body) : window_(window), body_(body) {}
  SceneObject* object() const { return window_; }
  ElementView element() const { return ElementView(window_); }
  template <class Body>
  Body& body() const {
    return *static_cast<Body*>(body_);
  }
  // Screen position and size of the window.
  std::int32_t x() const;
  std::int32_t y() const;
  std::int32_t width() const;
  std::int32_t height() const;
  std::int32_t menuId() const;
  // Closes through the registry when the window is registered, else starts the slide-out.
  void Close();
  // Builds a control behind the window (edit boxes without a group join the window's group).
  SceneObject* Add(const ControlDesc& desc);
  // The first control with this id (buttons, check boxes, labels, edit boxes), or null.
  SceneObject* Find(std::int32_t id) const;
  EditGroup* editGroup();
  // Text in the box (x, y, width, height) relative to the window: centred by default.
  void Text(const char* text, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
            std::int32_t font = 1, std::uint32_t colour = 9, std::int32_t horizontal = kAlignCentre) const;

 private:
  SceneObject* window_;
  MenuWindowBody* body_;
};

class MenuWindowBody {
 public:
  virtual ~MenuWindowBody() = default;
  virtual void Build(WindowRef&) {}
  // The draw pass; the driver has drawn the frame when the layout asks for one.
  virtual void Draw(WindowRef&) {}
  virtual void OnPressed(WindowRef&, std::int32_t /*id*/) {}
  // Keys while the window is active; false lets the driver close the window on Esc or the
  // right button.
  virtual bool OnKey(WindowRef&) { return false; }
  // The lists whose rows give the second button a meaning of their own (a whisper, a skill
  // chosen): a second-button press over one of their rows reaches the row and leaves the window
  // open. Every other second-button press closes the window, as Esc does.
  virtual bool TakesSecondButton(WindowRef&, std::int32_t /*listId*/) { return false; }
  // Every update pass in the active state, before keys.
  virtual void OnFrame(WindowRef&) {}
  virtual std::int32_t OnEditKey(WindowRef&, std::int32_t /*id*/, std::int32_t /*key*/) { return 1; }
  virtual void OnCell(WindowRef&, std::int32_t /*listId*/, std::int32_t /*value*/, std::int32_t /*event*/) {}
  virtual void DrawCell(WindowRef&, SceneObject* /*cell*/, std::int32_t /*listId*/, std::int32_t /*value*/) {}
  // Before the window's records and controls go.
  virtual void OnDestroy(WindowRef&) {}
};

struct WindowLayout {
  std::int32_t x = 0, y = 0;           // top-left on the screen (relative to the camera)
  std::int32_t width = 0, height = 0;  // hit size
  std::int32_t plane = 396;
  bool framed = true;                  // the driver draws a framed box over the window first
  bool slide = false;                  // slide in from (slideFromX, slideFromY)
  std::int32_t slideFromX = 0, slideFromY = 0;
  std::int32_t slideMode = 0;
  std::int32_t focusedEdit = 0;        // control id of the edit box that has focus first
  std::span<const ControlDesc> controls = {};
};

// Creates the window of `layout` with `body` and its controls; null when the pool is full (the
// body is then freed).
SceneObject* Menu_BuildWindow(const WindowLayout& layout, std::unique_ptr<MenuWindowBody> body);
template <class Body, class... Args>
SceneObject* Menu_OpenWindow(const WindowLayout& layout, Args&&... args) {
  return Menu_BuildWindow(layout, std::make_unique<Body>(std::forward<Args>(args)...));
}
// The body of a driven window (null for other objects).
MenuWindowBody* Menu_GetWindowBody(const SceneObject* window);
// The edit group of a window's edit boxes: a driven window's own group, for any other window
// the group of the first edit box built behind it (null for a window without edit boxes).
EditGroup* Menu_GetEditGroup(const SceneObject* window);
// The process all driven windows share.
void Menu_DrivenWindowProc(SceneObject* window, std::int32_t flags);

// Keeping windows inside the screen, one rule for every window family (driven windows, the V38
// classes and the windows with a process of their own): while a window opens (not while it
// slides), one whose reach would pass the right or bottom edge of the screen moves in just
// enough, never past the top-left corner; a window parked wholly off the screen is left there.
// The reach is the window's hit size and its close button (id 4).
void Menu_MeasureReach(const SceneObject* window, std::int32_t* reachX, std::int32_t* reachY);
void Menu_KeepOnScreen(SceneObject* window, std::int32_t reachX, std::int32_t reachY);
// The same with the reach measured now; nothing once the window is active.
void Menu_KeepOnScreen(SceneObject* window);
// For a window that needs the game server while the connection is down: keeps it drawn and in
// place but deaf this frame (its process calls this instead of the driver's). False, doing
// nothing, once the window is closing, so it can still go.
bool Menu_HoldDeaf(SceneObject* window);
// The callback the driver gives cells of grids built from a layout.
void Menu_DriverCellCallback(SceneObject* cell, std::int32_t event, std::int32_t value);
