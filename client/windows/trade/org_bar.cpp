// The organisation NPC bar, menu 63 (see org_bar.h).

#include "client/windows/trade/org_bar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/widgets.h"
#include "client/net/dispatch.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/soldier_tables.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/game_state_access.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_bank.h"

namespace {

enum : std::int32_t {
  kOrgBack = 3,
  kOrgClose = 4,
  kOrgNextPage = 11,
  kOrgChoose = 12,
  kOrgChoiceA = 21,
  kOrgChoiceB = 22,
  kOrgPrevPage = 23,
};
// Pairs of control id and text id, read both when the bar's buttons are added and by
// Win_OrgBar_OnButton when it draws a label. Ids 3 and 23 share one text. An id that is not listed
// gets no label, as with the close button, which is drawn from its shape alone.
constexpr TradeCaption kOrgCaptions[] = {{3, 20392},  {23, 20392}, {11, 20664}, {12, 20665},
                                         {21, 20668}, {22, 20669}, {31, 20030}};
constexpr const char* kOrgBarShape = "Shape\\Menu\\NpcBar_1.SHP";
// Window y of the three button rows. Both pages use the same rows, so only one page may be in
// place at a time.
constexpr std::int32_t kOrgRows[] = {200, 250, 300};
constexpr std::int32_t kOrgPageOne[] = {kOrgNextPage, kOrgChoose, kOrgBack};
constexpr std::int32_t kOrgPageTwo[] = {kOrgChoiceA, kOrgChoiceB, kOrgPrevPage};
constexpr std::int32_t kOrgCardItem = 5054;

// Each request takes a fresh serial and carries a single 32-bit value as its whole payload.
void OrgSend(int code, std::uint32_t value) {
  World_SendRequestSerial(Net_NextSerial(), code, &value, sizeof value, 0);
}

// The buttons of both pages exist from Build until the window closes; turning a page only moves
// them. The close button belongs to neither page and so stays in place on both.
struct OrgBar : TradeWindow {
  void Build(WindowRef& w) override {
    for (std::size_t i = 0; i < 3; ++i)
      Trade_AddPressedButton(w, 21, kOrgRows[i], kOrgPageOne[i], kOrgCaptions, kOrgBarShape);
    // These start at 0, 0 and have no place of their own until the ShowPage call at the end of
    // Build moves them out of sight.
    for (const std::int32_t id : kOrgPageTwo) Trade_AddPressedButton(w, 0, 0, id, kOrgCaptions, kOrgBarShape);
    Trade_AddPressedButton(w, 355, 35, kOrgClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    ShowPage(w, kOrgPageTwo, kOrgPageOne);
  }
  // One page's buttons go out of sight, the other's to the three rows.
  static void ShowPage(WindowRef& w, const std::int32_t (&hide)[3], const std::int32_t (&show)[3]) {
    // Measured from the current screen size on each call, so the hidden page lands outside at any
    // resolution: a 1024 by 768 screen gives 2024, 1768.
    const std::int32_t away = Gfx_GetScreenWidth() + 1000, awayY = Gfx_GetScreenHeight() + 1000;
    for (std::size_t i = 0; i < 3; ++i) {
      if (SceneObject* b = w.Find(hide[i])) ElementView(b).setPos(away, awayY);
      if (SceneObject* b = w.Find(show[i])) ElementView(b).setPos(21, kOrgRows[i]);
    }
  }
  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    w.Text(Text_GetName(20594), 125, 12, 131, 23);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.SHP", 113, 65, 0);
    w.Text(Text_GetName(20647), 113, 65, 152, 25, 1, 1);
    w.Text(Text_GetName(20666), 57, 120, 264, 16);
    // Both lines are rebuilt from the game state at each draw, so a changed state shows without
    // reopening the bar.
    Win_OrgBar_DrawFlagsLine(o, 58, 446);
    Win_OrgBar_DrawStatusLine(o, 58, 466);
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    switch (id) {
      case kOrgBack:
      case kOrgClose:
        Menu_Close(MenuId_OrgNpcBar);
        Menu_Open(MenuId_ShopEntrance, nullptr);
        return;
      case kOrgNextPage:
        ShowPage(w, kOrgPageOne, kOrgPageTwo);
        return;
      case kOrgPrevPage:
        ShowPage(w, kOrgPageTwo, kOrgPageOne);
        return;
      case kOrgChoose:
        Menu_Close(MenuId_OrgNpcBar);
        Menu_Open(MenuId_OrgChoice, nullptr);
        return;
      case kOrgChoiceA:
      case kOrgChoiceB:
        // The choice goes out as 1 or 2, not as the control id.
        OrgSend(kMsgNpcBarChoice, id == kOrgChoiceA ? 1u : 2u);
        HoldInput(w);  // until the bar is closed (or the server makes it take input again)
        return;
      default:
        return;
    }
  }
};

const char* OrgText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

}  // namespace

// The second word of the pair is the talk object, so a non-null argument must point to at least
// two 32-bit words. Null or a zero object keeps the current talk object. The NPC id is handed back
// unchanged because the setter takes both. The request for the player's data is sent only once the
// window exists.
void* Win_OrgBar_Open(void* pair) {
  const std::int32_t object =
      pair != nullptr ? static_cast<std::int32_t>(static_cast<const std::uint32_t*>(pair)[1]) : 0;
  if (object != 0) Win_NpcShop_SetTalkNpc(object, Win_NpcShop_GetTalkNpcId());
  SceneObject* w = Trade_OpenBase2Window(std::make_unique<OrgBar>(), false);
  if (w != nullptr) OrgSend(kMsgOrgBarRequest, static_cast<std::uint32_t>(World_GetPlayerCharId()));
  return w;
}

void Win_OrgBar_DrawStatusLine(SceneObject* window, std::int32_t x, std::int32_t y) {
  const GameState* g = State_GetGameState();
  if (window == nullptr || g == nullptr) return;
  const std::uint32_t rank = g->orgRank;
  // Ranks 1 to 7 map to texts 20523 to 20529; rank 0 or anything above 7 leaves the rank part of
  // the line empty.
  const char* rankText = rank >= 1 && rank <= 7 ? OrgText(20522 + static_cast<std::int32_t>(rank)) : "";
  char line[256];
  Text_FormatSafe(line, sizeof line, OrgText(20681), {rankText, g->orgNumbers[0], g->orgNumbers[1]});
  Menu_DrawTextDefault(window, line, x, y, 300, 16, 1, 0, 9, 2, kAlignLeft, 0);
}

// Joins the names of the options whose flag is not zero. With a usable buffer the result is
// terminated from the first step on, so a missing game state or no set option gives an empty
// string.
void Win_OrgBar_OptionList(char* out, std::size_t size) {
  if (out == nullptr || size == 0) return;
  out[0] = '\0';
  const GameState* g = State_GetGameState();
  if (g == nullptr) return;
  std::size_t used = 0;
  for (std::int32_t i = 1; i <= 7; ++i) {
    if (g->orgOptions[i - 1] == 0) continue;
    // Options 1 to 6 use texts 41 to 46; the seventh lies outside that run and has its own number.
    const char* name = OrgText(i <= 6 ? 40 + i : 24451);
    const std::size_t comma = used != 0 ? 2 : 0, length = std::strlen(name);
    // The sum counts separator, name and terminator. With size 10 and two names of 4 bytes, the
    // first needs 5 and fits, the second needs 4 + 2 + 4 + 1 = 11 and ends the list, even if a
    // later name were shorter.
    if (used + comma + length + 1 > size) break;  // a name that does not fit whole is left out
    if (comma != 0) {
      // The separator is two bytes long, matching the 2 counted above; both are written or
      // neither.
      out[used++] = static_cast<char>(0xA1);
      out[used++] = 0x42;
    }
    std::memcpy(out + used, name, length);
    used += length;
    out[used] = '\0';
  }
}

void Win_OrgBar_DrawFlagsLine(SceneObject* window, std::int32_t x, std::int32_t y) {
  if (window == nullptr) return;
  char list[512];
  Win_OrgBar_OptionList(list, sizeof list);
  char line[640];
  Text_FormatSafe(line, sizeof line, OrgText(20820), {list});
  Menu_DrawTextDefault(window, line, x, y, 304, 16, 1, 0, 9, 2, kAlignLeft, 0);
}

// A click is only noted in the parent window's pressed id; nothing is sent or closed here.
void Win_OrgBar_OnButton(SceneObject* element, std::int32_t event, std::int32_t id) {
  if (element == nullptr || Obj_GetParent(element) == nullptr) return;
  if (event == ElementEvent_Click) {
    ElementView(Obj_GetParent(element)).pressed() = id;
    return;
  }
  if (event != ElementEvent_Draw) return;
  for (const TradeCaption& c : kOrgCaptions)
    if (c.id == id) Menu_DrawButtonLabel(element, 1, OrgText(c.textId));
}

// One row of the choice window, for both click and draw. The view supplies the set, the counter
// row and a pointer to the caller's selection, which a click writes and the next draw reads for
// the highlight. A set has four roles, so other rows are ignored.
void Win_OrgChoice_DrawRow(SceneObject* cell, std::int32_t event, std::int32_t row, const OrgChoiceRowView& view) {
  SceneObject* window = cell != nullptr ? Obj_GetParent(cell) : nullptr;
  const SoulSetRecord* set = window != nullptr ? Tbl_GetSoulSetRecord(view.setCode) : nullptr;
  if (set == nullptr || row < 0 || row >= 4) return;
  const SoulSetRole role = set->roles[row];
  if (event == ElementEvent_Click) {
    if (view.selectedRow != nullptr) *view.selectedRow = row;
    Obj_SetActive(window, 1);
    return;
  }
  if (event != ElementEvent_Draw) return;
  const std::int32_t x = cell->x, y = cell->y, plane = cell->plane;
  const std::int32_t width = cell->collideX2 - cell->collideX1, height = cell->collideY2 - cell->collideY1;
  if (view.selectedRow != nullptr && *view.selectedRow == row)
    Menu_FillBox(x + 3, y + 1, x + width, y + height - 2, plane, Win_Util_PulseColour());
  if (const std::int32_t shape = ItemText_GetItemShape(kOrgCardItem); shape > 0)
    Menu_QueueShape(Shape_Get(shape), 0, x + 3, y + 1, plane, 0, 0, 4095, 4095);
  // The text helpers below capture this by reference, so it must be settled before the first of
  // them is called.
  std::uint32_t colour = 1;
  if (Menu_IsCellPressed(cell) != 0) {
    colour = 5;
    ItemText_ShowCardTip(x + 17, y, height, role.tip, role.character, 0);
  }
  // A temporary record with just the item code and character filled in, enough to ask for the
  // card's name. It lives only for this call.
  CarriedItem card{};
  const auto code = static_cast<std::uint16_t>(kOrgCardItem);
  const std::uint16_t character = role.character;
  std::memcpy(card.raw + carried::kCode, &code, 2);
  std::memcpy(card.raw + carried::kCardCharacter, &character, 2);
  const char* name = World_GetItemName(&card);
  auto put = [&](const char* text, std::int32_t at, std::int32_t top) {
    Menu_DrawTextDefault(cell, text, at, top, 200, 16, 1, 0, colour, 2, kAlignLeft, 0);
  };
  // The value starts 2 pixels after the measured label, so it follows the label's length: a label
  // 40 wide at 190 puts the value at 232.
  auto labelled = [&](std::int32_t label, std::int32_t at, std::int32_t top, const char* value) {
    put(OrgText(label), at, top);
    put(value, at + 2 + Text_MeasureWidth(OrgText(label), 1, 0), top);
  };
  put(name != nullptr ? name : "", 45, 1);
  char value[32];
  const std::uint16_t* words = World_GetStateWords();
  // Counter rows are 5 words apart and the four roles take offsets 2 to 5: wordRow 3 with row 1
  // reads word 18. The last usable wordRow is 80, whose fourth role is word 405; an index outside
  // the table shows 0/50.
  const std::int32_t word = 5 * view.wordRow + 2 + row;
  std::snprintf(value, sizeof value, "%u/%u", words != nullptr && word >= 0 && word < 406 ? words[word] : 0u, 50u);
  labelled(20672, 190, 1, value);
  std::snprintf(value, sizeof value, "%u", static_cast<std::uint32_t>(role.need2));
  labelled(20670, 45, 17, value);
  std::snprintf(value, sizeof value, "%u", static_cast<std::uint32_t>(role.need));
  labelled(20671, 127, 17, value);
  std::snprintf(value, sizeof value, "%u", static_cast<std::uint32_t>(role.need3));
  labelled(20138, 190, 17, value);
}

// Undoes the input hold set after choice A or B. If the menu's window is not an OrgBar the cast
// yields null and nothing happens.
void Win_OrgBar_Reactivate() {
  SceneObject* w = Menu_Get(MenuId_OrgNpcBar);
  if (auto* bar = dynamic_cast<OrgBar*>(Trade_GetWindow(w))) bar->ReleaseInput(w);
}

void Win_OrgBar_RegisterWindows() { Menu_SetWindowFunctions(MenuId_OrgNpcBar, &Win_OrgBar_Open, nullptr); }

namespace {
struct OrgBarRegistrar {
  OrgBarRegistrar() { Win_OrgBar_RegisterWindows(); }
};
// Its constructor registers the bar during static initialisation, so the menu registry must be
// usable that early, whatever order the source files are initialised in.
const OrgBarRegistrar g_orgBarRegistrar;
}  // namespace
