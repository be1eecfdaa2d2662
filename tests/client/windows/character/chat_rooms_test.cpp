// The chat rooms' state and messages: a message as tall as its portrait, the 101st line
// dropping the oldest and the portrait going with the last line that shows it, texts cut on a
// character boundary, the room list's order, the create request's capacity, and the messages
// that are ignored (with a log line) for their length or values.

#include "client/windows/character/chat_rooms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/menu/kit/edit_groups.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/session.h"
#include "client/net/socket.h"
#include "client/net/wrong_length.h"
#include "client/shell/input_state.h"
#include "client/tables/game_state.h"
#include "client/windows/character/portraits.h"
#include "client/windows/character/status_messages.h"
#include "client/world/game_state_access.h"
#include "engine/objects/controls.h"
#include "engine/objects/object_pool.h"
#include "tests/client/windows/character/window_steps.h"
#include "engine/resource/shape_names.h"
#include "tests/support/pattern_shapes.h"

namespace {

// Calls the chat-room code directly or feeds it hand-built server messages, then checks the room
// state, the requests sent and the log lines. The fixture puts recorders in place of the send hook
// and the log sink, and empties both records before each test. Messages are zeroed byte vectors
// whose fields are written at fixed offsets, and Feed passes them to a handler inside a scope that
// carries the message code. The last test stands outside the fixture and runs the real window with
// HUD frames and a mouse press.
struct RoomSent {
  std::uint16_t code;
  std::vector<std::uint8_t> bytes;
};
std::vector<RoomSent> g_roomSent;
void RecordRoomSend(std::uint16_t code, std::uint32_t, const void* payload, int length) {
  const auto* p = static_cast<const std::uint8_t*>(payload);
  // The bytes are copied, because the payload belongs to the sender and may be gone when the test
  // looks at it.
  g_roomSent.push_back({code, std::vector<std::uint8_t>(p, p + length)});
}
std::vector<std::string> g_roomLog;
void RecordRoomLog(const char* line) { g_roomLog.emplace_back(line); }

constexpr std::uint32_t kRoomOwnId = 1001;

void RoomPut32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // The lowest byte goes first: 0x7FFF0005 is stored as 05 00 FF 7F. There is no bounds check, so
  // the vector must already reach at least to at + 3.
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

class ChatRoomsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old state goes first, since the player's id and money set further down belong to the new
    // one.
    State_FreeAllForTest();
    Tbl_LoadPlayersTable(nullptr);
    Win_Face_InitPortraitSlots();
    Win_ChatRoom_Reset();
    g_roomSent.clear();
    g_roomLog.clear();
    Win_Base_SetSendHook(&RecordRoomSend);
    Net_SetWrongLengthSink(&RecordRoomLog);
    Net_ResetWrongLengthLog();
    // Tests compare against this id: a room whose host has it is the player's own.
    State_GetGameState()->own.head.id = static_cast<std::int32_t>(kRoomOwnId);
    World_SetPlayerMoney(5000);
  }
  void TearDown() override {
    // The room is left while the recorder is still in place, so anything sent on leaving stays
    // inside the test.
    Win_ChatRoom_Leave();
    Win_ChatRoom_Reset();
    Win_Base_SetSendHook(nullptr);
    Net_SetWrongLengthSink(nullptr);
    Win_Face_InitPortraitSlots();
    State_FreeAllForTest();
  }
  // Runs a handler as the dispatcher would for `code`.
  static void Feed(int (*handler)(const std::uint8_t*, int, int, const MessageHeader*), int code,
                   const std::vector<std::uint8_t>& p) {
    // The scope lasts until Feed returns, so the handler runs with this message code as the
    // current one.
    NetHandlingScope scope(code);
    handler(p.data(), static_cast<int>(p.size()), 0, nullptr);
  }
};

TEST_F(ChatRoomsTest, AOneWordMessageTakesFourLinesWithItsPortrait) {
  Win_ChatRoom_AddMessage(7, 1, 0, "Bob", "hi", 5, 0);
  const ChatRoomState& s = Win_ChatRoom_State();
  ASSERT_EQ(s.lines.size(), 4u);
  EXPECT_STREQ(s.lines[0].text, "Bob:");
  EXPECT_EQ(s.lines[0].colour, kChatRoomNameColour);
  EXPECT_STREQ(s.lines[1].text, "hi");
  // The name and the text fill two lines, and two more make up the portrait's height. Each line
  // knows its place and the last index, 3, and shares the one portrait, which is how the
  // portrait's lifetime can follow its lines.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s.lines[i].lineIndex, i);
    EXPECT_EQ(s.lines[i].lastIndex, 3u);
    EXPECT_EQ(s.lines[i].sender, 7u);
    EXPECT_EQ(s.lines[i].portrait, s.lines[0].portrait);
  }
  EXPECT_NE(s.lines[0].portrait, nullptr);
}

TEST_F(ChatRoomsTest, ASendersSexPicksTheFaceSetOfTheLinesPortrait) {
  qvtest::TempDir dir;
  // The bank holds just the two shapes that can be chosen. Both senders use face 3: sex 2 leads to
  // 007 and sex 1 to 003.
  ASSERT_TRUE(qvtest::OpenPatternShapeBank(dir, {"Shape\\Face\\003.shp", "Shape\\Face\\007.shp"}));
  Win_ChatRoom_AddMessage(7, 3, 2, "Amy", "hi", 5, 0);
  Win_ChatRoom_AddMessage(8, 3, 1, "Bob", "hi", 5, 0);
  const ChatRoomState& s = Win_ChatRoom_State();
  ASSERT_EQ(s.lines.size(), 8u);
  PortraitView amy, bob;
  ASSERT_TRUE(Win_Face_ViewSlot(s.lines[0].portrait, &amy));
  // Each short message takes four lines, so the second sender's lines start at index 4.
  ASSERT_TRUE(Win_Face_ViewSlot(s.lines[4].portrait, &bob));
  EXPECT_EQ(amy.builtinShape, Shape_FindByName("Shape\\Face\\007.shp"));
  EXPECT_EQ(bob.builtinShape, Shape_FindByName("Shape\\Face\\003.shp"));
  // The shape bank is global and is not freed by the fixture.
  Shape_FreeBank();
}

TEST_F(ChatRoomsTest, TheHundredAndFirstLineDropsTheOldestAndItsPortraitGoesWithItsFourthLine) {
  Win_ChatRoom_AddMessage(7, 1, 0, "Bob", "first", 5, 0);
  PortraitSlot* first = Win_ChatRoom_State().lines[0].portrait;
  // A slot in use names its character; a released one is free again.
  const auto holds = [first] {
    PortraitView view;
    return Win_Face_ViewSlot(first, &view) && view.characterId == 7;
  };
  ASSERT_TRUE(holds());
  // The first message has 4 lines and these add 24 * 4 = 96, which makes exactly 100. Nothing has
  // been dropped yet.
  for (int i = 0; i < 24; ++i) Win_ChatRoom_AddMessage(8, 1, 0, "Amy", "more", 5, 0);
  ASSERT_EQ(Win_ChatRoom_State().lines.size(), 100u);
  Win_ChatRoom_AddSystemLine("x");  // the 101st line: the first message's name line goes
  const ChatRoomState& s = Win_ChatRoom_State();
  ASSERT_EQ(s.lines.size(), 100u);
  EXPECT_STREQ(s.lines[0].text, "first");
  EXPECT_TRUE(holds());  // three of its lines still show it
  // "y" and "z" push out the second and third lines of the first message. One line is left, and
  // that is enough to keep the portrait.
  Win_ChatRoom_AddSystemLine("y");
  Win_ChatRoom_AddSystemLine("z");
  EXPECT_TRUE(holds());
  Win_ChatRoom_AddSystemLine("w");  // its fourth line goes
  EXPECT_FALSE(holds());
  EXPECT_STREQ(Win_ChatRoom_State().lines[0].text, "Amy:");
}

TEST_F(ChatRoomsTest, TextsAreCutOnACharacterBoundary) {
  // The two-byte character takes bytes 127 and 128. A cut at 127 bytes would keep half of it, so
  // the text ends at 126.
  const std::string big5 = std::string(126, 'a') + "\xa4\x40" + "b";
  EXPECT_EQ(Win_ChatRoom_CutText(big5.c_str(), 127), std::string(126, 'a'));
  EXPECT_EQ(Win_ChatRoom_CutText("\xa4\x40\xa4\x41", 3), "\xa4\x40");
  // The same rule gives a length instead of a text: 4 bytes would split the last character, so 3
  // fit.
  EXPECT_EQ(Win_ChatRoom_FitBytes("abc\xa4\x40", 4), 3);
  // A long message: the name line and text lines of 28 cells each.
  Win_ChatRoom_AddMessage(7, 1, 0, "Bob", std::string(60, 'q').c_str(), 5, 0);
  const ChatRoomState& s = Win_ChatRoom_State();
  // 60 letters make lines of 28, 28 and 4. With the name line that is four, already as tall as the
  // portrait, so no filler is needed.
  ASSERT_EQ(s.lines.size(), 4u);
  EXPECT_EQ(std::strlen(s.lines[1].text), 28u);
  EXPECT_EQ(std::strlen(s.lines[3].text), 4u);
}

TEST_F(ChatRoomsTest, CreatingSendsTheCapacityCutToFiftyAndJoins) {
  ASSERT_TRUE(Win_ChatRoom_Create("tea", 99, true));
  ASSERT_EQ(g_roomSent.size(), 1u);
  EXPECT_EQ(g_roomSent[0].code, 3050);
  ASSERT_EQ(g_roomSent[0].bytes.size(), 28u);
  // Byte 25 carries the capacity, 99 cut down to 50, and byte 27 carries the flag passed as true.
  // The name starts at byte 0.
  EXPECT_EQ(g_roomSent[0].bytes[25], 50);
  EXPECT_EQ(g_roomSent[0].bytes[27], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_roomSent[0].bytes.data())), "tea");
  // The player counts as joined as soon as the request is sent, before the server has answered.
  // That is why a second request is refused.
  EXPECT_EQ(Win_ChatRoom_IsJoined(), 1);
  EXPECT_FALSE(Win_ChatRoom_Create("again", 5, false));  // while joined nothing is sent
  EXPECT_EQ(g_roomSent.size(), 1u);
  // The server confirms: the player hosts the room, as its only member.
  std::vector<std::uint8_t> state(29, 0);
  // The host's id is at byte 0 and the room's name at byte 8. Since the id is the player's own,
  // the room becomes one that the player hosts.
  RoomPut32(state, 0, kRoomOwnId);
  std::memcpy(state.data() + 8, "tea", 3);
  Feed(&Win_ChatRoom_OnState, 4053, state);
  EXPECT_EQ(Win_ChatRoom_IsHost(), 1);
  EXPECT_STREQ(Win_ChatRoom_GetCurrent(), "tea");
  // The message is zero after the name, so the 50 is the capacity kept from the request.
  EXPECT_EQ(Win_ChatRoom_State().capacity, 50);
  EXPECT_EQ(Win_ChatRoom_State().members.size(), 1u);
}

TEST_F(ChatRoomsTest, TheRoomListPutsHighIdsFirstInAscendingOrder) {
  // The list has an 8-byte head with the room count at byte 4, then 29 bytes for each room with
  // its id at byte 21 of the entry.
  std::vector<std::uint8_t> p(8 + 3 * 29, 0);
  RoomPut32(p, 4, 3);
  // The ids are given out of order: the two high ones must come first, sorted between themselves,
  // and 12 after them although it is the smallest.
  const std::uint32_t ids[3] = {0x7FFF0005u, 12, 0x7FFF0001u};
  for (int i = 0; i < 3; ++i) {
    RoomPut32(p, 8 + 29u * i + 21, ids[i]);
    p[8 + 29u * i] = static_cast<std::uint8_t>('a' + i);
    p[8 + 29u * i + 25] = 9;  // shown second
    p[8 + 29u * i + 27] = 2;  // shown first
  }
  Feed(&Win_ChatRoom_OnList, 4052, p);
  const ChatRoomState& s = Win_ChatRoom_State();
  ASSERT_EQ(s.rooms.size(), 3u);
  EXPECT_EQ(s.rooms[0].id, 0x7FFF0001u);
  EXPECT_EQ(s.rooms[1].id, 0x7FFF0005u);
  EXPECT_EQ(s.rooms[2].id, 12u);
  EXPECT_EQ(s.rooms[0].shownFirst, 2);
  EXPECT_EQ(s.rooms[0].shownSecond, 9);
}

TEST_F(ChatRoomsTest, BadMessagesChangeNothingAndLeaveALogLine) {
  // A joined room with one member, to see that nothing moves.
  ChatRoomState& s = Win_ChatRoom_State();
  // The state is filled in directly, without a request or a server answer. The reference s stays
  // on the live state, so the checks in the loop see what each handler did.
  s.joined = 1;
  s.capacity = 10;
  Win_ChatRoom_AddMember(kRoomOwnId, "Me");
  // The length is right for 201 rooms, so it is the count itself that is refused. The next list
  // claims two rooms and holds one.
  std::vector<std::uint8_t> tooMany(8 + 29 * 201, 0);
  RoomPut32(tooMany, 4, 201);
  std::vector<std::uint8_t> shortList(8 + 29, 0);
  RoomPut32(shortList, 4, 2);
  std::vector<std::uint8_t> result(6, 0);
  // The result is a signed 16-bit number at byte 4, lowest byte first, so 0xFF 0xFF below reads as
  // -1.
  result[4] = 4;
  std::vector<std::uint8_t> negative(6, 0);
  negative[4] = 0xFF, negative[5] = 0xFF;
  struct Case {
    int (*handler)(const std::uint8_t*, int, int, const MessageHeader*);
    int code;
    std::vector<std::uint8_t> payload;
    std::size_t logLines;
  };
  // Each payload is wrong in either its length or a value. The invitation, for example, has 58
  // bytes where 59 are accepted in a later test.
  const Case cases[] = {
      {&Win_ChatRoom_OnList, 4052, tooMany, 1},
      {&Win_ChatRoom_OnList, 4052, shortList, 1},
      {&Win_ChatRoom_OnResult, 4055, result, 1},    // result 4: outside 0..3
      {&Win_ChatRoom_OnResult, 4055, negative, 1},  // result -1
      {&Win_ChatRoom_OnResult, 4055, std::vector<std::uint8_t>(7, 0), 1},
      {&Win_ChatRoom_OnState, 4053, std::vector<std::uint8_t>(7, 0), 1},
      {&Win_ChatRoom_OnInvited, 4056, std::vector<std::uint8_t>(58, 0), 1},
      {&Win_ChatRoom_OnMemberJoined, 4057, std::vector<std::uint8_t>(26, 0), 1},
      {&Win_ChatRoom_OnMemberLeft, 4058, std::vector<std::uint8_t>(28, 0), 1},
      {&Win_ChatRoom_OnLine, 4045, std::vector<std::uint8_t>(20, 0), 1},
  };
  for (const Case& c : cases) {
    // The recorded lines and the log's own memory are both reset, so the count belongs to this
    // case alone.
    g_roomLog.clear();
    Net_ResetWrongLengthLog();
    Feed(c.handler, c.code, c.payload);
    EXPECT_EQ(g_roomLog.size(), c.logLines) << c.code << " of " << c.payload.size();
    EXPECT_EQ(s.joined, 1) << c.code;
    EXPECT_EQ(s.members.size(), 1u) << c.code;
    EXPECT_TRUE(s.rooms.empty()) << c.code;
  }
  EXPECT_TRUE(s.lines.empty());
}

TEST_F(ChatRoomsTest, AMemberListShorterThanItsCountGivesOnlyTheMembersItHolds) {
  Win_ChatRoom_State().joined = 1;
  // The message has a 14-byte head and 19 bytes for each member, an id followed by the name. The
  // second member therefore starts at 14 + 19 = 33.
  std::vector<std::uint8_t> p(14 + 19 * 2, 0);
  RoomPut32(p, 0, 55);
  p[10] = 10;  // capacity
  p[12] = 5;   // five members said, two held
  RoomPut32(p, 14, 55);
  std::memcpy(p.data() + 18, "Host", 4);
  RoomPut32(p, 33, kRoomOwnId);
  std::memcpy(p.data() + 37, "Me", 2);
  Feed(&Win_ChatRoom_OnMembers, 4054, p);
  const ChatRoomState& s = Win_ChatRoom_State();
  ASSERT_EQ(s.members.size(), 2u);
  EXPECT_STREQ(s.members[0].name, "Host");
  EXPECT_EQ(s.members[1].id, kRoomOwnId);
  EXPECT_EQ(s.hostId, 55u);
  // The host's id is 55 and the player's 1001, so the player is a member but not the host.
  EXPECT_EQ(Win_ChatRoom_IsHost(), 0);
}

TEST_F(ChatRoomsTest, AnInvitationWhileJoinedIsIgnored) {
  Win_ChatRoom_State().joined = 1;
  std::vector<std::uint8_t> p(59, 0);
  std::memcpy(p.data(), "room", 4);
  RoomPut32(p, 21, 77);
  Feed(&Win_ChatRoom_OnInvited, 4056, p);
  EXPECT_EQ(Win_ChatRoom_State().invitedRoom, 0u);
  EXPECT_STREQ(Win_ChatRoom_State().currentName, "");
  // The same bytes are accepted once the player is no longer joined, which shows that the first
  // refusal came from the joined state and not from the message.
  Win_ChatRoom_State().joined = 0;
  Feed(&Win_ChatRoom_OnInvited, 4056, p);
  EXPECT_EQ(Win_ChatRoom_State().invitedRoom, 77u);
}

// The edit box of control id `id` among the live objects, or null.
SceneObject* RoomEditBox(std::int32_t id) {
  for (std::int32_t i = 0; i < Obj_GetMaximum(); ++i) {
    SceneObject* o = Obj_GetSlot(i);
    // A slot can be empty or hold an object that is no longer live. The kind is checked before the
    // id is read, since other elements could carry the same id.
    if (o != nullptr && (o->stateFlags & kObjLive) && Obj_GetKindTag(o) == ElementKind_EditBox && ElementView(o).id() == id)
      return o;
  }
  return nullptr;
}

TEST(ChatRoomCreatePage, ItsBoxesTakeNoKeysWhileTheChatInputHoldsTheKeyboardUntilPressed) {
  ASSERT_TRUE(windowsteps::StartWindowWorld());
  GameSocketId = Net_GetPolledSocket();
  Net_OnConnectionStatus(nullptr, 0, 0, nullptr);
  Win_ChatRoom_Reset();
  // A group standing for the chat input is made active before the page opens, so the page finds
  // the keyboard already taken.
  EditGroup* chat = Menu_CreateEditGroup(1, nullptr);
  Menu_SetActiveEditGroup(chat);
  ASSERT_NE(windowsteps::Open(kMenuChatRooms), nullptr);
  Win_ChatRoom_ShowPage(1);
  qvtest::HudFrames(3);
  SceneObject* name = RoomEditBox(31);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(Menu_GetActiveEditGroup(), chat);
  EXPECT_EQ(Obj_IsActive(name), 0) << "no key goes to both the chat input and the room name";

  SceneObject* page = Obj_GetParent(name);
  ASSERT_NE(page, nullptr);
  // The point is counted from the corner of the page's collision box and falls on the room name's
  // box. Moving the box in the layout means changing these offsets.
  g_InputState.mouseX = page->x + page->collideX1 + 150;
  g_InputState.mouseY = page->y + page->collideY1 + 18;
  g_InputState.mouse = 1u | (1u << 16);  // the left button went down this frame
  qvtest::HudFrame();
  // The press lasts one frame, and the next two let the focus change take effect.
  g_InputState.mouse = 0;
  qvtest::HudFrames(2);
  EXPECT_EQ(Menu_GetActiveEditGroup(), Menu_GetEditGroupOf(name));
  EXPECT_NE(Obj_IsActive(name), 0);
  g_InputState.mouseX = g_InputState.mouseY = 0;
  Menu_Close(kMenuChatRooms);
  qvtest::HudFrames(2);
  // The active group is cleared before the chat group is freed, so that the menu does not keep a
  // pointer to freed memory. The steps below undo by hand what a fixture's TearDown would.
  Menu_SetActiveEditGroup(nullptr);
  Menu_FreeEditGroup(chat);
  Net_Disconnect();
  Menu_Init();
  Win_ChatRoom_Reset();
  qvtest::StopHudPool();
  State_FreeAllForTest();
}

}  // namespace
