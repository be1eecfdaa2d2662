/*
 * Tests the archive code from the outside: archives are written to a temporary folder, mounted,
 * and read back by entry name through the Pak_ calls. Well-formed ones come from paktool or the
 * Pak_ write side; RawZip writes ZIP records by hand, so that single fields can be set wrong.
 * Mounted archives, open entries and the CRC switch are state shared by the whole process, which
 * is why the fixture resets them after a test. Within a test the order is mount, open, read or
 * seek, close entry, close archive. Expected contents are generated from a length and a seed, so a
 * comparison can rebuild them instead of keeping a copy.
 */
#include "engine/resource/pak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/resource/file_layer.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"

namespace {

using paktool::Entry;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file, so patched bytes can be written back over the archive they came from.
void Spit(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Repeatable test data that deflate can shrink but not to almost nothing: one byte in three is the
// top byte of a multiply-and-add generator, the others are letters that change every 7 positions.
// The same length and seed give the same bytes, and a shorter pattern is the beginning of a longer
// one with the same seed.
std::string Pattern(std::size_t n, std::uint32_t seed) {
  std::string s(n, '\0');
  std::uint32_t x = seed;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    s[i] = static_cast<char>((i % 3 == 0) ? (x >> 24) : ('a' + (i / 7) % 26));
  }
  return s;
}

// Reads a whole entry in one call. Failures come back as the marker texts "<missing>" and
// "<short>", so a comparison that fails shows which step went wrong. An empty entry gives ""
// without a read call.
std::string ReadAllEntry(const char* name) {
  const std::int32_t h = Pak_OpenEntry(name, 0);
  if (h == -1) return "<missing>";
  std::string out(static_cast<std::size_t>(Pak_GetEntrySize(h)), '\0');
  const std::int32_t n = out.empty() ? 0 : Pak_ReadEntry(h, out.data(), static_cast<std::int32_t>(out.size()));
  // Closed before the length check, so a short read does not keep an entry slot occupied for the
  // rest of the test.
  Pak_CloseEntry(h);
  if (n != static_cast<std::int32_t>(out.size())) return "<short>";
  return out;
}

// ZIP fields are little-endian whatever the host: 0x0102 is appended as 02 01.
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A hand-made plain archive of stored entries, with knobs for the fields a bad archive lies in.
struct RawEntry {
  std::string name;
  std::string data;
  // ZIP method number: 0 is stored, 8 is deflated. RawZip does not compress, so data for method 8
  // must already be a raw deflate stream.
  std::uint16_t method = 0;
  // This many filler bytes follow the name in the directory record, so the record stays consistent
  // with its own length field.
  std::uint16_t commentLength = 0;
  // External attributes of the directory record; the folder case sets 0x10, the DOS directory bit.
  std::uint32_t external = 0;
  std::int64_t packedSize = -1;  // -1: the data's size
  // Added to the local header offset in the directory record alone; the local record itself stays
  // where it was written.
  std::int64_t offsetDelta = 0;
  std::int64_t unpackedSize = -1;  // -1: the data's size
};
// Builds local records, then the directory, then the end record, in one pass. The size overrides
// go into both the local and the directory record, so the two agree with each other and disagree
// only with the data. dirOffsetDelta shifts the stated directory offset without moving the
// directory.
std::string RawZip(const std::vector<RawEntry>& entries, std::uint32_t dirOffsetDelta = 0) {
  std::string out, dir;
  for (const RawEntry& e : entries) {
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    // Taken over the bytes as given. For method 8 that is the CRC of the packed stream, not of the
    // text it inflates to.
    const std::uint32_t crc = Pak_Crc32(0, e.data.data(), static_cast<std::uint32_t>(e.data.size()));
    const std::uint32_t packed = e.packedSize < 0 ? static_cast<std::uint32_t>(e.data.size())
                                                  : static_cast<std::uint32_t>(e.packedSize);
    const std::uint32_t unpacked = e.unpackedSize < 0 ? static_cast<std::uint32_t>(e.data.size())
                                                      : static_cast<std::uint32_t>(e.unpackedSize);
    // Local header, 30 bytes before the name. Tests that patch a built archive count on this size
    // and on the 46 bytes of the directory record.
    Put32(out, 0x04034B50);
    Put16(out, 20); Put16(out, 0); Put16(out, e.method); Put32(out, 0); Put32(out, crc);
    Put32(out, packed); Put32(out, unpacked);
    Put16(out, static_cast<std::uint16_t>(e.name.size())); Put16(out, 0);
    out += e.name;
    out += e.data;
    // Directory record, 46 bytes before the name; the CRC starts 16 bytes in and the name length
    // 28 bytes in.
    Put32(dir, 0x02014B50);
    Put16(dir, 20); Put16(dir, 20); Put16(dir, 0); Put16(dir, e.method); Put32(dir, 0); Put32(dir, crc);
    Put32(dir, packed); Put32(dir, unpacked);
    Put16(dir, static_cast<std::uint16_t>(e.name.size())); Put16(dir, 0); Put16(dir, e.commentLength);
    Put16(dir, 0); Put16(dir, 0); Put32(dir, e.external);
    Put32(dir, static_cast<std::uint32_t>(offset + e.offsetDelta));
    dir += e.name;
    dir += std::string(e.commentLength, 'c');
  }
  const std::uint32_t dirOffset = static_cast<std::uint32_t>(out.size());
  out += dir;
  // End record, 22 bytes with no comment. Counted back from the end of the file, the disk number
  // is at 18, the entry count of this disk at 14, the total count at 12 and the directory offset
  // at 6; the cases that patch it use these distances.
  Put32(out, 0x06054B50);
  Put16(out, 0); Put16(out, 0);
  Put16(out, static_cast<std::uint16_t>(entries.size())); Put16(out, static_cast<std::uint16_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(dir.size())); Put32(out, dirOffset + dirOffsetDelta);
  Put16(out, 0);
  return out;
}

// Raw deflate of `text` (no zlib header), as archives carry entries.
std::string RawDeflate(const std::string& text) {
  // Negative window bits tell zlib to leave out its header and checksum, which ZIP entries do not
  // have.
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives room for the worst case, so a single Z_FINISH call must reach the end of
  // the stream; the string is then cut to the bytes really made.
  std::string out(deflateBound(&zs, static_cast<uLong>(text.size())), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

class PakTest : public ::testing::Test {
 protected:
  // The CRC switch and the mounts outlive a test object, so a test that leaves them set would
  // change the next one. This runs before dir_ is destroyed, so the archives are closed before
  // their folder goes away.
  void TearDown() override {
    Pak_SetVerifyCrc(0);
    Pak_CloseAllArchives();
  }
  // Returns the path even when building failed; the failure is recorded with the tool's own
  // message and the test goes on.
  std::string Build(const std::string& file, const std::vector<Entry>& entries, bool scrambled = false) {
    const std::string path = (dir_.path() / file).string();
    paktool::Options o;
    o.scrambled = scrambled;
    const std::string err = paktool::BuildArchive(path, entries, o);
    EXPECT_EQ(err, "");
    return path;
  }
  std::string Write(const std::string& file, const std::string& bytes) {
    return dir_.Write(file, bytes).string();
  }
  qvtest::TempDir dir_;
};

// One entry for each situation a round trip has to survive: a "/" separator, mixed case, a large
// deflated entry, a stored one (third field true) and an empty one.
std::vector<Entry> SampleEntries() {
  return {{"data/item.txt", "hello world", false},
          {"DATA\\Big.bin", Pattern(200000, 7), false},
          {"Stored.dat", Pattern(3000, 9), true},
          {"empty.txt", "", false},
          {"wav\\x.wav", Pattern(40000, 3), false}};
}

TEST(PakCrc, KnownValues) {
  // 0xCBF43926 is the published check value of the CRC-32 used by ZIP, for the nine digits
  // "123456789".
  EXPECT_EQ(Pak_Crc32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Pak_Crc32(0, "", 0), 0u);
  const std::string s = Pattern(1001, 5);
  // Continuing a CRC over split data equals one pass.
  EXPECT_EQ(Pak_Crc32(Pak_Crc32(0, s.data(), 333), s.data() + 333, 668), Pak_Crc32(0, s.data(), 1001));
}

// Runs the same entries through the plain and the scrambled variant, so both must give the same
// names, count and bytes.
TEST_F(PakTest, BothVariantsRoundTripEveryEntry) {
  for (bool scrambled : {false, true}) {
    SCOPED_TRACE(scrambled);
    const std::string path = Build(scrambled ? "s.pak" : "p.pak", SampleEntries(), scrambled);
    const std::int32_t h = Pak_MountArchive(path.c_str(), 0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(Pak_IsScrambledArchive(h), scrambled);
    EXPECT_EQ(Pak_GetArchiveEntryCount(h), 5);
    for (const Entry& e : SampleEntries()) {
      // Changes the separators and leaves the case alone. "data/item.txt" is looked up as
      // "data\item.txt", because the archive holds backslashes and a lookup with "/" finds
      // nothing.
      std::string upper = e.name;
      for (char& c : upper) c = (c == '/') ? '\\' : c;
      EXPECT_EQ(ReadAllEntry(upper.c_str()), e.bytes) << e.name;
    }
    const std::string raw = Slurp(path);
    if (scrambled) {
      // Neither the directory nor the end record is readable as a plain archive.
      EXPECT_EQ(raw.find("PK\x01\x02"), std::string::npos);
      EXPECT_EQ(raw.find("PK\x05\x06"), std::string::npos);
      EXPECT_EQ(raw.find("ITEM.TXT"), std::string::npos);
    }
    // Closed inside the loop, so that the second variant's lookups cannot be answered by the first
    // archive.
    Pak_CloseArchive(h);
  }
}

// Lets an independent reader check structure and CRCs; reading back with the engine's own code
// would not notice a mistake made the same way on both sides.
TEST_F(PakTest, PlainArchivePassesUnzipIntegrityTest) {
  if (std::system("command -v unzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  const std::string path = Build("p.pak", SampleEntries());
  const std::string cmd = "unzip -tq '" + path + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// The script writes names with "/" and mixed case, and the lookups below use "\". So mounting has
// to convert the separators of stored names, while a wanted name is not converted.
TEST_F(PakTest, ReadsArchivesOfOrdinaryZipWriters) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string path = (dir_.path() / "py.zip").string();
  const std::string script = (dir_.path() / "mk.py").string();
  Spit(script,
       "import sys, zipfile\n"
       "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
       "z.writestr('data/', '')\n"
       "z.writestr('data/sub/', '')\n"
       "z.writestr('data/a.txt', 'alpha ' * 1000, compress_type=zipfile.ZIP_DEFLATED)\n"
       "z.writestr('data/sub/b.bin', bytes(range(256)) * 40, compress_type=zipfile.ZIP_STORED)\n"
       "z.writestr('Top.TXT', 'top', compress_type=zipfile.ZIP_DEFLATED)\n"
       "z.close()\n");
  ASSERT_EQ(std::system(("python3 '" + script + "' '" + path + "'").c_str()), 0);
  const std::int32_t h = Pak_MountArchive(path.c_str(), 0);
  ASSERT_NE(h, -1);
  // Five records were written; "data/" and "data/sub/" do not count as entries.
  EXPECT_EQ(Pak_GetArchiveEntryCount(h), 3);  // the folder records are skipped
  std::string a;
  for (int i = 0; i < 1000; ++i) a += "alpha ";
  std::string b;
  for (int i = 0; i < 40; ++i)
    for (int c = 0; c < 256; ++c) b += static_cast<char>(c);
  EXPECT_EQ(ReadAllEntry("DATA\\A.TXT"), a);
  EXPECT_EQ(ReadAllEntry("data\\sub\\b.bin"), b);
  EXPECT_EQ(ReadAllEntry("top.txt"), "top");
}

// Mounts stack: a name is answered by the most recently mounted archive that has it. ONLY.A is
// missing from the second archive and still comes from the first, and closing the second brings
// the old ITEM.TXT back. One archive is plain and one scrambled, so the rule holds across
// variants.
TEST_F(PakTest, LaterMountWinsAndUnmountRevealsEarlier) {
  const std::string first = Build("a.pak", {{"DATA\\ITEM.TXT", "old", false}, {"ONLY.A", "a", false}});
  const std::string second = Build("b.pak", {{"data\\item.txt", "new", false}}, true);
  ASSERT_NE(Pak_MountArchive(first.c_str(), 0), -1);
  const std::int32_t later = Pak_MountArchive(second.c_str(), 0);
  ASSERT_NE(later, -1);
  EXPECT_EQ(ReadAllEntry("DATA\\ITEM.TXT"), "new");
  EXPECT_EQ(ReadAllEntry("ONLY.A"), "a");
  EXPECT_EQ(Pak_CloseArchive(later), 1);
  EXPECT_EQ(ReadAllEntry("DATA\\ITEM.TXT"), "old");
}

TEST_F(PakTest, LookupIgnoresCaseButNotSeparator) {
  const std::string path = Build("a.pak", {{"Data\\Item.Txt", "x", false}});
  ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
  for (const char* name : {"DATA\\ITEM.TXT", "data\\item.txt", "DaTa\\iTeM.tXt"}) {
    EXPECT_EQ(ReadAllEntry(name), "x") << name;
  }
  EXPECT_EQ(Pak_OpenEntry("DATA/ITEM.TXT", 0), -1);
  // One character short: the beginning of a stored name is no match.
  EXPECT_EQ(Pak_OpenEntry("DATA\\ITEM.TX", 0), -1);
  EXPECT_EQ(Pak_OpenEntry("", 0), -1);
  EXPECT_EQ(Pak_OpenEntry("DATA\\ITEM.TXT", 1), -1);  // entries open for reading only
}

// Exact lookups upper-case only the letters a..z, leave the trail byte of a double-byte
// character alone, and tell apart names that differ in any byte, at every length.
TEST_F(PakTest, ExactLookupTable) {
  std::vector<Entry> entries;
  std::vector<std::string> stored;
  // Lengths on both sides of every word and of the 31 bytes a lookup slot keeps inline.
  std::vector<int> lengths;
  for (int n = 1; n <= 90; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {95, 96, 97, 255, 256, 257, 258, 259});
  for (int n : lengths) {
    std::string name;
    // The first letter depends on the length, so names of neighbouring lengths begin differently:
    // length 1 is "B", length 2 is "CJ". Lengthening or shortening a name by one byte therefore
    // cannot produce another stored name, which the -1 checks below rely on.
    for (int i = 0; i < n; ++i) name += static_cast<char>('A' + (i * 7 + n) % 26);
    stored.push_back(name);
  }
  stored.push_back("A@Z[_`{~.TXT");              // the bytes just outside a..z and A..Z
  stored.push_back("DIR\\\xA4" "a\xB1" "b.TXT");  // double-byte characters with letter trail bytes
  stored.push_back("\xA4" "aBCDEFGH" "\xA4" "a");      // one in the first word and one past it
  stored.push_back("ABCDEFGHIJ" "\xA4" "a.TXT");        // plain letters first, then one
  for (const std::string& name : stored) entries.push_back({name, name, false});
  const std::string path = Build("names.pak", entries);
  ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
  // Lower-cases the way the lookup upper-cases. A byte above 0x80 with another byte after it is a
  // lead byte, and both are skipped: the "a" after \xA4 stays as it is, and so would an "A" there,
  // which would otherwise become a different character.
  auto lower = [](std::string s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
      const auto c = static_cast<unsigned char>(s[i]);
      if (c > 0x80 && i + 1 < s.size()) { ++i; continue; }
      if (c >= 'A' && c <= 'Z') s[i] = static_cast<char>(c + 32);
    }
    return s;
  };
  for (const std::string& name : stored) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadAllEntry(name.c_str()), name);
    EXPECT_EQ(ReadAllEntry(lower(name).c_str()), name);
    std::string longer = name + "A", shorter = name.substr(0, name.size() - 1);
    EXPECT_EQ(Pak_OpenEntry(longer.c_str(), 0), -1);
    // A one-byte name has nothing shorter but the empty name, which is tested elsewhere.
    if (!shorter.empty()) {
      EXPECT_EQ(Pak_OpenEntry(shorter.c_str(), 0), -1);
    }
    std::string changed = name;
    // Flipping the lowest bit gives a different character, not the other case of the same one
    // (case differs by 0x20), so folding cannot undo the change: "T" becomes "U".
    changed.back() = static_cast<char>(changed.back() ^ 1);
    EXPECT_EQ(Pak_OpenEntry(changed.c_str(), 0), -1);
    // Single-byte changes at the start and around the places where a comparison moves to its next
    // piece: 24, 32, 48 and 56 are multiples of 8, and 30 to 32 surround the 31 inline bytes.
    for (std::size_t at : {std::size_t{0}, std::size_t{22}, std::size_t{23}, std::size_t{24}, std::size_t{30},
                           std::size_t{31}, std::size_t{32}, std::size_t{47}, std::size_t{48}, std::size_t{56}}) {
      // Skips positions past the name, and its last byte, which was changed just above.
      if (at + 1 >= name.size()) continue;
      changed = name;
      // Picks R where the byte is already Q, so the name really differs.
      changed[at] = changed[at] == 'Q' ? 'R' : 'Q';
      EXPECT_EQ(Pak_OpenEntry(changed.c_str(), 0), -1) << at;
    }
  }
  // Only a..z are letters: the neighbours of the letter ranges stay as they are.
  EXPECT_EQ(ReadAllEntry("a@z[_`{~.txt"), "A@Z[_`{~.TXT");
  // "{" is "[" plus 0x20, and "`" in the next check is "@" plus 0x20, the same distance as between
  // a letter and its other case. Folding by clearing that bit without checking for a..z would
  // wrongly match both.
  EXPECT_EQ(Pak_OpenEntry("A@Z{_`{~.TXT", 0), -1);
  EXPECT_EQ(Pak_OpenEntry("A`Z[_`{~.TXT", 0), -1);
  // A trail byte is no letter: upper-casing it finds nothing.
  EXPECT_EQ(Pak_OpenEntry("DIR\\\xA4" "A\xB1" "b.TXT", 0), -1);
  EXPECT_EQ(Pak_OpenEntry("\xA4" "aBCDEFGH" "\xA4" "A", 0), -1);
  EXPECT_EQ(ReadAllEntry("\xA4" "abcdefgh" "\xA4" "a"), "\xA4" "aBCDEFGH" "\xA4" "a");
  EXPECT_EQ(ReadAllEntry("abcdefghij" "\xA4" "a.txt"), "ABCDEFGHIJ" "\xA4" "a.TXT");
  EXPECT_EQ(Pak_OpenEntry("abcdefghij" "\xA4" "A.txt", 0), -1);
  // Names too long to be stored find nothing, whatever their length past the limit.
  for (int n : {260, 263, 264, 271, 272, 1000}) EXPECT_EQ(Pak_OpenEntry(std::string(n, 'A').c_str(), 0), -1) << n;
}

// A wanted name is read a word at a time: one ending right before an unreadable page is read
// to its end and no further, at every alignment of its end.
TEST_F(PakTest, LookupOfANameEndingAtAPageEdge) {
  const std::string name = "DATA\\PAGE\\EDGE.TXT";
  const std::string path = Build("edge.pak", {{name, "edge", false}});
  ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
  const long page = sysconf(_SC_PAGESIZE);
  // Two pages in a row, the second then made unreadable: reading even one byte across the border
  // kills the test instead of passing unnoticed.
  auto* block = static_cast<char*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(block, MAP_FAILED);
  ASSERT_EQ(mprotect(block + page, page, PROT_NONE), 0);
  for (std::size_t pad = 0; pad < 8; ++pad) {
    for (const std::string& wanted : {name, std::string("data\\page\\edge.txt"), std::string("DATA\\PAGE\\EDGE.TX")}) {
      SCOPED_TRACE(wanted + " " + std::to_string(pad));
      // Places the terminating zero pad bytes before the border. With pad 0 the 18-character name
      // starts 19 bytes before it and the zero is the last readable byte; pads 0 to 7 cover all
      // alignments within an 8-byte word.
      char* at = block + page - pad - wanted.size() - 1;
      std::memcpy(at, wanted.c_str(), wanted.size() + 1);
      const std::int32_t e = Pak_OpenEntry(at, 0);
      // The first two spellings have the stored name's length and must be found; the third lacks
      // its last letter and must not be, so comparing lengths gives the expected answer.
      EXPECT_EQ(e != -1, wanted.size() == name.size());
      if (e != -1) Pak_CloseEntry(e);
    }
  }
  munmap(block, 2 * page);
}

// Runs the same steps on a deflated (D.BIN) and a stored (S.BIN) entry with equal contents, so the
// two ways of reading must behave alike. The odd size 100001 makes the second half differ from the
// first.
TEST_F(PakTest, PiecewiseReadsEqualWholeReadAndSeeksClamp) {
  const std::string big = Pattern(100001, 11);
  const std::string path = Build("a.pak", {{"D.BIN", big, false}, {"S.BIN", big, true}});
  ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
  for (const char* name : {"D.BIN", "S.BIN"}) {
    SCOPED_TRACE(name);
    const std::int32_t h = Pak_OpenEntry(name, 0);
    ASSERT_NE(h, -1);
    ASSERT_EQ(Pak_GetEntrySize(h), 100001);
    std::string halves(100001, '\0');
    EXPECT_EQ(Pak_ReadEntry(h, halves.data(), 50000), 50000);
    EXPECT_EQ(Pak_ReadEntry(h, halves.data() + 50000, 60000), 50001);  // cut to what is left
    EXPECT_EQ(halves, big);
    char c;
    EXPECT_EQ(Pak_ReadEntry(h, &c, 1), 0);  // at the end
    EXPECT_EQ(Pak_ReadEntry(h, &c, 0), 0);
    // The third argument is the origin: 0 is the start, 1 the current position, 2 the end. The
    // result is the new position, held between 0 and the size, so 10 past the end gives 100001.
    EXPECT_EQ(Pak_SeekEntry(h, 10, 2), 100001);   // beyond the end: clamped
    EXPECT_EQ(Pak_SeekEntry(h, -5, 0), 0);        // before the start: clamped
    // Relative to the current position, which the clamped seek before it left at 0.
    EXPECT_EQ(Pak_SeekEntry(h, 77777, 1), 77777);
    EXPECT_EQ(Pak_ReadEntry(h, &c, 1), 1);
    EXPECT_EQ(c, big[77777]);
    EXPECT_EQ(Pak_SeekEntry(h, -1, 2), 100000);
    EXPECT_EQ(Pak_ReadEntry(h, &c, 1), 1);
    EXPECT_EQ(c, big[100000]);
    EXPECT_EQ(Pak_CloseEntry(h), -1);  // entries read close with -1
    // A closed handle has no size any more.
    EXPECT_EQ(Pak_GetEntrySize(h), -1);
  }
}

// A deflated entry read whole in one call and piecewise: the stream against the sizes its
// directory record states. A stream that makes more than the stated size is cut to it; one that
// ends early gives what it made; a stream that breaks off or is damaged gives nothing.
TEST_F(PakTest, DeflatedEntriesAgainstTheirStatedSizes) {
  const std::string text = Pattern(200000, 5);
  const std::string packed = RawDeflate(text);
  std::string damaged = packed;
  // Flips bits of one byte in the middle, so the stream keeps its length and only its contents are
  // wrong.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
  struct Case {
    const char* what;
    std::string data;
    std::int64_t unpacked;
    std::int32_t wholeRead;  // bytes a whole read gives
    std::string expect;      // what they are
  };
  // The stated size decides whether an entry is filled. A stream of 200000 bytes stated as 1000
  // fills it and gives its first 1000; stated as 200005 it falls 5 short, so a whole read gives
  // 200000 and a piecewise read gives nothing. The single zero byte opens a stored block whose
  // length field is missing.
  const std::vector<Case> cases = {
      {"exact", packed, 200000, 200000, text},
      {"stream longer than stated", packed, 1000, 1000, text.substr(0, 1000)},
      {"stream shorter than stated", packed, 200005, 200000, text},
      {"stream cut off", packed.substr(0, packed.size() / 2), 200000, 0, ""},
      {"stream of one byte", std::string(1, '\0'), 10, 0, ""},
      {"odd sizes", RawDeflate(text.substr(0, 1)), 1, 1, text.substr(0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The packed size stays at its default, the true length of the stream, so that only the
    // unpacked size is in question.
    RawEntry e{"D.BIN", c.data, 8};
    e.unpackedSize = c.unpacked;
    const std::string path = Write("deflated.zip", RawZip({e}));
    const std::int32_t archive = Pak_MountArchive(path.c_str(), 0);
    ASSERT_NE(archive, -1);
    const std::int32_t h = Pak_OpenEntry("D.BIN", 0);
    ASSERT_NE(h, -1);
    std::string out(static_cast<std::size_t>(c.unpacked), '\0');
    const std::int32_t n = Pak_ReadEntry(h, out.data(), static_cast<std::int32_t>(out.size()));
    EXPECT_EQ(n, c.wholeRead);
    // A negative result would turn into a huge length in substr; it is taken as no bytes.
    EXPECT_EQ(out.substr(0, static_cast<std::size_t>(std::max(n, 0))), c.expect);
    Pak_CloseEntry(h);
    // Piecewise reads inflate the whole entry first and take it only when it fills the size.
    const std::int32_t p = Pak_OpenEntry("D.BIN", 0);
    std::string part(10, '\0');
    const bool fills = c.wholeRead == c.unpacked;
    EXPECT_EQ(Pak_ReadEntry(p, part.data(), 1), fills ? 1 : 0);
    if (fills) {
      EXPECT_EQ(part[0], c.expect[0]);
    }
    Pak_CloseEntry(p);
    Pak_CloseArchive(archive);
  }
  // A damaged stream never passes for the entry when the CRC is checked.
  RawEntry bad{"D.BIN", damaged, 8};
  bad.unpackedSize = 200000;
  const std::string path = Write("damaged.zip", RawZip({bad}));
  const std::int32_t archive = Pak_MountArchive(path.c_str(), 0);
  ASSERT_NE(archive, -1);
  Pak_SetVerifyCrc(1);
  const std::int32_t h = Pak_OpenEntry("D.BIN", 0);
  std::string out(200000, '\0');
  EXPECT_EQ(Pak_ReadEntry(h, out.data(), 200000), 0);
  Pak_CloseEntry(h);
  Pak_CloseArchive(archive);
}

// Pins the two limits and their results. The same file may be mounted many times, each mount
// taking a slot of its own. When all slots are taken Pak_OpenArchive answers 0 and
// Pak_MountArchive answers -1, so callers must not test both the same way.
TEST_F(PakTest, FifteenMountsAndTwentyOpenEntries) {
  const std::string path = Build("a.pak", {{"A", "a", false}});
  for (int i = 0; i < kPakMaxArchives; ++i) ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1) << i;
  EXPECT_EQ(Pak_OpenArchive(path.c_str(), 0), 0);
  EXPECT_EQ(Pak_MountArchive(path.c_str(), 0), -1);

  std::vector<std::int32_t> open;
  for (int i = 0; i < kPakMaxOpenEntries; ++i) {
    const std::int32_t h = Pak_OpenEntry("A", 0);
    ASSERT_NE(h, -1);
    EXPECT_TRUE(Pak_IsEntryHandle(h));
    // Without the flag bit, a handle is the base plus its slot number, given out from the lowest
    // slot up.
    EXPECT_EQ(h & ~kPakEntryFlag, kPakEntryBase + i);
    open.push_back(h);
  }
  EXPECT_EQ(Pak_OpenEntry("A", 0), -1);
  Pak_CloseEntry(open[7]);
  // The one free slot is used again and the handle comes back with the same value. An old copy of
  // a closed handle can therefore mean a newer entry.
  EXPECT_EQ(Pak_OpenEntry("A", 0), open[7]);
  for (std::int32_t h : open) Pak_CloseEntry(h);
}

TEST_F(PakTest, ClosedArchiveKeepsItsFileForEntriesStillOpen) {
  const std::string data = Pattern(5000, 2);
  const std::string path = Build("a.pak", {{"S", data, true}, {"D", data, false}});
  const std::int32_t archive = Pak_MountArchive(path.c_str(), 0);
  const std::int32_t s = Pak_OpenEntry("S", 0);
  const std::int32_t d = Pak_OpenEntry("D", 0);
  ASSERT_NE(s, -1);
  ASSERT_NE(d, -1);
  // Succeeds with two entries still open, and neither has been read yet, so their reads below come
  // after the close.
  ASSERT_EQ(Pak_CloseArchive(archive), 1);
  // Another mount may reuse the slot; the open entries still read their own archive.
  const std::string other = Build("b.pak", {{"S", "other", true}});
  ASSERT_NE(Pak_MountArchive(other.c_str(), 0), -1);
  std::string a(5000, '\0'), b(5000, '\0');
  // Read in two halves: the entry keeps its own position although its archive is closed.
  EXPECT_EQ(Pak_ReadEntry(s, a.data(), 2500), 2500);
  EXPECT_EQ(Pak_ReadEntry(s, a.data() + 2500, 2500), 2500);
  EXPECT_EQ(Pak_ReadEntry(d, b.data(), 5000), 5000);
  EXPECT_EQ(a, data);
  EXPECT_EQ(b, data);
  Pak_CloseEntry(s);
  Pak_CloseEntry(d);
}

TEST_F(PakTest, EmptyArchivesMountAndFindNothing) {
  for (int scrambled : {0, 1}) {
    const std::string path = (dir_.path() / ("e" + std::to_string(scrambled) + ".pak")).string();
    ASSERT_EQ(Pak_CreateEmptyArchive(path.c_str(), scrambled), 1);
    // 22 bytes is an end record alone, in both variants.
    EXPECT_EQ(Slurp(path).size(), 22u);
    const std::int32_t h = Pak_MountArchive(path.c_str(), 0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(Pak_GetArchiveEntryCount(h), 0);
    char name[kPakNameBuffer];
    EXPECT_EQ(Pak_FindFirstEntry("*", 0, name), -1);
    EXPECT_EQ(Pak_OpenEntry("A", 0), -1);
    Pak_CloseArchive(h);
  }
}

TEST_F(PakTest, EndRecordSearchReachesBackAtMost65535Bytes) {
  const std::string zip = RawZip({{"A.TXT", "alpha"}});
  // 22 + 65513 = 65535: the record starts exactly 65,535 bytes from the end.
  const std::string near = Write("near.zip", zip + std::string(65535 - 22, 'x'));
  // One filler byte more: 22 + 65514 = 65536, just out of reach. The end record states a comment
  // length of 0 in both files, so mounting the near one also shows that trailing bytes need not
  // match that field.
  const std::string far = Write("far.zip", zip + std::string(65535 - 21, 'x'));
  const std::int32_t h = Pak_MountArchive(near.c_str(), 0);
  EXPECT_NE(h, -1);
  EXPECT_EQ(ReadAllEntry("A.TXT"), "alpha");
  Pak_CloseArchive(h);
  EXPECT_EQ(Pak_MountArchive(far.c_str(), 0), -1);
}

TEST_F(PakTest, BadArchivesFailToMountCleanly) {
  // 259 bytes is the longest name a mount accepts; with one byte more the whole archive is
  // refused, not just the entry.
  const std::string name259(259, 'N');
  const std::string name260(260, 'N');
  std::string bigComment;
  struct Case {
    const char* what;
    std::string bytes;
    bool mounts;
  };
  // The values after name and data are method, comment length, external attributes, packed size
  // and offset shift. "stored size lies" states 2 packed bytes for 3 unpacked ones, which must be
  // equal for a stored entry; "deflate ratio impossible" claims 5000 bytes from 1, beyond the
  // roughly 1032 to 1 that deflate can reach.
  std::vector<Case> cases = {
      {"valid", RawZip({{"A", "aaa"}, {"B", "bb"}}), true},
      {"folder skipped", RawZip({{"DIR\\", "", 0, 0, 0x10}, {"A", "aaa"}}), true},
      {"259-byte name", RawZip({{name259, "x"}}), true},
      {"260-byte name", RawZip({{name260, "x"}}), false},
      {"file comment", RawZip({{"A", "aaa", 0, 3}}), false},
      {"method 5", RawZip({{"A", "aaa", 5}}), false},
      {"stored size lies", RawZip({{"A", "aaa", 0, 0, 0, 2}}), false},
      {"deflate ratio impossible", RawZip({{"A", std::string(5000, 'a'), 8, 0, 0, 1}}), false},
      {"data beyond the end", RawZip({{"A", "aaa", 0, 0, 0, -1, 1000}}), false},
      {"directory offset out of range", RawZip({{"A", "aaa"}}, 100000), false},
      {"directory overlaps end record", RawZip({{"A", "aaa"}}, 10), false},
      {"no end record", std::string(300, 'z'), false},
      {"tiny", std::string("PK\x05\x06", 4), false},
      {"empty file", std::string(), false},
  };
  // The same directory truncated in the middle of its records.
  std::string cut = RawZip({{"A", "aaa"}, {"B", "bbb"}});
  // Each local record takes 30 + 1 + 3 = 34 bytes, so the 40 bytes kept stop inside the second
  // one. The end record still states a 94-byte directory at offset 68, in a file that is now 62
  // bytes long.
  cases.push_back({"truncated", cut.substr(0, 40) + cut.substr(cut.size() - 22), false});
  // Two end records disagreeing on the entry counts.
  std::string counts = RawZip({{"A", "aaa"}});
  // Byte 8 of the single end record: the count for this disk becomes 5 while the total stays 1.
  counts[counts.size() - 14] = 5;
  cases.push_back({"entry counts differ", counts, false});
  std::string disk = RawZip({{"A", "aaa"}});
  // Byte 4 of the end record, the disk number; an archive split over several disks is not
  // accepted.
  disk[disk.size() - 18] = 1;
  cases.push_back({"second disk", disk, false});

  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("bad" + std::to_string(n++) + ".zip", c.bytes);
    const std::int32_t h = Pak_MountArchive(path.c_str(), 0);
    EXPECT_EQ(h != -1, c.mounts);
    if (h != -1) Pak_CloseArchive(h);
  }
  // A failed mount leaves no trace: all 15 slots are still free.
  const std::string good = Write("good.zip", RawZip({{"A", "aaa"}}));
  // Every slot is needed here, so a single slot left occupied by a refused archive would make the
  // last mount fail.
  for (int i = 0; i < kPakMaxArchives; ++i) EXPECT_NE(Pak_MountArchive(good.c_str(), 0), -1);
}

TEST_F(PakTest, DamagedScrambledDirectoryFailsToMount) {
  const std::string path = Build("s.pak", SampleEntries(), true);
  const std::string good = Slurp(path);
  // The packed directory sits just before the 22-byte end record; damage its middle.
  std::string bad = good;
  // 40 bytes from the end is 18 bytes before the end record.
  bad[bad.size() - 40] ^= 0x55;
  const std::string damaged = Write("damaged.pak", bad);
  EXPECT_EQ(Pak_MountArchive(damaged.c_str(), 0), -1);
  // The scrambled end record pointing past the file.
  std::string off = good;
  off[off.size() - 22 + 16] ^= 0x40;
  EXPECT_EQ(Pak_MountArchive(Write("off.pak", off).c_str(), 0), -1);
  // Only-scrambled mode refuses plain archives.
  const std::string plain = Build("p.pak", SampleEntries());
  // A refusal shows as 0 here, since this is Pak_OpenArchive and not Pak_MountArchive.
  EXPECT_EQ(Pak_OpenArchive(plain.c_str(), kPakModeScrambledOnly), 0);
  const std::int32_t h = Pak_OpenArchive(path.c_str(), kPakModeScrambledOnly);
  EXPECT_NE(h, 0);
}

TEST_F(PakTest, ArchiveAppendedToExecutable) {
  // The least that looks like a Windows executable: "MZ" at the start, the offset of the PE header
  // at byte 60, and "PE" at that offset, 128. The rest is zero, which also completes the
  // little-endian offset.
  std::string exe(200, '\0');
  exe[0] = 'M';
  exe[1] = 'Z';
  exe[60] = static_cast<char>(128);
  exe[128] = 'P';
  exe[129] = 'E';
  for (int scrambled : {0, 1}) {
    SCOPED_TRACE(scrambled);
    const std::string exePath = Write("game" + std::to_string(scrambled) + ".exe", exe);
    const std::string pak = Build("x.pak", {{"DATA\\A.TXT", "inside", false}, {"B", Pattern(999, 1), true}},
                                  scrambled != 0);
    ASSERT_EQ(Pak_AppendToExecutable(exePath.c_str(), pak.c_str()), 0);
    // Appending adds four bytes beyond the two files themselves.
    EXPECT_EQ(Slurp(exePath).size(), exe.size() + Slurp(pak).size() + 4);
    // An archive inside an executable can be read but not opened for writing.
    EXPECT_EQ(Pak_OpenArchive(exePath.c_str(), kPakModeReadWrite), 0);
    const std::int32_t h = Pak_MountArchive(exePath.c_str(), 0);
    ASSERT_NE(h, -1);
    EXPECT_EQ(ReadAllEntry("DATA\\A.TXT"), "inside");
    EXPECT_EQ(ReadAllEntry("B"), Pattern(999, 1));
    Pak_CloseArchive(h);
  }
}

TEST(PakMatch, PatternTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "*" may stand for nothing ("ITEM*" takes "ITEM") and "?" needs exactly one character ("?TEM"
  // does not take "TEM"). A closing ".*" also accepts names without a dot, so "A*.*" takes "ABC",
  // while ".X" does need its dot. In "A.B.TXT" the star stops at the first dot and leaves "B.TXT",
  // which is not "TXT".
  const Case cases[] = {
      {"*", "DATA\\ITEM.TXT", true},
      {"*.*", "DATA\\ITEM.TXT", true},
      {"*.*", "NODOT", true},
      {"*.TXT", "ITEM.TXT", true},
      {"*.txt", "item.txt", true},
      {"*.TXT", "ITEM.BIN", false},
      {"*.TXT", "A.B.TXT", false},  // the text after the first "." must be the extension
      {"*.TXT", "DATA\\ITEM.TXT", true},  // "*" crosses "\"
      {"DATA\\*.TXT", "DATA\\ITEM.TXT", true},
      {"DATA\\*.TXT", "DATA\\SUB\\X.TXT", true},
      {"DATA\\?TEM.TXT", "DATA\\ITEM.TXT", true},
      {"DATA\\?TEM.TXT", "DATA\\TEM.TXT", false},
      {"ITEM.TXT", "ITEM.TXT", true},
      {"ITEM.TXT", "ITEM.TXTX", false},
      {"ITEM*", "ITEM", true},
      {"*.T?T", "A.TXT", true},
      {"A*.*", "ABC", true},
      {"*.X", "NODOT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Pak_MatchPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Collects a whole search. A multiset keeps a name found in two archives twice and makes the order
// irrelevant. Pak_FindNextEntry takes no search handle and goes on from the last
// Pak_FindFirstEntry, so searches must run one after another, not nested.
std::multiset<std::string> FindAll(const char* pattern, std::uint32_t mask = 0) {
  std::multiset<std::string> found;
  char name[kPakNameBuffer];
  for (std::int32_t r = Pak_FindFirstEntry(pattern, mask, name); r == 1; r = Pak_FindNextEntry(name)) found.insert(name);
  return found;
}

TEST_F(PakTest, PatternSearchAcrossArchives) {
  const std::string a = Build("a.pak", {{"DATA\\ITEM.TXT", "1", false},
                                        {"DATA\\MAGIC.TXT", "2", false},
                                        {"DATA\\SUB\\DEEP.TXT", "3", false},
                                        {"DATA\\PIC.BMP", "4", false},
                                        {"WAV\\A.WAV", "5", false}});
  const std::string b = Build("b.pak", {{"DATA\\ITEM.TXT", "6", false}, {"DATA\\NEW.TXT", "7", false}}, true);
  ASSERT_NE(Pak_MountArchive(a.c_str(), 0), -1);
  ASSERT_NE(Pak_MountArchive(b.c_str(), 0), -1);
  using S = std::multiset<std::string>;
  // Names come back without the folder part of the pattern: "DATA\SUB\DEEP.TXT" is reported as
  // "SUB\DEEP.TXT". ITEM.TXT appears twice because a search, unlike opening by name, does not let
  // the later archive hide the earlier one.
  EXPECT_EQ(FindAll("DATA\\*.TXT"), (S{"ITEM.TXT", "ITEM.TXT", "MAGIC.TXT", "NEW.TXT", "SUB\\DEEP.TXT"}));
  EXPECT_EQ(FindAll("data\\*.bmp"), (S{"PIC.BMP"}));
  EXPECT_EQ(FindAll("*.WAV"), (S{"WAV\\A.WAV"}));
  // Five entries in the first archive and two in the second.
  EXPECT_EQ(FindAll("*").size(), 7u);
  EXPECT_EQ(FindAll("DATA\\ITEM.TXT"), (S{"ITEM.TXT", "ITEM.TXT"}));  // exact, one per archive
  EXPECT_EQ(FindAll("DATA\\?TEM.*"), (S{"ITEM.TXT", "ITEM.TXT"}));
  EXPECT_EQ(FindAll("DATA\\*.TXT", 0x10), S{});  // directories asked for: nothing
  EXPECT_EQ(FindAll("NOPE\\*"), S{});
}

// Follows one archive through removing, replacing, closing, mounting again and rebuilding, in both
// variants. KEEP is not touched and must come through all of it unchanged.
TEST_F(PakTest, WriteSideReplacesRemovesAndRebuilds) {
  for (bool scrambled : {false, true}) {
    SCOPED_TRACE(scrambled);
    const std::string path = Build(scrambled ? "w1.pak" : "w0.pak",
                                   {{"KEEP", Pattern(3000, 1), false}, {"GONE", "bye", false}, {"SWAP", "old", false}},
                                   scrambled);
    std::int32_t h = Pak_MountArchive(path.c_str(), kPakModeReadWrite);
    ASSERT_NE(h, -1);
    EXPECT_EQ(ReadAllEntry("SWAP"), "old");  // looked up before it is replaced
    EXPECT_EQ(Pak_RemoveEntry("gone"), 0);
    // The second removal finds nothing, so the first one took effect at once, before the archive
    // was closed.
    EXPECT_EQ(Pak_RemoveEntry("gone"), -1);
    const std::int32_t e = Pak_AddEntry("swap", 0, 0, h);  // same name: replaced in place
    ASSERT_NE(e, -1);
    EXPECT_EQ(Pak_WriteEntry(e, "brand new", 9), 9);
    // An entry that was written closes with 0, where one that was read closes with -1; the value
    // tells the two apart and is no error.
    EXPECT_EQ(Pak_CloseEntry(e), 0);
    EXPECT_EQ(ReadAllEntry("SWAP"), "brand new");
    EXPECT_EQ(Pak_CloseArchive(h), 1);

    const std::size_t before = Slurp(path).size();
    ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
    EXPECT_EQ(ReadAllEntry("KEEP"), Pattern(3000, 1));
    EXPECT_EQ(ReadAllEntry("SWAP"), "brand new");
    EXPECT_EQ(Pak_OpenEntry("GONE", 0), -1);
    Pak_CloseAllArchives();

    // Works on a path, after the mounts are closed. The removed GONE entry is what it can win back
    // for certain, so the file must become smaller.
    EXPECT_EQ(Pak_RebuildArchive(path.c_str()), 1);
    EXPECT_LT(Slurp(path).size(), before);  // dead space squeezed out
    EXPECT_FALSE(std::filesystem::exists(path + "__UPD__.TMP"));
    const std::string rebuilt = Slurp(path);
    EXPECT_EQ(Pak_RebuildArchive(path.c_str()), 1);  // already tight: unchanged
    EXPECT_EQ(Slurp(path), rebuilt);
    ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
    EXPECT_EQ(ReadAllEntry("KEEP"), Pattern(3000, 1));
    EXPECT_EQ(ReadAllEntry("SWAP"), "brand new");
    Pak_CloseAllArchives();
  }
}

TEST_F(PakTest, ReadOnlyMountRefusesWrites) {
  const std::string path = Build("a.pak", {{"A", "a", false}});
  ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
  EXPECT_EQ(Pak_AddEntry("B", 0, 0, 0), -1);
  EXPECT_EQ(Pak_RemoveEntry("A"), -1);
  // Taken while the archive is still mounted, so the comparison shows that closing a read-only
  // mount writes nothing back.
  const std::string before = Slurp(path);
  Pak_CloseAllArchives();
  EXPECT_EQ(Slurp(path), before);
}

TEST_F(PakTest, CrcVerificationCatchesDamagedData) {
  const std::string data = Pattern(70000, 4);
  const std::string path = Build("a.pak", {{"S", data, true}, {"D", data, false}});
  std::string raw = Slurp(path);
  // Flip one byte inside the stored entry's data (it follows its 30 + 1 byte local header).
  raw[31 + 1000] ^= 1;
  Spit(path, raw);
  ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
  std::string buf(70000, '\0');
  std::int32_t h = Pak_OpenEntry("S", 0);
  EXPECT_EQ(Pak_ReadEntry(h, buf.data(), 70000), 70000);  // verification off: read as is
  Pak_CloseEntry(h);
  Pak_SetVerifyCrc(1);
  h = Pak_OpenEntry("S", 0);
  EXPECT_EQ(Pak_ReadEntry(h, buf.data(), 70000), 0);
  // The CRC covers the entry as a whole, so even a read of 100 bytes is refused when the entry
  // does not match.
  EXPECT_EQ(Pak_ReadEntry(h, buf.data(), 100), 0);
  Pak_CloseEntry(h);
  h = Pak_OpenEntry("D", 0);
  // The damage stays with its own entry: the deflated neighbour still reads whole with checking
  // on.
  EXPECT_EQ(Pak_ReadEntry(h, buf.data(), 70000), 70000);
  EXPECT_EQ(buf, data);
  Pak_CloseEntry(h);
}

TEST_F(PakTest, DeflatedEntryWithAWrongDirectoryCrcReadsAsNothingWhenChecked) {
  const std::string data = Pattern(70000, 5);
  const std::string path = Build("c.pak", {{"D", data, false}});
  std::string raw = Slurp(path);
  // The directory record of "D": its CRC is 16 bytes in, its one-byte name 46 bytes in.
  const std::size_t at = raw.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(at, std::string::npos);
  // Makes sure the signature found belongs to the record of "D" and not to a chance match in the
  // packed data, before a byte is patched.
  ASSERT_EQ(raw[at + 46], 'D');
  // Changes the directory's CRC alone; the data and the local header stay right. The refusal below
  // therefore shows that the directory's value is the one compared.
  raw[at + 16] ^= 0x5A;
  Spit(path, raw);
  ASSERT_NE(Pak_MountArchive(path.c_str(), 0), -1);
  std::string buf(70000, '\0');
  std::int32_t h = Pak_OpenEntry("D", 0);
  EXPECT_EQ(Pak_ReadEntry(h, buf.data(), 70000), 70000);  // unchecked, the data itself is whole
  EXPECT_EQ(buf, data);
  Pak_CloseEntry(h);
  Pak_SetVerifyCrc(1);
  h = Pak_OpenEntry("D", 0);
  EXPECT_EQ(Pak_ReadEntry(h, buf.data(), 70000), 0);
  Pak_CloseEntry(h);
}

TEST_F(PakTest, PasswordArchivesRoundTripAndUnzipAgrees) {
  const std::string path = (dir_.path() / "pw.pak").string();
  ASSERT_EQ(Pak_CreateEmptyArchive(path.c_str(), 0), 1);
  std::int32_t h = Pak_MountArchive(path.c_str(), kPakModeReadWrite);
  ASSERT_NE(h, -1);
  EXPECT_EQ(Pak_SetArchivePassword(h, "123456789012345678901234"), 0);  // 24 characters: too long
  // Success gives the length plus one, 7 for six characters, which keeps it apart from the 0 of a
  // refusal.
  EXPECT_EQ(Pak_SetArchivePassword(h, "secret"), 7);
  const std::string data = Pattern(50000, 8);
  // One deflated and one stored entry, since enciphering applies to the bytes as they are kept in
  // the archive.
  for (std::uint32_t flags : {0u, kPakAddStore}) {
    // The check value's high byte is what ZIP tools compare with the CRC's high byte.
    const std::uint32_t check = Pak_Crc32(0, data.data(), static_cast<std::uint32_t>(data.size()));
    // The check value is handed over before any data, because the ZIP cipher puts a header holding
    // it in front of the data. The caller must therefore know the CRC in advance.
    const std::int32_t e = Pak_AddEntry(flags ? "STORED" : "PACKED", flags, check, h);
    ASSERT_NE(e, -1);
    EXPECT_EQ(Pak_WriteEntry(e, data.data(), 20000), 20000);
    // The ZIP cipher's state runs on from byte to byte, so the second write has to continue where
    // the first one stopped.
    EXPECT_EQ(Pak_WriteEntry(e, data.data() + 20000, 30000), 30000);
    EXPECT_EQ(Pak_CloseEntry(e), 0);
  }
  ASSERT_EQ(Pak_CloseArchive(h), 1);
  h = Pak_MountArchive(path.c_str(), 0);
  ASSERT_NE(h, -1);
  EXPECT_NE(ReadAllEntry("STORED"), data);  // without the password: enciphered bytes
  // Takes effect on the archive already mounted; entries opened from here on are deciphered.
  Pak_SetArchivePassword(h, "secret");
  EXPECT_EQ(ReadAllEntry("STORED"), data);
  EXPECT_EQ(ReadAllEntry("PACKED"), data);
  // Piecewise with a seek backwards.
  const std::int32_t e = Pak_OpenEntry("STORED", 0);
  std::string part(100, '\0');
  Pak_SeekEntry(e, 30000, 0);
  EXPECT_EQ(Pak_ReadEntry(e, part.data(), 100), 100);
  EXPECT_EQ(part, data.substr(30000, 100));
  // Going back is the hard direction: the cipher state at a byte depends on all bytes before it,
  // so after reading up to 30100 the state for byte 10 has to be built again from the start of the
  // entry.
  Pak_SeekEntry(e, 10, 0);
  EXPECT_EQ(Pak_ReadEntry(e, part.data(), 100), 100);
  EXPECT_EQ(part, data.substr(10, 100));
  Pak_CloseEntry(e);
  // An extra check where unzip exists; without it the test still counts, as the reads above stand
  // on their own.
  if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("unzip -tq -P secret '" + path + "' >/dev/null 2>&1").c_str()), 0);
  }
}

TEST_F(PakTest, ManyEntriesWriteZip64EndAndMountAgain) {
  std::vector<Entry> entries;
  // 65600 is more than the 65535 a 16-bit count in the end record can hold. Cut to 16 bits it
  // would read as 64, so the count and the last entry below both depend on the Zip64 records.
  for (int i = 0; i < 65600; ++i) entries.push_back({"F" + std::to_string(i), std::to_string(i), true});
  const std::string path = Build("many.pak", entries);
  const std::string raw = Slurp(path);
  // The Zip64 end record, followed in the next check by the locator that leads to it.
  EXPECT_NE(raw.find("PK\x06\x06"), std::string::npos);
  EXPECT_NE(raw.find("PK\x06\x07"), std::string::npos);
  const std::int32_t h = Pak_MountArchive(path.c_str(), 0);
  ASSERT_NE(h, -1);
  EXPECT_EQ(Pak_GetArchiveEntryCount(h), 65600);
  EXPECT_EQ(ReadAllEntry("F65599"), "65599");
  EXPECT_EQ(ReadAllEntry("f0"), "0");
}

}  // namespace
