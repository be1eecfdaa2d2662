// Arbitrary bytes as a table text used with the bounded formatter, as a chat message wrapped
// into the ring, as a typed chat line, and as the payloads of the notices 4087 and 4209.
// Checks that every row stays terminated and never ends in the middle of a character.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/tables/game_state.h"
#include "client/world/chat_frame.h"
#include "client/tables/safe_format.h"
#include "engine/platform/errors.h"

namespace {

bool EndsWhole(const char* text, std::size_t size) {
  const std::size_t n = strnlen(text, size);
  if (n == size) return false;  // not terminated
  return Text_Big5Prefix(text, n) == n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  static const bool ready = [] {
    Plat_SuppressMessageBoxes(1);
    Tbl_LoadPlayersTable(nullptr);
    return true;
  }();
  (void)ready;
  ChatLineRing& r = Win_Chat_GetRing();
  r.wrapWidth = 2 + data[0] % 170;
  r.channel = static_cast<std::int32_t>(data[1] % 11) - 1;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t cut = rest.find('\0');
  const std::string format = rest.substr(0, cut);
  const std::string text = cut == std::string::npos ? "" : rest.substr(cut + 1);

  char out[64];
  const std::size_t n = Text_FormatSafe(out, sizeof out, format.c_str(), {text.c_str(), 12345, "x"});
  if (n >= sizeof out || !EndsWhole(out, sizeof out)) std::abort();

  Win_Chat_AddLine(static_cast<std::int32_t>(data[0]), text.c_str(), format.c_str(), data[1]);
  std::strncpy(r.input, format.c_str(), kChatInputBytes - 1);
  r.input[kChatInputBytes - 1] = '\0';
  Win_Chat_SendInput(nullptr, 1, 13);
  Msg_OnSystemFlagNotice(data, static_cast<int>(size), 0, nullptr);
  Msg_OnSystemTextNotice(data, static_cast<int>(size), 0, nullptr);

  if (r.count < 0 || r.count > kChatRows) std::abort();
  for (const ChatLine& line : r.lines)
    if (!EndsWhole(line.text, sizeof line.text) || strnlen(line.senderName, sizeof line.senderName) == sizeof line.senderName)
      std::abort();
  return 0;
}
