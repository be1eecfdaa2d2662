// The soul card window, menu 95: the options page with the six soul card slots and the merge
// page with the main card and the 32 material places (see soul_cards.h). Both pages are built
// with the window; the page not shown has its controls parked off the window (x + 2000).

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/client_utils.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/tables/state_helpers.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/soul_cards.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_names.h"

namespace {

// Draws the soul card menu and turns clicks on its two pages into equip requests, drags or changes
// of the shared merge state. Build creates the controls of both pages once and ShowPage moves them
// in or out of view, while the mergeShown flag decides what is drawn and which clicks count, so
// flag and positions must change together. Each frame first validates the picked bag slots, since
// the state holds slot numbers and not cards. A merge runs from the button through AskMerge and a
// yes/no box to MergeAnswer, which sends the request only on yes.
constexpr std::int32_t kSoulTabOptions = 11, kSoulTabMerge = 12, kSoulMainSlot = 13, kSoulMergeButton = 14;
constexpr std::int32_t kSoulParkShift = 2000;
constexpr std::int32_t kSoulMaterialBase = 100;  // control ids of the material places
// The help lists: the options page's five texts from 5005015 (the merge list's ids follow at
// 5005020) and the merge page's eight from 5005020, shown six and five at a time under a scroll
// bar and the wheel.
constexpr std::int32_t kSoulOptionHelpFirst = 5005015, kSoulOptionHelpRows = 5;
constexpr std::int32_t kSoulMergeHelpFirst = 5005020, kSoulMergeHelpRows = 8;
constexpr std::int32_t kSoulOptionHelpShown = 6, kSoulMergeHelpShown = 5, kSoulHelpLine = 18;
constexpr std::int32_t kSoulOptionBar = 1, kSoulMergeBar = 2;
constexpr std::uint32_t kSoulHotFits = 0x07E0, kSoulHotOther = 0xF800;
constexpr TradeCaption kSoulCaptions[] = {{kSoulMergeButton, 5005007}};

// MergeAnswer is static and gets no window, so it finds the open one here. Build sets the pointer
// and OnDestroy clears it.
SceneObject* g_soulWindow = nullptr;

// A text id without an entry gives an empty string, so callers can pass the result on to drawing
// and formatting without a null check.
const char* SoulCardText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// A slot record can exist and still be empty: item code 0 counts as no card, the same as a null
// pointer.
const CarriedItem* SoulSlotCard(std::int32_t i) {
  const CarriedItem* c = World_GetEquipSlot(kSoulFirstEquipKind + i);
  return c != nullptr && carried::Read16(c, carried::kCode) != 0 ? c : nullptr;
}

// Takes -1, the merge state's mark for an empty place, and answers null for it. It does not test
// for a soul card; Win_SoulCard_Validate does that every frame.
const CarriedItem* SoulBagCard(std::int32_t slot) {
  const CarriedItem* c = slot >= 0 ? World_GetBagSlot(slot) : nullptr;
  return c != nullptr && carried::Read16(c, carried::kCode) != 0 ? c : nullptr;
}

std::int32_t SoulCode(const CarriedItem* c) { return c != nullptr ? carried::Read16(c, carried::kCode) : 0; }

// Null for no card and also for a card whose code has no level record, so callers must test the
// result even when they hold a card.
const ItemLevelRecord* SoulLevel(const CarriedItem* c) { return c != nullptr ? App_FindItemLevel(SoulCode(c)) : nullptr; }

// Draws nothing without a level record. The icon number is padded to three digits: icon 7 loads
// 007.shp.
void SoulDrawFace(SceneObject* window, const CarriedItem* c, std::int32_t x, std::int32_t y) {
  const ItemLevelRecord* r = SoulLevel(c);
  if (r == nullptr) return;
  char face[40];
  std::snprintf(face, sizeof face, "Shape\\Face\\%03d.shp", r->bigIcon);
  Menu_DrawShapeFile(window, face, x, y, 0);
}

void SoulControlEvent(SceneObject* control, std::int32_t event, std::int32_t value);

struct SoulCardWindow : TradeWindow {
  SoulCardWindow() : TradeWindow({.drag = true}) {}
  // Keeps a control's home position inside the window. ShowPage computes each move from it and not
  // from the current position, so repeated page changes never add up.
  struct Placed {
    SceneObject* control;
    std::int32_t x, y;
  };
  std::vector<Placed> optionControls, mergeControls;  // parked and shown by page
  SceneObject* slotCells[kSoulCardSlots] = {};
  SceneObject* mainCell = nullptr;
  SceneObject* materialCells[kSoulMaterialPlaces] = {};
  // The scroll bar is given the address of `position`, so a list must stay where it is as long as
  // its bar lives; both lists are members of the window for that reason.
  struct HelpList {
    std::int32_t first, rows, shown;
    std::int32_t position = 0;
    SceneObject* bar = nullptr;
  };
  HelpList optionHelp{kSoulOptionHelpFirst, kSoulOptionHelpRows, kSoulOptionHelpShown};
  HelpList mergeHelp{kSoulMergeHelpFirst, kSoulMergeHelpRows, kSoulMergeHelpShown};

  // Adds a click area that reports to SoulControlEvent and notes it in the list of its page. A
  // control that could not be made is left out of the list, and the caller stores null, which the
  // drawing code has to allow for.
  SceneObject* AddCell(WindowRef& w, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                       std::int32_t height, std::vector<Placed>& page) {
    SceneObject* c = w.Add({.x = x, .y = y, .width = width, .height = height, .id = id,
                            .callback = &SoulControlEvent, .plain = true, .kind = ControlKind::PlainButton});
    if (c != nullptr) page.push_back({c, x, y});
    return c;
  }

  void Build(WindowRef& w) override {
    g_soulWindow = w.object();
    w.Add({.x = 32, .y = 47, .width = 153, .height = 23, .id = kSoulTabOptions, .soundId = 4, .textId = 5005002});
    w.Add({.x = 192, .y = 47, .width = 153, .height = 23, .id = kSoulTabMerge, .soundId = 4, .textId = 5005003});
    Menu_AddCloseButton(w.object(), 1, nullptr);
    // Three cells to a row, 100 apart across and 108 down: slot 4 lands at x 163, y 225.
    // DrawOptions repeats this formula for faces and tips, so both must change together.
    for (std::int32_t i = 0; i < kSoulCardSlots; ++i)
      slotCells[i] = AddCell(w, i, 63 + 100 * (i % 3), 117 + 108 * (i / 3), 50, 60, optionControls);
    mainCell = AddCell(w, kSoulMainSlot, 37, 94, 50, 60, mergeControls);
    // Eight places to a row with a step of 36 for cells of 34, which leaves a gap of 2. Place 9 is
    // the second of the second row, at x 83, y 372.
    for (std::int32_t p = 0; p < kSoulMaterialPlaces; ++p)
      materialCells[p] = AddCell(w, kSoulMaterialBase + p, 47 + 36 * (p % 8), 336 + 36 * (p / 8), 34, 34, mergeControls);
    if (SceneObject* b = Trade_AddPressedButton(w, 253, 480, kSoulMergeButton, kSoulCaptions, "Shape\\Menu\\Btn02_1.SHP"))
      mergeControls.push_back({b, 253, 480});
    AddHelpBar(w, optionHelp, kSoulOptionBar, 334, 335, 119, optionControls);
    AddHelpBar(w, mergeHelp, kSoulMergeBar, 322, 171, 94, mergeControls);
    // Has to come after all controls are added, because it only moves those already noted in the
    // page lists.
    ShowPage(false);
  }

  // The bar starts with length 0; DrawHelp gives it the real row count each time the list is
  // drawn.
  void AddHelpBar(WindowRef& w, HelpList& list, std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t track,
                  std::vector<Placed>& page) {
    list.bar = w.Add({.x = x, .y = y, .id = id, .kind = ControlKind::ScrollBar, .position = &list.position, .step = 1,
                      .length = 0, .page = list.shown, .track = track});
    if (list.bar != nullptr) page.push_back({list.bar, x, y});
  }

  // Moves controls only. The caller sets mergeShown to the same value, or the drawn page and the
  // reachable controls would differ.
  void ShowPage(bool merge) {
    for (const Placed& p : optionControls) Menu_SetElementPos(p.control, p.x + (merge ? kSoulParkShift : 0), p.y);
    for (const Placed& p : mergeControls) Menu_SetElementPos(p.control, p.x + (merge ? 0 : kSoulParkShift), p.y);
  }

  void OnFrame(WindowRef& w) override {
    // Cards can leave the bag while they are picked, so stale slots are dropped before anything
    // else in the frame uses them.
    Win_SoulCard_Validate();
    // The wheel scrolls the help list of the page shown while the mouse is over the list.
    const bool merge = Win_SoulCard_State().mergeShown;
    HelpList& list = merge ? mergeHelp : optionHelp;
    // The areas take in the scroll bar as well as the text: on the merge page 42 + 296 = 338, just
    // past the bar's background, which ends at 337.
    const std::int32_t x = merge ? 42 : 40, y = merge ? 171 : 335, width = merge ? 296 : 310, height = merge ? 94 : 119;
    if (list.bar != nullptr && Menu_IsMouseInRect(w.x() + x, w.y() + y, width, height)) Obj_ScrollByInput(list.bar, 1);
  }
  // Only Esc closes the window: the second button picks materials in the bag beside it.
  bool OnKey(WindowRef&) override { return (g_InputState.keys & (input_keys::kEsc << 16)) == 0; }

  // The rows of a help list from its scroll position on, in the light text colour of the
  // window's dark ground.
  void DrawHelp(WindowRef& w, HelpList& list, std::int32_t x, std::int32_t y, std::int32_t width) {
    const std::int32_t rows = list.rows;
    // The furthest first row. The merge list has 8 rows with 5 shown, so position stops at 3 and
    // the last view holds texts 5005023 to 5005027. The options list has 5 rows for 6 lines, so it
    // stays at 0 and the loop below ends at the row count.
    const std::int32_t last = std::max(0, rows - list.shown);
    list.position = std::clamp(list.position, 0, last);
    if (list.bar != nullptr) Obj_SetScroll(list.bar, rows, list.position, list.shown, 1, 0);
    for (std::int32_t r = 0; r < list.shown && list.position + r < rows; ++r)
      w.Text(SoulCardText(list.first + list.position + r), x, y + kSoulHelpLine * r, width, 16, 2, 1, kAlignLeft);
  }

  // Tints a cell only while the mouse is over it. The test uses the control's own position, so a
  // parked cell is not hit.
  void Highlight(SceneObject* control, std::int32_t width, std::int32_t height, bool fits) {
    if (control == nullptr || !Menu_IsMouseInRect(control->x, control->y, width, height)) return;
    Trade_TintCell(control, width, height, fits ? kSoulHotFits : kSoulHotOther);
  }

  void DrawOptions(WindowRef& w) {
    SceneObject* o = w.object();
    Menu_DrawShapeFile(o, "Shape\\Menu\\SoulCardOpt.SHP", 0, -1, 0);
    w.Text(SoulCardText(5005001), 99, 6, 180, 20, 1, 1);
    const DragState& d = Hud_GetDragState();
    for (std::int32_t i = 0; i < kSoulCardSlots; ++i) {
      const CarriedItem* c = SoulSlotCard(i);
      const std::int32_t x = 63 + 100 * (i % 3), y = 117 + 108 * (i / 3);
      SoulDrawFace(o, c, x, y);
      if (c != nullptr) {
        // The text box is 100 wide and starts 25 left of the 50 wide cell, so both share a centre:
        // 38 + 50 = 63 + 25 = 88 in the first column.
        w.Text(World_GetItemName(const_cast<CarriedItem*>(c)), 38 + 100 * (i % 3), 180 + 108 * (i / 3), 100, 20, 2, 1);
        if (const ItemLevelRecord* r = SoulLevel(c)) {
          char level[64];
          Text_FormatSafe(level, sizeof level, SoulCardText(5005004), {r->level});
          w.Text(level, 38 + 100 * (i % 3), 200 + 108 * (i / 3), 100, 20, 2, 1);
        }
      }
      // A slot shows as fitting for an empty hand, for the card just lifted from this same slot,
      // and for a held item with the soul card bit.
      const bool fits = d.kind == 0 || (d.source == kContainerEquip && d.slot == kSoulFirstEquipKind + i) ||
                        (Tbl_GetItemType2(d.id) & kSoulCardBit) != 0;
      Highlight(slotCells[i], 50, 60, fits);
      if (c != nullptr && Menu_IsMouseInRect(w.x() + x, w.y() + y, 50, 60)) ItemText_ShowItemTip(w.x() + x + 25, w.y() + y, 60, c);
    }
    Menu_DrawShapeFileInRect(o, "Shape\\Menu\\scrollBG.SHP", 334, 335, 0, 334, 335, 349, 453);
    DrawHelp(w, optionHelp, 40, 341, 294);
  }

  void DrawMerge(WindowRef& w) {
    SceneObject* o = w.object();
    const SoulMergeState& s = Win_SoulCard_State();
    Menu_DrawShapeFile(o, "Shape\\Menu\\SoulCardMerge.SHP", 0, 0, 0);
    w.Text(SoulCardText(5005001), 99, 6, 180, 20, 1, 1);
    const CarriedItem* main = SoulBagCard(s.main);
    const ItemLevelRecord* level = SoulLevel(main);
    char line[64];
    w.Text(SoulCardText(20365), 101, 92, 40, 16, 2, 1, kAlignLeft);
    w.Text(SoulCardText(33), 229, 92, 40, 16, 2, 1, kAlignLeft);
    w.Text(SoulCardText(5005010), 105, 116, 40, 16, 2, 1, kAlignLeft);
    w.Text(SoulCardText(5005011), 115, 137, 40, 16, 2, 1, kAlignLeft);
    if (main != nullptr) {
      w.Text(World_GetItemName(const_cast<CarriedItem*>(main)), 138, 92, 90, 16, 2, 1, kAlignLeft);
      // A card without a level record still gets its lines, with 0 for the level and for the
      // experience to reach.
      Text_FormatSafe(line, sizeof line, "%d", {level != nullptr ? level->level : 0});
      w.Text(line, 266, 92, 60, 16, 2, 1, kAlignLeft);
      Text_FormatSafe(line, sizeof line, "%d", {carried::Read32(main, 75)});
      w.Text(line, 138, 116, 100, 16, 2, 1, kAlignLeft);
      w.Text("/", 240, 116, 20, 16, 2, 1, kAlignLeft);
      Text_FormatSafe(line, sizeof line, "%d", {level != nullptr ? level->nextExperience : 0});
      w.Text(line, 266, 116, 80, 16, 2, 1, kAlignLeft);
      SoulDrawFace(o, main, 37, 94);
    }
    // The sums are 64-bit and the format takes a 32-bit number, so they are capped before the
    // cast. A total of 3,000,000,000 shows as 2147483647 and not as a negative number.
    Text_FormatSafe(line, sizeof line, "%d", {static_cast<std::int32_t>(std::min<std::int64_t>(Win_SoulCard_MaterialExp(), 0x7FFFFFFF))});
    w.Text(line, 139, 138, 120, 16, 2, 1, kAlignLeft);
    Text_FormatSafe(line, sizeof line, "%d", {static_cast<std::int32_t>(std::min<std::int64_t>(Win_SoulCard_MaterialGold(), 0x7FFFFFFF))});
    w.Text(line, 75, 483, 120, 16, 2, 1, kAlignLeft);
    w.Text(SoulCardText(5005006), 115, 297, 200, 16, 2, 1, kAlignLeft);
    Menu_DrawShapeFileInRect(o, "Shape\\Menu\\scrollBG.SHP", 322, 171, 0, 322, 171, 337, 264);
    DrawHelp(w, mergeHelp, 42, 175, 280);
    const DragState& d = Hud_GetDragState();
    // Only the origin of the held item counts for the colour; whether it is a soul card is tested
    // when it is dropped.
    const bool bagCardHeld = d.kind == kDragItem && d.source == kBagDragSource;
    Highlight(mainCell, 50, 60, d.kind == 0 || bagCardHeld);
    if (main != nullptr && Menu_IsMouseInRect(w.x() + 37, w.y() + 94, 50, 60)) ItemText_ShowItemTip(w.x() + 62, w.y() + 94, 60, main);
    for (std::int32_t p = 0; p < kSoulMaterialPlaces; ++p) {
      SceneObject* cell = materialCells[p];
      const CarriedItem* c = SoulBagCard(s.materials[p]);
      // AddCell may have returned null for this place, and painting and hit tests below read the
      // cell.
      if (cell == nullptr) continue;
      if (c != nullptr) Trade_PaintItem(cell, c);
      Highlight(cell, 34, 34, d.kind == 0 || bagCardHeld);
      if (c != nullptr && Menu_IsMouseInRect(cell->x, cell->y, 34, 34)) Trade_ShowCellTip(cell, c);
    }
  }

  void Draw(WindowRef& w) override {
    if (Win_SoulCard_State().mergeShown) DrawMerge(w);
    else DrawOptions(w);
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    SoulMergeState& s = Win_SoulCard_State();
    switch (id) {
      case kSoulTabOptions:
        // Going back to the options page gives up the main card and all materials. This also
        // clears mergeShown, which ShowPage(false) then matches.
        Win_SoulCard_ResetMerge();
        ShowPage(false);
        break;
      case kSoulTabMerge:
        // Picks are not reset here, so pressing the tab again on the merge page keeps them.
        s.mergeShown = true;
        ShowPage(true);
        break;
      case 3:
      case 4: Menu_Close(MenuId_SoulCards); break;
      case kSoulMergeButton: AskMerge(w); break;
      default: break;
    }
  }

  // Win_SoulCard_MergeRefusal returns the id of the message to show, with 0 meaning the merge may
  // be asked.
  void AskMerge(WindowRef& w) {
    if (const std::int32_t refusal = Win_SoulCard_MergeRefusal(); refusal != 0) {
      Win_Chat_ShowSystemMessageId(refusal);
      return;
    }
    // Input is held before the box is opened. If the box cannot be made, MergeAnswer runs at once
    // with 0 and undoes both steps; held afterwards, the window would stay locked with no answer
    // to free it.
    Win_SoulCard_State().inputOn = false;
    HoldInput(w);
    if (Dlg_ShowMessage(3, 1, SoulCardText(5005013), nullptr, &MergeAnswer, -1) == nullptr) MergeAnswer(nullptr, 0);
  }

  // Runs for every answer, so the input flag is restored on a no as well. The window may be gone
  // by then, hence the two null checks. Any answer but 1 leaves the picked cards in place.
  static void MergeAnswer(void*, std::int32_t answer) {
    Win_SoulCard_State().inputOn = true;
    if (g_soulWindow != nullptr)
      if (TradeWindow* body = Trade_GetWindow(g_soulWindow)) body->ReleaseInput(g_soulWindow);
    if (answer == 1) Win_SoulCard_SendMerge();
  }

  void OnDestroy(WindowRef& w) override {
    // Compares first, so that destroying one window does not clear the pointer when it already
    // belongs to another.
    if (g_soulWindow == w.object()) g_soulWindow = nullptr;
  }
};

// The second button takes the card off into the first free bag slot. The first button equips a
// held item, lifts the slot's card with an empty hand, or lets go of any other held thing.
void SoulSlotClick(std::int32_t i, bool right) {
  const CarriedItem* c = SoulSlotCard(i);
  const DragState d = Hud_GetDragState();
  const std::int32_t kind = kSoulFirstEquipKind + i;
  if (right) {
    // Nothing is sent for an empty slot, while the own character's flag 400 is set, or, below,
    // with no free bag slot.
    if (c == nullptr || State_IsOwnObjectFlag400() != 0) return;
    const std::int32_t free = World_FindFreeBagSlot();
    if (free < 0) return;
    Win_Bag_SendChangeItem(SoulCode(c), c->raw + carried::kIdLow, kContainerEquip, kind, kContainerBag, free);
    return;
  }
  if (d.kind == kDragItem) {
    const std::uint8_t* uid = World_GetItemUid(static_cast<std::int32_t>(d.source), d.slot);
    // The request names the item by its unique id as well as by its places. If the id cannot be
    // found nothing is sent, but the drag still ends.
    if (uid != nullptr) Win_Bag_SendChangeItem(d.id, uid, static_cast<std::int32_t>(d.source), d.slot, kContainerEquip, kind);
    Hud_ClearDrag();
    return;
  }
  if (d.kind == 0) {
    if (c != nullptr) Hud_BeginDrag(kDragItem, kContainerEquip, kind, SoulCode(c), 1);
    return;
  }
  Hud_ClearDrag();
}

void SoulMainClick(bool right) {
  SoulMergeState& s = Win_SoulCard_State();
  if (right) {
    s.main = -1;
    return;
  }
  const DragState d = Hud_GetDragState();
  if (d.kind == 0) {
    const CarriedItem* c = SoulBagCard(s.main);
    if (c == nullptr) return;
    // The drag must take s.main before it is cleared. Lifted this way the card is an ordinary bag
    // item in the hand: dropped here it becomes the main card again, dropped on a material place
    // it can be added there.
    Hud_BeginDrag(kDragItem, kBagDragSource, s.main, SoulCode(c), carried::Read16(c, carried::kCount));
    s.main = -1;
    return;
  }
  // A card held from the bag becomes the main card unless it is a material; any other held
  // thing is only let go.
  if (d.kind == kDragItem && d.source == kBagDragSource && Win_SoulCard_IsSoulCard(SoulBagCard(d.slot)))
    Win_SoulCard_SetMain(d.slot);
  Hud_ClearDrag();
}

// The place clicked matters only for removal. A dropped card goes to the first empty place, so
// dropping on place 20 of an empty page fills place 0. An empty hand does nothing.
void SoulMaterialClick(std::int32_t place, bool right) {
  if (right) {
    Win_SoulCard_RemoveMaterial(place);
    return;
  }
  const DragState d = Hud_GetDragState();
  if (d.kind == 0) return;
  if (d.kind == kDragItem && d.source == kBagDragSource) Win_SoulCard_AddMaterial(d.slot);
  Hud_ClearDrag();
}

// `value` is the control's id: 0 to 5 for the equipment slots, 13 for the main card, 100 to 131
// for the materials. The page is checked along with the id, so a cell acts only while its own page
// is shown.
void SoulControlEvent(SceneObject* control, std::int32_t event, std::int32_t value) {
  if (event != ElementEvent_Click && event != ElementEvent_RightClick) return;
  const bool right = event == ElementEvent_RightClick;
  if (SceneObject* window = Obj_GetParent(control)) Obj_SetActive(window, 1);
  const bool merge = Win_SoulCard_State().mergeShown;
  if (!merge && value >= 0 && value < kSoulCardSlots) SoulSlotClick(value, right);
  else if (merge && value == kSoulMainSlot) SoulMainClick(right);
  else if (merge && value >= kSoulMaterialBase && value < kSoulMaterialBase + kSoulMaterialPlaces)
    SoulMaterialClick(value - kSoulMaterialBase, right);
}

}  // namespace

void* Win_SoulCard_Open(void*) {
  // The reset comes before the window is built, so mergeShown is false when Build shows the
  // options page. The input flag is set separately because the reset does not touch it.
  Win_SoulCard_ResetMerge();
  Win_SoulCard_State().inputOn = true;
  return Trade_OpenBase2WindowAt(std::make_unique<SoulCardWindow>(), 45, 45);
}

void Win_SoulCard_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_SoulCards, &Win_SoulCard_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_SoulUpgrade, &Win_SoulUpgrade_Open, nullptr);
}
