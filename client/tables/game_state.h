#pragma once
// The game-state record: everything the server tells the client about its own game, in one
// byte-packed little-endian record (`GameState`, 124,958 bytes) whose blocks are also the
// payloads of the messages that fill them, plus the table of 6001 `WorldCharacter` slots for
// the characters in view, and the snapshot kept while the player is inside a temporary stage.
//
// Every setter that copies a payload takes its length and refuses a short one (result 0);
// slot lookups by a server-sent id are bounded to the table. Everything does nothing (null,
// 0) before the record is allocated. Main thread only.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// One carried item instance (bag, equipment, bank, army store); its fields are read by the
// item code.
struct CarriedItem {
  std::uint8_t raw[138];
};
static_assert(sizeof(CarriedItem) == 138);

struct WorldCharacter {
  std::uint32_t stateFlags;      // 0x1000 stage marker; 0x4000000 dead
  std::uint8_t kind;              // kind 6 always shows its name plate
  std::uint8_t force;            // 1..3 kingdoms, 4 special, 11..22 army forces
  std::uint8_t hpPercent;        // client-side
  std::uint8_t mpPercent;        // client-side
  std::int32_t id;               // character id
  std::uint8_t unknown12;         // 5: no mounted start delay (also read as the boss flag)
  std::uint16_t officerCode;     // 1 when 0
  std::int32_t x, y;             // world pixels
  std::uint16_t bodyCode;        // character table code
  std::uint16_t side;
  std::uint16_t scaleCode;
  std::uint16_t titleCode;
  std::uint16_t transformCode;   // 0 none
  std::uint8_t markerKind;
  std::uint32_t effectWord;      // server's effect bits: the effect scripts, the no-move test
  // The compact entries of the view list carry the walk-cell width and the footprint class
  // within their 41 bytes; the sex does not travel there (it comes in two flag bits).
  std::uint8_t sizeCells;        // footprint width in 64-pixel cells (1..3)
  std::uint8_t occupancyClass;   // footprint class on the walk grid
  std::uint8_t partyState;        // the state byte of a party member in view (message 4086)
  char name[15];
  std::int32_t objectHandle;     // client-side: the character's scene object, 0 = slot free
  std::uint8_t facing;           // client-side: sprite direction code (1 right, 5 left)
  // 1 male, 2 female: the one place of a character's sex in every record of this layout (the
  // own record's copy of its byte 1679, a character-select entry, a character in view; the
  // portraits, the figure's shapes and the look comparisons all read it here).
  std::uint8_t sex;
  char armyName[15];             // army (legion) name, NUL-terminated
  std::uint8_t unknown77[4];
  std::uint16_t mountItem;
  std::uint8_t unknown83[26];
  std::uint8_t action;           // client-side: current action (255 none; 7, 8 walking; 27, 28 dead)
  std::int32_t faceId;
  std::int32_t armyId;
  std::uint8_t unknown118[4];    // 118 set byte, 120 grade byte
  std::uint8_t unknown122[1510];
  std::uint16_t lastField;
};
static_assert(sizeof(WorldCharacter) == 1634);
static_assert(offsetof(WorldCharacter, id) == 8 && offsetof(WorldCharacter, officerCode) == 13);
static_assert(offsetof(WorldCharacter, x) == 15 && offsetof(WorldCharacter, bodyCode) == 23);
static_assert(offsetof(WorldCharacter, transformCode) == 31 && offsetof(WorldCharacter, markerKind) == 33);
static_assert(offsetof(WorldCharacter, name) == 41 && offsetof(WorldCharacter, objectHandle) == 56);
static_assert(offsetof(WorldCharacter, facing) == 60 && offsetof(WorldCharacter, mountItem) == 81);
static_assert(offsetof(WorldCharacter, armyName) == 62);
static_assert(offsetof(WorldCharacter, unknown12) == 12 && offsetof(WorldCharacter, partyState) == 40);
static_assert(offsetof(WorldCharacter, action) == 109 && offsetof(WorldCharacter, armyId) == 114);
static_assert(offsetof(WorldCharacter, lastField) == 1632);
static_assert(offsetof(WorldCharacter, kind) == 4 && offsetof(WorldCharacter, force) == 5);
static_assert(offsetof(WorldCharacter, scaleCode) == 27 && offsetof(WorldCharacter, titleCode) == 29);
static_assert(offsetof(WorldCharacter, effectWord) == 34 && offsetof(WorldCharacter, faceId) == 110);
static_assert(offsetof(WorldCharacter, sizeCells) == 38 && offsetof(WorldCharacter, occupancyClass) == 39);
static_assert(offsetof(WorldCharacter, sex) == 61 && offsetof(WorldCharacter, unknown122) == 122);

inline constexpr std::int32_t kEquipmentSlots = 24;

struct OwnCharacter {
  WorldCharacter head;
  std::int32_t hp, mp, maxHp, maxMp;
  std::uint32_t money;
  std::int32_t exp, nextLevelExp;
  std::uint16_t merit, rank, statusValue;
  std::int32_t statusExtra;
  std::int32_t bankMoney;
  std::uint16_t level;
  std::uint8_t job, sex;
  std::uint16_t officerCode;
  std::uint8_t unknown1682;
  std::uint8_t soldierAiMode, formation;
  std::uint16_t troopCount, freePoints;
  std::uint8_t unknown1689[10];
  std::uint16_t homeCity;  // 500 is a placeholder the server sends
  std::uint8_t unknown1701[12];
  std::uint16_t toggleStates, chatOptions, optionBits;
  std::uint8_t unknown1719;
  std::uint8_t hotKeys[128];
  std::uint8_t emotes[8];
  std::uint8_t unknown1856[16];
  std::uint16_t attributes[6], attributeBonus[6], attributeBase[6];
  std::uint8_t unknown1908[7];
  std::uint16_t statWords[3];
  std::uint8_t unknown1921[26];
  CarriedItem equipment[kEquipmentSlots];
  std::uint8_t unknown5259[4];
  std::uint16_t hpPotionItem, mpPotionItem;
  std::int32_t armyChannelId;
  std::uint8_t unknown5271[4];
  std::uint8_t recipes[80];
  std::uint8_t unknown5355[6];
  std::uint8_t bagSlots, bagListSize;
  std::uint8_t unknown5363[810];
  std::int32_t partnerId;
  std::uint8_t unknown6177[150];
  std::uint8_t rebirthCount;
  std::uint8_t unknown6328[1460];
  std::uint16_t panelToggles;
  std::uint8_t battleSkills[4][96];
  // The incarnation cards: one byte per card sequence 1..1500 (non-zero: owned), the server's
  // on/off option, the current incarnation's card sequence and quality (3 and up: purple or
  // better), and whether there is a current incarnation at all.
  std::uint8_t cards[1500];
  std::uint8_t incarnationOption;
  std::uint16_t incarnationCard, incarnationQuality;
  std::uint32_t incarnationPresent;
  std::uint8_t unknown9683[4];
};
static_assert(sizeof(OwnCharacter) == 9687);
static_assert(offsetof(OwnCharacter, hp) == 1634 && offsetof(OwnCharacter, money) == 1650);
static_assert(offsetof(OwnCharacter, merit) == 1662 && offsetof(OwnCharacter, bankMoney) == 1672);
static_assert(offsetof(OwnCharacter, level) == 1676 && offsetof(OwnCharacter, officerCode) == 1680);
static_assert(offsetof(OwnCharacter, soldierAiMode) == 1683 && offsetof(OwnCharacter, freePoints) == 1687);
static_assert(offsetof(OwnCharacter, homeCity) == 1699 && offsetof(OwnCharacter, toggleStates) == 1713);
static_assert(offsetof(OwnCharacter, optionBits) == 1717 && offsetof(OwnCharacter, hotKeys) == 1720);
static_assert(offsetof(OwnCharacter, emotes) == 1848 && offsetof(OwnCharacter, attributes) == 1872);
static_assert(offsetof(OwnCharacter, attributeBase) == 1896 && offsetof(OwnCharacter, statWords) == 1915);
static_assert(offsetof(OwnCharacter, equipment) == 1947 && offsetof(OwnCharacter, hpPotionItem) == 5263);
static_assert(offsetof(OwnCharacter, armyChannelId) == 5267 && offsetof(OwnCharacter, recipes) == 5275);
static_assert(offsetof(OwnCharacter, bagSlots) == 5361 && offsetof(OwnCharacter, partnerId) == 6173);
static_assert(offsetof(OwnCharacter, rebirthCount) == 6327 && offsetof(OwnCharacter, panelToggles) == 7788);
static_assert(offsetof(OwnCharacter, battleSkills) == 7790);
static_assert(offsetof(OwnCharacter, cards) == 8174 && offsetof(OwnCharacter, incarnationOption) == 9674);
static_assert(offsetof(OwnCharacter, incarnationCard) == 9675 && offsetof(OwnCharacter, incarnationQuality) == 9677);
static_assert(offsetof(OwnCharacter, incarnationPresent) == 9679);

inline constexpr std::size_t kArmyBlockBytes = 1654;

struct GameState {
  std::uint8_t soulSets[812];
  OwnCharacter own;
  std::uint8_t skillLevels[2003];
  std::uint8_t learnedSkillLevels[3552];
  CarriedItem bag[200];
  std::int32_t bankedMoney;
  CarriedItem bank[208];
  std::uint8_t soldiers[10][2085];
  std::uint8_t soldierFlags[10];
  std::uint8_t quests[1060];
  std::uint8_t troops[1980];
  std::uint8_t friends[2620];
  std::uint8_t armyBlock[kArmyBlockBytes];
  CarriedItem armyStore[100];
  std::uint8_t armyExtra[4][114];
  std::uint8_t armyChannels[10][35];
  // The party block: member entries (id at 0, name from 4, HP and MP percent at 23 and 24, state
  // byte at 27), then per slot the last known position (600000 when unknown), map, scene-object
  // handle while in view and state byte, all in the same slot order; the used slots come first.
  std::uint8_t party[10][28];
  std::int32_t partyPositions[10][2];
  std::uint32_t partyMaps[10];
  std::uint32_t partyHandles[10];
  std::uint8_t partyStates[10];
  std::int32_t partySwitch;  // the leader's id: non-zero while the player is in a party
  char partyLeaderName[15];
  std::uint32_t partyDesignee;
  std::int32_t gameTime[9];
  std::int32_t signalForce;
  std::uint8_t unknown115655[4];
  std::int32_t warSwitch;
  std::uint8_t unknown115663[12];
  std::int32_t relationSide;
  std::uint8_t unknown115679[8];
  std::int32_t armyStatus[3];
  std::uint8_t unknown115699[20];
  std::uint16_t forceValues[3];
  std::uint8_t unknown115725[4];
  std::int32_t mallValues[2];
  std::int32_t stallPermitEnd;
  std::uint8_t unknown115741[22];
  std::int32_t expPercent;
  std::int32_t expPercent100;
  std::uint8_t cities[250][12];
  std::uint8_t holders[80][32];
  std::uint8_t playerForces[12][39];
  std::uint8_t soldierFightStates[10][53];
  std::uint8_t unknown122329[4];
  std::uint8_t marks[11][8];
  std::uint8_t unknown122421[38];
  std::uint16_t hostileStage;
  std::int32_t hostileArmy;
  // Client-side values beside the server's records: the own shout points (the shout channel
  // costs them) and the five own pairs of slot values; both start zero with the record.
  std::uint16_t shoutPoints;
  std::int32_t slotPairs[5][2];
  std::uint8_t unknown122507[85];
  std::uint8_t partner[24];
  std::uint16_t timeLimit;
  // The player's organisation: its rank (1..7), two numbers and seven option bytes (non-zero:
  // the option is enabled).
  std::uint32_t orgRank;
  std::uint32_t orgNumbers[2];
  std::uint8_t orgOptions[7];
  std::uint8_t unknown122637[2317];
  std::uint32_t battleSkillChain;  // client-side handle
};
static_assert(sizeof(GameState) == 124958);
static_assert(offsetof(GameState, own) == 812 && offsetof(GameState, skillLevels) == 10499);
static_assert(offsetof(GameState, bag) == 16054 && offsetof(GameState, bankedMoney) == 43654);
static_assert(offsetof(GameState, soldiers) == 72362 && offsetof(GameState, soldierFlags) == 93212);
static_assert(offsetof(GameState, quests) == 93222 && offsetof(GameState, troops) == 94282);
static_assert(offsetof(GameState, friends) == 96262 && offsetof(GameState, armyBlock) == 98882);
static_assert(offsetof(GameState, armyStore) == 100536 && offsetof(GameState, armyExtra) == 114336);
static_assert(offsetof(GameState, armyChannels) == 114792 && offsetof(GameState, party) == 115142);
static_assert(offsetof(GameState, partySwitch) == 115592 && offsetof(GameState, gameTime) == 115615);
static_assert(offsetof(GameState, partyPositions) == 115422 && offsetof(GameState, partyStates) == 115582);
static_assert(offsetof(GameState, partyLeaderName) == 115596 && offsetof(GameState, partyDesignee) == 115611);
static_assert(offsetof(GameState, signalForce) == 115651 && offsetof(GameState, warSwitch) == 115659);
static_assert(offsetof(GameState, relationSide) == 115675 && offsetof(GameState, armyStatus) == 115687);
static_assert(offsetof(GameState, forceValues) == 115719 && offsetof(GameState, mallValues) == 115729);
static_assert(offsetof(GameState, stallPermitEnd) == 115737 && offsetof(GameState, expPercent) == 115763);
static_assert(offsetof(GameState, cities) == 115771 && offsetof(GameState, holders) == 118771);
static_assert(offsetof(GameState, playerForces) == 121331 && offsetof(GameState, soldierFightStates) == 121799);
static_assert(offsetof(GameState, marks) == 122333 && offsetof(GameState, hostileStage) == 122459);
static_assert(offsetof(GameState, shoutPoints) == 122465 && offsetof(GameState, slotPairs) == 122467);
static_assert(offsetof(GameState, partner) == 122592 && offsetof(GameState, timeLimit) == 122616);
static_assert(offsetof(GameState, orgRank) == 122618 && offsetof(GameState, orgOptions) == 122630);
static_assert(offsetof(GameState, battleSkillChain) == 124954);

#pragma pack(pop)

inline constexpr std::int32_t kCharacterSlots = 6001;  // slot 0 unused

// Sets the slot serial to 1, loads the character table, allocates the slot table and the
// record once (zero-filled).
void Tbl_LoadPlayersTable(const char* path);
GameState* State_GetGameState();
// Kind 0: all but the own character id (offset 820); 1: only the own object handle; 2: all
// but the first 1634 bytes of the own record. 0 and 2 also forget the own officer.
void State_ResetGameState(std::int32_t kind);
// A fresh block holding the same bytes (callers must take the address again).
void State_MoveGameState();

// Payload setters: copy the block when `length` covers it; 0 (nothing copied) otherwise.
std::int32_t State_SetSkillTables(const void* payload, std::size_t length);
std::int32_t State_SetBag(const void* payload, std::size_t length);
std::int32_t State_SetBank(const void* payload, std::size_t length);
std::int32_t State_SetSoldierBlock(const void* payload, std::size_t length);
std::int32_t State_SetMissionProgress(const void* payload, std::size_t length);
std::int32_t State_SetTroopBlock(const void* payload, std::size_t length);
// The own record from a 9687-byte payload (character select, 2033, 4063); 0 when refused.
std::int32_t State_SetOwnCharacter(const void* record, std::size_t length);
// A 1634-byte character record over a slot, keeping its client-side bytes; 0 when refused.
std::int32_t State_SetCharacterRecord(WorldCharacter* slot, const void* record, std::size_t length);
std::int32_t State_ApplyCharacterFlags(WorldCharacter* record);
void State_UpdateOwnRatios();
std::int32_t State_GetOfficerCode(const WorldCharacter* record);
std::int32_t State_GetOwnOfficerCode();
const char* State_GetOwnOfficerTitle();

// Slots of the world-character table.
WorldCharacter* State_GetCharacterSlot(std::int32_t index);
// The slot of the low 16 bits of a server-sent id; null for 0 and above 6000.
WorldCharacter* State_FindCharacterSlot(std::int32_t id);
std::int32_t State_TakeCharacterSlot(std::int32_t objectHandle, std::int32_t characterId);
std::int32_t State_ReleaseCharacterSlot(std::int32_t slotId, std::int32_t objectHandle, std::int32_t characterId);
void State_ClearCharacterSlots();
std::int32_t State_CountCharacterSlots();

// Temporary stage.
void State_EnterTempStage(std::int32_t insideId);
void State_MarkLeavingTempStage();
void State_LeaveTempStage();
std::int32_t State_SetPendingArmyBlock(const void* block, std::size_t length);
void State_ClearTempStage();
std::int32_t State_InTempStage();
std::int32_t State_InTempWarStage();
std::int32_t State_GetCurrentCharId();

// The map the own character stands on (the scene number a world scene stores on entry).
void State_SetOwnMap(std::int32_t stage);
std::int32_t State_GetOwnMap();
// The own character's level (0 before the game state exists).
std::int32_t State_GetPlayerLevel();

// Test support: drops the record, the slot table and the snapshot (as at process start).
void State_FreeAllForTest();
