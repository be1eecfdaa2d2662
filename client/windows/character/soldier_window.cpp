// The soldier window, its two pages and the soldier picker (see soldier_window.h).

#include "client/windows/character/soldier_window.h"

#include <cstdio>
#include <cstring>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/itemtext/officer_tips.h"
#include "client/itemtext/soldier_text.h"
#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/state.h"
#include "client/windows/character/portraits.h"
#include "client/windows/character/soldier_messages.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "engine/objects/controls.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Builds the soldier window from a frame and two child pages, and the soldier picker as a window
// of its own. All of them record their scene objects in g_soldiers when opened and clear them when
// destroyed. Buttons store their id in the parent window, whose OnPressed then acts on it, while
// the equipment cells act directly in their callback. Clicks and drops turn into requests to the
// server, and drawing reads the game state afresh, so a move shows once the server's answer has
// changed that state.
constexpr const char* kSoldierBaseShape = "Shape\\Menu\\010base2.SHP";
// A page that is not shown is moved to this x instead of being destroyed, so it keeps its controls
// and scroll position.
constexpr std::int32_t kHiddenX = 2000;
constexpr std::int32_t kTabFormation = 51, kTabEquip = 52, kTabThird = 55, kSoldierCloseId = 4;
constexpr std::int32_t kModeArrow = 11, kModeBox = 12, kFormationArrow = 13, kFormationBox = 14;
// Place p has the button id 21 + p, so 21..30 are taken and the other ids of these windows must
// stay outside that range.
constexpr std::int32_t kFirstPlaceId = 21, kColumnTipId = 53;
constexpr std::uint32_t kCardTypeBits = 0x82000u, kPortraitWhiteBit = 0x4000000u;
constexpr std::uint32_t kTintFits = 0x0400, kTintRefused = 0x8000;
// A held soldier has one of two drag kinds: 16 carries its card code as the drag id, 64 stands for
// a soldier without a card and carries its face.
constexpr std::int32_t kDragSoldier = 16, kDragSoldierNoCard = 64, kSoldierSource = 8, kEquipSource = 11;
constexpr std::int32_t kSwBagSource = 1, kSwBagSlots = 200, kSwTextBagFull = 20587, kNpcServiceMenu = 25,
                       kShopEntranceMenu = 16;
constexpr std::int32_t kModeTexts[6] = {20306, 20307, 20308, 20309, 20754, 20755};
constexpr std::int32_t kEquipRowY[5] = {196, 258, 320, 382, 444};
// Indexed by list from 0, while the list ids start at 1: entry 1 is the soldier's cell (list 2),
// entries 2 to 5 are the four equipment slots (lists 3 to 6).
constexpr std::int32_t kEquipCellX[6] = {46, 51, 107, 162, 215, 270};
constexpr std::int32_t kLevelSteps[4] = {50, 100, 150, 200};

// The open windows' scene objects, null while a window is closed. Win_Soldier_Open relies on
// `frame` being cleared, or the window could not be built again.
struct SoldierModule {
  SceneObject* frame = nullptr;
  SceneObject* formation = nullptr;
  SceneObject* equip = nullptr;
  SceneObject* picker = nullptr;
  std::int32_t shown = 0;
};
SoldierModule g_soldiers;

std::int32_t Clicked(std::int32_t event) { return event == ElementEvent_Click || event == ElementEvent_RightClick; }

void DrawBox(SceneObject* w, const char* shape, std::int32_t x, std::int32_t y) {
  Menu_DrawShapeFile(w, shape, x, y, 0);
}
// A label box with its text and a value box beside it with its value (font 1, colour 1).
void LabelBox(SceneObject* w, std::int32_t x, std::int32_t y, std::int32_t textId) {
  DrawBox(w, "Shape\\Menu\\011title2.SHP", x, y);
  Menu_DrawTextDefault(w, Text_GetName(textId), x, y, 87, 26, 1, 0, 1, 2, kAlignCentre, 0);
}
void ValueBox(SceneObject* w, std::int32_t x, std::int32_t y, const char* value) {
  DrawBox(w, "Shape\\Menu\\011Edit.SHP", x, y);
  if (value != nullptr) Menu_DrawTextDefault(w, value, x, y, 96, 21, 1, 0, 1, 2, kAlignCentre, 0);
}
std::string Pair(std::int32_t a, std::int32_t b) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", a, b);
  return text;
}
// The sixth attribute is the 16-bit value at offset 1884 + 2 * 5 = 1894 of the player's own data,
// with the bonus added on top. Without a game state the total is 0.
std::int32_t SixthAttributeTotal() {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  const auto* own = reinterpret_cast<const std::uint8_t*>(&gs->own);
  return LoadLe16(own + 1884 + 2 * 5) + World_GetPlayerAttrBonus6();
}

// The corners are inclusive, hence the - 1: a cell 34 wide at x 100 is filled from 100 to 133.
void FillCell(SceneObject* e, std::uint32_t colour) {
  Menu_FillBox(e->x, e->y, e->x + e->collideX2 - e->collideX1 - 1, e->y + e->collideY2 - e->collideY1 - 1, e->plane,
               colour, kFillBlend);
}

// Two things fit: a bag item whose type has one of the card bits, and a soldier with a card that
// comes from another place. The place a soldier was picked up from does not count as a target.
bool HeldFitsPlace(const DragState& d, std::int32_t place) {
  if (d.kind == kDragItem && d.source == static_cast<std::uint32_t>(kSwBagSource))
    return (Tbl_GetItemType(d.id) & kCardTypeBits) != 0;
  return d.kind == static_cast<std::uint32_t>(kDragSoldier) && d.source == static_cast<std::uint32_t>(kSoldierSource) &&
         d.slot != place;
}

// The soldier's portrait and sign; `current` decides the highlight and tooltip (the pointer over
// the place, or the list's current cell).
void DrawSoldier(SceneObject* e, std::int32_t place, bool current) {
  if (e == nullptr || place < 0 || place >= kSoldierPlaces) return;
  if (Win_Soldier_IsEmpty(place)) {
    FillCell(e, kTintFits);
    return;
  }
  // The record cannot be null here, because a place without one reads as card 0 and code 0 and has
  // already returned as empty.
  const std::uint8_t* record = World_GetSoldier(place);
  const std::int32_t shape = Win_Face_GetNpcPortraitShape(Win_Soldier_FaceAt(place));
  // A soldier without a portrait shape still gets its sign, highlight and tip below.
  if (shape >= 0) {
    const bool white = (LoadLe32(record + kSoldierFlagsAt) & kPortraitWhiteBit) != 0;
    Menu_QueueShape(Shape_GetData(shape), white ? 0x50000000u : 0u, e->x, e->y, e->plane, 0, 0, 0, 0,
                    white ? 0xFFFFu : 0u);
  }
  Hud_DrawSoldierIcon(record, e->x, e->y, e->plane);
  const DragState& d = Hud_GetDragState();
  if (current) {
    // The colour answers whether the held thing may be dropped here. With nothing held, the
    // current place shows only its tip.
    if (d.kind == kDragItem || d.kind == static_cast<std::uint32_t>(kDragSoldier))
      FillCell(e, HeldFitsPlace(d, place) ? kTintFits : kTintRefused);
    ItemText_ShowSoldierTip(e->x + 17, e->y, 34, record);
  } else if (Hud_IsDragMatch(kDragSoldier, kSoldierSource, place, Win_Soldier_CardAt(place))) {
    // The place the held soldier was taken from pulses until it becomes the current one. Both the
    // place and the card must match, so a place whose card has changed meanwhile stops pulsing.
    FillCell(e, Win_Util_PulseColour());
  }
}

// ---- the frame ----

void ShowSoldierPage(std::int32_t page) {
  // Any page other than 0 and 1 parks both children: page 2, from the third tab, leaves just the
  // frame in view.
  g_soldiers.shown = page;
  Menu_SetPos(g_soldiers.formation, page == 0 ? 0 : kHiddenX, 0);
  Menu_SetPos(g_soldiers.equip, page == 1 ? 0 : kHiddenX, 0);
}

// The frame draws the title, holds the tabs and owns the two pages, which are separate windows
// parented to it.
struct SoldierFrame : TradeWindow {
  SoldierFrame() : TradeWindow({.drag = true}) {}
  void Build(WindowRef& w) override;
  void Draw(WindowRef& w) override { w.Text(Text_GetName(20302), 99, 6, 184, 30, 0, 9); }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kTabFormation) ShowSoldierPage(0);
    else if (id == kTabEquip && g_soldiers.equip != nullptr) ShowSoldierPage(1);
    else if (id == kTabThird) ShowSoldierPage(2);
    else if (id == kSoldierCloseId) w.Close();
  }
  // The frame and its pages take no close key: the second button belongs to the soldier places
  // and equipment cells (a press anywhere would otherwise close the window before the release
  // reports the click). Esc still closes the window through the world's Esc order (group 1).
  bool OnKey(WindowRef&) override { return true; }
  void OnDestroy(WindowRef&) override {
    // The list copies both pointers before the first page is destroyed. Each page clears its own
    // field in g_soldiers on the way out, and that does not disturb the loop.
    for (SceneObject* page : {g_soldiers.formation, g_soldiers.equip})
      if (page != nullptr) Menu_DestroyWindow(page);
    g_soldiers.formation = g_soldiers.equip = g_soldiers.frame = nullptr;
  }
};

// ---- the formation page ----

// The pointer lies on the open drop-down (the interaction menu), which is drawn over the pages.
bool PointerOnDropDown() {
  V38::InteractionMenu* m = Menu_GetInteractionMenu();
  SceneObject* o = m != nullptr ? m->object() : nullptr;
  return o != nullptr && Menu_IsMouseOverElement(o);
}

void OnGridButton(SceneObject* b, std::int32_t event, std::int32_t id);

void OpenModeMenu(SceneObject* page);
void OpenFormationMenu(SceneObject* page);

// Shows the mode, formation and totals above the grid of ten places. A click on a place picks up,
// drops or stores a soldier, depending on the button used and on what the pointer holds.
struct FormationPage : TradeWindow {
  SceneObject* places[kSoldierPlaces] = {};
  // The pressed id tells only which place was clicked, so OnGridButton leaves the button used here
  // for OnPlace to read.
  bool rightClick = false;
  bool placed = false;

  void Build(WindowRef& w) override {
    const ShapeId arrow = Shape_LookupName("Shape\\Menu\\ScrollDn01.SHP");
    w.Add({.x = 285, .y = 90, .id = kModeArrow, .shape = arrow, .frames = 1, .soundId = 4});
    w.Add({.x = 185, .y = 88, .width = 96, .height = 21, .id = kModeBox, .soundId = 4});
    w.Add({.x = 285, .y = 130, .id = kFormationArrow, .shape = arrow, .frames = 1, .soundId = 4});
    w.Add({.x = 185, .y = 129, .width = 96, .height = 21, .id = kFormationBox, .soundId = 4});
    for (std::int32_t p = 0; p < kSoldierPlaces; ++p) {
      // The buttons wait at x -1000 until the first frame puts them where the current formation
      // wants them.
      places[p] = w.Add({.x = -1000, .y = 0, .width = 34, .height = 34, .id = kFirstPlaceId + p,
                         .callback = &OnGridButton, .soundId = 4});
      Menu_SetPressMode(places[p], 2);
    }
  }
  void OnFrame(WindowRef&) override {
    // The grid is laid out once here; later changes come through Win_Soldier_OnFormationChanged
    // when the server reports a new formation.
    if (placed) return;
    placed = true;
    Win_Soldier_PlaceOnGrid(61, 245, places);
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    if (State_GetServerMode() != 0) DrawBox(o, "Shape\\Menu\\014Sel1.SHP", 19, 43);
    const std::int32_t mode = World_GetSoldierAiMode();
    LabelBox(o, 69, 85, 20303);
    // A mode outside 0..5 has no entry in kModeTexts and leaves the box blank.
    ValueBox(o, 185, 88, mode >= 0 && mode <= 5 ? Text_GetName(kModeTexts[mode]) : nullptr);
    LabelBox(o, 69, 125, 20304);
    ValueBox(o, 185, 128, ItemText_GetMatrixName(World_GetPlayerFormation()));
    LabelBox(o, 69, 165, 20521);
    ValueBox(o, 185, 168, Pair(World_SumSoldierCost(), World_GetSoldierCapacity()).c_str());
    LabelBox(o, 69, 205, 20305);
    ValueBox(o, 185, 208, Pair(World_GetPlayerTroops(), SixthAttributeTotal()).c_str());
    // The page's tips show only while the pointer is over the page itself: an open drop-down lying
    // over its value boxes shows the tip of the option under the pointer instead.
    if (!PointerOnDropDown()) {
      // Mouse tests use screen coordinates, so the window position is added, whereas the drawing
      // calls above take positions relative to the window.
      if (Menu_IsMouseInRect(w.x() + 185, w.y() + 88, 100, 20))
        ItemText_ShowAiModeTip(w.x() + 355, w.y() + 118, 200, 16, mode);
      else if (Menu_IsMouseInRect(w.x() + 185, w.y() + 128, 100, 20))
        ItemText_ShowMatrixTip(w.x() + 355, w.y() + 158, 200, 16, World_GetPlayerFormation());
    }
    DrawBox(o, "Shape\\Menu\\grid2.SHP", 61, 245);
    // The icon marks the grid's centre: 61 + 111 = 172 and 245 + 111 = 356, the point from which
    // Win_Soldier_PlaceOnGrid counts. Moving the grid means changing this pair and both placing
    // calls with origin 61, 245.
    DrawBox(o, "Shape\\Menu\\icon.SHP", 172, 356);
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kModeArrow || id == kModeBox) OpenModeMenu(w.object());
    else if (id == kFormationArrow || id == kFormationBox) OpenFormationMenu(w.object());
    else if (id >= kFirstPlaceId && id < kFirstPlaceId + kSoldierPlaces) OnPlace(id - kFirstPlaceId);
  }
  void OnPlace(std::int32_t p) {
    if (rightClick) {
      // The flag is cleared before anything else, or the next left click would be taken for a
      // store request too. A right click stores the soldier whatever the pointer holds.
      rightClick = false;
      Win_Soldier_RequestStore(p);
      return;
    }
    const DragState d = Hud_GetDragState();
    // With nothing held the click picks the soldier up. An empty place has neither card nor code
    // and starts no drag.
    if (d.kind == 0) {
      if (Win_Soldier_CardAt(p) != 0) Hud_BeginDrag(kDragSoldier, kSoldierSource, p, Win_Soldier_CardAt(p), 1);
      else if (Win_Soldier_CharCodeAt(p) != 0)
        Hud_BeginDrag(kDragSoldierNoCard, kSoldierSource, p, Win_Soldier_FaceAt(p), 1);
      return;
    }
    if (d.kind == kDragItem) {
      // An item that is not a soldier card from the bag is ignored and stays in the hand.
      if (d.source != static_cast<std::uint32_t>(kSwBagSource) || (Tbl_GetItemType(d.id) & kCardTypeBits) == 0) return;
      MsgSoldierItem m{};
      m.slot = d.slot;
      if (const std::uint8_t* uid = World_GetItemUid(kSwBagSource, d.slot)) std::memcpy(m.uid, uid, 8);
      m.soldier = p;
      m.soldierObject = static_cast<std::int32_t>(Win_Soldier_IdAt(p));
      Win_Soldier_SendItem(m);
      // The drag ends as soon as the request is sent; the place itself changes only when the
      // server's message arrives.
      Hud_BeginDrag(0, 0, 0, 0, 0);
      return;
    }
    if (d.kind == static_cast<std::uint32_t>(kDragSoldier) || d.kind == static_cast<std::uint32_t>(kDragSoldierNoCard)) {
      // Dropping a soldier on its own place sends nothing and keeps it held.
      if (d.source != static_cast<std::uint32_t>(kSoldierSource) || d.slot == p) return;
      // The target comes first: dragging from place 7 to place 2 sends 2 with the id at 2, then 7
      // with the id at 7.
      Win_Soldier_SendCommand({p, Win_Soldier_IdAt(p), d.slot, Win_Soldier_IdAt(d.slot)});
      Hud_BeginDrag(0, 0, 0, 0, 0);
    }
  }
  bool OnKey(WindowRef&) override { return true; }  // the frame's rule
  void OnDestroy(WindowRef&) override {
    // An open drop-down belongs to this page and must not outlive it.
    Menu_CloseInteractionMenu();
    g_soldiers.formation = nullptr;
  }
};

FormationPage* FormationBody(SceneObject* page) {
  return page != nullptr ? dynamic_cast<FormationPage*>(Menu_GetWindowBody(page)) : nullptr;
}

// Drawing is done at once, but a click is only noted in the page, and OnPressed carries it out.
// Both mouse buttons store the same id.
void OnGridButton(SceneObject* b, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    Win_Soldier_DrawSlot(b, id - kFirstPlaceId);
    return;
  }
  if (!Clicked(event)) return;
  SceneObject* page = Obj_GetParent(b);
  if (page == nullptr) return;
  if (event == ElementEvent_RightClick)
    if (FormationPage* f = FormationBody(page)) f->rightClick = true;
  ElementView(page).pressed() = id;
}

void ModeHover(SceneObject* option, std::int32_t value) {
  if (option == nullptr || !Menu_IsMouseOverElement(option)) return;
  // The tip is centred on its anchor: 67 past the option laid its left half over the menu's own
  // captions, so the anchor stands far enough out for a tip of up to 220 pixels to clear the menu.
  ItemText_ShowAiModeTip(option->x + (option->collideX2 - option->collideX1) + 114, option->y + 30, 200, 16, value);
}
void FormationHover(SceneObject* option, std::int32_t value) {
  if (option == nullptr || !Menu_IsMouseOverElement(option)) return;
  ItemText_ShowMatrixTip(option->x + (option->collideX2 - option->collideX1) + 52, option->y + 30, 200, 16, value);
}
// The option callback returns nothing, so this drops the result of Win_Soldier_SendSelection.
void SendSelectionOption(std::int32_t formation) { Win_Soldier_SendSelection(formation); }

void OpenModeMenu(SceneObject* page) {
  // A drop-down still open from the other box is closed first. The new one lies over the mode's
  // value box, and each option hands its mode straight to Win_Soldier_SendMode.
  Menu_CloseInteractionMenuNow();
  V38::InteractionMenu* m = Menu_OpenInteractionMenu(page->x + 185, page->y + 89, 96, 17, 0);
  if (m == nullptr) return;
  for (std::int32_t mode = 0; mode < 6; ++mode)
    Menu_AddInteractionOptionEx(m, Text_GetName(kModeTexts[mode]), &Win_Soldier_SendMode, mode, &ModeHover);
}
void OpenFormationMenu(SceneObject* page) {
  Menu_CloseInteractionMenuNow();
  V38::InteractionMenu* m = Menu_OpenInteractionMenu(page->x + 185, page->y + 130, 96, 17, 0);
  if (m == nullptr) return;
  for (std::int32_t f = 0; f < 10; ++f)
    Menu_AddInteractionOptionEx(m, ItemText_GetMatrixName(f), &SendSelectionOption, f, &FormationHover);
}

// ---- the equipment page ----

void OnEquipCell(SceneObject* cell, std::int32_t event, std::int32_t row);

// Dresses an equipment entry up as a carried item with count 1, so the ordinary item tip can show
// it. The code is stored low byte first: 0x1234 becomes 0x34, then 0x12.
CarriedItem TipItem(const SoldierEquipEntry& e) {
  CarriedItem c{};
  std::memset(c.raw, 0, sizeof c.raw);
  c.raw[carried::kCode] = static_cast<std::uint8_t>(e.item);
  c.raw[carried::kCode + 1] = static_cast<std::uint8_t>(e.item >> 8);
  std::memcpy(c.raw + carried::kIdLow, e.uid, 8);
  c.raw[carried::kCount] = 1;
  if (e.flag != 0) c.raw[carried::kFlags + 1] |= 0x02;  // state flag 0x200
  c.raw[carried::kSoul] = e.extra1 != 0 ? 0x11 : 0x10;
  const std::uint16_t a = e.extra1, b = e.extra2;
  std::memcpy(c.raw + carried::kExtraPairs, &a, 2);
  std::memcpy(c.raw + carried::kExtraPairs + 2, &b, 2);
  return c;
}

// Shows ten soldiers, five rows at a time, each with four equipment slots. The columns are six
// parallel lists on one scroll bar, which keeps a soldier and its slots on the same row.
struct EquipPage : TradeWindow {
  std::int32_t position = 0;
  ListOptionRecord* lists[6] = {};

  void Build(WindowRef& w) override {
    w.Add({.x = 201, .y = 102, .width = 100, .height = 20, .id = kColumnTipId, .soundId = 4});
    // The bar is given the address of `position`, so that value has to live as long as the page.
    SceneObject* bar = Menu_AddScrollBar(w.object(), 1, 10, 5, &position, 277, 0, 16, 326, 183);
    for (std::int32_t l = 0; l < 6; ++l) {
      lists[l] = Menu_CreateListData(l + 1, bar, Text_GetWave(4), 0, &OnEquipCell);
      if (lists[l] == nullptr) continue;
      Menu_SetListRows(lists[l], kSoldierPlaces, nullptr, nullptr, nullptr);
      // The first list is a strip behind the whole row, 278 by 62, and starts 13 above the other
      // cells: 196 - 13 = 183, where the row's background is drawn.
      const std::int32_t width = l == 0 ? 278 : 34, height = l == 0 ? 62 : 34;
      for (std::int32_t k = 0; k < 5; ++k) {
        SceneObject* c = Menu_AddListCell(w.object(), lists[l], width, height, -1, kEquipCellX[l],
                                          kEquipRowY[k] - (l == 0 ? 13 : 0));
        if (c != nullptr && l < 2) Menu_SetPressMode(c, 0);
      }
    }
  }
  void OnFrame(WindowRef& w) override {
    // Turning the wheel on the first list is enough, because all six share the bar.
    if (lists[0] != nullptr && Menu_IsMouseInRect(w.x() + 46, w.y() + 183, 280, 307)) Menu_WheelScrollList(w.object(), lists[0]);
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    DrawBox(o, "Shape\\Menu\\015Sel1.SHP", 19, 43);
    LabelBox(o, 85, 99, 5000339);
    char columns[12];
    std::snprintf(columns, sizeof columns, "%d", Win_Soldier_UnlockedEquipColumns());
    ValueBox(o, 201, 102, columns);
    if (Menu_IsMouseInRect(w.x() + 201, w.y() + 102, 100, 20)) Hud_ShowTextIdBlock(w.x() + 251, w.y() + 92, 0, 5000340, {});
    LabelBox(o, 85, 139, 20305);
    for (std::int32_t k = 0; k < 5; ++k) DrawBox(o, "Shape\\Menu\\military.SHP", 46, 183 + 62 * k);
    ValueBox(o, 201, 142, Pair(World_GetPlayerTroops(), SixthAttributeTotal()).c_str());
    Menu_DrawShapeFileInRect(o, "Shape\\Menu\\ScrollBg01.SHP", 326, 183, 0, 326, 183, 341, 490);
  }
  bool OnKey(WindowRef&) override { return true; }  // the frame's rule
  void OnDestroy(WindowRef&) override { g_soldiers.equip = nullptr; }
};

// The list id selects the column: 2 draws the soldier, 3 to 6 draw equipment slots 0 to 3, and the
// strip of list 1 draws nothing.
void DrawEquipCell(SceneObject* cell, std::int32_t list, std::int32_t place) {
  if (list == 2) {
    DrawSoldier(cell, place, Menu_IsCellPressed(cell) != 0);
    return;
  }
  if (list < 3) return;
  const std::int32_t slot = list - 3;
  // Each soldier has four consecutive entries: place 2 in list 5 is slot 2, so entry 4 * 2 + 2 =
  // 10.
  const SoldierEquipEntry* e = Win_Soldier_EquipEntry(4 * place + slot);
  if (e == nullptr) return;
  // The item is tested before the lock, so one lying in a locked column is still shown. With two
  // columns unlocked, empty slots 0 and 1 are tinted and empty slots 2 and 3 are crossed out.
  if (e->item != 0) {
    Menu_QueueShape(Shape_GetData(ItemText_GetItemShape(e->item)), 0, cell->x, cell->y, cell->plane, 0, 0, 0, 0);
    if (Menu_IsCellPressed(cell) != 0) {
      const CarriedItem tip = TipItem(*e);
      ItemText_ShowItemTip(cell->x + 17, cell->y, 34, &tip);
    }
  } else if (slot + 1 > Win_Soldier_UnlockedEquipColumns()) {
    Menu_QueueShape(Shape_GetData(Shape_LookupName("Shape\\Menu\\x.SHP")), 0, cell->x, cell->y, cell->plane, 0, 0, 0, 0);
  } else {
    FillCell(cell, kTintFits);
  }
}

void OnEquipCell(SceneObject* cell, std::int32_t event, std::int32_t place) {
  const std::int32_t list = Menu_GetListId(Menu_GetCellList(cell));
  if (event == ElementEvent_Draw) {
    DrawEquipCell(cell, list, place);
    return;
  }
  if (list < 3 || list > 6 || place < 0 || place >= kSoldierPlaces) return;
  const std::int32_t slot = list - 3, e = 4 * place + slot;
  // A locked column takes no clicks, neither for putting an item in nor for taking one out.
  if (slot + 1 > Win_Soldier_UnlockedEquipColumns()) return;
  const SoldierEquipEntry* entry = Win_Soldier_EquipEntry(e);
  if (entry == nullptr) return;
  if (event == ElementEvent_RightClick) {
    if (entry->item == 0) return;
    // The second button sends the item straight to the first free bag slot; with a full bag it
    // prints a line and sends nothing.
    const std::int32_t free = World_FindFreeBagSlot();
    if (free < 0) {
      Win_Chat_ShowSystemMessageId(kSwTextBagFull);
      return;
    }
    MsgSoldierEquip m{};
    m.item = entry->item;
    std::memcpy(m.uid, entry->uid, 8);
    m.fromContainer = kEquipSource;
    m.fromSlot = e;
    m.toContainer = kSwBagSource;
    m.toSlot = free;
    Win_Soldier_SendEquip(m);
    return;
  }
  if (event != ElementEvent_Click) return;
  const DragState d = Hud_GetDragState();
  if (d.kind == 0) {
    if (entry->item != 0) Hud_BeginDrag(kDragItem, kEquipSource, e, entry->item, 1);
    return;
  }
  if (d.kind == kDragItem) {
    MsgSoldierEquip m{};
    m.item = static_cast<std::uint16_t>(d.id);
    // The uid stays zero when the source slot yields none. The source container is passed on as
    // held, so moves from the bag and between equipment cells use the same message.
    if (const std::uint8_t* uid = World_GetItemUid(static_cast<std::int32_t>(d.source), d.slot)) std::memcpy(m.uid, uid, 8);
    m.fromContainer = static_cast<std::int32_t>(d.source);
    m.fromSlot = d.slot;
    m.toContainer = kEquipSource;
    m.toSlot = e;
    Win_Soldier_SendEquip(m);
  }
  // Whatever was held is let go here, even a soldier, for which no message was sent.
  Hud_BeginDrag(0, 0, 0, 0, 0);
}

void SoldierFrame::Build(WindowRef& w) {
  g_soldiers.frame = w.object();
  // The equipment is asked for anew at every opening.
  Win_Soldier_SendEquipQuery();
  const WindowLayout page{.x = 0, .y = 0, .width = w.width(), .height = w.height(), .plane = w.object()->plane,
                          .framed = false};
  g_soldiers.formation = Trade_OpenWindow<FormationPage>(page);
  g_soldiers.equip = Trade_OpenWindow<EquipPage>(page);
  for (SceneObject* p : {g_soldiers.formation, g_soldiers.equip})
    if (p != nullptr) Obj_SetParent(p, w.object());
  ShowSoldierPage(0);
  // In server mode 0 there are no tabs, so the window stays on the formation page.
  if (State_GetServerMode() != 0) {
    const std::int32_t tabs[3][2] = {{kTabFormation, 5000337}, {kTabEquip, 5000338}, {kTabThird, 5060000}};
    for (std::int32_t i = 0; i < 3; ++i)
      w.Add({.x = 126 * i, .y = 47, .width = 126, .height = 23, .id = tabs[i][0], .soundId = 4, .textId = tabs[i][1],
             .font = 1, .colour = 9});
  }
  Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
}

// ---- the picker ----

void OnPickerButton(SceneObject* b, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    if (id >= kFirstPlaceId) Win_Soldier_DrawSlot(b, id - kFirstPlaceId);
    return;
  }
  if (Clicked(event))
    if (SceneObject* owner = Obj_GetParent(b)) ElementView(owner).pressed() = id;
}

// Shows the formation grid above a list of the soldier cards in the bag, seven cells to a row.
struct SoldierPicker : TradeWindow {
  SceneObject* places[kSoldierPlaces] = {};
  ListOptionRecord* list = nullptr;
  std::int32_t position = 0;
  std::int32_t lastSlot = -1;
  bool placed = false;

  void Build(WindowRef& w) override;
  void Refill();
  void OnFrame(WindowRef& w) override {
    if (!placed) {
      placed = true;
      // The origin must match the grid drawn at 61, 57; its centre icon again lies 111 further on,
      // at 172, 168.
      Win_Soldier_PlaceOnGrid(61, 57, places);
    }
    if (list != nullptr && Menu_IsMouseInRect(w.x() + 61, w.y() + 340, 257, 146)) Menu_WheelScrollList(w.object(), list);
    if (lastSlot >= 0) lastSlot = -1;
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(20315), 100, 7, 182, 28, 0, 9);
    DrawBox(o, "Shape\\Menu\\grid2.SHP", 61, 57);
    DrawBox(o, "Shape\\Menu\\icon.SHP", 172, 168);
    DrawBox(o, "Shape\\Menu\\grid3.SHP", 61, 320);
    Menu_DrawShapeFileInRect(o, "Shape\\Menu\\ScrollBg01.SHP", 318, 336, 0, 318, 336, 333, 451);
    LabelBox(o, 165, 470, 20305);
    ValueBox(o, 255, 473, Pair(World_GetPlayerTroops(), World_GetPlayerAttrBonus6()).c_str());
  }
  void OnPressed(WindowRef&, std::int32_t id) override {
    // Clicks on the places arrive here too and are dropped.
    if (id != kSoldierCloseId) return;
    Menu_Open(kShopEntranceMenu, nullptr);
    Menu_Close(kNpcServiceMenu);
  }
  void OnDestroy(WindowRef&) override { g_soldiers.picker = nullptr; }
};

// The cell's value is a bag slot taken from Refill, not its position in the list, so it can be
// drawn as a bag cell directly.
void OnPickerCell(SceneObject* cell, std::int32_t event, std::int32_t slot) {
  if (event == ElementEvent_Draw) {
    Win_Bag_DrawItemCell(cell, slot);
    return;
  }
  if (event != ElementEvent_Click) return;
  if (SceneObject* owner = Obj_GetParent(cell))
    if (auto* p = dynamic_cast<SoldierPicker*>(Menu_GetWindowBody(owner))) p->lastSlot = slot;
}

// Gathers the bag slots that hold soldier cards: cards in slots 3 and 17 give the values 3 and 17,
// so the first two cells show those slots.
void SoldierPicker::Refill() {
  if (list == nullptr) return;
  std::int32_t kept[kSwBagSlots];
  std::int32_t count = 0;
  for (std::int32_t s = 0; s < kSwBagSlots; ++s) {
    const std::int32_t code = World_GetItemIdAt(kSwBagSource, s);
    if (code != 0 && (Tbl_GetItemType(code) & kCardTypeBits) != 0) kept[count++] = s;
  }
  // The values go on the heap because the list uses them after this returns. With no cards one
  // element is still allocated, so the list never gets the null that the equipment page passes for
  // plain row numbers.
  auto* values = new std::int32_t[count > 0 ? count : 1];
  std::memcpy(values, kept, sizeof(std::int32_t) * static_cast<std::size_t>(count));
  Menu_SetListRows(list, count, values, nullptr, nullptr);
}

void SoldierPicker::Build(WindowRef& w) {
  g_soldiers.picker = w.object();
  SceneObject* bar = Menu_AddScrollBar(w.object(), 7, 0, 28, &position, 115, 0, 16, 318, 320);
  list = Menu_CreateListData(1, bar, Text_GetWave(4), 0, &OnPickerCell);
  Refill();
  // Four rows of seven cells, 36 apart: cell 10 is column 3 of row 1, at x 64 + 108 = 172 and y
  // 323 + 36 = 359.
  if (list != nullptr)
    for (std::int32_t c = 0; c < 28; ++c) Menu_AddListCell(w.object(), list, 34, 34, -1, 64 + 36 * (c % 7), 323 + 36 * (c / 7));
  for (std::int32_t p = 0; p < kSoldierPlaces; ++p)
    places[p] = w.Add({.x = -1000, .y = 0, .width = 34, .height = 34, .id = kFirstPlaceId + p,
                       .callback = &OnPickerButton, .soundId = 4});
  Menu_AddCloseButton(w.object(), 1, &OnPickerButton);
}

// Opens a window the size of its base picture, with 420 by 520 as the starting values, and then
// sets that picture as its shape. Ownership of the body passes to the window.
SceneObject* OpenFramed(std::unique_ptr<TradeWindow> body, std::int32_t x, std::int32_t y, bool drag) {
  (void)drag;
  std::int32_t width = 420, height = 520;
  Menu_ShapeSize(kSoldierBaseShape, &width, &height);
  SceneObject* w = Trade_BuildWindow({.x = x, .y = y, .width = width, .height = height, .plane = 396, .framed = false},
                                     std::move(body));
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName(kSoldierBaseShape);
  return w;
}

}  // namespace

// Returns a pointer into the player's own data, not a copy, so it follows later changes of the
// state. It is null without a game state or for an index out of range, and the assertion keeps the
// whole table inside that data.
const SoldierEquipEntry* Win_Soldier_EquipEntry(std::int32_t entry) {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr || entry < 0 || entry >= kSoldierEquipSlots) return nullptr;
  static_assert(kSoldierEquipAt + kSoldierEquipSlots * sizeof(SoldierEquipEntry) <= sizeof gs->own);
  return reinterpret_cast<const SoldierEquipEntry*>(reinterpret_cast<const std::uint8_t*>(&gs->own) + kSoldierEquipAt +
                                                    sizeof(SoldierEquipEntry) * static_cast<std::size_t>(entry));
}

// One rebirth counts as 10 extra levels and two as 20; any other number adds none. Level 145 after
// one rebirth counts as 155 and unlocks three columns, and 200 unlocks all four.
std::int32_t Win_Soldier_UnlockedEquipColumns() {
  const std::int32_t rebirths = World_GetPlayerRebirths();
  const std::int32_t level = World_GetPlayerLevel() + (rebirths == 1 ? 10 : rebirths == 2 ? 20 : 0);
  std::int32_t u = 0;
  while (u < 4 && level >= kLevelSteps[u]) ++u;
  return u;
}

// Offsets in the formation record count cells of 36 pixels from the grid's centre, 111 from the
// origin. With origin 61, 245 the offset 1, 2 lands at 61 + 111 + 36 = 208 and 245 + 111 + 72 =
// 428. Without a record the buttons stay where they are.
void Win_Soldier_PlaceOnGrid(std::int32_t originX, std::int32_t originY, SceneObject* const* buttons) {
  const MatrixRecord* m = Tbl_GetMatrixRecord(World_GetPlayerFormation());
  if (m == nullptr || buttons == nullptr) return;
  for (std::int32_t k = 0; k < kSoldierPlaces; ++k)
    Menu_SetPos(buttons[k], originX + 111 + 36 * m->pos[k][0], originY + 111 + 36 * m->pos[k][1]);
}

void Win_Soldier_DrawSlot(SceneObject* element, std::int32_t place) {
  DrawSoldier(element, place, element != nullptr && Menu_IsMouseOverElement(element));
}

void Win_Soldier_OnFormationChanged() {
  // With the window closed there is no page body, and the new formation is picked up at the next
  // opening.
  if (FormationPage* f = FormationBody(g_soldiers.formation)) Win_Soldier_PlaceOnGrid(61, 245, f->places);
}

void Win_SoldierPicker_Refill() {
  if (g_soldiers.picker == nullptr) return;
  if (auto* p = dynamic_cast<SoldierPicker*>(Menu_GetWindowBody(g_soldiers.picker))) p->Refill();
}

void* Win_Soldier_Open(void*) {
  // A second opening returns the window already there, since g_soldiers has room for just one.
  if (g_soldiers.frame != nullptr) return g_soldiers.frame;
  return OpenFramed(std::make_unique<SoldierFrame>(), 45, 45, true);
}

void Win_Soldier_Close(void* window) {
  auto* frame = static_cast<SceneObject*>(window);
  // The windows are only marked as closing, not destroyed here. The comparison keeps one that has
  // already reached that state, or a later one, from being set back.
  for (SceneObject* o : {frame, g_soldiers.formation, g_soldiers.equip})
    if (o != nullptr && ElementView(o).lifeState() < MenuWindow_Closing) ElementView(o).lifeState() = MenuWindow_Closing;
}

void* Win_SoldierPicker_Open(void*) { return OpenFramed(std::make_unique<SoldierPicker>(), 600, 45, false); }

SceneObject* Win_Soldier_FormationPage() { return g_soldiers.formation; }
SceneObject* Win_Soldier_EquipPage() { return g_soldiers.equip; }
std::int32_t Win_Soldier_ShownPage() { return g_soldiers.shown; }

void Win_Soldier_RegisterWindows() {
  Menu_SetWindowFunctions(kMenuSoldiers, &Win_Soldier_Open, &Win_Soldier_Close);
  Menu_SetWindowFunctions(kMenuSoldierPicker, &Win_SoldierPicker_Open, nullptr);
}

namespace {
// Menus 5 and 6 open from the start of every program that links the soldier messages.
struct SoldierWindowRegistrar {
  SoldierWindowRegistrar() { Win_Soldier_RegisterWindows(); }
};
// The constructor runs during static initialisation, so registering must not depend on objects of
// other source files having been constructed already.
const SoldierWindowRegistrar g_soldierWindowRegistrar;
}  // namespace
