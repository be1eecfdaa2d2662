#include "client/shell/input_state.h"

#include <cstdio>
#include <cstdlib>

#include "client/tables/client_flags.h"
#include "engine/objects/control_input.h"
#include "client/shell/main_window.h"
#include "engine/platform/input.h"
#include "engine/resource/level_files.h"

InputState g_InputState{};

namespace {

struct KeyBit {
  std::uint32_t virtualKey;
  std::uint32_t bit;
};

// Windows virtual keys of the keys the record tracks. Enter also comes as 141 (keypad Enter).
constexpr KeyBit kKeyTable[] = {
    {0x25, input_keys::kLeft},      {0x27, input_keys::kRight},     {0x26, input_keys::kUp},
    {0x28, input_keys::kDown},      {0x1B, input_keys::kEsc},       {13, input_keys::kEnter},
    {141, input_keys::kEnter},      {0x20, input_keys::kSpace},     {160, input_keys::kLeftShift},
    {161, input_keys::kRightShift}, {0x21, input_keys::kPageUp},    {0x22, input_keys::kPageDown},
    {0x24, input_keys::kHome},      {0x23, input_keys::kEnd},       {0x60, input_keys::kKeypad0},
};

constexpr std::uint32_t kArrowsWentDown = 0xF0000;
constexpr std::uint32_t kNavigationWentDown = 0x6F0000;  // arrows, Esc, Enter, Space
constexpr std::uint32_t kButtonsWentDown = 0x70000;

// Test-only: QV_TEST_FRAMES=<n> asks the client to quit after n frames, so tests and the boot
// benchmark can run it to its first scene and out again.
void QuitAfterTestFrames() {
  static long frames = 0;
  const char* v = std::getenv("QV_TEST_FRAMES");
  if (v == nullptr || *v == 0) return;
  if (++frames >= std::strtol(v, nullptr, 10)) ClientStateFlags |= client_state::kQuit;
}

// Test-only: QV_TEST_INPUT_TRACE=1 prints every clearing of the input with the frame key that
// led to it. A key that clears the input (Enter moving to the next edit box) drops whatever was
// typed after it and not yet taken, so a test typing ahead waits for this line between the two.
void TraceReset(std::int32_t frameKey) {
  static const bool trace = [] {
    const char* v = std::getenv("QV_TEST_INPUT_TRACE");
    return v != nullptr && *v != 0 && *v != '0';
  }();
  if (!trace) return;
  std::printf("online: input reset after key 0x%04x\n", static_cast<unsigned>(frameKey & 0xFFFF));
  std::fflush(stdout);
}

}  // namespace

void App_UpdateInput() {
  QuitAfterTestFrames();
  InputState& in = g_InputState;
  const bool printScreen = App_TakePrintScreen() != 0;

  if (in.injectedKey != 0) {
    in.frameKey = in.injectedKey;
    in.injectedKey = 0;
  } else {
    in.frameKey = Plat_ReadKey();
  }

  // A key that went down since the last frame counts as gone down even when it is already up
  // again: a tap shorter than a frame is still a key press. Its down bit stays the live state.
  std::uint32_t down = 0, tapped = 0;
  for (const KeyBit& k : kKeyTable) {
    if (Plat_IsKeyDown(k.virtualKey)) down |= k.bit;
    if (Plat_TakeKeyWentDown(k.virtualKey)) tapped |= k.bit;
  }
  in.keys = (((down & ~in.previousKeys) | tapped) << 16) | down;
  in.previousKeys = down;
  in.escTaken = false;
  if (printScreen) in.keys |= input_keys::kPrintScreenReleased;

  const std::int32_t oldX = in.mouseX, oldY = in.mouseY;
  std::uint32_t buttons = 0;
  std::int32_t x = 0, y = 0, wheel = 0;
  Plat_GetMouseState(&buttons, &x, &y, &wheel);
  x += Gfx_GetCameraX();
  y += Gfx_GetCameraY();
  in.mouseX = x;
  in.mouseY = y;
  in.wheel = wheel;
  in.rawButtons = buttons;
  // The same for the buttons: a click whose release came within the frame is still a click.
  const std::uint32_t taps = Plat_TakeButtonsWentDown();
  in.mouse = (((buttons & ~in.previousButtons) | taps) << 16) | (buttons & 0xFFFF);
  in.previousButtons = buttons & 0xFFFF;

  if ((ClientStateFlags & client_state::kKeyboardNavigation) == 0) {
    if (in.mouse & kButtonsWentDown) in.keys &= ~kArrowsWentDown;
    if ((in.keys & kNavigationWentDown) || in.wheel != 0)
      ClientStateFlags |= client_state::kKeyboardNavigation;
  } else if (in.mouseX != oldX || in.mouseY != oldY || (in.mouse & kButtonsWentDown)) {
    ClientStateFlags &= ~client_state::kKeyboardNavigation;
  }
}

std::int32_t App_GetFrameKey() { return g_InputState.frameKey; }
void App_SetFrameKey(std::int32_t key) { g_InputState.frameKey = key; }
void App_InjectFrameKey(std::int32_t key) { g_InputState.injectedKey = key; }

void App_ResetInput() {
  TraceReset(g_InputState.frameKey);
  Plat_ClearKeyBuffer();
  Plat_ResetKeys();
  Plat_UpdateKeyStates();
  InputState& in = g_InputState;
  in.previousKeys = 0;
  in.keys = 0;
  in.previousButtons = 0;
  in.mouse = 0;
  in.frameKey = 0;
  in.injectedKey = 0;
}

void App_ClearMouseBits(std::uint32_t bits) {
  g_InputState.previousButtons &= ~bits;
  g_InputState.mouse &= ~bits;
}

namespace {
// The engine's controls read the frame's input and share the pointer-held and navigation state
// words through these; installed as soon as the frame input is part of the program.
[[maybe_unused]] const bool g_controlHooksInstalled = [] {
  ControlHooks hooks;
  hooks.input = [] {
    ControlInput in;
    in.pointerX = g_InputState.mouseX;
    in.pointerY = g_InputState.mouseY;
    in.buttons = g_InputState.mouse;
    in.wheel = g_InputState.wheel;
    return in;
  };
  hooks.frameKey = [] { return App_GetFrameKey(); };
  hooks.keyboardNavigation = [] { return App_TestStateFlags(client_state::kKeyboardNavigation) != 0; };
  hooks.sceneChanging = [] { return (ClientStateFlags & client_state::kSceneTransition) != 0; };
  hooks.holdPointer = [](bool held) {
    if (held)
      App_SetStateFlags(client_state::kMouseHeld);
    else
      App_ClearStateFlags(client_state::kMouseHeld);
  };
  Ctl_SetHooks(hooks);
  return true;
}();
}  // namespace
