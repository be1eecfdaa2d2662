// Least form of the resource-layout loader, until the form toolkit lands: no layouts are read.
// Weak, so the real definition replaces it.

#include "client/shell/boot_services.h"

__attribute__((weak)) void ResEdit_LoadFile() {}
