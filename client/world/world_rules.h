#pragma once
// Small services of the world scene that windows, the assistant and the settings files share.
// Main thread only.

#include <cstdint>

// The notice display mode: 0 every notice in the message line; 1 flagged notices in the
// message line and the others as a pop-up; other values only flagged notices. Kept in the
// saved settings; 0 until they are read.
void Hud_SetNoticeMode(std::int32_t mode);
std::int32_t Hud_GetNoticeMode();
