// The server's army messages keep the army in the game state: members join, leave, are sent
// away, change rank and come online; posts rotate through the four board records; the whole
// record and the member list arrive; the two questions answer with 3135 and 3216; the army list
// refreshes the name cache. A message of another length, or naming an unknown member, changes
// nothing.

#include "client/windows/character/army_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/army_cache.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/query_bars.h"
#include "client/net/wrong_length.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/windows/character/army_data.h"
#include "client/windows/character/status_messages.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "engine/platform/byte_reader.h"
#include "tests/support/hud_pool.h"
#include "tests/support/test_env.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One message caught on its way out, with its own copy of the payload so that a test can read it
// after the sender has returned.
struct ArmySent {
  std::uint16_t code;
  Bytes bytes;
};
std::vector<ArmySent> g_armySent;
// The middle argument is ignored. The bytes are copied because the payload pointer belongs to the
// caller.
void RecordArmySend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_armySent.push_back({code, Bytes(p, p + length)});
}
std::vector<std::string> g_armyLog;
// The sink takes a plain function pointer, so the lines are collected in a global that SetUp
// empties.
void RecordArmyLog(const char* line) { g_armyLog.emplace_back(line); }

// Members are numbered from 2001 upwards, so even an army of fifty (2001 to 2050) never contains
// the player's id by accident.
constexpr std::int32_t kArmyMe = 1005, kArmyLeader = 2001;

// Builds the 31-byte member entry shared by the messages and the army block: name at 0, id at 15,
// contribution at 19, level at 23, job at 25 and status at 26. The rank at 29 stays zero. A name
// of 15 characters or more fills its field without a terminating zero.
Bytes ArmyEntry(std::int32_t id, const char* name, std::uint16_t level = 40, std::uint16_t status = 0,
                std::int32_t contribution = 0, std::uint8_t job = 1) {
  Bytes e(31, 0);
  std::memcpy(e.data(), name, std::min<std::size_t>(std::strlen(name), 15));
  StoreLe32(e.data() + 15, static_cast<std::uint32_t>(id));
  StoreLe32(e.data() + 19, static_cast<std::uint32_t>(contribution));
  StoreLe16(e.data() + 23, level);
  e[25] = job;
  StoreLe16(e.data() + 26, status);
  return e;
}

// Puts the zeroed leading bytes before a body, four by default; in these messages the content
// starts at offset 4.
Bytes Prefixed(const Bytes& body, std::size_t skip = 4) {
  Bytes p(skip, 0);
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

// The layout shared by the contribution, leave, expel and officer messages: id at 4, name at 8 to
// 22 and, in the 27-byte form only, a number at 23.
Bytes IdNamePayload(std::int32_t id, const char* name, std::int32_t tail, std::size_t size = 27) {
  Bytes p(size, 0);
  StoreLe32(p.data() + 4, static_cast<std::uint32_t>(id));
  std::memcpy(p.data() + 8, name, std::min<std::size_t>(std::strlen(name), 15));
  // The 23-byte form ends where the number would begin, so storing it would write past the vector.
  if (size >= 27) StoreLe32(p.data() + 23, static_cast<std::uint32_t>(tail));
  return p;
}

// Builds one board record. Bytes 2 to 5 are the four numbers of the headline, so first = 9 gives
// 9-10-11-12. The text is cut to 102 bytes from offset 11, which leaves byte 113 as its
// terminating zero.
Bytes Post(const char* text, std::uint8_t first = 1) {
  Bytes p(114, 0);
  for (int i = 0; i < 4; ++i) p[2 + i] = static_cast<std::uint8_t>(first + i);
  std::memcpy(p.data() + 11, text, std::min<std::size_t>(std::strlen(text), 102));
  return p;
}

using ArmyHandler = int (*)(const std::uint8_t*, int, int, const MessageHeader*);
// Passes the vector's own size as the length, so a test chooses the length a handler sees by
// sizing the payload.
int Call(ArmyHandler h, const Bytes& p) { return h(p.data(), static_cast<int>(p.size()), 0, nullptr); }

class ArmyMessages : public ::testing::Test {
 protected:
  // Everything the handlers touch is global, so it is rebuilt for each test. The player's id is
  // written after State_FreeAllForTest, because it lives in the state that call discards.
  void SetUp() override {
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(1024));
    Menu_Init();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    State_GetGameState()->own.head.id = kArmyMe;
    // Each message id gets a short text of its own, so LastLine tells which one a handler chose
    // and what it filled in. 20390 is the pattern for a board post's headline.
    const std::string texts = dir_.Write("TEXT.TXT",
                                         "[name]\nitem=20418,left %s\nitem=20419,expelled %s\nitem=20420,vice %s\n"
                                         "item=20421,you were expelled\nitem=20422,you are vice\nitem=20423,%s gave %d\n"
                                         "item=20424,disbanded\nitem=20425,joined %s\nitem=20426,you joined %s\n"
                                         "item=20427,%s of %s invites you\nitem=20543,you gave %d\n"
                                         "item=21428,you are officer\nitem=21429,officer %s\nitem=5000107,%s is online\n"
                                         "item=5000125,stat up %d\nitem=5000129,stat down %d\nitem=20830,%s asks %s\n"
                                         "item=20390,%d-%d-%d-%d\n")
                                  .string();
    Text_ResetTables();
    Text_LoadResourceTables(texts.c_str());
    Text_LoadNameTable(texts.c_str());
    Win_Chat_Reset();
    Win_Army_ResetData();
    Menu_ClearArmyCache();
    g_armySent.clear();
    g_armyLog.clear();
    Win_Base_SetSendHook(&RecordArmySend);
    Net_SetWrongLengthSink(&RecordArmyLog);
    Net_ResetWrongLengthLog();
  }
  void TearDown() override {
    // The hooks are removed first, so that nothing done while tearing down is recorded.
    Win_Base_SetSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Dlg_ClearQueryBars();
    Menu_Init();
    Menu_ClearArmyCache();
    Win_Army_ResetData();
    Text_ResetTables();
    qvtest::StopHudPool();
    State_FreeAllForTest();
  }
  // An army of `count` members (ids 2001.., the player's id among them when `withMe`), led by 2001.
  static void MakeArmy(std::int32_t count, bool withMe = false) {
    // Writes the block directly instead of going through the handlers, so a test's starting point
    // does not depend on the code it checks. With count 3 and withMe the ids are 2001, 2002 and
    // 1005: the player takes the last slot.
    std::uint8_t* b = World_GetArmyBlock();
    std::memset(b, 0, army_block::kBytes);
    StoreLe32(b, 77);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t id = withMe && i == count - 1 ? kArmyMe : kArmyLeader + i;
      const std::string name = "M" + std::to_string(i);
      // Levels rise with the slot, 30, 31, 32 and so on, which the sorting test relies on. Status
      // and contribution start at zero, so members begin offline.
      const Bytes e = ArmyEntry(id, name.c_str(), static_cast<std::uint16_t>(30 + i));
      std::memcpy(b + army_block::kMembersAt + 31 * i, e.data(), 31);
    }
    StoreLe16(b + army_block::kCountAt, static_cast<std::uint16_t>(count));
    StoreLe32(b + army_block::kLeaderIdAt, kArmyLeader);
    // The six letters are copied without a terminator; the block was zeroed above, so one follows.
    std::memcpy(b + army_block::kNameAt, "Wolves", 6);
  }
  static std::string LastLine() {
    // newest is negative while the ring is empty, and then the empty string is returned instead of
    // indexing the ring.
    const ChatLineRing& r = Win_Chat_GetRing();
    return r.newest >= 0 ? std::string(r.lines[static_cast<std::size_t>(r.newest)].text) : std::string();
  }
  // Compared before and after a call to show that a handler stayed silent.
  static std::int32_t Lines() { return Win_Chat_GetRing().count; }
  // A copy of the whole block, so one comparison catches a change in any field.
  static Bytes Block() { return Bytes(World_GetArmyBlock(), World_GetArmyBlock() + army_block::kBytes); }
  static std::int32_t Vice() { return World_GetArmyViceLeaderId(); }
  static std::int32_t Officer() { return World_GetArmyOfficerId(); }
  qvtest::TempDir dir_;
};

TEST_F(ArmyMessages, EveryHandlerDropsAnotherLengthWithALogLineAndChangesNothing) {
  MakeArmy(3);
  struct Case {
    int code;
    ArmyHandler handler;
    int length;
  };
  // Message 4141 has no fixed size. Its 8 is the smallest accepted length, so the loop tries 7 and
  // 3 for it, where the others get one byte too few and one too many.
  const Case cases[] = {
      {4108, &Msg_OnArmyMembers, kArmyInfoBytes},         {4109, &Msg_OnArmyListPage, kArmyListPageBytes},
      {4110, &Msg_OnArmyBoardPost, kArmyPostUpdateBytes}, {4112, &Msg_OnArmyMemberJoined, kArmyMemberJoinedBytes},
      {4113, &Msg_OnArmyContribution, kArmyContributionBytes}, {4114, &Msg_OnArmyMemberLeft, kArmyMemberGoneBytes},
      {4115, &Msg_OnArmyMemberExpelled, kArmyMemberGoneBytes}, {4116, &Msg_OnArmyOfficerSet, kArmyOfficerBytes},
      {4117, &Msg_OnArmyMemberStatus, kArmyMemberStatusBytes}, {4118, &Msg_OnArmyRecord, kArmyRecordBytes},
      {4119, &Msg_OnArmyBoardPosts, kArmyPostListBytes},   {4120, &Msg_OnArmyInvite, kArmyInviteBytes},
      {4164, &Msg_OnArmyQuestion, kArmyQuestionBytes},     {4204, &Msg_OnArmyStatB, kArmyStatBytes},
      {4141, &Msg_OnArmyList, 8},
  };
  for (const Case& c : cases) {
    for (const int length : {c.length - 1, c.code == 4141 ? 3 : c.length + 1}) {
      // A non-zero filler: a handler that read the payload despite its length would leave visible
      // traces in the block.
      Bytes p(static_cast<std::size_t>(length), 0x11);
      const Bytes before = Block();
      const std::int32_t lines = Lines();
      g_armyLog.clear();
      {
        // The handlers are not told their message code. The scope supplies it, and the log line
        // checked below names it.
        NetHandlingScope scope(c.code);
        Call(c.handler, p);
      }
      EXPECT_EQ(Block(), before) << c.code << " length " << length;
      EXPECT_EQ(Lines(), lines) << c.code;
      EXPECT_EQ(Dlg_GetQueryBar(5), nullptr) << c.code;
      ASSERT_EQ(g_armyLog.size(), 1u) << c.code << " length " << length;
      EXPECT_NE(g_armyLog[0].find("message " + std::to_string(c.code) + " dropped"), std::string::npos) << g_armyLog[0];
    }
  }
  EXPECT_EQ(Menu_CountArmyEntries(), 0);
}

TEST_F(ArmyMessages, MemberListTakesOnlyACountOfOneToFiftyAndKeepsStatusAndRank) {
  MakeArmy(2);
  Win_Army_Member(0)->status = 1;
  Win_Army_Member(0)->rank = 4;
  // The payload holds a real entry for id 9, so a count taken by mistake would show up as a
  // changed first member.
  for (const std::int32_t count : {0, 51, -1}) {
    Bytes p(kArmyInfoBytes, 0);
    StoreLe32(p.data() + 4, static_cast<std::uint32_t>(count));
    const Bytes e = ArmyEntry(9, "Nine");
    std::memcpy(p.data() + 8, e.data(), 31);
    Call(&Msg_OnArmyMembers, p);
    EXPECT_EQ(World_GetArmyMemberCount(), 2) << count;
    // Unary plus turns the field into a plain value. The test macros bind their arguments by
    // reference, and the id lies at the odd offset 15 of its entry.
    EXPECT_EQ(+Win_Army_Member(0)->characterId, kArmyLeader) << count;
  }
  Bytes p(kArmyInfoBytes, 0);
  StoreLe32(p.data() + 4, 3);
  for (int i = 0; i < 3; ++i) {
    const Bytes e = ArmyEntry(500 + i, "New", 60, 0xFFFF, 7);
    std::memcpy(p.data() + 8 + 31 * i, e.data(), 31);
  }
  p[8 + 29] = 5;  // a rank in the message is not taken
  Call(&Msg_OnArmyMembers, p);
  EXPECT_EQ(World_GetArmyMemberCount(), 3);
  // Status and rank stay with the slot, not with the character: slot 0 held 2001 and now holds
  // 500, yet it still shows status 1 and rank 4 instead of the 0xFFFF and 5 that were sent.
  const ArmyMemberEntry m = *Win_Army_Member(0);
  EXPECT_EQ(+m.characterId, 500);
  EXPECT_EQ(+m.level, 60);
  EXPECT_EQ(+m.status, 1) << "status kept";
  EXPECT_EQ(+m.rank, 4) << "rank kept";
}

TEST_F(ArmyMessages, AMemberJoinsOnceAndNeverBeyondFifty) {
  // One below the limit, so the first join fills the last slot.
  MakeArmy(49);
  Call(&Msg_OnArmyMemberJoined, Prefixed(ArmyEntry(900, "Nova")));
  EXPECT_EQ(World_GetArmyMemberCount(), 50);
  EXPECT_EQ(LastLine(), "joined Nova");
  const std::int32_t lines = Lines();
  Call(&Msg_OnArmyMemberJoined, Prefixed(ArmyEntry(900, "Nova")));
  Call(&Msg_OnArmyMemberJoined, Prefixed(ArmyEntry(901, "Late")));
  EXPECT_EQ(World_GetArmyMemberCount(), 50) << "twice, or beyond fifty: ignored";
  EXPECT_EQ(Lines(), lines);
  // A join naming the player prints its line even with the army full, and adds no entry.
  Call(&Msg_OnArmyMemberJoined, Prefixed(ArmyEntry(kArmyMe, "Me")));
  EXPECT_EQ(LastLine(), "you joined Wolves");
  EXPECT_EQ(World_GetArmyMemberCount(), 50);
}

TEST_F(ArmyMessages, ContributionGrowsTheMemberAndTheArmyEvenForAStranger) {
  // The two members are 2001 and the player, so the id 4444 used below belongs to nobody.
  MakeArmy(2, true);
  Call(&Msg_OnArmyContribution, IdNamePayload(kArmyLeader, "M0", 25));
  EXPECT_EQ(+Win_Army_Member(0)->contribution, 25);
  EXPECT_EQ(LastLine(), "M0 gave 25");
  Call(&Msg_OnArmyContribution, IdNamePayload(kArmyMe, "Me", 5));
  EXPECT_EQ(LastLine(), "you gave 5");
  Call(&Msg_OnArmyContribution, IdNamePayload(4444, "Who", 100));
  // 25 + 5 + 100 = 130: the stranger's 100 counts for the army although no member entry takes it.
  EXPECT_EQ(World_GetArmyValue1630(), 130) << "points grow by every amount";
}

TEST_F(ArmyMessages, LeavingAndExpulsionAboutThePlayerClearTheArmy) {
  struct Case {
    ArmyHandler handler;
    const char* lastLine;
  };
  for (const Case c : {Case{&Msg_OnArmyMemberLeft, ""}, Case{&Msg_OnArmyMemberExpelled, "you were expelled"}}) {
    // Leaving prints nothing, so a line left over from another round would spoil the comparison
    // with the empty string.
    Win_Chat_Reset();
    MakeArmy(3, true);
    // A post and a board line are planted first, to show that both the records and the window's
    // copy are cleared along with the army.
    std::memcpy(World_GetArmyExtraRecord(0) + 11, "hello", 5);
    Win_Army_Data().board[0][0] = 'x';
    Call(c.handler, IdNamePayload(kArmyMe, "Me", 0, 23));
    EXPECT_EQ(World_GetArmyId(), 0);
    EXPECT_EQ(World_GetArmyExtraRecord(0)[11], 0);
    EXPECT_TRUE(Win_Army_BoardEmpty());
    EXPECT_EQ(LastLine(), c.lastLine);
  }
}

TEST_F(ArmyMessages, AnotherMemberLeavingMovesTheLaterOnesUp) {
  MakeArmy(4);
  // Slots 2001, 2002, 2003, 2004 become 2001, 2003, 2004 and an empty one, so the order of those
  // who stay is kept.
  Call(&Msg_OnArmyMemberExpelled, IdNamePayload(kArmyLeader + 1, "M1", 0, 23));
  EXPECT_EQ(World_GetArmyMemberCount(), 3);
  EXPECT_EQ(+Win_Army_Member(1)->characterId, kArmyLeader + 2);
  EXPECT_EQ(+Win_Army_Member(3)->characterId, 0) << "the last used slot is zeroed";
  EXPECT_EQ(LastLine(), "expelled M1");
  const Bytes before = Block();
  const std::int32_t lines = Lines();
  Call(&Msg_OnArmyMemberLeft, IdNamePayload(7777, "Nobody", 0, 23));
  EXPECT_EQ(Block(), before) << "an unknown id changes nothing";
  EXPECT_EQ(Lines(), lines);
}

TEST_F(ArmyMessages, OfficersMoveBetweenViceAndThird) {
  MakeArmy(4);
  // M2 begins as third officer, so naming it vice leader has to move it and not just fill a second
  // place.
  StoreLe32(World_GetArmyBlock() + army_block::kOfficerIdAt, kArmyLeader + 2);
  Call(&Msg_OnArmyOfficerSet, IdNamePayload(kArmyLeader + 2, "M2", 0));
  EXPECT_EQ(Vice(), kArmyLeader + 2);
  EXPECT_EQ(Officer(), 0) << "the third officer named vice leader leaves the third place";
  EXPECT_EQ(std::string(World_GetArmyViceLeaderName()), "M2");
  EXPECT_EQ(LastLine(), "vice M2");
  // The number at the end of the message picks the post: 0 is vice leader, 1 is third officer. The
  // previous post is emptied together with its stored name.
  Call(&Msg_OnArmyOfficerSet, IdNamePayload(kArmyLeader + 2, "M2", 1));
  EXPECT_EQ(Officer(), kArmyLeader + 2);
  EXPECT_EQ(Vice(), 0);
  EXPECT_EQ(std::string(World_GetArmyViceLeaderName()), "");
  EXPECT_EQ(LastLine(), "officer M2");
  // The player is not in this army's list, yet still gets the personal line instead of the one
  // with a name.
  Call(&Msg_OnArmyOfficerSet, IdNamePayload(kArmyMe, "Me", 0));
  EXPECT_EQ(LastLine(), "you are vice");
}

TEST_F(ArmyMessages, AnOfflineMemberComingOnlineIsAnnouncedOnce) {
  MakeArmy(3);
  // The message's name differs from the stored "M1", which shows that the announcement uses the
  // name that was sent.
  const Bytes online = Prefixed(ArmyEntry(kArmyLeader + 1, "M1x", 77, 1, 3));
  Call(&Msg_OnArmyMemberStatus, online);
  EXPECT_EQ(LastLine(), "M1x is online");
  const ArmyMemberEntry m = *Win_Army_Member(1);
  EXPECT_EQ(+m.level, 77);
  EXPECT_EQ(+m.status, 1);
  const std::int32_t lines = Lines();
  // The line depends on the change from offline to online, so the same message again prints
  // nothing.
  Call(&Msg_OnArmyMemberStatus, online);
  EXPECT_EQ(Lines(), lines) << "already online: no second line";
  const Bytes before = Block();
  Call(&Msg_OnArmyMemberStatus, Prefixed(ArmyEntry(31337, "Ghost", 10, 1)));
  EXPECT_EQ(Block(), before);
  EXPECT_EQ(Lines(), lines);
}

TEST_F(ArmyMessages, TheWholeRecordSetsThePlayersOwnOnlineBit) {
  Bytes block(army_block::kBytes, 0);
  StoreLe32(block.data(), 55);
  // The player's entry arrives with status 0, and the handler turns it to 1 itself. The empty
  // first slot must stay 0, which shows that only the player's entry is touched.
  const Bytes me = ArmyEntry(kArmyMe, "Me", 50, 0);
  std::memcpy(block.data() + army_block::kMembersAt + 31, me.data(), 31);
  StoreLe16(block.data() + army_block::kCountAt, 2);
  Bytes p = Prefixed(block);
  // The message is given its exact length, since another one would be dropped.
  p.resize(kArmyRecordBytes, 0);
  Call(&Msg_OnArmyRecord, p);
  EXPECT_EQ(World_GetArmyId(), 55);
  EXPECT_EQ(+Win_Army_Member(1)->status, 1);
  EXPECT_EQ(+Win_Army_Member(0)->status, 0);
}

TEST_F(ArmyMessages, PostsFillFreeRecordsThenTheFifthDropsRecordZero) {
  MakeArmy(2);
  // Three posts take records 0 to 2, and the fourth takes the last free one. From the fifth on,
  // the records move down by one and the new post goes into record 3.
  for (const char* t : {"A", "B", "C"}) Call(&Msg_OnArmyBoardPost, Prefixed(Post(t)));
  Call(&Msg_OnArmyBoardPost, Prefixed(Post("D")));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(World_GetArmyExtraRecord(3)) + 11), "D") << "record 3 filled";
  Call(&Msg_OnArmyBoardPost, Prefixed(Post("E", 9)));
  const char* expect[4] = {"B", "C", "D", "E"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::string(reinterpret_cast<char*>(World_GetArmyExtraRecord(i)) + 11), expect[i]) << i;
  const ArmyWindowData& d = Win_Army_Data();
  EXPECT_EQ(std::string(d.board[0]), "9-10-11-12");
  // The board shows the newest post first, four lines to each: a headline and three of text. The
  // first text lines are therefore 1 for E, 5 for D, 9 for C and 13 for B.
  EXPECT_EQ(std::string(d.board[1]), "E");
  EXPECT_EQ(std::string(d.board[5]), "D");
  EXPECT_EQ(std::string(d.board[13]), "B") << "E, D, C, B shown: A fell off";
}

TEST_F(ArmyMessages, ThePostListSetsTheRecordsOnly) {
  Bytes p(kArmyPostListBytes, 0);
  for (int i = 0; i < 4; ++i) {
    const Bytes post = Post(i == 0 ? "zero" : "other");
    std::memcpy(p.data() + 4 + 114 * i, post.data(), 114);
  }
  Call(&Msg_OnArmyBoardPosts, p);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(World_GetArmyExtraRecord(0)) + 11), "zero");
  // The list fills the stored records but leaves the window's board lines as they were, unlike a
  // single post, which changes both.
  EXPECT_TRUE(Win_Army_BoardEmpty());
}

TEST_F(ArmyMessages, TheInvitationsYesSendsThePlayersCardWithTheValue) {
  State_GetGameState()->own.level = 33;
  Bytes p(kArmyInviteBytes, 0);
  // This value is not shown to the player. It comes back through the answer's pointer argument and
  // has to end up at offset 32 of the reply.
  StoreLe32(p.data() + 8, 0xA1B2C3);
  std::memcpy(p.data() + 12, "Chief", 5);
  std::memcpy(p.data() + 27, "Wolves", 6);
  Call(&Msg_OnArmyInvite, p);
  ASSERT_NE(Dlg_GetQueryBar(5), nullptr);
  // Answer 2 is no and sends nothing at all; only answer 1 produces the 36-byte reply.
  Win_Army_OnInviteAnswer(reinterpret_cast<void*>(std::intptr_t{0xA1B2C3}), 2);
  EXPECT_TRUE(g_armySent.empty()) << "no";
  Win_Army_OnInviteAnswer(reinterpret_cast<void*>(std::intptr_t{0xA1B2C3}), 1);
  ASSERT_EQ(g_armySent.size(), 1u);
  const ArmySent& s = g_armySent[0];
  EXPECT_EQ(s.code, 3135);
  ASSERT_EQ(s.bytes.size(), 36u);
  EXPECT_EQ(LoadLe32(s.bytes.data() + 15), static_cast<std::uint32_t>(kArmyMe));
  EXPECT_EQ(LoadLe32(s.bytes.data() + 32), 0xA1B2C3u);
}

TEST_F(ArmyMessages, TheQuestionAnswersOneForYesAndZeroOtherwise) {
  Bytes p(kArmyQuestionBytes, 0);
  std::memcpy(p.data(), "A", 1);
  std::memcpy(p.data() + 15, "B", 1);
  Call(&Msg_OnArmyQuestion, p);
  ASSERT_NE(Dlg_GetQueryBar(7), nullptr);
  // Both answers are sent here, unlike the invitation's: 1 goes out as 1, and 2 goes out as 0.
  Win_Army_OnQuestionAnswer(nullptr, 1);
  Win_Army_OnQuestionAnswer(nullptr, 2);
  ASSERT_EQ(g_armySent.size(), 2u);
  EXPECT_EQ(g_armySent[0].code, 3216);
  EXPECT_EQ(LoadLe32(g_armySent[0].bytes.data()), 1u);
  EXPECT_EQ(LoadLe32(g_armySent[1].bytes.data()), 0u);
}

TEST_F(ArmyMessages, TheArmyListNeverReadsPastItsPayloadNorBeyond250) {
  // Id 11 is cached beforehand, so the first list has one entry to rename and one to add.
  Menu_AddArmyEntry(11, "Old", "OldLead");
  // Takes the announced count apart from the rows really present, so the two can disagree. A row
  // has 34 bytes: id, 15 bytes of name and 15 of second name.
  auto list = [](std::uint32_t said, std::uint32_t present, std::uint32_t firstId) {
    Bytes p(8 + 34 * static_cast<std::size_t>(present), 0);
    StoreLe32(p.data() + 4, said);
    for (std::uint32_t i = 0; i < present; ++i) {
      StoreLe32(p.data() + 8 + 34 * i, firstId + i);
      std::memcpy(p.data() + 8 + 34 * i + 4, "ArmyNameFifteen", 15);  // not terminated
      std::memcpy(p.data() + 8 + 34 * i + 19, "Lead", 4);
    }
    return p;
  };
  Call(&Msg_OnArmyList, list(1000000, 2, 11));  // a count far beyond the payload: cut to what is there
  // Id 11 was renewed in place and 12 added, so two entries stand although a million were
  // announced.
  EXPECT_EQ(Menu_CountArmyEntries(), 2);
  const ArmyCacheEntry* old = Menu_FindArmyEntry(11);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(std::string(Menu_ArmyFirstName(*old)), "ArmyNameFiftee") << "cut to 14 bytes and terminated";
  EXPECT_EQ(std::string(Menu_ArmySecondName(*old)), "Lead");
  Call(&Msg_OnArmyList, list(300, 300, 1000));
  // Of the 300 rows only the first 250 are taken, on top of the two already cached.
  EXPECT_EQ(Menu_CountArmyEntries(), 2 + 250);
}

TEST_F(ArmyMessages, StatisticBFollowsWithALine) {
  MakeArmy(1);
  Bytes p(kArmyStatBytes, 0);
  StoreLe16(p.data() + 4, 321);
  StoreLe32(p.data() + 8, 15);
  Call(&Msg_OnArmyStatB, p);
  EXPECT_EQ(World_GetArmyWord1642(), 321);
  EXPECT_EQ(LastLine(), "stat up 15");
  // Byte 12 chooses the wording: 0 reports a rise and 1 a fall, while the amount at offset 8 stays
  // positive.
  p[12] = 1;
  Call(&Msg_OnArmyStatB, p);
  EXPECT_EQ(LastLine(), "stat down 15");
}

TEST_F(ArmyMessages, TheListPageClearsThePendingFlagOnlyWithTheRightLength) {
  ArmyWindowData& d = Win_Army_Data();
  d.pending = true;
  // One byte short, so the page is dropped and the flag still waits for a proper answer.
  Bytes p(kArmyListPageBytes - 1, 0);
  Call(&Msg_OnArmyListPage, p);
  EXPECT_TRUE(d.pending);
  p.assign(kArmyListPageBytes, 0);
  StoreLe32(p.data() + 4, 100);
  StoreLe32(p.data() + 8, 0xFFFFFFFF);  // rows taken as unsigned: at most 100
  StoreLe32(p.data() + 12, 120);
  // The hundredth row, at 16 + 53 * 99 = 5263. Finding its id below proves that the huge row count
  // was cut to 100 and not refused.
  StoreLe32(p.data() + 16 + 53 * 99, 4242);
  Call(&Msg_OnArmyListPage, p);
  EXPECT_FALSE(d.pending);
  EXPECT_EQ(d.firstIndex, 100);
  EXPECT_EQ(d.total, 120);
  EXPECT_EQ(+d.rows[99].armyId, 4242);
}

TEST_F(ArmyMessages, DisbandingClearsTheArmyAndSaysSo) {
  MakeArmy(5);
  // This message needs no content; its arrival alone clears the army.
  Call(&Msg_OnArmyDisbanded, Bytes{});
  EXPECT_EQ(World_GetArmyId(), 0);
  EXPECT_EQ(World_GetArmyMemberCount(), 0);
  EXPECT_EQ(LastLine(), "disbanded");
}

// ---- the army data ----

TEST_F(ArmyMessages, TheNameHeaderSortsDescendingThenAscendingWithoutTouchingTheBlock) {
  MakeArmy(4);
  const char* names[4] = {"Cid", "Abe", "Dan", "Bea"};
  for (int i = 0; i < 4; ++i) {
    std::memset(Win_Army_Member(i)->name, 0, 15);
    std::memcpy(Win_Army_Member(i)->name, names[i], 3);
  }
  const Bytes before = Block();
  // Receives slot numbers in display order, with room for a full army of fifty.
  std::int32_t rows[50];
  ASSERT_EQ(Win_Army_SortMembers(0, rows, 0), 4);
  // Direction 0 is descending: Dan, Cid, Bea, Abe are slots 2, 0, 3, 1. Direction 1 gives the
  // exact reverse.
  EXPECT_EQ((std::vector<std::int32_t>(rows, rows + 4)), (std::vector<std::int32_t>{2, 0, 3, 1}));
  ASSERT_EQ(Win_Army_SortMembers(0, rows, 1), 4);
  EXPECT_EQ((std::vector<std::int32_t>(rows, rows + 4)), (std::vector<std::int32_t>{1, 3, 0, 2}));
  ASSERT_EQ(Win_Army_SortMembers(2, rows, 1), 4);
  EXPECT_EQ((std::vector<std::int32_t>(rows, rows + 4)), (std::vector<std::int32_t>{0, 1, 2, 3})) << "levels 30..33";
  // A column that cannot be sorted returns -1 and leaves the remembered column at 2.
  EXPECT_EQ(Win_Army_SortMembers(4, rows, 1), -1);
  EXPECT_EQ(Win_Army_Data().sortColumn, 2);
  EXPECT_EQ(Block(), before);
}

TEST_F(ArmyMessages, LimitsAndPrivilegeRowsFollowTheLevel) {
  struct Case {
    std::int32_t level, limit, rows;
  };
  // The limit is ten members per level, held at 50 from level 5. The rows are the level plus one
  // up to 6, with a seventh at level 10 and none at level 0.
  for (const Case c : {Case{0, 0, 0}, Case{1, 10, 2}, Case{4, 40, 5}, Case{5, 50, 6}, Case{6, 50, 6}, Case{9, 50, 6},
                       Case{10, 50, 7}}) {
    EXPECT_EQ(Win_Army_MemberLimit(c.level), c.limit) << c.level;
    EXPECT_EQ(Win_Army_PrivilegeRows(c.level), c.rows) << c.level;
  }
}

TEST_F(ArmyMessages, APostIsCutIntoThreeLinesOnCharacterBoundaries) {
  std::string text(20, 'a');
  text += "\xA4\xA4";          // a double-byte character across the first line's end
  text += std::string(70, 'b');
  // The vector made by Post lives until the end of this statement, so the pointer into it holds
  // for the whole call.
  Win_Army_InsertBoardPost(*reinterpret_cast<const ArmyBoardPost*>(Post(text.c_str()).data()));
  const ArmyWindowData& d = Win_Army_Data();
  std::string joined;
  for (int line = 1; line <= 3; ++line) {
    const std::string l(d.board[line]);
    EXPECT_LE(l.size(), 35u) << line;
    // Walks the line by whole characters, two bytes for a lead byte. A line cut inside a character
    // would carry the position one past the size, and the comparison below would fail.
    std::size_t at = 0;
    while (at < l.size()) at += static_cast<unsigned char>(l[at]) >= 0x81 ? 2 : 1;
    EXPECT_EQ(at, l.size()) << "line " << line << " ends inside a character";
    joined += l;
  }
  // The three lines joined must be a plain beginning of the text, so no byte is lost or repeated
  // where it is cut. The text has 20 + 2 + 70 = 92 bytes, of which at least 90 have to appear.
  EXPECT_EQ(joined, text.substr(0, joined.size()));
  EXPECT_GE(joined.size(), 90u);
}

}  // namespace
