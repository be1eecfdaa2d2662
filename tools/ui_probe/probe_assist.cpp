// The probe's assistant settings snapshot and profile diff (see probe_assist.h).

#include "tools/ui_probe/probe_assist.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/assistant/settings.h"
#include "engine/platform/os/text.h"
#include "tools/samplegame/sample_game.h"

namespace uiprobe {

namespace {
// Raw bytes of the settings record as last marked. It is empty until AssistMarkSettings runs, and
// AssistProfileDiff reads that size mismatch as "no snapshot".
std::vector<std::uint8_t> g_assistMark;
}  // namespace

// Copies the record byte for byte, so the offsets AssistProfileDiff prints are offsets in
// AssistSettings. Each call replaces the earlier snapshot.
void AssistMarkSettings() {
  const auto* p = reinterpret_cast<const std::uint8_t*>(&Assist_Settings());
  g_assistMark.assign(p, p + sizeof(AssistSettings));
}

std::string AssistProfileDiff(const std::string& utf8Name) {
  char path[160];
  std::snprintf(path, sizeof path, "Profile/%04d_%s.set", samplegame::kSampleServerId, os::Big5(utf8Name).c_str());
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string("no profile ") + path + "\n";
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (g_assistMark.size() != sizeof(AssistSettings)) return "no snapshot taken\n";
  std::string out = "profile " + std::string(path) + " " + std::to_string(file.size()) + " bytes\n";
  const std::size_t pwFrom = offsetof(AssistSettings, password);
  const std::size_t pwTo = offsetof(AssistSettings, reconnectLine);
  // Stops at the shorter of file and snapshot, so a difference in length shows only in the byte
  // count of the first line.
  for (std::size_t i = 0; i < file.size() && i < g_assistMark.size(); ++i) {
    // Half-open range: the first password byte is skipped, the first byte of reconnectLine is
    // compared again.
    if (i >= pwFrom && i < pwTo) continue;
    if (file[i] == g_assistMark[i]) continue;
    char line[64];
    std::snprintf(line, sizeof line, "  byte %zu: %02x -> %02x\n", i, g_assistMark[i], file[i]);
    out += line;
  }
  return out;
}

}  // namespace uiprobe
