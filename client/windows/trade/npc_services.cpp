// The NPC service framework and the service hub (see npc_services.h).

#include "client/windows/trade/npc_services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/shop_entrance.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/windows/character/soldier_window.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/shop_side.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/pulse.h"
#include "engine/draw/draw.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Supplies what the NPC service windows share: script keywords, openers, the list layout with its
// item rows, the hub window and the handlers of the service results. The bag pick list kept by the
// NPC shop is the common state: rows are drawn from its entries, and an open list takes its row
// count from it. A result message therefore refills the pick list first and only then refreshes a
// window. Openers set the talk NPC before they open their menus, and leaving a service leads back
// to the shop entrance.
constexpr std::int32_t kServiceOk = 1, kServiceCancel = 3, kServiceClose = 4;
constexpr std::int32_t kServiceRowWidth = 282, kServiceRowHeight = 36, kServiceList = 1;
constexpr std::int32_t kMenuService27 = 27, kMenuPickList = 39;
constexpr TradeCaption kServiceListCaptions[] = {{kServiceOk, 16}, {kServiceCancel, 12}};

// Ties a script word to its service kind and to the text id shown as the window's subtitle.
struct ServiceKeyword {
  const char* text;
  std::int32_t kind;
  std::int32_t subtitle;
};
// Each word must begin with "robot": Win_NpcService_KeywordKind checks that prefix once and
// compares only from the sixth character on, so an entry with another beginning would be matched
// wrongly.
constexpr ServiceKeyword kServiceKeywords[] = {{"robot_lvup", 1, 5000048},
                                               {"robot_rename", 2, 5000049},
                                               {"robot_life", 3, 5000050},
                                               {"robot_free", 4, 5000051},
                                               {"robot_conv", 5, 5000353}};

// The loop ends with the shorter string, and the last comparison then demands that both have
// ended: "_life" and "_life2" differ there. The casts keep bytes from 128 up from reaching tolower
// as negative values, which it does not allow.
bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

// The service entries that name the NPC: it becomes the talk object, then the windows open.
void OpenServiceFor(std::int32_t npc, std::initializer_list<std::int32_t> menus) {
  // The second argument hands the current talk id back, so only the NPC changes.
  Win_NpcShop_SetTalkNpc(npc, Win_NpcShop_GetTalkNpcId());
  for (const std::int32_t m : menus) Menu_Open(m, nullptr);
}

// Null when the menu's window is not an NpcServiceList; ResetServiceRows accepts that and does
// nothing.
NpcServiceList* OpenServiceList(std::int32_t menu) {
  return dynamic_cast<NpcServiceList*>(Trade_GetWindow(Menu_Get(menu)));
}

// The rows of an open service list follow the bag pick list; its choice and costs start over.
void ResetServiceRows(NpcServiceList* s) {
  if (s != nullptr) s->Rebuild();
}

}  // namespace

// Fits the list to the current pick list. When the count falls from 12 to 10, a position or
// clickedRow of 11 becomes 9; with no entries the position is 0 and clickedRow is -1. A clickedRow
// still inside the list stays as it is.
void NpcServiceList::Rebuild() {
  NpcServiceList* s = this;
  const std::int32_t count = Win_NpcShop_PickList().count;
  s->list.SetRows(count);
  // The inner max keeps an empty list at position 0 instead of -1.
  s->list.position = std::min(s->list.position, std::max(0, count - 1));
  if (s->clickedRow >= count) s->clickedRow = count - 1;
  s->cost = 0;
}

namespace {

// ---- the service hub ----

constexpr std::int32_t kHubPet = 12, kHubItems = 13, kHubArmy = 14;
constexpr TradeCaption kHubCaptions[] = {
    {kHubPet, 5000331}, {kHubItems, 5000436}, {kHubArmy, 5000437}, {kServiceCancel, 12}};
constexpr const char* kHubBar = "Shape\\Menu\\NpcBar_1.SHP";

// Each of the three bars replaces the hub with a pair of menus; Cancel and the close button go
// back to the shop entrance.
struct ServiceHub : TradeWindow {
  // Text id of the heading; 0 falls back to text 20043.
  std::int32_t title = 0;
  void Build(WindowRef& w) override {
    std::int32_t barWidth = 200, barHeight = 32;
    Menu_ShapeSize(kHubBar, &barWidth, &barHeight);
    // Centres the bars on a width of 379; a bar 200 wide starts at 89, as the division drops the
    // half.
    const std::int32_t x = (379 - barWidth) / 2;
    Trade_AddPressedButton(w, x, 250, kHubPet, kHubCaptions, kHubBar);
    Trade_AddPressedButton(w, x, 290, kHubItems, kHubCaptions, kHubBar);
    Trade_AddPressedButton(w, x, 330, kHubArmy, kHubCaptions, kHubBar);
    Trade_AddPressedButton(w, 293, 470, kServiceCancel, kHubCaptions);
    Trade_AddPressedButton(w, 355, 35, kServiceClose, {}, "Shape\\Menu\\Btn06_1.SHP");
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(title != 0 ? title : 20043), 100, 7, 182, 28);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011FaceFrm.SHP", 43, 71, 0);
    Menu_DrawShapeFile(o, "Shape\\Face\\106.shp", 45, 73, 0);
    // White on the frame's slate, as the shop entrance's greeting (black read 1.6:1).
    Menu_DrawTextDefault(o, Text_GetName(5000435), 100, 75, 250, 250, 1, 0, 1, 2, kAlignLeft, kAlignTop);
  }
  // The hub is closed before its successors open, so nothing after Menu_Close may use this
  // object's members.
  void OnPressed(WindowRef&, std::int32_t id) override {
    switch (id) {
      case kHubPet:
        Menu_Close(MenuId_NpcServiceHub);
        Menu_Open(34, nullptr);
        Menu_Open(33, nullptr);
        return;
      case kHubItems:
        Menu_Close(MenuId_NpcServiceHub);
        Menu_Open(3, nullptr);
        Menu_Open(35, nullptr);
        return;
      case kHubArmy:
        Menu_Close(MenuId_NpcServiceHub);
        Menu_Open(37, nullptr);
        Menu_Open(36, nullptr);
        return;
      case kServiceCancel:
      case kServiceClose:
        // Going back, the entrance opens before the hub closes, the same order as in
        // NpcServiceList::Leave.
        Menu_Open(MenuId_ShopEntrance, nullptr);
        Menu_Close(MenuId_NpcServiceHub);
        return;
      default:
        return;
    }
  }
};

// The bag pick list after a service: class-5 items for kind 5, else class-2 items, at the
// list's current rate. The messages carry the kind at offset 4; shorter ones are dropped.
bool RefillAfterService(const std::uint8_t* payload, int length, std::int32_t* kind) {
  // The kind fills bytes 4 to 7, hence the minimum length of 8.
  if (!Net_LengthFits(payload, length, 8, false)) return false;
  TradeDecoder d(payload, length, 8);
  d.Skip(4);
  *kind = d.I32();
  if (!d.ok()) return false;
  // The refill is given the rate the list already has, so a service does not change it.
  const std::int32_t rate = Win_NpcShop_PickList().rate;
  if (*kind == 5)
    Win_NpcShop_PickClass5Items(rate);
  else
    Win_NpcShop_PickClass2Items(rate);
  return true;
}

}  // namespace

// ---- keywords ----

std::int32_t Win_NpcService_KeywordKind(const char* text) {
  // The prefix must be lower case, while the rest may be in either: "robot_LVUP" gives 1,
  // "Robot_lvup" gives 0. The whole word has to match. Null and unknown words give 0. Skipping
  // five characters stays inside the text because the prefix test has already passed.
  if (text == nullptr || std::strncmp(text, "robot", 5) != 0) return 0;
  for (const ServiceKeyword& k : kServiceKeywords)
    if (SameIgnoringCase(text + 5, k.text + 5)) return k.kind;
  return 0;
}

// An unknown kind gives 0, which as a subtitle makes DrawHead leave the line out.
std::int32_t Win_NpcService_KeywordTitle(std::int32_t kind) {
  for (const ServiceKeyword& k : kServiceKeywords)
    if (k.kind == kind) return k.subtitle;
  return 0;
}

// ---- openers ----

void Win_NpcService25_OpenFor(std::int32_t npc) { OpenServiceFor(npc, {kMenuSoldierPicker, 25}); }
void Win_NpcService26_OpenFor(std::int32_t npc) { OpenServiceFor(npc, {26}); }
void Win_NpcService27_OpenFor(std::int32_t npc) { OpenServiceFor(npc, {27}); }
void Win_NpcService28_OpenFor(std::int32_t npc) { OpenServiceFor(npc, {28}); }
// Menus open in the order of the braces, so 30 is opened before 29.
void Win_NpcService29_OpenFor(std::int32_t npc) { OpenServiceFor(npc, {30, 29}); }
void Win_NpcServiceHub_OpenFor(std::int32_t npc) { OpenServiceFor(npc, {MenuId_NpcServiceHub}); }
void Win_NpcService38_OpenFor(std::int32_t npc) { OpenServiceFor(npc, {38}); }

// ---- the list-window layout ----

void NpcServiceList::BuildList(WindowRef& w, std::int32_t visibleRows, std::int32_t count) {
  // A rebuilt list starts at its top again, whatever it was scrolled to before.
  list.position = 0;
  list.Build(w, kServiceList, 45, 109, 1, visibleRows, kServiceRowWidth, kServiceRowHeight, count);
}

// These buttons only report ids 1, 3 and 4; what they do is decided by the OnPressed of the window
// that adds them.
void NpcServiceList::AddOkCancel(WindowRef& w) {
  Trade_AddPressedButton(w, 233, 470, kServiceOk, kServiceListCaptions);
  Trade_AddPressedButton(w, 293, 470, kServiceCancel, kServiceListCaptions);
  Trade_AddPressedButton(w, 355, 35, kServiceClose, {}, "Shape\\Menu\\Btn06_1.SHP");
}

// A title of 0 falls back to text 20043, and a subtitle of 0 leaves only the empty title plate.
void NpcServiceList::DrawHead(WindowRef& w) {
  SceneObject* o = w.object();
  w.Text(Text_GetName(title != 0 ? title : 20043), 100, 7, 182, 28);
  Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 113, 65, 0);
  if (subtitle != 0) w.Text(Text_GetName(subtitle), 113, 65, 152, 25, 1, 1);
  Menu_DrawShapeFile(o, "Shape\\Menu\\010list2BG.SHP", 41, 107, 0);
}

// Draws what surrounds the rows: the head, the cost and the player's money. The cost shown is the
// caller's `total`; the `cost` field that Rebuild clears is not read here.
void NpcServiceList::DrawList(WindowRef& w, std::uint32_t total) {
  SceneObject* o = w.object();
  DrawHead(w);
  // The cost line stands 6 pixels below its place (y 440): the list's framed area (nine rows of
  // 37 from y 109) reaches y 445 and, drawn after the window, covered the line's top. The labels
  // lie on the frame's slate, where black read 1.7:1: white, as the figures.
  w.Text(Text_GetName(20037), 41, 446, 39, 20, 1, 1);
  Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 80, 444, 0);
  char number[24];
  std::snprintf(number, sizeof number, "%u", total);
  w.Text(number, 85, 446, 84, 18, 1, 1, kAlignLeft);
  w.Text(Text_GetName(20138), 41, 473, 39, 20, 1, 1);
  Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 80, 471, 0);
  // Read at each draw, so the line follows the player's money without a refresh.
  std::snprintf(number, sizeof number, "%u", World_GetPlayerMoney());
  w.Text(number, 85, 473, 84, 18, 1, 1, kAlignLeft);
}

// The menu id comes from the window itself, so any window built on this base can leave this way.
void NpcServiceList::Leave(WindowRef& w) {
  Menu_Open(MenuId_ShopEntrance, nullptr);
  Menu_Close(w.menuId());
}

bool NpcServiceList::OnKey(WindowRef& w) {
  // A service window is left by its close button (4), which goes back to the shop entrance or the
  // hub: the close key does the same, so a visit never stands without its entrance. The pick
  // list (39) keeps the kit's rule.
  if (w.menuId() == MenuId_List39) return false;
  // Goes through the virtual OnPressed with the close button's id, so a derived window's own
  // handling of that button runs for the key too. True is returned even when no close key was
  // waiting.
  if (Menu_TakeCloseKey()) OnPressed(w, 4);
  return true;
}

// The wheel scrolls only while the mouse is over the list's area.
void NpcServiceList::OnFrame(WindowRef& w) {
  if (Menu_IsMouseInRect(w.x() + 41, w.y() + 100, 286, 324)) list.Wheel(w);
}

// Only remembers the row; acting on it is left to the window. A negative row keeps the earlier
// choice.
void NpcServiceList::OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) {
  if (event == ElementEvent_Click && row >= 0) clickedRow = row;
}

namespace {
// Lets the free functions below work on a plain SceneObject: a window that is not an
// NpcServiceList is silently ignored. The step runs before this returns, so lambdas may capture
// the caller's locals by reference.
template <class Step>
void WithServiceList(SceneObject* window, Step step) {
  auto* s = dynamic_cast<NpcServiceList*>(Trade_GetWindow(window));
  if (s == nullptr) return;
  WindowRef ref(window, s);
  step(ref, *s);
}
}  // namespace

// Builds the list with no rows; Win_NpcService_FillList gives it its count later.
void Win_NpcService_AddList(SceneObject* window, std::int32_t rows) {
  WithServiceList(window, [rows](WindowRef& w, NpcServiceList& s) { s.BuildList(w, rows, 0); });
}
// visibleRows matters only while no list has been built. A first call with 9 and 20 builds nine
// visible rows for 20 entries; a later call with 5 and 12 changes the count to 12 and leaves the
// nine.
void Win_NpcService_FillList(SceneObject* window, std::int32_t visibleRows, std::int32_t count) {
  WithServiceList(window, [&](WindowRef& w, NpcServiceList& s) {
    if (s.list.record == nullptr) s.BuildList(w, visibleRows, count);
    s.list.SetRows(count);
  });
}
// The qualified call bypasses overrides, so a window whose own OnFrame calls this function does
// not end in endless recursion.
void Win_NpcService_ListMouse(SceneObject* window) {
  WithServiceList(window, [](WindowRef& w, NpcServiceList& s) { s.NpcServiceList::OnFrame(w); });
}
void Win_NpcService_AddOkCancel(SceneObject* window) {
  WithServiceList(window, [](WindowRef& w, NpcServiceList& s) { s.AddOkCancel(w); });
}
void Win_NpcService_DrawList(SceneObject* window, std::uint32_t total) {
  WithServiceList(window, [total](WindowRef& w, NpcServiceList& s) { s.DrawList(w, total); });
}

// Draws one row from an item code, and from the carried item when there is one: the icon and the
// tip then show that item instead of the plain code. Code 0 or one without a table record draws
// nothing.
void Win_NpcService_DrawItemRow(SceneObject* cell, std::int32_t itemCode, std::uint32_t price, std::uint32_t colour,
                                bool selected, const CarriedItem* item, bool checkMoney) {
  const ItemRecord* r = itemCode != 0 ? Tbl_GetItemRecord(itemCode) : nullptr;
  if (cell == nullptr || r == nullptr) return;
  const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
  // Drawn first so that the icon and text lie over it. Both corners are included: 282 pixels wide
  // and 32 high.
  if (selected) Menu_FillBox(x, y, x + kServiceRowWidth - 1, y + 31, plane, Win_Util_PulseColour());
  if (item != nullptr) {
    ItemText_DrawItemIcon(item, x, y, plane);
  } else if (const std::int32_t shape = ItemText_GetItemShape(itemCode); shape > 0) {
    Menu_QueueShape(Shape_Get(shape), 0, x, y, plane, 0, 0, 4095, 4095);
  }
  if (Menu_IsCellPressed(cell) != 0) {
    if (item != nullptr)
      ItemText_ShowItemTip(x + 17, y, 32, item);
    else
      ItemText_ShowItemCodeTip(x + 17, y, 32, itemCode, 1);
  }
  Menu_DrawTextDefault(cell, Text_GetName(r->name), 42, 0, 130, 16, 1, 0, colour, 2, kAlignLeft, 0);
  // This value means no price; without the test the row would show 4294967295.
  if (price == 0xFFFFFFFFu) return;
  char line[64];
  std::snprintf(line, sizeof line, "%s %10u", Text_GetName(20036), price);
  // Colour 2 marks a price above the player's money: with 500 in hand, 500 keeps the row's colour
  // and 501 changes it. Callers that pass checkMoney as false never get the mark.
  const std::uint32_t priceColour = checkMoney && World_GetPlayerMoney() < price ? 2u : colour;
  Menu_DrawTextDefault(cell, line, 42, 16, 140, 16, 1, 0, priceColour, 2, kAlignLeft, 0);
}

// Draws the pick list entry at `index`. An index outside the array or an entry with item 0 leaves
// the row blank, so cells beyond the filled entries are harmless.
void Win_NpcService_DrawPickRow(SceneObject* cell, std::int32_t index, std::uint32_t price, bool checkMoney,
                                bool warn) {
  const BagPickList& pick = Win_NpcShop_PickList();
  if (cell == nullptr || index < 0 || index >= kPickListEntries) return;
  const BagPickEntry& e = pick.entries[index];
  if (e.item == 0) return;
  // Being pressed outranks the warning: 5 while pressed, else 2 with `warn`, else 1.
  const std::uint32_t colour = Menu_IsCellPressed(cell) != 0 ? 5u : warn ? 2u : 1u;
  // A non-zero amount is what marks the entry as chosen and gives it the pulsing box.
  Win_NpcService_DrawItemRow(cell, e.item, price, colour, e.amount != 0, e.record, checkMoney);
  if (e.record == nullptr) return;
  Hud_DrawItemIcon(e.record, cell->x, cell->y, cell->plane);
  const ItemRecord* r = Tbl_GetItemRecord(e.item);
  // Three bytes more than the name: two brackets and the terminator.
  char own[carried::kNameBytes + 3];
  char name[16] = {};
  // Copies 15 bytes into 16 zeroed ones, so the name is terminated even when the record fills its
  // field.
  std::memcpy(name, e.record->raw + carried::kName, 15);
  std::snprintf(own, sizeof own, "(%s)", name);
  // The item's own name follows the table name directly: with a table name 60 pixels wide it
  // starts at 102.
  const std::int32_t at = 42 + (r != nullptr ? Text_MeasureWidth(Text_GetName(r->name), 1, 0) : 0);
  Menu_DrawTextDefault(cell, own, at, 0, 130, 16, 1, 0, 7, 2, kAlignLeft, 0);
  Menu_DrawTextDefault(cell, Text_GetName(33), 208, 16, 40, 16, 1, 0, colour, 2, kAlignLeft, 0);
  char level[16];
  std::snprintf(level, sizeof level, "%d", carried::Read16(e.record, 29));
  Menu_DrawTextDefault(cell, level, 240, 16, 36, 16, 1, 0, colour, 2, kAlignLeft, 0);
}

// ---- refreshes ----

void Win_NpcService_FillSoldierPicker() {
  // The refill is asked for only while the picker is open.
  if (Menu_Get(kMenuSoldierPicker) != nullptr) Win_SoldierPicker_Refill();
}

// Takes its rows from the pick list as it stands, so refill that first. Nothing happens while menu
// 26 is closed.
void Win_NpcService26_Refresh() { ResetServiceRows(OpenServiceList(26)); }

// ---- the hub ----

void* Win_NpcServiceHub_Open(void*) { return Trade_OpenBase2Window(std::make_unique<ServiceHub>(), true); }

// ---- handlers ----

int Msg_OnNpcServiceResultA(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::int32_t kind = 0;
  // A message that is too short ends here, with the entrance and the open windows untouched.
  if (!RefillAfterService(payload, length, &kind)) return 0;
  Menu_ClearShopEntrance();
  // Must follow the refill, because Rebuild reads the new count from the pick list.
  ResetServiceRows(OpenServiceList(kMenuService27));
  return 0;
}

int Msg_OnNpcServiceResultB(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::int32_t kind = 0;
  if (!RefillAfterService(payload, length, &kind)) return 0;
  Menu_ClearShopEntrance();
  // Kind 5 is the one whose refill picks class-5 items; menu 39 is refreshed for it alone, and
  // only when open.
  if (kind == 5 && Menu_Get(kMenuPickList) != nullptr) Win_PickList_Refresh();
  return 0;
}

// Handled exactly as result B.
int Msg_OnNpcServiceResultC(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header) {
  return Msg_OnNpcServiceResultB(payload, length, connectionId, header);
}

// Sets the hub's open function and passes the call on to the list windows, the hub's windows and
// the shop side.
void Win_NpcService_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_NpcServiceHub, &Win_NpcServiceHub_Open, nullptr);
  Win_NpcService_RegisterListWindows();
  Win_NpcService_RegisterHubWindows();
  Win_ShopSide_RegisterWindows();
}

namespace {
// Its constructor does the registration, so the global object below registers the windows during
// static initialisation, with no call from elsewhere. C++ leaves the order between source files
// open, so the functions called here must not rely on another file's globals having been
// constructed.
struct NpcServiceRegistrar {
  NpcServiceRegistrar() { Win_NpcService_RegisterWindows(); }
};
const NpcServiceRegistrar g_npcServiceRegistrar;
}  // namespace
