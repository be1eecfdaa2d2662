// The organisation war windows, menus 65 to 71, on the trade-window kit: one body (OrgPvpWindow)
// draws the title and subtitle, runs the back and close buttons and the switchable action
// buttons; each window adds its controls and its drawing. A window that sent its request holds
// its input until the server's state code (4171) releases or replaces it. The record they show
// is OrgWarBoard (org_war_data.cpp).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/windows/character/boards.h"
#include "client/windows/character/org_war.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/game_state_access.h"
#include "client/world/pulse.h"
#include "client/world/text_helpers.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/resource/shape_names.h"

namespace {

// Builds, draws and runs the seven war windows over the one shared record. An open function resets
// the fields its window must start fresh with, then OrgOpen creates the window around a body whose
// Build adds the controls. Drawing reads the record directly, so data stored by a message shows
// without further notice. Clicks on cells change the selections in the record, while buttons go
// through OnInputOff to Act, whose true result holds the input. The functions at the end let the
// message handlers release that hold and switch the action buttons.
constexpr std::int32_t kOrgBack = 3, kOrgClose = 4, kOrgAction = 10, kOrgCommandB = 11, kOrgLeave = 12,
                       kOrgPledgeBox = 13, kOrgCountEdit = 20, kOrgAmountEdit = 21;
// List ids need to be distinct only within one window, so the slot list and the history list can
// both be 1. The side cells take one id for each of the three slots.
constexpr std::int32_t kOrgSlotList = 1, kOrgPicker = 2, kOrgRecordList = 5, kOrgSideCells = 6 /* 6..8 */,
                       kOrgHistoryList = 1;
constexpr std::int32_t kOrgCell = 34;
constexpr const char* kOrgBase = "Shape\\Menu\\010Base2.SHP";
constexpr const char* kOrgMenuBase = "Shape\\Menu\\orgPVPmenuBG.SHP";

std::string OrgText(std::int32_t id) { return Text_GetName(id); }

// "%d/%d/%d %02d:%02d" of a time in local time.
std::string OrgDate(std::uint32_t time) {
  // Returns a placeholder when the time cannot be converted. In the converted time the year counts
  // from 1900 and the month from 0, hence the two additions below.
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return "---";
  char out[48];
  std::snprintf(out, sizeof out, "%d/%d/%d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return out;
}

// "%s <date> %s <number>", or "%s --- %s ---" without a time.
std::string OrgSlotLine(std::int32_t lead, const OrgWarSlot* slot, std::int32_t numberText, std::uint32_t number) {
  // Covers a missing slot as well, so callers may pass null to get the line with dashes.
  if (slot == nullptr || slot->time == 0) return OrgText(lead) + " --- " + OrgText(numberText) + " ---";
  return OrgText(lead) + " " + OrgDate(slot->time) + " " + OrgText(numberText) + " " + std::to_string(number);
}

// Taking the field by array reference fixes its size at 15 when compiling. The output has room for
// all 15 bytes and a terminator.
std::string OrgName(const char (&field)[15]) {
  char out[16];
  Board_NameText(field, out);
  return out;
}

constexpr std::uint32_t kOrgShadowedText = 1;  // the text kind drawn with its shadow

void OrgTextAt(SceneObject* el, const std::string& text, std::int32_t x, std::int32_t y, std::int32_t width,
               std::uint32_t colour, std::int32_t align = kAlignLeft) {
  // A red figure (a side at its cap) is drawn with its dark shadow, by which it reads on the board.
  Menu_DrawTextDefault(el, text.c_str(), x, y, width, 16, 1, colour == 2 ? kOrgShadowedText : 0, colour, 2, align, 0);
}

// The box function takes absolute coordinates, so the element's position is added here. The text
// helper above passes its offsets on relative to the element.
void OrgFramed(SceneObject* el, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  Menu_DrawFramedBox(el->x + x, el->y + y, el->x + x + w, el->y + y + h, el->plane);
}

// An item in a framed 34 x 34 box at (x, y) of the element, with its tooltip while `hover` and
// the mouse is inside the box.
void OrgItemBox(SceneObject* el, const CarriedItem& item, std::int32_t x, std::int32_t y, bool hover, bool framed) {
  // `hover` usually stands for a whole row, so the mouse is tested against the box itself before
  // the tooltip appears.
  const std::int32_t ax = el->x + x, ay = el->y + y;
  if (framed)
    Menu_DrawFramedBox(ax, ay, ax + kOrgCell, ay + kOrgCell, el->plane);
  else
    Menu_DrawFrameCorners(ax, ay, ax + kOrgCell, ay + kOrgCell, el->plane);
  // Item code 0 means no item: the frame is drawn and stays empty.
  if (carried::Read16(&item, carried::kCode) == 0) return;
  ItemText_DrawItemIcon(&item, ax + 1, ay + 1, el->plane);
  if (hover && Menu_IsMouseInRect(ax, ay, kOrgCell, kOrgCell)) ItemText_ShowItemTip(ax + 17, ay, kOrgCell, &item);
}

// One side: the army name, the amount with the pledge label, the pledged item.
void Win_OrgPvp_DrawSideBox(SceneObject* el, const OrgWarSide& side, std::int32_t x, std::int32_t y, std::int32_t w,
                            std::uint32_t colour, bool hover) {
  // The item box takes the right 34 units and the text keeps clear of it. With w = 326 the text is
  // 286 wide, the right-aligned label ends at 288 and the box starts at 292.
  const std::string name = OrgName(side.armyName);
  OrgTextAt(el, OrgText(20536) + (name.empty() ? " ---" : " " + name), x + 2, y, w - 40, colour);
  OrgTextAt(el, OrgText(20981) + " " + std::to_string(side.amount), x + 2, y + 17, w - 40, colour);
  OrgTextAt(el, OrgText(20982), x, y + 17, w - 38, colour, kAlignRight);
  OrgItemBox(el, side.item, x + w - kOrgCell, y, hover, true);
}

// A side with its backers, figure and backing total under a line.
void Win_OrgPvp_DrawSideTotals(SceneObject* el, const OrgWarSlotSide& s, std::int32_t x, std::int32_t y,
                               std::int32_t w, std::uint32_t colour, bool hover) {
  Win_OrgPvp_DrawSideBox(el, s.side, x, y, w, colour, hover);
  // A rule one unit high closes the upper part, which ends at y + 33. The two lines of figures
  // follow at y + 34 and y + 51.
  Menu_FillBox(el->x + x, el->y + y + 33, el->x + x + w, el->y + y + 34, el->plane, 0x8410, 0x51000000u);
  // The limits printed here and in the backing line are literal text, so they must be changed
  // together with kOrgWarBackersCap and kOrgWarBackingCap. A figure at its cap turns to colour 2.
  OrgTextAt(el, OrgText(20995) + " " + std::to_string(s.backers) + "/100", x + 2, y + 34, 128,
            s.backers >= kOrgWarBackersCap ? 2 : colour);
  OrgTextAt(el, OrgText(20996) + " " + std::to_string(s.figure), x + 132, y + 34, w - 134, colour);
  OrgTextAt(el, OrgText(20994) + " " + std::to_string(s.backingTotal) + "/1000000", x + 2, y + 51, w - 4,
            s.backingTotal >= kOrgWarBackingCap ? 2 : colour);
}

void OrgMoneyBox(SceneObject* el, std::int32_t x, std::int32_t y) {
  Menu_DrawShapeFile(el, "Shape\\Menu\\itemMallGoldIcon2.SHP", x, y, 0);
  OrgFramed(el, x + 20, y, 96, 20);
  OrgTextAt(el, std::to_string(static_cast<std::int32_t>(World_GetPlayerMoney())), x + 20, y + 2, 92, 1, kAlignRight);
}

bool OrgHot(SceneObject* el, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  return Menu_IsMouseInRect(el->x + x, el->y + y, w, h);
}

struct OrgPvpLayout {
  std::int32_t menu = 0;
  // Text id of the subtitle; with 0 neither the plate nor the text is drawn.
  std::int32_t subtitle = 0;
  bool wide = false;  // window 69
  std::int32_t actionCaption = 16;
};

class OrgPvpWindow : public TradeWindow {
 public:
  // The layout is fixed at construction, because OrgOpen reads it before the window exists to
  // choose the background and position.
  explicit OrgPvpWindow(OrgPvpLayout layout) : layout_(layout) {}
  const OrgPvpLayout& layout() const { return layout_; }
  // Ids of the buttons that EnableActions switches. Build must fill this before its first
  // EnableActions call, or that call changes no button.
  std::vector<std::int32_t> switchable;
  // The last state asked for, which Win_OrgPvp_ActionsEnabled reports. It stays true in windows
  // that never switch their buttons.
  bool actionsOn = true;

  void Draw(WindowRef& w) override {
    // The frame parts come first and the window's own drawing last, so DrawBody paints over the
    // title area if the two overlap.
    SceneObject* el = w.object();
    if (layout_.wide)
      Menu_DrawTextDefault(el, OrgText(20969).c_str(), 213, 8, 247, 29, 0, 0, 9, 2, kAlignCentre, 0);
    else
      Menu_DrawTextDefault(el, OrgText(20969).c_str(), 100, 7, 182, 29, 0, 0, 9, 2, kAlignCentre, 0);
    if (layout_.subtitle != 0) {
      const std::int32_t x = layout_.wide ? 255 : 113;
      Menu_DrawShapeFile(el, "Shape\\Menu\\011title.shp", x, 50, 0);
      Menu_DrawTextDefault(el, OrgText(layout_.subtitle).c_str(), x, 50, 152, 25, 1, 0, 1, 2, kAlignCentre, 0);
    }
    DrawBody(w);
  }
  virtual void DrawBody(WindowRef&) {}
  // The action of a button; true holds the input until the server's state code.
  virtual bool Act(WindowRef&, std::int32_t) { return false; }

  void OnInputOff(WindowRef& w, std::int32_t id) override {
    // Back and close are handled here for all the windows and lead to the shop entrance without
    // sending anything. They never reach Act.
    if (id == kOrgBack || id == kOrgClose) {
      Menu_Close(layout_.menu);
      Menu_Open(MenuId_ShopEntrance, nullptr);
      return;
    }
    // Pressing the pledge box takes the pledge back; the bag itself is not touched.
    if (id == kOrgPledgeBox) {
      Win_OrgPvp_Board().selectedBagSlot = -1;
      return;
    }
    // Id 0 is no button. The hold comes after Act because only a request that was really sent will
    // get an answer to end it.
    if (id != 0 && Act(w, id)) HoldInput(w);
  }
  // Presses arrive by two routes and both must have the same effect.
  void OnPressed(WindowRef& w, std::int32_t id) override { OnInputOff(w, id); }

  std::int32_t OnEditKey(WindowRef&, std::int32_t id, std::int32_t key) override {
    if (id != kOrgCountEdit && id != kOrgAmountEdit) return 1;
    // 1 lets the key through and 0 drops it. Codes below 32 pass so that control keys such as
    // backspace (8) work, and of the printable characters only digits do.
    return key < 32 || (key >= '0' && key <= '9') ? 1 : 0;
  }

  void EnableActions(WindowRef& w, bool on) {
    // The state is stored even if a button cannot be found, so the answer to ActionsEnabled
    // follows the request and not the controls.
    actionsOn = on;
    for (const std::int32_t id : switchable)
      if (SceneObject* b = w.Find(id)) Menu_EnableElement(b, on ? 1 : 0);
  }

 protected:
  void AddButton(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t id, std::int32_t caption) {
    const TradeCaption c[] = {{id, caption}};
    Trade_AddPressedButton(w, x, y, id, c);
  }
  void AddBackAndClose(WindowRef& w) {
    AddButton(w, 293, 470, kOrgBack, 20392);
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
  }
  // A digit field after its label at (x, y): count (2 digits) or amount (9 digits).
  void AddField(WindowRef& w, std::int32_t label, std::int32_t x, std::int32_t y, std::int32_t gap, bool count) {
    OrgBoard& b = Win_OrgPvp_Board();
    // The field starts after the label's measured width, so a label of another length in the text
    // table moves it.
    const std::int32_t width = Text_MeasureWidth(Text_GetName(label), 1, 0);
    // The edit box works directly on the record's buffer, where the requests read it. The limits
    // of 2 and 9 characters leave one byte for the terminator in the 3-byte and 10-byte buffers.
    w.Add({.x = x + width + gap, .y = y, .id = count ? kOrgCountEdit : kOrgAmountEdit,
           .kind = ControlKind::FramedEditBox, .font = 1, .buffer = count ? b.countText : b.amountText,
           .maxChars = count ? 2 : 9});
    labels_.push_back({label, x, y, 0, kAlignLeft});
  }
  void AddPledgePicker(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t visibleRows, std::int32_t listId) {
    // The grid is fitted to the bag slots of the player's own character, in rows of five. Seven
    // visible rows, for example, show 35 cells.
    const std::int32_t usable = State_GetBagSlots(World_GetOwnCharacter());
    grid_.Fit(usable, 5, 5 * visibleRows);
    picker_.Build(w, listId, x, y, 5, visibleRows, kOrgCell, kOrgCell, grid_.rows / 5);
    // Remembered so that the draw, click and wheel code can tell the picker from the window's
    // other lists. 0 means there is no picker.
    pickerId_ = listId;
  }
  void AddPledgeBox(WindowRef& w, std::int32_t x, std::int32_t y) {
    // The control only catches the press; DrawPledgeBox paints the frame and the item at the
    // position kept here.
    w.Add({.x = x, .y = y, .width = 38, .height = 38, .id = kOrgPledgeBox, .plain = true});
    pledgeX_ = x;
    pledgeY_ = y;
  }
  void AddSlotList(WindowRef& w) {
    // The three rows match slots 0 to 2, so the row number is passed to Win_OrgPvp_Slot unchanged.
    w.Add({.x = 25, .y = 102, .width = 326, .height = 16, .kind = ControlKind::CellGrid, .listId = kOrgSlotList,
           .columns = 1, .rows = 3, .rowCount = 3});
  }
  void Label(std::int32_t id, std::int32_t x, std::int32_t y, std::int32_t width = 0, std::int32_t align = kAlignLeft) {
    labels_.push_back({id, x, y, width, align});
  }
  void DrawLabels(WindowRef& w) const {
    for (const LabelAt& l : labels_) {
      const char* t = Text_GetName(l.id);
      // Labels added without a width take their measured width plus 2.
      const std::int32_t width = l.width > 0 ? l.width : Text_MeasureWidth(t, 1, 0) + 2;
      Menu_DrawTextDefault(w.object(), t, l.x, l.y, width, 18, 1, 0, 9, 2, l.align, 0);
    }
  }
  void DrawPledgeBox(WindowRef& w) const {
    // A negative position means the window added no pledge box.
    if (pledgeX_ < 0) return;
    const OrgWarBoard& b = Win_OrgPvp_Board();
    SceneObject* el = w.object();
    OrgFramed(el, pledgeX_, pledgeY_, 38, 38);
    // The bag slot is looked up at each drawing, so the box turns empty when the item leaves the
    // bag while the index is still selected.
    const CarriedItem* item = b.selectedBagSlot >= 0 ? World_GetBagSlot(b.selectedBagSlot) : nullptr;
    if (item == nullptr || carried::Read16(item, carried::kCode) == 0) return;
    ItemText_DrawItemIcon(item, el->x + pledgeX_ + 2, el->y + pledgeY_ + 2, el->plane);
    if (OrgHot(el, pledgeX_, pledgeY_, 38, 38)) ItemText_ShowItemTip(el->x + pledgeX_ + 19, el->y + pledgeY_, 38, item);
  }
  // The slot list's rows (windows 65 and 67).
  static void DrawSlotRow(SceneObject* cell, std::int32_t r) {
    const OrgWarSlot* s = Win_OrgPvp_Slot(r);
    if (s == nullptr) return;
    // The highlight goes down before the text, which would otherwise be covered by it.
    if (r == Win_OrgPvp_Board().selectedSlot)
      Menu_FillBox(cell->x, cell->y, cell->x + 326, cell->y + 16, cell->plane, Win_Util_PulseColour());
    if (s->time == 0) return;
    const std::uint32_t colour = Menu_IsCellPressed(cell) ? 5 : 1;
    OrgTextAt(cell, OrgDate(s->time), 10, 0, 220, colour);
    const bool free = Win_OrgPvp_IsSlotFree(r);
    // A taken slot keeps colour 2 for its state text even while the row is pressed.
    OrgTextAt(cell, OrgText(free ? 20977 : 20978), 240, 0, 86, free ? colour : 2);
  }
  bool DrawPicker(SceneObject* cell, std::int32_t listId, std::int32_t slot) const {
    // False tells the caller that the cell belongs to another list, which it must draw itself.
    if (listId != pickerId_) return false;
    // Locked cells show a cross and nothing else: no item, no tint and no tooltip.
    if (grid_.Locked(slot)) {
      Menu_DrawShapeFile(cell, "Shape\\Menu\\x.SHP", 0, 0, 0);
      return true;
    }
    const CarriedItem* item = World_GetBagSlot(slot);
    const bool has = item != nullptr && carried::Read16(item, carried::kCode) != 0;
    if (has) Trade_PaintItem(cell, item);
    // The tints lie over the item, with the pressed one last, so a pressed cell shows it even when
    // it is also the chosen pledge.
    if (slot == Win_OrgPvp_Board().selectedBagSlot) Trade_TintCell(cell, kOrgCell, kOrgCell, Win_Util_PulseColour());
    if (Menu_IsCellPressed(cell)) {
      Trade_TintCell(cell, kOrgCell, kOrgCell, 1024);
      if (has) Trade_ShowCellTip(cell, item);
    }
    return true;
  }
  bool ClickPicker(std::int32_t listId, std::int32_t slot) const {
    if (listId != pickerId_) return false;
    // A locked cell, or an item that PickPledge refuses, still counts as handled, so the caller
    // does not treat the index as a row of its own list.
    if (!grid_.Locked(slot)) Win_OrgPvp_PickPledge(slot);
    return true;
  }
  void OnFrame(WindowRef& w) override {
    if (pickerId_ != 0) picker_.Wheel(w);
  }

 private:
  using OrgBoard = OrgWarBoard;
  struct LabelAt {
    std::int32_t id, x, y, width, align;
  };
  OrgPvpLayout layout_;
  std::vector<LabelAt> labels_;
  TradeList picker_;
  TradeBagGrid grid_;
  std::int32_t pickerId_ = 0;
  std::int32_t pledgeX_ = -1, pledgeY_ = -1;
};

SceneObject* OrgOpen(std::unique_ptr<OrgPvpWindow> body, std::int32_t focus) {
  // Must be read before `body` is moved into Trade_BuildWindow below, which leaves the pointer
  // null.
  const bool wide = body->layout().wide;
  const char* file = wide ? kOrgMenuBase : kOrgBase;
  std::int32_t width = wide ? 680 : 380, height = wide ? 560 : 510;
  // The sizes above are the starting values; the call gets pointers to both and can replace them
  // with those of the shape.
  Menu_ShapeSize(file, &width, &height);
  // Positions are laid out for 1024 x 768 and shifted by half of the extra room. A width of 1280
  // gives 128, so a narrow window stands at 45 + 128 = 173; a smaller screen gives 0, not a
  // negative shift.
  const std::int32_t dx = std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
  const std::int32_t dy = std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  const std::int32_t x = wide ? 181 : 45, y = wide ? 18 : 45;
  SceneObject* w = Trade_BuildWindow(
      {.x = x + dx, .y = y + dy, .width = width, .height = height, .framed = false, .focusedEdit = focus},
      std::move(body));
  if (w == nullptr) return nullptr;
  // The window is built without a frame; its background is this shape.
  w->shapeId = w->firstShapeId = Shape_LookupName(file);
  if (EditGroup* g = Menu_GetEditGroup(w)) Menu_SetActiveEditGroup(g);
  return w;
}

OrgPvpWindow* OrgBody(std::int32_t menu) {
  // The cast gives null for a window with another kind of body, and the callers test for that.
  return dynamic_cast<OrgPvpWindow*>(Trade_GetWindow(Menu_Get(menu)));
}

// ---- window 65: put up an offer ----

struct OrgOfferWindow : OrgPvpWindow {
  OrgOfferWindow() : OrgPvpWindow({.menu = MenuId_OrgWar65, .subtitle = 20970}) {}
  void Build(WindowRef& w) override {
    // The controls are the slot list at the top, the count and amount fields with the pledge box
    // at the left, and the bag picker of seven rows beside them.
    AddBackAndClose(w);
    Label(20976, 25, 80, 330);
    AddSlotList(w);
    Label(20979, 25, 161, 330);
    Label(20983, 155, 186);
    AddPledgePicker(w, 155, 208, 7, kOrgPicker);
    Label(20980, 30, 211);
    AddField(w, 20080, 35, 231, 5, true);
    Label(21029, 30, 286);
    AddField(w, 20055, 35, 306, 5, false);
    Label(20982, 30, 361);
    Label(21030, 35, 378);
    AddPledgeBox(w, 70, 398);
    AddButton(w, 230, 470, kOrgAction, 16);
  }
  void DrawBody(WindowRef& w) override {
    DrawLabels(w);
    DrawPledgeBox(w);
    OrgMoneyBox(w.object(), 25, 470);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t v) override {
    // The picker gets the first try at each cell, and only a cell it declines is drawn as a slot
    // row.
    if (!DrawPicker(cell, listId, v) && listId == kOrgSlotList) DrawSlotRow(cell, v);
  }
  void OnCell(WindowRef&, std::int32_t listId, std::int32_t v, std::int32_t event) override {
    // Other events stop before ClickPicker is called, so moving over a bag cell cannot change the
    // pledge.
    if (event != ElementEvent_Click || ClickPicker(listId, v)) return;
    // Here the slot is only remembered; its time reaches the server with request 3228.
    if (listId == kOrgSlotList) Win_OrgPvp_ClickSlot(v, false);
  }
  bool Act(WindowRef&, std::int32_t id) override { return id == kOrgAction && Win_OrgPvp65_SendRequestA(); }
};

// ---- window 66: offer made, waiting ----

struct OrgWaitOfferWindow : OrgPvpWindow {
  OrgWaitOfferWindow() : OrgPvpWindow({.menu = MenuId_OrgWar66, .subtitle = 20987}) {}
  void Build(WindowRef& w) override {
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
    Label(20988, 25, 80, 330);
    Label(20998, 25, 145, 330);
    AddButton(w, 230, 470, kOrgAction, 16);
    AddButton(w, 167, 470, kOrgCommandB, 20991);
    AddButton(w, 293, 470, kOrgLeave, 17);
    // Both buttons answer an opponent, so they start disabled and wait for a 4169 with a leader.
    // The leave button is not in the list and works throughout.
    switchable = {kOrgAction, kOrgCommandB};
    EnableActions(w, false);
  }
  void DrawBody(WindowRef& w) override {
    DrawLabels(w);
    SceneObject* el = w.object();
    // The upper box repeats the player's own offer from the fields window 65 left in the record,
    // which opening this window does not reset. The lower box shows the opponent from 4169, or
    // dashes and 0 before one comes.
    const OrgWarBoard& b = Win_OrgPvp_Board();
    OrgFramed(el, 25, 102, 330, 38);
    const OrgWarSlot* s = Win_OrgPvp_Slot(b.selectedSlot);
    const std::string when = s != nullptr && s->time != 0 ? OrgText(20989) + " " + OrgDate(s->time) : OrgText(20989) + " ---";
    OrgTextAt(el, when, 29, 104, 180, 1);
    OrgTextAt(el, OrgText(20980) + " " + b.countText, 214, 104, 100, 1);
    OrgTextAt(el, OrgText(20981) + " " + b.amountText, 29, 121, 180, 1);
    OrgTextAt(el, OrgText(20982), 214, 121, 330 - 225, 1, kAlignRight);
    const CarriedItem* item = b.selectedBagSlot >= 0 ? World_GetBagSlot(b.selectedBagSlot) : nullptr;
    const CarriedItem none{};
    // The box starts at 25 + 330 - 36 = 319 and is 34 wide, so it ends at 353, inside the frame
    // that ends at 355. It gets corners only, since the row has a frame of its own.
    OrgItemBox(el, item != nullptr ? *item : none, 25 + 330 - 36, 104, OrgHot(el, 25, 102, 330, 38), false);
    OrgFramed(el, 25, 167, 330, 38);
    Win_OrgPvp_DrawSideBox(el, b.info, 27, 169, 326, 1, OrgHot(el, 25, 167, 330, 38));
  }
  bool Act(WindowRef&, std::int32_t id) override {
    switch (id) {
      // Holds the input once 3231 is sent; state codes 9, 10 and 13 end the wait.
      case kOrgAction: return Win_OrgPvp66_SendCommandC();
      // The window stays usable, because after this command the player goes on waiting for another
      // opponent.
      case kOrgCommandB: Win_OrgPvp66_SendCommandB(); return false;
      case kOrgLeave: Win_OrgPvp66_Leave(); return false;
      default: return false;
    }
  }
};

// ---- window 67: answer an offer ----

struct OrgAnswerWindow : OrgPvpWindow {
  // The scroll position of the record list. The control keeps a pointer to it, so it must live as
  // long as the window, which it does as a member of the body.
  std::int32_t recordPosition = 0;
  OrgAnswerWindow() : OrgPvpWindow({.menu = MenuId_OrgWar67, .subtitle = 20971}) {}
  void Build(WindowRef& w) override {
    AddBackAndClose(w);
    Label(20976, 25, 80, 330);
    AddSlotList(w);
    Label(20990, 25, 161, 330);
    // Three of the ten records are visible at a time and the rest are reached with the scroll bar.
    w.Add({.x = 25, .y = 181, .width = 310, .height = 34, .kind = ControlKind::CellGrid, .listId = kOrgRecordList,
           .columns = 1, .rows = 3, .rowCount = 10, .scrollBar = true, .position = &recordPosition});
    Label(20985, 25, 294, 330);
    Label(20983, 155, 319);
    AddPledgePicker(w, 155, 341, 3, kOrgPicker);
    Label(21029, 30, 329);
    AddField(w, 20055, 35, 349, 5, false);
    Label(20982, 30, 379);
    Label(21030, 35, 396);
    AddPledgeBox(w, 70, 416);
    AddButton(w, 230, 470, kOrgAction, 16);
    switchable = {kOrgAction};
    // The action button stays disabled until a record is clicked, as an answer needs an offer to
    // go with it.
    EnableActions(w, false);
  }
  void DrawBody(WindowRef& w) override {
    DrawLabels(w);
    DrawPledgeBox(w);
    OrgMoneyBox(w.object(), 25, 470);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t v) override {
    if (DrawPicker(cell, listId, v)) return;
    if (listId == kOrgSlotList) {
      DrawSlotRow(cell, v);
      return;
    }
    // Any other list, or an index outside the ten records, must stop here before the array is
    // read.
    if (listId != kOrgRecordList || v < 0 || v > 9) return;
    const OrgWarRecordEntry& e = Win_OrgPvp_Board().records[v];
    // Unused records leave their row blank, and OnCell refuses a click on them by the same test.
    if (e.side.leaderId == 0) return;
    if (v == Win_OrgPvp_Board().selectedCell)
      Menu_FillBox(cell->x, cell->y, cell->x + 310, cell->y + 34, cell->plane, Win_Util_PulseColour());
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    const std::uint32_t colour = pressed ? 5 : 1;
    Win_OrgPvp_DrawSideBox(cell, e.side, 0, 0, 310, colour, pressed);
    OrgTextAt(cell, OrgText(20980) + " " + std::to_string(e.number), 170, 0, 100, colour);
  }
  void OnCell(WindowRef& w, std::int32_t listId, std::int32_t v, std::int32_t event) override {
    if (event != ElementEvent_Click || ClickPicker(listId, v)) return;
    // The true argument makes the slot click send 3232 with the slot's time, which window 65 does
    // not do.
    if (listId == kOrgSlotList) Win_OrgPvp_ClickSlot(v, true);
    if (listId == kOrgRecordList && v >= 0 && v <= 9 && Win_OrgPvp_Board().records[v].side.leaderId != 0) {
      // In this window the field holds a record index from 0 to 9, not a side cell.
      Win_OrgPvp_Board().selectedCell = v;
      EnableActions(w, true);
    }
  }
  // A sent answer holds the input until code 11 opens window 68, or code 12 drops the chosen
  // record and releases it.
  bool Act(WindowRef&, std::int32_t id) override { return id == kOrgAction && Win_OrgPvp67_SendRequestB(); }
};

// ---- window 68: answer sent, waiting ----

struct OrgWaitAnswerWindow : OrgPvpWindow {
  OrgWaitAnswerWindow() : OrgPvpWindow({.menu = MenuId_OrgWar68, .subtitle = 21026}) {}
  void Build(WindowRef& w) override {
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
    Label(20988, 25, 80, 330);
    Label(21027, 25, 128, 330);
    Label(21028, 25, 193, 330);
    AddButton(w, 293, 470, kOrgLeave, 17);
  }
  void DrawBody(WindowRef& w) override {
    DrawLabels(w);
    SceneObject* el = w.object();
    const OrgWarBoard& b = Win_OrgPvp_Board();
    const OrgWarSlot* s = Win_OrgPvp_Slot(b.selectedSlot);
    // The selection is still the record index chosen in window 67, since opening this window
    // resets nothing. The list update can set it to -1, and then the offer's box stays empty and
    // the top line shows dashes.
    const bool record = b.selectedCell >= 0 && b.selectedCell <= 9;
    OrgFramed(el, 25, 102, 330, 21);
    OrgTextAt(el, OrgSlotLine(20989, record ? s : nullptr, 20980, record ? b.records[b.selectedCell].number : 0), 29,
              104, 322, 1);
    OrgFramed(el, 25, 150, 330, 38);
    if (record) Win_OrgPvp_DrawSideBox(el, b.records[b.selectedCell].side, 27, 152, 326, 1, OrgHot(el, 25, 150, 330, 38));
    OrgFramed(el, 25, 215, 330, 38);
    // The player's own offer, which Win_OrgPvp67_SendRequestB stored together with the army name
    // when it sent.
    Win_OrgPvp_DrawSideBox(el, b.info, 27, 217, 326, 1, OrgHot(el, 25, 215, 330, 38));
  }
  bool Act(WindowRef&, std::int32_t id) override {
    // The only action here leaves the window, so there is no request to wait for.
    if (id == kOrgLeave) Win_OrgPvp68_Leave();
    return false;
  }
};

// ---- window 69: overview and backing ----

struct OrgBackingWindow : OrgPvpWindow {
  OrgBackingWindow() : OrgPvpWindow({.menu = MenuId_OrgWarMenu, .subtitle = 20972, .wide = true}) {}
  void Build(WindowRef& w) override {
    Trade_AddPressedButton(w, 645, 36, kOrgClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    Label(20992, 27, 85, 608, kAlignCentre);
    Label(20993, 27, 202, 608, kAlignCentre);
    // One grid of two cells for each slot, side A at the left. The step of 94 is a heading of 20,
    // the cells of 72 and a gap of 2: the first cells end at 314 and the next heading starts at
    // 316.
    for (std::int32_t r = 0; r < 3; ++r)
      w.Add({.x = 27, .y = 242 + 94 * r, .width = 304, .height = 72, .kind = ControlKind::CellGrid,
             .listId = kOrgSideCells + r, .columns = 2, .rows = 1, .rowCount = 2});
    AddField(w, 20997, 154, 520, 5, false);
    AddButton(w, 500, 515, kOrgAction, 20972);
    AddButton(w, 570, 515, kOrgBack, 20392);
  }
  static std::uint32_t SideColour(const OrgWarSlotSide& s, std::uint32_t otherwise) {
    const std::uint32_t leader = static_cast<std::uint32_t>(World_GetArmyLeaderId());
    // Colour 7 marks the player's own army. The tests for 0 keep a player without an army from
    // matching an empty side.
    return World_GetArmyId() != 0 && leader != 0 && leader == s.side.leaderId ? 7 : otherwise;
  }
  void DrawBody(WindowRef& w) override {
    DrawLabels(w);
    SceneObject* el = w.object();
    const OrgWarBoard& b = Win_OrgPvp_Board();
    // The current war is entry 0 and is drawn here without cells, so it cannot be selected or
    // backed.
    const OrgWarSlot& now = b.slots[0];
    const bool hot = OrgHot(el, 27, 105, 608, 92);
    OrgFramed(el, 27, 105, 608, 20);
    OrgTextAt(el, OrgSlotLine(20984, &now, 20980, now.number), 27, 107, 608, 1, kAlignCentre);
    const std::uint32_t leader = static_cast<std::uint32_t>(World_GetArmyLeaderId());
    const OrgWarSlotSide* halves[2] = {&now.sideA, &now.sideB};
    for (std::int32_t i = 0; i < 2; ++i) {
      OrgFramed(el, 27 + 304 * i, 125, 304, 72);
      const std::uint32_t colour = leader != 0 && leader == halves[i]->side.leaderId ? 7 : 1;
      Win_OrgPvp_DrawSideTotals(el, *halves[i], 29 + 304 * i, 127, 300, colour, hot);
    }
    for (std::int32_t r = 0; r < 3; ++r) {
      const OrgWarSlot* s = Win_OrgPvp_Slot(r);
      OrgFramed(el, 27, 222 + 94 * r, 608, 20);
      // Colour 3 marks a dated slot in which at least one side is taken.
      const std::uint32_t colour = s->time != 0 && !Win_OrgPvp_IsSlotFree(r) ? 3 : 1;
      OrgTextAt(el, OrgSlotLine(20984, s, 20980, s->number), 27, 224 + 94 * r, 608, colour, kAlignCentre);
    }
    OrgMoneyBox(el, 28, 520);
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t v) override {
    // List 7, cell 1 gives (7 - 6) * 2 + 1 = 3, which is slot 1, side B. OnCell uses the same
    // formula, so the side drawn is the side selected.
    const std::int32_t c = (listId - kOrgSideCells) * 2 + v;
    const OrgWarSlotSide* s = Win_OrgPvp_CellSide(c);
    if (s == nullptr) return;
    OrgFramed(cell, 0, 0, 304, 72);
    // The chosen side lights its box above the line; the backing figures below it keep the board
    // under them, where their red (a side at its cap) reads.
    if (c == Win_OrgPvp_Board().selectedCell)
      Menu_FillBox(cell->x + 2, cell->y + 2, cell->x + 302, cell->y + 35, cell->plane, Win_Util_PulseColour());
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    Win_OrgPvp_DrawSideTotals(cell, *s, 2, 2, 300, SideColour(*s, pressed ? 5 : 1), pressed);
  }
  void OnCell(WindowRef&, std::int32_t listId, std::int32_t v, std::int32_t event) override {
    if (event != ElementEvent_Click) return;
    const std::int32_t c = (listId - kOrgSideCells) * 2 + v;
    const OrgWarSlotSide* s = Win_OrgPvp_CellSide(c);
    // Only a side with a leader in a slot with a time can be chosen, so backing money always has a
    // war and an army to name when it is selected. `c / 2` is in range because the side was found.
    if (s != nullptr && Win_OrgPvp_Slot(c / 2)->time != 0 && s->side.leaderId != 0) Win_OrgPvp_Board().selectedCell = c;
  }
  bool Act(WindowRef&, std::int32_t id) override {
    // The result is dropped and the window stays usable, so the player can back again without
    // waiting for a state code.
    if (id == kOrgAction) Win_OrgPvpMenu_SendRequestC();
    return false;
  }
};

// ---- window 70: rules ----

struct OrgRulesWindow : OrgPvpWindow {
  char text[1024] = {};
  OrgRulesWindow() : OrgPvpWindow({.menu = MenuId_OrgWar70, .subtitle = 20974}) {}
  void Build(WindowRef& w) override {
    AddBackAndClose(w);
    // The text is wrapped once here and kept in the body, so drawing only has to print it. Its
    // length is bounded by the 1024-byte buffer.
    Win_Util_WrapText(text, Text_GetName(20975), 38, sizeof text, 0);
  }
  void DrawBody(WindowRef& w) override {
    Menu_DrawTextDefault(w.object(), text, 38, 80, 304, 460, 1, 0, 9, 1, kAlignLeft, kAlignTop);
  }
};

// ---- window 71: results ----

struct OrgResultsWindow : OrgPvpWindow {
  OrgResultsWindow() : OrgPvpWindow({.menu = MenuId_OrgWar71, .subtitle = 21018}) {}
  void Build(WindowRef& w) override {
    AddBackAndClose(w);
    w.Add({.x = 25, .y = 96, .width = 326, .height = 34, .kind = ControlKind::CellGrid, .listId = kOrgHistoryList,
           .columns = 1, .rows = 10, .rowCount = 10});
  }
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t r) override {
    // Guards the ten-entry history against any other row number.
    if (r < 0 || r > 9) return;
    const OrgWarHistoryEntry& e = Win_OrgPvp_Board().history[r];
    constexpr std::int32_t w = 326, h = 34;
    // An unused entry shows the heading with dashes and has no names.
    if (e.time == 0) {
      OrgTextAt(cell, OrgText(20984) + " ---", 0, 0, w, 1, kAlignCentre);
      return;
    }
    OrgTextAt(cell, OrgText(20984) + " " + OrgDate(e.time), 0, 0, w, 1, kAlignCentre);
    std::int32_t labelA = 0, labelB = 0;
    std::uint32_t colourA = 0, colourB = 0;
    // Result 1 gives side A the label 21019 and side B 21020, result 2 swaps them, and 0 gives
    // both 21021. Any other value keeps label 0, so the names appear without one.
    switch (e.result) {
      case 1: labelA = 21019, colourA = 3, labelB = 21020, colourB = 2; break;
      case 2: labelA = 21020, colourA = 2, labelB = 21019, colourB = 3; break;
      case 0: labelA = labelB = 21021, colourA = colourB = 5; break;
      default: break;
    }
    // Each half of the row holds a label 24 wide and then the name. Side B starts at 163, so its
    // name starts at 187 and is 163 - 26 = 137 wide. A side without a name draws nothing.
    const auto side = [&](const char (&name)[15], std::int32_t label, std::uint32_t colour, std::int32_t x) {
      const std::string n = OrgName(name);
      if (n.empty()) return;
      if (label != 0) OrgTextAt(cell, OrgText(label), x, h / 2, 24, colour);
      OrgTextAt(cell, n, x + 24, h / 2, w / 2 - 26, Board_IsOwnArmyName(name) ? 7 : 1);
    };
    side(e.armyNameA, labelA, colourA, 2);
    side(e.armyNameB, labelB, colourB, w / 2);
  }
};

}  // namespace

void* Win_OrgPvp65_Open(void*) {
  OrgWarBoard& b = Win_OrgPvp_Board();
  // Reset before the window is built, so that it starts without an old slot or pledge and the edit
  // boxes find "1" and "0" in their buffers.
  b.selectedSlot = b.selectedBagSlot = -1;
  std::snprintf(b.countText, sizeof b.countText, "1");
  std::snprintf(b.amountText, sizeof b.amountText, "0");
  return OrgOpen(std::make_unique<OrgOfferWindow>(), kOrgCountEdit);
}

void* Win_OrgPvp66_Open(void*) {
  // Only the opponent is cleared. The slot, count, amount and pledge must survive, because this
  // window shows them as the player's offer.
  Win_OrgPvp_Board().info = OrgWarSide{};
  return OrgOpen(std::make_unique<OrgWaitOfferWindow>(), 0);
}

void* Win_OrgPvp67_Open(void*) {
  OrgWarBoard& b = Win_OrgPvp_Board();
  // Old records go together with the selections, so the list stays empty until a 4170 comes. The
  // count text is left alone, as this window has no count field.
  b.selectedSlot = b.selectedBagSlot = b.selectedCell = -1;
  std::fill(std::begin(b.records), std::end(b.records), OrgWarRecordEntry{});
  std::snprintf(b.amountText, sizeof b.amountText, "0");
  return OrgOpen(std::make_unique<OrgAnswerWindow>(), kOrgAmountEdit);
}

// Resets nothing on purpose of display: the slot, the chosen record and the player's offer from
// window 67 are exactly what it shows.
void* Win_OrgPvp68_Open(void*) { return OrgOpen(std::make_unique<OrgWaitAnswerWindow>(), 0); }

void* Win_OrgPvpMenu_Open(void*) {
  OrgWarBoard& b = Win_OrgPvp_Board();
  // Window 67 uses this field as a record index, and a leftover 0 to 5 would be taken for a side
  // here.
  b.selectedCell = -1;
  std::snprintf(b.amountText, sizeof b.amountText, "1");
  return OrgOpen(std::make_unique<OrgBackingWindow>(), kOrgAmountEdit);
}

void* Win_OrgPvp70_Open(void*) { return OrgOpen(std::make_unique<OrgRulesWindow>(), 0); }
void* Win_OrgPvp71_Open(void*) { return OrgOpen(std::make_unique<OrgResultsWindow>(), 0); }

void Win_OrgPvp_Release(std::int32_t menuId) {
  // Ends the hold that followed a sent request. The action buttons keep their state, which is
  // switched separately.
  if (OrgPvpWindow* body = OrgBody(menuId)) body->ReleaseInput(Menu_Get(menuId));
}

void Win_OrgPvp_EnableActions(std::int32_t menuId, bool on) {
  OrgPvpWindow* body = OrgBody(menuId);
  if (body == nullptr) return;
  // A message handler has no window reference at hand, so one is made here from the open window
  // and its body.
  WindowRef ref(Menu_Get(menuId), body);
  body->EnableActions(ref, on);
}

bool Win_OrgPvp_ActionsEnabled(std::int32_t menuId) {
  const OrgPvpWindow* body = OrgBody(menuId);
  return body != nullptr && body->actionsOn;
}

bool Win_OrgPvp_TakesInput(std::int32_t menuId) {
  SceneObject* w = Menu_Get(menuId);
  const OrgPvpWindow* body = OrgBody(menuId);
  // An open window is not enough: it must hold no request and its object must be active. Code 12
  // uses this to tell a waiting window 67 from one the player is still filling in.
  return w != nullptr && body != nullptr && !body->holdingInput() && Obj_IsActive(w) != 0;
}
