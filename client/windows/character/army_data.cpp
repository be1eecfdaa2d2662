// The army's records and the army window's own data (see army_data.h).

#include "client/windows/character/army_data.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "client/net/message.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "engine/platform/byte_reader.h"

namespace {

// Works on two stores: the packed army block inside the game state, which holds the members and
// their count, and g_armyData, which holds the board display, the list page and the sort state.
// Member operations go through Win_Army_MemberCount and Win_Army_Member, so the clamp to 50 and
// the null answers sit in one place. Adding and removing change the block itself, while sorting
// only produces an order of indexes. Board posts are cut into fixed lines when they are stored, so
// the display holds finished text.
constexpr std::int32_t kBoardPostTextId = 20390;
constexpr std::int32_t kBoardLineCells = 35, kBoardTextLines = 3;

ArmyWindowData g_armyData;

std::uint8_t* ArmyBytes() { return World_GetArmyBlock(); }

// Reads through LoadLe32 because block fields sit at unaligned offsets such as 1638. Without a
// block it answers 0.
std::int32_t ArmyData32(std::size_t at) {
  const std::uint8_t* b = ArmyBytes();
  return b != nullptr ? static_cast<std::int32_t>(LoadLe32(b + at)) : 0;
}

// The key difference of the sort's column between the scanned entry and the best so far.
std::int64_t SortKeyDifference(std::int32_t column, const ArmyMemberEntry& e, const ArmyMemberEntry& b) {
  switch (column) {
    case 0: {
      // Compares all 15 bytes as unsigned values, including those after a terminator, so this is
      // byte order rather than a dictionary order. Only the sign is kept.
      const int c = std::memcmp(e.name, b.name, sizeof e.name);
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case 1:
      // The variant decides only between members of the same job.
      if (e.job != b.job) return static_cast<std::int64_t>(e.job) - b.job;
      return static_cast<std::int64_t>(e.jobVariant) - b.jobVariant;
    case 2: {
      const std::uint16_t el = e.level, bl = b.level;
      return static_cast<std::int64_t>(el) - bl;
    }
    default: {
      const std::int32_t ec = e.contribution, bc = b.contribution;
      // The 32-bit difference, as the list always compared them.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(ec) - static_cast<std::uint32_t>(bc));
    }
  }
}

}  // namespace

ArmyWindowData& Win_Army_Data() { return g_armyData; }

// The list stamp survives too, as do the channel stamp and the post buffer, so frame timing based
// on them carries on across a reset.
void Win_Army_ResetData() {
  ArmyWindowData& d = g_armyData;
  std::memset(d.board, 0, sizeof d.board);
  std::memset(d.rows, 0, sizeof d.rows);
  d.firstIndex = 0;
  d.total = 0;
  d.pending = false;
  d.sortColumn = 0;
  d.sortDirection = 1;
}

// The window data is reset even when there is no game state to clear.
void Win_Army_ClearArmy() {
  if (GameState* gs = State_GetGameState()) {
    std::memset(gs->armyBlock, 0, sizeof gs->armyBlock);
    std::memset(gs->armyStore, 0, sizeof gs->armyStore);
    std::memset(gs->armyExtra, 0, sizeof gs->armyExtra);
  }
  Win_Army_ResetData();
}

// Looks only at the header line of display post 1; a post stored in slot 2 to 4 alone still counts
// as an empty board.
bool Win_Army_BoardEmpty() { return g_armyData.board[0][0] == 0; }

void Win_Army_StoreBoardPost(std::int32_t slot, const ArmyBoardPost& post) {
  if (slot < 1 || slot > 4) return;
  // One byte longer than the field, so a post that fills all 103 bytes still ends in a zero.
  char text[sizeof post.text + 1] = {};
  std::memcpy(text, post.text, sizeof post.text);
  // Leaves before the clearing below, so an empty post keeps what the slot already shows.
  if (text[0] == 0) return;
  char(*lines)[kArmyBoardLineBytes] = &g_armyData.board[4 * (slot - 1)];
  std::memset(lines, 0, 4 * kArmyBoardLineBytes);
  Text_FormatSafe(lines[0], kArmyBoardLineBytes, Text_GetName(kBoardPostTextId),
                  {std::int32_t{post.numbers[0]}, std::int32_t{post.numbers[1]}, std::int32_t{post.numbers[2]},
                   std::int32_t{post.numbers[3]}});
  const char* rest = text;
  for (std::int32_t line = 1; line <= kBoardTextLines && *rest != 0; ++line) {
    std::int32_t take = Hud_FitTextLength(rest, 1, kBoardLineCells);
    // A character wider than a line still moves on, so the text is always used up.
    if (take <= 0) take = static_cast<std::int32_t>(Text_Big5Prefix(rest, std::min<std::size_t>(std::strlen(rest), 2)));
    // Nothing whole is left to copy, so the remaining lines stay blank.
    if (take <= 0) break;
    Net_CopyTextField(lines[line], rest, take + 1);
    rest += take;
  }
}

void Win_Army_InsertBoardPost(const ArmyBoardPost& post) {
  char text0 = post.text[0];
  // Tested before the shift, since an empty post would otherwise push the oldest one out and leave
  // the top two alike.
  if (text0 == 0) return;
  std::memmove(g_armyData.board[4], g_armyData.board[0], 12 * kArmyBoardLineBytes);
  Win_Army_StoreBoardPost(1, post);
}

// Checks against the 50 slots, not the member count, so Win_Army_AddMember can reach the first
// free slot. The pointer leads into the live block, and Win_Army_RemoveMember may put another
// member under it.
ArmyMemberEntry* Win_Army_Member(std::int32_t index) {
  std::uint8_t* b = ArmyBytes();
  if (b == nullptr || index < 0 || index >= static_cast<std::int32_t>(army_block::kMaxMembers)) return nullptr;
  return reinterpret_cast<ArmyMemberEntry*>(b + army_block::kMembersAt + army_block::kMemberBytes * index);
}

std::int32_t Win_Army_MemberCount() {
  const std::uint8_t* b = ArmyBytes();
  if (b == nullptr) return 0;
  const std::int32_t n = LoadLe16(b + army_block::kCountAt);
  // A larger stored count would overrun the 50-entry arrays of the sort and make Win_Army_Member
  // answer null inside loops that use its result unchecked.
  return n > 50 ? 50 : n;
}

ArmyMemberEntry* Win_Army_FindMember(std::int32_t characterId) {
  const std::int32_t n = Win_Army_MemberCount();
  for (std::int32_t i = 0; i < n; ++i) {
    ArmyMemberEntry* m = Win_Army_Member(i);
    const std::int32_t id = m->characterId;
    if (id == characterId) return m;
  }
  return nullptr;
}

// Status and rank of the target are left as they are, so a caller that needs them must set them
// itself.
void Win_Army_CopyDataFields(ArmyMemberEntry& to, const ArmyMemberEntry& from) {
  std::memcpy(to.name, from.name, sizeof to.name);
  to.characterId = from.characterId;
  to.contribution = from.contribution;
  to.level = from.level;
  to.job = from.job;
  to.jobVariant = from.jobVariant;
}

bool Win_Army_AddMember(const ArmyMemberEntry& entry) {
  std::uint8_t* b = ArmyBytes();
  const std::int32_t count = Win_Army_MemberCount();
  if (b == nullptr || count >= 50 || Win_Army_FindMember(entry.characterId) != nullptr) return false;
  // The entry is written before the count is raised. Since only data fields are copied, a new
  // member's status and rank are whatever the free slot held, which is zero after a removal or a
  // clear.
  Win_Army_CopyDataFields(*Win_Army_Member(count), entry);
  StoreLe16(b + army_block::kCountAt, static_cast<std::uint16_t>(count + 1));
  return true;
}

bool Win_Army_RemoveMember(std::int32_t characterId) {
  std::uint8_t* b = ArmyBytes();
  const std::int32_t count = Win_Army_MemberCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t id = Win_Army_Member(i)->characterId;
    if (id != characterId) continue;
    // With 5 members and i = 1, the 3 later records (93 bytes) move up one place, slot 4 is zeroed
    // and the count becomes 4. Without a block the count is 0 and the loop never gets here.
    std::memmove(Win_Army_Member(i), Win_Army_Member(i + 1), army_block::kMemberBytes * static_cast<std::size_t>(count - 1 - i));
    std::memset(Win_Army_Member(count - 1), 0, army_block::kMemberBytes);
    StoreLe16(b + army_block::kCountAt, static_cast<std::uint16_t>(count - 1));
    return true;
  }
  return false;
}

// A selection sort on a copy, with index[] swapped alongside. Levels 30, 10, 20 ascending give the
// rows 1, 2, 0. When given, rows needs room for n entries, at most 50; any direction other than 1
// sorts descending.
std::int32_t Win_Army_SortMembers(std::int32_t column, std::int32_t* rows, std::int32_t direction) {
  if (column < 0 || column > 3) return -1;
  g_armyData.sortColumn = column;
  g_armyData.sortDirection = direction;
  const std::int32_t n = Win_Army_MemberCount();
  ArmyMemberEntry copy[50];
  std::int32_t index[50];
  for (std::int32_t i = 0; i < n; ++i) {
    std::memcpy(&copy[i], Win_Army_Member(i), sizeof copy[i]);
    index[i] = i;
  }
  for (std::int32_t p = 0; p < n; ++p) {
    std::int32_t best = p;
    for (std::int32_t s = p + 1; s < n; ++s) {
      const std::int64_t d = SortKeyDifference(column, copy[s], copy[best]);
      // Strict comparison keeps the earlier entry on a tie, but the swaps can still change the
      // order of equal members.
      if (direction == 1 ? d < 0 : d > 0) best = s;
    }
    if (best == p) continue;
    std::swap(copy[p], copy[best]);
    std::swap(index[p], index[best]);
  }
  if (rows != nullptr) std::memcpy(rows, index, sizeof(std::int32_t) * static_cast<std::size_t>(n));
  return n;
}

// Level 3 allows 30 and level 5 allows 50, where the limit stays.
std::int32_t Win_Army_MemberLimit(std::int32_t level) { return level < 6 ? level * 10 : 50; }

std::int32_t Win_Army_PrivilegeRows(std::int32_t level) {
  if (level <= 0) return 0;
  if (level <= 4) return level + 1;
  return level < 10 ? 6 : 7;
}

// The text stays valid until the sixth later call reuses its buffer, so copy it to keep it longer.
// The length stops at 15 because a full field has no terminator.
const char* Win_Army_Name(const char* field) {
  static std::string shown[6];
  static std::size_t next = 0;
  std::string& s = shown[next++ % 6];
  if (field == nullptr) return "";
  s.assign(field, Text_Big5Prefix(field, strnlen(field, 15)));
  return s.c_str();
}

const char* World_GetArmyLeaderName() {
  const std::uint8_t* b = ArmyBytes();
  return b != nullptr ? Win_Army_Name(reinterpret_cast<const char*>(b + army_block::kLeaderNameAt)) : "";
}
const char* World_GetArmyViceLeaderName() {
  const std::uint8_t* b = ArmyBytes();
  return b != nullptr ? Win_Army_Name(reinterpret_cast<const char*>(b + army_block::kViceNameAt)) : "";
}
std::uint32_t World_GetArmyLastSeen() { return static_cast<std::uint32_t>(ArmyData32(army_block::kLastSeenAt)); }

bool Win_Army_InArmy() { return World_GetArmyId() != 0; }
// The zero test keeps a missing player id from matching a leader id that is also 0.
bool Win_Army_PlayerLeads() { return World_GetPlayerCharId() != 0 && World_GetPlayerCharId() == World_GetArmyLeaderId(); }
bool Win_Army_PlayerIsVice() {
  return World_GetPlayerCharId() != 0 && World_GetPlayerCharId() == World_GetArmyViceLeaderId();
}
