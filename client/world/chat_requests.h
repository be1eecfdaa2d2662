#pragma once
// The client's talking side: chat lines to a channel (3043), the developer commands (3045) and
// their text form (3107), the announcement text (3151), emotes (3114), the NPC dialogue
// (3090 start, 3093 choice, 3091 end, and the server's 4089 and 4090 that open or page a
// dialogue), and the stall peeks (3124) that ask the server for the goods of nearby stalls.
//
// Every request goes out through World_SendRequest (connection 0, serial 0), so tests see the
// exact payloads through its recorder. Fixed text fields are cut on Big5 character boundaries
// and zero-filled. Main thread only; module state is reset by Msg_ResetChatRequests.

#include <cstddef>
#include <cstdint>

#include "client/net/message.h"

namespace chatwire {
inline constexpr int kChannelMsg = 3043;
inline constexpr int kAction = 3045;
inline constexpr int kNpcTalkAction = 3090;
inline constexpr int kNpcTalkEnd = 3091;
inline constexpr int kNpcTalkChoice = 3093;
inline constexpr int kTextCommand = 3107;
inline constexpr int kEmote = 3114;
inline constexpr int kStallPeek = 3124;
inline constexpr int kAnnouncement = 3151;
}  // namespace chatwire

#pragma pack(push, 1)
// 3043: a chat line (text form or item-link form).
struct MsgChannelMsg {
  std::uint32_t ownId;
  std::uint32_t ownIdAgain;
  std::uint32_t channel;
  char target[15];
  std::uint16_t length;
  char text[200];
  std::uint8_t zero;
};
// 3107: a developer text command.
struct MsgTextCommand {
  std::uint32_t value;
  char text[201];
};
// 3093: a choice in an NPC dialogue.
struct MsgNpcTalkChoice {
  std::uint32_t npcId;
  std::uint32_t choice;
};
#pragma pack(pop)
static_assert(sizeof(MsgChannelMsg) == 230);
static_assert(offsetof(MsgChannelMsg, channel) == 8 && offsetof(MsgChannelMsg, target) == 12);
static_assert(offsetof(MsgChannelMsg, length) == 27 && offsetof(MsgChannelMsg, text) == 29);
static_assert(offsetof(MsgChannelMsg, zero) == 229);
static_assert(sizeof(MsgTextCommand) == 205 && offsetof(MsgTextCommand, text) == 4);
static_assert(sizeof(MsgNpcTalkChoice) == 8);

// 3045 is laid out by type (the text and value fields overlap); its size.
inline constexpr std::size_t kMsgActionBytes = 42;

inline constexpr std::uint32_t kChannelShout = 64;
inline constexpr std::int32_t kShoutCost = 100;

// Sends a chat line on `channelBit` (target: the whisper target, may be null). A shout (64)
// needs 100 shout points, else text 20507 is shown and nothing sent. A text equal to the
// pending item link goes out in the link form. A whisper is echoed in the chat outside watch
// mode. 1 when sent.
std::int32_t Msg_SendChatMessage(std::uint32_t channelBit, const char* text, const char* target);
// Fills 3043 as Msg_SendChatMessage sends it (no checks, no echo).
MsgChannelMsg Msg_BuildChatMessage(std::uint32_t channelBit, const char* text, const char* target);

// A developer command. For the types whose first field is a text (2, 12, 14, 17, 18, 19, 21)
// `text` fills it and a, b, c are the values after it; for 29 and 30 `a` is the value and
// `text` the name; every other type takes a to d. Types 4, 23, 24 and above 43 send nothing, as
// do the text types without their text (type 21 only when the text is absent) and type 22 with
// a = 0. 1 when sent.
std::int32_t Msg_SendGmCommand(std::int32_t type, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                               const char* text);
// Fills the 42 bytes of 3045; false when the type sends nothing.
bool Msg_BuildGmCommand(std::uint8_t out[kMsgActionBytes], std::int32_t type, std::int32_t a, std::int32_t b,
                        std::int32_t c, std::int32_t d, const char* text);
// 3107 with a value and up to 200 bytes of text.
std::int32_t Msg_SendGmText(std::int32_t value, const char* text);
// 3151 with the caller's buffer as it is.
std::int32_t Msg_SendAnnouncement(const void* buffer, std::int32_t length);
// 3114 with an emote number 1..35 (others send nothing).
std::int32_t Msg_SendEmote(std::int32_t number);

// NPC dialogue: 3090 and cancel the orders; 3091 when bit 0 of flags is set (closing the NPC
// menu and clearing the dialogue flag), else 0; 3093 with a 16-bit choice.
void Msg_SendNpcTalkAction(std::int32_t npcId);
std::int32_t Msg_SendNpcTalkOwn(std::int32_t flags);
std::int32_t Msg_SendNpcTalkValues(std::int32_t npcId, std::int32_t choice);

// Handlers of 4089 (open a dialogue) and 4090 (page a dialogue); exact lengths 8 and 12.
int Msg_OnNpcDialog(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnNpcDialogPage(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// The stall-peek queue: reset on every scene entry, fed by the presence messages, drained by
// the own character's frame (at most five peeks every 120 frames, nearest stalls first).
void Msg_ResetStallPeeks();
// The same reset under the name the session reset calls it by.
void Msg_ResetCounters();
void Msg_QueueStallPeek(std::int32_t id);
void Msg_SendStallPeeks();
// The own character's per-frame step of the queued character queries: the stall peeks above.
void Msg_StepCharacterQueries();
// Ids waiting in the queue (tests).
std::int32_t Msg_GetStallPeekCount();

// The player's shout points, kept in the game state (0 without one): the property messages
// store them, a shout needs 100.
std::int32_t World_GetShoutPoints();
void World_SetShoutPoints(std::int32_t points);

// Back to a fresh run's state.
void Msg_ResetChatRequests();
