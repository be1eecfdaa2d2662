// Every declared table of the kit (table_catalogue.h) loads a small fixture of its own and shows
// the record it should; a hostile fixture of the same table (codes far outside, negative codes,
// a huge [ini] size, 300-value lists, values that are no numbers, blocks without their code) only
// raises problems. Run under the sanitizers, this is the no-fault check of every loader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/tables/text_tables.h"
#include "client/tables/state.h"
#include "client/tables/table_catalogue.h"
#include "client/tables/table_read.h"
#include "engine/platform/errors.h"
#include "tests/support/test_env.h"

namespace {

// One row for each tested table. The files, code and shows fields drive the normal load; block and
// the three keys are used by Hostile() to build bad input that still reaches keys the loader
// reads.
struct Fixture {
  const char* table;
  // Tables that read more than one file get their texts in this order, and the order can decide
  // the result: eight_gates fills code 5 in both files and must show level 2 from the second.
  std::vector<std::string> files;  // texts of the files, in load order
  // This is the number given to describe, which is not always the code in the text. For card it is
  // the block's position counted from 1, so the third block, with id 8, is record 3.
  std::int32_t code;               // a code the fixture fills
  // Only a part of the line has to match, so a row names just the fields it is about. Many of
  // these differ from the file on purpose, because the loader limits, converts or fills in values.
  const char* shows;               // what that record's line holds
  const char* block;               // the hostile fixture's block name
  const char* codeKey;
  const char* listKey;             // a list key the table reads
  const char* valueKey;            // a value key the table reads for code 1
};

// Makes the numbers 1 to n joined by commas, so 3 gives 1,2,3 and 0 gives an empty text. The
// values differ, which keeps an overlong list from looking like one repeated value.
std::string LongList(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += (i > 1 ? "," : "") + std::to_string(i);
  return s;
}

// The list is built on the first call and then stays in place for the whole run. Callers keep
// pointers to its elements, so it must not be changed or returned by value.
const std::vector<Fixture>& Fixtures() {
  // Some expected values need working out. Stage holds 40,150 to 30,100. Soul_set positions are
  // multiplied by 64, so 2,3 becomes 128,192; teleport also adds half a cell, so 10 becomes 10 *
  // 64 + 32 = 672. In history, 255,0,0 packs to the 16-bit colour 0xF800, which reads as -2048
  // when signed. In extra, 5 and 9 join as 5 * 65536 + 9 = 327689. The card skill 300,33 becomes
  // 300 * 32 + 1 = 9601, since 33 leaves 1 in five bits.
  static const std::vector<Fixture> fixtures = {
      {"stage", {"[stage]\ncode=7\npic=3\neffect_data=40,150\n"}, 7, "effect_data=30,100", "stage", "code",
       "effect_data", "pic"},
      {"item", {"[ini]\nmax=65000\n[item]\ncode=1001\nsell=7\n", "[item]\ncode=1004\nsell=1\n"}, 1001, "cost=10",
       "item", "code", "function", "sell"},
      {"magic", {"[ini]\nmax=1500\n[magic]\ncode=12\ndamage=10,20\n"}, 12, "damage=10,20", "magic", "code",
       "learn_level", "damage"},
      {"character", {"[character]\ncode=5\nlevel=0\n"}, 5, "level=1 ", "character", "code", "set_color", "hp"},
      {"effect", {"[effect]\ncode=3\nfunction=0x2000,9\n"}, 3, "kinds=0x2000", "effect", "code", "function",
       "function2"},
      {"battle_skill", {"[battleskill]\ncode=4\nrank_max=3\nbookItem_0=7,8\n"}, 4, "bookItem_0=[7,8]",
       "battleskill", "code", "bookItem_0", "rank_max"},
      {"battle_skill_book", {"[battleskill]\ncode=900\nmagicCode=120\nparamID=8\n"}, 900, "magicCode=120",
       "battleskill", "code", "statusSetEffectCode_0", "magicCode"},
      {"battle_skill_dismantle", {"[battleskill]\nitem=0\n[battleskill]\nitem=55\nget_item=56\n"}, 0,
       "item=55 get_item=56", "battleskill", "item", "get_num", "get_item"},
      {"battle_skill_level", {"[rank]\nitem_max=2\nlevel=1,100\nlevel=2,250\n[book_level]\nitem_max=1\nlevel=1,7\n"},
       1, "rank=100 book_level=7", "rank", "item_max", "level", "item_max"},
      {"level_up", {"[exp]\nitem_max=4\nlevel=1,100\nlevel=2,300\nlevel=4,900\nlevel=3,600\n"}, 3, "exp=600",
       "exp", "item_max", "level", "item_max"},
      {"attr_level", {"[ini]\ntype_max=3\n[type]\nattr_level=4\nstr=9\n"}, 4, "str=9 int=1", "type", "attr_level",
       "str", "dex"},
      {"ai", {"[ini]\nai_max=2\n[ai]\ncode=0\nai_ratio_cast=33\n"}, 0, "ai_ratio_cast=33 ai_ratio_checkstatus=20",
       "ai", "code", "ai_move_range", "ai_ratio_lock"},
      {"composite", {"[ini]\nmax=700\n[composite]\ncode=3\nadd_hit=0\n"}, 3, "bonus=(27,0)", "composite", "code",
       "item", "result"},
      {"drop", {"[ini]\nmax=9\n[drop]\ndrop=7,100,50000000,200,50000000\ndrop=8,100\n"}, 7,
       "100:50000000 200:50000000", "drop", "drop", "drop", "drop"},
      {"matrix", {"[ini]\nmax=4\n[matrix]\ncode=2\npos=0,0,40,-20\nhp=5\n"}, 2, "pos=[0,0,40,-20]", "matrix", "code",
       "pos", "hp"},
      {"mission", {"[mission]\ncode=12\nstep=0,500\nstep=0,501,0,0\nstep=1,600,2,3\n"}, 12,
       "row0=501,0,0 row1=600,2,3", "mission", "code", "step", "repeat"},
      {"officer", {"[officer]\ncode=9\nname=777\nanti_status_ratio=16,5\n"}, 9, "anti_status_ratio=[0,5]", "officer",
       "code", "add_skill", "honor"},
      {"job_up", {"[CNPCJobUp]\ncode=500\nnew_job=3,4\nnew_job=5\nnew_job=6,7\n"}, 500, "new_job_first=[3,6]",
       "CNPCJobUp", "code", "new_job", "level"},
      {"change_item", {"[CNPC_ChangeItem]\ncode=200\nitem_code=31\n"}, 200, "item_code=31", "CNPC_ChangeItem", "code",
       "dov_code", "dov_level"},
      {"soul_set", {"[SoulSet]\ncode=80\nbattle_pos_1=2,3\n"}, 80, "battle_pos_1=[128,192]", "SoulSet", "code",
       "battle_map_1", "map_code"},
      {"city_guard", {"[city_guard]\ncity=260\nselect_role=1,2\n"}, 260, "select_role=[1,2]", "city_guard", "city",
       "select_role", "select_role2"},
      {"history", {"[history]\ncode=20\ntype=7\nleft_color=255,0,0\n"}, 20, "left_color=-2048", "history", "code",
       "left_reborn_area", "cost"},
      {"npc_talk", {"[npcmsg]\ncode=12\nmsg=30100\noption_id=13,14\noption_text=30110,30111\n"}, 12, "msg=30100",
       "npcmsg", "code", "option_id", "msg"},
      {"item_shop", {"[item_shop]\ncode=5\ntype=1\nitem_id=100\ncost=30\nitem_quota=5\n"}, 5, "item_quota=-1",
       "item_shop", "code", "item_attr", "cost"},
      {"set_item", {"[set_item]\ncode=7\nname=9001\nitem_weapon=10\nitem_head=20\neff_2=3\n"}, 7,
       "pieces=2 item_weapon=10 item_head=20 eff_2=3", "set_item", "code", "item_weapon", "name"},
      {"set_effect", {"[set_effect]\ncode=12\nadd_hp=40\nadd_mp=0\nleech_hp=3,9\n"}, 12, "code=12 (33,40) (59,777)",
       "set_effect", "code", "anti_function", "add_hp"},
      {"set_name", {"[set_name]\nid=3\nset_name=9100\n"}, 3, "set_name=9100", "set_name", "id", "set_name",
       "set_name"},
      {"general", {"[set_general]\ncode=6400\nicon=5\n"}, 6400, "rarity=1 icon=5", "set_general", "code", "icon",
       "rarity"},
      {"general_set", {"[set_general_set]\ncode=3\nlevel=2\nadd_hp=1\n"}, 3, "level=2 (33,1)", "set_general_set",
       "code", "anti_function", "level"},
      {"convert_item", {"[CNPC_ConvertItem]\ncode=2000\ndov_code=4\ndrop_id=9\n"}, 2000, "dov_code=4 drop_id=9",
       "CNPC_ConvertItem", "code", "drop_id", "dov_code"},
      {"extra", {"[ini]\nmax=150\n[extra]\ncode=4\nextra_attack_type=2,5,9\nextra_attack_type=9,1,1\n"}, 4,
       "(69,327689)", "extra", "code", "item", "type"},
      {"eight_gates", {"[eight_gates]\ncode=5\nlevel=1\nadd_hp=3\n", "[eight_gates]\ncode=5\nlevel=2\n"}, 5,
       "level=2", "eight_gates", "code", "anti_function", "level"},
      {"eight_gates_need", {"[eight_gates_need]\nnumber=10\nmoney=500\nexp=7\n[eight_gates_active]\nsuccess=3\n"},
       10, "money=500 exp=7 success=3", "eight_gates_need", "number", "money", "exp"},
      {"eight_gates_set", {"[eight_gates_set]\ncode=160\nlevel=4\nadd_mp=2\n"}, 160, "level=4 (34,2)",
       "eight_gates_set", "code", "anti_function", "level"},
      {"dismantling", {"[Dismantling]\nlevel=3\nw_item=10\n[Dismantling]\nlevel=0\n[Dismantling]\nlevel=5\n"}, 1,
       "level=3 w_item=0", "Dismantling", "level", "w_item", "w_num"},
      {"stage_effect", {"[ini]\nmax=9\n[stage_effect]\ncode=9\neffect_mode=1\neffct_type=76,5\neffct_type=76,8\n"},
       9, "(76,5) (76,8) t76=8", "stage_effect", "code", "effct_type", "effect_mode"},
      {"card", {"[CardCollection]\nid=7\nHP=30\n[CardCollection]\nnpc_id=5\n[CardCollection]\nid=8\nadd_skill=300,33\n"},
       3, "(101,9601)", "CardCollection", "id", "add_skill", "icon"},
      {"card_group", {"[CardGroup]\nid=2\ncard0=7\nHP=5\n"}, 1, "(33,5)", "CardGroup", "id", "card1", "name"},
      {"draw_card", {"[DrawCard]\nid=4\ndrop_id_2=66\n"}, 1, "water_group=1 drop_id_2=66", "DrawCard", "id",
       "weight_1", "cash"},
      {"bless", {"[enchance]\ncode=4000\ngroup=2\nstr=4\nint=4\nmind=4\ncon=4\ndex=4\nleader=4\n"}, 4000,
       "group=2 (7,4)", "enchance", "code", "eq_magic_resist", "group"},
      {"bless_prob", {"[probability]\ncode=100\nprob1=5,6\n"}, 100, "prob1=5,6 prob2=0,0",
       "probability", "code", "prob2", "prob1"},
      {"equip_book", {"[EquipBook]\nid=5\ngroup=510\ntype=2\nSkillAttack_Fire=3\n"}, 5, "group=510", "EquipBook",
       "id", "anti_function", "group"},
      {"equip_book_achieve", {"[EquipBook]\nid=500\ncount=3\ntype=1\nhp=9\n"}, 500, "count=3 type=1 (33,9)",
       "EquipBook", "id", "anti_function", "count"},
      {"equip_book_active", {"[EquipBook]\nid=4000\nname=77\nskillid=12\nskillLevel=3\n"}, 4000, "(64,12) (65,3)",
       "EquipBook", "id", "anti_function", "name"},
      {"shop", {"[ini]\nshop_max=10\n[shop]\ncode=3\nShopName=500\nitem=1,2\n", "[shop]\ncode=4\nShopType=15\n"}, 3,
       "items=1,2", "shop", "code", "item", "ShopName"},
      {"teleport", {"[ini]\nmax=5\n[teleport]\ncode=3\ndata=1,2,3,10,20\n"}, 3, "data1=1,2,3,672,1312", "teleport",
       "code", "data", "data"},
      {"exchange_item", {"[ini]\nmax=5\n[exchangeItem]\ncode=2\nbuyitem=7\ncostitem=1,2,3\n"}, 2, "cost1=1,3,2",
       "exchangeItem", "code", "costitem", "buyitem"},
      {"exchange", {"[ini]\nmax=5\n[exchange]\ncode=2\npos=1,2,3\nitems=30,1\n"}, 2, "pos=1,2,3", "exchange", "code",
       "pos", "costtype"},
  };
  return fixtures;
}

// Compares text, not pointers, because table is a std::string. Null means that a catalogue table
// has no row above; the tests assert on that, so a newly declared table fails until it gets a
// fixture.
const Fixture* FindFixture(const std::string& table) {
  for (const Fixture& f : Fixtures())
    if (table == f.table) return &f;
  return nullptr;
}

// The names come from the catalogue and not from the fixtures, so a declared table cannot be left
// out of the tests unnoticed. They are copied into strings, which serve as the test parameters.
std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (const TableCatalogueEntry& e : Tbl_GetTableCatalogue()) names.emplace_back(e.name);
  return names;
}

class CatalogueTable : public ::testing::TestWithParam<std::string> {
 protected:
  // Either lookup may find nothing. SetUp leaves the null pointer in place, and each test asserts
  // on both before it calls Load or Hostile, which use them unchecked.
  void SetUp() override {
    Tbl_SetProblemSink([this](const TableProblem& p) { problems_.push_back(p.number); });
    State_SetServerMode(0);
    table_ = Tbl_FindCatalogueTable(GetParam().c_str());
    fixture_ = FindFixture(GetParam());
  }
  void TearDown() override { Tbl_SetProblemSink(nullptr); }

  // Loads the files; -2 when a fatal error stopped the load.
  std::int32_t Load(const std::vector<std::string>& texts) {
    // The index goes into the file name so that several texts for one table do not overwrite each
    // other. The paths keep the order of the texts.
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < texts.size(); ++i)
      paths.push_back(dir_.Write(GetParam() + std::to_string(i) + ".txt", texts[i]).string());
    // Three outcomes stay apart: a loader's own result, -1 for a file that cannot be read, and -2
    // for a load stopped by a fatal error. The lambda may write to records by reference because it
    // runs before the recovery call returns.
    std::int32_t records = -1;
    if (Plat_SetRecoveryPoint([&] { records = table_->load(paths); }) != 0) return -2;
    return records;
  }

  // Builds one bad text from the fixture's own block and key names, so the bad values land where
  // the loader looks. It needs a fixture and touches no files itself.
  std::string Hostile() const {
    const Fixture& f = *fixture_;
    const std::string b = std::string("[") + f.block + "]\n";
    const std::string k = f.codeKey;
    // The readable blocks come first: some tables read only the first block of their name.
    std::string text = "[ini]\nmax=2147483647\ntype_max=2147483647\nai_max=2147483647\n";
    // Code 1 is in range for this block, so its values are read: 300 entries for the list key and
    // a word where a number belongs. In some rows two keys are the same, as in drop, and the key
    // then simply appears again in the block.
    text += b + k + "=1\n" + f.listKey + "=" + LongList(300) + "\n" + f.valueKey + "=not_a_number\n";
    // Code 2 turns it round: the single value gets the long list and the list is left empty.
    text += b + k + "=2\n" + f.valueKey + "=" + LongList(300) + "\n" + f.listKey + "=\n";
    // These codes sit at the edges of 32 bits and just beyond 16 bits: 70000 is more than 65535
    // and would wrap to 4464 if it were cut down before the range check. The last one is the
    // largest positive value again, written in hexadecimal.
    for (const char* code : {"-1", "-2147483648", "2147483647", "70000", "0x7FFFFFFF"}) text += b + k + "=" + code + "\n";
    // A block with no code line has no record to go to, yet it still has to be read past.
    text += b + "name=no code at all\n";
    return text;
  }

  // Neither pointer is owned here; fixture_ points into the static list in Fixtures().
  const TableCatalogueEntry* table_ = nullptr;
  const Fixture* fixture_ = nullptr;
  std::vector<std::int32_t> problems_;
  qvtest::TempDir dir_;
};

TEST_P(CatalogueTable, LoadsItsFixture) {
  ASSERT_NE(table_, nullptr);
  ASSERT_NE(fixture_, nullptr) << "the table needs a fixture here";
  const std::int32_t records = Load(fixture_->files);
  // At least one record is required, which also rules out the -1 and -2 failure results.
  ASSERT_GT(records, 0);
  // The normal fixtures must load without a single problem; otherwise a loader that complains
  // about good input would pass.
  EXPECT_TRUE(problems_.empty());
  // The capacity is one past the last code, so the fixture's code must be below it, and the
  // capacity itself is used further down as a code with no record.
  ASSERT_LT(fixture_->code, table_->capacity());
  const std::string line = table_->describe(fixture_->code);
  // A plain search for part of the line; the full line is printed on failure to show what the
  // record held.
  EXPECT_NE(line.find(fixture_->shows), std::string::npos) << line;
  // Codes outside the table have no record.
  EXPECT_EQ(table_->describe(-1), "");
  EXPECT_EQ(table_->describe(table_->capacity()), "");
}

TEST_P(CatalogueTable, HostileFixtureRaisesProblemsWithoutFault) {
  ASSERT_NE(table_, nullptr);
  ASSERT_NE(fixture_, nullptr);
  // The same text is given twice, so a table that reads a second file also meets codes it has seen
  // before.
  const std::int32_t records = Load({Hostile(), Hostile()});
  // A load may end with a fatal error or carry on and report problems. What fails is a load that
  // accepts this text in silence.
  EXPECT_TRUE(records == -2 || !problems_.empty()) << "records " << records;
  // Every code the table claims can be described.
  for (std::int32_t code = -2, cap = table_->capacity(); code <= cap && code < 100001; ++code)
    (void)table_->describe(code);
  // A file that cannot be read is told apart.
  EXPECT_EQ(table_->load(std::vector<std::string>{(dir_.path() / "missing.txt").string()}), -1);
}

// Each catalogue name becomes a pair of tests, and the name is used unchanged as the test suffix.
// It may therefore hold only letters, digits and underscores, and must not occur twice in the
// catalogue.
INSTANTIATE_TEST_SUITE_P(RecordTables, CatalogueTable, ::testing::ValuesIn(TableNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
