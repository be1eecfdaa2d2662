#pragma once
// Process-wide set-up shared by every test program.

#include <filesystem>
#include <string>

namespace qvtest {

// Called once by the shared gtest main before any test runs.
void InstallTestEnvironment();

// A fresh empty directory below the system temporary directory, removed when the
// object dies. Tests make their fixtures in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes `bytes` to `relative` (parents created) and answers the full path.
  std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};

// Where the build put its programs (for tests that run tools or the client).
std::filesystem::path BuildDir();
std::filesystem::path SourceDir();

// Where tests leave files kept after the run (screenshots under a real X server): the folder
// named by QV_ARTEFACT_DIR, else <build>/artefacts; made when first asked for.
std::filesystem::path ArtefactDir();

}  // namespace qvtest
