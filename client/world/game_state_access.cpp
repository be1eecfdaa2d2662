// The game-state accessors (see game_state_access.h).

#include "client/world/game_state_access.h"

#include <cstring>
#include <type_traits>

#include "client/menu/kit/menu_draw.h"
#include "client/tables/carried_items.h"
#include "client/tables/table_read.h"
#include "client/world/world_lookups.h"

namespace {

// Fetched again at each use rather than cached. The callers here test it for null and answer null,
// 0 or a fixed default, so they can be called while there is no game state; a new accessor must
// keep that test.
GameState* G() { return State_GetGameState(); }
// The own record lies inside the game state, so this pointer is valid only as long as the state
// itself and must not be freed on its own.
OwnCharacter* GameStateAccessOwn() {
  GameState* gs = G();
  return gs != nullptr ? &gs->own : nullptr;
}


// Getters and setters of a packed field of the own record, by value.
#define OWN_GET(name, expr, type)   \
  type name() {                     \
    const OwnCharacter* o = GameStateAccessOwn();  \
    return o != nullptr ? static_cast<type>(expr) : type{}; \
  }
// The decltype of an array element such as attributes[0] is a reference type, so the reference is
// stripped before the cast. A value too wide for the field is narrowed without a check, and the
// store is dropped when there is no own record.
#define OWN_SET(name, field, type)                          \
  void name(type v) {                                       \
    if (OwnCharacter* o = GameStateAccessOwn()) o->field = static_cast<std::remove_reference_t<decltype(o->field)>>(v); \
  }

// Equipment kind -> slot of the own record's 24 (-1: no slot).
constexpr std::int8_t kEquipSlotOfKind[32] = {0,  16, 1,  17, 3,  2,  4,  5,  6,  7,  8,  9,  10, -1, -1, 12,
                                              13, 14, 15, -1, -1, -1, -1, -1, -1, -1, 18, 19, 20, 21, 22, 23};
// Slot 11 is the one slot of the 24 that no kind in the table above maps to, so it is reached
// through World_GetEquipSlotUnnamed instead of by kind.
constexpr std::int32_t kUnnamedEquipSlot = 11;

// Byte layout of the friends block: rows of 19 bytes with the id first and the name at byte 4,
// then one 16-bit word per friend from byte 1900. Friend 2 has its row at 38, its name at 42 and
// its word at 1904.
constexpr std::size_t kFriendBytes = 19, kFriendNameAt = 4, kFriendNameBytes = 15, kFriendWordsAt = 1900;
// The quest block holds one state byte per quest, indexed by quest number, followed by the active
// slots of 13 bytes each; slot 3 begins at 800 + 3 * 13 = 839.
constexpr std::size_t kQuestSlotsAt = 800, kQuestSlotBytes = 13;
// Fifty member rows of 31 bytes from byte 20 end at 1570, exactly where the fixed fields behind
// them start, so neither the row size nor the row count can change alone.
constexpr std::size_t kArmyMembersAt = 20, kArmyMemberBytes = 31, kArmyMemberIdAt = 15;
constexpr std::size_t kSoldierObjectAt = 37;

// Turns a fixed-width name field, which may fill its width without a terminator, into a C string.
// The result lives in one static buffer shared by the player, friend and army names: the next call
// overwrites it, so copy a name before asking for another.
const char* FixedText(const std::uint8_t* field, std::size_t bytes) {
  static char text[32];
  char raw[32] = {};
  // At most 31 bytes are copied into the zeroed array, so a terminator remains even when the field
  // is full.
  std::memcpy(raw, field, bytes < sizeof raw - 1 ? bytes : sizeof raw - 1);
  // The target is limited to the field width plus the terminator: a 15-byte name gets 16 bytes of
  // the buffer.
  Tbl_CopyText(std::span<char>(text, bytes + 1 < sizeof text ? bytes + 1 : sizeof text), raw);
  return text;
}

}  // namespace

// ---- blocks ----

OwnCharacter* World_GetOwnCharacter() { return GameStateAccessOwn(); }
WorldCharacter* World_GetOwnCharacterHead() { return GameStateAccessOwn() != nullptr ? &GameStateAccessOwn()->head : nullptr; }
std::uint8_t* World_GetSkillTable() { return G() != nullptr ? G()->skillLevels : nullptr; }
CarriedItem* World_GetBagBlock() { return G() != nullptr ? G()->bag : nullptr; }
// The block starts at the banked money, not at the first bank item. It is reached by offset from
// the whole state because callers get raw bytes to read on from there.
std::uint8_t* World_GetBankBlock() {
  return G() != nullptr ? reinterpret_cast<std::uint8_t*>(G()) + offsetof(GameState, bankedMoney) : nullptr;
}
std::uint8_t* World_GetSoldierBlock() { return G() != nullptr ? G()->soldiers[0] : nullptr; }
std::uint8_t* World_GetQuestBlock() { return G() != nullptr ? G()->quests : nullptr; }
std::uint8_t* World_GetTroopBlock() { return G() != nullptr ? G()->troops : nullptr; }
std::uint16_t* World_GetFriendBlock() { return G() != nullptr ? reinterpret_cast<std::uint16_t*>(G()->friends) : nullptr; }
std::uint8_t* World_GetArmyBlock() { return G() != nullptr ? G()->armyBlock : nullptr; }
CarriedItem* World_GetArmyStore() { return G() != nullptr ? G()->armyStore : nullptr; }
std::uint8_t* World_GetArmyChannels() { return G() != nullptr ? G()->armyChannels[0] : nullptr; }
// Points at three consecutive 32-bit values in the order second, minute, hour, the same order the
// three getters for them read at offsets 0, 4 and 8.
std::int32_t* World_GetGameTime() {
  return G() != nullptr ? reinterpret_cast<std::int32_t*>(reinterpret_cast<std::uint8_t*>(G()) + offsetof(GameState, gameTime))
                        : nullptr;
}
std::uint8_t* World_GetForceNameTable() { return G() != nullptr ? G()->playerForces[0] : nullptr; }
std::uint16_t* World_GetStateWords() { return G() != nullptr ? reinterpret_cast<std::uint16_t*>(G()->soulSets) : nullptr; }
std::uint8_t* World_GetSoldierFlagByte(std::int32_t i) {
  return G() != nullptr && i >= 0 && i < 10 ? &G()->soldierFlags[i] : nullptr;
}
std::uint8_t* World_GetArmyExtraRecord(std::int32_t i) {
  return G() != nullptr && i >= 0 && i < 4 ? G()->armyExtra[i] : nullptr;
}
std::uint8_t* World_GetArmyChannel(std::int32_t i) {
  return G() != nullptr && i >= 0 && i < 10 ? G()->armyChannels[i] : nullptr;
}
std::uint8_t* World_GetSoldierFightState(std::int32_t i) {
  return G() != nullptr && i >= 0 && i < 10 ? G()->soldierFightStates[i] : nullptr;
}
// Counts up to the first channel whose leading word is 0, so channels must be filled from the
// front; one behind a gap is not counted.
std::int32_t World_CountArmyChannels() {
  if (G() == nullptr) return 0;
  std::int32_t n = 0;
  while (n < 10 && Read16(G()->armyChannels[n]) != 0) ++n;
  return n;
}

namespace {
// Reads a 32-bit value at a byte offset into the state, which lets the getters below pick the
// later words of a group by adding 4 or 8 to the group's offset. Without a state the value is 0.
std::int32_t StateWord32(std::size_t offset) {
  return G() != nullptr ? Read32(reinterpret_cast<const std::uint8_t*>(G()) + offset) : 0;
}
}  // namespace

std::int32_t World_GetArmyStatusKind() { return StateWord32(offsetof(GameState, armyStatus)); }
std::int32_t World_GetArmyStatusArg1() { return StateWord32(offsetof(GameState, armyStatus) + 4); }
std::int32_t World_GetArmyStatusArg2() { return StateWord32(offsetof(GameState, armyStatus) + 8); }
std::int32_t World_GetMallValue() { return StateWord32(offsetof(GameState, mallValues)); }
std::int32_t World_GetMallPoints() { return StateWord32(offsetof(GameState, mallValues) + 4); }
std::int32_t World_GetGameSecond() { return StateWord32(offsetof(GameState, gameTime)); }
std::int32_t World_GetGameMinute() { return StateWord32(offsetof(GameState, gameTime) + 4); }
std::int32_t World_GetGameHour() { return StateWord32(offsetof(GameState, gameTime) + 8); }

// Returns the row inside the state, not a copy, so writes through it change the state. Null means
// no state or no matching row.
std::uint16_t* World_FindSoulSetByValue(std::int32_t value) {
  std::uint16_t* words = World_GetStateWords();
  if (words == nullptr) return nullptr;
  // A count, then up to 80 rows of five words beginning with a soul-set code.
  const std::int32_t rows = words[0] > 80 ? 80 : words[0];
  for (std::int32_t i = 0; i < rows; ++i) {
    // The count takes word 0, so row 0 starts at word 1 and row 2 at word 11.
    std::uint16_t* row = words + 1 + 5 * i;
    // Rows with code 0 are passed over as empty. Only the low 16 bits of the value take part, so
    // 70000 would match a stored 4464.
    if (row[0] != 0 && row[1] == static_cast<std::uint16_t>(value)) return row;
  }
  return nullptr;
}

// ---- own character fields ----

OWN_GET(World_GetPlayerFlags, o->head.stateFlags, std::uint32_t)
OWN_SET(World_SetPlayerFlags, head.stateFlags, std::uint32_t)
OWN_GET(World_GetPlayerHpPercent, o->head.hpPercent, std::int32_t)
OWN_GET(World_GetPlayerMpPercent, o->head.mpPercent, std::int32_t)
OWN_SET(World_SetPlayerFlagByte0, head.hpPercent, std::int32_t)
OWN_SET(World_SetPlayerFlagByte1, head.mpPercent, std::int32_t)
OWN_GET(World_GetPlayerCharId, o->head.id, std::int32_t)
OWN_GET(World_GetPlayerForce, o->head.force, std::int32_t)
OWN_GET(World_GetPlayerX, o->head.x, std::int32_t)
OWN_GET(World_GetPlayerY, o->head.y, std::int32_t)
OWN_GET(World_GetPlayerSide, o->head.side, std::int32_t)
OWN_GET(World_GetPlayerFaceId, o->head.faceId, std::int32_t)
OWN_GET(World_GetPlayerHp, o->hp, std::int32_t)
OWN_GET(World_GetPlayerMp, o->mp, std::int32_t)
OWN_GET(World_GetPlayerMaxHp, o->maxHp, std::int32_t)
OWN_GET(World_GetPlayerMaxMp, o->maxMp, std::int32_t)
OWN_SET(World_SetPlayerHp, hp, std::int32_t)
OWN_SET(World_SetPlayerMp, mp, std::int32_t)
OWN_SET(World_SetPlayerMaxHp, maxHp, std::int32_t)
OWN_SET(World_SetPlayerMaxMp, maxMp, std::int32_t)
OWN_GET(World_GetPlayerMoney, o->money, std::uint32_t)
OWN_GET(World_GetPlayerExp, o->exp, std::int32_t)
OWN_GET(World_GetPlayerNextExp, o->nextLevelExp, std::int32_t)
OWN_SET(World_SetPlayerMoney, money, std::uint32_t)
OWN_SET(World_SetPlayerExp, exp, std::int32_t)
OWN_SET(World_SetPlayerNextExp, nextLevelExp, std::int32_t)
OWN_GET(World_GetPlayerMerit, o->merit, std::int32_t)
OWN_GET(World_GetPlayerRankValue, o->rank, std::int32_t)
OWN_GET(World_GetPlayerStatusWord, o->statusValue, std::int32_t)
OWN_SET(World_SetPlayerMerit, merit, std::int32_t)
OWN_SET(World_SetPlayerRankValue, rank, std::int32_t)
OWN_SET(World_SetPlayerStatusWord, statusValue, std::int32_t)
OWN_GET(World_GetPlayerBankValue, o->statusExtra, std::int32_t)
OWN_GET(World_GetPlayerBankMoney, o->bankMoney, std::int32_t)
OWN_SET(World_SetPlayerBankValue, statusExtra, std::int32_t)
OWN_SET(World_SetPlayerBankMoney, bankMoney, std::int32_t)
OWN_GET(World_GetPlayerLevel, o->level, std::int32_t)
OWN_GET(World_GetPlayerJob, o->job, std::int32_t)
OWN_GET(World_GetPlayerSex, o->sex, std::int32_t)
OWN_SET(World_SetPlayerLevel, level, std::int32_t)
OWN_SET(World_SetPlayerJob, job, std::int32_t)
OWN_SET(World_SetPlayerSex, sex, std::int32_t)
OWN_GET(World_GetPlayerOfficerCode, o->officerCode, std::int32_t)
OWN_GET(World_GetSoldierAiMode, o->soldierAiMode, std::int32_t)
OWN_GET(World_GetPlayerFormation, o->formation, std::int32_t)
OWN_SET(World_SetSoldierAiMode, soldierAiMode, std::int32_t)
OWN_SET(World_SetPlayerFormation, formation, std::int32_t)
OWN_GET(World_GetPlayerTroops, o->troopCount, std::int32_t)
OWN_GET(World_GetPlayerFreePoints, o->freePoints, std::int32_t)
OWN_SET(World_SetPlayerTroops, troopCount, std::int32_t)
OWN_SET(World_SetPlayerFreePoints, freePoints, std::int32_t)
OWN_GET(World_GetPlayerCityId, o->homeCity, std::int32_t)
OWN_GET(World_GetToggleStates, o->toggleStates, std::int32_t)
OWN_GET(World_GetPlayerChatOptions, o->chatOptions, std::uint16_t)
OWN_GET(World_GetPlayerOptionFlags, o->optionBits, std::uint16_t)
OWN_SET(World_SetToggleStates, toggleStates, std::int32_t)
OWN_SET(World_SetPlayerChatOptions, chatOptions, std::int32_t)
OWN_SET(World_SetPlayerOptionFlags, optionBits, std::uint16_t)
OWN_GET(World_IsPlayerOptionOff1, (o->optionBits & 1) == 0, std::int32_t)
OWN_GET(World_IsPlayerOptionOff2, (o->optionBits & 2) == 0, std::int32_t)
OWN_GET(World_IsPlayerOptionOff4, (o->optionBits & 4) == 0, std::int32_t)
OWN_GET(World_IsPlayerOptionOff8, (o->optionBits & 8) == 0, std::int32_t)
OWN_GET(World_GetPlayerAttrValue1, o->attributes[0], std::int32_t)
OWN_GET(World_GetPlayerAttrValue2, o->attributes[1], std::int32_t)
OWN_GET(World_GetPlayerAttrValue3, o->attributes[2], std::int32_t)
OWN_GET(World_GetPlayerAttrValue4, o->attributes[3], std::int32_t)
OWN_GET(World_GetPlayerAttrValue5, o->attributes[4], std::int32_t)
OWN_GET(World_GetPlayerAttrValue6, o->attributes[5], std::int32_t)
OWN_SET(World_SetPlayerAttrValue1, attributes[0], std::int32_t)
OWN_SET(World_SetPlayerAttrValue2, attributes[1], std::int32_t)
OWN_SET(World_SetPlayerAttrValue3, attributes[2], std::int32_t)
OWN_SET(World_SetPlayerAttrValue4, attributes[3], std::int32_t)
OWN_SET(World_SetPlayerAttrValue5, attributes[4], std::int32_t)
OWN_SET(World_SetPlayerAttrValue6, attributes[5], std::int32_t)
OWN_GET(World_GetPlayerAttrBonus1, o->attributeBonus[0], std::int32_t)
OWN_GET(World_GetPlayerAttrBonus2, o->attributeBonus[1], std::int32_t)
OWN_GET(World_GetPlayerAttrBonus3, o->attributeBonus[2], std::int32_t)
OWN_GET(World_GetPlayerAttrBonus4, o->attributeBonus[3], std::int32_t)
OWN_GET(World_GetPlayerAttrBonus5, o->attributeBonus[4], std::int32_t)
OWN_GET(World_GetPlayerAttrBonus6, o->attributeBonus[5], std::int32_t)
OWN_SET(World_SetPlayerAttrBonus1, attributeBonus[0], std::int32_t)
OWN_SET(World_SetPlayerAttrBonus2, attributeBonus[1], std::int32_t)
OWN_SET(World_SetPlayerAttrBonus3, attributeBonus[2], std::int32_t)
OWN_SET(World_SetPlayerAttrBonus4, attributeBonus[3], std::int32_t)
OWN_SET(World_SetPlayerAttrBonus5, attributeBonus[4], std::int32_t)
OWN_SET(World_SetPlayerAttrBonus6, attributeBonus[5], std::int32_t)
OWN_GET(World_GetPlayerStatWord1, o->statWords[0], std::int32_t)
OWN_GET(World_GetPlayerStatWord2, o->statWords[1], std::int32_t)
OWN_GET(World_GetPlayerStatWord3, o->statWords[2], std::int32_t)
OWN_SET(World_SetPlayerStatWord1, statWords[0], std::int32_t)
OWN_SET(World_SetPlayerStatWord2, statWords[1], std::int32_t)
OWN_SET(World_SetPlayerStatWord3, statWords[2], std::int32_t)
OWN_GET(World_GetAutoHpPotion, o->hpPotionItem, std::int32_t)
OWN_GET(World_GetAutoMpPotion, o->mpPotionItem, std::int32_t)
OWN_GET(World_GetPlayerRebirths, o->rebirthCount, std::int32_t)
OWN_GET(World_GetPlayerToggleBits, o->panelToggles, std::int32_t)
OWN_SET(World_SetPlayerToggleBits, panelToggles, std::int32_t)

const char* World_GetPlayerName() {
  const OwnCharacter* o = GameStateAccessOwn();
  return o != nullptr ? FixedText(reinterpret_cast<const std::uint8_t*>(o->head.name), sizeof o->head.name) : "";
}

// Maps a rank value to its level of 1 to 100 within a group of one hundred: 250 gives 50, while
// 300 gives 100 rather than 0. Only a rank of 0 gives level 0.
std::int32_t World_GetPlayerRankLevel() {
  const std::int32_t rank = World_GetPlayerRankValue();
  if (rank == 0) return 0;
  return rank % 100 == 0 ? 100 : rank % 100;
}

const char* World_GetOfficerTitle() { return State_GetOwnOfficerTitle(); }

// Slots are numbered from 1 and each takes four bytes, so slot 1 is at byte 4 and slot 7 at byte
// 28; the first four bytes are not handed out here.
std::uint8_t* World_GetHotKeySlot(std::int32_t index) {
  OwnCharacter* o = GameStateAccessOwn();
  return o != nullptr && index >= 1 && index <= 7 ? o->hotKeys + 4 * index : nullptr;
}
std::uint8_t* World_GetAltKeyTable() { return GameStateAccessOwn() != nullptr ? GameStateAccessOwn()->emotes : nullptr; }
// A slot that cannot be read gives 255 instead of 0, because 0 can be a stored byte.
std::int32_t World_GetAltSlotEmote(std::int32_t slot) {
  const OwnCharacter* o = GameStateAccessOwn();
  return o != nullptr && slot >= 0 && slot < 8 ? o->emotes[slot] : 255;
}
// The emote is kept as one byte, so -1 is stored as 255, the same value the getter gives for an
// unreadable slot.
void World_SetAltSlotEmote(std::int32_t slot, std::int32_t emote) {
  if (OwnCharacter* o = GameStateAccessOwn(); o != nullptr && slot >= 0 && slot < 8) o->emotes[slot] = static_cast<std::uint8_t>(emote);
}
std::uint8_t* World_GetKnownRecipes() { return GameStateAccessOwn() != nullptr ? GameStateAccessOwn()->recipes : nullptr; }

// ---- skills, friends and quests ----

std::int32_t World_GetSkillLevel(std::int32_t id) {
  // Valid ids are 0 to 2002. Any other id reads as level 0, so a caller cannot tell it from a
  // skill at level 0.
  return G() != nullptr && id >= 0 && id < 2003 ? G()->skillLevels[id] : 0;
}
// Reads a second table, separate from the one above but indexed by the same ids; the two levels of
// one skill can differ.
std::int32_t World_GetLearnedSkillLevel(std::int32_t id) {
  return G() != nullptr && id >= 0 && id < 2003 ? G()->learnedSkillLevels[id] : 0;
}

// An unused row is still returned, with id 0; null is kept for an index outside 0 to 79 or a
// missing state.
std::uint8_t* World_GetFriendEntry(std::int32_t index) {
  return G() != nullptr && index >= 0 && index < 80 ? G()->friends + kFriendBytes * static_cast<std::size_t>(index)
                                                    : nullptr;
}
std::int32_t World_GetFriendId(std::int32_t index) {
  const std::uint8_t* e = World_GetFriendEntry(index);
  return e != nullptr ? Read32(e) : 0;
}
const char* World_GetFriendName(std::int32_t index) {
  const std::uint8_t* e = World_GetFriendEntry(index);
  return e != nullptr ? FixedText(e + kFriendNameAt, kFriendNameBytes) : "";
}
// Gives -1 when there is nothing to read, since 0 can be a stored word. The words stand apart from
// the rows, so moving a friend to another row means moving its word too.
std::int32_t World_GetFriendWord(std::int32_t index) {
  if (G() == nullptr || index < 0 || index >= 80) return -1;
  return Read16(G()->friends + kFriendWordsAt + 2 * static_cast<std::size_t>(index));
}
// Looks at all 80 rows, so gaps between friends do no harm: three friends give 4, an empty list
// gives 1, and no game state gives 0.
std::int32_t World_CountFriendRows() {
  if (G() == nullptr) return 0;
  std::int32_t n = 1;  // the partner row leads
  for (std::int32_t i = 0; i < 80; ++i) n += World_GetFriendId(i) != 0 ? 1 : 0;
  return n;
}

// Returns 255 when the number is out of range or there is no state, which keeps that case apart
// from a stored state of 0.
std::int32_t World_GetQuestState(std::int32_t quest) {
  return G() != nullptr && quest >= 1 && quest <= 800 ? G()->quests[quest] : 255;
}
std::uint8_t* World_GetActiveQuestSlot(std::int32_t slot) {
  return G() != nullptr && slot >= 0 && slot < 20 ? G()->quests + kQuestSlotsAt + kQuestSlotBytes * static_cast<std::size_t>(slot)
                                                  : nullptr;
}
// The slot's first word is the quest number, and 0 marks the slot as free; the counting functions
// below rely on that.
std::int32_t World_GetActiveQuestId(std::int32_t slot) {
  const std::uint8_t* s = World_GetActiveQuestSlot(slot);
  return s != nullptr ? Read16(s) : 0;
}
std::int32_t World_GetActiveQuestStep(std::int32_t slot) {
  const std::uint8_t* s = World_GetActiveQuestSlot(slot);
  return s != nullptr ? s[2] : 0;
}
// The index of the first free slot serves as the count, so active quests must be packed from slot
// 0. With slots 0, 1 and 3 taken the result is 2.
std::int32_t World_CountActiveQuests() {
  if (G() == nullptr) return 0;
  for (std::int32_t i = 0; i < 20; ++i)
    if (World_GetActiveQuestId(i) == 0) return i;
  return 20;
}
std::int32_t World_CountKnownQuests() {
  if (G() == nullptr) return 0;
  std::int32_t n = 0;
  // Only states 1 and 2 count. The loop stops at 799 because the active slots begin at byte 800 of
  // the same block.
  for (std::int32_t q = 1; q <= 799; ++q) n += G()->quests[q] == 1 || G()->quests[q] == 2 ? 1 : 0;
  return n;
}

// The id is checked first so that a step byte left in a free slot is not reported. The cap of 32
// matches the highest step World_CountMissionSteps looks at.
std::int32_t World_GetActiveQuestStepCount(std::int32_t slot) {
  if (World_GetActiveQuestId(slot) == 0) return 0;
  const std::int32_t step = World_GetActiveQuestStep(slot);
  return step > 32 ? 32 : step;
}
// Tries every step from 1 to 32 and counts those with a non-empty text. A step without text does
// not end the count, so the result is a number of steps and not the number of the last one.
std::int32_t World_CountMissionSteps(std::int32_t quest) {
  std::int32_t n = 0;
  for (std::int32_t step = 1; step <= 32; ++step) {
    if (Menu_MissionStepTextId(quest, step) == 0) continue;  // no text: nothing to look up
    const char* text = Menu_MissionStepText(quest, step);
    n += text != nullptr && text[0] != '\0' ? 1 : 0;
  }
  return n;
}

// ---- army ----

namespace {
// Reads a field at its byte offset in the army block, giving 0 without a state. The offset is not
// checked, so callers pass only fixed offsets that lie inside the block.
std::int32_t Army32(std::size_t at) { return G() != nullptr ? Read32(G()->armyBlock + at) : 0; }
std::int32_t Army16(std::size_t at) { return G() != nullptr ? Read16(G()->armyBlock + at) : 0; }
}  // namespace

// Checks the index against the 50 rows the block has room for, not against the current member
// count, so a row beyond the count can be returned.
std::uint8_t* World_GetArmyMember(std::int32_t index) {
  return G() != nullptr && index >= 0 && index < 50
             ? G()->armyBlock + kArmyMembersAt + kArmyMemberBytes * static_cast<std::size_t>(index)
             : nullptr;
}
// An id of 0 is refused at once, otherwise it would match a row whose id was never filled in. The
// result points into the army block.
std::uint8_t* World_FindArmyMember(std::int32_t characterId) {
  if (G() == nullptr || characterId == 0) return nullptr;
  // The count is a word stored in the block itself, so it is capped at 50; beyond that
  // World_GetArmyMember returns null and the read below would use it.
  const std::int32_t count = World_GetArmyMemberCount() > 50 ? 50 : World_GetArmyMemberCount();
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint8_t* m = World_GetArmyMember(i);
    if (Read32(m + kArmyMemberIdAt) == characterId) return m;
  }
  return nullptr;
}
std::int32_t World_GetArmyId() { return Army32(0); }
std::int32_t World_GetArmyWord14() { return Army16(14); }
std::int32_t World_GetArmyOfficerId() { return Army32(16); }
std::int32_t World_GetArmyByte1570() { return G() != nullptr ? G()->armyBlock[1570] : 0; }
std::int32_t World_GetArmyLeaderId() { return Army32(1571); }
std::int32_t World_GetArmyViceLeaderId() { return Army32(1575); }
const char* World_GetArmyName() { return G() != nullptr ? FixedText(G()->armyBlock + 1579, 15) : ""; }
std::int32_t World_GetArmyMemberCount() { return Army16(1624); }
std::int32_t World_GetArmyLevel() { return Army16(1626); }
std::int32_t World_GetArmyWord1628() { return Army16(1628); }
std::int32_t World_GetArmyValue1630() { return Army32(1630); }
std::int32_t World_GetArmyWord1642() { return Army16(1642); }
// The own id must be non-zero: without that test, a character with no id yet would pass as leader
// of an army whose leader id is also 0.
std::int32_t World_IsArmyLeader() {
  return G() != nullptr && World_GetPlayerCharId() != 0 && World_GetPlayerCharId() == World_GetArmyLeaderId() ? 1 : 0;
}
std::int32_t World_IsArmyViceLeader() {
  return G() != nullptr && World_GetPlayerCharId() != 0 && World_GetPlayerCharId() == World_GetArmyViceLeaderId() ? 1
                                                                                                                  : 0;
}

// ---- containers ----

CarriedItem* World_GetEquipSlot(std::int32_t kind) {
  OwnCharacter* o = GameStateAccessOwn();
  // Kinds such as 13, 14 and 19 to 25 have no slot and give null, just like a kind outside 0 to
  // 31. The range test must come first because the kind indexes the table.
  if (o == nullptr || kind < 0 || kind >= 32 || kEquipSlotOfKind[kind] < 0) return nullptr;
  return &o->equipment[kEquipSlotOfKind[kind]];
}
CarriedItem* World_GetEquipSlotUnnamed() { return GameStateAccessOwn() != nullptr ? &GameStateAccessOwn()->equipment[kUnnamedEquipSlot] : nullptr; }
CarriedItem* World_GetBagSlot(std::int32_t i) { return G() != nullptr && i >= 0 && i < 200 ? &G()->bag[i] : nullptr; }
// The bank has 208 places, more than the bag's 200, so the two limits cannot be shared.
CarriedItem* World_GetBankSlot(std::int32_t i) { return G() != nullptr && i >= 0 && i < 208 ? &G()->bank[i] : nullptr; }
CarriedItem* World_GetArmyStoreSlot(std::int32_t i) {
  return G() != nullptr && i >= 0 && i < 100 ? &G()->armyStore[i] : nullptr;
}
std::uint8_t* World_GetSoldier(std::int32_t i) { return G() != nullptr && i >= 0 && i < 10 ? G()->soldiers[i] : nullptr; }
std::int32_t World_GetBankedMoney() { return G() != nullptr ? G()->bankedMoney : 0; }
// A soldier slot is free when the 32-bit value at byte 37 of its record is 0. The result is -1
// when all ten are taken and also when there is no game state.
std::int32_t World_FindFreeSoldierSlot() {
  for (std::int32_t i = 0; i < 10; ++i)
    if (const std::uint8_t* s = World_GetSoldier(i); s != nullptr && Read32(s + kSoldierObjectAt) == 0) return i;
  return -1;
}

// The index means an equipment kind for the equipment container and a plain position for the
// others. An unknown container gives null, which the item getters below turn into 0 or null.
CarriedItem* World_GetCarriedItem(std::int32_t container, std::int32_t index) {
  switch (container) {
    case kContainerEquip: return World_GetEquipSlot(index);
    case kContainerBag: return World_GetBagSlot(index);
    case kContainerBank: return World_GetBankSlot(index);
    case kContainerArmyStore: return World_GetArmyStoreSlot(index);
    default: return nullptr;
  }
}
// Points at the low part of the id inside the stored record, so it is valid only while the item
// stays in that place; an empty slot still gives a pointer.
std::uint8_t* World_GetItemUid(std::int32_t container, std::int32_t index) {
  CarriedItem* item = World_GetCarriedItem(container, index);
  return item != nullptr ? item->raw + carried::kIdLow : nullptr;
}
// Code 0 stands for an empty slot and also for a container or index that does not exist. Use
// World_GetCarriedItem where the difference matters.
std::int32_t World_GetItemIdAt(std::int32_t container, std::int32_t index) {
  const CarriedItem* item = World_GetCarriedItem(container, index);
  return item != nullptr ? Read16(item->raw + carried::kCode) : 0;
}
std::int32_t World_GetItemCountAt(std::int32_t container, std::int32_t index) {
  const CarriedItem* item = World_GetCarriedItem(container, index);
  return item != nullptr ? Read16(item->raw + carried::kCount) : 0;
}
const char* World_GetItemNameAt(std::int32_t container, std::int32_t index) {
  return World_GetItemName(World_GetCarriedItem(container, index));
}

// Here 0 selects the equipment, with the index taken as a kind, and 1 selects the bag.
CarriedItem* World_StoreItem(std::int32_t where, std::int32_t index, const CarriedItem* item) {
  CarriedItem* target = where == 0 ? World_GetEquipSlot(index) : where == 1 ? World_GetBagSlot(index) : nullptr;
  // The whole record is overwritten, so the item that was there is lost unless the caller moved it
  // first. A null item or an invalid place changes nothing.
  if (target != nullptr && item != nullptr) std::memcpy(target, item, sizeof *target);
  return World_GetBagSlot(index);
}

// Counts occupied slots, not pieces: a stack of 20 adds 1. All 200 slots are looked at, whatever
// bag size the character has.
std::int32_t World_CountBagUsed() {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < 200; ++i) n += World_GetItemIdAt(kContainerBag, i) != 0 ? 1 : 0;
  return n;
}
// Adds up the counts of all stacks with this code, so stacks of 20 and 5 give 25. Code 0 always
// gives 0, because it would otherwise match the empty slots.
std::int32_t World_CountBagItem(std::int32_t code) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < 200; ++i)
    if (code != 0 && World_GetItemIdAt(kContainerBag, i) == code) n += World_GetItemCountAt(kContainerBag, i);
  return n;
}
// Walks kinds 0 to 25; those without a slot read as code 0 and add nothing. Slot 11 and the slots
// of kinds 26 to 31 are outside this count.
std::int32_t World_CountEquipped() {
  std::int32_t n = 0;
  for (std::int32_t kind = 0; kind <= 25; ++kind) n += World_GetItemIdAt(kContainerEquip, kind) != 0 ? 1 : 0;
  return n;
}

// A stored 0 means that no size was set and stands for 160 slots; only a missing record gives 0.
std::int32_t State_GetBagSlots(const OwnCharacter* own) {
  return own == nullptr ? 0 : own->bagSlots == 0 ? 160 : own->bagSlots;
}
// The same rule as for the slots, but with 200 as the value for a stored 0.
std::int32_t State_GetBagListSize(const OwnCharacter* own) {
  return own == nullptr ? 0 : own->bagListSize == 0 ? 200 : own->bagListSize;
}

std::int32_t World_FindFreeBagSlot() {
  const OwnCharacter* o = GameStateAccessOwn();
  if (o == nullptr) return -1;
  const std::int32_t slots = State_GetBagSlots(o);
  // The stored size is capped at the 200 slots the bag array has. A larger value would not find
  // more room, as slots past the end read as code 0 and would look free.
  const std::int32_t usable = slots > 200 ? 200 : slots;
  for (std::int32_t i = 0; i < usable; ++i)
    if (World_GetItemIdAt(kContainerBag, i) == 0) return i;
  return -1;
}

// Returns the first match as an index that fits World_GetCarriedItem, so for equipment it is a
// kind and not a slot number.
std::int32_t World_FindCarriedItem(std::int32_t container, std::int32_t code) {
  // Only the bag and the equipment are searched. For another container the last index is -1, the
  // loop does not run and the result is -1.
  const std::int32_t last = container == kContainerBag ? 199 : container == kContainerEquip ? 25 : -1;
  for (std::int32_t i = 0; i <= last; ++i)
    if (World_GetCarriedItem(container, i) != nullptr && World_GetItemIdAt(container, i) == code) return i;
  return -1;
}

// World_CopyItemRecord reads seven bytes of this record: a 16-bit code, one soul byte and the four
// low bytes of the item's id.
std::uint8_t* Win_WawaItem_SlotRecord(std::int32_t kind);

// Fills the caller's record with a copy, so later changes to the slot do not reach it. Returns 1
// on success; on 0 the destination is left untouched.
std::int32_t World_CopyItemRecord(std::int32_t flags, std::int32_t container, std::int32_t index,
                                  CarriedItem* destination) {
  if (destination == nullptr) return 0;
  // With flag 0x80 the equipment is read from the Wawa item's compact slot records, and a full
  // item is built from one; for other containers the flag has no effect.
  if ((flags & 0x80) && container == kContainerEquip) {
    // These records are asked for only with kinds 2 to 26, a different range from the one
    // World_GetEquipSlot accepts.
    const std::uint8_t* slot = index >= 2 && index <= 26 ? Win_WawaItem_SlotRecord(index) : nullptr;
    if (slot == nullptr) return 0;
    // Cleared first because the compact record fills only some fields; the rest would otherwise
    // keep whatever the caller's memory held.
    std::memset(destination, 0, sizeof *destination);
    std::uint8_t* d = destination->raw;
    std::memcpy(d + carried::kCode, slot, 2);
    // The code is written a second time as the high part of the id, since the compact record
    // carries only the low four bytes.
    std::memcpy(d + carried::kIdHigh, slot, 2);
    // The compact record has no count, so the item is given a count of one. It needs a 16-bit
    // variable because exactly two bytes are copied.
    const std::uint16_t one = 1;
    std::memcpy(d + carried::kCount, &one, 2);
    d[carried::kSoul] = slot[2];
    std::memcpy(d + carried::kIdLow, slot + 3, 4);
    // The compact record names no owner either, so the own character's id is filled in.
    const std::int32_t owner = World_GetPlayerCharId();
    std::memcpy(d + carried::kOwner, &owner, 4);
    return 1;
  }
  // The ordinary path copies the record as it is, so an empty slot also succeeds and yields an
  // item with code 0.
  const CarriedItem* item = World_GetCarriedItem(container, index);
  if (item == nullptr) return 0;
  std::memcpy(destination, item, sizeof *destination);
  return 1;
}

// Batched with other files (unity build), the helper macros must not reach them.
#undef OWN_GET
#undef OWN_SET
