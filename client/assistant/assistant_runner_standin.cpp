// Least forms of the assistant services the scene runner calls until the assistant lands: a
// zeroed settings record, no options, nothing to trim. Weak, so the real definitions replace
// them wherever they are linked.

#include "client/assistant/assistant.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK const std::uint8_t* Assist_GetSettings() {
  static const std::uint8_t kZero[kAssistSettingsMinBytes] = {};
  return kZero;
}
QV_WEAK std::int32_t Assist_IsOptionOn(std::uint32_t) { return 0; }
QV_WEAK void Assist_TrimWorkingSet() {}
QV_WEAK void Assist_LoadProfile(const char*) {}
QV_WEAK void Assist_SetWindowTitle() {}
