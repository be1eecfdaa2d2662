#pragma once
// Opens the game's main window for a tool the way start-up does: resolution index, window or
// full screen, platform and display set-up.

#include <cstdint>

// `afterCreate` (may be null) runs as soon as the window exists, before the platform and
// display start. Answers the display's pixel-format result (1 = RGB555) and the window size,
// or -1 after printing why on stderr, prefixed with `tool`.
int32_t DemoOpenWindow(const char* tool, int32_t resolutionIndex, bool fullScreen, void (*afterCreate)(),
                       int32_t* width, int32_t* height);
