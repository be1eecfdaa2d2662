// The sample road's form answers (see form_house.h).

#include "tools/testpeer/form_house.h"

namespace testpeer {

namespace {

constexpr uint16_t kFormRequest = 3266, kWalk = 4008;
constexpr uint16_t kKeyPictureRequest = 3240, kKeyPictures = 4173;
constexpr std::size_t kKeyPictureRequestBytes = 5, kKeyBlockBytes = 8001, kKeyTileBytes = 800;
constexpr uint16_t kGoKind = 3;
constexpr std::size_t kFormRequestBytes = 18, kWalkBytes = 23;
constexpr uint32_t kGoWalkSpeed = 6;

uint32_t FormGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
void FormPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<FormPush> FormHouse::OnRequest(uint16_t code, const Bytes& request) {
  std::vector<FormPush> out;
  // The size is tested before the kind is read, so a short request never reaches the indexing.
  if (code == kFormRequest && request.size() == kFormRequestBytes &&
      (request[0] | request[1] << 8) == kGoKind) {
    // The three words end exactly at byte 18, the size checked above; the stage at bytes 2 to 5 is
    // not used.
    const uint32_t x = FormGet32(request, 6), y = FormGet32(request, 10), id = FormGet32(request, 14);
    Bytes walk(kWalkBytes, 0);
    FormPut(walk, 0, id, 4);
    FormPut(walk, 4, x, 4);
    FormPut(walk, 8, y, 4);
    FormPut(walk, 12, x, 4);
    FormPut(walk, 16, y, 4);
    FormPut(walk, 20, kGoWalkSpeed, 2);
    out.push_back({kWalk, std::move(walk)});
  }
  if (code == kKeyPictureRequest && request.size() == kKeyPictureRequestBytes)
    out.push_back({kKeyPictures, KeyPictureBlock(request[4])});
  return out;
}

// One mode byte and ten tiles of 20 x 20 two-byte pixels make 1 + 10 * 800 = 8001 bytes.
Bytes KeyPictureBlock(uint8_t mode) {
  Bytes block(kKeyBlockBytes, 0);
  block[0] = mode;
  // Tile n: a ground of its own hue with n + 1 light bars, so each reads apart from the others.
  for (std::size_t n = 0; n < 10; ++n) {
    // Over the ten tiles red runs 6 to 24, green 60 to 15 and blue 8 to 17, so each fits its 5, 6
    // or 5 bits and the shifts need no masks.
    const uint32_t r = static_cast<uint32_t>(6 + 2 * n), g = static_cast<uint32_t>(60 - 5 * n), b = static_cast<uint32_t>(8 + n);
    const uint16_t ground = static_cast<uint16_t>(r << 11 | g << 5 | b), bar = 0xFFFF;
    for (std::size_t y = 0; y < 20; ++y)
      for (std::size_t x = 0; x < 20; ++x) {
        // Bars stand on odd columns in rows 3 to 16: tile 0 lights column 1 only, tile 9 lights 1,
        // 3 and so on up to 19.
        const bool lit = y >= 3 && y < 17 && x % 2 == 1 && x / 2 <= n && x >= 1 && x <= 19;
        const uint16_t c = lit ? bar : ground;
        // Tile 1 starts at 801; the last pixel of tile 9 takes bytes 7999 and 8000, the end of the
        // block.
        const std::size_t at = 1 + n * kKeyTileBytes + (y * 20 + x) * 2;
        block[at] = static_cast<uint8_t>(c);
        block[at + 1] = static_cast<uint8_t>(c >> 8);
      }
  }
  return block;
}

}  // namespace testpeer
