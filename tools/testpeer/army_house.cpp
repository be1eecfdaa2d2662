/*
 * Plays the server side of an army for a test client, with a fixed cast of members. OnRequest
 * takes a request code and body and returns the pushes to send, built by helpers that fill zeroed
 * byte blocks at fixed offsets. The ready request has to come first, because it records the player
 * that later requests are judged by; flags make the join and the invitation happen once.
 * ArmyDataAnswer keeps no state and draws on the same generated rows as the army list, so both
 * agree on names.
 */
#include "tools/testpeer/army_house.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/os/text.h"

namespace testpeer {

namespace {

constexpr uint16_t kArmyReady = 3003, kArmyListRequest = 3126, kArmyPostRequest = 3127, kArmyRankRequest = 3131,
                   kArmyExpelRequest = 3132, kArmyLeaveRequest = 3186, kArmyThirdRequest = 3276;
constexpr uint16_t kArmyInfo = 4108, kArmyListPage = 4109, kArmyPostUpdate = 4110, kArmyDisbanded = 4111,
                   kArmyJoined = 4112, kArmyExpelled = 4115, kArmyOfficer = 4116, kArmyStatus = 4117,
                   kArmyRecord = 4118, kArmyPosts = 4119, kArmyInvite = 4120;
// Member slots start at 20 and take 31 bytes each, so the 50 slots end at 20 + 50 * 31 = 1570,
// just before the first field behind them at 1571.
constexpr size_t kBlockBytes = 1654, kMemberBytes = 31, kMembersAt = 20;
constexpr uint16_t kArmyLevel = 3;

// Writes the lowest byte first: 1200 (0x04B0) in four bytes becomes B0 04 00 00. There is no
// bounds check, so the buffer must already be large enough.
void ArmyPut(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Reads four bytes unchecked; callers test the request size first.
uint32_t ArmyGet(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
// Name fields are 15 bytes wide. Copying at most 14 into a zeroed buffer always leaves a
// terminating zero.
void ArmyName(Bytes& b, size_t at, const std::string& name) {
  std::memcpy(b.data() + at, name.data(), std::min<size_t>(name.size(), 14));
}

struct ArmyHouseMember {
  uint32_t id;  // 0: the leader (the player)
  const char* name;
  uint16_t level;
  uint8_t job;
  int32_t contribution;
  uint16_t status;
  uint8_t rank;
};
constexpr ArmyHouseMember kArmyHouseMembers[] = {
    {0, "Alpha", 1, 1, 1200, 1, 5},
    {2101, "Beta", 45, 2, 800, 1, 4},
    {2102, "Delta", 31, 3, 300, 0, 1},
    {2103, "Zeta", 12, 4, 50, 1, 0},
};

std::string ArmyHouseName() { return os::Big5("青龍軍"); }

// The entry with id 0 stands for the player and takes the real id, plus the name and level when
// those are given; a level of 0 keeps the one in the table.
Bytes Member(const ArmyHouseMember& m, uint32_t leader, const std::string& leaderName = {}, uint16_t leaderLevel = 0) {
  Bytes e(kMemberBytes, 0);
  ArmyName(e, 0, m.id == 0 && !leaderName.empty() ? leaderName : std::string(m.name));
  ArmyPut(e, 15, m.id == 0 ? leader : m.id, 4);
  ArmyPut(e, 19, static_cast<uint32_t>(m.contribution), 4);
  ArmyPut(e, 23, m.id == 0 && leaderLevel != 0 ? leaderLevel : m.level, 2);
  e[25] = m.job;
  ArmyPut(e, 26, m.status, 2);
  e[29] = m.rank;
  return e;
}

Bytes Block(uint32_t leader, const std::string& leaderName, uint16_t leaderLevel) {
  Bytes b(kBlockBytes, 0);
  ArmyPut(b, 0, kArmyHouseArmyId, 4);
  ArmyPut(b, 14, 1, 2);  // the seat: stage 1
  for (size_t i = 0; i < std::size(kArmyHouseMembers); ++i) {
    const Bytes e = Member(kArmyHouseMembers[i], leader, leaderName, leaderLevel);
    // Slot i starts at 20 + 31 * i, so Delta (i = 2) lands at 82. Slots without a member stay
    // zero.
    std::copy(e.begin(), e.end(), b.begin() + static_cast<std::ptrdiff_t>(kMembersAt + kMemberBytes * i));
  }
  ArmyPut(b, 1571, leader, 4);
  ArmyPut(b, 1575, kArmyHouseMembers[1].id, 4);
  ArmyName(b, 1579, ArmyHouseName());
  ArmyName(b, 1594, leaderName);
  ArmyName(b, 1609, kArmyHouseMembers[1].name);
  ArmyPut(b, 1624, static_cast<uint32_t>(std::size(kArmyHouseMembers)), 2);
  ArmyPut(b, 1626, kArmyLevel, 2);
  ArmyPut(b, 1628, 4, 2);
  ArmyPut(b, 1630, 2350, 4);
  ArmyPut(b, 1642, 12, 2);
  return b;
}

Bytes Post(uint8_t day, const std::string& text) {
  Bytes p(114, 0);
  p[2] = 12;
  p[3] = day;
  p[4] = 20;
  p[5] = 30;
  // The text may fill bytes 11 to 112, which leaves the last of the 114 as its terminator.
  std::memcpy(p.data() + 11, text.data(), std::min<size_t>(text.size(), 102));
  return p;
}

// Row i of the list of all armies: army 7001 first, then 7002...
Bytes ListRow(uint32_t i, const std::string& leaderName) {
  Bytes r(53, 0);
  ArmyPut(r, 0, kArmyHouseArmyId + i, 4);
  ArmyName(r, 4, i == 0 ? ArmyHouseName() : os::Big5("軍團") + std::to_string(i + 1));
  ArmyPut(r, 19, 120 - i, 2);
  r[21] = static_cast<uint8_t>(1 + i % 10);
  r[22] = static_cast<uint8_t>(1 + i % 3);
  ArmyName(r, 23, i == 0 ? leaderName : "Lead" + std::to_string(i + 1));
  // Only rows 0, 4, 8 and so on get this second name; in the others the field stays empty.
  if (i % 4 == 0) ArmyName(r, 38, "Vice" + std::to_string(i + 1));
  return r;
}

Bytes ListPage(uint32_t first, const std::string& leaderName) {
  Bytes p(16, 0);
  // Testing `first` before subtracting keeps the unsigned difference from wrapping when a page
  // past the end is asked for; such a page has 0 rows.
  const uint32_t rows = first < kArmyHouseArmies ? std::min<uint32_t>(100, kArmyHouseArmies - first) : 0;
  ArmyPut(p, 4, first, 4);
  ArmyPut(p, 8, rows, 4);
  ArmyPut(p, 12, kArmyHouseArmies, 4);
  // Always writes 100 rows, zeroed past the real ones, so every page is 16 + 100 * 53 = 5316
  // bytes.
  for (uint32_t i = 0; i < 100; ++i) {
    const Bytes r = i < rows ? ListRow(first + i, leaderName) : Bytes(53, 0);
    p.insert(p.end(), r.begin(), r.end());
  }
  return p;
}

// id, name, tail (4116's kind), after 4 unread bytes: the layout of 4113-4116.
Bytes IdName(uint32_t id, const std::string& name, size_t size, uint32_t tail) {
  Bytes p(size, 0);
  ArmyPut(p, 4, id, 4);
  ArmyName(p, 8, name);
  // A 23-byte message ends right after the name (8 + 15), so only the 27-byte form has room for
  // the tail.
  if (size >= 27) ArmyPut(p, 23, tail, 4);
  return p;
}

const char* MemberName(uint32_t id) {
  for (const ArmyHouseMember& m : kArmyHouseMembers)
    if (m.id == id && id != 0) return m.name;
  return id == kArmyHouseJoinerId ? "Echo" : nullptr;
}

}  // namespace

std::vector<std::string> ArmyHouseTexts() { return {ArmyHouseName(), os::Big5("軍團"), os::Big5("歡迎加入青龍軍。")}; }

std::vector<ArmyPush> ArmyHouse::OnRequest(uint16_t code, const Bytes& request) {
  std::vector<ArmyPush> out;
  // A player_ of 0 means no ready request has been taken yet. A second one does not match here and
  // ends up with no pushes.
  if (code == kArmyReady && request.size() >= 4 && player_ == 0) {
    player_ = ArmyGet(request, 0);
    // Only the leader gets the opening record, members and posts. Any other player is just
    // remembered.
    if (player_ != leader_ || leader_ == 0) return out;
    Bytes record(4, 0);
    const Bytes block = Block(leader_, leaderName_, leaderLevel_);
    record.insert(record.end(), block.begin(), block.end());
    // 4 + 1654 bytes give 1658; the last 4 are zero padding.
    record.resize(1662, 0);
    out.push_back({kArmyRecord, record});
    Bytes members(8, 0);
    ArmyPut(members, 4, static_cast<uint32_t>(std::size(kArmyHouseMembers)), 4);
    // Copies all 50 slots straight from the block, empty ones included, so both messages show the
    // same members. The count before them says how many are filled.
    members.insert(members.end(), block.begin() + kMembersAt, block.begin() + kMembersAt + 50 * kMemberBytes);
    out.push_back({kArmyInfo, members});
    Bytes posts(4, 0);
    const char* texts[4] = {"歡迎加入青龍軍。", "Gate at dusk", "Bring potions", "Rest day"};
    for (uint8_t i = 0; i < 4; ++i) {
      // Days run 16, 15, 14, 13. Only the first text needs converting to Big5; the others are
      // plain ASCII.
      const Bytes p = Post(static_cast<uint8_t>(16 - i), i == 0 ? os::Big5(texts[0]) : texts[i]);
      posts.insert(posts.end(), p.begin(), p.end());
    }
    out.push_back({kArmyPosts, posts});
    return out;
  }
  if (player_ == 0) return out;
  if (code == kArmyListRequest && request.size() == 12) {
    out.push_back({kArmyListPage, ListPage(ArmyGet(request, 4), leaderName_)});
    // The first list request from the leader also triggers the newcomer's arrival, and joined_
    // keeps later pages from repeating it.
    if (player_ == leader_ && !joined_) {
      joined_ = true;
      const ArmyHouseMember echo{kArmyHouseJoinerId, "Echo", 20, 5, 0, 0, 0};
      Bytes joined(4, 0);
      const Bytes e = Member(echo, leader_);
      joined.insert(joined.end(), e.begin(), e.end());
      out.push_back({kArmyJoined, joined});
      Bytes online = joined;
      // The same entry is sent again with its status changed from 0 to 1; the field sits at 26
      // within the entry, behind the 4 leading bytes.
      ArmyPut(online, 4 + 26, 1, 2);
      out.push_back({kArmyStatus, online});
    }
    if (player_ == invitee_ && invitee_ != 0 && !invited_) {
      invited_ = true;
      Bytes invite(42, 0);
      ArmyPut(invite, 8, kArmyHouseArmyId, 4);
      ArmyName(invite, 12, leaderName_);
      ArmyName(invite, 27, ArmyHouseName());
      out.push_back({kArmyInvite, invite});
    }
    return out;
  }
  // From here on only the leader is answered.
  if (player_ != leader_) return out;
  if (code == kArmyPostRequest && request.size() == 107) {
    Bytes post(4, 0);
    // The text starts at byte 4 and is read up to a zero or 102 bytes, which stays inside the 107
    // checked above even without a terminator.
    Bytes p = Post(17, std::string(reinterpret_cast<const char*>(request.data()) + 4,
                                   strnlen(reinterpret_cast<const char*>(request.data()) + 4, 102)));
    post.insert(post.end(), p.begin(), p.end());
    out.push_back({kArmyPostUpdate, post});
  } else if ((code == kArmyRankRequest || code == kArmyThirdRequest || code == kArmyExpelRequest) &&
             request.size() == 8) {
    const uint32_t member = ArmyGet(request, 4);
    const char* name = MemberName(member);
    // An id that is not a named member gets no push. The leader is stored under id 0, which
    // MemberName never matches in the table.
    if (name == nullptr) return out;
    if (code == kArmyExpelRequest)
      out.push_back({kArmyExpelled, IdName(member, name, 23, 0)});
    else
      out.push_back({kArmyOfficer, IdName(member, name, 27, code == kArmyRankRequest ? 0 : 1)});
  } else if (code == kArmyLeaveRequest && request.size() == 4) {
    out.push_back({kArmyDisbanded, Bytes(4, 0)});
  }
  return out;
}

bool ArmyDataAnswer(const Bytes& request, const std::string& leaderName, Bytes* answer) {
  if (request.size() < 8) return false;
  const uint32_t n = ArmyGet(request, 4);
  // The size must fit the count exactly: 3 ids need 8 + 4 * 3 = 20 bytes. On a refusal *answer is
  // left untouched.
  if (n == 0 || n > 250 || request.size() != 8 + 4 * size_t{n}) return false;
  Bytes out(8, 0);
  uint32_t count = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t id = ArmyGet(request, 8 + 4 * size_t{k});
    // Ids outside the generated range are skipped without an error, so the answer can hold fewer
    // entries than were asked for.
    if (id < kArmyHouseArmyId || id >= kArmyHouseArmyId + kArmyHouseArmies) continue;
    const Bytes row = ListRow(id - kArmyHouseArmyId, leaderName);
    Bytes e(34, 0);
    ArmyPut(e, 0, id, 4);
    std::copy(row.begin() + 4, row.begin() + 19, e.begin() + 4);    // the army's name
    std::copy(row.begin() + 23, row.begin() + 38, e.begin() + 19);  // its leader's name
    out.insert(out.end(), e.begin(), e.end());
    ++count;
  }
  // Written last, because the number of ids that matched is known only after the loop.
  ArmyPut(out, 4, count, 4);
  *answer = std::move(out);
  return true;
}

}  // namespace testpeer
