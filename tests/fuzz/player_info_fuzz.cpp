// Arbitrary server payloads through the other-player handlers (3306 summary, 3307 record),
// several messages per input ([selector byte][u16 length][payload]; selector bit 7 gives the
// handler's own length, the payload padded with zeros), then the panel's texts of whatever job
// the input stored. Checks that a stored job always lies in 1..6 and that every text is
// terminated within its buffer. The same input, as a typed text, goes through the boss book's
// searches (lower-casing, blank test, the three searches over two bosses), which never keep
// more results than their cap.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/tables/army_tables.h"
#include "client/tables/character_records.h"
#include "client/tables/game_state.h"
#include "client/windows/character/boss_info.h"
#include "client/windows/character/player_info.h"
#include "client/windows/trade/player_board.h"
#include "tests/fuzz/handler_rows_harness.h"

namespace {

using PlayerInfoFuzzHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
struct PlayerInfoFuzzRow {
  PlayerInfoFuzzHandler handler;
  int length;
};
constexpr PlayerInfoFuzzRow kPlayerInfoFuzzRows[] = {
    {&Win_PlayerData_OnSummary, kPlayerInfoSlotPayload},
    {&Win_PlayerData_OnRecord, kPlayerInfoRecordPayload},
};

void PlayerInfoFuzzTexts() {
  char text[24];
  constexpr std::int32_t kLabels[] = {20609, 20610, 20378, 20611, 20613, 20614, 20615, 20616, 20617, 20622,
                                      20623, 20625, -20632, 20635, 20636, 24033, 24024};
  for (std::int32_t job = 0; job <= kPlayerInfoJobs + 1; ++job) {
    Win_PlayerBoard_SetValue(job);
    for (const std::int32_t label : kLabels) {
      std::memset(text, 0x7F, sizeof text);
      Win_PlayerData_ValueText(label, text, sizeof text);
      if (std::memchr(text, 0, sizeof text) == nullptr) std::abort();
    }
    for (std::int32_t row = 0; row < 6; ++row) {
      std::memset(text, 0x7F, sizeof text);
      Win_PlayerData_BonusText(row, text, sizeof text);
      if (std::memchr(text, 0, sizeof text) == nullptr) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    Tbl_LoadPlayersTable(nullptr);
    for (std::uint16_t code : {3001, 3002}) {
      CharacterRecord c;
      c.code = code;
      c.name = 1;
      Tbl_PutCharacterRecord(c);
      ArmyRecord a;
      a.boss = code;
      a.spawnCount = 1;
      a.spawns[0].stage = 1;
      Tbl_PutArmyRecord(a);
    }
    return true;
  }();
  (void)once;
  fuzz_rows::Feed(data, size, kPlayerInfoFuzzRows);
  for (std::int32_t job = 1; job <= kPlayerInfoJobs; ++job) {
    const PlayerInfoEntry* e = Win_PlayerInfo_Entry(job);
    if (e->summary.job != 0 && e->summary.job != job) std::abort();
    if (Win_PlayerInfo_HasRecord(job) && e->record[1678] != job) std::abort();
  }
  PlayerInfoFuzzTexts();
  std::string typed(reinterpret_cast<const char*>(data), size);
  typed.push_back('\0');
  Win_BossInfo_LowerAscii(typed.data());
  (void)Win_BossInfo_IsBlank(typed.c_str());
  Win_BossInfo_SearchByName(typed.c_str());
  Win_BossInfo_SearchByDrop(typed.c_str());
  Win_BossInfo_SearchBySpawnMap(typed.c_str());
  if (Win_BossInfo_ResultCount() > kBossResultsMax) std::abort();
  Win_BossInfo_ClearResults();
  Win_PlayerInfo_ClearAll();
  Win_Stall_ResetBrowse();
  return 0;
}
