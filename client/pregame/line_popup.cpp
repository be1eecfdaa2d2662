// The line pop-up of the login window (see login.h): one row per line of the accepted login
// reply with its load light; button 1 takes the selected line, button 2 cancels.

#include <algorithm>
#include <cstring>

#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/pregame/login.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/login_window_state.h"
#include "client/pregame/pregame_session.h"
#include "client/pregame/pregame_text.h"
#include "client/net/message.h"
#include "client/script/script_host.h"
#include "client/shell/input_state.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/floating_notice.h"
#include "client/world/scene_runner.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Lets the player pick one line of the selected server and leaves the choice in the login window's
// state. Login_ShowServerGroupPopup copies the line count and loads from the reply into the single
// Popup behind P() and adds the buttons, nine row cells and a scroll bar. Row clicks and arrow
// keys both go through Login_LinePopupRowCallback to Select, which keeps the selected row in view.
// Buttons only store an id; Login_LinePopupProc reads it and HandlePressed records the result.
// After a choice the pop-up stays until Login_StartPopupSlideOut or one of the close calls ends
// it.
constexpr std::int32_t kPlane = 396;
constexpr std::int32_t kVisibleRows = 9;
// Nine rows of 28 pixels end at y 302, above the legend texts at y 308: a row never lies on them.
constexpr std::int32_t kRowX = 101, kRowTop = 50, kRowStep = 28, kRowWidth = 315, kRowHeight = 28;
constexpr std::uint32_t kDarkBox = 0x41000000u;
// Marks a row number as absolute in its upper 16 bits: 0xFE000005 is row 5 however far the list is
// scrolled, while a plain 5 is the sixth cell shown.
constexpr std::uint32_t kKeyboardRow = 0xFE00u << 16;

// lines is capped at the size of loads, so a row below lines is a valid index into it; loads goes
// by line, not by cell. The scroll bar holds the address of position, which holds good because the
// one Popup is reset in place.
struct Popup {
  LoginRef window;
  std::int32_t lines = 0;
  std::int32_t selected = 0;
  std::int32_t position = 0;  // first row shown
  ObjectHandle bar = 0;       // the rows' scroll bar
  std::uint8_t loads[kLinePopupMaxLines] = {};
};
Popup& P() {
  static Popup p;
  return p;
}

// Offset that centres a 1024 x 768 layout: 128 on both axes for a 1280 x 1024 screen, and 0 rather
// than a negative value on a smaller one.
std::int32_t Origin(bool horizontal) {
  std::int32_t w = 0, h = 0;
  Gfx_GetScreenSize(&w, &h);
  return std::max(0, horizontal ? (w - 1024) / 2 : (h - 768) / 2);
}

SceneObject* AddControl(SceneObject* owner, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        std::int32_t id, const char* sprite, bool plain, ElementCallback callback) {
  return Login_AddButton(owner, x, y, w, h, id, sprite, plain, callback, false);
}

void Text(std::int32_t cls, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const char* text,
          std::uint32_t colour, bool centred) {
  // Centres the text in the height: a 12-pixel line in a 28-pixel row starts 8 pixels down. A line
  // taller than the box starts at its top.
  const std::int32_t ty = y + std::max(0, (h - Text_LineHeight(cls)) / 2);
  if (centred)
    Text_DrawCentered(cls, 0, x, ty, text, kPlane, 0, x, y, x + w, y + h, colour, w);
  else
    Text_Draw(cls, 0, x, ty, text, kPlane, 0, x, y, x + w, y + h, colour);
}

// The bar follows the rows shown when the keys or the wheel move them.
void SyncBar() {
  if (SceneObject* bar = P().bar != 0 ? Obj_FromHandle(P().bar) : nullptr)
    Obj_SetScroll(bar, P().lines, P().position, kVisibleRows, 1, 0);
}

// Scrolls just far enough to show the row. With ten lines and position 0, row 9 lies past the nine
// cells, so position becomes 1.
void Select(std::int32_t row) {
  P().selected = std::clamp(row, 0, std::max(0, P().lines - 1));
  if (P().selected < P().position) P().position = P().selected;
  if (P().selected >= P().position + kVisibleRows) P().position = P().selected - kVisibleRows + 1;
  SyncBar();
}

void HandlePressed(SceneObject* popup, std::int32_t pressed) {
  ElementView view(popup);
  LoginWindowState& l = Login_State();
  if (pressed == 1) {
    if (P().selected < 0) {
      Obj_SetActive(popup, 1);
    } else {
      l.popupResult = 1;
      l.chosenLine = P().selected + 1;
      Login_SetLine(P().selected + 1);
      view.lifeState() = LoginStep_Leaving;
    }
  } else if (pressed == 2) {
    // The life state stays at 2 here; ending the pop-up is left to whoever reads popupResult.
    l.popupResult = 2;
  } else {
    // The pop-up went inactive without an id of 1 or 2. It must be made active again or it would
    // no longer read the keys.
    Obj_SetActive(popup, 1);
  }
}

void Draw(SceneObject* popup) {
  const std::int32_t x = popup->x, y = popup->y;
  const ShapeId frame = Shape_LookupName("Shape\\Menu\\LoginSvrBG2.SHP");
  if (frame >= 0) Native_DrawSprite(0, x, y, frame, kPlane, 0, 0, 0, 0, 0, 0, 0);
  Text(0, x + 199, y + 12, 135, 23, Text_GetName(20598), 9, true);
  Text(1, x + 144, y + 308, 120, 18, Text_GetName(24471), 9, false);
  Text(1, x + 301, y + 308, 120, 18, Text_GetName(24472), 9, false);
  Text(1, x + 144, y + 332, 120, 18, Text_GetName(24473), 9, false);
  Text(1, x + 301, y + 332, 120, 18, Text_GetName(24474), 9, false);
}

}  // namespace

namespace {

// The pop-up's destroy step: the line choice it shows ends with it.
void EndPopup(SceneObject* popup) {
  // Only the current pop-up may clear the state; another one ending must not wipe it.
  if (popup != Login_RefObject(P().window)) return;
  P() = Popup{};
  Login_State().popup = {};
}

}  // namespace

SceneObject* Login_ShowServerGroupPopup(SceneObject* loginWindow, const std::uint8_t* loginReply) {
  if (loginReply == nullptr) return nullptr;
  SceneObject* popup = Menu_CreateWindow(Origin(true) + 245, Origin(false) + 193, kPlane, &Login_LinePopupProc);
  if (popup == nullptr) return nullptr;
  // The old pop-up is closed only after the new one exists, so a failed creation leaves it open.
  // It has to go before P() is overwritten, because its destroy step compares it with P().window.
  if (SceneObject* old = Login_RefObject(P().window)) Login_ClosePopupNow(old);
  P() = Popup{};
  P().window = Login_MakeRef(popup);
  Menu_SetDestroyStep(popup, &EndPopup);
  // The count is the 16-bit value at byte 8 and the loads are bytes 12 to 21. All ten loads are
  // copied whatever the count, so the reply must hold at least 22 bytes. A count of 12 is cut to
  // 10.
  std::uint16_t lines = 0;
  std::memcpy(&lines, loginReply + 8, 2);
  P().lines = std::min<std::int32_t>(lines, kLinePopupMaxLines);
  std::memcpy(P().loads, loginReply + 12, kLinePopupMaxLines);
  P().selected = 0;
  Obj_SetParent(popup, nullptr);
  ElementView(popup).windowData() = loginWindow ? 1 : 0;
  const ShapeId frame = Shape_LookupName("Shape\\Menu\\LoginSvrBG2.SHP");
  std::int32_t hx = 0, hy = 0, w = 520, h = 400;
  if (frame >= 0) Shape_GetInfo(frame, &hx, &hy, &w, &h);
  popup->collideX2 = w;
  popup->collideY2 = h;
  AddControl(popup, 141, 370, 100, 30, 1, "Shape\\Menu\\Btn01_1.SHP", false, &Login_ButtonCallback);
  AddControl(popup, 288, 370, 100, 30, 2, "Shape\\Menu\\Btn01_1.SHP", false, &Login_ButtonCallback);
  // Registered beside the login window (which the automatic login keeps driving).
  World_SetLoginWindow(popup, 2);
  // Cell ids 0 to 8 count from the first row shown. They may equal the button ids 1 and 2 because
  // the cells have a callback of their own.
  for (std::int32_t c = 0; c < kVisibleRows; ++c)
    AddControl(popup, kRowX, kRowTop + kRowStep * c, kRowWidth, kRowHeight, c, nullptr, true,
               &Login_LinePopupRowCallback);
  // Nine cells show the rows; the bar beside them shows that more lines follow and scrolls to them.
  if (SceneObject* bar = Menu_AddScrollBar(popup, 1, P().lines, kVisibleRows, &P().position,
                                           kVisibleRows * kRowHeight - 28, 0, 16, kRowX + kRowWidth, kRowTop)) {
    // SyncBar finds the bar through P().bar, so the handle is stored first.
    P().bar = Obj_GetHandle(bar);
    SyncBar();
  }
  return popup;
}

void Login_LinePopupProc(SceneObject* popup, std::int32_t flags) {
  if (popup == nullptr) return;
  ElementView view(popup);
  // -1 asks for drawing alone; other values are updates, which read input and step the life state.
  if (flags == -1) {
    Draw(popup);
    return;
  }
  if (popup->stateFlags & kObjFirstFrame) {
    popup->stateFlags &= ~kObjFirstFrame;
    popup->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(popup, 0);
  if ((static_cast<std::uint32_t>(flags) & kElemMouseOver) &&
      Menu_IsMouseInRect(popup->x + kRowX, popup->y + kRowTop, kRowWidth, kVisibleRows * kRowHeight) &&
      g_InputState.wheel != 0) {
    // The wheel moves the view and not the selection. With ten lines position stays within 0 to 1,
    // and with nine or fewer it stays 0.
    P().position = std::clamp(P().position - g_InputState.wheel, 0, std::max(0, P().lines - kVisibleRows));
    SyncBar();
  }
  bool enter = false;
  if (Obj_IsActive(popup)) {
    const std::int32_t key = App_GetFrameKey();
    const std::int32_t vk = (key >> 8) & 0xFF;
    if ((key & 0xFF) == 13) enter = true;
    // The arrow keys act as a click on the neighbouring row and stop at the first and last row
    // instead of wrapping round.
    if (vk == 38) Login_LinePopupRowCallback(popup, ElementEvent_Click, static_cast<std::int32_t>(kKeyboardRow) | std::max(0, P().selected - 1));
    if (vk == 40)
      Login_LinePopupRowCallback(popup, ElementEvent_Click,
                                 static_cast<std::int32_t>(kKeyboardRow) | std::min(P().lines - 1, P().selected + 1));
  }
  switch (view.lifeState()) {
    case 0:
      if (Menu_SlideIn(popup, 0)) view.lifeState() = 1;
      break;
    case 1:
      Obj_SetActive(popup, 1);
      view.lifeState() = 2;
      break;
    case 2:
      // An inactive pop-up means that a button was pressed. Enter counts as button 1 and goes
      // before a stored id, which is cleared so that it cannot be taken twice.
      if (!Obj_IsActive(popup) || enter) {
        const std::int32_t pressed = enter ? 1 : view.pressed();
        view.pressed() = 0;
        HandlePressed(popup, pressed);
      }
      break;
    case 3:
      if (Menu_SlideOut(popup)) view.lifeState() = 4;
      break;
    case 4:
      Login_ClosePopupNow(popup);
      return;
    default:
      break;
  }
  Obj_AddHitRect(popup);
}

void Login_LinePopupRowCallback(SceneObject* cell, std::int32_t event, std::int32_t row) {
  if (cell == nullptr) return;
  const bool keyboard = (static_cast<std::uint32_t>(row) & 0xFFFF0000u) == kKeyboardRow;
  // With position 1, cell 8 stands for row 9. Cells past the last line draw nothing and ignore
  // clicks.
  const std::int32_t index = keyboard ? (row & 0xFFFF) : P().position + row;
  if (index < 0 || index >= P().lines) return;
  if (event == ElementEvent_Click) {
    Select(index);
    // Choosing a row is not yet an answer, so the pop-up stays active and waits for a button or
    // Enter.
    if (SceneObject* p = Login_RefObject(P().window)) Obj_SetActive(p, 1);
    return;
  }
  if (event != ElementEvent_Draw || keyboard) return;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  Menu_GetRect(cell, &x, &y, &w, &h);
  if (index == P().selected)
    Native_DrawSprite(kDarkBox, 0, 0, -1, cell->plane, Win_Util_PulseColour(), 0, 0, x, y, x + w, y + h);
  const std::int32_t server = Login_GetSelectedServer();
  const ServerEntry* entries = Login_GetServerEntries();
  // Without a valid server that has a name, the row shows at most its highlight.
  if (entries == nullptr || server < 0 || server >= Login_GetServerCount() || entries[server].Name[0] == '\0') return;
  Login_DrawLoadLight(x + 2, y, h, cell->plane, P().loads[index]);
  char name[32];
  Net_CopyTextField(name, entries[server].Name, static_cast<int>(sizeof name));
  char text[160];
  char lineName[64];
  Net_CopyTextField(lineName, Text_GetName(41 + index), static_cast<int>(sizeof lineName));
  if (index == 0)
    Pregame_FormatText(text, sizeof text, "%s%s%s", {name, lineName, Text_GetName(20599)});
  else
    Pregame_FormatText(text, sizeof text, "%s%s", {name, lineName});
  Text(1, x, y, w, h, text, Menu_IsMouseOverElement(cell) ? 5 : 1, true);
}

void Login_ButtonCallback(SceneObject* element, std::int32_t event, std::int32_t id) {
  if (element == nullptr) return;
  if (event == ElementEvent_Click) {
    SceneObject* owner = Obj_GetParent(element);
    if (owner == nullptr) owner = element;  // pressed on the pop-up itself (automatic login)
    // Only stores the id. The procedure reads it in state 2 while the pop-up is inactive.
    ElementView(owner).pressed() = id;
    return;
  }
  if (event != ElementEvent_Draw || (id != 1 && id != 2)) return;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  Menu_GetRect(element, &x, &y, &w, &h);
  Text(1, x, y, w, h, Text_GetName(id == 1 ? 20596 : 20597), 9, true);
}

std::int32_t Login_GetPopupLineCount() { return Login_RefObject(P().window) ? P().lines : 0; }
// Also 0 when no pop-up is open, since the reset state selects row 0; the line count tells the two
// apart.
std::int32_t Login_GetPopupSelectedRow() { return P().selected; }
SceneObject* Login_GetPopupScrollBar() {
  return Login_RefObject(P().window) != nullptr && P().bar != 0 ? Obj_FromHandle(P().bar) : nullptr;
}

void Login_StartPopupSlideOut(SceneObject* popup) {
  // Moves the pop-up on from waiting: state 3 slides it out, and state 4 then destroys it. A
  // pop-up that is not the current one is left alone.
  if (popup != nullptr && popup == Login_RefObject(P().window)) ElementView(popup).lifeState() = 3;
}

void Login_ClosePopupNow(SceneObject* popup) {
  if (popup == nullptr || popup != Login_RefObject(P().window)) return;
  Menu_DestroyWindow(popup);  // runs EndPopup
}

void Login_CloseOpenPopup() {
  if (SceneObject* p = Login_RefObject(P().window)) Login_ClosePopupNow(p);
  // Resets the state even when the reference no longer leads to an object and no destroy step has
  // run.
  P() = Popup{};
}
