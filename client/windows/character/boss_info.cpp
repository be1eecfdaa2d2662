// The boss information window, menu 114 (see boss_info.h).

#include "client/windows/character/boss_info.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "client/shell/upper_hooks.h"
#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/composite_table.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/stage_table.h"
#include "client/windows/trade/name_box.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/pulse.h"
#include "engine/objects/controls.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_names.h"

namespace {

// The first id answers the close button in OnInputOff; the other three are list ids, handed to
// Menu_CreateListData and received again as `listId` in OnCell and DrawCell.
constexpr std::int32_t kBossClose = 4, kBossList = 1, kBossStats = 2, kBossDrops = 3;
// The stats list has a fixed 100 rows: 11 fixed lines plus two for each of at most 15 shown spawns
// take 41, which leaves 59 for skills, attacks and defences.
constexpr std::int32_t kBossSearchBytes = 255, kBossShownSpawns = 15, kBossStatsRows = 100;

// `indexes` holds army record numbers, which start at 1, in table order; entries from `count` on
// are meaningless.
struct BossResults {
  std::uint32_t indexes[kBossResultsMax] = {};
  std::int32_t count = 0;
};
// A count of 0 means that no search is in force and the list runs over the whole army table;
// otherwise list rows go through `indexes`. It lives outside the window, so closing and opening
// the menu keeps the last search until it is reset or replaced.
BossResults g_bossResults;
// Set by Win_BossInfo_Open before the window is created, because Build sizes the boss list from
// it. It also bounds clicks, row drawing and Win_BossInfo_SelectRow.
std::int32_t g_bossListLength = 0;
char g_stageNameText[256] = {};

// Both texts cut to 255 bytes and lower-cased; whether `name` holds `search`, compared only from
// the start of a character.
bool BossContains(const char* name, const char* search) {
  // The zeroed buffers are one byte longer than strncpy may write, so a text cut at 255 bytes
  // still ends in a null.
  char hay[kBossSearchBytes + 1] = {}, needle[kBossSearchBytes + 1] = {};
  std::strncpy(hay, name != nullptr ? name : "", kBossSearchBytes);
  std::strncpy(needle, search != nullptr ? search : "", kBossSearchBytes);
  Win_BossInfo_LowerAscii(hay);
  Win_BossInfo_LowerAscii(needle);
  const std::size_t n = std::strlen(needle), h = std::strlen(hay);
  // Without this an empty search text would match each name, since a memcmp over 0 bytes reports
  // equality.
  if (n == 0) return false;
  // The bound keeps memcmp inside the text: with 10 bytes of name and 4 of search text the last
  // start tried is 6, and a search text longer than the name is never compared.
  for (std::size_t i = 0; i + n <= h;) {
    if (std::memcmp(hay + i, needle, n) == 0) return true;
    // A byte of 0x80 or more leads a two-byte character, so both bytes are stepped over. The
    // second byte can have the value of an ASCII letter, and starting there would give false hits.
    // A lead byte at the very end counts as one.
    i += static_cast<unsigned char>(hay[i]) >= 0x80 && hay[i + 1] != '\0' ? 2 : 1;
  }
  return false;
}

// Turns a list row into its record. Without results row 0 is record 1, as records count from 1;
// with results row 0 is whatever number `indexes[0]` holds. Negative rows and rows past the
// results give null.
const ArmyRecord* BossOfRow(std::int32_t row) {
  if (row < 0) return nullptr;
  if (g_bossResults.count == 0) return Tbl_GetArmyRecord(row + 1);
  if (row >= g_bossResults.count) return nullptr;
  return Tbl_GetArmyRecord(static_cast<std::int32_t>(g_bossResults.indexes[row]));
}
// Passes a null record through as null, so callers can chain it onto BossOfRow or SelectedBoss and
// test once.
const CharacterRecord* BossCharacter(const ArmyRecord* a) {
  return a != nullptr ? Tbl_GetCharacterRecord(static_cast<std::int32_t>(a->boss)) : nullptr;
}

// The walk every search shares: each boss in order, at most one result each, stopped with a
// notice at the cap.
template <class Matches>
void BossWalk(Matches matches) {
  const std::int32_t count = Tbl_GetArmyCount();
  for (std::int32_t n = 1; n <= count; ++n) {
    // Tested before the next record is looked at, which keeps the write below inside `indexes`.
    // The notice therefore appears when the results are full and records remain, whether or not
    // those would match; results that fill up on the last record give no notice.
    if (g_bossResults.count >= kBossResultsMax) {
      Win_Chat_ShowSystemMessageId(5093016);
      return;
    }
    const ArmyRecord* a = Tbl_GetArmyRecord(n);
    if (a != nullptr && matches(*a)) g_bossResults.indexes[g_bossResults.count++] = static_cast<std::uint32_t>(n);
  }
}

// The list length, the row counts and `resultMode` are fixed when the window is opened, so a
// changed result set is shown by closing and opening the menu again. The selection then starts at
// row 0.
void BossReopen() {
  Menu_Close(MenuId_BossInfo);
  Menu_OpenBossInfo(nullptr);
}

// The literals go through os::Big5, while `typed` is appended byte for byte, in the same form in
// which the searches compare it with the table names.
void BossLine(const std::string& utf8Head, std::int32_t count, const std::string& utf8Middle, const char* typed,
              const std::string& utf8Tail) {
  std::string line = os::Big5(utf8Head) + std::to_string(count) + os::Big5(utf8Middle);
  if (typed != nullptr) line += typed;
  line += os::Big5(utf8Tail);
  Win_Chat_ShowSystemMessage(line.c_str());
}

// `cells` is the number of visible cells, `page` the scroll bar's page, here the same number, and
// `pitch` the vertical distance between cells. The boss list has cells 25 high at a pitch of 30,
// so 5 pixels stay free between them.
struct BossColumn {
  std::int32_t id, barX, page, rows, cells, x, y, width, height, pitch;
};
// The boss list's row count of 0 is not used: Build puts g_bossListLength in its place. The order
// of the entries is also the order of `lists` and `positions`, on which OnFrame relies.
constexpr BossColumn kBossColumns[3] = {{kBossList, 275, 14, 0, 14, 32, 118, 220, 25, 30},
                                        // The stats rows reach their scroll bar (290, not 220
                                        // wide): the long lines stay inside their own row.
                                        {kBossStats, 623, 14, kBossStatsRows, 14, 316, 118, 290, 25, 25},
                                        {kBossDrops, 852, 11, 50, 11, 667, 118, 150, 36, 36}};

// The window holds the chosen row and the three lists. A click in the boss list changes
// `selected`, and the stats and drop cells look the boss up from it whenever they draw, so no
// refresh call is needed after a selection.
struct BossWindow : TradeWindow {
  BossWindow() : TradeWindow({.drag = true}) {}
  // A row of the boss list, not a record number; BossOfRow translates it.
  std::int32_t selected = 0;
  std::int32_t positions[3] = {};
  ListOptionRecord* lists[3] = {};
  // Taken once when the window is created, and used to choose between the two sets of cell
  // functions.
  bool resultMode = g_bossResults.count != 0;
  // The boss whose missing records were last told: the notice goes to the chat once per chosen
  // boss, not from every cell in every frame, so it cannot flood the chat.
  const ArmyRecord* told = nullptr;
  std::int32_t toldWhat = 0;

  void Build(WindowRef& w) override {
    w.Add({.x = 883, .y = 32, .id = kBossClose, .shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP"), .frames = 1,
           .callback = &Win_BossInfo_OnButton, .soundId = 4});
    const ShapeId button = Shape_LookupName("Shape\\Menu\\btn08_1.SHP");
    const std::int32_t ids[4] = {kBossButtonName, kBossButtonDrop, kBossButtonMap, kBossButtonReset};
    for (std::int32_t i = 0; i < 4; ++i)
      w.Add({.x = 317 + 75 * i, .y = 485, .width = 75, .height = 40, .id = ids[i], .shape = button, .frames = 1,
             .callback = &Win_BossInfo_OnButton, .soundId = 4});
    for (std::int32_t c = 0; c < 3; ++c) {
      const BossColumn& col = kBossColumns[c];
      const std::int32_t rows = col.id == kBossList ? g_bossListLength : col.rows;
      // The bar comes first because the list is created with it, and the cells are then added to
      // that list. Each bar gets its own entry of `positions`, so the columns scroll
      // independently.
      SceneObject* bar = Menu_AddScrollBar(w.object(), 1, rows, col.page, &positions[c], 400, 0, 16, col.barX, 101);
      lists[c] = Menu_CreateListData(col.id, bar, Text_GetWave(4), 0, &Menu_DriverCellCallback);
      Menu_AddGridCells(w.object(), lists[c], col.cells, 1, col.x, col.y, col.width, col.height, col.width, col.pitch);
      Menu_SetListRows(lists[c], rows, nullptr, nullptr, nullptr);
      if (bar != nullptr) Obj_SetScroll(bar, rows, 0, col.page, 1, 0);
    }
  }

  void Draw(WindowRef& w) override {
    for (const auto& [id, x] : {std::pair{5093000, 64}, std::pair{5093001, 378}, std::pair{5093002, 681}})
      Menu_DrawTextDefault(w.object(), Text_GetName(id), x, 60, 182, 35, 3, 0, 1, 2, kAlignCentre, 0);
  }

  void OnFrame(WindowRef& w) override {
    // The three wheel rectangles cover separate x ranges (0 to 300, 317 to 617, 657 to 900), so
    // the wheel moves the column under the mouse and leaves the other two alone.
    if (Menu_IsMouseInRect(w.x(), w.y() + 72, 300, 479)) Menu_WheelScrollList(w.object(), lists[0]);
    if (Menu_IsMouseInRect(w.x() + 317, w.y() + 68, 300, 479)) Menu_WheelScrollList(w.object(), lists[1]);
    if (Menu_IsMouseInRect(w.x() + 657, w.y() + 68, 243, 479)) Menu_WheelScrollList(w.object(), lists[2]);
  }

  void OnInputOff(WindowRef& w, std::int32_t id) override {
    NameBoxCallback prompt = nullptr;
    std::int32_t text = 0;
    switch (id) {
      case 3:
      case kBossClose:
        Menu_Close(MenuId_BossInfo);
        return;
      case kBossButtonName: prompt = &Win_BossInfo_OnNamePrompt; text = 5093006; break;
      case kBossButtonDrop: prompt = &Win_BossInfo_OnDropPrompt; text = 5093007; break;
      case kBossButtonMap: prompt = &Win_BossInfo_OnMapPrompt; text = 5093008; break;
      case kBossButtonReset:
        // The results must be cleared before the reopening, since Win_BossInfo_Open decides from
        // their count whether to list all bosses.
        Win_BossInfo_ClearResults();
        BossReopen();
        return;
      default:
        return;
    }
    // The three searches share one prompt menu. A prompt that is already open is closed first, so
    // that the one opened next carries the callback of the button just pressed.
    Menu_Close(MenuId_NpcServiceAmount);
    // When the prompt cannot be opened the function leaves before HoldInput; otherwise the window
    // would wait for an answer that never comes.
    if (Menu_Open(MenuId_NpcServiceAmount, reinterpret_cast<void*>(prompt)) == nullptr) return;
    Win_NpcSvc_SetAmountText(text);
    HoldInput(w);  // until the prompt answers
  }

  void OnCell(WindowRef&, std::int32_t listId, std::int32_t row, std::int32_t event) override {
    // The 14 cells exist even when there are fewer bosses, so a click on a cell below the last row
    // has to leave the selection as it is.
    if (listId == kBossList && event == ElementEvent_Click && row >= 0 && row < g_bossListLength) selected = row;
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t row) override {
    switch (listId) {
      case kBossList:
        resultMode ? Win_BossInfo_DrawFoundBossCell(cell, row) : Win_BossInfo_DrawBossCell(cell, row);
        return;
      case kBossStats:
        resultMode ? Win_BossInfo_DrawFoundStatsCell(cell, row) : Win_BossInfo_DrawStatsCell(cell, row);
        return;
      case kBossDrops:
        resultMode ? Win_BossInfo_DrawFoundDropCell(cell, row) : Win_BossInfo_DrawDropCell(cell, row);
        return;
      default:
        return;
    }
  }
};

// The cast relies on menu 114 being created as a BossWindow, which Win_BossInfo_Open does. Null
// when the menu is closed.
BossWindow* OpenBoss() {
  SceneObject* w = Menu_Get(MenuId_BossInfo);
  return w != nullptr ? static_cast<BossWindow*>(Trade_GetWindow(w)) : nullptr;
}

// The boss the stats and drop columns show: its record when present with a spawn count not below 0.
const ArmyRecord* SelectedBoss() {
  const BossWindow* b = OpenBoss();
  const ArmyRecord* a = b != nullptr ? BossOfRow(b->selected) : nullptr;
  return a != nullptr && a->spawnCount >= 0 ? a : nullptr;
}

// The prompts' shared answer: the search runs on a confirmed, non-empty text.
std::int32_t BossPrompt(char* text, std::int32_t button, void (*search)(const char*)) {
  SceneObject* w = Menu_Get(MenuId_BossInfo);
  if (w == nullptr) return 1;
  BossWindow* b = OpenBoss();
  if (button == 2) {
    if (b != nullptr) b->ReleaseInput(w);
    return 1;
  }
  if (button != 1) return 0;
  if (text == nullptr || text[0] == '\0') {
    Win_Chat_ShowSystemMessageId(5093015);
    return 0;
  }
  g_bossResults.count = 0;
  search(text);
  if (b != nullptr) b->ReleaseInput(w);
  return 1;
}

// The chat notice of a selected boss's missing record (1 character, 2 drop list), once per boss.
void BossMissing(const ArmyRecord* a, std::int32_t what) {
  BossWindow* b = OpenBoss();
  if (b == nullptr || (b->told == a && b->toldWhat == what)) return;
  b->told = a;
  b->toldWhat = what;
  Win_Chat_ShowSystemMessage(os::Big5(what == 1 ? "無法獲取BOSS角色數據！" : "無法獲取BOSS掉落數據！").c_str());
}

// A stats line; the long ones (580 wide: the name line, the spawn places and their respawn
// values) in the 16-pixel font, so they end inside the stats page instead of running on under
// the drop page.
void BossText(SceneObject* cell, const std::string& text, std::int32_t width) {
  Menu_DrawTextDefault(cell, text.c_str(), 10, 0, width, 22, width > 300 ? 1 : 0, 0, 1, 2, kAlignLeft, 0);
}

std::string BossFormat(const char* utf8Label, long long a) { return os::Big5(utf8Label) + std::to_string(a); }

// Serves both modes, since BossOfRow already resolves the row. A boss without a character record
// leaves its row blank instead of closing the gap, so row numbers keep matching the records.
void DrawBossRow(SceneObject* cell, std::int32_t row) {
  const BossWindow* b = OpenBoss();
  if (cell == nullptr || b == nullptr || row < 0 || row >= g_bossListLength) return;
  const CharacterRecord* ch = BossCharacter(BossOfRow(row));
  if (ch == nullptr) return;
  // The highlight is drawn before the text so that it lies under it.
  if (row == b->selected)
    Menu_FillBox(cell->x + 5, cell->y, cell->x + cell->collideX2 + 20, cell->y + cell->collideY2, cell->plane,
                 Win_Util_PulseColour());
  const std::string line = std::string(Text_GetName(ch->name) != nullptr ? Text_GetName(ch->name) : "") + " Lv:" +
                           std::to_string(ch->level);
  Menu_DrawTextDefault(cell, line.c_str(), 10, 0, 280, 22, 0, 0, 1, 2, kAlignLeft, 0);
}

void DrawStatsRow(SceneObject* cell, std::int32_t row) {
  if (cell == nullptr || SelectedBoss() == nullptr) return;
  if (BossCharacter(SelectedBoss()) == nullptr) {
    BossMissing(SelectedBoss(), 1);
    return;
  }
  char line[600];
  Win_BossInfo_StatsLine(row, line, sizeof line);
  // Row 0 and the rows from 11 on hold names, places and skills and get the wide setting; rows 1
  // to 10 are short numbers for which 180 is enough.
  if (line[0] != '\0') BossText(cell, line, row == 0 || row >= 11 ? 580 : 180);
}

void DrawDropRow(SceneObject* cell, std::int32_t row) {
  const ArmyRecord* a = SelectedBoss();
  // The list is built with 50 rows, so this test, not the row count, keeps the read of `pairs`
  // inside the array.
  if (cell == nullptr || a == nullptr || row < 0 || row >= kDropPairs) return;
  const CharacterRecord* ch = BossCharacter(a);
  if (ch == nullptr) {
    BossMissing(a, 1);
    return;
  }
  const DropRecord* drop = Tbl_GetDropRecord(ch->drop);
  if (drop == nullptr) {
    BossMissing(a, 2);
    return;
  }
  const std::int32_t code = drop->pairs[row][0];
  // An empty drop slot leaves a blank row; later drops do not move up, so a row always equals its
  // slot number.
  if (code == 0) return;
  Menu_DrawShape(cell, ItemText_GetItemShape(code), 0, 0, 0, 0, 0, 100, 100);
  const char* name = g_UpperHooks.assistItemNameText(code);
  Menu_DrawTextDefault(cell, name != nullptr ? name : "", 39, 10, 180, 22, 0, 0, 1, 2, kAlignLeft, 0);
  // The icon and the name are drawn even for a code without an item record; the tip needs the
  // record as well as a pressed cell.
  if (Tbl_GetItemRecord(code) != nullptr && Menu_IsCellPressed(cell) != 0)
    ItemText_ShowItemCodeTip(cell->x + 17, cell->y, 36, code, 1);
}

}  // namespace

// Picks the whole table or the last results, sets the list length, and only then creates the
// window. With nothing to list it says so in the chat and returns null without opening anything.
void* Win_BossInfo_Open(void*) {
  if (g_bossResults.count == 0) {
    Win_Chat_ShowSystemMessage(os::Big5("載入全地圖BOSS信息").c_str());
    g_bossListLength = Tbl_GetArmyCount();
  } else {
    Win_Chat_ShowSystemMessage(os::Big5("載入查詢BOSS信息").c_str());
    g_bossListLength = g_bossResults.count;
  }
  if (g_bossListLength == 0) {
    Win_Chat_ShowSystemMessage(os::Big5("沒有BOSS數據").c_str());
    return nullptr;
  }
  std::int32_t width = 920, height = 540;
  Menu_ShapeSize("Shape\\Menu\\Boss_information.SHP", &width, &height);
  SceneObject* w = Trade_OpenWindow<BossWindow>({.x = 45, .y = 21, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName("Shape\\Menu\\Boss_information.SHP");
  return w;
}

void Win_BossInfo_Toggle() {
  if (Menu_Get(MenuId_BossInfo) != nullptr) Menu_Close(MenuId_BossInfo);
  else Menu_OpenBossInfo(nullptr);
}

void Win_BossInfo_RegisterWindows() { Menu_SetWindowFunctions(MenuId_BossInfo, &Win_BossInfo_Open, nullptr); }

namespace {
struct BossWindowRegistrar {
  BossWindowRegistrar() { Win_BossInfo_RegisterWindows(); }
};
// Its constructor registers the menu during static initialisation. The order of such constructors
// across source files is not fixed, so Menu_SetWindowFunctions must not depend on another file's
// having run first.
const BossWindowRegistrar g_bossWindowRegistrar;
}  // namespace

void Win_BossInfo_Process(SceneObject* window, std::int32_t flags) { Trade_WindowProc(window, flags); }

// One callback serves all five buttons. On a draw event it labels the four lower ones; the close
// button falls to the default and gets no label. A left or right click merely stores the id as a
// click, and the action itself is in OnInputOff under the same ids.
void Win_BossInfo_OnButton(SceneObject* button, std::int32_t event, std::int32_t id) {
  if (event == ElementEvent_Draw) {
    std::int32_t text = 0;
    switch (id) {
      case kBossButtonReset: text = 5093029; break;
      case kBossButtonName: text = 5093026; break;
      case kBossButtonDrop: text = 5093027; break;
      case kBossButtonMap: text = 5093028; break;
      default: return;
    }
    Menu_DrawButtonLabel(button, 2, Text_GetName(text));
    return;
  }
  if (event == ElementEvent_Click || event == ElementEvent_RightClick) Menu_StorePressedId(button, ElementEvent_Click, id);
}

void Win_BossInfo_DrawBossCell(SceneObject* cell, std::int32_t row) { DrawBossRow(cell, row); }
void Win_BossInfo_DrawFoundBossCell(SceneObject* cell, std::int32_t row) { DrawBossRow(cell, row); }
void Win_BossInfo_DrawStatsCell(SceneObject* cell, std::int32_t row) { DrawStatsRow(cell, row); }
void Win_BossInfo_DrawFoundStatsCell(SceneObject* cell, std::int32_t row) { DrawStatsRow(cell, row); }
void Win_BossInfo_DrawDropCell(SceneObject* cell, std::int32_t row) { DrawDropRow(cell, row); }
void Win_BossInfo_DrawFoundDropCell(SceneObject* cell, std::int32_t row) { DrawDropRow(cell, row); }

// Rows 0 to 10 are fixed, then come two rows per shown spawn, then skills, attack types and
// defence types without gaps. With 3 spawns, row 14 gives k = 1 and an odd remainder, so it is the
// respawn line of spawn 2, and row 17 is the first skill. A row past the end, or a missing boss,
// leaves `out` empty.
void Win_BossInfo_StatsLine(std::int32_t row, char* out, std::int32_t size) {
  if (out == nullptr || size <= 0) return;
  out[0] = '\0';
  const ArmyRecord* a = SelectedBoss();
  const CharacterRecord* ch = BossCharacter(a);
  if (ch == nullptr || row < 0) return;
  std::string line;
  const char* name = Text_GetName(ch->name);
  // `a` cannot be null here, because BossCharacter gives a record only for a boss that exists.
  // SelectedBoss has also ruled out a negative spawn count, so the row arithmetic below stays
  // valid.
  const std::int32_t spawns = std::min(a->spawnCount, kBossShownSpawns);
  if (row <= 10) {
    switch (row) {
      case 0: line = os::Big5("名字:") + (name != nullptr ? name : ""); break;
      case 1: line = BossFormat("等級:", ch->level); break;
      // The step through an unsigned 32-bit value prints hit points with the top bit set as a
      // large positive number: a stored -1 shows as 4294967295.
      case 2: line = BossFormat("血量:", static_cast<long long>(static_cast<std::uint32_t>(ch->hp))); break;
      case 3: line = BossFormat("攻擊力:", ch->damage[0]) + "," + std::to_string(ch->damage[1]); break;
      case 4: line = BossFormat("防禦力:", ch->defense); break;
      case 5: line = BossFormat("武力:", ch->attrStr); break;
      case 6: line = BossFormat("智力:", ch->attrInt); break;
      case 7: line = BossFormat("精神:", ch->attrMind); break;
      case 8: line = BossFormat("體魄:", ch->attrCon); break;
      case 9: line = BossFormat("反應:", ch->attrDex); break;
      default: line = BossFormat("武將技傷害:", ch->magicPower); break;
    }
  } else if (row < 11 + 2 * spawns) {
    const std::int32_t k = (row - 11) / 2;
    const ArmySpawn& s = a->spawns[k];
    if ((row - 11) % 2 == 0) {
      // Positions are divided by 64 for display, so x = 640 shows as 10. The spawn number is shown
      // from 1.
      line = BossFormat("刷新", k + 1) + ": " + Win_BossInfo_StageNameText(s.stage) + " (" + std::to_string(s.x / 64) +
             "," + std::to_string(s.y / 64) + ")";
    } else {
      line = BossFormat("重生範圍", k + 1) + ": " + std::to_string(s.respawnRange) + "  " + BossFormat("重生延遲", k + 1) +
             ": " + std::to_string(s.respawnDelay);
    }
  } else {
    // `r` is the number of present entries still to pass, shared by the three loops below. With
    // two skills and r = 2, the skills bring it to 0 and the first non-zero attack type is the
    // line.
    std::int32_t r = row - 11 - 2 * spawns;
    for (const auto& pair : ch->specialAttack) {
      // An entry skipped here does not count down `r`, which is why empty slots leave no blank
      // rows.
      if (pair[0] == 0 || pair[1] == 0) continue;
      if (r-- == 0) {
        const char* magic = Tbl_GetMagicNameText(pair[0]);
        line = os::Big5("技能:") + (magic != nullptr ? magic : "") + " Lv:" + std::to_string(pair[1]);
        break;
      }
    }
    for (std::int32_t type = 1; line.empty() && type <= 8; ++type) {
      // The order of the two tests matters: `r` is counted down only for a type whose value is not
      // 0. Types 1 to 8 take their names from texts 24034 to 24041.
      if (ch->magicAttackType[type] == 0 || r-- != 0) continue;
      line = std::string(Text_GetName(24034 + type - 1)) + os::Big5("傷:") + std::to_string(ch->magicAttackType[type]);
    }
    for (std::int32_t type = 1; line.empty() && type <= 8; ++type) {
      // Read as a signed byte, so a stored 200 becomes -56 and is left out like 0.
      const auto value = static_cast<std::int8_t>(ch->magicDefenseType[type]);
      if (value <= 0 || r-- != 0) continue;
      line = std::string(Text_GetName(24034 + type - 1)) + os::Big5("防:") + std::to_string(value);
    }
  }
  std::snprintf(out, static_cast<std::size_t>(size), "%s", line.c_str());
}

std::int32_t Win_BossInfo_SelectedRow() {
  const BossWindow* b = OpenBoss();
  return b != nullptr ? b->selected : -1;
}
void Win_BossInfo_SelectRow(std::int32_t row) {
  if (BossWindow* b = OpenBoss(); b != nullptr && row >= 0 && row < g_bossListLength) b->selected = row;
}

// ---- searches ----

void Win_BossInfo_LowerAscii(char* text) {
  if (text == nullptr) return;
  for (std::size_t i = 0; text[i] != '\0';) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Both bytes of a two-byte character are skipped. Its second byte may lie in the range A to Z,
    // and lowering it would turn the character into a different one.
    if (c >= 0x80) {
      // A lead byte directly before the end has no partner; a step of 2 would jump over the
      // terminator.
      if (text[i + 1] == '\0') return;
      i += 2;
      continue;
    }
    text[i] = static_cast<char>(std::tolower(c));
    ++i;
  }
}

// Null and empty texts count as blank, so the searches use it on table names as their null test
// too. Bytes of 0x80 and above are non-blank without asking isspace, whose answer for them depends
// on the locale.
std::int32_t Win_BossInfo_IsBlank(const char* text) {
  if (text == nullptr) return 1;
  for (const char* p = text; *p != '\0'; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80 || !std::isspace(static_cast<unsigned char>(*p))) return 0;
  return 1;
}

// Returns the one shared buffer, which the next call overwrites, so the text must be used or
// copied before that. A stage without a name gives an empty text, not null.
const char* Win_BossInfo_StageNameText(std::int32_t stage) {
  const char* name = Text_GetName(Tbl_GetStageNameId(stage));
  std::snprintf(g_stageNameText, sizeof g_stageNameText, "%s", name != nullptr ? name : "");
  return g_stageNameText;
}

// An empty text is refused before the results are cleared, so they survive it. A text of spaces is
// searched as typed, unlike in the drop and map searches. A hit opens the window even when it was
// closed.
void Win_BossInfo_SearchByName(const char* text) {
  if (text == nullptr || text[0] == '\0') {
    Win_Chat_ShowSystemMessageId(5093015);
    return;
  }
  Win_BossInfo_ClearResults();
  BossWalk([text](const ArmyRecord& a) {
    const CharacterRecord* ch = BossCharacter(&a);
    const char* name = ch != nullptr ? Text_GetName(ch->name) : nullptr;
    return name != nullptr && name[0] != '\0' && BossContains(name, text);
  });
  if (g_bossResults.count == 0) {
    Win_Chat_ShowSystemMessageId(5093017);
    return;
  }
  BossLine("共找到 ", g_bossResults.count, " 個匹配數據", nullptr, "");
  BossReopen();
}

namespace {
// The searches by drop and by map: the results cleared, the blank and empty-index notices, the
// walk, and the count line naming the text as typed; an open window shows the results.
template <class Matches>
void BossFuzzySearch(const char* text, std::int32_t blankNotice, std::int32_t noneNotice, const char* utf8Middle,
                     const char* utf8Tail, Matches matches) {
  // The old results go first, so a blank text also ends an earlier search.
  Win_BossInfo_ClearResults();
  if (Win_BossInfo_IsBlank(text)) {
    Win_Chat_ShowSystemMessageId(blankNotice);
    return;
  }
  if (Tbl_GetArmyCount() == 0) {
    Win_Chat_ShowSystemMessageId(5093012);
    return;
  }
  BossWalk(matches);
  if (g_bossResults.count == 0) {
    Win_Chat_ShowSystemMessageId(noneNotice);
    return;
  }
  BossLine("模糊匹配：共找到 ", g_bossResults.count, utf8Middle, text, utf8Tail);
  if (Menu_Get(MenuId_BossInfo) != nullptr) BossReopen();
}
}  // namespace

// Goes from the boss to its character to the drop list; a boss lacking either, or with drop number
// 0, does not match. The first fitting item settles it, so several fitting drops still give one
// result.
void Win_BossInfo_SearchByDrop(const char* text) {
  BossFuzzySearch(text, 5093015, 5093018, " 個BOSS掉落包含「", "」的物品", [text](const ArmyRecord& a) {
    const CharacterRecord* ch = BossCharacter(&a);
    const DropRecord* drop = ch != nullptr && ch->drop != 0 ? Tbl_GetDropRecord(ch->drop) : nullptr;
    if (drop == nullptr) return false;
    for (const auto& pair : drop->pairs) {
      if (pair[0] <= 0) continue;
      const char* name = g_UpperHooks.assistItemNameText(pair[0]);
      if (!Win_BossInfo_IsBlank(name) && BossContains(name, text)) return true;
    }
    return false;
  });
}

void Win_BossInfo_SearchBySpawnMap(const char* text) {
  BossFuzzySearch(text, 5093019, 5093020, " 個BOSS刷新在包含「", "」的地圖", [text](const ArmyRecord& a) {
    // The limit keeps the index inside `spawns`, and a negative count simply runs no turn. The
    // search is not cut to the 15 places of the stats column.
    for (std::int32_t k = 0; k < std::min(a.spawnCount, kArmySpawns); ++k) {
      if (a.spawns[k].stage <= 0) continue;
      const char* name = Win_BossInfo_StageNameText(a.spawns[k].stage);
      if (!Win_BossInfo_IsBlank(name) && BossContains(name, text)) return true;
    }
    return false;
  });
}

std::int32_t Win_BossInfo_OnNamePrompt(char* text, std::int32_t button) {
  return BossPrompt(text, button, &Win_BossInfo_SearchByName);
}
std::int32_t Win_BossInfo_OnDropPrompt(char* text, std::int32_t button) {
  return BossPrompt(text, button, &Win_BossInfo_SearchByDrop);
}
std::int32_t Win_BossInfo_OnMapPrompt(char* text, std::int32_t button) {
  return BossPrompt(text, button, &Win_BossInfo_SearchBySpawnMap);
}

std::int32_t Win_BossInfo_ResultCount() { return g_bossResults.count; }
// 0 stands for "no such result" and cannot be confused with a record, as record numbers start at
// 1.
std::uint32_t Win_BossInfo_Result(std::int32_t n) {
  return n >= 0 && n < g_bossResults.count ? g_bossResults.indexes[n] : 0;
}
void Win_BossInfo_ClearResults() { g_bossResults = BossResults{}; }
std::int32_t Win_BossInfo_ListLength() { return g_bossListLength; }
