// The wawa equipment panels (see wawa_windows.h).
#include "client/windows/trade/wawa_windows.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/pregame/secpass_boxes.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/world/system_menu.h"
#include "client/world/world_requests.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/shape_names.h"

namespace {

// The slot kinds in the order their records are kept.
constexpr std::array<std::int32_t, kWawaSlotCount> kWawaKindOrder = {2, 5, 4, 6, 11, 12, 14, 19, 21, 20, 23, 22, 24, 25};
// One record per slot kind, at the index its kind has in kWawaKindOrder; a record whose first two
// bytes are zero counts as an empty slot.
std::uint8_t g_wawaSlots[kWawaSlotCount][kWawaRecordBytes] = {};
// Counts draw events of the switches, not milliseconds: it goes down only while a switch is being
// drawn, and one counter serves all the switches.
std::int32_t g_wawaCooldown = 0;

constexpr std::int32_t kWawaSlotSize = 34;
constexpr std::uint32_t kWawaFits = 1024, kWawaRefuses = 0x8000;
constexpr std::int32_t kWawaDragPiece = 128;
constexpr std::int32_t kWawaDragBagItem = 1;
// The part switch ids must stay consecutive, because WawaSwitchBit turns the distance from the
// first id into a bit.
constexpr std::int32_t kWawaMasterSwitch = 1018, kWawaFirstSwitch = 1011, kWawaLastSwitch = 1017;
constexpr std::uint16_t kWawaMasterOption = 0x10;
constexpr std::int32_t kWawaSwitchTip = 21349;
constexpr const char* kWawaSwitchOn = "Shape\\Menu\\btnVert_02.SHP";
constexpr const char* kWawaSwitchOff = "Shape\\Menu\\btnVert_01.SHP";
constexpr const char* kWawaMasterOn = "Shape\\Menu\\btn_adv_enh05.SHP";
constexpr const char* kWawaMasterOff = "Shape\\Menu\\btn_adv_enh07.SHP";

// One button position used by both panels: the menu 83 panel gives the button kindA as its id, the
// menu 84 panel gives it kindB.
struct WawaSlotPlace {
  std::int32_t x, y, kindA, kindB;
};
constexpr WawaSlotPlace kWawaSlotPlaces[7] = {
    {119, 42, 4, 20}, {118, 116, 2, 19}, {10, 116, 5, 21}, {10, 155, 11, 22},
    {118, 214, 6, 23}, {10, 214, 12, 24}, {10, 42, 14, 25},
};
struct WawaSwitchPlace {
  std::int32_t id, x, y;
};
constexpr WawaSwitchPlace kWawaSwitchPlaces[7] = {
    {1012, 103, 42}, {1011, 103, 116}, {1013, 45, 116}, {1014, 45, 155},
    {1015, 103, 214}, {1016, 45, 214}, {1017, 45, 42},
};

// The item code is the record's first two bytes, low byte first: 0x34, 0x12 gives 0x1234. Null
// gives 0, so an unknown slot kind and an empty slot read alike.
std::int32_t WawaCode(const std::uint8_t* record) { return record != nullptr ? record[0] | record[1] << 8 : 0; }

// The bit a switch stands for: 1..64 for the part switches, 127 for the master switch.
std::int32_t WawaSwitchBit(std::int32_t id) {
  // For example 1013 gives 1 << 2 = 4 and 1017 gives 64; the seven bits together make the master's
  // 127. Any other id gives 0, which OnSwitch takes as not a switch.
  if (id >= kWawaFirstSwitch && id <= kWawaLastSwitch) return 1 << (id - kWawaFirstSwitch);
  return id == kWawaMasterSwitch ? 127 : 0;
}

// Accepts null, so callers can pass a failed button creation or a failed switch lookup straight
// in.
void WawaSetArt(SceneObject* button, const char* file) {
  if (button == nullptr) return;
  button->shapeId = button->firstShapeId = Shape_LookupName(file);
}

// The switch elements of the open menu 84, by id (null when it is not open or has no such switch).
SceneObject* WawaSwitchElement(std::int32_t id) {
  // Walks the objects linked after the panel. The parent test skips objects that belong to
  // something else, and the kind test comes before the id is read through the view.
  SceneObject* panel = Menu_Get(MenuId_WawaEnhanceB);
  if (panel == nullptr) return nullptr;
  std::int32_t left = Obj_GetMaximum();  // a relinked chain ends too
  for (SceneObject* o = panel->next; o != nullptr && left-- > 0; o = o->next)
    if (Obj_GetParent(o) == panel && Obj_GetKindTag(o) == ElementKind_Button && ElementView(o).id() == id) return o;
  return nullptr;
}

void WawaDrawTitle(SceneObject* window, std::int32_t textId) {
  Menu_DrawTextDefault(window, Text_GetName(textId), -10, -4, 182, 30, 1, 0, 9, 0, kAlignCentre, 0);
}
void WawaDraw83(SceneObject* window) { WawaDrawTitle(window, 5005106); }
void WawaDraw84(SceneObject* window) { WawaDrawTitle(window, 5005100); }
// The panels take no keys of their own: Esc belongs to the character window.
void WawaNoKeys(SceneObject*) {}
void WawaForgetParent(SceneObject* window) { Obj_SetParent(window, nullptr); }

const WindowOps kWawaOps83{&WawaDraw83, nullptr, &WawaNoKeys, &WawaForgetParent, 0};
const WindowOps kWawaOps84{&WawaDraw84, nullptr, &WawaNoKeys, &WawaForgetParent, 0};

// Shared by both panels, which differ only in their ops. Flags of -1 go straight to the driver,
// ahead of the parent, connection and character checks.
void WawaProcess(SceneObject* window, std::int32_t flags, const WindowOps& ops) {
  if (window == nullptr) return;
  if (flags == -1) {
    Menu_RunWindow(window, flags, ops);
    return;
  }
  ElementView view(window);
  // The character window may have gone since the last frame: its place is no longer ours to read.
  SceneObject* character = Menu_Get(MenuId_CharacterStatus);
  // The stored parent is only compared with the registered character window, never dereferenced,
  // so a stale pointer does no harm here. It must be cleared before the position update below.
  if (Obj_GetParent(window) != nullptr && Obj_GetParent(window) != character) Obj_SetParent(window, nullptr);
  // While disconnected the panel stays in place with input off and the driver is not run. The
  // first-frame flag is swapped for the draw flag here because the driver gets no chance to do it.
  // A panel already closing still goes to the driver, so it can finish.
  if (!Net_IsConnected() && view.lifeState() < MenuWindow_Closing) {
    if (window->stateFlags & kObjFirstFrame) {
      window->stateFlags &= ~kObjFirstFrame;
      window->stateFlags |= kObjDrawCall;
    }
    Menu_UpdatePosition(window, 0);
    Obj_SetActive(window, 0);
    return;
  }
  // Either panel closes both once the character window is gone. The driver still runs afterwards
  // in the same call, so this panel's new state is handled at once.
  if (view.lifeState() == MenuWindow_Active && character == nullptr) {
    Menu_Close(MenuId_WawaEnhance);
    Menu_Close(MenuId_WawaEnhanceB);
  }
  Menu_RunWindow(window, flags, ops);
}

// The plain button of the slots and part switches. It sets no shape: slots paint themselves in
// their draw event, and part switches get their art from WawaSetArt.
SceneObject* WawaAddButton(SceneObject* window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                           std::int32_t id, ElementCallback callback) {
  ButtonDesc d;
  d.owner = window;
  d.x = x;
  d.y = y;
  d.width = width;
  d.height = height;
  d.id = id;
  d.soundId = 4;
  d.callback = callback;
  return Menu_AddButton(d);
}

// Opens only beside an existing character window, which becomes the parent; otherwise it answers
// null. Both panels are built here, and only menu 84 gets the switches.
SceneObject* WawaOpen(std::int32_t menu) {
  SceneObject* character = Menu_Get(MenuId_CharacterStatus);
  if (character == nullptr) return nullptr;
  const bool a = menu == MenuId_WawaEnhance;
  SceneObject* w = Menu_CreateWindow(a ? 3511 : 511, 104, 396, a ? &Win_WawaItem_Process83 : &Win_WawaItem_Process84);
  if (w == nullptr) return nullptr;
  Obj_SetParent(w, character);
  const std::int32_t job = World_GetPlayerJob();
  // Job 3 with sex 1 on menu 83 gives "CharWawaItem03_01A_1.SHP". A job outside 1..6 becomes 00
  // and a sex other than 1 becomes 02, so the numbers always have two digits and the name fits the
  // buffer.
  char file[64];
  std::snprintf(file, sizeof file, a ? "Shape\\Menu\\CharWawaItem%02d_%02dA_1.SHP" : "Shape\\Menu\\CharWawaItem%02d_%02d_1.SHP",
                job >= 1 && job <= 6 ? job : 0, World_GetPlayerSex() == 1 ? 1 : 2);
  w->shapeId = w->firstShapeId = Shape_LookupName(file);
  std::int32_t width = 0, height = 0;
  Menu_ShapeSize(file, &width, &height);
  // The hit area is set to the size of the art, since the art depends on job and sex.
  w->collideX1 = w->collideY1 = 0;
  w->collideX2 = width;
  w->collideY2 = height;
  ElementView(w).pressed() = 0;
  // The slot kind doubles as the button id, which is how Win_WawaItem_OnSlot learns which slot it
  // serves.
  for (const WawaSlotPlace& p : kWawaSlotPlaces)
    if (SceneObject* b = WawaAddButton(w, p.x, p.y, kWawaSlotSize, kWawaSlotSize, a ? p.kindA : p.kindB, &Win_WawaItem_OnSlot))
      Menu_SetPressMode(b, 2);
  if (!a) {
    // Part switches show their own toggle bit, while the master below shows the separate option
    // flag; the two are stored apart.
    const std::int32_t bits = World_GetPlayerToggleBits();
    for (const WawaSwitchPlace& s : kWawaSwitchPlaces)
      WawaSetArt(WawaAddButton(w, s.x, s.y, 13, 27, s.id, &Win_WawaItem_OnSwitch),
                 (bits & WawaSwitchBit(s.id)) != 0 ? kWawaSwitchOn : kWawaSwitchOff);
    ButtonDesc d;
    d.owner = w;
    d.x = 63;
    d.y = 213;
    d.width = d.height = kWawaSlotSize;
    d.id = kWawaMasterSwitch;
    d.frames = 2;
    d.soundId = 4;
    d.shape = Shape_LookupName((World_GetPlayerOptionFlags() & kWawaMasterOption) != 0 ? kWawaMasterOn : kWawaMasterOff);
    d.callback = &Win_WawaItem_OnSwitch;
    Menu_AddButton(d);
  }
  Menu_UpdatePosition(w, 0);
  return w;
}

// Maps a slot kind to its record index, so kind 11 gives 4. Kinds have gaps and must not index
// g_wawaSlots directly; -1 means no such slot.
std::int32_t WawaSlotIndex(std::int32_t kind) {
  for (std::size_t i = 0; i < kWawaKindOrder.size(); ++i)
    if (kWawaKindOrder[i] == kind) return static_cast<std::int32_t>(i);
  return -1;
}

// Builds both requests. `first` is a bag slot for an enhance and a source slot kind for a move,
// though both travel in bagSlot. The message starts zeroed, so a null uid is sent as zeros.
void WawaSend(std::int32_t code, std::uint16_t first, const std::uint8_t* uid, std::int32_t kind) {
  MsgWawaItemEnhance m{};
  m.bagSlot = first;
  if (uid != nullptr) std::memcpy(m.uid, uid, sizeof m.uid);
  m.kind = static_cast<std::uint16_t>(kind);
  World_SendRequestSerial(Net_NextSerial(), code, &m, sizeof m, 0);
}

void WawaFill(const SceneObject* element, std::uint32_t colour) {
  Menu_FillBox(element->x, element->y, element->x + kWawaSlotSize, element->y + kWawaSlotSize, element->plane, colour);
}

}  // namespace

void* Win_WawaItem83_Open(void*) { return WawaOpen(MenuId_WawaEnhance); }
void* Win_WawaItem84_Open(void*) { return WawaOpen(MenuId_WawaEnhanceB); }
void Win_WawaItem_Process83(SceneObject* window, std::int32_t flags) { WawaProcess(window, flags, kWawaOps83); }
void Win_WawaItem_Process84(SceneObject* window, std::int32_t flags) { WawaProcess(window, flags, kWawaOps84); }

// Hands out a pointer into the live table, not a copy: later data changes what it shows, and
// writing through it changes the slot. Null for an unknown kind.
std::uint8_t* Win_WawaItem_SlotRecord(std::int32_t kind) {
  const std::int32_t i = WawaSlotIndex(kind);
  return i >= 0 ? g_wawaSlots[i] : nullptr;
}

std::int32_t Win_WawaItem_SlotItem(std::int32_t kind) { return WawaCode(Win_WawaItem_SlotRecord(kind)); }

// Empties the slot records only; the switch cool-down is kept.
void Win_WawaItem_ClearSlots() { std::memset(g_wawaSlots, 0, sizeof g_wawaSlots); }

// Ends the cool-down only; the slot records are kept.
void Win_WawaItem_ResetState() { g_wawaCooldown = 0; }
std::int32_t Win_WawaItem_SwitchCooldown() { return g_wawaCooldown; }

// Checks the length twice, first for the count and then for all the entries it promises, so a
// refused payload changes nothing. Slots the list does not mention keep their records, and a kind
// listed twice ends with the later entry.
bool Win_WawaItem_ApplyData(const std::uint8_t* payload, int length) {
  if (!Net_LengthFits(payload, length, 2, false)) return false;
  ByteReader r(payload, static_cast<std::size_t>(length));
  const std::size_t count = r.U16();
  // Every counted entry must be there: a short payload would apply half a list.
  if (!Net_LengthFits(payload, length, 2 + count * kWawaEntryBytes, false)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t kind = r.U16();
    std::uint8_t record[kWawaRecordBytes];
    // Read before the kind is looked up, so an entry of an unknown kind is still consumed and the
    // next one starts at the right byte.
    r.Bytes(record, sizeof record);
    if (std::uint8_t* slot = Win_WawaItem_SlotRecord(kind)) std::memcpy(slot, record, sizeof record);
  }
  return r.ok();
}

int Win_WawaItem_OnData(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  Win_WawaItem_ApplyData(payload, length);
  return 0;
}

// Item 0 skips the requirement check, which is how a right click sends its request without a bag
// item. When the check fails nothing is sent.
void Win_WawaItem_SendEnhance(std::int32_t item, std::int32_t bagSlot, const std::uint8_t* uid, std::int32_t kind) {
  if (item != 0 && World_CheckEquipRequirements(item, nullptr, 1) == 0) return;
  WawaSend(kMsgWawaItemEnhance, static_cast<std::uint16_t>(bagSlot), uid, kind);
}

void Win_WawaItem_SendMove(std::int32_t item, std::int32_t sourceKind, const std::uint8_t* uid, std::int32_t kind) {
  if (item != 0 && World_CheckEquipRequirements(item, nullptr, 1) == 0) return;
  WawaSend(kMsgWawaItemEnhanceB, static_cast<std::uint16_t>(sourceKind), uid, kind);
}

// Slot changes are only requested here; the records are left alone until data arrives through
// Win_WawaItem_ApplyData.
void Win_WawaItem_OnSlot(SceneObject* element, std::int32_t event, std::int32_t kind) {
  if (element == nullptr || Obj_GetParent(element) == nullptr) return;
  if (event == ElementEvent_Draw) {
    Win_WawaItem_DrawSlot(element, kind);
    return;
  }
  const std::int32_t item = Win_WawaItem_SlotItem(kind);
  if (event == ElementEvent_RightClick) {
    // A request with no bag item: item 0, slot 0xFFFF and a zero uid, leaving the kind to name the
    // slot. Any drag ends even when the slot is empty.
    if (item != 0) Win_WawaItem_SendEnhance(0, 0xFFFF, nullptr, kind);
    Hud_BeginDrag(0, 0, 0, 0, 0);
    return;
  }
  if (event != ElementEvent_Click) return;
  switch (Hud_GetDragKind()) {
    case 0:
      // The piece is held with its slot kind as the drag slot, so the later drop reads its source
      // kind from Hud_GetDragSlot.
      if (item != 0) Hud_BeginDrag(kWawaDragPiece, 0, kind, item, 1);
      return;
    case kWawaDragBagItem: {
      const std::int32_t held = Hud_GetDragId(), bagSlot = Hud_GetDragSlot();
      if (!Tbl_WawaFitsSlot(held, kind)) return;  // the item stays held
      Win_WawaItem_SendEnhance(held, bagSlot, World_GetItemUid(kContainerBag, bagSlot), kind);
      break;
    }
    case kWawaDragPiece: {
      const std::int32_t held = Hud_GetDragId(), source = Hud_GetDragSlot();
      // Dropping a piece on its own slot or on one it does not fit sends nothing, yet the drag
      // still ends below, unlike a bag item that does not fit.
      if (Tbl_WawaFitsSlot(held, kind) && kind != source)
        Win_WawaItem_SendMove(held, source, World_GetItemUid(Hud_GetDragSource(), source), kind);
      break;
    }
    default: break;
  }
  Hud_BeginDrag(0, 0, 0, 0, 0);
}

void Win_WawaItem_DrawSlot(SceneObject* element, std::int32_t kind) {
  if (element == nullptr) return;
  const std::uint8_t* record = Win_WawaItem_SlotRecord(kind);
  const std::int32_t item = WawaCode(record);
  // An item the item table does not know gets no icon, but the slot still counts as filled for the
  // tip and the pulse.
  if (item != 0 && Tbl_GetItemRecord(item) != nullptr)
    Menu_DrawShape(element, ItemText_GetItemShape(item), 0, 0, 0, 0, 0, 100, 100);
  const std::int32_t dragKind = Hud_GetDragKind();
  if (Menu_IsMouseOverElement(element)) {
    // With nothing held, a hovered slot gets the fitting colour; a held bag item or piece is
    // tested against the slot's kind.
    const bool fits = dragKind == 0 || Hud_GetDragSlot() == kind ||
                      ((dragKind == kWawaDragBagItem || dragKind == kWawaDragPiece) && Tbl_WawaFitsSlot(Hud_GetDragId(), kind));
    WawaFill(element, fits ? kWawaFits : kWawaRefuses);
    if (item == 0)
      Win_WawaItem_ShowSlotTip(kind, element->x, element->y - 2, kWawaSlotSize);
    else
      ItemText_ShowWawaItemTip(element->x + 17, element->y, kWawaSlotSize, record);
    return;
  }
  // Reached only when the mouse is elsewhere. The item is matched along with the slot, so the
  // pulse stops if the slot's content changes during the drag.
  if (item != 0 && Hud_IsDragMatch(kWawaDragPiece, 0, kind, item)) WawaFill(element, Win_Util_PulseColour());
}

// Flips the master option before choosing the art, so a second call turns it back; it is no mere
// redraw. With menu 84 closed the flag still flips and the art calls do nothing.
void Win_WawaItem_SetMasterArt() {
  Hud_TogglePlayerOptionFlags(kWawaMasterOption);
  const bool on = (World_GetPlayerOptionFlags() & kWawaMasterOption) != 0;
  for (std::int32_t id = kWawaFirstSwitch; id <= kWawaLastSwitch; ++id)
    WawaSetArt(WawaSwitchElement(id), on ? kWawaSwitchOn : kWawaSwitchOff);
  WawaSetArt(WawaSwitchElement(kWawaMasterSwitch), on ? kWawaMasterOn : kWawaMasterOff);
}

void Win_WawaItem_OnSwitch(SceneObject* element, std::int32_t event, std::int32_t id) {
  const std::int32_t bit = WawaSwitchBit(id);
  if (element == nullptr || bit == 0) return;
  if (event == ElementEvent_Draw) {
    // Done before the hover test, so the cool-down runs wherever the mouse is.
    if (g_wawaCooldown > 0) --g_wawaCooldown;
    if (Menu_IsMouseOverElement(element)) Hud_ShowTextIdAbove(element->x, element->y - 4, kWawaSlotSize, kWawaSwitchTip);
    return;
  }
  if (event != ElementEvent_Click) return;
  if (g_wawaCooldown > 0) {
    Win_Chat_ShowSystemMessageId(kWawaSwitchBusyText);
    return;
  }
  // Started before the toggle and shared, so pressing one switch also holds back the others and
  // the master.
  g_wawaCooldown = kWawaSwitchCooldown;
  Hud_TogglePlayerToggleBits(bit);
  if (id == kWawaMasterSwitch) {
    Win_WawaItem_SetMasterArt();
    return;
  }
  // The bit is read back after the toggle, so the art shows the resulting state.
  WawaSetArt(element, (World_GetPlayerToggleBits() & bit) != 0 ? kWawaSwitchOn : kWawaSwitchOff);
}

namespace {
// Registers both open functions while static objects are initialised, so the menus can be opened
// by id without an explicit setup call.
struct WawaWindowsRegistrar {
  WawaWindowsRegistrar() {
    Menu_SetWindowFunctions(MenuId_WawaEnhance, &Win_WawaItem83_Open, nullptr);
    Menu_SetWindowFunctions(MenuId_WawaEnhanceB, &Win_WawaItem84_Open, nullptr);
  }
};
const WawaWindowsRegistrar g_wawaWindowsRegistrar;
}  // namespace
