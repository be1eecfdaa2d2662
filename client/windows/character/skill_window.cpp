// The skill window, menu 4 (see skill_window.h).

#include "client/windows/character/skill_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "client/itemtext/description_state.h"
#include "client/itemtext/item_icons.h"
#include "client/itemtext/skill_text.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/script/script_vm.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/magic_table.h"
#include "client/tables/state.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/player_view.h"
#include "client/world/pulse.h"
#include "client/world/world_rules.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// kSkillRows is the number of rows visible at once. It also sizes the per-list arrays of
// SkillWindow, which works because there are five list ids as well.
constexpr std::int32_t kSkip266 = 266, kFriendSkill = 439, kSkillRows = 5;
// The three tab buttons take ids 31 to 33, which stay clear of the category ids 11 to 16, 21 to
// 25, 41 and 42, since OnInputOff tells them all apart by id alone.
constexpr std::int32_t kSkillCloseId = 4, kSkillTabFirstId = 31;
// The ids run from 1 without a gap because id - 1 indexes lists, pending and the cell geometry in
// Build.
constexpr std::int32_t kSkillListFrame = 1, kSkillListLearn = 2, kSkillListLower = 3, kSkillListRaise = 4, kSkillListIcon = 5;

struct SkillCategory {
  std::int32_t tab, buttonId;
  const char* sprite;
  std::uint32_t mask;
  std::int32_t sub;  // attribute, or for mask 4: 1 switchable, 2 not
};
// The order is fixed: each tab starts at tab * 6 (0, 6, 12) with its row for all skills (sub 0),
// and Win_Skill_CountCategories addresses the rows by these same numbers. Button id 11 occurs in
// all three tabs, so an id names a category only together with its tab.
constexpr SkillCategory kSkillCategoryTable[kSkillCategories] = {
    {0, 11, "Shape\\Menu\\014m0_1.SHP", 2, 0},         {0, 12, "Shape\\Menu\\014m4_1.SHP", 2, 0x8000000},
    {0, 13, "Shape\\Menu\\014m3_1.SHP", 2, 0x1000000}, {0, 14, "Shape\\Menu\\014m1_1.SHP", 2, 0x800000},
    {0, 15, "Shape\\Menu\\014m2_1.SHP", 2, 0x2000000}, {0, 16, "Shape\\Menu\\014m5_1.SHP", 2, 0x400000},
    {1, 11, "Shape\\Menu\\015m0_1.SHP", 1, 0},         {1, 21, "Shape\\Menu\\015m1_1.SHP", 1, 5},
    {1, 22, "Shape\\Menu\\015m2_1.SHP", 1, 6},         {1, 23, "Shape\\Menu\\015m3_1.SHP", 1, 8},
    {1, 24, "Shape\\Menu\\015m4_1.SHP", 1, 7},         {1, 25, "Shape\\Menu\\015m5_1.SHP", 1, 1},
    {2, 11, "Shape\\Menu\\016m0_1.SHP", 4, 0},         {2, 41, "Shape\\Menu\\016m1_1.SHP", 4, 1},
    {2, 42, "Shape\\Menu\\016m2_1.SHP", 4, 2},
};
constexpr const char* kSkillTabShapes[3] = {"Shape\\Menu\\014Sel1.shp", "Shape\\Menu\\015Sel1.shp",
                                       "Shape\\Menu\\016Sel1.shp"};

// The tab shown next; kept for the whole run.
std::int32_t g_skillTab = 1;

std::int32_t SkillCurrent(std::int32_t code) { return World_GetSkillLevel(code); }
std::int32_t SkillLearned(std::int32_t code) { return World_GetLearnedSkillLevel(code); }
bool SkillSpecialFriend() { return World_GetFriendId(0) != 0; }
// Skill 266 drops out of both the counts and the rows while the server flag is set.
bool SkillSkipped(std::int32_t code) { return code == kSkip266 && State_HasServerFlag1() != 0; }

// The mask picks the tab and sub narrows it. A type of exactly 4 is split by the switchable field,
// while other types compare sub with the attribute; sub 0 takes everything the mask lets through.
bool SkillPassesTest(const MagicRecord& m, std::uint32_t mask, std::int32_t sub) {
  if ((m.type & mask) == 0) return false;
  if (m.type == 4) return sub == 0 || (sub == 1 && m.switchable != 0) || (sub == 2 && m.switchable == 0);
  return sub == 0 || m.attribute == sub;
}

// The levels a row shows: A current (capped by the learned level), B learned; 0 shows as 1.
void SkillShownLevels(std::int32_t code, std::int32_t* a, std::int32_t* b) {
  // With current 7 and learned 5 the row shows 5/5. With nothing learned the cap is skipped, so a
  // current level survives and the learned one shows as 1.
  std::int32_t cur = SkillCurrent(code), learned = SkillLearned(code);
  if (learned != 0 && cur > learned) cur = learned;
  *a = cur == 0 ? 1 : cur;
  *b = learned == 0 ? 1 : learned;
}

// The bonus is taken as a signed 16-bit number, so a stored 0xFFFB lowers the base by 5 instead of
// raising it by 65531.
std::int32_t SkillAttributeTotal(const GameState* gs, int i) {
  const std::int32_t base = gs->own.attributeBase[i];
  const std::int32_t bonus = static_cast<std::int16_t>(gs->own.attributeBonus[i]);
  return base + bonus;
}

// The value depends on the attribute totals 2 and 3 and on the whole skill level table, so it can
// change without the skill's own level changing. Without a game state it is 0.
std::int32_t SkillExpendValue(std::int32_t code, std::int32_t level) {
  const GameState* gs = State_GetGameState();
  if (gs == nullptr) return 0;
  return World_ComputeSkillValue(code, level, gs->skillLevels, SkillAttributeTotal(gs, 2), SkillAttributeTotal(gs, 3), nullptr);
}

// Writes the fresh serial through the pointer before sending, so the window remembers only its
// latest request. The level limits are not tested here; Act does that before calling.
void SendSkillRequest(std::uint16_t code, std::int32_t skill, std::uint32_t* serial) {
  MsgSkillRequest m{static_cast<std::uint32_t>(World_GetPlayerCharId()), static_cast<std::uint16_t>(skill)};
  *serial = Net_NextSerial();
  Win_Base_Send(code, *serial, &m, static_cast<int>(sizeof m));
}

// A click travels in two steps: OnCell records the skill code in pending, and OnInputOff later
// picks it up and hands it to Act, which starts a drag or sends a request. The rows come from
// ShowCategory, which must run again whenever learned levels or merit change.
struct SkillWindow : TradeWindow {
  explicit SkillWindow(std::int32_t tab) : TradeWindow({.drag = true}), tab(tab) {}
  std::int32_t tab;
  // An index into the whole kSkillCategoryTable, not a position within the tab: the first category
  // of tab 2 is 12.
  std::int32_t category = 0;
  std::uint32_t serial = 0;
  // One slot for each list id, at id - 1, holding the clicked skill code; -1 means nothing waits.
  std::int32_t pending[kSkillRows] = {-1, -1, -1, -1, -1};
  // Set by a right click in OnCell and cleared in Act, where it keeps that click from also
  // starting a drag.
  bool rightClick = false;
  std::int32_t meritSnapshot = 0;
  // The first visible row. The scroll bar is given its address in Build, so it has to live as long
  // as the window.
  std::int32_t position = 0;
  SceneObject* bar = nullptr;
  // Indexed by list id - 1. On tab 2 the lower and raise entries stay null, so loops over the
  // array must test for that.
  ListOptionRecord* lists[kSkillRows] = {};
  // Cell row numbers index this vector, so it has to match what the lists were last filled with.
  std::vector<SkillRow> rows;
  // Tab 2 has only three categories and leaves the last three entries null.
  SceneObject* categoryButtons[6] = {};

  std::int32_t ListCount() const { return tab == 2 ? 3 : 5; }
  // Tab 2 skips the lower and raise lists, so its positions 0, 1, 2 give ids 1, 2, 5; the other
  // tabs simply give i + 1.
  static std::int32_t ListIdAt(std::int32_t tab, std::int32_t i) {
    constexpr std::int32_t kThird[3] = {kSkillListFrame, kSkillListLearn, kSkillListIcon};
    return tab == 2 ? kThird[i] : i + 1;
  }

  void Build(WindowRef& w) override {
    meritSnapshot = World_GetPlayerMerit();
    const ShapeId close = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP");
    w.Add({.x = 371, .y = 34, .id = kSkillCloseId, .shape = close, .frames = 1, .soundId = 4});
    for (std::int32_t t = 0; t < 3; ++t) {
      // The tab already shown gets no button, so it cannot be chosen again.
      if (t == tab) continue;
      constexpr std::int32_t kTabX[3] = {36, 150, 265};
      w.Add({.x = kTabX[t], .y = 47, .width = 113, .height = 30, .id = kSkillTabFirstId + t, .soundId = 4});
    }
    std::int32_t n = 0;
    for (const SkillCategory& c : kSkillCategoryTable) {
      if (c.tab != tab) continue;
      // The three buttons of tab 2 stand at 65, 125 and 185; the six of the other tabs run from 45
      // to 320 in steps of 55.
      const std::int32_t x = tab == 2 ? 65 + 60 * n : 45 + 55 * n;
      categoryButtons[n] = w.Add({.x = x, .y = 85, .id = c.buttonId, .shape = Shape_LookupName(c.sprite), .frames = 2,
                                  .soundId = 4});
      ++n;
    }
    // The first category is the one shown on opening, and the button of the shown category is
    // disabled.
    Menu_EnableElement(categoryButtons[0], 0);
    // Created before the lists, because each list takes the bar when it is made.
    bar = Menu_AddScrollBar(w.object(), 1, 0, kSkillRows, &position, 292 - 28, 0, 16, 343, 138);
    constexpr std::int32_t kCellX[5] = {61, 64, 255, 318, 65}, kCellY[5] = {141, 179, 153, 153, 143};
    constexpr std::int32_t kCellW[5] = {279, 36, 12, 12, 34}, kCellH[5] = {62, 26, 14, 14, 34};
    const ShapeId frame = Shape_LookupName("Shape\\Menu\\014Frm_s.SHP");
    for (std::int32_t i = 0; i < ListCount(); ++i) {
      const std::int32_t id = ListIdAt(tab, i), k = id - 1;
      // The frame list gets no sound and is the only one whose cells carry a shape of their own;
      // DrawCell paints the others.
      lists[k] = Menu_CreateListData(id, bar, id == kSkillListFrame ? nullptr : Text_GetWave(4), 0, &Menu_DriverCellCallback);
      // Rows lie 64 pixels apart, so the frame cells start at 141, 205, 269, 333 and 397. DrawCell
      // repeats the 141 and the 64 when it places the tip.
      for (std::int32_t r = 0; r < kSkillRows; ++r)
        Menu_AddListCell(w.object(), lists[k], kCellW[k], kCellH[k], id == kSkillListFrame ? frame : -1, kCellX[k],
                         kCellY[k] + 64 * r);
    }
    // Comes last because it fills the lists made above.
    ShowCategory(tab * 6);
  }

  // Collects the rows afresh and gives every list of the tab the same codes in the same order, so
  // one row number means the same skill in all of them.
  void ShowCategory(std::int32_t c) {
    category = c;
    rows = Win_Skill_CollectCategory(c);
    const std::int32_t count = static_cast<std::int32_t>(rows.size());
    for (ListOptionRecord* l : lists) {
      if (l == nullptr) continue;
      // Each list gets arrays of its own, not shared ones. With no rows both pointers stay null.
      std::int32_t* codes = count > 0 ? new std::int32_t[static_cast<std::size_t>(count)] : nullptr;
      std::uint8_t* flags = nullptr;
      // Only the learn list is told the row flags.
      if (l->listId == kSkillListLearn && count > 0) flags = new std::uint8_t[static_cast<std::size_t>(count)];
      for (std::int32_t i = 0; i < count; ++i) {
        codes[i] = rows[static_cast<std::size_t>(i)].code;
        if (flags != nullptr) flags[i] = rows[static_cast<std::size_t>(i)].flag;
      }
      Menu_SetListRows(l, count, codes, flags, nullptr);
    }
    // Keeps the last page full after the list shrinks: 7 rows allow a position of at most 2, and 5
    // or fewer force it to 0.
    if (position > std::max(0, count - kSkillRows)) position = std::max(0, count - kSkillRows);
  }

  // Null for a cell that has no skill behind it, as when the category has fewer than five rows.
  const SkillRow* RowOf(SceneObject* cell) const {
    const std::int32_t row = Menu_GetCellRow(cell);
    return row >= 0 && row < static_cast<std::int32_t>(rows.size()) ? &rows[static_cast<std::size_t>(row)] : nullptr;
  }

  void Draw(WindowRef& w) override {
    w.Text(Text_GetName(20025), 113, 6, 182, 28, 0, 9);
    Menu_DrawShapeFile(w.object(), kSkillTabShapes[tab], 33, 43, 0);
    w.Text(Text_GetName(20019), 55, 47, 88, 23, 0, 9);
    w.Text(Text_GetName(20020), 150, 47, 107, 23, 0, 9);
    w.Text(Text_GetName(20021), 264, 47, 88, 23, 0, 9);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\014c1.shp", 60, 470, 0);
    w.Text(Text_GetName(20032), 60, 470, 87, 26, 1, 1);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\014c2.shp", 160, 473, 0);
    char merit[16];
    std::snprintf(merit, sizeof merit, "%d", World_GetPlayerMerit());
    Menu_DrawTextDefault(w.object(), merit, 163, 475, 175, 16, 1, 0, 1, 2, kAlignRight, kAlignTop);
    Menu_DrawShapeFileInRect(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 344, 142, 0, 344, 142, 359, 454);
  }

  // Called with the list id and the skill code of the cell; the row flag decides between the
  // learned and the not learned look. The tip is drawn from whichever cell of the row is the
  // current one.
  void DrawCell(WindowRef& w, SceneObject* cell, std::int32_t listId, std::int32_t code) override {
    const SkillRow* row = RowOf(cell);
    if (row == nullptr) return;
    const bool notLearned = (row->flag & kSkillRowNotLearned) != 0;
    const bool current = Menu_IsCellPressed(cell) != 0;
    std::int32_t a = 0, b = 0;
    SkillShownLevels(code, &a, &b);
    // A skill not learned yet is greyed; the palette's grey (colour 0) reads about 2:1 on the
    // dark row, so a lighter grey (RGB565) that still sets the row apart from the white ones.
    constexpr std::uint32_t kNotLearnedGrey = 0xA514;
    const std::uint32_t colour = notLearned ? kNotLearnedGrey : current ? 5 : 1;
    // 0xFFFFFFFF stands for "use the row's colour", so only a caller that passes another value
    // departs from it.
    auto text = [&](const char* t, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                    std::int32_t align = kAlignLeft, std::uint32_t c = 0xFFFFFFFFu) {
      Menu_DrawTextDefault(cell, t, x, y, width, height, 1, 0, c == 0xFFFFFFFFu ? colour : c, 2, align, kAlignTop);
    };
    char s[32];
    switch (listId) {
      case kSkillListFrame: {
        text(Tbl_GetMagicNameText(code), 54, 12, 140, 20);
        const MagicRecord* m = Tbl_GetMagicRecord(code);
        // Learned switchable skills on tab 2 show their toggle state in place of the current
        // level. The other skills of that tab fall through to the level pair below.
        if (!notLearned && tab == 2 && m != nullptr && m->switchable != 0) {
          const std::int32_t state = World_GetSkillToggle(code);
          // For a state other than 0 or 1 neither the word nor the level is drawn.
          if (state == 0 || state == 1) {
            const char* t = Text_GetName(state == 1 ? 20214 : 20215);
            text(t, 220, 12, 8 * static_cast<std::int32_t>(std::strlen(t)), 16, kAlignLeft, 2);
            // These two skills show the state word without a level after it.
            if (code != 251 && code != 252) {
              std::snprintf(s, sizeof s, "/%d", b);
              text(s, 236, 12, 100, 16);
            }
          }
        } else if (!notLearned) {
          // Shows the pair from SkillShownLevels, such as 3/5: level in use, then level learned.
          std::snprintf(s, sizeof s, "%d", a);
          text(s, 206, 12, 20, 20, kAlignRight);
          text("/", 227, 12, 10, 20);
          std::snprintf(s, sizeof s, "%d", b);
          text(s, 235, 12, 20, 20, kAlignRight);
        }
        // The second line reads as two pairs side by side, each label followed by its value:
        // the merit (five digits at most) ends before the expend label, whose two characters
        // leave the value room for "-40.12".
        text(Text_GetName(20032), 54, 32, 64, 20);
        const std::int32_t exp = Tbl_GetMagicLearnExp(code, b);
        // Dashes replace the cost from learned level 10 on, or when the table gives a cost of 0.
        if (b < 10 && exp != 0) std::snprintf(s, sizeof s, "%d", exp);
        else std::snprintf(s, sizeof s, "%s", "---");
        text(s, 118, 32, 40, 20, kAlignRight);
        const std::int32_t v = SkillExpendValue(code, a);
        // Tab 0 and the special skills of tab 1 show the value in hundredths, so 1205 reads
        // "12.05". Other skills of tab 1 show it whole under another label, and tab 2 shows none.
        if (tab == 0 || (tab == 1 && Tbl_IsSpecialMagic(code))) {
          text(Text_GetName(20033), 164, 32, 32, 20);
          std::snprintf(s, sizeof s, "%d.%02d", v / 100, v % 100);
          text(s, 196, 32, 48, 20, kAlignRight);
        } else if (tab == 1) {
          text(Text_GetName(31), 164, 32, 32, 20);
          std::snprintf(s, sizeof s, "%d", v);
          text(s, 196, 32, 48, 20, kAlignRight);
        }
        break;
      }
      case kSkillListLearn: {
        const char* f = Menu_IsPressed(cell) ? "Shape\\Menu\\014Btn1_2.shp" : "Shape\\Menu\\014Btn1_1.shp";
        // Any non-zero flag draws the button in its altered look; such a row is not learned or
        // cannot be raised at present.
        Menu_DrawShapeFile(cell, f, 0, 0, row->flag != 0 ? 0x10000000u : 0);
        break;
      }
      case kSkillListLower:
      case kSkillListRaise:
        // A skill that is not learned has no level to move, so its two arrows are left out.
        if (!notLearned)
          Menu_DrawShapeFile(cell, listId == kSkillListLower ? "Shape\\Menu\\014LBtn.shp" : "Shape\\Menu\\014RBtn.shp", 0, 0,
                             Menu_IsPressed(cell) ? 0x10000000u : 0);
        break;
      case kSkillListIcon: {
        const std::int32_t icon = ItemText_GetMagicShape(code);
        if (icon > 0) Menu_QueueShape(Shape_Get(icon), 0, cell->x, cell->y, cell->plane, 0, 0, 4095, 4095);
        // The current cell's fixed colour wins over the pulse. The pulse marks the skill being
        // dragged, recognised by the same kind 2, source 5 and code that Act passes to
        // Hud_BeginDrag.
        if (current)
          Menu_FillBox(cell->x, cell->y, cell->x + 33, cell->y + 33, cell->plane, 0x0400);
        else if (Hud_GetDragKind() == 2 && Hud_GetDragSource() == 5 && Hud_GetDragSlot() == code && Hud_GetDragId() == code)
          Menu_FillBox(cell->x, cell->y, cell->x + 33, cell->y + 33, cell->plane, Win_Util_PulseColour());
        break;
      }
      default: break;
    }
    if (current) {
      const std::int32_t first = position;
      // Turns the absolute row into a screen row: row 7 with position 5 is the third visible one,
      // 128 pixels below the first.
      const std::int32_t tipY = w.y() + 141 + 64 * (Menu_GetCellRow(cell) - first);
      if (notLearned) ItemText_ShowSkillLearnTip(w.x() + 63, tipY, 64, code, a);
      else ItemText_ShowSkillTip(w.x() + 63, tipY, 64, code, a);
    }
  }

  // The second button on a skill's frame or icon chooses the skill for use.
  bool TakesSecondButton(WindowRef&, std::int32_t listId) override {
    return listId == kSkillListFrame || listId == kSkillListIcon;
  }

  // Only records the click. Clicks that must lead to nothing return early, leaving pending
  // untouched and making the window active.
  void OnCell(WindowRef& w, std::int32_t listId, std::int32_t code, std::int32_t event) override {
    if (event != ElementEvent_Click && event != ElementEvent_RightClick) return;
    if (event == ElementEvent_RightClick && listId != kSkillListFrame && listId != kSkillListIcon) {
      Obj_SetActive(w.object(), 1);
      return;
    }
    // The cell passes a code and not a row, so the row is searched for. Win_Skill_CollectRows
    // keeps codes unique, so at most one matches.
    std::int32_t row = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].code == code) row = static_cast<std::int32_t>(i);
    // Stops every action on a skill that is not learned, the learn button included.
    if (row < 0 || (rows[static_cast<std::size_t>(row)].flag & kSkillRowNotLearned) != 0) {
      Obj_SetActive(w.object(), 1);
      return;
    }
    if (event == ElementEvent_RightClick) {
      std::int32_t a = 0, b = 0;
      // The shown level is the one selected, so it is at least 1 and never above a learned level.
      SkillShownLevels(code, &a, &b);
      World_SelectSkill(code, a);
      rightClick = true;
    }
    pending[listId - 1] = code;
  }

  void OnFrame(WindowRef& w) override {
    if (lists[0] != nullptr) Menu_WheelScrollList(w.object(), lists[0]);
    const std::int32_t merit = World_GetPlayerMerit();
    // Learn flags are worked out from merit, so a rise can free a button and the rows are built
    // again.
    if (merit > meritSnapshot) {
      ShowCategory(category);
      meritSnapshot = merit;
    }
  }

  void OnInputOff(WindowRef& w, std::int32_t id) override {
    if (id == 3 || id == kSkillCloseId) {
      Menu_Close(kMenuSkillLearn);
      return;
    }
    if (id >= kSkillTabFirstId && id < kSkillTabFirstId + 3) {
      // The place is read before the window closes, and the new tab is stored before opening
      // because Win_Skill_Open reads it. Nothing of this window is used after the close.
      std::int32_t at[2] = {Menu_GetX(w.object()), Menu_GetY(w.object())};
      Menu_Close(kMenuSkillLearn);
      g_skillTab = id - kSkillTabFirstId;
      Menu_Open(kMenuSkillLearn, at);
      return;
    }
    for (std::int32_t c = 0, n = 0; c < kSkillCategories; ++c) {
      // Needed because the ids repeat between tabs: without it, button 11 on tab 2 would match
      // category 0.
      if (kSkillCategoryTable[c].tab != tab) continue;
      if (kSkillCategoryTable[c].buttonId == id) {
        ShowCategory(c);
        // Enables all the buttons except the one just chosen; missing ones are passed as null with
        // 0.
        for (SceneObject* b : categoryButtons) Menu_EnableElement(b, b != nullptr && ElementView(b).id() != id ? 1 : 0);
        return;
      }
      ++n;
    }
    // Handles one waiting click a call, lowest list id first. The slot is emptied before Act runs,
    // so a click is acted on once.
    for (std::int32_t k = 0; k < kSkillRows; ++k) {
      const std::int32_t code = pending[k];
      if (code < 0) continue;
      pending[k] = -1;
      Act(k + 1, code);
      return;
    }
  }

  // Reads the levels again, since they may have changed after the click. The three level buttons
  // only send a request; the tables are changed when the server's payload arrives.
  void Act(std::int32_t listId, std::int32_t code) {
    const std::int32_t cur = SkillCurrent(code), learned = SkillLearned(code);
    switch (listId) {
      case kSkillListFrame:
      case kSkillListIcon:
        // A right click has already selected the skill in OnCell, so only a left click picks it up
        // for dragging.
        if (!rightClick) Hud_BeginDrag(2, 5, code, code, cur);
        rightClick = false;
        break;
      case kSkillListLearn: {
        const MagicRecord* m = Tbl_GetMagicRecord(code);
        // Without a magic record the limit is 0, so no request is sent.
        const std::int32_t maxLevel = m != nullptr ? m->maxLevel : 0;
        if (learned < maxLevel && World_GetPlayerMerit() >= Tbl_GetMagicLearnExp(code, learned))
          SendSkillRequest(kMsgSkillLearn, code, &serial);
        break;
      }
      case kSkillListLower:
        // With 5 levels learned, lowering is asked for from levels 2 to 5 and raising from 1 to 4,
        // so the level in use stays within 1 to 5.
        if (cur > 1 && cur <= learned) SendSkillRequest(kMsgSkillAction, code, &serial);
        break;
      case kSkillListRaise:
        if (cur >= 1 && cur < learned) SendSkillRequest(kMsgSkillLevelUp, code, &serial);
        break;
      default: break;
    }
  }
};

// Null when the menu is closed or its window is of another type, so callers need only the one
// test.
SkillWindow* OpenSkillWindow() {
  SceneObject* w = Menu_Get(kMenuSkillLearn);
  return w != nullptr ? dynamic_cast<SkillWindow*>(Trade_GetWindow(w)) : nullptr;
}

// Copies a skill-table payload into the game state: false (nothing changed, a log line) for
// another length.
bool SkillTakeTables(const std::uint8_t* payload, int length, int need) {
  // need is the length of the whole message, which may run past the tables; only the first
  // kSkillTablesBytes are stored.
  if (!Net_LengthFits(payload, length, static_cast<std::size_t>(need), true)) return false;
  return State_SetSkillTables(payload, kSkillTablesBytes) != 0;
}

}  // namespace

// True when the class has a non-zero learn level for the skill. Skill 123 also counts for jobs 3
// and 4 whatever the table says.
bool Win_Skill_IsLearnableByClass(std::int32_t code) {
  const std::int32_t job = itemtext::OwnJobRow();
  const LearnLevelEntry* e = Tbl_FindLearnLevel(job, code);
  return (e != nullptr && e->level != 0) || (code == 123 && (job == 3 || job == 4));
}

// Counts each listed skill once in its tab's total (0, 6 or 12) and again in a matching
// subcategory. The type bits are tried in the order 2, 1, 4, so a skill with several of them
// counts in one tab only.
void Win_Skill_CountCategories(std::int32_t counts[kSkillCategories]) {
  std::fill(counts, counts + kSkillCategories, 0);
  for (std::int32_t code = 1; code <= kSkillLastCode; ++code) {
    const MagicRecord* m = SkillSkipped(code) ? nullptr : Tbl_GetMagicRecord(code);
    if (m == nullptr) continue;
    // A skill counts when it is learned, or when it may be shown unlearned and the class can learn
    // it. The friend skill, if not marked for showing, counts while a special friend exists.
    const bool listed = SkillLearned(code) > 0 || (m->showNoLearn != 0 ? Win_Skill_IsLearnableByClass(code)
                                                                    : code == kFriendSkill && SkillSpecialFriend());
    if (!listed) continue;
    if (m->type & 2) {
      ++counts[0];
      for (std::int32_t c = 1; c <= 5; ++c)
        if (m->attribute == kSkillCategoryTable[c].sub) ++counts[c];
    } else if (m->type & 1) {
      ++counts[6];
      for (std::int32_t c = 7; c <= 11; ++c)
        if (m->attribute == kSkillCategoryTable[c].sub) ++counts[c];
    } else if (m->type & 4) {
      ++counts[12];
      ++counts[m->switchable != 0 ? 13 : 14];
    }
  }
}

// Two passes put the learned skills first and those still to be learned after them, each group in
// code order.
std::vector<SkillRow> Win_Skill_CollectRows(std::uint32_t mask, std::int32_t sub) {
  std::vector<SkillRow> out;
  const std::int32_t merit = World_GetPlayerMerit();
  for (std::int32_t code = 1; code <= kSkillLastCode; ++code) {
    const MagicRecord* m = SkillSkipped(code) ? nullptr : Tbl_GetMagicRecord(code);
    const std::int32_t learned = SkillLearned(code);
    if (m == nullptr || !(learned > 0 || (code == kFriendSkill && SkillSpecialFriend())) || !SkillPassesTest(*m, mask, sub))
      continue;
    const std::int32_t exp = Tbl_GetMagicLearnExp(code, learned);
    // Flag 0 leaves the learn button free; it needs a non-zero cost, enough merit and a level
    // below the maximum. With a cost of 300, merit 300 gives 0 and merit 299 gives 1.
    out.push_back({code, static_cast<std::uint8_t>(exp != 0 && merit >= exp && learned < m->maxLevel ? 0 : 1)});
  }
  for (std::int32_t code = 1; code <= kSkillLastCode; ++code) {
    const MagicRecord* m = SkillSkipped(code) ? nullptr : Tbl_GetMagicRecord(code);
    if (m == nullptr || SkillLearned(code) != 0 || m->showNoLearn == 0 || !Win_Skill_IsLearnableByClass(code) ||
        !SkillPassesTest(*m, mask, sub))
      continue;
    // The friend skill may already stand among the learned rows: one row per skill.
    if (std::any_of(out.begin(), out.end(), [code](const SkillRow& r) { return r.code == code; })) continue;
    // These rows are greyed, and OnCell refuses their clicks.
    out.push_back({code, 3});
  }
  return out;
}

// A category outside the table gives no rows instead of reading past its end.
std::vector<SkillRow> Win_Skill_CollectCategory(std::int32_t category) {
  if (category < 0 || category >= kSkillCategories) return {};
  return Win_Skill_CollectRows(kSkillCategoryTable[category].mask, kSkillCategoryTable[category].sub);
}

std::int32_t Win_Skill_TabIndex() { return g_skillTab; }
// Takes any number; one outside 0 to 2 makes Win_Skill_Open return null.
void Win_Skill_SetTabIndex(std::int32_t tab) { g_skillTab = tab; }

void* Win_Skill_Open(void* argument) {
  if (g_skillTab < 0 || g_skillTab > 2) return nullptr;
  std::int32_t x = 45, y = 45;
  if (argument != nullptr) {
    const auto* at = static_cast<const std::int32_t*>(argument);
    // The argument holds screen coordinates, while the layout counts from a 1024 x 768 area
    // centred on the screen. On a 1280 x 960 screen, x 300 becomes 172 and y 300 becomes 204.
    x = at[0] - (Gfx_GetScreenWidth() - 1024) / 2;
    y = at[1] - (Gfx_GetScreenHeight() - 768) / 2;
  }
  std::int32_t width = 410, height = 510;
  Menu_ShapeSize("Shape\\Menu\\014Frm.SHP", &width, &height);
  const WindowLayout layout{.x = x, .y = y, .width = width, .height = height, .plane = 396, .framed = false};
  SceneObject* w = Trade_OpenWindow<SkillWindow>(layout, g_skillTab);
  // The window is opened without a frame, and this shape serves as its background.
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName("Shape\\Menu\\014Frm.SHP");
  return w;
}

// Keeps the category being looked at, and does nothing when the window is closed.
void Win_Skill_Refresh() {
  if (SkillWindow* s = OpenSkillWindow()) s->ShowCategory(s->category);
}

int Win_Skill_OnSkillTables(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  SkillTakeTables(payload, length, kSkillTablesBytes);
  return 0;
}

// The payload is the skill tables followed by the new merit. Both are stored before the refresh,
// because the rows and their learn flags depend on both.
int Win_Skill_OnSkillLearned(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!SkillTakeTables(payload, length, kSkillLearnedBytes)) return 0;
  // Two bytes, low one first: 0x10 0x27 gives 10000.
  World_SetPlayerMerit(payload[kSkillTablesBytes] | payload[kSkillTablesBytes + 1] << 8);
  Win_Skill_Refresh();
  const ObjectHandle own = World_GetPlayerHandle();
  // The script runs only while the player's own object exists, as it is handed that object's
  // handle.
  if (Obj_FromHandle(own) != nullptr) Script_CallFunction(0, "scLearnSkill", {static_cast<std::int32_t>(own)});
  return 0;
}

namespace {
// Menu 4 opens the skill window from the start of every program that links the handlers.
struct SkillWindowRegistrar {
  SkillWindowRegistrar() { Menu_SetWindowFunctions(kMenuSkillLearn, &Win_Skill_Open, nullptr); }
};
// Its constructor runs during static initialisation, whose order between source files is not
// fixed, so it must not rely on another file's globals being constructed already.
const SkillWindowRegistrar g_skillWindowRegistrar;
}  // namespace
