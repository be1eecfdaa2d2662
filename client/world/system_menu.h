#pragma once
// The system menu (menu 10), opened from the status bar's system button: a board with a system
// page (back to the login screen, leave the game, leave a temporary stage, help and the launchers
// of a few windows, the running timed effects) and an options page.
//
// Logging out and leaving a temporary stage are request/reply exchanges: the page sends the
// request with a fresh serial, arms the reply slot, marks the client busy (state bits 0x80100000,
// connection-loss warning off) and hands the reply to a short-lived invisible waiter object that
// changes the scene once the server agrees. A refusal comes as the server's flagged system notice
// (4087), which clears the busy bits; the page then takes input again. Main thread only.

#include <cstddef>
#include <cstdint>

#include "client/world/game_state_access.h"
#include <ctime>

struct SceneObject;

namespace system_menu {
// The options page's resolution drop-down and its first row (rows 1000 + k).
inline constexpr std::int32_t kResolution = 999, kResolutionRow = 1000;
// Controls of the board.
inline constexpr std::int32_t kClose = 4, kSystemTab = 11, kOptionsTab = 12;
// Controls of the system page.
inline constexpr std::int32_t kLeaveStage = 21, kToLogin = 22, kQuitGame = 23, kHelp = 24, kLaunch19 = 25,
                              kLaunch46 = 26, kAnnouncement = 27, kAssistant = 28, kLaunch96 = 20, kEventTimes = 30;
// Control of the event-time page.
inline constexpr std::int32_t kEventBack = 3;
// The board's place before the registry centres it.
inline constexpr std::int32_t kBoardX = 45, kBoardY = 45;
// The system page's first button and the pitch of the column.
inline constexpr std::int32_t kButtonX = 154, kButtonY = 105, kButtonPitch = 45;
// Request and reply codes.
inline constexpr std::int32_t kLogoutCode = 3004, kLogoutReply = 4003;
inline constexpr std::int32_t kStageLeaveCode = 3077, kStageLeaveReply = 4077;
inline constexpr std::int32_t kStageLeaveReplyBytes = 40;
inline constexpr std::int32_t kPlayerOptionCode = 3080;
// Seconds a waiter polls its reply before it starts over.
inline constexpr std::int32_t kReplySeconds = 30;
// The busy bits of a pending request.
inline constexpr std::uint32_t kPendingBits = 0x80100000u;
// The page's own states while a request is pending (the board stays without input).
inline constexpr std::int32_t kStateSent = 999, kStateWaitRefusal = 998;

enum class Page : std::int32_t { System = 0, Options = 1, EventTimes = 2 };
enum class Waiter : std::int32_t { Quit = 0, Login = 1, StageLeave = 2 };
}  // namespace system_menu

// Open and close functions of menu 10 (the registry hands them the board).
SceneObject* Win_System_Open();
void Win_System_Close(void* board);
// Gives the registry menu 10's functions (the status bar's registration calls it).
void Win_System_Register();

// Sends the logout request (3004 with the own character id) and the stage-leave request (3077)
// with a fresh serial, armed reply slot and busy bits; the serial used.
std::uint32_t Win_System_SendLogout();
std::uint32_t Win_System_SendStageLeave();
// The waiter objects' processes, and the waiter of a kind made for the pending request (null
// when the pool is full).
void Win_System_WaitQuit(SceneObject* waiter, std::int32_t flags);
void Win_System_WaitLogin(SceneObject* waiter, std::int32_t flags);
void Win_System_WaitStageLeave(SceneObject* waiter, std::int32_t flags);
SceneObject* Win_System_CreateWaiter(system_menu::Waiter kind);

// The end-time suffix of a row of the event-time page: text `textId1` (the caption), then
// "%s:%02d/%02d %02d:%02d" with text `textId2` and the local month, day, hour and minute of
// `endTime` (seconds since 1970). `out` always ends in a zero.
void Win_System_FormatEndTime(char* out, std::size_t size, std::int32_t textId1, std::int32_t textId2,
                              std::time_t endTime);

// The options page's services: the player option word kept by the server (the own record's
// option bits) and its toggle, sent as 3080 (u16, the new word); the font variant of size
// classes 0 and 1 (1 when it changed, the fonts reloaded).
void Hud_TogglePlayerOptionFlags(std::uint16_t mask);
// The player's second option word: mask 127 sets it to 0 while bit 0x10 of the player option
// word is set and to 127 otherwise; any other mask is XORed in. Stored and sent as 3309 (u16).
void Hud_TogglePlayerToggleBits(std::int32_t mask);

// The options page: the volume bars' positions applied (music and effect volume = position x 5,
// the effect change confirmed with a sound), its draw pass, the font buttons (the current
// variant's disabled) and a font choice; the resolution rows' callback.
void Win_System_ApplyVolumes(SceneObject* board);
void Win_System_DrawOptionsPage(SceneObject* board);
void Win_System_UpdateFontButtons(SceneObject* board);
void Win_System_SelectFont(std::int32_t variant, SceneObject* board);
void Win_System_OnDisplayModeRow(SceneObject* row, std::int32_t event, std::int32_t id);
// A volume bar's position on the open board (0 music, 1 effect); -1 without a board.
std::int32_t Win_System_GetVolumePosition(std::int32_t which);

// The text of row `row` (0..12) of the event-time page at `now` (seconds since 1970): the
// caption and the end time, or the stage-entry row with its remaining duration; false when
// the row is not listed (no end time, or one already past).
bool Win_System_EventRowText(std::int32_t row, std::int64_t now, char* out, std::size_t size);
std::int32_t Win_System_SetFontVariant(std::int32_t variant);

// What the open board shows (tests and the UI probe): the page, the pending state (0, 999 or
// 998) and the screen rectangle of one of its controls (false when it has none shown).
system_menu::Page Win_System_GetPage();
std::int32_t Win_System_GetPendingState();
bool Win_System_ControlRect(std::int32_t id, std::int32_t* x, std::int32_t* y, std::int32_t* width,
                            std::int32_t* height);
