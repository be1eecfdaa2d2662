#pragma once
// Files that several processes share (the auto-login file the starter and every client
// rewrite): an advisory lock held across a read-change-write, a bounded whole-file read, and a
// replacing write that never leaves a half-written file under the real name. Host paths
// (plain POSIX paths), not game paths.
//
// Threading: any thread; the lock is per open file description, so two locks of one process on
// the same file wait for each other like two processes do.

#include <cstddef>
#include <string>
#include <string_view>

namespace os {

// An exclusive advisory lock on "<path>.lock" (made, mode 0600, when missing), held until the
// object dies. Blocks until the lock is free. `locked()` is false when the lock file cannot be
// opened (read-only directory): the caller goes on unlocked, as the file itself still works.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The one way in: opens `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, optionally with
// O_APPEND, O_CREAT and O_TRUNC; a file made gets `createMode`) when it is a regular file. A final link is not followed and a FIFO,
// device, socket or directory is refused at once (errno ENXIO) instead of waiting for a writer.
// The descriptor answered blocks as usual; -1 on any refusal.
int OpenRegular(const std::string& path, int flags, unsigned createMode = 0644);

// Reads at most `maxBytes` of a regular file (as OpenRegular). False (and `out` empty) when it cannot be opened;
// `*truncated` (optional) tells that the file was longer.
bool ReadWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, bool* truncated = nullptr);

// Reads at most `maxBytes` of `path` when it is a regular file: a final link is not followed and
// a FIFO or device is refused without waiting. False (and `out` empty) otherwise.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& out);

// The one way out. Writes `bytes` to `tempPath`, flushes it to the disk and renames it over
// `path` (a link under that name is replaced, not followed). Whatever stands under `tempPath`
// (a stale file, a planted link or FIFO) is removed and the temporary file made anew,
// exclusively and without following links, so nothing planted is ever written through. A short
// write (full disk, file-size limit: SIGXFSZ is ignored from the first write on) is a failure.
// On any failure the temporary file is removed, `path` keeps its old content and the answer is
// false.
bool WriteFileReplacing(const std::string& path, const std::string& tempPath, std::string_view bytes);

}  // namespace os
