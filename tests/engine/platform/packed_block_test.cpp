/*
 * Packs generated data, unpacks it again and holds both results against zlib's own output and the
 * original bytes. Sample makes repeatable input and Pack turns it into a good block, from which
 * the tests then cut a capacity, change a level or damage a byte. Both directions answer a length,
 * and 0 when they fail. An empty source also unpacks to length 0, so a test that expects success
 * with data compares the bytes as well as the length.
 */
#include "engine/platform/packed_block.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <string>
#include <vector>

#include "engine/platform/format_keys.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The byte at i depends on i alone, so equal sizes give equal data and a shorter sample is the
// start of a longer one.
Bytes Sample(std::size_t n) {
  Bytes b(n);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < n; ++i) {
    // The step wraps modulo 2^32 and runs for patterned bytes too. The noise takes the top byte
    // because the low bits of such a generator repeat after few steps.
    x = x * 1103515245u + 12345u;
    // Mostly compressible with some noise, so deflate has real work to do.
    b[i] = static_cast<std::uint8_t>((i % 64 < 48) ? (i % 7) : (x >> 24));
  }
  return b;
}

// The capacity is zlib's worst case plus 16 bytes, so lack of room should not make this fail. A
// failed pack would come back as an empty vector.
Bytes Pack(const Bytes& src) {
  Bytes out(compressBound(static_cast<uLong>(src.size())) + 16);
  const auto n = Data_Pack(out.data(), src.data(), static_cast<std::uint32_t>(src.size()),
                           static_cast<std::uint32_t>(out.size()));
  out.resize(n);
  return out;
}

TEST(PackedBlock, RoundTripsAndDiffersFromZlibOnlyInFirstByte) {
  // 70000 is larger than deflate's 32 KB window and than a 16-bit length can hold.
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{21}, std::size_t{70000}}) {
    SCOPED_TRACE(n);
    const Bytes src = Sample(n);
    const Bytes packed = Pack(src);
    ASSERT_GT(packed.size(), 0u);

    // zlib's own stream with the same parameters.
    Bytes plain(compressBound(static_cast<uLong>(n)) + 16);
    z_stream zs{};
    // The byte comparison below holds only while the packer uses these same settings, since
    // another level, window or strategy may give a different stream.
    ASSERT_EQ(deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    zs.next_in = const_cast<Bytef*>(src.data());
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = plain.data();
    zs.avail_out = static_cast<uInt>(plain.size());
    // One call can finish the stream because the output has compressBound room.
    ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    plain.resize(zs.total_out);
    deflateEnd(&zs);

    ASSERT_EQ(packed.size(), plain.size());
    EXPECT_EQ(packed[0], plain[0] ^ qv::keys::kPackingKey);
    EXPECT_TRUE(std::equal(packed.begin() + 1, packed.end(), plain.begin() + 1));

    // The extra byte keeps the pointer valid for n = 0 and shows that the answer is the data's
    // length, not the capacity.
    Bytes back(n + 1);
    const Bytes before = packed;
    EXPECT_EQ(Data_Unpack(back.data(), packed.data(), static_cast<std::uint32_t>(packed.size()),
                          static_cast<std::uint32_t>(back.size())),
              n);
    back.resize(n);
    EXPECT_EQ(back, src);
    EXPECT_EQ(packed, before);
  }
}

TEST(PackedBlock, UnpackIntoExactAndOneByteShortCapacity) {
  const Bytes src = Sample(5000);
  const Bytes packed = Pack(src);
  Bytes out(src.size());
  EXPECT_EQ(Data_Unpack(out.data(), packed.data(), static_cast<std::uint32_t>(packed.size()),
                        static_cast<std::uint32_t>(src.size())),
            src.size());
  EXPECT_EQ(out, src);
  // A capacity of 4999 for 5000 bytes answers 0, not a partial count.
  EXPECT_EQ(Data_Unpack(out.data(), packed.data(), static_cast<std::uint32_t>(packed.size()),
                        static_cast<std::uint32_t>(src.size() - 1)),
            0u);
}

TEST(PackedBlock, PackIntoTooSmallCapacityFails) {
  const Bytes src = Sample(5000);
  const Bytes packed = Pack(src);
  Bytes out(packed.size());
  // One byte short of the packed length fails, while exactly that length is enough.
  EXPECT_EQ(Data_Pack(out.data(), src.data(), 5000, static_cast<std::uint32_t>(packed.size() - 1)), 0u);
  EXPECT_EQ(Data_Pack(out.data(), src.data(), 5000, static_cast<std::uint32_t>(packed.size())),
            packed.size());
}

TEST(PackedBlock, LevelsAllUnpackAlike) {
  const Bytes src = Sample(3000);
  // Level 0 only stores, so its block is longer than the 3000 source bytes, hence the capacity of
  // 4000.
  for (int level : {-1, 0, 1, 9}) {
    SCOPED_TRACE(level);
    Bytes packed(4000);
    const auto n = Data_PackLevel(packed.data(), src.data(), 3000, 4000, level);
    ASSERT_GT(n, 0u);
    Bytes out(3000);
    EXPECT_EQ(Data_Unpack(out.data(), packed.data(), n, 3000), 3000u);
    EXPECT_EQ(out, src);
  }
}

TEST(PackedBlock, EmptySourceUnpacksToNothingAndIsUntouched) {
  std::uint8_t src[1] = {0xAB};
  std::uint8_t out[16];
  EXPECT_EQ(Data_Unpack(out, src, 0, sizeof out), 0u);
  EXPECT_EQ(src[0], 0xAB);
}

// Damaged blocks of many kinds: every one answers 0 and leaves the caller's bytes as they were.
TEST(PackedBlock, DamagedBlocksFailAndLeaveSourceUnchanged) {
  const Bytes src = Sample(4000);
  const Bytes good = Pack(src);
  struct Case {
    const char* what;
    Bytes block;
  };
  std::vector<Case> cases;
  cases.push_back({"one byte", Bytes(good.begin(), good.begin() + 1)});
  cases.push_back({"header only", Bytes(good.begin(), good.begin() + 2)});
  // Five bytes are the four of the checksum and the last one of the compressed data.
  cases.push_back({"truncated", Bytes(good.begin(), good.end() - 5)});
  Bytes unmasked = good;
  unmasked[0] ^= qv::keys::kPackingKey;  // a plain zlib stream is not a packed block
  cases.push_back({"plain zlib", unmasked});
  Bytes badSum = good;
  // The last byte belongs to the checksum, so the data inflates whole and only the final
  // comparison can fail.
  badSum.back() ^= 0x01;
  cases.push_back({"adler", badSum});
  Bytes badBody = good;
  badBody[good.size() / 2] ^= 0xFF;
  cases.push_back({"body", badBody});
  cases.push_back({"zeros", Bytes(64, 0)});
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes before = c.block;
    // The 100 spare bytes rule out a short buffer as the cause of the 0.
    Bytes out(src.size() + 100);
    EXPECT_EQ(Data_Unpack(out.data(), c.block.data(), static_cast<std::uint32_t>(c.block.size()),
                          static_cast<std::uint32_t>(out.size())),
              0u);
    EXPECT_EQ(c.block, before);
  }
}

// The streams are kept per thread and reused: a block made after a failed one, or after blocks
// of other levels and sizes, is byte for byte what a fresh stream makes, and threads packing at
// once never see each other's state.
TEST(PackedBlock, ReusedStreamsMakeTheSameBytesAfterFailuresAndOnEveryThread) {
  const Bytes big = Sample(70000), small = Sample(300);
  const Bytes wantBig = Pack(big), wantSmall = Pack(small);
  Bytes tiny(8);
  EXPECT_EQ(Data_Pack(tiny.data(), big.data(), 70000, 8), 0u);  // fails half way
  Bytes level9(80000);
  // The next default pack must not inherit level 9 from this one.
  ASSERT_GT(Data_PackLevel(level9.data(), big.data(), 70000, 80000, 9), 0u);
  EXPECT_EQ(Pack(small), wantSmall);
  Bytes out(big.size());
  Bytes damaged = wantBig;
  damaged[damaged.size() / 2] ^= 0xFF;
  EXPECT_EQ(Data_Unpack(out.data(), damaged.data(), static_cast<std::uint32_t>(damaged.size()), 70000), 0u);
  EXPECT_EQ(Data_Unpack(out.data(), wantBig.data(), static_cast<std::uint32_t>(wantBig.size()), 70000), 70000u);
  EXPECT_EQ(out, big);

  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      Bytes back(big.size());
      for (int i = 0; i < 20; ++i) {
        // Even rounds pack the big sample and odd ones the small, so each thread keeps changing
        // size on its own streams.
        const Bytes& src = (i & 1) ? small : big;
        const Bytes packed = Pack(src);
        if (packed != ((i & 1) ? wantSmall : wantBig)) ++wrong;
        if (Data_Unpack(back.data(), packed.data(), static_cast<std::uint32_t>(packed.size()),
                        static_cast<std::uint32_t>(back.size())) != src.size() ||
            !std::equal(src.begin(), src.end(), back.begin()))
          ++wrong;
      }
    });
  // The threads use this function's locals by reference, so they must end before the count is read
  // and the locals go.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
