/*
 * Drives the table dump inside the test process: each case hands command line words to RunTool,
 * which parses them, runs the dump and gives back an exit code with the output and error text to
 * search. The inputs are small tables written to a temporary folder, or a whole sample game for
 * the boot cases. The expected codes tell the outcomes apart: 0 for a finished dump, even one that
 * reports problems in the data, 1 for a file or archive that cannot be used, 2 for a bad command
 * line and 3 for a table whose rules stop the load. The boot cases change state of the whole
 * process, so their fixture has to put it back after each test.
 */
#include "tools/table_dump/table_dump_lib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/shell/boot.h"
#include "engine/platform/platform.h"
#include "engine/resource/pak.h"
#include "tests/support/sample_game_dir.h"
#include "tests/support/test_env.h"
#include "tools/samplegame/sample_game.h"

namespace {

// Stands in for the program's main: words that do not parse give 2 with the parser's message in
// err and leave out untouched, otherwise the result is Run's own. It clears neither string, so a
// case that reuses them must empty them itself when old text could satisfy a search.
int RunTool(const std::vector<std::string>& args, std::string& out, std::string& err) {
  tabledump::Options options;
  std::string error;
  if (!tabledump::ParseArgs(args, options, error)) {
    err = error;
    return 2;
  }
  return tabledump::Run(options, out, err);
}

TEST(TableDump, ValuesShowParsesAndProblems) {
  qvtest::TempDir dir;
  const std::string file = dir.Write("values.txt", "[values]\na = 0x1F\nb = 3,1\nc = 1,,2\nd = sword\n").string();
  std::string out, err;
  ASSERT_EQ(RunTool({"--values", file}, out, err), 0) << err;
  EXPECT_NE(out.find("a = \"0x1F\" -> 31\n"), std::string::npos) << out;
  // The same pair is read three ways: as a list, as bits joined (3 | 1 = 3) and as a range with
  // the first number in the low 16 bits and the second in the high ones, 1 * 65536 + 3 = 65539.
  EXPECT_NE(out.find("b = \"3,1\" -> [3,1] or=3 range=65539\n"), std::string::npos) << out;
  // An empty place between commas counts as 0 and keeps its position, so the list still has three
  // entries.
  EXPECT_NE(out.find("c = \"1,,2\" -> [1,0,2] or=3"), std::string::npos) << out;
  // A word where a number belongs reads as 0 and is noted as problem 206. It is the one problem in
  // the file, which the total below confirms, and the exit code stays 0.
  EXPECT_NE(out.find("d = \"sword\" -> 0 [problems 206]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("problems: 1\n"), std::string::npos) << out;
}

TEST(TableDump, BlockTableBoundsCodesAndExtends) {
  qvtest::TempDir dir;
  const std::string base =
      dir.Write("t.txt", "[ini]\nmax=5\n[rec]\ncode=3\nv=1\n[rec]\ncode=-2\nv=1\n[rec]\ncode=6\nv=1\n").string();
  const std::string ext = dir.Write("t2.txt", "[rec]\ncode=4\nv=7,8\n").string();
  std::string out, err;
  ASSERT_EQ(RunTool({"--block", "rec", "--ini", base, ext}, out, err), 0) << err;
  // max=5 is the highest code, not the count: codes 0 to 5 make six places. Codes -2 and 6 fall
  // outside and are dropped without counting as problems, which leaves code 3 and the extension's
  // code 4 as the two records.
  EXPECT_NE(out.find("capacity 6\n"), std::string::npos) << out;
  EXPECT_NE(out.find("code 3: code=3 v=1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("code 4: code=4 v=[7,8]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("records: 2, problems: 0\n"), std::string::npos) << out;
  out.clear();
  // Asking for a code that has no record is an answer, not a failure: code 9 lies beyond the
  // capacity and the run still returns 0.
  ASSERT_EQ(RunTool({"--block", "rec", "--ini", "--code", "9", base}, out, err), 0);
  EXPECT_NE(out.find("code 9: no record\n"), std::string::npos) << out;
}

TEST(TableDump, CommandLineErrors) {
  std::string out, err;
  // An option without its value, a number that is not one and an unknown option all give 2. A
  // well-formed command whose file does not exist gives 1 instead, while an unknown table name
  // counts as a command line error.
  EXPECT_EQ(RunTool({"--values"}, out, err), 2);
  EXPECT_EQ(RunTool({"--max", "x", "--block", "a", "f"}, out, err), 2);
  EXPECT_EQ(RunTool({"--bogus"}, out, err), 2);
  EXPECT_EQ(RunTool({"--values", "/nonexistent/file.txt"}, out, err), 1);
  EXPECT_EQ(RunTool({"--table", "no_such_table", "f"}, out, err), 2);
  tabledump::Options options;
  std::string error;
  ASSERT_TRUE(tabledump::ParseArgs({"--help"}, options, error));
  EXPECT_EQ(options.mode, tabledump::Options::Mode::kHelp);
}

}  // namespace

namespace {

TEST(TableDump, StageTableShowsDefaultsCapsPictureAndMusic) {
  qvtest::TempDir dir;
  const std::string file =
      dir.Write("STAGE.TXT", "[stage]\ncode=7\npic=3\nmusic=12\neffect_data=40,150\n[stage]\ncode=9000\n").string();
  std::string out, err;
  ASSERT_EQ(RunTool({"--table", "stage", file}, out, err), 0) << err;
  EXPECT_NE(out.find("code 7: "), std::string::npos) << out;
  // The record sets neither name nor pk_left, so this and the next check pin their defaults, 1 and
  // 350.
  EXPECT_NE(out.find("name=1 "), std::string::npos) << out;
  EXPECT_NE(out.find("pk_left=350"), std::string::npos) << out;
  // Both numbers are capped, each at its own limit: 40 becomes 30 and 150 becomes 100.
  EXPECT_NE(out.find("effect_data=30,100"), std::string::npos) << out;
  // The picture's number is padded to three digits in the file name, so pic=3 gives STAGE003.
  EXPECT_NE(out.find("picture=SPL\\STAGE003.JPG music=12"), std::string::npos) << out;
  // Code 9000 is left out of the count and is not reported as a problem.
  EXPECT_NE(out.find("records: 1, problems: 0\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// The item table of two files: code 1001 from the first, 1004 (a companion item) from the
// extension; cost from sell, the wawa type split.
TEST(TableDump, ItemTableWithItsExtension) {
  qvtest::TempDir dir;
  const std::string item = dir.Write("ITEM.TXT",
                                     "[ini]\nmax=65000\n[item]\ncode=1001\ntype=0x1\nsell=7\nattack_range=1\n"
                                     "function=0x40,5,2,4\n[item]\ncode=70000\n")
                               .string();
  const std::string item2 = dir.Write("ITEM2.TXT", "[item]\ncode=1004\nwawa_only=1\ntype=0x80000001\n").string();
  std::string out, err;
  ASSERT_EQ(RunTool({"--table", "item", item, item2, "--code", "1001"}, out, err), 0) << err;
  EXPECT_NE(out.find("code 1001: code=1001 cost=10 sell=7 "), std::string::npos) << out;
  // The first number of the function line is the kind, 0x40. The check after this one covers its
  // arguments: 5 is kept as it is, and 2,4 are packed with the first in the high half, 2 * 65536 +
  // 4 = 131076, the reverse of the range order in the values dump.
  EXPECT_NE(out.find("function={kinds=0x40 "), std::string::npos) << out;
  EXPECT_NE(out.find("0x40=5,131076"), std::string::npos) << out;  // value 5, range 2..4
  EXPECT_EQ(out.find("code 1004"), std::string::npos) << out;
  // The total covers both files even though only one code is printed. Code 70000 is above the max
  // of 65000 and is not counted.
  EXPECT_NE(out.find("records: 2, problems: 0\n"), std::string::npos) << out;
  out.clear();
  ASSERT_EQ(RunTool({"--table", "item", item, item2, "--code", "1004"}, out, err), 0) << err;
  // 0x80000001 is divided over two fields: the top bit stays in type, printed as a signed number,
  // and the low bit moves to type2 beside 0x02000000, giving 33554433.
  EXPECT_NE(out.find(" type=-2147483648 type2=33554433 "), std::string::npos) << out;
}

TEST(TableDump, MagicAndEffectTables) {
  qvtest::TempDir dir;
  const std::string magic = dir.Write("MAGIC.TXT",
                                      "[ini]\nmax=1500\n[magic]\ncode=12\ndamage=10,20\ndamage_level_add=10\n"
                                      "learn_level=4,30,7\nfunction=1,5,6,100,200\n")
                                .string();
  std::string out, err;
  ASSERT_EQ(RunTool({"--table", "magic", magic, "--code", "12"}, out, err), 0) << err;
  EXPECT_NE(out.find("damage=10,20"), std::string::npos) << out;
  // The leading 4 of learn_level selects the entry printed as learn3, and the other two numbers
  // are its contents.
  EXPECT_NE(out.find("learn3=30,7"), std::string::npos) << out;
  out.clear();
  // The effect table is read from the same file of magic records, so code 12 appears again, now
  // showing its function line.
  ASSERT_EQ(RunTool({"--table", "effect", magic}, out, err), 0) << err;
  EXPECT_NE(out.find("code 12: kinds=0x80000001 "), std::string::npos) << out;
  EXPECT_NE(out.find(" 0x1=5,6,20"), std::string::npos) << out;
  // A hostile effect line is reported, not a crash.
  const std::string bad = dir.Write("BAD.TXT", "[effect]\ncode=3\nfunction2=0x8,1\nfunction=0x200000\n").string();
  out.clear();
  ASSERT_EQ(RunTool({"--table", "effect", bad}, out, err), 0) << err;
  EXPECT_NE(out.find("problem 209"), std::string::npos) << out;
}

// The character table of PLAYERS.TXT: code 5 with its level 0 read as 1, the default country
// (6), an RGB565 set colour and the called soldiers' counts; codes above 15000 are skipped.
TEST(TableDump, CharacterTableShowsClampsCountryColourAndCalls) {
  qvtest::TempDir dir;
  const std::string players =
      dir.Write("PLAYERS.TXT",
                "[character]\ncode=5\nlevel=0\nset_color=255,0,0\ncall_dov1=40\ncall_dov2=41\ncall_dov_total=0,3\n"
                "[character]\ncode=15001\nlevel=9\n")
          .string();
  std::string out, err;
  ASSERT_EQ(RunTool({"--table", "character", players, "--code", "5"}, out, err), 0) << err;
  EXPECT_NE(out.find("level=1 "), std::string::npos) << out;
  EXPECT_NE(out.find("country=6 "), std::string::npos) << out;
  // Full red fills the top five bits of the 16-bit colour, hence 0xF800.
  EXPECT_NE(out.find("rgb565=0xF800"), std::string::npos) << out;
  // The count given as 0 reads as 1 and the 3 stays, so the sum checked next is 1 + 3 = 4.
  EXPECT_NE(out.find("call_dov_counts=[1,3]"), std::string::npos) << out;
  EXPECT_NE(out.find("call_dov_sum=4 "), std::string::npos) << out;
  EXPECT_NE(out.find("call_flag=0x80"), std::string::npos) << out;
  // out still holds the first run's text here. That does not disturb the check below, since the
  // first dump showed level=1.
  ASSERT_EQ(RunTool({"--table", "character", players, "--code", "15001"}, out, err), 0) << err;
  EXPECT_EQ(out.find("level=9"), std::string::npos) << out;
  EXPECT_NE(RunTool({"--table", "character", (dir.path() / "NONE.TXT").string()}, out, err), 0);
}

}  // namespace

namespace {

// The synthesis table: all six attributes equal give one pair of kind 7, a named key is kept at
// 0, and a max of 700 holds codes 0..640.
TEST(TableDump, CompositeTableMergesAttributesAndCapsItsCount) {
  qvtest::TempDir dir;
  const std::string file =
      dir.Write("Composite_Table.txt",
                "[ini]\nmax=700\n[composite]\ncode=3\nadd_str=5\nadd_int=5\nadd_mind=5\nadd_con=5\nadd_dex=5\n"
                "add_leader=5\nadd_hit=0\n[composite]\ncode=641\n")
          .string();
  std::string out, err;
  ASSERT_EQ(RunTool({"--table", "composite", file, "--code", "3"}, out, err), 0) << err;
  EXPECT_NE(out.find("code 3: code=3 "), std::string::npos) << out;
  // The six equal attributes become one pair whose value holds 5 in both halves, 5 * 65536 + 5 =
  // 327685. The pair (27,0) is add_hit, kept because the key is present although its value is 0.
  EXPECT_NE(out.find(" bonus=(7,327685)(27,0)\n"), std::string::npos) << out;
  // The range stops at 640 although max asks for 700, so code 641 is dropped and one record
  // remains.
  EXPECT_NE(out.find("codes: 0..640\n"), std::string::npos) << out;
  EXPECT_NE(out.find("records: 1, problems: 0\n"), std::string::npos) << out;
}

// A table whose rules stop the client on a malformed line stops the dump with the text.
TEST(TableDump, SoulSetStopsOnAMalformedRole) {
  qvtest::TempDir dir;
  const std::string file = dir.Write("SoulSet.txt", "[SoulSet]\ncode=1\nrole=1,2,3\n").string();
  std::string out, err;
  // Code 3 sets a stopped load apart from a dump that only lists problems and returns 0.
  EXPECT_EQ(RunTool({"--table", "soul_set", file}, out, err), 3);
  EXPECT_NE(err.find("stopped: Soul set"), std::string::npos) << err;
}

TEST(TableDump, NpcTalkTableAndItsUndefinedFunction) {
  qvtest::TempDir dir;
  const std::string include = dir.Write("script.h", "#define GIVE_ITEM 3\n").parent_path().string() + "/";
  const std::string funcs = dir.Write("SCRIPTFUNC.TXT", "[script_func]\ncode = 3\nparam_num = 1\n").string();
  const std::string talk = dir.Write("NPC_TALK.TXT",
                                     "#include script.h\n[npcmsg]\ncode = 12\nmsg = 30100\n"
                                     "option_id = 13,14\noption_text = 30110,30111\nscript_1 = GIVE_ITEM, 7\n")
                               .string();
  std::string out, err;
  // The function table is given before the talk table. GIVE_ITEM becomes 3 through script.h, and
  // SCRIPTFUNC.TXT describes code 3 with one parameter, matching the single argument 7.
  ASSERT_EQ(RunTool({"--include", include, "--table", "npc_talk", funcs, talk, "--code", "12"}, out, err), 0) << err;
  // Option ids and texts are paired by position, 13 with 30110 and 14 with 30111, and unused
  // places up to four print as 0:0. A script that is not set prints as a dash.
  EXPECT_NE(out.find("code 12: talker=0 msg=30100 next_id=0 end=0 war_talk=0 script_tbl=0,0 "
                     "options=13:30110,14:30111,0:0,0:0 script_1=GIVE_ITEM,7 script_2=-\n"),
            std::string::npos)
      << out;
  const std::string bad =
      dir.Write("NPC_TALK_badfunc.TXT", "#include script.h\n[npcmsg]\ncode = 12\nscript_1 = NO_SUCH, 7\n").string();
  out.clear();
  err.clear();
  // NO_SUCH is in neither script.h nor the function table, so the load stops with 3 and the
  // message names the function.
  EXPECT_EQ(RunTool({"--include", include, "--table", "npc_talk", funcs, bad}, out, err), 3);
  EXPECT_NE(err.find("Script 1 Func(NO_SUCH) 無定義 !!!"), std::string::npos) << err;
}

}  // namespace

namespace {

// Runs --boot on a fresh sample game and puts the process back as it was.
class TableDumpBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before anything else, so that TearDown has the right folder to return to even if the
    // copy below fails.
    saved_ = std::filesystem::current_path();
    samplegame::Options o;
    o.withFonts = false;
    // An empty string means the copy succeeded; otherwise the text is the reason, and the fatal
    // assertion keeps the test body from running on a partial game.
    ASSERT_EQ(qvtest::CopySampleGame(dir_.str(), o), "");
  }
  // The order matters at the end: the working directory is restored first, and only then are the
  // platform's directories set up again, so that they are not worked out from the temporary game
  // folder.
  void TearDown() override {
    Pak_CloseAllArchives();
    Boot_ResetForTests();
    std::filesystem::current_path(saved_);
    Plat_InitDirectories();
  }
  int Boot(std::string& out, std::string& err) { return RunTool({"--boot", dir_.str()}, out, err); }
  qvtest::TempDir dir_;
  std::filesystem::path saved_;
};

TEST_F(TableDumpBoot, TheSampleGameLoadsEveryBootFileWithoutProblems) {
  std::string out, err;
  ASSERT_EQ(Boot(out, err), 0) << err << out;
  // The total is tied to the boot list: adding or removing a boot file changes this 65 and the
  // number of the last line checked below.
  EXPECT_NE(out.find("files: 65, missing: 0, problems: 0\n"), std::string::npos) << out;
  // Boot order: the items first, the battle-skill dismantling last; the tables of this game's own
  // records show them.
  EXPECT_EQ(out.rfind("1 DATA\\ITEM.TXT table=item", 0), 0u) << out;
  EXPECT_NE(out.find("65 data\\BattleSkillDismantling.txt"), std::string::npos) << out;
  // These lines are searched without their leading numbers, so they pin each table's record count
  // but not its place in the order.
  for (const char* line : {"data\\SetEffect.txt table=set_effect records=1 problems=0\n",
                           "DATA\\SetName.txt table=set_name records=1 problems=0\n",
                           "DATA\\EightGates1.txt table=eight_gates records=1 problems=0\n",
                           "data\\CardCollection.txt table=card records=12 problems=0\n",
                           "data\\EQUIPBOOKACTIVE.txt table=equip_book_active records=1 problems=0\n",
                           "data\\stage_effect.txt table=stage_effect records=1 problems=0\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << out;
}

TEST_F(TableDumpBoot, AMissingFileIsNamedAndFailsTheRun) {
  std::filesystem::remove(dir_.path() / "DATA" / "SetName.txt");
  std::string out, err;
  EXPECT_EQ(Boot(out, err), 1);
  const std::size_t line = out.find("DATA\\SetName.txt table=set_name");
  ASSERT_NE(line, std::string::npos) << out;
  // Takes the eight characters just before the line's end, the length of " missing", to prove that
  // the mark stands on this file's own line.
  EXPECT_EQ(out.substr(out.find('\n', line) - 8, 8), " missing") << out;
  // The summary is still printed after a missing file; the failure shows in the exit code.
  EXPECT_NE(out.find("missing: 1,"), std::string::npos) << out;
}

TEST_F(TableDumpBoot, AGameWithoutArchivesIsRefused) {
  // Taking away this one archive is enough to refuse the boot. The exit code is the same 1 as for
  // a missing table, so the error text is what tells the two apart.
  std::filesystem::remove(dir_.path() / "QVNData.pak");
  std::string out, err;
  EXPECT_EQ(Boot(out, err), 1);
  EXPECT_NE(err.find("cannot be mounted"), std::string::npos) << err;
}

}  // namespace
