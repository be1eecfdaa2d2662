// The incarnation card window, menu 109, on its four pages, and the rules popup (see
// incarnation_cards.h). Each page is its own window; a tab closes menu 109 and opens it again at
// the same place on the chosen page.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/card_table.h"
#include "client/tables/game_state.h"
#include "client/windows/trade/enhance_parts.h"
#include "client/windows/trade/incarnation_cards.h"
#include "client/windows/trade/incarnation_parts.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/tables/safe_format.h"
#include "engine/draw/draw.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs one menu window with four alternative bodies, one per page, and a centred popup that
// scrolls a long text. Opening picks the body from the shared page number; a tab press closes the
// menu, changes that number and opens it again. A button event either acts at once through
// OnButtonClick or is stored as the pressed id that OnPressed handles. Draw brings texts, lists
// and scroll bars up to date, and DrawCell fills the cells from what Draw prepared. Filters,
// selection, logs and waiting times live in the state behind Win_Incarnation_State, which outlasts
// the page windows, so each Build resets what its page must start afresh.
constexpr const char* kIncBackground = "Shape\\Menu\\itemMallMenuBG.SHP";
// The four tab ids must stay contiguous and in page order, because CommonPressed subtracts the
// first: 33 - 31 opens page 2.
constexpr std::int32_t kIncBtnClose = 4, kIncBtnCompare = 11, kIncBtnOption = 12, kIncBtnPrev = 13, kIncBtnNext = 14,
                       kIncBtnFilter = 15, kIncBtnMenu16 = 16, kIncBtnTransform = 17, kIncBtnShow = 18, kIncBtnMall = 19,
                       kIncBtnAuto = 20, kIncBtnRules = 21, kIncBtnSwap = 22, kIncBtnApply = 23, kIncBtnShowBonus = 24,
                       kIncBtnTabFirst = 31, kIncBtnTabLast = 34;
constexpr std::int32_t kIncListBonus = 1, kIncListCards = 2, kIncListLog = 3;
// Must equal the 4 columns by 3 rows of the collection grid; DrawCell and OnCell both turn a cell
// into a list place with it.
constexpr std::int32_t kIncGridPage = 12;
constexpr std::int32_t kIncTitle = 5005418, kIncThrottleText = 5005354;
constexpr std::int32_t kRulesClose = 2, kRulesPage = 13;
// The bonus lists' texts: light, as their cells are dark.
constexpr std::uint32_t kIncListColour = 1;
// The group page's two group cells (the grid draws a cell 2 pixels into its area): each spans
// its panel row from the group's name (at 53, 126 and 53, 312) to the right end of its five
// cards, which start 53, 74 into it (106, 200 and 106, 386 in the window).
constexpr std::int32_t kGroupCellX = 51, kGroupCellY = 124, kGroupCellStep = 186, kGroupCardsX = 53,
                       kGroupCardsY = 74;
// All four end in IncButtonEvent. The close, tab and mall buttons use the collection one on every
// page.
constexpr ElementCallback kIncCollectionButtons = &Win_Incarnation_CollectionButtonEvent,
                          kIncGroupButtons = &Win_Incarnation_GroupButtonEvent,
                          kIncRefineButtons = &Win_Incarnation_RefineButtonEvent,
                          kIncSwapButtons = &Win_Incarnation_SwapButtonEvent;

// IncPressedButton looks captions up here by button id. An id without a row keeps text id 0, such
// as kIncBtnPrev and kIncBtnNext; kIncBtnAuto has none either, as RefinePage::Draw sets its
// caption by state.
constexpr TradeCaption kIncarnationCaptions[] = {
    {kIncBtnTransform, 5005376}, {kIncBtnShow, 5005376}, {kIncBtnMall, 5005375},  {kIncBtnSwap, 5005374},
    {kIncBtnApply, 5005417},     {31, 5005371},       {32, 5005372},        {33, 5005373},
    {34, 5005374},
};

// Where a page switch opens the next page (the previous page's place).
struct IncarnationPlace {
  std::int32_t x = 0, y = 0;
};
// Its address is the signal as well as its content: Win_Incarnation_Open uses the place only when
// it is handed a pointer to this very object.
IncarnationPlace g_switchPlace;

// The rules popup's title and its open window.
std::int32_t g_rulesTitle = 0;

// A missing text becomes an empty string, so the result can go into a std::string or a %s without
// a null check.
const char* IncText(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

void IncDrawLog(SceneObject* o, const std::string& log, std::int32_t first, std::int32_t x, std::int32_t y,
                std::int32_t width, std::int32_t lines) {
  std::int32_t line = 0, drawn = 0;
  std::size_t at = 0;
  while (at <= log.size() && drawn < lines && !log.empty()) {
    // The last line has no '#': find then gives npos, which the min turns into the log's end. The
    // next start is then past the end and the loop stops.
    const std::size_t end = std::min(log.find('#', at), log.size());
    if (line >= first) {
      const std::string text = log.substr(at, end - at);
      Menu_DrawTextDefault(o, text.c_str(), x, y + drawn * 18, width, 18, 2, 0, 9, 2, kAlignLeft, 0);
      ++drawn;
    }
    ++line;
    at = end + 1;
  }
}

// A list that lies on its page's panel: its area draws nothing of its own.
void IncNoArea(SceneObject*, ListOptionRecord*) {}

// ---- the page windows ----

// The buttons of every page: a click stores the id as the pressed word (a picker button opens
// its list instead), a second-button click stores it and sets the page's right-click flag, the
// draw pass draws the caption.
void IncButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id);

// A two-frame button of `file` with the caption of its id, on the page's button callback.
SceneObject* IncPressedButton(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t id, const char* file,
                             ElementCallback callback) {
  const ShapeId shape = Shape_LookupName(file);
  std::int32_t textId = 0;
  for (const TradeCaption& c : kIncarnationCaptions)
    if (c.id == id) textId = c.textId;
  // Without its picture the button gets a plain 60 by 24 area and no frames, so there is still
  // something to click.
  return w.Add({.x = x, .y = y, .width = shape >= 0 ? 0 : 60, .height = shape >= 0 ? 0 : 24, .id = id, .shape = shape,
                .frames = shape >= 0 ? 2 : 0, .callback = callback, .soundId = 4, .textId = textId});
}

// The shared base of the four pages. IncButtonEvent and Win_Incarnation_RightClickFlag find a page
// by casting the window body to this type, so a new page has to derive from it to get its clicks.
struct IncarnationPage : TradeWindow {
  TradeSparkles sparkles;
  // Set by BuildCommon and read by DrawCommon, which centres the sparkles on it; while it is null
  // no sparkles are drawn.
  SceneObject* mallButton = nullptr;
  bool rightClick = false;  // the last button press came from the second mouse button
  IncarnationPage() : TradeWindow({.drag = true}) {}
  // A click on a button that acts at once (the pickers); true when it was taken.
  virtual bool OnButtonClick(WindowRef&, std::int32_t /*id*/) { return false; }
  // While the rules popup is open, Esc is the popup's; otherwise it closes the page. The page has
  // no close key of its own and its buttons take no second-button clicks: the second button does
  // nothing here.
  bool OnKey(WindowRef& w) override {
    // The popup test stands first on purpose: while the popup is open the key is not even asked
    // for here, so it is left for the popup's own OnKey.
    if (Win_RulesPopup_OpenState(0, 0) == -1 && Menu_TakeEscKey()) w.Close();
    return true;
  }

  // The rules popup lies over the page on the same plane, but scroll bars are drawn after every
  // window body there: a bar of the page that the open popup covers is left out of the frame.
  static void HideBarsUnderRules(std::initializer_list<SceneObject*> bars) {
    if (Win_RulesPopup_OpenState(0, 0) == -1) return;
    std::int32_t width = 460, height = 360;
    Menu_ShapeSize("Shape\\Menu\\userLawBG.SHP", &width, &height);
    // Works out the popup's rectangle in the same way as Win_RulesPopup_Open, and the two must
    // stay alike. A 460 by 360 popup on a 1024 by 768 screen lies at 282, 204. The popup cannot be
    // dragged, so the computed place holds while it is open.
    const std::int32_t x = (Gfx_GetScreenWidth() - width) / 2, y = (Gfx_GetScreenHeight() - height) / 2;
    for (SceneObject* bar : bars)
      if (bar != nullptr && bar->x < x + width && bar->x + 16 > x && bar->y < y + height) Obj_HideScrollThisFrame(bar);
  }

  // The choice list that drops below a page's picker button `id`: one row per (text id, value).
  static void OpenPicker(WindowRef& w, std::int32_t id, InteractionCallback pick,
                         std::initializer_list<std::pair<std::int32_t, std::int32_t>> rows) {
    // The list opens 90 pixels left of the button, under the text field beside it: the
    // collection's button at 378 gives 288, where its field is drawn. 17 down clears the 16-pixel
    // button. Without the button the window's own corner serves.
    SceneObject* b = w.Find(id);
    V38::InteractionMenu* m =
        Menu_OpenInteractionMenu(b != nullptr ? b->x - 90 : w.x(), b != nullptr ? b->y + 17 : w.y(), 80, 21, 0);
    if (m == nullptr) return;
    // The callback receives only the chosen value and no page, which is why the pickers write to
    // the shared state.
    for (const auto& [text, value] : rows) Menu_AddInteractionOption(m, IncText(text), pick, value);
  }

  // Every page's Build calls this once. It has to run before the first DrawCommon, which needs the
  // mall button and the started sparkles.
  void BuildCommon(WindowRef& w) {
    w.Add({.x = 994, .y = 40, .id = kIncBtnClose, .shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP"), .frames = 1,
           .callback = kIncCollectionButtons, .soundId = 4});
    // Left edges of the tabs, about 244 apart. Ids and text ids both count up with t, so t = 2
    // makes tab 33 with text 5005373. The tabs have no picture of their own, only an area and a
    // caption.
    const std::int32_t tabX[4] = {36, 280, 525, 770};
    for (std::int32_t t = 0; t < 4; ++t)
      w.Add({.x = tabX[t], .y = 47, .width = t == 3 ? 212 : 242, .height = 30, .id = kIncBtnTabFirst + t,
             .callback = kIncCollectionButtons, .soundId = 4, .textId = 5005371 + t});
    mallButton = IncPressedButton(w, 853, 510, kIncBtnMall, "Shape\\Menu\\Btn11_1.SHP", kIncCollectionButtons);
    sparkles.Init();
  }
  // Pages call this before their own drawing, so that frame and panel are laid down first and the
  // page's texts and pictures come after them.
  void DrawCommon(WindowRef& w, const char* frame, const char* panel) {
    SceneObject* o = w.object();
    // White: the title stands on the window's dark slate, above the tab bar.
    w.Text(IncText(kIncTitle), 0, 10, w.width(), 24, 0, 1);
    Menu_DrawShapeFile(o, frame, 26, 43, 0);
    Menu_DrawShapeFile(o, panel, 49, 90, 0);
    if (mallButton != nullptr) {
      // The centre is taken from the button's place in every frame, so the dots follow the window
      // when it is dragged. The window's rectangle then limits which of them are drawn.
      sparkles.Move(mallButton->x + 51, mallButton->y + 21);
      sparkles.Draw(o->plane, w.x(), w.y(), w.x() + w.width(), w.y() + w.height());
    }
  }
  // The words every page shares; true when the id was one of them.
  bool CommonPressed(WindowRef& w, std::int32_t id) {
    // On true the menu has been told to close, so a caller must return at once and leave the page
    // alone.
    if (id == 3 || id == kIncBtnClose) {
      Menu_Close(MenuId_IncarnationCards);
      return true;
    }
    if (id == kIncBtnMall) {
      Menu_Close(MenuId_IncarnationCards);
      Menu_Close(MenuId_Auction);
      // The button works as a switch: an open mall is closed, otherwise it is opened. The card
      // window and the auction window go in both cases.
      if (Menu_Get(MenuId_ItemMall) != nullptr)
        Menu_Close(MenuId_ItemMall);
      else
        Menu_Open(MenuId_ItemMall, nullptr);
      return true;
    }
    if (id >= kIncBtnTabFirst && id <= kIncBtnTabLast) {
      // The order matters. The place is read while this window still exists, and the page number
      // is set before Menu_Open, because the open function reads it to choose the body. Pressing
      // the tab of the current page rebuilds that page.
      g_switchPlace = {w.x(), w.y()};
      Menu_Close(MenuId_IncarnationCards);
      Win_Incarnation_State().page = id - kIncBtnTabFirst;
      Menu_Open(MenuId_IncarnationCards, &g_switchPlace);
      return true;
    }
    return false;
  }
};

// The caption as the kit draws it (black, red while hot, white while it takes no input; lower
// and half bright while pressed), the hot red over a black copy one pixel down and right: the
// tabs stand on the pale tab bar, where the red alone reads about 1.6:1.
void IncDrawCaption(SceneObject* button) {
  const char* text = Menu_GetCaption(button);
  if (text == nullptr || text[0] == 0) return;
  const bool takesInput = Obj_IsActive(button) != 0;
  const bool hot = takesInput && Menu_IsHot(button) != 0;
  // Activity is tested first, so a button that takes no input is white even under the pointer.
  const std::uint32_t colour = !takesInput ? 1u : hot ? 2u : 9u;
  const bool low = Menu_IsPressedOrInactive(button) != 0;
  // The caption is laid over the button's collision box rather than its picture, which lets the
  // tabs, having no picture, share this code.
  const std::int32_t x = button->collideX1, y = button->collideY1 + (low ? 2 : 0);
  const std::int32_t w = button->collideX2 - button->collideX1, h = button->collideY2 - button->collideY1;
  if (hot) Menu_DrawText(button, text, x + 1, y + 1, w, h, 1, 0, 9, 1, 1, 0, low ? 8 : 16);
  Menu_DrawText(button, text, x, y, w, h, 1, 0, colour, 1, 1, 0, low ? 8 : 16);
}

void IncButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id) {
  // A draw event ends here only for a button with a caption; without one it goes on to
  // Menu_StorePressedId like the other events.
  if (event == ElementEvent_Draw && Menu_GetCaption(button) != nullptr) {
    IncDrawCaption(button);
    return;
  }
  SceneObject* window = Obj_GetParent(button);
  // The page is found through the button's parent window. If the body is not one of these pages
  // the cast gives null, and the event is merely stored.
  auto* page = window != nullptr ? dynamic_cast<IncarnationPage*>(Menu_GetWindowBody(window)) : nullptr;
  if (page != nullptr && event == ElementEvent_Click) {
    WindowRef ref(window, page);
    // A click the page has taken is not stored, so OnPressed does not get it a second time.
    if (page->OnButtonClick(ref, id)) return;
  }
  // The flag is set before the id is stored, so it is already there when the pressed id is
  // handled.
  if (page != nullptr && event == ElementEvent_RightClick) page->rightClick = true;
  Menu_StorePressedId(button, event, id);
}

// The rank name with its colour code: "@<colour><name>".
std::string IncRankLine(std::int32_t rank, const std::int32_t* colours) {
  char line[128];
  // Ranks 1 to 4 pick from the caller's table, which must hold four colours; other ranks take
  // colour 1. With the table 3, 8, 4, 5, rank 3 gives "@4" followed by text 5005382. Texts are
  // numbered from rank 0, colours from rank 1.
  const std::int32_t colour = rank >= 1 && rank <= 4 ? colours[rank - 1] : 1;
  Text_FormatSafe(line, sizeof line, "@%d%s", {colour, IncText(5005379 + rank)});
  return line;
}

// ---- page 0: the collection ----

struct CollectionPage : IncarnationPage {
  TradeList bonus, grid;
  std::vector<std::int32_t> listed;  // card indexes
  // Counted from 1, as shown to the player; the grid's cell numbers count from 0.
  std::int32_t gridPage = 1, pageCount = 1;
  std::int32_t compare = 0;
  // The bonus lines as (kind, value). Draw rebuilds them each time, and DrawCell reads them by
  // row, so they must be filled before the bonus cells are painted.
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;

  void Build(WindowRef& w) override {
    IncarnationState& s = Win_Incarnation_State();
    Win_Incarnation_ClearResults(true);
    // 1 stands for every rank. The list is filled right here, so the changed flag is cleared to
    // keep the first Draw from building it again.
    s.rankFilter = 1;
    s.selected = -1;
    s.rankFilterChanged = false;
    const std::int32_t count = Tbl_CountCards();
    // The list holds indexes from 0, while the card table and the owned flags are asked by code
    // from 1. Each use adds 1, and `selected` holds the same kind of index.
    for (std::int32_t i = 0; i < count; ++i) listed.push_back(i);
    gridPage = 1;
    // The + 1 gives an empty list its page 1 and makes room for a partly filled last page: 30
    // cards give 30 / 12 + 1 = 3.
    pageCount = count / kIncGridPage + 1;
    s.listed = count;
    s.owned = State_CountOwnedCards(Win_Incarnation_OwnedBytes());
    BuildCommon(w);
    const ShapeId check = Shape_LookupName("Shape\\Menu\\checkBG.SHP");
    w.Add({.x = 704, .y = 479, .width = 16, .height = 16, .id = kIncBtnCompare, .shape = check, .frames = 1,
           .callback = kIncCollectionButtons, .soundId = 4});
    w.Add({.x = 832, .y = 479, .width = 16, .height = 16, .id = kIncBtnOption, .shape = check, .frames = 1,
           .callback = kIncCollectionButtons, .soundId = 4});
    w.Add({.x = 378, .y = 101, .width = 16, .height = 16, .id = kIncBtnFilter,
           .shape = Shape_LookupName("Shape\\Menu\\ScrollDn01.SHP"), .frames = 1, .callback = kIncCollectionButtons,
           .soundId = 4});
    IncPressedButton(w, 171, 478, kIncBtnPrev, "Shape\\Menu\\Btn09_1.SHP", kIncCollectionButtons);
    IncPressedButton(w, 293, 478, kIncBtnNext, "Shape\\Menu\\Btn10_1.SHP", kIncCollectionButtons);
    IncPressedButton(w, 579, 453, kIncBtnTransform, "Shape\\Menu\\Btn02_1.SHP", kIncCollectionButtons);
    IncPressedButton(w, 693, 96, kIncBtnShow, "Shape\\Menu\\ks06_1.SHP", kIncCollectionButtons);
    bonus.Build(w, kIncListBonus, 643, 130, 1, 12, 149, 19, 0);
    // The grid has a fixed 12 cells and no scroll bar; paging changes which cards the cells stand
    // for. The control keeps pointers to the position and record inside `grid`, so that member
    // must live as long as the control.
    w.Add({.x = 56, .y = 140, .width = 89, .height = 105, .kind = ControlKind::CellGrid, .listId = kIncListCards,
           .columns = 4, .rows = 3, .rowCount = kIncGridPage, .position = &grid.position, .outRecord = &grid.record});
    // The grid is added directly instead of through TradeList::Build, so its list id is set by
    // hand.
    grid.listId = kIncListCards;
  }

  void ApplyFilter() {
    IncarnationState& s = Win_Incarnation_State();
    // The picker only raises this flag; the work waits for the next Draw, which runs with the page
    // at hand. Without a change the list from before stays.
    if (!s.rankFilterChanged) return;
    s.rankFilterChanged = false;
    listed.clear();
    s.owned = 0;
    for (std::int32_t code = 1; code <= Tbl_CountCards(); ++code) {
      const CardCollectionRecord* c = Tbl_FindCardByCode(code);
      // A code without a record, or whose record carries another sequence number, is left out.
      if (c == nullptr || c->sequence != code) continue;
      // Filter values above 1 are the rank plus 2: filter 4 keeps rank 2, and filter 2 keeps rank
      // 0.
      if (s.rankFilter != 1 && c->rank != s.rankFilter - 2) continue;
      listed.push_back(code - 1);
      if (Win_Incarnation_OwnedFlag(code) != 0) ++s.owned;
    }
    s.listed = static_cast<std::int32_t>(listed.size());
    // Back to the first page, as the old page number may lie beyond the end of a shorter list. The
    // selected card is kept even when the filter hides it.
    gridPage = 1;
    pageCount = s.listed / kIncGridPage + 1;
  }

  void CollectEntries() {
    entries.clear();
    const IncarnationState& s = Win_Incarnation_State();
    if (s.selected < 0) return;
    const CardCollectionRecord* shown = Tbl_FindCardByCode(s.selected + 1);
    if (shown == nullptr) return;
    auto take = [&](const CardBonus* pairs, std::int32_t count, bool onlyMissing) {
      // The first zero value ends a bonus list, otherwise its 50 places do. The value is read as
      // signed 16 bits, so a stored 0xFFFF means -1.
      for (std::int32_t i = 0; i < count && pairs[i].value != 0; ++i) {
        const std::int32_t kind = pairs[i].kind, value = static_cast<std::int16_t>(pairs[i].value);
        // For the compared card only the kinds that the shown card lacks are added, so that a kind
        // is not listed twice. Kind 101 is exempt and is added even when both cards have it.
        if (onlyMissing && kind != 101 && Tbl_FindCardInSlots(kind, shown->bonuses) >= 0) continue;
        entries.emplace_back(kind, value);
      }
    };
    // The selected card's bonuses come first, then with the compare box ticked what the current
    // card has beyond them.
    take(shown->bonuses, 50, false);
    if (compare != 0)
      if (const CardCollectionRecord* current = Win_Incarnation_CurrentCard()) take(current->bonuses, 50, true);
  }

  void Draw(WindowRef& w) override {
    IncarnationState& s = Win_Incarnation_State();
    SceneObject* o = w.object();
    // Comes before anything is drawn, so the counts, the page number and the cells belong to the
    // new filter in the same frame.
    ApplyFilter();
    DrawCommon(w, "Shape\\Menu\\ks01_1.shp", "Shape\\Menu\\ks02.shp");
    char line[160];
    Text_FormatSafe(line, sizeof line, "%s %d/%d", {IncText(20035), s.owned, s.listed});
    w.Text(line, 60, 98, 200, 20, 2, 9, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit13.SHP", 288, 98, 0);
    // The sum gives the same text the picker's row shows: filter 2 reads 5005379. Filter 1 lies
    // outside that run and has its own text.
    w.Text(IncText(s.rankFilter == 1 ? 20941 : 5005377 + s.rankFilter), 290, 100, 86, 16, 2);
    Text_FormatSafe(line, sizeof line, "%d/%d", {gridPage, pageCount});
    w.Text(line, 181, 479, 100, 16, 2);
    Menu_DrawShapeFile(o, "Shape\\Menu\\ks03.shp", 429, 90, 0);
    // With nothing selected the card of code 1 is shown as a preview. The bonus list stays empty
    // then, because CollectEntries asks for a real selection.
    const CardCollectionRecord* shown = Tbl_FindCardByCode(s.selected >= 0 ? s.selected + 1 : 1);
    w.Text(Win_Incarnation_CardName(shown), 429, 100, 220, 20, 1);
    // The parts are all drawn at one point, so their order in the list decides which lies on top.
    for (const std::string& part : Win_Incarnation_PreviewParts(shown))
      Menu_DrawShapeFile(o, part.c_str(), 544, 371, 0);
    w.Text(IncText(5005385), 663, 438, 200, 16, 2, 9, kAlignLeft);
    w.Text(IncText(5005386), 724, 479, 100, 16, 2, 9, kAlignLeft);
    w.Text(IncText(5005387), 852, 479, 100, 16, 2, 9, kAlignLeft);
    if (compare != 0) Menu_DrawShapeFile(o, "Shape\\Menu\\check.SHP", 704, 479, 0);
    // The tick follows the game state and not the click, so it changes only once that state does.
    const GameState* gs = State_GetGameState();
    if (gs != nullptr && gs->own.incarnationOption != 0) Menu_DrawShapeFile(o, "Shape\\Menu\\check.SHP", 832, 479, 0);
    Trade_PaintItemCode(o, kIncarnationJade, 451, 451);
    w.Text(Trade_ItemName(kIncarnationJade), 490, 455, 90, 16, 2, 9, kAlignLeft);
    CollectEntries();
    // Row 0 carries the header and also the first entry, drawn one row lower, so n entries need n
    // rows and not n + 1. At least one row is kept for the header.
    const std::int32_t rows = std::max<std::int32_t>(1, static_cast<std::int32_t>(entries.size()));
    if (bonus.record != nullptr && bonus.record->rowCount != rows) bonus.SetRows(rows);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t value) override {
    const IncarnationState& s = Win_Incarnation_State();
    if (listId == kIncListCards) {
      // Page and cell give the place in the filtered list: cell 4 of page 3 is 2 * 12 + 4 = 28.
      // Cells past the end of the list stay empty.
      const std::int32_t at = (gridPage - 1) * kIncGridPage + value;
      if (at < 0 || at >= static_cast<std::int32_t>(listed.size())) return;
      const std::int32_t index = listed[static_cast<std::size_t>(at)];
      const CardCollectionRecord* card = Tbl_FindCardByCode(index + 1);
      Trade_PaintCardFace(cell, card, Win_Incarnation_OwnedFlag(index + 1) != 0);
      // Compared by card index and not by cell, so the mark stays on its card through paging and
      // filtering.
      if (index == s.selected) Menu_DrawShapeFile(cell, "Shape\\Menu\\KS05_7.SHP", 0, 0, 0);
      return;
    }
    if (listId != kIncListBonus || s.selected < 0) return;
    // No return after the header: row 0 goes on to draw entry 0 beneath it.
    if (value == 0) {
      const CardCollectionRecord* shown = Tbl_FindCardByCode(s.selected + 1);
      static constexpr std::int32_t kRankColours[4] = {3, 8, 4, 5};
      const std::string head = std::string(IncText(5005384)) + IncRankLine(shown != nullptr ? shown->rank : 0, kRankColours);
      Menu_DrawTextDefault(cell, head.c_str(), 0, 0, 280, 20, 2, 0, kIncListColour, 2, kAlignLeft, 0);
    }
    if (value < 0 || value >= static_cast<std::int32_t>(entries.size())) return;
    const auto [kind, v] = entries[static_cast<std::size_t>(value)];
    if (kind == 0) return;
    std::string text;
    Win_Incarnation_AppendBonusLine(text, kind, v, compare != 0 ? 1 : 0);
    // One row lower than its own cell, so each entry stands under the header line and wholly
    // inside one row of the list.
    Menu_DrawTextDefault(cell, text.c_str(), 0, 20, 280, 20, 2, 0, kIncListColour, 2, kAlignLeft, 0);
  }

  void OnCell(WindowRef&, std::int32_t listId, std::int32_t value, std::int32_t event) override {
    if (listId != kIncListCards || event != 5) return;
    // The same sum as in DrawCell, so a click picks the card that is drawn there. A click on an
    // empty cell leaves the selection as it was.
    const std::int32_t at = (gridPage - 1) * kIncGridPage + value;
    if (at >= 0 && at < static_cast<std::int32_t>(listed.size()))
      Win_Incarnation_State().selected = listed[static_cast<std::size_t>(at)];
  }

  void OnFrame(WindowRef& w) override {
    if (Menu_IsMouseInRect(w.x() + 751, w.y() + 116, 185, 220)) bonus.Wheel(w);
  }

  bool OnButtonClick(WindowRef& w, std::int32_t id) override {
    if (id != kIncBtnFilter) return false;
    // The values are those ApplyFilter understands: 1 for all, 2 to 6 for ranks 0 to 4.
    OpenPicker(w, kIncBtnFilter, &PickRankFilter,
               {{20941, 1}, {5005379, 2}, {5005380, 3}, {5005381, 4}, {5005382, 5}, {5005383, 6}});
    return true;
  }

  static void PickRankFilter(std::int32_t value) {
    Win_Incarnation_State().rankFilter = value;
    Win_Incarnation_State().rankFilterChanged = true;
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (CommonPressed(w, id)) return;
    IncarnationState& s = Win_Incarnation_State();
    switch (id) {
      // The page number stops at 1 and at pageCount; it does not wrap round.
      case kIncBtnPrev:
        if (gridPage > 1) --gridPage;
        break;
      case kIncBtnNext:
        if (gridPage < pageCount) ++gridPage;
        break;
      case kIncBtnCompare: compare = compare != 0 ? 0 : 1; break;
      case kIncBtnOption: {
        const GameState* gs = State_GetGameState();
        // Asks for the opposite of the present setting; a missing game state counts as off, so the
        // request is then for on.
        Win_Incarnation_SendOption(!(gs != nullptr && gs->own.incarnationOption != 0));
        break;
      }
      // A plain click on the picker is taken by OnButtonClick, so this is reached by other presses
      // such as the second button. There is nothing to do for them but clear the flag.
      case kIncBtnFilter:
      case kIncBtnMenu16: rightClick = false; break;
      case kIncBtnTransform: Transform(s); break;
      default: break;
    }
  }

  static void ConfirmTransform(void*, std::int32_t answer) {
    // Only answer 1 sends; any other way of ending the dialog leaves things as they are.
    if (answer == 1) Win_Incarnation_SendTransform();
  }

  static void Transform(const IncarnationState& s) {
    const CardCollectionRecord* shown = s.selected >= 0 ? Tbl_FindCardByCode(s.selected + 1) : nullptr;
    // The checks run from the card to the item: a card must be selected and owned before the
    // carried item is looked for. With no selection `shown` is null, so the owned flag is not
    // asked for code 0.
    if (shown == nullptr || Win_Incarnation_OwnedFlag(s.selected + 1) == 0) {
      Win_Chat_ShowSystemMessageId(5005482);
      return;
    }
    if (World_FindCarriedItem(1, kIncarnationJade) < 0) {
      // Static, so the text is converted on first use and then kept.
      static const std::string line = os::Big5("化身玉不足");
      Win_Chat_ShowSystemMessage(line.c_str());
      return;
    }
    // Nothing is sent yet; ConfirmTransform does that when the dialog reports its answer.
    Dlg_ShowMessage(3, 1, IncText(5005422), nullptr, &ConfirmTransform, -1);
  }
};

// ---- page 1: the groups ----

struct GroupPage : IncarnationPage {
  TradeList sums, groups;
  std::vector<std::int32_t> listed;  // group indexes
  // Bonus sums as (kind, sum) over the completed groups, one entry for each kind; RebuildTotals
  // fills them and DrawCell reads them by row.
  std::vector<std::pair<std::int32_t, std::int32_t>> totals;

  void Build(WindowRef& w) override {
    IncarnationState& s = Win_Incarnation_State();
    s.groupFilter = 1;
    s.groupFilterChanged = false;
    // Set before the grid is added further down, which takes it as its row count.
    s.groupsListed = Tbl_CountCardGroups();
    s.groupsComplete = Tbl_CountCompleteCardGroups(Win_Incarnation_OwnedBytes());
    Win_Incarnation_ClearResults(true);
    for (std::int32_t i = 0; i < s.groupsListed; ++i) listed.push_back(i);
    BuildCommon(w);
    w.Add({.x = 618, .y = 101, .width = 16, .height = 16, .id = kIncBtnMenu16,
           .shape = Shape_LookupName("Shape\\Menu\\ScrollDn01.SHP"), .frames = 1, .callback = kIncGroupButtons,
           .soundId = 4});
    sums.Build(w, kIncListBonus, 643, 130, 1, 17, 149, 19, 0);
    // Each group's cell takes its whole panel row: the name and bonus line above its cards lie
    // inside the cell they belong to.
    w.Add({.x = kGroupCellX, .y = kGroupCellY, .width = 562, .height = kGroupCellStep - 1, .kind = ControlKind::CellGrid,
           .listId = kIncListCards,
           .columns = 1, .rows = 2, .rowCount = s.groupsListed, .scrollBar = true, .position = &groups.position,
           .areaDraw = &IncNoArea, .outRecord = &groups.record});
    groups.listId = kIncListCards;
  }

  void ApplyFilter() {
    IncarnationState& s = Win_Incarnation_State();
    if (!s.groupFilterChanged) return;
    s.groupFilterChanged = false;
    listed.clear();
    s.groupsComplete = 0;
    for (std::int32_t code = 1; code <= Tbl_CountCardGroups(); ++code) {
      const bool complete = Tbl_IsCardGroupComplete(code, Win_Incarnation_OwnedBytes());
      // Filter 2 keeps the complete groups, filter 3 the incomplete ones, and 1 lets both through.
      if ((s.groupFilter == 2 && !complete) || (s.groupFilter == 3 && complete)) continue;
      listed.push_back(code - 1);
      // Counts within the filtered list, so the line above the groups reads 0 of n under filter 3
      // and n of n under filter 2.
      if (complete) ++s.groupsComplete;
    }
    s.groupsListed = static_cast<std::int32_t>(listed.size());
    // Scrolled to the top before the row count changes, so a shorter list does not start beyond
    // its end.
    groups.position = 0;
    groups.SetRows(s.groupsListed);
  }

  void RebuildTotals() {
    // Works over all groups of the table, whatever the filter shows. Two complete groups with 3
    // and 5 of the same kind give a single entry of 8. Entries stand in the order their kinds are
    // first met.
    totals.clear();
    const std::uint8_t* owned = Win_Incarnation_OwnedBytes();
    for (std::int32_t code = 1; code <= Tbl_CountCardGroups(); ++code) {
      if (!Tbl_IsCardGroupComplete(code, owned)) continue;
      const CardGroupRecord* g = Tbl_FindCardGroup(code);
      if (g == nullptr) continue;
      for (const CardBonus& b : g->bonuses) {
        if (b.value == 0) break;
        auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == b.kind; });
        if (it != totals.end())
          it->second += static_cast<std::int16_t>(b.value);
        else if (totals.size() < 50)
          totals.emplace_back(b.kind, static_cast<std::int16_t>(b.value));
      }
    }
  }

  void Draw(WindowRef& w) override {
    IncarnationState& s = Win_Incarnation_State();
    SceneObject* o = w.object();
    ApplyFilter();
    DrawCommon(w, "Shape\\Menu\\ks01_2.shp", "Shape\\Menu\\ks09.shp");
    // Fixed decorations for the two group rows on view; they stay in place while the cells between
    // them scroll.
    Menu_DrawShapeFile(o, "Shape\\Menu\\ks10_2.shp", 54, 131, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\ks10_2.shp", 54, 318, 0);
    for (const auto& [x, y] : {std::pair{65, 195}, std::pair{614, 195}, std::pair{65, 382}, std::pair{614, 382}})
      Menu_DrawShapeFile(o, "Shape\\Menu\\ks14_0.shp", x, y, 0);
    w.Text(IncText(5000487), 762, 98, 150, 20, 2);
    char line[160];
    Text_FormatSafe(line, sizeof line, "%s %d/%d", {IncText(20128), s.groupsComplete, s.groupsListed});
    w.Text(line, 60, 98, 200, 20, 2, 9, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit13.SHP", 529, 98, 0);
    w.Text(IncText(s.groupFilter == 1 ? 20941 : 5005397 + s.groupFilter), 531, 100, 86, 16, 2);
    RebuildTotals();
    // Resized only when the number of kinds changes, for example when another group becomes
    // complete.
    if (sums.record != nullptr && sums.record->rowCount != static_cast<std::int32_t>(totals.size()))
      sums.SetRows(static_cast<std::int32_t>(totals.size()));
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t value) override {
    if (listId == kIncListBonus) {
      if (value < 0 || value >= static_cast<std::int32_t>(totals.size())) return;
      std::string text;
      Win_Incarnation_AppendBonusLine(text, totals[static_cast<std::size_t>(value)].first,
                                      totals[static_cast<std::size_t>(value)].second, 0);
      Menu_DrawTextDefault(cell, text.c_str(), 0, 0, 170, 20, 2, 0, kIncListColour, 2, kAlignLeft, 0);
      return;
    }
    if (value < 0 || value >= static_cast<std::int32_t>(listed.size())) return;
    const CardGroupRecord* g = Tbl_FindCardGroup(listed[static_cast<std::size_t>(value)] + 1);
    if (g == nullptr) return;
    // The name and the bonus line stand above the row of cards, on the group's panel.
    Menu_DrawTextDefault(cell, IncText(g->name), 0, 0, 150, 54, 1, 0, 9, 2, kAlignLeft, 0);
    std::string bonusText;
    // Joins the bonuses into one comma-separated line, since a group has a single line above its
    // cards.
    for (const CardBonus& b : g->bonuses) {
      if (b.value == 0) break;
      std::string one;
      Win_Incarnation_AppendBonusLine(one, b.kind, static_cast<std::int16_t>(b.value), 0);
      if (!bonusText.empty()) bonusText += ',';
      bonusText += one;
    }
    Menu_DrawTextDefault(cell, bonusText.c_str(), 3, 41, 559, 20, 2, 0, 9, 2, kAlignLeft, 0);
    for (std::int32_t k = 0; k < 5; ++k) {
      // The first empty place ends the group, and so does an npc without a card, so later places
      // are not drawn in either case.
      if (g->cards[k] == 0) break;
      const std::int32_t code = Tbl_GetCardIndexOfNpc(g->cards[k]);
      if (code == 0) break;
      // Cards stand 100 pixels apart: the third begins at 53 + 2 * 100 = 253 in the cell. Those
      // not owned come out grey.
      Trade_PaintCardFace(cell, Tbl_FindCardByCode(code), Win_Incarnation_OwnedFlag(code) != 0,
                          kGroupCardsX + k * 100, kGroupCardsY);
    }
  }

  static void PickGroupFilter(std::int32_t value) {
    Win_Incarnation_State().groupFilter = value;
    Win_Incarnation_State().groupFilterChanged = true;
  }

  void OnFrame(WindowRef& w) override {
    if (Menu_IsMouseInRect(w.x() + 104, w.y() + 198, 520, 380)) groups.Wheel(w);
  }

  bool OnButtonClick(WindowRef& w, std::int32_t id) override {
    if (id != kIncBtnMenu16) return false;
    // The values match the tests in ApplyFilter: 1 all, 2 complete, 3 incomplete.
    OpenPicker(w, kIncBtnMenu16, &PickGroupFilter, {{20941, 1}, {5005399, 2}, {5005400, 3}});
    return true;
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (CommonPressed(w, id)) return;
    if (id == kIncBtnMenu16) rightClick = false;
  }
};

// ---- page 2: refining ----

// The refine log: 13 lines of 18 pixels from y 130, scrolled by its bar at (325, 126).
constexpr std::int32_t kIncLogPage = 13, kIncLogX = 56, kIncLogY = 130, kIncLogWidth = 265;

// Shows the refine log, the results and the material counts. The automatic refining is driven from
// this page's Draw, so here it advances only while the page is being drawn.
struct RefinePage : IncarnationPage {
  TradeList log, results;
  SceneObject* logBar = nullptr;
  // Empty until the caption has been set once. An empty optional differs from both true and false,
  // so the first Draw sets the caption whatever the state is.
  std::optional<bool> captionOn;

  void Build(WindowRef& w) override {
    IncarnationState& s = Win_Incarnation_State();
    // Both logs and the last drawn card are dropped here, so nothing from an earlier visit to this
    // page or the swap page is left to show.
    s.materialKind = 1;
    s.refineLog.clear();
    s.swapLog.clear();
    s.lastDrawn = 0;
    BuildCommon(w);
    w.Add({.x = 938, .y = 101, .width = 16, .height = 16, .id = kIncBtnRules,
           .shape = Shape_LookupName("Shape\\Menu\\005oh_11.SHP"), .frames = 1, .callback = kIncRefineButtons,
           .soundId = 4});
    IncPressedButton(w, 803, 453, kIncBtnAuto, "Shape\\Menu\\Btn02_1.SHP", kIncRefineButtons);
    w.Add({.x = 922, .y = 403, .width = 16, .height = 16, .id = kIncBtnMenu16,
           .shape = Shape_LookupName("Shape\\Menu\\ScrollDn01.SHP"), .frames = 1, .callback = kIncRefineButtons,
           .soundId = 4});
    // 345 pixels high with its arrows.
    logBar = w.Add({.x = 325, .y = 126, .kind = ControlKind::ScrollBar, .position = &log.position, .step = 1,
                    .length = 0, .page = kIncLogPage, .track = 345 - 28});
    w.Add({.x = 360, .y = 140, .width = 89, .height = 105, .kind = ControlKind::CellGrid, .listId = kIncListCards,
           .columns = 3, .rows = 3, .rowCount = kCardRefineResults, .scrollBar = true, .position = &results.position,
           .outRecord = &results.record});
    results.listId = kIncListCards;
  }

  void Draw(WindowRef& w) override {
    IncarnationState& s = Win_Incarnation_State();
    SceneObject* o = w.object();
    DrawCommon(w, "Shape\\Menu\\ks01_3.shp", "Shape\\Menu\\ks11.shp");
    w.Text(IncText(5005401), 130, 98, 150, 20, 2);
    w.Text(IncText(5005402), 442, 98, 150, 20, 2);
    w.Text(IncText(5005403), 762, 98, 150, 20, 2);
    // The bar follows the log every frame: a result that only rebuilds the log clears the
    // changed flag before the page draws, and its length must still follow.
    const std::int32_t lines = Win_Incarnation_LogLines(s.refineLog);
    if (logBar != nullptr) Obj_SetScroll(logBar, lines, log.position, kIncLogPage, 1, 0);
    // Keeps the position valid when the log shrinks, as it does when a new refine clears it. 20
    // lines allow 0 to 7; 13 or fewer allow only 0. It must come before the log is drawn from that
    // position.
    log.position = std::clamp(log.position, 0, std::max(0, lines - kIncLogPage));
    IncDrawLog(o, s.refineLog, log.position, kIncLogX, kIncLogY, kIncLogWidth, kIncLogPage);
    if (s.logChanged) s.logChanged = false;
    static constexpr const char* kMaterialShapes[4] = {"Shape\\Menu\\ks12_4.shp", "Shape\\Menu\\ks12_3.shp",
                                                       "Shape\\Menu\\ks12_2.shp", "Shape\\Menu\\ks12_1.shp"};
    for (std::int32_t k = 0; k < 4; ++k) {
      // The rows run from the highest material item down, in step with the picture table: k = 0 is
      // kCardMaterialFirst + 3 at y 133, k = 3 is kCardMaterialFirst at y 238.
      const std::int32_t item = kCardMaterialFirst + 3 - k, y = 133 + 35 * k;
      Menu_DrawShapeFile(o, kMaterialShapes[k], 698, y, 0);
      char line[128];
      Text_FormatSafe(line, sizeof line, IncText(5005404), {World_CountBagItem(item)});
      w.Text(line, 740, y + 5, 200, 16, 2, 9, kAlignLeft);
    }
    w.Text(IncText(5005405), 698, 400, 110, 16, 2, 9, kAlignLeft);
    Menu_DrawShapeFile(o, "Shape\\Menu\\Edit13.SHP", 833, 400, 0);
    // Kinds 1 to 4 read texts 5005379 to 5005382, the rows of this page's picker.
    w.Text(IncText(5005378 + s.materialKind), 813, 402, 100, 16, 2);
    // The caption is touched only when the state has changed. If the button is not found,
    // captionOn stays as it was and the next frame tries again.
    if (captionOn != s.autoRefine)
      if (SceneObject* b = w.Find(kIncBtnAuto)) {
        Menu_SetCaption(b, IncText(s.autoRefine ? 5005434 : 5005373), 1, 9);
        captionOn = s.autoRefine;
      }
    Win_Incarnation_AutoRefineTick();
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t value) override {
    if (listId != kIncListCards || value < 0 || value >= kCardRefineResults) return;
    // Results are kept as npc ids. A place whose id leads to no card is left blank.
    const std::uint32_t npc = Win_Incarnation_State().results[static_cast<std::size_t>(value)];
    const CardCollectionRecord* card = Win_Incarnation_CardOfNpc(npc);
    if (card == nullptr) return;
    // A card refined for the first time (flag exactly 1) shows as not yet taken.
    Trade_PaintCardFace(cell, card, Win_Incarnation_OwnedFlag(card->sequence) != 1);
  }

  void OnCell(WindowRef&, std::int32_t listId, std::int32_t value, std::int32_t event) override {
    // Here `selected` receives the cell number in the result grid, not a card index as on the
    // collection page. That page sets it back to -1 in its Build, so the two meanings do not mix.
    if (listId == kIncListCards && event == 5) Win_Incarnation_State().selected = value;
  }

  void OnFrame(WindowRef& w) override {
    // The log is asked first and the results only otherwise, so one turn of the wheel moves a
    // single list.
    if (logBar != nullptr && Menu_IsMouseInRect(w.x() + 31, w.y() + 65, 293, 479))
      Obj_ScrollByInput(logBar, 1);
    else if (Menu_IsMouseInRect(w.x() + 314, w.y() + 61, 536, 479))
      results.Wheel(w);
    // Repeated every frame, since hiding a bar lasts for one frame only.
    HideBarsUnderRules({logBar, results.record != nullptr ? results.record->scrollBar : nullptr});
  }

  static void PickMaterial(std::int32_t value) { Win_Incarnation_State().materialKind = value; }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (CommonPressed(w, id)) return;
    IncarnationState& s = Win_Incarnation_State();
    if (id == kIncBtnAuto) {
      const std::uint32_t now = Plat_GetTicks();
      // The difference is taken as a signed number, so the wait works across the wrap of the tick
      // counter: 5 - 0xFFFFFFF0 is 21, which is past. 0 means the button has not been used. The
      // switch then rests for 1000 ticks, and earlier presses are ignored.
      if (static_cast<std::int32_t>(now - s.refineSwitchThrottle) > 0 || s.refineSwitchThrottle == 0) {
        s.autoRefine = !s.autoRefine;
        s.refineSwitchThrottle = now + 1000;
      }
    } else if (id == kIncBtnRules || id == kIncBtnMenu16) {
      if (id == kIncBtnRules && Win_RulesPopup_OpenState(0, 0) == -1) {
        // The title goes first, because opening the popup copies it into the new window.
        Win_RulesPopup_SetTitle(5005373);
        Win_RulesPopup_Open(this, IncText(5005469));
      }
      rightClick = false;
    }
  }

  bool OnButtonClick(WindowRef& w, std::int32_t id) override {
    if (id != kIncBtnMenu16) return false;
    OpenPicker(w, kIncBtnMenu16, &PickMaterial, {{5005379, 1}, {5005380, 2}, {5005381, 3}, {5005382, 4}});
    return true;
  }
};

// ---- page 3: soul swapping ----

bool IncSwapThrottled() {
  // The swap and the apply button share this one wait, so using either holds back the other too.
  IncarnationState& s = Win_Incarnation_State();
  const std::uint32_t now = Plat_GetTicks();
  // A press at tick 5000 stores 6000; one at 6000 is refused with a message, one at 6001 goes
  // through. A refused press does not lengthen the wait.
  if (s.swapThrottle != 0 && static_cast<std::int32_t>(now - s.swapThrottle) <= 0) {
    Win_Chat_ShowSystemMessageId(kIncThrottleText);
    return true;
  }
  s.swapThrottle = now + 1000;
  // 0 is kept for "no press yet", so a sum that wraps round to 0 or 1 is moved to 2.
  if (s.swapThrottle <= 1) s.swapThrottle = 2;  // a press is remembered even at the clock's start
  return false;
}

// The swap log: lines at (690, 130) on the right panel, its bar at (951, 126).
constexpr std::int32_t kSwapLogPage = 13, kSwapLogX = 690, kSwapLogY = 130, kSwapLogWidth = 255;

// Shows the current card beside the one a swap drew, with the swap's log. Shown chooses the card
// for the middle list, and both Draw and DrawCell go through it, so the row count and the rows
// speak of the same card.
struct SwapPage : IncarnationPage {
  TradeList bonus, log, card;
  SceneObject* logBar = nullptr;
  std::int32_t showBonus = 0;

  void Build(WindowRef& w) override {
    IncarnationState& s = Win_Incarnation_State();
    // The results and both logs are emptied, but lastDrawn is not touched: if it is still set, the
    // drawn card is shown again and can still be applied.
    s.results.fill(0);
    s.resultCount = 0;
    s.refineLog.clear();
    s.swapLog.clear();
    s.materialKind = 1;
    char line[256];
    Text_FormatSafe(line, sizeof line, IncText(5005414), {Trade_ItemName(kCardSwapItem)});
    // The log starts with two lines of guidance, split by the '#' that IncDrawLog and the line
    // count go by.
    s.swapLog = std::string(IncText(5005415)) + "#" + line;
    s.logChanged = true;
    BuildCommon(w);
    w.Add({.x = 938, .y = 101, .width = 16, .height = 16, .id = kIncBtnRules,
           .shape = Shape_LookupName("Shape\\Menu\\005oh_11.SHP"), .frames = 1, .callback = kIncSwapButtons,
           .soundId = 4});
    IncPressedButton(w, 883, 417, kIncBtnSwap, "Shape\\Menu\\Btn02_1.SHP", kIncSwapButtons);
    IncPressedButton(w, 883, 463, kIncBtnApply, "Shape\\Menu\\Btn02_1.SHP", kIncSwapButtons);
    w.Add({.x = 408, .y = 474, .width = 16, .height = 16, .id = kIncBtnShowBonus,
           .shape = Shape_LookupName("Shape\\Menu\\checkBG.SHP"), .frames = 1, .callback = kIncSwapButtons,
           .soundId = 4});
    // The bonus list draws the card over its first rows and the lines 99 pixels below their
    // rows, on the page's panel.
    w.Add({.x = 483, .y = 140, .width = 149, .height = 19, .kind = ControlKind::CellGrid, .listId = kIncListBonus,
           .columns = 1, .rows = 11, .rowCount = 1, .scrollBar = true, .position = &bonus.position,
           .areaDraw = &IncNoArea, .outRecord = &bonus.record});
    bonus.listId = kIncListBonus;
    // A grid of one cell for the current card, so that it is painted by DrawCell like the others.
    w.Add({.x = 56, .y = 140, .width = 89, .height = 105, .kind = ControlKind::CellGrid, .listId = kIncListCards,
           .columns = 1, .rows = 1, .rowCount = 1, .position = &card.position, .outRecord = &card.record});
    card.listId = kIncListCards;
    // 250 pixels high with its arrows.
    logBar = w.Add({.x = 951, .y = 126, .kind = ControlKind::ScrollBar, .position = &log.position, .step = 1,
                    .length = 0, .page = kSwapLogPage, .track = 250 - 28});
  }

  void OnFrame(WindowRef& w) override {
    if (logBar != nullptr && Menu_IsMouseInRect(w.x() + 666, w.y() + 61, 536, 479))
      Obj_ScrollByInput(logBar, 1);
    else if (Menu_IsMouseInRect(w.x() + 314, w.y() + 61, 352, 479))
      bonus.Wheel(w);
    HideBarsUnderRules({logBar, bonus.record != nullptr ? bonus.record->scrollBar : nullptr});
  }

  const CardCollectionRecord* Shown() const {
    // Null without an incarnation. Otherwise the drawn card goes before the current one, and an id
    // that leads to no card falls back to the current one.
    if (!Win_Incarnation_HasIncarnation()) return nullptr;
    const IncarnationState& s = Win_Incarnation_State();
    if (s.lastDrawn != 0)
      if (const CardCollectionRecord* drawn = Win_Incarnation_CardOfNpc(s.lastDrawn)) return drawn;
    return Win_Incarnation_CurrentCard();
  }

  static std::int32_t BonusCount(const CardCollectionRecord* c) {
    // Counts up to the first zero value, 50 at most; a null card has none. DrawCell relies on it
    // to keep its index within the bonuses.
    std::int32_t n = 0;
    while (c != nullptr && n < 50 && c->bonuses[n].value != 0) ++n;
    return n;
  }

  void Draw(WindowRef& w) override {
    IncarnationState& s = Win_Incarnation_State();
    SceneObject* o = w.object();
    DrawCommon(w, "Shape\\Menu\\ks01_4.shp", "Shape\\Menu\\ks13.shp");
    w.Text(IncText(5005407), 442, 98, 150, 20, 2);
    w.Text(IncText(5005413), 762, 98, 150, 20, 2);
    // The bar follows the log every frame, as on the refine page.
    const std::int32_t lines = Win_Incarnation_LogLines(s.swapLog);
    if (logBar != nullptr) Obj_SetScroll(logBar, lines, log.position, kSwapLogPage, 1, 0);
    log.position = std::clamp(log.position, 0, std::max(0, lines - kSwapLogPage));
    IncDrawLog(o, s.swapLog, log.position, kSwapLogX, kSwapLogY, kSwapLogWidth, kSwapLogPage);
    if (s.logChanged) s.logChanged = false;
    Trade_PaintItemCode(o, kCardSwapItem, 746, 416);
    w.Text(IncText(5005416), 656, 423, 26, 16, 2, 9, kAlignLeft);
    w.Text("10", 682, 423, 30, 16, 2, 9, kAlignLeft);
    w.Text(IncText(5005412), 430, 473, 150, 16, 2, 9, kAlignLeft);
    Trade_PaintItemCode(o, kCardSwapItem, 746, 466);
    w.Text(Trade_ItemName(kCardSwapItem), 600, 467, 80, 16, 2, 9, kAlignLeft);
    char line[96];
    Text_FormatSafe(line, sizeof line, "%d", {World_CountBagItem(kCardSwapItem)});
    w.Text(line, 682, 467, 40, 16, 2, 9, kAlignLeft);
    Text_FormatSafe(line, sizeof line, "%s %d/%d", {IncText(20035), Win_Incarnation_PurpleOrBetter() ? 1 : 0, 10});
    w.Text(line, 80, 470, 200, 16, 2, 9, kAlignLeft);
    if (showBonus != 0) Menu_DrawShapeFile(o, "Shape\\Menu\\check.SHP", 408, 474, 0);
    // One row for the card itself and one for each bonus when the box is ticked: four bonuses make
    // 5 rows.
    const std::int32_t rows = showBonus != 0 ? BonusCount(Shown()) + 1 : 1;
    if (bonus.record != nullptr && bonus.record->rowCount != rows) bonus.SetRows(rows);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t value) override {
    const CardCollectionRecord* c = Shown();
    if (c == nullptr) return;
    static constexpr std::int32_t kSwapRankColours[4] = {1, 1, 4, 5};
    if (listId == kIncListCards) {
      const CardCollectionRecord* current = Win_Incarnation_CurrentCard();
      // A current card below rank 3 is not drawn, and the drawn card below is held to the same
      // limit.
      if (value != 0 || current == nullptr || current->rank < 3) return;
      Trade_PaintCardFace(cell, current, true);
      return;
    }
    if (listId != kIncListBonus) return;
    if (value == 0) {
      // The card a swap drew (else the current one): its frame, face and name, its quality below.
      if (c->rank < 3) return;
      // The picture is far taller than its 19-pixel row and covers the rows beneath. That is why
      // the texts of this list are placed 99 pixels lower than their rows.
      Trade_PaintCardFace(cell, c, true);
      // The quality name keeps its colour (pink, pale yellow, white by rank), which cannot be read
      // on the page's parchment: the line stands on a dark strip, its label white.
      // The strip is as long as the name, so it stops short of the list's scroll bar.
      const std::string quality = IncRankLine(c->rank, kSwapRankColours);
      // The measured name plus 4 pixels, at most the 250 that the text itself may take.
      const std::int32_t strip = std::min<std::int32_t>(250, Text_MeasureWidth(quality.c_str(), 2, 0) + 4);
      Menu_FillBox(cell->x - 39, cell->y + 97, cell->x + strip, cell->y + 119, cell->plane, 0x2104, kFillSolid);
      Menu_DrawTextDefault(cell, IncText(5005384), -37, 99, 37, 20, 2, 0, 1, 2, kAlignLeft, 0);
      Menu_DrawTextDefault(cell, quality.c_str(), 0, 99, 250, 20, 2, 0, 9, 2, kAlignLeft, 0);
      return;
    }
    // Row 0 is the card, so row v shows bonus v - 1. The count is checked again here, because the
    // shown card may have changed since the rows were set.
    if (showBonus == 0 || value > BonusCount(c)) return;
    std::string text;
    Win_Incarnation_AppendBonusLine(text, c->bonuses[value - 1].kind, static_cast<std::int16_t>(c->bonuses[value - 1].value), 0);
    Menu_DrawTextDefault(cell, text.c_str(), 0, 99, 250, 20, 2, 0, 9, 2, kAlignLeft, 0);
  }

  static void ConfirmSwap(void*, std::int32_t answer) {
    if (answer == 1) Win_Incarnation_SendSwap();
  }
  static void ConfirmApply(void*, std::int32_t answer) {
    if (answer == 1) Win_Incarnation_SendApply();
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (CommonPressed(w, id)) return;
    IncarnationState& s = Win_Incarnation_State();
    if (id == kIncBtnShowBonus) {
      showBonus = showBonus != 0 ? 0 : 1;
    } else if (id == kIncBtnRules || id == kIncBtnMenu16) {
      if (id == kIncBtnRules && Win_RulesPopup_OpenState(0, 0) == -1) {
        Win_RulesPopup_SetTitle(5005374);
        Win_RulesPopup_Open(this, IncText(5005470));
      }
      rightClick = false;
    } else if (id == kIncBtnSwap) {
      // The wait starts before the other checks, so even a press that ends in a complaint holds
      // back the next one.
      if (IncSwapThrottled()) return;
      if (!Win_Incarnation_PurpleOrBetter()) {
        static const std::string line = os::Big5("變身紫色品質以上才能進行換魂!");
        // Refuses when the item is not found or the bag holds fewer than kCardSwapNeed; the dialog
        // below names the same number.
        Win_Incarnation_SwapLine(line.c_str());
      } else if (World_FindCarriedItem(1, kCardSwapItem) < 0 || World_CountBagItem(kCardSwapItem) < kCardSwapNeed) {
        static const std::string line = os::Big5("材料不足請檢查");
        Win_Incarnation_SwapLine(line.c_str());
      } else {
        char text[256];
        Text_FormatSafe(text, sizeof text, IncText(5005435), {Trade_ItemName(kCardSwapItem), kCardSwapNeed});
        Dlg_ShowMessage(3, 1, text, nullptr, &ConfirmSwap, -1);
      }
    } else if (id == kIncBtnApply) {
      if (IncSwapThrottled()) return;
      // Applying needs a card that a swap has drawn; with none there is only a line in the log.
      if (s.lastDrawn != 0) {
        Dlg_ShowMessage(3, 1, IncText(5005436), nullptr, &ConfirmApply, -1);
      } else {
        static const std::string line = os::Big5("沒有化身資料!");
        Win_Incarnation_SwapLine(line.c_str());
      }
    }
  }
};

// ---- the rules popup ----

struct RulesPopup : TradeWindow {
  // The popup's own copy of the text, so the caller's string need not outlive the opening call.
  std::string body;
  std::int32_t title = 0;
  // The scroll bar writes here through a pointer, and Draw reads it as the number of the first
  // visible line.
  std::int32_t position = 0;
  SceneObject* bar = nullptr;
  RulesPopup(std::string text, std::int32_t titleId) : TradeWindow({.drag = false}), body(std::move(text)), title(titleId) {}

  void Build(WindowRef& w) override {
    // Marks the popup as open. From now on the pages leave Esc alone, hide the bars beneath and do
    // not open a second popup; OnDestroy takes the mark back.
    Win_RulesPopup_OpenState(1, 1);
    ElementView(w.object()).pressed() = 0;
    w.Add({.x = 170, .y = 315, .id = kRulesClose, .shape = Shape_LookupName("Shape\\Menu\\Btn11_1.SHP"), .frames = 2,
           .soundId = 4, .textId = 20001});
    // The length is how far the text can scroll: 20 lines give 7, and 13 or fewer give 0. The text
    // does not change while the popup is open, so setting it once is enough.
    bar = w.Add({.x = 425, .y = 72, .kind = ControlKind::ScrollBar, .position = &position, .step = 1,
                 .length = std::max(0, Menu_CountTextLines(body.c_str()) - kRulesPage), .page = kRulesPage,
                 .track = 207});
  }
  void Draw(WindowRef& w) override {
    w.Text(IncText(title), 26, 23, 412, 46, 1, 9);
    const std::int32_t lines = Menu_CountTextLines(body.c_str());
    std::string shown;
    std::size_t at = 0;
    for (std::int32_t line = 0; line < lines && at <= body.size(); ++line) {
      const std::size_t end = std::min(body.find('#', at), body.size());
      if (line >= position && line < position + kRulesPage) {
        if (!shown.empty()) shown += '#';
        shown += body.substr(at, end - at);
      }
      at = end + 1;
    }
    Menu_DrawText(w.object(), shown.c_str(), 36, 72, 384, 239, 2, 0x20000000u, 9, 2, kAlignLeft, kAlignTop, 16);
  }
  // The wheel scrolls the body wherever the pointer is.
  void OnFrame(WindowRef&) override {
    if (bar != nullptr) Obj_ScrollByInput(bar, 1);
  }
  // Esc stands for the close button: the input goes off with pressed word 2. The second button
  // is not its close key.
  bool OnKey(WindowRef& w) override {
    if (Menu_TakeEscKey()) {
      // Takes the same way out as a click on the button: OnPressed sees the id and ends the
      // window.
      ElementView(w.object()).pressed() = kRulesClose;
      Obj_SetActive(w.object(), 0);
    }
    return true;
  }
  // Closing skips the slide-out: the popup goes at once.
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kRulesClose) ElementView(w.object()).lifeState() = MenuWindow_Destroy;
  }
  // Back to -1 as the window goes, however it was closed. Without this the pages would go on
  // ignoring Esc and the rules button would open nothing.
  void OnDestroy(WindowRef&) override { Win_RulesPopup_OpenState(-1, 1); }
};

void* OpenPage(std::int32_t page, std::int32_t x, std::int32_t y) {
  std::int32_t width = 1024, height = 768;
  // The window takes the size of its background picture.
  Menu_ShapeSize(kIncBackground, &width, &height);
  const WindowLayout layout{.x = x, .y = y, .width = width, .height = height, .framed = false};
  SceneObject* w = nullptr;
  switch (page) {
    case 0: w = Trade_OpenWindow<CollectionPage>(layout); break;
    case 1: w = Trade_OpenWindow<GroupPage>(layout); break;
    case 2: w = Trade_OpenWindow<RefinePage>(layout); break;
    case 3: w = Trade_OpenWindow<SwapPage>(layout); break;
    // An unknown page number opens no window at all.
    default: return nullptr;
  }
  // The picture is put on the window once it exists; with `framed` off it is the window's whole
  // background.
  if (w != nullptr) w->shapeId = Shape_LookupName(kIncBackground);
  return w;
}

}  // namespace

// These four stand outside the unnamed namespace so that other code can name them; the handling
// itself stays in the one shared function.
void Win_Incarnation_CollectionButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id) {
  IncButtonEvent(button, event, id);
}
void Win_Incarnation_GroupButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id) {
  IncButtonEvent(button, event, id);
}
void Win_Incarnation_RefineButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id) {
  IncButtonEvent(button, event, id);
}
void Win_Incarnation_SwapButtonEvent(SceneObject* button, std::int32_t event, std::int32_t id) {
  IncButtonEvent(button, event, id);
}

void* Win_Incarnation_Open(void* point) {
  // Only a page switch hands a place; any other argument (the shortcut window's word) opens at
  // the standard place.
  std::int32_t x = 45, y = 45;
  // Only the address is compared, so an argument of another kind is not read.
  if (point == &g_switchPlace) {
    x = g_switchPlace.x;
    y = g_switchPlace.y;
  }
  return OpenPage(Win_Incarnation_State().page, x, y);
}

// The tab switch opens the menu by its id and reaches Win_Incarnation_Open through this entry, so
// it must be made before the menu is first opened.
void Win_Incarnation_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_IncarnationCards, &Win_Incarnation_Open, nullptr);
}

void Win_Incarnation_AutoRefineTick() {
  IncarnationState& s = Win_Incarnation_State();
  const std::uint32_t now = Plat_GetTicks();
  // Does nothing while automatic refining is off or the wait is still running. The signed
  // difference copes with the wrap of the tick counter, and 0 lets the first round start at once.
  if (!s.autoRefine || (s.nextAutoRefine != 0 && static_cast<std::int32_t>(now - s.nextAutoRefine) <= 0)) return;
  // The next time is fixed before anything is sent, so calls from every frame still lead to at
  // most one request per 1000 ticks.
  s.nextAutoRefine = now + 1000;
  // Kind 1 is the first material item and kind 4 is three above it.
  const std::int32_t item = kCardMaterialFirst - 1 + s.materialKind;
  if (World_FindCarriedItem(1, item) < 0 || World_CountBagItem(item) < kCardRefineNeed) {
    // When the material runs out the mode switches itself off and the log says so, instead of
    // trying again every round.
    s.autoRefine = false;
    Win_Incarnation_AppendLog(s.refineLog, Text_GetName(5005433) != nullptr ? Text_GetName(5005433) : "");
    s.logChanged = true;
    return;
  }
  // Emptied before the request, so the log holds only what this round brings.
  s.refineLog.clear();
  Win_Incarnation_SendRefine(s.materialKind);
}

void* Win_RulesPopup_Open(void* owner, const char* text) {
  // The owner is only checked for null; the popup is centred on the screen and not on its owner.
  if (owner == nullptr || text == nullptr) return nullptr;
  std::int32_t width = 460, height = 360;
  Menu_ShapeSize("Shape\\Menu\\userLawBG.SHP", &width, &height);
  const std::int32_t x = (Gfx_GetScreenWidth() - width) / 2, y = (Gfx_GetScreenHeight() - height) / 2;
  SceneObject* w = Trade_OpenWindow<RulesPopup>({.x = x, .y = y, .width = width, .height = height, .framed = false},
                                                std::string(text), g_rulesTitle);
  if (w != nullptr) w->shapeId = Shape_LookupName("Shape\\Menu\\userLawBG.SHP");
  return w;
}

// Takes effect at the next opening; a popup already open keeps the title it copied.
void Win_RulesPopup_SetTitle(std::int32_t textId) { g_rulesTitle = textId; }

// Gives -1 when no card page is open, otherwise 1 or 0 for the flag. It only reads; the pages
// clear the flag themselves in OnPressed.
std::int32_t Win_Incarnation_RightClickFlag() {
  const SceneObject* w = static_cast<const SceneObject*>(Menu_Get(MenuId_IncarnationCards));
  const auto* page = w != nullptr ? dynamic_cast<const IncarnationPage*>(Menu_GetWindowBody(w)) : nullptr;
  return page == nullptr ? -1 : page->rightClick ? 1 : 0;
}

// Reads and writes in one: with `set` 0 the value is ignored and the present state returned,
// otherwise it is stored and returned. -1 means closed, and the popup stores 1 while it is open.
std::int32_t Win_RulesPopup_OpenState(std::int32_t value, std::int32_t set) {
  std::int32_t& open = Win_Incarnation_State().rulesOpen;
  if (set != 0) open = value;
  return open;
}
