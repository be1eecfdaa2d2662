/*
 * Runs the file layer against a real temporary directory, with paths in the game's form:
 * backslashes and any letter case. Each fixture test gets a fresh small tree under Data, builds
 * its paths with P and checks the results through the same layer or through host calls. Many calls
 * answer 0 for success and -1 for failure, while the existence and block-reading calls answer 1 or
 * 0. The search calls take no search handle, so there is one current search that the first call
 * opens and the next ones continue. The file callbacks are shared as well, and the test that
 * replaces them puts them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/os/fs.h"
#include "engine/platform/platform.h"
#include "tests/support/test_env.h"

namespace {

// The game's form of a host directory, with a trailing "\".
std::string GameDir(const qvtest::TempDir& dir) { return os::ToGamePath(dir.str()) + "\\"; }

// The expected listings and counts further down are those of this tree: three files in Data, and
// two subdirectories with one file each. A file added here changes the search and walk results.
class PlatFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    root = GameDir(tmp);
    tmp.Write("Data/Item.TXT", "items");
    tmp.Write("Data/readme", "r");
    tmp.Write("Data/.hidden", "h");
    tmp.Write("Data/Sub/Deep.bin", "deep");
    tmp.Write("Data/Other/x.txt", "x");
    // Taking away write permission is what makes this file show attribute bit 1 in the searches
    // and attribute checks.
    chmod((tmp.str() + "/Data/readme").c_str(), 0444);
  }
  // The root already ends in a backslash, so rel starts with a name. The result is a temporary,
  // and its c_str() lasts only to the end of the calling statement.
  std::string P(const char* rel) const { return root + rel; }
  qvtest::TempDir tmp;
  std::string root;
};

TEST_F(PlatFiles, MixedCasePathsResolveAgainstTheDisk) {
  // The last spelling goes down into a directory written in the wrong case and back up before it
  // reaches the file.
  const char* spellings[] = {"DATA\\ITEM.TXT", "data\\item.txt", "Data/Item.TXT", "dAtA\\sub\\..\\Item.txt"};
  for (const char* s : spellings) {
    SCOPED_TRACE(s);
    PlatHandle h = Plat_CreateFile(P(s).c_str(), 0);
    ASSERT_NE(h, kPlatInvalidHandle);
    // The read asks for 16 bytes and gets 5, so the zeroed buffer supplies the terminator that the
    // string comparison needs.
    char buf[16] = {};
    EXPECT_EQ(Plat_ReadFile(h, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "items");
    EXPECT_EQ(Plat_CloseFile(h), 0);
  }
  EXPECT_EQ(Plat_FileExists(P("DATA\\SUB\\DEEP.BIN").c_str()), 1);
  EXPECT_EQ(Plat_DirectoryExists(P("data\\SUB").c_str()), 1);
  // The two checks exclude each other: a directory is no file, and a file is no directory.
  EXPECT_EQ(Plat_FileExists(P("data\\SUB").c_str()), 0);
  EXPECT_EQ(Plat_DirectoryExists(P("data\\item.txt").c_str()), 0);
  EXPECT_EQ(Plat_FileExists(P("data\\missing.txt").c_str()), 0);
  EXPECT_EQ(Plat_FileExists("C:\\WINDOWS\\WIN.INI"), 0);  // drive letters name nothing
}

TEST_F(PlatFiles, ResolutionFollowsChangesMadeBehindItsBack) {
  EXPECT_EQ(Plat_FileExists(P("DATA\\ITEM.TXT").c_str()), 1);
  // Another program renames and adds files in a directory the resolver has listed already.
  std::filesystem::rename(tmp.path() / "Data" / "Item.TXT", tmp.path() / "Data" / "Renamed.Txt");
  tmp.Write("Data/Fresh.Bin", "f");
  // An answer taken from the earlier listing would still find the old name here.
  EXPECT_EQ(Plat_FileExists(P("DATA\\ITEM.TXT").c_str()), 0);
  EXPECT_EQ(Plat_FileExists(P("DATA\\RENAMED.TXT").c_str()), 1);
  EXPECT_EQ(Plat_FileExists(P("data\\fresh.bin").c_str()), 1);
}

TEST_F(PlatFiles, DoubleByteNamesCompareTheirTrailBytesExactly) {
  // "\xA4\x61" and "\xA4\x41" are different characters although 0x61/0x41 look like a/A.
  tmp.Write("Data/\xA4\x61.txt", "big5");
  // The extension still matches in another case; only the double-byte pair is compared exactly.
  EXPECT_EQ(Plat_FileExists(P("data\\\xA4\x61.TXT").c_str()), 1);
  EXPECT_EQ(Plat_FileExists(P("data\\\xA4\x41.TXT").c_str()), 0);
  // A trail byte 0x5C is part of the name, not a separator.
  tmp.Write("Data/\xA5\x5C.txt", "x");
  // Taken as a separator, the 0x5C would split this into a directory and a file called ".TXT", and
  // nothing would be found.
  EXPECT_EQ(Plat_FileExists(P("DATA\\\xA5\x5C.TXT").c_str()), 1);
}

TEST_F(PlatFiles, CreateInMixedCaseDirectoryUsesExistingDirectory) {
  PlatHandle h = Plat_CreateFileAlways(P("DATA\\SUB\\New.dat").c_str(), 0);
  ASSERT_NE(h, kPlatInvalidHandle);
  EXPECT_EQ(Plat_WriteFile(h, "abc", 3), 3);
  EXPECT_EQ(Plat_CloseFile(h), 0);
  struct stat st;
  // The host call uses the exact spelling, which shows that the file went into the existing
  // Data/Sub and not into a new DATA/SUB beside it.
  EXPECT_EQ(stat((tmp.str() + "/Data/Sub/New.dat").c_str(), &st), 0);
}

TEST_F(PlatFiles, HandlesSeekSizeAndOpenCount) {
  // The count covers the whole process, so the test looks only at how it changes.
  const std::int32_t openBefore = Plat_GetOpenFileCount();
  PlatHandle h = Plat_CreateFileAlways(P("data\\rw.bin").c_str(), 0);
  ASSERT_NE(h, kPlatInvalidHandle);
  EXPECT_EQ(Plat_GetOpenFileCount(), openBefore + 1);
  EXPECT_EQ(Plat_WriteFile(h, "0123456789", 10), 10);
  EXPECT_EQ(Plat_GetFileSize(h), 10u);
  // The last argument picks the origin: 0 is the start, 1 the current position and 2 the end. From
  // 4, a step of -2 gives 2, and -1 from the end of 10 bytes gives 9.
  EXPECT_EQ(Plat_SeekFile(h, 4, 0), 4u);
  EXPECT_EQ(Plat_SeekFile(h, -2, 1), 2u);
  EXPECT_EQ(Plat_SeekFile(h, -1, 2), 9u);
  // A seek to before the start fails and leaves the position at 9, which is why the next read gets
  // '9'.
  EXPECT_EQ(Plat_SeekFile(h, -100, 0), 0xFFFFFFFFu);
  char c = 0;
  EXPECT_EQ(Plat_ReadFile(h, &c, 1), 1);
  EXPECT_EQ(c, '9');
  char two[2];
  // This read brings its own offset: bytes 3 and 4 of the digits are "34".
  EXPECT_EQ(Plat_ReadFileAt(h, 3, two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "34");
  EXPECT_EQ(Plat_TruncateFile(h, 4), 0);
  EXPECT_EQ(Plat_GetFileSize(h), 4u);
  EXPECT_EQ(Plat_CloseFile(h), 0);
  EXPECT_EQ(Plat_GetOpenFileCount(), openBefore);
  EXPECT_EQ(Plat_CloseFile(h), -1);  // closed already: the count does not move
  EXPECT_EQ(Plat_CloseFile(kPlatInvalidHandle), -1);
  EXPECT_EQ(Plat_GetOpenFileCount(), openBefore);
  // A read through the closed handle answers 0 bytes, not -1.
  EXPECT_EQ(Plat_ReadFile(h, &c, 1), 0);
  EXPECT_EQ(Plat_CreateFile(P("data\\nope").c_str(), 0), kPlatInvalidHandle);
  EXPECT_EQ(Plat_GetOpenFileCount(), openBefore);
}

// A view shows the file's bytes, outlives its handle and is refused past the file's end.
TEST_F(PlatFiles, FileViewsShowTheBytesAndOutliveTheHandle) {
  PlatHandle h = Plat_CreateFile(P("data\\item.txt").c_str(), 0);
  ASSERT_NE(h, kPlatInvalidHandle);
  EXPECT_EQ(Plat_MapFileView(h, 6), nullptr);  // "items" is five bytes
  EXPECT_EQ(Plat_MapFileView(h, 0), nullptr);
  const void* view = Plat_MapFileView(h, 5);
  ASSERT_NE(view, nullptr);
  // The file is closed before the view is read, so the view must not depend on the open handle.
  EXPECT_EQ(Plat_CloseFile(h), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(view), 5), "items");
  Plat_UnmapFileView(view, 5);
  EXPECT_EQ(Plat_MapFileView(h, 5), nullptr);  // the handle is closed
  Plat_UnmapFileView(nullptr, 5);              // nothing to release
}

TEST_F(PlatFiles, ReadOnlyFilesDeleteOnlyThroughDeleteFile) {
  EXPECT_EQ(Plat_GetFileAttributes(P("DATA\\README").c_str()) & 1u, 1u);
  // Mode 1 makes the new file read-only, yet the handle that creates it is valid.
  PlatHandle h = Plat_CreateFileAlways(P("Data\\ro.txt").c_str(), 1);
  ASSERT_NE(h, kPlatInvalidHandle);
  Plat_CloseFile(h);
  EXPECT_EQ(Plat_GetFileAttributes(P("Data\\ro.txt").c_str()) & 1u, 1u);
  if (geteuid() != 0) {  // the superuser writes read-only files anyway
    EXPECT_EQ(Plat_CreateFileAlways(P("Data\\ro.txt").c_str(), 0), kPlatInvalidHandle);
  }
  // Deleting ignores the read-only bit, since the host asks for write permission on the directory
  // and not on the file.
  EXPECT_EQ(Plat_DeleteFile(P("data\\RO.TXT").c_str()), 0);
  EXPECT_EQ(Plat_FileExists(P("data\\ro.txt").c_str()), 0);
  EXPECT_EQ(Plat_DeleteFile(P("data\\ro.txt").c_str()), -1);
  // Unlike Plat_CreateFileAlways above, this call gets past a read-only file of the same name.
  h = Plat_CreateNewFile(P("data\\readme").c_str(), 0);  // replaces the read-only file
  ASSERT_NE(h, kPlatInvalidHandle);
  Plat_CloseFile(h);
}

TEST_F(PlatFiles, MoveAndReplace) {
  EXPECT_EQ(Plat_MoveFile(P("data\\item.txt").c_str(), P("data\\moved.txt").c_str()), 0);
  EXPECT_EQ(Plat_FileExists(P("data\\Moved.TXT").c_str()), 1);
  // A move onto an existing file is refused and leaves the source in place, which the replace on
  // the next line needs.
  EXPECT_EQ(Plat_MoveFile(P("data\\moved.txt").c_str(), P("data\\sub\\deep.bin").c_str()), -1);
  EXPECT_EQ(Plat_ReplaceFile(P("data\\moved.txt").c_str(), P("data\\sub\\deep.bin").c_str()), 0);
  EXPECT_EQ(Plat_MoveFile(P("data\\gone").c_str(), P("data\\x").c_str()), -1);
}

TEST_F(PlatFiles, CreateDirectoryNameRules) {
  EXPECT_EQ(Plat_CreateDirectory("C:"), 0);  // a drive name: nothing made
  EXPECT_EQ(Plat_CreateDirectory("C:\\"), -1);
  // A null name answers 0, as the bare drive name does, although nothing is made.
  EXPECT_EQ(Plat_CreateDirectory(nullptr), 0);
  EXPECT_EQ(Plat_CreateDirectory(P("NewDir\\").c_str()), 0);
  EXPECT_EQ(Plat_DirectoryExists(P("newdir").c_str()), 1);
  EXPECT_EQ(Plat_CreateDirectory(P("NEWDIR").c_str()), -1);  // the same directory: exists
  // One call makes all the missing levels. The last element becomes a directory with or without a
  // trailing backslash.
  Plat_CreatePath(root.c_str(), "a\\b\\c");
  EXPECT_EQ(Plat_DirectoryExists(P("A\\B\\C").c_str()), 1);
  Plat_CreatePath(root.c_str(), "a\\b\\d\\");
  EXPECT_EQ(Plat_DirectoryExists(P("a\\b\\d").c_str()), 1);
  EXPECT_EQ(Plat_RemoveDirectory(P("a\\b\\d\\").c_str()), 0);
  EXPECT_EQ(Plat_DirectoryExists(P("a\\b\\d").c_str()), 0);
  std::string longName(5000, 'q');
  EXPECT_EQ(Plat_CreateDirectory(longName.c_str()), -1);  // cut, never overrun
}

// Runs a search to its end, so none is left open afterwards. The set removes the dependence on the
// disk's listing order, but it would also hide a name reported twice, and it is empty both for no
// match and for a missing directory.
std::set<std::string> FindAll(const std::string& pattern, std::uint32_t mask) {
  std::set<std::string> names;
  char name[kPlatMaxPath];
  for (std::int32_t r = Plat_FindFirstFile(pattern.c_str(), mask, name); r == 0; r = Plat_FindNextFile(name))
    names.insert(name);
  return names;
}

TEST_F(PlatFiles, SearchMasksAndWildcards) {
  using S = std::set<std::string>;
  // Mask 0 (and 0x80): every file carries the archive bit, so all files and no directories.
  EXPECT_EQ(FindAll(P("data\\*.*"), 0), (S{"Item.TXT", "readme", ".hidden"}));
  EXPECT_EQ(FindAll(P("data\\*.*"), 0x80), (S{"Item.TXT", "readme", ".hidden"}));
  // Of the three files only readme is read-only, so bit 0x01 alone selects it.
  EXPECT_EQ(FindAll(P("data\\*.*"), 0x01), (S{"readme"}));
  // One shared bit is enough: 0x21 is 0x20 (archive) plus 0x01 (read-only), and Item.TXT has only
  // the first of them.
  EXPECT_EQ(FindAll(P("data\\*.*"), 0x21), (S{"Item.TXT", "readme", ".hidden"}));
  // A name that starts with a dot counts as hidden.
  EXPECT_EQ(FindAll(P("data\\*.*"), 0x02), (S{".hidden"}));
  // 0x10: directories only.
  EXPECT_EQ(FindAll(P("data\\*.*"), 0x10), (S{"Other", "Sub"}));
  EXPECT_EQ(FindAll(P("data\\*.txt"), 0), (S{"Item.TXT"}));
  EXPECT_EQ(FindAll(P("data\\I?em.*"), 0), (S{"Item.TXT"}));
  EXPECT_EQ(FindAll(P("DATA\\SUB\\*"), 0), (S{"Deep.bin"}));
  char name[kPlatMaxPath] = "unchanged";
  EXPECT_EQ(Plat_FindFirstFile(P("data\\*.zip").c_str(), 0, name), -1);
  EXPECT_EQ(Plat_FindNextFile(name), -1);  // no search is left open
  // A missing directory gives the same -1 as a pattern without matches.
  EXPECT_EQ(Plat_FindFirstFile(P("nowhere\\*.*").c_str(), 0, name), -1);
}

TEST_F(PlatFiles, DirectoryMaskWithAttributesListsMatchingDirectoriesOnly) {
  // The mask also holds 0x01 and 0x02, which readme and .hidden would match; with 0x10 present
  // they are still left out.
  std::set<std::string> dirs = FindAll(P("data\\*.*"), 0x97);
  // Mask 0x97 lists directories only (it has 0x10), any attributes.
  EXPECT_EQ(dirs, (std::set<std::string>{"Other", "Sub"}));
}

// The callbacks are plain functions without a context argument, so they collect names here. Each
// test must clear the list before a walk.
std::vector<std::string> g_visited;
// The sub argument already ends in a backslash, so name is simply appended. Answering 0 lets the
// walk go on.
std::int32_t Visit(const char*, const char* sub, const char* name) {
  g_visited.push_back(std::string(sub) + name);
  return 0;
}
// Answers -1 on the second name to end the walk. It counts by the list's size, so it works only
// from an empty list.
std::int32_t VisitStopAtSecond(const char*, const char* sub, const char* name) {
  g_visited.push_back(std::string(sub) + name);
  return g_visited.size() == 2 ? -1 : 0;
}

TEST_F(PlatFiles, ForEachFileTreeWalksEveryLevel) {
  g_visited.clear();
  Plat_ForEachFileTree(root.c_str(), "Data", "*.*", 0, Visit);
  // The disk decides the order of visits. Sorting by bytes puts the dot first and capitals before
  // small letters, hence readme at the end.
  std::sort(g_visited.begin(), g_visited.end());
  EXPECT_EQ(g_visited, (std::vector<std::string>{"Data\\.hidden", "Data\\Item.TXT", "Data\\Other\\x.txt",
                                                "Data\\Sub\\Deep.bin", "Data\\readme"}));
  g_visited.clear();
  // The -1 comes although all three files were visited and the callback answered 0 each time, so
  // it does not mean that nothing was found.
  EXPECT_EQ(Plat_ForEachFile(root.c_str(), "Data", "*.*", 0, Visit), -1);
  EXPECT_EQ(g_visited.size(), 3u);  // this directory only
}

TEST_F(PlatFiles, ForEachFileTreeStopsWhenAsked) {
  // This makes six files in all, so two visits prove an early stop.
  tmp.Write("Data/Sub/More.bin", "m");
  g_visited.clear();
  Plat_ForEachFileTree(root.c_str(), "Data", "*.*", 0, VisitStopAtSecond);
  EXPECT_EQ(g_visited.size(), 2u);
  char name[kPlatMaxPath];
  // Stopping early must also close the search that was under way.
  EXPECT_EQ(Plat_FindNextFile(name), -1);
}

TEST_F(PlatFiles, ResolvePathPrefersTheStartDirectory) {
  Plat_InitDirectories();
  // Empty, drive and rooted paths come back unchanged; the directories are tried for relative
  // names.
  EXPECT_STREQ(Plat_ResolvePath(""), "");
  EXPECT_STREQ(Plat_ResolvePath("C:\\X"), "C:\\X");
  EXPECT_STREQ(Plat_ResolvePath("\\abs\\x"), "\\abs\\x");
  const std::string start = Plat_GetStartDir();
  ASSERT_FALSE(start.empty());
  // The trailing backslash lets a file name be appended directly.
  EXPECT_EQ(start.back(), '\\');
  // Not in the start directory: the executable directory is put in front.
  EXPECT_EQ(std::string(Plat_ResolvePath("no-such-file.qv")), std::string(Plat_GetExeDir()) + "no-such-file.qv");
}

TEST_F(PlatFiles, TaggedBlocksRoundTripAndRejectOversizedLengths) {
  const std::string data(3000, 'z');
  for (std::uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    PlatHandle h = Plat_CreateFileAlways(P("block.bin").c_str(), 0);
    ASSERT_NE(h, kPlatInvalidHandle);
    // With flags 0 the write answers 0 although the block reads back well, so the result signals
    // success only with flags 1.
    EXPECT_EQ(Plat_WriteBlock(h, data.data(), static_cast<std::uint32_t>(data.size()), 0x474643u, flags), flags ? 1 : 0);
    // Writes and reads move the file position, so each attempt first goes back to the start of the
    // block.
    Plat_SeekFile(h, 0, 0);
    std::string back(3000, 0);
    EXPECT_EQ(Plat_ReadBlock(h, back.data(), 3000, 0x474643u, flags), 1);
    EXPECT_EQ(back, data);
    Plat_SeekFile(h, 0, 0);
    EXPECT_EQ(Plat_ReadBlock(h, back.data(), 3000, 0x11111111u, flags), 0);  // wrong tag
    Plat_SeekFile(h, 0, 0);
    std::string small(100, 0);
    EXPECT_EQ(Plat_ReadBlock(h, small.data(), 100, 0x474643u, flags), 0);  // does not fit
    Plat_CloseFile(h);
  }
}

TEST_F(PlatFiles, FileCallbacksStartWithDiskOperationsAndCanBeReplaced) {
  PlatFileCallbacks saved = Plat_FileCallbacks();
  EXPECT_EQ(saved.open, &Plat_CreateFile);
  EXPECT_EQ(saved.findNext, &Plat_FindNextFile);
  // Being static, the counter can be used by a lambda without captures, and only such a lambda
  // converts to a plain function pointer.
  static int opens;
  opens = 0;  // a repeated run starts counting afresh
  auto countingOpen = [](const char* name, std::int32_t mode) -> PlatHandle {
    ++opens;
    return Plat_CreateFile(name, mode);
  };
  Plat_SetFileCallbacks(countingOpen, saved.size, saved.read, saved.close, saved.seek, saved.findFirst,
                        saved.findNext);
  EXPECT_EQ(Plat_FileCallbacks().open, static_cast<PlatOpenFn>(countingOpen));
  EXPECT_EQ(Plat_FileCallbacks().size, saved.size);
  // Resolving a relative name tries to open it through the callback, and one call of the
  // replacement proves it.
  Plat_ResolvePath("whatever.txt");
  EXPECT_EQ(opens, 1);
  // The table is shared by the whole process, so later tests would otherwise keep calling the
  // counting function.
  Plat_FileCallbacks() = saved;
}

TEST_F(PlatFiles, TickNamedFileIsNamedByTheClockInHex) {
  PlatHandle h = Plat_CreateTickNamedFile(P("data\\t").c_str(), 0);
  ASSERT_NE(h, kPlatInvalidHandle);
  Plat_CloseFile(h);
  char hex[16];
  // The name was made from an earlier clock reading, so this matches only if the clock has not
  // moved in between. The digits are small hex letters without leading zeros.
  std::snprintf(hex, sizeof hex, "%x", Plat_GetTicks());
  EXPECT_EQ(Plat_FileExists((P("data\\t") + hex).c_str()), 1);
}

TEST(PlatMemoryStatus, ReportsPlausibleFigures) {
  std::uint32_t tp = 0, ap = 0, tv = 0, av = 0;
  Plat_GetMemoryStatus(&tp, &ap, &tv, &av);
  EXPECT_GT(tp, 0u);
  EXPECT_LE(ap, tp);
  EXPECT_GE(tv, tp);
  Plat_MeasureStartMemory();
  void* block = Plat_Alloc(1 << 20);
  (void)Plat_GetMemoryUsedSinceStart();  // any value: other processes move it too
  Plat_Free(block);
}

TEST(PlatTempDirectory, AnswersOrFailsWithoutOverrun) {
  char buf[kPlatMaxPath];
  ASSERT_EQ(Plat_GetTempDirectory(buf, sizeof buf), 1);
  EXPECT_EQ(buf[std::strlen(buf) - 1], '\\');
  EXPECT_EQ(Plat_DirectoryExists(buf), 1);
  // Three bytes cannot hold the path, and the call answers 0 rather than cutting it.
  char tiny[3];
  EXPECT_EQ(Plat_GetTempDirectory(tiny, sizeof tiny), 0);
}

}  // namespace
