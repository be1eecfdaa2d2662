// Arbitrary server payloads through the boards' five handlers (4145, 4154, 4162, 3281, 4161) and
// their unpacking, several messages per input. Each message is [selector byte][u16 length]
// [payload]; selector bit 7 gives the handler's own length (the payload padded with zeros). Two
// more rows pack their payload first, so what reaches the lists past the unpacking is arbitrary
// too. Checks that the battle list never counts more than 200 records and that no unpacking
// answers more than its buffer holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "client/tables/game_state.h"
#include "client/windows/character/boards.h"
#include "engine/platform/packed_block.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using BoardFuzzHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct BoardFuzzRow {
  BoardFuzzHandler handler;
  int length;
};

std::vector<std::uint8_t> BoardFuzzPack(const std::uint8_t* payload, int length) {
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(length) + 1024);
  const std::uint32_t n = Data_Pack(packed.data(), payload, static_cast<std::uint32_t>(length),
                                    static_cast<std::uint32_t>(packed.size()));
  packed.resize(n);
  return packed;
}

// The payload packed behind its u16 length, as 4162 carries a player list.
int BoardFuzzPackedPlayers(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::vector<std::uint8_t> packed = BoardFuzzPack(payload, length);
  std::vector<std::uint8_t> message = {static_cast<std::uint8_t>(packed.size()),
                                       static_cast<std::uint8_t>(packed.size() >> 8)};
  message.insert(message.end(), packed.begin(), packed.end());
  return Msg_OnBoardListC(message.data(), static_cast<int>(message.size()), 0, nullptr);
}

// The payload packed whole, as 4161 carries a battle list.
int BoardFuzzPackedBattle(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  std::vector<std::uint8_t> packed = BoardFuzzPack(payload, length);
  return Msg_OnBoardListB(packed.data(), static_cast<int>(packed.size()), 0, nullptr);
}

constexpr BoardFuzzRow kBoardFuzzRows[] = {
    {&Msg_OnBoardRanking, kBoardRankingPayload},
    {&Msg_OnBoardText, kArmyRankingPayload},
    {&Msg_OnBoardListC, 0},
    {&Msg_OnBoardListCompressed, 0},
    {&Msg_OnBoardListB, 0},
    {&BoardFuzzPackedPlayers, static_cast<int>(kBoardListBytes)},
    {&BoardFuzzPackedBattle, static_cast<int>(sizeof(BattleList))},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    return true;
  }();
  (void)once;
  fuzz_rows::Feed(data, size, kBoardFuzzRows);
  if (Win_Board_Data().battleList.count > kBattleListRecords) std::abort();
  std::vector<std::uint8_t> small(64);
  if (Board_UnpackPrefixed(data, static_cast<int>(size), small.data(), 64) > 64) std::abort();
  if (Board_UnpackWhole(data, static_cast<int>(size), small.data(), 64) > 64) std::abort();
  Win_Board_ResetData();
  Win_Board_ResetList62();
  Win_Board_ClearData();
  return 0;
}
