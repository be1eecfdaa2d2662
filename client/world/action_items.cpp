// The item-record words the character actions read, from the item table (see
// character_actions.h).

#include "client/tables/item_table.h"
#include "client/world/character_actions.h"

bool World_ReadActionItem(std::int32_t code, ActionItemInfo* out) {
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (r == nullptr || out == nullptr) return false;
  *out = ActionItemInfo{};
  out->flags = r->type;
  out->flags2 = r->type2;
  // The horse an item rides on is named by its second sprite set.
  out->horseCode = r->otherWid;
  out->effectBits = static_cast<std::uint32_t>(Tbl_GetItemEffectBits(code));
  return true;
}
