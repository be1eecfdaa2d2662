#pragma once
// The probe's test window: a C-style window on the client's window driver with two buttons and
// an edit group of three boxes, built with the widget kit. It logs its life states, its
// buttons' events and the pressed ids it is handed, so scenarios can follow them:
//   button 1 "OK" (stays open; sends message kTestWindowMessage with the first box's text to the
//   game server), button 2 "Cancel" (closes the window), edit boxes 1..3 (Tab and Shift+Tab walk
//   them; Enter and Esc are logged by the window's key callback).
// One instance at a time; it frees its edit group when it is destroyed.

#include <cstdint>

struct SceneObject;

namespace uiprobe {

// The code of the message the OK button sends (one no real request uses).
inline constexpr int kTestWindowMessage = 4999;

// The open function handed to the menu registry (argument unused).
void* OpenTestWindow(void* argument);
// The window's process function (code 16 of the probe's process table, probe_objects.h).
void TestWindowProcess(SceneObject* window, std::int32_t flags);

}  // namespace uiprobe
