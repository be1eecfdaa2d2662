#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/platform/os/dialog.h"
#include "engine/platform/os/fs.h"
#include "engine/platform/os/text.h"

extern char** environ;

namespace os::desktop {
namespace {

// Runs zenity with the arguments (no shell) and waits for it; answers its exit status, or -1
// when it could not start or did not end normally. posix_spawn, not fork: the client has
// threads of its own (sound, network), and a forked copy of it must not run library code that
// takes their locks. Its standard output is kept in `out` when asked for.
int RunZenity(std::vector<std::string>& args, std::string* out) {
  int pipefd[2];
  if (pipe2(pipefd, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, "zenity", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(pipefd[1]);
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0 && out != nullptr && out->size() < 1 << 20) out->append(buf, static_cast<std::size_t>(n));
    }
  }
  close(pipefd[0]);
  if (rc != 0) return -1;
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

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

  std::string out;
  if (RunZenity(args, &out) != 0) return {};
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

bool RunMessageBox(const std::string& textUtf8, const std::string& captionUtf8, std::uint32_t type, int* answer) {
  // Buttons of the Win32 box kinds: the first answer, the answer of the other button, and the
  // answer of closing the box.
  int first = 1, second = 1, closed = 1;
  bool question = false;
  switch (type & 0xF) {
    case 1: second = closed = 2; question = true; break;          // OK, Cancel
    case 3: first = 6; second = 7; closed = 2; question = true; break;  // Yes, No, Cancel
    case 4: first = 6; second = closed = 7; question = true; break;     // Yes, No
    case 5: first = 4; second = closed = 2; question = true; break;     // Retry, Cancel
    default: break;
  }
  std::vector<std::string> args = {"zenity"};
  if (question) {
    args.push_back("--question");
  } else {
    switch (type & 0xF0) {
      case 0x10: args.push_back("--error"); break;
      case 0x30: args.push_back("--warning"); break;
      default: args.push_back("--info"); break;
    }
  }
  args.push_back("--no-markup");
  if (!captionUtf8.empty()) args.push_back("--title=" + captionUtf8);
  args.push_back("--text=" + textUtf8);
  switch (type & 0xF) {
    case 1: args.push_back("--ok-label=OK"); args.push_back("--cancel-label=Cancel"); break;
    case 5: args.push_back("--ok-label=Retry"); args.push_back("--cancel-label=Cancel"); break;
    default: break;
  }
  const int status = RunZenity(args, nullptr);
  // 127: zenity is not installed (the spawn found nothing to run).
  if (status < 0 || status == 127) return false;
  *answer = status == 0 ? first : (status == 1 ? second : closed);
  return true;
}

}  // namespace os::desktop
