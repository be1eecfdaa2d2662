// Error catalogue, problem reports, text tables and developer commands, read from archives
// built at test time.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "client/shell/problem_reports.h"
#include "client/tables/text_tables.h"
#include "client/world/chat_requests.h"
#include "client/world/world_requests.h"
#include "engine/platform/byte_reader.h"
#include "tests/client/world/chat_support.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/dialog.h"
#include "engine/platform/os/text.h"
#include "engine/resource/file_layer.h"
#include "engine/resource/pak.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"

namespace {

namespace hl = os::headless;

// A developer command as the server sees it: 3045 read back by its type's fields, or 3107.
struct GmCommandRecord {
  // For an action message this is the 16-bit type at offset 4, and for a text command the 32-bit
  // value that opens the payload. isText tells the two apart.
  std::int32_t command;
  std::int32_t a, b, c, d;
  std::string text;
  bool isText;  // 3107 (command holds its value)
};
// Filled by RecordGm through the send hook. SetUp empties it, and GmCommandSlots empties it again
// before each typed command, so it holds one command's messages at a time.
std::vector<GmCommandRecord> g_gmSent;

// strnlen bounds the read at the field's width, so a name that fills its field without a
// terminating zero still reads back correctly.
std::string FieldText(const std::uint8_t* p, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size));
}

// Stands in for the server side of the send hook. A message with another code or length is not
// recorded, so a wrongly sized one shows up as a missing record in the size check of
// GmCommandSlots.
std::int32_t RecordGm(int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  // 205 bytes are the 4-byte value plus a text field of 201.
  if (code == chatwire::kTextCommand && length == 205) {
    g_gmSent.push_back({static_cast<std::int32_t>(LoadLe32(p)), 0, 0, 0, 0, FieldText(p + 4, 201), true});
  } else if (code == chatwire::kAction && length == static_cast<int>(kMsgActionBytes)) {
    // The type decides how the bytes from offset 21 on are read: as numbers, as a name, or as
    // both.
    const std::int32_t type = LoadLe16(p + 4);
    auto u32 = [&](int at) { return static_cast<std::int32_t>(LoadLe32(p + at)); };
    // Four numbers from offset 21 are the default reading. Types with a name there replace the
    // whole record below, because the same bytes would otherwise come out as meaningless numbers.
    GmCommandRecord r{type, u32(21), u32(25), u32(29), u32(33), "", false};
    switch (type) {
      // The number follows the 15-byte name directly: 21 + 15 = 36.
      case 2: r = {type, u32(36), 0, 0, 0, FieldText(p + 21, 15), false}; break;
      case 12: case 14: case 19: case 21: r = {type, 0, 0, 0, 0, FieldText(p + 21, 21), false}; break;
      case 17: case 18:
        // Here the name is followed by three 16-bit numbers at 36, 38 and 40, not by 32-bit ones.
        r = {type, LoadLe16(p + 36), LoadLe16(p + 38), LoadLe16(p + 40), 0, FieldText(p + 21, 15), false};
        break;
      // The order is reversed for these types: the number comes first at 21, and the name starts
      // after its 4 bytes at 25.
      case 29: case 30: r = {type, u32(21), 0, 0, 0, FieldText(p + 25, 15), false}; break;
      default: break;
    }
    g_gmSent.push_back(r);
  }
  return 1;
}

// Id 200 supplies the caption of the report boxes, 17 is a known id with an empty text, and 5
// carries the escapes. Tests also rely on 18 and 99 being absent.
const char* kCatalogue =
    "[error_message_chinese]\r\n"
    "err_msg = 200,Caption Two Hundred\r\n"
    "err_msg = 11,File missing\r\n"
    "err_msg = 12,Shape missing\r\n"
    "err_msg = 17,\r\n"
    "err_msg = 206,Object file\r\n"
    "err_msg = 209,No comma\r\n"
    "err_msg = 211,Twice\r\n"
    "err_msg = 5,a\\nb\\rc\\\\d\\q\r\n";

// Name 1 is the text given for unknown ids in the other sections too. Id 7 shows that only the
// first comma separates, 24299 holds the help lines divided by '#', and the repeated [name] block
// must be ignored.
const char* kTables =
    "[name]\r\n"
    "item = 1,Fallback\r\n"
    "item = 5,\r\n"
    "item = 7,a,b\r\n"
    "item = 24299,first#second#third\r\n"
    "[wave]\r\n"
    "item = 3,WAV\\HIT.WAV\r\n"
    "[music]\r\n"
    "item = 2,MUSIC\\TWO.OGG\r\n"
    "[movie]\r\n"
    "item = 4,MOVIE\\INTRO.MPG\r\n"
    "[name]\r\n"
    "item = 8,second block is not read\r\n";

class Texts : public ::testing::Test {
 protected:
  // Boxes, tables, chat and the mute switch are global, so each test starts by emptying what an
  // earlier one may have left. The catalogue is not cleared here; TearDown does that.
  void SetUp() override {
    hl::SetBoxEcho(false);
    hl::ClearBoxes();
    Text_MuteReports(0);
    Text_ResetTables();
    g_gmSent.clear();
    Msg_SetRequestSendHook(&RecordGm);
    Win_Chat_Reset();
  }
  // Runs before dir_ is destroyed, so the archives are closed while the directory that holds
  // data.pak still exists.
  void TearDown() override {
    Msg_SetRequestSendHook(nullptr);
    Pak_CloseAllArchives();
    Text_ClearErrorCatalogue();
    Text_MuteReports(0);
    Text_ResetTables();
  }
  // Each call writes the same data.pak, so a test that mounts repeatedly closes the archives in
  // between. A failed ASSERT here leaves only this helper, not the calling test.
  void Mount(const std::vector<paktool::Entry>& entries) {
    const std::string pak = (dir_.path() / "data.pak").string();
    ASSERT_EQ(paktool::BuildArchive(pak, entries, {}), "");
    ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
  }
  // Runs `body` under a recovery point: the fatal text, or "" when none came back.
  static std::string Fatal(const std::function<void()>& body) {
    // Cleared first, so a text left by an earlier call cannot be taken for this one's.
    Plat_SetFatalText("");
    if (Plat_SetRecoveryPoint(body) == 0) return "";
    const char* t = Plat_GetFatalText();
    return t ? t : "";
  }
  qvtest::TempDir dir_;
};

TEST_F(Texts, CatalogueFromAnArchiveWithEscapesAndEmptyTexts) {
  Mount({{"DATA\\ERRORMESSAGE.TXT", kCatalogue}});
  Text_LoadErrorCatalogue("@:DATA\\ERRORMESSAGE.TXT");
  EXPECT_STREQ(Text_GetErrorMessage(200), "Caption Two Hundred");
  // Each two-character escape becomes a space and one character, which keeps the length: \n gives
  // space and CR, \r gives space and LF, and a doubled backslash gives space and one backslash.
  // The unknown \q stays as it is.
  EXPECT_STREQ(Text_GetErrorMessage(5), "a \rb \nc \\d\\q");
  // An id listed with nothing after its comma gives an empty text, while the unlisted 18 gives
  // null. Callers can tell the two apart.
  EXPECT_STREQ(Text_GetErrorMessage(17), "");
  EXPECT_EQ(Text_GetErrorMessage(18), nullptr);
  EXPECT_EQ(Text_GetErrorMessage(0), nullptr);
  EXPECT_EQ(Text_GetErrorMessage(401), nullptr);
}

TEST_F(Texts, BrokenCatalogueLinesStopTheBoot) {
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"err_msg = 12 no comma", "String: 12 no comma  ID: 1"},
      {"err_msg = 401,too big", "String: 401,too big  ID: 401"},
      {"err_msg = 7,x\r\nerr_msg = 7,y", "String: error_message_chinese  ID: 7"},
  };
  // The report quotes the value after the equals sign for a malformed line, but the section name
  // for a repeated id. Only parts of the text are searched for, so what surrounds them is not
  // checked.
  for (const auto& c : cases) {
    const std::string text = std::string("[error_message_chinese]\r\n") + c.line + "\r\n";
    Mount({{"DATA\\ERR.TXT", text}});
    const std::string fatal = Fatal([&] { Text_LoadErrorCatalogue("@:DATA\\ERR.TXT"); });
    // Closed before the checks and before the next round writes data.pak again.
    Pak_CloseAllArchives();
    EXPECT_NE(fatal.find("\r\nFilename: "), std::string::npos) << c.line;
    EXPECT_NE(fatal.find(c.expected), std::string::npos) << c.line << " gave " << fatal;
  }
}

TEST_F(Texts, ProblemReportsShowCatalogueTexts) {
  Mount({{"DATA\\ERRORMESSAGE.TXT", kCatalogue}});
  Text_LoadErrorCatalogue("@:DATA\\ERRORMESSAGE.TXT");
  const std::uint32_t shape = 0x1234;
  // The id decides how the name is joined: 11 puts it after a colon, 206 after a blank line, and
  // 12 appends the shape number in hex. Id 17 still opens a box with its empty text, while 99 has
  // no entry and opens none, so five calls leave four boxes.
  EXPECT_EQ(Text_ShowProblemReport(11, "LEVEL001.OBS"), 1);
  EXPECT_EQ(Text_ShowProblemReport(12, nullptr, &shape), 1);
  EXPECT_EQ(Text_ShowProblemReport(206, "BOX.SHP"), 1);
  EXPECT_EQ(Text_ShowProblemReport(17, nullptr), 1);
  EXPECT_EQ(Text_ShowProblemReport(99, "x"), 0);
  ASSERT_EQ(hl::Boxes().size(), 4u);
  EXPECT_EQ(hl::Boxes()[0].text, "File missing: LEVEL001.OBS");
  EXPECT_EQ(hl::Boxes()[0].caption, "Caption Two Hundred");
  EXPECT_EQ(hl::Boxes()[0].type & 0xFFFF, mb::kIconWarning);
  EXPECT_EQ(hl::Boxes()[1].text, "Shape missing 0x1234");
  EXPECT_EQ(hl::Boxes()[2].text, "Object file\n\nBOX.SHP");
  EXPECT_EQ(hl::Boxes()[3].text, "");
}

TEST_F(Texts, PlatformErrorsAskTheCatalogueFirst) {
  Mount({{"DATA\\ERRORMESSAGE.TXT", kCatalogue}});
  Text_LoadErrorCatalogue("@:DATA\\ERRORMESSAGE.TXT");
  Plat_SetErrorCallback(&Text_ProblemReportCallback);
  Plat_ShowErrorCode(11, "MAP.WRD", nullptr);
  Plat_ShowErrorCode(98, nullptr, nullptr);
  // Removed before the first ASSERT, which could end the test early; TearDown does not reset this
  // callback.
  Plat_SetErrorCallback(nullptr);
  ASSERT_EQ(hl::Boxes().size(), 2u);
  EXPECT_EQ(hl::Boxes()[0].text, "File missing: MAP.WRD");
  EXPECT_EQ(hl::Boxes()[1].caption, "System Error Report");  // no catalogue text: the platform's own box
}

TEST_F(Texts, EmptyCatalogueDefaults) {
  // No catalogue is loaded here. 203 has a built-in text and is shown, 11 has none and returns 0,
  // and Text_ShowMessageById falls back to printing the number.
  EXPECT_EQ(Text_ShowProblemReport(203, nullptr), 1);
  EXPECT_EQ(Text_ShowProblemReport(11, "x"), 0);
  Text_ShowMessageById(77, 0);
  ASSERT_EQ(hl::Boxes().size(), 2u);
  EXPECT_EQ(hl::Boxes()[0].caption, "Problem report");
  EXPECT_EQ(hl::Boxes()[0].text, os::Big5("遊戲資料檔案不存在 !\n(Game file not found !)"));
  EXPECT_EQ(hl::Boxes()[1].text, "Message ID = 77");
  EXPECT_EQ(hl::Boxes()[1].type & 0xFFFF, mb::kIconWarning);
}

TEST_F(Texts, ReportProblemTextsAndMute) {
  Mount({{"DATA\\ERRORMESSAGE.TXT", kCatalogue}});
  Text_LoadErrorCatalogue("@:DATA\\ERRORMESSAGE.TXT");
  EXPECT_EQ(Fatal([] { Text_ReportProblem(11, "A.TXT", "bad"); }), "(11)File missing\r\nFilename: A.TXT\r\nString: bad");
  // An unknown id loses the leading "(id)text" part, and a null string loses its "String: " label,
  // but the filename line is written even when there is no name.
  EXPECT_EQ(Fatal([] { Text_ReportProblem(99, nullptr, nullptr); }), "\r\nFilename: \r\n");
  // The number is cut to its first six digits: 1234567 appears as 123456.
  EXPECT_EQ(Fatal([] { Text_ReportProblemWithId(99, "F", "t", 1234567); }), "\r\nFilename: F\r\nString: t  ID: 123456");
  Text_MuteReports(1);
  EXPECT_EQ(Fatal([] { Text_ReportProblem(11, "A.TXT", "bad"); }), "");
}

TEST_F(Texts, ResourceTablesAndFallbacks) {
  EXPECT_EQ(Text_GetName(3), nullptr);  // nothing loaded yet
  Mount({{"DATA\\TEXT.TXT", kTables}, {"DATA\\MORE.TXT", "[name]\r\nitem = 9,more\r\n[wave]\r\nitem = 6,W\r\n"}});
  Text_LoadResourceTables("@:DATA\\TEXT.TXT");
  EXPECT_STREQ(Text_GetName(5), "");
  EXPECT_STREQ(Text_GetName(7), "a,b");
  EXPECT_STREQ(Text_GetName(123), "Fallback");
  // The remembered id is the one asked for, not the 1 whose text was returned.
  EXPECT_EQ(Text_GetLastNameId(), 123);
  EXPECT_STREQ(Text_GetName(8), "Fallback");
  EXPECT_STREQ(Text_GetWave(3), "WAV\\HIT.WAV");
  EXPECT_STREQ(Text_GetMusic(2), "MUSIC\\TWO.OGG");
  EXPECT_STREQ(Text_GetMusic(9), "Fallback");
  EXPECT_STREQ(Text_GetMovie(4), "MOVIE\\INTRO.MPG");
  Text_LoadNameTable("@:DATA\\MORE.TXT");
  EXPECT_STREQ(Text_GetName(9), "more");
  EXPECT_STREQ(Text_GetName(7), "a,b");
  // MORE.TXT does have wave 6, but Text_LoadNameTable takes only the names from it.
  EXPECT_STREQ(Text_GetWave(6), "Fallback");
  // A reload without id 1 makes id 1 the empty text.
  Text_LoadResourceTables("@:DATA\\MORE.TXT");
  EXPECT_STREQ(Text_GetName(1), "");
  EXPECT_STREQ(Text_GetName(7), "");
  // A file that cannot be found still discards the earlier tables, so the lookup is back to null
  // as before the first load.
  Text_LoadResourceTables("@:DATA\\NONE.TXT");
  EXPECT_EQ(Text_GetName(7), nullptr);
}

// Names are remembered between lookups: over random tables, random ids (known and unknown, many
// sharing their place among the remembered ones) asked again and again give the table's own text,
// also after a second table changed some of them and after a new table replaced them all.
TEST_F(Texts, NamesAskedAgainAreTheTablesOwn) {
  // The fixed seed makes a failing run repeatable.
  std::mt19937 rng(41);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  using Names = std::map<std::int32_t, std::string>;
  // Ids run from 2 to 3001, so 1 is never drawn and stays free for the fallback. The loop counts
  // distinct ids, as the map absorbs repeats.
  auto names = [&](const char* tag, int count) {
    Names ids;
    while (int(ids.size()) < count) {
      const std::int32_t id = 2 + pick(3000);
      ids[id] = tag + std::to_string(id);
    }
    return ids;
  };
  auto text = [](const Names& ids) {
    std::string t = "[name]\r\n";
    for (const auto& [id, name] : ids) t += "item = " + std::to_string(id) + "," + name + "\r\n";
    return t;
  };
  Names a = names("a", 400), b = names("b", 300);  // some ids in both: the later text wins
  Names withFallback = a;
  withFallback[1] = "Fallback";
  Mount({{"DATA\\A.TXT", text(withFallback)}, {"DATA\\B.TXT", text(b)}});
  auto check = [&](const Names& want, const char* stage) {
    for (int i = 0; i < 3000; ++i) {
      // About a quarter of the lookups take any id from 0 to 3099, mostly unknown ones; the rest
      // take a listed id. Expected maps must contain 1, because want.at(1) throws otherwise.
      const std::int32_t id = pick(4) == 0 ? pick(3100) : std::next(want.begin(), pick(int(want.size())))->first;
      const auto it = want.find(id);
      const char* got = Text_GetName(id);
      ASSERT_NE(got, nullptr);
      ASSERT_EQ(std::string(got), it != want.end() ? it->second : want.at(1)) << stage << " " << id;
      ASSERT_EQ(Text_GetLastNameId(), id);
    }
  };
  // The two tables can share ids, and a repeated id can stop the load with a fatal report unless
  // reports are muted.
  Text_MuteReports(1);
  Text_LoadResourceTables("@:DATA\\A.TXT");
  check(withFallback, "first");
  Names both = withFallback;
  for (const auto& [id, name] : b) both[id] = name;
  Text_LoadNameTable("@:DATA\\B.TXT");
  check(both, "second");
  b[1] = "";  // a table without id 1: the empty text
  Text_LoadResourceTables("@:DATA\\B.TXT");
  check(b, "replaced");
}

TEST_F(Texts, DuplicateIdsStopTheBootUnlessMuted) {
  Mount({{"DATA\\DUP.TXT", "[name]\r\nitem = 4,one\r\nitem = 4,two\r\n"}});
  EXPECT_NE(Fatal([] { Text_LoadResourceTables("@:DATA\\DUP.TXT"); }).find("String: name  ID: 4"),
            std::string::npos);
  // With reports muted the same file loads to its end, and the later of the two texts is kept.
  Text_MuteReports(1);
  Text_LoadResourceTables("@:DATA\\DUP.TXT");

  EXPECT_STREQ(Text_GetName(4), "two");
}

TEST_F(Texts, UserAgreementLineBreaks) {
  char text[] = "ab\r\ncd\xA4";
  Text_ConvertLineBreaks(text);
  // CR becomes a space and LF becomes '#'. The final 0xA4, the first half of a double-byte
  // character with nothing after it, is dropped. The text is changed in place, so it has to be a
  // writable array.
  EXPECT_STREQ(text, "ab #cd");
}

TEST_F(Texts, DevToggleCommands) {
  DevFlags = 0;
  EXPECT_EQ(Dbg_RunDevCommand("draw"), 1);
  EXPECT_EQ(Dbg_RunDevCommand("DRAW"), 1);
  EXPECT_EQ(DevFlags & dev_flags::kDraw, 0u);
  // Unlike draw, which flips and is off again after two calls, auto only sets its bit;
  // Dbg_ClearAutoBit takes it away.
  EXPECT_EQ(Dbg_RunDevCommand("auto"), 1);
  EXPECT_EQ(Dbg_RunDevCommand("Auto"), 1);
  EXPECT_EQ(Dbg_IsAutoBit(), 1);
  Dbg_ClearAutoBit();
  EXPECT_EQ(Dbg_IsAutoBit(), 0);
  EXPECT_EQ(Dbg_RunDevCommand("fps"), 1);
  // Comparing the whole word also proves that draw and auto left nothing behind.
  EXPECT_EQ(DevFlags, dev_flags::kFps);
  EXPECT_EQ(Dbg_RunDevCommand("nonsense"), 0);
  EXPECT_EQ(Dbg_RunDevCommand("fpsx"), 0);
  DevFlags = 0;
}

TEST_F(Texts, HelpShowsNameTextLines) {
  Mount({{"DATA\\TEXT.TXT", kTables}});
  Text_LoadResourceTables("@:DATA\\TEXT.TXT");
  for (const char* h : {"HELP", "Help", "?", "h"}) {
    // Help adds lines to the chat, so the ring is emptied before each spelling.
    Win_Chat_Reset();
    EXPECT_EQ(Dbg_RunDevCommand(h), 1);
    EXPECT_EQ(chattest::Texts(), (std::vector<std::string>{"first", "second", "third"})) << h;
  }
}

TEST_F(Texts, ParseNumbers) {
  std::int32_t v[10];
  EXPECT_EQ(Dbg_ParseNumbers("  1 -2 3", v), 3);
  EXPECT_EQ(v[1], -2);
  // Leading spaces are accepted, but exactly one space may separate numbers. Any bad part, an
  // eleventh number or a value beyond 32 bits makes the whole line count as 0, the same as an
  // empty one.
  EXPECT_EQ(Dbg_ParseNumbers("1  2", v), 0);
  EXPECT_EQ(Dbg_ParseNumbers("1 x", v), 0);
  EXPECT_EQ(Dbg_ParseNumbers("", v), 0);
  EXPECT_EQ(Dbg_ParseNumbers("1 2 3 4 5 6 7 8 9 10", v), 10);
  EXPECT_EQ(Dbg_ParseNumbers("1 2 3 4 5 6 7 8 9 10 11", v), 0);
  EXPECT_EQ(Dbg_ParseNumbers("99999999999", v), 0);
}

TEST_F(Texts, GmCommandSlots) {
  struct Case {
    const char* typed;
    // This is independent of sending: GOTO returns 0 although its message goes out, and STAGE
    // returns 1 without one.
    std::int32_t result;
    std::vector<GmCommandRecord> sent;
  };
  // GOTO multiplies its last two numbers by 64, so 2 and 3 are sent as 128 and 192, and without
  // them 640 is sent for both. MONEY -5 goes out as 0, while 3000000000 does not fit 32 bits and
  // is refused.
  const Case cases[] = {
      {"WARP 3 4", 1, {{7, 3, 4, 0, 0, "", false}}},
      {"warp 3  4", 0, {}},  // two spaces: malformed
      {"GOTO 12", 0, {{1, 12, 0, 640, 640, "", false}}},
      {"GOTO 12 1 2 3", 0, {{1, 12, 1, 128, 192, "", false}}},
      {"GOTO 10000", 0, {}},
      {"MONEY 3000000000", 0, {}},
      {"MONEY -5", 1, {{8, 0, 0, 0, 0, "", false}}},
      {"MOVETO town 7", 1, {{2, 7, 0, 0, 0, "town", false}}},
      {"MOVETO town x", 0, {}},
      {"KICK   someone", 1, {{12, 0, 0, 0, 0, "someone", false}}},
      {"KICK", 0, {}},
      {"PUT box 1 2", 1, {{17, 1, 2, 0, 0, "box", false}}},
      {"SETVAR v 1 2 3", 0, {}},
      {"WATCH +0 name", 1, {{21, 0, 0, 0, 0, "name", false}}},
      {"EVENT 4", 1, {{35, 4, 0, 0, 0, "", false}}},
      {"EVENT", 0, {}},  // the name wants an argument
      {"STAGE 7 1", 1, {}},
      {"NOTICE hello", 1, {{0, 0, 0, 0, 0, "hello", true}}},
      {"HIDEX", 0, {}},
      {"GMNOP", 0, {}},
  };
  DevFlags = 0;
  for (const Case& c : cases) {
    g_gmSent.clear();
    EXPECT_EQ(Dbg_RunDevCommand(c.typed), c.result) << c.typed;
    const auto& got = g_gmSent;
    // Fatal on purpose, since the loop below indexes both vectors by the same count.
    ASSERT_EQ(got.size(), c.sent.size()) << c.typed;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].command, c.sent[i].command) << c.typed;
      EXPECT_EQ(got[i].a, c.sent[i].a) << c.typed;
      EXPECT_EQ(got[i].b, c.sent[i].b) << c.typed;
      EXPECT_EQ(got[i].c, c.sent[i].c) << c.typed;
      EXPECT_EQ(got[i].d, c.sent[i].d) << c.typed;
      EXPECT_EQ(got[i].text, c.sent[i].text) << c.typed;
      EXPECT_EQ(got[i].isText, c.sent[i].isText) << c.typed;
    }
  }
  // These flags were left by the "WATCH +0 name" case; WATCH with nothing but spaces then clears
  // both.
  EXPECT_EQ(DevFlags & dev_flags::kWatch, dev_flags::kWatch);
  EXPECT_EQ(DevWatchZero, 1u);
  Dbg_RunDevCommand("WATCH  ");
  EXPECT_EQ(DevFlags & dev_flags::kWatch, 0u);
  EXPECT_EQ(DevWatchZero, 0u);
}

TEST_F(Texts, LogAppendsLines) {
  // Neither Log nor sub exists yet, so opening the log has to create them.
  const std::string path = (dir_.path() / "Log" / "sub" / "chat.txt").string();
  EXPECT_EQ(Dbg_CloseLog(), -1);
  Dbg_Log("dropped %d", 1);
  Dbg_OpenLog(path.c_str());
  Dbg_Log("one %d", 1);
  Dbg_OpenLog("/nonexistent/ignored.txt");  // a log is open: nothing happens
  EXPECT_EQ(Dbg_CloseLog(), 0);
  // Opening the file again appends, which is why "one 1" still stands at its start below.
  Dbg_OpenLog(path.c_str());
  Dbg_Log("%s", std::string(30000, 'x').c_str());
  Dbg_CloseLog();
  std::string bytes;
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  EXPECT_EQ(bytes.substr(0, 7), "one 1\r\n");
  // 7 bytes for "one 1" with its line end, then the 30000 characters cut to 20479, then CR and LF.
  EXPECT_EQ(bytes.size(), 7u + 20479u + 2u);
}

}  // namespace
