#include "tools/ui_probe/test_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "client/menu/edit_groups.h"
#include "client/menu/menu_registry.h"
#include "client/menu/widgets.h"
#include "client/menu/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/shell/text_layout.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/text.h"
#include "tools/ui_probe/probe_objects.h"

namespace uiprobe {

namespace {

constexpr std::int32_t kWidth = 360, kHeight = 220;
constexpr std::int32_t kLeft = 332, kTop = 274;  // centred on 1024 x 768
constexpr std::int32_t kPlane = 396;
constexpr std::int32_t kBoxes = 3, kBoxChars = 20;
constexpr std::int32_t kOk = 1, kCancel = 2;

// The window's own record, freed with it.
struct TestWindowRecord {
  ObjectHandle window = 0;
  EditGroup* group = nullptr;
  char text[kBoxes][kBoxChars + 1] = {};
  std::int32_t lastState = -2;
};
TestWindowRecord g_window;

const char* StateName(std::int32_t s) {
  switch (s) {
    case MenuWindow_Opening: return "Opening";
    case MenuWindow_Show: return "Show";
    case MenuWindow_Active: return "Active";
    case MenuWindow_Closing: return "Closing";
    case MenuWindow_Destroy: return "Destroy";
    case -1: return "gone";
    default: return "?";
  }
}

const char* EventName(std::int32_t e) {
  switch (e) {
    case ElementEvent_Enter: return "Enter";
    case ElementEvent_Enter2: return "Enter2";
    case ElementEvent_Leave: return "Leave";
    case ElementEvent_Press: return "Press";
    case ElementEvent_Click: return "Click";
    case ElementEvent_BackInside: return "BackInside";
    case ElementEvent_OutsidePressed: return "OutsidePressed";
    case ElementEvent_ReleasedOutside: return "ReleasedOutside";
    case ElementEvent_Over: return "Over";
    case ElementEvent_RightClick: return "RightClick";
    default: return "?";
  }
}

void Log(const std::string& what) { LogEvent(what); }

// A filled rectangle: the draw list's black screen shape in shadow mode, clipped to the box.
void FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t rgb565) {
  const ShapeImage* screen = Gfx_GetBlackScreenShape();
  if (screen == nullptr) return;
  DrawCommand c;
  c.flags = kDrawShadow | kDrawOwnClip;
  c.x = 0;
  c.y = 0;
  c.plane = kPlane;
  c.clipX1 = x;
  c.clipY1 = y;
  c.clipX2 = x + w;
  c.clipY2 = y + h;
  c.colour = rgb565;
  c.shape = screen;
  Gfx_AddDrawCommand(&c);
}

// Big5 text in the text layer's colour 1, clipped to the screen.
void Text(std::int32_t x, std::int32_t y, const char* big5) {
  Text_Draw(1, 0, x, y, big5, kPlane, 0, 0, 0, Gfx_GetScreenWidth(), Gfx_GetScreenHeight(), 1);
}

void Label(std::int32_t x, std::int32_t y, const char* utf8) { Text(x, y, os::Big5(utf8).c_str()); }

void Draw(SceneObject* w) {
  const std::int32_t x = w->x, y = w->y;
  FillRect(x, y, kWidth, kHeight, 0x4228);           // dark slate panel
  FillRect(x, y, kWidth, 24, 0x2A7F);                // title bar
  Label(x + 8, y + 4, "ui_probe 測試");
  for (SceneObject* o = w->next; o != nullptr && !(o->stateFlags & kObjChainStart); o = o->next) {
    if (Obj_GetKindTag(o) == ElementKind_Button) {
      const bool down = (o->stateFlags & kElemPressed) != 0;
      FillRect(o->x, o->y, o->collideX2, o->collideY2, down ? 0x8410 : 0xBDF7);
      Label(o->x + 12, o->y + 4, ElementView(o).id() == kOk ? "OK" : "Cancel");
    }
  }
  for (std::int32_t i = 0; i < kBoxes; ++i) {
    SceneObject* box = Menu_FindGroupEdit(g_window.group, i + 1);
    if (box == nullptr) continue;
    const bool focus = Obj_EditHasFocus(box) != 0;
    FillRect(box->x - 2, box->y - 2, box->collideX2 + 4, box->collideY2 + 4, focus ? 0xFFE0 : 0x7BEF);
    FillRect(box->x, box->y, box->collideX2, box->collideY2, 0x0000);
    Text(box->x + 2, box->y, g_window.text[i]);
  }
}

void OnPressed(SceneObject* w, std::int32_t id) {
  Log("window pressed " + std::to_string(id));
  if (id == kOk) {
    // The first box's text as it stands (no terminator), to whatever game server is connected.
    const char* text = g_window.text[0];
    Net_SendMessage(0, Net_NextSerial(), kTestWindowMessage, text, static_cast<int>(std::strlen(text)), 0);
  }
  if (id == kCancel) Menu_Close(Menu_FindId(w));
}

void OnDestroy(SceneObject*) {
  if (g_window.group) Menu_FreeEditGroup(g_window.group);
  g_window.group = nullptr;
}

const WindowOps kOps{&Draw, &OnPressed, nullptr, &OnDestroy, 0};

void Process(SceneObject* w, std::int32_t flags) {
  const std::int32_t after = Menu_RunWindow(w, flags, kOps);
  if (flags == -1 || after == g_window.lastState) return;
  Log(std::string("window ") + StateName(g_window.lastState) + " -> " + StateName(after));
  g_window.lastState = after;
  if (after == -1) g_window = TestWindowRecord{};
}

void ButtonEvent(SceneObject* b, std::int32_t event, std::int32_t id) {
  if (event != ElementEvent_Draw) Log("button " + std::to_string(id) + " " + EventName(event));
  Menu_StorePressedId(b, event, id);
}

std::int32_t EditKey(SceneObject*, std::int32_t id, std::int32_t key) {
  if (key == 13 || key == 27) Log("edit " + std::to_string(id) + " key " + std::to_string(key));
  return 1;
}

}  // namespace

void TestWindowProcess(SceneObject* w, std::int32_t flags) { Process(w, flags); }

void* OpenTestWindow(void*) {
  if (Obj_FromHandle(g_window.window) != nullptr) return nullptr;
  SceneObject* w = Obj_Create(0, 0, kDefProbeWindow, 0);
  if (w == nullptr) return nullptr;
  w->stateFlags |= kObjChainStart;
  w->collideX2 = kWidth;
  w->collideY2 = kHeight;
  Obj_ResetInputState(w);
  Obj_SetParent(w, nullptr);
  Obj_SetActive(w, 1);
  ElementView view(w);
  view.lifeState() = MenuWindow_Opening;
  Menu_SetPressedCode(w, 0, 0xFFFF);
  // Slides down from above the screen to its place.
  Menu_SetSlide(w, kLeft, -kHeight, kLeft, kTop);
  Menu_UpdatePosition(w, 1);
  g_window = TestWindowRecord{};
  g_window.window = Obj_GetHandle(w);
  g_window.lastState = MenuWindow_Opening;
  Log("window opened");

  for (std::int32_t id : {kOk, kCancel}) {
    ButtonDesc d;
    d.owner = w;
    d.definition = kDefProbeButton;
    d.x = id == kOk ? 80 : 200;
    d.y = 176;
    d.width = 80;
    d.height = 24;
    d.id = id;
    d.callback = &ButtonEvent;
    Menu_AddButton(d);
  }
  g_window.group = Menu_CreateEditGroup(1, &EditKey);
  for (std::int32_t i = 0; i < kBoxes; ++i)
    Menu_AddEditBox(g_window.group, w, kDefProbeEdit, 100, 48 + 36 * i, 200, kBoxChars, g_window.text[i], i + 1);
  Menu_SetActiveEditGroup(g_window.group);
  return w;
}

}  // namespace uiprobe
