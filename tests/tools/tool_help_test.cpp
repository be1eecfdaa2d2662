// Every tool answers --help with its usage on standard output and exit status 0: the built
// programs of tools/*/ and the scripts beside them.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/test_helpers.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void ExpectHelp(const std::string& name, const std::string& command) {
  SCOPED_TRACE(name);
  int status = -1;
  // Nothing on standard input, and never a window: a tool that waits for either fails here.
  const std::string out = qvtest::RunCommand("timeout 120 " + command + " --help </dev/null 2>/dev/null", &status);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Lower(out).find("usage"), std::string::npos) << "printed: " << out;
}

TEST(ToolHelp, EveryBuiltProgramAnswersHelp) {
  const fs::path source = qvtest::SourceDir() / "tools";
  std::vector<fs::path> folders;
  for (const fs::directory_entry& e : fs::directory_iterator(source))
    if (e.is_directory() && fs::exists(e.path() / "CMakeLists.txt")) folders.push_back(e.path());
  std::sort(folders.begin(), folders.end());
  ASSERT_FALSE(folders.empty());
  for (const fs::path& folder : folders) {
    const std::string name = folder.filename().string();
    const fs::path program = qvtest::BuildDir() / "tools" / name / name;
    if (!fs::exists(program)) {
      // A tool whose folder builds it only when a library is found (an indented call) may be
      // absent; one built unconditionally must be there.
      const std::string cmake = Slurp(folder / "CMakeLists.txt");
      const std::string call = "qv_tool(NAME " + name;
      const bool unconditional = cmake.rfind(call, 0) == 0 || cmake.find("\n" + call) != std::string::npos;
      EXPECT_FALSE(unconditional) << name << " is always built but missing at " << program;
      continue;
    }
    ExpectHelp(name, program.string());
  }
}

// The companion programs sit beside the client at the top of the build (built where their
// window library is installed).
TEST(ToolHelp, TheCompanionProgramsAnswerHelp) {
  for (const char* name : {"quickstart"}) {
    const fs::path program = qvtest::BuildDir() / name;
    if (fs::exists(program)) ExpectHelp(name, program.string());
  }
}

TEST(ToolHelp, EveryScriptAnswersHelp) {
  for (const char* folder : {"tools", "bench"})
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(qvtest::SourceDir() / folder)) {
      if (!e.is_regular_file() || e.path().extension() != ".sh") continue;
      ExpectHelp(e.path().filename().string(), "bash " + e.path().string());
    }
}

}  // namespace
