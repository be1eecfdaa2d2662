// Least forms of the portrait slots, until the character windows land. Weak, so the real
// definitions replace them.

#include "client/shell/boot_services.h"

__attribute__((weak)) void Win_Face_InitPortraitSlots() {}
__attribute__((weak)) void Win_Face_ReleaseUnkept() {}
