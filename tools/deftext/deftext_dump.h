#pragma once
// Prints the parsed definition database as text, one line per node, so a definition text can
// be checked against an expected dump:
//   [block name]
//   key=value        (a key without value prints "key=")
// Keys that stand before any block print before the first block line.

#include <string>

namespace deftext {

// Dump of the database as it is now.
std::string DumpDatabase();
// Frees the database, parses `text` and answers its dump (the database is freed again).
std::string DumpText(const std::string& text);

}  // namespace deftext
