/*
 * Formats the prize wheel and the quiz as text, in a fixed order: the wheel, the quiz state, the
 * quiz window. A missing wheel or quiz window gets a line saying so, while the quiz state is
 * printed in either case.
 */
#include "tools/ui_probe/probe_quiz.h"

#include <cstdio>

#include "client/forms/prize_wheel.h"
#include "client/forms/quiz.h"

namespace uiprobe {

std::string DescribeWheelAndQuiz() {
  std::string out;
  char line[256];
  WheelView w;
  if (Wheel_View(&w)) {
    std::snprintf(line, sizeof line, "wheel current %d target %d runup %d automatic %d option %d draw %d spin %d\n",
                  w.current, w.target, w.runUp, w.automatic, w.option, w.drawAvailable ? 1 : 0,
                  w.spinAvailable ? 1 : 0);
    out += line;
    out += "prizes";
    for (std::uint16_t code : w.prizeCodes) out += " " + std::to_string(code);
    out += "\n";
  } else {
    out += "no wheel\n";
  }
  const QuizState& q = Quiz_State();
  // Copied into 32-bit values first, so the arguments fit %u whatever the width of the fields.
  const std::uint32_t questionId = q.question.questionId, rank = q.own.rank;
  std::snprintf(line, sizeof line,
                "quiz joined %d question %d id %u seconds %d hints used %d %d score shown %u rank %u reported %u\n",
                q.joined, q.question.number, questionId, q.question.answerSeconds, q.own.hintA, q.own.hintB,
                q.shownScore, rank, q.reportedRank);
  out += line;
  QuizWindowView v;
  if (Quiz_WindowView(&v)) {
    out += "quiz window answers";
    // A hidden answer keeps its place and is marked, so the order stays readable: "3 1(hidden) 0
    // 2" has the second one hidden.
    for (int i = 0; i < 4; ++i) out += " " + std::to_string(v.filePlace[i]) + (v.shown[i] ? "" : "(hidden)");
    std::snprintf(line, sizeof line, " chosen %d hints %d ranking %d\n", v.chosen, v.hints, v.ranking ? 1 : 0);
    out += line;
  } else {
    out += "no quiz window\n";
  }
  return out;
}

}  // namespace uiprobe
