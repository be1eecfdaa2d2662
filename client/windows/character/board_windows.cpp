// Menus 56 to 60: the NPC option board, the character ranking, the city holders, the army
// ranking and the organisation roles (see boards.h).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "client/menu/army_cache.h"
#include "client/net/dispatch.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/state_helpers.h"
#include "client/windows/character/board_frame.h"
#include "client/windows/character/boards.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/org_bar.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "client/world/state_blocks.h"
#include "client/world/status_bar.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/resource/shape_names.h"

namespace {

// Puts the boards of menus 56 to 60 on the shared frame and registers the open functions of menus
// 56 to 62. List rows hold indexes, city numbers or packed codes, and DrawCell looks up the text
// each time it draws. Opening builds the window and, for the two rankings and the arena list, also
// sends a request; the rankings hold theirs back by a frame stamp in the shared BoardData, which
// keeps the sort states as well. A header press works out the next order and calls a sort
// function, which finds the open board by its menu number.
std::int32_t BoardFrameNow() { return Win_StatusBar_GetFrameCounter(); }

// Whether a throttled request may go out again (never sent, or more than 18000 frames ago).
bool BoardRequestDue(std::int32_t sentAt) {
  // 0 is the mark for never sent. A request sent at frame 5000 is due again from frame 23001.
  return sentAt == 0 || BoardFrameNow() - sentAt > kBoardRequestFrames;
}

// Never returns null, so the result may go straight into a std::string.
const char* BoardOrDash(const char* text) { return text != nullptr && text[0] != '\0' ? text : "---"; }

// ---- menu 56 ----

struct OptionButton {
  // `id` is the pressed id, `caption` a text id, and `argument` is handed to the open function of
  // `menu`.
  std::int32_t id, caption, menu, argument;
};
// The array order is the order on screen, not the id order. Buttons 35 and 38 open the same menu
// and differ only in the argument.
constexpr OptionButton kOptionButtons[] = {{31, 20558, kMenuBoard58, 0},     {32, 20564, kMenuBoard57, 0},
                                           {33, 20601, kMenuArmyRanking, 0}, {34, 20676, kMenuArenaList, 0},
                                           {35, 20757, MenuId_ListBoard61, 0}, {36, 20748, MenuId_ListBoard62, 0},
                                           {38, 5000108, MenuId_ListBoard61, 1},
                                           // The PK list (menu 86), whose own second button leads back here.
                                           {37, 21384, 86, 0}};

struct OptionBoard : BoardFrame {
  OptionBoard() : BoardFrame({.menu = MenuId_NpcOptionBoard, .title = 20572, .backY = 0, .wheel = {}}) {}

  void BuildBoard(WindowRef& w) override {
    const ShapeId bar = Shape_LookupName("Shape\\Menu\\NpcBar_1.SHP");
    std::int32_t width = 0;
    Menu_ShapeSize("Shape\\Menu\\NpcBar_1.SHP", &width, nullptr);
    std::int32_t y = 140;
    for (const OptionButton& b : kOptionButtons) {
      // Centres the bar in a width of 476: a sprite 200 wide stands at x 138. If no sprite width
      // is found, the button gets a size of 160 x 30 of its own. Eight buttons in steps of 40 run
      // from y 140 to y 420.
      w.Add({.x = (476 - width) / 2, .y = y, .width = width > 0 ? 0 : 160, .height = width > 0 ? 0 : 30, .id = b.id,
             .shape = bar, .frames = 2, .soundId = 4, .textId = b.caption});
      y += 40;
    }
  }

  void DrawBoard(WindowRef& w) override {
    w.Text(Text_GetName(20573), 57, 100, 339, 16, 1, 9);
    const std::int32_t kind = World_GetArmyStatusKind();
    // Kinds 1 to 7 use texts 20523 to 20529; for another kind the line is drawn with an empty
    // status.
    const char* status = kind >= 1 && kind <= 7 ? Text_GetName(20522 + kind) : "";
    char line[256];
    Text_FormatSafe(line, sizeof line, Text_GetName(20690),
                    {status, World_GetArmyStatusArg1(), World_GetArmyStatusArg2()});
    Menu_DrawTextDefault(w.object(), line, 0, 470, 454, 16, 1, 0, 9, 2, kAlignCentre, kAlignTop);
  }

  void OnBoardPressed(WindowRef&, std::int32_t id) override {
    for (const OptionButton& b : kOptionButtons) {
      if (b.id != id) continue;
      // The ranking list is asked for only while it is still empty.
      if (id == 38 && Win_Board_Data().rankingList[0].number == 0)
        Board_SendWord(kMsgBoardOpen, kBoardRankingListOpen);
      // The argument is a number carried in the pointer, not an address, so the open function must
      // not dereference it. The loop runs on after a match, which does no harm because each id
      // stands in the table once.
      Menu_Open(b.menu, reinterpret_cast<void*>(static_cast<std::intptr_t>(b.argument)));
      Menu_Close(MenuId_NpcOptionBoard);
    }
  }
};

// ---- menu 57 ----

// White at this brightness (of 16) is the officer column's grey for a character with no title.
constexpr std::int32_t kOfflineBrightness = 12;

// The row values of this list are indexes into rankingBlock, which is why the cell methods check
// them against kBoardRankingRecords.
struct RankingBoard : BoardFrame {
  RankingBoard() : BoardFrame({.menu = kMenuBoard57, .title = 20564, .backY = 488, .wheel = {44, 112, 371, 338}}) {}

  void BuildBoard(WindowRef& w) override {
    AddFilterRow(w);
    // No rows are set here. Win_Board57_Open calls Win_Board57_FillRows once the window exists.
    AddList(w, {.barX = 419, .barY = 106, .page = 10, .track = 342, .cellX = 44, .cellY = 136, .cells = 10,
                .cellWidth = 371, .cellHeight = 32, .pitch = 34});
  }

  void DrawBoard(WindowRef& w) override {
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\listBG06.SHP", 40, 106, 0);
    // The force column is as wide as a two-character force name (攻方), and ends before the scroll
    // bar at 419: the officer column, whose longest word is "off-line", gives it the room.
    constexpr std::int32_t kHeads[][3] = {{20565, 44, 40},  {20566, 86, 121}, {20567, 209, 40},
                                          {20568, 251, 50}, {20569, 303, 72}, {20570, 378, 36}};
    for (const auto& h : kHeads) w.Text(Text_GetName(h[0]), h[1], 112, h[2], 19, 1, 9);
    Menu_DrawShapeFileInRect(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 419, 106, 0, 419, 106, 434, 464);
  }

  void OnBoardPressed(WindowRef& w, std::int32_t id) override {
    // Turns a box id into a filter, the reverse of Win_Board_IsFilterChecked: 21 gives 6 and 24
    // gives 2. Other ids leave without refilling the list.
    if (id == 21)
      filter = 6;
    else if (id >= 22 && id <= 27)
      filter = id - 22;
    else
      return;
    Win_Board57_FillRows(w.object());
  }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t r, std::int32_t event) override {
    if (event != ElementEvent_Click || r < 0 || r >= kBoardRankingRecords) return;
    char name[16];
    Board_NameText(Win_Board_Data().rankingBlock[r].name, name);
    Board_CellClicked(w, name);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t r) override {
    if (r < 0 || r >= kBoardRankingRecords) return;
    const BoardRankingRecord rec = Win_Board_Data().rankingBlock[r];
    char name[16];
    Board_NameText(rec.name, name);
    // The player's own line is drawn in colour 7, the others in 1.
    const std::uint32_t colour = Board_IsOwnName(rec.name) ? 7 : 1;
    // The place comes from the cell's row, not from the record index. With a filter that leaves
    // records 3 and 7, the first line reads 1 and not 4.
    const std::string place = std::to_string(Menu_GetCellRow(cell) + 1), value = std::to_string(rec.value);
    Board_CellText(cell, place.c_str(), 0, 40, colour);
    Board_CellText(cell, name, 42, 121, colour);
    Board_CellText(cell, value.c_str(), 165, 40, colour);
    Board_CellText(cell, World_GetJobName(rec.job, rec.jobVariant), 207, 50, colour);
    if (const OfficerRecord* officer = Tbl_GetOfficerRecord(rec.officer))
      Board_CellText(cell, Text_GetName(officer->name), 262, 70, colour);
    else  // a grey that reads on the dark list: the palette's grey in thin strokes could not be
      Menu_DrawText(cell, "off-line", 262, 0, 70, cell->collideY2 - cell->collideY1, 2, 0, 1, 2, kAlignCentre, 0,
                    kOfflineBrightness);
    Board_CellText(cell, World_GetForceName(rec.force), 334, 36, colour);
  }
};

// ---- menu 58 ----

std::uint32_t CityHolderArmy(std::int32_t city) {
  const std::uint8_t* e = State_GetCityEntry(city);
  // 0 means that no army holds the city; a city without an entry reads the same.
  return e != nullptr ? LoadLe32(e + kCityArmyAt) : 0;
}

// The army cache's names of a city's holder: army (first) or leader (second); null when none.
std::string CityHolderName(std::int32_t city, bool leader) {
  const ArmyCacheEntry* e = Menu_FindArmyEntry(CityHolderArmy(city));
  // An army missing from the cache gives an empty string, which BoardOrDash later turns into
  // dashes.
  if (e == nullptr) return std::string();
  return leader ? Menu_ArmySecondName(*e) : Menu_ArmyFirstName(*e);
}

// The row values of this list are city numbers, passed as they are to State_GetCityEntry and
// World_GetStageName.
struct CityBoard : BoardFrame {
  CityBoard() : BoardFrame({.menu = kMenuBoard58, .title = 20558, .backY = 464, .wheel = {52, 97, 353, 355}}) {}
  // Set by BuildBoard, read by the count line in DrawBoard.
  std::int32_t rowCount = 0;

  void BuildBoard(WindowRef& w) override {
    Board_AddHeader(w, 11, 52, 71, 63, 19, 20559);
    Board_AddHeader(w, 12, 117, 71, 40, 19, 20560);
    Board_AddHeader(w, 13, 159, 71, 121, 19, 20561);
    Board_AddHeader(w, 14, 282, 71, 121, 19, 20562);
    // Board58_CollectRows writes without a bound of its own, so the array must hold its whole
    // range of 249 cities.
    std::int32_t rows[249];
    rowCount = Board58_CollectRows(rows);
    std::vector<std::uint32_t> missing;
    for (std::int32_t i = 0; i < rowCount; ++i) {
      const std::uint32_t army = CityHolderArmy(rows[i]);
      if (army == 0 || Menu_FindArmyEntry(army) != nullptr) continue;
      // The dashes go into the cache before the request leaves. They fill the cells for now, and
      // they keep an army from being asked for twice: if cities 3 and 9 both belong to army 12,
      // the second one finds the entry and is skipped.
      Menu_AddArmyEntry(army, "---", "---");
      missing.push_back(army);
    }
    if (!missing.empty()) {
      // The message is the character id, the count and then the army ids, each 4 bytes
      // little-endian: 3 armies make 20 bytes.
      std::vector<std::uint8_t> m(8 + 4 * missing.size());
      StoreLe32(m.data(), static_cast<std::uint32_t>(World_GetPlayerCharId()));
      StoreLe32(m.data() + 4, static_cast<std::uint32_t>(missing.size()));
      for (std::size_t i = 0; i < missing.size(); ++i) StoreLe32(m.data() + 8 + 4 * i, missing[i]);
      Win_Base_Send(kMsgGetArmyData, Net_NextSerial(), m.data(), static_cast<int>(m.size()));
    }
    AddList(w, {.barX = 405, .barY = 71, .page = 17, .track = 349, .content = rowCount, .cellX = 52, .cellY = 97,
                .cells = 17, .cellWidth = 353, .cellHeight = 19, .pitch = 21});
    SetRows(std::span<const std::int32_t>(rows, static_cast<std::size_t>(rowCount)));
  }

  void DrawBoard(WindowRef& w) override {
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\listBG07.SHP", 48, 67, 0);
    const char* format = Text_GetName(20563);
    if (format != nullptr && format[0] != '\0') {
      char line[128];
      Text_FormatSafe(line, sizeof line, format, {rowCount});
      Menu_DrawTextDefault(w.object(), line, 50, 470, 200, 16, 1, 0, 9, 2, kAlignLeft, kAlignTop);
    }
  }

  void OnBoardPressed(WindowRef&, std::int32_t id) override {
    if (id < 11 || id > 14) return;
    const BoardSortState s = Win_Board_Data().sort58;
    // Headers 11 to 14 become keys 1 to 4. Key 0 is left for the plain city order.
    const std::int32_t key = id - 10;
    Win_Board58_SortRows(key, Win_Board_NextSortOrder(key == s.key, s.order));
  }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t, std::int32_t event) override {
    if (event == ElementEvent_Click) Obj_SetActive(w.object(), 1);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t c) override {
    const std::uint8_t* e = State_GetCityEntry(c);
    if (e == nullptr) return;
    const std::uint32_t army = LoadLe32(e + kCityArmyAt);
    // The test for 0 matters: a player without an army would otherwise match each city that has no
    // holder and see it as their own.
    const std::uint32_t colour = World_GetArmyId() != 0 && static_cast<std::uint32_t>(World_GetArmyId()) == army ? 7 : 1;
    Board_CellText(cell, BoardOrDash(World_GetStageName(c)), 0, 63, colour);
    Board_CellText(cell, BoardOrDash(World_GetForceName(e[kCityForceAt])), 65, 40, colour);
    // The string CityHolderName returns lives until the whole call ends, so the pointer taken from
    // it stays valid while the text is drawn.
    Board_CellText(cell, BoardOrDash(CityHolderName(c, true).c_str()), 107, 121, colour);
    Board_CellText(cell, BoardOrDash(CityHolderName(c, false).c_str()), 230, 121, colour);
  }
};

// ---- menu 59 ----

struct ArmyRankingBoard : BoardFrame {
  ArmyRankingBoard()
      : BoardFrame({.menu = kMenuArmyRanking, .title = 20601, .backY = 464, .wheel = {64, 104, 327, 338}}) {}

  void BuildBoard(WindowRef& w) override {
    AddList(w, {.barX = 395, .barY = 74, .page = 10, .track = 342, .content = kArmyRankingRecords, .cellX = 64,
                .cellY = 104, .cells = 10, .cellWidth = 327, .cellHeight = 32, .pitch = 34});
    // Lists each record by its index, filled or not. DrawCell reads armyRankingBlock at each draw,
    // so records that change later show without setting the rows again.
    std::int32_t rows[kArmyRankingRecords];
    for (std::int32_t i = 0; i < kArmyRankingRecords; ++i) rows[i] = i;
    SetRows(rows, true);
  }

  void DrawBoard(WindowRef& w) override {
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\ArmyTopListBG1.SHP", 60, 74, 0);
    // The stripes must match the cells set in BuildBoard: 10 of them, from y 104, 34 apart.
    for (std::int32_t k = 0; k < 10; ++k)
      Menu_DrawShapeFile(w.object(), "Shape\\Menu\\ArmyTopListBG2.SHP", 60, 104 + 34 * k, 0);
    constexpr std::int32_t kHeads[][3] = {
        {20565, 64, 40}, {20603, 106, 121}, {20604, 229, 40}, {20605, 271, 40}, {20606, 313, 79}};
    for (const auto& h : kHeads) w.Text(Text_GetName(h[0]), h[1], 78, h[2], 19, 1, 9);
    Menu_DrawShapeFileInRect(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 395, 74, 0, 395, 74, 410, 432);
  }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t, std::int32_t event) override {
    if (event == ElementEvent_Click) Obj_SetActive(w.object(), 1);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t r) override {
    if (r < 0 || r >= kArmyRankingRecords) return;
    // A copy of the record, taken anew for each drawn cell.
    const ArmyRankingRecord rec = Win_Board_Data().armyRankingBlock[r];
    const std::uint32_t colour = Board_IsOwnArmyName(rec.name) ? 7 : 1;
    Board_CellText(cell, std::to_string(Menu_GetCellRow(cell) + 1).c_str(), 0, 40, colour);
    // An empty record shows its place number and nothing else.
    if (rec.name[0] == '\0') return;
    char name[16];
    Board_NameText(rec.name, name);
    Board_CellText(cell, name, 42, 121, colour);
    Board_CellText(cell, World_GetForceName(rec.force), 165, 40, colour);
    Board_CellText(cell, std::to_string(rec.valueA).c_str(), 207, 40, colour);
    Board_CellText(cell, std::to_string(rec.valueB).c_str(), 249, 78, colour);
  }
};

// ---- menu 60 ----

constexpr std::int32_t kOrgChoiceEntries = 80;

// The OrgChoiceList of the game state: u16 count, then entries of five u16.
const std::uint16_t* OrgChoices() { return World_GetStateWords(); }
std::int32_t OrgChoiceCount() {
  const std::uint16_t* l = OrgChoices();
  if (l == nullptr) return 0;
  // The count comes from the state block, so it is held to the 80 entries the readers allow.
  return std::min<std::int32_t>(l[0], kOrgChoiceEntries);
}
std::int32_t OrgChoiceWord(std::int32_t entry, std::int32_t word) {
  const std::uint16_t* l = OrgChoices();
  if (l == nullptr || entry < 0 || entry >= kOrgChoiceEntries) return 0;
  // The leading 1 skips the count word: entry 2, word 3 is l[14]. Word 0 is the map code and words
  // 1 to 4 are the counts of the four roles. `word` is not checked, so callers must keep it within
  // 0 to 4.
  return l[1 + 5 * entry + word];
}

// What one row value of menu 60 unpacks to: the role (0 to 3), the soul set code and the index in
// the OrgChoiceList.
struct ArenaRow {
  std::int32_t entry, code, index;
};
// Reverses the packing in Win_ArenaList_FillRows: 120053 gives entry 3, code 5, index 12. The code
// has three digits of room, enough for the codes 1 to 80 packed there.
ArenaRow DecodeArenaRow(std::int32_t v) { return {v % 10, (v % 10000) / 10, v / 10000}; }

// `s` must not be null and `entry` must be below 4; the callers check both first. The zeroed
// buffer keeps the result a proper string if no name is written.
std::string ArenaRoleName(const SoulSetRecord* s, std::int32_t entry) {
  char name[64] = {};
  Tbl_GetCharacterName(s->roles[entry].character, name, sizeof name);
  return name;
}

struct ArenaBoard : BoardFrame {
  ArenaBoard() : BoardFrame({.menu = kMenuArenaList, .title = 20676, .backY = 464, .wheel = {52, 97, 353, 361}}) {}

  void BuildBoard(WindowRef& w) override {
    constexpr std::int32_t kHeads[][3] = {{41, 52, 87}, {42, 141, 87}, {43, 230, 87}, {44, 319, 88}};
    // Header ids 41 to 44 take the texts 20677 to 20680 in the same order.
    for (const auto& h : kHeads) Board_AddHeader(w, h[0], h[1], 71, h[2], 20, 20677 + (h[0] - 41));
    // Neither this nor Win_ArenaList_Open sets rows; they come from Win_ArenaList_FillRows.
    AddList(w, {.barX = 410, .barY = 67, .page = 17, .track = 359, .cellX = 52, .cellY = 97, .cells = 17,
                .cellWidth = 353, .cellHeight = 18, .pitch = 21});
  }

  void DrawBoard(WindowRef& w) override {
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\arenaListBG1.SHP", 48, 67, 0);
    // 17 stripes with the pitch of 21 the cells have, so both must change together.
    for (std::int32_t k = 0; k < 17; ++k)
      Menu_DrawShapeFile(w.object(), "Shape\\Menu\\arenaListBG2.SHP", 48, 97 + 21 * k, 0);
    Menu_DrawShapeFileInRect(w.object(), "Shape\\Menu\\ScrollBg01.SHP", 410, 67, 0, 410, 67, 425, 442);
    Win_OrgBar_DrawFlagsLine(w.object(), 50, 462);
    Win_OrgBar_DrawStatusLine(w.object(), 50, 482);
  }

  void OnBoardPressed(WindowRef&, std::int32_t id) override {
    if (id < 41 || id > 44) return;
    const BoardSortState s = Win_Board_Data().sort60;
    // Keys start at 0 here, while those of menu 58 start at 1.
    const std::int32_t key = id - 41;
    Win_ArenaList_SortRows(key, Win_Board_NextSortOrder(key == s.key, s.order));
  }

  void OnCell(WindowRef& w, std::int32_t, std::int32_t v, std::int32_t event) override {
    const ArenaRow row = DecodeArenaRow(v);
    if (Tbl_GetSoulSetRecord(row.code) == nullptr || row.entry >= 4 || row.index >= kOrgChoiceEntries) return;
    if (event == ElementEvent_Click) Obj_SetActive(w.object(), 1);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t v) override {
    const ArenaRow row = DecodeArenaRow(v);
    const SoulSetRecord* s = Tbl_GetSoulSetRecord(row.code);
    // An index of 80 is the mark Win_ArenaList_FillRows gives when the choice list is there but
    // empty; such a row stays blank and OnCell ignores it.
    if (s == nullptr || row.entry >= 4 || row.index >= kOrgChoiceEntries) return;
    Board_CellText(cell, ArenaRoleName(s, row.entry).c_str(), 0, 87, 1);
    Board_CellText(cell, World_GetStageName(s->mapCode), 89, 87, 1);
    // Roles 0 and 1 share one text, roles 2 and 3 the other.
    Board_CellText(cell, Text_GetName(row.entry < 2 ? 20684 : 20683), 178, 87, 1);
    // Role 2 reads word 3 of its entry; a value of 12 there shows as "12/50".
    const std::string taken = std::to_string(OrgChoiceWord(row.index, 1 + row.entry)) + "/50";
    Board_CellText(cell, taken.c_str(), 267, 86, 1);
  }
};

}  // namespace

// ---- open operations ----

void* Win_BoardOptions_Open(void*) { return Board_OpenWindow<OptionBoard>(); }

void* Win_Board57_Open(void*) {
  SceneObject* w = Board_OpenWindow<RankingBoard>();
  if (w == nullptr) return nullptr;
  // Fills the list from the records already held, so the board need not wait for the answer to the
  // request below.
  Win_Board57_FillRows(w);
  BoardData& d = Win_Board_Data();
  if (BoardRequestDue(d.rankingRequestFrame)) {
    Board_SendWord(kMsgGetBillboard, static_cast<std::uint32_t>(World_GetPlayerCharId()));
    // Stamped only when a request was sent, so opening the board again within the wait does not
    // push the next request back.
    d.rankingRequestFrame = BoardFrameNow();
  }
  return w;
}

void* Win_Board58_Open(void*) {
  // The reset comes before the build, because BuildBoard collects and sets the rows at once.
  Win_Board_ResetList58();
  return Board_OpenWindow<CityBoard>();
}

void* Win_ArmyRanking_Open(void*) {
  SceneObject* w = Board_OpenWindow<ArmyRankingBoard>();
  if (w == nullptr) return nullptr;
  BoardData& d = Win_Board_Data();
  // This board has its own stamp, so the request of menu 57 does not hold it back. No fill is
  // needed here: BuildBoard has already set the rows.
  if (BoardRequestDue(d.armyRankingRequestFrame)) {
    Board_SendWord(kMsgBoardRequestB, static_cast<std::uint32_t>(World_GetPlayerCharId()));
    d.armyRankingRequestFrame = BoardFrameNow();
  }
  return w;
}

void* Win_ArenaList_Open(void*) {
  Win_Board_ResetList60();
  SceneObject* w = Board_OpenWindow<ArenaBoard>();
  // Not throttled: the request goes out each time the window is built.
  if (w != nullptr) Board_SendWord(kMsgBoardRequest, static_cast<std::uint32_t>(World_GetPlayerCharId()));
  return w;
}

// ---- menu 57 rows ----

std::int32_t Board57_CollectRows(std::int32_t filter, std::int32_t* out) {
  const BoardData& d = Win_Board_Data();
  std::int32_t n = 0;
  // Stops at 20 rows, the size of the array Win_Board57_FillRows passes in; raise both together.
  for (std::int32_t i = 0; i < kBoardRankingRecords && n < 20; ++i) {
    const BoardRankingRecord& r = d.rankingBlock[i];
    // The first record with force 0 ends the list, even if filled records follow it.
    if (r.force == 0) break;
    // Filters count from 0 and jobs from 1: filter 2 keeps job 3.
    if (filter == 6 || r.job == filter + 1) out[n++] = i;
  }
  return n;
}

std::int32_t Win_Board57_FillRows(SceneObject* window) {
  // Null stands for the window now registered for menu 57. If that is not there, is no ranking
  // board or has a filter outside 0 to 6, the result is -1, which differs from 0 for no matching
  // rows.
  if (window == nullptr) window = Menu_Get(kMenuBoard57);
  auto* board = window != nullptr ? dynamic_cast<RankingBoard*>(Menu_GetWindowBody(window)) : nullptr;
  if (board == nullptr || board->filter < 0 || board->filter > 6) return -1;
  std::int32_t rows[20];
  const std::int32_t n = Board57_CollectRows(board->filter, rows);
  // A new selection starts at the top; without this SetRows would keep the old scroll position as
  // far as the new length allows.
  board->position = 0;
  board->SetRows(std::span<const std::int32_t>(rows, static_cast<std::size_t>(n)));
  return n;
}

// ---- menu 58 rows ----

std::int32_t Board58_CollectRows(std::int32_t* out) {
  // In the temporary war stage the cities are numbered 3701 to 3949, otherwise 1 to 249. Either
  // way at most 249 rows are written, so `out` must have room for that many.
  const std::int32_t base = State_InTempWarStage() != 0 ? 3700 : 0;
  std::int32_t n = 0;
  for (std::int32_t c = base + 1; c <= base + 249; ++c) {
    const std::uint8_t* e = State_GetCityEntry(c);
    if (e == nullptr || e[5] == 0 || Tbl_HasStagePosition(c) == 0) continue;
    out[n++] = c;
  }
  return n;
}

void Win_Board58_SortRows(std::int32_t key, std::int32_t order) {
  if (key < 0 || key > 4) return;
  BoardData& d = Win_Board_Data();
  // Stored before the window is looked up, so the choice is kept even when menu 58 is not open.
  d.sort58 = BoardSortState{key, order};
  BoardFrame* board = Board_OpenBody(kMenuBoard58);
  if (board == nullptr) return;
  std::int32_t rows[249];
  // Collects the rows again instead of sorting the shown ones, so each sort starts from ascending
  // city numbers and key 0 brings that order back.
  const std::int32_t n = Board58_CollectRows(rows);
  // Returns a std::string by value because some names are temporaries: the text is copied before
  // they go. The comparison builds both strings anew each time it is called.
  const auto text = [key](std::int32_t c) -> std::string {
    switch (key) {
      case 1: return BoardOrDash(World_GetStageName(c));
      case 2: {
        const std::uint8_t* e = State_GetCityEntry(c);
        return BoardOrDash(e != nullptr ? World_GetForceName(e[kCityForceAt]) : nullptr);
      }
      // Key 3 sorts by the leader's name and key 4 by the army's, the order of the columns.
      default: return BoardOrDash(CityHolderName(c, key == 3).c_str());
    }
  };
  if (key != 0)
    Board_SelectionSort(std::span<std::int32_t>(rows, static_cast<std::size_t>(n)), order,
                        [&text](std::int32_t a, std::int32_t b) {
                          return Board_CompareText(text(a).c_str(), text(b).c_str());
                        });
  // SetRows keeps the scroll position, so sorting does not throw the list back to the top.
  board->SetRows(std::span<const std::int32_t>(rows, static_cast<std::size_t>(n)));
}

// ---- menu 60 rows ----

void Win_ArenaList_FillRows(SceneObject* window) {
  if (window == nullptr) window = Menu_Get(kMenuArenaList);
  auto* board = window != nullptr ? dynamic_cast<ArenaBoard*>(Menu_GetWindowBody(window)) : nullptr;
  if (board == nullptr) return;
  const std::int32_t count = OrgChoiceCount();
  std::vector<std::int32_t> rows;
  // 80 codes with up to 4 roles each give at most 320 rows, the limit Win_ArenaList_SortRows
  // accepts.
  for (std::int32_t code = 1; code <= 80; ++code) {
    const SoulSetRecord* s = Tbl_GetSoulSetRecord(code);
    if (s == nullptr || s->mapCode == 0) continue;
    std::int32_t index = count;
    // Without a choice list the index is 0, so the rows still show and their counts read 0/50. A
    // list that is there but empty gives 80, which DrawCell leaves blank.
    if (OrgChoices() == nullptr)
      index = 0;
    else if (count == 0)
      index = kOrgChoiceEntries;
    for (std::int32_t e = 0; e < count; ++e)
      if (OrgChoiceWord(e, 0) == s->mapCode) {
        // The first entry with the map code wins; later duplicates are not looked at.
        index = e;
        break;
      }
    // Each role with a character gets a row of its own. Index 7, code 12 and role 1 pack to 70121,
    // which DecodeArenaRow takes apart again.
    for (std::int32_t entry = 0; entry < 4; ++entry)
      if (s->roles[entry].character != 0) rows.push_back((index * 1000 + code) * 10 + entry);
  }
  board->SetRows(rows);
}

void Win_ArenaList_SortRows(std::int32_t key, std::int32_t order) {
  if (key < 0 || key > 3) return;
  BoardFrame* board = Board_OpenBody(kMenuArenaList);
  if (board == nullptr) return;
  // Sorts the list's own array in place, unlike menu 58, so no SetRows call follows and the scroll
  // position is not touched.
  std::span<std::int32_t> rows = board->Rows();
  if (rows.empty() || rows.size() > 320) return;
  const auto compare = [key](std::int32_t a, std::int32_t b) -> std::int32_t {
    const ArenaRow x = DecodeArenaRow(a), y = DecodeArenaRow(b);
    const SoulSetRecord* sx = Tbl_GetSoulSetRecord(x.code);
    const SoulSetRecord* sy = Tbl_GetSoulSetRecord(y.code);
    // Rows that cannot be looked up compare as equal to all others, which keeps the null records
    // away from the name lookups below.
    if (sx == nullptr || sy == nullptr || x.entry >= 4 || y.entry >= 4) return 0;
    switch (key) {
      case 0: return Board_CompareText(ArenaRoleName(sx, x.entry).c_str(), ArenaRoleName(sy, y.entry).c_str());
      case 1: return Board_CompareText(World_GetStageName(sx->mapCode), World_GetStageName(sy->mapCode));
      case 2: return x.entry - y.entry;
      // Both counts are 16-bit words, so the difference cannot overflow; the result is negative
      // when the first row has fewer.
      default: return OrgChoiceWord(x.index, 1 + x.entry) - OrgChoiceWord(y.index, 1 + y.entry);
    }
  };
  Board_SelectionSort(rows, order, compare);
  // Stored only after a sort has taken place: with the board closed or empty the old state stays,
  // unlike in menu 58.
  Win_Board_Data().sort60 = BoardSortState{key, order};
}

// ---- registration ----

void Win_Board_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_NpcOptionBoard, &Win_BoardOptions_Open, nullptr);
  Menu_SetWindowFunctions(kMenuBoard57, &Win_Board57_Open, nullptr);
  Menu_SetWindowFunctions(kMenuBoard58, &Win_Board58_Open, nullptr);
  Menu_SetWindowFunctions(kMenuArmyRanking, &Win_ArmyRanking_Open, nullptr);
  Menu_SetWindowFunctions(kMenuArenaList, &Win_ArenaList_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_ListBoard61, &Win_Board61_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_ListBoard62, &Win_Board62_Open, nullptr);
}

namespace {
// Menus 56 to 62 open the boards from the start of every program that links the boards' handlers.
struct BoardWindowRegistrar {
  // Runs during static initialisation, before main, so Menu_SetWindowFunctions must already work
  // at that point and must not rely on other objects being constructed.
  BoardWindowRegistrar() { Win_Board_RegisterWindows(); }
};
const BoardWindowRegistrar g_boardWindowRegistrar;
}  // namespace
