/*
 * Feeds small shop, teleport and exchange files to the loaders and compares the stored records
 * field by field. The main files give their highest code in an [ini] block, and an extension file
 * can then replace records of a shop table that is already loaded. The tables are global, so the
 * fixture clears them around a test, and a sink gathers problem numbers that some tests look up
 * afterwards.
 */
#include "client/tables/shop_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/tables/table_read.h"
#include "tests/support/test_env.h"

namespace {

class ShopTables : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_ClearShopTables();
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
  }
  void TearDown() override {
    // The sink points into this fixture, so it goes before anything else is torn down.
    Tbl_SetProblemSink(nullptr);
    Tbl_ClearShopTables();
  }
  // Returns the path by value. Callers use c_str() on it inside the load call itself, where the
  // temporary string lives until the full expression ends.
  std::string File(const std::string& name, const std::string& text) { return dir_.Write(name, text).string(); }
  std::vector<std::int32_t> problems_;
  qvtest::TempDir dir_;
};

TEST_F(ShopTables, ExtensionFilesReplaceWholeRecordsAndTheLastType15IsSpecial) {
  Tbl_LoadShopTable(File("SHOPDATA.TXT",
                         "[ini]\nshop_max=10\n"
                         "[shop]\ncode=0\nShopName=1\n"
                         "[shop]\ncode=3\nShopName=500\nShopType=15\nitem=11,12,13\nshop_bg=BG_Weapon.jpg\n"
                         "boss_shp=104\nboss_head=102\nboss_name=600\nboss_msg=601\nadv_id2=-3\nteleport_id=2\n"
                         "[shop]\ncode=4\nShopType=15\nShopName=7\n"
                         "[shop]\ncode=11\nShopName=9\n")
                        .c_str());
  const ShopRecord* s = Tbl_GetShopRecord(3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->itemCount, 3);
  EXPECT_EQ(s->item[2], 13);
  EXPECT_STREQ(s->shopBg, "BG_Weapon.jpg");
  EXPECT_EQ(static_cast<int>(s->advId2), -3);
  EXPECT_EQ(s->teleportId, 2);
  ASSERT_NE(Tbl_GetSpecialShop(), nullptr);
  // Shops 3 and 4 both have type 15; the later block takes the place of the earlier one.
  EXPECT_EQ(Tbl_GetSpecialShop()->code, 4);
  // Code 0 has a block with a name, but the lookup still gives no record.
  EXPECT_EQ(Tbl_GetShopRecord(0), nullptr);
  EXPECT_EQ(Tbl_GetShopRecord(11), nullptr);  // above shop_max
  EXPECT_EQ(Tbl_GetShopRecord(-1), nullptr);

  Tbl_AddShopTable(File("SHOPDATA2.TXT", "[shop]\ncode=3\nShopName=77\n").c_str());
  s = Tbl_GetShopRecord(3);
  EXPECT_EQ(s->shopName, 77);
  // The extension block holds only a name. The wares 11, 12 and 13, the picture and boss_shp=104
  // from the first file go back to empty values instead of being merged in.
  EXPECT_EQ(s->itemCount, 0);
  EXPECT_STREQ(s->shopBg, "");
  EXPECT_EQ(s->bossShp, 0);
}

TEST_F(ShopTables, WithoutIniOrFileNothingIsLoadedAndExtensionsAddNothing) {
  // The block itself is well formed; it is the absent [ini] block that keeps it from being stored.
  Tbl_LoadShopTable(File("a.txt", "[shop]\ncode=1\nShopName=5\n").c_str());
  EXPECT_EQ(Tbl_GetShopRecord(1), nullptr);
  // An extension does not create the table, so without a successful main load its block has
  // nowhere to go.
  Tbl_AddShopTable(File("b.txt", "[shop]\ncode=1\nShopName=5\n").c_str());
  EXPECT_EQ(Tbl_GetShopRecord(1), nullptr);
  Tbl_LoadTeleportTable((dir_.str() + "/missing.txt").c_str());
  EXPECT_EQ(Tbl_GetTeleportRecord(1), nullptr);
  EXPECT_EQ(Tbl_CountExchangeItems(), 0);
}

TEST_F(ShopTables, TooManyWaresAreReportedAndCut) {
  // Builds the list 1,2,...,45, which is longer than a record's ware array.
  std::string items = "1";
  for (int i = 2; i <= 45; ++i) items += "," + std::to_string(i);
  Tbl_LoadShopTable(File("s.txt", "[ini]\nshop_max=2\n[shop]\ncode=1\nitem=" + items + "\nshop_bg=" +
                                      std::string(100, 'x') + "\n")
                        .c_str());
  const ShopRecord* s = Tbl_GetShopRecord(1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->itemCount, kShopItems);
  // The 100-character picture name is cut to 63 characters and still ends with a terminator.
  EXPECT_EQ(std::string(s->shopBg).size(), 63u);
  // Reporting does not reject the record. The number is searched for, since other problems may be
  // in the list as well.
  EXPECT_NE(std::find(problems_.begin(), problems_.end(), 209), problems_.end());
}

TEST_F(ShopTables, TeleportLinesStoreTileCentres) {
  Tbl_LoadTeleportTable(File("Teleport.txt",
                             "[ini]\nmax=5\n[teleport]\ncode=3\ndata=1,2,3,10,20\ndata=4,5,6,0,0\ndata=7,8\n"
                             "[teleport]\ncode=0\ndata=1,1,1,1,1\n")
                            .c_str());
  const TeleportRecord* t = Tbl_GetTeleportRecord(3);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 3);
  const std::int32_t want[3][5] = {{1, 2, 3, 672, 1312}, {4, 5, 6, 0, 0}, {7, 8, 0, 0, 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(t->dest[i][j], want[i][j]) << i << "," << j;
  // Exactly one report for the file, whose only short data line is 7,8.
  EXPECT_EQ(std::count(problems_.begin(), problems_.end(), 209), 1);
  EXPECT_EQ(Tbl_GetTeleportRecord(0), nullptr);
  EXPECT_EQ(Tbl_GetTeleportRecord(6), nullptr);
}

TEST_F(ShopTables, ExchangeCostsAreStoredACBAndShortLinesSkipped) {
  Tbl_LoadExchangeItemTable(File("EXCHANGEITEMDATA.TXT",
                                 "[ini]\nmax=10\n"
                                 "[exchangeItem]\ncode=1\nbuyitem=50\ncostitem=1,2,3\ncostitem=9\ncostitem=4,5,6\n"
                                 "[exchangeItem]\ncode=2\nbuyitem=51\n"
                                 "[exchangeItem]\ncode=4\nbuyitem=52\n")
                                .c_str());
  const ExchangeItemRecord* r = Tbl_GetExchangeItemRecord(1);
  ASSERT_NE(r, nullptr);
  // Three costitem lines were given, but the single 9 takes no slot, so 4,5,6 moves up to entry 1.
  ASSERT_EQ(r->costEntries, 2);
  EXPECT_EQ(r->cost[0][0], 1);
  // The second and third values change places: 1,2,3 is kept as 1,3,2, and the 6 of 4,5,6 is
  // therefore found at index 1.
  EXPECT_EQ(r->cost[0][1], 3);
  EXPECT_EQ(r->cost[0][2], 2);
  EXPECT_EQ(r->cost[1][1], 6);
  // Code 2 has no cost lines and is counted all the same, so the result says how many codes follow
  // each other from 1, not how many can be paid for.
  EXPECT_EQ(Tbl_CountExchangeItems(), 2);  // codes 1, 2, 4: stops at the gap
  EXPECT_EQ(Tbl_GetExchangeItemRecord(-1), nullptr);
  EXPECT_EQ(Tbl_GetExchangeItemRecord(11), nullptr);
}

TEST_F(ShopTables, ExchangeKeepsTheLastCompletePosAndFirstValueOfEachItemLine) {
  Tbl_LoadExchangeTable(File("EXCHANGEDATA.TXT",
                             "[ini]\nmax=3\n[exchange]\ncode=2\npos=1,2,3\npos=4,5,6\npos=7\ncosttype=2\n"
                             "namecode=900\nitems=30,1\nitems=31,2\n")
                            .c_str());
  const ExchangeRecord* r = Tbl_GetExchangeRecord(2);
  ASSERT_NE(r, nullptr);
  // The line pos=7 comes last but is incomplete, so it leaves 4,5,6 as they are; the complete
  // 1,2,3 before it was overwritten.
  EXPECT_EQ(r->pos[0], 4);
  EXPECT_EQ(r->pos[2], 6);
  EXPECT_EQ(r->itemCount, 2);
  // From items=31,2 only the 31 is kept.
  EXPECT_EQ(r->items[1], 31);
  EXPECT_EQ(r->nameCode, 900);
}

}  // namespace
