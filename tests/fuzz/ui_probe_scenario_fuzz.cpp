// The UI probe's scenario reader, hex payload reader and golden diff on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The fuzz build makes no tools: the reader's two sources (which need nothing else) are compiled
// into the target itself.
#include "tools/ui_probe/golden.cpp"
#include "tools/ui_probe/scenario.cpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<uiprobe::Command> commands;
  std::string error;
  uiprobe::ParseScenario(text, &commands, &error);
  std::vector<unsigned char> bytes;
  uiprobe::ParseHex(text, &bytes);
  // The diff compares every line with every line: transcripts are small.
  if (size <= 2048) {
    const std::size_t half = size / 2;
    uiprobe::DiffLines(text.substr(0, half), text.substr(half));
  }
  return 0;
}
