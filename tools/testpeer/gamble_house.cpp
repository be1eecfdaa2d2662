/*
 * Runs the dice table as a timed state machine and answers the fruit machine and the dealer
 * directly, with one purse behind both games. OnRequest reacts to what the player sends, while the
 * dice phases move on only when the caller polls Due, one step a call. Joining opens the betting;
 * Due then closes it, throws, scores and opens the next round until the player leaves. Time is
 * passed in, never read here, so a caller controls the clock.
 */
#include "tools/testpeer/gamble_house.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/platform/os/text.h"
#include "tools/testpeer/sample_road.h"
#include "tools/testpeer/world_presence.h"

namespace testpeer {
namespace {

constexpr uint16_t kLeave = 3059, kDiceJoin = 3039, kDiceBet = 3040, kFruitSpin = 3036, kFruitChoice = 3037, kFruitTake = 3038;
constexpr uint16_t kDicePhase = 4042, kDiceBets = 4041, kDiceRound = 4043;
constexpr uint16_t kFruitResult = 4038, kFruitDouble = 4039, kFruitPayout = 4040;
// Lamp k of the fruit machine's ring shows this symbol.
constexpr int32_t kRing[24] = {4, 6, 7, 3, 0, 5, 4, 6, 5, 8, 1, 7, 0, 6, 4, 2, 5, 4, 7, 0, 6, 9, 1, 5};

Bytes Words(std::initializer_list<int32_t> words) {
  Bytes b(words.size() * 4);
  size_t at = 0;
  for (int32_t w : words) {
    std::memcpy(b.data() + at, &w, 4);
    at += 4;
  }
  return b;
}

// The index counts 4-byte words, not bytes; a word beyond the end reads as 0.
int32_t Word(const Bytes& b, size_t index) {
  int32_t v = 0;
  if (b.size() >= (index + 1) * 4) std::memcpy(&v, b.data() + index * 4, 4);
  return v;
}

using Ms = std::chrono::milliseconds;

}  // namespace

void GambleHouse::RoundDice(uint32_t round, int32_t* die1, int32_t* die2) {
  *die1 = static_cast<int32_t>(round % 6) + 1;
  *die2 = static_cast<int32_t>((5 * round + 2) % 6) + 1;
}

// Slots 0 and 1 are big and small, 2 to 7 the numbers, 8 to 13 the doubles, 14 odd and 15 even. A
// sum of 7 pays neither big nor small, and a number pays once even if both dice show it. With dice
// 2 and 2, bets of 100 on slots 3 and 9 pay 300 + 3600. The sum is kept in 64 bits and capped at
// the end.
uint32_t GambleHouse::Payout(const uint32_t bets[16], int32_t die1, int32_t die2) {
  const int32_t sum = die1 + die2;
  uint64_t win = 0;
  if (sum >= 8) win += bets[0] * 3ull / 2;
  if (sum <= 6) win += bets[1] * 3ull / 2;
  for (int32_t n = 1; n <= 6; ++n) {
    if (die1 == n || die2 == n) win += bets[1 + n] * 3ull;
    if (die1 == n && die2 == n) win += bets[7 + n] * 36ull;
  }
  win += bets[sum % 2 != 0 ? 14 : 15] * 2ull;
  return static_cast<uint32_t>(std::min<uint64_t>(win, 0xFFFFFFFFu));
}

// Clears the bets so that the last round's cannot pay again; round_ and the purse carry on.
void GambleHouse::OpenBetting(Clock::time_point now) {
  phase_ = Phase::kBetting;
  phaseStart_ = now;
  std::fill(std::begin(own_), std::end(own_), 0u);
  std::fill(std::begin(table_), std::end(table_), 0u);
}

// The dealer at the house's door: he comes into view as the player heads for him, and his talk
// leads into the house.
std::vector<GamblePush> GambleHouse::OnDealerRequest(uint16_t code, const Bytes& r) {
  constexpr uint16_t kMoveRequest = 3197, kTalk = 3090, kTalkChoice = 3093;
  constexpr uint16_t kCharactersIn = 4018, kTalkStart = 4089, kTalkPage = 4090, kGambleEntrance = 4049;
  std::vector<GamblePush> out;
  if (code == kMoveRequest && r.size() == 56 && !dealerShown_) {
    // The count includes the start; the target is the last waypoint.
    int16_t count = 0;
    std::memcpy(&count, r.data() + 4, 2);
    // The bounds keep the read below inside the 56 bytes: a count of 6 puts the last waypoint at
    // 48 to 55, and a count below 2 would give a negative index.
    if (count < 2 || count > 6) return out;
    const size_t last = 16 + 8 * static_cast<size_t>(count - 2);
    const int32_t x = Word(r, last / 4), y = Word(r, last / 4 + 1);
    // Both positions are reduced to cells of 64 units and compared per axis, so the reach is a
    // square around the dealer.
    if (std::abs(x / 64 - kRoadDealerX / 64) > kRoadDealerReach || std::abs(y / 64 - kRoadDealerY / 64) > kRoadDealerReach)
      return out;
    // Set only once the target is near enough, so a distant move leaves him able to appear later.
    dealerShown_ = true;
    Bytes in(2, 0);  // one character
    in[0] = 1;
    const Bytes who = MakeWorldCharacter(kRoadDealerId, kRoadDealerX, kRoadDealerY, 1, 1, kRoadDealerBody, 0,
                                         os::Big5(kRoadDealerName));
    in.insert(in.end(), who.begin(), who.end());
    out.push_back({kCharactersIn, in});
  } else if (code == kTalk && r.size() == 4 && static_cast<uint32_t>(Word(r, 0)) == kRoadDealerId) {
    out.push_back({kTalkStart, Words({static_cast<int32_t>(kRoadDealerId), static_cast<int32_t>(kRoadDealerTalk)})});
  } else if (code == kTalkChoice && r.size() == 8 && static_cast<uint32_t>(Word(r, 0)) == kRoadGambleChoice) {
    out.push_back({kTalkPage, Words({1, 0, 0})});
    out.push_back({kGambleEntrance, Words({0, static_cast<int32_t>(kRoadGambleHouse)})});
  }
  return out;
}

std::vector<GamblePush> GambleHouse::OnRequest(uint16_t code, uint32_t serial, const Bytes& r, Clock::time_point now) {
  std::vector<GamblePush> out = OnDealerRequest(code, r);
  // Kept for the pushes of Due, which have no request of their own to take a serial from.
  if (code == kDiceJoin || code == kDiceBet) diceSerial_ = serial;
  switch (code) {
    case kDiceJoin:
      if (r.size() != 4) break;
      OpenBetting(now);
      out.push_back({kDicePhase, Words({1, 600, 0}), serial});
      break;
    case kDiceBet: {
      // A bet outside the betting phase costs nothing and gets no answer.
      if (r.size() != 12 || phase_ != Phase::kBetting) break;
      const int32_t position = Word(r, 1), amount = Word(r, 2);
      if (position < 0 || position > 15 || amount <= 0) break;
      Spend(static_cast<uint32_t>(amount));
      own_[position] += static_cast<uint32_t>(amount);
      table_[position] += static_cast<uint32_t>(amount);
      // The player's 16 totals come first, then the table's, 64 bytes each. The two match, as this
      // player's bets are the only ones counted.
      Bytes totals(128);
      std::memcpy(totals.data(), own_, 64);
      std::memcpy(totals.data() + 64, table_, 64);
      out.push_back({kDiceBets, totals, serial});
      break;
    }
    case kFruitSpin: {
      if (r.size() != 36) break;
      int32_t best = 0;
      // The strict comparison keeps the lowest symbol on a tie, and symbol 0 when there are no
      // bets.
      for (int32_t s = 1; s < 8; ++s)
        if (Word(r, 1 + s) > Word(r, 1 + best)) best = s;
      for (int32_t s = 0; s < 8; ++s) Spend(static_cast<uint32_t>(std::max(0, Word(r, 1 + s))));
      // Each of the symbols 0 to 7 is on the ring, so the search ends on a lamp: symbol 2 gives
      // lamp 15.
      int32_t lamp = 0;
      while (lamp < 24 && kRing[lamp] != best) ++lamp;
      // The win waits here, outside the purse, until it is taken; a double-up changes it and a new
      // spin replaces it.
      fruitWin_ = static_cast<uint32_t>(std::max(0, Word(r, 1 + best))) * 2;
      out.push_back({kFruitResult, Words({lamp, 1, static_cast<int32_t>(fruitWin_), 0}), serial});
      break;
    }
    case kFruitChoice: {
      if (r.size() != 8) break;
      const bool left = Word(r, 1) != 0;
      fruitWin_ = left ? fruitWin_ * 2 : 0;
      out.push_back({kFruitDouble, Words({1, static_cast<int32_t>(fruitWin_)}), serial});
      break;
    }
    case kLeave:
      // With no phase set, Due has nothing to send and Timed turns false; a second word other than
      // 0 leaves the dice running.
      if (r.size() == 8 && Word(r, 1) == 0) phase_ = Phase::kNone;
      break;
    case kFruitTake:
      if (r.size() != 4) break;
      Gain(fruitWin_);
      out.push_back({kFruitPayout, Words({static_cast<int32_t>(fruitWin_)})});
      // Cleared after the payout, so taking again pays 0.
      fruitWin_ = 0;
      break;
    default:
      break;
  }
  return out;
}

std::vector<GamblePush> GambleHouse::Due(Clock::time_point now) {
  std::vector<GamblePush> out;
  // Each step restarts the clock at the time of the poll, so a late poll delays the later phases
  // rather than skipping them.
  const auto since = now - phaseStart_;
  switch (phase_) {
    case Phase::kBetting:
      if (since >= Ms(10000)) {
        phase_ = Phase::kClosed;
        phaseStart_ = now;
        out.push_back({kDicePhase, Words({2, 120, 0}), diceSerial_});
      }
      break;
    case Phase::kClosed:
      if (since >= Ms(2000)) {
        phase_ = Phase::kThrown;
        phaseStart_ = now;
        out.push_back({kDicePhase, Words({3, 0, 0}), diceSerial_});
      }
      break;
    case Phase::kThrown:
      if (since >= Ms(2000)) {
        int32_t d1 = 0, d2 = 0;
        // Rounds count from 0 and joining again does not reset them: the first shows 1 and 3, the
        // second 2 and 2, and the pattern repeats after six.
        RoundDice(round_++, &d1, &d2);
        const uint32_t win = Payout(own_, d1, d2);
        // Added before the push is built, because the push carries the purse with the win
        // included.
        Gain(win);
        // The money flag set: the client's money becomes the server's figure.
        out.push_back({kDiceRound, Words({d1, d2, static_cast<int32_t>(win), 0, 1, static_cast<int32_t>(purse_)})});
        phase_ = Phase::kResult;
        phaseStart_ = now;
      }
      break;
    case Phase::kResult:
      if (since >= Ms(1000)) {
        OpenBetting(now);
        out.push_back({kDicePhase, Words({1, 600, 0}), diceSerial_});
      }
      break;
    case Phase::kNone:
      break;
  }
  return out;
}

}  // namespace testpeer
