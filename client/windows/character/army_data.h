#pragma once
// The army's records and the army window's own data, in one home.
//
// The army itself lives in the game state (`ArmyBlock` of 1654 bytes with its 50 member entries,
// the army store, four board posts and ten channel entries; game_state_access.h reads them).
// What lives here is what the army window keeps for the whole run, cleared only by
// `Win_Army_ResetData` (not when the window closes): the board display (16 lines of 36 bytes, four
// posts of a header line and up to three text lines), the loaded page of the list of all armies
// (100 rows around the first index), the member-list sort state, the post edit buffer and the two
// request stamps. The member operations (add, remove, sort) and the board operations work on
// these and on the game state; the server's messages (army_messages.h) and the window
// (army_window.h) both go through them. Main thread only.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// One member of the army, as the army block and messages 4108, 4112 and 4117 carry it.
struct ArmyMemberEntry {
  char name[15];                 // NUL-terminated when shorter
  std::int32_t characterId;
  std::int32_t contribution;
  std::uint16_t level;
  std::uint8_t job;              // 1..6
  std::uint16_t status;          // bit 0 online, bit 1 online (second style), bit 12 temporary war stage
  std::uint8_t unused28;
  std::uint8_t rank;             // 0..5
  std::uint8_t jobVariant;
};
// One row of the list of all armies (message 4109).
struct ArmyListEntry {
  std::int32_t armyId;
  char name[15];
  std::uint16_t firstNumber;
  std::uint8_t secondNumber;
  std::uint8_t force;
  char leader[15];               // empty: the row is not in use
  char viceLeader[15];
};
// One post of the army's message board (four in the game state).
struct ArmyBoardPost {
  std::uint8_t head[2];
  std::uint8_t numbers[4];       // the header line's four numbers
  std::uint8_t gap[5];
  char text[103];                // empty: a free record
};
#pragma pack(pop)
static_assert(sizeof(ArmyMemberEntry) == 31 && offsetof(ArmyMemberEntry, characterId) == 15 &&
              offsetof(ArmyMemberEntry, status) == 26 && offsetof(ArmyMemberEntry, rank) == 29);
static_assert(sizeof(ArmyListEntry) == 53 && offsetof(ArmyListEntry, leader) == 23 &&
              offsetof(ArmyListEntry, viceLeader) == 38);
static_assert(sizeof(ArmyBoardPost) == 114 && offsetof(ArmyBoardPost, text) == 11);

// Offsets in the army block that the accessors of game_state_access.h do not cover.
namespace army_block {
inline constexpr std::size_t kBytes = 1654;
inline constexpr std::size_t kMembersAt = 20, kMemberBytes = 31, kMaxMembers = 50;
inline constexpr std::size_t kLeaderIdAt = 1571, kViceIdAt = 1575, kOfficerIdAt = 16;
inline constexpr std::size_t kNameAt = 1579, kLeaderNameAt = 1594, kViceNameAt = 1609;
inline constexpr std::size_t kCountAt = 1624, kPointsAt = 1630, kLastSeenAt = 1638, kStatBAt = 1642;
}  // namespace army_block

inline constexpr std::int32_t kArmyListRows = 100;
inline constexpr std::int32_t kArmyBoardLines = 16, kArmyBoardLineBytes = 36;
inline constexpr std::int32_t kArmyPostBytes = 103;     // 102 bytes of text and the terminator
inline constexpr std::int32_t kArmyRefreshFrames = 18000;

struct ArmyWindowData {
  char board[kArmyBoardLines][kArmyBoardLineBytes] = {};
  std::int32_t firstIndex = 0;     // the list row that rows[0] holds
  std::int32_t total = 0;          // armies in the whole list
  ArmyListEntry rows[kArmyListRows] = {};
  bool pending = false;            // a list page is asked and not yet answered
  std::int32_t listStamp = 0;      // frame of the last list request
  std::int32_t sortColumn = 0;     // 0 name, 1 job, 2 level, 3 contribution
  std::int32_t sortDirection = 1;  // 1 ascending, 0 descending
  char postBuffer[kArmyPostBytes] = {};
  std::int32_t channelStamp = 0;   // frame of the last channel refresh; never reset
};

// The one instance.
ArmyWindowData& Win_Army_Data();
// Zeroes the board display and the loaded list page, first index and total 0, no request
// pending, sort by name ascending. The channel stamp and the post buffer stay.
void Win_Army_ResetData();
// Clears the army: the army block, the army store and the four board records, then the data
// above.
void Win_Army_ClearArmy();

// The board display: display post `slot` 1..4 := the post (its header line, then its text cut
// into at most three lines of 35 cells); an empty post writes nothing.
void Win_Army_StoreBoardPost(std::int32_t slot, const ArmyBoardPost& post);
// Moves display posts 0..2 down one place (post 3 is dropped) and stores the post on top.
void Win_Army_InsertBoardPost(const ArmyBoardPost& post);
// Whether the board display's first byte is 0.
bool Win_Army_BoardEmpty();

// The member in slot `index` 0..49 (null without a game state or outside).
ArmyMemberEntry* Win_Army_Member(std::int32_t index);
// The first of the (member count) members with this id, or null.
ArmyMemberEntry* Win_Army_FindMember(std::int32_t characterId);
// Member count clamped to 0..50.
std::int32_t Win_Army_MemberCount();
// Adds the entry's data fields as the next member; false (nothing changed) when 50 are there or
// the id is already a member.
bool Win_Army_AddMember(const ArmyMemberEntry& entry);
// Removes the first member with this id, moving the later ones up; false for an unknown id.
bool Win_Army_RemoveMember(std::int32_t characterId);
// Sorts member indexes 0..n-1 (n = the member count, at most 50) into rows by column 0..3 and
// direction (1 ascending, 0 descending) and stores both as the sort state; answers n. Another
// column changes nothing and answers -1. The army block is not changed.
std::int32_t Win_Army_SortMembers(std::int32_t column, std::int32_t* rows, std::int32_t direction);
// Copies the data fields (name, id, contribution, level, job, job variant) of `from` into `to`.
void Win_Army_CopyDataFields(ArmyMemberEntry& to, const ArmyMemberEntry& from);

// The member limit of an army level: 10 per level below 6, then 50.
std::int32_t Win_Army_MemberLimit(std::int32_t level);
// Rows of the privilege list at a level: 0, 2, 3, 4, 5, then 6 for 5..9 and 7 from 10.
std::int32_t Win_Army_PrivilegeRows(std::int32_t level);
// A 15-byte name field as a terminated text (cut on a character boundary), in one of a few
// rotating buffers.
const char* Win_Army_Name(const char* field);
// The leader's and vice leader's names and the army's statistics that the accessors lack.
const char* World_GetArmyLeaderName();
const char* World_GetArmyViceLeaderName();
std::uint32_t World_GetArmyLastSeen();
// Whether the player is in an army, leads it, or is its vice leader.
bool Win_Army_InArmy();
bool Win_Army_PlayerLeads();
bool Win_Army_PlayerIsVice();
