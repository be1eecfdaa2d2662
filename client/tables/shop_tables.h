#pragma once
// NPC shops and their services as data: the shop table (name, wares, shopkeeper, backdrop and
// teleport list of each shop; SHOPDATA.TXT and its three extension files), the teleport table
// (the destinations a shop's teleport service lists) and the two exchange tables (an item for
// items). Each is a fixed array by code whose size comes from the first file's [ini] block.
//
//   Tbl_LoadShopTable("DATA\\SHOPDATA.TXT");
//   Tbl_AddShopTable("DATA\\SHOPDATA2.TXT");          // same codes replace whole records
//   const ShopRecord* s = Tbl_GetShopRecord(3);       // null when shop 3 has no record
//
// Everything is bounded: codes outside a table are skipped; more than 40 wares or items, 8
// teleport lines or 9 cost lines raise problem 209 and the rest is dropped; a cost or position
// line with fewer than three values is skipped; the backdrop name is cut to fit 64 bytes.
// Main thread only.

#include <cstdint>
#include <string>

inline constexpr std::int32_t kShopItems = 40;
inline constexpr std::int32_t kShopSpecialType = 15;
inline constexpr std::int32_t kTeleportDestinations = 8;
inline constexpr std::int32_t kExchangeCosts = 9;
inline constexpr std::int32_t kExchangeItems = 40;

struct ShopRecord {
  std::int32_t code;
  std::int32_t shopName;
  std::int32_t shopCost;
  std::int32_t shopType;
  std::int32_t itemCount;
  std::int32_t item[kShopItems];
  std::int32_t teleportId;
  char shopBg[64];
  std::int32_t bossShp;
  std::int32_t bossHead;
  std::int32_t bossName;
  std::int32_t bossMsg;
  std::int16_t advId1, advId2, advId3;
  std::int32_t noSkillEffect;
};

// One destination: the five values of a "data" line; the last two (tile x, tile y) as the pixel
// centre of their 64-pixel tile when not 0.
struct TeleportRecord {
  std::int32_t code;
  std::int32_t count;
  std::int32_t dest[kTeleportDestinations][5];
};

struct ExchangeItemRecord {
  std::int32_t code;
  std::int32_t buyItem;
  std::int32_t buyItemBless;
  std::int32_t buyItemCount;
  std::int32_t costEntries;
  std::int32_t buyItemRandom;
  std::int32_t buyItemHole;
  std::int32_t costCount;
  std::int32_t cost[kExchangeCosts][3];  // a line "a, b, c" as a, c, b
};

struct ExchangeRecord {
  std::int32_t code;
  std::int32_t pos[3];
  std::int32_t costType;
  std::int32_t itemCount;
  std::int32_t nameCode;
  std::int32_t items[kExchangeItems];
};

void Tbl_LoadShopTable(const char* path);
void Tbl_AddShopTable(const char* path);
// Null for code <= 0, above shop_max, or before a load.
const ShopRecord* Tbl_GetShopRecord(std::int32_t code);
// The last shop read whose type is 15 (its wares are the special shop's); null when none.
const ShopRecord* Tbl_GetSpecialShop();
std::int32_t Tbl_GetShopCount();  // shop_max + 1, 0 when not loaded

void Tbl_LoadTeleportTable(const char* path);
const TeleportRecord* Tbl_GetTeleportRecord(std::int32_t code);
std::int32_t Tbl_GetTeleportCount();

void Tbl_LoadExchangeItemTable(const char* path);
void Tbl_LoadExchangeTable(const char* path);
// Null for a negative code or one beyond the table.
const ExchangeItemRecord* Tbl_GetExchangeItemRecord(std::int32_t code);
const ExchangeRecord* Tbl_GetExchangeRecord(std::int32_t code);
// Consecutive exchange-item records from code 1 whose code is above 0, at most 500.
std::int32_t Tbl_CountExchangeItems();
std::int32_t Tbl_GetExchangeItemCount();
std::int32_t Tbl_GetExchangeCount();

// Forgets all four tables (tests, tools).
void Tbl_ClearShopTables();

// One line of a record for dumps; "" when the code has no record.
std::string Tbl_DescribeShopRecord(std::int32_t code);
std::string Tbl_DescribeTeleportRecord(std::int32_t code);
std::string Tbl_DescribeExchangeItemRecord(std::int32_t code);
std::string Tbl_DescribeExchangeRecord(std::int32_t code);
