#pragma once
// A small scene for control tests: an object pool with a window, buttons, edit boxes, scroll
// bar parts and the mouse pointer object, driven frame by frame the way the scene runner does
// it (platform input -> per-frame input record -> update pass). Every control callback logs
// (object, event) in one list.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/world/control_services.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/frame_loop.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/input.h"
#include "engine/platform/os/window.h"

namespace qvtest {

struct ControlLog {
  std::vector<std::pair<SceneObject*, int32_t>> events;
  std::vector<int32_t> editResults;
  std::vector<int32_t> dragResults;
};
inline ControlLog& Log() {
  static ControlLog log;
  return log;
}

inline int32_t RecordEvent(SceneObject* o, int32_t event) {
  Log().events.push_back({o, event});
  return 0;
}
// Events of one object, in order.
inline std::vector<int32_t> EventsOf(const SceneObject* o) {
  std::vector<int32_t> out;
  for (const auto& [obj, e] : Log().events)
    if (obj == o) out.push_back(e);
  return out;
}

inline void ButtonProc(SceneObject* o, int32_t flags) {
  if (flags != -1) Obj_ProcessButton(o, RecordEvent);
}
inline void EditProc(SceneObject* o, int32_t flags) {
  if (flags != -1) Log().editResults.push_back(Obj_ProcessEditBox(o, 0, 8, static_cast<int32_t>(0x80000001u)));
}
inline void WindowProc(SceneObject* o, int32_t flags) {
  if (flags == -1) return;
  const int32_t r = Obj_TrackDrag(o);
  if (r) Log().dragResults.push_back(r);
  Obj_AddHitRect(o);
}

enum ControlCode : int32_t { kCodeButton = 1, kCodePointer = 2, kCodeEdit = 3, kCodeWindow = 4 };
enum ControlDef : int32_t {
  kDefWindow = 1,
  kDefButton,
  kDefEdit,
  kDefPointer,
  kDefBar,
  kDefThumb,
  kDefArrow,
};

class ControlFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    static const ObjectProcessFn table[16] = {
        nullptr, ButtonProc, World_PointerProc, EditProc, WindowProc, nullptr, nullptr, nullptr,
        nullptr, nullptr,    nullptr,           nullptr,  nullptr,    Obj_ProcessScrollBar,
        Obj_ProcessScrollThumb, Obj_ProcessArrowButton};
    Plat_ResetInputForTests();
    ClientStateFlags = 0;
    App_ResetInput();
    g_InputState = InputState{};
    os::headless::SetClipboard(std::nullopt);
    Log() = ControlLog{};
    ASSERT_EQ(Obj_InitPool(256, table, 16), 1);
    Define(kDefWindow, 396, kCodeWindow);
    Define(kDefButton, 396, kCodeButton);
    Define(kDefEdit, 396, kCodeEdit);
    Define(kDefPointer, 4000, kCodePointer);
    Define(kDefBar, 396, kProcScrollBar);
    Define(kDefThumb, 396, kProcScrollThumb)->firstShapeId = -2;  // no end cap to draw
    Define(kDefArrow, 396, kProcScrollArrow);
    Obj_CommitBaseDefinitions();
    pointer_ = Obj_Create(0, 0, kDefPointer, 0);
    ASSERT_NE(pointer_, nullptr);
  }
  void TearDown() override {
    Obj_FreePool();
    Plat_ResetInputForTests();
    App_ResetInput();
    ClientStateFlags = 0;
  }
  static SceneObject* Define(int32_t n, int32_t plane, int32_t code) {
    SceneObject* d = Obj_NewDefinition(n, 0);
    d->plane = plane;
    d->processCode = code;
    d->shapeId = -1;
    return d;
  }
  // An active window at (x, y) covering w x h.
  static SceneObject* MakeWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
    SceneObject* win = Obj_Create(x, y, kDefWindow, 0);
    win->stateFlags |= kObjChainStart;
    win->collideX2 = w;
    win->collideY2 = h;
    Obj_SetActive(win, 1);
    return win;
  }
  // An active control of definition `def` at (x, y) covering w x h, child of `parent`.
  static SceneObject* MakeControl(int32_t def, SceneObject* parent, int32_t x, int32_t y, int32_t w, int32_t h) {
    SceneObject* o = Obj_Create(x, y, def, 0);
    o->collideX2 = w;
    o->collideY2 = h;
    Obj_SetParent(o, parent);
    Obj_SetActive(o, 1);
    return o;
  }

  // ---- one frame of input ----
  static int32_t Point(int32_t x, int32_t y) { return os::MakePointParam(x, y); }
  void MoveTo(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
    Plat_OnMouseMove(0, Point(x, y));
  }
  void LeftDown() { Plat_OnMouseButton(os::MK_LBUTTON, Point(x_, y_)); }
  void LeftUp() { Plat_OnMouseButton(0, Point(x_, y_)); }
  void RightDown() { Plat_OnMouseButton(os::MK_RBUTTON, Point(x_, y_)); }
  void RightUp() { Plat_OnMouseButton(0, Point(x_, y_)); }
  void Wheel(int32_t notches) {
    Plat_AddWheelDelta(static_cast<uint32_t>(static_cast<uint16_t>(notches * 120)) << 16, 0);
  }
  // A key going down (no character), like an arrow or Home.
  void Key(uint32_t vk) {
    Plat_OnKeyDown(0, vk);
    Plat_OnKeyUp(0, vk);
  }
  // Characters as the window delivers them: one WM_CHAR per byte (Big5 pairs lead first).
  void Type(const char* bytes) {
    for (const char* p = bytes; *p; ++p) Plat_OnKeyChar(0, static_cast<uint8_t>(*p));
  }
  void Frame() {
    Plat_UpdateKeyStates();
    App_UpdateInput();
    Obj_RunFrame(0, nullptr);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A click at (x, y) as a hand makes it: the pointer there, the button down and up, each held
  // two frames (controls see the pointer a frame late), then the answer's frames.
  void ClickAt(int32_t x, int32_t y) {
    MoveTo(x, y);
    Frames(2);
    LeftDown();
    Frames(2);
    LeftUp();
    Frames(3);
  }

  SceneObject* pointer_ = nullptr;
  int32_t x_ = 0, y_ = 0;
};

}  // namespace qvtest
