#pragma once
// The probe's test window: a window of the client's window driver with two buttons and three
// edit boxes in the window's edit group. It logs its buttons' events, the pressed ids it is
// handed and the keys its edit boxes pass to it, so scenarios can follow them (the probe logs
// every window's life states itself):
//   button 1 "OK" (stays open; sends message kTestWindowMessage with the first box's text to the
//   game server), button 2 "Cancel" (closes the window), edit boxes 11..13 (Tab and Shift+Tab
//   walk them; Enter and Esc are logged).

namespace uiprobe {

// The code of the message the OK button sends (one no real request uses).
inline constexpr int kTestWindowMessage = 4999;

// The open function handed to the menu registry (argument unused).
void* OpenTestWindow(void* argument);

}  // namespace uiprobe
