// Least form of the item texts' recent-name slots, until the item descriptions land: the
// 80-byte table is allocated once and zeroed. Weak, so the real definition replaces it.

#include <cstring>

#include "client/shell/boot_services.h"

namespace {
char* g_nameSlots = nullptr;
}

__attribute__((weak)) void Tbl_ResetNameSlots() {
  if (g_nameSlots == nullptr) g_nameSlots = new char[80];
  std::memset(g_nameSlots, 0, 80);
}
