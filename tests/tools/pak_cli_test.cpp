// The pak and deftext programs end to end: pack a folder, list, print and extract entries.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"

namespace {

namespace fs = std::filesystem;

using qvtest::RunCommand;

// Reads in binary so the comparison is byte for byte; a file that cannot be opened gives an empty
// string, which fails the content checks below instead of throwing.
std::string SlurpFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PakCli, PacksListsPrintsAndExtracts) {
  const fs::path pak = qvtest::BuildDir() / "tools" / "pak" / "pak";
  if (!fs::exists(pak)) GTEST_SKIP() << "the pak program is not built";
  qvtest::TempDir dir;
  dir.Write("src/data/item.txt", "[item]\ncode=1\n");
  dir.Write("src/wav/hit.wav", std::string(5000, 'w'));
  dir.Write("src/top.bin", "top");
  const std::string tool = "'" + pak.string() + "' ";
  int status = 0;
  // Each option string ends in its own space because it is joined directly to the quoted archive
  // path. All three passes write the same out.pak, so create must also succeed over an earlier
  // archive.
  for (const char* variant : {"", "-s ", "-0 -9 "}) {
    SCOPED_TRACE(variant);
    const std::string archive = (dir.path() / "out.pak").string();
    RunCommand(tool + "create " + variant + "'" + archive + "' '" + (dir.path() / "src").string() + "'", &status);
    // Fatal, unlike the later status checks: every following step reads this archive.
    ASSERT_EQ(status, 0);
    const std::string listing = RunCommand(tool + "list '" + archive + "'", &status);
    EXPECT_EQ(status, 0);
    for (const char* name : {"DATA\\ITEM.TXT", "WAV\\HIT.WAV", "TOP.BIN"})
      EXPECT_NE(listing.find(name), std::string::npos) << listing;
    // Asked for in lower case although the listing shows DATA\ITEM.TXT, so the lookup must ignore
    // case.
    EXPECT_EQ(RunCommand(tool + "cat '" + archive + "' 'data\\item.txt'", &status), "[item]\ncode=1\n");
    EXPECT_EQ(status, 0);
    RunCommand(tool + "cat '" + archive + "' 'NOPE'", &status);
    EXPECT_NE(status, 0);
    const fs::path out = dir.path() / "x";
    // Without this, files extracted by the previous pass could satisfy the checks below.
    fs::remove_all(out);
    RunCommand(tool + "extract '" + archive + "' '" + out.string() + "'", &status);
    EXPECT_EQ(status, 0);
    // Extraction turns the stored name WAV\HIT.WAV into a folder and a file, keeping the upper
    // case.
    EXPECT_EQ(SlurpFile(out / "WAV" / "HIT.WAV"), std::string(5000, 'w'));
    EXPECT_EQ(SlurpFile(out / "TOP.BIN"), "top");
  }
  RunCommand(tool + "list '" + (dir.path() / "src" / "top.bin").string() + "'", &status);
  EXPECT_NE(status, 0);  // not an archive
}

TEST(DeftextCli, PrintsTheParsedText) {
  const fs::path prog = qvtest::BuildDir() / "tools" / "deftext" / "deftext";
  if (!fs::exists(prog)) GTEST_SKIP() << "the deftext program is not built";
  qvtest::TempDir dir;
  const std::string file = dir.Write("a.txt", "; table\n[item]\ncode = 7 ; c\nname=Sword  \n").string();
  int status = 0;
  // The comment line goes, and "code = 7 ; c" loses its blanks and trailing comment to become
  // "code=7".
  EXPECT_EQ(RunCommand("'" + prog.string() + "' '" + file + "'", &status), "[item]\ncode=7\nname=Sword\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
