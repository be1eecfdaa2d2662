/*
 * Answers requests about players and missions with fixed, zero-filled binary blocks into which
 * values are written at set offsets. OnRequest matches the code and the exact payload size, then
 * returns the messages to send back, or an empty list when nothing fits. Two things carry over
 * between requests: the count of job 2 questions, which picks the kind of answer, and the mission
 * steps, which are filled in at the first valid choice.
 */
#include "tools/testpeer/player_house.h"

#include <cstring>

namespace testpeer {

namespace {

constexpr uint16_t kTalkAction = 3090, kTalkStart = 4089, kInfoRequest = 3305, kInfoSlot = 3306,
                   kInfoRecord = 3307, kBoardConfirm = 3308, kMissionSelect = 3119, kMissionBlock = 4100;
constexpr size_t kPlayerRecordBytes = 9687, kSummaryBytes = 35, kQuestSlotsAt = 800, kQuestSlotBytes = 13;

// Writes the low bytes of v, least significant first. There is no bounds check, so the block must
// already reach at + bytes.
void PlayerPut(Bytes& b, size_t at, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t PlayerGet(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}
// Copies no terminator and checks no length: the zero-filled block ends the text, so the name has
// to be shorter than its field.
void PlayerName(Bytes& b, size_t at, const char* name) { std::memcpy(b.data() + at, name, std::strlen(name)); }

}  // namespace

Bytes PlayerHouseSummary(uint32_t id, const char* name, uint8_t job, uint16_t level) {
  Bytes p(4 + kSummaryBytes, 0);
  PlayerPut(p, 0, id);
  PlayerName(p, 4, name);
  // The name field runs from 4 to 18, so a name of at most 14 characters keeps its closing zero in
  // front of the level.
  PlayerPut(p, 4 + 15, level, 2);
  p[4 + 17] = job;
  p[4 + 19] = 1;  // force
  return p;
}

Bytes PlayerHouseRecord(uint32_t id, const char* name, uint8_t job) {
  Bytes p(4 + kPlayerRecordBytes, 0);
  PlayerPut(p, 0, id);
  // Offsets into r count from the start of the record; in the finished message they lie 4 higher,
  // after the leading id.
  Bytes r(kPlayerRecordBytes, 0);
  r[5] = 1;  // force
  PlayerPut(r, 8, id);
  PlayerPut(r, 12, job);
  PlayerName(r, 41, name);
  PlayerPut(r, 1642, 1200);
  PlayerPut(r, 1646, 800);
  PlayerPut(r, 1664, 35, 2);
  PlayerPut(r, 1676, 45, 2);
  r[1678] = job;
  // The base words in address order hold 20..25, their bonuses +5, 0, -3, +2, +1, 0: the rows,
  // which read 1884, 1886, 1892, 1888, 1890, 1894, show 20, 21, 24, 22, 23, 25.
  const int bonuses[6] = {5, 0, -3, 2, 1, 0};
  for (size_t i = 0; i < 6; ++i) {
    PlayerPut(r, 1884 + 2 * i, static_cast<uint32_t>(20 + i), 2);
    // A negative bonus keeps its low 16 bits in two's complement: i = 2 writes 22 at 1888 and
    // 0xFFFD, which is -3, at 1900.
    PlayerPut(r, 1896 + 2 * i, static_cast<uint32_t>(bonuses[i]), 2);
  }
  r[1908] = 1;
  PlayerPut(r, 1915, 30, 2);
  PlayerPut(r, 1917, 40, 2);
  PlayerPut(r, 1919, 12, 2);
  r[1927] = 7;
  for (size_t i = 0; i < 8; ++i) {
    r[1930 + i] = static_cast<uint8_t>(60 + i);
    r[1939 + i] = static_cast<uint8_t>(1 + i);
  }
  PlayerPut(r, 1947, 1001, 2);  // the sample sword in the first equipment slot
  PlayerPut(r, 1947 + 12, 1, 2);
  std::memcpy(p.data() + 4, r.data(), kPlayerRecordBytes);
  return p;
}

Bytes PlayerHouse::MissionBlock() const {
  Bytes b(1060, 0);
  for (int q = 1; q <= kPlayerHouseActive; ++q) b[static_cast<size_t>(q)] = 1;
  b[kPlayerHouseActive + 1] = 2;
  for (int slot = 0; slot < kPlayerHouseActive; ++slot) {
    const size_t at = kQuestSlotsAt + kQuestSlotBytes * static_cast<size_t>(slot);
    PlayerPut(b, at, static_cast<uint32_t>(slot + 1), 2);
    // Until a choice has been made the step comes from the formula, so slots 0, 1, 2 and 3 show 2,
    // 3, 4 and 1. OnRequest fills steps_ with the same formula; the two must stay equal, or the
    // first choice would shift slots nobody touched.
    b[at + 2] = stepsSet_ ? steps_[slot] : static_cast<uint8_t>((slot + 1) % 4 + 1);
  }
  return b;
}

// Each branch tests the payload size before PlayerGet reads four bytes from it.
std::vector<PlayerPush> PlayerHouse::OnRequest(uint16_t code, const Bytes& request) {
  std::vector<PlayerPush> out;
  if (code == kTalkAction && request.size() == 4 && PlayerGet(request, 0) == npc_) {
    Bytes p(8, 0);
    PlayerPut(p, 0, npc_);
    PlayerPut(p, 4, kPlayerHouseTalk);
    out.push_back({kTalkStart, p});
  } else if (code == kInfoRequest && request.size() == 8) {
    const uint32_t job = PlayerGet(request, 0);
    if (job == 2) {
      // The count rises with job 2 requests only: the first finds 0 and gets the summary, the
      // second finds 1 and gets the record.
      const bool record = job2Asked_++ % 2 == 1;
      if (record) out.push_back({kInfoRecord, PlayerHouseRecord(kPlayerHouseRecordId, "Rex", 2)});
      else out.push_back({kInfoSlot, PlayerHouseSummary(kPlayerHouseSummaryId, "Sam", 2, 38)});
    } else if (job == 3) {
      out.push_back({kInfoRecord, PlayerHouseRecord(kPlayerHouseRecordId + 1, "Rex", 3)});
    }
  } else if (code == kBoardConfirm && request.size() == 4) {
    const uint32_t job = PlayerGet(request, 0);
    if (job >= 1 && job <= 6) out.push_back({kInfoSlot, PlayerHouseSummary(player_, "Alpha", static_cast<uint8_t>(job), 1)});
  } else if (code == kMissionSelect && request.size() == 4) {
    const uint32_t slot = PlayerGet(request, 0);
    // The slot is compared unsigned, so a value such as 0xFFFFFFFF is refused before it can index
    // steps_.
    if (slot >= static_cast<uint32_t>(kPlayerHouseActive)) return out;
    if (!stepsSet_) {
      for (int s = 0; s < kPlayerHouseActive; ++s) steps_[s] = static_cast<uint8_t>((s + 1) % 4 + 1);
      stepsSet_ = true;
    }
    // Step 4 is the last. Choosing slot 0 first moves it from 2 to 3, while slot 2 starts at 4 and
    // stays there, though the block is still sent.
    if (steps_[slot] < 4) ++steps_[slot];
    out.push_back({kMissionBlock, MissionBlock()});
  }
  return out;
}

}  // namespace testpeer
