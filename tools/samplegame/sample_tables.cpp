// The sample game's item and magic tables (see sample_tables.h).

#include "tools/samplegame/sample_tables.h"

#include "tools/samplegame/sample_org.h"
#include "tools/samplegame/sample_npc_services.h"
#include "tools/samplegame/sample_hermetic.h"
#include "tools/samplegame/sample_assist.h"
#include "tools/samplegame/sample_cards.h"
#include "tools/samplegame/sample_draw.h"
#include "tools/samplegame/sample_soul.h"
#include "tools/samplegame/sample_wawa.h"
#include "tools/samplegame/sample_synthesis.h"
#include "tools/samplegame/sample_alchemy.h"
#include "tools/testpeer/room_house.h"

#include <string>

namespace samplegame {

// Writes the sample game's record tables as text and hands them over as archive entries. Each
// builder returns bracketed records with CRLF line ends, and SampleRecordTables joins these
// strings, with those of neighbouring sample sources, into the files of the DATA folder. The
// records refer to one another by number: a shop lists item codes, an item names a skill or a
// character, and a conversation's answer names the next message. Nothing here checks those
// numbers, so a changed code has to be followed through the tables that use it. The builders here
// keep no state between calls.
std::string SampleItemTable() {
  // Code 1001 has to equal kSampleWeapon, which the player's record equips. The sword's two
  // function lines are separate effects of one record, not a correction of the first by the
  // second. Potion 1010 casts magic code 1 at level 1, the strike of SampleMagicTable, and cools
  // down in group 1 for 3000 ticks, apart from the strike's own group 2.
  return "; The sample game's items.\r\n"
         "[ini]\r\nmax = 65000\r\n"
         "; A sword: the player's weapon, reach one cell, a hit bonus and a state flag.\r\n"
         "[item]\r\ncode = 1001\r\nname = 30021\r\nhelp_string = 30022\r\ntype = 0x1\r\nsell = 7\r\nwid = 1\r\nattack_range = 1\r\n"
         "add_attack_power = 10,14\r\nlimit_level = 1\r\nfunction = 0x40,5,2,4\r\nfunction = 0x40000000,0x40\r\n"
         "; A bow that needs arrows, and the arrows.\r\n"
         "[item]\r\ncode = 1002\r\ntype = 0x2000000\r\nsell = 20\r\nattack_range = 6\r\n"
         "[item]\r\ncode = 1003\r\nsell = 1\r\n"
         "; A potion that casts the sample skill when used.\r\n"
         "[item]\r\ncode = 1010\r\nname = 30020\r\ncost = 30\r\nsell = 10\r\nuse_magic_id = 1\r\nuse_magic_level = 1\r\ncd_group = 1\r\n"
         "cd_tick = 3000\r\nfunction = 1,5,6,100,200\r\n";
}

std::string SampleItemTable2() {
  // The use_magic_id of a soldier card is a character code, not a skill: card 1030 holds 5, which
  // is character 5 of SamplePlayersTable, named by text 932013. The potion in the first item table
  // uses the same field for a real skill. Item codes differ from record to record, but a name text
  // may serve several of them, as 940030 does for 26122 and 26123. The assistant's supplies are
  // joined on at the end, so they reach the game through this table and need no entry of their
  // own.
  return "; More items, applied to the table of DATA\\ITEM.TXT.\r\n"
         "; A companion (wawa) charm worn in the ring slot.\r\n"
         "[item]\r\ncode = 1004\r\nwawa_only = 1\r\ntype = 0x80000001\r\nuse_magic_time = 30\r\n"
         "; The rebirth stone a rebirth takes, and arrows for the quiver.\r\n"
         "[item]\r\ncode = 13121\r\nname = 30023\r\nhelp_string = 30024\r\nsell = 1\r\n"
         "[item]\r\ncode = 1020\r\nname = 30025\r\ntype = 0x1000\r\nsell = 1\r\n"
         "; A renaming scroll: its use asks for the new name.\r\n"
         "[item]\r\ncode = 7413\r\nname = 30026\r\n"
         "; Two soldier cards: the soldier window puts them into soldier places; the soldier each makes\r\n"
         "; is the character its use names (whose NPC face the soldier frames show).\r\n"
         "[item]\r\ncode = 1030\r\nname = 932001\r\ntype = 0x2000\r\nsell = 1\r\nuse_magic_id = 5\r\n"
         "[item]\r\ncode = 1031\r\nname = 932002\r\ntype = 0x2000\r\nsell = 1\r\nuse_magic_id = 6\r\n"
         "; The battle skills' rank, level, lock and book materials, the eight gates' keys and materials,\r\n"
         "; and a book (its code is its book's).\r\n"
         "[item]\r\ncode = 15480\r\nname = 940010\r\nsell = 1\r\n"
         "[item]\r\ncode = 15481\r\nname = 940011\r\nsell = 1\r\n"
         "[item]\r\ncode = 15487\r\nname = 940012\r\nsell = 1\r\n"
         "[item]\r\ncode = 15490\r\nname = 940013\r\nsell = 1\r\n"
         "[item]\r\ncode = 15486\r\nname = 940015\r\nsell = 1\r\n"
         "[item]\r\ncode = 26117\r\nname = 940020\r\nsell = 1\r\n"
         "[item]\r\ncode = 26118\r\nname = 940021\r\nsell = 1\r\n"
         "[item]\r\ncode = 26119\r\nname = 940022\r\nsell = 1\r\n"
         "[item]\r\ncode = 26120\r\nname = 940024\r\nsell = 1\r\n"
         "[item]\r\ncode = 26121\r\nname = 940023\r\nsell = 1\r\n"
         "[item]\r\ncode = 26122\r\nname = 940030\r\nsell = 1\r\n"
         "[item]\r\ncode = 26123\r\nname = 940030\r\nsell = 1\r\n"
         "[item]\r\ncode = 26126\r\nname = 940025\r\nsell = 1\r\n"
         "[item]\r\ncode = 26127\r\nname = 940026\r\nsell = 1\r\n"
         "[item]\r\ncode = 26128\r\nname = 940027\r\nsell = 1\r\n"
         "[item]\r\ncode = 26129\r\nname = 940029\r\nsell = 1\r\n"
         "[item]\r\ncode = 26130\r\nname = 940028\r\nsell = 1\r\n"
         "[item]\r\ncode = 26131\r\nname = 940031\r\nsell = 1\r\n"
         "[item]\r\ncode = 26132\r\nname = 940031\r\nsell = 1\r\n"
         "[item]\r\ncode = 26479\r\nname = 940021\r\nsell = 1\r\n"
         "[item]\r\ncode = 26480\r\nname = 940026\r\nsell = 1\r\n"
         "[item]\r\ncode = 26481\r\nname = 940022\r\nsell = 1\r\n"
         "[item]\r\ncode = 26482\r\nname = 940027\r\nsell = 1\r\n"
         "[item]\r\ncode = 950\r\nname = 940014\r\ntype = 0x20200020\r\nsell = 1\r\n"
         "; The founding goods a new force's flag takes: a pole, its cloth and the founding order.\r\n"
         "[item]\r\ncode = 7142\r\nname = 940040\r\nsell = 1\r\n"
         "[item]\r\ncode = 7143\r\nname = 940041\r\nsell = 1\r\n"
         "[item]\r\ncode = 7144\r\nname = 940042\r\nsell = 1\r\n" +
         SampleAssistantSupplyItems();
}

std::string SampleMagicTable() {
  // Code 1 has to stay equal to kSampleSkill and to the potion's use_magic_id, since both are
  // plain numbers. The cooldown lines follow a comment but still belong to this skill, because no
  // new [magic] header comes between; a record added above them would take them over. A cd_tick of
  // 2000 is two seconds, so ticks here are milliseconds.
  return "; The sample game's skills.\r\n"
         "[ini]\r\nmax = 1500\r\n"
         "; A single-target strike the player casts from five cells.\r\n"
         "[magic]\r\ncode = 1\r\ntype = 0\r\ntarget_type = 0\r\ntarget_select_type = 1\r\nattack_range = 5\r\n"
         "name = 30001\r\nexplain = 30002\r\n"
         "expend = 5\r\nmax_level = 10\r\ndamage = 10,20\r\ndamage_level_add = 10\r\nlearn_level = 1,1\r\n"
         "function = 0x10000,5000,1,2\r\nfunction2 = 0x8,1,2,3000\r\n"
         "; Its cooldown: two seconds in its own group.\r\n"
         "cd_group = 2\r\ncd_tick = 2000\r\n";
}

std::string SampleMagicTable2() {
  // These records start without an [ini] block because they extend the first magic table.
  // SampleRecordTables puts the skill window's records straight after them in the same file, so
  // codes 2 and 4 share one number space with code 1 and the codes in kRoadSkills.
  return "; More skills, applied to the table of DATA\\MAGIC.TXT.\r\n"
         "; A blast on the ground around a point.\r\n"
         "[magic]\r\ncode = 2\r\ntarget_type = 6\r\ntarget_select_type = 2\r\nattack_range = 6\r\neffect_range = 2\r\n"
         "damage = 30\r\nlearn_level = 2,5,1\r\n"
         "; The revive: cast on the place where a fallen player lies.\r\n"
         "[magic]\r\ncode = 4\r\ntype = 0\r\ntarget_type = 2\r\ntarget_select_type = 0\r\nattack_range = 15\r\n"
         "effect_range = 15\r\nlearn_level = 1,1\r\n";
}

// The skill window's skills on the road: one or more in each category (testpeer's room_house.h
// gives their levels), each with its icon and name.
static std::string RoadSkillMagicTable() {
  std::string t = "; The skills of the skill window.\r\n";
  // One record is written for each row of kRoadSkills, in the order of that array, so a skill
  // added there appears here without a change to this function.
  for (const testpeer::RoadSkill& s : testpeer::kRoadSkills) {
    // The explain field gets the name's text id as well, so a skill's description reads the same
    // as its name. The cost of 12, the target type and the reach of 5 are the same for every skill
    // of this loop.
    t += "[magic]\r\ncode = " + std::to_string(s.code) + "\r\ntype = " + std::to_string(s.type) +
         "\r\nattribute = " + std::to_string(s.attribute) + "\r\nswitch = " + std::to_string(s.switchable) +
         "\r\nname = " + std::to_string(s.nameText) + "\r\nexplain = " + std::to_string(s.nameText) +
         "\r\nmax_level = " + std::to_string(s.maxLevel) +
         "\r\nlearn_exp = " + std::to_string(s.learnExp) + "\r\nlearn_exp_add = " + std::to_string(s.learnExpAdd) +
         "\r\nexpend = 12\r\ntarget_type = 0\r\nattack_range = 5\r\n";
    // A skill not yet learned gets two more lines, which fall into the record just written because
    // no new header has started. The first learn_level value is a job bit: job 1 gives 1 << 0 = 1
    // and job 3 would give 1 << 2 = 4, while the 5 after it is fixed. kRoadSkillJob has to be at
    // least 1, as a shift by a negative count is undefined.
    if (s.learned == 0)
      t += "show_no_learn = 1\r\nlearn_level = " + std::to_string(1 << (testpeer::kRoadSkillJob - 1)) + ",5\r\n";
  }
  return t;
}

std::string SamplePlayersTable() {
  // The player and the passer-by take their codes and name texts from the constants in the header,
  // while the guards and soldiers are written out. Codes 5 and 6 are reached through the soldier
  // cards' use_magic_id, and the two recruits 6501 and 6514 name 12 there, the value of
  // kSamplePasserByKind. Renumbering any of these characters means changing the item records too.
  return "; The sample game's character kinds.\r\n"
         "; The first job: the road's player.\r\n"
         "[character]\r\ncode = " + std::to_string(kSampleJobKind) + "\r\nname = " +
         std::to_string(kSampleJobNameText) + "\r\nreal_job = 0x1\r\nlevel = 1\r\nhp = 120\r\nmp = 40\r\n"
         "attr_str = 8\r\nattr_con = 7\r\nequip_weapon = " + std::to_string(kSampleWeapon) + "\r\n"
         "; The passer-by who walks across the road: a small creature of no force.\r\n"
         "[character]\r\ncode = " + std::to_string(kSamplePasserByKind) + "\r\nname = " +
         std::to_string(kSamplePasserByNameText) + "\r\nlevel = 2\r\nhp = 60\r\nsize = 1\r\n"
         "height = 60\r\nwalk_speed = 75\r\nset_color = 120,200,120\r\n"
         "; The home city's two guards (the guard list of the city windows).\r\n"
         "[character]\r\ncode = 942\r\nname = 942004\r\nlevel = 20\r\noffice = 3\r\n"
         "[character]\r\ncode = 943\r\nname = 942005\r\nlevel = 30\r\n"
         "; The soldiers' characters: 3 and 4 serve without a card (the road's Cedar and Dew), 5 and 6\r\n"
         "; are what the soldier cards 1030 and 1031 make (Ash and Birch).\r\n"
         "[character]\r\ncode = 3\r\nname = 932011\r\nlevel = 8\r\nhp = 90\r\ndamage = 8,12\r\ndefense = 6\r\nuse_leader = 1\r\n"
         "[character]\r\ncode = 4\r\nname = 932012\r\nlevel = 6\r\nhp = 110\r\ndamage = 10,14\r\ndefense = 4\r\nuse_leader = 2\r\n"
         "[character]\r\ncode = 5\r\nname = 932013\r\nlevel = 12\r\nhp = 140\r\ndamage = 14,20\r\ndefense = 9\r\nuse_leader = 2\r\n"
         "[character]\r\ncode = 6\r\nname = 932014\r\nlevel = 10\r\nhp = 100\r\ndamage = 12,18\r\ndefense = 5\r\nuse_leader = 2\r\n";
}

std::string SampleScriptFuncTable() {
  return "; How many arguments each script function the conversations name takes.\r\n"
         "[ini]\r\nmax = 20\r\n"
         "[script_func]\r\ncode = 1\r\nparam_num = 0\r\n"
         "[script_func]\r\ncode = 2\r\nparam_num = 2\r\n";
}

std::string SampleNpcTalkTable() {
  // The lists option_id and option_text run in parallel: the n-th text is the answer that leads to
  // the n-th message. In message 12 the third answer shows text 30112 and leads to message 15,
  // which shows 30103 and ends the talk. Message 16 lists 18 before 17, so its first answer, text
  // 930006, goes to 18; reordering one list without the other would send answers to the wrong
  // message. Records with end = 1 have no options.
  return "; The village chief of stage 1: a greeting with four answers.\r\n"
         "[npcmsg]\r\ncode = 12\r\nmsg = 30100\r\noption_id = 13,14,15,16\r\noption_text = 30110,30111,30112,930002\r\n"
         "; The first answer leads on to the quiz and to the choice of a city, both answered by the server.\r\n"
         "[npcmsg]\r\ncode = 13\r\nmsg = 30101\r\noption_id = 2300,2301\r\noption_text = 950000,950001\r\n"
         "[npcmsg]\r\ncode = 2300\r\nmsg = 950002\r\nend = 1\r\n"
         "[npcmsg]\r\ncode = 2301\r\nmsg = 950003\r\nend = 1\r\n"
         "[npcmsg]\r\ncode = 14\r\nmsg = 30102\r\nend = 1\r\n"
         "; The third answer asks for the bank; the server answers it with the bank's entrance.\r\n"
         "[npcmsg]\r\ncode = 15\r\nmsg = 30103\r\nend = 1\r\n"
         "; The fourth asks for trade: the village shop (its entrance) or the exchange cart, both\r\n"
         "; answered by the server.\r\n"
         "[npcmsg]\r\ncode = 16\r\nmsg = 930003\r\noption_id = 18,17,19\r\noption_text = 930006,930004,939001\r\n"
         "[npcmsg]\r\ncode = 17\r\nmsg = 930005\r\nend = 1\r\n"
         "[npcmsg]\r\ncode = 18\r\nmsg = 930005\r\nend = 1\r\n"
         "; Its third answer asks for synthesis: the crafting NPC's entrance, answered by the server.\r\n"
         "[npcmsg]\r\ncode = 19\r\nmsg = 930005\r\nend = 1\r\n";
}

// The gambling house's dealer: a greeting with two answers; the first asks for the house, which
// the server answers with its entrance, the second ends the talk.
std::string SampleDealerTalkTable() {
  // Codes 40 to 42 keep clear of the chief's 12 to 19, 2300 and 2301, because both conversations
  // are joined into one file and share its numbering. Choosing the first answer, text 30191, leads
  // to message 41.
  return "; The dealer at the gambling house's door on stage 1.\r\n"
         "[npcmsg]\r\ncode = 40\r\nmsg = 30190\r\noption_id = 41,42\r\noption_text = 30191,30192\r\n"
         "[npcmsg]\r\ncode = 41\r\nmsg = 30193\r\nend = 1\r\n"
         "[npcmsg]\r\ncode = 42\r\nmsg = 30194\r\nend = 1\r\n";
}

std::string SampleOfficerTable() {
  // The titles on sale cover both easy and hard terms within each rank. Codes 2 and 4 set
  // limit_level 1 and honor 0, leaving gold as the demanding value, 1000 and 20000; codes 3 and 5
  // also ask for a level and honour, up to level 50, honour 500 and 90000000 gold for code 5. Code
  // 1 carries no price fields and adds attributes instead.
  return "; The officer titles: the first, a commoner's, is the title of every character without one.\r\n"
         "[officer]\r\ncode = 1\r\nname = 22482\r\nexplain = 30003\r\nadd_hp = 10\r\nadd_attr_con = 1\r\n"
         "; The titles the city's officer window sells, by rank.\r\n"
         "[officer]\r\ncode = 2\r\nexplain = 942007\r\nname = 942000\r\nlevel = 1\r\nlimit_level = 1\r\nhonor = 0\r\ngold = 1000\r\n"
         "[officer]\r\ncode = 3\r\nexplain = 942007\r\nname = 942001\r\nlevel = 1\r\nlimit_level = 10\r\nhonor = 10\r\ngold = 5000\r\n"
         "[officer]\r\ncode = 4\r\nexplain = 942007\r\nname = 942002\r\nlevel = 2\r\nlimit_level = 1\r\nhonor = 0\r\ngold = 20000\r\n"
         "[officer]\r\ncode = 5\r\nexplain = 942007\r\nname = 942003\r\nlevel = 2\r\nlimit_level = 50\r\nhonor = 500\r\ngold = 90000000\r\n";
}

// ---- the assistant's supplies: its trade lists, shop 51 and the items it buys, sells and
// restores soldiers with ----

std::string SampleAssistantSupplyItems() {
  // These codes are used by number in the supply shop and in the assistant's buy and sell lists.
  // Goods the shop offers carry a cost, while the loot 1046 and 1047 carries only a sell price and
  // a cost_level, 1 and 6, which gives the sell list two grades to tell apart. The restore items
  // differ in resurrect_soldier, from 30 for 5413 to 100 for 9818.
  return "; The assistant's supplies: arrows 1701-1705 (1701 sold in bundles of ten), two recruits,\r\n"
         "; the five soldier restore items and graded loot the assistant sells.\r\n"
         "[item]\r\ncode = 1701\r\ncost = 1\r\ntype = 0x1000\r\n"
         "[item]\r\ncode = 1702\r\ncost = 2\r\ntype = 0x1000\r\n"
         "[item]\r\ncode = 1703\r\ncost = 3\r\ntype = 0x1000\r\n"
         "[item]\r\ncode = 1704\r\ncost = 4\r\ntype = 0x1000\r\n"
         "[item]\r\ncode = 1705\r\ncost = 5\r\ntype = 0x1000\r\n"
         "[item]\r\ncode = 6501\r\ncost = 10\r\ntype = 0x2000\r\nuse_magic_id = 12\r\n"
         "[item]\r\ncode = 6514\r\ncost = 20\r\ntype = 0x2000\r\nuse_magic_id = 12\r\n"
         "[item]\r\ncode = 9817\r\ncost = 5\r\nresurrect_soldier = 50\r\n"
         "[item]\r\ncode = 9818\r\ncost = 5\r\nresurrect_soldier = 100\r\n"
         "[item]\r\ncode = 5413\r\ncost = 5\r\nresurrect_soldier = 30\r\n"
         "[item]\r\ncode = 5414\r\ncost = 5\r\nresurrect_soldier = 60\r\n"
         "[item]\r\ncode = 5415\r\ncost = 5\r\nresurrect_soldier = 90\r\n"
         "[item]\r\ncode = 1046\r\nsell = 3\r\ncost_level = 1\r\n"
         "[item]\r\ncode = 1047\r\nsell = 9\r\ncost_level = 6\r\n";
}

std::string SampleAssistantSupplyShop() {
  // Each code in the list has an item record: 1010 comes from SampleItemTable and the other twelve
  // from SampleAssistantSupplyItems. Shop 51 names no picture, keeper or message, unlike the shops
  // a player walks up to.
  return "; The assistant's supply shop (shop 51): potions, the five arrows, the two recruits and the\r\n"
         "; soldier restore items.\r\n"
         "[shop]\r\ncode = 51\r\nShopType = 0\r\n"
         "item = 1010,1701,1702,1703,1704,1705,6501,6514,9817,9818,5413,5414,5415\r\n";
}

std::string SampleAssistantBuyList() {
  return "; What the assistant keeps in the bag: the potion, arrows and the restore item.\r\n"
         "[auto_buy]\r\nitem = 1, 1010, 5, 0\r\nitem = 2, 1701, 25, 0\r\nitem = 3, 9817, 2, 0\r\n";
}

std::string SampleAssistantSellList() {
  // Here the number after the item code is the mode, not an amount as in the buy list. Loot 1046
  // and arrow 1003 use mode 1 and loot 1047 uses mode 2, so both modes occur. Arrow 1003 comes
  // from the first item table, the other two from the assistant's supplies.
  return "; What the assistant sells (mode 1) or sells and drops (mode 2) of the loot.\r\n"
         "[auto_sell]\r\nitem = 1, 1046, 1\r\nitem = 2, 1047, 2\r\nitem = 3, 1003, 1\r\n";
}

// Appends to the caller's list and leaves the entries already in it alone. The pointer is used
// without a check, so it must not be null, and a second call on the same list would add every file
// again under the same path.
void SampleRecordTables(std::vector<paktool::Entry>* entries) {
  entries->push_back({"DATA\\AutoSet_BuyItem.txt", SampleAssistantBuyList()});
  entries->push_back({"DATA\\AutoSet_SellItem.txt", SampleAssistantSellList()});
  // The companions' AI tuning: every code up to 120 with the table's defaults.
  entries->push_back({"DATA\\AI_TABLE.TXT", "[ini]\r\nai_max=120\r\n"});
  entries->push_back({"DATA\\SCRIPTFUNC.TXT", SampleScriptFuncTable()});
  // Both conversations go into one entry; a separate entry for the dealer would repeat the path of
  // the chief's talk.
  entries->push_back({"DATA\\NPC_TALK.TXT", SampleNpcTalkTable() + SampleDealerTalkTable()});
  entries->push_back({"DATA\\ITEM.TXT", SampleItemTable()});
  // The pieces are joined with nothing between them, so each has to end with a line break and open
  // its own [item] section. Without the break its last field would run into the next piece's first
  // line, and without the header its fields would fall into the record before it. An item added to
  // any piece needs a code not used in the others or in DATA\ITEM.TXT.
  entries->push_back({"DATA\\ITEM2.TXT", SampleItemTable2() + SampleSynthesisItems() + SampleAlchemyItems() + SampleOrgItems() + SampleNpcServiceItems() + SampleCardItems() + SampleDrawItems() + SampleAssistItems() + SampleSoulItems() + SampleWawaItems()});
  entries->push_back({"DATA\\MAGIC.TXT", SampleMagicTable()});
  entries->push_back({"DATA\\MAGIC_EXP.TXT", SampleMagicTable2() + RoadSkillMagicTable()});
  entries->push_back({"DATA\\PLAYERS.TXT", SamplePlayersTable() + SampleOrgCharacters() + SampleCardCharacters()});
  entries->push_back({"DATA\\Officer.txt", SampleOfficerTable()});
  // The village bank (shop 1: the keeper's figure 101 and face 101 over the store picture) and
  // a teleport list beside it; the map's places (stage 1 and the town north of it).
  entries->push_back({"DATA\\SHOPDATA.TXT",
                      "[ini]\r\nshop_max = 79\r\n"
                      "[shop]\r\ncode = 1\r\nShopName = 30120\r\nShopType = 4\r\nteleport_id = 1\r\n"
                      "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 30120\r\n"
                      "boss_msg = 30121\r\n"
                      // The gambling house (shop 2): its dealer, the keeper's figure and face.
                      "[shop]\r\ncode = 2\r\nShopName = 30195\r\nshop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\n"
                      "boss_name = 30195\r\nboss_msg = 30196\r\n"
                      // The village shop (shop 3, a general shop): potions, the sword and a quiver of arrows.
                      "[shop]\r\ncode = 3\r\nShopName = 930000\r\nShopType = 0\r\nitem = 1010,1001,1020\r\n"
                      "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 930000\r\n"
                      "boss_msg = 930001\r\n"
                      // The statue shop the bag's statue button opens: potions and the rebirth stone.
                      "[shop]\r\ncode = 4\r\nShopName = 5000115\r\nShopType = 15\r\nitem = 1010,13121\r\n"
                      // The crafting shop (shop 5): its herbalist sells the ingredients.
                      "[shop]\r\ncode = 5\r\nShopName = 939002\r\nShopType = 8\r\nitem = 1040,1041\r\n"
                      "shop_bg = BG_Store.jpg\r\nboss_shp = 101\r\nboss_head = 101\r\nboss_name = 939002\r\n"
                      "boss_msg = 939003\r\n" +
                          SampleAssistantSupplyShop() + SampleNpcServiceShops() + SampleOrgWarShop()});
  // Record 1 is the one that shop 1, the bank, names with teleport_id = 1, so the two numbers have
  // to change together. The further teleports follow it in the same file.
  entries->push_back({"DATA\\Teleport.txt", "[ini]\r\nmax = 5\r\n[teleport]\r\ncode = 1\r\ndata = 1,1,0,8,7\r\n" +
                                                SampleNpcServiceTeleports()});
  entries->push_back({"DATA\\CNPCJobUp.txt", SampleJobUpTable()});
  entries->push_back({"DATA\\CNPC_ChangeItem.txt", SampleChangeItemTable()});
  // Stage 2 has the smaller y, 220 against 380, which puts the town north of stage 1 on the map.
  // Stage 3 has a smaller box and sets no MapItemType, so the table also holds a place without
  // that field.
  entries->push_back({"DATA\\STAGE_INFO.TXT",
                      "[ini]\r\nmax = 10\r\n"
                      "[stage]\r\ncode = 1\r\nx = 420\r\ny = 380\r\nw = 40\r\nh = 30\r\nMapItemType = 1\r\n"
                      "[stage]\r\ncode = 2\r\nx = 520\r\ny = 220\r\nw = 40\r\nh = 30\r\nMapItemType = 2\r\n"
                      "[stage]\r\ncode = 3\r\nx = 300\r\ny = 200\r\nw = 24\r\nh = 18\r\n"});
}

}  // namespace samplegame
