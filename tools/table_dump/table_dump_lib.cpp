// table_dump's command line and output (see table_dump_lib.h).

#include "tools/table_dump/table_dump_lib.h"

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "client/shell/boot.h"
#include "client/shell/boot_tables.h"
#include "client/tables/item_table.h"
#include "client/tables/set_tables.h"
#include "client/tables/table_catalogue.h"
#include "client/world/client_files.h"
#include "client/tables/table_read.h"
#include "client/tables/table_store.h"
#include "engine/platform/errors.h"
#include "engine/platform/os/text.h"
#include "engine/platform/platform.h"
#include "engine/resource/deftext.h"
#include "engine/resource/shape_names.h"
#include "engine/sound/sound.h"

namespace tabledump {

namespace {

// Collects the problems of a load and prints them after its lines.
class ProblemLog {
 public:
  // The sink keeps this object's address, so a log has to stay in place while tables load. Each
  // Dump function makes its log before its first load and holds it until it returns.
  ProblemLog() {
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p); });
  }
  // Takes the sink away again, since a problem raised later would otherwise be pushed into a
  // destroyed vector.
  ~ProblemLog() { Tbl_SetProblemSink(nullptr); }
  // Doubles as a bookmark: callers note the size before a parse or load, then compare or subtract
  // afterwards to find what that step raised.
  std::size_t size() const { return problems_.size(); }
  // The numbers raised since `from`, as " [problems 206 209]" ("" when none).
  std::string NumbersSince(std::size_t from) const {
    std::string s;
    for (std::size_t i = from; i < problems_.size(); ++i) s += ' ' + std::to_string(problems_[i].number);
    return s.empty() ? s : " [problems" + s + "]";
  }
  void Print(std::string& out) const {
    for (const TableProblem& p : problems_) {
      out += "problem " + std::to_string(p.number) + " file=" + p.file + " text=\"" + p.text + "\"";
      if (p.hasId) out += " id=" + std::to_string(p.id);
      out += '\n';
    }
  }

 private:
  std::vector<TableProblem> problems_;
};

bool ParseInt(const std::string& text, std::int32_t& out) {
  char* end = nullptr;
  // Base 0 lets the prefix choose the base, so "16", "0x10" and "020" all give 16.
  const long v = std::strtol(text.c_str(), &end, 0);
  // Refuses text with no digits, text with anything after the number ("12x") and values outside 32
  // bits. `out` is written only on success.
  if (end == text.c_str() || *end != '\0' || v < -0x7FFFFFFFL - 1 || v > 0x7FFFFFFFL) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// One value as the readers see it: a comma list split (empty parts 0), else one value.
std::string ParseShown(const char* value) {
  if (std::strchr(value, ',') == nullptr) return std::to_string(Tbl_ParseValue(value, 0));
  std::int32_t parts[256];
  const std::int32_t n = Tbl_SplitIntList(value, parts, 0);
  std::string s = "[";
  // The comma goes before every part but the first: parts 4, 0 and 7 print as "[4,0,7]", and a
  // count of 0 prints as "[]".
  for (std::int32_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(parts[i]);
  return s + "]";
}

// Each name source is optional, and an empty option leaves that source alone. Run calls this ahead
// of every mode, so the names are set up before any table text is read.
void SetUpNames(const Options& o) {
  if (!o.includeDir.empty()) Res_SetIncludeDir(o.includeDir.c_str());
  if (!o.effectsDir.empty()) {
    std::string dir = o.effectsDir;
    // The folder is handed on with a closing separator: "snd" becomes "snd/", while "snd/" and
    // "snd\" stay as they are. back() needs the non-empty check above.
    if (dir.back() != '/' && dir.back() != '\\') dir += '/';
    Snd_LoadEffectList(dir.c_str(), "");
  }
  if (!o.shapeTable.empty()) Shape_LoadNameTable(o.shapeTable.c_str());
}

int DumpValues(const Options& o, std::string& out, std::string& err) {
  // Declared before the text scope, so the sink is already in place while the file is opened and
  // is removed only after the scope has closed.
  ProblemLog log;
  DefTextScope text(o.files[0].c_str());
  if (!text.ok()) {
    err += "table_dump: cannot read " + o.files[0] + "\n";
    return 1;
  }
  // Scratch space for the names and values the walk calls hand back. Nothing reads it, which is
  // why one small buffer can serve as both key and value; the real strings come from
  // Res_GetBlockName and Res_GetNodeValue.
  char skip[8];
  // No name on the first node means there is nothing to walk. That counts as a clean run with exit
  // 0, not as a failed read.
  if (Res_GetBlockName(1) == nullptr) {
    out += "problems: 0\n";
    return 0;
  }
  for (DefinitionBlock block = 1; block != 0; block = Res_NextBlockName(block, skip, sizeof skip)) {
    if (!Res_IsBlockNode(block)) continue;
    out += "[" + std::string(Res_GetBlockName(block)) + "]\n";
    // The key walk starts from the block's own handle and moves on from each key it finds, until a
    // handle of 0 ends it.
    for (DefinitionBlock key = block; (key = Res_NextKey(key, skip, sizeof skip, skip, sizeof skip)) != 0;) {
      const char* value = Res_GetNodeValue(key);
      const std::size_t before = log.size();
      std::string shown = ParseShown(value);
      // A list that read cleanly also shows its OR and its range.
      if (std::strchr(value, ',') != nullptr && log.size() == before)
        shown += " or=" + std::to_string(Tbl_ParseOrList(value)) + " range=" + std::to_string(Tbl_ParseRange(value, 0));
      // The numbers are gathered last, so they cover the first parse and also the OR and range
      // parses, which run only when the split raised nothing.
      out += std::string(Res_GetBlockName(key)) + " = \"" + value + "\" -> " + shown + log.NumbersSince(before) + "\n";
    }
  }
  log.Print(out);
  out += "problems: " + std::to_string(log.size()) + "\n";
  return 0;
}

int DumpBlockTable(const Options& o, std::string& out, std::string& err) {
  ProblemLog log;
  // code -> key -> values, in file order of the keys.
  std::map<std::int32_t, std::vector<std::pair<std::string, std::string>>> records;
  // Set from the first file. That file either opens or ends the function, so the -1 never reaches
  // the range check on codes.
  std::int32_t capacity = -1;
  for (std::size_t f = 0; f < o.files.size(); ++f) {
    DefTextScope text(o.files[f].c_str());
    if (!text.ok()) {
      if (f == 0) {
        err += "table_dump: cannot read " + o.files[f] + "\n";
        return 1;
      }
      continue;  // an extension file that is missing adds nothing
    }
    if (f == 0) {
      // Codes run from 0 up to and including max, hence the extra one: the default 65000 gives a
      // capacity of 65001, so code 65000 is kept and 65001 is dropped. The shape is worked out
      // while the first file is open, and extension files do not change it.
      TableShape shape{o.name.c_str(), o.codeKey.c_str(), o.max + 1, o.fromIni};
      capacity = Tbl_ShapeCapacity(shape);
    }
    char skip[8];
    for (BlockRef block : text.Blocks(o.name.c_str())) {
      const std::int32_t code = block.Int(o.codeKey.c_str(), 0);
      // Drops code 0 and negative codes as well as those past the capacity. Such a block leaves no
      // record and is not counted.
      if (code <= 0 || code >= capacity) continue;
      auto& fields = records[code];
      // A later block with the same code replaces the whole record instead of merging with it. If
      // the first file gives code 5 the keys a and b and an extension gives it only a, then b is
      // gone.
      fields.clear();
      for (DefinitionBlock k = block.handle(); (k = Res_NextKey(k, skip, sizeof skip, skip, sizeof skip)) != 0;)
        fields.emplace_back(Res_GetBlockName(k), ParseShown(Res_GetNodeValue(k)));
    }
  }
  out += "table [" + o.name + "] capacity " + std::to_string(capacity) + "\n";
  std::size_t shown = 0;
  for (const auto& [code, fields] : records) {
    // Narrows the printed lines only. The record count and the problems at the end still cover
    // everything that was loaded.
    if (o.oneCode && code != o.code) continue;
    out += "code " + std::to_string(code) + ":";
    for (const auto& [k, v] : fields) out += " " + k + "=" + v;
    out += "\n";
    ++shown;
  }
  if (o.oneCode && shown == 0) out += "code " + std::to_string(o.code) + ": no record\n";
  log.Print(out);
  out += "records: " + std::to_string(records.size()) + ", problems: " + std::to_string(log.size()) + "\n";
  return 0;
}

int DumpDeclaredTable(const Options& o, std::string& out, std::string& err) {
  const TableCatalogueEntry* table = Tbl_FindCatalogueTable(o.name.c_str());
  // An unknown name exits 2, the same code main uses for a bad command line, and lists the names
  // that would work.
  if (table == nullptr) {
    err += "table_dump: no table named " + o.name + "; known:";
    for (const TableCatalogueEntry& e : Tbl_GetTableCatalogue()) err += std::string(" ") + e.name;
    err += "\n";
    return 2;
  }
  ProblemLog log;
  // Filled in by the load inside the recovery point. If it is still negative after a normal
  // return, the first file is reported as unreadable.
  std::int32_t records = -1;
  // A table whose rules stop the client on bad data (an undefined script function, a malformed
  // soul-set line) stops the dump the same way: its text and a failure exit.
  if (Plat_SetRecoveryPoint([&] { records = table->load(o.files); }) != 0) {
    // Problems raised before the stop are still printed, since they may explain it. The record
    // lines and counts are left out.
    log.Print(out);
    const char* text = Plat_GetFatalText();
    // The fatal text is converted from Big5 so that it reads properly on a UTF-8 terminal; a null
    // text becomes an empty one.
    err += "table_dump: stopped: " + os::Big5ToUtf8(text ? text : "") + "\n";
    return 3;
  }
  if (records < 0) {
    err += "table_dump: cannot read " + o.files[0] + "\n";
    return 1;
  }
  const std::int32_t capacity = table->capacity();
  for (std::int32_t code = 0; code < capacity; ++code) {
    if (o.oneCode && code != o.code) continue;
    // An empty description marks a code with no record, so gaps in the table print nothing.
    const std::string line = table->describe(code);
    if (!line.empty()) out += "code " + std::to_string(code) + ": " + line + "\n";
  }
  log.Print(out);
  out += "codes: 0.." + std::to_string(capacity - 1) + "\n";
  out += "records: " + std::to_string(records) + ", problems: " + std::to_string(log.size()) + "\n";
  return 0;
}

// Records of a declared table as loaded now: the codes its description shows.
std::int32_t CountRecords(const char* name) {
  // A row with no table name, or one the catalogue does not know, gives -1, which DumpBoot prints
  // as "-" to keep it apart from a table with 0 records.
  const TableCatalogueEntry* table = name != nullptr ? Tbl_FindCatalogueTable(name) : nullptr;
  if (table == nullptr) return -1;
  std::int32_t n = 0;
  // Counts the table as it stands, not what the last file added. When two boot rows name the same
  // table, the second line shows the total after both.
  for (std::int32_t code = 0, cap = table->capacity(); code < cap; ++code) n += table->describe(code).empty() ? 0 : 1;
  return n;
}

// The boot list of a game directory, loaded in boot order the way the client loads it.
int DumpBoot(const Options& o, std::string& out, std::string& err) {
  std::error_code ec;
  // Changes the working directory of the whole process, because the boot rows use paths relative
  // to the game directory, such as DATA\ITEM.TXT.
  std::filesystem::current_path(o.files[0], ec);
  if (ec) {
    err += "table_dump: cannot enter " + o.files[0] + "\n";
    return 1;
  }
  // Run has already called this for the starting directory. It is repeated here after the move and
  // before the archives are mounted.
  Plat_InitDirectories();
  if (!Boot_MountArchives(-1)) {
    err += "table_dump: the archives of " + o.files[0] + " cannot be mounted\n";
    return 1;
  }
  // The item files are not taken from Boot_GetRecordTableRows, so they are put in front of its
  // rows. The table file comes before the one that adds to it.
  static const BootTableRow kItemRows[] = {{Tbl_LoadItemTable, "DATA\\ITEM.TXT", "item"},
                                           {Tbl_AddItemTable, "DATA\\ITEM2.TXT", "item"}};
  std::vector<BootTableRow> rows(std::begin(kItemRows), std::end(kItemRows));
  for (const BootTableRow& row : Boot_GetRecordTableRows())
    if (row.load != nullptr) rows.push_back(row);
  ProblemLog log;
  std::int32_t missing = 0, n = 0;
  for (const BootTableRow& row : rows) {
    // The set-name table is looked for under its own path; every other file goes through
    // Win_Util_ResolveDataPath first.
    const bool loose = row.load == Tbl_LoadSetNameTable;
    const bool present = Win_Util_FileExists(loose ? row.file : Win_Util_ResolveDataPath(row.file)) > 0;
    const std::size_t before = log.size();
    // The row is loaded even when its file was not found, so the load runs as it would at boot and
    // the line below only marks the file as missing.
    if (Plat_SetRecoveryPoint([&] { Boot_LoadRecordTableRow(row); }) != 0) {
      const char* text = Plat_GetFatalText();
      err += std::string("table_dump: stopped at ") + row.file + ": " + os::Big5ToUtf8(text ? text : "") + "\n";
      return 3;
    }
    const std::int32_t records = CountRecords(row.table);
    missing += present ? 0 : 1;
    out += std::to_string(++n) + " " + row.file + " table=" + (row.table != nullptr ? row.table : "-") +
           " records=" + (records < 0 ? std::string("-") : std::to_string(records)) +
           " problems=" + std::to_string(log.size() - before) + (present ? "" : " missing") + "\n";
  }
  log.Print(out);
  out += "files: " + std::to_string(rows.size()) + ", missing: " + std::to_string(missing) +
         ", problems: " + std::to_string(log.size()) + "\n";
  // A missing file outranks problems: a run with both exits 1, and 4 means every file was there
  // but something in them was reported.
  if (missing != 0) return 1;
  return log.size() != 0 ? 4 : 0;
}

}  // namespace

const char* Usage() {
  return "usage: table_dump [names] --values FILE\n"
         "       table_dump [names] --block NAME [--code-key KEY] [--max N | --ini] [--code N] FILE...\n"
         "       table_dump [names] --table NAME [--code N] FILE...\n"
         "       table_dump --boot GAMEDIR\n"
         "       table_dump --help\n"
         "Reads definition-text files through the client's record-table kit and prints:\n"
         "  --values  every key of every block with its value as the readers parse it\n"
         "  --block   the records by code of the blocks NAME (codes 1..N, default 65000, or\n"
         "            [ini] max with --ini); files after the first extend the table\n"
         "  --table   a declared table of the client (npc_talk: SCRIPTFUNC.TXT, then NPC_TALK.TXT and\n"
         "            its extension files; a script call the client refuses exits 3 with its text)\n"
         "then every problem raised (206 bad value, 209 bad list, 210 id out of range, 211 id\n"
         "twice) and the counts. Names: --include DIR (#include files), --effects DIR (the\n"
         "sound-effect list), --shapes FILE (the shape-name table).\n"
         "  --boot    mounts the game directory's archives and loads the client's boot list of record\n"
         "            tables in boot order: one line per file with the records of its table and the\n"
         "            problems it raised; exit 1 when a file is missing, 4 when problems were raised\n";
}

bool ParseArgs(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even with a leading dash, so "--code -1" reads -1.
    // Advancing i here keeps the loop from treating the value as an option or a file.
    auto next = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.mode = Options::Mode::kHelp;
      // Returns at once, so help needs neither a mode nor a file, and arguments after it are not
      // checked.
      return true;
    } else if (a == "--boot") {
      o.mode = Options::Mode::kBoot;
    } else if (a == "--values") {
      o.mode = Options::Mode::kValues;
    } else if (a == "--block" || a == "--table") {
      // Mode options overwrite each other, so the last one given decides.
      o.mode = a == "--block" ? Options::Mode::kBlock : Options::Mode::kTable;
      if (!next(o.name)) return false;
    } else if (a == "--code-key") {
      if (!next(o.codeKey)) return false;
    } else if (a == "--max" || a == "--code") {
      if (!next(v)) return false;
      std::int32_t n = 0;
      // --max must stay below kTblMaxCapacity because DumpBlockTable adds one to it to get the
      // capacity. --code accepts any 32-bit number.
      if (!ParseInt(v, n) || (a == "--max" && (n < 0 || n >= kTblMaxCapacity))) {
        error = "bad number for " + a + ": " + v;
        return false;
      }
      if (a == "--max") o.max = n;
      else {
        o.code = n;
        // A separate flag is needed because 0 is a code that can be asked for, so `code` alone
        // cannot say whether the option was given.
        o.oneCode = true;
      }
    } else if (a == "--ini") {
      o.fromIni = true;
    } else if (a == "--include") {
      if (!next(o.includeDir)) return false;
    } else if (a == "--effects") {
      if (!next(o.effectsDir)) return false;
    } else if (a == "--shapes") {
      if (!next(o.shapeTable)) return false;
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      // Order matters: the first file is the base table and must be readable, while later ones
      // extend it.
      o.files.push_back(a);
    }
  }
  if (o.mode == Options::Mode::kNone) {
    error = "say --values, --block, --table or --boot";
    return false;
  }
  // The Dump functions read files[0] without checking, so this test is what makes that valid.
  if (o.files.empty()) {
    error = "no file given";
    return false;
  }
  return true;
}

int Run(const Options& o, std::string& out, std::string& err) {
  Plat_InitDirectories();
  SetUpNames(o);
  switch (o.mode) {
    case Options::Mode::kValues:
      return DumpValues(o, out, err);
    case Options::Mode::kBlock:
      return DumpBlockTable(o, out, err);
    case Options::Mode::kTable:
      return DumpDeclaredTable(o, out, err);
    case Options::Mode::kBoot:
      return DumpBoot(o, out, err);
    // Reached for kNone and kHelp. main handles help itself, so this serves callers that use Run
    // directly.
    default:
      out += Usage();
      return 0;
  }
}

}  // namespace tabledump
