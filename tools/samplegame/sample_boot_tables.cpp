// The boot list's remaining record tables for the sample game (see sample_boot_tables.h).

#include "tools/samplegame/sample_boot_tables.h"

#include "tools/samplegame/sample_org.h"
#include "tools/samplegame/sample_players.h"
#include "tools/samplegame/sample_synthesis.h"
#include "tools/samplegame/sample_alchemy.h"
#include "tools/samplegame/sample_wawa.h"

#include <strings.h>

#include <string>

namespace samplegame {

namespace {

// Calls block with 0, 1, up to scale - 1 and joins the results in that order; a scale of zero or
// less gives an empty string. A block may return an empty string for an index past its table's
// limit, which is how GateNeed, Extra, Dismantle and BlessProb stop early while the other tables
// go on growing.
std::string Repeat(int scale, std::string (*block)(int)) {
  std::string text;
  for (int i = 0; i < scale; ++i) text += block(i);
  return text;
}

std::string N(int i) { return std::to_string(i); }

// One record of each table of its own, numbered from 1 (repeated `scale` times).
std::string Records(int scale, const char* head, std::string (*block)(int)) {
  // The heading goes on a line of its own behind a semicolon, so the first record starts on a
  // fresh line. Wrapping the first literal in std::string is needed, as two character pointers
  // cannot be added.
  return std::string("; ") + head + "\r\n" + Repeat(scale, block);
}

// Codes run from 1 to the scale, and MallCatalogue puts its codes from 4901 on in the same file,
// so the scale has to stay at 4900 or below for the codes to be unique. ScoreShop and
// ScoreCatalogue share a file under the same limit.
std::string ModeShop(int i) {
  return "[item_shop]\r\ncode = " + N(i + 1) + "\r\ntype = 1\r\nitem_id = 1001\r\ncost = " + N(100 + i) + "\r\n";
}
std::string ScoreShop(int i) {
  return "[item_shop]\r\ncode = " + N(i + 1) + "\r\ntype = 2\r\nitem_id = 1001\r\ncost = 50\r\nitem_quota = 5\r\n";
}
// The item mall's own catalogue beside the numbered records: nine goods of the top category (a
// tab of two pages, with the three badges), a stacking lot of 500 potions and a sword to give.
std::string MallCatalogue() {
  std::string text = "; the item mall's catalogue\r\n";
  // Codes 4901 to 4909 cost 5 to 13, and the two goods below take 4910 and 4911. The shift gives
  // item_attr one single bit in turn, 1, 2 or 4: the fifth good (i = 4) has code 4905, cost 9 and
  // item_attr 1 << 1 = 2.
  for (int i = 0; i < 9; ++i)
    text += "[item_shop]\r\ncode = " + N(4901 + i) + "\r\ntype = 18\r\nitem_id = 1020\r\nitem_number = 10\r\ncost = " +
            N(5 + i) + "\r\nitem_attr = " + N(1 << (i % 3)) + "\r\n";
  text += "[item_shop]\r\ncode = 4910\r\ntype = 2\r\nitem_id = 1010\r\nitem_number = 500\r\ncost = 1\r\n";
  text += "[item_shop]\r\ncode = 4911\r\ntype = 2\r\nitem_id = 1001\r\ncost = 20\r\n";
  return text;
}
// The score shop's: one good with its quota used up.
std::string ScoreCatalogue() {
  return "; the score shop's catalogue\r\n[item_shop]\r\ncode = 4901\r\ntype = 18\r\nitem_id = 1010\r\ncost = 5\r\n"
         "item_quota = 0\r\n";
}
// The weapon and head codes advance by two, so no two sets share a piece: i = 2 gives set 3 with
// items 9005 and 9006. The name and eff_2 take the same number as the code, matching the ids
// SetName and SetEffect write, so the three tables need the same scale.
std::string SetItem(int i) {
  // Items no table holds: the sample's own items keep no set.
  return "[set_item]\r\ncode = " + N(i + 1) + "\r\nname = " + N(i + 1) + "\r\nitem_weapon = " + N(9001 + 2 * i) +
      "\r\nitem_head = " + N(9002 + 2 * i) + "\r\neff_2 = " + N(i + 1) + "\r\n";
}
std::string SetEffect(int i) {
  return "[set_effect]\r\ncode = " + N(i + 1) +
      "\r\nadd_hp = 40\r\nleech_hp = 3,9\r\nadd_str = 2\r\nadd_int = 2\r\nadd_mind = 2\r\nadd_con = 2\r\n"
      "add_dex = 2\r\nadd_leader = 2\r\nmagic_attack_type = 5,10,20\r\nanti_function = 3,5\r\n";
}
std::string SetName(int i) {
  return "[set_name]\r\nid = " + N(i + 1) + "\r\nset_name = " + N(i + 1) + "\r\n";
}
// The level wraps after ten while the code keeps counting: i = 9 gives code 10 at level 10, i = 10
// gives code 11 at level 1.
std::string Gate(int i) {
  return "[eight_gates]\r\ncode = " + N(i + 1) + "\r\ntype = 1\r\nlevel = " + N(i % 10 + 1) + "\r\nadd_hp = 10\r\n";
}
// The first gate kind's levels beyond the first table's record: gate g (0..7) at level L (1..20)
// is code g x 20 + L, with bonuses growing by level.
std::string FirstKindGates() {
  std::string text = "; the first gate kind's levels\r\n";
  for (int g = 0; g < 8; ++g)
    for (int level = 1; level <= 20; ++level) {
      // Levels start at 1, so the gates' ranges meet without overlapping: gate 0 ends at code 20
      // and gate 1 starts at 21, up to 160 for gate 7. Gate 2 at level 5 is code 45 with 50 hp and
      // 5 x 5 + 2 = 27 mp.
      const int code = g * 20 + level;
      if (code == 1) continue;  // the first table's record
      text += "[eight_gates]\r\ncode = " + N(code) + "\r\ntype = 1\r\nlevel = " + N(level) + "\r\nadd_hp = " +
              N(10 * level) + "\r\nadd_mp = " + N(5 * level + g) + "\r\n";
    }
  return text;
}
// The four battle skills, their book, and the experience each rank, level and book level needs.
std::string BattleSkills() {
  std::string text = "; the four battle skills\r\n";
  // The caps rank_max 12 and level_max 100 equal the lengths of the rank and level lists in
  // BattleSkillLevels, and bookItem_0 is the code of the one record in BattleSkillBooks. A change
  // to one of these has to be carried over to the other tables.
  for (int s = 1; s <= 4; ++s)
    text += "[battleskill]\r\ncode = " + N(s) + "\r\nname_id = " + N(940000 + s) +
            "\r\nrank_max = 12\r\nrank_item = 15480\r\nlevel_max = 100\r\nlevel_item = 15481\r\n"
            "setEffectCode = 1\r\nbookItem_0 = 950\r\n";
  return text;
}
std::string BattleSkillBooks() {
  return "; a book raising the sample skill\r\n[battleskill]\r\ncode = 950\r\nname_id = 940014\r\nlevel_max = 10\r\n"
         "level_item = 15486\r\nmagicCode = 1\r\nparamID = 8\r\nparamValue = 30\r\nparamID2 = 9\r\n"
         "paramValue2 = 20\r\niconID = 950\r\n";
}
// Each block's item_max is the number of level lines its loop writes, so the two must change
// together. The needs grow linearly: rank 12 takes 1200, level 1 takes 60 and level 100 takes
// 1050, and book level 10 takes 400.
std::string BattleSkillLevels() {
  std::string text = "[rank]\r\nitem_max = 12\r\n";
  for (int r = 1; r <= 12; ++r) text += "level = " + N(r) + "," + N(100 * r) + "\r\n";
  text += "[level]\r\nitem_max = 100\r\n";
  for (int l = 1; l <= 100; ++l) text += "level = " + N(l) + "," + N(50 + 10 * l) + "\r\n";
  text += "[book_level]\r\nitem_max = 10\r\n";
  for (int l = 1; l <= 10; ++l) text += "level = " + N(l) + "," + N(40 * l) + "\r\n";
  return text;
}
std::string GateNeed(int i) {
  return i >= 10 ? std::string() : "[eight_gates_need]\r\nnumber = " + N(i + 1) + "\r\nmoney = 1000\r\nexp = 10\r\n";
}
std::string GateSet(int i) {
  return "[eight_gates_set]\r\ncode = " + N(i + 1) + "\r\nnumber = 1\r\nlevel = 1\r\nnew_exp = 5\r\nadd_defense = 3\r\n";
}
std::string General(int i) {
  return "[set_general]\r\ncode = " + N(i + 1) + "\r\nrarity = 2\r\nicon = 0\r\n";
}
std::string GeneralSet(int i) {
  return "[set_general_set]\r\ncode = " + N(i + 1) + "\r\nname = 1\r\nlevel = 1\r\nadd_attack_power = 5\r\n";
}
std::string Convert(int i) {
  return "[CNPC_ConvertItem]\r\ncode = " + N(i + 1) + "\r\ndov_code = 1\r\ndov_level = 1\r\ndov_cost = 100\r\n";
}
// Stops after 99 records, the max that the [ini] block of Extra_Table.txt states, so a larger
// scale never writes a code above it.
std::string Extra(int i) {
  return i >= 99 ? std::string()
              : "[extra]\r\ncode = " + N(i + 1) + "\r\ntype = 1\r\nitem = 1001\r\nextra_attack_type = 2,5,9\r\n";
}
std::string Dismantle(int i) {
  return i >= 200 ? std::string()
               : "[Dismantling]\r\nlevel = " + N(i + 1) + "\r\nw_item = 1001\r\nw_num = 1\r\n";
}
std::string StageEffect(int i) {
  return "[stage_effect]\r\ncode = " + N(i + 1) + "\r\neffect_mode = 1\r\neffct_type = 76,5\r\n";
}
std::string Card(int i) {
  return "[CardCollection]\r\nid = " + N(i + 1) + "\r\nname = 1\r\nnpc_id = " + N(5000 + i) + "\r\nrank = 1\r\nHP = 30\r\n";
}
// Each group holds a single card, whose id is the group's own. Card has to be repeated at least as
// often, or card0 would name an id that CardCollection.txt does not hold.
std::string CardGroup(int i) {
  return "[CardGroup]\r\nid = " + N(i + 1) + "\r\nname = 1\r\ncard0 = " + N(i + 1) + "\r\nMP = 10\r\n";
}
// The only drop carries the full total_weight of 100; a second drop would have to share that sum.
// Its id 1 is Card's first record, present at every scale SampleBootTableFiles uses.
std::string DrawCard(int i) {
  return "[DrawCard]\r\nid = " + N(i + 1) + "\r\ntotal_weight = 100\r\ndrop_id_1 = 1\r\nweight_1 = 100\r\ncash = 10\r\n";
}
std::string Bless(int i) {
  return "[enchance]\r\ncode = " + N(i + 1) + "\r\ngroup = 1\r\nhp = 20\r\neq_magic_resist = 1,3\r\n";
}
std::string BlessProb(int i) {
  return i >= 100 ? std::string() : "[probability]\r\ncode = " + N(i + 1) + "\r\nprob1 = 50,1\r\nprob2 = 30,2\r\n";
}
// Three ranks make a group: i = 4 gives id 5 in group 4 / 3 + 1 = 2 at rank 4 % 3 + 1 = 2. The
// activeID equals the id Active writes for the same index, so both tables need the same scale.
std::string Book(int i) {
  // The soul upgrade's first entries (group 1 on): named by text 955100.
  return "[EquipBook]\r\nid = " + N(i + 1) + "\r\nname = 955100\r\ngroup = " + N(i / 3 + 1) + "\r\nrank = " + N(i % 3 + 1) +
      "\r\ntype = 1\r\nactiveID = " + N(i + 1) + "\r\nitem1 = 1001\r\nitemNum1 = 1\r\nhp = 5\r\n";
}
std::string Achieve(int i) {
  return "[EquipBook]\r\nid = " + N(i + 1) + "\r\ncount = " + N(i + 1) + "\r\ntype = 1\r\nmp = 5\r\n";
}
std::string Active(int i) {
  return "[EquipBook]\r\nid = " + N(i + 1) + "\r\nname = 1\r\ntype = 1\r\ntitleColor = 0\r\nskillid = 1\r\nskillLevel = 1\r\n";
}

// Tables the road's screens read, or whose loaders belong to other parts of the data: no
// records, only what keeps them well-formed.
std::string Empty(const char* what) { return std::string("; ") + what + " (no records in the sample game)\r\n"; }

// Three formations for the soldier window's grid (members 0..9 as cell offsets from the centre);
// formation 0 has no record, so soldiers in it keep their places.
std::string SampleFormations() {
  // Each pos list is ten x,y pairs, one for each member in order, so it must keep twenty numbers.
  // No pair is 0,0 and none occurs twice within a formation, which leaves the centre free and
  // gives each member a cell of its own.
  return "; The sample game's formations.\r\n[ini]\r\nmax = 10\r\n"
         "[matrix]\r\ncode = 1\r\npos = -1,-1,0,-1,1,-1,-1,0,1,0,-1,1,0,1,1,1,-2,0,2,0\r\n"
         "[matrix]\r\ncode = 2\r\npos = -2,1,-1,1,0,1,1,1,2,1,-1,2,0,2,1,2,-3,1,3,1\r\n"
         "[matrix]\r\ncode = 3\r\npos = 0,-3,0,-2,-1,-1,1,-1,-2,0,2,0,-3,1,3,1,0,2,0,3\r\n";
}

}  // namespace

// Takes the scale as given, without the lower bound of 1 that SampleBootTableFiles applies, so
// zero yields the heading alone. Pass the same scale to both, since SetItem numbers its names up
// to that count.
std::string SampleSetNameTable(int scale) { return Records(scale, "set names", SetName); }

std::vector<paktool::Entry> SampleBootTableFiles(int scale) {
  // Zero and negative scales count as 1, so each repeated table keeps at least its first record.
  const int s = scale < 1 ? 1 : scale;
  return {
      {"DATA\\STAGE_INFO.TXT", Empty("stage positions")},
      {"DATA\\SHOPDATA.TXT", Empty("shops") + "[ini]\r\nshop_max = 1\r\n"},
      {"DATA\\SHOPDATA2.TXT", Empty("more shops")},
      {"DATA\\SHOPDATA3.TXT", Empty("more shops")},
      {"DATA\\SHOPDATA4.TXT", Empty("more shops")},
      {"DATA\\Teleport.txt", Empty("teleports") + "[ini]\r\nmax = 1\r\n"},
      {"DATA\\EXCHANGEITEMDATA.TXT", Empty("exchange items") + "[ini]\r\nmax = 1\r\n"},
      {"DATA\\EXCHANGEDATA.TXT", Empty("exchanges") + "[ini]\r\nmax = 1\r\n"},
      {"DATA\\MISSION.TXT", SampleMissionTable()},
      {"DATA\\NPC_TALK_EXP.TXT", Empty("more conversations")},
      {"DATA\\SCRIPTTABLE.TXT", Empty("script calls") + "[ini]\r\nmax = 1\r\n"},
      {"DATA\\Table_LevelUp.txt", Empty("level experience")},
      {"DATA\\Table_AttrLevel.txt", Empty("attribute levels") + "[ini]\r\ntype_max = 1\r\n"},
      {"DATA\\Matrix.txt", SampleFormations()},
      {"DATA\\Officer.txt", Empty("officer titles")},
      {"DATA\\Composite_Table.txt", SampleCompositeTable()},
      {"DATA\\CNPCJobUp.txt", Empty("soldier job-up")},
      {"DATA\\CNPC_ChangeItem.txt", Empty("soldier job change")},
      {"DATA\\CNPC_ConvertItem.txt", Records(s, "soldier conversion", Convert)},
      {"DATA\\SoulSet.txt", SampleSoulSetTable()},
      // One history battle for the battle board: entered from stage 11, fought on stage 12.
      {"data\\HistoryBattle.txt", "; history battles\r\n[history]\r\ncode = 1\r\ntype = 1\r\nenter_map = 11\r\n"
                                   "battle_map = 12\r\n"},
      {"Data\\Modify_data.txt", SampleGameConstants()},
      {"data\\SetItem.txt", Records(s, "equipment sets", SetItem)},
      {"data\\SetEffect.txt", Records(s, "set effects", SetEffect)},
      {"data\\Engineer_Type.txt", Empty("engineer types")},
      {"data\\Engineer_Skill.txt", Empty("engineer skills")},
      {"DATA\\DropItem_Client.txt", Empty("drops") + "[ini]\r\nmax = 1\r\n"},
      {"DATA\\CityGuard.txt", "; The home city's guards: two posts of the first set, elite ones in the second.\r\n"
                               "[city_guard]\r\ncity = 1\r\nselect_role = 942,943\r\nselect_role2 = 943,943\r\n"},
      {"DATA\\ItemModeShop.txt", Records(s, "item-mode shop", ModeShop) + MallCatalogue()},
      {"DATA\\ScoreModeShop.txt", Records(s, "score-mode shop", ScoreShop) + ScoreCatalogue()},
      {"DATA\\EightGates1.txt", Records(s, "eight gates", Gate)},
      {"DATA\\EightGates2.txt", FirstKindGates()},
      {"DATA\\EightGates3.txt", Empty("more gates")},
      {"DATA\\EightGates4.txt", Empty("more gates")},
      {"DATA\\EightGates5.txt", Empty("more gates")},
      {"DATA\\EightGatesNeed.txt",
       Records(s, "gate costs", GateNeed) + "[eight_gates_active]\r\nsuccess = 3\r\nactive = 1\r\n"},
      {"DATA\\EightGatesSet.txt", Records(s, "gate sets", GateSet)},
      {"data\\General.txt", Records(s, "generals", General)},
      {"data\\General_Set.txt", Records(s, "general sets", GeneralSet)},
      {"data\\CardCollection.txt", Records(s, "cards", Card)},
      {"data\\CARDGROUP.txt", Records(s, "card groups", CardGroup)},
      {"data\\CARDCOLLECTIONDRAW.txt", Records(s, "card draws", DrawCard)},
      {"data\\ACCESSORYBLESSDATA.txt", Records(s, "accessory blessings", Bless)},
      {"data\\ACCESSORYBLESSPROB.txt", Records(s, "blessing chances", BlessProb)},
      {"data\\EQUIPBOOK.txt", Records(s, "equipment book", Book)},
      {"data\\EquipBookAchieve.txt", Records(s, "equipment book achievements", Achieve)},
      {"data\\EQUIPBOOKACTIVE.txt", Records(s, "equipment book titles", Active)},
      {"DATA\\Extra_Table.txt", "[ini]\r\nmax = 99\r\n" + Records(s, "extra attacks", Extra)},
      {"data\\Dismantling_table.txt", Records(s, "dismantling", Dismantle)},
      {"data\\stage_effect.txt", "[ini]\r\nmax = " + std::to_string(s + 1) + "\r\n" + Records(s, "stage effects", StageEffect)},
      {"data\\BattleSkill.txt", BattleSkills()},
      {"data\\BattleSkillBook.txt", BattleSkillBooks()},
      {"data\\Table_BattleSkillLevelUp.txt", BattleSkillLevels()},
      {"data\\BattleSkillDismantling.txt", SampleBattleSkillDismantling()},
  };
}

// Fills gaps only, so call it after the functions that add fuller tables: with AddSampleCardFiles
// run first, its CardCollection.txt stays and the plain one here is dropped. In the other order
// both would go in, because that function appends without looking.
void AddSampleBootTables(std::vector<paktool::Entry>* entries, int scale) {
  for (paktool::Entry& e : SampleBootTableFiles(scale)) {
    bool have = false;
    // Only case is ignored; a name written with a forward slash does not match one with a
    // backslash. Entries added in earlier rounds are compared too, so of two equal names in the
    // list the first wins.
    for (const paktool::Entry& existing : *entries) have = have || strcasecmp(existing.name.c_str(), e.name.c_str()) == 0;
    // The insertion waits until the scan is over, because push_back may reallocate the vector the
    // inner loop walks through. Moving from e is allowed as the returned list is a temporary that
    // nothing reads afterwards.
    if (!have) entries->push_back(std::move(e));
  }
}

}  // namespace samplegame
