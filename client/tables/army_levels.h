#pragma once
// The army levels' point steps: the points an army needs to pass each level. Pure; any thread.

#include <cstdint>

// 100,000 for levels 0 and 1, then 300,000; 800,000; 1,800,000; 3,300,000; 5,300,000;
// 7,800,000; 10,800,000; 15,800,000 for levels 2..9; 0 from level 10 (and below 0).
std::uint32_t Tbl_GetArmyLevelPoints(std::int32_t level);
