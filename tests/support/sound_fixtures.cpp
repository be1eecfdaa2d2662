/*
 * Builds sound data in memory for tests, so no sample files are needed, and decodes Ogg streams
 * for comparison. A test signal becomes either little-endian bytes wrapped in a WAVE image, which
 * can then be scrambled, or an Ogg Vorbis stream pushed through the encoder block by block.
 * Decoding runs vorbisfile over the same string through read, seek and tell callbacks that share
 * one cursor. Samples are interleaved 16-bit values throughout, and refused encoder settings or an
 * unreadable stream throw.
 */
#include "tests/support/sound_fixtures.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "engine/platform/format_keys.h"

namespace qvtest {
namespace {

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

}  // namespace

std::string Chunk(const std::string& id, const std::string& body) {
  std::string s = id.substr(0, 4);
  Put32(s, static_cast<uint32_t>(body.size()));
  s += body;
  // The pad byte is not counted in the size field: a 3-byte body is stored with size 3 but takes
  // 12 bytes in all.
  if (body.size() % 2) s.push_back('\0');
  return s;
}

std::string MakeWave(const WaveSpec& desc, const std::string& samples) {
  std::string fmt;
  // Bytes per frame: 2 channels of 16 bits give 4, so 44100 Hz declares 176400 bytes per second.
  int align = desc.channels * desc.bits / 8;
  Put16(fmt, static_cast<uint32_t>(desc.formatTag));
  Put16(fmt, static_cast<uint32_t>(desc.channels));
  Put32(fmt, static_cast<uint32_t>(desc.rate));
  Put32(fmt, static_cast<uint32_t>(desc.rate * align));
  Put16(fmt, static_cast<uint32_t>(align));
  Put16(fmt, static_cast<uint32_t>(desc.bits));
  // A formatLength of 18 adds two zeros; one below 16 changes only the length field, as the
  // sixteen bytes are already written.
  if (desc.formatLength > 16) fmt.append(desc.formatLength - 16, '\0');
  std::string body = "WAVE";
  body += "fmt ";
  Put32(body, desc.formatLength);
  body += fmt;
  body += desc.chunkBetween;
  body += "data";
  // A value of zero or more is written as it stands, even if it disagrees with the samples, so a
  // test can declare a false length.
  Put32(body, desc.dataLengthField >= 0 ? static_cast<uint32_t>(desc.dataLengthField)
                                        : static_cast<uint32_t>(samples.size()));
  body += samples;
  std::string image = "RIFF";
  Put32(image, static_cast<uint32_t>(body.size()));
  return image + body;
}

std::string Pcm16Bytes(const std::vector<int16_t>& samples) {
  std::string s;
  s.reserve(samples.size() * 2);
  for (int16_t v : samples) Put16(s, static_cast<uint16_t>(v));
  return s;
}

std::vector<int16_t> TestSignal(int channels, int frames, int seed) {
  std::vector<int16_t> out(static_cast<size_t>(channels) * frames);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      double t = i / 44100.0;
      // The three amplitudes add up to at most 0.75, so the scaled value stays within 24000 and
      // cannot overflow 16 bits. The channel number shifts pitch, phase and ramp, which makes
      // swapped channels detectable.
      double v = 0.45 * std::sin(2 * M_PI * (220.0 * seed + 110.0 * c) * t) +
                 0.2 * std::sin(2 * M_PI * (1375.0 + 37.0 * seed) * t + c) + 0.1 * ((i * (c + 3) % 97) / 48.5 - 1.0);
      out[static_cast<size_t>(i) * channels + c] = static_cast<int16_t>(std::lround(v * 32000.0));
    }
  }
  return out;
}

std::string ScrambleWave(std::string image) {
  // A shorter image is scrambled whole. XOR undoes itself, so a second call restores the original.
  size_t n = std::min<size_t>(image.size(), qv::keys::kWaveScrambleBytes);
  for (size_t i = 0; i < n; ++i) image[i] = static_cast<char>(image[i] ^ qv::keys::kWaveScrambleKey);
  return image;
}

std::string MakeOgg(int rate, int channels, const std::vector<int16_t>& samples, float quality) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) throw std::runtime_error("vorbis_encode_init_vbr");
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The fixed serial number keeps streams made from equal input from differing in it.
  ogg_stream_init(&os, 12345);
  std::string out;
  auto writePage = [&](const ogg_page& og) {
    out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
    out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
  };
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  // Vorbis wants its three headers first, and the flush below ends their page so that audio starts
  // on a new one.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) writePage(og);
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // 2500 frames go in as 1024, 1024 and 452; the next pass finds 0 left.
    size_t n = std::min<size_t>(1024, frames - done);
    if (n == 0) {
      // Zero frames tells the encoder that the input is over. It then marks its last packet, and
      // the page carrying that mark ends the outer loop.
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) {
          // The encoder wants one float array per channel, so the samples are de-interleaved and
          // -32768 becomes -1.0.
          buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
        }
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          writePage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  // The block and the encoder state refer to vi, so vi is cleared last.
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

namespace {

// Borrows the caller's string, which must outlive the decoding. pos stays between 0 and the size,
// so the subtraction in MemRead cannot wrap.
struct MemorySource {
  const std::string* data;
  size_t pos;
};

size_t MemRead(void* ptr, size_t size, size_t n, void* src) {
  auto* m = static_cast<MemorySource*>(src);
  size_t want = size * n;
  size_t have = m->data->size() - m->pos;
  size_t take = std::min(want, have);
  std::memcpy(ptr, m->data->data() + m->pos, take);
  m->pos += take;
  return size ? take / size : 0;
}
int MemSeek(void* src, ogg_int64_t off, int whence) {
  auto* m = static_cast<MemorySource*>(src);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m->pos) : static_cast<int64_t>(m->data->size());
  int64_t p = base + off;
  // Seeking exactly to the end is allowed; a refused seek leaves pos unchanged.
  if (p < 0 || p > static_cast<int64_t>(m->data->size())) return -1;
  m->pos = static_cast<size_t>(p);
  return 0;
}
long MemTell(void* src) { return static_cast<long>(static_cast<MemorySource*>(src)->pos); }

}  // namespace

std::vector<int16_t> DecodeOgg(const std::string& ogg) {
  MemorySource src{&ogg, 0};
  OggVorbis_File vf;
  // There is no close callback because the string belongs to the caller.
  ov_callbacks cb = {MemRead, MemSeek, nullptr, MemTell};
  if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) throw std::runtime_error("ov_open_callbacks");
  std::vector<int16_t> out;
  char buf[4096];
  int bitstream = 0;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples. The result counts bytes, not samples, and
    // may be less than the buffer holds.
    long got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &bitstream);
    if (got <= 0) break;
    size_t old = out.size();
    out.resize(old + static_cast<size_t>(got) / 2);
    std::memcpy(out.data() + old, buf, static_cast<size_t>(got));
  }
  ov_clear(&vf);
  return out;
}

}  // namespace qvtest

namespace qvtest {
std::string GamePath(const std::filesystem::path& path, bool directory) {
  std::string s = path.string();
  for (char& c : s) {
    if (c == '/') c = '\\';
  }
  // The directory "/tmp/a" becomes "\tmp\a\", and an empty one becomes "\".
  if (directory && (s.empty() || s.back() != '\\')) s += '\\';
  return s;
}
}  // namespace qvtest
