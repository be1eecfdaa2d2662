#pragma once
// The sample road: what testpeer serves when it is started for the sample game directory. One
// login and game server on one port for the sample account (two server lines so the line
// choice shows, two characters on stage 1 and an empty slot, the second password of
// tools/common/sample_account.h), the world entry, another character coming into
// view and walking across once the player's first frame in the world arrives, the player's
// own walk sent back for each move request, the map's allies for the ally panel (4196) as the
// player arrives, the server's script (2171, so the client keeps assistant profiles), every chat
// line echoed back on its channel, a line the passer-by says as it
// comes into view, a fight with the passer-by where its walk ends (it is hurt, falls at the
// third blow and returns a few seconds later, road_fight.h), the fight's rewards and the
// village chief's party invitation (SampleRoadRewards) as it falls, the party on a yes, and
// the leave.
//
// The road is a scenario text (the directives of login_server.h), so it can be printed,
// edited and served again with `--scenario FILE`; the move answers are the one thing a text
// cannot say: the directive `answer-moves` turns them on (SampleRoadAnswer).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/login_server.h"

namespace testpeer {

// The sample account's characters, Alpha and Gamma, in the first two of the three slots (the
// third is empty, to create one in; Gamma is the one the sample game's assistant profile is
// for): ids, and the cell (64-point cells) stage 1 puts them on.
inline constexpr std::uint32_t kRoadCharacterIds[2] = {1001, 1003};
inline constexpr std::uint16_t kRoadStage = 1;
inline constexpr std::int32_t kRoadStartX = 6 * 64 + 32, kRoadStartY = 9 * 64 + 32;
// The other character that walks by: its id and the walk across stage 1.
inline constexpr std::uint32_t kRoadWalkerId = 100000001;
inline constexpr std::int32_t kRoadWalkerFromX = 2 * 64 + 32, kRoadWalkerToX = 20 * 64 + 32;
inline constexpr std::int32_t kRoadWalkerY = 11 * 64 + 32;
// The system notice the server sends when the player arrives (a text of the name table).
inline constexpr std::uint32_t kRoadWelcomeText = 600;
// What the passer-by says (channel 1) when it comes into view, and its name.
inline constexpr const char* kRoadWalkerName = "路人";
// The name of the passer-by's stall (its sign and the visit window's title): its own name, in
// glyphs the sample font already has.
inline constexpr const char* kRoadStallTitle = kRoadWalkerName;
inline constexpr const char* kRoadWalkerLine = "你好，旅人！這條路通往城裡。";
// A stall keeper who is a player (a record without a figure code, so no talk NPC: a click on
// its sign visits the stall): id, the place it stands at, up and right of the start, its name
// and its stall's name. The shop house keeps its stall as the passer-by's (the same goods);
// `SampleRoadStallKeeperDirectives` brings it into view with its stall flag (ui_probe's `road
// stallkeeper`).
inline constexpr std::uint32_t kRoadStallKeeperId = 1009;
inline constexpr std::int32_t kRoadStallKeeperX = 16 * 64 + 32, kRoadStallKeeperY = 6 * 64 + 32;
inline constexpr const char* kRoadStallKeeperName = "攤主";
inline constexpr const char* kRoadStallKeeperTitle = "攤主的攤位";
std::string SampleRoadStallKeeperDirectives();
// The road a player of the sample game walks (testpeer without a scenario, and ui_probe's `road
// player`): the sample road with every variant that can stand beside the others, so that each
// window is reached from one login: the gates, cards, assistant, soul cards, wawa and mall draw
// texts, option flag 1 (auction, mall, shortcut, stalls), mall points, and the city, job-board,
// organisation and stall-keeping NPCs in view.
std::string SamplePlayerRoadText(const std::string& account, const std::string& password);
// What the player's road adds to the sample road's text.
std::string SamplePlayerRoadExtras();
// The weapon the first character carries: the sample game's sword (item 1001).
inline constexpr std::uint16_t kRoadWeapon = 1001;
// The first hot key of the first character: the sample game's skill (magic 1) at level 3.
inline constexpr std::uint16_t kRoadHotKeySkill = 1;
// The sample potion (it casts the sample skill), kept in the bag and on hot key F3.
inline constexpr std::uint16_t kRoadPotion = 1010;
inline constexpr std::uint8_t kRoadHotKeyLevel = 3;
// The NPC who stands on stage 1 to talk with: id, place, figure (the passer-by's kind) and
// name (Big5 "村長"), and the conversation step a talk with it starts at.
inline constexpr std::uint32_t kRoadNpcId = 100000002;
inline constexpr std::int32_t kRoadNpcX = 8 * 64 + 32, kRoadNpcY = 7 * 64 + 32;
inline constexpr std::uint16_t kRoadNpcBody = 12;
inline constexpr const char* kRoadNpcNameHex = "a7f8aaf8";
inline constexpr std::uint32_t kRoadNpcTalk = 12;
// The chief's answer that leads to the bank's entrance (answered by the shop house).
inline constexpr std::uint32_t kRoadShopChoice = 15;
// The chief's fourth answer asks for trade; its two answers lead to the village shop's entrance
// and to the exchange cart (answered by the shop house); the village shop's code.
inline constexpr std::uint32_t kRoadTradeChoice = 16, kRoadVillageShopChoice = 18, kRoadCartChoice = 17,
                               kRoadVillageShop = 3;
// The chief's fourth answer's third answer asks for synthesis: the crafting shop's entrance
// (4125 {kRoadCraftType, kRoadCraftShop}); the shop hands the player kRoadCraftHerbs herbs and
// kRoadCraftOres ores (item 1040, 1041) on the way in. The two recipes learned after the world
// entry (4123), and the recipe the scenario teaches later.
inline constexpr std::uint32_t kRoadCraftChoice = 19, kRoadCraftType = 8, kRoadCraftShop = 5;
inline constexpr std::uint16_t kRoadCraftHerbs = 4, kRoadCraftOres = 2;
// The learned-recipe bits the road sends after the world entry: recipes 1 and 2.
inline constexpr std::uint8_t kRoadLearnedRecipes = 0x03;
// The first character's custom portrait stamp (its picture comes with 2041 when asked).
inline constexpr std::uint32_t kRoadPortraitStamp = 0x20261216;
// The walking speed the server gives every walk it sends.
inline constexpr std::uint16_t kRoadWalkSpeed = 100;

// The gambling house's dealer, who opens the house (entrance kind 2, message 4049) to those who
// ask him: his id, his place in the stage's south-west corner (out of the view from the start;
// the server shows him once a walk of the player ends within kRoadDealerReach cells of him),
// his figure and name, the conversation step a talk with him starts at, the answer that asks
// for the house, and the house's shop code (its keeper and greeting in the shop table).
inline constexpr std::uint32_t kRoadDealerId = 100000021;
inline constexpr std::int32_t kRoadDealerX = 2 * 64 + 32, kRoadDealerY = 16 * 64 + 32;
inline constexpr std::int32_t kRoadDealerReach = 4;
inline constexpr std::uint16_t kRoadDealerBody = 21;
inline constexpr const char* kRoadDealerName = "莊家";
inline constexpr std::uint32_t kRoadDealerTalk = 40;
inline constexpr std::uint32_t kRoadGambleChoice = 41;
inline constexpr std::uint32_t kRoadGambleHouse = 2;

// Every name and line the sample road sends the client (Big5): the characters, the passer-by's
// name and greeting, the village chief's name. The sample game's fonts must draw each.
std::vector<std::string> SampleRoadTexts();

// What the player earns when the passer-by falls: the experience, the money and two potions.
inline constexpr std::uint32_t kRoadRewardExp = 120;
// The first character's money as the road starts.
inline constexpr std::uint32_t kRoadStartMoney = 1000;
inline constexpr std::uint32_t kRoadRewardMoney = 50;
inline constexpr std::int16_t kRoadRewardPotions = 2;
// The player's first attack request (3198), after which the rewards are sent while the
// passer-by has no death of its own on the road.
inline constexpr std::uint16_t kRoadAttackRequest = 3198;
// The player's answer to a party invitation (3055).
inline constexpr std::uint16_t kRoadPartyAnswer = 3055;

// One message the server pushes (serial 0).
struct RoadPush {
  std::uint16_t code = 0;
  Bytes payload;
};
// The rewards of the fight for the player `playerId` standing as `before`: the property list
// (4022: the potions gained and the money gained in one line, then the new experience and the
// new money, each the total the gain makes), the gains notice (4126: the experience gained, the
// new experience, and the skill and shout points as they stand, since the client stores what the
// notice carries), and the village chief's party invitation (4060). Sent when the passer-by
// dies; the potions themselves go into the bag.
std::vector<RoadPush> SampleRoadRewards(std::uint32_t playerId, const RoadStanding& before);

// 4044 as the server delivers a line: sender, channel, name (16 bytes at most) and the line's
// bytes (text, or the 140 bytes of an item link) followed by a zero byte.
Bytes ChannelLine(std::uint32_t sender, std::uint32_t channel, const std::string& name, const Bytes& line);
// The server's script message (2171) the road sends as the player arrives: the sample game's
// assistant script (tools/common/sample_assistant_script.h), deflated behind its two sizes.
Bytes ServerScriptMessage();

// A party member entry of 4059 (id, name, full HP and MP), the village chief's name (Big5) and
// the hex of bytes as scenario payloads are written, for the road's other houses.
Bytes RoadPartyMember(std::uint32_t id, const std::string& name);
std::string RoadChiefName();
std::string RoadHex(const Bytes& bytes);

// The scenario text of the road for `account`/`password`.
std::string SampleRoadScenarioText(const std::string& account, const std::string& password);
// The same, parsed (the directives are the tool's own: parsing cannot fail).
Scenario SampleRoadScenario(const std::string& account, const std::string& password);
// The directives added for the battle skills and the eight gates (gate_house.h): the first
// character at level 140 with money, merit, four battle skills and their materials in the bag,
// its gates kept. testpeer's own road has them; ui_probe's `road gates` adds them.
inline constexpr std::uint32_t kRoadGateMoney = 50000;
std::string SampleRoadGateText();
// The directives added for the incarnation cards (card_house.h): the first character owns road
// cards 1, 2, 3 and 5, is incarnated as card 3 (quality 3), carries 9 refine materials of kind
// 2, 10 soul stones 15606 and one jade 15492; its cards are kept. testpeer's own road has them;
// ui_probe's `road cards` adds them.
std::string SampleRoadCardText();
// The first character's draw tickets (15607 and 15608) and the draw house (draw_house.h):
// ui_probe's `road draw` adds them.
std::string SampleRoadDrawText();
// A storage box fuller than the mall shows: after the road's own answer to the storage request
// (3221), a 4166 of fifteen goods (potions 1..15, from the passer-by): ui_probe's `road mallfull`
// adds it to the mall's road.
std::string SampleRoadMallFullStorageText();
// The directives added for the soul cards and the equipment book (soul_house.h): the first
// character's bag holds 34 blue soul cards, two stacks of six crystals and a charm
// (tools/common/sample_soul.h), the book's state record arrives with the first frame in the world,
// and the house keeps both. testpeer's own road has them; ui_probe's `road soul` adds them.
std::string SampleRoadSoulText();
// The directives added for the wawa panels (wawa_house.h): the first character carries the
// sample wawa hat, cloak and charm in bag slots 30, 31 and 32; its wawa slots are kept.
// testpeer's own road has them; ui_probe's `road wawa` adds them.
inline constexpr int kRoadWawaBagSlots[3] = {69, 70, 71};
std::string SampleRoadWawaText();

// What the server sends back for a request under `answer-moves`: for the player's move
// request (3197), the mover's walk (4008) from its start to the waypoint nearest the target;
// for a chat line (3043), the line (4044) on its channel from the sender, named as the road
// names its characters; for a talk with the NPC (3090) the dialogue's start (4089 at
// kRoadNpcTalk); for an answer chosen in the dialogue (3093 with a step code) the dialogue's
// restart at that step (4090); for a yes to the party invitation (3055) the party the chief
// leads with the player (4059). False (nothing to send) for any other request and for a
// malformed one.
bool SampleRoadAnswer(std::uint16_t requestCode, const Bytes& request, std::uint16_t* code, Bytes* answer);

// The city-management NPC (city_house.h): id, place (up and left of the start), figure and
// name; the default road answers it, `SampleRoadCityDirectives` brings it into view and makes the
// first character a member of force 1 with the money and the officer title its windows need.
inline constexpr std::uint32_t kRoadCityNpcId = 100000031;
inline constexpr std::int32_t kRoadCityNpcX = 4 * 64 + 32, kRoadCityNpcY = 8 * 64 + 32;
inline constexpr const char* kRoadCityNpcName = "城主";
inline constexpr std::uint32_t kRoadCityMoney = 60000000;
inline constexpr std::uint16_t kRoadCityOffice = 2;
std::string SampleRoadCityDirectives();

// The organisation NPC (kind-9 entrance) and the organisation-war NPC (kind 10) of org_house.h:
// ids, places (left of the start, out of the default view's characters until
// `SampleRoadOrgDirectives` brings them into view), names; the default road answers them. The
// directives also give the first character level 49, merit and money for the windows.
inline constexpr std::uint32_t kRoadOrgNpcId = 100002400, kRoadWarNpcId = 100002401;
inline constexpr std::int32_t kRoadOrgNpcX = 3 * 64 + 32, kRoadOrgNpcY = 6 * 64 + 32;
inline constexpr std::int32_t kRoadWarNpcX = 5 * 64 + 32, kRoadWarNpcY = 6 * 64 + 32;
inline constexpr const char* kRoadOrgNpcName = "組織官";
inline constexpr const char* kRoadWarNpcName = "戰場官";
inline constexpr std::uint32_t kRoadOrgMoney = 300000000;
std::string SampleRoadOrgDirectives();

// The job-board keeper (player_house.h): id, place (below the start, out of the default view's
// characters until `SampleRoadPlayerDirectives` brings him into view) and name; the directives
// also send the 12 active missions of the mission block (4100) after the entry.
inline constexpr std::uint32_t kRoadPlayerNpcId = 100002900;
inline constexpr std::int32_t kRoadPlayerNpcX = 8 * 64 + 32, kRoadPlayerNpcY = 10 * 64 + 32;
inline constexpr const char* kRoadPlayerNpcName = "職業榜官";
// Where he stands on the player's road (SamplePlayerRoadText): down and right of the start,
// near enough that a talk from the start reaches him (from further off the walk stops short).
inline constexpr std::int32_t kRoadPlayerRoadBoardX = 8 * 64 + 32, kRoadPlayerRoadBoardY = 12 * 64 + 32;
std::string SampleRoadPlayerDirectives(std::int32_t x = kRoadPlayerNpcX, std::int32_t y = kRoadPlayerNpcY);
// The NPC services (shop_house.h `service-house`): the service NPC (shop 61, kind-3 entrance) and
// the ferryman (shop 62, kind 6 type 11 with his seven destinations), below and right of the
// start; `SampleRoadServiceDirectives` brings them into view, gives the first character the
// money, level and merit to found an army, the bag the services work on (soldier cards, a charm
// card, refining stones, soul crystals and a war-horse card in use) and server mode 1 (the hub's
// entry), and has the shop house answer them.
inline constexpr std::uint32_t kRoadServiceNpcId = 100002650, kRoadFerryNpcId = 100002651;
inline constexpr std::int32_t kRoadServiceNpcX = 6 * 64 + 32, kRoadServiceNpcY = 9 * 64 + 32;
inline constexpr std::int32_t kRoadFerryNpcX = 10 * 64 + 32, kRoadFerryNpcY = 9 * 64 + 32;
inline constexpr const char* kRoadServiceNpcName = "雜貨商";
inline constexpr const char* kRoadFerryNpcName = "船夫";
inline constexpr std::uint32_t kRoadServiceMoney = 600000;
std::string SampleRoadServiceDirectives();

}  // namespace testpeer
