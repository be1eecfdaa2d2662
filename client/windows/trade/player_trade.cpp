// Player trade: menus 11 and 12 and the trade messages (see player_trade.h).

#include "client/windows/trade/player_trade.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/gamble_windows.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/npc_menu.h"
#include "client/menu/number_entry.h"
#include "client/menu/kit/query_bars.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/pregame/login_server_list.h"
#include "client/tables/client_flags.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/windows/character/portraits.h"
#include "client/windows/trade/bag_neighbours.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/npc_shop.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_objects.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "engine/objects/controls.h"
#include "engine/objects/scene_object.h"
#include "engine/resource/shape_names.h"

namespace {

// Runs a trade between two players from the request to the server's result. The handlers store the
// partner's record, open the own-offer window and the bag window together, and update or close
// them as messages arrive. Both windows work on the shared g_trade: items move between its bag
// copy and the own places, while the real bag changes only when a finished trade delivers a new
// one. Sending the offer locks the own side, and the confirm button wakes once both sides have
// offered. Closing one window closes the other, and cancelSent keeps that to one cancel message.
constexpr std::int32_t kTradeRecordBytes = 1634, kPartnerIdAt = 8, kPartnerNameAt = 41, kPartnerNameBytes = 15;
constexpr std::int32_t kTradeCell = 35, kTradePartnerList = 1, kTradeOwnList = 2, kTradeBagList = 1;
constexpr std::int32_t kTradeBtnCancel = 2, kTradeBtnClose = 4, kTradeBtnConfirm = 11, kTradeBtnOffer = 12, kTradeMoneyEdit = 1;
// These tags tell a drag's origin: for source bag the drag's slot is a bag slot, for source offer
// it is an own place. Check the tag before using the slot as an index.
constexpr std::uint32_t kTradeSourceBag = 2, kTradeSourceOffer = 3;
constexpr std::uint32_t kTradeTimedTypes = 0x1BC82FDEu;
constexpr TradeCaption kTradeCaptions[] = {{kTradeBtnOffer, 16}, {kTradeBtnCancel, 17}, {kTradeBtnConfirm, 20053}};

// The state of the one trade that can run at a time. It lives outside the windows because the
// handlers fill in the partner's record before any window exists.
struct TradeModule {
  std::uint8_t partner[kTradeRecordBytes] = {};
  CarriedItem own[kTradePlaces] = {};
  CarriedItem partnerOffer[kTradePlaces] = {};
  std::int32_t partnerMoney = 0;
  // A working copy of the bag. A slot offered in full keeps its code and unique id with count 0,
  // which is how TradeReturnOffered finds the way back.
  CarriedItem bagCopy[kBagSlotCount] = {};
  // Ten digits and the terminator; the money edit box writes straight into this buffer.
  char moneyText[11] = {};
  // Set once a cancel was sent or is no longer wanted, and reset when the own window opens.
  bool cancelSent = false;
};
TradeModule g_trade;

// The record is a packed byte array with fields at odd offsets such as 83, so values are copied
// out with memcpy instead of being read through a cast pointer.
std::uint16_t TradeRead16(const CarriedItem& item, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, item.raw + at, 2);
  return v;
}
void TradeWrite16(CarriedItem& item, std::size_t at, std::uint16_t v) { std::memcpy(item.raw + at, &v, 2); }
std::int32_t TradeRead32(const CarriedItem& item, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, item.raw + at, 4);
  return v;
}
std::int32_t TradeCodeOf(const CarriedItem& item) { return TradeRead16(item, carried::kCode); }
std::int32_t TradeCountOf(const CarriedItem& item) { return TradeRead16(item, carried::kCount); }
// Compares the 8-byte unique id, not the item code, so two separate stacks of the same item stay
// apart.
bool TradeSameUid(const CarriedItem& a, const CarriedItem& b) {
  return std::memcmp(a.raw + carried::kIdLow, b.raw + carried::kIdLow, 8) == 0;
}

std::int32_t TradePartnerIdOf(const std::uint8_t* record) {
  std::int32_t id = 0;
  std::memcpy(&id, record + kPartnerIdAt, 4);
  return id;
}
// The name of a received character record, terminated and cut on a character boundary.
void TradeNameOf(const std::uint8_t* record, char (&out)[kPartnerNameBytes + 1]) {
  std::memcpy(out, record + kPartnerNameAt, kPartnerNameBytes);
  // The name may fill all 15 bytes of its field without a terminator, so one is added before
  // strlen runs. The cut that follows drops a two-byte character split by the field's end.
  out[kPartnerNameBytes] = '\0';
  out[Text_Big5Prefix(out, std::strlen(out))] = '\0';
}
void TradeShowNamed(std::int32_t textId, const std::uint8_t* record) {
  char name[kPartnerNameBytes + 1];
  TradeNameOf(record, name);
  char line[256];
  Text_FormatSafe(line, sizeof line, Text_GetName(textId), {name});
  Win_Chat_ShowSystemMessage(line);
}

void TradeSendAnswer(std::int32_t code, std::int32_t partner, std::int32_t busy) {
  MsgTradeAnswerRecord m{};
  m.partner = partner;
  m.busy = busy;
  World_SendRequest(code, &m, sizeof m, 0);
}

void TradeSendCancel(std::uint32_t serial) {
  if (g_trade.cancelSent) return;
  // Set before sending, so the closes that follow a cancel button find it set and do not send
  // again.
  g_trade.cancelSent = true;
  const std::int32_t own = World_GetPlayerCharId();
  World_SendRequestSerial(serial, kMsgTradeCancel, &own, sizeof own, 0);
}

// The offered item of own place `place` goes back whole to the trade bag's record with its unique
// id, and the place is freed; the drag ends. Nothing moves when no record has that id.
void TradeReturnOffered(std::int32_t place) {
  // The caller's place is a copy, so resetting the drag state here does not disturb it.
  Hud_BeginDrag(0, 0, 0, 0, 0);
  CarriedItem& offered = g_trade.own[place];
  for (CarriedItem& c : g_trade.bagCopy) {
    // A code of 0 marks an empty record, whose id must not be compared. The count is not tested,
    // since a slot offered in full stands at 0 and is just the one to refill.
    if (TradeCodeOf(c) == 0 || !TradeSameUid(c, offered)) continue;
    // Adds to what is left: with 6 in the bag copy and 4 offered, the slot is back at 10.
    TradeWrite16(c, carried::kCount, static_cast<std::uint16_t>(TradeCountOf(c) + TradeCountOf(offered)));
    offered = CarriedItem{};
    return;
  }
}

// -1 stands for no end and never expires. An expiry equal to the present second has not passed
// yet.
bool TradeExpired(std::int32_t expiry) { return expiry != -1 && static_cast<std::int64_t>(expiry) < std::time(nullptr); }

struct TradeSelfWindow;
struct TradeBagWindow;
TradeSelfWindow* TradeSelfOpen();

// ---- menu 11 ----

struct TradeSelfWindow : TradeWindow {
  // Drawn once per window and used for both its cancel and its confirm; the offer takes a fresh
  // serial.
  std::uint32_t serial = Net_NextSerial();
  // Set when the offer has been sent. From then on the own places and the money no longer change.
  bool locked = false;
  // The partner's offer may arrive before or after the own one, so it is remembered here for Lock
  // to look at.
  bool partnerOffered = false;
  // The own place and bag slot that a pending number entry will move between, both -1 when no
  // amount is being asked.
  std::int32_t targetPlace = -1;
  std::int32_t pendingCell = -1;
  // Held as a handle and looked up again on each check, because the entry can be closed while this
  // window waits for it.
  ObjectHandle amountEntry = 0;  // the number entry asking the amount, 0 when none
  PortraitSlot* partnerFace = nullptr;
  PortraitSlot* ownFace = nullptr;
  SceneObject* window = nullptr;

  void Build(WindowRef& w) override {
    window = w.object();
    Trade_AddPressedButton(w, 257, 36, kTradeBtnClose, {}, "Shape\\Menu\\Btn06_1.SHP");
    Trade_AddPressedButton(w, 202, 468, kTradeBtnCancel, kTradeCaptions);
    Trade_AddPressedButton(w, 30, 468, kTradeBtnOffer, kTradeCaptions);
    // Starts switched off. Lock or MsgTradePartnerOffer switches it on, whichever completes the
    // pair of offers.
    Obj_SetActive(Trade_AddPressedButton(w, 116, 468, kTradeBtnConfirm, kTradeCaptions), 0);
    w.Add({.x = 35, .y = 135, .width = kTradeCell, .height = kTradeCell, .kind = ControlKind::CellGrid,
           .listId = kTradePartnerList, .columns = 6, .rows = 3, .rowCount = kTradePlaces});
    w.Add({.x = 35, .y = 349, .width = kTradeCell, .height = kTradeCell, .kind = ControlKind::CellGrid,
           .listId = kTradeOwnList, .columns = 6, .rows = 3, .rowCount = kTradePlaces});
    w.Add({.x = 148, .y = 319, .width = 88, .height = 17, .id = kTradeMoneyEdit, .kind = ControlKind::EditBox,
           .colour = 1, .buffer = g_trade.moneyText, .maxChars = 10});
    // Reads the partner's record, so the record must be in g_trade before the window is opened, as
    // MsgTradeStart does.
    partnerFace = Win_Face_GetPortraitShape(Login_GetServerId(), g_trade.partner);
    ownFace = Win_Face_GetPortraitShape(Login_GetServerId(), World_GetOwnCharacterHead());
  }

  void Draw(WindowRef& w) override {
    SceneObject* o = w.object();
    char name[kPartnerNameBytes + 1];
    TradeNameOf(g_trade.partner, name);
    w.Text(Text_GetName(20053), 79, 12, 131, 23);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.shp", 98, 66, 0);
    w.Text(name, 98, 66, 152, 25, 1, 1);  // the names are light on their dark title bars
    Menu_DrawShapeFile(o, "Shape\\Menu\\011FaceFrm.shp", 37, 64, 0);
    if (partnerFace != nullptr) Win_Face_DrawPortrait(partnerFace, o->x + 39, o->y + 66, 0, 0, o->plane);
    Menu_DrawShapeFile(o, "Shape\\Menu\\goldSym.shp", 105, 103, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.shp", 140, 103, 0);
    char money[16];
    std::snprintf(money, sizeof money, "%d", g_trade.partnerMoney);
    // Light on the dark money box, as the own money's edit box draws.
    w.Text(money, 148, 106, 96, 17, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011ListFrm.shp", 33, 134, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011divide.shp", 16, 240, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011title.shp", 98, 280, 0);
    w.Text(World_GetPlayerName(), 98, 280, 152, 25, 1, 1);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011FaceFrm.shp", 37, 278, 0);
    if (ownFace != nullptr) Win_Face_DrawPortrait(ownFace, o->x + 39, o->y + 280, 0, 0, o->plane);
    Menu_DrawShapeFile(o, "Shape\\Menu\\goldSym.shp", 105, 316, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011Edit.shp", 140, 316, 0);
    Menu_DrawShapeFile(o, "Shape\\Menu\\011ListFrm.shp", 33, 348, 0);
  }

  void OnFrame(WindowRef& w) override {
    const bool pressed = (g_InputState.mouse & (1u << 16)) != 0;
    // The rectangle is the money edit box drawn in by one pixel at its left and top. After the
    // lock a press there no longer brings back the focus that Lock took away.
    if (!locked && pressed && Menu_IsMouseInRect(w.x() + 149, w.y() + 320, 87, 16))
      Menu_SetActiveEditGroup(w.editGroup());
  }

  // Digits are answered with 1 until the offer is locked and with 0 afterwards. Codes below 32 get
  // 1 even then, and other characters, such as a minus sign or a point, get 0.
  std::int32_t OnEditKey(WindowRef&, std::int32_t, std::int32_t key) override {
    if (key == 13 || key == 141) return 1;
    if (key >= '0' && key <= '9') return locked ? 0 : 1;
    return key < 32 ? 1 : 0;
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t list, std::int32_t place) override {
    if (place < 0 || place >= kTradePlaces) return;
    const bool pressed = Menu_IsCellPressed(cell) != 0;
    // The partner's places are for looking only: a pressed cell gets the refused tint and its tip,
    // and OnCell ignores clicks on this list.
    if (list == kTradePartnerList) {
      const CarriedItem& item = g_trade.partnerOffer[place];
      Trade_PaintItem(cell, &item);
      if (pressed) {
        Trade_TintCell(cell, kTradeCell - 1, kTradeCell - 1, kTradeTintRefused);
        Trade_ShowCellTip(cell, &item);
      }
      return;
    }
    const CarriedItem& item = g_trade.own[place];
    Trade_PaintItem(cell, &item);
    const DragState& d = Hud_GetDragState();
    if (!pressed) {
      if (TradeCodeOf(item) != 0 && Hud_IsDragMatch(kDragItem, kTradeSourceOffer, place, TradeCodeOf(item)))
        Trade_TintCell(cell, kTradeCell - 1, kTradeCell - 1, Win_Util_PulseColour());
      return;
    }
    // An empty hand fits. A held item fits only if it comes from the bag, is known to the item
    // table and lacks the top type bit, the same bit PlaceFromBag refuses, so tint and click
    // agree.
    bool fits = d.kind == 0;
    if (d.kind == kDragItem && d.source == kTradeSourceBag && d.slot >= 0 && d.slot < kBagSlotCount) {
      const ItemRecord* r = Tbl_GetItemRecord(TradeCodeOf(g_trade.bagCopy[d.slot]));
      fits = r != nullptr && (r->type & 0x80000000u) == 0;
    }
    Trade_TintCell(cell, kTradeCell - 1, kTradeCell - 1, fits ? kTradeTintFits : kTradeTintRefused);
    Trade_ShowCellTip(cell, &item);
  }

  void OnCell(WindowRef& w, std::int32_t list, std::int32_t place, std::int32_t event) override {
    // Only the own list reacts to clicks.
    if (list != kTradeOwnList || event != ElementEvent_Click || place < 0 || place >= kTradePlaces) return;
    OnOwnPlace(w.object(), place);
  }

  // A click on an own place: take the offered item back up, or place the one held from the bag.
  void OnOwnPlace(SceneObject* self, std::int32_t place) {
    const DragState& d = Hud_GetDragState();
    CarriedItem& item = g_trade.own[place];
    if (d.kind == 0) {
      if (TradeCodeOf(item) == 0 || locked) return;
      // Picked up, the offered item goes back to the trade bag whole at once.
      Hud_BeginDrag(kDragItem, kTradeSourceOffer, place, TradeCodeOf(item), 1);
      // Goes straight back only while the bag window is open, since that window fills the bag copy
      // when it is built and clears it when destroyed.
      if (Menu_Get(MenuId_TradePartner) != nullptr) TradeReturnOffered(place);
      return;
    }
    if (d.kind != kDragItem || d.source != kTradeSourceBag || locked) return;
    if (d.slot < 0 || d.slot >= kBagSlotCount) return;
    PlaceFromBag(self, d.slot);
  }

  // Chooses the place for a bag item, then moves a single piece at once or asks for the amount
  // first. Returning early, for a refused item or with no place free, leaves the drag as it was.
  void PlaceFromBag(SceneObject* self, std::int32_t slot) {
    CarriedItem& from = g_trade.bagCopy[slot];
    const ItemRecord* r = Tbl_GetItemRecord(TradeCodeOf(from));
    if (r == nullptr || (r->type & 0x80000000u) != 0 || TradeCountOf(from) <= 0) return;
    std::int32_t target = -1;
    // A stackable item first looks for the place that already holds the same unique id, so a
    // second helping joins the first. Otherwise, and for items that do not stack, the first free
    // place is taken.
    if (Tbl_IsStackable(TradeCodeOf(from)))
      for (std::int32_t p = 0; p < kTradePlaces && target < 0; ++p)
        if (TradeCodeOf(g_trade.own[p]) != 0 && TradeSameUid(g_trade.own[p], from)) target = p;
    for (std::int32_t p = 0; p < kTradePlaces && target < 0; ++p)
      if (TradeCodeOf(g_trade.own[p]) == 0) target = p;
    if (target < 0) return;
    // Ends the drag before anything moves; from here on slot and target carry all that is needed.
    Hud_BeginDrag(0, 0, 0, 0, 0);
    // With one piece there is nothing to ask, so only a larger stack opens the number entry. Its
    // starting value and its limit are both the full count.
    if (TradeCountOf(from) > 1) {
      SceneObject* entry =
          Dlg_ShowNumberEntryCb(0, TradeCountOf(from), TradeCountOf(from), 20406, this, &OnAmount, MenuId_TradeOwn);
      // Without an entry nothing has moved and no wait has begun, so both windows keep their
      // input.
      if (entry == nullptr) return;
      targetPlace = target;
      pendingCell = slot;
      amountEntry = Hud_GetHandle(entry);
      SceneObject* bagWindow = Menu_Get(MenuId_TradePartner);
      // The bag window is held as well, so that no other item can be taken while the amount for
      // this one is open.
      if (TradeWindow* bag = Trade_GetWindow(bagWindow)) {
        WindowRef bagRef(bagWindow, bag);
        bag->HoldInput(bagRef);
      }
      // Waiting for the amount: asked again every frame, so that an entry closed or replaced
      // without an answer gives both windows their input back.
      Obj_SetActive(self, 0);
      AskAgain();
      return;
    }
    Move(target, slot, 1);
  }

  // Moves n pieces from the bag copy to an own place and keeps the sum of both counts. With 10 in
  // the slot and n = 4 the place gets 4 and the slot keeps 6.
  static void Move(std::int32_t place, std::int32_t slot, std::int32_t n) {
    CarriedItem& from = g_trade.bagCopy[slot];
    CarriedItem& to = g_trade.own[place];
    // The amount comes from the player's entry, so it is cut to what the slot holds now; zero or
    // less moves nothing.
    n = std::min(n, TradeCountOf(from));
    if (n <= 0) return;
    if (TradeCodeOf(to) == 0) {
      // The whole record is copied, which brings the unique id along; only the count is then
      // corrected to the moved part.
      to = from;
      TradeWrite16(to, carried::kCount, static_cast<std::uint16_t>(n));
    } else {
      TradeWrite16(to, carried::kCount, static_cast<std::uint16_t>(TradeCountOf(to) + n));
    }
    TradeWrite16(from, carried::kCount, static_cast<std::uint16_t>(TradeCountOf(from) - n));
  }

  // Answer of the number entry. Button 1 moves the amount and any other button moves nothing, but
  // both end the wait.
  static void OnAmount(void* context, std::int32_t button, std::int32_t value) {
    auto* self = static_cast<TradeSelfWindow*>(context);
    // The context pointer may outlive its window, so it is compared with the open window before
    // anything is read through it.
    if (TradeSelfOpen() != self) return;
    if (button == 1 && self->targetPlace >= 0 && self->pendingCell >= 0) Move(self->targetPlace, self->pendingCell, value);
    self->EndAmountWait();
  }

  // Both windows take input again.
  void EndAmountWait() {
    // Cleared before input is released, so that no later call finds an old place, slot or entry.
    targetPlace = pendingCell = -1;
    amountEntry = 0;
    ReleaseInput(window);
    SceneObject* bag = Menu_Get(MenuId_TradePartner);
    if (TradeWindow* b = Trade_GetWindow(bag)) b->ReleaseInput(bag);
  }

  void OnInputOff(WindowRef& w, std::int32_t id) override {
    // While an amount is awaited this call is the repeated check, not a button press, so the id is
    // ignored.
    if (amountEntry != 0) {
      // The number entry having closed (or another having taken its place) without answering
      // ends the wait as a cancel does.
      if (SceneObject* entry = Hud_FromHandle(amountEntry); entry != nullptr && entry == Menu_Get(MenuId_NumberEntry))
        AskAgain();
      else
        EndAmountWait();
      return;
    }
    switch (id) {
      case kTradeBtnCancel:
      case kTradeBtnClose:
        TradeSendCancel(serial);
        // The bag window is switched off here and closed by Win_TradeSelf_Close. That function
        // tries to send a cancel too, which cancelSent stops.
        if (SceneObject* bag = Menu_Get(MenuId_TradePartner)) Obj_SetActive(bag, 0);
        Menu_Close(MenuId_TradeOwn);
        return;
      case kTradeBtnConfirm: {
        const std::int32_t own = World_GetPlayerCharId();
        World_SendRequestSerial(serial, kMsgTradeConfirm, &own, sizeof own, 0);
        // One confirm per window: the button goes off after sending.
        Obj_SetActive(w.Find(kTradeBtnConfirm), 0);
        return;
      }
      case kTradeBtnOffer:
        Win_Trade_Offer();
        return;
      default:
        return;
    }
  }

  // Freezes the own side after the offer was sent, so what the window shows stays what the server
  // was told.
  void Lock() {
    locked = true;
    WindowRef ref(window, this);
    Obj_SetActive(ref.Find(kTradeBtnOffer), 0);
    if (SceneObject* edit = ref.Find(kTradeMoneyEdit)) Obj_SetActive(edit, 0);
    // The keyboard focus is dropped only if it belongs to this window; another window's edit box
    // keeps it.
    if (Menu_GetActiveEditGroup() == ref.editGroup()) Menu_SetActiveEditGroup(nullptr);
    // Covers the case where the partner offered first. In the other order MsgTradePartnerOffer
    // sees locked and switches the button on.
    if (partnerOffered) Obj_SetActive(ref.Find(kTradeBtnConfirm), 1);
  }

  // Clears the trade's items, money and partner record, so code that still needs the partner's
  // name or id has to run before the own window goes.
  void OnDestroy(WindowRef&) override {
    Win_Face_ReleasePortrait(partnerFace);
    Win_Face_ReleasePortrait(ownFace);
    partnerFace = ownFace = nullptr;
    App_ClearStateFlags(kTradeStateFlag);
    for (CarriedItem& c : g_trade.own) c = CarriedItem{};
    for (CarriedItem& c : g_trade.partnerOffer) c = CarriedItem{};
    std::memset(g_trade.partner, 0, sizeof g_trade.partner);
    g_trade.partnerMoney = 0;
  }
};

// ---- menu 12 ----

struct TradeBagWindow : TradeWindow {
  std::uint32_t serial = Net_NextSerial();
  TradeList list;
  TradeBagGrid grid;

  void Build(WindowRef& w) override {
    // Taken once when the window is built. Later changes to the real bag do not show up in this
    // copy.
    if (const CarriedItem* bag = World_GetBagBlock()) std::memcpy(g_trade.bagCopy, bag, sizeof g_trade.bagCopy);
    grid.Fit(State_GetBagSlots(World_GetOwnCharacter()), 10, 100);
    list.Build(w, kTradeBagList, 50, 88, 10, 10, kTradeCell + 1, kTradeCell + 1, grid.rows);
    Trade_AddPressedButton(w, 430, 33, kTradeBtnClose, {}, "Shape\\Menu\\btn06_1.SHP");
  }

  void Draw(WindowRef& w) override { Win_Bag_DrawInfo(w, grid.usable); }

  void OnFrame(WindowRef& w) override {
    if (Menu_IsMouseInRect(w.x() + 10, w.y() + 73, 440, 368)) list.Wheel(w);
  }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t slot) override {
    // The grid can show more cells than the player has usable slots; the second test keeps the
    // index inside the bag copy.
    if (grid.Locked(slot) || slot >= kBagSlotCount) {
      Win_Bag_DrawLockedCell(cell);
      return;
    }
    const CarriedItem& item = g_trade.bagCopy[slot];
    // Tests the count, not the code, so a slot offered in full looks empty although its record is
    // still there.
    if (TradeCountOf(item) > 0) Trade_PaintItem(cell, &item);
    const DragState& d = Hud_GetDragState();
    if (TradeCodeOf(item) != 0 && Hud_IsDragMatch(kDragItem, kTradeSourceBag, slot, TradeCodeOf(item))) {
      Trade_TintCell(cell, kTradeCell, kTradeCell, Win_Util_PulseColour());
      return;
    }
    if (!Menu_IsCellPressed(cell)) return;
    // An item held from the offer can be dropped on any unlocked cell, because TradeReturnOffered
    // finds its slot by unique id and not by the cell clicked.
    const bool fits = d.kind == 0 || (d.kind == kDragItem && d.source == kTradeSourceOffer);
    Trade_TintCell(cell, kTradeCell, kTradeCell, fits ? kTradeTintFits : kTradeTintRefused);
    if (TradeCountOf(item) > 0) Trade_ShowCellTip(cell, &item);
  }

  void OnCell(WindowRef&, std::int32_t, std::int32_t slot, std::int32_t event) override {
    if (event != ElementEvent_Click || slot < 0 || slot >= kBagSlotCount || grid.Locked(slot)) return;
    const DragState& d = Hud_GetDragState();
    if (d.kind == 0) {
      if (TradeCountOf(g_trade.bagCopy[slot]) <= 0) return;
      Win_Trade_TakeFromBag(slot);
      return;
    }
    if (d.kind != kDragItem || d.source != kTradeSourceOffer || d.slot < 0 || d.slot >= kTradePlaces) return;
    TradeReturnOffered(d.slot);
  }

  void OnInputOff(WindowRef&, std::int32_t id) override {
    if (id != kTradeBtnClose && id != 3) return;
    TradeSendCancel(serial);
    if (SceneObject* own = Menu_Get(MenuId_TradeOwn)) Obj_SetActive(own, 0);
    Menu_Close(MenuId_TradePartner);
  }

  void OnDestroy(WindowRef&) override {
    for (CarriedItem& c : g_trade.bagCopy) c = CarriedItem{};
  }
};

// Null when the own window is not open, so callers have to test the result before using it.
TradeSelfWindow* TradeSelfOpen() { return dynamic_cast<TradeSelfWindow*>(Trade_GetWindow(Menu_Get(MenuId_TradeOwn))); }

SceneObject* TradeOpenOnBackground(std::unique_ptr<TradeWindow> body, std::int32_t x, std::int32_t y, const char* file) {
  // Starting size, which Menu_ShapeSize may replace with that of the background shape.
  std::int32_t width = 300, height = 500;
  Menu_ShapeSize(file, &width, &height);
  SceneObject* w = Trade_BuildWindow({.x = x, .y = y, .width = width, .height = height, .framed = false}, std::move(body));
  if (w != nullptr) w->shapeId = Shape_LookupName(file);
  return w;
}

void TradeOnQuestion(void*, std::int32_t button) {
  // Read first, because a refusal clears the record before its answer is sent.
  const std::int32_t partner = TradePartnerIdOf(g_trade.partner);
  // A shop may have been opened while the question stood, so this is tested again here. The answer
  // is then a refusal marked busy, whichever button was pressed.
  if (Menu_Get(MenuId_NpcShop) != nullptr) {
    TradeSendAnswer(kMsgTradeRefuse, partner, 1);
    return;
  }
  if (button == 1) {
    TradeSendAnswer(kMsgTradeAccept, partner, 0);
  } else if (button == 2) {
    std::memset(g_trade.partner, 0, sizeof g_trade.partner);
    TradeSendAnswer(kMsgTradeRefuse, partner, 0);
  }
}

}  // namespace

// ---- the offers ----

bool Win_Trade_ItemTradeable(const CarriedItem* item) {
  // A bag record can keep its code at count 0, so both are tested.
  if (item == nullptr || TradeCountOf(*item) == 0 || TradeCodeOf(*item) == 0) return false;
  const ItemRecord* r = Tbl_GetItemRecord(TradeCodeOf(*item));
  if (r == nullptr) return false;
  // Types with this bit can be traded only while their soul byte is 1.
  if ((r->type & 0x100000u) != 0 && item->raw[carried::kSoul] != 1) return false;
  if ((r->type & 0x80000000u) != 0 || Tbl_GetSoulTimesLeft(item) == 0) return false;
  const bool timed = (r->type & kTradeTimedTypes) != 0;
  if (!timed) return true;
  const std::int32_t second = TradeRead32(*item, 83), first = TradeRead32(*item, carried::kTimeLimit);
  // A timed item can be traded only after its time has run out. The second expiry decides when it
  // is set and flagged, otherwise the first, where 0 means no limit was set. An expiry of -1
  // therefore keeps the item from being traded.
  if (second != 0 && (TradeRead16(*item, carried::kFlags) & 0x109) != 0) return TradeExpired(second);
  return first == 0 || TradeExpired(first);
}

// Returns how many offered items are refused and writes their names, joined by commas. The count
// includes names that did not fit, so it can be higher than the number of names in the text.
std::int32_t Win_Trade_RefusedNames(char* out, std::size_t size) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  std::size_t used = 0;
  std::int32_t refused = 0;
  for (const CarriedItem& item : g_trade.own) {
    if (TradeCodeOf(item) == 0 || Win_Trade_ItemTradeable(&item)) continue;
    ++refused;
    // Works on a copy, so building the name leaves the offered record as it is.
    CarriedItem copy = item;  // the display name is built on the record
    const char* name = World_GetItemName(&copy);
    const std::size_t n = std::strlen(name), comma = used > 0 ? 1 : 0;
    // Counts the comma and the terminator. With size 10 and a 5-letter name written, a 6-letter
    // name needs 13 and is left out, while a later 3-letter name needs exactly 10 and still goes
    // in.
    if (used + comma + n + 1 > size) continue;  // whole names only
    if (comma != 0) out[used++] = ',';
    std::memcpy(out + used, name, n);
    used += n;
    out[used] = '\0';
  }
  return refused;
}

CarriedItem* Win_Trade_OwnOffer(std::int32_t place) {
  return place >= 0 && place < kTradePlaces ? &g_trade.own[place] : nullptr;
}
CarriedItem* Win_Trade_PartnerOffer(std::int32_t place) {
  return place >= 0 && place < kTradePlaces ? &g_trade.partnerOffer[place] : nullptr;
}
CarriedItem* Win_Trade_BagCopy(std::int32_t slot) {
  return slot >= 0 && slot < kBagSlotCount ? &g_trade.bagCopy[slot] : nullptr;
}
std::int32_t Win_Trade_PartnerMoney() { return g_trade.partnerMoney; }
char* Win_Trade_MoneyText() { return g_trade.moneyText; }
std::int32_t Win_Trade_PartnerId() { return TradePartnerIdOf(g_trade.partner); }
bool Win_Trade_CancelSent() { return g_trade.cancelSent; }

void Win_Trade_TakeFromBag(std::int32_t slot) {
  TradeSelfWindow* self = TradeSelfOpen();
  if (self == nullptr || slot < 0 || slot >= kBagSlotCount || TradeCountOf(g_trade.bagCopy[slot]) <= 0) return;
  // The drag starts even when the offer is locked; only the placing is skipped then. Otherwise
  // PlaceFromBag ends the drag as soon as it has found a place.
  Hud_BeginDrag(kDragItem, kTradeSourceBag, slot, TradeCodeOf(g_trade.bagCopy[slot]), 1);
  if (self->locked) return;
  self->PlaceFromBag(self->window, slot);
}

void Win_Trade_Offer() {
  TradeSelfWindow* self = TradeSelfOpen();
  if (self == nullptr || self->locked) return;
  char names[256];
  // One refused item stops the whole offer. Nothing has been sent or locked at this point, so the
  // player can take it back and try again.
  if (Win_Trade_RefusedNames(names, sizeof names) > 0) {
    Win_Chat_ShowSystemMessageId(20151);
    Win_Chat_ShowSystemMessage(names);
    return;
  }
  // Ten digits can exceed 32 bits, so the text is read as 64 bits and clamped before it is
  // narrowed for the message. Empty text gives 0.
  std::int64_t money = std::strtoll(g_trade.moneyText, nullptr, 10);
  money = std::clamp<std::int64_t>(money, 0, kTradeMoneyCap);
  if (static_cast<std::uint64_t>(money) > World_GetPlayerMoney()) {
    Win_Chat_ShowSystemMessageId(20038);
    return;
  }
  MsgTradeOfferRecord m{};
  for (std::int32_t p = 0; p < kTradePlaces; ++p) {
    // Free places stay zero in the message, and used ones keep their index, so gaps are sent as
    // gaps.
    if (TradeCodeOf(g_trade.own[p]) == 0) continue;
    std::memcpy(m.uids[p], g_trade.own[p].raw + carried::kIdLow, 8);
    m.counts[p] = static_cast<std::uint16_t>(TradeCountOf(g_trade.own[p]));
  }
  m.money = static_cast<std::int32_t>(money);
  World_SendRequestSerial(Net_NextSerial(), kMsgTradeOffer, &m, sizeof m, 0);
  // Locks after sending, and only here: the earlier returns leave the window open to changes.
  self->Lock();
}

// ---- windows ----

void* Win_TradeSelf_Open(void*) {
  // Lets this new trade send a cancel again; the end of the previous one left it set.
  g_trade.cancelSent = false;
  for (CarriedItem& c : g_trade.own) c = CarriedItem{};
  for (CarriedItem& c : g_trade.partnerOffer) c = CarriedItem{};
  g_trade.partnerMoney = 0;
  // Emptied before the window is built, because the edit box uses this buffer directly.
  g_trade.moneyText[0] = '\0';
  App_SetStateFlags(kTradeStateFlag);
  return TradeOpenOnBackground(std::make_unique<TradeSelfWindow>(), 45, 45, "Shape\\Menu\\011Frm.SHP");
}

void* Win_TradePartner_Open(void*) {
  return TradeOpenOnBackground(std::make_unique<TradeBagWindow>(), 518, 45, "Shape\\Menu\\008Base.SHP");
}

void Win_TradeSelf_Close(void* instance) {
  if (TradeSelfWindow* self = dynamic_cast<TradeSelfWindow*>(Trade_GetWindow(static_cast<SceneObject*>(instance)))) {
    // Does nothing if a cancel button or a server message has already set cancelSent.
    TradeSendCancel(self->serial);
    if (Menu_GetActiveEditGroup() == Menu_GetEditGroup(self->window)) Menu_SetActiveEditGroup(nullptr);
  }
  // Set even if no window was found, so that closing the bag window below, which runs
  // Win_TradePartner_Close, sends no cancel of its own.
  g_trade.cancelSent = true;
  Menu_DefaultClose(instance);
  Menu_Close(MenuId_TradePartner);
}

void Win_TradePartner_Close(void* instance) {
  if (TradeBagWindow* bag = dynamic_cast<TradeBagWindow*>(Trade_GetWindow(static_cast<SceneObject*>(instance))))
    TradeSendCancel(bag->serial);
  // The mirror of Win_TradeSelf_Close: it must be set before the own window is closed, or that
  // close would send a cancel too.
  g_trade.cancelSent = true;
  Menu_DefaultClose(instance);
  Menu_Close(MenuId_TradeOwn);
}

// ---- handlers ----

int MsgTradeRequested(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // With this option bit set or a stall in use the request is dropped without an answer and
  // without a question.
  if ((World_GetPlayerOptionFlags() & 4) != 0 || Win_Stall_GetState() != 0) return 0;
  if (Menu_Get(MenuId_NpcShop) != nullptr) {
    // The busy answer names the requester: only a payload that holds the id is answered.
    if (!Net_LengthFits(payload, length, kPartnerIdAt + 4, false)) return 0;
    TradeSendAnswer(kMsgTradeRefuse, TradePartnerIdOf(payload), 1);
    return 0;
  }
  if (!Net_LengthFits(payload, length, kTradeRecordBytes, true)) return 0;
  // Kept for TradeOnQuestion, which takes the partner's id from here once the player answers.
  std::memcpy(g_trade.partner, payload, kTradeRecordBytes);
  char name[kPartnerNameBytes + 1];
  TradeNameOf(g_trade.partner, name);
  char line[256];
  Text_FormatSafe(line, sizeof line, Text_GetName(20056), {name});
  if (Dlg_ShowQueryBar(3, line, nullptr, &TradeOnQuestion, 0) != nullptr) Win_Chat_ShowSystemMessage(line);
  return 0;
}

int MsgTradeStart(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kTradeRecordBytes, true)) return 0;
  // Comes before the opens below, since the own window builds the partner's portrait from this
  // record.
  std::memcpy(g_trade.partner, payload, kTradeRecordBytes);
  Menu_Close(MenuId_NpcShop);
  Menu_Close(MenuId_EquipItem);
  Menu_CloseNpcMenu();
  Menu_Open(MenuId_TradeOwn, nullptr);
  Menu_Open(MenuId_TradePartner, nullptr);
  TradeShowNamed(20221, g_trade.partner);
  return 0;
}

int MsgTradeAnswer(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kTradeRecordBytes + 4, true)) return 0;
  std::int32_t result = 0;
  std::memcpy(&result, payload + kTradeRecordBytes, 4);
  // Results 0, 1, 3 and 4 have texts of their own; every other value, 2 included, shows 20059.
  const std::int32_t text = result == 0 ? 20057 : result == 1 ? 20058 : result == 3 ? 20245 : result == 4 ? 20355 : 20059;
  // The name comes from the message's own record, so the stored partner is neither needed nor
  // changed.
  TradeShowNamed(text, payload);
  return 0;
}

int MsgTradePartnerOffer(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 2492, true)) return 0;
  std::int32_t id = 0;
  std::memcpy(&id, payload, 4);
  // An offer from someone other than the present partner is ignored.
  if (id != TradePartnerIdOf(g_trade.partner)) return 0;
  // Layout of the 2492 bytes: the id in bytes 0 to 3, the item records from byte 4, and the money
  // in the last 4 bytes from 2488.
  std::memcpy(g_trade.partnerOffer, payload + 4, sizeof g_trade.partnerOffer);
  std::memcpy(&g_trade.partnerMoney, payload + 2488, 4);
  if (TradeSelfWindow* self = TradeSelfOpen()) {
    self->partnerOffered = true;
    // The confirm button wakes only if the own offer is already locked; otherwise partnerOffered
    // leaves it to Lock.
    if (self->locked) Obj_SetActive(WindowRef(self->window, self).Find(kTradeBtnConfirm), 1);
  }
  return 0;
}

int MsgTradeEnd(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, true)) return 0;
  std::int32_t result = 0;
  std::memcpy(&result, payload, 4);
  // Shown before the windows close, because the own window's OnDestroy zeroes the partner record
  // the name comes from.
  TradeShowNamed(result == 0 ? 20060 : result == 2 ? 20061 : 20062, g_trade.partner);
  // The server has ended the trade itself, so the two closes below must not send a cancel.
  g_trade.cancelSent = true;
  Menu_Close(MenuId_TradeOwn);
  Menu_Close(MenuId_TradePartner);
  return 0;
}

int MsgTradeDone(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 27612, true)) return 0;
  // The 27612 bytes are the result (4), the bag (27600), the money (4) and the bank money (4), and
  // they must be read in that order.
  TradeDecoder d(payload, length, 27612);
  const std::int32_t result = d.I32();
  const std::uint8_t* bag = d.Span(27600);
  const std::int32_t money = d.I32(), bank = d.I32();
  // All reads are checked before anything is stored, so a failed one leaves money and bag
  // untouched.
  if (!d.ok()) return 0;
  if (result == 0) {
    // Only result 0 changes anything: money, bank money and the whole bag are replaced by the
    // server's values. The other results just show a text.
    World_SetPlayerMoney(static_cast<std::uint32_t>(money));
    World_SetPlayerBankMoney(bank);
    State_SetBag(bag, 27600);
    Win_Chat_ShowSystemMessageId(20041);
  } else {
    Win_Chat_ShowSystemMessageId(result == 2 ? 20243 : result == 3 ? 20244 : 20042);
  }
  g_trade.cancelSent = true;
  Menu_Close(MenuId_TradePartner);
  Menu_Close(MenuId_TradeOwn);
  return 0;
}

// Resets the data only; it closes no window and leaves the state flag alone.
void Win_Trade_ResetState() { g_trade = TradeModule{}; }

void Win_PlayerTrade_RegisterWindows() {
  Menu_SetWindowFunctions(MenuId_TradeOwn, &Win_TradeSelf_Open, &Win_TradeSelf_Close);
  Menu_SetWindowFunctions(MenuId_TradePartner, &Win_TradePartner_Open, &Win_TradePartner_Close);
}

namespace {
// Its one static instance registers both windows during static initialisation, so
// Menu_SetWindowFunctions has to work before main starts.
struct PlayerTradeRegistrar {
  PlayerTradeRegistrar() { Win_PlayerTrade_RegisterWindows(); }
};
const PlayerTradeRegistrar g_playerTradeRegistrar;
}  // namespace
