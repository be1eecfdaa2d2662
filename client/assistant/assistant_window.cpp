// The assistant window (menu 55): the main window with its board, close button and five tabs,
// the current page, the process step both share, and the generic controls the pages are built
// from. The page contents are in assistant_page_builders.cpp, what the controls write in
// assistant_controls.cpp.

#include "client/assistant/assistant_window_kit.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "client/assistant/assistant_pages.h"
#include "client/assistant/assistant_window.h"
#include "client/assistant/combat.h"
#include "client/assistant/settings.h"
#include "client/assistant/trade_lists.h"
#include "client/forms/layout_windows.h"
#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/popup_list.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/shell/problem_reports.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/player_view.h"
#include "client/world/pulse.h"
#include "engine/objects/controls.h"
#include "engine/objects/hit_rects.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr std::int32_t kAssistantPlane = 396;
// Ids 11 to 15 stand for pages 1 to 5. Win_Assistant_AddTab gives them out and OnMainPressed turns
// them back into page numbers, so both must go on using this base.
constexpr std::int32_t kFirstTabId = 11;  // tab n reports 10 + n
constexpr std::size_t kHandleSlots = 64;   // the handle list: 256 bytes of handles

// Ties a check box to a bit mask in the settings word at a byte offset. The box is found by its
// handle, and its own record holds no pointer into the settings.
struct CheckBinding {
  ObjectHandle handle;
  std::size_t offset;
  std::uint32_t bit;
};
// valueWidth is the room for the value text; width is the whole box, 20 pixels more, which leaves
// space for the arrow. A label of 0 or less means no caption beside the box.
struct SelectorBinding {
  ObjectHandle handle = 0;
  std::int32_t kind = 0;
  std::size_t offset = 0;
  std::int32_t label = 0;
  std::int32_t valueWidth = 0;
  std::int32_t width = 0;
};

// Win_Assistant_Open replaces this whole record, while a change of page resets the page, edit and
// binding parts. Windows are held as handles and looked up again at each use, since a window may
// be gone by the next step.
struct AssistantWindowState {
  ObjectHandle handles[kHandleSlots] = {};
  std::size_t handleCount = 0;
  ObjectHandle main = 0;
  AssistPageState page;
  AssistEditTexts edits;
  // Win_Assistant_NewPage leaves these names alone, though it resets the page and edit state, so a
  // new page starts with the names of the last refresh.
  char nearby[10][15] = {};
  std::vector<CheckBinding> checks;
  std::deque<SelectorBinding> selectors;  // stable addresses: the pop-up list keeps one
  // The selector whose list was opened last. DrawSelectorRow gets no context argument and reads it
  // from here, so it must be set before the list is shown and dropped whenever the selectors are
  // cleared.
  const SelectorBinding* popup = nullptr;
};
AssistantWindowState g_aw;

SceneObject* MainWindow() { return Obj_FromHandle(g_aw.main); }

// The order of calls matters: the main window takes place 0, and the close button and tabs follow,
// which is why KeepMainControlsInFront(1) skips the window itself. A null object or a full list is
// passed over without a sign.
void KeepHandle(SceneObject* o) {
  if (o != nullptr && g_aw.handleCount < kHandleSlots) g_aw.handles[g_aw.handleCount++] = Obj_GetHandle(o);
}

// ---- check boxes bound to a settings word ----

const CheckBinding* CheckOf(const SceneObject* box) {
  const ObjectHandle h = Obj_GetHandle(const_cast<SceneObject*>(box));
  for (const CheckBinding& c : g_aw.checks)
    if (c.handle == h) return &c;
  return nullptr;
}

// Flips the bit in the settings and leaves the box's record as it is; DrawBoundCheck reads the
// settings again at the next draw. A box whose binding was cleared by a page change does nothing.
void ToggleBoundCheck(SceneObject* box, CheckBoxRecord*) {
  if (const CheckBinding* c = CheckOf(box)) Win_Assistant_ToggleBit(c->offset, c->bit);
}

void DrawBoundCheck(SceneObject* box, CheckBoxRecord* record) {
  const CheckBinding* c = CheckOf(box);
  if (c == nullptr || record == nullptr) return;
  // The kit's drawing reads an aligned word; the settings word is packed.
  CheckBoxRecord shown = *record;
  // The word carries this box's bit and nothing else: with bit 4 it is 4 when set and 0 when
  // clear. It lives on the stack, so the copied record that points to it must not be kept after
  // the draw call.
  std::int32_t word = Win_Assistant_BitSet(c->offset, c->bit) ? static_cast<std::int32_t>(c->bit) : 0;
  shown.value = &word;
  Menu_DrawCheckBox(box, &shown);
}

// ---- value selectors ----

SelectorBinding* SelectorOf(const SceneObject* button) {
  const ObjectHandle h = Obj_GetHandle(const_cast<SceneObject*>(button));
  for (SelectorBinding& s : g_aw.selectors)
    if (s.handle == h) return &s;
  return nullptr;
}

// The context is the binding that SelectorCallback handed to the pop-up list; the row is stored as
// the new choice.
void SelectorRowChosen(void* context, std::int32_t row) {
  const auto* s = static_cast<const SelectorBinding*>(context);
  // The pop-up may outlive its page: only a binding of the page shown now is written.
  bool live = false;
  // This compares addresses and reads nothing through s, because the binding may already have been
  // destroyed when its page was replaced. The fields of s may be touched only after a match.
  for (const SelectorBinding& b : g_aw.selectors) live = live || &b == s;
  if (!live) return;
  Win_Assistant_SelectorStore(s->kind, s->offset, row);
  // Kind 11 chooses which sell rows are listed. The rows are gathered again and the selection
  // dropped, since a row number from the old list would point at another item in the new one.
  if (s->kind == 11) {
    g_aw.page.sellFilter = row;
    Win_Assistant_RefillSell(true);
  }
}

// Draws one line of the open pop-up. The text is 6 pixels narrower than the box, matching its 3
// pixel start on the left.
void DrawSelectorRow(SceneObject* row, std::int32_t index) {
  const SelectorBinding* s = g_aw.popup;
  if (s == nullptr) return;
  const std::string text = Win_Assistant_SelectorRowText(s->kind, s->offset, index);
  Menu_DrawTextDefault(row, text.c_str(), 3, 0, s->width - 6, 12, 2, 0, 1, 0, kAlignLeft, 0);
}

void SelectorCallback(SceneObject* button, std::int32_t event, std::int32_t) {
  SelectorBinding* s = SelectorOf(button);
  if (s == nullptr) return;
  if (event == ElementEvent_Click) {
    // Set before the list is shown, because the rows are drawn through this pointer. The list
    // opens 18 pixels down, exactly at the lower edge of the box.
    g_aw.popup = s;
    Menu_ShowPopupList(button->x, button->y + 18, s->width, 12, Win_Assistant_SelectorChoices(s->kind), s,
                       &SelectorRowChosen, &DrawSelectorRow, MenuId_Assistant);
  } else if (event == ElementEvent_Draw) {
    Menu_DrawFramedBox(button->x, button->y, button->x + s->width, button->y + 18, button->plane);
    // The sell filter is shown from the page state and not from the settings, so a search, which
    // sets it to 5 in OnPagePressed, appears here at the next draw.
    const std::string text = s->offset == kAssistSellFilterField
                                 ? Win_Assistant_SelectorRowText(s->kind, s->offset, g_aw.page.sellFilter)
                                 : Win_Assistant_SelectorText(s->kind, s->offset);
    // The value sits on the kit's filled box, which is black: it is written white, as the
    // pop-up's rows are.
    Menu_DrawTextDefault(button, text.c_str(), 3, 3, s->valueWidth, 12, 2, 0, 1, 0, kAlignLeft, 0);
    Menu_DrawShapeFile(button, "Shape\\Menu\\ScrollDn01.SHP", s->valueWidth + 4, 2, 0);
    // The caption starts 5 pixels right of the box, outside the button's own width, so it adds
    // nothing to the area laid out for clicks.
    if (s->label > 0)
      Menu_DrawTextDefault(button, Text_GetName(s->label), s->width + 5, 3, 80, 14, 2, 0, 9, 0, kAlignLeft, 0);
  }
}

// Gives the listed kinds a fixed width and measures the others by their widest choice plus 6
// pixels. If the widest text measures 40, the result is 46 and the whole box becomes 66 wide.
std::int32_t SelectorValueWidth(std::int32_t kind) {
  switch (kind) {
    case 1: case 3: return 12;
    case 2: case 4: return 18;
    case 22: return 54;
    case 5: case 6: case 13: case 14: case 15: case 17: case 18: case 21: return 30;
    default: break;
  }
  std::int32_t widest = 0;
  for (std::int32_t i = 0; i < Win_Assistant_SelectorChoices(kind); ++i) {
    // The offset is passed as 0 because the selector's binding does not exist yet; a kind measured
    // here is sized without regard to its settings field.
    const std::string t = Win_Assistant_SelectorRowText(kind, 0, i);
    widest = std::max(widest, static_cast<std::int32_t>(Text_MeasureWidth(t.c_str(), 2, 0)));
  }
  return widest + 6;
}

// ---- grids ----

const char* RowName(std::int32_t list, std::int32_t row) {
  // Finds the text for one row of a name grid, with an empty string for rows past the end.
  // Negative rows are not tested here; CellCallback turns them away before it draws.
  const AssistSettings& s = Assist_Settings();
  // One buffer serves every call, so a returned name holds only until the next call and must be
  // drawn or copied first.
  static char name[16];
  auto copy = [](const char* src) {
    // The name is cut at 15 bytes and ended in the sixteenth, so a name that fills its field
    // without a closing zero still prints correctly.
    std::memcpy(name, src, 15);
    name[15] = 0;
    return name;
  };
  switch (list) {
    case kAssistListBoss: return row < 20 ? copy(s.bossNames[row]) : "";
    case kAssistListNearby: return row < 10 ? copy(g_aw.nearby[row]) : "";
    case kAssistListInvite: return row < 10 ? copy(s.inviteNames[row]) : "";
    case kAssistListFriends: {
      const char* f = World_GetFriendName(row);
      return f != nullptr ? f : "";
    }
    default: return "";
  }
}

const char* ItemName(std::int32_t item) {
  const char* t = Text_GetName(Tbl_GetItemNameId(item));
  return t != nullptr ? t : "";
}

// Draws a buy or sell row: the item name on the left, its count or mode on the right. The grid row
// is first turned into a place in the trade list through buyRows or sellRows, since a filtered
// list does not show entries at their own places.
void DrawTradeCell(SceneObject* cell, std::int32_t list, std::int32_t row) {
  const std::vector<std::int32_t>& rows = list == kAssistListBuy ? g_aw.page.buyRows : g_aw.page.sellRows;
  if (row < 0 || row >= static_cast<std::int32_t>(rows.size())) return;
  AssistTradeList& tl = list == kAssistListBuy ? Assist_BuyList() : Assist_SellList();
  const AssistTradeEntry* e = tl.Entry(rows[static_cast<std::size_t>(row)]);
  if (e == nullptr) return;
  Menu_DrawTextDefault(cell, ItemName(e->itemNumber), 1, 0, 100, 12, 2, 0, 1, 0, kAlignLeft, 0);
  char right[64];
  std::uint32_t colour = 1;
  if (list == kAssistListBuy) {
    // For the buy list value1 is the count, the same number that a click on the row loads into the
    // keep-count edit.
    std::snprintf(right, sizeof right, "%u", static_cast<unsigned>(e->value1));
  } else if (e->value1 == 0) {
    std::snprintf(right, sizeof right, "%s", Text_GetName(20933));
  } else {
    // A sell entry with value1 of 1 gets text 20934 in colour 3, and a higher value gets 20935 in
    // colour 2. A value2 other than 0 goes in front: value1 2 with value2 500 reads as text
    // 5030014, then 500, then text 20935.
    const char* mode = Text_GetName(e->value1 == 1 ? 20934 : 20935);
    colour = e->value1 == 1 ? 3 : 2;
    if (e->value2 != 0)
      std::snprintf(right, sizeof right, "%s%u%s", Text_GetName(5030014), static_cast<unsigned>(e->value2), mode);
    else
      std::snprintf(right, sizeof right, "%s", mode);
  }
  Menu_DrawTextDefault(cell, right, 1, 0, 138, 12, 2, 0, colour, 0, kAlignRight, 0);
}

// Two selections are enough for pages with two grids: nearby, friends and sell use the second, the
// other lists the first. It returns a reference because CellCallback also stores the clicked row
// through it.
std::int32_t& SelectionOf(std::int32_t list) {
  return list == kAssistListNearby || list == kAssistListFriends || list == kAssistListSell ? g_aw.page.second
                                                                                           : g_aw.page.first;
}

// Serves the cells of every grid made by Win_Assistant_AddGrid. The list id read from the cell's
// own list decides what is drawn and what a click does.
void CellCallback(SceneObject* cell, std::int32_t event, std::int32_t) {
  const std::int32_t list = Menu_GetListId(Menu_GetCellList(cell));
  const std::int32_t row = Menu_GetCellRow(cell);
  if (event == ElementEvent_Draw) {
    if (row < 0) return;
    // The highlight is filled before the text is drawn; in the other order it would cover the
    // name.
    if (SelectionOf(list) == row)
      Menu_FillBox(cell->x, cell->y, cell->x + cell->collideX2, cell->y + 12, cell->plane, Win_Util_PulseColour());
    if (list == kAssistListBuy || list == kAssistListSell) {
      DrawTradeCell(cell, list, row);
      return;
    }
    Menu_DrawTextDefault(cell, RowName(list, row), 2, 0, 94, 12, 2, 0, Menu_IsCellPressed(cell) ? 5 : 1, 0,
                         kAlignLeft, 0);
    return;
  }
  if (event != ElementEvent_Click || row < 0) return;
  if (list == kAssistListBuy) {
    if (row < static_cast<std::int32_t>(g_aw.page.buyRows.size())) {
      // Loads the entry's present count into the edit, so that the player starts from the stored
      // value. An entry that cannot be found leaves the edit as it was.
      if (const AssistTradeEntry* e = Assist_BuyList().Entry(g_aw.page.buyRows[static_cast<std::size_t>(row)]))
        std::snprintf(g_aw.edits.keepCount, sizeof g_aw.edits.keepCount, "%u", static_cast<unsigned>(e->value1));
    }
  } else if (list == kAssistListSell) {
    // The handler receives the place in the sell list, not the grid row, together with the current
    // search text.
    if (row < static_cast<std::int32_t>(g_aw.page.sellRows.size()))
      Win_Assistant_SellRowClicked(g_aw.page.sellRows[static_cast<std::size_t>(row)], Win_Assistant_SellListFilter());
  }
  // The row is stored even when it lies past the filled rows, so code that uses a buy or sell
  // selection must first compare it with the number of rows.
  SelectionOf(list) = row;
}

// ---- captioned buttons ----

// The kit writes a caption black, and red under the pointer; the pages' ground is pale, on which
// that red reads at 1.7:1. A tab or text button under the pointer therefore lays a dark face
// under its caption first, dark enough for the dimmed red of a pressed caption too. The text
// buttons carry the four frame pieces besides.
constexpr std::uint32_t kHotFace = 0x10A4;  // RGB565 of (16, 20, 32)

// Fills the button's rectangle less the insets, and only while the pointer is on it. The lower
// inset is separate so that a tab can leave more of its bottom edge uncovered.
void DrawHotFace(SceneObject* button, std::int32_t inset, std::int32_t bottomInset) {
  if (!Menu_IsHot(button)) return;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  Menu_GetRect(button, &x, &y, &w, &h);
  Menu_FillBox(x + inset, y + inset, x + w - inset, y + h - bottomInset, button->plane, kHotFace, kFillSolid);
}

void TabCallback(SceneObject* tab, std::int32_t event, std::int32_t id) {
  // The chosen tab's underline (the board's last rows under it) stays in sight.
  if (event == ElementEvent_Draw) DrawHotFace(tab, 2, 5);
  // Runs after the dark face is drawn and for every event, not just presses: the kit's own
  // handling must still see the draw event.
  Menu_StorePressedId(tab, event, id);
}

void TextButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    DrawHotFace(button, 1, 1);
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    Menu_GetRect(button, &x, &y, &w, &h);
    Menu_DrawFrameCorners(x, y, x + w, y + h, button->plane);
  }
  Menu_StorePressedId(button, event, id);
}

// ---- the main window ----

void DrawMain(SceneObject* main) {
  Menu_DrawText(main, Text_GetName(20877), 143, 6, 190, 30, 1, 0, 9, 0, kAlignCentre, 4, 16);
  const std::int32_t n = g_aw.page.number;
  // The board picture depends on the page number, so page 3 draws boardSel3.SHP. With no live page
  // or a number outside 1 to 5 it is left out, and no file name is built from a bad number.
  if (n >= 1 && n <= 5 && Win_Assistant_CurrentPage() != nullptr) {
    char board[48];
    std::snprintf(board, sizeof board, "Shape\\Menu\\boardSel%d.SHP", n);
    Menu_DrawShapeFile(main, board, 26, 43, 0);
  }
}

void OnMainPressed(SceneObject*, std::int32_t id) {
  if (id == kAssistCloseId) Menu_Close(MenuId_Assistant);
  // Turns a tab id back into a page number: id 13 gives 13 - 11 + 1 = 3. Other ids fall through
  // without effect.
  if (id >= kFirstTabId && id < kFirstTabId + 5) Win_Assistant_ShowPage(id - kFirstTabId + 1);
}

// One handler serves all five pages, so the selections and edits it reads mean whatever the page
// now shown has put in them.
void OnPagePressed(SceneObject* page, std::int32_t id) {
  AssistSettings& s = Assist_Settings();
  switch (id) {
    case kAssistHuntPointId:
      if (g_aw.page.number != 1) break;
      // With bit 0 of runFlags set, the player's present map and position become the hunt point;
      // with it clear the point is wiped to zeros. If the player's object cannot be found, the map
      // id is still stored and the position becomes 0, 0.
      if (s.runFlags & 0x1u) {
        SceneObject* own = Obj_FromHandle(World_GetPlayerHandle());
        s.huntMapId = static_cast<std::uint16_t>(World_GetPlayerCityId());
        s.huntX = own != nullptr ? own->x : 0;
        s.huntY = own != nullptr ? own->y : 0;
      } else {
        s.huntMapId = 0;
        s.huntX = s.huntY = 0;
      }
      break;
    case kAssistCloseId: Menu_Close(MenuId_Assistant); return;
    case kAssistAddBossId:
      // The edit is emptied only when the name was accepted, so a refused name stays in place for
      // the player to correct.
      if (Win_Assistant_AddNameToList(g_aw.edits.name)) g_aw.edits.name[0] = 0;
      break;
    case kAssistRemoveBossId:
      if (g_aw.page.first >= 0) Win_Assistant_RemoveBossName(g_aw.page.first);
      break;
    case kAssistAddNearbyId:
      // The selection indexes the array of ten names directly, so both bounds are tested here.
      if (g_aw.page.second >= 0 && g_aw.page.second < 10) Win_Assistant_AddNameToList(g_aw.nearby[g_aw.page.second]);
      break;
    case kAssistRefreshNearbyId: Win_Assistant_RefreshNearby(); break;
    case kAssistSearchId:
      // An empty search leaves the list and the filter unchanged. Otherwise filter 5 is chosen,
      // which lists by the typed text, and the current selection number is kept.
      if (g_aw.edits.search[0] != 0) {
        g_aw.page.sellFilter = 5;
        Win_Assistant_RefillSell(false);
      }
      break;
    case kAssistSellMode0Id:
    case kAssistSellMode0Id + 1:
    case kAssistSellMode0Id + 2: {
      const std::int32_t sel = g_aw.page.second;
      // The selection may be -1 or lie past a list that has since become shorter, so it is checked
      // before it indexes sellRows. The mode is the button's distance from the first id:
      // kAssistSellMode0Id + 2 gives mode 2.
      if (sel >= 0 && sel < static_cast<std::int32_t>(g_aw.page.sellRows.size()))
        Win_Assistant_SetSellMode(g_aw.page.sellRows[static_cast<std::size_t>(sel)], id - kAssistSellMode0Id);
      // Search results stay as they are after a mode change. Under filter 0 the list is gathered
      // again with the selection kept, and under the remaining filters the selection is dropped.
      if (g_aw.page.sellFilter != 5) Win_Assistant_RefillSell(g_aw.page.sellFilter != 0);
      break;
    }
    case kAssistAddInviteId:
      if (Win_Assistant_AddInviteName(g_aw.edits.inviteName)) g_aw.edits.inviteName[0] = 0;
      break;
    case kAssistRemoveInviteId:
      if (g_aw.page.first >= 0) Win_Assistant_RemoveInviteName(g_aw.page.first);
      break;
    case kAssistAddFriendId:
      if (g_aw.page.second >= 0) {
        const char* f = World_GetFriendName(g_aw.page.second);
        if (f != nullptr) Win_Assistant_AddInviteName(f);
      }
      break;
    case kAssistAskFriendsId: Win_Assistant_AskFriendList(); break;
    case kAssistSaveId: Win_Assistant_Save(); break;
    case kAssistSoldierFilterId: {
      char line[128];
      // The work is done by the last argument: Assist_ReleaseWeakSoldiers runs here and its result
      // fills the %d of the message, which says that the manual filtering is finished and how many
      // soldiers were discarded.
      std::snprintf(line, sizeof line, os::Big5("手動篩選完成，已丟棄 %d 個小兵").c_str(), Assist_ReleaseWeakSoldiers());
      Win_Chat_ShowSystemMessage(line);
      break;
    }
    default: break;
  }
  (void)page;
}

// The number edits' write-back while the page is shown.
void WriteBackEdits() {
  AssistEditTexts& e = g_aw.edits;
  const std::int32_t page = g_aw.page.number;
  // An edit is written back only once its changed flag is up. With once set the flag is lowered
  // after the write, so a value goes out once per change; without it the write repeats on each
  // later step while the flag stays up.
  auto back = [&](std::int32_t id, char* text, std::size_t size, bool& changed, bool once) {
    if (!changed) return;
    // Turns the selected buy row into its place in the buy list: with first at 2 and buyRows of 4,
    // 7, 9 the place is 9. Without a valid selection the place passed on is 0.
    const std::int32_t buyPlace =
        g_aw.page.first >= 0 && g_aw.page.first < static_cast<std::int32_t>(g_aw.page.buyRows.size())
            ? g_aw.page.buyRows[static_cast<std::size_t>(g_aw.page.first)]
            : 0;
    Win_Assistant_WriteBackEdit(page, id, text, size, buyPlace);
    if (once) changed = false;
  };
  switch (page) {
    case 1: back(kAssistWantedLineEdit, e.wantedLine, sizeof e.wantedLine, e.changed[kAssistWantedLineEdit], false); break;
    case 3:
      back(kAssistBagReserveEdit, e.bagReserve, sizeof e.bagReserve, e.changed[kAssistBagReserveEdit], false);
      // The keep count belongs to the selected buy row. It is written once and its flag lowered,
      // so that choosing another row does not write the same text to that one as well.
      back(kAssistKeepCountEdit, e.keepCount, sizeof e.keepCount, e.changed[kAssistKeepCountEdit], true);
      back(kAssistValue67Edit, e.value67, sizeof e.value67, e.changed[kAssistValue67Edit], true);
      break;
    case 4:
      // The eight threshold edits have consecutive ids, and the same id indexes the changed flags,
      // so ids, texts and flags must stay in step.
      for (std::int32_t i = 0; i < 8; ++i)
        back(kAssistFirstThresholdEdit + i, e.thresholds[i], sizeof e.thresholds[i],
             e.changed[kAssistFirstThresholdEdit + i], false);
      break;
    case 5:
      back(kAssistValue1258Edit, e.value1258, sizeof e.value1258, e.changed[kAssistValue1258Edit], false);
      break;
    default: break;
  }
}

// Runs as the main window's destroy step. With main at 0 Win_Assistant_CurrentPage returns null,
// and controls left on a page still closing find no binding and do nothing.
void EndMain(SceneObject*) {
  g_aw.main = 0;
  g_aw.page = AssistPageState{};
  g_aw.checks.clear();
  g_aw.selectors.clear();
  g_aw.popup = nullptr;
}

}  // namespace

// ---- the kit the page builders use ----

AssistPageState& Win_Assistant_Page() { return g_aw.page; }
AssistEditTexts& Win_Assistant_Edits() { return g_aw.edits; }
char (*Win_Assistant_NearbyNames())[15] { return g_aw.nearby; }

// Makes a check box that works on a settings bit. The kit gets no value pointer; the toggle and
// draw functions set below reach the settings through the binding instead.
SceneObject* Win_Assistant_AddCheck(std::int32_t x, std::int32_t y, SceneObject* parent, std::size_t offset,
                                    std::uint32_t bit, std::int32_t label, std::int32_t* outWidth) {
  std::int32_t width = 0;
  SceneObject* box =
      Menu_CreateCheckBox(x, y, parent, 0, nullptr, nullptr, static_cast<std::int32_t>(bit), label, 1, 0, &width);
  if (outWidth) *outWidth = width;
  if (box == nullptr) return nullptr;
  if (CheckBoxRecord* r = Menu_GetCheckBox(box)) {
    r->toggle = &ToggleBoundCheck;
    r->draw = &DrawBoundCheck;
  }
  // The binding is what makes the box work: without it both callbacks return early, so the box
  // would neither draw nor toggle.
  g_aw.checks.push_back({Obj_GetHandle(box), offset, bit});
  return box;
}

// Makes a selector and records its binding. The width reported through outWidth covers box and
// caption, and it is set even if the button cannot be created.
SceneObject* Win_Assistant_AddSelector(std::int32_t kind, std::int32_t x, std::int32_t y, SceneObject* parent,
                                       std::size_t offset, std::int32_t label, std::int32_t* outWidth) {
  SelectorBinding s;
  s.kind = kind;
  s.offset = offset;
  s.label = label;
  s.valueWidth = SelectorValueWidth(kind);
  s.width = s.valueWidth + 20;
  ControlDesc d;
  d.x = x;
  // The box starts 3 pixels above y and its text is drawn 3 pixels down, so the value lines up
  // with other text that the page places at y.
  d.y = y - 3;
  d.width = s.width;
  d.height = 18;
  d.soundId = 4;
  SceneObject* button = Menu_CreateButton(parent, d, &SelectorCallback);
  const char* labelText = label > 0 ? Text_GetName(label) : nullptr;
  // The 25 is the 20 pixels of the arrow part plus the 5 pixel gap before the caption: a value
  // width of 30 and a caption of 40 give 95.
  if (outWidth)
    *outWidth = labelText != nullptr ? s.valueWidth + static_cast<std::int32_t>(Text_MeasureWidth(labelText, 2, 0)) + 25
                                     : s.valueWidth + 20;
  if (button == nullptr) return nullptr;
  // The handle must be set before the copy goes into the list, as SelectorOf finds the entry by
  // it.
  s.handle = Obj_GetHandle(button);
  g_aw.selectors.push_back(s);
  return button;
}

SceneObject* Win_Assistant_AddLabel(SceneObject* parent, std::int32_t x, std::int32_t y, std::int32_t textId,
                                    std::int32_t* outWidth) {
  TextLabelRecord t;
  t.owner = parent;
  t.x = x;
  t.y = y;
  t.id = textId;
  t.text = Text_GetName(textId);
  t.font = 1;
  t.colour = 9;
  std::int32_t width = 0;
  // The kit writes the label's width into this local variable during the call below; a label that
  // could not be made reports 0.
  t.outWidth = &width;
  SceneObject* label = Menu_AddTextLabel(t);
  if (outWidth) *outWidth = label != nullptr ? width : 0;
  // A label takes no click, but a disabled element keeps its hit box and hands a click on it to
  // the page: its box (the font's full height, taller than its strokes) would swallow the clicks
  // meant for the selector or grid placed just below it.
  if (label != nullptr) label->collideX1 = label->collideY1 = label->collideX2 = label->collideY2 = 0;
  return label;
}

SceneObject* Win_Assistant_AddTextButton(SceneObject* parent, std::int32_t x, std::int32_t y, std::int32_t id,
                                         std::int32_t textId, std::int32_t* outWidth) {
  const char* text = Text_GetName(textId);
  // The button is 12 pixels wider than its caption. A missing text is measured as empty, which
  // leaves a button 12 pixels wide.
  const std::int32_t width = static_cast<std::int32_t>(Text_MeasureWidth(text != nullptr ? text : "", 1, 0)) + 12;
  ControlDesc d;
  d.x = x;
  d.y = y - 3;
  d.width = width;
  d.height = 18;
  d.id = id;
  d.soundId = 4;
  d.textId = textId;
  if (outWidth) *outWidth = width;
  return Menu_CreateButton(parent, d, &TextButtonCallback);
}

// The edit joins the current page's edit group, so Win_Assistant_NewPage must have run first;
// before that the group belongs to an older page or does not exist.
SceneObject* Win_Assistant_AddEdit(SceneObject* parent, std::int32_t x, std::int32_t y, std::int32_t id,
                                   std::int32_t characters, char* buffer, std::int32_t* outWidth) {
  std::int32_t width = 0;
  SceneObject* box =
      Menu_AddFramedEditBox(parent, x, y, g_aw.page.group, id, 1, characters, buffer, nullptr, &width);
  if (outWidth) *outWidth = width;
  return box;
}

// The cells are 12 pixels high, which is also the height of the highlight that CellCallback fills.
// The list id passed here is the one that callback later reads back.
ListOptionRecord* Win_Assistant_AddGrid(SceneObject* parent, std::int32_t x, std::int32_t y, std::int32_t list,
                                        std::int32_t columns, std::int32_t cellWidth, std::int32_t rowCount,
                                        std::int32_t* outWidth, std::int32_t* outHeight) {
  return Menu_AddCellGrid(parent, 1, nullptr, x, y, columns, 5, rowCount, list, cellWidth, 12, &CellCallback, nullptr,
                          outWidth, outHeight);
}

void Win_Assistant_RefillSell(bool clearSelection) {
  AssistPageState& p = g_aw.page;
  // Room is made for the whole sell list, the most that can pass the filter, and cut back
  // afterwards: with 30 entries of which 4 match, 30 places shrink to 4. A negative count is taken
  // as 0.
  p.sellRows.assign(static_cast<std::size_t>(std::max(Assist_SellList().Count(), 0)), 0);
  const std::int32_t n = Win_Assistant_SellRows(p.sellFilter, g_aw.edits.search, p.sellRows.data(),
                                                static_cast<std::int32_t>(p.sellRows.size()));
  p.sellRows.resize(static_cast<std::size_t>(n));
  // The grid exists only on the page that built it; elsewhere the rows are gathered but nothing is
  // redrawn.
  if (p.sellGrid != nullptr) Menu_SetListRows(p.sellGrid, n, nullptr, nullptr, nullptr);
  if (clearSelection) p.second = -1;
}

void Win_Assistant_RefreshNearby() {
  // Clearing first leaves empty names in the slots that the new search does not fill, so no old
  // name stays in the grid.
  std::memset(g_aw.nearby, 0, sizeof g_aw.nearby);
  Assist_ListNearbyMonsterNames(&g_aw.nearby[0][0], 10, 15);
}

namespace {
// The main window, its close button and its tabs (from the list's place `from` on) are moved to
// the front of their plane, in order, up to the first handle that no longer resolves.
void KeepMainControlsInFront(std::size_t from) {
  // Each control is raised above the one before it, which keeps their order among themselves. A
  // handle that does not resolve ends the walk, so later entries are not raised either.
  for (std::size_t i = from; i < g_aw.handleCount; ++i) {
    SceneObject* o = Obj_FromHandle(g_aw.handles[i]);
    if (g_aw.handles[i] == 0 || o == nullptr) break;
    Obj_BringToFront(o);
  }
}
}  // namespace

// Starts a page and must come before any control is added to it, since the bindings and the edit
// group are renewed here. The builders then add their controls to the returned window.
SceneObject* Win_Assistant_NewPage(SceneObject* main, std::int32_t number, EditKeyCallback keys) {
  KeepMainControlsInFront(0);
  SceneObject* page = Menu_CreateWindow(Menu_GetX(main), Menu_GetY(main), main->plane, &Layout_WindowProc);
  // This return comes before the resets, so a failed creation leaves the recorded state of the
  // previous page untouched.
  if (page == nullptr) return nullptr;
  g_aw.checks.clear();
  g_aw.selectors.clear();
  g_aw.popup = nullptr;
  g_aw.page = AssistPageState{};
  // Discards typed text together with its changed flags; otherwise the first write-back of the new
  // page could store values left over from the old one.
  g_aw.edits = AssistEditTexts{};
  g_aw.page.number = number;
  g_aw.page.handle = Obj_GetHandle(page);
  // The group is made after the page state is reset, because the reset would wipe its pointer, and
  // before any edit is added. The page is then made its owner.
  g_aw.page.group = Menu_CreateEditGroup(0, keys);
  Menu_SetUiRecordOwner(g_aw.page.group, page);
  return page;
}

// Completes a page after its controls are built. The number must be 1 to 5, as it indexes the
// class names without a check; Win_Assistant_ShowPage tests the range for page changes.
void Win_Assistant_FinishPage(SceneObject* page, std::int32_t number) {
  static const char* const kClasses[] = {"CLASSID_GAMEASSISTANTPAGE1", "CLASSID_GAMEASSISTANTPAGE2",
                                         "CLASSID_GAMEASSISTANTPAGE3", "CLASSID_GAMEASSISTANTPAGE4",
                                         "CLASSID_GAMEASSISTANTPAGE5"};
  ResEdit_CreateWindow(kClasses[number - 1], page);
  if (Layout_FindWindow(page) == nullptr) {
    // Without its layout class the page keeps what its code built, run by the page step itself.
    Dbg_Log("assistant: layout class %s missing; page %d shows its own controls only\n", kClasses[number - 1], number);
    page->callback = &CB_GA_Menu;
  }
  // The page came in front of the close button and the tabs; they go back on top so they still
  // take clicks (the main window itself stays behind the page).
  KeepMainControlsInFront(1);
}

// ---- menu 55 ----

SceneObject* Win_Assistant_CurrentPage() {
  if (g_aw.main == 0) return nullptr;
  return Obj_FromHandle(g_aw.page.handle);
}

std::int32_t Win_Assistant_PageNumber() { return Win_Assistant_CurrentPage() != nullptr ? g_aw.page.number : 0; }

// The old page is closed before the builder runs, because the builder replaces the recorded page
// handle and the old page could then no longer be found. Choosing the tab of the page already
// shown closes and rebuilds it.
void Win_Assistant_ShowPage(std::int32_t number) {
  SceneObject* main = MainWindow();
  if (main == nullptr || number < 1 || number > 5) return;
  // The old page slides out on its own; its layout entry goes with it (the layout's destroy step).
  if (SceneObject* old = Win_Assistant_CurrentPage()) Menu_DefaultClose(old);
  static SceneObject* (*const kBuilders[])(SceneObject*) = {&Win_Assistant_BuildPage1, &Win_Assistant_BuildPage2,
                                                           &Win_Assistant_BuildPage3, &Win_Assistant_BuildPage4,
                                                           &Win_Assistant_BuildPage5};
  kBuilders[number - 1](main);
}

void* Win_Assistant_Open(void*) {
  // Wipes what an earlier opening left, including the handle list, whose places must be counted
  // from 0 again.
  g_aw = AssistantWindowState{};
  SceneObject* main = Menu_CreateWindow(540, 45, kAssistantPlane, &CB_GA_Menu);
  if (main == nullptr) return nullptr;
  // Recorded before the first page is built: Win_Assistant_CurrentPage answers null as long as
  // this is 0.
  g_aw.main = Obj_GetHandle(main);
  KeepHandle(main);
  main->shapeId = main->firstShapeId = Shape_FindByName("Shape\\Menu\\boardBG.SHP");
  Obj_FitHitRectToShape(main, 0, 0);
  ElementView(main).lifeState() = MenuWindow_Opening;
  Menu_SetDestroyStep(main, &EndMain);
  // The first page is built while the handle list holds only the main window. The close button and
  // tabs are created after it, so they do not need to be raised above it here.
  Win_Assistant_BuildPage1(main);
  KeepHandle(Menu_AddCloseButton(main, 99, &Menu_StorePressedId));
  struct Tab {
    std::int32_t x, label, width;
    SceneObject* (*build)(SceneObject*);
  };
  // Each tab begins where the one before it ends: 29 + 90 = 119, 119 + 79 = 198, and so on to 356.
  // A changed width therefore moves the x of the tabs after it.
  static constexpr Tab kTabs[] = {{29, 20878, 90, &Win_Assistant_BuildPage1},
                                  {119, 20888, 79, &Win_Assistant_BuildPage2},
                                  {198, 20879, 79, &Win_Assistant_BuildPage3},
                                  {277, 20892, 79, &Win_Assistant_BuildPage4},
                                  {356, 21488, 93, &Win_Assistant_BuildPage5}};
  for (const Tab& t : kTabs) KeepHandle(Win_Assistant_AddTab(main, t.x, 44, 0, t.label, t.width, t.build));
  return main;
}

SceneObject* Win_Assistant_AddTab(SceneObject* main, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t label,
                                  std::int32_t width, SceneObject* (*build)(SceneObject*)) {
  static SceneObject* (*const kBuilders[])(SceneObject*) = {&Win_Assistant_BuildPage1, &Win_Assistant_BuildPage2,
                                                           &Win_Assistant_BuildPage3, &Win_Assistant_BuildPage4,
                                                           &Win_Assistant_BuildPage5};
  // A tab reports 10 + its page number; the main window builds that page when it is pressed.
  std::int32_t page = 0;
  // The tab's page number comes from the place of its builder in the table, so this table must
  // keep the order of the one in Win_Assistant_ShowPage. An unknown builder leaves 0 and no tab is
  // made.
  for (std::int32_t i = 0; i < 5; ++i)
    if (kBuilders[i] == build) page = i + 1;
  if (page == 0) return nullptr;
  ControlDesc tab;
  tab.x = x;
  tab.y = y;
  tab.width = width;
  tab.height = 30;
  // Page 4 gets 11 + 4 - 1 = 14, which OnMainPressed turns back into 4.
  tab.id = kFirstTabId + page - 1;
  tab.soundId = 4;
  tab.textId = label;
  return Menu_CreateButton(main, tab, &TabCallback);
}

// Returns the text typed in the search edit, not the number of the chosen sell filter.
const char* Win_Assistant_SellListFilter() { return g_aw.edits.search; }

// The page is a window of its own and has to be closed separately. It is found only while
// g_aw.main is still set, that is, before EndMain has run.
void Win_Assistant_Close(void* window) {
  Menu_DefaultClose(window);
  if (SceneObject* page = Win_Assistant_CurrentPage()) Menu_DefaultClose(page);
}

void Win_Assistant_Register() { Menu_SetWindowFunctions(MenuId_Assistant, &Win_Assistant_Open, &Win_Assistant_Close); }

// The step of the main window, and of any page that runs without its layout class. A flags value
// of -1 asks for drawing alone; other values run input, position and edit write-back.
void CB_GA_Menu(SceneObject* window, std::int32_t flags) {
  if (window == nullptr) return;
  SceneObject* main = MainWindow();
  const bool isMain = window == main;
  if (flags == -1) {
    if (isMain) DrawMain(window);
    return;
  }
  // A page sits on the main window's corner; its controls are placed from there.
  if (!isMain && main != nullptr) Menu_SetPos(window, Menu_GetX(main), Menu_GetY(main));
  if (isMain) {
    // Only the main window follows the pointer and is kept within bounds; a page copies its
    // position above and so moves along with it.
    Menu_TrackPress(window);
    Hud_ClampWindowPos(window);
  }
  // Without a connection the window is switched off and its controls are not run, so no press is
  // handled and no edit is written back.
  if (!Net_IsConnected()) {
    Obj_SetActive(window, 0);
    return;
  }
  static const WindowOps kMainOps{.onPressed = &OnMainPressed, .onKey = [](SceneObject*) {}};
  static const WindowOps kPageOps{.onPressed = &OnPagePressed, .onKey = [](SceneObject*) {}};
  // A replaced page may still run while it closes. It must not write back, since the edit texts
  // and page number already belong to the new page.
  const bool isCurrentPage = !isMain && Obj_GetHandle(window) == g_aw.page.handle;
  const std::int32_t state = Menu_RunWindow(window, flags, isMain ? kMainOps : kPageOps);
  // Controls run first and the edits are written afterwards, so a row chosen in this step is the
  // one a changed keep count goes to. While the window opens or closes nothing is written.
  if (isCurrentPage && state == MenuWindow_Active) {
    if (Obj_IsActive(window) && g_aw.page.group != nullptr) Menu_SetActiveEditGroup(g_aw.page.group);
    WriteBackEdits();
  }
}

void Win_Assistant_AskFriendList() {
  std::uint8_t p[4];
  // The message body is the player's character id as four bytes, lowest first, whatever the byte
  // order of the machine.
  StoreLe32(p, static_cast<std::uint32_t>(World_GetPlayerCharId()));
  Net_SendMessage(0, Net_NextSerial(), kMsgAskFriendList, p, sizeof p, 0);
}

bool Win_Assistant_Save() {
  // The result is kept because it picks the message, saved or failed, and is also handed back to
  // the caller.
  const bool saved = Assist_SaveOwnProfile();
  // The player learns when the profile could not be written instead of reading a success.
  Win_Chat_ShowSystemMessage(os::Big5(saved ? "保存內掛配置成功！" : "保存內掛配置失敗！").c_str());
  return saved;
}
