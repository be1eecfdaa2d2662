/*
 * Checks the record of played tracks: a reset puts 100 into its first word, and tracks 1 to 33
 * each own one bit from byte 8 on.
 */
#include "client/world/played_music.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::int32_t Word(std::size_t offset) {
  std::int32_t v = 0;
  std::memcpy(&v, Win_Util_GetRecord() + offset, 4);
  return v;
}

TEST(PlayedMusic, FlagsOneToThirtyThreeSetTheirBits) {
  Win_Util_ResetRecordChunk();
  EXPECT_EQ(Word(0), 100);
  // Track t sets bit t - 1: 32 fills bit 31 of the word at 8, and 33 starts the word at 12. 0, 34
  // and -1 are out of range and must set nothing.
  for (std::int32_t track : {0, 1, 32, 33, 34, -1}) Win_Util_SetRecordFlag(track, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(Word(8)), 0x80000001u);  // tracks 1 and 32
  EXPECT_EQ(Word(12), 1);                                       // track 33
  for (std::size_t at = 16; at < kPlayedMusicRecordSize; ++at) ASSERT_EQ(Win_Util_GetRecord()[at], 0) << at;
  EXPECT_EQ(Win_Util_TestRecordFlag(1), 1);
  EXPECT_EQ(Win_Util_TestRecordFlag(2), 0);
  EXPECT_EQ(Win_Util_TestRecordFlag(34), 0);
  Win_Util_ResetRecordChunk();
}

}  // namespace
