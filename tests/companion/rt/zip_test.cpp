// The ZIP archive control: unsafe entry names are refused and nothing lands outside the target
// folder; existing files are replaced whole; damaged or missing archives write nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "companion/rt/zip.h"
#include "tests/support/test_env.h"
#include "tests/support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so the bytes compare exactly. A file that cannot be opened yields an empty
// string rather than an error, so a missing file shows up as a mismatch against the non-empty text
// a test expects.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ZipEntryPath, RefusesNamesThatCouldLeaveTheFolder) {
  struct Case {
    const char* name;
    const char* path;  // nullptr: refused
  };
  // Accepted names come back with backslashes turned into forward slashes and a folder's trailing
  // slash kept. Refusal goes by whole path components: "a/.." is refused because its last
  // component is exactly "..", while "a/..." passes.
  const Case cases[] = {
      {"a.txt", "a.txt"},
      {"Data\\ver.txt", "Data/ver.txt"},
      {"dir/", "dir/"},
      {"a/b/c.bin", "a/b/c.bin"},
      {"..name.txt", "..name.txt"},  // dots that begin a name do not climb
      {"a/...", "a/..."},
      {"../evil.txt", nullptr},
      {"..\\evil.txt", nullptr},
      {"a/../../evil.txt", nullptr},
      {"a/..", nullptr},
      {"/etc/passwd", nullptr},
      {"\\evil.txt", nullptr},
      {"C:evil.txt", nullptr},
      {"C:\\evil.txt", nullptr},
      {"./a.txt", nullptr},
      {"a//b", nullptr},
      {"", nullptr},
      {"a\nb", nullptr},
      {"/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> p = crt::SafeEntryPath(c.name);
    if (c.path == nullptr) {
      // The streamed *p is evaluated only when the expectation fails, which is exactly when p
      // holds a value.
      EXPECT_FALSE(p.has_value()) << *p;
    } else {
      // Must be an ASSERT: it leaves the test before the next line could dereference an empty
      // optional.
      ASSERT_TRUE(p.has_value());
      EXPECT_EQ(*p, c.path);
    }
  }
}

TEST(ZipUnpack, WritesSafeEntriesAndNothingOutside) {
  qvtest::TempDir scratch;
  // The target sits one level below the scratch folder, so an entry that climbed with "../" would
  // land in scratch, where the test can look for it.
  const fs::path dir = scratch.path() / "game";
  fs::create_directories(dir);
  const std::string archive = (scratch.path() / "gx.zip").string();
  // The third field is a Unix file mode in octal: 0120777 marks a symbolic link whose content is
  // its target, 0100644 a regular file.
  ASSERT_TRUE(qvtest::WriteZip(archive, {{"Data/ver.txt", "2"},
                                         {"../evil.txt", "x"},
                                         {"Data\\deep\\b.txt", "b"},
                                         {"link", "/etc/passwd", 0120777},
                                         {"plain.txt", "p", 0100644},
                                         {"empty/", ""}}));
  qvtest::TempDir other;
  const crt::UnpackResult r = crt::UnpackArchive(archive, dir.string());
  EXPECT_TRUE(r.opened);
  // The three files are ver.txt, b.txt and plain.txt; the two refusals are "../evil.txt" and the
  // link. The folder entry "empty/" is created but counts in neither number.
  EXPECT_EQ(r.files, 3);
  EXPECT_EQ(r.refused, 2);
  EXPECT_EQ(Read(dir / "Data" / "ver.txt"), "2");
  EXPECT_EQ(Read(dir / "Data" / "deep" / "b.txt"), "b");
  EXPECT_EQ(Read(dir / "plain.txt"), "p");
  EXPECT_TRUE(fs::is_directory(dir / "empty"));
  EXPECT_FALSE(fs::exists(scratch.path() / "evil.txt"));
  // symlink_status looks at the link itself, so even a dangling link would be noticed here; a
  // plain exists would follow it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
  // Only the entries and their folders: no temporary files left.
  int count = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 6);  // Data, Data/ver.txt, Data/deep, Data/deep/b.txt, plain.txt, empty
}

TEST(ZipUnpack, ExistingFilesAreReplacedAndLinksInTheWayAreNotFollowed) {
  qvtest::TempDir scratch, outside;
  const fs::path dir = scratch.path() / "game";
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the old content is on disk before
  // the archive is unpacked.
  std::ofstream(dir / "a.txt") << "old";
  // A link in the middle of an entry's path: writing "out/x.txt" through it would land in the
  // other temporary folder, so that entry is the one refused. A link at the final name, as b.txt
  // below, is replaced by a regular entry instead.
  fs::create_directory_symlink(outside.path(), dir / "out");
  std::ofstream(outside.path() / "kept.txt") << "kept";
  fs::create_symlink(outside.path() / "kept.txt", dir / "b.txt");
  const std::string archive = (scratch.path() / "gx.zip").string();
  ASSERT_TRUE(qvtest::WriteZip(archive, {{"a.txt", "new"}, {"out/x.txt", "x"}, {"b.txt", "b"}}));
  const crt::UnpackResult r = crt::UnpackArchive(archive, dir.string());
  EXPECT_EQ(Read(dir / "a.txt"), "new");
  EXPECT_FALSE(fs::exists(outside.path() / "x.txt"));
  EXPECT_EQ(Read(outside.path() / "kept.txt"), "kept");  // the link was replaced, not followed
  EXPECT_EQ(Read(dir / "b.txt"), "b");
  EXPECT_EQ(r.files, 2);
  EXPECT_EQ(r.refused, 1);
}

TEST(ZipUnpack, MissingDamagedAndOversizedArchivesWriteNothingHarmful) {
  qvtest::TempDir scratch;
  const fs::path dir = scratch.path() / "game";
  fs::create_directories(dir);
  EXPECT_FALSE(crt::UnpackArchive((scratch.path() / "none.zip").string(), dir.string()).opened);
  // The text begins with the signature of a ZIP local file header, so this checks that the
  // signature alone does not make an archive count as opened.
  scratch.Write("junk.zip", "PK\x03\x04 not really an archive");
  EXPECT_FALSE(crt::UnpackArchive((scratch.path() / "junk.zip").string(), dir.string()).opened);

  const std::string archive = (scratch.path() / "big.zip").string();
  ASSERT_TRUE(qvtest::WriteZip(archive, {{"small.txt", "s"}, {"big.txt", std::string(5000, 'b')}}));
  crt::UnpackLimits limits;
  // Only this limit changes; the others keep their defaults. The 5000-byte entry exceeds 1000 and
  // is refused by itself, while the one-byte entry is still written.
  limits.maxEntryBytes = 1000;
  const crt::UnpackResult r = crt::UnpackArchive(archive, dir.string(), limits);
  EXPECT_EQ(r.files, 1);
  EXPECT_EQ(r.refused, 1);
  EXPECT_FALSE(fs::exists(dir / "big.txt"));
  EXPECT_TRUE(fs::is_empty(dir) == false);
}

// An archive of more entries than the limit: only the first ones are looked at.
TEST(ZipUnpack, EntriesBeyondTheCountLimitAreNotWritten) {
  qvtest::TempDir scratch;
  const fs::path dir = scratch.path() / "game";
  fs::create_directories(dir);
  const std::string archive = (scratch.path() / "many.zip").string();
  ASSERT_TRUE(qvtest::WriteZip(archive, {{"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}, {"4.txt", "4"}}));
  crt::UnpackLimits limits;
  limits.maxEntries = 2;
  const crt::UnpackResult r = crt::UnpackArchive(archive, dir.string(), limits);
  // Going over the entry limit is not a failure to open: the first two entries, in archive order,
  // are written and the call still reports the archive as opened.
  EXPECT_TRUE(r.opened);
  EXPECT_EQ(r.files, 2);
  EXPECT_EQ(Read(dir / "1.txt"), "1");
  EXPECT_EQ(Read(dir / "2.txt"), "2");
  EXPECT_FALSE(fs::exists(dir / "3.txt"));
  EXPECT_FALSE(fs::exists(dir / "4.txt"));
}

}  // namespace
