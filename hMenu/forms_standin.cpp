// Least forms of the form toolkit's services the menu framework calls: no forms or layouts exist
// yet; the bank-store-closed notice is only counted. Weak, so the real forms replace them.

#include "hMenu/forms_standin.h"

#include "client/menu/menu_neighbours.h"
#include "engine/platform/neighbour_calls.h"

namespace {
std::int32_t g_bankStoreCloses = 0;
}

QV_WEAK void Form_SendBankStoreClose() { ++g_bankStoreCloses; }
QV_WEAK void Form_DestroyAll() {}
QV_WEAK void ResEdit_FreeLayouts() {}
QV_WEAK void Form_SetChatCloseFlag(std::int32_t) {}
QV_WEAK void Form_PostEditKey(void*, std::int32_t) {}

std::int32_t Form_StandinBankStoreCloseCount() { return g_bankStoreCloses; }
