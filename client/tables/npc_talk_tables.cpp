// NPC talk, script-function and script tables, and the NPC quest-marker map (see
// npc_talk_tables.h).

#include "client/tables/npc_talk_tables.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "client/tables/records_by_code.h"
#include "client/tables/stage_groups.h"
#include "client/tables/state.h"
#include "client/tables/table_read.h"
#include "client/tables/table_store.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/text.h"
#include "engine/resource/deftext.h"

namespace {

// Loads script functions, talk steps and script lists from definition texts into one store and
// answers lookups by code. Each script call passes through ReadCall, which checks its argument
// count against the script-function table, so that table must be filled before the other two. Talk
// steps live in a normal and a classic array under one shared upper code limit, and the server
// mode picks the array at lookup. A call that fails its check throws StopLoad, which the public
// loaders catch, so what was stored before it stays.
constexpr std::int32_t kDefaultEntries = 201;  // without an [ini] block: codes 0..200

// Codes 0..kNpcTalkMaxCode.
struct TalkArray {
  RecordsByCode<NpcTalkRecord> records;
  std::vector<bool> present;  // by code: a block was read whole into its record
  bool isLoaded = false;
  bool loaded() const { return isLoaded; }
  void Reset() {
    records.Clear();
    present.clear();
    isLoaded = true;
  }
  // Grows the presence flags up to the code but leaves a new flag false, so Get keeps hiding the
  // record until the reader sets the flag after the last field.
  NpcTalkRecord& Slot(std::int32_t code) {
    const auto at = static_cast<std::size_t>(code);
    if (at >= present.size()) present.resize(at + 1, false);
    return records.Slot(code);
  }
  void Reserve(std::int32_t highest) {
    records.Reserve(highest);
    if (highest >= 0) present.reserve(static_cast<std::size_t>(highest) + 1);
  }
  const NpcTalkRecord* Get(std::int32_t code) const {
    if (code < 0 || static_cast<std::size_t>(code) >= present.size() || !present[static_cast<std::size_t>(code)])
      return nullptr;
    return records.Find(code);
  }
};
static_assert(kNpcTalkMaxCode <= RecordsByCode<NpcTalkRecord>::kMaxCode, "every talk code fits the index");

struct NpcTalkStore {
  std::vector<ScriptFuncRecord> funcs;  // entries + 1 spare
  std::int32_t funcEntries = 0;
  TalkArray normal, classic;
  std::int32_t talkCount = 0;
  std::vector<std::unique_ptr<ScriptTableEntry>> scriptIndex;
  std::map<std::int32_t, NpcQuestMarker> markers;
};
NpcTalkStore& NpcTalkTablesT() {
  static NpcTalkStore t;
  return t;
}

// Table size from the `max` key of the [ini] block in the text now open, so it must run while the
// caller's DefTextScope is alive. With max=300 it gives 301 entries, codes 0..300; a missing,
// negative or too large max gives 201.
std::int32_t IniMaxPlusOne() {
  const std::int32_t max = Tbl_GetInt("max", 1, Res_FindBlock("ini", 1), -1);
  if (max < 0 || max >= kTblMaxCapacity) return kDefaultEntries;
  return max + 1;
}

struct StopLoad {};

// Fatal error with one name (cut to fit) and up to three numbers; the texts are our own.
[[noreturn]] void StopOn(const char* utf8Format, const char* name, std::int32_t a = 0, std::int32_t b = 0,
                         std::int32_t c = 0) {
  char text[512];
  std::snprintf(text, sizeof text, os::Big5(utf8Format).c_str(), name, a, b, c);
  Plat_FatalError(text);
  // Without a recovery point the text was shown; the load still ends here.
  throw StopLoad{};
}

struct CallTexts {
  const char* undefined;
  const char* wrongCount;
};
constexpr CallTexts kScript1Texts = {
    "Script 1 Func(%s) 無定義 !!!",
    "ttttScript 1 Func(%s) 參數數目不符p_num(%d)gameGetScriptFuncParamNum(%d)id(%d) !!!"};
constexpr CallTexts kScript2Texts = {"Script 2 Func(%s) 無定義 !!!", "Script 2 Func(%s) 參數數目不符 !!!"};
constexpr CallTexts kScriptTblTexts = {"Script Func(%s) 無定義 !!!", "Script Func(%s) 參數數目不符 !!!"};

// Splits "name, v1, v2 ..." into the call and checks it against the script-function table.
// False (problem 209) when the name does not fit the record.
bool ReadCall(const char* value, ScriptCall& call, const CallTexts& texts) {
  call = ScriptCall{};
  const char* comma = std::strchr(value, ',');
  std::size_t nameLength = comma ? static_cast<std::size_t>(comma - value) : std::strlen(value);
  while (nameLength > 0 && (value[nameLength - 1] == ' ' || value[nameLength - 1] == '\t')) --nameLength;
  // Checked before the split copies the name into its 48-byte buffer; 47 characters is the longest
  // that fits with the NUL. For "foo , 3" the comma is at 4 and trimming the blank gives 3.
  if (nameLength >= sizeof call.name) {
    Tbl_ReportProblem(tbl_problem::kBadList, value);
    return false;
  }
  const std::int32_t given = Tbl_SplitNameValues(value, call.name, call.args);
  char define[64] = {};
  std::int32_t id = 0;
  if (!Res_LookupDefine(define, call.name) || !Res_ParseNumber(define, &id)) StopOn(texts.undefined, call.name);
  // An id outside the function table expects 0 parameters, so such a call passes only without
  // arguments.
  const std::int32_t expected = Tbl_GetScriptFuncParamCount(id);
  if (given != expected) StopOn(texts.wrongCount, call.name, given, expected, id);
  call.function = id;
  return true;
}

// Reads one talk file into `into`; the file's highest code, -1 when it cannot be read.
std::int32_t ReadTalkFile(const char* path, TalkArray& into, bool reset) {
  DefTextScope text(path);
  // Leaves before the reset, so an unreadable file does not touch the array.
  if (!text.ok()) return -1;
  if (reset || !into.loaded()) into.Reset();
  std::int32_t highest = 0;
  into.Reserve(text.HighestCode("npcmsg", kNpcTalkMaxCode));
  for (BlockRef block : text.Blocks("npcmsg")) {
    // A block without a code lands in slot 0, which Tbl_GetNpcTalkRecord never returns.
    const std::int32_t code = block.Int("code", 0);
    if (code < 0 || code > kNpcTalkMaxCode) continue;
    if (code > highest) highest = code;
    NpcTalkRecord& r = into.Slot(code);
    // A later block with the same code replaces the earlier record as a whole; keys it lacks fall
    // back to 0 rather than keep the old values.
    r = NpcTalkRecord{};
    r.code = static_cast<std::uint16_t>(code);
    r.msg = block.Int("msg", 0);
    r.talker = static_cast<std::int16_t>(block.Int("talker", 0));
    r.nextId = block.Int("next_id", 0);
    r.end = static_cast<std::int16_t>(block.Int("end", 0) != 0 ? -1 : 0);
    // Answer texts are read only when the block also has option_id; otherwise all four pairs stay
    // 0.
    if (block.Value("option_id") != nullptr) {
      block.List("option_id", r.optionId, 4);
      block.List("option_text", r.optionText, 4);
    }
    // For a name that is too long ReadCall returns false with the call already blanked, so the
    // step is kept with an empty script; an undefined name or a wrong count ends the load here.
    if (const char* v = block.Value("script_1")) ReadCall(v, r.script1, kScript1Texts);
    if (const char* v = block.Value("script_2")) ReadCall(v, r.script2, kScript2Texts);
    r.scriptTbl1 = block.Int("script_tbl_1", 0);
    r.scriptTbl2 = block.Int("script_tbl_2", 0);
    r.warTalk = static_cast<std::uint16_t>(block.Int("war_talk", 0));
    // Set last: when a call above throws, a code new to the array stays invisible instead of
    // showing a half-filled record.
    into.present[static_cast<std::size_t>(code)] = true;
  }
  return highest;
}

// Picks the array by a case-sensitive file-name match and maintains talkCount, the upper limit for
// lookups in both arrays. The first normal load sets it afresh while classic loads only raise it,
// so the normal file goes first: highest codes 500 then 620 give 620, but the other order gives
// 500 and hides classic steps 501..620.
void ReadTalk(const char* path, bool first) {
  if (path == nullptr) return;
  const bool classic = std::strstr(path, first ? "NPC_TALK_CLASSIC.TXT" : "NPC_TALK_EXP_CLASSIC.TXT") != nullptr;
  NpcTalkStore& t = NpcTalkTablesT();
  if (classic) {
    // Read into a separate array first, so an unreadable or stopped base file leaves the previous
    // classic table in place.
    TalkArray fresh;
    TalkArray& into = first ? fresh : t.classic;
    const std::int32_t highest = ReadTalkFile(path, into, first);
    if (highest < 0) return;
    if (first) t.classic = std::move(fresh);
    if (highest > t.talkCount) t.talkCount = highest;
    return;
  }
  if (first) {
    // Zero during the read, so after a stopped load Tbl_GetNpcTalkRecord answers null for every
    // code although some blocks were already stored.
    t.talkCount = 0;
    const std::int32_t highest = ReadTalkFile(path, t.normal, true);
    if (highest < 0) {
      t.normal.Reset();  // freed and reallocated, then nothing read into it
      return;
    }
    t.talkCount = highest;
    return;
  }
  const std::int32_t highest = ReadTalkFile(path, t.normal, false);
  if (highest > t.talkCount) t.talkCount = highest;
}

}  // namespace

// ---- script functions ----

void Tbl_LoadScriptFuncTable(const char* path) {
  DefTextScope text(path);
  if (!text.ok()) return;
  NpcTalkStore& t = NpcTalkTablesT();
  const std::int32_t entries = IniMaxPlusOne();
  // The spare record covers id == entries, which Tbl_GetScriptFuncParamCount lets through. With
  // max=50 there are 51 entries and 52 records; id 51 reads the spare and gets 0.
  t.funcs.assign(static_cast<std::size_t>(entries) + 1, ScriptFuncRecord{});
  t.funcEntries = entries;
  for (BlockRef block : text.Blocks("script_func")) {
    const std::int32_t code = block.Int("code", 0);
    if (code < 0 || code >= entries) continue;
    t.funcs[static_cast<std::size_t>(code)] = ScriptFuncRecord{code, block.Int("param_num", 0)};
  }
}

std::int32_t Tbl_GetScriptFuncParamCount(std::int32_t id) {
  const NpcTalkStore& t = NpcTalkTablesT();
  if (id <= 0 || id > t.funcEntries || t.funcs.empty()) return 0;
  return t.funcs[static_cast<std::size_t>(id)].paramNum;
}

std::int32_t Tbl_GetScriptFuncCount() { return NpcTalkTablesT().funcEntries; }

// ---- script table ----

namespace {
void ReadScriptTable(const char* path) {
  DefTextScope text(path);
  if (!text.ok()) return;
  NpcTalkStore& t = NpcTalkTablesT();
  const std::int32_t entries = IniMaxPlusOne();
  t.scriptIndex.clear();
  t.scriptIndex.resize(static_cast<std::size_t>(entries));
  // The pool the entries share: each entry takes 4 + 4 n bytes, each call its name with the NUL
  // and 132 bytes of arguments.
  std::int64_t used = 0;
  for (BlockRef block : text.Blocks("script_tbl")) {
    const std::int32_t code = block.Int("code", 0);
    const std::int32_t n = block.Count("script");
    if (code < 0 || code >= entries) continue;
    // An entry whose list head does not fit is skipped whole, but a shorter one later may still
    // fit. A head for two calls takes 4 + 8 = 12 bytes; a call named abc adds 4 + 132 = 136.
    if (used + 4 + 4LL * n > kScriptPoolBytes) {
      Tbl_ReportProblemWithId(tbl_problem::kBadList, "script_tbl", code);
      continue;
    }
    used += 4 + 4LL * n;
    auto entry = std::make_unique<ScriptTableEntry>();
    entry->count = n;
    bool full = false;
    block.ForEach("script", [&](const char* value, std::int32_t) {
      if (full) return;
      ScriptCall call{};
      if (!ReadCall(value, call, kScriptTblTexts)) return;
      const std::int64_t size = static_cast<std::int64_t>(std::strlen(call.name)) + 1 + 4 * kScriptCallArgs;
      if (used + size > kScriptPoolBytes) {
        Tbl_ReportProblemWithId(tbl_problem::kBadList, value, code);
        full = true;
        return;
      }
      used += size;
      entry->calls.push_back(call);
    });
    entry->count = static_cast<std::int32_t>(entry->calls.size());
    t.scriptIndex[static_cast<std::size_t>(code)] = std::move(entry);
  }
}
}  // namespace

void Tbl_LoadScriptTable(const char* path) {
  try {
    ReadScriptTable(path);
  } catch (const StopLoad&) {
  }
}

// Null for codes outside the index and for codes without a stored entry. The entry belongs to the
// store and goes away when the table is read again or cleared.
const ScriptTableEntry* Tbl_GetScriptTableEntry(std::int32_t code) {
  const NpcTalkStore& t = NpcTalkTablesT();
  if (code < 0 || static_cast<std::size_t>(code) >= t.scriptIndex.size()) return nullptr;
  return t.scriptIndex[static_cast<std::size_t>(code)].get();
}

std::int32_t Tbl_GetScriptTableCount() { return static_cast<std::int32_t>(NpcTalkTablesT().scriptIndex.size()); }

// Visits both calls of each normal talk step in code order, then the script table's lists. The
// classic array is not walked, unnamed calls are skipped, and the visitor gets all 33 arguments,
// unused ones as 0.
void Tbl_ForEachScriptCall(const ScriptCallVisitor& visit) {
  const NpcTalkStore& t = NpcTalkTablesT();
  auto one = [&](const ScriptCall& c) {
    if (c.name[0] != '\0') visit(c.function, std::span<const std::int32_t>(c.args));
  };
  for (std::int32_t code = 0; code < static_cast<std::int32_t>(t.normal.present.size()); ++code) {
    const NpcTalkRecord* r = t.normal.Get(code);
    if (r == nullptr) continue;
    one(r->script1);
    one(r->script2);
  }
  for (const std::unique_ptr<ScriptTableEntry>& entry : t.scriptIndex)
    if (entry != nullptr)
      for (const ScriptCall& c : entry->calls) one(c);
}

// ---- NPC talk ----

void Tbl_LoadNpcTalkTable(const char* path) {
  try {
    ReadTalk(path, true);
  } catch (const StopLoad&) {
  }
}
void Tbl_AddNpcTalkTable(const char* path) {
  try {
    ReadTalk(path, false);
  } catch (const StopLoad&) {
  }
}
std::int32_t Tbl_GetNpcTalkCount() { return NpcTalkTablesT().talkCount; }

const NpcTalkRecord* Tbl_GetNpcTalkRecord(std::int32_t code) {
  const NpcTalkStore& t = NpcTalkTablesT();
  if (code <= 0 || code > t.talkCount) return nullptr;
  // In server mode 4 a loaded classic table answers alone; a code it lacks is null even if the
  // normal table has it.
  const TalkArray& a = State_GetServerMode() == 4 && t.classic.loaded() ? t.classic : t.normal;
  return a.Get(code);
}

// Assigning a new TalkArray, unlike Reset, also drops the loaded flag, so mode 4 goes back to the
// normal table. The quest markers are kept.
void Tbl_ClearNpcTalkTables() {
  NpcTalkStore& t = NpcTalkTablesT();
  t.funcs.clear();
  t.funcEntries = 0;
  t.normal = TalkArray{};
  t.classic = TalkArray{};
  t.talkCount = 0;
  t.scriptIndex.clear();
}

std::string Tbl_DescribeNpcTalkRecord(std::int32_t code) {
  const NpcTalkRecord* r = Tbl_GetNpcTalkRecord(code);
  if (r == nullptr) return std::string();
  // Trailing zero arguments are left out, so a call written f,3,0 prints as f,3; a call without a
  // name prints as a dash.
  auto call = [](const ScriptCall& c) {
    std::string s = c.name;
    if (s.empty()) return std::string("-");
    std::int32_t last = kScriptCallArgs;
    while (last > 0 && c.args[last - 1] == 0) --last;
    for (std::int32_t i = 0; i < last; ++i) s += "," + std::to_string(c.args[i]);
    return s;
  };
  std::string s = "talker=" + std::to_string(r->talker) + " msg=" + std::to_string(r->msg) +
                  " next_id=" + std::to_string(r->nextId) + " end=" + std::to_string(r->end) +
                  " war_talk=" + std::to_string(r->warTalk) + " script_tbl=" + std::to_string(r->scriptTbl1) + "," +
                  std::to_string(r->scriptTbl2) + " options=";
  for (std::int32_t i = 0; i < 4; ++i)
    s += (i ? "," : "") + std::to_string(r->optionId[i]) + ":" + std::to_string(r->optionText[i]);
  s += " script_1=" + call(r->script1) + " script_2=" + call(r->script2);
  return s;
}

// ---- quest markers ----

void Tbl_ClearNpcQuestMarkers() { NpcTalkTablesT().markers.clear(); }

void Tbl_AddNpcQuestMarker(std::int32_t talkId, std::int32_t level1, std::int32_t level2, std::int32_t quest1,
                           std::int32_t quest2) {
  NpcTalkTablesT().markers.emplace(talkId, NpcQuestMarker{level1, level2, quest1, quest2});
}

// A character's title record is the marker its talk id has; the map of those records is the
// quest-marker map, filled again as each level's objects are placed.
const void* Tbl_FindTextRecord(std::int32_t id) { return id != 0 ? Tbl_FindNpcQuestMarker(id) : nullptr; }
void Tbl_ClearTextRecords() { Tbl_ClearNpcQuestMarkers(); }

// The pointer stays valid while other markers are added, since map nodes do not move, and ends
// with the next clear.
const NpcQuestMarker* Tbl_FindNpcQuestMarker(std::int32_t talkId) {
  const auto& m = NpcTalkTablesT().markers;
  const auto it = m.find(talkId);
  return it == m.end() ? nullptr : &it->second;
}
