// The bank window (menu 72) and the Alt-key symbol grid (menu 19), with their handlers (see
// bank_window.h).

#include "client/windows/trade/bank_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/world_requests.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// ---- the bank ----

constexpr std::int32_t kBankList = 1, kBankCell = 34;

// Shows the bank as a grid in which a list row is the bank slot itself, so DrawCell passes its row
// straight to World_GetBankSlot. The window keeps no copy of the records: Draw and DrawCell read
// the game state again when they run, and a block stored by MsgStoreDataUpdate shows up without
// reopening.
struct BankWindow : TradeWindow {
  TradeList list;

  void Build(WindowRef& w) override {
    // The row count is taken once, as the window is built; nothing in this struct sets it again,
    // so a changed list size shows after the next opening.
    list.Build(w, kBankList, 40, 82, 8, 4, kBankCell, kBankCell, Win_Bank_Rows());
    w.Add({.x = 293, .y = 470, .id = 3, .shape = Shape_LookupName("Shape\\Menu\\Btn05_1.SHP"), .frames = 2,
           .callback = &Menu_StandardClose, .soundId = 4});
    Menu_AddCloseButton(w.object(), 1, nullptr);
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(20126), 125, 12, 131, 23);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 113, 52, 0);
    w.Text(Text_GetName(20127), 113, 52, 152, 25, 1, 1);  // white on the dark title plate, as the other trade windows
    Menu_DrawShapeFile(o, "Shape\\Menu\\V38\\BankStore\\BankStore_Warehouse.SHP", 38, 80, 0);
    Menu_DrawShapeFileInRect(o, "Shape\\Menu\\ScrollBg01.SHP", 326, 96, 0, 326, 96, 341, 208);
    Menu_DrawShapeFile(o, "Shape\\Menu\\V38\\BankStore_GoldBtn.SHP", 30, 237, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\V38\\NumBG.SHP", 60, 239, 0);
    std::uint32_t head = 0;
    // The number in the value box is the first four bytes of the bank block, copied out because
    // the block is a plain byte pointer with no promised alignment. Without a block it stays 0. As
    // an unsigned value it has at most ten digits, which fits the 16-byte text.
    if (const std::uint8_t* bank = World_GetBankBlock()) std::memcpy(&head, bank, 4);
    char text[16];
    std::snprintf(text, sizeof text, "%u", head);
    w.Text(text, 62, 241, 88, 16, 1, 1);  // white on the dark value box
    Menu_DrawShapeFile(o, "Shape\\Menu\\V38\\BankStore\\BankStore_Interval.SHP", 17, 267, 0);
  }

  void OnFrame(WindowRef& w) override {
    if (Menu_IsMouseInRect(w.x() + 38, w.y() + 80, 288, 144)) list.Wheel(w);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const CarriedItem* item = World_GetBankSlot(row);
    // A slot can have a record and still hold item 0, so both are tested; an empty cell gets
    // neither an icon nor a tip.
    if (item == nullptr || World_GetItemIdAt(kContainerBank, row) == 0) return;
    Trade_PaintItem(cell, item);
    if (Menu_IsCellPressed(cell)) Trade_ShowCellTip(cell, item);
  }
};

// ---- the Alt-key grid ----

constexpr std::int32_t kGridList = 1, kSymbolCell = 34, kFirstSlotButton = 11;

// Works as a drag-and-drop editor: OnCell picks a symbol up from the grid, OnInputOff puts it into
// a slot or takes one out and sends the table. The own table is read here but not written;
// MsgAltKeyTable overwrites it when the server's copy arrives.
struct AltKeyWindow : TradeWindow {
  TradeList list;
  std::int32_t clickedCell = -1;

  void Build(WindowRef& w) override {
    // Five columns by eight rows give 40 places for the 35 symbols, so all of them fit at once and
    // five places stay blank.
    list.Build(w, kGridList, 45, 191, 5, 8, kSymbolCell, kSymbolCell, kAltKeySymbols);
    Menu_AddCloseButton(w.object(), 0, nullptr);
    // Two rows of four: slot 5 lies at x = 39 + 1 * 57 = 96, y = 139, with id 16. Draw repeats
    // this position formula for the bound symbols and OnInputOff subtracts the same first id, so
    // the three change together.
    for (std::int32_t s = 0; s < kAltKeySlots; ++s)
      w.Add({.x = 39 + (s % 4) * 57, .y = s < 4 ? 79 : 139, .width = kSymbolCell, .height = kSymbolCell,
             .id = kFirstSlotButton + s, .soundId = 4});
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(20206), 93, 10, 100, 23);
    Menu_DrawShapeFile(o, "Shape\\Menu\\altKey_2.SHP", 38, 78, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\grid.SHP", 42, 188, 0);
    for (std::int32_t s = 0; s < kAltKeySlots; ++s) {
      const std::int32_t shape = Win_AltKey_SymbolShape(World_GetAltSlotEmote(s));
      if (shape > 0) Menu_DrawShape(o, shape, 39 + (s % 4) * 57, s < 4 ? 79 : 139, 0, 0, 0, 100, 100);
    }
  }

  void OnFrame(WindowRef& w) override {
    if (Menu_IsMouseInRect(w.x() + 42, w.y() + 188, 200, 293)) list.Wheel(w);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    // Rows count from 0 and symbols from 1, because 0 in the table means an unbound slot.
    const std::int32_t shape = Win_AltKey_SymbolShape(row + 1);
    if (shape > 0) Menu_QueueShape(Shape_Get(shape), 0, cell->x, cell->y, cell->plane, 0, 0, 4095, 4095);
    if (Menu_IsCellPressed(cell)) Trade_TintCell(cell, kSymbolCell, kSymbolCell, kTradeTintFits);
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click || row < 0 || row >= kAltKeySymbols) return;
    // A click while something is already held is ignored, so the held thing is not lost.
    // OnInputOff accepts a symbol only with this same source number, 9.
    if (Hud_GetDragKind() == 0) Hud_BeginDrag(kDragSymbol, 9, row + 1, row + 1, 0);
  }

  // With an empty hand the slot is cleared and its symbol goes onto the cursor; with a held symbol
  // the two are exchanged. If slot 2 holds 7, a click sends a table with slot 2 at 0 and holds 7;
  // dropping that on slot 5 with 12 in it sends 7 there and leaves 12 held. Anything else on the
  // cursor changes nothing.
  void OnInputOff(WindowRef&, std::int32_t id) override {
    const std::int32_t s = id - kFirstSlotButton;
    if (s < 0 || s >= kAltKeySlots) return;
    const std::uint8_t* own = World_GetAltKeyTable();
    if (own == nullptr) return;
    std::uint8_t table[kAltKeySlots];
    // The change is made in a local copy, which goes out whole.
    std::memcpy(table, own, sizeof table);
    const std::int32_t former = table[s];
    const DragState& d = Hud_GetDragState();
    if (d.kind == 0) {
      table[s] = 0;
      World_SendRequestSerial(Net_NextSerial(), kMsgHotKeyGridSet, table, sizeof table, 0);
      Hud_BeginDrag(kDragSymbol, 9, former, former, 0);
    } else if (d.kind == kDragSymbol && d.source == 9) {
      table[s] = static_cast<std::uint8_t>(d.id);
      World_SendRequestSerial(Net_NextSerial(), kMsgHotKeyGridSet, table, sizeof table, 0);
      // The replaced symbol moves onto the cursor; a slot that was unbound ends the drag instead.
      if (former != 0)
        Hud_BeginDrag(kDragSymbol, 9, former, former, 0);
      else
        Hud_BeginDrag(0, 0, 0, 0, 0);
    }
  }
};

}  // namespace

std::int32_t Win_Bank_Rows() {
  // The smaller of the two keeps a row inside the bank's 208 records: a list size of 200 gives 200
  // rows, 240 gives 208.
  return std::min(kBankRecords, State_GetBagListSize(World_GetOwnCharacter()));
}

void* Win_Bank_Open(void*) {
  constexpr const char* kBackground = "Shape\\Menu\\010Base2.SHP";
  std::int32_t width = 360, height = 500;
  Menu_ShapeSize(kBackground, &width, &height);
  SceneObject* w = Trade_OpenWindow<BankWindow>({.x = 45, .y = 45, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = Shape_LookupName(kBackground);
  return w;
}

int MsgStoreDataUpdate(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 28708, true)) return 0;
  State_SetBank(payload, static_cast<std::size_t>(length));
  return 0;
}

// Applies one changed item slot together with the bank money. The money is set for result 0
// whatever the container is, while the item is stored just for the equipment and the bag. Result 1
// shows a message and any other nonzero result is dropped, both without touching the state.
int MsgItemSlotUpdate(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 154, true)) return 0;
  TradeDecoder d(payload, length, 154);
  // Reads must follow the wire order. Initializers in one declaration run from left to right, so
  // result comes before money; as arguments of one call they would have no such order.
  const std::int32_t result = d.I32(), money = d.I32();
  CarriedItem item{};
  std::memcpy(item.raw, d.Span(sizeof item.raw), sizeof item.raw);
  const std::int32_t container = d.I32(), slot = d.I32();
  if (result == 1) {
    Win_Chat_ShowSystemMessageId(20209);
    return 0;
  }
  if (result != 0) return 0;
  if (container == kContainerEquip || container == kContainerBag) World_StoreItem(container, slot, &item);
  World_SetPlayerBankMoney(money);
  return 0;
}

void* Win_AltKey_Open(void*) {
  constexpr const char* kBackground = "Shape\\Menu\\011Frm.SHP";
  std::int32_t width = 290, height = 500;
  Menu_ShapeSize(kBackground, &width, &height);
  SceneObject* w = Trade_OpenWindow<AltKeyWindow>({.x = 695, .y = 45, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = Shape_LookupName(kBackground);
  return w;
}

std::int32_t Win_AltKey_SymbolShape(std::int32_t symbol) {
  if (symbol < 1 || symbol > kAltKeySymbols) return 0;
  const std::int32_t first = Shape_LookupName("Shape\\Menu\\Sym\\Sym001.shp");
  // Relies on the symbol shapes having consecutive ids: symbol 1 is the first shape, symbol 7 is
  // first + 6. A failed lookup gives 0, which the callers skip.
  return first >= 0 ? first + symbol - 1 : 0;
}

int MsgAltKeyTable(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kAltKeySlots, true)) return 0;
  if (std::uint8_t* own = World_GetAltKeyTable()) std::memcpy(own, payload, kAltKeySlots);
  return 0;
}

void Win_Bag_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_Inventory, &Win_Bag_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_Bank, &Win_Bank_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_KeyGrid, &Win_AltKey_Open, nullptr);
}

namespace {
// The windows' open functions are in the registry from the program's start (they survive
// Menu_Init, which a test's own functions then keep).
struct BagWindowsRegistrar {
  BagWindowsRegistrar() { Win_Bag_RegisterWindows(); }
};
// Built during static initialization, before main, so the registration must not depend on objects
// that other source files construct at startup.
const BagWindowsRegistrar g_bagWindowsRegistrar;
}  // namespace
