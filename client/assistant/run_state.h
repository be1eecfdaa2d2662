#pragma once
// The assistant's run state and its periodic step. Assist_Tick runs once per drawn frame from
// the own character's draw pass: the first tick of the process copies the auto-login entry's
// account into the settings, later ones drive the main step (the entry's automatic start, the
// fight and revive steps), the one-second upkeep (trade, stall, bag sorting, party invitations
// and answers) and the three-second line step (line switch, return to the login after a lost
// connection). Everything here runs on the client's game thread; times are Plat_GetTicks
// milliseconds, 0 meaning "not armed yet".

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "client/shell/name_table.h"
#include "engine/objects/object_pool.h"

// A boss the assistant saw: while in view its handle is set; once it died or left, the second
// of the system clock at which it is expected back and where it stood.
struct AssistBossSighting {
  std::int64_t respawnTime = 0;
  std::int32_t x = 0, y = 0;
  ObjectHandle handle = 0;
};

// Run-time memory of the assistant: never saved. Assist_ResetState clears only the pending
// query, the locked target, the last attacker and the queued item (and the maps of the target
// and revive Parts); every other field lives as long as the process.
struct AssistRuntime {
  std::uint32_t nextStepTime = 0;  // 0 only before the first tick of the process
  std::uint32_t nextUpkeepTime = 0;
  std::uint32_t nextLineStepTime = 0;
  std::uint32_t nextSoldierRestoreTime = 0;
  std::uint32_t nextSoldierRestore2Time = 0;
  std::uint32_t pauseUntil = 0;  // read by the first soldier restore
  std::uint32_t nextFightTime = 0;
  std::uint32_t lineSwitchTime = 0;
  std::uint32_t lastStallTime = 0;
  std::uint32_t lastSortTime = 0;
  // The queued item use (queuedItem 0 = none).
  std::uint16_t queuedItem = 0;
  std::int32_t queuedSlot = 0;
  std::uint32_t queuedTarget = 0;
  std::int32_t queuedX = 0, queuedY = 0;
  // The last party query (4060): asker 0 = none, kind -1 = none.
  std::uint32_t pendingQueryAsker = 0;
  std::int32_t pendingQueryKind = -1;
  std::uint32_t lockedTarget = 0;
  ObjectHandle lastAttacker = 0;
  std::int32_t lastAttackerId = 0;
  std::uint32_t bossCandidates[10] = {};
  char bossCandidateNames[10][15] = {};
  // Targets (combat.h): character id -> bit 0x1 attacked by another side, 0x4 by the player
  // while locked; bosses seen; fallen players (1 dead, 2 being revived or not to revive).
  std::map<std::int32_t, std::uint8_t> contestedTargets;
  std::map<std::int32_t, AssistBossSighting> bossSightings;
  std::map<std::int32_t, std::uint8_t> deadPlayers;
  // Native 725's watched targets (id -> 0); a character leaving the world leaves it too.
  std::map<std::int32_t, std::uint8_t> watchedTargets;
  // The hunting rectangle in pixels.
  std::int32_t areaMinX = 0, areaMaxX = 2000000, areaMinY = 0, areaMaxY = 2000000;
  ObjectHandle areaTarget = 0;
  std::uint16_t bossNamesChecksum = 0;
  CStringNameTable eliteWords;     // never targeted ("精銳")
  CStringNameTable bossNameWords;  // the settings' boss names
  // Movement: the stuck detector, the strip direction (1 right), the timers of the second
  // target search, the mark teleport and its soldier wait, the approach report.
  std::int32_t stuckCount = 0, lastStuckX = 0, huntDirection = 1;
  std::uint32_t retargetTime = 0, markTeleportTime = 0, soldierWaitFirst = 0, soldierWaitUntil = 0;
  std::int32_t approachedTarget = 0, approachCount = 0;
  std::uint32_t approachTime = 0;
  // Attack routines: the character blinked to last, the two slots of skill set 2 used on the
  // current target, and the revive attempts (character id -> tick).
  std::int32_t blinkTarget = 0;
  std::uint8_t skillSet2Used[2] = {};
  std::map<std::int32_t, std::uint32_t> reviveAttempts;
  // Supplies: a selling pass is under way (set when the bag falls to its reserve, cleared when a
  // walk reaches the last bag slot).
  std::int32_t sellPending = 0;
  // Soldiers: the ones stored into the bag by scripts or training (a record holds a soldier while
  // its card item is not 0), the earliest next soldier move, and the slot the first restore
  // starts its next search at.
  struct SoldierPurchase {
    char name[15] = {};
    std::uint16_t cardItem = 0;
    std::uint16_t level = 0;
    std::uint32_t strengthWhole = 0;
    std::uint16_t slotIndex = 0;
  };
  SoldierPurchase soldierPurchases[10] = {};
  std::uint32_t soldierMoveTime = 0;
  std::int32_t restoreIndex = 0;
  // Party invitations: character id -> the second of the system clock before which that
  // character is not invited again.
  std::map<std::int32_t, std::int64_t> inviteTimes;
  // The chat watch: the channel bits of the whispers (0x10000) and game-master whispers
  // (0x20000) seen, and 0x40000000 once a banner line came in; the last banner's words.
  std::uint32_t chatWatchFlags = 0;
  std::string lastBannerWords;
};

// The one run state (never null).
AssistRuntime& Assist_Runtime();
// Back to the state of a fresh process (test set-up only).
void Assist_ResetRuntimeForTest();

// The periodic step: 0 without the own character's scene object, 1 when a revive step acted,
// else the number of occupied party slots.
std::int32_t Assist_Tick();
// kind 1 / 2: skill set 1 / 2 in use; any other kind: the script-fight test (which clears the
// fight bit when the server script is off).
std::int32_t Assist_IsRunning(std::int32_t kind);
// 1 when the server script is on, the own flag word lacks 0x400 and the bits share one with
// runFlags / optionWord / optionWord2 / optionWord3 (the last with its buff-expiry conditions).
std::int32_t Assist_TestRunFlags(std::uint32_t bits);
std::int32_t Assist_IsOptionOn3(std::uint32_t bits);
void Assist_StopFight();
// The player was resurrected: the soldier restores wait five seconds.
void Assist_OnResurrected();
// Uses an item now, or queues it: -1 refused, -2 during the global cooldown, 0 queued, else the
// client's last item-use result.
std::int32_t Assist_UseItemOn(std::int32_t item, std::int32_t targetId, std::int32_t x, std::int32_t y);
// Sends the queued item use once nothing blocks it (the own idle state, every frame).
void Assist_RunQueuedSkill();
// Sends 3190 for a bag item, with or without starting the global cooldown.
std::int32_t Assist_SendUseItem(std::int32_t item, std::int32_t slot, std::int32_t target, std::int32_t x,
                                std::int32_t y);
std::int32_t Assist_SendUseItemNoCooldown(std::int32_t item, std::int32_t slot, std::int32_t target,
                                          std::int32_t x, std::int32_t y);
// The party query of message 4060 and its automatic answer (3055 {own id, asker, 0}).
void Assist_NotePendingQuery(std::int32_t asker, std::int32_t kind);
void Assist_AnswerPendingQuery(std::int32_t kind);
// The three-second line step: the own wanted line, or the leader's line.
void Assist_SwitchLine();
// In the world: sends 3004 and goes back to the start scene.
void Assist_Logout();
// While the resurrection window is open: sends 3020.
void Assist_RequestRevive();
// Party helpers on the game state's party block.
std::int32_t Assist_GetPartyCount();
std::int32_t Assist_IsPartyMemberName(const char* name);
ObjectHandle Assist_GetPartyMemberHandle(std::int32_t n);
// Sends 3293 with the recorded hunt point (zeros unless the report option and the fight are on).
void Assist_SendHuntPointReport();
// The party code words of a team-channel line (channel 2), and the automatic party invitation
// (3057 for up to eleven nearby players a call, each at most once a second).
void Assist_OnPartyChat(std::int32_t channel, const char* sender, const char* text);
// The chat watch: a whisper (channel 0x10000) or game-master whisper (0x20000) raises its bit
// of `chatWatchFlags`; other channels change nothing. A banner line raises 0x40000000 and keeps
// its words (at most kAssistBannerWordsMax bytes).
inline constexpr std::size_t kAssistBannerWordsMax = 255;
void Assist_WatchChannel(std::uint32_t channel, const char* sender, const char* text);
void Assist_WatchWords(const char* text);
void Assist_PurgeInviteTimes(std::int64_t now);
// Flips bits of runFlags (Alt+P's bit 0x1); answers the word before the flip.
std::uint32_t Assist_FlipSettingsBits(std::uint32_t bits);
// The revive delay in seconds (0 off) of the resurrection window's automatic town return.
std::int32_t Assist_GetReviveDelay();
