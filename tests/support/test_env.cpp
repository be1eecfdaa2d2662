#include "tests/support/test_env.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>

#include "client/shell/engine_hooks.h"

namespace qvtest {

void InstallTestEnvironment() {
  // Tests never open a real window or sound device.
  setenv("QV_BACKEND", "headless", 1);
  // Secrets the client and the starter seal (qvconfig.ini's passwords) use a key of the build's
  // own, never the user's; tests that check keys set a folder of their own.
  setenv("XDG_CONFIG_HOME", (BuildDir() / "test-config").c_str(), 1);
  // Tests run parts of the client without its boot, which installs these first thing.
  App_InstallEngineHooks();
}

TempDir::TempDir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto candidate = base / ("qvtest-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& bytes) const {
  auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full;
}

std::filesystem::path BuildDir() { return QV_BUILD_DIR; }
std::filesystem::path SourceDir() { return QV_SOURCE_DIR; }

std::filesystem::path ArtefactDir() {
  const char* named = std::getenv("QV_ARTEFACT_DIR");
  std::filesystem::path dir = (named && *named) ? std::filesystem::path(named) : BuildDir() / "artefacts";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace qvtest
