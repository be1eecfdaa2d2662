// Least form of the login screen's picture cache reset, until the pre-game screens land.
// Weak, so the real definition replaces it.

#include "client/shell/boot_services.h"

__attribute__((weak)) void Login_ForgetPictureSurfaces() {}
