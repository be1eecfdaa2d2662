#pragma once
// The login window: the server list read from server.ini with its status probe and ping
// frame, the account and password boxes, and the login dialogue with the login server
// (connect, login request, the reply, the line choice, the character list and the three
// character records) up to the hand-over to character select; and the line pop-up.
//
// One login window per process. Its life-state word carries the window life (0 slide in,
// 1 input on, 2 input, 3 slide out, 4 destroy) and the login steps above it. Every request
// is answered through a reply slot that the window arms and polls once a frame. The account
// and password buffers are `Login_AccountText` and `Login_PasswordText`
// (pregame_session.h); the password is wiped once the records are fetched and whenever the
// window closes. Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// Life states of the login window the automatic login reacts to.
inline constexpr std::int32_t kLoginWaitingForInput = 2;
inline constexpr std::int32_t kLoginWaitingForLine = 18;
inline constexpr std::int32_t kLoginShowingMessage = 91;

// Every step of the login dialogue (life-state values above the window life).
enum LoginStep : std::int32_t {
  LoginStep_SlideIn = 0,
  LoginStep_Rest = 1,
  LoginStep_Input = 2,
  LoginStep_SlideOut = 3,
  LoginStep_Destroy = 4,
  LoginStep_SendLogin = 11,
  LoginStep_WaitLogin = 12,
  LoginStep_SendList = 13,
  LoginStep_WaitList = 14,
  LoginStep_NextRecord = 15,
  LoginStep_WaitRecord = 16,
  LoginStep_HandOver = 17,
  LoginStep_LineChoice = 18,
  LoginStep_WaitLine = 19,
  LoginStep_Failed = 90,
  LoginStep_WaitBox = 91,
  LoginStep_WaitConfirm = 111,
  LoginStep_Leaving = 999,
};

inline constexpr std::int32_t kServerListPageRows = 40;
inline constexpr std::int32_t kLinePopupMaxLines = 10;

// Builds the login window (reading server.ini) and registers it for the automatic login;
// null when no window object could be made.
SceneObject* Login_ShowLoginWindow();
void Login_LoginWindowProc(SceneObject* window, std::int32_t flags);
// Buttons 1 (log in), 2 (leave), 11 and 12 (pages): a click stores the id in the pressed word.
void Login_ButtonCallback2(SceneObject* element, std::int32_t event, std::int32_t id);
void Login_RememberBoxCallback(SceneObject* element, std::int32_t event, std::int32_t id);
// The key filter of both boxes: letters and digits only; Enter moves on or logs in.
std::int32_t Login_EditKeyCallback(SceneObject* element, std::int32_t editId, std::int32_t key);
void Login_ServerListCellCallback(SceneObject* cell, std::int32_t event, std::int32_t cellIndex);
void Login_ShowPingFrame(std::int32_t x, std::int32_t y, SceneObject* window);
void Login_DrawLoadLight(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t plane, std::int32_t value);

std::int32_t Login_GetWindowState(SceneObject* window);
void Login_SetWindowState(SceneObject* window, std::int32_t state);
// The login window, null when none is open.
SceneObject* Login_GetWindow();
// The window's open line pop-up, null when none.
SceneObject* Login_GetLinePopup(SceneObject* window);
// Writes the account and password edit buffers (each cut to the boxes' 20 characters).
void Login_SetAccountAndPassword(SceneObject* window, const char* account, const char* password);

// The server list as the window shows it.
std::int32_t Login_GetListRowCount();
std::int32_t Login_GetPage();
std::int32_t Login_GetListPosition();
// Row text (empty for a disabled row), and whether the row is disabled.
const char* Login_GetListRowText(std::int32_t row);
bool Login_IsListRowDisabled(std::int32_t row);

// The line pop-up (opened for an accepted login reply with two lines or more).
SceneObject* Login_ShowServerGroupPopup(SceneObject* loginWindow, const std::uint8_t* loginReply);
void Login_LinePopupProc(SceneObject* popup, std::int32_t flags);
void Login_LinePopupRowCallback(SceneObject* cell, std::int32_t event, std::int32_t row);
void Login_ButtonCallback(SceneObject* element, std::int32_t event, std::int32_t id);
std::int32_t Login_GetPopupLineCount();
std::int32_t Login_GetPopupSelectedRow();
// The scroll bar beside the pop-up's rows (null without an open pop-up).
SceneObject* Login_GetPopupScrollBar();

// Where character select takes over: called once the three records are in and the fade-out
// is over; opens the character-select window (null when it could not be made). Character
// select calls Login_ShowLoginWindow to go back.
SceneObject* CharSel_ShowSelectWindow();

// Where the window reads server.ini; empty (the default) means the program directory's file,
// else the one in the archives.
void Login_SetServerIniPath(const char* path);
// The path set there (empty: the default).
const char* Login_GetServerIniPath();

// Test support: forget the window and pop-up without running their steps.
void Login_ForgetWindowsForTests();
