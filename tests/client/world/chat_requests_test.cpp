// The talking side byte for byte (chat lines cut on character boundaries, the developer
// commands' field table, the stall-peek passes) and the server's chat lines, notices and
// prompts (the channel filter, the banner, the NPC prompt and its answer, the list notice).

#include "client/world/chat_requests.h"

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/query_bars.h"
#include "client/menu/kit/window_elements.h"
#include "client/world/chat_messages.h"
#include "client/world/game_clock.h"
#include "tests/client/world/chat_support.h"
#include "tests/client/world/world_fixture.h"

namespace {

using namespace worldtest;

class ChatRequests : public WorldFixture {
 protected:
  // The base class goes first here and last in TearDown, so the chat state is set up and dropped
  // while the world around it exists.
  void SetUp() override {
    WorldFixture::SetUp();
    Msg_ResetChatRequests();
    Msg_ResetChatMessages();
    Msg_ResetStallPeeks();
    Win_Chat_Reset();
    Win_Chat_InitChannels();
  }
  void TearDown() override {
    // Bar 6 is the one the NPC prompt opens, and its test leaves it open.
    Dlg_CloseQueryBar(6);
    Dlg_ClearQueryBars();
    // The bars' windows are still open: their records go with them here, not with the pool.
    Menu_FreeAllUiRecords();
    Msg_ResetChatRequests();
    WorldFixture::TearDown();
  }
  static MsgChannelMsg LastLine() {
    MsgChannelMsg m{};
    EXPECT_FALSE(SentLog().empty());
    // EXPECT_FALSE does not end the function, so an empty log has to return here before back() is
    // called on it.
    if (SentLog().empty()) return m;
    EXPECT_EQ(SentLog().back().code, chatwire::kChannelMsg);
    EXPECT_EQ(SentLog().back().bytes.size(), sizeof m);
    std::memcpy(&m, SentLog().back().bytes.data(), sizeof m);
    return m;
  }
  // The copy goes by the string's length, so the zero bytes inside a header are kept.
  static std::vector<std::uint8_t> Payload(const std::string& bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }
};

// ---- 3043 ----

TEST_F(ChatRequests, LongLinesAreCutTo199BytesOnACharacterBoundary) {
  struct Case {
    const char* name;
    std::string text;
    std::uint16_t length;
  };
  // The 198 letters fill bytes 0 to 197. A cut at 199 would keep the first half of the character
  // alone, so the line ends at 198.
  std::string split = std::string(198, 'a') + "\xA4\x40" + std::string(50, 'b');  // a character at 198..199
  const Case cases[] = {
      {"plain 250 bytes", std::string(250, 'x'), 199},
      {"a double-byte character across the end", split, 198},
      {"short", "hi", 2},
  };
  for (const Case& c : cases) {
    SentLog().clear();
    ASSERT_EQ(Msg_SendChatMessage(0x2, c.text.c_str(), "Bob"), 1) << c.name;
    const MsgChannelMsg m = LastLine();
    EXPECT_EQ(static_cast<int>(m.length), c.length) << c.name;
    EXPECT_EQ(std::string(m.text, strnlen(m.text, sizeof m.text)), c.text.substr(0, c.length)) << c.name;
    EXPECT_EQ(m.text[199], '\0') << c.name;
    EXPECT_EQ(static_cast<std::uint32_t>(m.ownId), static_cast<std::uint32_t>(kPlayerId));
    EXPECT_EQ(static_cast<std::uint32_t>(m.ownIdAgain), static_cast<std::uint32_t>(kPlayerId));
    EXPECT_EQ(static_cast<std::uint32_t>(m.channel), 0x2u);
    EXPECT_STREQ(m.target, "Bob");
    // Every 3043 goes out with send flags 2, whatever its channel.
    EXPECT_EQ(SentLog().back().flags, 2);
  }
}

TEST_F(ChatRequests, ShoutNeedsAHundredPointsAndWhispersAreEchoed) {
  chattest::TextTable texts({{20507, "No shout points"}, {24101, "To %s"}});
  ASSERT_TRUE(texts.ok());
  // One point short of the cost: the shout is refused with a message and no request leaves.
  World_SetShoutPoints(99);
  EXPECT_EQ(Msg_SendChatMessage(kChannelShout, "loud", ""), 0);
  EXPECT_TRUE(SentLog().empty());
  World_SetShoutPoints(100);
  EXPECT_EQ(Msg_SendChatMessage(kChannelShout, "loud", ""), 1);
  EXPECT_EQ(Msg_SendChatMessage(kChatWhisperBit, "psst", "Bob"), 1);
  // In watch mode a whisper goes out without its echo.
  ClientStateFlags |= 0x1000;
  EXPECT_EQ(Msg_SendChatMessage(kChatWhisperBit, "again", "Bob"), 1);
  // Two rows come from four calls: the refusal and the first whisper's echo. The shout that went
  // out adds no row of its own, and the echo carries no sender.
  const auto messages = chattest::Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "No shout points");
  EXPECT_EQ(messages[1].text, "To Bob: psst");
  EXPECT_EQ(messages[1].colour, 64799);
  EXPECT_EQ(messages[1].sender, "");
  EXPECT_EQ(SentLog().size(), 3u);
}

// ---- 3045, 3107 ----

TEST_F(ChatRequests, DeveloperCommandsFillTheirTypesFields) {
  // The fields lie at odd offsets such as 21 and 25, so the values are copied in bytewise instead
  // of through a pointer.
  auto le32 = [](std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v) { std::memcpy(&p[at], &v, 4); };
  auto le16 = [](std::vector<std::uint8_t>& p, std::size_t at, std::uint16_t v) { std::memcpy(&p[at], &v, 2); };
  // Each payload starts as 42 zero bytes with the own id at 0 and the type at 4. The cases add
  // their fields from byte 21 on, and whatever they leave at zero must arrive as zero.
  auto head = [&](std::uint16_t type) {
    std::vector<std::uint8_t> p(42, 0);
    le32(p, 0, kPlayerId);
    le16(p, 4, type);
    return p;
  };
  struct Case {
    const char* name;
    std::int32_t type, a, b, c, d;
    const char* text;
    std::vector<std::uint8_t> expected;  // empty: nothing sent
  };
  std::vector<Case> cases = {
      {"type 4", 4, 1, 2, 3, 4, nullptr, {}},
      {"type 23", 23, 1, 2, 3, 4, nullptr, {}},
      {"type 24", 24, 1, 2, 3, 4, nullptr, {}},
      {"type 44", 44, 1, 2, 3, 4, nullptr, {}},
      {"type 2 without a text", 2, 7, 0, 0, 0, "", {}},
      {"type 22 with A 0", 22, 0, 0, 0, 0, nullptr, {}},
      {"type 21 without a text", 21, 0, 0, 0, 0, nullptr, {}},
      {"type 12 without a text", 12, 0, 0, 0, 0, "", {}},
  };
  {
    auto p = head(1);
    le32(p, 21, 11); le32(p, 25, 22); le32(p, 29, 33); le32(p, 33, 44);
    cases.push_back({"type 1: A B C D", 1, 11, 22, 33, 44, nullptr, p});
  }
  {
    auto p = head(7);
    // The call also passes 5 and 6, which this type does not carry, so bytes 29 to 36 have to stay
    // zero.
    le32(p, 21, 3); le32(p, 25, 4);
    cases.push_back({"type 7: A B", 7, 3, 4, 5, 6, nullptr, p});
  }
  {
    auto p = head(2);
    // The name takes bytes 21 to 34 and byte 35 remains its end. The first number of the call, 7,
    // then follows at 36.
    std::memcpy(&p[21], "ABCDEFGHIJKLMN", 14);  // 14 of the 16 typed
    le32(p, 36, 7);
    cases.push_back({"type 2: name and B", 2, 7, 0, 0, 0, "ABCDEFGHIJKLMNOP", p});
  }
  {
    auto p = head(17);
    std::memcpy(&p[21], "box", 3);
    // Three 16-bit values at 36, 38 and 40 take the payload exactly to its 42 bytes.
    le16(p, 36, 1); le16(p, 38, 2); le16(p, 40, 3);
    cases.push_back({"type 17: name, B C D as u16", 17, 1, 2, 3, 0, "box", p});
  }
  {
    auto p = head(18);
    std::memcpy(&p[21], "box", 3);
    // The third number, 3, is passed but not carried by this type, so bytes 40 and 41 stay zero.
    le16(p, 36, 1); le16(p, 38, 2);
    cases.push_back({"type 18: name, B C as u16", 18, 1, 2, 3, 0, "box", p});
  }
  {
    auto p = head(29);
    // Here the number comes first and the name follows it, the reverse of types 2, 17 and 18.
    le32(p, 21, 9);
    std::memcpy(&p[25], "who", 3);
    cases.push_back({"type 29: A and a name at 25", 29, 9, 0, 0, 0, "who", p});
  }
  // For type 21 an empty text is sent and only a null one is refused, whereas types 2 and 12
  // refuse an empty one as well.
  cases.push_back({"type 21 may be empty", 21, 0, 0, 0, 0, "", head(21)});
  cases.push_back({"type 43: id and type only", 43, 1, 2, 3, 4, nullptr, head(43)});
  for (const Case& c : cases) {
    SentLog().clear();
    EXPECT_EQ(Msg_SendGmCommand(c.type, c.a, c.b, c.c, c.d, c.text), c.expected.empty() ? 0 : 1) << c.name;
    if (c.expected.empty()) {
      EXPECT_TRUE(SentLog().empty()) << c.name;
      continue;
    }
    ASSERT_EQ(SentLog().size(), 1u) << c.name;
    EXPECT_EQ(SentLog()[0].code, chatwire::kAction) << c.name;
    EXPECT_EQ(SentLog()[0].bytes, c.expected) << c.name;
  }
  SentLog().clear();
  // The request has a fixed 205 bytes with the kind in byte 0. Of the 300 letters so many are kept
  // that the last stands at 203, and byte 204 is left as the end.
  ASSERT_EQ(Msg_SendGmText(5, std::string(300, 'q').c_str()), 1);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, chatwire::kTextCommand);
  ASSERT_EQ(SentLog()[0].bytes.size(), 205u);
  EXPECT_EQ(SentLog()[0].bytes[0], 5);
  EXPECT_EQ(SentLog()[0].bytes[203], 'q');
  EXPECT_EQ(SentLog()[0].bytes[204], 0);
}

// ---- NPC talk, emotes ----

TEST_F(ChatRequests, NpcTalkAndEmoteRequests) {
  Msg_SendNpcTalkAction(77);
  EXPECT_EQ(Msg_SendNpcTalkOwn(0), 0);
  Msg_SendNpcTalkOwn(1);
  // The second value is cut to its low 16 bits: 0x12345 becomes 0x2345 and goes out as 45 23 00
  // 00.
  Msg_SendNpcTalkValues(77, 0x12345);
  EXPECT_EQ(Msg_SendEmote(36), 0);
  Msg_SendEmote(35);
  // Six calls give four requests, since the end of a talk with 0 and emote 36, one above the
  // highest, are not sent.
  ASSERT_EQ(SentLog().size(), 4u);
  EXPECT_EQ(SentLog()[0].code, chatwire::kNpcTalkAction);
  EXPECT_EQ(SentLog()[0].bytes, (std::vector<std::uint8_t>{77, 0, 0, 0}));
  EXPECT_EQ(SentLog()[1].code, chatwire::kNpcTalkEnd);
  EXPECT_EQ(SentLog()[2].code, chatwire::kNpcTalkChoice);
  EXPECT_EQ(SentLog()[2].bytes, (std::vector<std::uint8_t>{77, 0, 0, 0, 0x45, 0x23, 0, 0}));
  EXPECT_EQ(SentLog()[3].bytes, (std::vector<std::uint8_t>{35, 0, 0, 0}));
}

// ---- stall peeks ----

TEST_F(ChatRequests, TwelveStallOwnersArePeekedFiveAPassNearestFirst) {
  std::vector<std::int32_t> ids;
  // Twelve stalls at growing distance enter the view farthest first: each queues its peek.
  for (int k = 12; k >= 1; --k) {
    // Stall k stands 2k tiles along from x 40, so the queue is filled in the reverse of the order
    // in which the peeks must leave.
    WorldCharacter r = Record(kMonster + k, (40 + 2 * k) * 64, 40 * 64);
    r.stateFlags = 0x400;
    ASSERT_NE(Enter(r), nullptr);
  }
  EXPECT_EQ(Msg_GetStallPeekCount(), 12);
  // One without a stall is looked at and dropped.
  ASSERT_NE(Enter(Record(kMonster + 50, 41 * 64, 40 * 64)), nullptr);
  // At 41 tiles this one is nearer than any stall and would lead the pass if its missing stall
  // flag were not checked.
  Msg_QueueStallPeek(kMonster + 50);
  auto peeked = [] {
    std::vector<std::int32_t> out;
    for (const SentMessage& s : SentLog()) {
      EXPECT_EQ(s.code, chatwire::kStallPeek);
      std::int32_t id;
      std::memcpy(&id, s.bytes.data(), 4);
      out.push_back(id);
    }
    return out;
  };
  // A pass runs on every 120th call, and the calls before it only count down.
  for (int f = 0; f < 119; ++f) Msg_SendStallPeeks();
  EXPECT_TRUE(SentLog().empty());
  Msg_SendStallPeeks();
  EXPECT_EQ(peeked(), (std::vector<std::int32_t>{kMonster + 1, kMonster + 2, kMonster + 3, kMonster + 4,
                                                 kMonster + 5}));
  // Of 13 queued ids five were sent and the one without a stall was dropped, which leaves 7. The
  // next pass takes five more and leaves 2.
  EXPECT_EQ(Msg_GetStallPeekCount(), 7);
  SentLog().clear();
  for (int f = 0; f < 119; ++f) Msg_SendStallPeeks();
  EXPECT_TRUE(SentLog().empty());
  Msg_SendStallPeeks();
  EXPECT_EQ(peeked().size(), 5u);
  EXPECT_EQ(Msg_GetStallPeekCount(), 2);
  // A server switch empties the queue at the next pass.
  SentLog().clear();
  ClientStateFlags |= 0x2000;
  // The flag has no effect on the queue until the pass comes round, so the full 120 calls are
  // needed.
  for (int f = 0; f < 120; ++f) Msg_SendStallPeeks();
  EXPECT_TRUE(SentLog().empty());
  EXPECT_EQ(Msg_GetStallPeekCount(), 0);
}

TEST_F(ChatRequests, TheSessionResetDropsQueuedPeeksAndRestartsTheirCountdown) {
  WorldCharacter stall = Record(kMonster + 1, 41 * 64, 40 * 64);
  stall.stateFlags = 0x400;
  ASSERT_NE(Enter(stall), nullptr);
  ASSERT_EQ(Msg_GetStallPeekCount(), 1);
  for (int f = 0; f < 100; ++f) Msg_SendStallPeeks();
  // The scene ends 20 frames before the pass: the queued peek is gone with it.
  Msg_ResetCounters();
  EXPECT_EQ(Msg_GetStallPeekCount(), 0);
  // Without the reset these 20 calls would complete the 120 begun before it and send the peek.
  for (int f = 0; f < 20; ++f) Msg_SendStallPeeks();
  EXPECT_TRUE(SentLog().empty());
  // A stall met after the reset waits the whole 120 frames again.
  Msg_QueueStallPeek(kMonster + 1);
  // The 20 calls above already count towards the new countdown: 20 + 99 is 119, so the next call
  // is the 120th.
  for (int f = 0; f < 99; ++f) Msg_SendStallPeeks();
  EXPECT_TRUE(SentLog().empty());
  Msg_SendStallPeeks();
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, chatwire::kStallPeek);
}

// ---- 4044 ----

std::string ChannelLine(std::uint32_t sender, std::uint32_t channel, const char* name, const std::string& line) {
  // The header has 29 bytes: sender at 0, channel at 8 and the name from 12. The line follows it
  // and gets its own end.
  std::string p(29, '\0');
  std::memcpy(&p[0], &sender, 4);
  std::memcpy(&p[8], &channel, 4);
  // At most 16 bytes of the name are copied, so byte 28 stays zero and ends even a full name.
  std::memcpy(&p[12], name, std::min<std::size_t>(std::strlen(name), 16));
  return p + line + std::string(1, '\0');
}

TEST_F(ChatRequests, TheChatFilterHidesOnlyTheChannelsOfItsWord) {
  struct Case {
    std::uint16_t filter;
    std::uint32_t channel;
    bool dropped;
  };
  const Case cases[] = {
      {0x1, 1, true},           {0x1, 2, false},       {0x2, 2, true},        {0xFFFF, 8, false},
      {0xFFFF, 0x10000, false}, {0xFFFF, 0x80000000u, false}, {0xFFFF, 16, true}, {0, 1, false},
  };
  for (const Case& c : cases) {
    Win_Chat_Reset();
    Win_Chat_InitChannels();
    Win_Chat_GetRing().channelFilter = c.filter;
    const auto p = Payload(ChannelLine(5, c.channel, "Ann", "hello"));
    Msg_OnChannelMsg(p.data(), static_cast<int>(p.size()), 0, nullptr);
    EXPECT_EQ(Win_Chat_GetRing().count == 0, c.dropped) << c.filter << " " << c.channel;
    // The handler and the predicate have to agree, so each case is put to both.
    EXPECT_EQ(Msg_IsChannelFiltered(c.filter, c.channel), c.dropped);
  }
}

TEST_F(ChatRequests, ChannelLinesKeepTheirColourSenderAndBannerRule) {
  auto send = [](const std::string& s) {
    const auto p = Payload(s);
    Msg_OnChannelMsg(p.data(), static_cast<int>(p.size()), 0, nullptr);
  };
  send(ChannelLine(5, 2, "Ann", "team"));
  send(ChannelLine(6, 0x80000000u, "Sys", "notice"));
  send(ChannelLine(7, 0x40000000, "Ban", "banner"));
  send(ChannelLine(8, 0x10000, "Bob", "psst"));
  send(std::string(20, '\0'));  // too short: nothing
  const auto m = chattest::Messages();
  // Five payloads give four rows, the last being shorter than the 29-byte header.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].sender, "Ann");
  // In hexadecimal this is 0x7CFF, the colour of channel 1. The others are 0xF6D3 for system lines
  // and 0xFD1F for whispers.
  EXPECT_EQ(m[0].colour, 31999);
  EXPECT_EQ(m[1].sender, "");  // a system line has no sender
  EXPECT_EQ(m[1].colour, 63187);
  EXPECT_EQ(m[2].text, "banner");  // the banner's own red line only
  EXPECT_EQ(m[2].colour, 0xF800);
  EXPECT_EQ(m[3].colour, 64799);
}

TEST_F(ChatRequests, ChannelMessagesAreBoundedByThePayload) {
  ChannelMsg m;
  std::string p = ChannelLine(1, 1, "0123456789ABCDEFGHIJ", "");
  p.resize(30);  // name field full, line of one byte without an end
  // The byte written is the line's terminator, so only the payload's length can stop the decoder.
  // It has to return one character and read no further.
  p[29] = 'x';
  auto bytes = Payload(p);
  ASSERT_TRUE(Msg_DecodeChannelMsg(bytes.data(), static_cast<int>(bytes.size()), &m));
  EXPECT_EQ(m.senderName, "0123456789ABCDEF");
  EXPECT_EQ(m.line, "x");
  // The item-link form needs its whole item.
  std::string link = ChannelLine(1, 1, "A", "");
  link.resize(29);
  // The length is given explicitly because the string begins with a zero byte, which would
  // otherwise make it empty.
  link += std::string("\0\x0A", 2) + std::string(100, '\1');
  bytes = Payload(link);
  EXPECT_FALSE(Msg_DecodeChannelMsg(bytes.data(), static_cast<int>(bytes.size()), &m));
  // After the header there were 2 + 100 bytes, too few for the item. These 38 bring it to 140, the
  // size at which the link is accepted and which its line then has.
  link += std::string(38, '\1');
  bytes = Payload(link);
  ASSERT_TRUE(Msg_DecodeChannelMsg(bytes.data(), static_cast<int>(bytes.size()), &m));
  EXPECT_TRUE(m.itemLink);
  EXPECT_EQ(m.line.size(), 140u);
}

// ---- notices and prompts ----

TEST_F(ChatRequests, PopulationAndListNotices) {
  chattest::TextTable texts({{24487, "[%s]"}, {24488, "B"}, {24489, "A"}});
  ASSERT_TRUE(texts.ok());
  auto total = [](std::uint8_t kind) {
    // The kind is at byte 4, and 7, 100 and 3 are the numbers that the texts pick from. Four kinds
    // are sent but three rows come out, so one kind shows nothing.
    std::vector<std::uint8_t> p(13, 0);
    p[4] = kind;
    p[5] = 7;
    p[7] = 100;
    p[11] = 3;
    Msg_OnWorldTotal(p.data(), static_cast<int>(p.size()), 0, nullptr);
  };
  for (std::uint8_t k : {0, 1, 2, 3}) total(k);
  std::vector<std::uint8_t> list(106, 0);
  list[4] = 1;  // count 1 of 1: no count shown
  // The three names begin at 6, 42 and 74, each with 32 bytes of room, and the last room ends at
  // the payload's 106 bytes.
  std::memcpy(&list[6], "Ann", 3);
  list[38] = 2;
  // A count above 1 is shown in brackets after the name, so this one gives "Bob(4)" while "Ann"
  // stands alone.
  list[40] = 4;
  std::memcpy(&list[42], "Bob", 3);
  std::memcpy(&list[74], "War", 3);
  Msg_OnListNotice(list.data(), static_cast<int>(list.size()), 0, nullptr);
  Msg_OnListNotice(list.data(), 105, 0, nullptr);  // short: nothing
  EXPECT_EQ(chattest::Texts(), (std::vector<std::string>{"Map(7) total = 100", "Map Server(id=3,7) total = 100",
                                                          "Set world total = 100", "[War]A Ann, B Bob(4)"}));
}

TEST_F(ChatRequests, NpcPromptOfFifteenBytesAsksAndYesSendsTwentySixZeros) {
  chattest::TextTable texts({{20592, "Talk to %s?"}});
  ASSERT_TRUE(texts.ok());
  std::vector<std::uint8_t> p(16, 0);
  std::memcpy(p.data(), "Elder", 5);
  // The length has to be exactly 15, so one byte less and one byte more both leave the bar closed.
  Msg_OnNpcPrompt(p.data(), 14, 0, nullptr);
  Msg_OnNpcPrompt(p.data(), 16, 0, nullptr);
  EXPECT_EQ(Dlg_GetQueryBar(6), nullptr);
  Msg_OnNpcPrompt(p.data(), 15, 0, nullptr);
  EXPECT_NE(Dlg_GetQueryBar(6), nullptr);
  EXPECT_TRUE(SentLog().empty());
  // Answer 2 sends nothing, so declining is not reported. Only answer 1 makes a request.
  Msg_AnswerNpcPrompt(nullptr, 2);
  EXPECT_TRUE(SentLog().empty());
  Msg_AnswerNpcPrompt(nullptr, 1);
  ASSERT_EQ(SentLog().size(), 1u);
  EXPECT_EQ(SentLog()[0].code, chatwire::kNpcDialogueAnswer);
  EXPECT_EQ(SentLog()[0].bytes, std::vector<std::uint8_t>(26, 0));
  EXPECT_EQ(SentLog()[0].flags, 0);
}

TEST_F(ChatRequests, InteractionAnswersAndTheQuestionBoxAnswer) {
  std::vector<std::uint8_t> ask(24, 0);
  // The asker's id is at byte 0 and comes back in bytes 4 to 7 of each answer, so it has to be
  // kept between the message and the button.
  ask[0] = 9;
  std::memcpy(&ask[19], "Cy", 2);
  Msg_OnInteractionAsk(ask.data(), static_cast<int>(ask.size()), 0, nullptr);
  // Answer 3 sends nothing. Answers 2 and 1 both send and differ in byte 2, which is 0 for the
  // first and 1 for the second.
  Msg_AnswerInteractionAsk(nullptr, 3);
  Msg_AnswerInteractionAsk(nullptr, 2);
  Msg_AnswerInteractionAsk(nullptr, 1);
  ASSERT_EQ(SentLog().size(), 2u);
  EXPECT_EQ(SentLog()[0].bytes, (std::vector<std::uint8_t>{1, 0, 0, 0, 9, 0, 0, 0}));
  EXPECT_EQ(SentLog()[1].bytes, (std::vector<std::uint8_t>{1, 0, 1, 0, 9, 0, 0, 0}));
  SentLog().clear();
  Msg_QuestionBoxProc(nullptr, nullptr, 1);
  Msg_QuestionBoxProc(nullptr, nullptr, 2);
  ASSERT_EQ(SentLog().size(), 2u);
  std::vector<std::uint8_t> yes(18, 0);
  // As in the interaction answer, byte 2 carries the yes. The no is the same 18 bytes, all zero.
  yes[2] = 1;
  EXPECT_EQ(SentLog()[0].code, chatwire::kFormRequest);
  EXPECT_EQ(SentLog()[0].bytes, yes);
  EXPECT_EQ(SentLog()[1].bytes, std::vector<std::uint8_t>(18, 0));
  // An empty question closes the box and stops its countdown.
  std::vector<std::uint8_t> none(19, 0);
  // The countdown is started first, so the 0 at the end has to come from the message and not from
  // a timer that never ran.
  Win_Util_SetCountdown(kQuestionCountdown, 12);
  Msg_OnQuestionBox(none.data(), static_cast<int>(none.size()), 0, nullptr);
  EXPECT_EQ(Msg_GetQuestionCountdown(), 0);
}

}  // namespace
