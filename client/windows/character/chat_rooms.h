#pragma once
// The chat rooms: the client-wide room state (joined flag, host, capacity, members, the open
// rooms, the room's scrolling lines with their senders' portraits), the messages that keep it
// current (4045 a room line, 4052 the room list, 4053 the room's state, 4054 its members, 4055
// a result, 4056 an invitation, 4057 and 4058 a member joining and leaving), the requests
// (3049 list, 3050 create, 3051 join, 3052 leave, 3053 invite, 3054 act on a member, 3069 the
// friend list, 3241 the notice), and the window (menu 13) with its pages. The state outlives
// the window; `Win_ChatRoom_Reset` clears it before a character enters the world.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/windows/character/portraits.h"

struct MessageHeader;

inline constexpr std::int32_t kMenuChatRooms = 13;
inline constexpr std::int32_t kChatRoomMaxLines = 100, kChatRoomMaxMembers = 100, kChatRoomMaxRooms = 200;
inline constexpr std::int32_t kChatRoomLineCells = 28;  // 8-pixel cells of one line
inline constexpr std::int32_t kChatRoomTextBytes = 127;
inline constexpr std::uint16_t kChatRoomNameColour = 42260, kChatRoomSystemColour = 63187;

struct ChatRoomLine {
  PortraitSlot* portrait = nullptr;  // the first four lines of a message only
  char text[29] = {};
  std::uint16_t colour = 0;
  std::uint32_t lineIndex = 0;  // 0 the name line
  std::uint32_t lastIndex = 0;  // the message's last line index
  std::uint32_t sender = 0;     // 0 on system lines
};

struct ChatRoomMember {
  std::uint32_t id = 0;
  char name[16] = {};
};

// One open room: the u16 values kept in the order they are shown ("%d/%d").
struct ChatRoomRecord {
  char name[22] = {};
  std::uint32_t id = 0;  // the host's character id
  std::uint16_t shownFirst = 0, shownSecond = 0;
};

struct ChatRoomState {
  std::int32_t joined = 0;
  std::uint32_t hostId = 0;
  std::int32_t capacity = 0, requestedCapacity = 0;
  char currentName[22] = {};
  char title[22] = {};
  std::uint32_t invitedRoom = 0;
  char nameEdit[21] = {};
  char capacityEdit[3] = "10";
  std::vector<ChatRoomMember> members;
  std::vector<ChatRoomRecord> rooms;
  std::vector<ChatRoomLine> lines;  // oldest first, at most kChatRoomMaxLines
  std::int32_t selectedFirst = -1, selectedLast = -1, hoverFirst = -1, hoverLast = -1;
  std::int32_t noticeLit = 0;
  std::int32_t windowX = 600, windowY = 45;
};

// The one home of the chat-room state.
ChatRoomState& Win_ChatRoom_State();
void Win_ChatRoom_Reset();
std::int32_t Win_ChatRoom_IsJoined();
std::int32_t Win_ChatRoom_IsHost();
const char* Win_ChatRoom_GetCurrent();
// Appends a message: the name line and at least three text lines (as tall as the portrait).
void Win_ChatRoom_AddMessage(std::int32_t senderId, std::int32_t characterClass, std::int32_t sex, const char* name,
                             const char* text, std::int32_t colour, std::int32_t portraitStamp);
void Win_ChatRoom_AddSystemLine(const char* text);
void Win_ChatRoom_AddMember(std::uint32_t id, const char* name);
// Leaves the room here (the server was told or told us): members, title and lines cleared.
void Win_ChatRoom_Leave();
void Win_ChatRoom_RefreshMembers(void* unused);
// The bytes of `text` that fit `cells` 8-pixel cells, never splitting a double-byte character.
std::int32_t Win_ChatRoom_FitBytes(const char* text, std::int32_t cells);
// The text cut to at most `limit` bytes on a character boundary.
std::string Win_ChatRoom_CutText(const char* text, std::size_t limit);
// Text `id` with its %s and %d places filled in order (other % signs stay as they are).
std::string Win_ChatRoom_Format(std::int32_t id, std::initializer_list<std::string> values);
// The room list of 4052 sorted as shown: ids of 0x7FFF0000 or more first, ascending.
void Win_ChatRoom_SortRooms(std::vector<ChatRoomRecord>& rooms);

// The requests.
void Win_ChatRoom_SendList(std::uint32_t serial);
bool Win_ChatRoom_Create(const char* name, std::int32_t capacity, bool option);
bool Win_ChatRoom_Join(std::uint32_t roomId, const char* name);
void Win_ChatRoom_SendLeave();
// The interaction menu's invitation of a character in view (3053): only the host of a room.
std::int32_t Win_ChatRoom_OwnsJoinedRoom();
void Win_ChatRoom_SendInvite(std::int32_t targetId, const char* name);
void Win_ChatRoom_SendMemberAction(std::uint32_t memberId);

// The handlers. Messages of another length (where a length is fixed) change nothing and leave a
// log line.
int Win_ChatRoom_OnLine(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_ChatRoom_OnList(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_ChatRoom_OnState(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_ChatRoom_OnMembers(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_ChatRoom_OnResult(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_ChatRoom_OnInvited(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_ChatRoom_OnMemberJoined(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Win_ChatRoom_OnMemberLeft(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The window's side the state calls: refreshes of an open window (nothing when closed).
void Win_ChatRoom_WindowChanged();
// The open window's pages: 1 create, 2 room list, 3 invite, 4 members; the pages that do not fit
// the joined state closed; buttons 11 and 12 only while not joined, 13 to 15 only while joined.
void Win_ChatRoom_ShowPage(std::int32_t kind);
void Win_ChatRoom_FitPages();
void Win_ChatRoom_RefreshButtons();
void* Win_ChatRoom_Open(void* argument);
