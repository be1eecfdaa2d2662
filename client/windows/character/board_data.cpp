// The boards' module data, the header sort, the resets and the handlers of their blocks (see
// boards.h).

#include <algorithm>
#include <cstring>
#include <utility>

#include "client/menu/kit/menu_registry.h"
#include "client/net/wrong_length.h"
#include "client/windows/character/boards.h"
#include "client/world/game_state_access.h"
#include "engine/platform/packed_block.h"

namespace {

// Keeps the lists, ranking blocks and sort states behind the boards in one static object and fills
// them from server messages. The list handlers unpack into a scratch buffer, copy the result over
// the stored list and then have window code sort or refresh; the two ranking handlers copy
// fixed-size blocks straight in. The player and ranking lists also have a pristine copy beside the
// working one. Nothing here locks, so handlers and readers must share one thread.
BoardData g_boards;

// Both names over their first 14 bytes, as the server fills them.
bool BoardSameName14(const char* field, const char* own) {
  // A null own name matches nothing. The compare stops at a terminator or after 14 bytes, so a
  // full field needs no terminator.
  if (own == nullptr) return false;
  return std::strncmp(field, own, 14) == 0;
}

}  // namespace

BoardData& Win_Board_Data() { return g_boards; }

// Order must be 0 or 1: the same key flips it (1 to 0, 0 to 1), a new key starts at 1, ascending.
std::int32_t Win_Board_NextSortOrder(bool sameKey, std::int32_t order) { return sameKey ? (order ^ 1) : 1; }

// Sorts in place, 1 ascending and 0 descending; another order leaves the rows alone. It is not
// stable: keys 2a, 2b, 1 ascending swap the ends and give 1, 2b, 2a.
void Board_SelectionSort(std::span<std::int32_t> rows, std::int32_t order,
                         const std::function<std::int32_t(std::int32_t, std::int32_t)>& compare) {
  const std::size_t n = rows.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t best = i;
    for (std::size_t j = i; j < n; ++j) {
      const std::int32_t c = compare(rows[j], rows[best]);
      if ((order == 1 && c < 0) || (order == 0 && c > 0)) best = j;
    }
    std::swap(rows[i], rows[best]);
  }
}

// Null sorts as "---". Bytes compare unsigned, so those above 127 follow ASCII, and a prefix comes
// first ("ab" before "abc"). Use only the sign of the result, as its size varies.
std::int32_t Board_CompareText(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a != nullptr ? a : "---");
  const auto* y = reinterpret_cast<const unsigned char*>(b != nullptr ? b : "---");
  for (;; ++x, ++y) {
    if (*x != *y) return *x == 0 ? -1 : *y == 0 ? 1 : static_cast<std::int32_t>(*x) - static_cast<std::int32_t>(*y);
    if (*x == 0) return 0;
  }
}

// The field may fill all 15 bytes without a terminator; the sixteenth byte of out guarantees one.
void Board_NameText(const char (&field)[15], char (&out)[16]) {
  std::memcpy(out, field, sizeof field);
  out[15] = '\0';
}

bool Board_IsOwnName(const char (&field)[15]) { return BoardSameName14(field, World_GetPlayerName()); }

// Army id 0 means no army; without this test an empty own army name would match an empty field.
bool Board_IsOwnArmyName(const char (&field)[15]) {
  return World_GetArmyId() != 0 && BoardSameName14(field, World_GetArmyName());
}

// Number 0 marks an empty slot. The whole array is scanned, so gaps are allowed and list must hold
// kBoardListRecords entries.
std::int32_t Board_CountPresent(const BoardListRecord* list) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < kBoardListRecords; ++i)
    if (list[i].number != 0) ++n;
  return n;
}

// ---- resets ----

void Win_Board_ResetList58() { g_boards.sort58 = BoardSortState{0, 1}; }

void Win_Board_ClearData() {
  g_boards.rankingRequestFrame = 0;
  g_boards.armyRankingRequestFrame = 0;
  std::memset(g_boards.rankingBlock, 0, sizeof g_boards.rankingBlock);
  std::memset(g_boards.armyRankingBlock, 0, sizeof g_boards.armyRankingBlock);
}

void Win_Board_ResetList60() { g_boards.sort60 = BoardSortState{-1, 1}; }

void Win_Board_ResetList62() {
  // Zeroing the whole struct also sets its count to 0.
  std::memset(&g_boards.battleList, 0, sizeof g_boards.battleList);
  g_boards.sort62 = BoardSortState{-1, 1};
}

// Working and pristine copies are cleared together, so no old row survives in either.
void Win_Board_ResetData() {
  std::memset(g_boards.playerList, 0, sizeof g_boards.playerList);
  std::memset(g_boards.playerListPristine, 0, sizeof g_boards.playerListPristine);
  std::memset(g_boards.rankingList, 0, sizeof g_boards.rankingList);
  std::memset(g_boards.rankingListPristine, 0, sizeof g_boards.rankingListPristine);
  g_boards.sort61 = BoardSortState{-1, 1};
}

// ---- unpacking ----

std::uint32_t Board_UnpackPrefixed(const std::uint8_t* payload, int length, void* out, std::uint32_t capacity) {
  // Without this test a length below 2 would make length - 2 negative, which turns into a huge
  // unsigned limit below.
  if (payload == nullptr || length < 2) return 0;
  // The size prefix is little-endian: bytes 0x2C 0x01 give 300, which needs a length of at least
  // 302. Bytes beyond the packed block are ignored.
  const std::uint32_t n = static_cast<std::uint32_t>(payload[0] | payload[1] << 8);
  if (n == 0 || n > static_cast<std::uint32_t>(length - 2)) return 0;
  return Data_Unpack(out, payload + 2, n, capacity);
}

// Here the payload is the packed block itself, without a size prefix. As above, 0 means failure to
// the callers.
std::uint32_t Board_UnpackWhole(const std::uint8_t* payload, int length, void* out, std::uint32_t capacity) {
  if (payload == nullptr || length <= 0) return 0;
  return Data_Unpack(out, payload, static_cast<std::uint32_t>(length), capacity);
}

// ---- handlers ----

int Msg_OnBoardRanking(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kBoardRankingPayload, true)) return 0;
  // The first 4 bytes are skipped, so the length check must come first and cover them plus the
  // block.
  std::memcpy(g_boards.rankingBlock, payload + 4, sizeof g_boards.rankingBlock);
  Win_Board57_FillRows(nullptr);
  return 0;
}

int Msg_OnBoardText(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kArmyRankingPayload, true)) return 0;
  // Only stores the block; no window is refreshed from here.
  std::memcpy(g_boards.armyRankingBlock, payload + 4, sizeof g_boards.armyRankingBlock);
  return 0;
}

int Msg_OnBoardListC(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  // Unpacked into a copy first, so a damaged block leaves the working list as it was instead of
  // half written; the pristine copy follows the working list whatever the result.
  static BoardListRecord unpacked[kBoardListRecords];
  // The buffer is static and still holds the previous message; zeroing makes records that a
  // shorter block does not reach count as empty.
  std::memset(unpacked, 0, sizeof unpacked);
  const std::uint32_t got = Board_UnpackPrefixed(payload, length, unpacked, kBoardListBytes);
  if (got == 0)
    Net_ReportDropped("player list does not unpack");
  else
    std::memcpy(g_boards.playerList, unpacked, sizeof unpacked);
  std::memcpy(g_boards.playerListPristine, g_boards.playerList, sizeof g_boards.playerList);
  if (got == 0) return 0;
  // The pristine copy is already taken, so filtering and sorting the working list cannot alter it.
  if (Board61_ForceMode()) Win_Board61_FilterByForce(22);
  Win_Board61_SortRows(3, 0);
  return 0;
}

int Msg_OnBoardListCompressed(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  static BoardListRecord unpacked[kBoardListRecords];
  std::memset(unpacked, 0, sizeof unpacked);
  const std::uint32_t got = Board_UnpackPrefixed(payload, length, unpacked, kBoardListBytes);
  // A failed unpack returns before either copy is touched, so both keep the last good ranking.
  if (got == 0) {
    Net_ReportDropped("ranking list does not unpack");
    return 0;
  }
  std::memcpy(g_boards.rankingList, unpacked, sizeof unpacked);
  std::memcpy(g_boards.rankingListPristine, g_boards.rankingList, sizeof g_boards.rankingList);
  Win_Board61_RefreshRanking();
  return 0;
}

int Msg_OnBoardListB(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  static BattleList unpacked;
  std::memset(&unpacked, 0, sizeof unpacked);
  // A block that does not unpack leaves the list as it was (never half written).
  if (Board_UnpackWhole(payload, length, &unpacked, sizeof unpacked) == 0)
    Net_ReportDropped("battle list does not unpack");
  else
    std::memcpy(&g_boards.battleList, &unpacked, sizeof unpacked);
  // The count comes from the server, so it is capped before the sort and the totals can use it to
  // walk the records.
  if (g_boards.battleList.count > kBattleListRecords) g_boards.battleList.count = kBattleListRecords;
  Win_Board62_SortRows(3, 0);
  Board62_AddTotals();
  return 0;
}
