#pragma once
// The client's own entry run inside another program (the UI probe, the world-play benchmark):
// the start-up, boot, scene runner and frame loop of `online`, on a given game directory,
// headless or in the SDL2 window, with a hook the scene runner calls once per pass right after
// the frame (where the host program does its work between the client's frames). Returns once
// the client quits. One run per process: the client's module state is not reset.

#include <string>

#include "client/world/scene_runner.h"

namespace uiprobe {

struct ClientRunOptions {
  std::string gameDir;   // the game directory the client boots
  bool sdl2 = false;     // the SDL2 backend (a real window) instead of the headless one
  // Slot names of the host's own, so it never meets a client or a test on the same machine.
  std::string slotStem;
  // The client's command-line words ("kmwnd": the component pre-game windows).
  std::string commandLine;
  WorldFrameFn pass = nullptr;
};

// Empty once the client ran and quit; else why it could not start.
std::string RunClientInProcess(const ClientRunOptions& options);

}  // namespace uiprobe
