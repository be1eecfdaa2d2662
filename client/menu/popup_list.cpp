// The pop-up list (see popup_list.h).

#include "client/menu/popup_list.h"

#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/net/session.h"
#include "client/shell/input_state.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"

namespace {

// Shows a window of rows whose click and draw functions come from the caller. Menu_ShowPopupList
// attaches a record of the caller's context and functions to the window and adds a button per row;
// the row callback finds that record again through the row's parent. The window procedure moves
// the list through opening, active and closing one state at a time, and a lost owner or a click
// outside starts the closing rather than destroying the list at once.
struct PopupRecord {
  void* context = nullptr;
  PopupClickFn click = nullptr;
  PopupDrawFn draw = nullptr;
  std::int32_t ownerMenuId = -1;
};

PopupRecord* RecordOf(const SceneObject* list) {
  return Menu_WindowRecord<PopupRecord>(list);
}

bool ButtonWentDownOutside(SceneObject* list) {
  const std::uint32_t m = g_InputState.mouse;
  const bool down = (m & (3u << 16)) != 0;  // first or second button went down this frame
  return down && !Menu_IsMouseOverElement(list);
}

}  // namespace

// The id is the row index given to the button. A click gets the caller's context, drawing gets the
// row button instead; either function may be null.
void Menu_PopupRowCallback(SceneObject* row, std::int32_t event, std::int32_t id) {
  PopupRecord* r = RecordOf(Obj_GetParent(row));
  if (r == nullptr) return;
  if (event == ElementEvent_Click) {
    if (r->click) r->click(r->context, id);
  } else if (event == ElementEvent_Draw) {
    if (r->draw) r->draw(row, id);
  }
}

void Menu_PopupListProc(SceneObject* list, std::int32_t flags) {
  if (list == nullptr) return;
  if (flags == -1) {
    Menu_DrawElementFrame(list);
    return;
  }
  if (list->stateFlags & kObjFirstFrame) {
    list->stateFlags &= ~kObjFirstFrame;
    list->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(list, 0);
  list->stateFlags &= ~0x3868000u;
  if (!Net_IsConnected()) {
    // The state stands still while the connection is down. A list that was active finds itself
    // inactive when the connection returns, and closes.
    Obj_SetActive(list, 0);
    Obj_AddHitRect(list);
    return;
  }
  ElementView view(list);
  PopupRecord* r = RecordOf(list);
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(list, 0)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      Obj_SetActive(list, 1);
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active:
      // A negative owner id switches the owner test off.
      if (!Obj_IsActive(list) || ButtonWentDownOutside(list) ||
          (r != nullptr && r->ownerMenuId >= 0 && Menu_Get(r->ownerMenuId) == nullptr))
        view.lifeState() = MenuWindow_Closing;
      break;
    case MenuWindow_Closing:
      if (Menu_SlideOut(list)) view.lifeState() = MenuWindow_Destroy;
      break;
    default:
      Menu_DestroyWindow(list);
      // The list is gone, so no hit rectangle may be added for it.
      return;
  }
  Obj_AddHitRect(list);
}

SceneObject* Menu_ShowPopupList(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t rowHeight,
                                std::int32_t count, void* context, PopupClickFn click, PopupDrawFn draw,
                                std::int32_t ownerMenuId) {
  if (count < 0) count = 0;
  SceneObject* list = Menu_CreateWindow(x, y, 396, &Menu_PopupListProc);
  if (list == nullptr) return nullptr;
  list->collideX1 = list->collideY1 = 0;
  list->collideX2 = width;
  // Five rows of height 20 give 5 * 21 + 9 = 114: rows start at 5, 26 and so on, the last ends at
  // 109, and 5 pixels stay free below.
  list->collideY2 = count * (rowHeight + 1) + 9;
  ElementView(list).windowData() =
      Menu_UiRecordHandle(Menu_NewWindowRecord(list, PopupRecord{context, click, draw, ownerMenuId}));
  for (std::int32_t i = 0; i < count; ++i) {
    ButtonDesc d;
    d.owner = list;
    d.x = 0;
    d.y = 5 + i * (rowHeight + 1);
    d.width = width;
    d.height = rowHeight;
    d.id = i;
    d.soundId = 4;
    d.callback = &Menu_PopupRowCallback;
    Menu_AddButton(d);
  }
  Menu_UpdatePosition(list, 0);
  return list;
}
