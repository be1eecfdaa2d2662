#include "tools/testpeer/sample_road.h"


#include <algorithm>
#include <cstring>
#include <iterator>

#include <zlib.h>

#include "engine/platform/os/text.h"
#include "tools/common/sample_account.h"
#include "tools/common/sample_assistant_script.h"
#include "tools/common/sample_soul.h"
#include "tools/testpeer/army_house.h"
#include "tools/testpeer/assist_house.h"
#include "tools/testpeer/soul_house.h"
#include "tools/testpeer/soldier_house.h"
#include "tools/testpeer/board_house.h"
#include "tools/testpeer/city_house.h"
#include "tools/testpeer/player_house.h"
#include "tools/scriptasm/script_asm.h"

namespace testpeer {

namespace {

constexpr std::size_t kMoveRequestBytes = 56;  // id, count, flags, start, five waypoints
constexpr int kMovePoints = 5;
constexpr std::uint16_t kMoveRequest = 3197;
constexpr std::uint16_t kWalkMessage = 4008;
constexpr std::uint16_t kChatRequest = 3043;
constexpr std::uint16_t kChatLine = 4044;
constexpr std::size_t kChatRequestBytes = 230;
constexpr std::size_t kChatTextAt = 29, kChatTextBytes = 200;
const char* const kRoadNames[std::size(kRoadCharacterIds)] = {"Alpha", "Gamma"};
constexpr std::uint16_t kNpcTalkAction = 3090, kNpcTalkChoice = 3093;
constexpr std::uint16_t kNpcDialog = 4089, kRoadNpcDialogPage = 4090;

std::int32_t RoadGet32(const Bytes& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
std::int16_t RoadGet16(const Bytes& b, std::size_t at) { return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8)); }
void RoadPut(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Little-endian hex of a 32-bit word, as scenario payloads are written.
std::string Hex32(std::uint32_t v) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < 4; ++i, v >>= 8) {
    out += kDigits[(v >> 4) & 15];
    out += kDigits[v & 15];
  }
  return out;
}

std::string Hex(const Bytes& b) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t v : b) {
    out += kDigits[v >> 4];
    out += kDigits[v & 15];
  }
  return out;
}

// A 3043 answered as the server delivers it on the line's channel.
bool EchoChat(const Bytes& request, Bytes* answer) {
  if (request.size() != kChatRequestBytes) return false;
  const std::uint32_t sender = static_cast<std::uint32_t>(RoadGet32(request, 0));
  const std::uint32_t channel = static_cast<std::uint32_t>(RoadGet32(request, 8));
  const std::size_t length = std::min<std::size_t>(static_cast<std::uint16_t>(RoadGet16(request, 27)), kChatTextBytes - 1);
  Bytes line(request.begin() + kChatTextAt, request.begin() + static_cast<std::ptrdiff_t>(kChatTextAt + length));
  std::string name;
  for (std::size_t i = 0; i < std::size(kRoadCharacterIds); ++i)
    if (kRoadCharacterIds[i] == sender) name = kRoadNames[i];
  *answer = ChannelLine(sender, channel, name, line);
  return true;
}

constexpr std::uint16_t kPropertyList = 4022, kGainNotice = 4126, kPartyInvite = 4060, kPartyFormed = 4059;
constexpr std::size_t kPartyMemberBytes = 28;

Bytes PropertyEntry(std::uint16_t type, std::int16_t s, std::uint32_t a, std::uint32_t b) {
  Bytes e(12, 0);
  RoadPut(e, 0, type, 2);
  RoadPut(e, 2, static_cast<std::uint16_t>(s), 2);
  RoadPut(e, 4, a, 4);
  RoadPut(e, 8, b, 4);
  return e;
}

Bytes PartyMember(std::uint32_t id, const std::string& name) {
  Bytes e(kPartyMemberBytes, 0);
  RoadPut(e, 0, id, 4);
  std::memcpy(e.data() + 4, name.data(), std::min<std::size_t>(name.size(), 18));
  e[23] = 100;  // HP and MP percentages
  e[24] = 100;
  return e;
}

std::string NpcName() {
  std::string name;
  for (std::size_t i = 0; i + 1 < std::strlen(kRoadNpcNameHex); i += 2)
    name.push_back(static_cast<char>(std::stoi(std::string(kRoadNpcNameHex + i, 2), nullptr, 16)));
  return name;
}

// The village chief asks the player into his party (4060: invitee, asker, kind 0 at 32).
Bytes ChiefInvite(std::uint32_t playerId) {
  Bytes invite(33, 0);
  RoadPut(invite, 0, playerId, 4);
  RoadPut(invite, 4, kRoadNpcId, 4);
  return invite;
}

}  // namespace

Bytes RoadPartyMember(std::uint32_t id, const std::string& name) { return PartyMember(id, name); }
std::string RoadChiefName() { return NpcName(); }
std::string RoadHex(const Bytes& bytes) { return Hex(bytes); }

std::vector<std::string> SampleRoadTexts() {
  std::vector<std::string> texts = {os::Big5(kRoadWalkerName), os::Big5(kRoadWalkerLine), NpcName()};
  texts.insert(texts.end(), std::begin(kRoadNames), std::end(kRoadNames));
  texts.push_back(os::Big5(kRoadDealerName));  // the gambling house's dealer
  texts.push_back(os::Big5(kRoadCityNpcName));  // the city-management NPC
  texts.push_back(os::Big5(kRoadPlayerNpcName));  // the job-board keeper
  for (const char* n : {"Sam", "Rex"}) texts.emplace_back(n);
  texts.push_back(os::Big5(kRoadOrgNpcName));   // the organisation NPCs
  texts.push_back(os::Big5(kRoadWarNpcName));
  texts.push_back(os::Big5(kRoadServiceNpcName));  // the service NPC and the ferryman
  texts.push_back(os::Big5(kRoadFerryNpcName));
  for (const std::string& t : ArmyHouseTexts()) texts.push_back(t);
  for (const std::string& t : BoardHouseTexts()) texts.push_back(t);
  return texts;
}

std::vector<RoadPush> SampleRoadRewards(std::uint32_t playerId, const RoadStanding& before) {
  std::vector<RoadPush> out;
  const std::uint32_t newMoney = before.money + kRoadRewardMoney, newExp = before.experience + kRoadRewardExp;
  // The potions and the money gained in one line, then the player's new experience and money
  // (the total the gain makes; the potions themselves reach the bag as slot updates).
  const Bytes entries[] = {PropertyEntry(9, kRoadRewardPotions, kRoadPotion, 0),
                           PropertyEntry(8, 0, kRoadRewardMoney, 0), PropertyEntry(5, 0, playerId, newExp),
                           PropertyEntry(6, 0, playerId, newMoney)};
  Bytes list(4, 0);
  RoadPut(list, 0, static_cast<std::uint32_t>(std::size(entries)), 4);
  for (const Bytes& e : entries) list.insert(list.end(), e.begin(), e.end());
  out.push_back({kPropertyList, list});
  // The gains notice: the experience gained and the new total; no skill or shout points gained,
  // those the player has repeated.
  Bytes gains(16, 0);
  RoadPut(gains, 0, kRoadRewardExp, 4);
  RoadPut(gains, 4, newExp, 4);
  RoadPut(gains, 10, before.skillPoints, 2);
  RoadPut(gains, 14, before.shoutPoints, 2);
  out.push_back({kGainNotice, gains});
  out.push_back({kPartyInvite, ChiefInvite(playerId)});
  return out;
}

Bytes ChannelLine(std::uint32_t sender, std::uint32_t channel, const std::string& name, const Bytes& line) {
  Bytes out(29, 0);
  RoadPut(out, 0, sender, 4);
  RoadPut(out, 8, channel, 4);
  std::memcpy(out.data() + 12, name.data(), std::min<std::size_t>(name.size(), 16));
  out.insert(out.end(), line.begin(), line.end());
  out.push_back(0);
  return out;
}

// The server's script (2171): the sample game's assistant script, deflated, behind its packed and
// unpacked sizes. The client runs its gsCallProcess when it arrives, and keeps its characters'
// assistant profiles while it is loaded.
Bytes ServerScriptMessage() {
  std::string error;
  const std::vector<std::uint8_t> image = scriptasm::Assemble(sampleassistant::kScript, &error);
  uLongf packedSize = compressBound(static_cast<uLong>(image.size()));
  Bytes packed(packedSize);
  if (image.empty() || compress(packed.data(), &packedSize, image.data(), static_cast<uLong>(image.size())) != Z_OK)
    return {};
  packed.resize(packedSize);
  Bytes out(8, 0);
  RoadPut(out, 0, static_cast<std::uint32_t>(packed.size()), 2);
  RoadPut(out, 4, static_cast<std::uint32_t>(image.size()), 4);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

std::string SampleRoadScenarioText(const std::string& account, const std::string& password) {
  const std::string at = " " + std::to_string(kRoadStage) + " " + std::to_string(kRoadStartX) + " " +
                         std::to_string(kRoadStartY) + "\n";
  std::string s;
  s += "account " + account + " " + password + "\n";
  s += "lines 2 30,80\n";
  s += "status 30,80\n";
  // The server runs a game script (2171 brings it into the world): its login replies say so, so
  // the assistant's automatic reconnection finds its options on at the login window.
  s += "server-flags 2\n";
  // The account has a second password: entering, creating and deleting ask for it.
  s += "second-password 1 " + std::string(sampleaccount::kSecondPassword) + "\n";
  // Two characters; the third slot is empty, to create one in.
  for (std::size_t i = 0; i < std::size(kRoadCharacterIds); ++i)
    s += "character " + std::to_string(kRoadCharacterIds[i]) + " " + kRoadNames[i] + at;
  s += "record " + std::to_string(kRoadCharacterIds[0]) + " weapon " + std::to_string(kRoadWeapon) + "\n";
  // The first character's money: the one figure the shop, the bank, the dice and the fight's
  // reward change, which the world entry shows and the record keeps.
  s += "record " + std::to_string(kRoadCharacterIds[0]) + " money " + std::to_string(kRoadStartMoney) + "\n";
  // Hot-key slot 0 of page 0: kind 2 (a skill), the skill's code, its level.
  const std::uint32_t hotKey = 2u | std::uint32_t{kRoadHotKeySkill} << 8 | std::uint32_t{kRoadHotKeyLevel} << 24;
  s += "record " + std::to_string(kRoadCharacterIds[0]) + " hotkey1 " + std::to_string(hotKey) + "\n";
  // The first character is alive (its job's full hit and mana points): the hot keys need it.
  for (const char* f : {"hp 120", "hpmax 120", "mp 40", "mpmax 40"})
    s += "record " + std::to_string(kRoadCharacterIds[0]) + " " + f + "\n";
  // Hot-key slot 2 (F3): kind 1 (an item), the sample potion, which the bag holds in slot 0.
  const std::uint32_t potionKey = 1u | std::uint32_t{kRoadPotion} << 8;
  s += "record " + std::to_string(kRoadCharacterIds[0]) + " hotkey3 " + std::to_string(potionKey) + "\n";
  s += "bag " + std::to_string(kRoadCharacterIds[0]) + " 0 " + std::to_string(kRoadPotion) + " 5\n";
  // Both are of the sample game's first job, which its character table names.
  for (const std::uint32_t id : kRoadCharacterIds) s += "record " + std::to_string(id) + " job 1\n";
  // Once the player's first frame in the world arrives (3003): the welcome notice in the chat,
  // and a passer-by comes into view and walks across the stage.
  s += "after 3003 send 4087 hex:" + Hex32(kRoadWelcomeText) + "00000000\n";
  const std::string walker = std::to_string(kRoadWalkerId), y = std::to_string(kRoadWalkerY);
  // The village chief comes into view with the passer-by and stands near the start; talking
  // with him is answered below.
  s += "world-in 3003 " + walker + ":" + std::to_string(kRoadWalkerFromX) + ":" + y + " " + std::to_string(kRoadNpcId) +
       ":" + std::to_string(kRoadNpcX) + ":" + std::to_string(kRoadNpcY) + ":1:1:" + std::to_string(kRoadNpcBody) +
       ":0:" + kRoadNpcNameHex + "\n";
  s += "world-walk 3003 " + walker + " " + std::to_string(kRoadWalkerFromX) + " " + y + " " +
       std::to_string(kRoadWalkerToX) + " " + y + " " + std::to_string(kRoadWalkSpeed) + "\n";
  // The passer-by greets the player as it comes into view.
  const std::string said = os::Big5(kRoadWalkerLine);
  s += "after 3003 send 4044 hex:" +
       Hex(ChannelLine(kRoadWalkerId, 1, os::Big5(kRoadWalkerName), Bytes(said.begin(), said.end()))) + "\n";
  // The map's allies in the ally panel (the map-bound block): the chief's face with a bar at
  // three quarters, and his face again with a count.
  Bytes allies(100, 0);
  RoadPut(allies, 0, 2, 4);
  RoadPut(allies, 4, kRoadNpcBody | 1u << 16, 4);
  RoadPut(allies, 8, 1, 4);
  RoadPut(allies, 12, 75, 4);
  RoadPut(allies, 16, kRoadNpcBody | 2u << 16, 4);
  RoadPut(allies, 20, 2, 4);
  RoadPut(allies, 24, 3, 4);
  s += "after 3003 send 4196 hex:" + Hex(allies) + "\n";
  s += "after 3003 send 2171 hex:" + Hex(ServerScriptMessage()) + "\n";
  // The recipes the first character has learned (the 80-byte bit set of 4123).
  Bytes recipes(80, 0);
  recipes[0] = kRoadLearnedRecipes;
  s += "after 3003 send 4123 hex:" + Hex(recipes) + "\n";
  // The second character is alive too, and the chief asks it into his party as it arrives (the
  // others, not being asked, see nothing): its assistant profile in the sample game answers.
  for (const char* f : {"hp 120", "hpmax 120", "mp 40", "mpmax 40"})
    s += "record " + std::to_string(kRoadCharacterIds[1]) + " " + f + "\n";
  s += "after 3003 send 4060 hex:" + Hex(ChiefInvite(kRoadCharacterIds[1])) + "\n";
  s += "answer-moves\n";
  s += "gamble-house\n";
  // The passer-by can be fought where its walk ends; it returns a few seconds after it falls.
  const std::string walkerName = os::Big5(kRoadWalkerName);
  s += "road-fight " + walker + " " + std::to_string(kRoadWalkerToX) + " " + y + " 12 " +
       Hex(Bytes(walkerName.begin(), walkerName.end())) + "\n";
  s += "shop-house\n";
  // The second character hunts: its own monsters and a fallen player (hunt_ground.h).
  s += "hunt-ground " + std::to_string(kRoadCharacterIds[1]) + "\n";
  // The status window: the first character (level 1, as its sword asks) has three unspent points
  // below its limits and a custom portrait (its stamp), both have their class's face; points, equipment moves, the
  // portrait and the rebirth are answered (status_house.h).
  const std::string first = "record " + std::to_string(kRoadCharacterIds[0]) + " ";
  s += first + "points 3\n" + first + "stamp " + std::to_string(kRoadPortraitStamp) + "\n";
  s += first + "level 1\n";  // the sword's level
  for (int row = 1; row <= 6; ++row)
    s += first + "attr" + std::to_string(row) + " 10\n" + first + "limit" + std::to_string(row) + " 50\n";
  for (const std::uint32_t id : kRoadCharacterIds) s += "record " + std::to_string(id) + " class 1\n";
  s += "status-house\n";
  // The auction house answers the auction window (auction_house.h); the window itself opens
  // only with server option flag 1 (`server-flags 3`, which `ui_probe`'s `road auction` adds).
  s += "auction-house\n";
  // The first character leads the sample army; the second is invited into it (army_house.h).
  s += "army-house " + std::to_string(kRoadCharacterIds[0]) + " " + std::to_string(kRoadCharacterIds[1]) + "\n";
  // The soldier window: the first character's four soldiers come at its entry and its bag holds
  // two soldier cards; the formation, AI mode, moves, cards and soldier equipment are answered
  // (soldier_house.h).
  for (int i = 0; i < 2; ++i)
    s += "bag " + std::to_string(kRoadCharacterIds[0]) + " " + std::to_string(kRoadSoldierCardSlots[i]) + " " +
         std::to_string(kRoadSoldierCards[i]) + " 1 " + std::to_string(kRoadSoldierCardLevel) + " 0\n";
  s += "soldier-house " + std::to_string(kRoadCharacterIds[0]) + "\n";
  // The assistant's supplies (the second character, whose profile keeps them): two pieces of
  // listed loot in the bag, to be sold, and one unspent point below its limits (its attributes
  // stay as character select shows them), to be spent.
  const std::string second = "record " + std::to_string(kRoadCharacterIds[1]) + " ";
  for (const char* loot : {" 1 1046 1\n", " 2 1047 1\n"}) s += "bag " + std::to_string(kRoadCharacterIds[1]) + loot;
  s += second + "points 1\n";
  for (int row = 1; row <= 6; ++row) s += second + "limit" + std::to_string(row) + " 50\n";
  // The board keeper shows himself to the first character at the right of the view once it heads for him; his talk opens the NPC option board, and
  // the boards' requests are answered (board_house.h).
  s += "board-house " + std::to_string(kRoadCharacterIds[0]) + "\n";
  // The city-management NPC answers; its army holds the home city (city_house.h).
  s += "city-house " + std::to_string(kRoadCityNpcId) + " " + std::to_string(kRoadCharacterIds[0]) + "\n";
  // The organisation NPCs answer (org_house.h); SampleRoadOrgDirectives brings them into view.
  s += "org-house " + std::to_string(kRoadOrgNpcId) + " " + std::to_string(kRoadWarNpcId) + "\n";
  return s;
}

namespace {
// The organisation and organisation-war NPCs coming into view.
std::string OrgNpcsInView() {
  std::string s;
  const struct {
    std::uint32_t id;
    std::int32_t x, y;
    const char* name;
  } npcs[] = {{kRoadOrgNpcId, kRoadOrgNpcX, kRoadOrgNpcY, kRoadOrgNpcName},
              {kRoadWarNpcId, kRoadWarNpcX, kRoadWarNpcY, kRoadWarNpcName}};
  for (const auto& n : npcs) {
    const std::string name = os::Big5(n.name);
    s += "world-in 3003 " + std::to_string(n.id) + ":" + std::to_string(n.x) + ":" + std::to_string(n.y) + ":1:1:" +
         std::to_string(kRoadNpcBody) + ":0:" + Hex(Bytes(name.begin(), name.end())) + "\n";
  }
  return s;
}
}  // namespace

std::string SampleRoadOrgDirectives() {
  std::string s = OrgNpcsInView();
  const std::string first = "record " + std::to_string(kRoadCharacterIds[0]) + " ";
  s += first + "level 49\n" + first + "merit 2000\n" + first + "money " + std::to_string(kRoadOrgMoney) + "\n";
  return s;
}

std::string SampleRoadServiceDirectives() {
  std::string s;
  const struct {
    std::uint32_t id;
    std::int32_t x, y;
    const char* name;
  } npcs[] = {{kRoadServiceNpcId, kRoadServiceNpcX, kRoadServiceNpcY, kRoadServiceNpcName},
              {kRoadFerryNpcId, kRoadFerryNpcX, kRoadFerryNpcY, kRoadFerryNpcName}};
  for (const auto& n : npcs) {
    const std::string name = os::Big5(n.name);
    s += "world-in 3003 " + std::to_string(n.id) + ":" + std::to_string(n.x) + ":" + std::to_string(n.y) + ":1:1:" +
         std::to_string(kRoadNpcBody) + ":0:" + Hex(Bytes(name.begin(), name.end())) + "\n";
  }
  const std::string id = std::to_string(kRoadCharacterIds[0]);
  s += "record " + id + " money " + std::to_string(kRoadServiceMoney) + "\n";
  // Level and merit enough to found an army, and no army yet (the sample army leads no one).
  s += "record " + id + " level 30\n" + "record " + id + " merit 10000\n";
  s += "army-house 0 " + std::to_string(kRoadCharacterIds[1]) + "\n";
  // Two soldier cards and a charm card (the list services), four refining stones and four soul
  // crystals (levelling and the exchange); the soldier cards and the war-horse card are level-5
  // cards, the first soldier card and the war-horse card in use (levelling, renaming and the
  // conversion).
  static const int kServiceBag[][5] = {{30, 2202, 1, 5, 1}, {31, 2202, 1, 5, 0}, {32, 2203, 1, 0, 0},
                                       {33, 48725, 4, 0, 0}, {34, 5890, 4, 0, 0}, {35, 2205, 1, 5, 1}};
  for (const auto& b : kServiceBag) {
    s += "bag " + id + " " + std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]);
    s += b[3] != 0 ? " " + std::to_string(b[3]) + " " + std::to_string(b[4]) + "\n" : "\n";
  }
  s += "server-mode 1\n";
  s += "service-house " + std::to_string(kRoadServiceNpcId) + " " + std::to_string(kRoadFerryNpcId) + " " +
       std::to_string(kRoadServiceMoney) + "\n";
  return s;
}

std::string SampleRoadGateText() {
  const std::string first = "record " + std::to_string(kRoadCharacterIds[0]) + " ";
  std::string s;
  // The first character at level 140 with money and merit for the gates' upgrades.
  s += first + "level 140\n" + first + "money " + std::to_string(kRoadGateMoney) + "\n" + first + "merit 200\n";
  // Its four battle skills: the first at rank 7 and level 80 with three status slots flagged,
  // the first of them holding set effect 1 (its tip lists the effect's bonuses).
  static const char* const kSkills[] = {"bs1 1", "bs1rank 7", "bs1level 80", "bs1flag1 1", "bs1flag2 1", "bs1flag3 1",
                                        "bs2 2", "bs2rank 1", "bs2level 20", "bs3 3", "bs3rank 5", "bs3level 40",
                                        "bs4 4", "bs4rank 11", "bs4level 100", "bs1effect1 1"};
  for (const char* f : kSkills) s += first + f + "\n";
  // Its materials: four rank stones, three lock stones, two gate keys, a list-D material, a
  // book and its level stones.
  static const int kBag[][3] = {{10, 15480, 4}, {11, 15487, 3}, {12, 26117, 2}, {13, 26118, 5}, {14, 950, 1}, {15, 15486, 2}};
  for (const auto& b : kBag)
    s += "bag " + std::to_string(kRoadCharacterIds[0]) + " " + std::to_string(b[0]) + " " + std::to_string(b[1]) + " " +
         std::to_string(b[2]) + "\n";
  s += "gate-house " + std::to_string(kRoadCharacterIds[0]) + "\n";
  return s;
}

std::string SampleRoadCardText() {
  const std::string id = std::to_string(kRoadCharacterIds[0]);
  std::string s;
  for (const char* f : {"card1 1", "card2 1", "card3 1", "card5 1", "incarnation 3", "quality 3", "incarnated 1"})
    s += "record " + id + " " + f + "\n";
  static const int kCardBag[][3] = {{20, 15601, 9}, {21, 15606, 10}, {22, 15492, 1}};
  for (const auto& b : kCardBag)
    s += "bag " + id + " " + std::to_string(b[0]) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]) + "\n";
  s += "card-house " + id + "\n";
  return s;
}

std::string SampleRoadDrawText() {
  const std::string id = std::to_string(kRoadCharacterIds[0]);
  // Twenty tickets of pool 1 and three of pool 2 (pool 2 takes two a draw, so ten draws are refused).
  std::string s = "bag " + id + " 23 15607 20\n" + "bag " + id + " 24 15608 3\n";
  s += "draw-house " + id + "\n";
  return s;
}

std::string SampleRoadSoulText() {
  using namespace sample_soul;
  const std::string id = std::to_string(kRoadCharacterIds[0]);
  auto bag = [&](int slot, int code, int count) {
    return "bag " + id + " " + std::to_string(slot) + " " + std::to_string(code) + " " + std::to_string(count) + "\n";
  };
  std::string s;
  for (int i = 0; i < kBagCards; ++i) s += bag(kBagFirstCard + i, kCardBlue, 1);
  for (int slot : kBagCrystals) s += bag(slot, kCrystal, kCrystalStack);
  s += bag(kBagCharm, kCharm, 1);
  s += "after 3003 send 4208 hex:" + Hex(SoulHouse::InitialRecord()) + "\n";
  s += "soul-house " + id + "\n";
  return s;
}

std::string SampleRoadWawaText() {
  const std::string id = std::to_string(kRoadCharacterIds[0]);
  static const int kWawaItems[3] = {2800, 2801, 2802};  // the sample game's hat, cloak and charm
  std::string s;
  for (int i = 0; i < 3; ++i)
    s += "bag " + id + " " + std::to_string(kRoadWawaBagSlots[i]) + " " + std::to_string(kWawaItems[i]) + " 1\n";
  return s + "wawa-house " + id + "\n";
}

std::string SampleRoadCityDirectives() {
  const std::string name = os::Big5(kRoadCityNpcName);
  std::string s = "world-in 3003 " + std::to_string(kRoadCityNpcId) + ":" + std::to_string(kRoadCityNpcX) + ":" +
                  std::to_string(kRoadCityNpcY) + ":1:1:" + std::to_string(kRoadNpcBody) + ":0:" +
                  Hex(Bytes(name.begin(), name.end())) + "\n";
  const std::string first = "record " + std::to_string(kRoadCharacterIds[0]) + " ";
  s += first + "force 1\n" + first + "money " + std::to_string(kRoadCityMoney) + "\n" + first + "office " +
       std::to_string(kRoadCityOffice) + "\n";
  // The server knows the cities from the start: the home city's entry and data come with the
  // first frame in the world, before any entrance asks.
  s += "after 3003 send 4147 hex:" + Hex(CityHouse(kRoadCityNpcId, kRoadCharacterIds[0]).CityData()) + "\n";
  // Force 1 also holds the two cities with a fixed position (23 and 24 of the sample stage table),
  // so the change-response form has cities to offer this character: city 23 with no army, and 24.
  s += "after 3003 send 4140 hex:1700" "00000000" "01" "1800" "0000000000000000" "00000000\n";
  return s;
}

std::string SampleRoadStallKeeperDirectives() {
  // A player's record: no figure code (the client draws it as a player) and the players' side.
  const std::string name = os::Big5(kRoadStallKeeperName);
  std::string s = "world-in 3003 " + std::to_string(kRoadStallKeeperId) + ":" + std::to_string(kRoadStallKeeperX) +
                  ":" + std::to_string(kRoadStallKeeperY) + ":1:1:0:0:" + Hex(Bytes(name.begin(), name.end())) + "\n";
  // Its stall flag (property kind 11, state bit 0x400) once it is in view: the client peeks at
  // the stall (3124) and the shop house answers with the sign.
  Bytes flag(4, 0);
  RoadPut(flag, 0, 1, 4);
  const Bytes entry = PropertyEntry(11, 0, kRoadStallKeeperId, 0x400);
  flag.insert(flag.end(), entry.begin(), entry.end());
  s += "after 3003 send " + std::to_string(kPropertyList) + " hex:" + Hex(flag) + "\n";
  return s;
}

std::string SampleRoadPlayerDirectives(std::int32_t x, std::int32_t y) {
  const std::string name = os::Big5(kRoadPlayerNpcName);
  std::string s = "world-in 3003 " + std::to_string(kRoadPlayerNpcId) + ":" + std::to_string(x) + ":" +
                  std::to_string(y) + ":1:1:" + std::to_string(kRoadNpcBody) + ":0:" +
                  Hex(Bytes(name.begin(), name.end())) + "\n";
  s += "player-house " + std::to_string(kRoadPlayerNpcId) + " " + std::to_string(kRoadCharacterIds[0]) + "\n";
  s += "after 3003 send 4100 hex:" + Hex(PlayerHouse(kRoadPlayerNpcId, kRoadCharacterIds[0]).MissionBlock()) + "\n";
  return s;
}

std::string SamplePlayerRoadText(const std::string& account, const std::string& password) {
  return SampleRoadScenarioText(account, password) + SamplePlayerRoadExtras();
}

std::string SamplePlayerRoadExtras() {
  std::string s = SampleRoadGateText() + SampleRoadCardText() + SampleRoadAssistText(kRoadCharacterIds[0]) + SampleRoadSoulText() +
       SampleRoadWawaText() + SampleRoadDrawText();
  // Option flag 1 opens the auction house, the item mall, the shortcut window and the stalls to
  // the account (Alt+T, Alt+I and the status bar's buttons); flag 2 keeps the server's script.
  s += "server-flags 3\n";
  s += "account-value 1000\n";  // mall points
  // The city-management NPC, the job-board keeper and a player who keeps a stall stand on the
  // stage: the stall keeper is a player, so a right click on him opens a player's interaction
  // menu (trade, party and the rest) and a click on his sign visits his stall.
  // The job-board keeper stands apart from the start (on the probe's `road players` he stands
  // beside it), so the ground a player clicks to walk near the start stays free.
  s += SampleRoadCityDirectives() + SampleRoadPlayerDirectives(kRoadPlayerRoadBoardX, kRoadPlayerRoadBoardY) +
       SampleRoadStallKeeperDirectives();
  // The organisation NPCs in view (their answers are on every road).
  return s + OrgNpcsInView();
}

Scenario SampleRoadScenario(const std::string& account, const std::string& password) {
  Scenario s;
  std::string error;
  ParseScenario(SampleRoadScenarioText(account, password), &s, &error);
  return s;
}

bool SampleRoadAnswer(std::uint16_t requestCode, const Bytes& request, std::uint16_t* code, Bytes* answer) {
  if (requestCode == kChatRequest) {
    *code = kChatLine;
    return EchoChat(request, answer);
  }
  if (requestCode == kNpcTalkAction && request.size() == 4 && static_cast<std::uint32_t>(RoadGet32(request, 0)) == kRoadNpcId) {
    answer->assign(8, 0);
    RoadPut(*answer, 0, kRoadNpcId, 4);
    RoadPut(*answer, 4, kRoadNpcTalk, 4);
    *code = kNpcDialog;
    return true;
  }
  if (requestCode == kNpcTalkChoice && request.size() == 8) {
    const std::int32_t chosen = RoadGet32(request, 0);
    if (chosen <= 0) return false;  // the close row: the client ends the talk itself
    if (static_cast<std::uint32_t>(chosen) == kRoadShopChoice) return false;  // the shop house's
    if (static_cast<std::uint32_t>(chosen) == kRoadGambleChoice) return false;  // the gambling house's
    if (static_cast<std::uint32_t>(chosen) == kRoadVillageShopChoice || static_cast<std::uint32_t>(chosen) == kRoadCartChoice)
      return false;  // the shop house's
    if (static_cast<std::uint32_t>(chosen) == kRoadCraftChoice) return false;  // the shop house's crafting shop
    answer->assign(12, 0);
    RoadPut(*answer, 0, 1, 4);
    RoadPut(*answer, 4, static_cast<std::uint32_t>(chosen), 4);
    *code = kRoadNpcDialogPage;
    return true;
  }
  if (requestCode == kRoadPartyAnswer && request.size() == 9 &&
      static_cast<std::uint32_t>(RoadGet32(request, 4)) == kRoadNpcId) {
    const std::uint32_t player = static_cast<std::uint32_t>(RoadGet32(request, 0));
    std::string name = "Alpha";
    for (std::size_t i = 0; i < std::size(kRoadCharacterIds); ++i)
      if (kRoadCharacterIds[i] == player) name = kRoadNames[i];
    answer->assign(16, 0);
    RoadPut(*answer, 0, player, 4);
    RoadPut(*answer, 4, kRoadNpcId, 4);
    RoadPut(*answer, 14, 2, 2);
    for (const Bytes& e : {PartyMember(kRoadNpcId, NpcName()), PartyMember(player, name)})
      answer->insert(answer->end(), e.begin(), e.end());
    *code = kPartyFormed;
    return true;
  }
  if (requestCode != kMoveRequest || request.size() != kMoveRequestBytes) return false;
  const std::int16_t count = RoadGet16(request, 4);
  // The count includes the start; the last waypoint is the one nearest the target.
  if (count < 2 || count > kMovePoints + 1) return false;
  const std::size_t last = 16 + 8 * static_cast<std::size_t>(count - 2);
  answer->assign(23, 0);
  RoadPut(*answer, 0, static_cast<std::uint32_t>(RoadGet32(request, 0)), 4);
  RoadPut(*answer, 4, static_cast<std::uint32_t>(RoadGet32(request, 8)), 4);
  RoadPut(*answer, 8, static_cast<std::uint32_t>(RoadGet32(request, 12)), 4);
  RoadPut(*answer, 12, static_cast<std::uint32_t>(RoadGet32(request, last)), 4);
  RoadPut(*answer, 16, static_cast<std::uint32_t>(RoadGet32(request, last + 4)), 4);
  RoadPut(*answer, 20, kRoadWalkSpeed, 2);
  *code = kWalkMessage;
  return true;
}

}  // namespace testpeer
