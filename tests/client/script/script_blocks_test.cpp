/*
 * Checks the table that lends host memory to scripts under 32-bit addresses. Adding a block yields
 * its base address, and reads and writes at base plus offset reach the host bytes directly until
 * the block is removed. Refused reads give 0 and refused writes give false. The table outlives a
 * test, so the fixture clears it after each one.
 */
#include "client/script/script_blocks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Blocks : public ::testing::Test {
 protected:
  void TearDown() override { Script_ClearBlocks(); }
};

TEST_F(Blocks, AddressesStepThroughTheirBlockOnly) {
  uint8_t record[12] = {};
  uint32_t a = Script_AddBlock(record, sizeof record);
  ASSERT_NE(a, 0u);
  // Offsets 8 to 11 are the last whole word of the 12 bytes. The low byte 0xD4 lands at 8 and the
  // high byte 0xA1 at 11.
  EXPECT_TRUE(Script_WriteBlockWord(a + 8, 0xA1B2C3D4));
  EXPECT_EQ(record[8], 0xD4);
  EXPECT_EQ(Script_ReadBlockWord(a + 8), 0xA1B2C3D4u);
  EXPECT_EQ(Script_ReadBlockByte(a + 11), 0xA1);
  // A word that would run past the end, and everything beyond, is refused.
  EXPECT_FALSE(Script_WriteBlockWord(a + 9, 1));
  EXPECT_EQ(Script_ReadBlockWord(a + 9), 0u);
  EXPECT_FALSE(Script_WriteBlockByte(a + 12, 1));
  EXPECT_EQ(Script_BlockBytes(a, 13), nullptr);
  EXPECT_NE(Script_BlockBytes(a, 12), nullptr);
}

TEST_F(Blocks, UnknownAndRemovedAddressesAreRefused) {
  uint32_t word = 5;
  for (uint32_t bad : {0u, 4u, 0xFFFF0000u, 0x00020000u}) {
    EXPECT_EQ(Script_ReadBlockWord(bad), 0u) << bad;
    EXPECT_FALSE(Script_WriteBlockWord(bad, 1)) << bad;
  }
  uint32_t a = Script_AddBlock(&word, 4);
  EXPECT_EQ(Script_ReadBlockWord(a), 5u);
  Script_RemoveBlock(a);
  EXPECT_EQ(Script_ReadBlockWord(a), 0u);
  EXPECT_FALSE(Script_WriteBlockWord(a, 9));
  // The refused write must leave the host's variable untouched.
  EXPECT_EQ(word, 5u);
}

TEST_F(Blocks, SizesAndSlotsAreBounded) {
  // One byte over the limit, so the same array serves the refused size and the largest accepted
  // one.
  static uint8_t big[kScriptBlockMaxSize + 1];
  EXPECT_EQ(Script_AddBlock(big, sizeof big), 0u);
  EXPECT_NE(Script_AddBlock(big, kScriptBlockMaxSize), 0u);
  EXPECT_EQ(Script_AddBlock(nullptr, 4), 0u);
  uint32_t a = Script_AddBlock(big, 4);
  uint32_t b = Script_AddBlock(big + 4, 4);
  Script_RemoveBlock(a);
  EXPECT_EQ(Script_AddBlock(big + 8, 4), a) << "a freed number is reused";
  EXPECT_NE(a, b);
}

}  // namespace
