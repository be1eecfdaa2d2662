// Least forms of the assistant's trade lists until they land: no list is read or kept, so the
// trade steps find nothing to buy or sell. Weak, so the real lists replace them.

#include "client/assistant/trade_lists.h"
#include "engine/platform/neighbour_calls.h"

QV_WEAK void Assist_LoadDefaultBuyList(const char*) {}
QV_WEAK void Assist_LoadDefaultSellList(const char*) {}
QV_WEAK void Assist_SaveTradeList(std::int32_t, const char*) {}
QV_WEAK void Assist_LoadTradeLists(std::int32_t, const char*) {}
