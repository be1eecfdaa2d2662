// The bag window, menu 3, its requests and the handlers of the bag's slot messages (see
// bag_window.h).

#include "client/windows/trade/bag_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "client/itemtext/item_tip.h"
#include "client/itemtext/tip_cache.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/number_entry.h"
#include "client/menu/kit/npc_menu.h"
#include "client/menu/shop_entrance.h"
#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/script/script_vm.h"
#include "client/shell/input_state.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/cooldowns.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/state.h"
#include "client/tables/state_helpers.h"
#include "client/windows/trade/bag_neighbours.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/chat_frame.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/world/player_rules.h"
#include "client/world/hot_keys.h"
#include "client/world/player_view.h"
#include "client/world/pulse.h"
#include "client/tables/safe_format.h"
#include "client/world/util_format.h"
#include "client/world/world_requests.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/small_controls.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "engine/display/display.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/resource/shape_bank.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"

namespace {

constexpr std::int32_t kBagList = 1;
// One page holds 10 x 10 = 100 cells; the scroll bar and the grid's fit both count in cells, so
// this figure must stay the product of the columns and the rows shown.
constexpr std::int32_t kBagColumns = 10, kBagRowsShown = 10, kBagPage = kBagColumns * kBagRowsShown;
constexpr std::int32_t kBagCell = 36;
constexpr std::int32_t kBagGridX = 52, kBagGridY = 90, kBagBarX = 413, kBagBarHeight = 329;
constexpr std::int32_t kBtnClose = 4, kBtnStall = 11, kBtnTrash = 12, kBtnSort = 13, kBtnStorage = 17,
                       kBtnStatue = 18, kBtnWheel = 90, kBtnStorageOff = 113;
constexpr std::uint32_t kSortIntervalMs = 10000;
constexpr std::int32_t kNpcShopMenu = 18;
constexpr std::uint32_t kTimedTypes = 0x1BC82FDEu;
constexpr const char* kBagBackground = "Shape\\Menu\\008Base.SHP";
// The offset is odd, so the four bytes are copied out with memcpy in DropOnCell and not read
// through a pointer.
constexpr std::size_t kSoldierObjectIdAt = 37;  // a soldier record's world object id

// State that outlives the window. The buttons, the cell procedure, the drawing and the dialog
// callbacks all work on the one instance below, since a callback can come after the click that
// asked for it has long returned.
struct BagModule {
  // The scroll bar is handed the address of this field, so the position is kept when the window
  // closes and has to be clamped again when it is built.
  std::int32_t scroll = 0;
  // Set by the first press of the trash can with nothing held; cleared by the answer to the batch
  // question and whenever the bag is opened. While it is set, clicks mark cells and no longer pick
  // up, drop, use or sort.
  bool discardMode = false;
  // One entry for each bag slot, 0 or 1. The marks belong to slots, not to items, so whatever lies
  // in the slot when the batch is sent is what goes out.
  std::uint8_t marks[kBagSlotCount] = {};
  std::uint32_t lastSort = 0;
  // False until the first sort request. It lets that one through whatever the tick count is;
  // lastSort alone starts at 0 and would look like a recent sort while the ticks are still below
  // the interval.
  bool sortArmed = false;
  // Tick count of the last storage request, shared by both storage buttons, so using one also
  // holds back the other.
  std::uint32_t lastStorage = 0;
  // The held item the number entry of the trash can asks an amount for.
  std::int32_t discardContainer = -1, discardSlot = -1;
};
BagModule g_bag;

// Code 0 stands for an empty slot throughout, and a null record gives 0 as well, so callers test
// the code and need no null check of their own.
std::int32_t CodeOf(const CarriedItem* c) { return c != nullptr ? carried::Read16(c, carried::kCode) : 0; }
// Can be null for a code other than 0 when the item table has no such entry; callers must test it
// before reading the type bits.
const ItemRecord* RecordOf(const CarriedItem* c) { return c != nullptr ? Tbl_GetItemRecord(CodeOf(c)) : nullptr; }
// For null it points to eight zero bytes, never to nothing, so the requests can copy 8 bytes from
// the result without a test. The array is static because the pointer leaves the function.
const std::uint8_t* UidOf(const CarriedItem* c) {
  static const std::uint8_t zero[8] = {};
  return c != nullptr ? c->raw + carried::kIdLow : zero;
}
bool IsTimed(const ItemRecord* r) {
  return r != nullptr && ((r->type & kTimedTypes) != 0 || ((r->type2 & 0x400000u) && (r->type & kTimedTypes)));
}
// Decides two things: that a right click equips the item instead of using it, and that its tip is
// joined by the tips of the worn items.
bool IsEquipment(const ItemRecord* r) { return r != nullptr && ((r->type & 0x1FDFu) || (r->type2 & 0x6400u)); }
// The expiry of a timed item: the second time when the state flags have any of 0x109.
std::int32_t ExpiryOf(const CarriedItem* c) {
  // Reads the record directly, so it must not be given null. Callers first make sure that the slot
  // holds an item.
  return (carried::Read16(c, carried::kFlags) & 0x109u) ? carried::Read32(c, 83) : carried::Read32(c, carried::kTimeLimit);
}
bool ExpiryReached(std::int32_t expiry) {
  // An expiry of 0 counts as reached and -1 as never reached; other values are compared with the
  // current time in seconds. Both sides are widened to 64 bits so the comparison doesn't depend on
  // the width of time_t.
  return expiry == 0 || (expiry != -1 && static_cast<std::int64_t>(expiry) <= static_cast<std::int64_t>(std::time(nullptr)));
}

// The stack slot (equipment position 13) keeps its item and count in two fields of the own
// record, not in a CarriedItem of the equipment array: the quiver of the equipment slots.
std::int32_t StackItem() { return Win_Base_QuiverItem(); }
std::int32_t StackCount() { return Win_Base_QuiverCount(); }

// Every request of the bag carries a fresh request serial.
std::int32_t Send(int code, const void* payload, int length) {
  return World_SendRequestSerial(Net_NextSerial(), code, payload, length, 0);
}

void ShowFormatted(std::int32_t textId, std::initializer_list<FormatArg> args) {
  char line[256];
  Text_FormatSafe(line, sizeof line, Text_GetName(textId), args);
  Win_Chat_ShowSystemMessage(line);
}

// ---- discarding ----

}  // namespace

void Win_Bag_OnDiscardAmount(void*, std::int32_t button, std::int32_t value) {
  // The pending slot is taken over and cleared before the early return, so a cancelled entry
  // leaves nothing behind for a later answer to act on.
  const std::int32_t container = g_bag.discardContainer, slot = g_bag.discardSlot;
  g_bag.discardContainer = g_bag.discardSlot = -1;
  if (button != 1 || value == 0 || container < 0) return;
  MsgDropItem m{};
  const CarriedItem* c = World_GetCarriedItem(container, slot);
  // The stack slot has no record in the equipment array, so its item number comes from the own
  // character record. For other slots the code and the uid are read now, at the answer, not when
  // the entry was opened.
  m.item = static_cast<std::uint16_t>(container == kContainerEquip && slot == kStackSlot ? StackItem() : CodeOf(c));
  std::memcpy(m.uid, UidOf(c), 8);
  m.container = container;
  m.slot = slot;
  m.amount = value;
  Send(kMsgDropItem, &m, sizeof m);
}

namespace {

}  // namespace

void Win_Bag_OnBatchDiscardAnswer(void*, std::int32_t button) {
  if (button == 1) {
    MsgItemBatchDiscard m{};
    for (std::int32_t s = 0; s < kBagSlotCount; ++s) {
      const CarriedItem* c = World_GetBagSlot(s);
      // A marked slot may have been emptied by a server message since it was marked, so the code
      // is tested again and such slots are skipped.
      if (g_bag.marks[s] == 0 || CodeOf(c) == 0) continue;
      // The uids are packed from the front: marks on slots 3, 7 and 20 fill entries 0, 1 and 2 and
      // leave count at 3. The array needs room for kBagSlotCount entries, because every slot can
      // be marked.
      std::memcpy(m.uids[m.count], UidOf(c), 8);
      ++m.count;
    }
    if (m.count > 0) Send(kMsgItemBatchDiscard, &m, sizeof m);
  }
  Win_Chat_ShowSystemMessageId(30987);
  // Runs for both answers: refusing the question also leaves discard mode and drops the marks, so
  // the player has to start over.
  g_bag.discardMode = false;
  std::memset(g_bag.marks, 0, sizeof g_bag.marks);
}

namespace {

void TrashCan() {
  const DragState& d = Hud_GetDragState();
  // Only items dragged from the bag or the equipment are thrown away here. With anything else in
  // hand the press is treated as one with empty hands and goes on to the discard mode below.
  const bool held = d.kind == kDragItem && (d.source == kBagDragSource || d.source == kEquipDragSource);
  if (held) {
    // The drag source numbers double as container numbers, which is why the source can be used to
    // look up the record and be sent as the container.
    const std::int32_t container = static_cast<std::int32_t>(d.source), slot = d.slot;
    const CarriedItem* c = World_GetCarriedItem(container, slot);
    const ItemRecord* r = Tbl_GetItemRecord(d.id);
    // Items with this type bit are refused, and the lowest state flag of the item picks which of
    // two messages says so. ToggleMark refuses the same bit for the batch way.
    if (r != nullptr && (r->type & 0x40000000u)) {
      Win_Chat_ShowSystemMessageId(c != nullptr && (c->raw[carried::kFlags] & 1) ? 21176 : 20208);
    } else if (Win_Stall_GetState() != 0) {
      Win_Chat_ShowSystemMessageId(20353);
    } else {
      const bool stack = container == kContainerEquip && slot == kStackSlot;
      // The stack slot's count lives in the character record, so the usual record lookup can't
      // supply it.
      const std::int32_t amount = stack ? StackCount() : (c != nullptr ? carried::Read16(c, carried::kCount) : 0);
      if (amount > 0) {
        // Stored before the entry opens, because Win_Bag_OnDiscardAmount gets only the button and
        // the value and finds the slot here. If the entry can't be opened, both fields go back to
        // -1.
        g_bag.discardContainer = container;
        g_bag.discardSlot = slot;
        if (Dlg_ShowNumberEntryCb(0, amount, amount, 20405, nullptr, &Win_Bag_OnDiscardAmount, MenuId_Inventory) == nullptr)
          g_bag.discardContainer = g_bag.discardSlot = -1;
      } else {
        // With a count of 0 there is no amount to ask for, so the request goes out at once and its
        // amount stays 0 from the initialisation.
        MsgDropItem m{};
        m.item = static_cast<std::uint16_t>(stack ? StackItem() : CodeOf(c));
        std::memcpy(m.uid, UidOf(c), 8);
        m.container = container;
        m.slot = slot;
        Send(kMsgDropItem, &m, sizeof m);
      }
    }
    // The drag ends on each path above, refusals included, so the item is no longer held while the
    // number entry is open.
    Hud_BeginDrag(0, 0, 0, 0, 0);
    return;
  }
  // With nothing held the can works in two presses: the first turns on marking, the second asks
  // for confirmation. The marks are only acted on in Win_Bag_OnBatchDiscardAnswer.
  if (!g_bag.discardMode) {
    g_bag.discardMode = true;
    Win_Chat_ShowSystemMessageId(30986);
    return;
  }
  Dlg_ShowMessage(3, 1, Text_GetName(30985), nullptr, &Win_Bag_OnBatchDiscardAnswer, MenuId_Inventory);
}

// ---- tool buttons ----

void Sort() {
  // Marks are kept by slot number; a sort that moved the items would leave them pointing at
  // different ones.
  if (g_bag.discardMode) {
    Win_Chat_ShowSystemMessageId(30984);
    return;
  }
  if (Menu_GetCurrentGroup1() == 95 && Win_SoulCard_IsMergeShown() != 0) return;
  const std::uint32_t now = Plat_GetTicks();
  // The unsigned subtraction stays right when the tick counter wraps round to 0.
  if (g_bag.sortArmed && now - g_bag.lastSort < kSortIntervalMs) {
    // Rounded so that it never shows 0 while the wait lasts. With the last sort at 50000 and now
    // 53500, 6500 ms are left: 6500 / 1000 + 1 = 7 seconds.
    const std::int32_t left = static_cast<std::int32_t>((g_bag.lastSort + kSortIntervalMs - now) / 1000 + 1);
    ShowFormatted(5000114, {left});
    return;
  }
  g_bag.lastSort = now;
  g_bag.sortArmed = true;
  const std::uint8_t zero = 0;
  Send(kMsgItemSortRequest, &zero, 1);
}

void OwnStall() {
  // With the server flag the right to a stall depends on a permit with an end time, which is shown
  // to the player on each press; without it World_CanOpenStall decides alone.
  if (State_HasServerFlag1()) {
    if (World_IsStallPermitExpired()) {
      Win_Chat_ShowSystemMessageId(20872);
      return;
    }
    const GameState* gs = State_GetGameState();
    const std::int32_t permit = gs != nullptr ? gs->stallPermitEnd : 0;
    if (permit != 0) {
      const std::tm t = Win_Util_LocalTime(permit);
      // tm_mon counts months from 0, hence the 1 added for display.
      ShowFormatted(20873, {t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min});
    }
  } else if (!World_CanOpenStall()) {
    Win_Chat_ShowSystemMessageId(20338);
    return;
  }
  // State 0 opens menu 41 and closes the NPC menu, state 2 opens menu 42; in other states the
  // button does nothing more.
  switch (Win_Stall_GetState()) {
    case 0:
      Menu_Open(41, nullptr);
      Menu_CloseNpcMenu();
      break;
    case 2: Menu_Open(42, nullptr); break;
    default: break;
  }
}

// Distance between two tick counts in either order, also across a wrap: 5 and 4294967290 differ by
// 11. The negation is done in 64 bits because the lowest 32-bit value has no positive counterpart.
std::uint32_t AbsDiff(std::uint32_t a, std::uint32_t b) {
  const auto d = static_cast<std::int32_t>(a - b);
  return static_cast<std::uint32_t>(d < 0 ? -static_cast<std::int64_t>(d) : d);
}

void Storage(std::int32_t id) {
  const std::uint32_t now = Plat_GetTicks();
  const bool open = Menu_Get(MenuId_BankStore) != nullptr;
  if (id == kBtnStorage) {
    if (open || AbsDiff(now, g_bag.lastStorage) < 5000) {
      Menu_Close(MenuId_BankStore);
    } else {
      g_bag.lastStorage = now;
      Menu_SendShopEntranceOn();
    }
  } else {
    if (!open && AbsDiff(now, g_bag.lastStorage) >= 10000) {
      g_bag.lastStorage = now;
      Menu_SendShopEntranceOff();
    } else {
      Menu_SendBankStoreClose();
    }
    Menu_Close(MenuId_BankStore);
  }
  const std::int32_t wait = id == kBtnStorage ? 5 : 10;
  const std::int32_t r = wait - static_cast<std::int32_t>(AbsDiff(now, g_bag.lastStorage) / 1000);
  if (r > 0) {
    char line[128];
    Text_FormatSafe(line, sizeof line, os::Big5("請勿頻繁訪問稍等%d秒！").c_str(), {r});
    Win_Chat_ShowColouredMessage(line, 2);
  }
}

void ToggleMenu(std::int32_t id, void* arg) {
  if (Menu_Get(id) != nullptr)
    Menu_Close(id);
  else
    Menu_Open(id, arg);
}

// ---- the cell procedure ----

void DropOnCell(std::int32_t slot) {
  // Works on a copy, since Hud_BeginDrag replaces the shared state. A return without that call
  // leaves the item in hand, so the player can try another cell.
  const DragState d = Hud_GetDragState();
  // While the soul card merge page is shown, a drop moves nothing and only lets go of the item.
  if (Menu_GetCurrentGroup1() == 95 && Win_SoulCard_IsMergeShown() != 0) {
    Hud_BeginDrag(0, 0, 0, 0, 0);
    return;
  }
  const CarriedItem* cell = World_GetBagSlot(slot);
  const std::int32_t cellCode = CodeOf(cell);
  if (d.kind == kDragItem) {
    // The stack slot moves by amount, not as a record. A cell takes at most 9999: one that holds
    // 9900 of the same item has room for 99, so from a quiver of 250 only 99 are asked for. A cell
    // with another item or a full one keeps the drag.
    if (d.source == static_cast<std::uint32_t>(kEquipDragSource) && d.slot == kStackSlot) {
      std::int32_t amount = 9999;
      if (cellCode != 0) {
        if (cellCode != d.id) return;
        amount = 9999 - carried::Read16(cell, carried::kCount);
        if (amount <= 0) return;
      }
      amount = std::min(amount, StackCount());
      Win_Bag_SendAmountMove(amount, kContainerBag, slot);
      Hud_BeginDrag(0, 0, 0, 0, 0);
      return;
    }
    // Dropping a worn item on a filled cell is a swap, so the cell's item must fit the position
    // that becomes free. The last argument 1 lets the check tell the player why not.
    if (d.source == static_cast<std::uint32_t>(kEquipDragSource) && cellCode != 0 &&
        !Win_Base_CheckItemForSlot(cell, d.slot, 1))
      return;
    if (State_IsOwnObjectFlag400()) return;
    // Swaps with positions 0 to 3 use their own request, and it names the item in the cell, the
    // one to be put on, where the ordinary move below names the held one.
    if (d.source == static_cast<std::uint32_t>(kEquipDragSource) && cellCode != 0 && d.slot >= 0 && d.slot <= 3) {
      Win_Bag_SendEquipPaired(cellCode, UidOf(cell), kContainerBag, slot, d.slot);
    } else {
      const CarriedItem* from = World_GetCarriedItem(static_cast<std::int32_t>(d.source), d.slot);
      Win_Bag_SendChangeItem(d.id, UidOf(from), static_cast<std::int32_t>(d.source), d.slot, kContainerBag, slot);
    }
    Hud_BeginDrag(0, 0, 0, 0, 0);
    return;
  }
  if (d.kind == kDragItemB) {
    if (d.source == 8) {
      const ItemRecord* r = RecordOf(cell);
      // The cell must be empty or hold an item with one of these type bits; anything else just
      // ends the drag. DropFits applies the same test for the colour.
      if (cellCode != 0 && (r == nullptr || (r->type & 0x82000u) == 0)) {
        Hud_BeginDrag(0, 0, 0, 0, 0);
        return;
      }
      const std::uint8_t* soldier = World_GetSoldier(d.slot);
      // Stays 0 when there is no record for that soldier, and the request is still sent with it.
      std::int32_t object = 0;
      if (soldier != nullptr) std::memcpy(&object, soldier + kSoldierObjectIdAt, 4);
      Win_Bag_SendSoldierItem(slot, UidOf(cell), d.slot, object);
    }
    Hud_BeginDrag(0, 0, 0, 0, 0);
    return;
  }
  if (d.kind == kDragItemC) {
    if (d.source == static_cast<std::uint32_t>(kEquipDragSource)) Win_WawaItem_SendEnhance(cellCode, slot, UidOf(cell), d.slot);
    Hud_BeginDrag(0, 0, 0, 0, 0);
  }
}

void RightClickCell(std::int32_t slot) {
  const CarriedItem* cell = World_GetBagSlot(slot);
  const std::int32_t code = CodeOf(cell);
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (code == 0 || r == nullptr) return;
  // Tested before the equipment case, so that on the merge page the click adds the card as a
  // material and does not put it on.
  if (r->type2 & 0x200000u) {
    if (Menu_GetCurrentGroup1() == 95 && Win_SoulCard_IsMergeShown() != 0) {
      Win_SoulCard_AddMaterial(slot);
      return;
    }
    if (!State_IsOwnObjectFlag400()) Win_Bag_EquipFromSlot(kContainerBag, slot);
    return;
  }
  if (IsEquipment(r)) {
    if (!State_IsOwnObjectFlag400()) Win_Bag_EquipFromSlot(kContainerBag, slot);
    return;
  }
  if (r->type2 & 0x2000000u) {
    // Sends one request for each position from 19 to 25 that accepts the item; the loop does not
    // stop at the first match.
    for (std::int32_t p = 19; p <= 25; ++p)
      if (Tbl_WawaFitsSlot(code, p)) Win_WawaItem_SendEnhance(code, slot, UidOf(cell), p);
    return;
  }
  // A plain right click uses the item by its code; with either shift key held it goes to
  // Win_Bag_UseItemInSlot instead, and only for items of class 4.
  if ((g_InputState.keys & (input_keys::kLeftShift | input_keys::kRightShift)) == 0) {
    Win_Bag_UseItemByCode(code, 1, slot, slot);
    return;
  }
  if (!Tbl_ItemHasClass(code, 4) || State_IsOwnObjectFlag400()) return;
  Win_Bag_UseItemInSlot(slot, code);
}

void ToggleMark(std::int32_t slot) {
  const CarriedItem* c = World_GetBagSlot(slot);
  const ItemRecord* r = RecordOf(c);
  if (CodeOf(c) == 0) return;
  if (r != nullptr && (r->type & 0x40000000u)) return;
  // A timed item can only be marked once its time is up. One with expiry -1 never gets there and
  // so can't be marked at all.
  if (IsTimed(r) && !ExpiryReached(ExpiryOf(c))) return;
  g_bag.marks[slot] ^= 1;
}

void OnBagCell(std::int32_t slot, std::int32_t event) {
  if (slot < 0 || slot >= kBagSlotCount) return;
  // The usable slots can be fewer than the slots drawn; clicks on locked cells end here, before
  // anything is picked up or sent.
  const std::int32_t usable = State_GetBagSlots(World_GetOwnCharacter());
  if (slot >= usable) return;
  if (event == ElementEvent_RightClick) {
    if (!g_bag.discardMode) RightClickCell(slot);
    return;
  }
  if (event != ElementEvent_Click) return;
  if (g_bag.discardMode) {
    ToggleMark(slot);
    return;
  }
  // With empty hands a click picks up the cell's item, and the next click on a cell drops it. An
  // empty cell starts no drag.
  if (Hud_GetDragKind() == 0) {
    const CarriedItem* c = World_GetBagSlot(slot);
    if (CodeOf(c) != 0) Hud_BeginDrag(kDragItem, kBagDragSource, slot, CodeOf(c), carried::Read16(c, carried::kCount));
    return;
  }
  DropOnCell(slot);
}

// Whether dropping the held thing on a cell holding `code` (0 empty) is accepted.
bool DropFits(const CarriedItem* cell) {
  // Serves only to colour the cell and must have no effects, so the fit check is called with 0 and
  // prints nothing. DropOnCell makes its own checks when the drop really comes.
  const std::int32_t code = CodeOf(cell);
  const DragState& d = Hud_GetDragState();
  if (d.kind == 0) return true;
  const bool fromEquip = d.source == static_cast<std::uint32_t>(kEquipDragSource);
  if (d.kind == kDragItem && fromEquip) {
    if (d.slot == kStackSlot) return code == 0 || code == d.id;
    return code == 0 || Win_Base_CheckItemForSlot(cell, d.slot, 0);
  }
  if (d.kind == kDragItem) return true;
  if (d.kind == kDragItemB && d.source == 8) {
    const ItemRecord* r = Tbl_GetItemRecord(code);
    return code == 0 || (r != nullptr && (r->type & 0x82000u));
  }
  if (d.kind == kDragItemC && fromEquip && code == 0) return true;
  return false;
}

}  // namespace

void Win_Bag_ShowEquipCompareTip(SceneObject* cell, const CarriedItem* item, std::int32_t mainWidth) {
  const std::int32_t p = World_GetItemEquipKind(CodeOf(item));
  if (p < 0) return;
  std::int32_t positions[2] = {p, -1};
  // Kinds 0, 2 and 7 can be worn in two places, p and p + 1, so up to two worn items are compared.
  if (p == 0 || p == 2 || p == 7) positions[1] = p + 1;
  std::int32_t screenW = 0, screenH = 0;
  Gfx_GetScreenSize(&screenW, &screenH);
  // The hovered item's tip was placed just before, centred on the cell's anchor and moved inside
  // the screen: the compare tips line up against the box as it was placed, not against the
  // anchor (which is its middle), so that none of them lies over its lines.
  const std::int32_t tipLeft = ItemText_GetTipFrame().x;
  // The tips go to the side with more room, judged by the middle of the first tip. On a 1024 wide
  // screen a tip at 600, 200 wide, has its middle at 700, beyond 512, so the others go left: the
  // first ends at 600, and if it is 180 wide the next ends at 600 - 180 - 2 = 418.
  const bool toLeft = tipLeft + mainWidth / 2 > screenW / 2;
  std::int32_t edge = toLeft ? tipLeft : tipLeft + mainWidth + 2;
  for (std::int32_t pos : positions) {
    const CarriedItem* worn = pos >= 0 ? World_GetEquipSlot(pos) : nullptr;
    if (CodeOf(worn) == 0) continue;
    const std::int32_t w = toLeft ? ItemText_ShowBagItemTip(edge, cell->y, 0, edge, 34, worn)
                                  : ItemText_ShowBagItemTip(edge, cell->y, edge, screenW, 34, worn);
    edge = toLeft ? edge - w - 2 : edge + w + 2;
  }
}

namespace {

// ---- the window ----

struct BagWindow : TradeWindow {
  BagWindow() : TradeWindow({.drag = true}) {}
  TradeList list;
  TradeBagGrid grid;

  void Build(WindowRef& w) override {
    // The fit must come first: the clamp and BuildCells both use the row count it works out. The
    // clamp is needed because the kept scroll position may lie beyond the end of a bag that now
    // has fewer slots.
    grid.Fit(State_GetBagSlots(World_GetOwnCharacter()), kBagColumns, kBagPage);
    grid.ClampScroll(&g_bag.scroll, kBagPage);
    BuildCells(w);
    w.Add({.x = 430, .y = 33, .id = kBtnClose, .shape = Shape_LookupName("Shape\\Menu\\btn06_1.SHP"), .frames = 1,
           .callback = &Menu_StandardClose, .soundId = 4});
    struct Tool {
      std::int32_t x, y, id;
      const char* shape;
    };
    static constexpr Tool kTools[] = {
        {252, 453, kBtnStall, "Shape\\Menu\\peddleBtn.SHP"},    {295, 453, kBtnTrash, "Shape\\Menu\\trashCanBtn.SHP"},
        {320, 48, kBtnSort, "Shape\\Menu\\Refresh.SHP"},        {338, 453, kBtnStatue, "Shape\\Menu\\statueIcon.SHP"},
        {381, 459, kBtnWheel, "Shape\\Menu\\systembtn1.SHP"},   {50, 48, kBtnStorage, "Shape\\Menu\\Btn05_1.SHP"},
        // 8 pixels right of its place: its face, wide enough for the four-character captions
        // (個人倉庫, 軍團倉庫), would otherwise lie over the first storage button's.
        {112, 48, kBtnStorageOff, "Shape\\Menu\\Btn05_1.SHP"},
    };
    for (const Tool& t : kTools) {
      if (t.id != kBtnStorage && t.id != kBtnStorageOff) {
        Trade_AddPressedButton(w, t.x, t.y, t.id, {}, t.shape);
        continue;
      }
      // The two storage buttons carry no picture of their own: their hints' words (個人倉庫,
      // 軍團倉庫) on their faces, in the small font that fits four characters in the face, tell
      // a player which storage each one opens.
      const ShapeId face = Shape_LookupName(t.shape);
      // Without the picture the button gets a fixed size of 60 x 26 and no frames, so there is
      // still an area to click.
      w.Add({.x = t.x, .y = t.y, .width = face >= 0 ? 0 : 60, .height = face >= 0 ? 0 : 26, .id = t.id,
             .shape = face, .frames = face >= 0 ? 2 : 0, .soundId = 4,
             .textId = t.id == kBtnStorage ? 20127 : 20130, .font = 2});
    }
  }

  // The 10 x 10 cells sit edge to edge at (52, 90), 36 apart, so the last row ends at 450, above
  // the tool buttons of row 453; the grid lines are the background's. The scroll bar at (413, 90)
  // is 329 high and steps by rows of 10.
  void BuildCells(WindowRef& w) {
    SceneObject* bar = Menu_AddScrollBar(w.object(), kBagColumns, grid.rows, kBagPage, &g_bag.scroll,
                                         kBagBarHeight - 28, 0, 16, kBagBarX, kBagGridY);
    // The list record is created for the scroll bar and the cells are then added to that record,
    // so the bar, the record and the grid must be made in this order.
    ListOptionRecord* r = Menu_CreateListData(kBagList, bar, Text_GetWave(4), 1, &Menu_DriverCellCallback);
    Menu_SetUiRecordOwner(r, w.object());
    Menu_SetListRows(r, grid.rows, nullptr, nullptr, nullptr);
    Menu_AddGridCells(w.object(), r, kBagRowsShown, kBagColumns, kBagGridX, kBagGridY, kBagCell, kBagCell, kBagCell,
                      kBagCell);
    list.listId = kBagList;
    list.record = r;
  }

  void Draw(WindowRef& w) override {
    if (World_GetBagBlock() == nullptr) return;
    Win_Bag_DrawInfo(w, grid.usable);
    DrawHints(w);
  }

  void DrawHints(WindowRef& w) {
    struct Hint {
      std::int32_t id, textId;
    };
    static constexpr Hint kHints[] = {{kBtnStall, 20242},   {kBtnTrash, 20241},   {kBtnSort, 5000113},
                                      {kBtnStorage, 20127}, {kBtnStatue, 5000115}, {kBtnWheel, 21430},
                                      {kBtnStorageOff, 20130}};
    for (const Hint& h : kHints) {
      SceneObject* b = w.Find(h.id);
      if (b == nullptr) continue;
      if (h.id == kBtnTrash) {
        const DragState& d = Hud_GetDragState();
        // The same test as in TrashCan, so the can lights up exactly when a press would throw the
        // held item away.
        if (d.kind == kDragItem && (d.source == kBagDragSource || d.source == kEquipDragSource))
          Menu_QueueShape(Shape_Get(b->shapeId), 0x24000000u, b->x, b->y, b->plane + 8, 0, 0, 4095, 4095);
      }
      if (Menu_IsMouseInRect(b->x, b->y, b->collideX2 - b->collideX1, b->collideY2 - b->collideY1)) Hud_ShowTextIdAbove(b->x, b->y, 34, h.textId);
    }
  }

  void OnFrame(WindowRef& w) override {
    const std::int32_t rows = grid.rows;
    // The number of usable slots can change while the bag is open. The list is only touched when
    // the row count differs, and the scroll position is clamped before the list gets its new
    // length.
    grid.Fit(State_GetBagSlots(World_GetOwnCharacter()), kBagColumns, kBagPage);
    if (grid.rows != rows) {
      grid.ClampScroll(&g_bag.scroll, kBagPage);
      list.SetRows(grid.rows);
    }
    if (Menu_IsMouseInRect(w.x() + 10, w.y() + 88, 440, 468)) list.Wheel(w);
  }

  void OnInputOff(WindowRef&, std::int32_t id) override {
    switch (id) {
      case kBtnSort: Sort(); break;
      case kBtnStall: OwnStall(); break;
      case kBtnTrash: TrashCan(); break;
      case kBtnStatue: {
        // Static because the menu is handed a pointer to it, which must not end with this call.
        static std::int32_t statueShop[3] = {15, 0, 0};
        ToggleMenu(kNpcShopMenu, statueShop);
        break;
      }
      case kBtnWheel: ToggleMenu(90, nullptr); break;
      case kBtnStorage:
      case kBtnStorageOff: Storage(id); break;
      default: break;
    }
  }

  // Esc closes the bag; the right button uses and equips items instead of closing it.
  bool OnKey(WindowRef&) override { return (g_InputState.keys & (input_keys::kEsc << 16)) == 0; }

  // The list's rows are single cells, not lines of ten, so the row number is the bag slot itself;
  // DrawCell relies on the same.
  void OnCell(WindowRef&, std::int32_t, std::int32_t row, std::int32_t event) override { OnBagCell(row, event); }

  void DrawCell(WindowRef&, SceneObject* cell, std::int32_t, std::int32_t row) override {
    if (grid.Locked(row)) {
      Win_Bag_DrawLockedCell(cell);
      return;
    }
    Win_Bag_DrawItemCell(cell, row);
  }
};

}  // namespace

void Win_Bag_DrawLockedCell(SceneObject* cell) { Trade_TintCell(cell, kBagCell, kBagCell, kTradeTintLocked, true); }

void Win_Bag_DrawInfo(WindowRef& w, std::int32_t usable) {
  if (World_GetBagBlock() == nullptr) return;
  w.Text(Text_GetName(20065), 139, 6, 181, 30);
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<std::int32_t>(World_GetPlayerMoney()));
  w.Text(text, 156, 464, 80, 17, 1, 9, kAlignRight);
  // The space line 8 pixels right of its place: the second storage button (moved right for its
  // wider face) ends at x 172 and covered the label's first character.
  w.Text(Text_GetName(20110), 175, 57, 36, 19);
  // Used slots over usable ones, for instance 37/60.
  std::snprintf(text, sizeof text, "%d/%d", World_CountBagUsed(), usable);
  w.Text(text, 211, 57, 88, 19, 1, 9, kAlignRight);
}

// ---- requests ----

std::int32_t Win_Bag_SendChangeItem(std::int32_t item, const std::uint8_t* uid, std::int32_t fromContainer,
                                    std::int32_t fromSlot, std::int32_t toContainer, std::int32_t toSlot) {
  MsgChangePlayerItem m{};
  m.item = static_cast<std::uint16_t>(item);
  // A null uid is allowed and leaves the eight bytes at zero.
  if (uid != nullptr) std::memcpy(m.uid, uid, 8);
  m.fromContainer = fromContainer;
  m.fromSlot = fromSlot;
  m.toContainer = toContainer;
  m.toSlot = toSlot;
  return Send(kMsgChangePlayerItem, &m, sizeof m);
}

std::int32_t Win_Bag_SendEquipPaired(std::int32_t item, const std::uint8_t* uid, std::int32_t container,
                                     std::int32_t slot, std::int32_t position) {
  MsgEquipPaired m{};
  m.item = static_cast<std::uint16_t>(item);
  if (uid != nullptr) std::memcpy(m.uid, uid, 8);
  m.container = container;
  m.slot = slot;
  m.position = position;
  return Send(kMsgEquipPaired, &m, sizeof m);
}

std::int32_t Win_Bag_SendAmountMove(std::int32_t amount, std::int32_t container, std::int32_t slot) {
  // Names only the amount and the target; the source is not part of the message. DropOnCell uses
  // it for what is held from the stack slot.
  const MsgItemAmountMove m{amount, container, slot};
  return Send(kMsgItemAmountMove, &m, sizeof m);
}

std::int32_t Win_Bag_SendSoldierItem(std::int32_t slot, const std::uint8_t* uid, std::int32_t soldier,
                                     std::int32_t soldierObject) {
  MsgSoldierItem m{};
  m.slot = slot;
  if (uid != nullptr) std::memcpy(m.uid, uid, 8);
  m.soldier = soldier;
  m.soldierObject = soldierObject;
  return Send(kMsgSoldierItem, &m, sizeof m);
}

// ---- the window's services ----

void* Win_Bag_Open(void*) {
  // The window may have been closed in the middle of marking, so each opening starts in the
  // ordinary mode.
  g_bag.discardMode = false;
  std::int32_t width = 460, height = 490;  // the hit box fits the background when the game has it
  Menu_ShapeSize(kBagBackground, &width, &height);
  const WindowLayout layout{.x = 518, .y = 45, .width = width, .height = height, .plane = 396, .framed = false};
  SceneObject* w = Trade_OpenWindow<BagWindow>(layout);
  if (w != nullptr) w->shapeId = Shape_LookupName(kBagBackground);
  return w;
}

void Win_Bag_ResetListScroll() { g_bag.scroll = 0; }
std::int32_t Win_Bag_ListScroll() { return g_bag.scroll; }

std::int32_t Win_Bag_FindItemSlot(std::int32_t item) {
  // Limited by both the size of the slot array and what the character can use, so an item in a
  // locked slot is not found.
  const std::int32_t usable = std::min(kBagSlotCount, State_GetBagSlots(World_GetOwnCharacter()));
  for (std::int32_t s = 0; s < usable; ++s)
    if (World_GetItemIdAt(kContainerBag, s) == item) return s;
  return -1;
}

// The search begins after `start`, so passing back the last result walks through all slots with
// the item: -1 begins at slot 0, 4 at slot 5. The result is -1 when none is left.
std::int32_t Win_Bag_FindNextItemSlot(std::int32_t start, std::int32_t item, CarriedItem** record) {
  // Cleared before the search so that a caller never keeps the record of an earlier hit when this
  // one fails.
  if (record != nullptr) *record = nullptr;
  const std::int32_t usable = std::min(kBagSlotCount, State_GetBagSlots(World_GetOwnCharacter()));
  if (start >= usable - 1) return -1;
  for (std::int32_t s = start < 0 ? 0 : start + 1; s < usable; ++s) {
    if (World_GetItemIdAt(kContainerBag, s) != item) continue;
    if (record != nullptr) *record = World_GetBagSlot(s);
    return s;
  }
  return -1;
}

void Win_Bag_DrawItemCell(SceneObject* cell, std::int32_t slot) {
  const CarriedItem* item = World_GetBagSlot(slot);
  if (cell == nullptr || item == nullptr) return;
  const std::int32_t code = CodeOf(item);
  const ItemRecord* r = Tbl_GetItemRecord(code);
  const bool known = code != 0 && r != nullptr;
  // The picture is painted first because the tints below go over it. An item missing from the
  // table gets no picture and no tip.
  if (known) Trade_PaintItem(cell, item);
  const bool pressed = Menu_IsCellPressed(cell) != 0;
  if (g_bag.discardMode) {
    if (known) {
      // The tints follow the rules of ToggleMark: an item that can't be marked gets a tint of its
      // own, a marked one gets 0xF800, and one that could be marked but isn't stays plain.
      if (r->type & 0x40000000u) {
        Trade_TintCell(cell, kBagCell, kBagCell, 0);
      } else if (r->type & kTimedTypes) {
        const std::int32_t expiry = ExpiryOf(item);
        if (expiry == -1)
          Trade_TintCell(cell, kBagCell, kBagCell, 0x3186);
        else if (!ExpiryReached(expiry))
          Trade_TintCell(cell, kBagCell, kBagCell, 0);
        else if (g_bag.marks[slot])
          Trade_TintCell(cell, kBagCell, kBagCell, 0xF800);
      } else if (g_bag.marks[slot]) {
        Trade_TintCell(cell, kBagCell, kBagCell, 0xF800);
      }
    }
    if (pressed && known) Trade_ShowCellTip(cell, item);
    return;
  }
  if (!pressed) {
    // The cell from which the held item was taken pulses, as long as it still holds that item.
    if (code != 0 && Hud_IsDragMatch(kDragItem, kBagDragSource, slot, code))
      Trade_TintCell(cell, kBagCell, kBagCell, Win_Util_PulseColour());
    return;
  }
  Trade_TintCell(cell, kBagCell, kBagCell, DropFits(item) ? kTradeTintFits : kTradeTintRefused);
  if (known) {
    // The item's own tip has to be shown first: the compare tips are lined up against its frame
    // and need its width.
    const std::int32_t width = Trade_ShowCellTip(cell, item);
    if (IsEquipment(r)) Win_Bag_ShowEquipCompareTip(cell, item, width);
  }
  // While a bag item waits for a target, the item in the pressed cell is offered as that target.
  if (World_GetPendingBagItem(nullptr) != 0 && code != 0) World_SetItemUseTarget(item->raw, 1, slot);
}

const CarriedItem* Win_Bag_DraggedItem() {
  const DragState& d = Hud_GetDragState();
  if (d.kind != kDragItem || d.source != static_cast<std::uint32_t>(kBagDragSource)) return nullptr;
  const CarriedItem* c = World_GetBagSlot(d.slot);
  // The slot may have been given other contents during the drag, so the record is returned only if
  // it still has the code that was picked up.
  return CodeOf(c) == d.id ? c : nullptr;
}

bool Win_Bag_InDiscardMode() { return g_bag.discardMode; }
bool Win_Bag_IsMarked(std::int32_t slot) { return slot >= 0 && slot < kBagSlotCount && g_bag.marks[slot] != 0; }
// Assigned in place, so the address of the scroll field held by an open window's scroll bar stays
// valid. It also forgets the last sort, so the next one isn't held back.
void Win_Bag_ResetState() { g_bag = BagModule{}; }

// ---- handlers ----

int Win_Bag_OnItemPairUpdate(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // Two entries of 146 bytes make 292. Each is an item record followed by the container and the
  // slot, four bytes each.
  if (!Net_LengthFits(payload, length, 292, true)) return 0;
  for (int i = 0; i < 2; ++i) {
    TradeDecoder d(payload + i * 146, 146, 146);
    CarriedItem item{};
    std::memcpy(item.raw, d.Span(sizeof item.raw), sizeof item.raw);
    const std::int32_t container = d.I32(), slot = d.I32();
    // A bag slot out of range skips only its own entry; the other one is still stored.
    if (container == kContainerBag && (slot < 0 || slot >= kBagSlotCount)) continue;
    World_StoreItem(container, slot, &item);
  }
  return 0;
}

int Win_Bag_OnBagDataUpdate(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 27600, true)) return 0;
  State_SetBag(payload, static_cast<std::size_t>(length));
  return 0;
}

int Win_Bag_OnSGetItem(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 142, true)) return 0;
  TradeDecoder d(payload, length, 142);
  // Here the slot comes before the record, whereas Win_Bag_OnItemUsed has it after; the decoder
  // reads in sequence, so the order of these calls is the message layout.
  const std::int32_t slot = d.I32();
  if (slot < 0 || slot >= kBagSlotCount) return 0;
  CarriedItem item{};
  std::memcpy(item.raw, d.Span(sizeof item.raw), sizeof item.raw);
  ItemText_ClearTipCache();
  World_StoreItem(kContainerBag, slot, &item);
  return 0;
}

int Win_Bag_OnItemUsed(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 142, true)) return 0;
  TradeDecoder d(payload, length, 142);
  CarriedItem item{};
  std::memcpy(item.raw, d.Span(sizeof item.raw), sizeof item.raw);
  const std::int32_t slot = d.I32();
  const bool inBag = slot >= 0 && slot < kBagSlotCount;
  // Must be read before the new record is stored: if the last piece was used up, the new record
  // may be empty, while the cooldown belongs to the item that was there. Without a valid bag slot
  // the code comes from the message.
  const std::int32_t code = inBag ? World_GetItemIdAt(kContainerBag, slot) : CodeOf(&item);
  Tbl_UseItemCooldown(code, World_GetPlayerId(), 1);
  if (inBag) World_StoreItem(kContainerBag, slot, &item);
  return 0;
}

int MsgMagicLearnedNotice(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, 4, true)) return 0;
  TradeDecoder d(payload, length, 4);
  const std::int32_t magic = d.I32();
  ShowFormatted(20211, {Tbl_GetMagicNameText(magic)});
  // If menu 4 is open it is closed and opened again, so that it is built anew with the learned
  // magic.
  if (Menu_Get(4) != nullptr) {
    Menu_Close(4);
    Menu_Open(4, nullptr);
  }
  // The script function is called on the player's object, so it is skipped while that object
  // doesn't exist.
  if (Obj_FromHandle(World_GetPlayerHandle()) != nullptr)
    Script_CallFunction(static_cast<std::uint32_t>(World_GetPlayerHandle()), "scLearnSkill");
  return 0;
}
