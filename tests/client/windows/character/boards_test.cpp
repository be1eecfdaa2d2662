// The boards of the NPC option board: the header sort's order and tie order, the 18000-frame
// throttles, the blocks taken only at their exact lengths, the ranking filter, the city holders'
// one army request and sort, the ranking-list request of menu 56, the packed lists with their
// bounded unpacking, and the battle list's 200 rows and side totals.

#include "client/windows/character/boards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/army_cache.h"
#include "client/menu/kit/lists.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/soldier_tables.h"
#include "client/tables/state_helpers.h"
#include "client/windows/character/board_frame.h"
#include "client/windows/character/status_messages.h"
#include "client/world/state_blocks.h"
#include "client/world/status_bar.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "engine/platform/byte_reader.h"
#include "engine/platform/packed_block.h"
#include "tests/support/hud_pool.h"
#include "tests/client/windows/character/window_steps.h"
#include "tests/support/test_env.h"

namespace {

// One recorded send, with its payload copied so that it can be checked after the sender has
// returned.
struct BoardsSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
std::vector<BoardsSent> g_boardsSent;
// The send hook of these tests. It keeps the code and the payload in send order and ignores the
// second argument.
void RecordBoardsSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  g_boardsSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}

// The player's own id, set in SetUp and expected at the front of the ranking and army requests.
constexpr std::int32_t kBoardsMe = 1005;

// Gives each test an empty object pool, menu system and board data, and records sends. Tests open
// a board, feed a block to its message handler or press a button, then read the rows, the board
// data or the messages sent.
class BoardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Frees a pool that may be left over, so that the new one is created with the 4096 objects
    // asked for.
    Obj_FreePool();
    ASSERT_TRUE(qvtest::StartHudPool(4096));
    Menu_Init();
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    State_GetGameState()->own.head.id = kBoardsMe;
    std::memcpy(State_GetGameState()->own.head.name, "Alpha", 5);
    Text_ResetTables();
    Menu_ClearArmyCache();
    // Board data lives in globals that survive closing a window: lists, sort keys and request
    // frames. Left from an earlier test, they would hold back requests or add rows.
    Win_Board_ResetList58();
    Win_Board_ClearData();
    Win_Board_ResetList60();
    Win_Board_ResetList62();
    Win_Board_ResetData();
    g_boardsSent.clear();
    Win_Base_SetSendHook(&RecordBoardsSend);
    GameSocketId = Net_GetPolledSocket();
    Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    Net_Disconnect();
    Win_Base_SetSendHook(nullptr);
    Menu_Init();
    Win_Board_ClearData();
    Win_Board_ResetData();
    Win_Board_ResetList62();
    Menu_ClearArmyCache();
    qvtest::StopHudPool();
    State_FreeAllForTest();
  }
  // The rows a board shows, as a copy. A row is an index into the board's records, or the city's
  // code on menu 58. A closed board gives an empty list as well, so a test that expects no rows
  // must first assert that the board opened.
  static std::vector<std::int32_t> Rows(std::int32_t menu) {
    BoardFrame* b = Board_OpenBody(menu);
    if (b == nullptr) return {};
    std::span<std::int32_t> r = b->Rows();
    return std::vector<std::int32_t>(r.begin(), r.end());
  }
  static std::vector<BoardsSent> SentOf(std::uint16_t code) {
    std::vector<BoardsSent> out;
    for (const BoardsSent& s : g_boardsSent)
      if (s.code == code) out.push_back(s);
    return out;
  }
  // A ranking block of `n` records (force 1), record i of job 1 + i % 6.
  static std::vector<std::uint8_t> RankingPayload(std::int32_t n) {
    std::vector<std::uint8_t> p(kBoardRankingPayload, 0);
    for (std::int32_t i = 0; i < n; ++i) {
      // Records start at byte 4 and are 27 bytes long, so record 2 starts at byte 58.
      std::uint8_t* r = p.data() + 4 + 27 * i;
      // The value falls from 100 as i grows. Past record 100 it wraps in 16 bits: record 119 gets
      // -19, stored as 65517.
      StoreLe16(r, static_cast<std::uint16_t>(100 - i));
      r[3] = static_cast<std::uint8_t>(1 + i % 6);
      std::snprintf(reinterpret_cast<char*>(r + 9), 15, "P%d", i);
      // The force byte also marks a record as used; a record with force 0 ends the list.
      r[24] = 1;
    }
    return p;
  }
  // Packs a block the way the list messages carry it. With `prefixed` a 16-bit length goes in
  // front, and it counts the packed bytes, not the unpacked ones. The player and ranking lists use
  // the prefix, the battle list does not.
  static std::vector<std::uint8_t> Packed(const void* data, std::uint32_t size, bool prefixed) {
    // The extra 1024 bytes leave room for data that grows when packed.
    std::vector<std::uint8_t> packed(size + 1024);
    const std::uint32_t n = Data_Pack(packed.data(), data, size, static_cast<std::uint32_t>(packed.size()));
    packed.resize(n);
    if (!prefixed) return packed;
    std::vector<std::uint8_t> out(2);
    StoreLe16(out.data(), static_cast<std::uint16_t>(n));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
  }
};

TEST(BoardSort, SelectionSortOrdersAndKeepsItsOwnTieOrder) {
  // Rows are indexes into keys; equal keys are told apart by their index.
  const std::int32_t keys[] = {2, 2, 1, 3, 1};
  // Sorts by key alone and returns 0 for equal keys, so the order of ties comes from the sort's
  // swaps.
  const auto byKey = [&keys](std::int32_t a, std::int32_t b) { return keys[a] - keys[b]; };
  struct Case {
    const char* name;
    std::int32_t order;
    std::vector<std::int32_t> want;
  } cases[] = {
      {"ascending", 1, {2, 4, 0, 1, 3}},
      {"descending", 0, {3, 1, 0, 2, 4}},
  };
  // Ascending, row 2 swaps with row 0, then row 4 with row 1, giving 2, 4, 0, 3, 1; the last swap
  // puts row 1 before row 3. Descending, row 3 swaps with row 0, then row 0 with row 2. The ties
  // come out as 0, 1 one way and 1, 0 the other, so neither result is the reverse of the other.
  for (const Case& c : cases) {
    std::vector<std::int32_t> rows = {0, 1, 2, 3, 4};
    Board_SelectionSort(rows, c.order, byKey);
    EXPECT_EQ(rows, c.want) << c.name;
  }
  // Rows 0 and 1 tie: the swap that brings row 2 to the front puts row 0 behind row 1.
  const std::int32_t ties[] = {2, 2, 1};
  std::vector<std::int32_t> rows = {0, 1, 2};
  Board_SelectionSort(rows, 1, [&ties](std::int32_t a, std::int32_t b) { return ties[a] - ties[b]; });
  EXPECT_EQ(rows, (std::vector<std::int32_t>{2, 1, 0}));
}

// The first argument says whether the clicked header is the current key, the second is the current
// order. The same key turns 1 into 0 and 0 into 1; another key gives 1 whatever the order was.
TEST(BoardSort, HeaderClicksFlipTheSameKeyAndStartAnotherAscending) {
  EXPECT_EQ(Win_Board_NextSortOrder(true, 1), 0);
  EXPECT_EQ(Win_Board_NextSortOrder(true, 0), 1);
  EXPECT_EQ(Win_Board_NextSortOrder(false, 0), 1);
  EXPECT_EQ(Win_Board_NextSortOrder(false, 1), 1);
}

TEST(BoardSort, TextsCompareAsUnsignedBytesWithTheEndSmaller) {
  EXPECT_LT(Board_CompareText("ab", "abc"), 0);
  EXPECT_GT(Board_CompareText("abc", "ab"), 0);
  EXPECT_EQ(Board_CompareText("abc", "abc"), 0);
  // 0xA4 is 164 and "z" is 122. Compared as signed characters the lead byte would be -92 and sort
  // below ASCII.
  EXPECT_GT(Board_CompareText("\xA4\x40", "z"), 0) << "a Big5 lead byte is above ASCII";
  EXPECT_EQ(Board_CompareText(nullptr, "---"), 0) << "a missing name compares as ---";
}

TEST_F(BoardsTest, TheRankingBlockIsTakenOnlyAtItsExactLength) {
  std::vector<std::uint8_t> p = RankingPayload(5);
  // One byte short, one byte long and empty: a handler that accepted a longer block, or read a
  // shorter one in part, would set force to 1.
  for (const int length : {kBoardRankingPayload - 1, kBoardRankingPayload + 1, 0}) {
    std::vector<std::uint8_t> q = p;
    q.resize(static_cast<std::size_t>(length));
    Msg_OnBoardRanking(q.data(), length, 0, nullptr);
    // The unary plus hands the check a promoted copy of the value instead of a reference to the
    // field, so a byte prints as a number.
    EXPECT_EQ(+Win_Board_Data().rankingBlock[0].force, 0) << length;
  }
  Msg_OnBoardRanking(p.data(), static_cast<int>(p.size()), 0, nullptr);
  // Record 4 is the last of the five filled in, so the block was taken through to its end.
  EXPECT_EQ(+Win_Board_Data().rankingBlock[4].force, 1);
  // Filled with 7 throughout, so whichever byte holds the force reads 7 once the block is taken.
  std::vector<std::uint8_t> army(kArmyRankingPayload + 1, 7);
  Msg_OnBoardText(army.data(), kArmyRankingPayload + 1, 0, nullptr);
  EXPECT_EQ(+Win_Board_Data().armyRankingBlock[0].force, 0) << "1005 bytes are ignored";
  Msg_OnBoardText(army.data(), kArmyRankingPayload, 0, nullptr);
  EXPECT_EQ(+Win_Board_Data().armyRankingBlock[0].force, 7);
}

TEST_F(BoardsTest, TheCharacterRankingListsUpToTheFirstEmptyRecordAndFilters) {
  std::vector<std::uint8_t> p = RankingPayload(120);
  // Byte 352, the force of record 12. The 107 used records behind it must not be listed.
  p[4 + 27 * 12 + 24] = 0;  // the 13th record is empty
  ASSERT_NE(windowsteps::Open(kMenuBoard57), nullptr);
  // The board is already open when the block arrives, so this also shows that the handler fills
  // the rows of an open board.
  Msg_OnBoardRanking(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(Rows(kMenuBoard57).size(), 12u) << "whatever follows the empty record";
  p[4 + 27 * 12 + 24] = 1;
  Msg_OnBoardRanking(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(Rows(kMenuBoard57).size(), 20u) << "at most 20";
  windowsteps::Press(kMenuBoard57, 24);  // job 3
  const std::vector<std::int32_t> rows = Rows(kMenuBoard57);
  ASSERT_EQ(rows.size(), 20u);
  // Job 3 belongs to records 2, 8, 14 up to 116, exactly 20 of the 120. The filter therefore has
  // to search the whole block, not just the 20 rows shown before.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], 2 + 6 * static_cast<std::int32_t>(i));
  // Button 21 takes the filter off, and record 0, of job 1, is back in front.
  windowsteps::Press(kMenuBoard57, 21);
  EXPECT_EQ(Rows(kMenuBoard57).front(), 0);
}

// Runs the same steps for two boards, each with its own message code and its own field for the
// frame of the last request. The ages tried are 5, 18000 and 18001 frames.
TEST_F(BoardsTest, RankingRequestsWaitMoreThan18000Frames) {
  struct Case {
    std::int32_t menu;
    std::uint16_t code;
    // A pointer to member, so the loop can set either board's request frame through one
    // expression.
    std::int32_t BoardData::*frame;
  } cases[] = {{kMenuBoard57, kMsgGetBillboard, &BoardData::rankingRequestFrame},
               {kMenuArmyRanking, kMsgBoardRequestB, &BoardData::armyRankingRequestFrame}};
  for (const Case& c : cases) {
    g_boardsSent.clear();
    windowsteps::Open(c.menu);
    ASSERT_EQ(SentOf(c.code).size(), 1u) << c.menu << ": the first opening asks";
    Menu_Close(c.menu);
    // Lets the closed window go, so that the next Open is a real opening.
    qvtest::HudFrames(3);
    // The request's frame as if it had been sent `ago` frames before the counter's value now.
    const std::int32_t now = Win_StatusBar_GetFrameCounter();
    // A stored frame of 0 stands for no request yet and would let the next one through at once, so
    // a result of 0 is moved to -1. Other negative values are fine: with the counter at 10, an age
    // of 18000 is stored as -17990.
    const auto sentAgo = [&](std::int32_t ago) { Win_Board_Data().*c.frame = now - ago == 0 ? -1 : now - ago; };
    sentAgo(5);
    windowsteps::Open(c.menu);
    EXPECT_EQ(SentOf(c.code).size(), 1u) << c.menu << ": twice within 18000 frames asks once";
    Menu_Close(c.menu);
    qvtest::HudFrames(3);
    sentAgo(kBoardRequestFrames);
    windowsteps::Open(c.menu);
    // The wait is strict: an age of exactly 18000 is still too young, and 18001 is the first that
    // asks.
    EXPECT_EQ(SentOf(c.code).size(), 1u) << c.menu << ": 18000 frames later still waits";
    Menu_Close(c.menu);
    qvtest::HudFrames(3);
    sentAgo(kBoardRequestFrames + 1);
    windowsteps::Open(c.menu);
    const auto sent = SentOf(c.code);
    ASSERT_EQ(sent.size(), 2u) << c.menu << ": after 18001 frames asks again";
    // Entry 0 is the request of the first opening, entry 1 the one just sent.
    EXPECT_EQ(LoadLe32(sent[1].bytes.data()), static_cast<std::uint32_t>(kBoardsMe));
    Menu_Close(c.menu);
    qvtest::HudFrames(3);
  }
}

TEST_F(BoardsTest, FillAndSortWithoutTheirBoardDoNothing) {
  // -1 tells a missing board from a board with no rows, which would give 0.
  EXPECT_EQ(Win_Board57_FillRows(nullptr), -1);
  Win_Board58_SortRows(3, 0);
  // Menu 58 stores the key before it looks for its board. The other three look first and leave the
  // key at -1, which means unsorted.
  EXPECT_EQ(+Win_Board_Data().sort58.key, 3) << "menu 58's sort still stores key and order";
  Win_ArenaList_SortRows(1, 0);
  EXPECT_EQ(+Win_Board_Data().sort60.key, -1);
  Win_Board61_SortRows(3, 0);
  EXPECT_EQ(+Win_Board_Data().sort61.key, -1);
  Win_Board62_SortRows(3, 0);
  EXPECT_EQ(+Win_Board_Data().sort62.key, -1);
  // Runs last because it needs the 3 stored above: a refused key must leave the old one in place.
  Win_Board58_SortRows(5, 0);
  EXPECT_EQ(+Win_Board_Data().sort58.key, 3) << "key 5 is no key";
}

// Adds a stage table with the four cities 3, 5, 9 and 11, so that tests can give them holders. The
// base SetUp runs first, and its TearDown is inherited.
class BoardsCityTest : public BoardsTest {
 protected:
  void SetUp() override {
    BoardsTest::SetUp();
    const std::string path =
        dir_.Write("STAGE_INFO.TXT", "[stage]\ncode=3\nx=1\ny=1\n[stage]\ncode=5\nx=1\ny=1\n[stage]\ncode=9\nx=1\ny=1\n"
                                     "[stage]\ncode=11\nx=1\ny=1\n")
            .string();
    Tbl_LoadStageInfo(path.c_str());
  }
  // Makes a city held by force 1, by writing into the city's entry. Army 0 is allowed and means
  // held without an army.
  static void Hold(std::int32_t city, std::uint32_t army) {
    std::uint8_t* e = State_GetCityEntry(city);
    StoreLe32(e + kCityArmyAt, army);
    e[kCityForceAt] = 1;
    e[5] = 1;
  }
  qvtest::TempDir dir_;
};

TEST_F(BoardsCityTest, NoHeldCityShowsNoRowsAndAsksNothing) {
  ASSERT_NE(windowsteps::Open(kMenuBoard58), nullptr);
  EXPECT_TRUE(Rows(kMenuBoard58).empty());
  EXPECT_TRUE(SentOf(kMsgGetArmyData).empty());
}

TEST_F(BoardsCityTest, ThreeUnknownHolderArmiesAreAskedForInOneMessage) {
  Hold(3, 501);
  Hold(5, 502);
  Hold(9, 503);
  Hold(11, 0);  // held without an army: listed, nothing asked
  // Army 504 is in the cache but holds no city here, so it must neither appear nor be asked for.
  Menu_AddArmyEntry(504, "Known", "Lead");
  ASSERT_NE(windowsteps::Open(kMenuBoard58), nullptr);
  EXPECT_EQ(Rows(kMenuBoard58), (std::vector<std::int32_t>{3, 5, 9, 11}));
  const auto sent = SentOf(kMsgGetArmyData);
  ASSERT_EQ(sent.size(), 1u);
  // 20 bytes are the own id, the count 3 and three army ids of four bytes each, at 8, 12 and 16.
  // One message covers the three holders.
  ASSERT_EQ(sent[0].bytes.size(), 20u);
  EXPECT_EQ(LoadLe32(sent[0].bytes.data()), static_cast<std::uint32_t>(kBoardsMe));
  EXPECT_EQ(LoadLe32(sent[0].bytes.data() + 4), 3u);
  EXPECT_EQ(LoadLe32(sent[0].bytes.data() + 16), 503u);
  Menu_Close(kMenuBoard58);
  qvtest::HudFrames(3);
  windowsteps::Open(kMenuBoard58);
  // No reply was delivered in between, so asking alone is enough to enter the armies in the cache
  // and stop a second request.
  EXPECT_EQ(SentOf(kMsgGetArmyData).size(), 1u) << "the cache holds them now";
}

TEST_F(BoardsCityTest, TheArmyNameHeaderSortsAscendingThenDescendingWithTheSortsTieOrder) {
  Hold(3, 501);
  Hold(5, 502);
  Hold(9, 503);
  Hold(11, 504);
  // Armies 501 and 502 share a name, so cities 3 and 5 tie and their order shows how the sort
  // treats equal names.
  Menu_AddArmyEntry(501, "Bear", "x");
  Menu_AddArmyEntry(502, "Bear", "y");
  Menu_AddArmyEntry(503, "Ape", "z");
  Menu_AddArmyEntry(504, "Cat", "w");
  ASSERT_NE(windowsteps::Open(kMenuBoard58), nullptr);
  windowsteps::Press(kMenuBoard58, 14);
  // Button 14 is key 4 and button 13, pressed below, is key 3.
  EXPECT_EQ(+Win_Board_Data().sort58.key, 4);
  EXPECT_EQ(+Win_Board_Data().sort58.order, 1);
  // 3 swaps with 9 (Ape), then 5 (Bear) stays, then 3 (Bear) and Cat: equal Bears as 5, 3.
  EXPECT_EQ(Rows(kMenuBoard58), (std::vector<std::int32_t>{9, 5, 3, 11}));
  windowsteps::Press(kMenuBoard58, 14);
  EXPECT_EQ(+Win_Board_Data().sort58.order, 0);
  // Not the reverse of the ascending order: the two Bears stand as 5, 3 both times. Swapping Cat
  // and Ape in the order above already gives this result.
  EXPECT_EQ(Rows(kMenuBoard58), (std::vector<std::int32_t>{11, 5, 3, 9}));
  windowsteps::Press(kMenuBoard58, 13);
  EXPECT_EQ(+Win_Board_Data().sort58.key, 3);
  EXPECT_EQ(+Win_Board_Data().sort58.order, 1) << "another header starts ascending";
}

TEST_F(BoardsTest, TheRankingButtonAsksOnlyWhileTheRankingListIsEmpty) {
  ASSERT_NE(windowsteps::Open(MenuId_NpcOptionBoard), nullptr);
  windowsteps::Press(MenuId_NpcOptionBoard, 38);
  qvtest::HudFrames(2);
  auto sent = SentOf(kMsgBoardOpen);
  ASSERT_EQ(sent.size(), 1u);
  // The four bytes are 0xF0000001 in little-endian order, with no player id in front.
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x01, 0x00, 0x00, 0xF0}));
  EXPECT_NE(Menu_Get(MenuId_ListBoard61), nullptr);
  // The button replaces the option board with the ranking list instead of opening it on top.
  EXPECT_EQ(Menu_Get(MenuId_NpcOptionBoard), nullptr);
  // A first record with a number other than 0 makes the list count as filled, as if the reply had
  // arrived.
  Win_Board_Data().rankingList[0].number = 1;
  windowsteps::Open(MenuId_NpcOptionBoard);
  windowsteps::Press(MenuId_NpcOptionBoard, 38);
  // The recorder still holds the first visit's message, so a count of 1 means the second visit
  // added none.
  EXPECT_EQ(SentOf(kMsgBoardOpen).size(), 1u) << "a second visit after the list arrived sends nothing";
}

TEST_F(BoardsTest, APlayerListOf37ShowsThemSortedByPrimaryDescending) {
  std::vector<BoardListRecord> list(kBoardListRecords);
  // A number other than 0 marks a record as present, hence i + 1. The primary value grows with i,
  // up to 108 for record 36, so descending order is the reverse of the record order. The records
  // after 36 stay empty and must not show.
  for (std::int32_t i = 0; i < 37; ++i) {
    std::snprintf(list[static_cast<std::size_t>(i)].name, 15, "N%d", i);
    list[static_cast<std::size_t>(i)].number = static_cast<std::uint16_t>(i + 1);
    list[static_cast<std::size_t>(i)].job = 1;
    list[static_cast<std::size_t>(i)].primary = static_cast<std::uint16_t>(i * 3);
  }
  ASSERT_NE(windowsteps::Open(MenuId_ListBoard61, 0), nullptr);
  // The whole list is packed, empty records included, since the block has a fixed unpacked size.
  const auto p = Packed(list.data(), kBoardListBytes, true);
  Msg_OnBoardListC(p.data(), static_cast<int>(p.size()), 0, nullptr);
  const std::vector<std::int32_t> rows = Rows(MenuId_ListBoard61);
  ASSERT_EQ(rows.size(), 37u);
  EXPECT_EQ(rows.front(), 36);
  EXPECT_EQ(rows.back(), 0);
  // The unfiltered copy is filled along with the list on show; the job filter later works from it.
  EXPECT_EQ(+Win_Board_Data().playerListPristine[36].number, 37);
}

TEST_F(BoardsTest, PackedListsThatDoNotUnpackGiveNothing) {
  // A mark in the working list: if it turns up in the pristine list, the copy was made although
  // unpacking failed.
  Win_Board_Data().playerList[0].number = 9;
  // The prefix says 3 and three bytes follow, so the length check passes and it is the unpacking
  // that fails.
  std::vector<std::uint8_t> bad = {3, 0, 1, 2, 3};
  Msg_OnBoardListC(bad.data(), static_cast<int>(bad.size()), 0, nullptr);
  EXPECT_EQ(+Win_Board_Data().playerListPristine[0].number, 9) << "4162 still copies the working list";
  // A block that unpacks to more than 21000 bytes gives length 0 and changes nothing.
  std::vector<std::uint8_t> big(kBoardListBytes + 35, 1);
  const auto p = Packed(big.data(), static_cast<std::uint32_t>(big.size()), true);
  std::vector<std::uint8_t> out(kBoardListBytes);
  EXPECT_EQ(Board_UnpackPrefixed(p.data(), static_cast<int>(p.size()), out.data(), kBoardListBytes), 0u);
  Msg_OnBoardListCompressed(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(+Win_Board_Data().rankingList[0].number, 0);
  // A prefix longer than the payload is refused before unpacking.
  std::vector<std::uint8_t> shortBlock = p;
  // With one byte gone, the prefix asks for one byte more than is left.
  shortBlock.resize(shortBlock.size() - 1);
  EXPECT_EQ(Board_UnpackPrefixed(shortBlock.data(), static_cast<int>(shortBlock.size()), out.data(), kBoardListBytes),
            0u);
}

// Sends a count larger than the number of records the block has room for, and checks that the
// count is cut to 200, that the rows follow it and that the totals take in no more than those.
TEST_F(BoardsTest, ABattleListOfCount250Shows200RowsAndSumsOnlyThose) {
  ASSERT_NE(windowsteps::Open(MenuId_ListBoard62), nullptr);
  std::vector<std::uint8_t> block(sizeof(BattleList), 0);
  StoreLe16(block.data(), 250);
  for (std::int32_t i = 0; i < kBattleListRecords; ++i) {
    // Records start at byte 4 and are 66 bytes long. Byte 15 is the side: 1 for even i and 2 for
    // odd, so the 200 records split into 100 and 100.
    std::uint8_t* r = block.data() + 4 + 66 * i;
    std::snprintf(reinterpret_cast<char*>(r), 15, "B%d", i);
    r[15] = static_cast<std::uint8_t>(1 + i % 2);
    StoreLe16(r + 22, 1);
  }
  // No length prefix here: this message is the packed block alone.
  const auto p = Packed(block.data(), static_cast<std::uint32_t>(block.size()), false);
  Msg_OnBoardListB(p.data(), static_cast<int>(p.size()), 0, nullptr);
  EXPECT_EQ(+Win_Board_Data().battleList.count, 200);
  EXPECT_EQ(Rows(MenuId_ListBoard62).size(), 200u);
  std::int32_t a = 0, b = 0;
  Win_Board62_Totals(&a, &b);
  EXPECT_EQ(a, 100);
  EXPECT_EQ(b, 100);
  // The same block again, without a new pick in between. The totals are added to as a list
  // arrives, not counted afresh from the rows.
  Msg_OnBoardListB(p.data(), static_cast<int>(p.size()), 0, nullptr);
  Win_Board62_Totals(&a, &b);
  EXPECT_EQ(a, 200) << "a list arriving twice for one pick doubles the totals";
}

TEST_F(BoardsTest, ResetsEmptyTheListsAndSortStates) {
  // A reference, so the checks after the resets read the same data that was filled in here.
  BoardData& d = Win_Board_Data();
  d.playerList[3].number = 1;
  d.rankingListPristine[3].number = 1;
  d.sort61 = {2, 0};
  d.battleList.count = 5;
  // Key 1, descending. A reset must bring the key back to -1, the value for unsorted.
  d.sort62 = {1, 0};
  d.rankingRequestFrame = 77;
  d.rankingBlock[0].force = 1;
  // The three resets together cover the fields set above; the test does not tell which of them
  // empties which.
  Win_Board_ResetData();
  Win_Board_ResetList62();
  Win_Board_ClearData();
  EXPECT_EQ(+d.playerList[3].number, 0);
  EXPECT_EQ(+d.rankingListPristine[3].number, 0);
  EXPECT_EQ(+d.sort61.key, -1);
  EXPECT_EQ(+d.battleList.count, 0);
  EXPECT_EQ(+d.sort62.key, -1);
  // 0 means no request has been made, so the next opening may ask at once instead of waiting out
  // the 18000 frames.
  EXPECT_EQ(d.rankingRequestFrame, 0);
  EXPECT_EQ(+d.rankingBlock[0].force, 0);
}

TEST_F(BoardsTest, TheBattleBoardAsksAtOnceForTheHomeCitysBattleOnly) {
  qvtest::TempDir dir;
  const std::string path = dir.Write("HistoryBattle.txt",
                                     "[history]\ncode=1\ntype=1\nenter_map=11\nbattle_map=12\n"
                                     "[history]\ncode=2\ntype=1\nenter_map=13\nbattle_map=402\n"
                                     "[history]\ncode=3\ntype=1\nenter_map=15\nbattle_map=16\nno_display_on_board=1\n")
                               .string();
  Tbl_LoadHistoryTable(path.c_str());
  // The home city is matched with a battle's enter_map. City 13 finds the second battle, whose
  // battle_map 402 is hidden, so nothing is asked.
  State_GetGameState()->own.homeCity = 13;
  ASSERT_NE(windowsteps::Open(MenuId_ListBoard62), nullptr);
  EXPECT_TRUE(SentOf(kMsgBoardPick).empty()) << "the home city's battle is on a hidden map";
  EXPECT_EQ(Win_Board_Data().battleName, nullptr);
  Menu_Close(MenuId_ListBoard62);
  // Lets the first window go, so that the second Open chooses a battle afresh for the new home
  // city.
  qvtest::HudFrames(3);
  State_GetGameState()->own.homeCity = 11;
  ASSERT_NE(windowsteps::Open(MenuId_ListBoard62), nullptr);
  const auto sent = SentOf(kMsgBoardPick);
  ASSERT_EQ(sent.size(), 1u);
  // The pick is sent with the entry map, 11, not the battle map, 12.
  EXPECT_EQ(LoadLe32(sent[0].bytes.data()), 11u);
  EXPECT_EQ(+Win_Board_Data().battleEntryMap, 11);
  EXPECT_STREQ(Win_Board_Data().battleName, "unknow") << "stage 12 has no name text";
  std::int32_t shown = 0;
  // A slot with button 0 is unused. Of the three battles only the first gets a button.
  for (const BattleSlot& slot : Win_Board_Data().battleSlots) shown += slot.button != 0;
  EXPECT_EQ(shown, 1) << "hidden maps and no_display_on_board never appear";
  // The battle table is global and TearDown does not clear it, so the test does so itself.
  Tbl_ClearSoldierTables();
}

TEST_F(BoardsTest, AJobFilterKeepsThatJobAndAllJobsRestoresTheList) {
  BoardData& d = Win_Board_Data();
  for (std::int32_t i = 0; i < 12; ++i) {
    // Fills the pristine list, the source from which the filter rebuilds the working list.
    BoardListRecord& r = d.playerListPristine[i];
    r.number = static_cast<std::uint16_t>(i + 1);
    r.job = static_cast<std::uint8_t>(1 + i % 3);
    r.primary = static_cast<std::uint16_t>(i);
  }
  // Both lists start out the same, as they do after a list has arrived.
  std::memcpy(d.playerList, d.playerListPristine, sizeof d.playerList);
  ASSERT_NE(windowsteps::Open(MenuId_ListBoard61, 0), nullptr);
  windowsteps::Press(MenuId_ListBoard61, 23);  // job 2: records 1, 4, 7, 10
  EXPECT_EQ(Board_CountPresent(d.playerList), 4);
  // The kept records are moved to the front: record 1, with number 2, is now at index 0. The rows
  // below are therefore indexes into the filtered list, 0 to 3, and not the old record numbers.
  EXPECT_EQ(+d.playerList[0].number, 2);
  EXPECT_EQ(Rows(MenuId_ListBoard61), (std::vector<std::int32_t>{3, 2, 1, 0})) << "sorted by primary, descending";
  windowsteps::Press(MenuId_ListBoard61, 21);
  EXPECT_EQ(Board_CountPresent(d.playerList), 12);
  // With the filter off, record 11 has the highest primary value and leads again.
  EXPECT_EQ(Rows(MenuId_ListBoard61).front(), 11);
}

}  // namespace
