// The generals collection, menu 98 (see generals.h).

#include "client/windows/trade/generals.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "client/itemtext/officer_tips.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/text_tables.h"
#include "client/tables/bonus_pairs.h"
#include "client/tables/gate_tables.h"
#include "client/tables/own_state_words.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr std::int32_t kGeneralsClose = 4, kGeneralsGrid = 1, kGeneralsDescriptionBar = 5;
// 21 lines of 18 pixels fill 378 pixels of the description box. The page size also sets the scroll
// range, so both must fit the box picture.
constexpr std::int32_t kGeneralsDescriptionPage = 21, kGeneralsLineHeight = 18;
constexpr std::int32_t kGeneralsFilterX[3] = {494, 584, 674};

// Lives outside the window so that Win_Generals_Filter can read it, but Build sets it back to all
// on each opening.
std::int32_t g_generalsFilter = kGeneralsFilterAll;

// A missing text becomes an empty one, because the results are joined into std::string, which must
// not be built from null.
const char* GenText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

// Appends whole lines while they fit the description's room; once one does not, none follows.
struct DescriptionLines {
  std::string& text;
  bool full = false;
  void Add(bool alwaysBreak, const std::string& body) {
    // "#" is the line break. With alwaysBreak it is written even into an empty text, so a
    // description that begins with such a line has an empty row on top.
    const std::string piece = (alwaysBreak || !text.empty() ? "#" : "") + body;
    if (full || text.size() + piece.size() > kGeneralsDescriptionBytes - 1) {
      full = true;
      return;
    }
    text += piece;
  }
};

// A negative number brings its own sign, and zero counts as positive: 5 with percent gives "+5%",
// -3 without gives "-3".
std::string SignedValue(std::int32_t value, bool percent) {
  char v[24];
  std::snprintf(v, sizeof v, value >= 0 ? "+%d%s" : "%d%s", value, percent ? "%" : "");
  return v;
}

// Adds one bonus to the totals. A range of kinds maps to an array, and the kind after it (7, 16,
// 25, 46) adds to every element of that array: kind 10 with value 5 raises magicAttack[2], kind 16
// raises all eight. Kinds 30, 31, 32 and 47 are replaced instead of summed, so the last one wins.
// Kinds not listed are ignored.
void Fold(GeneralTotals& t, std::int32_t kind, std::int32_t value) {
  if (kind >= 1 && kind <= 6) t.attribute[kind - 1] += value;
  else if (kind == 7) for (std::int32_t& a : t.attribute) a += value;
  else if (kind >= 8 && kind <= 15) t.magicAttack[kind - 8] += value;
  else if (kind == 16) for (std::int32_t& m : t.magicAttack) m += value;
  else if (kind >= 17 && kind <= 24) t.magicDefence[kind - 17] += value;
  else if (kind == 25) for (std::int32_t& d : t.magicDefence) d += value;
  else if (kind == 30 || kind == 31 || kind == 32 || kind == 47) t.kind[kind] = value;
  else if ((kind >= 26 && kind <= 29) || kind == 33 || kind == 34 || (kind >= 56 && kind <= 58) || kind == 62 ||
           kind == 63)
    t.kind[kind] += value;
  else if (kind >= 40 && kind <= 45) t.counter[kind - 40] += value;
  else if (kind == 46) for (std::int32_t& f : t.counter) f += value;
  else if (kind >= 48 && kind <= 55) t.skillAttack[kind - 48] += value;
  else if (kind >= 59 && kind <= 61) {
    // The value packs two bytes, the rate high and the amount low: 0x1905 is rate 25, amount 5.
    // Adding packed values would carry from one byte into the other, so a later entry replaces the
    // earlier one.
    t.leechRate[kind - 59] = (value >> 8) & 0xFF;
    t.leechAmount[kind - 59] = value & 0xFF;
  }
}

// The description at the left covers all owned generals whatever the filter; the filter changes
// only the rows of the grid.
struct GeneralsWindow : TradeWindow {
  GeneralsWindow() : TradeWindow({.drag = true}) {}
  TradeList grid;
  // The scroll bar is given this field's address, so it must live as long as the control does.
  std::int32_t descriptionPosition = 0;
  SceneObject* descriptionBar = nullptr;

  void Build(WindowRef& w) override {
    // The grid is built with its full list, so the tick has to start at all as well.
    g_generalsFilter = kGeneralsFilterAll;
    for (std::int32_t i = 0; i < 3; ++i)
      w.Add({.x = kGeneralsFilterX[i], .y = 45, .width = 81, .height = 20, .id = kGeneralsFilterOwned + i,
             .soundId = 4});
    Trade_AddPressedButton(w, 776, 35, kGeneralsClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    // The length starts at 0 because Draw sets the real range from the current text.
    descriptionBar = w.Add({.x = 223, .y = 118, .id = kGeneralsDescriptionBar, .kind = ControlKind::ScrollBar,
                            .position = &descriptionPosition, .step = 1, .length = 0,
                            .page = kGeneralsDescriptionPage, .track = 353});
    grid.Build(w, kGeneralsGrid, 260, 78, 5, 4, 101, 116, Tbl_GetSetGeneralMaxCode());
  }

  void OnFrame(WindowRef& w) override {
    // The two areas do not overlap (x 245 to 781 and 23 to 223), so the wheel moves either the
    // grid or the description, not both.
    if (Menu_IsMouseInRect(w.x() + 245, w.y() + 68, 536, 479)) grid.Wheel(w);
    if (descriptionBar != nullptr && Menu_IsMouseInRect(w.x() + 23, w.y() + 118, 200, 385))
      Obj_ScrollByInput(descriptionBar, 1);
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    Menu_DrawShapeFile(o, "Shape\\Menu\\fam_12.SHP", 0, 0, 0);
    w.Text(GenText(5000413), 300, 6, 184, 30);
    Menu_DrawShapeFile(o, "Shape\\Menu\\fam_19.shp", 30, 62, 0);
    w.Text(GenText(5000487), 30, 62, 190, 40, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\fam_20.shp", 23, 118, 0);
    char count[32];
    std::snprintf(count, sizeof count, "%d/%d", Win_Generals_CountOwned(), Tbl_GetSetGeneralMaxCode());
    w.Text(count, 249, 48, 82, 20);
    for (std::int32_t i = 0; i < 3; ++i) {
      const std::int32_t id = kGeneralsFilterOwned + i, x = kGeneralsFilterX[i];
      Menu_DrawShapeFile(o, "Shape\\Menu\\checkBG.shp", x, 45, 0);
      if (id == g_generalsFilter) Menu_DrawShapeFile(o, "Shape\\Menu\\check.shp", x + 2, 46, 0);
      // Centred in the button after its box (x + 21 .. x + 81), so the caption stays on its button.
      w.Text(GenText(5000477 + id), x + 21, 45, 60, 20);
    }
    // Built anew on every draw from the owned bits, so a newly owned general shows without
    // reopening the window.
    const std::string text = Generals_OwnedDescription();
    const std::int32_t lines = text.empty() ? 0 : Menu_CountTextLines(text.c_str());
    // The furthest position is the number of lines beyond one page: 30 lines give 9, and 21 or
    // fewer give 0.
    if (descriptionBar != nullptr)
      Obj_SetScroll(descriptionBar, std::max(0, lines - kGeneralsDescriptionPage), descriptionPosition,
                    kGeneralsDescriptionPage, 1, 0);
    // The lines from the scroll position on, as many as the box shows, 18 pixels apart.
    std::size_t at = 0;
    // Lines above the scroll position are still walked, since their breaks must be found to reach
    // the visible ones.
    for (std::int32_t line = 0; line < lines && at <= text.size(); ++line) {
      // The last line has no break after it. The minimum turns "not found" into the text's end,
      // and at then passes the size and ends the loop.
      const std::size_t end = std::min(text.find('#', at), text.size());
      const std::int32_t row = line - descriptionPosition;
      if (row >= 0 && row < kGeneralsDescriptionPage)
        Menu_DrawText(o, text.substr(at, end - at).c_str(), 27, 119 + kGeneralsLineHeight * row, 192,
                      kGeneralsLineHeight, 1, 0, 1, 2, kAlignLeft, 0, 16);
      at = end + 1;
    }
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t index) override {
    Win_Generals_DrawCell(cell, 0, index);
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kGeneralsClose) {
      w.Close();
      return;
    }
    // The three filter ids are consecutive, so a range check covers them. Without a grid record
    // there is no list to change.
    if (id < kGeneralsFilterOwned || id > kGeneralsFilterAll || grid.record == nullptr) return;
    g_generalsFilter = id;
    const std::int32_t highest = Tbl_GetSetGeneralMaxCode();
    if (id == kGeneralsFilterAll) {
      Menu_SetListRows(grid.record, highest, nullptr, nullptr, nullptr);
    } else {
      auto* rows = new std::int32_t[static_cast<std::size_t>(highest)];
      // The list keeps its full row count under a filter, so rows past the matches need a mark.
      // Win_Generals_DrawCell turns -1 into code 0 and draws nothing.
      std::fill(rows, rows + highest, -1);
      Win_Generals_FilterRows(id, rows, highest);
      Menu_SetListRows(grid.record, highest, rows, nullptr, nullptr);
    }
    // A filter can leave far fewer matches, and the old position could lie beyond the last of
    // them.
    grid.position = 0;
  }
};

}  // namespace

// Folds the items into t, then appends a line for each total that is not zero. Neither t nor text
// is cleared first, so a caller wanting only these items passes both empty. False means no item
// had a kind and text is untouched; true can still add nothing, as when values cancel out.
bool Generals_DescribeBonuses(std::string& text, GeneralTotals& t, const BonusPair16* items, std::int32_t n) {
  bool any = false;
  for (std::int32_t i = 0; items != nullptr && i < n; ++i) {
    // Only the low byte picks the bonus, so kind 261 counts as 5. The empty test below looks at
    // the whole kind.
    const std::int32_t kind = items[i].kind % 256;
    if (items[i].kind == 0) continue;
    any = true;
    // Values are read as signed 16-bit numbers: 65531 counts as -5.
    Fold(t, kind, static_cast<std::int16_t>(items[i].value));
  }
  if (!any) return false;
  DescriptionLines out{text};
  struct Single {
    std::int32_t value, label;
    bool percent;
  };
  // The order here is the order on screen, which is why attribute[4] comes before attribute[2].
  // Kinds 26, 29, 31 and 32 are added to t but get no line, so only a reader of t sees them.
  const Single singles[] = {{t.kind[56], 24027, false}, {t.kind[57], 24029, false}, {t.kind[58], 24028, true},
                            {t.attribute[0], 24006, false}, {t.attribute[1], 24007, false},
                            {t.attribute[4], 24010, false}, {t.attribute[2], 24008, false},
                            {t.attribute[3], 24009, false}, {t.attribute[5], 24011, false},
                            {t.kind[47], 24033, false}, {t.kind[27], 24031, false}, {t.kind[28], 24032, false},
                            {t.kind[33], 24025, false}, {t.kind[34], 24026, false}};
  for (const Single& s : singles)
    if (s.value != 0) out.Add(false, GenText(s.label) + SignedValue(s.value, s.percent));
  // Texts 24034 to 24041 name the eight elements, shared by the attack, defence and skill lines:
  // index 2 uses 24036 in all three.
  for (std::int32_t i = 0; i < 8; ++i)
    if (t.magicAttack[i] != 0)
      out.Add(true, std::string(GenText(24034 + i)) + GenText(24042) + SignedValue(t.magicAttack[i], true));
  for (std::int32_t i = 0; i < 8; ++i)
    if (t.magicDefence[i] != 0)
      out.Add(true, std::string(GenText(24034 + i)) + GenText(24043) + SignedValue(t.magicDefence[i], true));
  for (std::int32_t i = 0; i < 8; ++i) {
    if (t.skillAttack[i] == 0) continue;
    char line[256];
    Text_FormatSafe(line, sizeof line, GenText(24364), {GenText(24034 + i)});
    out.Add(true, std::string(line) + std::to_string(t.skillAttack[i]) + "%");
  }
  for (std::int32_t i = 0; i < 6; ++i)
    if (t.counter[i] != 0)
      out.Add(false, std::string(GenText(24043)) + GenText(24049 + i) + SignedValue(t.counter[i], true));
  for (std::int32_t i = 0; i < 3; ++i) {
    // The amount decides: a rate with amount 0 gets no line.
    if (t.leechAmount[i] == 0) continue;
    char line[256];
    Text_FormatSafe(line, sizeof line, GenText(24407 + i), {t.leechRate[i], t.leechAmount[i]});
    out.Add(false, line);
  }
  if (t.kind[62] != 0) out.Add(false, GenText(5000006) + SignedValue(t.kind[62], false));
  if (t.kind[63] != 0) out.Add(false, GenText(5000007) + SignedValue(t.kind[63], false));
  // The value of kind 30 selects a text instead of being a quantity: 2 to 49 pick 24059 to 24106,
  // and anything else gives no line.
  if (t.kind[30] >= 2 && t.kind[30] <= 49) out.Add(true, std::string(GenText(24013)) + GenText(24057 + t.kind[30]));
  return true;
}

// Merges the pairs of all owned generals into one list first, so the description shows totals and
// not a block per general. Codes without a set record add nothing, and unused slots keep kind 0,
// which the describing step skips.
std::string Generals_OwnedDescription() {
  BonusPair16 merged[kGeneralsMergeSlots] = {};
  for (std::int32_t code = 1; code <= kGeneralsCodes; ++code) {
    if (!Win_Generals_IsOwned(code)) continue;
    if (const GeneralSetRecord* r = Tbl_GetSetGeneralSetRecord(code))
      Tbl_MergeBonusPairs(merged, kGeneralsMergeSlots, r->pairs, 10);
  }
  std::string text;
  GeneralTotals totals;
  Generals_DescribeBonuses(text, totals, merged, kGeneralsMergeSlots);
  return text;
}

void Win_Generals_DrawCell(SceneObject* cell, std::int32_t, std::int32_t index) {
  // Rows count from 0 and codes from 1. An index outside the table, including the -1 of an unused
  // filter row, leaves the cell blank.
  const std::int32_t code = index + 1;
  if (code < 1 || code > Tbl_GetSetGeneralMaxCode()) return;
  const GeneralRecord* r = Tbl_GetSetGeneralRecord(code);
  if (Win_Generals_IsOwned(code)) {
    static const char* const kFrames[] = {"Shape\\Menu\\fam_21.shp", "Shape\\Menu\\fam_3.shp",
                                          "Shape\\Menu\\fam_2.shp", "Shape\\Menu\\fam_1.shp",
                                          "Shape\\Menu\\fam_4.shp"};
    // Rarity 1 to 4 picks its own frame and any other value the first. An owned general without a
    // record gets the same frame as one not owned, and no face.
    const char* frame = r == nullptr                          ? "Shape\\Menu\\fam_0.shp"
                        : r->rarity >= 1 && r->rarity <= 4 ? kFrames[r->rarity]
                                                             : kFrames[0];
    Menu_DrawShapeFile(cell, frame, 0, 0, 0);
    if (r != nullptr) {
      char face[40];
      // The icon number is padded to three digits: 7 gives "007.shp".
      std::snprintf(face, sizeof face, "Shape\\Face\\%03d.shp", r->icon);
      Menu_DrawShapeFile(cell, face, 5, 5, 0);
    }
    // The glow and the tip belong to the pressed state and need a record. The glow adds the cell's
    // own position to the offset of 5, which puts it over the face drawn at 5, 5.
    if (Menu_IsCellPressed(cell) != 0) {
      const ShapeId glow = Shape_LookupName("Shape\\Menu\\btnRebirth_01.SHP");
      if (glow >= 0)
        Menu_QueueShape(Shape_GetData(glow), 0x24000000u, cell->x + 5, cell->y + 5, cell->plane, 0, 0, 0, 0,
                        static_cast<std::uint32_t>(Win_Util_PulseLevel()));
      ItemText_ShowGeneralTip(cell->x + 30, cell->y, 0, code, 0);
    }
  } else {
    Menu_DrawShapeFile(cell, "Shape\\Menu\\fam_0.shp", 0, 0, 0);
  }
  char number[16];
  std::snprintf(number, sizeof number, "%d", code);
  Menu_DrawText(cell, number, 0, 66, 82, 19, 1, 0, 1, 2, kAlignCentre, 0, 16);
  // The number is drawn for every code in the table, but the name only for owned generals.
  if (Win_Generals_IsOwned(code)) Menu_DrawText(cell, GenText(5000500 + code), 0, 92, 82, 22, 1, 0, 1, 2, kAlignCentre, 0, 16);
}

bool Win_Generals_IsOwned(std::int32_t code) {
  if (code < 1 || code > kGeneralsCodes) return false;
  const std::uint8_t* bits = State_GetOwnedGeneralBits();
  // One bit per general, lowest bit first: code 10 is bit 1 of byte 1. The range check above keeps
  // the read inside the bits for kGeneralsCodes.
  return (bits[(code - 1) / 8] >> ((code - 1) % 8) & 1) != 0;
}

std::int32_t Win_Generals_CountOwned() {
  std::int32_t n = 0;
  for (std::int32_t code = 1; code <= kGeneralsCodes; ++code) n += Win_Generals_IsOwned(code) ? 1 : 0;
  return n;
}

// Writes matching zero-based rows in ascending order, stops at capacity and returns how many were
// written. Entries after those stay as the caller left them, so OnPressed fills the array with -1
// beforehand.
std::int32_t Win_Generals_FilterRows(std::int32_t filter, std::int32_t* rows, std::int32_t capacity) {
  std::int32_t n = 0;
  const std::int32_t highest = Tbl_GetSetGeneralMaxCode();
  for (std::int32_t i = 0; i < highest && n < capacity; ++i) {
    const bool owned = Win_Generals_IsOwned(i + 1);
    // For the owned filter the inner comparison is true and keeps owned generals. For any other
    // filter except all it is false and keeps those not owned.
    if (filter == kGeneralsFilterAll || (filter == kGeneralsFilterOwned) == owned) rows[n++] = i;
  }
  return n;
}

std::int32_t Win_Generals_Filter() { return g_generalsFilter; }

void* Win_Generals_Open(void*) {
  // These sizes stand if Menu_ShapeSize writes none; otherwise the window takes the size of its
  // background picture.
  std::int32_t width = 800, height = 560;
  Menu_ShapeSize("Shape\\Menu\\fam_12.SHP", &width, &height);
  return Trade_OpenWindow<GeneralsWindow>({.x = 45, .y = 45, .width = width, .height = height, .framed = false});
}

void Win_Generals_RegisterWindows() { Menu_SetWindowFunctions(MenuId_Generals, &Win_Generals_Open, nullptr); }
