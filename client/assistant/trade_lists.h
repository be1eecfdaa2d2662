#pragma once
// The assistant's buy and sell lists: the default lists of DATA\AutoSet_BuyItem.txt and
// DATA\AutoSet_SellItem.txt and each character's own lists beside its profile. `which` is 0 for
// the buy list, 1 for the sell list; `name` is the character name as the server sent it.

#include <cstdint>

void Assist_LoadDefaultBuyList(const char* path);
void Assist_LoadDefaultSellList(const char* path);
void Assist_SaveTradeList(std::int32_t which, const char* name);
void Assist_LoadTradeLists(std::int32_t which, const char* name);
