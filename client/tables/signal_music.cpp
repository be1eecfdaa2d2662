// Signal-music state of the game time (see signal_music.h).

#include "client/tables/signal_music.h"

#include <ctime>

namespace {

// Keeps whether a signal tune is playing, its end time and the next signal hour; a reset clears
// the first two and works out the hour from local time.
struct SignalMusic {
  bool playing = false;
  std::int64_t endTime = 0;  // wall-clock seconds
  std::int32_t nextHour = 0;
};
SignalMusic g_signal;

}  // namespace

std::int32_t State_NextSignalHourAfter(std::int32_t hour) {
  if (hour <= 3) return 4;
  if (hour <= 7) return 8;
  if (hour <= 11) return 12;
  if (hour <= 15) return 16;
  // From 16 on the next signal is at midnight, hour 0.
  return 0;
}

void State_ResetSignalMusic() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  g_signal = SignalMusic{};
  g_signal.nextHour = State_NextSignalHourAfter(local.tm_hour);
}

std::int32_t State_GetNextSignalHour() { return g_signal.nextHour; }
bool State_IsSignalPlaying() { return g_signal.playing; }
