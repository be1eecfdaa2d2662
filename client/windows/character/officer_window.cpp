// The officer title window, menu 47 (see city_windows.h): the titles of the player's own and the
// next level, or of the level below, with what each asks of the player, and the purchase request
// 3149. Message 4137 brings the first view back.

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "client/itemtext/officer_tips.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/windows/character/city_windows.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/pulse.h"
#include "engine/resource/shape_names.h"

namespace {

// Lists officer titles by scanning the officer table around the player's own level, shows what
// each one asks, and sends a purchase request once the player meets it. The view flag chooses the
// list and also whose requirements count, so drawing and buying must both read it. Opening resets
// the flag before the window is built, the toggle button flips it, and the refresh message goes
// back to the first view. The selection is held as a title code, not as a row, and so does not
// depend on the list shown.
constexpr std::int32_t kOfficerCodes = 1500;
constexpr std::int32_t kOfficerBuy = 1, kOfficerBack = 3, kOfficerClose = 4, kOfficerToggle = 61681, kOfficerList = 1;
constexpr std::int32_t kOfficerRows = 16;

// Lives outside the window, so it can be read with none open.
std::int32_t g_officerView = 0;  // 0 own and next level, 1 one level below

// Looked up at each use, so a changed title counts at once; callers must handle null.
const OfficerRecord* OfficerCurrent() { return Tbl_GetOfficerRecord(World_GetPlayerOfficerCode()); }

// Collects codes in table order. With own level 3 the first view takes levels 3 and 4 and stops at
// the first 5; the lower view takes level 2 and stops at the first 3. Without a record for the
// player's title the list is empty.
std::vector<std::int32_t> OfficerScan(bool lower) {
  std::vector<std::int32_t> codes;
  const OfficerRecord* own = OfficerCurrent();
  if (own == nullptr) return codes;
  const std::int32_t a = own->level;
  for (std::int32_t code = 1; code < kOfficerCodes; ++code) {
    const OfficerRecord* r = Tbl_GetOfficerRecord(code);
    // Unused codes in between are skipped and do not end the scan.
    if (r == nullptr) continue;
    if (lower) {
      // Both early stops rely on levels never falling as codes rise; a lower level placed after a
      // higher one would be missed.
      if (r->level >= a) break;
      if (r->level == a - 1) codes.push_back(code);
    } else {
      if (r->level > a + 1) break;
      if (r->level == a || r->level == a + 1) codes.push_back(code);
    }
  }
  return codes;
}

// The caller owns the array and must free it with delete[]. An empty list gives null with a count
// of 0, and count itself may be null.
std::int32_t* OfficerArray(const std::vector<std::int32_t>& codes, std::int32_t* count) {
  if (count != nullptr) *count = static_cast<std::int32_t>(codes.size());
  if (codes.empty()) return nullptr;
  auto* out = new std::int32_t[codes.size()];
  std::memcpy(out, codes.data(), codes.size() * sizeof(std::int32_t));
  return out;
}

struct OfficerWindow : TradeWindow {
  // A title code, with -1 for none.
  std::int32_t selected = -1;
  std::vector<std::int32_t> codes;
  TradeList list;

  // Reads the titles again and keeps flag, row count and button caption in step; changing one of
  // them alone would show a list under the wrong button text.
  void Show(WindowRef& w, bool lower) {
    codes = OfficerScan(lower);
    g_officerView = lower ? 1 : 0;
    list.SetRows(static_cast<std::int32_t>(codes.size()));
    if (SceneObject* b = w.Find(kOfficerToggle)) Menu_SetCaption(b, Text_GetName(lower ? 5000095 : 5000094), 1, 9);
  }

  void Build(WindowRef& w) override {
    static constexpr TradeCaption kOfficerCaptions[] = {{kOfficerBuy, 16}, {kOfficerBack, 20392}, {kOfficerToggle, 5000094}};
    Trade_AddPressedButton(w, 233, 442, kOfficerToggle, kOfficerCaptions);
    Trade_AddPressedButton(w, 233, 470, kOfficerBuy, kOfficerCaptions);
    Trade_AddPressedButton(w, 293, 470, kOfficerBack, kOfficerCaptions);
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
    // Always the first view, which matches the flag that Win_CityPurchase_Open has just set to 0.
    codes = OfficerScan(false);
    BuildRows(w, static_cast<std::int32_t>(codes.size()));
  }

  // Sixteen rows of 273 x 19, 21 apart from (44, 93), on a bar at (319, 67) 328 long: the last
  // row ends at 427, above the view button at 442.
  void BuildRows(WindowRef& w, std::int32_t count) {
    SceneObject* bar = Menu_AddScrollBar(w.object(), 1, count, kOfficerRows, &list.position, 328 - 28, 0, 16, 319, 67);
    ListOptionRecord* r = Menu_CreateListData(kOfficerList, bar, Text_GetWave(4), 1, &Menu_DriverCellCallback);
    Menu_SetUiRecordOwner(r, w.object());
    Menu_SetListRows(r, count, nullptr, nullptr, nullptr);
    Menu_AddGridCells(w.object(), r, kOfficerRows, 1, 44, 93, 273, 19, 273, 21);
    // Show and OnFrame reach the rows through this list object, so it needs the id and record
    // created here.
    list.listId = kOfficerList;
    list.record = r;
  }

  void Draw(WindowRef& w) override {
    w.Text(Text_GetName(20495), 100, 7, 182, 28, 1, 9);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\listBG05.SHP", 40, 63, 0);
    w.Text(Text_GetName(20502), 44, 69, 77, 16, 1, 9);
    w.Text(Text_GetName(20503), 122, 69, 36, 16, 1, 9);
    w.Text(Text_GetName(20504), 159, 69, 78, 16, 1, 9);
    w.Text(Text_GetName(20505), 237, 69, 77, 16, 1, 9);
    w.Text(Text_GetName(20506), 44, 441, 32, 16, 1, 9, kAlignLeft);
    char t[24];
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011Edit.SHP", 84, 439, 0);
    // Printed unsigned, as DrawCell does with the three requirements.
    std::snprintf(t, sizeof t, "%u", static_cast<std::uint32_t>(World_GetPlayerRankValue()));
    w.Text(t, 86, 442, 82, 16, 1, 1, kAlignRight);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\goldSym.SHP", 55, 471, 0);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011Edit.SHP", 84, 471, 0);
    std::snprintf(t, sizeof t, "%u", World_GetPlayerMoney());
    w.Text(t, 86, 474, 82, 16, 1, 1, kAlignRight);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (row < 0 || row >= static_cast<std::int32_t>(codes.size())) return;
    const std::int32_t code = codes[static_cast<std::size_t>(row)];
    const OfficerRecord* r = Tbl_GetOfficerRecord(code);
    if (r == nullptr) return;
    // Compared by code, so the highlight appears on whichever row holds the selected title.
    if (code == selected) Menu_FillBox(cell->x, cell->y, cell->x + 272, cell->y + 18, cell->plane, Win_Util_PulseColour());
    const bool current = code == World_GetPlayerOfficerCode();
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    // The player's own title keeps colour 7 even while pressed.
    const std::uint32_t colour = current ? 7 : pressed ? 5 : 1;
    if (pressed) ItemText_ShowOfficerTip(cell->x + 33, cell->y, 19, code, 1);
    Menu_DrawTextDefault(cell, Text_GetName(r->name), 0, 2, 77, 16, 1, 0, colour, 2, kAlignCentre, 0);
    // In the lower view a row shows the requirements of the player's current title, not those of
    // the listed one. Win_CityPurchase_Buy picks its record by the same rule.
    const OfficerRecord* need = g_officerView == 1 ? OfficerCurrent() : r;
    if (need == nullptr) return;
    // Held in 64 bits so that a large unsigned amount of money does not turn negative beside the
    // signed 32 bit requirements.
    const std::int64_t have[3] = {World_GetPlayerLevel(), World_GetPlayerRankValue(), World_GetPlayerMoney()};
    const std::int32_t value[3] = {need->limitLevel, need->honor, need->gold};
    // The x position and width of each column in the cell, in the order of the values above.
    const std::int32_t at[3][2] = {{81, 36}, {119, 76}, {199, 76}};
    char t[24];
    for (std::size_t i = 0; i < 3; ++i) {
      std::snprintf(t, sizeof t, "%u", static_cast<std::uint32_t>(value[i]));
      // An unmet need gets colour 2 for itself alone: at level 30 against a limit of 40 only the
      // level figure changes. The player's own title is left out of this test.
      const std::uint32_t c = !current && have[i] < value[i] ? 2 : colour;
      Menu_DrawTextDefault(cell, t, at[i][0], 2, at[i][1], 16, 1, 0, c, 2, kAlignCentre, 0);
    }
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override {
    if (event == ElementEvent_Click && row >= 0 && row < static_cast<std::int32_t>(codes.size()))
      selected = codes[static_cast<std::size_t>(row)];
  }

  void OnFrame(WindowRef& w) override {
    // 334 is the height of the sixteen rows, from 93 to 427.
    if (Menu_IsMouseInRect(w.x() + 44, w.y() + 93, 273, 334)) list.Wheel(w);
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    switch (id) {
      case kOfficerBuy:
        Win_CityPurchase_Buy();
        return;
      case kOfficerToggle:
        // Any view other than the lower one switches to the lower one, so the button goes back and
        // forth.
        Show(w, g_officerView != 1);
        return;
      case kOfficerBack:
      case kOfficerClose:
        Menu_Open(MenuId_ShopEntrance, nullptr);
        Menu_Close(MenuId_CityPurchase);
        return;
      default:
        return;
    }
  }
};

// The cast relies on menu 47 being opened through Win_CityPurchase_Open, which creates this class.
OfficerWindow* OfficerOpen() {
  SceneObject* w = Menu_Get(MenuId_CityPurchase);
  return w != nullptr ? static_cast<OfficerWindow*>(Trade_GetWindow(w)) : nullptr;
}

}  // namespace

std::int32_t* Win_CityPurchase_ListOwnAndNext(std::int32_t* count) { return OfficerArray(OfficerScan(false), count); }
std::int32_t* Win_CityPurchase_ListLower(std::int32_t* count) { return OfficerArray(OfficerScan(true), count); }

void Win_CityPurchase_OpenFor(std::int32_t shopCode) {
  // Replaces the shop code but passes the current NPC id back in, so that stays as it was.
  Win_NpcShop_SetTalkNpc(shopCode, Win_NpcShop_GetTalkNpcId());
  Menu_Open(MenuId_CityPurchase, nullptr);
}

void* Win_CityPurchase_Open(void*) {
  // Must come before the window is opened, because Build fills the first list without looking at
  // the flag.
  g_officerView = 0;
  // Starting sizes, handed to Menu_ShapeSize by address along with the picture's name.
  std::int32_t width = 400, height = 510;
  Menu_ShapeSize("Shape\\Menu\\010Base2.SHP", &width, &height);
  SceneObject* w = Trade_OpenWindow<OfficerWindow>({.x = 45, .y = 45, .width = width, .height = height, .framed = false});
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName("Shape\\Menu\\010Base2.SHP");
  return w;
}

// Checks in a fixed order and reports only the first failure: own title, level, money, then honor.
// Nothing is changed locally; the list is read again when the refresh message arrives.
void Win_CityPurchase_Buy() {
  const OfficerWindow* o = OfficerOpen();
  if (o == nullptr) return;
  const std::int32_t code = o->selected;
  if (code == World_GetPlayerOfficerCode()) {
    Win_Chat_ShowSystemMessageId(20530);
    return;
  }
  const OfficerRecord* r = g_officerView == 1 ? OfficerCurrent() : Tbl_GetOfficerRecord(code);
  // Having nothing selected (-1) ends here without a message.
  if (r == nullptr || code <= 0) return;
  // In the money test below, the cast to 64 bits keeps both sides at their true value; a plain
  // comparison of unsigned with signed would convert one of them.
  if (World_GetPlayerLevel() < r->limitLevel) {
    Win_Chat_ShowSystemMessageId(20531);
  } else if (static_cast<std::int64_t>(World_GetPlayerMoney()) < r->gold) {
    Win_Chat_ShowSystemMessageId(20508);
  } else if (World_GetPlayerRankValue() < r->honor) {
    Win_Chat_ShowSystemMessageId(20507);
  } else {
    // The body is the four bytes of the title code.
    Win_Base_Send(static_cast<std::uint16_t>(kMsgCityAction), Net_NextSerial(), &code, 4);
  }
}

std::int32_t Win_CityPurchase_ViewFlag() { return g_officerView; }
std::int32_t Win_CityPurchase_Selected() {
  const OfficerWindow* o = OfficerOpen();
  return o != nullptr ? o->selected : -1;
}
// Stores the code without checking that it is in the list.
void Win_CityPurchase_Select(std::int32_t code) {
  if (OfficerWindow* o = OfficerOpen()) o->selected = code;
}
std::int32_t Win_CityPurchase_RowCount() {
  const OfficerWindow* o = OfficerOpen();
  return o != nullptr ? static_cast<std::int32_t>(o->codes.size()) : 0;
}
std::int32_t Win_CityPurchase_RowCode(std::int32_t row) {
  const OfficerWindow* o = OfficerOpen();
  if (o == nullptr || row < 0 || row >= static_cast<std::int32_t>(o->codes.size())) return 0;
  return o->codes[static_cast<std::size_t>(row)];
}

// Returns 1 with or without an open window. Show scans again, so a changed title moves the list to
// the new level.
int Msg_OnOfficerListRefresh(const std::uint8_t*, int, int, const MessageHeader*) {
  SceneObject* w = Menu_Get(MenuId_CityPurchase);
  OfficerWindow* o = OfficerOpen();
  if (o == nullptr) return 1;
  WindowRef ref(w, o);
  o->Show(ref, false);
  return 1;
}
