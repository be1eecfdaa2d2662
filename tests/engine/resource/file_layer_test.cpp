/*
 * Checks the file calls that serve both archive entries and disk files. A name starting with "@:"
 * or "#:" goes to the mounted archives, any other name goes to disk, and the returned handle
 * remembers which side it belongs to. Later calls pick their path from that handle, and a shared
 * counter follows the open files. The tests also put these calls into the platform's callback
 * table, which is global and has to be put back afterwards.
 */
#include "engine/resource/file_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/resource/pak.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"

namespace {

// Gives each test a fresh archive with three entries, mounted for reading only. The write tests
// depend on that mode.
class FileLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pak_ = (dir_.path() / "data.pak").string();
    ASSERT_EQ(paktool::BuildArchive(pak_,
                                    {{"DATA\\ITEM.TXT", "archived item", false},
                                     {"DATA\\MAGIC.TXT", "magic", true},
                                     {"WAV\\HIT.WAV", "RIFF....", false}},
                                    {}),
              "");
    ASSERT_NE(Pak_MountArchive(pak_.c_str(), 0), -1);
  }
  void TearDown() override { Pak_CloseAllArchives(); }

  static std::string ReadAll(PackFileHandle h) {
    std::string s(Pak_GetFileSize(h), '\0');
    // A failed read answers a negative number; it is raised to 0 first, since converted to an
    // unsigned size it would become enormous. The handle has to be open.
    if (!s.empty()) s.resize(static_cast<std::size_t>(std::max(0, Pak_ReadFile(h, s.data(), static_cast<std::uint32_t>(s.size())))));
    return s;
  }

  qvtest::TempDir dir_;
  std::string pak_;
};

TEST_F(FileLayerTest, ArchiveNamesOpenTheSameEntryInEveryForm) {
  // Either prefix, a leading backslash or none, and any letter case must all reach the one stored
  // entry.
  for (const char* name : {"@:DATA\\ITEM.TXT", "#:DATA\\ITEM.TXT", "@:\\DATA\\ITEM.TXT", "#:\\data\\Item.txt"}) {
    const std::int32_t before = Pak_GetOpenFileCount();
    const PackFileHandle h = Pak_OpenFile(name, 0);
    ASSERT_NE(h, -1) << name;
    EXPECT_TRUE(Pak_IsEntryHandle(h));
    EXPECT_EQ(Pak_GetOpenFileCount(), before + 1);
    EXPECT_EQ(ReadAll(h), "archived item") << name;
    EXPECT_EQ(Pak_CloseFile(h), -1);  // an entry read closes with -1 ...
    EXPECT_EQ(Pak_GetOpenFileCount(), before);  // ... and is counted off
  }
}

TEST_F(FileLayerTest, FailuresLeaveTheCounterAlone) {
  const std::int32_t before = Pak_GetOpenFileCount();
  // A bare prefix names no entry, and a forward slash is not accepted as a separator inside
  // archive names.
  for (const char* name : {"@:", "#:\\", "@:NOPE.TXT", "@:DATA/ITEM.TXT"}) EXPECT_EQ(Pak_OpenFile(name, 0), -1) << name;
  EXPECT_EQ(Pak_OpenFile("@:DATA\\ITEM.TXT", 1), -1);  // entries open for reading only
  EXPECT_EQ(Pak_OpenFile(nullptr, 0), -1);
  EXPECT_EQ(Pak_CloseFile(-1), -1);
  // The value has the form of an entry handle, but no entry is open under it. Closing it must not
  // count a file off, and size and seek report failure as 0xFFFFFFFF.
  EXPECT_EQ(Pak_CloseFile(kPakEntryBase | kPakEntryFlag), -1);  // not open
  EXPECT_EQ(Pak_GetOpenFileCount(), before);
  EXPECT_EQ(Pak_GetFileSize(kPakEntryBase | kPakEntryFlag), 0xFFFFFFFFu);
  EXPECT_EQ(Pak_SeekFile(kPakEntryBase | kPakEntryFlag, 0, 0), 0xFFFFFFFFu);
}

TEST_F(FileLayerTest, PlainNamesGoToDiskOnly) {
  // The archive holds DATA\ITEM.TXT, but a name without the prefix never looks there.
  const std::string missing = (dir_.path() / "DATA" / "ITEM.TXT").string();
  EXPECT_EQ(Pak_OpenFile(missing.c_str(), 0), -1);
  const std::string disk = dir_.Write("DATA/ITEM.TXT", "loose item").string();
  const PackFileHandle h = Pak_OpenFile(disk.c_str(), 0);
  ASSERT_NE(h, -1);
  EXPECT_FALSE(Pak_IsEntryHandle(h));
  EXPECT_EQ(ReadAll(h), "loose item");
  // "loose " takes six bytes, so the next read begins at "item".
  EXPECT_EQ(Pak_SeekFile(h, 6, 0), 6u);
  char buf[4] = {};
  EXPECT_EQ(Pak_ReadFile(h, buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "item");
  // A disk file closes with 0, whereas a successfully read entry closes with -1, so -1 alone does
  // not mean failure.
  EXPECT_EQ(Pak_CloseFile(h), 0);
}

TEST_F(FileLayerTest, SearchesInArchivesAndOnDisk) {
  char name[kPlatMaxPath];
  // A set is used because the order in which entries are found is not part of the check.
  std::set<std::string> found;
  for (std::int32_t r = Pak_FindFirstFile("@:DATA\\*.TXT", 0, name); r != -1; r = Pak_FindNextFile(name)) found.insert(name);
  EXPECT_EQ(found, (std::set<std::string>{"ITEM.TXT", "MAGIC.TXT"}));
  EXPECT_EQ(Pak_FindFirstFile("@:DATA\\*.TXT", 0x10, name), -1);

  found.clear();
  // This pair of calls puts the pattern's prefix and directory in front of each name, which is why
  // the results can be opened directly. The file search above gives bare names.
  for (std::int32_t r = Pak_FindFirstPath("@:\\DATA\\*.TXT", 0, name); r != -1; r = Pak_FindNextPath(name)) found.insert(name);
  EXPECT_EQ(found, (std::set<std::string>{"@:\\DATA\\ITEM.TXT", "@:\\DATA\\MAGIC.TXT"}));
  // Every path found opens again.
  for (const std::string& p : found) {
    const PackFileHandle h = Pak_OpenFile(p.c_str(), 0);
    EXPECT_NE(h, -1) << p;
    Pak_CloseFile(h);
  }

  dir_.Write("disk/one.txt", "1");
  dir_.Write("disk/two.txt", "2");
  const std::string pattern = (dir_.path() / "disk").string() + "\\*.txt";
  found.clear();
  for (std::int32_t r = Pak_FindFirstFile(pattern.c_str(), 0, name); r != -1; r = Pak_FindNextFile(name)) found.insert(name);
  EXPECT_EQ(found, (std::set<std::string>{"one.txt", "two.txt"}));
}

TEST_F(FileLayerTest, InstalledCallbacksReachTheArchives) {
  // Taken by value before installing, so the last line can restore the platform's own calls;
  // otherwise later tests in the process would keep using the archive ones.
  const PlatFileCallbacks saved = Plat_FileCallbacks();
  Pak_InstallFileCallbacks();
  PlatFileCallbacks& cb = Plat_FileCallbacks();
  const PlatHandle h = cb.open("@:WAV\\HIT.WAV", 0);
  ASSERT_NE(h, -1);
  EXPECT_EQ(cb.size(h), 8u);
  char buf[8];
  EXPECT_EQ(cb.read(h, buf, 8), 8);
  EXPECT_EQ(std::string(buf, 4), "RIFF");
  EXPECT_EQ(cb.seek(h, 2, 0), 2u);
  cb.close(h);
  Plat_FileCallbacks() = saved;
}

// The walk passes no user pointer to its callback, so the names have to be collected in a global,
// which is cleared before each walk.
std::vector<std::string> g_walked;
std::int32_t RecordWalk(const char*, const char* subDirectory, const char* name) {
  // The directory arrives with its trailing backslash, so joining the two gives DATA\ITEM.TXT. The
  // 0 lets the walk go on to the next entry.
  g_walked.push_back(std::string(subDirectory) + name);
  return 0;
}

TEST_F(FileLayerTest, PlatformWalksThroughInstalledCallbacksVisitArchiveEntries) {
  const PlatFileCallbacks saved = Plat_FileCallbacks();
  Pak_InstallFileCallbacks();
  g_walked.clear();
  Plat_ForEachFile("@:\\", "DATA", "*.TXT", 0, RecordWalk);
  std::sort(g_walked.begin(), g_walked.end());
  EXPECT_EQ(g_walked, (std::vector<std::string>{"DATA\\ITEM.TXT", "DATA\\MAGIC.TXT"}));
  g_walked.clear();
  Plat_ForEachFileTree("@:\\", "DATA", "*.TXT", 0, RecordWalk);
  std::sort(g_walked.begin(), g_walked.end());
  EXPECT_EQ(g_walked, (std::vector<std::string>{"DATA\\ITEM.TXT", "DATA\\MAGIC.TXT"}));
  // The slots answer the platform's 0 for a hit, whichever side finds it.
  char name[kPlatMaxPath];
  EXPECT_EQ(Plat_FileCallbacks().findFirst("@:\\DATA\\*.TXT", 0, name), 0);
  EXPECT_EQ(Plat_FileCallbacks().findNext(name), 0);
  // Two entries match the pattern, so the third request is the first to fail.
  EXPECT_EQ(Plat_FileCallbacks().findNext(name), -1);
  Plat_FileCallbacks() = saved;
}

TEST_F(FileLayerTest, ArchiveWritesFailWhenNothingIsMountedForWriting) {
  EXPECT_EQ(Pak_CreateFile("@:NEW.TXT", 0), -1);
  EXPECT_EQ(Pak_DeleteFile("@:DATA\\ITEM.TXT"), -1);
  EXPECT_EQ(Pak_MoveFile("@:DATA\\ITEM.TXT", "@:X"), 0);  // does nothing
  // The entry still opens, which shows that the refused delete and the move had no effect on it.
  const PackFileHandle h = Pak_OpenFile("@:DATA\\ITEM.TXT", 0);
  EXPECT_NE(h, -1);
  Pak_CloseFile(h);
}

TEST_F(FileLayerTest, ArchiveNamesReachAnArchiveMountedForWriting) {
  const std::string path = (dir_.path() / "w.pak").string();
  ASSERT_EQ(Pak_CreateEmptyArchive(path.c_str(), 1), 1);
  const std::int32_t w = Pak_MountArchive(path.c_str(), kPakModeReadWrite);
  ASSERT_NE(w, -1);
  // The second round creates the same name again with another storage flag. Reading exactly "first
  // second" proves that the new content replaced the old and that the two writes were joined.
  for (std::uint32_t flags : {0u, kPakAddStore}) {
    const PackFileHandle h = Pak_CreateFile("@:\\SAVE\\NOTE.TXT", flags);
    ASSERT_NE(h, -1);
    EXPECT_EQ(Pak_WriteFile(h, "first", 5), 5);
    EXPECT_EQ(Pak_WriteFile(h, " second", 7), 7);
    EXPECT_EQ(Pak_CloseFile(h), 0);
    const PackFileHandle r = Pak_OpenFile("@:SAVE\\NOTE.TXT", 0);
    EXPECT_EQ(ReadAll(r), "first second");
    Pak_CloseFile(r);
  }
  // The entry was created in upper case with the other prefix, so deleting ignores case as opening
  // does.
  EXPECT_EQ(Pak_DeleteFile("#:save\\note.txt"), 0);
  EXPECT_EQ(Pak_OpenFile("@:SAVE\\NOTE.TXT", 0), -1);
  EXPECT_EQ(Pak_CloseArchive(w), 1);
}

TEST_F(FileLayerTest, CreateWriteAndDeleteOnDisk) {
  const std::string path = (dir_.path() / "out.bin").string();
  const std::int32_t before = Pak_GetOpenFileCount();
  const PackFileHandle h = Pak_CreateFile(path.c_str(), 0);
  ASSERT_NE(h, -1);
  EXPECT_EQ(Pak_WriteFile(h, "abc", 3), 3);
  EXPECT_EQ(Pak_CloseFile(h), 0);
  // A created file is counted like an opened one, and closing it brings the counter back.
  EXPECT_EQ(Pak_GetOpenFileCount(), before);
  EXPECT_EQ(Pak_DeleteFile(path.c_str()), 0);
  EXPECT_EQ(Pak_OpenFile(path.c_str(), 0), -1);
}

TEST(FileLayerNames, ArchivePathAndExtension) {
  EXPECT_TRUE(Pak_IsArchivePath("@:X"));
  // Both characters of the prefix are needed, so "@X" is a plain name, and so is a drive letter
  // with its colon.
  EXPECT_TRUE(Pak_IsArchivePath("#:"));
  EXPECT_FALSE(Pak_IsArchivePath("@X"));
  EXPECT_FALSE(Pak_IsArchivePath("C:\\X"));
  EXPECT_FALSE(Pak_IsArchivePath(nullptr));
  EXPECT_FALSE(Pak_IsArchivePath(""));

  struct Case {
    const char* path;
    const char* ext;
    const char* result;
  };
  // Only the part from the last dot on is replaced: "a.b.c" with an empty extension leaves "a.b".
  // A name without a dot gets the extension appended.
  const Case cases[] = {{"A\\B.TXT", ".BAK", "A\\B.BAK"}, {"NAME", ".X", "NAME.X"}, {"a.b.c", "", "a.b"}};
  for (const Case& c : cases) {
    char buf[64];
    std::strcpy(buf, c.path);
    EXPECT_TRUE(Plat_ReplaceExtension(buf, sizeof buf, c.ext));
    EXPECT_STREQ(buf, c.result);
  }
  // "ABC.LONGER" needs eleven bytes with its terminator and the buffer has eight. The call has to
  // refuse before changing anything, so the old name is still there.
  char tiny[8] = "ABC.T";
  EXPECT_FALSE(Plat_ReplaceExtension(tiny, sizeof tiny, ".LONGER"));
  EXPECT_STREQ(tiny, "ABC.T");
}

}  // namespace
