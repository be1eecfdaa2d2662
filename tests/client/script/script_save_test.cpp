// Snapshots: a round trip through a block, its layout, and damaged blocks.

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "client/script/script_save.h"
#include "tests/client/script/script_test_util.h"
#include "tests/support/test_env.h"

namespace {

using scripttest::Asm;
using scripttest::VmTest;

std::vector<int32_t> g_seen;
NativeResult Record(const NativeArgs& a) {
  g_seen.push_back(a.Int(0));
  return NativeResult::None();
}

// `user` is the vector that Snapshot passed in. The bytes are copied into it, so nothing depends
// on how long the block outlives the callback.
void Keep(const uint8_t* block, uint32_t size, void* user) {
  static_cast<std::vector<uint8_t>*>(user)->assign(block, block + size);
}

std::vector<uint8_t> Snapshot() {
  std::vector<uint8_t> block;
  Script_SaveState(Keep, &block);
  return block;
}

// A counter that grows a text local, bumps a file variable and waits a frame per turn.
constexpr const char* kCounter =
    ".vars 2\n"
    ".func counter 1 3\n"
    "    locals 1\n"
    "    pushs \"ab\"\n"
    "    storel 1\n"
    "top:\n"
    "    pushl 1\n"
    "    pushs \"c\"\n"
    "    cat\n"
    "    storel 1\n"
    "    pushl -2\n"
    "    native 1 1 0\n"
    "    incl -2\n"
    "    incv 1\n"
    "    pushl 1\n"
    "    storev 0\n"
    "    incr 9\n"
    "    push 1\n"
    "    wait\n"
    "    jmp top\n";

class Save : public VmTest {
 protected:
  // Leaves two live counters of different owners, each suspended after three turns. Their next
  // values are 13 and 103, and register 9, raised by both, stands at 6.
  void SetUp() override {
    VmTest::SetUp();
    g_seen.clear();
    Script_SetNative(1, Record);
    std::vector<uint8_t> image = Asm(kCounter);
    // The image goes to disk and not straight into memory because a restore loads the file again
    // by its saved path; ChangedImageEndsTheRunButKeepsTheFile depends on that.
    path_ = dir_.Write("SCRIPT.PSC", std::string(image.begin(), image.end())).string();
    ASSERT_EQ(Script_LoadFileAnySlot(path_.c_str()), 0);
    Script_CallFunction(5, "counter", {10});
    Script_CallFunction(6, "counter", {100});
    for (int i = 0; i < 3; ++i) Script_StepAllRuns();
    g_seen.clear();
  }
  qvtest::TempDir dir_;
  std::string path_;
};

TEST_F(Save, BlockLayout) {
  std::vector<uint8_t> block = Snapshot();
  ScriptSaveHeader h;
  ASSERT_GE(block.size(), sizeof h);
  std::memcpy(&h, block.data(), sizeof h);
  EXPECT_EQ(std::string(h.signature, 10), "Pylex Save");
  EXPECT_EQ(h.signature[10], 0);
  EXPECT_EQ(h.version, 0x10000u);
  EXPECT_EQ(h.totalSize, block.size());
  EXPECT_EQ(h.fileCount, 1u);
  EXPECT_EQ(h.fileOffset, 320u);
  // One 16-byte file record lies between offsets 320 and 336, so the run records start right
  // behind it.
  EXPECT_EQ(h.runCount, 2u);
  EXPECT_EQ(h.runOffset, 336u);
  EXPECT_EQ(h.registers[9], 6);
  ScriptSaveFileRecord fr;
  std::memcpy(&fr, block.data() + 320, sizeof fr);
  EXPECT_EQ(fr.slot, 0u);
  EXPECT_EQ(fr.cellCount, 3u);
  EXPECT_EQ(fr.firstCell, 0u);
  ScriptSaveRunRecord rr;
  std::memcpy(&rr, block.data() + h.runOffset, sizeof rr);
  EXPECT_EQ(rr.id, 1u);
  EXPECT_EQ(rr.owner, 5u);
  EXPECT_EQ(rr.waitId, 80u);
  // All cells share one array: the file's three take indices 0 to 2, and the first run's follow at
  // 3.
  EXPECT_EQ(rr.firstCell, 3u);
  // Text cells carry kind 0x10002 and a text number; names and texts are in meeting order.
  ScriptValue var0;
  std::memcpy(&var0, block.data() + h.cellOffset, 8);
  EXPECT_EQ(var0.kind, kScriptSaveTextKind);
  EXPECT_EQ(var0.value, 1u);  // text 0 is the file's name
  uint32_t t0;
  // textOffset leads to a table of 4-byte offsets, each counted from the start of the block and
  // pointing at a zero-terminated text.
  std::memcpy(&t0, block.data() + h.textOffset, 4);
  EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + t0), path_.c_str());
}

TEST_F(Save, RoundTripContinuesWhereItLeftOff) {
  std::vector<uint8_t> a = Snapshot();
  for (int i = 0; i < 2; ++i) Script_StepAllRuns();
  // Plays two passes past the snapshot to learn what should come next. The restore then rewinds
  // the VM, and the same two passes must give the same values again.
  const std::vector<int32_t> expected = g_seen;
  const int32_t reg9 = Script_GetRegisters().word[9];
  const std::string var0 = TextOf(Script_GetFile(0)->Variables()[0]);
  ASSERT_EQ(expected, (std::vector<int32_t>{13, 103, 14, 104}));

  ASSERT_TRUE(Script_RestoreState(a.data(), a.size()));
  EXPECT_EQ(Script_CountActiveRuns(), 2);
  // A restored run takes its saved slot with serial 0.
  EXPECT_TRUE(Script_IsRunLive(1));
  EXPECT_TRUE(Script_IsRunLive(2));
  EXPECT_EQ(Script_GetRunOwner(2), 6u);
  std::vector<uint8_t> b = Snapshot();
  ASSERT_EQ(a.size(), b.size());
  ScriptSaveHeader h;
  std::memcpy(&h, a.data(), sizeof h);
  for (uint32_t i = 0; i < h.runCount; ++i) {
    // The id is 4 bytes into the run record, and its upper two bytes are the serial. The second
    // run was saved with serial 1 but comes back with 0, so that half is cleared before the blocks
    // are compared.
    size_t at = h.runOffset + i * sizeof(ScriptSaveRunRecord) + 4;
    a[at + 2] = a[at + 3] = 0;  // serial half of the id
  }
  EXPECT_EQ(a, b);

  g_seen.clear();
  for (int i = 0; i < 2; ++i) Script_StepAllRuns();
  EXPECT_EQ(g_seen, expected);
  EXPECT_EQ(Script_GetRegisters().word[9], reg9);
  EXPECT_EQ(TextOf(Script_GetFile(0)->Variables()[0]), var0);
}

TEST_F(Save, ChangedImageEndsTheRunButKeepsTheFile) {
  std::vector<uint8_t> a = Snapshot();
  // The same function now starts elsewhere: its saved runs cannot continue.
  std::vector<uint8_t> moved = Asm(std::string(".func pad 0 0\nret 0\n") + kCounter);
  dir_.Write("SCRIPT.PSC", std::string(moved.begin(), moved.end()));
  ASSERT_TRUE(Script_RestoreState(a.data(), a.size()));
  EXPECT_NE(Script_GetFile(0), nullptr);
  EXPECT_EQ(Script_CountActiveRuns(), 0);
}

TEST_F(Save, DamagedBlocksAreRefusedOrHarmless) {
  const std::vector<uint8_t> a = Snapshot();
  // Truncated blocks: refused with the VM untouched.
  for (size_t n : {size_t{0}, size_t{10}, size_t{319}, size_t{330}, a.size() - 1}) {
    EXPECT_FALSE(Script_RestoreState(a.data(), n)) << n;
    EXPECT_EQ(Script_CountActiveRuns(), 2);
  }
  std::vector<uint8_t> wrong = a;
  wrong[16] = 1;  // version
  EXPECT_FALSE(Script_RestoreState(wrong.data(), wrong.size()));
  // Random damage past the signature: never a crash, never a leak.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> d = a;
    int flips = 1 + static_cast<int>(rng() % 8);
    // Damage starts at byte 20, behind the signature and the version, so that blocks get past
    // those first checks and the deeper ones are reached.
    for (int i = 0; i < flips; ++i) d[20 + rng() % (d.size() - 20)] = static_cast<uint8_t>(rng());
    Script_RestoreState(d.data(), d.size());
    // The result of the restore is ignored, since both answers are allowed. Stepping then executes
    // whatever was restored, and TearDown checks that no text is left over.
    for (int i = 0; i < 3; ++i) Script_StepAllRuns();
  }
}

}  // namespace
