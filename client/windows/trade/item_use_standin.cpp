// Least forms of the bag's item use and of the stall windows until those windows land. The item
// use keeps to the road a hot key needs: a use during the global cooldown (or the item's own)
// waits in the world's queue, an item that needs a target goes onto the cursor as an aimed bag
// item, anything else goes out as the use request (3190) and starts the global cooldown. No
// stall window opens, the automatic one neither. Weak, so the real windows replace them wherever they are linked.

#include <cstdint>
#include <cstring>

#include "client/shell/client_flags.h"
#include "client/tables/cooldowns.h"
#include "client/tables/item_table.h"
#include "client/tables/rules.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_view_standin.h"
#include "client/world/world_requests.h"
#include "engine/platform/neighbour_calls.h"

namespace {

constexpr int kMsgUseItem = 3190;

#pragma pack(push, 1)
struct MsgUseItem {
  std::uint16_t item;
  std::uint8_t number[8];
  std::int32_t slot;
  std::int32_t target;
  std::int32_t x;
  std::int32_t y;
};
#pragma pack(pop)
static_assert(sizeof(MsgUseItem) == 26);

}  // namespace

// Whether a bag item is used through target selection.
QV_WEAK bool Win_Bag_ItemNeedsTarget(std::int32_t item) {
  const ItemRecord* r = Tbl_GetItemRecord(item);
  if (r == nullptr || (r->type & 0x20000000u)) return false;
  if (r->addLoyalty || r->resurrectSoldier || r->recommandSoldier) return true;
  switch (r->useMagicId) {
    case 65169: case 65174: case 65186: case 65187: case 65188: case 65189: case 65190: case 65193: case 65194:
      return false;
    case 65498: case 65502: case 65513: return true;
    default: break;
  }
  if (Tbl_GetItemSpecialUse(item) != 0) return true;
  return r->useMagicId >= 1 && r->useMagicId <= 65279 && r->useMagicLevel != 0;
}

QV_WEAK std::int32_t Win_Bag_UseItemByCode(std::int32_t item, std::int32_t source, std::int32_t slot,
                                           std::int32_t extra) {
  if (item == 0 || World_GetPlayerHp() == 0) return 0;
  if (ClientStateFlags & client_state::kTradeHoldsInput) return 0;
  if (!World_IsSkillCooldownOver() || Tbl_UseItemCooldown(item, World_GetPlayerId(), 0) != 0) {
    World_QueueItemUse(item, source, slot, extra);
    return 0;
  }
  World_QueueItemUse(0, 0, 0, 0);
  const std::int32_t bagSlot = World_FindCarriedItem(kContainerBag, item);
  if (Win_Bag_ItemNeedsTarget(item)) {
    if (bagSlot >= 0) Hud_BeginDrag(static_cast<std::int32_t>(kDragBagUse), 1, bagSlot, item, 1);
    return 1;
  }
  Win_Bag_UseItem(source == 1 ? slot : -1, item, World_GetPlayerId(), World_GetPlayerX(), World_GetPlayerY());
  return 1;
}

QV_WEAK void Win_Bag_UseItem(std::int32_t slot, std::int32_t item, std::int32_t target, std::int32_t x,
                             std::int32_t y) {
  if (item == 0 || World_GetPlayerHp() == 0 || (ClientStateFlags & client_state::kTradeHoldsInput)) return;
  if (slot < 0 || slot >= 200) slot = World_FindCarriedItem(kContainerBag, item);
  const CarriedItem* carried = World_GetBagSlot(slot);
  if (carried == nullptr) return;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(carried);
  std::uint16_t code = 0;
  std::memcpy(&code, bytes, 2);
  if (code == 0) return;
  std::int32_t magic = 0, level = 0;
  if (Tbl_GetItemUseMagic(code, &magic, &level) != nullptr && Msg_RequestItemUse(code, magic) == 0) return;
  MsgUseItem m{};
  m.item = code;
  std::memcpy(m.number, bytes + 4, 8);
  m.slot = slot;
  m.target = target;
  m.x = x;
  m.y = y;
  World_SendRequest(kMsgUseItem, &m, sizeof m, 0);
  World_StartSkillCooldown();
}

QV_WEAK std::int32_t Win_Stall_GetState() { return 0; }
QV_WEAK void Win_Stall_SetMode(std::int32_t) {}
QV_WEAK void Win_Stall_CloseOwn() {}
QV_WEAK void Win_StallBuy_Leave() {}
QV_WEAK void Win_Stall_AutoOpen() {}
