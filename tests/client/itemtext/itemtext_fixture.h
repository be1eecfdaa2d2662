#pragma once
// The descriptions' test fixture: a text table in which id n reads "T<n>" (the ids used as
// formats carry their conversions after a colon, "T24203:%ss"), a zeroed game state, empty item,
// magic and card tables, a 1024 x 768 draw list, and a forgotten tooltip. Descriptions then read
// as the ids and numbers they are made of.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "client/itemtext/text_lines.h"
#include "client/itemtext/tip_cache.h"
#include "client/tables/text_tables.h"
#include "client/tables/card_table.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/tables/magic_table.h"
#include "client/tables/character_records.h"
#include "engine/draw/draw.h"
#include "engine/resource/pak.h"
#include "tests/support/test_env.h"
#include "tools/pak/pak_tool.h"

#include "client/tables/game_state.h"
#include "client/tables/own_state_words.h"

// The own character's words the descriptions read: the incarnation card and its present word
// (in the own record), the damage bonus word and the stage kept for skill 19.
inline void State_SetOwnExtrasForTest(std::int32_t card, std::int32_t cardActive, std::int32_t damageBonus,
                                      std::int32_t keptStage) {
  if (GameState* gs = State_GetGameState()) {
    gs->own.incarnationCard = static_cast<std::uint16_t>(card);
    gs->own.incarnationPresent = static_cast<std::uint32_t>(cardActive);
  }
  OwnStateWords& w = State_GetOwnStateWords();
  w.damageBonus = damageBonus;
  w.skill19Stage = keptStage;
}

namespace itemtest {

// The ids the descriptions use as formats, with the conversions their tables give them.
inline const std::map<int, std::string>& Formats() {
  static const std::map<int, std::string> f = {
      {24203, "T24203:%ss"},          {24209, "T24209:%d/%d"},     {24066, "T24066(%s)"},
      {24091, "T24091:%d,%s"},        {24095, "T24095:%d"},        {24167, "T24167:%d"},
      {24200, "T24200:%d"},           {24204, "T24204:%s"},        {24206, "T24206:%s"},
      {24068, "T24068:%s"},           {5000102, "T5000102:%s"},    {21397, "T21397:%s"},
      {24405, "T24405:%d"},           {24406, "T24406:%d"},        {24410, "T24410:%d"},
      {24179, "T24179:%d-%d-%d %d:%d"}, {24510, "T24510:%d-%d-%d %d:%d"}, {21141, "T21141:%d"},
      {21142, "T21142:%d"},           {5000499, "T5000499:%d"},    {5000498, "T5000498:%d"},
      // The effect lists, tips and item lines.
      {24208, "T24208:%d,%s"},        {24364, "T24364:%s"},        {24407, "T24407:%d,%d"},
      {24408, "T24408:%d,%d"},        {24409, "T24409:%d,%d"},     {5005502, "T5005502:%d"},
      {5005517, "T5005517:%d"},       {24509, "T24509:%d,%d"},     {5005061, "T5005061:%d/%d"},
      {5005041, "T5005041:%d*%s"},    {21339, "T21339:%d"},        {21083, "T21083:%d"},
      {5030030, "T5030030:%s"},       {5030005, "T5030005:%d"},    {21450, "T21450:%s"},
      {21396, "T21396:%d"},           {21398, "T21398:%d"},        {21171, "T21171:%d,%d"},
      {21151, "T21151:%d"},           {24340, "T24340:%d"},        {24149, "T24149:%d"},
      {5040150, "T5040150:%s,%d"},    {5040151, "T5040151:%s,%d"},
      // The carried-item and soldier descriptions.
      {24231, "T24231:%s"},           {24365, "T24365:%d"},        {24366, "T24366:%d"},
      {21149, "T21149:%d"},
  };
  return f;
}

class DescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string table = "[name]\r\nitem = 1,T1\r\nitem = 60,T60\r\n";
    auto add = [&](int id) {
      const auto f = Formats().find(id);
      table += "item = " + std::to_string(id) + "," + (f != Formats().end() ? f->second : "T" + std::to_string(id)) + "\r\n";
    };
    for (int id = 20000; id <= 24600; ++id) add(id);
    for (int id = 5000090; id <= 5000520; ++id) add(id);
    for (int id = 5005030; id <= 5005520; ++id) add(id);
    for (int id = 5000000; id < 5000090; ++id) add(id);
    for (int id : {5010005, 5060001, 5070000}) add(id);
    for (int id = 5030000; id <= 5030031; ++id) add(id);
    for (int id = 5040150; id <= 5040155; ++id) add(id);
    for (int id = 5050028; id <= 5050044; ++id) add(id);
    const std::string pak = (dir_.path() / "texts.pak").string();
    ASSERT_TRUE(paktool::BuildArchive(pak, {{"DATA\\TIPTEXT.TXT", table}}, {}).empty());
    ASSERT_NE(Pak_MountArchive(pak.c_str(), 0), -1);
    Text_LoadResourceTables("@:DATA\\TIPTEXT.TXT");
    ASSERT_STREQ(Text_GetName(24055), "T24055");

    ASSERT_EQ(Gfx_InitDrawList(0, 1 << 20), 1);
    ASSERT_EQ(Gfx_SetDrawListScreenSize(1024, 768), 1);
    Tbl_LoadPlayersTable(nullptr);
    std::memset(State_GetGameState(), 0, sizeof(GameState));
    Tbl_ClearMagicTable();
    Tbl_ClearItemTable();
    Tbl_ClearCharacterTable();
    Tbl_PutCard(nullptr);
    State_SetOwnExtrasForTest(0, 0, 0, 0);
    ItemText_ClearTipCache();
    ItemText_BeginTip();
    ItemText_GetTipFrame().flags = 0;
    ItemText_GetTipText()[0] = '\0';
  }
  void TearDown() override {
    Pak_CloseAllArchives();
    Text_ResetTables();
    Tbl_ClearMagicTable();
    Tbl_ClearItemTable();
    Tbl_ClearCharacterTable();
    Tbl_PutCard(nullptr);
    State_SetOwnExtrasForTest(0, 0, 0, 0);
    ItemText_ClearTipCache();
  }

  // Own character fields at their places in the game-state record.
  template <typename T>
  static void SetOwn(std::size_t at, T value) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(State_GetGameState()) + at, &value, sizeof value);
  }
  static void SetOwnLevel(std::uint16_t level) { SetOwn<std::uint16_t>(2488, level); }
  static void SetOwnJobRow(std::uint8_t row) { SetOwn<std::uint8_t>(824, row); }
  static void SetOwnJobByte(std::uint8_t job) { SetOwn<std::uint8_t>(2490, job); }
  static void SetOwnEnergy(std::uint16_t hundredths) { SetOwn<std::uint16_t>(2476, hundredths); }
  static void SetOwnMp(std::int32_t mp) { SetOwn<std::int32_t>(2450, mp); }
  static void SetOwnAttribute(int index, std::uint16_t base) { SetOwn<std::uint16_t>(2696 + 2 * index, base); }

  // A fresh text of the shared tooltip buffer (where descriptions are written).
  static char* Text(const char* start = "") {
    char* t = ItemText_GetTipText();
    std::strcpy(t, start);
    return t;
  }

  qvtest::TempDir dir_;
};

}  // namespace itemtest
