// The argument list and the printf-style formatter.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "client/pregame/components/kmwnd_param.h"

namespace {

using namespace KMWnd;

// A list holds at most 255 entries, so valid positions run from 0 to 254 and fit the 8-bit index
// of the getters. Reading at or past the count throws, and so does appending to a full list.
TEST(KmwndCoreParam, LimitAndIndexCases) {
  struct Case {
    const char* name;
    int entries;
    int readIndex;
    bool readThrows;
    bool appendThrows;
  };
  const Case cases[] = {
      {"255 entries: index 254 reads, a further append is refused", 255, 254, false, true},
      {"3 entries refuse index 3", 3, 3, true, false},
      {"empty list refuses index 0", 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CParam p;
    // Each entry holds ten times its position, so index 254 must read 2540.
    for (int i = 0; i < c.entries; ++i) p.AppendInt32(i * 10);
    EXPECT_EQ(p.Count(), static_cast<std::size_t>(c.entries));
    const auto index = static_cast<std::uint8_t>(c.readIndex);
    if (c.readThrows) {
      // The position is checked by the typed getters and by raw access alike.
      EXPECT_THROW(p.GetInt32(index), CParamException_IndexOutOfRange);
      EXPECT_THROW(p.GetDouble(index), CParamException_IndexOutOfRange);
      EXPECT_THROW(p.GetData(index), CParamException_IndexOutOfRange);
    } else {
      EXPECT_EQ(p.GetInt32(index), c.readIndex * 10);
    }
    if (c.appendThrows) {
      // The limit must be checked before anything is stored, because the count has to be 255 still
      // after both refused appends.
      EXPECT_THROW(p.AppendUInt8(1), CParamException_ParamSizeReachLimit);
      EXPECT_THROW(p.Append("x", 1, true), CParamException_ParamSizeReachLimit);
      EXPECT_EQ(p.Count(), 255u);  // unchanged
    }
  }
  EXPECT_STREQ(CParamException_IndexOutOfRange().what(), "CParamException_IndexOutOfRange");
  EXPECT_STREQ(CParamException_ParamSizeReachLimit().what(), "CParamException_ParamSizeReachLimit");
}

// Several values fit only the exact type: 200 is too big for a signed byte, 60000 for a signed
// 16-bit and 4000000000 for a signed 32-bit integer. The fractions 1.5 and -2.25 are exact in
// binary, so plain equality is enough.
TEST(KmwndCoreParam, TypedValuesReadBackByPosition) {
  CParam p;
  p.AppendInt8(-3);
  p.AppendUInt8(200);
  p.AppendInt16(-30000);
  p.AppendUInt16(60000);
  p.AppendInt32(-2000000000);
  p.AppendUInt32(4000000000u);
  p.AppendInt64(-5000000000LL);
  p.AppendUInt64(10000000000ULL);
  p.AppendFloat(1.5f);
  p.AppendDouble(-2.25);
  EXPECT_EQ(p.GetInt8(0), -3);
  EXPECT_EQ(p.GetUInt8(1), 200);
  EXPECT_EQ(p.GetInt16(2), -30000);
  EXPECT_EQ(p.GetUInt16(3), 60000);
  EXPECT_EQ(p.GetInt32(4), -2000000000);
  EXPECT_EQ(p.GetUInt32(5), 4000000000u);
  EXPECT_EQ(p.GetInt64(6), -5000000000LL);
  EXPECT_EQ(p.GetUInt64(7), 10000000000ULL);
  EXPECT_EQ(p.GetFloat(8), 1.5f);
  EXPECT_EQ(p.GetDouble(9), -2.25);
  EXPECT_EQ(p.Ownership(0), 0u);
}

TEST(KmwndCoreParam, BorrowedFollowsTheCallerOwnedDoesNot) {
  std::int32_t value = 5;
  CParam p;
  // With true the list keeps the caller's address, so the variable must outlive every read. With
  // false it copies the bytes at once, which is why entry 0 later reads 9 and entry 1 still reads
  // 5.
  p.Append(&value, 4, true);
  p.Append(&value, 4, false);
  p.Append(nullptr, 4, false);
  value = 9;
  EXPECT_EQ(p.GetInt32(0), 9);
  EXPECT_EQ(p.GetInt32(1), 5);
  // The size starts at 7 to prove that GetData writes it. A null source is stored with length 0,
  // although 4 was passed.
  std::uint32_t size = 7;
  EXPECT_EQ(p.GetData(2, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(p.Ownership(2), 1u);
  EXPECT_NE(p.Ownership(0), 0u);
  p.Clear();
  EXPECT_EQ(p.Count(), 0u);
}

// A getter wider than the stored value reads what there is and zeros for the rest.
TEST(KmwndCoreParam, ShortEntriesNeverReadPastTheirBytes) {
  CParam p;
  p.AppendUInt8(0xAB);
  p.Append(nullptr, 0, false);
  // The one stored byte becomes the lowest byte and the rest are zeros, so 0xAB reads as 171 at
  // either width. An entry without bytes reads as 0 and does not throw, unlike a missing position.
  EXPECT_EQ(p.GetUInt32(0), 0xABu);
  EXPECT_EQ(p.GetUInt64(0), 0xABu);
  EXPECT_EQ(p.GetInt32(1), 0);
}

TEST(KmwndCoreParam, StringFormatMatchesPrintf) {
  struct Case {
    const char* name;
    std::string got;
    std::string want;
  };
  char expected[512];
  // The C library builds the reference text: 300 letters plus "-42-z" make 305 characters, well
  // within the 512-byte buffer and far beyond twice the 8-character format. In the last case
  // "abcd" is exactly twice as long as "%s", where a buffer of that size would have no room for
  // the terminator.
  std::snprintf(expected, sizeof expected, "%s-%d-%s", std::string(300, 'a').c_str(), 42, "z");
  const Case cases[] = {
      {"empty format", StringFormat("%s", ""), ""},
      {"short", StringFormat("%d/%d", 3, 4), "3/4"},
      {"longer than twice the format", StringFormat("%s-%d-%s", std::string(300, 'a').c_str(), 42, "z"), expected},
      {"exactly twice", StringFormat("%s", "abcd"), "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

}  // namespace
