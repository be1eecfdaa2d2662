#include "engine/platform/os/time.h"

#include <atomic>
#include <ctime>
#include <thread>

#include "engine/platform/os/backend.h"

namespace os {
namespace {

std::atomic<uint32_t> g_virtual_tick{0};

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
    g_virtual_tick.fetch_add(ms, std::memory_order_acq_rel);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void WaitUntil(uint32_t tick) {
  if (IsHeadless()) {
    uint32_t now = g_virtual_tick.load(std::memory_order_acquire);
    int32_t ahead = static_cast<int32_t>(tick - now);
    if (ahead > 0) g_virtual_tick.store(tick, std::memory_order_release);
    return;
  }
  for (;;) {
    int32_t ahead = static_cast<int32_t>(tick - RealTick());
    if (ahead <= 0) return;
    if (ahead > 2) {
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
void SetTick(uint32_t tick) { g_virtual_tick.store(tick, std::memory_order_release); }
void Advance(uint32_t ms) { g_virtual_tick.fetch_add(ms, std::memory_order_acq_rel); }
}  // namespace headless

}  // namespace os
