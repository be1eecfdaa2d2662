#pragma once
// The frame routine the scene runner calls once per pass (World_Frame) and its pacing and
// present (World_Tick): input, draw-list reset, frame counters, notices, the object pass, the
// screen fade, then a drawn or skipped frame by the frame timer; sleeps 1 ms in front, 10 ms
// in the background when windowed background drawing is on, else 80 ms without drawing.
// Main thread only.

#include <cstdint>

struct FrameCounters {
  std::int32_t framesThisSecond = 0;
  std::int32_t drawnThisSecond = 0;
  std::int32_t framesPerSecond = 0;
  std::int32_t drawnPerSecond = 0;
  std::uint32_t secondStart = 0;
  std::int32_t rateClass = 20;   // 20, 10, 5 or 1 drawn frames a second
  std::int32_t frameDrawn = 0;   // the last World_Tick found a frame due
  std::int64_t focusTime = -1;   // wall-clock second of the window's return to the front
};

// The first frame callback: clears the counters, installs World_Frame and runs it once.
void World_FrameStart();
// The same first callback under the name the boot installs it by.
void World_InitFrameState();
void World_Frame();
void World_Tick();
std::int32_t World_GetRateClass();
const FrameCounters& World_GetFrameCounters();

// Test support: the counters as at process start.
void World_ResetFrameCountersForTest();
