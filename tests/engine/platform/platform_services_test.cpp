/*
 * Exercises the small services of the platform layer through their public calls: code-page
 * conversion, named slots, the pumped wait, path and name-list helpers, and the file dialogs. The
 * dialog tests run on the headless backend, where a test first queues an answer and then makes the
 * call that consumes it. A dialog call that finds the queue empty behaves as if the user had
 * cancelled.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/platform/os/dialog.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/process.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

TEST(CodePages, Big5HelperAndConversions) {
  EXPECT_EQ(os::Big5("中文"), "\xA4\xA4\xA4\xE5");
  EXPECT_EQ(os::Big5("Message"), "Message");
  EXPECT_EQ(os::Big5ToUtf8("\xA4\xA4\xA4\xE5"), "中文");
  // A character Big5 cannot hold is dropped, the rest kept.
  EXPECT_EQ(os::Big5("a😀b"), "ab");
  // A cut double-byte character at the end is dropped, never read past.
  EXPECT_EQ(os::Big5ToUtf8(std::string("x\xA4", 2)), "x");
  std::string gbk;
  ASSERT_TRUE(os::Convert(os::kCpUtf8, os::kCpGbk, "中文", gbk));
  EXPECT_EQ(gbk, "\xD6\xD0\xCE\xC4");
  // The string is filled beforehand so that the checks below prove a refused code page empties the
  // output instead of leaving old text.
  std::string out = "junk";
  EXPECT_FALSE(os::Convert(1234, os::kCpUtf8, "x", out));
  EXPECT_TRUE(out.empty());
}

TEST(NamedSlots, HeldWhileOpenAndFreedOnRelease) {
  const std::string name = "QVTEST_NAMED_" + std::to_string(os::ProcessId());
  int a = os::ClaimNamedSlot(name.c_str());
  ASSERT_GE(a, 0);
  EXPECT_EQ(os::ClaimNamedSlot(name.c_str()), -1);
  EXPECT_TRUE(os::IsNamedSlotHeld(name.c_str()));
  os::ReleaseNamedSlot(a);
  EXPECT_FALSE(os::IsNamedSlotHeld(name.c_str()));
  std::string tooLong(200, 'n');
  EXPECT_EQ(os::ClaimNamedSlot(tooLong.c_str()), -1);
}

// The argument divided by 50, rounded down, gives the milliseconds to wait: 1000 / 50 = 20 and 49
// / 50 = 0.
TEST(PumpFor, WaitsUnitsOverFiftyMilliseconds) {
  const std::uint32_t start = Plat_GetTicks();
  Plat_PumpFor(1000);  // 20 ms on the virtual clock
  const std::uint32_t waited = Plat_GetTicks() - start;
  EXPECT_GE(waited, 20u);
  EXPECT_LE(waited, 21u);
  const std::uint32_t again = Plat_GetTicks();
  Plat_PumpFor(49);  // 0 ms
  EXPECT_EQ(Plat_GetTicks(), again);
}

TEST(FilterExtension, AppendsOnlyForNamesWithoutExtension) {
  // Only a dot in the last path component counts as an extension, so dir.d\picture still gets
  // .bmp, while the pattern *.* has no extension to add.
  struct Case {
    const char* name;
    const char* filter;
    const char* out;
  } cases[] = {
      {"picture", "Bitmap (*.bmp)", "picture.bmp"},
      {"picture.jpg", "Bitmap (*.bmp)", "picture.jpg"},
      {"picture", "All (*.*)", "picture"},
      {"dir.d\\picture", "Bitmap (*.bmp)", "dir.d\\picture.bmp"},
  };
  for (const Case& c : cases) {
    char buf[kPlatMaxPath];
    std::strcpy(buf, c.name);
    Plat_AddFilterExtension(buf, c.filter);
    EXPECT_STREQ(buf, c.out) << c.name;
  }
  // The text fills all but two bytes: one takes the terminator and one stays free, too few for the
  // four characters of .bmp.
  char full[kPlatMaxPath];
  std::memset(full, 'a', sizeof full - 2);
  full[sizeof full - 2] = 0;
  Plat_AddFilterExtension(full, "Bitmap (*.bmp)");
  EXPECT_EQ(std::strlen(full), sizeof full - 2);  // no room: unchanged
}

TEST(MultiString, Walk) {
  // The literal's own terminator follows the last written zero, which gives the empty string that
  // ends the list.
  const char block[] = "dir\0a.txt\0b.txt\0";
  const char* p = Plat_NextMultiString(block);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "a.txt");
  p = Plat_NextMultiString(p);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "b.txt");
  EXPECT_EQ(Plat_NextMultiString(p), nullptr);
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    os::headless::ClearDialogs();
    dir = os::ToGamePath(tmp.str()) + "\\";
    tmp.Write("one.bmp", "1");
    tmp.Write("two.bmp", "2");
  }
  qvtest::TempDir tmp;
  std::string dir;
};

TEST_F(Dialogs, SaveCompletesTheExtensionAndFillsTheRecord) {
  os::headless::QueueDialogAnswer({dir + "newpic"});
  char outDir[kPlatMaxPath] = "";
  char record[kPlatNameRecordSize] = {0};
  // The name starts at byte 1; it is the dialog's suggestion on the way in and the chosen name on
  // the way out.
  std::strcpy(record + 1, "start");
  const char* r = Plat_BrowseFolder("Save", "Bitmap (*.bmp)", outDir, record, 1, 0, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r), dir + "newpic.bmp");
  EXPECT_EQ(std::string(outDir), dir);
  EXPECT_EQ(record[0], 1);
  EXPECT_STREQ(record + 1, "newpic.bmp");
  ASSERT_EQ(os::headless::Dialogs().size(), 1u);
  EXPECT_EQ(os::headless::Dialogs()[0].pattern, "*.bmp");
  EXPECT_EQ(os::headless::Dialogs()[0].initialName, "start");
}

TEST_F(Dialogs, OpenNeedsAnExistingFileAndCancelGivesNull) {
  os::headless::QueueDialogAnswer({dir + "missing.bmp"});
  // The first call uses up the queued answer and fails because the file is absent; the second
  // finds no answer left.
  EXPECT_EQ(Plat_BrowseFolder("Open", "Bitmap (*.bmp)", nullptr, nullptr, 0, 0, nullptr), nullptr);
  EXPECT_EQ(Plat_BrowseFolder("Open", "Bitmap (*.bmp)", nullptr, nullptr, 0, 0, nullptr), nullptr);  // cancelled
}

TEST_F(Dialogs, MultipleSelectionGivesDirectoryAndNameList) {
  os::headless::QueueDialogAnswer({dir + "one.bmp", dir + "two.bmp"});
  char outDir[kPlatMaxPath] = "";
  char record[kPlatNameRecordSize] = {0};
  const char* r = Plat_BrowseFolder("Open", "Bitmap (*.bmp)", outDir, record, 2, 0, nullptr);
  ASSERT_NE(r, nullptr);
  // The returned directory has no trailing backslash, unlike outDir, and the chosen names follow
  // it as a multi-string.
  EXPECT_EQ(std::string(r) + "\\", dir);
  const char* first = Plat_NextMultiString(r);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "one.bmp");
  const char* second = Plat_NextMultiString(first);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "two.bmp");
  EXPECT_EQ(Plat_NextMultiString(second), nullptr);
  EXPECT_EQ(std::string(outDir), dir);
  EXPECT_STREQ(record + 1, "one.bmp");
}

TEST_F(Dialogs, ChooseFolder) {
  char path[kPlatMaxPath] = "";
  os::headless::QueueDialogAnswer({dir + "sub"});
  // The folder sub was never created, so the answer is taken without asking for it to exist.
  EXPECT_EQ(Plat_ChooseFolder(path, "Pick", dir.c_str()), 1);
  EXPECT_EQ(std::string(path), dir + "sub");
  EXPECT_EQ(Plat_ChooseFolder(path, "Pick", dir.c_str()), 0);
}

}  // namespace
