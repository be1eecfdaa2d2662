#pragma once
// The prize wheel and the quiz as the probe shows them: the wheel's highlight, target, run-up,
// automatic flag, option, which of draw and spin is available and its prizes; the quiz state
// (joined, question, hints, shown score and rank) and the quiz window's answer order.

#include <string>

namespace uiprobe {

std::string DescribeWheelAndQuiz();

}  // namespace uiprobe
