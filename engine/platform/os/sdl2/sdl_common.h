#pragma once
// State shared by the SDL2 window and display backends (and usable by the audio backend for
// its own subsystem start). Only files below engine/platform/os/sdl2 include SDL headers.

#include "engine/platform/os/sdl2/sdl_api.h"

#include <string>

namespace os::sdl2 {

// Starts SDL's video subsystem once (SDL_InitSubSystem(SDL_INIT_VIDEO) only). The X11 window
// class is read by SDL when video starts, so `class_name` is put into SDL_VIDEO_X11_WMCLASS
// first; asking again with another class while no window exists restarts video. False when
// video cannot start.
bool EnsureVideo(const char* class_name = nullptr);
bool VideoUp();
// Ends video (and SDL itself once no other subsystem is in use).
void ShutdownVideo();
// Brings any SDL subsystem up with its own reference (SDL counts them).
bool EnsureSubsystem(uint32_t flags);

struct Shared {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool full_screen = false;
  // Back-surface size while the display is open; 0 when closed.
  int game_w = 0, game_h = 0;
  // Where the back surface lands in the window's output (pixels of the renderer output).
  SDL_Rect dest{0, 0, 0, 0};
  bool lost = false;
};
Shared& State();

// Where the picture goes in an output of ow x oh: stretched over all of it when windowed,
// aspect kept and centred in full screen.
SDL_Rect DestinationRect(int ow, int oh);
// Full screen: window coordinates to back-surface pixels through the letterbox.
void WindowToGame(int& x, int& y);

}  // namespace os::sdl2
