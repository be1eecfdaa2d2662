// The sample game's fonts draw every character the road can show: the names and lines
// testpeer's sample road sends, the client's own texts written in its sources, and the sample's
// own texts, in each of the five sizes; a TrueType face that lacks some of them makes writing
// the game fail with the characters named.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/platform/os/text.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"
#include "tools/testpeer/sample_road.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | (at + i < b.size() ? b[at + i] : 0);
  return v;
}

// The Big5 characters of `big5` that the written double-byte font file maps to a blank glyph
// (0 or 1), as UTF-8.
std::string Missing(const std::vector<std::uint8_t>& font, const std::string& big5) {
  const std::uint32_t table = Le(font, 72, 4);
  std::string missing;
  for (std::size_t i = 0; i + 1 < big5.size(); ++i) {
    const auto lead = static_cast<unsigned char>(big5[i]);
    if (lead < 0x81) continue;
    const std::uint32_t code = lead << 8 | static_cast<unsigned char>(big5[i + 1]);
    if (Le(font, table + 2 * (code - 0x8000), 2) <= 1) missing += os::Big5ToUtf8(big5.substr(i, 2));
    ++i;
  }
  return missing;
}

// The string literals of the client's sources that hold characters outside ASCII, in Big5:
// the texts the client writes itself (kill lines, message boxes, report titles).
std::vector<std::string> ClientLiterals() {
  std::vector<std::string> out;
  for (const char* folder : {"client", "engine"}) {
    const fs::path root = fs::path(QV_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string line;
      while (std::getline(in, line)) {
        const std::size_t comment = line.find("//");
        std::size_t at = 0;
        while ((at = line.find('"', at)) != std::string::npos && at < comment) {
          const std::size_t end = line.find('"', at + 1);
          if (end == std::string::npos) break;
          const std::string literal = line.substr(at + 1, end - at - 1);
          for (unsigned char c : literal)
            if (c >= 0x80) {
              out.push_back(os::Big5(literal));
              break;
            }
          at = end + 1;
        }
      }
    }
  }
  return out;
}

class SampleFonts : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(qvtest::CopySampleGame(tmp_.str(), samplegame::Options{}), ""); }
  std::vector<std::uint8_t> Font(const char* name) { return ReadBytes(tmp_.path() / "DATA" / name); }
  qvtest::TempDir tmp_;
};

const char* const kDoubleFonts[] = {"FONT12.FNT", "FONT16-00.FNT", "FONT20-00.FNT", "FONT36-00.FNT", "FONT48-00.FNT"};

TEST_F(SampleFonts, TheRoadsNamesAndLinesHaveGlyphs) {
  std::vector<std::string> texts = testpeer::SampleRoadTexts();
  // The chief's name on his plate and in the party question; the line a kill writes.
  texts.push_back(os::Big5("村長"));
  texts.push_back(os::Big5("你->擊殺了"));
  for (const char* name : kDoubleFonts) {
    const std::vector<std::uint8_t> font = Font(name);
    ASSERT_GT(font.size(), 80u) << name;
    for (const std::string& t : texts) EXPECT_EQ(Missing(font, t), "") << name << ": " << os::Big5ToUtf8(t);
  }
}

TEST_F(SampleFonts, TheClientsOwnTextsHaveGlyphs) {
  const std::vector<std::string> literals = ClientLiterals();
  ASSERT_FALSE(literals.empty());
  for (const char* name : kDoubleFonts) {
    const std::vector<std::uint8_t> font = Font(name);
    for (const std::string& t : literals) EXPECT_EQ(Missing(font, t), "") << name << ": " << os::Big5ToUtf8(t);
  }
}

TEST_F(SampleFonts, TheSamplesOwnTextsHaveGlyphs) {
  const std::vector<std::uint8_t> font = Font("FONT16-00.FNT");
  for (const samplegame::FontText& t : samplegame::FontTexts()) EXPECT_EQ(Missing(font, t.big5), "") << t.source;
}

TEST(SampleFontFace, AFaceWithoutTheRoadsCharactersFailsTheGame) {
  const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (!fs::exists(face)) GTEST_SKIP() << "no " << face;
  qvtest::TempDir tmp;
  samplegame::Options o;
  o.fontPath = face;
  const std::string error = samplegame::WriteSampleGame(tmp.str(), o);
  EXPECT_NE(error.find("lack glyphs"), std::string::npos) << error;
  EXPECT_NE(error.find("testpeer's sample road"), std::string::npos) << error;
  EXPECT_NE(error.find("村長"), std::string::npos) << error;
}

}  // namespace
