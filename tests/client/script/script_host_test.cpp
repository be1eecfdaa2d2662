// The script host: the registered native numbers, the boot set-up, stale handles, host
// blocks, script-named paths and texts that must never act as formats.

#include <set>

#include "client/assistant/assist_natives.h"
#include "client/script/script_blocks.h"
#include "tests/client/script/native_fixture.h"
#include "tests/client/world/chat_support.h"

namespace {

using namespace nativetest;

// The client's natives, written out from the catalogue range by range (not taken from the
// registration table). 393 is deliberately absent: no native reads the password.
std::set<std::int32_t> CatalogueNumbers() {
  // Both ends of a range are included, so {1, 5} adds five numbers and {368, 368} adds one. The
  // lengths add up to 281. The set drops duplicates, so overlapping ranges would make it smaller
  // and the size check in the first test would fail.
  const std::pair<int, int> ranges[] = {
      {1, 5},     {9, 17},    {20, 44},   {46, 56},   {59, 71},   {75, 98},   {100, 143}, {145, 156},
      {160, 207}, {210, 216}, {220, 222}, {230, 236}, {240, 252}, {300, 322}, {350, 354}, {358, 364},
      {368, 368}, {370, 379}, {382, 385}, {388, 390}, {395, 397}, {399, 401}, {450, 450}};
  std::set<std::int32_t> numbers;
  for (auto [from, to] : ranges) {
    for (int n = from; n <= to; ++n) numbers.insert(n);
  }
  return numbers;
}

using ScriptHostTest = NativeTest;

TEST_F(ScriptHostTest, RegisteredNumbersAreExactlyTheCatalogue) {
  const std::set<std::int32_t> expected = CatalogueNumbers();
  ASSERT_EQ(expected.size(), 281u);
  std::set<std::int32_t> registered, assistant;
  // A slot counts as registered once it holds anything but Script_DefaultNative. Scanning every
  // slot finds natives missing from the catalogue list as well as listed ones that were not
  // installed.
  for (std::int32_t n = 0; n < kScriptNativeSlots; ++n) {
    if (Script_GetNative(n) == Script_DefaultNative) continue;
    // The assistant, which the host starts, installs its own natives in 500..780.
    (n >= 500 && n <= 780 ? assistant : registered).insert(n);
  }
  EXPECT_EQ(registered, expected);
  // The slots found in 500..780 must equal the assistant's own rows, so an extra native in that
  // range fails just like a lost one.
  std::set<std::int32_t> assistantRows;
  for (const NativeRow& r : Assist_NativeRows()) assistantRows.insert(r.number);
  EXPECT_EQ(assistant, assistantRows);
  EXPECT_EQ(Script_GetNative(393), Script_DefaultNative) << "the password stays unreadable";
}

TEST_F(ScriptHostTest, RowsCarryDistinctNumbersAndNames) {
  std::set<std::int32_t> numbers;
  std::set<std::string> names;
  for (const NativeRow& r : Native_GetRegisteredRows()) {
    // insert().second is false when the value is already in the set, so the later row of a
    // duplicate pair is the one reported.
    EXPECT_TRUE(numbers.insert(r.number).second) << "number " << r.number << " twice";
    EXPECT_TRUE(names.insert(r.name).second) << r.name << " twice";
    EXPECT_NE(r.function, nullptr);
  }
}

TEST_F(ScriptHostTest, RegisterAllForgetsEarlierNatives) {
  // A working native is planted in two slots: 393, which the catalogue leaves out, and 500, which
  // lies in the assistant's range. Both must fall back to the default, so Native_RegisterAll has
  // to clear the table and not merely overwrite its own rows.
  Script_SetNative(393, Script_GetNative(1));
  Script_SetNative(500, Script_GetNative(1));
  Native_RegisterAll();
  EXPECT_EQ(Script_GetNative(393), Script_DefaultNative);
  EXPECT_EQ(Script_GetNative(500), Script_DefaultNative);
}

TEST_F(ScriptHostTest, InitHostInstallsArchiveCallbacks) {
  const ScriptFileCallbacks& cb = Script_GetFileCallbacks();
  EXPECT_EQ(cb.open, Script_OpenFileCallback);
  // After the reset the open callback must be a different one. This shows that the first check saw
  // a callback installed by the set-up and not the default.
  Script_ResetFileCallbacks();
  EXPECT_NE(Script_GetFileCallbacks().open, Script_OpenFileCallback);
}

// A plain TEST without the fixture. A path is refused when ".." stands as a whole component, even
// where the result would stay inside, as in "wav/../x". Two dots within a name, as in "a..b", are
// fine. The "@:" and "#:" prefixes pass, while a drive letter, a leading slash or "~", an empty
// name and null do not.
TEST(ScriptHostPaths, ScriptNamedPathsStayInside) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"WAV\\Comm\\explode_hit.wav", true},
      {"data/boot.scr", true},
      {"@:\\DATA\\BOOT.SCR", true},
      {"#:\\SHP\\A.SHP", true},
      {"a..b\\c", true},
      {"..\\secret", false},
      {"wav\\..\\..\\etc", false},
      {"wav/../x", false},
      {"..", false},
      {"@:\\..\\outside", false},
      {"\\etc\\passwd", false},
      {"/etc/passwd", false},
      {"C:\\Windows\\x", false},
      {"~/x", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Native_IsSafeScriptPath(c.name), c.safe) << (c.name ? c.name : "(null)");
  }
  // The open callback has to refuse such paths by itself, with -1, since scripts reach files
  // through it.
  EXPECT_EQ(Script_OpenFileCallback("..\\..\\etc\\passwd", 0), -1);
  EXPECT_EQ(Script_OpenFileCallback("/etc/passwd", 0), -1);
}

// Every handle-taking native answers its row's default for a stale handle.
TEST_F(ScriptHostTest, StaleHandlesGiveTheRowDefault) {
  const ObjectHandle stale = Stale();
  // The expected value is the answer to a stale handle. It is not 0 throughout: 41 answers
  // 0x10000, 98 answers 0x8410 and 315 answers 108, so a blanket "return 0" would fail.
  struct Case {
    std::int32_t number;
    std::int32_t expected;
  } cases[] = {
      {3, 0},     {5, 0},    {9, 0},     {13, 0},   {14, 0},     {17, 1},      {26, 0},    {31, 0},
      {34, 0},    {37, 0},   {38, 0},    {39, 0},   {40, 0},     {41, 0x10000}, {43, 0x10000}, {46, 0},
      {47, 0},    {48, 0},   {49, 0},    {50, 1},   {56, 1},     {62, 0},      {63, 0},    {64, 0},
      {98, 0x8410}, {100, 0}, {103, 0},  {104, 0},  {105, 0},    {106, 0},     {107, 0},   {108, 0},
      {109, 0},   {110, 1},  {111, 0},   {117, 0},  {119, 0},    {120, 0},     {123, 0},   {124, 0},
      {152, 1},   {156, 1},  {160, 0x10000}, {162, 0x10000}, {164, 0}, {165, 0}, {166, 0},   {167, 0},
      {169, 0},   {171, 0},  {173, 0},   {175, 0},  {177, 0},    {179, 0},     {181, 0},   {185, 0},
      {186, 0},   {187, 0},  {188, 0},   {192, 0},  {193, 0},    {194, 0},     {195, 0},   {205, 0},
      {216, 0},   {302, 0},  {304, 0},   {310, 0},  {311, 0},    {312, 0},     {313, 0},   {314, 0},
      {315, 108}, {316, 1},  {318, 0},   {319, 0},  {320, 0},    {321, 0},
  };
  for (const Case& c : cases) {
    const std::int32_t target = (c.number == 216) ? 2 : 0;  // 216 takes its handle third
    NativeArgs a;
    a.count = 8;
    // The other arguments get a harmless non-zero 7, so that the stale handle is what decides the
    // answer.
    for (auto& x : a.arg) x.value = 7;
    a.arg[target].value = stale;
    if (c.number == 216) a.arg[0].text = "wav\\a.wav";
    // These four get the stale handle in their second argument too, so neither of the two refers
    // to a live object.
    if (c.number == 5 || c.number == 63 || c.number == 119 || c.number == 124) a.arg[1].value = stale;
    EXPECT_EQ(static_cast<std::int32_t>(Script_GetNative(c.number)(a).word), c.expected) << "native " << c.number;
  }
}

TEST_F(ScriptHostTest, StaleHandleSettersChangeNothing) {
  SceneObject* o = Make();
  const ObjectHandle h = HandleOf(o);
  Obj_Destroy(o);
  SceneObject* reuse = Make();  // same slot, new serial
  // The test needs the same slot to be handed out again. Otherwise the old handle would not point
  // at a live object with a newer serial, and the setters would have nothing to damage.
  ASSERT_EQ(reuse, o);
  const SceneObject before = *reuse;
  for (std::int32_t n : {25, 35, 42, 44, 51, 52, 53, 102, 112, 113, 114, 115, 161, 163, 168, 170, 172, 174, 176,
                         178, 180, 189, 206, 207}) {
    EXPECT_EQ(Int(n, {Arg(h), 3, 4, 5, 6}), 0) << "native " << n;
  }
  // Comparing the raw bytes catches a write to any field, without naming the fields each setter
  // touches.
  EXPECT_EQ(std::memcmp(&before, reuse, sizeof before), 0);
}

// ---- host blocks ----

TEST_F(ScriptHostTest, PairsLiveInHostBlocks) {
  // 308 returns the address of two adjacent 32-bit values, and 309 reads one by index. Offset 4 in
  // native 370 is therefore the second value, 22.
  const std::int32_t pair = Int(308, {11, 22});
  ASSERT_NE(pair, 0);
  EXPECT_EQ(Int(309, {pair, 0}), 11);
  EXPECT_EQ(Int(309, {pair, 1}), 22);
  EXPECT_EQ(Int(370, {4, pair}), 22) << "peek through the pair";
  Int(373, {pair, 0, 99});
  EXPECT_EQ(Int(309, {pair, 0}), 99);
  // 77 adds to the value at the address and returns the address, not the sum: 99 + 5 leaves 104 in
  // the pair.
  EXPECT_EQ(Int(77, {pair, 5}), pair);
  EXPECT_EQ(Int(309, {pair, 0}), 104);
  EXPECT_EQ(Native_LivePairCount(), 1);
  EXPECT_EQ(Int(322, {pair}), 1);
  EXPECT_EQ(Native_LivePairCount(), 0);
  EXPECT_EQ(Int(309, {pair, 0}), 0) << "a freed pair reads nothing";
  EXPECT_EQ(Int(322, {pair}), 0) << "freeing twice is refused";
}

TEST_F(ScriptHostTest, MemoryNativesRefuseAddressesNotHandedOut) {
  std::uint32_t word = 0x11223344;
  const std::uint32_t block = Script_AddBlock(&word, 4);
  const std::int32_t pair = Int(308, {1, 2});
  // The last three sit right at the edges: one past the four-byte block, one before it, and one
  // past the eight-byte pair.
  const std::uint32_t bad[] = {0u, 0x12345678u, 0x7FFF0000u, 0xFFFF0000u, block + 4, block - 1,
                               static_cast<std::uint32_t>(pair) + 8};
  for (std::uint32_t address : bad) {
    SCOPED_TRACE(address);
    EXPECT_EQ(Int(370, {0, address}), 0);
    EXPECT_EQ(Int(371, {address, 0, 4}), 0);
    EXPECT_EQ(Int(372, {0, address}), 0);
    EXPECT_EQ(Int(373, {address, 0, 5}), 0);
    EXPECT_EQ(Int(383, {address, 5}), 0);
    EXPECT_EQ(Int(384, {address, 5}), 0);
    EXPECT_EQ(Int(385, {address, 5}), 0);
    EXPECT_EQ(Int(309, {address, 0}), 0);
    // Unlike the others, 77 hands the refused address back unchanged instead of answering 0.
    EXPECT_EQ(Int(77, {address, 5}), static_cast<std::int32_t>(address));
  }
  EXPECT_EQ(word, 0x11223344u) << "nothing written";
  EXPECT_EQ(Int(322, {block}), 0) << "only pairs may be freed";
  EXPECT_EQ(Int(322, {0x12345678}), 0);
  // An offset never walks into a neighbouring block.
  EXPECT_EQ(Int(370, {0x10000, pair}), 0);
  EXPECT_EQ(Int(370, {-4, pair}), 0);
  EXPECT_EQ(Int(370, {4, pair}), 2);
  // Inside the block everything works, little-endian.
  EXPECT_EQ(Int(372, {1, block}), 0x33);
  // The bytes of 0x11223344 lie in memory as 44 33 22 11. Two bytes from offset 1 are 33 22, which
  // read little-endian as 0x2233.
  EXPECT_EQ(Int(371, {block, 1, 2}), 0x2233);
  EXPECT_EQ(Int(371, {block, 0, 9}), 0x11223344) << "at most four bytes";
  EXPECT_EQ(Int(371, {block, 1, 4}), 0) << "past the end";
  // The 16-bit store replaces the low half, giving 0x1122ABCD. The byte store at offset 3 then
  // replaces the top 0x11 with 0x99.
  Int(384, {block, 0xABCD});
  Int(385, {block + 3, 0x99});
  EXPECT_EQ(word, 0x9922ABCDu);
  // The block refers to a local variable, so it must be removed before the function returns.
  Script_RemoveBlock(block);
}

TEST_F(ScriptHostTest, TextByteStaysInsideTheText) {
  EXPECT_EQ(Text(374, {"abc", 1, 'X'}), "aXc");
  // Index 3 is the terminator of "abc". Writing there would lengthen the text, so it counts as
  // outside.
  EXPECT_EQ(Text(374, {"abc", 3, 'X'}), "abc");
  EXPECT_EQ(Text(374, {"abc", -1, 'X'}), "abc");
  EXPECT_EQ(Text(374, {"abc", 1000000, 'X'}), "abc");
}

TEST_F(ScriptHostTest, ScriptTextsAreNeverFormats) {
  // The reset drops earlier chat lines, so the list compared below holds just the two texts sent
  // here.
  Win_Chat_Reset();
  Int(379, {"%s%n%x%p"});
  Int(389, {"%n%x %s %% %s", 0, 0, 0, 0});
  // Without ids the format has no arguments: every conversion stays plain text, "%%" is "%".
  EXPECT_EQ(chattest::Texts(), (std::vector<std::string>{"%s%n%x%p", "%n%x %s % %s"}));
  // 255 in base 16 is "ff", padded on the left with '0' to four characters.
  EXPECT_EQ(Text(80, {255, 16, 4, '0'}), "00ff");
}

TEST_F(ScriptHostTest, SoundHandlesRefuseUnknownValues) {
  EXPECT_EQ(Int(214, {0x12345678}), 0);
  EXPECT_EQ(Int(213, {"..\\..\\etc\\passwd", 0}), 0) << "path outside refused";
  EXPECT_EQ(Int(215, {"/etc/passwd", 0, 1, 2, 3}), 0);
}

TEST_F(ScriptHostTest, HitHandlesOnlyReachThisFramesEntries) {
  EXPECT_EQ(Int(196, {0x12345678}), 0);
  EXPECT_EQ(Int(197, {0x00010001}), 0);
}

}  // namespace
