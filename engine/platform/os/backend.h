#pragma once
// The OS seam: the one narrow layer between the engine's platform functions and the
// operating system. Two backends: SDL2 (a real window, input and audio) and headless
// (everything in memory and deterministic, for tests, tools and CI). Nothing above the
// seam sees an SDL type.

namespace os {

enum class Backend { Sdl2, Headless };

// The backend in use. Chosen once, on first use, from QV_BACKEND ("sdl2" or "headless");
// without it the default is SDL2 when built in, headless otherwise. SelectBackend before
// first use overrides that (the client's --headless word, tests).
Backend CurrentBackend();
void SelectBackend(Backend b);
inline bool IsHeadless() { return CurrentBackend() == Backend::Headless; }

}  // namespace os
