// Shop, teleport and exchange tables (see shop_tables.h).

#include "client/tables/shop_tables.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "client/tables/table_read.h"
#include "client/tables/table_store.h"
#include "engine/resource/deftext.h"

namespace {

// Loads the shop, teleport, exchange-item and exchange tables from definition texts and hands out
// records by code. A load empties its table, opens the text, sizes the table from [ini] and copies
// each accepted block into the slot of its code, so a later block with the same code replaces the
// earlier record whole. Tbl_AddShopTable skips the sizing and needs a table that Tbl_LoadShopTable
// has already sized. The getters return pointers into this store's vectors, which the next load of
// that table or a clear makes invalid.
struct ShopStore {
  std::vector<ShopRecord> shops;
  std::int32_t special = -1;  // code of the special shop
  std::vector<TeleportRecord> teleports;
  std::vector<ExchangeItemRecord> exchangeItems;
  std::vector<ExchangeRecord> exchanges;
};
ShopStore& ShopTablesT() {
  static ShopStore t;
  return t;
}

// [ini] `key` + 1 of the open text; 0 without an [ini] block (or a value the tables refuse).
std::int32_t IniCapacity(const char* key) {
  // The block is looked up without naming a text, so the caller's DefTextScope must already be
  // open.
  const DefinitionBlock ini = Res_FindBlock("ini", 1);
  if (ini == 0) return 0;
  const std::int32_t max = Tbl_GetInt(key, 1, ini, 0);
  // Negative maxima give 0, which makes the loaders stop with an empty table; too large ones are
  // held at kTblMaxCapacity.
  if (max < 0 || max >= kTblMaxCapacity) return max < 0 ? 0 : kTblMaxCapacity;
  // One more than the highest code, because codes index the vector directly: a maximum of 99 gives
  // 100 slots, 0 to 99.
  return max + 1;
}

// Slot 0 exists but stands for "no code", so 0 fails here. Testing code > 0 first also keeps
// negatives from reaching the size_t casts of the callers.
template <class R>
bool InTable(const std::vector<R>& table, std::int32_t code) {
  return code > 0 && code < static_cast<std::int32_t>(table.size());
}

// A block's code the table can hold; other non-zero codes are refused with problem 210.
template <class R>
bool Fits(const std::vector<R>& table, std::int32_t code) {
  if (InTable(table, code)) return true;
  // A block without a code reads as 0 and is skipped silently.
  if (code != 0) Tbl_ReportProblemWithId(210, "code", code);
  return false;
}

// Comma values of a line into out (at most out.size()); the number of parts the line has.
std::int32_t SplitAll(const char* text, std::span<std::int32_t> out) {
  // Parts are commas plus one, so "5,6" has 2 and an empty text still has 1; callers compare this
  // with the number of values they need.
  std::int32_t parts = 1;
  for (const char* p = text; *p; ++p) parts += *p == ',' ? 1 : 0;
  std::int32_t buffer[16] = {};
  Tbl_SplitIntList(text, std::span<std::int32_t>(buffer, 16), 0);
  // Values past the end of out are dropped, and the zeroed buffer fills out when the line is
  // short.
  for (std::size_t i = 0; i < out.size() && i < 16; ++i) out[i] = buffer[i];
  return parts;
}

// Shared by the first shop file and its extensions; it neither clears nor resizes, so the table
// must have its final size beforehand.
void ReadShops(const DefTextScope& text) {
  ShopStore& t = ShopTablesT();
  for (BlockRef b : text.Blocks("shop")) {
    const std::int32_t code = b.Int("code", 0);
    if (!Fits(t.shops, code)) continue;
    // Starting from zero keeps values of a replaced shop from showing through where the new block
    // lacks a key.
    ShopRecord r{};
    r.code = code;
    r.shopName = b.Int("ShopName", 0);
    r.shopCost = b.Int("ShopCost", 0);
    r.shopType = b.Int("ShopType", 0);
    // Tbl_DescribeShopRecord walks itemCount entries of item, so the count must not exceed
    // kShopItems.
    r.itemCount = b.List("item", std::span<std::int32_t>(r.item, kShopItems), kShopItems);
    r.teleportId = b.Int("teleport_id", 0);
    b.Text("shop_bg", std::span<char>(r.shopBg, sizeof r.shopBg));
    r.bossShp = b.Int("boss_shp", 0);
    r.bossHead = b.Int("boss_head", 0);
    r.bossName = b.Int("boss_name", 0);
    r.bossMsg = b.Int("boss_msg", 0);
    // The adv ids are kept in 16 bits; larger values lose their upper bits here.
    r.advId1 = static_cast<std::int16_t>(b.Int("adv_id1", 0));
    r.advId2 = static_cast<std::int16_t>(b.Int("adv_id2", 0));
    r.advId3 = static_cast<std::int16_t>(b.Int("adv_id3", 0));
    r.noSkillEffect = b.Int("NoSkillEffect", 0);
    t.shops[static_cast<std::size_t>(code)] = r;
    // The latest block of this type wins, also across extension files.
    if (r.shopType == kShopSpecialType) t.special = code;
  }
}

// Tile 10 becomes 64 * 10 + 32 = 672. Zero stays zero, so an unset coordinate does not turn into
// the centre of tile 0.
std::int32_t TileCentre(std::int32_t v) { return v != 0 ? 64 * v + 32 : 0; }

std::string Join(const std::int32_t* v, std::int32_t n) {
  std::string s;
  for (std::int32_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
  return s;
}

}  // namespace

// Also sets the special shop back to -1 and invalidates record pointers handed out earlier.
void Tbl_ClearShopTables() { ShopTablesT() = ShopStore{}; }

void Tbl_LoadShopTable(const char* path) {
  ShopStore& t = ShopTablesT();
  // Cleared before the text is opened, so a failed load leaves no shops rather than the old ones.
  t.shops.clear();
  t.special = -1;
  DefTextScope text(path);
  if (!text.ok()) return;
  const std::int32_t cap = IniCapacity("shop_max");
  if (cap <= 0) return;
  t.shops.assign(static_cast<std::size_t>(cap), ShopRecord{});
  ReadShops(text);
}

// Writes into the existing slots, so the capacity stays that of the first file and codes beyond it
// are refused with problem 210. Does nothing when no shop table is loaded.
void Tbl_AddShopTable(const char* path) {
  if (ShopTablesT().shops.empty()) return;
  DefTextScope text(path);
  if (text.ok()) ReadShops(text);
}

// A slot inside the table that no block has filled comes back as a zeroed record, so callers test
// its code as well as the pointer.
const ShopRecord* Tbl_GetShopRecord(std::int32_t code) {
  const ShopStore& t = ShopTablesT();
  return InTable(t.shops, code) ? &t.shops[static_cast<std::size_t>(code)] : nullptr;
}

const ShopRecord* Tbl_GetSpecialShop() { return ShopTablesT().special > 0 ? Tbl_GetShopRecord(ShopTablesT().special) : nullptr; }
std::int32_t Tbl_GetShopCount() { return static_cast<std::int32_t>(ShopTablesT().shops.size()); }

void Tbl_LoadTeleportTable(const char* path) {
  ShopStore& t = ShopTablesT();
  t.teleports.clear();
  DefTextScope text(path);
  if (!text.ok()) return;
  const std::int32_t cap = IniCapacity("max");
  if (cap <= 0) return;
  t.teleports.assign(static_cast<std::size_t>(cap), TeleportRecord{});
  for (BlockRef b : text.Blocks("teleport")) {
    const std::int32_t code = b.Int("code", 0);
    if (!Fits(t.teleports, code)) continue;
    TeleportRecord r{};
    r.code = code;
    b.ForEach("data", [&](const char* line, std::int32_t n) {
      // n counts the lines from 1, so the 9th line raises the problem once and later ones are
      // dropped quietly.
      if (n > kTeleportDestinations) {
        if (n == kTeleportDestinations + 1) Tbl_ReportProblem(209, line);
        return;
      }
      std::int32_t* d = r.dest[r.count];
      Tbl_SplitIntListExact(line, std::span<std::int32_t>(d, 5), 5);
      // Converted at load, so readers get pixels: tiles 10, 20 are stored as 672, 1312.
      d[3] = TileCentre(d[3]);
      d[4] = TileCentre(d[4]);
      ++r.count;
    });
    t.teleports[static_cast<std::size_t>(code)] = r;
  }
}

const TeleportRecord* Tbl_GetTeleportRecord(std::int32_t code) {
  const ShopStore& t = ShopTablesT();
  return InTable(t.teleports, code) ? &t.teleports[static_cast<std::size_t>(code)] : nullptr;
}
std::int32_t Tbl_GetTeleportCount() { return static_cast<std::int32_t>(ShopTablesT().teleports.size()); }

void Tbl_LoadExchangeItemTable(const char* path) {
  ShopStore& t = ShopTablesT();
  t.exchangeItems.clear();
  DefTextScope text(path);
  if (!text.ok()) return;
  const std::int32_t cap = IniCapacity("max");
  if (cap <= 0) return;
  t.exchangeItems.assign(static_cast<std::size_t>(cap), ExchangeItemRecord{});
  for (BlockRef b : text.Blocks("exchangeItem")) {
    const std::int32_t code = b.Int("code", 0);
    if (!Fits(t.exchangeItems, code)) continue;
    ExchangeItemRecord r{};
    r.code = code;
    r.buyItem = b.Int("buyitem", 0);
    r.buyItemBless = b.Int("buyitembless", 0);
    r.buyItemCount = b.Int("buyitemcount", 0);
    r.buyItemRandom = b.Int("buyitemRandom", 0);
    r.buyItemHole = b.Int("buyitemhole", 0);
    r.costCount = b.Int("costcount", 0);
    // Skipped short lines put the line number out of step with costEntries, so a flag, not the
    // number, limits the problem to one report per block.
    bool reported = false;
    // A short line is skipped and the next one read, so a bad line never stalls the load.
    b.ForEach("costitem", [&](const char* line, std::int32_t) {
      std::int32_t v[3] = {};
      // Comes before the capacity test, so a short line neither takes an entry nor raises the
      // problem. Values after the third are ignored.
      if (SplitAll(line, v) < 3) return;
      if (r.costEntries >= kExchangeCosts) {
        if (!reported) Tbl_ReportProblem(209, line);
        reported = true;
        return;
      }
      std::int32_t* c = r.cost[r.costEntries++];
      // The second and third values change places: "7,8,9" is stored as 7, 9, 8.
      c[0] = v[0];
      c[1] = v[2];
      c[2] = v[1];
    });
    t.exchangeItems[static_cast<std::size_t>(code)] = r;
  }
}

void Tbl_LoadExchangeTable(const char* path) {
  ShopStore& t = ShopTablesT();
  t.exchanges.clear();
  DefTextScope text(path);
  if (!text.ok()) return;
  const std::int32_t cap = IniCapacity("max");
  if (cap <= 0) return;
  t.exchanges.assign(static_cast<std::size_t>(cap), ExchangeRecord{});
  for (BlockRef b : text.Blocks("exchange")) {
    const std::int32_t code = b.Int("code", 0);
    if (!Fits(t.exchanges, code)) continue;
    ExchangeRecord r{};
    r.code = code;
    b.ForEach("pos", [&](const char* line, std::int32_t) {
      std::int32_t v[3] = {};
      if (SplitAll(line, v) < 3) return;
      // With several full "pos" lines the last one stays; a short line leaves the position as it
      // was.
      std::memcpy(r.pos, v, sizeof r.pos);
    });
    r.costType = b.Int("costtype", 0);
    r.nameCode = b.Int("namecode", 0);
    b.ForEach("items", [&](const char* line, std::int32_t n) {
      // Each line adds one item, so the line number and itemCount run in step and the 41st line
      // alone raises the problem.
      if (r.itemCount >= kExchangeItems) {
        if (n == kExchangeItems + 1) Tbl_ReportProblem(209, line);
        return;
      }
      std::int32_t v[1] = {};
      // One item per line: from "12,5" just 12 is kept.
      SplitAll(line, v);
      r.items[r.itemCount++] = v[0];
    });
    t.exchanges[static_cast<std::size_t>(code)] = r;
  }
}

// Unlike the shop and teleport getters this accepts code 0. The loader never fills slot 0, so that
// record stays zeroed.
const ExchangeItemRecord* Tbl_GetExchangeItemRecord(std::int32_t code) {
  const ShopStore& t = ShopTablesT();
  return code >= 0 && code < static_cast<std::int32_t>(t.exchangeItems.size())
             ? &t.exchangeItems[static_cast<std::size_t>(code)]
             : nullptr;
}

const ExchangeRecord* Tbl_GetExchangeRecord(std::int32_t code) {
  const ShopStore& t = ShopTablesT();
  return code >= 0 && code < static_cast<std::int32_t>(t.exchanges.size()) ? &t.exchanges[static_cast<std::size_t>(code)]
                                                                           : nullptr;
}

std::int32_t Tbl_CountExchangeItems() {
  std::int32_t n = 0;
  while (n < 500) {
    const ExchangeItemRecord* r = Tbl_GetExchangeItemRecord(n + 1);
    // Stops at the first gap: with codes 1, 2, 3 and 5 filled the result is 3. Null means the end
    // of the table was reached.
    if (r == nullptr || r->code <= 0) break;
    ++n;
  }
  return n;
}
// Slots including slot 0, not filled records; Tbl_CountExchangeItems counts those.
std::int32_t Tbl_GetExchangeItemCount() { return static_cast<std::int32_t>(ShopTablesT().exchangeItems.size()); }
std::int32_t Tbl_GetExchangeCount() { return static_cast<std::int32_t>(ShopTablesT().exchanges.size()); }

std::string Tbl_DescribeShopRecord(std::int32_t code) {
  const ShopRecord* r = Tbl_GetShopRecord(code);
  // Code 0 marks a slot that no block has filled.
  if (r == nullptr || r->code == 0) return {};
  char line[512];
  // snprintf ends the line within the 512 bytes, cutting a longer one.
  std::snprintf(line, sizeof line,
                "code=%d name=%d cost=%d type=%d items=%s teleport=%d bg=%s boss_shp=%d boss_head=%d boss_name=%d "
                "boss_msg=%d adv=%d,%d,%d no_skill_effect=%d%s",
                r->code, r->shopName, r->shopCost, r->shopType, Join(r->item, r->itemCount).c_str(), r->teleportId,
                r->shopBg, r->bossShp, r->bossHead, r->bossName, r->bossMsg, r->advId1, r->advId2, r->advId3,
                r->noSkillEffect, ShopTablesT().special == code ? " special" : "");
  return line;
}

std::string Tbl_DescribeTeleportRecord(std::int32_t code) {
  const TeleportRecord* r = Tbl_GetTeleportRecord(code);
  if (r == nullptr || r->code == 0) return {};
  std::string s = "code=" + std::to_string(r->code) + " count=" + std::to_string(r->count);
  // Coordinates appear in pixels, as stored, not as the tiles of the text.
  for (std::int32_t i = 0; i < r->count; ++i) s += " data" + std::to_string(i + 1) + "=" + Join(r->dest[i], 5);
  return s;
}

std::string Tbl_DescribeExchangeItemRecord(std::int32_t code) {
  const ExchangeItemRecord* r = Tbl_GetExchangeItemRecord(code);
  if (r == nullptr || r->code == 0) return {};
  std::string s = "code=" + std::to_string(r->code) + " buyitem=" + std::to_string(r->buyItem) +
                  " bless=" + std::to_string(r->buyItemBless) + " count=" + std::to_string(r->buyItemCount) +
                  " random=" + std::to_string(r->buyItemRandom) + " hole=" + std::to_string(r->buyItemHole) +
                  " costcount=" + std::to_string(r->costCount);
  // Costs print in stored order, so a text line "7,8,9" shows as 7,9,8.
  for (std::int32_t i = 0; i < r->costEntries; ++i) s += " cost" + std::to_string(i + 1) + "=" + Join(r->cost[i], 3);
  return s;
}

std::string Tbl_DescribeExchangeRecord(std::int32_t code) {
  const ExchangeRecord* r = Tbl_GetExchangeRecord(code);
  if (r == nullptr || r->code == 0) return {};
  return "code=" + std::to_string(r->code) + " pos=" + Join(r->pos, 3) + " costtype=" + std::to_string(r->costType) +
         " namecode=" + std::to_string(r->nameCode) + " items=" + Join(r->items, r->itemCount);
}
