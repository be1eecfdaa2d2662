#pragma once
// Server messages that steer the session rather than the world: the server ends the session
// with a reason, confirms the login at its last step, resets the frame sequences, answers a
// server-list probe, shows a caption, updates a portrait, and pushes or withdraws a compiled
// script. Also the login reply deadline the login screens set, and the slot of the
// server-sent script. Main thread only.

#include <cstdint>

#include "client/net/message.h"

int Msg_OnDisconnectReason(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnCaptionNotice(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnSessionEnd(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnSequenceReset(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnServerStatus(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnFaceChange(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnServerScript(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int Msg_OnServerScriptOff(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);

// Closes the game-server session and shows the connection-lost box with the text (0: its
// default text 24).
void Msg_EndSessionWithText(std::int32_t textId);
// The login reply deadline: now + 20 s (seconds since 1970); message 167 clears it. The login
// window gives up on a login whose deadline has passed (no connection, or no answer).
void Msg_StartLoginTimeout();
std::int64_t Msg_GetLoginDeadline();
void Msg_ClearLoginTimeout();
// 1 once 20 s have passed since the deadline was set and it was not cleared.
std::int32_t Msg_IsLoginOverdue();
std::int32_t Msg_LoginSwitch();
// Raised by message 2213 with result 0; the login window waits for it and lowers it.
std::int32_t Msg_IsLoginConfirmed();
void Msg_SetLoginConfirmed(std::int32_t value);
std::int32_t Msg_HasServerScript();
std::int32_t Msg_GetServerScriptSlot();
void Msg_UnloadServerScript();

// A server-sent script larger than this once unpacked is dropped.
inline constexpr std::uint32_t kServerScriptMaxBytes = 9999999;
// Server option flag raised while a server-sent script is in force.
inline constexpr std::uint32_t kServerFlagScript = 0x2;
