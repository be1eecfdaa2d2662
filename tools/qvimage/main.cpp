// qvimage: writes and reads the client's pictures with the engine's own image code.
//
//   qvimage shot <out.jpg> [<ref.ppm>] [--size W H] [--quality Q]
//       writes a deterministic RGB565 test frame as a JPEG screenshot, and the frame as the
//       writer expands it (8 bits per channel) for comparison
//   qvimage decode <in.jpg|in.tga> <out.ppm>
//       decodes a JPEG or TGA picture (TGA through RGB565) into a PPM
//   qvimage tga <out.tga> [--size W H]
//       writes the test frame as an uncompressed 24-bit TGA
//   qvimage tile <in.jpg> <x> <y> <w> <h> <out.ppm> [--grey] [--colours N] [--fast]
//       decodes one piece of a JPEG picture through the tiled reader
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/platform/platform.h"

namespace {

const char kUsage[] =
    "usage: qvimage shot <out.jpg> [<ref.ppm>] [--size W H] [--quality Q]\n"
    "       qvimage decode <in.jpg|in.tga> <out.ppm>\n"
    "       qvimage tga <out.tga> [--size W H]\n"
    "       qvimage tile <in.jpg> <x> <y> <w> <h> <out.ppm> [--grey] [--colours N] [--fast]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

std::vector<uint16_t> TestFrame(int w, int h) {
  std::vector<uint16_t> f(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Smooth ramps: a screenshot-like frame without edges finer than the chroma sampling.
      const int r = w > 1 ? x * 31 / (w - 1) : 0, g = h > 1 ? y * 63 / (h - 1) : 0;
      const int b = w + h > 2 ? (x + y) * 31 / (w + h - 2) : 0;
      f[size_t(y) * w + x] = static_cast<uint16_t>(r << 11 | g << 5 | b);
    }
  return f;
}

bool WritePpm(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", w, h);
  const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
  return std::fclose(f) == 0 && ok;
}

// The frame as the JPEG writer feeds it to the compressor.
std::vector<uint8_t> Expanded(const std::vector<uint16_t>& frame) {
  std::vector<uint8_t> rgb;
  rgb.reserve(frame.size() * 3);
  for (uint16_t p : frame) {
    rgb.push_back(Img_Expand5(p >> 11));
    rgb.push_back(static_cast<uint8_t>((((p >> 5) & 0x3F) << 2) & 0xFF));
    rgb.push_back(Img_Expand5(p));
  }
  return rgb;
}

bool ParseSize(int argc, char** argv, int from, int* w, int* h, int* quality) {
  for (int i = from; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--size") && i + 2 < argc) {
      *w = std::atoi(argv[++i]);
      *h = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--quality") && i + 1 < argc && quality) {
      *quality = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return *w > 0 && *h > 0 && *w <= 8192 && *h <= 8192;
}

int Decode(const std::string& in, const std::string& out) {
  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "qvimage: cannot read %s\n", in.c_str());
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  if (Img_GetJpegSize(bytes.data(), int32_t(bytes.size()), &w, &h) == 1) {
    if (int64_t(w) * h > int64_t(8192) * 8192) return 1;
    std::vector<uint8_t> bgr(size_t(w) * h * 3);
    if (Img_DecodeJpeg(0, 0, bgr.data(), w, kJpegOutBgr24) != 1) {
      std::fprintf(stderr, "qvimage: %s does not decode\n", in.c_str());
      return 1;
    }
    for (size_t i = 0; i < bgr.size(); i += 3) rgb.insert(rgb.end(), {bgr[i + 2], bgr[i + 1], bgr[i]});
  } else {
    uint16_t* p = Img_DecodeTga(bytes.data(), bytes.size(), nullptr, 0, 0, &w, &h);
    if (!p) {
      std::fprintf(stderr, "qvimage: %s is neither a JPEG nor a TGA picture\n", in.c_str());
      return 1;
    }
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
      rgb.insert(rgb.end(), {static_cast<uint8_t>((p[i] >> 8) & 0xF8), static_cast<uint8_t>((p[i] >> 3) & 0xFC),
                             static_cast<uint8_t>((p[i] << 3) & 0xF8)});
    Plat_Free(p);
  }
  if (!WritePpm(out, w, h, rgb)) {
    std::fprintf(stderr, "qvimage: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

// One piece of a JPEG picture through the tiled reader; the piece is cut to the picture.
int Tile(int argc, char** argv) {
  std::ifstream file(argv[2], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "qvimage: cannot read %s\n", argv[2]);
    return 1;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  int32_t x = std::atoi(argv[3]), y = std::atoi(argv[4]), w = std::atoi(argv[5]), h = std::atoi(argv[6]);
  int32_t colours = 0, flags = 0;
  for (int i = 8; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--grey")) flags |= kJpegOptGrey;
    else if (!std::strcmp(argv[i], "--fast")) flags |= kJpegOptFast;
    else if (!std::strcmp(argv[i], "--colours") && i + 1 < argc) colours = std::atoi(argv[++i]);
    else return Usage();
  }
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || w > 8192 || h > 8192) return Usage();
  Img_SetJpegOptions(colours, 0, 0, flags, 0);
  int32_t pw = 0, ph = 0;
  if (Img_OpenJpegTiles(bytes.data(), int32_t(bytes.size()), &pw, &ph) != 1) {
    std::fprintf(stderr, "qvimage: %s is not a JPEG picture\n", argv[2]);
    return 1;
  }
  if (x >= pw || y >= ph) {
    std::fprintf(stderr, "qvimage: the piece lies outside the %dx%d picture\n", pw, ph);
    return 1;
  }
  w = std::min(w, pw - x);
  h = std::min(h, ph - y);
  std::vector<uint8_t> bgr(size_t(w) * h * 3);
  const int32_t ok = Img_DecodeJpegTile(x, y, w, h, bgr.data(), w, kJpegOutBgr24);
  Img_CloseJpegTiles();
  if (ok != 1) {
    std::fprintf(stderr, "qvimage: the piece of %s does not decode\n", argv[2]);
    return 1;
  }
  std::vector<uint8_t> rgb;
  rgb.reserve(bgr.size());
  for (size_t i = 0; i < bgr.size(); i += 3) rgb.insert(rgb.end(), {bgr[i + 2], bgr[i + 1], bgr[i]});
  if (!WritePpm(argv[7], w, h, rgb)) {
    std::fprintf(stderr, "qvimage: cannot write %s\n", argv[7]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (cmd == "shot" && argc >= 3) {
    int w = 640, h = 480, quality = 92;
    int from = 3;
    std::string ref;
    if (argc >= 4 && argv[3][0] != '-') {
      ref = argv[3];
      from = 4;
    }
    if (!ParseSize(argc, argv, from, &w, &h, &quality)) return Usage();
    const std::vector<uint16_t> frame = TestFrame(w, h);
    Img_SetJpegQuality(quality);
    if (Img_WriteJpeg(argv[2], w, h, frame.data()) != 1) {
      std::fprintf(stderr, "qvimage: cannot write %s\n", argv[2]);
      return 1;
    }
    if (!ref.empty() && !WritePpm(ref, w, h, Expanded(frame))) {
      std::fprintf(stderr, "qvimage: cannot write %s\n", ref.c_str());
      return 1;
    }
    return 0;
  }
  if (cmd == "tga" && argc >= 3) {
    int w = 64, h = 48;
    if (!ParseSize(argc, argv, 3, &w, &h, nullptr)) return Usage();
    const std::vector<uint16_t> frame = TestFrame(w, h);
    if (Img_WriteTga(argv[2], w, h, frame.data()) != 1) {
      std::fprintf(stderr, "qvimage: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (cmd == "decode" && argc == 4) return Decode(argv[2], argv[3]);
  if (cmd == "tile" && argc >= 8) return Tile(argc, argv);
  return Usage();
}
