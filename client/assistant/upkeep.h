#pragma once
// The assistant's supply and soldier upkeep beyond the steps its tick runs (engine_steps.h): the
// buy, sell and drop helpers over the trade lists (trade_lists.h), ammunition, item counts, and
// the soldier training, storing and restoring helpers. Each step sends at most one request per
// call (the sell-all and drop-list natives excepted) and leaves the next one to the next second.
// Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"

// ---- supplies ----
// Usable bag slots without an item.
std::int32_t Assist_CountFreeBagSlots();
// The count of the first bag slot holding the item (all 0) or of every such slot (all 1), plus
// the special slot's count when skill 289 is learned and it holds the item.
std::int32_t Assist_CountItem(std::int32_t item, std::int32_t all);
// Buys buy-list entry n at shop 51 (3191 {51, amounts}): -1 no shop 51, -2 the shop lacks the
// item, -4 nothing to buy or no free bag slot, 0 n beyond the list; 1 sent, 2 sent capped at 9999.
std::int32_t Assist_BuyAtShop51(std::int32_t entry);
// The same at the NPC being talked to (-3 another shop NPC, -5 the city's tax above the limit).
std::int32_t Assist_BuyEntry(std::int32_t entry);
// The item of the first buy entry of that shop NPC whose stock is below its keep count; 0 none.
std::int32_t Assist_NextItemToBuy(std::int32_t npcId);
// Sells every listed bag item to the NPC being talked to (3192, 200 entries a message).
void Assist_SellAll();
// The first sell entry of the item with mode 2 (or 1 when includeMode1); 0 none.
std::int32_t Assist_FindSellEntry(std::int32_t item, std::int32_t includeMode1);
// Takes the first item that is on both lists off the sell list (mode 0) and answers it; 0 none.
std::int32_t Assist_ResolveTradeConflict();
// Drops every bag item with a mode-2 sell entry (sell upkeep on, no protected record flag).
void Assist_DropSellList();
// Drops up to `count` of the first bag slot holding the item (3082).
void Assist_DropItem(std::int32_t item, std::int32_t count);
// The grade of a bag item: the larger of its refinement and its quality grade (0 without record).
std::int32_t Assist_ItemGrade(const CarriedItem* item);
// Sends 3047 (2-byte form) for attribute index n - 1 when n is 1..6.
void Assist_SendStatPoint(std::int32_t n);
// The party code words' quick slots 1 and 2.
void Assist_UseQuickSlot(std::int32_t n);
// Puts arrows into the quiver (3205) / loads ammunition (3046) from the bag.
void Assist_EquipAmmo(std::int32_t item);
void Assist_LoadAmmo(std::int32_t item);

// ---- soldiers ----
// Soldier places 1..10 whose soldier is active.
std::int32_t Assist_CountActiveSoldiers();
// The first place 1..capacity of the player's job without a soldier; -1 none.
std::int32_t Assist_FindFreeSoldierSlot();
void Assist_StoreTrainedSoldiers();
std::int32_t Assist_BuySoldierItems();
std::int32_t Assist_DeployTrainingSoldier();
std::int32_t Assist_ReleaseWeakSoldiers();
// The item id when the bag soldier item is worth keeping, else 0.
std::int32_t Assist_IsSoldierWorthKeeping(const CarriedItem* item);
std::int32_t Assist_SoldierValue(const CarriedItem* item, std::int32_t type);
// Stores soldier place n into the (skip + 1)-th empty bag slot: -1 too early, -2 no slot, 0 no
// soldier, else n; n -1 forgets every stored soldier (1).
std::int32_t Assist_StoreSoldierInBag(std::int32_t n, std::int32_t skip);
std::int32_t Assist_TakeStoredSoldiers(std::int32_t n);
std::int32_t Assist_HasStoredSoldiers();
void Assist_DeploySoldierFromBag();
// The restore items of the second restore in the order it tries them.
void Assist_RestoreOrder(std::int32_t out[5]);
