#pragma once
// The per-frame input record every window reads, built once per frame from the platform's
// key and mouse state. Main thread only.

#include <cstdint>

// Key bits of InputState::keys (down now); the same bit << 16 means "went down this frame".
namespace input_keys {
inline constexpr std::uint32_t kLeft = 0x1;
inline constexpr std::uint32_t kRight = 0x2;
inline constexpr std::uint32_t kUp = 0x4;
inline constexpr std::uint32_t kDown = 0x8;
inline constexpr std::uint32_t kEsc = 0x10;
inline constexpr std::uint32_t kEnter = 0x20;
inline constexpr std::uint32_t kSpace = 0x40;
inline constexpr std::uint32_t kLeftShift = 0x200;
inline constexpr std::uint32_t kRightShift = 0x400;
inline constexpr std::uint32_t kPageUp = 0x800;
inline constexpr std::uint32_t kPageDown = 0x1000;
inline constexpr std::uint32_t kHome = 0x2000;
inline constexpr std::uint32_t kEnd = 0x4000;
inline constexpr std::uint32_t kKeypad0 = 0x8000;
inline constexpr std::uint32_t kPrintScreenReleased = 0x1000000;
}  // namespace input_keys

struct InputState {
  std::uint32_t keys;           // bits 0..15 down, 16..31 went down this frame, bit 24 Print Screen
  std::uint32_t rawButtons;     // the platform's button word this frame
  std::uint32_t mouse;          // bits 0..15 buttons down, 16..31 went down this frame
  std::int32_t mouseX, mouseY;  // world pixels (client position + camera)
  std::int32_t wheel;           // whole notches of 120 this frame
  std::int32_t frameKey;        // character typed this frame, 0 none
  std::int32_t injectedKey;     // delivered as the next frame key, 0 none
  std::uint32_t previousKeys;
  std::uint32_t previousButtons;
  // A window closed itself on this frame's Esc: the world's Esc steps leave it alone.
  bool escTaken;
};

extern InputState g_InputState;

void App_UpdateInput();
std::int32_t App_GetFrameKey();
void App_SetFrameKey(std::int32_t key);
void App_InjectFrameKey(std::int32_t key);
void App_ResetInput();
void App_ClearMouseBits(std::uint32_t bits);
