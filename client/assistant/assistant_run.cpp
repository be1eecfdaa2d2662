/*
 * Runs the assistant's periodic work for the player's own character. Assist_Tick drives it on
 * three separate clocks: the main step for reviving, fighting and following, the upkeep step for
 * trading, items and queries, and the line step for changing lines. What to do comes from option
 * and run bits in the shared settings, while due times, the queued item use and the pending query
 * live in g_run. Item uses that can't go out at once wait there until Assist_RunQueuedSkill sends
 * them. The remaining functions answer option tests, send requests and read the party list.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "client/assistant/assistant.h"
#include "client/assistant/assist_natives.h"
#include "client/assistant/combat.h"
#include "client/assistant/engine_steps.h"
#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"
#include "client/assistant/trade_lists.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/picture_menus.h"
#include "client/menu/kit/query_bars.h"
#include "client/net/dispatch.h"
#include "client/pregame/pregame_session.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/state.h"
#include "client/world/character_creation.h"
#include "client/world/character_motion.h"
#include "client/world/character_table.h"
#include "client/world/chat_frame.h"
#include "client/world/cursor_skill.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/player_view.h"
#include "client/world/property_messages.h"
#include "client/world/client_files.h"
#include "client/tables/safe_format.h"
#include "client/world/scene_runner.h"
#include "client/world/world.h"
#include "client/world/world_requests.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"

bool Win_Bag_ItemNeedsTarget(std::int32_t item);
// The line of a party slot's member (0 unknown) and the expiry (seconds) of a timed effect by its
// property type (0 none).
std::int32_t World_GetPartyMemberLine(std::int32_t slot);
std::int64_t World_GetTimedEffectExpiry(std::int32_t propertyType);

namespace {

AssistRuntime g_run{};

// The item record's use-effect values: the use code and the six status bytes a cure carries.
bool ItemHasUseEffect(const ItemRecord& r) {
  if (r.useMagicId != 0) return true;
  for (std::uint8_t b : r.antiStatusRatio)
    if (b != 0) return true;
  return false;
}

constexpr int kMsgLogout = 3004, kMsgResurrectRequest = 3020, kMsgPlayerStateReport = 3055;
constexpr int kMsgUseItem = 3190, kMsgItemSortRequest = 3284, kMsgAssistHuntPoint = 3293;
constexpr std::int32_t kConnectionLostMenu = 76;
constexpr std::int32_t kQueryBarSlot = 3;

#pragma pack(push, 1)
struct MsgPlayerStateReport {
  std::uint32_t ownId;
  std::uint32_t asker;
  std::uint8_t zero;
};
struct MsgUseItem {
  std::uint16_t item;
  std::uint32_t uidLow, uidHigh;
  std::uint32_t slot, target, x, y;
};
struct MsgAssistHuntPoint {
  std::uint32_t on;
  std::uint16_t mapId;
  std::int32_t x, y;
};
#pragma pack(pop)
// The structs are sent as raw bytes, so their sizes must not change. With usual alignment they
// would grow to 12, 28 and 16 bytes, which is why they are packed.
static_assert(sizeof(MsgPlayerStateReport) == 9 && sizeof(MsgUseItem) == 26 && sizeof(MsgAssistHuntPoint) == 14);

AssistSettings& S() { return Assist_Settings(); }

// Signed distance of two tick values, so a wrapped clock still compares right.
bool After(std::uint32_t now, std::uint32_t time) { return static_cast<std::int32_t>(now - time) > 0; }

void Say(const char* utf8) { Win_Chat_ShowColouredMessage(os::Big5(utf8).c_str(), 1); }
void SayNumber(const char* utf8, std::int32_t n) {
  char text[128];
  Text_FormatSafe(text, sizeof text, os::Big5(utf8).c_str(), {n});
  Win_Chat_ShowColouredMessage(text, 1);
}

SceneObject* OwnObject() {
  const WorldCharacter* own = World_GetOwnCharacterHead();
  return own != nullptr ? Obj_FromHandle(static_cast<ObjectHandle>(own->objectHandle)) : nullptr;
}
// Without an own character the answer 255 fails the "at most 8" tests in Assist_Tick, so the steps
// they guard don't run.
std::int32_t OwnAction() {
  const WorldCharacter* own = World_GetOwnCharacterHead();
  return own != nullptr ? own->action : 255;
}

// The common gate of the option tests.
bool ScriptGate() { return State_IsServerScriptOn() != 0 && (World_GetPlayerFlags() & 0x400u) == 0; }

// At most 19 bytes of the entry's text, zero-padded up to 19; the 20th byte keeps its value.
void CopyAccountField(char (&field)[20], const char* text, std::size_t textSize) {
  // strnlen stops at the source's size, so an entry without a terminator isn't read past its end.
  // A name of 25 bytes is cut to 19.
  const std::size_t n = strnlen(text, std::min<std::size_t>(textSize, 19));
  std::memset(field, 0, 19);
  std::memcpy(field, text, n);
}

void CopyAutoLoginAccount() {
  const QvConfigEntry* e = Assist_GetQvConfigEntry();
  CopyAccountField(S().account, e->username, sizeof e->username);
  CopyAccountField(S().password, e->password, sizeof e->password);
  CopyAccountField(S().protectPassword, e->protectPassword, sizeof e->protectPassword);
  S().characterNumber = e->charNumber;
}

// Main step items 6 and 7 and 8; answers 1 when a revive step acted.
bool FightSteps(std::uint32_t t) {
  AssistSettings& s = S();
  // Mode 0 revives only once nextFightTime has passed, while mode 1 tries on each main step.
  // Either one ends the tick when it acted, so no fighting or upkeep follows it.
  if (s.optionWord2 & 0x4000u) {
    if (After(t, g_run.nextFightTime) && (s.runFlags & 0x40000000u) && s.reviveMode == 0 && Assist_ReviveStep(1))
      return true;
    if ((s.runFlags & 0x40000000u) && s.reviveMode == 1 && Assist_ReviveStep(2)) return true;
  }
  if (After(t, g_run.nextFightTime)) {
    const bool camping = (s.optionWord & 0x8u) || (s.optionWord2 & 0x1000u);
    // Assist_CheckSupplies runs even when camping is off, because it stands first in the test. A
    // nonzero answer holds back camping, but following the leader still goes ahead through the
    // second branch. With both camping and the follow bit 0x80 on, following wins.
    if (Assist_CheckSupplies() == 0 && camping) {
      s.runFlags &= ~0x1u;
      if (s.optionWord & 0x80u) Assist_FollowLeaderStep();
      else Assist_CampStep();
    } else if (s.optionWord & 0x80u) {
      s.runFlags &= ~0x1u;
      Assist_FollowLeaderStep();
    }
  }
  if (s.optionWord & 0x200u) {
    const GameState* g = State_GetGameState();
    const std::int32_t gauge = g != nullptr ? g->own.rank : 0;
    // The limit is multiplied by 100 before comparing, so a limit of 30 acts at a gauge of 3000 or
    // less. The action is held back while a siege target is set.
    if (gauge <= s.lowGaugeLimit * 100 && s.siegeTargetId == 0) Assist_LowGaugeAction(s.lowGaugeAction);
  }
  return false;
}

// Answers 1 when a revive step acted.
bool MainStep(std::uint32_t now) {
  AssistSettings& s = S();
  QvConfigEntry* e = Assist_GetQvConfigEntry();
  // The configured entry is applied once: used is set before autoAttack is looked at. The fight
  // bit must be set before Assist_IsRunning(0) is asked, as that call tests the bit and drops it
  // again outside the world scene or with the server script off.
  if (e->used == 0) {
    e->used = 1;
    if (e->autoAttack != 0) {
      s.runFlags |= 0x1u;
      s.autoLoginStarted = Assist_IsRunning(0);
    }
  }
  // The next due time is set before any work, so an early return from a revive step still keeps
  // the pace of 1000 ticks.
  g_run.nextStepTime = now + 1000;
  if (s.optionWord2 & 0x200u) Assist_TrainSoldiersStep();
  // These two distance options exclude each other. If both are on, the one in optionWord is
  // dropped and the player is told.
  if ((s.optionWord & 0x10000u) && (s.optionWord2 & 0x100u)) {
    s.optionWord &= ~0x10000u;
    Say("取消距離隊長使用距離BOSS");
  }
  // Ordinary camping and boss camping can't run together. Ordinary camping wins, and the boss
  // candidates gathered so far are cleared with the dropped mode.
  if ((s.optionWord & 0x8u) && (s.optionWord2 & 0x1000u)) {
    s.optionWord2 &= ~0x1000u;
    std::memset(g_run.bossCandidates, 0, sizeof g_run.bossCandidates);
    Say("取消打怪模式選擇挂王模式!");
  }
  return FightSteps(now);
}

void UpkeepStep(std::uint32_t now) {
  AssistSettings& s = S();
  g_run.nextUpkeepTime = now + 1000;
  if (s.optionWord3 & 0x8000u) Assist_SellListed();
  if (s.optionWord3 & 0x10000u) Assist_BuyListed();
  if (s.optionWord & 0x4u) Assist_DropListed();
  if (s.optionWord & 0x2000u) Assist_LearnSkills();
  if (s.optionWord & 0x4000u) Assist_SpendStatPoints();
  Assist_UseQuickItem();
  Assist_DeploySoldiersWhenQuiet();
  // |now - t| on the wrapping clock.
  const auto since = [now](std::uint32_t t) { return std::llabs(static_cast<long long>(static_cast<std::int32_t>(now - t))); };
  // Opens the stall at most once per 10000 ticks while the option is on. Turning the option off
  // only clears autoStallOn; lastStallTime stays, so switching it straight back on still waits out
  // the interval.
  if (since(g_run.lastStallTime) >= 10000 && (s.optionWord & 0x200000u)) {
    g_run.lastStallTime = now;
    s.autoStallOn = 1;
    Win_Stall_AutoOpen();
  } else if (!(s.optionWord & 0x200000u) && s.autoStallOn == 1) {
    s.autoStallOn = 0;
  }
  if (since(g_run.lastSortTime) >= 10000 && (s.optionWord & 0x1000u)) {
    g_run.lastSortTime = now;
    const std::uint8_t zero = 0;
    World_SendRequestSerial(Net_NextSerial(), kMsgItemSortRequest, &zero, 1, 0);
  }
  if (s.runFlags & 0x800000u) Assist_AutoPartyInvite(s.inviteFlag);
  if (s.runFlags & 0x80000000u) Assist_AnswerPendingQuery(s.queryAnswerKind);
}

// Gives null for an index outside 0 to 9 or without a game state, so callers need only one test.
const std::uint8_t* PartySlot(std::int32_t i) {
  const GameState* g = State_GetGameState();
  return g != nullptr && i >= 0 && i < 10 ? g->party[i] : nullptr;
}
// A slot is raw bytes that begin with the member's id, copied out with memcpy because the address
// needn't be aligned. 0 means an empty or unavailable slot.
std::uint32_t PartySlotId(std::int32_t i) {
  const std::uint8_t* p = PartySlot(i);
  std::uint32_t id = 0;
  if (p != nullptr) std::memcpy(&id, p, 4);
  return id;
}

// Sets the automatic login for 2000 ticks ahead, then logs out. lineSwitchTime is pushed 13000
// ticks ahead, so Assist_SwitchLine doesn't start a second switch while the login is under way.
void SwitchTo(std::int32_t line, const char* utf8, std::uint32_t now) {
  World_SetAutoLoginTime(now + 2000);
  SayNumber(utf8, line);
  g_run.lineSwitchTime = now + 13000;
  Assist_Logout();
}

}  // namespace

AssistRuntime& Assist_Runtime() { return g_run; }
void Assist_ResetRuntimeForTest() { g_run = AssistRuntime{}; }

// The settings are reset first, because everything after that line writes into fresh defaults. Of
// g_run only the soldier purchases are cleared here; its clocks and queues are left alone.
void Assist_Init() {
  AssistSettings& s = S();
  s = AssistSettings{};
  s.percentB = 80;
  s.percentA = 20;
  s.characterNumber = 1;
  s.wantedLine = 1;
  Assist_SetArea(0, 0, 0, 2000000, 2000000);
  for (AssistRuntime::SoldierPurchase& p : g_run.soldierPurchases) p = AssistRuntime::SoldierPurchase{};
  Assist_InitTargetWords();
  Assist_LoadDefaultBuyList(Win_Util_ResolveDataPath("DATA\\AutoSet_BuyItem.txt"));
  Assist_LoadDefaultSellList(Win_Util_ResolveDataPath("DATA\\AutoSet_SellItem.txt"));
  Assist_RegisterNatives();
}

// Answers 0 without an own object, 1 when a revive step ended the tick early, and otherwise the
// party count. The caller can't tell a revive from a party of one by this number.
std::int32_t Assist_Tick() {
  if (OwnObject() == nullptr) return 0;
  AssistSettings& s = S();
  const std::uint32_t now = Plat_GetTicks();
  // A due time of 0 means the clock hasn't started. The first tick sets it 3000 ticks ahead and
  // copies the login account, so the main step waits until the character has been in the world a
  // while.
  if (g_run.nextStepTime == 0) {
    g_run.nextStepTime = now + 3000;
    CopyAutoLoginAccount();
  }
  const bool alive = World_GetPlayerHp() != 0;
  if (After(now, g_run.nextStepTime) && alive && OwnAction() <= 8 && MainStep(now)) return 1;
  if (g_run.nextUpkeepTime == 0) g_run.nextUpkeepTime = now + 3000;
  if (After(now, g_run.nextSoldierRestoreTime) && alive && (s.optionWord & 0x2u)) {
    g_run.nextSoldierRestoreTime = now + 1000;
    Assist_RestoreSoldiers1();
  }
  // Unlike the first restore step, this one also runs while the player is dead, and its due time
  // isn't advanced here.
  if ((s.optionWord & 0x80000u) && After(now, g_run.nextSoldierRestore2Time)) Assist_RestoreSoldiers2();
  if (After(now, g_run.nextUpkeepTime) && alive && OwnAction() <= 8) UpkeepStep(now);
  if (g_run.nextLineStepTime == 0) g_run.nextLineStepTime = now + 3000;
  // The line step needs neither a living player nor an idle action. An open connection-lost menu
  // sends the client back to scene 0, at most once per 3000 ticks.
  if (After(now, g_run.nextLineStepTime)) {
    g_run.nextLineStepTime = now + 3000;
    Assist_SwitchLine();
    if (Menu_Get(kConnectionLostMenu) != nullptr) World_RequestScene(0, 0);
  }
  return Assist_GetPartyCount();
}

// Kinds 1 and 2 read a single bit; any other kind asks about the fight. That question has a side
// effect: it clears the fight bit when the server script is off or the player isn't in the world
// scene. Under player flag 0x400 it answers 0 but keeps the bit, so the fight goes on once the
// flag is gone.
std::int32_t Assist_IsRunning(std::int32_t kind) {
  AssistSettings& s = S();
  if (kind == 1) return (s.runFlags & 0x2u) ? 1 : 0;
  if (kind == 2) return (s.runFlags & 0x4u) ? 1 : 0;
  if ((World_GetPlayerFlags() & 0x400u) || !(s.runFlags & 0x1u)) return 0;
  if (State_IsServerScriptOn() != 0 && World_IsInWorldScene() != 0) return 1;
  s.runFlags &= ~0x1u;
  return 0;
}

std::int32_t Assist_TestRunFlags(std::uint32_t bits) { return ScriptGate() && (S().runFlags & bits) ? 1 : 0; }
std::int32_t Assist_IsOptionOn(std::uint32_t bits) { return ScriptGate() && (S().optionWord & bits) ? 1 : 0; }
std::int32_t Assist_IsOptionOn2(std::uint32_t bits) { return ScriptGate() && (S().optionWord2 & bits) ? 1 : 0; }

std::int32_t Assist_IsOptionOn3(std::uint32_t bits) {
  if (!ScriptGate()) return 0;
  const std::int64_t nowSeconds = static_cast<std::int64_t>(std::time(nullptr));
  // The bits are tried in this order and only the first match adds its condition, so callers
  // should pass one bit at a time. An effect that isn't running has expiry 0, which counts as
  // past.
  if (bits & 0x8000000u) {
    if (Msg_GetPropertyValues().property85 == 0) return 0;
  } else if (bits & 0x100000u) {
    if (!(World_GetTimedEffectExpiry(34) < nowSeconds)) return 0;
  } else if (bits & 0x200000u) {
    if (!(World_GetTimedEffectExpiry(35) < nowSeconds)) return 0;
  } else if (bits & 0x400000u) {
    if (!(World_GetTimedEffectExpiry(57) < nowSeconds)) return 0;
  } else if (bits & 0x10000000u) {
    // Here an effect that expires in this very second no longer blocks, while the three tests
    // above still block at equality.
    if (World_GetTimedEffectExpiry(36) > nowSeconds) return 0;
  }
  return (S().optionWord3 & bits) ? 1 : 0;
}

void Assist_StopFight() { S().runFlags &= ~0x1u; }

// Toggles the bits and returns the flags from before: 0x5 flipped with 0x4 becomes 0x1 and the
// answer is 0x5.
std::uint32_t Assist_FlipSettingsBits(std::uint32_t bits) {
  const std::uint32_t before = S().runFlags;
  S().runFlags ^= bits;
  return before;
}

std::int32_t Assist_GetReviveDelay() { return S().reviveDelay; }

void Assist_OnResurrected() {
  g_run.nextSoldierRestoreTime = 0;
  g_run.nextSoldierRestore2Time = 0;
  g_run.pauseUntil = Plat_GetTicks() + 5000;
}

std::int32_t Assist_SendUseItemNoCooldown(std::int32_t item, std::int32_t slot, std::int32_t target, std::int32_t x,
                                          std::int32_t y) {
  MsgUseItem m{};
  m.item = static_cast<std::uint16_t>(item);
  // The item's eight uid bytes are sent as two halves. If the slot has no uid, both stay zero and
  // the request still goes out.
  if (const std::uint8_t* uid = World_GetItemUid(kContainerBag, slot)) {
    std::memcpy(&m.uidLow, uid, 4);
    std::memcpy(&m.uidHigh, uid + 4, 4);
  }
  m.slot = static_cast<std::uint32_t>(slot);
  m.target = static_cast<std::uint32_t>(target);
  m.x = static_cast<std::uint32_t>(x);
  m.y = static_cast<std::uint32_t>(y);
  return World_SendRequest(kMsgUseItem, &m, sizeof m, 0);
}

// Answers 1 whatever the request returned, and starts the cooldown that Assist_UseItemOn checks
// before the next use.
std::int32_t Assist_SendUseItem(std::int32_t item, std::int32_t slot, std::int32_t target, std::int32_t x,
                                std::int32_t y) {
  Assist_SendUseItemNoCooldown(item, slot, target, x, y);
  World_StartSkillCooldown();
  return 1;
}

// Answers 1 when the use was sent, 0 when it was queued, -1 when the item or target won't do, and
// -2 while the cooldown runs. Callers must not take 0 for a failure.
std::int32_t Assist_UseItemOn(std::int32_t item, std::int32_t targetId, std::int32_t x, std::int32_t y) {
  if (Tbl_GetItemRecord(item) == nullptr) return -1;
  if (!World_IsSkillCooldownOver()) return -2;
  if (World_CanEquipItem(item) == 0) return -1;
  World_QueueItemUse(0, 0, 0, 0);
  const std::int32_t slot = World_FindCarriedItem(kContainerBag, item);
  if (slot < 0) return -1;
  const ItemRecord* record = Tbl_GetItemRecord(item);
  // A plain item is used on the player at the player's own position; the target and coordinates
  // passed in are ignored.
  if (!Win_Bag_ItemNeedsTarget(item) && !ItemHasUseEffect(*record))
    return Assist_SendUseItem(item, slot, World_GetPlayerCharId(), World_GetPlayerX(), World_GetPlayerY());
  // An item with an effect of its own (a cure) waits for the idle frame and goes to its target.
  // An item used through target selection casts its magic: the magic must exist, and a magic
  // aimed at a character needs that character present and open to the magic's action.
  if (Win_Bag_ItemNeedsTarget(item)) {
    const MagicRecord* magic = Tbl_GetMagicRecord(record->useMagicId);
    if (magic == nullptr) return -1;
    if (magic->targetSelectType == 1) {
      // The player's own object is taken directly, while other characters are looked up by id. A
      // target that Assist_EvalTargetWithSkill rates 0 is refused before anything is queued.
      SceneObject* target = targetId == World_GetPlayerCharId() ? OwnObject() : World_FindCharacterObject(targetId);
      if (target == nullptr || Assist_EvalTargetWithSkill(Obj_GetHandle(target), magic->code) == 0) return -1;
    }
  }
  // The use waits for the own character's idle frame.
  g_run.queuedTarget = static_cast<std::uint32_t>(targetId);
  // There is one queue place, so a second use before the idle frame replaces the first. A nonzero
  // queuedItem marks the place as taken.
  g_run.queuedSlot = slot;
  g_run.queuedItem = static_cast<std::uint16_t>(item);
  g_run.queuedX = x;
  g_run.queuedY = y;
  return 0;
}

void Assist_RunQueuedSkill() {
  if (g_run.queuedItem == 0) return;
  SceneObject* own = OwnObject();
  // Keeps the use queued while the current action has more than one count left or state flag 0x400
  // is set; a later call tries again.
  if (own != nullptr && (World_GetActionCountdown(own) > 1 || (own->stateFlags & 0x400u))) return;
  Assist_SendUseItem(g_run.queuedItem, g_run.queuedSlot, static_cast<std::int32_t>(g_run.queuedTarget),
                     g_run.queuedX, g_run.queuedY);
  g_run.queuedItem = 0;
}

void Assist_NotePendingQuery(std::int32_t asker, std::int32_t kind) {
  g_run.pendingQueryAsker = static_cast<std::uint32_t>(asker);
  g_run.pendingQueryKind = kind;
}

void Assist_AnswerPendingQuery(std::int32_t kind) {
  if (g_run.pendingQueryAsker == 0) return;
  // With this option on, the asker must be present with a known name. Otherwise the query stays
  // pending and the next upkeep step tries again.
  if (S().optionWord3 & 0x800000u) {
    SceneObject* o = World_FindCharacterObject(static_cast<std::int32_t>(g_run.pendingQueryAsker));
    const WorldCharacter* r = o != nullptr ? World_GetCharacterInfo(o) : nullptr;
    if (r == nullptr || r->name[0] == '\0') return;
  }
  // The report goes out only when the player has no party and the kind matches, where 2 matches
  // any kind. With kind 1 and a pending kind 0 nothing is sent, yet the query bar still closes and
  // the query is forgotten.
  if (Assist_GetPartyCount() == 0 && (kind == 2 || kind == g_run.pendingQueryKind)) {
    MsgPlayerStateReport m{static_cast<std::uint32_t>(World_GetPlayerCharId()), g_run.pendingQueryAsker, 0};
    World_SendRequest(kMsgPlayerStateReport, &m, sizeof m, 2);
  }
  Dlg_CloseQueryBar(kQueryBarSlot);
  g_run.pendingQueryAsker = 0;
  g_run.pendingQueryKind = -1;
}

void Assist_SwitchLine() {
  AssistSettings& s = S();
  const std::uint32_t now = Plat_GetTicks();
  const std::int32_t line = Login_GetLine();
  if (g_run.lineSwitchTime == 0) g_run.lineSwitchTime = now + 3000;
  if (After(now, g_run.lineSwitchTime) && !(s.optionWord & 0x400000u) && !(s.optionWord & 0x80u) &&
      s.wantedLine > 0 && s.wantedLine < 10 && s.wantedLine != line && (s.optionWord & 0x20000u)) {
    s.reconnectLine = s.wantedLine;
    SwitchTo(s.wantedLine, "執行切換分流到%d", now);
    return;
  }
  const GameState* g = State_GetGameState();
  if (g == nullptr) return;
  // Slot 0 of the party list is read as the leader's map and line, while partySwitch is compared
  // with the player's id to see whether the player leads.
  const std::int32_t leaderScene = static_cast<std::int32_t>(g->partyMaps[0]);
  const std::int32_t leaderLine = World_GetPartyMemberLine(0);
  const bool isLeader = g->partySwitch == World_GetPlayerCharId();
  // Following the leader across lines depends on automatic reconnection, so a member without bit
  // 0x20000 gets a message instead of a logout.
  if ((s.optionWord & 0x400000u) && g->partySwitch != 0 && leaderScene > 0 && !(s.optionWord & 0x20000u)) {
    if (!isLeader) {
      Say("請先設置好自動重連功能！");
      return;
    }
  }
  if (!After(now, g_run.lineSwitchTime) || leaderLine < 1 || leaderLine > 10 || leaderScene < 1 ||
      leaderScene > 4000 || line <= 0)
    return;
  if (isLeader || leaderLine == line || !(s.optionWord & 0x400000u)) return;
  s.wantedLine = leaderLine;
  SwitchTo(leaderLine, "跟隨隊長執行切換分流到%d", now);
}

void Assist_Logout() {
  // Outside the world scene there is nothing to log out from, so no request is sent. Inside it,
  // the logout message goes out before the change to scene 0.
  if (World_IsInWorldScene() == 0) return;
  const std::uint32_t id = static_cast<std::uint32_t>(World_GetPlayerCharId());
  World_SendRequest(kMsgLogout, &id, sizeof id, 0);
  World_RequestScene(0, 0);
}

void Assist_RequestRevive() {
  // An open resurrection menu is the sign that a revive can be asked for; without it the call does
  // nothing.
  if (Menu_Get(MenuId_Resurrection) == nullptr) return;
  const std::uint32_t id = static_cast<std::uint32_t>(World_GetPlayerId());
  World_SendRequest(kMsgResurrectRequest, &id, sizeof id, 2);
}

void Assist_SetWindowTitle() {
  const char* name = World_GetPlayerName();
  char title[160];
  const std::string account(Login_AccountText, strnlen(Login_AccountText, sizeof Login_AccountText));
  Text_FormatSafe(title, sizeof title, os::Big5("%s->分流:%d->帳號:%s").c_str(),
                  {name != nullptr ? name : "", Login_GetLine(), account.c_str()});
  Plat_SetWindowTitle(title);
}

void Assist_TrimWorkingSet() {
  // Linux keeps no per-process working set to empty: the kernel pages out as it needs.
}

std::int32_t Assist_GetPartyCount() {
  const GameState* g = State_GetGameState();
  // partySwitch 0 means no party, so ids left in the slots aren't counted.
  if (g == nullptr || g->partySwitch == 0) return 0;
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < 10; ++i)
    if (PartySlotId(i) != 0) ++n;
  return n;
}

std::int32_t Assist_IsPartyMemberName(const char* name) {
  if (name == nullptr) return 0;
  for (std::int32_t i = 0; i < Assist_Tick(); ++i) {
    const std::uint8_t* p = PartySlot(i);
    if (p == nullptr) break;
    const char* slotName = reinterpret_cast<const char*>(p + 4);
    if (std::string(slotName, strnlen(slotName, 19)) == name) return 1;
  }
  return 0;
}

// n counts occupied slots from 1, not slot indexes. With members in slots 0, 2 and 5, n = 2 gives
// the member in slot 2 and n = 4 gives 0.
ObjectHandle Assist_GetPartyMemberHandle(std::int32_t n) {
  if (n < 1 || n > 10 || Assist_GetPartyCount() == 0) return 0;
  std::int32_t seen = 0;
  for (std::int32_t i = 0; i < 10; ++i) {
    const std::uint32_t id = PartySlotId(i);
    if (id != 0 && ++seen == n) return World_FindCharacterHandle(static_cast<std::int32_t>(id));
  }
  return 0;
}

void Assist_SendHuntPointReport() {
  AssistSettings& s = S();
  // The bit is cleared before sending, so one request for a report leads to one message.
  s.optionWord3 &= ~0x20000000u;
  MsgAssistHuntPoint m{};
  // The point is sent only while sharing is on and the fight bit is set. Otherwise the zeroed
  // record goes out, with on = 0.
  if ((s.optionWord & 0x20000000u) && (s.runFlags & 0x1u)) m = MsgAssistHuntPoint{1, s.huntMapId, s.huntX, s.huntY};
  World_SendRequestSerial(Net_NextSerial(), kMsgAssistHuntPoint, &m, sizeof m, 0);
}

// Drops what refers to particular characters or items: the pending query, the targets, the queued
// use and the lists gathered on the way. Settings and clocks stay, so the steps keep their pace.
void Assist_ResetState() {
  g_run.pendingQueryAsker = 0;
  g_run.pendingQueryKind = -1;
  g_run.lockedTarget = 0;
  g_run.lastAttacker = 0;
  g_run.lastAttackerId = 0;
  g_run.queuedItem = 0;
  g_run.contestedTargets.clear();
  g_run.bossSightings.clear();
  g_run.deadPlayers.clear();
  g_run.inviteTimes.clear();
}
