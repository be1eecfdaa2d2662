// The game client's program entry.

#include <cstring>

#include "client/shell/entry.h"
#include "engine/platform/heap_pages.h"
#include "engine/platform/os/backend.h"
#include "engine/platform/os/crash.h"

int main(int argc, char** argv) {
  // The start-up touches a few tens of megabytes of new heap; see heap_pages.h.
  plat::UseHugePagesForHeap(plat::kClientHeapReserve);
  // A crash box is shown from a fresh run of this program.
  if (os::RunCrashBoxIfAsked(argc, argv)) return 0;
  os::EnableCrashBoxHelper();
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--headless") == 0) os::SelectBackend(os::Backend::Headless);
  return App_Entry(argc, argv);
}
