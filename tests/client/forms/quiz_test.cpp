// The quiz messages and question bank, the prize wheel and the PK list: short messages change
// nothing, the ranking finds the player whatever the letter case, the bank refuses what it cannot
// key, the answer order is a permutation, the wheel runs its 48 steps and stops on the server's
// slot, and the automatic mode ends when its count is used up.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "client/forms/form.h"
#include "client/forms/form_questions.h"
#include "client/forms/prize_wheel.h"
#include "client/forms/quiz.h"
#include "client/menu/kit/menu_registry.h"
#include "client/tables/game_state.h"
#include "client/tables/state.h"
#include "client/world/chat_frame.h"
#include "engine/platform/errors.h"
#include "tests/support/hud_pool.h"

namespace {

// Lays out one ranking entry as the raw bytes a message carries; the status message is built from
// it too. The entry starts zeroed, so a short name ends by itself, while a name as long as the
// field is cut to fit and gets no terminator.
std::vector<std::uint8_t> QuizRankBytes(const char* name, std::uint32_t inUse, std::uint32_t rank,
                                        std::uint8_t state = 0) {
  QuizRankEntry e{};
  e.inUse = inUse;
  std::memcpy(e.name, name, std::min(std::strlen(name), sizeof e.name));
  e.rank = rank;
  e.state = state;
  const auto* p = reinterpret_cast<const std::uint8_t*>(&e);
  // The vector takes its own copy of the bytes, since the entry they are read from dies with this
  // call.
  return {p, p + sizeof e};
}

// The quiz state is one object shared by the whole process, so it is reset on both sides of each
// test. Inside this namespace the alias below hides the client's type of the same name, which is
// why a test has to write ::QuizState to reach it.
class QuizState_ : public ::testing::Test {
 protected:
  void SetUp() override { Quiz_ResetState(); }
  void TearDown() override { Quiz_ResetState(); }
};
using QuizState = QuizState_;

TEST_F(QuizState, MessagesShorterThanTheyReadChangeNothing) {
  // Nonzero filler makes any field taken from a short message show up. The buffer is longer than
  // every length passed below, so a handler that ignored its length would still read owned memory
  // and fail on the values instead of crashing.
  const std::vector<std::uint8_t> bytes(64, 0x41);
  Quiz_OnQuestion(bytes.data(), 9, 0, nullptr);
  Quiz_OnInvite(bytes.data(), 5, 0, nullptr);
  Quiz_OnPrize(bytes.data(), 8, 0, nullptr);
  Quiz_OnStatus(bytes.data(), 53, 0, nullptr);
  const ::QuizState& q = Quiz_State();
  // The unary plus passes a promoted copy, as EXPECT_EQ would otherwise bind a reference to the
  // field; it also makes a byte field print as a number.
  EXPECT_EQ(+q.question.questionId, 0u);
  EXPECT_EQ(+q.invite.countdown, 0u);
  EXPECT_EQ(q.own.name[0], 0);
  EXPECT_EQ(+q.startTime, 0u);
}

TEST_F(QuizState, TheRankingShowsThePlayersPlaceElseTheReportedRank) {
  std::vector<std::uint8_t> status = QuizRankBytes("Alpha", 1, 7, 255);  // 255: no window opens
  Quiz_OnStatus(status.data(), static_cast<int>(status.size()), 0, nullptr);
  EXPECT_EQ(+Quiz_State().reportedRank, 7u);
  struct Case {
    const char* fourth;
    std::uint32_t shown;
  };
  // The names alternate between a match and a miss, so a place left over from the previous message
  // would fail the next case. "Alphb" differs in its last letter and "Alph" is only a prefix; both
  // fall back to the reported 7.
  for (const Case c : {Case{"aLPHA", 4}, Case{"Alphb", 7}, Case{"Alpha", 4}, Case{"Alph", 7}}) {
    SCOPED_TRACE(c.fourth);
    std::vector<std::uint8_t> ranking;
    for (int i = 0; i < 12; ++i) {  // two more than fit: cut
      // Every entry carries rank 0, so the 4 expected above can only come from the position: index
      // 3 is the fourth place.
      const std::vector<std::uint8_t> e = QuizRankBytes(i == 3 ? c.fourth : "Other", 1, 0);
      ranking.insert(ranking.end(), e.begin(), e.end());
    }
    Quiz_OnRanking(ranking.data(), static_cast<int>(ranking.size()), 0, nullptr);
    EXPECT_EQ(+Quiz_State().own.rank, c.shown);
  }
  // A name filling its whole field ends within it.
  std::vector<std::uint8_t> full = QuizRankBytes("", 1, 0);
  // The name starts at byte 8 and 33 letters fill it to the end. It reads back as 32 letters
  // because the last byte gives way to a terminator.
  std::memset(full.data() + 8, 'x', 33);
  Quiz_OnRanking(full.data(), static_cast<int>(full.size()), 0, nullptr);
  EXPECT_EQ(std::strlen(Quiz_State().ranking[0].name), 32u);
}

TEST_F(QuizState, AcceptingJoinsOnceAndLaterInvitationsAreIgnored) {
  Quiz_OnAccept(nullptr, 2);  // declined: not joined
  EXPECT_EQ(+Quiz_State().joined, 0);
  Quiz_OnAccept(nullptr, 1);
  EXPECT_EQ(+Quiz_State().joined, 1);
  // The 5 and the 30 are nonzero so that an invitation taken by mistake would leave a trace; both
  // fields must stay 0 because the player has already joined.
  const std::uint8_t invite[6] = {0, 0, 5, 0, 30, 0};
  Quiz_OnInvite(invite, sizeof invite, 0, nullptr);
  EXPECT_EQ(+Quiz_State().invite.questions, 0);
  EXPECT_EQ(+Quiz_State().invite.countdown, 0);
}

TEST(QuizWindow, TheAnswerOrderTakesTheRthFreeEntry) {
  struct Case {
    std::int32_t draws[4];
    std::array<std::int32_t, 4> order;
  };
  // Each draw counts among the entries still free. For {2, 0, 1, 0}: 2 takes entry 2 and leaves 0,
  // 1, 3; 0 takes 0 and leaves 1, 3; 1 takes 3; the last turn gets 1. A draw outside the free
  // range, negative ones included, takes the last free entry, so {7, -1, 9, 0} gives 3, 2, 1, 0.
  const Case cases[] = {{{0, 0, 0, 0}, {0, 1, 2, 3}}, {{3, 2, 1, 0}, {3, 2, 1, 0}}, {{1, 1, 1, 0}, {1, 2, 3, 0}},
                        {{2, 0, 1, 0}, {2, 0, 3, 1}}, {{7, -1, 9, 0}, {3, 2, 1, 0}}};
  for (const Case& c : cases) {
    const std::array<std::int32_t, 4> got = Quiz_ShuffleOrder(c.draws);
    // Three draws are enough to name the case: on the fourth turn a single entry is free, so that
    // draw cannot change the order.
    EXPECT_EQ(got, c.order) << c.draws[0] << c.draws[1] << c.draws[2];
    std::array<std::int32_t, 4> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::array<std::int32_t, 4>{0, 1, 2, 3}));
  }
}

TEST(QuizBank, ReadsSubjectsAndRefusesWhatItCannotKey) {
  struct Case {
    const char* name;
    const char* xml;
    std::int32_t result;
    std::size_t questions;
  };
  // A refusal can leave questions behind. A repeated or missing NO is noticed while the subjects
  // are being read, so the one before it is already in the bank, whereas broken XML fails before
  // anything is stored. Callers must go by the result, not by the size. An EXAM without subjects
  // is a success with no questions.
  const Case cases[] = {
      {"two", "<FAQ><EXAM><SUBJECT no=\"5\" ans=\"2\"><DOC>Q</DOC><SEL>a</SEL><SEL>b</SEL><X>c</X><SEL>d</SEL>"
              "<SEL>e</SEL></SUBJECT><SUBJECT NO=\"6\" ANS=\"1\"><DOC>img=Shape\\a.SHP</DOC></SUBJECT></EXAM></FAQ>",
       1, 2},
      {"no exam", "<FAQ><SUBJECT NO=\"1\"/></FAQ>", 0, 0},
      {"empty exam", "<FAQ><EXAM/></FAQ>", 1, 0},
      {"repeated", "<FAQ><EXAM><SUBJECT NO=\"3\"/><SUBJECT NO=\"3\"/></EXAM></FAQ>", 0, 1},
      {"no number", "<FAQ><EXAM><SUBJECT NO=\"2\"/><SUBJECT ANS=\"1\"/></EXAM></FAQ>", 0, 1},
      {"broken", "<FAQ><EXAM><SUBJECT NO=\"2\"></EXAM>", 0, 0},
      {"nothing", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuizBank bank;
    EXPECT_EQ(Quiz_ReadQuestions(c.xml, bank), c.result);
    EXPECT_EQ(bank.size(), c.questions);
  }
  QuizBank bank;
  ASSERT_EQ(Quiz_ReadQuestions(cases[0].xml, bank), 1);
  // Questions are keyed by their NO attribute, not by their position. This one spells its
  // attributes in small letters and the other in capitals, and both are found.
  const QuizQuestion& q = bank.at(5);
  EXPECT_EQ(+q.ans, 2);
  EXPECT_EQ(q.doc, "Q");
  // The answers are SEL and whatever follows it, four at most.
  EXPECT_EQ(q.sel, (std::array<std::string, 4>{"a", "b", "c", "d"}));
  EXPECT_EQ(bank.at(6).doc, "img=Shape\\a.SHP");
}

TEST(QuizBank, TheReaderRefusesADocumentNestedDeeperThanItsLimitInEverySpelling) {
  // 300000 open elements: refused as they are read, without running out of stack.
  std::string deep;
  for (int i = 0; i < 300000; ++i) deep += "<a>";
  QuizBank bank;
  EXPECT_EQ(Quiz_ReadQuestions(deep.c_str(), bank), 0);
  EXPECT_TRUE(bank.empty());
  // The bank is four deep (FAQ, EXAM, SUBJECT, DOC); `extra` levels more are nested in DOC, each
  // spelt as the case says. At the limit the bank is read, one level past it nothing is.
  struct Spelling {
    const char* name;
    const char* prolog;  // before the document's first element
    const char* open;
    const char* close;
  };
  // Each spelling tempts a depth count that merely looks for angle brackets. Counting a tag inside
  // a comment, CDATA or a quoted value refuses the document at the limit; missing a real one lets
  // the document past the limit through.
  const Spelling spellings[] = {
      {"plain", "", "<W>", "</W>"},
      {"vertical tab after =", "", "<W a=\v\"=\">", "</W>"},
      {"every kind of whitespace", "", "<W\r\n\ta\f=\v'1'\r>", "</W \n>"},
      {"quoted > and />", "", "<W a=\">\" b='/>'>", "</W>"},
      {"entities", "", "<W a=\"&gt;&quot;&#62;\">", "</W>"},
      {"a comment holding tags", "", "<W><!-- <X><Y> -->", "</W>"},
      {"CDATA holding tags", "", "<W><![CDATA[<X><Y>]]>", "</W>"},
      {"a declaration with a quoted >", "<?xml version=\"1.0\" x=\">\"?>", "<W>", "</W>"},
      {"a doctype", "<!DOCTYPE FAQ>", "<W>", "</W>"},
      {"Big5 names", "", "<\xA4\xA4 \xA4\xA5=\"1\">", "</\xA4\xA4>"},
      {"CR-LF between", "", "<W>\r\n", "\r\n</W>"},
  };
  const auto document = [](const Spelling& s, int extra) {
    std::string inner = "Q";
    for (int i = 0; i < extra; ++i) inner = s.open + inner + s.close;
    // The Q directly under DOC comes before the wrappers and is its first child, so the question's
    // text stays "Q" however many levels follow.
    return std::string(s.prolog) + "<FAQ><EXAM><SUBJECT NO=\"1\"><DOC>Q" + inner + "</DOC></SUBJECT></EXAM></FAQ>";
  };
  for (const Spelling& s : spellings) {
    SCOPED_TRACE(s.name);
    QuizBank atLimit;
    // Four levels of the bank plus kQuizMaxXmlDepth - 4 wrappers make exactly the limit; the
    // second document has one wrapper more.
    EXPECT_EQ(Quiz_ReadQuestions(document(s, kQuizMaxXmlDepth - 4).c_str(), atLimit), 1);
    ASSERT_EQ(atLimit.size(), 1u);
    EXPECT_EQ(atLimit.at(1).doc, "Q");
    QuizBank past;
    EXPECT_EQ(Quiz_ReadQuestions(document(s, kQuizMaxXmlDepth - 3).c_str(), past), 0);
    EXPECT_TRUE(past.empty());
  }
}

TEST(QuizBank, TextsAttributesAndErrorsReadAsTinyXmlReadsThem) {
  struct Case {
    const char* name;
    const char* xml;
    std::int32_t result;
    const char* doc;  // of question 1 when read
  };
  // A DOC's text is that of its first child, so a leading comment yields an empty string although
  // a Q follows. Runs of whitespace shrink to one space and vanish at the ends, except in CDATA.
  // An unknown entity stays as written. The refused cases leave the doc column unused.
  const Case cases[] = {
      {"whitespace condensed", "<FAQ><EXAM><SUBJECT NO='1'><DOC>\r\n  a \t b\r\n</DOC></SUBJECT></EXAM></FAQ>", 1, "a b"},
      {"entities", "<FAQ><EXAM><SUBJECT NO='1'><DOC>&lt;&amp;&#65;&#x42;&bogus;</DOC></SUBJECT></EXAM></FAQ>", 1,
       "<&AB&bogus;"},
      {"CDATA kept as it is", "<FAQ><EXAM><SUBJECT NO='1'><DOC><![CDATA[ <b>  x ]]></DOC></SUBJECT></EXAM></FAQ>", 1,
       " <b>  x "},
      {"a comment first: no text", "<FAQ><EXAM><SUBJECT NO='1'><DOC><!--c-->Q</DOC></SUBJECT></EXAM></FAQ>", 1, ""},
      {"unquoted value", "<FAQ><EXAM><SUBJECT NO=1><DOC>Q</DOC></SUBJECT></EXAM></FAQ>", 1, "Q"},
      {"repeated attribute", "<FAQ><EXAM><SUBJECT NO='1' NO='2'/></EXAM></FAQ>", 0, ""},
      {"mismatched end", "<FAQ><EXAM><SUBJECT NO='1'></SUBJEKT></EXAM></FAQ>", 0, ""},
      {"a quote in an unquoted value", "<FAQ><EXAM><SUBJECT NO=1\"/></EXAM></FAQ>", 0, ""},
      {"left open", "<FAQ><EXAM><SUBJECT NO='1'/></EXAM>", 0, ""},
      {"an unended comment", "<FAQ><!-- <EXAM><SUBJECT NO='1'/></EXAM></FAQ>", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuizBank bank;
    EXPECT_EQ(Quiz_ReadQuestions(c.xml, bank), c.result);
    if (c.result == 1) {
      // Stops the test before the lookup below when question 1 is absent.
      ASSERT_EQ(bank.count(1), 1u);
      EXPECT_EQ(bank.at(1).doc, c.doc);
    }
  }
}

// Puts the command at byte 0 and the result at byte 4. Below eight bytes neither fits, so such a
// buffer stays all zero.
std::vector<std::uint8_t> WheelBytes(std::int32_t command, std::int32_t result, std::size_t size) {
  std::vector<std::uint8_t> b(size, 0);
  if (size >= 8) {
    std::memcpy(b.data(), &command, 4);
    std::memcpy(b.data() + 4, &result, 4);
  }
  return b;
}

TEST(PrizeWheel, RepliesAreReadOnlyAsFarAsTheirLengthHolds) {
  struct Case {
    const char* name;
    std::int32_t command, result;
    std::size_t size;
    bool valid;
  };
  // The length needed depends on what the reply carries: 8 bytes for the command and result, 20
  // for a stop slot, and a longer body for the prizes. A failed prize set brings no prizes, so 8
  // bytes are enough for it.
  const Case cases[] = {{"prize set", 3, 1, 168, true},  {"short prize set", 3, 1, 20, false},
                        {"result", 7, 1, 20, true},      {"short result", 7, 1, 19, false},
                        {"started", 5, 1, 8, true},      {"failure", 3, -5999, 8, true},
                        {"too short", 5, 1, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> b = WheelBytes(c.command, c.result, c.size);
    // Byte 16 is the low byte of the slot and byte 42 that of slot 0's item code. The size checks
    // keep these writes inside the shorter buffers.
    if (c.command == 7 && c.size >= 20) b[16] = 9;
    if (c.command == 3 && c.size >= 168) b[42] = 0x34;
    const WheelReply r = Wheel_Decode(b.data(), static_cast<int>(b.size()));
    EXPECT_EQ(r.valid, c.valid);
    if (c.valid && c.command == 7) {
      EXPECT_EQ(r.target, 9);
    }
    if (c.valid && c.command == 3 && c.result == 1) {
      EXPECT_EQ(+r.prizes[0].itemCode, 0x34);
    }
  }
  std::vector<std::uint8_t> far = WheelBytes(7, 1, 20);
  // Slots run from 0 to 15, so 16 is the first one out of range; the whole reply is refused rather
  // than the slot being clamped.
  far[16] = 16;  // no such slot
  EXPECT_FALSE(Wheel_Decode(far.data(), 20).valid);
}

TEST(PkList, ShortListsFillTheirBytesLongOnesAreCutNamesEnd) {
  PkList_Clear();
  // The message is longer than the table. Entries follow a four-byte head, and the two filled in
  // below are the first and the last of the hundred.
  std::vector<std::uint8_t> b(kPkTableBytes + 100, 0);
  PkEntry e{};
  e.value1 = 12;
  std::memset(e.name, 'N', sizeof e.name);  // no terminator of its own
  std::memcpy(b.data() + 4, &e, sizeof e);
  std::memcpy(b.data() + 4 + 99 * sizeof e, &e, sizeof e);
  PkList_OnMessage(b.data(), static_cast<int>(b.size()), 0, nullptr);
  EXPECT_EQ(+PkList_Entry(99).value1, 12);
  EXPECT_EQ(std::strlen(PkList_Entry(0).name), 14u);
  // An index past the last entry answers with an empty entry.
  EXPECT_EQ(+PkList_Entry(100).value1, 0);
  // A shorter list leaves the rest as it was.
  std::vector<std::uint8_t> head(4 + sizeof e, 0);
  PkList_OnMessage(head.data(), static_cast<int>(head.size()), 0, nullptr);
  EXPECT_EQ(+PkList_Entry(0).value1, 0);
  EXPECT_EQ(+PkList_Entry(99).value1, 12);
  PkList_Clear();
}

class PrizeWheelForm : public ::testing::Test {
 protected:
  void SetUp() override {
    State_FreeAllForTest();
    Win_Chat_GetRing() = ChatLineRing{};
    Plat_SuppressMessageBoxes(1);
    Obj_FreePool();
    // A failure here leaves SetUp at once and skips the test body, but googletest still runs
    // TearDown, which therefore meets a fixture without menus or registered windows.
    ASSERT_TRUE(qvtest::StartHudPool(4096));
    Menu_Init();
    Form_RegisterWheelWindows();
  }
  void TearDown() override {
    // Forms are destroyed while the HUD pool is still running; the pool is stopped only
    // afterwards.
    Form_DestroyAll();
    Form_ClearQuestion();
    qvtest::StopHudPool();
    Plat_SuppressMessageBoxes(0);
    State_FreeAllForTest();
  }
  // The wheel moves one slot every three frames, which is why the tests below ask for frames in
  // multiples of three.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) qvtest::HudFrame();
  }
  // One size serves every command: 168 bytes hold both the slot at byte 16 and the prizes from
  // byte 42. The result is always 1, so failures cannot be sent through this helper.
  static void Reply(std::int32_t command, std::int32_t target = 0) {
    std::vector<std::uint8_t> b = WheelBytes(command, 1, 168);
    std::memcpy(b.data() + 16, &target, 4);
    b[42] = 1;  // a prize in slot 0
    Wheel_OnMessage(b.data(), static_cast<int>(b.size()), 0, nullptr);
  }
  // Looked up afresh on each call, since a test may destroy the wheel and open another. Press uses
  // the answer unchecked and so needs an open wheel.
  static hForm* Wheel() { return Form_Find(Menu_Get(MenuId_Baitai)); }
  static void Press(std::int32_t id) { Wheel()->OnMessage(nullptr, kFormButton, id, 1); }
};

TEST_F(PrizeWheelForm, RunsFortyEightStepsThenStopsOnTheServersSlot) {
  ASSERT_NE(Menu_Open(MenuId_Baitai, nullptr), nullptr);
  Frames(5);
  WheelView v;
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_TRUE(v.drawAvailable);
  EXPECT_FALSE(v.spinAvailable);
  Press(43525);  // spin before a prize set: refused
  Reply(5);      // a start the wheel did not ask for is still shown as the server says
  Form_DestroyAll();
  EXPECT_FALSE(Wheel_View(&v));
  Reply(3);  // no wheel: ignored
  // The new wheel starts afresh: had it kept the earlier start or taken the ignored prize set, the
  // draw and spin flags checked next would differ.
  ASSERT_NE(Menu_Open(MenuId_Baitai, nullptr), nullptr);
  Frames(5);
  Reply(3);
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_FALSE(v.drawAvailable);
  EXPECT_TRUE(v.spinAvailable);
  EXPECT_EQ(+v.prizeCodes[0], 1);
  Reply(5);
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_EQ(v.runUp, kWheelRunUpSteps);
  // The value -2 means the wheel is spinning without a slot from the server yet; it turns to -1
  // once the wheel has stopped.
  EXPECT_EQ(v.target, -2);
  Frames(3 * kWheelRunUpSteps);
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_EQ(v.runUp, 0);
  // Five slots on from the present one, wrapping at 16: from 13 it is slot 2. Fifteen frames are
  // then exactly the five steps needed.
  const std::int32_t target = (v.current + 5) % 16;
  Reply(7, target);
  Frames(3 * 5);
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_EQ(v.current, target);
  EXPECT_EQ(v.target, -1);
  EXPECT_TRUE(v.drawAvailable);
  // Nine frames would be three more steps if the wheel were still moving.
  Frames(9);
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_EQ(v.current, target);  // stopped
}

TEST_F(PrizeWheelForm, TheAutomaticModeStopsWhenItsCountIsUsedUp) {
  ASSERT_NE(Menu_Open(MenuId_Baitai, nullptr), nullptr);
  Frames(5);
  WheelView v;
  Press(43527);  // locked while a draw may be asked
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_EQ(v.automatic, 0);
  Reply(3);
  // The same press works now because the prize set has ended the phase in which a draw may be
  // asked.
  Press(43527);
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_EQ(v.automatic, 1);
  Reply(5);
  Frames(3 * kWheelRunUpSteps);
  ASSERT_TRUE(Wheel_View(&v));
  // The next slot is one step away, so three frames bring the wheel to its stop, where the
  // automatic mode looks at its count. The remainder matters: from slot 15 a plain 16 would be
  // refused.
  Reply(7, (v.current + 1) % 16);
  Frames(3);
  ASSERT_TRUE(Wheel_View(&v));
  EXPECT_EQ(v.automatic, 0);  // the empty count box reads 0
}

}  // namespace
