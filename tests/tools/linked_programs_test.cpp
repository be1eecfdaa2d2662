// Every program of the build (online, the tools, the test programs and the benchmarks) links
// with no unresolved weak symbol of the project's own. A weak reference that nothing defines
// reads as "absent" at run time and silently turns its feature off (it also never pulls its
// owner out of the static libraries), so a name the program calls must be defined in it. Only
// the C and C++ run time's and the system libraries' weak references may stay unresolved.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Programs: executable ELF files of the build tree outside CMake's own folders and the test
// programs' shared cache (whose game folders other tests write and remove while this one runs: a
// folder gone under the walk ended it early, before it had reached the client).
std::vector<fs::path> Programs() {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::recursive_directory_iterator it(qvtest::BuildDir(), fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    if (it->is_directory()) {
      const std::string name = p.filename().string();
      if (name == "CMakeFiles" || name == "_deps" || name == "Testing" || name == "test-cache" || name.starts_with("."))
        it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file()) continue;
    if ((fs::status(p).permissions() & fs::perms::owner_exec) == fs::perms::none) continue;
    std::ifstream in(p, std::ios::binary);
    char magic[4] = {};
    if (!in.read(magic, 4) || std::string_view(magic, 4) != "\x7f" "ELF") continue;
    if (p.extension() == ".so" || p.extension() == ".o" || p.extension() == ".a") continue;
    out.push_back(p);
  }
  return out;
}

// What the run time and the system libraries leave weak and undefined on purpose.
bool RunTimeName(std::string_view name) {
  if (name.find('@') != std::string_view::npos) return true;  // versioned: a shared library's
  constexpr std::array<std::string_view, 16> kPrefixes = {
      "__gmon_start__", "_ITM_",    "__cxa_",    "__pthread",  "pthread_", "__libc_", "_Jv_",    "__register_frame_info",
      "__deregister_frame_info",    "__tls_get_addr", "__asan",  "__ubsan",  "__lsan",  "__sanitizer", "_ZGTt", "__dso_handle"};
  for (std::string_view p : kPrefixes)
    if (name.starts_with(p)) return true;
  return false;
}

std::string Demangled(const std::string& name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string out = status == 0 && d != nullptr ? std::string(d) : name;
  std::free(d);
  return out;
}

// The unresolved weak symbols of one program that are the project's own; "nm failed" when nm
// could not read it.
std::vector<std::string> OwnUnresolvedWeak(const fs::path& program) {
  const std::string command = "nm --undefined-only '" + program.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {"nm failed"};
  std::vector<std::string> out;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    // "                 w name" (weak function) or "v" (weak object).
    std::string_view l(line);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.remove_suffix(1);
    const std::size_t kind = l.find_first_not_of(' ');
    if (kind == std::string_view::npos || kind + 2 > l.size()) continue;
    if (l[kind] != 'w' && l[kind] != 'v') continue;
    const std::string name(l.substr(kind + 2));
    if (!RunTimeName(name)) out.push_back(Demangled(name));
  }
  if (pclose(pipe) != 0) return {"nm failed"};
  return out;
}

TEST(LinkedPrograms, NoProgramLinksWithAnUnresolvedWeakSymbolOfItsOwn) {
  if (std::system("nm --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "nm is not installed";
  const std::vector<fs::path> programs = Programs();
  std::set<std::string> names;
  for (const fs::path& p : programs) names.insert(p.filename().string());
  ASSERT_TRUE(names.count("online")) << "the client is not built in " << qvtest::BuildDir();

  // A few at a time: the scans read large files and the machine is shared.
  constexpr std::size_t kAtOnce = 4;
  for (std::size_t first = 0; first < programs.size(); first += kAtOnce) {
    std::vector<std::future<std::vector<std::string>>> batch;
    for (std::size_t i = first; i < std::min(first + kAtOnce, programs.size()); ++i)
      batch.push_back(std::async(std::launch::async, OwnUnresolvedWeak, programs[i]));
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const std::vector<std::string> weak = batch[i].get();
      std::string list;
      for (const std::string& w : weak) list += "\n  " + w;
      EXPECT_TRUE(weak.empty()) << fs::relative(programs[first + i], qvtest::BuildDir()).string()
                                << " links with unresolved weak symbols:" << list;
    }
  }
}

// The shipped companion programs carry their real backend only: nothing of the headless test
// backend (its forms, clock and fake processes) is linked into them.
TEST(LinkedPrograms, CompanionProgramsCarryNoHeadlessBackend) {
  if (std::system("nm --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "nm is not installed";
  for (const char* name : {"quickstart", "launcher"}) {
    const fs::path program = qvtest::BuildDir() / name;
    if (!fs::exists(program)) GTEST_SKIP() << name << " is not built (no Qt 6 Widgets)";
    const std::string command = "nm --defined-only '" + program.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> headless;
    std::size_t defined = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      ++defined;
      if (std::string_view(line).find("N3crt8headless") != std::string_view::npos) headless.push_back(line);
    }
    EXPECT_EQ(pclose(pipe), 0) << "nm failed on " << name;
    EXPECT_GT(defined, 100u) << name << " has no symbols to look at";
    EXPECT_TRUE(headless.empty()) << name << " carries " << headless.size() << " headless names, first "
                                  << (headless.empty() ? "" : headless.front());
  }
}

// The filter keeps the run time's names out and the project's in.
TEST(LinkedPrograms, OnlyRunTimeNamesAreLeftAlone) {
  for (const char* name : {"__gmon_start__", "_ITM_deregisterTMCloneTable", "__cxa_finalize@GLIBC_2.2.5",
                           "__cxa_pure_virtual@CXXABI_1.3", "__pthread_key_create", "pthread_cancel"})
    EXPECT_TRUE(RunTimeName(name)) << name;
  for (const char* name : {"_Z14Gfx_GetCameraXv", "Tbl_BuildLightMap", "_Z17Hud_GetNoticeModev"})
    EXPECT_FALSE(RunTimeName(name)) << name;
}

}  // namespace
