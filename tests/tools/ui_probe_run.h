// Running the ui_probe program from a test: where it is, the shell quoting, its output files.
#pragma once

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/samplegame/sample_game.h"
#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"

namespace uiprobe_run {

inline std::filesystem::path Probe() { return qvtest::BuildDir() / "tools" / "ui_probe" / "ui_probe"; }

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool HaveFont() { return std::filesystem::exists(samplegame::kDefaultFont); }

// A finished run: its exit code, its standard output and error, and the golden it wrote (when the
// caller reads one back).
struct ProbeRun {
  int exit = -1;
  std::string out, err, golden;
};

// Runs `command` (the probe's, its error output sent to `err`) and reads what it left.
inline ProbeRun RunProbeCommand(const std::string& command, const std::filesystem::path& err) {
  ProbeRun r;
  int status = 0;
  r.out = qvtest::RunCommand(command + " 2>" + Quote(err.string()), &status);
  r.exit = status == -1 ? -1 : WEXITSTATUS(status);
  r.err = ReadFile(err);
  return r;
}

}  // namespace uiprobe_run
