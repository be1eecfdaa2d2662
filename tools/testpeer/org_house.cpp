/*
 * Plays two NPCs from fixed data plus two things that change: the takers per role and the war
 * schedule. The schedule is kept in slots_ as the very bytes that are sent, so backing a side
 * edits those bytes in place and Schedule just copies them. OnRequest picks the branch by code and
 * request size and returns the pushes in sending order. With both NPC ids 0 it answers nothing.
 */
#include "tools/testpeer/org_house.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/platform/os/text.h"

namespace testpeer {

namespace {

constexpr uint16_t kOrgTalk = 3090, kOrgBoard = 3180, kOrgChoice = 3181, kWarOfferA = 3228, kWarLeaveA = 3229, kWarRefuse = 3230,
                   kWarAccept = 3231, kWarSelect = 3232, kWarOfferB = 3233, kWarLeaveB = 3234, kWarBack = 3235;
constexpr uint16_t kOrgEntrance = 4153, kWarEntrance = 4167, kOrgCounts = 4155, kOrgRefresh = 4156,
                   kWarList = 4168, kWarInfo = 4169, kWarRecords = 4170, kWarState = 4171, kWarTable = 4172;
constexpr uint16_t kOrgCity = 1;
// A schedule entry is 360 bytes: time (4), number (2), then two sides of 177, since 6 + 2 * 177 =
// 360. A side starts with the 161 bytes that offers also use; the 16 behind them hold the backing.
constexpr size_t kSide = 161, kSlotSide = 177, kSlot = 360;

uint32_t OrgGet(const Bytes& b, size_t at, int bytes = 4) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
void OrgPut(Bytes& b, size_t at, uint32_t v, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// An army side at `at`: leader, name, amount (no item).
void OrgSide(Bytes& b, size_t at, uint32_t leader, const char* name, uint32_t amount) {
  OrgPut(b, at, leader);
  const std::string big5 = os::Big5(name);
  // At most 14 bytes are copied into the 15 between leader and amount, so in a zeroed buffer the
  // name stays terminated.
  std::memcpy(b.data() + at + 4, big5.data(), std::min<size_t>(big5.size(), 14));
  OrgPut(b, at + 19, amount);
}

Bytes OrgState(uint32_t code) {
  Bytes b(4, 0);
  OrgPut(b, 0, code);
  return b;
}

}  // namespace

// Fills four entries in a zeroed buffer; a side left at zero has leader 0, which marks it as
// absent when a backing looks for its side.
OrgHouse::OrgHouse(uint32_t orgNpc, uint32_t warNpc) : orgNpc_(orgNpc), warNpc_(warNpc), slots_(4 * kSlot, 0) {
  for (size_t s = 0; s < 4; ++s) {
    OrgPut(slots_, s * kSlot, kWarHouseSlotTime[s]);
    // Entries are numbered from 1: entry 2 starts at byte 720 and carries number 3.
    OrgPut(slots_, s * kSlot + 4, static_cast<uint32_t>(s + 1), 2);
  }
  // The current war.
  OrgSide(slots_, 6, 41, "Wolves", 50000);
  // Within a side, 161 holds the number of backers and 173 the amount they brought; the kWarBack
  // branch raises these two.
  OrgPut(slots_, 6 + 161, 12);
  OrgPut(slots_, 6 + 165, 3);
  OrgPut(slots_, 6 + 173, 240000);
  OrgSide(slots_, 6 + kSlotSide, 42, "Bears", 30000);
  OrgPut(slots_, 6 + kSlotSide + 161, 7);
  OrgPut(slots_, 6 + kSlotSide + 165, 2);
  OrgPut(slots_, 6 + kSlotSide + 173, 90000);
  // Slot 1 (entry 2): Hawks against Tigers, Tigers' backing one step from its limits.
  const size_t e2 = 2 * kSlot;
  OrgSide(slots_, e2 + 6, 51, "Hawks", 80000);
  OrgPut(slots_, e2 + 6 + 161, 4);
  OrgPut(slots_, e2 + 6 + 173, 40000);
  OrgSide(slots_, e2 + 6 + kSlotSide, 52, "Tigers", 80000);
  OrgPut(slots_, e2 + 6 + kSlotSide + 161, 99);
  OrgPut(slots_, e2 + 6 + kSlotSide + 173, 999000);
}

Bytes OrgHouse::RoleCounts() const {
  Bytes b(12, 0);
  OrgPut(b, 0, 1, 2);
  OrgPut(b, 2, kOrgCity, 2);
  for (size_t r = 0; r < 4; ++r) OrgPut(b, 4 + 2 * r, taken_[r], 2);
  return b;
}

Bytes OrgHouse::Schedule() const { return slots_; }

Bytes OrgHouse::Results() {
  // Room for ten rows of 35 bytes: time (4), two names (15 each) and the result (1). Three are
  // filled and the rest stay zero.
  Bytes b(350, 0);
  const struct {
    uint32_t time;
    const char *a, *c;
    uint8_t result;
  } rows[] = {{1798578000u, "Wolves", "Hawks", 1}, {1798491600u, "Bears", "Tigers", 2}, {1798405200u, "Hawks", "Bears", 0}};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 35 * i;
    OrgPut(b, at, rows[i].time);
    const std::string a = os::Big5(rows[i].a), c = os::Big5(rows[i].c);
    std::memcpy(b.data() + at + 4, a.data(), std::min<size_t>(a.size(), 14));
    std::memcpy(b.data() + at + 19, c.data(), std::min<size_t>(c.size(), 14));
    b[at + 34] = rows[i].result;
  }
  return b;
}

std::vector<OrgPush> OrgHouse::OnRequest(uint16_t code, const Bytes& r) {
  std::vector<OrgPush> out;
  if (orgNpc_ == 0 && warNpc_ == 0) return out;
  if (code == kOrgTalk && r.size() == 4) {
    const uint32_t who = OrgGet(r, 0);
    Bytes e(8, 0);
    if (who == orgNpc_) {
      OrgPut(e, 0, kOrgHouseServiceType);
      OrgPut(e, 4, kOrgHouseShop);
      // The data goes out before the entrance that opens the shop, so the client already has it
      // when the form appears.
      out.push_back({kOrgCounts, RoleCounts()});
      out.push_back({kOrgEntrance, e});
    } else if (who == warNpc_) {
      OrgPut(e, 0, kWarHouseServiceType);
      OrgPut(e, 4, kWarHouseShop);
      out.push_back({kWarList, Schedule()});
      out.push_back({kWarTable, Results()});
      out.push_back({kWarEntrance, e});
    }
    return out;
  }
  if (code == kOrgBoard && r.size() == 4) {  // the organisation bar's and the role board's request
    out.push_back({kOrgCounts, RoleCounts()});
    return out;
  }
  if (code == kOrgChoice && r.size() == 4) {
    const uint32_t row = OrgGet(r, 2, 2);
    // The request is two 16-bit words, city and row. The check on row also guards the index into
    // taken_, which has four elements.
    if (OrgGet(r, 0, 2) != kOrgCity || row > 3) return out;
    ++taken_[row];
    out.push_back({kOrgCounts, RoleCounts()});
    out.push_back({kOrgRefresh, Bytes()});
  } else if (code == kWarOfferA && r.size() == 167) {
    out.push_back({kWarState, OrgState(5)});
    Bytes info(kSide, 0);
    OrgSide(info, 0, 52, "Tigers", 60000);
    out.push_back({kWarInfo, info});
  } else if (code == kWarRefuse && r.size() == 4) {
    out.push_back({kWarState, OrgState(13)});
  } else if (code == kWarAccept && r.size() == 4) {
    out.push_back({kWarState, OrgState(9)});
  } else if (code == kWarSelect && r.size() == 4) {
    // Ten records of 163 bytes follow a 4-byte head (4 + 10 * 163 = 1634). Two are used: number 10
    // for Lions with 20000 and number 11 for Eagles with 40000.
    Bytes records(1634, 0);
    const char* names[] = {"Lions", "Eagles"};
    for (size_t i = 0; i < 2; ++i) {
      OrgPut(records, 4 + 163 * i, static_cast<uint32_t>(10 + i), 2);
      OrgSide(records, 4 + 163 * i + 2, static_cast<uint32_t>(61 + i), names[i], static_cast<uint32_t>(20000 * (i + 1)));
    }
    out.push_back({kWarRecords, records});
  } else if (code == kWarOfferB && r.size() == 169) {
    out.push_back({kWarState, OrgState(11)});
  } else if (code == kWarBack && r.size() == 12) {
    // The slot is found by its time and the side by its leader. Backing Tigers (leader 52) in
    // entry 2 with 1000 edits the side at 720 + 6 + 177 = 903: 99 backers become 100 and 999000
    // becomes 1000000.
    const uint32_t time = OrgGet(r, 0), leader = OrgGet(r, 4), amount = OrgGet(r, 8);
    for (size_t s = 0; s < 4; ++s) {
      if (OrgGet(slots_, s * kSlot) != time) continue;
      for (size_t side = 0; side < 2; ++side) {
        const size_t at = s * kSlot + 6 + side * kSlotSide;
        // Empty sides have leader 0, so a request naming leader 0 must not match them.
        if (OrgGet(slots_, at) != leader || leader == 0) continue;
        OrgPut(slots_, at + 161, OrgGet(slots_, at + 161) + 1);
        OrgPut(slots_, at + 173, OrgGet(slots_, at + 173) + amount);
      }
    }
    // Sent even when no side matched; the schedule is then unchanged.
    out.push_back({kWarList, Schedule()});
  } else if (code == kWarLeaveA || code == kWarLeaveB) {
    // taken; the transcript shows them
  }
  return out;
}

}  // namespace testpeer
