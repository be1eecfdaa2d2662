/*
 * Checks the MD5 hex text against published digests, then checks that piecewise and file hashing
 * agree with the single call. The piecewise calls share hidden state and must run as init,
 * updates, final. Results come back in one reused buffer, so a digest needed later is copied into
 * a std::string first.
 */
#include "client/shell/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/test_env.h"

namespace {

struct Vector {
  std::string input;
  const char* digest;
};

TEST(Md5, Rfc1321Vectors) {
  const Vector vectors[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Vector& v : vectors) {
    EXPECT_STREQ(Text_Md5Hex(v.input.data(), static_cast<std::uint32_t>(v.input.size())), v.digest) << v.input;
  }
}

// MD5 appends one marker byte and an 8-byte length, then fills up to 64. 55 + 9 fits exactly in
// one block, while 56 bytes already need a second.
TEST(Md5, PaddingBoundaries) {
  // Runs of "a" whose digests are widely published.
  const struct {
    std::size_t n;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},
      {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"},
      {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const auto& c : cases) {
    const std::string s(c.n, 'a');
    EXPECT_STREQ(Text_Md5Hex(s.data(), static_cast<std::uint32_t>(s.size())), c.digest) << c.n;
  }
}

TEST(Md5, PiecewiseUpdatesMatchOneCall) {
  std::string s;
  for (int i = 0; i < 1000; ++i) s += static_cast<char>(i * 7 + 3);
  const std::string whole = Text_Md5Hex(s.data(), static_cast<std::uint32_t>(s.size()));
  // Steps of 63, 64 and 65 fall just around the block size, and 200 spans several blocks. std::min
  // shortens the last piece: with 63 it is 1000 - 945 = 55 bytes.
  for (std::size_t step : {1u, 3u, 63u, 64u, 65u, 200u}) {
    Text_Md5Init();
    for (std::size_t at = 0; at < s.size(); at += step) {
      Text_Md5Update(s.data() + at, static_cast<std::uint32_t>(std::min(step, s.size() - at)));
    }
    EXPECT_EQ(std::string(Text_Md5Final()), whole) << step;
  }
}

TEST(Md5, SecondCallReplacesTheFirstText) {
  const char* first = Text_Md5Hex("a", 1);
  const char* second = Text_Md5Hex("abc", 3);
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, FileDigestAndMissingFile) {
  qvtest::TempDir dir;
  std::string big(3000, '\0');
  // The data includes zero bytes, so reading it as a C string would stop early and give another
  // digest.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  const std::string path = dir.Write("data.bin", big).string();
  const std::string expected = Text_Md5Hex(big.data(), static_cast<std::uint32_t>(big.size()));
  EXPECT_EQ(std::string(Text_Md5File(path.c_str())), expected);
  // A file that cannot be opened gives the digest of empty input, the same text as the first
  // vector above.
  EXPECT_STREQ(Text_Md5File((dir.path() / "missing.bin").string().c_str()), "d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
