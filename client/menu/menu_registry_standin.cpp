// Least form of the menu registry's start and reset, until the menu framework lands: there are
// no menus to register, close or free yet. Weak, so the real registry replaces it.

#include "client/shell/boot_services.h"

#define QV_STANDIN __attribute__((weak))

QV_STANDIN void Menu_Init() {}
QV_STANDIN void Menu_Shutdown() {}
QV_STANDIN void Menu_FreeAllUiRecords() {}
