// The portrait service: built-in faces by class and sex, the slot table with its handles and
// free-slot hint, the custom pictures' `.fac` cache (written whole or not at all, read only when
// it holds a 50x60 picture, otherwise asked from the server once) and the stale-file sweep.

#include "client/windows/character/portraits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/tables/game_state.h"
#include "client/windows/character/status_messages.h"
#include "client/world/character_overhead.h"
#include "client/world/presence_codec.h"
#include "engine/platform/platform.h"
#include "engine/resource/shape_names.h"
#include "tests/support/pattern_shapes.h"
#include "tests/support/test_env.h"

namespace {

// Runs the portrait service against a temporary folder and a recording send hook, so that its slot
// table, its cache files and its requests can be looked at from outside. FaceRecord and
// FacePicture make the input; the tests hand the records to Win_Face_GetPortraitShape and read the
// resulting slot through Win_Face_ViewSlot, while FaceFiles and FacPath look at the disk. The slot
// table, the shape bank, the send list and the current folder belong to the whole process, so the
// fixture resets them around each test. A test that plays a second run only calls
// Win_Face_InitPortraitSlots again and leaves the folder as it is.
struct FaceSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
std::vector<FaceSent> g_faceSent;
// The payload is copied because the caller's buffer need not outlive the call; the serial in the
// second argument is not kept.
void RecordFaceSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_faceSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}

// A character record of the portrait layout.
std::vector<std::uint8_t> FaceRecord(std::int32_t id, std::uint8_t cls, std::uint8_t sex, std::uint32_t stamp,
                                     std::uint16_t npcFace = 0) {
  // The record starts as zeros and is filled by byte offset: id at 8, class at 12, name at 41, sex
  // at 61, stamp at 110. The zeros also end the five-letter name.
  std::vector<std::uint8_t> r(sizeof(WorldCharacter), 0);
  std::memcpy(r.data() + 8, &id, 4);
  r[12] = cls;
  std::memcpy(r.data() + 41, "Alpha", 5);
  // Offset 105 is odd, so the two bytes are copied rather than stored through a 16-bit pointer.
  std::memcpy(r.data() + 105, &npcFace, 2);
  std::memcpy(r.data() + 110, &stamp, 4);
  r[61] = sex;
  return r;
}

// Only the low five bits of the seed count: seeds 1 and 33 would give the same picture.
std::vector<std::uint16_t> FacePicture(std::uint16_t seed) {
  std::vector<std::uint16_t> p(kPortraitBytes / 2);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const std::size_t x = i % 50, y = i / 50;  // smooth ramps, as a face is
    // Red grows with the column and green with the row, each over its full range in a 5-6-5 pixel;
    // the seed fills the five blue bits. The last pixel (x 49, y 59) with seed 3 is 31 << 11 | 63
    // << 5 | 3, which is 0xFFE3.
    p[i] = static_cast<std::uint16_t>((x * 31 / 49) << 11 | (y * 63 / 59) << 5 | (seed & 31));
  }
  return p;
}

class Portraits : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    // The folder has to change before Plat_InitDirectories runs, so that the service's Face folder
    // comes to lie under dir_, where FaceFiles looks for it.
    std::filesystem::current_path(dir_.path());
    Plat_InitDirectories();
    State_FreeAllForTest();
    Win_Face_InitPortraitSlots();
    g_faceSent.clear();
    Win_Base_SetSendHook(&RecordFaceSend);
  }
  void TearDown() override {
    Win_Base_SetSendHook(nullptr);
    Shape_FreeBank();
    Win_Face_InitPortraitSlots();
    State_FreeAllForTest();
    // The process must leave the temporary folder before dir_ is destroyed, since Windows does not
    // remove a folder that is somebody's current one. The directories are then set up again, so
    // that later tests do not work with a folder that is gone.
    std::filesystem::current_path(previous_);
    Plat_InitDirectories();
  }
  // Gives the regular files below Face, relative to it and with forward slashes; folders are not
  // listed. A missing Face folder gives an empty list, because the recursive iterator would throw
  // on it.
  std::vector<std::string> FaceFiles() const {
    std::vector<std::string> out;
    const auto face = dir_.path() / "Face";
    if (!std::filesystem::exists(face)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(face))
      if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), face).generic_string());
    return out;
  }
  // The service gives the path without an extension, so ".fac" is added here. Backslashes become
  // slashes to let std::filesystem split the path on every platform, which parent_path() needs.
  std::filesystem::path FacPath(std::int32_t server, std::int32_t id, std::uint32_t stamp) const {
    char base[kPlatMaxPath];
    Win_Face_CustomPortraitPath(server, id, stamp, base, sizeof base);
    std::string p = std::string(base) + ".fac";
    for (char& c : p) c = c == '\\' ? '/' : c;
    return p;
  }
  qvtest::TempDir dir_;
  std::filesystem::path previous_;
};

TEST_F(Portraits, BuiltInFaceNumbersFollowClassAndSex) {
  struct Case {
    int cls, sex, face;
  };
  // Classes 1 to 4 use their own number for sex 1 and four more for sex 2, so class 3 gives 3 + 4
  // = 7. Classes 5 and 6 have the pairs 9/10 and 11/12, and a class outside 1..6 gives 0.
  const Case cases[] = {{1, 1, 1}, {4, 1, 4}, {3, 2, 7}, {4, 2, 8}, {5, 1, 9}, {5, 2, 10}, {6, 1, 11}, {6, 2, 12},
                        {0, 1, 0}, {7, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(Win_Face_BuiltinFaceNumber(c.cls, c.sex), c.face) << c.cls << "/" << c.sex;
}

// The records the server sends (own record, another player's record, a trade partner) carry the
// sex at byte 61; byte 121 is another field of theirs and must not pick the face.
TEST_F(Portraits, TheSexAtByte61PicksTheFaceSet) {
  std::vector<std::string> names;
  // The names carry three digits, as in 007.shp, and all twelve faces go into the bank so that a
  // wrongly picked face is a real shape too and differs from the expected one.
  for (int face = 1; face <= 12; ++face) {
    char name[32];
    std::snprintf(name, sizeof name, "Shape\\Face\\%03d.shp", face);
    names.push_back(name);
  }
  ASSERT_TRUE(qvtest::OpenPatternShapeBank(dir_, names));
  struct Case {
    std::uint8_t cls, sex, byte121;
    const char* face;
  };
  // Byte 121 disagrees with byte 61 in each row. If it were read as the sex, class 3 with sex 1
  // would show 007 instead of 003, and class 6 would show 012 instead of 011.
  const Case cases[] = {{3, 2, 0, "Shape\\Face\\007.shp"},
                        {5, 2, 1, "Shape\\Face\\010.shp"},
                        {3, 1, 2, "Shape\\Face\\003.shp"},
                        {6, 1, 2, "Shape\\Face\\011.shp"}};
  for (const Case& c : cases) {
    // The stamp of 0 keeps the custom pictures out of play, so only the built-in face is decided
    // here.
    auto record = FaceRecord(1001, c.cls, c.sex, 0);
    record[121] = c.byte121;
    PortraitView v;
    ASSERT_TRUE(Win_Face_ViewSlot(Win_Face_GetPortraitShape(1, record.data()), &v));
    EXPECT_EQ(v.builtinShape, Shape_FindByName(c.face)) << c.face;
    ASSERT_TRUE(Win_Face_ViewSlot(Win_Face_GetBuiltinPortraitShape(1, record.data()), &v));
    EXPECT_EQ(v.builtinShape, Shape_FindByName(c.face)) << c.face << " (built-in only)";
  }
}

// A character that comes into view in the compact list (4122) tells her sex in the flag bits;
// the record the list builds is read by the portraits as every other record: a woman (0x1000)
// gets the second face set, a man (0x2000) the first.
TEST_F(Portraits, ACharacterComingIntoViewShowsTheFaceOfHerSex) {
  ASSERT_TRUE(qvtest::OpenPatternShapeBank(dir_, {"Shape\\Face\\003.shp", "Shape\\Face\\007.shp"}));
  struct Case {
    std::uint32_t flags;
    const char* face;
  } cases[] = {{0x1000, "Shape\\Face\\007.shp"}, {0x2000, "Shape\\Face\\003.shp"}};
  for (const Case& c : cases) {
    // Only the flags at 0, the id at 8 and the class at 12 are set; the rest of the entry stays
    // zero.
    std::uint8_t entry[wire::kCompactEntryBytes] = {};
    std::memcpy(entry, &c.flags, 4);
    const std::int32_t id = 2002;
    std::memcpy(entry + 8, &id, 4);
    entry[12] = 3;  // class
    WorldCharacter r{};
    Presence_ExpandCompactEntry(entry, &r);
    PortraitView v;
    ASSERT_TRUE(Win_Face_ViewSlot(Win_Face_GetPortraitShape(1, &r), &v));
    EXPECT_EQ(v.builtinShape, Shape_FindByName(c.face)) << c.face;
    // Both rounds use id 2002, so the slot is given back before the next round asks for a face.
    Win_Face_ReleasePortrait(Win_Face_FindPortraitSlot(1, id));
  }
}

TEST_F(Portraits, HandlesOutsideTheRangeOrTheTableResolveToNothing) {
  const auto r = FaceRecord(1001, 1, 1, 0);
  PortraitSlot* first = Win_Face_GetPortraitShape(7, r.data());
  // A handle is 0x12340000 plus the slot's index, so the first slot of a new table has exactly
  // this value.
  EXPECT_EQ(Win_Face_HandleOf(first), 0x12340000u);
  PortraitView v;
  EXPECT_TRUE(Win_Face_ViewSlot(first, &v));
  EXPECT_EQ(v.characterId, 1001);
  EXPECT_STREQ(v.name, "Alpha");
  // The four values are no handle at all, one just above the range, one with index 65535, and one
  // with index 20, the first past a new table's twenty slots.
  for (PortraitHandle h : {0u, 0x12350000u, 0x1234FFFFu, 0x12340014u})
    EXPECT_FALSE(Win_Face_ViewSlot(Win_Face_SlotOf(h), &v)) << std::hex << h;
  Win_Face_ReleasePortrait(Win_Face_SlotOf(0x12350000u));  // nothing happens
  EXPECT_TRUE(Win_Face_ViewSlot(first, &v));
}

TEST_F(Portraits, TheTableGrowsByTwentyAndAReleasedSlotIsTakenNext) {
  const auto r = FaceRecord(1001, 1, 1, 0);
  std::vector<PortraitSlot*> slots;
  // The same record is used twenty times, and each call still takes a slot of its own. The
  // twentieth fills index 19, the hint goes on to 20, and the table grows at once from 20 to 40.
  for (int i = 0; i < 20; ++i) slots.push_back(Win_Face_GetPortraitShape(1, r.data()));
  EXPECT_EQ(Win_Face_SlotCapacity(), 40) << "the hint moved past the end";
  // Releasing index 3 pulls the free-slot hint back to it. The next request gets index 3, and the
  // one after that passes the taken slots and gets index 20, which is 0x14.
  Win_Face_ReleasePortrait(slots[3]);
  EXPECT_EQ(Win_Face_HandleOf(Win_Face_GetPortraitShape(1, r.data())), 0x12340003u);
  EXPECT_EQ(Win_Face_HandleOf(Win_Face_GetPortraitShape(1, r.data())), 0x12340014u);
  Win_Face_KeepPortrait(slots[5], 1);
  Win_Face_ReleaseUnkept();
  PortraitView v;
  // This pointer was collected before the table grew, so growing must leave the earlier slot
  // pointers usable.
  ASSERT_TRUE(Win_Face_ViewSlot(slots[5], &v));
  EXPECT_EQ(v.characterId, 1001);
  // A released slot still resolves, as its index lies within the table; it shows that it is free
  // by a character id of 0.
  ASSERT_TRUE(Win_Face_ViewSlot(slots[6], &v));
  EXPECT_EQ(v.characterId, 0);
}

TEST_F(Portraits, CachePathsAreMadeOfDigitsAndTheMappedIdOnly) {
  char path[kPlatMaxPath];
  Win_Face_CustomPortraitPath(7, 0x1234ABCD, 0xDEADBEEF, path, sizeof path);
  const std::string p = path;
  // The path may have folders in front, so the check starts at "Face\".
  const std::string tail = p.substr(p.find("Face\\"));
  EXPECT_EQ(tail.substr(0, 8), "Face\\07\\");
  const std::string name = tail.substr(8);
  // The file name is eight capital letters made from the id, a dash, and the stamp as eight hex
  // digits.
  ASSERT_EQ(name.size(), 8u + 1 + 8);
  for (char c : name.substr(0, 8)) EXPECT_TRUE(c >= 'A' && c <= 'Z') << name;
  EXPECT_EQ(name.substr(8), "-DEADBEEF");
  // A stamp of 0 adds no digits, so this path ends with the dash, and the negative server number
  // becomes 00.
  Win_Face_CustomPortraitPath(-5, 2, 0, path, sizeof path);
  EXPECT_NE(std::string(path).find("Face\\00\\"), std::string::npos) << "a negative server id is no path text";
  EXPECT_EQ(std::string(path).back(), '-');
}

TEST_F(Portraits, ScramblingIsUndoneByTheReader) {
  std::vector<std::uint8_t> bytes(300);
  // The product wraps at 256 (i = 37 gives 259, stored as 3). As 7 is odd, the first 256 bytes
  // hold each byte value once.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  std::vector<std::uint8_t> copy = bytes;
  Win_Face_ScrambleBytes(copy.data(), 308, copy.size());
  // Without this check, a pair of functions that do nothing would pass the round trip as well.
  EXPECT_NE(copy, bytes);
  Win_Face_UnscrambleBytes(copy.data(), 308, copy.size());
  EXPECT_EQ(copy, bytes);
}

TEST_F(Portraits, AWrittenPortraitIsReadBackAndNoTemporaryFileStays) {
  const std::vector<std::uint16_t> picture = FacePicture(3);
  ASSERT_EQ(Win_Face_WriteCustomPortraitFile(picture.data(), 7, 0x55, 1001), 1);
  EXPECT_EQ(FaceFiles().size(), 1u);
  for (const std::string& f : FaceFiles()) EXPECT_EQ(f.substr(f.size() - 4), ".fac") << f;
  std::ifstream in(FacPath(7, 1001, 0x55), std::ios::binary);
  std::string head(8, '\0');
  in.read(head.data(), 8);
  // The header is the four letters followed by the width at byte 4 and the height at byte 6.
  EXPECT_EQ(head.substr(0, 4), "QVNH");
  EXPECT_EQ(static_cast<std::uint8_t>(head[4]), 50);
  EXPECT_EQ(static_cast<std::uint8_t>(head[6]), 60);
  // The buffer starts as 0xFFFF so that pixels the reader leaves alone do not pass: full red is
  // close to the ramp in the last four columns only, 240 pixels out of 3000.
  std::vector<std::uint16_t> back(kPortraitBytes / 2, 0xFFFF);
  char base[kPlatMaxPath];
  Win_Face_CustomPortraitPath(7, 1001, 0x55, base, sizeof base);
  ASSERT_EQ(Win_Face_ReadCustomPortrait((std::string(base) + ".fac").c_str(), back.data(), 50, 60), 1);
  int close = 0;
  // JPEG loses detail, so only the five red bits are compared, with a difference of up to 2
  // allowed. More than 2850 of the 3000 pixels, 95 percent, have to match.
  for (std::size_t i = 0; i < back.size(); ++i) close += std::abs((back[i] >> 11) - (picture[i] >> 11)) <= 2 ? 1 : 0;
  EXPECT_GT(close, 2850) << "a JPEG at quality 92 keeps the picture's 3000 pixels";
}

TEST_F(Portraits, DamagedCacheFilesAreMissingAndTheServerIsAskedOnce) {
  const auto record = FaceRecord(1001, 1, 1, 0x55);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string wrongSize(8, '\0');
  std::memcpy(wrongSize.data(), "QVNH\x28\x00\x3c\x00", 8);
  const std::vector<std::uint8_t> good = Win_Face_EncodeFacBytes(FacePicture(1).data());
  ASSERT_GT(good.size(), 8u);
  std::string fortyWide(good.begin(), good.end());
  // Only the width in the header changes; the picture data behind it is still 50 wide, so the
  // header alone must be enough to refuse the file.
  fortyWide[4] = 40;
  // The header survives the cut, so this file passes the header check and has to fail in its
  // picture data.
  std::string truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  // The length 8 is given because the literal contains zero bytes; without it the string would end
  // after the first five.
  const Case cases[] = {{"missing", ""},
                        {"eight bytes", std::string("QVNH\x32\x00\x3c\x00", 8)},
                        {"40x60 header", fortyWide},
                        {"foreign magic", "JFIF" + std::string(good.begin() + 4, good.end())},
                        {"truncated", truncated}};
  for (const Case& c : cases) {
    // Each case starts with a new table, an empty send list and no Face folder, so neither a
    // waiting slot nor a file of the case before can change the result.
    Win_Face_InitPortraitSlots();
    g_faceSent.clear();
    std::filesystem::remove_all(dir_.path() / "Face");
    if (!c.bytes.empty() || std::string(c.name) != "missing") {
      // An output stream does not create folders, so the server's folder has to be there first.
      std::filesystem::create_directories(FacPath(3, 1001, 0x55).parent_path());
      // The stream is a temporary and closes at the end of this statement, so the bytes are on
      // disk before the portrait is asked for.
      std::ofstream(FacPath(3, 1001, 0x55), std::ios::binary) << c.bytes;
    }
    PortraitSlot* slot = Win_Face_GetPortraitShape(3, record.data());
    PortraitView v;
    ASSERT_TRUE(Win_Face_ViewSlot(slot, &v)) << c.name;
    EXPECT_FALSE(v.hasImage) << c.name;
    EXPECT_TRUE(v.waiting) << c.name;
    ASSERT_EQ(g_faceSent.size(), 1u) << c.name;
    EXPECT_EQ(g_faceSent[0].code, kMsgGetFace);
    // The request carries only the character id, low byte first: 0x03E9 is 1001.
    EXPECT_EQ(g_faceSent[0].bytes, (std::vector<std::uint8_t>{0xE9, 0x03, 0, 0})) << c.name;
  }
}

TEST_F(Portraits, TheAnswerFillsTheWaitingSlotAndTheNextRunReadsTheCache) {
  const auto record = FaceRecord(1001, 1, 1, 0x55);
  PortraitSlot* slot = Win_Face_GetPortraitShape(3, record.data());
  ASSERT_EQ(g_faceSent.size(), 1u);
  const std::vector<std::uint16_t> picture = FacePicture(9);
  // What the 2041 handler does with the answer.
  Win_Face_WriteCustomPortrait(picture.data(), 3, 0x55, 1001);
  // With 0 as its first argument the search finds a slot that waits for its picture and also ends
  // the waiting, so the result has to be kept: a second search finds nothing.
  PortraitSlot* waiting = Win_Face_FindPortraitSlot(0, 1001);
  EXPECT_EQ(waiting, slot);
  EXPECT_EQ(Win_Face_FindPortraitSlot(0, 1001), nullptr) << "the waiting flag went with the first find";
  Win_Face_SetPortraitImage(waiting, picture.data());
  ASSERT_NE(Win_Face_SlotPixels(slot), nullptr);
  // The slot holds the very pixels of the answer, so they compare exactly; only a picture read
  // back from the file has gone through JPEG.
  EXPECT_EQ(std::memcmp(Win_Face_SlotPixels(slot), picture.data(), kPortraitBytes), 0);
  // A new run: the table is new, the file is there.
  Win_Face_InitPortraitSlots();
  g_faceSent.clear();
  PortraitSlot* again = Win_Face_GetPortraitShape(3, record.data());
  // No request goes out because the file written above is found under the same server, id and
  // stamp.
  EXPECT_TRUE(g_faceSent.empty());
  PortraitView v;
  ASSERT_TRUE(Win_Face_ViewSlot(again, &v));
  EXPECT_TRUE(v.hasImage);
}

TEST_F(Portraits, AStampOfZeroNeverTouchesTheDiskAndStoringSweepsOnlyThatCharactersFiles) {
  const auto plain = FaceRecord(1001, 2, 1, 0);
  Win_Face_GetPortraitShape(3, plain.data());
  EXPECT_TRUE(g_faceSent.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "Face" / "03")) << FaceFiles().size();
  const std::vector<std::uint16_t> picture = FacePicture(2);
  // Character 1001 gets two old files and character 1003 one with the same stamp 0x10, so the
  // sweep must go by the id and not by the stamp.
  ASSERT_EQ(Win_Face_WriteCustomPortraitFile(picture.data(), 3, 0x10, 1001), 1);
  ASSERT_EQ(Win_Face_WriteCustomPortraitFile(picture.data(), 3, 0x11, 1001), 1);
  ASSERT_EQ(Win_Face_WriteCustomPortraitFile(picture.data(), 3, 0x10, 1003), 1);
  auto record = FaceRecord(1001, 2, 1, 0x10);
  // Storing writes the file for stamp 0x20, puts that stamp into the record at byte 110 and
  // removes the character's other files. Stamp 0x11 goes too, although the record named only 0x10.
  Win_Face_StoreCustomPortrait(picture.data(), 3, 0x20, record.data());
  std::uint32_t stamp = 0;
  std::memcpy(&stamp, record.data() + 110, 4);
  EXPECT_EQ(stamp, 0x20u);
  EXPECT_TRUE(std::filesystem::exists(FacPath(3, 1001, 0x20)));
  EXPECT_FALSE(std::filesystem::exists(FacPath(3, 1001, 0x10)));
  EXPECT_FALSE(std::filesystem::exists(FacPath(3, 1001, 0x11)));
  EXPECT_TRUE(std::filesystem::exists(FacPath(3, 1003, 0x10))) << "another character's file stays";
}

TEST_F(Portraits, AWriteThatCannotFinishLeavesNeitherFile) {
  // The final name is taken by a folder: the rename fails.
  std::filesystem::create_directories(FacPath(3, 1001, 0x30));
  EXPECT_EQ(Win_Face_WriteCustomPortraitFile(FacePicture(1).data(), 3, 0x30, 1001), 0);
  // The picture is first written under a .fat name, which must be gone after the failed rename.
  // The folder that blocks the final name is not in this list, as FaceFiles gives regular files
  // only.
  for (const std::string& f : FaceFiles()) EXPECT_EQ(f.find(".fat"), std::string::npos) << f;
}

TEST_F(Portraits, PickedPicturesThatCannotBeReadYieldNothing) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string hugeTga(18, '\0');
  // A bare header of an uncompressed picture with 16 bits a pixel and no pixels behind it. At
  // 65535 by 65535 the data would take 8,589,672,450 bytes, more than a 32-bit size can hold.
  hugeTga[2] = 2;
  hugeTga[12] = hugeTga[13] = '\xff';  // 65535 wide
  hugeTga[14] = hugeTga[15] = '\xff';
  hugeTga[16] = 16;
  const Case cases[] = {{"huge.tga", hugeTga}, {"cut.jpg", "\xff\xd8\xff\xe0\x00\x10JFIF"}, {"false.bmp", "BMxx"}};
  for (const Case& c : cases) {
    const auto p = dir_.Write(c.name, c.bytes);
    // The size starts at -1, so the 0 expected below shows that the loader resets the width itself
    // when it fails.
    std::int32_t w = -1, h = -1;
    EXPECT_EQ(Win_Face_LoadImageFile(p.string().c_str(), &w, &h), nullptr) << c.name;
    EXPECT_EQ(w, 0) << c.name;
  }
}

}  // namespace

namespace {

// The start-up's portrait step registers the service that draws the portrait on the world's name
// plates: the hovered player's plate then holds a slot of that player's face.
TEST_F(Portraits, TheStartUpStepGivesTheNamePlatesTheirPortrait) {
  // SetUp has already run the portrait step once, so the hook is cleared here; otherwise the check
  // below would pass without the call that follows.
  World_SetPlatePortraitHook(nullptr);
  Win_Face_InitPortraitSlots();  // the boot's portrait step
  const PlatePortraitFn hook = World_GetPlatePortraitHook();
  ASSERT_NE(hook, nullptr);
  WorldCharacter r{};
  r.id = 5000;
  std::memcpy(r.name, "Zed", 3);
  hook(r.id, &r, 10, 20, 379);
  // With 1 as its first argument the search goes by the id and does not need a waiting slot.
  EXPECT_NE(Win_Face_FindPortraitSlot(1, 5000), nullptr);
}

}  // namespace
