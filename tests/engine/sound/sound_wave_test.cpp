/*
 * Feeds generated WAVE images, well formed, damaged, cut short and scrambled, to Snd_ParseWave and
 * checks which are accepted and what sample range is reported. A table drives the first test, with
 * one changed property in most rows; the second checks that a scrambled image is restored in the
 * caller's own buffer. Because parsing may rewrite its input, each case is parsed from a private
 * copy.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/sound/sound.h"
#include "tests/support/sound_fixtures.h"

namespace {

using qvtest::Chunk;
using qvtest::MakeWave;
using qvtest::WaveSpec;

std::string Le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// One table row; dataBytes is compared when both the expected and the actual result are success.
struct Case {
  const char* what;
  std::string image;
  bool ok;
  uint32_t dataBytes;
};

TEST(WaveImage, ChunksAreWalkedWithinTheImage) {
  const std::string pcm(400, '\x11');  // 100 stereo 16-bit frames
  WaveSpec plain;
  WaveSpec fact = plain;
  fact.chunkBetween = Chunk("fact", Le32(100));
  WaveSpec longFmt = plain;
  longFmt.formatLength = 18;
  WaveSpec hugeFact = plain;
  // The claimed length is chosen to wrap: the chunk body starts at offset 44, and 44 + 0xFFFFFFF0
  // in 32 bits is 28, back inside the image. A bounds test on that sum would accept it.
  hugeFact.chunkBetween = "fact" + Le32(0xFFFFFFF0u) + Le32(1);
  WaveSpec lyingData = plain;
  lyingData.dataLengthField = 0x7FFFFFFF;
  WaveSpec oddData = plain;
  // A stereo 16-bit frame takes 4 bytes, so 398 bytes hold 99 whole frames, 396 bytes, and the
  // last 2 are dropped.
  oddData.dataLengthField = 398;
  WaveSpec shortFmt = plain;
  shortFmt.formatLength = 12;
  WaveSpec float32 = plain;
  float32.formatTag = 3;
  WaveSpec three = plain;
  three.channels = 3;
  WaveSpec bits24 = plain;
  bits24.bits = 24;
  WaveSpec mono8 = plain;
  mono8.channels = 1;
  mono8.bits = 8;
  std::string hugeFmt = MakeWave(plain, pcm);
  // Offset 16 is the length field of the format chunk, after the 12-byte RIFF header and the
  // chunk's 4-byte name.
  std::memcpy(hugeFmt.data() + 16, Le32(0xFFFFFFFFu).data(), 4);

  // Only a fact chunk is accepted between format and data; a well-formed LIST chunk there is
  // refused. The cut at 40 falls just before the data length field, and the cut at 22 falls two
  // bytes into the format record.
  Case cases[] = {
      {"plain", MakeWave(plain, pcm), true, 400},
      {"fact chunk between", MakeWave(fact, pcm), true, 400},
      {"longer format record", MakeWave(longFmt, pcm), true, 400},
      {"8-bit mono", MakeWave(mono8, pcm), true, 400},
      {"data length past the end is clipped", MakeWave(lyingData, pcm), true, 400},
      {"a part frame is dropped", MakeWave(oddData, pcm), true, 396},
      {"LIST chunk between", MakeWave({44100, 2, 16, Chunk("LIST", "abcd")}, pcm), false, 0},
      {"fact length past the end", MakeWave(hugeFact, pcm), false, 0},
      {"format length past the end", hugeFmt, false, 0},
      {"format record too short", MakeWave(shortFmt, pcm), false, 0},
      {"not PCM", MakeWave(float32, pcm), false, 0},
      {"three channels", MakeWave(three, pcm), false, 0},
      {"24 bits", MakeWave(bits24, pcm), false, 0},
      {"no samples", MakeWave(plain, ""), false, 0},
      {"cut inside the data header", MakeWave(plain, pcm).substr(0, 40), false, 0},
      {"cut inside the format", MakeWave(plain, pcm).substr(0, 22), false, 0},
      {"three bytes", "RIF", false, 0},
      {"empty", "", false, 0},
      {"scrambled", qvtest::ScrambleWave(MakeWave(plain, pcm)), true, 400},
      {"scrambled and shorter than the scramble", qvtest::ScrambleWave(MakeWave(plain, "").substr(0, 30)), false, 0},
      {"garbage", std::string(100, '\x5a'), false, 0},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> image(c.image.begin(), c.image.end());
    WaveInfo info{};
    bool ok = Snd_ParseWave(image.data(), static_cast<uint32_t>(image.size()), &info);
    EXPECT_EQ(ok, c.ok) << c.what;
    if (ok && c.ok) {
      EXPECT_EQ(info.dataBytes, c.dataBytes) << c.what;
      EXPECT_LE(info.dataOffset + info.dataBytes, image.size()) << c.what;
      // The samples are all 0x11, so this catches an offset that lies inside the image but points
      // at a header.
      EXPECT_EQ(image[info.dataOffset], 0x11) << c.what;
    }
  }
}

TEST(WaveImage, UnscramblingHappensInPlaceOnce) {
  std::string plain = MakeWave({}, std::string(40, '\x22'));
  std::string scrambled = qvtest::ScrambleWave(plain);
  std::vector<uint8_t> image(scrambled.begin(), scrambled.end());
  WaveInfo info{};
  ASSERT_TRUE(Snd_ParseWave(image.data(), static_cast<uint32_t>(image.size()), &info));
  EXPECT_EQ(std::string(image.begin(), image.end()), plain);
  // The image is plain by now, so parsing must leave it alone; unscrambling it again would spoil
  // it.
  ASSERT_TRUE(Snd_ParseWave(image.data(), static_cast<uint32_t>(image.size()), &info)) << "a second look finds RIFF";
  EXPECT_EQ(info.format.rate, 44100);
  EXPECT_EQ(info.format.channels, 2);
  EXPECT_EQ(info.format.bits, 16);
}

}  // namespace
