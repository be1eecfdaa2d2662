// The city windows of the city-management NPC (menus 48, 49, 50, 97) and the city messages
// 4147-4149 (see city_windows.h).

#include "client/windows/character/city_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/menu/army_cache.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/number_entry.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/widgets.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/army_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/rules.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/state.h"
#include "client/tables/state_helpers.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "engine/resource/shape_bank.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows the player's home city in four windows and applies the city messages the server sends. The
// windows read the city record through `Win_City_HomeData` whenever they draw or act, and the
// message handlers write into that same record, so a new treasury or tax rate appears without the
// windows being told. A press goes to `OnPressed`, which checks it and either sends a request or
// opens a dialog whose answer callback sends it. The requests leave the local record as it is.
// While a dialog is up its window holds input, and the answer callback must release it first,
// whichever button was pressed.
constexpr std::int32_t kCityBack = 3, kCityClose = 4;
constexpr const char* kCityFrame = "Shape\\Menu\\010Base2.SHP";
constexpr const char* kCityWideButton = "Shape\\Menu\\Btn04_1.SHP";
constexpr std::uint32_t kCityTintFlags = 0x50000000u;

// Copies the four bytes instead of casting the pointer, because fields in a payload need not be
// aligned. The bytes are taken in the machine's own order.
std::int32_t CityRead32(const std::uint8_t* at) {
  std::int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

// Takes the next serial for each message, so call it once per request. The code is narrowed to 16
// bits, and `payload` must hold at least `length` bytes.
void CitySend(std::int32_t code, const void* payload, int length) {
  Win_Base_Send(static_cast<std::uint16_t>(code), Net_NextSerial(), payload, length);
}
void CitySendCommand(std::int32_t code, const MsgCityCommand& m) { CitySend(code, &m, sizeof m); }
void CitySend4(std::int32_t code, std::int32_t value) { CitySend(code, &value, 4); }

// Moves a window opened at the design position by the screen's margin, as the registry's
// centring expects of NPC windows.
WindowLayout CityLayout(const char* frame, std::int32_t x, std::int32_t y) {
  // The size starts at 400 by 510 and is handed to `Menu_ShapeSize` by pointer, so the window
  // follows its frame picture. The layout asks for no frame of its own because `CityFramed` puts
  // the picture on the window afterwards.
  std::int32_t width = 400, height = 510;
  Menu_ShapeSize(frame, &width, &height);
  return {.x = x, .y = y, .width = width, .height = height, .plane = 396, .framed = false};
}
// Passes null straight through, so an open function can return the result of a failed open without
// a test. Both shape fields are set, so the current and the first picture agree.
SceneObject* CityFramed(SceneObject* w, const char* frame) {
  if (w != nullptr) w->shapeId = w->firstShapeId = Shape_LookupName(frame);
  return w;
}

// Pairs of button id and text id for the information and the gate window. The faith and guard
// windows carry their own tables, because ids such as 11 and 12 mean other buttons there.
const TradeCaption kCityCaptions[] = {{1, 16},     {3, 20392},  {11, 20544}, {12, 20545}, {13, 20546},
                                      {14, 20547}, {15, 20548}, {18, 20781}};
void CityButton(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t id, const char* sprite = nullptr) {
  Trade_AddPressedButton(w, x, y, id, kCityCaptions, sprite);
}

// Closes the window and reopens the shop entrance.
void CityBackToEntrance(std::int32_t menu) {
  Menu_Open(MenuId_ShopEntrance, nullptr);
  Menu_Close(menu);
}

}  // namespace

void Win_City_DrawLabel(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t textId) {
  std::int32_t width = 90, height = 20;
  Menu_ShapeSize("Shape\\Menu\\011title2.SHP", &width, &height);
  Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011title2.SHP", x, y, 0);
  w.Text(Text_GetName(textId), x, y, width, height, 1, 1);
}
// The picture is only measured for the row height and is not drawn, and `sw` is there just to
// receive the width that goes unused. The text gets 20 pixels more than the caller asks for: a
// width of 80 gives a field of 100. Null and empty text are treated alike.
void Win_City_DrawValue(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t width, const char* text) {
  std::int32_t sw = 0, height = 20;
  Menu_ShapeSize("Shape\\Menu\\014c2.SHP", &sw, &height);
  // An empty value shows 無: the three thin dashes fade into the slate board at this size.
  w.Text(text != nullptr && text[0] != '\0' ? text : "無", x, y, width + 20, height, 1, 9, kAlignLeft);
}
namespace {

void CityTitle(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t textId) {
  w.Text(Text_GetName(textId), x, y, width, 28, 1, 9);
}
// "Shape\Menu\011title.SHP" with a text centred on it.
void CityHeading(WindowRef& w, std::int32_t x, std::int32_t y, std::int32_t textId) {
  Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011title.SHP", x, y, 0);
  w.Text(Text_GetName(textId), x, y, 152, 25, 1, 1);
}

std::int32_t CityHomeId() { return World_GetPlayerCityId(); }
const std::uint8_t* CityHomeEntry() { return World_GetPlayerCity(); }
// The first four bytes of the city entry are the id of the army that holds it. The result is 0
// both when the city has no holder and when there is no home city entry, so callers need one test
// only.
std::uint32_t CityHoldingArmy() {
  const std::uint8_t* c = CityHomeEntry();
  return c != nullptr ? static_cast<std::uint32_t>(CityRead32(c)) : 0;
}
// The test against 0 comes first so that an unheld city does not match a player whose own army id
// is 0.
bool CityHeldByMyArmy() { return CityHoldingArmy() != 0 && CityHoldingArmy() == static_cast<std::uint32_t>(World_GetArmyId()); }

void CitySystemLine(std::int32_t textId) { Win_Chat_ShowSystemMessageId(textId); }

}  // namespace

// ---- shared rules ----

CityDataEntry* Win_City_HomeData() {
  // Ids of 0 and below mean no home city and give null, so each caller has to test the result. The
  // pointer leads into the live record that `Msg_OnCityData` overwrites; fetch it again in a
  // callback instead of keeping it while a dialog is open.
  if (CityHomeId() <= 0) return nullptr;
  return reinterpret_cast<CityDataEntry*>(State_GetCityHolder(CityHomeId()));
}

// Builds the body the city requests share. `sub` tells them apart: 5 deposit, 6 withdraw, 7 tax, 8
// give up, 15 hire, 16 dismiss, 58 offering. The meaning of the three values depends on it. The
// struct starts zeroed, so fields not set here go out as 0.
MsgCityCommand Win_City_BuildCommand(std::int32_t sub, std::int32_t v1, std::int32_t v2, std::int32_t v3) {
  MsgCityCommand m{};
  m.sub = static_cast<std::uint8_t>(sub);
  m.characterId = World_GetPlayerCharId();
  m.value[0] = v1;
  m.value[1] = v2;
  m.value[2] = v3;
  return m;
}

// A hire carries the slot and the post as two 16-bit numbers at bytes 9 and 11, written over what
// `Win_City_BuildCommand` left there. Slot 2 and post 5 give the bytes 02 00 05 00. The offsets
// are fixed numbers, so they must be changed along with the layout of `MsgCityCommand`. `memcpy`
// is used because both offsets are odd.
MsgCityCommand Win_City_BuildHire(std::int32_t city, std::int32_t slot, std::int32_t post) {
  MsgCityCommand m = Win_City_BuildCommand(15, city);
  const auto s = static_cast<std::uint16_t>(slot), p = static_cast<std::uint16_t>(post);
  auto* bytes = reinterpret_cast<std::uint8_t*>(&m);
  std::memcpy(bytes + 9, &s, 2);
  std::memcpy(bytes + 11, &p, 2);
  return m;
}

bool Win_City_IsLord() { return World_IsHomeCityArmy() != 0; }

namespace {
// The gate depends on the second faith and the statue on the first. Without a city record the
// faith counts as not full, which gives the lower cap and the shorter bar.
bool CityFaithFull(bool gate) {
  const CityDataEntry* d = Win_City_HomeData();
  return d != nullptr && d->faith[gate ? 1 : 0] >= kCityFaithFull;
}
}  // namespace

// The highest level an upgrade may reach: 4 for forces below 11 and 6 for the others, plus 3 when
// the matching faith is full, so 4, 6, 7 or 9. The gate window sends an upgrade only while the
// level is below this.
std::int32_t Win_City_LevelCap(bool gate) {
  return (World_GetPlayerForce() < 11 ? 4 : 6) + (CityFaithFull(gate) ? 3 : 0);
}

// The number of segments is the level cap plus one in each case: caps 4, 7, 6 and 9 give 5, 8, 7
// and 10. Level 0 already fills one segment, so a level at the cap fills the bar exactly. Change
// this together with `Win_City_LevelCap`. Levels outside the range are clamped, and either output
// pointer may be null.
void Win_City_BarSegments(bool gate, std::int32_t level, std::int32_t* filled, std::int32_t* segments) {
  const bool full = CityFaithFull(gate);
  const std::int32_t n = World_GetPlayerForce() < 11 ? (full ? 8 : 5) : (full ? 10 : 7);
  if (segments != nullptr) *segments = n;
  if (filled != nullptr) *filled = std::min(std::max(level, 0) + 1, n);
}

namespace {
// How much may move out of `from` into `to`: all of it while the two fit under the cap
// together (as unsigned amounts), else only what leaves `from` at the cap.
std::int64_t CityMoveMax(std::int64_t from, std::int64_t to) {
  // The sum is made in 64 bits because two large 32-bit amounts would wrap round and seem to fit.
  const bool fits = static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) + static_cast<std::uint32_t>(to) <=
                    static_cast<std::uint64_t>(kCityMoneyCap);
  // When the two do not fit, only what `to` still lacks up to the cap may move. With `to` 20 below
  // the cap and `from` at 50, the answer is 20. If `to` already stands at or above the cap, the
  // answer is 0 and not a negative amount.
  return std::max<std::int64_t>(0, fits ? from : kCityMoneyCap - to);
}
}  // namespace

// A deposit moves money into the treasury and a withdrawal moves it back, so the two differ only
// in the order of the arguments to `CityMoveMax`.
std::int64_t Win_City_DepositMax(std::int64_t money, std::int64_t treasury) { return CityMoveMax(money, treasury); }
std::int64_t Win_City_WithdrawMax(std::int64_t money, std::int64_t treasury) { return CityMoveMax(treasury, money); }

namespace {

// ---- menu 48: city information and treasury ----

constexpr std::int32_t kInfoDeposit = 11, kInfoWithdraw = 12, kInfoFlag = 13, kInfoTax = 14, kInfoGiveUp = 15,
                       kInfoSong = 18;

// Gives input back to the information window after a dialog. The window is looked up again by its
// menu id because it may have been closed while the dialog was open, and then there is nothing to
// release.
void CityInfoAnswered() {
  if (SceneObject* w = Menu_Get(MenuId_CityInfo))
    if (TradeWindow* t = Trade_GetWindow(w)) t->ReleaseInput(w);
}

// Input is released before the answer is looked at, so that a cancelled entry does not leave the
// window blocked. Only button 1 with an amount above 0 sends anything.
void OnCityDepositNumber(void*, std::int32_t button, std::int32_t value) {
  CityInfoAnswered();
  if (button == 1 && value > 0) CitySendCommand(kMsgCityDeposit, Win_City_BuildCommand(5, value));
}
void OnCityWithdrawNumber(void*, std::int32_t button, std::int32_t value) {
  CityInfoAnswered();
  if (button == 1 && value > 0) CitySendCommand(kMsgCityWithdraw, Win_City_BuildCommand(6, value));
}
// Zero is a valid tax rate, so there is no test for a positive value as in the deposit and
// withdrawal answers. The record keeps the rate in one byte, so the value is compared in that
// form, and a rate equal to the present one is not sent.
void OnCityTaxNumber(void*, std::int32_t button, std::int32_t value) {
  CityInfoAnswered();
  const CityDataEntry* d = Win_City_HomeData();
  if (button != 1 || d == nullptr || static_cast<std::uint8_t>(value) == d->taxRate) return;
  CitySendCommand(kMsgCityTax, Win_City_BuildCommand(7, value));
}
// Only button 1 gives the city up. The request goes out first, while the home city id can still be
// read for it, and then the window is closed and the shop visit ended.
void OnCityGiveUpAnswer(void*, std::int32_t button) {
  CityInfoAnswered();
  if (button != 1) return;
  CitySendCommand(kMsgCityGiveUp, Win_City_BuildCommand(8, CityHomeId()));
  Menu_Close(MenuId_CityInfo);
  Menu_LeaveNpcShop();
}

// The buttons are chosen once, in `Build`, from the player's standing at that moment, while `Draw`
// asks for the figures and the lord's standing anew. A change of lord while the window is open
// therefore alters the lines drawn but not the buttons; the window has to be reopened for those.
struct CityInfoWindow : TradeWindow {
  void Build(WindowRef& w) override {
    if (Win_City_IsLord()) {
      CityButton(w, 200, 346, kInfoTax);
      CityButton(w, 230, 414, kInfoDeposit);
      CityButton(w, 293, 414, kInfoWithdraw);
      CityButton(w, 42, 457, kInfoGiveUp, kCityWideButton);
      // The flag and song buttons share one place, so a lord sees just one of them: the song if he
      // leads the force, otherwise the flag. In server mode 4 neither is added.
      if (State_GetServerMode() != 4) CityButton(w, 147, 457, World_IsForceLeader() ? kInfoSong : kInfoFlag, kCityWideButton);
    }
    CityButton(w, 293, 470, kCityBack);
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
  }

  void Draw(WindowRef& w) override {
    CityTitle(w, 100, 7, 182, 20495);
    const std::uint8_t* city = CityHomeEntry();
    // The byte after the holder's four-byte army id is the force. Without a city entry the window
    // shows force 0.
    const std::int32_t force = city != nullptr ? city[4] : 0;
    const CityDataEntry* d = Win_City_HomeData();
    char t[96];
    // The force's flag in its colour with its name over it.
    Win_City_DrawLabel(w, 35, 75, 20533);
    if (ShapeImage* flag = Shape_Get(Shape_LookupName("Shape\\Menu\\flag1.SHP")))
      Menu_QueueShape(flag, kCityTintFlags, w.x() + 135, w.y() + 69, w.object()->plane, 0, 0, 4095, 4095,
                      Tbl_GetCountryColor(force));
    w.Text(World_GetForceName(force), 135, 69, 54, 38, 0, 1);
    Win_City_DrawLabel(w, 35, 109, 20779);
    Win_City_DrawValue(w, 135, 112, 80, World_GetForceCapitalName(force));
    Win_City_DrawLabel(w, 35, 143, 20534);
    Win_City_DrawValue(w, 135, 146, 112, State_GetForceName(force));
    Win_City_DrawLabel(w, 35, 177, 20541);
    std::snprintf(t, sizeof t, "%d", State_GetForceValue(force));
    Win_City_DrawValue(w, 135, 180, 48, t);
    Win_City_DrawLabel(w, 35, 211, 20792);
    Win_City_DrawValue(w, 135, 214, 160, World_GetForceTitle(force));
    Win_City_DrawLabel(w, 35, 245, 20780);
    Win_City_DrawValue(w, 135, 248, 80, World_GetStageName(CityHomeId()));
    // The army may be absent from the cache even though the city is held. The names then stay
    // empty, and `Win_City_DrawValue` shows its mark for an empty value.
    const ArmyCacheEntry* army = CityHoldingArmy() != 0 ? Menu_FindArmyEntry(CityHoldingArmy()) : nullptr;
    char name[16] = {};
    Win_City_DrawLabel(w, 35, 279, 20535);
    // The field is copied whole by its own size into a zeroed buffer of 16 bytes, so it must stay
    // shorter than 16 for a terminating zero to remain after it.
    if (army != nullptr) std::memcpy(name, army->secondName, sizeof army->secondName);
    Win_City_DrawValue(w, 135, 282, 112, name);
    Win_City_DrawLabel(w, 35, 313, 20536);
    // Clears the previous name, so that nothing of it is shown when there is no army and no tail
    // of it remains behind a shorter one.
    std::memset(name, 0, sizeof name);
    if (army != nullptr) std::memcpy(name, army->firstName, sizeof army->firstName);
    Win_City_DrawValue(w, 135, 316, 112, name);
    Win_City_DrawLabel(w, 35, 347, 20537);
    if (d != nullptr)
      std::snprintf(t, sizeof t, "%d %%", d->taxRate);
    else
      std::snprintf(t, sizeof t, "%%");
    Win_City_DrawValue(w, 135, 350, 40, t);
    if (CityHeldByMyArmy()) {
      Win_City_DrawLabel(w, 35, 381, 20542);
      // `t` still holds the tax text here. Emptying it keeps that text from being drawn as the
      // treasury when there is no city record.
      t[0] = '\0';
      if (d != nullptr)
        std::snprintf(t, sizeof t, "%u / %u", static_cast<std::uint32_t>(d->treasury), static_cast<std::uint32_t>(d->treasury2));
      w.Text(t, 135, 384, 200, 20, 1, 9, kAlignLeft);
      if (Win_City_IsLord()) {
        Win_City_DrawLabel(w, 35, 415, 20580);
        std::snprintf(t, sizeof t, "%u", World_GetPlayerMoney());
        Win_City_DrawValue(w, 135, 418, 80, t);
      }
    }
  }

  void OnPressed(WindowRef& w, std::int32_t id) override {
    const CityDataEntry* d = Win_City_HomeData();
    const std::int64_t money = World_GetPlayerMoney();
    // The amount is read as unsigned before it is widened, so a treasury of 2^31 or more stays
    // positive in the sums below. Without a record it counts as 0, which refuses withdrawals.
    const std::int64_t treasury = d != nullptr ? static_cast<std::uint32_t>(d->treasury) : 0;
    switch (id) {
      case kCityBack:
      case kCityClose:
        CityBackToEntrance(MenuId_CityInfo);
        return;
      case kInfoDeposit:
        // The entry dialog starts at 1, so a player with nothing to pay in is told so here instead
        // of being offered an amount.
        if (money == 0) {
          CitySystemLine(20578);
          return;
        }
        // Input is held only when the dialog really opened. Otherwise no answer would ever come to
        // release the window, and it would stay blocked.
        if (Dlg_ShowNumberEntryCb(1, static_cast<std::int32_t>(Win_City_DepositMax(money, treasury)), 1, 20575, nullptr,
                                  &OnCityDepositNumber, MenuId_CityInfo) != nullptr)
          HoldInput(w);
        return;
      case kInfoWithdraw:
        if (treasury == 0) {
          CitySystemLine(20579);
          return;
        }
        if (Dlg_ShowNumberEntryCb(1, static_cast<std::int32_t>(Win_City_WithdrawMax(money, treasury)), 1, 20576,
                                  nullptr, &OnCityWithdrawNumber, MenuId_CityInfo) != nullptr)
          HoldInput(w);
        return;
      case kInfoTax:
        // The range runs from 0 to 100 because the rate is a percentage and 0 is allowed.
        // `OnCityTaxNumber` drops an unchanged rate.
        if (Dlg_ShowNumberEntryCb(0, 100, 0, 20577, nullptr, &OnCityTaxNumber, MenuId_CityInfo) != nullptr) HoldInput(w);
        return;
      case kInfoGiveUp:
        if (Dlg_ShowMessage(3, 1, Text_GetName(20574), nullptr, &OnCityGiveUpAnswer, MenuId_CityInfo) != nullptr)
          HoldInput(w);
        return;
      case kInfoFlag:
        Menu_Close(MenuId_CityInfo);
        Menu_Open(MenuId_TerritoryFlag, nullptr);
        return;
      case kInfoSong:
        Menu_Close(MenuId_CityInfo);
        Menu_Open(MenuId_TerritorySong, nullptr);
        return;
      default:
        return;
    }
  }
};

// ---- menu 49: gate and statue ----

constexpr std::int32_t kGateButton = 21, kStatueButton = 22;

}  // namespace

// Draws one row of the gate window: icon, name, level bar and the cost of the next level. `gate`
// picks both the faith that lengthens the bar and the cost table, so it must agree with `icon` and
// `label`, which are passed separately.
void Win_City_DrawLevelBar(WindowRef& w, std::int32_t x, std::int32_t y, const char* icon, std::int32_t label,
                           std::int32_t level, bool gate) {
  Menu_DrawShapeFile(w.object(), "Shape\\Menu\\014Frm_s.SHP", x, y, 0);
  Menu_DrawShapeFile(w.object(), icon, x + 4, y + 2, 0);
  w.Text(Text_GetName(label), x + 54, y + 12, 140, 20, 1, 1, kAlignLeft);
  std::int32_t filled = 0, segments = 0;
  Win_City_BarSegments(gate, level, &filled, &segments);
  const bool small = World_GetPlayerForce() < 11;
  const char* back;
  const char* piece;
  std::int32_t first, step;
  // Each bar length has its own background and piece, with the offset of the first piece and the
  // step between pieces to match: 5 or 8 segments for forces below 11, 7 or 10 for the others.
  // With 5 segments, level 2 draws three pieces at x + 134, x + 160 and x + 186. A new length from
  // `Win_City_BarSegments` needs a branch here, or it falls into the last one.
  if (small && segments == 5) back = "Shape\\Menu\\barBG.SHP", piece = "Shape\\Menu\\bar.SHP", first = 134, step = 26;
  else if (small) back = "Shape\\Menu\\faith_08-1.SHP", piece = "Shape\\Menu\\faith_08.SHP", first = 132, step = 17;
  else if (segments == 7) back = "Shape\\Menu\\barBG2.SHP", piece = "Shape\\Menu\\bar2.SHP", first = 132, step = 19;
  else back = "Shape\\Menu\\faith_010-1.SHP", piece = "Shape\\Menu\\faith_010.SHP", first = 132, step = 13;
  Menu_DrawShapeFile(w.object(), back, x + 130, y + 10, 0);
  for (std::int32_t i = 0; i < filled; ++i) Menu_DrawShapeFile(w.object(), piece, x + first + step * i, y + 13, 0);
  w.Text(Text_GetName(20706), x + 54, y + 32, 68, 20, 1, 1, kAlignLeft);
  // The cost tables are asked for the level to be reached, not the present one. A cost of 0 is
  // shown as dashes.
  const std::int32_t cost = gate ? Tbl_GetGateUpgradeCost(level + 1) : Tbl_GetStatueUpgradeCost(level + 1);
  char t[24];
  if (cost != 0)
    std::snprintf(t, sizeof t, "%u", static_cast<std::uint32_t>(cost));
  else
    std::snprintf(t, sizeof t, "---");
  w.Text(t, x + 186, y + 32, 80, 20, 1, 1, kAlignRight);
}

namespace {

// Everyone may look at the levels, but the upgrade buttons are added only for the lord. They are
// placed over the two bars that `Draw` puts at y 105 and 168, so bars and buttons must be moved
// together.
struct CityGateWindow : TradeWindow {
  void Build(WindowRef& w) override {
    CityButton(w, 293, 470, kCityBack);
    if (Win_City_IsLord()) {
      w.Add({.x = 53, .y = 143, .id = kGateButton, .shape = Shape_LookupName("Shape\\Menu\\014Btn1_1.SHP"), .frames = 2,
             .callback = &Menu_StorePressedId, .soundId = 4});
      w.Add({.x = 53, .y = 206, .id = kStatueButton, .shape = Shape_LookupName("Shape\\Menu\\014Btn1_1.SHP"),
             .frames = 2, .callback = &Menu_StorePressedId, .soundId = 4});
    }
    Menu_AddCloseButton(w.object(), 1, &Menu_StorePressedId);
  }
  void Draw(WindowRef& w) override {
    CityTitle(w, 100, 7, 182, 20495);
    CityHeading(w, 113, 65, 20705);
    const CityDataEntry* d = Win_City_HomeData();
    // Without a city record both bars are drawn at level 0, which still shows one filled segment.
    Win_City_DrawLevelBar(w, 50, 105, "Shape\\Menu\\gateIcon.shp", 20707, d != nullptr ? d->gateLevel : 0, true);
    Win_City_DrawLevelBar(w, 50, 168, "Shape\\Menu\\statueIcon.shp", 20708, d != nullptr ? d->statueLevel : 0, false);
    if (CityHeldByMyArmy()) {
      w.Text(Text_GetName(20542), 60, 467, 100, 20, 1, 1, kAlignLeft);
      char t[16] = {};
      if (d != nullptr) std::snprintf(t, sizeof t, "%u", static_cast<std::uint32_t>(d->treasury));
      w.Text(t, 170, 470, 80, 20, 1, 9, kAlignLeft);
    }
  }
  // An upgrade has no dialog: the press sends a message holding just the character id, and the
  // message code tells gate from statue. The level shown stays as it is until the city record is
  // replaced. With a cap of 7, level 6 still sends, while level 7 prints the refusal.
  void OnPressed(WindowRef&, std::int32_t id) override {
    if (id == kCityBack || id == kCityClose) {
      CityBackToEntrance(MenuId_CityGate);
      return;
    }
    if (id != kGateButton && id != kStatueButton) return;
    const CityDataEntry* d = Win_City_HomeData();
    if (d == nullptr) return;
    const bool gate = id == kGateButton;
    const std::int32_t level = gate ? d->gateLevel : d->statueLevel;
    if (level < Win_City_LevelCap(gate))
      CitySend4(gate ? kMsgCityGateUpgrade : kMsgCityStatueUpgrade, World_GetPlayerCharId());
    else
      CitySystemLine(20709);
  }
};

// ---- menu 97: faith offerings ----

constexpr std::int32_t kFaithItem = 26116;

// The checks of an offering of `kind` (1 money, 2 item) into column c; the refusal's text is
// printed. False when refused.
bool CityFaithChecks(std::int32_t kind, std::int32_t column) {
  // This runs twice for one offering, at the press and again at the answer, because money, merit,
  // items or the faith may change while the question is open. `column` indexes the three faiths
  // unchecked, so callers must keep it between 0 and 2. A `kind` other than 1 is treated as an
  // item. The order of the tests decides which single refusal is printed.
  const CityDataEntry* d = Win_City_HomeData();
  if (d == nullptr) return false;
  if (!CityHeldByMyArmy()) {
    CitySystemLine(5000319);
    return false;
  }
  if (d->faith[column] >= kCityFaithFull) {
    CitySystemLine(5000341);
    return false;
  }
  if (kind == 1) {
    if (World_GetPlayerMoney() < 500000) {
      CitySystemLine(5000320);
      return false;
    }
    if (World_GetPlayerMerit() < 20000) {
      CitySystemLine(5000326);
      return false;
    }
  } else if (World_CountBagItem(kFaithItem) <= 0) {
    CitySystemLine(5000327);
    return false;
  }
  return true;
}

// Three columns, 228 pixels apart, each with a money button and an item button. The buttons are
// added for every player, and `CityFaithChecks` refuses those whose army does not hold the city.
// Positions repeat between `Build`, the pictures and the tip areas, so a moved column has to be
// changed in each of them.
struct CityFaithWindow : TradeWindow {
  void Build(WindowRef& w) override {
    static constexpr TradeCaption kFaithCaptions[] = {{11, 5000325}, {12, 5000325}, {13, 5000325},
                                                      {21, 5000322}, {22, 5000322}, {23, 5000322}};
    for (std::int32_t i = 0; i < 3; ++i) {
      const std::int32_t x0 = 48 + 228 * i;
      Trade_AddPressedButton(w, x0, 452, 11 + i, kFaithCaptions, kCityWideButton);
      Trade_AddPressedButton(w, x0 + 111, 452, 21 + i, kFaithCaptions, kCityWideButton);
    }
    Menu_AddCloseButton(w.object(), 4, &Menu_StorePressedId);
  }
  void Draw(WindowRef& w) override {
    w.Text(Text_GetName(5000349), 264, 7, 222, 28, 1, 9);
    static constexpr const char* kPictures[3] = {"Shape\\Menu\\faith_06.SHP", "Shape\\Menu\\faith_06-2.SHP",
                                                 "Shape\\Menu\\faith_06-3.SHP"};
    const CityDataEntry* d = Win_City_HomeData();
    for (std::int32_t i = 0; i < 3; ++i) {
      Menu_DrawShapeFile(w.object(), "Shape\\Menu\\011title.SHP", 72 + 228 * i, 58, 0);
      w.Text(Text_GetName(5000350 + i), 73 + 228 * i, 58, 152, 25, 1, 1);
      Menu_DrawShapeFile(w.object(), kPictures[i], 48 + 228 * i, 90, 0);
      Menu_DrawShapeFile(w.object(), "Shape\\Menu\\faith_04.SHP", 60 + 228 * i, 400, 0);
      if (d != nullptr) {
        const std::int32_t v = d->faith[i];
        // The filled part is a whole percentage of the picture's width, rounded down: a faith at
        // half of `kCityFaithFull` clips it at 50.
        Menu_DrawShapeFileClipped(w.object(), "Shape\\Menu\\faith_03.shp", 62 + 228 * i, 402, 0, 0, 0,
                                  v * 100 / kCityFaithFull, 100);
        char t[64];
        Text_FormatSafe(t, sizeof t, Text_GetName(5000321), {v, kCityFaithFull});
        w.Text(t, 60 + 228 * i, 403, 176, 25, 1, 1);
      }
      // Tips over the buttons and the pictures.
      const std::int32_t x0 = 48 + 228 * i;
      if (Menu_IsMouseInRect(w.x() + x0, w.y() + 452, 100, 30)) Hud_ShowTextIdBlock(w.x() + x0 + 191, w.y() + 452 + 81, 200, 5000324, {});
      if (Menu_IsMouseInRect(w.x() + x0 + 111, w.y() + 452, 100, 30))
        Hud_ShowTextIdBlock(w.x() + x0 + 111 + 191, w.y() + 452 + 81, 200, 5000323, {});
      // The picture's tip area ends at y 440 and the buttons begin at 452, so a picture's tip and
      // a button's tip do not show together. The text ids run from 5000430 to 5000432.
      if (Menu_IsMouseInRect(w.x() + x0, w.y() + 90, 200, 350))
        Hud_ShowTextIdBlock(w.x() + x0 + 90, w.y() + 90 + 225, 200, 5000399 + 31 + i, {});
    }
  }
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kCityBack || id == kCityClose) {
      CityBackToEntrance(MenuId_TerritoryFaith);
      return;
    }
    if (!((id >= 11 && id <= 13) || (id >= 21 && id <= 23))) return;
    // The tens digit of the id is the kind and the units digit is the column counted from 1. Id 23
    // gives kind 2, column 2, which is the item offering in the third column.
    // `Win_CityFaith_OnOfferAnswer` takes the id apart in the same way.
    const std::int32_t kind = id / 10, column = id % 10 - 1;
    if (!CityFaithChecks(kind, column)) return;
    pending = id;
    // The button id travels through the dialog as its context pointer, so the answer can tell what
    // was offered without asking the window, which may be gone by then.
    if (Dlg_ShowMessage(3, 1, Text_GetName(kind == 1 ? 5000328 : 5000329), reinterpret_cast<void*>(static_cast<std::intptr_t>(id)),
                        &Win_CityFaith_OnOfferAnswer, MenuId_TerritoryFaith) != nullptr)
      HoldInput(w);
  }
  std::int32_t pending = 0;
};

// ---- menu 50: guards ----

constexpr std::int32_t kGuardHire = 11, kGuardDismiss = 12, kGuardArrow = 13, kGuardPostBox = 14, kGuardFirstPost = 21;
constexpr std::int32_t kGuardChoiceStep = 17;
constexpr std::uint32_t kGuardChoiceGround = 0x0883;  // a near-black blue (RGB565)
constexpr std::int32_t kGuardList = 1, kGuardSlots = 8, kGuardPosts = 6;
constexpr const char* kGuardEdit = "Shape\\Menu\\011Edit.SHP";

// The guard code of slot i in the set the third faith picks; 0 without a record.
std::int32_t CityGuardCode(std::int32_t slot) {
  // The slot is checked here because callers pass the selected slot, which is -1 when nothing is
  // chosen. Drawing and hiring both go through this method, so the cost shown and the cost checked
  // belong to the same guard.
  const CityGuardRecord* r = Tbl_GetCityGuardRecord(CityHomeId());
  if (r == nullptr || slot < 0 || slot >= kGuardSlots) return 0;
  const CityDataEntry* d = Win_City_HomeData();
  const bool second = d != nullptr && d->faith[2] >= kCityFaithFull;
  return second ? r->selectRole2[slot] : r->selectRole[slot];
}
// The count becomes the number of list rows, and rows are numbered from 0, so the filled slots
// have to come first: codes in slots 0, 1 and 2 give three rows.
std::int32_t CityGuardRows() {
  const CityGuardRecord* r = Tbl_GetCityGuardRecord(CityHomeId());
  if (r == nullptr) return 0;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < kGuardSlots; ++i) n += r->selectRole[i] != 0 ? 1 : 0;
  return n;
}
std::int32_t CityGuardCost(std::int32_t code) { return Tbl_GetCharacterLevelCost(code); }

// Declared ahead because the window passes its address to the dialog, while the body needs the
// complete window class and so has to follow it.
void OnCityDismissAnswer(void* context, std::int32_t button);

// The lord picks a guard in the list, picks a post from the drop-down and presses hire; a guard
// already hired can only be dismissed. `selected` is a slot from 0 to 7 and `post` runs from 1 to
// 6, with -1 in either meaning no choice. `choicesOpen` must change only together with the
// positions of the choice elements, which is what `OpenChoices` and `ParkChoices` are for.
struct CityGuardWindow : TradeWindow {
  std::int32_t selected = -1, post = -1;
  bool choicesOpen = false;
  TradeList list;

  void Build(WindowRef& w) override {
    const bool lord = Win_City_IsLord();
    w.Add({.x = 446, .y = 35, .width = 18, .height = 18, .id = kCityClose,
           .shape = Shape_LookupName("Shape\\Menu\\Btn06_1.SHP"), .frames = 1, .callback = &Menu_StorePressedId,
           .soundId = 4});
    static constexpr TradeCaption kGuardCaptions[] = {{3, 20392}, {11, 20727}, {12, 20728}};
    Trade_AddPressedButton(w, 370, 470, kCityBack, kGuardCaptions);
    if (lord) {
      // Both buttons start disabled because no guard is selected yet. `OnCell` enables the one
      // that suits the chosen slot.
      Menu_EnableElement(Trade_AddPressedButton(w, 250, 470, kGuardHire, kGuardCaptions), 0);
      Menu_EnableElement(Trade_AddPressedButton(w, 310, 470, kGuardDismiss, kGuardCaptions), 0);
      w.Add({.x = 250, .y = 435, .id = kGuardArrow, .shape = Shape_LookupName("Shape\\Menu\\ScrollDn01.SHP"),
             .frames = 1, .callback = &Menu_StorePressedId, .soundId = 4});
      std::int32_t ew = 96, eh = 21;
      Menu_ShapeSize(kGuardEdit, &ew, &eh);
      w.Add({.x = 148, .y = 433, .width = ew, .height = eh, .id = kGuardPostBox, .callback = &Menu_StorePressedId,
             .plain = true});
      // The choices light up under the pointer (a press elsewhere closes the list, so a choice
      // must already count as hot when the press that picks it comes). They stand 17 pixels
      // apart: each takes the pointer over its own 17 rows only, so one choice lights at a time.
      for (std::int32_t k = 0; k < kGuardPosts; ++k)
        w.Add({.x = 2000, .y = 0, .width = ew, .height = std::min(eh, kGuardChoiceStep), .id = kGuardFirstPost + k,
               .callback = &Menu_StorePressedId});
    }
    list.Build(w, kGuardList, 48, 133, 1, kGuardSlots, 376, 34, CityGuardRows());
  }

  // The choices are not removed but moved to x 2000, outside the board, where the pointer does not
  // reach them. `Find` gives nothing for a player who is not the lord, since `Build` added no
  // choices then.
  void ParkChoices(WindowRef& w) {
    choicesOpen = false;
    for (std::int32_t k = 0; k < kGuardPosts; ++k)
      if (SceneObject* c = w.Find(kGuardFirstPost + k)) Menu_SetPos(c, 2000, 0);
  }
  void OpenChoices(WindowRef& w) {
    choicesOpen = true;
    // The first choice stands at 454, right under the post box, which starts at 433 and is 21
    // high. The others follow in steps of 17 down to 539. `Draw` works out the same rows, so both
    // must change together.
    for (std::int32_t k = 0; k < kGuardPosts; ++k)
      if (SceneObject* c = w.Find(kGuardFirstPost + k)) Menu_SetPos(c, 148, 454 + kGuardChoiceStep * k);
  }
  void SetButtons(WindowRef& w, bool hire, bool dismiss) {
    if (SceneObject* b = w.Find(kGuardHire)) Menu_EnableElement(b, hire ? 1 : 0);
    if (SceneObject* b = w.Find(kGuardDismiss)) Menu_EnableElement(b, dismiss ? 1 : 0);
  }

  void Draw(WindowRef& w) override {
    CityTitle(w, 143, 7, 190, 20495);
    CityHeading(w, 160, 65, 20721);
    Menu_DrawShapeFile(w.object(), "Shape\\Menu\\guardListBG1.SHP", 44, 103, 0);
    static constexpr std::int32_t kHeads[5][3] = {
        {20722, 48, 82}, {20723, 132, 36}, {20724, 170, 82}, {20725, 254, 84}, {20726, 340, 84}};
    for (const auto& h : kHeads) w.Text(Text_GetName(h[0]), h[1], 107, h[2], 20, 1, 9);
    for (std::int32_t i = 0; i < kGuardSlots; ++i)
      Menu_DrawShapeFile(w.object(), "Shape\\Menu\\guardListBG2.SHP", 44, 131 + 34 * i, 0);
    if (Win_City_IsLord()) {
      w.Text(Text_GetName(20726), 54, 430, 90, 20, 1, 1, kAlignLeft);
      w.Text(Text_GetName(20542), 54, 467, 90, 20, 1, 1, kAlignLeft);
      const CityDataEntry* d = Win_City_HomeData();
      char t[16] = {};
      if (d != nullptr) std::snprintf(t, sizeof t, "%u", static_cast<std::uint32_t>(d->treasury));
      // The open post list lies over the figure: it is not drawn under it.
      if (!choicesOpen) w.Text(t, 148, 470, 80, 20, 1, 9, kAlignLeft);
      Menu_DrawShapeFile(w.object(), kGuardEdit, 148, 433, 0);
      // Posts count from 1 and the choices below from 0, so 20728 + `post` and 20729 + `k` name
      // the same text: post 1 and choice 0 both use 20729.
      w.Text(post >= 1 ? Text_GetName(20728 + post) : "", 148, 433, 96, 21, 1, 1);
      // The choices are 17 apart, closer than the field picture is high (21): each is a plain dark
      // row, so that no picture's edge runs through the names above it (the red of the choice
      // under the pointer lost to the edges' gold).
      const SceneObject* o = w.object();
      for (std::int32_t k = 0; k < kGuardPosts && choicesOpen; ++k) {
        SceneObject* c = w.Find(kGuardFirstPost + k);
        const std::int32_t y = 454 + kGuardChoiceStep * k;
        Menu_FillBox(o->x + 148, o->y + y, o->x + 148 + 96, o->y + y + kGuardChoiceStep, o->plane, kGuardChoiceGround,
                     kFillSolid);
        w.Text(Text_GetName(20729 + k), 148, y, 96, kGuardChoiceStep, 1, c != nullptr && Menu_IsHot(c) ? 2 : 1);
      }
    }
  }

  // Draws one guard's row. The highlight comes first so that the texts lie over it. A slot without
  // a code or without a character record gets no text.
  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t slot) override {
    if (slot < 0 || slot >= kGuardSlots) return;
    if (slot == selected) Menu_FillBox(cell->x, cell->y, cell->x + 375, cell->y + 31, cell->plane, Win_Util_PulseColour());
    const std::int32_t code = CityGuardCode(slot);
    const CharacterRecord* r = code != 0 ? Tbl_GetCharacterRecord(code) : nullptr;
    if (r == nullptr) return;
    const std::uint32_t colour = Win_City_IsLord() && Menu_IsCellPressed(cell) != 0 ? 5 : 1;
    char t[64];
    Tbl_GetCharacterName(code, t, sizeof t);
    // Only the part of the name before the first underscore is shown: a name stored as "Guard_2"
    // appears as "Guard".
    if (char* cut = std::strchr(t, '_')) *cut = '\0';
    Menu_DrawTextDefault(cell, t, 0, 0, 82, 32, 1, 0, colour, 2, kAlignCentre, 0);
    std::snprintf(t, sizeof t, "%u", static_cast<std::uint32_t>(r->level));
    Menu_DrawTextDefault(cell, t, 84, 0, 36, 32, 1, 0, colour, 2, kAlignCentre, 0);
    const OfficerRecord* o = r->office != 0 ? Tbl_GetOfficerRecord(r->office) : nullptr;
    Menu_DrawTextDefault(cell, o != nullptr ? Text_GetName(o->name) : "", 122, 0, 82, 32, 1, 0, colour, 2, kAlignCentre, 0);
    const CityDataEntry* d = Win_City_HomeData();
    // The entry is the post the guard holds, counted from 1, with 0 for a guard not hired. One
    // number therefore decides both the cost column and the post column.
    const std::int32_t hired = d != nullptr ? d->guardPosts[slot] : 0;
    std::uint32_t costColour = colour;
    if (hired != 0) {
      std::snprintf(t, sizeof t, "---");
    } else {
      const std::int32_t cost = CityGuardCost(code);
      std::snprintf(t, sizeof t, "%u", static_cast<std::uint32_t>(cost));
      // The cost changes colour for the lord when the treasury cannot pay it, by the same unsigned
      // comparison that refuses the hire in `OnPressed`. Without a city record it counts as too
      // dear.
      if (Win_City_IsLord() && (d == nullptr || static_cast<std::uint32_t>(d->treasury) < static_cast<std::uint32_t>(cost)))
        costColour = 2;
    }
    Menu_DrawTextDefault(cell, t, 206, 0, 84, 32, 1, 0, costColour, 2, kAlignCentre, 0);
    Menu_DrawTextDefault(cell, hired >= 1 && hired <= kGuardPosts ? Text_GetName(20728 + hired) : "---", 292, 0, 84, 32, 1,
                         0, colour, 2, kAlignCentre, 0);
  }

  // Only a click by the lord selects. It enables exactly one of the two buttons, so a hired guard
  // cannot be hired again and a free one cannot be dismissed.
  void OnCell(WindowRef& w, std::int32_t, std::int32_t slot, std::int32_t event) override {
    if (event != ElementEvent_Click || !Win_City_IsLord() || slot < 0 || slot >= kGuardSlots) return;
    selected = slot;
    const CityDataEntry* d = Win_City_HomeData();
    const bool hired = d != nullptr && d->guardPosts[slot] != 0;
    SetButtons(w, !hired, hired);
  }

  bool OnKey(WindowRef& w) override {
    // `choicesOpen` is tested first so that the close key is taken only while the list is open.
    // The key then closes just the list; at other times it is left for the window itself.
    if (choicesOpen && Menu_TakeCloseKey()) {
      ParkChoices(w);
      return true;
    }
    return false;
  }

  void OnFrame(WindowRef& w) override {
    list.Wheel(w);
    if (!choicesOpen || (g_InputState.mouse & (3u << 16)) == 0) return;
    // A press on a choice leaves the list open, because `OnPressed` still has to receive it and
    // parks the list itself. Parking here would move the choice away from under the pointer before
    // the pick counted.
    for (std::int32_t k = 0; k < kGuardPosts; ++k)
      if (SceneObject* c = w.Find(kGuardFirstPost + k); c != nullptr && (Menu_IsHot(c) || Menu_IsMouseOverElement(c))) return;
    ParkChoices(w);
  }

  // Leaving the window, opening the list and choosing a post work without a selected guard, so
  // they are handled before the test of `selected`. Hire and dismiss come after it, and a post may
  // be chosen before or after the guard.
  void OnPressed(WindowRef& w, std::int32_t id) override {
    if (id == kCityBack || id == kCityClose) {
      CityBackToEntrance(MenuId_CityGuards);
      return;
    }
    if (id == kGuardArrow || id == kGuardPostBox) {
      OpenChoices(w);
      return;
    }
    if (id >= kGuardFirstPost && id < kGuardFirstPost + kGuardPosts) {
      post = id - kGuardFirstPost + 1;
      ParkChoices(w);
      return;
    }
    if (selected < 0 || selected >= kGuardSlots) return;
    const CityDataEntry* d = Win_City_HomeData();
    if (id == kGuardHire) {
      const std::int32_t code = CityGuardCode(selected);
      if (d == nullptr || Tbl_GetCityGuardRecord(CityHomeId()) == nullptr) return;
      // Treasury and cost are compared as unsigned, since a treasury of 2^31 or more would
      // otherwise look negative and refuse each hire.
      if (static_cast<std::uint32_t>(d->treasury) < static_cast<std::uint32_t>(CityGuardCost(code))) {
        CitySystemLine(20735);
        return;
      }
      if (post < 1 || post > kGuardPosts) {
        CitySystemLine(20737);
        return;
      }
      CitySendCommand(kMsgCityHireGuard, Win_City_BuildHire(CityHomeId(), selected, post));
      // The selection and the buttons are cleared right after sending, so the same hire cannot be
      // pressed again before the city record shows the guard in his post. `post` is kept for the
      // next hire.
      selected = -1;
      SetButtons(w, false, false);
    } else if (id == kGuardDismiss) {
      // The selection stays set here because the answer callback reads the slot from the window.
      if (Dlg_ShowMessage(3, 1, Text_GetName(20736), nullptr, &OnCityDismissAnswer, MenuId_CityGuards) != nullptr)
        HoldInput(w);
    }
  }
};

// The window is looked up again because it may have closed during the question, and then nothing
// is sent. The cast relies on menu 50 being opened only as a `CityGuardWindow`. `selected` is
// checked anew, and the window reference is made here because `SetButtons` needs one and a dialog
// callback receives none.
void OnCityDismissAnswer(void*, std::int32_t button) {
  SceneObject* w = Menu_Get(MenuId_CityGuards);
  TradeWindow* t = w != nullptr ? Trade_GetWindow(w) : nullptr;
  if (t == nullptr) return;
  t->ReleaseInput(w);
  auto* g = static_cast<CityGuardWindow*>(t);
  if (button != 1 || g->selected < 0 || g->selected >= kGuardSlots) return;
  CitySendCommand(kMsgCityDismissGuard, Win_City_BuildCommand(16, CityHomeId(), g->selected));
  g->selected = -1;
  WindowRef ref(w, g);
  g->SetButtons(ref, false, false);
}

}  // namespace

void Win_CityFaith_OnOfferAnswer(void* context, std::int32_t button) {
  SceneObject* w = Menu_Get(MenuId_TerritoryFaith);
  if (w != nullptr)
    if (TradeWindow* t = Trade_GetWindow(w)) t->ReleaseInput(w);
  // The cast goes through `intptr_t` because a pointer can be wider than the 32-bit id.
  const auto id = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(context));
  if (button != 1 || Win_City_HomeData() == nullptr) return;
  const std::int32_t kind = id / 10, column = id % 10 - 1;
  // Kind and column are checked before `CityFaithChecks` uses the column as an index into the
  // faiths.
  if (kind < 1 || kind > 2 || column < 0 || column > 2) return;
  if (!CityFaithChecks(kind, column)) return;
  // The city is the second value here, whereas the hire, dismiss and give-up commands put it
  // first.
  CitySendCommand(kMsgCityFaithOffering, Win_City_BuildCommand(58, kind, CityHomeId(), column));
}

void* Win_CityInfo_Open(void*) {
  return CityFramed(Trade_OpenWindow<CityInfoWindow>(CityLayout(kCityFrame, 45, 45)), kCityFrame);
}
void* Win_CityGate_Open(void*) {
  return CityFramed(Trade_OpenWindow<CityGateWindow>(CityLayout(kCityFrame, 45, 45)), kCityFrame);
}
void* Win_CityFaith_Open(void*) {
  constexpr const char* kFaithFrame = "Shape\\Menu\\faith_01.SHP";
  return CityFramed(Trade_OpenWindow<CityFaithWindow>(CityLayout(kFaithFrame, 45, 45)), kFaithFrame);
}
// The guard board opens at x 10 instead of the 45 of the other three windows, and `CityFramed`
// gives it its own picture.
void* Win_CityGuards_Open(void*) {
  constexpr const char* kGuardFrame = "Shape\\Menu\\boardBG.SHP";
  return CityFramed(Trade_OpenWindow<CityGuardWindow>(CityLayout(kGuardFrame, 10, 45)), kGuardFrame);
}

// ---- messages ----

int Msg_OnCityData(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // The body must be 48 bytes: the city id, then 12 bytes for the city entry, then the city record
  // from byte 16. `CityDataEntry` may therefore not grow beyond 32 bytes, or the second copy would
  // read past the message. Each part is stored only if the id has a place for it, and an unknown
  // city still counts as handled.
  if (!Net_LengthFits(payload, length, 48, true)) return 0;
  const std::int32_t id = CityRead32(payload);
  if (std::uint8_t* city = State_GetCityEntry(id)) std::memcpy(city, payload + 4, 12);
  if (std::uint8_t* data = State_GetCityHolder(id)) std::memcpy(data, payload + 16, sizeof(CityDataEntry));
  return 1;
}

// Announces who has taken a city, with another text when it is the player himself. The notice does
// not change the city record.
int Msg_OnCityOwnerNotice(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 8, true)) return 0;
  const std::int32_t who = CityRead32(payload), city = CityRead32(payload + 4);
  const std::int32_t textId = who == World_GetPlayerCharId() ? 20582 : 20581;
  char line[256];
  Text_FormatSafe(line, sizeof line, Text_GetName(textId), {World_GetStageName(city)});
  if (line[0] != '\0') Win_Chat_ShowSystemMessage(line);
  // The windows are closed only when the notice concerns the home city and the service type is 10.
  // `CityInfoWindow` chose its buttons for the former holder when it opened, and closing it makes
  // the next opening choose them afresh.
  if (city == CityHomeId() && Win_NpcShop_GetServiceType() == 10) {
    for (const std::int32_t menu : {MenuId_CityInfo, MenuId_TerritoryFaith, MenuId_CityPurchase, 74, 75}) Menu_Close(menu);
    Menu_LeaveNpcShop();
  }
  return 1;
}

int Msg_OnCityTaxNotice(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 8, true)) return 0;
  const std::int32_t city = CityRead32(payload), rate = CityRead32(payload + 4);
  // The rate is stored for whichever city the message names, before the line is printed, so an
  // open information window draws the new rate. It is narrowed to the one byte the record has.
  if (std::uint8_t* data = State_GetCityHolder(city)) reinterpret_cast<CityDataEntry*>(data)->taxRate = static_cast<std::uint8_t>(rate);
  char line[256];
  Text_FormatSafe(line, sizeof line, Text_GetName(20583), {World_GetStageName(city), rate});
  if (line[0] != '\0') Win_Chat_ShowSystemMessage(line);
  // The line is printed for every city, but only a change in the home city can end the shop visit,
  // and only for the service types listed below. Others stay open.
  if (city != CityHomeId()) return 1;
  switch (Win_NpcShop_GetServiceType()) {
    case 0: case 1: case 3: case 5: case 7: case 8: case 11: case 13:
      Hud_CloseFeatureWindows();
      Menu_LeaveNpcShop();
      break;
    default:
      break;
  }
  return 1;
}

// Ties each menu id to the function that opens it. `Menu_Open` works by id, as when the
// information window opens the flag or song window, so a new city window needs its line here.
void Win_City_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_CityInfo, &Win_CityInfo_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_CityGate, &Win_CityGate_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_CityGuards, &Win_CityGuards_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_TerritoryFaith, &Win_CityFaith_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_CityPurchase, &Win_CityPurchase_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_TerritoryFlag, &Win_CityFlag_Open, nullptr);
  Menu_SetWindowFunctions(MenuId_TerritorySong, &Win_CitySong_Open, nullptr);
}

namespace {
// The constructor registers the windows before `main` runs, so no start-up code has to call it.
// `Menu_SetWindowFunctions` must therefore work during static initialisation, when globals of
// other source files may not be constructed yet.
struct CityWindowsRegistrar {
  CityWindowsRegistrar() { Win_City_RegisterWindows(); }
};
const CityWindowsRegistrar g_cityWindowsRegistrar;
}  // namespace
