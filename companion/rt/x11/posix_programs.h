#pragma once
// Starting programs and the process test for the companions on Linux. A program is started with
// posix_spawn (its path as the only argument, never through a shell), in its own directory and
// session, so it keeps running when the starter ends. Ended children are reaped by the process
// test, so an ended client never lingers as a zombie that would still look alive.

#include <cstdint>
#include <string>
#include <string_view>

namespace crt::posix {

// The new process's id, 0 when it could not start.
std::int64_t StartProgram(const std::string& path);
// Reaps the process when it is an ended child of ours, then tests it (os::IsProcessRunning).
bool IsProcessRunning(std::int64_t pid);
// The directory of this program's executable.
std::string ExecutableDir();
// The file name of this program's executable ("launcher").
std::string ExecutableFileName();
// The running processes (of any user whose executable the system lets us read) whose
// executable's file name is exactly `fileName`; zombies do not count.
int CountProcessesNamed(std::string_view fileName);

}  // namespace crt::posix
