// The hover colour of a bag cell (see bag_cell_colour.h).

#include "client/forms/bag_cell_colour.h"

#include "client/tables/item_table.h"
#include "client/windows/trade/bag_neighbours.h"
#include "client/world/drag_state.h"
#include "engine/platform/byte_reader.h"

// Reads the drag state's kind, source and slot in turn and weighs them against the cell's item
// number to choose one of two colours; an empty cell counts as number 0.
std::uint32_t Form_BagCellDropColour(const CarriedItem* item) {
  const DragState& d = Hud_GetDragState();
  const std::uint16_t b = item != nullptr ? LoadLe16(item->raw) : 0;
  const auto f = static_cast<std::uint16_t>(d.id);
  if (d.kind == 0) return 1024;
  if (d.kind == 1) {
    if (d.source == 0 && b != 0 && Win_Base_CheckItemForSlot(item, d.slot, 0) == 0 && (d.slot != 13 || b != f))
      return 0x8000;
    return 1024;
  }
  if (d.kind == 16 && d.source == 8) {
    const ItemRecord* r = Tbl_GetItemRecord(b);
    return b == 0 || (r != nullptr && (r->type & 0x82000u) != 0) ? 1024 : 0x8000;
  }
  if (d.source != 0) return 0x8000;
  // Here only a drag from slot 13 passes, onto an empty cell or one with its own number.
  if (d.slot != 13 || (b != 0 && b != f)) return 0x8000;
  return 1024;
}
