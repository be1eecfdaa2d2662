/*
 * Tests the platform layer's error paths: message boxes, error codes with an optional callback,
 * fatal errors that unwind to a recovery point, and crash reports. The box tests use the headless
 * backend, which records boxes, so a test calls a Plat_ function and then reads the record. The
 * fatal text links two steps: Plat_FatalError stores it while a recovery point is armed, and
 * Plat_ShowFatalText later shows and empties it. Crash reports are composed into a caller's buffer
 * and compared as text, while the tests that really crash run in a child process and are judged by
 * its exit code and stderr.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "engine/platform/errors.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "engine/platform/platform.h"

namespace {

// The settings behind these calls outlive a single test, so SetUp puts each one back to a known
// start; a test may then count boxes from zero.
class ErrorBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    os::headless::ClearBoxes();
    os::headless::SetBoxEcho(false);
    os::headless::SetBoxOpenTime(0);
    Plat_SuppressMessageBoxes(0);
    Plat_SetErrorCallback(nullptr);
    Plat_SetFatalText("");
  }
  void TearDown() override {
    os::headless::SetBoxOpenTime(0);
    Plat_SetErrorCallback(nullptr);
  }
  const std::vector<os::headless::BoxRecord>& Boxes() { return os::headless::Boxes(); }
};

TEST_F(ErrorBoxes, TicksDoNotAdvanceWhileABoxIsOpen) {
  // The box stays open for 5000 ms: the raw clock moves by that much, and Plat_GetTicks must leave
  // the whole span out. The exact 5000 and 20 need a clock that moves only by the time asked for;
  // with a real one these checks would be flaky.
  os::headless::SetBoxOpenTime(5000);
  const std::uint32_t rawBefore = os::TickMs();
  const std::uint32_t before = Plat_GetTicks();
  EXPECT_EQ(Plat_MessageBox("text", "caption", 0), mb::kIdOk);
  EXPECT_EQ(os::TickMs() - rawBefore, 5000u);  // the box really was "open"
  EXPECT_EQ(Plat_GetTicks(), before);
  os::SleepMs(20);
  EXPECT_EQ(Plat_GetTicks() - before, 20u);  // the clock runs on afterwards
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].type, mb::kSetForeground);  // type 0 still comes to the front
}

TEST_F(ErrorBoxes, TypesGainForegroundUnlessTopmostAndAnswersComeFromTheQueue) {
  // Answers are used up in order: the first box gets No, the second Cancel, and the third finds
  // none left.
  os::headless::QueueBoxAnswers({mb::kIdNo, mb::kIdCancel});
  EXPECT_EQ(Plat_MessageBox("q", "c", mb::kYesNo), mb::kIdNo);
  EXPECT_EQ(Plat_MessageBox("q", "c", mb::kOkCancel | mb::kTopmost), mb::kIdCancel);
  EXPECT_EQ(Plat_MessageBox("q", "c", mb::kRetryCancel), mb::kIdRetry);  // queue empty: first button
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0].type, mb::kYesNo | mb::kSetForeground);
  EXPECT_EQ(Boxes()[1].type, mb::kOkCancel | mb::kTopmost);
}

TEST_F(ErrorBoxes, SuppressedBoxesShowNothing) {
  Plat_SuppressMessageBoxes(1);
  // 0 is no button's id, so a caller can tell a suppressed box from an answered one.
  EXPECT_EQ(Plat_MessageBox("t", "c", 0), 0);
  EXPECT_TRUE(Boxes().empty());
  Plat_SuppressMessageBoxes(0);
}

TEST_F(ErrorBoxes, ErrorCodeWithoutCallbackShowsThePlainBox) {
  // With null strings the text is built from the code alone. The wording is compared literally,
  // odd grammar and double space included, so it can only change together with the code that
  // builds it.
  EXPECT_EQ(Plat_ShowErrorCode(7, nullptr, nullptr), mb::kIdOk);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "An error occur, Error code:  7");
  EXPECT_EQ(Boxes()[0].caption, "System Error Report");
}

TEST_F(ErrorBoxes, CallbackAnswerSuppressesTheBox) {
  Plat_SetErrorCallback([](std::int32_t code, const char*, const char*) -> std::int32_t { return code * 2; });
  EXPECT_EQ(Plat_ShowErrorCode(21, "a", "b"), 42);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ErrorBoxes, FatalErrorWithoutPointOrTextShowsNothing) {
  Plat_FatalError(nullptr);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ErrorBoxes, FatalErrorWithoutPointShowsAtOnceAndReturns) {
  // With no recovery point there is nowhere to unwind to, so the box opens inside the call. The
  // stored text stays empty, which keeps a later Plat_ShowFatalText from showing it twice.
  Plat_FatalError("boom");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "boom");
  EXPECT_EQ(Boxes()[0].caption, "Message");
  EXPECT_EQ(Boxes()[0].type, mb::kIconWarning | mb::kSetForeground);
  EXPECT_STREQ(Plat_GetFatalText(), "");
}

TEST_F(ErrorBoxes, FatalErrorReturnsToTheRecoveryPointAndIsShownLater) {
  bool after = false;
  std::string destroyed;
  // Writes only from its destructor, so the string shows whether the way back really unwound the
  // stack; a jump past destructors would leave it empty.
  struct Guard {
    std::string* out;
    ~Guard() { *out = "unwound"; }
  };
  std::int32_t r = Plat_SetRecoveryPoint([&] {
    Guard g{&destroyed};
    Plat_FatalError("disk gone");
    after = true;
  });
  // -1 means the body was left through a fatal error; a body that runs to its end gives 0.
  EXPECT_EQ(r, -1);
  EXPECT_FALSE(after);
  EXPECT_EQ(destroyed, "unwound");  // destructors ran on the way back
  EXPECT_TRUE(Boxes().empty());     // shown at shutdown, not now
  EXPECT_STREQ(Plat_GetFatalText(), "disk gone");
  Plat_ShowFatalText();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "disk gone");
  EXPECT_STREQ(Plat_GetFatalText(), "");
  // The first call emptied the text, so this one has nothing to show and the count stays at 1.
  Plat_ShowFatalText();
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ErrorBoxes, FinishedPointIsNotReentered) {
  EXPECT_EQ(Plat_SetRecoveryPoint([] {}), 0);
  EXPECT_FALSE(Plat_IsRecoveryArmed());
  Plat_FatalError("late");  // no stale jump: shown at once instead
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ErrorBoxes, InnermostPointCatches) {
  int outerAfter = 0;
  std::int32_t inner = 0;
  // The inner point takes the error, so the outer body carries on after it and ends normally with
  // 0.
  std::int32_t outer = Plat_SetRecoveryPoint([&] {
    inner = Plat_SetRecoveryPoint([] { Plat_FatalError("inner"); });
    outerAfter = 1;
  });
  EXPECT_EQ(inner, -1);
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(outerAfter, 1);
}

TEST_F(ErrorBoxes, ReportErrorShowsTheCodeThenUnwinds) {
  // The box is shown before unwinding and no fatal text is stored, so the error is not shown again
  // later.
  std::int32_t r = Plat_SetRecoveryPoint([] { Plat_ReportError(11, nullptr, nullptr); });
  EXPECT_EQ(r, -1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "An error occur, Error code:  11");
  EXPECT_STREQ(Plat_GetFatalText(), "");
}

TEST_F(ErrorBoxes, FatalTextIsCutAt255WithoutSplittingACharacter) {
  std::string ascii(300, 'a');
  // The result counts the terminator: 255 characters kept plus 1 gives 256.
  EXPECT_EQ(Plat_SetFatalText(ascii.c_str()), 256);
  EXPECT_EQ(std::strlen(Plat_GetFatalText()), 255u);
  std::string big5 = "aa";
  while (big5.size() < 300) big5 += "\xA4\xA4";
  Plat_SetFatalText(big5.c_str());
  const std::string kept = Plat_GetFatalText();
  EXPECT_EQ(kept.size(), 254u);  // "aa" + 126 whole characters; 255 would split one
  Plat_SetFatalText("");
}

TEST(CrashReport, EnglishReportHasCodeMeaningModuleAndAddress) {
  char report[2048];
  // The address of a function linked into this program, so the module lookup has to find the test
  // binary itself.
  const auto here = reinterpret_cast<std::uintptr_t>(&Plat_ComposeCrashReport);
  Plat_ComposeCrashReport(report, sizeof report, 0xC0000005u, here, true, 0);
  const std::string r = report;
  EXPECT_EQ(r.rfind("This program will be terminated beacuse an error occur:\n\nError module: ", 0), 0u) << r;
  EXPECT_NE(r.find("\nError Code: 0xC0000005\nMeaning: Memory access violation.\n\nAddress: 0x"), std::string::npos) << r;
  EXPECT_EQ(r.find("DirectDraw"), std::string::npos);
  EXPECT_NE(r.find(program_invocation_short_name), std::string::npos) << r;  // the module is this program
}

TEST(CrashReport, UnknownCodeHasNoMeaningAndLockedSurfacesAddALine) {
  char report[2048];
  // The last argument, 2 here, brings in the surface line; with 0 the line is absent. An unknown
  // code leaves the meaning empty and also lacks the blank line that follows a known one.
  Plat_ComposeCrashReport(report, sizeof report, 0x12345678u, 0x1000, true, 2);
  const std::string r = report;
  EXPECT_NE(r.find("\n*** Crash in DirectDraw Surface Locked ***\n\n"), std::string::npos);
  EXPECT_NE(r.find("Error Code: 0x12345678\nMeaning: \nAddress: 0x1000\n"), std::string::npos) << r;
}

TEST(CrashReport, Big5ReportAndMeaningTable) {
  char report[2048];
  // The report holds Big5 bytes, so the expected strings are converted from this file's UTF-8
  // before the search.
  Plat_ComposeCrashReport(report, sizeof report, 0xC0000094u, 0, false, 0);
  const std::string r = report;
  EXPECT_NE(r.find(os::Big5("整數除零")), std::string::npos);
  EXPECT_NE(r.find(os::Big5("\n錯誤代碼: 0xC0000094\n錯誤原因: ")), std::string::npos);
  EXPECT_STREQ(Plat_ExceptionMeaning(0xC00000FDu, true), "Stack overflow.");
  EXPECT_EQ(Plat_ExceptionMeaning(0xE06D7363u, true), nullptr);
  char tiny[24];
  // 24 bytes hold 23 characters and the terminator, far less than the full report.
  Plat_ComposeCrashReport(tiny, sizeof tiny, 0xC0000005u, 0, true, 0);
  EXPECT_EQ(std::strlen(tiny), sizeof tiny - 1);  // cut, never overrun
}

TEST(CrashReport, ModuleLineNeedsMoreThanTwentyCharacters) {
  char text[64] = "";
  EXPECT_EQ(Plat_DescribeFaultModule(reinterpret_cast<std::uintptr_t>(&Plat_ComposeCrashReport), text, 20, true), 0);
  EXPECT_STREQ(text, "");
  EXPECT_GT(Plat_DescribeFaultModule(reinterpret_cast<std::uintptr_t>(&Plat_ComposeCrashReport), text, 40, true), 0);
  EXPECT_LT(std::strlen(text), 40u);
}

int g_callbackCalls = 0;
// Runs in the death test's child, whose variables the parent cannot see, so it prints what it
// received to stderr for the pattern to match.
void CountingCrashCallback(const PlatCrashInfo& info) {
  ++g_callbackCalls;
  std::fprintf(stderr, "callback code %X report-has-code %d\n", info.code,
               std::strstr(info.report, "0xC0000005") != nullptr);
}

TEST(CrashHandlerDeathTest, SegfaultWritesTheReportAndCallsTheCallback) {
  // The threadsafe style starts the test binary afresh for the child instead of continuing from a
  // bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Plat_InstallCrashHandler(1, CountingCrashCallback);
        raise(SIGSEGV);
      },
      ::testing::ExitedWithCode(1),
      "Error Code: 0xC0000005\nMeaning: Memory access violation.\n(.|\n)*callback code C0000005 report-has-code 1");
}

// No exception is active here: std::terminate alone must lead to the report, under a code that
// Plat_ExceptionMeaning answers with null.
TEST(CrashHandlerDeathTest, UncaughtExceptionIsReportedWithoutMeaning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Plat_InstallCrashHandler(1, nullptr);
        std::terminate();
      },
      ::testing::ExitedWithCode(1), "Error Code: 0xE06D7363\nMeaning: \nAddress");
}

TEST(CrashHandler, InstallAndRemoveTrackTheFlags) {
  Plat_InstallCrashHandler(0, CountingCrashCallback);
  EXPECT_NE(PlatformFlags & plat_flags::kCrashHandler, 0u);
  EXPECT_NE(PlatformFlags & plat_flags::kCrashCallback, 0u);
  // -1 removes the handler and has to clear the callback flag along with it.
  Plat_InstallCrashHandler(-1, nullptr);
  EXPECT_EQ(PlatformFlags & (plat_flags::kCrashHandler | plat_flags::kCrashCallback), 0u);
  Plat_InstallCrashHandler(-1, nullptr);  // removing twice is harmless
}

}  // namespace
