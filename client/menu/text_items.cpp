// Text items and window helpers (see text_items.h).

#include "client/menu/text_items.h"

#include <cmath>
#include <cstring>

#include "client/menu/kit/menu_registry.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/platform/input.h"

namespace {
// Moves text items along straight lines, measures mouse movement between frames, and passes player
// data, dialogs and drag state through to the world, dialog and HUD code. An item is given its
// path by Place and then advanced by one Step per frame until the result is no longer 0.
// LinearMover does the arithmetic and reaches the item through the Moveable interface. Message
// boxes opened here share one result word, g_result, so a new box first closes the previous one.
std::int32_t g_result = 0, g_value = 0;
}

namespace V38 {

void LinearMover::Start(Moveable* moved, float x, float y, float z, float speed) {
  object = moved;
  if (moved == nullptr) {
    // Clearing active makes later Step calls return -1 instead of continuing an earlier move.
    active = 0;
    return;
  }
  const float dx = x - moved->GetX(), dy = y - moved->GetY(), dz = z - moved->GetZ();
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  if (d == 0.0f) {
    active = 0;
    stepX = stepY = stepZ = 0;
    return;
  }
  // Dividing by the distance gives a unit direction, so speed is the length of the whole step, not
  // of each axis. A move by (30, 40, 0) at speed 5 has d = 50 and steps (3, 4, 0), arriving on the
  // tenth Step.
  stepX = dx / d * speed;
  stepY = dy / d * speed;
  stepZ = dz / d * speed;
  targetX = x;
  targetY = y;
  targetZ = z;
  active = 1;
}

namespace {
// After a move: the step stops on the target and never passes it.
void Clamp(float value, float target, float* step) {
  if (value == target) {
    *step = 0;
    return;
  }
  const float next = value + *step;
  // Shortens the coming step to the remaining distance. From 0 to 5 with step 2, the position goes
  // 2, 4, and the last step becomes 1, landing on 5.
  if ((*step > 0 && next > target) || (*step < 0 && next < target)) *step = target - value;
}
}  // namespace

std::int32_t LinearMover::Step() {
  if (!active || object == nullptr) return -1;
  object->SetX(object->GetX() + stepX);
  object->SetY(object->GetY() + stepY);
  object->SetZ(object->GetZ() + stepZ);
  // Each axis is limited separately, so one that has reached its target rests while the others go
  // on.
  Clamp(object->GetX(), targetX, &stepX);
  Clamp(object->GetY(), targetY, &stepY);
  Clamp(object->GetZ(), targetZ, &stepZ);
  if (object->GetX() == targetX && object->GetY() == targetY && object->GetZ() == targetZ) {
    // The mover is stopped before OnArrived runs, so a new Start made inside that callback is not
    // wiped out afterwards.
    stepX = stepY = stepZ = 0;
    active = 0;
    object->OnArrived(1);
    return 1;
  }
  return 0;
}

ITEM_TEXT::ITEM_TEXT(const ITEM_TEXT& other) : Moveable() { *this = other; }

ITEM_TEXT& ITEM_TEXT::operator=(const ITEM_TEXT& other) {
  if (this == &other) return *this;
  std::memcpy(text, other.text, sizeof text);
  x = other.x;
  y = other.y;
  z = other.z;
  mover = other.mover;
  // A mover that drove the source item must drive the copy instead, or stepping the copied mover
  // would shift the source. A mover bound to some other object keeps it.
  if (mover.object == &other) mover.object = this;
  return *this;
}

void ITEM_TEXT::SetText(const char* t) {
  // Clearing first leaves zeros behind a shorter text and an empty string for null. Since the
  // buffer is wiped before t is read, t must not point into this item's own text.
  std::memset(text, 0, sizeof text);
  if (t == nullptr) return;
  // The 510-byte limit leaves at least two zero bytes at the end of the 512-byte buffer, and the
  // prefix call keeps a two-byte character from being split.
  const std::size_t n = Text_Big5Prefix(t, strnlen(t, 510));
  std::memcpy(text, t, n);
}

void ITEM_TEXT::Place(float startX, float endX, float startY, float endY, float speed) {
  x = startX;
  y = startY;
  z = 0;
  mover.Start(this, endX, endY, 0, speed);
}

std::int32_t ITEM_TEXT::Step() {
  // Binds the mover to this item on each step, so the item moves itself even if the mover was last
  // started on another object.
  mover.object = this;
  return mover.Step();
}

void MouseTracker::Update() {
  prevX = curX;
  prevY = curY;
  std::uint32_t buttons = 0;
  std::int32_t wheel = 0;
  Plat_GetMouseState(&buttons, &curX, &curY, &wheel);
  // Negative previous coordinates mark the first update, which must report no movement. A first
  // reading of (300, 200) gives a difference of (0, 0); a following (305, 198) gives (5, -2).
  if (prevX < 0 && prevY < 0) {
    prevX = curX;
    prevY = curY;
  }
  diffX = curX - prevX;
  diffY = curY - prevY;
}

}  // namespace V38

const char* Menu_PlayerName() { return World_GetPlayerName(); }
std::int32_t Menu_PlayerCharId() { return World_GetPlayerCharId(); }
std::uint32_t Menu_PlayerMoney() { return World_GetPlayerMoney(); }
void Menu_SetPlayerMoney(std::uint32_t amount) { World_SetPlayerMoney(amount); }
std::int32_t Menu_PlayerBankMoney() { return World_GetPlayerBankMoney(); }
std::int32_t Menu_PlayerBankValue() { return World_GetPlayerBankValue(); }

std::uint32_t Menu_BankedMoney() {
  const std::uint8_t* bank = World_GetBankBlock();
  if (bank == nullptr) return 0;
  std::uint32_t v;
  // The amount is the first four bytes of a raw byte block, and memcpy reads it without needing
  // alignment.
  std::memcpy(&v, bank, 4);
  return v;
}

void Menu_SetBankedMoney(std::uint32_t amount) {
  std::uint8_t* bank = World_GetBankBlock();
  if (bank != nullptr) std::memcpy(bank, &amount, 4);
}

SceneObject* Menu_ShowMessageBox(std::int32_t needsConnection, const char* text, MessageBoxCallback callback,
                                 void* context, std::int32_t kind, std::int32_t colour) {
  Menu_CloseMessageBox();
  MessageBoxRequest r;
  r.kind = kind;
  r.colour = static_cast<std::uint32_t>(colour);
  r.textFlags = kMsgTextRaw;
  r.needsConnection = needsConnection;
  r.text = text;
  r.ownerMenu = -1;
  // The answer goes to the shared word read by Menu_DialogResult, so it must be read before
  // another box reuses it.
  r.result = &g_result;
  r.context = context;
  r.callback = callback;
  return Dlg_OpenMessageBox(MenuId_MessageBox, r);
}
SceneObject* Menu_ShowMessageBox0(const char* text, MessageBoxCallback callback, void* context, std::int32_t kind,
                                  std::int32_t colour) {
  return Menu_ShowMessageBox(0, text, callback, context, kind, colour);
}
SceneObject* Menu_ShowMessageBox1(const char* text, MessageBoxCallback callback, void* context, std::int32_t kind,
                                  std::int32_t colour) {
  return Menu_ShowMessageBox(1, text, callback, context, kind, colour);
}

SceneObject* Menu_ShowNumberEntry(std::int32_t ownerMenu, std::int32_t minimum, std::int32_t maximum,
                                  std::int32_t initial, NumberEntryCallback callback, void* context) {
  Menu_CloseNumberEntry();
  // The argument order differs from this function's own: the range comes first and the owner menu
  // last.
  return Dlg_ShowNumberEntryCb(minimum, maximum, initial, 0, context, callback, ownerMenu);
}

void Menu_CloseMessageBox() { Menu_Close(MenuId_MessageBox); }
void Menu_CloseNumberEntry() { Menu_Close(MenuId_NumberEntry); }
std::int32_t Menu_DialogResult() { return g_result; }
std::int32_t Menu_DialogValue() { return g_value; }

std::int32_t Menu_GetDragKind() { return Hud_GetDragKind(); }
std::int32_t Menu_GetDragSource() { return Hud_GetDragSource(); }
std::int32_t Menu_GetDragSlot() { return Hud_GetDragSlot(); }
std::int32_t Menu_GetDragId() { return Hud_GetDragId(); }
std::int32_t Menu_GetDragExtra() { return Hud_GetDragExtra(); }
void Menu_BeginDrag(std::int32_t kind, std::int32_t source, std::int32_t slot, std::int32_t id, std::int32_t extra) {
  Hud_BeginDrag(kind, source, slot, id, extra);
}
// A drag ends by beginning one with all five fields zero, so kind 0 means that nothing is being
// dragged.
void Menu_EndDrag() { Hud_BeginDrag(0, 0, 0, 0, 0); }
