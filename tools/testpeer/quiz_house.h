#pragma once
// The sample road's prize wheel, PK list, quiz and change-response answers (part of the road's
// answers, with `answerMoves`).
//
// The wheel (3277, 40 bytes {sub-command, value}): asking for a prize set ({2, option}) is answered
// with {3, 1} and sixteen prizes at 40 (potions and swords by turns, slot i holding i + 1); the
// spin ({4}) with {5, 1}; the end of the run-up ({6}) with the result {7, 1, potion, 3, slot 5}.
// The PK list's request (3266 kind 1) is answered with 4199: twelve players, the road's first
// character fourth.
//
// The village chief's first answer leads on to two more (npc talk 2300 and 2301, sample
// game's talk table): the first (3093 with step 2300) invites the player to a quiz of three
// questions (3269, a countdown of 5 seconds); joining (3270 {1, 1}) is answered with the own status
// (3271) and the first question (3272: 101 with 20 seconds, then 102 and 103, each after the
// answer to the one before); an answer (3273) earns 10 points when right (ANS of the sample bank:
// 1, 2, 1). After the third the house sends the ranking (3274, ten players, the player fourth), the
// last status (3271 with state 255) and the prize (3275: two potions). The second (step 2301)
// sends property 88 (4022), which opens the change-response form.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/testpeer/peer_codec.h"

namespace testpeer {

struct QuizPush {
  uint16_t code = 0;
  Bytes payload;
};

class QuizHouse {
 public:
  // `player`: the name of the character the ranking shows.
  std::vector<QuizPush> OnRequest(uint16_t code, const Bytes& request, const std::string& player);

 private:
  int question_ = 0;  // 0: no quiz running, else the question asked last (1..3)
  uint16_t score_ = 0;
};

// 4199 with the player at the fourth place (tests).
Bytes PkListAnswer(const std::string& player);

}  // namespace testpeer
