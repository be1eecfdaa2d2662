#pragma once
// The login window's services the scene runner uses: opening it, its button callbacks, and
// the window state the automatic login drives (life-state word, line pop-up, account and
// password buffers). Main thread only.

#include <cstdint>

#include "engine/objects/scene_object.h"

// Life states of the login window the automatic login reacts to.
inline constexpr std::int32_t kLoginWaitingForInput = 2;
inline constexpr std::int32_t kLoginWaitingForLine = 18;
inline constexpr std::int32_t kLoginShowingMessage = 91;

void Login_ShowLoginWindow();
void Login_ButtonCallback2(SceneObject* element, std::int32_t event, std::int32_t id);
void Login_ButtonCallback(SceneObject* element, std::int32_t event, std::int32_t id);
std::int32_t Login_GetWindowState(SceneObject* window);
void Login_SetWindowState(SceneObject* window, std::int32_t state);
// The window's open line pop-up, null when none.
SceneObject* Login_GetLinePopup(SceneObject* window);
// Writes the account and password edit buffers (each cut to the boxes' 20 characters).
void Login_SetAccountAndPassword(SceneObject* window, const char* account, const char* password);
