// Runs as coroutines: ids and serials, the run table, stepping, waits, ending and nesting.

#include <string>
#include <vector>

#include "tests/client/script/script_test_util.h"

namespace {

using scripttest::Load;
using scripttest::VmTest;

// Natives the tests use to look into a run while it executes.
std::vector<int32_t> g_runSeen;
// The order of g_runSeen is the order in which runs reached this native, so the tests compare
// whole vectors to check scheduling as well as values.
NativeResult RecordRun(const NativeArgs& a) {
  g_runSeen.push_back(a.Int(0));
  return NativeResult::None();
}
// Reads register word 0 at the moment of the call; RegisterZeroFollowsNestedResumes relies on it
// holding the owner of whichever run is executing.
NativeResult RecordOwner(const NativeArgs&) {
  g_runSeen.push_back(Script_GetRegisters().word[0]);
  return NativeResult::None();
}
int32_t g_target = 0;
// The script pushes the function's name, then one number. The child gets the calling run's owner,
// and the new id goes back to the script as an int.
NativeResult StartChild(const NativeArgs& a) {
  return NativeResult::Int(Script_CallFunction(Script_GetCurrentOwner(), a.Text(0), {a.Int(1)}));
}
// g_target is read when the script calls, not when the native is registered, so a test can start
// its runs first and choose the target afterwards.
NativeResult ResumeTarget(const NativeArgs&) { return NativeResult::Int(Script_ResumeRun(g_target)); }
NativeResult EndTarget(const NativeArgs&) { return NativeResult::Int(Script_EndRun(g_target)); }
NativeResult EndSelf(const NativeArgs&) { return NativeResult::Int(Script_EndRun(Script_GetCurrentRunId())); }
// Lets a script unload slot 0 while one of that file's own runs is still executing.
NativeResult UnloadSlot0(const NativeArgs&) {
  Script_UnloadFile(0);
  return NativeResult::None();
}

// The sources below name these natives by number. In `native 3 2 1` the operands are the native's
// number, its argument count and the kind of its result, where 0 pushes nothing and 1 pushes an
// int.
class Runs : public VmTest {
 protected:
  void SetUp() override {
    // Has to come first: the base class clears the natives, so anything registered before it would
    // be lost.
    VmTest::SetUp();
    g_runSeen.clear();
    g_target = 0;
    Script_SetNative(1, RecordRun);
    Script_SetNative(2, RecordOwner);
    Script_SetNative(3, StartChild);
    Script_SetNative(4, ResumeTarget);
    Script_SetNative(5, EndTarget);
    Script_SetNative(6, EndSelf);
    Script_SetNative(7, UnloadSlot0);
  }
};

// Yields in every pass and never returns, so a run of it stays live until something ends it. Tests
// of ids, limits and queries use it for that reason.
constexpr const char* kIdle = ".func idle 0 0\ntop:\npush 1\nwait\njmp top\n";

// The low 16 bits of an id are the slot in the run table and the high 16 bits a serial that goes
// up with each start. The ids here are 1, 65538 (slot 2, serial 1) and 131073 (slot 1, serial 2),
// so a reused slot never answers to the old id.
TEST_F(Runs, IdsCarrySlotAndSerial) {
  ASSERT_EQ(Load(kIdle), 0);
  int32_t first = Script_CallFunction(0, "idle");
  EXPECT_EQ(first, 1);  // serial 0, slot 1
  int32_t second = Script_CallFunction(0, "idle");
  EXPECT_EQ(second, 2 | (1 << 16));
  EXPECT_EQ(Script_EndRun(first), 1);
  int32_t third = Script_CallFunction(0, "idle");
  EXPECT_EQ(third, 1 | (2 << 16));  // reuses slot 1 with the next serial
  EXPECT_EQ(Script_IsRunLive(first), 0);
  EXPECT_EQ(Script_EndRun(first), 0) << "a stale id names no run";
  EXPECT_EQ(Script_GetRunOwner(first), 0u);
}

// After 0xFFFF the serial goes on at 1, not 0.
TEST_F(Runs, SerialWrapsToOne) {
  ASSERT_EQ(Load(kIdle), 0);
  // Sets the counter directly instead of starting 65535 runs to get there.
  g_script.serial = 0xFFFF;
  int32_t a = Script_CallFunction(0, "idle");
  int32_t b = Script_CallFunction(0, "idle");
  EXPECT_EQ(static_cast<uint32_t>(a) >> 16, 0xFFFFu);
  EXPECT_EQ(static_cast<uint32_t>(b) >> 16, 1u);
}

// Slots count from 1, so the 128th run sits at index 128, one past the end of a table of 128
// entries. The table has 256 afterwards, and the earlier runs are all still counted.
TEST_F(Runs, RunTableGrowsAfter127Runs) {
  ASSERT_EQ(Load(kIdle), 0);
  int32_t last = 0;
  for (int i = 0; i < 128; ++i) last = Script_CallFunction(0, "idle");
  EXPECT_EQ(last & 0xFFFF, 128);
  EXPECT_EQ(g_script.runs.size(), 256u);
  EXPECT_EQ(Script_CountRuns(), 128);
}

// Slots start at 1, so 0 is never a run's id and can stand for "nothing started".
TEST_F(Runs, UndefinedFunctionAnswersZero) {
  ASSERT_EQ(Load(kIdle), 0);
  EXPECT_EQ(Script_CallFunction(0, "nothere"), 0);
  EXPECT_EQ(Script_CallFunctionById(0, 42), 0);
}

TEST_F(Runs, WaitOfThreeFrames) {
  // A wait of 3 set in the first pass holds the run through passes two and three and lets it go on
  // in pass four.
  ASSERT_EQ(Load(".func w 0 0\npush 1\nnative 1 1 0\npush 3\nwait\npush 2\nnative 1 1 0\nret 0\n"), 0);
  Script_CallFunction(0, "w");
  Script_StepAllRuns();  // records 1, then waits
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{1}));
  Script_StepAllRuns();
  Script_StepAllRuns();
  EXPECT_EQ(g_runSeen.size(), 1u) << "suspended in the next two frames";
  Script_StepAllRuns();
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{1, 2})) << "continues in the third";
  EXPECT_EQ(Script_CountActiveRuns(), 0);
}

// `waitfn` takes a function's name and holds the run while a run of that function is live.
TEST_F(Runs, WaitWhileAFunctionRuns) {
  ASSERT_EQ(Load(".func waiter 0 0\npushs \"busy\"\nwaitfn\npush 7\nnative 1 1 0\nret 0\n"
                 ".func busy 0 0\npush 2\nwait\nret 0\n"),
            0);
  // Started first so that it is also stepped first. Its wait of 2 ends in the third pass, it
  // returns there, and waiter, checked later in that same pass, finds it gone and records 7.
  Script_CallFunction(0, "busy");
  Script_CallFunction(0, "waiter");
  Script_StepAllRuns();  // busy waits 2, waiter waits for busy
  EXPECT_TRUE(g_runSeen.empty());
  Script_StepAllRuns();
  EXPECT_TRUE(g_runSeen.empty());
  Script_StepAllRuns();  // busy ends before waiter is checked
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{7}));
}

// The child joins the list behind its parent. The parent therefore records 1 first, and the pass
// then reaches the child, which records its argument 5. The `drop` takes the child's id off the
// parent's stack.
TEST_F(Runs, RunStartedDuringAStepRunsInTheSamePass) {
  ASSERT_EQ(Load(".func parent 0 0\npushs \"child\"\npush 5\nnative 3 2 1\ndrop\npush 1\nnative 1 1 0\nret 0\n"
                 ".func child 1 0\npushl -2\nnative 1 1 0\nret 1\n"),
            0);
  Script_CallFunction(0, "parent");
  Script_StepAllRuns();
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(Script_CountActiveRuns(), 0);
}

// Arguments lie below the frame base with the last one at -2, so the first of six is at -7 and the
// fourth at -4. The child reads its arguments 1, 4, 5 and 6: the first and last of the words
// passed, then the two that `start` did not fill.
TEST_F(Runs, StartInstructionPassesFourWordsAndZerosTheRest) {
  ASSERT_EQ(Load(".func parent 0 0\npushs \"child\"\npush 1\npush 2\npush 3\npush 4\nstart\nret 0\n"
                 ".func child 6 0\npushl -7\nnative 1 1 0\npushl -4\nnative 1 1 0\npushl -3\nnative 1 1 0\n"
                 "pushl -2\nnative 1 1 0\nret 6\n"),
            0);
  Script_CallFunction(9, "parent");
  Script_StepAllRuns();
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{1, 4, 0, 0}));
}

// With three arguments declared and one given, -4 holds 11, while -3 and -2 hold zeros. Without
// the zeros the function would read cells that nobody had set.
TEST_F(Runs, HostArgumentsBeyondTheGivenOnesAreZero) {
  ASSERT_EQ(Load(".func f 3 0\npushl -4\nnative 1 1 0\npushl -3\nnative 1 1 0\npushl -2\nnative 1 1 0\nret 3\n"), 0);
  int32_t id = Script_CallFunction(0, "f", {11});
  EXPECT_EQ(Script_ResumeRun(id), -1);
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{11, 0, 0}));
}

TEST_F(Runs, TypedArgumentsCopyTexts) {
  // Appends "!" to the text argument and compares the result with "ab!". It records 1 only if the
  // run still sees "ab", then records the number argument.
  ASSERT_EQ(Load(".func f 2 0\npushl -3\npushs \"!\"\ncat\npushs \"ab!\"\nseq\nnative 1 1 0\npushl -2\nnative 1 1 0\n"
                 "ret 2\n"),
            0);
  std::string text = "ab";
  ScriptTypedArg args[] = {ScriptTypedArg::Text(text.c_str()), ScriptTypedArg::Number(-4)};
  int32_t id = Script_CallFunctionTyped(0, "f", args);
  text = "zz";  // the run holds its own copy
  EXPECT_EQ(Script_ResumeRun(id), -1);
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{1, -4}));
}

// ResumeRun answers 0 when the run suspends again and -1 when it finishes. A dead id also gets 0,
// so 0 alone does not prove that a run is live; Script_IsRunLive does.
TEST_F(Runs, ResumeOfAFinishingRunAnswersMinusOne) {
  ASSERT_EQ(Load(".func f 0 0\npush 1\nwait\nret 0\n"), 0);
  int32_t id = Script_CallFunction(0, "f");
  EXPECT_EQ(Script_ResumeRun(id), 0);
  EXPECT_EQ(Script_ResumeRun(id), -1);
  EXPECT_FALSE(Script_IsRunLive(id));
  EXPECT_EQ(Script_ResumeRun(id), 0);
  EXPECT_EQ(Script_EndRun(id), 0) << "an ended run's id answers 0";
}

// While outer waits inside its native, inner executes under its own owner 0x2222. When inner
// suspends, register 0 has to be outer's 0x1111 again before outer goes on, or its second reading
// would show the wrong object.
TEST_F(Runs, RegisterZeroFollowsNestedResumes) {
  ASSERT_EQ(Load(".func outer 0 0\nnative 2 0 0\nnative 4 0 0\nnative 2 0 0\nret 0\n"
                 ".func inner 0 0\nnative 2 0 0\npush 1\nwait\nret 0\n"),
            0);
  g_target = Script_CallFunction(0x2222, "inner");
  int32_t outer = Script_CallFunction(0x1111, "outer");
  EXPECT_EQ(Script_ResumeRun(outer), -1);
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{0x1111, 0x2222, 0x1111}));
}

TEST_F(Runs, EndingTheExecutingRunIsDeferred) {
  // Native 6 ends the calling run and pushes its answer. If the run went on, it would record that
  // 1 and then 2, giving 1, 1, 2, 9. The other run still gets its turn in the same pass.
  ASSERT_EQ(Load(".func f 0 0\npush 1\nnative 1 1 0\nnative 6 0 1\nnative 1 1 0\npush 2\nnative 1 1 0\nret 0\n"
                 ".func other 0 0\npush 9\nnative 1 1 0\nret 0\n"),
            0);
  int32_t id = Script_CallFunction(0, "f");
  Script_CallFunction(0, "other");
  Script_StepAllRuns();
  // The end answered 1 and was pushed; the run stopped right after the native returned.
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{1, 9}));
  EXPECT_FALSE(Script_IsRunLive(id));
  EXPECT_EQ(Script_CountActiveRuns(), 0);
  EXPECT_EQ(Script_CountRuns(), 0);
}

// The end of outer is requested while it is still on the host's call stack. It is carried out when
// its native returns, so inner finishes undisturbed in between.
TEST_F(Runs, EndingAnOuterRunFromANestedRun) {
  ASSERT_EQ(Load(".func outer 0 0\nnative 4 0 0\npush 5\nnative 1 1 0\nret 0\n"
                 ".func inner 0 0\nnative 5 0 0\npush 6\nnative 1 1 0\nret 0\n"),
            0);
  int32_t outer = Script_CallFunction(0, "outer");
  // inner ends outer while outer waits inside its native.
  int32_t inner = Script_CallFunction(0, "inner");
  g_target = inner;
  // outer's native resumes inner and leaves outer's own id behind for inner to end.
  Script_SetNative(4, [](const NativeArgs&) {
    // The id must be read out before g_target is overwritten: from the next line on it names
    // outer, which native 5 ends once inner runs.
    int32_t in = g_target;
    g_target = Script_GetCurrentRunId();
    return NativeResult::Int(Script_ResumeRun(in));
  });
  EXPECT_EQ(Script_ResumeRun(outer), -1);
  // inner goes on after ending outer and records 6. outer stops when its native returns, so its 5
  // never appears.
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{6}));
  EXPECT_FALSE(Script_IsRunLive(outer));
  EXPECT_FALSE(Script_IsRunLive(inner));
  EXPECT_EQ(Script_CountRuns(), 0);
}

// The script asks to resume itself. It gets 0 back, records that 0 and runs on normally to its
// end, which the host sees as -1.
TEST_F(Runs, AResumeOfTheExecutingRunIsRefused) {
  ASSERT_EQ(Load(".func f 0 0\nnative 4 0 1\nnative 1 1 0\nret 0\n"), 0);
  g_target = Script_CallFunction(0, "f");
  EXPECT_EQ(Script_ResumeRun(g_target), -1);
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{0}));
}

// The run of the second file stands between runs of the first in the active list, so the unload
// has to pick out a, b and d while walking past c. The run count of the other file must stay at 1.
TEST_F(Runs, UnloadingAFileEndsAllItsRuns) {
  ASSERT_EQ(Load(kIdle), 0);
  ASSERT_EQ(Load(".func idle2 0 0\ntop:\npush 1\nwait\njmp top\n"), 1);
  int32_t a = Script_CallFunction(0, "idle");
  int32_t b = Script_CallFunction(0, "idle");
  int32_t c = Script_CallFunction(0, "idle2");
  int32_t d = Script_CallFunction(0, "idle");
  Script_StepAllRuns();
  Script_UnloadFile(0);
  EXPECT_FALSE(Script_IsRunLive(a));
  EXPECT_FALSE(Script_IsRunLive(b));
  EXPECT_FALSE(Script_IsRunLive(d));
  EXPECT_TRUE(Script_IsRunLive(c));
  EXPECT_EQ(Script_GetFile(0), nullptr);
  EXPECT_EQ(Script_CountActiveRuns(), 1);
  EXPECT_EQ(Script_GetFile(1)->activeRuns, 1);
}

TEST_F(Runs, UnloadingTheExecutingRunsFileFromANative) {
  // "keep" is still on the stack when the native unloads the file. The run has to release it on
  // the way out, as TearDown expects no live texts. The instructions after the native must not
  // execute, so no 1 is recorded.
  ASSERT_EQ(Load(".func f 0 0\npushs \"keep\"\nnative 7 0 0\npush 1\nnative 1 1 0\nret 0\n"), 0);
  int32_t id = Script_CallFunction(0, "f");
  Script_StepAllRuns();
  EXPECT_TRUE(g_runSeen.empty());
  EXPECT_FALSE(Script_IsRunLive(id));
  EXPECT_EQ(Script_GetFile(0), nullptr);
}

// Two runs belong to owner 7 with one of owner 8 between them. Each way of ending must take its
// own matches and leave the others live. Ending by function answers the number of runs it ended.
TEST_F(Runs, EndByOwnerFileAndFunction) {
  ASSERT_EQ(Load(kIdle), 0);
  int32_t a = Script_CallFunction(7, "idle");
  int32_t b = Script_CallFunction(8, "idle");
  int32_t c = Script_CallFunction(7, "idle");
  Script_EndRunsOfObject(7);
  EXPECT_FALSE(Script_IsRunLive(a));
  EXPECT_TRUE(Script_IsRunLive(b));
  EXPECT_FALSE(Script_IsRunLive(c));
  // A memory image has no name, so no file name matches it, the empty one included.
  Script_EndRunsOfFile("");
  EXPECT_TRUE(Script_IsRunLive(b));
  EXPECT_EQ(Script_EndRunsOfFunction("idle"), 1);
  EXPECT_EQ(Script_CountActiveRuns(), 0);
}

TEST_F(Runs, PausedRunsDoNotStep) {
  ASSERT_EQ(Load(".func f 0 0\npush 4\nnative 1 1 0\nret 0\n"), 0);
  int32_t id = Script_CallFunction(0, "f");
  Script_PauseRun(id, 1);
  Script_StepAllRuns();
  EXPECT_TRUE(g_runSeen.empty());
  // Clears the pause for all runs at once, so the run needs no call of its own to go on.
  Script_PauseAllRuns(0);
  Script_StepAllRuns();
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{4}));
}

// The limit is on live runs: two starts reach it and the third answers 0.
TEST_F(Runs, LimitedStartCountsTheFilesRuns) {
  ASSERT_EQ(Load(kIdle), 0);
  EXPECT_NE(Script_CallFunctionLimited(0, "idle", 2), 0);
  EXPECT_NE(Script_CallFunctionLimited(0, "idle", 2), 0);
  EXPECT_EQ(Script_CallFunctionLimited(0, "idle", 2), 0);
}

// Function names compare with case. Script_GetRunFunctionName and Script_EndRunAt take a position
// in the active list, not an id, and a position past the end gives an empty name or false.
TEST_F(Runs, QueriesOverTheActiveList) {
  ASSERT_EQ(Load(kIdle), 0);
  Script_CallFunction(3, "idle");
  EXPECT_EQ(Script_IsFunctionRunning("idle"), 1);
  EXPECT_EQ(Script_IsFunctionRunning("IDLE"), 0);
  EXPECT_EQ(Script_IsFunctionRunningFor("idle", 3), 1);
  EXPECT_EQ(Script_IsFunctionRunningFor("idle", 4), 0);
  EXPECT_STREQ(Script_GetRunFunctionName(0), "idle");
  EXPECT_STREQ(Script_GetRunFunctionName(1), "");
  EXPECT_TRUE(Script_EndRunAt(0));
  EXPECT_FALSE(Script_EndRunAt(0));
}

// Nonzero keeps the run waiting. The count is lowered in the wait's own argument and so lasts
// between calls: with 2 the answers are true, true, then false. A call with any other number of
// arguments ends the wait at once.
int HostCondition(ScriptWaitArg* args, int count) { return count == 1 && args[0].value-- > 0; }
int OtherCondition(ScriptWaitArg*, int) { return 0; }
NativeResult WaitOnHost(const NativeArgs& a) {
  Script_WaitOnFunction(HostCondition, a.Int(0), kScriptKindNumber);
  return NativeResult::None();
}

// The native itself returns at once; the wait it sets holds the run from its next instruction on.
// With an argument of 2 the run is still held after two passes and records 3 in the third.
TEST_F(Runs, NativeCanSuspendItsRunWithAHostCondition) {
  Script_SetNative(8, WaitOnHost);
  ASSERT_EQ(Load(".func f 0 0\npush 2\nnative 8 1 0\npush 3\nnative 1 1 0\nret 0\n"), 0);
  Script_CallFunction(0, "f");
  Script_StepAllRuns();
  Script_StepAllRuns();
  EXPECT_TRUE(g_runSeen.empty());
  Script_StepAllRuns();
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{3}));
}

// A condition that is already registered gets its old id back, and a new one takes the lowest free
// id from 64 on.
TEST_F(Runs, FindWaitFunctionTakesTheNextFreeId) {
  Script_ClearWaitFunctions();
  EXPECT_EQ(Script_FindWaitFunction(HostCondition), 64);
  EXPECT_EQ(Script_FindWaitFunction(OtherCondition), 65) << "64 already holds another condition";
  EXPECT_EQ(Script_FindWaitFunction(HostCondition), 64);
  // Fills the ids up to 95. Wait_CountDown then has neither an entry of its own nor a free place,
  // so the answer is -1.
  for (int i = 66; i < 96; ++i) Script_SetWaitFunction(i, HostCondition);
  EXPECT_EQ(Script_FindWaitFunction(Wait_CountDown), -1);
}

// The loop never yields, so only the step budget can give control back. The run is ended with
// exactly one log line, not one per pass or per instruction.
TEST_F(Runs, RunawayLoopIsEnded) {
  Script_SetStepBudget(1000);
  ASSERT_EQ(Load(".func spin 0 0\ntop:\njmp top\n"), 0);
  int32_t id = Script_CallFunction(0, "spin");
  Script_StepAllRuns();
  EXPECT_FALSE(Script_IsRunLive(id));
  EXPECT_EQ(scripttest::LogLines().size(), 1u);
}

// Each turn leaves a text on the stack and calls again without returning. The run is ended at the
// limit, and totalCells back at 0 shows that its stack was given back too.
TEST_F(Runs, EndlessRecursionHitsTheStackLimit) {
  ASSERT_EQ(Load(".func deep 0 0\ntop:\npushs \"x\"\ncall top\n"), 0);
  int32_t id = Script_CallFunction(0, "deep");
  Script_StepAllRuns();
  EXPECT_FALSE(Script_IsRunLive(id));
  EXPECT_EQ(scripttest::LogLines().size(), 1u);
  EXPECT_EQ(g_script.totalCells, 0u);
}

TEST_F(Runs, RunsStartingRunsAreBounded) {
  // Every run starts two more; the table stops at its limit instead of growing for ever.
  ASSERT_EQ(Load(".func boom 0 0\npushs \"boom\"\npush 0\npush 0\npush 0\npush 0\nstart\n"
                 "pushs \"boom\"\npush 0\npush 0\npush 0\npush 0\nstart\npush 1\nwait\nret 0\n"),
            0);
  Script_CallFunction(0, "boom");
  // Doubling in each pass would give 2 to the 17th, 131072, far above the 65535 slots that the low
  // half of an id can name.
  for (int i = 0; i < 17; ++i) Script_StepAllRuns();
  EXPECT_LE(Script_CountRuns(), 0xFFFF);
  Script_EndAllRuns();
  EXPECT_EQ(Script_CountRuns(), 0);
}

TEST_F(Runs, RunsStartedDuringAPassAreBoundedAndTheRestWaitForTheNext) {
  // Each run starts a copy of itself and ends: one pass must still come to an end.
  ASSERT_EQ(Load(".func again 0 0\npushs \"again\"\npush 0\npush 0\npush 0\npush 0\nstart\nret 0\n"), 0);
  Script_CallFunction(0, "again");
  Script_StepAllRuns();
  // Started runs normally join the current pass, so without a bound this chain would keep
  // Script_StepAllRuns from ever returning.
  EXPECT_EQ(Script_CountRuns(), 1) << "the copy started last waits for the next pass";
  Script_StepAllRuns();
  EXPECT_EQ(Script_CountRuns(), 1);
  Script_EndAllRuns();
}

TEST_F(Runs, TextBytesOfAllTextsTogetherAreCapped) {
  // A 1 MiB text pushed onto the stack over and over: the run ends instead of the process.
  Script_SetTextPoolLimit(16u << 20);
  // Variable 0 starts as one character and is joined to itself 20 times, with variable 1 counting
  // down, so it reaches 2 to the 20th bytes. The second loop then only pushes it, until the 16 MiB
  // are used up.
  ASSERT_EQ(Load(".vars 2\n.func hog 0 0\npushs \"x\"\nstorev 0\npush 20\nstorev 1\n"
                 "grow:\npushv 0\npushv 0\ncat\nstorev 0\ndecv 1\npushv 1\njnz grow\n"
                 "more:\npushv 0\njmp more\n"),
            0);
  const int32_t id = Script_CallFunction(0, "hog");
  Script_StepAllRuns();
  EXPECT_FALSE(Script_IsRunLive(id));
  ASSERT_EQ(scripttest::LogLines().size(), 1u);
  EXPECT_NE(scripttest::LogLines()[0].find("text memory limit"), std::string::npos) << scripttest::LogLines()[0];
  // The texts of the ended run are gone; the file variable keeps its 1 MiB.
  EXPECT_EQ(g_script.texts.Bytes(), 1u << 20);
  // Concatenation past the limit ends its run the same way.
  Script_SetTextPoolLimit((1u << 20) + 4);
  ASSERT_EQ(Load(".func join 0 0\npushs \"abc\"\npushs \"defg\"\ncat\nret 0\n"), 1);
  EXPECT_EQ(Script_ResumeRun(Script_CallFunction(0, "join")), -1);
  EXPECT_EQ(scripttest::LogLines().size(), 2u);
  Script_SetTextPoolLimit(0);
}

int g_nativeCalls = 0;
NativeResult CountCall(const NativeArgs&) {
  ++g_nativeCalls;
  return NativeResult::None();
}

TEST_F(Runs, AllRunsOfAPassShareOneBudgetAndRunawaysStillEnd) {
  // 300 runs that never yield: one pass executes at most the pass's units (a turn of the loop is
  // three: the native call, the jump and its branch; a run's first call comes before its first
  // jump).
  Script_SetNative(9, CountCall);
  Script_SetStepBudget(1000);
  Script_SetPassBudget(5000);
  ASSERT_EQ(Load(".func spin 0 0\ntop:\nnative 9 0 0\njmp top\n"), 0);
  constexpr int kRuns = 300;
  for (int i = 0; i < kRuns; ++i) ASSERT_NE(Script_CallFunction(0, "spin"), 0);
  g_nativeCalls = 0;
  int passes = 0;
  // The cap on passes keeps the test from hanging if a run is never ended. With 300 runs of 1000
  // units and 5000 units a pass, about 60 passes are expected.
  while (Script_CountActiveRuns() > 0 && passes < 1000) {
    const int before = g_nativeCalls;
    Script_StepAllRuns();
    ++passes;
    // The bound is 1666 whole turns plus two calls for each run, 2266 in all, to allow for turns
    // that a pass cuts in the middle.
    ASSERT_LE(g_nativeCalls - before, 5000 / 3 + 2 * kRuns) << "pass " << passes;
  }
  // Each ended as a runaway after its own 1000 units, over several passes, with its log line.
  EXPECT_EQ(Script_CountActiveRuns(), 0);
  // 1000 units are 333 turns of three. The total must lie between 300 times 332 and 300 times 335,
  // that is, from 99600 to 100500.
  EXPECT_GE(g_nativeCalls, kRuns * (1000 / 3 - 1));
  EXPECT_LE(g_nativeCalls, kRuns * (1000 / 3 + 2));
  ASSERT_EQ(scripttest::LogLines().size(), static_cast<size_t>(kRuns));
  EXPECT_NE(scripttest::LogLines()[0].find("step budget exhausted"), std::string::npos) << scripttest::LogLines()[0];
}

// The pass budget only pauses a run, while the step budget ends it. The loop needs 4000 units, so
// the first pass stops it near turn 750 and the second finishes it, with nothing logged.
TEST_F(Runs, ARunPausedByThePassBudgetGoesOnInTheNextPass) {
  Script_SetPassBudget(3000);
  // A turn of the loop costs four units: 1000 turns take two passes.
  ASSERT_EQ(Load(".vars 1\n.func count 0 0\npush 1000\nstorev 0\nloop:\ndecv 0\npushv 0\njnz loop\n"
                 "push 7\nnative 1 1 0\nret 0\n"),
            0);
  const int32_t id = Script_CallFunction(0, "count");
  Script_StepAllRuns();
  EXPECT_TRUE(Script_IsRunLive(id));
  EXPECT_TRUE(g_runSeen.empty());
  Script_StepAllRuns();
  EXPECT_FALSE(Script_IsRunLive(id));
  EXPECT_EQ(g_runSeen, (std::vector<int32_t>{7}));
  EXPECT_TRUE(scripttest::LogLines().empty());
}

// An empty text has no bytes to count, so each text is also charged for its slot. Without that
// charge this loop would never come near the limit.
TEST_F(Runs, EmptyTextsCountAgainstTheTextLimit) {
  // Empty texts pushed for ever: the text limit ends the run long before the stack limit.
  Script_SetTextPoolLimit(1u << 20);
  ASSERT_EQ(Load(".func hog 0 0\ntop:\npushs \"\"\njmp top\n"), 0);
  const int32_t id = Script_CallFunction(0, "hog");
  Script_StepAllRuns();
  EXPECT_FALSE(Script_IsRunLive(id));
  ASSERT_EQ(scripttest::LogLines().size(), 1u);
  EXPECT_NE(scripttest::LogLines()[0].find("text memory limit"), std::string::npos) << scripttest::LogLines()[0];
  EXPECT_LE(g_script.texts.Charged(), 1u << 20);
}

TEST_F(Runs, UnloadingAFileGivesItsTextMemoryBack) {
  // Leaves 50000 empty texts on the stack, counted down in variable 0, and then waits, so that the
  // run still holds them when the file is unloaded.
  ASSERT_EQ(Load(".vars 1\n.func hoard 0 0\npush 50000\nstorev 0\ntop:\npushs \"\"\ndecv 0\npushv 0\njnz top\n"
                 "push 1000\nwait\nret 0\n"),
            0);
  Script_CallFunction(0, "hoard");
  Script_StepAllRuns();
  EXPECT_EQ(Script_LiveTextCount(), 50000u);
  EXPECT_GE(g_script.texts.Charged(), 50000u * kScriptTextSlotBytes);
  Script_UnloadFile(0);
  EXPECT_EQ(Script_LiveTextCount(), 0u);
  // Zero here means that the memory of the slots themselves was given back, not only that the
  // texts were marked free.
  EXPECT_EQ(g_script.texts.Charged(), 0u);
}

TEST_F(Runs, RunLimitRefusesFurtherStarts) {
  Script_SetRunLimit(3);
  ASSERT_EQ(Load(kIdle), 0);
  int32_t ids[4];
  for (int32_t& id : ids) id = Script_CallFunction(0, "idle");
  // Lifting the limit leaves the existing runs alone. It does not revive the refused fourth start
  // either, whose id stays 0.
  Script_SetRunLimit(0);
  EXPECT_NE(ids[2], 0);
  EXPECT_EQ(ids[3], 0);
  Script_EndRun(ids[0]);
  Script_SetRunLimit(3);
  EXPECT_NE(Script_CallFunction(0, "idle"), 0) << "an ended run frees its place";
  // VmTest::TearDown does not reset the run limit, so a limit left set here would reach the tests
  // that follow.
  Script_SetRunLimit(0);
}

}  // namespace
