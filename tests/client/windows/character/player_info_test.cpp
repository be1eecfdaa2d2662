// Other players' information: the board's buttons and question (3308 only on yes, and only on the
// own job's board), the panel's request 3305, the summary and record messages with their bad
// forms, the values the panel shows from each and the cells' equipment slots.

#include "client/windows/character/player_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/message_box.h"
#include "client/menu/kit/window_driver.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/tables/game_state.h"
#include "client/windows/character/status_messages.h"
#include "client/windows/trade/player_board.h"
#include "client/world/game_state_access.h"
#include "client/world/player_rules.h"
#include "client/world/world_requests.h"
#include "engine/objects/controls.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/os/dialog.h"
#include "tests/support/hud_pool.h"
#include "tests/client/windows/character/window_steps.h"

namespace {

// One captured outgoing message. The payload is copied into the vector, so a test can inspect it
// after the sender's buffer is gone.
struct PlayerInfoSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
// File-level because the send hooks are plain function pointers and cannot carry a fixture. It
// outlives each test, so SetUp empties it.
std::vector<PlayerInfoSent> g_playerInfoSent;
void RecordPlayerInfoSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_playerInfoSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}
// Requests go through a second hook with a different signature. Forwarding them into the same list
// lets a test check one place whichever path the window used. It returns 1 to the caller after
// recording.
std::int32_t RecordPlayerInfoRequest(int code, const void* payload, int length, int) {
  RecordPlayerInfoSend(static_cast<std::uint16_t>(code), 0, payload, length);
  return 1;
}
std::vector<std::string> g_playerInfoLog;
void RecordPlayerInfoLog(const char* line) { g_playerInfoLog.emplace_back(line); }

// Builds a full-length summary: little-endian id at bytes 0 to 3, name from 4, level at 19 and job
// at 21. The name has 15 bytes before the level begins, so a longer one would be partly
// overwritten. The zero fill terminates shorter names.
std::vector<std::uint8_t> SummaryPayload(std::uint32_t id, std::uint8_t job, std::uint16_t level, const char* name) {
  std::vector<std::uint8_t> p(kPlayerInfoSlotPayload, 0);
  StoreLe32(p.data(), id);
  std::memcpy(p.data() + 4, name, std::strlen(name));
  StoreLe16(p.data() + 4 + 15, level);
  p[4 + 17] = job;
  p[4 + 19] = 2;
  return p;
}

// Builds a full-length record message: a four-byte id, then the record itself. Offsets on r count
// from the record's start, so r[1678] is byte 1682 of the message.
std::vector<std::uint8_t> RecordPayload(std::uint32_t id, std::uint8_t job) {
  std::vector<std::uint8_t> p(kPlayerInfoRecordPayload, 0);
  std::uint8_t* r = p.data() + 4;
  StoreLe32(p.data(), id);
  StoreLe32(r + 8, 7);
  r[5] = 1;
  std::memcpy(r + 41, "Rex", 3);
  StoreLe16(r + 1676, 0);
  r[1678] = job;
  // In address order: base words 1884.. hold 11..16, bonus words 1896.. hold +5, 0, -3, +1, +2, +3.
  const std::int16_t bonuses[6] = {5, 0, -3, 1, 2, 3};
  // Each word gets a different value, so a row reading the wrong offset shows up. Negative bonuses
  // are stored as two's complement: -3 becomes 0xFFFD, and the panel must read it back as signed.
  for (std::size_t i = 0; i < 6; ++i) {
    StoreLe16(r + 1884 + 2 * i, static_cast<std::uint16_t>(11 + i));
    StoreLe16(r + 1896 + 2 * i, static_cast<std::uint16_t>(bonuses[i]));
  }
  r[1908] = 1;
  StoreLe16(r + 1915, 30);
  StoreLe16(r + 1917, 41);
  // The two groups of eight bytes use separate ranges, 100 to 107 and 1 to 8, so a displayed
  // number tells which group and which index it came from. Byte 1938 between them stays zero.
  for (std::size_t i = 0; i < 8; ++i) {
    r[1930 + i] = static_cast<std::uint8_t>(100 + i);
    r[1939 + i] = static_cast<std::uint8_t>(i + 1);
  }
  return p;
}

class PlayerInfoTest : public ::testing::Test {
 protected:
  // If the world does not start, the fatal assertion ends SetUp and googletest skips the test
  // body, but TearDown still runs. The entries, browse state and recorders are process-wide, so
  // they are emptied before each test.
  void SetUp() override {
    ASSERT_TRUE(windowsteps::StartWindowWorld());
    Win_PlayerInfo_ClearAll();
    Win_Stall_ResetBrowse();
    g_playerInfoSent.clear();
    g_playerInfoLog.clear();
    Win_Base_SetSendHook(&RecordPlayerInfoSend);
    Msg_SetRequestSendHook(&RecordPlayerInfoRequest);
    Net_SetWrongLengthSink(&RecordPlayerInfoLog);
    Net_ResetWrongLengthLog();
    os::headless::ClearBoxes();
    // The board tests depend on this job: board 2 counts as the player's own and asks the
    // question, while board 4 does not.
    World_SetPlayerJob(2);
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  // The hooks and the sink go back to null so that later tests in the same process do not write
  // into these recorders.
  void TearDown() override {
    Net_Disconnect();
    Win_Base_SetSendHook(nullptr);
    Msg_SetRequestSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Menu_Init();
    Win_PlayerInfo_ClearAll();
    Win_Stall_ResetBrowse();
    qvtest::StopHudPool();
    State_FreeAllForTest();
  }
  // Answers the open message box without a mouse: it deactivates the box, stores the button id as
  // pressed, then runs three frames so the window code can act on it. The fatal assertion returns
  // only from this helper, so the calling test carries on after a missing box.
  static void Answer(std::int32_t button) {
    SceneObject* box = Menu_Get(MenuId_MessageBox);
    ASSERT_NE(box, nullptr);
    Obj_SetActive(box, 0);
    ElementView(box).pressed() = button;
    qvtest::HudFrames(3);
  }
  // Returns copies in sending order. A result does not grow with later sends, so a test must call
  // this again after another action.
  static std::vector<PlayerInfoSent> SentOf(std::uint16_t code) {
    std::vector<PlayerInfoSent> out;
    for (const PlayerInfoSent& s : g_playerInfoSent)
      if (s.code == code) out.push_back(s);
    return out;
  }
  // Reads the panel text for a label id without drawing. A negative id asks for the right column,
  // as with -20629 below.
  static std::string ValueOf(std::int32_t label) {
    char t[64];
    Win_PlayerData_ValueText(label, t, sizeof t);
    return t;
  }
  static std::string BonusOf(std::int32_t row) {
    char t[64];
    Win_PlayerData_BonusText(row, t, sizeof t);
    return t;
  }
  // The length is passed apart from the buffer, so a message can be declared one byte short while
  // the full data still lies behind it. The scope is opened with the code because the handlers
  // take no code argument. A code other than the summary's goes to the record handler.
  static void Deliver(std::uint16_t code, const std::vector<std::uint8_t>& p, std::size_t length) {
    NetHandlingScope scope(code);
    if (code == kMsgPlayerInfoSlot) Win_PlayerData_OnSummary(p.data(), static_cast<int>(length), 0, nullptr);
    else Win_PlayerData_OnRecord(p.data(), static_cast<int>(length), 0, nullptr);
  }
};

TEST_F(PlayerInfoTest, TheQuestionOnTheOwnJobsBoardSendsTheJobOnlyOnYes) {
  ASSERT_NE(windowsteps::Open(MenuId_PlayerInfoBoard, 2), nullptr);
  EXPECT_EQ(Win_PlayerBoard_Value(), 2);
  windowsteps::Press(MenuId_PlayerInfoBoard, kPlayerBoardConfirmButton);
  ASSERT_NE(Menu_Get(MenuId_MessageBox), nullptr) << "the question";
  // Refusing first also proves that the board survives a no, since the same board is pressed again
  // for the yes.
  Answer(kMsgBoxCancel);
  EXPECT_TRUE(SentOf(kMsgPlayerBoardConfirm).empty()) << "no sends nothing";
  EXPECT_NE(Menu_Get(MenuId_PlayerInfoBoard), nullptr);
  windowsteps::Press(MenuId_PlayerInfoBoard, kPlayerBoardConfirmButton);
  Answer(kMsgBoxOk);
  const auto sent = SentOf(kMsgPlayerBoardConfirm);
  ASSERT_EQ(sent.size(), 1u);
  // The payload is the job as a four-byte little-endian number. The single entry also shows that
  // the earlier refusal did not send anything late.
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{2, 0, 0, 0}));
}

TEST_F(PlayerInfoTest, AnotherJobsBoardAsksNothingAndSendsNothing) {
  ASSERT_NE(windowsteps::Open(MenuId_PlayerInfoBoard, 4), nullptr);
  windowsteps::Press(MenuId_PlayerInfoBoard, kPlayerBoardConfirmButton);
  EXPECT_EQ(Menu_Get(MenuId_MessageBox), nullptr);
  // This checks the whole list, not one code, so merely opening the board must not send anything
  // either.
  EXPECT_TRUE(g_playerInfoSent.empty());
  EXPECT_NE(Menu_Get(MenuId_PlayerInfoBoard), nullptr) << "the board stays";
}

TEST_F(PlayerInfoTest, TheButtonCallbackOnlyRecordsTheClick) {
  ASSERT_NE(windowsteps::Open(MenuId_PlayerInfoBoard, 3), nullptr);
  SceneObject* w = Menu_Get(MenuId_PlayerInfoBoard);
  WindowRef ref(w, Menu_GetWindowBody(w));
  SceneObject* data = ref.Find(kPlayerBoardDataButton);
  ASSERT_NE(data, nullptr);
  // Pressed is cleared first so that the value found afterwards can only come from the callback.
  // No frames run in between, so the window has had no turn to act on the click.
  ElementView(w).pressed() = 0;
  Win_PlayerInfo_ButtonCallback(data, ElementEvent_Click, kPlayerBoardDataButton);
  EXPECT_EQ(ElementView(w).pressed(), kPlayerBoardDataButton);
  EXPECT_NE(Menu_Get(MenuId_PlayerInfoBoard), nullptr);
  EXPECT_EQ(Menu_Get(MenuId_PlayerInfoData), nullptr) << "what the id does is the window's business";
  ElementView(w).pressed() = 0;
  // With a null element the callback must leave pressed alone, even though the id 11 is not zero.
  Win_PlayerInfo_ButtonCallback(nullptr, ElementEvent_Click, 11);
  EXPECT_EQ(ElementView(w).pressed(), 0);
}

TEST_F(PlayerInfoTest, ThePanelAsksZeroFirstThenTheLastIdAndClosingReopensTheBoard) {
  ASSERT_NE(windowsteps::Open(MenuId_PlayerInfoBoard, 3), nullptr);
  windowsteps::Press(MenuId_PlayerInfoBoard, kPlayerBoardDataButton);
  EXPECT_EQ(Menu_Get(MenuId_PlayerInfoBoard), nullptr);
  ASSERT_NE(Menu_Get(MenuId_PlayerInfoData), nullptr);
  auto sent = SentOf(kMsgPlayerInfoRequest);
  ASSERT_EQ(sent.size(), 1u);
  // The request is the board's job followed by a player id, each four bytes little-endian. The id
  // is zero because no entry for job 3 has been stored yet.
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{3, 0, 0, 0, 0, 0, 0, 0}));
  // The id has four different bytes, so the second request shows both that it was remembered and
  // its byte order: 0x01020304 goes out as 4, 3, 2, 1.
  Deliver(kMsgPlayerInfoSlot, SummaryPayload(0x01020304, 3, 9, "Sam"), kPlayerInfoSlotPayload);
  windowsteps::Press(MenuId_PlayerInfoData, 4);
  ASSERT_NE(Menu_Get(MenuId_PlayerInfoBoard), nullptr) << "closing the panel reopens the board";
  EXPECT_EQ(Win_PlayerBoard_Value(), 3);
  windowsteps::Press(MenuId_PlayerInfoBoard, kPlayerBoardDataButton);
  sent = SentOf(kMsgPlayerInfoRequest);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].bytes, (std::vector<std::uint8_t>{3, 0, 0, 0, 4, 3, 2, 1}));
}

TEST_F(PlayerInfoTest, ARecordReplacesTheSummaryAndALaterSummaryBringsTheQuestionMarksBack) {
  // The value texts follow the board's current job, so it is set directly here, with no window
  // open. The messages below carry the same job 2.
  Win_PlayerBoard_SetValue(2);
  EXPECT_EQ(ValueOf(20611), "") << "nothing known";
  EXPECT_EQ(ValueOf(20617), "?");
  Deliver(kMsgPlayerInfoSlot, SummaryPayload(5, 2, 0, "Sam"), kPlayerInfoSlotPayload);
  EXPECT_EQ(ValueOf(20378), "Sam");
  EXPECT_EQ(ValueOf(20611), "") << "a summary of level 0 shows no level";
  EXPECT_EQ(ValueOf(20617), "?");
  EXPECT_EQ(BonusOf(0), "?");
  // The record uses another id and name than the summary, so leftovers from the first message
  // would be noticed.
  Deliver(kMsgPlayerInfoRecord, RecordPayload(6, 2), kPlayerInfoRecordPayload);
  EXPECT_EQ(Win_PlayerInfo_Entry(2)->playerId, 6u);
  EXPECT_EQ(Win_PlayerInfo_Entry(2)->summary.name[0], 0) << "storing the record clears the summary";
  EXPECT_EQ(ValueOf(20378), "Rex");
  EXPECT_EQ(ValueOf(20611), "0") << "a record of level 0 shows 0";
  // The rows read 1884, 1886, 1892, 1888, 1890, 1894: the third row shows the word at 1892.
  const char* bases[6] = {"11", "12", "15", "13", "14", "16"};
  // The bonuses follow the same row order as the bases, so the third row reads the word at 1904,
  // which holds 2. Positive values get a plus sign and zero gives an empty text, not "+0".
  const char* bonuses[6] = {"+5", "", "+2", "-3", "+1", "+3"};
  for (std::int32_t row = 0; row < 6; ++row) {
    EXPECT_EQ(ValueOf(20617 + row), bases[row]) << row;
    EXPECT_EQ(BonusOf(row), bonuses[row]) << row;
  }
  EXPECT_EQ(ValueOf(24024), "10") << "11 minus the byte";
  EXPECT_EQ(ValueOf(20635), "35");
  // The 1 is the first byte of the group at 1939; the 104 on the next line is the fifth byte of
  // the group at 1930.
  EXPECT_EQ(ValueOf(20625), "1") << "left column, left group row 1";
  EXPECT_EQ(ValueOf(-20629), "104") << "right column, right group row 1";
  EXPECT_EQ(ValueOf(20613), "?");
  Deliver(kMsgPlayerInfoSlot, SummaryPayload(7, 2, 12, "Sam"), kPlayerInfoSlotPayload);
  EXPECT_FALSE(Win_PlayerInfo_HasRecord(2));
  EXPECT_EQ(ValueOf(20617), "?");
  EXPECT_EQ(ValueOf(20611), "12");
}

TEST_F(PlayerInfoTest, ShortMessagesAndJobsOutsideOneToSixAreDroppedWithALine) {
  struct Case {
    const char* name;
    std::uint16_t code;
    std::vector<std::uint8_t> payload;
    std::size_t length;
    const char* line;
  };
  // The short cases build complete payloads and only declare one byte too few: 38 against 39, and
  // 9690 against 9691. The job cases have the full length, so the job alone causes the drop; 0 and
  // 7 lie just outside the range.
  const Case cases[] = {
      {"short summary", kMsgPlayerInfoSlot, SummaryPayload(1, 1, 5, "A"), 38,
       "message 3306 dropped: 38 bytes, at least 39 expected"},
      {"summary of job 0", kMsgPlayerInfoSlot, SummaryPayload(1, 0, 5, "A"), 39, "message 3306 dropped: job 0"},
      {"summary of job 7", kMsgPlayerInfoSlot, SummaryPayload(1, 7, 5, "A"), 39, "message 3306 dropped: job 7"},
      {"short record", kMsgPlayerInfoRecord, RecordPayload(1, 1), 9690,
       "message 3307 dropped: 9690 bytes, at least 9691 expected"},
      {"record of job 9", kMsgPlayerInfoRecord, RecordPayload(1, 9), 9691, "message 3307 dropped: job 9"},
  };
  for (const Case& c : cases) {
    g_playerInfoLog.clear();
    Deliver(c.code, c.payload, c.length);
    // Every job's entry is checked, because a bad message might be stored under a different job.
    // The payloads carry id 1, so an id of 0 means nothing was stored.
    for (std::int32_t job = 1; job <= kPlayerInfoJobs; ++job)
      EXPECT_EQ(Win_PlayerInfo_Entry(job)->playerId, 0u) << c.name << " job " << job;
    ASSERT_EQ(g_playerInfoLog.size(), 1u) << c.name;
    EXPECT_EQ(g_playerInfoLog[0], c.line) << c.name;
  }
}

TEST_F(PlayerInfoTest, ALongerRecordCopiesExactlyTheRecordBytes) {
  std::vector<std::uint8_t> p = RecordPayload(9, 4);
  // Sixteen extra bytes follow the record. The length check is a minimum, so the message is still
  // accepted, and the comparison starts after the four-byte id.
  p.resize(kPlayerInfoRecordPayload + 16, 0xEE);
  Deliver(kMsgPlayerInfoRecord, p, p.size());
  const PlayerInfoEntry* e = Win_PlayerInfo_Entry(4);
  EXPECT_EQ(e->playerId, 9u);
  EXPECT_EQ(std::memcmp(e->record, p.data() + 4, kPlayerInfoRecordBytes), 0);
}

TEST_F(PlayerInfoTest, CellsShowTheirSlotsAndThirteenAndFourteenNothing) {
  // Indexed by cell, with -1 meaning no slot. The order is not a simple count: cell 1 shows slot
  // 16, and cells 4 and 5 show slots 3 and 2.
  const std::int32_t want[15] = {0, 16, 1, 17, 3, 2, 4, 5, 6, 7, 8, 9, 10, -1, -1};
  for (std::int32_t k = 0; k < 15; ++k) EXPECT_EQ(Win_PlayerData_CellSlot(k), want[k]) << k;
  EXPECT_EQ(Win_PlayerData_CellSlot(15), 12);
  EXPECT_EQ(Win_PlayerData_CellSlot(19), -1);
}

TEST_F(PlayerInfoTest, ASceneChangeForgetsTheBoard) {
  ASSERT_NE(windowsteps::Open(MenuId_PlayerInfoBoard, 5), nullptr);
  EXPECT_EQ(Win_PlayerBoard_Value(), 5);
  // The board is still open with job 5 when the reset runs, so the zero below comes from the reset
  // and not from closing the window.
  World_ResetBeforeEnter();
  EXPECT_EQ(Win_PlayerBoard_Value(), 0);
  for (std::int32_t i = 0; i < kPlayerBoardLargeBlock; ++i) EXPECT_EQ(Win_PlayerBoard_LargeBlock()[i], 0);
}

}  // namespace
