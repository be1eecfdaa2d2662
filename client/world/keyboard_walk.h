#pragma once
// The keyboard-walk counter: while it runs the player walks by keyboard, and the minimap
// drops its walk target. A position fix of the server during such a walk lowers it, so the
// walk ends within two more frames. Main thread only.

#include <cstdint>

// Lowers the counter to at most `value` (it never rises here).
void Key_CapWalkCounter(std::int32_t value);
// Sets the counter (frames; 0 ends the keyboard walk).
void Key_SetWalkCounter(std::int32_t frames);
std::int32_t Key_GetWalkCounter();
// 1 while the counter runs.
std::int32_t Key_IsWalkingByKeyboard();
