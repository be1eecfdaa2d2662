// The synthesis picker, menus 45 and 46, and the learned-recipe messages (see synthesis.h).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/itemtext/soldier_text.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/composite_table.h"
#include "client/tables/game_state.h"
#include "client/tables/rules.h"
#include "client/windows/trade/synthesis.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_names.h"

namespace {

// Lists the learned recipes for the synthesis window and takes in the two recipe messages. A tab
// and a category button together give a filter number, Refill collects the matching codes from the
// own character's bit set, and a click on a row hands its code to `Win_Synthesis_ApplyRecipe`. The
// tab also goes out through `panelFlags` in the shared options, which the synthesis window reads
// to show or park its option panel. One window class serves both menu ids, so the free functions
// find the open picker through OpenPicker. Registration runs from a static object at the end.
enum : std::int32_t {
  kPickClose = 4, kPickTabMake = 11, kPickTabItem = 12, kPickFirstCategory = 21, kPickList = 1, kPickRows = 14,
};
constexpr std::uint32_t kPickMakeBit = 0x20;
constexpr TradeCaption kPickCaptions[] = {{kPickTabMake, 20459}, {kPickTabItem, 20460}};
constexpr const char* kPickCategoryShapes[4] = {"Shape\\Menu\\syn_b0_1.SHP", "Shape\\Menu\\syn_b1_1.SHP",
                                                "Shape\\Menu\\syn_b2_1.SHP", "Shape\\Menu\\syn_b3_1.SHP"};

// Filters 1, 2 and 3 split the make recipes of filter 0 without overlap, because the `weapons`
// test wins over the 0xFDE group. With u = 0, t = 0x21 falls under 0 and 1, t = 0x22 under 0 and
// 2, and t = 0x20 under 0 and 3. The mask 0xFDE leaves bit 0x20 out, so the make bit alone cannot
// put a recipe in group 2.
bool PickFilterHolds(std::int32_t filter, std::uint32_t t, std::uint32_t u, std::int32_t extra) {
  const bool make = (t & kPickMakeBit) != 0;
  const bool weapons = (t & 0x1B800001u) != 0 || (u & 0x6000u) != 0;
  switch (filter) {
    case 0: return make;
    case 1: return make && weapons;
    case 2: return make && !weapons && ((t & 0xFDEu) != 0 || (u & 0x400u) != 0);
    case 3: return make && !weapons && (t & 0xFDEu) == 0 && (u & 0x400u) == 0;
    case 4: return !make;
    case 5: return !make && weapons;
    // Here type2 bit 0x400 counts only together with one of the `extra` bits. An item recipe that
    // fits neither 5 nor 6 is listed under 4 alone.
    case 6: return !make && !weapons && ((t & 0xFDEu) != 0 || ((u & 0x400u) != 0 && (extra & 0x3E9) != 0));
    default: return false;
  }
}

struct SynthesisPicker : TradeWindow {
  SynthesisPickerClose close;
  bool hasClose = false;
  std::int32_t tab = 0;  // 0 the make recipes, 1 the item recipes
  // The filter 0..6 of the rows now held in `codes`. It is kept so that Refill can be repeated
  // without touching the tab or the category.
  std::int32_t filter = -1;
  std::int32_t selected = -1;
  std::vector<std::int32_t> codes;
  TradeList list;
  SceneObject* categories[4] = {};

  // The picker has no close key of its own: Esc reaches the world's order, which closes the
  // synthesis window and the picker together (closing the picker alone would strand the window
  // without its recipes), and the second button does nothing here.
  bool OnKey(WindowRef&) override { return true; }

  void Build(WindowRef& w) override {
    // Their captions are drawn by the draw pass, over the whole button (a caption of their own
    // drew each a second time, a little off the first).
    w.Add({.x = 32, .y = 47, .width = 108, .height = 23, .id = kPickTabMake, .soundId = 4});
    w.Add({.x = 147, .y = 47, .width = 108, .height = 23, .id = kPickTabItem, .soundId = 4});
    Trade_AddPressedButton(w, 263, 35, kPickClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    for (std::int32_t i = 0; i < 4; ++i)
      categories[i] = Trade_AddPressedButton(w, 37 + 55 * i, 90, kPickFirstCategory + i, {}, kPickCategoryShapes[i]);
    list.Build(w, kPickList, 35, 145, 1, kPickRows, 203, 24, 0);
    // Comes last, as ShowTab moves the category buttons and fills the list built above.
    ShowTab(0);
  }

  // `codes` is stretched to the 640 possible entries for FillList to write into, then cut to the
  // count it returns. The scroll position is pulled back to the last full page: 20 codes allow at
  // most position 6, and 14 or fewer allow only 0.
  void Refill(std::int32_t f) {
    filter = f;
    codes.assign(kSynthesisRecipes, 0);
    codes.resize(static_cast<std::size_t>(Win_SynthesisPicker_FillList(f, codes.data(), kSynthesisRecipes)));
    list.SetRows(static_cast<std::int32_t>(codes.size()));
    list.position = std::min(list.position, std::max(0, static_cast<std::int32_t>(codes.size()) - kPickRows));
  }

  void ChooseCategory(std::int32_t index) {
    for (std::int32_t i = 0; i < 4; ++i) Obj_SetActive(categories[i], i == index ? 0 : 1);
    // The item tab's filters start at 4, so its third category (index 2) gives filter 6.
    Refill(tab == 0 ? index : 4 + index);
    selected = -1;
  }

  // `tab` has to be set before ChooseCategory, which works out the filter from it.
  void ShowTab(std::int32_t t) {
    tab = t;
    Win_Synthesis_Options().panelFlags = t == 1 ? 1u : 0u;
    // 202 is the place Build gave the fourth button (37 + 55 * 3). The item tab has only three
    // filters, so there the button is parked at x 30000.
    Menu_SetElementPos(categories[3], t == 0 ? 202 : 30000, 90);
    list.position = 0;
    ChooseCategory(0);
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(20458), 93, 10, 100, 23);
    Menu_DrawShapeFile(o, tab == 0 ? "Shape\\Menu\\V38\\017_2TabL.SHP" : "Shape\\Menu\\V38\\017_2TabR.SHP", 18, 43, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\listBG03.SHP", 30, 140, 0);
    for (const TradeCaption& c : kPickCaptions)
      if (SceneObject* b = w.Find(c.id)) Menu_DrawTextDefault(b, Text_GetName(c.textId), 0, 0, 108, 23, 1, 0, 9, 2, kAlignCentre, 0);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row < 0 || row >= static_cast<std::int32_t>(codes.size())) return;
    const std::int32_t code = codes[static_cast<std::size_t>(row)];
    const CompositeRecord* r = Tbl_GetCompositeRecord(code);
    if (r == nullptr) return;
    // The highlight follows the recipe code and not the row, so it stays on the same recipe when
    // Refill moves the rows.
    if (code == selected) Menu_FillBox(cell->x, cell->y, cell->x + 202, cell->y + 19, cell->plane, Win_Util_PulseColour());
    char number[16];
    std::snprintf(number, sizeof number, "%d", row + 1);
    Menu_DrawTextDefault(cell, number, 0, 0, 37, 19, 1, 0, 1, 2, kAlignCentre, 0);
    Menu_DrawTextDefault(cell, Text_GetName(r->name), 50, 0, 150, 19, 1, 0, 1, 2, kAlignLeft, 0);
    if (Menu_IsCellPressed(cell) != 0) ItemText_ShowCompositeTip(cell->x, cell->y, 20, code);
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event != ElementEvent_Click || row < 0 || row >= static_cast<std::int32_t>(codes.size())) return;
    selected = codes[static_cast<std::size_t>(row)];
    if (selected > 0) Win_Synthesis_ApplyRecipe(selected);
  }

  void OnFrame(WindowRef& w) override {
    // Opened on its own (Alt+R) the picker is dragged about and kept on the screen.
    if (w.menuId() == MenuId_SynthesisPickerB && Menu_TrackPress(w.object())) Hud_ClampWindowPos(w.object());
    if (Menu_IsMouseInRect(w.x() + 30, w.y() + 140, 224, 354)) list.Wheel(w);
  }

  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kPickClose) {
      // The opener's callback is read from this object, so it runs before the picker is closed.
      // Both ids are closed because either may hold the picker, and nothing of the object is used
      // afterwards.
      if (hasClose && close.close != nullptr) close.close(close.argument);
      Menu_Close(MenuId_SynthesisPickerB);
      Menu_Close(MenuId_SynthesisPickerA);
      return;
    }
    if (id == kPickTabMake || id == kPickTabItem) {
      // SwitchTab takes the button id and not 0 or 1: 12 gives the item recipes, any other value
      // the make recipes.
      Win_SynthesisPicker_SwitchTab(id);
      Win_Synthesis_ClearSelection();
      return;
    }
    // The range shrinks to three on the item tab, where a fourth category would give filter 7,
    // which matches nothing.
    if (id >= kPickFirstCategory && id < kPickFirstCategory + (tab == 0 ? 4 : 3)) {
      ChooseCategory(id - kPickFirstCategory);
      Win_Synthesis_ClearSelection();
    }
  }
};

// Looks under menu 46 first, then 45. The dynamic_cast gives null for a window of another type, so
// callers need only one null test.
SynthesisPicker* OpenPicker() {
  for (std::int32_t menu : {MenuId_SynthesisPickerB, MenuId_SynthesisPickerA})
    if (auto* p = dynamic_cast<SynthesisPicker*>(Trade_GetWindow(Menu_Get(menu)))) return p;
  return nullptr;
}

}  // namespace

// Walks the codes upward, which gives the increasing order, and stops at `capacity`. A recipe
// needs its learned bit, a record with a nonzero code and a match with the filter. Without an own
// character or a buffer the count is 0.
std::int32_t Win_SynthesisPicker_FillList(std::int32_t filter, std::int32_t* codes, std::int32_t capacity) {
  const OwnCharacter* own = World_GetOwnCharacter();
  if (own == nullptr || codes == nullptr) return 0;
  std::int32_t n = 0;
  for (std::int32_t code = 1; code <= kSynthesisRecipes && n < capacity; ++code) {
    if (Tbl_TestBit640(code, own->recipes) == 0) continue;
    const CompositeRecord* r = Tbl_GetCompositeRecord(code);
    if (r == nullptr || r->code == 0) continue;
    if (PickFilterHolds(filter, r->type, r->type2, r->additionalType)) codes[n++] = code;
  }
  return n;
}

std::int32_t Win_SynthesisPicker_ShownRecipes(std::int32_t* codes, std::int32_t capacity) {
  const SynthesisPicker* p = OpenPicker();
  if (p == nullptr || codes == nullptr) return 0;
  const std::int32_t n = std::min(capacity, static_cast<std::int32_t>(p->codes.size()));
  std::copy_n(p->codes.begin(), n, codes);
  return n;
}

void* Win_SynthesisPicker_Open(void* argument) {
  constexpr const char* kFrame = "Shape\\Menu\\011Frm.SHP";
  std::int32_t width = 290, height = 520;
  Menu_ShapeSize(kFrame, &width, &height);
  Win_Synthesis_Options().panelFlags = 0;
  SceneObject* w = Trade_OpenWindow<SynthesisPicker>({.x = 695, .y = 45, .width = width, .height = height, .framed = false});
  if (w == nullptr) return nullptr;
  w->shapeId = Shape_LookupName(kFrame);
  // The callback is copied out of `argument`, so the caller's struct need not outlive this call,
  // but it must be a whole SynthesisPickerClose. With null, the close button just closes the
  // picker.
  if (argument != nullptr) {
    auto* p = static_cast<SynthesisPicker*>(Trade_GetWindow(w));
    std::memcpy(&p->close, argument, sizeof p->close);
    p->hasClose = true;
  }
  return w;
}

void Win_SynthesisPicker_Close(void* picker) {
  auto* w = static_cast<SceneObject*>(picker);
  // The state is only moved forward: a window already closing, or past that, is left as it is.
  if (w != nullptr && ElementView(w).lifeState() < MenuWindow_Closing) ElementView(w).lifeState() = MenuWindow_Closing;
}

void Win_SynthesisPicker_SwitchTab(std::int32_t tab) {
  if (SynthesisPicker* p = OpenPicker()) p->ShowTab(tab == kPickTabItem ? 1 : 0);
}

int Msg_OnCraftSlots(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  OwnCharacter* own = World_GetOwnCharacter();
  // sizeof does not evaluate `own`, so its null test can follow in the same condition. The copy
  // below replaces the whole set, so a bit that is clear in the message is clear afterwards.
  if (!Net_LengthFits(payload, length, sizeof own->recipes, true) || own == nullptr) return 0;
  std::memcpy(own->recipes, payload, sizeof own->recipes);
  return 0;
}

int Msg_OnCraftNotice(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, true)) return 0;
  TradeDecoder d(payload, length, 4);
  const std::int32_t code = d.I32();
  // The code comes from the message, so it is held to 1..640 before the table is asked.
  const CompositeRecord* r = code >= 1 && code <= kSynthesisRecipes ? Tbl_GetCompositeRecord(code) : nullptr;
  const char* name = r != nullptr ? Text_GetName(r->name) : nullptr;
  if (!d.ok() || r == nullptr || r->code == 0 || name == nullptr || name[0] == '\0') return 0;
  char line[256];
  const char* format = Text_GetName(20468);
  Text_FormatSafe(line, sizeof line, format != nullptr ? format : "", {name});
  if (line[0] != '\0') Win_Chat_ShowSystemMessage(line);
  // Refilling with the picker's own filter keeps the tab, the category and, as far as the row
  // count allows, the scroll position.
  if (SynthesisPicker* p = OpenPicker()) p->Refill(p->filter);
  return 0;
}

void Win_Synthesis_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_Synthesis, &Win_Synthesis_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_SynthesisPickerA, &Win_SynthesisPicker_Open, &Win_SynthesisPicker_Close);
  Menu_SetWindowFunctions(MenuId_SynthesisPickerB, &Win_SynthesisPicker_Open, &Win_SynthesisPicker_Close);
}

namespace {
struct SynthesisRegistrar {
  SynthesisRegistrar() { Win_Synthesis_RegisterWindows(); }
};
// Its constructor registers the three menus during static initialisation, so no explicit call is
// needed before they can be opened.
const SynthesisRegistrar g_synthesisRegistrar;
}  // namespace
