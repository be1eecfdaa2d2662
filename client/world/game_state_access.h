#pragma once
// The one way the rest of the client reads and writes the game-state record: one small
// function per block or field of the own character, the skill tables, friends, quests, the
// army and the containers (equipment by equipment kind, bag 0..199, bank 0..207, army store
// 0..99, soldiers 0..9). Every getter answers null, 0 or -1 while the record does not exist or
// an index is out of range; setters then do nothing. The item, equipment and army rules that
// combine the record with the item table are in player_rules.h. Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"

// Container numbers of the item accessors.
enum ItemContainer : std::int32_t { kContainerEquip = 0, kContainerBag = 1, kContainerBank = 6, kContainerArmyStore = 7 };

// ---- blocks ----
OwnCharacter* World_GetOwnCharacter();
WorldCharacter* World_GetOwnCharacterHead();
std::uint8_t* World_GetSkillTable();
CarriedItem* World_GetBagBlock();
std::uint8_t* World_GetBankBlock();
std::uint8_t* World_GetSoldierBlock();
std::uint8_t* World_GetQuestBlock();
std::uint8_t* World_GetTroopBlock();
std::uint16_t* World_GetFriendBlock();
std::uint8_t* World_GetArmyBlock();
CarriedItem* World_GetArmyStore();
std::uint8_t* World_GetArmyChannels();
std::int32_t* World_GetGameTime();
std::uint8_t* World_GetForceNameTable();
std::uint16_t* World_GetStateWords();
std::uint8_t* World_GetSoldierFlagByte(std::int32_t index);
std::uint8_t* World_GetArmyExtraRecord(std::int32_t index);
std::uint8_t* World_GetArmyChannel(std::int32_t index);
std::uint8_t* World_GetSoldierFightState(std::int32_t index);
// Leading channel entries with a non-zero first word, 0..10.
std::int32_t World_CountArmyChannels();
std::int32_t World_GetArmyStatusKind();
std::int32_t World_GetArmyStatusArg1();
std::int32_t World_GetArmyStatusArg2();
std::int32_t World_GetMallValue();
std::int32_t World_GetMallPoints();
std::int32_t World_GetGameSecond();
std::int32_t World_GetGameMinute();
std::int32_t World_GetGameHour();
// The first soul-set row (of the game state's soul-set block) whose second word equals the
// value; null when none.
std::uint16_t* World_FindSoulSetByValue(std::int32_t value);

// ---- own character fields ----
std::uint32_t World_GetPlayerFlags();
void World_SetPlayerFlags(std::uint32_t flags);
std::int32_t World_GetPlayerHpPercent();
std::int32_t World_GetPlayerMpPercent();
void World_SetPlayerFlagByte0(std::int32_t value);
void World_SetPlayerFlagByte1(std::int32_t value);
std::int32_t World_GetPlayerCharId();
std::int32_t World_GetPlayerForce();
std::int32_t World_GetPlayerX();
std::int32_t World_GetPlayerY();
std::int32_t World_GetPlayerSide();
const char* World_GetPlayerName();
std::int32_t World_GetPlayerFaceId();
std::int32_t World_GetPlayerHp();
std::int32_t World_GetPlayerMp();
std::int32_t World_GetPlayerMaxHp();
std::int32_t World_GetPlayerMaxMp();
void World_SetPlayerHp(std::int32_t v);
void World_SetPlayerMp(std::int32_t v);
void World_SetPlayerMaxHp(std::int32_t v);
void World_SetPlayerMaxMp(std::int32_t v);
std::uint32_t World_GetPlayerMoney();
std::int32_t World_GetPlayerExp();
std::int32_t World_GetPlayerNextExp();
void World_SetPlayerMoney(std::uint32_t v);
void World_SetPlayerExp(std::int32_t v);
void World_SetPlayerNextExp(std::int32_t v);
std::int32_t World_GetPlayerMerit();
std::int32_t World_GetPlayerRankValue();
std::int32_t World_GetPlayerStatusWord();
void World_SetPlayerMerit(std::int32_t v);
void World_SetPlayerRankValue(std::int32_t v);
void World_SetPlayerStatusWord(std::int32_t v);
// Rank value mod 100, 100 for a non-zero multiple of 100, 0 for 0.
std::int32_t World_GetPlayerRankLevel();
std::int32_t World_GetPlayerBankValue();
std::int32_t World_GetPlayerBankMoney();
void World_SetPlayerBankValue(std::int32_t v);
void World_SetPlayerBankMoney(std::int32_t v);
std::int32_t World_GetPlayerLevel();
std::int32_t World_GetPlayerJob();
std::int32_t World_GetPlayerSex();
void World_SetPlayerLevel(std::int32_t v);
void World_SetPlayerJob(std::int32_t v);
void World_SetPlayerSex(std::int32_t v);
std::int32_t World_GetPlayerOfficerCode();
const char* World_GetOfficerTitle();
std::int32_t World_GetSoldierAiMode();
std::int32_t World_GetPlayerFormation();
void World_SetSoldierAiMode(std::int32_t v);
void World_SetPlayerFormation(std::int32_t v);
std::int32_t World_GetPlayerTroops();
std::int32_t World_GetPlayerFreePoints();
void World_SetPlayerTroops(std::int32_t v);
void World_SetPlayerFreePoints(std::int32_t v);
std::int32_t World_GetPlayerCityId();
std::int32_t World_GetToggleStates();
std::uint16_t World_GetPlayerChatOptions();
std::uint16_t World_GetPlayerOptionFlags();
void World_SetToggleStates(std::int32_t v);
void World_SetPlayerChatOptions(std::int32_t v);
void World_SetPlayerOptionFlags(std::uint16_t v);
std::int32_t World_IsPlayerOptionOff1();
std::int32_t World_IsPlayerOptionOff2();
std::int32_t World_IsPlayerOptionOff4();
std::int32_t World_IsPlayerOptionOff8();
// Hot-key slots 1..7 (4 bytes: kind, id u16, level); null otherwise.
std::uint8_t* World_GetHotKeySlot(std::int32_t index);
std::uint8_t* World_GetAltKeyTable();
// 0..7; 255 outside.
std::int32_t World_GetAltSlotEmote(std::int32_t slot);
void World_SetAltSlotEmote(std::int32_t slot, std::int32_t emote);
std::int32_t World_GetPlayerAttrValue1();
std::int32_t World_GetPlayerAttrValue2();
std::int32_t World_GetPlayerAttrValue3();
std::int32_t World_GetPlayerAttrValue4();
std::int32_t World_GetPlayerAttrValue5();
std::int32_t World_GetPlayerAttrValue6();
void World_SetPlayerAttrValue1(std::int32_t v);
void World_SetPlayerAttrValue2(std::int32_t v);
void World_SetPlayerAttrValue3(std::int32_t v);
void World_SetPlayerAttrValue4(std::int32_t v);
void World_SetPlayerAttrValue5(std::int32_t v);
void World_SetPlayerAttrValue6(std::int32_t v);
std::int32_t World_GetPlayerAttrBonus1();
std::int32_t World_GetPlayerAttrBonus2();
std::int32_t World_GetPlayerAttrBonus3();
std::int32_t World_GetPlayerAttrBonus4();
std::int32_t World_GetPlayerAttrBonus5();
std::int32_t World_GetPlayerAttrBonus6();
void World_SetPlayerAttrBonus1(std::int32_t v);
void World_SetPlayerAttrBonus2(std::int32_t v);
void World_SetPlayerAttrBonus3(std::int32_t v);
void World_SetPlayerAttrBonus4(std::int32_t v);
void World_SetPlayerAttrBonus5(std::int32_t v);
void World_SetPlayerAttrBonus6(std::int32_t v);
std::int32_t World_GetPlayerStatWord1();
std::int32_t World_GetPlayerStatWord2();
std::int32_t World_GetPlayerStatWord3();
void World_SetPlayerStatWord1(std::int32_t v);
void World_SetPlayerStatWord2(std::int32_t v);
void World_SetPlayerStatWord3(std::int32_t v);
std::int32_t World_GetAutoHpPotion();
std::int32_t World_GetAutoMpPotion();
std::uint8_t* World_GetKnownRecipes();
std::int32_t World_GetPlayerRebirths();
std::int32_t World_GetPlayerToggleBits();
void World_SetPlayerToggleBits(std::int32_t v);

// ---- skills, friends and quests ----
std::int32_t World_GetSkillLevel(std::int32_t id);
std::int32_t World_GetLearnedSkillLevel(std::int32_t id);
std::uint8_t* World_GetFriendEntry(std::int32_t index);
std::int32_t World_GetFriendId(std::int32_t index);
const char* World_GetFriendName(std::int32_t index);
std::int32_t World_GetFriendWord(std::int32_t index);
std::int32_t World_CountFriendRows();
std::int32_t World_GetQuestState(std::int32_t quest);
std::uint8_t* World_GetActiveQuestSlot(std::int32_t slot);
std::int32_t World_GetActiveQuestId(std::int32_t slot);
std::int32_t World_GetActiveQuestStep(std::int32_t slot);
std::int32_t World_CountActiveQuests();
std::int32_t World_CountKnownQuests();
// The steps shown for an active slot: the slot's step byte, at most 32 (0 for an empty slot).
std::int32_t World_GetActiveQuestStepCount(std::int32_t slot);
// The steps 1..32 of a quest whose first text (the MISSION table's) is not empty.
std::int32_t World_CountMissionSteps(std::int32_t quest);

// ---- army ----
std::uint8_t* World_GetArmyMember(std::int32_t index);
std::uint8_t* World_FindArmyMember(std::int32_t characterId);
std::int32_t World_GetArmyId();
std::int32_t World_GetArmyLeaderId();
std::int32_t World_GetArmyViceLeaderId();
std::int32_t World_GetArmyOfficerId();
const char* World_GetArmyName();
std::int32_t World_GetArmyMemberCount();
std::int32_t World_GetArmyLevel();
std::int32_t World_GetArmyWord14();
std::int32_t World_GetArmyByte1570();
std::int32_t World_GetArmyWord1628();
std::int32_t World_GetArmyValue1630();
std::int32_t World_GetArmyWord1642();
std::int32_t World_IsArmyLeader();
std::int32_t World_IsArmyViceLeader();

// ---- containers ----
// Equipment kinds 0..12, 15..18 and 26..31; null otherwise.
CarriedItem* World_GetEquipSlot(std::int32_t kind);
// The one equipment slot that has no kind.
CarriedItem* World_GetEquipSlotUnnamed();
CarriedItem* World_GetBagSlot(std::int32_t index);
CarriedItem* World_GetBankSlot(std::int32_t index);
CarriedItem* World_GetArmyStoreSlot(std::int32_t index);
std::uint8_t* World_GetSoldier(std::int32_t index);
std::int32_t World_GetBankedMoney();
std::int32_t World_FindFreeSoldierSlot();
CarriedItem* World_GetCarriedItem(std::int32_t container, std::int32_t index);
std::uint8_t* World_GetItemUid(std::int32_t container, std::int32_t index);
std::int32_t World_GetItemIdAt(std::int32_t container, std::int32_t index);
std::int32_t World_GetItemCountAt(std::int32_t container, std::int32_t index);
const char* World_GetItemNameAt(std::int32_t container, std::int32_t index);
// Copies the item into equipment kind `index` (where 0) or bag slot `index` (where 1); the
// bag slot of the index (null outside).
CarriedItem* World_StoreItem(std::int32_t where, std::int32_t index, const CarriedItem* item);
std::int32_t World_CountBagUsed();
std::int32_t World_CountBagItem(std::int32_t code);
std::int32_t World_CountEquipped();
// The first empty bag slot below the usable bag slots; -1 when full.
std::int32_t World_FindFreeBagSlot();
std::int32_t World_FindCarriedItem(std::int32_t container, std::int32_t code);
// 1 and a copy of the instance of a container slot; with flag 0x80 and container 0 a fresh
// record of the companion item in the slot of kind `index` (code, count 1, soul byte, the first
// half of the unique id, the player as owner). 0 when the slot or instance does not exist.
std::int32_t World_CopyItemRecord(std::int32_t flags, std::int32_t container, std::int32_t index,
                                  CarriedItem* destination);
// The usable bag slots of the own record (160 when its byte is 0) and its inventory list size
// (200 when 0).
std::int32_t State_GetBagSlots(const OwnCharacter* own);
std::int32_t State_GetBagListSize(const OwnCharacter* own);
