// The hot-key bar's cells (see hotkey_bar.h).

#include "client/world/hotkey_bar.h"

#include <cstring>

#include "client/itemtext/item_tip.h"
#include "client/itemtext/skill_text.h"
#include "client/menu/kit/menu_draw.h"
#include "client/shell/input_state.h"
#include "client/tables/client_flags.h"
#include "client/tables/cooldowns.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/world_requests.h"
#include "engine/objects/controls.h"
#include "client/tables/carried_items.h"
#include "client/tables/stage_table.h"
#include "client/world/player_rules.h"
#include "client/world/player_view.h"
#include "client/world/status_gauges.h"

namespace {
// The row's origin relative to the bar at zero extra width. Cell 31 starts at 749 and cell 38 at
// 749 + 7 * 34 = 987, so the row ends at 1021, just inside a 1024-wide bar.
constexpr std::int32_t kCellsX = 749, kCellsY = 25;
constexpr std::int32_t kDrawPass = 100;
constexpr std::uint32_t kHoverColour = 0x0400;
constexpr std::uint32_t kRefusedColour = 0x8000;
constexpr std::uint32_t kDragSourceBar = 4;
constexpr std::int32_t kHotkeyBarPlane = 397;
constexpr std::uint32_t kGreyed = 0x10000000u;
}  // namespace

// Each slot takes four bytes of the own record: kind, a two-byte id, level. Page 2, key 3 is slot
// 19 and starts at byte 76. A bad page or key gives the same empty slot as a missing game state,
// so callers need only test kind and id.
HotKeySlot Win_HotKeyBar_GetSlot(std::int32_t page, std::int32_t key) {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr || page < 0 || page >= kHotKeyPages || key < 0 || key >= kHotKeyCells) return {};
  const std::uint8_t* entry = gs->own.hotKeys + 4 * (page * kHotKeyCells + key);
  std::uint16_t id;
  // The id starts at an odd offset, so it is copied bytewise instead of being read through a
  // 16-bit pointer.
  std::memcpy(&id, entry + 1, sizeof id);
  return {entry[0], id, entry[3]};
}

// The outputs are written only when the answer is true. Cell 33 with no extra width gives x = 749
// + 2 * 34 = 817.
bool Win_HotKeyBar_CellRect(std::int32_t cellId, std::int32_t extraWidth, std::int32_t* x, std::int32_t* y,
                            std::int32_t* width, std::int32_t* height) {
  if (cellId < kHotKeyFirstCell || cellId >= kHotKeyFirstCell + kHotKeyCells) return false;
  *x = kCellsX + extraWidth + kHotKeyCellSize * (cellId - kHotKeyFirstCell);
  *y = kCellsY;
  *width = *height = kHotKeyCellSize;
  return true;
}

void Win_HotKeyBar_OnCell(SceneObject* bar, std::int32_t event, std::int32_t cellId, std::int32_t page,
                          std::int32_t extraWidth) {
  if (bar == nullptr || event != kDrawPass) return;
  std::int32_t x, y, w, h;
  if (!Win_HotKeyBar_CellRect(cellId, extraWidth, &x, &y, &w, &h)) return;
  const HotKeySlot slot = Win_HotKeyBar_GetSlot(page, cellId - kHotKeyFirstCell);
  // Two coordinate systems are in use from here: the icon and mark calls take the bar-relative x
  // and y, while the counts, shade, hover box and tips take the absolute sx and sy.
  const std::int32_t sx = bar->x + x, sy = bar->y + y;
  const std::int32_t count = slot.kind == 1 && slot.id != 0 ? World_CountBagItem(slot.id) : 0;
  const bool filled = (slot.kind == 1 || slot.kind == 2) && slot.id != 0;
  bool greyed = false;
  if (slot.kind == 1 && slot.id != 0) {
    greyed = Win_HotKeyBar_ItemGreyed(slot.id, count);
    const std::int32_t icon = ItemText_GetItemShape(slot.id);
    if (icon > 0) Menu_DrawShape(bar, icon, x, y, greyed ? kGreyed : 0u, 0, 0, 100, 100);
    // The count call takes its x from an object and its y as an argument, so a temporary object
    // with only x set is enough.
    SceneObject cell{};
    cell.x = sx;
    Menu_DrawItemCount(&cell, sy, kHotkeyBarPlane, count, slot.id);
  } else if (slot.kind == 2 && slot.id != 0) {
    greyed = Win_HotKeyBar_SkillGreyed(slot.id);
    const std::int32_t icon = ItemText_GetMagicShape(slot.id);
    if (icon > 0) Menu_DrawShape(bar, icon, x, y, greyed ? kGreyed : 0u, 0, 0, 100, 100);
    // A switchable skill shows whether it is on; the others their level.
    const std::int32_t toggle = World_GetSkillToggle(slot.id);
    // A negative toggle means the skill has no on/off state and the level is drawn instead; 1 is
    // on, and other values from 0 up show the off mark.
    if (toggle >= 0)
      Menu_DrawShapeFile(bar, toggle == 1 ? "Shape\\Menu\\HK_on.shp" : "Shape\\Menu\\HK_off.shp", x + w - 12, y + h - 10, 0);
    else
    {
      SceneObject cell{};
      cell.x = sx;
      Menu_DrawSlotCount(&cell, sy, kHotkeyBarPlane, slot.level);
    }
  }
  // The shade goes only over usable icons; a greyed one already shows that it is blocked. The
  // first argument tells skills (1) from items (0).
  if (filled && !greyed) Tbl_DrawCooldownShade(slot.kind == 2 ? 1 : 0, slot.id, sx, sy, kHotkeyBarPlane);
  const std::int32_t dx = g_InputState.mouseX - bar->x, dy = g_InputState.mouseY - bar->y;
  // The right and bottom edges are excluded, so on the border between two cells only the
  // right-hand one lights up.
  if (!Obj_IsActive(bar) || dx < x || dy < y || dx >= x + w || dy >= y + h) return;
  const std::int32_t dragKind = Hud_GetDragKind();
  const bool refused = dragKind != 0 && !Win_HotKeyBar_Accepts(dragKind, Hud_GetDragId());
  Menu_FillBox(sx, sy, sx + w, sy + h, kHotkeyBarPlane, refused ? kRefusedColour : kHoverColour);
  if (slot.kind == 2 && slot.id != 0) ItemText_ShowSkillTip(sx + w / 2, sy, h, slot.id, slot.level);
  else if (slot.kind == 1 && slot.id != 0 && Tbl_GetItemRecord(slot.id) != nullptr)
    ItemText_ShowItemCodeTip(sx + w / 2, sy, h, slot.id, count);
}

// The caller passes the bag count it also draws, which spares a second search. A code without a
// table record is not greyed as long as the count is nonzero.
bool Win_HotKeyBar_ItemGreyed(std::int32_t code, std::int32_t count) {
  if (count == 0) return true;
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (r == nullptr) return false;
  // A plain usable item waits for its cooldown; the cooldown id is the magic it casts.
  const bool plain = (r->type & 0x3FFFFFFFu & ~0x20u) == 0;
  return plain && Tbl_IsCooldownRunning(r->useMagicId) != 0 && Tbl_UseItemCooldown(code, World_GetPlayerId(), 0) != 0;
}

bool Win_HotKeyBar_SkillGreyed(std::int32_t skill) {
  if (World_GetLearnedSkillLevel(skill) == 0) return true;
  return Tbl_IsCooldownRunning(skill) != 0 && Tbl_UseMagicCooldown(skill, World_GetPlayerId(), 0) != 0;
}

// The own record changes at once, without waiting for an answer, and then all 32 slots are sent
// even for a single change. Id and level are cut to 16 and 8 bits: a level of 300 would be kept as
// 44.
void Win_HotKeyBar_SetSlot(std::int32_t slot, std::int32_t kind, std::int32_t id, std::int32_t level) {
  GameState* gs = State_GetGameState();
  if (gs == nullptr || slot < 0 || slot >= kHotKeyPages * kHotKeyCells) return;
  std::uint8_t* entry = gs->own.hotKeys + 4 * slot;
  const std::uint16_t code = static_cast<std::uint16_t>(id);
  entry[0] = static_cast<std::uint8_t>(kind);
  std::memcpy(entry + 1, &code, 2);
  entry[3] = static_cast<std::uint8_t>(level);
  // 4 bytes of own id plus 4 * 8 * 4 = 128 bytes of slots, 132 in all.
  std::uint8_t payload[4 + kHotKeyPages * kHotKeyCells * 4];
  const std::int32_t ownId = gs->own.head.id;
  std::memcpy(payload, &ownId, 4);
  std::memcpy(payload + 4, gs->own.hotKeys, sizeof payload - 4);
  World_SendRequestSerial(Win_StatusBar_TakeSerial(), kMsgHotKey, payload, sizeof payload, 0);
}

// One matching bit in any of the masks is enough to refuse an item, and so is a missing table
// record. Skills pass without a lookup.
std::int32_t Win_HotKeyBar_Accepts(std::int32_t kind, std::int32_t id) {
  if (kind == 2) return 1;
  if (kind != 1) return 0;
  const ItemRecord* r = Tbl_GetItemRecord(id);
  if (r == nullptr) return 0;
  if ((r->type2 & 0x6400u) || (r->type & 0x283FDFu) || (r->type2 & 0x400000u)) return 0;
  return 1;
}

void Win_HotKeyBar_OnPressedCell(std::int32_t cellId, std::int32_t page, bool use) {
  if (cellId < kHotKeyFirstCell || cellId >= kHotKeyFirstCell + kHotKeyCells || page < 0 || page >= kHotKeyPages)
    return;
  const std::int32_t slotIndex = page * kHotKeyCells + cellId - kHotKeyFirstCell;
  // Read before anything is written: a swap or pick-up below still needs the old entry after
  // Win_HotKeyBar_SetSlot has overwritten it.
  const HotKeySlot slot = Win_HotKeyBar_GetSlot(page, cellId - kHotKeyFirstCell);
  // This branch returns in every case, so using a cell leaves a dragged thing in the hand.
  if (use) {
    if (ClientStateFlags & client_state::kTradeHoldsInput) return;
    if (slot.kind == 1 && slot.id != 0) Win_Bag_UseItemByCode(slot.id, 4, slotIndex, -1);
    else if (slot.kind == 2 && slot.id != 0) World_SelectSkill(slot.id, slot.level);
    return;
  }
  const std::int32_t dragKind = Hud_GetDragKind();
  if (dragKind != 0) {
    if (!Win_HotKeyBar_Accepts(dragKind, Hud_GetDragId())) return;
    const std::int32_t id = Hud_GetDragId(), extra = Hud_GetDragExtra();
    const bool fromBar = static_cast<std::uint32_t>(Hud_GetDragSource()) == kDragSourceBar;
    // The drag's extra value is the level for a skill; an item is stored with level 0.
    Win_HotKeyBar_SetSlot(slotIndex, dragKind, id, dragKind == 2 ? extra : 0);
    // Only a drag that began on the bar swaps: the displaced entry becomes the new drag. A thing
    // dragged from elsewhere replaces the entry, and the drag ends.
    if (slot.kind != 0 && slot.id != 0 && fromBar)
      Hud_BeginDrag(slot.kind, static_cast<std::int32_t>(kDragSourceBar), cellId - 30, slot.id, slot.level);
    else
      Hud_ClearDrag();
    return;
  }
  if ((slot.kind == 1 || slot.kind == 2) && slot.id != 0) {
    // Picking up empties the slot and sends the table right away; from then on the entry lives
    // only in the drag. The drag's slot number counts from 1, so cell 31 gives 1.
    Win_HotKeyBar_SetSlot(slotIndex, 0, 0, 0);
    Hud_BeginDrag(slot.kind, static_cast<std::int32_t>(kDragSourceBar), cellId - 30, slot.id, slot.level);
  }
}
