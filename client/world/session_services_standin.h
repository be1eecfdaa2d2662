#pragma once
// Least stand-ins of world-scene services that the shell's problem reports, text tables and
// session call, until the world scene lands. The record of what they were asked lets tests see
// the calls; it goes away with the stand-ins.

#include <cstdint>
#include <string>
#include <vector>

struct GmCommandRecord {
  std::int32_t command;
  std::int32_t a, b, c, d;
  std::string text;
  bool isText;  // a GM text (command holds its kind)
};

std::vector<GmCommandRecord>& World_StandinGmLog();
