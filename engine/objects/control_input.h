#pragma once
// What the controls need of the program above the engine: the frame's pointer, buttons, wheel and
// typed key, and the state words they share with it. The client installs these at start-up (its
// frame input owns them); until then, as in a program of the engine alone, the controls see no
// input and no state.

#include <cstdint>

struct ControlInput {
  std::int32_t pointerX = 0, pointerY = 0;  // world pixels
  std::uint32_t buttons = 0;                // bits 0..15 held (bit 0 left, bit 1 right), 16..31 went down
  std::int32_t wheel = 0;                   // whole notches of 120 this frame
};

struct ControlHooks {
  ControlInput (*input)() = nullptr;        // this frame's pointer and buttons
  std::int32_t (*frameKey)() = nullptr;     // the character typed this frame, 0 none
  bool (*keyboardNavigation)() = nullptr;   // the keys move between controls
  bool (*sceneChanging)() = nullptr;        // a scene change is under way: edit boxes take no input
  void (*holdPointer)(bool held) = nullptr; // a control holds the pointer (a drag) or lets it go
};

// Installs the hooks (a null member keeps its "none" answer).
void Ctl_SetHooks(const ControlHooks& hooks);

namespace ctl {
ControlInput FrameInput();
std::int32_t FrameKey();
bool KeyboardNavigation();
bool SceneChanging();
void HoldPointer(bool held);
}  // namespace ctl
