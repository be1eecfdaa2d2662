/*
 * Starts a program as a separate session and answers questions about running processes from wait
 * status and /proc links. StartProgram hands out a process id, and IsProcessRunning takes it back
 * later, reaping the child once it has ended. ExeFileName turns an exe link into a bare file name;
 * both this program's own name and the count of processes with a given name rest on it.
 */
#include "companion/rt/x11/posix_programs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "engine/platform/os/process.h"

extern char** environ;

namespace crt::posix {

std::int64_t StartProgram(const std::string& path) {
  // The directory is cut from the path: "/opt/game/client" gives "/opt/game", "/client" gives "/",
  // and a bare name gives ".".
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // After a failed spawn the pid variable has no defined value, so the result code decides.
  return rc == 0 ? pid : 0;
}

bool IsProcessRunning(std::int64_t pid) {
  // Zero and negative ids mean process groups or any child to waitpid, and a larger value would
  // not survive the cast to pid_t.
  if (pid <= 0 || pid > INT_MAX) return false;
  int status = 0;
  // The id comes back only when our own ended child was just reaped; 0 (still running) and -1 (not
  // our child) go on to the general test.
  if (waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == pid) return false;
  if (os::IsProcessRunning(pid)) return true;
  // It ended between the two looks: reap it now, or it stays a zombie nothing waits for.
  waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  return false;
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

namespace {

// The file name of a /proc/<pid>/exe link, without the " (deleted)" the kernel appends to a
// replaced executable.
std::string ExeFileName(const std::string& link) {
  char buf[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
    path.resize(path.size() - deleted.size());
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ExecutableFileName() { return ExeFileName("/proc/self/exe"); }

int CountProcessesNamed(std::string_view fileName) {
  int count = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Entries of /proc that are not all digits are not processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (ExeFileName("/proc/" + name + "/exe") != fileName) continue;
    if (os::IsProcessRunning(std::stoll(name))) ++count;
  }
  return count;
}

}  // namespace crt::posix
