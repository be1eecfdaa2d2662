// The organisation choice window, menu 64: the roles of the player's home city (its soul set
// record), what each asks and how many players took it (the OrgChoiceList block of the game
// state, which the role board reads too), and the choice request 3181. The organisation bar
// (menu 63) opens it; back and close return there. Also the registration of menus 64 to 71.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/dispatch.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/tables/small_rules.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/state_helpers.h"
#include "client/windows/character/org_war.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/org_bar.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/pulse.h"
#include "engine/objects/controls.h"

namespace {

// Offers the roles of the player's home city and sends a request for the chosen one. Building the
// window finds the city's soul set record and its entry in the role counts once, and drawing,
// selecting and choosing all work from these. Drawing a row is left to a shared routine that gets
// the record code, the selection and the entry. Choosing runs a chain of checks, each with its own
// message, before anything is sent. The registration at the end gives the organisation menus their
// open functions.
constexpr std::int32_t kChoiceChoose = 31, kChoiceBack = 3, kChoiceClose = 4, kChoiceRows = 1;
// The role limit counts players and the level is the player's own; the two share a number but are
// separate rules.
constexpr std::int32_t kChoiceCard = 5054, kChoiceRoleLimit = 50, kChoiceLevel = 50;
constexpr std::size_t kChoiceValueAt = 1689;
// 87 percent of 330 is about 287 rows, which from y 105 end at 392, just above the flags line at
// 395.
constexpr std::int32_t kChoiceListPercent = 87;  // of the list picture's 330 rows

// The u16 at byte 1689 of the own character record.
std::int32_t ChoiceCharacterValue() {
  const OwnCharacter* own = World_GetOwnCharacter();
  if (own == nullptr) return 0;
  std::uint16_t v = 0;
  // Copied byte by byte because the offset is odd, where reading a 16 bit value through a pointer
  // could be misaligned.
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(own) + kChoiceValueAt, sizeof v);
  return v;
}

std::string ChoiceNumber(std::uint32_t v) { return std::to_string(v); }

struct OrgChoiceWindow : TradeWindow {
  std::int32_t selected = -1;
  // Code 0 means no record for the city and entry -1 no role counts. Both are set in Build and
  // stay fixed while the window is open.
  std::int32_t setCode = 0;
  std::int32_t entry = -1;
  std::int32_t rows = 0;

  const SoulSetRecord* Record() const { return setCode != 0 ? Tbl_GetSoulSetRecord(setCode) : nullptr; }

  void Build(WindowRef& w) override {
    static constexpr TradeCaption kCaptions[] = {{kChoiceChoose, 20030}, {kChoiceBack, 20392}};
    Trade_AddPressedButton(w, 233, 470, kChoiceChoose, kCaptions);
    Trade_AddPressedButton(w, 293, 470, kChoiceBack, kCaptions);
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
    const std::int32_t city = World_GetPlayerCityId();
    // The first record whose map is the player's city wins; without one there are no rows and
    // nothing can be selected.
    for (std::int32_t code = 1; code <= 80; ++code) {
      const SoulSetRecord* r = Tbl_GetSoulSetRecord(code);
      if (r == nullptr || r->mapCode != city) continue;
      setCode = code;
      // Counts the filled roles. Row r later stands for role r, so filled roles have to come
      // before empty ones.
      for (const SoulSetRole& role : r->roles)
        if (role.character != 0) ++rows;
      break;
    }
    if (const std::uint16_t* block = World_GetStateWords()) {
      // Word 0 is the number of entries, read as 80 at most; each entry is five words long and
      // begins with its city. Entry 2 therefore starts at word 11.
      const std::int32_t count = block[0] < 80 ? block[0] : 80;
      for (std::int32_t e = 0; e < count; ++e)
        if (block[1 + 5 * e] == city) {
          entry = e;
          break;
        }
    }
    // Each role is a list of its own with a single cell, so the list id tells the rows apart: role
    // 0 is list 1 at y 105, role 3 is list 4 at y 213.
    for (std::int32_t r = 0; r < rows; ++r)
      w.Add({.x = 48, .y = 105 + 36 * r, .width = 286, .height = 36, .kind = ControlKind::CellGrid,
             .listId = kChoiceRows + r, .columns = 1, .rows = 1, .rowCount = 1});
  }

  void Draw(WindowRef& w) override {
    SceneObject* el = w.object();
    w.Text(Text_GetName(20594), 125, 12, 131, 23, 0, 9);
    Menu_DrawShapeFile(el, "Shape\\Menu\\011title.SHP", 113, 65, 0);
    w.Text(Text_GetName(20665), 113, 65, 152, 25, 1, 1);
    // The list's picture ends above the flags and status lines (at 392), which stand on the board.
    Menu_DrawShapeFileClipped(el, "Shape\\Menu\\010list2BG.SHP", 48, 105, 0x1000000, 0, 0, 100, kChoiceListPercent);
    Win_OrgBar_DrawFlagsLine(el, 58, 395);
    Win_OrgBar_DrawStatusLine(el, 58, 415);
    w.Text(Text_GetName(20670), 41, 440, 39, 20, 1, 9);
    Menu_DrawShapeFile(el, "Shape\\Menu\\011Edit.SHP", 84, 438, 0);
    // Merit, money and the character value drawn here are the same three amounts that
    // Win_OrgChoice_Choose tests.
    w.Text(ChoiceNumber(static_cast<std::uint32_t>(World_GetPlayerMerit())).c_str(), 85, 440, 84, 18, 1, 1, kAlignRight);
    w.Text(Text_GetName(20138), 41, 473, 39, 20, 1, 9);
    Menu_DrawShapeFile(el, "Shape\\Menu\\011Edit.SHP", 84, 471, 0);
    w.Text(ChoiceNumber(World_GetPlayerMoney()).c_str(), 85, 473, 84, 18, 1, 1, kAlignRight);
    w.Text(Text_GetName(20671), 196, 440, 39, 20, 1, 9);
    Menu_DrawShapeFile(el, "Shape\\Menu\\Edit2.SHP", 237, 438, 0);
    w.Text(ChoiceNumber(static_cast<std::uint32_t>(ChoiceCharacterValue())).c_str(), 239, 440, 46, 18, 1, 1,
           kAlignRight);
  }

  // A role row is the organisation bar's row routine over this window's record, selection and
  // entry of the role counts.
  OrgChoiceRowView RowView() { return OrgChoiceRowView{setCode, &selected, entry}; }
  // The row number the driver passes is ignored, since each list has one cell; the role comes from
  // the list id.
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t listId, std::int32_t) override {
    Win_OrgChoice_DrawRow(cell, ElementEvent_Draw, listId - kChoiceRows, RowView());
  }

  // The driver reports the click without the cell; it selects as the row routine's click does
  // (the window already takes input).
  void OnCell(WindowRef&, std::int32_t listId, std::int32_t, std::int32_t event) override {
    const std::int32_t row = listId - kChoiceRows;
    // The limit of 4 matches the range Win_OrgChoice_Choose accepts, and without a record there is
    // no role to select.
    if (event == ElementEvent_Click && row >= 0 && row < 4 && Record() != nullptr) selected = row;
  }

  void OnInputOff(WindowRef&, std::int32_t id) override {
    if (id == kChoiceBack || id == kChoiceClose) {
      // Closes this window before opening the bar, for back and close alike.
      Menu_Close(MenuId_OrgChoice);
      Menu_Open(MenuId_OrgNpcBar, nullptr);
    } else if (id == kChoiceChoose) {
      Win_OrgChoice_Choose();
    }
  }
};

// The checked cast gives null for a window of another class, so callers need only one test.
OrgChoiceWindow* ChoiceOpen() {
  return dynamic_cast<OrgChoiceWindow*>(Trade_GetWindow(Menu_Get(MenuId_OrgChoice)));
}

// Whether the bag holds a card of this role for this city that is still valid.
bool ChoiceHoldsValidCard(const SoulSetRole& role, std::int32_t city) {
  // One reading of the clock serves all cards, so they are judged at the same moment.
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  CarriedItem* item = nullptr;
  std::int32_t slot = -1;
  // Bounds the search to 256 finds, so it ends even if the slot search kept returning items.
  for (std::int32_t guard = 0; guard < 256; ++guard) {
    // Starts at slot 0 and goes on after the last find, because an expired card or one for another
    // role may lie before the right one.
    slot = Win_Bag_FindNextItemSlot(slot + 1, kChoiceCard, &item);
    if (slot < 0 || item == nullptr) return false;
    // The end time is taken as unsigned, so values above 2147483647 stay in the future instead of
    // turning negative. A card ending exactly now no longer counts.
    const std::int64_t until = static_cast<std::uint32_t>(carried::Read32(item, 35));
    if (until > now && carried::Read16(item, 39) == city && carried::Read16(item, 41) == role.character &&
        carried::Read16(item, 43) == role.tip)
      return true;
  }
  return false;
}

}  // namespace

void* Win_OrgChoice_Open(void*) { return Trade_OpenBase2Window(std::make_unique<OrgChoiceWindow>(), true); }

// Group 1 may take rows 0 and 1, group 2 rows 2 and 3; any other group is refused all four.
bool Win_OrgWar_IsRoleAllowed(std::int32_t row) {
  const std::int32_t group = Tbl_GetTypeGroup(World_GetPlayerJob());
  return (group == 1 && (row == 0 || row == 1)) || (group == 2 && (row == 2 || row == 3));
}

// Returns 0 when the request was sent, -1 when there is no window, selection or record, and
// otherwise the id of the message shown. The order of the checks decides which reason the player
// sees when several apply.
std::int32_t Win_OrgChoice_Choose() {
  const OrgChoiceWindow* w = ChoiceOpen();
  if (w == nullptr) return -1;
  const std::int32_t r = w->selected;
  if (r < 0 || r > 3) return -1;
  // Shows the message and hands back its id, so each check is a single line.
  const auto refuse = [](std::int32_t id) {
    Win_Chat_ShowSystemMessageId(id);
    return id;
  };
  if (!Win_OrgWar_IsRoleAllowed(r)) return refuse(20674);
  if (World_GetPlayerLevel() < kChoiceLevel) return refuse(20531);
  const SoulSetRecord* record = w->Record();
  if (record == nullptr) return -1;
  const SoulSetRole& role = record->roles[r];
  // Merit is compared as unsigned, the same way the window prints it.
  if (static_cast<std::uint32_t>(World_GetPlayerMerit()) < static_cast<std::uint32_t>(role.need2)) return refuse(20673);
  if (ChoiceCharacterValue() < role.need) return refuse(20507);
  if (World_GetPlayerMoney() < static_cast<std::uint32_t>(role.need3)) return refuse(20038);
  // Without an entry for the city nobody has taken the role yet.
  if (Win_OrgChoice_Taken(w->entry, r) >= kChoiceRoleLimit) return refuse(20675);
  // -1 means the bag has no free slot.
  if (World_FindFreeBagSlot() == -1) return refuse(20685);
  const std::int32_t city = World_GetPlayerCityId();
  const char* cardText = Text_GetName(21341);
  // The card check depends on its own message: if text 21341 is missing or empty, the check is
  // skipped and the request goes out.
  if (cardText != nullptr && cardText[0] != '\0' && ChoiceHoldsValidCard(role, city)) return refuse(21341);
  // Four bytes in all, the city first and then the role row counted from 0. Both are cut to 16
  // bits.
  const std::uint16_t body[2] = {static_cast<std::uint16_t>(city), static_cast<std::uint16_t>(r)};
  Win_Base_Send(kMsgOrgChoice, Net_NextSerial(), body, sizeof body);
  return 0;
}

std::int32_t Win_OrgChoice_SelectedRow() {
  const OrgChoiceWindow* w = ChoiceOpen();
  return w != nullptr ? w->selected : -1;
}
// Accepts any number; Win_OrgChoice_Choose turns away those outside 0 to 3.
void Win_OrgChoice_SelectRow(std::int32_t row) {
  if (OrgChoiceWindow* w = ChoiceOpen()) w->selected = row;
}
std::int32_t Win_OrgChoice_SetCode() {
  const OrgChoiceWindow* w = ChoiceOpen();
  return w != nullptr ? w->setCode : 0;
}
// The number of filled roles found in Build, 0 without a window or a record for the city.
std::int32_t Win_OrgChoice_RowCount() {
  const OrgChoiceWindow* w = ChoiceOpen();
  return w != nullptr ? w->rows : 0;
}

// Each menu gets an open function and null for the other one. This must run before one of them is
// opened through the menu registry.
void Win_OrgWindows_Register() {
  Menu_SetWindowFunctions(MenuId_OrgChoice, &Win_OrgChoice_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_OrgWar65, &Win_OrgPvp65_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_OrgWar66, &Win_OrgPvp66_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_OrgWar67, &Win_OrgPvp67_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_OrgWar68, &Win_OrgPvp68_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_OrgWarMenu, &Win_OrgPvpMenu_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_OrgWar70, &Win_OrgPvp70_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_OrgWar71, &Win_OrgPvp71_Open, nullptr);
}
