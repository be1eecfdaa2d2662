// The message box, menus 75 and 76 (see message_box.h).

#include "client/menu/kit/message_box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/net/session.h"
#include "client/script/script_host.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows message boxes and delivers the player's answer. The `Dlg_Show...` functions fill a
// request, `Dlg_OpenMessageBox` passes it through `Menu_Open` to `OpenBox`, and that splits the
// text into lines and creates a window with a `MessageBoxBody`. The body builds the buttons, draws
// the lines and, on a press, stores the answer and runs the callback. The text lines and the typed
// number are shared by menus 75 and 76, so opening either box replaces the text of both. A
// caller's result and context pointers must stay valid for as long as the box can be answered.
constexpr std::int32_t kBoxMenu = MenuId_MessageBox;  // the id an answer closes
constexpr std::int32_t kPlane = 399;
constexpr const char* kFrameShape = "Shape\\Menu\\Msg_Frm.SHP";
constexpr const char* kButtonShape = "Shape\\Menu\\Btn05_1.SHP";
constexpr const char* kNumberShape = "Shape\\Menu\\Edit2.shp";
// Sizes used when the data carries no frame or button shape (the box still works and answers).
constexpr std::int32_t kFallbackWidth = 320, kFallbackHeight = 180;
constexpr std::int32_t kFallbackButtonWidth = 80, kFallbackButtonHeight = 26;
constexpr std::int32_t kOkCaption = 16, kCancelCaption = 17, kNumberPrompt = 20035;
constexpr std::uint32_t kDarkBox = 0x61000000u, kDarkLevel = 0xA0000u;
// The engine's per-frame mouse bits of the window (pointer over, buttons down), spent each frame.
constexpr std::uint32_t kFrameStateBits = 0x3860000u;
// The buffer below has one byte more for the terminator. Three characters limit a typed number to
// 999.
constexpr std::int32_t kNumberChars = 3;

// Each row must hold `kMsgColumns` bytes plus a terminator, because the splitter gets the
// terminator from zeroing the row first.
char g_lines[kMsgLines][kMsgLineBytes];
char g_number[kNumberChars + 1] = "1";

// Marks the first byte of a double-byte character, which takes two bytes and is counted as two
// columns.
bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
// A lead byte followed by a byte that cannot end a double-byte character (a break, the end).
bool IsLoneLead(const char* p) {
  // Reading the second byte stays within the string: the first is not zero, so the second is at
  // worst the terminator, which is below 0x40 and counts as a missing trail.
  return IsLead(static_cast<unsigned char>(p[0])) && static_cast<unsigned char>(p[1]) < 0x40;
}

std::int32_t NonEmptyLines() {
  // Counts up to the first empty line, not all filled ones: lines "A", "" and "B" give 1, and
  // `Draw` centres and draws just that many.
  std::int32_t n = 0;
  while (n < kMsgLines && g_lines[n][0] != '\0') ++n;
  return n;
}

// Relies on the kinds being numbered without gaps from `MsgBox_Ok` to `MsgBox_Number`. A kind
// outside the range gets a box without buttons.
bool HasButtons(std::int32_t kind) { return kind >= MsgBox_Ok && kind <= MsgBox_Number; }

// Copies the request's fields because the request lives only during the open call. The text is not
// kept here, since `OpenBox` has already put it into `g_lines`.
struct MessageBoxBody : MenuWindowBody {
  explicit MessageBoxBody(const MessageBoxRequest& r)
      : kind(r.kind),
        colour(r.colour),
        textFlags(r.textFlags),
        needsConnection(r.needsConnection),
        ownerMenu(r.ownerMenu),
        result(r.result),
        context(r.context),
        callback(r.callback) {}

  std::int32_t kind;
  std::uint32_t colour;
  std::uint32_t textFlags;
  std::int32_t needsConnection;
  // The menu id this box depends on; -1 means it has no owner.
  std::int32_t ownerMenu;
  // May be null when the caller uses the callback instead. It is written through later, so it must
  // not point to a local that ends before the answer.
  std::int32_t* result;
  void* context;
  MessageBoxCallback callback;

  void Build(WindowRef& w) override {
    std::int32_t bw = kFallbackButtonWidth, bh = kFallbackButtonHeight;
    const ShapeId shape = Shape_LookupName(kButtonShape);
    Menu_ShapeSize(kButtonShape, &bw, &bh);
    const std::int32_t width = w.width(), height = w.height();
    auto button = [&](std::int32_t id, std::int32_t x) {
      w.Add({.x = x, .y = height - 50, .width = bw, .height = bh, .id = id, .shape = shape,
             .frames = shape >= 0 ? 2 : 0, .soundId = 4, .textId = id == kMsgBoxOk ? kOkCaption : kCancelCaption});
    };
    if (kind == MsgBox_Ok || kind == MsgBox_Cancel) {
      // A single button is centred: box width 320 and button width 80 give x 120.
      button(kind == MsgBox_Ok ? kMsgBoxOk : kMsgBoxCancel, (width - bw) / 2);
    } else if (HasButtons(kind)) {
      // Two buttons leave a gap of 20 around the middle: with the same sizes OK covers 70 to 150
      // and Cancel starts at 170.
      button(kMsgBoxOk, width / 2 - bw - 10);
      button(kMsgBoxCancel, width / 2 + 10);
    }
    if (kind == MsgBox_Number) {
      // Resets the shared buffer, so a number typed into an earlier box does not show up in this
      // one.
      std::strcpy(g_number, "1");
      w.Add({.x = width / 2 - 10, .y = height - 74, .width = 40, .height = 17, .id = 1, .kind = ControlKind::EditBox,
             .colour = 1, .buffer = g_number, .maxChars = kNumberChars, .caretColour = 0xFFFF});
      // Makes the field's edit group the active one, so typing does not need a click on the field
      // first.
      Menu_SetActiveEditGroup(w.editGroup());
    }
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    const std::int32_t x = w.x(), y = w.y(), width = w.width(), height = w.height();
    // The dark backing is drawn before the frame and inset by 7 at the sides and 9 at top and
    // bottom, to stay inside the border.
    Native_DrawSprite(kDarkBox, 0, 0, -1, o->plane, kDarkLevel, 0, 0, x + 7, y + 9, x + width - 7, y + height - 9);
    Menu_DrawShapeFile(o, kFrameShape, 0, 0, 0);
    const std::int32_t n = NonEmptyLines();
    // Centres the block of lines at 21 pixels each: height 180 with three lines gives (180 - 18 -
    // 63 - 20) / 2 = 39, so they start at 39, 60 and 81.
    const std::int32_t top = (height - 18 - 21 * n - 20) / 2;
    for (std::int32_t i = 0; i < n; ++i)
      Menu_DrawTextDefault(o, g_lines[i], 7, top + 21 * i, width - 14, 20, 0, textFlags, colour, 2, kAlignCentre,
                           kAlignTop);
    // These offsets belong with the edit field placed in `Build`: at 320 x 180 the picture is at
    // 127, 102 and the field at 150, 106. Move both together.
    if (kind == MsgBox_Number) Menu_DrawShapeFile(o, kNumberShape, (width - 14) / 2 - 26, height - 78, 0);
  }

  // Gone with its owner: closes the box (menu 75) once the owner menu is no longer open.
  bool OwnerGone() {
    // Result and callback stay untouched on this path, so the owner gets no answer. Callers must
    // return at once when this gives true, as the window is on its way out.
    if (ownerMenu == -1 || Menu_GetInstance(ownerMenu) != nullptr) return false;
    Menu_Close(kBoxMenu);
    return true;
  }

  void OnFrame(WindowRef& w) override {
    if (OwnerGone()) return;
    w.object()->stateFlags &= ~kFrameStateBits;
    const bool enter = (g_InputState.keys & (input_keys::kEnter << 16)) != 0;
    // Enter counts only while the pointer is over the box.
    if (!enter || !Menu_IsMouseOverElement(w.object())) return;
    // Stays 0 for the number box, so Enter does not confirm it and its buttons have to be used.
    std::int32_t answer = 0;
    if (kind == MsgBox_Ok || kind == MsgBox_OkCancel) answer = kMsgBoxOk;
    if (kind == MsgBox_Cancel) answer = kMsgBoxCancel;
    if (answer == 0) return;
    // The window is made inactive and the answer is left in `pressed()` for the window driver,
    // instead of being handled here.
    Obj_SetActive(w.object(), 0);
    ElementView(w.object()).pressed() = answer;
  }

  // Escape does not close the box: a box closed without an answer would leave its caller
  // waiting for one.
  bool OnKey(WindowRef&) override { return true; }

  void OnPressed(WindowRef&, std::int32_t id) override {
    // Checked again because the owner may have closed since the last frame; its result pointer
    // must then not be written.
    if (OwnerGone()) return;
    if (id != kMsgBoxOk && id != kMsgBoxCancel) return;
    // Everything the answer needs is taken before the close: the callback may open a new box.
    std::int32_t* const target = result;
    const MessageBoxCallback cb = callback;
    void* const ctx = context;
    // Written before the close and the callback, so code run by either already sees the answer.
    if (target != nullptr) *target = id;
    Menu_Close(kBoxMenu);
    // Comes last because the callback may open another box under the same id; a close after it
    // would take that new box away.
    if (cb != nullptr) cb(ctx, id);
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t) override { return 1; }
};

// Gives null when the window's body is of another type, so the functions below also use it to test
// whether a window is a message box.
MessageBoxBody* BodyOf(SceneObject* window) { return dynamic_cast<MessageBoxBody*>(Menu_GetWindowBody(window)); }

// The driver's process behind a connection check: a box that needs the game server stops
// (inactive, no input, no hit rectangle) while the connection is down, and is still drawn.
void MessageBoxProc(SceneObject* window, std::int32_t flags) {
  // A call with flags -1 skips the connection check and goes straight to the driver, even while
  // the connection is down.
  MessageBoxBody* body = flags != -1 ? BodyOf(window) : nullptr;
  if (body != nullptr && body->needsConnection != 0 && Net_IsConnected() == 0 && Menu_HoldDeaf(window)) return;
  Menu_DrivenWindowProc(window, flags);
}

// `argument` must point to a `MessageBoxRequest`, since the cast cannot check it. Opening the menu
// with a null argument yields no box.
void* OpenBox(void* argument) {
  const auto* r = static_cast<const MessageBoxRequest*>(argument);
  if (r == nullptr) return nullptr;
  std::int32_t width = kFallbackWidth, height = kFallbackHeight;
  Menu_ShapeSize(kFrameShape, &width, &height);
  std::int32_t screenW = 0, screenH = 0;
  Gfx_GetScreenSize(&screenW, &screenH);
  std::string text = r->text != nullptr ? r->text : "";
  // The prompt goes on a line of its own after the caller's text and shares the same limit on
  // lines.
  if (r->kind == MsgBox_Number) {
    const char* prompt = Text_GetName(kNumberPrompt);
    text += "\n";
    text += prompt != nullptr ? prompt : "";
  }
  Dlg_SetMessageText(text.c_str());
  // Stands for "not answered yet", so a caller can poll the value until it becomes one of the
  // button ids.
  if (r->result != nullptr) *r->result = -1;
  // Already centred for the real screen: 320 x 180 on 1024 x 768 gives 352, 294. Menus 75 and 76
  // are in group 4, where `Menu_Open` adds no shift of its own.
  const WindowLayout layout{.x = (screenW - width) / 2,
                            .y = (screenH - height) / 2,
                            .width = width,
                            .height = height,
                            .plane = kPlane,
                            .framed = false,
                            .focusedEdit = r->kind == MsgBox_Number ? 1 : 0};
  SceneObject* w = Menu_OpenWindow<MessageBoxBody>(layout, *r);
  // Puts the connection check in front of the driver's process, which `MessageBoxProc` calls in
  // turn.
  if (w != nullptr) w->callback = &MessageBoxProc;
  return w;
}

SceneObject* Show(std::int32_t menuId, const MessageBoxRequest& r) { return Dlg_OpenMessageBox(menuId, r); }

}  // namespace

SceneObject* Dlg_OpenMessageBox(std::int32_t menuId, const MessageBoxRequest& request) {
  if (menuId != MenuId_MessageBox && menuId != MenuId_MessageBoxB) return nullptr;
  // Repeated at every call, so the box works without an earlier registration step. The null close
  // leaves the registered one in place.
  Menu_SetWindowFunctions(MenuId_MessageBox, &OpenBox, nullptr);
  Menu_SetWindowFunctions(MenuId_MessageBoxB, &OpenBox, nullptr);
  // `Menu_Open` refuses an id that is still open, so the old box has to go first. Its callback is
  // not run and its result is not written.
  if (Menu_Get(menuId) != nullptr) Menu_Close(menuId);
  MessageBoxRequest r = request;
  return Menu_Open(menuId, &r);
}

SceneObject* Dlg_ShowMessage(std::int32_t kind, std::int32_t colour, const char* text, void* context,
                             MessageBoxCallback callback, std::int32_t ownerMenu) {
  return Show(MenuId_MessageBox, {.kind = kind, .colour = static_cast<std::uint32_t>(colour), .text = text,
                                  .ownerMenu = ownerMenu, .context = context, .callback = callback});
}

// For callers that poll: `answer` is set to -1 on opening and to the pressed button's id later. No
// callback is passed.
SceneObject* Dlg_ShowMessageOwned(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                  std::int32_t ownerMenu) {
  return Show(MenuId_MessageBox, {.kind = kind, .colour = static_cast<std::uint32_t>(colour), .text = text,
                                  .ownerMenu = ownerMenu, .result = answer});
}

// Clearing `needsConnection` keeps the box answerable while the game server cannot be reached, as
// a notice about a lost connection needs.
SceneObject* Dlg_ShowMessageOffline(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                    std::int32_t ownerMenu) {
  return Show(MenuId_MessageBox, {.kind = kind, .colour = static_cast<std::uint32_t>(colour), .needsConnection = 0,
                                  .text = text, .ownerMenu = ownerMenu, .result = answer});
}

SceneObject* Dlg_ShowMessageRaw(std::int32_t kind, std::int32_t colour, const char* text, std::int32_t* answer,
                                std::int32_t ownerMenu) {
  return Show(MenuId_MessageBox, {.kind = kind, .colour = static_cast<std::uint32_t>(colour),
                                  .textFlags = kMsgTextRaw, .text = text, .ownerMenu = ownerMenu, .result = answer});
}

SceneObject* Dlg_ShowMessage76(const char* text, std::int32_t* answer) {
  return Show(MenuId_MessageBoxB, {.kind = MsgBox_Ok, .colour = 1, .needsConnection = 0, .text = text,
                                   .result = answer});
}

void Dlg_SetMessageText(const char* text) {
  // Clears every row, so a shorter text leaves no lines of the previous one; a null text leaves
  // the box blank. Text beyond the last row is cut off.
  std::memset(g_lines, 0, sizeof g_lines);
  Dlg_SplitMessageLines(0, kMsgLines - 1, kMsgColumns, text);
}

// Fills rows `first` to `last` and returns the number of bytes consumed, so a caller can continue
// from there. It breaks at the column limit, not between words: with 5 columns "helloworld"
// becomes "hello" and "world" and returns 10. Rows of the range that the text does not reach keep
// their old content.
std::int32_t Dlg_SplitMessageLines(std::int32_t first, std::int32_t last, std::int32_t columns, const char* text) {
  if (text == nullptr) return 0;
  first = std::clamp(first, 0, kMsgLines - 1);
  last = std::clamp(last, 0, kMsgLines - 1);
  columns = std::min(columns, kMsgColumns);
  if (columns <= 0) return 0;
  // A `last` below `first` still fills the one row `first`.
  const std::int32_t end = std::max(first, last);
  std::int32_t used = 0;
  for (std::int32_t line = first; line <= end && text[used] != '\0'; ++line) {
    char* out = g_lines[line];
    std::memset(out, 0, kMsgLineBytes);
    std::int32_t width = 0;
    while (text[used] != '\0' && text[used] != '\n') {
      // A lead byte without its trail is never shown: half a character would take the next byte.
      if (IsLoneLead(text + used)) {
        ++used;
        continue;
      }
      const std::int32_t w = IsLead(static_cast<unsigned char>(text[used])) ? 2 : 1;
      // A double-byte character that does not fit moves whole to the next row. With a single
      // column it fits nowhere, and the loop still ends because the rows run out.
      if (width + w > columns) break;
      std::memcpy(out + width, text + used, static_cast<std::size_t>(w));
      width += w;
      used += w;
    }
    // The break ends this line only when the whole segment before it fit.
    if (text[used] == '\n') ++used;
  }
  return used;
}

// The pointer leads into the shared buffer, so its text changes when the next box opens.
const char* Dlg_GetMessageLine(std::int32_t line) {
  return line >= 0 && line < kMsgLines ? g_lines[line] : "";
}

// An empty field, or one that does not begin with a digit, reads as "1". Only the first character
// is tested, so a caller still has to parse and limit the rest.
const char* Dlg_GetMessageNumber() { return g_number[0] >= '0' && g_number[0] <= '9' ? g_number : "1"; }

std::int32_t Dlg_GetMessageKind(std::int32_t menuId) {
  MessageBoxBody* body = BodyOf(Menu_Get(menuId));
  return body != nullptr ? body->kind : -1;
}

SceneObject* Dlg_GetMessageButton(std::int32_t menuId, std::int32_t button) {
  SceneObject* w = Menu_Get(menuId);
  if (BodyOf(w) == nullptr) return nullptr;
  std::int32_t left = Obj_GetMaximum();  // scripts can relink objects: a looped chain ends too
  // The chain can hold objects of other windows, so the parent is compared as well as the kind and
  // the id.
  for (SceneObject* c = w->next; c != nullptr && left-- > 0; c = c->next)
    if (Obj_GetParent(c) == w && Obj_GetKindTag(c) == ElementKind_Button && ElementView(c).id() == button) return c;
  return nullptr;
}

bool Dlg_PressMessageButton(std::int32_t menuId, std::int32_t button) {
  SceneObject* b = Dlg_GetMessageButton(menuId, button);
  if (b == nullptr) return false;
  SceneObject* w = Obj_GetParent(b);
  // Refuses what a player could not click either: a closing box, one held while the connection is
  // down, or one already answered by Enter.
  if (ElementView(w).lifeState() != MenuWindow_Active || !Obj_IsActive(w) || !Obj_IsActive(b)) return false;
  // The click goes through the button's own handler. True means that it was delivered, not that
  // the answer has been stored yet.
  Menu_ButtonHandler(b, ElementEvent_Click);
  return true;
}
