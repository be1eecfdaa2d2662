#pragma once
// The chat frame: the one place where the client talks to the player during play.
//
// Every subsystem prints system lines here; incoming chat lands here in its channel's colour;
// lines the player sends are echoed here. A message is prefixed with its channel tag and the
// sender, wrapped into rows of the 100-row ring on Big5 character boundaries, and handed to
// the chat log. The module also owns the channel table and the current sending channel, the
// sending of a typed line (3043, or 3044 in a chat room), the channel pop-up with the receive
// filter (3026), and the handlers of the server's system notices 4087 and 4209.
//
// Texts from the text table or the server are never used as printf formats: they go through
// Text_FormatSafe. One process-wide record, main thread only.

#include <array>
#include <cstddef>
#include <cstdint>

#include "client/net/message.h"
#include "engine/objects/scene_object.h"

inline constexpr std::int32_t kChatRows = 100;
inline constexpr std::int32_t kChatNameBytes = 15;
inline constexpr std::int32_t kChatTextBytes = 168;
inline constexpr std::int32_t kChatInputBytes = 92;
inline constexpr std::int32_t kChatInputMax = 90;  // what the edit box accepts
inline constexpr std::int32_t kChatChannels = 10;
inline constexpr std::uint32_t kChatSystemColour = 0xF6D3;
inline constexpr std::uint32_t kChatWhisperBit = 0x10000;
inline constexpr std::uint32_t kChatSystemBit = 0x80000000u;

// One row of the ring.
struct ChatLine {
  char senderName[kChatNameBytes];  // empty on rows without a sender
  char text[kChatTextBytes];        // this row's piece of the formatted message
  std::int32_t colour;              // colour of the whole message
  std::uint16_t lineIndex;          // 0 on a message's first row
  std::uint16_t lastLineIndex;      // rows of the message - 1, the same on all its rows
  std::int32_t senderId;            // 0 for system lines
  std::uint8_t prefixLength;        // first row of a message with a sender: bytes of its prefix
};

struct ChatChannelEntry {
  std::int32_t shortNameId;
  std::int32_t longNameId;
  std::int32_t colour;
};

struct ChatLineRing {
  std::array<ChatLine, kChatRows> lines{};
  std::int32_t count = 0;
  std::int32_t scroll = 0;      // row shown at the top of the status bar, from the oldest
  std::int32_t oldest = -1, newest = -1;
  std::int32_t selectionFirst = -1, selectionLast = -1;
  std::int32_t channel = -1;    // current sending channel: 0, 1, 2, 3, 5, 7, 8
  std::int32_t historyIndex = -1;
  std::int32_t nameRowFlag = 1;
  std::array<ChatChannelEntry, kChatChannels> channels{};
  char input[kChatInputBytes] = {};
  char nextSender[kChatNameBytes * 2] = {};  // empty: none
  std::int32_t wrapWidth = 56;   // in 8-pixel cells
  std::int32_t inputWidth = 407; // pixels
  std::uint16_t channelFilter = 0;  // set bit = channel hidden
};

ChatLineRing& Win_Chat_GetRing();

// Adds one message; non-zero without storing anything when the sender is blocked.
std::int32_t Win_Chat_AddLine(std::int32_t senderId, const char* senderName, const char* text, std::int32_t colour);
void Win_Chat_ShowSystemMessage(const char* text);
void Win_Chat_ShowSystemMessageId(std::int32_t id);
// `format`'s "%s" conversions take the texts of the ids in order (the first 0 ends the list).
void Win_Chat_ShowSystemMessageFmt(const char* format, std::int32_t id1, std::int32_t id2, std::int32_t id3,
                                   std::int32_t id4);
// A system line in the colour of `kind` 0..4; other kinds print nothing.
void Win_Chat_ShowColouredMessage(const char* text, std::int32_t kind);
// The text of the id with one argument filled in, as a message of the channel bit's colour;
// nothing when the id has no text.
void Win_Chat_AddFormattedLine(std::uint32_t channelBit, std::int32_t senderId, const char* senderName,
                               std::int32_t textId, const char* argument);
void Win_Chat_SetNextSender(const char* text);
std::int32_t Win_Chat_IsBlockedSender(std::int32_t id);

std::int32_t Win_Chat_ChannelOfColour(std::int32_t colour);
std::uint32_t Win_Chat_ChannelFilterBit(std::int32_t channel);
std::int32_t Win_Chat_ColourOfChannelBit(std::uint32_t bit);
// The colour a channel's name is shown in: the table's, but channel 8 (whose table colour is 0)
// shows in the colour word of the player's own record, so it follows what the server gives.
std::int32_t Win_Chat_ChannelColour(std::int32_t channel);
// The receive-filter bit of a channel (0 for channels 4 and 6 and unknown ones).
std::uint16_t Win_Chat_ReceiveFilterBit(std::int32_t channel);

void Win_Chat_InitChannels();
// A character enters the world: rows, selection, channel and input emptied.
void Win_Chat_Reset();
void Win_Chat_CycleChannel();
// Prints the channel-change notice of the current channel.
void Win_Chat_ShowChannelNotice();

// The chat edit box's callback: event type 1 is a key; Enter (13 or 141) sends the input.
std::int32_t Win_Chat_SendInput(SceneObject* element, std::int32_t eventType, std::int32_t key);

// Message 3044 as the chat input sends it in a chat room.
#pragma pack(push, 1)
struct MsgChat {
  std::int32_t ownId;
  std::uint8_t job;
  std::uint8_t sex;
  std::int32_t faceId;
  std::uint16_t countryColour;
  char name[15];
  std::uint16_t textLength;
  std::int32_t zero;
  char text[201];
};
#pragma pack(pop)
static_assert(sizeof(MsgChat) == 234);
static_assert(offsetof(MsgChat, countryColour) == 10 && offsetof(MsgChat, name) == 12);
static_assert(offsetof(MsgChat, textLength) == 27 && offsetof(MsgChat, text) == 33);

// Fills 3044 from the own character and a text (cut on a character boundary).
MsgChat Win_Chat_BuildChatRoomLine(const char* text);
// Sends a line into the joined chat room (3044) and shows it in the room and, unless the chat
// options hide own lines, in the chat window.
void Win_Chat_SendRoomLine(const char* text);

// Message 3026: the own id and the new filter word.
#pragma pack(push, 1)
struct MsgChatFilterSet {
  std::int32_t ownId;
  std::uint16_t filter;
};
#pragma pack(pop)
static_assert(sizeof(MsgChatFilterSet) == 6);

// Toggles the receive filter of a channel, sends 3026 with a fresh serial; answers the serial
// (0 when the channel has no filter bit).
std::uint32_t Win_Chat_ToggleChannelFilter(std::int32_t channel);

int Msg_OnSystemFlagNotice(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnSystemTextNotice(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The channel pop-up above the status bar (see chat_channels.cpp).
SceneObject* Win_ChatChannels_Open(std::int32_t plane);
// The channel whose label the mouse was over when the open pop-up last drew (-1: none).
std::int32_t Win_ChatChannels_GetHovered();
