// Images: loading into slots from files (through the callbacks) and memory, and validation.

#include <cstring>
#include <map>
#include <string>

#include "tests/client/script/script_test_util.h"
#include "tests/support/test_env.h"

namespace {

using scripttest::Asm;
using scripttest::Load;
using scripttest::VmTest;

class Files : public VmTest {};

// The numbers after a function's name are its argument count and its id.
constexpr const char* kOne = ".func one 0 1\npush 1\nretv 0\n";

TEST_F(Files, LoadsFromDiskIntoTheFirstFreeSlot) {
  qvtest::TempDir dir;
  std::vector<uint8_t> image = Asm(kOne);
  auto path = dir.Write("SCRIPT/A.PSC", std::string(image.begin(), image.end()));
  EXPECT_EQ(Script_LoadFileAnySlot(path.c_str()), 0);
  // Loading the same path again is not merged with the first load; it takes the next slot.
  EXPECT_EQ(Script_LoadFileAnySlot(path.c_str()), 1);
  EXPECT_EQ(Script_GetFile(0)->Name(), path.string());
  EXPECT_EQ(Script_LoadFileAnySlot((dir.str() + "/missing").c_str()), -1);
  EXPECT_EQ(Script_GetFile(2), nullptr);
}

TEST_F(Files, ThirtyThirdFileIsRefused) {
  std::vector<uint8_t> image = Asm(kOne);
  for (int i = 0; i < 32; ++i)
    ASSERT_EQ(Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size())), i);
  // Slots run from 0 to 31, and all are taken here.
  EXPECT_EQ(Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size())), -1);
  EXPECT_EQ(Script_FindFreeSlot(), -1);
  Script_UnloadFile(5);
  EXPECT_EQ(Script_FindFreeSlot(), 5);
}

// Counts every attempt, refused names included, so a count of zero shows that the loader never
// reached the open callback.
int g_opens = 0;
std::map<int32_t, std::pair<std::string, int32_t>> g_open;  // handle -> bytes, position
std::string g_disk;
bool g_shortRead = false;
// Knows a single name and fails on others with -1. Each open copies g_disk into its own entry at
// position 0. The handle is 100 plus the number of files open, so numbers stay distinct as long as
// files close in reverse order.
int32_t MemOpen(const char* name, int32_t) {
  ++g_opens;
  if (std::strcmp(name, "@:SCRIPT\\GOOD.PSC") != 0) return -1;
  int32_t h = 100 + static_cast<int32_t>(g_open.size());
  g_open[h] = {g_disk, 0};
  return h;
}
// Returns at most what is left and moves the position by the same amount: asking for 44 with 10
// left gives 10, or 5 when g_shortRead halves it. A handle that is not open makes at() throw.
int32_t MemRead(int32_t h, void* buf, int32_t n) {
  auto& f = g_open.at(h);
  int32_t left = static_cast<int32_t>(f.first.size()) - f.second;
  int32_t k = n < left ? n : left;
  if (g_shortRead) k /= 2;
  std::memcpy(buf, f.first.data() + f.second, static_cast<size_t>(k));
  f.second += k;
  return k;
}
// Origin 0 counts from the start, 1 from the current position and anything else from the end. It
// returns the new position, so seeking to the end with offset 0 yields the file's size.
int32_t MemSeek(int32_t h, int32_t off, int32_t origin) {
  auto& f = g_open.at(h);
  f.second = (origin == 0 ? 0 : origin == 1 ? f.second : static_cast<int32_t>(f.first.size())) + off;
  return f.second;
}
void MemClose(int32_t h) { g_open.erase(h); }

class CallbackFiles : public VmTest {
 protected:
  // The fake disk lives in globals shared by the tests, so counters, handles and the short-read
  // switch are reset each time.
  void SetUp() override {
    VmTest::SetUp();
    g_opens = 0;
    g_open.clear();
    g_shortRead = false;
    std::vector<uint8_t> image = Asm(kOne);
    g_disk.assign(image.begin(), image.end());
    Script_SetFileOpen(MemOpen);
    Script_SetFileRead(MemRead);
    Script_SetFileSeek(MemSeek);
    Script_SetFileClose(MemClose);
  }
};

TEST_F(CallbackFiles, LoadsThroughTheInstalledCallbacks) {
  EXPECT_EQ(Script_LoadFile("@:SCRIPT\\GOOD.PSC", 3), 3);
  EXPECT_TRUE(g_open.empty()) << "the file is closed after loading";
  // The image sits in slot 3, yet the call finds it: the function is looked up by name, and the 0
  // does not restrict the search to slot 0.
  int32_t id = Script_CallFunction(0, "one");
  EXPECT_NE(id, 0);
}

TEST_F(CallbackFiles, BadSlotsAreRefusedWithoutOpening) {
  ASSERT_EQ(Script_LoadFile("@:SCRIPT\\GOOD.PSC", 0), 0);
  // Drops the count from the successful load above, which was needed to make slot 0 taken. The
  // three refusals are for a slot past the end, one below zero and one in use.
  g_opens = 0;
  EXPECT_EQ(Script_LoadFile("@:SCRIPT\\GOOD.PSC", 32), -1);
  EXPECT_EQ(Script_LoadFile("@:SCRIPT\\GOOD.PSC", -1), -1);
  EXPECT_EQ(Script_LoadFile("@:SCRIPT\\GOOD.PSC", 0), -1);
  EXPECT_EQ(g_opens, 0);
}

TEST_F(CallbackFiles, ShortReadFailsTheLoad) {
  g_shortRead = true;
  EXPECT_EQ(Script_LoadFile("@:SCRIPT\\GOOD.PSC", 0), -1);
  EXPECT_EQ(Script_GetFile(0), nullptr);
  // The handle must be closed on the failing path too.
  EXPECT_TRUE(g_open.empty());
}

TEST_F(Files, LowerSlotWinsForASharedName) {
  ASSERT_EQ(Load(".func same 0 0\npush 1\nretv 0\n"), 0);
  ASSERT_EQ(Load(".func same 0 0\npush 2\nretv 0\n.func only2 0 0\nret 0\n"), 1);
  // Both images define this name, and the run must come from slot 0. The second name exists only
  // in slot 1, so the search has to move on past the first image.
  int32_t id = Script_CallFunction(0, "same");
  EXPECT_EQ(Script_FindRun(id)->slot, 0);
  EXPECT_EQ(Script_FindRun(Script_CallFunction(0, "only2"))->slot, 1);
}

TEST_F(Files, ZeroDeclaredVariablesStillGiveOneCell) {
  ASSERT_EQ(Load(".vars 0\n.func f 0 0\npush 5\nstorev 0\nret 0\n"), 0);
  // A declared count of 0 is raised to 1, which gives storev 0 a cell to write to.
  EXPECT_EQ(Script_GetFile(0)->VariableCount(), 1);
  int32_t id = Script_CallFunction(0, "f");
  EXPECT_EQ(Script_ResumeRun(id), -1);
  EXPECT_EQ(Script_GetFile(0)->Variables()[0].value, 5u);
}

TEST_F(Files, LookupsByNameIdAndText) {
  ASSERT_EQ(Load(".text a \"first\"\n.text b \"\\xA4\\xA4\"\n.func f 0 7\nret 0\n.func g 2 9\nret 2\n"), 0);
  CScriptFile* f = Script_GetFile(0);
  // The result is the function's position in the image, not its id: g is at position 1 and has id
  // 9. Names are case-sensitive, and an unmatched name or id gives -1.
  EXPECT_EQ(f->FindFunction("g"), 1);
  EXPECT_EQ(f->FindFunction("G"), -1);
  EXPECT_EQ(f->FindFunctionById(9), 1);
  EXPECT_EQ(f->FindFunctionById(8), -1);
  EXPECT_STREQ(f->GetText(1), "\xA4\xA4");
  // Two texts are declared, so 1 is the last valid index.
  EXPECT_EQ(f->GetText(2), nullptr);
  EXPECT_EQ(f->GetText(-1), nullptr);
  EXPECT_EQ(Script_CallFunctionById(0, 7) != 0, true);
}

TEST_F(Files, MemoryLoadCopiesTheBytes) {
  std::vector<uint8_t> image = Asm(kOne);
  ASSERT_EQ(Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size())), 0);
  // Overwrites the caller's buffer after the load. The function still has to run, so the slot
  // cannot depend on that buffer.
  std::fill(image.begin(), image.end(), 0xEE);
  int32_t id = Script_CallFunction(0, "one");
  EXPECT_EQ(Script_ResumeRun(id), -1);
  EXPECT_EQ(Script_LoadFromMemory(image.data(), 0), -1);
  EXPECT_EQ(Script_LoadFromMemory(image.data(), -5), -1);
}

// Damaged images are refused whole; nothing is read outside them.
TEST_F(Files, MalformedImagesAreRefused) {
  const std::vector<uint8_t> good = Asm(".text t \"x\"\n.func f 0 0\nret 0\n");
  // Takes the image by value, so each case damages its own copy and good stays intact. The offset
  // counts bytes from the start of the image.
  auto put = [](std::vector<uint8_t> v, size_t at, uint32_t w) {
    std::memcpy(v.data() + at, &w, 4);
    return v;
  };
  // The header takes 44 bytes, with the function table's offset and count at 24 and 28, the text
  // table's at 32 and 36, and the variable count at 40. The single function entry starts at 44 and
  // fills 16 bytes, with the entry point first, the argument count at +4 and the name offset at
  // +8. The text table follows at 60, so these numbers hold only for an image with one function.
  uint32_t fnTable = 44, textTable = 60;
  struct Bad {
    const char* name;
    std::vector<uint8_t> image;
  };
  // Forty bytes cut off the header's last word, the variable count.
  std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 40);
  std::vector<uint8_t> noNul = good;
  noNul.back() = 'x';  // the last function name loses its terminator
  const std::vector<Bad> bad = {
      {"shorter than the header", shortHeader},
      {"function table past the end", put(good, 24, static_cast<uint32_t>(good.size()))},
      {"negative function count", put(good, 28, 0xFFFFFFFFu)},
      {"huge function count", put(good, 28, 0x10000000u)},
      {"text table past the end", put(good, 32, 0xFFFFFFF0u)},
      {"negative text count", put(good, 36, 0x80000000u)},
      {"negative variable count", put(good, 40, 0xFFFFFFFFu)},
      {"too many variables", put(good, 40, 0x7FFFFFFFu)},
      {"entry past the end", put(good, fnTable, static_cast<uint32_t>(good.size() - 2))},
      {"argument count over 20", put(good, fnTable + 4, 21)},
      {"name outside", put(good, fnTable + 8, 0x7FFFFFFFu)},
      {"text outside", put(good, textTable, static_cast<uint32_t>(good.size()))},
      {"name without terminator", noNul},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // Cleared for each case, so the check below means exactly one log line per refused image.
    scripttest::LogLines().clear();
    EXPECT_EQ(Script_LoadFromMemory(b.image.data(), static_cast<int32_t>(b.image.size())), -1);
    EXPECT_EQ(Script_GetFile(0), nullptr);
    EXPECT_EQ(scripttest::LogLines().size(), 1u);
  }
  // Slot 0 is still free after all the refusals, and the undamaged image loads into it.
  EXPECT_EQ(Script_LoadFromMemory(good.data(), static_cast<int32_t>(good.size())), 0);
}

TEST_F(Files, HeaderBytesZeroToTwentyThreeAreIgnored) {
  std::vector<uint8_t> image = Asm(kOne);
  // The first field the loader uses is at offset 24, so filling everything before it must not
  // matter.
  std::memset(image.data(), 0xA5, 24);
  EXPECT_EQ(Script_LoadFromMemory(image.data(), static_cast<int32_t>(image.size())), 0);
}

}  // namespace
