#pragma once
// The ui_probe's scenario files: one command a line, words separated by blanks, "#" starts a
// comment, a word in double quotes may hold blanks (texts to type). What each command does is
// the probe's business (probe.h); this only reads the lines.

#include <string>
#include <vector>

namespace uiprobe {

struct Command {
  std::string name;
  std::vector<std::string> args;
  int line = 0;
};

// Parses a scenario; false with an error text ("line N: ...") for a line that cannot be read.
bool ParseScenario(const std::string& text, std::vector<Command>* out, std::string* error);

// Hex bytes written as pairs of digits, blanks allowed between them ("0a 0B ff", "0a0bff").
bool ParseHex(const std::string& text, std::vector<unsigned char>* out);

}  // namespace uiprobe
