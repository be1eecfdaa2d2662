#pragma once
// The soul-card collection: cards, card groups and card draws, each stored densely in file
// order (the n-th block fills slot n and gets sequence n; a block without `id` leaves its slot
// empty and still uses up its number).
//
//   data\CardCollection.txt      [CardCollection] 1500 slots: id, name (default 1), icon,
//                                npc_id, equipment, weights, rank and fifty bonus pairs
//   data\CARDGROUP.txt           [CardGroup] 1500 slots: id, name, card0..card4 (card ids) and
//                                a hundred bonus pairs (the card keys without add_skill)
//   data\CARDCOLLECTIONDRAW.txt  [DrawCard] 500 slots: drop lists, weights and prices
//
//     [CardCollection]
//     id = 7
//     npc_id = 1200
//     HP = 30                    ; (33, 30)
//     Str = 2                    ; with Int .. Leader all 2: (7, 2)
//     add_skill = 300,1          ; (101, 300 << 5 | 1)
//
// A pair of kind 101 packs a skill code and a level count as (skill << 5) | (level & 0x1F).
// The searches by sequence and by NPC answer the last slot when nothing matches (empty unless
// the file fills every slot) and null only without a table. A character owns the card of
// sequence n when its n-th card byte is non-zero. Main thread only.

#include <cstdint>
#include <string>

#include "client/tables/table_read.h"

inline constexpr std::int32_t kCardSlots = 1500;
inline constexpr std::int32_t kCardGroupSlots = 1500;
inline constexpr std::int32_t kDrawCardSlots = 500;

struct CardBonus {
  std::uint16_t kind = 0;
  std::uint16_t value = 0;
};

struct CardCollectionRecord {
  std::uint16_t sequence = 0;  // the block's position in the file, 1-based
  std::uint16_t id = 0;
  std::int32_t name = 0;  // text id
  std::int32_t icon = 0;
  std::int32_t npcId = 0;
  std::uint16_t equipWeapon = 0, equipShield = 0, equipHorse = 0, equipCloak = 0;
  std::int32_t npcType = 0;
  std::int32_t craftingWeight = 0, exchangeWeight = 0;
  std::int32_t rank = 0;
  CardBonus bonuses[50];
};

struct CardGroupRecord {
  std::uint16_t sequence = 0;
  std::uint16_t id = 0;
  std::int32_t name = 0;
  std::int32_t cards[5] = {};  // card ids, 0 for none
  CardBonus bonuses[100];
};

struct DrawCardRecord {
  std::uint16_t sequence = 0;
  std::uint16_t id = 0;
  std::int32_t waterGroup = 0;
  std::int32_t totalWeight = 0;
  std::int32_t dropId1 = 0, weight1 = 0, rarity1 = 0, addWater1 = 0;
  std::int32_t cash = 0, advCash = 0, needItemCount = 0;
  std::int32_t showCardId[3] = {};
  std::int32_t dropId[5] = {}, weight[5] = {}, rarity[5] = {}, addWater[5] = {};  // entries 2..6
};

void Tbl_LoadCardCollectionTable(const char* path);
void Tbl_LoadCardGroupTable(const char* path);
void Tbl_LoadDrawCardTable(const char* path);
void Tbl_ClearCardTables();

// Card slots with a non-zero sequence; 0 without a table.
std::int32_t Tbl_CountCards();
// The first card whose sequence equals the argument; the last slot when none does; null only
// without a table.
const CardCollectionRecord* Tbl_FindCardByCode(std::int32_t sequence);
// The first card showing that NPC, with the same last-slot rule.
const CardCollectionRecord* Tbl_FindCardByNpc(std::int32_t npcId);
// The sequence of the card whose id matches; 0 when none.
std::int32_t Tbl_GetCardIndexOfNpc(std::int32_t cardId);
// Icon, rank and name of the card whose id matches; all 0 when none.
void Tbl_GetCardInfoOfNpc(std::int32_t cardId, std::int32_t* icon, std::int32_t* rank, std::int32_t* name);
// Non-zero bytes among a character record's 1500 card bytes (the caller passes the record's
// card bytes, the first for sequence 1; null counts none).
std::int32_t State_CountOwnedCards(const std::uint8_t* cardBytes);
const CardGroupRecord* Tbl_FindCardGroup(std::int32_t sequence);
std::int32_t Tbl_CountCardGroups();
// Whether the character owns every non-zero card of the group (a card id that no card has
// counts as not owned).
bool Tbl_IsCardGroupComplete(std::int32_t sequence, const std::uint8_t* cardBytes);
std::int32_t Tbl_CountCompleteCardGroups(const std::uint8_t* cardBytes);
// Index 0..49 of the first pair of that kind; -1 for kind 0 or when absent.
std::int32_t Tbl_FindCardInSlots(std::int32_t kind, const CardBonus* pairs);
// The value when a pair (kind, value) exists; 0 for kind 0 or when absent.
std::int32_t Tbl_FindCardCount(std::int32_t kind, std::int32_t value, const CardBonus* pairs);
std::uint16_t Tbl_PackCardCode(std::int32_t skill, std::int32_t level);
// skill = value >> 5 (16-bit), level = value & 0x1F.
void Tbl_UnpackCardCode(std::uint32_t value, std::int32_t* skill, std::int32_t* level);
const DrawCardRecord* Tbl_GetDrawCardRecord(std::int32_t n);
std::int32_t Tbl_CountDrawCards();

// Puts a card into the table at its sequence (starting an empty table of 1500 slots), or
// drops the table with null; for tests and tools that need a card without a file.
void Tbl_PutCard(const CardCollectionRecord* record);

std::string Tbl_DescribeCardRecord(std::int32_t sequence);
std::string Tbl_DescribeCardGroupRecord(std::int32_t sequence);
