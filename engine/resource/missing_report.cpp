/*
 * Turns each missed lookup into a text entry, checks it against a set of the entries already seen,
 * and keeps new ones in a vector for their order before passing them to the sink; all functions
 * share one report, created on first use.
 */
#include "engine/resource/missing_report.h"

#include <set>

namespace {

struct MissingReport {
  std::set<std::string> seen;
  std::vector<std::string> entries;
  MissingSinkFn sink = nullptr;
};

MissingReport& Report() {
  static MissingReport report;
  return report;
}

// A run that asks for thousands of different absent names is already plainly broken; the cap
// keeps the report from growing without bound on hostile data.
constexpr std::size_t kMaxEntries = 4096;

}  // namespace

const char* Res_MissingKindName(MissingKind kind) {
  switch (kind) {
    case MissingKind::kText:
      return "text";
    case MissingKind::kMessage:
      return "message";
    case MissingKind::kShape:
      return "shape";
    case MissingKind::kSound:
      return "sound";
    case MissingKind::kPicture:
      return "picture";
  }
  return "resource";
}

void Res_NoteMissing(MissingKind kind, const char* name) {
  MissingReport& r = Report();
  // Once 4096 entries are held nothing more is noted, and the sink is not called either.
  if (r.entries.size() >= kMaxEntries) return;
  std::string entry = Res_MissingKindName(kind);
  entry += ' ';
  entry += (name != nullptr && name[0] != '\0') ? name : "?";
  // A repeat stops here, so the set and the vector hold the same entries.
  if (!r.seen.insert(entry).second) return;
  r.entries.push_back(entry);
  if (r.sink != nullptr) r.sink(entry.c_str());
}

void Res_NoteMissingId(MissingKind kind, std::int64_t id) { Res_NoteMissing(kind, std::to_string(id).c_str()); }

void Res_SetMissingSink(MissingSinkFn sink) { Report().sink = sink; }

std::vector<std::string> Res_GetMissing() { return Report().entries; }

void Res_ClearMissing() {
  Report().seen.clear();
  Report().entries.clear();
}
