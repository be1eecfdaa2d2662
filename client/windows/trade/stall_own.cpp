// The own stall: its state, lists and requests, the set-up window (menu 41), the running
// stall (menu 42) and the automatic stall (see stall.h).

#include "client/windows/trade/stall.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/shell/upper_hooks.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "client/tables/text_layout.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/util_format.h"
#include "client/world/world_requests.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace {

// Holds the player's own stall and takes it from set-up to running and back. Everything shared
// sits in g_stall: menu 41 edits its lists and title, while menu 42 shows its totals beside goods
// kept by the visiting part. StallBegin moves state 0 to 1, StallSend moves it to 2 and swaps the
// windows, and Win_Stall_EndState returns it to 0. Publishing by hand and the automatic stall both
// pass Win_Stall_CheckLists and then the throttle before StallSend, which checks nothing itself.
// Entries point into the bag, so the lists have to be rebuilt before those pointers are used.
constexpr std::int32_t kOwnRows = 9, kOwnRowWidth = 286, kOwnRowHeight = 36, kOwnList = 1;
// The two mode tabs (selling, buying) stand in the title bar.
constexpr std::int32_t kOwnTabX[2] = {110, 200}, kOwnTabY = 6;
// The grid kit keeps a pixel between cells: cells one pixel shorter than a row keep them on the
// row frames (36 apart), and the last row above the price and quantity edits and their buttons.
constexpr std::int32_t kOwnCellHeight = kOwnRowHeight - 1;
constexpr std::int32_t kViewRows = 10, kViewRowWidth = 228, kViewOffered = 1, kViewWanted = 2;
// The buying side has its own ids for remove, plus and minus, yet OnPressed and Step treat them
// like the selling ones.
constexpr std::int32_t kOwnPublish = 11, kOwnCancel = 12, kOwnRemoveSell = 13, kOwnPricePlus = 14, kOwnPriceMinus = 15,
                       kOwnQuantityPlus = 16, kOwnQuantityMinus = 17, kOwnRemoveBuy = 18, kOwnBuyPlus = 21,
                       kOwnBuyMinus = 22, kOwnTabSell = 23, kOwnTabBuy = 24, kOwnClose = 4;
constexpr std::int32_t kViewCloseStall = 25, kViewClose = 4;
constexpr std::int32_t kOwnPriceEdit = 1, kOwnQuantityEdit = 2, kOwnTitleEdit = 3;
// 28 bytes of text and the terminator, the same size as the title in the 3117 record.
constexpr std::int32_t kTitleBytes = 29;
constexpr std::uint32_t kAutoStallOption = 0x200000;
constexpr TradeCaption kOwnCaptions[] = {{kOwnPublish, 20329}, {kOwnCancel, 20330}, {kOwnRemoveSell, 20331},
                                         {kOwnRemoveBuy, 20331}, {kOwnTabSell, 20031}, {kOwnTabBuy, 5000251},
                                         {kViewCloseStall, 20336}};

// One struct for the whole state, so that Win_Stall_ResetOwnState can renew it with a single
// assignment.
struct StallModule {
  StallList lists[2];
  // ids[mode][i] belongs to lists[mode].entries[i], and the two have to move together because a
  // rebuild finds the item by this id. There are 18 places here against 200 in a list, so a list's
  // count has to stay within kStallPlaces.
  std::uint8_t ids[2][kStallPlaces][8] = {};
  std::int32_t state = 0, mode = 0;
  char title[kTitleBytes] = {};
  std::uint32_t totals[2] = {};
  TradeThrottle publish{kStallPublishMs};
  // Steps of the automatic stall that ended without a publish; a successful one sets it back to 0.
  std::int32_t retries = 0;
};
StallModule g_stall;

// A missing item reads as code 0, the same as an empty bag slot, so one test covers both.
std::uint16_t StallCode(const CarriedItem* item) { return item != nullptr ? carried::Read16(item, carried::kCode) : 0; }
std::uint16_t StallCount(const CarriedItem* item) { return item != nullptr ? carried::Read16(item, carried::kCount) : 0; }

// The opening and both closing requests have the same body, the player's character id alone.
void StallSendOwnId(std::int32_t code) {
  const std::int32_t own = World_GetPlayerCharId();
  World_SendRequest(code, &own, sizeof own, 0);
}

// The price is widened before multiplying, since 1500000000 x 9999 is far beyond 32 bits. An entry
// without an item adds nothing.
void StallRecomputeTotal(StallList& l) {
  std::uint64_t total = 0;
  for (std::int32_t i = 0; i < l.count; ++i)
    if (l.entries[i].item != nullptr) total += std::uint64_t{l.entries[i].price} * l.entries[i].quantity;
  l.total = total;
}

// A sell entry's item rules: 20716 for a soul-bound item not yet freed, 20151 for one that may
// not be sold; 0 when it may go on the stall.
std::int32_t StallSellRefusal(const CarriedItem* item) {
  const ItemRecord* r = Tbl_GetItemRecord(StallCode(item));
  // An item the table does not know is refused, which also keeps the tests below from reading a
  // null record.
  if (r == nullptr) return 20151;
  if ((r->type & 0x100000u) != 0 && item->raw[carried::kSoul] != 1) return 20716;
  // The expiry check wants an item it could write to, while this one is const, so it gets a copy.
  CarriedItem copy = *item;
  if ((r->type & 0x80000000u) != 0 || Win_NpcShop_ItemNotExpired(&copy) != 0 || Tbl_GetSoulTimesLeft(item) == 0)
    return 20151;
  return 0;
}
// A wanted item has to be known to the table, stackable and without the type bit that also bars a
// sale.
bool StallBuyRefused(const CarriedItem* item) {
  const ItemRecord* r = Tbl_GetItemRecord(StallCode(item));
  return r == nullptr || !Tbl_IsStackable(StallCode(item)) || (r->type & 0x80000000u) != 0;
}

// Publishes both lists and moves from menu 41 to menu 42. Callers have to run Win_Stall_CheckLists
// first, which also leaves the item pointers fresh for the copy below.
void StallSend() {
  // Zeroed at the start, so unused places and the bytes after the title go out as zeros.
  MsgStallSetupRecord m{};
  // Only the title's own bytes go out: what lies past its end in the edit buffer stays here.
  std::memcpy(m.title, g_stall.title, strnlen(g_stall.title, sizeof m.title - 1));
  const auto fill = [](const StallList& l, MsgStallSetupRecord::Entry* out) {
    // A list has room for 200 entries but the record for 18, so the copy stops at the smaller
    // number.
    const std::int32_t n = std::min(l.count, kStallPlaces);
    for (std::int32_t i = 0; i < n; ++i) {
      const StallEntry& e = l.entries[i];
      // The place stays zero but is still counted: positions in the record match those in the
      // list.
      if (e.item == nullptr) continue;
      std::memcpy(&out[i].idLow, e.item->raw + carried::kIdLow, 4);
      std::memcpy(&out[i].idHigh, e.item->raw + carried::kIdHigh, 4);
      out[i].price = e.price;
      out[i].quantity = e.quantity;
    }
    return static_cast<std::uint32_t>(n);
  };
  // The record is packed: its counts are assigned, never pointed at.
  m.sellCount = fill(g_stall.lists[0], m.sell);
  m.buyCount = fill(g_stall.lists[1], m.buy);
  World_SendRequest(kMsgStallSetup, &m, sizeof m, 0);
  g_stall.state = 2;
  g_stall.totals[0] = g_stall.totals[1] = 0;
  // Goods left from before have to go before menu 42 opens, because its Build takes its row counts
  // from them.
  Win_StallBuy_ClearGoods();
  Menu_Close(MenuId_StallSetup);
  Menu_Open(MenuId_StallView, nullptr);
}

// State 0 to 1: the current list bound again, the server told, the stall flag up.
void StallBegin() {
  // Runs each time menu 41 opens, also after a change of tab, and for the automatic stall without
  // a window.
  Win_Stall_RebuildList(g_stall.mode);
  StallSendOwnId(kMsgStallOpen);
  g_stall.state = 1;
  App_SetStateFlags(kStallStateFlag);
}

void StallDefaultTitle() {
  // A title already there is kept, whether the player typed it or it was made here earlier.
  if (g_stall.title[0] != '\0') return;
  char line[64];
  std::snprintf(line, sizeof line, "%s %s", World_GetPlayerName(), Text_GetName(20481));
  std::memcpy(g_stall.title, line, kTitleBytes - 1);
  g_stall.title[kTitleBytes - 1] = '\0';
  // The cut at 28 bytes can fall inside a two-byte Big5 character. The title is shortened to its
  // last whole character, so 28 bytes ending in half a character become 27.
  g_stall.title[Text_Big5Prefix(g_stall.title, std::strlen(g_stall.title))] = '\0';
}

// Handed to the grids as their area drawing and does nothing: each window's Draw paints the row
// frames itself.
void StallNoGrid(SceneObject*, ListOptionRecord*) {}

// Writes a label and its value on one line of a cell. With commas the value is written as money,
// otherwise as a plain number.
void StallNumber(SceneObject* cell, std::int32_t textId, std::uint64_t value, std::int32_t x, std::int32_t y,
                 std::uint32_t colour, bool commas) {
  char number[32];
  if (commas) Trade_FormatMoney(static_cast<std::int64_t>(value), number, sizeof number);
  else std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(value));
  Menu_DrawTextDefault(cell, Text_GetName(textId), x, y, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
  Menu_DrawTextDefault(cell, number, x + (commas ? 8 : 40), y, 100, 16, 1, 0, colour, 2, kAlignLeft, 0);
}

// ---- menu 41 ----

struct StallSetupWindow : TradeWindow {
  TradeAmount price, quantity;
  // The edit box writes into this copy, and OnFrame carries changes over to g_stall.title.
  char title[kTitleBytes] = {};
  // Set by the grid through outRecord. It is null until then, which is why each use tests it.
  ListOptionRecord* rows = nullptr;
  std::int32_t position = 0;
  std::int32_t selected = -1;
  // Set while the button goes down over the list, so that letting go there counts as a drop.
  bool dropArmed = false;

  StallList& List() { return g_stall.lists[g_stall.mode]; }
  // Points into the list itself, so the result should be used at once: a rebuild or a removal can
  // put another entry at the same place.
  StallEntry* Selected() { return selected >= 0 && selected < List().count ? &List().entries[selected] : nullptr; }

  // The mode decides the layout: price buttons exist only when selling, and remove, plus and minus
  // get the ids of their side. That is why a change of tab opens the window anew.
  void Build(WindowRef& w) override {
    std::memcpy(title, g_stall.title, sizeof title);
    price.text[0] = quantity.text[0] = '\0';
    const bool selling = g_stall.mode == 0;
    w.Add({.x = 40, .y = 85, .width = kOwnRowWidth, .height = kOwnCellHeight, .kind = ControlKind::CellGrid,
           .listId = kOwnList, .columns = 1, .rows = kOwnRows, .rowCount = List().count, .scrollBar = true,
           .position = &position, .areaDraw = &StallNoGrid, .outRecord = &rows});
    constexpr const char* kButton = "Shape\\Menu\\Btn04_1.SHP";
    Trade_AddPressedButton(w, 50, 470, kOwnPublish, kOwnCaptions, kButton);
    Trade_AddPressedButton(w, 150, 470, kOwnCancel, kOwnCaptions, kButton);
    Trade_AddPressedButton(w, 250, 470, selling ? kOwnRemoveSell : kOwnRemoveBuy, kOwnCaptions, kButton);
    Trade_AddPressedButton(w, 355, 35, kOwnClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    if (selling) {
      Trade_AddPressedButton(w, 300, 416, kOwnPriceMinus, {}, "Shape\\Menu\\NumMinus.SHP");
      Trade_AddPressedButton(w, 322, 416, kOwnPricePlus, {}, "Shape\\Menu\\NumPlus.SHP");
    }
    Trade_AddPressedButton(w, 300, 443, selling ? kOwnQuantityMinus : kOwnBuyMinus, {}, "Shape\\Menu\\NumMinus.SHP");
    Trade_AddPressedButton(w, 322, 443, selling ? kOwnQuantityPlus : kOwnBuyPlus, {}, "Shape\\Menu\\NumPlus.SHP");
    // The tab of the current mode wears Btn15_1 and the other one Btn15_2.
    Trade_AddPressedButton(w, kOwnTabX[0], kOwnTabY, kOwnTabSell, kOwnCaptions,
                           selling ? "Shape\\Menu\\Btn15_1.SHP" : "Shape\\Menu\\Btn15_2.SHP");
    Trade_AddPressedButton(w, kOwnTabX[1], kOwnTabY, kOwnTabBuy, kOwnCaptions,
                           selling ? "Shape\\Menu\\Btn15_2.SHP" : "Shape\\Menu\\Btn15_1.SHP");
    // The boxes 86 wide (88 ran 2 pixels under the minus buttons at x 300).
    price.Add(w, kOwnPriceEdit, 214, 419, 86, 10);
    quantity.Add(w, kOwnQuantityEdit, 214, 446, 86, 3);
    w.Add({.x = 43, .y = 58, .width = 300, .height = 17, .id = kOwnTitleEdit, .kind = ControlKind::EditBox,
           .colour = 1, .buffer = title, .maxChars = kTitleBytes - 1});
  }

  // Copies from the entry to the edits, the opposite way of ApplyEdits. Without a selection both
  // show 0.
  void ShowSelected() {
    const StallEntry* e = Selected();
    price.Show(e != nullptr ? e->price : 0);
    quantity.Show(e != nullptr ? e->quantity : 0);
  }

  // The list follows the bag (every frame while the window is open).
  void Follow() {
    Win_Stall_RebuildList(g_stall.mode);
    if (rows != nullptr) Menu_SetListRows(rows, List().count, nullptr, nullptr, nullptr);
    // Keeps the selection on a real row after the bag took entries away: row 2 of a list now 2
    // long becomes row 1, and an empty list gives -1, which means no selection.
    if (selected >= List().count) selected = List().count - 1;
  }

  // The heading's place lies where the mode tabs stand, and the tabs are drawn after the window:
  // a heading under a tab would never be seen (the tabs then name the window), so it is drawn
  // only where neither tab's picture covers it.
  static void DrawHeading(WindowRef& w) {
    const char* heading = Text_GetName(20327);
    if (heading == nullptr || heading[0] == 0) return;
    constexpr std::int32_t kX = 125, kY = 12, kWidth = 131, kHeight = 23, kGlyphHeight = 16;
    // Works out where the centred text will stand: a heading 80 wide starts at 125 + (131 - 80) /
    // 2 = 150, and its top is at 12 + (23 - 16) / 2 = 15.
    const std::int32_t textWidth = Text_MeasureWidth(heading, 1, 0);
    const std::int32_t x1 = kX + (kWidth - textWidth) / 2, y1 = kY + (kHeight - kGlyphHeight) / 2;
    const std::int32_t x2 = x1 + textWidth, y2 = y1 + kGlyphHeight;
    std::int32_t tw = 0, th = 0;
    // Two rectangles overlap when each starts before the other ends, in both directions. Without
    // the tab picture's size there is nothing to compare, and the heading is drawn.
    if (Menu_ShapeSize("Shape\\Menu\\Btn15_1.SHP", &tw, &th))
      for (const std::int32_t tabX : kOwnTabX)
        if (x1 < tabX + tw && tabX < x2 && y1 < kOwnTabY + th && kOwnTabY < y2) return;
    w.Text(heading, kX, kY, kWidth, kHeight);
  }

  void Draw(WindowRef& w) override {
    // Comes first so that the total and the cells are drawn from items just found in the bag, not
    // from pointers of an earlier frame.
    Follow();
    SceneObject* o = w.object();
    DrawHeading(w);
    Menu_DrawShapeFile(o, "Shape\\Menu\\edit4.SHP", 40, 55, 0);
    Menu_DrawShapeFileInRect(o, "Shape\\Menu\\ScrollBg01.SHP", 326, 85, 0, 326, 85, 341, 415);
    for (std::int32_t r = 0; r < kOwnRows; ++r)
      Menu_DrawShapeFile(o, "Shape\\Menu\\listItem01.SHP", 40, 85 + kOwnRowHeight * r, 0);
    char number[24];
    std::snprintf(number, sizeof number, "%u", static_cast<std::uint32_t>(List().total));
    // Labels and the total lie on the frame's slate, where black read 1.7:1: white.
    w.Text(Text_GetName(20037), 34, 418, 35, 16, 1, 1, kAlignLeft);
    w.Text(number, 69, 418, 96, 16, 1, 1, kAlignLeft);
    w.Text(Text_GetName(20036), 168, 418, 44, 16, 1, 1, kAlignLeft);
    w.Text(Text_GetName(20035), 168, 445, 44, 16, 1, 1, kAlignLeft);
  }

  void OnFrame(WindowRef& w) override {
    // 324 is the height of the nine rows of 36.
    if (rows != nullptr && Menu_IsMouseInRect(w.x() + 40, w.y() + 85, kOwnRowWidth, 324)) Menu_WheelScrollList(w.object(), rows);
    // A bag item let go over the list after the button went down inside it.
    const bool over = Menu_IsMouseInRect(w.x() + 40, w.y() + 85, kOwnRowWidth, 324);
    if (over && (g_InputState.mouse & (1u << 16)) != 0) dropArmed = true;
    // Letting go disarms wherever the mouse is, so each press allows one drop at most. The drop
    // itself also needs the mouse over the list and a drag that came from the bag.
    if (dropArmed && (g_InputState.mouse & 1u) == 0) {
      dropArmed = false;
      const DragState& d = Hud_GetDragState();
      if (over && d.kind == kDragItem && d.source == kBagDragSource) Drop(d.slot);
    }
    if (std::strcmp(title, g_stall.title) != 0) std::memcpy(g_stall.title, title, sizeof title);
    ApplyEdits();
  }

  void Drop(std::int32_t slot) {
    // When the item is refused the drag goes on, and the player can still let it go elsewhere.
    if (!Win_Stall_AddBagItem(slot)) return;
    Hud_BeginDrag(0, 0, 0, 0, 0);
    selected = List().count - 1;
    if (rows != nullptr) Menu_SetListRows(rows, List().count, nullptr, nullptr, nullptr);
    // Scrolls the new last row into view: with 12 entries and 9 rows the list starts at 3.
    position = std::max(0, List().count - kOwnRows);
    ShowSelected();
  }

  // A sale is limited by what the bag record holds, a purchase by the fixed cap of 9999.
  std::int64_t QuantityCap(const StallEntry& e) const {
    return g_stall.mode == 0 ? StallCount(e.item) : kStallBuyQuantityCap;
  }

  // Carries typed numbers into the selected entry. The changed marks are cleared even without a
  // selection, so old typing cannot land in an entry picked later.
  void ApplyEdits() {
    StallEntry* e = Selected();
    if (price.changed) {
      price.changed = false;
      // Both lists take a typed price: a buy entry's price is what the player offers.
      if (e != nullptr) {
        // A typed 2000000000 becomes 1500000000 here; the clamp then sees that the edit shows
        // something else and rewrites it.
        const std::int64_t typed = std::min<std::int64_t>(price.Value(), kStallPriceCap);
        e->price = static_cast<std::uint32_t>(Win_Stall_ClampEditNumber(&price, typed, kStallPriceCap));
      }
    }
    if (quantity.changed) {
      quantity.changed = false;
      if (e != nullptr) e->quantity = static_cast<std::uint32_t>(Win_Stall_ClampEditNumber(&quantity, quantity.Value(), QuantityCap(*e)));
    }
    StallRecomputeTotal(List());
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t id, std::int32_t key) override {
    if (id == kOwnTitleEdit) return 1;
    TradeAmount& a = id == kOwnPriceEdit ? price : quantity;
    // This key does not go through TradeAmount::Key, so the change is marked here for ApplyEdits
    // to pick up.
    if (key == 46) {
      a.changed = true;
      return 1;
    }
    return a.Key(key);
  }

  // The plus and minus buttons of both modes end here. The new number is written to the entry and
  // to its edit together, so the two stay equal.
  void Step(std::int32_t id) {
    StallEntry* e = Selected();
    if (e == nullptr) return;
    const bool isPrice = id == kOwnPricePlus || id == kOwnPriceMinus;
    const std::int64_t delta = id == kOwnPricePlus || id == kOwnQuantityPlus || id == kOwnBuyPlus ? 1 : -1;
    // Counted in signed 64 bits: 0 minus 1 is -1 and is clamped to 0, where the unsigned price
    // would wrap round to 4294967295.
    if (isPrice) e->price = static_cast<std::uint32_t>(Win_Stall_ClampEditNumber(&price, std::int64_t{e->price} + delta, kStallPriceCap));
    else e->quantity = static_cast<std::uint32_t>(Win_Stall_ClampEditNumber(&quantity, std::int64_t{e->quantity} + delta, QuantityCap(*e)));
    StallRecomputeTotal(List());
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    switch (id) {
      case kOwnPublish: Win_Stall_Publish(); return;
      case kOwnCancel:
      case kOwnClose: Win_Stall_CloseOwn(); return;
      case kOwnRemoveSell:
      case kOwnRemoveBuy:
        // Remove acts on the selected row only. Afterwards the next entry takes over the
        // selection, or the one before it when the last was removed.
        if (Selected() == nullptr) return;
        Win_Stall_RemoveEntry(selected);
        if (rows != nullptr) Menu_SetListRows(rows, List().count, nullptr, nullptr, nullptr);
        if (selected >= List().count) selected = List().count - 1;
        ShowSelected();
        return;
      case kOwnTabSell:
      case kOwnTabBuy: {
        const std::int32_t mode = id == kOwnTabSell ? 0 : 1;
        if (mode == g_stall.mode) return;
        // The old window closes while the mode still matches it, since List() goes by the current
        // mode. Opening again runs StallBegin, which binds the other list and sends 3115 once
        // more.
        Menu_Close(MenuId_StallSetup);
        g_stall.mode = mode;
        Menu_Open(MenuId_StallSetup, nullptr);
        return;
      }
      default: Step(id); return;
    }
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    // The grid also has blank rows below the last entry; a click there keeps the selection.
    if (event != ElementEvent_Click || row < 0 || row >= List().count) return;
    selected = row;
    ShowSelected();
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row < 0 || row >= List().count) return;
    const StallEntry& e = List().entries[row];
    const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
    // Filled before the item and texts so that they lie on top. The box ends at y + 34, the last
    // line of a cell 35 high.
    if (row == selected) Menu_FillBox(x, y, x + kOwnRowWidth - 1, y + kOwnRowHeight - 2, plane, Win_Util_PulseColour());
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    const std::uint32_t colour = pressed ? 5 : 1;
    if (e.item == nullptr) return;
    Trade_PaintItem(cell, e.item);
    if (pressed) Trade_ShowCellTip(cell, e.item);
    CarriedItem copy = *e.item;
    Menu_DrawTextDefault(cell, World_GetItemName(&copy), 42, 1, 150, 16, 1, 0, colour, 2, kAlignLeft, 0);
    // The second line a pixel lower than its place (17): its strokes touched the first line's.
    StallNumber(cell, 20036, e.price, 42, 18, colour, true);
    // The upper number is what the bag record holds, the one below it what goes on the stall or is
    // wanted.
    StallNumber(cell, 20332, StallCount(e.item), 200, 1, colour, false);
    StallNumber(cell, g_stall.mode == 0 ? 20328 : 20340, e.quantity, 200, 18, colour, false);
  }
};

// ---- menu 42 ----

struct StallViewWindow : TradeWindow {
  ListOptionRecord* offeredRows = nullptr;
  ListOptionRecord* wantedRows = nullptr;
  std::int32_t offeredPosition = 0, wantedPosition = 0;

  // The offered goods come from the pick list and the wanted ones from the visiting part. After a
  // publish both have just been emptied, and Refresh brings in the rows later.
  void Build(WindowRef& w) override {
    w.Add({.x = 21, .y = 85, .width = kViewRowWidth, .height = kOwnCellHeight, .kind = ControlKind::CellGrid,
           .listId = kViewOffered, .columns = 1, .rows = kViewRows, .rowCount = Win_NpcShop_PickList().count,
           .scrollBar = true, .position = &offeredPosition, .areaDraw = &StallNoGrid, .outRecord = &offeredRows});
    w.Add({.x = 265, .y = 85, .width = kViewRowWidth, .height = kOwnCellHeight, .kind = ControlKind::CellGrid,
           .listId = kViewWanted, .columns = 1, .rows = kViewRows, .rowCount = Win_StallView_WantedCount(),
           .scrollBar = true, .position = &wantedPosition, .areaDraw = &StallNoGrid, .outRecord = &wantedRows});
    Trade_AddPressedButton(w, 400, 480, kViewCloseStall, kOwnCaptions, "Shape\\Menu\\Btn04_1.SHP");
    Trade_AddPressedButton(w, 500, 35, kViewClose, {}, "Shape\\Menu\\Btn06_1.SHP");
  }

  // Only the row counts need renewing, as DrawCell reads the goods themselves at each draw.
  void Refresh() {
    if (offeredRows != nullptr) Menu_SetListRows(offeredRows, Win_NpcShop_PickList().count, nullptr, nullptr, nullptr);
    if (wantedRows != nullptr) Menu_SetListRows(wantedRows, Win_StallView_WantedCount(), nullptr, nullptr, nullptr);
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    // The heading lies on the frame's dark top band: written light to be read.
    w.Text(Text_GetName(20327), 200, 12, 131, 23, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit12.SHP", 50, 54, 0);
    // The title sits in a dark edit frame, as the set-up window's title edit (colour 1) does.
    w.Text(Win_StallBuy_Title(), 55, 57, 230, 16, 1, 1, kAlignLeft);
    for (std::int32_t r = 0; r < kViewRows; ++r) {
      Menu_DrawShapeFile(o, "Shape\\Menu\\listItem02.SHP", 21, 85 + kOwnRowHeight * r, 0);
      Menu_DrawShapeFile(o, "Shape\\Menu\\listItem02.SHP", 265, 85 + kOwnRowHeight * r, 0);
    }
    char number[16];
    // The takings, the spending and the permit line lie on the board's dark slate: white (black
    // read under 2:1).
    w.Text(Text_GetName(5000255), 36, 450, 66, 16, 1, 1, kAlignLeft);
    std::snprintf(number, sizeof number, "%u", g_stall.totals[0]);
    w.Text(number, 103, 450, 100, 16, 1, 1, kAlignLeft);
    w.Text(Text_GetName(5000256), 280, 450, 66, 16, 1, 1, kAlignLeft);
    std::snprintf(number, sizeof number, "%u", g_stall.totals[1]);
    w.Text(number, 347, 450, 100, 16, 1, 1, kAlignLeft);
    const GameState* gs = State_GetGameState();
    if (State_HasServerFlag1() && gs != nullptr && gs->stallPermitEnd != 0) {
      const std::tm t = Win_Util_LocalTime(gs->stallPermitEnd);
      char line[128];
      // tm_mon counts from 0, so January is written as 1.
      Text_FormatSafe(line, sizeof line, Text_GetName(20873), {t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min});
      w.Text(line, 30, 490, 360, 16, 1, 1, kAlignLeft);
    }
  }

  void OnFrame(WindowRef& w) override {
    // 360 is the height of the ten rows of 36; each list scrolls only under the mouse.
    if (offeredRows != nullptr && Menu_IsMouseInRect(w.x() + 21, w.y() + 85, kViewRowWidth, 360))
      Menu_WheelScrollList(w.object(), offeredRows);
    if (wantedRows != nullptr && Menu_IsMouseInRect(w.x() + 265, w.y() + 85, kViewRowWidth, 360))
      Menu_WheelScrollList(w.object(), wantedRows);
  }

  // The two buttons differ: one ends the stall and tells the server, the other only closes the
  // window while the stall runs on in state 2.
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kViewCloseStall) Win_Stall_CloseRunning();
    else if (id == kViewClose) w.Close();
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t list, std::int32_t row) override {
    const CarriedItem* item = nullptr;
    std::uint32_t price = 0;
    if (list == kViewOffered) {
      const BagPickList& pick = Win_NpcShop_PickList();
      if (row < 0 || row >= pick.count) return;
      item = pick.entries[row].record;
      price = Win_StallBuy_Price(row);
    } else {
      item = Win_StallView_Wanted(row);
      // Prices of both lists lie in one row, the wanted ones after the 18 offered places: wanted
      // row 2 has its price at index 20.
      price = Win_StallBuy_Price(kStallPlaces + row);
    }
    if (item == nullptr) return;
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    Trade_PaintItem(cell, item);
    if (pressed) Trade_ShowCellTip(cell, item);
    // The item here is const, so the name is asked for with a copy.
    CarriedItem copy = *item;
    const std::uint32_t colour = pressed ? 5 : 1;
    Menu_DrawTextDefault(cell, World_GetItemName(&copy), 42, 1, 180, 16, 1, 0, colour, 2, kAlignLeft, 0);
    StallNumber(cell, 20036, price, list == kViewOffered ? 42 : 50, 17, colour, true);
  }
};

// Takes over the window body and opens it at the size of the background picture. 380 by 510 are
// only the start values, and the picture is set once the window exists.
SceneObject* StallOpenOn(std::unique_ptr<TradeWindow> body, std::int32_t x, std::int32_t y, const char* file) {
  std::int32_t width = 380, height = 510;
  Menu_ShapeSize(file, &width, &height);
  SceneObject* w = Trade_BuildWindow({.x = x, .y = y, .width = width, .height = height, .framed = false}, std::move(body));
  if (w != nullptr) w->shapeId = Shape_LookupName(file);
  return w;
}

}  // namespace

// ---- state ----

std::int32_t Win_Stall_GetState() { return g_stall.state; }
std::int32_t Win_Stall_GetMode() { return g_stall.mode; }
// Anything but 1 counts as selling, which keeps the mode a valid index into lists and ids.
void Win_Stall_SetMode(std::int32_t mode) { g_stall.mode = mode == 1 ? 1 : 0; }
StallList& Win_Stall_List(std::int32_t mode) { return g_stall.lists[mode == 1 ? 1 : 0]; }
char* Win_Stall_Title() { return g_stall.title; }
std::uint32_t Win_Stall_FirstTotal() { return g_stall.totals[0]; }
std::uint32_t Win_Stall_SecondTotal() { return g_stall.totals[1]; }
// A negative n works as well, because unsigned addition wraps: 500 with -200 added gives 300.
void Win_Stall_AddFirstTotal(std::int32_t n) { g_stall.totals[0] += static_cast<std::uint32_t>(n); }
void Win_Stall_AddSecondTotal(std::int32_t n) { g_stall.totals[1] += static_cast<std::uint32_t>(n); }

void Win_Stall_SetVisitState() {
  g_stall.state = 3;
  App_SetStateFlags(kStallStateFlag);
}
void Win_Stall_EndState() {
  g_stall.state = 0;
  App_ClearStateFlags(kStallStateFlag);
}
bool Win_Stall_AutoRunning() { return g_UpperHooks.assistAutoStallOn(); }

// ---- the own lists ----

void Win_Stall_RebuildList(std::int32_t mode) {
  // Looks up the id of each entry in the whole bag and keeps the entries found, in their order. It
  // touches only this mode's list, so a caller that needs both has to call it twice.
  mode = mode == 1 ? 1 : 0;
  StallList& l = g_stall.lists[mode];
  auto& ids = g_stall.ids[mode];
  StallEntry kept[kStallPlaces];
  std::uint8_t keptIds[kStallPlaces][8] = {};
  std::int32_t n = 0;
  const std::int32_t count = std::min(l.count, kStallPlaces);
  for (std::int32_t i = 0; i < count; ++i) {
    CarriedItem* found = nullptr;
    for (std::int32_t slot = 0; slot < kBagSlotCount && found == nullptr; ++slot) {
      CarriedItem* c = World_GetBagSlot(slot);
      // The code is tested before the id, so an empty slot can never match, whatever id bytes it
      // holds.
      if (c != nullptr && StallCode(c) != 0 && std::memcmp(c->raw + carried::kIdLow, ids[i], 8) == 0) found = c;
    }
    // The entry is dropped and later ones move up: of A, B and C with B gone, A and C remain at 0
    // and 1.
    if (found == nullptr) continue;
    StallEntry e = l.entries[i];
    e.item = found;
    // The quantity only ever falls: 50 on the stall with 30 left in the bag becomes 30, and stays
    // 30 when the stack grows again. A wanted quantity does not depend on the stack.
    if (mode == 0) e.quantity = std::min<std::uint32_t>(e.quantity, StallCount(found));
    kept[n] = e;
    std::memcpy(keptIds[n], ids[i], 8);
    ++n;
  }
  l = StallList{};
  for (std::int32_t i = 0; i < n; ++i) l.entries[i] = kept[i];
  // ids refers to the array of this mode, so sizeof gives its full 18 x 8 = 144 bytes and not the
  // size of a pointer.
  std::memset(ids, 0, sizeof ids);
  std::memcpy(ids, keptIds, sizeof keptIds);
  l.count = n;
  StallRecomputeTotal(l);
}

bool Win_Stall_AddBagItem(std::int32_t slot) {
  CarriedItem* item = slot >= 0 && slot < kBagSlotCount ? World_GetBagSlot(slot) : nullptr;
  if (item == nullptr || StallCode(item) == 0) return false;
  const std::int32_t mode = g_stall.mode;
  StallList& l = g_stall.lists[mode];
  // The record's limit of 18 is refused without a line; the player's own number of places, tested
  // next, has one.
  if (l.count >= kStallPlaces) return false;
  if (l.count >= World_GetStallSlotCount()) {
    Win_Chat_ShowSystemMessageId(20333);
    return false;
  }
  // Compared by id within the current list only, so one item can stand once in each list but not
  // twice in the same one.
  for (std::int32_t i = 0; i < l.count; ++i)
    if (std::memcmp(g_stall.ids[mode][i], item->raw + carried::kIdLow, 8) == 0) {
      Win_Chat_ShowSystemMessageId(20334);
      return false;
    }
  // The price starts at 0, and so does the quantity of a wanted item. Win_Stall_CheckLists refuses
  // both, so the player has to fill them in before publishing.
  StallEntry e;
  if (mode == 0) {
    if (const std::int32_t text = StallSellRefusal(item); text != 0) {
      Win_Chat_ShowSystemMessageId(text);
      return false;
    }
    e.quantity = StallCount(item);
  } else if (StallBuyRefused(item)) {
    Win_Chat_ShowSystemMessageId(5000254);
    return false;
  }
  e.item = item;
  // The id goes to the place the entry is about to take, so it has to be written before the count
  // goes up.
  std::memcpy(g_stall.ids[mode][l.count], item->raw + carried::kIdLow, 8);
  l.entries[l.count++] = e;
  StallRecomputeTotal(l);
  return true;
}

void Win_Stall_RemoveEntry(std::int32_t index) {
  const std::int32_t mode = g_stall.mode;
  StallList& l = g_stall.lists[mode];
  if (index < 0 || index >= l.count) return;
  // Entries and ids move up side by side: removing index 1 of 4 puts 2 at 1 and 3 at 2, and the
  // freed last place is then cleared.
  for (std::int32_t i = index; i + 1 < l.count; ++i) {
    l.entries[i] = l.entries[i + 1];
    if (i + 1 < kStallPlaces) std::memcpy(g_stall.ids[mode][i], g_stall.ids[mode][i + 1], 8);
  }
  --l.count;
  l.entries[l.count] = StallEntry{};
  if (l.count < kStallPlaces) std::memset(g_stall.ids[mode][l.count], 0, 8);
  StallRecomputeTotal(l);
}

// Returns the first rule broken, so the order of the tests decides which text the player reads:
// the sell list first, then the buy list. The rebuilds leave only entries whose item is in the
// bag.
std::int32_t Win_Stall_CheckLists() {
  Win_Stall_RebuildList(0);
  Win_Stall_RebuildList(1);
  const StallList& sell = g_stall.lists[0];
  const StallList& buy = g_stall.lists[1];
  if (sell.count == 0 && buy.count == 0) return 20343;
  for (std::int32_t i = 0; i < sell.count; ++i) {
    const StallEntry& e = sell.entries[i];
    if (e.price == 0) return 20341;
    if (e.price > kStallPriceCap) return 20639;
    // The cast turns quantities from 2147483648 upwards into negative numbers, so they are refused
    // together with 0.
    if (static_cast<std::int32_t>(e.quantity) <= 0) return 20342;
    if (const std::int32_t text = StallSellRefusal(e.item); text != 0) return text;
  }
  const std::int64_t money = World_GetPlayerMoney();
  // Each price can pass and the sum still fail: 1000 pieces at 2000000 make 2000000000, above the
  // cap of 1500000000.
  if (sell.total > static_cast<std::uint64_t>(kStallPriceCap)) return 20640;
  // The player's money has to stay within its cap even if everything on the stall is sold.
  if (static_cast<std::uint64_t>(money) + sell.total > static_cast<std::uint64_t>(kTradeMoneyCap)) return 20140;
  for (std::int32_t i = 0; i < buy.count; ++i) {
    const StallEntry& e = buy.entries[i];
    if (e.price == 0) return 20341;
    if (e.price > kStallPriceCap) return 20639;
    if (static_cast<std::int32_t>(e.quantity) <= 0 || e.quantity > kStallBuyQuantityCap) return 5000252;
    if (StallBuyRefused(e.item)) return 5000254;
  }
  if (buy.total > static_cast<std::uint64_t>(kStallPriceCap)) return 5000253;
  // All wanted goods have to be payable from the money in hand: 10 pieces at 5000 need 50000, and
  // exactly 50000 is enough.
  if (buy.total > static_cast<std::uint64_t>(money)) return 5000258;
  return 0;
}

bool Win_Stall_Publish() {
  if (const std::int32_t text = Win_Stall_CheckLists(); text != 0) {
    Win_Chat_ShowSystemMessageId(text);
    return false;
  }
  // Asked last, so an attempt that fails the checks never reaches the throttle.
  if (!g_stall.publish.Ready()) return false;
  StallSend();
  return true;
}

// The lists and the title are kept, so opening menu 41 again shows the same stall.
void Win_Stall_CloseOwn() {
  StallSendOwnId(kMsgStallClose);
  Win_Stall_EndState();
  Menu_Close(MenuId_StallSetup);
}

void Win_Stall_CloseRunning() {
  StallSendOwnId(kMsgStallCloseRunning);
  Win_Stall_EndState();
  g_stall.totals[0] = g_stall.totals[1] = 0;
  Win_StallBuy_ClearGoods();
  Menu_Close(MenuId_StallView);
}

// A single step can go from state 0 through set-up to a running stall. While another stall is
// visited, state 3, the lists are checked but nothing is sent or closed.
void Win_Stall_AutoOpen() {
  if (g_stall.state == 2) return;
  if (g_stall.state == 0) StallBegin();
  const std::int32_t text = Win_Stall_CheckLists();
  if (text != 0) Win_Chat_ShowSystemMessageId(text);
  if (text == 0 && g_stall.state == 1 && g_stall.publish.Ready()) {
    StallSend();
    g_stall.retries = 0;
    return;
  }
  // Reached when the checks failed, the throttle was not ready or the state was not 1. The first
  // such step leaves 1 and simply waits for the next; the second makes 2 and gives up.
  ++g_stall.retries;
  if (g_stall.state == 1 && g_stall.retries > 1) {
    // Two failing steps: the assistant's option goes off, so it stops trying until it is set
    // again (then with two fresh tries).
    g_stall.retries = 0;
    g_UpperHooks.assistClearOptionBits(kAutoStallOption);
    Win_Stall_CloseOwn();
    static const std::string line = os::Big5("擺攤錯誤中斷擺攤請檢查物品價格或是否有物品販賣收購！");
    Win_Chat_ShowSystemMessage(line.c_str());
  }
}

void Win_Stall_ResetAutoStall() {
  const bool automatic = Win_Stall_AutoRunning();
  g_stall.state = 0;
  // Without the automatic stall only the state is reset, and the player's lists and title last
  // into the next scene.
  if (!automatic) return;
  g_stall.totals[0] = g_stall.totals[1] = 0;
  g_stall.title[0] = '\0';
  g_stall.lists[0] = StallList{};
  g_stall.lists[1] = StallList{};
  // Cleared with the lists, as an id without its entry would break the pairing of the two.
  std::memset(g_stall.ids, 0, sizeof g_stall.ids);
  Win_StallBuy_ClearGoods();
}

void Win_Stall_ClearAfterServerClose() {
  g_stall.totals[0] = g_stall.totals[1] = 0;
  Win_StallBuy_ClearGoods();
}

std::int32_t Win_Stall_ClampEditNumber(TradeAmount* edit, std::int64_t value, std::int64_t maximum) {
  if (edit == nullptr || maximum < 0) return 0;
  const std::int64_t result = value <= 0 ? 0 : std::min(value, maximum);
  // A leading zero also causes a rewrite: "007" becomes "7". A typed 80 with a maximum of 50
  // becomes "50", and anything at or below 0 is shown as "0".
  if (edit->text[0] == '0' || edit->Value() != result || value <= 0 || value > maximum) {
    std::snprintf(edit->text, sizeof edit->text, "%u", static_cast<std::uint32_t>(result));
  }
  return static_cast<std::int32_t>(result);
}

// ---- windows ----

void* Win_StallSetup_Open(void*) {
  // Title and list have to be ready before the window is built, because Build copies the title and
  // takes the row count from the list.
  StallDefaultTitle();
  StallBegin();
  return StallOpenOn(std::make_unique<StallSetupWindow>(), 45, 45, "Shape\\Menu\\010base2.SHP");
}

void* Win_StallView_Open(void*) {
  // The state is left alone: StallSend has already set it to 2, and the window may be opened again
  // while the stall runs.
  App_SetStateFlags(kStallStateFlag);
  return StallOpenOn(std::make_unique<StallViewWindow>(), -15, 45, "Shape\\Menu\\010Base3.SHP");
}

void Win_StallView_Refresh() {
  // Does nothing when menu 42 is not open; its Build reads the current counts the next time it
  // opens.
  if (auto* v = dynamic_cast<StallViewWindow*>(Trade_GetWindow(Menu_Get(MenuId_StallView)))) v->Refresh();
}

void Win_Stall_ResetOwnState() { g_stall = StallModule{}; }
