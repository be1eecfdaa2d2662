#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/platform/os/dialog.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/text.h"

extern char** environ;

namespace os::desktop {

std::vector<std::string> RunChooser(const FileDialogSpec& desc) {
  std::vector<std::string> args = {"zenity", "--file-selection"};
  if (!desc.titleBig5.empty()) args.push_back("--title=" + Big5ToUtf8(desc.titleBig5));
  switch (desc.kind) {
    case FileDialogKind::Save: args.push_back("--save"); args.push_back("--confirm-overwrite"); break;
    case FileDialogKind::OpenMultiple: args.push_back("--multiple"); args.push_back("--separator=\n"); break;
    case FileDialogKind::Folder: args.push_back("--directory"); break;
    default: break;
  }
  if (!desc.pattern.empty() && desc.kind != FileDialogKind::Folder) args.push_back("--file-filter=" + desc.pattern);
  std::string start = desc.initialDir.empty() ? std::string() : ResolveHostPath(desc.initialDir.c_str());
  if (!start.empty() && start.back() != '/') start += '/';
  start += desc.initialName;
  if (!start.empty()) args.push_back("--filename=" + start);

  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&fa, pipefd[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, "zenity", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(pipefd[1]);
  std::string out;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0 && out.size() < 1 << 20) out.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(pipefd[0]);
  int status = 0;
  if (rc != 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::string> paths;
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) nl = out.size();
    if (nl > pos) paths.push_back(ToGamePath(out.substr(pos, nl - pos)));
    pos = nl + 1;
  }
  return paths;
}

}  // namespace os::desktop
