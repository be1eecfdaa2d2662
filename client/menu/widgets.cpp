// Buttons of the widget kit (see widgets.h).

#include "client/menu/widgets.h"

#include <vector>

#include "client/shell/client_flags.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"

namespace {

// Controls keep their callback as an index into this table (the pressed word of a control).
std::vector<ElementCallback>& Callbacks() {
  // Slot 0 is a null entry, so index 0 can mean no callback. Entries are never removed or moved to
  // another index, which keeps the numbers stored in controls valid.
  static std::vector<ElementCallback> table{nullptr};
  return table;
}

std::int32_t CallbackIndex(ElementCallback cb) {
  auto& t = Callbacks();
  // A callback already in the table is reused, so the table grows with the number of different
  // callbacks and not with the number of buttons.
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] == cb) return static_cast<std::int32_t>(i);
  t.push_back(cb);
  return static_cast<std::int32_t>(t.size() - 1);
}

// The sprite's frame count lives in the control's free word 0.
std::int32_t Frames(SceneObject* b) { return ElementView(b).freeWord(0); }

void ShowFrame(SceneObject* b, std::int32_t offset) {
  // A button's frames are consecutive shape ids: with a first id of 40, offset 2 shows 42. A
  // negative first id means no sprite, and nothing changes.
  if (b->firstShapeId >= 0) b->shapeId = b->firstShapeId + offset;
}

void PressedLook(SceneObject* b) {
  // With fewer than two frames there is no pressed picture, so a flag marks the look instead.
  // BaseLook undoes both forms.
  if (Frames(b) < 2)
    b->flags |= kPressedLookFlag;
  else
    ShowFrame(b, 1);
}

void BaseLook(SceneObject* b) {
  b->flags &= ~kPressedLookFlag;
  ShowFrame(b, 0);
}

bool OwnerTakesInput(SceneObject* b) {
  SceneObject* owner = Obj_GetParent(b);
  // A button without an owner always takes input.
  return owner == nullptr || Obj_IsActive(owner) != 0;
}

void Report(SceneObject* b, std::int32_t event) {
  if (ElementCallback cb = Menu_GetElementCallback(b)) cb(b, event, ElementView(b).id());
}

void ReleasedOutside(SceneObject* b) {
  // Also run after a click, since both endings need the plain look, the pressed and hot bits
  // cleared and the busy flag dropped.
  BaseLook(b);
  b->stateFlags &= ~(kElemPressed | kElemHot);
  App_ClearStateFlags(kUiBusyFlag);
}

void RunControl(SceneObject* b, std::int32_t flags, ControlCallback handler) {
  // The draw pass only reports to the callback; input and hit areas belong to the other calls.
  if (flags == -1) {
    Report(b, ElementEvent_Draw);
    return;
  }
  if (b->stateFlags & kObjFirstFrame) {
    b->stateFlags &= ~kObjFirstFrame;
    b->stateFlags |= kObjDrawCall;
  }
  // The position is updated first so that the input test and the hit rectangle use where the
  // button is now, even if its owner has moved.
  Menu_UpdatePosition(b, 0);
  Obj_ProcessButton(b, handler);
  Obj_AddHitRect(b);
}

}  // namespace

ElementCallback Menu_GetElementCallback(const SceneObject* control) {
  if (control == nullptr) return nullptr;
  // The stored word is checked against the table, so a value that is no valid index gives null
  // instead of a read outside it.
  const std::int32_t i = control->data[4];
  const auto& t = Callbacks();
  return i > 0 && static_cast<std::size_t>(i) < t.size() ? t[static_cast<std::size_t>(i)] : nullptr;
}

SceneObject* Menu_AddButton(const ButtonDesc& d) {
  if (d.owner == nullptr || d.definition <= 0) return nullptr;
  SceneObject* b = Obj_Create(0, 0, d.definition, 0);
  if (b == nullptr) return nullptr;
  Obj_SetParent(b, d.owner);
  Obj_AppendLinked(d.owner, b, 0);
  Obj_SetKindTag(b, ElementKind_Button);
  Obj_ResetInputState(b);
  ElementView view(b);
  view.setPos(d.x, d.y);
  view.id() = d.id;
  view.sound() = d.sound;
  // For a button this word holds a callback index, while for its owner the same word holds the id
  // of the pressed control. Without a callback of its own, a button gets the one that writes its
  // id to the owner.
  view.pressed() = CallbackIndex(d.callback ? d.callback : &Menu_StorePressedId);
  view.freeWord(0) = d.frames;
  view.freeWord(1) = d.plain ? 1 : 0;
  b->firstShapeId = d.shape;
  b->shapeId = d.shape;
  b->collideX1 = b->collideY1 = 0;
  b->collideX2 = d.width;
  b->collideY2 = d.height;
  // Makes RunControl request the draw call on the button's first run.
  b->stateFlags |= kObjFirstFrame;
  Obj_SetActive(b, 1);
  Menu_UpdatePosition(b, 0);
  return b;
}

void Menu_StorePressedId(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event != ElementEvent_Click && event != ElementEvent_RightClick) return;
  if (SceneObject* owner = Obj_GetParent(button)) ElementView(owner).pressed() = id;
}

std::int32_t Menu_ButtonHandler(SceneObject* b, std::int32_t event) {
  // This guard also drops further events once a click has made the owner inactive.
  if (b == nullptr || !OwnerTakesInput(b)) return 0;
  switch (event) {
    case ElementEvent_Enter:
    case ElementEvent_Enter2:
      b->stateFlags |= kElemHot;
      // Frame 0 is the normal look, 1 the pressed one and 2 the one under the pointer, so three
      // frames are needed here.
      if (Frames(b) > 2) ShowFrame(b, 2);
      break;
    case ElementEvent_Leave:
    case ElementEvent_OutsidePressed:
      b->stateFlags &= ~(kElemPressed | kElemHot);
      BaseLook(b);
      break;
    case ElementEvent_Press:
      if (!Obj_IsActive(b)) break;
      b->stateFlags |= kElemPressed | kElemHot;
      // Set on press and cleared in ReleasedOutside. Leaving the button while it is held does not
      // clear it, so the flag lasts until the click or the release.
      ClientStateFlags |= kUiBusyFlag;
      PressedLook(b);
      break;
    case ElementEvent_BackInside:
      b->stateFlags |= kElemPressed | kElemHot;
      PressedLook(b);
      break;
    case ElementEvent_Click:
    case ElementEvent_RightClick:
      // The owner is made inactive before the report, so a callback can make it active again and
      // have that last. The button is still used after the report, so the callback must leave it
      // in existence.
      Obj_SetActive(Obj_GetParent(b), 0);
      Report(b, event);
      ReleasedOutside(b);
      break;
    case ElementEvent_ReleasedOutside:
      ReleasedOutside(b);
      break;
    default:
      break;
  }
  return 0;
}

std::int32_t Menu_PlainButtonHandler(SceneObject* b, std::int32_t event) {
  if (b == nullptr || !OwnerTakesInput(b)) return 0;
  switch (event) {
    case ElementEvent_Press:
      b->stateFlags |= kElemPressed | kElemHot;
      ClientStateFlags |= kUiBusyFlag;
      break;
    case ElementEvent_Click:
    case ElementEvent_RightClick:
      // Unlike the animated button, this one leaves its owner active, so the window goes on taking
      // input after the click. Its sprite does not change either.
      Report(b, event);
      b->stateFlags &= ~(kElemPressed | kElemHot);
      App_ClearStateFlags(kUiBusyFlag);
      break;
    case ElementEvent_ReleasedOutside:
      b->stateFlags &= ~(kElemPressed | kElemHot);
      App_ClearStateFlags(kUiBusyFlag);
      break;
    default:
      break;
  }
  return 0;
}

// The two kinds share RunControl and differ only in the handler.
void Menu_ButtonProc(SceneObject* b, std::int32_t flags) { RunControl(b, flags, &Menu_ButtonHandler); }
void Menu_PlainButtonProc(SceneObject* b, std::int32_t flags) { RunControl(b, flags, &Menu_PlainButtonHandler); }

void Menu_EnableElement(SceneObject* b, std::int32_t on) {
  if (b == nullptr) return;
  // The top bit of the active word tells whether the control is on. Both branches act only on a
  // change, so repeated calls do not disturb a hover or press in progress.
  const bool active = (static_cast<std::uint32_t>(ElementView(b).active()) & 0x80000000u) != 0;
  if (on) {
    if (!active) {
      Obj_SetActive(b, 1);
      BaseLook(b);
      b->stateFlags &= ~(kElemPressed | kElemHot);
    }
    return;
  }
  if (!active) return;
  // Any held input is released through the handler while the button is still active.
  Obj_ReleaseInput(b, &Menu_ButtonHandler);
  Obj_SetActive(b, 0);
  // A disabled button borrows the pressed look; BaseLook takes it off when the button is enabled
  // again.
  if (Frames(b) < 2)
    b->flags |= kPressedLookFlag;
  else
    ShowFrame(b, 1);
}
