// Buttons of the widget kit (see widgets.h).

#include "client/menu/kit/widgets.h"

#include <string>
#include <vector>

#include "client/menu/kit/menu_draw.h"
#include "client/tables/client_flags.h"
#include "client/tables/text_tables.h"
#include "client/world/hud_objects.h"
#include "engine/sound/sound.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"

namespace {

// Controls keep their callback as an index into this table (the pressed word of a control).
std::vector<ElementCallback>& Callbacks() {
  // Slot 0 holds null from the start, so a pressed word of 0 means no callback and real entries
  // begin at 1.
  static std::vector<ElementCallback> table{nullptr};
  return table;
}

}  // namespace

// Declared outside the unnamed namespace because the header forward-declares this same type.
struct ControlCaption {
  std::string text;
  std::int32_t font = 1;
  std::uint32_t colour = 9;
};

namespace {

// The same function gets the same index on each call, so many buttons sharing a callback use one
// slot. Entries are only appended, which keeps the indexes already stored in controls valid.
std::int32_t CallbackIndex(ElementCallback cb) {
  auto& t = Callbacks();
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] == cb) return static_cast<std::int32_t>(i);
  t.push_back(cb);
  return static_cast<std::int32_t>(t.size() - 1);
}

// The sprite's frame count lives in the control's free word 0.
std::int32_t Frames(SceneObject* b) { return ElementView(b).freeWord(0); }

// Offset 0 is the resting frame, 1 pressed and 2 hover, counted from the first shape: with
// firstShapeId 500, offset 2 shows 502. A negative firstShapeId leaves the shape as it is.
void ShowFrame(SceneObject* b, std::int32_t offset) {
  if (b->firstShapeId >= 0) b->shapeId = b->firstShapeId + offset;
}

// With fewer than two frames there is no pressed sprite to switch to, so a draw flag stands in for
// it.
void PressedLook(SceneObject* b) {
  if (Frames(b) < 2)
    b->flags |= kPressedLookFlag;
  else
    ShowFrame(b, 1);
}

// Undoes both forms of PressedLook, so callers need not know which one was applied.
void BaseLook(SceneObject* b) {
  b->flags &= ~kPressedLookFlag;
  ShowFrame(b, 0);
}

// A control without an owner takes input; otherwise the owner's active state decides.
bool WidgetsOwnerTakesInput(SceneObject* b) {
  SceneObject* owner = Obj_GetParent(b);
  return owner == nullptr || Obj_IsActive(owner) != 0;
}

void WidgetsReport(SceneObject* b, std::int32_t event) {
  if (ElementCallback cb = Menu_GetElementCallback(b)) cb(b, event, ElementView(b).id());
}

void ReleasedOutside(SceneObject* b) {
  BaseLook(b);
  b->stateFlags &= ~(kElemPressed | kElemHot);
  App_ClearStateFlags(kUiBusyFlag);
}

// Flags of -1 mark the draw pass, which only reports the draw event; moving, input and the hit
// rectangle belong to the other calls.
void RunControl(SceneObject* b, std::int32_t flags, ControlCallback handler) {
  if (flags == -1) {
    WidgetsReport(b, ElementEvent_Draw);
    return;
  }
  // Happens once per control: Menu_NewControl sets the first-frame flag, and the first call that
  // is not a draw pass trades it for the draw-call flag.
  if (b->stateFlags & kObjFirstFrame) {
    b->stateFlags &= ~kObjFirstFrame;
    b->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(b, 0);
  Obj_ProcessButton(b, handler);
  Obj_AddHitRect(b);
}

}  // namespace

ElementCallback Menu_GetElementCallback(const SceneObject* control) {
  if (control == nullptr) return nullptr;
  const std::int32_t i = ElementView::PressedOf(control);
  const auto& t = Callbacks();
  // Index 0 and anything outside the table give null, so WidgetsReport simply does nothing for
  // such a control.
  return i > 0 && static_cast<std::size_t>(i) < t.size() ? t[static_cast<std::size_t>(i)] : nullptr;
}

SceneObject* Menu_NewControl(SceneObject* owner, std::int32_t definition,
                             void (*process)(SceneObject*, std::int32_t)) {
  if (owner == nullptr) return nullptr;
  // With a positive definition the process argument is ignored; it is used only for the object
  // made by Hud_CreateObject.
  SceneObject* c = definition > 0 ? Obj_Create(0, 0, definition, 0)
                                  : Hud_CreateObject(0, 0, owner, owner->plane, process);
  if (c == nullptr) return nullptr;
  // Obj_Create was not given the owner's plane, so it is set here for both kinds of object.
  c->plane = owner->plane;
  Obj_SetParent(c, owner);
  Obj_AppendLinked(owner, c, 0);
  Obj_ResetInputState(c);
  c->stateFlags |= kObjFirstFrame;
  return c;
}

std::int32_t Menu_ClickSound(const ControlDesc& d) {
  if (d.sound > 0) return d.sound;
  if (d.soundId <= 0) return 0;
  const std::int32_t n = Snd_FindEffect(Text_GetWave(d.soundId));
  // A failed lookup becomes 0, the value Menu_PlayClickSound treats as silent.
  return n > 0 ? n : 0;
}

void Menu_PlayClickSound(const SceneObject* control) {
  if (control != nullptr && ElementView::SoundOf(control) > 0) Snd_PlayEffect(ElementView::SoundOf(control), 0);
}

std::int32_t Menu_CallbackIndex(ElementCallback callback) { return CallbackIndex(callback); }

void Menu_SetCaption(SceneObject* control, const char* text, std::int32_t font, std::uint32_t colour) {
  if (control == nullptr || text == nullptr) return;
  ElementView view(control);
  // A control that already has a caption keeps its record and only the contents change, so the
  // handle stored in the control stays the same. The temporary copies the text before the old
  // string is replaced.
  if (auto* c = Menu_ControlRecord<ControlCaption>(control)) {
    *c = ControlCaption{text, font, colour};
    return;
  }
  auto* c = Menu_NewWindowRecord(control, ControlCaption{text, font, colour});
  // The slide-target word of a control holds the handle of its caption record.
  view.slideTarget() = Menu_UiRecordHandle(c);
}

// The pointer refers to the record's own string, so it must not be kept across a later
// Menu_SetCaption on the same control.
const char* Menu_GetCaption(const SceneObject* control) {
  if (control == nullptr) return nullptr;
  auto* c = Menu_ControlRecord<ControlCaption>(control);
  return c ? c->text.c_str() : nullptr;
}

SceneObject* Menu_AddButton(const ButtonDesc& d) {
  const bool plain = d.plain || d.kind == ControlKind::PlainButton;
  SceneObject* b = Menu_NewControl(d.owner, d.definition, plain ? &Menu_PlainButtonProc : &Menu_ButtonProc);
  if (b == nullptr) return nullptr;
  Obj_SetKindTag(b, ElementKind_Button);
  Obj_SetControlData(b, d.index, 0, 0, nullptr, kPlainButton, nullptr);
  ElementView view(b);
  view.setPos(d.x, d.y);
  view.id() = d.id;
  view.sound() = Menu_ClickSound(d);
  // Without a callback the button falls back to the standard one, which passes its id to the
  // owner.
  view.pressed() = CallbackIndex(d.callback ? d.callback : &Menu_StorePressedId);
  view.freeWord(0) = d.frames;
  view.freeWord(1) = plain ? 1 : 0;
  b->frameCount = static_cast<std::uint16_t>(d.frames);
  b->firstShapeId = d.shape;
  b->shapeId = d.shape;
  Obj_FitHitRectToShape(b, d.width, d.height);
  b->stateFlags |= kElemButtonLook;
  // Direct text wins over the text id, and an id of 0 or less means no caption. An empty string
  // creates no record.
  const char* caption = d.text ? d.text : d.textId > 0 ? Text_GetName(d.textId) : nullptr;
  if (caption != nullptr && caption[0] != 0) Menu_SetCaption(b, caption, d.font, d.colour);
  Obj_SetActive(b, 1);
  Menu_UpdatePosition(b, 0);
  return b;
}

SceneObject* Menu_CreateButton(SceneObject* owner, const ButtonDesc& desc, ElementCallback callback) {
  ButtonDesc d = desc;
  d.owner = owner;
  d.callback = callback;
  // Both fields are overwritten because Menu_AddButton makes a plain button if either one asks for
  // it.
  d.plain = false;
  d.kind = ControlKind::Button;
  return Menu_AddButton(d);
}

SceneObject* Menu_CreatePlainButton(SceneObject* owner, const ButtonDesc& desc, ElementCallback callback) {
  ButtonDesc d = desc;
  d.owner = owner;
  d.callback = callback;
  d.plain = true;
  d.kind = ControlKind::PlainButton;
  return Menu_AddButton(d);
}

SceneObject* Menu_AddPlainButton(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t id,
                                 std::int32_t width, std::int32_t height, std::int32_t soundId, std::int32_t sprite,
                                 std::int32_t frames, std::int32_t index, ElementCallback callback) {
  ButtonDesc d;
  d.x = x;
  d.y = y;
  d.id = id;
  d.width = width;
  d.height = height;
  d.soundId = soundId;
  d.shape = sprite;
  d.frames = frames;
  d.index = index;
  return Menu_CreatePlainButton(owner, d, callback);
}

// Events other than draw and the two clicks are ignored. A button without an owner has nowhere to
// store its id, so its click has no effect here.
void Menu_StorePressedId(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    if (auto* c = Menu_ControlRecord<ControlCaption>(button))
      Menu_DrawButtonLabel(button, c->font, c->text.c_str());
    return;
  }
  if (event != ElementEvent_Click && event != ElementEvent_RightClick) return;
  if (SceneObject* owner = Obj_GetParent(button)) ElementView(owner).pressed() = id;
}

namespace {
ElementEventTrace g_trace = nullptr;
}  // namespace

void Menu_SetElementEventTrace(ElementEventTrace trace) { g_trace = trace; }
void Menu_TraceElementEvent(SceneObject* control, std::int32_t event) {
  if (g_trace != nullptr) g_trace(control, event);
}

// Events are dropped, untraced, while the owner is inactive. The result is 0 in every case.
std::int32_t Menu_ButtonHandler(SceneObject* b, std::int32_t event) {
  if (b == nullptr || !WidgetsOwnerTakesInput(b)) return 0;
  Menu_TraceElementEvent(b, event);
  switch (event) {
    case ElementEvent_Enter:
    case ElementEvent_Enter2:
      b->stateFlags |= kElemHot;
      // Hover needs a third frame: with 3 frames and first shape 500 it shows 502, while a 2-frame
      // button keeps its current shape.
      if (Frames(b) > 2) ShowFrame(b, 2);
      break;
    case ElementEvent_Leave:
    case ElementEvent_OutsidePressed:
      b->stateFlags &= ~(kElemPressed | kElemHot);
      BaseLook(b);
      break;
    case ElementEvent_Press:
      // An inactive button makes no sound and never raises the busy flag.
      if (!Obj_IsActive(b)) break;
      Menu_PlayClickSound(b);
      b->stateFlags |= kElemPressed | kElemHot;
      ClientStateFlags |= kUiBusyFlag;
      PressedLook(b);
      break;
    case ElementEvent_BackInside:
      b->stateFlags |= kElemPressed | kElemHot;
      PressedLook(b);
      break;
    case ElementEvent_Click:
    case ElementEvent_RightClick:
      // The owner is switched off before the callback runs, so further button events under it are
      // dropped until something activates it again, and a callback that does so is not overruled
      // afterwards. The button is still used after the report, so it must outlive its callback.
      Obj_SetActive(Obj_GetParent(b), 0);
      WidgetsReport(b, event);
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

// Unlike Menu_ButtonHandler, this changes no sprite, ignores hover and leaves the owner active
// after a click, so the owner can take the next click at once.
std::int32_t Menu_PlainButtonHandler(SceneObject* b, std::int32_t event) {
  if (b == nullptr || !WidgetsOwnerTakesInput(b)) return 0;
  Menu_TraceElementEvent(b, event);
  switch (event) {
    case ElementEvent_Press:
      Menu_PlayClickSound(b);
      b->stateFlags |= kElemPressed | kElemHot;
      ClientStateFlags |= kUiBusyFlag;
      break;
    case ElementEvent_Click:
    case ElementEvent_RightClick:
      WidgetsReport(b, event);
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

void Menu_ButtonProc(SceneObject* b, std::int32_t flags) { RunControl(b, flags, &Menu_ButtonHandler); }
void Menu_PlainButtonProc(SceneObject* b, std::int32_t flags) { RunControl(b, flags, &Menu_PlainButtonHandler); }

void Menu_EnableElement(SceneObject* b, std::int32_t on) {
  if (b == nullptr) return;
  // The top bit of the active word is the on state. A call that asks for the current state changes
  // nothing, so enabling an active button does not disturb a press in progress.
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
  // Input is released before the disabled look is set, because the handler's release and leave
  // cases restore the base look and would undo it.
  Obj_ReleaseInput(b, &Menu_ButtonHandler);
  Obj_SetActive(b, 0);
  // A disabled button borrows the pressed look: frame 1, or the draw flag when it has fewer than
  // two frames.
  if (Frames(b) < 2)
    b->flags |= kPressedLookFlag;
  else
    ShowFrame(b, 1);
}
