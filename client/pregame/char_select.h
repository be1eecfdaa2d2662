#pragma once
// Character select and the entry into the world: the window that follows a successful login,
// showing the account's three character slots, letting the player pick one, delete a character
// or cancel a pending deletion, open character creation, the second-password boxes or the
// portrait frame, go back to the login window, or enter the world.
//
// Entering runs a fixed chain of polled requests (2028, 2241, 2022, 2023, 2024, 2026, [2117],
// 2042 to the login server; 3001 and 3002 to the game server) that fills the game state with the
// character's records, moves the session to the game server named by 2043, and ends with a scene
// request for the character's map. Each reply slot times out after 30 seconds (90 for 4002).
//
// The window keeps one life-state word: 0..4 are the window life, higher values the steps of
// its dialogue (`CharSelStep`). The slots are the pre-game session data of the client shell
// (`CharSel_GetSlot`, pregame_session.h), filled by the login before `CharSel_ShowSelectWindow` runs.
// Only one character-select window exists at a time. Main thread only.

#include <cstdint>

#include "client/pregame/pregame_session.h"
#include "engine/objects/scene_object.h"

inline constexpr int kCharRecordBytes = pregame::kCharacterRecordBytes;

// Record offsets the screens read or write.
namespace charrec {
inline constexpr int kHpPercent = 6, kMpPercent = 7, kId = 8, kName = 41, kNameBytes = 15;
inline constexpr int kFigure = 56, kSelectByte = 60, kPortraitStamp = 110;
inline constexpr int kHp = 1634, kMp = 1638, kHpMax = 1642, kMpMax = 1646, kExp = 1654;
inline constexpr int kSkillBar = 1664, kSkillFill = 1666, kDeleteSeconds = 1668, kLevel = 1676, kJob = 1678;
inline constexpr int kStage = 1699, kFlags = 1856, kJobVariant = 6327;
inline constexpr int kArmyValue = 5267, kPartnerValue = 6173;
inline constexpr int kAttributes[6] = {1884, 1886, 1892, 1888, 1890, 1894};  // drawn in this order
inline constexpr std::uint32_t kFlaggedForDeletion = 1u << 26;
}  // namespace charrec

// Steps above the window life.
enum CharSelStep : std::int32_t {
  CharSel_SlideIn = 0, CharSel_Rest = 1, CharSel_Input = 2, CharSel_SlideOut = 3, CharSel_Destroy = 4,
  CharSel_DeleteConfirm = 11, CharSel_DeleteSecPass = 12, CharSel_DeleteWait = 13, CharSel_BoxWait = 14,
  CharSel_TimedOut = 15, CharSel_BackToLogin = 16, CharSel_PortraitOpen = 17, CharSel_CreateFade = 19,
  CharSel_WaitRecord = 20, CharSel_WaitSkills = 21, CharSel_WaitBag = 22, CharSel_WaitStore = 23,
  CharSel_WaitMissions = 25, CharSel_WaitExtra = 26, CharSel_WaitAddress = 27, CharSel_WaitGameServer = 28,
  CharSel_InWorld = 29, CharSel_WaitGameLogin = 30, CharSel_WaitCheckUid = 31, CharSel_EnterMap = 32,
  CharSel_Refused = 33, CharSel_HandshakeTimedOut = 34, CharSel_LeaveToLogin = 35, CharSel_RestoreWait = 36,
  CharSel_NoticeWait = 37, CharSel_SecPassEnter = 38, CharSel_Enter = 39, CharSel_Create = 41,
  CharSel_SecPassCreate = 42, CharSel_SecPassDelete = 43, CharSel_DeleteSend = 44, CharSel_Quit = 47,
  CharSel_ClassicWait = 48, CharSel_WaitState = 49,
};

// Button ids (the pressed word).
enum : std::int32_t {
  CharSelButton_Enter = 11, CharSelButton_Create = 12, CharSelButton_Delete = 13, CharSelButton_Back = 14,
  CharSelButton_Restore = 15, CharSelButton_SecPass = 16, CharSelButton_CustomFace0 = 21,
  CharSelButton_BuiltinFace0 = 24,
};

// Opens the window (input off) with the stretched background, the slots and the buttons; when
// the account has no second password it also shows the one-time notice. Null when no object
// could be made.
SceneObject* CharSel_ShowSelectWindow();
// The process callback (flags -1: the draw pass).
void CharSel_SelectWindowProc(SceneObject* window, std::int32_t flags);
void CharSel_RefreshSlots(SceneObject* window);
void CharSel_RefreshButtons(SceneObject* window);
void CharSel_RefreshSlotsAndButtons(SceneObject* window);
void CharSel_DrawSlotPanel(SceneObject* window, std::int32_t slot, std::int32_t x, std::int32_t y);
void CharSel_SlotFigureProc(SceneObject* object, std::int32_t flags);
void CharSel_DeleteCountdownProc(SceneObject* object, std::int32_t flags);
void CharSel_BottomButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
void CharSel_SlotButtonCallback(SceneObject* button, std::int32_t event, std::int32_t id);
// The selected slot's character id and record (0 / null when no slot is selected).
std::uint32_t CharSel_GetSelectedCharId();
std::uint8_t* CharSel_GetSelectedRecord();
// The portrait frame (opened by buttons 21..23) reports here that it has closed.
void CharSel_OnPortraitFrameClosed(SceneObject* owner);

// The announcement (kept by the world scene, client/world/announcement.cpp): `entry` is a
// remembered announcement (88-byte text, u16, u8; null ignored); the clear empties it, its
// edit copy's text and its line table.
void Win_Announcement_SetText(const void* entry);
void Win_Announcement_ClearText();
// The announcement buffer as last set (91 bytes).
const std::uint8_t* Win_Announcement_GetBuffer();

// The open window, null when none.
SceneObject* CharSel_GetWindow();
// Its step (life-state word); -1 when no window is open.
std::int32_t CharSel_GetStep();
// Presses a button of the window as a click does (the window acts on it on its next update).
void CharSel_Press(std::int32_t id);
// The remaining text of the deletion countdown of a slot's record ("" when not flagged): the
// text id (20464 days, 20465 hours, 20467 minutes) and the whole count.
void CharSel_DeletionCountdown(const std::uint8_t* record, std::int32_t* textId, std::int32_t* count);
// The experience percentage times 100 (0 when the needed experience is 0) and a bar's percent of
// part over whole (0 when whole is 0, at most 100).
std::int32_t CharSel_ExpPercent100(const std::uint8_t* record);
std::int32_t CharSel_BarPercent(std::int64_t part, std::int64_t whole);
// Whether a button id is enabled by the last refresh; seconds left of the delete confirmation.
std::int32_t CharSel_IsButtonEnabled(std::int32_t id);
std::int32_t CharSel_GetDeleteSecondsLeft();
// The text id of the message box the window opened last (0 none).
std::int32_t CharSel_GetLastBoxText();
// Test support: forget the run-wide values (classic-mode accepted, auto-action timer) and any
// window state.
void CharSel_ResetForTest();
