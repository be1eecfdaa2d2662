/*
 * Turns window messages into keyboard and mouse state that the program polls. The handlers called
 * from the window procedure write one shared InputState, and the getters and takes read or consume
 * it. A key-down message updates both the key bit sets and the last-key code, while a character
 * message goes to a ring that Plat_KeyBuffer pairs with that code. Newly pressed keys show up in
 * Plat_IsKeyPressed only after Plat_UpdateKeyStates has compared the held keys with those of its
 * previous run. The blocking waits pump messages themselves, so the handlers can run while they
 * loop.
 */
#include "engine/platform/input.h"

#include "engine/display/display.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/time.h"
#include "engine/platform/os/window.h"
#include "engine/platform/platform.h"
#include "engine/platform/window.h"

namespace {

// Eight 32-bit words hold one bit for each key code from 0 to 255.
constexpr int kKeyWords = 8;

struct InputState {
  std::uint32_t current[kKeyWords] = {};
  std::uint32_t previous[kKeyWords] = {};
  std::uint32_t pressed[kKeyWords] = {};
  // Keys and buttons that went down since they were last looked at, so a press released
  // before the next frame (a tap) is still seen: one set for Plat_UpdateKeyStates, one for
  // the per-frame input record's takes.
  std::uint32_t downSinceUpdate[kKeyWords] = {};
  std::uint32_t downSinceTake[kKeyWords] = {};
  std::uint32_t buttonsDownSinceTake = 0;
  // The code as the message gave it, not the sided one; 0 means no key is waiting.
  std::int32_t lastKeyDown = 0;
  std::uint16_t ring[256] = {};
  // Equal indices mean an empty ring, so one slot stays unused and at most 255 entries fit.
  std::uint32_t readIndex = 0, writeIndex = 0;
  std::int32_t mouseX = 0, mouseY = 0;
  // Bit 0 is left, bit 1 right and bit 2 middle; a button message also copies them into the high
  // half.
  std::uint32_t buttons = 0;
  // Wheel movement not yet handed out, including the part of a notch left over from the last read.
  std::int32_t wheel = 0;
};

InputState& I() {
  static InputState s;
  return s;
}

// Generic Shift, Control and Alt become their sided codes; keypad Enter gets its own code.
std::uint32_t SidedKey(std::int32_t lparam, std::uint32_t vk) {
  std::uint32_t lp = static_cast<std::uint32_t>(lparam);
  bool extended = (lp & os::KF_EXTENDED_BIT) != 0;
  std::uint32_t scan = (lp >> 16) & 0xFFu;
  switch (vk & 0xFFu) {
    case 13: return extended ? 141 : 13;
    // The extended flag does not tell the two Shift keys apart, so the scan code decides: 0x36 is
    // the right one.
    case 16: return scan == 0x36 ? 161 : 160;
    case 17: return extended ? 163 : 162;
    case 18: return extended ? 165 : 164;
    default: return vk & 0xFFu;
  }
}

void SetBit(std::uint32_t* set, std::uint32_t key, bool on) {
  // Masking keeps the word index within 0 to 7. Key 161, for example, lands in word 5, bit 1.
  key &= 0xFFu;
  std::uint32_t mask = 1u << (key & 31u);
  if (on) {
    set[key >> 5] |= mask;
  } else {
    set[key >> 5] &= ~mask;
  }
}

bool GetBit(const std::uint32_t* set, std::uint32_t key) {
  key &= 0xFFu;
  return (set[key >> 5] >> (key & 31u)) & 1u;
}

void StorePoint(std::int32_t lparam) {
  std::int32_t x = static_cast<std::int32_t>(static_cast<std::uint32_t>(lparam) & 0xFFFFu);
  std::int32_t y = static_cast<std::int32_t>((static_cast<std::uint32_t>(lparam) >> 16) & 0xFFFFu);
  Plat_ClientToScreenCoords(&x, &y);
  I().mouseX = x;
  I().mouseY = y;
}

std::uint32_t HeldButtons(std::uint32_t wparam) {
  std::uint32_t b = 0;
  if (wparam & os::MK_LBUTTON) b |= 1u;
  if (wparam & os::MK_RBUTTON) b |= 2u;
  if (wparam & os::MK_MBUTTON) b |= 4u;
  return b;
}

// Headless has no one to type: a wait for a key with nothing queued or scheduled can only
// end when the program stops, so it gives up instead of spinning forever.
bool NothingCanArrive() {
  return os::IsHeadless() && !os::PeekPending() && os::headless::ScheduledCount() == 0;
}

}  // namespace

// ---- from the window procedure ----

void Plat_OnKeyDown(std::int32_t lparam, std::uint32_t virtualKey) {
  InputState& s = I();
  s.lastKeyDown = static_cast<std::int32_t>(virtualKey);
  const std::uint32_t key = SidedKey(lparam, virtualKey);
  if (!GetBit(s.current, key)) {  // a repeat of a held key is not a new press
    SetBit(s.downSinceUpdate, key, true);
    SetBit(s.downSinceTake, key, true);
  }
  SetBit(s.current, key, true);
}

void Plat_OnKeyUp(std::int32_t lparam, std::uint32_t virtualKey) {
  SetBit(I().current, SidedKey(lparam, virtualKey), false);
}

void Plat_OnKeyChar(std::int32_t lparam, std::uint32_t character) {
  InputState& s = I();
  if (((s.writeIndex + 1) & 0xFFu) == s.readIndex) return;  // full: dropped
  std::uint32_t vk = os::ScanToVk((static_cast<std::uint32_t>(lparam) >> 16) & 0xFFu);
  s.ring[s.writeIndex] = static_cast<std::uint16_t>((vk << 8) | (character & 0xFFu));
  s.writeIndex = (s.writeIndex + 1) & 0xFFu;
}

void Plat_SetMouseButtons(std::uint32_t wparam, std::int32_t lparam) {
  StorePoint(lparam);
  const std::uint32_t held = HeldButtons(wparam);
  // Only buttons that were up before count as new, so this must run before the held state is
  // overwritten.
  I().buttonsDownSinceTake |= held & ~I().buttons;
  I().buttons = held;
}

void Plat_OnMouseButton(std::uint32_t wparam, std::int32_t lparam) {
  StorePoint(lparam);
  const std::uint32_t held = HeldButtons(wparam);
  I().buttonsDownSinceTake |= held & ~I().buttons;
  // The high half marks state that came from a button message, until Plat_SetMouseButtons or a
  // clear replaces it. Left and right together give 0x30003. The press test above is unaffected,
  // because held uses only the low three bits.
  I().buttons = held | (held << 16);
}

void Plat_OnMouseMove(std::uint32_t, std::int32_t lparam) { StorePoint(lparam); }

void Plat_AddWheelDelta(std::uint32_t wparam, std::int32_t) {
  // The delta is the signed high word: 0xFF88 there adds -120. A zero high word carries no
  // movement.
  if (wparam > 0xFFFFu) I().wheel += static_cast<std::int16_t>(wparam >> 16);
}

void Plat_ClientToScreenCoords(std::int32_t* x, std::int32_t* y) {
  if (Gfx_IsFullScreen()) return;
  std::int32_t sw = 0, sh = 0, cw = 0, ch = 0;
  Gfx_GetScreenSize(&sw, &sh);
  Plat_GetClientSize(&cw, &ch);
  // Without a usable client size the point stays unscaled, which also avoids dividing by zero.
  if (cw <= 0 || ch <= 0) return;
  // The product is taken in 64 bits so it cannot overflow. With an 800-wide screen in a 1600-wide
  // client area, x 401 becomes 200, the fraction being dropped.
  if (x) *x = static_cast<std::int32_t>(static_cast<std::int64_t>(*x) * sw / cw);
  if (y) *y = static_cast<std::int32_t>(static_cast<std::int64_t>(*y) * sh / ch);
}

// ---- mouse ----

void Plat_GetMouseState(std::uint32_t* buttons, std::int32_t* x, std::int32_t* y, std::int32_t* wheel) {
  InputState& s = I();
  if (buttons) *buttons = s.buttons;
  if (x) *x = s.mouseX;
  if (y) *y = s.mouseY;
  // Only whole notches of 120 are reported and the rest waits for more movement: 200 gives 120 and
  // keeps 80, -200 gives -120 and keeps -80. The notches are consumed even when the caller passes
  // null for wheel.
  std::int32_t rem = s.wheel % 120;  // keeps the sign of the accumulated value
  if (wheel) *wheel = s.wheel - rem;
  s.wheel = rem;
}

void Plat_ClearMouseButtons() {
  I().buttons = 0;
  I().buttonsDownSinceTake = 0;
}

std::uint32_t Plat_TakeButtonsWentDown() {
  const std::uint32_t b = I().buttonsDownSinceTake;
  I().buttonsDownSinceTake = 0;
  return b;
}

// ---- keys ----

void Plat_UpdateKeyStates() {
  InputState& s = I();
  for (int i = 0; i < kKeyWords; ++i) {
    // A key counts as pressed if it is down now but was not at the last update, or if it went down
    // in between. The second part catches a tap already released, and a key let go and pressed
    // again, where current and previous look the same.
    s.pressed[i] = (s.current[i] & ~s.previous[i]) | s.downSinceUpdate[i];
    s.previous[i] = s.current[i];
    s.downSinceUpdate[i] = 0;
  }
}

std::int32_t Plat_IsKeyDown(std::uint32_t virtualKey) { return GetBit(I().current, virtualKey) ? 1 : 0; }
std::int32_t Plat_IsKeyPressed(std::uint32_t virtualKey) { return GetBit(I().pressed, virtualKey) ? 1 : 0; }

std::int32_t Plat_TakeKeyWentDown(std::uint32_t virtualKey) {
  InputState& s = I();
  if (!GetBit(s.downSinceTake, virtualKey)) return 0;
  // Clears just this key, so presses of other keys stay until they are taken in turn.
  SetBit(s.downSinceTake, virtualKey, false);
  return 1;
}

void Plat_ClearKeyBuffer() {
  // Dropping the queue means moving the read index up; old entries stay in the array but are never
  // read.
  I().readIndex = I().writeIndex;
  I().lastKeyDown = 0;
}

void Plat_ResetKeys() {
  Plat_ClearKeyBuffer();
  InputState& s = I();
  // Held keys are forgotten too, so a repeat message for a key still down counts as a new press.
  for (int i = 0; i < kKeyWords; ++i)
    s.current[i] = s.previous[i] = s.pressed[i] = s.downSinceUpdate[i] = s.downSinceTake[i] = 0;
  s.buttonsDownSinceTake = 0;
}

std::int32_t Plat_KeyBuffer(std::int32_t mode) {
  InputState& s = I();
  if (mode == 1) {
    // Good only as a zero or non-zero test, not as a count: after the write index wraps, say read
    // 250 and write 3, the difference is -247.
    return s.lastKeyDown | static_cast<std::int32_t>(s.writeIndex - s.readIndex);
  }
  if (mode != 0) return 0;
  while (s.lastKeyDown == 0) {
    if (s.readIndex != s.writeIndex) {
      // With no last key waiting, the entry supplies both halves: key code in the high byte,
      // character in the low byte.
      std::int32_t code = s.ring[s.readIndex];
      s.readIndex = (s.readIndex + 1) & 0xFFu;
      return code;
    }
    if (Plat_IsStopping() || NothingCanArrive()) return 0;
    Plat_PumpMessages();
    if (s.lastKeyDown == 0 && s.readIndex == s.writeIndex) {
      if (os::IsHeadless()) {
        os::SleepMs(1);  // lets messages scheduled on the virtual clock arrive
      } else {
        os::WaitForEvent(10);
      }
    }
  }
  std::int32_t key = s.lastKeyDown & 0xFF;
  s.lastKeyDown = 0;
  // No character has been queued, so the low byte stays 0.
  if (s.readIndex == s.writeIndex) return key << 8;
  // The last key supplies the high byte and the oldest queued character the low one: key 0x41 with
  // 'a' gives 0x4161.
  std::int32_t code = (key << 8) | (s.ring[s.readIndex] & 0xFF);
  s.readIndex = (s.readIndex + 1) & 0xFFu;
  return code;
}

// Asking mode 1 first keeps this from blocking, since mode 0 would wait for a key.
std::int32_t Plat_ReadKey() { return Plat_KeyBuffer(1) ? Plat_KeyBuffer(0) : 0; }

std::int32_t Plat_TakePressedKey() {
  InputState& s = I();
  for (int word = 0; word < kKeyWords; ++word) {
    std::uint32_t bits = s.pressed[word];
    if (bits == 0) continue;
    int bit = __builtin_ctz(bits);
    std::int32_t key = word * 32 + bit;
    if (key == 170) continue;
    // Recomputing the pressed set stops the same press from being returned twice; other keys found
    // in the old set are dropped with it.
    Plat_UpdateKeyStates();
    return key;
  }
  // Prepares the set for the next call, so a press that arrived since the last update is returned
  // then.
  Plat_UpdateKeyStates();
  return 0;
}

std::int32_t Plat_WaitPressedKey() {
  for (;;) {
    std::int32_t k = Plat_TakePressedKey();
    if (k != 0) return k;
    if (Plat_IsStopping() || NothingCanArrive()) return 0;
    Plat_PumpMessages();
    if (os::IsHeadless()) {
      os::SleepMs(1);
    } else {
      os::WaitForEvent(10);
    }
  }
}

std::int32_t Plat_WaitKeyTimeout(std::int32_t seconds) {
  // A count of zero or less returns 0 without looking at the keys.
  for (std::int32_t round = 0; round < seconds; ++round) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::int32_t k = Plat_TakePressedKey();
      if (k != 0) return k;
      Plat_PumpFor(1000);
    }
  }
  return 0;
}

std::int32_t Plat_GetLastKeyDown() { return I().lastKeyDown; }

void Plat_GetKeyRing(std::int32_t* readIndex, std::int32_t* writeIndex) {
  if (readIndex) *readIndex = static_cast<std::int32_t>(I().readIndex);
  if (writeIndex) *writeIndex = static_cast<std::int32_t>(I().writeIndex);
}

void Plat_ResetInputForTests() { I() = InputState{}; }
