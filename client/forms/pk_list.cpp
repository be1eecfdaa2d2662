// The PK list, menu 86 (see prize_wheel.h).

#include <algorithm>
#include <cstring>

#include "client/forms/form.h"
#include "client/forms/form_lists.h"
#include "client/forms/form_widgets.h"
#include "client/forms/prize_wheel.h"
#include "client/menu/kit/control_desc.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/world/chat_messages.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "client/forms/quiz.h"

namespace {

// Keeps the PK list's table and shows it in a window. Form_OpenPkList registers the handler,
// empties the table, opens the window and asks the server for the list; PkList_OnMessage copies
// the answer into g_pkTable. The handler does not touch the window: a row fetches its entry
// through PkList_Entry whenever it is drawn, so rows stay blank until the answer is in. The table
// outlives the window and is emptied at the next opening.
std::uint8_t g_pkTable[kPkTableBytes] = {};

constexpr std::int32_t kPkCode = 4199;
constexpr std::int32_t kPkClose = 2222, kPkBoard = 2223;
constexpr std::int32_t kPkTitle = 21384, kPkBoardCaption = 20392;
constexpr std::int32_t kPkMenuBoard = 56;

// Position inside the list, and the text id of the heading. Headings and cells both read this
// table, so a change moves them together. Columns must not overlap: the second ends at 46 + 120 =
// 166, before the third begins at 169.
struct PkColumn {
  std::int32_t x, width, header;
};
constexpr PkColumn kPkColumns[7] = {{1, 44, 20758},   {46, 120, 20759}, {169, 40, 20760}, {212, 40, 20761},
                                    {254, 40, 20762}, {296, 40, 20763}, {338, 40, 20764}};

const char* PkTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}

class lpkItem : public hListItem {
 public:
  using hListItem::hListItem;
  void Draw() override {
    auto* form = static_cast<hForm*>(parent());
    SceneObject* e = object();
    if (form == nullptr || e == nullptr) return;
    form->DrawShapeByName(x, y, "Shape\\Menu\\ListBG09_2.SHP");
    const std::int32_t index = GetRow();
    if (index < 0 || index >= static_cast<std::int32_t>(kPkEntries)) return;
    const PkEntry entry = PkList_Entry(static_cast<std::size_t>(index));
    // A zero value1 marks an unused entry, which includes the whole table before the answer
    // arrives; such a row keeps only its background.
    if (entry.value1 == 0) return;
    const char* own = World_GetPlayerName();
    // The player's own row gets colour 7, other rows colour 1. Without a player name no row is
    // singled out.
    const std::uint32_t colour = own != nullptr && Quiz_SameNameAscii(entry.name, own, sizeof entry.name) ? 7u : 1u;
    char cells[7][64] = {};
    Text_FormatSafe(cells[0], sizeof cells[0], "%d", {index + 1});
    Text_FormatSafe(cells[1], sizeof cells[1], "%s", {entry.name});
    Text_FormatSafe(cells[2], sizeof cells[2], "%u", {static_cast<std::uint32_t>(entry.value1)});
    const char* job = World_GetJobName(entry.jobKind, entry.jobLevel);
    Text_FormatSafe(cells[3], sizeof cells[3], "%s", {job != nullptr ? job : ""});
    Text_FormatSafe(cells[4], sizeof cells[4], "%u", {static_cast<std::uint32_t>(entry.value2)});
    Text_FormatSafe(cells[5], sizeof cells[5], "%d", {static_cast<std::int32_t>(entry.value3)});
    const char* force = World_GetForceName(entry.force);
    Text_FormatSafe(cells[6], sizeof cells[6], "%s", {force != nullptr ? force : ""});
    for (std::size_t c = 0; c < 7; ++c)
      Menu_DrawTextDefault(e, cells[c], kPkColumns[c].x, 6, kPkColumns[c].width, 20, c == 0 ? 0 : 1, 0, colour, 2,
                           kAlignCentre, kAlignCentre);
  }
};

class PvpList : public hListOf<lpkItem> {
 public:
  using hListOf<lpkItem>::hListOf;
  void PaintBackground() override {
    hList::PaintBackground();
    auto* form = static_cast<hForm*>(parent());
    if (form == nullptr) return;
    for (const PkColumn& c : kPkColumns) form->DrawTextCentred(x + c.x, y + 3, c.width, 20, PkTextOf(c.header), 9, 1);
  }
};

class hForm_Pklist : public hForm {
 public:
  hForm_Pklist() { movable = 1; }
  void OnShown() override {
    auto* close = new hButton(this);
    close->Create(427, 36, "Shape\\Menu\\Btn06_1.SHP", 2);
    close->id = kPkClose;
    auto* board = new hButton(this);
    board->Create(350, 468, "Shape\\Menu\\Btn05_1.SHP", 2);
    board->id = kPkBoard;
    board->SetCaption(PkTextOf(kPkBoardCaption));
    auto* list = new PvpList(this);
    list->SetBackground(28, 78, "Shape\\Menu\\ListBG09_1.SHP", 0, 0);
    // The scroll range covers the table's full kPkEntries rows however many the server fills; the
    // unused ones draw blank.
    list->CreateScroll(380, 0, 355, 1, static_cast<std::int32_t>(kPkEntries), 10);
    list->CreateCells(0, 30, 381, 35);
  }
  void Paint() override {
    DrawTextCentred(100, 12, 250, 22, PkTextOf(kPkTitle), 9, 1);
    hForm::Paint();
  }
  void OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t) override {
    if (message != kFormButton) return;
    if (wparam == kPkClose) {
      Menu_Close(MenuId_PkList);
    } else if (wparam == kPkBoard) {
      Menu_Close(MenuId_PkList);
      Menu_Open(kPkMenuBoard, nullptr);
    }
  }
};

}  // namespace

const std::uint8_t* PkList_Table() { return g_pkTable; }
void PkList_Clear() { std::memset(g_pkTable, 0, sizeof g_pkTable); }

// Returns a copy. An index past the table gives a zeroed entry, which lpkItem::Draw takes as
// unused. Entries begin after the table's first 4 bytes, so entry 2 starts at 4 + 2 *
// sizeof(PkEntry). The name's last byte is forced to zero because the bytes are the server's own
// and Draw formats the name as a string.
PkEntry PkList_Entry(std::size_t i) {
  PkEntry e{};
  if (i >= kPkEntries) return e;
  std::memcpy(&e, g_pkTable + 4 + i * sizeof(PkEntry), sizeof e);
  e.name[sizeof e.name - 1] = 0;
  return e;
}

int PkList_OnMessage(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // A negative length must be refused before the cast below: it would become a huge size, and the
  // copy would then read a full table from a shorter payload.
  if (payload == nullptr || length <= 0) return 0;
  // A shorter list fills only its own bytes; a longer one is cut at the table's end.
  std::memcpy(g_pkTable, payload, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof g_pkTable));
  return 0;
}

void* Form_OpenPkList(void*) {
  // Refused, changing nothing, once the code has its handler.
  Net_RegisterHandler(kPkCode, &PkList_OnMessage, 1);
  // Emptied before the request goes out, so that an earlier list neither shows while waiting nor
  // remains behind a shorter answer.
  PkList_Clear();
  SceneObject* w = Form_Open<hForm_Pklist>({.x = 10, .y = 45, .background = "Shape\\Menu\\boardBG.SHP"});
  if (w != nullptr) Msg_SendFormRequest(1, 0, 0, 0);
  return w;
}

// Also passes on to the quiz windows' registration, so one call covers all of them.
void Form_RegisterWheelWindows() {
  Menu_SetWindowFunctions(MenuId_Baitai, &Form_OpenBaitai, nullptr);
  Menu_SetWindowFunctions(MenuId_PkList, &Form_OpenPkList, nullptr);
  Form_RegisterQuizWindows();
}
