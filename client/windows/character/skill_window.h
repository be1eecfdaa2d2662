#pragma once
// The skill window (menu 4): the player's skills by category in three tab windows (attack,
// general and passive groups), each row with its current and learned level, the merit the next
// level costs and its expend value. Rows learn the next level (3027), lower (3028) or raise
// (3029) the level in use, drag the skill to the hot-key bar or select it for use. The server's
// skill tables (4025 with the new merit, 4026, 4027, 4081) land in the game state's one copy
// (`State_SetSkillTables`), which the window, the hot keys and the assistant all read.
// Main thread only.

#include <cstdint>
#include <vector>

struct MessageHeader;

inline constexpr std::int32_t kMenuSkillLearn = 4;
inline constexpr std::uint16_t kMsgSkillLearn = 3027, kMsgSkillAction = 3028, kMsgSkillLevelUp = 3029;
inline constexpr std::uint16_t kMsgSkillLearned = 4025, kMsgSkillDataUpdate = 4026, kMsgSkillDataUpdateB = 4027,
                               kMsgSkillDataUpdateC = 4081;
inline constexpr int kSkillTablesBytes = 5555, kSkillLearnedBytes = 5557;
inline constexpr std::int32_t kSkillCategories = 15, kSkillLastCode = 2002;

#pragma pack(push, 1)
struct MsgSkillRequest {  // 3027, 3028 and 3029
  std::uint32_t characterId;
  std::uint16_t code;
};
#pragma pack(pop)
static_assert(sizeof(MsgSkillRequest) == 6);

// One listed row: the skill code and its flag (0 learned and the next level learnable now, 1
// learned otherwise, 3 not learned yet).
struct SkillRow {
  std::int32_t code;
  std::uint8_t flag;
};
inline constexpr std::uint8_t kSkillRowNotLearned = 2;

// Counts the fifteen categories from the skill tables and the magic table.
void Win_Skill_CountCategories(std::int32_t counts[kSkillCategories]);
// The rows whose type has a bit of `mask` and that pass the sub-kind test (0 any; for the
// passive type 1 switchable, 2 not; else the attribute): learned skills first, then those the
// class may learn. A skill is listed once.
std::vector<SkillRow> Win_Skill_CollectRows(std::uint32_t mask, std::int32_t sub);
// The rows of a category (0..14).
std::vector<SkillRow> Win_Skill_CollectCategory(std::int32_t category);
bool Win_Skill_IsLearnableByClass(std::int32_t code);

// The open function of menu 4: null, or a pointer to two 32-bit values (the screen position).
void* Win_Skill_Open(void* argument);
// Shows the current category of the open window again (nothing when menu 4 is closed).
void Win_Skill_Refresh();
// The tab window shown next (0, 1 or 2; 1 at the start of a run).
std::int32_t Win_Skill_TabIndex();
void Win_Skill_SetTabIndex(std::int32_t tab);

// The handlers (rows 4025; 4026, 4027 and 4081). Another length changes nothing and leaves a
// log line.
int Win_Skill_OnSkillLearned(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_Skill_OnSkillTables(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
