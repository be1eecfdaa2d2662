#pragma once
// table_dump: prints record tables read from definition-text files through the record-table
// kit, with every problem the load raised. Three forms:
//   --values FILE           every value of every block with its parse
//   --block NAME FILE...    a table by code of blocks NAME (the later files extend it)
//   --table NAME FILE...    a declared table of the client (see client/tables/table_catalogue.h)
//   --boot GAMEDIR          the client's boot list of record tables, in boot order
// The library form serves the tool and its tests.

#include <cstdint>
#include <string>
#include <vector>

namespace tabledump {

struct Options {
  enum class Mode { kNone, kValues, kBlock, kTable, kBoot, kHelp } mode = Mode::kNone;
  std::string name;                 // block or table name
  std::vector<std::string> files;
  std::string codeKey = "code";
  std::int32_t max = 65000;         // highest code of a --block table without --ini
  bool fromIni = false;             // capacity from [ini] max
  bool oneCode = false;
  std::int32_t code = 0;
  std::string includeDir;           // where #include files are found
  std::string effectsDir;           // folder of the sound-effect list
  std::string shapeTable;           // shape-name table file
};

const char* Usage();
// False (and the reason) for a bad command line.
bool ParseArgs(const std::vector<std::string>& args, Options& options, std::string& error);
// Runs a parsed command: 0 done, 1 a file could not be read.
int Run(const Options& options, std::string& out, std::string& err);

}  // namespace tabledump
