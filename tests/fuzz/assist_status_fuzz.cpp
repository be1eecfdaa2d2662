// Reads arbitrary bytes as data\ai_status_item.txt and as team-channel lines. Every filled
// remedy is an item or a magic with a non-zero code, entries fill from the front, and a code
// word line without a world in view changes no setting; a banner keeps at most its bound of words.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "client/assistant/buffs.h"
#include "client/assistant/run_state.h"
#include "client/assistant/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Assist_ForgetStatusTable();
  Assist_ParseStatusText(text);
  const AssistStatusTable& table = Assist_StatusTable();
  auto check = [](const AssistStatusKind& kind) {
    bool empty = false;
    for (const AssistRemedy& e : kind.entries) {
      if (e.kind == 0) {
        if (e.code != 0) __builtin_trap();
        empty = true;
        continue;
      }
      if (empty || (e.kind != 1 && e.kind != 2) || e.code == 0) __builtin_trap();
    }
  };
  for (const AssistStatusKind& k : table.buffs) check(k);
  for (const AssistStatusKind& k : table.harms) check(k);
  Assist_Settings() = AssistSettings{};
  const std::string line(text.substr(0, text.find('\0')));
  Assist_OnPartyChat(2, "fuzz", line.c_str());
  static const AssistSettings kClean{};
  if (std::memcmp(&Assist_Settings(), &kClean, sizeof kClean) != 0) __builtin_trap();
  // The same bytes as a banner: its words are kept within their bound.
  Assist_WatchWords(line.c_str());
  if (Assist_Runtime().lastBannerWords.size() > kAssistBannerWordsMax) __builtin_trap();
  return 0;
}
