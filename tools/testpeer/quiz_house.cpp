// The sample road's wheel, PK list, quiz and change-response answers (see quiz_house.h).

#include "tools/testpeer/quiz_house.h"

#include <algorithm>

namespace testpeer {

namespace {

constexpr uint16_t kQuizWheel = 3277, kQuizFormRequest = 3266, kQuizPkList = 4199, kQuizTalkChoice = 3093;
constexpr uint16_t kQuizInvite = 3269, kQuizJoin = 3270, kQuizStatus = 3271, kQuizQuestion = 3272,
                   kQuizAnswer = 3273, kQuizRanking = 3274, kQuizPrize = 3275, kQuizPropertyList = 4022;
constexpr uint32_t kQuizStep = 2300, kResponseStep = 2301;
constexpr uint32_t kQuizPotion = 1010, kQuizSword = 1001;
// The prize set is 40 bytes of head and 16 prizes of 8 bytes, 168 in all.
constexpr std::size_t kWheelBytes = 40, kPrizeSetBytes = 168, kQuizFormRequestBytes = 18, kRankBytes = 54;
constexpr int kQuestions = 3;
constexpr uint32_t kQuestionIds[kQuestions] = {101, 102, 103};
constexpr uint8_t kRightAnswers[kQuestions] = {1, 2, 1};
constexpr int32_t kWheelTarget = 5;

void QuizPut(Bytes& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t QuizGet32(const Bytes& b, std::size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return v;
}
// Stops at field - 1 characters, so a longer name is cut and the last byte of the field stays
// zero. This relies on the block being zero-filled.
void QuizName(Bytes& b, std::size_t at, const std::string& name, std::size_t field) {
  for (std::size_t i = 0; i < name.size() && i + 1 < field; ++i) b[at + i] = static_cast<uint8_t>(name[i]);
}

// One layout serves both the player's own status and the rows of the final ranking. The name field
// covers bytes 8 to 40, right up to the score at 41.
Bytes RankEntry(const std::string& name, uint16_t score, uint32_t rank, uint8_t state) {
  Bytes e(kRankBytes, 0);
  QuizPut(e, 0, 1, 4);
  QuizName(e, 8, name, 33);
  QuizPut(e, 41, score, 2);
  QuizPut(e, 45, rank, 4);
  e[49] = state;
  return e;
}

// n counts from 1 and must lie within 1 to kQuestions, because n - 1 indexes the id table:
// Question(2) carries id 102.
Bytes Question(int n) {
  Bytes q(10, 0);
  q[0] = static_cast<uint8_t>(n);
  q[1] = 20;
  QuizPut(q, 2, kQuestionIds[n - 1], 4);
  QuizPut(q, 6, 1, 4);
  return q;
}

// The size must be at least 8 for the two leading words; whatever follows is zero until the caller
// fills it.
Bytes WheelReply(int32_t command, std::size_t size) {
  Bytes b(size, 0);
  QuizPut(b, 0, static_cast<uint32_t>(command), 4);
  QuizPut(b, 4, 1, 4);
  return b;
}

}  // namespace

Bytes PkListAnswer(const std::string& player) {
  static const char* const kOthers[] = {"Rook", "Vale", "Bram", "Iris", "Kest", "Lune", "Moss", "Nell", "Oren", "Pike", "Quin"};
  // The block always has room for 100 rows of 35 bytes, 3504 bytes in all; rows after the twelfth
  // stay zero.
  Bytes b(4 + 100 * 35, 0);
  for (std::size_t i = 0; i < 12; ++i) {
    const std::size_t at = 4 + i * 35;
    // The player takes row 3 and pushes the others down by one: row 2 is Bram, row 4 takes index
    // 3, Iris, and row 11 takes index 10, Quin.
    const std::string name = i == 3 ? player : kOthers[i < 3 ? i : i - 1];
    QuizPut(b, at + 4, static_cast<uint32_t>(100 - i), 2);  // first value: never 0 for a listed player
    QuizPut(b, at + 8, 1, 2);
    QuizPut(b, at + 10, 1, 2);
    b[at + 12] = static_cast<uint8_t>(1 + i % 3);
    QuizPut(b, at + 14, static_cast<uint32_t>(10 * i), 2);
    // The subtraction is signed, so the value falls from 5 through 0 at row 5 to -6 at row 11,
    // stored in two's complement.
    QuizPut(b, at + 16, static_cast<uint32_t>(static_cast<int32_t>(5 - static_cast<int32_t>(i))), 4);
    QuizName(b, at + 20, name, 15);
  }
  return b;
}

// The quiz runs on question_: 0 while idle, then the number of the question that awaits its
// answer. Joining sets it to 1, an accepted answer moves it on, and the answer to the last one
// returns it to 0. The wheel and the PK list keep no state, so their requests are answered at any
// time and in any order.
std::vector<QuizPush> QuizHouse::OnRequest(uint16_t code, const Bytes& request, const std::string& player) {
  std::vector<QuizPush> out;
  if (code == kQuizWheel && request.size() == kWheelBytes) {
    const uint32_t command = QuizGet32(request, 0);
    if (command == 2) {
      Bytes set = WheelReply(3, kPrizeSetBytes);
      for (std::size_t i = 0; i < 16; ++i) {
        // Prize i fills the 8 bytes from 40 + 8 * i: its number, the item, then four zero bytes.
        // The last one starts at 160 and ends the block exactly.
        QuizPut(set, 40 + 8 * i, static_cast<uint32_t>(i + 1), 2);
        QuizPut(set, 42 + 8 * i, i % 2 == 0 ? kQuizPotion : kQuizSword, 2);
      }
      out.push_back({kQuizWheel, std::move(set)});
    } else if (command == 4) {
      out.push_back({kQuizWheel, WheelReply(5, 8)});
    } else if (command == 6) {
      Bytes result = WheelReply(7, 20);
      QuizPut(result, 8, kQuizPotion, 4);
      QuizPut(result, 12, 3, 4);
      QuizPut(result, 16, kWheelTarget, 4);
      out.push_back({kQuizWheel, std::move(result)});
    }
  }
  if (code == kQuizFormRequest && request.size() == kQuizFormRequestBytes && (request[0] | request[1] << 8) == 1)
    out.push_back({kQuizPkList, PkListAnswer(player)});
  if (code == kQuizTalkChoice && request.size() >= 4) {
    const uint32_t step = QuizGet32(request, 0);
    // The invitation changes nothing, so it can be asked for again until the client joins; during
    // a quiz it is withheld.
    if (step == kQuizStep && question_ == 0) {
      Bytes invite(6, 0);
      invite[2] = kQuestions;
      QuizPut(invite, 4, 5, 2);
      out.push_back({kQuizInvite, std::move(invite)});
    } else if (step == kResponseStep) {
      Bytes list(4 + 12, 0);
      QuizPut(list, 0, 1, 4);
      QuizPut(list, 4, 88, 2);
      out.push_back({kQuizPropertyList, std::move(list)});
    }
  }
  // A second join during a quiz is ignored, so it cannot reset the score or the question.
  if (code == kQuizJoin && request.size() == 8 && question_ == 0) {
    question_ = 1;
    score_ = 0;
    out.push_back({kQuizStatus, RankEntry(player, 0, 0, 0)});
    out.push_back({kQuizQuestion, Question(1)});
  }
  // The answer must name the pending question. Once question 1 is answered question_ is 2, so a
  // repeated answer to 1 is dropped and earns nothing.
  if (code == kQuizAnswer && request.size() == 7 && question_ > 0 && request[4] == question_) {
    // This has to come before question_ changes, as it selects the right answer. Answers 1, 1, 1
    // score 10, 0 and 10, so 20 in the end.
    if (request[5] == kRightAnswers[question_ - 1]) score_ = static_cast<uint16_t>(score_ + 10);
    if (question_ < kQuestions) {
      ++question_;
      out.push_back({kQuizStatus, RankEntry(player, score_, 0, 0)});
      out.push_back({kQuizQuestion, Question(question_)});
    } else {
      // The house is idle again and a new join is accepted; score_ is kept for the last status
      // below and cleared by that join.
      question_ = 0;
      static const char* const kOthers[] = {"Rook", "Vale", "Bram", "Kest", "Lune", "Moss", "Nell", "Oren", "Pike"};
      Bytes ranking;
      for (uint32_t i = 0; i < 10; ++i) {
        // The scores in the ranking are fixed, from 40 down to 31, so the player's row shows 37
        // whatever was earned; the earned score travels in the status that follows.
        const Bytes e = RankEntry(i == 3 ? player : kOthers[i < 3 ? i : i - 1], static_cast<uint16_t>(40 - i), i + 1, 0);
        ranking.insert(ranking.end(), e.begin(), e.end());
      }
      out.push_back({kQuizRanking, std::move(ranking)});
      out.push_back({kQuizStatus, RankEntry(player, score_, 9, 255)});
      Bytes prize(9, 0);
      QuizPut(prize, 4, kQuizPotion, 4);
      prize[8] = 2;
      out.push_back({kQuizPrize, std::move(prize)});
    }
  }
  return out;
}

}  // namespace testpeer
