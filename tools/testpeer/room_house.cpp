/*
 * Answers skill and chat-room requests from one small state: the skill tables, the merit left and
 * the room the player has created. OnRequest prepares the tables on its first call, picks a branch
 * by code and exact request length, and returns the pushes in the order they are to be sent. What
 * one request changes shows in the answers to later ones. A request that fits no branch yields an
 * empty list.
 */
#include "tools/testpeer/room_house.h"

#include <algorithm>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"

namespace testpeer {

namespace {

constexpr uint16_t kLearn = 3027, kLower = 3028, kRaise = 3029, kLearned = 4025, kTables = 4026;
// The levels in use start at byte 0 and the learned levels at 2003, both indexed by skill code:
// skill 601 has bytes 601 and 2604.
constexpr size_t kTableBytes = 5555, kLearnedAt = 2003;

// Writes in place, lowest byte first; b must already reach at + bytes.
void RoomPut(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t RoomGet(const Bytes& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}

constexpr uint16_t kRoomList = 3049, kRoomCreate = 3050, kRoomJoin = 3051, kRoomLeave = 3052;
constexpr uint16_t kRoomListAnswer = 4052, kRoomState = 4053, kRoomMembers = 4054, kRoomLine = 4045,
                   kRoomJoined = 4057;
constexpr uint16_t kPasserByColour = 0x07E0;

// Copies at most width - 1 bytes, so in a zeroed buffer the field stays zero-terminated: a width
// of 21 holds 20 bytes of text.
void RoomText(Bytes& b, size_t at, const std::string& text, size_t width) {
  for (size_t i = 0; i + 1 < width && i < text.size(); ++i) b[at + i] = static_cast<uint8_t>(text[i]);
}
std::string PasserByName() { return os::Big5(kRoadWalkerName); }
std::string PasserByRoom() { return os::Big5("路人的茶館"); }

// The passer-by's line in a room (4045).
Bytes PasserByLine(const std::string& utf8) {
  const std::string text = os::Big5(utf8.c_str());
  Bytes b(33 + text.size() + 1, 0);
  RoomPut(b, 0, kRoadWalkerId, 4);
  b[4] = 1;
  RoomPut(b, 10, kPasserByColour, 2);
  RoomText(b, 12, PasserByName(), 21);
  RoomText(b, 33, text, text.size() + 1);
  return b;
}

Bytes RoomRecord(const std::string& name, uint32_t id, uint16_t capacity, uint16_t members) {
  Bytes r(29, 0);
  RoomText(r, 0, name, 21);
  RoomPut(r, 21, id, 4);
  RoomPut(r, 25, capacity, 2);
  RoomPut(r, 27, members, 2);
  return r;
}

Bytes RoomMember(uint32_t id, const std::string& name) {
  Bytes m(19, 0);
  RoomPut(m, 0, id, 4);
  RoomText(m, 4, name, 15);
  return m;
}

const RoadSkill* FindRoadSkill(uint32_t code) {
  for (const RoadSkill& s : kRoadSkills)
    if (s.code == code) return &s;
  return nullptr;
}

}  // namespace

Bytes RoadSkillTables() {
  Bytes t(kTableBytes, 0);
  for (const RoadSkill& s : kRoadSkills) {
    t[s.code] = static_cast<uint8_t>(s.learned);
    t[kLearnedAt + s.code] = static_cast<uint8_t>(s.learned);
  }
  return t;
}

void RoomHouse::Start() {
  // Building the tables again would undo the levels learned since.
  if (started_) return;
  started_ = true;
  tables_ = RoadSkillTables();
}

std::vector<RoomPush> RoomHouse::OnRequest(uint16_t code, const Bytes& request, uint32_t firstId) {
  Start();
  std::vector<RoomPush> out;
  if ((code == kLearn || code == kLower || code == kRaise) && request.size() == 6 && RoomGet(request, 0, 4) == firstId) {
    const RoadSkill* s = FindRoadSkill(RoomGet(request, 4, 2));
    if (s == nullptr) return out;
    // References into tables_, so the changes below are in place before the tables are copied into
    // an answer.
    uint8_t& current = tables_[s->code];
    uint8_t& learned = tables_[kLearnedAt + s->code];
    if (code == kLearn) {
      // Taking skill 601 from level 3 to 4 costs 20 + 2 x 10 = 40 merit, leaving 460 of 500; a
      // first level is free.
      const int cost = learned == 0 ? 0 : s->learnExp + (learned - 1) * s->learnExpAdd;
      if (learned >= s->maxLevel || cost > merit_) return out;
      merit_ -= cost;
      ++learned;
      current = learned;
      Bytes p = tables_;
      p.resize(kTableBytes + 2);
      RoomPut(p, kTableBytes, static_cast<uint32_t>(merit_), 2);
      out.push_back({kLearned, p});
      return out;
    }
    // The level in use stays between 1 and the learned level; a step past either end changes
    // nothing but is still answered.
    if (code == kLower && current > 1) --current;
    if (code == kRaise && current < learned) ++current;
    out.push_back({kTables, tables_});
    return out;
  }
  if (code == kRoomList && request.size() == 4) {
    Bytes p(8, 0);
    uint32_t count = 1;
    const Bytes passer = RoomRecord(PasserByRoom(), kRoadRoomId, 10, 1);
    p.insert(p.end(), passer.begin(), passer.end());
    if (ownRoom_ != 0) {
      const Bytes own = RoomRecord(ownRoomName_, ownRoom_, 50, 2);
      p.insert(p.end(), own.begin(), own.end());
      ++count;
    }
    // Filled in last, once it is known whether the player's own room follows the passer-by's.
    RoomPut(p, 4, count, 4);
    out.push_back({kRoomListAnswer, p});
    return out;
  }
  if (code == kRoomCreate && request.size() == 28) {
    ownRoom_ = RoomGet(request, 21, 4);
    // The name ends at its first zero, or after 21 bytes when there is none.
    ownRoomName_.assign(reinterpret_cast<const char*>(request.data()),
                        std::find(request.begin(), request.begin() + 21, 0) - request.begin());
    Bytes state(29, 0);
    RoomPut(state, 0, ownRoom_, 4);
    RoomText(state, 8, ownRoomName_, 21);
    out.push_back({kRoomState, state});
    Bytes joined(27, 0);
    RoomPut(joined, 8, kRoadWalkerId, 4);
    RoomText(joined, 12, PasserByName(), 15);
    out.push_back({kRoomJoined, joined});
    out.push_back({kRoomLine, PasserByLine("大家好！")});
    return out;
  }
  if (code == kRoomJoin && request.size() == 12 && RoomGet(request, 0, 4) == kRoadRoomId) {
    Bytes p(14, 0);
    RoomPut(p, 0, kRoadRoomId, 4);
    RoomPut(p, 10, 10, 2);
    RoomPut(p, 12, 2, 2);
    // These two records match the count of 2 at byte 12. Joining is not stored, so a later list
    // still shows one member.
    const Bytes host = RoomMember(kRoadWalkerId, PasserByName()), own = RoomMember(RoomGet(request, 4, 4), "Alpha");
    p.insert(p.end(), host.begin(), host.end());
    p.insert(p.end(), own.begin(), own.end());
    out.push_back({kRoomMembers, p});
    out.push_back({kRoomLine, PasserByLine("歡迎光臨！")});
    return out;
  }
  // Closes only the player's own room and sends no answer; after it, 3049 lists the passer-by's
  // room alone.
  if (code == kRoomLeave && request.size() == 8 && RoomGet(request, 0, 4) == ownRoom_) {
    ownRoom_ = 0;
    ownRoomName_.clear();
  }
  return out;
}

}  // namespace testpeer
