#pragma once
// The input sweep: ordinary input given to an open window through its event path, and what it
// did. With the window of a menu open, each edit box is clicked and digits are typed into it
// (the box must take them and nothing else may: not the chat input, not a second box), Esc is
// pressed, and the first row of each list takes a second-button press. What closed and
// what each box and the chat input hold is written down, and each outcome is judged against the
// window's own rule for the second button and Esc (the table in input_sweep.cpp).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sweep {

// One step of a sweep, played by the probe between frames.
struct Op {
  enum Kind { kClick, kRightClick, kType, kEsc, kBackspace, kFrames, kCheck, kPlan } kind = kFrames;
  std::int32_t x = 0, y = 0;       // kClick, kRightClick: screen point
  std::int32_t count = 0;          // kFrames: frames; kBackspace: presses
  std::string text;                // kType: the characters
  std::function<void()> check;     // kCheck: looks at the client and notes findings
  std::function<std::vector<Op>()> plan;  // kPlan: more steps, planned when this one's turn comes
};

// The steps for the window of `menu` as it stands now (none when it is not open).
std::vector<Op> Plan(std::int32_t menu);
// The sweep's transcript since the last call and the findings among it (one line each).
std::string TakeReport(std::vector<std::string>* findings);

}  // namespace sweep
