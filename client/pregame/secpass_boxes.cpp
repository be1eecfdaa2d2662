// The second-password input and change boxes (see secpass_boxes.h).

#include "client/pregame/secpass_boxes.h"

#include <cstdio>
#include <cstring>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_select.h"
#include "client/pregame/char_select_internal.h"
#include "client/pregame/pregame_kit.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/pregame_session.h"
#include "client/shell/input_state.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/hud_objects.h"
#include "client/world/floating_notice.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"

using namespace pregamekit;

namespace {

// Runs two password boxes as state machines stepped once per frame, and picks the tips of the
// enhancement slots. A Show function destroys a box of its kind still open, makes the window,
// fills its Box record and adds edits and buttons; RunBox then drives the window through
// InputSteps or ChangeSteps. Buttons and keys do not act themselves: they leave a pressed id and
// an inactive window, which the step function reads in MenuWindow_Active. Records and text buffers
// are file-wide, so one box of each kind can exist at a time, and its destroy step resets the
// record.
constexpr std::int32_t kPlane = 396;
constexpr std::int32_t kSoftKeyboard = 81;
constexpr std::int32_t kMessageBox = 75;
// Room for kMaxChars characters and the terminator.
constexpr std::int32_t kField = 21;
constexpr std::int32_t kMaxChars = 20;
constexpr std::uint32_t kClickedThisFrame = 0x40000u;

// Change-box steps above the window life.
enum : std::int32_t { kBoxWait = 14, kTimedOut = 15, kWaitReply = 40, kDoneWait = 45 };

char g_buffer[kField] = {};
char g_preset[kField] = {};
char g_change[3][kField] = {};

struct Box {
  ObjectHandle window = 0;
  EditGroup* group = nullptr;
  std::int32_t* result = nullptr;  // input box: the caller's result word
  ObjectHandle owner = 0;          // change box: character select
  std::int32_t serial = 0;
  // Its address is given to the message box, so a Box has to live in static storage; 1 means the
  // message was acknowledged.
  std::int32_t answer = 0;
  std::int32_t lastText = 0;
  // The state from the last decoded reply, -1 until one has arrived.
  std::int32_t newState = -1;
};
Box g_input;
Box g_change_box;

SceneObject* Obj(ObjectHandle h) { return h != 0 ? Hud_FromHandle(h) : nullptr; }
std::int32_t& Step(SceneObject* w) { return ElementView(w).lifeState(); }

void WipeChange() {
  for (auto& b : g_change) pregame::WipeSecret(b, kField);
}

void FreeGroup(Box& b) {
  if (b.group == nullptr) return;
  // The active group has to be let go before it is freed, or typing would still be directed at a
  // freed group.
  if (Menu_GetActiveEditGroup() == b.group) Menu_SetActiveEditGroup(nullptr);
  Menu_FreeEditGroup(b.group);
  b.group = nullptr;
}

// The destroy steps: the edit group, the keyboard's target and the typed texts end with a box.
void EndInputBox(SceneObject*) {
  FreeGroup(g_input);
  g_input = Box{};
}
void EndChangeBox(SceneObject*) {
  FreeGroup(g_change_box);
  WipeChange();
  g_change_box = Box{};
}

void AddEdit(SceneObject* w, EditGroup* group, std::int32_t id, std::int32_t x, std::int32_t y, char* buffer) {
  EditBoxDesc e;
  e.group = group;
  e.x = x;
  e.y = y;
  e.id = id;
  e.colour = 0xFFFF;
  e.maxChars = kMaxChars;
  e.buffer = buffer;
  e.width = 177;
  Menu_CreateEditBox(w, e, kEditPassword);
}

void OpenKeyboard(std::int32_t x, std::int32_t y) {
  if (SceneObject* kb = Menu_Open(kSoftKeyboard, nullptr)) Menu_SetPos(kb, x, y);
}

bool AcceptedChar(std::int32_t key) {
  return (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

void ShowBox(Box& b, std::int32_t textId) {
  // Cleared first, so that the acknowledgement of an earlier message is not taken for this one.
  b.answer = 0;
  b.lastText = textId;
  Dlg_ShowMessageOwned(1, 1, Text_GetName(textId), &b.answer, -1);
}

// The owner (character select) goes back to its resting step.
void OwnerToRest(bool acknowledgeNotice) {
  SceneObject* owner = Obj(g_change_box.owner);
  // The owner may have closed, or another character select may have replaced it, while the box was
  // open; then nothing is changed.
  if (owner == nullptr || owner != CharSel_GetWindow()) return;
  Step(owner) = CharSel_Rest;
  if (acknowledgeNotice) charsel::GetState().noticeAcknowledged = true;
}

// ---- the input box ----

void DrawInput(SceneObject* w) {
  const char* label = Text_GetName(20649);
  Text_Draw(1, 0, w->x + 13, w->y + 17, label, kPlane, 0, w->x + 13, w->y + 17,
            w->x + 13 + Text_MeasureWidth(label, 1, 0), w->y + 33, 9);
  DrawShape("Shape\\Menu\\edit6.SHP", w->x + 120, w->y + 10, kPlane);
}

void InputSteps(SceneObject* w) {
  ElementView view(w);
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(w, 0)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      Obj_SetActive(w, 1);
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active:
      // An inactive window is the sign that a button or key has ended the input. A lost connection
      // also makes it inactive, but with no pressed id stored, and then the else branch just wakes
      // it again.
      if (!Obj_IsActive(w)) {
        const std::int32_t pressed = view.pressed();
        if (pressed == 1 || pressed == 2) {
          if (g_input.result != nullptr) *g_input.result = pressed;
          // Only cancel empties the buffer; after OK, CharSel_GetSecPassBuffer still gives out the
          // typed text.
          if (pressed == 2) pregame::WipeSecret(g_buffer, kField);
          // The pointer is dropped after one write, so the caller's word is not touched again
          // while the box slides out.
          g_input.result = nullptr;
          view.lifeState() = MenuWindow_Closing;
        } else {
          Obj_SetActive(w, 1);
        }
        view.pressed() = 0;
      }
      break;
    case MenuWindow_Closing:
      if (Menu_SlideOut(w)) {
        Menu_Close(kSoftKeyboard);
        view.lifeState() = MenuWindow_Destroy;
      }
      break;
    default:
      break;
  }
}

// ---- the change box ----

void DrawChange(SceneObject* w) {
  TextIn(0, w->x + 30, w->y + 20, 309, 80, Text_GetName(20655), kPlane, 9, true);
  TextIn(1, w->x + 30, w->y + 45, 309, 80, Text_GetName(20654), kPlane, 9, false);
  static const std::int32_t kLabels[3] = {20651, 20652, 20653};
  for (int i = 0; i < 3; ++i) {
    TextIn(1, w->x + 17, w->y + 132 + 40 * i, 80, 16, Text_GetName(kLabels[i]), kPlane, 9, true);
    DrawShape("Shape\\Menu\\edit6.SHP", w->x + 110, w->y + 125 + 40 * i, kPlane);
  }
}

// The checks of OK, in their order; 0 when all pass.
std::int32_t ChangeCheck() {
  const std::size_t fresh = strnlen(g_change[1], kField);
  if (std::strncmp(g_change[2], g_change[1], kField) != 0) return 20656;
  // An empty new password skips this test: old "abcd" with new and confirmation both empty passes
  // all the checks and returns 0.
  if (fresh >= 1 && fresh <= 3) return 20663;
  // When old and new are both empty this answers first, so 20657 appears only if a new password
  // was typed without the old one.
  if (std::strncmp(g_change[1], g_change[0], kField) == 0) return 20662;
  if (g_change[0][0] == '\0') return 20657;
  return 0;
}

// Called only for results other than 1. A code without its own case gets 20659, the same text as a
// reply that cannot be decoded.
std::int32_t ChangeRefusalText(std::uint16_t result) {
  switch (result) {
    case 2: return 20660;
    case 3: return 20661;
    case 4: return 92;
    case 5: return 91;
    default: return 20659;
  }
}

void ChangeSteps(SceneObject* w) {
  ElementView view(w);
  Box& b = g_change_box;
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(w, 0)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      Obj_SetActive(w, 1);
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active: {
      if (Obj_IsActive(w)) break;
      const std::int32_t pressed = view.pressed();
      // Taken and cleared before acting, so the same press is not handled a second time when the
      // box wakes after a message.
      view.pressed() = 0;
      if (pressed == 1) {
        // On a failed check the window stays inactive behind the message; kBoxWait wakes it with
        // the typed texts still in place.
        if (const std::int32_t text = ChangeCheck()) {
          ShowBox(b, text);
          b.serial = -1;
          view.lifeState() = kBoxWait;
        } else {
          b.serial = static_cast<std::int32_t>(Net_NextSerial());
          // The reply is registered before the request goes out, so that even a quick answer finds
          // someone waiting for it.
          Net_ExpectReply(0, 2151, static_cast<std::uint32_t>(b.serial), 1);
          auto m = pregame::EncodeSecPassCheck(g_change[0], g_change[1]);
          Net_SendMessage(0, static_cast<std::uint32_t>(b.serial), 2150, &m, sizeof m, 0);
          // The encoded request carries both passwords, so the local copy is wiped as soon as it
          // has been passed on.
          pregame::WipeSecret(&m, sizeof m);
          view.lifeState() = kWaitReply;
        }
      } else if (pressed == 2) {
        OwnerToRest(false);
        view.lifeState() = MenuWindow_Closing;
      } else {
        Obj_SetActive(w, 1);
      }
      break;
    }
    case kWaitReply: {
      const std::uint8_t* data = nullptr;
      std::int32_t length = 0;
      // -1 is handled as a timeout and 1 as a reply; with any other value the box stays in this
      // step and polls again next frame.
      const std::int32_t r = Net_PollReply(0, 2151, &data, &length, 30);
      if (r == -1) {
        view.lifeState() = kTimedOut;
        break;
      }
      if (r != 1) break;
      pregame::SecPassResult result;
      if (!pregame::DecodeSecPassResult(data, length, &result)) {
        ShowBox(b, 20659);
        view.lifeState() = kBoxWait;
        break;
      }
      // The new state is adopted before the result is looked at, so a refusal updates it too.
      CharSel_SetSecPassState(result.state);
      b.newState = result.state;
      if (result.result == 1) {
        // Success clears the three texts at once, before the message is acknowledged; after a
        // refusal they stay for another try.
        WipeChange();
        ShowBox(b, 20667);
        view.lifeState() = kDoneWait;
      } else {
        ShowBox(b, ChangeRefusalText(result.result));
        view.lifeState() = kBoxWait;
      }
      break;
    }
    case kTimedOut:
      ShowBox(b, 23);
      b.serial = -1;
      view.lifeState() = kBoxWait;
      break;
    case kBoxWait:
      if (b.answer == 1) {
        Menu_Close(kMessageBox);
        Obj_SetActive(w, 1);
        view.lifeState() = MenuWindow_Active;
      }
      break;
    case kDoneWait:
      if (b.answer == 1) {
        Menu_Close(kMessageBox);
        // Only state 0 also sets noticeAcknowledged: newState 0 passes true, newState 1 passes
        // false.
        OwnerToRest(b.newState == 0);
        view.lifeState() = MenuWindow_Closing;
      }
      break;
    case MenuWindow_Closing:
      if (Menu_SlideOut(w)) {
        Menu_Close(kSoftKeyboard);
        view.lifeState() = MenuWindow_Destroy;
      }
      break;
    default:
      break;
  }
}

// The shared frame of both boxes' process: draw, first frame, connection, steps, hit area.
void RunBox(SceneObject* w, std::int32_t flags, Box& b, void (*draw)(SceneObject*), void (*steps)(SceneObject*),
            std::int32_t keyboardX, std::int32_t keyboardY, bool clickFocus) {
  // A call with -1 only draws; everything that changes the box happens in the other calls.
  if (flags == -1) {
    draw(w);
    return;
  }
  if (w->stateFlags & kObjFirstFrame) {
    w->stateFlags &= ~kObjFirstFrame;
    w->stateFlags |= kObjDrawCall;
    OpenKeyboard(keyboardX, keyboardY);
  }
  Menu_UpdatePosition(w, 0);
  // The steps set MenuWindow_Destroy in one frame and the window goes in the next call. Its
  // destroy step resets b, so neither w nor b may be used after this.
  if (Step(w) == MenuWindow_Destroy) {
    Menu_DestroyWindow(w);
    return;
  }
  if (clickFocus && (w->stateFlags & kClickedThisFrame)) {
    const std::int32_t mx = g_InputState.mouseX - w->x, my = g_InputState.mouseY - w->y;
    // Coordinates relative to the window, for the field whose frame DrawInput puts at 120, 10.
    // With the window at x 300, a click at 421 gives 121 and counts, while 420 gives 120 and does
    // not.
    if (mx >= 121 && mx < 366 && my >= 11 && my < 39) Menu_SetActiveEditGroup(b.group);
  }
  // Without a connection the steps are not run, so the box keeps its current step and goes on from
  // there once the connection is back.
  if (Net_IsConnected() != 1) {
    Obj_SetActive(w, 0);
    return;
  }
  steps(w);
  // A window that has just finished closing no longer takes the mouse.
  if (Step(w) != MenuWindow_Destroy) Obj_AddHitRect(w);
}

}  // namespace

char* CharSel_GetSecPassBuffer() { return g_buffer; }
char* CharSel_GetSecPassPreset() { return g_preset; }

SceneObject* CharSel_ShowSecPassInput(std::int32_t* result) {
  // This has to come before the record is filled: the old window's destroy step resets g_input and
  // would otherwise clear the new box's data.
  if (SceneObject* open = Obj(g_input.window)) Menu_DestroyWindow(open);
  SceneObject* w = CentredWindow("Shape\\Menu\\secPassFrm.SHP", kPlane, &CharSel_SecPassInputProc, true);
  if (w == nullptr) return nullptr;
  g_input = Box{};
  g_input.window = Hud_GetHandle(w);
  g_input.result = result;
  Menu_SetDestroyStep(w, &EndInputBox);
  pregame::WipeSecret(g_buffer, kField);
  // At most 20 of the 21 bytes are copied, which leaves the last one, cleared by the wipe, as
  // terminator.
  std::memcpy(g_buffer, g_preset, strnlen(g_preset, kMaxChars));
  g_input.group = Menu_CreateEditGroup(1, &CharSel_SecPassKeyCallback);
  AddEdit(w, g_input.group, 1, 155, 18, g_buffer);
  Menu_SetActiveEditGroup(g_input.group);
  AddButton(w, "Shape\\Menu\\Btn05_1.SHP", 244, 50, 1, &CharSel_SecPassButtonCallback);
  AddButton(w, "Shape\\Menu\\Btn05_1.SHP", 307, 50, 2, &CharSel_SecPassButtonCallback);
  // The window stays inactive during the slide-in. MenuWindow_Show wakes it before
  // MenuWindow_Active, where an inactive window would count as answered.
  Obj_SetActive(w, 0);
  return w;
}

SceneObject* CharSel_ShowSecPassChange(SceneObject* owner) {
  if (SceneObject* open = Obj(g_change_box.window)) Menu_DestroyWindow(open);
  SceneObject* w = CentredWindow("Shape\\Menu\\secPassChangeFrm.SHP", kPlane, &CharSel_SecPassChangeProc, true);
  if (w == nullptr) return nullptr;
  g_change_box = Box{};
  g_change_box.window = Hud_GetHandle(w);
  g_change_box.owner = owner != nullptr ? Hud_GetHandle(owner) : 0;
  Menu_SetDestroyStep(w, &EndChangeBox);
  WipeChange();
  g_change_box.group = Menu_CreateEditGroup(1, &CharSel_SecPassChangeKeyCallback);
  // The ids 1 to 3 follow the order old, new, confirmation, which the key callback relies on to
  // move between fields; the rows lie at y 133, 173 and 213.
  for (int i = 0; i < 3; ++i) AddEdit(w, g_change_box.group, i + 1, 145, 133 + 40 * i, g_change[i]);
  Menu_SetActiveEditGroup(g_change_box.group);
  AddButton(w, "Shape\\Menu\\Btn05_1.SHP", 195, 242, 1, &CharSel_SecPassButtonCallback);
  AddButton(w, "Shape\\Menu\\Btn05_1.SHP", 265, 242, 2, &CharSel_SecPassButtonCallback);
  Obj_SetActive(w, 0);
  return w;
}

void CharSel_SecPassInputProc(SceneObject* box, std::int32_t flags) {
  if (box == nullptr) return;
  RunBox(box, flags, g_input, &DrawInput, &InputSteps, OriginX() + 330, OriginY() + 430, true);
}

void CharSel_SecPassChangeProc(SceneObject* box, std::int32_t flags) {
  if (box == nullptr) return;
  RunBox(box, flags, g_change_box, &DrawChange, &ChangeSteps, 330, 525, false);
}

// Serves both boxes, whose buttons share the ids 1 for OK and 2 for cancel that the steps test
// for.
void CharSel_SecPassButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    Caption(button, id == 1 ? 16 : 17, 1);
    return;
  }
  Menu_StorePressedId(button, event, id);
}

namespace {

// Ends a box's input as if its button `pressed` (1 confirm, 2 cancel) had been clicked.
std::int32_t CloseBoxWith(SceneObject* w, std::int32_t pressed) {
  if (w != nullptr) {
    Obj_SetActive(w, 0);
    ElementView(w).pressed() = pressed;
  }
  return 254;
}

// The keys every box's edit field takes: Escape cancels, editing keys pass, and of the
// characters only those a second password may hold.
std::int32_t FieldKey(SceneObject* w, std::int32_t key) {
  if (key == 27) return CloseBoxWith(w, 2);
  if (key < 32 || key > 255) return 1;  // editing keys pass
  // '7' gives 1 and is let through, '-' gives 0 and is dropped.
  return AcceptedChar(key) ? 1 : 0;
}

}  // namespace

std::int32_t CharSel_SecPassKeyCallback(SceneObject*, std::int32_t, std::int32_t key) {
  SceneObject* w = Obj(g_input.window);
  if (key == 13 || key == 141) return CloseBoxWith(w, 1);
  return FieldKey(w, key);
}

std::int32_t CharSel_SecPassChangeKeyCallback(SceneObject*, std::int32_t id, std::int32_t key) {
  SceneObject* w = Obj(g_change_box.window);
  if (key == 13 || key == 141) {
    if (w == nullptr) return 254;
    // The confirm key leads from field 1 to 2 and from 2 to 3; in the last field it counts as a
    // click on OK.
    if (id == 1 || id == 2) {
      Obj_SetActive(w, 1);
      Menu_FocusGroupEdit(g_change_box.group, id + 1);
    } else {
      CloseBoxWith(w, 1);
    }
    return 254;
  }
  return FieldKey(w, key);
}

SceneObject* CharSel_GetSecPassInputBox() { return Obj(g_input.window); }
SceneObject* CharSel_GetSecPassChangeBox() { return Obj(g_change_box.window); }
std::int32_t CharSel_GetSecPassChangeStep() {
  SceneObject* w = CharSel_GetSecPassChangeBox();
  return w != nullptr ? Step(w) : -1;
}
char* CharSel_GetSecPassChangeBuffer(std::int32_t index) { return index >= 0 && index < 3 ? g_change[index] : nullptr; }
std::int32_t CharSel_GetSecPassChangeBoxText() { return g_change_box.lastText; }

// Both pointers are written for any kind and must not be null. Kind 2 gives prefix 21097 and text
// 5005113; kinds 14 and 25 have a text without a prefix, so 25 gives 0 and 5005100; a kind not
// listed, such as 3, gives 0 and 0.
void Win_WawaItem_SlotTipTexts(std::int32_t kind, std::int32_t* prefix, std::int32_t* text) {
  *prefix = 21097;
  switch (kind) {
    case 2: *text = 5005113; break;
    case 4: *text = 5005107; break;
    case 5: *text = 5005108; break;
    case 6: *text = 5005110; break;
    case 11: *text = 5005109; break;
    case 12: *text = 5005111; break;
    case 19: *text = 5005112; break;
    case 20: *text = 5005101; break;
    case 21: *text = 5005102; break;
    case 22: *text = 5005103; break;
    case 23: *text = 5005104; break;
    case 24: *text = 5005105; break;
    case 14: *prefix = 0; *text = 5005106; break;
    case 25: *prefix = 0; *text = 5005100; break;
    default: *prefix = 0; *text = 0; break;
  }
}

void Win_WawaItem_ShowSlotTip(std::int32_t kind, std::int32_t x, std::int32_t y, std::int32_t width) {
  std::int32_t prefix = 0, text = 0;
  Win_WawaItem_SlotTipTexts(kind, &prefix, &text);
  if (text == 0) return;
  // A lone text can be shown by its id; with a prefix the two texts must first be joined, and the
  // joined line is cut at 511 bytes.
  if (prefix == 0) {
    Hud_ShowTextIdAbove(x, y, width, text);
    return;
  }
  char line[512];
  std::snprintf(line, sizeof line, "%s%s", Text_GetName(prefix), Text_GetName(text));
  Hud_ShowTextAbove(x, y, width, line);
}
