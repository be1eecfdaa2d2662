#pragma once
// Equipment slots: 34x34 buttons, one per equipment kind, that draw the worn item, show its
// tooltip, take items dropped from the held thing (client/world/drag_state.h) and send the equip,
// remove and move requests (status_messages.h). Kind 13 is the quiver, a stack of arrows kept in
// the player's record (code at 5259, count at 5261); kinds 0..3 are weapons and shields, 0 with
// 2 and 1 with 3 being partners (an item of both hands shows translucent in its partner's slot).
//
// A slot is a control of the window that holds it: `Win_Base_AddEquipSlot` builds it on the
// window driver with the slot callback for its kind; the bag and forms use the slot rule and the
// quiver callback too. Main thread only.

#include <cstdint>

struct CarriedItem;
struct SceneObject;
class WindowRef;

inline constexpr std::int32_t kQuiverKind = 13;
inline constexpr std::int32_t kDressUpKind = 14;
inline constexpr std::int32_t kEquipSlotIdBase = 200;  // control id of kind k: 200 + k
inline constexpr std::int32_t kQuiverStackCap = 9999;

// 1 when the item may go into the kind (with `show`, a refusal shows its message).
std::int32_t Win_Base_CheckItemForSlot(const CarriedItem* item, std::int32_t kind, std::int32_t show);
// Whether an item may stand beside the partner slot's item (kinds 0..3); 0 for other kinds.
std::int32_t Win_Base_PartnerAllows(std::int32_t itemCode, std::int32_t kind);
// The item type mask allowed beside a partner item of type `t`.
std::uint32_t Win_Base_PartnerMask(std::uint32_t t);
// The draw pass of slot button `slot` of kind 0..26.
void Win_Base_DrawEquipSlot(SceneObject* slot, std::int32_t kind);
// The slot callback of ordinary kinds and the quiver callback (events: 5 click, 11 second-button
// click, 100 draw pass).
void Win_Base_OnEquipSlotEvent(SceneObject* slot, std::int32_t event, std::int32_t kind);
void Win_Base_OnEquipSlot(SceneObject* slot, std::int32_t event, std::int32_t kind);
// The quiver's code and count.
std::int32_t Win_Base_QuiverItem();
std::int32_t Win_Base_QuiverCount();
// Builds the slot button of `kind` at (x, y) of the window.
SceneObject* Win_Base_AddEquipSlot(WindowRef& w, std::int32_t kind, std::int32_t x, std::int32_t y);
