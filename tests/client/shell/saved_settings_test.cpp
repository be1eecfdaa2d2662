/*
 * Checks how settings, the played-music record and save games travel between live state and files.
 * The files hold tagged chunks with an unpacked length, a packed length and a packed body, and a
 * settings file puts a version number before its chunk. Tests set live values, save, reset the
 * live state and load again, so that what is read back can only come from the file. Others write
 * damaged bytes by hand, or cut writes short, and expect defaults or the previous file. The
 * settings are global and the paths hang on the current folder, so the fixture moves into a
 * temporary folder and resets both ways.
 */
#include "client/shell/saved_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client/shell/main_window.h"
#include "client/world/played_music.h"
#include "client/world/world_rules.h"
#include "engine/objects/object_defs.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/packed_block.h"
#include "engine/sound/sound.h"
#include "tests/support/test_env.h"

namespace {

// Four bytes, lowest first, as the files store numbers: 411 is 0x19B and gives 9B 01 00 00.
std::string U32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// A chunk as a file holds it; `claimedLength` lets a test lie about the unpacked length.
std::string Chunk(std::uint32_t tag, const void* data, std::uint32_t length,
                  std::uint32_t claimedLength) {
  // Packing may make short data longer, so the buffer has twice the length and 64 bytes more; 411
  // bytes get 886.
  std::vector<unsigned char> packed(length * 2 + 64);
  std::uint32_t n = Data_Pack(packed.data(), data, length, static_cast<std::uint32_t>(packed.size()));
  // The header takes 12 bytes: tag, unpacked length, packed length. The packed length is always
  // the true one; only the unpacked length can be falsified.
  return U32(tag) + U32(claimedLength) + U32(n) +
         std::string(reinterpret_cast<const char*>(packed.data()), n);
}

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class SavedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(tmp_.path());
    Plat_InitDirectories();
    Cfg_ResetForTests();
  }
  void TearDown() override {
    // The folder is left before tmp_ is destroyed, which happens after TearDown.
    std::filesystem::current_path(old_);
    Plat_InitDirectories();
    Cfg_ResetForTests();
  }
  std::filesystem::path Cfg() const { return tmp_.path() / "SAVES" / "QRVO.CFG"; }
  void WriteCfg(const std::string& bytes) { tmp_.Write("SAVES/QRVO.CFG", bytes); }
  // A record whose volumes, server, account, resolution and window mode all differ from the
  // defaults, so a test can tell whether it was loaded.
  static SavedSettings Record() {
    SavedSettings r;
    // Zeroed as raw bytes, so that fields not set below have a known content when the record is
    // packed or compared.
    std::memset(&r, 0, sizeof r);
    r.version = 100;
    r.effectVolume = 11;
    r.musicVolume = 22;
    r.masterVolume = 33;
    r.lastServer = 4;
    std::strcpy(r.lastAccount, "player");
    r.resolutionIndex = 3;
    r.windowMode = 2;
    r.quickToggle = 1;
    r.mapZoom = 2.5f;
    std::strcpy(r.announcements[1].text, "hello");
    return r;
  }
  // The live values after a load that found no usable file. Every damaged file must end here in
  // full, with no field taken over from it.
  void ExpectDefaults() {
    EXPECT_EQ(Snd_GetEffectVolume(), 250);
    EXPECT_EQ(Snd_GetMusicVolume(), 250);
    EXPECT_EQ(Snd_GetMasterVolume(), 130);
    EXPECT_EQ(Cfg_GetLastServer(), -1);
    EXPECT_STREQ(Cfg_GetLastAccount(), "");
    EXPECT_EQ(Cfg_GetResolutionIndex(), 0);
    EXPECT_EQ(Cfg_GetWindowMode(), 0);
    EXPECT_EQ(Cfg_GetMapZoom(), 1.0f);
    EXPECT_EQ(App_GetOptionBits(), 7u);
  }

  qvtest::TempDir tmp_;
  std::filesystem::path old_;
};

TEST_F(SavedSettingsTest, SaveThenLoadGivesTheSameLiveValues) {
  Cfg_LoadSettings();
  Snd_SetEffectVolume(40);
  Snd_SetMusicVolume(50);
  Snd_SetMasterVolume(60);
  Cfg_SetLastAccount("an_account_name_longer_than_twenty");
  Cfg_SetLastServer(7);
  Cfg_SetResolutionIndex(5);
  Cfg_SetWindowMode(1);
  Cfg_SetMapZoom(0.75f);
  App_SetQuickToggle(3);
  Cfg_SetAnnouncementSlot("notice text");
  Cfg_SaveSettings();
  ASSERT_TRUE(std::filesystem::exists(Cfg()));
  std::string file = Bytes(Cfg());
  // The body starts at byte 16: 4 bytes of version and 12 of chunk header come before it.
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(file.substr(0, 8), U32(100) + "CFG ");
  EXPECT_EQ(file.substr(8, 4), U32(411));
  // The record file has no version number in front; its chunk starts at byte 0.
  EXPECT_EQ(Bytes(tmp_.path() / "SAVES" / "QRVOREC.CFG").substr(0, 8), "REC " + U32(2132));

  Cfg_ResetForTests();
  Cfg_LoadSettings();
  EXPECT_EQ(Snd_GetEffectVolume(), 40);
  EXPECT_EQ(Snd_GetMusicVolume(), 50);
  EXPECT_EQ(Snd_GetMasterVolume(), 60);
  EXPECT_STREQ(Cfg_GetLastAccount(), "an_account_name_long");  // cut to 20 bytes
  EXPECT_EQ(Cfg_GetLastServer(), 7);
  EXPECT_EQ(Cfg_GetResolutionIndex(), 5);
  EXPECT_EQ(Cfg_GetWindowMode(), 1);
  EXPECT_EQ(Cfg_GetMapZoom(), 0.75f);
  // The toggle was set to 3 above and comes back as 1.
  EXPECT_EQ(App_GetQuickToggle(), 1);
  EXPECT_STREQ(Cfg_GetAnnouncementSlot()->text, "notice text");
}

TEST_F(SavedSettingsTest, MissingFileGivesDefaults) {
  Cfg_LoadSettings();
  ExpectDefaults();
}

TEST_F(SavedSettingsTest, DamagedFilesGiveDefaults) {
  SavedSettings r = Record();
  std::string good = Chunk(kCfgTagSettings, &r, sizeof r, sizeof r);
  SavedSettings wrongInner = r;
  wrongInner.version = 99;
  // Each case spoils one thing in an otherwise plausible file. "truncated header" keeps the tag
  // and two bytes of the first length, "truncated body" lacks the last five bytes its packed
  // length promises, and "inner version" is a sound chunk whose record says 99 although the file's
  // own version is 100.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"version 101", U32(101) + good},
      {"version only", U32(100)},
      {"truncated header", U32(100) + good.substr(0, 6)},
      {"truncated body", U32(100) + good.substr(0, good.size() - 5)},
      {"other tag", U32(100) + "REC " + good.substr(4)},
      {"claims more than the record", U32(100) + Chunk(kCfgTagSettings, &r, sizeof r, 4000)},
      {"claims less than it holds", U32(100) + Chunk(kCfgTagSettings, &r, sizeof r, 100)},
      {"huge lengths", U32(100) + "CFG " + U32(0xFFFFFFFF) + U32(0xFFFFFFF0) + "xx"},
      {"garbage body", U32(100) + "CFG " + U32(411) + U32(20) + std::string(20, '\x55')},
      {"inner version", U32(100) + Chunk(kCfgTagSettings, &wrongInner, sizeof r, sizeof r)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset, values from an earlier case could stay live and blur which file caused a
    // failure.
    Cfg_ResetForTests();
    WriteCfg(c.bytes);
    Cfg_LoadSettings();
    ExpectDefaults();
  }
  // The well-formed file is taken, which shows the cases above fail for their own reason.
  Cfg_ResetForTests();
  WriteCfg(U32(100) + good);
  Cfg_LoadSettings();
  EXPECT_EQ(Snd_GetEffectVolume(), 11);
  EXPECT_EQ(Cfg_GetLastServer(), 4);
  EXPECT_STREQ(Cfg_GetLastAccount(), "player");
  EXPECT_EQ(Cfg_GetResolutionIndex(), 3);
  EXPECT_EQ(Cfg_GetWindowMode(), 2);
}

TEST_F(SavedSettingsTest, OutOfRangeBytesLoadAsZero) {
  SavedSettings r = Record();
  r.windowMode = 16;
  r.resolutionIndex = 200;
  r.quickToggle = 2;
  // The reader must end the name itself; the length of 20 checked below shows where it stops.
  std::memset(r.lastAccount, 'A', sizeof r.lastAccount);  // no terminator
  WriteCfg(U32(100) + Chunk(kCfgTagSettings, &r, sizeof r, sizeof r));
  Cfg_LoadSettings();
  EXPECT_EQ(Cfg_GetWindowMode(), 0);
  EXPECT_EQ(Cfg_GetResolutionIndex(), 0);
  EXPECT_EQ(App_GetQuickToggle(), 0);
  EXPECT_EQ(std::strlen(Cfg_GetLastAccount()), 20u);
}

TEST_F(SavedSettingsTest, ReadingAnotherTagLeavesThePositionAndTheErrorFlag) {
  SavedSettings r = Record();
  tmp_.Write("c.bin", Chunk(kCfgTagSettings, &r, sizeof r, sizeof r));
  PlatHandle f = Plat_CreateFile((tmp_.str() + "/c.bin").c_str(), 0);
  ASSERT_NE(f, kPlatInvalidHandle);
  Cfg_ClearChunkError();
  SavedSettings out{};
  // Another tag is no error: the call returns 0 and the position goes back to the chunk's start,
  // so a caller can try the next tag on the same chunk.
  EXPECT_EQ(Cfg_ReadChunk(f, &out, sizeof out, nullptr, 0, kCfgTagObject), 0);
  EXPECT_EQ(Cfg_GetChunkError(), 0);
  // A move by 0 from the current position returns that position.
  EXPECT_EQ(Plat_SeekFile(f, 0, 1), 0u);
  // Too small a buffer is an error.
  char small[10];
  EXPECT_EQ(Cfg_ReadChunk(f, small, sizeof small, nullptr, 0, kCfgTagSettings), 0);
  EXPECT_EQ(Cfg_GetChunkError(), 1);
  // Back to the start, as the failed read need not have restored the position.
  Plat_SeekFile(f, 0, 0);
  std::uint32_t n = 0;
  // The block is allocated for the caller, who frees it with Plat_Free; n receives the unpacked
  // length.
  void* p = Cfg_ReadChunkAlloc(f, nullptr, 0, kCfgTagSettings, &n);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(n, sizeof r);
  EXPECT_EQ(std::memcmp(p, &r, sizeof r), 0);
  Plat_Free(p);
  Plat_CloseFile(f);
}

TEST_F(SavedSettingsTest, SaveFileNames) {
  char path[kPlatMaxPath];
  // Blanks around the name are dropped and ".SAV" is added. The result is 0 because no such file
  // exists, yet the path is still filled in.
  EXPECT_EQ(Cfg_SaveFileName("  game1 ", 0, path, sizeof path), 0);
  EXPECT_NE(std::string(path).find("SAVES\\game1.SAV"), std::string::npos) << path;
  // An extension already there is recognised in either case and not doubled.
  EXPECT_EQ(Cfg_SaveFileName("b.sav", 0, path, sizeof path), 0);
  EXPECT_NE(std::string(path).find("SAVES\\b.sav"), std::string::npos) << path;
  EXPECT_EQ(std::string(path).find(".sav.SAV"), std::string::npos);
  tmp_.Write("SAVES/c.SAV", "x");
  EXPECT_EQ(Cfg_SaveFileName("c", 0), 1);
  // With 1 as the second argument the file found is also deleted, so the same question afterwards
  // gives 0.
  EXPECT_EQ(Cfg_SaveFileName("c", 1), 1);
  EXPECT_EQ(Cfg_SaveFileName("c", 0), 0);
}

// A name that reaches outside SAVES is refused: nothing outside the folder is found or deleted.
TEST_F(SavedSettingsTest, SaveFileNamesStayInsideTheFolder) {
  // Both files really exist, so a name that got through would find or delete one of them.
  tmp_.Write("victim.SAV", "x");
  tmp_.Write("SAVES/sub/inner.SAV", "x");
  // Both slashes and a drive letter are tried, with and without blanks and extension. In the last
  // name 0xB3 is a Big5 lead byte, but "/" is no valid trail byte and so cannot be hidden as part
  // of a character.
  for (const char* name : {"..\\victim", "../victim", " ..\\victim.SAV ", "sub\\..\\..\\victim", "sub\\inner",
                           "sub/inner", "C:victim", "\xB3/..\\victim"}) {
    SCOPED_TRACE(name);
    // Filled beforehand, so the empty string below shows that a refusal clears the caller's
    // buffer.
    char path[kPlatMaxPath] = "unchanged";
    EXPECT_EQ(Cfg_SaveFileName(name, 0, path, sizeof path), 0);
    EXPECT_STREQ(path, "");
    EXPECT_EQ(Cfg_SaveFileName(name, 1), 0);
  }
  EXPECT_TRUE(std::filesystem::exists(tmp_.path() / "victim.SAV"));
  EXPECT_TRUE(std::filesystem::exists(tmp_.path() / "SAVES" / "sub" / "inner.SAV"));
  // A "\\" that is the second byte of a Big5 character is part of the name.
  tmp_.Write("SAVES/\xB3\\.SAV", "x");
  EXPECT_EQ(Cfg_SaveFileName("\xB3\\", 0), 1);
  EXPECT_EQ(Cfg_SaveFileName("\xB3\\", 1), 1);
  EXPECT_EQ(Cfg_SaveFileName("\xB3\\", 0), 0);
}

// The record as the file holds it, field by field, against bytes written out by hand.
TEST_F(SavedSettingsTest, RecordFieldsSitAtTheirOffsets) {
  Cfg_LoadSettings();
  Snd_SetEffectVolume(0x11);
  Snd_SetMusicVolume(0x22);
  Snd_SetMasterVolume(0x33);
  // Two different bytes, so a swapped byte order would show: the file holds 02 01 00 00.
  Cfg_SetLastServer(0x0102);
  Cfg_SetLastAccount("acct");
  Cfg_SetAnnouncementSlot("note");
  App_SetQuickToggle(1);
  Cfg_SetResolutionIndex(9);
  Cfg_SetWindowMode(2);
  Cfg_SetMapZoom(0.5f);  // 0x3F000000
  App_SetLightOption(5);
  Cfg_SaveSettings();

  std::string file = Bytes(Cfg());
  ASSERT_GE(file.size(), 16u);
  std::vector<unsigned char> rec(411);
  // Unpacks what follows the 16 bytes of version and chunk header.
  ASSERT_EQ(Data_Unpack(rec.data(), file.data() + 16, static_cast<std::uint32_t>(file.size() - 16),
                        static_cast<std::uint32_t>(rec.size())),
            411u);
  std::vector<unsigned char> want(411, 0);
  // Writes byte by byte, since offsets such as 391 are not multiples of four.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) want[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  put(0, 100);
  put(4, 0x11);
  put(8, 0x22);
  put(12, 0x33);
  // This test does not set the view zoom, so the expected value is taken from the live settings.
  put(16, static_cast<std::uint32_t>(Cfg_GetLiveSettings()->viewZoom));
  put(20, 1);
  put(24, 1);
  put(28, 5);
  put(36, 1);
  put(40, 1);
  put(44, 0x0102);
  std::memcpy(&want[85], "acct", 4);
  std::memcpy(&want[114], "note", 4);
  want[387] = 1;
  want[389] = 9;
  want[390] = 2;
  put(391, 0x3F000000);
  // Compares all 411 bytes, so a byte not put above must be zero in the file; a field moved or
  // newly filled fails here.
  EXPECT_EQ(rec, want);
  EXPECT_EQ(file.substr(0, 12), U32(100) + "CFG " + U32(411));
}

// The damage-number option starts at "every number" and comes back from the file as saved.
TEST_F(SavedSettingsTest, DamageNumberOptionComesBackFromTheFile) {
  Cfg_LoadSettings();
  EXPECT_EQ(Cfg_GetDamageNumberOption(), 0);
  // Ends with 0, so that going back from 2 to the default is tested as a saved value too.
  for (const std::int32_t option : {1, 2, 0}) {
    Cfg_SetDamageNumberOption(option);
    Cfg_SaveSettings();
    Cfg_ResetForTests();
    Cfg_LoadSettings();
    EXPECT_EQ(Cfg_GetDamageNumberOption(), option);
    SavedSettings r;
    std::memset(&r, 0, sizeof r);
    // The byte at 399 of the record is the option.
    const std::string file = Bytes(Cfg());
    ASSERT_GT(file.size(), 16u);
    std::vector<unsigned char> out(sizeof r + 64);
    const std::uint32_t n = Data_Unpack(out.data(), reinterpret_cast<const unsigned char*>(file.data()) + 16,
                                        static_cast<std::uint32_t>(file.size() - 16), static_cast<std::uint32_t>(out.size()));
    ASSERT_EQ(n, sizeof r);
    EXPECT_EQ(static_cast<int>(out[399]), option);
  }
}

// A save cut off after any number of bytes (a full disk, a killed run) leaves the previous
// files as they were; the whole save puts the new ones in place.
// The notice mode and the played-music record are the world's; the settings files carry them
// across runs.
TEST_F(SavedSettingsTest, NoticeModeAndPlayedMusicComeBackFromTheFiles) {
  Cfg_LoadSettings();
  Hud_SetNoticeMode(1);
  Win_Util_SetRecordFlag(5, 0);
  // Flag 33 lies past the first 32, so a record that kept only one 32-bit word would lose it.
  Win_Util_SetRecordFlag(33, 0);
  Cfg_SaveSettings();
  Cfg_ResetForTests();
  // Both must be gone after the reset, or the checks after the load would prove nothing.
  ASSERT_EQ(Hud_GetNoticeMode(), 0);
  ASSERT_EQ(Win_Util_TestRecordFlag(5), 0);
  Cfg_LoadSettings();
  EXPECT_EQ(Hud_GetNoticeMode(), 1);
  EXPECT_EQ(Win_Util_TestRecordFlag(5), 1);
  EXPECT_EQ(Win_Util_TestRecordFlag(33), 1);
  EXPECT_EQ(Win_Util_TestRecordFlag(6), 0);
}

// The write limit runs through both files, settings first and record second. With n below the
// settings file's size that file fails; from there on the settings are complete and the record
// file is the one cut off.
TEST_F(SavedSettingsTest, SaveCutOffAfterAnyByteKeepsThePreviousFiles) {
  Cfg_LoadSettings();
  Snd_SetEffectVolume(40);
  Cfg_SetLastServer(3);
  Cfg_SaveSettings();
  const std::string oldCfg = Bytes(Cfg());
  const std::string oldRec = Bytes(tmp_.path() / "SAVES" / "QRVOREC.CFG");
  const std::size_t total = oldCfg.size() + oldRec.size();
  ASSERT_GT(total, 40u);

  for (std::size_t n = 0; n < total; ++n) {
    SCOPED_TRACE(n);
    // Set again on each pass, because a pass that reloads brings back the old 40 and 3.
    Snd_SetEffectVolume(90);
    Cfg_SetLastServer(8);
    // Changes the record as well, so a new record file put in place by mistake would differ from
    // the old one.
    Win_Util_SetRecordFlag(7, 0);
    Cfg_FailWritesAfterForTests(static_cast<std::int64_t>(n));
    Cfg_SaveSettings();
    // Lifts the limit, so it cannot touch later writes.
    Cfg_FailWritesAfterForTests(-1);
    EXPECT_EQ(Cfg_GetChunkError(), 1);
    // Each file is either the old one or the whole new one, never a torn one.
    std::string cfg = Bytes(Cfg());
    std::string rec = Bytes(tmp_.path() / "SAVES" / "QRVOREC.CFG");
    EXPECT_EQ(cfg, n < oldCfg.size() ? oldCfg : cfg);
    EXPECT_EQ(rec, oldRec);
    // New bytes go to a ".new" file first, and a failed save must not leave it behind.
    EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "SAVES" / "QRVO.CFG.new"));
    EXPECT_FALSE(std::filesystem::exists(tmp_.path() / "SAVES" / "QRVOREC.CFG.new"));
    if (n < oldCfg.size()) {
      Cfg_ResetForTests();
      Cfg_LoadSettings();
      EXPECT_EQ(Snd_GetEffectVolume(), 40);
      EXPECT_EQ(Cfg_GetLastServer(), 3);
    }
    // The error flag stays up until cleared, so without this the next pass could see the error of
    // this one.
    Cfg_ClearChunkError();
  }
  // The cuts past the settings file put the new one in place (the flag record file failed).
  Cfg_ResetForTests();
  Cfg_LoadSettings();
  EXPECT_EQ(Cfg_GetLastServer(), 8);
  // Left-over halves of a killed run are ignored and replaced by the next save.
  tmp_.Write("SAVES/QRVO.CFG.new", "torn");
  Cfg_ResetForTests();
  Cfg_LoadSettings();
  EXPECT_EQ(Cfg_GetLastServer(), 8);
  Cfg_SetLastServer(5);
  Cfg_SaveSettings();
  EXPECT_EQ(Cfg_GetChunkError(), 0);
  Cfg_ResetForTests();
  Cfg_LoadSettings();
  EXPECT_EQ(Cfg_GetLastServer(), 5);
}

TEST_F(SavedSettingsTest, LightOptionIsTheSavedOptionBits) {
  Cfg_LoadSettings();
  EXPECT_EQ(App_GetLightOption(), 7u);
  // The light option and the option bits are one value under two names: 2 set through one is read
  // through the other.
  App_SetLightOption(2);
  EXPECT_EQ(App_GetOptionBits(), 2u);
  Cfg_SaveSettings();
  Cfg_ResetForTests();
  Cfg_LoadSettings();
  EXPECT_EQ(App_GetLightOption(), 2u);
}

TEST_F(SavedSettingsTest, ChunkLengthsPastTheBoundAreRefusedBeforeAllocating) {
  // The header is complete and the 16 packed bytes it announces are there, so the file is not
  // merely cut short; the claimed unpacked length is one past the bound.
  tmp_.Write("c.bin", "SCRT" + U32(kCfgMaxChunk + 1) + U32(16) + std::string(16, 'x'));
  PlatHandle f = Plat_CreateFile((tmp_.str() + "/c.bin").c_str(), 0);
  ASSERT_NE(f, kPlatInvalidHandle);
  Cfg_ClearChunkError();
  EXPECT_EQ(Cfg_ReadChunkAlloc(f, nullptr, 0, kCfgTagScript, nullptr), nullptr);
  EXPECT_EQ(Cfg_GetChunkError(), 1);
  Plat_CloseFile(f);
}

// Adds an object pool of 64 slots, for save games that hold scene objects.
class SaveFileTest : public SavedSettingsTest {
 protected:
  // Counts the calls made with -3, the value passed when an object has been read from a save file,
  // and ignores other calls.
  static void Counted(SceneObject* o, std::int32_t flags) {
    if (flags == -3) o->data[14] += 1;
  }
  void SetUp() override {
    SavedSettingsTest::SetUp();
    // Static, so the table outlives SetUp; an object's processCode is the index into it, and 0 has
    // no function.
    static const ObjectProcessFn table[] = {nullptr, &Counted};
    ASSERT_EQ(Obj_InitPool(64, table, 2), 1);
    Obj_NewDefinition(0, 0)->plane = 5;
    Obj_CommitBaseDefinitions();
  }
  void TearDown() override {
    // The pool goes before the base class leaves the folder and resets the settings.
    Obj_FreePool();
    SavedSettingsTest::TearDown();
  }
  std::string Path() const { return tmp_.str() + "/SAVES/game1.SAV"; }
};

TEST_F(SaveFileTest, ObjectsRoundTripWithLinksByPoolSlot) {
  std::filesystem::create_directories(tmp_.path() / "SAVES");
  SceneObject* a = Obj_Create(10, 20, 0, 0);
  SceneObject* b = Obj_Create(30, 40, 0, 0);
  ASSERT_TRUE(a && b);
  a->processCode = 1;
  a->data[3] = 1234;
  a->next = b;
  b->prev = a;
  std::strcpy(a->name, "first");
  // Pointers mean nothing after the reset, so the slots are noted now to find the same objects
  // after loading.
  const std::int32_t slotA = Obj_GetSlotIndex(a), slotB = Obj_GetSlotIndex(b);

  ASSERT_EQ(Cfg_BeginSaveFile(Path().c_str()), 1);
  EXPECT_EQ(Cfg_WriteScriptChunk("abc", 3), 1);
  EXPECT_EQ(Cfg_WriteObjectChunk(a), 1);
  EXPECT_EQ(Cfg_WriteObjectChunk(b), 1);
  ASSERT_EQ(Cfg_CommitSaveFile(), 1);
  std::string file = Bytes(Path());
  EXPECT_EQ(file.substr(0, 8), "SCRT" + U32(3));
  // The commit adds this end mark after the last chunk.
  EXPECT_EQ(file.substr(file.size() - 4), "EDNS");

  // Empties the pool, so that the objects checked below can only come from the file.
  Obj_ResetPool();
  ASSERT_EQ(Cfg_OpenSaveFile(Path().c_str()), 1);
  std::uint32_t n = 0;
  // The invalid handle stands for the save file opened just before.
  void* script = Cfg_ReadChunkAlloc(kPlatInvalidHandle, nullptr, 0, kCfgTagScript, &n);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(script), n), "abc");
  Plat_Free(script);
  // The first object links to the second, which is not yet read; the link still has to point at it
  // once both are loaded.
  EXPECT_EQ(Cfg_ReadObjectChunk(), 1);
  EXPECT_EQ(Cfg_ReadObjectChunk(), 1);
  SceneObject* ra = Obj_GetSlot(slotA);
  SceneObject* rb = Obj_GetSlot(slotB);
  EXPECT_EQ(ra->x, 10);
  EXPECT_EQ(ra->data[3], 1234);
  EXPECT_EQ(ra->data[14], 1);  // process function called with -3
  EXPECT_STREQ(ra->name, "first");
  EXPECT_EQ(ra->next, rb);
  EXPECT_EQ(rb->prev, ra);
  EXPECT_EQ(rb->y, 40);
  // At the end mark the result is -1, where an object read gives 1.
  EXPECT_EQ(Cfg_ReadObjectChunk(), -1);
  Cfg_CloseSaveFile();
}

TEST_F(SaveFileTest, FailedSaveKeepsTheOldFileAndTextIsAppended) {
  std::filesystem::create_directories(tmp_.path() / "SAVES");
  ASSERT_EQ(Cfg_BeginSaveFile(Path().c_str()), 1);
  EXPECT_EQ(Cfg_AppendText("ab", "cd"), 1);
  // A null part adds nothing, and the texts are written bare, without length or terminator: "ab",
  // "cd" and "e" give "abcde" before the end mark.
  EXPECT_EQ(Cfg_AppendText(nullptr, "e"), 1);
  ASSERT_EQ(Cfg_CommitSaveFile(), 1);
  EXPECT_EQ(Bytes(Path()), "abcdeEDNS");

  ASSERT_EQ(Cfg_BeginSaveFile(Path().c_str()), 1);
  // Three bytes may still be written, so the four of "xyzw" fail.
  Cfg_FailWritesAfterForTests(3);
  EXPECT_EQ(Cfg_AppendText("xyzw", nullptr), 0);
  Cfg_FailWritesAfterForTests(-1);
  // The limit is lifted by now, but the earlier failure is remembered and the commit refuses to
  // replace the old file.
  EXPECT_EQ(Cfg_CommitSaveFile(), 0);
  EXPECT_EQ(Bytes(Path()), "abcdeEDNS");
  EXPECT_FALSE(std::filesystem::exists(Path() + ".new"));
  EXPECT_EQ(Cfg_AppendText("x", nullptr), 0);  // no save file open
}

}  // namespace
