#pragma once
// Opens the game's main window for a tool the way start-up does: resolution index, window or
// full screen, platform and display set-up.

#include <cstdint>
#include <string>

// `afterCreate` (may be null) runs as soon as the window exists, before the platform and
// display start. Answers the display's pixel-format result (1 = RGB555) and the window size,
// or -1 after printing why on stderr, prefixed with `tool`.
int32_t DemoOpenWindow(const char* tool, int32_t resolutionIndex, bool fullScreen, void (*afterCreate)(),
                       int32_t* width, int32_t* height);

// One engine frame of the scene objects for a tool: the back surface cleared to black, the
// objects run and drawn, the frame written to `shot` as a PNG when it is not empty, then shown.
// False when the surface could not be locked or the screenshot not written.
bool DemoDrawObjectFrame(const std::string& shot);
