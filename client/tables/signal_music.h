#pragma once
// The signal-music part of the game time: the hour at which the next signal tune plays (0, 4,
// 8, 12 or 16), whether one is playing and until when. Reset at the start of a run and whenever
// the game time starts over; the tunes themselves are played by the game-time update.
// Main thread only.

#include <cstdint>

// Clears the playing flag and its end time and takes the next signal hour from the current
// wall-clock hour.
void State_ResetSignalMusic();
// The next signal hour after wall-clock hour h: 4 for h <= 3, 8 for h <= 7, 12 for h <= 11, 16
// for h <= 15, 0 from 16 on.
std::int32_t State_NextSignalHourAfter(std::int32_t hour);
std::int32_t State_GetNextSignalHour();
bool State_IsSignalPlaying();
