// The item-use rules every way of using an item ends in (the bag's right click, the hot keys,
// the world's click-to-use, the status window, the assistant), and the bag's equip operation
// (see bag_window.h).

#include <cstdint>
#include <cstring>

#include "client/menu/kit/common_dialogs.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/net/dispatch.h"
#include "client/net/session.h"
#include "client/tables/client_flags.h"
#include "client/shell/name_table.h"
#include "client/tables/text_tables.h"
#include "client/tables/carried_items.h"
#include "client/tables/cooldowns.h"
#include "client/tables/item_table.h"
#include "client/tables/rules.h"
#include "client/windows/trade/bag_window.h"
#include "client/windows/trade/name_box.h"
#include "client/world/character_motion.h"
#include "client/world/chat_frame.h"
#include "client/world/chat_requests.h"
#include "client/world/cursor_skill.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/player_view.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"
#include "client/world/world_rules.h"
#include "engine/objects/object_pool.h"

namespace {

// Turns the use of a carried item into a request, a prompt, a targeting drag or a queued retry.
// Win_Bag_UseItemByCode applies the cooldown and confirmation gates, Win_Bag_UseItemNow picks a
// drag or a direct use, and Win_Bag_UseItem sends the request or opens the box that the item code
// calls for. What a box's answer will need is stored in g_use or g_shoutItem before the box opens,
// and its callback reads it back. Equipping is a separate path that picks the destination slot
// from the item's equip kind.
constexpr int kMsgUseItem = 3190, kMsgItemUseOnName = 3252, kMsgItemUseOnNameB = 3253;
// These travel in the target field, where a use started by Win_Bag_UseItemNow puts the player id.
constexpr std::int32_t kTargetShiftUse = -258, kTargetSlotAction = -257;

#pragma pack(push, 1)
// The struct is sent byte for byte, so field order and packing are the message layout. Unpacked,
// slot would move from offset 10 to 12 and the size would grow from 26 to 28.
struct MsgUseItem {
  std::uint16_t item;
  std::uint8_t uid[8];
  std::int32_t slot, target, x, y;
};
struct MsgItemUseOnName {
  std::uint8_t uid[8];
  char name[15];
  std::int32_t item;
};
struct MsgItemUseOnNameB {
  std::uint8_t uid[8];
  char name[15];
};
#pragma pack(pop)
static_assert(sizeof(MsgUseItem) == 26 && sizeof(MsgItemUseOnName) == 27 && sizeof(MsgItemUseOnNameB) == 23);

// An item of 0 means that no use is pending.
struct PendingUse {
  std::int32_t item = 0, kind = 0, index = 0, slot = 0;
};
struct ItemUseModule {
  PendingUse pending;
  MsgItemUseOnName onName{};
  MsgItemUseOnNameB onNameB{};
  // Tells OnUseName which of the two name messages is waiting for its name.
  bool nameB = false;
  MsgUseItem confirm7593{};
  char confirmText[256] = {};
};
ItemUseModule g_use;

// Null gives 0, which callers treat as an empty slot. The copy avoids an unaligned read from the
// raw bytes.
std::int32_t UseCode(const CarriedItem* c) {
  std::uint16_t v = 0;
  if (c != nullptr) std::memcpy(&v, c->raw + carried::kCode, 2);
  return v;
}
// The pointer leads into the item's own record, so callers copy the bytes at once. Null yields
// eight zero bytes, which keeps those copies valid.
const std::uint8_t* UseUid(const CarriedItem* c) {
  static const std::uint8_t zero[8] = {};
  return c != nullptr ? c->raw + carried::kIdLow : zero;
}
// Without a player object this is 0, meaning no lock. Callers hold back only when it is above 1.
std::int32_t ActionLock() {
  SceneObject* own = Obj_FromHandle(World_GetPlayerHandle());
  return own != nullptr ? World_GetActionCountdown(own) : 0;
}
bool TradeBlocks() { return (ClientStateFlags & client_state::kTradeHoldsInput) != 0; }
// Every item-use request carries a fresh request serial.
void SendRequest(int code, const void* payload, int length) {
  World_SendRequestSerial(Net_NextSerial(), code, payload, length, 0);
}

void SendUse(std::int32_t item, const CarriedItem* c, std::int32_t slot, std::int32_t target, std::int32_t x,
             std::int32_t y) {
  MsgUseItem m{};
  m.item = static_cast<std::uint16_t>(item);
  std::memcpy(m.uid, UseUid(c), 8);
  m.slot = slot;
  m.target = target;
  m.x = x;
  m.y = y;
  SendRequest(kMsgUseItem, &m, sizeof m);
}

// Fills a 15-byte name field from the typed text, cut on a character boundary.
void FillName(char (&field)[15], const char* text) {
  // Clearing all 15 bytes removes an earlier name, and since at most 14 are copied the last stays
  // zero. One single-byte character followed by seven double-byte ones is 15 bytes, so the last
  // character is dropped whole and 13 are kept.
  std::memset(field, 0, sizeof field);
  const std::size_t n = Text_Big5Prefix(text, strnlen(text, sizeof field - 1));
  std::memcpy(field, text, n);
}

std::int32_t OnUseName(char* text, std::int32_t button) {
  if (button == 1 && text != nullptr && text[0] != '\0') {
    if (g_use.nameB) {
      FillName(g_use.onNameB.name, text);
      SendRequest(kMsgItemUseOnNameB, &g_use.onNameB, sizeof g_use.onNameB);
    } else {
      FillName(g_use.onName.name, text);
      SendRequest(kMsgItemUseOnName, &g_use.onName, sizeof g_use.onName);
    }
  }
  return 1;
}

void AskName(std::int32_t promptText) {
  if (Menu_Get(MenuId_NpcServiceAmount) != nullptr) Menu_Close(MenuId_NpcServiceAmount);
  Menu_Open(MenuId_NpcServiceAmount, reinterpret_cast<void*>(&OnUseName));
  Win_NpcSvc_SetAmountText(promptText);
}

std::int32_t g_shoutItem = 0;
std::int32_t OnShoutText(const char* text, std::int32_t button, std::int32_t) {
  if (button != 1 || text == nullptr || text[0] == '\0') return 1;
  if (Text_ContainsDirtyWord(text)) {
    Win_Chat_ShowSystemMessageId(20646);
    return 1;
  }
  const std::int32_t item = g_shoutItem;
  if (item != 7510 && item != 7584 && item != 48046) return 1;
  // The item is looked up again because the bag may have changed while the text was being typed.
  // If it is gone, nothing is sent.
  const std::int32_t slot = World_FindCarriedItem(kContainerBag, item);
  if (slot >= 0)
    Msg_SendChatMessage(static_cast<std::uint32_t>(slot) * 65536u + 0x10020u, text, "");
  return 1;
}

void On7593Answer(void*, std::int32_t button) {
  if (button == 1) {
    SendRequest(kMsgUseItem, &g_use.confirm7593, sizeof g_use.confirm7593);
    World_StartSkillCooldown();
  }
  // Either answer discards the stored request, so it cannot be sent a second time.
  g_use.confirm7593 = MsgUseItem{};
}

}  // namespace

void Win_Bag_UseItemNow(std::int32_t item, std::int32_t kind, std::int32_t, std::int32_t slot) {
  // Zeros replace any use that was queued while waiting, so it does not stay queued beside the one
  // starting now.
  World_QueueItemUse(0, 0, 0, 0);
  if (item == 5024 && !World_ItemGateOpen()) {
    // The refusal starts the cooldown too, so a quick repeat through Win_Bag_UseItemByCode is
    // queued instead of showing the message again.
    World_StartSkillCooldown();
    Win_Chat_ShowSystemMessageId(20645);
    return;
  }
  if (Win_Bag_ItemNeedsTarget(item)) {
    // The given slot counts only if kind is 1, it is in range and it still holds this item.
    // Otherwise the bag is searched.
    const std::int32_t bagSlot = kind == 1 && slot >= 0 && slot < kBagSlotCount && World_GetItemIdAt(kContainerBag, slot) == item
                                     ? slot
                                     : World_FindCarriedItem(kContainerBag, item);
    Hud_BeginDrag(static_cast<std::int32_t>(kDragBagUse), 1, bagSlot, item, 1);
    return;
  }
  // A slot of -1 makes Win_Bag_UseItem search for the item. The target is the player, at the
  // player's own position.
  Win_Bag_UseItem(kind == 1 ? slot : -1, item, World_GetPlayerId(), World_GetPlayerX(), World_GetPlayerY());
}

namespace {

// The question box's callback: -1 on each draw pass, 0x20000000 on its first frame, else the
// answer; any answer ends the pending use, 1 runs it.
void OnUseConfirm(SceneObject*, SceneObject*, std::int32_t value) {
  // This test has to come first: -1 has every bit set, so it would also pass the 0x20000000 test
  // below.
  if (value == -1) return;
  if (static_cast<std::uint32_t>(value) & 0x20000000u) {
    Dlg_SetMessageText(g_use.confirmText);
    return;
  }
  const PendingUse p = g_use.pending;
  // Cleared before the use runs, because a pending item makes Win_Bag_UseItemByCode refuse every
  // new use.
  g_use.pending = PendingUse{};
  if (value == 1 && p.item != 0) Win_Bag_UseItemNow(p.item, p.kind, p.index, p.slot);
}

}  // namespace

void Win_Bag_AskUseConfirm(std::int32_t item, std::int32_t kind, std::int32_t index, std::int32_t slot) {
  // Stored before the question is asked, since OnUseConfirm reads the use from here.
  g_use.pending = PendingUse{item, kind, index, slot};
  const ItemRecord* r = Tbl_GetItemRecord(item);
  Text_FormatSafe(g_use.confirmText, sizeof g_use.confirmText, Text_GetName(21447),
                  {r != nullptr ? Text_GetName(r->name) : ""});
  // One question at a time: while another is open the use is dropped, not queued.
  if (App_AskQuestion(3, nullptr, &OnUseConfirm) == 0) {
    g_use.pending = PendingUse{};
    return;
  }
  Dlg_SetMessageText(g_use.confirmText);
}

namespace {

}  // namespace

bool Win_Bag_ItemCastsMagic(std::int32_t item) {
  const ItemRecord* r = Tbl_GetItemRecord(item);
  if (item == 0 || r == nullptr || (r->type & 0x20000000u)) return false;
  // Both a magic id from 1 to 65279 and a nonzero level are required.
  return r->useMagicId >= 1 && r->useMagicId <= 65279 && r->useMagicLevel != 0;
}

bool Win_Bag_ItemNeedsTarget(std::int32_t item) {
  const ItemRecord* r = Tbl_GetItemRecord(item);
  if (item == 0 || r == nullptr || (r->type & 0x20000000u)) return false;
  // These three fields outrank the magic id, so such an item needs a target even if its id is in
  // the list below that returns false.
  if (r->addLoyalty || r->resurrectSoldier || r->recommandSoldier) return true;
  switch (r->useMagicId) {
    // These ids lie within the range Win_Bag_ItemCastsMagic accepts, so without this case an item
    // with a nonzero level would ask for a target.
    case 65169: case 65174: case 65186: case 65187: case 65188: case 65189: case 65190: case 65193: case 65194:
      return false;
    // These lie above 65279, so the magic test at the end would miss them.
    case 65498: case 65502: case 65513: return true;
    default: break;
  }
  if (Tbl_GetItemSpecialUse(item) != 0) return true;
  return Win_Bag_ItemCastsMagic(item);
}

// Returns 0 when the use is refused or queued, and 1 once it is handed to the confirmation or to
// Win_Bag_UseItemNow. A 1 does not mean that a request was sent.
std::int32_t Win_Bag_UseItemByCode(std::int32_t item, std::int32_t kind, std::int32_t index, std::int32_t slot) {
  if (item == 0 || World_GetPlayerHp() == 0) return 0;
  // A confirmation box that went away without an answer (closed with its owner, the connection
  // lost) leaves no use pending behind it.
  if (g_use.pending.item != 0 && Net_GetQuestionBox() == nullptr) g_use.pending = PendingUse{};
  if (TradeBlocks() || g_use.pending.item != 0) return 0;
  // The item's own cooldown is ignored for a class 4 item the player cannot equip. Such an item
  // goes to Win_Bag_GiveSoldierItem rather than being used directly.
  const bool ownCooldown = Tbl_UseItemCooldown(item, World_GetPlayerId(), 0) != 0 &&
                           (World_CanEquipItem(item) || !Tbl_ItemHasClass(item, 4));
  // Waiting uses are queued, not dropped. The action countdown delays only items that cast magic;
  // others pass while it runs.
  if (!World_IsSkillCooldownOver() || (ActionLock() > 1 && Win_Bag_ItemCastsMagic(item)) || ownCooldown) {
    World_QueueItemUse(item, kind, index, slot);
    return 0;
  }
  const ItemRecord* r = Tbl_GetItemRecord(item);
  // Asked after the waits above, so the question appears only when the use could start now.
  if (r != nullptr && r->useConfirm != 0) {
    Win_Bag_AskUseConfirm(item, kind, index, slot);
    return 1;
  }
  Win_Bag_UseItemNow(item, kind, index, slot);
  return 1;
}

void Win_Bag_UseItem(std::int32_t slot, std::int32_t item, std::int32_t target, std::int32_t x, std::int32_t y) {
  if (item == 0 || World_GetPlayerHp() == 0 || TradeBlocks()) return;
  // An out-of-range slot, including the -1 from Win_Bag_UseItemNow, is replaced by a search. After
  // this the code stored in the slot decides what happens, not the item argument.
  if (slot < 0 || slot >= kBagSlotCount) slot = World_FindCarriedItem(kContainerBag, item);
  const CarriedItem* c = World_GetBagSlot(slot);
  const std::int32_t code = UseCode(c);
  if (code == 0) return;
  switch (code) {
    case 7397:
    case 47488:
      g_use.onName = MsgItemUseOnName{};
      std::memcpy(g_use.onName.uid, UseUid(c), 8);
      g_use.onName.item = code;
      g_use.nameB = false;
      AskName(24428);
      return;
    case 7413:
      g_use.onNameB = MsgItemUseOnNameB{};
      std::memcpy(g_use.onNameB.uid, UseUid(c), 8);
      g_use.nameB = true;
      AskName(24438);
      return;
    case 7510:
    case 7584:
    case 48046:
      g_shoutItem = code;
      Dlg_ShowTextPrompt(&OnShoutText);
      Dlg_SetPromptTitle(0x80000000u | 24494u, code);
      return;
    // The whole request is saved here and nothing is sent yet. On7593Answer sends it and starts
    // the cooldown if the answer is 1.
    case 7593:
      g_use.confirm7593 = MsgUseItem{};
      g_use.confirm7593.item = static_cast<std::uint16_t>(code);
      std::memcpy(g_use.confirm7593.uid, UseUid(c), 8);
      g_use.confirm7593.slot = slot;
      g_use.confirm7593.target = target;
      g_use.confirm7593.x = x;
      g_use.confirm7593.y = y;
      Dlg_ShowMessage(3, 1, Text_GetName(5000121), nullptr, &On7593Answer, -1);
      return;
    default: break;
  }
  if (World_CanEquipItem(code)) {
    std::int32_t magic = 0, level = 0;
    // When the item has a use magic, a 0 from Msg_RequestItemUse ends the use with no request and
    // no cooldown.
    if (Tbl_GetItemUseMagic(code, &magic, &level) != nullptr && Msg_RequestItemUse(code, magic) == 0) return;
    SendUse(code, c, slot, target, x, y);
    World_StartSkillCooldown();
    return;
  }
  // An item the player cannot equip is tried as a soldier item. Result 2 means it was sent and
  // needs no message.
  switch (Win_Bag_GiveSoldierItem(slot)) {
    case 1: Win_Chat_ShowSystemMessageId(20588); break;
    case 0: Win_Chat_ShowSystemMessageId(20210); break;
    case 3: Win_Chat_ShowSystemMessageId(24453); break;
    default: break;
  }
}

std::int32_t Win_Bag_GiveSoldierItem(std::int32_t slot) {
  const CarriedItem* c = World_GetBagSlot(slot);
  const std::int32_t code = UseCode(c);
  const ItemRecord* r = Tbl_GetItemRecord(code);
  if (code == 0 || r == nullptr) return 0;
  const bool class4 = Tbl_ItemHasClass(code, 4);
  // The mask joins 0x80000 and 0x2000. An item needs one of those bits or class 4 to go on.
  if ((r->type & 0x82000u) == 0 && !class4) return 0;
  const std::int32_t job = World_GetPlayerJob();
  // Class 4 items are for job 6 alone. Job 6 may use other items only with bit 0x80000, so one
  // with just 0x2000 gives 3 for job 6 but passes for other jobs.
  if ((class4 && job != 6) || (!class4 && (r->type & 0x80000u) == 0 && job == 6)) return 3;
  const std::int32_t free = World_FindFreeSoldierSlot();
  if (free < 0) return 1;
  Win_Bag_SendSoldierItem(slot, UseUid(c), free, 0);
  return 2;
}

void Win_Bag_UseItemInSlot(std::int32_t slot, std::int32_t item) {
  const CarriedItem* c = World_GetBagSlot(slot);
  // A nonzero item must match what the slot holds now. An item of 0 skips this and both cooldown
  // checks, and is sent with a zero uid.
  if (item != 0 && (UseCode(c) != item || !World_IsSkillCooldownOver())) return;
  if (World_GetPlayerJob() != 6) {
    Win_Chat_ShowSystemMessageId(24453);
    return;
  }
  if (ActionLock() > 1) return;
  // A use on cooldown is dropped here, unlike in Win_Bag_UseItemByCode, which queues it.
  if (item != 0 && Tbl_UseItemCooldown(item, World_GetPlayerId(), 0) != 0) return;
  World_QueueItemUse(0, 0, 0, 0);
  SendUse(item, item != 0 ? c : nullptr, slot, kTargetShiftUse, 0, 0);
  if (item != 0) World_StartSkillCooldown();
}

void Win_Bag_SendSlotAction(std::int32_t slot) {
  // The queue is emptied before the lock test, so a queued use is lost even when this action is
  // refused.
  World_QueueItemUse(0, 0, 0, 0);
  if (ActionLock() > 1) return;
  SendUse(0, nullptr, slot, kTargetSlotAction, 0, 0);
}

// An answer of 1 that arrives after this runs nothing, because OnUseConfirm finds item 0.
void Win_Bag_ClearPendingUse() { g_use.pending = PendingUse{}; }
std::int32_t Win_Bag_PendingUseItem() { return g_use.pending.item; }

void Win_Bag_EquipFromSlot(std::int32_t container, std::int32_t slot) {
  const CarriedItem* c = World_GetCarriedItem(container, slot);
  const std::int32_t code = UseCode(c);
  if (code == 0) return;
  if (!World_CheckEquipRequirements(code, c, 1)) return;
  const std::int32_t p = World_GetItemEquipKind(code);
  switch (p) {
    case -1: return;
    case 0:
    // Kinds 0 and 1 form a pair and pass its lower number, as 2 and 3 do below.
    case 1: Win_Bag_SendEquipPaired(code, UseUid(c), container, slot, 0); return;
    case 2:
    case 3: Win_Bag_SendEquipPaired(code, UseUid(c), container, slot, 2); return;
    case 7:
    case 8: {
      const bool sevenTaken = World_GetItemIdAt(kContainerEquip, 7) != 0;
      const bool eightFree = World_GetItemIdAt(kContainerEquip, 8) == 0;
      // Slot 8 is chosen only when 7 is taken and 8 is free. With both taken the item goes to 7.
      Win_Bag_SendChangeItem(code, UseUid(c), container, slot, kContainerEquip, sevenTaken && eightFree ? 8 : 7);
      return;
    }
    case 26:
      // Takes the first empty slot from 26 to 31. If all six are filled, nothing is sent.
      for (std::int32_t q = 26; q <= 31; ++q) {
        if (World_GetItemIdAt(kContainerEquip, q) != 0) continue;
        Win_Bag_SendChangeItem(code, UseUid(c), container, slot, kContainerEquip, q);
        return;
      }
      return;
    default: Win_Bag_SendChangeItem(code, UseUid(c), container, slot, kContainerEquip, p); return;
  }
}
