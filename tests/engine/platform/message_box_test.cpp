// Message boxes of the windowed backend without a window: the desktop's zenity box (a stand-in
// on PATH that records its arguments and answers with the exit status it is given), the text on
// stderr where there is no display, and the picture of the box the game draws itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/os/backend.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/drawn_box.h"
#include "engine/platform/os/text.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

namespace {

// Sets environment variables for one test and puts the old values back after it.
class BoxEnvironment {
 public:
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? old : "", old != nullptr});
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~BoxEnvironment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
      else unsetenv(it->name.c_str());
    }
  }

 private:
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> saved_;
};

std::string ReadBoxFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class DesktopBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef QV_WITH_SDL2
    GTEST_SKIP() << "built without the windowed backend";
#endif
    before_ = os::CurrentBackend();
    os::SelectBackend(os::Backend::Sdl2);
    bin_ = tmp_.path() / "bin";
    std::filesystem::create_directory(bin_);
    record_ = (tmp_.path() / "zenity-args.txt").string();
    // The only program on PATH: whatever the machine has installed stays out of the test.
    env_.Set("PATH", bin_.c_str());
    env_.Set("WAYLAND_DISPLAY", nullptr);
  }
  void TearDown() override {
    if (!IsSkipped()) os::SelectBackend(before_);
  }

  // A zenity that writes each argument on a line of its own and ends with `status`.
  void InstallZenity(int status) {
    std::ofstream z(bin_ / "zenity");
    z << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << record_ << "'; done\necho box-end >> '"
      << record_ << "'\nexit " << status << "\n";
    z.close();
    ASSERT_EQ(chmod((bin_ / "zenity").c_str(), 0755), 0);
  }

  os::Backend before_ = os::Backend::Headless;
  qvtest::TempDir tmp_;
  std::filesystem::path bin_;
  std::string record_;
  BoxEnvironment env_;
};

// With a display, the desktop's box is asked first, with the Big5 texts in UTF-8, and its exit
// status becomes the box's answer.
TEST_F(DesktopBoxes, ZenityIsAskedWithTheTextInUtf8AndItsAnswerCounts) {
  env_.Set("DISPLAY", ":4242");
  struct Case {
    const char* name;
    std::uint32_t type;
    int status;  // zenity's exit status
    int answer;
    const char* kindArg;
  };
  const Case cases[] = {
      {"warning OK", 0x30, 0, 1, "--warning\n"},
      {"error OK closed", 0x10, 1, 1, "--error\n"},
      {"yes/no, yes", 0x24, 0, 6, "--question\n"},
      {"yes/no, no", 0x24, 1, 7, "--question\n"},
      {"OK/cancel, cancel", 0x1, 1, 2, "--question\n"},
      {"retry/cancel, retry", 0x5, 0, 4, "--question\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(record_);
    InstallZenity(c.status);
    const std::string text = os::Big5("找不到音效裝置，遊戲將以無聲模式執行。"), caption = os::Big5("訊息");
    EXPECT_EQ(os::MessageBox(text.c_str(), caption.c_str(), c.type), c.answer);
    const std::string said = ReadBoxFile(record_);
    EXPECT_NE(said.find(c.kindArg), std::string::npos) << said;
    EXPECT_NE(said.find("--text=找不到音效裝置，遊戲將以無聲模式執行。\n"), std::string::npos) << said;
    EXPECT_NE(said.find("--title=訊息\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("box-end\n"), said.size() - 8) << "one box:\n" << said;
  }
}

// Without a display no box can be shown: the text is said on stderr, readable, and the first
// button answers at once; the desktop's box is not even tried (a zenity without a display ends
// with the status of "No" and would answer a question wrongly).
TEST_F(DesktopBoxes, WithoutADisplayTheTextGoesToStderrAndTheFirstButtonAnswers) {
  env_.Set("DISPLAY", nullptr);
  InstallZenity(1);
  struct Case {
    std::uint32_t type;
    int answer;
  };
  for (const Case& c : {Case{0x30, 1}, Case{0x24, 6}, Case{0x5, 4}}) {
    SCOPED_TRACE(c.type);
    const std::string text = os::Big5("遊戲資料檔案不存在 !"), caption = os::Big5("錯誤");
    testing::internal::CaptureStderr();
    const int answer = os::MessageBox(text.c_str(), caption.c_str(), c.type);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer);
    EXPECT_NE(err.find("[box] 錯誤: 遊戲資料檔案不存在 !\n"), std::string::npos) << err;
  }
  EXPECT_FALSE(std::filesystem::exists(record_)) << ReadBoxFile(record_);
}

TEST(DrawnBox, ButtonsAndTheirKeysFollowTheBoxType) {
  struct Case {
    std::uint32_t type;
    std::vector<int> answers;
    int escape;
  };
  const Case cases[] = {
      {0x00, {1}, 1}, {0x30, {1}, 1}, {0x01, {1, 2}, 2}, {0x03, {6, 7, 2}, 2}, {0x24, {6, 7}, 7}, {0x05, {4, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<int> got;
    for (const os::drawnbox::Button& b : os::drawnbox::ButtonsOf(c.type)) got.push_back(b.answer);
    EXPECT_EQ(got, c.answers);
    EXPECT_EQ(os::drawnbox::EscapeAnswerOf(c.type), c.escape);
  }
}

TEST(DrawnBox, Utf8IsReadAsCodePointsAndBadBytesStandForThemselves) {
  EXPECT_EQ(os::drawnbox::CodePoints("A中\xF0\x9F\x98\x80"), (std::vector<std::uint32_t>{'A', 0x4E2D, 0x1F600}));
  EXPECT_EQ(os::drawnbox::CodePoints("\xE4\xB8"), (std::vector<std::uint32_t>{0xE4, 0xB8}));
  EXPECT_EQ(os::drawnbox::CodePoints("\xC0\x80x"), (std::vector<std::uint32_t>{0xC0, 0x80, 'x'}));
}

// The picture: a long text is wrapped within the box, each line has ink, and the buttons lie
// side by side in the bottom strip, inside the box.
TEST(DrawnBox, LongTextsWrapAndButtonsStayInside) {
  std::string path;
  int index = 0;
  if (!os::drawnbox::FindFace(&path, &index)) GTEST_SKIP() << "no CJK face installed";
  std::string longText;
  for (int i = 0; i < 12; ++i) longText += "找不到音效裝置，遊戲將以無聲模式執行。";
  os::drawnbox::Picture one, many;
  ASSERT_TRUE(os::drawnbox::Paint("找不到音效裝置，遊戲將以無聲模式執行。", 0x30, 0, &one));
  ASSERT_TRUE(os::drawnbox::Paint(longText + "\nError module: /a/rather/long/path/to/the/program/online", 0x24, 1, &many));
  EXPECT_LE(many.w, 640);
  EXPECT_GT(many.h, one.h + 3 * many.lineHeight);
  ASSERT_EQ(many.buttons.size(), 2u);
  EXPECT_LT(many.buttons[0].x + many.buttons[0].w, many.buttons[1].x);
  EXPECT_LE(many.buttons[1].x + many.buttons[1].w, many.w);
  EXPECT_LE(many.buttons[1].y + many.buttons[1].h, many.h);
  // Every text line holds dark ink.
  for (int line = 0; line < 6; ++line) {
    int dark = 0;
    for (int y = many.textTop + line * many.lineHeight; y < many.textTop + (line + 1) * many.lineHeight; ++y)
      for (int x = many.textLeft; x < many.w; ++x) dark += (many.px[static_cast<std::size_t>(y) * many.w + x] & 0xFF) < 96;
    EXPECT_GT(dark, 40) << "line " << line;
  }
}

}  // namespace
