#pragma once
// The number entry, menu 74: a small centred window asking for a whole number within a range,
// with a ten-digit field, plus and minus buttons, OK and Cancel. Enter presses OK, Escape
// Cancel, a click outside the window closes it with button 0. The answer goes through the
// caller's result and value words, its callback, or both. Like every dialog it stops while the
// game-server connection is down and closes with its owner menu. Main thread only.

#include <cstdint>

struct SceneObject;

// Called with the button (1 OK, 2 Cancel, 0 closed by a click outside) and the value.
using NumberEntryCallback = void (*)(void* context, std::int32_t button, std::int32_t value);

inline constexpr std::int32_t kNumberEntryMax = 2000000000;

// Closes menu 74 if open and opens it; the window or null. The range is made sound first: a
// minimum below 0 becomes 0 (above the largest value, the largest value); a maximum below the
// minimum gives the range 0 to the largest value; an initial value below the minimum becomes
// the minimum. The field starts at the smaller of maximum and initial value.
SceneObject* Dlg_ShowNumberEntry(std::int32_t minimum, std::int32_t maximum, std::int32_t initial,
                                 std::int32_t titleTextId, std::int32_t* result, std::int32_t* value,
                                 std::int32_t ownerMenu);
SceneObject* Dlg_ShowNumberEntryCb(std::int32_t minimum, std::int32_t maximum, std::int32_t initial,
                                   std::int32_t titleTextId, void* context, NumberEntryCallback callback,
                                   std::int32_t ownerMenu);
// The field's text of the open entry ("" when none), and its range (tools and tests).
const char* Dlg_GetNumberEntryText();
bool Dlg_GetNumberEntryRange(std::int32_t* minimum, std::int32_t* maximum);
