// The text prompt, menu 82 (see common_dialogs.h).

#include <cstdio>
#include <cstring>
#include <string>

#include "client/menu/kit/common_dialogs.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/net/session.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_names.h"

namespace {

// Asks the player for one line of text and hands it to a callback. Dlg_ShowTextPrompt passes the
// callback to OpenPrompt, which centres a window whose body is a PromptBody; Dlg_SetPromptTitle
// then stores the title and value in that body, so it has to follow the show call. Clicks and
// closing keys both lead to OnPressed, where the callback's answer decides whether the prompt
// closes. The typed text sits in one static buffer shared by the edit box, the callback and
// Dlg_GetPromptText.
constexpr std::int32_t kPromptMenu = 82;
constexpr std::int32_t kTextPromptPlane = 396;
constexpr const char* kFrame = "Shape\\Menu\\secPassFrm.SHP";
constexpr const char* kButton = "Shape\\Menu\\Btn05_1.SHP";
constexpr const char* kTextPromptField = "Shape\\Menu\\Edit4.shp";
constexpr std::int32_t kTextPromptFallbackWidth = 377, kTextPromptFallbackHeight = 90;
// kEdit and kTextPromptOk are both 1: the first is looked up in the edit group, the second is
// compared with the answer in OnPressed.
constexpr std::int32_t kTextPromptOk = 1, kTextPromptCancel = 2, kEdit = 1;
constexpr std::int32_t kTextPromptOkCaption = 16, kTextPromptCancelCaption = 17;
constexpr std::uint32_t kTextPromptFrameStateBits = 0x3860000u;

char g_text[kPromptChars + 1] = {};

// A text of the tables, "" when there is none.
std::string TextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

struct PromptBody : MenuWindowBody {
  explicit PromptBody(TextPromptCallback cb) : callback(cb) {}
  TextPromptCallback callback;
  std::string title;
  std::int32_t value = 0;

  void Build(WindowRef& w) override {
    // The buffer outlives the window, so without this a new prompt would start with the text of
    // the last one.
    g_text[0] = 0;
    const ShapeId button = Shape_LookupName(kButton);
    w.Add({.x = 120, .y = 56, .width = 60, .height = 24, .id = kTextPromptOk, .shape = button, .frames = button >= 0 ? 2 : 0,
           .soundId = 4, .textId = kTextPromptOkCaption});
    w.Add({.x = 200, .y = 56, .width = 60, .height = 24, .id = kTextPromptCancel, .shape = button,
           .frames = button >= 0 ? 2 : 0, .soundId = 4, .textId = kTextPromptCancelCaption});
    w.Add({.x = 42, .y = 35, .width = 288, .height = 17, .id = kEdit, .kind = ControlKind::EditBox, .colour = 1,
           .buffer = g_text, .maxChars = kPromptChars, .caretColour = 0xFFFF});
    Menu_SetActiveEditGroup(w.editGroup());
  }

  void Draw(WindowRef& w) override {
    Menu_DrawTextDefault(w.object(), title.c_str(), 0, 12, 377, 16, 1, 0, 9, 2, kAlignCentre, kAlignTop);
    Menu_DrawShapeFile(w.object(), kTextPromptField, 35, 32, 0);
  }

  void OnFrame(WindowRef& w) override {
    SceneObject* o = w.object();
    // Read before the next statement, which clears bits of the same word.
    const bool clicked = (o->stateFlags & kCtlLeftDown) != 0;
    o->stateFlags &= ~kTextPromptFrameStateBits;
    EditGroup* group = w.editGroup();
    if (clicked && Menu_IsMouseInRect(w.x() + 25, w.y() + 40, 110, 15)) Menu_SetActiveEditGroup(group);
    // Repeated every frame, so the field gets the typing back without a click; nothing happens
    // when the group has no such edit.
    if (SceneObject* box = Menu_FindGroupEdit(group, kEdit)) Menu_ActivateEditGroup(box, group);
  }

  bool OnKey(WindowRef&) override { return true; }  // Escape is the field's Cancel

  void OnPressed(WindowRef&, std::int32_t answer) override {
    if (answer != kTextPromptOk && answer != kTextPromptCancel) return;
    // Cancel reaches the callback too, so it must look at the answer before it uses the text.
    // Without a callback the result is 0 and the prompt stays open.
    const std::int32_t a = callback != nullptr ? callback(g_text, answer, value) : 0;
    if (a != 0) Menu_Close(kPromptMenu);
    // A callback that answers 0 keeps the prompt for another try (the driver activates it).
  }

  std::int32_t OnEditKey(WindowRef& w, std::int32_t, std::int32_t key) override {
    // 13 is carriage return and 27 is Escape. A key leaves the same state as a button click does:
    // the window inactive and the answer in its pressed word, so OnPressed handles both in one
    // way.
    if (key == 13 || key == 141 || key == 27) {
      Obj_SetActive(w.object(), 0);
      ElementView(w.object()).pressed() = key == 27 ? kTextPromptCancel : kTextPromptOk;
      return 254;
    }
    return 1;
  }
};

// Null when menu 82 has no body or one of another type; callers must test it.
PromptBody* Prompt() { return dynamic_cast<PromptBody*>(Menu_GetWindowBody(Menu_Get(kPromptMenu))); }

// Stopped while the game server is down, like every dialog that needs it.
void PromptProc(SceneObject* window, std::int32_t flags) {
  // A flags value of -1 skips the connection test, so that call reaches the driver even while the
  // window is held.
  if (flags != -1 && Net_IsConnected() == 0 && Menu_HoldDeaf(window)) return;
  Menu_DrivenWindowProc(window, flags);
}

void* OpenPrompt(void* argument) {
  // The argument is the address of Dlg_ShowTextPrompt's own parameter, which ends with that call.
  // The function pointer behind it is therefore copied into the body and the address is not kept.
  const auto* cb = static_cast<const TextPromptCallback*>(argument);
  std::int32_t width = kTextPromptFallbackWidth, height = kTextPromptFallbackHeight;
  Menu_ShapeSize(kFrame, &width, &height);
  std::int32_t sw = 0, sh = 0;
  Gfx_GetScreenSize(&sw, &sh);
  // Centred with integer halves: a 377 x 90 frame on a 1024 x 768 screen lands at x = 647 / 2 =
  // 323, y = 678 / 2 = 339.
  const WindowLayout layout{.x = (sw - width) / 2, .y = (sh - height) / 2, .width = width, .height = height,
                            .plane = kTextPromptPlane, .framed = false, .focusedEdit = kEdit};
  SceneObject* w = Menu_OpenWindow<PromptBody>(layout, cb != nullptr ? *cb : nullptr);
  if (w == nullptr) return nullptr;
  w->callback = &PromptProc;
  w->shapeId = Shape_LookupName(kFrame);
  return w;
}

}  // namespace

void Dlg_RegisterTextPrompt() { Menu_SetWindowFunctions(kPromptMenu, &OpenPrompt, nullptr); }

SceneObject* Dlg_ShowTextPrompt(TextPromptCallback callback) {
  // An open prompt is closed first, so its callback, title and value cannot carry over to the new
  // one.
  if (Menu_Get(kPromptMenu) != nullptr) Menu_Close(kPromptMenu);
  return Menu_Open(kPromptMenu, &callback);
}

void Dlg_SetPromptTitle(std::uint32_t title, std::int32_t value) {
  PromptBody* p = Prompt();
  if (p == nullptr) return;
  p->value = value;
  // The top bit selects the format form, the other 31 bits are the text id, and value is then an
  // item id. In both forms value also goes to the callback later.
  if (title & 0x80000000u) {
    // The format text is filled with the item's name as its one argument, nothing else.
    const std::string format = TextOf(static_cast<std::int32_t>(title & 0x7FFFFFFFu));
    const std::string name = TextOf(Tbl_GetItemNameId(value));
    std::string out;
    bool used = false;
    // With the name "Ring", "Drop %s at 50%%" becomes "Drop Ring at 50%". A second %s and any
    // other % sequence are copied as they stand, and the inserted name is not scanned again, so a
    // % inside it stays plain text.
    for (std::size_t i = 0; i < format.size(); ++i) {
      if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && !used) {
        out += name;
        used = true;
        ++i;
      } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
        out += '%';
        ++i;
      } else {
        out += format[i];
      }
    }
    p->title = out;
  } else {
    p->title = TextOf(static_cast<std::int32_t>(title));
  }
}

// Still readable after the prompt closes, until the next one is built.
const char* Dlg_GetPromptText() { return g_text; }
const char* Dlg_GetPromptTitle() {
  // The pointer belongs to the body's string: it goes stale when the title is set again or the
  // body is destroyed.
  const PromptBody* p = Prompt();
  return p != nullptr ? p->title.c_str() : "";
}
