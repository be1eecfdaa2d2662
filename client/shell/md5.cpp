/*
 * Digests bytes from memory or a file in the order Text_Md5Init, then Text_Md5Update for each
 * piece, then Text_Md5Final. Text_Md5Update cuts the input into 64-byte blocks, whatever the piece
 * sizes, and Transform folds each block into the state in g_md5. Text_Md5Final pads through
 * Text_Md5Update too, so it uses up the state, and a new digest needs Text_Md5Init first.
 */
#include "client/shell/md5.h"

#include <cstring>

#include "engine/platform/platform.h"

namespace {

struct Md5Context {
  std::uint32_t state[4];
  // Message length in bits; shifted right by 3 and masked with 63 it also gives the number of
  // bytes waiting in block.
  std::uint64_t bitCount;
  std::uint8_t block[64];
};

Md5Context g_md5;
char g_md5Text[33];

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr std::uint8_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                     5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                     4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                     6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// n must stay within 1 to 31, as a shift by 32 is undefined; kShift holds 4 to 23.
inline std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Transform(std::uint32_t state[4], const std::uint8_t* p) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    // Words are built byte by byte, low byte first, so host byte order and the alignment of p do
    // not matter.
    m[i] = static_cast<std::uint32_t>(p[i * 4]) | (static_cast<std::uint32_t>(p[i * 4 + 1]) << 8) |
           (static_cast<std::uint32_t>(p[i * 4 + 2]) << 16) | (static_cast<std::uint32_t>(p[i * 4 + 3]) << 24);
  }
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each round reads all sixteen words in another order: here i = 16 takes word 1 and i = 17
      // takes word 6.
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    const std::uint32_t next = b + Rotl(a + f + kSine[i] + m[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void Text_Md5Init() {
  g_md5.state[0] = 0x67452301;
  g_md5.state[1] = 0xefcdab89;
  g_md5.state[2] = 0x98badcfe;
  g_md5.state[3] = 0x10325476;
  g_md5.bitCount = 0;
}

void Text_Md5Update(const void* data, std::uint32_t length) {
  if (data == nullptr || length == 0) return;
  const auto* p = static_cast<const std::uint8_t*>(data);
  // Must be read before bitCount grows, since it describes the bytes left by earlier calls.
  std::uint32_t used = static_cast<std::uint32_t>((g_md5.bitCount >> 3) & 63);
  g_md5.bitCount += static_cast<std::uint64_t>(length) << 3;
  if (used != 0) {
    const std::uint32_t room = 64 - used;
    if (length < room) {
      std::memcpy(g_md5.block + used, p, length);
      return;
    }
    std::memcpy(g_md5.block + used, p, room);
    Transform(g_md5.state, g_md5.block);
    p += room;
    length -= room;
  }
  // Whole blocks are hashed straight from the caller's memory and the rest waits in block. With 60
  // bytes waiting and 100 new ones, 4 fill the block, 64 go directly and 32 are kept.
  for (; length >= 64; p += 64, length -= 64) Transform(g_md5.state, p);
  std::memcpy(g_md5.block, p, length);
}

const char* Text_Md5Final() {
  std::uint8_t count[8];
  // The length is saved first because the padding below also runs through Text_Md5Update and
  // raises bitCount.
  for (int i = 0; i < 8; ++i) count[i] = static_cast<std::uint8_t>(g_md5.bitCount >> (8 * i));
  static const std::uint8_t kPadding[64] = {0x80};
  const std::uint32_t used = static_cast<std::uint32_t>((g_md5.bitCount >> 3) & 63);
  // Pads to 56 bytes modulo 64 so that the 8 length bytes end a block exactly: 3 used bytes get
  // 53, 56 get 64.
  Text_Md5Update(kPadding, used < 56 ? 56 - used : 120 - used);
  Text_Md5Update(count, 8);
  static const char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    // State words are written low byte first: i = 5 takes bits 8 to 15 of state[1].
    const std::uint8_t byte = static_cast<std::uint8_t>(g_md5.state[i / 4] >> (8 * (i % 4)));
    g_md5Text[i * 2] = kHex[byte >> 4];
    g_md5Text[i * 2 + 1] = kHex[byte & 15];
  }
  g_md5Text[32] = '\0';
  return g_md5Text;
}

const char* Text_Md5Hex(const void* data, std::uint32_t length) {
  Text_Md5Init();
  Text_Md5Update(data, length);
  return Text_Md5Final();
}

const char* Text_Md5File(const char* path) {
  Text_Md5Init();
  // A null path takes the same way as a failed open.
  PlatHandle h = path ? Plat_CreateFile(path, 0) : kPlatInvalidHandle;
  if (h != kPlatInvalidHandle) {
    std::uint8_t buffer[1024];
    for (;;) {
      const std::int32_t n = Plat_ReadFile(h, buffer, sizeof buffer);
      if (n <= 0) break;
      Text_Md5Update(buffer, static_cast<std::uint32_t>(n));
    }
    Plat_CloseFile(h);
  }
  return Text_Md5Final();
}
