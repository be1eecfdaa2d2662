// The battle-skill windows and the 3311 requests (see battle_skill.h).

#include "client/windows/trade/battle_skill.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/itemtext/item_tip.h"
#include "client/itemtext/tip_cache.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_elements.h"
#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/battle_skill_table.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/set_tables.h"
#include "client/windows/trade/bonus_lines.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "engine/draw/draw.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows the player's four battle skills in three linked windows and turns their clicks and dropped
// items into request packets. The windows share g_skills: the overview stores the chosen skill
// there, the detail window takes its page from it and the book window its slot. A page or tab
// changes by closing and reopening a menu, so the state has to be set before the menu opens.
// Drawing decodes the skill records of the own character afresh through Win_BattleSkill_Entry, and
// nothing here writes those records. The request functions look at records and bag counts first
// and then pass through Win_BattleSkill_SendRequest.
BattleSkillUiState g_skills;

constexpr std::int32_t kMenuA = MenuId_BattleSkillA, kMenuB = MenuId_BattleSkillB, kMenuC = MenuId_BattleSkillC;

// Copies the four bytes instead of casting the pointer, since the record is a byte array without
// promised alignment.
std::uint32_t SkillWord(const std::uint8_t* p, std::size_t at) {
  std::uint32_t v = 0;
  std::memcpy(&v, p + at, 4);
  return v;
}

// Writes the lowest byte first, one byte at a time, so it works at odd offsets of the packet:
// 0x01020304 becomes 04 03 02 01.
void SkillPut32(std::uint8_t* p, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(v >> (8 * k));
}

// Item code 0 stands for "no item" in the tables and counts as none held, without asking the bag.
std::int32_t SkillBagCount(std::int32_t item) { return item > 0 ? World_CountBagItem(item) : 0; }

// Answers an empty string when the record, the name id or the text is missing, so callers can
// format and draw the result without a null test.
const char* SkillName(std::int32_t skill) {
  const BattleSkillRecord* r = Tbl_GetBattleSkillRecord(skill);
  const char* name = r != nullptr && r->nameId != 0 ? Text_GetName(r->nameId) : nullptr;
  return name != nullptr ? name : "";
}

// Rank or level up: the item's bag count (at most 10) is sent, refused without one.
void RequestWithItem(std::int32_t kind, std::int32_t skill, std::int32_t slot, std::int32_t item) {
  // SkillBagCount gives 0 for an item code of 0, so a table record without a material ends in the
  // refusal below too.
  const std::int32_t count = std::min(SkillBagCount(item), 10);
  if (count <= 0) {
    Trade_ShowSystemText(5005161, {Trade_ItemName(item)});
    return;
  }
  Win_BattleSkill_SendRequest({.kind = kind, .skill = skill, .slot = slot, .item = item, .count = count});
}

// Adds to the entry of the same kind or takes the first free place, where value 0 marks a free
// one. With {5, 3} in the list, adding (5, 2) makes it {5, 5} and adding (7, 4) fills the second
// place. A new kind is dropped when the list is full. Values passed in must not be 0, or their
// place would still count as free.
void AddPair(BattleSkillEffects& list, std::int32_t kind, std::int32_t value) {
  for (BattleSkillEffect& e : list) {
    if (e.value != 0 && e.kind == kind) {
      e.value += value;
      return;
    }
    if (e.value == 0) {
      e = {kind, value};
      return;
    }
  }
}

// Counts the filled places from the start and stops at the first empty one, so an entry behind a
// gap is not counted.
std::int32_t Present(const BattleSkillEffects& list) {
  std::int32_t n = 0;
  while (n < static_cast<std::int32_t>(list.size()) && list[static_cast<std::size_t>(n)].value != 0) ++n;
  return n;
}

// The open point of menus 105 and 106: (45, 45), or the point less the screen's excess that the
// registry's centring adds back.
void PlaceAt(SceneObject* w, const void* point) {
  if (w == nullptr || point == nullptr) return;
  const auto* p = static_cast<const std::int32_t*>(point);
  // On a 1280 x 1024 screen both offsets are 128, so the point (300, 200) is set as (172, 72) and
  // the centring brings it back. On a screen no larger than 1024 x 768 the offsets are 0.
  const std::int32_t dx = std::max(0, (Gfx_GetScreenWidth() - 1024) / 2), dy = std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
  Menu_SetPos(w, p[0] - dx, p[1] - dy);
}

// Reopens a menu at the place of the given window, which need not be that menu's own: the book
// window passes itself to reopen the detail menu. The position is read before Menu_Close because
// the window may be the one that closes. Callers set the page or book slot first and do not use
// the window afterwards.
void ReopenAt(std::int32_t menu, SceneObject* window) {
  std::int32_t point[2] = {Menu_GetX(window), Menu_GetY(window)};
  Menu_Close(menu);
  Menu_Open(menu, point);
}

// The fill is clipped to its left percent of the width at full height; at 0 percent it is left
// out. A null back draws the fill alone, as the level page does.
void SkillDrawBar(SceneObject* o, const char* back, const char* fill, std::int32_t x, std::int32_t y, std::int32_t percent) {
  if (back != nullptr) Menu_DrawShapeFile(o, back, x, y, 0);
  if (percent > 0) Menu_DrawShapeFileClipped(o, fill, x, y, 0, 0, 0, percent, 100);
}

void DrawEffectRow(WindowRef&, SceneObject* cell, const BattleSkillEffects& list, std::int32_t row, std::int32_t shown) {
  // The list has a fixed number of places, and those from `shown` on hold nothing to print.
  if (row < 0 || row >= shown) return;
  std::string line;
  Win_SetEffect_AppendLine(line, list[static_cast<std::size_t>(row)].kind, list[static_cast<std::size_t>(row)].value);
  Menu_DrawTextDefault(cell, line.c_str(), 0, 0, 200, 20, 2, 0, 1, 2, kAlignLeft, 0);
}

// The caption of a level bar: "level L" and "(experience/need)" joined by a blank, at row y.
void LevelCaption(WindowRef& w, std::int32_t level, std::int32_t exp, std::int32_t need, std::int32_t y) {
  char a[96], b[96], caption[200];
  const char* fa = Text_GetName(5005141);
  const char* fb = Text_GetName(5005128);
  Text_FormatSafe(a, sizeof a, fa != nullptr ? fa : "", {level});
  Text_FormatSafe(b, sizeof b, fb != nullptr ? fb : "", {exp, need});
  Text_FormatSafe(caption, sizeof caption, "%s %s", {a, b});
  w.Text(caption, 150, y, 200, 16, 2);
}

// The item tip of a material icon under the mouse.
void MaterialTip(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t item) {
  if (item > 0 && Menu_IsMouseInRect(w.x() + x, w.y() + y, 44, 44))
    ItemText_ShowItemCodeTip(w.x() + x + 17, w.y() + y, 44, item, 1);
}

// Draws a framed material icon with its name and bag count beside it; the icon sits 5 pixels
// inside the frame. Item 0 draws nothing, which covers a missing record as well.
void MaterialLine(WindowRef& w, std::int32_t item, std::int32_t x, std::int32_t y) {
  if (item <= 0) return;
  Menu_DrawShapeFile(w.object(), "Shape\\Menu\\iconBG.SHP", x, y, 0);
  Trade_PaintItemCode(w.object(), item, x + 5, y + 5);
  char text[128];
  const char* format = Text_GetName(5005142);
  Text_FormatSafe(text, sizeof text, format != nullptr ? format : "", {Trade_ItemName(item), SkillBagCount(item)});
  w.Text(text, x + 50, y + 12, 140, 16, 2, 9, kAlignLeft);
}

// ---- menu 104: the overview ----

constexpr std::int32_t kSkillBtnHelp = 1, kSkillBtnClose = 4, kTotalList = 1, kMaterialList = 2;
// Index 0 to 3 is skill 1 to 4, laid out two by two. The three tables hold the skill button, the
// clickable panel and the drawn face of the same skill, so moving a skill means changing all
// three.
constexpr std::int32_t kSkillX[4] = {400, 567, 400, 567}, kSkillY[4] = {104, 104, 300, 300};
constexpr std::int32_t kPanelX[4] = {280, 450, 280, 450}, kPanelY[4] = {104, 104, 300, 300};
constexpr std::int32_t kFaceX[4] = {273, 440, 273, 440}, kFaceY[4] = {78, 78, 273, 273};

// The left side has two lists fed by one DrawCell: the summed effects of the four skills, and the
// materials of the skill whose panel was pressed last. Pressing a skill button opens or closes the
// detail window instead.
struct OverviewWindow : TradeWindow {
  TradeList totals, materials;
  BattleSkillEffects total{};
  std::int32_t shown = 0;

  void Build(WindowRef& w) override {
    w.Add({.x = 620, .y = 30, .width = 18, .height = 18, .id = kSkillBtnClose,
           .shape = Shape_LookupName("Shape\\Menu\\btn06_1.SHP"), .frames = 1, .callback = &Menu_StandardClose,
           .soundId = 4});
    w.Add({.x = 590, .y = 30, .width = 18, .height = 18, .id = kSkillBtnHelp,
           .shape = Shape_LookupName("Shape\\Menu\\005oh_11.SHP"), .frames = 1, .plain = true});
    const std::int32_t skillShape = Shape_LookupName("Shape\\Menu\\fs_03_1.SHP");
    // The ids carry the skill number: 101 to 104 for the buttons and 201 to 204 for the panels.
    // Win_BattleSkill_Selected subtracts 100 and DrawCell subtracts 200 to get it back.
    for (std::int32_t s = 0; s < 4; ++s) {
      w.Add({.x = kSkillX[s], .y = kSkillY[s], .width = 19, .height = 116, .id = 101 + s, .shape = skillShape,
             .frames = 1, .soundId = 4});
      w.Add({.x = kPanelX[s], .y = kPanelY[s], .width = 120, .height = 140, .id = 201 + s});
    }
    totals.Build(w, kTotalList, 0, 100, 1, 7, 150, 20, 0);
    materials.Build(w, kMaterialList, 20, 312, 1, 4, 150, 38, 4);
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    // The sums are worked out again on each Draw, so changed skill records show without reopening.
    // They stay in fields because DrawCell prints from them; until the first Draw `shown` is 0 and
    // no effect row appears.
    total = Win_BattleSkill_TotalEffects();
    shown = Present(total);
    totals.SetRows(shown);
    w.Text(Text_GetName(5005115), 260, 10, 120, 20);
    w.Text(Text_GetName(5000487), 70, 65, 120, 16, 2);
    w.Text(Text_GetName(5005116), 70, 280, 120, 16, 2);
    for (std::int32_t s = 1; s <= 4; ++s) {
      const BattleSkillEntry e = Win_BattleSkill_Entry(s);
      const std::int32_t x = kFaceX[s - 1], y = kFaceY[s - 1];
      Menu_DrawShapeFile(o, "Shape\\Menu\\fs_02.SHP", x, y, 0);
      w.Text(SkillName(s), x, y + 4, 140, 16, 2);
      char icon[40];
      // A rank above 1 selects the second picture: skill 2 at rank 3 uses 002_b, at rank 0 or 1 it
      // uses 002_a.
      std::snprintf(icon, sizeof icon, "Shape\\Menu\\fs\\%03d_%c.SHP", s, e.rank > 1 ? 'b' : 'a');
      Menu_DrawShapeFile(o, icon, x + 20, y + 30, 0);
      // A skill without a rank yet is treated as rank 1, so the experience table is not asked for
      // rank 0.
      const std::int32_t rank = static_cast<std::int32_t>(std::max<std::uint32_t>(e.rank, 1));
      const std::int32_t need = Tbl_GetBattleSkillRankExp(rank);
      SkillDrawBar(o, "Shape\\Menu\\fsbar_01_1.SHP", "Shape\\Menu\\fsbar_01_2.SHP", x + 10, y + 150,
              Trade_BarPercent(e.rankExp, need));
      char caption[128];
      // Rank 0 and rank 1 both use text 5005117, rank 3 uses 5005119. The subtraction is done on a
      // signed value so that rank 0 gives -1, which max lifts to 0.
      const std::int32_t nameId = 5005117 + std::max<std::int32_t>(static_cast<std::int32_t>(e.rank) - 1, 0);
      Text_FormatSafe(caption, sizeof caption, "%s (%d/%d)",
                      {Text_GetName(nameId), static_cast<std::int32_t>(e.rankExp), need});
      w.Text(caption, x, y + 166, 150, 16, 2);
      // The button keeps its pressed picture while the detail window is open for this skill.
      const bool held = g_skills.skillButton == 100 + s && Menu_Get(kMenuB) != nullptr;
      if (held) Menu_DrawShapeFile(o, "Shape\\Menu\\fs_03_2.SHP", kSkillX[s - 1], kSkillY[s - 1], 0);
    }
    if (Menu_IsMouseInRect(w.x() + 590, w.y() + 30, 18, 18)) {
      std::string tip = Text_GetName(5005129) != nullptr ? Text_GetName(5005129) : "";
      // Each '#' starts a new line in Win_DrawTipBox. A missing text still adds its '#', leaving a
      // blank line and keeping the later lines in place.
      for (std::int32_t id : {5005130, 5005131, 5005132, 5005133, 5005134, 5005135, 5005210}) {
        tip += '#';
        if (const char* t = Text_GetName(id)) tip += t;
      }
      // Tall enough for every line (8 pixels above the first, 23 a line, 8 under the last 12-pixel
      // line): sized for six added lines, the last two (the slot count and the lock stone) stood
      // bare under the box.
      const std::int32_t added = static_cast<std::int32_t>(std::count(tip.begin(), tip.end(), '#'));
      Win_DrawTipBox(w.x() + 590 + 50, w.y() + 30, 28 + 23 * added, 23, tip.c_str());
    }
  }

  void DrawCell(WindowRef& w, SceneObject* cell, std::int32_t list, std::int32_t row) override {
    if (list == kTotalList) {
      DrawEffectRow(w, cell, total, row, shown);
      return;
    }
    // Panel button 203 means skill 3. Before a panel is pressed the button is 0, which names no
    // skill, and the rows stay blank.
    const std::int32_t skill = g_skills.panelButton - 200;
    const BattleSkillRecord* r = Tbl_GetBattleSkillRecord(skill);
    if (r == nullptr) return;
    std::int32_t item = 0;
    if (row == 0) item = r->rankItem;
    if (row == 1) item = r->levelItem;
    if (row == 2) item = kBattleSkillStatusItem;
    // The third row is the same status item for all skills; the other rows depend on the skill's
    // record or its books.
    if (row == 3) {
      const BattleSkillEntry e = Win_BattleSkill_Entry(skill);
      // The fourth row shows the level material of the first slot whose book has a table record.
      // With no such book the item stays 0 and the row is blank.
      for (const auto& b : e.books) {
        const BattleSkillBookRecord* book = Tbl_GetBattleSkillBookRecord(static_cast<std::int32_t>(b.code));
        if (b.code != 0 && book != nullptr) {
          item = book->levelItem;
          break;
        }
      }
    }
    if (item <= 0) return;
    Trade_PaintItemCode(cell, item, 20, 5);
    char text[128];
    const char* format = Text_GetName(5005142);
    Text_FormatSafe(text, sizeof text, format != nullptr ? format : "", {Trade_ItemName(item), SkillBagCount(item)});
    Menu_DrawTextDefault(cell, text, 60, 8, 150, 20, 2, 0, 1, 2, kAlignLeft, 0);
  }

  // The skill is stored before the menu opens, because the detail window reads it from there. A
  // press while the detail window is open closes it, whichever of the four buttons was pressed.
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id >= 101 && id <= 104) {
      g_skills.skillButton = id;
      if (Menu_Get(kMenuB) != nullptr)
        Menu_Close(kMenuB);
      else
        Menu_Open(kMenuB, nullptr);
    } else if (id >= 201 && id <= 204) {
      g_skills.panelButton = id;
    }
  }
};

// ---- menu 105: the rank page and the level page ----

constexpr std::int32_t kTabRank = 2, kTabLevel = 3, kBtnBooks = 40, kBtnRankUp = 8, kBtnLevelUp = 9,
                       kSlotFirstBook = 5, kSlotFirstStatus = 10, kEffectList = 1;
// Shared by the detail and the book window. The entry with the plain 19 is for kBtnBookUp, which
// is declared further down, so the two numbers must stay equal.
constexpr TradeCaption kDetailCaptions[] = {{kBtnRankUp, 5005139}, {kBtnLevelUp, 5005139}, {kBtnBooks, 20067},
                                            {19, 5005139}};

// Declared ahead because DetailWindow::Build takes its address.
void DetailClose(SceneObject* button, std::int32_t event, std::int32_t value);

// One class serves both pages: page 0 has the rank and the book slots, page 1 the level, the
// status slots and the effect list. The page is fixed for the life of the window; a tab click
// stores the new page in g_skills and reopens the menu. Draw fills `list` and `shown`, and
// DrawCell prints from them.
struct DetailWindow : TradeWindow {
  std::int32_t page = 0;
  TradeList effects;
  BattleSkillEffects list{};
  std::int32_t shown = 0;

  explicit DetailWindow(std::int32_t p) : page(p) {}

  void Build(WindowRef& w) override {
    w.Add({.x = 350, .y = 30, .width = 18, .height = 18, .id = kSkillBtnClose,
           .shape = Shape_LookupName("Shape\\Menu\\btn06_1.SHP"), .frames = 1, .callback = &DetailClose, .soundId = 4});
    w.Add({.x = 20, .y = 45, .width = 171, .height = 31, .id = kTabRank, .soundId = 4});
    w.Add({.x = 191, .y = 45, .width = 171, .height = 31, .id = kTabLevel, .soundId = 4});
    // Just the elements of the current page are created. The ids of the two pages do not overlap
    // (books 5 to 7, status slots 10 to 14), so OnPressed can tell them apart without asking for
    // the page.
    if (page == 0) {
      Trade_AddPressedButton(w, 250, 300, kBtnRankUp, kDetailCaptions, "Shape\\Menu\\Btn02_1.SHP");
      Trade_AddPressedButton(w, 250, 360, kBtnBooks, kDetailCaptions, "Shape\\Menu\\Btn02_1.SHP");
      for (std::int32_t k = 0; k < 3; ++k)
        w.Add({.x = 65 + 50 * k, .y = 355, .width = 44, .height = 44, .id = kSlotFirstBook + k, .plain = true});
    } else {
      Trade_AddPressedButton(w, 250, 300, kBtnLevelUp, kDetailCaptions, "Shape\\Menu\\Btn02_1.SHP");
      for (std::int32_t k = 0; k < 5; ++k)
        w.Add({.x = 218 + 25 * k, .y = 222, .width = 24, .height = 24, .id = kSlotFirstStatus + k, .plain = true});
      effects.Build(w, kEffectList, 5, 375, 1, 5, 300, 20, 0);
    }
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    const std::int32_t skill = Win_BattleSkill_Selected();
    const BattleSkillEntry e = Win_BattleSkill_Entry(skill);
    const BattleSkillRecord* r = Tbl_GetBattleSkillRecord(skill);
    w.Text(Text_GetName(5005136), 100, 10, 180, 20);
    Menu_DrawShapeFile(o, page == 0 ? "Shape\\Menu\\selL.SHP" : "Shape\\Menu\\selR.SHP", 20, 45, 0);
    w.Text(Text_GetName(5005137), 20, 50, 171, 20, 2);
    w.Text(Text_GetName(5005138), 191, 50, 171, 20, 2);
    Menu_DrawShapeFile(o, "Shape\\Menu\\fs_04.SHP", 20, 80, 0);
    w.Text(SkillName(skill), 20, 84, 340, 16, 2);
    Menu_DrawShapeFile(o, "Shape\\Menu\\fs_05.SHP", 20, 105, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\fs_05_back.SHP", 20, 105, 0);
    char icon[40];
    // As in the overview, a rank above 1 switches the picture, here from the c to the d variant.
    std::snprintf(icon, sizeof icon, "Shape\\Menu\\fs\\%03d_%c.SHP", skill, e.rank > 1 ? 'd' : 'c');
    Menu_DrawShapeFile(o, icon, 40, 110, 0);
    char caption[160];
    if (page == 0) {
      const std::int32_t rank = static_cast<std::int32_t>(std::max<std::uint32_t>(e.rank, 1));
      const std::int32_t need = Tbl_GetBattleSkillRankExp(rank);
      SkillDrawBar(o, "Shape\\Menu\\fsbar_02_1.SHP", "Shape\\Menu\\fsbar_02_2.SHP", 150, 200, Trade_BarPercent(e.rankExp, need));
      // With the rank raised to at least 1, 5005116 + rank gives the same text ids as the
      // overview: rank 1 is 5005117.
      Text_FormatSafe(caption, sizeof caption, "%s (%d/%d)",
                      {Text_GetName(5005116 + rank), static_cast<std::int32_t>(e.rankExp), need});
      w.Text(caption, 150, 216, 200, 16, 2);
      Menu_DrawShapeFile(o, "Shape\\Menu\\fs_06.SHP", 20, 290, 0);
      MaterialLine(w, r != nullptr ? r->rankItem : 0, 55, 293);
      for (std::int32_t k = 0; k < 3; ++k) {
        const bool open = Win_BattleSkill_BookSlotOpen(static_cast<std::int32_t>(e.rank), k);
        char slot[40];
        // An open slot uses picture 4; a closed one uses its own picture, 1 to 3.
        std::snprintf(slot, sizeof slot, "Shape\\Menu\\fs_07_%d.SHP", open ? 4 : k + 1);
        Menu_DrawShapeFile(o, slot, 65 + 50 * k, 355, 0);
        const BattleSkillBookRecord* book = Tbl_GetBattleSkillBookRecord(static_cast<std::int32_t>(e.books[k].code));
        if (e.books[k].code != 0 && book != nullptr) Trade_PaintItemCode(o, book->iconId, 70 + 50 * k, 360);
        // While an item is dragged over an open, empty slot, a box shows by its colour whether the
        // item is a book. This is a hint alone: Win_BattleSkill_InsertBook tests the type again on
        // the drop. The box is one plane above the window so that it covers the slot.
        if (open && e.books[k].code == 0 && Hud_GetDragKind() == 1 &&
            Menu_IsMouseInRect(w.x() + 65 + 50 * k, w.y() + 355, 44, 44)) {
          const bool isBook = Tbl_GetItemType(Hud_GetDragId()) == static_cast<std::uint32_t>(kBattleSkillBookFlags);
          const std::int32_t x = w.x() + 70 + 50 * k, y = w.y() + 360;
          Menu_FillBox(x, y, x + 33, y + 33, o->plane + 1, isBook ? 1024 : 0x8000);
        }
      }
      Menu_DrawShapeFile(o, "Shape\\Menu\\fs_08.SHP", 20, 330, 0);
      w.Text(Text_GetName(5005140), 20, 334, 200, 16, 2, 9, kAlignLeft);
      // Beside the icon, above the bar, on the detail panel.
      if (e.rank > 1) w.Text(Text_GetName(5005138), 150, 180, 200, 16, 2, 9, kAlignLeft);
      std::int32_t open = 0;
      // At rank 9 the first two slots are open, so the caption ends in "* 2". With none open it is
      // left out.
      for (std::int32_t k = 0; k < 3; ++k) open += Win_BattleSkill_BookSlotOpen(static_cast<std::int32_t>(e.rank), k) ? 1 : 0;
      if (open > 0) {
        // The count of open book slots closes the books' strip, at its right end.
        Text_FormatSafe(caption, sizeof caption, "%s * %d", {Text_GetName(5005147), open});
        w.Text(caption, 200, 334, 150, 16, 2, 9, kAlignRight);
      }
      MaterialTip(w, 60, 298, r != nullptr ? r->rankItem : 0);
    } else {
      const std::int32_t level = static_cast<std::int32_t>(std::max<std::uint32_t>(e.level, 1));
      const std::int32_t need = Tbl_GetBattleSkillLevelExp(level);
      SkillDrawBar(o, nullptr, "Shape\\Menu\\fsbar_02_2.SHP", 150, 200, Trade_BarPercent(e.levelExp, need));
      // Below the status slots (216.., 220..244).
      LevelCaption(w, level, static_cast<std::int32_t>(e.levelExp), need, 250);
      Menu_DrawShapeFile(o, "Shape\\Menu\\fs_10.SHP", 20, 290, 0);
      MaterialLine(w, r != nullptr ? r->levelItem : 0, 55, 293);
      Menu_DrawShapeFile(o, "Shape\\Menu\\armySkillListBG.SHP", 5, 350, 0);
      // Light, as the effect rows on the list board.
      w.Text(Text_GetName(5000487), 5, 352, 200, 16, 2, 1, kAlignLeft);
      for (std::int32_t k = 0; k < 5; ++k)
        Menu_DrawShapeFile(o, Win_BattleSkill_StatusSlotShape(e, k), 216 + 25 * k, 220, 0);
      list = Win_BattleSkill_SkillEffects(skill);
      // Counts up to the last filled place instead of stopping at a gap as Present does, because
      // Win_BattleSkill_PlaceSetEffect can leave empty places. Values in places 0 and 2 give 3
      // rows. An empty first place ends the count at 0.
      shown = 0;
      for (std::int32_t k = 0; k < static_cast<std::int32_t>(list.size()); ++k)
        if (list[static_cast<std::size_t>(k)].value != 0) shown = k + 1;
        else if (k < shown || k == 0) break;
      effects.SetRows(shown);
      MaterialTip(w, 60, 298, r != nullptr ? r->levelItem : 0);
      StatusTip(w, e);
    }
  }

  // Shows the tip of the status slot under the mouse. The areas are 24 wide at a step of 25 and do
  // not overlap, so the first hit settles it. A slot without a set effect record has no tip.
  void StatusTip(WindowRef& w, const BattleSkillEntry& e) {
    for (std::int32_t k = 0; k < 5; ++k) {
      if (!Menu_IsMouseInRect(w.x() + 218 + 25 * k, w.y() + 222, 24, 24)) continue;
      const SetEffectRecord* effect = Tbl_GetSetEffectRecord(static_cast<std::int32_t>(e.status[k].setEffect));
      if (effect == nullptr) return;
      // The title of slot k is text 5005200 + k (5005190 plus the button id, which starts at 10).
      std::string tip = Text_GetName(5005190 + kSlotFirstStatus + k) != nullptr ? Text_GetName(5005190 + kSlotFirstStatus + k) : "";
      for (const BonusPair16& pair : effect->pairs) {
        // The stored 16 bits are read as a signed number; without the cast a negative value could
        // pass the test for above 0 as a large one.
        const std::int32_t kind = pair.kind, value = static_cast<std::int16_t>(pair.value);
        if (kind != 0 && value > 0) Win_SetEffect_AppendLine(tip, kind, value);
      }
      // In a box like the help tip's, 50 pixels right of the slot, 23 pixels a pair line.
      const std::int32_t pairLines = static_cast<std::int32_t>(std::count(tip.begin(), tip.end(), '#'));
      Win_DrawTipBox(w.x() + 218 + 25 * k + 50, w.y() + 222, 24 + 23 * pairLines, 23, tip.c_str(), 8);
      return;
    }
  }

  void DrawCell(WindowRef& w, SceneObject* cell, std::int32_t, std::int32_t row) override {
    DrawEffectRow(w, cell, list, row, shown);
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    const std::int32_t skill = Win_BattleSkill_Selected();
    const BattleSkillEntry e = Win_BattleSkill_Entry(skill);
    switch (id) {
      case kBtnRankUp: Win_BattleSkill_RequestRankUp(skill); return;
      case kBtnLevelUp: Win_BattleSkill_RequestLevelUp(skill); return;
      case kBtnBooks:
        // Rank 5 is where Win_BattleSkill_BookSlotOpen opens the first slot, so the book window
        // cannot be opened from here with every slot closed. An open book window is closed without
        // looking at the rank.
        if (Menu_Get(kMenuC) != nullptr)
          Menu_Close(kMenuC);
        else if (e.rank >= 5)
          Menu_Open(kMenuC, nullptr);
        else
          Trade_ShowSystemText(5005158, {SkillName(skill)});
        return;
      case kTabRank:
      case kTabLevel:
        // The level page needs rank 2; below that a message names the skill and the window stays
        // as it is.
        if (id == kTabLevel && e.rank < 2) {
          Trade_ShowSystemText(5005157, {SkillName(skill)});
          return;
        }
        // Must come before ReopenAt, since Win_BattleSkill105_Open picks the page to build from
        // this value.
        g_skills.page = id == kTabRank ? 0 : 1;
        ReopenAt(kMenuB, w.object());
        return;
      default: break;
    }
    if (id >= kSlotFirstBook && id < kSlotFirstBook + 3) {
      const std::int32_t slot = id - kSlotFirstBook;
      // A click on a closed slot does nothing, and a held item stays on the cursor.
      // Win_BattleSkill_InsertBook does not test this itself, so the check here matters.
      if (!Win_BattleSkill_BookSlotOpen(static_cast<std::int32_t>(e.rank), slot)) return;
      g_skills.dropSlot = slot;
      if (Hud_GetDragKind() == 1) {
        Win_BattleSkill_InsertBook(skill, Hud_GetDragId(), slot);
        // The drag ends whether the book was accepted or refused.
        Hud_ClearDrag();
      }
    } else if (id >= kSlotFirstStatus && id < kSlotFirstStatus + 5) {
      const std::int32_t slot = id - kSlotFirstStatus;
      // At level 45 two slots are open, so slots 0 and 1 go on and slots 2 to 4 are ignored.
      if (slot >= Win_BattleSkill_OpenStatusSlots(static_cast<std::int32_t>(e.level))) return;
      // Kept for StatusLockAnswer, which runs later and is told just the pressed button.
      g_skills.statusSlot = slot;
      // With an item in hand the click is a lock attempt: a slot already flagged gives a message,
      // the status item asks for confirmation, and another item is merely let go. With an empty
      // hand the click sends the request for the slot itself.
      if (Hud_GetDragKind() == 1) {
        if (e.status[slot].flag != 0) {
          Win_Chat_ShowSystemMessageId(5005160);
        } else if (Hud_GetDragId() == kBattleSkillStatusItem) {
          const char* text = Text_GetName(5005146);
          Dlg_ShowMessage(3, 1, text != nullptr ? text : "", nullptr, &StatusLockAnswer, -1);
        }
        Hud_ClearDrag();
      } else {
        Win_BattleSkill_RequestStatusSlot(skill, slot);
      }
    }
  }

  // Button 1 is the confirmation. The skill is the one selected when the answer comes, while the
  // slot is the one remembered at the click.
  static void StatusLockAnswer(void*, std::int32_t button) {
    if (button == 1) Win_BattleSkill_RequestStatusLock(Win_BattleSkill_Selected(), g_skills.statusSlot);
  }
};

// Closes the detail window and goes back to the overview, whose open function clears the chosen
// skill, the panel and the page. The next detail window therefore starts on the rank page.
void DetailClose(SceneObject*, std::int32_t event, std::int32_t) {
  if (event != ElementEvent_Click) return;
  Menu_Close(kMenuB);
  Menu_Open(kMenuA, nullptr);
}

// ---- menu 106: a book slot ----

constexpr std::int32_t kBtnBack = 23, kBtnRemove = 18, kBtnBookUp = 19;

// Shows a single book slot of the selected skill, the one in g_skills.bookSlot. The tabs reopen
// the window for another slot; the remaining buttons go back, remove the book or raise its level.
struct BookWindow : TradeWindow {
  void Build(WindowRef& w) override {
    w.Add({.x = 350, .y = 30, .width = 18, .height = 18, .id = kBtnBack,
           .shape = Shape_LookupName("Shape\\Menu\\btn06_1.SHP"), .frames = 1, .soundId = 4});
    // Ids 15 to 17 are book slots 0 to 2; Win_BattleSkill_ChooseBookTab subtracts 15.
    for (std::int32_t k = 0; k < 3; ++k)
      w.Add({.x = 20 + 114 * k, .y = 45, .width = 114, .height = 31, .id = 15 + k, .soundId = 4});
    w.Add({.x = 300, .y = 90, .width = 30, .height = 30, .id = kBtnRemove,
           .shape = Shape_LookupName("Shape\\Menu\\fs_12_1.SHP"), .frames = 1, .soundId = 4});
    Trade_AddPressedButton(w, 250, 315, kBtnBookUp, kDetailCaptions, "Shape\\Menu\\Btn02_1.SHP");
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    // Clamped because the slot indexes both the tab pictures and the books of the entry.
    const std::int32_t skill = Win_BattleSkill_Selected(), slot = std::clamp(g_skills.bookSlot, 0, 2);
    const BattleSkillEntry e = Win_BattleSkill_Entry(skill);
    w.Text(Text_GetName(5005147), 100, 10, 180, 20);
    static const char* const kTabs[] = {"Shape\\Menu\\014Sel1.SHP", "Shape\\Menu\\015Sel1.SHP", "Shape\\Menu\\016Sel1.SHP"};
    Menu_DrawShapeFile(o, kTabs[slot], 20, 45, 0);
    for (std::int32_t k = 0; k < 3; ++k) w.Text(Text_GetName(5005143 + k), 20 + 110 * k, 50, 110, 20, 2);
    Menu_DrawShapeFile(o, "Shape\\Menu\\fs_11.SHP", 20, 80, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\fs_05.SHP", 20, 105, 0);
    const auto& b = e.books[slot];
    // Null for an empty slot and for a code without a record. The frame, an empty bar and the
    // level caption are still drawn then; the part after the null test below needs the record.
    const BattleSkillBookRecord* book = b.code != 0 ? Tbl_GetBattleSkillBookRecord(static_cast<std::int32_t>(b.code)) : nullptr;
    const std::int32_t level = static_cast<std::int32_t>(std::max<std::uint32_t>(b.level, 1));
    const std::int32_t need = Tbl_GetBattleSkillBookLevel(level);
    // The bar and its caption below the full effect's lines (from y 170), on the detail panel.
    SkillDrawBar(o, "Shape\\Menu\\fsbar_02_1.SHP", "Shape\\Menu\\fsbar_02_2.SHP", 150, 240,
            book != nullptr ? Trade_BarPercent(b.exp, need) : 0);
    LevelCaption(w, level, static_cast<std::int32_t>(b.exp), need, 256);
    Menu_DrawShapeFile(o, "Shape\\Menu\\fs_10.SHP", 20, 305, 0);
    // The list board under the current effect (y 400), as on the level page.
    Menu_DrawShapeFile(o, "Shape\\Menu\\armySkillListBG.SHP", 5, 350, 0);
    w.Text(Text_GetName(5005152), 5, 352, 200, 16, 2, 1, kAlignLeft);
    if (book == nullptr) return;
    w.Text(book->nameId != 0 ? Text_GetName(book->nameId) : "", 150, 110, 200, 16, 2);
    MaterialLine(w, book->levelItem, 55, 308);
    MaterialTip(w, 60, 313, book->levelItem);
    std::string full, current;
    // The book's own level goes in here, not the one raised to at least 1 for the caption, so the
    // current effect follows the stored level.
    BookEffects(*book, b.level, &full, &current);
    w.Text(Text_GetName(5005199), 70, 150, 200, 16, 2, 9, kAlignLeft);
    Menu_DrawTextDefault(o, full.c_str(), 70, 170, 260, 60, 2, 0, 9, 2, kAlignLeft, kAlignTop);
    Menu_DrawTextDefault(o, current.c_str(), 70, 400, 260, 60, 2, 0, 1, 2, kAlignLeft, kAlignTop);
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    const std::int32_t skill = Win_BattleSkill_Selected();
    const std::int32_t slot = std::clamp(g_skills.bookSlot, 0, 2);
    // Back leads to the rank page, so both the slot and the page are reset before the detail menu
    // is opened again.
    if (id == kBtnBack) {
      g_skills.bookSlot = 0;
      g_skills.page = 0;
      ReopenAt(kMenuB, w.object());
    } else if (id >= 15 && id <= 17) {
      // Reopens after an accepted tab, which has already stored its slot; a refused tab has shown
      // its message and leaves the window alone.
      if (Win_BattleSkill_ChooseBookTab(id)) ReopenAt(kMenuC, w.object());
    } else if (id == kBtnRemove) {
      g_skills.page = 0;
      // Removing asks for confirmation first. An empty slot has nothing to remove and goes
      // straight to the rank page, set by the line above.
      if (Win_BattleSkill_Entry(skill).books[slot].code != 0) {
        const char* text = Text_GetName(5005151);
        Dlg_ShowMessage(3, 1, text != nullptr ? text : "", nullptr, &RemoveAnswer, -1);
      } else {
        Menu_Close(kMenuB);
        Menu_Open(kMenuB, nullptr);
      }
    } else if (id == kBtnBookUp) {
      Win_BattleSkill_RequestBookLevelUp(skill, slot);
    }
  }

  // The request carries the book slot, so it is sent before that slot is reset to 0.
  static void RemoveAnswer(void*, std::int32_t button) {
    if (button != 1) return;
    Win_BattleSkill_SendRequest({.kind = 3, .skill = Win_BattleSkill_Selected(), .slot = g_skills.bookSlot});
    Menu_Close(kMenuB);
    g_skills.bookSlot = 0;
    Menu_Open(kMenuB, nullptr);
  }

  // The full and the current effect of a book (values A and B, multiplied for a flagged magic).
  static void BookEffects(const BattleSkillBookRecord& book, std::uint32_t bookLevel, std::string* full,
                          std::string* current) {
    const MagicRecord* magic = Tbl_GetMagicRecord(book.magicCode);
    // Held in 64 bits so that the multiplications below have room.
    std::int64_t a = book.paramValue, b = book.paramValue2;
    if (magic != nullptr && (magic->type & 0x20000000u) != 0) {
      const std::int32_t job = World_GetPlayerJob();
      auto tripled = [](std::int32_t p) { return p == 8 || p == 9 || p == 17; };
      // For a flagged magic, jobs 2 and 3 get three times the value for parameters 8, 9 and 17 and
      // the plain value for the rest; the other jobs get twice the value of both. A value of 100
      // on parameter 8 becomes 300 for job 2 and 200 for job 5; on parameter 4, job 2 keeps 100.
      if (job == 2 || job == 3) {
        if (tripled(book.paramId)) a *= 3;
        if (tripled(book.paramId2)) b *= 3;
      } else {
        a *= 2;
        b *= 2;
      }
    }
    // These parameters are kept in thousandths and shown with one decimal: 2500 reads "+2.5".
    // Without them a value is printed as a whole number.
    const bool tenths = book.paramId == 5 || book.paramId == 11 || book.paramId == 12;
    auto valueText = [&](std::int64_t v, double shown) {
      char out[48];
      // Adds just the plus sign; a negative number brings its own minus.
      std::snprintf(out, sizeof out, tenths ? "%s%.1f" : "%s%.0f", v > 0 ? "+" : "", shown);
      return std::string(out);
    };
    auto line = [&](std::int32_t param, const std::string& value, std::string* text) {
      // The separator goes in front of every line but the first, so the text neither begins nor
      // ends with an empty line.
      if (!text->empty()) *text += '#';
      char out[160];
      // The parameter number selects the text: parameter 5 uses 5005171.
      const char* format = Text_GetName(5005166 + param);
      Text_FormatSafe(out, sizeof out, format != nullptr ? format : "", {value.c_str()});
      *text += out;
    };
    line(book.paramId, valueText(a, tenths ? static_cast<double>(a) / 1000 : static_cast<double>(a)), full);
    if (book.paramId2 != 0)
      line(book.paramId2, valueText(b, tenths ? static_cast<double>(b) / 1000 : static_cast<double>(b)), full);
    // The current effect is the full one, multipliers included, scaled by the book's level against
    // its highest level.
    const std::int64_t ca = Trade_Scale(a, bookLevel, book.levelMax), cb = Trade_Scale(b, bookLevel, book.levelMax);
    auto shownCurrent = [&](std::int64_t v, std::int32_t param) {
      // Small results that would not reach 0.1 are left out: 99 is skipped and 100 reads "+0.1". A
      // zero passes this test in the decimal case, so the next line catches it.
      if (tenths ? (v > 0 && v < 100) : v == 0) return;
      if (v == 0) return;
      line(param, valueText(v, tenths ? static_cast<double>(v) / 100 / 10 : static_cast<double>(v)), current);
    };
    shownCurrent(ca, book.paramId);
    if (book.paramId2 != 0) shownCurrent(cb, book.paramId2);
  }
};

// Common opening of the three menus. The window type comes in as a function, so that the two
// detail pages, which need a constructor argument, fit the same path. A null point leaves the
// window at x, y.
void* OpenAt(SceneObject* (*open)(const WindowLayout&), const void* point, std::int32_t x, std::int32_t y,
             const char* background) {
  std::int32_t width = 380, height = 460;
  Menu_ShapeSize(background, &width, &height);
  SceneObject* w = open({.x = x, .y = y, .width = width, .height = height, .framed = false});
  if (w == nullptr) return nullptr;
  w->shapeId = Shape_LookupName(background);
  PlaceAt(w, point);
  return w;
}

// Binds page 0 to the window type, since OpenAt can pass nothing but the layout; the next function
// does the same for page 1.
SceneObject* OpenRankPage(const WindowLayout& l) { return Trade_OpenWindow<DetailWindow>(l, 0); }
SceneObject* OpenLevelPage(const WindowLayout& l) { return Trade_OpenWindow<DetailWindow>(l, 1); }

}  // namespace

// Decodes one skill record into a copy, so changing the result does not change the character.
// Without an own character or with a skill outside 1 to 4 it answers a default entry; this
// includes the 0 that Win_BattleSkill_Selected gives when no skill is chosen.
BattleSkillEntry Win_BattleSkill_Entry(std::int32_t skill) {
  BattleSkillEntry e;
  const OwnCharacter* own = World_GetOwnCharacter();
  if (own == nullptr || skill < 1 || skill > 4) return e;
  const std::uint8_t* p = own->battleSkills[skill - 1];
  e.code = SkillWord(p, 0);
  e.rank = SkillWord(p, 4);
  e.rankExp = SkillWord(p, 8);
  e.level = SkillWord(p, 12);
  e.levelExp = SkillWord(p, 16);
  // Three books of 12 bytes start at offset 20 and end at 56, where five status slots of 8 bytes
  // begin; book 2 starts at 44 and status slot 4 at 88. The last word read ends at byte 96.
  for (std::size_t k = 0; k < 3; ++k) e.books[k] = {SkillWord(p, 20 + 12 * k), SkillWord(p, 24 + 12 * k), SkillWord(p, 28 + 12 * k)};
  for (std::size_t k = 0; k < 5; ++k) e.status[k] = {SkillWord(p, 56 + 8 * k), SkillWord(p, 60 + 8 * k)};
  return e;
}

// Builds the 14-byte request. Byte 0 is the kind and bytes 1 to 4 the skill; what follows depends
// on the kind, and bytes a kind does not use stay 0. Kind 4 with slot 1 and count 3 puts 1 in byte
// 5, the item in bytes 6 to 9 and 3 in byte 10.
std::array<std::uint8_t, 14> Win_BattleSkill_EncodeRequest(const BattleSkillRequest& r) {
  std::array<std::uint8_t, 14> m{};
  m[0] = static_cast<std::uint8_t>(r.kind);
  // Kind 5 names its target by index and item, so its skill field is sent as 0.
  SkillPut32(&m[1], static_cast<std::uint32_t>(r.kind == 5 ? 0 : r.skill));
  // The count is limited to 0 to 10 here as well, for requests that do not come through
  // RequestWithItem.
  const auto count = static_cast<std::uint8_t>(std::clamp(r.count, 0, 10));
  const auto slot = static_cast<std::uint8_t>(r.slot);
  switch (r.kind) {
    case 0:
    case 1:
      SkillPut32(&m[5], static_cast<std::uint32_t>(r.item));
      m[9] = count;
      break;
    case 2:
      m[5] = slot;
      SkillPut32(&m[6], static_cast<std::uint32_t>(r.item));
      break;
    case 3: m[5] = slot; break;
    case 4:
      m[5] = slot;
      SkillPut32(&m[6], static_cast<std::uint32_t>(r.item));
      m[10] = count;
      break;
    case 5:
      SkillPut32(&m[5], static_cast<std::uint32_t>(r.index));
      SkillPut32(&m[9], static_cast<std::uint32_t>(r.item));
      m[13] = 1;
      break;
    case 6:
      // Both item codes are fixed, so the item field of the request is ignored. The second one
      // fills bytes 10 to 13, up to the end of the packet.
      m[5] = slot;
      SkillPut32(&m[6], kBattleSkillStatusItem);
      SkillPut32(&m[10], kBattleSkillStatusItemB);
      break;
    case 7:
      m[5] = slot;
      // The flag sits at byte 10 and leaves bytes 6 to 9 at 0.
      SkillPut32(&m[10], r.flag);
      break;
    default: break;
  }
  return m;
}

void Win_BattleSkill_SendRequest(const BattleSkillRequest& r) {
  const auto m = Win_BattleSkill_EncodeRequest(r);
  Trade_SendRequest(kMsgBattleSkillRequest, m.data(), static_cast<int>(m.size()));
}

// Hands out the live state, so a change through the reference affects the windows directly.
BattleSkillUiState& Win_BattleSkill_State() { return g_skills; }
void Win_BattleSkill_ResetState() { g_skills = BattleSkillUiState{}; }
std::int32_t Win_BattleSkill_Selected() {
  // Buttons 101 to 104 give 1 to 4. The reset value 0 gives -100, which is turned into 0 for
  // "none".
  const std::int32_t s = g_skills.skillButton - 100;
  return s >= 1 && s <= 4 ? s : 0;
}

// Adds the pairs of a set effect to the list, scaled by numerator over denominator, and merges
// equal kinds through AddPair. Pairs of kind 0 and results of 0 or less are skipped, which keeps
// value 0 free to mark an empty place. A code below 1 or without a record adds nothing.
void Win_BattleSkill_AddSetEffect(BattleSkillEffects& list, std::int32_t code, std::int64_t numerator,
                                  std::int64_t denominator) {
  const SetEffectRecord* r = code >= 1 ? Tbl_GetSetEffectRecord(code) : nullptr;
  if (r == nullptr) return;
  for (const BonusPair16& pair : r->pairs) {
    const std::int32_t kind = pair.kind;
    if (kind == 0) continue;
    const auto v = static_cast<std::int32_t>(Trade_Scale(static_cast<std::int16_t>(pair.value), numerator, denominator));
    if (v > 0) AddPair(list, kind, v);
  }
}

// Unlike Win_BattleSkill_AddSetEffect this does not merge equal kinds: the level page lists each
// effect in its own row.
void Win_BattleSkill_PlaceSetEffect(BattleSkillEffects& list, std::int32_t code, std::int64_t numerator,
                                    std::int64_t denominator) {
  const SetEffectRecord* r = code >= 1 ? Tbl_GetSetEffectRecord(code) : nullptr;
  if (r == nullptr) return;
  // Counted once, before the loop, so pair j goes to place n + j even if an earlier pair was
  // skipped. With two places filled and pair 1 empty, pairs 0 and 2 land in places 2 and 4 and
  // place 3 stays empty. Pairs beyond the end of the list are dropped.
  const std::int32_t n = Present(list);
  for (std::int32_t j = 0; j < kSetEffectPairs; ++j) {
    const std::int32_t kind = r->pairs[j].kind;
    const auto v = static_cast<std::int32_t>(Trade_Scale(static_cast<std::int16_t>(r->pairs[j].value), numerator, denominator));
    if (kind == 0 || v <= 0 || n + j >= static_cast<std::int32_t>(list.size())) continue;
    list[static_cast<std::size_t>(n + j)] = {kind, v};
  }
}

// Sums the effects of all four skills with equal kinds merged. The first loop answers an empty
// list if one of the four records is missing; the second loop uses the records without a null test
// because of it.
BattleSkillEffects Win_BattleSkill_TotalEffects() {
  BattleSkillEffects list{};
  for (std::int32_t s = 1; s <= 4; ++s)
    if (Tbl_GetBattleSkillRecord(s) == nullptr) return list;
  for (std::int32_t s = 1; s <= 4; ++s) {
    const BattleSkillRecord* r = Tbl_GetBattleSkillRecord(s);
    const BattleSkillEntry e = Win_BattleSkill_Entry(s);
    // The skill's own effect grows with its level against the highest level, while the status
    // slots below count in full, as 1 over 1.
    Win_BattleSkill_AddSetEffect(list, r->setEffectCode, e.level, r->levelMax);
    for (const auto& st : e.status) Win_BattleSkill_AddSetEffect(list, static_cast<std::int32_t>(st.setEffect), 1, 1);
  }
  return list;
}

// The same sources as the total, but for one skill and placed row by row, so a kind can appear
// more than once.
BattleSkillEffects Win_BattleSkill_SkillEffects(std::int32_t skill) {
  BattleSkillEffects list{};
  const BattleSkillRecord* r = Tbl_GetBattleSkillRecord(skill);
  if (r == nullptr) return list;
  const BattleSkillEntry e = Win_BattleSkill_Entry(skill);
  Win_BattleSkill_PlaceSetEffect(list, r->setEffectCode, e.level, r->levelMax);
  for (const auto& st : e.status) Win_BattleSkill_PlaceSetEffect(list, static_cast<std::int32_t>(st.setEffect), 1, 1);
  return list;
}

// One slot for every 20 levels, at most five: level 19 opens none, 20 opens one, 45 two, and 100
// or more all five.
std::int32_t Win_BattleSkill_OpenStatusSlots(std::int32_t level) { return std::clamp(level / 20, 0, 5); }

bool Win_BattleSkill_BookSlotOpen(std::int32_t rank, std::int32_t slot) {
  // Rank 9 opens slots 0 and 1. The books button of the detail window repeats the 5, and
  // Win_BattleSkill_ChooseBookTab the 8 and the 11, so a change here must be made there too.
  static constexpr std::int32_t kRanks[3] = {5, 8, 11};
  return slot >= 0 && slot < 3 && rank >= kRanks[slot];
}

// The order of the tests decides the picture: closed comes first, then flagged, then filled, then
// open and empty. A flagged slot that also has an effect therefore shows as flagged.
const char* Win_BattleSkill_StatusSlotShape(const BattleSkillEntry& e, std::int32_t slot) {
  if (slot < 0 || slot >= 5 || slot >= Win_BattleSkill_OpenStatusSlots(static_cast<std::int32_t>(e.level)))
    return "Shape\\Menu\\fs_09_1.SHP";
  if (e.status[slot].flag != 0) return "Shape\\Menu\\fs_09_4.SHP";
  if (e.status[slot].setEffect != 0) return "Shape\\Menu\\fs_09_2.SHP";
  return "Shape\\Menu\\fs_09_5.SHP";
}

void Win_BattleSkill_RequestRankUp(std::int32_t skill) {
  // A skill without a table record, such as 0 when none is chosen, sends nothing. The slot 0 is a
  // filler, since the encoder does not write a slot for this kind.
  if (const BattleSkillRecord* r = Tbl_GetBattleSkillRecord(skill)) RequestWithItem(0, skill, 0, r->rankItem);
}

void Win_BattleSkill_RequestLevelUp(std::int32_t skill) {
  if (const BattleSkillRecord* r = Tbl_GetBattleSkillRecord(skill)) RequestWithItem(1, skill, 0, r->levelItem);
}

// Checks the slot before using it as an index, and needs a book with a table record, because that
// record names the material to spend.
void Win_BattleSkill_RequestBookLevelUp(std::int32_t skill, std::int32_t slot) {
  if (slot < 0 || slot > 2) return;
  const BattleSkillEntry e = Win_BattleSkill_Entry(skill);
  if (e.books[slot].code == 0) return;
  const BattleSkillBookRecord* book = Tbl_GetBattleSkillBookRecord(static_cast<std::int32_t>(e.books[slot].code));
  if (book == nullptr) return;
  RequestWithItem(4, skill, slot, book->levelItem);
}

// Runs its checks from the item to the slot to the other books, and the first one that fails ends
// the attempt. A bad slot or an item that is not in the bag ends it silently; the others show
// their own message. The rank needed for the slot is left to the caller.
void Win_BattleSkill_InsertBook(std::int32_t skill, std::int32_t item, std::int32_t slot) {
  if (slot < 0 || slot > 2 || SkillBagCount(item) <= 0) return;
  const ItemRecord* record = Tbl_GetItemRecord(item);
  if (record == nullptr || record->type != static_cast<std::uint32_t>(kBattleSkillBookFlags)) {
    Win_Chat_ShowSystemMessageId(5005208);
    return;
  }
  // The job limit is a bit mask: the bit of the player's job must be set in the item's limitJob.
  if ((World_JobMask(World_GetPlayerJob()) & record->limitJob) == 0) {
    Win_Chat_ShowSystemMessageId(20692);
    return;
  }
  if (Win_BattleSkill_Entry(skill).books[slot].code != 0) {
    Win_Chat_ShowSystemMessageId(5005207);
    return;
  }
  // A book item names its book by its own code.
  const BattleSkillBookRecord* dropped = Tbl_GetBattleSkillBookRecord(item);
  // Looks through the books of all four skills, not just this one. Two books count as the same
  // when their codes match, or when both have records with the same magic and the same first
  // parameter, so a different item with that pair is refused as well.
  for (std::int32_t s = 1; s <= 4; ++s) {
    for (const auto& b : Win_BattleSkill_Entry(s).books) {
      if (b.code == 0) continue;
      const BattleSkillBookRecord* held = Tbl_GetBattleSkillBookRecord(static_cast<std::int32_t>(b.code));
      const bool same = b.code == static_cast<std::uint32_t>(item) ||
                        (dropped != nullptr && held != nullptr && held->magicCode == dropped->magicCode &&
                         held->paramId == dropped->paramId);
      if (same) {
        Win_Chat_ShowSystemMessageId(5005209);
        return;
      }
    }
  }
  Win_BattleSkill_SendRequest({.kind = 2, .skill = skill, .slot = slot, .item = item});
}

// Asks to lock a status slot after counting how many are flagged already. All five flagged leaves
// nothing to lock. Otherwise the bag must hold at least as many status items as there are flagged
// slots, and at least one: with three flagged, two items are refused and three pass.
void Win_BattleSkill_RequestStatusLock(std::int32_t skill, std::int32_t slot) {
  const std::int32_t held = SkillBagCount(kBattleSkillStatusItem);
  if (held <= 0) return;
  std::int32_t flagged = 0;
  for (const auto& st : Win_BattleSkill_Entry(skill).status) flagged += st.flag == 1 ? 1 : 0;
  if (flagged >= 5) {
    Win_Chat_ShowSystemMessageId(5005160);
    return;
  }
  if (held < flagged) {
    Win_Chat_ShowSystemMessageId(5005213);
    return;
  }
  Win_BattleSkill_SendRequest({.kind = 6, .skill = skill, .slot = slot});
}

void Win_BattleSkill_RequestStatusSlot(std::int32_t skill, std::int32_t slot) {
  if (slot < 0 || slot > 4) return;
  // The flag goes out as the record holds it now. The slot test above protects the index into the
  // status array.
  Win_BattleSkill_SendRequest({.kind = 7, .skill = skill, .slot = slot, .flag = Win_BattleSkill_Entry(skill).status[slot].flag});
}

// Turns a tab id into a book slot and stores it if the rank allows, else shows a message and
// leaves the old slot in place. Slot 0 has no rank test here, as the books button already asks for
// rank 5. The caller reopens the window on true.
bool Win_BattleSkill_ChooseBookTab(std::int32_t tab) {
  const std::int32_t skill = Win_BattleSkill_Selected();
  const std::int32_t rank = static_cast<std::int32_t>(Win_BattleSkill_Entry(skill).rank);
  const std::int32_t slot = tab - 15;
  if (slot < 0 || slot > 2) return false;
  if (slot == 1 && rank < 8) {
    Trade_ShowSystemText(5005205, {SkillName(skill)});
    return false;
  }
  if (slot == 2 && rank < 11) {
    Trade_ShowSystemText(5005206, {SkillName(skill)});
    return false;
  }
  g_skills.bookSlot = slot;
  return true;
}

// Starts the overview without a chosen skill or panel and puts the detail window back to its rank
// page. The book slot is left as it is.
void* Win_BattleSkill104_Open(void*) {
  g_skills.skillButton = 0;
  g_skills.panelButton = 0;
  g_skills.page = 0;
  return OpenAt(&Trade_OpenWindow<OverviewWindow>, nullptr, 50, 50, "Shape\\Menu\\fs_01.SHP");
}

// The page in g_skills selects the window to build, and a value other than 0 or 1 opens nothing.
// The point may be null, which keeps the position (45, 45).
void* Win_BattleSkill105_Open(void* point) {
  if (g_skills.page == 0) return OpenAt(&OpenRankPage, point, 45, 45, "Shape\\Menu\\010Base2.SHP");
  if (g_skills.page == 1) return OpenAt(&OpenLevelPage, point, 45, 45, "Shape\\Menu\\010Base2.SHP");
  return nullptr;
}

void* Win_BattleSkill106_Open(void* point) {
  return OpenAt(&Trade_OpenWindow<BookWindow>, point, 45, 45, "Shape\\Menu\\010Base2.SHP");
}

void Win_BattleSkill_RegisterWindows() {
  Menu_SetWindowFunctions(kMenuA, &Win_BattleSkill104_Open, nullptr);
  Menu_SetWindowFunctions(kMenuB, &Win_BattleSkill105_Open, nullptr);
  Menu_SetWindowFunctions(kMenuC, &Win_BattleSkill106_Open, nullptr);
}

// Draws a box with one centred line for each part of the text between '#' signs. The width comes
// from the widest line, but the height is the caller's, so it must be worked out from the same
// number of lines. Null or empty text draws nothing.
void Win_DrawTipBox(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t lineHeight, const char* text,
                    std::int32_t padding) {
  if (text == nullptr || *text == '\0') return;
  std::vector<std::string> lines;
  // Splits at each '#' and keeps empty parts: "a##b" gives three lines with a blank one in the
  // middle, which agrees with callers that count the signs.
  for (const char* p = text;;) {
    const char* hash = std::strchr(p, '#');
    lines.emplace_back(p, hash != nullptr ? hash : p + std::strlen(p));
    if (hash == nullptr) break;
    p = hash + 1;
  }
  std::int32_t width = 0;
  for (const std::string& l : lines) width = std::max(width, Text_MeasureWidth(l.c_str(), 2, 0));
  width += padding;
  // The box stays on the screen: near the right or bottom edge it moves left or up.
  x = std::max(0, std::min(x, Gfx_GetScreenWidth() - width));
  // The outer max wins, so a box larger than the screen keeps its top left corner visible and runs
  // off the other side.
  y = std::max(0, std::min(y, Gfx_GetScreenHeight() - height));
  Native_DrawSprite(0x61000000u, 0, 0, -1, kTipPlane, 0xC0000u, 0, 0, x, y, x + width, y + height);
  // The first line starts 8 pixels below the top of the box after y was moved, so the text follows
  // the box.
  std::int32_t lineY = y + 8;
  for (const std::string& l : lines) {
    Text_DrawCentered(2, 0, x, lineY, l.c_str(), kTipPlane, 0, 0, 0, 300000, 300000, 0xFFFF, width);
    lineY += lineHeight;
  }
}
