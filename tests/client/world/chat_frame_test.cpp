// The chat frame: prefixes and channel tags, wrapping on character boundaries, the ring's drop
// of its oldest rows with the selection, the view kept at the bottom, the typed line's rules
// (throttle, whisper, emote, channel prefixes, chat room), the channel maps and cycling, the
// server notices, and texts from tables that are never formats.

#include "client/world/chat_frame.h"
#include "client/world/chat_requests.h"
#include "client/world/world_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/interaction_menu.h"
#include "client/menu/kit/query_bars.h"
#include "client/tables/client_flags.h"
#include "client/shell/name_table.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/chat_neighbours.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/os/text.h"
#include "engine/platform/os/time.h"
#include "client/windows/character/chat_rooms.h"
#include "tests/client/world/chat_support.h"

// Own test program: the neighbours the typed line goes to are recorded here, replacing their
// real definitions for this file's cases only; the requests are read back from their payloads.
namespace {
// One 3043 request as RecordRequest read it back. The channel is the request's bit, not the
// frame's channel number: channel 2 appears here as 0x4.
struct ChatSent {
  std::uint32_t channel;
  std::string text, target;
};
// The send hook and the replaced query bar are plain functions without access to the fixture, so
// they record into these globals. SetUp empties them, or one test would see another's requests.
std::vector<ChatSent> g_chatSent;
std::vector<std::int32_t> g_emotes;
std::vector<std::string> g_queryBars;
// The chat room's messages as their first text lines.
std::vector<std::string> RoomFirstLines() {
  std::vector<std::string> out;
  // Room rows count from 1, unlike the frame's rows, which start at 0. Taking row 1 alone gives
  // one entry for each message however far it wraps; rows with sender 0 are left out.
  for (const ChatRoomLine& l : Win_ChatRoom_State().lines)
    if (l.lineIndex == 1 && l.sender != 0) out.emplace_back(l.text);
  return out;
}
// The requests the typed line sends, read back from their payloads: 3043 (channel, text,
// target) and 3114 (emote number).
std::int32_t RecordRequest(int code, const void* payload, int length, int) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  // Code and exact size must both match. A request of the wrong size is not recorded and shows up
  // in a test as a missing entry.
  if (code == chatwire::kChannelMsg && length == static_cast<int>(sizeof(MsgChannelMsg))) {
    MsgChannelMsg m;
    std::memcpy(&m, p, sizeof m);
    // The lengths are bounded by the fields, so a text that fills its field without an end is not
    // read beyond it.
    g_chatSent.push_back({m.channel, std::string(m.text, strnlen(m.text, sizeof m.text)),
                      std::string(m.target, strnlen(m.target, sizeof m.target))});
  } else if (code == chatwire::kEmote && length == 4) {
    // The number is put together from little-endian bytes: 35, 0, 0, 0 gives 35.
    g_emotes.push_back(static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24));
  }
  // Success is reported for every code, recorded or not, so the sending code carries on as if the
  // request had left.
  return 1;
}
}  // namespace

// It stands outside the unnamed namespace because it needs external linkage to take the real
// function's place. It keeps the text, never runs the callback and returns no window.
SceneObject* Dlg_ShowQueryBar(std::int32_t, const char* text, void*, QueryBarCallback, std::int32_t) {
  g_queryBars.push_back(text);
  return nullptr;
}

namespace {

using chattest::Messages;
using chattest::Texts;

constexpr std::int32_t kOwnId = 4242;

class ChatFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    Tbl_LoadPlayersTable(nullptr);
    State_ResetGameState(0);
    GameState* gs = State_GetGameState();
    // Zeroing the whole state also empties the friends block, so no sender is blocked unless a
    // test writes an entry.
    std::memset(gs, 0, sizeof *gs);
    gs->own.head.id = kOwnId;
    std::strcpy(gs->own.head.name, "Me");
    Win_Chat_Reset();
    Win_Chat_InitChannels();
    ChatLineRing& r = Win_Chat_GetRing();
    // Win_Chat_Reset leaves the channel at -1, on which nothing is sent, so a current channel is
    // chosen after it. The wrap width and history index survive a reset and have to be set by
    // hand.
    r.channel = 0;
    r.wrapWidth = 54;
    r.historyIndex = -1;
    r.channelFilter = 0;
    g_chatSent.clear();
    g_emotes.clear();
    Msg_ResetChatRequests();
    // The points cover exactly one shout, enough for the channel 8 case among the typed lines.
    World_SetShoutPoints(kShoutCost);
    Msg_SetRequestSendHook(&RecordRequest);
    Menu_ClearChatPartners();
    Win_ChatRoom_Reset();
    g_queryBars.clear();
    Win_ChatRoom_State().joined = 0;
    // A fresh throttle window for every test.
    tick_ += 10000;
    os::headless::SetTick(tick_);
    ClientStateFlags = 0;
    State_SetServerFlags(0);
  }
  // Puts a line into the input and presses Enter (event 1, key 13). The result is taken before the
  // clock moves on 3000 ticks, so a test can call this any number of times without meeting the
  // throttle.
  static std::int32_t Send(const char* input) {
    std::strncpy(Win_Chat_GetRing().input, input, kChatInputBytes - 1);
    const std::int32_t r = Win_Chat_SendInput(nullptr, 1, 13);
    os::headless::SetTick(tick_ += 3000);  // past the throttle
    return r;
  }
  // Static, so the clock keeps rising from test to test and never goes back to a time that an
  // earlier test has used.
  static inline std::uint32_t tick_ = 1;
};

TEST_F(ChatFrame, MessagesArePrefixedByChannelAndSender) {
  chattest::TextTable texts({{39, "All"}, {35, "Team"}, {21146, "Shout"}, {20064, "Room"}});
  ASSERT_TRUE(texts.ok());
  const struct {
    const char* name;
    // Win_Chat_AddLine is given no channel, so the tag is found through the colour alone.
    std::int32_t colour;
    const char* expected;
    // The prefix runs up to and including the colon: "(All)" is 5 bytes, "Bob" 3 and ":" 1,
    // together 9.
    std::size_t prefix;
  } cases[] = {
      {"", 0xF6D3, "hello", 0},                 // system line: no tag
      {"Bob", 0xFFFF, "(All)Bob:hello", 9},      // channel 0
      {"Bob", 0x7CFF, "(Team)Bob:hello", 10},    // channel 1
      {"Bob", 5, "(Room)Bob:hello", 10},         // channel 5's palette colour
      {"Bob", 0x1234, "(Shout)Bob:hello", 11},   // no channel matches: channel 8's tag
  };
  for (const auto& c : cases) {
    // A reset also clears the channels' colours. Without the InitChannels after it no colour would
    // find its channel and the tags would come out wrong.
    Win_Chat_Reset();
    Win_Chat_InitChannels();
    Win_Chat_AddLine(c.name[0] ? 77 : 0, c.name, "hello", c.colour);
    const ChatLine& row = Win_Chat_GetRing().lines[0];
    EXPECT_STREQ(row.text, c.expected) << c.expected;
    EXPECT_EQ(row.prefixLength, c.prefix) << c.expected;
    EXPECT_STREQ(row.senderName, c.name);
  }
  // The next-sender tag goes between the channel tag and the name, once.
  Win_Chat_Reset();
  Win_Chat_InitChannels();
  Win_Chat_SetNextSender("GM");
  Win_Chat_AddLine(77, "Bob", "x", 0xFFFF);
  Win_Chat_AddLine(77, "Bob", "y", 0xFFFF);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"(All)[GM]Bob:x", "(All)Bob:y"}));
}

TEST_F(ChatFrame, LongMessagesWrapOnCharacterBoundaries) {
  ChatLineRing& r = Win_Chat_GetRing();
  r.wrapWidth = 10;
  // These are 6 bytes, and the width counts bytes. After nine digits a character would end at byte
  // 11 of 10, so the row closes at 9. Twice the text is 12 bytes: five whole characters fill the
  // first row and one is left for the second.
  const std::string big5 = os::Big5("中文字");  // three double-byte characters
  const struct {
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"", {""}},                                             // an empty line still takes a row
      {"0123456789", {"0123456789"}},
      {"0123456789A", {"0123456789", "A"}},
      {"012345678" + big5, {"012345678", big5.substr(0, 6)}},  // the character moves to the next row
      {big5 + big5, {big5 + big5.substr(0, 4), big5.substr(4)}},
  };
  for (const auto& c : cases) {
    Win_Chat_Reset();
    r.wrapWidth = 10;
    Win_Chat_AddLine(0, "", c.text.c_str(), 0xF6D3);
    ASSERT_EQ(r.count, static_cast<std::int32_t>(c.rows.size())) << c.text;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      const ChatLine& line = r.lines[i];
      EXPECT_EQ(line.text, c.rows[i]) << c.text;
      // Each row knows its own place and that of the last row, both from 0. A message of two rows
      // holds 0 of 1 and 1 of 1.
      EXPECT_EQ(line.lineIndex, i);
      EXPECT_EQ(line.lastLineIndex, c.rows.size() - 1);
    }
  }
  // Every row of a message with a sender carries its name, colour and id; only the first its prefix.
  Win_Chat_Reset();
  Win_Chat_InitChannels();
  r.wrapWidth = 10;
  Win_Chat_AddLine(9, "Bob", "a long line of chat", 0xFFFF);
  // Without a second row the loop would pass and never look at a continuation row.
  ASSERT_GT(r.count, 1);
  for (std::int32_t i = 0; i < r.count; ++i) {
    EXPECT_STREQ(r.lines[static_cast<std::size_t>(i)].senderName, "Bob");
    EXPECT_EQ(r.lines[static_cast<std::size_t>(i)].senderId, 9);
    EXPECT_EQ(r.lines[static_cast<std::size_t>(i)].colour, 0xFFFF);
    EXPECT_EQ(r.lines[static_cast<std::size_t>(i)].prefixLength, i == 0 ? 6 : 0);  // "()Bob:" without texts
  }
}

TEST_F(ChatFrame, FullRingDropsTheOldestRowsAndTheSelectionWithThem) {
  ChatLineRing& r = Win_Chat_GetRing();
  const struct {
    const char* name;
    std::int32_t selFirst, selLast;  // selection before the 101st row
    std::int32_t expectFirst, expectLast;
  } cases[] = {
      {"selection of the oldest row only disappears", 0, 0, -1, -1},
      {"selection starting at the oldest row shrinks", 0, 2, 1, 2},
      {"selection elsewhere stays", 5, 6, 5, 6},
  };
  for (const auto& c : cases) {
    Win_Chat_Reset();
    // This fills the ring exactly: slot 0 holds the oldest row and the last slot the newest.
    for (int i = 0; i < kChatRows; ++i) Win_Chat_ShowSystemMessage(std::to_string(i).c_str());
    ASSERT_EQ(r.count, kChatRows);
    // The selection is held as slot numbers, not as positions counted from the oldest row. That is
    // why 5 to 6 needs no change when the ring turns.
    r.selectionFirst = c.selFirst;
    r.selectionLast = c.selLast;
    // The new row overwrites slot 0, so newest becomes 0, oldest moves to 1 and the count stays. A
    // selection of 0 to 2 has to become 1 to 2, or it would cover the new text.
    Win_Chat_ShowSystemMessage("new");
    EXPECT_EQ(r.count, kChatRows) << c.name;
    EXPECT_EQ(r.oldest, 1) << c.name;
    EXPECT_EQ(r.newest, 0) << c.name;
    EXPECT_STREQ(r.lines[0].text, "new") << c.name;
    EXPECT_EQ(r.selectionFirst, c.expectFirst) << c.name;
    EXPECT_EQ(r.selectionLast, c.expectLast) << c.name;
  }
}

TEST_F(ChatFrame, ViewAtTheBottomFollowsNewRowsAndAScrolledViewStays) {
  ChatLineRing& r = Win_Chat_GetRing();
  for (int i = 0; i < 10; ++i) Win_Chat_ShowSystemMessage("x");
  EXPECT_EQ(r.scroll, 3);  // count 10 - 7
  // Position 1 lies above the bottom, so the eleventh row must not move it. A view that followed
  // would now be at 4.
  r.scroll = 1;
  Win_Chat_ShowSystemMessage("y");
  EXPECT_EQ(r.scroll, 1);
}

TEST_F(ChatFrame, BlockedSendersAreDropped) {
  GameState* gs = State_GetGameState();
  // The id goes into the fourth of the 19-byte entries, so the search has to pass three empty ones
  // before it finds it.
  StoreLe32(gs->friends + 1520 + 3 * 19, 555);
  EXPECT_EQ(Win_Chat_IsBlockedSender(555), 1);
  // The empty entries hold id 0, which is also the sender of system lines. Zero therefore has to
  // be ruled out, or every system line would count as blocked.
  EXPECT_EQ(Win_Chat_IsBlockedSender(0), 0);
  EXPECT_EQ(Win_Chat_IsBlockedSender(kOwnId), 0);
  EXPECT_EQ(Win_Chat_IsBlockedSender(556), 0);
  // The result is nonzero although no row was added, so a caller cannot tell a dropped line from a
  // shown one by it.
  EXPECT_NE(Win_Chat_AddLine(555, "Pest", "spam", 0xFFFF), 0);
  EXPECT_EQ(Win_Chat_GetRing().count, 0);
}

TEST_F(ChatFrame, TypedLinesGoToTheirChannel) {
  const struct {
    const char* input;
    std::int32_t channel;  // current channel
    std::int32_t joined;
    std::uint32_t bit;     // 0: nothing sent by 3043
    const char* text;
  } cases[] = {
      {"hello", 0, 0, 0x1, "hello"},
      {"#x", 0, 0, 0x2, "x"},
      {"@team", 0, 0, 0x4, "team"},
      {"$army", 0, 0, 0x10, "army"},
      {"&room", 0, 0, 0x8, "room"},        // outside a chat room: channel 5 through 3043
      {"&room", 0, 1, 0, nullptr},         // in a chat room: 3044 instead
      {"#", 2, 0, 0x4, "#"},               // a prefix alone is the text on the current channel
      {"!0", 0, 0, 0x1, "!0"},
      {"!36", 1, 0, 0x2, "!36"},
      {"!", 0, 0, 0x1, "!"},
      {"hi", 7, 0, 0x20, "hi"},
      {"hi", 8, 0, 0x40, "hi"},
      {"hi", -1, 0, 0, nullptr},           // no channel yet: nothing sent
  };
  for (const auto& c : cases) {
    g_chatSent.clear();
    Win_ChatRoom_Reset();
    Win_ChatRoom_State().joined = c.joined;
    Win_Chat_GetRing().channel = c.channel;
    // The result is 1 even in the cases where no 3043 goes out, so it means that the line was
    // dealt with, not that it was sent.
    EXPECT_EQ(Send(c.input), 1) << c.input;
    if (c.text == nullptr) {
      EXPECT_TRUE(g_chatSent.empty()) << c.input;
      continue;
    }
    ASSERT_EQ(g_chatSent.size(), 1u) << c.input;
    EXPECT_EQ(g_chatSent[0].channel, c.bit) << c.input;
    EXPECT_EQ(g_chatSent[0].text, c.text) << c.input;
    EXPECT_EQ(g_chatSent[0].target, "") << c.input;
  }
  // The cases "!0", "!36" and "!" went out as ordinary text, so none of them may have left an
  // emote. Emote numbers run from 1 to 35.
  EXPECT_EQ(g_emotes, std::vector<std::int32_t>{});
  Send("!35");
  // The number ends at the blank and the rest is not sent, though the history keeps the line as
  // typed.
  Send("!1 wave");
  EXPECT_EQ(g_emotes, (std::vector<std::int32_t>{35, 1}));
  // Every sent line lands at the front of the input history and the input is emptied.
  EXPECT_STREQ(State_GetRecentName(0), "!1 wave");
  EXPECT_EQ(Win_Chat_GetRing().input[0], '\0');
  EXPECT_EQ(Win_Chat_GetRing().historyIndex, -1);
}

TEST_F(ChatFrame, WhispersNeedANameOfOneToFourteenBytes) {
  const struct {
    const char* input;
    const char* target;  // null: nothing sent
    const char* text;
    // A whisper that was sent leaves only the quote, the name and the blank in the history. One
    // that was refused is kept whole.
    const char* history;
  } cases[] = {
      {"\"Bob hi there", "Bob", "hi there", "\"Bob "},
      {"\"Bob", nullptr, nullptr, "\"Bob"},                 // no blank
      {"\" hi", nullptr, nullptr, "\" hi"},                 // empty name
      {"\"ABCDEFGHIJKLMNO hi", nullptr, nullptr, "\"ABCDEFGHIJKLMNO hi"},  // 15 bytes
      {"\"ABCDEFGHIJKLMN hi", "ABCDEFGHIJKLMN", "hi", "\"ABCDEFGHIJKLMN "},
  };
  for (const auto& c : cases) {
    g_chatSent.clear();
    // The partner list is emptied for each case, so the count of 1 further down can only come from
    // this whisper.
    Menu_ClearChatPartners();
    // A refused whisper still returns 1, so the request log has to show whether it went out.
    EXPECT_EQ(Send(c.input), 1) << c.input;
    EXPECT_STREQ(State_GetRecentName(0), c.history) << c.input;
    if (c.target == nullptr) {
      EXPECT_TRUE(g_chatSent.empty()) << c.input;
      continue;
    }
    ASSERT_EQ(g_chatSent.size(), 1u) << c.input;
    EXPECT_EQ(g_chatSent[0].channel, kChatWhisperBit);
    EXPECT_EQ(g_chatSent[0].target, c.target);
    EXPECT_EQ(g_chatSent[0].text, c.text);
    // The whisper's target became the one recent chat partner.
    ASSERT_EQ(Menu_GetChatPartners().count, 1) << c.input;
    EXPECT_STREQ(Menu_GetChatPartners().entries[0].name, c.target);
  }
}

TEST_F(ChatFrame, ThrottleAllowsThreeLinesInThreeSeconds) {
  chattest::TextTable texts({{20213, "Too fast"}});
  ASSERT_TRUE(texts.ok());
  // Unlike Send, this leaves the clock alone, so the first four lines fall on the same tick.
  auto sendNow = [](const char* s) {
    std::strcpy(Win_Chat_GetRing().input, s);
    return Win_Chat_SendInput(nullptr, 1, 13);
  };
  EXPECT_EQ(sendNow("1"), 1);
  EXPECT_EQ(sendNow("2"), 1);
  EXPECT_EQ(sendNow("3"), 1);
  EXPECT_EQ(sendNow("4"), 0);
  EXPECT_EQ(g_chatSent.size(), 3u);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Too fast"});
  // The refused line is emptied from the input as well, so it is not there for a second try.
  EXPECT_EQ(Win_Chat_GetRing().input[0], '\0');
  // At 2999 ticks after the first three lines the window is still closed, and one tick later it
  // opens. The refusals of "4" and "5" do not extend it, otherwise "6" would fail too.
  os::headless::SetTick(tick_ += 2999);
  EXPECT_EQ(sendNow("5"), 0);
  os::headless::SetTick(tick_ += 1);
  EXPECT_EQ(sendNow("6"), 1);
}

TEST_F(ChatFrame, KeysOtherThanEnterAndEmptyLinesSendNothing) {
  std::strcpy(Win_Chat_GetRing().input, "typed");
  // Event 2 is not handled and gives 0. Event 1 with an ordinary key gives 1, but leaves the text
  // in place and sends nothing.
  EXPECT_EQ(Win_Chat_SendInput(nullptr, 2, 13), 0);
  EXPECT_EQ(Win_Chat_SendInput(nullptr, 1, 'a'), 1);
  EXPECT_STREQ(Win_Chat_GetRing().input, "typed");
  // Key 141 sends the line just as 13 does.
  EXPECT_EQ(Win_Chat_SendInput(nullptr, 1, 141), 1);
  ASSERT_EQ(g_chatSent.size(), 1u);
  Win_Chat_GetRing().input[0] = '\0';
  // Enter on an empty input returns 0, unlike the refused whispers, which return 1.
  EXPECT_EQ(Win_Chat_SendInput(nullptr, 1, 13), 0);
  EXPECT_EQ(g_chatSent.size(), 1u);
}

TEST_F(ChatFrame, ChatRoomLinesGoOutAs3044AndAreEchoed) {
  GameState* gs = State_GetGameState();
  gs->own.job = 3;
  gs->own.sex = 1;
  gs->own.head.faceId = 0x01020304;
  const MsgChat m = Win_Chat_BuildChatRoomLine("room talk");
  // The unary plus turns the wire field into a plain integer before EXPECT_EQ takes it by
  // reference.
  EXPECT_EQ(+m.ownId, kOwnId);
  EXPECT_EQ(m.job, 3);
  EXPECT_EQ(m.sex, 1);
  EXPECT_EQ(+m.faceId, 0x01020304);
  EXPECT_STREQ(m.name, "Me");
  EXPECT_EQ(+m.textLength, 9);
  EXPECT_EQ(+m.zero, 0);
  EXPECT_STREQ(m.text, "room talk");
  // A text longer than the field is cut on a character boundary.
  const std::string big5 = os::Big5("長");
  // The two-byte character begins at byte 199, the place of the terminator, so it is dropped whole
  // and the length stays 199.
  std::string longText(199, 'a');
  longText += big5;
  const MsgChat cut = Win_Chat_BuildChatRoomLine(longText.c_str());
  EXPECT_EQ(+cut.textLength, 199);
  EXPECT_EQ(cut.text[199], '\0');

  Win_ChatRoom_State().joined = 1;
  Send("&room talk");
  // The hook keeps 3043 and 3114 only, so the room's line is checked through its two local
  // effects: a message in the room and an echo in the frame, in channel 5's colour.
  EXPECT_TRUE(g_chatSent.empty());
  EXPECT_EQ(RoomFirstLines(), std::vector<std::string>{"room talk"});
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].colour, 5);
  EXPECT_EQ(Messages()[0].sender, "Me");
  // Chat option 0x8 keeps the echo out of the frame.
  gs->own.chatOptions = 0x8;
  Send("&again");
  // The count is still that of the first line, so the second one added no row.
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(ChatFrame, DirtyWordsAreRefused) {
  chattest::TextTable texts({{20646, "Mind your words"}},
                            {{"DATA\\NAME_DIRTY.TXT", "[dirty_name]\r\nitem = badword\r\n"}});
  ASSERT_TRUE(texts.ok());
  // The list is read through the text table set up above, so the table has to exist first.
  Text_LoadDirtyNames();
  // If the list had not loaded, the refusals below would fail for a reason that has nothing to do
  // with the chat line.
  ASSERT_EQ(Text_ContainsDirtyWord("a badword"), 1);
  EXPECT_EQ(Send("#a badword"), 0);
  // The words are checked in a whisper as well as in a channel line; each refusal returns 0 and
  // shows the warning once.
  EXPECT_EQ(Send("\"Bob a badword"), 0);
  EXPECT_EQ(Send("#clean"), 1);
  // The word list is process-wide and would otherwise stay in force for the tests that follow.
  Text_ResetDirtyNamesForTests();
  ASSERT_EQ(g_chatSent.size(), 1u);
  EXPECT_EQ(g_chatSent[0].text, "clean");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Mind your words", "Mind your words"}));
  EXPECT_EQ(Win_Chat_GetRing().input[0], '\0');
}

TEST_F(ChatFrame, ChannelMapsAndCycle) {
  const struct {
    std::int32_t channel;
    std::uint32_t bit;
  } bits[] = {{0, 0x1}, {1, 0x2}, {2, 0x4}, {3, 0x10}, {4, 0x10000}, {5, 0x8},
              {6, 0x80000000u}, {7, 0x20}, {8, 0x40}, {9, 0}, {-1, 0}};
  // The bits do not follow the channel numbers: channel 3 has 0x10 while 5 has 0x8, so a shift by
  // the number would be wrong. Numbers outside 0 to 8 give 0, a bit that matches nothing.
  for (const auto& b : bits) EXPECT_EQ(Win_Chat_ChannelFilterBit(b.channel), b.bit) << b.channel;
  EXPECT_EQ(Win_Chat_ColourOfChannelBit(0x8), 5);
  EXPECT_EQ(Win_Chat_ColourOfChannelBit(0x20000), 0xF986);
  EXPECT_EQ(Win_Chat_ColourOfChannelBit(0x80000000u), 0xF6D3);
  EXPECT_EQ(Win_Chat_ColourOfChannelBit(0x40), 0xFFFF);
  // The two maps are not inverses. Both 0xF986 and 0xFD1F lead to channel 4, and a colour that no
  // channel has gives 8.
  EXPECT_EQ(Win_Chat_ChannelOfColour(7), 3);
  EXPECT_EQ(Win_Chat_ChannelOfColour(0xFC63), 7);
  EXPECT_EQ(Win_Chat_ChannelOfColour(0xF986), 4);
  EXPECT_EQ(Win_Chat_ChannelOfColour(0xFD1F), 4);
  EXPECT_EQ(Win_Chat_ChannelOfColour(0x1111), 8);

  chattest::TextTable texts({{20212, "Now on %s"}, {57, "All"}, {55, "Team"}, {21147, "Shout"}, {21148, "costs %d"}});
  ASSERT_TRUE(texts.ok());
  ChatLineRing& r = Win_Chat_GetRing();
  // Starting from channel 0 the cycle passes over 4, 6 and 7 and returns to 0 after 8.
  const std::int32_t order[] = {1, 2, 3, 5, 8, 0};
  for (std::int32_t next : order) {
    Win_Chat_CycleChannel();
    EXPECT_EQ(r.channel, next);
  }
  // Channel 7 is not part of the cycle and leads back to its start, while channel 4 is not left by
  // cycling at all.
  r.channel = 7;
  Win_Chat_CycleChannel();
  EXPECT_EQ(r.channel, 0);
  r.channel = 4;
  Win_Chat_CycleChannel();
  EXPECT_EQ(r.channel, 4);
  const auto lines = Texts();
  // Each step adds one row, even for a channel whose name has no text here, so row 4 belongs to
  // the fifth step, channel 8. That row alone gets the cost added in brackets.
  EXPECT_EQ(lines[0], "Now on Team");
  EXPECT_EQ(lines[4], "Now on Shout(costs 100)");
  EXPECT_EQ(lines[5], "Now on All");
}

TEST_F(ChatFrame, ResetEmptiesTheRingButKeepsWidthsAndHistory) {
  ChatLineRing& r = Win_Chat_GetRing();
  Win_Chat_ShowSystemMessage("x");
  // These values differ from what a reset would write, so the checks below can tell a kept field
  // from a cleared one.
  r.historyIndex = 3;
  r.wrapWidth = 86;
  r.selectionFirst = r.selectionLast = 0;
  std::strcpy(r.input, "draft");
  Win_Chat_Reset();
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(r.oldest, -1);
  // With no rows both ends of the ring are -1, since slot 0 would name a real row.
  EXPECT_EQ(r.newest, -1);
  EXPECT_EQ(r.selectionFirst, -1);
  EXPECT_EQ(r.channel, -1);
  EXPECT_EQ(r.nameRowFlag, 1);
  EXPECT_EQ(r.input[0], '\0');
  EXPECT_EQ(r.channels[0].colour, 0);
  EXPECT_EQ(r.historyIndex, 3);
  EXPECT_EQ(r.wrapWidth, 86);
}

TEST_F(ChatFrame, SystemEntryPointsAndColours) {
  chattest::TextTable texts({{900, "Item %s of %s"}, {901, "sword"}, {902, "Bob"}, {903, "Hello %s %n %d"}});
  ASSERT_TRUE(texts.ok());
  Win_Chat_ShowSystemMessageId(901);
  // The numbers after the format are text ids, so 901 and 902 become "sword" and "Bob". The 0 ends
  // the list and 999 is never looked up.
  Win_Chat_ShowSystemMessageFmt("Item %s of %s", 901, 902, 0, 999);
  // The list ends after one text, so the second %s has nothing to take and stays in the row as
  // written.
  Win_Chat_ShowSystemMessageFmt("Item %s of %s", 901, 0, 902, 0);  // the first 0 ends the list
  // The table's text is not used as a printf format: its first %s is replaced, while %n and %d are
  // shown as plain characters. The first argument is a channel bit, and 0x2 gives the colour
  // 0x7CFF.
  Win_Chat_AddFormattedLine(0x2, 0, nullptr, 903, "you");
  Win_Chat_AddFormattedLine(0x2, 0, nullptr, 904, "missing");        // no text: nothing
  Win_Chat_ShowColouredMessage("k2", 2);
  Win_Chat_ShowColouredMessage("k5", 5);                               // unknown kind: nothing
  const auto m = Messages();
  // Seven calls leave five rows, as the id without a text and the unknown kind add none.
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].text, "sword");
  EXPECT_EQ(m[1].text, "Item sword of Bob");
  EXPECT_EQ(m[2].text, "Item sword of %s");
  EXPECT_EQ(m[3].text, "Hello you %n %d");
  EXPECT_EQ(m[3].colour, 0x7CFF);
  EXPECT_EQ(m[4].text, "k2");
  EXPECT_EQ(m[4].colour, 0xCA9F);
  EXPECT_EQ(m[0].colour, 0xF6D3);
}

// Builds a payload of 32-bit words, stored little-endian one after the other.
std::vector<std::uint8_t> Payload(std::initializer_list<std::uint32_t> words) {
  std::vector<std::uint8_t> p(words.size() * 4);
  std::size_t at = 0;
  for (std::uint32_t w : words) StoreLe32(p.data() + (at++) * 4, w);
  return p;
}

TEST_F(ChatFrame, SystemNotices4087And4209) {
  chattest::TextTable texts({{500, "Notice"}, {24381, "Flag on"}, {24385, "Flag off"}, {600, "Ends in %s %s %n"},
                             {24181, "d"}, {24182, "h"}, {24183, "m"}, {24184, "s"}});
  ASSERT_TRUE(texts.ok());
  ClientStateFlags = 0x80000000u | 0x100000u | 0x4000u;
  // The first word is the text id with bit 31 on top, the second the mode. In mode 0 the bit
  // clears the flags 0x80000000 and 0x100000 and leaves 0x4000 alone.
  auto p = Payload({0x80000000u | 500u, 0});
  Msg_OnSystemFlagNotice(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(ClientStateFlags, 0x4000u);
  p = Payload({0x80000000u | 500u, 1});  // bit 31 with mode 1 keeps the flags
  ClientStateFlags = 0x100000u;
  Msg_OnSystemFlagNotice(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(ClientStateFlags, 0x100000u);
  // Mode 1 shows its text in a query bar instead of the frame. That is why "Notice" appears once
  // here and once in the rows at the end, not twice in either.
  EXPECT_EQ(g_queryBars, std::vector<std::string>{"Notice"});
  // Text 24381 sets server flag 0x4 besides being shown, and 24385 clears it again.
  p = Payload({24381, 0});
  Msg_OnSystemFlagNotice(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(State_GetServerFlags() & 0x4u, 0x4u);
  p = Payload({24385, 7});  // another mode shows nothing but still clears the flag
  Msg_OnSystemFlagNotice(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(State_GetServerFlags() & 0x4u, 0u);
  Msg_OnSystemFlagNotice(p.data(), 7, 0, nullptr);  // short: ignored

  // The third word is a time in seconds: 3661 is 3600 + 60 + 1 and reads "1h1m1s", with no part
  // for the zero days. It fills the first %s only; the later marks stay as text.
  p = Payload({600, 0, 3661});
  Msg_OnSystemTextNotice(p.data(), static_cast<int>(p.size()), 0, nullptr);
  p = Payload({600, 1, 5});
  Msg_OnSystemTextNotice(p.data(), 11, 0, nullptr);  // short: ignored
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Notice", "Flag on", "Ends in 1h1m1s %s %n"}));
}

}  // namespace
