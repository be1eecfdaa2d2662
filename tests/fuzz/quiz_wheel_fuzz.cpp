// Reads arbitrary bytes as the quiz's question bank, as a prize-wheel reply, as a PK list and
// as a quiz ranking and prize: nothing may read past the bytes, a ranking keeps ten entries with
// their names ended, and every PK entry's name ends within its field.
#include <cstdint>
#include <cstring>
#include <string>

#include "client/forms/prize_wheel.h"
#include "client/forms/quiz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  QuizBank bank;
  Quiz_ReadQuestions(text.c_str(), bank);
  for (const auto& [no, q] : bank)
    if (no == 0) __builtin_trap();

  const int length = static_cast<int>(size);
  const WheelReply r = Wheel_Decode(data, length);
  if (r.valid && r.command == 7 && (r.target < 0 || r.target >= 16)) __builtin_trap();

  PkList_OnMessage(data, length, 0, nullptr);
  for (std::size_t i = 0; i <= kPkEntries; ++i)
    if (std::strlen(PkList_Entry(i).name) >= sizeof PkEntry{}.name) __builtin_trap();
  PkList_Clear();

  Quiz_ResetState();
  Quiz_OnRanking(data, length, 0, nullptr);
  for (std::size_t i = 0; i < kQuizRankEntries; ++i)
    if (std::memchr(Quiz_State().ranking[i].name, 0, sizeof Quiz_State().ranking[i].name) == nullptr) __builtin_trap();
  Quiz_OnPrize(data, length, 0, nullptr);
  Quiz_ResetState();
  return 0;
}
