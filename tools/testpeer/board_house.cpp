/*
 * Answers the board windows with generated tables and brings one character into view when the
 * viewer walks near him. OnRequest picks the branch by code and size; the list builders use only
 * constants, so a list is the same every time. The 3003 request must come first for the keeper,
 * because it sets the player that the move branch compares with the viewer. The list requests need
 * no such state.
 */
#include "tools/testpeer/board_house.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/os/text.h"
#include "tools/testpeer/world_presence.h"

namespace testpeer {

namespace {

constexpr uint16_t kBoardReady = 3003, kBoardMove = 3197, kBoardTalk = 3090, kBoardRanking = 3162,
                   kBoardArmies = 3173, kBoardOpen = 3208, kBoardPick = 3204;
constexpr uint16_t kBoardCharactersIn = 4018, kBoardTalkStart = 4089, kBoardRankingBlock = 4145,
                   kBoardArmyBlock = 4154, kBoardPlayerList = 4162, kBoardRankingList = 3281,
                   kBoardBattleList = 4161;
constexpr uint32_t kBoardRankingListOpen = 0xF0000001u;
constexpr size_t kBoardRankingRecord = 27, kBoardArmyRecord = 20, kBoardListRecord = 35, kBoardBattleRecord = 66;

uint32_t BoardWord(const Bytes& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
  return v;
}
void BoardPut(Bytes& b, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// The name fields here are 15 bytes wide; copying at most 14 leaves a zero at the end, provided
// the buffer was zeroed.
void BoardName(Bytes& b, size_t at, const std::string& name) {
  std::memcpy(b.data() + at, name.data(), std::min<size_t>(name.size(), 14));
}
std::string Numbered(const char* stem, int n) {
  char s[16];
  std::snprintf(s, sizeof s, "%s%02d", stem, n);
  return s;
}

// 20 characters, best first; the first is the road's first character.
Bytes RankingBlock() {
  // The block has a fixed size of 4 + 120 * 27 = 3244 bytes. Only the first 20 records are filled;
  // the rest stay zero.
  Bytes b(4 + 120 * kBoardRankingRecord, 0);
  for (int i = 0; i < kRoadRankedCharacters; ++i) {
    const size_t at = 4 + kBoardRankingRecord * static_cast<size_t>(i);
    // Falls by 13 a place, from 900 to 653 for the last, so the order matches the values.
    BoardPut(b, at, static_cast<uint32_t>(900 - 13 * i), 2);
    b[at + 3] = static_cast<uint8_t>(1 + i % 6);
    BoardName(b, at + 9, i == 0 ? std::string("Alpha") : Numbered("Hero", i));
    b[at + 24] = static_cast<uint8_t>(1 + i % 3);
  }
  return b;
}

Bytes ArmyBlock() {
  // Fixed at 50 records like the ranking's 120, with the unfilled ones zero. The value at 18 runs
  // from 5000 down to 2250.
  Bytes b(4 + 50 * kBoardArmyRecord, 0);
  for (int i = 0; i < kRoadRankedArmies; ++i) {
    const size_t at = 4 + kBoardArmyRecord * static_cast<size_t>(i);
    BoardName(b, at, Numbered("Legion", i + 1));
    b[at + 15] = static_cast<uint8_t>(1 + i % 3);
    b[at + 16] = static_cast<uint8_t>(20 - i);
    BoardPut(b, at + 18, static_cast<uint32_t>(5000 - 250 * i), 2);
  }
  return b;
}

// 37 players of the 600-record list, packed behind its u16 length.
Bytes PlayerList() {
  Bytes plain(600 * kBoardListRecord, 0);
  for (int i = 0; i < kRoadListedPlayers; ++i) {
    const size_t at = kBoardListRecord * static_cast<size_t>(i);
    BoardName(plain, at, i == 0 ? std::string("Alpha") : Numbered("Rider", i));
    BoardPut(plain, at + 15, static_cast<uint32_t>(100 + i), 2);
    plain[at + 17] = static_cast<uint8_t>(1 + i % 6);
    plain[at + 19] = static_cast<uint8_t>(1 + i % 3);
    // Scatters the values over 0 to 100 instead of rising with the row: row 2 has 74, row 3 has
    // 111 % 101 = 10.
    BoardPut(plain, at + 20, static_cast<uint32_t>((i * 37) % 101), 2);
    BoardPut(plain, at + 22, static_cast<uint32_t>(i * 2), 2);
  }
  const Bytes packed = PackBlock(plain);
  Bytes out(2, 0);
  // The length is that of the packed bytes, not of the 21000 plain ones, and it must fit 16 bits.
  BoardPut(out, 0, static_cast<uint32_t>(packed.size()), 2);
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

// The participants of a battle, packed whole.
Bytes BattleList() {
  Bytes plain(4 + 200 * kBoardBattleRecord, 0);
  // This list carries its count inside the packed data and has no length in front, unlike the
  // player list.
  BoardPut(plain, 0, kRoadBattleFighters, 2);
  for (int i = 0; i < kRoadBattleFighters; ++i) {
    const size_t at = 4 + kBoardBattleRecord * static_cast<size_t>(i);
    BoardName(plain, at, i == 0 ? std::string("Alpha") : Numbered("Fighter", i));
    // Alternates 1 and 2, which splits the 30 fighters into 15 and 15.
    plain[at + 15] = static_cast<uint8_t>(1 + i % 2);
    plain[at + 16] = static_cast<uint8_t>(1 + i % 6);
    BoardPut(plain, at + 18, static_cast<uint32_t>(i % 7), 2);
    BoardPut(plain, at + 20, static_cast<uint32_t>(i % 5), 2);
    BoardPut(plain, at + 22, static_cast<uint32_t>(10 + i), 2);
  }
  return PackBlock(plain);
}

}  // namespace

std::vector<BoardPush> BoardHouse::OnRequest(uint16_t code, const Bytes& r) {
  std::vector<BoardPush> out;
  if (code == kBoardReady && r.size() >= 4) {
    player_ = BoardWord(r, 0);
  } else if (code == kBoardMove && r.size() == 56 && !keeperShown_ && player_ == viewer_ && viewer_ != 0) {
    // The count includes the start; the target is the last waypoint.
    const int16_t count = static_cast<int16_t>(r[4] | r[5] << 8);
    // This range also guards the reads below: with count 6 the last waypoint starts at 16 + 8 * 4
    // = 48 and ends at 56, the size of the request. A negative count is refused as well.
    if (count < 2 || count > 6) return out;
    const size_t last = 16 + 8 * static_cast<size_t>(count - 2);
    const auto x = static_cast<int32_t>(BoardWord(r, last)), y = static_cast<int32_t>(BoardWord(r, last + 4));
    // Compares whole cells of 64 units. The keeper stands in cell 14, 11, so targets in columns 12
    // to 16 and rows 9 to 13 count as near.
    if (std::abs(x / 64 - kRoadKeeperX / 64) > kRoadKeeperReach || std::abs(y / 64 - kRoadKeeperY / 64) > kRoadKeeperReach)
      return out;
    // Set only after the distance test, so a move that ends elsewhere leaves the chance open for a
    // later one.
    keeperShown_ = true;
    // A two-byte head holding the number 1, followed by the one character.
    Bytes in(2, 0);
    in[0] = 1;
    const Bytes who = MakeWorldCharacter(kRoadKeeperId, kRoadKeeperX, kRoadKeeperY, 1, 1, kRoadKeeperBody, 0,
                                         os::Big5(kRoadKeeperName));
    in.insert(in.end(), who.begin(), who.end());
    out.push_back({kBoardCharactersIn, in});
  } else if (code == kBoardTalk && r.size() == 4 && BoardWord(r, 0) == kRoadKeeperId) {
    Bytes talk(8, 0);
    BoardPut(talk, 0, kRoadKeeperId, 4);
    BoardPut(talk, 4, kRoadKeeperTalk, 4);
    out.push_back({kBoardTalkStart, talk});
  } else if (code == kBoardRanking && r.size() == 4) {
    out.push_back({kBoardRankingBlock, RankingBlock()});
  } else if (code == kBoardArmies && r.size() == 4) {
    out.push_back({kBoardArmyBlock, ArmyBlock()});
  } else if (code == kBoardOpen && r.size() == 4) {
    // Only the code differs between the two lists; any other value in the request gets the player
    // list.
    out.push_back({BoardWord(r, 0) == kBoardRankingListOpen ? kBoardRankingList : kBoardPlayerList, PlayerList()});
  } else if (code == kBoardPick && r.size() == 4 && BoardWord(r, 0) != 0) {
    // Zero gets no answer; any other value gets the same battle.
    out.push_back({kBoardBattleList, BattleList()});
  }
  return out;
}

// Converted just as in the 4018 reply, so both hold the same bytes.
std::vector<std::string> BoardHouseTexts() { return {os::Big5(kRoadKeeperName)}; }

}  // namespace testpeer
