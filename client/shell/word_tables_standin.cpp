// Least form of the dirty-name list's loader, until the word tables land: the list stays
// empty. Weak, so the real definition replaces it.

#include "client/shell/boot_services.h"

__attribute__((weak)) void Text_LoadDirtyNames() {}
