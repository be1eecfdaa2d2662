#pragma once
// NPC conversations as data: the script-function table (how many arguments each numbered script
// function takes), the NPC talk table (one record per conversation step, with its answers and
// the script calls the step runs) and the script table (numbered lists of script calls). Script
// calls name their function by a #define of the definition texts; a call whose name is not
// defined, or whose argument count differs from the script-function table, stops the client with
// a fatal error, so the script-function table is loaded first.
//
// Also the NPC quest-marker map: talk id -> the two quests offered there, filled while a level's
// objects are placed and read when characters appear.
//
//   Tbl_LoadScriptFuncTable("DATA\\SCRIPTFUNC.TXT");
//   Tbl_LoadNpcTalkTable("DATA\\NPC_TALK.TXT");
//   Tbl_AddNpcTalkTable("DATA\\NPC_TALK_EXP.TXT");
//   const NpcTalkRecord* r = Tbl_GetNpcTalkRecord(12);   // null when step 12 has no record
//
// Everything is bounded: talk codes above 60000, script-function and script-table codes outside
// their tables are skipped, names of 48 bytes or more and script-table contents past the pool
// raise problem 209 and are not stored. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::int32_t kNpcTalkMaxCode = 60000;
inline constexpr std::int32_t kScriptCallArgs = 33;
inline constexpr std::int32_t kScriptNameBytes = 48;
inline constexpr std::int32_t kScriptPoolBytes = 300012;

struct ScriptFuncRecord {
  std::int32_t code;
  std::int32_t paramNum;
};

// One script call: the function's name as written in the file, its 33 arguments (0 when not
// given) and the function's number the name stands for.
struct ScriptCall {
  char name[kScriptNameBytes];
  std::int32_t args[kScriptCallArgs];
  std::int32_t function;
};

struct ScriptTableEntry {
  std::int32_t count = 0;
  std::vector<ScriptCall> calls;
};

struct NpcTalkRecord {
  std::uint16_t code;
  std::int16_t talker;  // -1: the player speaks
  std::int32_t msg;     // text id
  std::int32_t nextId;
  std::int16_t end;     // -1 when the step closes the conversation
  std::uint16_t warTalk;
  std::int32_t scriptTbl1, scriptTbl2;
  std::int32_t optionId[4];
  std::int32_t optionText[4];
  ScriptCall script1;
  ScriptCall script2;
};

// Levels needed and quest numbers of the two quests offered at a talk; a level of 0 is empty.
struct NpcQuestMarker {
  std::int32_t level1, level2;
  std::int32_t quest1, quest2;
};

void Tbl_LoadScriptFuncTable(const char* path);
std::int32_t Tbl_GetScriptFuncParamCount(std::int32_t id);
// Entries of the script-function table (0 when not loaded).
std::int32_t Tbl_GetScriptFuncCount();

void Tbl_LoadScriptTable(const char* path);
const ScriptTableEntry* Tbl_GetScriptTableEntry(std::int32_t code);
std::int32_t Tbl_GetScriptTableCount();

void Tbl_LoadNpcTalkTable(const char* path);
void Tbl_AddNpcTalkTable(const char* path);
std::int32_t Tbl_GetNpcTalkCount();
const NpcTalkRecord* Tbl_GetNpcTalkRecord(std::int32_t code);
// Drops all three tables (tests and tools).
void Tbl_ClearNpcTalkTables();
// One line of a talk record, for dumps; "" when the code has no record.
std::string Tbl_DescribeNpcTalkRecord(std::int32_t code);

void Tbl_ClearNpcQuestMarkers();
// A marker for a talk id that has one already is not stored.
void Tbl_AddNpcQuestMarker(std::int32_t talkId, std::int32_t level1, std::int32_t level2, std::int32_t quest1,
                           std::int32_t quest2);
const NpcQuestMarker* Tbl_FindNpcQuestMarker(std::int32_t talkId);
