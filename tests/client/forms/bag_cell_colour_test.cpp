// The hover colour of a bag cell in the forms that show the bag: 1024 where the thing held on the
// cursor may be dropped, 0x8000 where it may not.

#include "client/forms/bag_cell_colour.h"

#include <gtest/gtest.h>

#include <cstring>

#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/drag_state.h"

namespace {

// Makes a cell whose first two bytes hold the item code. Code 0 leaves the record all zero, which
// is how the cases below describe an empty cell.
CarriedItem BagCellItem(std::int32_t code) {
  CarriedItem c{};
  const auto v = static_cast<std::uint16_t>(code);
  std::memcpy(c.raw, &v, 2);
  return c;
}

TEST(BagCellColour, EachHeldThingByTheCellItHovers) {
  constexpr std::int32_t kPotion = 1010, kArrow = 1050, kSoldierGear = 1080;
  Tbl_ClearItemTable();
  // The soldier gear differs from the other two by its type 0x2000 alone, so the soldier cases
  // depend on the type in the item table and not on the code.
  for (const auto& [code, type] : {std::pair{kPotion, 0u}, std::pair{kArrow, 0u}, std::pair{kSoldierGear, 0x2000u}}) {
    ItemRecord r;
    r.code = static_cast<std::uint16_t>(code);
    r.type = type;
    Tbl_PutItemRecord(r);
  }
  // The fields from kind to id describe the drag, cell is the code under the cursor and colour the
  // expected result.
  struct Case {
    const char* name;
    std::uint32_t kind, source;
    std::int32_t slot, id, cell;
    std::uint32_t colour;
  } cases[] = {
      {"nothing held", 0, 0, 0, 0, kPotion, 1024},
      {"a bag item", 1, 1, 4, kArrow, kPotion, 1024},
      {"a worn piece over an item that does not fit its position", 1, 0, 2, kArrow, kPotion, 0x8000},
      {"a worn piece over an empty cell", 1, 0, 2, kArrow, 0, 1024},
      {"the stack over the same item", 1, 0, 13, kArrow, kArrow, 1024},
      {"a soldier over an empty cell", 16, 8, 1, 0, 0, 1024},
      {"a soldier over a potion", 16, 8, 1, 0, kPotion, 0x8000},
      {"a soldier over soldier gear", 16, 8, 1, 0, kSoldierGear, 1024},
      {"another kind from a window", 4, 3, 0, kPotion, 0, 0x8000},
      {"another kind from the stack slot over an empty cell", 128, 0, 13, kArrow, 0, 1024},
      {"another kind from the stack slot over another item", 128, 0, 13, kArrow, kPotion, 0x8000},
  };
  for (const Case& c : cases) {
    Hud_ResetDrag();
    // The first case starts no drag, so it checks the state right after a reset.
    if (c.kind != 0) Hud_BeginDrag(static_cast<std::int32_t>(c.kind), static_cast<std::int32_t>(c.source), c.slot, c.id, 1);
    const CarriedItem cell = BagCellItem(c.cell);
    EXPECT_EQ(Form_BagCellDropColour(&cell), c.colour) << c.name;
  }
  // Drag and item table are shared by the whole program, so they are emptied for later tests.
  Hud_ResetDrag();
  Tbl_ClearItemTable();
}

}  // namespace
