/*
 * Tests the shape name table, in which a name's id is its position in the sorted list of
 * upper-case names. The shapewriter library encodes a list of names into a table image and also
 * sorts the same list, so an answer from the loaded image can be checked against a plain index.
 * The loaded table, its settings and the list of missing names are shared by the whole process, so
 * tests load or clear what they need first and free it when done. Later tests damage images to
 * have them refused, and rebuild the table by scanning directories and archives.
 */
#include "engine/resource/shape_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/errors.h"
#include "engine/platform/packed_block.h"
#include "engine/platform/platform.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/missing_report.h"
#include "engine/resource/pak.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"
#include "tools/shapewriter/shape_writer.h"

namespace {

// The callbacks take no user pointer, so what they receive goes into globals that SetUp empties.
std::vector<int32_t> g_nameErrors;
int32_t RecordNameError(int32_t code, const char*, const char*) {
  g_nameErrors.push_back(code);
  return 1;
}
std::vector<std::string> g_nameTold;
// The name is copied into a std::string, so the entry does not depend on the caller's buffer.
void NameResolver(const char* name) { g_nameTold.push_back(name); }

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nameErrors.clear();
    g_nameTold.clear();
    Plat_SetErrorCallback(RecordNameError);
    // Given out of order and in mixed case, so an id cannot be mistaken for a place in this list:
    // dizzy01 comes first here but has id 6, after "00SHAPE" (0), the CURSOR names (1 to 5) and
    // before ZETA (7).
    names_ = {"Shape\\Mag\\dizzy01.SHP", "00SHAPE\\0000NULL.SHP", "SHAPE\\CURSOR01_000.SHP",
              "SHAPE\\CURSOR01_001.SHP", "SHAPE\\CURSOR01_002.SHP", "SHAPE\\CURSOR02_000.SHP",
              "SHAPE\\CURSOR01_X\\A.SHP", "shape\\zeta.shp"};
    table_ = shapewriter::EncodeNameTable(names_);
    sorted_ = shapewriter::SortedNames(names_);
    // A fatal failure in SetUp skips the test body, so no test runs without its table; TearDown
    // still runs.
    ASSERT_EQ(Shape_LoadNameTableImage(table_.data(), uint32_t(table_.size())), 1);
  }
  // The table, the settings and the callback outlive the fixture object. A fallback id left set
  // would keep a later test's unknown name from being reported as an error.
  void TearDown() override {
    Shape_FreeNameTable();
    Shape_ResetNameSettings();
    Plat_SetErrorCallback(nullptr);
  }
  // A plain search of the reference list, so the expected id does not rely on the lookup being
  // tested. The comparison is exact: the name must be passed in upper case, or the result is -1.
  int32_t IdOf(const std::string& upper) {
    for (size_t i = 0; i < sorted_.size(); ++i)
      if (sorted_[i] == upper) return int32_t(i);
    return -1;
  }
  std::vector<std::string> names_, sorted_;
  std::vector<uint8_t> table_;
};

TEST_F(NamesTest, LookupIgnoresLetterCaseButNotSeparators) {
  int32_t want = IdOf("SHAPE\\MAG\\DIZZY01.SHP");
  // A misspelt name here would give -1, the same value a failed lookup returns, so that is ruled
  // out first.
  ASSERT_GE(want, 0);
  for (const char* n : {"Shape\\Mag\\dizzy01.SHP", "SHAPE\\MAG\\DIZZY01.SHP", "shape\\mag\\dizzy01.shp"})
    EXPECT_EQ(Shape_FindByName(n), want) << n;
  EXPECT_STREQ(Shape_GetName(want), "SHAPE\\MAG\\DIZZY01.SHP");
  for (size_t i = 0; i < sorted_.size(); ++i)
    EXPECT_EQ(Shape_FindByName(sorted_[i].c_str()), int32_t(i));
  // Slashes are not turned into backslashes, so this is a miss. Shape_LookupName answers it with
  // -1 and raises no error, unlike Shape_FindByName without a fallback.
  EXPECT_EQ(Shape_LookupName("Shape/Mag/dizzy01.SHP"), -1);
  EXPECT_TRUE(g_nameErrors.empty());
}

TEST_F(NamesTest, AskingWhetherANameIsThereNotesNothingMissing) {
  // Earlier tests may have left entries in the list, so it is emptied before the three questions.
  Res_ClearMissing();
  EXPECT_TRUE(Shape_HasName("shape\\mag\\dizzy01.shp"));
  EXPECT_FALSE(Shape_HasName("Shape\\Mag\\absent.SHP"));
  EXPECT_FALSE(Shape_HasName(nullptr));
  EXPECT_TRUE(Res_GetMissing().empty());
}

TEST_F(NamesTest, UnknownNamesGoToTheFallback) {
  // This id is 0, since "00SHAPE" sorts before "SHAPE": a valid fallback that cannot be confused
  // with the -1 of a miss.
  int32_t null = IdOf("00SHAPE\\0000NULL.SHP");
  Shape_SetUnknownNameId(null);
  Shape_SetResolver(NameResolver);
  EXPECT_EQ(Shape_FindByName("Shape/Mag/dizzy01.SHP"), null);
  EXPECT_EQ(Shape_FindByName(std::string(2000, 'A').c_str()), null);  // long names are cut, not overrun
  EXPECT_TRUE(g_nameErrors.empty());
  // The resolver gets the name as the caller wrote it, not in upper case. The first entry is read
  // because the long name was asked for after it.
  EXPECT_EQ(g_nameTold.front(), "Shape/Mag/dizzy01.SHP");
  EXPECT_EQ(Shape_UnknownFallback(), null);
  // No name is involved in Shape_UnknownFallback, so the resolver is told this marker instead.
  EXPECT_EQ(g_nameTold.back(), "!!!");
}

TEST_F(NamesTest, UnknownNameWithoutFallbackIsReported) {
  // The fixture sets no fallback id, so a miss ends in the error callback: code 11 for a lookup by
  // name, 15 for a direct request for the fallback.
  EXPECT_EQ(Plat_SetRecoveryPoint([] { Shape_FindByName("NOPE"); }), -1);
  EXPECT_EQ(g_nameErrors, std::vector<int32_t>{11});
  EXPECT_EQ(Plat_SetRecoveryPoint([] { Shape_UnknownFallback(); }), -1);
  EXPECT_EQ(g_nameErrors.back(), 15);
}

// Valid ids run from 0 to count - 1, here 0 to 7, so -1 and 8 are the nearest ids outside on
// either side.
TEST_F(NamesTest, NamesOfIdsOutsideTheTableAreNull) {
  EXPECT_EQ(Shape_GetName(-1), nullptr);
  EXPECT_EQ(Shape_GetName(Shape_GetNameCount()), nullptr);
  EXPECT_EQ(Shape_GetFilePath(-1), nullptr);
  EXPECT_EQ(Shape_GetFilePath(Shape_GetNameCount()), nullptr);
  EXPECT_EQ(Shape_OpenFile(-1), -1);
}

TEST_F(NamesTest, PrefixFindsANumberedSeries) {
  int32_t first = -1, count = -1;
  // The series holds ids 1 to 3. Id 4 is "SHAPE\CURSOR01_X\A.SHP", which shares the prefix and
  // directly follows, so counting by prefix alone would give 4.
  ASSERT_EQ(Shape_FindByPrefix("shape\\cursor01_*.shp", &first, &count), 1);
  EXPECT_EQ(first, IdOf("SHAPE\\CURSOR01_000.SHP"));
  EXPECT_EQ(count, 3);  // the sub-directory entry is not part of the series
  ASSERT_EQ(Shape_FindByPrefix("SHAPE\\CURSOR02_*.SHP", &first, &count), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Shape_FindByPrefix("SHAPE\\CURSOR03_*.SHP", &first, &count), 0);
  // The pattern that matched at the top must now find nothing: an answer remembered from the freed
  // table would still be 1.
  Shape_FreeNameTable();
  EXPECT_EQ(Shape_FindByPrefix("SHAPE\\CURSOR01_*.SHP", &first, &count), 0);
}

// A numbered series by name, not by id: "S10" sorts between "S1" and "S2", so the digits s0 to
// s10 are not a run of ids, and member n is found by its number.
TEST(NameSeries, MemberNIsTheNameNumberedN) {
  // Sorted, the ids are F_0009 to F_0011 = 0 to 2, PLAIN = 3, S0 = 4, S1 = 5, S10 = 6, S2 to S5 =
  // 7 to 10 and T7 = 11.
  std::vector<std::string> names = {"S0.SHP", "S10.SHP", "S2.SHP", "S3.SHP", "S1.SHP",  "S5.SHP",
                                    "S4.SHP", "F_0009.SHP", "F_0010.SHP", "F_0011.SHP", "PLAIN.SHP", "T7.SHP"};
  const std::vector<uint8_t> image = shapewriter::EncodeNameTable(names);
  ASSERT_EQ(Shape_LoadNameTableImage(image.data(), uint32_t(image.size())), 1);
  const ShapeId s0 = Shape_LookupName("S0.SHP");
  ASSERT_EQ(Shape_LookupName("S10.SHP"), s0 + 2);  // the table's own order
  // The number n is added to the one in the first name, so S1 with 2 gives S3. F_0009 with 1 gives
  // F_0010: the zero padding keeps its width when a digit carries.
  struct Case {
    const char* first;
    int32_t n;
    // Where no such member exists the result is plain id arithmetic. There is no S7, so 4 + 7 =
    // 11; PLAIN has no number, so 3 + 1 = 4; T7 with -8 would be below zero, so 11 - 8 = 3.
    const char* member;  // null: first + n
  } const cases[] = {
      {"S0.SHP", 0, "S0.SHP"},          {"S0.SHP", 2, "S2.SHP"},       {"S0.SHP", 5, "S5.SHP"},
      {"S0.SHP", 10, "S10.SHP"},        {"S1.SHP", 2, "S3.SHP"},       {"F_0009.SHP", 1, "F_0010.SHP"},
      {"F_0009.SHP", 2, "F_0011.SHP"},  {"S0.SHP", 7, nullptr},        {"PLAIN.SHP", 1, nullptr},
      {"T7.SHP", -8, nullptr},
  };
  for (const Case& c : cases) {
    const ShapeId first = Shape_LookupName(c.first);
    const ShapeId want = c.member != nullptr ? Shape_LookupName(c.member) : first + c.n;
    EXPECT_EQ(Shape_SeriesMember(first, c.n), want) << c.first << " + " << c.n;
    // The second call may be served from a remembered answer and has to agree with the first.
    EXPECT_EQ(Shape_SeriesMember(first, c.n), want) << c.first << " + " << c.n << ", asked again";
  }
  // Plain arithmetic would turn this into 2, a valid id, so an unknown first id must be passed
  // through as -1.
  EXPECT_EQ(Shape_SeriesMember(-1, 3), -1);
  // A new table answers for itself.
  names = {"S0.SHP", "S1.SHP", "S2.SHP", "S3.SHP", "S4.SHP", "S5.SHP"};
  const std::vector<uint8_t> second = shapewriter::EncodeNameTable(names);
  // Loaded over the old table with no free in between. S0 and S5 now have ids 0 and 5, where they
  // had 4 and 10.
  ASSERT_EQ(Shape_LoadNameTableImage(second.data(), uint32_t(second.size())), 1);
  EXPECT_EQ(Shape_SeriesMember(Shape_LookupName("S0.SHP"), 5), Shape_LookupName("S5.SHP"));
  Shape_FreeNameTable();
}

// Pattern answers are remembered per table: over random tables and random names and patterns
// (found, missed, in any letter case, asked again and again), every answer is the table's own,
// worked out here by going through all its names, a miss is noted every time it is asked, and a
// new table answers for itself.
TEST(NameAnswers, RememberedAnswersAreTheTablesOwn) {
  // The seed is fixed, so a failure comes back with the same tables and questions on the next run.
  std::mt19937 rng(41);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  // There are 3 * 4 * 2 * 5 = 120 prefixes with 12 numbers each, 1440 names in all. That is few
  // enough for a random question to hit a table of 300 draws fairly often.
  auto randomName = [&] {
    char name[64];
    std::snprintf(name, sizeof name, "Shape\\%c%d\\%s%02d_%03d.SHP", "ABC"[pick(3)], pick(4), pick(2) ? "f" : "M",
                  pick(5), pick(12));
    return std::string(name);
  };
  auto upper = [](std::string q) {
    // The cast matters because toupper is undefined for negative values other than EOF, and char
    // may be signed.
    for (char& c : q) c = char(std::toupper(static_cast<unsigned char>(c)));
    return q;
  };
  struct Reply {
    int32_t id, first, count, found;
    bool operator==(const Reply&) const = default;
  };
  for (int table = 0; table < 4; ++table) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back(randomName());
    std::sort(names.begin(), names.end());
    // std::unique only drops equal neighbours, hence the sort before it. Without this step the
    // repeated draws would blur which id a name should have.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    const std::vector<uint8_t> image = shapewriter::EncodeNameTable(names);
    const std::vector<std::string> sorted = shapewriter::SortedNames(names);
    ASSERT_EQ(Shape_LoadNameTableImage(image.data(), uint32_t(image.size())), 1);
    ASSERT_EQ(Shape_GetNameCount(), int32_t(sorted.size()));
    int hits = 0, misses = 0;
    for (int round = 0; round < 600; ++round) {
      std::string q = randomName();
      const bool pattern = pick(2) != 0;
      // Cuts after the last underscore: "Shape\A1\f03_007.SHP" becomes "Shape\A1\f03_*.shp".
      if (pattern) q = q.substr(0, q.rfind('_') + 1) + "*.shp";
      for (char& c : q)
        if (pick(3) == 0) c = char(std::tolower(static_cast<unsigned char>(c)));
      // Fields that do not belong to the kind of question asked stay -2 on both sides, so one
      // comparison serves names and patterns alike.
      Reply want{-2, -2, -2, -2}, got{-2, -2, -2, -2};
      if (pattern) {
        // A series lies together in the sorted table.
        want.first = want.count = 0;
        for (size_t i = 0; i < sorted.size(); ++i) {
          // Zero means a match. The pattern is put in upper case because the sorted names are.
          if (Plat_MatchWildcard(upper(q).c_str(), sorted[i].c_str(), 0x80000000u | 39) != 0) continue;
          if (want.count++ == 0) want.first = int32_t(i);
        }
        // On a miss both outputs are expected to be written as 0, not left at -2.
        if (want.count == 0) want.first = 0;
        want.found = want.count > 0;
      } else {
        const auto it = std::find(sorted.begin(), sorted.end(), upper(q));
        want.id = it == sorted.end() ? -1 : int32_t(it - sorted.begin());
      }
      // Emptied in each round, so the size checked below counts this question alone, even if the
      // same one missed before.
      Res_ClearMissing();
      if (pattern) got.found = Shape_FindByPrefix(q.c_str(), &got.first, &got.count);
      else got.id = Shape_LookupName(q.c_str());
      ASSERT_EQ(got, want) << table << " " << q;
      const bool missed = pattern ? want.found == 0 : want.id < 0;
      (missed ? misses : hits)++;
      ASSERT_EQ(Res_GetMissing().size(), missed ? 1u : 0u) << q;
    }
    // Guards against a run that tests only one outcome. Most patterns hit and most full names
    // miss, so both counts should come out well above 100.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
  }
  Res_ClearMissing();
  Shape_FreeNameTable();
}

TEST_F(NamesTest, FilePathsPreferLooseFilesThenTheShapeDirectory) {
  int32_t id = IdOf("SHAPE\\ZETA.SHP");
  Shape_SetBaseDir("@:\\");
  EXPECT_STREQ(Shape_GetFilePath(id), "@:\\SHAPE\\ZETA.SHP");
  qvtest::TempDir dir;
  // The directory exists but is still empty.
  Shape_SetBaseDir(dir.str().c_str());
  // Not in that directory either: the archives.
  EXPECT_STREQ(Shape_GetFilePath(id), "@:\\SHAPE\\ZETA.SHP");
  // The same id was asked for just above, so the path must be worked out anew once the file
  // exists, not remembered.
  dir.Write("SHAPE/ZETA.SHP", "x");
  EXPECT_EQ(std::string(Shape_GetFilePath(id)), dir.str() + "\\SHAPE\\ZETA.SHP");
  // A loose copy below the start directory wins.
  std::string start = Plat_GetStartDir();
  std::filesystem::path loose = std::filesystem::path(start) / "SHAPE" / "ZETA.SHP";
  // The cleanup deletes the whole SHAPE directory, so this part runs only if the test created it.
  // An existing one is left alone and the check is skipped.
  if (!std::filesystem::exists(loose.parent_path())) {
    std::filesystem::create_directories(loose.parent_path());
    shapewriter::WriteFile(loose.string(), {1});
    // Copied before the directory is removed, so that the check comes after the cleanup.
    std::string got = Shape_GetFilePath(id);
    std::filesystem::remove_all(loose.parent_path());
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the path begins with the start directory.
    EXPECT_EQ(got.rfind(start, 0), 0u) << got;
  }
}

// Overwrites four bytes in the machine's own byte order. The caller must make sure that at + 4
// lies within the vector.
void PutName32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); }

// A table image with the given unpacked block.
std::vector<uint8_t> TableOf(const std::vector<uint8_t>& block, uint32_t count) {
  // The header is 36 bytes: magic at 0, version at 4, name count at 8, unpacked size at 12 and
  // packed size at 32. The packed block follows, and the other bytes stay zero.
  std::vector<uint8_t> out(36, 0);
  std::memcpy(out.data(), "SNDS", 4);
  PutName32(out, 4, 1);
  PutName32(out, 8, count);
  PutName32(out, 12, uint32_t(block.size()));
  // The spare 64 bytes leave room for a small block that grows when packed; only the n bytes
  // written are appended.
  std::vector<uint8_t> packed(block.size() + 64);
  uint32_t n = Data_Pack(packed.data(), block.data(), uint32_t(block.size()), uint32_t(packed.size()));
  PutName32(out, 32, n);
  out.insert(out.end(), packed.begin(), packed.begin() + n);
  return out;
}

TEST(NameTableFile, LyingTablesAreNotLoaded) {
  std::vector<uint8_t> good = shapewriter::EncodeNameTable({"A.SHP", "B.SHP"});
  // Block: offsets 8 and 14, names "A.SHP\0B.SHP\0".
  std::vector<uint8_t> block = {8, 0, 0, 0, 14, 0, 0, 0, 'A', '.', 'S', 'H', 'P', 0,
                                'B', '.', 'S', 'H', 'P', 0};
  // Shows that a hand-made image loads, so the refusals below come from the changed bytes and not
  // from TableOf.
  ASSERT_EQ(Shape_LoadNameTableImage(TableOf(block, 2).data(), uint32_t(TableOf(block, 2).size())), 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  };
  std::vector<Case> cases;
  auto pastEnd = block;
  pastEnd[4] = 200;
  cases.push_back({"offset past the block", TableOf(pastEnd, 2)});
  auto intoList = block;
  // Two offsets take 8 bytes, so a name cannot start at 2.
  intoList[0] = 2;
  cases.push_back({"offset into the offset list", TableOf(intoList, 2)});
  auto noNul = block;
  noNul.back() = 'X';
  // Both terminators have to go: with only this one missing, the first name would run into the
  // second and still end.
  noNul[13] = 'X';
  cases.push_back({"names without NUL", TableOf(noNul, 2)});
  // Six offsets need 24 bytes, but the block has only 20.
  cases.push_back({"count larger than the block", TableOf(block, 6)});
  cases.push_back({"count beyond the fixed ids", TableOf(block, 4000001)});
  auto wrongMagic = good;
  wrongMagic[0] = 'X';
  cases.push_back({"magic", wrongMagic});
  auto wrongVersion = good;
  PutName32(wrongVersion, 4, 2);
  cases.push_back({"version", wrongVersion});
  auto bigger = good;
  PutName32(bigger, 12, 0x7FFFFFFF);
  cases.push_back({"stated size too large", bigger});
  auto smaller = good;
  PutName32(smaller, 12, 10);
  cases.push_back({"stated size too small", smaller});
  auto packedLie = good;
  // Read as a signed number this is -256, which would slip past a signed comparison with the file
  // size.
  PutName32(packedLie, 32, 0xFFFFFF00);
  cases.push_back({"packed size past the file", packedLie});
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3)});
  // Shorter than the header, so the length has to be checked before the packed size at 32 is read.
  cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20)});
  for (const Case& c : cases) {
    EXPECT_EQ(Shape_LoadNameTableImage(c.image.data(), uint32_t(c.image.size())), 0) << c.what;
    // The first refusal follows a loaded table of two names, so a failed load also drops the table
    // that was there.
    EXPECT_EQ(Shape_GetNameCount(), 0) << c.what;
  }
  // An empty table is a table.
  std::vector<uint8_t> empty = shapewriter::EncodeNameTable({});
  // The count is 0 here as after a refusal; only the return value tells the two apart.
  EXPECT_EQ(Shape_LoadNameTableImage(empty.data(), uint32_t(empty.size())), 1);
  EXPECT_EQ(Shape_GetNameCount(), 0);
  Shape_FreeNameTable();
}

TEST(NameTableFile, BadTableFileFallsBackToAScan) {
  qvtest::TempDir dir;
  dir.Write("SHAPE/B.SHP", "x");
  dir.Write("SHAPE/SUB/A.SHP", "x");
  dir.Write("c.shp", "x");
  dir.Write("SHAPE/NOTE.TXT", "x");
  // The magic is right, so the refusal has to come from a later check.
  dir.Write("DATA/SHAPENAME.TBL", "SNDS garbage that is not a table at all");
  Shape_SetBaseDir(dir.str().c_str());
  std::string table = dir.str() + "\\DATA\\SHAPENAME.TBL";
  EXPECT_EQ(Shape_LoadNameTable(table.c_str()), 0);
  ASSERT_EQ(Shape_BuildNameTable(table.c_str()), 1);
  // The text note and the table file are passed over. Names are kept relative to the base
  // directory, in upper case and with backslashes, so "c.shp" becomes "C.SHP" and sorts first.
  ASSERT_EQ(Shape_GetNameCount(), 3);
  EXPECT_STREQ(Shape_GetName(0), "C.SHP");
  EXPECT_STREQ(Shape_GetName(1), "SHAPE\\B.SHP");
  EXPECT_STREQ(Shape_GetName(2), "SHAPE\\SUB\\A.SHP");
  // The built table saves and loads back.
  std::string saved = dir.str() + "\\SAVED.TBL";
  ASSERT_EQ(Shape_SaveNameTable(saved.c_str()), 1);
  // Freed first, so the answer below can only come from the saved file.
  Shape_FreeNameTable();
  ASSERT_EQ(Shape_LoadNameTable(saved.c_str()), 1);
  EXPECT_EQ(Shape_FindByName("shape\\sub\\a.shp"), 2);
  Shape_FreeNameTable();
  Shape_ResetNameSettings();
}

TEST(NameTableFile, ScanFindsShapesInsideMountedArchives) {
  qvtest::TempDir dir;
  const std::string pak = (dir.path() / "shape.pak").string();
  ASSERT_EQ(paktool::BuildArchive(pak, {{"SHAPE\\B.SHP", "x", false}, {"SHAPE\\SUB\\A.SHP", "x", true},
                                        {"SHAPE\\NOTE.TXT", "x", false}}, {}),
            "");
  ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
  // A copy, not a reference: installing the archive callbacks overwrites the original, and this is
  // what gets put back.
  const PlatFileCallbacks saved = Plat_FileCallbacks();
  Pak_InstallFileCallbacks();
  // With this base the scan goes to the mounted archives; the test writes no loose shape files.
  Shape_SetBaseDir("@:\\");
  EXPECT_EQ(Shape_BuildNameTable("@:\\DATA\\SHAPENAME.TBL"), 1);
  ASSERT_EQ(Shape_GetNameCount(), 2);
  EXPECT_STREQ(Shape_GetName(0), "SHAPE\\B.SHP");
  EXPECT_STREQ(Shape_GetName(1), "SHAPE\\SUB\\A.SHP");
  // The file callbacks are put back before the archives behind them are closed.
  Plat_FileCallbacks() = saved;
  Shape_FreeNameTable();
  Shape_ResetNameSettings();
  Pak_CloseAllArchives();
}

}  // namespace
