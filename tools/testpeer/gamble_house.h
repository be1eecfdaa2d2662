#pragma once
// The gambling house of the sample road (directive `gamble-house`): the server's side of the
// dice table and the fruit machine, deterministic so a scenario can rely on it.
//
// Replies to the windows' reply slots carry the serial of the window's requests.
// Dice: joining (3039) opens a betting phase of 600 frames (4042 {1, 600, 0}); each bet (3040)
// is counted and answered with the table's totals (4041). Ten seconds after the phase opened
// the betting closes (4042 {2, 120, 0}), two seconds later the dice are thrown (4042 {3, 0, 0}),
// two seconds after that the round's result follows (4043; round n shows n % 6 + 1 and
// (5n + 2) % 6 + 1, the win is what the player's bets on the outcome pay, and the player's money
// after the round, flagged as the new money), and one second later the next round opens with
// cleared bets.
// Fruit: a spin (3036) lands on the first lamp of the symbol with the largest bet and pays
// twice that bet (4038 {lamp, 1, win, 0}); a double-up (3037) wins on the left and loses on the
// right (4039); taking the win (3038) pays it out (4040).
// The player's money (the purse, which the server keeps for every house): each dice bet and
// each spin's bets are taken from it (never below 0), a dice win and a fruit payout added.
// The dealer (sample_road.h): a move request (3197) whose target lies within kRoadDealerReach
// cells of him brings him into view (4018, once a connection); talking with him (3090) starts
// his conversation (4089 at kRoadDealerTalk); the answer that asks for the house (3093 with
// kRoadGambleChoice) ends the talk (4090 {1, 0, 0}) and opens the house's entrance (4049
// {0, kRoadGambleHouse}).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct GamblePush {
  uint16_t code = 0;
  Bytes payload;
  uint32_t serial = 0;  // the window's request serial its reply slots wait for
};

class GambleHouse {
 public:
  using Clock = std::chrono::steady_clock;
  // What the house answers at once to a request (nothing for codes that are not its own).
  std::vector<GamblePush> OnRequest(uint16_t code, uint32_t serial, const Bytes& request, Clock::time_point now);
  // The dice table's timed pushes that came due by `now`.
  std::vector<GamblePush> Due(Clock::time_point now);
  // The player's money as the server keeps it (set before a request, read after it).
  void SetPurse(uint32_t money) { purse_ = money; }
  uint32_t Purse() const { return purse_; }
  // True while a timed push is still to come (a dice round is under way).
  bool Timed() const { return phase_ != Phase::kNone; }
  // The dice a round shows (1..6 each).
  static void RoundDice(uint32_t round, int32_t* die1, int32_t* die2);
  // What the bets pay on the outcome: big/small x1.5, a number x3, doubles x36, odd/even x2.
  static uint32_t Payout(const uint32_t bets[16], int32_t die1, int32_t die2);

 private:
  enum class Phase { kNone, kBetting, kClosed, kThrown, kResult };
  void OpenBetting(Clock::time_point now);
  std::vector<GamblePush> OnDealerRequest(uint16_t code, const Bytes& request);
  bool dealerShown_ = false;
  Phase phase_ = Phase::kNone;
  Clock::time_point phaseStart_{};
  uint32_t round_ = 0;
  uint32_t own_[16] = {};
  uint32_t table_[16] = {};
  uint32_t fruitWin_ = 0;
  uint32_t purse_ = 0;
  void Spend(uint32_t amount) { purse_ -= std::min(purse_, amount); }
  void Gain(uint32_t amount) { purse_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{purse_} + amount, 0xFFFFFFFFu)); }
  uint32_t diceSerial_ = 0;
};

}  // namespace testpeer
