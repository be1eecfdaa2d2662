#pragma once
// The battle-skill windows: the player's four battle skills, each with a rank, a level, three
// book slots and five status slots holding set effects, raised by the server on the player's
// requests (3311) and drawn from the own character's entries every frame.
//   - menu 104 (`Win_BattleSkill104_Open`): the four skills, the sum of their set effects and the
//     materials of the selected skill;
//   - menu 105 (`Win_BattleSkill105_Open`): the selected skill's rank page or level page;
//   - menu 106 (`Win_BattleSkill106_Open`): one book slot of the selected skill.
// One encoder writes every kind of 3311 (the alchemy form sends kind 5 through it). Main
// thread only.

#include <array>
#include <cstdint>

inline constexpr std::int32_t kMsgBattleSkillRequest = 3311;
inline constexpr std::int32_t kBattleSkillStatusItem = 15487, kBattleSkillStatusItemB = 15490;
inline constexpr std::int32_t kBattleSkillBookFlags = 0x20200020;

// One skill's entry as the own character holds it (96 bytes of u32 fields).
struct BattleSkillEntry {
  std::uint32_t code = 0, rank = 0, rankExp = 0, level = 0, levelExp = 0;
  struct Book {
    std::uint32_t code = 0, level = 0, exp = 0;
  } books[3];
  struct Status {
    std::uint32_t setEffect = 0, flag = 0;
  } status[5];
};
// The entry of skill 1..4 read from the own character (all zero without one).
BattleSkillEntry Win_BattleSkill_Entry(std::int32_t skill);

struct BattleSkillRequest {
  std::int32_t kind = 0;   // 0..7
  std::int32_t skill = 0;  // 1..4 (0 for kind 5)
  std::int32_t slot = 0;   // book slot 0..2 or status slot 0..4
  std::int32_t item = 0;   // rank, level or book item; the book's code; the dismantled item
  std::int32_t count = 0;  // bag count, capped at 10
  std::int32_t index = 0;  // kind 5: the entry of the battle-skill dismantling table
  std::uint32_t flag = 0;  // kind 7: the slot's flag
};
// The 14 bytes of 3311 for any kind (bytes a kind does not name are 0).
std::array<std::uint8_t, 14> Win_BattleSkill_EncodeRequest(const BattleSkillRequest& r);
void Win_BattleSkill_SendRequest(const BattleSkillRequest& r);

struct BattleSkillUiState {
  std::int32_t skillButton = 0;  // 101..104, 0 none
  std::int32_t panelButton = 0;  // 201..204, 0 none
  std::int32_t page = 0;         // 0 rank page, 1 level page
  std::int32_t bookSlot = 0, statusSlot = 0, dropSlot = 0;
};
BattleSkillUiState& Win_BattleSkill_State();
void Win_BattleSkill_ResetState();
// The selected skill 1..4 (0 none).
std::int32_t Win_BattleSkill_Selected();

// An effect list: 15 (kind, value) entries; an entry with value 0 ends the shown part.
struct BattleSkillEffect {
  std::int32_t kind = 0, value = 0;
};
using BattleSkillEffects = std::array<BattleSkillEffect, 15>;
// Adds the set effect `code` scaled by numerator / denominator (0 for a zero denominator),
// merging equal kinds and appending new ones (at most 15).
void Win_BattleSkill_AddSetEffect(BattleSkillEffects& list, std::int32_t code, std::int64_t numerator,
                                  std::int64_t denominator);
// The same scaling, pair j written at position n + j (n = entries present), without merging.
void Win_BattleSkill_PlaceSetEffect(BattleSkillEffects& list, std::int32_t code, std::int64_t numerator,
                                    std::int64_t denominator);
// The overview's total of the four skills (merged), and a skill's own list (placed).
BattleSkillEffects Win_BattleSkill_TotalEffects();
BattleSkillEffects Win_BattleSkill_SkillEffects(std::int32_t skill);
// Open status slots of a level: level / 20, at most 5.
std::int32_t Win_BattleSkill_OpenStatusSlots(std::int32_t level);
// Book slots open at ranks 5, 8 and 11.
bool Win_BattleSkill_BookSlotOpen(std::int32_t rank, std::int32_t slot);
// The sprite file of status slot k (0..4) of a skill entry.
const char* Win_BattleSkill_StatusSlotShape(const BattleSkillEntry& e, std::int32_t slot);

// ---- requests, each after its bag check (refusals are system lines) ----
void Win_BattleSkill_RequestRankUp(std::int32_t skill);
void Win_BattleSkill_RequestLevelUp(std::int32_t skill);
void Win_BattleSkill_RequestBookLevelUp(std::int32_t skill, std::int32_t slot);
void Win_BattleSkill_InsertBook(std::int32_t skill, std::int32_t item, std::int32_t slot);
void Win_BattleSkill_RequestStatusLock(std::int32_t skill, std::int32_t slot);
void Win_BattleSkill_RequestStatusSlot(std::int32_t skill, std::int32_t slot);
// Tab 15..17 of menu 106: book slot 0..2; refused below rank 8 (5005205) and 11 (5005206).
bool Win_BattleSkill_ChooseBookTab(std::int32_t tab);

// ---- windows ----
void* Win_BattleSkill104_Open(void* argument = nullptr);
void* Win_BattleSkill105_Open(void* point = nullptr);
void* Win_BattleSkill106_Open(void* point = nullptr);
void Win_BattleSkill_RegisterWindows();

// A tip box on the tip plane (399): a dark box (draw flags 0x61000000, colour 0xC0000) at (x, y),
// as wide as the widest #-separated line plus `padding` and `height` high, moved onto the screen
// when it would cross its right or bottom edge, the lines centred in it,
// `lineHeight` apart from 8 pixels below its top. Nothing for an empty text.
void Win_DrawTipBox(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t lineHeight, const char* text,
                    std::int32_t padding = 16);
