// The quiz window and its ranking window in the client's real window under a private X server:
// the own status and question 101 open the quiz window at (10, 40) with the question's text and
// its four answers, and the ranking window beside it at (550, 70) lists the ten names of the
// ranking. The probe's screenshot and a capture of the X window are kept in the artefact folder.
// Skipped when Xvfb, libX11 or the TrueType font is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/test_env.h"

#include "tests/support/x11_session.h"  // last: it brings Xlib's macros
#include "tests/support/probe_window.h"

namespace {

using namespace qvtest::x11;

struct QuizBox {
  int left, top, right, bottom;
};
// The question's line, the first answer's text and the ranking window's name column.
constexpr QuizBox kQuestionLine{55, 120, 400, 136};
constexpr QuizBox kFirstAnswer{91, 187, 200, 203};
constexpr QuizBox kRankingNames{652, 128, 760, 370};

// The window's texts are dark on its lighter panel; the ranking's names are light on their rows.
bool QuizDark(const Rgb& c) { return std::max({c.r, c.g, c.b}) < 90; }
bool QuizBright(const Rgb& c) { return std::max({c.r, c.g, c.b}) > 130; }

template <class Test>
int QuizRows(const WindowShot& s, const QuizBox& b, Test test) {
  int rows = 0;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x)
      if (test(s.At(x, y))) {
        ++rows;
        break;
      }
  return rows;
}

TEST(QuizWindowX11, TheQuestionAnswersAndRankingShowInTheRealWindow) {
  qvtest::X11Session session;
  if (!session.StartOrSkip({.font = true, .program = "tools/ui_probe/ui_probe"})) return;
  const std::string ranking = "@" + (qvtest::SourceDir() / "tests/tools/ui_probe/quiz_ranking.hex").string();
  const std::string script =
      "nologin\nconnect\nscene 1 1\nown 1 512 448 1001\nframes 2\n"
      "feed 3271 0100000000000000416c70686100000000000000000000000000000000000000000000000000000000000000000000"
      "00000000000000\nframes 30\nfeed 3272 01146500000001000000\nframes 10\nfeed 3274 " +
      ranking + "\nframes 20\n";
  WindowShot shot;
  bool shown = false;
  if (!qvtest::RunProbeInWindow(
          session, script, "quiz_window.png", "quiz_window_x11.png",
          [](const WindowShot& s) {
            return s.w >= 1024 && s.h >= 768 && QuizRows(s, kQuestionLine, QuizDark) >= 8 &&
                   QuizRows(s, kFirstAnswer, QuizDark) >= 8 && QuizRows(s, kRankingNames, QuizBright) >= 40;
          },
          &shot, &shown))
    return;
  ASSERT_TRUE(shown) << "the quiz window never showed its question, answers and ranking";
}

}  // namespace
