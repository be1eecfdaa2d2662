#include "engine/platform/os/process.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <cstring>

namespace os {
namespace {

// Abstract address: a leading NUL, then the name (not NUL-terminated).
bool MakeAddress(const char* name, sockaddr_un& addr, socklen_t& len) {
  if (!name) return false;
  std::size_t n = std::strlen(name);
  if (n == 0 || n > 100 || n + 1 > sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path + 1, name, n);
  len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return true;
}

}  // namespace

int ClaimNamedSlot(const char* name) {
  sockaddr_un addr;
  socklen_t len;
  if (!MakeAddress(name, addr, len)) return -1;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool IsNamedSlotHeld(const char* name) {
  int fd = ClaimNamedSlot(name);
  if (fd < 0) return true;
  ::close(fd);
  return false;
}

void ReleaseNamedSlot(int handle) {
  if (handle >= 0) ::close(handle);
}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(::getpid()); }

bool IsProcessRunning(std::int64_t pid) {
  if (pid <= 0 || pid > 0x7fffffff) return false;
  char path[48];
  std::snprintf(path, sizeof path, "/proc/%lld/stat", static_cast<long long>(pid));
  FILE* f = std::fopen(path, "re");
  if (f == nullptr) return false;
  char line[512];
  const std::size_t n = std::fread(line, 1, sizeof line - 1, f);
  std::fclose(f);
  line[n] = 0;
  // "pid (name) S ...": the name may hold blanks and parentheses, so the state follows the last ')'.
  const std::string text(line, n);
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  const char state = text[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

}  // namespace os
