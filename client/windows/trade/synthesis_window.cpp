// The synthesis window, menu 44 (see synthesis.h).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/itemtext/soldier_text.h"
#include "client/itemtext/tip_cache.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/shop_entrance.h"
#include "client/net/session.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/composite_table.h"
#include "client/tables/item_table.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/synthesis.h"
#include "client/windows/trade/trade_dropdown.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/draw/draw.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

// Takes a recipe from choice to request and back to the refreshed result. Apply fills the slots,
// the amount limits and, for an item recipe, the candidate rows; ChooseRow fixes the bag item;
// `Win_Synthesis_Confirm` checks, sends and clears the window after noting the recipe and scroll
// position in `g_synOptions`. `Win_Synthesis_Refresh` later picks up that note, applies the recipe
// again and decides whether the automatic repeat goes on. OnFrame follows the picker's tab through
// `panelFlags` and makes the automatic presses. What must outlast a Clear is therefore kept in
// `g_synOptions` and not in the window object.
std::int32_t App_RandomRange(std::int32_t low, std::int32_t high);

namespace {

enum : std::int32_t {
  kSynOk = 1, kSynCancel = 3, kSynClose = 4, kSynAmountPlus = 21, kSynAmountMinus = 22, kSynAmountEdit = 1,
  // A recipe's ingredient pairs have the indexes 0..4, so 5 is free to stand for its result in
  // SetSlot.
  kSynList = 1, kSynRows = 5, kSynResultIndex = 5, kSynBagSlots = 200, kSynMinMoney = 500,
};
constexpr std::int32_t kSynListCellWidth = 280, kSynListCellHeight = 34;
constexpr std::uint32_t kSynMakeBit = 0x20, kSynTimedTypes = 0x1BC82FDEu, kSynSecondTimeBit = 0x400000;
constexpr std::int32_t kSynLevelExtra = 26;
constexpr TradeCaption kSynCaptions[] = {{kSynOk, 16}, {kSynCancel, 20392}};
constexpr const char* kSynSlotShape = "Shape\\Menu\\iconBG.SHP";
constexpr const char* kSynOptionShape = "Shape\\Menu\\Edit3.shp";

// The option lists A..E: head id, place while the panel is shown, values (0 = no choice).
struct SynOptionList {
  std::int32_t head;
  std::int32_t x, y;
  std::vector<std::int32_t> values;
};
std::vector<std::int32_t> SynTextNumbers(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> v{0};
  for (std::int32_t id = first; id <= last; ++id) v.push_back(id);
  return v;
}
// The table is built on the first call and stays for the whole run, so references to it may be
// kept. An index outside 0..4 is clamped to the nearest list.
const SynOptionList& SynOptions(std::int32_t list) {
  static const SynOptionList kLists[5] = {
      {1000, 38, 390, {0, 5959, 6043, 6054, 9941}},
      {1100, 214, 390, {0, 7607, 6055}},
      // Mode and levels in a row along the window's foot: their places above the window stood
      // outside it, over the world.
      {1200, 10, 494, {0, 5010006, 5010007}},
      {1300, 148, 494, SynTextNumbers(50100010, 50100034)},
      {1400, 286, 494, SynTextNumbers(50100050, 50100069)},
  };
  return kLists[std::clamp(list, 0, 4)];
}
enum : std::int32_t { kCharmA = 0, kCharmB = 1, kRepeatMode = 2, kItemLevel = 3, kTargetLevel = 4 };

SynthesisOptions g_synOptions;

// A text of the tables, "" when the tables lack it.
const char* SynText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

bool PanelShown() { return (g_synOptions.panelFlags & 1u) != 0; }

// The one check for a usable recipe: code in 1..640 and a record whose own code is not 0. Code 0
// therefore means "no recipe" all through the window.
const CompositeRecord* Recipe(std::int32_t code) {
  if (code < 1 || code > kSynthesisRecipes) return nullptr;
  const CompositeRecord* r = Tbl_GetCompositeRecord(code);
  return r != nullptr && r->code != 0 ? r : nullptr;
}

// The value a list entry stands for: the number its text reads as for the levels, the stored
// value for the charms and the mode (the mode's texts are its entries 1 and 2).
std::int32_t OptionNumber(std::int32_t list, std::int32_t value) {
  if (value == 0) return 0;
  if (list == kRepeatMode) return value == 5010006 ? 1 : value == 5010007 ? 2 : 0;
  // atoi reads the number at the start of the text; a missing or non-numeric text gives 0, which
  // counts as no choice.
  if (list == kItemLevel || list == kTargetLevel) return std::atoi(SynText(value));
  return value;
}
std::int32_t RepeatMode() { return OptionNumber(kRepeatMode, g_synOptions.value[kRepeatMode]); }
std::int32_t ItemLevelOption() { return OptionNumber(kItemLevel, g_synOptions.value[kItemLevel]); }
std::int32_t TargetLevel() { return OptionNumber(kTargetLevel, g_synOptions.value[kTargetLevel]); }

std::int32_t ItemLevelOf(const CarriedItem* item) {
  return item != nullptr ? Tbl_GetExtraValue(kSynLevelExtra, item->raw + carried::kExtraPairs) : 0;
}
// Returns -1 without an item or a record, so that such an item does not match an unset level
// option, which is 0.
std::int32_t LimitLevelOf(const CarriedItem* item) {
  const ItemRecord* r = item != nullptr ? Tbl_GetItemRecord(carried::Read16(item, carried::kCode)) : nullptr;
  return r != nullptr ? r->limitLevel : -1;
}

// A text that is missing or formats to nothing puts no line in the chat.
void SystemLine(std::int32_t textId, std::initializer_list<FormatArg> args) {
  char line[256];
  Text_FormatSafe(line, sizeof line, SynText(textId), args);
  if (line[0] != '\0') Win_Chat_ShowSystemMessage(line);
}

// Declared ahead because Build passes both addresses, while their bodies need the complete window
// class.
void SynSlotCallback(SceneObject* button, std::int32_t event, std::int32_t value);
void SynOptionCallback(SceneObject* button, std::int32_t event, std::int32_t value);

// One item box of the lower half. `x` and `y` are its home place, which PlacePanel uses to bring
// the button back; an `x` of 30000 marks a parked slot.
struct SynSlot {
  std::int32_t id = 0;
  std::int32_t x = 0, y = 0;
  SceneObject* button = nullptr;
  // A nonzero `override` is drawn in place of `item` and without the two counts, which is how a
  // chosen bag item is shown.
  std::int32_t recipe = 0, index = 0, owned = 0, override = 0;
  std::int32_t item = 0;    // the item shown (0 none)
  std::int32_t needed = 0;  // the count shown above the owned count
};

struct SynthesisWindow : TradeWindow {
  std::int32_t recipe = 0;
  TradeList list;
  // Slot numbers and not pointers, so each use reads the bag as it is at that moment.
  std::vector<std::int32_t> candidates;  // bag slots
  std::int32_t selectedRow = -1;
  TradeAmount amount;
  // The limits SetAmount keeps to. A make recipe runs from 0 up to what the bag allows; for an
  // item recipe both are equal, which fixes the amount.
  std::int32_t maximum = 0, minimum = 0;
  // The bag slot Confirm works on, -1 for none. It is separate from `selectedRow`, which only
  // marks the row in the list.
  std::int32_t selectedSlot = -1;
  SynSlot slots[8];
  TradeDropDown options[5];
  // The controls of the window's lower half with their places: they step aside while an option
  // list lies open over them.
  struct Placed {
    SceneObject* o;
    std::int32_t x, y;
  };
  std::vector<Placed> lower;

  // No close key of its own either: Esc closes it with the picker through the world's order, and
  // the second button belongs to its slots and rows.
  bool OnKey(WindowRef&) override { return true; }

  SynthesisWindow() {
    // The first five ids form the upper row at y 288, the last three the lower row at y 344. The
    // ids are out of order (19 is the fifth, 17 stands before 16), so slots are reached by id
    // through Slot and not by array index.
    const std::int32_t ids[8] = {11, 12, 13, 14, 19, 15, 17, 16};
    const std::int32_t xs[8] = {72, 119, 166, 213, 260, 61, 164, 265};
    for (std::int32_t i = 0; i < 8; ++i) slots[i] = SynSlot{ids[i], xs[i], i < 5 ? 288 : 344};
  }

  // An unknown id gives the first slot, so a caller unsure of its id has to compare `s.id`
  // afterwards, as DrawSlot does.
  SynSlot& Slot(std::int32_t id) {
    for (SynSlot& s : slots)
      if (s.id == id) return s;
    return slots[0];
  }

  void Build(WindowRef& w) override {
    lower.clear();
    // Each control is stored with the same coordinates it is built at, since PlacePanel puts it
    // back there every frame. A control moved here must be changed in both places.
    lower.push_back({amount.Add(w, kSynAmountEdit, 92, 472, 24, 3), 92, 472});
    amount.Show(0);
    // If the shape name is not found, the slots get a plain box of 36 by 36; otherwise width and
    // height are passed as 0 along with the shape.
    const ShapeId slotShape = Shape_LookupName(kSynSlotShape);
    for (SynSlot& s : slots)
      s.button = w.Add({.x = s.x, .y = s.y, .width = slotShape >= 0 ? 0 : 36, .height = slotShape >= 0 ? 0 : 36,
                        .id = s.id, .shape = slotShape, .frames = slotShape >= 0 ? 1 : 0,
                        .callback = &SynSlotCallback, .soundId = 4});
    lower.push_back({Trade_AddPressedButton(w, 178, 469, kSynAmountMinus, {}, "Shape\\Menu\\NumMinus.SHP"), 178, 469});
    lower.push_back({Trade_AddPressedButton(w, 200, 469, kSynAmountPlus, {}, "Shape\\Menu\\NumPlus.SHP"), 200, 469});
    lower.push_back({Trade_AddPressedButton(w, 226, 465, kSynOk, kSynCaptions), 226, 465});
    lower.push_back({Trade_AddPressedButton(w, 288, 465, kSynCancel, kSynCaptions), 288, 465});
    Trade_AddPressedButton(w, 355, 35, kSynClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    list.Build(w, kSynList, 43, 63, 1, kSynRows, kSynListCellWidth, kSynListCellHeight, 0);
    for (std::int32_t i = 0; i < 5; ++i) {
      const SynOptionList& o = SynOptions(i);
      options[i].Build(w, o.head, o.x, o.y, static_cast<std::int32_t>(o.values.size()), kSynOptionShape,
                       &SynOptionCallback);
      // Every list opens upward, the level lists (up to 26 rows) in columns of nine, inside the
      // window and clear of the row of heads below it.
      options[i].columnRows = 9;
      options[i].leftLimit = 4;
      options[i].rightLimit = 416;
      g_synOptions.index[i] = 0;
    }
    // The window starts with the panel hidden, and PlacePanel then parks the heads that were just
    // built at their visible places.
    g_synOptions.panelFlags = 0;
    PlacePanel();
  }

  // The option panel follows the picker's tab: shown, the heads and the charm slots take their
  // places; hidden, they are parked and lists A to D close.
  void PlacePanel() {
    const bool shown = PanelShown();
    for (std::int32_t i = 0; i < 5; ++i) {
      if (shown) {
        if (options[i].head != nullptr && ElementView(options[i].head).x() != SynOptions(i).x)
          options[i].Show(SynOptions(i).x, SynOptions(i).y);
      } else {
        // The target list closes too: left open, its rows would hang in the window with no head.
        options[i].Close();
        Menu_SetElementPos(options[i].head, 30000, SynOptions(i).y);
      }
    }
    Menu_SetElementPos(Slot(15).button, shown ? 68 : 30000, 344);
    Menu_SetElementPos(Slot(16).button, shown ? 264 : 30000, 344);
    // The stored `x` has to change with the button: the loop further down places every slot from
    // it, and DrawSlot skips a slot whose `x` is 30000. Slots 15 and 16 are thus visible only with
    // the panel.
    Slot(15).x = shown ? 68 : 30000;
    Slot(16).x = shown ? 264 : 30000;
    // An open list takes the lower half for itself: what it would lie over steps aside (the
    // slots, the amount, the buttons, and the charm heads under a mode or level list) until it
    // closes. The other heads stay, so a click on one moves to its list.
    const std::int32_t open = OpenList();
    for (const SynSlot& sl : slots) Menu_SetElementPos(sl.button, open >= 0 ? 30000 : sl.x, sl.y);
    for (const Placed& p : lower) Menu_SetElementPos(p.o, open >= 0 ? 30000 : p.x, p.y);
    if (shown)
      for (std::int32_t i = 0; i < 5; ++i)
        Menu_SetElementPos(options[i].head, open >= kRepeatMode && i < kRepeatMode ? 30000 : SynOptions(i).x, SynOptions(i).y);
  }

  // The option list lying open (-1: none).
  std::int32_t OpenList() const {
    if (!PanelShown()) return -1;
    for (std::int32_t i = 0; i < 5; ++i)
      if (options[i].IsOpen()) return i;
    return -1;
  }

  // Fills a slot from pair `index` of recipe `code`, or from `override` when the code has no
  // recipe. `override` is stored even if the range check then rejects the rest. Code 0 is allowed
  // and takes the slot off any recipe.
  void SetSlot(std::int32_t id, std::int32_t code, std::int32_t index, std::int32_t override) {
    SynSlot& s = Slot(id);
    s.override = override;
    if (code > kSynthesisRecipes || index > 5 || code < 0 || index < 0) return;
    s.recipe = code;
    s.index = index;
    const CompositeRecord* r = Recipe(code);
    std::int32_t item = 0, needed = 0;
    if (r != nullptr) {
      if (index == kSynResultIndex) {
        item = r->result;
        needed = r->amount;
      } else {
        // Items and counts alternate: pair 2 has its item in items[4] and its count in items[5].
        item = r->items[2 * index];
        needed = r->items[2 * index + 1];
      }
    } else {
      item = override;
    }
    // With the panel shown, a slot that no recipe fills falls back to the charms: index 5 takes
    // the owned count of charm A and index 4 the item of charm B. This is what ChooseOption relies
    // on when it passes code 0.
    if (PanelShown()) {
      if (index == kSynResultIndex && item == 0) {
        s.item = 0;
        s.needed = 1;
        s.owned = World_CountBagItem(g_synOptions.value[kCharmA]);
        return;
      }
      if (index == 4 && r == nullptr) item = g_synOptions.value[kCharmB];
    }
    s.item = item;
    s.needed = needed;
    s.owned = item != 0 ? World_CountBagItem(item) : 0;
  }
  // Empties the contents only; id, place and button belong to the layout and stay.
  void ResetSlot(std::int32_t id) {
    SynSlot& s = Slot(id);
    s.recipe = s.owned = s.override = s.item = s.needed = 0;
    s.index = 0;
  }

  void SetAmount(std::int64_t n) {
    // std::clamp needs its upper bound not to be below the lower one, hence the inner max. With
    // minimum 0 and maximum 7, a plus press at 7 asks for 8 and shows 7 again.
    amount.Show(std::clamp<std::int64_t>(n, minimum, std::max(minimum, maximum)));
  }

  void ClearList() {
    candidates.clear();
    list.SetRows(0);
    selectedRow = -1;
  }

  // Shows a recipe in full, and leaves the window as it is when the code has none. Refresh uses it
  // as well, so it works everything out again from the current bag.
  void Apply(std::int32_t code) {
    const CompositeRecord* r = Recipe(code);
    if (r == nullptr) return;
    recipe = code;
    const std::int32_t m = Win_Synthesis_MaxTimes(code);
    // A make recipe needs no chosen item: the five pairs fill the upper row, slots 15 and 17 take
    // the result, and the candidate list is emptied.
    if ((r->type & kSynMakeBit) != 0) {
      const std::int32_t upper[5] = {11, 12, 13, 14, 19};
      for (std::int32_t i = 0; i < 5; ++i) SetSlot(upper[i], code, i, 0);
      SetSlot(15, code, kSynResultIndex, 0);
      SetSlot(17, code, kSynResultIndex, 0);
      ClearList();
      minimum = 0;
      maximum = m > 0 ? m : 0;
      amount.Show(m > 0 ? 1 : 0);
      return;
    }
    // An item recipe keeps slot 11 for the chosen item, so the pairs move one slot along: pair 0
    // goes to slot 12, pair 3 to slot 19 and pair 4 to slot 16. Slot 17 stays empty until
    // ChooseRow puts the item there too.
    SetSlot(11, 0, 0, 0);
    const std::int32_t upper[4] = {12, 13, 14, 19};
    for (std::int32_t i = 0; i < 4; ++i) SetSlot(upper[i], code, i, 0);
    SetSlot(16, code, 4, 0);
    SetSlot(15, code, kSynResultIndex, 0);
    SetSlot(17, 0, 0, 0);
    candidates.clear();
    for (std::int32_t slot = 0; slot < kSynBagSlots; ++slot) {
      const CarriedItem* item = World_GetBagSlot(slot);
      if (item == nullptr || carried::Read16(item, carried::kCode) == 0) continue;
      if (Win_Synthesis_IsCandidate(*r, code, *item)) candidates.push_back(slot);
    }
    const bool any = !candidates.empty();
    // One run works on one item, so both limits are 1 when there is a candidate and the
    // ingredients suffice, and 0 otherwise.
    maximum = minimum = any && m != 0 ? 1 : 0;
    amount.Show(any ? 1 : 0);
    // The rows may now stand for other items, so the old row mark is dropped before the list gets
    // its new length.
    selectedRow = -1;
    list.SetRows(static_cast<std::int32_t>(candidates.size()));
    // Keeps the last page full: 12 candidates allow at most position 7, and five or fewer only 0.
    // Refresh depends on this when it restores an old position over a shorter list.
    list.position = std::min(list.position, std::max(0, static_cast<std::int32_t>(candidates.size()) - kSynRows));
  }

  // Drops the recipe, the rows and the chosen item but leaves `g_synOptions` alone, so the options
  // and the pending recipe survive the Clear at the end of Confirm. Slots 15 and 16 are not reset.
  void Clear() {
    recipe = 0;
    for (std::int32_t id : {11, 12, 13, 14, 19, 17}) ResetSlot(id);
    ClearList();
    amount.Show(0);
    maximum = minimum = 0;
    selectedSlot = -1;
  }

  // Null for a row outside the list; otherwise whatever the bag slot holds now, which may have
  // changed since Apply built the list.
  const CarriedItem* Candidate(std::int32_t row) const {
    if (row < 0 || row >= static_cast<std::int32_t>(candidates.size())) return nullptr;
    return World_GetBagSlot(candidates[static_cast<std::size_t>(row)]);
  }

  // Shows the item in slots 11 and 17, notes row and slot for Refresh, and finds the bag slot for
  // Confirm. A row without an item changes nothing.
  void ChooseRow(std::int32_t row) {
    const CarriedItem* item = Candidate(row);
    if (item == nullptr) return;
    selectedRow = row;
    g_synOptions.lastRow = row;
    const std::int32_t code = carried::Read16(item, carried::kCode);
    Slot(11).override = code;
    Slot(11).item = code;
    Slot(17).override = code;
    Slot(17).item = code;
    selectedSlot = -1;
    // Takes the first bag slot whose raw bytes equal the item's. The item itself always matches,
    // so the search ends with a slot; among byte-identical items the lowest slot is taken.
    for (std::int32_t slot = 0; slot < kSynBagSlots && selectedSlot < 0; ++slot) {
      const CarriedItem* s = World_GetBagSlot(slot);
      if (s != nullptr && std::memcmp(s->raw, item->raw, sizeof item->raw) == 0) selectedSlot = slot;
    }
    g_synOptions.chosenSlot = selectedSlot;
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(20461), 100, 6, 182, 30);
    Menu_DrawShapeFile(o, "Shape\\Menu\\listBG04.SHP", 40, 60, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\interval.SHP", 17, 271, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\goldSym.SHP", 40, 247, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.SHP", 70, 249, 0);
    char text[48];
    std::snprintf(text, sizeof text, "%d", static_cast<std::int32_t>(World_GetPlayerMoney()));
    w.Text(text, 70, 250, 96, 21, 1, 1);
    if (OpenList() >= 0) return;  // the open list has the lower half to itself
    Menu_DrawShapeFile(o, "Shape\\Menu\\synBG02.SHP", 100, 342, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\synBarBG.SHP", 45, 427, 0);
    if (Recipe(recipe) != nullptr) {
      const CarriedItem* chosen = selectedSlot >= 0 ? World_GetBagSlot(selectedSlot) : nullptr;
      // The rate depends on the recipe, the character's skill table and, if one is chosen, the
      // item's raw bytes, so it is worked out anew on each draw.
      const std::int32_t rate =
          Tbl_GetCompositeSuccess(recipe, World_GetSkillTable(), chosen != nullptr ? chosen->raw : nullptr);
      const std::int32_t charm = g_synOptions.value[kCharmA];
      // The bonus serves this display only: 20 for charm 9941, 10 for any other charm A, and 0
      // while the panel is hidden. A rate of 90 with charm 9941 reads "90%(+20%)", while the bar
      // is held at 100.
      const std::int32_t bonus = PanelShown() && charm != 0 ? (charm == 9941 ? 20 : 10) : 0;
      Menu_DrawShapeFileClipped(o, "Shape\\Menu\\synBar.shp", 47, 429, 0, 0, 0, std::clamp(rate + bonus, 0, 100), 100);
      if (bonus != 0)
        std::snprintf(text, sizeof text, "%d%%(+%d%%)", rate, bonus);
      else
        std::snprintf(text, sizeof text, "%d%%", rate);
      w.Text(text, 45, 427, 294, 29);
    }
    w.Text(Text_GetName(20462), 50, 433, 60, 16, 1, 9, kAlignLeft);
    // The amount line on the frame's slate: white (black read 1.7:1).
    w.Text(Text_GetName(20035), 40, 471, 40, 16, 1, 1, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit2.SHP", 78, 468, 0);
    std::snprintf(text, sizeof text, "/%d", maximum);
    w.Text(text, 140, 471, 36, 16, 1, 1, kAlignLeft);
  }

  // Draws the item in a fixed order of preference: the panel's charm in slots 15 and 16, then the
  // override, then the recipe's item.
  void DrawSlot(SceneObject* b) {
    const std::int32_t id = ElementView(b).id();
    const SynSlot& s = Slot(id);
    // Slot answers an unknown id with the first slot, so without the id test a foreign button
    // would be drawn as slot 11.
    if (s.id != id || s.x >= 30000) return;
    const std::int32_t x = b->x, y = b->y, plane = b->plane;
    std::int32_t item = s.override != 0 ? s.override : s.item;
    std::int32_t needed = s.needed, owned = s.owned;
    bool digits = s.override == 0;
    if (PanelShown() && (s.id == 15 || s.id == 16)) {
      const std::int32_t charm = g_synOptions.value[s.id == 15 ? kCharmA : kCharmB];
      if (charm != 0) {
        item = charm;
        needed = 1;
        owned = World_CountBagItem(charm);
        // An override had switched the counts off; a charm has a real need of one and an owned
        // count, so they come back on.
        digits = true;
      }
    }
    if (item == 0) return;
    if (const std::int32_t shape = ItemText_GetItemShape(item); shape > 0)
      Menu_QueueShape(Shape_Get(shape), 0, x, y, plane, 0, 0, 4095, 4095);
    if (digits) {
      // The needed count stands 24 pixels above the slot, the owned count on it.
      Menu_DrawSlotCount(b, y - 24, plane, needed);
      Menu_DrawSlotCount(b, y, plane, owned);
    }
    if (Menu_IsHot(b) != 0) ItemText_ShowItemCodeTip(x + 17, y, 34, item, owned);
  }

  // A head shows its list's current value with the arrow; an open entry its value.
  void DrawOption(SceneObject* button) {
    const std::int32_t id = ElementView(button).id();
    for (std::int32_t i = 0; i < 5; ++i) {
      const TradeDropDown& d = options[i];
      const SynOptionList& o = SynOptions(i);
      if (id == d.headId) {
        Menu_DrawShapeFile(button, "Shape\\Menu\\ScrollDn01.SHP", 112, 2, 0);
        // The heads of the mode and the levels carry their label (模式, 等級, 目標) before the value.
        std::string caption = i >= kRepeatMode ? std::string(SynText(50100041 + i - kRepeatMode)) + " " : "";
        caption += SynText(Win_Synthesis_CharmNameId(g_synOptions.value[i]));
        Menu_DrawTextDefault(button, caption.c_str(), 0, 0, 110, 18, 1, 0, 1, 2, kAlignCentre, 0);
        return;
      }
      if (const std::int32_t e = d.EntryOf(id); e >= 0) {
        Menu_DrawTextDefault(button, SynText(Win_Synthesis_CharmNameId(o.values[static_cast<std::size_t>(e)])), 0, 0,
                             110, 18, 1, 0, Menu_IsHot(button) != 0 ? 2 : 1, 2, kAlignCentre, 0);
        return;
      }
    }
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    const CarriedItem* item = Candidate(row);
    const CompositeRecord* r = Recipe(recipe);
    if (item == nullptr || r == nullptr) return;
    const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
    if (row == selectedRow) Menu_FillBox(x, y, x + kSynListCellWidth - 1, y + 30, plane, Win_Util_PulseColour());
    ItemText_DrawItemIcon(item, x, y, plane);
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    // World_GetItemName is given a local copy, so the bag's own item stays behind the const
    // pointer.
    CarriedItem copy = *item;
    Menu_DrawTextDefault(cell, World_GetItemName(&copy), 36, 0, 240, 16, 1, 0, pressed ? 5 : 1, 2, kAlignLeft, 0);
    char line[128] = {};
    std::uint32_t colour = 2;
    // Only recipes with `bless` 0 use up a limited number of times, so only they get a second
    // line; for the others the line stays empty. The four equipment kinds count with
    // Tbl_GetSoulTimesLeft, the rest with ItemText_GetCompositeTimesLeft.
    if (r->bless == 0) {
      std::int32_t left = 0, textId = 20554;
      if (r->randomAttr != 0 || r->addEquipTimes != 0 || r->clearEquipTimes != 0 || r->fixBroken != 0) {
        left = Tbl_GetSoulTimesLeft(item);
        textId = 20950;
      } else {
        left = ItemText_GetCompositeTimesLeft(item);
      }
      Text_FormatSafe(line, sizeof line, SynText(textId), {left});
      // Nothing left is drawn in colour 2, one or more in colour 1.
      colour = left <= 0 ? 2 : 1;
    }
    Menu_DrawTextDefault(cell, line, 36, 16, 240, 16, 1, 0, colour, 2, kAlignLeft, 0);
    if (pressed) ItemText_ShowItemTip(x + 17, y, 32, item);
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event == ElementEvent_Click) ChooseRow(row);
  }

  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t key) override {
    if (key == 46) {
      // Only raises the flag; the next OnFrame then reads the amount again and brings it into
      // range.
      amount.changed = true;
      return 1;
    }
    return amount.Key(key);
  }

  void OnFrame(WindowRef& w) override {
    if (Menu_IsMouseInRect(w.x() + 40, w.y() + 60, 302, 176)) list.Wheel(w);
    // The amount box keeps the keyboard while the window takes input.
    if (Menu_GetActiveEditGroup() != w.editGroup()) Menu_SetActiveEditGroup(w.editGroup());
    // Has to run every frame, as the picker changes `panelFlags` without telling this window.
    PlacePanel();
    // Typed text is brought into range here and not on the key press: 50 typed with a maximum of 7
    // becomes 7 on the next frame.
    if (amount.changed) {
      amount.changed = false;
      SetAmount(amount.Value());
    }
    AutomaticPress();
  }

  // While the automatic repeat runs: about one frame in nine tries a press on the chosen item.
  void AutomaticPress() {
    if (!g_synOptions.autoRepeat || Net_IsConnected() == 0) return;
    if (App_RandomRange(10000, 100000) >= 20000) return;
    const std::int32_t target = TargetLevel(), level = ItemLevelOption(), mode = RepeatMode();
    // The repeat needs all three options; when one is taken back it is switched off for good,
    // until a Refresh turns it on again.
    if (target == 0 || level == 0 || mode == 0) {
      g_synOptions.autoRepeat = false;
      return;
    }
    const CarriedItem* item = selectedSlot >= 0 ? World_GetBagSlot(selectedSlot) : nullptr;
    const CompositeRecord* r = Recipe(recipe);
    // Waits without ending the repeat. Confirm leaves no slot selected, so after a press the
    // function stops here until Refresh has chosen an item again, and no second request goes out
    // before that.
    if (item == nullptr || carried::Read16(item, carried::kCode) == 0 || r == nullptr || r->bless == 0) return;
    // Presses only while the item is below the target and its limit level equals the chosen one.
    // With target 10, an item at 9 is tried and one at 10 is not.
    if (ItemLevelOf(item) < target && LimitLevelOf(item) == level) Win_Synthesis_Confirm();
  }

  // Buttons with fixed ids come first; what is left can only be a list head or an entry of a list.
  void OnPressed(WindowRef&, std::int32_t id) override {
    switch (id) {
      case kSynOk: Win_Synthesis_Confirm(); return;
      case kSynCancel:
      case kSynClose: Win_Synthesis_Close(0); return;
      case kSynAmountPlus: SetAmount(amount.Value() + 1); return;
      case kSynAmountMinus: SetAmount(amount.Value() - 1); return;
      default: break;
    }
    for (std::int32_t i = 0; i < 5; ++i) {
      if (id == options[i].headId) {
        // A charm head closes the other lists and toggles its own; the other heads open theirs.
        for (std::int32_t j = 0; j < 5; ++j)
          if (j != i) options[j].Close();
        if (i <= kCharmB) {
          options[i].Toggle();
        } else {
          options[i].Open();
        }
        return;
      }
      if (const std::int32_t e = options[i].EntryOf(id); e >= 0) {
        Win_Synthesis_ChooseOption(i, e);
        return;
      }
    }
  }

  void OnDestroy(WindowRef& w) override {
    // The group is released only if it is this window's own, so another window that has taken the
    // keyboard keeps it.
    if (Menu_GetActiveEditGroup() == w.editGroup()) Menu_SetActiveEditGroup(nullptr);
    // Both charms, the mode and the item level are forgotten with the window; the target level is
    // not among them and keeps its value.
    for (std::int32_t i : {kCharmA, kCharmB, kRepeatMode, kItemLevel}) g_synOptions.value[i] = 0;
  }
};

SynthesisWindow* OpenSynthesis() {
  return dynamic_cast<SynthesisWindow*>(Trade_GetWindow(Menu_Get(MenuId_Synthesis)));
}

// Lets the picker's close button take the player back to the shop entrance. The argument 0 is not
// used by `Win_Synthesis_Close`.
SynthesisPickerClose g_synPickerClose{0, &Win_Synthesis_Close};

// The slot and option buttons draw their items and captions over their own frames; every other
// event is a plain press.
void SynSlotCallback(SceneObject* button, std::int32_t event, std::int32_t value) {
  if (event != ElementEvent_Draw) {
    Menu_StorePressedId(button, event, value);
    return;
  }
  // The callback receives just the button, so the window is looked up each time; a draw event
  // without an open window is passed over.
  if (SynthesisWindow* s = OpenSynthesis()) s->DrawSlot(button);
}
void SynOptionCallback(SceneObject* button, std::int32_t event, std::int32_t value) {
  if (event != ElementEvent_Draw) {
    Menu_StorePressedId(button, event, value);
    return;
  }
  if (SynthesisWindow* s = OpenSynthesis()) s->DrawOption(button);
}

}  // namespace

SynthesisOptions& Win_Synthesis_Options() { return g_synOptions; }

// Only "no choice" and the charms need translating. Mode and level values are text ids already and
// come back unchanged, so DrawOption can use this for all five lists.
std::int32_t Win_Synthesis_CharmNameId(std::int32_t value) {
  switch (value) {
    case 0: return 21483;
    case 5959: return 50100035;
    case 6043: return 50100036;
    case 6054: return 50100037;
    case 6055: return 50100040;
    case 7607: return 50100039;
    case 9941: return 50100038;
    default: return value;
  }
}

// The scarcest ingredient decides: 10 owned at 3 per run gives 3, 4 owned at 2 per run gives 2, so
// the answer is 2. Pairs without an item or a count are skipped, and a recipe with no usable pair
// gives 0, the same as a missing ingredient.
std::int32_t Win_Synthesis_MaxTimes(std::int32_t code) {
  const CompositeRecord* r = Recipe(code);
  if (r == nullptr) return -1;
  bool any = false;
  std::int32_t best = 0;
  for (std::int32_t i = 0; i < 5; ++i) {
    const std::int32_t item = r->items[2 * i], count = r->items[2 * i + 1];
    if (item == 0 || count == 0) continue;
    const std::int32_t q = World_CountBagItem(item) / count;
    best = any ? std::min(best, q) : q;
    any = true;
    // The minimum cannot rise again after 0, so the remaining bag counts are not needed.
    if (q == 0) break;
  }
  return any ? std::max(0, best) : 0;
}

// First come the tests that rule an item out (broken state, level, time limit, remaining uses),
// then the type match that lets it in. An item must pass all of the first group before any of the
// type rules counts.
bool Win_Synthesis_IsCandidate(const CompositeRecord& recipe, std::int32_t code, const CarriedItem& item) {
  const ItemRecord* r = Tbl_GetItemRecord(carried::Read16(&item, carried::kCode));
  if (r == nullptr) return false;
  // Broken items only for repairs; dismantling takes either.
  const bool broken = Tbl_IsItemBroken(&item);
  if (recipe.fixBroken != 0) {
    if (!broken) return false;
  } else if (recipe.dismount == 0 && broken) {
    return false;
  }
  // Byte 71 is a signed correction to the limit level: 0xFE counts as -2, so limit 60 is compared
  // as 58. A bound of 0 in the recipe means no bound on that side.
  const std::int32_t level = r->limitLevel + static_cast<std::int8_t>(item.raw[71]);
  if (recipe.equipItemLevel != 0 && level > recipe.equipItemLevel) return false;
  if (recipe.equipItemMinLevel != 0 && level < recipe.equipItemMinLevel) return false;
  // Timed items are left out until their time has run out.
  const bool second = (r->type2 & kSynSecondTimeBit) != 0;
  const std::uint32_t flags = second ? r->type2 : r->type;
  const auto time = static_cast<std::uint32_t>(carried::Read32(&item, second ? 83 : carried::kTimeLimit));
  const auto now = static_cast<std::uint32_t>(std::time(nullptr));
  // Applies only to types in the mask. A time of 0 passes, 0xFFFFFFFF does not, and any other
  // value passes once it lies before the current time.
  if ((flags & kSynTimedTypes) != 0 && (time == 0xFFFFFFFFu || (time != 0 && time >= now))) return false;
  // A recipe with `bless` set skips all the use counters below. Otherwise the first matching kind
  // decides, in this order, and the later ones are not looked at.
  if (recipe.bless == 0) {
    if (recipe.randomAttr != 0) {
      const std::int32_t left = Tbl_GetSoulTimesLeft(&item);
      if (left == 0) return false;
      // The last remaining use is kept for the owner: with one left, the item must carry the
      // player's own character id.
      if (left == 1 && carried::Read32(&item, carried::kOwner) != World_GetPlayerCharId()) return false;
    } else if (recipe.addEquipTimes != 0) {
      std::int32_t used = 0;
      if (Tbl_GetSoulTimesLeftHigh(&item, &used) == 0) return false;
    } else if (recipe.clearEquipTimes != 0) {
      std::int32_t used = 0;
      // One of the two counters is enough here; the item is left out only when both are 0.
      if (Tbl_GetSoulTimesLeft(&item) == 0 && Tbl_GetSoulTimesLeftHigh(&item, &used) == 0) return false;
    } else if (recipe.fixBroken == 0 && recipe.dismount == 0) {
      if (ItemText_GetCompositeTimesLeft(&item) <= 0) return false;
    }
  }
  // With bit 2 set, the other type bits alone decide and none of the later rules is tried. A
  // recipe type of 6 needs item bit 4, and a type of exactly 2 matches nothing.
  if ((recipe.type & 2u) != 0) return (r->type & (recipe.type & ~2u)) != 0;
  if ((r->type & recipe.type) != 0) return true;
  // A recipe whose type2 is exactly 0x400 cannot match this way and has to fit by another rule.
  if ((r->type2 & recipe.type2) != 0 && recipe.type2 != 0x400) return true;
  if (Tbl_CompositeFitsHand(&recipe, r)) return true;
  // Recipes 1..4 have a rule of their own, which compares the item's type2 with the recipe's type,
  // so the two fields are crossed on purpose.
  return code >= 1 && code <= 4 && Tbl_GetWawaKind(carried::Read16(&item, carried::kCode)) != 0 &&
         (r->type2 & recipe.type) != 0;
}

void Win_Synthesis_OpenFor(std::int32_t npc) {
  // Replaces the talk object but passes the current NPC id back in unchanged. Confirm reads the
  // object from there for the request.
  Win_NpcShop_SetTalkNpc(npc, Win_NpcShop_GetTalkNpcId());
  if (SceneObject* picker = Menu_Open(MenuId_SynthesisPickerA, &g_synPickerClose)) {
    // The picker's place is meant for a 1024 by 768 screen and moves by half of the extra room:
    // 1280 by 1024 adds 128 both ways. A smaller screen adds nothing.
    picker->x += std::max(0, (Gfx_GetScreenWidth() - 1024) / 2);
    picker->y += std::max(0, (Gfx_GetScreenHeight() - 768) / 2);
    ElementView(picker).setPos(picker->x, picker->y);
  }
  Menu_Open(MenuId_Synthesis, nullptr);
}

void* Win_Synthesis_Open(void*) { return Trade_OpenBase2Window(std::make_unique<SynthesisWindow>(), false); }

// The argument is there to fit the picker's close callback and is not used.
void Win_Synthesis_Close(std::int32_t) {
  Menu_Open(MenuId_ShopEntrance, nullptr);
  Menu_Close(MenuId_Synthesis);
}

void Win_Synthesis_ApplyRecipe(std::int32_t code) {
  if (SynthesisWindow* s = OpenSynthesis()) s->Apply(code);
}

void Win_Synthesis_ClearSelection() {
  if (SynthesisWindow* s = OpenSynthesis()) s->Clear();
}

// Goes through the conditions in turn and stops at the first that fails, before anything is sent
// or changed. Automatic presses come through here too, so they meet the same checks as a click.
bool Win_Synthesis_Confirm() {
  SynthesisWindow* s = OpenSynthesis();
  const CompositeRecord* r = s != nullptr ? Recipe(s->recipe) : nullptr;
  if (r == nullptr) return false;
  if (World_GetPlayerMoney() < static_cast<std::uint32_t>(kSynMinMoney)) {
    SystemLine(20480, {kSynMinMoney});
    return false;
  }
  if (Win_Synthesis_MaxTimes(s->recipe) == 0) {
    Win_Chat_ShowSystemMessageId(20555);
    return false;
  }
  const bool make = (r->type & kSynMakeBit) != 0;
  const std::int64_t amount = s->amount.Value();
  // A make recipe needs an amount above 0, an item recipe a chosen bag slot.
  if (make ? amount <= 0 : s->selectedSlot < 0) return false;
  std::int32_t charmSlot[2] = {-1, -1};
  const bool panel = PanelShown();
  // Charms count only while the panel is shown. A chosen charm that the bag no longer has stops
  // the whole synthesis with a message, so it does not go ahead without the charm.
  if (panel) {
    for (std::int32_t c : {kCharmA, kCharmB}) {
      const std::int32_t code = g_synOptions.value[c];
      if (code == 0) continue;
      charmSlot[c] = Win_Bag_FindItemSlot(code);
      if (charmSlot[c] >= 0) continue;
      if (c == kCharmA) {
        Win_Chat_ShowSystemMessageId(24498);
      } else {
        const ItemRecord* charm = Tbl_GetItemRecord(code);
        SystemLine(21173, {charm != nullptr ? Text_GetName(charm->name) : ""});
      }
      return false;
    }
  }
  // Zeroed at the start, so the item uid and the charm slots stay 0 when nothing is chosen for
  // them.
  MsgSynthesisRecord m{};
  m.talkObject = static_cast<std::uint32_t>(Win_NpcShop_GetTalkObject());
  m.recipe = static_cast<std::uint32_t>(s->recipe);
  m.amount = static_cast<std::int32_t>(amount);
  CarriedItem* chosen = s->selectedSlot >= 0 ? World_GetBagSlot(s->selectedSlot) : nullptr;
  if (const std::uint8_t* uid = chosen != nullptr ? World_GetItemUid(kContainerBag, s->selectedSlot) : nullptr)
    std::memcpy(m.itemUid, uid, sizeof m.itemUid);
  if (charmSlot[kCharmA] >= 0) m.charmASlot = static_cast<std::uint16_t>(charmSlot[kCharmA] + 1);
  if (charmSlot[kCharmB] >= 0) m.charmBSlot = static_cast<std::uint16_t>(charmSlot[kCharmB] + 1);
  World_SendRequestSerial(Net_NextSerial(), kMsgSynthesis, &m, sizeof m, 0);
  // What goes into the synthesis, one line each.
  if (chosen != nullptr) SystemLine(20739, {World_GetItemName(chosen), 1});
  if (panel) {
    for (std::int32_t c : {kCharmA, kCharmB})
      if (const ItemRecord* charm = charmSlot[c] >= 0 ? Tbl_GetItemRecord(g_synOptions.value[c]) : nullptr)
        SystemLine(20739, {Text_GetName(charm->name), 1});
  }
  for (std::int32_t i = 0; i < 5; ++i) {
    const std::int32_t item = r->items[2 * i], count = r->items[2 * i + 1];
    const ItemRecord* ingredient = item != 0 && count != 0 ? Tbl_GetItemRecord(item) : nullptr;
    if (ingredient == nullptr || SynText(ingredient->name)[0] == '\0') continue;
    // The line names the total for all runs: 3 per run with an amount of 4 reads 12. The product
    // is formed in 64 bits because `amount` is.
    SystemLine(20739, {Text_GetName(ingredient->name), static_cast<std::int32_t>(count * amount)});
  }
  // Both notes must be taken before the Clear below, which sets the recipe to 0 and empties the
  // list. A nonzero `pendingRecipe` is also what tells Refresh that an outcome is awaited.
  g_synOptions.pendingRecipe = s->recipe;
  g_synOptions.pendingScroll = s->list.position;
  s->selectedSlot = -1;
  Win_Synthesis_ClearSelection();
  return true;
}

// Does nothing unless Confirm has left a pending recipe, so other updates of the character do not
// disturb the window. The recipe is taken out at once, which makes each request count for one
// refresh.
void Win_Synthesis_Refresh() {
  SynthesisWindow* s = OpenSynthesis();
  if (s == nullptr || g_synOptions.pendingRecipe == 0) return;
  const std::int32_t code = g_synOptions.pendingRecipe;
  g_synOptions.pendingRecipe = 0;
  // Set before Apply, which then limits it to the new number of candidates.
  s->list.position = g_synOptions.pendingScroll;
  s->Apply(code);
  ItemText_ClearTipCache();
  const CompositeRecord* r = Recipe(code);
  const std::int32_t chosenSlot = g_synOptions.chosenSlot;
  const CarriedItem* chosen = chosenSlot >= 0 ? World_GetBagSlot(chosenSlot) : nullptr;
  // A slot emptied by the outcome counts as no chosen item.
  if (chosen != nullptr && carried::Read16(chosen, carried::kCode) == 0) chosen = nullptr;
  const std::int32_t last = g_synOptions.lastRow;
  // The last row still holds the chosen item: it is chosen again.
  const bool lastHolds = chosen != nullptr && last >= 0 && last < static_cast<std::int32_t>(s->candidates.size()) &&
                         s->candidates[static_cast<std::size_t>(last)] == chosenSlot;
  auto reselect = [&] {
    if (lastHolds) s->ChooseRow(last);
  };
  const std::int32_t target = TargetLevel(), level = ItemLevelOption(), mode = RepeatMode();
  // Off by default; only the two paths below that find a fitting item below the target switch it
  // on again.
  g_synOptions.autoRepeat = false;
  if (r == nullptr || r->bless == 0 || chosen == nullptr || (target == 0 && level == 0 && mode == 0)) {
    reselect();
    return;
  }
  const std::int32_t enhancement = ItemLevelOf(chosen);
  const bool levelFits = LimitLevelOf(chosen) == level;
  // Mode 1 stays with the same item. It goes on while that item is below the target and still in
  // its old row; once the target is reached, no row is chosen and the repeat ends.
  if (mode == 1) {
    if (!levelFits) {
      reselect();
    } else if (enhancement < target && lastHolds) {
      s->ChooseRow(last);
      g_synOptions.autoRepeat = true;
    }
    return;
  }
  // Mode 2 works through the list: with target 10 and candidates at 10 and 8, both of the chosen
  // level, it takes the second row. When no candidate is left below the target, the old row is
  // chosen again and the repeat stays off.
  if (mode == 2 && levelFits && static_cast<std::int32_t>(s->candidates.size()) > last) {
    for (std::size_t row = 0; row < s->candidates.size(); ++row) {
      const CarriedItem* c = World_GetBagSlot(s->candidates[row]);
      if (c != nullptr && ItemLevelOf(c) < target && LimitLevelOf(c) == level) {
        g_synOptions.lastRow = static_cast<std::int32_t>(row);
        s->ChooseRow(static_cast<std::int32_t>(row));
        g_synOptions.autoRepeat = true;
        return;
      }
    }
  }
  reselect();
}

// The choice is stored in `g_synOptions` even without an open window; an index outside the list
// changes nothing.
void Win_Synthesis_ChooseOption(std::int32_t list, std::int32_t entry) {
  if (list < 0 || list > 4) return;
  const SynOptionList& o = SynOptions(list);
  if (entry < 0 || entry >= static_cast<std::int32_t>(o.values.size())) return;
  g_synOptions.index[list] = entry;
  g_synOptions.value[list] = o.values[static_cast<std::size_t>(entry)];
  if (SynthesisWindow* s = OpenSynthesis()) {
    s->options[list].Close();
    // Code 0 takes slots 15 and 16 off the recipe, so that SetSlot fills them from the charm just
    // chosen.
    s->SetSlot(15, 0, kSynResultIndex, 0);
    s->SetSlot(16, 0, 4, 0);
  }
}

void Win_Synthesis_ChooseRow(std::int32_t row) {
  if (SynthesisWindow* s = OpenSynthesis()) s->ChooseRow(row);
}

std::int32_t Win_Synthesis_ShownRecipe() {
  const SynthesisWindow* s = OpenSynthesis();
  return s != nullptr ? s->recipe : 0;
}
// The text belongs to the window's amount box, so the pointer should not be kept past the window's
// life.
const char* Win_Synthesis_AmountText() {
  const SynthesisWindow* s = OpenSynthesis();
  return s != nullptr ? s->amount.text : "";
}
std::int32_t Win_Synthesis_Maximum() {
  const SynthesisWindow* s = OpenSynthesis();
  return s != nullptr ? s->maximum : 0;
}
// Counts rows for an item recipe; after a make recipe or a Clear it is 0.
std::int32_t Win_Synthesis_CandidateCount() {
  const SynthesisWindow* s = OpenSynthesis();
  return s != nullptr ? static_cast<std::int32_t>(s->candidates.size()) : 0;
}
std::int32_t Win_Synthesis_SelectedSlot() {
  const SynthesisWindow* s = OpenSynthesis();
  return s != nullptr ? s->selectedSlot : -1;
}

// Replaces every option word at once, including the pending recipe and the automatic repeat, so a
// later Refresh finds nothing to do. An open window keeps its own fields.
void Win_Synthesis_ResetState() { g_synOptions = SynthesisOptions{}; }
