// Equipment slots (see equip_slots.h).

#include "client/windows/character/equip_slots.h"

#include <algorithm>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/windows/trade/bag_window.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/state_helpers.h"
#include "client/windows/character/status_messages.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs the equipment slot buttons by comparing the equipment in the game state with whatever the
// cursor holds. SlotCallback turns a control id back into a kind and passes the quiver's kind to
// its own handler, the rest to the ordinary one. For ordinary kinds the draw pass and the click
// share their fit checks, so highlight and drop agree on what fits. An accepted drop sends a
// request and then clears the drag. The equipment itself is not changed here: a slot draws
// whatever the game state holds at that moment.
constexpr std::size_t kQuiverCodeAt = 5259, kQuiverCountAt = 5261;
constexpr std::uint32_t kBothHands = 0x10400000u;
constexpr std::uint32_t kFirstSlotsTypes = 0x10C1u;
constexpr std::uint32_t kArrowTypes = 0x04001000u;
constexpr std::uint32_t kFits = 0x0400u, kRefuses = 0x8000u, kHighlightLevel = 1024;
constexpr std::int32_t kSlotSize = 34;
constexpr std::int32_t kEmptyTips[19] = {20322, 20322, 20321, 20321, 20316, 20317, 20319, 20323, 20323, 20318,
                                         20324, 20320, 20325, 20756, 21098, 5005243, 5005242, 5005508, 5005509};

// The code is stored low byte first, so bytes 0x2C 0x01 read as 300. A null item reads as 0, the
// same value an empty slot has, which lets callers test both cases at once.
std::uint16_t Code(const CarriedItem* item) {
  return item != nullptr ? static_cast<std::uint16_t>(item->raw[carried::kCode] | item->raw[carried::kCode + 1] << 8) : 0;
}
std::int32_t Count(const CarriedItem* item) {
  return item != nullptr ? item->raw[carried::kCount] | item->raw[carried::kCount + 1] << 8 : 0;
}
// An equipped item with a known record, or null.
const CarriedItem* Worn(std::int32_t kind) {
  // An entry whose code has no item record is treated as not worn, so it is neither drawn nor
  // dragged nor removed.
  const CarriedItem* item = World_GetEquipSlot(kind);
  return item != nullptr && Code(item) != 0 && Tbl_GetItemRecord(Code(item)) != nullptr ? item : nullptr;
}
// The pairing is symmetric, 0 with 2 and 1 with 3. The answer -1 means the kind has no partner,
// and callers must test for it before using it as a slot.
std::int32_t Partner(std::int32_t kind) {
  switch (kind) {
    case 0: return 2;
    case 1: return 3;
    case 2: return 0;
    case 3: return 1;
    default: return -1;
  }
}
// The partner's item when it occupies both hands (shown translucent in the empty slot).
const CarriedItem* BothHandsPartner(std::int32_t kind) {
  const std::int32_t p = Partner(kind);
  const CarriedItem* item = p >= 0 ? Worn(p) : nullptr;
  return item != nullptr && (Tbl_GetItemType(Code(item)) & kBothHands) != 0 ? item : nullptr;
}
void CopyUid(std::uint8_t out[8], std::int32_t container, std::int32_t slot) {
  // An item without a uid sends eight zero bytes, so the output is filled in both cases.
  const std::uint8_t* uid = World_GetItemUid(container, slot);
  if (uid != nullptr) std::memcpy(out, uid, 8); else std::memset(out, 0, 8);
}
std::uint8_t* Own() {
  GameState* gs = State_GetGameState();
  return gs != nullptr ? reinterpret_cast<std::uint8_t*>(&gs->own) : nullptr;
}
// Reads two bytes, low byte first, at a byte offset into the player's own record. Without a game
// state it answers 0, which makes the quiver look empty.
std::int32_t Own16(std::size_t at) {
  const std::uint8_t* own = Own();
  return own != nullptr ? own[at] | own[at + 1] << 8 : 0;
}
bool DraggedFromQuiver() { return Hud_GetDragKind() == static_cast<std::int32_t>(kDragItem) && Hud_GetDragSource() == 0 && Hud_GetDragSlot() == kQuiverKind; }
const CarriedItem* DraggedItem() { return World_GetCarriedItem(Hud_GetDragSource(), Hud_GetDragSlot()); }

// A quiver stack may go onto kind k: it passes the requirements, fits the kind's mask and the
// partner rule, and the slot is empty or holds the same item.
bool QuiverStackFits(std::int32_t k) {
  // Win_Base_PartnerAllows answers 0 for kinds without a partner, so a quiver stack can pass this
  // test for kinds 0 to 3 only. The later test for the same code makes the drop a top-up of a
  // stack, not an exchange of two different items.
  const std::int32_t code = Win_Base_QuiverItem();
  if (code == 0 || World_CheckEquipRequirements(code, nullptr, 0) == 0) return false;
  if ((Tbl_GetItemType(code) & Tbl_GetEquipSlotMask(k)) == 0 || Win_Base_PartnerAllows(code, k) == 0) return false;
  const CarriedItem* worn = World_GetEquipSlot(k);
  return worn != nullptr && (Code(worn) == 0 || Code(worn) == code);
}

void Highlight(const SceneObject* slot, std::uint32_t colour) {
  Menu_FillBox(slot->x, slot->y, slot->x + kSlotSize, slot->y + kSlotSize, slot->plane, colour);
}
void PulseHighlight(const SceneObject* slot) { Highlight(slot, Win_Util_PulseColour()); }

void ShowEmptyTip(const SceneObject* slot, std::int32_t kind) {
  if (kind >= 0 && kind <= 18) Hud_ShowTextIdAbove(slot->x, slot->y, kSlotSize, kEmptyTips[kind]);
}

void DropOn(std::int32_t k) {
  // The slot's fit is tested with messages on, so a refused drop tells the player why and leaves
  // the item on the cursor.
  if (State_IsOwnObjectFlag400() != 0) return;
  const CarriedItem* dragged = DraggedItem();
  if (Win_Base_CheckItemForSlot(dragged, k, 1) == 0) return;
  const std::int32_t source = Hud_GetDragSource();
  const std::int32_t from = Hud_GetDragSlot();
  const std::int32_t item = static_cast<std::uint16_t>(Hud_GetDragId());
  const std::uint8_t* uid = World_GetItemUid(source, from);
  // Kinds 0 to 3 have partners and go through the paired request; the others are a plain move into
  // container 0, the equipment, at slot k.
  if (k <= 3) Win_Bag_SendEquipPaired(item, uid, source, from, k);
  else Win_Bag_SendChangeItem(item, uid, source, from, 0, k);
  Hud_BeginDrag(0, 0, 0, 0, 0);
}

}  // namespace

std::int32_t Win_Base_QuiverItem() { return Own16(kQuiverCodeAt); }
std::int32_t Win_Base_QuiverCount() { return Own16(kQuiverCountAt); }

std::int32_t Win_Base_CheckItemForSlot(const CarriedItem* item, std::int32_t kind, std::int32_t show) {
  if (item == nullptr || Code(item) == 0) return 0;
  // Kinds 0 to 3 accept early when the requirements hold and the type has one of the bits in
  // kFirstSlotsTypes. A failure here is not yet a refusal: World_CheckEquipToKind gives the final
  // answer, and receives the flag for showing a message.
  if (kind >= 0 && kind <= 3 && World_CheckEquipRequirements(Code(item), item, 0) != 0 &&
      (Tbl_GetItemType(Code(item)) & kFirstSlotsTypes) != 0)
    return 1;
  return World_CheckEquipToKind(item, kind, show);
}

std::uint32_t Win_Base_PartnerMask(std::uint32_t t) {
  // The relation works both ways: a partner of type 0x80 allows 0x0D000000, which includes
  // 0x01000000, and a partner of type 0x01000000 allows 0x80. A type with none of the tested bits,
  // such as the two in kBothHands, gives mask 0, so nothing may stand beside it.
  std::uint32_t mask = 0;
  if (t & 0x02000000u) mask |= 0x1000u;
  if (t & 0x40u) mask |= 0x0C000000u;
  if (t & 0x80u) mask |= 0x0D000000u;
  if (t & 0x1000u) mask |= 0x02000000u;
  if (t & 0x08000000u) mask |= 0xC0u;
  if (t & 0x04000000u) {
    mask |= 0xC0u;
  } else if (t & 0x01000000u) {
    mask |= 0x80u;
  }
  return mask;
}

std::int32_t Win_Base_PartnerAllows(std::int32_t itemCode, std::int32_t kind) {
  const std::int32_t p = Partner(kind);
  if (p < 0) return 0;
  const CarriedItem* partner = World_GetEquipSlot(p);
  // An empty partner slot restricts nothing. Otherwise one shared bit between the item's type and
  // the partner's mask is enough.
  if (partner == nullptr || Code(partner) == 0) return 1;
  return (Tbl_GetItemType(itemCode) & Win_Base_PartnerMask(Tbl_GetItemType(Code(partner)))) != 0 ? 1 : 0;
}

void Win_Base_DrawEquipSlot(SceneObject* slot, std::int32_t k) {
  if (slot == nullptr || k < 0 || k > 26 || World_GetEquipSlot(k) == nullptr) return;
  const std::int32_t x = slot->x, y = slot->y, plane = slot->plane;
  const CarriedItem* item = Worn(k);
  const CarriedItem* ghost = nullptr;
  if (item != nullptr) {
    ItemText_DrawItemIcon(item, x, y, plane);
    Menu_DrawItemCount(slot, y, plane, Count(item), Code(item));
  } else {
    // The partner's item is looked up only when this slot has no worn item of its own, so a real
    // item is drawn in preference to the translucent one.
    ghost = BothHandsPartner(k);
    if (ghost != nullptr) {
      Menu_DrawShape(slot, ItemText_GetItemShape(Code(ghost)), 0, 0, kDrawHalfTint, 0, 0, 100, 100);
    } else if (k == 12 && (World_GetPlayerJob() == 5 || World_GetPlayerJob() == 7)) {
      Menu_DrawShapeFile(slot, "Shape\\Menu\\006Base_add.SHP", 0, 0, 0);
    }
  }
  if (Menu_IsMouseOverElement(slot)) {
    std::uint32_t level = kHighlightLevel;
    const std::int32_t kind = Hud_GetDragKind();
    if (kind == static_cast<std::int32_t>(kDragItem)) {
      // A stack held from the quiver has two ways to fit, as a stack move or as an ordinary item,
      // and the click handler tries them in the same order.
      const bool fits = DraggedFromQuiver() ? QuiverStackFits(k) || Win_Base_CheckItemForSlot(DraggedItem(), k, 0) != 0
                                            : Win_Base_CheckItemForSlot(DraggedItem(), k, 0) != 0;
      level = fits ? kHighlightLevel : kRefuses;
    } else if (kind != 0) {
      level = kRefuses;
    }
    if (item != nullptr) {
      ItemText_ShowItemTipTimed(x + 17, y, kSlotSize, item);
    } else if (ghost != nullptr) {
      ItemText_ShowItemTipTimed(x + 17, y, kSlotSize, ghost);
    }
    Highlight(slot, level == kHighlightLevel ? kFits : kRefuses);
    if (item == nullptr && ghost == nullptr) ShowEmptyTip(slot, k);
    // While a bag item waits for a target, hovering over a worn item is enough to name it as that
    // target; no click is needed here.
    std::int32_t pendingSlot = 0;
    if (item != nullptr && World_GetPendingBagItem(&pendingSlot) != 0) World_SetItemUseTarget(item->raw, 0, k);
    return;
  }
  // Reached only when the mouse is elsewhere, because the hover branch returns. It marks the slot
  // the held item was taken from.
  if (item != nullptr && Hud_IsDragMatch(kDragItem, 0, k, Code(item))) PulseHighlight(slot);
}

void Win_Base_OnEquipSlotEvent(SceneObject* slot, std::int32_t event, std::int32_t k) {
  if (event == ElementEvent_Draw) {
    Win_Base_DrawEquipSlot(slot, k);
    return;
  }
  if (World_GetEquipSlot(k) == nullptr) return;  // a kind without an equipment entry is inert
  const CarriedItem* worn = Worn(k);
  if (event == ElementEvent_RightClick) {
    if (State_IsOwnObjectFlag400() != 0 || worn == nullptr) return;
    // The item goes from container 0, slot k, to the free slot in container 1, the bag. With a
    // full bag nothing is sent.
    const std::int32_t free = World_FindFreeBagSlot();
    if (free < 0) return;
    Win_Bag_SendChangeItem(Code(worn), World_GetItemUid(0, k), 0, k, 1, free);
    return;
  }
  if (event != ElementEvent_Click) return;
  const std::int32_t dragKind = Hud_GetDragKind();
  if (dragKind == 0) {
    if (worn != nullptr) Hud_BeginDrag(static_cast<std::int32_t>(kDragItem), 0, k, Code(worn), Count(worn));
    return;
  }
  if (dragKind != static_cast<std::int32_t>(kDragItem)) return;
  // QuiverStackFits has already shown that the slot entry exists and is empty or holds the same
  // code, so the target can be read directly.
  if (DraggedFromQuiver() && QuiverStackFits(k)) {
    const CarriedItem* target = World_GetEquipSlot(k);
    // The move is limited by both the room left and the arrows at hand: a slot holding 9950 has
    // room for 49, so a quiver of 300 sends 49. A full slot sends nothing and leaves the drag in
    // place.
    const std::int32_t room = Code(target) == 0 ? kQuiverStackCap : kQuiverStackCap - Count(target);
    if (room <= 0) return;
    Win_Bag_SendAmountMove(std::min(room, Win_Base_QuiverCount()), 0, k);
    Hud_BeginDrag(0, 0, 0, 0, 0);
    return;
  }
  DropOn(k);
}

void Win_Base_OnEquipSlot(SceneObject* slot, std::int32_t event, std::int32_t k) {
  const std::int32_t code = Win_Base_QuiverItem(), count = Win_Base_QuiverCount();
  // A code without a count, or a count without a code, is treated as an empty quiver.
  const bool holds = code != 0 && count > 0;
  if (event == ElementEvent_Draw) {
    if (slot == nullptr) return;
    Menu_DrawShapeFile(slot, "Shape\\Menu\\arrowBag.SHP", -1, -1, 0);
    if (holds && Tbl_GetItemRecord(code) != nullptr) {
      Menu_DrawShape(slot, ItemText_GetItemShape(code), 0, 0, 0, 0, 0, 100, 100);
      Menu_DrawItemCount(slot, slot->y, slot->plane, count, code);
    }
    if (Menu_IsMouseOverElement(slot)) {
      if (holds) ItemText_ShowItemCodeTip(slot->x + 17, slot->y, kSlotSize, code, count);
      const std::int32_t kind = Hud_GetDragKind();
      // The held thing is refused if it is not an item, is not of an arrow type, or differs from
      // the code already stored. An empty quiver takes either arrow type.
      const bool refuses = kind != 0 && (kind != static_cast<std::int32_t>(kDragItem) ||
                                         (Tbl_GetItemType(Hud_GetDragId()) & kArrowTypes) == 0 ||
                                         (code != 0 && Hud_GetDragId() != code));
      Highlight(slot, refuses ? kRefuses : kFits);
      if (!holds) ShowEmptyTip(slot, k);
    } else if (holds && Hud_IsDragMatch(kDragItem, 0, k, code)) {
      PulseHighlight(slot);
    }
    return;
  }
  if (event == ElementEvent_RightClick) {
    const std::int32_t free = World_FindFreeBagSlot();
    if (!holds || free < 0) return;
    // One bag slot takes at most kQuiverStackCap, so a larger count leaves the remainder in the
    // quiver.
    Win_Bag_SendAmountMove(std::min(count, kQuiverStackCap), 1, free);
    return;
  }
  if (event != ElementEvent_Click) return;
  const std::int32_t dragKind = Hud_GetDragKind();
  if (dragKind == 0) {
    if (holds) Hud_BeginDrag(static_cast<std::int32_t>(kDragItem), 0, k, code, count);
    return;
  }
  const std::int32_t source = Hud_GetDragSource();
  // Only items held from the equipment (0) or the bag (1) may be put in the quiver.
  if (dragKind != static_cast<std::int32_t>(kDragItem) || (source != 0 && source != 1)) return;
  const std::int32_t item = Hud_GetDragId();
  if ((Tbl_GetItemType(item) & kArrowTypes) == 0 || (code != 0 && code != item)) return;
  MsgEquipItem m{};
  m.item = static_cast<std::uint16_t>(item);
  // The message must be filled before the drag is cleared, since its source container and slot are
  // read from the drag state.
  CopyUid(m.uid, source, Hud_GetDragSlot());
  m.sourceContainer = static_cast<std::uint32_t>(source);
  m.sourceSlot = static_cast<std::uint32_t>(Hud_GetDragSlot());
  Win_Base_SendEquipItem(m);
  Hud_BeginDrag(0, 0, 0, 0, 0);
}

namespace {
void SlotCallback(SceneObject* control, std::int32_t event, std::int32_t) {
  if (control == nullptr) return;
  // Reverses the id given in Win_Base_AddEquipSlot: control 213 is kind 13, the quiver.
  const std::int32_t kind = ElementView(control).id() - kEquipSlotIdBase;
  if (kind == kQuiverKind) {
    Win_Base_OnEquipSlot(control, event, kind);
  } else {
    Win_Base_OnEquipSlotEvent(control, event, kind);
  }
}
}  // namespace

SceneObject* Win_Base_AddEquipSlot(WindowRef& w, std::int32_t kind, std::int32_t x, std::int32_t y) {
  ControlDesc d;
  d.x = x;
  d.y = y;
  d.width = kSlotSize;
  d.height = kSlotSize;
  // The id is the sole place the button keeps its kind, so other controls of the same window must
  // stay out of this range.
  d.id = kEquipSlotIdBase + kind;
  d.shape = -1;
  d.soundId = 4;
  d.callback = &SlotCallback;
  SceneObject* slot = w.Add(d);
  if (slot != nullptr) Menu_SetPressMode(slot, 2);
  return slot;
}
