#pragma once
// Process-wide names shared with other processes. A named slot stands in for a named event:
// an abstract UNIX socket bound to the name, so it exists exactly while the process holding
// it lives (the kernel drops it at exit or crash) and other processes see it by name.

#include <cstdint>

namespace os {

// Claims the name. Answers a handle (>= 0), or -1 when another process holds it (or the
// name cannot be made: longer than 100 bytes).
int ClaimNamedSlot(const char* name);
// Whether some process holds the name.
bool IsNamedSlotHeld(const char* name);
void ReleaseNamedSlot(int handle);
std::uint32_t ProcessId();
// Whether a process with this id is alive: listed under /proc and not a zombie (an ended
// child nobody has reaped yet counts as ended). 0 and negative ids never run.
bool IsProcessRunning(std::int64_t pid);

}  // namespace os
