// The item mall window, menu 1 (see mall_window.h): the score shop (mode 1, Alt+U) and the item
// mall (mode 0, Alt+I with server option flag 1): tabs, categories, the paged catalogue, the
// wish lists, buying for oneself or as a gift through the name box, the bag, the storage box and
// the information page.

#include "client/windows/trade/mall_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/set_tables.h"
#include "client/tables/state.h"
#include "client/shell/input_state.h"
#include "client/windows/trade/mall_draw.h"
#include "client/windows/trade/mall_state.h"
#include "client/windows/trade/name_box.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/text_helpers.h"
#include "engine/objects/scene_object.h"
#include "engine/draw/draw_command.h"
#include "engine/resource/draw_requests.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs the mall window from opening to purchase. Win_Mall_Open fixes the mode, Build creates the
// controls once, and the first frame picks the starting tab. After that ShowTab is the centre: it
// fills `rows`, resets page and selection, and moves controls on or off the screen, while the cell
// callbacks turn a cell number into a row through `page`. Buying goes through a message box or the
// name box, whose answers arrive in free functions that look the window up again and cope with its
// absence. Goods in the storage box are requested here, but their entries are not edited.
constexpr std::int32_t kMallClose = 4, kMallRefresh = 21, kMallBuy = 31, kMallGift = 32, kMallWishAdd = 33,
                       kMallWishDrop = 34, kMallPrev = 41, kMallNext = 42, kMallInfoPrev = 541, kMallInfoNext = 542,
                       kMallCategoryFirst = 0x9800, kMallCategoryButtons = 7;
constexpr std::int32_t kMallListId = 1, kMallBagId = 2, kMallStoreId = 3;
// Controls are hidden by adding 10000 to their x instead of being destroyed, so Find still returns
// them and a later ShowTab can bring them back.
constexpr std::int32_t kMallCell = 34, kMallPitch = 36, kMallBagColumns = 5, kMallOffScreen = 10000;
constexpr std::int32_t kMallInfoBytes = 10240, kMallInfoColumns = 82, kMallInfoPages = 3;
// Drag source number that tells goods lifted from the storage box from items dragged out of other
// places.
constexpr std::int32_t kMallStorageDrag = 10;
constexpr std::int32_t kTextNoSelection = 20868, kTextScoreShort = 24505, kTextPointsShort = 20858,
                       kTextAskBuy = 20854, kTextLotLimit = 5000097, kTextGiftPrompt = 20859, kTextBagFull = 20685;
constexpr TradeCaption kMallCaptions[] = {
    {kMallBuy, 20850}, {kMallGift, 20851}, {kMallWishAdd, 20852}, {kMallWishDrop, 20853}, {kMallRefresh, 20847}};

constexpr TradeCaption kMallDrawCaptions[] = {{kMallDrawOne1, 5005359}, {kMallDrawTen1, 5005361},
                                             {kMallDrawOne2, 5005360}, {kMallDrawTen2, 5005362},
                                             {kMallDrawBack, 20392}};
// Two sets of buttons share the same panel area. `result` is compared with the current view to
// decide which set stands on the screen.
struct MallDrawButton {
  std::int32_t id, x, y;
  const char* shape;
  bool result;  // on the result panel
};
constexpr MallDrawButton kMallDrawButtons[] = {
    {kMallDrawRules1, 346, 96, "Shape\\Menu\\005oh_11.SHP", false}, {kMallDrawRules2, 666, 96, "Shape\\Menu\\005oh_11.SHP", false},
    {kMallDrawOne1, 131, 457, "Shape\\Menu\\Btn02_1.SHP", false},  {kMallDrawTen1, 243, 457, "Shape\\Menu\\Btn02_1.SHP", false},
    {kMallDrawOne2, 442, 457, "Shape\\Menu\\Btn02_1.SHP", false},  {kMallDrawTen2, 595, 457, "Shape\\Menu\\Btn02_1.SHP", false},
    {kMallDrawBack, 554, 459, "Shape\\Menu\\Btn02_1.SHP", true},   {kMallDrawRepeat, 408, 459, "Shape\\Menu\\Btn02_1.SHP", true}};

// `button` is the element id, `type` the number that ShowTab and the category functions work with.
// The rows below run in order of x with types 0 to 7, which lets Draw find the highlight shape as
// `sel + tab`.
struct MallTab {
  std::int32_t button, x, type, label;
};
constexpr MallTab kMallTabs[] = {{18, 30, 0, 5005418}, {17, 148, 1, 21240}, {11, 266, 2, 20843},
                                 {12, 384, 3, 20842},  {13, 502, 4, 21241}, {14, 620, 5, 21242},
                                 {16, 738, 6, 20846},  {15, 856, 7, 20845}};

// The information page survives the window.
std::int32_t g_mallInfoPage = 1;

// Turns a missing text into an empty string, so the result can go straight into a format call.
const char* MallText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// `page` counts from 1 and is 0 for an empty list. `selectedRow` is an index into `rows` across
// all pages, not a cell on the current page, and `selectedCode` is the entry code at that row;
// both are -1 when nothing is chosen.
struct MallWindow : TradeWindow {
  std::int32_t mode = 0;
  std::int32_t tab = -1, value = 0;
  // Eight slots more than the builder's ceiling of 5000 entries. ShowTab passes the size as the
  // capacity, so the vector must keep its full length; `rowCount` says how much of it is in use.
  std::vector<std::int32_t> rows = std::vector<std::int32_t>(5008, 0);
  std::int32_t rowCount = 0, page = 0, pages = 0, selectedCode = -1, selectedRow = -1;
  ListOptionRecord* list = nullptr;
  SceneObject* listCells[kMallRowsPerPage] = {};
  ListOptionRecord* storage = nullptr;
  TradeList bag;
  TradeBagGrid grid;
  std::unique_ptr<char[]> info = std::make_unique<char[]>(kMallInfoBytes);
  bool shown = false;

  explicit MallWindow(std::int32_t m) : mode(m) {}

  // Both -1 (nothing chosen) and 0 (a padding row) count as no selection. The record is looked up
  // on each call, so nothing holds on to a catalogue pointer between events.
  const ModeShopRecord* Selected() const { return selectedCode > 0 ? Win_Mall_Entry(mode, selectedCode) : nullptr; }

  // Creates the controls of both visible and hidden tabs at once; which of them can be seen is
  // settled later by ShowTab. The two modes get different sets, so code that looks up a control
  // must accept that it is absent.
  void Build(WindowRef& w) override {
    Trade_AddPressedButton(w, 994, 40, kMallClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    for (const MallTab& t : kMallTabs)
      w.Add({.x = t.x, .y = 43, .width = 117, .height = 28, .id = t.button, .soundId = 4, .textId = t.label,
             .colour = t.button == 17 ? 2u : 9u});
    // The ids run on from kMallCategoryFirst, because OnPressed gets the button's index back by
    // subtracting it.
    for (std::int32_t i = 0; i < kMallCategoryButtons; ++i)
      Trade_AddPressedButton(w, 60 + 93 * i, 85, kMallCategoryFirst + i, {}, "Shape\\Menu\\Btn04_1.SHP");
    // The catalogue: eight cells of 309 x 71 in two columns, one page at a time.
    list = Menu_CreateListData(kMallListId, nullptr, nullptr, 0, &Menu_DriverCellCallback);
    // Cell 5 lands in column 1, row 2: x = 65 + 326 = 391, y = 136 + 94 * 2 = 324. ShowTab repeats
    // this sum when it moves the cells, so both places must change together.
    for (std::int32_t i = 0; i < kMallRowsPerPage; ++i)
      listCells[i] = Menu_AddListCell(w.object(), list, 309, 71, -1, 65 + 326 * (i % 2), 136 + 94 * (i / 2));
    // In mode 0 the gift button takes x 592 and buying moves left to 528; without a gift button
    // buying stands at 592 itself.
    Trade_AddPressedButton(w, mode == 0 ? 528 : 592, 515, kMallBuy, kMallCaptions);
    if (mode == 0) Trade_AddPressedButton(w, 592, 515, kMallGift, kMallCaptions);
    Trade_AddPressedButton(w, 656, 515, kMallWishAdd, kMallCaptions);
    // Shares its place with the add button, so it starts off the screen. ShowTab brings it in for
    // the wish-list tab and moves the add button out.
    Trade_AddPressedButton(w, 656 + kMallOffScreen, 515, kMallWishDrop, kMallCaptions);
    if (mode == 0)
      for (const MallDrawButton& b : kMallDrawButtons)
        Trade_AddPressedButton(w, b.x + kMallOffScreen, b.y, b.id, kMallDrawCaptions, b.shape);
    Trade_AddPressedButton(w, 327, 520, kMallPrev, {}, "Shape\\Menu\\Btn09_1.SHP");
    Trade_AddPressedButton(w, 421, 520, kMallNext, {}, "Shape\\Menu\\Btn10_1.SHP");
    // The bag: five columns, ten rows in the score shop, six in the item mall.
    grid.Fit(State_GetBagSlots(World_GetOwnCharacter()), kMallBagColumns, mode == 1 ? 50 : 30);
    bag.Build(w, kMallBagId, 755, 125, kMallBagColumns, mode == 1 ? 10 : 6, kMallPitch, kMallPitch, grid.rows);
    if (mode == 1) {
      Trade_AddPressedButton(w, 577 + kMallOffScreen, 520, kMallInfoPrev, {}, "Shape\\Menu\\Btn09_1.SHP");
      Trade_AddPressedButton(w, 671 + kMallOffScreen, 520, kMallInfoNext, {}, "Shape\\Menu\\Btn10_1.SHP");
      // The score shop stops here: `storage` stays null and neither of the opening messages below
      // is sent.
      return;
    }
    storage = Menu_CreateListData(kMallStoreId, nullptr, nullptr, 0, &Menu_DriverCellCallback);
    // Two rows of five cells give the ten of kMallStorageSlots. DrawStorageCell relies on five
    // columns when it works out a cell's position.
    Menu_AddGridCells(w.object(), storage, 2, 5, 762, 425, kMallCell, kMallCell, kMallPitch, kMallPitch);
    Menu_SetListRows(storage, kMallStorageSlots, nullptr, nullptr, nullptr);
    Trade_AddPressedButton(w, 882, 506, kMallRefresh, kMallCaptions);
    Win_Mall_SendOpen(kMsgMallOpen);
    // The storage is asked for once, and reopening the mall does not ask again until
    // Win_Mall_ResetState clears the flag. The refresh button sends the same request without
    // looking at the flag.
    if (!Win_Mall_StorageRequested()) {
      Win_Mall_SendOpen(kMsgMallSessionInit);
      Win_Mall_SetStorageRequested();
    }
  }

  void Place(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y) {
    if (SceneObject* c = w.Find(id)) Menu_SetElementPos(c, x, y);
  }

  void ShowPage() {
    const std::int32_t first = (page - 1) * kMallRowsPerPage;
    // Page 0 needs its own case: `first` would be -8, and clamping 0 + 8 would switch on all eight
    // cells of an empty list. Three rows on page 1 give three cells.
    const std::int32_t shown = page > 0 ? std::clamp(rowCount - first, 0, kMallRowsPerPage) : 0;
    if (list != nullptr) Menu_SetListRows(list, shown, nullptr, nullptr, nullptr);
  }

  // Serves both to change tab or category and to rebuild a list after it changed. It drops the
  // page and the selection, so a caller that wants to keep them must save them first and set them
  // again afterwards.
  void ShowTab(WindowRef& w, std::int32_t type, std::int32_t v) {
    tab = type;
    value = v;
    for (std::int32_t i = 0; i < kMallCategoryButtons; ++i) {
      // The category value of button `i`. Zero means that this tab has no such button, so it is
      // moved away and keeps its old caption.
      const std::int32_t table = Win_Mall_CategoryValue(type, i);
      Place(w, kMallCategoryFirst + i, 60 + 93 * i + (table == 0 ? kMallOffScreen : 0), 85);
      // Each tab names its own categories on the same seven buttons.
      if (SceneObject* b = w.Find(kMallCategoryFirst + i); b != nullptr && table != 0)
        Menu_SetCaption(b, MallText(Win_Mall_CategoryLabel(type, i)), 1, 9);
    }
    rowCount = Win_Mall_BuildRows(mode, type, v, rows.data(), static_cast<std::int32_t>(rows.size()));
    pages = Win_Mall_PageCount(rowCount);
    // Gives page 1 when there is something to list and 0 when there is not, which is the value
    // ShowPage expects for an empty list.
    page = std::min(1, pages);
    selectedCode = selectedRow = -1;
    ShowPage();
    const bool listed = type >= 1 && type <= 6;
    // The list's cells leave the screen with the list, so that they take no clicks meant for the
    // card draw's buttons over the same place.
    for (std::int32_t i = 0; i < kMallRowsPerPage; ++i)
      if (listCells[i] != nullptr)
        Menu_SetElementPos(listCells[i], 65 + 326 * (i % 2) + (listed ? 0 : kMallOffScreen), 136 + 94 * (i / 2));
    // The gift button does not exist in mode 1, hence the null check. Buying stands at a different
    // x in each mode, so the loop works from the present position instead of a fixed one.
    for (std::int32_t id : {kMallBuy, kMallGift, kMallPrev, kMallNext}) {
      SceneObject* c = w.Find(id);
      if (c == nullptr) continue;
      // The remainder takes off an earlier shift before a new one is added. A button at 592 moves
      // to 10592, and a second call for an unlisted tab starts from 592 again instead of going on
      // to 20592.
      const std::int32_t x = Menu_GetX(c) % kMallOffScreen;
      Menu_SetElementPos(c, x + (listed ? 0 : kMallOffScreen), Menu_GetY(c));
    }
    PlaceDrawButtons(w);
    // Adding makes no sense on the wish list itself (type 6), so at most one of the two buttons
    // stands at x 656.
    Place(w, kMallWishAdd, 656 + (listed && type != 6 ? 0 : kMallOffScreen), 515);
    Place(w, kMallWishDrop, 656 + (type == 6 ? 0 : kMallOffScreen), 515);
    if (mode == 1) {
      const bool info = type == 0 || type == 7;
      Place(w, kMallInfoPrev, 577 + (info ? 0 : kMallOffScreen), 520);
      Place(w, kMallInfoNext, 671 + (info ? 0 : kMallOffScreen), 520);
    }
  }

  // The card draw's panels show on tab 0: the pools' buttons or the result panel's.
  void PlaceDrawButtons(WindowRef& w) {
    if (mode != 0) return;
    // A button is on the screen when tab 0 is open and its `result` flag agrees with the view. In
    // view 1 the back and repeat buttons come to x 554 and 408 while the six pool buttons are
    // moved off.
    const bool result = Win_MallDraw_View() == 1;
    for (const MallDrawButton& b : kMallDrawButtons)
      Place(w, b.id, b.x + (tab == 0 && b.result == result ? 0 : kMallOffScreen), b.y);
  }

  // On another tab ShowTab does the whole change and places the draw buttons itself. On tab 0 just
  // the buttons have to follow the view.
  void ShowDraw(WindowRef& w) {
    if (tab != 0) ShowTab(w, 0, 0);
    else PlaceDrawButtons(w);
  }

  // Wraps the text once into `info`, from which Draw paints each frame, so it must run again
  // whenever g_mallInfoPage changes. Mode 0 has a single text, mode 1 one for each of its three
  // pages.
  void WrapInfo() {
    const std::int32_t id = mode == 0 ? 20848 : g_mallInfoPage == 1 ? 24502 : g_mallInfoPage == 2 ? 5000004 : 5000005;
    info[0] = '\0';
    Win_Util_WrapText(info.get(), MallText(id), kMallInfoColumns, kMallInfoBytes, 0);
  }

  void OnFrame(WindowRef& w) override {
    // Runs once, after Build, because ShowTab moves controls that must already exist. The window
    // starts on tab 1 with value 0, so no category is highlighted.
    if (!shown) {
      shown = true;
      WrapInfo();
      ShowTab(w, 1, 0);
    }
    bag.Wheel(w);
  }

  // The second button over the storage box takes goods out instead of closing the mall.
  bool OnKey(WindowRef& w) override {
    // Esc on the draw's result panel goes back to the pools.
    if (mode == 0 && tab == 0 && Win_MallDraw_View() == 1 && Menu_TakeEscKey()) {
      // The view must change before the buttons are placed, since PlaceDrawButtons reads it.
      Win_MallDraw_SetView(0);
      PlaceDrawButtons(w);
      return true;
    }
    // The box encloses the storage grid with a small margin: the cells run from x 762 to 762 + 4 *
    // 36 + 34 = 940, the box from 758 to 942. Moving the grid means moving this box too.
    return mode == 0 && Menu_IsMouseInRect(w.x() + 758, w.y() + 423, 184, 75);
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallMenuBG.SHP", 0, 0, 0);
    w.Text(MallText(mode == 1 ? 24501 : 20839), 387, 10, 247, 23);
    // `tab` is -1 until the first OnFrame has run. Without the test the sum below would name the
    // shape before the first highlight.
    if (tab >= 0) {
      const ShapeId sel = Shape_LookupName("Shape\\Menu\\itemMallSel8_1.SHP");
      if (sel >= 0) Menu_DrawShape(o, sel + tab, 29, 43, 0, 0, 0, 100, 100);
    }
    // The chosen category's button shows its second frame.
    const ShapeId button = Shape_LookupName("Shape\\Menu\\Btn04_1.SHP");
    // Value 0 means that no category is chosen, but it is also what an absent button returns.
    // Without the first test a tab opened with 0 would draw a highlight at each empty place.
    for (std::int32_t i = 0; i < kMallCategoryButtons && button >= 0; ++i)
      if (value != 0 && value == Win_Mall_CategoryValue(tab, i)) Menu_DrawShape(o, button + 1, 60 + 93 * i, 85, 0, 0, 0, 100, 100);
    if (tab == 7) {
      Menu_DrawText(o, info.get(), 60, 75, 656, 480, 1, 0x20000000u, 9, 0, kAlignLeft, kAlignTop, 16);
      if (mode == 1) {
        char pageBox[16];
        std::snprintf(pageBox, sizeof pageBox, "%d/%d", g_mallInfoPage, kMallInfoPages);
        w.Text(pageBox, 600, 520, 60, 17, 1, 1);
      }
    }
    if (tab == 0 && mode == 0) {
      if (Win_MallDraw_View() == 1) Win_MallDraw_DrawResult(o);
      else Win_MallDraw_DrawPools(o);
    }
    DrawBagPanel(w);
    if (tab >= 1 && tab <= 6) DrawListPanel(w);
  }

  void DrawBagPanel(WindowRef& w) {
    SceneObject* o = w.object();
    // The score shop has no storage below the bag: its panel stretches down over the bag grid's
    // longer rows (half as high again).
    const ShapeId panel = Shape_LookupName("Shape\\Menu\\itemMallBG.SHP");
    // The zoom factors are fixed point with 0x10000 as 1, so 0x18000 is 1.5 times the height. This
    // call takes screen coordinates, hence the added window position, while Menu_DrawShapeFile
    // takes offsets within the window. If the shape is not found, the unscaled call is used.
    if (mode == 1 && panel >= 0)
      Gfx_DrawShapeZoomed(kDrawZoom, o->x + 726, o->y + 85, panel, o->plane, 0, 0, 0x10000, 0x18000);
    else
      Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallBG.SHP", 726, 85, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 774, 93, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%s %d/%d", MallText(20110), World_CountBagUsed(), grid.usable);
    w.Text(text, 774, 93, 152, 25, 1, 1);
    if (mode == 1) return;
    Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallBG2.SHP", 726, 385, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 774, 393, 0);
    w.Text(MallText(20840), 774, 393, 152, 25, 1, 1);
  }

  // Lays out one balance line from its left edge: icon, label, then a field at x + 130 with the
  // amount aligned to its right. The caller needs to choose just x and y.
  void Balance(WindowRef& w, const char* icon, std::int32_t label, std::int32_t x, std::int32_t y,
               std::int64_t amount) {
    SceneObject* o = w.object();
    Menu_DrawShapeFile(o, icon, x, y, 0);
    w.Text(MallText(label), x + 26, y + 2, 100, 17, 1, 1, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011edit.SHP", x + 130, y, 0);
    char text[32];
    Trade_FormatMoney(amount, text, sizeof text);
    w.Text(text, x + 140, y + 3, 76, 17, 1, 1, kAlignRight);
  }

  void DrawListPanel(WindowRef& w) {
    SceneObject* o = w.object();
    // The frames are drawn for all eight places, even where the page has fewer entries. They use
    // the same steps of 326 and 94 as the list cells, which sit 5 to the right and 6 below.
    for (std::int32_t r = 0; r < 4; ++r)
      for (std::int32_t c = 0; c < 2; ++c) Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallList.SHP", 60 + 326 * c, 130 + 94 * r, 0);
    if (mode == 1) {
      Balance(w, "Shape\\Menu\\ScoreGoldIcon.SHP", 24503, 58, 508, Win_Mall_ScoreBalance(1));
      Balance(w, "Shape\\Menu\\ScoreGoldIcon2.SHP", 24504, 58, 531, Win_Mall_ScoreBalance(2));
    } else {
      Win_Mall_DrawPoints(o);
    }
    Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallEditBG.SHP", 350, 518, 0);
    char pageBox[24];
    std::snprintf(pageBox, sizeof pageBox, "%d/%d", page, pages);
    w.Text(pageBox, 350, 520, 66, 17, 1, 1);
  }

  // `value` here is the cell's number, not the member of that name holding the category. In the
  // catalogue it counts from the top of the page; in the bag and the storage box it is used
  // directly as the slot.
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t value) override {
    if (listId == kMallListId) DrawEntry(cell, value);
    else if (listId == kMallBagId) DrawBagCell(cell, value);
    else if (listId == kMallStoreId) DrawStorageCell(cell, value);
  }

  void DrawEntry(SceneObject* cell, std::int32_t slot) {
    // Slot 2 on page 3 is row 2 * 8 + 2 = 18. On page 0 the result is negative, which the next
    // test turns away.
    const std::int32_t row = (page - 1) * kMallRowsPerPage + slot;
    if (row < 0 || row >= rowCount) return;
    const ModeShopRecord* r = Win_Mall_Entry(mode, rows[static_cast<std::size_t>(row)]);
    if (r == nullptr) return;
    const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
    // The highlight follows the row, and turning the page leaves the selection alone. A chosen
    // entry can therefore be out of sight and still be the one that the buy button acts on.
    if (row == selectedRow) Menu_FillBox(x + 80, y, x + 308, y + 70, plane, Win_Util_PulseColour());
    char file[40];
    std::snprintf(file, sizeof file, "Shape\\Item\\Big\\%04d.SHP", r->itemId);
    // A result of 0 is taken to mean that the large picture was not drawn; the ordinary item icon
    // then stands in its place.
    if (Menu_DrawShapeFile(cell, file, 0, 0, 0) == 0) {
      const CarriedItem item = ItemText_MakeCodeItem(r->itemId, r->itemNumber);
      ItemText_DrawItemIcon(&item, x + 20, y + 18, plane);
    }
    static const char* const kBadges[3] = {"Shape\\Menu\\itemMallNew.shp", "Shape\\Menu\\itemMallCheap.shp",
                                           "Shape\\Menu\\itemMallSuggest.shp"};
    // Bits 0 to 2 of `itemAttr` each switch on one badge: 5 draws the first and the third. They
    // share one position, so a later badge is painted over an earlier one.
    for (std::int32_t b = 0; b < 3; ++b)
      if (r->itemAttr & (1u << b)) Menu_DrawShapeFile(cell, kBadges[b], 0, 0, 0);
    // The list keeps its last hot cell while the pointer is over the window's other parts (the
    // tab row above the catalogue): only the pointer on the cell itself counts.
    const bool hover = Menu_IsCellPressed(cell) != 0 && Menu_IsMouseInRect(x, y, 309, 71);
    const std::uint32_t colour = hover ? 5 : 1;  // light on the dark cell frame
    const char* name = MallText(Tbl_GetItemNameId(r->itemId));
    char text[96];
    if (r->itemNumber >= 2) Text_FormatSafe(text, sizeof text, "%s(%d)", {name, static_cast<std::int32_t>(r->itemNumber)});
    else Text_FormatSafe(text, sizeof text, "%s", {name});
    Menu_DrawText(cell, text, 90, 0, 215, 20, 1, 0, colour, 0, kAlignLeft, 0, 16);
    // A quota of -1 means that the entry has none and is paid from balance 1; others are paid from
    // balance 2. Buy makes the same choice, so the icon and the balance that is checked must
    // change together.
    const char* icon = mode == 0 ? "Shape\\Menu\\itemMallGoldIcon2.SHP"
                       : r->itemQuota == -1 ? "Shape\\Menu\\ScoreGoldIcon.SHP"
                                            : "Shape\\Menu\\ScoreGoldIcon2.SHP";
    Menu_DrawShapeFile(cell, icon, 90, 44, 0);
    Trade_FormatMoney(r->cost, text, sizeof text);
    Menu_DrawText(cell, text, 115, 46, 110, 18, 1, 0, colour, 0, kAlignLeft, 0, 16);
    if (mode == 1 && r->itemQuota != -1) {
      if (r->itemQuota == 0) Menu_DrawText(cell, MallText(21307), 230, 45, 78, 18, 1, 0, 2, 0, kAlignLeft, 0, 16);
      else {
        Text_FormatSafe(text, sizeof text, "%s %d", {MallText(24185), r->itemQuota});
        Menu_DrawText(cell, text, 230, 45, 78, 18, 1, 0, colour, 0, kAlignLeft, 0, 16);
      }
    }
    if (hover) ItemText_ShowItemCodeTip(x + 309, y, 71, r->itemId, r->itemNumber);
  }

  void DrawBagCell(SceneObject* cell, std::int32_t slot) {
    if (grid.Locked(slot)) {
      Menu_DrawShapeFile(cell, "Shape\\Menu\\x.SHP", 0, 0, 0);
      return;
    }
    const CarriedItem* item = World_GetBagSlot(slot);
    Win_Mall_DrawItemIcon(item, cell->x, cell->y, cell->plane);
    if (Menu_IsCellPressed(cell) == 0) return;
    const bool empty = World_GetItemIdAt(kContainerBag, slot) == 0;
    // The cell is tinted as fitting when nothing is dragged, or when storage goods are held over
    // an empty slot. Other drags get the refused tint, in line with OnCell, which accepts no other
    // drop here.
    const bool dropFits = Hud_GetDragKind() == 0 || (StorageDragged() && empty);
    Trade_TintCell(cell, kMallCell, kMallCell, dropFits ? kTradeTintFits : kTradeTintRefused);
    if (!empty) Trade_ShowCellTip(cell, item);
  }

  void DrawStorageCell(SceneObject* cell, std::int32_t index) {
    const MallStorageEntry* e = Win_Mall_StorageEntry(index);
    if (e == nullptr || e->item == 0) return;
    const CarriedItem item = ItemText_MakeCodeItem(e->item, e->count);
    Win_Mall_DrawItemIcon(&item, cell->x, cell->y, cell->plane);
    // Pulses the slot from which the goods now being dragged were lifted.
    if (Hud_IsDragMatch(kDragItem, kMallStorageDrag, index, e->item))
      Trade_TintCell(cell, kMallCell, kMallCell, Win_Util_PulseColour());
    if (Menu_IsCellPressed(cell) == 0) return;
    Trade_TintCell(cell, kMallCell, kMallCell, kTradeTintFits);
    if (e->sender[0] != '\0') {
      char line[64];
      Text_FormatSafe(line, sizeof line, MallText(20860), {e->sender});
      // Under the storage grid, left of its button, not over the cell above: the line is wider than a
      // cell and would otherwise cross the neighbouring goods.
      const std::int32_t col = index % 5, row = index / 5;
      // Text positions are relative to the cell, so the cell's column and row are subtracted
      // again. Index 7 (column 2, row 1) gives 834 - 100 = 734 and 461 + 38 = 499, and index 0
      // gives the same point: 762 - 28 and 425 + 74.
      Menu_DrawText(cell, line, -28 - col * kMallPitch, 2 * kMallPitch + 2 - row * kMallPitch, 144, 18, 1, 0, 1, 0,
                    kAlignCentre, 0, 16);
    }
    ItemText_ShowItemCodeTip(cell->x + 17, cell->y, 34, e->item, e->count);
  }

  static bool StorageDragged() {
    // The kind alone is not enough, since an item drag can start elsewhere; the source has to be
    // the storage box as well.
    return Hud_GetDragKind() == static_cast<std::int32_t>(kDragItem) && Hud_GetDragSource() == kMallStorageDrag;
  }

  void OnCell(WindowRef&, std::int32_t listId, std::int32_t value, std::int32_t event) override {
    if (listId == kMallListId) {
      const std::int32_t row = (page - 1) * kMallRowsPerPage + value;
      // A padding row has code 0 and cannot be selected, so a click on it leaves the earlier
      // choice as it was.
      if (event != ElementEvent_Click || row < 0 || row >= rowCount || rows[static_cast<std::size_t>(row)] == 0) return;
      selectedRow = row;
      selectedCode = rows[static_cast<std::size_t>(row)];
    } else if (listId == kMallStoreId) {
      const MallStorageEntry* e = Win_Mall_StorageEntry(value);
      if (e == nullptr || e->item == 0) return;
      // A new drag starts just when none is going on, so a click with something already held does
      // not replace it.
      if (event == ElementEvent_Click && Hud_GetDragKind() == 0) {
        Hud_BeginDrag(kDragItem, kMallStorageDrag, value, e->item, e->count);
      } else if (event == ElementEvent_RightClick) {
        // The right click skips the drag and asks for the goods to go to the first free bag slot.
        // A negative slot means that there is none, and nothing is sent.
        const std::int32_t slot = World_FindFreeBagSlot();
        if (slot < 0) Win_Chat_ShowSystemMessageId(kTextBagFull);
        else Win_Mall_SendStorageTake(e->storageId, slot);
      }
    } else if (listId == kMallBagId && event == ElementEvent_Click && StorageDragged()) {
      // A locked or occupied slot ends the drop early, before the drag is cleared, so the goods
      // stay on the pointer and can be dropped elsewhere.
      if (grid.Locked(value) || World_GetItemIdAt(kContainerBag, value) != 0) return;
      // The entry is read again from the slot where the drag began, because a storage message may
      // have changed or emptied it in the meantime. The drag is cleared even if nothing is left to
      // take.
      const MallStorageEntry* e = Win_Mall_StorageEntry(Hud_GetDragSlot());
      if (e != nullptr && e->item != 0) Win_Mall_SendStorageTake(e->storageId, value);
      Hud_ClearDrag();
    }
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    for (const MallTab& t : kMallTabs)
      if (id == t.button) {
        // Pressing the open tab does nothing, which keeps its page and selection. Buttons 11 to 14
        // (types 2 to 5) start on 100, every category; the others start on 0.
        if (t.type != tab) ShowTab(w, t.type, t.button >= 11 && t.button <= 14 ? 100 : 0);
        return;
      }
    if (id >= kMallCategoryFirst && id < kMallCategoryFirst + kMallCategoryButtons) {
      // Unlike a press on the open tab, pressing the category already chosen rebuilds the list and
      // goes back to page 1 with nothing selected.
      ShowTab(w, tab, Win_Mall_CategoryValue(tab, id - kMallCategoryFirst));
      return;
    }
    if (mode == 0 && OnDrawPressed(w, id)) return;
    switch (id) {
      case kMallClose:
      case 3:
        w.Close();
        return;
      case kMallRefresh:
        Win_Mall_SendOpen(kMsgMallSessionInit);
        return;
      case kMallBuy:
        Buy(w);
        return;
      case kMallGift:
        Gift(w);
        return;
      case kMallWishAdd:
        // Win_Mall_WishAdd returns the id of the text that tells how it went, so its result is
        // shown directly.
        if (selectedCode <= 0) Win_Chat_ShowSystemMessageId(kTextNoSelection);
        else Win_Chat_ShowSystemMessageId(Win_Mall_WishAdd(mode, static_cast<std::uint32_t>(selectedCode)));
        return;
      case kMallWishDrop:
        DropWish(w);
        return;
      case kMallPrev:
      case kMallNext:
        // With an empty list both page and pages are 0, and neither button does anything.
        if (id == kMallPrev ? page > 1 : page < pages) {
          page += id == kMallPrev ? -1 : 1;
          ShowPage();
        }
        return;
      case kMallInfoPrev:
      case kMallInfoNext:
        if (id == kMallInfoPrev ? g_mallInfoPage > 1 : g_mallInfoPage < kMallInfoPages) {
          g_mallInfoPage += id == kMallInfoPrev ? -1 : 1;
          WrapInfo();
        }
        return;
      default:
        return;
    }
  }

  // Returns whether the id belonged to the card draw; false lets OnPressed go on to its own
  // buttons.
  bool OnDrawPressed(WindowRef& w, std::int32_t id) {
    switch (id) {
      case kMallDrawRules1:
      case kMallDrawRules2:
        Win_MallDraw_ShowRules(id);
        return true;
      case kMallDrawOne1:
      case kMallDrawTen1:
      case kMallDrawOne2:
      case kMallDrawTen2:
        Win_MallDraw_Prepare(id);
        return true;
      case kMallDrawRepeat:
        Win_MallDraw_Repeat();
        return true;
      case kMallDrawBack:
        Win_MallDraw_SetView(0);
        PlaceDrawButtons(w);
        return true;
      default:
        return false;
    }
  }

  void Buy(WindowRef& w) {
    const ModeShopRecord* r = Selected();
    if (r == nullptr) {
      Win_Chat_ShowSystemMessageId(kTextNoSelection);
      return;
    }
    // Kind 5 is chosen for stackable goods of the item mall, the case in which Confirmed reads a
    // number from the box. Other purchases use kind 3, and no number is read for them.
    std::int32_t kind = 3;
    if (mode == 1) {
      if (Win_Mall_ScoreBalance(r->itemQuota == -1 ? 1 : 2) < r->cost) {
        Win_Chat_ShowSystemMessageId(kTextScoreShort);
        return;
      }
    } else {
      if (World_GetMallPoints() < r->cost) {
        Win_Chat_ShowSystemMessageId(kTextPointsShort);
        return;
      }
      if (Tbl_IsStackable(r->itemId)) kind = 5;
    }
    // Holds the mall's input while the box is open. Win_Mall_OnBuyAnswer releases it whichever
    // button is pressed.
    HoldInput(w);
    // The entry code travels in the context pointer, so the answer applies to the entry that was
    // asked about and does not depend on the selection at that time.
    Dlg_ShowMessage(kind, 1, MallText(kTextAskBuy), reinterpret_cast<void*>(static_cast<std::intptr_t>(r->code)),
                    &Win_Mall_OnBuyAnswer, MenuId_ItemMall);
  }

  void Gift(WindowRef& w) {
    const ModeShopRecord* r = Selected();
    if (r == nullptr) {
      Win_Chat_ShowSystemMessageId(kTextNoSelection);
      return;
    }
    if (World_GetMallPoints() < r->cost) {
      Win_Chat_ShowSystemMessageId(kTextPointsShort);
      return;
    }
    // The hold lasts until GiftName sees a cancel or has sent the request; its refusals keep both
    // the name box and the hold.
    HoldInput(w);
    // The name box is a menu shared with other uses. An open one is closed first, so that the new
    // one is opened with the mall's own callback; its prompt is set after that, once the box has
    // been opened.
    if (Menu_GetInstance(MenuId_NpcServiceAmount) != nullptr) Menu_Close(MenuId_NpcServiceAmount);
    Menu_Open(MenuId_NpcServiceAmount, reinterpret_cast<void*>(&Win_Mall_OnGiftName));
    Win_NpcSvc_SetAmountText(kTextGiftPrompt);
  }

  // Drops the selected row of the wish-list tab and keeps a neighbour selected.
  void DropWish(WindowRef& w) {
    if (selectedRow < 0) {
      Win_Chat_ShowSystemMessageId(kTextNoSelection);
      return;
    }
    RemoveSelectedWish(w);
  }

  void RemoveSelectedWish(WindowRef& w) {
    // On the wish-list tab the row is used directly as the wish slot, so it must lie within 0 to
    // 23.
    if (selectedRow < 0 || selectedRow >= kMallWishSlots) return;
    // Both are saved now because ShowTab resets them.
    const std::int32_t removed = selectedRow, keepPage = page;
    Win_Mall_WishRemoveAt(mode, removed);
    ShowTab(w, 6, 0);
    // An empty list has pages 0, and std::clamp below needs an upper bound of at least 1.
    if (rowCount == 0) return;
    // If rows 0 to 3 were filled and row 3 went, the choice falls on row 2: directly when the list
    // now ends there, or by the step back when a padding row with code 0 follows.
    std::int32_t next = std::min(removed, rowCount - 1);
    if (rows[static_cast<std::size_t>(next)] == 0 && next > 0) --next;
    selectedRow = next;
    selectedCode = rows[static_cast<std::size_t>(next)];
    // The page being viewed may have gone with its last entry, so the kept number is limited to
    // the pages that are left.
    page = std::clamp(keepPage, 1, pages);
    ShowPage();
  }

  // The confirmation's yes: the request for the selected entry (the box's number for stacking
  // goods of the item mall).
  void Confirmed(WindowRef& w, std::int32_t code) {
    const ModeShopRecord* r = Win_Mall_Entry(mode, code);
    if (r != nullptr) {
      if (mode == 1) {
        // The score shop sends the entry's item number as the quantity, while the item mall below
        // sends the number of lots.
        Win_Mall_SendBuyRequest(Win_Mall_MakeBuyRequest(1, *r, nullptr, r->itemNumber));
      } else if (World_GetMallPoints() >= r->cost) {
        // Goods that do not stack are bought as one lot. Text without a leading number gives 0
        // lots, for which nothing is sent.
        const std::uint16_t lots =
            Tbl_IsStackable(r->itemId) ? static_cast<std::uint16_t>(std::atoi(Dlg_GetMessageNumber())) : 1;
        // A limit of -1 means that the amount is allowed. With 100 items a lot, 100 lots would be
        // 10000 items, so the limit comes back as 9999 / 100 = 99 and is shown instead of sending
        // the request.
        if (const std::int32_t limit = Win_Mall_LotLimit(r->itemNumber, lots); limit >= 0) {
          char text[128];
          Text_FormatSafe(text, sizeof text, MallText(kTextLotLimit), {limit});
          Win_Chat_ShowSystemMessage(text);
        } else if (lots != 0) {
          Win_Mall_SendBuyRequest(Win_Mall_MakeBuyRequest(0, *r, nullptr, lots));
        }
      }
    }
    if (tab == 6) RemoveSelectedWish(w);
  }

  // The gift's recipient from the name box (1 OK, 2 cancel); non-zero closes the box.
  std::int32_t GiftName(WindowRef& w, const char* name, std::int32_t result) {
    if (result == 2) {
      ReleaseInput(w.object());
      return 1;
    }
    if (result != 1) return 0;
    const ModeShopRecord* r = Selected();
    // Selection and points are checked again, as either may have changed while the name was typed.
    // Returning 0 leaves the box open for another try.
    if (r == nullptr || World_GetMallPoints() < r->cost) {
      Win_Chat_ShowSystemMessageId(kTextPointsShort);
      return 0;
    }
    if (name == nullptr || name[0] == '\0') {
      Win_Chat_ShowSystemMessageId(kTextGiftPrompt);
      return 0;
    }
    // A gift is one lot, whatever the goods; the name box supplies no number.
    Win_Mall_SendBuyRequest(Win_Mall_MakeBuyRequest(0, *r, name, 1));
    if (tab == 6) RemoveSelectedWish(w);
    ReleaseInput(w.object());
    return 1;
  }
};

// The open mall and its body, or null.
MallWindow* OpenMallBody(SceneObject** window) {
  auto* o = static_cast<SceneObject*>(Menu_GetInstance(MenuId_ItemMall));
  *window = o;
  // The cast gives null if the menu holds another kind of window body. The scene object is handed
  // back even then, so callers test the returned body.
  return o != nullptr ? dynamic_cast<MallWindow*>(Trade_GetWindow(o)) : nullptr;
}

}  // namespace

void Win_Mall_OnBuyAnswer(void* context, std::int32_t button) {
  SceneObject* o = nullptr;
  MallWindow* mall = OpenMallBody(&o);
  if (mall == nullptr) return;
  WindowRef w(o, mall);
  // Released before the answer is looked at, so that refusing the purchase also gives the mall its
  // input back.
  mall->ReleaseInput(o);
  if (button == kMsgBoxOk) mall->Confirmed(w, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(context)));
}

std::int32_t Win_Mall_OnGiftName(char* text, std::int32_t result) {
  SceneObject* o = nullptr;
  MallWindow* mall = OpenMallBody(&o);
  // The mall has gone, so 1 closes the name box that is left over.
  if (mall == nullptr) return 1;
  WindowRef w(o, mall);
  return mall->GiftName(w, text, result);
}

void* Win_Mall_Open(void* argument) {
  const std::int32_t mode = reinterpret_cast<std::intptr_t>(argument) == 1 ? 1 : 0;
  // The item mall opens just when the server flag is set; the score shop does not depend on it.
  if (mode == 0 && State_HasServerFlag1() == 0) return nullptr;
  Win_Mall_SetMode(mode);
  return Trade_OpenWindow<MallWindow>({.x = 0, .y = 18, .width = 1024, .height = 580, .framed = false}, mode);
}

std::int32_t Win_Mall_SetPromptText(const char* text) {
  // Returns 0 when the mall is not open or there is no text, and 1 when the text was passed on to
  // the box.
  if (Menu_GetInstance(MenuId_ItemMall) == nullptr || text == nullptr || text[0] == '\0') return 0;
  Win_NpcSvc_SetBoxText(text);
  return 1;
}

void Win_Mall_DrawItemIcon(const CarriedItem* item, std::int32_t x, std::int32_t y, std::int32_t plane) {
  if (item == nullptr) return;
  const std::int32_t code = carried::Read16(item, carried::kCode);
  if (code == 0) return;
  ItemText_DrawItemIcon(item, x, y, plane);
  if (const std::int32_t level = Trade_ItemLevel(item); level != 0) Menu_DrawItemMark(x, y, plane, level, code);
  // The count is drawn for stackable goods alone, in the lower right of the cell, so other items
  // show no number.
  if (Tbl_IsStackable(code)) {
    const ShapeId digits = Shape_LookupName("Shape\\Menu\\s0.SHP");
    if (digits >= 0) Menu_DrawDigits(digits, x + 27, y + 24, plane, carried::Read16(item, carried::kCount));
  }
  Hud_DrawItemIcon(item, x, y, plane);
}

void Win_Mall_DrawPoints(SceneObject* o) {
  if (o == nullptr) return;
  Menu_DrawShapeFile(o, "Shape\\Menu\\itemMallGoldIcon.SHP", 63, 515, 0);
  Menu_DrawTextDefault(o, MallText(20849), 96, 520, 85, 17, 1, 0, 1, 2, kAlignLeft, 0);
  Menu_DrawShapeFile(o, "Shape\\Menu\\011edit.SHP", 183, 518, 0);
  char text[32];
  Trade_FormatMoney(World_GetMallPoints(), text, sizeof text);
  Menu_DrawTextDefault(o, text, 193, 521, 76, 17, 1, 0, 1, 2, kAlignRight, 0);
}

void Win_Mall_ShowDrawPanel() {
  SceneObject* o = nullptr;
  MallWindow* mall = OpenMallBody(&o);
  // The draw panels belong to mode 0. ShowDraw reads the current view, so a caller that wants
  // another panel must set the view before this call.
  if (mall == nullptr || mall->mode != 0) return;
  WindowRef w(o, mall);
  mall->ShowDraw(w);
}

void Win_Mall_RegisterWindows() { Menu_SetWindowFunctions(MenuId_ItemMall, &Win_Mall_Open, nullptr); }
