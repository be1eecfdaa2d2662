#pragma once
// The gambling windows as the probe shows them: the dice table's round, stake, bets, dice and
// news line; the fruit machine's state, bets, lamp, win and double-up.

#include <string>

namespace uiprobe {

// The open gambling windows as text ("no gambling window" when neither is open).
std::string DescribeGambleWindows();

}  // namespace uiprobe
