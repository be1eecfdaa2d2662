// The played-music record (see played_music.h).

#include "client/world/played_music.h"

#include <cstring>

#include "client/shell/saved_settings.h"

namespace {

// Keeps the played flags in one byte buffer laid out as it is saved, so writing and reading a
// chunk copy it whole, while setting and testing a flag share the same byte and bit arithmetic.
constexpr std::size_t kFlagWords = 8;               // first flag word

static_assert(kPlayedMusicRecordSize == kCfgFlagRecordSize);
std::uint8_t g_record[kPlayedMusicRecordSize] = {};

void PutVersion() {
  const std::int32_t v = kPlayedMusicVersion;
  std::memcpy(g_record, &v, 4);
}

}  // namespace

void Win_Util_ResetRecordChunk() {
  std::memset(g_record, 0, sizeof g_record);
  PutVersion();
}

void Win_Util_SetRecordFlag(std::int32_t track, std::int32_t) {
  if (track < 1 || track > 33) return;
  const std::int32_t n = track - 1;
  // Track 1 is bit 0 of byte 8, track 10 bit 1 of byte 9, and track 33 opens the second word at
  // byte 12.
  g_record[kFlagWords + static_cast<std::size_t>(n / 32) * 4 + static_cast<std::size_t>(n % 32) / 8] |=
      static_cast<std::uint8_t>(1u << (n % 8));
}

std::int32_t Win_Util_TestRecordFlag(std::int32_t track) {
  if (track < 1 || track > 33) return 0;
  const std::int32_t n = track - 1;
  return (g_record[kFlagWords + static_cast<std::size_t>(n / 32) * 4 + static_cast<std::size_t>(n % 32) / 8] >>
          (n % 8)) & 1;
}

std::int32_t Win_Util_WriteRecordChunk(PlatHandle file) {
  // The buffer starts as zeros, so without this a record never reset would be saved with version 0
  // and refused when read.
  PutVersion();
  return Cfg_WriteChunk(file, nullptr, 0, g_record, sizeof g_record, kCfgTagRecord) != 0 ? 1 : 0;
}

std::int32_t Win_Util_ReadRecordChunk(PlatHandle file) {
  std::uint8_t read[kPlayedMusicRecordSize] = {};
  if (!Cfg_ReadChunk(file, read, sizeof read, nullptr, 0, kCfgTagRecord)) return 0;
  std::int32_t version = 0;
  std::memcpy(&version, read, 4);
  if (version != kPlayedMusicVersion) {
    Win_Util_ResetRecordChunk();
    return 0;
  }
  // The live record is replaced just after the version check.
  std::memcpy(g_record, read, sizeof g_record);
  return 1;
}

const std::uint8_t* Win_Util_GetRecord() { return g_record; }
