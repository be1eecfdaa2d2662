// The native table and the native-call instruction.

#include <bit>
#include <string>
#include <vector>

#include "tests/client/script/script_test_util.h"

namespace {

using scripttest::Load;
using scripttest::VmTest;

// Checks the native table and the instruction that calls into it. Small natives are put into
// slots, a short script calls them, and the tests look at the frame it leaves. Some natives also
// record what they were given in this shared list, which SetUp empties before each test, so an
// empty list shows that none of those ran.
std::vector<std::string> g_calls;

// Puts each argument in its own decimal digit, so 1, 2, 3 gives 123 and a swapped order would show
// in the result.
NativeResult Three(const NativeArgs& a) {
  g_calls.push_back(std::to_string(a.count) + ":" + std::to_string(a.Int(0)) + "," + std::to_string(a.Int(1)) + "," +
                    std::to_string(a.Int(2)));
  return NativeResult::Int(a.Int(0) * 100 + a.Int(1) * 10 + a.Int(2));
}
// Records both arguments as text, whether the second is one, and how many texts are alive during
// the call.
NativeResult Texts(const NativeArgs& a) {
  g_calls.push_back(std::string(a.Text(0)) + "|" + a.Text(1) + "|" + (a.IsText(1) ? "t" : "n") + "|" +
                    std::to_string(Script_LiveTextCount()));
  return NativeResult::Text(a.Text(0));  // the VM copies it before the argument goes away
}
NativeResult Half(const NativeArgs& a) { return NativeResult::Float(a.Float(0) / 2.0f); }
NativeResult Null(const NativeArgs&) { return NativeResult::Text(nullptr); }
// Exactly twelve arguments are summed, so 2 to 13 gives 90.
NativeResult Twelve(const NativeArgs& a) {
  int32_t sum = 0;
  for (int i = 0; i < 12; ++i) sum += a.Int(i);
  // Reads past the count see 0, never stray stack.
  return NativeResult::Int(sum + a.Int(12) + a.Int(-1));
}

class Natives : public VmTest {
 protected:
  void SetUp() override {
    VmTest::SetUp();
    g_calls.clear();
  }
  // Runs "code" in a fresh function and answers the frame it leaves.
  std::vector<ScriptValue> RunCode(const std::string& code) {
    // The file must land in slot 0, which the call below uses, so a test calls this once.
    EXPECT_EQ(Load(".func t 0 0\n" + code + "\n.word 999\n"), 0);
    int32_t id = Script_CallFunction(0, "t");
    EXPECT_EQ(Script_ResumeRun(id), 0);
    return Frame(id);
  }
};

TEST_F(Natives, TableBoundsAndDefault) {
  // Valid slots are 0 to 1023. Setting one on either side must be ignored, and the script call to
  // 1024 further down gets the default's 0.
  Script_SetNative(1024, Three);
  Script_SetNative(-1, Three);
  EXPECT_EQ(Script_GetNative(1024), &Script_DefaultNative);
  EXPECT_EQ(Script_GetNative(1023), &Script_DefaultNative);
  Script_SetNative(1023, Three);
  EXPECT_EQ(Script_GetNative(1023), &Three);
  Script_ClearNatives();
  EXPECT_EQ(Script_GetNative(1023), &Script_DefaultNative);
  auto frame = RunCode("native 1024 0 1");
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].value, 0u);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Natives, ArgumentsArriveInPushOrder) {
  Script_SetNative(10, Three);
  auto frame = RunCode("push 1\npush 2\npush 3\nnative 10 3 1");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"3:1,2,3"}));
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].value, 123u);
}

TEST_F(Natives, TextArgumentsAreSeenAndFreed) {
  Script_SetNative(11, Texts);
  auto frame = RunCode("pushs \"\\xA4\\xA4abc\"\npush 4\nnative 11 2 3");
  // During the call only the argument is alive; afterwards only the copied result.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"\xA4\xA4" "abc||n|1"}));  // only the argument itself
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].kind, kScriptKindText);
  // The literal is split because a C++ hex escape takes in every hex digit that follows, and "abc"
  // are hex digits.
  EXPECT_EQ(TextOf(frame[0]), "\xA4\xA4" "abc");
  EXPECT_EQ(Script_LiveTextCount(), 1u);
}

TEST_F(Natives, ResultKindZeroLeavesTheStackAsBefore) {
  Script_SetNative(10, Three);
  // The three arguments are popped and nothing is pushed, so only the 42 beneath them stays.
  auto frame = RunCode("push 42\npush 1\npushs \"x\"\npush 3\nnative 10 3 0");
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].value, 42u);
}

TEST_F(Natives, FloatAndNullTextResults) {
  Script_SetNative(12, Half);
  Script_SetNative(13, Null);
  // A null text becomes an empty text cell. The last call asks for result kind 7, which pushes
  // nothing, so two cells remain.
  auto frame = RunCode("pushf 3.0\nnative 12 1 2\nnative 13 0 3\nnative 13 0 7");
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_EQ(std::bit_cast<float>(frame[0].value), 1.5f);
  EXPECT_EQ(frame[1].kind, kScriptKindText);
  EXPECT_EQ(TextOf(frame[1]), "");
}

TEST_F(Natives, TwelveArgumentsAndNoMore) {
  Script_SetNative(14, Twelve);
  std::string pushes;
  for (int i = 1; i <= 13; ++i) pushes += "push " + std::to_string(i) + "\n";
  // The first call takes 2 to 13 and leaves the 1. The pushed 0 separates it from the second call,
  // which has one argument too many.
  auto frame = RunCode(pushes + "native 14 12 1\n" + "push 0\n" + pushes + "native 14 13 1");
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_EQ(frame[0].value, 1u);
  EXPECT_EQ(frame[1].value, 90u);  // 2 + ... + 13
  EXPECT_EQ(frame[2].value, 0u);
  EXPECT_EQ(frame[3].value, 0u) << "13 arguments: not called, all popped, default result";
}

}  // namespace
