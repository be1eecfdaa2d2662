#pragma once
// Received messages go to a MessageHandler chosen by code from one table. A code registered
// with the reply-slot handler stores its payload in a ReplySlot that the requesting window
// armed with the request's serial and polls once per frame with a time-out of its own.

#include <cstdint>
#include <string>

#include "client/net/message.h"

// (payload followed by two zero bytes, length, connection id, unscrambled header with
// checksum 0) -> result passed back through the dispatcher. For code 0 (status) the call is
// (null = connected or "Disconnect !" = lost, 0, id, null).
using MessageHandler = int (*)(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);

int Net_DefaultReplyHandler(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
// Registering this handler makes a code store its replies in reply slots.
inline constexpr MessageHandler kNetReplySlot = &Net_DefaultReplyHandler;

// Hooks (none is installed by the client).
using NetMonitorHook = void (*)(uint32_t monitorValue, const uint8_t* message, int length, int connectionId);
using NetFilterHook = int (*)(const uint8_t* payload, int length, int connectionId, const MessageHeader* header);
using NetInvalidHook = int (*)(const uint8_t* message, int bodyLength, int connectionId);
using NetRouteFunction = int (*)(MessageHandler handler, const uint8_t* payload, int length, int connectionId,
                                 const MessageHeader* header);
// (1 = connected, 0 = lost, connection id)
using StatusCallback = void (*)(int connected, int connectionId);

void Net_Init(int codes, int connections);
void Net_AllocReplySlots();
void Net_FreeReplySlots();
void Net_FreeTables();
int Net_RegisterHandler(int code, MessageHandler handler, int flagByte);
MessageHandler Net_HandlerOf(int code);
int Net_FlagByteOf(int code);
int Net_CodeCount();

int Net_DispatchMessage(uint8_t* message, int length, int connectionId);
void Net_OnReceive(uint8_t* data, int length, int connectionId);
int Net_PollDefaultDispatch(StatusCallback status);
int Net_PollConnectionDispatch(Connection* connection, int connectionId, StatusCallback status);
int Net_PollServerDispatch(StatusCallback status);

void Net_SetMonitorHook(NetMonitorHook hook);
void Net_SetSendMonitorHook(NetMonitorHook hook);
void Net_SetPreFilterHook(NetFilterHook hook);
void Net_SetFallbackHook(NetFilterHook hook);
void Net_SetInvalidHook(NetInvalidHook hook);
void Net_SetMonitorValue(int connectionId, uint32_t value);
void Net_ForgetMonitorValue(int connectionId);
void Net_SetRoute(const std::string& name, NetRouteFunction route);
void Net_ClearRoutes();
// Shows an outgoing message to the send monitor when the id has a monitor value.
void Net_CallSendMonitor(const uint8_t* message, int length, int connectionId);

uint32_t Net_NextSerial();
void Net_SetSerialCounter(uint32_t value);

void Net_ExpectReply(int connection, int code, uint32_t serial, int arm);
int Net_PollReply(int connection, int code, const uint8_t** outData, int* outLength, int timeoutSeconds);
void Net_DisarmAllReplies(int connection);
void Net_ClearAllReplies();
void Net_StoreReply(int connection, int code, const uint8_t* data, int length);
uint32_t Net_ReplySerialOf(int connection, int code);
uint32_t Net_GetReplyWord(int connection, int code, int which);
void Net_SetReplyWord(int connection, int code, int which, uint32_t value);
void Net_DropStoredReply(int connection, int code);
