// The portrait frame and the portrait notices (see portrait_frame.h).

#include "client/pregame/portrait_frame.h"

#include <cstring>

#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/pregame/char_select.h"
#include "client/pregame/char_select_internal.h"
#include "client/pregame/char_select_neighbours.h"
#include "client/pregame/login_server_list.h"
#include "client/pregame/pregame_kit.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/pregame_session.h"
#include "client/tables/text_tables.h"
#include "client/shell/upper_hooks.h"
#include "client/world/hud_objects.h"
#include "client/world/session_neighbours.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"

using namespace pregamekit;

namespace {

constexpr const char* kFrame = "Shape\\Menu\\Msg_Frm.SHP";
// The same ids choose the action in Pressed and the caption in CharSel_PortraitButtonCallback, so
// a new button needs a case in both. Unhandled there, it would get text 20001 and its press would
// only activate the frame again.
constexpr std::int32_t kPickButton = 11, kUploadButton = 12, kCloseButton = 3;

// These records outlive the frame. A 2037 notice can arrive after the upload has closed the window
// and still finds the picked picture here.
SlotPortraitRecord g_records[kCharSelectSlots];

// State of the one open frame. The objects are kept as handles and looked up again at each use,
// while `preview` is a plain pointer that the frame holds from CharSel_ShowPortraitFrame until
// EndFrame releases it.
struct Frame {
  ObjectHandle window = 0;
  ObjectHandle owner = 0;
  ObjectHandle upload = 0;
  PortraitSlot* preview = nullptr;
  std::int32_t slot = 0;
};
Frame g_frame;

SceneObject* Obj(ObjectHandle h) { return h != 0 ? Hud_FromHandle(h) : nullptr; }
std::int32_t& Step(SceneObject* w) { return ElementView(w).lifeState(); }

// The portrait a slot shows on the open character-select window (null when it has none).
PortraitSlot* SlotPortrait(std::int32_t n) {
  return CharSel_GetWindow() != nullptr ? charsel::GetState().portraits[n] : nullptr;
}

// The stamp sits inside a raw byte record, so it is copied in bytewise and needs no alignment at
// that offset.
void SetStamp(CharSelectSlot& slot, std::uint32_t stamp) {
  std::memcpy(slot.record + charrec::kPortraitStamp, &stamp, 4);
}

// The destroy step: the preview portrait goes, and the owner learns the frame has closed.
void EndFrame(SceneObject*) {
  Win_Face_ReleasePortrait(g_frame.preview);
  // The owner has to be looked up before the reset below wipes its handle. It is told last, so
  // that by then CharSel_GetPortraitFrame already returns null.
  SceneObject* owner = Obj(g_frame.owner);
  g_frame = Frame{};
  if (owner != nullptr) CharSel_OnPortraitFrameClosed(owner);
}

void Draw(SceneObject* f) {
  std::int32_t w = 0, h = 0;
  ShapeSize(kFrame, &w, &h);
  const std::int32_t plane = f->plane;
  // The box is inset from the frame's edges. Without the frame shape w and h are 0, the corners
  // come out reversed (x + 7 against x - 7) and DarkBox draws nothing.
  DarkBox(f->x + 7, f->y + 9, f->x + w - 7, f->y + h - 9, plane);
  DrawShape(kFrame, f->x, f->y, plane);
  DrawShape("Shape\\Menu\\faceFrm.SHP", f->x + 35, f->y + 45, plane);
  DrawShape("Shape\\Menu\\faceFrm.SHP", f->x + 150, f->y + 45, plane);
  DrawShape("Shape\\Menu\\redArrow.SHP", f->x + 110, f->y + 60, plane);
  // On the left is the portrait the slot shows now, fetched afresh at each draw. On the right is
  // the preview that a pick changes.
  Win_Face_DrawPortrait(SlotPortrait(g_frame.slot), f->x + 36, f->y + 46, 0, 0, plane);
  Win_Face_DrawPortrait(g_frame.preview, f->x + 151, f->y + 46, 0, 0, plane);
  TextIn(1, f->x + 35, f->y + 115, 55, 16, Text_GetName(20002), plane, 1, true);
  TextIn(1, f->x + 150, f->y + 115, 55, 16, Text_GetName(20003), plane, 1, true);
}

// Acts on one press taken by the Active step, which runs this while the frame is inactive. A
// branch must therefore either activate the frame again to accept further presses or move it to
// the closing step.
void Pressed(SceneObject* f, std::int32_t id) {
  SlotPortraitRecord& record = g_records[g_frame.slot];
  switch (id) {
    case kPickButton:
      if (const void* image = g_UpperHooks.pickPortraitFile()) {
        // Copies the full 50 x 60 pixels of 16 bits, 6000 bytes, so the hook has to hand back at
        // least that much. A null result leaves the record and the preview as they were.
        std::memcpy(record.picture, image, sizeof record.picture);
        record.hasPicture = true;
        Win_Face_SetPortraitImage(g_frame.preview, record.picture);
        if (SceneObject* b = g_frame.upload != 0 ? Obj_FromHandle(g_frame.upload) : nullptr) Menu_EnableElement(b, 1);
      }
      Obj_SetActive(f, 1);
      break;
    case kUploadButton:
      // The disabled button is not the only guard: CharSel_PressPortraitButton stores an id
      // without looking at the button's state.
      if (!record.hasPicture) {
        Obj_SetActive(f, 1);
        break;
      }
      {
        pregame::MsgFaceUpload m;
        pregame::EncodeFaceUpload(CharSel_GetSelectedCharId(), record.picture, &m);
        Net_SendMessage(0, Net_NextSerial(), 2036, &m, sizeof m, 0);
      }
      // The frame closes right after sending. The record keeps its picture, because
      // CharSel_OnFaceChanged reads it when the notice comes.
      Step(f) = MenuWindow_Closing;
      break;
    case kCloseButton:
      Step(f) = MenuWindow_Closing;
      break;
    default:
      Obj_SetActive(f, 1);
      break;
  }
}

}  // namespace

// Replaces a frame that is still open, then builds the new one around the selected slot. Without a
// slot or a window it returns null, with the old frame already told to go.
SceneObject* CharSel_ShowPortraitFrame(SceneObject* owner) {
  if (SceneObject* open = Obj(g_frame.window)) Menu_DestroyWindow(open);
  const std::int32_t n = CharSel_GetSelectedSlot();
  CharSelectSlot* slot = CharSel_GetSlot(n);
  if (slot == nullptr) return nullptr;
  SceneObject* f = CentredWindow(kFrame, owner != nullptr ? owner->plane : 396, &CharSel_PortraitFrameProc, false);
  if (f == nullptr) return nullptr;
  g_frame = Frame{};
  g_frame.window = Hud_GetHandle(f);
  g_frame.owner = owner != nullptr ? Hud_GetHandle(owner) : 0;
  g_frame.slot = n;
  Menu_SetDestroyStep(f, &EndFrame);
  // Keeps the first 1634 bytes of the character record, which CharSel_OnFaceChanged later passes
  // along when it stores the portrait.
  std::memcpy(g_records[n].worldPart, slot->record, sizeof g_records[n].worldPart);
  g_frame.preview = Win_Face_GetPortraitShape(Login_GetServerId(), slot->record);
  AddButton(f, "Shape\\Menu\\Btn04_1.SHP", 222, 23, kPickButton, &CharSel_PortraitButtonCallback);
  SceneObject* upload = AddButton(f, "Shape\\Menu\\Btn04_1.SHP", 222, 68, kUploadButton, &CharSel_PortraitButtonCallback);
  g_frame.upload = upload != nullptr ? Obj_GetHandle(upload) : 0;
  // Upload starts disabled even if the record still holds a picture from an earlier opening; only
  // a new pick enables it.
  if (upload != nullptr) Menu_EnableElement(upload, 0);
  AddButton(f, "Shape\\Menu\\Btn04_1.SHP", 222, 113, kCloseButton, &CharSel_PortraitButtonCallback);
  // Inactive while it slides in. The Show step activates it before Active begins, since Active
  // takes an inactive frame for a press.
  Obj_SetActive(f, 0);
  return f;
}

// Runs both passes of the window: flags of -1 draws, any other value advances the life state by
// one step. The steps go Opening, Show, Active, Closing, Destroy.
void CharSel_PortraitFrameProc(SceneObject* f, std::int32_t flags) {
  if (f == nullptr) return;
  if (flags == -1) {
    Draw(f);
    return;
  }
  if (f->stateFlags & kObjFirstFrame) {
    f->stateFlags &= ~kObjFirstFrame;
    f->stateFlags |= kObjDrawCall;
  }
  Menu_UpdatePosition(f, 0);
  ElementView view(f);
  // Tested before the connection, so a frame that has finished closing is removed even when
  // offline. The object must not be touched after this.
  if (view.lifeState() == MenuWindow_Destroy) {
    Menu_DestroyWindow(f);
    return;
  }
  // Offline, the life state stands still and no hit rectangle is added.
  if (Net_IsConnected() != 1) {
    Obj_SetActive(f, 0);
    return;
  }
  switch (view.lifeState()) {
    case MenuWindow_Opening:
      if (Menu_SlideIn(f, 0)) view.lifeState() = MenuWindow_Show;
      break;
    case MenuWindow_Show:
      Obj_SetActive(f, 1);
      view.lifeState() = MenuWindow_Active;
      break;
    case MenuWindow_Active:
      if (!Obj_IsActive(f)) {
        const std::int32_t id = view.pressed();
        // Cleared before the press is handled. If the frame is later found inactive without a new
        // press, for instance after a lost connection, -1 reaches the default case and merely
        // activates it again.
        view.pressed() = -1;
        Pressed(f, id);
      }
      break;
    case MenuWindow_Closing:
      // Destroy is only marked here; the window goes at the next update, through the test near the
      // top.
      if (Menu_SlideOut(f)) view.lifeState() = MenuWindow_Destroy;
      break;
    default:
      break;
  }
  if (view.lifeState() != MenuWindow_Destroy) Obj_AddHitRect(f);
}

void CharSel_PortraitButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    Caption(button, id == kPickButton ? 77 : id == kUploadButton ? 78 : 20001, 1);
    return;
  }
  Menu_StorePressedId(button, event, id);
}

int CharSel_OnFaceChanged(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  pregame::FaceChanged m;
  if (!pregame::DecodeFaceChanged(payload, length, &m)) return 0;
  for (std::int32_t n = 0; n < kCharSelectSlots; ++n) {
    CharSelectSlot* slot = CharSel_GetSlot(n);
    if (slot == nullptr || slot->characterId != m.characterId) continue;
    SlotPortraitRecord& record = g_records[n];
    // Null when nothing was picked for this slot, which is the same picture argument the clearing
    // notice passes.
    const void* picture = record.hasPicture ? record.picture : nullptr;
    g_UpperHooks.storeCustomPortrait(picture, Login_GetServerId(), m.stamp, record.worldPart);
    Win_Face_SetPortraitImage(SlotPortrait(n), picture);
    // The slot's own record gets the new stamp too, so it agrees with what was just stored.
    SetStamp(*slot, m.stamp);
  }
  return 0;
}

int CharSel_OnFaceCleared(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::uint32_t id = 0;
  if (!pregame::DecodeFaceCleared(payload, length, &id)) return 0;
  for (std::int32_t n = 0; n < kCharSelectSlots; ++n) {
    CharSelectSlot* slot = CharSel_GetSlot(n);
    if (slot == nullptr || slot->characterId != id) continue;
    // Clearing is storing a null picture with stamp 0, under the slot's current record rather than
    // the copy taken by the frame.
    g_UpperHooks.storeCustomPortrait(nullptr, Login_GetServerId(), 0, slot->record);
    Win_Face_SetPortraitImage(SlotPortrait(n), nullptr);
    SetStamp(*slot, 0);
  }
  return 0;
}

SlotPortraitRecord* CharSel_GetPortraitRecord(std::int32_t slot) {
  return slot >= 0 && slot < kCharSelectSlots ? &g_records[slot] : nullptr;
}
SceneObject* CharSel_GetPortraitFrame() { return Obj(g_frame.window); }
// Leaves the two marks the Active step looks for, a stored id and an inactive frame. The action
// itself runs in a later update, not in this call.
void CharSel_PressPortraitButton(std::int32_t id) {
  if (SceneObject* f = CharSel_GetPortraitFrame()) {
    ElementView(f).pressed() = id;
    Obj_SetActive(f, 0);
  }
}
void CharSel_ResetPortraitRecords() {
  for (SlotPortraitRecord& r : g_records) r = SlotPortraitRecord{};
}
