#include "engine/platform/os/shared_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace os {

FileLock::FileLock(const std::string& path) {
  const std::string lockPath = path + ".lock";
  fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) return;
  while (::flock(fd_, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    ::close(fd_);
    fd_ = -1;
    return;
  }
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor drops the lock
}

int OpenRegular(const std::string& path, int flags, unsigned createMode) {
  // Without O_NONBLOCK a FIFO holds the open until a writer comes; with it the open answers at
  // once and the kind check below refuses it.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(createMode));
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = ENXIO;
    return -1;
  }
  const int fl = ::fcntl(fd, F_GETFL);
  if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

namespace {

bool ReadCapped(const std::string& path, std::size_t maxBytes, std::string& out, bool* truncated) {
  out.clear();
  if (truncated) *truncated = false;
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return false;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::size_t room = maxBytes - out.size();
    if (static_cast<std::size_t>(n) > room) {
      out.append(buffer, room);
      if (truncated) *truncated = true;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

void IgnoreFileSizeSignal() {
  // Past a file-size limit a write answers EFBIG, which the writer reports; the default action
  // of SIGXFSZ would end the program and leave the temporary file behind instead. Asked on every
  // write, so a disposition someone reset meanwhile is mended too; a handler of the program's own
  // is left alone.
  struct sigaction now {};
  if (::sigaction(SIGXFSZ, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL)
    return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, bool* truncated) {
  return ReadCapped(path, maxBytes, out, truncated);
}

bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out) {
  return ReadCapped(path, maxBytes, out, nullptr);
}

bool WriteFileReplacing(const std::string& path, const std::string& tempPath, std::string_view bytes) {
  IgnoreFileSizeSignal();
  // Whatever stands under the temporary name goes first: unlinking a planted link or a second
  // name of another file removes only that name. The new one is then made exclusively, so a
  // name planted meanwhile makes the write fail instead of being written through.
  ::unlink(tempPath.c_str());
  const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(tempPath.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(tempPath.c_str());
  return ok;
}

}  // namespace os
