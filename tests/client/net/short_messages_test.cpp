// The registered handlers of fixed-length messages drop a message that is too short (or of
// another length where the length is exact) with one log line naming it, never silently.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/session.h"
#include "client/net/wrong_length.h"
#include "client/tables/game_state.h"

namespace {

// Looks up handlers in the registration table by message code and calls them directly, with
// zero-filled payloads and no connection. A sink collects what they log in g_shortLines, which is
// emptied before each case so that a case sees only its own lines. Each case must leave one line
// behind, naming the code and the length it was given.
std::vector<std::string> g_shortLines;
void RecordShortLine(const char* line) { g_shortLines.emplace_back(line); }

MessageHandler RegisteredHandler(std::int32_t code) {
  std::int32_t count = 0;
  const HandlerRow* rows = Net_GetHandlerRows(&count);
  for (std::int32_t i = 0; i < count; ++i)
    if (rows[i].code == code) return rows[i].handler;
  return nullptr;
}

TEST(ShortMessages, EachFixedLengthHandlerLogsTheMessageItDrops) {
  State_FreeAllForTest();
  Net_SetWrongLengthSink(&RecordShortLine);
  struct Case {
    std::int32_t code;
    int length;
    const char* line;
  } cases[] = {
      {4087, 7, "message 4087 dropped: 7 bytes, at least 8 expected"},
      {4209, 11, "message 4209 dropped: 11 bytes, at least 12 expected"},
      {4139, 90, "message 4139 dropped: 90 bytes, 91 expected"},
      {4205, 20, "message 4205 dropped: 20 bytes, "},
      {2037, 9, "message 2037 dropped: 9 bytes, 10 expected"},
      {2039, 5, "message 2039 dropped: 5 bytes, 6 expected"},
      {2171, 7, "message 2171 dropped: 7 bytes, at least 8 expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const MessageHandler handler = RegisteredHandler(c.code);
    ASSERT_NE(handler, nullptr);
    g_shortLines.clear();
    Net_ResetWrongLengthLog();
    // The buffer is two bytes longer than the length passed on, 92 for the 90 of code 4139, so the
    // handler has to judge by its length argument.
    std::vector<std::uint8_t> payload(static_cast<std::size_t>(c.length) + 2, 0);
    {
      // The header argument is null, so this scope is what tells which message is being handled.
      NetHandlingScope scope(c.code);
      handler(payload.data(), c.length, 0, nullptr);
    }
    ASSERT_EQ(g_shortLines.size(), 1u);
    // rfind from position 0 is a prefix match, so the 4205 row may stop after the comma.
    EXPECT_EQ(g_shortLines[0].rfind(c.line, 0), 0u) << g_shortLines[0];
  }
  Net_SetWrongLengthSink(nullptr);
  Net_ResetWrongLengthLog();
  State_FreeAllForTest();
}

}  // namespace
