// Picture hot paths: decoding a 1024x768 JPEG (a login background) into the screen format,
// and resizing a 640x480 picture to the 50x60 portrait size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/image/image.h"

namespace {

// Makes a repeatable 5-6-5 test picture: red grows to the right with noise on top, green grows
// downwards, and blue changes in diagonal bands 16 pixels wide.
std::vector<std::uint16_t> Frame(int w, int h) {
  std::vector<std::uint16_t> f(std::size_t(w) * h);
  std::uint32_t x = 1;
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < w; ++i) {
      // The unsigned multiply wraps modulo 2^32 by design. The fixed seed gives the same noise in
      // each run, and the next line takes the top three bits because the low bits of such a
      // generator repeat quickly.
      x = x * 1103515245u + 12345u;
      // At i = 512 of 1024 red is 15 plus noise of 0 to 7; near the right edge 30 + 7 = 37 wraps
      // to 5 through the mask.
      const int r = (i * 31 / w + int(x >> 29)) & 31, g = (y * 63 / h) & 63, b = ((i + y) / 16) & 31;
      f[std::size_t(y) * w + i] = static_cast<std::uint16_t>(r << 11 | g << 5 | b);
    }
  return f;
}

void BM_JpegDecode1024x768(benchmark::State& state) {
  const std::vector<std::uint16_t> frame = Frame(1024, 768);
  unsigned char* data = nullptr;
  unsigned long size = 0;
  Img_SetJpegQuality(92);
  if (Img_EncodeJpeg(1024, 768, frame.data(), &data, &size) != 1) {
    state.SkipWithError("encode failed");
    return;
  }
  std::vector<std::uint16_t> out(1024 * 768);
  for (auto _ : state) {
    int32_t w = 0, h = 0;
    // The decode call is given no JPEG data, so it depends on this call having run first with the
    // buffer. It also takes the width found here.
    Img_GetJpegSize(data, static_cast<std::int32_t>(size), &w, &h);
    Img_DecodeJpeg(0, 0, out.data(), w, kJpegOut565Rounded);
    benchmark::DoNotOptimize(out.data());
  }
  std::free(data);
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
  state.counters["jpeg_bytes"] = double(size);
}
BENCHMARK(BM_JpegDecode1024x768)->Unit(benchmark::kMillisecond);

void BM_JpegWrite1024x768(benchmark::State& state) {
  const std::vector<std::uint16_t> frame = Frame(1024, 768);
  Img_SetJpegQuality(92);
  for (auto _ : state) {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    Img_EncodeJpeg(1024, 768, frame.data(), &data, &size);
    // Each encode hands back a buffer the caller must free, so the release belongs in the loop and
    // its cost is timed too.
    std::free(data);
  }
  state.SetItemsProcessed(state.iterations() * 1024 * 768);
}
BENCHMARK(BM_JpegWrite1024x768)->Unit(benchmark::kMillisecond);

void BM_Resize640x480To50x60(benchmark::State& state) {
  const std::vector<std::uint16_t> src = Frame(640, 480);
  std::vector<std::uint16_t> out(50 * 60);
  for (auto _ : state) {
    // The output pointer is passed by address, so it is set to `out` anew for each call.
    void* target = out.data();
    Img_ResizePixels(640, 480, src.data(), 50, 60, &target, kResize565);
    benchmark::DoNotOptimize(out.data());
  }
  // Items are the 3,000 output pixels, not the 307,200 source pixels.
  state.SetItemsProcessed(state.iterations() * 50 * 60);
}
BENCHMARK(BM_Resize640x480To50x60)->Unit(benchmark::kMicrosecond);

}  // namespace
