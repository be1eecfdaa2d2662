#pragma once
// The played-music record: one flag per music track (1..33) that has ever started, kept for
// the whole process and saved as the "REC " chunk of SAVES\QRVOREC.CFG by the settings files.
// The record is 2132 bytes: i32 version (100), i32 0, then flag words (flag n is bit
// (n - 1) mod 32 of word (n - 1) / 32); the rest is zero. Main thread only.

#include <cstdint>

#include "engine/platform/platform.h"

inline constexpr std::uint32_t kPlayedMusicRecordSize = 2132;
inline constexpr std::int32_t kPlayedMusicVersion = 100;

// Zeroes the record and sets the version to 100.
void Win_Util_ResetRecordChunk();
// Sets flag `track` for 1 <= track <= 33; other values are ignored. The second argument is unused.
void Win_Util_SetRecordFlag(std::int32_t track, std::int32_t unused);
// Sets the version to 100 and writes the record as chunk "REC ". 1 when written.
std::int32_t Win_Util_WriteRecordChunk(PlatHandle file);
// Reads chunk "REC ": a missing chunk answers 0 and leaves the record; a record of another
// version is reset and answers 0; 1 when read.
std::int32_t Win_Util_ReadRecordChunk(PlatHandle file);
// The record as it stands (tests and the settings dump read it).
const std::uint8_t* Win_Util_GetRecord();
// 1 when flag `track` is set.
std::int32_t Win_Util_TestRecordFlag(std::int32_t track);
