#pragma once
// Golden transcripts of the ui_probe: one file per scenario, compared line by line, with a
// short diff of the lines that differ.

#include <string>

namespace uiprobe {

// A unified-style diff ("-" expected, "+" got, " " kept around changes); empty when equal.
std::string DiffLines(const std::string& expected, const std::string& got);

}  // namespace uiprobe
