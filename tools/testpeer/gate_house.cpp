/*
 * Keeps one character's record and gate levels in memory and answers requests by changing that
 * copy and sending it back. The owner's 3003 must come first: it makes Load fetch the record
 * through the caller's function and sets player_, and until then OnRequest answers nothing else.
 * Later requests edit levels_ and record_ in place, so gates and battle skills draw on one state,
 * and StateOf builds the gate frames from it.
 */
#include "tools/testpeer/gate_house.h"

#include <algorithm>
#include <cstring>

#include "tools/testpeer/sample_road.h"

namespace testpeer {

namespace {

constexpr uint16_t kEnterWorld = 3003, kStageTimeRequest = 3290, kStageTimeList = 3291, kGatePick = 3296,
                   kGateState = 3297, kGateUpgrade = 3298, kGateResult = 3299, kGateTimer = 3300,
                   kBattleSkill = 3311, kGateRecord = 4063;
// Load accepts a record of exactly kGateRecordBytes, which keeps these fixed offsets in range
// without further checks.
constexpr size_t kMoneyAt = 1650, kMeritAt = 1662, kSkillsAt = 7790, kGateRecordBytes = 9687;
constexpr uint32_t kNeedMoney = 1000, kNeedMerit = 10;

// Reads little-endian with no bounds check, so callers test the size first.
uint32_t Load32(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
void Store(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

// A record of the wrong size leaves loaded_ false, so the next 3003 tries again. Once loaded, the
// copy is never fetched anew and its changes survive a repeated 3003.
bool GateHouse::Load(const RecordFn& recordOf) {
  if (loaded_) return true;
  record_ = recordOf(owner_);
  if (record_.size() != kGateRecordBytes) return false;
  loaded_ = true;
  for (auto& kind : levels_) kind.fill(-1);
  const int8_t first[4] = {9, 15, 20, 1};
  std::copy(std::begin(first), std::end(first), levels_[0].begin());
  return true;
}

Bytes GateHouse::StateOf(int kind) const {
  Bytes m(16, 0);
  Store(m, 0, static_cast<uint32_t>(kind), 2);
  // An unopened gate's -1 goes out as the byte 255.
  for (size_t g = 0; g < 8; ++g) m[2 + g] = static_cast<uint8_t>(levels_[static_cast<size_t>(kind - 1)][g]);
  Store(m, 10, Load32(record_, kMoneyAt), 4);
  // Merit is two bytes wide; the mask drops the two bytes after it that Load32 also reads.
  Store(m, 14, Load32(record_, kMeritAt) & 0xFFFF, 2);
  return m;
}

std::vector<GatePush> GateHouse::OnRequest(uint16_t code, const Bytes& request, const RecordFn& recordOf) {
  std::vector<GatePush> out;
  if (owner_ == 0) return out;
  if (code == kEnterWorld && request.size() >= 4) {
    if (Load32(request, 0) != owner_ || !Load(recordOf)) return out;
    player_ = owner_;
    for (int kind = 1; kind <= 5; ++kind) out.push_back({kGateState, StateOf(kind)});
    Bytes timer(5, 0);
    timer[0] = 1;
    Store(timer, 1, kGateHouseSeconds, 4);
    out.push_back({kGateTimer, timer});
    return out;
  }
  if (player_ == 0) return out;
  if (code == kStageTimeRequest && request.size() == 4) {
    Bytes list(16, 0);
    Store(list, 0, kRoadStage, 4);
    Store(list, 4, kGateHouseStageSeconds[0], 4);
    Store(list, 8, kRoadStage, 4);
    Store(list, 12, kGateHouseStageSeconds[1], 4);
    out.push_back({kStageTimeList, list});
  } else if ((code == kGatePick && request.size() == 10) || (code == kGateUpgrade && request.size() == 22)) {
    // Kinds count from 1 and gates from 0, so kind 1, gate 7 is levels_[0][7].
    const uint32_t kind = request[0] | (request[1] << 8), gate = Load32(request, 2);
    if (kind < 1 || kind > 5 || gate > 7) return out;
    int8_t& level = levels_[kind - 1][gate];
    if (code == kGatePick && level == -1) level = 1;
    const uint32_t money = Load32(record_, kMoneyAt), merit = Load32(record_, kMeritAt) & 0xFFFF;
    // An upgrade that fails a condition changes nothing but is still answered with the state.
    if (code == kGateUpgrade && level >= 1 && level < 20 && money >= kNeedMoney && merit >= kNeedMerit) {
      ++level;
      Store(record_, kMoneyAt, money - kNeedMoney, 4);
      Store(record_, kMeritAt, merit - kNeedMerit, 2);
    }
    out.push_back({kGateResult, StateOf(static_cast<int>(kind))});
  } else if (code == kBattleSkill && request.size() == 14) {
    const uint32_t skill = Load32(request, 1);
    if (skill < 1 || skill > 4) return out;
    // Each skill takes 96 bytes: skill 3 starts at 7790 + 192 = 7982.
    const size_t at = kSkillsAt + 96 * (skill - 1);
    auto word = [&](size_t offset) { return Load32(record_, at + offset); };
    auto set = [&](size_t offset, uint32_t v) { Store(record_, at + offset, v, 4); };
    const uint8_t slot = request[5];
    switch (request[0]) {
      case 0: set(4, word(4) + 1), set(8, 0); break;              // rank up
      case 1: set(12, word(12) + 1), set(16, 0); break;           // level up
      case 2:                                                      // a book into a slot
        // An occupied slot keeps its book, and the unchanged record is still sent.
        if (slot < 3 && word(20 + 12 * slot) == 0) set(20 + 12 * slot, Load32(request, 6)), set(24 + 12 * slot, 1);
        break;
      case 3:
        if (slot < 3) set(20 + 12 * slot, 0), set(24 + 12 * slot, 0), set(28 + 12 * slot, 0);
        break;
      case 4:
        if (slot < 3 && word(20 + 12 * slot) != 0) set(24 + 12 * slot, word(24 + 12 * slot) + 1);
        break;
      case 6:
        if (slot < 5) set(60 + 8 * slot, 1);
        break;
      case 7: break;
      default: return out;
    }
    out.push_back({kGateRecord, record_});
  }
  return out;
}

}  // namespace testpeer
