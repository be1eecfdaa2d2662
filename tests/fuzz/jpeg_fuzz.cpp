// Arbitrary bytes as a JPEG picture in memory: every libjpeg error must come back as a
// failure result through the error manager, a picture that reads must decode into a
// buffer of exactly its size in every output format, and the tiled reader, under options and
// a piece taken from the input's last bytes, must write only inside the piece it was given.

#include <cstdint>
#include <vector>

#include "engine/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> file(data, data + size);
  const int32_t format = size > 0 ? data[size - 1] % 6 : 0;
  int32_t w = 0, h = 0;
  if (Img_GetJpegSize(file.data(), static_cast<int32_t>(file.size()), &w, &h) != 1) return 0;
  // Pictures libjpeg accepts can be far larger than the fuzzer's memory.
  if (w <= 0 || h <= 0 || int64_t(w) * h > 4 * 1024 * 1024) {
    Img_GetJpegSize(nullptr, 0, &w, &h);  // ends the prepared decoder
    return 0;
  }
  const size_t bytes = format == kJpegOutBgr24 ? 3 : format == kJpegOutXrgb32 ? 4 : 2;
  std::vector<uint8_t> out(size_t(w) * h * bytes);
  Img_DecodeJpeg(0, 0, out.data(), w, format);

  // The tiled reader: options and the piece come from the bytes before the last one.
  const uint8_t* tail = size >= 9 ? data + size - 9 : nullptr;
  if (tail) {
    Img_SetJpegOptions(tail[0] % 3 == 0 ? 0 : 2 + tail[0] % 40, tail[1] % 4, tail[2] % 4, tail[3] % 16,
                       tail[4] % 4 == 0 ? 64 : 0);
  } else {
    Img_SetJpegOptions(0, 0, 0, 0, 0);
  }
  int32_t tw = 0, th = 0;
  if (Img_OpenJpegTiles(file.data(), static_cast<int32_t>(file.size()), &tw, &th) == 1 && tw == w && th == h) {
    const int32_t x = tail ? tail[5] * w / 256 : 0, y = tail ? tail[6] * h / 256 : 0;
    const int32_t pw = tail ? 1 + tail[7] % 64 : w, ph = tail ? 1 + tail[8] % 64 : h;
    const int32_t pitch = pw + 1;
    std::vector<uint8_t> piece(size_t(pitch) * ph * bytes);
    Img_DecodeJpegTile(x, y, pw, ph, piece.data(), pitch, format);
  }
  Img_CloseJpegTiles();
  Img_SetJpegOptions(0, 0, 0, 0, 0);
  return 0;
}
