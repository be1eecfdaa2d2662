// The cursor skill, the use cooldown, the queued item use and the automatic potions (see
// cursor_skill.h).

#include "client/world/cursor_skill.h"

#include <cstring>

#include "client/tables/carried_items.h"
#include "client/tables/cooldowns.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/rules.h"
#include "client/world/character_motion.h"
#include "client/world/drag_state.h"
#include "client/world/game_state_access.h"
#include "client/world/hot_keys.h"
#include "client/world/orders.h"
#include "client/world/player_view.h"
#include "client/world/scene_runner.h"
#include "client/world/world_cursor.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/platform.h"

namespace {

// Keeps in one record what is armed on the cursor and hands bag-item uses on to the bag window.
// Arming copies the target kinds of a magic record or an item mode into g_cs, where the getters
// read them while a target is chosen. An item arms only while the drag kind has the bag-use bit,
// and then stays pending with its slot. The shared cooldown holds back the queued use and the
// automatic potions, so both tick it before testing it. A skill counts as armed while its code is
// non-zero, since disarming leaves kinds and flags behind.
constexpr std::int32_t kPotionCheckMs = 400;
constexpr std::int32_t kSkillAutoHp = 257, kSkillAutoMp = 258;

CursorSkillState g_cs;
ItemUseTarget g_useTarget;
bool g_useTargetSet = false;

// The two 32-bit halves are joined with the high one on top: high 1 and low 2 give 0x100000002.
std::uint64_t ItemNumber(const std::uint8_t* item) {
  std::uint32_t low = 0, high = 0;
  std::memcpy(&low, item + carried::kIdLow, 4);
  std::memcpy(&high, item + carried::kIdHigh, 4);
  return std::uint64_t{high} << 32 | low;
}

// Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFF00 read at
// 0x100 gives 512 ms.
std::uint32_t Since(std::uint32_t start) { return Plat_GetTicks() - start; }

// The drag's bag slot becomes the pending item's; a pseudo skill is armed.
void ArmPseudo(std::int32_t item, std::int32_t code, std::int32_t level, std::int32_t selectType,
               std::int32_t targetKind) {
  // A refusal is silent: without the bag-use bit the earlier armed state stays untouched.
  if (!(static_cast<std::uint32_t>(Hud_GetDragKind()) & kDragBagUse)) return;
  g_cs.pendingItem = item;
  g_cs.pendingSlot = Hud_GetDragSlot();
  g_cs.skill = code;
  g_cs.level = level;
  g_cs.selectType = selectType;
  g_cs.targetKind = targetKind;
  g_cs.self = false;
  g_cs.area = false;
}

// The low byte of the skill's set level, 1 to 10, stands for tens of percent and may not exceed
// the learned level. Level 3 with 5 learned gives 30, so a potion is due at 29 but not at 30;
// level 6 with 5 learned gives 0, which switches the check off.
std::int32_t ThresholdOf(std::int32_t toggleBit, std::int32_t skill) {
  if (!(World_GetToggleStates() & toggleBit) || Tbl_GetMagicRecord(skill) == nullptr) return 0;
  const std::int32_t t = World_GetSkillLevel(skill) & 0xFF;
  if (t == 0 || t > 10 || t > World_GetLearnedSkillLevel(skill)) return 0;
  return t * 10;
}

// One potion: used when set, the cooldown is over and the bag holds it. 1 when used.
bool TryPotion(std::int32_t code) {
  // False means nothing was handed to the bag window, so the caller may try the other potion. Code
  // 0 means no potion is set.
  if (code == 0 || !World_IsSkillCooldownOver()) return false;
  const std::int32_t slot = World_FindCarriedItem(kContainerBag, code);
  if (slot < 0) return false;
  Win_Bag_UseItem(slot, code, World_GetPlayerId(), World_GetPlayerX(), World_GetPlayerY());
  return true;
}

}  // namespace

const CursorSkillState& World_GetCursorSkillState() { return g_cs; }

void World_SelectSkill(std::int32_t skill, std::int32_t level) {
  if (World_CheckSkillUse(skill, level) == 0) return;
  // A held move overrides a running hot-key lock by clearing it; without one, a running lock turns
  // the skill away. The weapon swap returns before the move is ended, so it does not stop a held
  // move.
  if (World_IsHoldMove()) {
    Key_ClearHotKeyLock();
    if (skill == kSkillSwapWeapon) {
      World_SetPendingServerAction();
      return;
    }
    World_EndHoldMove();
  } else if (Key_IsHotKeyLockRunning()) {
    return;
  }
  if (skill == kSkillSwapWeapon) {
    World_SetPendingServerAction();
    return;
  }
  const MagicRecord* r = Tbl_GetMagicRecord(skill);
  if (r == nullptr) return;
  if (skill == kSkillPartner) {
    const GameState* gs = State_GetGameState();
    if (gs == nullptr || gs->own.partnerId == 0) return;
  }
  // An item still being aimed has to go before the skill is stored. Left pending, it would make
  // World_StartSkillCooldown disarm this skill along with the item.
  World_DropPendingBagItem();
  g_cs.skill = skill;
  g_cs.level = level;
  g_cs.selectType = r->targetSelectType;
  g_cs.targetKind = r->targetType;
  g_cs.self = r->targetType == 0 && r->type != 4;
  g_cs.area = (r->addSt & 0x8000) != 0;
  if (r->targetSelectType == 0) {
    World_SetCastOrder(0, 0, 0, skill, level);
    Hud_ClearCursorSkill();
  }
}

std::int32_t Hud_GetCursorSkill(std::int32_t* level) {
  if (level) *level = g_cs.level;
  return g_cs.skill;
}

void Hud_SetCursorSkill(std::int32_t skill, std::int32_t level) {
  g_cs.skill = skill;
  g_cs.level = level;
  // Skill 0 or a code without a record gives zero kinds and false flags. The pending bag item is
  // not touched here, unlike in World_SelectSkill.
  const MagicRecord* r = skill != 0 ? Tbl_GetMagicRecord(skill) : nullptr;
  g_cs.selectType = r != nullptr ? r->targetSelectType : 0;
  g_cs.targetKind = r != nullptr ? r->targetType : 0;
  g_cs.self = r != nullptr && r->targetType == 0 && r->type != 4;
  g_cs.area = r != nullptr && (r->addSt & 0x8000) != 0;
}

// The pending bag item is separate state; a caller that gives up an aimed item must also call
// World_DropPendingBagItem.
void Hud_ClearCursorSkill() {
  g_cs.skill = 0;
  g_cs.level = 0;
}

std::int32_t World_GetCursorTargetKind() { return g_cs.targetKind; }
std::int32_t World_GetCursorSelectType() { return g_cs.selectType; }
bool World_IsCursorSelfCast() { return g_cs.self; }
bool World_IsCursorAreaSkill() { return g_cs.area; }

// A result of 0 covers both a refusal and a use that already went out, so callers can read it only
// as "nothing is left to aim".
std::int32_t World_ArmItemMagic(std::int32_t item, const MagicRecord* magic, std::int32_t magicCode,
                                std::int32_t level) {
  if (magic == nullptr || !(static_cast<std::uint32_t>(Hud_GetDragKind()) & kDragBagUse)) return 0;
  const std::int32_t slot = Hud_GetDragSlot();
  if (magic->targetSelectType == 0) {
    // Nothing to aim: used at once on the player.
    Hud_ClearCursorSkill();
    // An item pending from an earlier aim must not outlive this use. The old pendingSlot stays,
    // but means nothing while pendingItem is 0.
    g_cs.pendingItem = 0;
    Win_Bag_UseItem(slot, item, World_GetPlayerId(), World_GetPlayerX(), World_GetPlayerY());
    return 0;
  }
  g_cs.pendingItem = item;
  g_cs.pendingSlot = slot;
  g_cs.skill = magicCode;
  g_cs.level = level;
  g_cs.selectType = magic->targetSelectType;
  g_cs.targetKind = magic->targetType;
  g_cs.self = magic->targetType == 0 && magic->type != 4;
  g_cs.area = (magic->addSt & 0x8000) != 0;
  return 1;
}

void World_ArmLoyaltyItem(std::int32_t item) { ArmPseudo(item, kUseLoyalty, 1, 1, 4); }
void World_ArmResurrectSoldierItem(std::int32_t item) {
  // The item's table value is carried as the skill level, so whoever completes the aim reads it
  // from g_cs.level.
  ArmPseudo(item, kUseResurrectSoldier, Tbl_GetItemResurrectSoldier(item), 1, 4);
}
void World_ArmRecommendSoldierItem(std::int32_t item) {
  ArmPseudo(item, kUseRecommendSoldier, Tbl_GetItemRecommendSoldier(item), 1, 4);
}
void World_ArmSpecialTimeItem(std::int32_t item) {
  ArmPseudo(item, kUseSpecialTime, Tbl_GetItemResurrectSoldier(item), 1, 4);
}
void World_ArmSpecialLevelItem(std::int32_t item) {
  ArmPseudo(item, kUseSpecialLevel, Tbl_GetItemSpecialLevel(item), 1, 4);
}
void World_Arm65498Item(std::int32_t item) { ArmPseudo(item, kUse65498, 1, 1, 4); }
void World_ArmSpecialUseItem(std::int32_t item, std::int32_t useCode) {
  ArmPseudo(item, useCode, Tbl_GetItemResurrectSoldier(item), 3, 3);
}

std::int32_t World_ArmDraggedBagItem() {
  // The order of the tests decides for items that fit several modes. One with both a resurrect
  // value and a special time skips the resurrect rule and reaches the special-time rule, unless
  // the recommend rule takes it first.
  if (!(static_cast<std::uint32_t>(Hud_GetDragKind()) & kDragBagUse)) return 0;
  const std::int32_t item = Hud_GetDragId();
  if (Tbl_GetItemLoyalty(item)) World_ArmLoyaltyItem(item);
  else if (Tbl_GetItemResurrectSoldier(item) && !Tbl_GetItemSpecialTime(item)) World_ArmResurrectSoldierItem(item);
  else if (Tbl_GetItemRecommendSoldier(item)) World_ArmRecommendSoldierItem(item);
  else if (Tbl_GetItemSpecialTime(item)) World_ArmSpecialTimeItem(item);
  else if (Tbl_GetItemSpecialLevel(item)) World_ArmSpecialLevelItem(item);
  else if (Tbl_IsItemSpecial65498(item)) World_Arm65498Item(item);
  else if (const std::int32_t use = Tbl_GetItemSpecialUse(item); use > 1) World_ArmSpecialUseItem(item, use);
  else {
    std::int32_t magic = 0, level = 0;
    const MagicRecord* r = Tbl_GetItemUseMagic(item, &magic, &level);
    // Only this last branch waits for the cooldown; the item modes above arm even while it runs.
    if (r == nullptr || !World_IsSkillCooldownOver()) return 0;
    return World_ArmItemMagic(item, r, magic, level);
  }
  return 1;
}

std::int32_t World_GetPendingBagItem(std::int32_t* slot) {
  if (slot) *slot = g_cs.pendingSlot;
  return g_cs.pendingItem;
}

void World_DropPendingBagItem() {
  g_cs.pendingItem = 0;
  g_cs.pendingSlot = 0;
}

bool World_IsPendingSoldierMode() {
  // 65498 is the lowest of the pseudo codes, so the comparison keeps out ordinary magic with a
  // smaller code that also has select type 1 and kind 4.
  return g_cs.pendingItem != 0 && g_cs.selectType == 1 && g_cs.targetKind == 4 && g_cs.skill >= kUse65498;
}
bool World_IsPendingSpecialUse() { return g_cs.pendingItem != 0 && g_cs.selectType == 3; }

bool World_IsSkillCooldownOver(std::int32_t) { return g_cs.cooldownMs == 0; }

void World_TickUseCooldown() {
  // A cooldownMs of 0 is the only sign that the cooldown is over, so it stays in force until some
  // caller ticks it, however much time has passed.
  if (g_cs.cooldownMs != 0 && Since(g_cs.cooldownStart) >= g_cs.cooldownMs) g_cs.cooldownMs = 0;
}

void World_StartSkillCooldown() {
  // Only an aimed item is disarmed here; a skill armed without a pending item survives the start
  // of the cooldown.
  if (g_cs.pendingItem != 0) {
    World_DropPendingBagItem();
    Hud_ClearCursorSkill();
  }
  g_cs.cooldownStart = Plat_GetTicks();
  const std::uint8_t* skills = World_GetSkillTable();
  const std::int32_t rate = skills != nullptr ? Tbl_GetMagic259Rate(skills) : 1000;
  // Without a skill table, or with a rate of 0 or less, the cooldown lasts 1000 ms. A stored 0
  // would read as already over.
  g_cs.cooldownMs = static_cast<std::uint32_t>(rate > 0 ? rate : 1000);
}

void World_QueueItemUse(std::int32_t item, std::int32_t source, std::int32_t slot, std::int32_t extra) {
  // Clearing also ends the first press, so a later use is refused until World_SetItemUseFirstPress
  // turns it on again.
  if (item == 0) {
    g_cs.queuedItem = 0;
    g_cs.firstPress = false;
    return;
  }
  // A held key repeats its use every frame; only a fresh press may wait for the cooldown.
  if (!g_cs.firstPress) return;
  // A newer use replaces the waiting one.
  g_cs.queuedItem = item;
  g_cs.queuedSource = source;
  g_cs.queuedSlot = slot;
  g_cs.queuedExtra = extra;
}

void World_SetItemUseFirstPress(bool on) { g_cs.firstPress = on; }

void World_RunQueuedItemUse() {
  // The global cooldown runs out here as well as in the key handling's timers.
  World_TickUseCooldown();
  if (g_cs.queuedItem == 0 || !World_IsSkillCooldownOver()) return;
  SceneObject* own = Obj_FromHandle(World_GetPlayerHandle());
  // Each of these early returns leaves the item queued, so the next call tries again. Without an
  // own character object the action countdown is not consulted.
  if (own != nullptr && World_GetActionCountdown(own) > 1) return;
  if (Tbl_UseItemCooldown(g_cs.queuedItem, World_GetPlayerId(), 0) != 0) return;
  // The entry is copied and cleared before the call, so a use queued during the call is not wiped
  // afterwards.
  const CursorSkillState q = g_cs;
  g_cs.queuedItem = 0;
  Win_Bag_UseItemByCode(q.queuedItem, q.queuedSource, q.queuedSlot, q.queuedExtra);
}

void World_RunAutoPotions() {
  if (g_cs.potionCountdown > 0) {
    g_cs.potionCountdown -= World_GetFrameDelta();
    if (g_cs.potionCountdown > 0) return;
  }
  World_TickUseCooldown();
  if (!World_IsSkillCooldownOver()) return;
  const std::int32_t hpLine = ThresholdOf(0x01, kSkillAutoHp);
  const std::int32_t mpLine = ThresholdOf(0x02, kSkillAutoMp);
  const std::int32_t hp = World_GetPlayerHpPercent(), mp = World_GetPlayerMpPercent();
  const bool hpLow = hp < hpLine, mpLow = mp < mpLine;
  const std::int32_t hpItem = World_GetAutoHpPotion(), mpItem = World_GetAutoMpPotion();
  if (hpLow) {
    // With both low, the smaller percentage goes first and a tie goes to HP. HP 25 and MP 10 under
    // lines of 30 try the MP potion, then the HP one only if the first could not be used, so at
    // most one is used per pass.
    if (mpLow && mp < hp) {
      if (!TryPotion(mpItem)) TryPotion(hpItem);
    } else if (!TryPotion(hpItem) && mpLow) {
      TryPotion(mpItem);
    }
  } else if (mpLow) {
    TryPotion(mpItem);
  }
  // If no cooldown is running after the attempt, the next check waits 400 ms. If a use started
  // one, the countdown stays spent and checking resumes as soon as the cooldown ends.
  if (World_IsSkillCooldownOver()) g_cs.potionCountdown = kPotionCheckMs;
}

void World_SetItemUseTarget(const std::uint8_t* item, std::int32_t kind, std::int32_t slot) {
  g_useTargetSet = item != nullptr;
  // The record is reset before the null return, so clearing leaves no old codes behind.
  g_useTarget = ItemUseTarget{};
  if (item == nullptr) return;
  std::memcpy(&g_useTarget.code, item + carried::kCode, 2);
  g_useTarget.kind = static_cast<std::uint16_t>(kind);
  g_useTarget.slot = static_cast<std::uint16_t>(slot);
  std::memcpy(&g_useTarget.idLow, item + carried::kIdLow, 4);
  std::memcpy(&g_useTarget.idHigh, item + carried::kIdHigh, 4);
}

const ItemUseTarget* World_GetItemUseTarget() { return g_useTargetSet ? &g_useTarget : nullptr; }

// Needs a marked target, a pending item and a record in its bag slot, else it returns 0 and sends
// nothing. Neither the pending item nor the target is cleared here.
std::int32_t World_SendBagItemCommand() {
  const ItemUseTarget* t = World_GetItemUseTarget();
  if (t == nullptr || g_cs.pendingItem == 0) return 0;
  const CarriedItem* bag = World_GetBagSlot(g_cs.pendingSlot);
  if (bag == nullptr) return 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(bag);
  MsgBagItemCommand m{};
  m.item = static_cast<std::uint16_t>(g_cs.pendingItem);
  m.container = 1;
  m.slot = static_cast<std::uint16_t>(g_cs.pendingSlot);
  m.number = ItemNumber(bytes);
  m.targetItem = t->code;
  m.targetContainer = t->kind;
  m.targetSlot = t->slot;
  m.targetNumber = std::uint64_t{t->idHigh} << 32 | t->idLow;
  return World_SendRequest(kMsgBagItemCommand, &m, sizeof m, 0);
}

void World_ResetCursorSkill() {
  // The defaults also end the cooldown, empty the queue and let the potion check run at once.
  g_cs = CursorSkillState{};
  g_useTarget = ItemUseTarget{};
  g_useTargetSet = false;
}
