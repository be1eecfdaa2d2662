#pragma once
// The rest of the boot list's record tables for the sample game: every file the client's boot
// loads that the other sample tables do not write, small but well-formed, so the boot raises
// no table problem. Tables the road's screens read are left without records (a comment, and
// the [ini] block where a table needs one), so they change nothing on the road; the sets,
// gates, cards, blessings and the equipment book carry records of their own. `scale` repeats
// those records (the benchmark's larger game).

#include <string>
#include <vector>

#include "tools/pak/pak_tool.h"

namespace samplegame {

// The set names are read as a loose file of the game directory, not from the archives.
inline constexpr const char* kSetNameFile = "DATA/SetName.txt";

// The archive entries (names as the boot list spells them).
std::vector<paktool::Entry> SampleBootTableFiles(int scale = 1);
std::string SampleSetNameTable(int scale = 1);
// Adds the entries whose names `entries` does not hold yet (compared without regard to case).
void AddSampleBootTables(std::vector<paktool::Entry>* entries, int scale = 1);

}  // namespace samplegame
