// The organisation war record (`OrgWarBoard`), its five server messages, the requests of the war
// windows with their checks, and the organisation choice list messages (4155, 4156). The
// windows themselves are in org_war_windows.cpp and org_choice.cpp.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/menu/gamble_windows.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/shop_entrance.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/tables/carried_items.h"
#include "client/tables/item_table.h"
#include "client/windows/character/boards.h"
#include "client/windows/character/org_war.h"
#include "client/windows/trade/org_bar.h"
#include "client/windows/character/status_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "engine/objects/controls.h"
#include "engine/objects/edit_boxes.h"
#include "engine/platform/byte_reader.h"

namespace {

// Keeps the organisation war record and is the meeting point of its two users: message handlers
// copy server payloads into it, and the request functions read the player's choices back out. A
// request validates the choices, reports a refusal by text id, packs a body and sends it, and its
// return value tells the calling window whether to wait. The state handler then swaps, releases or
// re-arms the windows by code. The list handler must read the old selection before it overwrites
// the slots, since the selection is followed by war time or leader id. The choice list uses the
// game state block instead of this record.
OrgWarBoard g_orgWar;

constexpr std::int32_t kOrgChoiceMaxEntries = 80, kOrgChoiceEntryBytes = 10;

bool OrgWarOpen(std::int32_t menu) { return Menu_Get(menu) != nullptr; }

// Closes before opening, so the open function of `to` runs last and whatever it resets in the
// record stays reset.
void OrgWarSwap(std::int32_t from, std::int32_t to) {
  Menu_Close(from);
  Menu_Open(to, nullptr);
}

void OrgWarSend(std::uint16_t code, const void* body, int length) {
  Win_Base_Send(code, Net_NextSerial(), body, length);
}

// These commands carry nothing but their code: the body is four zero bytes.
void OrgWarSendZero(std::uint16_t code) {
  const std::uint32_t zero = 0;
  OrgWarSend(code, &zero, 4);
}

// The decimal value of an edit text (digits only; at most 9 of them fit the field).
std::uint32_t OrgWarTextValue(const char* text) {
  return static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

// The amount checks of windows 65 and 67; on success the text is rewritten in its plain form.
bool OrgWarAmountFits(std::uint32_t* amount) {
  // The reserve must remain after the stake: an offer of 500000 needs 510000 in hand, and an offer
  // of 0 still needs 10000. The cap is tested first, so the text written back has at most nine
  // digits and fits its ten-byte buffer.
  OrgWarBoard& b = g_orgWar;
  const std::uint32_t a = OrgWarTextValue(b.amountText);
  if (a > kOrgWarAmountCap) {
    Win_Chat_ShowSystemMessageId(20140);
    return false;
  }
  if (static_cast<std::uint64_t>(World_GetPlayerMoney()) < static_cast<std::uint64_t>(a) + kOrgWarAmountReserve) {
    Win_Chat_ShowSystemMessageId(20508);
    return false;
  }
  // Leading zeros vanish here, so "000500" becomes "500". Window 66 shows this same text later as
  // the player's offer.
  std::snprintf(b.amountText, sizeof b.amountText, "%u", a);
  *amount = a;
  return true;
}

// The offer the player puts up: no leader, no name, the amount and a copy of the pledged item.
OrgWarSide OrgWarOffer(std::uint32_t amount) {
  OrgWarSide offer{};
  offer.amount = amount;
  // The record holds only a bag index, so the item is copied as it lies in the bag at the moment
  // of sending. Without a choice, or when the lookup gives null, the item bytes stay zero.
  if (g_orgWar.selectedBagSlot >= 0)
    if (const CarriedItem* item = World_GetBagSlot(g_orgWar.selectedBagSlot)) offer.item = *item;
  return offer;
}

// The selected slot of windows 65 and 67: its time, or 0 when the request must stop.
std::uint32_t OrgWarSelectedFreeSlotTime() {
  // No selection (-1) and a slot without a war both stop silently with 0. Only a slot that was
  // taken after the player clicked it gets a message.
  const OrgWarSlot* s = Win_OrgPvp_Slot(g_orgWar.selectedSlot);
  if (s == nullptr || s->time == 0) return 0;
  if (!Win_OrgPvp_IsSlotFree(g_orgWar.selectedSlot)) {
    Win_Chat_ShowSystemMessageId(20999);
    return 0;
  }
  return s->time;
}

std::uint32_t OrgWarLeader(const OrgWarSlotSide& s) { return s.side.leaderId; }

// Step 7 of the list update: the selection is gone; the waiting windows go back to menu 16.
void OrgWarResetSelection() {
  // The waiting windows show the lost slot, so they cannot stay open. Each one's opponent data is
  // cleared after the swap: the single offer for window 66, the ten records for window 68.
  OrgWarBoard& b = g_orgWar;
  b.selectedSlot = -1;
  b.selectedCell = -1;
  if (OrgWarOpen(MenuId_OrgWar66)) {
    OrgWarSwap(MenuId_OrgWar66, MenuId_ShopEntrance);
    b.info = OrgWarSide{};
  }
  if (OrgWarOpen(MenuId_OrgWar68)) {
    OrgWarSwap(MenuId_OrgWar68, MenuId_ShopEntrance);
    std::fill(std::begin(b.records), std::end(b.records), OrgWarRecordEntry{});
  }
}

// Drops the opponent shown and disables the two action buttons, which the next 4169 with a leader
// enables again. Does nothing when window 66 is closed.
void OrgWar66BackToWaiting() {
  if (!OrgWarOpen(MenuId_OrgWar66)) return;
  Win_OrgPvp_Release(MenuId_OrgWar66);
  g_orgWar.info = OrgWarSide{};
  Win_OrgPvp_EnableActions(MenuId_OrgWar66, false);
}

}  // namespace

OrgWarBoard& Win_OrgPvp_Board() { return g_orgWar; }
void Win_OrgPvp_ResetBoard() { g_orgWar = OrgWarBoard{}; }

OrgWarSlot* Win_OrgPvp_Slot(std::int32_t slot) {
  // Entry 0 is the current war and cannot be reached from here: slot 0 is entry 1 and slot 2 is
  // entry 3.
  return slot >= 0 && slot <= 2 ? &g_orgWar.slots[slot + 1] : nullptr;
}

bool Win_OrgPvp_IsSlotFree(std::int32_t slot) {
  // A slot without a time also has empty sides and so counts as free. Callers that need a real war
  // slot must test the time as well.
  const OrgWarSlot* s = Win_OrgPvp_Slot(slot);
  return s != nullptr && s->sideA.side.leaderId == 0 && s->sideB.side.leaderId == 0;
}

OrgWarSlotSide* Win_OrgPvp_CellSide(std::int32_t cell) {
  // Cell 3, for example, is slot 3 / 2 = 1 and, being odd, side B.
  OrgWarSlot* s = cell >= 0 && cell <= 5 ? Win_OrgPvp_Slot(cell / 2) : nullptr;
  if (s == nullptr) return nullptr;
  return cell % 2 == 0 ? &s->sideA : &s->sideB;
}

// ---- requests ----

bool Win_OrgPvp65_SendRequestA() {
  OrgWarBoard& b = g_orgWar;
  // The checks run in the order slot, count, amount, and the first failure ends the request with
  // nothing sent. True makes window 65 hold its input until code 5 replaces it or code 6 releases
  // it.
  const std::uint32_t time = OrgWarSelectedFreeSlotTime();
  if (time == 0) return false;
  // An empty box reads as 0 and is refused like a typed 0.
  const std::int32_t count = std::atoi(b.countText);
  if (count < 1) {
    Win_Chat_ShowSystemMessageId(21003);
    return false;
  }
  // Two characters of box: the count read back from it is at most 99.
  std::snprintf(b.countText, sizeof b.countText, "%d", std::min(count, 99));
  std::uint32_t amount = 0;
  if (!OrgWarAmountFits(&amount)) return false;
  MsgOrgWarRequestABody m{};
  m.time = time;
  m.count = static_cast<std::uint16_t>(count);
  m.offer = OrgWarOffer(amount);
  OrgWarSend(kMsgOrgWarRequestA, &m, sizeof m);
  return true;
}

bool Win_OrgPvp67_SendRequestB() {
  OrgWarBoard& b = g_orgWar;
  const std::uint32_t time = OrgWarSelectedFreeSlotTime();
  if (time == 0) return false;
  // The range test must come first, because -1 stands for no selection. The leader is tested again
  // at sending, since a newer 4170 can have emptied the record after the click.
  if (b.selectedCell < 0 || b.selectedCell > 9 || b.records[b.selectedCell].side.leaderId == 0) {
    Win_Chat_ShowSystemMessageId(20990);
    return false;
  }
  std::uint32_t amount = 0;
  if (!OrgWarAmountFits(&amount)) return false;
  MsgOrgWarRequestBBody m{};
  m.time = time;
  m.leaderId = b.records[b.selectedCell].side.leaderId;
  m.offer = OrgWarOffer(amount);
  OrgWarSend(kMsgOrgWarRequestB, &m, sizeof m);
  // The player's own offer is what window 68 shows as "ours".
  b.info = m.offer;
  // Only the local copy gets the army name. The message has already gone out with an empty name
  // and leader id 0.
  if (const char* name = World_GetArmyName()) {
    // At most 14 bytes, cut on a character boundary, so the field keeps its terminator.
    char field[sizeof b.info.armyName] = {};
    const std::size_t n = strnlen(name, sizeof field - 1);
    std::memcpy(field, name, n);
    Obj_FixDbcsEnd(field, static_cast<std::int32_t>(n));
    std::memcpy(b.info.armyName, field, sizeof field);
  }
  return true;
}

bool Win_OrgPvpMenu_SendRequestC() {
  OrgWarBoard& b = g_orgWar;
  const std::uint32_t amount = OrgWarTextValue(b.amountText);
  // A zero amount or a missing cell is ignored without a message. The later checks each show one
  // text, and a refusal leaves the typed amount in the box.
  OrgWarSlotSide* side = Win_OrgPvp_CellSide(b.selectedCell);
  if (amount == 0 || side == nullptr) return false;
  const OrgWarSlot* slot = Win_OrgPvp_Slot(b.selectedCell / 2);
  const std::uint32_t leader = static_cast<std::uint32_t>(World_GetArmyLeaderId());
  if (World_GetPlayerMoney() < amount) {
    Win_Chat_ShowSystemMessageId(20508);
  } else if (static_cast<std::uint64_t>(amount) + side->backingTotal > kOrgWarBackingCap) {
    // Reaching the limit exactly is allowed: with 990000 already backed, 10000 passes and 10001 is
    // refused. The sum is taken in 64 bits so that it cannot wrap past the limit.
    Win_Chat_ShowSystemMessageId(21009);
  } else if (side->backers >= kOrgWarBackersCap) {
    Win_Chat_ShowSystemMessageId(21010);
  } else if (leader != 0 && (leader == OrgWarLeader(slot->sideA) || leader == OrgWarLeader(slot->sideB))) {
    // A leader whose army fights on either side of this slot may not back it. Leader id 0 is left
    // out of the comparison, or it would match an empty side.
    Win_Chat_ShowSystemMessageId(21008);
  } else {
    const MsgOrgWarRequestCBody m{slot->time, side->side.leaderId, amount};
    OrgWarSend(kMsgOrgWarRequestC, &m, sizeof m);
    // A zero amount also makes a second press do nothing until the player types a new figure.
    std::snprintf(b.amountText, sizeof b.amountText, "0");
    return true;
  }
  return false;
}

bool Win_OrgPvp66_SendCommandC() {
  // There is nothing to answer until 4169 has brought an opponent with a leader id.
  if (g_orgWar.info.leaderId == 0) return false;
  OrgWarSendZero(kMsgOrgWarCommandC);
  return true;
}

bool Win_OrgPvp66_SendCommandB() {
  if (g_orgWar.info.leaderId == 0) return false;
  // Clearing the opponent first makes further presses of either action button do nothing until the
  // next 4169.
  g_orgWar.info = OrgWarSide{};
  OrgWarSendZero(kMsgOrgWarCommandB);
  return true;
}

void Win_OrgPvp66_Leave() {
  // Leaving does not wait for an answer: the command goes out and the window is replaced at once.
  OrgWarSendZero(kMsgOrgWarCommandA);
  OrgWarSwap(MenuId_OrgWar66, MenuId_ShopEntrance);
}

void Win_OrgPvp68_Leave() {
  OrgWarSendZero(kMsgOrgWarCommandD);
  OrgWarSwap(MenuId_OrgWar68, MenuId_ShopEntrance);
}

bool Win_OrgPvp_PickPledge(std::int32_t slot) {
  CarriedItem* item = World_GetBagSlot(slot);
  if (item == nullptr) return false;
  // Refusals are tried in a fixed order and only the first one is shown. A refused click, or one
  // on an empty slot, leaves an earlier pledge in place.
  const std::int32_t code = carried::Read16(item, carried::kCode);
  if (code == 0) return false;
  const std::uint32_t type = Tbl_GetItemType(code);
  if (Tbl_GetSoulTimesLeft(item) == 0) {
    Win_Chat_ShowSystemMessageId(21013);
  } else if ((type & 0x100000u) != 0) {
    Win_Chat_ShowSystemMessageId(21014);
  } else if ((type & 0x80000000u) != 0) {
    Win_Chat_ShowSystemMessageId(21015);
  } else {
    g_orgWar.selectedBagSlot = slot;
    return true;
  }
  return false;
}

void Win_OrgPvp_ClickSlot(std::int32_t slot, bool select67) {
  const OrgWarSlot* s = Win_OrgPvp_Slot(slot);
  // Slots without a war or with a side taken cannot be selected, so the previous selection stays.
  if (s == nullptr || s->time == 0 || !Win_OrgPvp_IsSlotFree(slot)) return;
  g_orgWar.selectedSlot = slot;
  if (select67) {
    const std::uint32_t time = s->time;
    OrgWarSend(kMsgOrgWarSelect, &time, 4);
  }
}

// ---- messages ----

int Win_OrgPvp_OnList(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kOrgWarListBytes, true)) return 0;
  OrgWarBoard& b = g_orgWar;
  // Taken before the copy below, which overwrites the slots. The war's time identifies the
  // selection, because a war can move to another slot between two lists.
  const OrgWarSlot* before = Win_OrgPvp_Slot(b.selectedSlot);
  const std::uint32_t keptTime = before != nullptr ? before->time : 0;
  const bool board69 = OrgWarOpen(MenuId_OrgWarMenu);
  const OrgWarSlotSide* cellBefore = Win_OrgPvp_CellSide(b.selectedCell);
  // The selected cell means a side only while window 69 is open. For window 67 the same field is a
  // record index, so no leader is kept then.
  const std::uint32_t keptLeader = board69 && cellBefore != nullptr ? cellBefore->side.leaderId : 0;
  std::memcpy(b.slots, payload, sizeof b.slots);
  if (board69) {
    const OrgWarSlotSide* now = Win_OrgPvp_CellSide(b.selectedCell);
    // With window 69 open, the selection follows the leader: if the one at cell 4 now stands at
    // cell 2, cell 2 is selected. A leader found nowhere leaves -1.
    if (now == nullptr || now->side.leaderId == keptLeader) return 1;
    b.selectedCell = -1;
    for (std::int32_t cell = 0; cell < 6; ++cell)
      if (Win_OrgPvp_CellSide(cell)->side.leaderId == keptLeader) {
        b.selectedCell = cell;
        break;
      }
    return 1;
  }
  const OrgWarSlot* slot = Win_OrgPvp_Slot(b.selectedSlot);
  if (slot == nullptr) return 1;
  if (slot->time == keptTime) {
    const std::uint32_t own = static_cast<std::uint32_t>(World_GetArmyLeaderId());
    const std::uint32_t a = slot->sideA.side.leaderId, c = slot->sideB.side.leaderId;
    // The selection survives while a side is still open or the player's own army holds one. Two
    // other armies in the slot mean the chance is gone.
    if (a == 0 || c == 0 || a == own || c == own) return 1;
  } else {
    // The war moved: if slot 1 was selected and its time now stands in slot 0, the selection
    // becomes 0. If no slot has that time, the selection is reset below.
    for (std::int32_t r = 0; r < 3; ++r)
      if (Win_OrgPvp_Slot(r)->time == keptTime) {
        b.selectedSlot = r;
        return 1;
      }
  }
  OrgWarResetSelection();
  return 1;
}

int Win_OrgPvp_OnInfo(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, sizeof(OrgWarSide), true)) return 0;
  std::memcpy(&g_orgWar.info, payload, sizeof g_orgWar.info);
  // An opponent has come, so window 66 can now be answered. An empty side leaves the buttons as
  // they are.
  if (g_orgWar.info.leaderId != 0) Win_OrgPvp_EnableActions(MenuId_OrgWar66, true);
  return 1;
}

int Win_OrgPvp_OnRecords(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kOrgWarRecordBytes, true)) return 0;
  // The records start at byte 4 of the payload, which is 4 + 10 * 163 = 1634 bytes long.
  std::memcpy(g_orgWar.records, payload + 4, sizeof g_orgWar.records);
  return 1;
}

int Win_OrgPvp_OnTable(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kOrgWarTableBytes, true)) return 0;
  std::memcpy(g_orgWar.history, payload, sizeof g_orgWar.history);
  return 1;
}

int Win_OrgPvp_OnState(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, false)) return 0;
  const std::uint32_t code = ByteReader(payload, static_cast<std::size_t>(length)).U32();
  switch (code) {
    case 5:
      // A swap happens only when the window it starts from is open, so a code that comes after the
      // player left does not bring up another window.
      if (OrgWarOpen(MenuId_OrgWar65)) OrgWarSwap(MenuId_OrgWar65, MenuId_OrgWar66);
      break;
    case 6:
      Win_OrgPvp_Release(MenuId_OrgWar65);
      break;
    case 7:
      if (OrgWarOpen(MenuId_OrgWar68)) {
        OrgWarSwap(MenuId_OrgWar68, MenuId_ShopEntrance);
        std::fill(std::begin(g_orgWar.records), std::end(g_orgWar.records), OrgWarRecordEntry{});
      }
      break;
    case 10:
      // Code 10 serves both waiting sides: window 66 goes back to waiting for an opponent, and by
      // the fall through window 68 goes back to window 67.
      OrgWar66BackToWaiting();
      [[fallthrough]];
    case 8:
      if (OrgWarOpen(MenuId_OrgWar68)) OrgWarSwap(MenuId_OrgWar68, MenuId_OrgWar67);
      break;
    case 9:
      if (OrgWarOpen(MenuId_OrgWar66)) OrgWarSwap(MenuId_OrgWar66, MenuId_OrgWarMenu);
      if (OrgWarOpen(MenuId_OrgWar68)) OrgWarSwap(MenuId_OrgWar68, MenuId_OrgWarMenu);
      break;
    case 11:
      if (OrgWarOpen(MenuId_OrgWar67)) OrgWarSwap(MenuId_OrgWar67, MenuId_OrgWar68);
      break;
    case 12:
      // Acts only on a window 67 that is holding its input after a request. The chosen record is
      // dropped and its button disabled, so the player must pick a record again.
      if (OrgWarOpen(MenuId_OrgWar67) && !Win_OrgPvp_TakesInput(MenuId_OrgWar67)) {
        g_orgWar.selectedCell = -1;
        Win_OrgPvp_Release(MenuId_OrgWar67);
        Win_OrgPvp_EnableActions(MenuId_OrgWar67, false);
      }
      break;
    case 13:
      OrgWar66BackToWaiting();
      break;
    case 14:
      Win_Chat_ShowSystemMessageId(21011);
      break;
    case 15:
      Menu_ClearShopEntrance();
      break;
    default:
      break;
  }
  return 1;
}

// ---- organisation choice list ----

int Win_OrgWar_OnChoiceList(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 2, false)) return 0;
  std::uint16_t* block = World_GetStateWords();
  if (block == nullptr) return 1;
  ByteReader r(payload, static_cast<std::size_t>(length));
  const std::int32_t announced = std::min<std::int32_t>(r.U16(), kOrgChoiceMaxEntries);
  // Only the entries the payload holds whole are taken.
  const std::int32_t present = (length - 2) / kOrgChoiceEntryBytes;
  // A payload of 52 bytes that announces 100 entries gives min(100, 80) = 80 announced and (52 -
  // 2) / 10 = 5 present, so 5 are stored.
  const std::int32_t count = std::min(announced, present);
  // The stored count is the one actually copied, and readers bound their entry index by it.
  block[0] = static_cast<std::uint16_t>(count);
  std::memcpy(block + 1, payload + 2, static_cast<std::size_t>(count) * kOrgChoiceEntryBytes);
  Win_ArenaList_FillRows(nullptr);
  return 1;
}

int Win_OrgWar_OnChoiceRefresh(const std::uint8_t*, int, int, const MessageHeader*) {
  // The bar holds its own input after a choice; activating its object alone would leave it deaf.
  if (SceneObject* bar = Menu_Get(MenuId_OrgNpcBar)) Obj_SetActive(bar, 1);
  Win_OrgBar_Reactivate();
  return 1;
}

std::int32_t Win_OrgChoice_Taken(std::int32_t entry, std::int32_t row) {
  const std::uint16_t* block = World_GetStateWords();
  if (block == nullptr || entry < 0 || entry >= std::min<std::int32_t>(block[0], kOrgChoiceMaxEntries) || row < 0 ||
      row > 3)
    return 0;
  // An entry is five words, of which the four after the first are the counts. Entry 2, row 3 is
  // word 1 + 10 + 1 + 3 = 15.
  return block[1 + 5 * entry + 1 + row];
}

namespace {
// Menus 64 to 71 open from the start of every program that links these handlers.
struct OrgWindowsRegistrar {
  OrgWindowsRegistrar() { Win_OrgWindows_Register(); }
};
// The constructor runs during static initialisation, where the order between source files is not
// fixed. The registration must therefore not depend on another file's dynamically initialised
// globals.
const OrgWindowsRegistrar g_orgWindowsRegistrar;
}  // namespace
