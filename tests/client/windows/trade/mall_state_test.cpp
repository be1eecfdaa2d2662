// The item mall's kept state: the storage message's count rules (checked against the payload,
// ten kept, names terminated) and the reset before a scene.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/net/wrong_length.h"
#include "client/windows/trade/mall_state.h"

namespace {

// Filled by the sink function below; the tests count its lines to see that a message was dropped.
std::vector<std::string> g_mallLog;
void RecordMallLog(const char* line) { g_mallLog.emplace_back(line); }

// The count sits at offset 10 and the entries start at 14, 23 bytes each: id 4, item 2, number 2,
// sender 15. `count` and `entries` are separate so that a payload can claim more than it carries.
std::vector<std::uint8_t> MallStorage(std::uint32_t count, std::size_t entries) {
  std::vector<std::uint8_t> b(14 + 23 * entries, 0);
  std::memcpy(b.data() + 10, &count, 4);
  for (std::size_t i = 0; i < entries; ++i) {
    std::uint8_t* e = b.data() + 14 + 23 * i;
    const std::uint32_t id = 100 + static_cast<std::uint32_t>(i);
    const std::uint16_t item = 1010, n = static_cast<std::uint16_t>(i + 1);
    std::memcpy(e, &id, 4);
    std::memcpy(e + 4, &item, 2);
    std::memcpy(e + 6, &n, 2);
    std::memset(e + 8, 'a', 15);  // no terminator in the field
  }
  return b;
}

class MallStateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Win_Mall_ResetState();
    g_mallLog.clear();
    Net_SetWrongLengthSink(&RecordMallLog);
  }
  void TearDown() override {
    Net_SetWrongLengthSink(nullptr);
    Win_Mall_ResetState();
  }
  static void Deliver(const std::vector<std::uint8_t>& m) {
    NetHandlingScope scope(kMsgMallStorage);
    MsgMallStorage(m.data(), static_cast<int>(m.size()), 0, nullptr);
  }
  // A slot counts as filled when its item is not 0, so a slot left over from an earlier message
  // would be counted.
  static std::int32_t Filled() {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < kMallStorageSlots; ++i) n += Win_Mall_StorageEntry(i)->item != 0 ? 1 : 0;
    return n;
  }
};

TEST_F(MallStateFixture, StorageKeepsTenOfFifteenAndThreeLeaveSevenEmpty) {
  Deliver(MallStorage(15, 15));
  EXPECT_EQ(Filled(), 10);
  // Slot 9 holds the tenth entry: id 100 + 9 and number 9 + 1. Its sender came as 15 letters
  // without an end, so 14 remain and the last byte is the terminator.
  const MallStorageEntry* last = Win_Mall_StorageEntry(9);
  EXPECT_EQ(+last->storageId, 109u);
  EXPECT_EQ(+last->count, 10);
  EXPECT_EQ(std::string(last->sender), std::string(14, 'a'));
  // A shorter list replaces the longer one completely; seven slots must be emptied, not kept.
  Deliver(MallStorage(3, 3));
  EXPECT_EQ(Filled(), 3);
  EXPECT_TRUE(g_mallLog.empty());
}

TEST_F(MallStateFixture, ShortOrMiscountedStorageChangesNothing) {
  Deliver(MallStorage(2, 2));
  struct Case {
    const char* name;
    // The wrapping count is the subtle case: in 32 bits 14 + 23 * 0xFFFFFFFF comes to -9, which a
    // signed comparison would find smaller than the 37 bytes sent. The 13-byte payload ends inside
    // the count itself.
    std::vector<std::uint8_t> payload;
  } cases[] = {{"shorter than the count", MallStorage(3, 2)},
               {"a count that wraps the size", MallStorage(0xFFFFFFFFu, 1)},
               {"no count", std::vector<std::uint8_t>(13, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_mallLog.clear();
    Deliver(c.payload);
    // The two entries delivered first are still there, so each payload is refused before any slot
    // is touched.
    EXPECT_EQ(Filled(), 2);
    EXPECT_EQ(g_mallLog.size(), 1u);
  }
}

TEST_F(MallStateFixture, ResetEmptiesStorageWishesAndTheRequestFlag) {
  Deliver(MallStorage(1, 1));
  // WishList gives access to the kept list itself, so the test can write a wish directly.
  Win_Mall_WishList(1)[0] = 7;
  Win_Mall_SetStorageRequested();
  Win_Mall_ResetState();
  EXPECT_EQ(Filled(), 0);
  EXPECT_EQ(Win_Mall_WishList(1)[0], 0u);
  EXPECT_FALSE(Win_Mall_StorageRequested());
}

}  // namespace
