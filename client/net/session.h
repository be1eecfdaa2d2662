#pragma once
// The session with one server at a time over the default connection: connect and disconnect,
// the session flag, the per-frame poll, the connection-status handler with the
// connection-lost box, the one-at-a-time question box and the boot-time registration of every
// message handler of the client.

#include <cstdint>

#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "engine/objects/scene_object.h"

// (box, owner, value): -1 on each draw pass, 0x20000000 on the box's first frame, else the answer.
using QuestionCallback = void (*)(SceneObject* box, SceneObject* owner, std::int32_t value);

extern std::int32_t GameSocketId;

int Net_Connect(const char* host, int port);
int Net_Disconnect();
int Net_IsConnected();
void Net_PollGameServer();
int Net_OnConnectionStatus(const uint8_t* data, int length, int connectionId, const MessageHeader* header);
void Net_ShowConnectionLost(std::int32_t textId);
void App_LostBoxProcess(SceneObject* box, std::int32_t flags);
std::int32_t App_AskQuestion(std::int32_t kind, SceneObject* owner, QuestionCallback callback);
void App_QuestionProcess(SceneObject* box, std::int32_t flags);
void App_CloseQuestion(SceneObject* box);
void Net_ResetSessionBoxes();
// The open boxes (null when none).
SceneObject* Net_GetLostBox();
SceneObject* Net_GetQuestionBox();

// Every message handler of the client, in registration order.
struct HandlerRow {
  std::int32_t code;
  std::int32_t subsystem;  // owner of the handler (2 for this module and the polled replies)
  MessageHandler handler;
};
const HandlerRow* Net_GetHandlerRows(std::int32_t* count);
int Net_RegisterAllHandlers();
