// Least form of the assistant's chat watch: no watch flags until the assistant's chat rules land.

#include <cstdint>

__attribute__((weak)) void Assist_WatchChannel(std::uint32_t, const char*, const char*) {}
__attribute__((weak)) void Assist_WatchWords(const char*) {}
