// Menus 61 and 62: the player and ranking lists and the history-battle board (see boards.h).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/tables/set_tables.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/stage_table.h"
#include "client/windows/character/board_frame.h"
#include "client/windows/character/boards.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_names.h"

namespace {

// Fills two board windows from the shared BoardData: menu 61, which shows either the player list
// or the ranking list, and menu 62, which shows the participants of a chosen battle. Records are
// not moved by sorting; a sort builds a vector of record indexes and hands it to SetRows, and the
// cells draw and answer clicks through those indexes. Menu 61 filters by copying accepted records
// from an untouched list into a working list, so rows must be rebuilt after each filter. In menu
// 62 a pick clears the old list and totals before it asks for the new battle.
constexpr std::int32_t kBattleField = 34907;  // 0x885B
constexpr std::uint32_t kBattleButtonBase = 0x885A0000u;
constexpr const char* kBattleEditShape = "Shape\\Menu\\Edit3.shp";

// Compares two unsigned numbers widened to 32 bits.
std::int32_t ListNumberCompare(std::uint32_t a, std::uint32_t b) {
  // The sign of the wrapped difference gives the order: 3 against 5 becomes 0xFFFFFFFE, read as
  // -2. This holds while the two numbers are less than 2^31 apart.
  return static_cast<std::int32_t>(a - b);
}

std::int32_t ListNameCompare(const char (&a)[15], const char (&b)[15]) {
  // The buffers are one byte longer than the stored names, which leaves room for a terminator
  // after a name that fills all 15 bytes.
  char x[16], y[16];
  Board_NameText(a, x);
  Board_NameText(b, y);
  return Board_CompareText(x, y);
}

// The list menu 61 shows in its mode.
BoardListRecord* Board61List() {
  BoardData& d = Win_Board_Data();
  // Row numbers index the list chosen here, so drawing and clicking both go through this function
  // to reach the same record.
  return d.board61Mode == 1 ? d.rankingList : d.playerList;
}

// Copies the present records of `from` that `take` accepts to the front of the zeroed `to`;
// answers how many.
template <class Take>
std::int32_t CopyPresent(BoardListRecord* to, const BoardListRecord* from, Take take) {
  // The target is cleared first, so it must not be the same array as the source. Records behind
  // the last copy keep number 0, which marks them absent. If records 0, 2 and 5 are present and 2
  // is rejected, 0 and 5 land at places 0 and 1 and the answer is 2.
  std::memset(to, 0, kBoardListBytes);
  std::int32_t c = 0;
  for (std::int32_t i = 0; i < kBoardListRecords; ++i)
    if (from[i].number != 0 && take(from[i])) std::memcpy(&to[c++], &from[i], sizeof(BoardListRecord));
  return c;
}

// Gives the rows in stored order, so 3 yields 0, 1, 2. Zero or a negative number yields no rows.
std::vector<std::int32_t> FirstRows(std::int32_t n) {
  std::vector<std::int32_t> rows(static_cast<std::size_t>(std::max(0, n)));
  for (std::int32_t i = 0; i < n; ++i) rows[static_cast<std::size_t>(i)] = i;
  return rows;
}

// ---- menu 61 ----

struct ListBoard61 : BoardFrame {
  ListBoard61() : BoardFrame({.menu = MenuId_ListBoard61, .title = 0, .backY = 488, .wheel = {42, 100, 373, 340}}) {}
  // Set in the first frame so that the opening filter and sort run once for each board and do not
  // undo the player's later choices.
  bool started = false;

  bool FilterByForce() const override { return Board61_ForceMode(); }

  void BuildBoard(WindowRef& w) override {
    const bool ranking = Win_Board_Data().board61Mode == 1;
    AddFilterRow(w);
    constexpr std::int32_t kHeads[][4] = {{61, 42, 40, 20758},  {62, 84, 121, 20759}, {63, 207, 40, 20760},
                                          {64, 249, 55, 20761}, {65, 308, 40, 20762}, {66, 348, 34, 20763},
                                          {67, 382, 32, 20764}};
    for (const auto& h : kHeads) {
      // The ranking list reuses the same seven headers but changes the captions of the last three,
      // because its cells show a set name where the player list shows the secondary value and the
      // force.
      std::int32_t text = h[3];
      if (ranking && h[0] == 65) text = 5000459;
      if (ranking && h[0] == 66) text = 5000109;
      if (ranking && h[0] == 67) text = 0;
      Board_AddHeader(w, h[0], h[1], 112, h[2], 19, text);
    }
    // Ten cells of height 32 at pitch 34 reach from 136 to 474. The row backgrounds in DrawBoard
    // use the same start and pitch, so both places must change together.
    AddList(w, {.barX = 419, .barY = 106, .page = 10, .track = 342, .content = kBoardListRecords, .cellX = 42,
                .cellY = 136, .cells = 10, .cellWidth = 373, .cellHeight = 32, .pitch = 34});
    SetRows(FirstRows(kBoardListRecords));
  }

  void DrawBoard(WindowRef& w) override {
    w.Text(Text_GetName(Win_Board_Data().board61Mode == 1 ? 5000108 : 20757), 142, 7, 188, 28, 0, 9);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\ListBG09_1.SHP", 38, 106, 0);
    for (std::int32_t k = 0; k < 10; ++k)
      Menu_DrawShapeFile(w.object(), "Shape\\Menu\\ListBG09_2.SHP", 38, 136 + 34 * k, 0);
    Menu_DrawShapeFileInRect(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 419, 106, 0, 419, 106, 434, 464);
  }

  void OnFrame(WindowRef& w) override {
    if (!started) {
      started = true;
      // When the list is split by force, the board starts on force 1 (id 22). The filter comes
      // before the sort because the sort builds its rows from the filtered list. Key 3 with order
      // 0 puts the highest primary value first; in ranking mode this sort does nothing.
      if (Board61_ForceMode()) Win_Board61_FilterByForce(22);
      Win_Board61_SortRows(3, 0);
    }
    BoardFrame::OnFrame(w);
  }

  void OnBoardPressed(WindowRef&, std::int32_t id) override {
    // Headers 62 to 67 become sort keys 0 to 5, so 64 is key 2, the job. Header 61, the row
    // number, has no key. The next order depends on whether the same column was pressed again.
    if (id >= 62 && id <= 67) {
      const BoardSortState s = Win_Board_Data().sort61;
      const std::int32_t key = id - 62;
      Win_Board61_SortRows(key, Win_Board_NextSortOrder(key == s.key, s.order));
      return;
    }
    if (id == 21) {
      Win_Board61_FilterByJob(21);
      Win_Board61_SortRows(3, 0);
      // The six filter buttons store 0 to 5, so 6 stands for no filter.
      filter = 6;
      return;
    }
    if (id < 22 || id > 27) return;
    // The same buttons serve two purposes: with force mode on, ids 22 to 24 choose forces 1 to 3;
    // otherwise ids 22 to 27 choose jobs 1 to 6.
    if (id <= 24 && Board61_ForceMode())
      Win_Board61_FilterByForce(id);
    else
      Win_Board61_FilterByJob(id);
    // Filtering moves records to new places in the working list, so the old row indexes would
    // point at the wrong players until this sort replaces them.
    Win_Board61_SortRows(3, 0);
    filter = id - 22;
  }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t r, std::int32_t event) override {
    if (event != ElementEvent_Click || r < 0 || r >= kBoardListRecords) return;
    const BoardListRecord& rec = Board61List()[r];
    char name[16];
    Board_NameText(rec.name, name);
    // An absent record passes null instead of a name, so the click is still reported to the frame.
    Board_CellClicked(w, rec.number != 0 ? name : nullptr);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t r) override {
    if (r < 0 || r >= kBoardListRecords) return;
    const BoardListRecord rec = Board61List()[r];
    const std::uint32_t colour = Board_IsOwnName(rec.name) ? 7 : 1;
    // The number shown comes from the cell's row, not from the record index r, so it counts 1, 2,
    // 3 down the list in whatever order it is sorted. It is drawn before the test for an absent
    // record, so empty rows are numbered too.
    Board_CellText(cell, std::to_string(Menu_GetCellRow(cell) + 1).c_str(), 0, 40, colour);
    if (rec.number == 0) return;
    char name[16];
    Board_NameText(rec.name, name);
    // Text offsets count from the cell's left edge at 42, so the name at 42 lies under its header
    // at 84.
    Board_CellText(cell, name, 42, 121, colour);
    Board_CellText(cell, std::to_string(rec.number).c_str(), 165, 40, colour);
    Board_CellText(cell, World_GetJobName(rec.job, rec.jobVariant), 207, 55, colour);
    Board_CellText(cell, std::to_string(rec.primary).c_str(), 264, 40, colour);
    if (Win_Board_Data().board61Mode == 1) {
      // A set code without a name id leaves the column blank.
      if (const std::int32_t id = Tbl_GetSetNameId(rec.setCode); id != 0)
        Board_CellText(cell, Text_GetName(id), 306, 40, colour);
    } else {
      // A force name is two characters (攻方): its column takes them whole inside the cell.
      Board_CellText(cell, std::to_string(rec.secondary).c_str(), 306, 34, colour);
      Board_CellText(cell, World_GetForceName(rec.force), 340, 32, colour);
    }
  }
};

// ---- menu 62 ----


constexpr std::int32_t kBattleHeads[][4] = {{51, 62, 40, 20565},  {52, 104, 121, 20566}, {53, 227, 55, 20568},
                                            {54, 286, 40, 20749}, {55, 328, 40, 20750},  {56, 370, 40, 20751}};
constexpr std::int32_t kBattleHeadY = 88;

struct BattleBoard : BoardFrame {
  BattleBoard() : BoardFrame({.menu = MenuId_ListBoard62, .title = 20748, .backY = 464, .wheel = {62, 112, 348, 340}}) {}
  // Running sums for the two sides. Board62_AddTotals adds to them and a new pick sets them back
  // to zero.
  std::int32_t total1 = 0, total2 = 0;

  void BuildBoard(WindowRef& w) override {
    for (const auto& h : kBattleHeads) Board_AddHeader(w, h[0], h[1], kBattleHeadY, h[2], 19, h[3]);
    // The cells reach to 410, so that the last column (306 + 40) lies inside them.
    AddList(w, {.barX = 413, .barY = 82, .page = 10, .track = 342, .cellX = 62, .cellY = 112, .cells = 10,
                .cellWidth = 348, .cellHeight = 32, .pitch = 34});
    // The battle data outlives the window, so what an earlier opening left is wiped before the
    // slots are filled again.
    BoardData& d = Win_Board_Data();
    std::memset(&d.battleList, 0, sizeof d.battleList);
    d.battleName = nullptr;
    for (BattleSlot& s : d.battleSlots) s = BattleSlot{};
    d.battleEntryMap = 0;
    const auto home = static_cast<std::uint16_t>(World_GetPlayerCityId());
    std::int32_t editWidth = 130, editHeight = 19;
    Menu_ShapeSize(kBattleEditShape, &editWidth, &editHeight);
    w.Add({.x = 245, .y = 56, .width = editWidth, .height = editHeight, .id = kBattleField, .soundId = 4});
    // Slot s belongs to history record s + 1. Skipped records leave their slot with its default
    // values, and the drop-down code passes over slots without a button.
    for (std::int32_t s = 0; s < 20; ++s) {
      const HistoryBattleRecord* h = Tbl_GetHistoryRecord(s + 1);
      if (h == nullptr || h->battleMap == 0 || h->noDisplayOnBoard != 0 || Win_Board62_IsHiddenBattleMap(h->battleMap))
        continue;
      BattleSlot& slot = d.battleSlots[s];
      slot.textId = Tbl_GetStageNameId(h->battleMap);
      slot.entryMap = h->enterMap;
      // Buttons start parked at x 2000, y 0, outside the board, and y 0 is what
      // Win_Board62_ShowBattleList takes as closed. The low 16 bits of the id carry the entry map:
      // map 300 (0x12C) gives 0x885A012C, and the click handler takes 300 back out.
      SceneObject* b = w.Add({.x = 2000, .y = 0, .width = editWidth, .height = editHeight,
                              .id = static_cast<std::int32_t>(kBattleButtonBase | h->enterMap),
                              .callback = &Win_Board62_OnBattleButton, .soundId = 4});
      slot.button = Obj_GetHandle(b);
      // A battle entered from the player's own city is chosen at once, so the board asks for its
      // participants without waiting for a pick.
      if (h->enterMap == home) {
        Board_SendWord(kMsgBoardPick, h->enterMap);
        d.battleName = SlotText(slot);
        d.battleEntryMap = h->enterMap;
      }
    }
  }

  // The open drop-down hangs over the column headers: they step aside while it is open, so that
  // the list's names are not laid over their captions and a click there picks the battle.
  void HeadersUnderList(bool listOpen) {
    WindowRef w(Menu_Get(MenuId_ListBoard62), this);
    for (const auto& h : kBattleHeads)
      if (SceneObject* b = w.Find(h[0])) {
        // Shifting by 2000 takes the header out of the board while its id and callback stay as
        // they are; closing the list puts back the x from the table.
        Menu_SetElementPos(b, listOpen ? h[1] + 2000 : h[1], kBattleHeadY);
        Menu_UpdatePosition(b, 0);
      }
  }

  static const char* SlotText(const BattleSlot& slot) {
    // A missing id, a missing text and an empty text all give the fallback word, so the result is
    // never null. Callers keep the pointer in battleName, so the text must outlive the board's use
    // of it.
    const char* t = slot.textId != 0 ? Text_GetName(slot.textId) : nullptr;
    return t != nullptr && t[0] != '\0' ? t : "unknow";
  }

  void DrawBoard(WindowRef& w) override {
    const BoardData& d = Win_Board_Data();
    // Until a battle is chosen, the side names come from the player's own city.
    const std::int32_t stage = d.battleEntryMap != 0 ? d.battleEntryMap : World_GetPlayerCityId();
    const char* side1 = Tbl_GetStageForceName(stage, 1);
    const char* side2 = Tbl_GetStageForceName(stage, 2);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011title.SHP", 60, 52, 0);
    Menu_DrawShapeFile(w.object(), kBattleEditShape, 245, 56, 0);
    if (d.battleName == nullptr) {
      Menu_DrawTextDefault(w.object(), Text_GetName(21343), 247, 56, 130, 19, 1, 0, 1, 2, kAlignLeft, 0);
    } else {
      Menu_DrawTextDefault(w.object(), d.battleName, 60, 52, 152, 25, 1, 0, 1, 2, kAlignCentre, 0);
      Menu_DrawTextDefault(w.object(), d.battleName, 247, 56, 130, 19, 1, 0, 1, 2, kAlignLeft, 0);
    }
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\ScrollDn01.SHP", 357, 58, 0);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\ListBG08_1.SHP", 58, 82, 0);
    for (std::int32_t k = 0; k < 10; ++k)
      Menu_DrawShapeFile(w.object(), "Shape\\Menu\\ListBG08_2.SHP", 58, 112 + 34 * k, 0);
    Menu_DrawShapeFileInRect(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 413, 82, 0, 413, 82, 428, 440);
    // The totals line needs both side names; a stage lacking either one shows no totals.
    if (side1 != nullptr && side2 != nullptr && side1[0] != 0 && side2[0] != 0) {
      const std::string line = std::string(side1) + ": " + std::to_string(total1) + "   " + side2 + ": " +
                               std::to_string(total2);
      Menu_DrawTextDefault(w.object(), line.c_str(), 60, 470, 500, 16, 1, 0, 9, 2, kAlignLeft, kAlignTop);
    }
  }

  void OnBoardPressed(WindowRef& w, std::int32_t id) override {
    if (id >= 52 && id <= 56) {
      const BoardSortState s = Win_Board_Data().sort62;
      const std::int32_t key = id - 52;
      Win_Board62_SortRows(key, Win_Board_NextSortOrder(key == s.key, s.order));
    }
    // Pressing the field opens the list or, if it is already open, closes it. Another press that
    // arrives here, a header sort included, closes it.
    if (id == kBattleField) {
      Win_Board62_ShowBattleList(true);
      Obj_SetActive(w.object(), 1);
    } else {
      Win_Board62_ShowBattleList(false);
    }
  }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t r, std::int32_t event) override {
    if (event != ElementEvent_Click || r < 0 || r >= kBattleListRecords) return;
    char name[16];
    Board_NameText(Win_Board_Data().battleList.records[r].name, name);
    Board_CellClicked(w, name);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t r) override {
    if (r < 0 || r >= kBattleListRecords) return;
    const BattleListRecord rec = Win_Board_Data().battleList.records[r];
    // An empty name marks an unused record. Unlike in menu 61, the test comes before the row
    // number, so unused rows stay blank.
    if (rec.name[0] == '\0') return;
    const std::uint32_t colour = Board_IsOwnName(rec.name) ? 7 : 1;
    char name[16];
    Board_NameText(rec.name, name);
    Board_CellText(cell, std::to_string(Menu_GetCellRow(cell) + 1).c_str(), 0, 40, colour);
    Board_CellText(cell, name, 42, 121, colour);
    Board_CellText(cell, World_GetJobName(rec.job, rec.jobVariant), 165, 55, colour);
    // The columns show valueB, valueA, valueC in that order, and sort keys 2, 3 and 4 follow the
    // same order.
    Board_CellText(cell, std::to_string(rec.valueB).c_str(), 222, 40, colour);
    Board_CellText(cell, std::to_string(rec.valueA).c_str(), 264, 40, colour);
    Board_CellText(cell, std::to_string(rec.valueC).c_str(), 306, 40, colour);
  }
};

// Answers null when menu 62 has no open body or the body is of another type, so callers test the
// result.
BattleBoard* OpenBattleBoard() { return dynamic_cast<BattleBoard*>(Board_OpenBody(MenuId_ListBoard62)); }

}  // namespace

// A drop-down button: a pick asks for the battle's participants; it draws the battle's name.
void Win_Board62_OnBattleButton(SceneObject* button, std::int32_t event, std::int32_t id) {
  BoardData& d = Win_Board_Data();
  std::int32_t slot = -1;
  // Slots hold handles, not pointers, so the button is found by resolving each handle and
  // comparing. A button that belongs to no slot leaves slot at -1: it draws nothing, and a click
  // on it only closes the list.
  for (std::int32_t s = 0; s < 20; ++s)
    if (d.battleSlots[s].button != 0 && Obj_FromHandle(d.battleSlots[s].button) == button) slot = s;
  if (event == ElementEvent_Draw) {
    if (slot < 0) return;
    Menu_DrawShapeFileClipped(button, kBattleEditShape, 0, 0, 0, 0, 0, 100, 100);
    const std::uint32_t colour = (button->stateFlags & kElemMouseOver) ? 2 : 1;
    Menu_DrawTextDefault(button, BattleBoard::SlotText(d.battleSlots[slot]), 0, 0, 130, 19, 1, 0, colour, 2,
                         kAlignCentre, 0);
    return;
  }
  if (event != ElementEvent_Click) return;
  Win_Board62_ShowBattleList(false);
  SceneObject* owner = Obj_GetParent(button);
  if (owner != nullptr) {
    Obj_SetActive(owner, 1);
    ElementView(owner).pressed() = 0;
  }
  if (slot < 0) return;
  // Takes the entry map back out of the control id, dropping the base in the upper half.
  const std::int32_t entry = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) & 0xFFFFu);
  d.battleName = BattleBoard::SlotText(d.battleSlots[slot]);
  // The old list, totals and rows are cleared before the request goes out. Totals are only ever
  // added to, so leaving them would mix the last battle's sums into the new one.
  Win_Board_ResetList62();
  if (BattleBoard* b = OpenBattleBoard()) {
    b->total1 = b->total2 = 0;
    b->SetRows({});
  }
  Board_SendWord(kMsgBoardPick, static_cast<std::uint32_t>(entry));
  d.battleEntryMap = entry;
}


// ---- menu 61 ----

bool Board61_ForceMode() {
  const BoardData& d = Win_Board_Data();
  // Reads the first record of the untouched list, because the working list may have been filtered
  // down to nothing. The ranking list does not use force mode.
  return d.board61Mode == 0 && d.playerListPristine[0].forceMode == 1;
}

void* Win_Board61_Open(void* mode) {
  BoardData& d = Win_Board_Data();
  // The mode travels as a number inside the pointer: 1 means ranking, other values the player
  // list. It must be stored before the window opens, since building the board reads it to choose
  // the captions.
  d.board61Mode = reinterpret_cast<std::intptr_t>(mode) == 1 ? 1 : 0;
  SceneObject* w = Board_OpenWindow<ListBoard61>();
  if (w == nullptr) return nullptr;
  const auto own = static_cast<std::uint32_t>(World_GetPlayerCharId());
  if (d.board61Mode == 0) {
    // The open request is sent only while the player list is still empty; the second request goes
    // out at each opening. Ranking mode sends neither and just sorts the list already held.
    if (d.playerList[0].number == 0) Board_SendWord(kMsgBoardOpen, own);
    Board_SendWord(kMsgBoardRequestC, own, true);
  } else {
    Win_Board61_SortRanking(w);
  }
  return w;
}

void Win_Board61_FilterByJob(std::int32_t id) {
  BoardData& d = Win_Board_Data();
  const bool ranking = d.board61Mode == 1;
  if (id == 21) {
    if (ranking) {
      // Restoring the untouched list also undoes an earlier filter. The ranking rows are refreshed
      // here because Win_Board61_SortRows ignores that mode; for the player list the caller sorts
      // afterwards.
      std::memcpy(d.rankingList, d.rankingListPristine, kBoardListBytes);
      Win_Board61_RefreshRanking();
    } else {
      std::memcpy(d.playerList, d.playerListPristine, kBoardListBytes);
    }
    return;
  }
  if (id < 22 || id > 27) return;
  // Ids 22 to 27 become jobs 1 to 6. Filters start from the untouched list, so choosing a second
  // job replaces the first choice and does not narrow it further.
  const std::int32_t job = id - 21;
  const auto sameJob = [job](const BoardListRecord& r) { return r.job == job; };
  if (!ranking) {
    CopyPresent(d.playerList, d.playerListPristine, sameJob);
    return;
  }
  const std::int32_t c = CopyPresent(d.rankingList, d.rankingListPristine, sameJob);
  // Limits the rows to the c records that were kept, so the cleared records behind them are not
  // listed.
  if (BoardFrame* b = Board_OpenBody(MenuId_ListBoard61)) b->SetRows(FirstRows(c));
}

void Win_Board61_FilterByForce(std::int32_t id) {
  if (id < 22 || id > 24) return;
  const std::int32_t force = id - 21;
  BoardData& d = Win_Board_Data();
  // Writes to the player list whatever the mode is, so callers check Board61_ForceMode first.
  CopyPresent(d.playerList, d.playerListPristine, [force](const BoardListRecord& r) { return r.force == force; });
}

void Win_Board61_SortRows(std::int32_t key, std::int32_t order) {
  BoardData& d = Win_Board_Data();
  if (d.board61Mode != 0 || key < 0 || key > 5) return;
  BoardFrame* b = Board_OpenBody(MenuId_ListBoard61);
  if (b == nullptr) return;
  // Takes the first n indexes, which relies on the present records standing together at the front
  // of the list, as CopyPresent leaves them.
  std::vector<std::int32_t> rows = FirstRows(Board_CountPresent(d.playerList));
  const BoardListRecord* l = d.playerList;
  const auto compare = [key, l](std::int32_t x, std::int32_t y) -> std::int32_t {
    const BoardListRecord a = l[x], c = l[y];
    switch (key) {
      case 0: return ListNameCompare(a.name, c.name);
      case 1: return ListNumberCompare(a.number, c.number);
      // Records with the same job are ordered by variant, so variants of one job stay grouped.
      case 2: return a.job != c.job ? ListNumberCompare(a.job, c.job) : ListNumberCompare(a.jobVariant, c.jobVariant);
      case 3: return ListNumberCompare(a.primary, c.primary);
      case 4: return ListNumberCompare(a.secondary, c.secondary);
      default: return ListNumberCompare(a.force, c.force);
    }
  };
  Board_SelectionSort(rows, order, compare);
  b->SetRows(rows);
  // Remembered only after a completed sort, so that the next header press can tell whether it
  // repeats the column.
  d.sort61 = BoardSortState{key, order};
}

void Win_Board61_SortRanking(SceneObject* window) {
  auto* b = window != nullptr ? dynamic_cast<ListBoard61*>(Menu_GetWindowBody(window)) : nullptr;
  if (b == nullptr) return;
  const BoardListRecord* l = Win_Board_Data().rankingList;
  std::vector<std::int32_t> rows = FirstRows(Board_CountPresent(l));
  // Highest primary first, then highest secondary.
  Board_SelectionSort(rows, 0, [l](std::int32_t x, std::int32_t y) -> std::int32_t {
    const BoardListRecord a = l[x], c = l[y];
    if (a.primary != c.primary) return ListNumberCompare(a.primary, c.primary);
    // Decides ties only: of two records with primary 50 and secondary 7 and 9, the one with 9
    // comes first.
    return a.secondary > c.secondary ? 1 : 0;
  });
  b->SetRows(rows);
}

void Win_Board61_RefreshRanking() {
  // Only a board showing the ranking list takes its rows from it.
  if (Win_Board_Data().board61Mode != 1 || Board_OpenBody(MenuId_ListBoard61) == nullptr) return;
  Win_Board61_SortRanking(Menu_Get(MenuId_ListBoard61));
}

// ---- menu 62 ----

bool Win_Board62_IsHiddenBattleMap(std::int32_t map) { return map == 282 || map == 402 || map == 420; }

void* Win_Board62_Open(void*) {
  Win_Board_ResetList62();
  return Board_OpenWindow<BattleBoard>();
}

void Win_Board62_ShowBattleList(bool show) {
  std::int32_t y = 74;
  bool open = false;
  for (const BattleSlot& s : Win_Board_Data().battleSlots) {
    SceneObject* b = s.button != 0 ? Obj_FromHandle(s.button) : nullptr;
    if (b == nullptr) continue;
    // Works as a toggle. A parked button (y 0) is placed under the field, the first at 74, then
    // 91, 108 and so on. The first button found already in place means the list is open, so show
    // turns false and that button and the rest are parked again.
    if (show) {
      if (ElementView(b).y() == 0) {
        Menu_SetElementPos(b, 245, y);
        y += 17;
        open = true;
        continue;
      }
      show = false;
    }
    Menu_SetElementPos(b, 2000, 0);
  }
  // The headers step aside only if at least one button was placed; closing, or a list without
  // battles, returns them to their places.
  if (BattleBoard* board = OpenBattleBoard()) board->HeadersUnderList(open);
}

void Win_Board62_SortRows(std::int32_t key, std::int32_t order) {
  BoardData& d = Win_Board_Data();
  if (key < 0 || key > 4 || d.battleList.count == 0) return;
  BattleBoard* b = OpenBattleBoard();
  if (b == nullptr) return;
  // The count is capped at the array's size, so the row indexes stay inside the records even if
  // the count is larger.
  std::vector<std::int32_t> rows = FirstRows(std::min<std::int32_t>(d.battleList.count, kBattleListRecords));
  const BattleListRecord* l = d.battleList.records;
  Board_SelectionSort(rows, order, [key, l](std::int32_t x, std::int32_t y) -> std::int32_t {
    const BattleListRecord a = l[x], c = l[y];
    switch (key) {
      case 0: return ListNameCompare(a.name, c.name);
      case 1: return a.job != c.job ? ListNumberCompare(a.job, c.job) : ListNumberCompare(a.jobVariant, c.jobVariant);
      case 2: return ListNumberCompare(a.valueB, c.valueB);
      case 3: return ListNumberCompare(a.valueA, c.valueA);
      default: return ListNumberCompare(a.valueC, c.valueC);
    }
  });
  b->SetRows(rows);
  d.sort62 = BoardSortState{key, order};
}

void Board62_AddTotals() {
  BattleBoard* b = OpenBattleBoard();
  if (b == nullptr) return;
  const BattleList& l = Win_Board_Data().battleList;
  const std::int32_t n = std::min<std::int32_t>(l.count, kBattleListRecords);
  // Adds valueC of each record to the sum of its side; records with a side other than 1 or 2 count
  // for neither. Running it twice over the same records counts them twice.
  for (std::int32_t i = 0; i < n; ++i) {
    const BattleListRecord r = l.records[i];
    if (r.side == 1) b->total1 += r.valueC;
    if (r.side == 2) b->total2 += r.valueC;
  }
}

void Win_Board62_Totals(std::int32_t* side1, std::int32_t* side2) {
  const BattleBoard* b = OpenBattleBoard();
  // Either pointer may be null when the caller wants one side only. Without an open board both
  // totals read as 0.
  if (side1 != nullptr) *side1 = b != nullptr ? b->total1 : 0;
  if (side2 != nullptr) *side2 = b != nullptr ? b->total2 : 0;
}
