/*
 * Serves ticks, sleeps and waits from either the monotonic clock or one shared virtual counter,
 * asking IsHeadless() on each call. A headless sleep or wait moves the counter instead of
 * blocking, then Moved runs a due alarm on the calling thread. Ticks are compared by signed
 * difference, which survives the 32-bit wrap.
 */
#include "engine/platform/os/time.h"

#include <atomic>
#include <ctime>
#include <thread>

#include "engine/platform/os/backend.h"

namespace os {
namespace {

std::atomic<uint32_t> g_virtual_tick{0};
std::atomic<void (*)()> g_alarm_ring{nullptr};  // null: no alarm
std::atomic<uint32_t> g_alarm_at{0};

// After every move of the virtual clock: the alarm rings once its time has come.
void Moved(uint32_t now) {
  void (*ring)() = g_alarm_ring.load(std::memory_order_acquire);
  if (ring == nullptr) return;
  // With the alarm at 0xFFFFFFF0 and now at 0x10 the difference is 32, so it rings; a plain now >=
  // at would miss it.
  if (static_cast<int32_t>(now - g_alarm_at.load(std::memory_order_acquire)) >= 0) ring();
}

uint32_t RealTick() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

}  // namespace

uint32_t TickMs() {
  if (IsHeadless()) return g_virtual_tick.load(std::memory_order_acquire);
  return RealTick();
}

void SleepMs(uint32_t ms) {
  if (IsHeadless()) {
    // fetch_add returns the old value, so ms is added again to hand Moved the new one.
    Moved(g_virtual_tick.fetch_add(ms, std::memory_order_acq_rel) + ms);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void WaitUntil(uint32_t tick) {
  if (IsHeadless()) {
    uint32_t now = g_virtual_tick.load(std::memory_order_acquire);
    int32_t ahead = static_cast<int32_t>(tick - now);
    // A tick already reached leaves the clock where it is, and the alarm is not rung.
    if (ahead > 0) {
      g_virtual_tick.store(tick, std::memory_order_release);
      Moved(tick);
    }
    return;
  }
  for (;;) {
    int32_t ahead = static_cast<int32_t>(tick - RealTick());
    if (ahead <= 0) return;
    if (ahead > 2) {
      // With 10 ms ahead this sleeps 9, then the loop measures again.
      std::this_thread::sleep_for(std::chrono::milliseconds(ahead - 1));
    } else {
      std::this_thread::yield();
    }
  }
}

CivilTime LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

namespace headless {
void SetTick(uint32_t tick) {
  g_virtual_tick.store(tick, std::memory_order_release);
  Moved(tick);
}
void Advance(uint32_t ms) { Moved(g_virtual_tick.fetch_add(ms, std::memory_order_acq_rel) + ms); }
void SetClockAlarm(uint32_t at, void (*ring)()) {
  // The callback is withdrawn first and published last, so a Moved that loads the new ring also
  // sees its time.
  g_alarm_ring.store(nullptr, std::memory_order_release);
  g_alarm_at.store(at, std::memory_order_release);
  g_alarm_ring.store(ring, std::memory_order_release);
}
void ClearClockAlarm() { g_alarm_ring.store(nullptr, std::memory_order_release); }
}  // namespace headless

}  // namespace os
