#pragma once
// The other players' boards and the missions on the sample road (directive `player-house NPCID
// PLAYERID`), deterministic so a scenario can rely on it:
//   - NPCID, the job-board keeper, answers a talk (3090) with his talk code 1000003 (4089),
//     which opens the board of job 2;
//   - the player panel's request (3305 {job, id}) is answered for job 2 with a summary (3306) of
//     the player "Sam" and, every second time, with the full record (3307) of "Rex" instead, so
//     the panel shows summary, record, summary; for job 3 always with a record; other jobs get
//     no answer;
//   - a board's confirmation (3308 {job}) makes PLAYERID that job's player: a summary of it
//     (3306) comes back;
//   - the mission block (4100) holds 12 active missions (quests 1 to 12, quest k at step k % 4
//     + 1) and the known quests 1 to 12 in state 1 with quest 13 in state 2; choosing a mission
//     (3119 {slot}) moves that slot one step on and sends the block again.
// Requests of other sizes get no answer.

#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

inline constexpr uint32_t kPlayerHouseTalk = 1000003;
inline constexpr uint32_t kPlayerHouseSummaryId = 7702, kPlayerHouseRecordId = 7703;
inline constexpr int kPlayerHouseActive = 12;

struct PlayerPush {
  uint16_t code = 0;
  Bytes payload;
};

class PlayerHouse {
 public:
  PlayerHouse() = default;
  PlayerHouse(uint32_t npc, uint32_t player) : npc_(npc), player_(player) {}
  uint32_t npc() const { return npc_; }
  std::vector<PlayerPush> OnRequest(uint16_t code, const Bytes& request);
  // The 1060-byte mission block (4100) as it stands.
  Bytes MissionBlock() const;

 private:
  uint32_t npc_ = 0, player_ = 0;
  int job2Asked_ = 0;
  uint8_t steps_[kPlayerHouseActive] = {};
  bool stepsSet_ = false;
};

// The 39-byte 3306 of a summary and the 9691-byte 3307 of a record (tests share them).
Bytes PlayerHouseSummary(uint32_t id, const char* name, uint8_t job, uint16_t level);
Bytes PlayerHouseRecord(uint32_t id, const char* name, uint8_t job);

}  // namespace testpeer
