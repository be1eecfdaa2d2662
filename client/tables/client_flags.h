#pragma once
// The client's flag words: the state-flags word that drives scene changes and quitting, the
// aux, option and world words, a 512-bit set for the scripts, and the step controller for
// windows whose controls are active only in certain steps. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/platform/platform.h"

// Bits of ClientStateFlags.
namespace client_state {
inline constexpr std::uint32_t kSceneTransition = 0x80000000u;
inline constexpr std::uint32_t kQuit = 0x40000000u;
inline constexpr std::uint32_t kChangeScene = 0x20000000u;
inline constexpr std::uint32_t kSceneRequest2 = 0x10000000u;
inline constexpr std::uint32_t kMouseHeld = 0x01000000u;
inline constexpr std::uint32_t kKeyboardNavigation = 0x00800000u;
inline constexpr std::uint32_t kPixelFormatChanged = 0x00400000u;
inline constexpr std::uint32_t kTradeHoldsInput = 0x00100000u;
inline constexpr std::uint32_t kObjectSelected = 0x00010000u;
inline constexpr std::uint32_t kWarnOnConnectionLoss = 0x00008000u;
inline constexpr std::uint32_t kFreeCamera = 0x00004000u;
inline constexpr std::uint32_t kInWorld = 0x00002000u;
inline constexpr std::uint32_t kWorldMessageState = 0x00001000u;
}  // namespace client_state

// Aux flags: bit 2 = no sound effects.
inline constexpr std::uint32_t kAuxNoSoundEffects = 0x2;
// Option flags: 0x10 = DirectMedia off.
inline constexpr std::uint32_t kOptionDirectMediaOff = 0x10;

extern std::uint32_t ClientStateFlags;

std::uint32_t App_SetStateFlags(std::uint32_t bits);
void App_ClearStateFlags(std::uint32_t bits);
std::uint32_t App_TestStateFlags(std::uint32_t bits);

void App_SetAuxFlags(std::uint32_t bits);
void App_ClearAuxFlags(std::uint32_t bits);
std::uint32_t App_TestAuxFlags(std::uint32_t bits);

std::uint32_t App_GetOptionFlags();
void App_SetOptionFlagsWord(std::uint32_t word);
void App_SetOptionFlags(std::uint32_t bits);
void App_ClearOptionFlags(std::uint32_t bits);
std::uint32_t App_TestOptionFlags(std::uint32_t bits);

void App_SetWorldFlags(std::uint32_t bits);
void App_ClearWorldFlags(std::uint32_t bits);
std::uint32_t App_TestWorldFlags(std::uint32_t bits);

// The 512-bit script set; numbers outside 0..511 are ignored (and test as 0).
void App_ClearScriptBits();
std::int32_t App_TestScriptBit(std::int32_t n);
void App_SetScriptBit(std::int32_t n);
void App_ClearScriptBit(std::int32_t n);
// Stores / reads the 64 bytes as one settings chunk with the given tag. 1 on success, 0 on
// failure.
std::int32_t App_WriteScriptBitsChunk(PlatHandle file, std::uint32_t tag);
std::int32_t App_ReadScriptBitsChunk(PlatHandle file, std::uint32_t tag);

// A window's step controller: whether it is enabled and which step it is in.
class CController {
 public:
  CController() = default;
  void Reset() {
    enabled_ = 0;
    step_ = 0;
  }
  std::uint8_t SetStep(std::uint8_t step) {
    if (step_ != step) step_ = step;
    return step;
  }
  void SetEnabled(std::uint8_t enabled) { enabled_ = enabled; }
  std::uint8_t GetEnabled() const { return enabled_; }
  std::uint8_t GetStep() const { return step_; }

 private:
  std::uint8_t enabled_ = 0;
  std::uint8_t step_ = 0;
};

// A control that obeys a controller: active only in the listed steps.
class CControlled {
 public:
  CControlled() = default;
  void SetController(const CController* controller) { controller_ = controller; }
  void AddStep(std::uint8_t step) { steps_.push_back(step); }
  std::int32_t IsActive() const;

 private:
  const CController* controller_ = nullptr;
  std::vector<std::uint8_t> steps_;
};
