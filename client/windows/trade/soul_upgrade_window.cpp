// The soul upgrade window, menu 110: the equipment-book entries of one type, their reached
// ranks, the materials of the next rank, the upgrade (3323) and the active entry (3324) (see
// soul_cards.h). Each tab is the window built again over its type at the same place.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/itemtext/officer_tips.h"
#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/tables/equip_book_tables.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/soul_cards.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/player_view.h"
#include "client/tables/safe_format.h"
#include "engine/draw/draw.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs menu 110 from drawing to sending. The type, filter and selected entry sit in the state
// behind Win_SoulUpgrade_State, which the window, the filter menu's callback and the message box's
// answer share, so none of them passes a choice to another. A click on a row selects an entry,
// Draw then shows its ranks and materials, and the upgrade button asks through a message box whose
// answer sends the request. Sending changes no rank here: the reached ranks are asked for again on
// each draw. A tab switch closes the menu, changes the type and opens it again.
constexpr const char* kUpgradeBackground = "Shape\\Menu\\itemMallMenuBG.SHP";
constexpr std::int32_t kUpBtnClose = 4, kUpBtnFilter = 15, kUpBtnUpgrade = 21, kUpTabFirst = 31, kUpTabLast = 32;
constexpr std::int32_t kUpListEntries = 1;
constexpr std::int32_t kUpRows = 4, kUpRowStride = 96;
// Offsets from the cell's corner, found by taking the list's origin (58, 144) from the icon's
// place in the window: 374 and 21. OnCell adds the origin back, so a moved list needs both places
// changed.
constexpr std::int32_t kUpStateX = 432 - 58, kUpStateY = 165 - 144;  // the state icon inside an entry row
constexpr TradeCaption kUpgradeCaptions[] = {{kUpBtnUpgrade, 16}};

struct UpgradePlace {
  std::int32_t x = 0, y = 0;
};
// Its address matters as much as its content: Win_SoulUpgrade_Open takes over a place only when it
// is handed this very object.
UpgradePlace g_upgradePlace;

// A missing text becomes an empty one, so callers can pass the result on without a test.
const char* UpText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Turns type and entry into the group the table is keyed by. The result can be null, and each
// caller tests it before reading.
const EquipBookRecord* UpRecord(std::int32_t type, std::int32_t entry, std::int32_t rank) {
  return Tbl_FindEquipBook(Win_SoulUpgrade_Group(type, entry), rank, type);
}

void UpSystemLine(const char* utf8) {
  const std::string line = os::Big5(utf8);
  Win_Chat_ShowSystemMessage(line.c_str());
}

// Called by the filter menu with the option's value. It only leaves a mark, and the window's next
// OnFrame refills the list, as the callback has no window at hand.
void UpPickFilter(std::int32_t value) {
  Win_SoulUpgrade_State().filter = value;
  Win_SoulUpgrade_State().filterChanged = true;
}

// Hands on the answer whatever it is; Win_SoulUpgrade_Answer decides which one sends.
void UpAnswer(void*, std::int32_t answer) { Win_SoulUpgrade_Answer(answer); }

struct SoulUpgradeWindow : TradeWindow {
  SoulUpgradeWindow() : TradeWindow({.drag = true}) {}
  TradeList entries;
  std::vector<std::int32_t> listed;  // entry numbers the filter lets through

  // Rebuilds the map from list rows to entry numbers. The rows on screen follow only when entries
  // is given the new count.
  void Refill() {
    SoulUpgradeState& s = Win_SoulUpgrade_State();
    // The filter writes straight into the vector's storage, so it is made full size first and then
    // cut to the number written.
    listed.assign(kSoulBookEntries, 0);
    listed.resize(static_cast<std::size_t>(Win_SoulUpgrade_Filtered(s.type, s.filter, listed.data(), kSoulBookEntries)));
  }

  // Filter and selection start fresh on each build while the type is kept, which is how a tab
  // switch shows the other type with nothing selected. Refill has to run before the list is built,
  // because the row count comes from it.
  void Build(WindowRef& w) override {
    SoulUpgradeState& s = Win_SoulUpgrade_State();
    s.filter = 1;
    s.selected = -1;
    s.filterChanged = false;
    Refill();
    w.Add({.x = 994, .y = 40, .id = kUpBtnClose, .shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP"), .frames = 1,
           .soundId = 4});
    // The tabs carry no shape: Draw paints one picture for both, chosen by the type, and these two
    // areas only take the click and hold the text.
    w.Add({.x = 36, .y = 47, .width = 483, .height = 30, .id = kUpTabFirst, .soundId = 4, .textId = 5005499});
    w.Add({.x = 498, .y = 47, .width = 483, .height = 30, .id = kUpTabLast, .soundId = 4, .textId = 5005500});
    w.Add({.x = 464, .y = 101, .width = 16, .height = 16, .id = kUpBtnFilter,
           .shape = Shape_LookupName("Shape\\Menu\\ScrollDn01.SHP"), .frames = 1, .soundId = 4});
    Trade_AddPressedButton(w, 864, 517, kUpBtnUpgrade, kUpgradeCaptions, "Shape\\Menu\\btn21_1.SHP");
    entries.Build(w, kUpListEntries, 58, 144, 1, kUpRows, 420, kUpRowStride, static_cast<std::int32_t>(listed.size()));
  }

  void OnFrame(WindowRef& w) override {
    SoulUpgradeState& s = Win_SoulUpgrade_State();
    if (s.filterChanged) {
      s.filterChanged = false;
      Refill();
      // Back to the top before the count changes: a list scrolled to row 10 would otherwise stand
      // past its end when the new filter leaves 3 entries.
      entries.position = 0;
      entries.SetRows(static_cast<std::int32_t>(listed.size()));
    }
    if (Menu_IsMouseInRect(w.x() + 58, w.y() + 144, 420, kUpRows * kUpRowStride)) entries.Wheel(w);
  }

  // A row counts within the filtered list and is not an entry number. With listed holding 2, 5 and
  // 9, row 1 gives entry 5 and row 3 gives -1, which callers take as a blank row.
  std::int32_t EntryOfRow(std::int32_t row) const {
    return row >= 0 && row < static_cast<std::int32_t>(listed.size()) ? listed[static_cast<std::size_t>(row)] : -1;
  }

  void Draw(WindowRef& w) override {
    const SoulUpgradeState& s = Win_SoulUpgrade_State();
    SceneObject* o = w.object();
    // White: the title stands on the window's dark slate.
    w.Text(UpText(5005498), 425, 5, 180, 24, 0, 1);
    Menu_DrawShapeFile(o, s.type == 1 ? "Shape\\Menu\\hun_2.shp" : "Shape\\Menu\\hun_1.shp", 26, 43, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\hun_9.shp", 45, 90, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\hun_6.shp", 525, 90, 0);
    // The frames are painted for all four places whether filled or not, since DrawCell paints
    // nothing for a row without an entry.
    for (std::int32_t r = 0; r < kUpRows; ++r) Menu_DrawShapeFile(o, "Shape\\Menu\\hun_10.shp", 58, 144 + kUpRowStride * r, 0);
    // Values and names whose colour the window leaves open are light on its dark boxes and frames,
    // the entry count too (its box is a middle slate, on which the thin small digits read white).
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit13.SHP", 70, 98, 0);
    // White: colour 6 reads at under 3:1 on the dark slate left of the count box, shadow or not.
    w.Text(UpText(20035), 20, 101, 60, 16, 2, 1, kAlignLeft);
    char line[64];
    Text_FormatSafe(line, sizeof line, "%d", {Win_SoulUpgrade_EntryCount(s.type)});
    // The count in the 16-pixel font: the small font's thin digits read dim in the slate box.
    w.Text(line, 90, 99, 80, 16, 1, 1, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit13.SHP", 380, 98, 0);
    // The filter's name inside its box (the box at 380, 98): at (370, 93) it stood half over the
    // box's top-left edge.
    w.Text(UpText(s.filter == 1 ? 20941 : 5005508 + s.filter), 384, 100, 82, 16, 2, 1, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\005oh_11.SHP", 952, 98, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\talkBtn.SHP", 994, 64, 0);
    if (Menu_IsMouseInRect(w.x() + 952, w.y() + 98, 38, 38)) ItemText_ShowEquipBookSetTip(w.x() + 952, w.y() + 98, 38, s.type);
    if (Menu_IsMouseInRect(w.x() + 994, w.y() + 64, 24, 24)) ItemText_ShowEquipBookSetTip(w.x() + 994, w.y() + 64, 24, 9999);
    // The two helpers below use the selected entry without testing it, so they depend on this
    // return.
    if (s.selected < 0) return;
    DrawRankIcons(w, s);
    DrawMaterials(w, s);
  }

  // One icon for each of the ranks 1 to 3, in one of three looks: reached, next, or further off.
  void DrawRankIcons(WindowRef& w, const SoulUpgradeState& s) {
    SceneObject* o = w.object();
    const std::int32_t rank = Win_SoulUpgrade_ReachedRank(s.type, s.selected);
    static const char* const kReached[3] = {"Shape\\Menu\\hun_17.SHP", "Shape\\Menu\\hun_18.SHP", "Shape\\Menu\\hun_19.SHP"};
    static const char* const kNext[3] = {"Shape\\Menu\\hun_20.SHP", "Shape\\Menu\\hun_21.SHP", "Shape\\Menu\\hun_22.SHP"};
    static const char* const kFurther[3] = {"Shape\\Menu\\hun_14.SHP", "Shape\\Menu\\hun_15.SHP", "Shape\\Menu\\hun_16.SHP"};
    for (std::int32_t k = 0; k < 3; ++k) {
      // With rank 1 reached, k = 0 shows the reached icon, k = 1 the next one and k = 2 the
      // further one. At rank 3 all three are reached and no icon is marked as next.
      const char* icon = rank >= k + 1 ? kReached[k] : rank == k ? kNext[k] : kFurther[k];
      const std::int32_t x = 672 + 64 * k;
      Menu_DrawShapeFile(o, icon, x, 101, 0);
      if (Menu_IsMouseInRect(w.x() + x, w.y() + 101, 38, 38))
        ItemText_ShowEquipBookTip(w.x() + x, w.y() + 101, 38, Win_SoulUpgrade_Group(s.type, s.selected), k + 1, s.type);
    }
  }

  void DrawMaterials(WindowRef& w, const SoulUpgradeState& s) {
    SceneObject* o = w.object();
    // The target is worked out as in Win_SoulUpgrade_Answer, so the materials shown are the ones
    // checked before sending.
    const std::int32_t target = Win_SoulUpgrade_TargetRank(Win_SoulUpgrade_ReachedRank(s.type, s.selected));
    const EquipBookRecord* r = UpRecord(s.type, s.selected, target);
    for (std::int32_t i = 0; i < 4; ++i) {
      // Two columns and two rows: i = 0 to 3 stand at (529, 193), (747, 193), (529, 273) and (747,
      // 273).
      const std::int32_t x = 529 + 218 * (i % 2), y = 193 + 80 * (i / 2);
      Menu_DrawShapeFile(o, "Shape\\Menu\\hun_8.SHP", x, y, 0);
      if (i == 0) w.Text(UpText(5005504), x + 165, y - 53, 200, 16, 2, 1, kAlignLeft);
      // The empty frame is already painted at this point, so a missing record or an unused place,
      // marked by item 0, still shows its frame.
      if (r == nullptr || r->item[i] == 0) continue;
      const bool has = Win_SoulUpgrade_MaterialSatisfied(r->item[i], r->bless[i], r->itemNum[i]);
      const std::uint32_t colour = has ? 1 : 8;  // light on the dark material frame, grey when short
      Trade_PaintItemCode(o, r->item[i], x + 14, y + 16);
      char line[96];
      Text_FormatSafe(line, sizeof line, "x%d", {r->itemNum[i]});
      w.Text(line, x + 53, y + 16, 140, 16, 2, colour, kAlignLeft);
      if (r->bless[i] != 0) Text_FormatSafe(line, sizeof line, "+%d%s", {r->bless[i], Trade_ItemName(r->item[i])});
      else Text_FormatSafe(line, sizeof line, "%s", {Trade_ItemName(r->item[i])});
      w.Text(line, x + 53, y + 32, 150, 16, 2, colour, kAlignLeft);
    }
  }

  // Drawing calls take places relative to the cell, while the mouse test and the tip take screen
  // places, hence cell->x and cell->y there and not in the shapes.
  void DrawCell(WindowRef& w, SceneObject* cell, std::int32_t listId, std::int32_t value) override {
    if (listId != kUpListEntries) return;
    const SoulUpgradeState& s = Win_SoulUpgrade_State();
    const std::int32_t e = EntryOfRow(value);
    if (e < 0) return;
    const std::int32_t rank = Win_SoulUpgrade_ReachedRank(s.type, e);
    // Selection wins over rank: a selected entry has the same frame whether it has been reached or
    // not.
    Menu_DrawShapeFile(cell, e == s.selected ? "Shape\\Menu\\hun_13.shp" : rank != 0 ? "Shape\\Menu\\hun_11.shp" : "Shape\\Menu\\hun_10.shp", 0, 0, 0);
    // An entry not reached yet borrows the record of rank 1, so its name and first bonus can be
    // read before the first upgrade.
    if (const EquipBookRecord* r = UpRecord(s.type, e, rank != 0 ? rank : 1)) {
      Menu_DrawTextDefault(cell, UpText(r->name), -6, -5, 150, 54, 1, 0, 9, 2, kAlignCentre, 0);
      const std::string bonus = Win_SoulUpgrade_BonusText(r->pairs, 15);
      Menu_DrawTextDefault(cell, bonus.c_str(), 17, 49, 674, 20, 2, 0, 9, 2, kAlignLeft, 0);
    }
    const std::int32_t group = Win_SoulUpgrade_Group(s.type, e);
    const bool over = Menu_IsMouseInRect(cell->x + kUpStateX, cell->y + kUpStateY, 38, 38);
    Menu_DrawShapeFile(cell, rank != 0 ? "Shape\\Menu\\hun_3.shp" : "Shape\\Menu\\hun_4.shp", kUpStateX, kUpStateY, 0);
    // Painted after the state icon at the same place, so the mark of the active entry lies on top.
    if (group == Win_SoulUpgrade_ActiveGroup(s.type)) Menu_DrawShapeFile(cell, "Shape\\Menu\\hun_5.shp", kUpStateX, kUpStateY, 0);
    if (over) ItemText_ShowEquipBookTip(cell->x + kUpStateX, cell->y + kUpStateY, 38, group, rank, s.type);
    (void)w;
  }

  // A click does one of two things: on the state icon it asks the server to make the entry active,
  // and anywhere else on the row it selects the entry.
  void OnCell(WindowRef& w, std::int32_t listId, std::int32_t value, std::int32_t event) override {
    if (listId != kUpListEntries || event != ElementEvent_Click) return;
    SoulUpgradeState& s = Win_SoulUpgrade_State();
    const std::int32_t e = EntryOfRow(value);
    if (e < 0) return;
    // The value counts from the top of the whole list, the mouse test needs the visible row. Value
    // 7 with the list scrolled to 5 is visible row 2, whose icon starts 144 + 192 + 21 = 357 below
    // the window's top.
    const std::int32_t row = value - entries.position;
    const bool onState = Menu_IsMouseInRect(w.x() + 58 + kUpStateX, w.y() + 144 + kUpRowStride * row + kUpStateY, 38, 38);
    if (onState) {
      // An entry without a rank cannot become active. The click ends here and does not select the
      // row either.
      if (Win_SoulUpgrade_ReachedRank(s.type, e) == 0) return;
      // The request carries both types in one number range: entry 3 goes out as 3 for type 1 and
      // as 503 for type 2.
      const auto m = Win_SoulUpgrade_EncodeSwap(s.type == 2 ? e + 500 : e, static_cast<std::uint32_t>(World_GetPlayerId()));
      Trade_SendRequest(kMsgSoulSwap, m.data(), static_cast<int>(m.size()));
      return;
    }
    s.selected = e;
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    SoulUpgradeState& s = Win_SoulUpgrade_State();
    if (id == 3 || id == kUpBtnClose) {
      Menu_Close(MenuId_SoulUpgrade);
      return;
    }
    if (id == kUpTabFirst || id == kUpTabLast) {
      // The place is read before the close, while w still has its window. The state lives outside
      // the window, so s stays usable, and the new type has to be set before Menu_Open because
      // Build filters by it.
      g_upgradePlace = {w.x(), w.y()};
      Menu_Close(MenuId_SoulUpgrade);
      s.type = id == kUpTabFirst ? 1 : 2;
      Menu_Open(MenuId_SoulUpgrade, &g_upgradePlace);
      return;
    }
    if (id == kUpBtnFilter) {
      SceneObject* b = w.Find(kUpBtnFilter);
      // The menu opens just under the button, which is 16 high, or at the window's corner when the
      // button is not found.
      V38::InteractionMenu* m =
          Menu_OpenInteractionMenu(b != nullptr ? b->x - 85 : w.x(), b != nullptr ? b->y + 17 : w.y(), 80, 21, 0);
      if (m == nullptr) return;
      Menu_AddInteractionOption(m, UpText(20941), &UpPickFilter, 1);
      Menu_AddInteractionOption(m, UpText(5005510), &UpPickFilter, 2);
      Menu_AddInteractionOption(m, UpText(5005511), &UpPickFilter, 3);
      return;
    }
    if (id == kUpBtnUpgrade) Win_SoulUpgrade_RequestUpgrade();
  }
};

}  // namespace

// Only asks; nothing is sent until the box is answered. Rank 3 is the last one, so there the
// player gets a line instead of the box.
void Win_SoulUpgrade_RequestUpgrade() {
  const SoulUpgradeState& s = Win_SoulUpgrade_State();
  if (s.selected < 0) return;
  if (Win_SoulUpgrade_ReachedRank(s.type, s.selected) >= 3) {
    UpSystemLine("已經達到最大等級");
    return;
  }
  Dlg_ShowMessage(3, 1, UpText(5005501), nullptr, &UpAnswer, -1);
}

// Reads selection and rank anew instead of relying on what stood when the box opened, since either
// may have changed while it waited.
void Win_SoulUpgrade_Answer(std::int32_t answer) {
  const SoulUpgradeState& s = Win_SoulUpgrade_State();
  if (s.selected < 0) return;
  const std::int32_t target = Win_SoulUpgrade_TargetRank(Win_SoulUpgrade_ReachedRank(s.type, s.selected));
  const EquipBookRecord* r = UpRecord(s.type, s.selected, target);
  if (r != nullptr && Win_SoulUpgrade_MissingMaterial(*r) >= 0) {
    UpSystemLine("材料不足");
    return;
  }
  if (answer != 1) return;
  const auto m = Win_SoulUpgrade_EncodeUpgrade(Win_SoulUpgrade_Group(s.type, s.selected), target,
                                               static_cast<std::uint32_t>(World_GetPlayerId()));
  Trade_SendRequest(kMsgSoulUpgrade, m.data(), static_cast<int>(m.size()));
}

void* Win_SoulUpgrade_Open(void* position) {
  // Only a tab switch hands a place; the shortcut window's word opens at the standard place.
  std::int32_t x = 45, y = 45;
  // Compares the pointer, not what it points to: any other argument is ignored, and the window
  // opens at 45, 45.
  if (position == &g_upgradePlace) {
    // The saved place is a screen place, while the opening takes one measured on a 1024 by 768
    // screen, so half of the extra width and height comes off. On a 1280 wide screen that is 128,
    // and x 173 becomes 45.
    x = g_upgradePlace.x - std::max(0, Gfx_GetScreenWidth() - 1024) / 2;
    y = g_upgradePlace.y - std::max(0, Gfx_GetScreenHeight() - 768) / 2;
  }
  std::int32_t width = 1024, height = 768;
  Menu_ShapeSize(kUpgradeBackground, &width, &height);
  SceneObject* w = Trade_OpenWindow<SoulUpgradeWindow>({.x = x, .y = y, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = Shape_LookupName(kUpgradeBackground);
  return w;
}
