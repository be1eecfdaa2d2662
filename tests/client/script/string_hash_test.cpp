/*
 * Checks the contract of CStringHashTable, a map from strings to integers whose bucket count is
 * given at construction. The first two tests check Hash() itself, and the second goes on to store
 * and look up a value under the extreme key. The others work through InsertData(), the two lookups
 * and Clear(). Each test builds its own table, so none depends on what another has stored.
 */
#include "client/script/string_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StringHash, PositionalDecimalWeights) {
  CStringHashTable t(10000);
  EXPECT_EQ(t.Hash("abc"), 977);  // 97 + 980 + 9900 = 10977
  EXPECT_EQ(t.Hash(""), 0);
  EXPECT_EQ(t.Hash(nullptr), -1);
  EXPECT_EQ(t.Hash("abcd"), (97 + 980 + 9900 + 100000) % 10000);
  EXPECT_EQ(t.Hash("\xA4\xA4"), (92 + 920) % 10000) << "high bytes count as negative";
}

TEST(StringHash, MostNegativeSumStaysInRange) {
  // 15101 groups of four 0x80 bytes give -2147483008; -10 and -63*10 make -2^31 exactly.
  std::string key(15101 * 4, '\x80');
  key += '\xF6';
  key += '\xC1';
  CStringHashTable t(10000);
  // The magnitude of the sum is 2147483648, one more than an int32_t can hold, so a plain 32-bit
  // absolute value would overflow before the modulo; 2147483648 % 10000 is 3648.
  EXPECT_EQ(t.Hash(key.c_str()), 3648);
  EXPECT_TRUE(t.InsertData(key.c_str(), 5));
  EXPECT_EQ(t.GetAllEqualStringTable(key.c_str()), 5);
}

TEST(StringHash, LookupIsExactAndFirstInsertWins) {
  CStringHashTable t(10000);
  EXPECT_TRUE(t.InsertData("scMain", 1));
  EXPECT_TRUE(t.InsertData("scMain", 2));
  EXPECT_TRUE(t.InsertData("mainSc", 3));
  EXPECT_EQ(t.GetAllEqualStringTable("scMain"), 1);
  // A miss returns 0, so with this lookup a stored 0 would look the same as an absent key.
  EXPECT_EQ(t.GetAllEqualStringTable("SCMAIN"), 0);
  EXPECT_EQ(t.GetAllEqualStringTable("scMai"), 0);
  int32_t v = -1;
  EXPECT_FALSE(t.Find("nothing", &v));
  EXPECT_FALSE(t.InsertData(nullptr, 1));
}

TEST(StringHash, CollidingKeysShareABucket) {
  CStringHashTable t(10);
  // "a" (97) and "k" (107) both land in bucket 7.
  ASSERT_EQ(t.Hash("a"), t.Hash("k"));
  t.InsertData("a", 1);
  t.InsertData("k", 2);
  EXPECT_EQ(t.GetAllEqualStringTable("a"), 1);
  EXPECT_EQ(t.GetAllEqualStringTable("k"), 2);
}

TEST(StringHash, AfterClearInsertAndLookupReportTheMissingTable) {
  CStringHashTable t(100);
  t.InsertData("x", 1);
  EXPECT_TRUE(t.Clear());
  EXPECT_FALSE(t.Clear());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(t.InsertData("x", 1));
  EXPECT_EQ(t.GetAllEqualStringTable("x"), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "ERROR CStringHashTable::InsertData() m_pHashTable is NULL!\n"
            "ERROR CStringHashTable::GetAllEqualStringTable() m_pHashTable is NULL!\n");
}

}  // namespace
