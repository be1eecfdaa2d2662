#pragma once
// The eight gates: five gate kinds, each a ring of eight gates raised from level 1 to 20 (-1
// while a gate is not opened), opened with an opening item and upgraded with materials, money
// and merit, and the stage time list of the system menu.
//   - menu 100 (`Win_EightPiece100_Open`): the ring of the current kind, opening a gate with the
//     item of picker 1000, switching kinds, the remaining time of the gate state;
//   - menu 101 (`Win_EightPiece101_Open`): one gate's levels, bonuses, success rate and upgrade
//     with the materials of pickers 1100 (list B), 1200 (list C) and 1300 (list D or E);
//   - menu 96 (`Win_EightGates_Open`): the stages with a time each, asked from the server.
// The gate levels and the gate state live in client/world/eight_gates_state.h; money and merit
// in the own character. The handlers of 3291, 3297, 3299 and 3300 update them whether or not a
// window is open, and the windows redraw from them every frame. Main thread only.

#include <array>
#include <cstdint>
#include <string>

#include "client/net/message.h"

inline constexpr std::int32_t kMenuStageTimes = 96, kMenuEightGatesSet = 100, kMenuEightGatesSetB = 101;
inline constexpr std::int32_t kStageTimeEntries = 50;
inline constexpr std::int32_t kMsgStageTimeRequest = 3290, kMsgStageTimeList = 3291, kMsgEightGatesPick = 3296,
                              kMsgEightGatesState = 3297, kMsgEightGatesUpgrade = 3298,
                              kMsgEightGatesResult = 3299, kMsgEightGatesTimer = 3300, kMsgUseSpecialItem = 3301;

struct StageTimeEntry {
  std::uint32_t stage = 0;  // 0 = empty
  std::uint32_t seconds = 0;
};

// The pickers' item lists (a list ends before -1; item 0 stands for no item).
enum EightGatesList : std::int32_t { kGateListA, kGateListB, kGateListC, kGateListD, kGateListE, kGateLists };
inline constexpr std::int32_t kGateListLength = 6;
// The items of a list, -1 past its end.
const std::array<std::int32_t, kGateListLength>& Win_EightGates_List(std::int32_t list);

struct EightGatesUiState {
  std::int32_t kind = 1;          // current gate kind 1..5
  std::int32_t chosenGate = 0;    // gate chosen on menu 100, 1..8 (0 none)
  std::int32_t selected = -1;     // selected gate index 0..7 (-1 none)
  // Chosen option index and item code per picker: 1000 (A), 1100 (B), 1200 (C), 1300 (D or E).
  std::int32_t option[4] = {};
  std::int32_t item[4] = {};
  std::int64_t lastUpgrade = -1;  // wall-clock second of the last upgrade request
  StageTimeEntry stages[kStageTimeEntries] = {};
};
EightGatesUiState& Win_EightGates_State();
// Back to a fresh run (the pickers on their first options).
void Win_EightGates_ResetState();
// Every picker back on its first option (a gate was chosen, the window opened).
void Win_EightGates_ResetPickers();
// Chooses option `index` of picker 0..3 (1000, 1100, 1200, 1300); the item follows the list
// the picker shows now (1300: D below level 10, E from 10). False for an index past the list.
bool Win_EightGates_Choose(std::int32_t picker, std::int32_t index);

// The gate's level as a signed value; -1 for a gate outside 0..7 or a kind outside 1..5.
std::int32_t Win_EightGates_GateLevel(std::int32_t kind, std::int32_t gate);
// 0 while any gate of the kind is below 10; else 3 when all are 20 or more, 2 when all are above
// 14, else 1.
std::int32_t Win_EightGates_Tier(std::int32_t kind);
// All eight gates of the kind are above 14.
bool Win_EightGates_KindComplete(std::int32_t kind);
// The rate menu 101 shows for a gate at level L: the table's rate capped at 100, plus 10 with a
// list-B item chosen.
std::int32_t Win_EightGates_ShownRate(std::int32_t level, bool bonusChosen);

// ---- requests ----
std::array<std::uint8_t, 4> Win_EightGates_EncodeStageTimeRequest(std::uint32_t playerId);
std::array<std::uint8_t, 10> Win_EightGates_EncodePick(std::int32_t kind, std::int32_t gate, std::int32_t slotPlusOne);
struct EightGatesUpgrade {
  std::int32_t kind = 0, gate = 0, level = 0, mainSlot = 0, bonusSlot = 0, extraSlot = 0;  // slots + 1
};
std::array<std::uint8_t, 22> Win_EightGates_EncodeUpgrade(const EightGatesUpgrade& u);
std::array<std::uint8_t, 2> Win_EightGates_EncodeUseSpecialItem();
// Button 1 of menu 100: opens the first closed gate of the current kind with the list-A item.
void Win_EightGates_RequestOpen();
// Button 14 of menu 101: upgrades the selected gate (at most one request per wall-clock second).
void Win_EightGates_RequestUpgrade();
// The wall clock of that rule (seconds; std::time by default); null restores it. Tests step it.
using EightGatesClock = std::int64_t (*)();
void Win_EightGates_SetClock(EightGatesClock clock);
// Button 16 of menu 100: the next kind, refused (text 5000407) at kind 5 or while the current
// kind is not complete and gate 0 of the next kind is not opened. Button 15: the previous kind.
void Win_EightGates_NextKind();
void Win_EightGates_PreviousKind();

// ---- handlers (registered at boot) ----
int Win_StageTimes_OnData(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_EightGates_OnState(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_EightGates_OnResult(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_EightGates_OnTimer(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// ---- windows ----
void* Win_EightPiece100_Open(void* argument = nullptr);
void* Win_EightPiece101_Open(void* argument = nullptr);
void* Win_EightGates_Open(void* argument = nullptr);
void Win_EightGates_RegisterWindows();

// The set tip of a kind (button 12 of menu 100): text 5000400, then for each of the kind's three
// set records (codes 3 x (kind - 1) + 1 .. + 3) that exists, after a '#', its level line (5000401),
// its experience line (5000402) when new_exp is not 0 and its bonus lines.
std::string Win_EightGates_SetTooltip(std::int32_t kind);
