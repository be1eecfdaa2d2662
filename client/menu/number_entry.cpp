// The number entry, menu 74 (see number_entry.h).

#include "client/menu/number_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_driver.h"
#include "client/net/session.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Lets the player type or step a whole number and hands it back through two caller words or a
// callback. The public functions pack their arguments into a Request; NumberEntryShow corrects its
// range, replaces an open entry and opens the menu, and OpenEntry builds the window around a copy
// of the Request. The number lives as text in the body's buffer: stepping rewrites it and Value()
// reads it back within the range. Enter and Escape become presses of OK and Cancel, so keys and
// buttons both end in Answer.
constexpr std::int32_t kNumberEntryPlane = 399;
constexpr const char* kNumberEntryFrameShape = "Shape\\Menu\\NumFrm.SHP";
constexpr const char* kNumberEntryButtonShape = "Shape\\Menu\\Btn05_1.SHP";
constexpr const char* kMinusShape = "Shape\\Menu\\NumMinus.SHP";
constexpr const char* kPlusShape = "Shape\\Menu\\NumPlus.SHP";
constexpr const char* kFieldShape = "Shape\\Menu\\011Edit.shp";
constexpr std::int32_t kNumberEntryFallbackWidth = 180, kNumberEntryFallbackHeight = 110;
constexpr std::int32_t kNumberEntryFallbackButtonWidth = 60, kNumberEntryFallbackButtonHeight = 24, kFallbackStep = 20;
constexpr std::int32_t kOk = 1, kCancel = 2, kPlus = 11, kMinus = 12, kField = 1;
constexpr std::int32_t kNumberEntryOkCaption = 16, kNumberEntryCancelCaption = 17, kDefaultTitle = 20063;
constexpr std::int32_t kDigits = 10;
constexpr std::uint32_t kNumberEntryFrameStateBits = 0x3860000u;

// The result and value pointers are written at opening and again on an answer, so they must stay
// valid while the entry is open. An owner of -1 ties the entry to no other menu.
struct Request {
  std::int32_t minimum, maximum, initial, title, owner;
  std::int32_t* result;
  std::int32_t* value;
  void* context;
  NumberEntryCallback callback;
};

struct NumberEntryBody : MenuWindowBody {
  explicit NumberEntryBody(const Request& r) : request(r) {}
  Request request;
  // Ten digits and the terminator hold the largest 32-bit value, 2147483647; no room for a sign is
  // needed because the minimum is never below 0.
  char field[kDigits + 1] = {};

  // The field as a number within the range.
  std::int32_t Value() const {
    // Ten typed digits can exceed 32 bits, so the text is parsed wide and clamped before the cast:
    // with a range of 5 to 500, "9999999999" gives 500 and an empty field gives 5.
    const long long v = std::strtoll(field, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(v, request.minimum, request.maximum));
  }

  SceneObject* FieldBox(WindowRef& w) const {
    std::int32_t left = Obj_GetMaximum();  // scripts can relink objects: a looped chain ends too
    for (SceneObject* c = w.object()->next; c != nullptr && left-- > 0; c = c->next)
      if (Obj_GetParent(c) == w.object() && Obj_GetKindTag(c) == ElementKind_EditBox) return c;
    return nullptr;
  }

  // Updates the buffer first, then hands the same text to the edit box; if no box is found, the
  // buffer alone changes.
  void SetField(WindowRef& w, std::int32_t v) {
    std::snprintf(field, sizeof field, "%d", v);
    if (SceneObject* box = FieldBox(w)) Obj_SetEditText(box, field);
  }

  void Build(WindowRef& w) override {
    // Only the upper end is cut here, as NumberEntryShow has already raised a low start: 700 with
    // a maximum of 500 shows 500.
    std::snprintf(field, sizeof field, "%d", std::min(request.maximum, request.initial));
    std::int32_t bw = kNumberEntryFallbackButtonWidth, bh = kNumberEntryFallbackButtonHeight;
    // A missing shape leaves both outputs untouched, so the fallback size stays in force.
    Menu_ShapeSize(kNumberEntryButtonShape, &bw, &bh);
    const ShapeId button = Shape_LookupName(kNumberEntryButtonShape);
    const std::int32_t width = w.width(), height = w.height();
    // With the fallback sizes (window 180 by 110, button 60 by 24), OK starts at x 20 and Cancel
    // at x 100, both at y 71, leaving 20 pixels between them.
    w.Add({.x = width / 2 - bw - 10, .y = height - bh - 15, .width = bw, .height = bh, .id = kOk, .shape = button,
           .frames = button >= 0 ? 2 : 0, .soundId = 4, .textId = kNumberEntryOkCaption});
    w.Add({.x = width / 2 + 10, .y = height - bh - 15, .width = bw, .height = bh, .id = kCancel, .shape = button,
           .frames = button >= 0 ? 2 : 0, .soundId = 4, .textId = kNumberEntryCancelCaption});
    const ShapeId minus = Shape_LookupName(kMinusShape), plus = Shape_LookupName(kPlusShape);
    w.Add({.x = 123, .y = 35, .width = kFallbackStep, .height = kFallbackStep, .id = kMinus, .shape = minus,
           .frames = minus >= 0 ? 1 : 0, .soundId = 4});
    w.Add({.x = 148, .y = 35, .width = kFallbackStep, .height = kFallbackStep, .id = kPlus, .shape = plus,
           .frames = plus >= 0 ? 1 : 0, .soundId = 4});
    w.Add({.x = 24, .y = 39, .width = 88, .height = 17, .id = kField, .kind = ControlKind::EditBox, .colour = 1,
           .buffer = field, .maxChars = kDigits, .caretColour = 0xFFFF});
    Menu_SetActiveEditGroup(w.editGroup());
  }

  void Draw(WindowRef& w) override {
    const char* title = Text_GetName(request.title != 0 ? request.title : kDefaultTitle);
    Menu_DrawTextDefault(w.object(), title, 0, 15, 180, 16, 1, 0, 9, 2, kAlignCentre, kAlignTop);
    Menu_DrawShapeFile(w.object(), kFieldShape, 20, 35, 0);
  }

  // True means the entry has just been closed with no answer and no callback, so callers must
  // return at once without using the window.
  bool OwnerGone() {
    if (request.owner == -1 || Menu_GetInstance(request.owner) != nullptr) return false;
    Menu_Close(MenuId_NumberEntry);
    return true;
  }

  void Answer(std::int32_t button, std::int32_t v) {
    const Request r = request;  // the callback may open a new entry
    if (r.value != nullptr) *r.value = v;
    if (r.result != nullptr) *r.result = button;
    // Closing comes before the callback; the other way round, this call would close an entry the
    // callback had just opened under the same menu id.
    Menu_Close(MenuId_NumberEntry);
    if (r.callback != nullptr) r.callback(r.context, button, v);
  }

  void OnFrame(WindowRef& w) override {
    SceneObject* o = w.object();
    // A click on the field gives it the keyboard again.
    const bool clicked = (o->stateFlags & kCtlLeftDown) != 0;
    o->stateFlags &= ~kNumberEntryFrameStateBits;
    if (OwnerGone()) return;
    EditGroup* group = w.editGroup();
    // The hit area is the 88 by 17 edit box at (24, 39) less one pixel on each side.
    if (clicked && Menu_IsMouseInRect(w.x() + 25, w.y() + 40, 86, 15)) Menu_SetActiveEditGroup(group);
    if (SceneObject* box = FieldBox(w)) Menu_ActivateEditGroup(box, group);
    // A press of either mouse button outside the window closes it unanswered.
    if ((g_InputState.mouse & (3u << 16)) != 0 && !Menu_IsMouseOverElement(o)) {
      // The caller's words are left alone here, so the result still holds the -1 set at opening; a
      // callback gets button 0, which is neither OK nor Cancel.
      const Request r = request;
      Menu_Close(MenuId_NumberEntry);
      if (r.callback != nullptr) r.callback(r.context, 0, 0);
    }
  }

  bool OnKey(WindowRef&) override { return true; }  // Escape is the field's Cancel

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (OwnerGone()) return;
    const std::int32_t v = Value();
    switch (id) {
      case kOk:
        if (v >= 0) Answer(kOk, v);
        break;
      case kCancel:
        Answer(kCancel, v);
        break;
      case kPlus:
        // The step starts from the clamped value: with a minimum of 5, a typed 2 becomes 6.
        // Comparing before adding also keeps the sum from passing the maximum.
        SetField(w, v < request.maximum ? v + 1 : request.maximum);
        break;
      case kMinus:
        SetField(w, v > request.minimum ? v - 1 : request.minimum);
        break;
      default:
        break;
    }
  }

  std::int32_t OnEditKey(WindowRef& w, std::int32_t, std::int32_t key) override {
    if (key == 13 || key == 141 || key == 27) {
      Obj_SetActive(w.object(), 0);
      // Putting a button's id in the pressed word of the deactivated window imitates a click, so
      // the driver passes it to OnPressed.
      ElementView(w.object()).pressed() = key == 27 ? kCancel : kOk;
      return 254;
    }
    return key >= '0' && key <= '9' ? 1 : 0;
  }
};

NumberEntryBody* NumberEntryBodyOf(SceneObject* window) {
  return dynamic_cast<NumberEntryBody*>(Menu_GetWindowBody(window));
}

// The driver's process behind the connection rule: stopped while the game server is down.
void NumberEntryProc(SceneObject* window, std::int32_t flags) {
  // A pass with flags -1 goes to the driver even without a connection. Any other pass is dropped
  // only when the connection is down, the window has its body and Menu_HoldDeaf returns true.
  if (flags != -1 && Net_IsConnected() == 0 && NumberEntryBodyOf(window) != nullptr && Menu_HoldDeaf(window)) return;
  Menu_DrivenWindowProc(window, flags);
}

void* OpenEntry(void* argument) {
  const auto* r = static_cast<const Request*>(argument);
  if (r == nullptr) return nullptr;
  std::int32_t width = kNumberEntryFallbackWidth, height = kNumberEntryFallbackHeight;
  Menu_ShapeSize(kNumberEntryFrameShape, &width, &height);
  std::int32_t screenW = 0, screenH = 0;
  Gfx_GetScreenSize(&screenW, &screenH);
  // Until an answer arrives, -1 marks the request as open; Answer later replaces it with 1 for OK
  // or 2 for Cancel.
  if (r->result != nullptr) *r->result = -1;
  if (r->value != nullptr) *r->value = 0;
  const WindowLayout layout{.x = (screenW - width) / 2, .y = (screenH - height) / 2, .width = width,
                            .height = height, .plane = kNumberEntryPlane, .framed = false, .focusedEdit = kField};
  SceneObject* w = Menu_OpenWindow<NumberEntryBody>(layout, *r);
  if (w == nullptr) return nullptr;
  w->callback = &NumberEntryProc;
  w->shapeId = Shape_LookupName(kNumberEntryFrameShape);
  return w;
}

SceneObject* NumberEntryShow(Request r) {
  if (r.minimum < 0) r.minimum = 0;
  if (r.minimum > kNumberEntryMax) r.minimum = kNumberEntryMax;
  // A reversed range is widened rather than swapped: 10 to 5 becomes 0 to kNumberEntryMax. Value()
  // relies on the minimum not exceeding the maximum, which std::clamp requires.
  if (r.maximum < r.minimum) {
    r.minimum = 0;
    r.maximum = kNumberEntryMax;
  }
  if (r.maximum < 0 || r.maximum > kNumberEntryMax) r.maximum = kNumberEntryMax;
  if (r.initial < r.minimum) r.initial = r.minimum;
  Menu_SetWindowFunctions(MenuId_NumberEntry, &OpenEntry, nullptr);
  // The older entry is closed without going through Answer, so its own request gets no button or
  // value from here.
  if (Menu_Get(MenuId_NumberEntry) != nullptr) Menu_Close(MenuId_NumberEntry);
  // The request is a local of this call, so the window must keep a copy and not this address.
  return Menu_Open(MenuId_NumberEntry, &r);
}

}  // namespace

SceneObject* Dlg_ShowNumberEntry(std::int32_t minimum, std::int32_t maximum, std::int32_t initial,
                                 std::int32_t titleTextId, std::int32_t* result, std::int32_t* value,
                                 std::int32_t ownerMenu) {
  return NumberEntryShow({minimum, maximum, initial, titleTextId, ownerMenu, result, value, nullptr, nullptr});
}

// The callback gets 1 for OK, 2 for Cancel or 0 for a press outside; it is not called when the
// entry closes because its owner menu is gone.
SceneObject* Dlg_ShowNumberEntryCb(std::int32_t minimum, std::int32_t maximum, std::int32_t initial,
                                   std::int32_t titleTextId, void* context, NumberEntryCallback callback,
                                   std::int32_t ownerMenu) {
  return NumberEntryShow({minimum, maximum, initial, titleTextId, ownerMenu, nullptr, nullptr, context, callback});
}

// The pointer leads into the open entry's own buffer, so it must not be kept after the entry
// closes.
const char* Dlg_GetNumberEntryText() {
  NumberEntryBody* body = NumberEntryBodyOf(Menu_Get(MenuId_NumberEntry));
  return body != nullptr ? body->field : "";
}

// Reports the range after correction, which can differ from what the caller passed; with no entry
// open the outputs stay untouched.
bool Dlg_GetNumberEntryRange(std::int32_t* minimum, std::int32_t* maximum) {
  NumberEntryBody* body = NumberEntryBodyOf(Menu_Get(MenuId_NumberEntry));
  if (body == nullptr) return false;
  if (minimum != nullptr) *minimum = body->request.minimum;
  if (maximum != nullptr) *maximum = body->request.maximum;
  return true;
}
