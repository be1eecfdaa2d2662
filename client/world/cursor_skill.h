#pragma once
// What sits between the player's input and the own character's orders: the skill armed on the
// cursor waiting for a target (the cursor skill), the bag item whose use is being aimed (the
// pending bag item), the global use cooldown bag-item uses start, a one-deep queue for an item
// use that has to wait, and the automatic HP and MP potions.
//
// Hot keys and the hot-key bar arm skills (World_SelectSkill); the world pointer arms a dragged
// bag item's use mode, retries the queued use and runs the potions every frame; the bag queues
// uses during the cooldown. Times are Plat_GetTicks milliseconds (wrap-safe differences).
// Main thread only; one module record, cleared by World_ResetCursorSkill at every scene start.

#include <cstdint>

// Pseudo skill codes that arm a dragged bag item's use mode.
inline constexpr std::int32_t kUseLoyalty = 65517;
inline constexpr std::int32_t kUseResurrectSoldier = 65515;
inline constexpr std::int32_t kUseRecommendSoldier = 65508;
inline constexpr std::int32_t kUseSpecialTime = 65513;
inline constexpr std::int32_t kUseSpecialLevel = 65502;
inline constexpr std::int32_t kUse65498 = 65498;
// The skill that swaps weapons instead of being cast.
inline constexpr std::int32_t kSkillSwapWeapon = 273;
// The skill that needs a partner.
inline constexpr std::int32_t kSkillPartner = 439;

struct CursorSkillState {
  std::int32_t skill = 0, level = 0;
  std::int32_t selectType = 0;  // 0 at once, 1 a target character, 2 ground, 3 a soldier (item modes)
  std::int32_t targetKind = 0;  // the relation kind; 4 soldiers, 6 self, 7 party, 8 partner
  bool self = false;
  bool area = false;
  std::int32_t pendingItem = 0, pendingSlot = 0;
  std::uint32_t cooldownMs = 0, cooldownStart = 0;
  std::int32_t queuedItem = 0, queuedSource = 0, queuedSlot = 0, queuedExtra = 0;
  bool firstPress = false;
  std::int32_t potionCountdown = 0;
};
const CursorSkillState& World_GetCursorSkillState();

// Arms a skill (the skill-use check must pass; skill 273 asks for the weapon swap; a skill that
// needs no target is cast at once and leaves nothing armed).
void World_SelectSkill(std::int32_t skill, std::int32_t level);
// The armed skill (0 none) and its level; disarming.
std::int32_t Hud_GetCursorSkill(std::int32_t* level);
void Hud_ClearCursorSkill();
// Arms a skill as given, taking its kinds from its record, without the selection's checks (the
// assistant's queued skills and tests).
void Hud_SetCursorSkill(std::int32_t skill, std::int32_t level);
std::int32_t World_GetCursorTargetKind();
std::int32_t World_GetCursorSelectType();
bool World_IsCursorSelfCast();
bool World_IsCursorAreaSkill();

// While a bag item is dragged (kind 0x04): arms the magic the item casts with the item pending;
// a magic that needs no target is used at once (bag use) and nothing stays armed. 1 when armed.
std::int32_t World_ArmItemMagic(std::int32_t item, const struct MagicRecord* magic, std::int32_t magicCode,
                                std::int32_t level);
// The item use modes (only while a bag item is dragged): pending item, its slot, a pseudo skill.
void World_ArmLoyaltyItem(std::int32_t item);
void World_ArmResurrectSoldierItem(std::int32_t item);
void World_ArmRecommendSoldierItem(std::int32_t item);
void World_ArmSpecialTimeItem(std::int32_t item);
void World_ArmSpecialLevelItem(std::int32_t item);
void World_Arm65498Item(std::int32_t item);
void World_ArmSpecialUseItem(std::int32_t item, std::int32_t useCode);
// Arms what fits the dragged bag item, first rule first; 1 when something stays armed.
std::int32_t World_ArmDraggedBagItem();
// The pending bag item (0 none) and its bag slot; dropping it.
std::int32_t World_GetPendingBagItem(std::int32_t* slot);
void World_DropPendingBagItem();
// Whether the pending item is one of the soldier modes (target select type 1, kind 4) or a
// special-use item (type 3).
bool World_IsPendingSoldierMode();
bool World_IsPendingSpecialUse();

// The global use cooldown.
bool World_IsSkillCooldownOver(std::int32_t ignored = 0);
// Clears the global use cooldown once its time has run (the key handling's timers).
void World_TickUseCooldown();
void World_StartSkillCooldown();
// The one-deep queue: item 0 clears it; a non-zero item is kept only on a first press.
void World_QueueItemUse(std::int32_t item, std::int32_t source, std::int32_t slot, std::int32_t extra);
void World_SetItemUseFirstPress(bool on);
void World_RunQueuedItemUse();
void World_RunAutoPotions();

// The target item of a pending use-item-on-item action (the bag or equipment window marks the
// item under the mouse; the key handling clears it every frame). Null clears.
struct ItemUseTarget {
  std::uint16_t code = 0, kind = 0, slot = 0;
  std::uint32_t idLow = 0, idHigh = 0;
};
void World_SetItemUseTarget(const std::uint8_t* item, std::int32_t kind, std::int32_t slot);
// The marked target, or null.
const ItemUseTarget* World_GetItemUseTarget();

// Message 3264: a bag item used on another item.
#pragma pack(push, 1)
struct MsgBagItemCommand {
  std::uint16_t item;
  std::uint16_t container;  // 1: the bag
  std::uint16_t slot;
  std::uint64_t number;
  std::uint16_t targetItem;
  std::uint16_t targetContainer;  // 0 equipment, 1 bag
  std::uint16_t targetSlot;
  std::uint64_t targetNumber;
};
#pragma pack(pop)
static_assert(sizeof(MsgBagItemCommand) == 28);
inline constexpr int kMsgBagItemCommand = 3264;
// Sends 3264 for the pending bag item on the marked target; 1 when sent.
std::int32_t World_SendBagItemCommand();

// Back to a fresh scene (World_ResetOrders calls it).
void World_ResetCursorSkill();

// The trade windows' item use (their module).
void Win_Bag_UseItem(std::int32_t slot, std::int32_t item, std::int32_t target, std::int32_t x, std::int32_t y);
std::int32_t Win_Bag_UseItemByCode(std::int32_t item, std::int32_t source, std::int32_t slot, std::int32_t extra);
