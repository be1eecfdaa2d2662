/*
 * Loads talk steps, script functions and script tables from temporary files and checks the
 * records, the counts and the failures. Order matters: the include directory and the function
 * table must be in place before a talk file loads, because script lines name functions through
 * #define lines and their argument counts are checked against that table. Milder faults arrive as
 * numbers in the problem list, while a bad script call in a talk file stops the load with a fatal
 * text. The last tests use the quest marker store, which is also read as title records. These
 * stores are global, so the fixture resets several of them before each test.
 */
#include "client/tables/npc_talk_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/client_utils.h"
#include "client/tables/stage_groups.h"
#include "client/tables/state.h"
#include "client/tables/table_read.h"
#include "client/world/quest_marks.h"
#include "engine/platform/errors.h"
#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"
#include "tests/support/test_env.h"

namespace {

// The codes here must match the values in kDefines: GIVE_ITEM is 3 and takes two arguments,
// OPEN_SHOP is 4 and takes none.
constexpr const char* kFuncs =
    "[ini]\nmax = 20\n"
    "[script_func]\ncode = 3\nparam_num = 2\n"
    "[script_func]\ncode = 4\nparam_num = 0\n";
constexpr const char* kDefines = "#define GIVE_ITEM 3\n#define OPEN_SHOP 4\n";

class NpcTalkTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Plat_InitDirectories();
    Tbl_ClearNpcTalkTables();
    Tbl_ClearNpcQuestMarkers();
    State_SetServerMode(0);
    Tbl_SetProblemSink([this](const TableProblem& p) { problems.push_back(p.number); });
    // Writes the header and passes on its directory with a closing slash. This has to come before
    // any load of a text that includes script.h.
    Res_SetIncludeDir((dir.Write("script.h", kDefines).parent_path().string() + "/").c_str());
    Tbl_LoadScriptFuncTable(dir.Write("SCRIPTFUNC.TXT", kFuncs).string().c_str());
  }
  // The sink holds this and the include directory belongs to this test's own temporary directory,
  // so neither may stay set for the next test.
  void TearDown() override {
    Res_SetIncludeDir("");
    Tbl_SetProblemSink(nullptr);
    State_SetServerMode(0);
  }
  // Puts the include line first so that the body can use function names. The path is returned by
  // value; a caller's c_str() on it lasts until the end of the full expression, which covers the
  // load call.
  std::string Talk(const char* name, const std::string& body) {
    return dir.Write(name, "#include script.h\n" + body).string();
  }
  qvtest::TempDir dir;
  std::vector<std::int32_t> problems;
};

TEST_F(NpcTalkTables, StepFieldsOptionsAndScriptCalls) {
  Tbl_LoadNpcTalkTable(Talk("NPC_TALK.TXT",
                            "[npcmsg]\ncode = 12\ntalker = -1\nmsg = 30100\nnext_id = 13\nend = 1\nwar_talk = 2\n"
                            "option_id = 5,6,7,8,9\noption_text = 1,2,3,4\nscript_1 = GIVE_ITEM, 1001, 2\n"
                            "script_2 = OPEN_SHOP\nscript_tbl_1 = 7\n"
                            "[npcmsg]\ncode = 13\nmsg = 30101\noption_text = 9,9\n")
                           .c_str());
  const NpcTalkRecord* r = Tbl_GetNpcTalkRecord(12);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->talker, -1);
  EXPECT_EQ(r->msg, 30100);
  EXPECT_EQ(r->nextId, 13);
  // The file says end = 1, but the record stores -1 for a set end mark; without the key it stays
  // 0.
  EXPECT_EQ(r->end, -1);
  EXPECT_EQ(r->warTalk, 2);
  EXPECT_EQ(r->scriptTbl1, 7);
  EXPECT_EQ(std::vector<std::int32_t>(r->optionId, r->optionId + 4), (std::vector<std::int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(std::vector<std::int32_t>(r->optionText, r->optionText + 4), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_STREQ(r->script1.name, "GIVE_ITEM");
  // The arguments start after the function name, so args[0] is the first number of the line.
  EXPECT_EQ(r->script1.args[0], 1001);
  EXPECT_EQ(r->script1.args[1], 2);
  EXPECT_STREQ(r->script2.name, "OPEN_SHOP");
  // Five option values: the first four kept, problem 209 raised.
  EXPECT_EQ(problems, (std::vector<std::int32_t>{209}));
  // option_text without option_id is ignored; no end key reads 0.
  const NpcTalkRecord* s = Tbl_GetNpcTalkRecord(13);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->optionText[0], 0);
  EXPECT_EQ(s->end, 0);
  // The count is the highest code loaded, not the number of records: two steps with codes 12 and
  // 13 give 13. Codes below it may be empty, so a caller that walks the range must expect null, as
  // for code 11.
  EXPECT_EQ(Tbl_GetNpcTalkCount(), 13);
  EXPECT_EQ(Tbl_GetNpcTalkRecord(0), nullptr);
  EXPECT_EQ(Tbl_GetNpcTalkRecord(11), nullptr);
  EXPECT_EQ(Tbl_GetNpcTalkRecord(14), nullptr);
}

TEST_F(NpcTalkTables, ExtensionOverwritesAndRaisesTheCount) {
  Tbl_LoadNpcTalkTable(Talk("NPC_TALK.TXT", "[npcmsg]\ncode = 5\nmsg = 1\n[npcmsg]\ncode = 40\nmsg = 2\n").c_str());
  Tbl_AddNpcTalkTable(Talk("NPC_TALK_EXP.TXT", "[npcmsg]\ncode = 5\nmsg = 3\n[npcmsg]\ncode = 30\nmsg = 4\n").c_str());
  EXPECT_EQ(Tbl_GetNpcTalkRecord(5)->msg, 3);
  EXPECT_EQ(Tbl_GetNpcTalkRecord(30)->msg, 4);
  // The extension's highest code is 30, which leaves the count at 40; an extension can raise the
  // count but not lower it.
  EXPECT_EQ(Tbl_GetNpcTalkCount(), 40);
  // A reload resets the count to the new file's highest code; codes past 60000 are skipped.
  Tbl_LoadNpcTalkTable(Talk("NPC_TALK.TXT", "[npcmsg]\ncode = 7\nmsg = 1\n[npcmsg]\ncode = 60001\nmsg = 1\n").c_str());
  EXPECT_EQ(Tbl_GetNpcTalkCount(), 7);
  EXPECT_EQ(Tbl_GetNpcTalkRecord(5), nullptr);
}

TEST_F(NpcTalkTables, ServerModeFourReadsTheClassicCopyOnlyWhenLoaded) {
  Tbl_LoadNpcTalkTable(Talk("NPC_TALK.TXT", "[npcmsg]\ncode = 5\nmsg = 1\n").c_str());
  State_SetServerMode(4);
  // With no classic copy loaded yet, mode 4 falls back to the normal table.
  EXPECT_EQ(Tbl_GetNpcTalkRecord(5)->msg, 1);
  Tbl_LoadNpcTalkTable(Talk("NPC_TALK_CLASSIC.TXT", "[npcmsg]\ncode = 5\nmsg = 9\n").c_str());
  EXPECT_EQ(Tbl_GetNpcTalkRecord(5)->msg, 9);
  State_SetServerMode(0);
  // The classic load left the normal table alone, so going back to mode 0 shows message 1 again.
  EXPECT_EQ(Tbl_GetNpcTalkRecord(5)->msg, 1);
}

// One faulty script line and the beginning of the fatal text it must cause; name also becomes the
// test's name, so it has to be unique and made of letters and digits.
struct BadCall {
  const char* name;
  const char* body;
  const char* text;  // start of the fatal text
};
// A call with fewer arguments than the function takes gives the text that starts with tttt. An
// unknown name, or arguments for a function that takes none, gives the text without it.
const BadCall kBadCalls[] = {
    {"Undefined1", "script_1 = NO_SUCH, 1", "Script 1 Func(NO_SUCH)"},
    {"Undefined2", "script_2 = NO_SUCH", "Script 2 Func(NO_SUCH)"},
    {"TooFew", "script_1 = GIVE_ITEM, 1", "ttttScript 1 Func(GIVE_ITEM)"},
    {"NoArgumentsForTwo", "script_1 = GIVE_ITEM", "ttttScript 1 Func(GIVE_ITEM)"},
    {"ArgumentsForNone", "script_2 = OPEN_SHOP, 1", "Script 2 Func(OPEN_SHOP)"},
};

// Derives from the normal fixture so that the function table and the include directory are ready
// before the bad line is read.
class NpcTalkBadCalls : public NpcTalkTables, public ::testing::WithParamInterface<BadCall> {};

TEST_P(NpcTalkBadCalls, StopWithTheFatalText) {
  const std::string path = Talk("NPC_TALK.TXT", std::string("[npcmsg]\ncode = 3\nmsg = 1\n") + GetParam().body + "\n");
  // The recovery point runs the load and returns -1 when a fatal error cut it short. Without it
  // the fatal error would not come back to the test.
  EXPECT_EQ(Plat_SetRecoveryPoint([&] { Tbl_LoadNpcTalkTable(path.c_str()); }), -1);
  // The text may be null, and a std::string must not be built from a null pointer.
  const std::string text = Plat_GetFatalText() ? Plat_GetFatalText() : "";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind(GetParam().text, 0), 0u) << text;
}
INSTANTIATE_TEST_SUITE_P(Cases, NpcTalkBadCalls, ::testing::ValuesIn(kBadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NpcTalkTables, ScriptTableListsCallsAndRefusesLongNames) {
  const std::string path =
      Talk("SCRIPTTABLE.TXT", "[ini]\nmax = 10\n"
                              "[script_tbl]\ncode = 2\nscript = GIVE_ITEM, 5, 6\nscript = OPEN_SHOP\n"
                              "[script_tbl]\ncode = 3\nscript = " + std::string(60, 'A') + ", 1\n"
                              "[script_tbl]\ncode = 11\nscript = OPEN_SHOP\n");
  Tbl_LoadScriptTable(path.c_str());
  // Here the count is max plus one, so codes 0 to 10 fit and the block with code 11 is outside.
  EXPECT_EQ(Tbl_GetScriptTableCount(), 11);
  const ScriptTableEntry* e = Tbl_GetScriptTableEntry(2);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->count, 2);
  EXPECT_STREQ(e->calls[0].name, "GIVE_ITEM");
  EXPECT_EQ(e->calls[0].args[1], 6);
  EXPECT_STREQ(e->calls[1].name, "OPEN_SHOP");
  ASSERT_NE(Tbl_GetScriptTableEntry(3), nullptr);
  // The 60-letter name is refused with problem 209, yet the entry itself remains, with no calls in
  // it.
  EXPECT_EQ(Tbl_GetScriptTableEntry(3)->count, 0);
  EXPECT_EQ(problems, (std::vector<std::int32_t>{209}));
  EXPECT_EQ(Tbl_GetScriptTableEntry(11), nullptr);
  EXPECT_EQ(Tbl_GetScriptTableEntry(-1), nullptr);
  EXPECT_EQ(Tbl_GetScriptTableEntry(4), nullptr);
}

// The boot's stage groups come from the calls of both tables: every talk record's first, then
// second call, then each script-table entry's calls; the first call naming a stage decides.
TEST_F(NpcTalkTables, StageGroupsComeFromEveryScriptCall) {
  App_ClearStageGroups();
  dir.Write("teleport.h", "#define TELE_ONE 55\n#define TELE_GROUP 57\n");
  Tbl_LoadScriptFuncTable(dir.Write("SCRIPTFUNC.TXT", "[ini]\nmax = 60\n"
                                                      "[script_func]\ncode = 55\nparam_num = 4\n"
                                                      "[script_func]\ncode = 57\nparam_num = 4\n")
                              .string()
                              .c_str());
  // Stage 401 is claimed by group 400 in the first call, so the second call, 402 with 401, leaves
  // 402 in a group of its own. TELE_ONE takes its stage from the last argument, here 310.
  Tbl_LoadNpcTalkTable(dir.Write("NPC_TALK.TXT",
                                 "#include teleport.h\n"
                                 "[npcmsg]\ncode = 4\nscript_1 = TELE_GROUP, 400, 401, 0, 0\n"
                                 "script_2 = TELE_GROUP, 402, 401, 0, 0\n"
                                 "[npcmsg]\ncode = 9\nscript_2 = TELE_ONE, 0, 0, 0, 310\n")
                           .string()
                           .c_str());
  // Stage 310 already belongs to itself through the talk table, so group 300 gains only 311 from
  // this call. The zero arguments name no stage.
  Tbl_LoadScriptTable(dir.Write("SCRIPTTABLE.TXT", "#include teleport.h\n[ini]\nmax = 10\n"
                                                   "[script_tbl]\ncode = 2\nscript = TELE_GROUP, 300, 310, 311, 0\n"
                                                   "script = TELE_ONE, 0, 0, 0, 320\n")
                          .string()
                          .c_str());
  ASSERT_NE(Tbl_GetScriptTableEntry(2), nullptr);
  Tbl_BindFloorAnimations();  // the boot's step once both tables are in
  EXPECT_EQ(App_IsStageOfGroup(400, 401), 1) << "the talk's first call comes before its second";
  EXPECT_EQ(App_IsStageOfGroup(402, 402), 1);
  EXPECT_EQ(App_IsStageOfGroup(310, 310), 1) << "the talk table comes before the script table";
  EXPECT_EQ(App_IsStageOfGroup(300, 311), 1);
  EXPECT_EQ(App_IsStageOfGroup(320, 320), 1);
  EXPECT_EQ(App_IsGroupedStage(0), 0);
  // The fixture does not clear the groups, so the test does it before and after.
  App_ClearStageGroups();
}

TEST_F(NpcTalkTables, ScriptFunctionCounts) {
  EXPECT_EQ(Tbl_GetScriptFuncParamCount(3), 2);
  EXPECT_EQ(Tbl_GetScriptFuncParamCount(0), 0);
  EXPECT_EQ(Tbl_GetScriptFuncParamCount(22), 0);
  // As with the script table, the count is max plus one: max = 20 gives 21. Codes without a
  // function, or past the end, report no parameters.
  EXPECT_EQ(Tbl_GetScriptFuncCount(), 21);
}

TEST_F(NpcTalkTables, QuestMarkerKeepsTheFirst) {
  EXPECT_EQ(Tbl_FindNpcQuestMarker(12), nullptr);
  Tbl_AddNpcQuestMarker(12, 5, 0, 101, 0);
  // A second marker for the same talk id is dropped, so quest1 stays 101.
  Tbl_AddNpcQuestMarker(12, 9, 9, 9, 9);
  ASSERT_NE(Tbl_FindNpcQuestMarker(12), nullptr);
  EXPECT_EQ(Tbl_FindNpcQuestMarker(12)->quest1, 101);
  Tbl_ClearNpcQuestMarkers();
  EXPECT_EQ(Tbl_FindNpcQuestMarker(12), nullptr);
}

// A character's title record is its talk id's marker, in the layout the quest marks read; each
// scene start forgets them all.
TEST_F(NpcTalkTables, TitleRecordsAreTheQuestMarkers) {
  Tbl_AddNpcQuestMarker(12, 5, 7, 101, 102);
  EXPECT_EQ(Tbl_FindTextRecord(0), nullptr);
  EXPECT_EQ(Tbl_FindTextRecord(13), nullptr);
  // The lookup returns an untyped pointer, so this cast is right only while the marker keeps the
  // layout of QuestGiverRecord: two levels and two quests, in the order they were added.
  const auto* record = static_cast<const QuestGiverRecord*>(Tbl_FindTextRecord(12));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->minLevel[0], 5);
  EXPECT_EQ(record->minLevel[1], 7);
  EXPECT_EQ(record->quest[0], 101);
  EXPECT_EQ(record->quest[1], 102);
  // Both lookups read one store, so clearing the text records empties the quest markers too.
  Tbl_ClearTextRecords();
  EXPECT_EQ(Tbl_FindTextRecord(12), nullptr);
  EXPECT_EQ(Tbl_FindNpcQuestMarker(12), nullptr);
}

}  // namespace
