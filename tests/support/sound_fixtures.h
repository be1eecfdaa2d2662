#pragma once
// Sound fixtures made at test time: RIFF WAVE images and Ogg Vorbis streams, and the
// reference decoding of a stream.

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

struct WaveSpec {
  int rate = 44100;
  int channels = 2;
  int bits = 16;
  std::string chunkBetween;  // a whole chunk put between "fmt " and "data" (e.g. a "fact")
  int formatTag = 1;
  uint32_t formatLength = 16;  // extra bytes beyond 16 are zeros
  int64_t dataLengthField = -1;  // -1: the true length
};

// A WAVE image holding `samples` (raw little-endian bytes).
std::string MakeWave(const WaveSpec& desc, const std::string& samples);
// Raw bytes of 16-bit samples.
std::string Pcm16Bytes(const std::vector<int16_t>& samples);
// Interleaved 16-bit samples of a deterministic test signal (a few sines and a ramp).
std::vector<int16_t> TestSignal(int channels, int frames, int seed = 1);
// A chunk with id and body (padded to even length).
std::string Chunk(const std::string& id, const std::string& body);
// The image with its first 85 bytes XORed by the sound files' scramble key.
std::string ScrambleWave(std::string image);

// An Ogg Vorbis stream of interleaved 16-bit samples.
std::string MakeOgg(int rate, int channels, const std::vector<int16_t>& samples, float quality = 0.3f);
// Every sample of the stream as vorbisfile decodes it.
std::vector<int16_t> DecodeOgg(const std::string& ogg);

}  // namespace qvtest

#include <filesystem>

namespace qvtest {
// The game's "\" form of a disk path; directories get a trailing "\".
std::string GamePath(const std::filesystem::path& path, bool directory);
}  // namespace qvtest
