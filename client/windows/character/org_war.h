#pragma once
// The organisation windows of the NPCs of organisations and organisation wars:
//
//   - the organisation choice window (menu 64, the second page of the organisation bar, menu 63):
//     the roles the player's home city offers (its `SoulSetRecord`), what each asks and how many
//     players took it, and the choice request 3181. The taken counts live in the one
//     `OrgChoiceList` block at the start of the game state (`World_GetStateWords`), which the
//     role board (menu 60) reads too; 4155 fills it, 4156 gives the bar its input back.
//   - the organisation war windows (menus 65 to 71) on one module record (`OrgWarBoard`): put up
//     an offer for a war slot (65, 3228), wait for an answer (66, 3229-3231), answer an offer (67,
//     3232, 3233), wait for the reply (68, 3234), back a side with money (69, 3235), the rules
//     (70) and the last ten results (71). 4168, 4169, 4170 and 4172 fill the record; the state
//     codes of 4171 move the player between the windows.
//
// Received payloads are checked before use: 4168, 4169, 4170 and 4172 are taken only at their
// exact lengths and 4171 only with its 4-byte code (anything else leaves a log line and the old
// data); 4155 reads no entry past its payload and keeps at most 80. Army names are read within
// their 15-byte fields. The module data lives for the whole client run. Main thread only.

#include <cstdint>

#include "client/net/message.h"
#include "client/tables/game_state.h"
#include "client/windows/trade/org_bar.h"  // MenuId_OrgNpcBar, MenuId_OrgChoice

inline constexpr std::int32_t MenuId_OrgWar65 = 65,
                              MenuId_OrgWar66 = 66, MenuId_OrgWar67 = 67, MenuId_OrgWar68 = 68,
                              MenuId_OrgWarMenu = 69, MenuId_OrgWar70 = 70, MenuId_OrgWar71 = 71;

inline constexpr std::uint16_t kMsgOrgChoice = 3181, kMsgOrgWarRequestA = 3228, kMsgOrgWarCommandA = 3229,
                               kMsgOrgWarCommandB = 3230, kMsgOrgWarCommandC = 3231, kMsgOrgWarSelect = 3232,
                               kMsgOrgWarRequestB = 3233, kMsgOrgWarCommandD = 3234, kMsgOrgWarRequestC = 3235;
inline constexpr std::uint16_t kMsgOrgChoiceList = 4155, kMsgOrgChoiceRefresh = 4156, kMsgOrgWarList = 4168,
                               kMsgOrgWarInfo = 4169, kMsgOrgWarRecord = 4170, kMsgOrgWarState = 4171,
                               kMsgOrgWarTable = 4172;

#pragma pack(push, 1)
struct OrgWarSide {
  std::uint32_t leaderId;   // 0: the side is empty
  char armyName[15];
  std::uint32_t amount;
  CarriedItem item;         // all zero when none
};
static_assert(sizeof(OrgWarSide) == 161);

struct OrgWarSlotSide {
  OrgWarSide side;
  std::uint32_t backers;       // against the limit 100
  std::uint32_t figure;
  std::uint32_t reserved;
  std::uint32_t backingTotal;  // against the limit 1,000,000
};
static_assert(sizeof(OrgWarSlotSide) == 177);

struct OrgWarSlot {
  std::uint32_t time;  // 0: no war in this slot
  std::uint16_t number;
  OrgWarSlotSide sideA, sideB;
};
static_assert(sizeof(OrgWarSlot) == 360);

struct OrgWarRecordEntry {
  std::uint16_t number;
  OrgWarSide side;
};
static_assert(sizeof(OrgWarRecordEntry) == 163);

struct OrgWarHistoryEntry {
  std::uint32_t time;
  char armyNameA[15];
  char armyNameB[15];
  std::uint8_t result;  // 1 side A won, 2 side B won, 0 even
};
static_assert(sizeof(OrgWarHistoryEntry) == 35);

struct MsgOrgWarRequestABody {
  std::uint32_t time;
  std::uint16_t count;
  OrgWarSide offer;
};
static_assert(sizeof(MsgOrgWarRequestABody) == 167);

struct MsgOrgWarRequestBBody {
  std::uint32_t time;
  std::uint32_t leaderId;
  OrgWarSide offer;
};
static_assert(sizeof(MsgOrgWarRequestBBody) == 169);

struct MsgOrgWarRequestCBody {
  std::uint32_t time, leaderId, amount;
};
static_assert(sizeof(MsgOrgWarRequestCBody) == 12);
#pragma pack(pop)

inline constexpr std::int32_t kOrgWarListBytes = 4 * 360, kOrgWarRecordBytes = 4 + 10 * 163,
                              kOrgWarTableBytes = 10 * 35;
inline constexpr std::uint32_t kOrgWarAmountCap = 200000000, kOrgWarAmountReserve = 10000,
                               kOrgWarBackingCap = 1000000, kOrgWarBackersCap = 100;

struct OrgWarBoard {
  OrgWarSlot slots[4] = {};  // entry 0 the current war, 1..3 slots 0..2
  OrgWarSide info = {};
  OrgWarRecordEntry records[10] = {};
  OrgWarHistoryEntry history[10] = {};
  char countText[3] = "1";
  char amountText[10] = "0";
  std::int32_t selectedSlot = -1;     // 0..2
  std::int32_t selectedBagSlot = -1;  // 0..199
  std::int32_t selectedCell = -1;     // window 69: side cell 0..5; window 67: record 0..9
};

// The one module record of the seven war windows.
OrgWarBoard& Win_OrgPvp_Board();
// Back to the state at start (tests).
void Win_OrgPvp_ResetBoard();
// Slot r (0..2) is entry r + 1 of `slots`; null outside.
OrgWarSlot* Win_OrgPvp_Slot(std::int32_t slot);
// Whether both sides of slot 0..2 are empty (false outside 0..2).
bool Win_OrgPvp_IsSlotFree(std::int32_t slot);
// The side of window 69's cell 0..5 (slot cell / 2, side A for even cells); null outside.
OrgWarSlotSide* Win_OrgPvp_CellSide(std::int32_t cell);

// ---- requests: each answers true when it sent; false leaves the window to take input again ----
bool Win_OrgPvp65_SendRequestA();
bool Win_OrgPvp67_SendRequestB();
// Always leaves the window usable (true when it sent).
bool Win_OrgPvpMenu_SendRequestC();
bool Win_OrgPvp66_SendCommandC();
bool Win_OrgPvp66_SendCommandB();
void Win_OrgPvp66_Leave();
void Win_OrgPvp68_Leave();
// The pledge picker's click on bag slot `slot`: the checks of an item put up; true when it
// became the pledge.
bool Win_OrgPvp_PickPledge(std::int32_t slot);
// Window 67's click on slot r: selects a free slot with a time and sends 3232 with it.
void Win_OrgPvp_ClickSlot(std::int32_t slot, bool select67);

// ---- messages ----
int Win_OrgPvp_OnList(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_OrgPvp_OnInfo(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_OrgPvp_OnRecords(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_OrgPvp_OnState(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_OrgPvp_OnTable(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_OrgWar_OnChoiceList(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_OrgWar_OnChoiceRefresh(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// ---- windows ----
void* Win_OrgChoice_Open(void* argument);
void* Win_OrgPvp65_Open(void* argument);
void* Win_OrgPvp66_Open(void* argument);
void* Win_OrgPvp67_Open(void* argument);
void* Win_OrgPvp68_Open(void* argument);
void* Win_OrgPvpMenu_Open(void* argument);
void* Win_OrgPvp70_Open(void* argument);
void* Win_OrgPvp71_Open(void* argument);
void Win_OrgWindows_Register();

// The war windows' switchable buttons and waiting: makes an open window take input again (the
// server's answer came), enables or disables its switchable action buttons.
void Win_OrgPvp_Release(std::int32_t menuId);
void Win_OrgPvp_EnableActions(std::int32_t menuId, bool on);
// Whether the window's switchable action buttons are enabled (false when it is not open).
bool Win_OrgPvp_ActionsEnabled(std::int32_t menuId);
// Whether the window takes input now (false when it is not open).
bool Win_OrgPvp_TakesInput(std::int32_t menuId);

// ---- organisation choice (menu 64) ----
// Whether the player's job may take role row 0..3 (group 1: rows 0 and 1, group 2: rows 2 and 3).
bool Win_OrgWar_IsRoleAllowed(std::int32_t row);
// The choice of the open window 64 with its selected row: the checks in order, then 3181.
// Answers the refusal's text id, 0 when it sent, -1 when nothing happened.
std::int32_t Win_OrgChoice_Choose();
// The open window 64's selected row, set code and list entry (-1, 0, -1 when closed).
std::int32_t Win_OrgChoice_SelectedRow();
void Win_OrgChoice_SelectRow(std::int32_t row);
std::int32_t Win_OrgChoice_SetCode();
std::int32_t Win_OrgChoice_RowCount();
// The taken count of role `row` of the city entry `entry` of OrgChoiceList (0 outside).
std::int32_t Win_OrgChoice_Taken(std::int32_t entry, std::int32_t row);
